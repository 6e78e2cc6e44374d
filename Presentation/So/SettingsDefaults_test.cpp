// The splitter positions for the pane tests while the per-user settings are
// not part of this library: every read answers the defaults, writes are
// counted (or fail, when a test asks). Goes away once the settings are defined beside their header.
#include "Presentation/So/Settings.h"

#include "Frameworks/Core/Rtl/Exceptions.h"

namespace Vek {

int SavedSplitterPositions = 0;
double SavedFolderTree = 0;
double SavedUnitList = 0;
bool SaveSplitterPositionsFails = false;

void LoadSplitterPositions(double& folderTree, double& unitList)
{
    folderTree = 0.16;
    unitList = 0.4;
}

void SaveSplitterPositions(double folderTree, double unitList)
{
    if (SaveSplitterPositionsFails) throw Exception("Отказано в доступе");
    ++SavedSplitterPositions;
    SavedFolderTree = folderTree;
    SavedUnitList = unitList;
}

} // namespace Vek
