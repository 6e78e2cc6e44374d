#pragma once
// Page lists (tabs) and their pages (unit Vek.Presentation.Pages).
#include <cstdint>
#include <string>

#include "Frameworks/Presentation/Definitions.h"

namespace Vek {

class TVfpIcon;
class TVfpPage;

class TVfpPageList : public TVfpContainer {
    VEK_CLASS_IN(TVfpPageList, TVfpContainer, "Vek.Presentation.Pages")
    VFP_METADATA
public:
    enum : std::uint8_t { PagesTop = 0, PagesBottom = 1, PagesLeft = 2, PagesRight = 3 };
    enum : std::uint8_t { BehaviourSkinnedTabs = 0, BehaviourNoTabs = 1 };

    // The pages point here through their Parent. Written by the renderer too.
    TVfpPage* ActivePage = nullptr;
    bool AllowMarkActivePage = false;
    bool AllowPagesAutoActivate = false;
    bool AllowPagesReorder = false;
    std::uint8_t Behaviour = BehaviourSkinnedTabs;
    std::uint8_t PagesPosition = PagesTop;
};

class TVfpPage : public TVfpSimpleContainer {
    VEK_CLASS_IN(TVfpPage, TVfpSimpleContainer, "Vek.Presentation.Pages")
    VFP_METADATA
public:
    // The window system's "default colour" value.
    static constexpr std::int32_t DefaultColor = 0x20000000;

    std::string Caption;
    // Shown when the pointer rests on the tab (a tab may show an icon only).
    std::string Hint;
    std::int32_t Color = DefaultColor;
    bool Highlighted = false;
    TVfpIcon* Icon = nullptr;
    std::int32_t Order = 0;
};

} // namespace Vek
