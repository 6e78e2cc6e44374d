#pragma once
// A Ambrel panel model in a pane-like store, with the image generator and
// parser at hand, for the family's image and job tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "CaAmbrel/IO.h"
#include "CaAmbrel/Memorymap.h"
#include "Native/Ambrel/Application/AmbrelFixture.h"
#include "Testing/PanelImageModel.h"

namespace Vek::Testing {

struct TAmbrelImageFamily {
    using Traits = TVfhAmbrelTraits;
    static constexpr std::uint32_t ImageSize = VfhAmbrelImage::ImageSize;
    static constexpr auto Generate = &TVfhCaAmbrelIOMemorymapGenerator::Generate;
    static constexpr auto Parse = &TVfhCaAmbrelIOMemorymapParser::Parse;
    template <class T>
    static T* NewModule(TPanelModel& m, TVfhAmbrel* panel, std::int32_t id)
    {
        return NewAmbrelModule<T>(m, panel, id);
    }
    static constexpr auto NewWireless = &NewAmbrelWireless;
};

class TAmbrelImageModel : public TPanelImageModelT<TAmbrelImageFamily> {
public:
    // A caching client applies at the end of each transaction, as the pane's
    // does, and keeps the validation messages of what it holds.
    explicit TAmbrelImageModel(bool caching = true)
        : TPanelImageModelT((RegisterAmbrelModel(), RegisterAmbrelIO(), caching), &RegisterAmbrelMetadata)
    {
    }

    static TImage Factory()
    {
        RegisterAmbrelIO();
        const auto bytes = VfhAmbrelImage::FactoryImage();
        return TImage(bytes.begin(), bytes.end());
    }

    TVfhAmbrelZone* NewZone(std::int32_t id, std::uint8_t type = VfhZoneTypeNoDelay, std::int32_t group = 1)
    {
        return NewAmbrelZone(M, Group(group), id, type);
    }
    // A radio sensor placed in a zone.
    TVfhAmbrelSensor* NewSensor(std::int32_t id, TVfhAmbrelZone* zone, std::string serial = {})
    {
        auto* sensor = M.InTransaction([&] {
            auto* s = TVfhAmbrelSensor::Create(M.Client, id, 128, Panel);
            s->Serial = std::move(serial);
            s->SetZone(M.Client, zone);
            M.Client->UpdateInstance(s);
            return s;
        });
        return sensor;
    }

};

} // namespace Vek::Testing
