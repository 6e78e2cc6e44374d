// The Ambrel image parser: the shared parser over the Ambrel image, apart
// from the generator in IO.cpp so that the two compile side by side.
#include "Application/PanelImageParser.h"
#include "CaAmbrel/IO.h"
#include "CaAmbrel/IOImage.h"

namespace Vek {

void TVfhCaAmbrelIOMemorymapParser::Parse(TVfcStorageAbstractClient* client, TVfhAmbrel* panel,
                                          std::span<const std::uint8_t> image)
{
    TVfhPanelImageParserT<TVfhAmbrelTraits, VfhAmbrelIO::TAmbrelImage>::Parse(client, panel, image);
}

} // namespace Vek
