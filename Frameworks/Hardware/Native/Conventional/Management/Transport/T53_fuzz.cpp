// Feeds arbitrary bytes, cut into pieces chosen by the input, to the 0x53 and
// 0x5B frame parsers and checks that every frame handed on is whole: its length
// matches its header and both checksums hold.
//
// Input: byte 0 picks the start byte and seeds the cutting, the rest is the stream.
#include "Frameworks/Hardware/Native/Conventional/Management/Transport/T5B.h"
#include "Testing/FuzzFeed.h"

#include <cstdlib>

#include "Frameworks/Core/Rtl/Crc.h"
#include "Testing/FuzzEntry.h"

namespace {

struct TT53Check {
    uint8_t Start = 0;
    size_t Frames = 0;
    void OnPacket(Vek::TVfcParserMhdf*, const uint8_t* frame, size_t length)
    {
        if (length < 8 || frame[0] != Start || length != size_t(frame[5]) + 8 || frame[5] > Vek::VfhT53MaxPayload)
            std::abort();
        if (Vek::Sum8Checksum(frame, 7) != 0 || Vek::Sum8Checksum(frame + 7, uint32_t(length - 7)) != 0) std::abort();
        ++Frames;
    }
};

} // namespace

VEK_FUZZ_ENTRY(T53_fuzz)(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    TT53Check check;
    const bool direct = data[0] & 1;
    check.Start = direct ? 0x5B : 0x53;
    auto handler = Vek::TVfcParserMhdf::TPacketHandler::Bind<&TT53Check::OnPacket>(&check);
    std::unique_ptr<Vek::TVfhT53McPacketParser> parser;
    if (direct)
        parser = std::make_unique<Vek::TVfhT5BMcPacketParser>(handler);
    else
        parser = std::make_unique<Vek::TVfhT53McPacketParser>(handler);
    Vek::Testing::FeedInPieces(*parser, data + 1, size - 1, 1 + (data[0] >> 1));
    return 0;
}
