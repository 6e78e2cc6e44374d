#pragma once
// The form of a radio sensor (unit
// Vek.Hardware.Native.Fennik.Presentation.So.Forms.Sensor): its card on the
// expansion page, with the tool that unbinds it from its zone.
#include "Native/Fennik/Presentation/So/Forms.h"

namespace Vek {

class TVfhFennikSoFormSensor : public TVfhRadioSoFormSensorT<TVfhFennikPresentation> {
    VEK_CLASS_IN(TVfhFennikSoFormSensor, TVfhNativeSoForm, "Vek.Hardware.Native.Fennik.Presentation.So.Forms.Sensor")
public:
    using TVfhRadioSoFormSensorT::TVfhRadioSoFormSensorT;
};

} // namespace Vek
