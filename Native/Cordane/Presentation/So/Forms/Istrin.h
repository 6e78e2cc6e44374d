#pragma once
// The wireless-zone receiver's form: the generic module form whose zone
// range shows only while the module serves zones (unit
// Vek.Hardware.Native.Cordane.Presentation.So.Forms.Istrin).
#include <cstdint>

#include "Native/Conventional/Presentation/So/PanelForms.h"
#include "Native/Cordane/Application/Cordane.h"
#include "Native/Cordane/Presentation/So/Forms.h"

namespace Vek {

class TVfhCordaneSoFormIstrin : public TVfhPanelSoFormIstrinT<TVfhCordaneTraits> {
    VFH_PANEL_FORM_BODY(TVfhCordaneSoFormIstrin, TVfhPanelSoFormIstrinT<TVfhCordaneTraits>, TVfhNativeSoForm,
                        "Vek.Hardware.Native.Cordane.Presentation.So.Forms.Istrin", VfhCordanePanelModel)
public:
    static constexpr TIds Ids{TVfhCordaneSoForms::ModuleBar, TVfhCordaneSoForms::ModuleItem,
                              TVfhCordaneSoForms::IstrinGrid};
};

} // namespace Vek
