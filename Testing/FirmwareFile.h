#pragma once
// A firmware file of the first format for tests: one block of 16 header bytes
// and `dataSize` - 16 data bytes, with its header check and digest.
#include <cstdint>
#include <vector>

#include "Frameworks/Core/Rtl/ByteOrder.h"
#include "Frameworks/Core/Rtl/Crc.h"
#include "Frameworks/Core/Rtl/Md5.h"

namespace Vek::Testing {

inline std::vector<std::uint8_t> MakeFirmwareFile(std::size_t dataSize = 516)
{
    std::vector<std::uint8_t> data(dataSize);
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 3);
    std::vector<std::uint8_t> file(24, 0);
    file[0] = 'C', file[1] = 'G', file[2] = 'F', file[3] = 1;
    StoreLE32(file.data() + 10, 0x2000);
    StoreLE16(file.data() + 22, TVfcHashCrc16::Instance().Calculate(file.data(), 22));
    file.insert(file.end(), data.begin(), data.end());
    TVfcMd5Digest digest;
    TVfcMd5Digest::Calculate(digest, data.data(), static_cast<std::uint32_t>(data.size()));
    file.insert(file.end(), digest.Bytes, digest.Bytes + 16);
    return file;
}

} // namespace Vek::Testing
