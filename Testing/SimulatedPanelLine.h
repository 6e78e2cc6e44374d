#pragma once
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "Testing/PtyPair.h"
#include "Testing/SimulatedDevice.h"
#include "Testing/SimulatedGildoran.h"

namespace Vek::Testing {

// A simulated control panel on a serial line: a pseudo-terminal whose far end
// frames with the simulated device and answers with the simulated panel's
// command side (by default a Cordane panel: type 85, a 6882-byte image, over
// the enciphered bus framing 0x54). Set the panel's and the device's fields,
// then Start; the line can be paced like a real one.
//
//   TSimulatedPanelLine line;
//   line.Start();
//   ... open a serial port on line.PortNumber() ...
class TSimulatedPanelLine {
public:
    using TClock = std::chrono::steady_clock;
    using TBytes = std::vector<uint8_t>;

    explicit TSimulatedPanelLine(uint16_t type = 85, size_t imageSize = 6882,
                                 TSimulatedDevice::Framing framing = TSimulatedDevice::Framing::T54);
    ~TSimulatedPanelLine();
    TSimulatedPanelLine(const TSimulatedPanelLine&) = delete;
    TSimulatedPanelLine& operator=(const TSimulatedPanelLine&) = delete;

    TSimulatedGildoran Panel;
    TSimulatedDevice Device;
    // The panel answers the port scanner's probe (the 0x5B bus framing) as
    // well when set before Start.
    bool AnswerProbes = false;
    TSimulatedDevice ProbeDevice{TSimulatedDevice::Framing::T5B};
    TPtyPair Pty;
    // Bytes per second of the paced line (8N1 at 115200 baud: 11520); 0 is unpaced.
    std::atomic<double> BytesPerSecond{0};

    void Start();
    void Stop();
    // The line's number in the serial port registry.
    uint32_t PortNumber() const;
    const std::string& Path() const { return Pty.SlavePath(); }
    // Bytes that crossed the line both ways.
    uint64_t LineBytes() const { return FLineBytes.load(); }
    // When the panel received each request starting with the opcode.
    std::vector<TClock::time_point> RequestTimes(uint8_t opcode) const;
    // A radio device announcing itself to the panel (its six-byte address):
    // the panel passes the announcement on with its next reply.
    void Announce(const std::array<uint8_t, 6>& address);

private:
    void Pace(size_t bytes) const;

    mutable std::mutex FMutex;
    std::vector<std::pair<uint8_t, TClock::time_point>> FTimes;
    std::vector<TBytes> FOwnMessages;
    std::atomic<uint64_t> FLineBytes{0};
};

} // namespace Vek::Testing
