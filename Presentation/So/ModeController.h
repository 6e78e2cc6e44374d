#pragma once
// The mode controller base of the device panes whose navigation tree opens
// on the folder the user chose last (unit
// Vek.Hardware.Presentation.So.CaDevicePanes): it keeps the node kind of the
// selected tree folder and stores it among the per-user values
// ("FolderTreeIndex") whenever it changes.
#include <cstdint>

#include "Frameworks/PresentationServer/PaneManager.h"
#include "Frameworks/PresentationServer/UnitLists.h"

namespace Vek {

class TVfhSoCaDeviceModeController : public TVpsSoModeController {
public:
    // Takes the stored folder kind (0 when none is stored). Inside a
    // presentation transaction of the caller, as the base.
    TVfhSoCaDeviceModeController(TVpsApplication& application, TVpsTree* tree, TVpsSoUnitList* unitList,
                                 TVpsDetailPane* detailPane, std::uint8_t flags);

    std::uint32_t FolderTreeIndex() const noexcept { return FFolderTreeIndex; }
    // Keeps and stores the folder kind when it differs from the kept one; a
    // failed write raises.
    void SetFolderTreeIndex(std::uint32_t index);

private:
    std::uint32_t FFolderTreeIndex = 0;
};

} // namespace Vek
