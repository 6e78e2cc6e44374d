/*
 * Saves an Elvost panel's configuration as numbered blocks and rebuilds it from them. Each block
 * class picks its objects from the store, writes one record for each and, on loading, turns a
 * record back into an object. WriteRecord and ReadRecord share a running position, so both must
 * handle the same fields in the same order. Records name other objects by number and look them up
 * as they are read, so the objects referred to must already be in the store. A record that cannot
 * be accepted makes Refuse throw, while some unknown values are passed over.
 * RegisterElvostFileBlocks ties each class to a block number and version.
 */
#include "CaElvost/Files/Files.h"

#include <array>
#include <mutex>
#include <span>
#include <set>

#include "Application/Files/PanelOrigin.h"
#include "Application/Files/PanelBlocks.h"
#include "CaElvost/IO.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Native/Elvost/Application/Elvost.h"

namespace Vek {

namespace {

using F = TVfhElvostTraits;

// Rejects the file by throwing. It undoes nothing that earlier records have stored. Being
// noreturn, it lets callers go on using a pointer after a line such as if (!group) Refuse().
[[noreturn]] void Refuse() { throw EVfhCaFileUnknownFormat(); }

// Checks the device's class before the static cast, since the blocks get it as a general native
// device.
TVfhElvost* PanelOf(TVfhNativeDevice& device)
{
    VFC_ASSERT(device.InheritsFrom(TVfhElvost::StaticClassInfo()));
    return static_cast<TVfhElvost*>(&device);
}

// The one ownership test behind Find and the selections, so a store that also holds another
// panel's objects does not mix them into this file.
template <class T>
bool Owned(const T* object, const TVfhElvost* panel)
{
    return VfhElvostFileOwns(panel, object);
}

// Looks an object up by number among those the panel owns. Callers decide what a null result
// means: an unknown group refuses a zone record, while an unknown zone merely leaves a sensor
// without one.
template <class T>
T* Find(TVfcStorageAbstractClient& client, const TVfhElvost* panel, std::int32_t id)
{
    return VfhCaFileFind<T>(client, id, [panel](T* o) { return Owned(o, panel); });
}

template <class T>
void SelectOwned(const TVfhElvost* panel, const ClassInfo*& instanceClass, TVfcInstanceFilter*& filter,
                 std::string& order)
{
    VfhCaFileSelect<T>(instanceClass, filter, order, [panel](T* o) { return Owned(o, panel); });
}

// Links whose owner object (Output, User, Slave) belongs to the panel, in the
// store's order.
template <class T, class OwnerOf>
void SelectLinks(const TVfhElvost* panel, const ClassInfo*& instanceClass, TVfcInstanceFilter*& filter,
                 std::string& order, OwnerOf ownerOf)
{
    // A link has no panel of its own, so ownership is decided through the object it hangs on. A
    // link whose owner is null is left out.
    VfhCaFileSelect<T>(instanceClass, filter, order, [panel, ownerOf](T* o) {
        auto* owner = ownerOf(o);
        return owner && Owned(owner, panel);
    });
    // Drops whatever order the helper set, which is what leaves the links in store order.
    order.clear();
}

// A number the panel's image has a record for, or the file is refused.
std::int32_t Within(std::int32_t id, std::int32_t low, std::int32_t high)
{
    // Both bounds are allowed: Within(4, 0, 4) returns 4, and Within(0, 1, 4) refuses the file.
    if (id < low || id > high) Refuse();
    return id;
}

// Records are read straight into an object's fields, so this follows once they are set and passes
// the changed object to the client.
void Store(TVfcStorageAbstractClient& client, TObject* object) { client.UpdateInstance(object); }

// Zone type pairs read back: row 8 only with sub-code 3, rows 18 and 19 none.
constexpr std::int8_t kElvostZoneTypes[20][4] = {
    {16, -1, -1, -1}, {5, 5, 5, 5},     {0, 3, 0, 0},     {6, 6, 6, 6},     {12, 12, 15, 12},
    {17, 17, 18, 17}, {4, 4, 4, 4},     {10, 10, 10, 10}, {-1, -1, -1, 20}, {1, 1, 1, 1},
    {8, 8, 8, 8},     {9, 9, 9, 9},     {2, 2, 2, 2},     {7, 7, 7, 7},     {11, 11, 11, 11},
    {19, 19, 19, 19}, {13, 13, 13, 13}, {14, 14, 14, 14}, {-1, -1, -1, -1}, {-1, -1, -1, -1},
};

// Turns the two bytes of a zone record into the model's zone type, or -1 when the pair has none.
// For example, code 2 with sub-code 1 gives 3, code 4 with sub-code 2 gives 15, and code 8 gives
// 20 with sub-code 3 but -1 with sub-code 0.
std::int32_t ZoneTypeOf(std::uint8_t code, std::uint8_t subCode)
{
    // The top bit is dropped before the range check, so 0x81 is looked up as 1, while 4 to 0x7F
    // remain out of range.
    subCode &= 0x7F;
    if (code >= std::size(kElvostZoneTypes) || subCode >= 4) return -1;
    return kElvostZoneTypes[code][subCode];
}

// Protocols of the GSM/GPRS module records: 0, 1, 2 as the bytes 0, 1, 3.
constexpr std::int16_t kOrleskProtocolCodes[] = {0, 1, 3};
// The way back, indexed by the byte read: byte 3 gives protocol 2. Byte 2, which is not among the
// codes above, reads as 0.
constexpr std::int16_t kOrleskProtocolValues[] = {0, 1, 0, 2};
constexpr TVfhCaFileCodeTable kOrleskProtocols{kOrleskProtocolCodes, kOrleskProtocolValues, 0};
std::uint8_t ReadCoded(const TVfhCaFileBlock& block, const TVfhCaFileCodeTable& table, const TVfhCaFileBytes& bytes,
                       size_t& position)
{
    const std::int32_t value = table.ToValue(block.ReadByte(bytes, position));
    // A negative result is replaced by 0, because the narrowing cast would turn -1 into 255.
    return std::uint8_t(value < 0 ? 0 : value);
}

// ---------------------------------------------------------------- panel settings

constexpr const char* kPanelHead[] = {
    "Account",
    "FullExitTimeout",
    "SystemEventCounterEnabled",
    "ButtonPanicEnabled",
    "ButtonFireEnabled",
    "RestoreEventsOnAlarmCancelEnabled",
    "InputTerminalResistanceType",
    "ArmConfirmationType",
    "TestAlarmConfirmationType",
    "BellControl",
    "RearmAfterRemoteControlDisarm",
    "NearAlarmEventEnabled",
    "AllowUserCodeChange",
    "CardReaderEnabled",
    "InputSensivity",
    "EventOverflowCounter",
    "SystemEventCounterResetTime",
    "AlarmEventCounterResetTime",
    "TestAlarmTimeout",
};
// Name lists in this section give the order of the fields in the file. Moving or inserting a name
// shifts everything behind it and makes files already saved in that version unreadable, so a new
// field needs a new version.
constexpr const char* kGsmV1[] = {"AlarmEventStartedWithSms", "AlarmEventFinishedBySms", "NonAlarmEventFinishedBySms",
                                  "GsmPriorDialup", "SystemEventsByGsmOnly"};
// A full list rather than an addition to kGsmV1, since version 2 puts two fields before the five
// old ones and two after them.
constexpr const char* kGsmV2[] = {"Enabled",
                                  "TestPeriod",
                                  "AlarmEventStartedWithSms",
                                  "AlarmEventFinishedBySms",
                                  "NonAlarmEventFinishedBySms",
                                  "GsmPriorDialup",
                                  "SystemEventsByGsmOnly",
                                  "AlarmProtocol",
                                  "NonAlarmProtocol"};
// The GSM module records hold many of the same GPRS fields in another order (see kOrleskGprsHead),
// so the two lists cannot be merged.
constexpr const char* kGprsV2[] = {"AccessPoint", "Enabled",     "Login",       "Password",   "Port",
                                   "ServerAddress1", "ServerAddress2", "ServerName1", "ServerName2", "ServerPort",
                                   "TestPeriod",  "WaitTimeout"};
constexpr const char* kEthernetV2[] = {"DNServer",       "Enabled",        "Gateway1",    "Gateway2",
                                       "IpAddress",      "Port",           "ServerAddress1", "ServerAddress2",
                                       "ServerName1",    "ServerName2",    "ServerPort",  "SubnetMask",
                                       "TestPeriod",     "WaitTimeout"};
// Shared by the three settings versions, so a change here would alter the layout of all of them.
constexpr const char* kLine[] = {"Enabled",  "TestPeriod",    "DialType",        "LineControl",
                                 "SendGid", "AlarmProtocol", "NonAlarmProtocol"};

// Writes the named attributes in list order. The object must exist, as there is no form for a
// missing one.
template <std::size_t N>
void WriteAll(const TVfhCaFileBlock& block, TObject* object, const char* const (&names)[N], TVfhCaFileBytes& buffer,
              size_t& position)
{
    VFC_ASSERT(object);
    for (const char* name : names) block.WriteAttribute(object, name, buffer, position);
}

// The counterpart of WriteAll for the same name list. The object is stored once, after the last
// attribute, so if reading one of them throws, no update is sent for it.
template <std::size_t N>
void ReadAll(const TVfhCaFileBlock& block, TVfcStorageAbstractClient& client, TObject* object,
             const char* const (&names)[N], const TVfhCaFileBytes& bytes, size_t& position)
{
    VFC_ASSERT(object);
    for (const char* name : names) block.ReadAttribute(object, name, bytes, position);
    Store(client, object);
}

// The fields of the panel and of the channel objects it owns, in file order.
struct TFieldPart {
    std::span<const char* const> Names;
    // Empty for a field of the panel itself, otherwise the name of the panel's member that holds
    // the channel object, such as "Gsm".
    const char* Owner;
};

// Flattens the parts into one table while compiling. N must be the sum of the lists' lengths: with
// too small an N the index leaves the array and the constant does not compile, and with too large
// an N empty entries stay at the end.
template <std::size_t N>
constexpr std::array<TVfhCaFileField, N> FieldTable(std::initializer_list<TFieldPart> parts)
{
    std::array<TVfhCaFileField, N> table{};
    std::size_t i = 0;
    for (const TFieldPart& part : parts)
        for (const char* name : part.Names) table[i++] = VfhField(name, part.Owner);
    return table;
}

// 19 panel fields, 5 of GSM and 7 of the telephone line make 31 entries.
constexpr auto kSettingsV1 = FieldTable<std::size(kPanelHead) + std::size(kGsmV1) + std::size(kLine)>(
    {{kPanelHead, ""}, {kGsmV1, "Gsm"}, {kLine, "Line"}});
// 19 + 9 + 12 + 14 + 7 = 61 entries, with the GPRS and Ethernet channels placed between GSM and
// the line.
constexpr auto kSettingsV2 = FieldTable<std::size(kPanelHead) + std::size(kGsmV2) + std::size(kGprsV2) +
                                        std::size(kEthernetV2) + std::size(kLine)>(
    {{kPanelHead, ""}, {kGsmV2, "Gsm"}, {kGprsV2, "Gprs"}, {kEthernetV2, "Ethernet"}, {kLine, "Line"}});
constexpr const char* kPanelV3[] = {"SensorTroublesSendDelay"};
// The new panel field comes after the line's fields and not with the other panel fields, so the
// first 61 of the 62 entries are the same as in version 2.
constexpr auto kSettingsV3 = FieldTable<std::size(kSettingsV2) + std::size(kPanelV3)>(
    {{kPanelHead, ""}, {kGsmV2, "Gsm"}, {kGprsV2, "Gprs"}, {kEthernetV2, "Ethernet"}, {kLine, "Line"}, {kPanelV3, ""}});

} // namespace

// Each version returns its own table, so a version 1 block is still read in the 31-field order it
// was written in.
TVfhCaFileFields TVfhCaElvostFileBlockDeviceSettings::GetFields() const { return kSettingsV1; }
TVfhCaFileFields TVfhCaElvostFileBlockDeviceSettings2::GetFields() const { return kSettingsV2; }
TVfhCaFileFields TVfhCaElvostFileBlockDeviceSettings3::GetFields() const { return kSettingsV3; }

// ---------------------------------------------------------------- modules

namespace {

constexpr const char* kKalvetHead[] = {"Enabled", "TestPeriod", "IpAddress", "SubnetMask", "Gateway1", "Gateway2",
                                       "DNServer"};
// Used for the Ethernet channel as well as for GPRS, so a change here alters the records of both
// modules.
constexpr const char* kKalvetNames[] = {"ServerName1", "ServerName2", "WaitTimeout"};
// These close the record, from version 3 of the Ethernet module and version 4 of the GSM module,
// so the layout before them is the same as in the older versions.
constexpr const char* kServerAddresses[] = {"ServerAddress1", "ServerAddress2"};
constexpr const char* kOrleskGprsHead[] = {"Enabled", "TestPeriod", "AccessPoint", "Login", "Password"};

// The file keeps ports as full integers and the model as 16 bits. Higher bits are dropped without
// refusing the file: 65537 becomes 1.
std::uint16_t LowWord(std::int32_t value) { return std::uint16_t(std::uint32_t(value) & 0xFFFF); }

} // namespace

// One implementation serves every module kind, and the type number from Kind() narrows the
// selection to one of them. Classes for different versions of a kind therefore select the same
// modules and differ just in what they write.
void TVfhCaElvostFileBlockExtensions::GetSelection(const ClassInfo*& instanceClass, TVfcInstanceFilter*& filter,
                                                   std::string& order)
{
    const TVfhElvost* panel = PanelOf(GetDevice());
    const std::uint16_t type = Kind().TypeId;
    VfhCaFileSelect<TVfhElvostExpansion>(instanceClass, filter, order, [panel, type](TVfhElvostExpansion* m) {
        return m->Device == panel && m->TypeId == type;
    });
}

// A record is the module's number, its serial if the kind has one, and a tail chosen by kind.Tail:
// 1 for keypads, 2 for the Ethernet module, 3 for radio expanders and 4 for the GSM module. Tail 0
// adds nothing.
void TVfhCaElvostFileBlockExtensions::WriteRecord(TObject* instance, TVfhCaFileBytes& buffer, size_t& position)
{
    auto* module = static_cast<TVfhElvostExpansion*>(instance);
    const TKind& kind = Kind();
    TVfhElvost* panel = PanelOf(GetDevice());
    WriteAttribute(module, "Id", buffer, position);
    if (kind.Serial) WriteAttribute(module, "Serial", buffer, position);
    switch (kind.Tail) {
    case 1: {
        auto* keypad = static_cast<TVfhElvostExpansionJorral*>(module);
        WriteAttribute(keypad, "ConnectionControlEnabled", buffer, position);
        WriteAttribute(keypad, "ExitBuzzerEnabled", buffer, position);
        // A keypad without a group is written as 0. Groups are numbered from 1, so on reading 0
        // finds none and the keypad is again without one.
        WriteInteger(buffer, position, keypad->Group ? keypad->Group->Id : 0);
        break;
    }
    case 2:
        // The module object gives just its number and serial. The settings come from the panel's
        // channel object, so that must exist even though the record is the module's.
        WriteAll(*this, panel->Ethernet, kKalvetHead, buffer, position);
        WriteInteger(buffer, position, panel->Ethernet->Port);
        WriteInteger(buffer, position, panel->Ethernet->ServerPort);
        WriteAll(*this, panel->Ethernet, kKalvetNames, buffer, position);
        if (kind.Version >= 3) WriteAll(*this, panel->Ethernet, kServerAddresses, buffer, position);
        break;
    case 3:
        WriteAttribute(module, "FirstZoneId", buffer, position);
        WriteAttribute(module, "LastZoneId", buffer, position);
        break;
    case 4:
        WriteAttribute(panel->Gsm, "Enabled", buffer, position);
        WriteAttribute(panel->Gsm, "TestPeriod", buffer, position);
        // The protocols go through the code table, so protocol 2 is written as byte 3.
        WriteByte(buffer, position, kOrleskProtocols.ToCode(panel->Gsm->AlarmProtocol));
        WriteByte(buffer, position, kOrleskProtocols.ToCode(panel->Gsm->NonAlarmProtocol));
        WriteAll(*this, panel->Gprs, kOrleskGprsHead, buffer, position);
        WriteInteger(buffer, position, panel->Gprs->Port);
        WriteInteger(buffer, position, panel->Gprs->ServerPort);
        WriteAll(*this, panel->Gprs, kKalvetNames, buffer, position);
        // A fixed value that ReadRecord steps over. It has to stay, because the server addresses
        // of version 4 follow it.
        if (kind.Version >= 2) WriteBoolean(buffer, position, false);
        if (kind.Version >= 4) WriteAll(*this, panel->Gprs, kServerAddresses, buffer, position);
        break;
    default: break;
    }
}

// Checks the number first, then creates the module and fills it in the order WriteRecord used.
// Kinds with tail 2 or 4 also overwrite the panel's own channel objects.
void TVfhCaElvostFileBlockExtensions::ReadRecord(const TVfhCaFileBytes& bytes, size_t& position)
{
    const TKind& kind = Kind();
    TVfhElvost* panel = PanelOf(GetDevice());
    TVfcStorageAbstractClient& client = GetClient();
    // A module number the panel has no record for, or one taken twice, could
    // never be written back: relay module 99 would own outputs 397 to 400.
    const std::int32_t id = Within(ReadInteger(bytes, position), 1, TVfhElvostExpansion::MaxIdOf(kind.TypeId));
    // A number is taken only by a module of the same type on the same panel, so keypad 2 and relay
    // module 2 can both exist.
    for (TObject* o : client.GetInstances(TVfhElvostExpansion::StaticClassInfo())) {
        auto* other = static_cast<TVfhElvostExpansion*>(o);
        if (other->Device == panel && other->TypeId == kind.TypeId && other->Id == id) Refuse();
    }
    TVfhElvostExpansion* module = nullptr;
    // Tails 1 and 3 are cast to their own class further down, so the object has to be created as
    // that class here. The other tails use nothing beyond the base class.
    switch (kind.Tail) {
    case 1: module = TVfhElvostExpansion::Create<TVfhElvostExpansionJorral>(&client, panel, kind.TypeId, id); break;
    case 3: module = TVfhElvostExpansion::Create<TVfhElvostExpansionIstrin>(&client, panel, kind.TypeId, id); break;
    default: module = TVfhElvostExpansion::Create(&client, panel, kind.TypeId, id); break;
    }
    if (kind.Serial) {
        ReadAttribute(module, "Serial", bytes, position);
        // The file's serial is the panel's it was read from, not typed here.
        module->GivenSerial = module->Serial;
        Store(client, module);
    }
    switch (kind.Tail) {
    case 1: {
        auto* keypad = static_cast<TVfhElvostExpansionJorral*>(module);
        ReadAttribute(keypad, "ConnectionControlEnabled", bytes, position);
        ReadAttribute(keypad, "ExitBuzzerEnabled", bytes, position);
        // Looked up at this moment, so the group must already be in the store. An unknown number
        // leaves the keypad without a group instead of refusing the file.
        keypad->Group = Find<TVfhElvostGroup>(client, panel, ReadInteger(bytes, position));
        Store(client, keypad);
        break;
    }
    case 2: {
        TVfhElvostEthernet* e = panel->Ethernet;
        // Fills the panel's existing Ethernet object. Fields that the record's version does not
        // have, such as the server addresses before version 3, keep the values they had.
        for (const char* name : kKalvetHead) ReadAttribute(e, name, bytes, position);
        e->Port = LowWord(ReadInteger(bytes, position));
        e->ServerPort = LowWord(ReadInteger(bytes, position));
        for (const char* name : kKalvetNames) ReadAttribute(e, name, bytes, position);
        if (kind.Version >= 3) {
            for (const char* name : kServerAddresses) ReadAttribute(e, name, bytes, position);
        }
        Store(client, e);
        break;
    }
    case 3: {
        auto* expander = static_cast<TVfhElvostExpansionIstrin*>(module);
        ReadAttribute(expander, "FirstZoneId", bytes, position);
        ReadAttribute(expander, "LastZoneId", bytes, position);
        // The option is not in the file. It follows from the first zone: NoZone gives 0, and
        // another number gives 1. The attribute must therefore be read before this call.
        expander->SetUseOption(&client, expander->FirstZoneId == TVfhElvostExpansionIstrin::NoZone ? 0 : 1);
        Store(client, expander);
        break;
    }
    case 4: {
        TVfhElvostGsm* gsm = panel->Gsm;
        ReadAttribute(gsm, "Enabled", bytes, position);
        ReadAttribute(gsm, "TestPeriod", bytes, position);
        // The alarm protocol's byte comes before the non-alarm one. Both are translated back
        // through the table, so byte 3 becomes protocol 2.
        gsm->AlarmProtocol = ReadCoded(*this, kOrleskProtocols, bytes, position);
        gsm->NonAlarmProtocol = ReadCoded(*this, kOrleskProtocols, bytes, position);
        Store(client, gsm);
        TVfhElvostGprs* gprs = panel->Gprs;
        for (const char* name : kOrleskGprsHead) ReadAttribute(gprs, name, bytes, position);
        gprs->Port = LowWord(ReadInteger(bytes, position));
        gprs->ServerPort = LowWord(ReadInteger(bytes, position));
        for (const char* name : kKalvetNames) ReadAttribute(gprs, name, bytes, position);
        // Steps over the fixed value that versions from 2 on carry. Without this, the server
        // addresses of version 4 would be read from the wrong position.
        if (kind.Version >= 2) ReadByte(bytes, position);
        if (kind.Version >= 4) {
            for (const char* name : kServerAddresses) ReadAttribute(gprs, name, bytes, position);
        }
        Store(client, gprs);
        break;
    }
    default: break;
    }
}

// Defines Kind() for one block class. The description is a static constant, so the returned
// reference stays valid, and the shared read and write code needs nothing else to tell the kinds
// apart.
#define VFH_ELVOST_KIND(Name, Type, Serial, Tail, Version)                                                             \
    const TVfhCaElvostFileBlockExtensions::TKind& Name::Kind() const                                                   \
    {                                                                                                                  \
        static constexpr TKind kind{Type, Serial, Tail, Version};                                                      \
        return kind;                                                                                                   \
    }
// Rows of one module kind have the same tail and differ in serial and version. The serial arrives
// with version 2, except for the GSM module, where version 2 adds the fixed value and the serial
// waits for version 3.
VFH_ELVOST_KIND(TVfhCaElvostFileBlockExtensionsJorral, vfhElvostKeypad, false, 1, 1)
VFH_ELVOST_KIND(TVfhCaElvostFileBlockExtensionsJorral2, vfhElvostKeypad, true, 1, 2)
VFH_ELVOST_KIND(TVfhCaElvostFileBlockExtensionsKalvet, vfhElvostEthernetModule, false, 2, 1)
VFH_ELVOST_KIND(TVfhCaElvostFileBlockExtensionsKalvet2, vfhElvostEthernetModule, true, 2, 2)
VFH_ELVOST_KIND(TVfhCaElvostFileBlockExtensionsKalvet3, vfhElvostEthernetModule, true, 2, 3)
VFH_ELVOST_KIND(TVfhCaElvostFileBlockExtensionsLormand, vfhElvostWiredZones, false, 0, 1)
VFH_ELVOST_KIND(TVfhCaElvostFileBlockExtensionsLormand2, vfhElvostWiredZones, true, 0, 2)
VFH_ELVOST_KIND(TVfhCaElvostFileBlockExtensionsMirvane, vfhElvostTransistor, false, 0, 1)
VFH_ELVOST_KIND(TVfhCaElvostFileBlockExtensionsMirvane2, vfhElvostTransistor, true, 0, 2)
VFH_ELVOST_KIND(TVfhCaElvostFileBlockExtensionsIstrin, vfhElvostRadioExpander, false, 3, 1)
VFH_ELVOST_KIND(TVfhCaElvostFileBlockExtensionsIstrin2, vfhElvostRadioExpander, true, 3, 2)
VFH_ELVOST_KIND(TVfhCaElvostFileBlockExtensionsOrlesk, vfhElvostGsmModule, false, 4, 1)
VFH_ELVOST_KIND(TVfhCaElvostFileBlockExtensionsOrlesk2, vfhElvostGsmModule, false, 4, 2)
VFH_ELVOST_KIND(TVfhCaElvostFileBlockExtensionsOrlesk3, vfhElvostGsmModule, true, 4, 3)
VFH_ELVOST_KIND(TVfhCaElvostFileBlockExtensionsOrlesk4, vfhElvostGsmModule, true, 4, 4)
VFH_ELVOST_KIND(TVfhCaElvostFileBlockExtensionsPardel, vfhElvostRelay, false, 0, 1)
VFH_ELVOST_KIND(TVfhCaElvostFileBlockExtensionsPardel2, vfhElvostRelay, true, 0, 2)
#undef VFH_ELVOST_KIND

// ---------------------------------------------------------------- groups and zones

void TVfhCaElvostFileBlockGroups::GetSelection(const ClassInfo*& c, TVfcInstanceFilter*& f, std::string& o)
{
    SelectOwned<TVfhElvostGroup>(PanelOf(GetDevice()), c, f, o);
}

void TVfhCaElvostFileBlockGroups::WriteRecord(TObject* instance, TVfhCaFileBytes& buffer, size_t& position)
{
    for (const char* name : {"Id", "Account", "EnterTimeout", "ExitTimeout", "FireDelayedZoneTimeout"})
        WriteAttribute(instance, name, buffer, position);
}

// The number is read by hand because the group is created from it. The names that follow must
// remain the writer's list without "Id".
void TVfhCaElvostFileBlockGroups::ReadRecord(const TVfhCaFileBytes& bytes, size_t& position)
{
    TVfhElvost* panel = PanelOf(GetDevice());
    const std::int32_t id = Within(ReadInteger(bytes, position), 1, F::Groups);
    // A group that is already there refuses the file and is not overwritten, so a number can occur
    // once.
    if (Find<TVfhElvostGroup>(GetClient(), panel, id)) Refuse();
    TVfhElvostGroup* group = TVfhElvostGroup::Create(&GetClient(), panel, id);
    for (const char* name : {"Account", "EnterTimeout", "ExitTimeout", "FireDelayedZoneTimeout"})
        ReadAttribute(group, name, bytes, position);
    Store(GetClient(), group);
}

void TVfhCaElvostFileBlockZones::GetSelection(const ClassInfo*& c, TVfcInstanceFilter*& f, std::string& o)
{
    SelectOwned<TVfhElvostZone>(PanelOf(GetDevice()), c, f, o);
}

void TVfhCaElvostFileBlockZones::WriteRecord(TObject* instance, TVfhCaFileBytes& buffer, size_t& position)
{
    auto* zone = static_cast<TVfhElvostZone*>(instance);
    // The group's number is part of the record and the reader refuses a zone whose group it cannot
    // find, so a zone without a group cannot be saved.
    VFC_ASSERT(zone->Group);
    WriteAttribute(zone, "Id", buffer, position);
    WriteAttribute(zone->Group, "Id", buffer, position);
    // One zone type becomes two bytes here, which ZoneTypeOf joins again on reading.
    const TVfhPanelZoneTypeCode code = VfhPanelZoneTypeToCode(zone->ZoneType);
    WriteByte(buffer, position, code.Type);
    WriteByte(buffer, position, code.SubCode);
}

void TVfhCaElvostFileBlockZones::ReadRecord(const TVfhCaFileBytes& bytes, size_t& position)
{
    TVfhElvost* panel = PanelOf(GetDevice());
    TVfcStorageAbstractClient& client = GetClient();
    const std::int32_t id = ReadInteger(bytes, position);
    TVfhElvostGroup* group = Find<TVfhElvostGroup>(client, panel, ReadInteger(bytes, position));
    // The zone is created inside its group, so a group missing from the store refuses the file.
    if (!group) Refuse();
    const std::uint8_t code = ReadByte(bytes, position);
    const std::int32_t type = ZoneTypeOf(code, ReadByte(bytes, position));
    // A pair without a zone type skips this zone and keeps the file. The whole record has been
    // read by now, so the next one starts in the right place. Since this comes before the check of
    // the number, a skipped zone's number is not looked at.
    if (type < 0) return;
    // A number no device of the panel carries, or one taken twice, is no
    // zone the panel can hold.
    if (!TVfhElvostZone::HasOwner(&client, panel, id) || Find<TVfhElvostZone>(client, panel, id)) Refuse();
    TVfhElvostZone::Create(&client, group, id, std::uint8_t(type));
}

// ---------------------------------------------------------------- outputs

namespace {
constexpr const char* kListKinds[] = {"ReactionTroublesType", "ReactionGroupsType", "ReactionZonesType"};
} // namespace

void TVfhCaElvostFileBlockOutputs::GetSelection(const ClassInfo*& c, TVfcInstanceFilter*& f, std::string& o)
{
    SelectOwned<TVfhElvostOutput>(PanelOf(GetDevice()), c, f, o);
}

void TVfhCaElvostFileBlockOutputs::WriteRecord(TObject* instance, TVfhCaFileBytes& buffer, size_t& position)
{
    auto* output = static_cast<TVfhElvostOutput*>(instance);
    WriteAttribute(output, "Id", buffer, position);
    WriteByte(buffer, position, output->ReactionType);
    WriteAll(*this, output, kListKinds, buffer, position);
}

// Outputs are looked up and not created, so the modules that bring them must be in the store
// first. A number without an output refuses the file.
void TVfhCaElvostFileBlockOutputs::ReadRecord(const TVfhCaFileBytes& bytes, size_t& position)
{
    auto* output = Find<TVfhElvostOutput>(GetClient(), PanelOf(GetDevice()), ReadInteger(bytes, position));
    if (!output) Refuse();
    const std::uint8_t reaction = ReadByte(bytes, position);
    // An unknown reaction type leaves the output's own one in place, with its byte already
    // consumed. The setter runs before the list kinds are read, so the file's kinds are the last
    // to be assigned.
    if (reaction < VfhReactionTypeCount) output->SetReactionType(&GetClient(), reaction);
    ReadAll(*this, GetClient(), output, kListKinds, bytes, position);
}

void TVfhCaElvostFileBlockOutputReactionTroubles::GetSelection(const ClassInfo*& c, TVfcInstanceFilter*& f,
                                                               std::string& o)
{
    // Troubles are saved as links, so the output each one hangs on decides whether it belongs to
    // this panel.
    SelectLinks<TVfhElvostOutputReactionTrouble>(PanelOf(GetDevice()), c, f, o,
                                                 [](TVfhElvostOutputReactionTrouble* r) { return r->Output; });
}

void TVfhCaElvostFileBlockOutputReactionTroubles::WriteRecord(TObject* instance, TVfhCaFileBytes& buffer,
                                                              size_t& position)
{
    auto* reaction = static_cast<TVfhElvostOutputReactionTrouble*>(instance);
    WriteAttribute(reaction->Output, "Id", buffer, position);
    WriteAttribute(reaction, "TroubleType", buffer, position);
}

void TVfhCaElvostFileBlockOutputReactionTroubles::ReadRecord(const TVfhCaFileBytes& bytes, size_t& position)
{
    auto* output = Find<TVfhElvostOutput>(GetClient(), PanelOf(GetDevice()), ReadInteger(bytes, position));
    const std::uint8_t trouble = ReadByte(bytes, position);
    // An unknown trouble type refuses the file even when the output is unknown too, whereas an
    // unknown output with a valid type just drops the link.
    if (trouble >= VfhElvostTroubleTypeCount) Refuse();
    if (output) GetClient().AddInstance(std::make_unique<TVfhElvostOutputReactionTrouble>(output, trouble));
}

// ---------------------------------------------------------------- users

namespace {
constexpr const char* kUserFields[] = {"Code",
                                       "AllowArm",
                                       "AllowBurglaryAlarmCancel",
                                       "AllowCommandMode",
                                       "AllowDisarm",
                                       "AllowFireAlarmCancel",
                                       "AllowSystemAlarmCancel",
                                       "AllowZonesBypass",
                                       "AllowRCArm",
                                       "AllowRCDisarm",
                                       "AllowRCOutputManagement",
                                       "GroupsControlType",
                                       "OutputsControlType"};
} // namespace

void TVfhCaElvostFileBlockUsers::GetSelection(const ClassInfo*& c, TVfcInstanceFilter*& f, std::string& o)
{
    SelectOwned<TVfhElvostUser>(PanelOf(GetDevice()), c, f, o);
}

void TVfhCaElvostFileBlockUsers::WriteRecord(TObject* instance, TVfhCaFileBytes& buffer, size_t& position)
{
    auto* user = static_cast<TVfhElvostUser*>(instance);
    WriteAttribute(user, "Id", buffer, position);
    // 1 marks the administrator, 2 the engineer and 0 everybody else. The byte is derived from the
    // number, which is why the reader can ignore it.
    WriteByte(buffer, position, user->Id == F::Admin ? 1 : user->Id == F::Engineer ? 2 : 0);
    WriteAll(*this, user, kUserFields, buffer, position);
    // Later versions add to the end of the record: a fixed false from tail 1 on, and from tail 2
    // on AllowSystemAlarmCancel again, though kUserFields already holds it.
    if (Tail() >= 1) WriteBoolean(buffer, position, false);
    if (Tail() >= 2) WriteAttribute(user, "AllowSystemAlarmCancel", buffer, position);
}

void TVfhCaElvostFileBlockUsers::ReadRecord(const TVfhCaFileBytes& bytes, size_t& position)
{
    TVfhElvost* panel = PanelOf(GetDevice());
    const std::int32_t id = Within(ReadInteger(bytes, position), 1, F::Users);
    // As with groups, a number that is already taken refuses the file.
    if (Find<TVfhElvostUser>(GetClient(), panel, id)) Refuse();
    ReadByte(bytes, position);  // the user kind follows from the number
    TVfhElvostUser* user = TVfhElvostUser::Create(&GetClient(), panel, id);
    ReadAll(*this, GetClient(), user, kUserFields, bytes, position);
    // Both additions are read just to move past them. The cancel right has already been loaded
    // with kUserFields, so its second copy is not applied.
    if (Tail() >= 1) ReadByte(bytes, position);
    if (Tail() >= 2) ReadByte(bytes, position);
}

// ---------------------------------------------------------------- phone numbers

// ---------------------------------------------------------------- radio devices

void TVfhCaElvostFileBlockSensors::GetSelection(const ClassInfo*& c, TVfcInstanceFilter*& f, std::string& o)
{
    SelectOwned<TVfhElvostSensor>(PanelOf(GetDevice()), c, f, o);
}

void TVfhCaElvostFileBlockSensors::WriteRecord(TObject* instance, TVfhCaFileBytes& buffer, size_t& position)
{
    auto* sensor = static_cast<TVfhElvostSensor*>(instance);
    WriteAttribute(sensor, "TypeId", buffer, position);
    WriteAttribute(sensor, "Id", buffer, position);
    // A sensor without a zone is written with zone number 0, which keeps the record's layout the
    // same in both cases.
    if (sensor->Zone)
        WriteAttribute(sensor->Zone, "Id", buffer, position);
    else
        WriteInteger(buffer, position, 0);
    WriteAttribute(sensor, "InZoneId", buffer, position);
    WriteMacAddress(buffer, position, sensor->Serial);
}

void TVfhCaElvostFileBlockSensors::ReadRecord(const TVfhCaFileBytes& bytes, size_t& position)
{
    TVfhElvost* panel = PanelOf(GetDevice());
    TVfcStorageAbstractClient& client = GetClient();
    // The device type comes from the record here, whereas a module's type is fixed by its block
    // class.
    const std::uint16_t type = ReadWord(bytes, position);
    const std::int32_t id = Within(ReadInteger(bytes, position), 1, F::RadioSlots);
    auto* sensor = TVfhElvostExpansion::Create<TVfhElvostSensor>(&client, panel, type, id);
    // An unknown zone leaves the sensor without one. The zones must therefore be in the store
    // before the sensors are read.
    sensor->Zone = Find<TVfhElvostZone>(client, panel, ReadInteger(bytes, position));
    // 0 is accepted as well as 1 to 4, and anything else refuses the file.
    sensor->InZoneId = Within(ReadInteger(bytes, position), 0, 4);
    sensor->Serial = ReadMacAddress(bytes, position);
    Store(client, sensor);
}

void TVfhCaElvostFileBlockRemoteControls::GetSelection(const ClassInfo*& c, TVfcInstanceFilter*& f, std::string& o)
{
    SelectOwned<TVfhElvostRemoteControl>(PanelOf(GetDevice()), c, f, o);
}

void TVfhCaElvostFileBlockRemoteControls::WriteRecord(TObject* instance, TVfhCaFileBytes& buffer, size_t& position)
{
    auto* fob = static_cast<TVfhElvostRemoteControl*>(instance);
    WriteAttribute(fob, "TypeId", buffer, position);
    WriteAttribute(fob, "Id", buffer, position);
    WriteMacAddress(buffer, position, fob->Serial);
}

// The layout is a sensor's without the zone and the place in it: type, number, serial.
void TVfhCaElvostFileBlockRemoteControls::ReadRecord(const TVfhCaFileBytes& bytes, size_t& position)
{
    TVfhElvost* panel = PanelOf(GetDevice());
    const std::uint16_t type = ReadWord(bytes, position);
    const std::int32_t id = Within(ReadInteger(bytes, position), 1, F::RadioSlots);
    auto* fob = TVfhElvostExpansion::Create<TVfhElvostRemoteControl>(&GetClient(), panel, type, id);
    fob->Serial = ReadMacAddress(bytes, position);
    Store(GetClient(), fob);
}

void TVfhCaElvostFileBlockRemoteControlKeys::GetSelection(const ClassInfo*& c, TVfcInstanceFilter*& f,
                                                          std::string& o)
{
    // A key's device may be of another class, so its class is tested before the cast that reaches
    // the panel through the fob.
    const TVfhElvost* panel = PanelOf(GetDevice());
    VfhCaFileSelect<TVfhElvostRemoteControlKey>(c, f, o, [panel](TVfhElvostRemoteControlKey* k) {
        return k->Device && k->Device->InheritsFrom(TVfhElvostRemoteControl::StaticClassInfo()) &&
               static_cast<TVfhElvostRemoteControl*>(k->Device)->Device == panel;
    });
}

void TVfhCaElvostFileBlockRemoteControlKeys::WriteRecord(TObject* instance, TVfhCaFileBytes& buffer,
                                                         size_t& position)
{
    auto* key = static_cast<TVfhElvostRemoteControlKey*>(instance);
    WriteAttribute(key->Device, "Id", buffer, position);
    WriteAttribute(key, "Id", buffer, position);
    WriteAttribute(key, "Action", buffer, position);
    // No source is written as 0, so the record has its four values either way.
    if (key->ActionSource)
        WriteAttribute(key->ActionSource, "Id", buffer, position);
    else
        WriteInteger(buffer, position, 0);
}

// Keys are looked up on a fob that is already in the store and are not created here. An unknown
// fob or key skips the record. That works because its four values are read before the first
// lookup, so the position is already at the next record.
void TVfhCaElvostFileBlockRemoteControlKeys::ReadRecord(const TVfhCaFileBytes& bytes, size_t& position)
{
    TVfhElvost* panel = PanelOf(GetDevice());
    TVfcStorageAbstractClient& client = GetClient();
    const std::int32_t fobId = ReadInteger(bytes, position);
    const std::int32_t keyId = ReadInteger(bytes, position);
    const std::uint8_t action = ReadByte(bytes, position);
    const std::int32_t source = ReadInteger(bytes, position);
    auto* fob = Find<TVfhElvostRemoteControl>(client, panel, fobId);
    if (!fob) return;
    auto* key = VfhCaFileFind<TVfhElvostRemoteControlKey>(client, keyId,
                                                          [fob](TVfhElvostRemoteControlKey* k) { return k->Device == fob; });
    if (!key) return;
    TVfhNativeDeviceItem* target = nullptr;
    // The action decides what the source number means: a group for 1, 2 and 7, an output for
    // output actions. For other actions the number is ignored and the key gets no source.
    if (action == 1 || action == 2 || action == 7) target = Find<TVfhElvostGroup>(client, panel, source);
    if (VfhIsOutputAction(action)) target = Find<TVfhElvostOutput>(client, panel, source);
    // The source is assigned after the setter has run, so the file's value is the one that stays.
    key->SetAction(&client, action);
    key->ActionSource = target;
    Store(client, key);
}

// ---------------------------------------------------------------- registration

void RegisterElvostFileBlocks()
{
    // Callers may repeat the call, as the fuzz entry does for each input. The blocks are
    // registered once, and a second thread waits until that is done.
    static std::once_flag once;
    std::call_once(once, [] {
        constexpr std::uint16_t t = VfhElvostFileTypeId;
        // Which panel the configuration came from.
        VfhRegisterPanelOriginBlock(t, &VfhElvostPanelLayout());
        // The arguments are block number, file type and version. Each version has its own class,
        // so older files keep their reader when a layout grows.
        TVfhCaFile::RegisterBlock<TVfhCaElvostFileBlockDeviceSettings>(3, t, 1);
        TVfhCaFile::RegisterBlock<TVfhCaElvostFileBlockDeviceSettings2>(3, t, 2);
        TVfhCaFile::RegisterBlock<TVfhCaElvostFileBlockDeviceSettings3>(3, t, 3);
        // Each module kind has its own block number, from 4 for keypads to 10 for relay modules.
        // The version given here must agree with the one in the class's Kind(), which decides the
        // optional fields.
        TVfhCaFile::RegisterBlock<TVfhCaElvostFileBlockExtensionsJorral>(4, t, 1);
        TVfhCaFile::RegisterBlock<TVfhCaElvostFileBlockExtensionsJorral2>(4, t, 2);
        TVfhCaFile::RegisterBlock<TVfhCaElvostFileBlockExtensionsLormand>(6, t, 1);
        TVfhCaFile::RegisterBlock<TVfhCaElvostFileBlockExtensionsLormand2>(6, t, 2);
        TVfhCaFile::RegisterBlock<TVfhCaElvostFileBlockExtensionsMirvane>(7, t, 1);
        TVfhCaFile::RegisterBlock<TVfhCaElvostFileBlockExtensionsMirvane2>(7, t, 2);
        TVfhCaFile::RegisterBlock<TVfhCaElvostFileBlockExtensionsKalvet>(5, t, 1);
        TVfhCaFile::RegisterBlock<TVfhCaElvostFileBlockExtensionsKalvet2>(5, t, 2);
        TVfhCaFile::RegisterBlock<TVfhCaElvostFileBlockExtensionsKalvet3>(5, t, 3);
        TVfhCaFile::RegisterBlock<TVfhCaElvostFileBlockExtensionsIstrin>(8, t, 1);
        TVfhCaFile::RegisterBlock<TVfhCaElvostFileBlockExtensionsIstrin2>(8, t, 2);
        TVfhCaFile::RegisterBlock<TVfhCaElvostFileBlockExtensionsOrlesk>(9, t, 1);
        TVfhCaFile::RegisterBlock<TVfhCaElvostFileBlockExtensionsOrlesk2>(9, t, 2);
        TVfhCaFile::RegisterBlock<TVfhCaElvostFileBlockExtensionsOrlesk3>(9, t, 3);
        TVfhCaFile::RegisterBlock<TVfhCaElvostFileBlockExtensionsOrlesk4>(9, t, 4);
        TVfhCaFile::RegisterBlock<TVfhCaElvostFileBlockExtensionsPardel>(10, t, 1);
        TVfhCaFile::RegisterBlock<TVfhCaElvostFileBlockExtensionsPardel2>(10, t, 2);
        TVfhCaFile::RegisterBlock<TVfhCaElvostFileBlockRemoteControlKeys>(18, t, 1);
        TVfhCaFile::RegisterBlock<TVfhCaElvostFileBlockRemoteControls>(19, t, 1);
        TVfhCaFile::RegisterBlock<TVfhCaElvostFileBlockSensors>(20, t, 1);
        TVfhCaFile::RegisterBlock<TVfhCaElvostFileBlockGroups>(11, t, 1);
        TVfhCaFile::RegisterBlock<TVfhCaElvostFileBlockMasterGroups>(12, t, 1);
        TVfhCaFile::RegisterBlock<TVfhCaElvostFileBlockZones>(24, t, 1);
        TVfhCaFile::RegisterBlock<TVfhCaElvostFileBlockZoneParametersArm>(25, t, 1);
        TVfhCaFile::RegisterBlock<TVfhCaElvostFileBlockZoneParametersGeneric>(26, t, 1);
        TVfhCaFile::RegisterBlock<TVfhCaElvostFileBlockOutputs>(13, t, 1);
        TVfhCaFile::RegisterBlock<TVfhCaElvostFileBlockOutputParametersCustom>(14, t, 1);
        TVfhCaFile::RegisterBlock<TVfhCaElvostFileBlockOutputReactionTroubles>(15, t, 1);
        TVfhCaFile::RegisterBlock<TVfhCaElvostFileBlockOutputReactionTroubles2>(15, t, 2);
        TVfhCaFile::RegisterBlock<TVfhCaElvostFileBlockOutputReactionGroups>(16, t, 1);
        TVfhCaFile::RegisterBlock<TVfhCaElvostFileBlockOutputReactionZones>(17, t, 1);
        TVfhCaFile::RegisterBlock<TVfhCaElvostFileBlockUsers>(21, t, 1);
        TVfhCaFile::RegisterBlock<TVfhCaElvostFileBlockUsers2>(21, t, 2);
        TVfhCaFile::RegisterBlock<TVfhCaElvostFileBlockUsers3>(21, t, 3);
        TVfhCaFile::RegisterBlock<TVfhCaElvostFileBlockUserOutputControls>(22, t, 1);
        TVfhCaFile::RegisterBlock<TVfhCaElvostFileBlockUserGroupControls>(23, t, 1);
        TVfhCaFile::RegisterBlock<TVfhCaElvostFileBlockPhonesGsm>(28, t, 1);
        TVfhCaFile::RegisterBlock<TVfhCaElvostFileBlockPhonesCallback>(30, t, 1);
        TVfhCaFile::RegisterBlock<TVfhCaElvostFileBlockPhonesLine>(29, t, 1);
        TVfhCaFile::RegisterBlock<TVfhCaElvostFileBlockPhonesGsm2>(28, t, 2);
        TVfhCaFile::RegisterBlock<TVfhCaElvostFileBlockPhonesCallback2>(30, t, 2);
        TVfhCaFile::RegisterBlock<TVfhCaElvostFileBlockPhonesLine2>(29, t, 2);
        // More versions of blocks registered above, under the same numbers. The keypad block 4,
        // for instance, now has versions 1, 2 and 3.
        TVfhCaFile::RegisterBlock<TVfhCaElvostFileBlockOutputs2>(13, t, 2);
        TVfhCaFile::RegisterBlock<TVfhCaElvostFileBlockExtensionsJorral3>(4, t, 3);
        TVfhCaFile::RegisterBlock<TVfhCaElvostFileBlockExtensionsKalvet4>(5, t, 4);
        TVfhCaFile::RegisterBlock<TVfhCaElvostFileBlockExtensionsLormand3>(6, t, 3);
        TVfhCaFile::RegisterBlock<TVfhCaElvostFileBlockExtensionsMirvane3>(7, t, 3);
        TVfhCaFile::RegisterBlock<TVfhCaElvostFileBlockExtensionsIstrin3>(8, t, 3);
        TVfhCaFile::RegisterBlock<TVfhCaElvostFileBlockExtensionsOrlesk5>(9, t, 5);
        TVfhCaFile::RegisterBlock<TVfhCaElvostFileBlockExtensionsPardel3>(10, t, 3);
        TVfhCaFile::RegisterBlock<TVfhCaElvostFileBlockRemoteControls2>(19, t, 2);
        TVfhCaFile::RegisterBlock<TVfhCaElvostFileBlockSensors2>(20, t, 2);
    });
}

} // namespace Vek
