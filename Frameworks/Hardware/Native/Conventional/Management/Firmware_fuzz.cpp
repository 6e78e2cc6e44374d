// Reads arbitrary bytes as a firmware image file. Byte 0 chooses whether the
// harness first repairs the header and block checksums the way a writer would,
// so that mutated lengths and counts get past the CRC and digest gates.
#include "Frameworks/Hardware/Native/Conventional/Management/Firmware.h"
#include "Frameworks/Core/Rtl/ByteOrder.h"

#include "Frameworks/Core/Rtl/Crc.h"
#include "Frameworks/Core/Rtl/Md5.h"

#include <algorithm>
#include <cstdlib>
#include <vector>
#include "Testing/FuzzEntry.h"

namespace {

using FirmwareBytes = std::vector<uint8_t>;

void StoreCrc(FirmwareBytes& b, size_t start, size_t count)
{
    uint16_t crc = Vek::TVfcHashCrc16::Instance().Calculate(b.data() + start, static_cast<uint32_t>(count));
    b[start + count] = static_cast<uint8_t>(crc);
    b[start + count + 1] = static_cast<uint8_t>(crc >> 8);
}

void StoreDigest(FirmwareBytes& b, size_t start, size_t count)
{
    Vek::TVfcMd5Digest d;
    Vek::TVfcMd5Digest::Calculate(d, b.data() + start, static_cast<uint32_t>(count));
    std::copy(d.Bytes, d.Bytes + 16, b.begin() + static_cast<ptrdiff_t>(start + count));
}

void Repair(FirmwareBytes& f)
{
    if (f.size() < 4) return;
    if (f[3] == 1) {
        if (f.size() >= 24) StoreCrc(f, 0, 22);
        if (f.size() >= 40) StoreDigest(f, 24, f.size() - 40);
        return;
    }
    if (f.size() < 32) return;
    StoreCrc(f, 0, 30);
    for (size_t pos = 32; f.size() - pos >= 32;) {
        StoreCrc(f, pos, 30);
        uint64_t n = Vek::LoadLE32(&f[pos + 1]);
        if (pos + 48 + n > f.size()) break;
        StoreDigest(f, pos + 32, static_cast<size_t>(n));
        pos += 48 + static_cast<size_t>(n);
    }
}

} // namespace

VEK_FUZZ_ENTRY(Firmware_fuzz)(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    FirmwareBytes file(data + 1, data + size);
    if (data[0] & 1) Repair(file);
    try {
        Vek::TVfhNativeMdFirmware fw(file.data(), file.size());
        // Every block's data and its framing lie inside the file; a block
        // may be short when others follow it.
        size_t total = file[3] == 1 ? 24 : 32;
        for (const auto& b : fw.GetBlocks())
            total += b.Data.size() + (file[3] == 1 ? 16 : 48);
        if (fw.GetBlockCount() == 0 || total != file.size()) abort();
        if (file[3] == 1 && (fw.GetBlockCount() != 1 || fw.GetBlock(0).Data.size() < 16)) abort();
    } catch (const Vek::Exception&) {
        // Rejected files are the expected outcome for most inputs.
    }
    return 0;
}
