#pragma once
// For test programs only: the widget tests of this folder share one
// application object, made on first use and kept until the program ends.
#include <QApplication>

namespace Vek {

inline QApplication* EnsureTestApplication()
{
    if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) return existing;
    static int argc = 1;
    static char name[] = "VekRendering_tests";
    static char* argv[] = {name, nullptr};
    // Reachable through this static for the whole run, never freed: the
    // application must outlive every widget made by any test.
    static QApplication* application = new QApplication(argc, argv);
    return application;
}

} // namespace Vek
