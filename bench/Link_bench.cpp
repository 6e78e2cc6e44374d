// Request/reply round trips per second through the hardware manager: a job of
// 100 exchanges, each a protocol task that locks the device, waits its turn on
// the port, sends, and takes the reply, over a pseudo-terminal pair and over
// loopback UDP. The far end is a trivial echo peer on a thread of its own.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "Frameworks/Hardware/Conventional/Management/Connections/Address.h"
#include "Frameworks/Hardware/Conventional/Management/Connections/RS232.h"
#include "Frameworks/Hardware/Conventional/Management/Connections/UDP.h"

using namespace Vek;

namespace {

// Frames: 0xA5, payload length, payload.
class TBenchTransport;

// Cuts the incoming byte stream into frames. Data may arrive in any split, so bytes of an
// unfinished frame stay in FBuffer until a later Feed completes them.
class TBenchParser : public TVfhMcPortParser {
public:
    using TVfhMcPortParser::TVfhMcPortParser;
    void Feed(const uint8_t* data, size_t length) override;

private:
    std::vector<uint8_t> FBuffer;
};

// Puts payloads into frames and owns the parser for as long as it is attached to a connection.
class TBenchTransport : public TVfhMcProtocolTransport {
    VEK_CLASS(TBenchTransport, TVfhMcProtocolTransport)
public:
    void Attach() override { FParser = new TBenchParser(Connection()->Port()); }
    // The exchange clears the pointer before the delete, so a repeated Detach deletes null and
    // does nothing.
    void Detach() override { delete std::exchange(FParser, nullptr); }
    std::unique_ptr<TVfhMcConnectionParser> CreateConnectionParser() override { return nullptr; }
    uint32_t GetMaxPayload() const override { return 255; }
    bool HasIdentity() const override { return false; }
    bool Wrap(const uint8_t* payload, uint32_t length, uint8_t* frame, uint32_t& frameLength, TWrapKind) override
    {
        // frameLength comes in as the room available and goes out as the size written: a 16-byte
        // payload needs 18. The length field is one byte, hence the limit of 255.
        if (length > 255 || frameLength < length + 2) return false;
        frame[0] = 0xA5;
        frame[1] = static_cast<uint8_t>(length);
        std::memcpy(frame + 2, payload, length);
        frameLength = length + 2;
        return true;
    }

private:
    TBenchParser* FParser = nullptr;
};

void TBenchParser::Feed(const uint8_t* data, size_t length)
{
    FBuffer.insert(FBuffer.end(), data, data + length);
    size_t at = 0;
    while (FBuffer.size() - at >= 2) {
        // Out of step with the stream: skip one byte at a time until a start marker turns up.
        if (FBuffer[at] != 0xA5) {
            ++at;
            continue;
        }
        const size_t total = 2 + FBuffer[at + 1];
        // Frame not complete yet. With A5 03 01 02 buffered, total is 5 but only 4 bytes are
        // there, so they wait for the next call.
        if (FBuffer.size() - at < total) break;
        // Frames carry no sender identity, matching HasIdentity above, so the transport is looked
        // up by its class alone.
        if (auto* t = FindUnidentified(TBenchTransport::StaticClassInfo())) {
            bool accept = true;
            CheckAccept(t, accept);
            if (accept && t->Connection()->AcceptIncoming(true))
                t->DeliverFrame(FBuffer.data() + at, uint32_t(total), FBuffer.data() + at + 2, uint32_t(total - 2),
                                TVfhMcProtocolTransport::rtReplyOrMessage);
        }
        // The frame is consumed even if no transport was found or it was not accepted; otherwise
        // the loop would never get past it.
        at += total;
    }
    // Erased once after the loop, since DeliverFrame is given pointers into this buffer.
    FBuffer.erase(FBuffer.begin(), FBuffer.begin() + std::ptrdiff_t(at));
}

class TBenchCommand : public TVfhMcProtocolCommand {
    VEK_CLASS(TBenchCommand, TVfhMcProtocolCommand)
public:
    void HandleMessage(const TVfhMcReply&) override {}
};

// One exchange: sends 16 bytes led by a tag and recognises its reply by the same tag, which the
// echo peer returns unchanged.
class TBenchRequest : public TVfhMcProtocolTask {
    VEK_CLASS(TBenchRequest, TVfhMcProtocolTask)
public:
    TBenchRequest(TVfhMcConnectionLocal* c, uint8_t tag) : TVfhMcProtocolTask(c), FTag(tag) {}
    void PrepareRequest(uint8_t& verdict) override
    {
        const uint8_t payload[16] = {FTag, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
        SetPayload(payload, sizeof payload);
        TVfhMcProtocolTask::PrepareRequest(verdict);
    }
    bool IsExpectedReply(const TVfhMcReply& reply) override { return reply.Data[0] == FTag; }

private:
    uint8_t FTag;
};

class TSerialLink : public TVfhMcConnectionRS232 {
    VEK_CLASS(TSerialLink, TVfhMcConnectionRS232)
public:
    TSerialLink(TVfhMcPortRS232* p, TVfhMcDevice* d) : TVfhMcConnectionRS232(p, d, new TBenchTransport, new TBenchCommand, 0) {}
};

// Same transport and command as the serial link, aimed at the echo peer's port on loopback.
class TUdpLink : public TVfhMcConnectionUDP {
    VEK_CLASS(TUdpLink, TVfhMcConnectionUDP)
public:
    TUdpLink(TVfhMcPortUDP* p, TVfhMcDevice* d, uint16_t peerPort)
        : TVfhMcConnectionUDP(p, d, new TBenchTransport, new TBenchCommand, 0, VfhIPv4Address(127, 0, 0, 1), peerPort) {}
};

// Runs jobs of 100 exchanges on `connection` for as long as the benchmark asks.
void RunExchanges(benchmark::State& state, TVfhMcManager& manager, TVfhMcConnectionLocal* connection)
{
    constexpr int PerJob = 100;
    std::atomic<int> finished{0};
    std::atomic<int> failed{0};
    // The handler captures the counters by reference; jobEnds is declared after them and so is
    // destroyed before them.
    auto jobEnds = manager.SubscribeScoped<TVfhMcEventJobFinished>([&](TVfhMcEventJobFinished& e) {
        // The failure is counted before finished is raised, so the waiting loop cannot end without
        // it being visible.
        if (e.State != vfhTaskSucceeded) ++failed;
        ++finished;
        e.Job()->Finalize();
    });
    int started = 0;
    for (auto _ : state) {
        std::vector<TVfhMcTask*> tasks;
        // Tags run from 0 to 99, so each request within a job has its own.
        for (int i = 0; i < PerJob; ++i) tasks.push_back(new TBenchRequest(connection, uint8_t(i)));
        // One job at a time: the next is created only after the finished count has caught up with
        // started.
        McNew<TVfhMcJob>(&manager, new TVfhMcTaskBlock(tasks, 2));
        ++started;
        while (finished < started) SleepAlertable();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * PerJob);
    // Checked after the loop, so a single failed job turns the whole result into an error.
    if (failed) state.SkipWithError("an exchange failed");
}

void BM_RoundTripPty(benchmark::State& state)
{
    TVfcAlertableScope scope; // the benchmark thread owns the manager
    int master = -1, slave = -1;
    char name[256] = {};
    if (::openpty(&master, &slave, name, nullptr, nullptr) != 0) {
        state.SkipWithError("openpty failed");
        return;
    }
    std::atomic<bool> stop{false};
    // Plays the device: whatever the port writes to the slave side is read from the master and
    // written back.
    std::thread echo([&] {
        uint8_t buffer[4096];
        while (!stop) {
            pollfd p{master, POLLIN, 0};
            // The 10 ms timeout lets the thread notice stop even when nothing arrives.
            if (::poll(&p, 1, 10) <= 0) continue;
            const ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n > 0 && ::write(master, buffer, size_t(n)) < 0) break;
        }
    });
    {
        // The inner scope destroys the manager, and with it the link's user, while the echo peer
        // is still running.
        TVfhMcManager manager;
        auto* device = McNew<TVfhMcDevice>(&manager);
        // The port is opened by number, so the slave's path from openpty is first turned into one
        // by the registry.
        auto* port = McNew<TVfhMcPortRS232>(&manager, TVfhMcSerialPortRegistry::Instance().NumberOf(name), 115200);
        auto* link = McNew<TSerialLink>(port, device);
        RunExchanges(state, manager, link);
    }
    stop = true;
    // Joined before the descriptors are closed, so the thread cannot poll a closed one.
    echo.join();
    ::close(master);
    ::close(slave);
}
// Wall-clock time is used because much of a round trip is spent waiting on other threads, which
// this thread's CPU time would miss.
BENCHMARK(BM_RoundTripPty)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RoundTripUdp(benchmark::State& state)
{
    TVfcAlertableScope scope;
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    // The port in the address is still 0, so the system picks a free one; getsockname then reads
    // back which.
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        state.SkipWithError("UDP peer cannot bind");
        return;
    }
    const uint16_t peerPort = ntohs(a.sin_port);
    std::atomic<bool> stop{false};
    std::thread echo([&] {
        // Larger than any UDP datagram over IPv4, so none is cut short.
        uint8_t buffer[65536];
        while (!stop) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 10) <= 0) continue;
            sockaddr_in from{};
            socklen_t fromLen = sizeof from;
            const ssize_t n = ::recvfrom(fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &fromLen);
            // Replies to the address the datagram came from, so the peer need not know the
            // manager's port.
            if (n > 0) ::sendto(fd, buffer, size_t(n), 0, reinterpret_cast<sockaddr*>(&from), fromLen);
        }
    });
    {
        TVfhMcManager manager;
        auto* device = McNew<TVfhMcDevice>(&manager);
        auto* port = McNew<TVfhMcPortUDP>(&manager, 0);
        auto* link = McNew<TUdpLink>(port, device, peerPort);
        RunExchanges(state, manager, link);
    }
    // Same order as for the pseudo-terminal: manager gone, thread stopped and joined, then the
    // socket closed.
    stop = true;
    echo.join();
    ::close(fd);
}
BENCHMARK(BM_RoundTripUdp)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
