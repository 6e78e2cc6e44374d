/*
 * Saves a Farrin panel's configuration as numbered, versioned file blocks and reads them back into
 * the store. Field tables and code tables describe the plain parts, and the block methods handle
 * ids, links and rules. Blocks that own a list gather the stored objects first, let each record
 * claim or make one, then delete what no record claimed. Later blocks build on earlier ones: zone
 * parameters need the zones' attributes, output parameters need the reaction type, and links need
 * both their ends. Registration ties each class to its block number and version.
 */
#include "CaFarrin/Files/Files.h"

#include <algorithm>
#include <mutex>

#include "Application/Files/PanelOrigin.h"
#include "Application/Files/PanelBlocks.h"
#include "CaFarrin/IO.h"
#include "Frameworks/Core/MetaContainers/Storage.h"

namespace Vek {

namespace {

// ---- Codes ------------------------------------------------------------------------

// The pair written for each zone type. Types the zone-type list does not offer
// (3, 17, 18, 22) have no cell of their own: they are written as "Отключена",
// the type their image code 0 reads as.
constexpr TVfhPanelZoneTypeCode kZoneCodes[] = {
    {2, 0},  {9, 0}, {12, 0}, {0, 0},  {6, 0},  {1, 0},  {3, 0},  {13, 0}, {10, 0}, {11, 0}, {7, 0},  {14, 0},
    {4, 0},  {16, 0}, {17, 0}, {4, 2}, {0, 0},  {0, 0},  {0, 0},  {15, 0}, {8, 3},  {18, 0}, {0, 0},
};
// Cordane's table but for rows 2, 5 and 8.
constexpr std::int8_t kZoneTypes[20][4] = {
    {16, -1, -1, -1}, {5, 5, 5, 5},     {0, 0, 0, 0},     {6, 6, 6, 6},     {12, 12, 15, 12},
    {-1, -1, -1, -1}, {4, 4, 4, 4},     {10, 10, 10, 10}, {-1, -1, -1, 20}, {1, 1, 1, 1},
    {8, 8, 8, 8},     {9, 9, 9, 9},     {2, 2, 2, 2},     {7, 7, 7, 7},     {11, 11, 11, 11},
    {19, 19, 19, 19}, {13, 13, 13, 13}, {14, 14, 14, 14}, {21, 21, 21, 21}, {-1, -1, -1, -1},
};
// Both directions of the zone mapping. The first table is indexed by zone type, the second by row
// and column. Type 15 is written as {4, 2}, and row 4, column 2 reads as 15, while the other
// columns of row 4 read as 12. Type 3 is written as {0, 0} and comes back as 16. An entry of -1
// means the pair names no type.
constexpr TVfhPanelZonePairs kZonePairs{kZoneCodes, kZoneTypes};

// Indexed by reaction type, giving the file code. The next table is its inverse, indexed by file
// code, so the two must be changed together: type 3 is written as 13, and entry 13 below holds 3.
constexpr std::int16_t kReactionCodes[] = {4, 7, 8, 13, 14};
// The -1 entries are codes that no reaction type is written as, for example 0 or 5.
constexpr std::int16_t kReactionValues[] = {-1, -1, -1, -1, 0, -1, -1, 1, 2, -1, -1, -1, -1, 3, 4};
constexpr std::int16_t kTroubleCodes[] = {2, 3, 4, 5, 6, 0, 1, 9};
// Inverse of the table above: trouble 5 is written as 0, and entry 0 here is 5. Codes 7 and 8
// belong to no trouble and give -1.
constexpr std::int16_t kTroubleValues[] = {5, 6, 0, 1, 2, 3, 4, -1, -1, 7};
constexpr std::int16_t kCallCodes[] = {0, 2, 3, 4};
// Codes 0 and 1 both read as call type 0, which is written back as 0. A file holding 1 therefore
// changes that byte when saved again.
constexpr std::int16_t kCallValues[] = {0, 0, 1, 2, 3};
// A group flag as a byte: 0 true, 3 false; read: 0 and 2 are true.
constexpr std::int16_t kGroupCodes[] = {3, 0};
// Indexed by the byte read, so 1 reads as false like 3. A true read from 2 is written back as 0.
constexpr std::int16_t kGroupValues[] = {1, 0, 1, 0};
// Serves the output's group flag. The user records spell out the same mapping by hand, so a change
// here has to be repeated there.
constexpr TVfhCaFileCodeTable kGroupFlag{kGroupCodes, kGroupValues, 0};

// ---- Field tables -------------------------------------------------------------------

constexpr TVfhCaFileField Of(const char* owner, const char* name) { return VfhField(name, owner); }

// Versions 1, 2 and 3 are its first 38, 40 and 42 fields.
constexpr TVfhCaFileField kSettings[] = {
    VfhField("SlaveModuleRegistered"),
    VfhField("Account"),
    VfhField("FullExitTimeout"),
    VfhField("SystemEventCounterEnabled"),
    VfhField("ButtonPanicEnabled"),
    VfhField("ButtonFireEnabled"),
    VfhField("RestoreEventsOnAlarmCancelEnabled"),
    VfhField("InputTerminalResistanceType"),
    VfhField("ArmConfirmationType"),
    VfhField("TestAlarmConfirmationType"),
    VfhField("InputSensivity"),
    VfhField("EventOverflowCounter"),
    VfhField("SystemEventCounterResetTime"),
    VfhField("AlarmEventCounterResetTime"),
    VfhField("TestAlarmTimeout"),
    Of("Gsm", "AlarmEventStartedWithSms"),
    Of("Gsm", "AlarmEventFinishedBySms"),
    Of("Gsm", "NonAlarmEventFinishedBySms"),
    Of("Gsm", "SmsAccessEnabled"),
    Of("Gsm", "SmsDisarmProtection"),
    Of("Gsm", "SmsAccessCode"),
    VfhField("FireCommunicator"),
    VfhField("CommunicatorMode"),
    VfhField("CardReaderEnabled"),
    Of("Gsm", "TestPeriod"),
    Of("Gsm", "AlarmProtocol"),
    Of("Gsm", "NonAlarmProtocol"),
    Of("Gprs", "Enabled"),
    Of("Gprs", "AccessPoint"),
    Of("Gprs", "Login"),
    Of("Gprs", "Password"),
    {.Form = TVfhCaFileForm::Word32, .Name = "Port", .Owner = "Gprs"},
    {.Form = TVfhCaFileForm::Word32, .Name = "ServerPort", .Owner = "Gprs"},
    Of("Gprs", "TestPeriod"),
    VfhMilliseconds("WaitTimeout", "Gprs"),
    Of("Gprs", "ServerName1"),
    Of("Gprs", "ServerName2"),
    Of("Gprs", "PacketsAttribute"),
    VfhField("PowerControl"),
    VfhField("ZonesNumbering"),
    Of("Gprs", "ServerAddress1"),
    Of("Gprs", "ServerAddress2"),
};
// The three settings versions take prefixes of this table, so a new field may only be appended.
// One inserted earlier would shift every later field of files already saved. The count also
// catches a line lost or added by accident, which the literal prefixes 38 and 40 could not.
static_assert(std::size(kSettings) == 42);

constexpr TVfhCaFileField kArm[] = {VfhField("ArmSignalType")};
constexpr TVfhCaFileField kCommon[] = {VfhField("EnableAlarmsOverflowCounter"), VfhField("AllowZoneBypass"),
                                       VfhField("AllowForcedArm")};
// ReactionType must stay first and stay a single byte: the outputs' ReadRecord reads that byte
// itself and passes the table on from the second entry.
constexpr TVfhCaFileField kOutput[] = {
    VfhCode("ReactionType", kVfhFarrinReactionCodes, true), VfhField("ReactionTroublesType"),
    VfhCode("ReactionGroupType", kGroupFlag, true), VfhField("ReactionZonesType")};
constexpr TVfhCaFileField kOutputParameters[] = {VfhField("Duration"), VfhField("Inversed"), VfhField("SignalType")};
// The order is the file order, for writing and reading alike. Each name is looked up as an
// attribute of the user, so it must match the model's spelling.
constexpr const char* kRights[] = {"AllowArm",          "AllowBurglaryAlarmCancel", "AllowCommandMode",
                                   "AllowDisarm",       "AllowFireAlarmCancel",     "AllowSystemAlarmCancel",
                                   "AllowZonesBypass"};
constexpr TVfhCaFileField kGsmNumber[] = {VfhFlag("EnableAlarmMessagesPriority"), VfhFlag("SameOperator")};
constexpr TVfhCaFileField kCallbackNumber[] = {VfhCode("CallType", kVfhFarrinCallTypeCodes, true)};
constexpr TVfhCaFileField kSmsNumber[] = {
    VfhField("AllowSmsArm"),        VfhField("AllowSmsControl"), VfhField("AllowSmsDisarm"), VfhField("AllowSmsQuery"),
    VfhField("NotifyAlarmRestore"), VfhField("NotifyArmDisarm"), VfhField("NotifyCall"),     VfhField("NotifySystem")};

// An unchecked cast: the caller must know that the device is a Farrin. The blocks here are
// registered under the Farrin file type only.
TVfhFarrin& FarrinOf(TVfhNativeDevice& device) { return static_cast<TVfhFarrin&>(device); }

// Looks an item up by its id among those of the given device, since an id alone does not tell two
// panels in one store apart. The result is null when there is none, and each caller decides
// whether that refuses the file or drops the record.
template <class T>
T* FindOf(TVfcStorageAbstractClient& client, TVfhNativeDevice& device, std::int32_t id)
{
    return VfhCaFileFind<T>(client, id, [&](T* item) { return item->Device == &device; });
}

// A new number of one of the three classes, made as the model makes items.
std::unique_ptr<TVfhNativeDevicePhoneNumber> NewNumberOf(const ClassInfo& cls, TVfcStorageAbstractClient& client,
                                                         TVfhFarrin& device, std::int32_t id)
{
    // Class descriptions are compared by address, as each class has a single static one. The
    // object returned is not in the store yet and has no defaults: the caller adds it first and
    // then calls InitializeDefaults.
    if (&cls == &TVfhFarrinPhoneNumberGsm::StaticClassInfo())
        return std::make_unique<TVfhFarrinPhoneNumberGsm>(&client, &device, id);
    if (&cls == &TVfhFarrinPhoneNumberCallback::StaticClassInfo())
        return std::make_unique<TVfhFarrinPhoneNumberCallback>(&client, &device, id);
    // Only the SMS class is left here, so a fourth number class needs a branch of its own above.
    VFC_ASSERT(&cls == &TVfhFarrinPhoneNumberSms::StaticClassInfo());
    return std::make_unique<TVfhFarrinPhoneNumberSms>(&client, &device, id);
}

// Links whose first object is an item of the device, in the store's order.
template <class TLink, class Test>
void SelectLinks(const ClassInfo*& instanceClass, TVfcInstanceFilter*& filter, Test test)
{
    // No sort order is set, unlike the selection of zones, outputs, users and numbers. The callers
    // leave their order argument unnamed for that reason.
    instanceClass = &TLink::StaticClassInfo();
    // The filter is handed over through the out-parameter. It copies the test, and the callers'
    // tests capture their block's this pointer, so the block has to outlive the filter.
    filter = new TVfhCaFileFilter([test](TObject* o) { return test(static_cast<TLink*>(o)); });
}

} // namespace

// Shared by the output field table and by the outputs' ReadRecord, so a reaction code means the
// same on both paths. A negative value stands for a code without a reaction type.
const TVfhCaFileCodeTable kVfhFarrinReactionCodes{kReactionCodes, kReactionValues, -1};
const TVfhCaFileCodeTable kVfhFarrinTroubleCodes{kTroubleCodes, kTroubleValues, -1};
// Falls back to 0 where the two tables above use -1: call types have no "unknown" result for a
// reader to test.
const TVfhCaFileCodeTable kVfhFarrinCallTypeCodes{kCallCodes, kCallValues, 0};

// Cannot tell all types apart: 3, 16, 17, 18 and 22 all give {0, 0}, which reads back as 16.
TVfhFarrinZonePair VfhFarrinZoneTypeToPair(std::uint8_t zoneType)
{
    const TVfhPanelZoneTypeCode code = kZonePairs.ToCode(zoneType);
    return {code.Type, code.SubCode};
}

// The result is signed so that -1 can say that no type has this pair, as for row 5 in any column.
// Test it before narrowing to a byte, or -1 would become type 255.
std::int32_t VfhFarrinZoneTypeFromPair(std::uint8_t row, std::uint8_t column)
{
    return kZonePairs.FromCode(row, column);
}

// ---------------------------------------------------------------- settings, group, keypad

TVfhCaFileFields TVfhCaFarrinFileBlockDeviceSettings::GetFields() const { return TVfhCaFileFields(kSettings).first(38); }
TVfhCaFileFields TVfhCaFarrinFileBlockDeviceSettings2::GetFields() const
{
    // Version 2 adds PowerControl and ZonesNumbering to the 38 fields that end with
    // PacketsAttribute.
    return TVfhCaFileFields(kSettings).first(40);
}
// Version 3 is the whole table and adds the two server addresses. A further version would need
// this one cut to first(42).
TVfhCaFileFields TVfhCaFarrinFileBlockDeviceSettings3::GetFields() const { return kSettings; }

// The record has five places, of which only the two timeouts carry data. The integer, the word and
// the closing zero duration are constants that ReadBody reads and drops, so both methods must keep
// the same five places in the same order.
void TVfhCaFarrinFileBlockGroups::WriteBody(TVfhCaFileBytes& buffer, size_t& position)
{
    TVfhFarrinGroup* group = FarrinOf(GetDevice()).Group;
    VFC_ASSERT(group);
    WriteInteger(buffer, position, 1);
    WriteWord(buffer, position, 0);
    WriteAttribute(group, "EntranceTimeout", buffer, position);
    WriteAttribute(group, "ExitTimeout", buffer, position);
    WriteDuration(buffer, position, MakeDuration(0, TVfcDurationUnits::Seconds));
}

// Mirrors WriteBody place by place. The constants are read only to move the position on: skipping
// one would make the next timeout start at the wrong byte.
void TVfhCaFarrinFileBlockGroups::ReadBody(const TVfhCaFileBytes& bytes, size_t& position, size_t)
{
    TVfhFarrinGroup* group = FarrinOf(GetDevice()).Group;
    // Checked before anything is read, so a device without a group refuses the block with its
    // position unmoved.
    if (!group) throw EVfhCaFileUnknownFormat();
    ReadInteger(bytes, position);
    ReadWord(bytes, position);
    ReadAttribute(group, "EntranceTimeout", bytes, position);
    ReadAttribute(group, "ExitTimeout", bytes, position);
    ReadDuration(bytes, position);
    // One update after both timeouts, so the store is told of the group once, with both values in
    // place.
    GetClient().UpdateInstance(group);
}

void TVfhCaFarrinFileBlockExtensionsJorral::WriteBody(TVfhCaFileBytes& buffer, size_t& position)
{
    TVfhFarrin& device = FarrinOf(GetDevice());
    // Without a keyboard the body stays empty. ReadBody takes a length of 0 as valid and returns
    // before reading anything.
    if (!device.KeyboardRegistered) return;
    WriteInteger(buffer, position, 1);
    // The text exists only in the block variants whose HasText is true. ReadBody asks the same
    // question at the same place; if the two disagreed, the flag after it would be read from the
    // wrong bytes.
    if (HasText()) WriteString(buffer, position, "");
    WriteAttribute(&device, "KeyboardRegistered", buffer, position);
    WriteBoolean(buffer, position, true);
    WriteInteger(buffer, position, 0);
}

void TVfhCaFarrinFileBlockExtensionsJorral::ReadBody(const TVfhCaFileBytes& bytes, size_t& position, size_t length)
{
    if (length == 0) return;
    TVfhFarrin& device = FarrinOf(GetDevice());
    ReadInteger(bytes, position);
    if (HasText()) ReadString(bytes, position);
    ReadAttribute(&device, "KeyboardRegistered", bytes, position);
    // This boolean and the integer after it are constants of the writer. They are read to reach
    // the end of the record and their values are not used.
    ReadBoolean(bytes, position);
    ReadInteger(bytes, position);
    GetClient().UpdateInstance(&device);
}

// ---------------------------------------------------------------- collected records

template <class T>
void TVfhCaFarrinFileBlockCollectedT<T>::ReadBody(const TVfhCaFileBytes& bytes, size_t& position, size_t length)
{
    // Replaces the stored list with the file's while keeping the objects that both have. Stored
    // objects are collected, ReadRecords lets each record claim its match through Take, and the
    // rest are deleted. With zones 1, 2 and 3 stored and a file naming 1 and 3, zone 2 goes and
    // the other two keep their identity.
    FCollected.clear();
    for (TObject* instance : GetClient().GetInstances(T::StaticClassInfo()))
        if (instance->InheritsFrom(T::StaticClassInfo()) && Describes(static_cast<T*>(instance)))
            FCollected.push_back(static_cast<T*>(instance));
    // Objects made while the records are read are not in FCollected, so the deletion below cannot
    // reach them. If a record throws, the deletion is not reached at all, and the next read starts
    // with a fresh collection.
    ReadRecords(bytes, position, length);
    std::vector<T*> remaining;
    // A claimed object leaves a null in its slot, so what is not null here was named by no record.
    for (T* object : FCollected)
        if (object) remaining.push_back(object);
    // Emptied before the deletion, so that FCollected holds no pointer to a deleted object
    // afterwards.
    FCollected.clear();
    VfhDeleteAll(&GetClient(), remaining);
}

// ---------------------------------------------------------------- zones

bool TVfhCaFarrinFileBlockZones::Describes(TVfhFarrinZone* zone) const { return zone->Device == &GetDevice(); }

// Uses the same Describes test as the collecting ReadBody, so the zones that are saved and those
// that a read may delete are the same set.
void TVfhCaFarrinFileBlockZones::GetSelection(const ClassInfo*& instanceClass, TVfcInstanceFilter*& filter,
                                              std::string& order)
{
    VfhCaFileSelect<TVfhFarrinZone>(instanceClass, filter, order, [this](TVfhFarrinZone* z) { return Describes(z); });
}

// A record is the id, a constant 1, then the pair. Zone 2 of type 15 gives 2, 1, 4, 2.
void TVfhCaFarrinFileBlockZones::WriteRecord(TObject* instance, TVfhCaFileBytes& buffer, size_t& position)
{
    auto* zone = static_cast<TVfhFarrinZone*>(instance);
    const TVfhFarrinZonePair pair = VfhFarrinZoneTypeToPair(zone->ZoneType);
    WriteInteger(buffer, position, zone->Id);
    WriteInteger(buffer, position, 1);
    WriteByte(buffer, position, pair.Row);
    WriteByte(buffer, position, pair.Column);
}

// A record ends in one of four ways: the file is refused, the zone is left unclaimed, a stored
// zone changes its type, or a new zone is made.
void TVfhCaFarrinFileBlockZones::ReadRecord(const TVfhCaFileBytes& bytes, size_t& position)
{
    const std::int32_t id = ReadInteger(bytes, position);
    ReadInteger(bytes, position);
    const std::uint8_t row = ReadByte(bytes, position);
    // The row is read in a statement of its own, because C++ does not fix the order in which
    // function arguments are evaluated. With both reads inside one call, row and column could be
    // swapped.
    const std::int32_t type = VfhFarrinZoneTypeFromPair(row, ReadByte(bytes, position));
    // A zone the panel cannot hold, or one named twice, is no file of a panel.
    if (id < 1 || id > VfhFarrin::Zones || std::ranges::find(FRead, id) != FRead.end())
        throw EVfhCaFileUnknownFormat();
    // Noted before the type is tested, so a zone whose pair has no type still counts as named, and
    // a second record for it refuses the file.
    FRead.push_back(id);
    // Returning before Take leaves a stored zone with this id unclaimed, so ReadBody deletes it. A
    // record with row 5 thus removes the zone.
    if (type < 0) return;
    TVfcStorageAbstractClient& client = GetClient();
    // A stored zone is changed through SetZoneType and not by assigning the field, as the zone's
    // attributes object belongs to its type and the parameter blocks look it up by class.
    if (TVfhFarrinZone* zone = Take([&](TVfhFarrinZone* z) { return z->Id == id; }))
        zone->SetZoneType(&client, std::uint8_t(type));
    else
        TVfhFarrinZone::Create(&client, &Device(), id, std::uint8_t(type));
}

template <class TAttributes>
void TVfhCaFarrinFileBlockZoneParametersT<TAttributes>::GetSelection(const ClassInfo*& instanceClass,
                                                                     TVfcInstanceFilter*& filter, std::string& order)
{
    // Picks zones by the class of their attributes, so each instantiation saves only the zones its
    // field table fits. A dynamic_cast of null gives null, so zones without attributes are left
    // out too.
    VfhCaFileSelect<TVfhFarrinZone>(instanceClass, filter, order, [this](TVfhFarrinZone* zone) {
        return zone->Device == &GetDevice() && dynamic_cast<TAttributes*>(zone->Attributes);
    });
}

template <class TAttributes>
void TVfhCaFarrinFileBlockZoneParametersT<TAttributes>::WriteRecord(TObject* instance, TVfhCaFileBytes& buffer,
                                                                    size_t& position)
{
    auto* zone = static_cast<TVfhFarrinZone*>(instance);
    WriteInteger(buffer, position, zone->Id);
    // The number of filler booleans depends on the block class. ReadRecord skips the same number,
    // so Padding must give the same answer on both paths.
    for (std::size_t i = 0; i < Padding(); ++i) WriteBoolean(buffer, position, false);
    // The fields belong to the attributes object, not to the zone. The zone only lends its id.
    TVfhCaFileRecord(*this, GetClient()).Write(zone->Attributes, GetFields(), buffer, position);
}

template <class TAttributes>
void TVfhCaFarrinFileBlockZoneParametersT<TAttributes>::ReadRecord(const TVfhCaFileBytes& bytes, size_t& position)
{
    const std::int32_t id = ReadInteger(bytes, position);
    TVfhFarrinZone* zone = FindOf<TVfhFarrinZone>(GetClient(), GetDevice(), id);
    // The zone and its attributes of this class come from the zones block.
    auto* attributes = zone ? dynamic_cast<TAttributes*>(zone->Attributes) : nullptr;
    // Refuses both an unknown zone and one whose type has other attributes. This block must
    // therefore be read after the zones block, which sets the types.
    if (!attributes) throw EVfhCaFileUnknownFormat();
    for (std::size_t i = 0; i < Padding(); ++i) ReadBoolean(bytes, position);
    TVfhCaFileRecord record(*this, GetClient());
    record.Read(attributes, GetFields(), bytes, position);
    // The attributes are an object of their own in the store, so they are updated and not the
    // zone.
    GetClient().UpdateInstance(attributes);
}

TVfhCaFileFields TVfhCaFarrinFileBlockZoneParametersArm::GetFields() const { return kArm; }
TVfhCaFileFields TVfhCaFarrinFileBlockZoneParametersGeneric::GetFields() const { return kCommon; }

// ---------------------------------------------------------------- outputs

void TVfhCaFarrinFileBlockOutputs::GetSelection(const ClassInfo*& instanceClass, TVfcInstanceFilter*& filter,
                                                std::string& order)
{
    VfhCaFileSelect<TVfhFarrinOutput>(instanceClass, filter, order,
                                      [this](TVfhFarrinOutput* o) { return o->Device == &GetDevice(); });
}

// The record is the id followed by the four fields of kOutput, beginning with the reaction code.
void TVfhCaFarrinFileBlockOutputs::WriteRecord(TObject* instance, TVfhCaFileBytes& buffer, size_t& position)
{
    WriteInteger(buffer, position, static_cast<TVfhFarrinOutput*>(instance)->Id);
    TVfhCaFileRecord(*this, GetClient()).Write(instance, kOutput, buffer, position);
}

void TVfhCaFarrinFileBlockOutputs::ReadRecord(const TVfhCaFileBytes& bytes, size_t& position)
{
    TVfcStorageAbstractClient& client = GetClient();
    TVfhFarrinOutput* output = FindOf<TVfhFarrinOutput>(client, GetDevice(), ReadInteger(bytes, position));
    // Outputs are never made from a file: an id the panel does not have refuses it.
    if (!output) throw EVfhCaFileUnknownFormat();
    // The reaction type goes through its rule before the lists are read.
    const std::int32_t type = kVfhFarrinReactionCodes.ToValue(ReadByte(bytes, position));
    // A code without a reaction type, such as 5, leaves the output's present type alone and
    // reading goes on. Code 13 sets type 3.
    if (type >= 0) output->SetReactionType(&client, std::uint8_t(type));
    // Starts at the second field, because the reaction byte has been consumed above. Passing the
    // whole table would take the next field's byte for a reaction code.
    TVfhCaFileRecord(*this, client).Read(output, TVfhCaFileFields(kOutput).subspan(1), bytes, position);
    client.UpdateInstance(output);
}

void TVfhCaFarrinFileBlockOutputParametersCustom::GetSelection(const ClassInfo*& instanceClass,
                                                               TVfcInstanceFilter*& filter, std::string& order)
{
    // Beacon outputs have no record in this block, and ReadRecord refuses one that names such an
    // output.
    VfhCaFileSelect<TVfhFarrinOutput>(instanceClass, filter, order, [this](TVfhFarrinOutput* o) {
        return o->Device == &GetDevice() && o->ReactionType != VfhFarrin::ReactionBeacon;
    });
}

void TVfhCaFarrinFileBlockOutputParametersCustom::WriteRecord(TObject* instance, TVfhCaFileBytes& buffer,
                                                              size_t& position)
{
    WriteInteger(buffer, position, static_cast<TVfhFarrinOutput*>(instance)->Id);
    TVfhCaFileRecord(*this, GetClient()).Write(instance, kOutputParameters, buffer, position);
    // A constant at the end of the record; ReadRecord reads it and drops it.
    WriteBoolean(buffer, position, true);
}

void TVfhCaFarrinFileBlockOutputParametersCustom::ReadRecord(const TVfhCaFileBytes& bytes, size_t& position)
{
    TVfcStorageAbstractClient& client = GetClient();
    TVfhFarrinOutput* output = FindOf<TVfhFarrinOutput>(client, GetDevice(), ReadInteger(bytes, position));
    // Tests the reaction type the output has now, so the outputs block has to come first, or the
    // type from before the read would decide.
    if (!output || output->ReactionType == VfhFarrin::ReactionBeacon) throw EVfhCaFileUnknownFormat();
    TVfhCaFileRecord(*this, client).Read(output, kOutputParameters, bytes, position);
    ReadBoolean(bytes, position);
    client.UpdateInstance(output);
}

bool TVfhCaFarrinFileBlockOutputReactionTroubles::Describes(TVfhFarrinOutputReactionTrouble* link) const
{
    // Passing this test means that Output is not null. WriteRecord and the Take test below rely on
    // it when they use the output's id without checking.
    return link->Output && link->Output->Device == &GetDevice();
}

void TVfhCaFarrinFileBlockOutputReactionTroubles::GetSelection(const ClassInfo*& instanceClass,
                                                               TVfcInstanceFilter*& filter, std::string&)
{
    SelectLinks<TVfhFarrinOutputReactionTrouble>(instanceClass, filter,
                                                 [this](TVfhFarrinOutputReactionTrouble* l) { return Describes(l); });
}

void TVfhCaFarrinFileBlockOutputReactionTroubles::WriteRecord(TObject* instance, TVfhCaFileBytes& buffer,
                                                              size_t& position)
{
    auto* link = static_cast<TVfhFarrinOutputReactionTrouble*>(instance);
    WriteInteger(buffer, position, link->Output->Id);
    // The trouble goes out as its file code: trouble 7 is written as 9.
    WriteByte(buffer, position, kVfhFarrinTroubleCodes.ToCode(link->TroubleType));
}

void TVfhCaFarrinFileBlockOutputReactionTroubles::ReadRecord(const TVfhCaFileBytes& bytes, size_t& position)
{
    const std::int32_t id = ReadInteger(bytes, position);
    const std::int32_t type = kVfhFarrinTroubleCodes.ToValue(ReadByte(bytes, position));
    // A link that is already stored is claimed and kept as it is. This saves it from the deletion
    // after the last record and avoids adding it a second time.
    if (Take([&](TVfhFarrinOutputReactionTrouble* l) { return l->Output->Id == id && l->TroubleType == type; }))
        return;
    TVfhFarrinOutput* output = FindOf<TVfhFarrinOutput>(GetClient(), GetDevice(), id);
    // An unknown output or a code without a trouble, such as 7, drops this one record. The outputs
    // block, in contrast, refuses the whole file for an unknown output.
    if (output && type >= 0)
        GetClient().AddInstance(std::make_unique<TVfhFarrinOutputReactionTrouble>(output, std::uint8_t(type)));
}

// Reads at most one record: an id and an integer that must be 1. A body shorter than the eight
// bytes of the two is taken as empty and leaves the position where it was. What is inverted is
// left to the derived block's Invert.
void TVfhCaFarrinFileBlockInvertingT::ReadBody(const TVfhCaFileBytes& bytes, size_t& position, size_t length)
{
    if (length < 8) return;
    const std::int32_t id = ReadInteger(bytes, position);
    if (ReadInteger(bytes, position) != 1) throw EVfhCaFileUnknownFormat();
    Invert(id);
}

void TVfhCaFarrinFileBlockOutputReactionGroups::Invert(std::int32_t id)
{
    if (TVfhFarrinOutput* output = FindOf<TVfhFarrinOutput>(GetClient(), GetDevice(), id)) {
        // Flips whatever value is stored, so the result depends on what was read before. The
        // outputs block sets this flag as well: read after this block, it would overwrite the
        // flip. An unknown id is ignored.
        output->ReactionGroupType = !output->ReactionGroupType;
        GetClient().UpdateInstance(output);
    }
}

// Checks only the output's end of the link. The zone may still be null, so the code below tests it
// before each use.
bool TVfhCaFarrinFileBlockOutputReactionZones::Describes(TVfhFarrinOutputReactionZone* link) const
{
    return link->Output && link->Output->Device == &GetDevice();
}

void TVfhCaFarrinFileBlockOutputReactionZones::GetSelection(const ClassInfo*& instanceClass,
                                                            TVfcInstanceFilter*& filter, std::string&)
{
    SelectLinks<TVfhFarrinOutputReactionZone>(instanceClass, filter,
                                              [this](TVfhFarrinOutputReactionZone* l) { return Describes(l); });
}

void TVfhCaFarrinFileBlockOutputReactionZones::WriteRecord(TObject* instance, TVfhCaFileBytes& buffer,
                                                           size_t& position)
{
    auto* link = static_cast<TVfhFarrinOutputReactionZone*>(instance);
    WriteInteger(buffer, position, link->Output->Id);
    // A link without a zone is written with zone id 0. Zone ids start at 1, so on reading no zone
    // is found and the record is dropped.
    WriteInteger(buffer, position, link->Zone ? link->Zone->Id : 0);
}

void TVfhCaFarrinFileBlockOutputReactionZones::ReadRecord(const TVfhCaFileBytes& bytes, size_t& position)
{
    const std::int32_t outputId = ReadInteger(bytes, position);
    const std::int32_t zoneId = ReadInteger(bytes, position);
    // Same scheme as the troubles: claim an equal link first, and add one only when none was left
    // to claim.
    if (Take([&](TVfhFarrinOutputReactionZone* l) {
            return l->Output->Id == outputId && l->Zone && l->Zone->Id == zoneId;
        }))
        return;
    TVfhFarrinOutput* output = FindOf<TVfhFarrinOutput>(GetClient(), GetDevice(), outputId);
    TVfhFarrinZone* zone = FindOf<TVfhFarrinZone>(GetClient(), GetDevice(), zoneId);
    // Both ends must already exist in the store, so zones and outputs have to be read before their
    // links.
    if (output && zone) GetClient().AddInstance(std::make_unique<TVfhFarrinOutputReactionZone>(output, zone));
}

// ---------------------------------------------------------------- users

bool TVfhCaFarrinFileBlockUsers::Describes(TVfhFarrinUser* user) const { return user->Device == &GetDevice(); }

void TVfhCaFarrinFileBlockUsers::GetSelection(const ClassInfo*& instanceClass, TVfcInstanceFilter*& filter,
                                              std::string& order)
{
    VfhCaFileSelect<TVfhFarrinUser>(instanceClass, filter, order, [this](TVfhFarrinUser* u) { return Describes(u); });
}

// The layout grows with Version(): each version appends to the one before it, and ReadRecord must
// make the same version tests at the same places.
void TVfhCaFarrinFileBlockUsers::WriteRecord(TObject* instance, TVfhCaFileBytes& buffer, size_t& position)
{
    auto* user = static_cast<TVfhFarrinUser*>(instance);
    WriteInteger(buffer, position, user->Id);
    // Derived from the id alone: 1 for the admin, 2 for the engineer and 0 for everyone else.
    // ReadRecord drops it, since the id already tells.
    WriteByte(buffer, position, user->Id == VfhFarrin::Admin ? 1 : user->Id == VfhFarrin::Engineer ? 2 : 0);
    // Codes are saved as held: one read from a panel stays hidden.
    WriteAttribute(user, "Code", buffer, position);
    for (const char* right : kRights) WriteAttribute(user, right, buffer, position);
    // Three constant places between the rights and the group byte, skipped in the same way on
    // reading.
    for (int i = 0; i < 3; ++i) WriteBoolean(buffer, position, false);
    // The same codes as kGroupFlag: 0 for true and 3 for false.
    WriteByte(buffer, position, user->GroupControl ? 0 : 3);
    WriteAttribute(user, "OutputsControlType", buffer, position);
    if (Version() >= 2) WriteAttribute(user, "AllowUnderDuressCode", buffer, position);
    // Repeats a right that kRights has already written. On reading, the first copy counts and this
    // one is dropped.
    if (Version() >= 3) WriteBoolean(buffer, position, user->AllowSystemAlarmCancel);
}

void TVfhCaFarrinFileBlockUsers::ReadRecord(const TVfhCaFileBytes& bytes, size_t& position)
{
    TVfcStorageAbstractClient& client = GetClient();
    const std::int32_t id = ReadInteger(bytes, position);
    // Refuses ids outside the panel's places and a user named twice. FRead also tells ReadBody
    // which users the file left out.
    if (id < 1 || id > VfhFarrin::Users || std::ranges::find(FRead, id) != FRead.end())
        throw EVfhCaFileUnknownFormat();
    FRead.push_back(id);
    ReadByte(bytes, position);
    // A stored user is reused, so links that point to it stay valid. A new one is made only when
    // no unclaimed user has this id.
    TVfhFarrinUser* user = Take([&](TVfhFarrinUser* u) { return u->Id == id; });
    if (!user) user = TVfhFarrinUser::Create(&client, &Device(), id);
    ReadAttribute(user, "Code", bytes, position);
    for (const char* right : kRights) ReadAttribute(user, right, bytes, position);
    for (int i = 0; i < 3; ++i) ReadBoolean(bytes, position);
    const std::uint8_t group = ReadByte(bytes, position);
    // Accepts 2 as true besides the 0 that WriteRecord uses; 1, 3 and anything higher read as
    // false.
    user->GroupControl = group == 0 || group == 2;
    ReadAttribute(user, "OutputsControlType", bytes, position);
    if (Version() >= 2) ReadAttribute(user, "AllowUnderDuressCode", bytes, position);
    if (Version() >= 3) ReadBoolean(bytes, position);
    client.UpdateInstance(user);
}

// Keeps the panel at its full number of users. The base class deletes stored users that the file
// does not name, and the loop then makes each missing id again. If the file names only 1 and 2,
// users 3 and up end up as new ones without their old values.
void TVfhCaFarrinFileBlockUsers::ReadBody(const TVfhCaFileBytes& bytes, size_t& position, size_t length)
{
    // Cleared before the base call, whose ReadRecord calls fill it. An id left from an earlier
    // read would look like a duplicate and refuse a good file.
    FRead.clear();
    TVfhCaFarrinFileBlockCollectedT::ReadBody(bytes, position, length);
    // Runs after the base class has deleted the unclaimed users, so an id is never held by an old
    // and a new user together.
    for (std::int32_t id = 1; id <= VfhFarrin::Users; ++id)
        if (std::ranges::find(FRead, id) == FRead.end()) TVfhFarrinUser::Create(&GetClient(), &Device(), id);
}

bool TVfhCaFarrinFileBlockUserOutputControls::Describes(TVfhFarrinUserOutputControl* link) const
{
    // Only the user's end is checked. A link without an output is still described, written with
    // output id 0 and dropped when read.
    return link->User && link->User->Device == &GetDevice();
}

void TVfhCaFarrinFileBlockUserOutputControls::GetSelection(const ClassInfo*& instanceClass,
                                                           TVfcInstanceFilter*& filter, std::string&)
{
    SelectLinks<TVfhFarrinUserOutputControl>(instanceClass, filter,
                                             [this](TVfhFarrinUserOutputControl* l) { return Describes(l); });
}

void TVfhCaFarrinFileBlockUserOutputControls::WriteRecord(TObject* instance, TVfhCaFileBytes& buffer,
                                                          size_t& position)
{
    auto* link = static_cast<TVfhFarrinUserOutputControl*>(instance);
    WriteInteger(buffer, position, link->User->Id);
    WriteInteger(buffer, position, link->Output ? link->Output->Id : 0);
}

void TVfhCaFarrinFileBlockUserOutputControls::ReadRecord(const TVfhCaFileBytes& bytes, size_t& position)
{
    const std::int32_t userId = ReadInteger(bytes, position);
    const std::int32_t outputId = ReadInteger(bytes, position);
    // The output is tested for null inside the match, because Describes does not promise one.
    if (Take([&](TVfhFarrinUserOutputControl* l) {
            return l->User->Id == userId && l->Output && l->Output->Id == outputId;
        }))
        return;
    TVfhFarrinUser* user = FindOf<TVfhFarrinUser>(GetClient(), GetDevice(), userId);
    TVfhFarrinOutput* output = FindOf<TVfhFarrinOutput>(GetClient(), GetDevice(), outputId);
    // A record naming an unknown user or output is dropped without refusing the file, so both
    // lists must be in the store before this block is read.
    if (user && output) GetClient().AddInstance(std::make_unique<TVfhFarrinUserOutputControl>(user, output));
}

void TVfhCaFarrinFileBlockUserGroupControl::Invert(std::int32_t id)
{
    if (TVfhFarrinUser* user = FindOf<TVfhFarrinUser>(GetClient(), GetDevice(), id)) {
        // Relative to the stored value, as with the outputs' group flag: the users block sets
        // GroupControl too and has to be read first.
        user->GroupControl = !user->GroupControl;
        GetClient().UpdateInstance(user);
    }
}

// ---------------------------------------------------------------- phone numbers

bool TVfhCaFarrinFileBlockPhones::Describes(TVfhNativeDevicePhoneNumber* number) const
{
    // Compares the exact class, not its ancestry. The three number lists share one base class, and
    // this keeps each block to its own list, both when saving and when deleting what the file left
    // out.
    return &number->GetClassInfo() == &GetItemClass() && number->Device == &GetDevice();
}

void TVfhCaFarrinFileBlockPhones::GetSelection(const ClassInfo*& instanceClass, TVfcInstanceFilter*& filter,
                                               std::string& order)
{
    VfhCaFileSelect<TVfhNativeDevicePhoneNumber>(instanceClass, filter, order,
                                                 [this](TVfhNativeDevicePhoneNumber* n) { return Describes(n); });
    // Must follow the call above, which selects by the common base class. This narrows the
    // selection to the block's own class.
    instanceClass = &GetItemClass();
}

void TVfhCaFarrinFileBlockPhones::WriteRecord(TObject* instance, TVfhCaFileBytes& buffer, size_t& position)
{
    // Only variants with HasId store the number's place. The others store just the text, and
    // ReadRecord then has to match by it.
    if (HasId()) WriteInteger(buffer, position, static_cast<TVfhNativeDevicePhoneNumber*>(instance)->Id);
    WriteString(buffer, position, static_cast<TVfhNativeDevicePhoneNumber*>(instance)->Number);
    TVfhCaFileRecord(*this, GetClient()).Write(instance, GetFields(), buffer, position);
}

// For records without an id: an unclaimed stored number with the same text is reused, otherwise a
// new one is appended.
TVfhNativeDevicePhoneNumber* TVfhCaFarrinFileBlockPhones::FindOrCreateByNumber(const std::string& number)
{
    if (auto* found = Take([&](TVfhNativeDevicePhoneNumber* n) { return n->Number == number; })) return found;
    TVfcStorageAbstractClient& client = GetClient();
    std::int32_t next = 1;
    // Takes one more than the highest id in use and does not fill gaps: ids 1, 2 and 5 give 6, and
    // an empty list gives 1. Stored numbers not yet claimed count too, as they are deleted only
    // after the last record.
    for (TObject* instance : client.GetInstances(GetItemClass()))
        if (Describes(static_cast<TVfhNativeDevicePhoneNumber*>(instance)))
            next = std::max(next, static_cast<TVfhNativeDevicePhoneNumber*>(instance)->Id + 1);
    std::unique_ptr<TVfhNativeDevicePhoneNumber> made = NewNumberOf(GetItemClass(), client, Device(), next);
    // The raw pointer is taken before the move, which leaves made empty. The store owns the object
    // from then on.
    auto* item = made.get();
    client.AddInstance(std::move(made));
    item->InitializeDefaults(&client);
    return item;
}

TVfhNativeDevicePhoneNumber* TVfhCaFarrinFileBlockPhones::FindOrCreateById(std::int32_t id)
{
    const ClassInfo& cls = GetItemClass();
    // The highest id allowed depends on which of the three lists this block serves.
    const std::int32_t places = &cls == &TVfhFarrinPhoneNumberGsm::StaticClassInfo()        ? VfhFarrin::GsmNumbers
                                : &cls == &TVfhFarrinPhoneNumberCallback::StaticClassInfo() ? VfhFarrin::CallbackNumbers
                                                                                            : VfhFarrin::SmsNumbers;
    if (id < 1 || id > places) throw EVfhCaFileUnknownFormat();
    // Tried before the search below: a stored number that no record has claimed yet is a normal
    // match, not a duplicate.
    if (auto* found = Take([id](TVfhNativeDevicePhoneNumber* n) { return n->Id == id; })) return found;
    TVfcStorageAbstractClient& client = GetClient();
    // Nothing was left to claim, so a number that still has this id was claimed or made by an
    // earlier record. The file names the place twice and is refused.
    for (TObject* instance : client.GetInstances(cls))
        if (Describes(static_cast<TVfhNativeDevicePhoneNumber*>(instance)) &&
            static_cast<TVfhNativeDevicePhoneNumber*>(instance)->Id == id)
            throw EVfhCaFileUnknownFormat();
    std::unique_ptr<TVfhNativeDevicePhoneNumber> made = NewNumberOf(cls, client, Device(), id);
    auto* item = made.get();
    client.AddInstance(std::move(made));
    item->InitializeDefaults(&client);
    return item;
}

void TVfhCaFarrinFileBlockPhones::ReadRecord(const TVfhCaFileBytes& bytes, size_t& position)
{
    // The 0 is only a filler for variants without ids; it is not passed on, as they look up by
    // number.
    const std::int32_t id = HasId() ? ReadInteger(bytes, position) : 0;
    const std::string number = ReadString(bytes, position);
    TVfhNativeDevicePhoneNumber* item = HasId() ? FindOrCreateById(id) : FindOrCreateByNumber(number);
    // The text is set through the catalogue's Number attribute instead of the member, the same way
    // for a reused and for a new item.
    TVfcMetadataAttribute* attribute = GetClient().Catalogue().GetMetadata(item)->GetAttributeByName("Number");
    attribute->SetValue(&GetClient(), item, TVfcDataAccessorString::FromValue(number));
    // The remaining fields follow the number in the record, so they are read only once the item to
    // hold them is known.
    TVfhCaFileRecord(*this, GetClient()).Read(item, GetFields(), bytes, position);
    GetClient().UpdateInstance(item);
}

TVfhCaFileFields TVfhCaFarrinFileBlockPhonesGsm::GetFields() const { return kGsmNumber; }
TVfhCaFileFields TVfhCaFarrinFileBlockPhonesCallback::GetFields() const { return kCallbackNumber; }
TVfhCaFileFields TVfhCaFarrinFileBlockPhonesSms2::GetFields() const { return kSmsNumber; }

// ---------------------------------------------------------------- registration

void RegisterFarrinFileBlocks()
{
    static std::once_flag once;
    // Makes repeated calls harmless: the fuzz entry, for one, calls this for each input.
    std::call_once(once, [] {
        constexpr std::uint16_t type = VfhFarrinFileTypeId;
        // Which panel the configuration came from.
        VfhRegisterPanelOriginBlock(type, &VfhFarrinPanelLayout());
        // The arguments are the block number, the file type and the version. Versions of a block
        // share its number, and each has its own class. Saved files carry these numbers, so
        // changing one would keep older files from being matched to their class.
        TVfhCaFile::RegisterBlock<TVfhCaFarrinFileBlockDeviceSettings>(27, type, 1);
        TVfhCaFile::RegisterBlock<TVfhCaFarrinFileBlockDeviceSettings2>(27, type, 2);
        TVfhCaFile::RegisterBlock<TVfhCaFarrinFileBlockDeviceSettings3>(27, type, 3);
        TVfhCaFile::RegisterBlock<TVfhCaFarrinFileBlockGroups>(11, type, 1);
        TVfhCaFile::RegisterBlock<TVfhCaFarrinFileBlockExtensionsJorral>(4, type, 1);
        TVfhCaFile::RegisterBlock<TVfhCaFarrinFileBlockExtensionsJorral2>(4, type, 2);
        // Lists with a fixed number of places also pass that number. Links, single records and
        // inverting blocks pass none.
        TVfhCaFile::RegisterBlock<TVfhCaFarrinFileBlockZones>(24, type, 1, VfhFarrin::Zones);
        TVfhCaFile::RegisterBlock<TVfhCaFarrinFileBlockZoneParametersArm>(25, type, 1, VfhFarrin::Zones);
        TVfhCaFile::RegisterBlock<TVfhCaFarrinFileBlockZoneParametersGeneric>(26, type, 1, VfhFarrin::Zones);
        TVfhCaFile::RegisterBlock<TVfhCaFarrinFileBlockOutputs>(13, type, 1, VfhFarrin::Outputs);
        TVfhCaFile::RegisterBlock<TVfhCaFarrinFileBlockOutputParametersCustom>(14, type, 1, VfhFarrin::Outputs);
        TVfhCaFile::RegisterBlock<TVfhCaFarrinFileBlockOutputReactionTroubles>(15, type, 1);
        TVfhCaFile::RegisterBlock<TVfhCaFarrinFileBlockOutputReactionTroubles2>(15, type, 2);
        TVfhCaFile::RegisterBlock<TVfhCaFarrinFileBlockOutputReactionGroups>(16, type, 1);
        TVfhCaFile::RegisterBlock<TVfhCaFarrinFileBlockOutputReactionZones>(17, type, 1);
        TVfhCaFile::RegisterBlock<TVfhCaFarrinFileBlockUsers>(21, type, 1, VfhFarrin::Users);
        TVfhCaFile::RegisterBlock<TVfhCaFarrinFileBlockUsers2>(21, type, 2, VfhFarrin::Users);
        TVfhCaFile::RegisterBlock<TVfhCaFarrinFileBlockUsers3>(21, type, 3, VfhFarrin::Users);
        TVfhCaFile::RegisterBlock<TVfhCaFarrinFileBlockUserOutputControls>(22, type, 1);
        TVfhCaFile::RegisterBlock<TVfhCaFarrinFileBlockUserGroupControl>(23, type, 1);
        TVfhCaFile::RegisterBlock<TVfhCaFarrinFileBlockPhonesGsm>(28, type, 1, VfhFarrin::GsmNumbers);
        TVfhCaFile::RegisterBlock<TVfhCaFarrinFileBlockPhonesCallback>(30, type, 1, VfhFarrin::CallbackNumbers);
        TVfhCaFile::RegisterBlock<TVfhCaFarrinFileBlockPhonesSms>(31, type, 1, VfhFarrin::SmsNumbers);
        TVfhCaFile::RegisterBlock<TVfhCaFarrinFileBlockPhonesSms2>(31, type, 2, VfhFarrin::SmsNumbers);
        // These later versions stand apart from their first ones, but the number and version
        // arguments tie them to blocks 28, 30, 31 and 13.
        TVfhCaFile::RegisterBlock<TVfhCaFarrinFileBlockPhonesGsm2>(28, type, 2, VfhFarrin::GsmNumbers);
        TVfhCaFile::RegisterBlock<TVfhCaFarrinFileBlockPhonesCallback2>(30, type, 2, VfhFarrin::CallbackNumbers);
        TVfhCaFile::RegisterBlock<TVfhCaFarrinFileBlockPhonesSms3>(31, type, 3, VfhFarrin::SmsNumbers);
        TVfhCaFile::RegisterBlock<TVfhCaFarrinFileBlockOutputs2>(13, type, 2, VfhFarrin::Outputs);
    });
}

} // namespace Vek
