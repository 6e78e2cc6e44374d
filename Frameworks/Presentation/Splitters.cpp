/*
 * Registers the splitter's two owned parts and its layout settings as metadata attributes.
 */
#include "Frameworks/Presentation/Splitters.h"

namespace Vek {

void TVfpSplitter::RegisterAttributes(TVfcMetadataClass* c)
{
    // Either part may be null, as both are in a new splitter until SetFirstControl or
    // SetSecondControl fills them.
    VfpReference<&TVfpSplitter::FirstControl>(*c, "FirstControl", vfcRefOwnedClear, vfcAttrMayBeEmpty);
    VfpReference<&TVfpSplitter::SecondControl>(*c, "SecondControl", vfcRefOwnedClear, vfcAttrMayBeEmpty);
    VfpAttribute<&TVfpSplitter::Orientation>(*c, "Orientation");
    VfpAttribute<&TVfpSplitter::Alignment>(*c, "Alignment");
    VfpAttribute<&TVfpSplitter::Resizable>(*c, "Resizable");
    VfpAttribute<&TVfpSplitter::Position>(*c, "Position");
}
VFP_REGISTER(TVfpSplitter, 0)

} // namespace Vek
