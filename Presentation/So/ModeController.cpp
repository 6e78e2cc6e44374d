#include "Presentation/So/ModeController.h"

#include "Presentation/So/Settings.h"

namespace Vek {

TVfhSoCaDeviceModeController::TVfhSoCaDeviceModeController(TVpsApplication& application, TVpsTree* tree,
                                                           TVpsSoUnitList* unitList, TVpsDetailPane* detailPane,
                                                           std::uint8_t flags)
    : TVpsSoModeController(application, tree, unitList, detailPane, flags)
{
    LoadFolderTreeIndex(FFolderTreeIndex);
}

void TVfhSoCaDeviceModeController::SetFolderTreeIndex(std::uint32_t index)
{
    if (index == FFolderTreeIndex) return;
    FFolderTreeIndex = index;
    SaveFolderTreeIndex(index);
}

} // namespace Vek
