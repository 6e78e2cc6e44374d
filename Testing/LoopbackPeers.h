#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

namespace Vek::Testing {

// Peers of the program on the loopback network only: a UDP socket (on
// 127.0.0.1 or another loopback address) and a TCP client. Every wait is
// bounded by a time-out.

using TPeerBytes = std::vector<uint8_t>;

class TLoopbackUdpPeer {
public:
    // Binds the loopback address ("127.x.y.z") on a free port.
    explicit TLoopbackUdpPeer(const char* address = "127.0.0.1");
    ~TLoopbackUdpPeer();
    TLoopbackUdpPeer(const TLoopbackUdpPeer&) = delete;
    TLoopbackUdpPeer& operator=(const TLoopbackUdpPeer&) = delete;

    uint16_t Port() const noexcept { return FPort; }
    void SendTo(uint16_t port, const TPeerBytes& bytes);
    // One datagram, empty when none came in time.
    TPeerBytes Receive(std::chrono::milliseconds timeout = std::chrono::seconds(5), uint16_t* fromPort = nullptr);

    // Answers every datagram on a thread of its own with what `respond` returns.
    void StartResponder(std::function<TPeerBytes(const TPeerBytes& datagram)> respond);
    void StopResponder();

private:
    int FSocket = -1;
    uint16_t FPort = 0;
    std::thread FResponder;
    std::atomic<bool> FStop{false};
};

class TLoopbackTcpClient {
public:
    // Connects to 127.0.0.1:port.
    explicit TLoopbackTcpClient(uint16_t port);
    ~TLoopbackTcpClient();
    TLoopbackTcpClient(const TLoopbackTcpClient&) = delete;
    TLoopbackTcpClient& operator=(const TLoopbackTcpClient&) = delete;

    uint16_t LocalPort() const noexcept { return FLocalPort; }
    void Send(const TPeerBytes& bytes);
    // Reads until at least `count` bytes came or the time ran out.
    TPeerBytes Receive(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // True when the program closed the stream within the time.
    bool WaitClosed(std::chrono::milliseconds timeout = std::chrono::seconds(5));
    void Close();

private:
    int FSocket = -1;
    uint16_t FLocalPort = 0;
};

} // namespace Vek::Testing
