#pragma once
// The program's fixed GOST 28147-89 material: one substitution table and three
// 256-bit keys. Files and frames can only be exchanged between builds that hold
// the same values, so every cipher user takes them from here and nowhere else.
#include "Frameworks/Core/Rtl/Gost.h"

#include <array>
#include <cstdint>

namespace Vek {

// Eight rows of sixteen 4-bit entries, one entry per byte (row 0 first).
using TVfhGostSBox = std::array<std::uint8_t, 128>;
// Eight little-endian 32-bit words.
using TVfhGostKey = std::array<std::uint8_t, 32>;

// The one substitution table of the program.
extern const TVfhGostSBox VfhGostSBox;

// Configuration files (*.dlc) and remote configuration images (*.dlrc).
extern const TVfhGostKey VfhGostKeyFiles;
// The 0x54 frame transport.
extern const TVfhGostKey VfhGostKeyT54;
// The 0xE1 frame transport.
extern const TVfhGostKey VfhGostKeyTE1;

// The table in the row form the cipher takes.
TVfcGostSBoxes VfhGostSBoxRows() noexcept;

// The cipher of the configuration files and remote configuration images, made
// on first use. Read-only, so any thread may use it.
const TVfcGost& VfhFileCipher();

} // namespace Vek
