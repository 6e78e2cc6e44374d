/*
 * Encodes and decodes the Harvel messages of the command layer: memory reads and writes, log
 * pages, state blocks and firmware source entries. Long memory ranges are cut into leaf requests
 * that a block chains, and the read leaves write directly into the block's buffer. Log reading
 * keeps a running record number, which each request sends and each parsed page moves on, so that
 * repeated requests walk through the log. The outermost log task reads the device state first and
 * uses its log position to decide whether and where to start.
 */
#include "Frameworks/Hardware/Native/Harvel/Management/Classes.h"

#include <algorithm>
#include <cstring>

#include "Frameworks/Core/Rtl/ByteOrder.h"

namespace Vek {

namespace {

// Marks the record as carrying states even if none gets set, so that "nothing active" differs from
// "not reported". The reference points into the array; callers finish with it before they add the
// next record.
TVfhNativeMcSourceState& NewRecordWithStates(TVfhNativeMcSourceStateArray& states, uint8_t kind, uint32_t number)
{
    TVfhNativeMcSourceState s;
    s.Init(kind, number);
    s.Flags |= s.HasStates;
    states.Add(s);
    return states[states.Count - 1];
}

// Two-bit codes, four per byte, lowest bits first.
bool DecodeCodes(const uint8_t* data, uint32_t length, uint32_t count, uint8_t kind, uint32_t first,
                 const std::vector<std::vector<uint32_t>>& sets, TVfhNativeMcSourceStateArray& states)
{
    // Checked before anything is added, so data that is too short leaves the array as it was. The
    // count is rounded up to whole bytes: 5 codes need 2.
    if ((count + 3) / 4 > length) return false;
    for (uint32_t k = 0; k < count; ++k) {
        // The byte 0xE4 gives the codes 0, 1, 2, 3 for k = 0 to 3. A code can be 0 to 3, so sets
        // needs four entries.
        const uint8_t code = (data[k / 4] >> ((k % 4) * 2)) & 3;
        auto& r = NewRecordWithStates(states, kind, first + k);
        for (uint32_t m : sets[code]) r.SetState(m, true);
    }
    return true;
}

} // namespace

// ---------------------------------------------------------------------------
// Protocol helpers

bool TVfhHarvelMcProtocol::ParseHarvelLogReply(const uint8_t* reply, uint32_t length, TVfhNativeMcLogRecords& records,
                                               bool& more, uint32_t& next)
{
    records.clear();
    // Nine header bytes, then seven per record: 23 bytes hold 2 records, 9 bytes none, and 20 are
    // refused. After a refusal records is empty, while more and next keep their old values.
    if (length <= 8 || (length - 9) % 7 != 0) return false;
    more = reply[4] != 0;
    const uint32_t n = (length - 9) / 7;
    // This number is sent low byte first, unlike the 16-bit fields of the records, which are high
    // byte first.
    const uint32_t first = LoadLE32(reply + 5);
    records.reserve(n);
    for (uint32_t k = 0; k < n; ++k) {
        const uint8_t* p = reply + 9 + 7 * k;
        TVfhNativeMcLogRecord r;
        r.Value1 = LoadBE16(p);
        r.Code = LoadBE16(p + 2) + VfhHarvelCodeMark;
        r.Value20 = p[4];
        r.Value1000 = LoadBE16(p + 5);
        // The reply numbers only its first record; the others count up from there.
        r.Value40 = first + k;
        r.Flags = r.HasValue1 | r.HasValue20 | r.HasValue40 | r.HasValue1000;
        records.push_back(r);
    }
    // A page with first = 100 and 2 records sets next to 102. An empty page names no new position,
    // so next stays.
    if (n > 0) next = first + n;
    return true;
}

bool TVfhHarvelMcProtocol::DecodeStateZones(const uint8_t* data, uint32_t length, TVfhNativeMcSourceStateArray& states)
{
    if (length < 1) return false;
    // Zones count from 0, and their two bits work independently: bit 0 sets state 11, bit 1 sets
    // state 4, and code 3 sets both.
    return DecodeCodes(data + 1, length - 1, data[0], 2, 0, {{}, {11}, {4}, {4, 11}}, states);
}

bool TVfhHarvelMcProtocol::DecodeStateGroups(const uint8_t* data, uint32_t length, TVfhNativeMcSourceStateArray& states)
{
    if (length < 2) return false;
    // The second byte is the number of the first group: a count of 2 and a first number of 5 give
    // the records 5 and 6. Each code except 0 sets exactly one state.
    return DecodeCodes(data + 2, length - 2, data[0], 1, data[1], {{}, {1}, {2}, {3}}, states);
}

bool TVfhHarvelMcProtocol::DecodeStateOutputs(const uint8_t* data, uint32_t length, TVfhNativeMcSourceStateArray& states)
{
    if (length < 2) return false;
    return DecodeCodes(data + 2, length - 2, data[0], 3, data[1], {{}, {5}, {6}, {7}}, states);
}

bool TVfhHarvelMcProtocol::DecodeStateSignal(const uint8_t* data, uint32_t length, TVfhNativeMcSourceStateArray& states)
{
    if (length < 1) return false;
    TVfhNativeMcSourceState s;
    s.Init(8, 1);
    // The result runs from -113 for 0 up to the cap of -51, reached at 31; 10 gives -93. It is
    // stored as unsigned, so readers must cast it back to a signed type.
    s.Value32a = static_cast<uint32_t>(std::min(2 * int32_t(data[0]) - 113, -51));
    s.Flags |= s.HasValue32a;
    states.Add(s);
    return true;
}

bool TVfhHarvelMcProtocol::DecodeStatePower(const uint8_t* data, uint32_t length, TVfhNativeMcSourceStateArray& states)
{
    if (length < 1) return false;
    const uint8_t f = data[0];
    // Both branches add the record; with the bit clear it is reported without a state.
    if (f & 1) NewRecordWithStates(states, 5, 1).SetState(7, true);
    else NewRecordWithStates(states, 5, 1);
    // Bit 1 counts 1 and bit 3 counts 2: 0x02 sets state 8, while 0x08 and 0x0A (codes 2 and 3)
    // both set state 7.
    const uint32_t code = ((f >> 1) & 1) + 2 * ((f >> 3) & 1);
    auto& battery = NewRecordWithStates(states, 4, 1);
    if (code == 1) battery.SetState(8, true);
    else if (code >= 2) battery.SetState(7, true);
    auto& tamper = NewRecordWithStates(states, 6, 1);
    if (f & 0x20) tamper.SetState(6, true);
    return true;
}

void TVfhHarvelMcProtocol::WriteFirmwareSource(std::vector<uint8_t>& buffer, const TVfhHarvelFirmwareSource& source,
                                               uint8_t modeIndex, uint16_t value, uint8_t flagIndex)
{
    // Entries of tag, length and value are appended behind what the buffer already holds. The two
    // indexes map in opposite ways: 0 becomes 2 here but 1 in the last entry.
    buffer.insert(buffer.end(), {1, 1, uint8_t(modeIndex == 0 ? 2 : 1)});
    std::string text = source.Field1 + " " + source.Field2 + " " + source.Field3 + " " + std::to_string(source.Field4) +
                       " " + source.Field5 + " " + source.Field6;
    if (text.size() > 255) text.resize(255); // the length is one byte
    buffer.push_back(2);
    buffer.push_back(static_cast<uint8_t>(text.size()));
    buffer.insert(buffer.end(), text.begin(), text.end());
    buffer.insert(buffer.end(), {4, 2, uint8_t(value), uint8_t(value >> 8)});
    buffer.insert(buffer.end(), {5, 1, uint8_t(flagIndex == 0 ? 1 : 2)});
}

// Cuts a range into equal pieces with a shorter last one and without regard to pages: 600 bytes
// from 0 in pieces of 255 give (0, 255), (255, 255) and (510, 90). A total of 0 gives an empty
// list; a chunk of 0 would divide by zero.
std::vector<std::pair<uint32_t, uint32_t>> VfhHarvelChunks(uint32_t start, uint32_t total, uint32_t chunk)
{
    VFC_ASSERT(chunk > 0);
    std::vector<std::pair<uint32_t, uint32_t>> out;
    const uint32_t count = (total + chunk - 1) / chunk;
    out.reserve(count);
    for (uint32_t i = 0; i < count; ++i) out.emplace_back(start + i * chunk, std::min(chunk, total - i * chunk));
    return out;
}

// ---------------------------------------------------------------------------
// Memory

TVfhHarvelMcTaskEepromGet::TVfhHarvelMcTaskEepromGet(TVfhGildoranMcProtocol* protocol, uint32_t address,
                                                     uint32_t count, uint8_t* destination)
    : TVfhGildoranMcTaskSpecificGet(protocol), FAddress(address), FCount(count), FDestination(destination)
{
    // The request holds the address in two bytes and the count in one, so larger values would be
    // cut off silently.
    VFC_ASSERT(count >= 1 && count <= 255 && address <= 0xFFFF);
    const uint16_t type = DeviceType();
    SetRequest({0x91, uint8_t(type), uint8_t(type >> 8), 0x0A, uint8_t(address), uint8_t(address >> 8), uint8_t(count)});
}

bool TVfhHarvelMcTaskEepromGet::ProcessReply(const TVfhMcReply& reply)
{
    const uint8_t* r = reply.Data;
    // Data read from another address must not reach the destination, so the echoed address is
    // compared before the copy.
    if (LoadLE16(r + 4) != FAddress) {
        LogArgs({"Unexpected address in reply: ", int(LoadLE16(r + 4)), ", expected: ", FAddress}, VfhLogError);
        return false;
    }
    // A larger count is accepted, but only FCount bytes are copied, as the destination need not
    // have room for more.
    if (r[6] < FCount) {
        LogArgs({"Unexpected count in reply: ", int(r[6]), ", expected: ", FCount}, VfhLogError);
        return false;
    }
    // Without a destination from the caller, the buffer is made at the first matching reply and
    // then kept, since FDestination is no longer null.
    if (!FDestination) {
        FOwn.reset(new uint8_t[FCount]);
        FDestination = FOwn.get();
    }
    std::memcpy(FDestination, r + VfhHarvelReadHeader, FCount);
    return true;
}

TVfhHarvelMcTaskEepromGetEx::TVfhHarvelMcTaskEepromGetEx(TVfhGildoranMcProtocol* protocol, uint32_t start,
                                                         uint32_t total)
    : TVfhMcTaskBlock(2), FData(total)
{
    const uint32_t max = protocol->GetMaxPayload();
    VFC_ASSERT(max > VfhHarvelReadHeader);
    // The count travels in one byte.
    const uint32_t chunk = std::min<uint32_t>(max - VfhHarvelReadHeader, 255);
    // The leaves keep pointers into FData, which has its full size from the start and must not be
    // resized while they exist. A chunk lands at its distance from start, so the one at start +
    // 255 goes to FData[255].
    for (const auto& [address, length] : VfhHarvelChunks(start, total, chunk))
        FList.push_back(new TVfhHarvelMcTaskEepromGet(protocol, address, length, FData.data() + (address - start)));
    // Handed over after the last push_back, because a growing vector may move the array the block
    // points at.
    SetTasks(FList.data(), int(FList.size()));
}

TVfhHarvelMcTaskEepromSet::TVfhHarvelMcTaskEepromSet(TVfhGildoranMcProtocol* protocol, uint32_t address,
                                                     const uint8_t* data, uint32_t count, bool moreFollows)
    : TVfhGildoranMcTask(protocol)
{
    VFC_ASSERT(count <= 255 && address <= 0xFFFF);
    const uint16_t type = DeviceType();
    SetRequest({0x91, uint8_t(type), uint8_t(type >> 8), 0x09, uint8_t(moreFollows ? 1 : 0), uint8_t(address),
                uint8_t(address >> 8), uint8_t(count)});
    AppendRequest(data, count);
}

TVfhHarvelMcTaskEepromSetEx::TVfhHarvelMcTaskEepromSetEx(TVfhGildoranMcProtocol* protocol, uint32_t start,
                                                         const uint8_t* data, uint32_t total)
    : TVfhMcTaskBlock(2)
{
    const uint32_t max = protocol->GetMaxPayload();
    VFC_ASSERT(max > VfhHarvelWriteHeader);
    const uint32_t chunk = std::min<uint32_t>(max - VfhHarvelWriteHeader, 255);
    const auto plan = VfhHarvelChunks(start, total, chunk);
    // The flag for more data is set on each chunk but the last: three chunks send 1, 1, 0.
    for (size_t i = 0; i < plan.size(); ++i)
        FList.push_back(new TVfhHarvelMcTaskEepromSet(protocol, plan[i].first, data + (plan[i].first - start),
                                                      plan[i].second, i + 1 < plan.size()));
    SetTasks(FList.data(), int(FList.size()));
}

// ---------------------------------------------------------------------------
// Log

TVfhHarvelMcTaskLogGet::TVfhHarvelMcTaskLogGet(TVfhGildoranMcProtocol* protocol, uint32_t number, uint32_t* shared)
    : TVfhGildoranMcTaskSpecificGet(protocol), FOwnNumber(number), FNumber(shared ? shared : &FOwnNumber)
{
}

// Builds the request at each send, not in the constructor, because ProcessReply moves the number
// on. The number changes only with a page that parses, so a repeat after a lost reply asks for the
// same records again.
void TVfhHarvelMcTaskLogGet::PrepareRequest(uint8_t& verdict)
{
    const uint16_t type = DeviceType();
    const uint32_t n = *FNumber;
    SetRequest({0x91, uint8_t(type), uint8_t(type >> 8), 0x05, uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16),
                uint8_t(n >> 24)});
    TVfhGildoranMcTaskSpecificGet::PrepareRequest(verdict);
}

bool TVfhHarvelMcTaskLogGet::ProcessReply(const TVfhMcReply& reply)
{
    TVfhNativeMcLogRecords records;
    // Cleared first, because the parser does not touch it when it refuses the length of the reply.
    FMore = false;
    if (!TVfhHarvelMcProtocol::ParseHarvelLogReply(reply.Data, reply.DataLength, records, FMore, *FNumber)) {
        Log("Corrupted log reply", VfhLogError);
        FMore = false;
        return false;
    }
    // A page without records is a success and raises no event.
    if (!records.empty()) TVfhMcEvent::Post<TVfhNativeMcEventLogPublish>(LocalConnection(), this, std::move(records));
    return true;
}

// The base is constructed before FOwnNumber has its value; this works because the leaf only stores
// the address and reads the number when it prepares a send. If shared is given, reading starts at
// the value found there and not at number.
TVfhHarvelMcTaskLogGetEx::TVfhHarvelMcTaskLogGetEx(TVfhGildoranMcProtocol* protocol, uint32_t number, uint32_t* shared)
    : TVfhMcTaskLoop(new TVfhHarvelMcTaskLogGet(protocol, number, shared ? shared : &FOwnNumber), 2),
      FOwnNumber(number), FNumber(shared ? shared : &FOwnNumber)
{
}

TVfhHarvelMcTaskLogGetExRegardlessPresence::TVfhHarvelMcTaskLogGetExRegardlessPresence(TVfhGildoranMcProtocol* protocol,
                                                                                       uint32_t number)
    : TVfhMcTaskBlock(2), FProtocol(protocol), FNumber(number)
{
    // The block points into this vector, so there must be room for the second task from the start;
    // otherwise adding it would move the array while the block is running.
    FList.reserve(2);
    FList.push_back(new TVfhGildoranMcTaskStateGet(protocol, false));
    SetTasks(FList.data(), 1);
}

// Decides after the state read whether a log read follows. With FNumber = 120, a position of 150
// reads on from 120, a position of 30 starts again from 0, and 120 means there is nothing new. A
// state without a log position fails the block.
void TVfhHarvelMcTaskLogGetExRegardlessPresence::ChildFinished(TVfhMcTask* child, uint8_t& verdict)
{
    if (child != FList[0]) return;
    uint32_t position = 0;
    if (!static_cast<TVfhGildoranMcTaskStateGet*>(child)->FindLogPosition(position)) {
        Log("Cannot find log id", VfhLogError);
        verdict = vfhTaskFailed;
        return;
    }
    if (position != FNumber) {
        if (position < FNumber) FNumber = 0;
        if (FList.size() == 1) {
            // The log task gets the address of FNumber, so it sees a reset to 0 and leaves the
            // number it reached for the next run. That is why a task already in the list can be
            // used again as it is.
            FList.push_back(new TVfhHarvelMcTaskLogGetEx(FProtocol, FNumber, &FNumber));
            SetTasks(FList.data(), 2);
        }
    } else if (FList.size() > 1) {
        SetTasks(FList.data(), 1);
        FList.resize(1);
    }
}

} // namespace Vek
