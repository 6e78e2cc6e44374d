/*
 * Plays a panel's command side in memory: Answer records a request, applies the two whole-device
 * faults, and passes the rest to AnswerLocked, which picks a branch by the first byte and reads or
 * changes the stored image, logs and counters. The setters and getters copy that state in and out
 * under the same FMutex, so a test may call them while another thread answers. FMutex is held
 * during the virtual hooks and is not recursive, so an override that calls Image or Requests would
 * deadlock.
 */
#include "Testing/SimulatedGildoran.h"

#include <algorithm>

#include "Frameworks/Core/Rtl/ByteOrder.h"

namespace Vek::Testing {

// The i >> 8 term keeps 256-byte pages apart, since i * 7 alone repeats every 256 bytes: address 0
// holds 0x5A and address 256 holds 0x5B.
TSimulatedGildoran::TSimulatedGildoran(uint16_t type, size_t imageSize) : Type(type), FImage(imageSize)
{
    // A recognisable image: each byte its address mixed with a constant.
    for (size_t i = 0; i < imageSize; ++i) FImage[i] = static_cast<uint8_t>((i * 7 + (i >> 8)) ^ 0x5A);
}

TSimulatedGildoran::TBytes TSimulatedGildoran::Image() const
{
    std::lock_guard lock(FMutex);
    return FImage;
}

void TSimulatedGildoran::SetImage(const TBytes& image)
{
    std::lock_guard lock(FMutex);
    FImage = image;
}

void TSimulatedGildoran::SetStateReport(const TBytes& report)
{
    std::lock_guard lock(FMutex);
    FState = report;
}

void TSimulatedGildoran::AddLogRecord(const TBytes& record)
{
    std::lock_guard lock(FMutex);
    FLog.push_back(record);
}

void TSimulatedGildoran::AddHarvelLogRecord(const TBytes& record)
{
    std::lock_guard lock(FMutex);
    FHarvelLog.push_back(record);
}

void TSimulatedGildoran::SetInitialSettings(const TBytes& descriptors)
{
    std::lock_guard lock(FMutex);
    FInitial = descriptors;
}

TSimulatedGildoran::TBytes TSimulatedGildoran::InitialSettingsWritten() const
{
    std::lock_guard lock(FMutex);
    return FInitialWritten;
}

TSimulatedGildoran::TBytes TSimulatedGildoran::Clock() const
{
    std::lock_guard lock(FMutex);
    return FClock;
}

int TSimulatedGildoran::Restarts() const
{
    std::lock_guard lock(FMutex);
    return FRestarts;
}

int TSimulatedGildoran::FactoryResets() const
{
    std::lock_guard lock(FMutex);
    return FFactory;
}

int TSimulatedGildoran::MemoryWrites() const
{
    std::lock_guard lock(FMutex);
    return FWrites;
}

std::vector<TSimulatedGildoran::TBytes> TSimulatedGildoran::Requests() const
{
    std::lock_guard lock(FMutex);
    return FRequests;
}

std::vector<std::pair<uint32_t, TSimulatedGildoran::TBytes>> TSimulatedGildoran::FirmwarePieces() const
{
    std::lock_guard lock(FMutex);
    return FFirmware;
}

// The request is recorded before the fault is looked at, so silent and refused requests also
// appear in Requests. The empty check must stay ahead of AnswerLocked, which reads r[0].
std::optional<TSimulatedGildoran::TBytes> TSimulatedGildoran::Answer(const TBytes& request)
{
    std::lock_guard lock(FMutex);
    FRequests.push_back(request);
    if (request.empty()) return std::nullopt;
    switch (Mode.load()) {
    case Fault::Silent: return std::nullopt;
    case Fault::Refuse: return Refusal(RefusalReason);
    default: return AnswerLocked(request);
    }
}

TSimulatedGildoran::TBytes TSimulatedGildoran::SpecificHeader(uint8_t sub) const
{
    return {0x92, uint8_t(Type), uint8_t(Type >> 8), sub};
}

std::optional<TSimulatedGildoran::TBytes> TSimulatedGildoran::AnswerSpecific(const TBytes&)
{
    return Refusal(0x01);
}

std::optional<TSimulatedGildoran::TBytes> TSimulatedGildoran::AnswerLocked(const TBytes& r)
{
    const size_t n = r.size();
    switch (r[0]) {
    // The type goes low byte first but the version high byte first: type 147 with version 0x0102
    // gives 71 93 00 01 02.
    case 0x02: return TBytes{0x71, uint8_t(Type), uint8_t(Type >> 8), uint8_t(Version >> 8), uint8_t(Version)};
    case 0x04: {
        TBytes reply{0x73};
        reply.insert(reply.end(), FState.begin(), FState.end());
        return reply;
    }
    case 0x06: {
        if (n < 2) return Refusal(0x02);
        if (r[1] == 1) {
            // The record stays in the log until it is acknowledged, so a repeated read gives it
            // again; FLogOut remembers whether this reply carried one.
            FLogOut = FLog.empty() ? 0 : 1;
            TBytes reply{0x75, uint8_t(FLog.size() > 1 ? 1 : 0)};
            if (FLogOut) reply.insert(reply.end(), FLog.front().begin(), FLog.front().end());
            return reply;
        }
        if (r[1] == 3 && n >= 4) {
            // Capping by FLogOut removes only what was sent: acknowledging 5 after a one-record
            // reply drops one, and a second acknowledgement drops none.
            const size_t taken = std::min<size_t>(LoadLE16(r.data() + 2), FLogOut);
            for (size_t i = 0; i < taken && !FLog.empty(); ++i) FLog.pop_front();
            FLogOut = 0;
            return Ack();
        }
        if (r[1] == 4 || r[1] == 5) return Ack();
        return Refusal(0x02);
    }
    case 0x0E: {
        if (n < 5) return Refusal(0x02);
        const uint32_t address = r[1] | (r[2] << 8) | (r[3] << 16);
        const uint32_t count = r[4];
        // Three address bytes and one count byte cannot overflow 32 bits; a read may end exactly
        // at the end of the image.
        if (address + count > FImage.size()) return Refusal(0x03);
        TBytes reply{0x7E};
        reply.insert(reply.end(), FImage.begin() + address, FImage.begin() + address + count);
        return reply;
    }
    case 0x22:
        FClock.assign(r.begin() + 1, r.end());
        return Ack();
    case 0x2E: return Ack();
    case 0xA0:
        ++FFactory;
        std::fill(FImage.begin(), FImage.end(), 0xFF);
        return Ack();
    case 0xA1: ++FRestarts; return Ack();
    case 0xB6: {
        TBytes reply{0xB7};
        reply.insert(reply.end(), FInitial.begin(), FInitial.end());
        return reply;
    }
    case 0xB5: FInitialWritten.assign(r.begin() + 1, r.end()); return Ack();
    case 0xBA:
        if (n >= 5 && r[1] == 2)
            FFirmware.emplace_back(r[2] | (r[3] << 8) | (r[4] << 16), TBytes(r.begin() + 5, r.end()));
        return Ack();
    case 0x91: {
        if (n < 4 || LoadLE16(r.data() + 1) != Type) return Refusal(0x04);
        // A device that owns the sub-commands gets the whole request before the built-in ones are
        // tried.
        if (OwnsSpecific()) return AnswerSpecific(r);
        const uint8_t sub = r[3];
        if (sub == 0x0A) {
            if (n < 7) return Refusal(0x02);
            uint32_t address = LoadLE16(r.data() + 4);
            uint32_t count = r[6];
            if (address + count > FImage.size()) return Refusal(0x03);
            TBytes reply = SpecificHeader(0x0B);
            // Taken before the faults alter the numbers: a read of 16 bytes at 0x0100 under
            // WrongAddress answers 0x0101 with the bytes of 0x0100, and under ShortCount both the
            // count and the data shrink to 15.
            const auto data = FImage.begin() + address;
            if (Mode == Fault::WrongAddress) ++address;
            if (Mode == Fault::ShortCount && count > 0) --count;
            reply.insert(reply.end(), {uint8_t(address), uint8_t(address >> 8), uint8_t(count)});
            reply.insert(reply.end(), data, data + count);
            return reply;
        }
        if (sub == 0x09) {
            // Eight header bytes precede the data, so a write of 4 bytes must be exactly 12 long.
            if (n < 8 || n != size_t(r[7]) + 8) return Refusal(0x02);
            const uint32_t address = LoadLE16(r.data() + 5);
            const uint32_t count = r[7];
            // FWrites counts only the writes that reached the image, so FaultAfter 3 lets three
            // through and fails the rest; 0 fails the first.
            if (FWrites >= FaultAfter) {
                if (Mode == Fault::RefuseMidWrite) return Refusal(RefusalReason);
                if (Mode == Fault::SilentMidWrite) return std::nullopt;
            }
            if (address + count > FImage.size()) return Refusal(0x03);
            std::copy(r.begin() + 8, r.end(), FImage.begin() + address);
            ++FWrites;
            return Ack();
        }
        if (sub == 0x05) {
            if (n < 8) return Refusal(0x02);
            const uint32_t first = LoadLE32(r.data() + 4);
            TBytes reply = SpecificHeader(0x06);
            // Two records per reply, so that reading all takes several.
            const size_t end = std::min<size_t>(FHarvelLog.size(), size_t(first) + 2);
            // With five records, first 2 sends records 2 and 3 with flag 1, and first 4 sends the
            // last one with flag 0; a first past the end sends none.
            reply.push_back(end < FHarvelLog.size() ? 1 : 0);
            reply.insert(reply.end(), {uint8_t(first), uint8_t(first >> 8), uint8_t(first >> 16), uint8_t(first >> 24)});
            for (size_t i = first; i < end; ++i) reply.insert(reply.end(), FHarvelLog[i].begin(), FHarvelLog[i].end());
            return reply;
        }
        return AnswerSpecific(r);
    }
    default: return AnswerOther(r);
    }
}

} // namespace Vek::Testing
