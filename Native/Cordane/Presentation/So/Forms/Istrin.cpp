/*
 * Keeps the two zone-range lines of a receiver's card in step with the module's UseOption. The
 * constructor sets them once and subscribes to changes, a change of the option sets them again,
 * and ReleaseContent ends the subscription.
 */
#include "Native/Cordane/Presentation/So/Forms/Istrin.h"

#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Core/Scripting/Builders.h"
#include "Frameworks/PresentationServer/Application.h"
#include "Frameworks/PresentationServer/Grids.h"
#include "Native/Conventional/Presentation/So/FormParts.h"
#include "Native/Cordane/Application/Cordane.h"
#include "Native/Cordane/Presentation/So/Forms.h"

namespace Vek {

TVfhCordaneSoFormIstrin::TVfhCordaneSoFormIstrin(TVpsFormManager& manager, std::uint8_t mode, TObject* instance)
    : TVfhNativeSoForm(manager, instance, mode, TVfhCordaneSoForms::ModuleBar, TVfhCordaneSoForms::ModuleItem,
                       TVfhCordaneSoForms::IstrinGrid)
{
    FModule = VfhCheckedCast<TVfhCordaneExpansionIstrin>(Instance());
    // Needs FModule, which SetZoneRange dereferences; this call covers the state at opening,
    // before any notification arrives.
    SetZoneRange();
    VpsSubscribeInstance(*Application()->DomainClient(), FModule, vfcInstanceChanged, 3,
                         TVfcNotificationHandler::Bind<&TVfhCordaneSoFormIstrin::OnModuleChanged>(this),
                         FModuleChanged);
}

void TVfhCordaneSoFormIstrin::SetZoneRange()
{
    if (!Report()) return;
    // Only UseOption 1 shows the range; with 0 or 2, for instance, both lines are hidden.
    const bool zones = FModule->UseOption == 1;
    VfhSetCardLineVisible(*Report(), "$.[FirstZoneId]", zones);
    VfhSetCardLineVisible(*Report(), "$.[LastZoneId]", zones);
}

void TVfhCordaneSoFormIstrin::OnModuleChanged(TObject*, const TVfcNotification& notification)
{
    auto* old = static_cast<TVfcInstanceCopy*>(notification.OldCopy);
    // With an old copy, an unchanged UseOption ends the work here. Without one a change can't be
    // ruled out, so the lines are set anyway.
    if (old) {
        const TVfcMetadataAttribute* option =
            Application()->DomainClient()->Catalogue().GetMetadata(FModule)->GetAttributeByName("UseOption");
        if (option->ReadCopy(*old).Equals(option->Read(FModule))) return;
    }
    VfcInTransaction(PresentationClient(), [&] { SetZoneRange(); });
}

void TVfhCordaneSoFormIstrin::ReleaseContent()
{
    // Unsubscribes before the base releases the content, so that no later notification works on a
    // released report.
    if (Application() && Application()->DomainClient())
        VfcUnsubscribe(FModuleChanged, Application()->DomainClient());
    TVfhNativeSoForm::ReleaseContent();
}

} // namespace Vek
