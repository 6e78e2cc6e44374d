// One QApplication for the whole widget test program, made before the first
// test and destroyed after the last. Another environment of the program may
// have made it already; then that one owns it.
#include <QApplication>

#include <gtest/gtest.h>

#include <memory>

namespace {

class TWidgetTestApplication : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (QCoreApplication::instance()) return;
        static int argc = 1;
        static char name[] = "VekRendering_tests";
        static char* argv[] = {name, nullptr};
        FApplication = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override { FApplication.reset(); }

private:
    std::unique_ptr<QApplication> FApplication;
};

[[maybe_unused]] ::testing::Environment* const Registered =
    ::testing::AddGlobalTestEnvironment(new TWidgetTestApplication);

} // namespace
