#pragma once
// A pane-like store over the Tesolin model for the family's tests.
#include "Native/Tesolin/Application/Tesolin.h"
#include "Testing/WirelessPanelModel.h"

namespace Vek::Testing {

inline void RegisterTesolinFamily(TVfcMetadataCatalogue& catalogue) { RegisterTesolinMetadata(catalogue); }

// A store holding one new Tesolin panel.
using TTesolinModel = TWirelessPanelModel<TVfhTesolinTraits, &RegisterTesolinFamily>;

} // namespace Vek::Testing
