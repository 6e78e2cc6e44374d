// The shared panel forms over the Wendal classes.
#include "Native/Conventional/Presentation/So/PanelFormsImpl.h"
#include "Native/Wendal/Presentation/So/Forms/Output.h"
#include "Native/Wendal/Presentation/So/Forms/PhoneNumbers.h"

namespace Vek {

template class TVfhPanelSoFormOutputT<TVfhWendalTraits, TVfhWendalOutputFormRules>;
template class TVfhPanelSoFormPhoneNumbersT<TVfhWendalTraits>;

} // namespace Vek
