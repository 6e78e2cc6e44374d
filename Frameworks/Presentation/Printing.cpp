/*
 * Registers the print request, which adds no attributes to TVfpEvent.
 */
#include "Frameworks/Presentation/Printing.h"

namespace Vek {

VFP_REGISTER_PLAIN(TVfpPrintControlEvent, 0)

} // namespace Vek
