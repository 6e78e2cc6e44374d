/*
 * Carries frames over a UDP socket and a TCP listener that share one port number. Open binds the
 * socket, starts the listener on the same number and arms the first receive. StartReceive and
 * TcpData store the sender in the port's source fields before Dispatch, because AcceptIncoming
 * reads them there to check or learn the peer. A stream whose block a UDP connection takes is
 * bound to it, and Send then uses that stream instead of a datagram. Pending datagram operations
 * reach the port through a pointer that Close clears, so late completions do nothing.
 */
#include <cerrno>
#include "Frameworks/Hardware/Conventional/Management/Connections/UDP.h"

#include <cstring>

#include "Frameworks/Core/Rtl/Asio.h"
#include "Frameworks/Core/Rtl/LogSink.h"
#include "Frameworks/Hardware/Conventional/Management/Connections/Address.h"

namespace Vek {

namespace {

// Shared by the port and the pending handler, so Source and Buffer stay valid until asio is done
// with them, even after Close has freed TIo.
struct TVfhMcPortUDPOperation {
    explicit TVfhMcPortUDPOperation(TVfhMcPortUDP* port) : Port(port) {}
    TVfhMcPortUDP* Port; // nil once abandoned
    asio::ip::udp::endpoint Source;
    uint8_t Buffer[VfhMcFrameBufferSize];
};

} // namespace

struct TVfhMcPortUDP::TIo {
    explicit TIo(asio::io_context& context) : Socket(context) {}
    asio::ip::udp::socket Socket;
    std::shared_ptr<TVfhMcPortUDPOperation> Receive;
    std::shared_ptr<TVfhMcPortUDPOperation> SendOp;
};

TVfhMcPortUDP::TVfhMcPortUDP(TVfhMcManager* manager, uint16_t localPort) : TVfhMcPort(manager), FLocalPort(localPort) {}

// Defaulted here, where TIo is complete, as unique_ptr needs the full type to delete it.
TVfhMcPortUDP::~TVfhMcPortUDP() = default;

void TVfhMcPortUDP::Open()
{
    // With no fixed port the system picks the UDP port, and the listener must get
    // the same number; another socket may hold that number for TCP, so a few
    // fresh picks are tried before giving up.
    const int attempts = FLocalPort == 0 ? 16 : 1;
    for (int attempt = 1;; ++attempt) {
        FIo = std::make_unique<TIo>(Manager()->WorkerContext());
        std::error_code ec;
        FIo->Socket.open(asio::ip::udp::v4(), ec);
        if (!ec) FIo->Socket.bind(asio::ip::udp::endpoint(asio::ip::address_v4::any(), FLocalPort), ec);
        if (ec) {
            FailWithOSError(ec.value());
            return;
        }
        const uint16_t bound = FIo->Socket.local_endpoint(ec).port();
        try {
            // A listener that cannot be set up raises: the port deactivates with its text.
            FServer = std::make_unique<TVfhMcServerTCP>(
                Manager()->WorkerContext(), bound,
                [this](const uint8_t* data, size_t length, TVfhMcSocketTCP* socket) { TcpData(data, length, socket); },
                FTcpIdleMs);
        } catch (const EOSError& e) {
            // Only a number already in use is worth a fresh pick. With FLocalPort 0 and a pick of,
            // say, 50123 that is held for TCP, the socket is closed and the system picks again;
            // the sixteenth failure is rethrown. A fixed port has one attempt, so its first
            // failure is rethrown.
            if (e.ErrorCode() != EADDRINUSE || attempt >= attempts) throw;
            FIo->Socket.close(ec);
            continue;
        }
        FIo->Receive = std::make_shared<TVfhMcPortUDPOperation>(this);
        FIo->SendOp = std::make_shared<TVfhMcPortUDPOperation>(this);
        StartReceive();
        // Published once both the socket and the listener take traffic.
        FBoundPort.store(bound, std::memory_order_release);
        return;
    }
}

// One receive is pending at a time: the next is armed after Dispatch has finished with Buffer, so
// a new datagram cannot overwrite the one being parsed.
void TVfhMcPortUDP::StartReceive()
{
    std::shared_ptr<TVfhMcPortUDPOperation> op = FIo->Receive;
    FIo->Socket.async_receive_from(asio::buffer(op->Buffer, sizeof op->Buffer), op->Source,
                                   [op](const std::error_code& ec, size_t count) {
                                       TVfhMcPortUDP* port = op->Port;
                                       if (!port) return;
                                       if (ec) {
                                           port->Deactivate(SystemErrorText(ec.value()), ec.value());
                                           return;
                                       }
                                       port->FDispatchCounter = 0;
                                       port->FCurrentTcp = nullptr;
                                       port->FSourceAddress = VfhIPv4Address(op->Source.address().to_v4().to_bytes());
                                       port->FSourcePort = op->Source.port();
                                       port->FSourceIsStream = false;
                                       port->Dispatch(op->Buffer, count);
                                       // Dispatch may have closed the port; Close clears this
                                       // pointer and frees FIo, which StartReceive needs.
                                       if (!op->Port) return;
                                       // A datagram is parsed on its own: a frame
                                       // it leaves unfinished is never finished by
                                       // another datagram, from whichever sender.
                                       port->DropPartialFrames();
                                       port->StartReceive();
                                   });
}

// Lets unbound streams take turns on the port's parsers. If stream A sends 3 bytes of an 8-byte
// frame, they are kept under A; a block from stream B is then parsed without them; when A's other
// 5 bytes arrive, the 3 are fed first and the frame is completed.
void TVfhMcPortUDP::TcpData(const uint8_t* data, size_t length, TVfhMcSocketTCP* socket)
{
    FDispatchCounter = 0;
    FCurrentTcp = socket;
    FSourceAddress = socket->PeerAddress();
    FSourcePort = socket->PeerPort();
    FSourceIsStream = true;
    // Streams that went away leave nothing behind.
    std::erase_if(FStreamPartials, [this](const auto& entry) { return !FServer->IsUnbound(entry.first); });
    // The parsers hold nothing between blocks: this stream's own partial frame
    // goes back in first, and what is left of one afterwards is kept for it.
    auto& partials = FStreamPartials[socket];
    for (TVfhMcPortParser* p : Parsers())
        if (auto it = partials.find(p); it != partials.end()) p->Feed(it->second.data(), it->second.size());
    // Emptied once fed, so the same bytes are not fed again with the next block. The reference is
    // not used after Dispatch, because Close clears the map and would leave it dangling.
    partials.clear();
    Dispatch(data, length);
    FCurrentTcp = nullptr;
    // Dispatching may have closed the port.
    if (!IsActiveOrActivating()) return;
    auto& left = FStreamPartials[socket];
    for (TVfhMcPortParser* p : Parsers()) {
        std::vector<uint8_t> bytes = p->TakePartialFrame();
        if (!bytes.empty()) left[p] = std::move(bytes);
    }
    if (left.empty()) FStreamPartials.erase(socket);
}

// Both receive paths reset FDispatchCounter for a new block, so the first offer makes it 1 and is
// accepted, and a second makes it 2 and is refused.
void TVfhMcPortUDP::AcceptFrame(TVfhMcConnectionLocal* connection, bool& accept)
{
    // The first connection a parser offers the block to takes it.
    accept = ++FDispatchCounter == 1;
    if (accept && FCurrentTcp && connection && connection->Is<TVfhMcConnectionUDP>())
        BindToSocket(static_cast<TVfhMcConnectionUDP*>(connection), FCurrentTcp);
}

void TVfhMcPortUDP::BindToSocket(TVfhMcConnectionUDP* connection, TVfhMcSocketTCP* socket)
{
    if (connection->FBoundSocket == socket) return;
    const uint32_t peerAddress = socket->PeerAddress();
    const uint16_t peerPort = socket->PeerPort();
    // From here the socket feeds a parser of its own, made by the connection's transport, and its
    // data no longer passes through TcpData.
    socket->Bind(
        connection->Transport()->CreateConnectionParser(),
        [this, peerAddress, peerPort] {
            // Frames of the stream are checked against the stream's peer.
            FSourceAddress = peerAddress;
            FSourcePort = peerPort;
            FSourceIsStream = true;
        },
        [connection] { connection->SocketClosed(); }, [this] { SendCompleted(); },
        [this] { CountPartialFrameDropped(); });
    // The new socket is stored before the old one is dropped. Free does not call the closed
    // handler, so a send still pending on the old stream must be reported complete here.
    TVfhMcSocketTCP* previous = std::exchange(connection->FBoundSocket, socket);
    if (previous) {
        if (previous->SendPending()) SendCompleted();
        previous->Free();
    }
    connection->SetOutgoing(true);
}

void TVfhMcPortUDP::Send(const uint8_t* frame, uint32_t length, TVfhMcConnectionLocal* connection)
{
    VFC_ASSERT(length <= VfhMcFrameBufferSize);
    auto* udp = connection && connection->Is<TVfhMcConnectionUDP>() ? static_cast<TVfhMcConnectionUDP*>(connection) : nullptr;
    if (udp && udp->FBoundSocket) {
        udp->FBoundSocket->Send(frame, length);
        return;
    }
    std::shared_ptr<TVfhMcPortUDPOperation> op = FIo->SendOp;
    // The copy means the caller's frame need not outlive this call. There is one send buffer, so
    // the next datagram must wait for SendCompleted or it would overwrite this one.
    std::memcpy(op->Buffer, frame, length);
    const asio::ip::udp::endpoint peer(asio::ip::address_v4(VfhIPv4Octets(udp ? udp->PeerAddress() : 0)),
                                       udp ? udp->PeerPort() : 0);
    FIo->Socket.async_send_to(asio::buffer(op->Buffer, length), peer, [op](const std::error_code& ec, size_t) {
        TVfhMcPortUDP* port = op->Port;
        if (!port) return;
        if (ec) {
            port->Deactivate(SystemErrorText(ec.value()), ec.value());
            return;
        }
        port->SendCompleted();
    });
}

void TVfhMcPortUDP::Close()
{
    FServer.reset();
    FStreamPartials.clear();
    if (!FIo) return;
    std::error_code ec;
    FIo->Socket.close(ec);
    if (ec) LogOSError(ec.value(), "closesocket");
    // Either operation is null when Open failed before creating it.
    if (FIo->Receive) FIo->Receive->Port = nullptr;
    if (FIo->SendOp) FIo->SendOp->Port = nullptr;
    FIo.reset();
    FBoundPort.store(0, std::memory_order_release);
}

// ---------------------------------------------------------------------------
// Connection

TVfhMcConnectionUDP::TVfhMcConnectionUDP(TVfhMcPortUDP* port, TVfhMcDevice* device,
                                         TVfhMcProtocolTransport* transport, TVfhMcProtocolCommand* command,
                                         uint32_t watchdogMs, uint32_t peerAddress, uint16_t peerPort)
    : TVfhMcConnectionLocal(port, device, transport, command, watchdogMs, 7000, false), FPeerAddress(peerAddress),
      FPeerPort(peerPort), FAddressFixed(peerAddress != 0 && peerAddress != 0xFFFFFFFFu), FPortFixed(peerPort != 0)
{
    ExchangeOutgoing(FAddressFixed && FPortFixed);
}

void TVfhMcConnectionUDP::PostChanged() { TVfhMcEvent::Post<TVfhMcEventConnectionUDPChanged>(this); }

// Runs against the source fields of the current block. A fixed address refuses any other sender
// and posts the mismatch; one that is not fixed follows the latest sender.
bool TVfhMcConnectionUDP::AcceptIncoming(bool outgoing)
{
    auto* port = static_cast<TVfhMcPortUDP*>(Port());
    const uint32_t source = port->SourceAddress();
    bool learned = false;
    if (source != FPeerAddress) {
        if (FAddressFixed) {
            TVfhMcEvent::Post<TVfhMcEventConnectionUDPSabotage>(this, FPeerAddress, source);
            return false;
        }
        FPeerAddress = source;
        learned = true;
    }
    // A stream's source port is no datagram port: only datagrams teach it.
    if (!port->SourceIsStream() && port->SourcePort() != FPeerPort && !FPortFixed) {
        FPeerPort = port->SourcePort();
        learned = true;
    }
    // ExchangeOutgoing must stand first: after a true `learned`, the || would skip the call and
    // the new flag would not be stored.
    if (ExchangeOutgoing(outgoing) || learned) PostChanged();
    return true;
}

void TVfhMcConnectionUDP::SocketClosed()
{
    // The binding is cleared first; the socket itself is freed only after this handler returns. A
    // send it still had pending is completed here, unless the medium is already idle.
    TVfhMcSocketTCP* socket = std::exchange(FBoundSocket, nullptr);
    if (socket && socket->SendPending() && Port()->MediumState() != vfhMediumIdle) Port()->SendCompleted();
    SetOutgoing(false);
}

void TVfhMcConnectionUDP::InternalFinalize()
{
    // Free skips the closed handler, so SocketClosed does not run on a connection that is being
    // finalized.
    if (TVfhMcSocketTCP* socket = std::exchange(FBoundSocket, nullptr)) socket->Free();
    TVfhMcConnectionLocal::InternalFinalize();
}

} // namespace Vek
