#pragma once
// The live state of a Fennik panel and its radio devices (unit
// Vek.Hardware.Native.Fennik.Presentation.So.Forms.State): the radio panels'
// state form over the Fennik grid ids, whose pages show no device details.
#include <cstdint>
#include <string>

#include "Native/Conventional/Presentation/So/WirelessForms.h"
#include "Native/Fennik/Presentation/So/Forms.h"

namespace Vek {

class TVfhFennikSoFormState : public TVfhWirelessSoFormStateT<TVfhFennikTraits> {
    VEK_CLASS_IN(TVfhFennikSoFormState, TVpsForm, "Vek.Hardware.Native.Fennik.Presentation.So.Forms.State")
public:
    static constexpr TIds Ids{TVfhFennikPresentation::Ids.States.Panel, TVfhFennikPresentation::Ids.States.Sensors,
                              TVfhFennikPresentation::Ids.States.Pendants,
                              TVfhFennikPresentation::Ids.States.Keyboards,
                              TVfhFennikPresentation::Ids.States.Transmitters};

    // Caller's presentation transaction; the form manager opens it in view
    // mode on the panel.
    TVfhFennikSoFormState(TVpsFormManager& manager, std::uint8_t mode, TObject* instance);
};

} // namespace Vek
