#pragma once

namespace Vek {

// Everything the workbench needs registered before its first store, pane or
// job: the hardware layer's registrations (and the layers below), then the
// workbench's own. The program's start-up and every test program call it once.
void RegisterWorkbench();

} // namespace Vek
