#pragma once
#include "Frameworks/PresentationRendering/Mappers/Grid/Item.h"

#include <vector>

namespace Vek {

class TVfpGridField;

// The grid's rows, and the model columns by view item index (nil for an item
// with no model column).
class TVprGridMapper : public TVprGridItemsMapper {
public:
    int FieldCount() const noexcept { return static_cast<int>(FFields.size()); }
    int AddField(TVfpGridField* field);
    // Nil beyond the end.
    TVfpGridField* FieldAt(int index) const;
    // -1 for a column without item.
    int IndexOfField(const TVfpGridField* field) const;
    // Later indexes move down.
    void RemoveField(const TVfpGridField* field);
    void ClearFields();

private:
    std::vector<TVfpGridField*> FFields;
};

} // namespace Vek
