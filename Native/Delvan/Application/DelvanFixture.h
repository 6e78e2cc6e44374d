#pragma once
// Making Delvan modules and zones in a pane-like store, for the family's
// model, image and job tests.
#include "Native/Cordane/Application/CordaneFixture.h"
#include "Native/Delvan/Application/Delvan.h"

namespace Vek::Testing {

// A module in a Delvan panel's expansion list.
template <class T>
T* NewDelvanModule(TPanelModel& m, TVfhDelvan* panel, std::int32_t id)
{
    return m.InTransaction([&] { return TVfhDelvanExpansion::Create<T>(m.Client, panel, id); });
}

// A radio expander in use, serving the zones first..last.
inline TVfhDelvanExpansionIstrin* NewDelvanWireless(TPanelModel& m, TVfhDelvan* panel, std::int32_t id,
                                                    std::int32_t first, std::int32_t last)
{
    auto* module = NewDelvanModule<TVfhDelvanExpansionIstrin>(m, panel, id);
    m.SetInt(module, "UseOption", 1);
    m.SetInt(module, "FirstZoneId", first);
    m.SetInt(module, "LastZoneId", last);
    return module;
}

inline TVfhDelvanZone* NewDelvanZone(TPanelModel& m, TVfhDelvanGroup* group, std::int32_t id, std::uint8_t type)
{
    return m.InTransaction([&] { return TVfhDelvanZone::Create(m.Client, group, id, type); });
}

} // namespace Vek::Testing
