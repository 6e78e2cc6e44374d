#pragma once
// A pane-like store over the Fennik model for the family's tests.
#include "Native/Fennik/Application/Fennik.h"
#include "Testing/WirelessPanelModel.h"

namespace Vek::Testing {

inline void RegisterFennikFamily(TVfcMetadataCatalogue& catalogue) { RegisterFennikMetadata(catalogue); }

// A store holding one new Fennik panel.
using TFennikModel = TWirelessPanelModel<TVfhFennikTraits, &RegisterFennikFamily>;

} // namespace Vek::Testing
