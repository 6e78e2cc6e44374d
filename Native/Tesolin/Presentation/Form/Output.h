#pragma once
// The form of an output (unit Vek.Hardware.Native.Tesolin.Presentation.Form.Output): the radio panels' output
// form over the Tesolin classes and layout ids.
#include <cstdint>

#include "Native/Conventional/Presentation/So/WirelessForms.h"
#include "Native/Tesolin/Application/Tesolin.h"
#include "Native/Tesolin/Presentation/Form/Forms.h"

namespace Vek {

class TVfhTesolinSoFormOutput : public TVfhWirelessSoFormOutputT<TVfhTesolinTraits> {
    VFH_PANEL_FORM_BODY(TVfhTesolinSoFormOutput, TVfhWirelessSoFormOutputT<TVfhTesolinTraits>, TVpsForm,
                        "Vek.Hardware.Native.Tesolin.Presentation.Form.Output", VfhTesolinPanelModel)
public:
    static constexpr TIds Ids{22030, 22031, 22032, 22033, 22034, 22036, 22037, 22038, 22039};
};

} // namespace Vek
