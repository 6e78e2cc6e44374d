#include "Presentation/MainForm.h"

#include <filesystem>
#include <optional>
#include <utility>

#include "Application/Files/PanelOrigin.h"
#include "Application/Files/Template.h"
#include "Application/IOBootloader.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Core/Rtl/Exceptions.h"
#include "Frameworks/Core/Rtl/LogSink.h"
#include "Frameworks/Core/Rtl/Threads.h"
#include "Frameworks/Hardware/Conventional/Management/Connections/RS232.h"
#include "Frameworks/Presentation/Files.h"
#include "Frameworks/Presentation/Forms.h"
#include "Frameworks/Presentation/Splitters.h"
#include "Frameworks/PresentationServer/Application.h"
#include "Frameworks/PresentationServer/Dialogs.h"
#include "Frameworks/PresentationServer/Pages.h"
#include "Native/Conventional/Application/Descriptors.h"
#include "Presentation/So/Actions.h"
#include "Presentation/So/Settings.h"

namespace Vek {

namespace {

// A configuration's panel as a file names it (none where it does not say).
std::optional<TVfhPanelIdentity> OriginOf(const TVfhPanelIdentity* origin)
{
    return origin ? std::optional<TVfhPanelIdentity>(*origin) : std::nullopt;
}

// The open dialog's first filter lists older configuration files too; what
// is read is decided by the content, never by the name.
const std::vector<std::string> OpenFilters = {
    "Конфигурация (*.dlc)|*.dlc;*.dlk;*.dlm;*.dlp;*.dlr;*.dlt;*.dlw;*.dlx",
    "Удаленная конфигурация (*.dlrc)|*.dlrc",
    "Все файлы (*.*)|*.*",
};

} // namespace

// ---------------------------------------------------------------------------
// TActionCreateDevice

TVfhDelmaroMainForm::TActionCreateDevice::TActionCreateDevice(TVfhDelmaroMainForm& form,
                                                              const TDevicePaneDescriptor& descriptor,
                                                              std::uint8_t order, bool separated)
    : TVpsAction(*form.Application(), {"Новый", "Файл", order, ""}), FDescriptor(descriptor), FOrder(order)
{
    VFC_ASSERT(descriptor.Descriptor != nullptr);
    const TVfhNativeMdDeviceDescriptorExtended& d = *descriptor.Descriptor;
    FButton = AddControl({GetCaption(d, 0), GetHint(d, 0), GetIconId(d, 0), 0, separated},
                         std::make_unique<TVfpEditorButton>());
    OnExecute = TVpsNotifyEvent::Bind<&TVfhDelmaroMainForm::CreatePaneForAction>(&form);
}

std::string TVfhDelmaroMainForm::TActionCreateDevice::GetCaption(const TVfhNativeMdDeviceDescriptorExtended& descriptor,
                                                                 std::uint8_t port)
{
    std::string caption(descriptor.GetModelName());
    if (port != 0) caption += " (" + TVfhMcSerialPortRegistry::Instance().DisplayName(port) + ")";
    return caption;
}

std::string TVfhDelmaroMainForm::TActionCreateDevice::GetHint(const TVfhNativeMdDeviceDescriptorExtended& descriptor,
                                                              std::uint8_t port)
{
    return (port != 0 ? "Установить соединение с устройством " : "Начать конфигурирование ") +
           std::string(descriptor.GetModelName());
}

std::string TVfhDelmaroMainForm::TActionCreateDevice::GetIconId(const TVfhNativeMdDeviceDescriptorExtended&,
                                                                std::uint8_t port)
{
    return port != 0 ? "Vek.Hardware.Presentation.Action.Connect" : "Vek.Hardware.Presentation.Action.New";
}

void TVfhDelmaroMainForm::TActionCreateDevice::SetPort(std::uint8_t port)
{
    FPort = port;
    const TVfhNativeMdDeviceDescriptorExtended& d = *FDescriptor.Descriptor;
    FButton->Caption = GetCaption(d, port);
    FButton->Hint = GetHint(d, port);
    FButton->Icon = IconOf(GetIconId(d, port));
    PresentationClient().UpdateInstance(FButton);
}

// ---------------------------------------------------------------------------
// TVfhDelmaroMainForm

TVfhDelmaroMainForm::TVfhDelmaroMainForm(TVfcStorageAbstractClient& presentationClient,
                                         const std::vector<std::string>& parameters,
                                         TVfhCaDeviceIOSerialPortsScanner* scanner)
    : TVpsMainForm(presentationClient),
      FScanner(scanner ? scanner : &VfhHostSerialPortsScanner())
{
    TVpsApplication& application = *Application();
    // The pane fills the window below the ribbon; the first part stays empty.
    auto splitter = std::make_unique<TVpsSplitter>(application, TVfpSplitter::Stacked, TVfpSplitter::FirstFixed, false);
    FSplitter = splitter.get();
    SetChild(std::move(splitter));

    const std::vector<TDevicePaneDescriptor>& descriptors = TVfhSoDevicePaneFactory::Instance()->GetDescriptors();
    FCreateActions.reserve(descriptors.size());
    for (std::size_t i = 0; i < descriptors.size(); ++i) {
        const bool separated = i > 0 && descriptors[i].Kind != descriptors[i - 1].Kind;
        FCreateActions.push_back(
            std::make_unique<TActionCreateDevice>(*this, descriptors[i], static_cast<std::uint8_t>(i), separated));
    }

    FOpenAction = std::make_unique<TVpsActionFileOpen>(
        application, OpenFilters, TVpsAction::TAppearance{"", "Файл", 1, ""},
        TVpsAction::TButton{"Открыть", "Восстановить настройки из файла", "Vek.Hardware.Presentation.Action.Open", 0,
                            false});
    FOpenAction->SetFilterIndex(static_cast<std::int32_t>(LoadOpenFileFilter()));
    FOpenAction->Dialog()->MaxSize = static_cast<std::int32_t>(MaxOpenFileSize);
    // The open dialog starts where a file was last opened from, in this run or an earlier one.
    if (const std::string folder = LoadOpenFolder(); !folder.empty()) {
        std::error_code error;
        if (std::filesystem::is_directory(folder, error)) FOpenAction->Dialog()->Filename = folder + "/";
    }
    PresentationClient().UpdateInstance(FOpenAction->Dialog());
    FOpenAction->OnExecute = TVpsNotifyEvent::Bind<&TVfhDelmaroMainForm::OpenActionExecuted>(this);

    if (parameters.empty()) {
        FBootloaderAction = std::make_unique<TVfhSoActionDeviceBootloaderFirmwareUpdate>(application, 2, FScanner);
        FBootloaderAction->OnUpdate =
            TVfhSoActionDeviceBootloaderFirmwareUpdate::TUpdateEvent::Bind<&TVfhDelmaroMainForm::CreateBootloaderUpdate>(
                this);
        SetTitle({});
    } else {
        TVfcByteDynArray bytes;
        ReadWholeFile(parameters[0], bytes);
        OpenFile(parameters[0], bytes);
    }

    FScanner->AddPortsChangedHandler(
        TVfhCaDeviceIOSerialPortsScannerChange::Bind<&TVfhDelmaroMainForm::PortsChanged>(this));
    FScanner->AddDeviceFoundHandler(
        TVfhCaDeviceIOSerialPortsScannerDeviceFound::Bind<&TVfhDelmaroMainForm::DeviceFound>(this));
}

TVfhDelmaroMainForm::~TVfhDelmaroMainForm()
{
    *FSelf = nullptr;
    if (TVfhSoCaDevicePane* pane = Pane(); pane && pane == FSavingPane && pane->SaveAction())
        pane->SaveAction()->OnDialogClosed = {};
    FReplaceQuestion.reset();
    FScanner->RemoveDeviceFoundHandler(
        TVfhCaDeviceIOSerialPortsScannerDeviceFound::Bind<&TVfhDelmaroMainForm::DeviceFound>(this));
    FScanner->RemovePortsChangedHandler(
        TVfhCaDeviceIOSerialPortsScannerChange::Bind<&TVfhDelmaroMainForm::PortsChanged>(this));
    // An update still running reports to nobody from now on; it ends by itself.
    if (FBootloaderUpdate) FBootloaderUpdate->DetachProgress();
    FErrorBox.reset();
    FOpenAction.reset();
    FBootloaderAction.reset();
    while (!FCreateActions.empty()) FCreateActions.pop_back();
    TVfcStorageAbstractClient& client = PresentationClient();
    VpsDeleteModel(client, FStatusText);
    VpsDeleteModel(client, FProgress);
    FStatusText = nullptr;
    FProgress = nullptr;
    // The pane goes with the content splitter, in the base destructor.
}

TVfhSoCaDevicePane* TVfhDelmaroMainForm::Pane() const
{
    return static_cast<TVfhSoCaDevicePane*>(FSplitter->SecondControl());
}

std::string TVfhDelmaroMainForm::TitleText(const std::string& caption, const TVfcModuleVersionInfo& version,
                                           bool modified)
{
    std::string text = caption.empty() ? std::string("Конфигуратор оборудования") : "Конфигуратор " + caption;
    if (modified && !caption.empty()) text += "*";
    if (version.HasVersion) {
        if (version.FileFlags & 0x08)
            text += " (Сборка для внутреннего использования " + std::to_string(version.ProductVersion.Build) + ")";
        else
            text += " " + VersionToText(version.ProductVersion);
    }
    return text;
}

namespace {

constexpr const char* UnknownFormatText = "Неизвестный формат файла";

[[noreturn]] void RaiseUnknownFormat(const std::string& fileName)
{
    throw Exception(std::string(UnknownFormatText) + "\n" + fileName);
}

} // namespace

// Every format read by content (configuration files, remote configurations,
// memory images) stays far below the configuration file's cap.
const std::uint32_t TVfhDelmaroMainForm::MaxOpenFileSize = static_cast<std::uint32_t>(TVfhCaFile::MaxFileSize);

void TVfhDelmaroMainForm::ReadWholeFile(const std::string& fileName, TVfcByteDynArray& bytes)
{
    if (!VfpReadWholeFile(fileName, MaxOpenFileSize, bytes)) RaiseUnknownFormat(fileName);
}

void TVfhDelmaroMainForm::DropBootloaderAction()
{
    FBootloaderAction.reset();
    FSplitter->SetFirstControl(nullptr);
}

void TVfhDelmaroMainForm::ShowPane(std::unique_ptr<TVfhSoCaDevicePane> pane)
{
    TVfhSoCaDevicePane* shown = pane.get();
    // A write or save the previous pane ran for a replacement is its own.
    FWritingPane = nullptr;
    FSaveWaitingPane = nullptr;
    // The previous pane goes now, after the new one was made.
    FSplitter->SetSecondControl(std::move(pane));
    shown->AddChangedHandler(TVfhSoCaDevicePaneChangedEvent::Bind<&TVfhDelmaroMainForm::PaneChanged>(this));
    // A read over unsaved work asks as a new configuration does.
    shown->OnReplacing = [this](std::function<void()> replace) { ReplacePane(std::move(replace)); };
    FModified = (shown->StateFlags() & TVfhSoCaDevicePane::StateModified) != 0;
    // An opened file came from the panel it names (a new pane has no file).
    const TVfhPanelIdentity* origin = VfhDeviceOrigin(shown->Device());
    FFileOrigin = {shown->FileChosen() ? shown->FileName() : std::string(), OriginOf(origin)};
    FSaveOrigin.reset();
    OfferSaveFolder(*shown);
    SetStatusText(shown->StatusText());
    SetTitle(shown->GetCaption());
    UpdateReplaceActions();
}

void TVfhDelmaroMainForm::CreatePaneForAction(TObject* sender)
{
    auto* action = static_cast<TActionCreateDevice*>(sender);
    // A second line's action goes with its line: it is looked for again.
    ReplacePane([this, action] {
        for (auto& offered : FCreateActions)
            if (offered.get() == action) {
                CreatePane(*action);
                return;
            }
    });
}

void TVfhDelmaroMainForm::CreatePane(TActionCreateDevice& action)
{
    DropBootloaderAction();
    const std::uint8_t port = action.Port();
    std::unique_ptr<TVfhSoCaDevicePane> pane =
        action.Descriptor().PaneClass.Create(*Application(), port != 0 ? vfhChannelSerial : vfhChannelNone);
    TVfhSoCaDevicePane* shown = pane.get();
    ShowPane(std::move(pane));
    if (port != 0) shown->ConnectSerial(port);
}

void TVfhDelmaroMainForm::OpenActionExecuted(TObject*)
{
    SaveOpenFileFilter(static_cast<std::uint32_t>(FOpenAction->GetFilterIndex()));
    SaveOpenFolder(std::filesystem::path(FOpenAction->GetFileName()).parent_path().string());
    if (FOpenAction->Oversized()) RaiseUnknownFormat(FOpenAction->GetFileName());
    ReplacePane([this, name = FOpenAction->GetFileName(), bytes = FOpenAction->Data()] { OpenFile(name, bytes); });
}

bool TVfhDelmaroMainForm::Modified() const
{
    // The pane compares an edit with the kept configuration in a later pass
    // of the event loop: asked now, it compares it first.
    TVfhSoCaDevicePane* pane = Pane();
    return pane ? pane->HoldsUnsavedWork() : FModified;
}

void TVfhDelmaroMainForm::ReplacePane(std::function<void()> replace)
{
    TVfhSoCaDevicePane* pane = Pane();
    if (!pane || !pane->HoldsUnsavedWork()) {
        replace();
        return;
    }
    FPendingReplace = std::move(replace);
    // Settings no file holds are kept by writing them to the device.
    const bool write = !pane->SaveAction() && pane->WriteAction();
    const std::string refusal = KeepRefusal(*pane);
    VfcInTransaction(PresentationClient(), [&] {
        // Only the latest question is answered; an earlier one still open goes.
        // A write replaces what the device holds: Enter pressed without
        // reading keeps the configuration and writes nothing. A save only
        // asks for a file's name.
        if (refusal.empty())
            FReplaceQuestion = std::make_unique<TVpsDialogConfirmation>(
                *Application(), write ? WriteQuestionText : ReplaceQuestionText, vfpMessageWarning,
                vfpButtonsYesNoCancel, write ? vfpDefaultCancel : vfpDefaultYes,
                TVpsDialogResultEvent::Bind<&TVfhDelmaroMainForm::ReplaceAnswered>(this));
        else
            // Work that cannot be kept now is not offered to be kept: the
            // question says why, and Enter keeps the configuration open.
            FReplaceQuestion = std::make_unique<TVpsDialogConfirmation>(
                *Application(),
                std::string(write ? WriteQuestionFirstLine : ReplaceQuestionFirstLine) + "\n\r" + refusal + "\n\r" +
                    (write ? DropUnwrittenText : DropUnsavedText),
                vfpMessageWarning, vfpButtonsOkCancel, vfpDefaultCancel,
                TVpsDialogResultEvent::Bind<&TVfhDelmaroMainForm::ReplaceAnswered>(this));
        FReplaceQuestion->Execute();
    });
}

std::string TVfhDelmaroMainForm::KeepRefusal(const TVfhSoCaDevicePane& pane)
{
    // A page's unapplied edits may yet mend the configuration: the answer decides.
    if (pane.HoldsUnappliedEdits()) return {};
    const bool invalid = pane.Client().State() >= TVfcStorageAbstractClient::vfcClientPendingInvalid;
    if (pane.SaveAction()) return invalid ? UnsavableText : std::string();
    if (!pane.WriteAction()) return NoConfigurationFileText;
    if (!(pane.StateFlags() & TVfhSoCaDevicePane::StateConnected)) return WriteNotConnectedText;
    return invalid ? UnwritableText : std::string();
}

void TVfhDelmaroMainForm::ReplaceAnswered(TVpsDialogConfirmation* dialog, std::uint8_t answer)
{
    if (dialog != FReplaceQuestion.get()) return;
    std::function<void()> replace = std::move(FPendingReplace);
    FPendingReplace = nullptr;
    if (!replace) return;
    TVfhSoCaDevicePane* pane = Pane();
    // "OK" answers the question offered when the work cannot be kept: go on without it.
    if (answer == vfpResultNo || answer == vfpResultAccepted || !pane) {
        // "Нет" gives up every edit, a page's unapplied ones too: a read
        // that keeps the pane must not leave one behind for the next write.
        if (pane) pane->DiscardPageEdits();
        RunReplacement(std::move(replace));
        return;
    }
    if (answer != vfpResultYes) return; // the configuration stays
    // What a page shows but has not applied is kept with the rest, or the
    // configuration stays while a page refuses it.
    if (!pane->ApplyPageEdits()) {
        ShowError(PageEditsRefusedText);
        return;
    }
    TVpsActionFileSave* save = pane->SaveAction();
    if (!save && pane->WriteAction()) {
        if (!pane->WriteAction()->GetEnabled()) {
            ShowError((pane->StateFlags() & TVfhSoCaDevicePane::StateConnected) ? UnwritableText
                                                                                : WriteNotConnectedText);
            return;
        }
        // The write's end decides: written, the replacement goes on; failed, the configuration stays.
        FPendingReplace = std::move(replace);
        FWritingPane = pane;
        FWriteSeenRunning = false;
        if (!pane->WriteSettings()) {
            FWritingPane = nullptr;
            FPendingReplace = nullptr;
        }
        return;
    }
    if (!save) {
        // Nothing to save to: the user hears why instead of a save that never comes.
        ShowError(NoConfigurationFileText);
        return;
    }
    if (!save->GetEnabled()) {
        // A configuration with failing values cannot be saved: it stays, and the user hears why.
        ShowError(UnsavableText);
        return;
    }
    if (!pane->OwnFile().empty()) {
        // A configuration from a file keeps its changes in that file, as the
        // question offered, without asking for a name. A save that raises
        // says why, and the configuration stays; once written, the
        // replacement goes on.
        pane->SaveToOwnFile();
        FPendingReplace = std::move(replace);
        SaveDialogClosed(true);
        return;
    }
    // The save dialog's answer decides: saved, the replacement goes on; cancelled, the configuration stays.
    FPendingReplace = std::move(replace);
    FSavingPane = pane;
    save->OnDialogClosed = Delegate<void(bool)>::Bind<&TVfhDelmaroMainForm::SaveDialogClosed>(this);
    save->Execute();
}

void TVfhDelmaroMainForm::SaveDialogClosed(bool saved)
{
    TVfhSoCaDevicePane* pane = Pane();
    if (FSavingPane && FSavingPane == pane && pane->SaveAction()) pane->SaveAction()->OnDialogClosed = {};
    FSavingPane = nullptr;
    std::function<void()> replace = std::move(FPendingReplace);
    FPendingReplace = nullptr;
    if (!saved || !replace || !pane || (pane->StateFlags() & TVfhSoCaDevicePane::StateModified)) return;
    if (pane->SavePending()) {
        // The file is still to be written: whether it was decides.
        FPendingReplace = std::move(replace);
        FSaveWaitingPane = pane;
        return;
    }
    RunReplacement(std::move(replace));
}

void TVfhDelmaroMainForm::SaveEnded(TVfhSoCaDevicePane* pane)
{
    if (pane != FSaveWaitingPane || pane->SavePending()) return;
    FSaveWaitingPane = nullptr;
    // A file that could not be written was said; the configuration stays.
    ReplaceAfterKeeping(*pane);
}

void TVfhDelmaroMainForm::ReplaceAfterKeeping(TVfhSoCaDevicePane& pane)
{
    std::function<void()> replace = std::move(FPendingReplace);
    FPendingReplace = nullptr;
    if (!replace || pane.HoldsUnsavedWork()) return;
    // Heard inside the pane's own report of the save's or write's end: the
    // pane goes only in a later pass of the main thread, once that report is over.
    std::weak_ptr<TVfhDelmaroMainForm*> self = FSelf;
    TVfcMainThread::Instance()->QueueLater([self, replace = std::move(replace)]() mutable {
        if (auto held = self.lock(); held && *held) (*held)->RunReplacement(std::move(replace));
    });
}

void TVfhDelmaroMainForm::RunReplacement(std::function<void()> replace)
{
    // The answer arrives inside handlers of the dialog or of the old pane's
    // own save action: the pane is replaced once they have returned.
    std::weak_ptr<TVfhDelmaroMainForm*> self = FSelf;
    TVfcMainThread::Instance()->Queue([self, replace = std::move(replace)] {
        auto held = self.lock();
        TVfhDelmaroMainForm* form = held ? *held : nullptr;
        if (!form) return;
        try {
            VfcInTransaction(form->PresentationClient(), [&] { replace(); });
        } catch (const std::exception& e) {
            LogMessage(2, std::string("Replacing the configuration failed: ") + e.what());
            form->ShowError(e.what());
        }
    });
}

void TVfhDelmaroMainForm::UpdateReplaceActions()
{
    TVfhSoCaDevicePane* pane = Pane();
    const bool busy = pane && (pane->StateFlags() & TVfhSoCaDevicePane::StateBusy);
    const bool enabled = !busy && !FBootloaderRunning;
    VfcInTransaction(PresentationClient(), [&] {
        for (auto& action : FCreateActions)
            if (action->GetEnabled() != enabled) action->SetEnabled(enabled);
        if (FOpenAction->GetEnabled() != enabled) FOpenAction->SetEnabled(enabled);
        if (FBootloaderAction && FBootloaderAction->GetEnabled() != !FBootloaderRunning)
            FBootloaderAction->SetEnabled(!FBootloaderRunning);
    });
}

void TVfhDelmaroMainForm::OpenFile(const std::string& fileName, const TVfcByteDynArray& bytes)
{
    std::unique_ptr<TVfhSoCaDevicePane> pane;
    try {
        pane = TVfhSoCaDevicePane::OpenByContent(*Application(), bytes, fileName);
    } catch (const Exception& e) {
        // The fixed text stays the first line: the user learns which file it was.
        if (e.Message() == UnknownFormatText) RaiseUnknownFormat(fileName);
        throw;
    }
    // Only once the file has opened: a refused one cancels the transaction,
    // which would bring the bootloader's ribbon group back without the
    // action behind its buttons.
    DropBootloaderAction();
    // A file that does not carry the image its configuration came from opens
    // all the same; the status tells what its write will do.
    if (const std::string status = VfhFileBaseStatus(pane->Device()); !status.empty())
        pane->SetState(pane->StateFlags(), status);
    // The line the file's device was last on, while it is offered, before
    // the family's first line; for a file not connected under its name (a
    // copy, a file renamed), the line its panel was last on.
    FAwaitedLine.reset();
    if (TVfhSoActionDeviceConnect* connect = pane->ConnectAction(); connect && connect->PortLookup()) {
        std::string line = LoadFileLine(fileName);
        if (const TVfhPanelIdentity* origin = VfhDeviceOrigin(pane->Device()); line.empty() && origin)
            line = LoadPanelLine(origin->TypeId, origin->Serial);
        if (!line.empty() && FScanner) {
            const std::uint32_t port = TVfhMcSerialPortRegistry::Instance().NumberOf(line);
            const TVfhCaDeviceIOSerialPortsSet& ports = FScanner->Ports();
            if (port < ports.size() && ports[port]) connect->SetSerialPort(port);
            else FAwaitedLine = TAwaitedLine{fileName, line, connect->GetSerialPort()};
        }
    }
    ShowPane(std::move(pane));
}

void TVfhDelmaroMainForm::OfferAwaitedLine()
{
    if (!FAwaitedLine || !FScanner) return;
    TVfhSoCaDevicePane* pane = Pane();
    TVfhSoActionDeviceConnect* connect = pane ? pane->ConnectAction() : nullptr;
    const TVfhCaDeviceIOSerialPortsSet& ports = FScanner->Ports();
    auto listed = [&](std::uint32_t n) { return n < ports.size() && ports[n]; };
    // Another file, a connection made or a port the technician chose (one
    // that replaced a port still listed; the lookup's own pick replaces only
    // none or one unplugged): the line is no longer the pane's to offer.
    const std::uint32_t offered = connect ? connect->GetSerialPort() : 0;
    if (!connect || pane->FileName() != FAwaitedLine->File ||
        (pane->StateFlags() & TVfhSoCaDevicePane::StateConnected) ||
        (offered != FAwaitedLine->Offered && listed(FAwaitedLine->Offered))) {
        FAwaitedLine.reset();
        return;
    }
    FAwaitedLine->Offered = offered;
    const std::uint32_t port = TVfhMcSerialPortRegistry::Instance().NumberOf(FAwaitedLine->Line);
    if (!listed(port)) return;
    FAwaitedLine.reset();
    VfcInTransaction(PresentationClient(), [&] { connect->SetSerialPort(port); });
}

void TVfhDelmaroMainForm::RememberLine(TVfhSoCaDevicePane& pane)
{
    // The file's device is on the line the pane is connected over; a file
    // still being written is not yet the pane's.
    TVfhSoActionDeviceConnect* connect = pane.ConnectAction();
    if (!(pane.StateFlags() & TVfhSoCaDevicePane::StateConnected) || !pane.FileChosen() || pane.SavePending() ||
        !connect || connect->GetChannel() != vfhChannelSerial || !connect->GetSerialPort())
        return;
    // Where the connection tells which panel it reached, only the panel the
    // file's configuration came from marks the file's line: another panel
    // the file was tried on, or written over, is not where the file's own
    // panel is. A write to it changes what the pane holds, not the file,
    // until the file is saved again.
    if (const TVfhPanelIdentity* connected = VfhConnectedPanel(pane.Device());
        connected && (FFileOrigin.File != pane.FileName() || !FFileOrigin.Panel ||
                      !VfhSamePanel(*FFileOrigin.Panel, *connected)))
        return;
    const std::string line = TVfhMcSerialPortRegistry::Instance().PathOf(connect->GetSerialPort());
    if (line.empty() || (pane.FileName() == FRememberedLine.first && line == FRememberedLine.second)) return;
    FRememberedLine = {pane.FileName(), line};
    try {
        SaveFileLine(pane.FileName(), line);
        if (const TVfhPanelIdentity* connected = VfhConnectedPanel(pane.Device()))
            SavePanelLine(connected->TypeId, connected->Serial, line);
    } catch (const std::exception& e) {
        LogMessage(2, std::string("Remembering the file's line failed: ") + e.what());
    }
}

void TVfhDelmaroMainForm::FollowSaves(TVfhSoCaDevicePane& pane)
{
    if (pane.SavePending()) {
        // The file takes the panel the configuration came from as it is now.
        if (!FSaveOrigin) FSaveOrigin = TFileOrigin{pane.FileName(), OriginOf(VfhDeviceOrigin(pane.Device()))};
        return;
    }
    if (!FSaveOrigin) return;
    const TFileOrigin saved = *std::exchange(FSaveOrigin, std::nullopt);
    // A file that could not be written gave the pane back its old name and
    // its unsaved state: the file on the disk is what it was.
    if (!pane.FileChosen() || pane.FileName() != saved.File ||
        (pane.StateFlags() & (TVfhSoCaDevicePane::StateModified | TVfhSoCaDevicePane::StateHeldByDevice)))
        return;
    FFileOrigin = saved;
    const std::string folder = std::filesystem::path(saved.File).parent_path().string();
    if (folder.empty()) return;
    try {
        SaveSaveFolder(folder);
    } catch (const std::exception& e) {
        LogMessage(2, std::string("Remembering the save folder failed: ") + e.what());
    }
}

void TVfhDelmaroMainForm::OfferSaveFolder(TVfhSoCaDevicePane& pane)
{
    TVpsActionFileSave* save = pane.SaveAction();
    if (!save || pane.FileChosen()) return;
    const std::string name = save->Dialog()->Filename;
    if (name.empty() || std::filesystem::path(name).has_parent_path()) return;
    std::string folder = LoadSaveFolder();
    if (folder.empty()) folder = LoadOpenFolder();
    std::error_code error;
    if (folder.empty() || !std::filesystem::is_directory(folder, error)) return;
    VfcInTransaction(PresentationClient(), [&] { save->SetFileName((std::filesystem::path(folder) / name).string()); });
}

void TVfhDelmaroMainForm::WriteEnded(TVfhSoCaDevicePane* pane)
{
    if (pane != FWritingPane) return;
    if (pane->StateFlags() & TVfhSoCaDevicePane::StateBusy) {
        FWriteSeenRunning = true;
        return;
    }
    // A change heard before the write started is not its end.
    if (!FWriteSeenRunning) return;
    FWritingPane = nullptr;
    // A failed write said why; the configuration stays.
    ReplaceAfterKeeping(*pane);
}

void TVfhDelmaroMainForm::PaneChanged(TVfhSoCaDevicePane* pane, std::uint8_t kind)
{
    switch (kind) {
    case TVfhSoCaDevicePane::vfhPaneChangedCaption:
        OfferSaveFolder(*pane);
        SetTitle(pane->GetCaption());
        break;
    case TVfhSoCaDevicePane::vfhPaneChangedState:
        WriteEnded(pane);
        SaveEnded(pane);
        FollowSaves(*pane);
        RememberLine(*pane);
        // A page's edits not yet applied are unsaved work as well.
        FModified = (pane->StateFlags() & TVfhSoCaDevicePane::StateModified) || pane->HoldsUnappliedEdits();
        SetTitle(pane->GetCaption());
        SetStatusText(pane->StatusText());
        UpdateReplaceActions();
        // A job that ended without a last progress report leaves no bar behind.
        if (FProgress && !(pane->StateFlags() & TVfhSoCaDevicePane::StateBusy)) SetProgress(0, true);
        break;
    case TVfhSoCaDevicePane::vfhPaneChangedProgress:
        SetProgress(pane->Progress(), (pane->StateFlags() & TVfhSoCaDevicePane::StateBusy) == 0);
        break;
    default: break;
    }
}

void TVfhDelmaroMainForm::SetTitle(const std::string& caption)
{
    const std::string text = TitleText(caption, TVfcModuleInfo::Instance().VersionInfo(), FModified);
    if (Form()->Caption == text) return;
    TVfcStorageAbstractClient& client = PresentationClient();
    VfcInTransaction(client, [&] {
        Form()->Caption = text;
        client.UpdateInstance(Form());
    });
}

void TVfhDelmaroMainForm::SetStatusText(const std::string& text)
{
    TVfcStorageAbstractClient& client = PresentationClient();
    VfcInTransaction(client, [&] {
        if (!FStatusText)
            FStatusText = client.AddInstance(std::make_unique<TVfpStatusItem>(0, TVfpStatusItem::ViewText, false));
        FStatusText->SetValue(TVfcDataAccessorString::FromValue(text));
        client.UpdateInstance(FStatusText);
    });
}

void TVfhDelmaroMainForm::SetProgress(std::int32_t value, bool remove)
{
    TVfcStorageAbstractClient& client = PresentationClient();
    VfcInTransaction(client, [&] {
        if (remove) {
            if (FProgress) client.DeleteInstance(FProgress);
            FProgress = nullptr;
            return;
        }
        if (!FProgress)
            FProgress = client.AddInstance(std::make_unique<TVfpStatusItem>(1, TVfpStatusItem::ViewProgress, true));
        FProgress->SetValue(TVfcDataAccessorOrdinal32S::FromValue(value));
        client.UpdateInstance(FProgress);
    });
}

void TVfhDelmaroMainForm::ShowError(const std::string& text)
{
    // Only the latest error box is kept; an earlier one still open goes.
    FErrorBox = std::make_unique<TVpsDialogConfirmation>(
        *Application(), text, vfpMessageError, vfpButtonsOk, vfpDefaultOk,
        TVpsDialogResultEvent::Bind<&TVfhDelmaroMainForm::ErrorAnswered>(this));
    FErrorBox->Execute();
}

void TVfhDelmaroMainForm::BootloaderProgress(std::uint8_t flags, std::int32_t progress, const std::string& text)
{
    TVfcStorageAbstractClient& client = PresentationClient();
    VfcInTransaction(client, [&] {
        if (flags & vfhBootloaderStarted) {
            FBootloaderRunning = true;
            UpdateReplaceActions();
            SetStatusText({});
        }
        if (flags & vfhBootloaderFinished) {
            FBootloaderRunning = false;
            UpdateReplaceActions();
            FBootloaderUpdate = nullptr;
        }
        if (flags & vfhBootloaderProgress) SetProgress(progress, false);
        if (flags & vfhBootloaderFinished) SetProgress(0, true);
        if (flags & (vfhBootloaderText | vfhBootloaderError)) {
            SetStatusText(text);
            if (flags & vfhBootloaderError) ShowError(text);
        }
    });
}

void TVfhDelmaroMainForm::CreateBootloaderUpdate(std::uint8_t port, std::uint32_t speed, std::uint8_t busNumber,
                                                 std::uint32_t waitSeconds, const TVfhNativeMdFirmware& firmware)
{
    FBootloaderUpdate = TVfhCaBootloaderFirmwareUpdate::Create(
        port, speed, busNumber, firmware, waitSeconds,
        TVfhCaBootloaderProgressEvent::Bind<&TVfhDelmaroMainForm::BootloaderProgress>(this));
}

void TVfhDelmaroMainForm::DeviceFound(std::uint8_t port, const TVfhNativeMdDeviceDescriptorExtended* descriptor)
{
    if (!descriptor) return;
    // The type's first action takes the first line found; each further line
    // with a device of the type gets an action of its own beside it.
    std::size_t last = FCreateActions.size();
    TActionCreateDevice* first = nullptr;
    for (std::size_t i = 0; i < FCreateActions.size(); ++i) {
        TActionCreateDevice& action = *FCreateActions[i];
        if (!action.Descriptor().Descriptor->IsSameType(*descriptor)) continue;
        if (action.Port() == port) return;
        if (!first) first = &action;
        last = i;
    }
    if (!first) return;
    VfcInTransaction(PresentationClient(), [&] {
        if (first->Port() == 0) {
            first->SetPort(port);
            return;
        }
        auto extra = std::make_unique<TActionCreateDevice>(*this, first->Descriptor(), first->Order(), false);
        extra->SetPort(port);
        extra->SetEnabled(first->GetEnabled());
        FCreateActions.insert(FCreateActions.begin() + static_cast<std::ptrdiff_t>(last + 1), std::move(extra));
    });
}

void TVfhDelmaroMainForm::PortsChanged(const TVfhCaDeviceIOSerialPortsSet& added,
                                        const TVfhCaDeviceIOSerialPortsSet& removed)
{
    // The pane's port list hears the change after the form: the line is
    // selectable there only in a later pass.
    if (added.any() && FAwaitedLine) {
        std::weak_ptr<TVfhDelmaroMainForm*> self = FSelf;
        TVfcMainThread::Instance()->QueueLater([self] {
            if (auto held = self.lock(); held && *held) (*held)->OfferAwaitedLine();
        });
    }
    if (removed.none()) return;
    VfcInTransaction(PresentationClient(), [&] {
        for (std::size_t i = 0; i < FCreateActions.size();) {
            TActionCreateDevice& action = *FCreateActions[i];
            if (action.Port() == 0 || !removed[action.Port()]) {
                ++i;
                continue;
            }
            bool firstOfType = true;
            for (std::size_t j = 0; j < i && firstOfType; ++j)
                if (FCreateActions[j]->Descriptor().Descriptor->IsSameType(*action.Descriptor().Descriptor))
                    firstOfType = false;
            if (!firstOfType) {
                // A further line's action goes with its line.
                FCreateActions.erase(FCreateActions.begin() + static_cast<std::ptrdiff_t>(i));
                continue;
            }
            // Another device of the same type still attached, and offered by
            // no other action, keeps the action a connect action for that port.
            auto shown = [&](std::uint32_t n) {
                for (auto& a : FCreateActions)
                    if (a.get() != &action && a->Port() == n) return true;
                return false;
            };
            std::uint8_t other = 0;
            for (std::uint32_t n = 1; n < removed.size() && other == 0; ++n) {
                if (removed[n] || !FScanner->Ports()[n] || shown(n)) continue;
                const TVfhNativeMdDeviceDescriptorExtended* found = FScanner->FoundDescriptor(static_cast<std::uint8_t>(n));
                if (found && action.Descriptor().Descriptor->IsSameType(*found)) other = static_cast<std::uint8_t>(n);
            }
            action.SetPort(other);
            ++i;
        }
    });
}

} // namespace Vek
