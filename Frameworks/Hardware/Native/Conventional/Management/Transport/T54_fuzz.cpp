// The receive path of the 0x54 transport on untrusted bytes.
//
// Byte 0 picks the mode:
//  - even: the rest is a byte stream for the frame parser, cut into pieces;
//    every frame it hands on must be whole and carry a good header and body.
//  - odd: the rest is the plaintext of the enciphered blocks (and the header
//    bytes 1-7): it is enciphered with the transport's key and framed with good
//    CRCs, so that deciphering (payload length, marker byte, block count,
//    payload CRC) sees every shape of body; a decoded payload must lie inside
//    the decoded stream.
#include "Frameworks/Hardware/Native/Conventional/Management/Transport/T54.h"
#include "Testing/FuzzFeed.h"

#include <cstdlib>
#include <cstring>

#include "Frameworks/Core/Rtl/ByteOrder.h"
#include "Frameworks/Core/Rtl/Crc.h"
#include "Testing/FuzzEntry.h"

namespace {

struct TT54Check {
    void OnPacket(Vek::TVfcParserMhdf*, const uint8_t* frame, size_t length)
    {
        size_t body = 0;
        if (!Vek::TVfhT54McPacketParser::HeaderValid(frame, length, body) ||
            !Vek::TVfhT54McPacketParser::BodyValid(frame, length))
            std::abort();
    }
};

const Vek::TVfcGost& T54Cipher()
{
    static const Vek::TVfcGost cipher(Vek::VfhGostKeyT54, Vek::VfhGostSBoxRows());
    return cipher;
}

} // namespace

VEK_FUZZ_ENTRY(T54_fuzz)(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    if ((data[0] & 1) == 0) {
        TT54Check check;
        // Without keys no frame deciphers; the framing checks still run on everything.
        Vek::TVfhT54McPacketParser parser(nullptr, Vek::TVfcParserMhdf::TPacketHandler::Bind<&TT54Check::OnPacket>(&check));
        Vek::Testing::FeedInPieces(parser, data + 1, size - 1, 1 + (data[0] >> 1));
        return 0;
    }
    const size_t plain = std::min<size_t>(size - 1, 1010);
    std::vector<uint8_t> frame(12 + plain + 2);
    frame[0] = 0x54;
    frame[3] = 0xC1;
    Vek::StoreLE16(frame.data() + 8, uint16_t(plain));
    std::memcpy(frame.data() + 12, data + 1, plain);
    T54Cipher().EncryptEcb(frame.data() + 12, uint32_t(plain & ~size_t(7)));
    Vek::StoreLE16(frame.data() + 10, Vek::TVfcHashCrc16::Instance().Calculate(frame.data(), 10));
    Vek::StoreLE16(frame.data() + 12 + plain, Vek::TVfcHashCrc16::Instance().Calculate(frame.data() + 12, uint32_t(plain)));
    std::vector<uint8_t> decoded;
    Vek::TVfhT54DeviceFrame out;
    if (Vek::TVfhT54McPacketParser::Decode(T54Cipher(), frame.data(), frame.size(), decoded, out)) {
        if (out.PayloadOffset + out.PayloadLength + 2 > decoded.size()) std::abort();
    }
    return 0;
}
