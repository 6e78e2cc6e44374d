#pragma once

namespace Vek {

// The rendering layer's start-up registrations: the presentation layer's
// first, then the program's icons as raw-data resources and the renderer
// classes by model class. Safe to call more than once. The main-thread queue
// is bound to the event loop separately (VprBindMainThread), once the
// application object exists.
void RegisterPresentationRendering();

} // namespace Vek
