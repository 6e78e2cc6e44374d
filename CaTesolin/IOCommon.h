#pragma once
// What the Tesolin generator and parser share beyond the image declaration:
// the unit's name and which lists an output's reaction type stores.
#include <cstdint>

namespace Vek {

namespace VfhTesolinIO {
inline constexpr const char* Unit = "Vek.Hardware.CaTesolin.IO";
inline constexpr const char* LogName = "Tesolin memory image";
} // namespace VfhTesolinIO

namespace VfhTesolinImage {

// The lists an output record holds for a reaction type: "Клапан" keeps zones
// only, "Неисправность" troubles only.
struct TOperands {
    bool Groups = false;
    bool Zones = false;
    bool Troubles = false;
};
constexpr TOperands OperandsOf(std::uint8_t reactionType) noexcept
{
    switch (reactionType) {
    case 1: case 2: case 3: case 4: case 5: case 6: case 11: case 12: return {true, true, false};
    case 7: return {false, false, true};
    case 8: case 9: case 15: return {true, false, false};
    case 13: return {false, true, false};
    default: return {};
    }
}

} // namespace VfhTesolinImage

} // namespace Vek
