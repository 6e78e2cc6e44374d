/*
 * Supplies the field lists of the Delvan settings and group blocks and ties every Delvan block
 * class to its block number and version. The three settings versions are cuts of one array, so the
 * order of that array is the file format: each version must stay a prefix of the next.
 * Registration runs once per process, whichever caller comes first, and puts the panel origin
 * block ahead of the rest. The remaining block classes take their behaviour from shared templates
 * and need nothing here but their registration line.
 */
#include "CaDelvan/Files/Files.h"

#include <mutex>

#include "Application/Files/PanelOrigin.h"
#include "CaDelvan/IO.h"

namespace Vek {

namespace {

// Version 1 is the first 29 fields; version 2 appends the communicator mode.
constexpr TVfhCaFileField kSettings[] = {
    VFH_PANEL_FILE_SETTINGS_FIELDS,
    VfhField("CommunicatorMode"),
    VFH_PANEL_FILE_DELIVERY_FIELDS,
};

// The order here is the order in the record. Moving an entry would make stored groups read into
// the wrong fields.
constexpr TVfhCaFileField kGroup[] = {
    VfhField("Account"),
    VfhField("EnterTimeout"),
    VfhField("ExitTimeout"),
    VfhField("FireDelayedZoneTimeout"),
};

} // namespace

TVfhCaFileFields TVfhCaDelvanFileBlockDeviceSettings::GetFields() const
{
    // Takes indexes 0 to 28, which leaves out CommunicatorMode at index 29. The view points into a
    // static constexpr array, so it stays valid after the return.
    return TVfhCaFileFields(kSettings).first(29);
}

// One entry more than version 1, so the list ends with CommunicatorMode at index 29. If the shared
// macro gained a field, both this count and the 29 above would cut in the wrong place.
TVfhCaFileFields TVfhCaDelvanFileBlockDeviceSettings2::GetFields() const { return TVfhCaFileFields(kSettings).first(30); }

// The whole array, so a field appended to it changes version 3 as well; a new field needs a new
// version to keep existing files readable.
TVfhCaFileFields TVfhCaDelvanFileBlockDeviceSettings3::GetFields() const { return kSettings; }

TVfhCaFileFields TVfhCaDelvanFileBlockGroups2::GetGroupFields() const { return kGroup; }

void RegisterDelvanFileBlocks()
{
    // Being static, the flag is shared by all callers. A thread that arrives during the first
    // registration waits until it has finished, so no caller returns to a half-filled table.
    static std::once_flag once;
    std::call_once(once, [] {
        constexpr std::uint16_t type = VfhDelvanFileTypeId;
        // Which panel the configuration came from.
        VfhRegisterPanelOriginBlock(type, &VfhDelvanPanelLayout());
        // The arguments are block number, device type and version. This line makes the class the
        // reader and writer of block 4, version 3.
        TVfhCaFile::RegisterBlock<TVfhCaDelvanFileBlockExtensionsJorral3>(4, type, 3);
        TVfhCaFile::RegisterBlock<TVfhCaDelvanFileBlockExtensionsLormand2>(6, type, 2);
        TVfhCaFile::RegisterBlock<TVfhCaDelvanFileBlockExtensionsMirvane2>(7, type, 2);
        TVfhCaFile::RegisterBlock<TVfhCaDelvanFileBlockExtensionsKalvet3>(5, type, 3);
        TVfhCaFile::RegisterBlock<TVfhCaDelvanFileBlockExtensionsIstrin2>(8, type, 2);
        // One block number may carry several versions. Each is a registration of its own, and a
        // saved file holds all of them.
        TVfhCaFile::RegisterBlock<TVfhCaDelvanFileBlockExtensionsNorvath>(35, type, 1);
        TVfhCaFile::RegisterBlock<TVfhCaDelvanFileBlockExtensionsNorvath2>(35, type, 2);
        TVfhCaFile::RegisterBlock<TVfhCaDelvanFileBlockExtensionsNorvath3>(35, type, 3);
        TVfhCaFile::RegisterBlock<TVfhCaDelvanFileBlockExtensionsPardel2>(10, type, 2);
        // From here come the later module versions. Their classes are generated by one macro in
        // the header, whose closing arguments 4, 3, 3, 4, 3, 4, 3 must agree with the versions
        // given for Jorral, Lormand, Mirvane, Kalvet, Istrin, Norvath and Pardel.
        TVfhCaFile::RegisterBlock<TVfhCaDelvanFileBlockExtensionsJorral4>(4, type, 4);
        TVfhCaFile::RegisterBlock<TVfhCaDelvanFileBlockExtensionsLormand3>(6, type, 3);
        TVfhCaFile::RegisterBlock<TVfhCaDelvanFileBlockExtensionsMirvane3>(7, type, 3);
        TVfhCaFile::RegisterBlock<TVfhCaDelvanFileBlockExtensionsKalvet4>(5, type, 4);
        TVfhCaFile::RegisterBlock<TVfhCaDelvanFileBlockExtensionsIstrin3>(8, type, 3);
        TVfhCaFile::RegisterBlock<TVfhCaDelvanFileBlockExtensionsNorvath4>(35, type, 4);
        TVfhCaFile::RegisterBlock<TVfhCaDelvanFileBlockExtensionsPardel3>(10, type, 3);
        TVfhCaFile::RegisterBlock<TVfhCaDelvanFileBlockRemoteControlKeys>(18, type, 1);
        TVfhCaFile::RegisterBlock<TVfhCaDelvanFileBlockRemoteControls>(19, type, 1);
        TVfhCaFile::RegisterBlock<TVfhCaDelvanFileBlockSensors>(20, type, 1);
        TVfhCaFile::RegisterBlock<TVfhCaDelvanFileBlockGroups2>(11, type, 2);
        TVfhCaFile::RegisterBlock<TVfhCaDelvanFileBlockMasterGroups>(12, type, 1);
        TVfhCaFile::RegisterBlock<TVfhCaDelvanFileBlockOutputs2>(13, type, 2);
        TVfhCaFile::RegisterBlock<TVfhCaDelvanFileBlockOutputs3>(13, type, 3);
        TVfhCaFile::RegisterBlock<TVfhCaDelvanFileBlockOutputParametersCustom>(14, type, 1);
        TVfhCaFile::RegisterBlock<TVfhCaDelvanFileBlockOutputReactionTroubles2>(15, type, 2);
        TVfhCaFile::RegisterBlock<TVfhCaDelvanFileBlockOutputReactionGroups>(16, type, 1);
        TVfhCaFile::RegisterBlock<TVfhCaDelvanFileBlockOutputReactionZones>(17, type, 1);
        TVfhCaFile::RegisterBlock<TVfhCaDelvanFileBlockPhonesGsm>(28, type, 1);
        TVfhCaFile::RegisterBlock<TVfhCaDelvanFileBlockPhonesCallback>(30, type, 1);
        TVfhCaFile::RegisterBlock<TVfhCaDelvanFileBlockPhonesSms2>(31, type, 2);
        TVfhCaFile::RegisterBlock<TVfhCaDelvanFileBlockPhonesGsm2>(28, type, 2);
        TVfhCaFile::RegisterBlock<TVfhCaDelvanFileBlockPhonesCallback2>(30, type, 2);
        TVfhCaFile::RegisterBlock<TVfhCaDelvanFileBlockPhonesSms3>(31, type, 3);
        TVfhCaFile::RegisterBlock<TVfhCaDelvanFileBlockUsers4>(21, type, 4);
        TVfhCaFile::RegisterBlock<TVfhCaDelvanFileBlockUserOutputControls>(22, type, 1);
        TVfhCaFile::RegisterBlock<TVfhCaDelvanFileBlockUserGroupControls>(23, type, 1);
        TVfhCaFile::RegisterBlock<TVfhCaDelvanFileBlockZones2>(24, type, 2);
        TVfhCaFile::RegisterBlock<TVfhCaDelvanFileBlockZoneParametersArm>(25, type, 1);
        TVfhCaFile::RegisterBlock<TVfhCaDelvanFileBlockZoneParametersGeneric>(26, type, 1);
        // Version 1 is registered first, yet a saved file has version 2 ahead of it, so the order
        // of blocks in a file is not simply the order of these lines.
        TVfhCaFile::RegisterBlock<TVfhCaDelvanFileBlockDeviceSettings>(34, type, 1);
        TVfhCaFile::RegisterBlock<TVfhCaDelvanFileBlockDeviceSettings2>(34, type, 2);
        TVfhCaFile::RegisterBlock<TVfhCaDelvanFileBlockDeviceSettings3>(34, type, 3);
    });
}

} // namespace Vek
