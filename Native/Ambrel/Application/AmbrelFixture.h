#pragma once
// Making Ambrel modules and zones in a pane-like store, for the family's
// model, image and job tests.
#include "Native/Cordane/Application/CordaneFixture.h"
#include "Native/Ambrel/Application/Ambrel.h"

namespace Vek::Testing {

template <class T>
T* NewAmbrelModule(TPanelModel& m, TVfhAmbrel* panel, std::int32_t id)
{
    return NewPanelModule<TVfhAmbrelTraits, T>(m, panel, id);
}
inline constexpr auto NewAmbrelWireless = &NewPanelWireless<TVfhAmbrelTraits>;
inline constexpr auto NewAmbrelZone = &NewPanelZone<TVfhAmbrelTraits>;

} // namespace Vek::Testing
