// A Cordane configuration in the program's window, offscreen: the settings
// card at start, the zones list and a zone's and an output's forms. Setting
// VEK_SCREENSHOT_DIR saves pictures of each (look at them under Xvfb).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "Application/IOController.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Presentation/Actions.h"
#include "Frameworks/PresentationRendering/Classes/Application.h"
#include "Frameworks/PresentationRendering/Classes/RenderingFixture_test.h"
#include "Frameworks/PresentationRendering/Qt/TestApplication.h"
#include "Frameworks/PresentationServer/Actions.h"
#include "Frameworks/PresentationServer/Application.h"
#include "Frameworks/PresentationServer/Forms.h"
#include "Frameworks/PresentationServer/UnitLists.h"
#include "Native/Conventional/Presentation/So/Trees.h"
#include "CaCordane/Memorymap.h"
#include "Native/Cordane/Application/Cordane.h"
#include "Native/Cordane/Presentation/So/Forms/Settings.h"
#include "Native/Cordane/Presentation/So/Forms/Zone.h"
#include "Presentation/MainForm.h"
#include "Presentation/So/CaDevicePanes.h"
#include "Testing/SimulatedPanelLine.h"
#include "Testing/TestSerialPortSource.h"
#include "UI/MainForm.h"
#include "UI/PanelRoundTrip_test.h"
#include "UI/Registration.h"

namespace Vek::Testing {
namespace {

class CordaneWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        EnsureTestApplication();
        VprBindMainThread();
        RegisterWorkbenchUI();
    }
    void SetUp() override
    {
        ASSERT_TRUE(Folder.isValid());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, Folder.path());
        auto source = std::make_unique<TTestSerialPortSource>();
        Source = source.get();
        Scanner = std::make_unique<TVfhCaDeviceIOSerialPortsScanner>(std::move(source));
        Window = std::make_unique<TVfhDelmaroUIMainForm>(std::vector<std::string>{}, Scanner.get());
        Window->resize(1280, 800);
        Window->show();
        ASSERT_TRUE(WaitUntil([&] { return Window->MainForm() != nullptr; }));
    }
    void TearDown() override
    {
        Window.reset();
        Scanner.reset();
        TVfhCaDeviceIOManager::FreeInstance();
    }
    template <class F>
    void InPresentation(F&& f)
    {
        VfcInTransaction(*Window->Client(), std::forward<F>(f));
        QCoreApplication::processEvents();
    }
    void Screenshot(const char* name)
    {
        for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
        const char* dir = std::getenv("VEK_SCREENSHOT_DIR");
        if (dir && *dir) Window->grab().save(QString::fromUtf8(dir) + "/" + name + ".png");
    }
    template <class T>
    static TObject* ById(TVfhSoCaDevicePane& pane, std::int32_t id)
    {
        for (TObject* o : pane.Client().GetInstances(T::StaticClassInfo()))
            if (static_cast<T*>(o)->Id == id) return o;
        return nullptr;
    }

    QTemporaryDir Folder;
    TTestSerialPortSource* Source = nullptr;
    std::unique_ptr<TVfhCaDeviceIOSerialPortsScanner> Scanner;
    std::unique_ptr<TVfhDelmaroUIMainForm> Window;
};

TEST_F(CordaneWindow, ANewConfigurationShowsItsSettingsZonesAndForms)
{
    TVfhDelmaroMainForm& form = *Window->MainForm();
    TVpsAction* create = nullptr;
    for (auto& a : form.CreateActions())
        if (a->Descriptor().Descriptor->GetTypeId() == 85) create = a.get();
    ASSERT_NE(create, nullptr);
    Window->Application()->PostEvent(std::make_unique<TVfpActionExecuteEvent>(create->Model()));
    ASSERT_TRUE(WaitUntil([&] { return form.Pane() != nullptr; }));
    TVfhSoCaDevicePane& pane = *form.Pane();
    TVpsForm* open = nullptr;
    EXPECT_TRUE(pane.FindOpenForm(TVfhCordaneSoFormSettings::StaticClassInfo(), open));
    EXPECT_TRUE(pane.UnitList()->GetHidden());
    Screenshot("cordane-settings");

    InPresentation([&] { pane.FolderTree()->SelectKind(12); });
    EXPECT_FALSE(pane.UnitList()->GetHidden());
    ASSERT_NE(pane.UnitList()->Grid(), nullptr);
    EXPECT_EQ(pane.UnitList()->Grid()->Rows()->Count(), 4u);
    Screenshot("cordane-zones");

    InPresentation([&] { pane.GetFormManager()->OpenFormFor(ById<TVfhCordaneZone>(pane, 2)); });
    EXPECT_TRUE(pane.FindOpenForm(TVfhCordaneSoFormZone::StaticClassInfo(), open));
    Screenshot("cordane-zone-form");

    InPresentation([&] { pane.FolderTree()->SelectKind(13); });
    InPresentation([&] { pane.GetFormManager()->OpenFormFor(ById<TVfhCordaneOutput>(pane, 2)); });
    Screenshot("cordane-output-form");
}

// A fully used panel read, saved to a configuration file, opened again and
// written back: the panel ends with the image it started with, and no step
// leaves a validation message (phone numbers read from a file keep their
// names).
TEST_F(CordaneWindow, AConfigurationReadFromThePanelGoesThroughAFileAndBackUnchanged)
{
    TSimulatedPanelLine line;
    std::ifstream sample(std::string(VEK_TEST_DATA_DIR) + "/cordane/edited-model.bin", std::ios::binary);
    line.Panel.SetImage(std::vector<std::uint8_t>(std::istreambuf_iterator<char>(sample), {}));
    ASSERT_EQ(line.Panel.Image().size(), 6882u);
    line.Start();
    // The users' codes are write-only: read back hidden, never written again.
    // The modules' firmware versions are what the modules report, not
    // settings, and a configuration file does not carry them.
    const auto notCarried = [](std::size_t at) {
        using namespace VfhCordaneImage;
        const auto inRecord = [at](const TVfhImageTable& table, std::uint32_t first, std::uint32_t last) {
            return at >= table.Offset && at < table.End() && (at - table.Offset) % table.RecordSize >= first &&
                   (at - table.Offset) % table.RecordSize <= last;
        };
        return inRecord(Users, 5, 7) || inRecord(Modules, 7, 8);
    };
    PanelRoundTrip(*Window, *Scanner, *Source, line, 85, Folder.filePath("panel.dlc").toStdString(), notCarried);
    // The window lets go of the line before the line goes.
    Window.reset();
    TVfhCaDeviceIOManager::FreeInstance();
    line.Stop();
}

} // namespace
} // namespace Vek::Testing
