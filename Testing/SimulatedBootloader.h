#pragma once
#include <mutex>
#include <utility>
#include <vector>

#include "Testing/SimulatedCarvex.h"

namespace Vek::Testing {

// A device in its bootloader, addressed as a monitoring receiver (type 37):
// it takes a firmware upload (start 0x19, data 0x1A with a 24-bit offset,
// closing check 0x1B) on top of the receiver's commands. Named failure:
// RefuseStart refuses every start request.
class TSimulatedBootloader : public TSimulatedCarvex {
public:
    // Any thread.
    std::vector<std::pair<uint32_t, TBytes>> Pieces() const;
    // The bytes received, placed by their offsets from the lowest one.
    TBytes Received() const;
    int Starts() const;
    int Checks() const;
    std::atomic<bool> RefuseStart{false};

protected:
    std::optional<TBytes> AnswerSpecific(const TBytes& request) override;

private:
    mutable std::mutex FMutex;
    std::vector<std::pair<uint32_t, TBytes>> FPieces;
    int FStarts = 0;
    int FChecks = 0;
};

} // namespace Vek::Testing
