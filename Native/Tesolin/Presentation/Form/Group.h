#pragma once
// The form of a group (unit Vek.Hardware.Native.Tesolin.Presentation.Form.Group): the shared panel form over the
// Tesolin classes and layout ids.
#include <cstdint>

#include "Native/Conventional/Presentation/So/PanelForms.h"
#include "Native/Tesolin/Application/Tesolin.h"
#include "Native/Tesolin/Presentation/Form/Forms.h"

namespace Vek {

class TVfhTesolinSoFormGroup : public TVfhPanelSoFormGroupT<TVfhTesolinTraits> {
    VFH_PANEL_FORM_BODY(TVfhTesolinSoFormGroup, TVfhPanelSoFormGroupT<TVfhTesolinTraits>, TVpsForm,
                        "Vek.Hardware.Native.Tesolin.Presentation.Form.Group", VfhTesolinPanelModel)
public:
    static constexpr TIds Ids{22020, 22021, 22022, 22023, 22024, 22025, 22026};
};

} // namespace Vek
