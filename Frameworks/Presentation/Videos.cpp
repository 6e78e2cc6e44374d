/*
 * Registers the settings of a live video view and of a recorded video player as metadata
 * attributes. The two classes are independent, each with its own Vendor.
 */
#include "Frameworks/Presentation/Videos.h"

namespace Vek {

void TVfpVideoLive::RegisterAttributes(TVfcMetadataClass* c)
{
    VfpAttribute<&TVfpVideoLive::Vendor>(*c, "Vendor");
    VfpAttribute<&TVfpVideoLive::IPAddress>(*c, "IPAddress");
    VfpAttribute<&TVfpVideoLive::IPPort>(*c, "IPPort");
    VfpAttribute<&TVfpVideoLive::Login>(*c, "Login");
    VfpAttribute<&TVfpVideoLive::Password>(*c, "Password");
}
VFP_REGISTER(TVfpVideoLive, 0)

void TVfpVideoPlayer::RegisterAttributes(TVfcMetadataClass* c)
{
    VfpAttribute<&TVfpVideoPlayer::Vendor>(*c, "Vendor");
    // StartTime is a plain double, so the accessor is what marks it as a date and time.
    VfpAttribute<&TVfpVideoPlayer::StartTime>(*c, "StartTime", TVfcDataAccessorDateTime::Class());
    VfpAttribute<&TVfpVideoPlayer::Path>(*c, "Path");
    VfpAttribute<&TVfpVideoPlayer::Serial>(*c, "Serial");
}
VFP_REGISTER(TVfpVideoPlayer, 0)

} // namespace Vek
