/*
 * Implements actions as pairs of a server object and its model in the presentation storage. A
 * client runs an action by creating an execute event for the model; OnExecuteEvent() then calls
 * the virtual Execute() and deletes the event. The derived classes override Execute() to put a
 * step in between, such as a question, a switch of state or a file dialog. The dialogs answer
 * later through their own events, and the result handler then finishes the action.
 */
#include "Frameworks/PresentationServer/Actions.h"

#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Core/Scripting/Builders.h"
#include "Frameworks/PresentationServer/Application.h"
#include "Frameworks/PresentationServer/Dialogs.h"
#include "Frameworks/PresentationServer/Media.h"

namespace Vek {

// ---------------------------------------------------------------------------
// TVpsAction

TVpsAction::TVpsAction(TVpsApplication& application, const TAppearance& placement) : TVpsObject(&application)
{
    TVfcStorageAbstractClient& client = PresentationClient();
    // An action placed without a menu name goes to the menu "Главная".
    FModel = client.AddInstance(std::make_unique<TVfpAction>(
        placement.Category, true, placement.Group, placement.Menu.empty() ? "Главная" : placement.Menu,
        placement.Order, true));
    // Filtered by Sender, so this object hears the execute events of its own model and not those
    // of other actions.
    VpsSubscribeCreated(client, TVfpActionExecuteEvent::StaticClassInfo(), "Sender", FModel, 3,
                        TVfcNotificationHandler::Bind<&TVpsAction::OnExecuteEvent>(this), FExecutes);
}

TVpsAction::~TVpsAction()
{
    BeginDestroy();
    TVfcStorageAbstractClient& client = PresentationClient();
    // The subscription ends before the model is deleted, as its handler is bound to this object.
    VfcUnsubscribe(FExecutes, &client);
    // The controls go with the action; their editor descriptors are only
    // referred to and go by hand.
    if (client.Storage() && client.ContainsInstance(FModel)) {
        auto remove = [&] {
            for (TObject* instance : client.GetInstances(TVfpActionControl::StaticClassInfo())) {
                auto* control = static_cast<TVfpActionControl*>(instance);
                // The storage holds the controls of other actions as well.
                if (control->Action != FModel) continue;
                // Must happen before the model goes: the controls vanish with it, and with them
                // the last pointers to their editors.
                if (control->Editor) client.DeleteInstance(control->Editor);
            }
            client.DeleteInstance(FModel);
        };
        // The destructor may run inside an open transaction, for example from a handler called by
        // Execute(). The deletion then joins that one; otherwise it opens its own.
        if (client.Depth() > 0) remove();
        else VfcInTransaction(client, remove);
    }
}

void TVpsAction::Execute()
{
    // An action without a handler is allowed and does nothing.
    if (OnExecute) OnExecute(this);
}

void TVpsAction::SetEnabled(bool enabled)
{
    // An unchanged value sends no update to the clients.
    if (FModel->Enabled == enabled) return;
    FModel->Enabled = enabled;
    PresentationClient().UpdateInstance(FModel);
}

void TVpsAction::SetVisible(bool visible)
{
    if (FModel->Visible == visible) return;
    FModel->Visible = visible;
    PresentationClient().UpdateInstance(FModel);
}

TVfpIcon* TVpsAction::IconOf(const std::string& name) const
{
    return name.empty() ? nullptr : Application()->ResourceIconManager().GetIcon(name);
}

TVfpActionControl* TVpsAction::AddControl(const TButton& button, std::unique_ptr<TVfpEditor> editor)
{
    TVfcStorageAbstractClient& client = PresentationClient();
    // The editor is stored first, because the control refers to the stored instance by pointer.
    TVfpEditor* descriptor = client.AddInstance(std::move(editor));
    return client.AddInstance(std::make_unique<TVfpActionControl>(
        FModel, TVfpActionControl::RunsAction, button.Caption, descriptor, true, button.Hint, IconOf(button.Icon),
        button.Order, button.Separated, true, 100));
}

void TVpsAction::OnExecuteEvent(TObject*, const TVfcNotification& notification)
{
    TVfcStorageAbstractClient& client = PresentationClient();
    // The work and the removal of the event form one transaction. The event is deleted after
    // Execute() returns, so an exception there skips the deletion.
    VfcInTransaction(client, [&] {
        Execute();
        client.DeleteInstance(notification.Instance);
    });
}

// ---------------------------------------------------------------------------
// TVpsActionButton

TVpsActionButton::TVpsActionButton(TVpsApplication& application, const TAppearance& placement, const TButton& button)
    : TVpsAction(application, placement)
{
    FControl = AddControl(button, std::make_unique<TVfpEditorButton>());
}

// ---------------------------------------------------------------------------
// TVpsActionButtonConfirmation

TVpsActionButtonConfirmation::TVpsActionButtonConfirmation(TVpsApplication& application,
                                                           const TAppearance& placement, const TButton& button,
                                                           std::string question)
    : TVpsActionButton(application, placement, button), FQuestion(std::move(question))
{
}

TVpsActionButtonConfirmation::~TVpsActionButtonConfirmation()
{
    BeginDestroy();
    // The dialog goes first, while this object is still whole, since its answer is bound to
    // OnAnswer().
    FConfirmation.reset();
}

TVfpDialogConfirmation* TVpsActionButtonConfirmation::Confirmation() const
{
    // Nil until the action has been run for the first time.
    return FConfirmation ? FConfirmation->Model() : nullptr;
}

// Returning from here means that the question was asked, not that the action ran; that waits for
// OnAnswer().
void TVpsActionButtonConfirmation::Execute()
{
    TVfcStorageAbstractClient& client = PresentationClient();
    VfcInTransaction(client, [&] {
        // Only the latest question is answered; an earlier one left open goes.
        FConfirmation = std::make_unique<TVpsDialogConfirmation>(
            *Application(), FQuestion, vfpMessageInformation, vfpButtonsYesNo, vfpDefaultNo,
            TVpsDialogResultEvent::Bind<&TVpsActionButtonConfirmation::OnAnswer>(this));
        FConfirmation->Execute();
    });
}

void TVpsActionButtonConfirmation::OnAnswer(TVpsDialogConfirmation*, std::uint8_t result)
{
    // The qualified call goes past the override above, which would ask the question again. Any
    // answer but yes leaves the action undone.
    if (result == vfpResultYes) TVpsActionButton::Execute();
}

// ---------------------------------------------------------------------------
// TVpsActionButtonBoolean

TVpsActionButtonBoolean::TVpsActionButtonBoolean(TVpsApplication& application, const TAppearance& placement,
                                                 const TButton& off, const TButton& on)
    : TVpsAction(application, placement), FButtons{off, on}
{
    // The control starts with the look of the off state, matching the value false set next.
    FControl = AddControl(off, std::make_unique<TVfpEditorBoolean>());
    FControl->Value = TVfcDataAccessorBoolean::FromValue(false);
    ApplyState();
}

void TVpsActionButtonBoolean::SetChecked(bool checked)
{
    // Setting the state from code changes the look but does not call OnExecute; that is left to
    // Execute().
    if (checked == FChecked) return;
    FChecked = checked;
    ApplyState();
}

void TVpsActionButtonBoolean::Execute()
{
    // The state flips before the handler runs, so OnExecute already sees the new one.
    VfcInTransaction(PresentationClient(), [&] { SetChecked(!FChecked); });
    TVpsAction::Execute();
}

void TVpsActionButtonBoolean::ApplyState()
{
    TVfcStorageAbstractClient& client = PresentationClient();
    // Index 0 is the look for off and 1 the look for on, in the order given to the constructor.
    const TButton& look = FButtons[FChecked ? 1 : 0];
    // Look and value go out in one update, so clients do not see the caption of one state with the
    // value of the other.
    VfcInTransaction(client, [&] {
        FControl->Icon = IconOf(look.Icon);
        FControl->Caption = look.Caption;
        FControl->Hint = look.Hint;
        FControl->Order = look.Order;
        FControl->Separated = look.Separated;
        FControl->Value = TVfcDataAccessorBoolean::FromValue(FChecked);
        client.UpdateInstance(FControl);
    });
}

// ---------------------------------------------------------------------------
// File dialogs

namespace {

void AddFilters(TVfcStorageAbstractClient& client, TVfpDialogFile* dialog, const std::vector<std::string>& filters)
{
    // The position in the list becomes the filter's Order, and this number is the filter index
    // used elsewhere: of two filters, the second has index 1.
    for (std::size_t i = 0; i < filters.size(); ++i)
        client.AddInstance(std::make_unique<TVfpDialogFileFilter>(dialog, filters[i], static_cast<std::int32_t>(i)));
}

// No chosen filter counts as the first one, index 0.
std::int32_t FilterIndexOf(const TVfpDialogFile* dialog) { return dialog->Filter ? dialog->Filter->Order : 0; }

void SelectFilter(TVfcStorageAbstractClient& client, TVfpDialogFile* dialog, std::int32_t index)
{
    // Follows the same reading: asking for 0 while nothing is chosen changes nothing.
    if (dialog->Filter ? dialog->Filter->Order == index : index == 0) return;
    for (TObject* instance : client.GetInstances(TVfpDialogFileFilter::StaticClassInfo())) {
        auto* filter = static_cast<TVfpDialogFileFilter*>(instance);
        // If no filter of this dialog has the index, say 5 with two filters, the loop ends and the
        // choice stays as it was.
        if (filter->DialogFile != dialog || filter->Order != index) continue;
        dialog->Filter = filter;
        client.UpdateInstance(dialog);
        return;
    }
}

} // namespace

TVpsActionFileOpen::TVpsActionFileOpen(TVpsApplication& application, const std::vector<std::string>& filters,
                                       const TAppearance& placement, const TButton& button)
    : TVpsActionButton(application, placement, button)
{
    TVfcStorageAbstractClient& client = PresentationClient();
    FDialog = client.AddInstance(std::make_unique<TVfpDialogFileOpen>());
    AddFilters(client, FDialog, filters);
    // Listens for results of this dialog alone; other file actions have dialogs of their own.
    VpsSubscribeCreated(client, TVfpDialogOpenFileResultEvent::StaticClassInfo(), "Sender", FDialog, 2,
                        TVfcNotificationHandler::Bind<&TVpsActionFileOpen::OnResult>(this), FResults);
}

TVpsActionFileOpen::~TVpsActionFileOpen()
{
    BeginDestroy();
    // The handler is detached before its dialog is deleted, and both happen before the base class
    // removes the action itself.
    VfcUnsubscribe(FResults, &PresentationClient());
    VpsDeleteModel(PresentationClient(), FDialog);
}

std::int32_t TVpsActionFileOpen::GetFilterIndex() const { return FilterIndexOf(FDialog); }

void TVpsActionFileOpen::SetFilterIndex(std::int32_t index) { SelectFilter(PresentationClient(), FDialog, index); }

void TVpsActionFileOpen::Execute()
{
    TVfcStorageAbstractClient& client = PresentationClient();
    VfcInTransaction(client, [&] {
        // Content from an earlier run is dropped at once, so a cancelled dialog leaves the data
        // empty and not that of the last file.
        FData.clear();
        FOversized = false;
        // This merely asks the client to open the dialog. The answer arrives later in OnResult().
        client.AddInstance(std::make_unique<TVfpDialogExecuteEvent>(FDialog));
    });
}

void TVpsActionFileOpen::OnResult(TObject*, const TVfcNotification& notification)
{
    auto* event = static_cast<TVfpDialogOpenFileResultEvent*>(notification.Instance);
    TVfcStorageAbstractClient& client = PresentationClient();
    VfcInTransaction(client, [&] {
        if (event->Result == vfpResultAccepted) {
            // Stored before the action runs below, so that an OnExecute handler finds the content
            // ready.
            FData = event->Data;
            FOversized = event->Oversized;
            // The filter the user picked is kept in the dialog and is what GetFilterIndex()
            // reports from then on.
            if (event->Filter != FDialog->Filter) {
                FDialog->Filter = event->Filter;
                client.UpdateInstance(FDialog);
            }
            // Calls the base version on purpose: the override in this class would open the dialog
            // again.
            TVpsActionButton::Execute();
        }
        // The event is removed whatever the answer was, a cancelled dialog included.
        client.DeleteInstance(event);
    });
}

TVpsActionFileSave::TVpsActionFileSave(TVpsApplication& application, const std::vector<std::string>& filters,
                                       std::string defaultFileName, const TAppearance& placement,
                                       const TButton& button)
    : TVpsActionButton(application, placement, button)
{
    TVfcStorageAbstractClient& client = PresentationClient();
    auto dialog = std::make_unique<TVfpDialogFileSave>();
    // Set before the dialog enters the storage, so no separate update is needed.
    dialog->Filename = std::move(defaultFileName);
    FDialog = client.AddInstance(std::move(dialog));
    AddFilters(client, FDialog, filters);
    VpsSubscribeCreated(client, TVfpDialogResultEvent::StaticClassInfo(), "Sender", FDialog, 2,
                        TVfcNotificationHandler::Bind<&TVpsActionFileSave::OnResult>(this), FResults);
}

TVpsActionFileSave::~TVpsActionFileSave()
{
    BeginDestroy();
    VfcUnsubscribe(FResults, &PresentationClient());
    VpsDeleteModel(PresentationClient(), FDialog);
}

std::int32_t TVpsActionFileSave::GetFilterIndex() const { return FilterIndexOf(FDialog); }

void TVpsActionFileSave::SetFilterIndex(std::int32_t index) { SelectFilter(PresentationClient(), FDialog, index); }

void TVpsActionFileSave::SetFileName(const std::string& fileName)
{
    if (FDialog->Filename == fileName) return;
    FDialog->Filename = fileName;
    PresentationClient().UpdateInstance(FDialog);
}

void TVpsActionFileSave::Execute()
{
    TVfcStorageAbstractClient& client = PresentationClient();
    // Starts the dialog and returns; the saving itself is done in OnResult().
    VfcInTransaction(client, [&] { client.AddInstance(std::make_unique<TVfpDialogExecuteEvent>(FDialog)); });
}

void TVpsActionFileSave::OnResult(TObject*, const TVfcNotification& notification)
{
    auto* event = static_cast<TVfpDialogResultEvent*>(notification.Instance);
    TVfcStorageAbstractClient& client = PresentationClient();
    bool saved = false;
    // Copied up front, so the closing call does not depend on what OnSave or OnGetData may do to
    // the member meanwhile.
    const auto closed = OnDialogClosed;
    try {
        VfcInTransaction(client, [&] {
            if (event->Result == vfpResultAccepted) {
                // Without a chosen filter the handlers get an empty string.
                const std::string filter = event->Filter ? event->Filter->Caption : std::string();
                // OnSave takes over the whole saving when it is set. Otherwise OnGetData must be
                // set; it fills the bytes, which go to the client with the file name.
                if (OnSave) {
                    OnSave(filter, FDialog->Filename);
                } else {
                    VFC_ASSERT(OnGetData);
                    TVfcByteDynArray data;
                    OnGetData(filter, data);
                    client.AddInstance(std::make_unique<TVfpDialogSaveExecute>(FDialog->Filename, std::move(data),
                                                                               TVfpDialogSaveExecute::Overwrite));
                }
                // Reached after the handlers have returned without an exception; a cancelled
                // dialog leaves this false.
                saved = true;
            }
            client.DeleteInstance(event);
        });
    } catch (...) {
        // A failed save is reported as not saved before the exception travels on, so the listener
        // gets its one call in this case too.
        if (closed) closed(false);
        throw;
    }
    // Called after the transaction, when the event is already deleted.
    if (closed) closed(saved);
}

} // namespace Vek
