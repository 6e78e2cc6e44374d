#pragma once
// A Ambrel panel model in a pane-like store, with the image generator and
// parser at hand, for the family's image and job tests.
#include "CaAmbrel/IO.h"
#include "CaAmbrel/Memorymap.h"
#include "Native/Ambrel/Application/AmbrelFixture.h"
#include "Testing/PanelImageModel.h"

namespace Vek::Testing {

using TAmbrelImageFamily = TPanelImageFamilyT<TVfhAmbrelTraits, VfhAmbrelImage::ImageSize,
                                             &TVfhCaAmbrelIOMemorymapGenerator::Generate,
                                             &TVfhCaAmbrelIOMemorymapParser::Parse>;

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
};

} // namespace Vek::Testing
