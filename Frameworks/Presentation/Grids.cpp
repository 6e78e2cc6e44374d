/*
 * Describes the grid's model classes to the metadata and decides containment for the grid's parts.
 * Each RegisterAttributes ties a member to a name, as a plain attribute or as a reference with a
 * flag that sets how the link is treated. Columns, rows, cells and row or cell messages hold
 * pointers that lead up to one grid, and their IsChildOf methods follow these pointers and end in
 * InGrid. A null link on the way gives false.
 */
#include "Frameworks/Presentation/Grids.h"

namespace Vek {

namespace {

// Shared end of the IsChildOf chain. A null grid gives false, so a part that is not attached to a
// grid is inside nothing.
bool InGrid(const TVfpGrid* grid, const TObject* object)
{
    // The equality test makes the grid itself count as a container; the second test passes the
    // question on to whatever holds the grid. Rows and columns are not compared here, only the
    // grid.
    return grid && (grid == object || grid->IsChildOf(object));
}

} // namespace

void TVfpGrid::RegisterAttributes(TVfcMetadataClass* c)
{
    // The name is a separate string, so renaming the member leaves the registered name as it was.
    VfpAttribute<&TVfpGrid::SearchText>(*c, "SearchText");
    VfpAttribute<&TVfpGrid::Ordered>(*c, "Ordered");
    VfpAttribute<&TVfpGrid::ReadOnly>(*c, "ReadOnly");
    VfpAttribute<&TVfpGrid::Behaviour>(*c, "Behaviour");
    VfpAttribute<&TVfpGrid::ItemTextMaxLineCount>(*c, "ItemTextMaxLineCount");
    VfpAttribute<&TVfpGrid::ItemsHeight>(*c, "ItemsHeight");
    // The grid points down at a row and a cell it does not own, while those point up at the grid;
    // the two directions therefore carry different flags.
    VfpReference<&TVfpGrid::SelectedItem>(*c, "SelectedItem", vfcRefClear);
    VfpReference<&TVfpGrid::EditingItemField>(*c, "EditingItemField", vfcRefClear);
    // Unlike the two references above, the grid owns this object, hence the owned variant of the
    // flag.
    VfpReference<&TVfpGrid::Editor>(*c, "Editor", vfcRefOwnedClear);
    VfpAttribute<&TVfpGrid::Highlighted>(*c, "Highlighted");
    VfpAttribute<&TVfpGrid::EmptyText>(*c, "EmptyText");
}
VFP_REGISTER(TVfpGrid, 0)

bool TVfpGridField::IsChildOf(const TObject* object) const { return InGrid(Grid, object); }

void TVfpGridField::RegisterAttributes(TVfcMetadataClass* c)
{
    VfpReference<&TVfpGridField::Grid>(*c, "Grid", vfcRefCascadeUp);
    VfpAttribute<&TVfpGridField::IsSection>(*c, "IsSection");
    VfpAttribute<&TVfpGridField::Caption>(*c, "Caption");
    VfpAttribute<&TVfpGridField::RowIndex>(*c, "RowIndex");
    VfpAttribute<&TVfpGridField::ColIndex>(*c, "ColIndex");
    VfpAttribute<&TVfpGridField::SortingIndex>(*c, "SortingIndex");
    VfpAttribute<&TVfpGridField::SortingDirection>(*c, "SortingDirection");
    VfpAttribute<&TVfpGridField::GroupingIndex>(*c, "GroupingIndex");
    VfpAttribute<&TVfpGridField::WidthType>(*c, "WidthType");
    VfpAttribute<&TVfpGridField::Width>(*c, "Width");
    VfpAttribute<&TVfpGridField::FullHeight>(*c, "FullHeight");
    VfpAttribute<&TVfpGridField::HideCaption>(*c, "HideCaption");
    // A pointer to class information, not to a model object, so it is registered as an attribute
    // and not as a reference.
    VfpAttribute<&TVfpGridField::EditorClass>(*c, "EditorClass");
    VfpAttribute<&TVfpGridField::ViewType>(*c, "ViewType");
    VfpAttribute<&TVfpGridField::Visible>(*c, "Visible");
}
VFP_REGISTER(TVfpGridField, 0)

bool TVfpGridItem::IsChildOf(const TObject* object) const { return InGrid(Grid, object); }

void TVfpGridItem::RegisterAttributes(TVfcMetadataClass* c)
{
    VfpReference<&TVfpGridItem::Grid>(*c, "Grid", vfcRefCascadeUp);
    VfpAttribute<&TVfpGridItem::BackgroundColor>(*c, "BackgroundColor");
    VfpAttribute<&TVfpGridItem::TextColor>(*c, "TextColor");
    VfpAttribute<&TVfpGridItem::Highlighted>(*c, "Highlighted");
    VfpAttribute<&TVfpGridItem::Italic>(*c, "Italic");
    VfpAttribute<&TVfpGridItem::FontSize>(*c, "FontSize");
    VfpAttribute<&TVfpGridItem::Order>(*c, "Order");
}
VFP_REGISTER(TVfpGridItem, 0)

bool TVfpGridItemField::IsChildOf(const TObject* object) const
{
    // The grid is reached through the column, not the row: a cell with GridItem set but GridField
    // null is in no grid.
    return GridField && InGrid(GridField->Grid, object);
}

void TVfpGridItemField::RegisterAttributes(TVfcMetadataClass* c)
{
    // A cell has two upward references, one for its row and one for its column, both with the same
    // flag.
    VfpReference<&TVfpGridItemField::GridItem>(*c, "GridItem", vfcRefCascadeUp);
    VfpReference<&TVfpGridItemField::GridField>(*c, "GridField", vfcRefCascadeUp);
    VfpAttribute<&TVfpGridItemField::Value>(*c, "Value");
    VfpAttribute<&TVfpGridItemField::Hint>(*c, "Hint");
    VfpAttribute<&TVfpGridItemField::Invalid>(*c, "Invalid");
    VfpAttribute<&TVfpGridItemField::Text>(*c, "Text");
}
VFP_REGISTER(TVfpGridItemField, 0)

void TVfpGridValidationMessage::RegisterAttributes(TVfcMetadataClass* c)
{
    VfpAttribute<&TVfpGridValidationMessage::Hint>(*c, "Hint");
    VfpAttribute<&TVfpGridValidationMessage::Severity>(*c, "Severity");
}
VFP_REGISTER(TVfpGridValidationMessage, 0)

bool TVfpGridItemValidationMessage::IsChildOf(const TObject* object) const
{
    // Checks the row here; a row without a grid is caught by InGrid.
    return GridItem && InGrid(GridItem->Grid, object);
}

void TVfpGridItemValidationMessage::RegisterAttributes(TVfcMetadataClass* c)
{
    // Only the added reference is listed; Hint and Severity are registered by the base class's own
    // method.
    VfpReference<&TVfpGridItemValidationMessage::GridItem>(*c, "GridItem", vfcRefCascadeUp);
}
VFP_REGISTER(TVfpGridItemValidationMessage, 0)

bool TVfpGridItemFieldValidationMessage::IsChildOf(const TObject* object) const
{
    // Leaves the answer to the cell, so the path is message, cell, column, grid.
    return GridItemField && GridItemField->IsChildOf(object);
}

void TVfpGridItemFieldValidationMessage::RegisterAttributes(TVfcMetadataClass* c)
{
    VfpReference<&TVfpGridItemFieldValidationMessage::GridItemField>(*c, "GridItemField", vfcRefCascadeUp);
}
VFP_REGISTER(TVfpGridItemFieldValidationMessage, 0)

void TVfpGridDoubleClickEvent::RegisterAttributes(TVfcMetadataClass* c)
{
    // A click that misses every row carries a null row, so this upward reference, unlike the
    // others here, is marked as one that may be empty.
    VfpReference<&TVfpGridDoubleClickEvent::ClickedGridItem>(*c, "ClickedGridItem", vfcRefCascadeUp,
                                                              vfcAttrMayBeEmpty);
}
VFP_REGISTER(TVfpGridDoubleClickEvent, 0)

} // namespace Vek
