// What a peer can make the 0xE1 frame parser spend: a stream of nothing but
// candidate headers (good header CRC, longest body), each one a false frame
// that the parser collects and tries with the key, against random bytes.
// The figure to watch is bytes per second of the crafted stream.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "Frameworks/Core/Rtl/ByteOrder.h"
#include "Frameworks/Core/Rtl/Crc.h"
#include "Frameworks/Hardware/Native/Conventional/Management/Transport/TE1.h"

namespace {

// The parser of a transport that holds one key.
class TOneKeyParser : public Vek::TVfhTE1McPacketParser {
public:
    TOneKeyParser() : TVfhTE1McPacketParser(nullptr, {}), FCipher(Vek::VfhGostKeyTE1, Vek::VfhGostSBoxRows()) {}

protected:
    bool CheckPacket(const uint8_t* buffer, size_t length) override
    {
        return Decode(FCipher, buffer, length, FBody);
    }

private:
    Vek::TVfcGost FCipher;
    std::vector<uint8_t> FBody;
};

std::vector<uint8_t> CraftedStream(size_t size)
{
    std::vector<uint8_t> stream(size);
    std::mt19937 random(7);
    for (size_t at = 0; at + 8 <= size; at += 8) {
        uint8_t* h = stream.data() + at;
        h[0] = Vek::VfhTE1Marker;
        Vek::StoreLE16(h + 1, uint16_t(Vek::VfhTE1MaxBody));
        Vek::StoreLE16(h + 3, uint16_t(random()));
        h[5] = 0x7E;
        h[6] = 0x00;
        h[7] = Vek::TVfcHashCrc8::Instance().Calculate(h, 7);
    }
    return stream;
}

std::vector<uint8_t> RandomStream(size_t size)
{
    std::vector<uint8_t> stream(size);
    std::mt19937 random(11);
    for (uint8_t& b : stream) b = uint8_t(random());
    return stream;
}

void Feed(benchmark::State& state, const std::vector<uint8_t>& stream)
{
    for (auto _ : state) {
        TOneKeyParser parser;
        for (size_t at = 0; at < stream.size(); at += 1024)
            parser.Feed(stream.data() + at, std::min<size_t>(1024, stream.size() - at));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(stream.size()));
}

void BM_TE1CraftedCandidates(benchmark::State& state) { Feed(state, CraftedStream(256 * 1024)); }
void BM_TE1RandomBytes(benchmark::State& state) { Feed(state, RandomStream(256 * 1024)); }

} // namespace

BENCHMARK(BM_TE1CraftedCandidates)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TE1RandomBytes)->Unit(benchmark::kMillisecond);
