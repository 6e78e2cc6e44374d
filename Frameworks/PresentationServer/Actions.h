#pragma once
// Ribbon commands made in code (unit Vek.PresentationServer.Actions): a
// server action owns one model action and its controls; the action manager
// of the renderer posts an execute event when the user uses a control, and
// the action runs its handler. Variants ask a question first, toggle a state
// or go through the open-file and save-file dialogs.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Frameworks/Presentation/Actions.h"
#include "Frameworks/Presentation/Dialogs.h"
#include "Frameworks/PresentationServer/Objects.h"

namespace Vek {

class TVpsDialogConfirmation;

class TVpsAction : public TVpsObject {
    VEK_CLASS_IN(TVpsAction, TVpsObject, "Vek.PresentationServer.Actions")
public:
    // Where the action shows: an empty Menu is the tab "Главная".
    struct TAppearance {
        std::string Category;
        std::string Group;
        std::uint8_t Order = 0;
        std::string Menu;
    };
    // One button control. An empty or unknown Icon gives no icon.
    struct TButton {
        std::string Caption;
        std::string Hint;
        std::string Icon;
        std::uint8_t Order = 0;
        bool Separated = false;
    };

    // Inserts the model action, enabled and visible (caller's presentation
    // transaction).
    TVpsAction(TVpsApplication& application, const TAppearance& placement);
    // Ends the subscription and removes the model action with its controls.
    ~TVpsAction() override;

    TVfpAction* Model() const noexcept { return FModel; }
    TVpsNotifyEvent OnExecute;

    // Runs the handler (the base) or what the variant does first.
    virtual void Execute();
    virtual bool GetEnabled() const { return FModel->Enabled; }
    virtual bool GetVisible() const { return FModel->Visible; }
    virtual void SetEnabled(bool enabled);
    virtual void SetVisible(bool visible);

protected:
    // A control of this action (Behaviour 1, enabled, visible, width 100)
    // with the button's look and the editor descriptor, inserted.
    TVfpActionControl* AddControl(const TButton& button, std::unique_ptr<TVfpEditor> editor);
    TVfpIcon* IconOf(const std::string& name) const;

private:
    void OnExecuteEvent(TObject*, const TVfcNotification& notification);

    TVfpAction* FModel;
    TVfcSubscription FExecutes;
};

class TVpsActionButton : public TVpsAction {
    VEK_CLASS_IN(TVpsActionButton, TVpsAction, "Vek.PresentationServer.Actions")
public:
    TVpsActionButton(TVpsApplication& application, const TAppearance& placement, const TButton& button);

    TVfpActionControl* Control() const noexcept { return FControl; }

private:
    TVfpActionControl* FControl;
};

// Asks (information, Yes and No, No by default) and runs OnExecute on Yes only.
class TVpsActionButtonConfirmation : public TVpsActionButton {
    VEK_CLASS_IN(TVpsActionButtonConfirmation, TVpsActionButton, "Vek.PresentationServer.Actions")
public:
    TVpsActionButtonConfirmation(TVpsApplication& application, const TAppearance& placement, const TButton& button,
                                 std::string question);
    // Removes the latest question.
    ~TVpsActionButtonConfirmation() override;

    // The latest question asked; nil before the first.
    TVfpDialogConfirmation* Confirmation() const;
    void Execute() override;

private:
    void OnAnswer(TVpsDialogConfirmation*, std::uint8_t result);

    std::string FQuestion;
    std::unique_ptr<TVpsDialogConfirmation> FConfirmation;
};

// A two-state button: each use flips the state, shows the look of the new
// state (record 0 off, 1 on), then runs OnExecute.
class TVpsActionButtonBoolean : public TVpsAction {
    VEK_CLASS_IN(TVpsActionButtonBoolean, TVpsAction, "Vek.PresentationServer.Actions")
public:
    TVpsActionButtonBoolean(TVpsApplication& application, const TAppearance& placement, const TButton& off,
                            const TButton& on);

    TVfpActionControl* Control() const noexcept { return FControl; }
    bool GetChecked() const noexcept { return FChecked; }
    // Inside the caller's presentation transaction.
    void SetChecked(bool checked);
    void Execute() override;

private:
    void ApplyState();

    TButton FButtons[2];
    TVfpActionControl* FControl;
    bool FChecked = false;
};

// Shows an open-file dialog; an accepted one leaves the whole file in
// Data() and runs OnExecute.
class TVpsActionFileOpen : public TVpsActionButton {
    VEK_CLASS_IN(TVpsActionFileOpen, TVpsActionButton, "Vek.PresentationServer.Actions")
public:
    TVpsActionFileOpen(TVpsApplication& application, const std::vector<std::string>& filters,
                       const TAppearance& placement, const TButton& button);
    // Removes the dialog with its filters.
    ~TVpsActionFileOpen() override;

    TVfpDialogFileOpen* Dialog() const noexcept { return FDialog; }
    const TVfcByteDynArray& Data() const noexcept { return FData; }
    // The chosen file was larger than the dialog's MaxSize and left unread.
    bool Oversized() const noexcept { return FOversized; }
    const std::string& GetFileName() const { return FDialog->Filename; }
    std::int32_t GetFilterIndex() const;
    // An index without a filter changes nothing (caller's presentation transaction).
    void SetFilterIndex(std::int32_t index);
    void Execute() override;

private:
    void OnResult(TObject*, const TVfcNotification& notification);

    TVfpDialogFileOpen* FDialog;
    TVfcByteDynArray FData;
    bool FOversized = false;
    TVfcSubscription FResults;
};

// Shows a save-file dialog; on acceptance OnSave gets (filter caption, file
// name), or, without it, OnGetData fills the bytes that the renderer then
// writes to the chosen file.
class TVpsActionFileSave : public TVpsActionButton {
    VEK_CLASS_IN(TVpsActionFileSave, TVpsActionButton, "Vek.PresentationServer.Actions")
public:
    TVpsActionFileSave(TVpsApplication& application, const std::vector<std::string>& filters,
                       std::string defaultFileName, const TAppearance& placement, const TButton& button);
    ~TVpsActionFileSave() override;

    TVfpDialogFileSave* Dialog() const noexcept { return FDialog; }
    Delegate<void(const std::string& filter, const std::string& fileName)> OnSave;
    Delegate<void(const std::string& filter, TVfcByteDynArray& data)> OnGetData;
    // Hears, last, that the dialog was answered: true when the data went to
    // be saved, false when the user cancelled or saving raised (the raise
    // passes on). Whoever set it clears it; clearing it inside the call is safe.
    Delegate<void(bool saved)> OnDialogClosed;

    std::int32_t GetFilterIndex() const;
    void SetFilterIndex(std::int32_t index);
    void SetFileName(const std::string& fileName);
    void Execute() override;

private:
    void OnResult(TObject*, const TVfcNotification& notification);

    TVfpDialogFileSave* FDialog;
    TVfcSubscription FResults;
};

} // namespace Vek
