#include "Frameworks/Core/Rtl/Log.h"
#include "Frameworks/PresentationRendering/Classes/Application.h"
#include "UI/MainForm.h"
#include "UI/Registration.h"

#include <QApplication>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    const auto started = std::chrono::steady_clock::now();
    // The diagnostic log comes first, so that everything after it is recorded;
    // it is freed last, at exit, which closes its run.
    try {
        Vek::TVfcLog::Instance();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "delmaro: %s\n", e.what());
        return 1;
    }

    QApplication application(argc, argv);
    std::vector<std::string> parameters;
    for (const QString& argument : application.arguments().mid(1)) parameters.push_back(argument.toStdString());
    try {
        // Work handed to the main thread from other threads runs in the
        // event loop from now on.
        Vek::VprBindMainThread();
        // The process-wide registries are filled here, each layer and family
        // after the layers below it; nothing reads them before the window.
        Vek::RegisterWorkbenchUI();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "delmaro: %s\n", e.what());
        return 1;
    }

    // The window only queues its start; everything it builds happens once
    // the event loop runs.
    Vek::TVfhDelmaroUIMainForm window(parameters);
    window.show();

    // The start-up check of the build: once the window has built its
    // presentation and the event loop has nothing left to do, say how long
    // that took and end.
    if (const char* check = std::getenv("VEK_EXIT_WHEN_IDLE"); check && *check) {
        auto* idle = new QTimer(&application);
        QObject::connect(idle, &QTimer::timeout, &application, [&] {
            if (!window.MainForm()) return;
            const auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started);
            std::fprintf(stderr, "delmaro: idle after %.1f ms\n", ms.count());
            application.quit();
        });
        idle->start(0);
    }
    return application.exec();
}
