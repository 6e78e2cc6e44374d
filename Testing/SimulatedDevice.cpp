/*
 * Plays the device end of four framings: it turns the bytes a program sends into checked frames,
 * decodes the requests in them and builds the frames that go back. HandleFrames adds each chunk to
 * one input buffer, NextFrame cuts whole frames off it, and HandleFrame passes each to the handler
 * of the framing chosen at construction. The handlers get their reply payload from ReplyPayload,
 * which logs the request and applies most of the failure modes, and wrap it with the same builders
 * that Message, KeepAlive and Packet use. Public calls that touch the shared state take one mutex;
 * the private helpers expect it to be held already.
 */
#include "Testing/SimulatedDevice.h"

#include <algorithm>
#include <cstring>

#include "Frameworks/Core/Rtl/ByteOrder.h"
#include "Frameworks/Core/Rtl/Crc.h"
#include "Frameworks/Core/Rtl/Gost.h"

namespace Vek::Testing {

namespace {

using TBytes = TSimulatedDevice::TBytes;

// The negated sum, so that the covered bytes and their checksum add up to 0 modulo 256: 01 02 03
// sum to 6 and give 0xFA. No bytes give 0.
uint8_t Sum8(const uint8_t* p, size_t n)
{
    uint8_t s = 0;
    for (size_t i = 0; i < n; ++i) s = uint8_t(s + p[i]);
    return uint8_t(-s);
}

uint16_t Crc16(const uint8_t* p, size_t n) { return TVfcHashCrc16::Instance().Calculate(p, uint32_t(n)); }

// Built anew for each frame from the key passed in, so a key replaced by a type 6 packet takes
// effect at the next frame.
TVfcGost Cipher(const TVfhGostKey& key) { return TVfcGost(key, VfhGostSBoxRows()); }

// The IV is the packet's own 8-byte header, which travels in clear, so both ends derive it without
// sending anything extra.
TVfcGostIv HeaderIv(const uint8_t* header)
{
    TVfcGostIv iv;
    std::memcpy(iv.data(), header, 8);
    return iv;
}

uint8_t StartByte(TSimulatedDevice::Framing framing)
{
    switch (framing) {
    case TSimulatedDevice::Framing::T53: return 0x53;
    case TSimulatedDevice::Framing::T5B: return 0x5B;
    case TSimulatedDevice::Framing::T54: return 0x54;
    case TSimulatedDevice::Framing::TE1: return 0xE1;
    }
    return 0;
}

void Append(TBytes& to, const TBytes& bytes) { to.insert(to.end(), bytes.begin(), bytes.end()); }

} // namespace

TSimulatedDevice::TSimulatedDevice(Framing framing) : Key(framing == Framing::TE1 ? VfhGostKeyTE1 : VfhGostKeyT54), FFraming(framing) {}

// The leading word holds the tag in its upper 6 bits and the length in its lower 10, low byte
// first: tag 2 with 5 bytes gives 0x0805, sent as 05 08. A value therefore has to stay within 1023
// bytes.
TBytes TSimulatedDevice::Record(uint8_t tag, const TBytes& value)
{
    TBytes r(2);
    StoreLE16(r.data(), uint16_t((tag << 10) | (value.size() & 0x3FF)));
    Append(r, value);
    return r;
}

TBytes TSimulatedDevice::Noise(size_t count)
{
    TBytes noise;
    while (noise.size() < count) {
        FSeed = FSeed * 1103515245u + 12345u;
        const uint8_t b = uint8_t(FSeed >> 16);
        // A start byte of any framing is left out, so that a reader searching for one skips the
        // noise and finds the real frame behind it. The fixed seed makes the sequence the same in
        // every run.
        if (b == 0x53 || b == 0x5B || b == 0x54 || b == 0xE1) continue;
        noise.push_back(b);
    }
    return noise;
}

// ---------------------------------------------------------------------------
// Frames the device sends

TBytes TSimulatedDevice::BusFrame(uint8_t source, const TBytes& payload) const
{
    // Byte 4 is the sender and byte 5 the payload length. The header and the payload carry
    // separate sums, so a reader can trust the length before it waits for the payload; an empty
    // payload still yields a full 8-byte frame.
    TBytes f = {StartByte(FFraming), 0x7F, 0x7E, 0x7E, source, uint8_t(payload.size())};
    f.push_back(Sum8(f.data(), 6));
    Append(f, payload);
    f.push_back(Sum8(payload.data(), payload.size()));
    return f;
}

TBytes TSimulatedDevice::T54Frame(uint32_t counter, const TBytes& payload, const TSerial& serial) const
{
    // The enciphered stream is 0x06, the serial in reverse byte order, the payload, and the
    // payload's CRC. Requests coming the other way have no such prefix, which is why HandleT54
    // reads the payload from the start of its stream.
    TBytes stream = {0x06};
    for (int k = 5; k >= 0; --k) stream.push_back(serial[size_t(k)]);
    Append(stream, payload);
    stream.resize(stream.size() + 2);
    StoreLE16(stream.data() + stream.size() - 2, Crc16(payload.data(), payload.size()));
    // The first block holds the payload length and 5 stream bytes, later blocks 7 each; the eighth
    // byte and unused places keep the filler. A 4-byte payload makes a 13-byte stream, split 5 + 7
    // + 1 into three blocks, 24 bytes.
    TBytes blocks(8, 0x5A);
    StoreLE16(blocks.data(), uint16_t(payload.size()));
    size_t next = 0;
    for (size_t i = 2; i < 7 && next < stream.size(); ++i) blocks[i] = stream[next++];
    while (next < stream.size()) {
        TBytes block(8, 0xA5);
        for (size_t i = 0; i < 7 && next < stream.size(); ++i) block[i] = stream[next++];
        Append(blocks, block);
    }
    Cipher(Key).EncryptEcb(blocks.data(), uint32_t(blocks.size()));
    // These bytes follow the enciphered blocks and count in the length field, so 24 bytes become
    // 27. The reader has to round down to a multiple of 8 before deciphering.
    Append(blocks, {0x11, 0x22, 0x33}); // clear padding
    TBytes f(12);
    f[0] = 0x54;
    f[1] = 0x7F;
    f[2] = BusAddress;
    f[3] = 0xC1;
    StoreLE32(f.data() + 4, counter);
    StoreLE16(f.data() + 8, uint16_t(blocks.size()));
    StoreLE16(f.data() + 10, Crc16(f.data(), 10));
    Append(f, blocks);
    f.resize(f.size() + 2);
    StoreLE16(f.data() + f.size() - 2, Crc16(blocks.data(), blocks.size()));
    return f;
}

TBytes TSimulatedDevice::TE1Frame(const TVfhGostKey& key, uint8_t type, uint32_t id, const TBytes& records,
                                  const TSerial& sender) const
{
    TBytes body(13);
    body[0] = type;
    StoreLE32(body.data() + 1, id);
    std::copy(sender.begin(), sender.end(), body.begin() + 5);
    body[11] = SecondId;
    body[12] = FirstId;
    Append(body, records);
    TBytes f(8);
    f[0] = 0xE1;
    StoreLE16(f.data() + 1, uint16_t(body.size()));
    // The order matters from here on: the body CRC is taken over the clear body, the CRC-8 then
    // covers the header including that CRC, and only the finished header can serve as the IV for
    // enciphering.
    StoreLE16(f.data() + 3, Crc16(body.data(), body.size()));
    f[5] = 0x7E;
    f[6] = 0x00;
    f[7] = TVfcHashCrc8::Instance().Calculate(f.data(), 7);
    Cipher(key).EncryptCfb(body.data(), uint32_t(body.size()), HeaderIv(f.data()));
    Append(f, body);
    return f;
}

TBytes TSimulatedDevice::Packet(uint8_t type, uint32_t id, const TBytes& records, const TSerial* sender)
{
    std::lock_guard lock(FMutex);
    return TE1Frame(Key, type, id, records, sender ? *sender : Serial);
}

TBytes TSimulatedDevice::Message(const TBytes& payload)
{
    std::lock_guard lock(FMutex);
    switch (FFraming) {
    case Framing::T53:
    case Framing::T5B: return BusFrame(BusAddress, payload);
    case Framing::T54: return T54Frame(0, payload, Serial);
    case Framing::TE1: {
        TBytes value = {CommunicatorId};
        Append(value, payload);
        const uint32_t id = FNextOwnId;
        // Own ids move in steps of 2, since a reply takes the request's id plus 1. From the
        // initial 1 they run 1, 3, 5, until a type 3 packet sets a new starting value.
        FNextOwnId += 2;
        return TE1Frame(Key, 1, id, Record(2, value), Serial);
    }
    }
    return {};
}

TBytes TSimulatedDevice::KeepAlive()
{
    std::lock_guard lock(FMutex);
    const uint32_t id = FNextOwnId;
    FNextOwnId += 2;
    return TE1Frame(Key, 4, id, {}, Serial);
}

// ---------------------------------------------------------------------------
// What the program sends

bool TSimulatedDevice::NextFrame(TBytes& frame)
{
    const uint8_t start = StartByte(FFraming);
    for (;;) {
        // Whatever precedes the start byte is dropped; with no start byte in the buffer all of it
        // goes. A false return further down keeps the bytes, so a frame split over several chunks
        // is completed by later calls.
        auto it = std::find(FInput.begin(), FInput.end(), start);
        FInput.erase(FInput.begin(), it);
        if (FInput.empty()) return false;
        const uint8_t* p = FInput.data();
        const size_t have = FInput.size();
        size_t length = 0;
        bool headerOk = false;
        switch (FFraming) {
        case Framing::T53:
        case Framing::T5B:
            if (have < 7) return false;
            headerOk = Sum8(p, 6) == p[6] && p[5] <= 247;
            length = size_t(p[5]) + 8;
            break;
        case Framing::T54:
            if (have < 12) return false;
            // Only 0x81 is accepted in byte 3, while T54Frame sends 0xC1. The 14 bytes added to
            // the body length are the 12-byte header and the closing CRC.
            headerOk = p[3] == 0x81 && LoadLE16(p + 8) <= 1010 && Crc16(p, 10) == LoadLE16(p + 10);
            length = size_t(LoadLE16(p + 8)) + 14;
            break;
        case Framing::TE1:
            if (have < 8) return false;
            headerOk = TVfcHashCrc8::Instance().Calculate(p, 7) == p[7] && LoadLE16(p + 1) <= 1105;
            length = size_t(LoadLE16(p + 1)) + 8;
            break;
        }
        if (!headerOk) {
            // Just the start byte is discarded, not the supposed frame, because a genuine frame
            // may begin inside the rejected bytes. A failed header is not counted in FBad, as a
            // stray start byte looks the same.
            FInput.erase(FInput.begin());
            continue;
        }
        if (have < length) return false;
        // 0xE1 frames pass unchecked here: their body CRC covers the clear text, so HandleTE1 can
        // test it only after deciphering.
        bool bodyOk = true;
        if (FFraming == Framing::T53 || FFraming == Framing::T5B)
            bodyOk = Sum8(p + 7, length - 8) == p[length - 1];
        else if (FFraming == Framing::T54)
            bodyOk = Crc16(p + 12, length - 14) == LoadLE16(p + length - 2);
        if (!bodyOk) {
            ++FBad;
            FInput.erase(FInput.begin());
            continue;
        }
        frame.assign(FInput.begin(), FInput.begin() + std::ptrdiff_t(length));
        FInput.erase(FInput.begin(), FInput.begin() + std::ptrdiff_t(length));
        return true;
    }
}

TBytes TSimulatedDevice::Handle(const TBytes& chunk)
{
    TBytes out;
    for (const TBytes& frame : HandleFrames(chunk)) Append(out, frame);
    return out;
}

std::vector<TBytes> TSimulatedDevice::HandleFrames(const TBytes& chunk)
{
    std::lock_guard lock(FMutex);
    Append(FInput, chunk);
    std::vector<TBytes> out;
    TBytes frame;
    while (NextFrame(frame)) {
        for (TBytes& reply : HandleFrame(frame)) {
            // An empty frame is how the 0x54 and 0xE1 handlers say that nothing is to be sent.
            if (reply.empty()) continue;
            if (Mode == Failure::Garbage) {
                TBytes noisy = Noise(5);
                Append(noisy, reply);
                reply = std::move(noisy);
            }
            out.push_back(std::move(reply));
        }
    }
    return out;
}

// No value means that no reply frame goes out, whereas an empty payload is still framed and sent.
// The request is logged before the mode is looked at, so unanswered ones show up in Requests too.
std::optional<TBytes> TSimulatedDevice::ReplyPayload(const TBytes& request)
{
    FRequests.push_back(request);
    switch (Mode.load()) {
    case Failure::Silent: return std::nullopt;
    case Failure::StopAfter:
        // FAnswered counts from construction and includes refusals and answers given in other
        // modes. With StopAfterCount 2 on a fresh device, requests one and two are answered and
        // the third is not.
        if (FAnswered >= StopAfterCount) return std::nullopt;
        break;
    case Failure::DropFirstReply:
        if (!FDropped) {
            FDropped = true;
            return std::nullopt;
        }
        break;
    case Failure::Refuse: {
        TBytes refusal = {0xEE};
        refusal.insert(refusal.end(), RefusalText.begin(), RefusalText.end());
        ++FAnswered;
        return refusal;
    }
    default: break;
    }
    ++FAnswered;
    // Answer runs with FMutex held, so it must not call back into Handle, Message, Requests or
    // another locking method of this device; the mutex is not recursive.
    return Answer ? Answer(request) : request;
}

std::vector<TBytes> TSimulatedDevice::HandleFrame(const TBytes& frame)
{
    switch (FFraming) {
    case Framing::T53:
    case Framing::T5B: return HandleBus(frame);
    case Framing::T54: return {HandleT54(frame)};
    case Framing::TE1: return {HandleTE1(frame)};
    }
    return {};
}

std::vector<TBytes> TSimulatedDevice::HandleBus(const TBytes& frame)
{
    if (frame[4] != 0x7F) return {};
    TBytes data(frame.begin() + 7, frame.end() - 1);
    // An acknowledgement is counted and never answered, otherwise the two ends would go on
    // acknowledging each other.
    if (!data.empty() && data[0] == 0x80) {
        ++FAcks;
        return {};
    }
    // Silence has to be handled before the acknowledgement below is built. In the other modes that
    // withhold a reply, the acknowledgement is still sent.
    if (Mode == Failure::Silent) {
        FRequests.push_back(data);
        return {};
    }
    const uint8_t source = Mode == Failure::WrongSender ? uint8_t(BusAddress + 1) : BusAddress;
    std::vector<TBytes> out = {BusFrame(source, {0x80})};
    if (auto reply = ReplyPayload(data)) out.push_back(BusFrame(source, *reply));
    return out;
}

TBytes TSimulatedDevice::HandleT54(const TBytes& frame)
{
    const size_t body = LoadLE16(frame.data() + 8);
    const size_t enciphered = body & ~size_t(7);
    if (enciphered < 8) {
        ++FBad;
        return {};
    }
    TBytes blocks(frame.begin() + 12, frame.begin() + 12 + std::ptrdiff_t(enciphered));
    const TVfcGost cipher = Cipher(Key);
    cipher.DecryptEcb(blocks.data(), uint32_t(blocks.size()));
    const size_t length = LoadLE16(blocks.data());
    TBytes stream;
    for (size_t i = 2; i < 7; ++i) stream.push_back(blocks[i]);
    for (size_t b = 8; b < blocks.size(); b += 8)
        for (size_t i = 0; i < 7; ++i) stream.push_back(blocks[b + i]);
    // The length comes from deciphered data and may be anything up to 65535, so it is compared
    // with the stream before the CRC is read at that offset. A wrong key normally ends here as a
    // bad frame.
    if (length + 2 > stream.size() || Crc16(stream.data(), length) != LoadLE16(stream.data() + length)) {
        ++FBad;
        return {};
    }
    TBytes request(stream.begin(), stream.begin() + std::ptrdiff_t(length));
    const uint32_t counter = LoadLE32(frame.data() + 4);
    auto reply = ReplyPayload(request);
    if (!reply) return {};
    return T54Frame(counter, *reply, Mode == Failure::WrongSender ? OtherSerial : Serial);
}

TBytes TSimulatedDevice::HandleTE1(const TBytes& frame)
{
    TBytes body(frame.begin() + 8, frame.end());
    Cipher(Key).DecryptCfb(body.data(), uint32_t(body.size()), HeaderIv(frame.data()));
    if (body.size() < 13 || Crc16(body.data(), body.size()) != LoadLE16(frame.data() + 3)) {
        ++FBad;
        return {};
    }
    const uint8_t type = body[0];
    const uint32_t id = LoadLE32(body.data() + 1);
    FPackets.emplace_back(type, id);
    // Walks the records after the 13-byte body head and takes the first with the tag. A record
    // that claims more bytes than remain ends the search as not found.
    auto findRecord = [&](uint8_t tag, TBytes& value) {
        for (size_t at = 13; at + 2 <= body.size();) {
            const uint16_t word = LoadLE16(body.data() + at);
            const size_t length = word & 0x3FF;
            if (at + 2 + length > body.size()) return false;
            if ((word >> 10) == tag) {
                value.assign(body.begin() + std::ptrdiff_t(at + 2), body.begin() + std::ptrdiff_t(at + 2 + length));
                return true;
            }
            at += 2 + length;
        }
        return false;
    };
    const TSerial& sender = Mode == Failure::WrongSender ? OtherSerial : Serial;
    TBytes value;
    switch (type) {
    case 1: {
        // A message for another communicator id is dropped without entering Requests or BadFrames,
        // though its type and id are already in FPackets.
        if (!findRecord(2, value) || value.empty() || value[0] != CommunicatorId) return {};
        auto reply = ReplyPayload(TBytes(value.begin() + 1, value.end()));
        if (!reply) return {};
        TBytes record = {CommunicatorId};
        Append(record, *reply);
        return TE1Frame(Key, 2, id + 1, Record(2, record), sender);
    }
    case 3:
        if (findRecord(1, value) && value.size() == 4) {
            FNextOwnId = LoadLE32(value.data());
            FSyncs.push_back(FNextOwnId);
        }
        return {};
    case 6: {
        if (!findRecord(3, value) || value.size() != 32) return {};
        if (Mode == Failure::Silent) return {};
        // The key changes before the answer is built, so the type 7 packet is already enciphered
        // with the new key, as is everything after it. In Silent mode the old key stays.
        std::copy(value.begin(), value.end(), Key.begin());
        return TE1Frame(Key, 7, id + 1, {}, sender);
    }
    default: return {};
    }
}

// ---------------------------------------------------------------------------

std::vector<TBytes> TSimulatedDevice::Requests() const
{
    // The log is copied under the lock, so a test can read it while another thread is still
    // feeding chunks; the copy does not follow later requests.
    std::lock_guard lock(FMutex);
    return FRequests;
}

std::vector<uint32_t> TSimulatedDevice::Synchronisations() const
{
    std::lock_guard lock(FMutex);
    return FSyncs;
}

std::vector<std::pair<uint8_t, uint32_t>> TSimulatedDevice::PacketsSeen() const
{
    std::lock_guard lock(FMutex);
    return FPackets;
}

int TSimulatedDevice::AcknowledgementsSeen() const
{
    std::lock_guard lock(FMutex);
    return FAcks;
}

int TSimulatedDevice::BadFrames() const
{
    std::lock_guard lock(FMutex);
    return FBad;
}

} // namespace Vek::Testing
