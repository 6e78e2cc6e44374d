// Throughput of the packet framer on a stream of good frames with some noise,
// fed in port-sized pieces. The framer reuses its buffer, so the steady state
// allocates nothing per frame.
#include "Frameworks/Core/Rtl/Parsing.h"

#include <benchmark/benchmark.h>

#include <algorithm>

#include <vector>

namespace {

// Frames are a three-byte header (0x53, data length, header check), the data, and one check byte.
// Header and whole frame must each sum to zero modulo 256.
class TBenchFramer : public Vek::TVfcParserMhdf {
public:
    using TVfcParserMhdf::TVfcParserMhdf;

protected:
    void GetMarker(std::vector<uint8_t>& buffer, size_t& length) const override
    {
        buffer[0] = 0x53;
        length = 1;
    }
    size_t GetHeaderSize() const override { return 3; }
    size_t GetTrailerSize() const override { return 1; }
    size_t GetMaxDataSize() const override { return 255; }
    bool CheckPacket(const uint8_t* b, size_t n) override
    {
        uint8_t sum = 0;
        for (size_t i = 0; i < n; ++i) sum = static_cast<uint8_t>(sum + b[i]);
        return sum == 0;
    }
    // With 8 data bytes the header is 53 08 A5, which sums to 0x100 and so to zero in a byte. The
    // length is set even when the check fails.
    bool CheckHeader(const uint8_t* b, size_t, size_t& dataLength) override
    {
        dataLength = b[1];
        return static_cast<uint8_t>(b[0] + b[1] + b[2]) == 0;
    }
};

struct TCounter {
    size_t Frames = 0;
    void OnPacket(Vek::TVfcParserMhdf*, const uint8_t*, size_t) { ++Frames; }
};

// The length must fit in one byte. For 8 data bytes the stream is 256 frames of 12 bytes plus 16
// noise runs of 4, 3136 bytes.
std::vector<uint8_t> MakeStream(size_t dataLength)
{
    std::vector<uint8_t> s;
    for (int i = 0; i < 256; ++i) {
        size_t start = s.size();
        s.push_back(0x53);
        s.push_back(static_cast<uint8_t>(dataLength));
        s.push_back(static_cast<uint8_t>(0 - 0x53 - dataLength));
        for (size_t k = 0; k < dataLength; ++k) s.push_back(static_cast<uint8_t>(k * 7 + i));
        uint8_t sum = 0;
        for (size_t k = start; k < s.size(); ++k) sum = static_cast<uint8_t>(sum + s[k]);
        s.push_back(static_cast<uint8_t>(0 - sum));
        // The noise holds a false marker: 53 10 FF sums to 0x62 in a byte, so the header check
        // refuses it and the framer has to find the next marker.
        if (i % 16 == 0) s.insert(s.end(), {0x00, 0x53, 0x10, 0xFF});
    }
    return s;
}

void BM_FramerFeed(benchmark::State& state)
{
    std::vector<uint8_t> stream = MakeStream(static_cast<size_t>(state.range(0)));
    TCounter counter;
    TBenchFramer framer(Vek::TVfcParserMhdf::TPacketHandler::Bind<&TCounter::OnPacket>(&counter));
    // Frames straddle the pieces: 512 is no multiple of a 12-byte frame, and 3136 bytes make six
    // full pieces and one of 64.
    const size_t piece = 512;
    for (auto _ : state) {
        for (size_t at = 0; at < stream.size(); at += piece)
            framer.Feed(stream.data() + at, std::min(piece, stream.size() - at));
    }
    benchmark::DoNotOptimize(counter.Frames);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
}
BENCHMARK(BM_FramerFeed)->Arg(8)->Arg(64)->Arg(247);

} // namespace
