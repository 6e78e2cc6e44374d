#pragma once
// A Delvan panel model in a pane-like store, with the image generator and
// parser at hand, for the family's image and job tests.
#include "CaDelvan/IO.h"
#include "CaDelvan/Memorymap.h"
#include "Native/Delvan/Application/DelvanFixture.h"
#include "Testing/PanelImageModel.h"

namespace Vek::Testing {

using TDelvanImageFamily = TPanelImageFamilyT<TVfhDelvanTraits, VfhDelvanImage::ImageSize,
                                             &TVfhCaDelvanIOMemorymapGenerator::Generate,
                                             &TVfhCaDelvanIOMemorymapParser::Parse>;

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
};

} // namespace Vek::Testing
