#pragma once
// A panel family's model in a pane-like store, with the family's image
// generator and parser at hand, for its image and job tests. The family
// (Family) gives: Traits, ImageSize, Generate(client, panel, image),
// Parse(client, panel, image), NewModule<T>(model, panel, id) and
// NewWireless(model, panel, id, first, last).
#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "Native/Cordane/Application/CordaneFixture.h"

namespace Vek::Testing {

using TImage = std::vector<std::uint8_t>;

template <class Family>
class TPanelImageModelT {
    using F = typename Family::Traits;

public:
    TImage Generate()
    {
        TImage image(Family::ImageSize);
        Family::Generate(M.Client, Panel, image);
        return image;
    }
    void Parse(const TImage& image)
    {
        M.InTransaction([&] { Family::Parse(M.Client, Panel, image); });
    }

    template <class T>
    T* ById(std::int32_t id)
    {
        return M.ById<T>(id);
    }
    typename F::Output* Output(std::int32_t id) { return ById<typename F::Output>(id); }
    typename F::Group* Group(std::int32_t id) { return ById<typename F::Group>(id); }
    typename F::Zone* Zone(std::int32_t id) { return ById<typename F::Zone>(id); }
    typename F::User* User(std::int32_t id) { return ById<typename F::User>(id); }

    template <class T>
    std::vector<std::int32_t> Ids()
    {
        std::vector<std::int32_t> ids;
        for (T* item : M.All<T>()) ids.push_back(item->Id);
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    template <class T>
    T* NewModule(std::int32_t id)
    {
        return Family::template NewModule<T>(M, Panel, id);
    }
    typename F::ExpansionIstrin* NewWireless(std::int32_t id, std::int32_t first, std::int32_t last)
    {
        return Family::NewWireless(M, Panel, id, first, last);
    }

    TPanelModel M;
    typename F::Panel* Panel = nullptr;

protected:
    // The family's registration runs before the store is made.
    template <class... Args>
    explicit TPanelImageModelT(Args&&... model) : M(std::forward<Args>(model)...)
    {
        Panel = M.InTransaction([&] { return F::Panel::Create(M.Client); });
    }
};

} // namespace Vek::Testing
