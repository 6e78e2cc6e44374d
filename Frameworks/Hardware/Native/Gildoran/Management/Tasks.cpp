/*
 * Builds the requests of the device commands, matches and decodes their replies, and joins single
 * commands into longer jobs. A simple task fills its payload in the constructor, or in
 * PrepareRequest when the content is known only at sending time; the base class then recognises
 * the reply by its opcode and ProcessReply decodes it. The chunk helpers split memory ranges to
 * fit the payload and the pages. Composite tasks put simple ones in a fixed order, and some of
 * these share data through plain pointers, so the order and lifetime of the children matter.
 */
#include "Frameworks/Hardware/Native/Gildoran/Management/Tasks.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Frameworks/Core/Rtl/ByteOrder.h"
#include "Frameworks/Core/Rtl/Crc.h"
#include "Frameworks/Hardware/Native/Conventional/Management/DeviceDateTime.h"

namespace Vek {

// ---------------------------------------------------------------------------
// Chunks

TVfhGildoranMemoryChunks::TVfhGildoranMemoryChunks(uint32_t address, uint32_t total, uint32_t pageSize, uint32_t max)
    : Address(address), PageSize(pageSize), Remaining(total), Max(max)
{
    // With a maximum of zero, Next would return empty chunks for ever, because Remaining would not
    // shrink.
    VFC_ASSERT(max > 0);
}

// Steps past the previous chunk first and then sizes the new one, so the fields describe a chunk
// only after a call that returned true. Example: address 112, total 100, page 64, maximum 50 gives
// lengths 16, 50, 14 and 20; the first and third stop at a page end, the second at the maximum.
bool TVfhGildoranMemoryChunks::Next()
{
    Address += Length;
    Offset += Length;
    Remaining -= Length;
    if (Remaining == 0) {
        // A zero length makes further calls harmless: they move nothing and return false again.
        Length = 0;
        return false;
    }
    Length = std::min(Remaining, Max);
    // A page size of zero means no page limits, and it also has to be kept away from the modulo.
    if (PageSize) Length = std::min(Length, PageSize - Address % PageSize);
    return true;
}

// Walks a throwaway copy of the same split, so the result agrees with a later walk using the same
// arguments. A total of zero gives zero.
uint32_t TVfhGildoranMemoryChunks::Count(uint32_t address, uint32_t total, uint32_t pageSize, uint32_t max)
{
    TVfhGildoranMemoryChunks c(address, total, pageSize, max);
    uint32_t n = 0;
    while (c.Next()) ++n;
    return n;
}

TVfhGildoranFirmwareChunks::TVfhGildoranFirmwareChunks(const TVfhNativeMdFirmwareBlock& block, uint32_t pageSize,
                                                       uint32_t max)
{
    HeaderLength = block.Type < 2 ? 16 : 32;
    // The header length is subtracted from the block size below; a shorter block would wrap round
    // to a huge unsigned length.
    VFC_ASSERT(block.Data.size() >= HeaderLength);
    // The checksum covers the whole block, header included, although the header is not part of the
    // chunk list.
    Crc = TVfcHashCrc16::Instance().Calculate(block.Data.data(), uint32_t(block.Data.size()));
    // Chunk addresses start at the block address, as if there were no header, while the data
    // offsets already skip it. With a 32-byte header and address 0x1000 the first chunk has
    // address 0x1000 and offset 32; the user of the list adds the header length to the address.
    TVfhGildoranMemoryChunks c(block.Address, uint32_t(block.Data.size()) - HeaderLength, pageSize, max);
    while (c.Next()) Chunks.push_back({c.Address, HeaderLength + c.Offset, c.Length});
}

// ---------------------------------------------------------------------------
// Base task

TVfhGildoranMcTask::TVfhGildoranMcTask(TVfhGildoranMcProtocol* protocol) : TVfhNativeMcProtocolTask(protocol) {}

// Gives 0 when there is no connection or the device is of another class, so callers need no check
// of their own.
uint16_t TVfhGildoranMcTask::DeviceType() const
{
    const TVfhMcConnectionLocal* connection = LocalConnection();
    if (!connection) return 0;
    TVfhMcDevice* device = connection->Device();
    return device->InheritsFrom(TVfhNativeMcDevice::StaticClassInfo()) ? static_cast<TVfhNativeMcDevice*>(device)->Type()
                                                                        : 0;
}

// Adds to the payload already present, so SetRequest has to come first. The size is checked before
// the copy, and a length of zero skips the copy, so the data pointer may then be null.
void TVfhGildoranMcTask::AppendRequest(const uint8_t* data, uint32_t length)
{
    const uint32_t at = Request().PayloadLength;
    VFC_ASSERT(at + length <= VfhMcFrameBufferSize);
    if (length) std::memcpy(PayloadBuffer() + at, data, length);
    SetPayloadLength(at + length);
}

bool TVfhGildoranMcTask::ReplyReceived(const TVfhMcReply& reply)
{
    // A refusal without its reason byte is a garbled reply, not a refusal.
    if (Phase() == vfhPhaseWaiting && reply.DataLength == 1 && reply.Data[0] == VfhGildoranRefusal &&
        !IsExpectedReply(reply)) {
        Fail(vfhErrBadReply, {"Reply packet too short. Expected at least: ", 2, ", received: ", 1});
        return true;
    }
    return TVfhNativeMcProtocolTask::ReplyReceived(reply);
}

// Besides answering, it stores the reason code and the refused mark for later queries. The reason
// text is two hex digits, for example 0A for 10.
bool TVfhGildoranMcTask::IsRefusal(const TVfhMcReply& reply, std::string& reason)
{
    if (reply.DataLength < 2 || reply.Data[0] != VfhGildoranRefusal) return false;
    FReason = reply.Data[1];
    FRefused = true;
    char text[4];
    std::snprintf(text, sizeof text, "%02X", unsigned(FReason));
    reason = text;
    return true;
}

bool TVfhGildoranMcTask::IsExpectedReply(const TVfhMcReply& reply)
{
    return reply.DataLength >= 1 && reply.Data[0] == GetReplyOpcode();
}

// Clears the refusal, so that a task run again does not show the reason of its previous run.
void TVfhGildoranMcTask::Resetting(TVfhMcTaskState previous)
{
    FReason = 0;
    FRefused = false;
    TVfhNativeMcProtocolTask::Resetting(previous);
}

// The reply is wrapped: 0x92, the device type low byte first, then the real opcode. For type
// 0x0155 it begins 0x92, 0x55, 0x01. The length test comes first because it guards the reads after
// it.
bool TVfhGildoranMcTaskSpecificGet::IsExpectedReply(const TVfhMcReply& reply)
{
    return reply.DataLength >= 4 && reply.Data[0] == 0x92 && LoadLE16(reply.Data + 1) == DeviceType() &&
           reply.Data[3] == GetReplyOpcode();
}

// ---------------------------------------------------------------------------
// Leaves

TVfhGildoranMcTaskTypeGet::TVfhGildoranMcTaskTypeGet(TVfhGildoranMcProtocol* protocol, bool publish)
    : TVfhGildoranMcTask(protocol), FPublish(publish)
{
    SetRequest({0x02});
}

// The two words have different byte orders: the type is low byte first, the version high byte
// first. 0x55, 0x00, 0x01, 0x02 gives type 0x55 and version 0x0102.
bool TVfhGildoranMcTaskTypeGet::ProcessReply(const TVfhMcReply& reply)
{
    FType = LoadLE16(reply.Data + 1);
    FVersion = LoadBE16(reply.Data + 3);
    if (FPublish) {
        TVfhMcDevice* device = LocalConnection()->Device();
        VFC_ASSERT(device->InheritsFrom(TVfhNativeMcDevice::StaticClassInfo()));
        TVfhMcEvent::Post<TVfhNativeMcEventTypePublish>(device, FType, FVersion);
    }
    return true;
}

TVfhGildoranMcTaskStateGet::TVfhGildoranMcTaskStateGet(TVfhGildoranMcProtocol* protocol, bool publish)
    : TVfhGildoranMcTask(protocol), FPublish(publish)
{
    SetRequest({0x04});
}

bool TVfhGildoranMcTaskStateGet::ProcessReply(const TVfhMcReply& reply)
{
    // Parsing skips the opcode byte. Whether station states carry an index depends on the protocol
    // object, so the same bytes can decode differently on another link.
    FStates.Clear();
    if (!TVfhGildoranMcProtocol::ParseStateReport(reply.Data + 1, reply.DataLength - 1, FStates,
                                                  Gildoran()->StationStateIndexed())) {
        Log("Corrupted state report", VfhLogError);
        return false;
    }
    // The states are copied into the event, so it does not depend on this task's array. An empty
    // report is a success but posts nothing.
    if (FPublish && FStates.Count > 0)
        TVfhMcEvent::Post<TVfhNativeMcEventSourceStatePublish>(
            LocalConnection()->Device(), uint8_t(0), std::vector<TVfhNativeMcSourceState>(FStates.begin(), FStates.end()));
    return true;
}

// Takes the first record of kind 0 that carries a 64-bit value and keeps its low 32 bits. When
// none is found, the caller's variable is left as it was.
bool TVfhGildoranMcTaskStateGet::FindLogPosition(uint32_t& position) const
{
    for (const auto& s : FStates)
        if (s.Kind == 0 && (s.Flags & s.HasValue64)) {
            position = static_cast<uint32_t>(s.Value64);
            return true;
        }
    return false;
}

void TVfhGildoranMcTaskStateGet::Resetting(TVfhMcTaskState previous)
{
    FStates.Clear();
    TVfhGildoranMcTask::Resetting(previous);
}

// The states are encoded right here, so the caller's array need not outlive the constructor.
TVfhGildoranMcTaskStateSet::TVfhGildoranMcTaskStateSet(TVfhGildoranMcProtocol* protocol,
                                                       const TVfhNativeMcSourceState* states, uint32_t count)
    : TVfhGildoranMcTask(protocol)
{
    SetRequest({0x2E});
    const std::vector<uint8_t> encoded = TVfhGildoranMcProtocol::EncodeStateSet(states, count);
    AppendRequest(encoded.data(), uint32_t(encoded.size()));
}

TVfhGildoranMcTaskEepromGet::TVfhGildoranMcTaskEepromGet(TVfhGildoranMcProtocol* protocol, uint32_t address,
                                                         uint32_t count, uint8_t* destination)
    : TVfhGildoranMcTask(protocol), FAddress(address), FCount(count), FDestination(destination)
{
    // The request has one byte for the count and three for the address, low byte first. Reading 16
    // bytes at 0x012345 is sent as 0x0E, 0x45, 0x23, 0x01, 0x10.
    VFC_ASSERT(count >= 1 && count <= 255 && address <= 0xFFFFFF);
    SetRequest({0x0E, uint8_t(address), uint8_t(address >> 8), uint8_t(address >> 16), uint8_t(count)});
}

bool TVfhGildoranMcTaskEepromGet::ProcessReply(const TVfhMcReply& reply)
{
    // Without a destination from the caller the task allocates its own buffer once and reuses it
    // on later runs. A destination passed in must hold FCount bytes and live until the reply has
    // been processed.
    if (!FDestination) {
        FOwn.reset(new uint8_t[FCount]);
        FDestination = FOwn.get();
    }
    std::memcpy(FDestination, reply.Data + 1, FCount);
    return true;
}

TVfhGildoranMcTaskDateTimeSet::TVfhGildoranMcTaskDateTimeSet(TVfhGildoranMcProtocol* protocol, bool utc)
    : TVfhGildoranMcTask(protocol), FUtc(utc)
{
}

// The clock record is made here and not in the constructor, so time spent waiting in a queue does
// not make it stale.
void TVfhGildoranMcTaskDateTimeSet::PrepareRequest(uint8_t& verdict)
{
    uint8_t record[kDeviceClockRecordSize];
    MakeDeviceClockRecord(record, FUtc);
    SetRequest({0x22});
    AppendRequest(record, sizeof record);
    TVfhGildoranMcTask::PrepareRequest(verdict);
}

TVfhGildoranMcTaskFactorySettingsSet::TVfhGildoranMcTaskFactorySettingsSet(TVfhGildoranMcProtocol* protocol)
    : TVfhGildoranMcTask(protocol)
{
    SetRequest({0xA0});
}

TVfhGildoranMcTaskReboot::TVfhGildoranMcTaskReboot(TVfhGildoranMcProtocol* protocol) : TVfhGildoranMcTask(protocol)
{
    SetRequest({0xA1});
}

// The sub-commands used in this unit are 1 to read records, 3 to confirm them with their count, 4
// to report that publishing failed and 5 to lock the log.
TVfhGildoranMcTaskLogGet::TVfhGildoranMcTaskLogGet(TVfhGildoranMcProtocol* protocol, uint8_t subCommand)
    : TVfhGildoranMcTask(protocol)
{
    SetRequest({protocol->GetLogRequestOpcode(), subCommand});
}

bool TVfhGildoranMcTaskLogGet::ProcessReply(const TVfhMcReply& reply)
{
    FMore = false;
    // The parser gets the reply with its opcode, unlike the state report above, because the opcode
    // tells which record form follows.
    if (!Gildoran()->ParseLogReply(reply.Data, reply.DataLength, FRecords, FMore, kDeviceBaseYear)) {
        // Drops whatever was decoded before the error, so a following publish task cannot pass on
        // half a reply.
        FRecords.clear();
        FMore = false;
        Log("Corrupted log reply", VfhLogError);
        return false;
    }
    return true;
}

TVfhGildoranMcTaskLogLock::TVfhGildoranMcTaskLogLock(TVfhGildoranMcProtocol* protocol) : TVfhGildoranMcTask(protocol)
{
    SetRequest({protocol->GetLogRequestOpcode(), 5});
}

// The source is not owned. It has to stay alive and to have run before this task, which holds when
// both sit in one block with the source first.
TVfhGildoranMcTaskLogPublish::TVfhGildoranMcTaskLogPublish(TVfhGildoranMcTaskLogGet* source)
    : TVfhGildoranMcTask(source->Gildoran()), FSource(source)
{
}

// Tells an answer still on its way that the task is gone.
TVfhGildoranMcTaskLogPublish::~TVfhGildoranMcTaskLogPublish() { *FAlive = false; }

// Sends nothing to the device yet: it posts the records and waits for the receiver's answer. The
// device is told to go on only once it is known whether the records were taken.
void TVfhGildoranMcTaskLogPublish::Executing()
{
    std::weak_ptr<bool> alive = FAlive;
    TVfhMcEvent::Post<TVfhNativeMcEventLogPublish>(
        LocalConnection(), this, FSource->Records(), [this, alive](bool success, const std::string& reason) {
            // The answer may come after the task was deleted, so this is touched only if the token
            // still exists and is true. The state test drops an answer that arrives when the task
            // is no longer executing, for instance after a cancel.
            const auto token = alive.lock();
            if (token && *token && State() == vfhTaskExecuted) Published(success, reason);
        });
}

void TVfhGildoranMcTaskLogPublish::Published(bool success, const std::string& reason)
{
    const uint8_t opcode = Gildoran()->GetLogRequestOpcode();
    if (success) {
        // The count is sent in two bytes, low byte first: 300 records become 0x2C, 0x01.
        const uint16_t count = static_cast<uint16_t>(FSource->Records().size());
        SetRequest({opcode, 3, uint8_t(count), uint8_t(count >> 8)});
    } else {
        Log("Log publish failed. Reason: " + reason, VfhLogError);
        SetRequest({opcode, 4});
    }
    // This is the base step that Executing held back; from here the task runs like an ordinary
    // request.
    TVfhGildoranMcTask::Executing();
}

TVfhGildoranMcTaskFirmwareUpdateStart::TVfhGildoranMcTaskFirmwareUpdateStart(TVfhGildoranMcProtocol* protocol)
    : TVfhGildoranMcTask(protocol)
{
    SetRequest({0xBA, 1});
}

TVfhGildoranMcTaskFirmwareUpdateData::TVfhGildoranMcTaskFirmwareUpdateData(TVfhGildoranMcProtocol* protocol,
                                                                           uint32_t offset, uint32_t length,
                                                                           const uint8_t* data)
    : TVfhGildoranMcTask(protocol)
{
    // Opcode, sub-command and a three-byte offset make five bytes before the data, so at most the
    // maximum payload less five is left for it.
    SetRequest({0xBA, 2, uint8_t(offset), uint8_t(offset >> 8), uint8_t(offset >> 16)});
    AppendRequest(data, length);
}

TVfhGildoranMcTaskFirmwareUpdateCrc::TVfhGildoranMcTaskFirmwareUpdateCrc(TVfhGildoranMcProtocol* protocol, uint16_t crc)
    : TVfhGildoranMcTask(protocol)
{
    SetRequest({0xBA, 3, uint8_t(crc), uint8_t(crc >> 8)});
}

TVfhGildoranMcTaskInitialSettingsGet::TVfhGildoranMcTaskInitialSettingsGet(TVfhGildoranMcProtocol* protocol)
    : TVfhGildoranMcTask(protocol)
{
    SetRequest({0xB6});
}

bool TVfhGildoranMcTaskInitialSettingsGet::ProcessReply(const TVfhMcReply& reply)
{
    // Starts from empty settings, so that fields from an earlier reply do not remain when the new
    // one lacks them.
    FSettings = TVfhGildoranInitialSettings();
    return TVfhGildoranMcProtocol::DecodeInitialSettings(FSettings, reply.Data + 1, reply.DataLength - 1,
                                                         [this](const std::string& line, uint8_t level) {
                                                             Log(line, level);
                                                         });
}

void TVfhGildoranMcTaskInitialSettingsGet::Resetting(TVfhMcTaskState previous)
{
    FSettings = TVfhGildoranInitialSettings();
    TVfhGildoranMcTask::Resetting(previous);
}

TVfhGildoranMcTaskInitialSettingsSet::TVfhGildoranMcTaskInitialSettingsSet(TVfhGildoranMcProtocol* protocol)
    : TVfhGildoranMcTask(protocol)
{
}

void TVfhGildoranMcTaskInitialSettingsSet::PrepareRequest(uint8_t& verdict)
{
    // Setup mode alone is not something to write. With no other field flagged the task succeeds at
    // once and nothing is sent.
    if ((Settings.Flags & ~uint32_t(TVfhGildoranInitialSettings::HasSetupMode)) == 0) {
        verdict = vfhTaskSucceeded;
        return;
    }
    // Built at this point because Settings is filled in by the owner after construction.
    SetRequest({0xB5});
    const std::vector<uint8_t> encoded = TVfhGildoranMcProtocol::EncodeInitialSettings(Settings);
    AppendRequest(encoded.data(), uint32_t(encoded.size()));
    TVfhGildoranMcTask::PrepareRequest(verdict);
}

TVfhGildoranMcTaskTransit::TVfhGildoranMcTaskTransit(TVfhGildoranMcProtocol* protocol, uint16_t busId,
                                                     uint8_t innerOpcode)
    : TVfhGildoranMcTask(protocol), FBusId(busId), FBySerial(false)
{
    BuildHeader(innerOpcode);
}

TVfhGildoranMcTaskTransit::TVfhGildoranMcTaskTransit(TVfhGildoranMcProtocol* protocol, const TVfhNativeSerial& serial,
                                                     uint8_t innerOpcode)
    : TVfhGildoranMcTask(protocol), FSerial(serial), FBySerial(true)
{
    BuildHeader(innerOpcode);
}

// A given serial wins and the bus id is then set to 0; a null serial selects addressing by bus id.
// The serial is copied, so the pointer is needed only during the call.
TVfhGildoranMcTaskTransit::TVfhGildoranMcTaskTransit(TVfhGildoranMcProtocol* protocol, uint16_t busId,
                                                     const TVfhNativeSerial* serial, uint8_t innerOpcode)
    : TVfhGildoranMcTask(protocol), FSerial(serial ? *serial : TVfhNativeSerial{}), FBusId(serial ? 0 : busId),
      FBySerial(serial != nullptr)
{
    BuildHeader(innerOpcode);
}

// Wraps an inner command for a device behind this one. By serial the header is 8 bytes (opcode,
// six serial bytes, inner opcode), by bus id it is 4. Derived tasks append their data after it.
void TVfhGildoranMcTaskTransit::BuildHeader(uint8_t innerOpcode)
{
    if (FBySerial) {
        SetRequest({0x95});
        AppendRequest(FSerial.data(), 6);
        AppendRequest(&innerOpcode, 1);
    } else {
        SetRequest({0xD9, uint8_t(FBusId), uint8_t(FBusId >> 8), innerOpcode});
    }
}

// The address is compared as well as both opcodes, so an answer from another device on the bus is
// not taken for this one. The length tests also make sure that the inner opcode and at least one
// more position of the header exist before they are read.
bool TVfhGildoranMcTaskTransitGet::IsExpectedReply(const TVfhMcReply& reply)
{
    const uint8_t* r = reply.Data;
    if (FBySerial)
        return reply.DataLength > 7 && r[0] == 0x96 && std::memcmp(r + 1, FSerial.data(), 6) == 0 &&
               r[7] == GetReplyOpcode();
    return reply.DataLength > 3 && r[0] == 0xDA && LoadLE16(r + 1) == FBusId && r[3] == GetReplyOpcode();
}

// Removes the wrapper, so derived tasks see only the data after the inner opcode.
bool TVfhGildoranMcTaskTransitGet::ProcessReply(const TVfhMcReply& reply)
{
    const uint32_t header = HeaderLength();
    return ProcessTransitReply(reply.Data + header, reply.DataLength - header);
}

// ---------------------------------------------------------------------------
// Composites

TVfhGildoranMcTaskEepromGetEx::TVfhGildoranMcTaskEepromGetEx(TVfhGildoranMcProtocol* protocol, uint32_t address,
                                                             uint32_t count, uint32_t pageSize)
    : TVfhMcTaskBlock(2), FData(count)
{
    VFC_ASSERT(protocol->GetMaxPayload() > 1);
    // One byte of the reply is its opcode, and the count field ends at 255. With a payload of 64
    // each read brings up to 63 bytes, so 200 bytes without page limits are read as 63, 63, 63 and
    // 11.
    const uint32_t max = std::min<uint32_t>(255, protocol->GetMaxPayload() - 1);
    TVfhGildoranMemoryChunks chunks(address, count, pageSize, max);
    // Each read writes straight into its own part of FData, which was sized in the initializer
    // list; resizing it later would leave the children with dangling pointers.
    FList.reserve(TVfhGildoranMemoryChunks::Count(address, count, pageSize, max));
    while (chunks.Next())
        FList.push_back(new TVfhGildoranMcTaskEepromGet(protocol, chunks.Address, chunks.Length, FData.data() + chunks.Offset));
    SetTasks(FList.data(), int(FList.size()));
}

// The pair is made inside a lambda because the publish task needs the pointer of the read task
// that comes before it.
TVfhGildoranMcTaskLogGetEx::TVfhGildoranMcTaskLogGetEx(TVfhGildoranMcProtocol* protocol)
    : TVfhMcTaskBlock(
          [&] {
              auto* get = new TVfhGildoranMcTaskLogGet(protocol, 1);
              return std::vector<TVfhMcTask*>{get, new TVfhGildoranMcTaskLogPublish(get)};
          }(),
          2)
{
}

// Since the loop repeats the pair, each batch is published and answered before the next one is
// read.
TVfhGildoranMcTaskLogGetFull::TVfhGildoranMcTaskLogGetFull(TVfhGildoranMcProtocol* protocol)
    : TVfhMcTaskLoop(new TVfhGildoranMcTaskLogGetEx(protocol), 2)
{
}

std::vector<TVfhMcTask*> TVfhGildoranMcTaskLogEnsureEmpty::Build(TVfhGildoranMcProtocol* protocol, uint32_t member)
{
    std::vector<TVfhMcTask*> list;
    // The lock comes before the emptying, where the protocol supports it. On a network link the
    // task waits for the log to become empty instead of reading it itself.
    if (protocol->SupportsLogLock()) list.push_back(new TVfhGildoranMcTaskLogLock(protocol));
    if (protocol->IsNetworkLink())
        list.push_back(new TVfhNativeMcTaskLogWaitEmpty(protocol));
    else
        list.push_back(new TVfhGildoranMcTaskLogGetFull(protocol));
    TVfhNativeMcSourceState state;
    state.Init(0, 0);
    // Flagged by hand, so the set counts as given even when member is 40 or more and no state is
    // put in it.
    state.Flags |= state.HasStates;
    if (member < 40) state.SetState(member, true);
    list.push_back(new TVfhGildoranMcTaskStateSet(protocol, &state, 1));
    return list;
}

TVfhGildoranMcTaskLogEnsureEmpty::TVfhGildoranMcTaskLogEnsureEmpty(TVfhGildoranMcProtocol* protocol, uint32_t member)
    : TVfhMcTaskBlock(Build(protocol, member), 2)
{
}

// The list order is the update procedure itself: states, start, header, data, checksum. The data
// tasks copy their bytes into their payloads, so the firmware object is needed only while the list
// is built.
std::vector<TVfhMcTask*> TVfhGildoranMcTaskFirmwareUpdate::Build(TVfhGildoranMcProtocol* protocol,
                                                                  const TVfhNativeMdFirmware& firmware,
                                                                  uint32_t pageSize, uint8_t logMode, bool skip)
{
    const TVfhNativeMdFirmwareBlock& block = firmware.GetBlock(0);
    // Five bytes go to opcode, sub-command and offset; a payload of 64 leaves 59 bytes of data for
    // each chunk.
    const TVfhGildoranFirmwareChunks chunks(block, pageSize, protocol->GetMaxPayload() - 5);
    std::vector<TVfhMcTask*> list;
    auto kindZero = [](uint32_t member) {
        TVfhNativeMcSourceState s;
        s.Init(0, 0);
        VfhSetStates(s, {member});
        return s;
    };
    if (!skip) {
        TVfhNativeMcSourceState s = kindZero(25);
        s.Value32a = 0;
        list.push_back(new TVfhGildoranMcTaskStateSet(protocol, &s, 1));
    }
    // Mode 1 empties the log before the update starts, mode 2 after the data has been sent but
    // before the checksum; any other value leaves the log alone.
    if (logMode == 1) list.push_back(new TVfhGildoranMcTaskLogEnsureEmpty(protocol, 21));
    {
        const TVfhNativeMcSourceState s = kindZero(21);
        list.push_back(new TVfhGildoranMcTaskStateSet(protocol, &s, 1));
    }
    list.push_back(new TVfhGildoranMcTaskFirmwareUpdateStart(protocol));
    // The header goes first and in one piece, without being split by the chunk limit.
    list.push_back(new TVfhGildoranMcTaskFirmwareUpdateData(protocol, block.Address, chunks.HeaderLength, block.Data.data()));
    // The header length is added here because the chunk addresses were counted without it, so the
    // data lands right behind the header.
    for (const auto& c : chunks.Chunks)
        list.push_back(new TVfhGildoranMcTaskFirmwareUpdateData(protocol, c.Address + chunks.HeaderLength, c.Length,
                                                                block.Data.data() + c.Offset));
    if (logMode == 2) list.push_back(new TVfhGildoranMcTaskLogEnsureEmpty(protocol, 21));
    list.push_back(new TVfhGildoranMcTaskFirmwareUpdateCrc(protocol, chunks.Crc));
    return list;
}

TVfhGildoranMcTaskFirmwareUpdate::TVfhGildoranMcTaskFirmwareUpdate(TVfhGildoranMcProtocol* protocol,
                                                                   const TVfhNativeMdFirmware& firmware,
                                                                   uint32_t pageSize, uint8_t logMode, bool skip)
    : TVfhMcTaskBlock(Build(protocol, firmware, pageSize, logMode, skip), 2)
{
}

TVfhGildoranMcTaskInitialSettingsSynchronize::TVfhGildoranMcTaskInitialSettingsSynchronize(
    TVfhGildoranMcProtocol* protocol, bool restrict)
    : TVfhMcTaskBlock(2), FProtocol(protocol), FRestrict(restrict)
{
    // Room for the write task: the block keeps a pointer into the list.
    FList.reserve(2);
    FList.push_back(new TVfhGildoranMcTaskInitialSettingsGet(protocol));
    // Only the read is scheduled at first; whether a write is needed depends on its result.
    SetTasks(FList.data(), 1);
}

void TVfhGildoranMcTaskInitialSettingsSynchronize::ChildFinished(TVfhMcTask* child, uint8_t& verdict)
{
    if (child != FList[0]) return;
    // Trims Wanted to the fields that differ from the device, and fails when one of them needs
    // setup mode and the device is not in it.
    if (!TVfhGildoranMcProtocol::CompareInitialSettings(Wanted, GetTask()->Settings(), FRestrict)) {
        Log("Device must be in setup mode", VfhLogError);
        verdict = vfhTaskFailed;
        return;
    }
    // Nothing is left to write, or the write task has been added already. A third entry would
    // exceed the reserved room and move the list under the block.
    if (Wanted.Flags == 0 || FList.size() > 1) return;
    auto* set = new TVfhGildoranMcTaskInitialSettingsSet(FProtocol);
    set->Settings = Wanted;
    FList.push_back(set);
    // The block is extended while it runs, so the write follows the read in the same run.
    SetTasks(FList.data(), int(FList.size()));
}

void TVfhGildoranMcTaskInitialSettingsSynchronize::Resetting(TVfhMcTaskState previous)
{
    TVfhMcTaskBlock::Resetting(previous);
    // Goes back to the read alone, so the next run decides afresh whether to write. The block's
    // count is lowered before the list shrinks; after a cancel the list stays as it is.
    if (FList.size() > 1 && State() != vfhTaskCancelled) {
        SetTasks(FList.data(), 1);
        FList.resize(1);
    }
}

} // namespace Vek
