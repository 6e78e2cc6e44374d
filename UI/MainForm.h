#pragma once
// The program's one top-level window (unit Vek.Delmaro.MainForm): it owns
// the presentation store, the client the workbench works through and the
// workbench's main form, which the rendering application draws into it. It
// asks before it closes over unsaved changes.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Frameworks/PresentationRendering/Qt/FormApplication.h"

namespace Vek {

class TVfcStorage;
class TVfcStorageClient;
class TVfhCaDeviceIOSerialPortsScanner;
class TVfhDelmaroMainForm;
class TVpsDialogConfirmation;

class TVfhDelmaroUIMainForm : public TVprFormApplication {
public:
    // `parameters`: the command line after the program's name; the first
    // names a file to open at start. Making the window only queues its start.
    // The scanner is the process's own unless one is given (tests).
    explicit TVfhDelmaroUIMainForm(std::vector<std::string> parameters = {},
                                   TVfhCaDeviceIOSerialPortsScanner* scanner = nullptr);
    ~TVfhDelmaroUIMainForm() override;

    // Moving, sizing, minimising and restoring are never suppressed here.
    bool IsDesktopMode() const override { return false; }

    TVfhDelmaroMainForm* MainForm() const noexcept { return FMainForm.get(); }
    TVfcStorage* Store() const noexcept { return FStore.get(); }
    TVfcStorageClient* Client() const noexcept { return FClient.get(); }
    // How often the start has run (it runs again after a failure).
    int StartCount() const noexcept { return FStartCount; }

    // The help the F1 key opens: how a day's work goes and the keys of the
    // main commands. Not modal: the window stays usable beside it.
    void ShowHelp();
    static std::string HelpText();

    // Shows why the start failed, then the start runs again (a modal
    // message box unless replaced).
    std::function<void(const std::string&)> OnStartError;

protected:
    void FormCloseQuery(bool& canClose) override;
    void Initialize() override;
    void ExitRequested() override;

private:
    void ReleaseMainForm();

    bool FCloseConfirmed = false;
    std::unique_ptr<TVfhDelmaroMainForm> FMainForm;
    std::unique_ptr<TVfcStorageClient> FClient;
    std::unique_ptr<TVfcStorage> FStore;
    std::vector<std::string> FParameters;
    TVfhCaDeviceIOSerialPortsScanner* FScanner;
    int FStartCount = 0;
};

} // namespace Vek
