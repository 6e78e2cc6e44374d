#pragma once
// The form of a zone: its card and the card of its type's attributes (unit Vek.Hardware.Native.Cordane.Presentation.So.Forms.Zone).
#include <cstdint>

#include "Frameworks/PresentationServer/Forms.h"

namespace Vek {

class TVfcStorageAbstractClient;
class TVpsExplorerBar;
class TVpsGridReport;

class TVfhCordaneSoFormZone : public TVpsForm {
    VEK_CLASS_IN(TVfhCordaneSoFormZone, TVpsForm, "Vek.Hardware.Native.Cordane.Presentation.So.Forms.Zone")
public:
    enum : std::int32_t { Bar = 19310, GeneralItem = 19311, AttributesItem = 19312, GeneralGrid = 19313, ArmAttributesGrid = 19314, CommonAttributesGrid = 19315 };

    // Stores the form's default layout settings (the pane runs it while it is populated).
    static void DefineConfigurations(TVfcStorageAbstractClient& client);

    // Caller's presentation transaction; the object as the manager knows it.
    TVfhCordaneSoFormZone(TVpsFormManager& manager, std::uint8_t mode, TObject* instance);

    TVpsExplorerBar* ExplorerBar() const noexcept { return FExplorerBar; }
    // The attributes card; nil when the zone has no attributes object.
    TVpsGridReport* AttributesCard() const noexcept { return FAttributesCard; }

protected:
    void ReleaseContent() override;

private:
    void SetAttributesItem();
    void OnZoneChanged(TObject*, const TVfcNotification& notification);

    TVpsExplorerBar* FExplorerBar = nullptr;
    TVpsGridReport* FAttributesCard = nullptr;
    // The attributes object the item shows.
    TObject* FShownAttributes = nullptr;
    TVfcSubscription FZoneChanged;
};

} // namespace Vek
