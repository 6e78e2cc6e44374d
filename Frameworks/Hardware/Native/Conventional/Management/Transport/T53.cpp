/*
 * Frames payloads with 8-bit sum checksums for a shared serial bus and routes received frames to
 * the connection they belong to. Outgoing data goes through Wrap to the frame builder. Incoming
 * bytes pass a packet parser, which checks header and data. The port parser then picks a protocol
 * by source address, while a connection parser already has its protocol. Both paths end in
 * Receive, which may learn the address, acknowledges and delivers. Attach and Detach keep the list
 * of protocols sharing a port parser, and that list decides the parser's lifetime.
 */
#include "Frameworks/Hardware/Native/Conventional/Management/Transport/T53.h"

#include <algorithm>
#include <cstring>

#include "Frameworks/Core/Rtl/Crc.h"

namespace Vek {

uint32_t VfhT53BuildFrame(uint8_t startByte, uint8_t destination, uint8_t source, const uint8_t* payload,
                          uint32_t length, uint8_t* frame)
{
    VFC_ASSERT(length <= VfhT53MaxPayload);
    frame[0] = startByte;
    frame[1] = destination;
    frame[2] = VfhT53UnknownAddress;
    frame[3] = VfhT53UnknownAddress;
    frame[4] = source;
    frame[5] = static_cast<uint8_t>(length);
    // The third argument makes the sum write its checksum behind the counted bytes, here into
    // frame[6]. It must follow the length byte, which it covers.
    Sum8Checksum(frame, 6, true);
    if (length) std::memcpy(frame + VfhT53HeaderSize, payload, length);
    // With length 0 this still writes a checksum, of no bytes, so an empty payload gives an 8-byte
    // frame. The largest, 247 bytes, gives 255.
    Sum8Checksum(frame + VfhT53HeaderSize, length, true);
    return length + 8;
}

// ---------------------------------------------------------------------------

void TVfhT53McPacketParser::GetMarker(std::vector<uint8_t>& buffer, size_t& length) const
{
    buffer[0] = GetStartByte();
    length = 1;
}

// Vets the header before any data is waited for, so a stray start byte in noise is rejected early.
// Data lengths 248 to 255 fit the length byte but are refused here.
bool TVfhT53McPacketParser::CheckHeader(const uint8_t* buffer, size_t length, size_t& dataLength)
{
    if (length < VfhT53HeaderSize) return false;
    dataLength = buffer[5];
    return dataLength <= VfhT53MaxPayload && Sum8Checksum(buffer, VfhT53HeaderSize) == 0;
}

bool TVfhT53McPacketParser::CheckPacket(const uint8_t* buffer, size_t length)
{
    // The smallest frame is 7 header bytes and a data checksum. Length byte 2, for example,
    // demands exactly 10 bytes.
    if (length < VfhT53HeaderSize + 1 || length != size_t(buffer[5]) + 8) return false;
    return Sum8Checksum(buffer + VfhT53HeaderSize, static_cast<uint32_t>(length - VfhT53HeaderSize)) == 0;
}

// ---------------------------------------------------------------------------

TVfhT53McProtocol::TVfhT53McProtocol(uint8_t busAddress)
    : FBusAddress(busAddress), FAddressFixed(busAddress != VfhT53UnknownAddress)
{
}

TVfhT53McProtocol::~TVfhT53McProtocol() = default;

std::unique_ptr<TVfhT53McPacketParser> TVfhT53McProtocol::CreatePacketParser(
    TVfcParserMhdf::TPacketHandler handler) const
{
    return std::make_unique<TVfhT53McPacketParser>(handler);
}

// Joins a port parser already on the port or creates one.
void TVfhT53McProtocol::Attach()
{
    TVfhMcPort* port = Connection()->Port();
    for (TVfhMcPortParser* parser : port->Parsers()) {
        auto* own = dynamic_cast<TVfhT53McPortParser*>(parser);
        // The packet parser classes must be identical. A derived one may use another start byte,
        // and its frames would be lost in a shared parser.
        if (own && &own->PacketParser().GetClassInfo() == &GetPacketParserClass()) {
            FPortParser = own;
            break;
        }
    }
    if (!FPortParser) FPortParser = new TVfhT53McPortParser(port, *this);
    FPortParser->Protocols().push_back(this);
}

void TVfhT53McProtocol::Detach()
{
    if (!FPortParser) return;
    // Clearing the pointer first makes a second Detach do nothing. The last protocol to leave
    // deletes the parser.
    TVfhT53McPortParser* parser = std::exchange(FPortParser, nullptr);
    std::erase(parser->Protocols(), this);
    if (parser->Protocols().empty()) delete parser;
}

std::unique_ptr<TVfhMcConnectionParser> TVfhT53McProtocol::CreateConnectionParser()
{
    return std::make_unique<TVfhT53McConnectionParser>(this);
}

bool TVfhT53McProtocol::Wrap(const uint8_t* payload, uint32_t payloadLength, uint8_t* frame, uint32_t& frameLength,
                             TWrapKind)
{
    // Nothing can be addressed before the device's address is known.
    if (FBusAddress == VfhT53UnknownAddress) return false;
    // On entry frameLength is the room in the buffer, on success the length of the frame. One
    // payload byte needs room for 9.
    if (payloadLength > VfhT53MaxPayload || frameLength < payloadLength + 8) return false;
    frameLength = VfhT53BuildFrame(GetStartByte(), FBusAddress, VfhT53HostAddress, payload, payloadLength, frame);
    return true;
}

bool TVfhT53McProtocol::Receive(const uint8_t* frame, size_t length)
{
    TVfhMcConnectionLocal* connection = Connection();
    if (!connection || length < 8) return false;
    // Learning comes before the acknowledgement test, so even a bare acknowledgement can teach the
    // address.
    const uint8_t source = frame[4];
    if (source != FBusAddress) {
        // A protocol learns one address for the connection's life; a frame
        // from another device on the bus is not its own.
        if (FBusAddress != VfhT53UnknownAddress) return false;
        FBusAddress = source;
        TVfhMcEvent::Post<TVfhT53McEventProtocolChanged>(connection, source);
    }
    connection->AcceptIncoming(true);
    const uint32_t dataLength = frame[5];
    // Data starting with 0x80 ends here: answering it would make both sides acknowledge each other
    // endlessly. Empty data is no acknowledgement and is both acknowledged and delivered.
    if (dataLength >= 1 && frame[VfhT53HeaderSize] == VfhT53Acknowledge) return true;
    const uint8_t ack = VfhT53Acknowledge;
    // Built in a member, so the bytes outlive this call. The acknowledgement goes out before
    // delivery, ahead of whatever the handler sends in response.
    FAckLength = VfhT53BuildFrame(GetStartByte(), FBusAddress, VfhT53HostAddress, &ack, 1, FAckFrame);
    SendFrame(TVfhMcFrame{FAckFrame, FAckLength});
    DeliverFrame(frame, dataLength + 8, frame + VfhT53HeaderSize, dataLength, rtReplyOrMessage);
    return true;
}

// ---------------------------------------------------------------------------

TVfhT53McPortParser::TVfhT53McPortParser(TVfhMcPort* port, const TVfhT53McProtocol& prototype)
    : TVfhMcPortParser(port),
      FParser(prototype.CreatePacketParser(TVfcParserMhdf::TPacketHandler::Bind<&TVfhT53McPortParser::OnPacket>(this)))
{
}

TVfhT53McPortParser::~TVfhT53McPortParser() = default;

// An exact address match wins over a connection still waiting to learn one. Otherwise a new
// protocol could claim the frames of a known device.
TVfhT53McProtocol* TVfhT53McPortParser::Choose(uint8_t source) const
{
    for (TVfhT53McProtocol* p : FProtocols)
        if (p->BusAddress() == source && p->Connection() && p->Connection()->Active()) return p;
    // The port's first active connection without identity among this parser's
    // protocols (a frame of one start byte is no frame of the other). One that
    // already learned another address is not unidentified any more.
    for (TVfhMcConnectionLocal* c : Port()->Connections()) {
        if (!c->Active() || c->Transport()->HasIdentity()) continue;
        auto it = std::find(FProtocols.begin(), FProtocols.end(), c->Transport());
        if (it != FProtocols.end() && (*it)->BusAddress() == VfhT53UnknownAddress) return *it;
    }
    return nullptr;
}

void TVfhT53McPortParser::OnPacket(TVfcParserMhdf*, const uint8_t* frame, size_t length)
{
    TVfhT53McProtocol* protocol = Choose(frame[4]);
    if (!protocol) return;
    bool accept = true;
    // Asked before Receive, so a refused frame neither teaches an address nor gets acknowledged.
    CheckAccept(protocol, accept);
    if (!accept) return;
    protocol->Receive(frame, length);
}

// ---------------------------------------------------------------------------

TVfhT53McConnectionParser::TVfhT53McConnectionParser(TVfhT53McProtocol* protocol)
    : FProtocol(protocol),
      FParser(protocol->CreatePacketParser(
          TVfcParserMhdf::TPacketHandler::Bind<&TVfhT53McConnectionParser::OnPacket>(this)))
{
}

// No choice by address is needed, as this parser serves one protocol. Receive still refuses a
// source other than the address it knows.
void TVfhT53McConnectionParser::OnPacket(TVfcParserMhdf*, const uint8_t* frame, size_t length)
{
    FProtocol->Receive(frame, length);
}

} // namespace Vek
