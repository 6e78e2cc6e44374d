#pragma once
// The form of a group (unit Vek.Hardware.Native.Tesolin.Presentation.Form.Group): the shared panel form over the
// Tesolin classes and layout ids.
#include <cstdint>

#include "Native/Conventional/Presentation/So/FormParts.h"
#include "Native/Conventional/Presentation/So/PanelForms.h"
#include "Native/Tesolin/Application/Tesolin.h"
#include "Native/Tesolin/Presentation/Form/Forms.h"

namespace Vek {

class TVfhTesolinSoFormGroup : public TVfhPanelSoFormGroupT<TVfhTesolinTraits> {
    VEK_CLASS_IN(TVfhTesolinSoFormGroup, TVpsForm, "Vek.Hardware.Native.Tesolin.Presentation.Form.Group")
    using Shape = TVfhPanelSoFormGroupT<TVfhTesolinTraits>;

public:
    static constexpr TIds Ids{22020, 22021, 22022, 22023, 22024, 22025, 22026};
    static void DefineConfigurations(TVfcStorageAbstractClient& client)
    {
        Shape::Store(client, Ids, VfhTesolinPanelModel());
    }
    // Caller's presentation transaction; the object as the manager knows it.
    // Unlike a wired panel's, a Tesolin group may be deleted from its form.
    TVfhTesolinSoFormGroup(TVpsFormManager& manager, std::uint8_t mode, TObject* instance)
        : Shape(manager, mode, instance, Ids)
    {
        VfhSetDeleteToolHidden(*this, false);
    }
};

} // namespace Vek
