/*
 * Registers the clock's three display flags by name; the attributes of TVfpControl are inherited
 * through the metadata parent.
 */
#include "Frameworks/Presentation/Clocks.h"

namespace Vek {

void TVfpClock::RegisterAttributes(TVfcMetadataClass* c)
{
    VfpAttribute<&TVfpClock::ShowTime>(*c, "ShowTime");
    VfpAttribute<&TVfpClock::ShowDate>(*c, "ShowDate");
    VfpAttribute<&TVfpClock::Highlighted>(*c, "Highlighted");
}
VFP_REGISTER(TVfpClock, 0)

} // namespace Vek
