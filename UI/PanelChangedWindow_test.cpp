// The program's window against a simulated Cordane panel on a
// pseudo-terminal, offscreen, as a technician works: a panel read and
// written, the configuration then saved as a remote image, and a user
// changing his code at the panel's keypad before the next visit. The next
// write reads the panel first and leaves every code as the panel holds it.
// Setting VEK_SCREENSHOT_DIR saves pictures at the moments that matter.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QAbstractButton>
#include <QMessageBox>
#include <QPixmap>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Application/IOController.h"
#include "CaCordane/Memorymap.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Hardware/Conventional/Management/Connections/RS232.h"
#include "Frameworks/Presentation/Actions.h"
#include "Frameworks/PresentationRendering/Classes/Application.h"
#include "Frameworks/PresentationRendering/Classes/RenderingFixture_test.h"
#include "Frameworks/PresentationRendering/Classes/TestModal.h"
#include "Frameworks/PresentationRendering/Qt/TestApplication.h"
#include "Frameworks/PresentationServer/Application.h"
#include "Native/Conventional/Application/Descriptors.h"
#include "Native/Conventional/Application/MemoryLayout.h"
#include "Native/Conventional/Presentation/So/Trees.h"
#include "Native/Cordane/Application/Cordane.h"
#include "Presentation/MainForm.h"
#include "Presentation/So/Actions.h"
#include "Presentation/So/CaDevicePanes.h"
#include "Testing/QuietJobs.h"
#include "Testing/SimulatedPanelLine.h"
#include "Testing/TestSerialPortSource.h"
#include "UI/MainForm.h"
#include "UI/Registration.h"
#include "UI/SerialLineWindow_test.h"

namespace Vek::Testing {
namespace {

using TBytes = std::vector<std::uint8_t>;

struct TPaneImageOf : TVfhSoCaDevicePane {
    static TBytes Of(TVfhSoCaDevicePane& pane)
    {
        TVfcByteDynArray bytes;
        (pane.*(&TPaneImageOf::GenerateMemoryImage))(bytes);
        return TBytes(bytes.begin(), bytes.end());
    }
};

class PanelChangedWindow : public SerialLineWindowFixture {
protected:
    void StopLines() override
    {
        if (Line) Line->Stop();
    }
    void NewCordanePane()
    {
        for (auto& a : Form().CreateActions())
            if (a->Descriptor().Descriptor->GetTypeId() == TVfhCordaneTraits::PanelTypeId) Press(*a);
        ASSERT_TRUE(WaitUntil([&] { return Form().Pane() != nullptr; }));
    }
    void Answer(QMessageBox::StandardButton button)
    {
        AnswerModal<QMessageBox>([button](QMessageBox* box) { box->button(button)->click(); }, 3000);
    }
    std::string StatusBar() const
    {
        return Form().StatusTextItem() ? Form().StatusTextItem()->Value.ToText(vfcTextDisplay) : std::string();
    }
    bool Connected() const { return Pane().StateFlags() & TVfhSoCaDevicePane::StateConnected; }
    bool Busy() const { return Pane().StateFlags() & TVfhSoCaDevicePane::StateBusy; }
    void Screenshot(const char* name)
    {
        const char* dir = std::getenv("VEK_SCREENSHOT_DIR");
        if (!dir || !*dir) return;
        for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
        QPixmap shot;
        if (QGuiApplication::platformName() != "offscreen")
            if (QScreen* screen = QGuiApplication::primaryScreen()) shot = screen->grabWindow(0);
        if (shot.isNull()) shot = Window->grab();
        shot.save(QString::fromUtf8(dir) + "/" + name + ".png");
    }
    // An account, and users 1 and 2 and the administrator given codes, in
    // the pane on view.
    TBytes PanelHoldingCodes(const std::array<const char*, 3>& codes)
    {
        VfcInTransaction(Pane().Client(), [&] {
            Pane().Device()->Account = 0x1234;
            Pane().Client().UpdateInstance(Pane().Device());
            const std::int32_t ids[] = {1, 2, TVfhCordaneUser::Admin};
            for (std::size_t i = 0; i < codes.size(); ++i) {
                TVfhCordaneUser* user = nullptr;
                for (TObject* o : Pane().Client().GetInstances(TVfhCordaneUser::StaticClassInfo()))
                    if (static_cast<TVfhCordaneUser*>(o)->Id == ids[i]) user = static_cast<TVfhCordaneUser*>(o);
                if (!user) user = TVfhCordaneUser::Create(&Pane().Client(), Pane().Device(), ids[i]);
                Pane().Client().Catalogue().GetMetadata(user)->GetAttributeByName("Code")->SetValue(
                    &Pane().Client(), user, TVfcDataAccessorString::FromValue(codes[i]));
            }
        });
        return TPaneImageOf::Of(Pane());
    }
    static std::string Hex(const TBytes& image, std::size_t at)
    {
        char text[16];
        std::snprintf(text, sizeof text, "%02X %02X %02X", image[at], image[at + 1], image[at + 2]);
        return text;
    }
    static std::size_t Where(const TBytes& image, const TBytes& code)
    {
        return std::size_t(std::search(image.begin(), image.end(), code.begin(), code.end()) - image.begin());
    }

    std::unique_ptr<TSimulatedPanelLine> Line;
};

// Read, "Записать", saved as a remote image (.dlrc); user 1 then changes his
// code at the keypad. Connected again, "Записать" reads the panel first
// ("Вычитка настроек из устройства...") and writes: user 1 keeps his new
// code, user 2 and the administrator theirs, and no other byte changes.
TEST_F(PanelChangedWindow, AKeypadCodeAndARemoteImageSavedSinceStayOnThePanel)
{
    Start();
    NewCordanePane();
    const TBytes held = PanelHoldingCodes({"135790", "246802", "975310"});
    Line = std::make_unique<TSimulatedPanelLine>(TVfhCordaneTraits::PanelTypeId,
                                                 GetDeviceDescriptor(TVfhCordaneTraits::PanelTypeId).GetMemorySize());
    Line->Panel.SetImage(held);
    Line->AnswerProbes = true;
    Line->Start();
    Source->Plug(Line->Path());
    const std::uint32_t port = TVfhMcSerialPortRegistry::Instance().NumberOf(Line->Path());
    ASSERT_TRUE(WaitUntil([&] { return Scanner->Ports()[port] && Scanner->Probes().empty(); }, std::chrono::seconds(10)));
    const std::size_t user1 = Where(held, {0x13, 0x57, 0x90});
    const std::size_t user2 = Where(held, {0x24, 0x68, 0x02});
    const std::size_t admin = Where(held, {0x97, 0x53, 0x10});
    ASSERT_LT(std::max({user1, user2, admin}), held.size());

    // Once the line is found, "Новый" connects at once, and a new pane reads.
    Answer(QMessageBox::No);
    NewCordanePane();
    ASSERT_TRUE(WaitUntil([&] { return Connected() && !Busy(); }, std::chrono::seconds(30)));
    EXPECT_EQ(StatusBar(), "Настройки вычитаны из устройства");
    InPresentation([&] { Pane().FolderTree()->SelectKind(14); });
    // Nothing changed since the read: the write finds the panel holding it
    // all and sends nothing.
    int writes = Line->Panel.MemoryWrites();
    Press(*Pane().WriteAction());
    ASSERT_TRUE(WaitUntil([&] { return !Busy() && !Connected(); }, std::chrono::seconds(60)));
    EXPECT_EQ(Line->Panel.MemoryWrites(), writes);
    EXPECT_EQ(StatusBar(), "Изменений нет: запись не требуется, соединение завершено");
    ASSERT_EQ(Line->Panel.Image(), held);

    // A remote image names its panel's serial, as the technician gives it.
    VfcInTransaction(Pane().Client(), [&] {
        Pane().Device()->Serial = "00:0C:18:AB:01:FF";
        Pane().Client().UpdateInstance(Pane().Device());
    });
    const std::string remote = Folder.filePath("site.dlrc").toStdString();
    InPresentation([&] { Pane().Save(TVfhSoCaDevicePane::FilterRemoteConfiguration, remote); });
    ASSERT_TRUE(WaitUntil([&] { return QFileInfo::exists(QString::fromStdString(remote)); }));

    // At the keypad, user 1 gives himself the code 864200.
    TBytes keypad = held;
    const TBytes code = {0x86, 0x42, 0x00};
    std::copy(code.begin(), code.end(), keypad.begin() + std::ptrdiff_t(user1));
    Line->Panel.SetImage(keypad);

    InPresentation([&] { Pane().ConnectSerial(port); });
    ASSERT_TRUE(WaitUntil([&] { return Connected(); }, std::chrono::seconds(15)));
    Screenshot("keypad-1-connected");
    writes = Line->Panel.MemoryWrites();
    Line->BytesPerSecond = 6000;
    Press(*Pane().WriteAction());
    EXPECT_TRUE(WaitUntil([&] { return StatusBar() == "Вычитка настроек из устройства..."; }, std::chrono::seconds(10)))
        << StatusBar();
    Screenshot("keypad-2-reading");
    // The configuration changed nothing, and the code the keypad gave stays
    // user 1's: the panel holds every byte the write would send.
    ASSERT_TRUE(WaitUntil([&] { return !Busy() && !Connected(); }, std::chrono::seconds(90))) << StatusBar();
    Line->BytesPerSecond = 0;
    EXPECT_EQ(Line->Panel.MemoryWrites(), writes);
    EXPECT_EQ(StatusBar(), "Изменений нет: запись не требуется, соединение завершено");
    Screenshot("keypad-3-written");
    const TBytes after = Line->Panel.Image();
    std::printf("user 1 at %zu: read %s, keypad %s, after %s; user 2 at %zu: %s -> %s; administrator at %zu: %s -> %s\n",
                user1, Hex(held, user1).c_str(), Hex(keypad, user1).c_str(), Hex(after, user1).c_str(), user2,
                Hex(held, user2).c_str(), Hex(after, user2).c_str(), admin, Hex(held, admin).c_str(),
                Hex(after, admin).c_str());
    EXPECT_EQ(Hex(after, user1), "86 42 00");
    EXPECT_EQ(Hex(after, user2), "24 68 02");
    EXPECT_EQ(Hex(after, admin), "97 53 10");
    std::string changed;
    for (std::size_t i = 0; i < keypad.size() && i < after.size(); ++i)
        if (keypad[i] != after[i]) changed += " " + std::to_string(i);
    EXPECT_EQ(changed, "") << "offsets the write changed";
}

} // namespace
} // namespace Vek::Testing
