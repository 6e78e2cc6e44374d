// The splitter positions for the pane tests while the per-user settings are
// not part of this library: every read answers the defaults, writes are
// counted. Goes away once the settings are defined beside their header.
#include "Presentation/So/Settings.h"

namespace Vek {

int SavedSplitterPositions = 0;
double SavedFolderTree = 0;
double SavedUnitList = 0;

void LoadSplitterPositions(double& folderTree, double& unitList)
{
    folderTree = 0.16;
    unitList = 0.4;
}

void SaveSplitterPositions(double folderTree, double unitList)
{
    ++SavedSplitterPositions;
    SavedFolderTree = folderTree;
    SavedUnitList = unitList;
}

} // namespace Vek
