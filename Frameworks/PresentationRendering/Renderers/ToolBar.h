#pragma once
#include <QString>

#include <cstdint>

class QComboBox;

namespace Vek {

// Pixel metrics of the controls a tool bar renderer puts on its bars.
inline constexpr int ToolBarHeight = 28;
inline constexpr int ToolButtonHeight = 24;
inline constexpr int ToolTextWidth = 180;
inline constexpr int ToolComboWidth = 60;
inline constexpr int ToolSpinWidth = 60;
inline constexpr int ToolDateWidth = 130;
inline constexpr int ToolComboMaxWidth = 390;
inline constexpr int ToolComboDropDownRows = 28;

// A base width scaled by a tool editor's size: 0 unchanged, 1 doubled, 2
// halved, 3 quartered (integer division); other sizes leave it unchanged.
int ScaleToolWidth(int baseWidth, std::uint8_t size);

// Widens a tool-bar combo to its widest entry plus room for the arrow, never
// below its scaled width and never beyond ToolComboMaxWidth.
void FitToolCombo(QComboBox* combo, int scaledWidth);

} // namespace Vek
