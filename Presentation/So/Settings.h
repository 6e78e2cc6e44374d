#pragma once
// The per-user values the device pane keeps between runs: the positions of its
// folder-tree and unit-list splitters, as fractions of the splitter (defaults
// 0.16 and 0.4). Each call opens the settings, acts and closes them again.
namespace Vek {

// A stored value is taken only when it is below 1.0 as a fraction.
void LoadSplitterPositions(double& folderTree, double& unitList);
// Stores the absolute value of each position; a failed write raises.
void SaveSplitterPositions(double folderTree, double unitList);

} // namespace Vek
