#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "Frameworks/Hardware/Conventional/Management/Connections/Local.h"
#include "Frameworks/Hardware/Conventional/Management/Connections/TCP.h"

namespace Vek {

class TVfhMcConnectionUDP;

// A port on a UDP socket bound to a local port number, with a TCP listener on
// the same number whose streams feed the same parsers.
class TVfhMcPortUDP : public TVfhMcPort {
    VEK_CLASS_IN(TVfhMcPortUDP, TVfhMcPort, "Vek.Hardware.Management.Connections.UDP")
public:
    // Port number 0 takes any free number (see BoundPort).
    TVfhMcPortUDP(TVfhMcManager* manager, uint16_t localPort);
    ~TVfhMcPortUDP() override;

    uint16_t LocalPort() const noexcept { return FLocalPort; }
    // The number the socket is bound to while the port is open.
    uint16_t BoundPort() const noexcept { return FBoundPort.load(std::memory_order_acquire); }
    // Accepted streams that no connection takes are closed after this much silence.
    void SetTcpIdleTimeout(uint32_t ms) noexcept { FTcpIdleMs = ms; }

    // Where the block being dispatched came from (first octet in the lowest
    // byte, Connections/Address.h): the sender of the datagram, or the peer
    // of the TCP stream.
    uint32_t SourceAddress() const noexcept { return FSourceAddress; }
    uint16_t SourcePort() const noexcept { return FSourcePort; }
    bool SourceIsStream() const noexcept { return FSourceIsStream; }
    TVfhMcServerTCP* Server() const noexcept { return FServer.get(); }
    // Worker: how many unbound streams have a partly received frame kept.
    size_t StreamsWithPartialFrames() const noexcept { return FStreamPartials.size(); }

protected:
    void Open() override;
    void Close() override;
    void AcceptFrame(TVfhMcConnectionLocal* connection, bool& accept) override;
    void Send(const uint8_t* frame, uint32_t length, TVfhMcConnectionLocal* connection) override;
    bool ReleasesMediumAfterSend() const override { return true; }

private:
    friend class TVfhMcConnectionUDP;
    struct TIo;
    void StartReceive();
    void TcpData(const uint8_t* data, size_t length, TVfhMcSocketTCP* socket);
    void BindToSocket(TVfhMcConnectionUDP* connection, TVfhMcSocketTCP* socket);

    TVfhMcSocketTCP* FCurrentTcp = nullptr;
    // What each unbound stream left of a frame, per parser, until its next
    // bytes: the streams share the port's parsers but each has its own frame.
    std::map<const TVfhMcSocketTCP*, std::map<const TVfhMcPortParser*, std::vector<uint8_t>>> FStreamPartials;
    uint16_t FLocalPort;
    std::atomic<uint16_t> FBoundPort{0};
    uint32_t FDispatchCounter = 0;
    uint32_t FSourceAddress = 0;
    uint16_t FSourcePort = 0;
    bool FSourceIsStream = false;
    uint32_t FTcpIdleMs = 60'000;
    std::unique_ptr<TIo> FIo;
    std::unique_ptr<TVfhMcServerTCP> FServer;
};

// The local connection to one peer over a UDP port: the peer's address is
// fixed or learned from its first frame; once the peer has spoken over TCP,
// replies go back on that stream.
class TVfhMcConnectionUDP : public TVfhMcConnectionLocal {
    VEK_CLASS_IN(TVfhMcConnectionUDP, TVfhMcConnectionLocal, "Vek.Hardware.Management.Connections.UDP")
public:
    // The address as the address editor keeps it (first octet in the lowest
    // byte, Connections/Address.h), the port as a number; 0 (or
    // 255.255.255.255 for the address) is learned. Reply time-out 7000 ms.
    TVfhMcConnectionUDP(TVfhMcPortUDP* port, TVfhMcDevice* device, TVfhMcProtocolTransport* transport,
                        TVfhMcProtocolCommand* command, uint32_t watchdogMs, uint32_t peerAddress, uint16_t peerPort);

    bool IsNetworkLink() const override { return true; }
    bool AcceptIncoming(bool outgoing) override;

    uint32_t PeerAddress() const noexcept { return FPeerAddress; }
    uint16_t PeerPort() const noexcept { return FPeerPort; }
    bool AddressFixed() const noexcept { return FAddressFixed; }
    bool PortFixed() const noexcept { return FPortFixed; }
    TVfhMcSocketTCP* BoundSocket() const noexcept { return FBoundSocket; }

    void InternalFinalize() override;

protected:
    void PostChanged() override;

private:
    friend class TVfhMcPortUDP;
    void SocketClosed();

    uint32_t FPeerAddress;
    uint16_t FPeerPort;
    bool FAddressFixed;
    bool FPortFixed;
    TVfhMcSocketTCP* FBoundSocket = nullptr;
};

class TVfhMcEventConnectionUDPChanged : public TVfhMcEventConnectionChanged {
    VEK_CLASS_IN(TVfhMcEventConnectionUDPChanged, TVfhMcEventConnectionChanged, "Vek.Hardware.Management.Connections.UDP")
public:
    explicit TVfhMcEventConnectionUDPChanged(TVfhMcConnectionUDP* connection)
        : TVfhMcEventConnectionChanged(connection), PeerAddress(connection->PeerAddress()),
          PeerPort(connection->PeerPort()) {}
    uint32_t PeerAddress;
    uint16_t PeerPort;
};

// A frame from a foreign address on a connection whose peer address is fixed.
class TVfhMcEventConnectionUDPSabotage : public TVfhMcEventExternal {
    VEK_CLASS_IN(TVfhMcEventConnectionUDPSabotage, TVfhMcEventExternal, "Vek.Hardware.Management.Connections.UDP")
public:
    TVfhMcEventConnectionUDPSabotage(TVfhMcConnectionUDP* connection, uint32_t expected, uint32_t sender)
        : TVfhMcEventExternal(connection), ExpectedAddress(expected), SenderAddress(sender) {}
    uint32_t ExpectedAddress;
    uint32_t SenderAddress;
};

} // namespace Vek
