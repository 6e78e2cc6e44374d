/*
 * Implements what the native device classes share: serials and the identifiers derived from them,
 * random numbers, source states, announcements and log events. A device is looked up by an
 * identifier computed from its serial, so a new serial has to pass through ChangeSerial, which
 * keeps the lookup in step. Bus connections enter themselves in their master's list while they are
 * initialized, and commands find devices on the bus through that list. State and announcement
 * records carry flags that say which fields count. The log wait at the end follows the publish
 * events to tell a device that is still sending from one that has gone quiet.
 */
#include "Frameworks/Hardware/Native/Conventional/Management/Classes.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <random>

#include "Frameworks/Core/Rtl/ByteOrder.h"
#include "Frameworks/Core/Rtl/LogSink.h"
#include "Frameworks/Hardware/Native/Conventional/Management/Definitions.h"

namespace Vek {

// A serial of zeros counts as no serial at all; ChangeSerial relies on this to decide whether
// there is an identifier to add or remove.
bool VfhNativeSerialIsZero(const TVfhNativeSerial& serial) noexcept
{
    return std::all_of(serial.begin(), serial.end(), [](uint8_t b) { return b == 0; });
}

// Packs the six bytes with the lowest first and sets bit 56, so the result is never 0. The serial
// 1, 2, 3, 4, 5, 6 gives 0x04030201 as the low half and 0x01000605 as the high half, together
// 0x0100060504030201.
uint64_t VfhNativeSerialIdentifier(const TVfhNativeSerial& serial) noexcept
{
    const uint64_t high = uint64_t(LoadLE16(serial.data() + 4)) | 0x01000000u;
    return uint64_t(LoadLE32(serial.data())) | (high << 32);
}

namespace {

// Guards the one generator shared by all threads, as drawing from it changes its state.
std::mutex RandomMutex;

// Seeded once, on the first call. The language protects only that construction, so callers must
// hold RandomMutex for as long as they use the returned reference.
std::mt19937& RandomGenerator()
{
    static std::mt19937 generator{std::random_device{}()};
    return generator;
}

} // namespace

uint32_t VfhNativeRandom()
{
    std::lock_guard lock(RandomMutex);
    return static_cast<uint32_t>(RandomGenerator()());
}

void VfhNativeRandomBytes(uint8_t* bytes, size_t count)
{
    std::lock_guard lock(RandomMutex);
    auto& generator = RandomGenerator();
    // One draw for each byte, of which the top eight bits are used. A count of 0 leaves the buffer
    // untouched.
    for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(generator() >> 24);
}

// Turns the flat table of 128 entries into 8 rows of 16; row 2, column 3 comes from entry 2 * 16 +
// 3 = 35.
TVfcGostSBoxes VfhGostRows(const TVfhGostSBox& table) noexcept
{
    TVfcGostSBoxes rows{};
    for (size_t r = 0; r < 8; ++r)
        for (size_t i = 0; i < 16; ++i) rows[r][i] = table[r * 16 + i];
    return rows;
}

// ---------------------------------------------------------------------------

TVfhNativeMcDevice::TVfhNativeMcDevice(TVfhMcManager* manager, const TVfhNativeSerial& serial, uint16_t type)
    : TVfhMcDevice(manager), FSerial(serial), FType(type)
{
}

void TVfhNativeMcDevice::InternalInitialize()
{
    TVfhMcDevice::InternalInitialize();
    // A device created without a serial gets no identifier here; ChangeSerial adds it once the
    // serial is known.
    if (HasSerial()) AddIdentifier(VfhNativeSerialIdentifier(FSerial));
}

// Sets a serial that was unknown or confirms the known one, but does not replace it: a zero serial
// or a different one throws, with both serials in the text. Confirming posts no event, because
// ChangeSerial then returns false.
void TVfhNativeMcDevice::SetSerial(TVfhNativeMcDevice* device, const TVfhNativeSerial& serial)
{
    if (VfhNativeSerialIsZero(serial) || (device->HasSerial() && device->FSerial != serial))
        throw EAssertionFailed(__FILE__, __LINE__, MacAddressToText(device->FSerial) + ", " + MacAddressToText(serial));
    if (device->ChangeSerial(serial)) TVfhMcEvent::Post<TVfhNativeMcEventDeviceSerialChanged>(device, serial);
}

// Replaces, removes or adds the identifier, depending on which of the two serials is set, and
// returns false if nothing changes. Both being unset cannot get past the first test, since they
// are equal. FSerial is assigned last because the old identifier is still computed from it.
bool TVfhNativeMcDevice::ChangeSerial(const TVfhNativeSerial& serial)
{
    if (serial == FSerial) return false;
    const bool oldSet = HasSerial();
    const bool newSet = !VfhNativeSerialIsZero(serial);
    if (oldSet && newSet)
        ChangeIdentifier(VfhNativeSerialIdentifier(FSerial), VfhNativeSerialIdentifier(serial));
    else if (oldSet)
        RemoveIdentifier(VfhNativeSerialIdentifier(FSerial));
    else if (newSet)
        AddIdentifier(VfhNativeSerialIdentifier(serial));
    FSerial = serial;
    return true;
}

void TVfhNativeMcDevice::SetVersion(TVfhNativeMcDevice* device, uint16_t version)
{
    if (device->FVersion == version) return;
    device->FVersion = version;
    // Posted after the field is stored, so a handler that asks the device finds the new version.
    TVfhMcEvent::Post<TVfhNativeMcEventDeviceVersionChanged>(device, version);
}

TVfhMcDevice* TVfhNativeMcDevice::FindBySerial(const TVfhMcDeviceManager* manager, const TVfhNativeSerial& serial)
{
    return manager->FindDevice(VfhNativeSerialIdentifier(serial));
}

// Takes the first host in the manager's list that has a serial and passes over hosts without one.
// The output is written only when the result is true.
bool TVfhNativeMcDevice::FindHost(const TVfhMcDeviceManager* manager, TVfhNativeSerial& serial)
{
    for (TVfhMcObjectExternalOwned* owned : manager->Objects()) {
        if (!owned->Is<TVfhNativeMcHost>()) continue;
        auto* host = static_cast<TVfhNativeMcHost*>(owned);
        if (!host->HasSerial()) continue;
        serial = host->Serial();
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------

TVfhNativeMcBusConnection::TVfhNativeMcBusConnection(TVfhNativeMcDeviceMaster* master, TVfhMcDevice* device,
                                                     uint8_t busId, uint32_t watchdogMs)
    : TVfhMcConnection(device, watchdogMs), FMaster(master), FBusId(busId)
{
    // The methods below use FMaster without testing it, so it has to be set and alive from the
    // start.
    VFC_ASSERT(master && master->IsAlive());
}

void TVfhNativeMcBusConnection::InternalInitialize()
{
    TVfhMcConnection::InternalInitialize();
    FMaster->FBusConnections.push_back(this);
    // Remembers that the entry exists, so that finalizing a connection that was never initialized
    // does not touch the master's list.
    FListed = true;
}

void TVfhNativeMcBusConnection::InternalFinalize()
{
    // Done before the base class finalizes, so the master does not list a connection that is
    // already being taken down.
    if (FListed) std::erase(FMaster->FBusConnections, this);
    FListed = false;
    TVfhMcConnection::InternalFinalize();
}

void TVfhNativeMcDeviceMaster::CollectDependents(TVfhMcExternalArray& items)
{
    TVfhNativeMcDevice::CollectDependents(items);
    // The pointers are copied, so the caller's array stays intact when a connection later removes
    // itself from FBusConnections.
    items.insert(items.end(), FBusConnections.begin(), FBusConnections.end());
}

// Returns null if the command has no connection, if its device is not a master or if no entry has
// this bus id. The class test has to precede the cast; with duplicate ids the first entry wins.
TVfhNativeMcBusConnection* TVfhNativeMcProtocolCommand::FindBusConnection(uint8_t busId) const
{
    TVfhMcConnectionLocal* connection = Connection();
    if (!connection || !connection->Device()->Is<TVfhNativeMcDeviceMaster>()) return nullptr;
    for (TVfhNativeMcBusConnection* c : static_cast<TVfhNativeMcDeviceMaster*>(connection->Device())->BusConnections())
        if (c->BusId() == busId) return c;
    return nullptr;
}

TVfhMcDevice* TVfhNativeMcProtocolCommand::FindBusDevice(uint8_t busId) const
{
    TVfhNativeMcBusConnection* c = FindBusConnection(busId);
    return c ? c->Device() : nullptr;
}

// ---------------------------------------------------------------------------

void TVfhNativeMcSourceState::Init(uint8_t kind, uint32_t number) noexcept
{
    *this = TVfhNativeMcSourceState{};
    // The assignment above has reset the whole record, so flags, states and text of an earlier use
    // do not carry over.
    Kind = kind;
    Number = number;
}

// Sets or clears one of 40 bits spread over five bytes; higher numbers are ignored instead of
// writing past the array. Member 10 is bit 2 of byte 1, mask 0x04. HasStates is not raised here,
// and without it SameAs skips the bits.
void TVfhNativeMcSourceState::SetState(uint32_t member, bool on) noexcept
{
    if (member >= 40) return;
    const uint8_t bit = uint8_t(1u << (member % 8));
    if (on)
        States[member / 8] |= bit;
    else
        States[member / 8] &= uint8_t(~bit);
}

bool TVfhNativeMcSourceState::SameAs(const TVfhNativeMcSourceState& o) const noexcept
{
    // Once the flags are known to be equal, testing them on one side is enough below. A field
    // whose flag is off is not compared, as its content has no meaning.
    if (Flags != o.Flags || Kind != o.Kind || Number != o.Number) return false;
    if ((Flags & HasStates) && std::memcmp(States, o.States, sizeof States) != 0) return false;
    if ((Flags & HasValue32a) && Value32a != o.Value32a) return false;
    if ((Flags & HasValue32b) && Value32b != o.Value32b) return false;
    if ((Flags & HasAuxStates) && std::memcmp(AuxStates, o.AuxStates, sizeof AuxStates) != 0) return false;
    return true;
}

void SetStateText(TVfhNativeMcSourceState& state, const uint8_t* bytes, uint32_t length)
{
    state.Flags |= TVfhNativeMcSourceState::HasText;
    if (length > TVfhNativeMcSourceState::MaxText) {
        // Logged before the length is cut, so the message still holds the full text.
        LogMessage(0, "State text is being trunctated: " +
                          std::string(reinterpret_cast<const char*>(bytes), length));
        length = TVfhNativeMcSourceState::MaxText;
    }
    state.TextLength = static_cast<uint8_t>(length);
    // An empty text counts as given, but there is nothing to copy, and memcpy must not get a null
    // pointer even for zero bytes.
    if (length) std::memcpy(state.Text, bytes, length);
}

// Publishes only the states that have no equal in current, then makes current a copy of newStates.
// With A and B known and B and C arriving, C is posted and B and C are kept. A vanishes without an
// event and would be posted again on its return.
void PublishSourceStates(TVfhMcObjectExternal* target, TVfhNativeMcSourceStateArray& current,
                         const TVfhNativeMcSourceStateArray& newStates)
{
    std::vector<TVfhNativeMcSourceState> appended;
    for (const TVfhNativeMcSourceState& s : newStates) {
        const bool known = std::any_of(current.begin(), current.end(), [&](const auto& c) { return c.SameAs(s); });
        if (!known) appended.push_back(s);
    }
    if (!appended.empty()) TVfhMcEvent::Post<TVfhNativeMcEventSourceStatePublish>(target, uint8_t(0), std::move(appended));
    // Emptied before the copy, so newStates must not be the same array as current.
    current.Clear();
    for (const TVfhNativeMcSourceState& s : newStates) current.Add(s);
}

// ---------------------------------------------------------------------------

void TVfhNativeMcDeviceAnnouncement::SetBusId(uint8_t busId) noexcept
{
    BusId = busId;
    // The flag tells a bus id of 0 from one that was never given; the other setters do the same
    // for their fields.
    Flags |= HasBusId;
}

void TVfhNativeMcDeviceAnnouncement::SetText(const uint8_t* bytes, uint32_t length) noexcept
{
    // Longer text is cut without a message, unlike in SetStateText.
    length = std::min(length, MaxText);
    TextLength = static_cast<uint8_t>(length);
    if (length) std::memcpy(Text, bytes, length);
    Flags |= HasText;
}

void TVfhNativeMcDeviceAnnouncement::SetSerial(const TVfhNativeSerial& serial) noexcept
{
    Serial = serial;
    Flags |= HasSerial;
}

void TVfhNativeMcDeviceAnnouncement::SetType(uint16_t type) noexcept
{
    Type = type;
    Flags |= HasType;
}

void TVfhNativeMcDeviceAnnouncement::SetVersion(uint16_t version) noexcept
{
    Version = version;
    Flags |= HasVersion;
}

TVfhNativeMcEventDeviceAnnounce::TVfhNativeMcEventDeviceAnnounce(TVfhMcObjectExternal* target,
                                                                 const TVfhNativeMcDeviceAnnouncement& record,
                                                                 const TVfhNativeMcSourceState* states, uint32_t count)
    : TVfhMcEventExternal(target), Record(record)
{
    // A null pointer or a count of 0 leaves the flags as the caller passed them.
    if (states && count) {
        States.assign(states, states + count);
        Record.Flags |= TVfhNativeMcDeviceAnnouncement::HasStates;
    }
    // Done last and in every case, so the record shows the event's own states and not what the
    // passed record held there.
    Record.States = States;
}

// ---------------------------------------------------------------------------

// ---------------------------------------------------------------------------
// Log publish event

TVfhNativeMcEventLogPublish::TVfhNativeMcEventLogPublish(TVfhMcConnectionLocal* connection, TObject* source,
                                                         TVfhNativeMcLogRecords records, TCompletion completion)
    : TVfhMcEventExternal(connection,
                          completion ? TVfhMcEventCallback([c = std::move(completion)](TVfhMcEventExternal& e) {
                              // Success takes both delivery and an empty error text; the text is
                              // passed on either way. Without a completion the base class gets an
                              // empty callback, not a wrapper around nothing.
                              c(e.Delivered() && e.ErrorText().empty(), e.ErrorText());
                          })
                                     : TVfhMcEventCallback()),
      Records(std::move(records)), FSource(source)
{
}

bool TVfhNativeMcEventLogPublish::CallBackOnFailure() const
{
    return FSource && FSource->InheritsFrom(TVfhMcProtocolTask::StaticClassInfo());
}

// Adds a condition to the base test: if a native protocol task is the source, its job must exist
// and be alive too. Other sources, or none, add nothing. The class test is needed before the cast
// that reaches Job().
bool TVfhNativeMcEventLogPublish::IsTargetAlive() const
{
    if (!TVfhMcEventExternal::IsTargetAlive()) return false;
    if (FSource && FSource->InheritsFrom(TVfhNativeMcProtocolTask::StaticClassInfo())) {
        TVfhMcJob* job = static_cast<TVfhNativeMcProtocolTask*>(FSource)->Job();
        return job && job->IsAlive();
    }
    return true;
}

// Waits for the log-empty event of the command's device, with the connection's reply timeout as
// the limit. The command must already have a connection, as it is used right here.
TVfhNativeMcTaskLogWaitEmpty::TVfhNativeMcTaskLogWaitEmpty(TVfhMcProtocolCommand* command)
    : TVfhMcTaskWait(TVfhNativeMcEventLogEmpty::StaticClassInfo(), command->Connection()->ReplyTimeout()),
      FDevice(command->Connection()->Device())
{
}

bool TVfhNativeMcTaskLogWaitEmpty::Matches(TVfhMcEvent& event)
{
    // The same event from another device does not end the wait.
    return event.Is<TVfhNativeMcEventLogEmpty>() && static_cast<TVfhNativeMcEventLogEmpty&>(event).Device == FDevice;
}

void TVfhNativeMcTaskLogWaitEmpty::Executing()
{
    TVfhMcTaskWait::Executing();
    // If the base class has already moved the task out of this state, there is no wait left to
    // prolong and no subscription is made.
    if (FState != vfhTaskExecuted) return;
    FPublishSubscription = Manager()->Subscribe(TVfhNativeMcEventLogPublish::StaticClassInfo(), [this](TVfhMcEvent& event) {
        auto& publish = static_cast<TVfhNativeMcEventLogPublish&>(event);
        // Records from this device show that it is still sending, so the timer starts anew. With a
        // timeout of 200, publishes at 150 and 300 move the end to 350 and then to 500.
        if (FState == vfhTaskExecuted && publish.Connection() && publish.Connection()->Device() == FDevice)
            StartTimer();
    });
}

void TVfhNativeMcTaskLogWaitEmpty::Finished()
{
    // The handler captured this task, so it must be gone before the task is. The test covers a
    // task that finished without ever subscribing.
    if (FPublishSubscription.Assigned() && Manager()) Manager()->Unsubscribe(FPublishSubscription);
    TVfhMcTaskWait::Finished();
}

} // namespace Vek
