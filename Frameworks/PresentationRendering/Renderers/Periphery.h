#pragma once

namespace Vek {

// Registers with the rendering application the renderers of schedules,
// statistics and clocks, and the services every application gets: plug-in
// calls and the audio queue. Safe to call more than once.
void VprRegisterPeripheryRenderers();

} // namespace Vek
