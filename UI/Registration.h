#pragma once

namespace Vek {

// The workbench window's start-up registrations: the rendering layer's, the
// workbench's, the families', and the per-user settings bound to the
// program's settings file. Safe to call more than once.
void RegisterWorkbenchUI();

} // namespace Vek
