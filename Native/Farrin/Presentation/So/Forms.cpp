/*
 * Builds the content of the forms for a Farrin panel and the objects it holds. Each constructor
 * works on Instance(), makes an explorer bar the form's content and hosts cards or lists in it
 * under fixed configuration ids, read-only in view mode. The output and zone forms also subscribe
 * to their object in the domain store and adjust what is shown in a presentation transaction when
 * it changes. Both give up the subscription and their raw pointers in ReleaseContent, after which
 * their handlers find no bar and return.
 */
#include "Native/Farrin/Presentation/So/Forms.h"

#include "Frameworks/Core/MetaContainers/InstanceFactory.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Core/Scripting/Builders.h"
#include "Frameworks/PresentationServer/Application.h"
#include "Frameworks/PresentationServer/Bars.h"
#include "Frameworks/PresentationServer/Grids.h"
#include "Frameworks/PresentationServer/Media.h"
#include "Native/Conventional/Presentation/So/FormParts.h"
#include "Native/Farrin/Application/Farrin.h"

namespace Vek {

namespace {

// The form's content: the bar of the stored setting.
TVpsExplorerBar* NewBar(TVpsForm& form, TVpsApplication& application, std::int32_t id)
{
    auto owned = std::make_unique<TVpsExplorerBar>(application, id);
    // Taken before the move empties the unique_ptr. The form owns the bar from then on, so the
    // returned pointer is good only as long as the form keeps this content.
    TVpsExplorerBar* bar = owned.get();
    form.SetContent(std::move(owned));
    return bar;
}

// For forms on things that are neither submitted nor deleted here: the settings, the group and the
// phone number page. The apply button may be absent, hence the test.
void HideSubmitAndDelete(TVpsForm& form)
{
    if (form.ApplyButton()) form.ApplyButton()->SetHidden(true);
    VfhSetDeleteToolHidden(form, true);
}

} // namespace

// ---------------------------------------------------------------- settings

TVfhFarrinSoFormSettings::TVfhFarrinSoFormSettings(TVpsFormManager& manager, std::uint8_t mode, TObject* device)
    : TVpsForm(manager, device, mode)
{
    // Uses Instance() and not the device argument, because a form that edits and then applies
    // works on its own copy. The GPRS and GSM cards below take their objects from that same panel.
    auto* panel = VfhCheckedCast<TVfhFarrin>(Instance());
    TVpsExplorerBar* bar = NewBar(*this, *Application(), Bar);
    const bool readOnly = mode == ModeView;
    VfhHostCard(*bar, GeneralItem, GeneralGrid, panel, readOnly);
    VfhHostCard(*bar, GprsItem, GprsGrid, panel->Gprs, readOnly);
    VfhHostCard(*bar, GsmItem, GsmGrid, panel->Gsm, readOnly);
    HideSubmitAndDelete(*this);
}

// ---------------------------------------------------------------- group

TVfhFarrinSoFormGroup::TVfhFarrinSoFormGroup(TVpsFormManager& manager, std::uint8_t mode, TObject* group)
    : TVpsForm(manager, group, mode)
{
    VFC_ASSERT(Instance() && Instance()->Is<TVfhFarrinGroup>());
    TVpsExplorerBar* bar = NewBar(*this, *Application(), Bar);
    VfhHostCard(*bar, GeneralItem, GeneralGrid, Instance(), mode == ModeView);
    HideSubmitAndDelete(*this);
}

// ---------------------------------------------------------------- output

TVfhFarrinSoFormOutput::TVfhFarrinSoFormOutput(TVpsFormManager& manager, std::uint8_t mode, TObject* output)
    : TVpsForm(manager, output, mode)
{
    // Only the delete tool goes; unlike the settings and group forms, this one leaves the apply
    // button alone.
    VfhSetDeleteToolHidden(*this, true);
    FOutput = VfhCheckedCast<TVfhFarrinOutput>(Instance());
    TVpsApplication& application = *Application();
    FExplorerBar = NewBar(*this, application, Bar);
    const bool readOnly = mode == ModeView;
    FCard = VfhHostCard(*FExplorerBar, GeneralItem, GeneralGrid, FOutput, readOnly);
    // Needs both FOutput and FCard, so it can only run after the card has been hosted.
    SetCardLines();
    TVfcStorageAbstractClient* client = application.DomainClient();
    // Both lists are hosted whatever the reaction type is. SetListItems merely hides or shows
    // them, so a change of type needs no rebuilding.
    VfhHostAssociations(
        *FExplorerBar, TroublesItem, TroublesGrid,
        TVfaEditorLookupAssociationItem::Create<TVfhEditorLookupFarrinOutputReactionTroubleItem>(client, FOutput),
        "ReactionTroublesType", "Output", FOutput, readOnly);
    VfhHostAssociations(
        *FExplorerBar, ZonesItem, ZonesGrid,
        TVfaEditorLookupAssociationItem::Create<TVfhEditorLookupAssociationFarrinOutputReactionZone>(client, FOutput),
        "ReactionZonesType", "Output", FOutput, readOnly);
    // The handler is bound to this form, so the subscription must not outlive it; ReleaseContent
    // ends it.
    VpsSubscribeInstance(*client, FOutput, vfcInstanceChanged, 3,
                         TVfcNotificationHandler::Bind<&TVfhFarrinSoFormOutput::OnOutputChanged>(this),
                         FOutputChanged);
    // Looks up both list items by their configuration ids, so it has to come after the two calls
    // that host them.
    SetListItems();
}

// Shows just the card lines that the current reaction type uses. Class 1 has the troubles
// selection, class 2 the group flag, and class 3 the group flag and the zones selection. The three
// timing lines depend on the type itself: they are hidden for the beacon only.
void TVfhFarrinSoFormOutput::SetCardLines()
{
    const std::uint8_t reactionClass = VfhFarrin::ReactionClass(FOutput->ReactionType);
    const bool timing = FOutput->ReactionType != VfhFarrin::ReactionBeacon;
    VfhSetCardLineVisible(*FCard, "$.[ReactionTroublesType]", reactionClass == 1);
    VfhSetCardLineVisible(*FCard, "$.[ReactionGroupType]", reactionClass == 2 || reactionClass == 3);
    VfhSetCardLineVisible(*FCard, "$.[ReactionZonesType]", reactionClass == 3);
    for (const char* line : {"$.[Duration]", "$.[Inversed]", "$.[SignalType]"})
        VfhSetCardLineVisible(*FCard, line, timing);
}

// A list is shown when two things hold: the reaction class uses it and its selection refers to
// listed items. Class 3 with vfhListOnlyListed shows the zones and hides the troubles; class 3
// with vfhListAll hides both.
void TVfhFarrinSoFormOutput::SetListItems()
{
    const std::uint8_t reactionClass = VfhFarrin::ReactionClass(FOutput->ReactionType);
    auto listed = [](std::uint8_t kind) { return kind == vfhListOnlyListed || kind == vfhListAllButListed; };
    auto show = [&](std::int32_t item, bool visible) {
        FExplorerBar->ItemControlByConfigurationId(item)->SetHidden(!visible);
    };
    show(TroublesItem, reactionClass == 1 && listed(FOutput->ReactionTroublesType));
    show(ZonesItem, reactionClass == 3 && listed(FOutput->ReactionZonesType));
}

void TVfhFarrinSoFormOutput::OnOutputChanged(TObject*, const TVfcNotification& notification)
{
    // Both pointers are null once the content has been released, and then there is nothing left to
    // adjust.
    if (!FExplorerBar || !FCard) return;
    VfcInTransaction(PresentationClient(), [&] {
        // The card lines depend on ReactionType alone, so they are redone only when it changed.
        // The list items also depend on the two selections and are redone on every notification.
        const bool reactionChanged =
            VfhAttributeChanged(*Application()->DomainClient(), FOutput, notification, "ReactionType");
        if (reactionChanged) SetCardLines();
        SetListItems();
    });
}

void TVfhFarrinSoFormOutput::ReleaseContent()
{
    // Ends the notifications first, then clears the pointers, and only then lets the base class
    // release the bar and card they point to.
    if (Application() && Application()->DomainClient())
        VfcUnsubscribe(FOutputChanged, Application()->DomainClient());
    FCard = nullptr;
    FExplorerBar = nullptr;
    TVpsForm::ReleaseContent();
}

// ---------------------------------------------------------------- phone numbers

TVfhFarrinSoFormPhoneNumbers::TVfhFarrinSoFormPhoneNumbers(TVpsFormManager& manager, std::uint8_t mode,
                                                           TObject* device)
    : TVpsForm(manager, device, mode)
{
    TVpsApplication& application = *Application();
    TVpsExplorerBar* bar = NewBar(*this, application, Bar);
    const bool readOnly = mode == ModeView;
    struct TKind {
        const ClassInfo* Class;
        std::int32_t Grid, Item;
    };
    // One row for each class of phone number, pairing it with its grid and item ids; the loop
    // below hosts a list for each row.
    const TKind kinds[] = {
        {&TVfhFarrinPhoneNumberGsm::StaticClassInfo(), GsmGrid, GsmItem},
        {&TVfhFarrinPhoneNumberCallback::StaticClassInfo(), CallbackGrid, CallbackItem},
        {&TVfhFarrinPhoneNumberSms::StaticClassInfo(), SmsGrid, SmsItem},
    };
    // The lists show, and new numbers belong to, the device this page edits:
    // its own copy when it edits, then applies.
    for (const TKind& kind : kinds)
        VfhHostDeviceList(*bar, kind.Item, kind.Grid, *kind.Class, Instance(), readOnly);
    HideSubmitAndDelete(*this);
}

TVfpIcon* TVfhFarrinSoFormPhoneNumbers::GetIcon() const
{
    return Application()->ResourceIconManager().GetIcon("Vek.Hardware.Presentation.Common.PhoneNumbers", false);
}

// ---------------------------------------------------------------- user

TVfhFarrinSoFormUser::TVfhFarrinSoFormUser(TVpsFormManager& manager, std::uint8_t mode, TObject* user)
    : TVpsForm(manager, user, mode)
{
    VFC_ASSERT(Instance() && Instance()->Is<TVfhFarrinUser>());
    TVpsApplication& application = *Application();
    TVpsExplorerBar* bar = NewBar(*this, application, Bar);
    const std::int32_t id = static_cast<TVfhFarrinUser*>(Instance())->Id;
    const bool special = id == VfhFarrin::Admin || id == VfhFarrin::Engineer;
    // A special user is read-only even when the form is opened for editing. The flag goes to both
    // the card and the outputs list, so neither can be changed here.
    const bool readOnly = mode == ModeView || special;
    if (special) VfhSetDeleteToolHidden(*this, true);
    VfhHostCard(*bar, GeneralItem, GeneralGrid, Instance(), readOnly);
    VfhHostAssociations(*bar, OutputsItem, OutputsGrid,
                        TVfaEditorLookupAssociationItem::Create<TVfhEditorLookupAssociationFarrinUserOutputControl>(
                            application.DomainClient(), Instance()),
                        "OutputsControlType", "User", Instance(), readOnly);
}

// ---------------------------------------------------------------- zone

TVfhFarrinSoFormZone::TVfhFarrinSoFormZone(TVpsFormManager& manager, std::uint8_t mode, TObject* zone)
    : TVpsForm(manager, zone, mode)
{
    // The static casts to TVfhFarrinZone in the methods below rely on this check.
    VFC_ASSERT(Instance() && Instance()->Is<TVfhFarrinZone>());
    FExplorerBar = NewBar(*this, *Application(), Bar);
    VfhHostCard(*FExplorerBar, GeneralItem, GeneralGrid, Instance(), mode == ModeView);
    // Comes before the subscription so that FShownAttributes is already set when the first
    // notification compares against it.
    SetAttributesItem();
    VpsSubscribeInstance(*Application()->DomainClient(), Instance(), vfcInstanceChanged, 3,
                         TVfcNotificationHandler::Bind<&TVfhFarrinSoFormZone::OnZoneChanged>(this), FZoneChanged);
}

// Hosts the card for the zone's current attributes, at first and again after each replacement. The
// zone type chooses the grid: the arm grid for VfhZoneTypeArm, the common grid otherwise.
// FShownAttributes remembers which object is on view.
void TVfhFarrinSoFormZone::SetAttributesItem()
{
    auto* zone = static_cast<TVfhFarrinZone*>(Instance());
    FShownAttributes = zone ? zone->Attributes : nullptr;
    FAttributesCard = VfhHostZoneAttributes(*FExplorerBar, AttributesItem, FShownAttributes,
                                            zone && zone->ZoneType == VfhZoneTypeArm, ArmAttributesGrid,
                                            CommonAttributesGrid, Mode() == ModeView);
}

void TVfhFarrinSoFormZone::OnZoneChanged(TObject*, const TVfcNotification&)
{
    auto* zone = static_cast<TVfhFarrinZone*>(Instance());
    // Most edits of a zone leave its attributes object in place, and the card then stays as it is.
    // A new type brings a new object, even when the class is the same, and the differing pointer
    // leads to a new card.
    if (!zone || !FExplorerBar || zone->Attributes == FShownAttributes) return;
    VfcInTransaction(PresentationClient(), [&] { SetAttributesItem(); });
}

void TVfhFarrinSoFormZone::ReleaseContent()
{
    TVpsForm::ReleaseContent();
    if (Application() && Application()->DomainClient()) VfcUnsubscribe(FZoneChanged, Application()->DomainClient());
    FAttributesCard = nullptr;
    FExplorerBar = nullptr;
}

} // namespace Vek
