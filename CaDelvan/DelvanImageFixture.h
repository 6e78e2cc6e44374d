#pragma once
// A Delvan panel model in a pane-like store, with the image generator and
// parser at hand, for the family's image and job tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "CaDelvan/IO.h"
#include "CaDelvan/Memorymap.h"
#include "Native/Delvan/Application/DelvanFixture.h"

namespace Vek::Testing {

using TImage = std::vector<std::uint8_t>;

class TDelvanImageModel {
public:
    // A caching client applies at the end of each transaction, as the pane's
    // does, and keeps the validation messages of what it holds.
    explicit TDelvanImageModel(bool caching = true)
        : M((RegisterDelvanModel(), RegisterDelvanIO(), caching), &RegisterDelvanMetadata)
    {
        Panel = M.InTransaction([&] { return TVfhDelvan::Create(M.Client); });
    }

    static TImage Factory()
    {
        RegisterDelvanIO();
        const auto bytes = VfhDelvanImage::FactoryImage();
        return TImage(bytes.begin(), bytes.end());
    }
    TImage Generate()
    {
        TImage image(VfhDelvanImage::ImageSize);
        TVfhCaDelvanIOMemorymapGenerator::Generate(M.Client, Panel, image);
        return image;
    }
    void Parse(const TImage& image)
    {
        M.InTransaction([&] { TVfhCaDelvanIOMemorymapParser::Parse(M.Client, Panel, image); });
    }

    TVfhDelvanOutput* Output(std::int32_t id) { return M.ById<TVfhDelvanOutput>(id); }
    TVfhDelvanGroup* Group(std::int32_t id) { return M.ById<TVfhDelvanGroup>(id); }
    TVfhDelvanZone* Zone(std::int32_t id) { return M.ById<TVfhDelvanZone>(id); }
    TVfhDelvanUser* User(std::int32_t id) { return M.ById<TVfhDelvanUser>(id); }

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
        return NewDelvanModule<T>(M, Panel, id);
    }
    TVfhDelvanExpansionIstrin* NewWireless(std::int32_t id, std::int32_t first, std::int32_t last)
    {
        return NewDelvanWireless(M, Panel, id, first, last);
    }
    TVfhDelvanZone* NewZone(std::int32_t id, std::uint8_t type = VfhZoneTypeNoDelay, std::int32_t group = 1)
    {
        return NewDelvanZone(M, Group(group), id, type);
    }
    // A radio sensor placed in a zone.
    TVfhDelvanSensor* NewSensor(std::int32_t id, TVfhDelvanZone* zone, std::string serial = {})
    {
        auto* sensor = M.InTransaction([&] {
            auto* s = TVfhDelvanSensor::Create(M.Client, id, 128, Panel);
            s->Serial = std::move(serial);
            s->SetZone(M.Client, zone);
            M.Client->UpdateInstance(s);
            return s;
        });
        return sensor;
    }

    TPanelModel M;
    TVfhDelvan* Panel = nullptr;
};

} // namespace Vek::Testing
