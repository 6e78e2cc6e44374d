// The receive path of the 0xE1 transport on untrusted bytes.
//
// Byte 0 picks the mode:
//  - even: the rest is a byte stream for the frame parser, cut into pieces;
//    every frame it hands on must be whole with a good header.
//  - odd: the rest is a plain body (packet head and records, any shape): it is
//    framed and enciphered with the transport's key, deciphered again, and its
//    records are walked for every tag; a record found must lie inside the body.
#include "Frameworks/Hardware/Native/Conventional/Management/Transport/TE1.h"
#include "Testing/FuzzFeed.h"

#include <cstdlib>
#include <cstring>

#include "Frameworks/Core/Rtl/ByteOrder.h"
#include "Frameworks/Core/Rtl/Crc.h"
#include "Testing/FuzzEntry.h"

namespace {

struct TTE1Check {
    void OnPacket(Vek::TVfcParserMhdf*, const uint8_t* frame, size_t length)
    {
        size_t body = 0;
        if (!Vek::TVfhTE1McPacketParser::HeaderValid(frame, length, body) || length != body + 8) std::abort();
    }
};

const Vek::TVfcGost& TE1Cipher()
{
    static const Vek::TVfcGost cipher(Vek::VfhGostKeyTE1, Vek::VfhGostSBoxRows());
    return cipher;
}

} // namespace

VEK_FUZZ_ENTRY(TE1_fuzz)(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    if ((data[0] & 1) == 0) {
        TTE1Check check;
        Vek::TVfhTE1McPacketParser parser(nullptr, Vek::TVfcParserMhdf::TPacketHandler::Bind<&TTE1Check::OnPacket>(&check));
        Vek::Testing::FeedInPieces(parser, data + 1, size - 1, 1 + (data[0] >> 1));
        return 0;
    }
    const size_t bodyLength = std::min<size_t>(size - 1, Vek::VfhTE1MaxBody);
    std::vector<uint8_t> frame(8 + bodyLength);
    std::memcpy(frame.data() + 8, data + 1, bodyLength);
    frame[0] = 0xE1;
    Vek::StoreLE16(frame.data() + 1, uint16_t(bodyLength));
    Vek::StoreLE16(frame.data() + 3, Vek::TVfcHashCrc16::Instance().Calculate(frame.data() + 8, uint32_t(bodyLength)));
    frame[5] = 0x7E;
    frame[7] = Vek::TVfcHashCrc8::Instance().Calculate(frame.data(), 7);
    Vek::TVfcGostIv iv;
    std::memcpy(iv.data(), frame.data(), 8);
    TE1Cipher().EncryptCfb(frame.data() + 8, uint32_t(bodyLength), iv);
    std::vector<uint8_t> body;
    if (!Vek::TVfhTE1McPacketParser::Decode(TE1Cipher(), frame.data(), frame.size(), body)) {
        // The right key must decipher a whole body of a known packet type.
        if (bodyLength >= Vek::VfhTE1BodyHead && data[1] >= Vek::vfhTE1Data && data[1] <= Vek::vfhTE1KeyConfirm)
            std::abort();
        return 0;
    }
    for (uint8_t tag = 0; tag < 64; ++tag) {
        const uint8_t* value = nullptr;
        uint32_t length = 0;
        if (Vek::TVfhTE1McPacketParser::FindRecord(body, tag, value, length)) {
            if (value < body.data() + Vek::VfhTE1BodyHead || value + length > body.data() + body.size()) std::abort();
        }
    }
    return 0;
}
