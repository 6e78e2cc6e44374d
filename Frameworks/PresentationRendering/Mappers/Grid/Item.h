#pragma once
#include "Frameworks/PresentationRendering/Mappers/Mappers.h"

#include <unordered_map>
#include <utility>
#include <vector>

namespace Vek {

class TVfpGridItem;

// The look of a grid row as a cell-style record.
TVprCellStyle VprRowLook(const TVfpGridItem& row);

// The grid's records and the model rows they show, in record order, each with
// the shared display style of its look.
class TVprGridItemsMapper {
public:
    TVprGridItemsMapper();
    virtual ~TVprGridItemsMapper();

    int RowCount() const noexcept { return static_cast<int>(FRows.size()); }
    // Appends the row with the style of its look; answers its index.
    int AddRow(TVfpGridItem* row, TVprStyleMapper& styles, const TVprCellStyle& look);
    // A missing row is an assertion failure.
    int IndexOfRow(const TVfpGridItem* row) const;
    // -1 for a missing row.
    int FindRow(const TVfpGridItem* row) const;
    // An index at or beyond the count is an assertion failure.
    TVfpGridItem* RowAt(int index) const;
    // False beyond the count.
    bool StyleAt(int index, TVprStyle*& style) const;
    // The row takes the style of its new look; answers whether it is another style.
    bool RestyleRow(const TVfpGridItem* row, TVprStyleMapper& styles, const TVprCellStyle& look);
    // Releases the row's style and closes the gap; answers the old index.
    int RemoveRow(const TVfpGridItem* row);
    void ClearRows();

private:
    void Reindex() const;
    std::vector<std::pair<TVfpGridItem*, TVprStyle*>> FRows;
    // Row -> index, rebuilt after a removal shifted the indexes.
    mutable std::unordered_map<const TVfpGridItem*, int> FIndex;
    mutable bool FIndexValid = true;
};

} // namespace Vek
