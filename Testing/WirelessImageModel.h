#pragma once
// A radio panel's model with its image generator and parser at hand, for the
// radio families' image and job tests: the family's fixture derives from it
// and adds the models it builds.
#include <cstdint>
#include <span>
#include <vector>

#include "Testing/WirelessPanelModel.h"

namespace Vek::Testing {

template <class W, void (*Register)(TVfcMetadataCatalogue&),
          void (*Generator)(TVfcStorageAbstractClient*, typename W::Panel*, std::span<std::uint8_t>),
          void (*Parser)(TVfcStorageAbstractClient*, typename W::Panel*, std::span<const std::uint8_t>),
          std::uint32_t Size>
class TWirelessImageModel : public TWirelessPanelModel<W, Register> {
public:
    using TImage = std::vector<std::uint8_t>;
    explicit TWirelessImageModel(bool caching = false) : TWirelessPanelModel<W, Register>(caching) {}

    TImage Generate()
    {
        TImage image(Size);
        Generator(this->Client, this->Panel, image);
        return image;
    }
    void Parse(const TImage& image)
    {
        this->InTransaction([&] { Parser(this->Client, this->Panel, image); });
    }
    // Output n of a radio device or of the panel.
    typename W::Output* OutputOf(const TVfhNativeDevice* device, std::int32_t n)
    {
        return this->template Item<typename W::Output>(device, n);
    }
    // The panel's radio device of class T and number id.
    template <class T>
    T* Expansion(std::int32_t id)
    {
        for (T* device : this->template All<T>())
            if (device->Master == this->Panel && device->Id == id) return device;
        return nullptr;
    }
};

} // namespace Vek::Testing
