#pragma once
// The wireless-zone receiver's form: the generic module form whose zone
// range shows only while the module serves zones (unit
// Vek.Hardware.Native.Cordane.Presentation.So.Forms.Istrin).
#include <cstdint>

#include "Native/Conventional/Presentation/So/Forms.h"

namespace Vek {

class TVfhCordaneExpansionIstrin;

class TVfhCordaneSoFormIstrin : public TVfhNativeSoForm {
    VEK_CLASS_IN(TVfhCordaneSoFormIstrin, TVfhNativeSoForm, "Vek.Hardware.Native.Cordane.Presentation.So.Forms.Istrin")
public:
    // Caller's presentation transaction; the module as the manager knows it.
    TVfhCordaneSoFormIstrin(TVpsFormManager& manager, std::uint8_t mode, TObject* instance);

protected:
    void ReleaseContent() override;

private:
    void SetZoneRange();
    void OnModuleChanged(TObject*, const TVfcNotification& notification);

    TVfhCordaneExpansionIstrin* FModule = nullptr;
    TVfcSubscription FModuleChanged;
};

} // namespace Vek
