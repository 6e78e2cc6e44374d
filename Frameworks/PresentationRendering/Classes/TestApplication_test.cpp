// One QApplication for the whole rendering test program, made before the first
// test and kept to the end: widgets, clipboards and event filters all need it,
// and Qt allows only one per process. It runs on the offscreen platform unless
// the caller chose another.
#include <gtest/gtest.h>

#include "Frameworks/PresentationRendering/Media/Icons.h"

#include <QApplication>

#include <cstdlib>
#include <memory>

namespace {

class TRenderingTestEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (QApplication::instance()) return;
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        FApplication = std::make_unique<QApplication>(FArgc, FArgv);
    }
    void TearDown() override
    {
        // Cached images go before the application that made them.
        Vek::TVprIconsManager::Instance()->Clear();
        FApplication.reset();
    }

private:
    int FArgc = 1;
    char FName[16] = "vek_rendering";
    char* FArgv[2] = {FName, nullptr};
    std::unique_ptr<QApplication> FApplication;
};

// gtest runs environments before the first test; registering one needs a
// static initialiser, which is the test framework's own mechanism.
[[maybe_unused]] ::testing::Environment* const GEnvironment =
    ::testing::AddGlobalTestEnvironment(new TRenderingTestEnvironment);

} // namespace
