/*
 * Keeps the model columns in a list where a field's position is its view item index. The pointers
 * are borrowed: removing or clearing entries deletes no field.
 */
#include "Frameworks/PresentationRendering/Mappers/Grid.h"

#include <algorithm>

namespace Vek {

int TVprGridMapper::AddField(TVfpGridField* field)
{
    FFields.push_back(field);
    return FieldCount() - 1;
}

TVfpGridField* TVprGridMapper::FieldAt(int index) const
{
    return index >= 0 && index < FieldCount() ? FFields[static_cast<size_t>(index)] : nullptr;
}

int TVprGridMapper::IndexOfField(const TVfpGridField* field) const
{
    // Null fills the slot of an item without a model column, so it names no particular index.
    if (!field) return -1;
    auto it = std::find(FFields.begin(), FFields.end(), field);
    return it == FFields.end() ? -1 : static_cast<int>(it - FFields.begin());
}

void TVprGridMapper::RemoveField(const TVfpGridField* field)
{
    auto it = std::find(FFields.begin(), FFields.end(), field);
    if (it != FFields.end()) FFields.erase(it);
}

void TVprGridMapper::ClearFields()
{
    FFields.clear();
}

} // namespace Vek
