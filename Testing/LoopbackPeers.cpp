/*
 * Gives tests the far end of UDP and TCP connections on the loopback network, on plain blocking
 * sockets. Reads first wait in poll for the time allowed, so a silent program yields an empty or
 * short result instead of a hang. The UDP peer can answer from a thread of its own, which shares
 * the socket with the caller and is stopped through a flag and a join.
 */
#include "Testing/LoopbackPeers.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace Vek::Testing {

namespace {

sockaddr_in Loopback(uint16_t port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

// Asks the system for the port, which it chose itself when the socket was bound to port 0 or
// connected without a bind.
uint16_t LocalPortOf(int fd)
{
    sockaddr_in a{};
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    return ntohs(a.sin_port);
}

// True also when the socket has an error or was hung up, so the read that follows must handle
// both. A time-out and a failed poll both answer false.
bool WaitReadable(int fd, std::chrono::milliseconds timeout)
{
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, static_cast<int>(timeout.count())) > 0;
}

} // namespace

TLoopbackUdpPeer::TLoopbackUdpPeer(const char* address)
{
    sockaddr_in a = Loopback(0);
    if (::inet_pton(AF_INET, address, &a.sin_addr) != 1 || (ntohl(a.sin_addr.s_addr) >> 24) != 127)
        throw std::runtime_error("UDP peer: no loopback address");
    FSocket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (FSocket < 0 || ::bind(FSocket, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
        throw std::runtime_error("UDP peer cannot bind");
    FPort = LocalPortOf(FSocket);
}

TLoopbackUdpPeer::~TLoopbackUdpPeer()
{
    // The thread must end before the descriptor is closed, since it polls and reads that socket
    // until then.
    StopResponder();
    ::close(FSocket);
}

void TLoopbackUdpPeer::SendTo(uint16_t port, const TPeerBytes& bytes)
{
    sockaddr_in a = Loopback(port);
    ::sendto(FSocket, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
}

TPeerBytes TLoopbackUdpPeer::Receive(std::chrono::milliseconds timeout, uint16_t* fromPort)
{
    if (!WaitReadable(FSocket, timeout)) return {};
    // Larger than the largest UDP datagram, so none is cut short.
    uint8_t buffer[65536];
    sockaddr_in from{};
    socklen_t len = sizeof from;
    const ssize_t n = ::recvfrom(FSocket, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &len);
    if (n < 0) return {};
    if (fromPort) *fromPort = ntohs(from.sin_port);
    return TPeerBytes(buffer, buffer + n);
}

// `respond` runs on the new thread, so whatever it shares with the test needs its own protection.
// While the responder runs, Receive would compete with it for the same datagrams.
void TLoopbackUdpPeer::StartResponder(std::function<TPeerBytes(const TPeerBytes&)> respond)
{
    // Assigning to a thread that is still joinable would end the program. The stop also sets
    // FStop, so the flag is cleared after it and before the new thread starts.
    StopResponder();
    FStop = false;
    FResponder = std::thread([this, respond = std::move(respond)] {
        while (!FStop) {
            // The short wait lets the loop see FStop about every 10 ms when nothing arrives.
            if (!WaitReadable(FSocket, std::chrono::milliseconds(10))) continue;
            uint8_t buffer[65536];
            sockaddr_in from{};
            socklen_t len = sizeof from;
            const ssize_t n = ::recvfrom(FSocket, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &len);
            if (n <= 0) continue;
            const TPeerBytes reply = respond(TPeerBytes(buffer, buffer + n));
            // An empty reply means no answer is sent.
            if (!reply.empty())
                ::sendto(FSocket, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&from), len);
        }
    });
}

void TLoopbackUdpPeer::StopResponder()
{
    FStop = true;
    // Not joinable when no responder was started or it was already joined, so repeated stops do
    // nothing. `respond` must not call this: a thread cannot join itself.
    if (FResponder.joinable()) FResponder.join();
}

TLoopbackTcpClient::TLoopbackTcpClient(uint16_t port)
{
    FSocket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a = Loopback(port);
    if (FSocket < 0 || ::connect(FSocket, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
        throw std::runtime_error("TCP peer cannot connect");
    FLocalPort = LocalPortOf(FSocket);
}

TLoopbackTcpClient::~TLoopbackTcpClient() { Close(); }

void TLoopbackTcpClient::Close()
{
    if (FSocket >= 0) ::close(FSocket);
    // Marks the socket as closed, so the destructor after an explicit Close does not close a
    // number that may by then belong to another file.
    FSocket = -1;
}

void TLoopbackTcpClient::Send(const TPeerBytes& bytes)
{
    size_t at = 0;
    while (at < bytes.size()) {
        // One call may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a closed
        // connection into an error; without it SIGPIPE would by default end the test program.
        const ssize_t n = ::send(FSocket, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
        if (n <= 0) {
            if (n < 0 && errno == EINTR) continue;
            throw std::runtime_error("TCP peer cannot send");
        }
        at += static_cast<size_t>(n);
    }
}

TPeerBytes TLoopbackTcpClient::Receive(size_t count, std::chrono::milliseconds timeout)
{
    TPeerBytes out;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (out.size() < count) {
        // Each round waits only for what is left until the deadline, so data trickling in cannot
        // extend the total time.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !WaitReadable(FSocket, left)) break;
        uint8_t buffer[4096];
        const ssize_t n = ::recv(FSocket, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        // Everything received is kept, so the result can exceed `count`: asked for 10 bytes with
        // 50 waiting, it may return all 50. A closed stream or an error returns what came before.
        out.insert(out.end(), buffer, buffer + n);
    }
    return out;
}

// Data that arrives while waiting is read and dropped, because the end of the stream shows only
// behind it; read any expected answer first.
bool TLoopbackTcpClient::WaitClosed(std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !WaitReadable(FSocket, left)) return false;
        uint8_t buffer[256];
        const ssize_t n = ::recv(FSocket, buffer, sizeof buffer, 0);
        if (n == 0) return true;
        // A reset connection counts as closed too; an interrupted or empty read just waits again.
        if (n < 0 && errno != EINTR && errno != EAGAIN) return true;
    }
}

} // namespace Vek::Testing
