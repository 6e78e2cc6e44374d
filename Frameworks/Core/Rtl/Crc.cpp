/*
 * Computes table-driven CRCs of 8, 16 and 32 bits, an additive checksum, and bit and byte
 * reversals. A CRC object's constructor turns the polynomial into a 256-entry table and binds the
 * Run variant that fits its flags; Checksum then works through that binding. The running register
 * is local to each Run call, while the table and parameters stay as constructed. Store and Verify
 * must agree on the byte order of an appended CRC.
 */
#include "Frameworks/Core/Rtl/Crc.h"

#include "Frameworks/Core/Rtl/Synchronization.h"

#include <array>

namespace Vek {

namespace {

constexpr std::array<uint8_t, 256> MakeByteReversal()
{
    std::array<uint8_t, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        unsigned r = 0;
        // Bit b moves to bit 7 - b, so 0x01 becomes 0x80 and 0x12 becomes 0x48.
        for (int b = 0; b < 8; ++b)
            if (i & (1u << b)) r |= 0x80u >> b;
        table[i] = static_cast<uint8_t>(r);
    }
    return table;
}

constexpr std::array<uint8_t, 256> ByteReversal = MakeByteReversal();

TVfcSingletonSlot Crc8Slot{nullptr};
TVfcSingletonSlot Crc16Slot{nullptr};
TVfcSingletonSlot Crc32Slot{nullptr};

// Picks the reversal by register width at compile time, so the CRC template needs no
// specializations.
template <class T>
T ReverseBits(T value) noexcept
{
    if constexpr (sizeof(T) == 1)
        return ReverseBits8(value);
    else if constexpr (sizeof(T) == 2)
        return ReverseBits16(value);
    else
        return ReverseBits32(value);
}

} // namespace

uint8_t ReverseBits8(uint8_t value) noexcept { return ByteReversal[value]; }

uint16_t ReverseBits16(uint16_t value) noexcept
{
    // The bytes trade places as well as being reversed: 0x1234 gives 0x2C48.
    return static_cast<uint16_t>((ByteReversal[value & 0xFF] << 8) | ByteReversal[value >> 8]);
}

uint32_t ReverseBits32(uint32_t value) noexcept
{
    return (uint32_t(ByteReversal[value & 0xFF]) << 24) | (uint32_t(ByteReversal[(value >> 8) & 0xFF]) << 16) |
           (uint32_t(ByteReversal[(value >> 16) & 0xFF]) << 8) | uint32_t(ByteReversal[value >> 24]);
}

uint16_t SwapBytes16(uint16_t value) noexcept { return static_cast<uint16_t>((value << 8) | (value >> 8)); }

uint32_t SwapBytes32(uint32_t value) noexcept
{
    return (value << 24) | ((value & 0xFF00u) << 8) | ((value >> 8) & 0xFF00u) | (value >> 24);
}

uint8_t Sum8Checksum(const void* data, uint32_t count)
{
    const uint8_t* p = static_cast<const uint8_t*>(data);
    uint8_t sum = 0;
    for (uint32_t i = 0; i < count; ++i) sum = static_cast<uint8_t>(sum + p[i]);
    // Bytes 01 02 sum to 3 and give 0xFD; an empty block gives 0.
    return static_cast<uint8_t>(-sum);
}

uint8_t Sum8Checksum(void* data, uint32_t count, bool store)
{
    uint8_t sum = Sum8Checksum(static_cast<const void*>(data), count);
    if (store) static_cast<uint8_t*>(data)[count] = sum;
    return sum;
}

// ---------------------------------------------------------------------------

template <class T>
TVfcHashCrcBase<T>::TVfcHashCrcBase(T poly, T init, bool refIn, bool refOut, T xorOut)
    : XorOut(xorOut), Init(init), RefIn(refIn), RefOut(refOut)
{
    constexpr T top = T(T(1) << (Width - 1));
    if (refIn) {
        // Polynomials are passed in unreflected form and reversed here: 0x8005 becomes 0xA001,
        // which makes Table[1] 0xC0C1.
        const T reflected = ReverseBits<T>(poly);
        for (unsigned i = 0; i < 256; ++i) {
            T r = T(i);
            for (int k = 0; k < 8; ++k) r = (r & 1) ? T((r >> 1) ^ reflected) : T(r >> 1);
            Table[i] = r;
        }
    } else {
        for (unsigned i = 0; i < 256; ++i) {
            // The index starts in the top byte because bits leave at the high end. Entry 1 reaches
            // the top bit after seven shifts, so Table[1] equals the polynomial.
            T r = T(T(i) << (Width - 8));
            for (int k = 0; k < 8; ++k) r = (r & top) ? T(T(r << 1) ^ poly) : T(r << 1);
            Table[i] = r;
        }
    }

    // Compute holds this object's address, so a member-wise copy would keep calling into the
    // original; copying is deleted for that reason.
    Compute.Self = this;
    if constexpr (Width == 8) {
        // One step serves both bit orders for a byte-wide register: the table
        // already carries the reflection.
        Compute.Code = refIn == refOut ? &Run<true, false> : &Run<true, true>;
    } else if (refIn) {
        // The register ends in the bit order of refIn, so the result is reversed only when refOut
        // differs.
        Compute.Code = refOut ? &Run<true, false> : &Run<true, true>;
    } else {
        Compute.Code = refOut ? &Run<false, true> : &Run<false, false>;
    }
}

template <class T>
template <bool Reflected, bool ReverseOut>
T TVfcHashCrcBase<T>::Run(const TVfcHashCrcBase& self, const uint8_t*& data, uint32_t count)
{
    const T* table = self.Table;
    const uint8_t* p = data;
    const uint8_t* end = p + count;
    // Each call restarts from Init, so a block split over two calls does not yield the CRC of the
    // whole.
    T r = self.Init;
    // The index uses up a byte-wide register completely, leaving no remainder to shift and
    // combine.
    if constexpr (Width == 8) {
        while (p != end) r = table[uint8_t(r ^ *p++)];
    } else if constexpr (Reflected) {
        while (p != end) r = T(table[uint8_t(r ^ *p++)] ^ (r >> 8));
    } else {
        while (p != end) r = T(table[uint8_t((r >> (Width - 8)) ^ *p++)] ^ T(r << 8));
    }
    data = p;
    // The reversal precedes the final XOR, so XorOut applies to the value in its output bit order.
    if constexpr (ReverseOut) r = ReverseBits<T>(r);
    return T(r ^ self.XorOut);
}

template <class T>
void TVfcHashCrcBase<T>::Store(uint8_t* at, T crc) const noexcept
{
    for (int i = 0; i < int(sizeof(T)); ++i) {
        // A 16-bit CRC of 0xC0C1 is written as C1 C0 when RefIn is set and as C0 C1 otherwise.
        // Verify repeats this expression, so change both together.
        const int shift = RefIn ? 8 * i : 8 * (int(sizeof(T)) - 1 - i);
        at[i] = uint8_t(crc >> shift);
    }
}

template <class T>
bool TVfcHashCrcBase<T>::Verify(const void* data, uint32_t count) const
{
    // Frames come from outside: a block shorter than its CRC is simply not valid.
    if (count < sizeof(T)) return false;
    const uint8_t* p = static_cast<const uint8_t*>(data);
    // The length check above keeps this from wrapping. When count equals the CRC size the body is
    // empty, and the stored bytes are compared with the CRC of no data.
    const uint32_t body = count - uint32_t(sizeof(T));
    T stored = 0;
    for (int i = 0; i < int(sizeof(T)); ++i) {
        const int shift = RefIn ? 8 * i : 8 * (int(sizeof(T)) - 1 - i);
        stored = T(stored | T(T(p[body + i]) << shift));
    }
    return Checksum(p, body) == stored;
}

// The member templates are defined only in this unit and the header declares these instantiations
// extern, so another width needs a line in both places.
template class TVfcHashCrcBase<uint8_t>;
template class TVfcHashCrcBase<uint16_t>;
template class TVfcHashCrcBase<uint32_t>;

// ---------------------------------------------------------------------------

TVfcHashCrc8::TVfcHashCrc8(uint8_t poly, uint8_t init, bool refIn, bool refOut, uint8_t xorOut)
    : TVfcHashCrcBase(poly, init, refIn, refOut, xorOut) {}

TVfcHashCrc8* TVfcHashCrc8::CreateDefault() { return new TVfcHashCrc8(0x31, 0x00, true, true, 0x00); }

TVfcHashCrc8& TVfcHashCrc8::Instance()
{
    return *EnsureSingleton<TVfcHashCrc8>(Crc8Slot, [] { return CreateDefault(); });
}

uint8_t TVfcHashCrc8::Calculate(void* data, uint32_t count, bool store) const
{
    const uint8_t crc = Checksum(data, count);
    // Checksum advances its own copy of the pointer, so data still marks the start of the block.
    if (store) Store(static_cast<uint8_t*>(data) + count, crc);
    return crc;
}

TVfcHashCrc16::TVfcHashCrc16(uint16_t poly, uint16_t init, bool refIn, bool refOut, uint16_t xorOut)
    : TVfcHashCrcBase(poly, init, refIn, refOut, xorOut) {}

TVfcHashCrc16* TVfcHashCrc16::CreateDefault() { return new TVfcHashCrc16(0x8005, 0x0000, true, true, 0x0000); }

TVfcHashCrc16& TVfcHashCrc16::Instance()
{
    return *EnsureSingleton<TVfcHashCrc16>(Crc16Slot, [] { return CreateDefault(); });
}

uint16_t TVfcHashCrc16::Calculate(void* data, uint32_t count, bool store) const
{
    const uint16_t crc = Checksum(data, count);
    if (store) Store(static_cast<uint8_t*>(data) + count, crc);
    return crc;
}

TVfcHashCrc32::TVfcHashCrc32(uint32_t poly, uint32_t init, bool refIn, bool refOut, uint32_t xorOut)
    : TVfcHashCrcBase(poly, init, refIn, refOut, xorOut) {}

TVfcHashCrc32* TVfcHashCrc32::CreateDefault()
{
    // Starting from all ones makes leading zero bytes affect the result; the final XOR brings the
    // CRC of an empty block back to 0.
    return new TVfcHashCrc32(0x04C11DB7, 0xFFFFFFFF, true, true, 0xFFFFFFFF);
}

TVfcHashCrc32& TVfcHashCrc32::Instance()
{
    return *EnsureSingleton<TVfcHashCrc32>(Crc32Slot, [] { return CreateDefault(); });
}

} // namespace Vek
