/*
 * Builds the zone form and keeps its second card in step with the zone. The constructor hosts the
 * general card, and SetAttributesItem hosts the card of the zone's current Attributes object and
 * remembers that object. OnZoneChanged rebuilds the card only when the zone has a different
 * Attributes object.
 */
#include "Native/Cordane/Presentation/So/Forms/Zone.h"

#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Core/Scripting/Builders.h"
#include "Frameworks/PresentationServer/Application.h"
#include "Frameworks/PresentationServer/Bars.h"
#include "Frameworks/PresentationServer/Grids.h"
#include "Native/Conventional/Presentation/So/FormParts.h"
#include "Native/Cordane/Application/Cordane.h"

namespace Vek {

TVfhCordaneSoFormZone::TVfhCordaneSoFormZone(TVpsFormManager& manager, std::uint8_t mode, TObject* instance)
    : TVpsForm(manager, instance, mode)
{
    auto owned = std::make_unique<TVpsExplorerBar>(*Application(), Bar);
    FExplorerBar = owned.get();
    SetContent(std::move(owned));
    VfhHostCard(*FExplorerBar, GeneralItem, GeneralGrid, Instance(), mode == ModeView);
    SetAttributesItem();
    // Subscribed last, when the bar and the remembered attributes that the handler reads are
    // already set.
    VpsSubscribeInstance(*Application()->DomainClient(), Instance(), vfcInstanceChanged, 3,
                         TVfcNotificationHandler::Bind<&TVfhCordaneSoFormZone::OnZoneChanged>(this), FZoneChanged);
}

void TVfhCordaneSoFormZone::SetAttributesItem()
{
    auto* zone = static_cast<TVfhCordaneZone*>(Instance());
    FShownAttributes = zone ? zone->Attributes : nullptr;
    // The arm flag accompanies both grid ids, one for arm zones and one for the rest; without a
    // zone it is false.
    FAttributesCard = VfhHostZoneAttributes(*FExplorerBar, AttributesItem, FShownAttributes,
                                            zone && zone->ZoneType == VfhZoneTypeArm, ArmAttributesGrid,
                                            CommonAttributesGrid, Mode() == ModeView);
}

void TVfhCordaneSoFormZone::OnZoneChanged(TObject*, const TVfcNotification&)
{
    auto* zone = static_cast<TVfhCordaneZone*>(Instance());
    // An edit that leaves the same Attributes object in place needs no new card.
    if (!zone || !FExplorerBar || zone->Attributes == FShownAttributes) return;
    VfcInTransaction(PresentationClient(), [&] { SetAttributesItem(); });
}

void TVfhCordaneSoFormZone::ReleaseContent()
{
    // Ends notifications before the pointers used by the handler are cleared.
    if (Application() && Application()->DomainClient()) VfcUnsubscribe(FZoneChanged, Application()->DomainClient());
    FAttributesCard = nullptr;
    FExplorerBar = nullptr;
    TVpsForm::ReleaseContent();
}

} // namespace Vek
