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
#include "Testing/PanelImageModel.h"

namespace Vek::Testing {

struct TDelvanImageFamily {
    using Traits = TVfhDelvanTraits;
    static constexpr std::uint32_t ImageSize = VfhDelvanImage::ImageSize;
    static constexpr auto Generate = &TVfhCaDelvanIOMemorymapGenerator::Generate;
    static constexpr auto Parse = &TVfhCaDelvanIOMemorymapParser::Parse;
    template <class T>
    static T* NewModule(TPanelModel& m, TVfhDelvan* panel, std::int32_t id)
    {
        return NewDelvanModule<T>(m, panel, id);
    }
    static constexpr auto NewWireless = &NewDelvanWireless;
};

class TDelvanImageModel : public TPanelImageModelT<TDelvanImageFamily> {
public:
    // A caching client applies at the end of each transaction, as the pane's
    // does, and keeps the validation messages of what it holds.
    explicit TDelvanImageModel(bool caching = true)
        : TPanelImageModelT((RegisterDelvanModel(), RegisterDelvanIO(), caching), &RegisterDelvanMetadata)
    {
    }

    static TImage Factory()
    {
        RegisterDelvanIO();
        const auto bytes = VfhDelvanImage::FactoryImage();
        return TImage(bytes.begin(), bytes.end());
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

};

} // namespace Vek::Testing
