#pragma once
// The wireless-zone receiver's form: the generic module form whose zone
// range shows only while the module serves zones (unit
// Vek.Hardware.Native.Delvan.Presentation.So.Forms.Istrin): the shared
// panel form over the Delvan classes and layout ids.
#include <cstdint>

#include "Native/Conventional/Presentation/So/PanelForms.h"
#include "Native/Delvan/Application/Delvan.h"
#include "Native/Delvan/Presentation/So/Forms.h"

namespace Vek {

class TVfhDelvanSoFormIstrin : public TVfhPanelSoFormIstrinT<TVfhDelvanTraits> {
    VFH_PANEL_FORM_BODY(TVfhDelvanSoFormIstrin, TVfhPanelSoFormIstrinT<TVfhDelvanTraits>, TVfhNativeSoForm,
                        "Vek.Hardware.Native.Delvan.Presentation.So.Forms.Istrin", VfhDelvanPanelModel)
public:
    static constexpr TIds Ids{TVfhDelvanSoForms::ModuleBar, TVfhDelvanSoForms::ModuleItem,
                              TVfhDelvanSoForms::IstrinGrid};
};

} // namespace Vek
