/*
 * Builds tool bars as a tree of controls: bar, sections, groups and items, each paired with a
 * model instance that the presentation client holds. A constructor attaches the control to its
 * parent, adds the model and joins the parent's list, and destruction runs down the same lists.
 * Items also follow the current user's shortcut record in the domain client and copy its text into
 * their model. Model notifications come back the other way and end in OnClick or OnChange.
 * Handlers are bound to the control itself, so destructors end the subscriptions before the
 * members go.
 */
#include "Frameworks/PresentationServer/ToolBars.h"

#include <algorithm>

#include "Frameworks/Application/Classes/Users.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Core/Scripting/Builders.h"
#include "Frameworks/PresentationServer/Application.h"
#include "Frameworks/PresentationServer/Dialogs.h"
#include "Frameworks/PresentationServer/Editors.h"

namespace Vek {

namespace {

// Erases every entry equal to the child; a child that is not in the list changes nothing.
template <class T>
void Forget(std::vector<T*>& list, TVpsControl& child)
{
    // The child is half destroyed: compare as controls, never cast down.
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](T* entry) { return static_cast<TVpsControl*>(entry) == &child; }),
               list.end());
}

// Frees the children last first; each finds its parent dying and leaves the list alone.
template <class T>
void FreeAll(std::vector<T*>& list)
{
    while (!list.empty()) {
        // The entry leaves the list before its destructor runs, so the list never holds a freed
        // pointer. Children A, B, C go in the order C, B, A.
        T* child = list.back();
        list.pop_back();
        delete child;
    }
}

} // namespace

// ---------------------------------------------------------------------------
// TVpsToolBar

TVpsToolBar::TVpsToolBar(TVpsApplication& application) : TVpsControl(&application)
{
    // The client takes over the model; FModel is a plain pointer to it and must not be deleted
    // here.
    FModel = PresentationClient().AddInstance(std::make_unique<TVfpToolBar>());
    SetModel(FModel);
}

TVpsToolBar::~TVpsToolBar()
{
    // Marks the bar as dying first, so that the sections freed next do not call back into the list
    // being emptied.
    BeginDestroy();
    FreeAll(FSections);
}

void TVpsToolBar::ChildRemoved(TVpsControl& child)
{
    // A section deleted on its own has to leave the list, or the bar's destructor would delete it
    // a second time.
    Forget(FSections, child);
    TVpsControl::ChildRemoved(child);
}

// ---------------------------------------------------------------------------
// TVpsToolSection

TVpsToolSection::TVpsToolSection(TVpsToolBar& bar, std::string caption)
    : TVpsControl(bar.Application()), FBar(&bar)
{
    bar.AttachChild(*this);
    // The position is the count before this section joins the list: the first gets 0, the third
    // gets 2.
    auto model = std::make_unique<TVfpToolSection>(bar.Model(), static_cast<std::int32_t>(bar.FSections.size()), true);
    model->Caption = std::move(caption);
    FModel = PresentationClient().AddInstance(std::move(model));
    SetModel(FModel);
    // From here the bar frees the section, so sections are created with new and left to it.
    bar.FSections.push_back(this);
}

TVpsToolSection::~TVpsToolSection()
{
    BeginDestroy();
    FreeAll(FGroups);
}

void TVpsToolSection::ChildRemoved(TVpsControl& child)
{
    Forget(FGroups, child);
    TVpsControl::ChildRemoved(child);
}

// ---------------------------------------------------------------------------
// TVpsToolGroup

TVpsToolGroup::TVpsToolGroup(TVpsToolSection& section, bool placeLast)
    : TVpsControl(section.Application()), FSection(&section)
{
    section.AttachChild(*this);
    // A group placed last takes the fixed OrderLast but still counts in the list: an ordinary
    // group, a last one and another ordinary one get 0, OrderLast and 2.
    const std::int32_t order =
        placeLast ? TVfpToolGroup::OrderLast : static_cast<std::int32_t>(section.FGroups.size());
    FModel = PresentationClient().AddInstance(std::make_unique<TVfpToolGroup>(section.Model(), order));
    SetModel(FModel);
    section.FGroups.push_back(this);
}

TVpsToolGroup::~TVpsToolGroup()
{
    BeginDestroy();
    FreeAll(FItems);
}

void TVpsToolGroup::SetOrder(std::int32_t order)
{
    if (FModel->Order == order) return;
    FModel->Order = order;
    PresentationClient().UpdateInstance(FModel);
}

void TVpsToolGroup::ChildRemoved(TVpsControl& child)
{
    Forget(FItems, child);
    TVpsControl::ChildRemoved(child);
}

// ---------------------------------------------------------------------------
// TVpsToolItem

TVpsToolItem::TVpsToolItem(TVpsToolGroup& group, std::int32_t shortCutId)
    : TVpsControl(group.Application()), FGroup(&group), FShortCutId(shortCutId)
{
    group.AttachChild(*this);
    group.FItems.push_back(this);
    // The current user is asked for only when there is a domain client; without one the item is
    // built with no shortcut.
    TVfaUser* user = Application()->DomainClient() ? Application()->CurrentUser() : nullptr;
    if (shortCutId == 0 || !user) return;
    Resolve();
    // The user is watched even when Resolve found nothing, because a later change of the user's
    // shortcut list may bring a match.
    VpsSubscribeInstance(*Application()->DomainClient(), user, vfcInstanceChanged, 3,
                         TVfcNotificationHandler::Bind<&TVpsToolItem::OnUserChanged>(this), FUserChanged);
}

TVpsToolItem::~TVpsToolItem()
{
    BeginDestroy();
    EndShortCutSubscriptions();
    if (TVfcStorageAbstractClient* domain = Application()->DomainClient()) VfcUnsubscribe(FUserChanged, domain);
}

// Finds the shortcut by scanning all shortcut instances for the user's list and this item's id;
// the first match wins. It opens new subscriptions without ending old ones, so OnUserChanged ends
// them before calling it.
void TVpsToolItem::Resolve()
{
    TVfcStorageAbstractClient* domain = Application()->DomainClient();
    TVfaUser* user = Application()->CurrentUser();
    FShortCut = nullptr;
    if (!domain || !user || !user->ShortCutList) return;
    for (TObject* instance : domain->GetInstances(TVfaShortCut::StaticClassInfo())) {
        auto* shortCut = static_cast<TVfaShortCut*>(instance);
        if (shortCut->List == user->ShortCutList && shortCut->ShortCutId == FShortCutId) {
            FShortCut = shortCut;
            break;
        }
    }
    // With no match there is nothing to watch; the next search comes from OnUserChanged.
    if (!FShortCut) return;
    VpsSubscribeInstance(*domain, FShortCut, vfcInstanceChanged, 3,
                         TVfcNotificationHandler::Bind<&TVpsToolItem::OnShortCutChanged>(this), FShortCutChanged);
    VpsSubscribeInstance(*domain, FShortCut, vfcInstanceDestroyed, 3,
                         TVfcNotificationHandler::Bind<&TVpsToolItem::OnShortCutDestroyed>(this),
                         FShortCutDestroyed);
}

void TVpsToolItem::EndShortCutSubscriptions()
{
    if (TVfcStorageAbstractClient* domain = Application()->DomainClient()) {
        VfcUnsubscribe(FShortCutChanged, domain);
        VfcUnsubscribe(FShortCutDestroyed, domain);
    }
}

std::string TVpsToolItem::ShortCutText() const { return FShortCut ? FShortCut->ShortCut : std::string(); }

void TVpsToolItem::UpdateText()
{
    TVfpToolItem* model = Model();
    // The base constructor subscribes before the derived constructor adds the model, so a
    // notification may find none yet.
    if (!model) return;
    std::string text = ShortCutText();
    if (model->ShortCut == text) return;
    TVfcStorageAbstractClient& client = PresentationClient();
    // The call comes from a domain notification, so the presentation transaction is opened here
    // rather than expected from the caller.
    VfcInTransaction(client, [&] {
        model->ShortCut = std::move(text);
        client.UpdateInstance(model);
    });
}

void TVpsToolItem::OnShortCutChanged(TObject*, const TVfcNotification&) { UpdateText(); }

void TVpsToolItem::OnShortCutDestroyed(TObject*, const TVfcNotification&)
{
    // The record is going away: its subscriptions end and the pointer is cleared first, so that
    // UpdateText reads an empty text instead of the dying record.
    EndShortCutSubscriptions();
    FShortCut = nullptr;
    UpdateText();
}

void TVpsToolItem::OnUserChanged(TObject*, const TVfcNotification&)
{
    TVfaUser* user = Application()->CurrentUser();
    // Other changes to the user keep the current shortcut. If the user moves from list A to list
    // B, the shortcut still points to A, the test fails and the search runs again in B.
    if (FShortCut && user && FShortCut->List == user->ShortCutList) return;
    EndShortCutSubscriptions();
    Resolve();
    UpdateText();
}

void TVpsToolItem::SetHint(const std::string& hint)
{
    // This setter and the two below use the model without a null test and open no transaction, so
    // they are for use after the derived constructor has inserted the model.
    TVfpToolItem* model = Model();
    if (model->Hint == hint) return;
    model->Hint = hint;
    PresentationClient().UpdateInstance(model);
}

void TVpsToolItem::SetIcon(TVfpIcon* icon)
{
    TVfpToolItem* model = Model();
    if (model->Icon == icon) return;
    model->Icon = icon;
    PresentationClient().UpdateInstance(model);
}

void TVpsToolItem::SetOrder(std::int32_t order)
{
    TVfpToolItem* model = Model();
    if (model->Order == order) return;
    model->Order = order;
    PresentationClient().UpdateInstance(model);
}

// ---------------------------------------------------------------------------
// TVpsToolButton

TVpsToolButton::TVpsToolButton(TVpsToolGroup& group, std::string caption, TVfpIcon* icon, std::string hint,
                               std::int32_t shortCutId, bool showCaption)
    : TVpsToolItem(group, shortCutId)
{
    // The model is inserted first because the click subscription matches events whose Button is
    // this very model.
    auto* model = InsertModel(std::make_unique<TVfpToolButton>(group.Model()), std::move(caption), icon,
                              std::move(hint), showCaption);
    // Every origin: a click committed by any client reaches the handler.
    VpsSubscribeCreated(PresentationClient(), TVfpToolButtonClickEvent::StaticClassInfo(), "Button", model, 3,
                        TVfcNotificationHandler::Bind<&TVpsToolButton::OnClickEvent>(this), FClicks);
}

TVpsToolButton::~TVpsToolButton()
{
    BeginDestroy();
    // Clicks are cut off before the confirmation is freed, so none can arrive for a half destroyed
    // button.
    VfcUnsubscribe(FClicks, &PresentationClient());
    FConfirmation.reset();
}

TVfpDialogConfirmation* TVpsToolButton::Confirmation() const
{
    return FConfirmation ? FConfirmation->Model() : nullptr;
}

// An empty text removes the confirmation. Another text is written into the existing dialog model,
// or creates the dialog on first use; an equal text writes nothing.
void TVpsToolButton::SetConfirmation(const std::string& text)
{
    TVfcStorageAbstractClient& client = PresentationClient();
    if (text.empty()) {
        if (FConfirmation) VfcInTransaction(client, [&] { FConfirmation.reset(); });
        return;
    }
    VfcInTransaction(client, [&] {
        if (FConfirmation) {
            TVfpDialogConfirmation* model = FConfirmation->Model();
            // Leaves only the lambda; the transaction around it still ends normally.
            if (model->Message == text) return;
            model->Message = text;
            client.UpdateInstance(model);
            return;
        }
        FConfirmation = std::make_unique<TVpsDialogConfirmation>(
            *Application(), text, vfpMessageWarning, vfpButtonsYesNo, vfpDefaultNo,
            TVpsDialogResultEvent::Bind<&TVpsToolButton::OnConfirmed>(this));
    });
}

void TVpsToolButton::OnClickEvent(TObject*, const TVfcNotification& notification)
{
    TVfcStorageAbstractClient& client = PresentationClient();
    VfcInTransaction(client, [&] {
        // The click event is a stored instance that serves as a message, so it is deleted once
        // received.
        client.DeleteInstance(notification.Instance);
        // With a confirmation set, OnClick is not called here but waits for the answer in
        // OnConfirmed.
        if (FConfirmation) FConfirmation->Execute();
        else if (OnClick) OnClick(this);
    });
}

void TVpsToolButton::OnConfirmed(TVpsDialogConfirmation*, std::uint8_t result)
{
    // Runs even when the tool was disabled while it asked: what changed
    // meanwhile (a device's line that dropped) is the handler's to find and
    // to tell, rather than a "Да" that does nothing without a word.
    if (OnClick && (result == vfpResultAccepted || result == vfpResultYes)) OnClick(this);
}

// ---------------------------------------------------------------------------
// TVpsToolBoolean

TVpsToolBoolean::TVpsToolBoolean(TVpsToolGroup& group, std::string caption, TVfpIcon* icon, std::string hint,
                                 std::int32_t shortCutId, bool showCaption)
    : TVpsToolItem(group, shortCutId)
{
    auto* model = InsertModel(std::make_unique<TVfpToolBoolean>(group.Model()), std::move(caption), icon,
                              std::move(hint), showCaption);
    // SetChecked calls OnChange itself, so this subscription asks for fewer origins than the click
    // one, which takes every origin with 3.
    VpsSubscribeInstance(PresentationClient(), model, vfcInstanceChanged, 2,
                         TVfcNotificationHandler::Bind<&TVpsToolBoolean::OnModelChanged>(this), FModelChanged);
}

TVpsToolBoolean::~TVpsToolBoolean()
{
    BeginDestroy();
    VfcUnsubscribe(FModelChanged, &PresentationClient());
}

void TVpsToolBoolean::SetChecked(bool checked)
{
    TVfpToolBoolean* model = Boolean();
    // Setting the current value again neither updates the model nor calls OnChange.
    if (model->Value == checked) return;
    model->Value = checked;
    PresentationClient().UpdateInstance(model);
    if (OnChange) OnChange(this);
}

void TVpsToolBoolean::OnModelChanged(TObject*, const TVfcNotification&)
{
    // The transaction spans the whole handler, so the presentation changes it makes are grouped
    // together.
    if (OnChange) VfcInTransaction(PresentationClient(), [&] { OnChange(this); });
}

// ---------------------------------------------------------------------------
// TVpsToolEditor

TVpsToolEditor::TVpsToolEditor(TVpsToolGroup& group, std::string caption, TVfpIcon* icon, std::string hint,
                               std::int32_t shortCutId, bool showCaption)
    : TVpsToolItem(group, shortCutId)
{
    auto model = std::make_unique<TVfpToolEditor>(group.Model());
    // The value starts as an accessor over an empty string, so the model is never stored without
    // one.
    model->Value = TVfcDataAccessorString::FromValue(std::string());
    auto* stored = InsertModel(std::move(model), std::move(caption), icon, std::move(hint), showCaption);
    VpsSubscribeInstance(PresentationClient(), stored, vfcInstanceChanged, 2,
                         TVfcNotificationHandler::Bind<&TVpsToolEditor::OnModelChanged>(this), FModelChanged);
}

TVpsToolEditor::~TVpsToolEditor()
{
    BeginDestroy();
    VfcUnsubscribe(FModelChanged, &PresentationClient());
    // The editor leaves its descriptor to a dying owner, but the model only
    // refers to it: the descriptor goes here.
    if (FEditor) VpsDeleteModel(PresentationClient(), FEditor->GetModel());
    FEditor.reset();
}

void TVpsToolEditor::SetEditor(std::unique_ptr<TVpsEditor> editor)
{
    // The caller passed the editor already held here. Two owners would free it twice, so the
    // argument gives up its claim and FEditor keeps it.
    if (editor && editor.get() == FEditor.get()) {
        editor.release();
        return;
    }
    if (!editor && !FEditor) return;
    TVfpToolEditor* model = Editor();
    // The descriptor is read before the editor is moved from; a null editor gives a null
    // descriptor, which clears the model's reference.
    TVfpEditor* descriptor = editor ? editor->GetModel() : nullptr;
    // The descriptor leaves the model before its editor goes.
    if (model->Editor != descriptor) {
        model->Editor = descriptor;
        PresentationClient().UpdateInstance(model);
    }
    // The assignment frees the previous editor, which the model no longer refers to by now.
    FEditor = std::move(editor);
}

void TVpsToolEditor::OnModelChanged(TObject*, const TVfcNotification&)
{
    if (OnChange) VfcInTransaction(PresentationClient(), [&] { OnChange(this); });
}

// ---------------------------------------------------------------------------
// TVpsTooledControl

TVpsTooledControl::TVpsTooledControl(TVpsApplication& application)
    : TVpsSplitterCustom(application, 1, 0, false)
{
    auto bar = std::make_unique<TVpsToolBar>(application);
    // The raw pointer is kept before ownership moves to the splitter, since the section below
    // still needs the bar.
    FToolBar = bar.get();
    SetFirstControl(std::move(bar));
    // Not a leak: the section's constructor enters it in the bar's list, and the bar frees it.
    FSection = new TVpsToolSection(*FToolBar, std::string());
}

} // namespace Vek
