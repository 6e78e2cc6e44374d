/*
 * Turns the panel's expansion modules, radio sensors, remote controls and key actions into file
 * records and back. GetSelection names the class, the filter that keeps the panel's own objects,
 * and the Id order. WriteRecord then appends one object to the buffer and ReadRecord takes the
 * same items back, both moving the shared position on, so the two must change together. Module
 * blocks share one frame and differ by a field table and, for some, an extra reading step.
 * References to other objects are stored as numbers, looked up again on reading, and
 * UpdateInstance is called once the object is filled.
 */
#include "CaCordane/Files/Expansions.h"

#include "Native/Cordane/Application/Cordane.h"

namespace Vek {

namespace {

// Table order is record order, so inserting or moving an entry would shift the fields that follow
// it in files already written. The group is a key rather than a plain field: its number is handed
// back in the held list, and ReadExpansionFields has to turn it into an object before it can be
// stored.
constexpr TVfhCaFileField kJorral[] = {
    VfhField("AlarmBuzzerEnabled"),
    VfhField("ConnectionControlEnabled"),
    VfhField("ExitBuzzerEnabled"),
    VfhKey("Group"),
};

// The ports are 16-bit attributes this block has always written as int32.
constexpr TVfhCaFileField kKalvet[] = {
    VfhField("Enabled"),        VfhField("TestPeriod"),     VfhField("IpAddress"),      VfhField("SubnetMask"),
    VfhField("Gateway1"),       VfhField("Gateway2"),       VfhField("DNServer"),       VfhWord32("Port"),
    VfhWord32("ServerPort"),    VfhField("ServerName1"),    VfhField("ServerName2"),    VfhField("WaitTimeout"),
    VfhField("ServerAddress1"), VfhField("ServerAddress2"),
};

// The two numbers are range-checked after the table has been read, and the first one also decides
// the use option.
constexpr TVfhCaFileField kIstrin[] = {VfhField("FirstZoneId"), VfhField("LastZoneId")};

// Event-delivery protocols: 0 "Не используется", 1 "GSM CSD", 2 "GSM DTMF",
// 3 "Bell 110".
constexpr std::int16_t kProtocolCodes[] = {0, 1, 4, 5};
// The two tables undo each other: value 2 has code 4 in the first, and entry 4 of the second gives
// 2 again; value 3 goes through code 5 in the same way. Codes 2 and 3 belong to no value, and
// their entries give 0.
constexpr std::int16_t kProtocolValues[] = {0, 1, 0, 0, 2, 3};
constexpr TVfhCaFileCodeTable kProtocols{kProtocolCodes, kProtocolValues, 0};

// Version 1 is the first 26 fields, version 2 the first 28.
constexpr TVfhCaFileField kNorvath[] = {
    VfhField("Enabled"),
    VfhField("ReturningToPreviousSim"),
    VfhField("ServerAddress1"),
    VfhField("ServerAddress2"),
    VfhField("ServerName1"),
    VfhField("ServerName2"),
    VfhField("Server1Port"),
    VfhField("Server2Port"),
    VfhField("TestPeriodGprs"),
    VfhFieldHeld("TestPeriodGsm", "Master"),
    VfhField("WaitTimeout"),
    VfhFieldHeld("AlarmEventFinishedBySms", "Master.EventsDelivery"),
    VfhFieldHeld("AlarmEventStartedWithSms", "Master.EventsDelivery"),
    VfhFieldHeld("NonAlarmEventFinishedBySms", "Master.EventsDelivery"),
    VfhFieldHeld("AlarmProtocol", "Master.EventsDelivery", &kProtocols),
    VfhFieldHeld("NonAlarmProtocol", "Master.EventsDelivery", &kProtocols),
    VfhField("AccessPoint", "Sim1"),
    VfhField("Enabled", "Sim1"),
    VfhField("GprsAllowed", "Sim1"),
    VfhField("Login", "Sim1"),
    VfhField("Password", "Sim1"),
    VfhField("AccessPoint", "Sim2"),
    VfhField("Enabled", "Sim2"),
    VfhField("GprsAllowed", "Sim2"),
    VfhField("Login", "Sim2"),
    VfhField("Password", "Sim2"),
    VfhField("SendHeartBeatBeforeEvent"),
    VfhField("HeartBeatSendingType"),
    VfhField("InternetProtocol"),
};

// Key actions 0..11 and the class their target is looked for in.
enum TKeyTarget : std::uint8_t { NoTarget, GroupTarget, OutputTarget };
// Indexed by the action number, so an entry's place is its meaning: action 1 looks for a group,
// action 5 for an output, action 3 for nothing. The length of the table, 12, is also the limit
// ReadRecord checks an action against; a new action needs an entry here to be readable.
constexpr TKeyTarget kKeyTargets[] = {NoTarget,     GroupTarget,  GroupTarget,  NoTarget,
                                      OutputTarget, OutputTarget, OutputTarget, GroupTarget,
                                      NoTarget,     NoTarget,     GroupTarget,  GroupTarget};

// Shared by the module, sensor and remote-control selections. The filter holds the bare panel
// pointer and compares addresses, so it must not be used after the panel is gone.
TVfhCaFileFilter* MasterIs(const TVfhNativeDevice* panel)
{
    return new TVfhCaFileFilter([panel](TObject* o) {
        // The class is tested before the cast because each of the three classes is reached through
        // its own Master member; a static_cast to the wrong one would be undefined behaviour. An
        // object of another class is left out.
        if (o->InheritsFrom(TVfhCordaneExpansion::StaticClassInfo()))
            return static_cast<TVfhCordaneExpansion*>(o)->Master == panel;
        if (o->InheritsFrom(TVfhCordaneSensor::StaticClassInfo()))
            return static_cast<TVfhCordaneSensor*>(o)->Master == panel;
        if (o->InheritsFrom(TVfhCordaneRemoteControl::StaticClassInfo()))
            return static_cast<TVfhCordaneRemoteControl*>(o)->Master == panel;
        return false;
    });
}

} // namespace

// ---------------------------------------------------------------------------
// Module blocks

void TVfhCaCordaneFileBlockExtensions::GetSelection(const ClassInfo*& instanceClass, TVfcInstanceFilter*& filter,
                                                    std::string& order)
{
    // Only modules of the block's own kind are selected: GetExpansionClass gives the concrete
    // module class, while the filter tests just the common base.
    instanceClass = &GetExpansionClass();
    filter = MasterIs(&GetDevice());
    order = "Id";
}

// Id and serial stand before the table's fields in a module record of every kind. The number has
// to come first, since ReadRecord can't create the module without it.
void TVfhCaCordaneFileBlockExtensions::WriteRecord(TObject* instance, TVfhCaFileBytes& buffer, size_t& position)
{
    auto* module = static_cast<TVfhCordaneExpansion*>(instance);
    WriteInteger(buffer, position, module->Id);
    WriteAttribute(module, "Serial", buffer, position);
    TVfhCaFileRecord(*this, GetClient()).Write(module, GetExpansionFields(), buffer, position);
}

void TVfhCaCordaneFileBlockExtensions::ReadRecord(const TVfhCaFileBytes& bytes, size_t& position)
{
    const std::int32_t id = ReadInteger(bytes, position);
    // A module's number places its zones and outputs: one no panel can have
    // cannot be read.
    if (id < 1 || id > GetMaxModuleId()) throw EVfhCaFileUnknownFormat();
    // The module exists before the rest of the record is read, because the attributes are stored
    // straight into it. The range check above therefore has to come first: with a highest number
    // of 8, for example, 0 and 9 are refused and 1 to 8 go on.
    TVfhCordaneExpansion* module = CreateExpansion(id);
    ReadAttribute(module, "Serial", bytes, position);
    // Kinds that need more than a plain table read replace this step. UpdateInstance has to stay
    // after it, so that the client is handed a module with all its fields set; an exception thrown
    // by the step leaves before the update.
    ReadExpansionFields(module, bytes, position);
    GetClient().UpdateInstance(module);
}

// The plain case: the fields go from the record into the module with no held list, which suits
// tables made up of ordinary fields.
void TVfhCaCordaneFileBlockExtensions::ReadExpansionFields(TVfhCordaneExpansion* expansion,
                                                           const TVfhCaFileBytes& bytes, size_t& position)
{
    TVfhCaFileRecord(*this, GetClient()).Read(expansion, GetExpansionFields(), bytes, position);
}

template <class T>
const ClassInfo& TVfhCaCordaneFileBlockExtensionsOf<T>::GetExpansionClass() const
{
    return T::StaticClassInfo();
}

template <class T>
std::uint16_t TVfhCaCordaneFileBlockExtensionsOf<T>::GetModuleType() const
{
    return T::ExpansionTypeId;
}

// Binds the frame to a concrete module type: T decides which class is built, while the caller sees
// only the common base. The module is created for the block's own panel, which is the Master that
// the selection later filters by.
template <class T>
TVfhCordaneExpansion* TVfhCaCordaneFileBlockExtensionsOf<T>::CreateExpansion(std::int32_t id)
{
    return TVfhCordaneExpansion::Create<T>(&GetClient(), &VfhCordaneFilePanel(GetDevice()), id);
}

// The highest number is inclusive and belongs to the module type. The same constant is given at
// registration as the most records the block can hold.
template <class T>
std::int32_t TVfhCaCordaneFileBlockExtensionsOf<T>::GetMaxModuleId() const
{
    return T::MaxModuleId;
}

// The template members are defined here and not in a header, so each module type has to be
// instantiated explicitly for other source files to link against it. A further kind of module
// needs its own line.
template class TVfhCaCordaneFileBlockExtensionsOf<TVfhCordaneExpansionJorral>;
template class TVfhCaCordaneFileBlockExtensionsOf<TVfhCordaneExpansionLormand>;
template class TVfhCaCordaneFileBlockExtensionsOf<TVfhCordaneExpansionMirvane>;
template class TVfhCaCordaneFileBlockExtensionsOf<TVfhCordaneExpansionKalvet>;
template class TVfhCaCordaneFileBlockExtensionsOf<TVfhCordaneExpansionIstrin>;
template class TVfhCaCordaneFileBlockExtensionsOf<TVfhCordaneExpansionNorvath>;
template class TVfhCaCordaneFileBlockExtensionsOf<TVfhCordaneExpansionPardel>;

TVfhCaFileFields TVfhCaCordaneFileBlockExtensionsJorral3::GetExpansionFields() const { return kJorral; }

// Reads the three buzzer and control flags directly and receives the group number in the held
// list, since a number can't be stored where the attribute expects an object.
void TVfhCaCordaneFileBlockExtensionsJorral3::ReadExpansionFields(TVfhCordaneExpansion* expansion,
                                                                  const TVfhCaFileBytes& bytes, size_t& position)
{
    TVfhCaFileRecord record(*this, GetClient());
    std::vector<TVfcDataContainer> held;
    // Group is the only entry of the table that is held, so it is element 0. A second held entry
    // placed before it would change that index.
    record.Read(expansion, kJorral, bytes, position, &held);
    // No such group (0 included): a keypad of every group.
    auto* group = VfhCordaneFind<TVfhCordaneGroup>(GetClient(), &GetDevice(), held.at(0).ToInteger());
    record.StoreDirect(expansion, "Group", TVfcDataAccessorInstance::FromValue(group));
}

TVfhCaFileFields TVfhCaCordaneFileBlockExtensionsKalvet3::GetExpansionFields() const { return kKalvet; }

TVfhCaFileFields TVfhCaCordaneFileBlockExtensionsIstrin2::GetExpansionFields() const { return kIstrin; }

// Checks the zone range and derives the use option after the common read. First zone 17 and last
// zone 24 give option 1; a first zone of 256 gives 0; either number being -1 or 257 throws.
void TVfhCaCordaneFileBlockExtensionsIstrin2::ReadExpansionFields(TVfhCordaneExpansion* expansion,
                                                                  const TVfhCaFileBytes& bytes, size_t& position)
{
    // Must run first: the check and the option below work on the zone numbers this call has stored
    // in the module.
    TVfhCaCordaneFileBlockExtensions::ReadExpansionFields(expansion, bytes, position);
    // The option is not in the record: a receiver of remote controls only has
    // the first zone number 256.
    auto* receiver = static_cast<TVfhCordaneExpansionIstrin*>(expansion);
    // Zone numbers go into the panel's zone arithmetic: only the panel's own
    // range, 0 (none yet) and 256 (no zones) can be read.
    for (std::int32_t zone : {receiver->FirstZoneId, receiver->LastZoneId})
        if (zone < 0 || zone > TVfhCordaneExpansionIstrin::NoZone) throw EVfhCaFileUnknownFormat();
    // Only the first zone decides. A first zone of 0 still counts as an expander with zones and
    // sets option 1.
    receiver->SetUseOption(&GetClient(), receiver->FirstZoneId != TVfhCordaneExpansionIstrin::NoZone ? 1 : 0);
}

TVfhCaFileFields TVfhCaCordaneFileBlockExtensionsNorvath::GetExpansionFields() const
{
    // 26 ends the list after the password of Sim2, so the two heartbeat fields and the internet
    // protocol are neither written nor expected. Reading more than was written would take bytes
    // from the next record.
    return TVfhCaFileFields(kNorvath).first(26);
}

TVfhCaFileFields TVfhCaCordaneFileBlockExtensionsNorvath2::GetExpansionFields() const
{
    // Takes in the two heartbeat fields, entries 27 and 28, and stops before the internet
    // protocol.
    return TVfhCaFileFields(kNorvath).first(28);
}

TVfhCaFileFields TVfhCaCordaneFileBlockExtensionsNorvath3::GetExpansionFields() const { return kNorvath; }

// Works in two steps: the whole record is read, with the panel-wide values set aside in the held
// list, and these are then stored only for module 1. Other modules still read every byte, which
// leaves the position at the start of the next record.
void TVfhCaCordaneFileBlockExtensionsNorvath::ReadExpansionFields(TVfhCordaneExpansion* expansion,
                                                                  const TVfhCaFileBytes& bytes, size_t& position)
{
    TVfhCaFileRecord record(*this, GetClient());
    std::vector<TVfcDataContainer> held;
    // The same list must drive both the read and the loop below, because held values are matched
    // to fields by order alone.
    const TVfhCaFileFields fields = GetExpansionFields();
    record.Read(expansion, fields, bytes, position, &held);
    // Every module's record carries the panel's settings; the built-in
    // module's copy is the one that counts.
    if (expansion->Id != 1) return;
    size_t next = 0;
    // Walks the held fields in table order: TestPeriodGsm takes element 0, the three SMS flags 1
    // to 3, AlarmProtocol 4 and NonAlarmProtocol 5.
    for (const TVfhCaFileField& field : fields) {
        if (!field.Held) continue;
        TObject* target = record.Follow(expansion, field.Owner);
        // The value is taken before the test for a missing target. Were it skipped along with the
        // target, each later field would receive the value of the one before it.
        const TVfcDataContainer& value = held.at(next++);
        if (!target) continue;
        // A field with a code table is repacked as an 8-bit ordinal before it is stored; other
        // held values go in as they were read.
        if (field.Codes) {
            TVfcDataContainer code;
            TVfcDataAccessorOrdinal8U::Class()->Store(code, static_cast<std::uint64_t>(value.ToInteger()));
            record.StoreDirect(target, field.Name, code);
        } else {
            record.StoreDirect(target, field.Name, value);
        }
    }
}

// ---------------------------------------------------------------------------
// Sensors and remote controls

void TVfhCaCordaneFileBlockSensors::GetSelection(const ClassInfo*& instanceClass, TVfcInstanceFilter*& filter,
                                                 std::string& order)
{
    instanceClass = &TVfhCordaneSensor::StaticClassInfo();
    filter = MasterIs(&GetDevice());
    order = "Id";
}

// Layout: type word, number, zone number, number within the zone, serial as a MAC address.
// ReadRecord depends on this order.
void TVfhCaCordaneFileBlockSensors::WriteRecord(TObject* instance, TVfhCaFileBytes& buffer, size_t& position)
{
    auto* sensor = static_cast<TVfhCordaneSensor*>(instance);
    WriteWord(buffer, position, sensor->TypeId);
    WriteInteger(buffer, position, sensor->Id);
    // A sensor left without a zone is written with zone 0, which reads back
    // as no zone.
    WriteInteger(buffer, position, sensor->Zone ? sensor->Zone->Id : 0);
    WriteAttribute(sensor, "InZoneId", buffer, position);
    WriteMacAddress(buffer, position, sensor->Serial);
}

void TVfhCaCordaneFileBlockSensors::ReadRecord(const TVfhCaFileBytes& bytes, size_t& position)
{
    TVfcStorageAbstractClient& client = GetClient();
    TVfhCordane& panel = VfhCordaneFilePanel(GetDevice());
    const std::uint16_t type = ReadWord(bytes, position);
    const std::int32_t id = ReadInteger(bytes, position);
    // Type and number are needed to create the sensor, which is why they lead the record. The
    // remaining values are stored into the new object one by one.
    TVfhCordaneSensor* sensor = TVfhCordaneSensor::Create(&client, id, type, &panel);
    const std::int32_t zoneId = ReadInteger(bytes, position);
    // The record carries only the zone's number, so the zone itself must already be in the store
    // to be linked; otherwise the sensor is left without one.
    auto* zone = VfhCordaneFind<TVfhCordaneZone>(client, &panel, zoneId);
    TVfhCaFileRecord record(*this, client);
    record.StoreDirect(sensor, "Zone", TVfcDataAccessorInstance::FromValue(zone));
    ReadAttribute(sensor, "InZoneId", bytes, position);
    record.StoreDirect(sensor, "Serial", TVfcDataAccessorString::FromValue(ReadMacAddress(bytes, position)));
    client.UpdateInstance(sensor);
}

void TVfhCaCordaneFileBlockRemoteControls::GetSelection(const ClassInfo*& instanceClass,
                                                        TVfcInstanceFilter*& filter, std::string& order)
{
    instanceClass = &TVfhCordaneRemoteControl::StaticClassInfo();
    filter = MasterIs(&GetDevice());
    order = "Id";
}

void TVfhCaCordaneFileBlockRemoteControls::WriteRecord(TObject* instance, TVfhCaFileBytes& buffer,
                                                       size_t& position)
{
    auto* remote = static_cast<TVfhCordaneRemoteControl*>(instance);
    WriteWord(buffer, position, remote->TypeId);
    WriteInteger(buffer, position, remote->Id);
    WriteMacAddress(buffer, position, remote->Serial);
}

// Follows the sensor's pattern without a zone. The serial is read inside the store call and is the
// last item of the record, so nothing may be read after it.
void TVfhCaCordaneFileBlockRemoteControls::ReadRecord(const TVfhCaFileBytes& bytes, size_t& position)
{
    TVfcStorageAbstractClient& client = GetClient();
    const std::uint16_t type = ReadWord(bytes, position);
    const std::int32_t id = ReadInteger(bytes, position);
    TVfhCordaneRemoteControl* remote =
        TVfhCordaneRemoteControl::Create(&client, id, type, &VfhCordaneFilePanel(GetDevice()));
    TVfhCaFileRecord(*this, client)
        .StoreDirect(remote, "Serial", TVfcDataAccessorString::FromValue(ReadMacAddress(bytes, position)));
    client.UpdateInstance(remote);
}

void TVfhCaCordaneFileBlockRemoteControlKeys::GetSelection(const ClassInfo*& instanceClass,
                                                           TVfcInstanceFilter*& filter, std::string& order)
{
    instanceClass = &TVfhCordaneRemoteControlKey::StaticClassInfo();
    const TVfhNativeDevice* panel = &GetDevice();
    // A key has no Master of its own, so the panel is reached through the remote control that is
    // its Device. A key without a device, or on another kind of device, is left out before the
    // cast.
    filter = new TVfhCaFileFilter([panel](TObject* o) {
        TVfhNativeDevice* remote = static_cast<TVfhCordaneRemoteControlKey*>(o)->Device;
        return remote && remote->InheritsFrom(TVfhCordaneRemoteControl::StaticClassInfo()) &&
               static_cast<TVfhCordaneRemoteControl*>(remote)->Master == panel;
    });
    order = "Id";
}

void TVfhCaCordaneFileBlockRemoteControlKeys::WriteRecord(TObject* instance, TVfhCaFileBytes& buffer,
                                                          size_t& position)
{
    auto* key = static_cast<TVfhCordaneRemoteControlKey*>(instance);
    // The cast relies on GetSelection having let through only keys whose Device is a remote
    // control. Its number goes first because a key is found again by the pair of remote control
    // and key number.
    WriteInteger(buffer, position, static_cast<TVfhCordaneRemoteControl*>(key->Device)->Id);
    WriteInteger(buffer, position, key->Id);
    WriteByte(buffer, position, key->Action);
    // The target is written as a bare number, with 0 for none. Whether it means a group or an
    // output is not recorded; the reader works that out from the action.
    WriteInteger(buffer, position, key->ActionSource ? key->ActionSource->Id : 0);
}

// Updates a key that is already there and creates none. All four values are read before any
// decision, so a record that is passed over still moves the position to the next one.
void TVfhCaCordaneFileBlockRemoteControlKeys::ReadRecord(const TVfhCaFileBytes& bytes, size_t& position)
{
    TVfcStorageAbstractClient& client = GetClient();
    TVfhCordane& panel = VfhCordaneFilePanel(GetDevice());
    const std::int32_t remoteId = ReadInteger(bytes, position);
    const std::int32_t keyId = ReadInteger(bytes, position);
    const std::uint8_t action = ReadByte(bytes, position);
    const std::int32_t targetId = ReadInteger(bytes, position);
    // An action the model does not know has no place on a key.
    if (action >= std::size(kKeyTargets)) throw EVfhCaFileUnknownFormat();
    // The key number alone is not enough: the key must also sit on a remote control of this panel
    // with the number from the record.
    auto* key = VfhCaFileFind<TVfhCordaneRemoteControlKey>(client, keyId, [&](TVfhCordaneRemoteControlKey* k) {
        return k->Device && k->Device->InheritsFrom(TVfhCordaneRemoteControl::StaticClassInfo()) &&
               static_cast<TVfhCordaneRemoteControl*>(k->Device)->Master == &panel &&
               static_cast<TVfhCordaneRemoteControl*>(k->Device)->Id == remoteId;
    });
    // A record for a remote control or key that is not in the store is dropped without an error,
    // unlike an unknown action.
    if (!key) return;
    TVfhNativeDeviceItem* target = nullptr;
    // The action picks the class to search, so number 3 means output 3 with action 5 but group 3
    // with action 1. For an action without a target the number is ignored and the target stays
    // null.
    if (kKeyTargets[action] == GroupTarget)
        target = VfhCordaneFind<TVfhCordaneGroup>(client, &panel, targetId);
    else if (kKeyTargets[action] == OutputTarget)
        target = VfhCordaneFind<TVfhCordaneOutput>(client, &panel, targetId);
    key->SetAction(&client, action);
    // Stored even when null, so that a key doesn't keep a target belonging to its former action.
    TVfhCaFileRecord(*this, client).StoreDirect(key, "ActionSource", TVfcDataAccessorInstance::FromValue(target));
    client.UpdateInstance(key);
}

} // namespace Vek
