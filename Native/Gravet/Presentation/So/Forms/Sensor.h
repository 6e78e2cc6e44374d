#pragma once
// The form of a radio sensor (unit
// Vek.Hardware.Native.Gravet.Presentation.So.Forms.Sensor): its card on the
// expansion page, with the tool that unbinds it from its zone.
#include "Native/Gravet/Presentation/So/Forms.h"

namespace Vek {

class TVfhGravetSoFormSensor : public TVfhRadioSoFormSensorT<TVfhGravetPresentation> {
    VEK_CLASS_IN(TVfhGravetSoFormSensor, TVfhNativeSoForm, "Vek.Hardware.Native.Gravet.Presentation.So.Forms.Sensor")
public:
    using TVfhRadioSoFormSensorT::TVfhRadioSoFormSensorT;
};

} // namespace Vek
