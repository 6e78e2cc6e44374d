// Icon bytes come from files the user picks: whatever they hold, judging and
// drawing them must neither crash nor read outside them.
#include "Frameworks/PresentationRendering/Media/Icons.h"

#include <QGuiApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include "Testing/FuzzEntry.h"

// The font library keeps its configuration cache until exit.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

VEK_FUZZ_ENTRY(IconImages_fuzz)(const std::uint8_t* data, std::size_t size)
{
    // Drawings may hold text, which needs the GUI's fonts.
    static QGuiApplication* application = [] {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        static int argc = 1;
        static char name[] = "IconImages_fuzz";
        static char* argv[] = {name, nullptr};
        return new QGuiApplication(argc, argv);
    }();
    (void)application;
    const std::span<const std::uint8_t> bytes(data, size);
    if (!Vek::TVprIconsManager::IsUsable(bytes)) return 0;
    for (int c = 0; c < Vek::VprIconSizeClassCount; ++c) {
        const QImage image = Vek::TVprIconsManager::Render(bytes, c);
        if (!image.isNull() && image.width() != Vek::VprIconSize(c)) std::abort();
    }
    return 0;
}
