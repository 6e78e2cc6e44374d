/*
 * Turns a Wendal panel's settings, zones and users into configuration-file records and back, and
 * registers the block classes by block and version number. A write method lays one object out, and
 * the matching read method takes the same fields in the same order through a shared position, so
 * the two must change together. Readers check a record's number against the panel's range and the
 * store before they create an object; a bad number throws and refuses the file, while a zone pair
 * without a type just drops that zone.
 */
#include "CaWendal/Files/Files.h"

#include <mutex>

#include "Application/Files/PanelOrigin.h"
#include "CaWendal/IO.h"

namespace Vek {

namespace {

constexpr TVfhCaFileField kSettings[] = {VfhField("Account"), VfhField("PowerCheckMode")};
// This list stands in for the first one rather than extending it, so it repeats both fields before
// the delivery ones.
constexpr TVfhCaFileField kSettings2[] = {VfhField("Account"), VfhField("PowerCheckMode"),
                                          VFH_PANEL_FILE_DELIVERY_FIELDS};

// The user record's rights and reserved bytes, which the panel has none of.
constexpr std::size_t kUserTailBytes = 14;

// A number the panel's image has no place for, or one the file already gave
// (the block replaced the panel's objects of its class), is no file this
// program wrote: it would load and never be written.
template <class T>
void CheckNewNumber(TVfcStorageAbstractClient& client, const TVfhNativeDevice& panel, std::int32_t id,
                    std::int32_t first, std::int32_t last)
{
    // The range is tested first, so the store is searched just for numbers in it. With users up to
    // 21, 22 throws at once, and a second 19 throws because the first is already stored; the same
    // number on another panel does not count.
    if (id < first || id > last || VfhCaFileFind<T>(client, id, [&](T* o) { return o->Device == &panel; }))
        throw EVfhCaFileUnknownFormat();
}

} // namespace

std::uint8_t VfhWendalUserKind(std::int32_t userId)
{
    switch (userId) {
    case TVfhWendalUser::Admin:
    case TVfhWendalUser::Admin2: return 1;
    case TVfhWendalUser::Engineer: return 2;
    case TVfhWendalUser::Remote: return 3;
    default: return 0;
    }
}

TVfhCaFileFields TVfhCaWendalFileBlockDeviceSettings::GetFields() const { return kSettings; }
TVfhCaFileFields TVfhCaWendalFileBlockDeviceSettings2::GetFields() const { return kSettings2; }

void TVfhCaWendalFileBlockZones2::GetSelection(const ClassInfo*& instanceClass, TVfcInstanceFilter*& filter,
                                               std::string& order)
{
    VfhPanelSelect<TVfhWendalFamily, TVfhWendalZone>(&GetDevice(), instanceClass, filter, order);
}

// Several zone types share a pair, so writing can lose the type: 12 goes out as 0, 0 and comes
// back as 16, and 22 goes out as 19, 0, which reads as no zone.
void TVfhCaWendalFileBlockZones2::WriteRecord(TObject* instance, TVfhCaFileBytes& buffer, size_t& position)
{
    auto* zone = static_cast<TVfhWendalZone*>(instance);
    WriteInteger(buffer, position, zone->Id);
    WriteAttribute(zone, "Name", buffer, position);
    WriteInteger(buffer, position, 0);
    const TVfhPanelZoneTypeCode code = kVfhWendalZonePairs.ToCode(zone->ZoneType);
    WriteByte(buffer, position, code.Type);
    WriteByte(buffer, position, code.SubCode);
}

// Takes all five fields before it decides anything, so that a dropped zone still leaves the
// position at the next record.
void TVfhCaWendalFileBlockZones2::ReadRecord(const TVfhCaFileBytes& bytes, size_t& position)
{
    TVfcStorageAbstractClient& client = GetClient();
    const std::int32_t id = ReadInteger(bytes, position);
    std::string name = ReadString(bytes, position);
    ReadInteger(bytes, position);
    const std::uint8_t type = ReadByte(bytes, position);
    const std::uint8_t subCode = ReadByte(bytes, position);
    CheckNewNumber<TVfhWendalZone>(client, GetDevice(), id, 1, TVfhWendalTraits::Zones);
    const std::int32_t zoneType = kVfhWendalZonePairs.FromCode(type, subCode);
    // Pair 20, 3 lies past the table and gives -1: the record is passed over and the file still
    // loads.
    if (zoneType < 0) return;
    VfhPanelFileKeepName(client,
                         TVfhWendalZone::Create(&client, static_cast<std::uint8_t>(zoneType), id, name,
                                                &VfhPanelFilePanel<TVfhWendalFamily>(GetDevice())),
                         name);
}

void TVfhCaWendalFileBlockUsers4::GetSelection(const ClassInfo*& instanceClass, TVfcInstanceFilter*& filter,
                                               std::string& order)
{
    VfhPanelSelect<TVfhWendalFamily, TVfhWendalUser>(&GetDevice(), instanceClass, filter, order);
}

void TVfhCaWendalFileBlockUsers4::WriteRecord(TObject* instance, TVfhCaFileBytes& buffer, size_t& position)
{
    auto* user = static_cast<TVfhWendalUser*>(instance);
    WriteInteger(buffer, position, user->Id);
    WriteAttribute(user, "Name", buffer, position);
    WriteByte(buffer, position, VfhWendalUserKind(user->Id));
    WriteAttribute(user, "Code", buffer, position);
    for (std::size_t i = 0; i < kUserTailBytes; ++i) WriteByte(buffer, position, 0);
}

void TVfhCaWendalFileBlockUsers4::ReadRecord(const TVfhCaFileBytes& bytes, size_t& position)
{
    TVfcStorageAbstractClient& client = GetClient();
    const std::int32_t id = ReadInteger(bytes, position);
    std::string name = ReadString(bytes, position);
    // The kind follows from the Id, so the stored byte is passed over and worked out again at the
    // next save.
    ReadByte(bytes, position);
    // Every user the model holds: a panel read makes users 1 to 16 and 21
    // when the panel marks them present, and the Id editor moves a user to
    // any of these numbers.
    CheckNewNumber<TVfhWendalUser>(client, GetDevice(), id, 1, TVfhWendalUser::Last);
    TVfhWendalUser* user = TVfhWendalUser::Create(&client, id, name, &GetDevice());
    VfhPanelFileKeepName(client, user, name);
    // The code goes into a user that was created without it, so the update has to come after this
    // read.
    ReadAttribute(user, "Code", bytes, position);
    client.UpdateInstance(user);
    // The values are ignored, but the bytes must be taken or the next record would start 14 bytes
    // early.
    for (std::size_t i = 0; i < kUserTailBytes; ++i) ReadByte(bytes, position);
}

void RegisterWendalFileBlocks()
{
    static std::once_flag once;
    std::call_once(once, [] {
        constexpr std::uint16_t type = VfhWendalFileTypeId;
        // Which panel the configuration came from.
        VfhRegisterPanelOriginBlock(type, &VfhWendalPanelLayout());
        // The arguments are block, device type and version. Earlier versions stay registered
        // beside the later ones, so a file that holds just the earlier one can still be opened.
        TVfhCaFile::RegisterBlock<TVfhCaWendalFileBlockExtensionsKalvet3>(5, type, 3);
        TVfhCaFile::RegisterBlock<TVfhCaWendalFileBlockExtensionsNorvath>(35, type, 1);
        TVfhCaFile::RegisterBlock<TVfhCaWendalFileBlockExtensionsKalvet4>(5, type, 4);
        TVfhCaFile::RegisterBlock<TVfhCaWendalFileBlockExtensionsNorvath2>(35, type, 2);
        TVfhCaFile::RegisterBlock<TVfhCaWendalFileBlockOutputs2>(13, type, 2);
        TVfhCaFile::RegisterBlock<TVfhCaWendalFileBlockOutputs3>(13, type, 3);
        TVfhCaFile::RegisterBlock<TVfhCaWendalFileBlockOutputParametersCustom>(14, type, 1);
        TVfhCaFile::RegisterBlock<TVfhCaWendalFileBlockOutputReactionTroubles2>(15, type, 2);
        TVfhCaFile::RegisterBlock<TVfhCaWendalFileBlockOutputReactionZones>(17, type, 1);
        TVfhCaFile::RegisterBlock<TVfhCaWendalFileBlockDeviceSettings>(45, type, 1);
        TVfhCaFile::RegisterBlock<TVfhCaWendalFileBlockDeviceSettings2>(45, type, 2);
        TVfhCaFile::RegisterBlock<TVfhCaWendalFileBlockPhonesGsm>(28, type, 1);
        TVfhCaFile::RegisterBlock<TVfhCaWendalFileBlockPhonesGsm2>(28, type, 2);
        TVfhCaFile::RegisterBlock<TVfhCaWendalFileBlockZones2>(24, type, 2);
        TVfhCaFile::RegisterBlock<TVfhCaWendalFileBlockUsers4>(21, type, 4);
    });
}

} // namespace Vek
