/*
 * Defines the field lists behind the two versions of the Gravet settings block and registers the
 * family's block classes with the file reader. Each registration ties a block number, the device
 * type and a version to one class, so a number may appear twice with different versions. Both
 * settings versions draw on one table, the older taking a leading part of it, which makes the
 * order of its entries part of the file format.
 */
#include "CaGravet/Files/Files.h"

#include <mutex>

#include "Application/Files/PanelOrigin.h"
#include "CaGravet/IO.h"

namespace Vek {

namespace {

// Version 1 is the first 60 fields, version 2 all.
constexpr TVfhCaFileField kSettings[] = {
    VFH_WIRELESS_FILE_SETTINGS_FIELDS(, kVfhWirelessProtocols),
    VFH_WIRELESS_FILE_SETTINGS_LATER(VfhThroughKey),
    VfhField("CodePage"),
};
// Guards the cut at 60 below: a field gained or lost in the shared macros would otherwise shift
// what version 1 holds without notice. New fields belong at the end, under a new version.
static_assert(std::size(kSettings) == 61);

} // namespace

TVfhCaFileFields TVfhCaGravetFileBlockDeviceSettings::GetFields() const { return TVfhCaFileFields(kSettings, 60); }
TVfhCaFileFields TVfhCaGravetFileBlockDeviceSettings2::GetFields() const { return kSettings; }

void RegisterGravetFileBlocks()
{
    static std::once_flag once;
    // Concurrent callers wait here until the first has finished. If a registration throws, the
    // flag stays unset and the next call starts again from the top.
    std::call_once(once, [] {
        using T = TVfhGravetTraits;
        constexpr std::uint16_t type = VfhGravetFileTypeId;
        // Which panel the configuration came from.
        VfhRegisterPanelOriginBlock(type, &VfhGravetPanelLayout());
        constexpr std::uint32_t users = TVfhGravetUser::System;
        TVfhCaFile::RegisterBlock<TVfhCaGravetFileBlockExtensionsTavrik>(47, type, 1, T::Transmitters);
        TVfhCaFile::RegisterBlock<TVfhCaGravetFileBlockExtensionsKeyboardGroup>(57, type, 1);
        TVfhCaFile::RegisterBlock<TVfhCaGravetFileBlockExtensionsPendant>(19, type, 1, T::Pendants);
        // The limit counts buttons, not pendants, at four to each: 16 pendants would make 64.
        TVfhCaFile::RegisterBlock<TVfhCaGravetFileBlockExtensionsPendantButton>(18, type, 1, T::Pendants * 4);
        TVfhCaFile::RegisterBlock<TVfhCaGravetFileBlockExtensionsPendantButton2>(18, type, 2, T::Pendants * 4);
        // The three sensor blocks each take the full wireless limit, not a share of it, so a panel
        // fitted with one kind alone still fits.
        TVfhCaFile::RegisterBlock<TVfhCaGravetFileBlockExtensionsSensorGeneric>(20, type, 1, T::SensorsWireless);
        TVfhCaFile::RegisterBlock<TVfhCaGravetFileBlockExtensionsSensorPentwick>(49, type, 1, T::SensorsWireless);
        TVfhCaFile::RegisterBlock<TVfhCaGravetFileBlockExtensionsSensorRundell>(50, type, 1, T::SensorsWireless);
        TVfhCaFile::RegisterBlock<TVfhCaGravetFileBlockExtensionsMildrew>(46, type, 1, T::Keypads);
        TVfhCaFile::RegisterBlock<TVfhCaGravetFileBlockExtensionsCorvand>(52, type, 1, T::Keypads);
        TVfhCaFile::RegisterBlock<TVfhCaGravetFileBlockExtensionsVesprin>(58, type, 1, T::EthernetModules);
        TVfhCaFile::RegisterBlock<TVfhCaGravetFileBlockGroups>(11, type, 1, T::Groups);
        TVfhCaFile::RegisterBlock<TVfhCaGravetFileBlockMasterGroups>(12, type, 1);
        TVfhCaFile::RegisterBlock<TVfhCaGravetFileBlockOutputs>(13, type, 1, T::Outputs);
        TVfhCaFile::RegisterBlock<TVfhCaGravetFileBlockOutputParametersCustom>(14, type, 1, T::Outputs);
        TVfhCaFile::RegisterBlock<TVfhCaGravetFileBlockOutputReactionTroubles>(15, type, 1);
        TVfhCaFile::RegisterBlock<TVfhCaGravetFileBlockOutputReactionGroups>(16, type, 1);
        TVfhCaFile::RegisterBlock<TVfhCaGravetFileBlockOutputReactionZones>(17, type, 1);
        TVfhCaFile::RegisterBlock<TVfhCaGravetFileBlockPhonesGsm>(28, type, 1, TVfhGravetPhoneNumberGsm::MaxNumberId);
        TVfhCaFile::RegisterBlock<TVfhCaGravetFileBlockPhonesCallback>(30, type, 1,
                                                                       TVfhGravetPhoneNumberCallback::MaxNumberId);
        // Same block number and limit as version 1 above; only the version tells the reader which
        // record shape to use.
        TVfhCaFile::RegisterBlock<TVfhCaGravetFileBlockPhonesGsm2>(28, type, 2, TVfhGravetPhoneNumberGsm::MaxNumberId);
        TVfhCaFile::RegisterBlock<TVfhCaGravetFileBlockPhonesCallback2>(30, type, 2,
                                                                        TVfhGravetPhoneNumberCallback::MaxNumberId);
        TVfhCaFile::RegisterBlock<TVfhCaGravetFileBlockUsers>(21, type, 1, users);
        TVfhCaFile::RegisterBlock<TVfhCaGravetFileBlockUsers2>(21, type, 2, users);
        TVfhCaFile::RegisterBlock<TVfhCaGravetFileBlockUserGroupControls>(23, type, 1);
        TVfhCaFile::RegisterBlock<TVfhCaGravetFileBlockUserOutputControls>(22, type, 1);
        TVfhCaFile::RegisterBlock<TVfhCaGravetFileBlockUserOutputControls2>(22, type, 2);
        TVfhCaFile::RegisterBlock<TVfhCaGravetFileBlockZones>(24, type, 1, T::LastZoneId);
        TVfhCaFile::RegisterBlock<TVfhCaGravetFileBlockZoneParametersArm>(25, type, 1, T::LastZoneId);
        TVfhCaFile::RegisterBlock<TVfhCaGravetFileBlockZoneParametersGeneric>(26, type, 1, T::LastZoneId);
        // A version 1 block holds 60 fields and a version 2 block 61, so both registrations must
        // stay for files of either form to be read.
        TVfhCaFile::RegisterBlock<TVfhCaGravetFileBlockDeviceSettings>(53, type, 1);
        TVfhCaFile::RegisterBlock<TVfhCaGravetFileBlockDeviceSettings2>(53, type, 2);
    });
}

} // namespace Vek
