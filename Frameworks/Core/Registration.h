#pragma once
// The process-wide registrations of each layer are made by one function per
// layer, called once at start-up by the program and by the test programs;
// each calls the layer below first, and later calls do nothing. A unit that
// needs a registration adds its call to its layer's list.

namespace Vek {

// Container infos of the core's containers and stores, and the script
// language's built-in functions.
void RegisterCore();

} // namespace Vek
