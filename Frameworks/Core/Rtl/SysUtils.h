#pragma once
#include "Frameworks/Core/Rtl/Delegate.h"
#include "Frameworks/Core/Rtl/Exceptions.h"

#include <cstddef>
#include <cstdint>

namespace Vek {

// Arithmetic overflow of a checked conversion (durations, ranged counts).
class EIntOverflow : public Exception {
public:
    using Exception::Exception;
    const char* ClassName() const noexcept override { return "EIntOverflow"; }
};

// Integer division by zero, raised where the hardware would trap.
class EDivByZero : public Exception {
public:
    EDivByZero() : Exception("Division by zero") {}
    const char* ClassName() const noexcept override { return "EDivByZero"; }
};

// Compares two elements of an array being sorted: negative when a sorts before b.
using TVfcSortComparer = Delegate<int(const void* a, const void* b)>;

// Sorts count elements of elementSize bytes in place (quicksort; the order of
// equal elements is not kept). The comparer always gets the pivot copy second.
void SortArray(void* array, std::size_t count, std::size_t elementSize, TVfcSortComparer comparer);

// Unsigned 32-bit division; a zero divisor raises EDivByZero.
std::uint32_t DivMod(std::uint32_t a, std::uint32_t b, std::uint32_t& remainder);
std::uint32_t DivCeil(std::uint32_t a, std::uint32_t b);

// Reverses the byte order of the buffer in place (fields sent in the other byte order).
void ReverseBytes(void* buffer, std::size_t count) noexcept;

// Error code of a plug-in call: Kind 1 an OS error code, 2 the number of a fixed
// error text, other kinds defined by the plug-in.
struct TVfcErrorCode {
    std::uint8_t Kind = 0;
    std::uint32_t Code = 0;
};

bool IsErrorCodeEmpty(const TVfcErrorCode& code) noexcept;

} // namespace Vek
