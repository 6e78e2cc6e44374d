/*
 * Implements the TE1 transport: enciphered packets made of tagged records, with packet ids that
 * pair replies with requests, and a key list whose first entry the peer is moved to. A received
 * frame passes the header check, is deciphered with the known keys and is routed by sender serial
 * to a transport, where HandlePacket checks the sender and the packet id before delivering data.
 * Outgoing packets place their records first and then go through Finish, which adds heads and
 * checksums and enciphers. Keys and transports point at each other, so Link, Unlink, Detach and
 * RemoveKey must keep both sides in step.
 */
#include "Frameworks/Hardware/Native/Conventional/Management/Transport/TE1.h"

#include <algorithm>
#include <cstring>

#include "Frameworks/Core/Rtl/ByteOrder.h"
#include "Frameworks/Core/Rtl/Crc.h"

namespace Vek {

namespace {

// The vector is the first eight bytes of the frame, sent in clear, so the receiver can rebuild it.
// They include the checksum of the body, which makes the vector depend on the content.
TVfcGostIv HeaderIv(const uint8_t* frame)
{
    TVfcGostIv iv;
    std::memcpy(iv.data(), frame, 8);
    return iv;
}

// Writes a record head of 6 tag bits above 10 length bits, then the value, and returns the bytes
// used. Tag 1 with 4 bytes gives the word 0x0404 and a result of 6. A length above 1023 would
// spill into the tag, so callers must stay below that.
uint32_t PutRecord(uint8_t* at, uint8_t tag, const uint8_t* value, uint32_t length)
{
    StoreLE16(at, static_cast<uint16_t>((uint32_t(tag) << 10) | length));
    if (length) std::memcpy(at + 2, value, length);
    return length + 2;
}

} // namespace

// ---------------------------------------------------------------------------
// Keys

TVfhTE1McKey::TVfhTE1McKey(TVfhMcManager* manager, const TVfhGostKey& key, const TVfhGostSBox& table,
                           uint8_t distribution)
    : TVfhMcObjectExternalOwned(manager), FDistribution(distribution), FCipher(key, VfhGostRows(table)), FKey(key)
{
}

TVfhMcObjectExternalManager* TVfhTE1McKey::AcquireManagerObject()
{
    return FindOrCreateObject<TVfhTE1McKeyManager>();
}

// A key created with distribution 1 or 2 is offered to the TE1 transports that already exist; 2
// puts it at the head of their lists, 1 at the end. With another value it is not offered here.
void TVfhTE1McKey::InternalInitialize()
{
    TVfhMcObjectExternalOwned::InternalInitialize();
    if (FDistribution != 1 && FDistribution != 2) return;
    TVfhMcConnectionLocal::EnumerateAll(FManager, TVfhTE1McProtocol::StaticClassInfo(), [this](TVfhMcConnectionLocal* c) {
        static_cast<TVfhTE1McProtocol*>(c->Transport())->OfferKey(this, FDistribution == 2);
    });
}

void TVfhTE1McKey::InternalFinalize()
{
    // RemoveKey unlinks the transport from FTransports, so the loop has to run over a copy.
    const auto transports = FTransports;
    for (TVfhTE1McProtocol* t : transports) t->RemoveKey(this);
    FTransports.clear();
    TVfhMcObjectExternalOwned::InternalFinalize();
}

// ---------------------------------------------------------------------------
// Packet parser

TVfhTE1McPacketParser::TVfhTE1McPacketParser(TVfhTE1McKeyManager* keys, TPacketHandler handler)
    : TVfcParserMhdf(handler), FKeys(keys)
{
    FBody.reserve(VfhTE1MaxBody);
}

void TVfhTE1McPacketParser::GetMarker(std::vector<uint8_t>& buffer, size_t& length) const
{
    buffer[0] = VfhTE1Marker;
    length = 1;
}

// Judges a frame by its eight header bytes alone. The body length is written before the checks, so
// a caller may use it only when the result is true.
bool TVfhTE1McPacketParser::HeaderValid(const uint8_t* frame, size_t length, size_t& bodyLength)
{
    if (length < VfhTE1HeaderSize) return false;
    bodyLength = LoadLE16(frame + 1);
    // A body too short for the packet head can never be read: refused before
    // a byte of it is collected.
    return bodyLength >= VfhTE1BodyHead && bodyLength <= VfhTE1MaxBody &&
           TVfcHashCrc8::Instance().Calculate(frame, 7) == frame[7];
}

bool TVfhTE1McPacketParser::CheckHeader(const uint8_t* buffer, size_t length, size_t& dataLength)
{
    return HeaderValid(buffer, length, dataLength);
}

bool TVfhTE1McPacketParser::Decode(const TVfcGost& cipher, const uint8_t* frame, size_t length,
                                   std::vector<uint8_t>& body)
{
    if (length < VfhTE1HeaderSize) return false;
    // The length field counts the body without the header, and the frame must match it exactly.
    const size_t bodyLength = LoadLE16(frame + 1);
    // A body without the packet head would be read past its end.
    if (length != bodyLength + VfhTE1HeaderSize || bodyLength < VfhTE1BodyHead) return false;
    // The packet type sits in the first block: deciphering that block alone
    // refuses nearly every false candidate (noise, or a peer sending header
    // after header) for 8 bytes of work instead of the whole body. The rest
    // is deciphered on from there, each byte once: in feedback mode the
    // vector of the next block is the stored first block.
    const uint8_t* stored = frame + VfhTE1HeaderSize;
    // The minimum body length checked above guarantees that this first block exists. From here on
    // the output buffer is overwritten even if the key turns out wrong.
    body.assign(stored, stored + 8);
    cipher.DecryptCfb(body.data(), 8, HeaderIv(frame));
    if (body[0] < vfhTE1Data || body[0] > vfhTE1KeyConfirm) return false;
    TVfcGostIv next;
    std::memcpy(next.data(), stored, 8);
    body.insert(body.end(), stored + 8, frame + length);
    cipher.DecryptCfb(body.data() + 8, uint32_t(body.size() - 8), next);
    // This checksum covers the deciphered body, so it also catches a wrong key that happened to
    // produce a valid type byte.
    return TVfcHashCrc16::Instance().Calculate(body.data(), uint32_t(body.size())) == LoadLE16(frame + 3);
}

// Tries the keys in the order the manager lists them and stops at the first that deciphers the
// frame. FBody and FKey belong together only after a true result: a failed attempt leaves its own
// bytes in FBody, so Id, Sender and FindRecord are meant for use while an accepted packet is being
// handled.
bool TVfhTE1McPacketParser::CheckPacket(const uint8_t* buffer, size_t length)
{
    if (!FKeys) return false;
    for (TVfhMcObjectExternalOwned* owned : FKeys->Objects()) {
        auto* key = static_cast<TVfhTE1McKey*>(owned);
        if (Decode(key->Cipher(), buffer, length, FBody)) {
            FKey = key;
            return true;
        }
    }
    return false;
}

// Byte 0 of the body is the packet type, the id follows in bytes 1 to 4 and the sender's serial in
// bytes 5 to 10. Decode has made sure that the body is long enough for these reads.
uint32_t TVfhTE1McPacketParser::Id() const noexcept { return LoadLE32(FBody.data() + 1); }

TVfhNativeSerial TVfhTE1McPacketParser::Sender() const noexcept
{
    TVfhNativeSerial serial;
    std::memcpy(serial.data(), FBody.data() + 5, 6);
    return serial;
}

bool TVfhTE1McPacketParser::FindRecord(const std::vector<uint8_t>& body, uint8_t tag, const uint8_t*& value,
                                       uint32_t& length)
{
    // Records start right behind the packet head and the first one with the wanted tag wins. The
    // returned pointer leads into the body, so it is good only until that buffer changes.
    size_t at = VfhTE1BodyHead;
    // At least two bytes must remain for a record head; a single leftover byte is ignored. An
    // empty record still moves the walk on by 2, so it always ends.
    while (at + 2 <= body.size()) {
        const uint16_t word = LoadLE16(body.data() + at);
        const uint32_t size = word & 0x3FF;
        // A value that runs past the body ends the walk.
        if (at + 2 + size > body.size()) return false;
        if ((word >> 10) == tag) {
            value = body.data() + at + 2;
            length = size;
            return true;
        }
        at += 2 + size;
    }
    return false;
}

bool TVfhTE1McPacketParser::FindRecord(uint8_t tag, const uint8_t*& value, uint32_t& length) const
{
    return FindRecord(FBody, tag, value, length);
}

// ---------------------------------------------------------------------------
// Transport

TVfhTE1McProtocol::TVfhTE1McProtocol(const std::vector<TVfhTE1McKey*>& keys, uint8_t secondId, uint8_t firstId,
                                     uint8_t communicatorId, uint32_t maxFrameSize)
    : FCommunicatorId(communicatorId), FFirstId(firstId), FSecondId(secondId), FIdFixed(secondId != 255),
      FMaxFrameSize(maxFrameSize)
{
    // 24 bytes are the smallest frame with a data record: 8 header, 13 packet head, 2 record head
    // and the communicator id. A smaller limit would also make the subtraction in GetMaxPayload
    // wrap around.
    VFC_ASSERT(maxFrameSize >= 24);
    // Null entries and repeats are dropped while the order is kept, because the order is the
    // preference.
    for (TVfhTE1McKey* k : keys)
        if (k && std::find(FKeys.begin(), FKeys.end(), k) == FKeys.end()) FKeys.push_back(k);
    // With an empty list the current key stays null, and Wrap refuses to send, until a received
    // packet supplies one.
    if (!FKeys.empty()) FKey = FKeys.front();
}

TVfhTE1McProtocol::~TVfhTE1McProtocol()
{
    // The task may live longer than the transport, and its destructor would otherwise call back
    // into a destroyed object.
    if (FKeyChange) FKeyChange->FTransport = nullptr;
}

// A transport is entered in a key once at most, and a null key is accepted, so callers may link
// without checking first.
void TVfhTE1McProtocol::Link(TVfhTE1McKey* key)
{
    if (key && std::find(key->FTransports.begin(), key->FTransports.end(), this) == key->FTransports.end())
        key->FTransports.push_back(this);
}

void TVfhTE1McProtocol::Unlink(TVfhTE1McKey* key)
{
    if (key) std::erase(key->FTransports, this);
}

// Shares one frame parser among the TE1 transports of a port. Users counts them, and Detach
// deletes the parser when the last one leaves.
void TVfhTE1McProtocol::Attach()
{
    TVfhMcPort* port = Connection()->Port();
    for (TVfhMcPortParser* parser : port->Parsers())
        if (auto* own = dynamic_cast<TVfhTE1McPortParser*>(parser)) {
            FPortParser = own;
            break;
        }
    if (!FPortParser) FPortParser = new TVfhTE1McPortParser(port);
    ++FPortParser->Users;
    // A key learned without a list is held in FKey alone, so it needs its own link to be told when
    // the key is finalized.
    if (FKeys.empty())
        Link(FKey);
    else
        for (TVfhTE1McKey* k : FKeys) Link(k);
}

void TVfhTE1McProtocol::Detach()
{
    // The current key may be a learned one that is not in the list, so both are unlinked; doing it
    // twice for the same key has no effect.
    Unlink(FKey);
    for (TVfhTE1McKey* k : FKeys) Unlink(k);
    if (FKeyChange) {
        FKeyChange->FTransport = nullptr;
        FKeyChange = nullptr;
    }
    if (!FPortParser) return;
    TVfhTE1McPortParser* parser = std::exchange(FPortParser, nullptr);
    if (--parser->Users == 0) delete parser;
}

// The cast has no run-time check: the argument must be a TVfhTE1McPacketParser holding a
// deciphered packet, like the &FParser that OnPacket passes to FindTransport.
bool TVfhTE1McProtocol::Matches(TVfhMcPortParser* parser, const void* argument)
{
    if (parser != FPortParser || !argument) return false;
    const auto* packet = static_cast<const TVfhTE1McPacketParser*>(argument);
    return packet->SecondId() == FSecondId && packet->FirstId() == FFirstId;
}

// Identity takes both fixed ids and a device with a serial. Apply can supply the serial, so a
// connection may gain identity with its first accepted packet.
bool TVfhTE1McProtocol::HasIdentity() const
{
    if (!FIdFixed) return false;
    TVfhMcConnectionLocal* connection = Connection();
    return connection && connection->Device()->Is<TVfhNativeMcDevice>() &&
           static_cast<TVfhNativeMcDevice*>(connection->Device())->HasSerial();
}

// The record length has 10 bits and includes the communicator id, hence 1023 and the final 1. The
// 23 are header, packet head and record head: a frame limit of 1024 gives 1001 - 1 = 1000 payload
// bytes.
uint32_t TVfhTE1McProtocol::GetMaxPayload() const { return std::min<uint32_t>(1023, FMaxFrameSize - 23) - 1; }

std::unique_ptr<TVfhMcConnectionParser> TVfhTE1McProtocol::CreateConnectionParser()
{
    TVfhTE1McKeyManager* keys = FPortParser ? FPortParser->KeyManager()
                                            : Connection()->Port()->FindOrCreateObject<TVfhTE1McKeyManager>();
    return std::make_unique<TVfhTE1McConnectionParser>(this, keys);
}

// Completes a packet whose records the caller has already placed behind the packet head, and
// returns the frame length. FKey must not be null. Before Attach there is no port parser, so the
// sender serial is written as zeros.
uint32_t TVfhTE1McProtocol::Finish(uint8_t* frame, uint32_t recordBytes, uint8_t type, uint32_t id)
{
    uint8_t* body = frame + VfhTE1HeaderSize;
    const uint32_t bodyLength = recordBytes + VfhTE1BodyHead;
    body[0] = type;
    StoreLE32(body + 1, id);
    static const TVfhNativeSerial none{};
    const TVfhNativeSerial& host = FPortParser ? FPortParser->HostSerial() : none;
    std::memcpy(body + 5, host.data(), 6);
    body[11] = 0xFF;
    body[12] = 0x00;
    frame[0] = VfhTE1Marker;
    StoreLE16(frame + 1, static_cast<uint16_t>(bodyLength));
    // Taken over the clear body, so it must come before the enciphering, and before the header's
    // own checksum, which covers it.
    StoreLE16(frame + 3, TVfcHashCrc16::Instance().Calculate(body, bodyLength));
    frame[5] = 0x7E;
    frame[6] = 0x00;
    frame[7] = TVfcHashCrc8::Instance().Calculate(frame, 7);
    // Has to be last: the vector is the finished header, and changing a header byte afterwards
    // would keep the receiver from deciphering the body.
    FKey->Cipher().EncryptCfb(body, bodyLength, HeaderIv(frame));
    return bodyLength + VfhTE1HeaderSize;
}

bool TVfhTE1McProtocol::Wrap(const uint8_t* payload, uint32_t n, uint8_t* frame, uint32_t& frameLength,
                             TWrapKind kind)
{
    if (!FKey) return false;
    const uint32_t length = n + 1 + 2 + VfhTE1BodyHead + VfhTE1HeaderSize;
    // Both limits apply, the transport's frame size and the room the caller reports in
    // frameLength.
    if (n + 1 > 1023 || length > std::min(FMaxFrameSize, frameLength)) return false;
    uint8_t* records = frame + VfhTE1HeaderSize + VfhTE1BodyHead;
    // Data travels in a record of tag 2 that begins with the communicator id. A payload of 9 bytes
    // gives a length of 10 and the word 0x080A, and a frame of 33 bytes.
    StoreLE16(records, static_cast<uint16_t>((2u << 10) | (n + 1)));
    records[2] = FCommunicatorId;
    if (n) std::memcpy(records + 3, payload, n);
    uint32_t id;
    uint8_t type;
    if (kind == wkRequest) {
        type = vfhTE1Data;
        id = FOwnCounter;
        // Steps of two leave the number in between for the answer: a request with id 5 moves the
        // counter to 7 and is answered with id 6.
        FOwnCounter += 2;
    } else {
        type = vfhTE1Reply;
        // AcceptId has already advanced FExpected by 2 past the packet being answered, so this is
        // that packet's id plus one.
        id = FExpected - 1;
    }
    frameLength = Finish(frame, n + 3, type, id);
    return true;
}

// Sends the new key as a 32-byte record of tag 3. Finish enciphers it with the current key, the
// one the peer can still read; the switch to the new key waits for the confirmation.
bool TVfhTE1McProtocol::BuildKeyChange(TVfhTE1McKey* key, uint8_t* frame, uint32_t& frameLength)
{
    const uint32_t length = VfhTE1HeaderSize + VfhTE1BodyHead + 2 + 32;
    if (!FKey || !key || frameLength < length) return false;
    PutRecord(frame + VfhTE1HeaderSize + VfhTE1BodyHead, 3, key->KeyBytes().data(), 32);
    const uint32_t id = FOwnCounter;
    FOwnCounter += 2;
    frameLength = Finish(frame, 34, vfhTE1KeyChange, id);
    return true;
}

void TVfhTE1McProtocol::SendReady(uint8_t type, uint32_t id, const uint8_t* records, uint32_t recordBytes)
{
    if (!FKey) return;
    // FFrame is a fixed buffer in the transport, so the records must fit behind the two heads.
    VFC_ASSERT(VfhTE1HeaderSize + VfhTE1BodyHead + recordBytes <= sizeof FFrame);
    if (recordBytes) std::memcpy(FFrame + VfhTE1HeaderSize + VfhTE1BodyHead, records, recordBytes);
    const uint32_t length = Finish(FFrame, recordBytes, type, id);
    SendFrame(TVfhMcFrame{FFrame, length});
}

void TVfhTE1McProtocol::SendSynchronization(uint32_t receivedId)
{
    // The mask clears the top and the lowest bit. The number is therefore even and can never equal
    // 1, the value that marks no pending synchronisation.
    FSync = VfhNativeRandom() & 0x7FFFFFFEu;
    uint8_t value[4];
    StoreLE32(value, FSync);
    uint8_t record[6];
    PutRecord(record, 1, value, 4);
    // Sent under the received id plus one, so that the peer can recognise it as the answer to its
    // packet; it carries the id expected next.
    SendReady(vfhTE1Synchronize, receivedId + 1, record, sizeof record);
}

// Decides whether a packet id is new. With FExpected at 5, id 5 is taken and 7 comes next, id 3 is
// the previous packet and is dropped, and id 9 starts a synchronisation. If that offers 100, a
// packet with id 100 is accepted and 102 is expected.
bool TVfhTE1McProtocol::AcceptId(uint32_t id)
{
    if (id == FExpected) {
        FExpected += 2;
        return true;
    }
    // 1 stands for "no synchronisation pending"; it is also the device's first
    // id, which must not be taken again once it was accepted.
    if (FSync != 1 && id == FSync) {
        FExpected = FSync + 2;
        FSync = 1;
        return true;
    }
    // The packet before again (its reply was lost) is ignored quietly.
    if (id + 2 != FExpected) SendSynchronization(id);
    return false;
}

void TVfhTE1McProtocol::PostChanged()
{
    TVfhMcEvent::Post<TVfhTE1McEventProtocolChanged>(Connection(), FFirstId, FSecondId, FKey);
}

void TVfhTE1McProtocol::SetCurrentKey(TVfhTE1McKey* key)
{
    // Listed keys were linked by Attach or OfferKey, so a link has to move only when the key was
    // learned without a list.
    if (FKeys.empty()) {
        Unlink(FKey);
        if (FPortParser) Link(key);
    }
    FKey = key;
}

// Checks key, ids and sender before it changes anything, so a refused packet leaves the transport
// as it was. learnKey allows a switch to another permitted key, acceptIds a change of fixed ids.
bool TVfhTE1McProtocol::Apply(const TVfhTE1McPacketParser& packet, bool learnKey, bool acceptIds)
{
    TVfhMcConnectionLocal* connection = Connection();
    if (!connection) return false;
    bool refused = false;
    TVfhTE1McKey* key = packet.Key();
    if (key != FKey) {
        // An empty list permits whichever key deciphered the packet; otherwise the key must be one
        // of the list.
        const bool listed = FKeys.empty() || std::find(FKeys.begin(), FKeys.end(), key) != FKeys.end();
        if (!learnKey || !listed) {
            TVfhMcEvent::Post<TVfhTE1McEventProtocolSabotageKey>(connection, FKey, key);
            // Noted instead of returning at once, so that a packet wrong in both key and ids is
            // reported for both.
            refused = true;
        }
    }
    const bool idsDiffer = packet.SecondId() != FSecondId || packet.FirstId() != FFirstId;
    if (idsDiffer && FIdFixed && !acceptIds) {
        TVfhMcEvent::Post<TVfhTE1McEventProtocolSabotageCommunicatorId>(connection, FFirstId, packet.FirstId(),
                                                                        FSecondId, packet.SecondId());
        refused = true;
    }
    if (refused) return false;

    // The sender must be the connection's device: a connection taken as
    // unidentified may belong to a device that already has another serial.
    const TVfhNativeSerial sender = packet.Sender();
    TVfhMcDevice* device = connection->Device();
    if (!device->Is<TVfhNativeMcDevice>()) return false;
    auto* native = static_cast<TVfhNativeMcDevice*>(device);
    if (native->HasSerial() && native->Serial() != sender) {
        TVfhMcEvent::Post<TVfhTE1McEventProtocolSabotageSerial>(connection, native->Serial(), sender);
        return false;
    }
    if (!connection->AcceptIncoming(true)) return false;
    // Gives a device without a serial the sender's; at this point a device that had one is known
    // to match.
    TVfhNativeMcDevice::SetSerial(native, sender);

    bool changed = false;
    if (key != FKey) {
        SetCurrentKey(key);
        changed = true;
    }
    if (idsDiffer) {
        FSecondId = packet.SecondId();
        FFirstId = packet.FirstId();
        changed = true;
    }
    // One event covers a new key and new ids together.
    if (changed) PostChanged();
    return true;
}

void TVfhTE1McProtocol::HandlePacket(const TVfhTE1McPacketParser& packet, const uint8_t* frame, size_t length)
{
    TVfhMcConnectionLocal* connection = Connection();
    if (!connection) return;
    const uint32_t id = packet.Id();
    const uint8_t* value = nullptr;
    uint32_t valueLength = 0;
    // Finds the data record and requires its first byte to be this transport's communicator id.
    // The length test protects that read, and the delivery below leaves the byte out of the
    // payload.
    auto dataRecord = [&] {
        return packet.FindRecord(2, value, valueLength) && valueLength >= 1 && value[0] == FCommunicatorId;
    };
    switch (packet.Type()) {
    case vfhTE1Data:
        // Apply runs first, so a packet from the wrong sender can neither use up an id nor trigger
        // a synchronisation.
        if (!Apply(packet, true, true) || !AcceptId(id)) return;
        if (dataRecord())
            DeliverFrame(frame, uint32_t(length), value + 1, valueLength - 1, rtMessage);
        // The packet has just shown which key the peer uses, so this is the moment to move it to
        // the preferred one if it differs.
        StartKeyChange();
        break;
    case vfhTE1Reply:
        // The counter already points past the last request, so its reply has id FOwnCounter - 1. A
        // late reply to an earlier request fails this test and is dropped.
        if (FOwnCounter != id + 1 || !dataRecord() || !Apply(packet, false, false)) return;
        DeliverFrame(frame, uint32_t(length), value + 1, valueLength - 1, rtReply);
        break;
    case vfhTE1Synchronize:
        if (FOwnCounter != id + 1 || !packet.FindRecord(1, value, valueLength) || valueLength != 4 ||
            !Apply(packet, false, false))
            return;
        // Takes over the number chosen by the peer. It must be set before Resend, because frames
        // built from here on draw their id from it.
        FOwnCounter = LoadLE32(value);
        if (TVfhMcProtocolTask* task = connection->CurrentTask()) task->Resend("Packet id synchronization");
        break;
    case vfhTE1KeepAlive:
        if (!Apply(packet, true, true) || !AcceptId(id)) return;
        connection->NotifyActivity();
        // AcceptId has moved FExpected on, so this acknowledges the received id plus one.
        SendReady(vfhTE1KeepAliveAck, FExpected - 1, nullptr, 0);
        StartKeyChange();
        break;
    case vfhTE1KeyConfirm: {
        TVfhTE1McTaskKeyChange* task = FKeyChange;
        // The confirmation must be enciphered with the new key, which shows that the peer has it.
        // Only then does Apply, allowed to learn, make it the current key; until that point
        // requests keep using the old one.
        if (FOwnCounter != id + 1 || !task || connection->CurrentTask() != task ||
            task->Phase() != vfhPhaseWaiting || task->NewKey() != packet.Key() || !Apply(packet, true, false))
            return;
        task->AcceptReply();
        break;
    }
    default: break;
    }
}

void TVfhTE1McProtocol::StartKeyChange()
{
    // One change runs at a time, and none is needed when the current key is already the first of
    // the list. Without a current key the new one could not be enciphered.
    if (FKeyChange || FKeys.empty() || FKeys.front() == FKey || !FKey) return;
    TVfhMcConnectionLocal* connection = Connection();
    VFC_ASSERT(connection && connection->Manager()->IsWorkerThread());
    auto* task = new TVfhTE1McTaskKeyChange(connection, FKeys.front());
    // Both pointers are set before the job is created, because SendRequest fails when the task has
    // no transport.
    task->FTransport = this;
    FKeyChange = task;
    McNew<TVfhMcJob>(connection->Manager(), task);
}

void TVfhTE1McProtocol::KeyChangeEnded(TVfhTE1McTaskKeyChange* task)
{
    // The comparison keeps a task that is no longer the current one from clearing the entry of its
    // successor.
    if (FKeyChange == task) FKeyChange = nullptr;
}

// Adds a key to the transport's list. A key already listed keeps its place, even when it is
// offered as first.
void TVfhTE1McProtocol::OfferKey(TVfhTE1McKey* key, bool first)
{
    if (std::find(FKeys.begin(), FKeys.end(), key) != FKeys.end()) return;
    if (FKeys.empty() && FKey) {
        // A learned key gives way to the list: the next frame decides.
        Unlink(FKey);
        // Until a packet enciphered with a listed key is applied there is no current key, and Wrap
        // returns false.
        FKey = nullptr;
        PostChanged();
    }
    if (first)
        FKeys.insert(FKeys.begin(), key);
    else
        FKeys.push_back(key);
    if (FPortParser) Link(key);
}

// Called when a key is finalized: afterwards neither the list, nor the current key, nor a running
// key change refers to it.
void TVfhTE1McProtocol::RemoveKey(TVfhTE1McKey* key)
{
    std::erase(FKeys, key);
    Unlink(key);
    if (FKeyChange && FKeyChange->NewKey() == key) {
        // The link is cut in both directions before the state changes, so the ending task does not
        // call back into the transport, and SendRequest can no longer send the removed key.
        TVfhTE1McTaskKeyChange* task = std::exchange(FKeyChange, nullptr);
        task->FTransport = nullptr;
        if (task->State() == vfhTaskExecuted || task->State() == vfhTaskResetted) task->SetState(vfhTaskCancelled);
    }
    if (FKey == key) {
        FKey = nullptr;
        // A transport without a connection has nothing to post the event for.
        if (Connection()) PostChanged();
    }
}

// ---------------------------------------------------------------------------
// Key change task

TVfhTE1McTaskKeyChange::TVfhTE1McTaskKeyChange(TVfhMcConnectionLocal* connection, TVfhTE1McKey* key)
    : TVfhMcProtocolTask(connection), FKey(key), FTransport(nullptr)
{
}

TVfhTE1McTaskKeyChange::~TVfhTE1McTaskKeyChange()
{
    // Covers a task destroyed without passing through Finished, which clears the pointer itself.
    if (FTransport) FTransport->KeyChangeEnded(this);
}

bool TVfhTE1McTaskKeyChange::SendRequest(uint8_t* frame, uint32_t& frameLength)
{
    return FTransport && FTransport->BuildKeyChange(FKey, frame, frameLength);
}

void TVfhTE1McTaskKeyChange::Finished()
{
    TVfhMcProtocolTask::Finished();
    if (FTransport) FTransport->KeyChangeEnded(this);
    FTransport = nullptr;
}

// ---------------------------------------------------------------------------
// Events

bool TVfhTE1McEventProtocolChanged::IsTargetAlive() const
{
    // A null key counts as alive, because OfferKey and RemoveKey report a change to having no key.
    return TVfhMcEventExternal::IsTargetAlive() && (!Key || Key->IsAlive());
}

bool TVfhTE1McEventProtocolSabotageKey::IsTargetAlive() const
{
    // Either key may have been finalized between posting and delivery. The current one may also be
    // null, when a packet is refused before a key was learned.
    return TVfhMcEventExternal::IsTargetAlive() && (!CurrentKey || CurrentKey->IsAlive()) &&
           (!ReceivedKey || ReceivedKey->IsAlive());
}

// ---------------------------------------------------------------------------
// Port and connection parsers

TVfhTE1McPortParser::TVfhTE1McPortParser(TVfhMcPort* port)
    : TVfhMcPortParser(port), FKeys(port->FindOrCreateObject<TVfhTE1McKeyManager>()),
      FDevices(port->FindOrCreateObject<TVfhMcDeviceManager>()),
      FParser(FKeys, TVfcParserMhdf::TPacketHandler::Bind<&TVfhTE1McPortParser::OnPacket>(this))
{
    // Read once when the parser is created; Finish writes this serial as the sender of outgoing
    // packets.
    TVfhNativeMcDevice::FindHost(FDevices, FHostSerial);
}

void TVfhTE1McPortParser::OnPacket(TVfcParserMhdf*, const uint8_t* frame, size_t length)
{
    // Routes by the sender's serial. A known device goes to its transport with matching ids, else
    // to an unidentified connection. An unknown one goes to an unidentified connection or is
    // announced.
    const TVfhNativeSerial serial = FParser.Sender();
    if (VfhNativeSerialIsZero(serial)) return;
    const ClassInfo& family = TVfhTE1McProtocol::StaticClassInfo();
    TVfhMcProtocolTransport* transport = nullptr;
    if (TVfhMcDevice* device = TVfhNativeMcDevice::FindBySerial(FDevices, serial)) {
        transport = FindTransport(device, family, &FParser);
        // This connection may belong to another device, which is why Apply compares the serials
        // again.
        if (!transport) transport = FindUnidentified(family);
    } else {
        transport = FindUnidentified(family);
        if (!transport) {
            TVfhNativeMcDeviceAnnouncement record;
            record.SetSerial(serial);
            const uint8_t* value = nullptr;
            uint32_t valueLength = 0;
            // The three descriptive records are optional, and a type or version that is not 2
            // bytes long is skipped. Their byte orders differ: the bytes 01 02 mean 0x0201 as type
            // but 0x0102 as version.
            if (FParser.FindRecord(5, value, valueLength) && valueLength == 2) record.SetType(LoadLE16(value));
            if (FParser.FindRecord(6, value, valueLength) && valueLength == 2) record.SetVersion(LoadBE16(value));
            if (FParser.FindRecord(7, value, valueLength)) record.SetText(value, valueLength);
            TVfhMcEvent::Post<TVfhNativeMcEventDeviceAnnounce>(Port(), record);
            return;
        }
    }
    // Reached with null when the device is known but no connection takes the packet; it is then
    // dropped without an announcement.
    if (!transport) return;
    bool accept = true;
    CheckAccept(transport, accept);
    if (accept) static_cast<TVfhTE1McProtocol*>(transport)->HandlePacket(FParser, frame, length);
}

TVfhTE1McConnectionParser::TVfhTE1McConnectionParser(TVfhTE1McProtocol* protocol, TVfhTE1McKeyManager* keys)
    : FProtocol(protocol),
      FParser(keys, TVfcParserMhdf::TPacketHandler::Bind<&TVfhTE1McConnectionParser::OnPacket>(this))
{
}

// The connection is already given here, so no device lookup takes place; the serial is compared in
// Apply.
void TVfhTE1McConnectionParser::OnPacket(TVfcParserMhdf*, const uint8_t* frame, size_t length)
{
    FProtocol->HandlePacket(FParser, frame, length);
}

} // namespace Vek
