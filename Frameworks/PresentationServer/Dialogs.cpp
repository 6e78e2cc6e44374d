/*
 * Carries a question to the renderer and its answer back through the presentation store. The
 * constructor inserts the model confirmation and, when somebody wants the answer, subscribes to
 * result events that name it as Sender; Execute then inserts the event that asks for showing. An
 * answer arrives in OnResult, which ends by removing either the event or the whole dialog.
 */
#include "Frameworks/PresentationServer/Dialogs.h"

#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Core/Scripting/Builders.h"

namespace Vek {

TVpsDialogConfirmation::TVpsDialogConfirmation(TVpsApplication& application, std::string message,
                                               std::uint8_t messageType, std::uint8_t buttons,
                                               std::uint8_t defaultButton, TVpsDialogResultEvent onResult,
                                               bool freeOnAnswer)
    : TVpsObject(&application), FOnResult(onResult), FFreeOnAnswer(freeOnAnswer)
{
    TVfcStorageAbstractClient& client = PresentationClient();
    auto model = std::make_unique<TVfpDialogConfirmation>();
    model->Buttons = buttons;
    model->MessageType = messageType;
    model->Message = std::move(message);
    model->DefaultButton = defaultButton;
    FModel = client.AddInstance(std::move(model));
    if (!onResult && !freeOnAnswer) return;
    VpsSubscribeCreated(client, TVfpDialogResultEvent::StaticClassInfo(), "Sender", FModel, 2,
                        TVfcNotificationHandler::Bind<&TVpsDialogConfirmation::OnResult>(this), FResults);
}

TVpsDialogConfirmation::~TVpsDialogConfirmation()
{
    BeginDestroy();
    // The subscription is filtered by FModel, so it ends before the model is deleted.
    VfcUnsubscribe(FResults, &PresentationClient());
    VpsDeleteModel(PresentationClient(), FModel);
}

void TVpsDialogConfirmation::Execute()
{
    PresentationClient().AddInstance(std::make_unique<TVfpDialogExecuteEvent>(FModel));
}

void TVpsDialogConfirmation::OnResult(TObject*, const TVfcNotification& notification)
{
    auto* event = static_cast<TVfpDialogResultEvent*>(notification.Instance);
    TVfcStorageAbstractClient& client = PresentationClient();
    VfcInTransaction(client, [&] {
        // The handler comes first because it needs the dialog and the event alive. It must not
        // free the dialog itself: FFreeOnAnswer is read after it returns. Nothing may touch a
        // member after the delete; the transaction closes through the local client reference.
        if (FOnResult) FOnResult(this, event->Result);
        // The answer goes with the model confirmation it names as Sender.
        if (FFreeOnAnswer) delete this;
        else client.DeleteInstance(event);
    });
}

} // namespace Vek
