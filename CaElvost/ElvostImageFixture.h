#pragma once
// An Elvost panel model with the image generator and parser at hand, for the
// family's image, job, fuzz and benchmark code.
#include <cstdint>
#include <vector>

#include "CaElvost/IO.h"
#include "CaElvost/Memorymap.h"
#include "Native/Elvost/Application/ElvostFixture.h"
#include "Testing/PanelConnected.h"

namespace Vek::Testing {

using TImage = std::vector<std::uint8_t>;

class TElvostImageModel : public TElvostModel {
public:
    explicit TElvostImageModel(bool caching = true) : TElvostModel((RegisterElvostIO(), caching)) {}

    static TImage Factory()
    {
        RegisterElvostIO();
        const auto bytes = VfhMemoryMapResource(VfhElvostImage::ResourceName);
        return TImage(bytes.begin(), bytes.end());
    }
    TImage Generate()
    {
        TImage image(VfhElvostImage::ImageSize);
        TVfhCaElvostIOMemoryMapGenerator::Generate(M.Client, Panel, image);
        return image;
    }
    // In one transaction, as the pane reads: a failure leaves the store as it was.
    void Parse(const TImage& image)
    {
        M.InTransaction([&] { TVfhCaElvostIOMemoryMapParser::Parse(M.Client, Panel, image); });
    }
    // As a pane reads the panel it is connected to (what its connection
    // reported of the panel, the serial): the image is the base of the
    // next image generated while the connection lasts.
    void ReadFromPanel(const TImage& image)
    {
        ConnectToPanel(Panel);
        Parse(image);
    }

};

} // namespace Vek::Testing
