#include "Frameworks/PresentationServer/Forms.h"

#include "Frameworks/PresentationServer/DeleteQuestions.h"

#include "Frameworks/Application/Classes/Objects.h"
#include "Frameworks/Core/MetaContainers/InstanceFactory.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Core/Metadata/Validation.h"
#include "Frameworks/Core/Metadata/ValidationText.h"
#include "Frameworks/Core/Scripting/Builders.h"
#include "Frameworks/PresentationServer/Application.h"
#include "Frameworks/PresentationServer/Bars.h"
#include "Frameworks/PresentationServer/Dialogs.h"
#include "Frameworks/PresentationServer/EditControls.h"
#include "Frameworks/PresentationServer/Media.h"
#include "Frameworks/PresentationServer/SystemMessages.h"

namespace Vek {

namespace {

constexpr const char* UnsavedQuestion = "На форме есть несохраненные изменения.\n\rCохранить?";
constexpr const char* InvalidQuestion = "Некоторые некорректные данные не могут быть сохранены.\n\rЗакрыть форму?";
constexpr const char* ApplyHeldBack =
    "Изменения не применены: в конфигурации есть некорректные данные. Исправьте их и примените изменения еще раз.";

TVfpIcon* ToolIcon(TVpsApplication& application, const char* id)
{
    return application.ResourceIconManager().GetIcon(id, false);
}

// Points every reference of a new object to an object of the main client at
// that object's copy in the private client.
void RedirectReferences(TVfcStorageAbstractClient& main, TVfcStorageAbstractClient& own, TObject* instance)
{
    TVfcMetadataClass* metaClass = own.Catalogue().GetMetadata(instance);
    for (TVfcMetadataAttribute* attribute : metaClass->ObjectAttributes()) {
        TVfcDataContainer value = attribute->Read(instance);
        if (value.Kind != vfcKindInstance) continue;
        TObject* target = std::get<TObject*>(value.Value);
        if (!target || !main.ContainsInstance(target)) continue;
        // Not stored yet: the field is written as it is.
        attribute->Accessor().Write(instance, TVfcDataAccessorInstance::FromValue(own.TranslateInstance(target, &main)));
    }
}

// The user as the store holds it: a caching client's user is its own copy,
// which another client cannot copy again.
TVfcUser* StoredUser(TVfcStorageAbstractClient& client)
{
    TVfcUser* user = client.GetUser();
    if (user && client.Is<TVfcStorageCachingClient>())
        if (TObject* stored = static_cast<TVfcStorageCachingClient&>(client).Slave().GetMasterInstance(user))
            return static_cast<TVfcUser*>(stored);
    return user;
}

bool HoldsUnstoredChanges(const TVfcStorageAbstractClient& client)
{
    return client.Is<TVfcStorageCachingClient>() && client.State() != TVfcStorageAbstractClient::vfcClientClean;
}

} // namespace

// ---------------------------------------------------------------------------
// TVpsForm

TVpsForm::TVpsForm(TVpsFormManager& manager, TObject* instance, std::uint8_t mode)
    : TVpsTooledControl(manager.Application()), FMode(mode), FFormManager(&manager)
{
    TVpsApplication& main = manager.Application();
    VFC_ASSERT(main.DomainClient());
    TVfcStorageAbstractClient& mainClient = *main.DomainClient();
    const auto restriction = TVpsReferenceRestrictionEvent::Bind<&TVpsForm::ReferenceRestriction>(this);
    // A caching client holding changes the store has not taken (values a rule
    // refused, held until mended) shows what a client of the form's own,
    // which copies the store, would not: the form edits on it, each change
    // at once, rather than show and apply a stale copy.
    if (mode == ModeEdit && HoldsUnstoredChanges(mainClient)) FMode = mode = ModeEditImmediate;
    if (mode != ModeView) {
        // Edit-then-apply holds its changes in a client of its own until
        // "Применить", whatever the manager's client is: on the manager's
        // caching client they would reach the store as typed, and the form
        // would never learn that it holds any.
        if (mainClient.Is<TVfcStorageCachingClient>() && mode != ModeEdit) {
            TVpsApplication::CreateChild(*this, main, mainClient, false, restriction);
        } else {
            auto own = std::make_unique<TVfcStorageCachingClient>(
                *mainClient.Storage(), TVfcStorageAbstractClient::vfcClientNotifiedAfterCommit, StoredUser(mainClient),
                mode == ModeEditImmediate,
                TVfcMetadataValidationTree::TChangeEvent::Bind<&TVpsForm::ValidationChanged>(this), this);
            FOwnClient = own.get();
            FOwnClient->OnStateChanged = Delegate<void(TVfcStorageAbstractClient*)>::Bind<&TVpsForm::EditStateReported>(this);
            FOwnClient->OnApplied = Delegate<void(TVfcStorageCachingClient*)>::Bind<&TVpsForm::Applied>(this);
            TVpsApplication::CreateChild(*this, main, *own.release(), true, restriction);
        }
    }
    TVpsApplication& application = *Application();
    TVfcStorageAbstractClient& client = *application.DomainClient();

    if (mode != ModeView) {
        FLeftGroup = new TVpsToolGroup(Section());
        if (mode == ModeEdit) {
            FApplyButton = new TVpsToolButton(*FLeftGroup, "Применить",
                                              ToolIcon(application, "Vek.PresentationServer.Forms.Common.ToolButtonSubmit"),
                                              "Cохранить внесенные изменения", 101, true);
            FApplyButton->SetDisabled(true);
            FApplyButton->OnClick = TVpsNotifyEvent::Bind<&TVpsForm::OnApplyClick>(this);
        }
    }
    FRightGroup = new TVpsToolGroup(Section(), true);
    FPinToggle = new TVpsToolBoolean(*FRightGroup, "Закрепить",
                                     ToolIcon(application, "Vek.PresentationServer.Forms.Common.ToolButtonPin"),
                                     "Закрепить вкладку", 102, false);
    FPinToggle->OnChange = TVpsNotifyEvent::Bind<&TVpsForm::OnPinChange>(this);
    FCloseButton = new TVpsToolButton(*FRightGroup, "Закрыть",
                                      ToolIcon(application, "Vek.PresentationServer.Forms.Common.ToolButtonClose"),
                                      "Закрыть текущую вкладку", 103, false);
    FCloseButton->OnClick = TVpsNotifyEvent::Bind<&TVpsForm::OnCloseClick>(this);

    auto content = std::make_unique<TVpsSplitter>(application, 1, 0, false);
    FContentSplitter = content.get();
    SetSecondControl(std::move(content));

    if (instance) {
        if (mainClient.ContainsInstance(instance)) {
            WatchOriginal(instance);
            FInstance = FOwnClient ? main.TranslateInstance(instance, application) : instance;
        } else {
            // The form owns a new object from here, refused or not.
            std::unique_ptr<TObject> owned(instance);
            VFC_ASSERT(mode != ModeView);
            FIsNew = true;
            if (FOwnClient) {
                RedirectReferences(mainClient, client, instance);
                FNeedsRebind = true;
            }
            VfcInTransaction(client, [&] {
                FInstance = client.AddInstance(std::move(owned));
                TVfcInstanceFactory::InitializeAddedInstance(&client, FInstance);
            });
        }
    }

    if (mode != ModeView && FInstance && (client.GetInstanceRights(FInstance) & VpsRightDelete) != 0) {
        FDeleteButton = new TVpsToolButton(*FLeftGroup, "Удалить",
                                           ToolIcon(application, "Vek.PresentationServer.Forms.Common.ToolButtonDelete"),
                                           "Удалить текущий элемент", 0, true);
        FDeleteButton->OnClick = TVpsNotifyEvent::Bind<&TVpsForm::OnDeleteClick>(this);
        // The same question as the list's delete of the class, naming the
        // object as the list does: the stored object the list shows, not the
        // form's working copy of it.
        std::string addHint, deleteHint, deleteQuestion;
        TObject* shown = mainClient.ContainsInstance(instance) ? instance : FInstance;
        if (TVfaClassManagementStrings::Find(FInstance->GetClassInfo(), addHint, deleteHint, deleteQuestion))
            FDeleteButton->SetConfirmation(VpsNamedDeleteQuestion(deleteQuestion, mainClient.Catalogue(), shown));
    }
    if (FOwnClient && FInstance)
        VpsSubscribeInstance(client, FInstance, vfcInstanceDestroyed, 3,
                             TVfcNotificationHandler::Bind<&TVpsForm::OnInstanceRemoved>(this), FInstanceRemoved);
    // A new object added straight to the manager's client is watched there
    // like any other: its deletion must reach the form.
    if (!FOwnClient && FInstance && !FWatchedOriginal) WatchOriginal(FInstance);
}

void TVpsForm::Open()
{
    // A form that hid its apply tool offers no way to apply: it applies each
    // change itself rather than keep it until it closes and drop it then.
    if (FOwnClient && FApplyButton && FApplyButton->GetHidden()) FOwnClient->AutoApply = true;
    if (!ItemLink()) CreateItemLink(*FFormManager);
}

TVpsForm::~TVpsForm()
{
    // Only a form freed by hand (never opened) comes here unreleased, and
    // then only this class's release can run.
    if (!FReleased) {
        FReleased = true;
        RemoveClientHandlers();
        TVpsForm::ReleaseContent();
    }
    BeginDestroy();
}

void TVpsForm::Release()
{
    if (FReleased) return;
    FReleased = true;
    RemoveClientHandlers();
    ReleaseContent();
}

void TVpsForm::RemoveClientHandlers()
{
    if (!FOwnClient) return;
    FOwnClient->OnStateChanged = {};
    FOwnClient->OnApplied = {};
}

void TVpsForm::EndSubscriptions()
{
    if (TVfcStorageAbstractClient* own = Application()->DomainClient()) VfcUnsubscribe(FInstanceRemoved, own);
    if (TVfcStorageAbstractClient* main = FFormManager->Application().DomainClient()) {
        VfcUnsubscribe(FOriginalRemoved, main);
        VfcUnsubscribe(FOriginalChanged, main);
    }
    EndCloseQuestion();
}

void TVpsForm::ReleaseContent()
{
    EndSubscriptions();
    if (FContentSplitter) FContentSplitter->SetSecondControl(nullptr);
}

void TVpsForm::WatchOriginal(TObject* original)
{
    TVfcStorageAbstractClient& main = *FFormManager->Application().DomainClient();
    VFC_ASSERT(!FWatchedOriginal);
    FWatchedOriginal = original;
    VpsSubscribeInstance(main, original, vfcInstanceDestroyed, 3,
                         TVfcNotificationHandler::Bind<&TVpsForm::OnOriginalRemoved>(this), FOriginalRemoved);
    // A form that edits the object straight in the manager's client hears of
    // no edit state: its tab follows the object's changes (a new name) here.
    VpsSubscribeInstance(main, original, vfcInstanceChanged, 3,
                         TVfcNotificationHandler::Bind<&TVpsForm::OnOriginalChanged>(this), FOriginalChanged);
}

void TVpsForm::OnOriginalChanged(TObject*, const TVfcNotification&)
{
    if (!OnEditStateChanged) return;
    VfcInTransaction(PresentationClient(), [&] { OnEditStateChanged(this); });
}

void TVpsForm::SetContent(std::unique_ptr<TVpsControl> control)
{
    FContentSplitter->SetSecondControl(std::move(control));
}

TVpsControl* TVpsForm::Content() const { return FContentSplitter->SecondControl(); }

TVpsControl* TVpsForm::MessageArea() const { return FContentSplitter->FirstControl(); }

void TVpsForm::SetMessageArea(std::unique_ptr<TVpsControl> control)
{
    FContentSplitter->SetFirstControl(std::move(control));
}

bool TVpsForm::Pinned() const { return FPinToggle->GetChecked(); }


bool TVpsForm::CanCloseSilently() const
{
    return !Pinned() && (FEditState == Unchanged || FEditState == Replaced);
}

void TVpsForm::Activate()
{
    if (FFormManager->OnActivateForm) FFormManager->OnActivateForm(this);
}

void TVpsForm::Submit()
{
    // A client whose objects the store replaced holds edits of what is gone:
    // applying them would undo what replaced them.
    if (!FOwnClient || FOwnClient->State() == TVfcStorageAbstractClient::vfcClientOutOfStep) return;
    // While the manager's client holds changes the store has not taken, what
    // the form applies could meet them there and cut that client off: the
    // edits stay on the form until the configuration is mended.
    TVfcStorageAbstractClient* main = FFormManager->Application().DomainClient();
    if (main && HoldsUnstoredChanges(*main)) {
        VfcInTransaction(PresentationClient(), [&] {
            SetMessageArea(std::make_unique<TVpsStaticText>(*Application(), ApplyHeldBack, 3));
        });
        return;
    }
    FOwnClient->Apply();
}

void TVpsForm::OnPinChange(TObject*) { FCloseButton->SetDisabled(Pinned()); }

void TVpsForm::RequestClose()
{
    if (Pinned()) return;
    if (FEditState == Modified || FEditState == Invalid) {
        TVfcStorageAbstractClient& client = PresentationClient();
        VfcInTransaction(client, [&] {
            EndCloseQuestion();
            const bool modified = FEditState == Modified;
            auto question = std::make_unique<TVfpDialogConfirmation>();
            question->Message = modified ? UnsavedQuestion : InvalidQuestion;
            question->MessageType = vfpMessageWarning;
            question->Buttons = modified ? vfpButtonsYesNoCancel : vfpButtonsYesNo;
            question->DefaultButton = modified ? vfpDefaultYes : vfpDefaultNo;
            FCloseQuestion = client.AddInstance(std::move(question));
            VpsSubscribeCreated(client, TVfpDialogResultEvent::StaticClassInfo(), "Sender", FCloseQuestion, 2,
                                TVfcNotificationHandler::Bind<&TVpsForm::OnCloseAnswer>(this), FCloseAnswers);
            client.AddInstance(std::make_unique<TVfpDialogExecuteEvent>(FCloseQuestion));
        });
        return;
    }
    if (FFormManager->OnCloseForm) FFormManager->OnCloseForm(this);
}

void TVpsForm::EndCloseQuestion()
{
    TVfcStorageAbstractClient& client = PresentationClient();
    VfcUnsubscribe(FCloseAnswers, &client);
    if (FCloseQuestion) VpsDeleteModel(client, FCloseQuestion);
    FCloseQuestion = nullptr;
}

void TVpsForm::OnCloseAnswer(TObject*, const TVfcNotification& notification)
{
    auto* answer = static_cast<TVfpDialogResultEvent*>(notification.Instance);
    const std::uint8_t result = answer->Result;
    const bool unsaved = FCloseQuestion->Message == UnsavedQuestion;
    TVfcStorageAbstractClient& client = PresentationClient();
    VfcUnsubscribe(FCloseAnswers, &client);
    VfcInTransaction(client, [&] {
        client.DeleteInstance(answer);
        client.DeleteInstance(FCloseQuestion);
        FCloseQuestion = nullptr;
        bool close = false;
        if (unsaved && FEditState == Modified) {
            if (result == vfpResultYes) Submit();
            // Changes the apply could not take stay open with the reason.
            close = result != vfpResultCancelled && !(result == vfpResultYes && FEditState != Unchanged);
        } else if (!unsaved && FEditState == Invalid) {
            close = result == vfpResultYes;
        }
        // Nothing of the form is touched once it is closed.
        if (close && FFormManager->OnCloseForm) FFormManager->OnCloseForm(this);
    });
}

void TVpsForm::Delete()
{
    if (!FInstance) return;
    FDeleting = true;
    TObject* instances[] = {FInstance};
    Application()->DeleteInstances(instances);
}

std::string TVpsForm::GetTitle() const
{
    std::string title = GetCaption();
    if (!title.empty() || !FInstance) return title;
    // Named as the validation lines and the object's list name it, so that a
    // tab, a line and a row are seen to be one object.
    TVfcStorageAbstractClient* client = Application()->DomainClient();
    if (!client) return FInstance->ToString();
    return VfcValidationObjectName(client->Catalogue(), FInstance);
}

TVfpIcon* TVpsForm::GetIcon() const
{
    if (!FInstance) return nullptr;
    std::string id;
    if (!TVfaClassIconIds::FindIconId(FInstance->GetClassInfo(), id)) return nullptr;
    return Application()->ResourceIconManager().GetIcon(id, FEditState == Modified || FEditState == Invalid);
}

void TVpsForm::ShowNotice(const std::string& text, bool keepLeftGroup, std::uint8_t textType)
{
    if (FOwnClient) FOwnClient->OnApplied = {};
    FShowingPlan = false;
    ReleaseContent();
    for (TVpsToolGroup* group : Section().Groups())
        group->SetHidden(!(group == FRightGroup || (keepLeftGroup && group == FLeftGroup)));
    SetMessageArea(std::make_unique<TVpsStaticText>(*Application(), text, textType));
}

void TVpsForm::ShowLeftGroupAndContent(bool visible)
{
    if (FLeftGroup) FLeftGroup->SetHidden(!visible);
    if (TVpsControl* content = Content()) content->SetHidden(!visible);
}

void TVpsForm::EditStateReported(TVfcStorageAbstractClient* client)
{
    VfcInTransaction(PresentationClient(), [&] {
        FEditState = client->State();
        if (FApplyButton) FApplyButton->SetDisabled(!(FEditState == Modified || FEditState == Invalid));
        if (FEditState == Replaced) ShowNotice("Конфигурация была изменена, дальнейшее редактирование невозможно.", false, 2);
        if (OnEditStateChanged) OnEditStateChanged(this);
        EditStateChanged();
    });
}

void TVpsForm::Applied(TVfcStorageCachingClient*)
{
    if (FNeedsRebind && FInstance) {
        WatchOriginal(Application()->TranslateInstance(FInstance, FFormManager->Application()));
        FIsNew = false;
        FNeedsRebind = false;
    }
    AfterSubmit();
}

void TVpsForm::ValidationChanged(TVfcMetadataValidationTree* tree, const TVfcMetadataValidationMessage&,
                                 TVfcInstanceState)
{
    if (FShowingPlan) return;
    const std::string text = tree->GetMessageText(10);
    VfcInTransaction(PresentationClient(), [&] {
        if (text.empty()) SetMessageArea(nullptr);
        else SetMessageArea(std::make_unique<TVpsStaticText>(*Application(), text, 3));
    });
}

void TVpsForm::ReferenceRestriction(TObject*, std::span<TObject* const> instances,
                                    const TVfcReferenceDynArray& references)
{
    TVpsApplication& application = *Application();
    VfcInTransaction(PresentationClient(), [&] {
        auto area = std::make_unique<TVpsSplitter>(application, 1, 0, false);
        area->SetFirstControl(std::make_unique<TVpsStaticText>(
            application,
            "Удаление элемента невозможно по причине наличия связанных элементов.\n\rВыберите в таблице ниже тип "
            "действия для связанных элементов.",
            3));
        auto bar = std::make_unique<TVpsExplorerBar>(application, 0);
        auto* item = TVpsExplorerBarItem::Create(*bar, "Связанные элементы", nullptr);
        auto plan = std::make_unique<TVpsTooledGridRemovalPlan>(application, instances, references);
        plan->OnFinished = Delegate<void(TObject*, bool)>::Bind<&TVpsForm::PlanFinished>(this);
        plan->SetOccupyRestSpace(true);
        item->SetChild(std::move(plan));
        item->SetOccupyRestSpace(true);
        bar->SetOccupyRestSpace(true);
        area->SetSecondControl(std::move(bar));
        FShowingPlan = true;
        SetMessageArea(std::move(area));
        ShowLeftGroupAndContent(false);
    });
}

void TVpsForm::PlanFinished(TObject*, bool done)
{
    // Deleted with its object: the form shows the notice and goes with it.
    if (done && FDeleting) {
        FShowingPlan = false;
        return;
    }
    FDeleting = false;
    FShowingPlan = false;
    SetMessageArea(nullptr);
    ShowLeftGroupAndContent(true);
}

void TVpsForm::OnInstanceRemoved(TObject*, const TVfcNotification&)
{
    VfcInTransaction(PresentationClient(), [&] {
        // A deletion to apply keeps the apply tool; a new object never
        // stored leaves nothing to apply.
        ShowNotice(DeletedNotice(), !FIsNew, 2);
        if (FDeleteButton) FDeleteButton->SetDisabled(true);
        FInstance = nullptr;
    });
}

void TVpsForm::OnOriginalRemoved(TObject*, const TVfcNotification&)
{
    VfcInTransaction(PresentationClient(), [&] {
        // Only a deletion still to apply from the form's own client keeps its
        // apply tool; nothing else acting on the object stays.
        ShowNotice(DeletedNotice(), FDeleting && FOwnClient && FMode != ModeEditImmediate, 2);
        if (FDeleteButton) FDeleteButton->SetDisabled(true);
        FWatchedOriginal = nullptr;
        FInstance = nullptr;
    });
    VfcUnsubscribe(FOriginalChanged, FFormManager->Application().DomainClient());
}

// ---------------------------------------------------------------------------
// TVpsFormManager

TVpsFormManager::TVpsFormManager(TVpsObject& owner)
    : TVpsItemManagerWrapper(owner, TVpsItemControl::StaticClassInfo(), 0), FApplication(owner.Application())
{
    VFC_ASSERT(FApplication);
}

std::vector<TVpsForm*> TVpsFormManager::Forms() const
{
    std::vector<TVpsForm*> forms;
    for (TVpsItem* item : GetItems())
        if (TVpsControl* control = static_cast<TVpsItemControl*>(item)->Control())
            if (control->Is<TVpsForm>()) forms.push_back(static_cast<TVpsForm*>(control));
    return forms;
}

TVpsForm* TVpsFormManager::OpenFormFor(TObject* instance)
{
    TVpsForm* form = nullptr;
    for (TVpsForm* open : Forms())
        if (open->Instance() == instance || (instance && open->WatchedOriginal() == instance)) {
            form = open;
            break;
        }
    if (!form) {
        form = CreateFormFor(instance);
        if (form) form->Open();
    } else if (OnActivateForm) {
        OnActivateForm(form);
    }
    CloseSilentFormsBut(form);
    return form;
}

TVpsForm* TVpsFormManager::OpenFormById(std::int32_t id)
{
    for (TVpsForm* open : Forms())
        if (open->FFormId == id) {
            if (OnActivateForm) OnActivateForm(open);
            return open;
        }
    TVpsForm* form = CreateFormById(id);
    if (!form) return nullptr;
    form->FFormId = id;
    form->Open();
    return form;
}

void TVpsFormManager::CloseSilentForms() { CloseSilentFormsBut(nullptr); }

void TVpsFormManager::Clear()
{
    for (TVpsForm* form : Forms()) form->Release();
    TVpsItemManagerWrapper::Clear();
}

std::unique_ptr<TVpsItem> TVpsFormManager::RemoveItem(TVpsItem* item)
{
    // A form freed by its page finds its item in its own destruction: too
    // late for its release, which its closer ran.
    TVpsControl* control = static_cast<TVpsItemControl*>(item)->Control();
    if (control && control->Is<TVpsForm>() && !control->IsDestroying()) static_cast<TVpsForm*>(control)->Release();
    return TVpsItemManagerWrapper::RemoveItem(item);
}

void TVpsFormManager::CloseSilentFormsBut(const TVpsForm* keep)
{
    if (!AutoClose || !OnCloseForm) return;
    for (TVpsForm* form : Forms())
        if (form != keep && form->CanCloseSilently()) OnCloseForm(form);
}

// ---------------------------------------------------------------------------
// TVpsDetailPane

TVpsDetailPane::TVpsDetailPane(TVpsApplication& application, std::unique_ptr<TVpsFormManager> manager,
                               std::int32_t)
    : TVpsPageList(application, 0, AllowPagesReorder | AllowPagesAutoActivate | AllowMarkActivePage),
      FFormManager(std::move(manager))
{
    VFC_ASSERT(FFormManager);
    FFormManager->OnItemAdded = TVpsItemEvent::Bind<&TVpsDetailPane::FormOpened>(this);
    FFormManager->OnActivateForm = Delegate<void(TVpsForm*)>::Bind<&TVpsDetailPane::ActivateForm>(this);
    FFormManager->OnCloseForm = Delegate<void(TVpsForm*)>::Bind<&TVpsDetailPane::CloseForm>(this);
}

TVpsDetailPane::~TVpsDetailPane()
{
    BeginDestroy();
    FFormManager->OnItemAdded = {};
    FFormManager->OnActivateForm = {};
    FFormManager->OnCloseForm = {};
    // The forms leave their pages while the manager still lives.
    FFormManager->Clear();
    FFormManager.reset();
}

TVpsForm* TVpsDetailPane::FormOf(const TVpsPage* page)
{
    TVpsControl* child = page ? page->Child() : nullptr;
    return child && child->Is<TVpsForm>() ? static_cast<TVpsForm*>(child) : nullptr;
}

TVpsPage* TVpsDetailPane::PageOf(const TVpsForm* form) const
{
    TVpsControl* parent = form ? form->Parent() : nullptr;
    return parent && parent->Is<TVpsPage>() ? static_cast<TVpsPage*>(parent) : nullptr;
}

void TVpsDetailPane::FormOpened(TVpsItemManager*, TVpsItem* item, std::uint8_t)
{
    auto* form = static_cast<TVpsForm*>(static_cast<TVpsItemControl*>(item)->Control());
    form->OnEditStateChanged = Delegate<void(TVpsForm*)>::Bind<&TVpsDetailPane::FormEditStateChanged>(this);
    // A tab names its form: two forms of one class show one icon.
    TVpsPage* page = TVpsPage::Create(*this, form->GetTitle(), nullptr);
    page->SetChild(std::unique_ptr<TVpsControl>(form));
    TVfpPage* model = page->Model();
    TVfpIcon* icon = form->GetIcon();
    const std::int32_t color = form->GetColor();
    std::string hint = form->GetTitle();
    if (model->Icon != icon || model->Color != color || model->Hint != hint) {
        model->Icon = icon;
        model->Color = color;
        model->Hint = std::move(hint);
        PresentationClient().UpdateInstance(model);
    }
    if (OnFormOpened) OnFormOpened(form);
    SetActivePage(page);
}

void TVpsDetailPane::ActivateForm(TVpsForm* form)
{
    if (TVpsPage* page = PageOf(form)) SetActivePage(page);
}

void TVpsDetailPane::CloseForm(TVpsForm* form)
{
    bool flag = false;
    if (OnFormClosing) OnFormClosing(form, flag);
    form->Release();
    TVpsPage* page = PageOf(form);
    if (page) {
        if (ActivePage() == page) SetActivePage(FindNeighbour(*page));
        delete page;
    } else {
        delete form;
    }
    if (OnFormEditsChanged) OnFormEditsChanged();
}

void TVpsDetailPane::FormEditStateChanged(TVpsForm* form)
{
    ShowEditState(form);
    if (OnFormEditsChanged) OnFormEditsChanged();
}

void TVpsDetailPane::ShowEditState(TVpsForm* form)
{
    TVpsPage* page = PageOf(form);
    if (!page) return;
    TVfpIcon* icon = form->GetIcon();
    // A name edited in the form reaches its tab's hint with the edit.
    std::string hint = form->GetTitle();
    if (page->Model()->Icon == icon && page->Model()->Hint == hint && page->Model()->Caption == hint) return;
    page->Model()->Icon = icon;
    page->Model()->Caption = hint;
    page->Model()->Hint = std::move(hint);
    PresentationClient().UpdateInstance(page->Model());
}

void TVpsDetailPane::PageCloseRequested(TVpsPage& page)
{
    if (TVpsForm* form = FormOf(&page)) form->RequestClose();
    else TVpsPageList::PageCloseRequested(page);
}

void TVpsDetailPane::ClearActive()
{
    SetActivePage(nullptr);
    FFormManager->CloseSilentForms();
}

} // namespace Vek
