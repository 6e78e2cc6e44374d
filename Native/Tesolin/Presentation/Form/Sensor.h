#pragma once
// The form of a radio sensor (unit
// Vek.Hardware.Native.Tesolin.Presentation.Form.Sensor): the generic form
// over the layouts the form manager names.
#include <cstdint>

#include "Native/Conventional/Presentation/So/Forms.h"

namespace Vek {

class TVfhTesolinSoFormSensor : public TVfhNativeSoForm {
    VEK_CLASS_IN(TVfhTesolinSoFormSensor, TVfhNativeSoForm, "Vek.Hardware.Native.Tesolin.Presentation.Form.Sensor")
public:
    TVfhTesolinSoFormSensor(TVpsFormManager& manager, std::uint8_t mode, TObject* instance, std::int32_t gridId,
                            std::int32_t itemId, std::int32_t barId)
        : TVfhNativeSoForm(manager, instance, mode, barId, itemId, gridId)
    {
    }
};

} // namespace Vek
