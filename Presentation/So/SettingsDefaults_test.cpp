// The splitter positions as the pane tests see them: every read answers the
// defaults, every write is recorded (or fails, when a test asks). The
// program's own pair lives in a file of its own, so this test program's pair
// takes its place.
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
