#pragma once
#include "Frameworks/Core/Rtl/ClassInfo.h"
#include "Frameworks/Core/Rtl/Exceptions.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Vek {

// One block of a firmware image: the bytes to load, their type and the
// address they load at.
struct TVfhNativeMdFirmwareBlock {
    std::vector<uint8_t> Data;
    uint8_t Type = 0;
    uint32_t Address = 0;
};

// Raised for any firmware file that fails a check.
class EVfhNativeMdFirmwareInvalidFile : public Exception {
public:
    EVfhNativeMdFirmwareInvalidFile();
    const char* ClassName() const noexcept override { return "EVfhNativeMdFirmwareInvalidFile"; }
};

// A firmware image file (*.bin) checked whole in memory and split into its
// blocks. The file is untrusted: every length is checked against the file
// before it is used, and a file that fails any check is rejected whole.
//
// Layout (little-endian): "CGF", a format byte, a 32-bit header value at 4 and
// a 16-bit header value at 8, then
// - format 1: a 24-byte header (load address at 10, CRC-16/ARC of bytes 0-21
//   at 22), the data of the one block and its MD5 digest at the end;
// - formats 2 and 3: a 32-byte header (CRC-16/ARC of bytes 0-29 at 30), then
//   blocks: type (1), data length (4), load address (4), 21 bytes, CRC-16/ARC
//   of the 30 bytes before it (2), the data, its MD5 digest (16).
class TVfhNativeMdFirmware : public TObject {
    VEK_CLASS_IN(TVfhNativeMdFirmware, TObject, "Vek.Hardware.Native.Management.Firmware")
public:
    // Checks and splits the file; raises EVfhNativeMdFirmwareInvalidFile, or a
    // plain Exception when the file holds no block. Keeps copies of the data.
    TVfhNativeMdFirmware(const uint8_t* data, size_t length);

    // The blocks in file order.
    const std::vector<TVfhNativeMdFirmwareBlock>& GetBlocks() const noexcept { return FBlocks; }
    size_t GetBlockCount() const noexcept { return FBlocks.size(); }
    const TVfhNativeMdFirmwareBlock& GetBlock(size_t index) const;

    // The header values at offsets 4 (32-bit) and 8 (16-bit), kept as read.
    uint32_t GetHeaderValue32() const noexcept { return FHeaderValue32; }
    uint16_t GetHeaderValue16() const noexcept { return FHeaderValue16; }

private:
    std::vector<TVfhNativeMdFirmwareBlock> FBlocks;
    uint32_t FHeaderValue32 = 0;
    uint16_t FHeaderValue16 = 0;
};

} // namespace Vek
