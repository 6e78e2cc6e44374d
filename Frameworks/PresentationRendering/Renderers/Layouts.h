#pragma once

namespace Vek {

// Registers with the renderer factory the renderers of grids, page lists,
// trees, splitters, navigation and explorer bars and their items. Call once at
// start-up.
void VprRegisterLayoutRenderers();

} // namespace Vek
