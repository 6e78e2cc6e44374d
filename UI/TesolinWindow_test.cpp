// The Tesolin radio panel in the program's window (offscreen, or under Xvfb
// for the screenshots): "Новый" offers it after Cordane and Farrin, its
// state, lists and forms show, and a simulated type-147 panel is read on
// connecting, adds a repeater it announces while registering, takes a user's
// edit, and its configuration survives a file.
#include <gtest/gtest.h>

#include <QFileInfo>

#include <algorithm>

#include "CaTesolin/Presentation/Pane.h"
#include "CaTesolin/TesolinImageFixture.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/PresentationServer/Actions.h"
#include "Native/Conventional/Presentation/So/Trees.h"
#include "Presentation/So/CaDevicePanes.h"
#include "Testing/SimulatedPanelLine.h"
#include "UI/PanelRoundTrip_test.h"
#include "UI/PanelWindow_test.h"

namespace Vek::Testing {
namespace {

using namespace std::chrono_literals;

class TesolinWindow : public PanelWindow {
protected:
    TVfhSoCaDevicePane& NewTesolin() { return NewPane(TVfhTesolinTraits::PanelTypeId); }
    static TVfhSoCaTesolinController& Controller(TVfhSoCaDevicePane& pane)
    {
        return static_cast<TVfhSoCaTesolinController&>(*pane.ModeController());
    }
};

TEST_F(TesolinWindow, NewOffersTesolinAfterCordaneAndFarrinAndItsFormsShow)
{
    std::vector<std::uint16_t> types;
    for (auto& a : Window->MainForm()->CreateActions()) types.push_back(a->Descriptor().Descriptor->GetTypeId());
    const auto cordane = std::find(types.begin(), types.end(), 85);
    const auto farrin = std::find(types.begin(), types.end(), 81);
    const auto tesolin = std::find(types.begin(), types.end(), 147);
    ASSERT_NE(tesolin, types.end());
    EXPECT_LT(cordane, tesolin);
    EXPECT_LT(farrin, tesolin);

    TVfhSoCaDevicePane& pane = NewTesolin();
    ASSERT_NE(dynamic_cast<TVfhSoCaTesolinPane*>(&pane), nullptr);
    EXPECT_EQ(pane.FolderTree()->GetSelectedKind(), 20);
    auto* panel = static_cast<TVfhTesolin*>(pane.Device());
    VfcInTransaction(pane.Client(), [&] {
        auto* repeater = TVfhTesolinExpansion::Create<TVfhTesolinExpansionTransmitterTavrik>(&pane.Client(), 1, panel);
        repeater->Communicator->SetSignal(&pane.Client(), -70, -95);
        auto* keypad = TVfhTesolinExpansion::Create<TVfhTesolinExpansionKeyboardCorvand>(&pane.Client(), 1, panel);
        keypad->SetGroupsAssignmentType(&pane.Client(), 1);
    });
    // The state's tables have up to ten columns: they are read on a full screen.
    Window->resize(1900, 1000);
    Screenshot("tesolin-state");
    ExpectReadableColumns("state", false);

    InPresentation([&] { pane.FolderTree()->SelectKind(12); });
    Screenshot("tesolin-zones");
    InPresentation([&] { pane.FolderTree()->SelectKind(24); });
    Screenshot("tesolin-repeaters");
    InPresentation([&] { Controller(pane).Forms().OpenFormFor(ById<TVfhTesolinOutput>(pane, 2)); });
    Screenshot("tesolin-output");
    InPresentation(
        [&] { Controller(pane).Forms().OpenFormFor(ById<TVfhTesolinExpansionKeyboardCorvand>(pane, 1)); });
    Screenshot("tesolin-keypad");
    InPresentation([&] { pane.FolderTree()->SelectKind(16); });
    Screenshot("tesolin-communication");

    // Every user is listed, the remote user too, whom no form shows: his code
    // hidden, and the list's code tool offered for it.
    TVfhTesolinUser* remote = ById<TVfhTesolinUser>(pane, TVfhTesolinUser::Remote);
    ASSERT_NE(remote, nullptr);
    InPresentation([&] {
        VfcInTransaction(pane.Client(), [&] {
            remote->Code = "246802";
            pane.Client().UpdateInstance(remote);
        });
        pane.FolderTree()->SelectKind(14);
        pane.UnitList()->SelectInstance(remote);
    });
    Screenshot("tesolin-users");
    ExpectReadableColumns("users", false);
}

// A new pane reads the panel as it connects; an edit is written with the
// connection kept, read into a new pane, saved and opened again.
TEST_F(TesolinWindow, ThePanelIsReadOnConnectingAndAnEditComesBackThroughAFile)
{
    using namespace PanelRoundTripSteps;
    TSimulatedPanelLine line(147, VfhTesolinImage::ImageSize);
    {
        // Three sensors and an arm zone the user will change.
        TTesolinImageModel configured;
        configured.NewExpansion<TVfhTesolinExpansionSensorWireless>(1, 140);
        configured.NewExpansion<TVfhTesolinExpansionSensorWireless>(2, 145);
        configured.NewExpansion<TVfhTesolinExpansionSensorWireless>(3, 132);
        configured.NewZone(6, VfhZoneTypeArm);
        line.Panel.SetImage(configured.Generate());
    }
    line.Start();
    THostScanner host(*Scanner);
    PlugLine(*Scanner, *Source, line);
    ASSERT_FALSE(HasFatalFailure());

    TVfhSoCaDevicePane& edited = NewTesolin();
    InPresentation([&] { edited.ConnectSerial(line.PortNumber()); });
    ASSERT_TRUE(WaitUntil([&] { return Has(edited, TVfhSoCaDevicePane::StateConnected); }, 30s));
    ASSERT_TRUE(WaitUntil(
        [&] { return edited.Client().GetInstances(TVfhTesolinExpansionSensorWireless::StaticClassInfo()).size() == 3; },
        30s))
        << "the panel's image was not read on connecting";
    EXPECT_EQ(PaneValidationMessages(edited), "");
    // Connected, with the panel's serial number and version on view: every
    // group of the ribbon fits 1280 pixels ("Заводские настройки" too).
    ExpectRibbonFits("connected", 1280);

    TVfhTesolinZone* zone = ById<TVfhTesolinZone>(edited, 6);
    ASSERT_NE(zone, nullptr);
    const std::uint8_t type = zone->ZoneType == 12 ? 11 : 12;
    VfcInTransaction(edited.Client(), [&] { zone->SetZoneType(&edited.Client(), type); });
    RunJob(*Window, line, edited.WriteAction(), "write");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(Has(edited, TVfhSoCaDevicePane::StateConnected)) << "the write keeps the connection";

    // Registering radio devices: deleting one switches registration off.
    TVpsActionButtonBoolean* registration = edited.RegisterExpansionsAction();
    ASSERT_NE(registration, nullptr);
    auto* keypad = VfcInTransaction(edited.Client(), [&] {
        return TVfhTesolinExpansion::Create<TVfhTesolinExpansionKeyboardMildrew>(
            &edited.Client(), 1, static_cast<TVfhTesolin*>(edited.Device()));
    });
    Window->Application()->PostEvent(std::make_unique<TVfpActionExecuteEvent>(registration->Model()));
    ASSERT_TRUE(WaitUntil([&] { return registration->GetChecked() && !Has(edited, TVfhSoCaDevicePane::StateBusy); }, 30s));
    ASSERT_TRUE(WaitUntil([&] { return static_cast<TVfhTesolin*>(edited.Device())->HasState(VfhStateRegistering); }, 30s));

    // A repeater the panel announces while registering joins the repeaters.
    line.Announce({0x00, 0x08, 0x8B, 0x01, 0x02, 0x03});
    auto repeaters = [&] {
        return edited.Client().GetInstances(TVfhTesolinExpansionTransmitterTavrik::StaticClassInfo());
    };
    ASSERT_TRUE(WaitUntil([&] { return repeaters().size() == 1; }, 30s)) << "the announced repeater was not added";
    auto* repeater = static_cast<TVfhTesolinExpansionTransmitterTavrik*>(repeaters().front());
    EXPECT_EQ(repeater->Serial, "00:08:8B:01:02:03");
    EXPECT_EQ(repeater->Caption, "Tavrik №1");

    VfcInTransaction(edited.Client(), [&] { edited.Client().DeleteInstance(keypad); });
    QCoreApplication::processEvents();
    EXPECT_FALSE(registration->GetChecked());
    EXPECT_TRUE(WaitUntil([&] { return !static_cast<TVfhTesolin*>(edited.Device())->HasState(VfhStateRegistering); }, 30s))
        << "the panel still registers";

    TVfhSoCaDevicePane& read = NewTesolin();
    RunJob(*Window, line, read.ReadAction(), "read");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NE(ById<TVfhTesolinZone>(read, 6), nullptr);
    EXPECT_EQ(ById<TVfhTesolinZone>(read, 6)->ZoneType, type);

    const std::string fileName = Folder.filePath("tesolin.dlc").toStdString();
    InPresentation([&] { read.Save(TVfhSoCaDevicePane::FilterConfiguration, fileName); });
    ASSERT_TRUE(WaitUntil([&] { return QFileInfo::exists(QString::fromStdString(fileName)); }));
    TVfcByteDynArray bytes;
    TVfhDelmaroMainForm::ReadWholeFile(fileName, bytes);
    InPresentation([&] { Window->MainForm()->OpenFile(fileName, bytes); });
    TVfhSoCaDevicePane* opened = Window->MainForm()->Pane();
    ASSERT_NE(dynamic_cast<TVfhSoCaTesolinPane*>(opened), nullptr);
    ASSERT_NE(ById<TVfhTesolinZone>(*opened, 6), nullptr);
    EXPECT_EQ(ById<TVfhTesolinZone>(*opened, 6)->ZoneType, type);
    EXPECT_EQ(opened->Client().GetInstances(TVfhTesolinExpansionSensorWireless::StaticClassInfo()).size(), 3u);
    EXPECT_EQ(PaneValidationMessages(*opened), "");

    Window.reset();
    TVfhCaDeviceIOManager::FreeInstance();
    line.Stop();
}

} // namespace
} // namespace Vek::Testing
