/*
 * Builds small WAVE files in memory for tests, with additional chunks or another name for the
 * sample chunk if wanted. MakeWave writes the header with an empty size field and patches the
 * total in at the end.
 */
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace Vek::Testing {

struct TWaveChunk {
    std::string Id;
    std::vector<uint8_t> Data;
};

inline void AppendLe32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// A RIFF/WAVE file: the 16-byte PCM format chunk (2 channels, 44.1 kHz, 16
// bits), the extra chunks, then the samples under `dataId`.
inline std::vector<uint8_t> MakeWave(const std::vector<uint8_t>& pcm, const std::vector<TWaveChunk>& extra = {},
                                     const char* dataId = "data")
{
    std::vector<uint8_t> out = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
    AppendLe32(out, 16);
    const uint8_t format[16] = {1, 0, 2, 0, 0x44, 0xAC, 0, 0, 0x10, 0xB1, 2, 0, 4, 0, 16, 0};
    out.insert(out.end(), format, format + 16);
    auto chunk = [&](const std::string& id, const std::vector<uint8_t>& data) {
        // Exactly the first four characters are taken, so an id needs at least four of them.
        out.insert(out.end(), id.begin(), id.begin() + 4);
        AppendLe32(out, static_cast<uint32_t>(data.size()));
        out.insert(out.end(), data.begin(), data.end());
    };
    for (const auto& c : extra) chunk(c.Id, c.Data);
    chunk(dataId, pcm);
    // The size leaves out the first 8 bytes: 4 bytes of samples without extras give 48 bytes in
    // all, so 40 is stored.
    const uint32_t riffSize = static_cast<uint32_t>(out.size() - 8);
    std::memcpy(out.data() + 4, &riffSize, 4);
    return out;
}

} // namespace Vek::Testing
