// The Cordane model fixture shared by the model's test units: a panel made
// through the plain client or through a caching client.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Native/Cordane/Application/Cordane.h"
#include "Native/Cordane/Application/CordaneFixture.h"

namespace Vek::Testing {

// Every rule runs through the plain client and through a caching client that
// applies at the end of each transaction, as the device pane's does.
class CordaneModel : public ::testing::TestWithParam<bool> {
public:
    CordaneModel() : M((RegisterCordaneModel(), GetParam()))
    {
        Panel = M.InTransaction([&] { return TVfhCordane::Create(M.Client); });
    }

    // The objects of the test's panel: a test may add a second panel, and the
    // store's order says nothing about which panel's object comes first.
    template <class T>
    T* Own(std::int32_t id)
    {
        for (T* item : M.All<T>())
            if (item->Id == id && VfhPanelOfItem(item) == Panel) return item;
        return nullptr;
    }
    template <class T>
    TVfhNativeDevice* VfhPanelOfItem(T* item)
    {
        if constexpr (requires { item->GetManagedBy(); })
            return item->GetManagedBy();
        else
            return item->Device;
    }
    TVfhCordaneOutput* Output(std::int32_t id) { return Own<TVfhCordaneOutput>(id); }
    TVfhCordaneZone* Zone(std::int32_t id) { return Own<TVfhCordaneZone>(id); }
    TVfhCordaneGroup* Group(std::int32_t id) { return Own<TVfhCordaneGroup>(id); }
    TVfhCordaneUser* User(std::int32_t id) { return Own<TVfhCordaneUser>(id); }

    template <class T>
    T* NewModule(std::int32_t id)
    {
        return Testing::NewCordaneModule<T>(M, Panel, id);
    }
    TVfhCordaneExpansionIstrin* NewWireless(std::int32_t id, std::int32_t first, std::int32_t last)
    {
        return Testing::NewCordaneWireless(M, Panel, id, first, last);
    }
    TVfhCordaneZone* NewZone(std::int32_t id, std::uint8_t type = VfhZoneTypeNoDelay)
    {
        return M.InTransaction([&] { return TVfhCordaneZone::Create(M.Client, Group(1), id, type); });
    }
    std::vector<std::int32_t> ZoneIds()
    {
        std::vector<std::int32_t> ids;
        for (auto* zone : M.All<TVfhCordaneZone>()) ids.push_back(zone->Id);
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    template <class T>
    std::size_t Count()
    {
        return M.All<T>().size();
    }

    TPanelModel M;
    TVfhCordane* Panel = nullptr;
};

} // namespace Vek::Testing
