#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Frameworks/Hardware/Conventional/Management/Connections/Local.h"

namespace asio {
class io_context;
}

namespace Vek {

// A TCP listener on the port number of a UDP port: a device may reach the
// program by a stream as well. Accepting, reading and writing all run in the
// hardware manager's worker, on its io_context.

class TVfhMcSocketTCP;

// A block received on a socket that no connection has taken yet.
using TVfhMcTcpDataHandler = std::function<void(const uint8_t* data, size_t length, TVfhMcSocketTCP* socket)>;

class TVfhMcSocketTCP {
public:
    ~TVfhMcSocketTCP();
    TVfhMcSocketTCP(const TVfhMcSocketTCP&) = delete;
    TVfhMcSocketTCP& operator=(const TVfhMcSocketTCP&) = delete;

    // Later data goes straight to the parser (after `onBlock`); the idle timer
    // stops and the server lets go of the socket. A frame the stream leaves
    // unfinished for VfhMcPartialFrameSilenceMs is dropped (then
    // `partialDropped` is called), as a serial line drops one.
    void Bind(std::unique_ptr<TVfhMcConnectionParser> parser, std::function<void()> onBlock,
              std::function<void()> closed, std::function<void()> sendCompleted,
              std::function<void()> partialDropped = {});
    void Send(const uint8_t* frame, uint32_t length);
    bool SendPending() const noexcept;
    bool IsBound() const noexcept { return FParser != nullptr; }

    // First octet in the lowest byte (Connections/Address.h).
    uint32_t PeerAddress() const noexcept { return FPeerAddress; }
    uint16_t PeerPort() const noexcept { return FPeerPort; }
    // Dotted address, ':' and the port.
    std::string PeerText() const;

    // Calls the closed handler, then frees the socket.
    void Close();
    // Frees the socket without calling the closed handler.
    void Free();

private:
    friend class TVfhMcServerTCP;
    struct TState;
    TVfhMcSocketTCP(class TVfhMcServerTCP* server, std::shared_ptr<TState> state);
    void StartReceive();
    void ArmIdle();
    void WatchSilence();
    void Received(size_t count);

    class TVfhMcServerTCP* FServer;
    std::shared_ptr<TState> FState;
    std::unique_ptr<TVfhMcConnectionParser> FParser;
    std::function<void()> FOnBlock;
    std::function<void()> FClosed;
    std::function<void()> FSendCompleted;
    std::function<void()> FPartialDropped;
    uint32_t FPeerAddress = 0;
    uint16_t FPeerPort = 0;
};

class TVfhMcServerTCP {
public:
    // Listens on 0.0.0.0:port; raises the OS error when it cannot. Accepted
    // sockets that send nothing for `idleMs` are closed.
    TVfhMcServerTCP(asio::io_context& context, uint16_t port, TVfhMcTcpDataHandler handler, uint32_t idleMs);
    ~TVfhMcServerTCP();
    TVfhMcServerTCP(const TVfhMcServerTCP&) = delete;
    TVfhMcServerTCP& operator=(const TVfhMcServerTCP&) = delete;

    size_t UnboundCount() const noexcept { return FUnbound.size(); }
    // Whether the socket is one of the accepted streams no connection took yet.
    bool IsUnbound(const TVfhMcSocketTCP* socket) const noexcept;
    uint16_t LocalPort() const;
    // Accepts that failed so far (each retried after AcceptRetryDelay).
    uint32_t AcceptFailures() const noexcept { return FAcceptFailures; }
    static constexpr uint32_t AcceptRetryDelayMs = 100;

private:
    friend class TVfhMcSocketTCP;
    struct TImpl;
    void StartAccept();
    void Forget(TVfhMcSocketTCP* socket);

    std::unique_ptr<TImpl> FImpl;
    TVfhMcTcpDataHandler FHandler;
    uint32_t FIdleMs;
    std::vector<TVfhMcSocketTCP*> FUnbound;
    uint32_t FAcceptFailures = 0;
    // Error codes already written to the diagnostic log.
    std::vector<int> FLoggedAcceptErrors;
};

} // namespace Vek
