#pragma once
// A panel family's model in a pane-like store, with the family's image
// generator and parser at hand, for its image and job tests. The family
// (Family) gives: Traits, ImageSize, Generate(client, panel, image),
// Parse(client, panel, image), NewModule<T>(model, panel, id) and
// NewWireless(model, panel, id, first, last).
#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Native/Conventional/Application/MemoryLayout.h"
#include "Native/Cordane/Application/CordaneFixture.h"
#include "Testing/PanelConnected.h"

namespace Vek::Testing {

using TImage = std::vector<std::uint8_t>;

inline TImage Slice(const TImage& image, std::uint32_t offset, std::uint32_t size)
{
    return TImage(image.begin() + offset, image.begin() + offset + size);
}

// Offsets where two images differ, apart from the user codes (bytes 5 to 7
// of each user record), which are write-only: a code read back shows hidden
// and is not written again.
inline std::vector<std::uint32_t> DifferencesAfterCodes(const TImage& a, const TImage& b,
                                                        const TVfhImageTable& users)
{
    std::vector<std::uint32_t> at;
    for (std::uint32_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        const bool code = i >= users.Offset && i < users.End() && (i - users.Offset) % users.RecordSize >= 5 &&
                          (i - users.Offset) % users.RecordSize <= 7;
        if (a[i] != b[i] && !code) at.push_back(i);
    }
    return at;
}

// The family of a panel on the shared image shape: its traits, image size,
// generator and parser.
template <class F, std::uint32_t Size, auto GenerateFn, auto ParseFn>
struct TPanelImageFamilyT {
    using Traits = F;
    static constexpr std::uint32_t ImageSize = Size;
    static constexpr auto Generate = GenerateFn;
    static constexpr auto Parse = ParseFn;
    template <class T>
    static T* NewModule(TPanelModel& m, typename F::Panel* panel, std::int32_t id)
    {
        return NewPanelModule<F, T>(m, panel, id);
    }
    static constexpr auto NewWireless = &NewPanelWireless<F>;
};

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
    // As a pane reads the panel it is connected to: the image is the base
    // of the next image generated while the connection lasts.
    void ReadFromPanel(const TImage& image)
    {
        ConnectToPanel(Panel);
        Parse(image);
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
    typename F::Zone* NewZone(std::int32_t id, std::uint8_t type = VfhZoneTypeNoDelay, std::int32_t group = 1)
    {
        return NewPanelZone<F>(M, Group(group), id, type);
    }
    // A radio sensor placed in a zone.
    typename F::Sensor* NewSensor(std::int32_t id, typename F::Zone* zone, std::string serial = {})
    {
        return M.InTransaction([&] {
            auto* s = F::Sensor::Create(M.Client, id, 128, Panel);
            s->Serial = std::move(serial);
            s->SetZone(M.Client, zone);
            M.Client->UpdateInstance(s);
            return s;
        });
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
