#pragma once
// Grids: the control, its columns, rows and cells (unit Vek.Presentation.Grids).
#include <cstdint>
#include <string>

#include "Frameworks/Core/Data/DataAccessors.h"
#include "Frameworks/Presentation/Editors.h"
#include "Frameworks/Presentation/Events.h"

namespace Vek {

class TVfpGridItem;
class TVfpGridItemField;

class TVfpGrid : public TVfpControl {
    VEK_CLASS_IN(TVfpGrid, TVfpControl, "Vek.Presentation.Grids")
    VFP_METADATA
public:
    enum : std::uint8_t { Table = 0, Card = 1, Cards = 2, TableAsCard = 3 };

    explicit TVfpGrid(bool readOnly = false) : ReadOnly(readOnly) {}

    // Rows containing it in a visible text column are shown (case-insensitive).
    std::string SearchText;
    // Rows keep their Order; sorting by column clicks is off.
    bool Ordered = false;
    bool ReadOnly = false;
    std::uint8_t Behaviour = Table;
    std::int32_t ItemTextMaxLineCount = 4;
    // 0: as the rows need.
    std::int32_t ItemsHeight = 0;
    // Written by the renderer and by the server.
    TVfpGridItem* SelectedItem = nullptr;
    // Written by the renderer.
    TVfpGridItemField* EditingItemField = nullptr;
    // Owned; the descriptor for EditingItemField, written by the server.
    TVfpEditor* Editor = nullptr;
    bool Highlighted = false;
    // What an empty grid says (empty: "Пусто").
    std::string EmptyText;
};

// A column, or a section title in card layouts.
class TVfpGridField : public TVfpObject {
    VEK_CLASS_IN(TVfpGridField, TVfpObject, "Vek.Presentation.Grids")
    VFP_METADATA
public:
    enum : std::uint8_t { Ascending = 0, Descending = 1 };
    enum : std::uint8_t { Relative = 0, Absolute = 1 };
    enum : std::uint8_t {
        ViewPlain = 0, ViewColor = 1, ViewIcon = 2, ViewSound = 3,
        ViewRatio = 4, ViewMultiLine = 5, ViewPassword = 6, ViewIPAddress = 7,
    };

    explicit TVfpGridField(TVfpGrid* grid = nullptr, bool isSection = false) : Grid(grid), IsSection(isSection) {}

    TVfpGrid* Grid = nullptr;
    bool IsSection = false;
    std::string Caption;
    std::int32_t RowIndex = 0;
    std::int32_t ColIndex = 0;
    std::int32_t SortingIndex = -1;
    std::uint8_t SortingDirection = Ascending;
    std::int32_t GroupingIndex = -1;
    std::uint8_t WidthType = Relative;
    std::int32_t Width = 0;
    bool FullHeight = false;
    bool HideCaption = false;
    const ClassInfo* EditorClass = &TVfpEditorString::StaticClassInfo();
    std::uint8_t ViewType = ViewPlain;
    bool Visible = true;

    bool IsChildOf(const TObject* object) const override;
};

// A row.
class TVfpGridItem : public TVfpObject {
    VEK_CLASS_IN(TVfpGridItem, TVfpObject, "Vek.Presentation.Grids")
    VFP_METADATA
public:
    explicit TVfpGridItem(TVfpGrid* grid = nullptr) : Grid(grid) {}

    TVfpGrid* Grid = nullptr;
    std::int32_t BackgroundColor = 0xFFFFFF;
    std::int32_t TextColor = 0;
    bool Highlighted = false;
    bool Italic = false;
    std::int32_t FontSize = 8;
    std::int32_t Order = 0;

    bool IsChildOf(const TObject* object) const override;
};

// A cell: part of its row and of its column.
class TVfpGridItemField : public TVfpObject {
    VEK_CLASS_IN(TVfpGridItemField, TVfpObject, "Vek.Presentation.Grids")
    VFP_METADATA
public:
    TVfpGridItemField() = default;
    TVfpGridItemField(TVfpGridItem* row, TVfpGridField* column) : GridItem(row), GridField(column) {}

    TVfpGridItem* GridItem = nullptr;
    TVfpGridField* GridField = nullptr;
    // Display form.
    TVfcDataContainer Value;
    std::string Hint;
    // The value fails its validation (the hint then says why).
    bool Invalid = false;
    // A text shown beside the value (an icon's reading); empty for none.
    std::string Text;

    void SetValue(const TVfcDataContainer& value) { Value = value; }
    bool IsChildOf(const TObject* object) const override;
};

// Part of the model only: nothing creates or shows them.
class TVfpGridValidationMessage : public TVfpObject {
    VEK_CLASS_IN(TVfpGridValidationMessage, TVfpObject, "Vek.Presentation.Grids")
    VFP_METADATA
public:
    std::string Hint;
    std::uint8_t Severity = 0;
};

class TVfpGridItemValidationMessage : public TVfpGridValidationMessage {
    VEK_CLASS_IN(TVfpGridItemValidationMessage, TVfpGridValidationMessage, "Vek.Presentation.Grids")
    VFP_METADATA
public:
    TVfpGridItem* GridItem = nullptr;
    bool IsChildOf(const TObject* object) const override;
};

class TVfpGridItemFieldValidationMessage : public TVfpGridValidationMessage {
    VEK_CLASS_IN(TVfpGridItemFieldValidationMessage, TVfpGridValidationMessage, "Vek.Presentation.Grids")
    VFP_METADATA
public:
    TVfpGridItemField* GridItemField = nullptr;
    bool IsChildOf(const TObject* object) const override;
};

// Sender is the grid; ClickedGridItem is nil when the click missed every row.
class TVfpGridDoubleClickEvent : public TVfpEvent {
    VEK_CLASS_IN(TVfpGridDoubleClickEvent, TVfpEvent, "Vek.Presentation.Grids")
    VFP_METADATA
public:
    TVfpGridDoubleClickEvent() = default;
    TVfpGridDoubleClickEvent(TVfpGrid* grid, TVfpGridItem* row) : TVfpEvent(grid), ClickedGridItem(row) {}

    TVfpGridItem* ClickedGridItem = nullptr;
};

} // namespace Vek
