/*
 * Edits a receiver's settings on cards in an explorer bar, with the RS232 and dial-up items shown
 * according to the protocol. The constructor builds all the cards, sets the visibility once and
 * then subscribes to changes of the receiver. Each notification sets the visibility again, until
 * ReleaseContent ends the subscription.
 */
#include "Native/Carvex/Presentation/So/Forms/Settings.h"

#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Core/Scripting/Builders.h"
#include "Frameworks/PresentationServer/Application.h"
#include "Frameworks/PresentationServer/Media.h"
#include "Frameworks/PresentationServer/Bars.h"
#include "Frameworks/PresentationServer/Grids.h"
#include "Frameworks/PresentationServer/Objects.h"
#include "Native/Carvex/Application/Carvex.h"
#include "Native/Conventional/Presentation/So/FormParts.h"

namespace Vek {

TVfhCarvexSoFormSettings::TVfhCarvexSoFormSettings(TVpsFormManager& manager, std::uint8_t mode, TObject* receiver)
    : TVpsForm(manager, receiver, mode)
{
    // Edits go to the store as they are made: nothing to apply.
    if (ApplyButton()) ApplyButton()->SetHidden(true);
    VfhSetDeleteToolHidden(*this, true);
    auto* carvex = VfhCheckedCast<TVfhCarvex>(Instance());
    TVpsApplication& application = *Application();
    const bool readOnly = mode == ModeView;
    auto owned = std::make_unique<TVpsExplorerBar>(application, Bar);
    FBar = owned.get();
    SetContent(std::move(owned));
    VfhHostCard(*FBar, GeneralItem, GeneralGrid, carvex, readOnly);
    // Both bridge cards are built whatever the protocol, so a later change of protocol only has to
    // hide one and show the other.
    VfhHostCard(*FBar, RS232Item, RS232Grid, carvex->RS232, readOnly);
    VfhHostCard(*FBar, DialupItem, DialupGrid, carvex->Dialup, readOnly);
    ShowBridgeItems();
    VpsSubscribeInstance(*application.DomainClient(), carvex, vfcInstanceChanged, 3,
                         TVfcNotificationHandler::Bind<&TVfhCarvexSoFormSettings::OnReceiverChanged>(this),
                         FReceiverChanged);
}

TVfpIcon* TVfhCarvexSoFormSettings::GetIcon() const
{
    return Application()->ResourceIconManager().GetIcon("Vek.Hardware.Application.Communicator",
                                                        EditState() == Modified || EditState() == Invalid);
}

void TVfhCarvexSoFormSettings::ShowBridgeItems()
{
    auto* carvex = static_cast<TVfhCarvex*>(Instance());
    if (!FBar || !carvex) return;
    // Protocol 2 shows RS232 and hides dial-up, 1 does the reverse, and any other value hides
    // both.
    FBar->ItemControlByConfigurationId(RS232Item)->SetHidden(carvex->Protocol != ProtocolRS232);
    FBar->ItemControlByConfigurationId(DialupItem)->SetHidden(carvex->Protocol != ProtocolDialup);
}

void TVfhCarvexSoFormSettings::OnReceiverChanged(TObject*, const TVfcNotification&)
{
    // The constructor runs in its caller's presentation transaction; a notification from the
    // domain store opens one here.
    VfcInTransaction(PresentationClient(), [&] { ShowBridgeItems(); });
}

void TVfhCarvexSoFormSettings::ReleaseContent()
{
    // Unsubscribed before the bar pointer is cleared and the base releases the content, so that
    // later changes of the receiver do not call this form.
    if (Application() && Application()->DomainClient()) VfcUnsubscribe(FReceiverChanged, Application()->DomainClient());
    FBar = nullptr;
    TVpsForm::ReleaseContent();
}

} // namespace Vek
