// The image generator and parser as the family's test fixtures reach them.
#include "CaQuendral/IO.h"
#include "CaQuendral/QuendralImageFixture.h"

namespace Vek::Testing {

TImage GenerateQuendral(TVfcStorageAbstractClient* client, TVfhQuendral* panel)
{
    TImage image(VfhQuendralImage::ImageSize);
    TVfhCaQuendralIOMemorymapGenerator::Generate(client, panel, image);
    return image;
}

void ParseQuendral(TVfcStorageAbstractClient* client, TVfhQuendral* panel, const TImage& image)
{
    TVfhCaQuendralIOMemorymapParser::Parse(client, panel, image);
}

} // namespace Vek::Testing
