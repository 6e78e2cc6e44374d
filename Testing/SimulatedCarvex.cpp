/*
 * Simulates a receiver and the line it hangs on. Bytes arriving at the pseudo-terminal or the UDP
 * peer go to Device, whose Answer callback passes each request to Receiver.Respond and sends back
 * what that returns. Respond takes three request codes itself and leaves the others to Answer;
 * AnswerSpecific and AnswerOther hold the replies particular to this receiver. Tests set up and
 * inspect the same state through accessors that lock FMutex, while the answering functions below
 * take no lock and rely on their caller to hold it.
 */
#include "Testing/SimulatedCarvex.h"

#include <algorithm>
#include <thread>

#include "Frameworks/Core/Rtl/ByteOrder.h"
#include "Frameworks/Core/Rtl/Crc.h"
#include "Frameworks/Hardware/Conventional/Management/Connections/RS232.h"

namespace Vek::Testing {

namespace {

using TBytes = TSimulatedCarvex::TBytes;

// Descriptors tag, length, value... into a map; false when they do not add up.
bool ReadDescriptors(const uint8_t* p, size_t n, std::map<uint8_t, TBytes>& out)
{
    // The first test guarantees two bytes, so the subtraction in the second cannot wrap below
    // zero. The bytes 05 01 01 06 01 3C give tag 5 with {1} and tag 6 with {60}. A repeated tag
    // keeps its last value, empty input succeeds, and after a failure the descriptors read so far
    // stay in the map.
    for (size_t i = 0; i < n;) {
        if (n - i < 2 || n - i - 2 < p[i + 1]) return false;
        out[p[i]] = TBytes(p + i + 2, p + i + 2 + p[i + 1]);
        i += 2 + p[i + 1];
    }
    return true;
}

// Appends to what the buffer already holds, so a reply can start with its header. Tags go out in
// ascending order because the map is sorted. The length is one byte, so a value may have at most
// 255 bytes.
void WriteDescriptors(const std::map<uint8_t, TBytes>& in, TBytes& out)
{
    for (const auto& [tag, value] : in) {
        out.push_back(tag);
        out.push_back(uint8_t(value.size()));
        out.insert(out.end(), value.begin(), value.end());
    }
}

} // namespace

TSimulatedCarvex::TSimulatedCarvex(uint16_t type) : TSimulatedGildoran(type, 0)
{
    // Bridge settings and network settings as a receiver leaves the factory.
    FBridge = {{1, {0}}, {2, {0x00, 0xC2, 0x01}}, {3, {0}}, {5, {0x01}}, {6, {60}}};
    // The order written here does not show on the wire: the map sorts by tag, so 11 is sent before
    // 13.
    FSettings = {{4, {56, 0, 0, 5}}, {5, {255, 255, 255, 240}}, {13, {0, 0, 0, 0}}, {14, {0, 0, 0, 0}},
                 {15, {10, 0}},      {16, {0x31, 0x75, 0x31, 0x75}}, {17, {0, 0, 0, 0}},
                 {11, {'d', 'e', 'v', '.', 'n', 'a', 'm', 'e'}}};
}

void TSimulatedCarvex::SetAccounts(const std::vector<uint16_t>& numbers)
{
    std::lock_guard lock(FMutex);
    FAccounts.clear();
    // Value fields zero, both texts empty: what an add of a zeroed account writes.
    for (uint16_t n : numbers) {
        TAccount a;
        a.Number = n;
        a.Serial = {};
        a.Reported = {};
        FAccounts[n] = a;
    }
}

// Replaces the whole list, keyed by each record's own Number; of two records with the same number
// the later one stays.
void TSimulatedCarvex::SetAccountRecords(const std::vector<TAccount>& accounts)
{
    std::lock_guard lock(FMutex);
    FAccounts.clear();
    for (const TAccount& a : accounts) FAccounts[a.Number] = a;
}

// Records come in the map's order, the same order that the indexes of the 0x38 read count in.
std::vector<TSimulatedCarvex::TAccount> TSimulatedCarvex::AccountRecords() const
{
    std::lock_guard lock(FMutex);
    std::vector<TAccount> out;
    for (const auto& [n, a] : FAccounts) out.push_back(a);
    return out;
}

std::vector<uint16_t> TSimulatedCarvex::AccountNumbers() const
{
    std::lock_guard lock(FMutex);
    std::vector<uint16_t> out;
    for (const auto& [n, a] : FAccounts) out.push_back(n);
    return out;
}

void TSimulatedCarvex::SetPhoneNumbers(const std::vector<std::string>& numbers)
{
    std::lock_guard lock(FMutex);
    FPhones = numbers;
}

std::vector<std::string> TSimulatedCarvex::PhoneNumbers() const
{
    std::lock_guard lock(FMutex);
    return FPhones;
}

std::vector<size_t> TSimulatedCarvex::PhoneNumberRequestSizes() const
{
    std::lock_guard lock(FMutex);
    return FPhoneRequests;
}

void TSimulatedCarvex::SetBridgeAccount(uint16_t account)
{
    std::lock_guard lock(FMutex);
    FBridgeAccount = account;
}

uint16_t TSimulatedCarvex::BridgeAccount() const
{
    std::lock_guard lock(FMutex);
    return FBridgeAccount;
}

// Replaces all the descriptors, while a 0x36 request merges into them. Descriptors ahead of a
// malformed one are kept.
void TSimulatedCarvex::SetBridgeSettings(const TBytes& descriptors)
{
    std::lock_guard lock(FMutex);
    FBridge.clear();
    ReadDescriptors(descriptors.data(), descriptors.size(), FBridge);
}

TSimulatedCarvex::TBytes TSimulatedCarvex::BridgeSettings() const
{
    std::lock_guard lock(FMutex);
    TBytes out;
    WriteDescriptors(FBridge, out);
    return out;
}

// Returns -1 when the tag is absent or its value is not exactly one byte. With the constructor's
// settings tag 6 gives 60, and tag 2 gives -1 because it holds three bytes.
int TSimulatedCarvex::BridgeByte(uint8_t tag) const
{
    std::lock_guard lock(FMutex);
    const auto it = FBridge.find(tag);
    return it == FBridge.end() || it->second.size() != 1 ? -1 : it->second[0];
}

void TSimulatedCarvex::SetReceiverSettings(const TBytes& descriptors)
{
    std::lock_guard lock(FMutex);
    FSettings.clear();
    ReadDescriptors(descriptors.data(), descriptors.size(), FSettings);
}

TSimulatedCarvex::TBytes TSimulatedCarvex::ReceiverSettings() const
{
    std::lock_guard lock(FMutex);
    TBytes out;
    WriteDescriptors(FSettings, out);
    return out;
}

// The serial has to be six bytes long, or no 0x95 transit request can match it. The image's size
// sets the limit for remote reads and writes.
void TSimulatedCarvex::SetRemote(uint16_t type, const TBytes& serial, const TBytes& image)
{
    std::lock_guard lock(FMutex);
    FRemoteType = type;
    FRemoteSerial = serial;
    FRemoteImage = image;
}

TSimulatedCarvex::TBytes TSimulatedCarvex::RemoteImage() const
{
    std::lock_guard lock(FMutex);
    return FRemoteImage;
}

// Each entry is the address, the byte count and the byte that preceded the address in the write
// request.
std::vector<std::array<size_t, 3>> TSimulatedCarvex::RemoteWrites() const
{
    std::lock_guard lock(FMutex);
    return FRemoteWrites;
}

std::vector<TSimulatedCarvex::TBytes> TSimulatedCarvex::RemoteCommands() const
{
    std::lock_guard lock(FMutex);
    return FRemoteCommands;
}

void TSimulatedCarvex::SetCommunicator(uint8_t slot, uint16_t type, uint16_t version)
{
    std::lock_guard lock(FMutex);
    FCommunicators[slot] = {type, version};
}

void TSimulatedCarvex::RemoveCommunicator(uint8_t slot)
{
    std::lock_guard lock(FMutex);
    FCommunicators.erase(slot);
}

// Faults are kept apart from the communicators: removing a communicator or clearing them all
// leaves its fault mark set. The mark shows only in the reply to sub-command 0x10.
void TSimulatedCarvex::SetCommunicatorFault(uint8_t slot, bool fault)
{
    std::lock_guard lock(FMutex);
    if (fault)
        FFaultyCards.insert(slot);
    else
        FFaultyCards.erase(slot);
}

void TSimulatedCarvex::ClearCommunicators()
{
    std::lock_guard lock(FMutex);
    FCommunicators.clear();
}

void TSimulatedCarvex::AddCallRecord(const TBytes& record)
{
    std::lock_guard lock(FMutex);
    FCalls.push_back(record);
}

std::vector<std::pair<uint32_t, TSimulatedCarvex::TBytes>> TSimulatedCarvex::CardFirmwarePieces() const
{
    std::lock_guard lock(FMutex);
    return FCardPieces;
}

std::vector<TSimulatedCarvex::TBytes> TSimulatedCarvex::CardFirmwareChecks() const
{
    std::lock_guard lock(FMutex);
    return FCardChecks;
}

int TSimulatedCarvex::CardFirmwareStarts() const
{
    std::lock_guard lock(FMutex);
    return FStarts;
}

void TSimulatedCarvex::AddLogRecord(const TBytes& record)
{
    std::lock_guard lock(FMutex);
    FEventLog.push_back(record);
}

// Builds the six bytes that open a reply, with the type low byte first. For type 37, sub 0x11 and
// target 0x7F they are 92 25 00 11 7F 7F.
TSimulatedCarvex::TBytes TSimulatedCarvex::Header(uint8_t sub, uint8_t target) const
{
    return {0x92, uint8_t(Type), uint8_t(Type >> 8), sub, target, 0x7F};
}

std::optional<TSimulatedCarvex::TBytes> TSimulatedCarvex::Respond(const TBytes& r)
{
    // With any fault mode set, these codes go to Answer as well. The lock lives only inside this
    // branch, so Answer is called without it.
    if (!r.empty() && Mode == Fault::None && (r[0] == 0xB6 || r[0] == 0xB5 || r[0] == 0xC0)) {
        std::lock_guard lock(FMutex);
        return RespondLocked(r);
    }
    return Answer(r);
}

// FMutex must already be held, and the request must not be empty.
std::optional<TSimulatedCarvex::TBytes> TSimulatedCarvex::RespondLocked(const TBytes& r)
{
    const size_t n = r.size();
    switch (r[0]) {
    case 0xB6: {
        TBytes reply{0xB7};
        // Adds a descriptor with tag 1, length 1 and value 1 to the reply only; FSettings does not
        // change.
        if (SetupMode) reply.insert(reply.end(), {1, 1, 1});
        WriteDescriptors(FSettings, reply);
        return reply;
    }
    case 0xB5: {
        // Parsed into a separate map first, so a malformed request is refused without changing any
        // setting.
        std::map<uint8_t, TBytes> written;
        if (!ReadDescriptors(r.data() + 1, n - 1, written)) return Refusal(0x02);
        // Tags 2 and 8 are left out without a refusal: the request is still acknowledged and its
        // other tags are stored.
        for (auto& [tag, value] : written)
            if (tag != 2 && tag != 8) FSettings[tag] = value;
        return Ack();
    }
    case 0xC0: {
        if (n < 3) return Refusal(0x02);
        // The position in the call list is kept here between requests: a 2 starts again from the
        // first record, and any other value continues. Five records go out as two, two and one,
        // with the more-to-come flag 1, 1 and 0.
        if (r[1] == 2) {
            FCallNext = 0;
            FCallPages = 0;
        }
        // A negative limit never refuses. A limit of 2 serves two pages and refuses further ones
        // until a restart resets the count; a refusal does not move the position.
        if (PagesBeforeRefusal >= 0 && FCallPages >= PagesBeforeRefusal) return Refusal(0x0A);
        ++FCallPages;
        const size_t end = std::min(FCalls.size(), FCallNext + 2);
        TBytes reply{0xC1, 1, 0x7F, uint8_t(end < FCalls.size() ? 1 : 0)};
        for (size_t i = FCallNext; i < end; ++i) reply.insert(reply.end(), FCalls[i].begin(), FCalls[i].end());
        FCallNext = end;
        return reply;
    }
    default: return Refusal(0x01);
    }
}

// The first six bytes are the header, so each sub-command's own data starts at index 6.
// Sub-commands that need data check the length again before reading it.
std::optional<TSimulatedCarvex::TBytes> TSimulatedCarvex::AnswerSpecific(const TBytes& r)
{
    if (r.size() < 6) return Refusal(0x02);
    const uint8_t sub = r[3];
    const uint8_t target = r[4];
    const size_t n = r.size();
    switch (sub) {
    case 0x0A: {
        const auto it = FCommunicators.find(target);
        if (it == FCommunicators.end()) return Refusal(0x06);
        const auto [type, version] = it->second;
        TBytes reply = Header(0x0B, target);
        // The type goes low byte first but the version high byte first: type 0x0125 with version
        // 0x0203 is sent as 25 01 02 03.
        reply.insert(reply.end(), {uint8_t(type), uint8_t(type >> 8), uint8_t(version >> 8), uint8_t(version)});
        return reply;
    }
    case 0x10: {
        TBytes reply = Header(0x11, target);
        // Target 0x7F gets the receiver's own flags; any other target is treated as a card slot,
        // whose third byte is 1 when sound and 0 when marked faulty. The slot is not checked for a
        // communicator.
        if (target == 0x7F)
            reply.insert(reply.end(), {2, ReceiverFlags.load(), 0});
        else
            reply.insert(reply.end(), {1, 0, uint8_t(FFaultyCards.count(target) ? 0 : 1), 16, 20});
        return reply;
    }
    case 0x38: { // account read from an index
        if (n < 8) return Refusal(0x02);
        const size_t first = LoadLE16(r.data() + 6);
        TBytes reply = Header(0x39, target);
        const size_t end = std::min(FAccounts.size(), first + size_t(AccountsPerReply.load()));
        // The reply names the index to ask for next, and 0 means the list is finished. Five
        // accounts at two per reply give next 2, then 4, then 0.
        const uint16_t next = end < FAccounts.size() ? uint16_t(end) : 0;
        reply.insert(reply.end(), {uint8_t(next), uint8_t(next >> 8)});
        auto it = FAccounts.begin();
        // Clamped because a first index past the end is accepted: the iterator then stops at the
        // end, the loop does not run, and the reply carries only a next index of 0.
        std::advance(it, std::min(first, FAccounts.size()));
        for (size_t i = first; i < end; ++i, ++it) {
            const TAccount& a = it->second;
            reply.insert(reply.end(), {uint8_t(a.Number), uint8_t(a.Number >> 8), uint8_t(a.Gsm),
                                       uint8_t(a.Gsm >> 8), a.Ethernet});
            reply.insert(reply.end(), a.Serial.begin(), a.Serial.end());
            reply.insert(reply.end(), a.Reported.begin(), a.Reported.end());
            for (const std::string* text : {&a.Phone1, &a.Phone2}) {
                reply.push_back(uint8_t(text->size()));
                reply.insert(reply.end(), text->begin(), text->end());
            }
        }
        return reply;
    }
    case 0x21: // account delete
        // Numbers come in pairs of bytes. A number without an account is passed over, and a single
        // byte left at the end is ignored.
        for (size_t i = 6; i + 1 < n; i += 2) FAccounts.erase(LoadLE16(r.data() + i));
        return Ack();
    case 0x40: { // delete by serial: every account of each serial goes
        // The configured value is itself the refusal code sent back, and nothing is deleted then.
        if (SerialDeleteRefusal != 0) return Refusal(SerialDeleteRefusal);
        for (size_t i = 6; i + 6 <= n; i += 6) {
            const TSerial serial{r[i], r[i + 1], r[i + 2], r[i + 3], r[i + 4], r[i + 5]};
            std::erase_if(FAccounts, [&](const auto& entry) { return entry.second.Serial == serial; });
        }
        return Ack();
    }
    case 0x37: // account add
        // A record is 13 fixed bytes plus two texts: number, Gsm, Ethernet, six serial bytes, then
        // each text after its length byte. With a first text of 3 bytes and an empty second one,
        // the second length is at i + 15 and the next record starts at i + 16. Records stored
        // before a malformed one stay stored.
        for (size_t i = 6; i + 13 <= n;) {
            const size_t length1 = r[i + 11];
            // The second length byte sits right after the first text, so that position has to be
            // inside the request before it is read.
            if (i + 12 + length1 >= n) return Refusal(0x02);
            const size_t length2 = r[i + 12 + length1];
            const size_t end = i + 13 + length1 + length2;
            if (end > n) return Refusal(0x02);
            TAccount a;
            a.Number = LoadLE16(r.data() + i);
            // An add request does not carry Reported, so rewriting an existing account keeps the
            // value it had.
            if (const auto old = FAccounts.find(a.Number); old != FAccounts.end()) a.Reported = old->second.Reported;
            a.Gsm = LoadLE16(r.data() + i + 2);
            a.Ethernet = r[i + 4];
            std::copy_n(r.begin() + long(i) + 5, 6, a.Serial.begin());
            a.Phone1.assign(r.begin() + long(i) + 12, r.begin() + long(i + 12 + length1));
            a.Phone2.assign(r.begin() + long(i + 13 + length1), r.begin() + long(end));
            FAccounts[a.Number] = a;
            i = end;
        }
        return Ack();
    case 0x3A: {
        TBytes reply = Header(0x3B, target);
        reply.insert(reply.end(), {uint8_t(FBridgeAccount), uint8_t(FBridgeAccount >> 8)});
        return reply;
    }
    case 0x2D:
        if (n < 8) return Refusal(0x02);
        FBridgeAccount = LoadLE16(r.data() + 6);
        return Ack();
    case 0x3E: {
        TBytes reply = Header(0x3F, target);
        WriteDescriptors(FBridge, reply);
        return reply;
    }
    case 0x36: {
        std::map<uint8_t, TBytes> written;
        if (!ReadDescriptors(r.data() + 6, n - 6, written)) return Refusal(0x02);
        // Merges tag by tag: bridge settings that the request does not mention keep their values.
        // Unlike the 0xB5 write, no tag is skipped.
        for (auto& [tag, value] : written) FBridge[tag] = value;
        return Ack();
    }
    case 0x3C: {
        if (n < 8) return Refusal(0x02);
        const size_t first = LoadLE16(r.data() + 6);
        TBytes reply = Header(0x3D, target);
        const size_t end = std::min(FPhones.size(), first + 3);
        // Same paging as for accounts, three numbers at a time: seven numbers give next 3, then 6,
        // then 0.
        const uint16_t next = end < FPhones.size() ? uint16_t(end) : 0;
        reply.insert(reply.end(), {uint8_t(next), uint8_t(next >> 8)});
        for (size_t i = first; i < end; ++i) {
            reply.push_back(uint8_t(FPhones[i].size()));
            reply.insert(reply.end(), FPhones[i].begin(), FPhones[i].end());
        }
        return reply;
    }
    case 0x2B: FPhones.clear(); return Ack();
    case 0x2C: {
        if (n < 7) return Refusal(0x02);
        // Records the size of the whole request, header included, before its entries are parsed,
        // so a request refused further down is listed too.
        FPhoneRequests.push_back(n);
        size_t index = r[6];
        for (size_t i = 7; i < n;) {
            const size_t length = r[i];
            if (i + 1 + length > n) return Refusal(0x02);
            // Entries fill consecutive places from the given index. Writing at index 4 into an
            // empty list makes five entries, the first four of them empty.
            if (FPhones.size() <= index) FPhones.resize(index + 1);
            FPhones[index++] = std::string(r.begin() + long(i) + 1, r.begin() + long(i + 1 + length));
            i += 1 + length;
        }
        return Ack();
    }
    case 0x19:
        ++FStarts;
        // Counts down, so a value of 2 refuses the next two starts and accepts the third; refused
        // starts are counted in FStarts as well.
        if (StartRefusals > 0) {
            --StartRefusals;
            return Refusal(0x05);
        }
        return Ack();
    case 0x1A:
        if (n < 9) return Refusal(0x02);
        // The offset is three bytes, low byte first: 00 01 00 is 256. Pieces are kept in order of
        // arrival, without joining or sorting.
        FCardPieces.emplace_back(uint32_t(r[6]) | uint32_t(r[7]) << 8 | uint32_t(r[8]) << 16,
                                 TBytes(r.begin() + 9, r.end()));
        return Ack();
    case 0x1B: FCardChecks.emplace_back(r.begin() + 6, r.end()); return Ack();
    default: return Refusal(0x01);
    }
}

std::optional<TSimulatedCarvex::TBytes> TSimulatedCarvex::AnswerOther(const TBytes& r)
{
    // Both log requests share one path, and the reply code is the request code plus one. The first
    // record's index comes in the request and is echoed back, so unlike the call list, asking
    // twice gives the same page.
    if ((r[0] == 0x93 || r[0] == 0xDB) && r.size() >= 5) {
        if (r[0] == 0xDB && OldLogOnly) return Refusal(0x05);
        const size_t first = LoadLE32(r.data() + 1);
        const size_t end = std::min(FEventLog.size(), first + 2);
        TBytes reply{uint8_t(r[0] + 1), uint8_t(end < FEventLog.size() ? 1 : 0), uint8_t(first), uint8_t(first >> 8),
                     uint8_t(first >> 16), uint8_t(first >> 24)};
        for (size_t i = first; i < end; ++i) {
            reply.insert(reply.end(), FEventLog[i].begin(), FEventLog[i].end());
            // The 0xDB form follows each record with seven further bytes, which a 0x93 reply does
            // not have.
            if (r[0] == 0xDB) reply.insert(reply.end(), {1, 2, 3, 4, 5, 6, 0x77});
        }
        return reply;
    }
    // Transit: [0xD9][bus id][inner]... or [0x95][serial][inner]...
    size_t header = 0;
    // The header length covers the code, the address and the inner command byte: 1 + 2 + 1 for a
    // bus id, 1 + 6 + 1 for a serial. It stays 0 when the address is not the remote device's, and
    // the request then gets no reply instead of a refusal.
    if (r[0] == 0xD9 && r.size() >= 4 && LoadLE16(r.data() + 1) == BusId) header = 4;
    if (r[0] == 0x95 && r.size() >= 8 && TBytes(r.begin() + 1, r.begin() + 7) == FRemoteSerial) header = 8;
    if (header == 0) return std::nullopt;
    // Starting from a copy of the request's header returns the bus id or serial unchanged; only
    // the code and the inner command are replaced.
    TBytes reply(r.begin(), r.begin() + long(header));
    reply[0] = r[0] == 0xD9 ? 0xDA : 0x96;
    const uint8_t inner = r[header - 1];
    if (inner == 1) {
        reply[header - 1] = 2;
        reply.insert(reply.end(), {uint8_t(FRemoteType), uint8_t(FRemoteType >> 8), 1, 0});
        reply.insert(reply.end(), FRemoteSerial.begin(), FRemoteSerial.end());
        return reply;
    }
    if (inner == 3 && r.size() >= header + 3) {
        const size_t address = LoadLE16(r.data() + header);
        const size_t count = r[header + 2];
        // A read may end exactly at the image's end: with 256 bytes, address 250 takes a count of
        // 6 but not 7.
        if (address + count > FRemoteImage.size()) return Refusal(0x03);
        reply[header - 1] = 4;
        reply.insert(reply.end(), FRemoteImage.begin() + long(address), FRemoteImage.begin() + long(address + count));
        return reply;
    }
    if (inner == 5 && r.size() >= header + 4) {
        const size_t address = LoadLE16(r.data() + header + 1);
        const size_t count = r[header + 3];
        // The count has to match the bytes actually sent, and the range has to fit the image,
        // before anything is copied or recorded.
        if (r.size() != header + 4 + count || address + count > FRemoteImage.size()) return Refusal(0x03);
        std::copy(r.begin() + long(header + 4), r.end(), FRemoteImage.begin() + long(address));
        FRemoteWrites.push_back({address, count, r[header]});
        return Ack();
    }
    if (inner == 9) {
        reply[header - 1] = 10;
        // Calculated over the whole image as it stands now, so earlier remote writes are included.
        const uint16_t crc = TVfcHashCrc16::Instance().Calculate(FRemoteImage.data(), uint32_t(FRemoteImage.size()));
        reply.insert(reply.end(), {uint8_t(crc), uint8_t(crc >> 8)});
        return reply;
    }
    if (inner == 6 || inner == 7 || inner == 11 || inner == 12) {
        TBytes command{inner};
        command.insert(command.end(), r.begin() + long(header), r.end());
        FRemoteCommands.push_back(command);
        return Ack();
    }
    return Refusal(0x05);
}

// ---------------------------------------------------------------------------

TSimulatedCarvexLine::TSimulatedCarvexLine(uint16_t type) : Receiver(type), Device(TSimulatedDevice::Framing::T54)
{
    // Holds a pointer to this object, so the line must stay where it was made. A request without a
    // reply becomes an empty answer.
    Device.Answer = [this](const TBytes& request) { return Receiver.Respond(request).value_or(TBytes{}); };
}

// The responders' callbacks use this object's members, so they are stopped before those members
// are destroyed. Tests may have called Stop already, so it has to bear a second call.
TSimulatedCarvexLine::~TSimulatedCarvexLine() { Stop(); }

void TSimulatedCarvexLine::Pace(size_t bytes) const
{
    // A rate of zero or less means no delay; 960 bytes at 9600 bytes per second wait a tenth of a
    // second.
    const double rate = BytesPerSecond.load();
    if (rate > 0) std::this_thread::sleep_for(std::chrono::duration<double>(double(bytes) / rate));
}

void TSimulatedCarvexLine::Start()
{
    Pty.StartResponder([this](const TBytes& chunk) {
        // The request's time on the line is spent before the device handles it and the reply's
        // time before it is returned. FLineBytes adds up both directions.
        Pace(chunk.size());
        TBytes reply = Device.Handle(chunk);
        Pace(reply.size());
        FLineBytes += chunk.size() + reply.size();
        return reply;
    });
}

void TSimulatedCarvexLine::StartUdp(const char* address)
{
    FUdp = std::make_unique<TLoopbackUdpPeer>(address);
    // Datagrams go to the same Device as the terminal's bytes, but are neither paced nor added to
    // FLineBytes.
    FUdp->StartResponder([this](const TPeerBytes& datagram) { return Device.Handle(datagram); });
}

void TSimulatedCarvexLine::Stop()
{
    Pty.StopResponder();
    if (FUdp) FUdp->StopResponder();
}

uint32_t TSimulatedCarvexLine::PortNumber() const
{
    return TVfhMcSerialPortRegistry::Instance().NumberOf(Pty.SlavePath());
}

std::vector<TSimulatedCarvexLine::TBytes> TSimulatedCarvexLine::Specific(uint8_t sub) const
{
    // A sub of 0 selects every 0x91 request that is long enough to hold a sub-command.
    std::vector<TBytes> out;
    for (const TBytes& r : Device.Requests())
        if (r.size() >= 4 && r[0] == 0x91 && (sub == 0 || r[3] == sub)) out.push_back(r);
    return out;
}

} // namespace Vek::Testing
