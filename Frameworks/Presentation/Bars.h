#pragma once
// Explorer bars and navigation bars with their items (unit Vek.Presentation.Bars).
#include <cstdint>
#include <string>

#include "Frameworks/Presentation/Definitions.h"

namespace Vek {

class TVfpIcon;

// A group of a bar; Control is the one control shown inside it.
class TVfpBarItem : public TVfpSimpleContainer {
    VEK_CLASS_IN(TVfpBarItem, TVfpSimpleContainer, "Vek.Presentation.Bars")
    VFP_METADATA
public:
    std::string Caption;
    TVfpIcon* Icon = nullptr;
    // Ascending among the bar's items.
    std::int32_t Order = 0;
};

// Collapsible groups stacked vertically.
class TVfpExplorerBar : public TVfpContainer {
    VEK_CLASS_IN(TVfpExplorerBar, TVfpContainer, "Vek.Presentation.Bars")
public:
    static TVfcMetadataClass* RegisterMetadata(TVfcMetadataCatalogue& catalogue);
};

class TVfpExplorerBarItem : public TVfpBarItem {
    VEK_CLASS_IN(TVfpExplorerBarItem, TVfpBarItem, "Vek.Presentation.Bars")
    VFP_METADATA
public:
    bool Collapsed = false;
    bool Collapsable = true;
};

class TVfpNavigationBar : public TVfpContainer {
    VEK_CLASS_IN(TVfpNavigationBar, TVfpContainer, "Vek.Presentation.Bars")
    VFP_METADATA
public:
    // Compact: no group captions and no overflow panel.
    enum : std::uint8_t { BehaviourDefault = 0, BehaviourCompact = 1 };

    std::uint8_t Behaviour = BehaviourDefault;
    bool Collapsable = false;
    bool Collapsed = false;
    TVfpBarItem* SelectedItem = nullptr;
};

class TVfpNavigationBarItem : public TVfpBarItem {
    VEK_CLASS_IN(TVfpNavigationBarItem, TVfpBarItem, "Vek.Presentation.Bars")
public:
    static TVfcMetadataClass* RegisterMetadata(TVfcMetadataCatalogue& catalogue);
};

} // namespace Vek
