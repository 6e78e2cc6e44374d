#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "Frameworks/Core/Rtl/Parsing.h"
#include "Frameworks/Hardware/Native/Conventional/Management/Classes.h"

namespace Vek {

// The unciphered frame transport of the devices' serial bus:
//
//   0 start byte, 1 destination bus address, 2 0x7E, 3 0x7E,
//   4 source bus address (0x7F from this computer), 5 data length n (<= 247),
//   6 header checksum (bytes 0..6 sum to 0), 7 data (n), 7+n data checksum.
//
// Every received frame that is not itself an acknowledgement (data 0x80) is
// acknowledged at once. A connection made with the unknown address 0x7E learns
// its device's address from the first frame that reaches it.

inline constexpr uint8_t VfhT53UnknownAddress = 0x7E;
inline constexpr uint8_t VfhT53HostAddress = 0x7F;
inline constexpr uint8_t VfhT53Acknowledge = 0x80;
inline constexpr uint32_t VfhT53MaxPayload = 247;
inline constexpr uint32_t VfhT53HeaderSize = 7;

class TVfhT53McPacketParser : public TVfcParserMhdf {
    VEK_CLASS_IN(TVfhT53McPacketParser, TVfcParserMhdf, "Vek.Hardware.Native.Management.T53")
public:
    using TVfcParserMhdf::TVfcParserMhdf;
    virtual uint8_t GetStartByte() const { return 0x53; }

protected:
    void GetMarker(std::vector<uint8_t>& buffer, size_t& length) const override;
    size_t GetHeaderSize() const override { return VfhT53HeaderSize; }
    size_t GetTrailerSize() const override { return 1; }
    size_t GetMaxDataSize() const override { return 255; }
    bool CheckPacket(const uint8_t* buffer, size_t length) override;
    bool CheckHeader(const uint8_t* buffer, size_t length, size_t& dataLength) override;
};

class TVfhT53McPortParser;

class TVfhT53McProtocol : public TVfhNativeMcProtocolTransport {
    VEK_CLASS_IN(TVfhT53McProtocol, TVfhNativeMcProtocolTransport, "Vek.Hardware.Native.Management.T53")
public:
    // 0x7E when the address is still to be learned.
    explicit TVfhT53McProtocol(uint8_t busAddress);
    ~TVfhT53McProtocol() override;

    uint8_t BusAddress() const noexcept { return FBusAddress; }
    bool AddressFixed() const noexcept { return FAddressFixed; }

    virtual uint8_t GetStartByte() const { return 0x53; }
    virtual const ClassInfo& GetPacketParserClass() const { return TVfhT53McPacketParser::StaticClassInfo(); }
    virtual std::unique_ptr<TVfhT53McPacketParser> CreatePacketParser(TVfcParserMhdf::TPacketHandler handler) const;

    void Attach() override;
    void Detach() override;
    bool HasIdentity() const override { return FAddressFixed; }
    uint32_t GetMaxPayload() const override { return VfhT53MaxPayload; }
    std::unique_ptr<TVfhMcConnectionParser> CreateConnectionParser() override;
    bool Wrap(const uint8_t* payload, uint32_t payloadLength, uint8_t* frame, uint32_t& frameLength,
              TWrapKind kind) override;

    // Worker: a good frame chosen for this protocol and accepted by the port.
    // False when it was refused (an address other than the one learned).
    bool Receive(const uint8_t* frame, size_t length);

private:
    friend class TVfhT53McPortParser;
    uint8_t FAckFrame[256];
    uint32_t FAckLength = 0;
    uint8_t FBusAddress;
    bool FAddressFixed;
    TVfhT53McPortParser* FPortParser = nullptr;
};

// One per port and packet parser class: the bus protocols that share it.
class TVfhT53McPortParser : public TVfhMcPortParser {
public:
    TVfhT53McPortParser(TVfhMcPort* port, const TVfhT53McProtocol& prototype);
    ~TVfhT53McPortParser() override;

    void Feed(const uint8_t* data, size_t length) override { FParser->Feed(data, length); }
    const TVfhT53McPacketParser& PacketParser() const noexcept { return *FParser; }
    std::vector<TVfhT53McProtocol*>& Protocols() noexcept { return FProtocols; }

protected:
    TVfcParserMhdf* Framer() override { return FParser.get(); }

private:
    void OnPacket(TVfcParserMhdf* sender, const uint8_t* frame, size_t length);
    TVfhT53McProtocol* Choose(uint8_t source) const;

    std::unique_ptr<TVfhT53McPacketParser> FParser;
    std::vector<TVfhT53McProtocol*> FProtocols;
};

class TVfhT53McConnectionParser : public TVfhMcConnectionParser {
public:
    explicit TVfhT53McConnectionParser(TVfhT53McProtocol* protocol);
    void Feed(const uint8_t* data, size_t length) override { FParser->Feed(data, length); }

protected:
    TVfcParserMhdf* Framer() override { return FParser.get(); }

private:
    void OnPacket(TVfcParserMhdf* sender, const uint8_t* frame, size_t length);
    TVfhT53McProtocol* FProtocol;
    std::unique_ptr<TVfhT53McPacketParser> FParser;
};

class TVfhT53McEventProtocolChanged : public TVfhMcEventExternal {
    VEK_CLASS_IN(TVfhT53McEventProtocolChanged, TVfhMcEventExternal, "Vek.Hardware.Native.Management.T53")
public:
    TVfhT53McEventProtocolChanged(TVfhMcConnectionLocal* connection, uint8_t busAddress)
        : TVfhMcEventExternal(connection), BusAddress(busAddress) {}
    uint8_t BusAddress;
};

// Builds the frame for a payload of at most 247 bytes into `frame` (room for
// length + 8 bytes); answers the frame length. Both ends of the bus use it.
uint32_t VfhT53BuildFrame(uint8_t startByte, uint8_t destination, uint8_t source, const uint8_t* payload,
                          uint32_t length, uint8_t* frame);

} // namespace Vek
