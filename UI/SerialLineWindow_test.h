#pragma once
// The program's window with its serial-port scanner over a test source of
// pseudo-terminals, and the per-user settings in a folder of the test's own:
// what every window test against a simulated device on a line sets up and
// takes down in the same order.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Application/IOController.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Presentation/Actions.h"
#include "Frameworks/PresentationRendering/Classes/Application.h"
#include "Frameworks/PresentationRendering/Classes/RenderingFixture_test.h"
#include "Frameworks/PresentationRendering/Qt/TestApplication.h"
#include "Presentation/MainForm.h"
#include "Presentation/So/Actions.h"
#include "Presentation/So/CaDevicePanes.h"
#include "Testing/QuietJobs.h"
#include "Testing/TestSerialPortSource.h"
#include "UI/MainForm.h"
#include "UI/Registration.h"

namespace Vek::Testing {

class SerialLineWindowFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        EnsureTestApplication();
        VprBindMainThread();
        RegisterWorkbenchUI();
    }
    void SetUp() override
    {
        SetJobDiagnosticWriter(&Vek::Testing::IgnoreDiagnostic);
        ASSERT_TRUE(Folder.isValid());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, Folder.path());
    }
    void TearDown() override
    {
        Window.reset();
        VfhSetHostSerialPortsScanner(nullptr);
        Scanner.reset();
        TVfhCaDeviceIOManager::FreeInstance();
        StopLines();
        SetJobDiagnosticWriter(nullptr);
    }
    // The simulated devices stop once the window and its scanner are gone.
    virtual void StopLines() {}

    // The window over `source`, by default a test source of pseudo-terminals
    // (`Source`).
    TVfhDelmaroUIMainForm& Start(std::unique_ptr<TVfhCaSerialPortSource> source = nullptr)
    {
        if (!source) {
            auto test = std::make_unique<TTestSerialPortSource>();
            Source = test.get();
            source = std::move(test);
        }
        Scanner = std::make_unique<TVfhCaDeviceIOSerialPortsScanner>(std::move(source));
        VfhSetHostSerialPortsScanner(Scanner.get());
        Window = std::make_unique<TVfhDelmaroUIMainForm>(std::vector<std::string>{}, Scanner.get());
        const char* size = std::getenv("VEK_SCREENSHOT_WINDOW");
        if (size && std::string(size) == "maximized") {
            Window->showMaximized();
        } else {
            Window->resize(1280, 800);
            Window->show();
        }
        EXPECT_TRUE(WaitUntil([&] { return Window->MainForm() != nullptr; }));
        return *Window;
    }
    TVfhDelmaroMainForm& Form() const { return *Window->MainForm(); }
    TVfhSoCaDevicePane& Pane() const { return *Form().Pane(); }
    template <class F>
    void InPresentation(F&& f)
    {
        VfcInTransaction(*Window->Client(), std::forward<F>(f));
        QCoreApplication::processEvents();
    }
    void Press(TVpsAction& action)
    {
        Window->Application()->PostEvent(std::make_unique<TVfpActionExecuteEvent>(action.Model()));
        QCoreApplication::processEvents();
    }

    QTemporaryDir Folder;
    TTestSerialPortSource* Source = nullptr;
    std::unique_ptr<TVfhCaDeviceIOSerialPortsScanner> Scanner;
    std::unique_ptr<TVfhDelmaroUIMainForm> Window;
};

} // namespace Vek::Testing
