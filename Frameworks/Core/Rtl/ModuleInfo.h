#pragma once
#include "Frameworks/Core/Rtl/ClassInfo.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Vek {

struct TVfcModuleVersion {
    std::uint16_t Major = 0;
    std::uint16_t Minor = 0;
    std::uint16_t Release = 0;
    std::uint16_t Build = 0;
};

struct TVfcModuleVersionString {
    std::string Name;
    std::string Value;
};

struct TVfcModuleVersionStringTable {
    std::uint16_t Language = 0;
    std::uint16_t CodePage = 0;
    std::vector<TVfcModuleVersionString> Strings;
};

struct TVfcModuleVersionInfo {
    std::uint32_t FileFlags = 0;
    std::uint32_t FileFlagsMask = 0;
    bool HasVersion = false;
    TVfcModuleVersion FileVersion;
    std::uint32_t FileOS = 0;
    TVfcModuleVersion ProductVersion;
    std::vector<TVfcModuleVersionStringTable> StringTables;
    std::uint32_t FileType = 0;
    std::uint32_t FileSubtype = 0;
};

// The program file's name and version, for the log file's name, the run block
// header and the product's version text.
class TVfcModuleInfo : public TObject {
    VEK_CLASS_IN(TVfcModuleInfo, TObject, "Vek.Core.Rtl.ModuleInfo")
public:
    static const TVfcModuleInfo& Instance();

    TVfcModuleInfo();

    // Full path of the running program file.
    const std::string& FileName() const noexcept { return FFileName; }
    // The program file's name without directory and extension.
    std::string BaseName() const;
    const TVfcModuleVersionInfo& VersionInfo() const noexcept { return FVersionInfo; }

private:
    std::string FFileName;
    TVfcModuleVersionInfo FVersionInfo;
};

// "major.minor", then ".release" when it is not 0, then " (Build n)" when the build is not 0.
std::string VersionToText(const TVfcModuleVersion& version);

} // namespace Vek
