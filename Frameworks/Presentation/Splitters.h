#pragma once
// Two parts side by side or one above the other (unit Vek.Presentation.Splitters).
#include <cstdint>

#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Presentation/Definitions.h"

namespace Vek {

class TVfpSplitter : public TVfpContainer {
    VEK_CLASS_IN(TVfpSplitter, TVfpContainer, "Vek.Presentation.Splitters")
    VFP_METADATA
public:
    enum : std::uint8_t { SideBySide = 0, Stacked = 1 };
    enum : std::uint8_t { FirstFixed = 0, SecondFixed = 1 };

    TVfpSplitter() = default;
    TVfpSplitter(std::uint8_t orientation, std::uint8_t alignment, bool resizable)
        : Orientation(orientation), Alignment(alignment), Resizable(resizable)
    {
    }

    // Both parts are owned.
    TVfpControl* FirstControl = nullptr;
    TVfpControl* SecondControl = nullptr;
    std::uint8_t Orientation = SideBySide;
    // Which part has the fixed size.
    std::uint8_t Alignment = FirstFixed;
    bool Resizable = false;
    // Share of the fixed size: 0 none yet, negative for the first part,
    // positive for the second. Lives in the model alone once the user drags.
    double Position = 0;

    // Replace a part (see ReplaceChild) and record the splitter as changed.
    void SetFirstControl(TVfcStorageAbstractClient& client, TVfpControl* control)
    {
        SetPart(client, FirstControl, control);
    }
    void SetSecondControl(TVfcStorageAbstractClient& client, TVfpControl* control)
    {
        SetPart(client, SecondControl, control);
    }

private:
    void SetPart(TVfcStorageAbstractClient& client, TVfpControl*& part, TVfpControl* control)
    {
        if (part == control) return;
        ReplaceChild(client, part, control);
        client.UpdateInstance(this);
    }
};

} // namespace Vek
