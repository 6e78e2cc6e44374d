#pragma once
// Two video views (unit Vek.Presentation.Videos): registered metadata only;
// nothing creates or renders them.
#include <cstdint>
#include <string>

#include "Frameworks/Presentation/Definitions.h"

namespace Vek {

class TVfpVideoLive : public TVfpControl {
    VEK_CLASS_IN(TVfpVideoLive, TVfpControl, "Vek.Presentation.Videos")
    VFP_METADATA
public:
    std::string Vendor;
    std::string IPAddress;
    std::int32_t IPPort = 0;
    std::string Login;
    std::string Password;
};

class TVfpVideoPlayer : public TVfpControl {
    VEK_CLASS_IN(TVfpVideoPlayer, TVfpControl, "Vek.Presentation.Videos")
    VFP_METADATA
public:
    std::string Vendor;
    double StartTime = 0;
    std::string Path;
    std::string Serial;
};

} // namespace Vek
