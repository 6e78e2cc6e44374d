#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Frameworks/Hardware/Conventional/Management/Connections/Local.h"

namespace Vek::Testing {

// A small link protocol for tests of ports and connections, spoken over every
// medium (memory, pseudo-terminal, UDP, TCP):
//   0x7E, address, payload length, payload..., 8-bit sum of address, length and payload.
// Address 0 is a transport without identity (it takes frames of any address).
// Requests are answered with a payload whose first byte repeats the request's;
// a first byte of 0xEE is a refusal whose reason is the rest of the payload.

using TBytes = std::vector<uint8_t>;

TBytes TestFrame(uint8_t address, const TBytes& payload);

// Cuts a byte stream into test frames; a bad start, length or sum drops one
// byte and scans again.
class TTestFramer {
public:
    // Calls onFrame(address, payload, frame) for each complete frame.
    void Feed(const uint8_t* data, size_t length,
              const std::function<void(uint8_t, const uint8_t*, uint32_t, const uint8_t*, uint32_t)>& onFrame);

private:
    TBytes FBuffer;
};

class TTestTransport : public TVfhMcProtocolTransport {
    VEK_CLASS(TTestTransport, TVfhMcProtocolTransport)
public:
    explicit TTestTransport(uint8_t address) : Address(address) {}
    uint8_t Address;
    // False: Wrap cannot build a frame yet.
    bool CanWrap = true;

    void Attach() override;
    void Detach() override;
    std::unique_ptr<TVfhMcConnectionParser> CreateConnectionParser() override;
    uint32_t GetMaxPayload() const override { return 250; }
    bool HasIdentity() const override { return Address != 0; }
    bool Wrap(const uint8_t* payload, uint32_t payloadLength, uint8_t* frame, uint32_t& frameLength,
              TWrapKind kind) override;

    // A received frame for this transport's connection.
    void Receive(const uint8_t* frame, uint32_t frameLength, const uint8_t* data, uint32_t dataLength);
};

class TTestCommand : public TVfhMcProtocolCommand {
    VEK_CLASS(TTestCommand, TVfhMcProtocolCommand)
public:
    void HandleMessage(const TVfhMcReply& reply) override { Messages.emplace_back(reply.Data, reply.Data + reply.DataLength); }
    int64_t GetMinimumGap(TVfhMcConnectionLocal*) override { return MinimumGap; }
    std::vector<TBytes> Messages;
    int64_t MinimumGap = 0;
};

// One request/reply exchange of the test protocol.
class TTestRequestTask : public TVfhMcProtocolTask {
    VEK_CLASS(TTestRequestTask, TVfhMcProtocolTask)
public:
    TTestRequestTask(TVfhMcConnectionLocal* connection, TBytes payload, int tryCount = 3)
        : TVfhMcProtocolTask(connection), Payload(std::move(payload)), TryCount(tryCount) {}
    TBytes Payload;
    int TryCount;
    uint32_t MinReplyLength = 1;
    TBytes Reply;

    void PrepareRequest(uint8_t& verdict) override;
    bool IsExpectedReply(const TVfhMcReply& reply) override;
    bool IsRefusal(const TVfhMcReply& reply, std::string& reason) override;
    bool ProcessReply(const TVfhMcReply& reply) override;
    int GetTryCount() override { return TryCount; }
    uint32_t GetMinReplyLength() override { return MinReplyLength; }
};

// A local connection over any port, for the test protocol.
class TTestConnection : public TVfhMcConnectionLocal {
    VEK_CLASS(TTestConnection, TVfhMcConnectionLocal)
public:
    TTestConnection(TVfhMcPort* port, TVfhMcDevice* device, uint8_t address, uint32_t replyTimeoutMs,
                    bool outgoing = true, bool network = false)
        : TVfhMcConnectionLocal(port, device, new TTestTransport(address), new TTestCommand, 0, replyTimeoutMs,
                                outgoing),
          FNetwork(network) {}
    bool IsNetworkLink() const override { return FNetwork; }
    TTestTransport* TestTransport() const { return static_cast<TTestTransport*>(Transport()); }
    TTestCommand* TestCommand() const { return static_cast<TTestCommand*>(Command()); }

private:
    bool FNetwork;
};

// A medium in memory: what is sent is recorded and completes at the worker's
// next turn; the test answers through Responder (worker thread) and injects
// received bytes with Receive.
class TMemoryPort : public TVfhMcPort {
    VEK_CLASS(TMemoryPort, TVfhMcPort)
public:
    explicit TMemoryPort(TVfhMcManager* manager, bool releasesMediumAfterSend = false);

    // Worker thread: hands the bytes to the port's parsers.
    void Receive(const TBytes& bytes) { Dispatch(bytes.data(), bytes.size()); }
    std::vector<TBytes> SentFrames() const;
    // When each frame was handed to the medium.
    std::vector<std::chrono::steady_clock::time_point> SendTimes() const;

    std::atomic<bool> FailOpen{false};
    std::atomic<int> OpenCount{0};
    std::atomic<int> CloseCount{0};
    // Worker thread, after each completed send, with the frame sent.
    std::function<void(TMemoryPort& port, const TBytes& frame)> Responder;
    // When false, sends stay pending until CompleteSends (worker thread).
    std::atomic<bool> AutoComplete{true};
    void CompleteSends();

    void InternalFinalize() override;

protected:
    void Open() override;
    void Close() override;
    void Send(const uint8_t* frame, uint32_t length, TVfhMcConnectionLocal* connection) override;
    bool ReleasesMediumAfterSend() const override { return FReleases; }

private:
    void Complete(const TBytes& frame);

    bool FReleases;
    mutable std::mutex FMutex;
    std::vector<TBytes> FSent;
    std::vector<std::chrono::steady_clock::time_point> FSendTimes;
    std::vector<TBytes> FPending;
    uint64_t FGeneration = 0; // a closed medium drops the completions of its sends
    std::shared_ptr<std::atomic<bool>> FAlive = std::make_shared<std::atomic<bool>>(true);
};

// Answers every request of the test protocol by echoing its payload.
TBytes EchoReplyFor(const TBytes& frame);

} // namespace Vek::Testing
