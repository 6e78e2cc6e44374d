// The UDP channel in the program's window, offscreen: every pane made from
// "Новый" offers UDP exactly when its device type does, and each one that
// does reaches a simulated device on a loopback address whose octets read
// differently backwards (127.1.2.3), typed into the ribbon as the user types
// it. The device hears the pane, its replies come from that address and are
// taken, and the address kept for the next time is the one typed.
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>

#include <algorithm>

#include "Frameworks/Hardware/Conventional/Management/Connections/Address.h"
#include "Native/Carvex/Application/Carvex.h"
#include "Native/Conventional/Application/Descriptors.h"
#include "Native/Dunmar/Application/Dunmar.h"
#include "Native/Tormel/Application/Tormel.h"
#include "Presentation/So/Settings.h"
#include "Testing/LoopbackPeers.h"
#include "Testing/SimulatedGildoran.h"
#include "UI/ReceiverWindowFixture_test.h"

namespace Vek::Testing {
namespace {

constexpr const char* DeviceAddress = "127.1.2.3";

class UdpChannelWindow : public ReceiverWindow {
protected:
    void SetUp() override
    {
        ReceiverWindow::SetUp();
        // No question is expected on this road. One that comes all the same
        // (a connection that failed, a pane that holds changes) is kept for
        // the failure and answered "Нет", or closed, so that the test ends
        // instead of waiting for a user.
        QObject::connect(&Questions, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible()) return;
            Asked.push_back(box->text().toStdString());
            if (QAbstractButton* no = box->button(QMessageBox::No)) no->click();
            else if (QAbstractButton* escape = box->escapeButton()) escape->click();
            else box->reject();
        });
        Questions.start(50);
    }
    void TearDown() override
    {
        Questions.stop();
        ReceiverWindow::TearDown();
    }

    // Connects the pane to the address and port typed into the ribbon, sees
    // the device hear it and the pane take its answers, and disconnects.
    void ConnectAndHear(TVfhSoCaDevicePane& pane, std::uint16_t port, const TSimulatedDevice& device)
    {
        const std::size_t before = device.Requests().size();
        ConnectUdp(pane, port, DeviceAddress);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_GT(device.Requests().size(), before) << "the device heard nothing";
        // The device's version came in its replies, from 127.1.2.3.
        EXPECT_TRUE(WaitUntil([&] { return pane.Device()->FirmwareVersion != 0; }, std::chrono::seconds(10)));
        Screenshot(("udp-connected-" + std::to_string(pane.Device()->TypeId)).c_str());
        std::uint32_t kept = 0;
        std::uint16_t keptPort = 0;
        LoadLastUsedUdp(kept, keptPort);
        EXPECT_EQ(VfhIPv4Text(kept), DeviceAddress) << "the address kept for next time";
        EXPECT_EQ(keptPort, port);
        InPresentation([&] { pane.ToggleConnection(); });
        ASSERT_TRUE(WaitUntil([&] { return !Has(pane, TVfhSoCaDevicePane::StateConnected); }, std::chrono::seconds(10)));
    }

    // A new pane of the type, not the one it replaces.
    TVfhSoCaDevicePane& CreateNew(std::uint16_t type)
    {
        const TVfhSoCaDevicePane* before = Window->MainForm()->Pane();
        Create<TVfhSoCaDevicePane>(type);
        EXPECT_TRUE(WaitUntil([&] { return Window->MainForm()->Pane() != before; }));
        return *Window->MainForm()->Pane();
    }

    QTimer Questions;
    std::vector<std::string> Asked;
};

TEST_F(UdpChannelWindow, EveryPaneThatOffersUdpReachesTheAddressTyped)
{
    std::vector<std::uint16_t> types;
    for (auto& a : Window->MainForm()->CreateActions()) types.push_back(a->Descriptor().Descriptor->GetTypeId());
    ASSERT_FALSE(types.empty());
    std::vector<std::uint16_t> offering;
    for (const std::uint16_t type : types) {
        SCOPED_TRACE(type);
        auto& pane = CreateNew(type);
        ASSERT_EQ(pane.Device()->TypeId, type);
        const bool udp = (GetDeviceDescriptor(type).GetFlags() & DeviceFlagUdp) != 0;
        EXPECT_EQ(pane.ConnectAction() && pane.ConnectAction()->IpAddressControl(), udp);
        if (!udp) continue;
        offering.push_back(type);
        if (type == VfhTormelTypeId) {
            // The module answers its own protocol from a peer of the test's.
            TSimulatedGildoran module(VfhTormelTypeId, 460);
            TSimulatedDevice device(TSimulatedDevice::Framing::T54);
            device.Answer = [&](const TSimulatedGildoran::TBytes& r) {
                return module.Answer(r).value_or(TSimulatedGildoran::TBytes{});
            };
            TLoopbackUdpPeer peer(DeviceAddress);
            peer.StartResponder([&](const TPeerBytes& datagram) { return device.Handle(datagram); });
            ConnectAndHear(pane, peer.Port(), device);
            peer.StopResponder();
        } else {
            Line = std::make_unique<TSimulatedCarvexLine>(type);
            Line->StartUdp(DeviceAddress);
            ConnectAndHear(pane, Line->UdpPort(), Line->Device);
            Line->Stop();
            Line.reset();
        }
        EXPECT_EQ(Asked, std::vector<std::string>{});
        if (HasFatalFailure()) return;
        // Made again, the pane shows the address kept, as it was typed.
        auto& again = CreateNew(type);
        ASSERT_NE(&again, &pane);
        SelectChannel(again, 2);
        ASSERT_TRUE(WaitUntil([&] { return RibbonField<QLineEdit>(QStringLiteral("IP адрес")) != nullptr; }));
        EXPECT_EQ(RibbonField<QLineEdit>(QStringLiteral("IP адрес"))->text(), QString::fromLatin1(DeviceAddress));
    }
    // The Carvex and Vossic receivers, the Ethernet receiver and the module;
    // the panels and the GPRS receiver are reached over a serial line only.
    std::sort(offering.begin(), offering.end());
    std::vector<std::uint16_t> expected{VfhCarvexTypeId, VfhVossicTypeId, VfhDunmarTypeId, VfhTormelTypeId};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(offering, expected);
}

} // namespace
} // namespace Vek::Testing
