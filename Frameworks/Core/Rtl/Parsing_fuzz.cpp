// Feeds arbitrary bytes to a small concrete framer, cut into pieces chosen by
// the input itself, and checks the frames and garbage against a frame-by-frame
// reading of the whole stream.
//
// Input: byte 0 picks the frame shape, byte 1 seeds the cutting, the rest is
// the stream.
#include "Frameworks/Core/Rtl/Parsing.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>
#include "Testing/FuzzEntry.h"

namespace {

using ParsedBytes = std::vector<uint8_t>;

// Marker (1 or 2 bytes), data length (1 or 2 bytes, little-endian), data, and
// an optional 8-bit sum of all the bytes before it.
struct TShape {
    uint8_t Marker[2] = {0x5B, 0xB5};
    size_t MarkerLength = 1;
    size_t LengthBytes = 1;
    size_t Trailer = 1;
    size_t MaxData = 16;

    // Takes the shape from the low six bits: bit 0 adds a marker byte, bit 1 a length byte, bit 2
    // the trailer, and bits 3 to 5 pick the maximum. 0x1D gives a two-byte marker, one length
    // byte, a trailer and a maximum of 255.
    explicit TShape(uint8_t pick)
    {
        MarkerLength = 1 + (pick & 1);
        LengthBytes = 1 + ((pick >> 1) & 1);
        Trailer = (pick >> 2) & 1;
        // One length byte cannot announce more than 255, so maxima from 255 up reject nothing
        // then. With two, 1500 and 3000 let a frame outgrow the parser's initial 1024-byte buffer.
        static const size_t maxima[] = {0, 3, 16, 255, 1500, 3000, 40, 7};
        MaxData = maxima[(pick >> 3) & 7];
    }
    size_t HeaderSize() const { return MarkerLength + LengthBytes; }
    size_t DataLength(const uint8_t* h) const
    {
        size_t v = h[MarkerLength];
        if (LengthBytes == 2) v |= size_t(h[MarkerLength + 1]) << 8;
        return v;
    }
    bool SumMatches(const uint8_t* f, size_t n) const
    {
        if (!Trailer) return true;
        uint8_t sum = 0;
        for (size_t i = 0; i + 1 < n; ++i) sum = static_cast<uint8_t>(sum + f[i]);
        return sum == f[n - 1];
    }
};

class TFuzzFramer : public Vek::TVfcParserMhdf {
public:
    TFuzzFramer(const TShape& shape, TPacketHandler p, TGarbageHandler g)
        : TVfcParserMhdf(p, g), FShape(shape) {}

protected:
    void GetMarker(std::vector<uint8_t>& buffer, size_t& length) const override
    {
        std::copy(FShape.Marker, FShape.Marker + FShape.MarkerLength, buffer.begin());
        length = FShape.MarkerLength;
    }
    size_t GetHeaderSize() const override { return FShape.HeaderSize(); }
    size_t GetTrailerSize() const override { return FShape.Trailer; }
    size_t GetMaxDataSize() const override { return FShape.MaxData; }
    bool CheckPacket(const uint8_t* b, size_t n) override
    {
        // The delivered length must be exactly what the header in the buffer announces, also when
        // the frame was shifted to the front by a re-scan.
        if (n != FShape.HeaderSize() + FShape.DataLength(b) + FShape.Trailer) abort();
        return FShape.SumMatches(b, n);
    }
    // Accepts any length and leaves an oversize one to the base class, whose own limit check is
    // under test here.
    bool CheckHeader(const uint8_t* b, size_t n, size_t& dataLength) override
    {
        if (n != FShape.HeaderSize() || !std::equal(b, b + FShape.MarkerLength, FShape.Marker)) abort();
        dataLength = FShape.DataLength(b);
        return true;
    }

private:
    TShape FShape;
};

struct TSink {
    std::vector<ParsedBytes> Frames;
    // Kept as one run, because the split of garbage into calls depends on how the input was cut.
    ParsedBytes Garbage;
    void OnPacket(Vek::TVfcParserMhdf*, const uint8_t* p, size_t n) { Frames.emplace_back(p, p + n); }
    void OnGarbage(Vek::TVfcParserMhdf*, const uint8_t* p, size_t n)
    {
        if (n == 0) abort();
        Garbage.insert(Garbage.end(), p, p + n);
    }
};

// Judges each position afresh with the whole stream in view, so it needs none of the parser's
// buffering or re-scanning.
TSink Reference(const TShape& shape, const uint8_t* s, size_t size)
{
    TSink r;
    size_t pos = 0;
    while (pos < size) {
        size_t left = size - pos;
        size_t m = std::min(left, shape.MarkerLength);
        int verdict; // 1 good, 0 bad, -1 undecided
        size_t length = 0;
        if (!std::equal(shape.Marker, shape.Marker + m, s + pos)) verdict = 0;
        else if (left < shape.HeaderSize()) verdict = -1;
        else {
            size_t dl = shape.DataLength(s + pos);
            length = shape.HeaderSize() + dl + shape.Trailer;
            // This comes before the test for missing bytes: an oversize header is bad at once and
            // must not wait for its data.
            if (dl > shape.MaxData) verdict = 0;
            else if (left < length) verdict = -1;
            else verdict = shape.SumMatches(s + pos, length) ? 1 : 0;
        }
        // An undecided candidate at the end counts as neither frame nor garbage, just as the
        // framer keeps it pending.
        if (verdict < 0) break;
        if (verdict == 1) {
            r.Frames.emplace_back(s + pos, s + pos + length);
            pos += length;
        } else {
            r.Garbage.push_back(s[pos++]);
        }
    }
    return r;
}

} // namespace

VEK_FUZZ_ENTRY(Parsing_fuzz)(const uint8_t* data, size_t size)
{
    if (size < 2) return 0;
    TShape shape(data[0]);
    // Unsigned arithmetic wraps, so the same input gives the same cuts and a failure can be
    // replayed.
    uint32_t cut = data[1] * 2654435761u + 1;
    const uint8_t* s = data + 2;
    size_t n = size - 2;

    TSink sink;
    TFuzzFramer framer(shape, Vek::TVfcParserMhdf::TPacketHandler::Bind<&TSink::OnPacket>(&sink),
                       Vek::TVfcParserMhdf::TGarbageHandler::Bind<&TSink::OnGarbage>(&sink));
    for (size_t at = 0; at < n;) {
        cut = cut * 1103515245u + 12345u;
        // One remainder in nine feeds all that is left; otherwise the piece is 1 to 37 bytes,
        // capped at the rest. It is never 0, so the loop ends.
        size_t piece = (cut >> 16) % 9 == 0 ? n - at : std::min<size_t>(1 + (cut >> 16) % 37, n - at);
        framer.Feed(s + at, piece);
        at += piece;
    }

    TSink ref = Reference(shape, s, n);
    if (sink.Frames != ref.Frames || sink.Garbage != ref.Garbage) abort();
    return 0;
}
