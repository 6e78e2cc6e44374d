/*
 * Maps the configuration of one panel type to the blocks of a configuration file and back.
 * Settings are a flat table of fields that the block classes expose through GetFields, while users
 * and zones go record by record through a WriteRecord and ReadRecord pair that must agree byte for
 * byte. Reading refuses a number that is out of range or already taken, and a zone code pair with
 * no match, by throwing EVfhCaFileUnknownFormat before the object is created.
 * RegisterQuendralFileBlocks ties the block classes to their numbers and versions, and has to run
 * before files of this type can be handled.
 */
#include "CaQuendral/Files/Files.h"

#include <mutex>

#include "Application/Files/PanelOrigin.h"
#include "CaQuendral/IO.h"

namespace Vek {

namespace {

// Builds a table entry whose value goes through a code table instead of being stored as it is.
// Only the address of the table is kept, so a constexpr entry needs a table with static storage.
constexpr TVfhCaFileField Coded(const char* name, const char* owner, const TVfhCaFileCodeTable& codes)
{
    return {.Form = TVfhCaFileForm::Code, .Name = name, .Owner = owner, .Codes = &codes};
}

// Gives both SIM owners the same nine fields in the same order, so the two runs in the settings
// table cannot drift apart. Together they make 18 of its entries; adding a field here shifts
// everything after it in the file.
#define VFH_QUENDRAL_SIM_FIELDS(sim)                                                                                   \
    VfhField("AccessPoint", sim), VfhField("Enabled", sim), VfhField("GprsAllowed", sim), VfhField("Login", sim),      \
        VfhField("Password", sim), VfhField("Server1Address", sim), VfhField("Server2Address", sim),                   \
        VfhField("Server1Port", sim), VfhField("Server2Port", sim)

// Version 1 is the first 62 fields; version 2 appends the GSM test period.
constexpr TVfhCaFileField kSettings[] = {
    VfhField("Ac220LossTimeout"),
    VfhField("Account"),
    VfhField("AlarmEventCounterResetTime"),
    VfhField("AllowUserCodeChange"),
    VfhField("ArmConfirmationType"),
    VfhReserved(),
    VfhField("ButtonFireEnabled"),
    VfhField("ButtonPanicEnabled"),
    VfhField("CardReaderEnabled"),
    VfhField("EventOverflowCounter"),
    VfhField("FastExitAllowed"),
    VfhField("FullExitTimeout"),
    VfhField("InputTerminalResistanceType"),
    VfhField("InputSensivity"),
    VfhField("KeyboardAlarmSoundDuration"),
    VfhField("NearAlarmEventEnabled"),
    VfhField("PowerCheckMode"),
    VfhField("AlarmEventCounterResetTime"),
    VfhField("RearmAfterRemoteControlDisarm"),
    VfhField("RestoreEventsOnAlarmCancelEnabled"),
    VfhField("SensorTroublesSendDelay"),
    VfhField("SmsEnabled"),
    VfhField("SmsDisarmProtected"),
    VfhField("SmsLanguage"),
    VfhField("SmsUsersCode"),
    VfhField("SystemAccountOnly"),
    VfhField("SystemEventCounterEnabled"),
    VfhField("SystemEventCounterResetTime"),
    VfhField("TestAlarmConfirmationType"),
    VfhField("TestAlarmTimeout"),
    VfhField("Protocol", "Bridge"),
    VfhField("Handshake", "Bridge"),
    VfhField("Enabled", "CommunicatorGsm"),
    VfhField("ReturningToPreviousSim", "CommunicatorGsm"),
    VfhField("TestPeriodGprs", "CommunicatorGsm"),
    VfhField("WaitTimeout", "CommunicatorGsm"),
    VfhField("SendHeartBeatBeforeEvent", "CommunicatorGsm"),
    VfhField("HeartBeatSendingType", "CommunicatorGsm"),
    VfhField("InternetProtocol", "CommunicatorGsm"),
    VFH_QUENDRAL_SIM_FIELDS("CommunicatorGsm.Sim1"),
    VFH_QUENDRAL_SIM_FIELDS("CommunicatorGsm.Sim2"),
    VfhField("AlarmEventFinishedBySms", "EventsDelivery"),
    VfhField("AlarmEventStartedWithSms", "EventsDelivery"),
    VfhField("NonAlarmEventFinishedBySms", "EventsDelivery"),
    Coded("AlarmProtocol", "EventsDelivery", kVfhPanelProtocols),
    Coded("NonAlarmProtocol", "EventsDelivery", kVfhPanelProtocols),
    VfhField("TestPeriodGsm"),
};
// The count is 30 entries of the panel itself (the reserved one included), 2 of the bridge, 7 of
// the communicator, 18 of the SIMs and 5 of event delivery: 62.
constexpr std::size_t kSettingsV1 = 62;
// Stops the build when an entry is added or dropped without adjusting the split. It checks the
// count only, so swapping two entries would pass unnoticed and still change the file layout.
static_assert(std::size(kSettings) == kSettingsV1 + 1);

#undef VFH_QUENDRAL_SIM_FIELDS

// After the user's Id and name.
constexpr TVfhCaFileField kUser[] = {
    VfhField("Number", "PhoneNumber"),
    VfhField("SmsArmAllowed", "PhoneNumber"),
    VfhField("SmsManagementAllowed", "PhoneNumber"),
    VfhField("SmsDisarmAllowed", "PhoneNumber"),
    VfhField("SmsGetStateAllowed", "PhoneNumber"),
    VfhField("SendEventsAlarmRestore", "PhoneNumber"),
    VfhField("SendEventsArmDisarm", "PhoneNumber"),
    VfhField("AlarmCallBreak", "PhoneNumber"),
    VfhField("SendEventsSystem", "PhoneNumber"),
};

// A number the panel has no place for, or one an earlier record of the block
// took, is no file this program wrote.
template <class T>
void CheckNewNumber(TVfcStorageAbstractClient& client, TVfhNativeDevice& panel, std::int32_t id, std::int32_t count)
{
    // Numbers run from 1 to count inclusive, so zero and negative values read from a file are
    // refused as well.
    if (id < 1 || id > count) throw EVfhCaFileUnknownFormat();
    if (VfhPanelFind<TVfhQuendralTraits, T>(client, &panel, id)) throw EVfhCaFileUnknownFormat();
}

// The panel's names hold 12 characters: a longer one (only a file brings it)
// is cut, as the image would cut it, rather than left failing validation.
std::string NameOf(std::string name)
{
    // The limit is counted in UTF-16 units while the string is UTF-8, so neither bytes nor code
    // points would give the right length. Twelve Cyrillic letters take 24 bytes and stay whole.
    constexpr std::size_t characters = 12;
    std::size_t units = 0;
    for (std::size_t at = 0; at < name.size();) {
        const unsigned char lead = static_cast<unsigned char>(name[at]);
        // The lead byte alone gives the sequence length; continuation bytes are not checked. A
        // truncated last sequence merely carries the position past the end, which finishes the
        // loop.
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        // A four-byte sequence is a surrogate pair in UTF-16 and counts twice. After 11 Latin
        // letters an emoji brings the total to 13, so the name is cut at byte 11 and the pair is
        // never split.
        units += length == 4 ? 2 : 1;
        if (units > characters) {
            name.resize(at);
            break;
        }
        at += length;
    }
    return name;
}

TVfhQuendral& PanelOf(TVfhNativeDevice& device)
{
    // The static_cast below does no check of its own, so the device's class is asserted first.
    VFC_ASSERT(device.InheritsFrom(TVfhQuendral::StaticClassInfo()));
    return static_cast<TVfhQuendral&>(device);
}

} // namespace

TVfhCaFileFields TVfhCaQuendralFileBlockDeviceSettings::GetFields() const
{
    // Both versions share one table; this one leaves out the last entry, so a version 1 block
    // keeps its length. New fields belong at the end, under a new version.
    return TVfhCaFileFields(kSettings).first(kSettingsV1);
}

TVfhCaFileFields TVfhCaQuendralFileBlockDeviceSettings2::GetFields() const { return kSettings; }

// ---------------------------------------------------------------------------

void TVfhCaQuendralFileBlockUsers::GetSelection(const ClassInfo*& instanceClass, TVfcInstanceFilter*& filter,
                                                std::string& order)
{
    VfhPanelSelect<TVfhQuendralTraits, TVfhQuendralUser>(&GetDevice(), instanceClass, filter, order);
}

void TVfhCaQuendralFileBlockUsers::WriteRecord(TObject* instance, TVfhCaFileBytes& buffer, size_t& position)
{
    auto* user = static_cast<TVfhQuendralUser*>(instance);
    // The number and name go first, outside the field table, because the reader needs both to
    // create the user before it has anywhere to put the other fields.
    WriteInteger(buffer, position, user->Id);
    WriteAttribute(user, "Name", buffer, position);
    TVfhCaFileRecord(*this, GetClient()).Write(user, kUser, buffer, position);
}

void TVfhCaQuendralFileBlockUsers::ReadRecord(const TVfhCaFileBytes& bytes, size_t& position)
{
    TVfcStorageAbstractClient& client = GetClient();
    TVfhQuendral& panel = PanelOf(GetDevice());
    const std::int32_t id = ReadInteger(bytes, position);
    std::string name = ReadString(bytes, position);
    // Runs before Create, so a refused record adds no user. Since earlier records are already in
    // the client, a second record with number 5 is caught here.
    CheckNewNumber<TVfhQuendralUser>(client, panel, id, TVfhQuendralTraits::Users);
    name = NameOf(std::move(name));
    TVfhQuendralUser* user = TVfhQuendralUser::Create(&client, id, name, &panel);
    VfhPanelFileKeepName(client, user, name);
    const TVfhCaFileRecord record(*this, client);
    // Continues from the position left after the name; kUser must therefore be the same table, in
    // the same order, that WriteRecord used.
    record.Read(user, kUser, bytes, position);
    record.MarkChanged(user, kUser);
    // Comes last, once the fields read from the file are in the user.
    client.UpdateInstance(user);
}

// ---------------------------------------------------------------------------

void TVfhCaQuendralFileBlockZones::GetSelection(const ClassInfo*& instanceClass, TVfcInstanceFilter*& filter,
                                                std::string& order)
{
    VfhPanelSelect<TVfhQuendralTraits, TVfhQuendralZone>(&GetDevice(), instanceClass, filter, order);
}

void TVfhCaQuendralFileBlockZones::WriteRecord(TObject* instance, TVfhCaFileBytes& buffer, size_t& position)
{
    auto* zone = static_cast<TVfhQuendralZone*>(instance);
    WriteInteger(buffer, position, zone->Id);
    WriteAttribute(zone, "Name", buffer, position);
    // One zone type becomes two bytes, type and then sub-code; ReadRecord turns the pair back
    // through the same table.
    const TVfhPanelZoneTypeCode code = kVfhPanelZonePairsTo20.ToCode(zone->ZoneType);
    WriteByte(buffer, position, code.Type);
    WriteByte(buffer, position, code.SubCode);
}

void TVfhCaQuendralFileBlockZones::ReadRecord(const TVfhCaFileBytes& bytes, size_t& position)
{
    TVfcStorageAbstractClient& client = GetClient();
    TVfhQuendral& panel = PanelOf(GetDevice());
    const std::int32_t id = ReadInteger(bytes, position);
    std::string name = ReadString(bytes, position);
    // Both bytes are taken before any check, so the whole record is consumed in the order it was
    // written.
    const std::uint8_t type = ReadByte(bytes, position);
    const std::uint8_t subCode = ReadByte(bytes, position);
    CheckNewNumber<TVfhQuendralZone>(client, panel, id, TVfhQuendralTraits::PanelZones);
    const std::int32_t zoneType = kVfhPanelZonePairsTo20.FromCode(type, subCode);
    // A negative result means the pair has no zone type. It must be caught before the cast to
    // uint8_t below, where -1 would turn into 255 and pass for a type.
    if (zoneType < 0) throw EVfhCaFileUnknownFormat();
    name = NameOf(std::move(name));
    VfhPanelFileKeepName(client, TVfhQuendralZone::Create(&client, std::uint8_t(zoneType), id, name, &panel), name);
}

// ---------------------------------------------------------------------------

void RegisterQuendralFileBlocks()
{
    static std::once_flag once;
    // Repeated or concurrent calls register the blocks once. If a registration throws, the flag
    // stays unset and the next call runs the whole list again.
    std::call_once(once, [] {
        constexpr std::uint16_t type = VfhQuendralFileTypeId;
        // Which panel the configuration came from, and the image it came from.
        VfhRegisterPanelOriginBlock(type, &VfhQuendralPanelLayout());
        // The same block number is registered once per version, so a file holding either the
        // 62-field or the 63-field settings finds a class with the matching layout.
        TVfhCaFile::RegisterBlock<TVfhCaQuendralFileBlockDeviceSettings>(51, type, 1);
        TVfhCaFile::RegisterBlock<TVfhCaQuendralFileBlockDeviceSettings2>(51, type, 2);
        TVfhCaFile::RegisterBlock<TVfhCaQuendralFileBlockPhonesGsm>(28, type, 1);
        TVfhCaFile::RegisterBlock<TVfhCaQuendralFileBlockPhonesCallback>(30, type, 1);
        TVfhCaFile::RegisterBlock<TVfhCaQuendralFileBlockPhonesGsm2>(28, type, 2);
        TVfhCaFile::RegisterBlock<TVfhCaQuendralFileBlockPhonesCallback2>(30, type, 2);
        TVfhCaFile::RegisterBlock<TVfhCaQuendralFileBlockUsers>(21, type, 1);
        TVfhCaFile::RegisterBlock<TVfhCaQuendralFileBlockZones>(24, type, 1);
        TVfhCaFile::RegisterBlock<TVfhCaQuendralFileBlockZoneParametersArm>(25, type, 1);
        TVfhCaFile::RegisterBlock<TVfhCaQuendralFileBlockZoneParametersGeneric>(26, type, 1);
    });
}

} // namespace Vek
