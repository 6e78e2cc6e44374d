#pragma once
// A pane-like store over the Gravet model for the family's tests.
#include "Native/Gravet/Application/Gravet.h"
#include "Testing/WirelessPanelModel.h"

namespace Vek::Testing {

inline void RegisterGravetFamily(TVfcMetadataCatalogue& catalogue) { RegisterGravetMetadata(catalogue); }

// A store holding one new Gravet panel.
using TGravetModel = TWirelessPanelModel<TVfhGravetTraits, &RegisterGravetFamily>;

} // namespace Vek::Testing
