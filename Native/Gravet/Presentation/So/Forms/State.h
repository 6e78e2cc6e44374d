#pragma once
// The live state of a Gravet panel and its radio devices (unit
// Vek.Hardware.Native.Gravet.Presentation.So.Forms.State): the radio panels'
// state form over the Gravet grid ids.
#include <cstdint>
#include <string>

#include "Native/Conventional/Presentation/So/WirelessForms.h"
#include "Native/Gravet/Presentation/So/Forms.h"

namespace Vek {

class TVfhGravetSoFormState : public TVfhWirelessSoFormStateT<TVfhGravetTraits> {
    VEK_CLASS_IN(TVfhGravetSoFormState, TVpsForm, "Vek.Hardware.Native.Gravet.Presentation.So.Forms.State")
public:
    static constexpr TIds Ids{TVfhGravetPresentation::Ids.States.Panel, TVfhGravetPresentation::Ids.States.Sensors,
                              TVfhGravetPresentation::Ids.States.Pendants,
                              TVfhGravetPresentation::Ids.States.Keyboards,
                              TVfhGravetPresentation::Ids.States.Transmitters};

    // Caller's presentation transaction; the form manager opens it in view
    // mode on the panel.
    TVfhGravetSoFormState(TVpsFormManager& manager, std::uint8_t mode, TObject* instance);
};

} // namespace Vek
