#pragma once
// The device pane: one open device configuration with its own domain store,
// device model, server application, mode controller, input/output controller
// and ribbon actions; and the factory that ties each device type to the pane
// class of its family (unit Vek.Hardware.Presentation.So.CaDevicePanes).
//
// Panes are made through TVfhSoDevicePaneFactory::CreatePane or
// TVfhSoCaDevicePane::Create<T>: construction runs the family's virtual steps
// (catalogue, population, device, mode controller, jobs), which a C++
// constructor cannot reach, so it is done in two steps behind these calls.
// Everything here runs on the main thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "Frameworks/Core/Containers/Notification.h"
#include "Frameworks/Core/Data/DataAccessors.h"
#include "Frameworks/Core/Metadata/Validation.h"
#include "Frameworks/Core/Rtl/Delegate.h"
#include "Frameworks/PresentationServer/Pages.h"

namespace Vek {

class TVfcInstanceCopy;
class TVfcMetadataCatalogue;
class TVfcStorage;
class TVfcStorageAbstractClient;
class TVfcStorageCachingClient;
class TVfhCaDeviceIOController;
class TVfhCaDeviceIOControllerJob;
class TVfhCaDeviceIOControllerJobGetLog;
class TVfhNativeDevice;
class TVfhNativeMdFirmware;
class TVfhNativeMdRemoteEeprom;
class TVfhSoCaDevicePane;
class TVfhSoFormEventsLog;
class TVfhSoActionDeviceConnect;
class TVfpAction;
class TVfpActionControl;
class TVpsAction;
class TVpsActionButton;
class TVpsActionButtonBoolean;
class TVpsActionButtonConfirmation;
class TVpsActionFileOpen;
class TVpsActionFileSave;
class TVpsApplication;
class TVpsDialogConfirmation;
class TVpsSaveRequest;
class TVfcMetadataValidationTree;
class TVfpObject;
class TVpsForm;
class TVpsFormManager;
class TVpsSoModeController;
class TVpsSoUnitList;
class TVpsDetailPane;
class TVfhNativeSoTreePane;
struct TVfhCaDeviceIONotifyValue;
struct TVfhNativeMdDeviceDescriptorExtended;

// The validation strip shows this many messages at a time.
inline constexpr std::size_t VfhValidationStripLines = 3;
// The strip's line after a page of `shown` messages from `first` of `total`:
// how many more there are and the way to them; empty when all fit at once.
std::string VfhValidationMoreLine(std::size_t first, std::size_t shown, std::size_t total);

// ---------------------------------------------------------------------------
// Pane classes and the factory

// Initial channel of a new pane's connect action.
enum : std::uint8_t {
    vfhChannelNone = 0,
    vfhChannelSerial = 1,
    vfhChannelUdp = 2,
};

// A family's pane class: its identity and the call that makes and builds one.
struct TVfhSoCaDevicePaneClass {
    using TCreate = std::unique_ptr<TVfhSoCaDevicePane> (*)(TVpsApplication& application, std::uint8_t channel);
    const ClassInfo* Info = nullptr;
    TCreate Create = nullptr;
};

struct TDevicePaneDescriptor {
    const TVfhNativeMdDeviceDescriptorExtended* Descriptor = nullptr;
    // 0 monitoring receivers, 1 control panels, 3 communication modules.
    std::uint8_t Kind = 0;
    // Position within the kind among the create-device actions.
    std::uint8_t Order = 0;
    TVfhSoCaDevicePaneClass PaneClass;
};

enum : std::uint8_t {
    vfhPaneKindReceiver = 0,
    vfhPaneKindPanel = 1,
    vfhPaneKindModule = 3,
};

class TVfhSoDevicePaneFactory : public TObject {
    VEK_CLASS_IN(TVfhSoDevicePaneFactory, TObject, "Vek.Hardware.Presentation.So.CaDevicePanes")
public:
    TVfhSoDevicePaneFactory();
    ~TVfhSoDevicePaneFactory() override;

    // The process-wide registry, made empty on first use.
    static TVfhSoDevicePaneFactory* Instance();

    // Appends an entry; the descriptor of an unknown type is the default one.
    void RegisterPane(std::uint8_t order, TVfhSoCaDevicePaneClass paneClass, std::uint16_t deviceType,
                      std::uint8_t kind);
    // Sorts the entries in place by kind, then order, and hands them out; the
    // lookups below see the sorted order from then on.
    const std::vector<TDevicePaneDescriptor>& GetDescriptors();
    // The first entry, in the current order, of the type.
    bool FindByDeviceType(std::uint16_t deviceType, TDevicePaneDescriptor& entry) const;
    // The first control-panel entry, in the current order, whose memory image
    // has this length (never 0).
    bool FindPanelByMemorySize(std::uint32_t length, TDevicePaneDescriptor& entry) const;
    // A new pane of the type with no channel chosen; "Неизвестный тип
    // устройства" when no pane is registered for it.
    std::unique_ptr<TVfhSoCaDevicePane> CreatePane(std::uint16_t deviceType, TVpsApplication& application) const;

    // Drops every entry (tests).
    void Clear() { FDescriptors.clear(); }

private:
    std::vector<TDevicePaneDescriptor> FDescriptors;
};

// ---------------------------------------------------------------------------
// The device pane

// (pane, change kind: vfhPaneChangedCaption, vfhPaneChangedState, vfhPaneChangedProgress).
using TVfhSoCaDevicePaneChangedEvent = Delegate<void(TVfhSoCaDevicePane* pane, std::uint8_t kind)>;

// Holds the pane's domain store. A base listed before the splitter, so the
// store goes only after the splitter's controls and the pane's application
// (with the caching client it owns) have gone.
struct TVfhSoCaDevicePaneStore {
    std::unique_ptr<TVfcStorage> FStore;
    ~TVfhSoCaDevicePaneStore();
};

// A pane that goes outside a presentation transaction opens one for its
// going, ended (and a failure logged) only after the splitter base with
// everything it holds has gone: the base is listed before the splitter.
struct TVfhSoCaDevicePaneTeardown {
    TVfcStorageAbstractClient* FTeardownClient = nullptr;
    ~TVfhSoCaDevicePaneTeardown();
};

class TVfhSoCaDevicePane : private TVfhSoCaDevicePaneStore,
                           private TVfhSoCaDevicePaneTeardown,
                           public TVpsSplitterCustom {
    VEK_CLASS_IN(TVfhSoCaDevicePane, TVpsSplitterCustom, "Vek.Hardware.Presentation.So.CaDevicePanes")
public:
    // StateFlags.
    enum : std::uint8_t {
        StateConnected = 0x01,
        StateBusy = 0x02,
        StateModified = 0x04,
        StateOpenedFromFile = 0x08,
        StateReadingLog = 0x10,
        // What the pane shows is what the device holds (just read or just
        // written) and in no file yet: no unsaved work, yet it may be saved.
        StateHeldByDevice = 0x20,
    };
    // GetPaneFlags.
    enum : std::uint8_t {
        PaneDeviceInformation = 0x01,
        PaneSaveToFile = 0x02,
        PaneMemoryMaps = 0x04,
    };
    // Change kinds heard by the change listeners.
    enum : std::uint8_t {
        vfhPaneChangedCaption = 0,
        vfhPaneChangedState = 1,
        vfhPaneChangedProgress = 2,
    };

    // The save filters; the first is also the main form's first open filter.
    static constexpr const char* FilterConfiguration = "Конфигурация (*.dlc)|*.dlc";
    static constexpr const char* FilterRemoteConfiguration = "Удаленная конфигурация (*.dlrc)|*.dlrc";
    // The answer to a remote configuration asked of a pane that generates
    // no memory image of its device.
    static constexpr const char* RemoteImageMissing =
        "Для этого устройства нет образа памяти: удаленная конфигурация не может быть сохранена";

    ~TVfhSoCaDevicePane() override;

    // Makes and builds a pane of class T on the main form's server application
    // (the caller holds a presentation transaction open); T needs a
    // constructor (application, channel).
    template <class T>
    static std::unique_ptr<TVfhSoCaDevicePane> Create(TVpsApplication& application, std::uint8_t channel)
    {
        std::unique_ptr<TVfhSoCaDevicePane> pane(new T(application, channel));
        pane->Construct();
        return pane;
    }
    template <class T>
    static TVfhSoCaDevicePaneClass ClassOf()
    {
        return {&T::StaticClassInfo(), &Create<T>};
    }

    // Opens the bytes of a file by their content (remote configuration
    // image, configuration file, raw memory map in private builds) as a new
    // pane of the right device type. "Неизвестный формат файла" or
    // "Неизвестный тип устройства" otherwise; nothing half-built is left.
    static std::unique_ptr<TVfhSoCaDevicePane> OpenByContent(TVpsApplication& application,
                                                             std::span<const std::uint8_t> bytes,
                                                             const std::string& fileName);
    // The same for a build of the given kind: raw memory maps open only in
    // private builds.
    static std::unique_ptr<TVfhSoCaDevicePane> OpenByContent(TVpsApplication& application,
                                                             std::span<const std::uint8_t> bytes,
                                                             const std::string& fileName, bool privateBuild);
    // Whether the program is a private build (its version marks it so).
    static bool IsPrivateBuild();

    // Save handler of the save action: nothing unless modified (or opened
    // from a file and not saved since). The pane takes the file's name at
    // once and gives it back, unsaved, when the file cannot be written.
    void Save(const std::string& filter, const std::string& fileName);
    // The configuration file the pane came from or was last saved to, while
    // it holds that file's configuration or the user's work on it; empty for
    // none (a new pane, another panel's settings read over the file, a file
    // of no configuration format).
    std::string OwnFile() const;
    // Saves to OwnFile, in its format, as Save does (nothing without one).
    void SaveToOwnFile();
    // A save's file is still to be written (its end is told as a change of state).
    bool SavePending() const noexcept;
    // Sets the port in the connect action and connects, unless connected.
    void ConnectSerial(std::uint32_t port);

    // Whether an open page holds edits not applied to the configuration.
    bool HoldsUnappliedEdits() const;
    // Whether anything would be lost with the pane: unsaved changes or a
    // page's unapplied edits. A change not yet compared with the kept
    // configuration is compared first.
    bool HoldsUnsavedWork();
    // Compares a change not yet compared with the kept configuration now,
    // rather than in the event loop's next pass: the modified mark is then
    // what the pane holds.
    void SettleContent();
    // Applies every open page's edits; false while a page keeps some (a
    // refused value, or the configuration holds failing values): nothing
    // may then leave the pane as if it held them.
    bool ApplyPageEdits();
    // Drops what every open page holds unapplied: each such page shows the
    // configuration again (a new object's page not applied yet closes).
    void DiscardPageEdits();
    // Asked before a read replaces unsaved work (the main form's question);
    // it runs the read when the user agrees. Without one the read runs at once.
    std::function<void(std::function<void()> replace)> OnReplacing;
    // "Вычитать": asks first when the read would replace unsaved work.
    void ReadSettings();
    // "Записать": every page's edits first; nothing is written while a page
    // keeps a value it refused. Whether a write started.
    bool WriteSettings();

    void AddChangedHandler(TVfhSoCaDevicePaneChangedEvent handler);
    // Removes every registration of the handler.
    void RemoveChangedHandler(TVfhSoCaDevicePaneChangedEvent handler);

    // The model name, then " - " and the file's name without its folder.
    std::string GetCaption() const;
    TVpsFormManager* GetFormManager() const;
    bool FindOpenForm(const ClassInfo& formClass, TVpsForm*& form) const;
    void SetAdditionalInfo(const std::string& text);
    void StopRegisterExpansions();

    void SetFileName(const std::string& name);
    void SetState(std::uint8_t flags, const std::string& text, bool showError = false);
    void SetProgress(std::int32_t value);
    void NotifyChanged(std::uint8_t kind);

    std::uint8_t StateFlags() const noexcept { return FStateFlags; }
    const std::string& StatusText() const noexcept { return FStatusText; }
    std::int32_t Progress() const noexcept { return FProgress; }
    const std::string& FileName() const noexcept { return FFileName; }
    // The file name is one the user opened or saved, not the device's own.
    bool FileChosen() const noexcept { return FFileChosen; }
    std::uint32_t LogPosition() const noexcept { return FLogPosition; }
    bool IsLive() const noexcept { return FLive; }

    TVfcStorage& Store() const noexcept { return *FStore; }
    TVfcStorageCachingClient& Client() const noexcept { return *FClient; }
    TVfhNativeDevice* Device() const noexcept { return FDevice; }
    TVfhCaDeviceIOController* Controller() const noexcept { return FController.get(); }
    TVfhCaDeviceIOControllerJob* ConnectionJob() const noexcept { return FConnectionJob; }
    TVfhNativeMdRemoteEeprom* RemoteImage() const noexcept { return FRemoteImage.get(); }
    TVpsSoModeController* ModeController() const noexcept { return FModeController.get(); }
    TVfhNativeSoTreePane* FolderTree() const noexcept { return FTree; }
    TVpsSoUnitList* UnitList() const noexcept { return FUnitList; }
    TVpsDetailPane* DetailPane() const noexcept { return FDetailPane; }
    TVpsSplitter* FolderTreeSplitter() const noexcept { return FFolderTreeSplitter; }
    TVpsSplitter* UnitListSplitter() const noexcept { return FUnitListSplitter; }
    // The actions; nil for those the device or the pane does not offer.
    TVfhSoActionDeviceConnect* ConnectAction() const noexcept { return FConnectAction.get(); }
    TVpsActionFileSave* SaveAction() const noexcept { return FSaveAction.get(); }
    TVpsActionButton* ReadAction() const noexcept { return FReadAction.get(); }
    TVpsActionButton* WriteAction() const noexcept { return FWriteAction.get(); }
    TVpsActionButtonBoolean* EventsLogAction() const noexcept { return FEventsLogAction.get(); }
    TVpsActionButtonBoolean* RegisterExpansionsAction() const noexcept { return FRegisterExpansionsAction.get(); }
    TVpsActionButtonConfirmation* FactorySettingsAction() const noexcept { return FFactorySettingsAction.get(); }
    TVpsActionButton* SetTimeAction() const noexcept { return FSetTimeAction.get(); }
    TVpsActionButtonConfirmation* RestartAction() const noexcept { return FRestartAction.get(); }
    TVpsActionFileOpen* FirmwareAction() const noexcept { return FFirmwareAction.get(); }
    TVpsActionFileSave* MemoryMapDownloadAction() const noexcept { return FMemoryMapDownloadAction.get(); }
    TVpsActionFileSave* MemoryMapExportAction() const noexcept { return FMemoryMapExportAction.get(); }
    // The model group of the device information; nil without one.
    TVfpAction* DeviceInformation() const noexcept { return FDeviceInformation; }
    // The validation messages the strip shows (at most three), from the
    // page the technician has turned to; the line after them says how many
    // more there are and turns to the next three.
    const std::vector<TVfcMetadataValidationMessage>& ShownMessages() const noexcept { return FShownMessages; }
    const std::string& ShownMoreLine() const noexcept { return FShownMoreLine; }
    // Every failing validation of the store, in arrival order.
    const std::vector<TVfcMetadataValidationMessage>& ValidationMessages() const noexcept { return FMessages; }

    // The action handlers.
    void ToggleConnection();
    void ToggleEventsLog();
    void ToggleRegisterExpansions();
    void UploadFirmwareFile();

    // The controller's callback: job events of kind vfhNotifyConnected ..
    // vfhNotifyImage (Application/IOController.h). It keeps the pane's state
    // flags and status; each job's end is told by a step of its own below.
    void ControllerEvent(TVfhCaDeviceIOControllerJob* job, std::uint8_t kind, const TVfhCaDeviceIONotifyValue& value);

protected:
    // The family's constructor passes the main form's server application and
    // the initial channel on; the pane's own application, store and controls
    // are made by Construct.
    TVfhSoCaDevicePane(TVpsApplication& application, std::uint8_t channel);

    // The steps of construction a family overrides, in order of use. The
    // catalogue is made once per pane class and shared by its panes: it must
    // be the same for every pane of the class.
    virtual std::unique_ptr<TVfcMetadataCatalogue> CreateCatalogue();
    virtual void Populate();
    virtual std::unique_ptr<TVfhNativeDevice> CreateDevice() = 0;
    // The family's navigation: it makes the folder tree, the unit list and
    // the detail pane (on the pane's application, PaneApplication()), hands
    // them over in the parts, and answers the mode controller that keeps
    // them in step. The pane places and owns the three parts.
    struct TModeParts {
        std::unique_ptr<TVfhNativeSoTreePane> Tree;
        std::unique_ptr<TVpsSoUnitList> UnitList;
        std::unique_ptr<TVpsDetailPane> DetailPane;
    };
    virtual std::unique_ptr<TVpsSoModeController> CreateModeController(TModeParts& parts) = 0;
    virtual std::uint8_t GetPaneFlags() const = 0;

    // The connect action over the offered channels (ChannelSerial,
    // ChannelUdp); the base follows the process's serial ports.
    virtual std::unique_ptr<TVfhSoActionDeviceConnect> CreateConnectAction(std::uint8_t initialChannel,
                                                                           std::uint8_t channels, std::uint8_t order);

    // Jobs. Each returns the controller job it started (nil for none).
    virtual TVfhCaDeviceIOControllerJob* CreateConnectionJob(TVfhSoActionDeviceConnect& action) = 0;
    virtual TVfhCaDeviceIOControllerJob* CreateReadJob();
    virtual TVfhCaDeviceIOControllerJob* CreateWriteJob() = 0;
    virtual TVfhCaDeviceIOControllerJob* CreateMemoryMapDownloadJob(const std::string& fileName);
    virtual TVfhCaDeviceIOControllerJob* CreateFirmwareUpdateJob(const TVfhNativeMdFirmware& firmware);
    virtual TVfhCaDeviceIOControllerJobGetLog* CreateGetLogJob(std::uint32_t position);
    // The page the log job's records show on, opened when not open (nil: none).
    virtual TVpsForm* GetEventsLogForm();

    // Memory images.
    virtual void ExportMemoryImage(TVfcByteDynArray& bytes);
    virtual void GenerateMemoryImage(TVfcByteDynArray& bytes);
    virtual void GenerateRemoteMemoryImage(TVfcByteDynArray& bytes);
    virtual void LoadMemoryImage(std::span<const std::uint8_t> bytes);

    virtual void UpdateActions();
    // The family's own actions, made after the pane's (caller's presentation
    // transaction).
    virtual void CreateFamilyActions() {}
    // A job on the device ended (the connection's too) with its end state;
    // read and write tell whether it was the pane's read or write (caller's
    // presentation transaction).
    virtual void DeviceJobEnded(TVfhCaDeviceIOControllerJob*, std::int32_t /*endState*/, bool /*read*/,
                                bool /*write*/)
    {
    }

    void CreateFactorySettingsJob();
    void CreateRestartJob();
    void CreateSetDateTimeJob();

    // The pane's server application (its own, bound to the caching client).
    TVpsApplication& PaneApplication() const { return *Application(); }

private:
    void Construct();
    void Subscribe();
    void ReleaseSubscriptions();
    template <class F>
    void InPresentation(F&& body);
    template <class F>
    void InDomain(F&& body);

    // The steps of ControllerEvent, each over the event's flags, text and box.
    struct TJobEvent;
    void ImageArrived(TVfhCaDeviceIOControllerJob* job, const TVfhCaDeviceIONotifyValue& value);
    void ConnectionReported(TJobEvent& event, bool isConnection);
    void JobStarted(TJobEvent& event, bool isConnection, bool isLog, bool isRegistration);
    void ConnectionEnded(TJobEvent& event);
    void LogEnded(TJobEvent& event);
    void WriteAwaitsAnswer(TJobEvent& event);
    // The end of a read, a write or another command on the device.
    void OperationEnded(TJobEvent& event);
    void OperationFailed(TJobEvent& event);
    void ReadSucceeded(TJobEvent& event);
    // The panel's changes the write kept taken, what it left off the panel
    // kept and named, the pane's content weighed, the default codes named.
    void WriteSucceeded(TJobEvent& event);
    // What a read of the device's settings makes of the pane's name.
    void SettingsRead();
    // The items as they are, and made again as they were where the model
    // lost them meanwhile (an instance the model no longer holds is nil in them).
    std::vector<std::unique_ptr<TVfcInstanceCopy>> CopiesOf(const std::vector<TObject*>& items) const;
    void MakeAgain(const std::vector<std::unique_ptr<TVfcInstanceCopy>>& copies);
    TObject* StillHeld(TObject* instance);

    void StorageCommitting(TVfcStorage* storage, std::uint8_t phase, bool success);
    void ClientStateChanged(TVfcStorageAbstractClient* client);
    void ChangesApplied(TVfcStorageCachingClient* client);
    void StoreChanged(TObject* sender, const TVfcNotification& notification);
    // The configuration as the modified state compares it: a pane that saves
    // to file, the plain body a save would write; any other pane, a listing
    // of every stored value less what the device reports of itself. False
    // when there is nothing to compare: no model, the writer or the listing
    // refused it, or the type registers no file block.
    bool ContentOf(TVfcByteDynArray& bytes);
    // The pane's content now is the user's kept work (new, opened, saved).
    void KeepContent();
    // After a change: modified exactly while the content differs from the kept one.
    void CheckContent();
    void QueueContentCheck();
    void DeviceChanged(TObject* sender, const TVfcNotification& notification);
    void DeviceDestroyed(TObject* sender, const TVfcNotification& notification);
    void ValidationChanged(TVfcMetadataValidationTree* tree, const TVfcMetadataValidationMessage& message,
                           TVfcInstanceState kind);
    void UpdateValidationStrip();
    void OpenValidationLine(std::int32_t line);
    std::string ValidationLine(const TVfcMetadataValidationMessage& message) const;
    // Whether the failing attribute's editor hides what is typed (a PIN).
    bool MaskedAttribute(const TVfcMetadataValidationMessage& message) const;
    static std::string MaskedText(const std::string& value);
    void ShowError(const std::string& text);
    void CreateActions();
    // The connect action's first line: one holding a device of the pane's type.
    void PreferOwnLine(const TVfhNativeMdDeviceDescriptorExtended& descriptor);
    void CreateDeviceInformation();
    std::shared_ptr<TVfcMetadataCatalogue> SharedCatalogue();
    void BuildLayout(TModeParts& parts, double folderTree, double unitList);
    void UpdateDeviceInformation();
    void SetControl(TVfpActionControl* control, const std::string& value, bool visible);
    // What the actions show of the pane's state.
    void FileNameChanged();
    void ConnectionShown(bool connected);
    void RegistrationShown(bool on);
    void RegistrationFlippedBack();
    void EventsLogShown(bool on);
    void RemoteFormatChosen();
    static void OpenFormFor(TVpsFormManager& manager, TObject* instance);
    // While the settings are read no edit may be made that the read would
    // overwrite: the working area takes no input.
    void LockEditing(bool locked);
    // The read on connecting is over (reported, or broken off): the pane is
    // no longer busy with it and takes edits again. False when none ran.
    bool EndConnectRead(std::uint8_t& flags);
    void OnToggleConnection(TObject*);
    void OnRead(TObject*);
    void OnWrite(TObject*);
    // Whether a device command may go now; when not, the status and a box
    // say that nothing was sent (`failed`: what did not happen).
    bool CommandCanGo(const char* failed);
    void OnFactorySettings(TObject*);
    void OnRestart(TObject*);
    void OnSetTime(TObject*);
    void OnToggleEventsLog(TObject*);
    void OnToggleRegisterExpansions(TObject*);
    void OnUploadFirmware(TObject*);
    void OnMemoryMapDownload(const std::string& filter, const std::string& fileName);
    void OnMemoryMapExport(const std::string& filter, TVfcByteDynArray& bytes);

    std::unique_ptr<TVfhSoActionDeviceConnect> FConnectAction;
    TVfpActionControl* FAdditionalInfoControl = nullptr;
    TVfpActionControl* FSerialControl = nullptr;
    TVfpActionControl* FVersionControl = nullptr;
    TVfpAction* FDeviceInformation = nullptr;
    std::unique_ptr<TVpsActionFileSave> FMemoryMapDownloadAction;
    std::unique_ptr<TVpsActionFileSave> FMemoryMapExportAction;
    std::unique_ptr<TVpsActionFileOpen> FFirmwareAction;
    std::unique_ptr<TVpsActionButtonBoolean> FEventsLogAction;
    std::unique_ptr<TVpsActionButton> FReadAction;
    std::unique_ptr<TVpsActionButtonBoolean> FRegisterExpansionsAction;
    std::unique_ptr<TVpsActionButtonConfirmation> FRestartAction;
    std::unique_ptr<TVpsActionFileSave> FSaveAction;
    std::unique_ptr<TVpsActionButton> FWriteAction;
    std::unique_ptr<TVpsActionButtonConfirmation> FFactorySettingsAction;
    std::unique_ptr<TVpsActionButton> FSetTimeAction;
    TVfcStorageCachingClient* FClient = nullptr; // owned by the pane's application
    TVfhNativeDevice* FDevice = nullptr;         // owned by the store
    std::unique_ptr<TVfhNativeMdRemoteEeprom> FRemoteImage;
    // The last save's file on its way, and what the pane was before it.
    struct TSaveUndo {
        std::string FileName;
        bool FileChosen = false;
        std::uint8_t Flags = 0;
        TVfcByteDynArray KeptContent;
        bool HadKeptContent = false;
        bool RemoteReplaced = false;
        std::unique_ptr<TVfhNativeMdRemoteEeprom> Remote;
        bool OpenedUnsaved = false;
    };
    // Opened from a file and not saved since: the save is offered (a copy
    // kept elsewhere) though nothing is unsaved.
    bool FOpenedUnsaved = false;
    std::unique_ptr<TVpsSaveRequest> FPendingSave;
    TSaveUndo FSaveUndo;
    void SaveEnded(bool written, const std::string& reason);
    void FormEditsChanged();
    std::string FFileName;
    // A read of another panel replaced what the file held: the title names
    // the panel read, as a read pane's does, and the save offers that name
    // beside the file, until the pane is saved again.
    bool FReadOverFile = false;
    // The read under way is of the panel the configuration came from.
    bool FReadsOwnPanel = false;
    // The pane was opened from a file or saved to one.
    bool HoldsFileName() const noexcept;
    // ... and holds what that file holds, or the user's work on it.
    bool HoldsFile() const noexcept;
    // The name the save offers.
    std::string SaveName() const;
    // The name a pane holding no file goes by: the model, the account and the serial.
    std::string DeviceFileName() const;
    std::unique_ptr<TVfhCaDeviceIOController> FController;
    TVfhCaDeviceIOControllerJob* FConnectionJob = nullptr;
    TVfhCaDeviceIOControllerJobGetLog* FLogJob = nullptr;
    std::uint32_t FLogPosition = 0;
    TVfhCaDeviceIOControllerJob* FRegisterExpansionsJob = nullptr;
    TVfhCaDeviceIOControllerJob* FWriteJob = nullptr; // the running write job, not owned
    TVfhCaDeviceIOControllerJob* FReadJob = nullptr;  // the running read job, not owned
    // The read (1) or write (2) job being made: what it reports while it is
    // made is its own, whatever class the family's job is.
    std::uint8_t FStarting = 0;
    // A job that drops the connection on success has just succeeded: the
    // connection's end keeps the job's text.
    bool FDropExpected = false;
    // Why the last connection ended (vfhFailure*), the reason of a job cut off with it.
    std::uint8_t FLostFailure = 0;
    std::int32_t FLostFailureCode = 0;
    std::unique_ptr<TVpsSoModeController> FModeController;
    TVfhNativeSoTreePane* FTree = nullptr;     // owned through the folder-tree splitter
    TVpsSoUnitList* FUnitList = nullptr;       // owned through the unit-list splitter
    TVpsDetailPane* FDetailPane = nullptr;     // owned through the unit-list splitter
    std::vector<TVfhSoCaDevicePaneChangedEvent> FChangedHandlers;
    std::int32_t FProgress = 0;
    std::vector<TVfcMetadataValidationMessage> FShownMessages;
    std::size_t FFirstShownMessage = 0; // of the page the strip shows
    bool FLogCaughtUp = false;          // the log job has read every record and watches
    std::string FShownMoreLine;
    TVpsSplitter* FFolderTreeSplitter = nullptr; // owned through the pane's first part
    TVpsSplitter* FUnitListSplitter = nullptr;   // owned through the folder-tree splitter
    std::uint8_t FStateFlags = 0;
    std::string FStatusText;
    TVfcSubscription FDeviceDestroyed;
    TVfcSubscription FDeviceChangedSubscription;
    TVfcSubscription FObjectDestroyed;
    TVfcSubscription FObjectCreated;
    TVfcSubscription FObjectChanged;
    std::vector<TVfcMetadataValidationMessage> FMessages;
    std::vector<std::unique_ptr<TVpsDialogConfirmation>> FErrorBoxes;
    // Asked once a write read the panel, before it sends anything, where it
    // would take from the panel what the technician did not say
    // (PanelWriteQuestions.h); "Да" lets the write go over that image. The
    // pane stays busy while it is open.
    std::unique_ptr<TVpsDialogConfirmation> FCodesQuestion;
    bool FAwaitingWriteAnswer = false;
    void AskBeforeWrite();
    void CodesAnswered(TVpsDialogConfirmation* dialog, std::uint8_t answer);
    // The last question named what the panel changed itself.
    bool FAskedPanelChanges = false;
    // The model takes the image the panel just took, which kept the panel's
    // own changes.
    void TakePanelChanges();
    std::vector<TVfpObject*> FDeviceInformationEditors;
    std::uint8_t FChannel;
    bool FLive = false;
    // The content at the last point the user's work was kept; the pane is
    // modified while what it holds differs from it, so what the device
    // reports of itself, or a read that brought nothing new, leaves it as it was.
    TVfcByteDynArray FKeptContent;
    bool FHasKeptContent = false;
    // The pane's file is one the user opened or saved: its name no longer
    // follows the device.
    bool FFileChosen = false;
    bool FContentChanged = false;
    // The connection reads the device's settings before it is reported.
    bool FConnectReading = false;
    // The connect toggle is ending the running read or write.
    bool FBreakingOff = false;
    // The share of its exchanges the device confirmed when the user broke
    // the running job off (-1: none counted).
    int FBrokenOffShare = -1;
    // A job's failure (or break-off) is what the status tells until the
    // user starts something: the connection's end that follows keeps it.
    bool FFailureStands = false;
    // A comparison of the content is queued for the event loop's next pass.
    bool FCheckQueued = false;
    // What a queued call finds of the pane: nil once it is gone.
    std::shared_ptr<TVfhSoCaDevicePane*> FSelf = std::make_shared<TVfhSoCaDevicePane*>(this);
};

// Registers the pane class T for the device type, once; a type that has a
// pane already keeps it.
template <class T>
void VfhRegisterDevicePane(std::uint8_t order, std::uint16_t deviceType, std::uint8_t kind)
{
    static std::once_flag once;
    std::call_once(once, [&] {
        TDevicePaneDescriptor entry;
        TVfhSoDevicePaneFactory& factory = *TVfhSoDevicePaneFactory::Instance();
        if (!factory.FindByDeviceType(deviceType, entry))
            factory.RegisterPane(order, TVfhSoCaDevicePane::ClassOf<T>(), deviceType, kind);
    });
}

} // namespace Vek
