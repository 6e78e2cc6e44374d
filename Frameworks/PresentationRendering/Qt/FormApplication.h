#pragma once
#include <QDialog>
#include <QMainWindow>

#include <cstdint>
#include <memory>
#include <string>

class QPushButton;

namespace Vek {

class TVfcStorage;
class TVprApplication;

// Modal results of the exit prompt.
inline constexpr int VprCloseExit = 1000;    // "Выйти": end the work, then the program
inline constexpr int VprCloseClose = 8;      // "Закрыть": close the window at once
inline constexpr int VprCloseCancel = 2;     // "Отмена"

// Colours, style and font of every window of the program: Fusion with a calm
// blue palette. Applied by the main window when it is made.
void VprApplyApplicationLook();
// Loads Qt's Russian texts for its own dialogs once, when they are installed.
void VprInstallTranslations();
QFont VprApplicationFont();

// Where the main window first shows on a screen whose free area is
// `available`: a stored size at its stored place; without one, nine tenths of
// the free area (never smaller than 800 x 600 where the screen has room),
// centred on it.
QRect VprWindowStartGeometry(const QRect& available, const QSize* stored, const QPoint& position);

// The question asked when the user closes the main window.
class TVprFormClosePrompt : public QDialog {
public:
    // Without a system menu (desktop mode) the window has no close button and
    // "Закрыть" is disabled.
    TVprFormClosePrompt(QWidget* parent, bool systemMenu);

    QPushButton* ExitButton() const noexcept { return FExit; }
    QPushButton* CloseButton() const noexcept { return FClose; }
    QPushButton* CancelButton() const noexcept { return FCancel; }

private:
    QPushButton* FExit;
    QPushButton* FClose;
    QPushButton* FCancel;
};

// Base of the program's main window. Making it only queues its start; when
// the event loop delivers the start, the window takes its saved placement and
// runs Initialize, where a subclass builds its presentation. An exit request
// (chosen in the exit prompt, or the presentation store lost) reaches
// ExitRequested through the event loop. Destroying the window saves its
// placement.
class TVprFormApplication : public QMainWindow {
public:
    explicit TVprFormApplication(QWidget* parent = nullptr);
    ~TVprFormApplication() override;

    // The framework's desktop mode ("DesktopMode" = 1): a fixed-size window
    // whose exit prompt is always shown. The window's own query may answer
    // otherwise for minimising and restoring; the frame follows the setting.
    virtual bool IsDesktopMode() const;
    static bool ReadDesktopMode();
    // "ClosePromptMode": 0 closes without asking, 1 and 2 ask; absent or out
    // of range counts as 1.
    static int ReadClosePromptMode();

    void LoadPlacement();
    // A failed write raises; nothing is written when the settings cannot be opened.
    void SavePlacement();

    void PostStartMessage();
    void PostExitMessage();

    // The rendering application of the window, on the presentation store; a
    // lost store posts the exit request. Release frees it and every renderer.
    TVprApplication* CreateApplication(TVfcStorage& storage, std::string text = {});
    void ReleaseApplication();
    TVprApplication* Application() const noexcept { return FApplication.get(); }

    static constexpr int DefaultHeight = 600;
    static constexpr int DefaultWidth = 800;

protected:
    virtual void FormCloseQuery(bool& canClose);
    virtual void Initialize() {}
    virtual void ExitRequested() {}
    virtual void FormShow() {}
    // Shows the exit prompt modally and answers its result.
    virtual int RunClosePrompt();

    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void HandleStartMessage();
    void HandleExitMessage();

    bool FApplyingPlacement = false;
    std::unique_ptr<TVprApplication> FApplication;
};

} // namespace Vek
