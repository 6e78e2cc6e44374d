#pragma once
// Tool bars with sections, groups and items, and the ribbon classes (unit
// Vek.Presentation.ToolBars).
#include <climits>
#include <cstdint>
#include <string>

#include "Frameworks/Core/Data/DataAccessors.h"
#include "Frameworks/Presentation/Editors.h"
#include "Frameworks/Presentation/Events.h"

namespace Vek {

class TVfpIcon;

class TVfpToolBar : public TVfpContainer {
    VEK_CLASS_IN(TVfpToolBar, TVfpContainer, "Vek.Presentation.ToolBars")
    VFP_METADATA
public:
    std::string Caption;
};

// Registered, but built by nothing: the ribbon is made from actions.
class TVfpRibbonTab : public TVfpToolBar {
    VEK_CLASS_IN(TVfpRibbonTab, TVfpToolBar, "Vek.Presentation.ToolBars")
    VFP_METADATA
public:
    std::int32_t Order = 0;
};

class TVfpRibbon : public TVfpContainer {
    VEK_CLASS_IN(TVfpRibbon, TVfpContainer, "Vek.Presentation.ToolBars")
public:
    static TVfcMetadataClass* RegisterMetadata(TVfcMetadataCatalogue& catalogue);
};

class TVfpToolSection : public TVfpContainer {
    VEK_CLASS_IN(TVfpToolSection, TVfpContainer, "Vek.Presentation.ToolBars")
    VFP_METADATA
public:
    TVfpToolSection() = default;
    TVfpToolSection(TVfpContainer* parent, std::int32_t order, bool visible) : Order(order)
    {
        Parent = parent;
        Hidden = !visible;
    }

    std::string Caption;
    std::int32_t Order = 0;
};

class TVfpToolGroup : public TVfpContainer {
    VEK_CLASS_IN(TVfpToolGroup, TVfpContainer, "Vek.Presentation.ToolBars")
    VFP_METADATA
public:
    // An order that places a group after every other.
    static constexpr std::int32_t OrderLast = INT32_MAX;

    TVfpToolGroup() = default;
    TVfpToolGroup(TVfpContainer* parent, std::int32_t order) : Order(order) { Parent = parent; }

    std::int32_t Order = 0;

    // A group never counts as inside its own section: it answers as its parent does.
    bool IsChildOf(const TObject* object) const override;
};

class TVfpToolItem : public TVfpControl {
    VEK_CLASS_IN(TVfpToolItem, TVfpControl, "Vek.Presentation.ToolBars")
    VFP_METADATA
public:
    TVfpToolItem() = default;
    explicit TVfpToolItem(TVfpContainer* parent) { Parent = parent; }

    std::int32_t Order = 0;
    std::string Caption;
    bool ShowCaption = false;
    std::string Hint;
    TVfpIcon* Icon = nullptr;
    // Text of the keyboard shortcut; empty for none.
    std::string ShortCut;

    // An item never counts as inside its own group: it answers as its parent does.
    bool IsChildOf(const TObject* object) const override;
};

class TVfpToolButton : public TVfpToolItem {
    VEK_CLASS_IN(TVfpToolButton, TVfpToolItem, "Vek.Presentation.ToolBars")
    VFP_METADATA
public:
    using TVfpToolItem::TVfpToolItem;
    // Optional choices offered by the button; owned.
    TVfpEditorLookup* Lookup = nullptr;
};

class TVfpToolBoolean : public TVfpToolItem {
    VEK_CLASS_IN(TVfpToolBoolean, TVfpToolItem, "Vek.Presentation.ToolBars")
    VFP_METADATA
public:
    using TVfpToolItem::TVfpToolItem;
    bool Value = false;
};

// Exports the content of a grid; usable only while it has one.
class TVfpToolButtonSaveAs : public TVfpToolItem {
    VEK_CLASS_IN(TVfpToolButtonSaveAs, TVfpToolItem, "Vek.Presentation.ToolBars")
    VFP_METADATA
public:
    explicit TVfpToolButtonSaveAs(TVfpContainer* group = nullptr) : TVfpToolItem(group) { Disabled = true; }

    TVfpControl* Control = nullptr;
    std::string FileName;

    // The caller records the button as changed.
    void SetControl(TVfpControl* grid)
    {
        Control = grid;
        Disabled = grid == nullptr;
    }
};

class TVfpToolEditor : public TVfpToolItem {
    VEK_CLASS_IN(TVfpToolEditor, TVfpToolItem, "Vek.Presentation.ToolBars")
    VFP_METADATA
public:
    // Width factor applied to the kind's base width.
    enum : std::uint8_t { SizeNormal = 0, SizeDouble = 1, SizeHalf = 2, SizeQuarter = 3 };

    using TVfpToolItem::TVfpToolItem;

    TVfpEditor* Editor = nullptr;
    bool ReadOnly = false;
    std::uint8_t Size = SizeNormal;
    TVfcDataContainer Value;

    void SetValue(const TVfcDataContainer& value) { Value = value; }
    // The field's width for a kind whose normal width is baseWidth.
    static std::int32_t ScaledWidth(std::int32_t baseWidth, std::uint8_t size);
};

// Selected is nil for a plain click.
class TVfpToolButtonClickEvent : public TVfpEvent {
    VEK_CLASS_IN(TVfpToolButtonClickEvent, TVfpEvent, "Vek.Presentation.ToolBars")
    VFP_METADATA
public:
    TVfpToolButtonClickEvent() = default;
    TVfpToolButtonClickEvent(TVfpObject* sender, TVfpToolButton* button, TVfpEditorLookupItem* selected)
        : TVfpEvent(sender), Button(button), Selected(selected)
    {
    }

    TVfpToolButton* Button = nullptr;
    TVfpEditorLookupItem* Selected = nullptr;
};

} // namespace Vek
