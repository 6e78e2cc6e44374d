#pragma once

namespace Vek {

// The core's registrations, then the application domain's: class icons and
// management texts, and how scripts read a user-defined filter. Later calls
// do nothing.
void RegisterApplicationFramework();

} // namespace Vek
