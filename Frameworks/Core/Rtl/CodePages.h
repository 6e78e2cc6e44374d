#pragma once
// The single-byte code pages that device memory images and stored rich texts
// use, through tables of our own (no system conversion is asked).
#include <array>

namespace Vek {

// Unicode of the bytes 0x80..0xFF; 0 marks a byte the page leaves undefined.
using TVfcCodePageTable = std::array<char16_t, 128>;

// The table of code page 1250, 1251 or 1252; any other code page gives 1251.
const TVfcCodePageTable& VfcCodePageTable(int codePage) noexcept;

} // namespace Vek
