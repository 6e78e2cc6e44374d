#pragma once
// The window and its status bar (unit Vek.Presentation.Forms).
#include <cstdint>
#include <string>

#include "Frameworks/Core/Data/DataAccessors.h"
#include "Frameworks/Presentation/Definitions.h"

namespace Vek {

class TVfpIcon;

// Root of the model of one window: Control is the content, Caption the
// title, Icon the application icon.
class TVfpForm : public TVfpSimpleContainer {
    VEK_CLASS_IN(TVfpForm, TVfpSimpleContainer, "Vek.Presentation.Forms")
    VFP_METADATA
public:
    std::string Caption;
    TVfpIcon* Icon = nullptr;
};

// One panel of the window's status bar.
class TVfpStatusItem : public TVfpControl {
    VEK_CLASS_IN(TVfpStatusItem, TVfpControl, "Vek.Presentation.Forms")
    VFP_METADATA
public:
    enum : std::uint8_t { ViewText = 0, ViewProgress = 1 };

    TVfpStatusItem() = default;
    TVfpStatusItem(std::int32_t order, std::uint8_t viewType, bool rightSnap)
        : Order(order), RightSnap(rightSnap), ViewType(viewType)
    {
    }

    // Insertion index of the panel; ignored when RightSnap puts it at the far end.
    std::int32_t Order = 0;
    bool RightSnap = false;
    // Text (ViewText) or progress position (ViewProgress).
    TVfcDataContainer Value;
    std::uint8_t ViewType = ViewText;

    // The caller then records the item as changed.
    void SetValue(const TVfcDataContainer& value) { Value = value; }
};

} // namespace Vek
