#pragma once
// Header only: fuzz targets link their own library, not the test fixtures.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Frameworks/Core/Rtl/Parsing.h"

namespace Vek::Testing {

// Feeds a fuzz input to a stream parser in pieces whose sizes start at
// `first` and change from piece to piece, as a port hands over whatever it
// received: a frame split anywhere must parse as a whole.
inline void FeedInPieces(TVfcParserMhdf& parser, const uint8_t* data, size_t size, size_t first)
{
    size_t piece = std::max<size_t>(first, 1);
    for (size_t at = 0; at < size;) {
        const size_t n = std::min(piece, size - at);
        parser.Feed(data + at, n);
        at += n;
        piece = 1 + (piece * 7 + 3) % 97;
    }
}

// A fuzz input taken apart by a harness: a byte past the end reads 0, a
// take past the end is cut short.
struct TFuzzReader {
    const uint8_t* Data;
    size_t Size;
    size_t At = 0;
    uint8_t Byte() { return At < Size ? Data[At++] : 0; }
    std::vector<uint8_t> Take(size_t n)
    {
        n = std::min(n, Size - At);
        std::vector<uint8_t> out(Data + At, Data + At + n);
        At += n;
        return out;
    }
};

} // namespace Vek::Testing
