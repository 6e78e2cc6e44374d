#pragma once
// Making Delvan modules and zones in a pane-like store, for the family's
// model, image and job tests.
#include "Native/Cordane/Application/CordaneFixture.h"
#include "Native/Delvan/Application/Delvan.h"

namespace Vek::Testing {

template <class T>
T* NewDelvanModule(TPanelModel& m, TVfhDelvan* panel, std::int32_t id)
{
    return NewPanelModule<TVfhDelvanTraits, T>(m, panel, id);
}
inline constexpr auto NewDelvanWireless = &NewPanelWireless<TVfhDelvanTraits>;
inline constexpr auto NewDelvanZone = &NewPanelZone<TVfhDelvanTraits>;

} // namespace Vek::Testing
