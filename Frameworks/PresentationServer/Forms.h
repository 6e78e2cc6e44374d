#pragma once
// Edit forms and their manager (unit Vek.PresentationServer.Forms): a form
// shows one domain object with the editors its device family puts into it,
// and decides how edits reach the domain store: view only, edit with an
// apply button, or edit with every change applied at once. Edits collect in
// a private caching client until they are applied. Forms open as pages of
// the detail pane; the form manager knows the open forms.
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "Frameworks/Core/MetaContainers/References.h"
#include "Frameworks/PresentationServer/Pages.h"
#include "Frameworks/PresentationServer/ToolBars.h"

namespace Vek {

class TVfcMetadataAttribute;
class TVfcMetadataValidationTree;
class TVfcStorageCachingClient;
struct TVfcMetadataValidationMessage;
class TVpsDialogConfirmation;
class TVpsFormManager;
class TVpsSplitter;

class TVpsForm : public TVpsTooledControl {
    VEK_CLASS_IN(TVpsForm, TVpsTooledControl, "Vek.PresentationServer.Forms")
public:
    enum TMode : std::uint8_t { ModeView = 0, ModeEdit = 1, ModeEditImmediate = 2 };
    enum TEditState : std::uint8_t { Unchanged = 0, Modified = 1, Invalid = 2, Replaced = 3 };

    // The object is stored in the manager's domain client or, in an edit
    // mode, new (the form takes it and adds it to its client). The caller
    // holds a presentation transaction open. The form opens (becomes an item
    // of its manager, which shows its page) once fully built: the manager
    // calls Open for the forms its family makes.
    TVpsForm(TVpsFormManager& manager, TObject* instance, std::uint8_t mode);
    ~TVpsForm() override;
    void Open();
    // Ends the form's subscriptions and handlers and frees its content, once,
    // through the form's own ReleaseContent: whoever frees a form calls it
    // first (a destructor reaches only this class's version). The detail
    // pane and the form manager do so for every form they free.
    void Release();

    // The object as seen through the form's client; nil once deleted.
    TObject* Instance() const noexcept { return FInstance; }
    // The object in the manager's client; nil for a new one not applied yet.
    TObject* WatchedOriginal() const noexcept { return FWatchedOriginal; }
    std::uint8_t Mode() const noexcept { return FMode; }
    std::uint8_t EditState() const noexcept { return FEditState; }
    TVpsFormManager& FormManager() const noexcept { return *FFormManager; }
    TVpsSplitter& ContentSplitter() const noexcept { return *FContentSplitter; }
    std::int32_t FormId() const noexcept { return FFormId; }
    bool IsNew() const noexcept { return FIsNew; }
    bool OwnsClient() const noexcept { return FOwnClient != nullptr; }
    bool Deleting() const noexcept { return FDeleting; }
    bool Pinned() const;
    TVpsToolButton* ApplyButton() const noexcept { return FApplyButton; }
    TVpsToolButton* DeleteButton() const noexcept { return FDeleteButton; }
    TVpsToolButton* CloseButton() const noexcept { return FCloseButton; }
    TVpsToolBoolean* PinToggle() const noexcept { return FPinToggle; }
    TVpsToolGroup* LeftGroup() const noexcept { return FLeftGroup; }
    TVpsToolGroup* RightGroup() const noexcept { return FRightGroup; }
    // The open close question; nil when none is asked.
    TVfpDialogConfirmation* CloseQuestion() const noexcept { return FCloseQuestion; }

    Delegate<void(TVpsForm* form)> OnEditStateChanged;

    // The family's content, below the message area.
    void SetContent(std::unique_ptr<TVpsControl> control) override;
    TVpsControl* Content() const;
    // The message area's control (text, removal plan); nil when empty.
    TVpsControl* MessageArea() const;

    // Applies the private client's edits (validation first).
    void Submit();
    // Closes, asking first about unsaved or invalid edits; nothing while pinned.
    void RequestClose();
    // Starts deleting the object; a refusal by references shows the removal plan.
    void Delete();
    bool CanCloseSilently() const;
    void Activate();
    // Replaces the content by a text; only the right tool group (and the
    // left one when kept) stays visible.
    void ShowNotice(const std::string& text, bool keepLeftGroup, std::uint8_t textType);

    virtual std::string GetCaption() const { return {}; }
    // What the form is about, for its tab: the caption, else the object as
    // its list and the validation lines name it; a form without an object
    // names itself.
    virtual std::string GetTitle() const;
    virtual std::int32_t GetColor() const { return 0x20000000; }
    // What the form says once its object is deleted; a form whose deletion
    // reaches the device only later says when.
    virtual std::string DeletedNotice() const { return "Редактируемый объект удален"; }
    // The class icon of the object, with the modified overlay while edits
    // are unsaved or invalid; nil without object or icon id.
    virtual TVfpIcon* GetIcon() const;

protected:
    // Ends the form's subscriptions and frees the content.
    virtual void ReleaseContent();
    virtual void AfterSubmit() {}
    virtual void EditStateChanged() {}

private:
    friend class TVpsFormManager;
    void EditStateReported(TVfcStorageAbstractClient* client);
    void Applied(TVfcStorageCachingClient* client);
    void ValidationChanged(TVfcMetadataValidationTree* tree, const TVfcMetadataValidationMessage& message,
                           TVfcInstanceState state);
    void ReferenceRestriction(TObject* sender, std::span<TObject* const> instances,
                              const TVfcReferenceDynArray& references);
    void PlanFinished(TObject* sender, bool done);
    void OnApplyClick(TObject*) { Submit(); }
    void OnCloseClick(TObject*) { RequestClose(); }
    void OnDeleteClick(TObject*) { Delete(); }
    void OnPinChange(TObject*);
    void OnCloseAnswer(TObject*, const TVfcNotification& notification);
    void EndCloseQuestion();
    void OnInstanceRemoved(TObject*, const TVfcNotification&);
    void OnOriginalRemoved(TObject*, const TVfcNotification&);
    void OnOriginalChanged(TObject*, const TVfcNotification&);
    void WatchOriginal(TObject* original);
    void SetMessageArea(std::unique_ptr<TVpsControl> control);
    void ShowLeftGroupAndContent(bool visible);
    void EndSubscriptions();
    void RemoveClientHandlers();

    TObject* FInstance = nullptr;
    bool FDeleting = false;
    TObject* FWatchedOriginal = nullptr;
    std::uint8_t FMode;
    std::uint8_t FEditState = Unchanged;
    TVpsFormManager* FFormManager;
    TVpsSplitter* FContentSplitter = nullptr;
    std::int32_t FFormId = 0;
    bool FNeedsRebind = false;
    bool FIsNew = false;
    TVfcStorageCachingClient* FOwnClient = nullptr;
    TVfcSubscription FInstanceRemoved, FOriginalRemoved, FOriginalChanged, FCloseAnswers;
    TVfpDialogConfirmation* FCloseQuestion = nullptr;
    TVpsToolButton* FCloseButton = nullptr;
    TVpsToolButton* FDeleteButton = nullptr;
    TVpsToolBoolean* FPinToggle = nullptr;
    TVpsToolButton* FApplyButton = nullptr;
    TVpsToolGroup* FRightGroup = nullptr;
    TVpsToolGroup* FLeftGroup = nullptr;
    bool FShowingPlan = false;
    bool FReleased = false;
};

// The open forms of a detail pane, as items keyed by the forms' models.
class TVpsFormManager : public TVpsItemManagerWrapper {
    VEK_CLASS_IN(TVpsFormManager, TVpsItemManagerWrapper, "Vek.PresentationServer.Forms")
public:
    explicit TVpsFormManager(TVpsObject& owner);

    TVpsApplication& Application() const noexcept { return *FApplication; }
    // Opening a form closes the others that can go without asking.
    bool AutoClose = true;
    Delegate<void(TVpsForm* form)> OnActivateForm;
    Delegate<void(TVpsForm* form)> OnCloseForm;

    std::vector<TVpsForm*> Forms() const;
    // The open form of the object (as known in the manager's client or the
    // form's own), brought forward; else a new one.
    TVpsForm* OpenFormFor(TObject* instance);
    TVpsForm* OpenFormById(std::int32_t id);
    // The form where a value of the object is mended (a validation line's
    // object and field): its own form unless a family shows the value on
    // another page.
    virtual TVpsForm* OpenFormForValue(TObject* instance, const TVfcMetadataAttribute*)
    {
        return OpenFormFor(instance);
    }
    void CloseSilentForms();

    // Every form is released before its item goes.
    void Clear() override;

protected:
    std::unique_ptr<TVpsItem> RemoveItem(TVpsItem* item) override;
    // Each family makes its forms; nil when it has none for the object.
    virtual TVpsForm* CreateFormFor(TObject* instance) = 0;
    virtual TVpsForm* CreateFormById(std::int32_t) { return nullptr; }

private:
    void CloseSilentFormsBut(const TVpsForm* keep);
    TVpsApplication* FApplication;
};

// The page list that hosts the open forms, one page each.
class TVpsDetailPane : public TVpsPageList {
    VEK_CLASS_IN(TVpsDetailPane, TVpsPageList, "Vek.PresentationServer.Forms")
public:
    // Takes the manager (which must be given) and its handlers.
    TVpsDetailPane(TVpsApplication& application, std::unique_ptr<TVpsFormManager> manager,
                   std::int32_t configurationId = 0);
    ~TVpsDetailPane() override;

    TVpsFormManager& FormManager() const noexcept { return *FFormManager; }
    Delegate<void(TVpsForm* form, bool& flag)> OnFormClosing;
    Delegate<void(TVpsForm* form)> OnFormOpened;
    // Heard after a form's edits changed state (edited, refused, applied)
    // and after a form closed: what the open forms hold unapplied may differ.
    Delegate<void()> OnFormEditsChanged;

    // The form shown by the page, nil when it shows none.
    static TVpsForm* FormOf(const TVpsPage* page);
    TVpsPage* PageOf(const TVpsForm* form) const;
    // No active page, then the forms that can go without asking close.
    void ClearActive();

protected:
    void PageCloseRequested(TVpsPage& page) override;

private:
    void FormOpened(TVpsItemManager*, TVpsItem* item, std::uint8_t);
    void ActivateForm(TVpsForm* form);
    void CloseForm(TVpsForm* form);
    void FormEditStateChanged(TVpsForm* form);
    void ShowEditState(TVpsForm* form);

    std::unique_ptr<TVpsFormManager> FFormManager;
};

} // namespace Vek
