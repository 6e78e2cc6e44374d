#pragma once
#include "Frameworks/Core/Rtl/ClassInfo.h"

#include <cstdint>

namespace Vek {

// Two's complement of the 8-bit sum of the block, so that block plus checksum
// sums to 0 modulo 256. With store set the checksum goes into the byte after
// the block, which the caller must have reserved.
uint8_t Sum8Checksum(const void* data, uint32_t count);
uint8_t Sum8Checksum(void* data, uint32_t count, bool store);

// Bit and byte order helpers shared by the checksums, the log and the device protocols.
uint8_t ReverseBits8(uint8_t value) noexcept;
uint16_t ReverseBits16(uint16_t value) noexcept;
uint32_t ReverseBits32(uint32_t value) noexcept;
uint16_t SwapBytes16(uint16_t value) noexcept;
uint32_t SwapBytes32(uint32_t value) noexcept;

// The common machinery of the three table-driven CRC objects. The parameters
// are free; Init is used as given, also for reflected instances. The constructor
// picks one table routine for the flags, so Compute never tests them.
template <class T>
class TVfcHashCrcBase : public TObject {
public:
    static constexpr int Width = 8 * sizeof(T);
    using Routine = T (*)(const TVfcHashCrcBase& self, const uint8_t*& data, uint32_t count);

    // A method reference (routine, object). Advances the data pointer past the
    // bytes it consumed and returns the finished CRC.
    struct TCompute {
        Routine Code = nullptr;
        const TVfcHashCrcBase* Self = nullptr;
        T operator()(const uint8_t*& data, uint32_t count) const { return Code(*Self, data, count); }
    };

    TVfcHashCrcBase(const TVfcHashCrcBase&) = delete;
    TVfcHashCrcBase& operator=(const TVfcHashCrcBase&) = delete;

    TCompute Compute;

    T GetXorOut() const noexcept { return XorOut; }
    T GetInit() const noexcept { return Init; }
    bool GetRefIn() const noexcept { return RefIn; }
    bool GetRefOut() const noexcept { return RefOut; }
    const T* GetTable() const noexcept { return Table; }

    // CRC of a block given by address and count, without moving a caller's pointer.
    T Checksum(const void* data, uint32_t count) const
    {
        const uint8_t* p = static_cast<const uint8_t*>(data);
        return Compute(p, count);
    }

    // True when the CRC of the first count - N bytes equals the last N bytes,
    // read in the order that Calculate writes them (low byte first for reflected
    // instances). A block shorter than the CRC itself never verifies.
    bool Verify(const void* data, uint32_t count) const;

protected:
    TVfcHashCrcBase(T poly, T init, bool refIn, bool refOut, T xorOut);
    ~TVfcHashCrcBase() override = default;

    // Writes the CRC after the block in the order Verify reads it.
    void Store(uint8_t* at, T crc) const noexcept;

private:
    template <bool Reflected, bool ReverseOut>
    static T Run(const TVfcHashCrcBase& self, const uint8_t*& data, uint32_t count);

    T XorOut;
    T Init;
    bool RefIn;
    bool RefOut;
    T Table[256];
};

extern template class TVfcHashCrcBase<uint8_t>;
extern template class TVfcHashCrcBase<uint16_t>;
extern template class TVfcHashCrcBase<uint32_t>;

class TVfcHashCrc8 final : public TVfcHashCrcBase<uint8_t> {
    VEK_CLASS_IN(TVfcHashCrc8, TObject, "Vek.Core.Rtl.Crc")
public:
    TVfcHashCrc8(uint8_t poly, uint8_t init, bool refIn, bool refOut, uint8_t xorOut);
    // CRC-8/MAXIM-DOW.
    static TVfcHashCrc8* CreateDefault();
    // The shared default instance, made on first use and freed at process end.
    static TVfcHashCrc8& Instance();

    uint8_t Calculate(const void* data, uint32_t count) const { return Checksum(data, count); }
    // With store set the CRC byte is written right after the block.
    uint8_t Calculate(void* data, uint32_t count, bool store) const;
};

class TVfcHashCrc16 final : public TVfcHashCrcBase<uint16_t> {
    VEK_CLASS_IN(TVfcHashCrc16, TObject, "Vek.Core.Rtl.Crc")
public:
    TVfcHashCrc16(uint16_t poly, uint16_t init, bool refIn, bool refOut, uint16_t xorOut);
    // CRC-16/ARC.
    static TVfcHashCrc16* CreateDefault();
    static TVfcHashCrc16& Instance();

    uint16_t Calculate(const void* data, uint32_t count) const { return Checksum(data, count); }
    // With store set the CRC goes into the two bytes after the block: low byte
    // first when RefIn is set, high byte first otherwise. The result is the CRC
    // itself either way.
    uint16_t Calculate(void* data, uint32_t count, bool store) const;
};

// CRC-32 has no Calculate: its users place the value themselves.
class TVfcHashCrc32 final : public TVfcHashCrcBase<uint32_t> {
    VEK_CLASS_IN(TVfcHashCrc32, TObject, "Vek.Core.Rtl.Crc")
public:
    TVfcHashCrc32(uint32_t poly, uint32_t init, bool refIn, bool refOut, uint32_t xorOut);
    // CRC-32/ISO-HDLC.
    static TVfcHashCrc32* CreateDefault();
    static TVfcHashCrc32& Instance();
};

} // namespace Vek
