/*
 * Listens on an IPv4 port and runs the sockets it accepts. A new socket is unbound: the server
 * lists it, an idle timer limits its silence, and its data goes to the server's handler. Bind
 * takes it off the list, and from then on its data goes to a parser and the same timer watches for
 * pauses inside a frame. Completion handlers hold the shared state and check its owner, so a
 * socket may be deleted from within its own callbacks. No lock is taken, so calls and completions
 * must not run at the same time.
 */
#include "Frameworks/Hardware/Conventional/Management/Connections/TCP.h"

#include <algorithm>
#include <cstring>

#include "Frameworks/Core/Rtl/Asio.h"
#include "Frameworks/Core/Rtl/Exceptions.h"
#include "Frameworks/Core/Rtl/LogSink.h"
#include "Frameworks/Hardware/Conventional/Management/Connections/Address.h"

namespace Vek {

// The socket's I/O lives here; completion handlers hold it, so buffers stay
// valid until the kernel is done even when the socket object is gone.
struct TVfhMcSocketTCP::TState {
    explicit TState(asio::io_context& context) : Socket(context), Idle(context) {}
    asio::ip::tcp::socket Socket;
    // Serves as idle limit while the socket is unbound and as silence watch once it is bound.
    // Setting a new expiry cancels the wait before it, so just one of the two is in force.
    asio::steady_timer Idle;
    TVfhMcSocketTCP* Owner = nullptr; // nil once let go
    bool SendPending = false;
    uint8_t ReceiveBuffer[VfhMcFrameBufferSize];
    uint8_t SendBuffer[VfhMcFrameBufferSize];
};

struct TVfhMcServerTCP::TImpl {
    explicit TImpl(asio::io_context& context) : Context(context), Acceptor(context) {}
    // Declared first because Retry is initialised from it.
    asio::io_context& Context;
    asio::ip::tcp::acceptor Acceptor;
    asio::steady_timer Retry{Context};
    // Handlers keep a copy of this pointer. The flag outlives the server, so they can read it
    // before they touch the server itself.
    std::shared_ptr<bool> Alive = std::make_shared<bool>(true);
};

// ---------------------------------------------------------------------------
// Socket

TVfhMcSocketTCP::TVfhMcSocketTCP(TVfhMcServerTCP* server, std::shared_ptr<TState> state)
    : FServer(server), FState(std::move(state))
{
    FState->Owner = this;
    std::error_code ec;
    // Fails when the peer has already gone; the address and port then keep their initial values
    // and the socket is still built.
    const auto peer = FState->Socket.remote_endpoint(ec);
    if (!ec) {
        // The acceptor is opened for IPv4 only, so the conversion to a v4 address holds.
        FPeerAddress = VfhIPv4Address(peer.address().to_v4().to_bytes());
        FPeerPort = peer.port();
    }
}

TVfhMcSocketTCP::~TVfhMcSocketTCP()
{
    // Cancelled operations still run their handlers later. With the owner cleared first, they find
    // nil and leave the deleted object alone.
    FState->Owner = nullptr;
    std::error_code ec;
    FState->Idle.cancel();
    // Errors of the shutdown and the close are ignored, as the peer may have dropped the
    // connection already.
    FState->Socket.shutdown(asio::ip::tcp::socket::shutdown_send, ec);
    FState->Socket.close(ec);
}

std::string TVfhMcSocketTCP::PeerText() const
{
    return VfhIPv4Text(FPeerAddress) + ":" + std::to_string(FPeerPort);
}

bool TVfhMcSocketTCP::SendPending() const noexcept { return FState->SendPending; }

void TVfhMcSocketTCP::ArmIdle()
{
    if (!FServer) return;
    std::shared_ptr<TState> state = FState;
    // Each call moves the expiry: with a limit of 5000 ms, data arriving after 4000 ms puts it at
    // 9000 ms.
    state->Idle.expires_after(std::chrono::milliseconds(FServer->FIdleMs));
    state->Idle.async_wait([state](const std::error_code& ec) {
        TVfhMcSocketTCP* self = state->Owner;
        // A wait that had already expired can't be cancelled any more, so the server is checked
        // again: Bind may have cleared it in between.
        if (ec || !self || !self->FServer) return;
        LogMessage(0, "Tcp socket forcibly deactivated [" + self->PeerText() + "]");
        self->Close();
    });
}

void TVfhMcSocketTCP::WatchSilence()
{
    // A bound stream's timer watches for a pause inside a frame: re-armed by
    // every block, it fires only when the stream fell silent, and a frame
    // begun before the pause is then dropped, so its bytes cannot swallow
    // the next reply.
    std::shared_ptr<TState> state = FState;
    state->Idle.expires_after(std::chrono::milliseconds(VfhMcPartialFrameSilenceMs));
    state->Idle.async_wait([state](const std::error_code& ec) {
        TVfhMcSocketTCP* self = state->Owner;
        if (ec || !self || !self->FParser) return;
        // The callback runs only if the parser really held an unfinished frame; a pause between
        // whole frames goes unreported.
        if (self->FParser->DropPartialFrame() && self->FPartialDropped) self->FPartialDropped();
    });
}

// One read is pending at a time, since all reads share one buffer; Received starts the next one
// when it has handled the block.
void TVfhMcSocketTCP::StartReceive()
{
    std::shared_ptr<TState> state = FState;
    state->Socket.async_read_some(asio::buffer(state->ReceiveBuffer, sizeof state->ReceiveBuffer),
                                  [state](const std::error_code& ec, size_t count) {
                                      TVfhMcSocketTCP* self = state->Owner;
                                      if (!self) return; // let go meanwhile
                                      if (ec == asio::error::eof || (!ec && count == 0)) {
                                          LogMessage(2, "Tcp transferred size is zero [" + self->PeerText() + "]");
                                          // Close deletes the socket, so the handler must return
                                          // without touching it again.
                                          self->Close();
                                          return;
                                      }
                                      if (ec) {
                                          LogOSError(ec.value(), "WSARecv [" + self->PeerText() + "]");
                                          self->Close();
                                          return;
                                      }
                                      self->Received(count);
                                  });
}

void TVfhMcSocketTCP::Received(size_t count)
{
    // Keeps the buffer and the owner link readable after a callback below has deleted this object.
    std::shared_ptr<TState> state = FState;
    if (FParser) {
        if (FOnBlock) FOnBlock();
        FParser->Feed(state->ReceiveBuffer, count);
        if (state->Owner) state->Owner->WatchSilence();
    } else if (FServer) {
        // An idle socket is one that sends nothing: data re-arms its timer.
        ArmIdle();
        // If the handler binds the socket, this block has still gone to the handler alone; the
        // parser gets the blocks that follow.
        FServer->FHandler(state->ReceiveBuffer, count, this);
    }
    // Dispatching may have closed or freed the socket.
    if (state->Owner) state->Owner->StartReceive();
}

void TVfhMcSocketTCP::Bind(std::unique_ptr<TVfhMcConnectionParser> parser, std::function<void()> onBlock,
                           std::function<void()> closed, std::function<void()> sendCompleted,
                           std::function<void()> partialDropped)
{
    FParser = std::move(parser);
    FOnBlock = std::move(onBlock);
    FClosed = std::move(closed);
    FSendCompleted = std::move(sendCompleted);
    FPartialDropped = std::move(partialDropped);
    // Ends the idle limit: a bound connection may stay quiet between frames for as long as it
    // likes.
    FState->Idle.cancel();
    if (FServer) {
        // Once off the list, the socket is no longer deleted by the server's destructor and can
        // outlive the server.
        FServer->Forget(this);
        FServer = nullptr;
    }
}

// One send at a time: there is a single send buffer, so a call made while SendPending is true
// would overwrite bytes still going out.
void TVfhMcSocketTCP::Send(const uint8_t* frame, uint32_t length)
{
    VFC_ASSERT(length <= VfhMcFrameBufferSize);
    std::shared_ptr<TState> state = FState;
    // The copy lets the caller reuse its frame as soon as the call returns.
    std::memcpy(state->SendBuffer, frame, length);
    state->SendPending = true;
    asio::async_write(state->Socket, asio::buffer(state->SendBuffer, length),
                      [state](const std::error_code& ec, size_t) {
                          // Cleared before the callback runs, so the callback sees the buffer as
                          // free and can send the next frame directly.
                          state->SendPending = false;
                          TVfhMcSocketTCP* self = state->Owner;
                          if (!self) return;
                          if (ec) {
                              LogOSError(ec.value(), "WSASend [" + self->PeerText() + "]");
                              self->Close();
                              return;
                          }
                          if (self->FSendCompleted) self->FSendCompleted();
                      });
}

void TVfhMcSocketTCP::Close()
{
    // Free follows the callback, so the callback must not free the socket itself. It is moved out
    // first, which keeps it alive in a local while it runs.
    if (auto closed = std::move(FClosed)) closed();
    Free();
}

// The socket must have been made with new, and callers must not use it after this returns.
void TVfhMcSocketTCP::Free()
{
    if (FServer) FServer->Forget(this);
    delete this;
}

// ---------------------------------------------------------------------------
// Server

TVfhMcServerTCP::TVfhMcServerTCP(asio::io_context& context, uint16_t port, TVfhMcTcpDataHandler handler,
                                 uint32_t idleMs)
    : FImpl(std::make_unique<TImpl>(context)), FHandler(std::move(handler)), FIdleMs(idleMs)
{
    // Each step runs only if those before it succeeded, so the error raised below is that of the
    // first failed step.
    std::error_code ec;
    auto& acceptor = FImpl->Acceptor;
    acceptor.open(asio::ip::tcp::v4(), ec);
    // Lets a restarted server bind its port while old connections on it are still winding down.
    if (!ec) acceptor.set_option(asio::ip::tcp::acceptor::reuse_address(true), ec);
    if (!ec) acceptor.bind(asio::ip::tcp::endpoint(asio::ip::address_v4::any(), port), ec);
    if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) RaiseOSError(ec.value(), "listen");
    StartAccept();
}

TVfhMcServerTCP::~TVfhMcServerTCP()
{
    *FImpl->Alive = false;
    std::error_code ec;
    FImpl->Retry.cancel();
    FImpl->Acceptor.close(ec);
    if (ec) LogOSError(ec.value(), "closesocket");
    // Only unbound sockets are left here, as Bind removes the others. Each is taken off the list
    // and deleted directly, not through Free, which would call back into the list.
    while (!FUnbound.empty()) {
        TVfhMcSocketTCP* s = FUnbound.back();
        FUnbound.pop_back();
        s->FServer = nullptr;
        delete s;
    }
}

void TVfhMcServerTCP::StartAccept()
{
    // The accept needs a socket to fill, so the state is made in advance; the object around it is
    // created only when a connection arrives.
    auto state = std::make_shared<TVfhMcSocketTCP::TState>(FImpl->Context);
    std::shared_ptr<bool> alive = FImpl->Alive;
    FImpl->Acceptor.async_accept(state->Socket, [this, state, alive](const std::error_code& ec) {
        // Comes before any use of the server, which may have been destroyed while the accept was
        // pending.
        if (!*alive) return;
        if (ec) {
            // The acceptor was closed or the accept cancelled, so no further accept is started.
            if (ec == asio::error::operation_aborted) return;
            // The cause (no descriptors left, no memory) outlasts the call:
            // an accept retried at once fails again at once, without end.
            // Wait a little, and write each kind of failure to the log once.
            ++FAcceptFailures;
            if (std::find(FLoggedAcceptErrors.begin(), FLoggedAcceptErrors.end(), ec.value()) ==
                FLoggedAcceptErrors.end()) {
                // Remembered by error value: five failures with EMFILE and one with ENFILE count
                // as six but write two lines.
                FLoggedAcceptErrors.push_back(ec.value());
                LogOSError(ec.value(), "WSAAccept");
            }
            FImpl->Retry.expires_after(std::chrono::milliseconds(AcceptRetryDelayMs));
            FImpl->Retry.async_wait([this, alive](const std::error_code& waited) {
                if (waited || !*alive) return;
                StartAccept();
            });
            // The timer starts the next accept; going on to the call below would leave two chains
            // of accepts running.
            return;
        } else {
            auto* socket = new TVfhMcSocketTCP(this, state);
            // From here the server owns the socket, until Bind or Free takes it off the list.
            FUnbound.push_back(socket);
            socket->ArmIdle();
            socket->StartReceive();
        }
        StartAccept();
    });
}

// Only removes the entry and does not delete the socket; one that is not listed is ignored.
void TVfhMcServerTCP::Forget(TVfhMcSocketTCP* socket) { std::erase(FUnbound, socket); }

bool TVfhMcServerTCP::IsUnbound(const TVfhMcSocketTCP* socket) const noexcept
{
    // Compares pointers and never follows them, so the argument itself is not accessed.
    return std::find(FUnbound.begin(), FUnbound.end(), socket) != FUnbound.end();
}

uint16_t TVfhMcServerTCP::LocalPort() const
{
    std::error_code ec;
    const auto endpoint = FImpl->Acceptor.local_endpoint(ec);
    // Gives the port the system picked when the server was created with port 0, and answers 0 if
    // the acceptor has no local address to tell.
    return ec ? 0 : endpoint.port();
}

} // namespace Vek
