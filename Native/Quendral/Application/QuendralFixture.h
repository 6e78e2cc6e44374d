#pragma once
// A pane-like store over the Quendral model for the family's tests.
#include "Native/Cordane/Application/CordaneFixture.h"
#include "Native/Quendral/Application/Quendral.h"

namespace Vek::Testing {

inline void RegisterQuendralForTests(TVfcMetadataCatalogue& catalogue) { RegisterQuendralMetadata(catalogue); }

// A new panel in its own store (a caching client, as the pane's, when asked).
class TQuendralModel {
public:
    explicit TQuendralModel(bool caching = false) : M((RegisterQuendralModel(), caching), &RegisterQuendralForTests)
    {
        Panel = M.InTransaction([&] { return TVfhQuendral::Create(M.Client); });
    }

    TVfhQuendralZone* Zone(std::int32_t id) { return M.ById<TVfhQuendralZone>(id); }
    TVfhQuendralUser* User(std::int32_t id) { return M.ById<TVfhQuendralUser>(id); }
    template <class T>
    std::vector<std::int32_t> Ids()
    {
        std::vector<std::int32_t> ids;
        for (T* item : M.All<T>()) ids.push_back(item->Id);
        return ids;
    }

    TPanelModel M;
    TVfhQuendral* Panel = nullptr;
};

} // namespace Vek::Testing
