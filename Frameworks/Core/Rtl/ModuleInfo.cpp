/*
 * Describes the running program: its file path, read from the system once, and its version, taken
 * from build constants. Both are set when Instance is first called and then shared, while BaseName
 * and VersionToText derive display text from them.
 */
#include "Frameworks/Core/Rtl/ModuleInfo.h"

#include "VekVersion.h"

#include <climits>
#include <unistd.h>

namespace Vek {

namespace {

std::string ReadProgramFileName()
{
    char buffer[PATH_MAX + 1];
    // readlink adds no terminator, so its return value is the only length available. Failure gives
    // -1 and ends in an empty name.
    ssize_t n = ::readlink("/proc/self/exe", buffer, PATH_MAX);
    if (n <= 0) return {};
    return std::string(buffer, static_cast<std::size_t>(n));
}

} // namespace

const TVfcModuleInfo& TVfcModuleInfo::Instance()
{
    // Built on the first call; the language makes this initialisation thread-safe.
    static const TVfcModuleInfo info;
    return info;
}

TVfcModuleInfo::TVfcModuleInfo() : FFileName(ReadProgramFileName())
{
    // The program carries no version resource here; its version is the one the
    // build stamps into every program.
    FVersionInfo.HasVersion = true;
    FVersionInfo.FileVersion = {static_cast<std::uint16_t>(BuildVersion::Major),
                                static_cast<std::uint16_t>(BuildVersion::Minor),
                                static_cast<std::uint16_t>(BuildVersion::Patch),
                                static_cast<std::uint16_t>(BuildVersion::Build)};
    FVersionInfo.ProductVersion = FVersionInfo.FileVersion;
    FVersionInfo.FileFlagsMask = 0x3F;
}

std::string TVfcModuleInfo::BaseName() const
{
    std::string name = FFileName;
    if (auto slash = name.rfind('/'); slash != std::string::npos) name.erase(0, slash + 1);
    // Drops the last extension only: "/opt/a.tar.gz" gives "a.tar". A leading dot is kept, so
    // ".tool" stays whole.
    if (auto dot = name.rfind('.'); dot != std::string::npos && dot > 0) name.erase(dot);
    return name;
}

std::string VersionToText(const TVfcModuleVersion& version)
{
    std::string text = std::to_string(version.Major) + "." + std::to_string(version.Minor);
    // Zero parts are left out independently: 2, 5, 0, 7 gives "2.5 (Build 7)".
    if (version.Release != 0) text += "." + std::to_string(version.Release);
    if (version.Build != 0) text += " (Build " + std::to_string(version.Build) + ")";
    return text;
}

} // namespace Vek
