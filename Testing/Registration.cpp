#include "Testing/Registration.h"

#include "Application/Registration.h"

namespace Vek::Testing {

void TRegistrationEnvironment::SetUp() { RegisterWorkbench(); }

} // namespace Vek::Testing
