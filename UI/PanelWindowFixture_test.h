#pragma once
// The program's window over a test port source, as the panel families' window
// tests start it (offscreen, or on the display Xvfb gives): settings in a
// temporary folder, a scanner over plugged pseudo-terminals, and pictures
// saved to VEK_SCREENSHOT_DIR when it is set.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

#include "Application/IOController.h"
#include "Application/IOScanner.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/PresentationRendering/Classes/Application.h"
#include "Frameworks/PresentationRendering/Classes/RenderingFixture_test.h"
#include "Frameworks/PresentationRendering/Qt/TestApplication.h"
#include "Testing/TestSerialPortSource.h"
#include "UI/MainForm.h"
#include "UI/Registration.h"

namespace Vek::Testing {

class PanelWindowFixture : public ::testing::Test {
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
    void Screenshot(const QString& name)
    {
        for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
        const char* dir = std::getenv("VEK_SCREENSHOT_DIR");
        if (!dir || !*dir) return;
        // On a real display the window is taken from the screen, with the
        // window manager's frame.
        if (QGuiApplication::platformName() != QLatin1String("offscreen") && QGuiApplication::primaryScreen()) {
            const QRect frame = Window->frameGeometry();
            QGuiApplication::primaryScreen()
                ->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
                .save(QString::fromUtf8(dir) + "/" + name + ".png");
        } else {
            Window->grab().save(QString::fromUtf8(dir) + "/" + name + ".png");
        }
    }

    QTemporaryDir Folder;
    TTestSerialPortSource* Source = nullptr;
    std::unique_ptr<TVfhCaDeviceIOSerialPortsScanner> Scanner;
    std::unique_ptr<TVfhDelmaroUIMainForm> Window;
};

} // namespace Vek::Testing
