/*
 * Plays the device side of a firmware upload, recording starts, data pieces and closing checks for
 * a test to read back. AnswerSpecific handles those three sub-commands and passes other requests
 * to TSimulatedCarvex. The recorded state is guarded by FMutex, because a test may read it while
 * requests are still being answered.
 */
#include "Testing/SimulatedBootloader.h"

#include <algorithm>

namespace Vek::Testing {

std::vector<std::pair<uint32_t, TSimulatedBootloader::TBytes>> TSimulatedBootloader::Pieces() const
{
    std::lock_guard lock(FMutex);
    return FPieces;
}

TSimulatedBootloader::TBytes TSimulatedBootloader::Received() const
{
    auto pieces = Pieces();
    // Pieces are kept in order of arrival, so they are sorted by offset first. With pieces at 256
    // and 384 the base is 256 and the second lands at index 128; a gap between pieces reads as
    // zeros.
    std::sort(pieces.begin(), pieces.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    TBytes bytes;
    if (pieces.empty()) return bytes;
    const uint32_t base = pieces.front().first;
    for (const auto& [offset, data] : pieces) {
        if (bytes.size() < offset - base + data.size()) bytes.resize(offset - base + data.size());
        std::copy(data.begin(), data.end(), bytes.begin() + (offset - base));
    }
    return bytes;
}

int TSimulatedBootloader::Starts() const
{
    std::lock_guard lock(FMutex);
    return FStarts;
}

int TSimulatedBootloader::Checks() const
{
    std::lock_guard lock(FMutex);
    return FChecks;
}

std::optional<TSimulatedBootloader::TBytes> TSimulatedBootloader::AnswerSpecific(const TBytes& r)
{
    // 0x91, type (2), sub, target, source, then the sub-command's own bytes.
    if (r.size() < 6) return TSimulatedCarvex::AnswerSpecific(r);
    std::lock_guard lock(FMutex);
    switch (r[3]) {
    case 0x19:
        // Counted before the refusal, so Starts includes refused attempts.
        ++FStarts;
        if (RefuseStart) return Refusal(0x05);
        return Ack();
    case 0x1A:
        if (r.size() < 9) return Refusal(0x02);
        FPieces.emplace_back(uint32_t(r[6]) | uint32_t(r[7]) << 8 | uint32_t(r[8]) << 16, TBytes(r.begin() + 9, r.end()));
        return Ack();
    case 0x1B:
        if (r.size() < 8) return Refusal(0x02);
        ++FChecks;
        return Ack();
    default: break;
    }
    return TSimulatedCarvex::AnswerSpecific(r);
}

} // namespace Vek::Testing
