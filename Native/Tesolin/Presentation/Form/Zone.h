#pragma once
// The form of a zone (unit Vek.Hardware.Native.Tesolin.Presentation.Form.Zone): the radio panels' zone form over
// the Tesolin classes and layout ids.
#include <cstdint>

#include "Native/Conventional/Presentation/So/WirelessForms.h"
#include "Native/Tesolin/Application/Tesolin.h"
#include "Native/Tesolin/Presentation/Form/Forms.h"

namespace Vek {

class TVfhTesolinSoFormZone : public TVfhWirelessSoFormZoneT<TVfhTesolinTraits> {
    VFH_PANEL_FORM_BODY(TVfhTesolinSoFormZone, TVfhWirelessSoFormZoneT<TVfhTesolinTraits>, TVpsForm,
                        "Vek.Hardware.Native.Tesolin.Presentation.Form.Zone", VfhTesolinPanelModel)
public:
    static constexpr TIds Ids{{22100, 22101, 22102, 22104, 22105, 22106}, 22103, 22107};
};

} // namespace Vek
