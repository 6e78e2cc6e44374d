/*
 * Keeps the grid's rows in record order, each paired with a shared style, and a map from row to
 * index for quick lookup. Adding or restyling a row takes a use of a style from the style mapper;
 * restyling, removing or clearing gives the old one back. The map may go stale after a removal and
 * is rebuilt by the next lookup.
 */
#include "Frameworks/PresentationRendering/Mappers/Grid/Item.h"

#include "Frameworks/Core/Rtl/Exceptions.h"
#include "Frameworks/Presentation/Grids.h"

namespace Vek {

TVprCellStyle VprRowLook(const TVfpGridItem& row)
{
    TVprCellStyle look;
    look.Color = row.BackgroundColor;
    look.TextColor = row.TextColor;
    look.Bold = row.Highlighted ? 1 : 0;
    look.Italic = row.Italic ? 1 : 0;
    look.FontSize = row.FontSize;
    return look;
}

TVprGridItemsMapper::TVprGridItemsMapper()
{
    FRows.reserve(1024);
}

TVprGridItemsMapper::~TVprGridItemsMapper() = default;

int TVprGridItemsMapper::AddRow(TVfpGridItem* row, TVprStyleMapper& styles, const TVprCellStyle& look)
{
    VFC_ASSERT(row != nullptr);
    FRows.emplace_back(row, styles.GetStyle(look));
    const int index = RowCount() - 1;
    // A stale map is left alone, since the next lookup rebuilds it from the whole list, this row
    // included.
    if (FIndexValid) FIndex[row] = index;
    return index;
}

void TVprGridItemsMapper::Reindex() const
{
    FIndex.clear();
    FIndex.reserve(FRows.size());
    for (size_t i = 0; i < FRows.size(); ++i) FIndex[FRows[i].first] = static_cast<int>(i);
    FIndexValid = true;
}

int TVprGridItemsMapper::FindRow(const TVfpGridItem* row) const
{
    if (!FIndexValid) Reindex();
    auto it = FIndex.find(row);
    return it == FIndex.end() ? -1 : it->second;
}

int TVprGridItemsMapper::IndexOfRow(const TVfpGridItem* row) const
{
    const int index = FindRow(row);
    VFC_ASSERT(index >= 0);
    return index;
}

TVfpGridItem* TVprGridItemsMapper::RowAt(int index) const
{
    VFC_ASSERT(index >= 0 && index < RowCount());
    return FRows[static_cast<size_t>(index)].first;
}

bool TVprGridItemsMapper::StyleAt(int index, TVprStyle*& style) const
{
    if (index < 0 || index >= RowCount()) return false;
    style = FRows[static_cast<size_t>(index)].second;
    return true;
}

bool TVprGridItemsMapper::RestyleRow(const TVfpGridItem* row, TVprStyleMapper& styles, const TVprCellStyle& look)
{
    auto& entry = FRows[static_cast<size_t>(IndexOfRow(row))];
    // An unchanged look returns before any use is released or taken, so the use count stays right.
    if (entry.second && entry.second->Record() == look) return false;
    // A style is shared through the mapper, keyed by its look: it is never
    // changed in place (that would leave it filed under its old look), the row
    // takes the style of its new look instead.
    if (entry.second) entry.second->ReleaseUse();
    TVprStyle* style = styles.GetStyle(look);
    const bool changed = style != entry.second;
    entry.second = style;
    return changed;
}

int TVprGridItemsMapper::RemoveRow(const TVfpGridItem* row)
{
    const int index = IndexOfRow(row);
    if (TVprStyle* style = FRows[static_cast<size_t>(index)].second) style->ReleaseUse();
    FRows.erase(FRows.begin() + index);
    // The count is already one smaller here, so equality means the last row went and no other
    // index moved. With five rows, removing index 4 only drops its entry, while removing index 1
    // shifts three rows and makes the map stale.
    if (index == RowCount()) FIndex.erase(row);
    else FIndexValid = false;
    return index;
}

void TVprGridItemsMapper::ClearRows()
{
    for (auto& r : FRows)
        if (r.second) r.second->ReleaseUse();
    FRows.clear();
    FIndex.clear();
    // An empty map matches an empty list, so no rebuild is due.
    FIndexValid = true;
}

} // namespace Vek
