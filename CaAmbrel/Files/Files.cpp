/*
 * Lays out the panel settings and group records field by field, and ties each pair of block id and
 * version to the class that handles it. The GetFields overrides hand the shared record code a view
 * of a constexpr table, so the order of a table's entries is the order of the bytes in the file.
 * RegisterAmbrelFileBlocks has to run before a file is saved or opened, as the test fixture and
 * the fuzz entry do. Files already saved depend on these tables, so a new field needs a new
 * version rather than a change to an old one.
 */
#include "CaAmbrel/Files/Files.h"

#include <mutex>

#include "Application/Files/PanelOrigin.h"
#include "CaAmbrel/IO.h"

namespace Vek {

namespace {

// Version 1: the sixth field is reserved (the panel has no siren control),
// and a reserved byte, the save time and four reserved bytes follow.
constexpr TVfhCaFileField kSettings1[] = {
    VFH_PANEL_FILE_SETTINGS_HEAD(VfhReserved()),
    VFH_PANEL_FILE_SETTINGS_TAIL,
    VfhReserved(),
    VfhSaveTime(),
    VfhReserved(),
    VfhReserved(),
    VfhReserved(),
    VfhReserved(),
};

// Head and tail are those of version 1, so the shared fields keep their offsets and only what
// follows them differs. The second argument names the panel's Bridge object as the owner of the
// field. Protocol takes one byte and Handshake eight.
constexpr TVfhCaFileField kSettings2[] = {
    VFH_PANEL_FILE_SETTINGS_HEAD(VfhReserved()),
    VFH_PANEL_FILE_SETTINGS_TAIL,
    VfhField("Protocol", "Bridge"),
    VfhField("Handshake", "Bridge"),
};

// Version 3 inserts the system-account flag after the SMS users code.
constexpr TVfhCaFileField kSettings3[] = {
    VFH_PANEL_FILE_SETTINGS_HEAD(VfhReserved()),
    VfhField("SystemAccountOnly"),
    VFH_PANEL_FILE_SETTINGS_TAIL,
    VfhField("Protocol", "Bridge"),
    VfhField("Handshake", "Bridge"),
    VFH_PANEL_FILE_DELIVERY_FIELDS,
};

// The part of a group record after its Id and name, which the shared group block handles itself.
constexpr TVfhCaFileField kGroup[] = {
    VfhField("Account"),
    VfhField("EnterTimeout"),
    VfhField("ExitTimeout"),
    VfhField("FireDelayedZoneTimeout"),
};

} // namespace

TVfhCaFileFields TVfhCaAmbrelFileBlockDeviceSettings::GetFields() const { return kSettings1; }

TVfhCaFileFields TVfhCaAmbrelFileBlockDeviceSettings2::GetFields() const { return kSettings2; }

TVfhCaFileFields TVfhCaAmbrelFileBlockDeviceSettings3::GetFields() const
{
    // Version 3 is version 4 without the delivery fields, so both share one table and this view
    // leaves out its last six entries. The 6 must match what VFH_PANEL_FILE_DELIVERY_FIELDS
    // expands to, so that the view ends right after Handshake; a longer macro with the same 6
    // would let delivery fields into version 3.
    return TVfhCaFileFields(kSettings3).first(std::size(kSettings3) - 6);
}

// Takes the table whole, delivery fields included.
TVfhCaFileFields TVfhCaAmbrelFileBlockDeviceSettings4::GetFields() const { return kSettings3; }

TVfhCaFileFields TVfhCaAmbrelFileBlockGroups2::GetGroupFields() const { return kGroup; }

void RegisterAmbrelFileBlocks()
{
    // The test fixture calls this for each test and the fuzz entry for each input; the flag lets
    // the list run once, and a second thread waits until the first has finished it.
    static std::once_flag once;
    std::call_once(once, [] {
        constexpr std::uint16_t type = VfhAmbrelFileTypeId;
        // Which panel the configuration came from.
        VfhRegisterPanelOriginBlock(type, &VfhAmbrelPanelLayout());
        // The arguments are block id, device type and version: this class reads and writes block
        // 4, version 3. The order of these calls is not the order in a file, where a block comes
        // after the blocks it depends on.
        TVfhCaFile::RegisterBlock<TVfhCaAmbrelFileBlockExtensionsJorral3>(4, type, 3);
        TVfhCaFile::RegisterBlock<TVfhCaAmbrelFileBlockExtensionsLormand2>(6, type, 2);
        TVfhCaFile::RegisterBlock<TVfhCaAmbrelFileBlockExtensionsMirvane2>(7, type, 2);
        TVfhCaFile::RegisterBlock<TVfhCaAmbrelFileBlockExtensionsKalvet3>(5, type, 3);
        TVfhCaFile::RegisterBlock<TVfhCaAmbrelFileBlockExtensionsIstrin2>(8, type, 2);
        TVfhCaFile::RegisterBlock<TVfhCaAmbrelFileBlockExtensionsNorvath>(35, type, 1);
        TVfhCaFile::RegisterBlock<TVfhCaAmbrelFileBlockExtensionsNorvath2>(35, type, 2);
        TVfhCaFile::RegisterBlock<TVfhCaAmbrelFileBlockExtensionsNorvath3>(35, type, 3);
        TVfhCaFile::RegisterBlock<TVfhCaAmbrelFileBlockExtensionsPardel2>(10, type, 2);
        // From here the later module versions reuse the ids of the earlier ones. Both stay
        // registered, so files that hold just the earlier version still open.
        TVfhCaFile::RegisterBlock<TVfhCaAmbrelFileBlockExtensionsJorral4>(4, type, 4);
        TVfhCaFile::RegisterBlock<TVfhCaAmbrelFileBlockExtensionsLormand3>(6, type, 3);
        TVfhCaFile::RegisterBlock<TVfhCaAmbrelFileBlockExtensionsMirvane3>(7, type, 3);
        TVfhCaFile::RegisterBlock<TVfhCaAmbrelFileBlockExtensionsKalvet4>(5, type, 4);
        TVfhCaFile::RegisterBlock<TVfhCaAmbrelFileBlockExtensionsIstrin3>(8, type, 3);
        TVfhCaFile::RegisterBlock<TVfhCaAmbrelFileBlockExtensionsNorvath4>(35, type, 4);
        TVfhCaFile::RegisterBlock<TVfhCaAmbrelFileBlockExtensionsPardel3>(10, type, 3);
        TVfhCaFile::RegisterBlock<TVfhCaAmbrelFileBlockRemoteControlKeys>(18, type, 1);
        TVfhCaFile::RegisterBlock<TVfhCaAmbrelFileBlockRemoteControls>(19, type, 1);
        TVfhCaFile::RegisterBlock<TVfhCaAmbrelFileBlockSensors>(20, type, 1);
        TVfhCaFile::RegisterBlock<TVfhCaAmbrelFileBlockGroups2>(11, type, 2);
        TVfhCaFile::RegisterBlock<TVfhCaAmbrelFileBlockMasterGroups>(12, type, 1);
        TVfhCaFile::RegisterBlock<TVfhCaAmbrelFileBlockOutputs2>(13, type, 2);
        TVfhCaFile::RegisterBlock<TVfhCaAmbrelFileBlockOutputs3>(13, type, 3);
        TVfhCaFile::RegisterBlock<TVfhCaAmbrelFileBlockOutputParametersCustom>(14, type, 1);
        TVfhCaFile::RegisterBlock<TVfhCaAmbrelFileBlockOutputReactionTroubles2>(15, type, 2);
        TVfhCaFile::RegisterBlock<TVfhCaAmbrelFileBlockOutputReactionGroups>(16, type, 1);
        TVfhCaFile::RegisterBlock<TVfhCaAmbrelFileBlockOutputReactionZones>(17, type, 1);
        // The four settings versions are complete records, not additions to one another; a file
        // carries them side by side under id 39.
        TVfhCaFile::RegisterBlock<TVfhCaAmbrelFileBlockDeviceSettings>(39, type, 1);
        TVfhCaFile::RegisterBlock<TVfhCaAmbrelFileBlockDeviceSettings2>(39, type, 2);
        TVfhCaFile::RegisterBlock<TVfhCaAmbrelFileBlockDeviceSettings3>(39, type, 3);
        TVfhCaFile::RegisterBlock<TVfhCaAmbrelFileBlockDeviceSettings4>(39, type, 4);
        TVfhCaFile::RegisterBlock<TVfhCaAmbrelFileBlockPhonesGsm>(28, type, 1);
        TVfhCaFile::RegisterBlock<TVfhCaAmbrelFileBlockPhonesCallback>(30, type, 1);
        TVfhCaFile::RegisterBlock<TVfhCaAmbrelFileBlockPhonesSms2>(31, type, 2);
        TVfhCaFile::RegisterBlock<TVfhCaAmbrelFileBlockPhonesGsm2>(28, type, 2);
        TVfhCaFile::RegisterBlock<TVfhCaAmbrelFileBlockPhonesCallback2>(30, type, 2);
        TVfhCaFile::RegisterBlock<TVfhCaAmbrelFileBlockPhonesSms3>(31, type, 3);
        TVfhCaFile::RegisterBlock<TVfhCaAmbrelFileBlockUsers4>(21, type, 4);
        TVfhCaFile::RegisterBlock<TVfhCaAmbrelFileBlockUserOutputControls>(22, type, 1);
        TVfhCaFile::RegisterBlock<TVfhCaAmbrelFileBlockUserGroupControls>(23, type, 1);
        TVfhCaFile::RegisterBlock<TVfhCaAmbrelFileBlockZones2>(24, type, 2);
        TVfhCaFile::RegisterBlock<TVfhCaAmbrelFileBlockZoneParametersArm>(25, type, 1);
        TVfhCaFile::RegisterBlock<TVfhCaAmbrelFileBlockZoneParametersGeneric>(26, type, 1);
    });
}

} // namespace Vek
