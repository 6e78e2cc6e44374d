#pragma once

namespace Vek {

// Everything the workbench needs registered before its first store, pane or
// job: the hardware and presentation layers' registrations (and the layers
// below them), then the workbench's own. The program's start-up and every test program call it once.
void RegisterWorkbench();

} // namespace Vek
