#pragma once
// Questions to the user (unit Vek.PresentationServer.Dialogs): the server
// inserts a model confirmation and an execute event; the renderer shows the
// message and inserts the answer as a result event.
#include <cstdint>
#include <string>

#include "Frameworks/Presentation/Dialogs.h"
#include "Frameworks/PresentationServer/Objects.h"

namespace Vek {

class TVpsDialogConfirmation;

// (the dialog, the answer: vfpResultAccepted, vfpResultCancelled, vfpResultYes, vfpResultNo).
using TVpsDialogResultEvent = Delegate<void(TVpsDialogConfirmation* dialog, std::uint8_t result)>;

class TVpsDialogConfirmation : public TVpsObject {
    VEK_CLASS_IN(TVpsDialogConfirmation, TVpsObject, "Vek.PresentationServer.Dialogs")
public:
    // Inserts the model confirmation (caller's presentation transaction).
    // With a handler or freeOnAnswer the answer is heard: the handler gets
    // it inside a transaction of the presentation client, then the dialog
    // frees itself (freeOnAnswer; it is then created with new and owned by
    // nobody) or removes the answer. Without either, nothing listens and the
    // answer stays in the store.
    TVpsDialogConfirmation(TVpsApplication& application, std::string message, std::uint8_t messageType,
                           std::uint8_t buttons, std::uint8_t defaultButton, TVpsDialogResultEvent onResult = {},
                           bool freeOnAnswer = false);
    // Ends the subscription and removes the model confirmation.
    ~TVpsDialogConfirmation() override;

    TVfpDialogConfirmation* Model() const noexcept { return FModel; }
    bool Listening() const noexcept { return FResults.Id != 0; }

    // Asks the renderer to show the dialog (caller's presentation transaction).
    void Execute();

private:
    void OnResult(TObject*, const TVfcNotification& notification);

    TVfpDialogConfirmation* FModel;
    TVpsDialogResultEvent FOnResult;
    bool FFreeOnAnswer;
    TVfcSubscription FResults;
};

} // namespace Vek
