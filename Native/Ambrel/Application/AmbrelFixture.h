#pragma once
// Making Ambrel modules and zones in a pane-like store, for the family's
// model, image and job tests.
#include "Native/Cordane/Application/CordaneFixture.h"
#include "Native/Ambrel/Application/Ambrel.h"

namespace Vek::Testing {

// A module in a Ambrel panel's expansion list.
template <class T>
T* NewAmbrelModule(TPanelModel& m, TVfhAmbrel* panel, std::int32_t id)
{
    return m.InTransaction([&] { return TVfhAmbrelExpansion::Create<T>(m.Client, panel, id); });
}

// A radio expander in use, serving the zones first..last.
inline TVfhAmbrelExpansionIstrin* NewAmbrelWireless(TPanelModel& m, TVfhAmbrel* panel, std::int32_t id,
                                                    std::int32_t first, std::int32_t last)
{
    auto* module = NewAmbrelModule<TVfhAmbrelExpansionIstrin>(m, panel, id);
    m.SetInt(module, "UseOption", 1);
    m.SetInt(module, "FirstZoneId", first);
    m.SetInt(module, "LastZoneId", last);
    return module;
}

inline TVfhAmbrelZone* NewAmbrelZone(TPanelModel& m, TVfhAmbrelGroup* group, std::int32_t id, std::uint8_t type)
{
    return m.InTransaction([&] { return TVfhAmbrelZone::Create(m.Client, group, id, type); });
}

} // namespace Vek::Testing
