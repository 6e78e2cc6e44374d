#include "Testing/SimulatedCarvex.h"

#include <algorithm>

#include "Frameworks/Core/Rtl/ByteOrder.h"
#include "Frameworks/Core/Rtl/Crc.h"

namespace Vek::Testing {

void TSimulatedCarvex::SetAccounts(const std::vector<uint16_t>& numbers)
{
    std::lock_guard lock(FMutex);
    FAccounts.clear();
    // Value fields zero, both texts empty: what an add of a zeroed account writes.
    for (uint16_t n : numbers) FAccounts[n] = TBytes(11, 0);
}

std::vector<uint16_t> TSimulatedCarvex::AccountNumbers() const
{
    std::lock_guard lock(FMutex);
    std::vector<uint16_t> out;
    for (const auto& [n, rest] : FAccounts) out.push_back(n);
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

void TSimulatedCarvex::SetRemote(uint16_t type, const TBytes& serial, const TBytes& image)
{
    std::lock_guard lock(FMutex);
    FRemoteType = type;
    FRemoteSerial = serial;
    FRemoteImage = image;
}

void TSimulatedCarvex::SetCommunicator(uint8_t slot, uint16_t type)
{
    std::lock_guard lock(FMutex);
    FCommunicators[slot] = type;
}

void TSimulatedCarvex::ClearCommunicators()
{
    std::lock_guard lock(FMutex);
    FCommunicators.clear();
}

TSimulatedCarvex::TBytes TSimulatedCarvex::RemoteImage() const
{
    std::lock_guard lock(FMutex);
    return FRemoteImage;
}

TSimulatedCarvex::TBytes TSimulatedCarvex::Header(uint8_t sub, uint8_t target) const
{
    return {0x92, uint8_t(Type), uint8_t(Type >> 8), sub, target, 0x7F};
}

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
        TBytes reply = Header(0x0B, target);
        reply.insert(reply.end(), {uint8_t(it->second), uint8_t(it->second >> 8), 0x01, 0x02});
        return reply;
    }
    case 0x10: {
        TBytes reply = Header(0x11, target);
        if (target == 0x7F)
            reply.insert(reply.end(), {2, 0x01, 0});
        else
            reply.insert(reply.end(), {1, 0, 0, 16, 20});
        return reply;
    }
    case 0x38: { // account read from an index
        if (n < 8) return Refusal(0x02);
        const size_t first = LoadLE16(r.data() + 6);
        TBytes reply = Header(0x39, target);
        const size_t end = std::min(FAccounts.size(), first + size_t(AccountsPerReply.load()));
        const uint16_t next = end < FAccounts.size() ? uint16_t(end) : 0;
        reply.insert(reply.end(), {uint8_t(next), uint8_t(next >> 8)});
        auto it = FAccounts.begin();
        std::advance(it, std::min(first, FAccounts.size()));
        for (size_t i = first; i < end; ++i, ++it) {
            reply.insert(reply.end(), {uint8_t(it->first), uint8_t(it->first >> 8)});
            // 16-bit, byte, 32-bit, 16-bit, then the serial, then the texts.
            reply.insert(reply.end(), it->second.begin(), it->second.begin() + 9);
            reply.insert(reply.end(), 6, 0);
            reply.insert(reply.end(), it->second.begin() + 9, it->second.end());
        }
        return reply;
    }
    case 0x21: // account delete
        for (size_t i = 6; i + 1 < n; i += 2) FAccounts.erase(LoadLE16(r.data() + i));
        return Ack();
    case 0x37: // account add
        for (size_t i = 6; i + 13 <= n;) {
            const size_t length1 = r[i + 11];
            if (i + 12 + length1 >= n) return Refusal(0x02);
            const size_t length2 = r[i + 12 + length1];
            const size_t end = i + 13 + length1 + length2;
            if (end > n) return Refusal(0x02);
            FAccounts[LoadLE16(r.data() + i)] = TBytes(r.begin() + long(i) + 2, r.begin() + long(end));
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
    case 0x3C: {
        if (n < 8) return Refusal(0x02);
        const size_t first = LoadLE16(r.data() + 6);
        TBytes reply = Header(0x3D, target);
        const size_t end = std::min(FPhones.size(), first + 3);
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
        FPhoneRequests.push_back(n);
        size_t index = r[6];
        for (size_t i = 7; i < n;) {
            const size_t length = r[i];
            if (i + 1 + length > n) return Refusal(0x02);
            if (FPhones.size() <= index) FPhones.resize(index + 1);
            FPhones[index++] = std::string(r.begin() + long(i) + 1, r.begin() + long(i + 1 + length));
            i += 1 + length;
        }
        return Ack();
    }
    default: return Refusal(0x01);
    }
}

void TSimulatedCarvex::AddLogRecord(const TBytes& record)
{
    std::lock_guard lock(FMutex);
    FEventLog.push_back(record);
}

std::optional<TSimulatedCarvex::TBytes> TSimulatedCarvex::AnswerOther(const TBytes& r)
{
    if ((r[0] == 0x93 || r[0] == 0xDB) && r.size() >= 5) {
        if (r[0] == 0xDB && OldLogOnly) return Refusal(0x05);
        const size_t first = LoadLE32(r.data() + 1);
        const size_t end = std::min(FEventLog.size(), first + 2);
        TBytes reply{uint8_t(r[0] + 1), uint8_t(end < FEventLog.size() ? 1 : 0), uint8_t(first), uint8_t(first >> 8),
                     uint8_t(first >> 16), uint8_t(first >> 24)};
        for (size_t i = first; i < end; ++i) {
            reply.insert(reply.end(), FEventLog[i].begin(), FEventLog[i].end());
            if (r[0] == 0xDB) reply.insert(reply.end(), {1, 2, 3, 4, 5, 6, 0x77});
        }
        return reply;
    }
    // Transit: [0xD9][bus id][inner]... or [0x95][serial][inner]...
    size_t header = 0;
    if (r[0] == 0xD9 && r.size() >= 4 && LoadLE16(r.data() + 1) == BusId) header = 4;
    if (r[0] == 0x95 && r.size() >= 8 && TBytes(r.begin() + 1, r.begin() + 7) == FRemoteSerial) header = 8;
    if (header == 0) return std::nullopt;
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
        if (address + count > FRemoteImage.size()) return Refusal(0x03);
        reply[header - 1] = 4;
        reply.insert(reply.end(), FRemoteImage.begin() + long(address), FRemoteImage.begin() + long(address + count));
        return reply;
    }
    if (inner == 5 && r.size() >= header + 4) {
        const size_t address = LoadLE16(r.data() + header + 1);
        const size_t count = r[header + 3];
        if (r.size() != header + 4 + count || address + count > FRemoteImage.size()) return Refusal(0x03);
        std::copy(r.begin() + long(header + 4), r.end(), FRemoteImage.begin() + long(address));
        FRemoteWrites.push_back({address, count, r[header]});
        return Ack();
    }
    if (inner == 6) return Ack();
    if (inner == 9) {
        reply[header - 1] = 10;
        const uint16_t crc = TVfcHashCrc16::Instance().Calculate(FRemoteImage.data(), uint32_t(FRemoteImage.size()));
        reply.insert(reply.end(), {uint8_t(crc), uint8_t(crc >> 8)});
        return reply;
    }
    return Refusal(0x05);
}

std::vector<std::array<size_t, 3>> TSimulatedCarvex::RemoteWrites() const
{
    std::lock_guard lock(FMutex);
    return FRemoteWrites;
}

} // namespace Vek::Testing
