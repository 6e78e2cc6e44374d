// The Delvan image parser: the shared parser over the Delvan image, apart
// from the generator in IO.cpp so that the two compile side by side.
#include "Application/PanelImageParser.h"
#include "CaDelvan/IO.h"
#include "CaDelvan/IOImage.h"

namespace Vek {

void TVfhCaDelvanIOMemorymapParser::Parse(TVfcStorageAbstractClient* client, TVfhDelvan* panel,
                                          std::span<const std::uint8_t> image)
{
    TVfhPanelImageParserT<TVfhDelvanTraits, VfhDelvanIO::TDelvanImage>::Parse(client, panel, image);
}

void TVfhCaDelvanIOMemorymapParser::ReadPutBack(TVfcStorageAbstractClient* client, TVfhDelvan* panel, TVfhNativeDevice* module)
{
    TVfhPanelImageParserT<TVfhDelvanTraits, VfhDelvanIO::TDelvanImage>::ReadPutBack(client, panel, module);
}

} // namespace Vek
