#pragma once
// The workbench's main form, the server side of the program's window (unit
// Vek.Delmaro.MainForm): the create-device actions of the registered device
// families, the open action, the bootloader firmware update before the first
// configuration, the status bar, and at most one device pane at a time.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Application/IOScanner.h"
#include "Frameworks/Core/Rtl/ModuleInfo.h"
#include "Frameworks/PresentationServer/Actions.h"
#include "Frameworks/PresentationServer/Objects.h"
#include "Native/Conventional/Application/DeviceImages.h"
#include "Presentation/So/CaDevicePanes.h"

namespace Vek {

class TVfhCaBootloaderFirmwareUpdate;
class TVfhNativeMdFirmware;
class TVfhSoActionDeviceBootloaderFirmwareUpdate;
class TVfpStatusItem;
class TVpsDialogConfirmation;
class TVpsSplitter;

class TVfhDelmaroMainForm : public TVpsMainForm {
    VEK_CLASS_IN(TVfhDelmaroMainForm, TVpsMainForm, "Vek.Delmaro.MainForm")
public:
    // One create-device action per registered device type. While the scanner
    // reports a device of its type on a port, it connects to it at once.
    class TActionCreateDevice : public TVpsAction {
        VEK_CLASS_IN(TActionCreateDevice, TVpsAction, "Vek.Delmaro.MainForm")
    public:
        TActionCreateDevice(TVfhDelmaroMainForm& form, const TDevicePaneDescriptor& descriptor, std::uint8_t order,
                            bool separated);

        // The button's texts for the descriptor and a port (0 for none).
        static std::string GetCaption(const TVfhNativeMdDeviceDescriptorExtended& descriptor, std::uint8_t port);
        static std::string GetHint(const TVfhNativeMdDeviceDescriptorExtended& descriptor, std::uint8_t port);
        static std::string GetIconId(const TVfhNativeMdDeviceDescriptorExtended& descriptor, std::uint8_t port);

        const TDevicePaneDescriptor& Descriptor() const noexcept { return FDescriptor; }
        TVfpActionControl* Button() const noexcept { return FButton; }
        std::uint8_t Port() const noexcept { return FPort; }
        // Its place among the create actions.
        std::uint8_t Order() const noexcept { return FOrder; }
        // Sets the port and gives the button the look that goes with it
        // (caller's presentation transaction).
        void SetPort(std::uint8_t port);

    private:
        TDevicePaneDescriptor FDescriptor;
        TVfpActionControl* FButton;
        std::uint8_t FPort = 0;
        std::uint8_t FOrder = 0;
    };

    // The main form on the window's presentation client (inside a
    // transaction of it). With a file among the parameters the file is
    // opened at once (a failure raises); without one the bootloader update
    // is offered. The scanner is the process's own unless one is given.
    TVfhDelmaroMainForm(TVfcStorageAbstractClient& presentationClient, const std::vector<std::string>& parameters,
                        TVfhCaDeviceIOSerialPortsScanner* scanner = nullptr);
    ~TVfhDelmaroMainForm() override;

    // The window title for the pane caption (empty: none) and the program's
    // version; a configuration with unsaved changes is marked "*".
    static std::string TitleText(const std::string& caption, const TVfcModuleVersionInfo& version,
                                 bool modified = false);
    // Files larger than this are no configuration of any kind: they are
    // refused unread.
    static const std::uint32_t MaxOpenFileSize;
    // The whole file; raises EOSError naming the file when it cannot be
    // read, and "Неизвестный формат файла" with the file's name on the next
    // line, unread, when it is larger than MaxOpenFileSize.
    static void ReadWholeFile(const std::string& fileName, TVfcByteDynArray& bytes);

    // The open pane; nil before the first.
    TVfhSoCaDevicePane* Pane() const;
    // Whether the open pane holds work that would be lost: unsaved changes
    // or a page's unapplied edits.
    bool Modified() const;
    const std::vector<std::unique_ptr<TActionCreateDevice>>& CreateActions() const noexcept { return FCreateActions; }
    TVpsActionFileOpen* OpenAction() const noexcept { return FOpenAction.get(); }
    TVfhSoActionDeviceBootloaderFirmwareUpdate* BootloaderAction() const noexcept { return FBootloaderAction.get(); }
    TVfpStatusItem* StatusTextItem() const noexcept { return FStatusText; }
    TVfpStatusItem* ProgressItem() const noexcept { return FProgress; }
    // The error box last shown; nil before the first.
    TVpsDialogConfirmation* ErrorBox() const noexcept { return FErrorBox.get(); }
    // The question asked before a modified configuration is replaced; nil
    // before the first.
    TVpsDialogConfirmation* ReplaceQuestion() const noexcept { return FReplaceQuestion.get(); }
    static constexpr const char* ReplaceQuestionFirstLine = "Конфигурация не сохранена.";
    static constexpr const char* ReplaceQuestionText = "Конфигурация не сохранена.\n\rСохранить изменения?";
    // The question's end where the configuration cannot be saved (or
    // written) now: "OK" goes on without it, "Отмена" (the default) keeps it.
    static constexpr const char* DropUnsavedText = "Продолжить без сохранения?";
    static constexpr const char* DropUnwrittenText = "Продолжить без записи?";
    static constexpr const char* UnsavableText =
        "Конфигурация содержит ошибки и не может быть сохранена. Исправьте их или откажитесь от сохранения.";
    static constexpr const char* UnwritableText =
        "Конфигурация содержит ошибки и не может быть записана. Исправьте их или откажитесь от записи.";
    // The answer to a save asked of a device whose settings no configuration
    // file holds (its pane offers no save): they live in the device alone.
    static constexpr const char* NoConfigurationFileText =
        "Настройки этого устройства не сохраняются в файл: для него нет файла конфигурации, они хранятся только в "
        "самом устройстве. Запишите их в устройство или откажитесь от сохранения.";
    // A device whose settings live in the device alone is asked about
    // writing them, not about a file it does not have.
    static constexpr const char* WriteQuestionFirstLine = "Изменения не записаны в устройство.";
    static constexpr const char* WriteQuestionText = "Изменения не записаны в устройство.\n\rЗаписать изменения?";
    static constexpr const char* WriteNotConnectedText =
        "Изменения не записаны: устройство не подключено. Подключитесь к устройству и запишите изменения или "
        "откажитесь от записи.";
    static constexpr const char* PageEditsRefusedText =
        "На открытой странице есть некорректные данные. Исправьте их или отмените изменения на странице.";

    // Runs `replace` (which puts something in place of the open pane's
    // content: a new pane, a read, the program's end) now when nothing
    // unsaved would go, otherwise once the user has answered the question:
    // save (or write) first, drop the changes, or keep the configuration.
    void ReplacePane(std::function<void()> replace);

    // A create-device action was used: a new pane of its type replaces the
    // open one, connecting at once over the port the action stands for. A
    // modified configuration is not dropped before the user said so.
    void CreatePaneForAction(TObject* action);
    // Opens the file's bytes as a new pane; a failure raises and keeps the
    // open pane ("Неизвестный формат файла" gets the file's name on a line
    // of its own).
    void OpenFile(const std::string& fileName, const TVfcByteDynArray& bytes);

    void SetTitle(const std::string& caption);
    void SetStatusText(const std::string& text);
    void SetProgress(std::int32_t value, bool remove);

    // The bootloader update's reports (flags as vfhBootloader*).
    void BootloaderProgress(std::uint8_t flags, std::int32_t progress, const std::string& text);
    void CreateBootloaderUpdate(std::uint8_t port, std::uint32_t speed, std::uint8_t busNumber,
                                std::uint32_t waitSeconds, const TVfhNativeMdFirmware& firmware);

    // The scanner's reports.
    void DeviceFound(std::uint8_t port, const TVfhNativeMdDeviceDescriptorExtended* descriptor);
    void PortsChanged(const TVfhCaDeviceIOSerialPortsSet& added, const TVfhCaDeviceIOSerialPortsSet& removed);
    void OfferAwaitedLine();

private:
    void OpenActionExecuted(TObject* action);
    void CreatePane(TActionCreateDevice& action);
    void ReplaceAnswered(TVpsDialogConfirmation* dialog, std::uint8_t answer);
    // Why the pane's unsaved work cannot be kept (saved, or written) now;
    // empty when it can, or when only the answer can tell.
    static std::string KeepRefusal(const TVfhSoCaDevicePane& pane);
    void SaveDialogClosed(bool saved);
    void SaveEnded(TVfhSoCaDevicePane* pane);
    // The replacement waiting for the pane's save or write, once what the
    // pane held is kept (nothing unsaved): it runs after the report.
    void ReplaceAfterKeeping(TVfhSoCaDevicePane& pane);
    // The line the pane's file is remembered on: the one its own panel (the
    // panel the file's configuration came from) is connected over.
    void RememberLine(TVfhSoCaDevicePane& pane);
    // What the pane's file holds of its panel, once a save of it went through.
    void FollowSaves(TVfhSoCaDevicePane& pane);
    // A pane that keeps no file yet offers to save where the last
    // configuration was saved, in this run or an earlier one.
    void OfferSaveFolder(TVfhSoCaDevicePane& pane);
    // The write a replacement waits for has ended (the pane is idle again).
    void WriteEnded(TVfhSoCaDevicePane* pane);
    // Runs a replacement the user agreed to, after the answer's own handling;
    // a failure is shown, the open pane stays.
    void RunReplacement(std::function<void()> replace);
    // The create-device and open actions while a device job or the
    // bootloader update runs: disabled, so nothing is replaced under them.
    void UpdateReplaceActions();
    void PaneChanged(TVfhSoCaDevicePane* pane, std::uint8_t kind);
    void ShowPane(std::unique_ptr<TVfhSoCaDevicePane> pane);
    void DropBootloaderAction();
    void ShowError(const std::string& text);
    void ErrorAnswered(TVpsDialogConfirmation*, std::uint8_t) {}

    TVpsSplitter* FSplitter = nullptr; // owned as the form's content
    std::unique_ptr<TVpsActionFileOpen> FOpenAction;
    std::unique_ptr<TVfhSoActionDeviceBootloaderFirmwareUpdate> FBootloaderAction;
    std::vector<std::unique_ptr<TActionCreateDevice>> FCreateActions;
    TVfpStatusItem* FStatusText = nullptr;
    TVfpStatusItem* FProgress = nullptr;
    bool FModified = false;
    TVfhCaDeviceIOSerialPortsScanner* FScanner;
    TVfhCaBootloaderFirmwareUpdate* FBootloaderUpdate = nullptr; // frees itself
    std::unique_ptr<TVpsDialogConfirmation> FErrorBox;
    std::unique_ptr<TVpsDialogConfirmation> FReplaceQuestion;
    std::function<void()> FPendingReplace;
    TVfhSoCaDevicePane* FSavingPane = nullptr; // the pane whose save dialog a replacement waits for
    TVfhSoCaDevicePane* FWritingPane = nullptr; // the pane whose write a replacement waits for
    TVfhSoCaDevicePane* FSaveWaitingPane = nullptr; // the pane whose file a replacement waits for
    std::pair<std::string, std::string> FRememberedLine; // the file and line last remembered
    // The line an opened file's panel was last on, not yet listed when the
    // file opened (a file the program was started with opens before the
    // first scan): offered once it is, unless the technician chose a port.
    struct TAwaitedLine {
        std::string File;
        std::string Line;
        std::uint32_t Offered = 0; // the port offered meanwhile
    };
    std::optional<TAwaitedLine> FAwaitedLine;
    // The panel a file's configuration came from, as the file tells it.
    struct TFileOrigin {
        std::string File;
        std::optional<TVfhPanelIdentity> Panel; // none: the file does not say
    };
    TFileOrigin FFileOrigin;                // of the open pane's file
    std::optional<TFileOrigin> FSaveOrigin; // of the file a save seen on its way is writing
    bool FWriteSeenRunning = false;
    bool FBootloaderRunning = false;
    // Calls queued for later check it: the form may be gone by then.
    std::shared_ptr<TVfhDelmaroMainForm*> FSelf = std::make_shared<TVfhDelmaroMainForm*>(this);
};

} // namespace Vek
