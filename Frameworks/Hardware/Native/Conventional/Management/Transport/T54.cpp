/*
 * Carries payloads in enciphered frames and finds the key and the device of a received frame by
 * trial. The packet parser checks the plain CRCs, then deciphers with the known keys until one
 * yields a consistent body, and keeps that key, the serial and the payload for the packet handler.
 * The port parser routes by serial, whereas a connection parser goes straight to its protocol.
 * ApplyAndDeliver then learns or compares bus id and key before delivery. Wrap builds the opposite
 * direction. Keys and transports point at each other, so linking and unlinking must stay paired.
 */
#include "Frameworks/Hardware/Native/Conventional/Management/Transport/T54.h"

#include <algorithm>
#include <cstring>

#include "Frameworks/Core/Rtl/ByteOrder.h"
#include "Frameworks/Core/Rtl/Crc.h"

namespace Vek {

// ---------------------------------------------------------------------------
// Keys

TVfhT54McKey::TVfhT54McKey(TVfhMcManager* manager, const TVfhGostKey& key, const TVfhGostSBox& table)
    : TVfhMcObjectExternalOwned(manager), FCipher(key, VfhGostRows(table))
{
}

TVfhMcObjectExternalManager* TVfhT54McKey::AcquireManagerObject()
{
    return FindOrCreateObject<TVfhT54McKeyManager>();
}

// Names the connections whose transports use this key, skipping transports that have no
// connection.
void TVfhT54McKey::CollectDependents(TVfhMcExternalArray& items)
{
    for (TVfhT54McProtocol* t : FTransports)
        if (t->Connection()) items.push_back(t->Connection());
}

void TVfhT54McKey::InternalFinalize()
{
    // A transport that learned the key after its dependents were collected
    // must not keep pointing at it.
    for (TVfhT54McProtocol* t : FTransports) {
        // The list is cleared as a whole below, so the link flag is reset here. A later Detach
        // then does not try to erase itself from the key.
        t->FKey = nullptr;
        t->FLinked = false;
    }
    FTransports.clear();
    TVfhMcObjectExternalOwned::InternalFinalize();
}

// ---------------------------------------------------------------------------
// Packet parser

TVfhT54McPacketParser::TVfhT54McPacketParser(TVfhT54McKeyManager* keys, TPacketHandler handler)
    : TVfcParserMhdf(handler), FKeys(keys)
{
    FDecoded.reserve(1024);
}

void TVfhT54McPacketParser::GetMarker(std::vector<uint8_t>& buffer, size_t& length) const
{
    buffer[0] = VfhT54Marker;
    length = 1;
}

// The header CRC covers bytes 0 to 9, including the body length, so the length can be relied on
// before the body arrives. The top two bits of byte 3 must both be set, or the frame is not taken
// as one from a device.
bool TVfhT54McPacketParser::HeaderValid(const uint8_t* frame, size_t length, size_t& bodyLength)
{
    if (length < VfhT54HeaderSize) return false;
    bodyLength = LoadLE16(frame + 8);
    return bodyLength <= VfhT54MaxBody && (frame[3] & 0xC0) == 0xC0 &&
           TVfcHashCrc16::Instance().Calculate(frame, 10) == LoadLE16(frame + 10);
}

// This CRC covers the body as transmitted, still enciphered, so damage is found without any key.
bool TVfhT54McPacketParser::BodyValid(const uint8_t* frame, size_t length)
{
    if (length < VfhT54HeaderSize + 2) return false;
    const size_t body = LoadLE16(frame + 8);
    if (length != body + VfhT54HeaderSize + 2) return false;
    return TVfcHashCrc16::Instance().Calculate(frame + VfhT54HeaderSize, uint32_t(body)) ==
           LoadLE16(frame + VfhT54HeaderSize + body);
}

bool TVfhT54McPacketParser::CheckHeader(const uint8_t* buffer, size_t length, size_t& dataLength)
{
    return HeaderValid(buffer, length, dataLength);
}

// Tries one key on a frame. Success leaves the joined plain bytes in decoded, with out describing
// where the payload lies. On failure decoded may hold garbage from the wrong key.
bool TVfhT54McPacketParser::Decode(const TVfcGost& cipher, const uint8_t* frame, size_t length,
                                   std::vector<uint8_t>& decoded, TVfhT54DeviceFrame& out)
{
    if (length < VfhT54HeaderSize + 2) return false;
    const uint32_t body = LoadLE16(frame + 8);
    if (length != size_t(body) + VfhT54HeaderSize + 2) return false;
    // Up to 7 trailing bytes are plain padding. A body of 29 bytes has 24 enciphered ones and 5 of
    // padding.
    const uint32_t enciphered = body & ~7u;
    if (enciphered < 8) return false;
    decoded.assign(frame + VfhT54HeaderSize, frame + VfhT54HeaderSize + enciphered);
    uint8_t* blocks = decoded.data();
    // One block is enough to dismiss most wrong keys by the length and the 0x06 that follows it.
    // The rest is deciphered after that.
    cipher.DecryptEcb(blocks, 8);
    const uint32_t payloadLength = LoadLE16(blocks);
    if (blocks[2] != 0x06) return false;
    // A block carries 7 useful bytes. Length (2), 0x06, serial (6) and CRC (2) make 11 besides the
    // payload. For a payload of 10 that is 21 bytes, so 3 blocks or 24 enciphered bytes.
    const uint32_t required = (payloadLength + 11 + 6) / 7 * 8;
    if (required > enciphered) return false;
    if (required > 8) cipher.DecryptEcb(blocks + 8, required - 8);
    // Join the 7-byte pieces: never writes ahead of what it reads.
    uint32_t w = 0;
    // The first block gives 5 bytes, as its length field is dropped, and later ones 7. The eighth
    // byte of a block is filler.
    for (uint32_t i = 2; i < 7; ++i) blocks[w++] = blocks[i];
    for (uint32_t b = 8; b < required; b += 8)
        for (uint32_t i = 0; i < 7; ++i) blocks[w++] = blocks[b + i];
    // 0x06, serial (6), payload, CRC-16: fits by the block count above.
    const uint8_t* payload = blocks + 7;
    // Confirms the key: the 0x06 alone would let about one wrong key in 256 through.
    if (TVfcHashCrc16::Instance().Calculate(payload, payloadLength) != LoadLE16(payload + payloadLength)) return false;
    // The serial travels in reverse byte order. Bytes 6 down to 1 of the joined data become
    // Serial[0] to Serial[5].
    for (size_t k = 0; k < 6; ++k) out.Serial[k] = blocks[6 - k];
    out.PayloadOffset = 7;
    out.PayloadLength = payloadLength;
    return true;
}

// Accepts a frame when some key deciphers it. The key and the decoded frame stay in members for
// the handler to read, and the next packet overwrites them, so they must be used during the
// callback.
bool TVfhT54McPacketParser::CheckPacket(const uint8_t* buffer, size_t length)
{
    if (!BodyValid(buffer, length) || !FKeys) return false;
    const auto& keys = FKeys->Objects();
    // Newest first.
    for (auto it = keys.rbegin(); it != keys.rend(); ++it) {
        auto* key = static_cast<TVfhT54McKey*>(*it);
        if (Decode(key->Cipher(), buffer, length, FDecoded, FFrame)) {
            FKey = key;
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------
// Transport

TVfhT54McProtocol::TVfhT54McProtocol(TVfhT54McKey* key, uint8_t busId, uint32_t maxFrameSize)
    : FBusId(busId), FBusIdFixed(busId != VfhT54UnknownBusId), FKey(key), FKeyFixed(key != nullptr),
      FMaxFrameSize(maxFrameSize)
{
    // Framing takes 14 bytes, 12 of header and 2 of body CRC, and the minimum leaves two blocks.
    // With one block GetMaxPayload would compute 7 - 11 and wrap around to a huge number.
    VFC_ASSERT(maxFrameSize >= 14 + 16);
}

TVfhT54McProtocol::~TVfhT54McProtocol() = default;

// One port parser serves all transports of this kind on the port, whatever their keys, because it
// tries the keys itself. Users counts them, and the last Detach deletes it.
void TVfhT54McProtocol::Attach()
{
    TVfhMcPort* port = Connection()->Port();
    for (TVfhMcPortParser* parser : port->Parsers())
        if (auto* own = dynamic_cast<TVfhT54McPortParser*>(parser)) {
            FPortParser = own;
            break;
        }
    if (!FPortParser) FPortParser = new TVfhT54McPortParser(port);
    ++FPortParser->Users;
    if (FKey) {
        FKey->FTransports.push_back(this);
        FLinked = true;
    }
}

void TVfhT54McProtocol::Detach()
{
    if (FKey && FLinked) std::erase(FKey->FTransports, this);
    FLinked = false;
    if (!FPortParser) return;
    TVfhT54McPortParser* parser = std::exchange(FPortParser, nullptr);
    if (--parser->Users == 0) delete parser;
}

// Leaves the old key's list before joining the new one. The new link is made only while attached,
// so that Detach can undo it; otherwise Attach makes it later.
void TVfhT54McProtocol::MoveToKey(TVfhT54McKey* key)
{
    if (FKey && FLinked) std::erase(FKey->FTransports, this);
    FKey = key;
    FLinked = false;
    if (FKey && FPortParser) {
        FKey->FTransports.push_back(this);
        FLinked = true;
    }
}

// Identity here is the device's serial, not the bus id. A connection whose device has no serial
// yet can be claimed by an unknown one.
bool TVfhT54McProtocol::HasIdentity() const
{
    TVfhMcConnectionLocal* connection = Connection();
    if (!connection || !connection->Device()->Is<TVfhNativeMcDevice>()) return false;
    return static_cast<TVfhNativeMcDevice*>(connection->Device())->HasSerial();
}

// Subtracts the 11 bytes of overhead of a device's frame, which is more than Wrap needs, so a
// payload of this size fits either way. With a frame limit of 256, 30 blocks fit, and 30 * 7 - 11
// gives 199.
uint32_t TVfhT54McProtocol::GetMaxPayload() const { return ((FMaxFrameSize - 14) >> 3) * 7 - 11; }

std::unique_ptr<TVfhMcConnectionParser> TVfhT54McProtocol::CreateConnectionParser()
{
    TVfhT54McKeyManager* keys = FPortParser ? FPortParser->KeyManager()
                                            : Connection()->Port()->FindOrCreateObject<TVfhT54McKeyManager>();
    return std::make_unique<TVfhT54McConnectionParser>(this, keys);
}

// Builds a frame for the device. Room in the buffer comes in through frameLength and the frame
// length goes out. It fails while the bus id or the key is still unknown.
bool TVfhT54McProtocol::Wrap(const uint8_t* payload, uint32_t n, uint8_t* frame, uint32_t& frameLength,
                             TWrapKind kind)
{
    if (FBusId == VfhT54UnknownBusId || !FKey) return false;
    const uint32_t streamLength = n + 2;
    // The first block holds 5 stream bytes after the length, the others 7. A payload of 3 with its
    // CRC fills one block exactly, while a payload of 10 gives 12 bytes and needs two.
    const uint32_t blocks = 1 + (streamLength > 5 ? (streamLength - 5 + 6) / 7 : 0);
    const uint32_t enciphered = blocks * 8;
    const uint32_t limit = std::min(FMaxFrameSize, frameLength);
    if (n > 0xFFFF || 14 + enciphered > limit) return false;

    frame[0] = VfhT54Marker;
    frame[1] = FBusId;
    frame[2] = VfhT54HostBusId;
    frame[3] = VfhT54HostDirection;
    // A request takes a new number, which ApplyAndDeliver later looks for in the reply. Other
    // kinds repeat the number last received.
    StoreLE32(frame + 4, kind == wkRequest ? ++FLastRequest : FLastReceived);

    uint8_t crc[2];
    StoreLE16(crc, TVfcHashCrc16::Instance().Calculate(payload, n));
    // Yields the payload followed by its CRC. Past the end it leaves the target byte untouched.
    auto streamByte = [&](uint32_t i, uint8_t& out) {
        if (i < n)
            out = payload[i];
        else if (i < streamLength)
            out = crc[i - n];
        else
            return false;
        return true;
    };
    uint8_t* body = frame + VfhT54HeaderSize;
    // Random bytes go in first, so the eighth byte of each block and the unused tail stay random.
    // Under ECB, equal plain blocks would otherwise encipher to equal bytes.
    VfhNativeRandomBytes(body, enciphered);
    StoreLE16(body, static_cast<uint16_t>(n));
    uint32_t next = 0;
    for (uint32_t i = 2; i < 7; ++i) streamByte(next++, body[i]);
    for (uint32_t b = 8; b < enciphered; b += 8)
        for (uint32_t i = 0; i < 7; ++i) streamByte(next++, body[b + i]);
    FKey->Cipher().EncryptEcb(body, enciphered);

    // At most 7 bytes, so the receiver still finds the enciphered part by rounding down to 8. The
    // size check above keeps the subtraction from wrapping.
    const uint32_t padding = std::min<uint32_t>(VfhNativeRandom() % 8, limit - 14 - enciphered);
    VfhNativeRandomBytes(body + enciphered, padding);
    const uint32_t L = enciphered + padding;
    StoreLE16(body + L, TVfcHashCrc16::Instance().Calculate(body, L));
    // The length must be stored before the header CRC, which covers it.
    StoreLE16(frame + 8, static_cast<uint16_t>(L));
    StoreLE16(frame + 10, TVfcHashCrc16::Instance().Calculate(frame, 10));
    frameLength = L + 14;
    return true;
}

// Takes over what the frame reveals about the device, then delivers the payload. A value given at
// construction is kept and a mismatch reported by an event, yet the frame is still delivered. A
// learned value follows the frame.
void TVfhT54McProtocol::ApplyAndDeliver(const TVfhT54McPacketParser& parser, const uint8_t* frame, size_t length)
{
    TVfhMcConnectionLocal* connection = Connection();
    if (!connection) return;
    bool changed = false;
    const uint8_t source = frame[2];
    if (source != FBusId) {
        if (FBusIdFixed) {
            TVfhMcEvent::Post<TVfhT54McEventProtocolSabotageBusId>(connection, FBusId, source);
        } else {
            FBusId = source;
            changed = true;
        }
    }
    TVfhT54McKey* key = parser.Key();
    if (key != FKey) {
        if (FKeyFixed) {
            TVfhMcEvent::Post<TVfhT54McEventProtocolSabotageKey>(connection, FKey, key);
        } else {
            MoveToKey(key);
            changed = true;
        }
    }
    if (changed) TVfhMcEvent::Post<TVfhT54McEventProtocolChanged>(connection, FBusId, FKey);
    // Stored before delivery, so that a frame wrapped in response carries this number.
    FLastReceived = LoadLE32(frame + 4);
    connection->AcceptIncoming(true);

    TVfhMcRequest request;
    // The length test guards the read of the request's number in bytes 4 to 7. A frame with
    // another number is delivered as a message and cannot complete the request.
    const bool reply = GetCurrentRequest(request) && request.Frame && request.FrameLength >= 8 &&
                       LoadLE32(request.Frame + 4) == FLastReceived;
    DeliverFrame(frame, static_cast<uint32_t>(length), parser.Payload(), parser.PayloadLength(),
                 reply ? rtReplyOrMessage : rtMessage);
}

// ---------------------------------------------------------------------------
// Port and connection parsers

TVfhT54McPortParser::TVfhT54McPortParser(TVfhMcPort* port)
    : TVfhMcPortParser(port), FKeys(port->FindOrCreateObject<TVfhT54McKeyManager>()),
      FDevices(port->FindOrCreateObject<TVfhMcDeviceManager>()),
      FParser(FKeys, TVfcParserMhdf::TPacketHandler::Bind<&TVfhT54McPortParser::OnPacket>(this))
{
}

// Routes by serial: first to a known device, then to a connection whose device has no serial yet.
// If neither exists, the device is announced and the frame dropped.
void TVfhT54McPortParser::OnPacket(TVfcParserMhdf*, const uint8_t* frame, size_t length)
{
    const TVfhNativeSerial serial = FParser.Serial();
    // No device has the serial "none": such a frame could only take over an
    // unidentified connection's device wrongly.
    if (VfhNativeSerialIsZero(serial)) return;
    const ClassInfo& family = TVfhT54McProtocol::StaticClassInfo();
    TVfhMcProtocolTransport* transport = nullptr;
    if (TVfhMcDevice* device = TVfhNativeMcDevice::FindBySerial(FDevices, serial)) {
        transport = FindTransport(device, family, nullptr);
    } else if (TVfhMcProtocolTransport* unidentified = FindUnidentified(family)) {
        TVfhMcDevice* owner = unidentified->Connection()->Device();
        if (owner->Is<TVfhNativeMcDevice>() && !static_cast<TVfhNativeMcDevice*>(owner)->HasSerial()) {
            // From now on the lookup by serial finds this device, so its later frames take the
            // first branch.
            TVfhNativeMcDevice::SetSerial(static_cast<TVfhNativeMcDevice*>(owner), serial);
            transport = unidentified;
        }
    } else {
        TVfhNativeMcDeviceAnnouncement record;
        record.SetSerial(serial);
        TVfhMcEvent::Post<TVfhNativeMcEventDeviceAnnounce>(Port(), record);
    }
    if (!transport) return;
    bool accept = true;
    CheckAccept(transport, accept);
    if (accept) static_cast<TVfhT54McProtocol*>(transport)->ApplyAndDeliver(FParser, frame, length);
}

TVfhT54McConnectionParser::TVfhT54McConnectionParser(TVfhT54McProtocol* protocol, TVfhT54McKeyManager* keys)
    : FProtocol(protocol),
      FParser(keys, TVfcParserMhdf::TPacketHandler::Bind<&TVfhT54McConnectionParser::OnPacket>(this))
{
}

// The serial is not consulted, as this parser has a single protocol. The parser is passed along
// because the plain payload and the matching key are held there, not in the frame.
void TVfhT54McConnectionParser::OnPacket(TVfcParserMhdf*, const uint8_t* frame, size_t length)
{
    FProtocol->ApplyAndDeliver(FParser, frame, length);
}

} // namespace Vek
