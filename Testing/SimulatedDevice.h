#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Frameworks/Hardware/Native/Conventional/Management/Keys.h"
#include "Testing/MemoryMedium.h"

namespace Vek::Testing {

// A native device at the far end of a pseudo-terminal or a loopback UDP socket.
// It speaks the bus framings 0x53 and 0x5B, the enciphered bus framing 0x54 and
// the enciphered packet framing 0xE1 from the device's side, with the program's
// keys, and answers each request of the program with a reply the test scripts.
// It has named failure modes and no test logic of its own.
//
//   TSimulatedDevice device(TSimulatedDevice::Framing::T54);
//   pty.StartResponder([&](const TBytes& chunk) { return device.Handle(chunk); });
//
// Serials are given in the program's byte order.

class TSimulatedDevice {
public:
    using TBytes = std::vector<uint8_t>;
    using TSerial = std::array<uint8_t, 6>;

    enum class Framing : uint8_t { T53, T5B, T54, TE1 };

    enum class Failure : uint8_t {
        None,           // answers every request
        Silent,         // reads and answers nothing
        Refuse,         // answers with 0xEE and the refusal text
        Garbage,        // puts random bytes before and between its frames
        DropFirstReply, // the first request goes unanswered, later ones are answered
        StopAfter,      // answers StopAfterCount requests, then falls silent
        WrongSender,    // 0x54/0xE1: replies carry another serial; bus framings: another address
    };

    explicit TSimulatedDevice(Framing framing);

    // Identity and keys; set before the device is started.
    uint8_t BusAddress = 1;
    TSerial Serial{1, 2, 3, 4, 5, 6};
    TSerial OtherSerial{6, 6, 6, 6, 6, 6};
    uint8_t CommunicatorId = 0x21;
    uint8_t FirstId = 0x00;
    uint8_t SecondId = 0x01;
    TVfhGostKey Key;

    std::atomic<Failure> Mode{Failure::None};
    std::atomic<int> StopAfterCount{0};
    std::string RefusalText = "busy";
    // The reply payload for a request payload; unset answers with the request itself.
    std::function<TBytes(const TBytes& request)> Answer;

    // Feeds what the program sent; answers what the device sends back.
    TBytes Handle(const TBytes& chunk);
    // The same, one item per frame sent back (with the noise before it): a
    // datagram medium carries one frame per datagram.
    std::vector<TBytes> HandleFrames(const TBytes& chunk);

    // A message of the device's own (0x54: counter 0; 0xE1: type 1 with the
    // device's next packet id; bus framings: to 0x7F).
    TBytes Message(const TBytes& payload);
    // 0xE1 only: a keep-alive (type 4) with the next packet id.
    TBytes KeepAlive();
    // 0xE1 only: a packet with any id, type and records (for sequence tests).
    TBytes Packet(uint8_t type, uint32_t id, const TBytes& records, const TSerial* sender = nullptr);
    static TBytes Record(uint8_t tag, const TBytes& value);

    // What the device received and decoded, in order.
    std::vector<TBytes> Requests() const;
    // 0xE1: synchronisation values (type 3) the program sent.
    std::vector<uint32_t> Synchronisations() const;
    // 0xE1: the packet ids of every frame the program sent, with their types.
    std::vector<std::pair<uint8_t, uint32_t>> PacketsSeen() const;
    // Bus framings: acknowledgements the program sent.
    int AcknowledgementsSeen() const;
    // Frames that reached the device but failed its checks.
    int BadFrames() const;

private:
    std::vector<TBytes> HandleFrame(const TBytes& frame);
    std::vector<TBytes> HandleBus(const TBytes& frame);
    TBytes HandleT54(const TBytes& frame);
    TBytes HandleTE1(const TBytes& frame);
    std::optional<TBytes> ReplyPayload(const TBytes& request);
    TBytes BusFrame(uint8_t source, const TBytes& payload) const;
    TBytes T54Frame(uint32_t counter, const TBytes& payload, const TSerial& serial) const;
    TBytes TE1Frame(const TVfhGostKey& key, uint8_t type, uint32_t id, const TBytes& records, const TSerial& sender) const;
    TBytes Noise(size_t count);
    // Cuts one frame off the front of the input buffer; false when more bytes are needed.
    bool NextFrame(TBytes& frame);

    Framing FFraming;
    mutable std::mutex FMutex;
    TBytes FInput;
    std::vector<TBytes> FRequests;
    std::vector<uint32_t> FSyncs;
    std::vector<std::pair<uint8_t, uint32_t>> FPackets;
    int FAcks = 0;
    int FBad = 0;
    int FAnswered = 0;
    bool FDropped = false;
    uint32_t FNextOwnId = 1;
    uint32_t FCounter = 0;
    uint32_t FSeed = 0x1234567;
};

// A local connection over any port for the native transports, with the test
// command protocol (it records the frames that are no reply).
class TNativeTestConnection : public TVfhMcConnectionLocal {
    VEK_CLASS(TNativeTestConnection, TVfhMcConnectionLocal)
public:
    TNativeTestConnection(TVfhMcPort* port, TVfhMcDevice* device, TVfhMcProtocolTransport* transport,
                          uint32_t replyTimeoutMs = 2000, bool network = false)
        : TVfhMcConnectionLocal(port, device, transport, new TTestCommand, 0, replyTimeoutMs, true),
          FNetwork(network) {}
    bool IsNetworkLink() const override { return FNetwork; }
    TTestCommand* TestCommand() const { return static_cast<TTestCommand*>(Command()); }

private:
    bool FNetwork;
};

} // namespace Vek::Testing
