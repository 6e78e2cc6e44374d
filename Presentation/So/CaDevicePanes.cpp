#include "Presentation/So/CaDevicePanes.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <utility>

#include "Application/Files/Template.h"
#include "Application/IOController.h"
#include "Application/IOFailures.h"
#include "Application/Setups/States.h"
#include "Frameworks/Application/Classes/Catalogs.h"
#include "Frameworks/Application/Classes/Filters.h"
#include "Frameworks/Application/Classes/Grids.h"
#include "Frameworks/Application/Classes/Objects.h"
#include "Frameworks/Application/Classes/Shells.h"
#include "Frameworks/Application/Classes/Users.h"
#include "Frameworks/Application/Setups/Setups.h"
#include "Frameworks/Core/Containers/Definitions.h"
#include "Frameworks/Core/Containers/Editors.h"
#include "Frameworks/Core/Containers/QuickSort.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Core/MetaContainers/User.h"
#include "Frameworks/Core/Metadata/Catalogue.h"
#include "Frameworks/Core/Metadata/ValidationText.h"
#include "Frameworks/Core/Metadata/Visualizers.h"
#include "Frameworks/Core/Rtl/Exceptions.h"
#include "Frameworks/Core/Rtl/LogSink.h"
#include "Frameworks/Core/Rtl/ModuleInfo.h"
#include "Frameworks/Core/Rtl/Synchronization.h"
#include "Frameworks/Core/Rtl/Threads.h"
#include "Frameworks/Core/Scripting/Builders.h"
#include "Frameworks/Hardware/Conventional/Management/Connections/Local.h"
#include "Frameworks/Hardware/Native/Conventional/Management/Definitions.h"
#include "Frameworks/Hardware/Native/Conventional/Management/Firmware.h"
#include "Frameworks/Hardware/Native/Conventional/Management/RemoteEeprom.h"
#include "Frameworks/Presentation/Actions.h"
#include "Frameworks/Presentation/Dialogs.h"
#include "Frameworks/Presentation/Editors.h"
#include "Frameworks/PresentationServer/Application.h"
#include "Frameworks/PresentationServer/Configurations.h"
#include "Frameworks/PresentationServer/Dialogs.h"
#include "Frameworks/PresentationServer/EditControls.h"
#include "Frameworks/PresentationServer/SaveRequests.h"
#include "Native/Conventional/Application/Descriptors.h"
#include "Native/Conventional/Application/DeviceImages.h"
#include "Native/Conventional/Application/Devices.h"
#include "Native/Conventional/Application/Events.h"
#include "Frameworks/PresentationServer/Actions.h"
#include "Frameworks/PresentationServer/Forms.h"
#include "Frameworks/PresentationServer/PaneManager.h"
#include "Frameworks/PresentationServer/ToolBars.h"
#include "Frameworks/PresentationServer/UnitLists.h"
#include "Native/Conventional/Presentation/So/FormParts.h"
#include "Native/Conventional/Presentation/So/Forms/EventsLog.h"
#include "Native/Conventional/Presentation/So/Trees.h"
#include "Presentation/So/PanelWriteQuestions.h"
#include "Presentation/So/Actions.h"
#include "Presentation/So/Settings.h"

namespace Vek {

namespace {

// Each item's hidden code lies in its own record of the device's base (a
// file's, or the image a write just left), wherever it is moved next.
void PlaceHiddenCodes(TVfcStorageAbstractClient& client, TVfhNativeDevice* device)
{
    for (TObject* o : client.GetInstances(TVfhNativeDeviceItem::StaticClassInfo())) {
        auto* item = static_cast<TVfhNativeDeviceItem*>(o);
        if (item->Device != device) continue;
        if (TVfhRecordSlot* slot = item->HiddenCodeSlot()) VfhHiddenCodeOpened(device, *slot, item->Id);
    }
}

constexpr const char* CannotExecute = "Невозможно выполнить команду";

// Closes the edit-then-apply pages the test picks and opens them again, each
// on a fresh client of its own: what a page held unapplied is gone, a pinned
// one stays pinned and the page on view comes forward again.
// A page of a new object that is not applied yet has nothing to open again:
// with dropNew it closes.
void ReopenForms(TVpsFormManager& manager, TVpsDetailPane* detail, bool (*which)(const TVpsForm&),
                 bool dropNew = false)
{
    static bool reopening = false;
    if (reopening || !manager.OnCloseForm) return;
    reopening = true;
    struct TBehind {
        std::int32_t Id;
        TObject* Original;
        bool Pinned;
    };
    std::vector<TBehind> behind;
    TVpsForm* active = detail ? TVpsDetailPane::FormOf(detail->ActivePage()) : nullptr;
    std::size_t activeAt = SIZE_MAX;
    try {
        for (TVpsForm* form : manager.Forms()) {
            if (!form->OwnsClient() || !which(*form)) continue;
            if (!form->FormId() && !form->WatchedOriginal()) {
                if (dropNew) manager.OnCloseForm(form);
                continue;
            }
            if (form == active) activeAt = behind.size();
            behind.push_back({form->FormId(), form->WatchedOriginal(), form->Pinned()});
            manager.OnCloseForm(form);
        }
        // The page the user looked at comes forward again, last.
        if (activeAt < behind.size()) std::rotate(behind.begin() + static_cast<std::ptrdiff_t>(activeAt),
                                                  behind.begin() + static_cast<std::ptrdiff_t>(activeAt) + 1,
                                                  behind.end());
        for (const TBehind& b : behind) {
            TVpsForm* form = b.Id ? manager.OpenFormById(b.Id) : manager.OpenFormFor(b.Original);
            if (form && b.Pinned) form->PinToggle()->SetChecked(true);
        }
    } catch (...) {
        reopening = false;
        throw;
    }
    reopening = false;
}

// Edit-then-apply forms hold a client of their own, a copy of the store;
// once the pane holds changes the store has not taken (values a rule
// refused, held until mended) such a copy may be behind what the pane
// shows. Those holding no edits of their own open again, on the pane's
// client (a form opened now edits on it); the others keep their edits and
// apply nothing until the pane is mended.
void ReopenFormsBehind(TVpsFormManager& manager, TVpsDetailPane* detail)
{
    ReopenForms(manager, detail, [](const TVpsForm& form) { return form.EditState() == TVpsForm::Unchanged; });
}

// The share of a job's exchanges that the device answered, in whole percent
// rounded down (-1: nothing to count). What a job's progress shows counts
// the exchange under way as done; what a cut-off write tells the user must
// count only what the device confirmed.
int ConfirmedPercent(const TVfhCaDeviceIOControllerJob* job)
{
    TVfhMcJob* managed = job ? job->Job() : nullptr;
    // A job that was let go takes its tasks, and their count, with it.
    const bool held = managed && managed->State() != vfhMcObjectFinalizing && managed->State() != vfhMcObjectFinalized;
    return held ? managed->ConfirmedPercent() : -1;
}

// How far a write that did not end got: the same words whether the line was
// cut or the user broke it off.
std::string WrittenShare(int confirmed)
{
    return confirmed > 0 ? "Запись прервана на " + std::to_string(confirmed) + " %. " : std::string();
}

// What the user is told of a device operation: the status while it runs and
// once it is done, and the first line of the message when it fails.
struct TOperationTexts {
    const char* Running;
    const char* Done;
    const char* Failed;
};

constexpr TOperationTexts ReadTexts{"Вычитка настроек из устройства...", "Настройки вычитаны из устройства",
                                    "Не удалось вычитать настройки из устройства"};
constexpr TOperationTexts WriteTexts{"Запись настроек в устройство...", "Настройки записаны в устройство",
                                     "Не удалось записать настройки в устройство"};
constexpr TOperationTexts LogTexts{"Вычитка журнала событий...", "Журнал событий вычитан",
                                   "Не удалось вычитать журнал событий"};
constexpr TOperationTexts OtherTexts{"Выполнение команды...", "Команда выполнена", CannotExecute};
// A log job that goes on watching the device has read what it held.
const char* const LogWatched = "Журнал событий вычитан, новые события отображаются по мере поступления";

const char* const ReadCancelled = "Вычитка настроек прервана";
const char* const WriteCancelled = "Запись настроек прервана";
// A write that found the device holding all it would have sent.
const char* const NothingToWrite = "Изменений нет: запись не требуется";
const char* const PageEditsRefused =
    "На открытой странице есть некорректные данные. Исправьте их или отмените изменения на странице.";
const char* const Connecting = "Установка соединения с устройством...";
const char* const Connected = "Соединение с устройством установлено";
const char* const ConnectFailed = "Не удалось установить соединение с устройством";
const char* const ConnectionLost = "Соединение с устройством потеряно";
const char* const ConnectionClosed = "Соединение с устройством завершено";
const char* const ConnectionDropped = ", соединение завершено";
// A write answered after its line dropped: the panel was read, nothing sent.
const char* const LostNothingWritten = "Соединение с устройством потеряно: ничего не записано";
// The panel read for a write, the write waiting for the technician's answer.
const char* const AwaitingWriteAnswer = "Настройки вычитаны из устройства, запись ждёт ответа на вопрос";
const char* const RemoteImageNeedsAccount =
    "Неправильное значение аккаунта: удалённая конфигурация передаётся панели по её аккаунту. Задайте аккаунт панели "
    "(не 0000) в системных настройках и сохраните снова.";
// A command confirmed after the technician closed the connection himself.
const char* const ClosedNothingSent = "Соединение с устройством завершено: ничего не отправлено";
// After a write that succeeded, before the settings the device does not hold.
const char* const NotHeld = ". Не записано, устройство этого не хранит: ";
const char* const PartlyWritten =
    "В устройстве может остаться частично записанная конфигурация: запишите настройки еще раз.";
// A write that ended while it was still reading the panel's image first.
const char* const NothingWritten = "Ничего не записано: настройки устройства не были вычитаны перед записью.";
// A write that read the panel's image and ended before sending it.
const char* const NothingSent = "Ничего не записано.";
const char* const NothingWrittenOutsideSetupMode =
    "Ничего не записано. Переведите приемник в режим программирования и запишите настройки еще раз.";
const char* const PartlyWrittenOutsideSetupMode =
    "В приемнике может остаться частично записанная конфигурация: переведите его в режим программирования и "
    "запишите настройки еще раз.";

TOperationTexts TextsOf(TVfhCaDeviceIOControllerJob* job)
{
    if (!job) return OtherTexts;
    if (job->Is<TVfhCaDeviceIOControllerJobGetSettings>()) return ReadTexts;
    if (job->Is<TVfhCaDeviceIOControllerJobGetLog>()) return LogTexts;
    if (job->Is<TVfhCaDeviceIOControllerJobRestart>())
        return {"Перезапуск устройства...", "Устройство перезапущено", "Не удалось перезапустить устройство"};
    if (job->Is<TVfhCaDeviceIOControllerJobSetFactorySettings>())
        return {"Восстановление заводских настроек...", "Заводские настройки восстановлены",
                "Не удалось восстановить заводские настройки"};
    if (job->Is<TVfhCaDeviceIOControllerJobSetDateTime>())
        return {"Установка времени в устройстве...", "Время в устройстве установлено",
                "Не удалось установить время в устройстве"};
    if (job->Is<TVfhCaDeviceIOControllerJobFirmwareUpdate>())
        return {"Обновление микропрограммы устройства...", "Микропрограмма устройства обновлена",
                "Не удалось обновить микропрограмму устройства"};
    if (job->Is<TVfhCaDeviceIOControllerJobDownloadAndSaveMemoryMap>())
        return {"Вычитка карты памяти...", "Карта памяти вычитана", "Не удалось вычитать карту памяти"};
    return OtherTexts;
}

// "Админ. 905162, Инженер 519364": the device's users whose code is still
// the one a new configuration gives them, by the names the list shows.
std::string DefaultCodesHeld(TVfcStorageAbstractClient& client, const TVfhNativeDevice* device)
{
    std::vector<std::pair<std::int32_t, std::string>> held;
    for (TObject* o : client.GetInstances(TVfhNativeDeviceItem::StaticClassInfo())) {
        auto* item = static_cast<TVfhNativeDeviceItem*>(o);
        if (item->Device == device && VfhHoldsDefaultCode(client, *item))
            held.emplace_back(item->Id, VfhListedName(client, *item) + " " + item->DefaultCode());
    }
    std::sort(held.begin(), held.end());
    std::string text;
    for (const auto& [id, named] : held) text += (text.empty() ? "" : ", ") + named;
    return text;
}

// Why, in a sentence of its own; empty when nothing is known.
// A failure's box: what failed, then why when that is known.
std::string FailureBox(const std::string& what, const std::string& reason)
{
    return what + "." + (reason.empty() ? std::string() : "\n" + reason);
}

std::string FailureReason(std::uint8_t failure, std::int32_t code, const std::string& errorText,
                          const std::string& portName)
{
    const std::string port = portName.empty() ? std::string("Порт") : "Порт " + portName;
    switch (failure) {
    case vfhFailurePort:
        switch (code) {
        case ENOENT:
        case ENODEV:
        case ENXIO: return port + " не найден: устройство отключено или линия закрыта.";
        case EBUSY: return port + " занят другой программой.";
        case EACCES:
        case EPERM: return "Нет доступа к порту" + (portName.empty() ? std::string() : " " + portName) + ".";
        case EIO:
        case EPIPE:
        case ECONNRESET:
        case ECONNREFUSED: return port + " закрыт: устройство отключено.";
        case 0: return port + " недоступен.";
        default: return port + " недоступен (ошибка " + std::to_string(code) + ").";
        }
    case vfhFailureNoAnswer: return "Устройство не отвечает.";
    case vfhFailureRefused: return "Устройство отказалось выполнить команду (код " + std::to_string(code) + ").";
    case vfhFailureBadReply: return "Устройство прислало ответ, который не удалось разобрать.";
    case vfhFailureWrongType: {
        const auto type = static_cast<std::uint16_t>(code);
        const TVfhNativeMdDeviceDescriptorExtended& found = GetDeviceDescriptor(type);
        const std::string name = found.GetTypeId() == type ? std::string(found.GetModelName())
                                                            : "код типа " + std::to_string(type);
        return "Ответило устройство другого типа: " + name + ".";
    }
    case vfhFailureNotInSetupMode: return "Приемник не находится в режиме программирования.";
    case vfhFailureRejected:
        if (errorText.empty()) return {};
        return errorText.back() == '.' ? errorText : errorText + ".";
    default: return errorText;
    }
}

// Why an image the family's reader refused is not the device's settings: a
// reader's own check that failed names nothing a user could act on.
std::string ImageRefusalReason(const std::exception& e)
{
    if (dynamic_cast<const EAssertionFailed*>(&e) || !*e.what())
        return "Настройки в устройстве не распознаны: их образ не подходит к устройству этого типа.";
    return e.what();
}

std::string WithoutFolder(const std::string& path)
{
    std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

// ---------------------------------------------------------------------------
// TVfhSoDevicePaneFactory

namespace {
TVfcSingletonSlot PaneFactorySlot{nullptr};
}

TVfhSoDevicePaneFactory::TVfhSoDevicePaneFactory() { FDescriptors.reserve(10); }

TVfhSoDevicePaneFactory::~TVfhSoDevicePaneFactory() = default;

TVfhSoDevicePaneFactory* TVfhSoDevicePaneFactory::Instance()
{
    return EnsureSingleton<TVfhSoDevicePaneFactory>(PaneFactorySlot);
}

void TVfhSoDevicePaneFactory::RegisterPane(std::uint8_t order, TVfhSoCaDevicePaneClass paneClass,
                                           std::uint16_t deviceType, std::uint8_t kind)
{
    FDescriptors.push_back({&GetDeviceDescriptor(deviceType), kind, order, paneClass});
}

const std::vector<TDevicePaneDescriptor>& TVfhSoDevicePaneFactory::GetDescriptors()
{
    if (FDescriptors.size() > 1)
        VfcQuickSortRange(FDescriptors.data(), 0, static_cast<std::int32_t>(FDescriptors.size()) - 1,
                          [](const TDevicePaneDescriptor& a, const TDevicePaneDescriptor& b) {
                              if (a.Kind != b.Kind) return int(a.Kind) - int(b.Kind);
                              return int(a.Order) - int(b.Order);
                          });
    FDescriptors.shrink_to_fit();
    return FDescriptors;
}

bool TVfhSoDevicePaneFactory::FindByDeviceType(std::uint16_t deviceType, TDevicePaneDescriptor& entry) const
{
    for (const TDevicePaneDescriptor& d : FDescriptors)
        if (d.Descriptor->GetTypeId() == deviceType) {
            entry = d;
            return true;
        }
    return false;
}

bool TVfhSoDevicePaneFactory::FindPanelByMemorySize(std::uint32_t length, TDevicePaneDescriptor& entry) const
{
    for (const TDevicePaneDescriptor& d : FDescriptors) {
        if (d.Kind != vfhPaneKindPanel) continue;
        std::uint32_t size = d.Descriptor->GetMemorySize();
        if (size != 0 && size == length) {
            entry = d;
            return true;
        }
    }
    return false;
}

std::unique_ptr<TVfhSoCaDevicePane> TVfhSoDevicePaneFactory::CreatePane(std::uint16_t deviceType,
                                                                        TVpsApplication& application) const
{
    TDevicePaneDescriptor entry;
    if (!FindByDeviceType(deviceType, entry) || !entry.PaneClass.Create)
        throw Exception("Неизвестный тип устройства");
    return entry.PaneClass.Create(application, vfhChannelNone);
}

// ---------------------------------------------------------------------------
// TVfhSoCaDevicePane: construction and destruction

TVfhSoCaDevicePaneStore::~TVfhSoCaDevicePaneStore() = default;

TVfhSoCaDevicePaneTeardown::~TVfhSoCaDevicePaneTeardown()
{
    if (!FTeardownClient) return;
    try {
        FTeardownClient->EndTransaction();
    } catch (const std::exception& e) {
        LogMessage(2, std::string("Ending the transaction of a closed device pane failed: ") + e.what());
        try {
            if (FTeardownClient->Depth() > 0) FTeardownClient->CancelTransaction();
        } catch (const std::exception& again) {
            LogMessage(2, std::string("Cancelling it failed as well: ") + again.what());
        }
    }
}

TVfhSoCaDevicePane::TVfhSoCaDevicePane(TVpsApplication& application, std::uint8_t channel)
    : TVpsSplitterCustom(application, TVfpSplitter::Stacked, TVfpSplitter::SecondFixed, false), FChannel(channel)
{
}

template <class F>
void TVfhSoCaDevicePane::InPresentation(F&& body)
{
    VfcInTransaction(PresentationClient(), std::forward<F>(body));
}

template <class F>
void TVfhSoCaDevicePane::InDomain(F&& body)
{
    VfcInTransaction(*FClient, std::forward<F>(body));
}

void TVfhSoCaDevicePane::Construct()
{
    TVpsApplication& parent = *Application();

    FStore = std::make_unique<TVfcStorage>(SharedCatalogue());

    auto client = std::make_unique<TVfcStorageCachingClient>(
        *FStore, TVfcStorageAbstractClient::vfcClientNotifiedAfterCommit, FStore->GetSystemUser(true), true,
        TVfcMetadataValidationTree::TChangeEvent::Bind<&TVfhSoCaDevicePane::ValidationChanged>(this));
    client->ValidateAll = true;
    FClient = client.get();
    // The pane's application owns the client from here on.
    TVpsApplication::CreateChild(*this, parent, *client, true);
    client.release();

    FStore->AddCommittingHandler(TVfcStorageCommittingEvent::Bind<&TVfhSoCaDevicePane::StorageCommitting>(this));
    FClient->OnStateChanged =
        Delegate<void(TVfcStorageAbstractClient*)>::Bind<&TVfhSoCaDevicePane::ClientStateChanged>(this);
    FClient->OnApplied = Delegate<void(TVfcStorageCachingClient*)>::Bind<&TVfhSoCaDevicePane::ChangesApplied>(this);

    InDomain([&] {
        Populate();
        FDevice = FClient->AddInstance(CreateDevice());
    });

    double folderTree = 0.16, unitList = 0.4;
    LoadSplitterPositions(folderTree, unitList);

    TModeParts parts;
    FModeController = CreateModeController(parts);
    VFC_ASSERT(FModeController && parts.Tree && parts.UnitList && parts.DetailPane);
    if (TVpsToolGroup* views = parts.UnitList->ViewGroup()) views->SetHidden(true);
    parts.DetailPane->FormManager().AutoClose = true;
    BuildLayout(parts, folderTree, unitList);
    FModeController->Start();

    FController = std::make_unique<TVfhCaDeviceIOController>(FClient, FDevice);
    FController->OnNotify = [this](TVfhCaDeviceIOControllerJob* job, std::uint8_t kind,
                                   const TVfhCaDeviceIONotifyValue& value) { ControllerEvent(job, kind, value); };

    CreateActions();
    CreateFamilyActions();

    Subscribe();
    KeepContent();
    LogMessage(0, std::string(ClassName()) + " open");
    FLive = true;
    InPresentation([&] { UpdateActions(); });
}

void TVfhSoCaDevicePane::BuildLayout(TModeParts& parts, double folderTree, double unitList)
{
    TVpsApplication& application = PaneApplication();
    auto folders = std::make_unique<TVpsSplitter>(application, TVfpSplitter::SideBySide, TVfpSplitter::FirstFixed, true);
    auto units = std::make_unique<TVpsSplitter>(application, TVfpSplitter::SideBySide, TVfpSplitter::FirstFixed, true);
    // A negative position gives the first part that share of the splitter.
    folders->Model()->Position = -folderTree;
    units->Model()->Position = -unitList;
    PresentationClient().UpdateInstance(folders->Model());
    PresentationClient().UpdateInstance(units->Model());
    FTree = parts.Tree.get();
    FUnitList = parts.UnitList.get();
    FDetailPane = parts.DetailPane.get();
    // A page's unapplied edits are unsaved work the title marks too.
    if (FDetailPane)
        FDetailPane->OnFormEditsChanged = Delegate<void()>::Bind<&TVfhSoCaDevicePane::FormEditsChanged>(this);
    FFolderTreeSplitter = folders.get();
    FUnitListSplitter = units.get();
    units->SetFirstControl(std::move(parts.UnitList));
    units->SetSecondControl(std::move(parts.DetailPane));
    folders->SetFirstControl(std::move(parts.Tree));
    folders->SetSecondControl(std::move(units));
    SetFirstControl(std::move(folders));
}

void TVfhSoCaDevicePane::Subscribe()
{
    auto on = [&](TObject* instance, const ClassInfo* cls, TVfcInstanceState state, TVfcNotificationHandler handler,
                  TVfcSubscription& subscription) {
        TVfcSubscriptionRequest request =
            instance ? TVfcSubscriptionRequest::ForInstance(instance) : TVfcSubscriptionRequest::ForClass(*cls);
        request.From(FClient).OnState(state).WithOrigins(3).SubscribeWithOrigins(handler, subscription);
    };
    on(FDevice, nullptr, vfcInstanceDestroyed,
       TVfcNotificationHandler::Bind<&TVfhSoCaDevicePane::DeviceDestroyed>(this), FDeviceDestroyed);
    on(FDevice, nullptr, vfcInstanceChanged, TVfcNotificationHandler::Bind<&TVfhSoCaDevicePane::DeviceChanged>(this),
       FDeviceChangedSubscription);
    auto changed = TVfcNotificationHandler::Bind<&TVfhSoCaDevicePane::StoreChanged>(this);
    on(nullptr, &TObject::StaticClassInfo(), vfcInstanceDestroyed, changed, FObjectDestroyed);
    on(nullptr, &TObject::StaticClassInfo(), vfcInstanceCreated, changed, FObjectCreated);
    on(nullptr, &TObject::StaticClassInfo(), vfcInstanceChanged, changed, FObjectChanged);
}

void TVfhSoCaDevicePane::ReleaseSubscriptions()
{
    if (!FClient) return;
    for (TVfcSubscription* s :
         {&FDeviceDestroyed, &FDeviceChangedSubscription, &FObjectDestroyed, &FObjectCreated, &FObjectChanged})
        VfcUnsubscribe(*s, FClient);
}

TVfhSoCaDevicePane::~TVfhSoCaDevicePane()
{
    FLive = false;
    // The detail pane closes its forms after the pane is gone.
    if (FDetailPane) FDetailPane->OnFormEditsChanged = {};
    *FSelf = nullptr;
    // The pane's controls and actions take their models out of the
    // presentation store as they go, which takes a transaction.
    try {
        TVfcStorageAbstractClient& client = PresentationClient();
        if (client.Storage() && client.Depth() == 0) {
            client.BeginTransaction();
            FTeardownClient = &client;
        }
    } catch (const std::exception& e) {
        LogMessage(2, std::string("Opening a transaction for a closed device pane failed: ") + e.what());
    }
    // Keeping the layout is worth a try but never worth a failed close.
    if (FFolderTreeSplitter && FUnitListSplitter) {
        try {
            SaveSplitterPositions(FFolderTreeSplitter->Model()->Position, FUnitListSplitter->Model()->Position);
        } catch (const std::exception& e) {
            LogMessage(2, std::string("Saving the splitter positions failed: ") + e.what());
        }
    }
    try {
        if (FDeviceInformation) {
            TVfcStorageAbstractClient& client = PresentationClient();
            VpsDeleteModel(client, FDeviceInformation);
            for (TVfpObject* editor : FDeviceInformationEditors) VpsDeleteModel(client, editor);
        }
    } catch (const std::exception& e) {
        LogMessage(2, std::string("Removing the device information failed: ") + e.what());
    }
    FDeviceInformation = nullptr;
    ReleaseSubscriptions();
    FConnectAction.reset();
    FFirmwareAction.reset();
    FReadAction.reset();
    FWriteAction.reset();
    FSaveAction.reset();
    FPendingSave.reset();
    FMemoryMapDownloadAction.reset();
    FMemoryMapExportAction.reset();
    FEventsLogAction.reset();
    FController.reset();
    FRemoteImage.reset();
    FSetTimeAction.reset();
    FFactorySettingsAction.reset();
    FRestartAction.reset();
    FRegisterExpansionsAction.reset();
    FErrorBoxes.clear();
    // Only now: the actions' editors remove their models themselves while
    // the pane is not yet going.
    BeginDestroy();
    if (FClient) {
        FClient->OnStateChanged = {};
        FClient->OnApplied = {};
    }
    if (FStore)
        FStore->RemoveCommittingHandler(TVfcStorageCommittingEvent::Bind<&TVfhSoCaDevicePane::StorageCommitting>(this));
    FModeController.reset();
    FMessages.clear();
    FShownMessages.clear();
    // The splitter's controls and the pane's application (with the caching
    // client) go with the base; the store after them.
}

// ---------------------------------------------------------------------------
// Catalogue and population

std::shared_ptr<TVfcMetadataCatalogue> TVfhSoCaDevicePane::SharedCatalogue()
{
    // Building a family's catalogue costs about as much as reading a full
    // configuration file into the pane; every pane of one class registers
    // the same metadata, so the first one's built catalogue serves them all.
    // It is never freed: panes of a kind come and go all through a run.
    static std::mutex guard;
    static auto* const built = new std::unordered_map<std::type_index, std::shared_ptr<TVfcMetadataCatalogue>>;
    const std::type_index kind(typeid(*this));
    {
        std::lock_guard lock(guard);
        if (auto it = built->find(kind); it != built->end()) return it->second;
    }
    std::shared_ptr<TVfcMetadataCatalogue> catalogue = CreateCatalogue();
    if (!catalogue->Built()) catalogue->Build();
    std::lock_guard lock(guard);
    return built->emplace(kind, std::move(catalogue)).first->second;
}

std::unique_ptr<TVfcMetadataCatalogue> TVfhSoCaDevicePane::CreateCatalogue()
{
    TVfcVersion version;
    TryTextToVersion("3.001.3619", version);
    auto catalogue = std::make_unique<TVfcMetadataCatalogue>(version);
    TVfcUser::RegisterMetadata(*catalogue);
    TVfaPerson::RegisterMetadata(*catalogue);
    TVfaShortCut::RegisterMetadata(*catalogue);
    TVfaShortCutList::RegisterMetadata(*catalogue);
    TVfaUser::RegisterMetadata(*catalogue);
    TVfaObject::RegisterMetadata(*catalogue);
    TVfaDomainObject::RegisterMetadata(*catalogue);
    TVfaBinaryObject::RegisterMetadata(*catalogue);
    TVfaIcon::RegisterMetadata(*catalogue);
    TVfaFilter::RegisterMetadata(*catalogue);
    TVfaCatalog::RegisterMetadata(*catalogue);
    TVfaCatalogStatic::RegisterMetadata(*catalogue);
    TVfaCatalogStaticItem::RegisterMetadata(*catalogue);
    TVfaGrid::RegisterMetadata(*catalogue);
    TVfaGridColumn::RegisterMetadata(*catalogue);
    RegisterConfigurationMetadata(*catalogue);
    RegisterEventsMetadata(*catalogue);
    RegisterDevicesMetadata(*catalogue);
    return catalogue;
}

void TVfhSoCaDevicePane::Populate()
{
    TVfcStorageAbstractClient& client = *FClient;
    TVfaGrid* grid = CreateGridConfiguration(client, &TVfhEvent::StaticClassInfo(), nullptr, nullptr, 0, "",
                                             "История событий", 16001);
    struct TColumn {
        std::int32_t Col;
        const char* Expression;
        std::int32_t Width;
        std::uint8_t SortingDirection;
        std::int32_t SortingIndex;
    };
    static constexpr TColumn Columns[] = {
        {2, "$.[Issued]", 10, 1, 1}, {3, "$.[Text]", 30, 0, -1},   {4, "$.[Code]", 5, 0, -1},
        {5, "$.[Account]", 6, 0, -1}, {6, "$.[Serial]", 13, 0, -1}, {7, "$.[Source]", 15, 0, -1},
        {8, "$.[Id]", 5, 1, 2},       {9, "$.[Aux]", 10, 0, -1},    {10, "$.[Channel]", 6, 0, -1},
    };
    for (const TColumn& c : Columns)
        AddGridColumnConfiguration(client, grid, false, true, c.Width, 0, -1, c.SortingDirection, c.SortingIndex, 0,
                                   nullptr, c.Col, 0, c.Expression);
    TVfaSetup setup(&client, {&TVfhSetupStates::StaticClassInfo()});
    setup.Run();
}

// ---------------------------------------------------------------------------
// Store reactions

void TVfhSoCaDevicePane::StorageCommitting(TVfcStorage*, std::uint8_t phase, bool success)
{
    // Everything the presentation makes of one domain commit lands in one
    // presentation commit.
    TVfcStorageAbstractClient& client = PresentationClient();
    if (phase == 0) {
        client.BeginTransaction();
    } else if (phase == 3) {
        if (success) client.EndTransaction();
        else client.CancelTransaction();
        // Another client's commit (a form applying its changes) is heard only here.
        if (success && FLive) QueueContentCheck();
    }
}

void TVfhSoCaDevicePane::ClientStateChanged(TVfcStorageAbstractClient*)
{
    if (!FLive) return;
    InPresentation([&] {
        UpdateActions();
        if (FClient->State() == TVfcStorageAbstractClient::vfcClientPendingInvalid)
            if (TVpsFormManager* manager = GetFormManager()) ReopenFormsBehind(*manager, FDetailPane);
    });
    // A change held back as invalid is never applied, and is the user's all the same.
    QueueContentCheck();
}

void TVfhSoCaDevicePane::ChangesApplied(TVfcStorageCachingClient*)
{
    if (!FLive) return;
    InPresentation([&] { SetSecondControl(nullptr); });
    QueueContentCheck();
}

namespace {

// What a device reports of itself and every connection brings anew: its
// serial and firmware, the states of it and its items, a battery's voltage,
// a line's signal. None is the configuration, nor a change of the user's.
bool IsDeviceReport(const TObject& instance, std::string_view attribute)
{
    static const struct {
        const ClassInfo& Class;
        std::array<std::string_view, 2> Attributes;
    } reported[] = {
        {TVfhEventSource::StaticClassInfo(), {"State", "StateMask"}},
        {TVfhNativeDevice::StaticClassInfo(), {"Serial", "FirmwareVersion"}},
        {TVfhNativeDeviceItemBattery::StaticClassInfo(), {"Voltage", {}}},
        {TVfhNativeDeviceItemCommunicatorGsm::StaticClassInfo(), {"Signal", "FirmwareVersion"}},
        {TVfhNativeDeviceItemCommunicatorSrd::StaticClassInfo(), {"Signal", "Noise"}},
    };
    for (const auto& r : reported)
        if (instance.InheritsFrom(r.Class) &&
            std::find(r.Attributes.begin(), r.Attributes.end(), attribute) != r.Attributes.end())
            return true;
    return false;
}

bool IsDeviceRecord(const TObject& instance)
{
    return instance.InheritsFrom(TVfhEvent::StaticClassInfo()) ||
           instance.InheritsFrom(Events::TVfhStateDescriptor::StaticClassInfo());
}

// The configuration of a pane that keeps no file (a receiver keeps its
// settings in itself): every stored value of every object, less what the
// device reports of itself. One line per object, sorted, so that neither
// the store's order nor an object made again with the same values counts.
void ConfigurationSnapshot(TVfcStorageAbstractClient& client, TVfcByteDynArray& bytes)
{
    TVfcStatefulContainer& container = client.Context();
    std::vector<std::string> lines;
    TVfcDataContainer value;
    for (TObject* instance : container.TVfcStatefulContainer::Collect(TObject::StaticClassInfo())) {
        if (IsDeviceRecord(*instance)) continue;
        const TVfcMetadataClass& metaClass = container.GetNode(instance).MetaClass();
        std::string line = metaClass.Name();
        for (const TVfcMetadataAttribute* attribute : metaClass.StoredAttributes()) {
            if (IsDeviceReport(*instance, attribute->Name())) continue;
            attribute->Accessor().Read(instance, value);
            line += '\x1F';
            line += attribute->Name();
            line += '=';
            if (value.IsEmpty()) continue;
            // Another object is named by what it is, never by its address.
            if (const auto* object = std::get_if<TObject*>(&value.Value))
                line += *object ? std::string((*object)->ClassName()) + ":" + (*object)->ToString() : "nil";
            else
                line += value.ToText();
        }
        // Of the states only the mode is the user's to choose.
        if (instance->InheritsFrom(TVfhEventSource::StaticClassInfo()))
            line += "\x1FMode=" + std::to_string(static_cast<const TVfhEventSource*>(instance)->GetMode());
        lines.push_back(std::move(line));
    }
    std::sort(lines.begin(), lines.end());
    for (const std::string& line : lines) {
        bytes.insert(bytes.end(), line.begin(), line.end());
        bytes.push_back('\n');
    }
}

// The serial of the panel a configuration is for. A connection's end gives
// the model back the serial it had before the connection; the panel the
// configuration came from (read from it or written to it) still names it.
std::string PanelSerial(const TVfhNativeDevice* device)
{
    if (!device->Serial.empty()) return device->Serial;
    const TVfhPanelIdentity* origin = VfhDeviceOrigin(device);
    return origin ? origin->Serial : std::string();
}

} // namespace

bool TVfhSoCaDevicePane::ContentOf(TVfcByteDynArray& bytes)
{
    bytes.clear();
    if (!FClient || !FDevice) return false;
    if (!(GetPaneFlags() & PaneSaveToFile)) {
        try {
            ConfigurationSnapshot(*FClient, bytes);
        } catch (const std::exception&) {
            return false;
        }
        return true;
    }
    // A file's header holds a filler new for every write, and the body is
    // enciphered with the header's checksums as the vector: only the plain
    // body says what the configuration is. It is compared after every change,
    // so it is written alone rather than sealed and opened again.
    try {
        TVfhCaFileModelContext context(*FClient, *FDevice);
        TVfhCaFileWriter::WriteBodyToBytes(context, bytes);
    } catch (const std::exception&) {
        return false;
    }
    // A type that registers no block has no content to compare: any change counts.
    return !bytes.empty();
}

void TVfhSoCaDevicePane::KeepContent()
{
    FHasKeptContent = ContentOf(FKeptContent);
    FContentChanged = false;
}

void TVfhSoCaDevicePane::CheckContent()
{
    if (!FHasKeptContent || !FContentChanged) return;
    FContentChanged = false;
    TVfcByteDynArray now;
    // A model the writer refuses is the user's unfinished work all the same.
    const bool modified = !ContentOf(now) || now != FKeptContent;
    if (modified == ((FStateFlags & StateModified) != 0)) return;
    InPresentation([&] {
        SetState(modified ? FStateFlags | StateModified : FStateFlags & ~StateModified, FStatusText);
        UpdateActions();
    });
}

void TVfhSoCaDevicePane::QueueContentCheck()
{
    // Writing the whole configuration out to compare it costs with its size:
    // it is done once the program is back in its event loop, after the
    // change's transaction and once for all the edits made before then (a
    // queued call would run at once, inside the transaction). Whatever
    // decides on unsaved work settles the comparison first (SettleContent).
    if (!FHasKeptContent || !FContentChanged || FCheckQueued) return;
    FCheckQueued = true;
    std::weak_ptr<TVfhSoCaDevicePane*> self = FSelf;
    TVfcMainThread::Instance()->QueueLater([self] {
        auto held = self.lock();
        TVfhSoCaDevicePane* pane = held ? *held : nullptr;
        if (!pane || !pane->FLive) return;
        pane->FCheckQueued = false;
        try {
            pane->CheckContent();
        } catch (const std::exception& e) {
            LogMessage(2, std::string("Comparing the configuration with the kept one failed: ") + e.what());
        }
    });
}

void TVfhSoCaDevicePane::SettleContent()
{
    if (FLive) CheckContent();
}

void TVfhSoCaDevicePane::StoreChanged(TObject*, const TVfcNotification& notification)
{
    // The log and the states are what the device reports of itself, never
    // part of the configuration. What else the connection brings (a serial,
    // a firmware version, states it clears as it ends) the comparison of the
    // content leaves out: a file's, or what a pane that keeps no file holds.
    const TObject* instance = notification.Instance;
    if (instance && IsDeviceRecord(*instance)) return;
    if (FHasKeptContent) {
        // A client holding values that fail validation applies nothing, so no
        // commit follows: the change is compared all the same.
        FContentChanged = true;
        QueueContentCheck();
        return;
    }
    if (FStateFlags & StateModified) return;
    InPresentation([&] {
        SetState(FStateFlags | StateModified, FStatusText);
        UpdateActions();
    });
}

void TVfhSoCaDevicePane::DeviceChanged(TObject*, const TVfcNotification&)
{
    if (FReadOverFile) {
        // Named after the panel read, the pane follows what names it.
        InPresentation([&] { FileNameChanged(); });
        NotifyChanged(vfhPaneChangedCaption);
        return;
    }
    if (HoldsFileName()) return;
    SetFileName(DeviceFileName());
}

bool TVfhSoCaDevicePane::HoldsFileName() const noexcept { return (FStateFlags & StateOpenedFromFile) || FFileChosen; }

bool TVfhSoCaDevicePane::HoldsFile() const noexcept { return HoldsFileName() && !FReadOverFile; }

std::string TVfhSoCaDevicePane::SaveName() const
{
    if (!FReadOverFile || !FDevice) return FFileName;
    // Another panel's settings are not the file's: they are offered beside
    // it, under that panel's name.
    const std::size_t slash = FFileName.find_last_of("/\\");
    return (slash == std::string::npos ? std::string() : FFileName.substr(0, slash + 1)) + DeviceFileName();
}

void TVfhSoCaDevicePane::SettingsRead()
{
    // A read of the panel the file came from leaves the pane the file's;
    // another panel's settings are that panel's until they are saved.
    const bool over = HoldsFileName() && (FReadOverFile || !FReadsOwnPanel);
    if (!over && !FReadOverFile) return;
    FReadOverFile = over;
    FileNameChanged();
    NotifyChanged(vfhPaneChangedCaption);
}

std::string TVfhSoCaDevicePane::DeviceFileName() const
{
    std::string name = FDevice->GetModelName();
    if (FDevice->Account != 0) {
        char account[8];
        std::snprintf(account, sizeof account, "-%04X", unsigned(FDevice->Account));
        name += account;
    }
    std::string serial = PanelSerial(FDevice);
    if (!serial.empty()) {
        std::replace(serial.begin(), serial.end(), ':', '-');
        name += "-" + serial;
    }
    return name;
}

void TVfhSoCaDevicePane::DeviceDestroyed(TObject*, const TVfcNotification&)
{
    // The device lives as long as the pane.
    VFC_ASSERT(false);
}

// ---------------------------------------------------------------------------
// Validation strip

namespace {
// The number an object is listed by (its "Id"); none for an object without one.
std::optional<std::int64_t> ListedNumber(const TVfcMetadataCatalogue& catalogue, TObject* instance)
{
    if (!instance) return std::nullopt;
    const TVfcMetadataClass* metaClass = catalogue.FindMetadataByInstanceClass(&instance->GetClassInfo());
    TVfcMetadataAttribute* id = nullptr;
    if (!metaClass || !metaClass->TryGetAttributeByName("Id", id) || id->IsObject() || id->IsContainer())
        return std::nullopt;
    const TVfcVariant value = id->Read(instance).ToVariant();
    if (!value.IsInteger()) return std::nullopt;
    return value.AsInt64();
}

// The row of the card line that shows the message's attribute of its object,
// where a card of the object's class shows it.
std::optional<std::int32_t> CardRow(TVfcStorageAbstractClient& client, const TVfcMetadataValidationMessage& message)
{
    if (!message.Instance || !message.Attribute) return std::nullopt;
    const std::string expression = "$.[" + std::string(message.Attribute->Name()) + "]";
    std::optional<std::int32_t> row;
    for (TObject* instance : client.GetInstances(TVfaGridColumn::StaticClassInfo())) {
        const auto* column = static_cast<const TVfaGridColumn*>(instance);
        const TVfaGrid* grid = column->Grid;
        if (!grid || grid->Behaviour != 1 || !grid->InstanceClass || column->ExpressionText != expression ||
            !message.Instance->GetClassInfo().InheritsFrom(grid->InstanceClass))
            continue;
        if (!row || column->RowIndex < *row) row = column->RowIndex;
    }
    return row;
}

// Where a new message goes in the strip: after the others of its kind of
// object, before the first of them with a higher number, so that the strip
// reads "Выход 1, Выход 2, Выход 3" whatever order the validation pass met
// them in; a kind not yet in the strip goes last. One object's messages
// follow its card's lines ("Время задержки на вход" before "... на выход"),
// whatever order its values failed in.
std::vector<TVfcMetadataValidationMessage>::iterator
ListedPlace(TVfcStorageAbstractClient& client, std::vector<TVfcMetadataValidationMessage>& messages,
            const TVfcMetadataValidationMessage& message)
{
    const TVfcMetadataCatalogue& catalogue = client.Catalogue();
    const auto kind = [](const TVfcMetadataValidationMessage& m) {
        return m.Instance ? &m.Instance->GetClassInfo() : nullptr;
    };
    const std::optional<std::int64_t> number = ListedNumber(catalogue, message.Instance);
    std::optional<std::optional<std::int32_t>> row; // looked up once, when needed
    auto place = messages.end();
    for (auto it = messages.begin(); it != messages.end(); ++it) {
        if (kind(*it) != kind(message)) continue;
        if (it->Instance == message.Instance && message.Instance) {
            if (!row) row = CardRow(client, message);
            const std::optional<std::int32_t> other = *row ? CardRow(client, *it) : std::nullopt;
            if (other && **row < *other) return it;
        } else if (number) {
            const std::optional<std::int64_t> other = ListedNumber(catalogue, it->Instance);
            if (other && *other > *number) return it;
        }
        place = it + 1;
    }
    return place;
}
} // namespace

void TVfhSoCaDevicePane::ValidationChanged(TVfcMetadataValidationTree*, const TVfcMetadataValidationMessage& message,
                                           TVfcInstanceState kind)
{
    // The client goes with the pane's application, after the strip.
    if (IsDestroying()) return;
    auto same = [&](const TVfcMetadataValidationMessage& m) {
        return m.Instance == message.Instance && m.Attribute == message.Attribute;
    };
    if (kind == vfcInstanceCreated) {
        FMessages.insert(ListedPlace(*FClient, FMessages, message), message);
    } else if (kind == vfcInstanceDestroyed) {
        auto it = std::find_if(FMessages.begin(), FMessages.end(), same);
        if (it != FMessages.end()) FMessages.erase(it);
    } else if (kind == vfcInstanceChanged) {
        // A message whose text or value changed keeps its place.
        auto it = std::find_if(FMessages.begin(), FMessages.end(), same);
        if (it != FMessages.end()) *it = message;
    }
    UpdateValidationStrip();
}

std::string TVfhSoCaDevicePane::ValidationLine(const TVfcMetadataValidationMessage& message) const
{
    TVfcDataContainer shown = message.Value;
    if (message.Attribute) message.Attribute->Visualizer().Visualize(shown);
    std::string value = shown.ToText(vfcTextDisplay);
    // A value its field hides (a PIN) is hidden here too: one dot per character.
    if (!value.empty() && MaskedAttribute(message)) value = MaskedText(value);
    return VfcValidationLine(FClient, message, value,
                             message.Attribute ? VfhCardFieldCaption(message.Instance, message.Attribute->Name()) : std::string());
}

bool TVfhSoCaDevicePane::MaskedAttribute(const TVfcMetadataValidationMessage& message) const
{
    if (!message.Instance || !message.Attribute) return false;
    TVfcMetadataClass* metaClass = FClient->Catalogue().FindMetadataByInstanceClass(&message.Instance->GetClassInfo());
    if (!metaClass) return false;
    TVfcEditor* editor = message.Attribute->GetEditor(FClient, message.Instance, *metaClass);
    if (!editor) return false;
    TVfcAutoRef<TVfcEditor> hold(editor);
    if (const auto* masked = dynamic_cast<const TVfcEditorStringMasked*>(editor)) return masked->EchoMode == 1;
    if (const auto* extended = dynamic_cast<const TVfcEditorStringExtended*>(editor)) return extended->StringType == 1;
    return false;
}

std::string TVfhSoCaDevicePane::MaskedText(const std::string& value)
{
    std::string dots;
    // Characters, not bytes: a UTF-8 continuation byte adds none.
    for (unsigned char c : value)
        if ((c & 0xC0) != 0x80) dots += "\u2022";
    return dots;
}

namespace {
bool SameMessage(const TVfcMetadataValidationMessage& a, const TVfcMetadataValidationMessage& b)
{
    return a.Instance == b.Instance && a.Attribute == b.Attribute && a.Text == b.Text &&
           a.Value.ToText(vfcTextDisplay) == b.Value.ToText(vfcTextDisplay);
}
} // namespace

std::string VfhValidationMoreLine(std::size_t first, std::size_t shown, std::size_t total)
{
    if (total <= VfhValidationStripLines) return {};
    const std::size_t after = total - std::min(total, first + shown);
    // How many more there are, and the way to them; from the last page the
    // way leads back to the first.
    if (after > 0)
        return "Ещё " + std::to_string(after) + " из " + std::to_string(total) + " — показать следующие";
    return "Показаны последние из " + std::to_string(total) + " — показать первые";
}

void TVfhSoCaDevicePane::UpdateValidationStrip()
{
    const std::size_t total = FMessages.size();
    if (total == 0) {
        FShownMessages.clear();
        FFirstShownMessage = 0;
        InPresentation([&] { SetSecondControl(nullptr); });
        return;
    }
    // Mended messages may leave the page past the end: its last page then.
    if (FFirstShownMessage >= total)
        FFirstShownMessage = (total - 1) / VfhValidationStripLines * VfhValidationStripLines;
    const std::size_t n = std::min(total - FFirstShownMessage, VfhValidationStripLines);
    const auto from = FMessages.begin() + static_cast<std::ptrdiff_t>(FFirstShownMessage);
    const std::string more = VfhValidationMoreLine(FFirstShownMessage, n, total);
    auto* shownStrip = dynamic_cast<TVpsStaticText*>(SecondControl());
    if (shownStrip && more == FShownMoreLine && FShownMessages.size() == n &&
        std::equal(FShownMessages.begin(), FShownMessages.end(), from, SameMessage))
        return;
    FShownMessages.assign(from, from + static_cast<std::ptrdiff_t>(n));
    FShownMoreLine = more;
    std::string text;
    for (std::size_t i = 0; i < n; ++i) {
        if (i) text += "\n\r";
        text += ValidationLine(FShownMessages[i]);
    }
    if (!more.empty()) text += "\n\r" + more;
    InPresentation([&] {
        // The strip a click on its own line pages is kept (its click is
        // still being handled); a new one comes only where none is shown.
        if (shownStrip) {
            TVfpStaticText* model = shownStrip->Model();
            if (model->Text == text) return;
            model->Text = text;
            PresentationClient().UpdateInstance(model);
            return;
        }
        // A warning: the configuration is not lost, but cannot be written as it is.
        auto strip = std::make_unique<TVpsStaticText>(PaneApplication(), text, 2);
        strip->SetOnClick(TVpsStaticText::TClickEvent::Bind<&TVfhSoCaDevicePane::OpenValidationLine>(this));
        SetSecondControl(std::move(strip));
    });
}

void TVfhSoCaDevicePane::OpenValidationLine(std::int32_t line)
{
    if (line < 0) return;
    const auto index = static_cast<std::size_t>(line);
    if (index == FShownMessages.size() && !FShownMoreLine.empty()) {
        const std::size_t next = FFirstShownMessage + VfhValidationStripLines;
        FFirstShownMessage = next < FMessages.size() ? next : 0;
        UpdateValidationStrip();
        return;
    }
    if (index >= FShownMessages.size()) return;
    TVpsFormManager* manager = GetFormManager();
    if (!manager) return;
    const TVfcMetadataValidationMessage& message = FShownMessages[index];
    if (message.Instance) manager->OpenFormForValue(message.Instance, message.Attribute);
}

// ---------------------------------------------------------------------------
// State and listeners

void TVfhSoCaDevicePane::SetFileName(const std::string& name)
{
    // Saved or opened, the pane holds what the file holds.
    const bool wasOver = std::exchange(FReadOverFile, false);
    if (name == FFileName && !wasOver) return;
    FFileName = name;
    InPresentation([&] { FileNameChanged(); });
    NotifyChanged(vfhPaneChangedCaption);
}

void TVfhSoCaDevicePane::SetState(std::uint8_t flags, const std::string& text, bool showError)
{
    if (flags != FStateFlags || text != FStatusText) {
        FStateFlags = flags;
        FStatusText = text;
        NotifyChanged(vfhPaneChangedState);
    }
    if (showError) ShowError(text);
}

void TVfhSoCaDevicePane::ShowError(const std::string& text)
{
    // The pane keeps its error boxes: they go with it rather than outlive the
    // application they belong to.
    InPresentation([&] {
        auto box = std::make_unique<TVpsDialogConfirmation>(PaneApplication(), text, 2, 3, 1);
        box->Execute();
        FErrorBoxes.push_back(std::move(box));
    });
}

void TVfhSoCaDevicePane::SetProgress(std::int32_t value)
{
    if (value == FProgress) return;
    FProgress = value;
    NotifyChanged(vfhPaneChangedProgress);
}

void TVfhSoCaDevicePane::NotifyChanged(std::uint8_t kind)
{
    // A listener may add or remove listeners while it is told.
    const std::vector<TVfhSoCaDevicePaneChangedEvent> handlers = FChangedHandlers;
    for (const auto& handler : handlers) handler(this, kind);
}

void TVfhSoCaDevicePane::AddChangedHandler(TVfhSoCaDevicePaneChangedEvent handler)
{
    FChangedHandlers.push_back(handler);
}

void TVfhSoCaDevicePane::RemoveChangedHandler(TVfhSoCaDevicePaneChangedEvent handler)
{
    for (std::size_t i = FChangedHandlers.size(); i-- > 0;)
        if (FChangedHandlers[i] == handler) FChangedHandlers.erase(FChangedHandlers.begin() + static_cast<std::ptrdiff_t>(i));
}

std::string TVfhSoCaDevicePane::GetCaption() const
{
    std::string caption = FDevice ? FDevice->GetModelName() : std::string();
    if (FReadOverFile && FDevice)
        caption += " - " + DeviceFileName();
    else if (!FFileName.empty())
        caption += " - " + WithoutFolder(FFileName);
    return caption;
}

// ---------------------------------------------------------------------------
// Device information group

void TVfhSoCaDevicePane::CreateDeviceInformation()
{
    InPresentation([&] {
        TVfcStorageAbstractClient& client = PresentationClient();
        FDeviceInformation =
            client.AddInstance(std::make_unique<TVfpAction>("", false, "Информация об устройстве", "", 20, true));
        auto control = [&](std::uint8_t order, const char* caption, const char* hint) {
            TVfpEditor* editor = client.AddInstance(std::make_unique<TVfpEditorString>());
            FDeviceInformationEditors.push_back(editor);
            return client.AddInstance(std::make_unique<TVfpActionControl>(
                FDeviceInformation, TVfpActionControl::RunsAction, caption, editor, false, hint, nullptr, order,
                false, false, 120));
        };
        FSerialControl = control(1, "Серийный номер", "Серийный номер устройства");
        FVersionControl = control(2, "Версия", "Версия прошивки устройства");
        FAdditionalInfoControl = control(3, "Дополнительно", "Дополнительная информация об устройстве");
    });
}

void TVfhSoCaDevicePane::SetControl(TVfpActionControl* control, const std::string& value, bool visible)
{
    const bool sameValue = control->Value.ToText(vfcTextDisplay) == value && !control->Value.IsEmpty();
    if (sameValue && control->Visible == visible) return;
    control->SetValue(TVfcDataAccessorString::FromValue(value));
    control->Visible = visible;
    PresentationClient().UpdateInstance(control);
}

void TVfhSoCaDevicePane::UpdateDeviceInformation()
{
    if (!FDeviceInformation || !FDevice) return;
    const bool connected = FStateFlags & StateConnected;
    SetControl(FSerialControl, FDevice->Serial, !FDevice->Serial.empty());
    std::string version =
        std::to_string(FDevice->FirmwareVersion >> 8) + "." + std::to_string(FDevice->FirmwareVersion & 0xFF);
    SetControl(FVersionControl, version, connected);
    std::string additional = FAdditionalInfoControl->Value.ToText(vfcTextDisplay);
    SetControl(FAdditionalInfoControl, additional, connected && !additional.empty());
}

void TVfhSoCaDevicePane::SetAdditionalInfo(const std::string& text)
{
    if (!FAdditionalInfoControl || FAdditionalInfoControl->Value.ToText(vfcTextDisplay) == text) return;
    InPresentation([&] {
        FAdditionalInfoControl->SetValue(TVfcDataAccessorString::FromValue(text));
        UpdateActions();
        PresentationClient().UpdateInstance(FAdditionalInfoControl);
    });
}

// ---------------------------------------------------------------------------
// Controller events

// What one event of a job makes of the pane: the state flags and the status
// text it leaves, and a failure's box; with what the job is to the pane.
struct TVfhSoCaDevicePane::TJobEvent {
    TVfhCaDeviceIOControllerJob* Job = nullptr;
    const TVfhCaDeviceIONotifyValue& Value;
    std::uint8_t Flags = 0;
    std::string Text;
    std::string Box;
    bool Read = false;
    bool Write = false;
    TOperationTexts Texts;
    std::string PortName;

    std::string Reason(std::uint8_t failure, std::int32_t code) const
    {
        return FailureReason(failure, code, Value.ErrorText, PortName);
    }
};

void TVfhSoCaDevicePane::ControllerEvent(TVfhCaDeviceIOControllerJob* job, std::uint8_t kind,
                                         const TVfhCaDeviceIONotifyValue& value)
{
    if (kind == vfhNotifyImage) {
        ImageArrived(job, value);
        return;
    }
    InPresentation([&] {
        const bool isWrite = job && (job == FWriteJob || FStarting == 2);
        const bool isRead = job && (job == FReadJob || FStarting == 1);
        TJobEvent e{job,
                    value,
                    FStateFlags,
                    FStatusText,
                    {},
                    isRead,
                    isWrite,
                    isWrite ? WriteTexts : isRead ? ReadTexts : TextsOf(job),
                    FController ? FController->PortName() : std::string()};
        const bool isConnection = job && job->Is<TVfhCaDeviceIOControllerJobConnection>();
        const bool isLog = job && job->Is<TVfhCaDeviceIOControllerJobGetLog>();
        const bool isRegistration = job && job->Is<TVfhCaDeviceIOControllerJobRegisterExpansions>();
        switch (kind) {
        case vfhNotifyConnected:
            ConnectionReported(e, isConnection);
            break;
        case vfhNotifyStarted:
            JobStarted(e, isConnection, isLog, isRegistration);
            break;
        case vfhNotifyFinished:
            if (isConnection) {
                ConnectionEnded(e);
            } else if (isLog) {
                LogEnded(e);
            } else if (isRegistration) {
                if (job == FRegisterExpansionsJob) FRegisterExpansionsJob = nullptr;
                if ((e.Flags & StateConnected) && value.Number == vfhTaskFailed) RegistrationFlippedBack();
                e.Flags &= ~StateBusy;
            } else if (isWrite && value.Number == vfhTaskSucceeded && job->AwaitsAnswer()) {
                WriteAwaitsAnswer(e);
                return;
            } else {
                OperationEnded(e);
            }
            break;
        case vfhNotifyProgress:
            // A log job's only progress: every record read, new ones watched for.
            if (isLog) {
                FLogCaughtUp = true;
                e.Text = LogWatched;
            } else {
                SetProgress(value.Number);
            }
            break;
        default:
            break;
        }
        if (kind == vfhNotifyFinished) DeviceJobEnded(job, value.Number, isRead, isWrite);
        SetState(e.Flags, e.Text);
        if (!e.Box.empty()) ShowError(e.Box);
        UpdateActions();
    });
}

void TVfhSoCaDevicePane::ImageArrived(TVfhCaDeviceIOControllerJob* job, const TVfhCaDeviceIONotifyValue& value)
{
    if (value.Image.empty()) return;
    // Whose settings these are is known only before they become the model's.
    FReadsOwnPanel = VfhConnectedPanelMatch(FDevice) == vfhOriginSame;
    try {
        InDomain([&] {
            LoadMemoryImage(value.Image);
            FDevice->Default = false;
            FClient->UpdateInstance(FDevice);
        });
    } catch (const std::exception& e) {
        const std::string reason = ImageRefusalReason(e);
        // A read job fails with the reason; a connection stays: the pane
        // keeps what it showed (its model is still at factory defaults,
        // which the connected state tells), and the user hears that the
        // device's settings were not read.
        if (!job || !job->Is<TVfhCaDeviceIOControllerJobConnection>()) throw Exception(reason);
        InPresentation([&] { ShowError(FailureBox(ReadTexts.Failed, reason)); });
    }
}

void TVfhSoCaDevicePane::ConnectionReported(TJobEvent& e, bool isConnection)
{
    ConnectionShown(true);
    e.Flags |= StateConnected;
    e.Text = Connected;
    if (!isConnection) return;
    EndConnectRead(e.Flags);
    // What the device tells of itself while connecting (its serial, its
    // firmware) is no change of the user's: a pane that held none and read
    // no image holds none now.
    if (FController->HoldsChanges()) return;
    // The image read on connecting was either taken, and the pane holds
    // what the device holds, or refused (and said so), and the pane holds
    // what it held.
    const bool readImage = static_cast<TVfhCaDeviceIOControllerJobConnection*>(e.Job)->ReadsImage();
    if (readImage && FDevice->Default) e.Text = ReadTexts.Failed;
    if (readImage && !FDevice->Default) {
        e.Flags |= StateHeldByDevice;
        e.Text = ReadTexts.Done;
        SettingsRead();
    }
    KeepContent();
    e.Flags &= ~StateModified;
}

void TVfhSoCaDevicePane::JobStarted(TJobEvent& e, bool isConnection, bool isLog, bool isRegistration)
{
    // Whatever the user starts now is his next step: an earlier failure's
    // text gives way.
    FFailureStands = false;
    if (isConnection) {
        // The toggle offers to break off while the device is asked.
        ConnectionShown(true);
        e.Text = Connecting;
        if (static_cast<TVfhCaDeviceIOControllerJobConnection*>(e.Job)->ReadsImage()) {
            // The settings read on connecting are shown as a read: its
            // progress, nothing edited that it would overwrite, and the
            // toggle breaks it off.
            FConnectReading = true;
            e.Flags |= StateBusy;
            e.Text = ReadTexts.Running;
            SetProgress(0);
            LockEditing(true);
        }
        return;
    }
    if (isLog) {
        e.Flags |= StateReadingLog;
        FLogCaughtUp = false;
        e.Text = e.Texts.Running;
        return;
    }
    e.Flags |= StateBusy;
    // A write that reads the panel's image first shows that read as a read.
    if (!isRegistration) e.Text = e.Write && e.Job->ReadingBeforeWrite() ? ReadTexts.Running : e.Texts.Running;
    if (e.Job && e.Job->Is<TVfhCaDeviceIOControllerJobProgress>()) SetProgress(0);
    // Nothing may be typed that the read would overwrite or the write,
    // whose image is made already, would never send.
    if (e.Read || e.Write) LockEditing(true);
    // Whose settings a read brings is known only before they are the model's.
    if (e.Read) FReadsOwnPanel = VfhConnectedPanelMatch(FDevice) == vfhOriginSame;
}

void TVfhSoCaDevicePane::ConnectionEnded(TJobEvent& e)
{
    const TVfhCaDeviceIONotifyValue& value = e.Value;
    const bool wasConnected = e.Flags & StateConnected;
    const bool wasReading = EndConnectRead(e.Flags);
    if (e.Job == FConnectionJob) FConnectionJob = nullptr;
    ConnectionShown(false);
    RegistrationShown(false);
    e.Flags &= ~StateConnected;
    FLostFailure = value.Failure;
    FLostFailureCode = value.Number == vfhTaskFailed ? value.FailureCode : 0;
    if (FFailureStands) {
        // A job's failure told on the line that then went is what the user
        // must see until he acts: the loss adds nothing.
    } else if (value.Number == vfhTaskFailed) {
        const std::string reason = e.Reason(value.Failure, value.FailureCode);
        if (wasReading && static_cast<TVfhCaDeviceIOControllerJobConnection*>(e.Job)->DeviceAnswered()) {
            // The device answered and its settings were being read: what
            // failed is the read, as "Вычитать"'s would, and the user hears
            // so until he acts.
            FFailureStands = true;
            e.Text = ReadTexts.Failed;
            e.Box = FailureBox(e.Text, reason);
        } else {
            e.Text = wasConnected ? ConnectionLost : ConnectFailed;
            // A job running on it tells the loss as its own failure.
            if (!(e.Flags & StateBusy)) e.Box = FailureBox(e.Text, reason);
        }
    } else if (FDropExpected) {
        // A job that succeeded closed it: its own text stays.
    } else {
        e.Text = wasReading ? ReadCancelled : ConnectionClosed;
    }
    FDropExpected = false;
}

void TVfhSoCaDevicePane::LogEnded(TJobEvent& e)
{
    const TVfhCaDeviceIONotifyValue& value = e.Value;
    e.Flags &= ~StateReadingLog;
    FLogPosition = std::max(FLogPosition, static_cast<TVfhCaDeviceIOControllerJobGetLog*>(e.Job)->GetLogPosition());
    if (e.Job == FLogJob) FLogJob = nullptr;
    EventsLogShown(false);
    if (value.Number == vfhTaskSucceeded) {
        e.Text = e.Texts.Done;
    } else if (value.Number == vfhTaskFailed && (e.Flags & StateConnected)) {
        e.Text = e.Texts.Failed;
        e.Box = FailureBox(e.Text, e.Reason(value.Failure, value.FailureCode));
    } else if (e.Flags & StateConnected) {
        // Watching stopped by the user: nothing was missed, whatever another
        // job said in the status meanwhile.
        e.Text = FLogCaughtUp ? e.Texts.Done : "Вычитка журнала событий прервана";
    }
}

void TVfhSoCaDevicePane::WriteAwaitsAnswer(TJobEvent& e)
{
    // The panel was read and nothing sent: the pane stays busy, its editing
    // locked, until the technician answers.
    FAwaitingWriteAnswer = true;
    if (e.Job == FWriteJob) FWriteJob = nullptr;
    SetProgress(0);
    SetState(e.Flags | StateBusy, AwaitingWriteAnswer);
    AskBeforeWrite();
    UpdateActions();
}

void TVfhSoCaDevicePane::OperationEnded(TJobEvent& e)
{
    TVfhCaDeviceIOControllerJob* job = e.Job;
    e.Flags &= ~StateBusy;
    if (e.Value.Number == vfhTaskSucceeded) {
        e.Text = e.Write && job->SentNothing() ? NothingToWrite : e.Texts.Done;
        if (job && (job->Flags() & TVfhCaDeviceIOControllerJob::FlagDropConnection)) {
            e.Text += ConnectionDropped;
            FDropExpected = true;
        }
        if (e.Write) WriteSucceeded(e);
        else if (e.Read) ReadSucceeded(e);
    } else if (FBreakingOff && (e.Read || e.Write)) {
        // The user broke it off with the connection.
        FFailureStands = true;
        e.Text = e.Write ? WriteCancelled : ReadCancelled;
        if (e.Write)
            e.Box = std::string(WriteCancelled) + ".\n" +
                    (job->WroteNothing() ? std::string(job->ReadBeforeWrite() ? NothingSent : NothingWritten)
                                         : WrittenShare(FBrokenOffShare) + PartlyWritten);
    } else {
        OperationFailed(e);
    }
    if (job && job->Is<TVfhCaDeviceIOControllerJobProgress>()) SetProgress(0);
    if (job == FWriteJob) FWriteJob = nullptr;
    if (job == FReadJob) FReadJob = nullptr;
    if (e.Read || e.Write) LockEditing(false);
}

void TVfhSoCaDevicePane::ReadSucceeded(TJobEvent& e)
{
    // What was just read is what the device holds: no work is lost with it,
    // yet it may be saved.
    SettingsRead();
    KeepContent();
    e.Flags = (e.Flags & ~StateModified) | StateHeldByDevice;
}

void TVfhSoCaDevicePane::WriteSucceeded(TJobEvent& e)
{
    TVfhCaDeviceIOControllerJob* job = e.Job;
    // Told of the model that held them: the panel's changes taken next may
    // leave them out of it.
    const std::string unheld = job->NotWritten();
    // Users the panel took no record of are the technician's work the
    // panel does not hold, whether or not anything was sent.
    const bool leftOff = !job->LeftOff().empty();
    std::vector<std::unique_ptr<TVfcInstanceCopy>> left;
    // The panel's own changes the write kept are the configuration's now:
    // the pages show them.
    if (VfhDeviceTakePanelChanges(FDevice)) {
        left = CopiesOf(job->LeftOff());
        TakePanelChanges();
    }
    const bool file = HoldsFile();
    // A pane without a file holds what the device holds now: no work is
    // lost with it, yet it may be saved. A file keeps what it held: the
    // pane's work is unsaved until the file holds what the panel took.
    if (!file) KeepContent();
    // What the panel took no record of stays the technician's, and unsaved.
    MakeAgain(left);
    TVfcByteDynArray now;
    const bool modified =
        leftOff || (FHasKeptContent ? !ContentOf(now) || now != FKeptContent : file && (e.Flags & StateModified));
    FContentChanged = false;
    e.Flags = modified ? e.Flags | StateModified : e.Flags & ~StateModified;
    if (!file) e.Flags |= StateHeldByDevice;
    // A factory's codes now open the panel: said where it is seen.
    if (const std::string codes = FClient ? DefaultCodesHeld(*FClient, FDevice) : ""; !codes.empty())
        e.Text += "; коды по умолчанию: " + codes + ": смените их";
    if (!unheld.empty()) e.Text += std::string(NotHeld) + unheld;
}

void TVfhSoCaDevicePane::OperationFailed(TJobEvent& e)
{
    // Nothing else here is stopped on purpose while the pane lives: an end
    // short of success is a failure the user hears of, with the connection's
    // loss as its reason when it has none.
    TVfhCaDeviceIOControllerJob* job = e.Job;
    const TVfhCaDeviceIONotifyValue& value = e.Value;
    FFailureStands = true;
    e.Text = e.Texts.Failed;
    std::uint8_t failure = value.Failure;
    std::int32_t code = value.FailureCode;
    if (failure == vfhFailureUnknown && !(e.Flags & StateConnected)) {
        failure = FLostFailure;
        code = FLostFailureCode;
    }
    std::string reason = e.Reason(failure, code);
    if (reason.empty() && value.Number == vfhTaskCancelled && !(e.Flags & StateConnected))
        reason = std::string(ConnectionLost) + ".";
    e.Box = FailureBox(e.Text, reason);
    if (!e.Write) return;
    if (failure == vfhFailureNotInSetupMode) {
        // The receiver says so before it takes anything: what the job sent
        // is known, not guessed from the progress.
        e.Box += "\n";
        e.Box += code == 0 ? NothingWrittenOutsideSetupMode : PartlyWrittenOutsideSetupMode;
    } else if (job->WroteNothing()) {
        // The read went well: what refused the write is the reason above,
        // the image made from the configuration.
        e.Box += "\n";
        e.Box += job->ReadBeforeWrite() ? NothingSent : NothingWritten;
    } else {
        // Only a job that ended by itself still holds its tasks.
        const int confirmed = value.Number == vfhTaskFailed ? ConfirmedPercent(job) : -1;
        const std::string share = WrittenShare(confirmed);
        e.Box += "\n" + (share.empty() ? std::string("Запись прервана. ") : share) + PartlyWritten;
    }
}

// ---------------------------------------------------------------------------
// Jobs

TVfhCaDeviceIOControllerJob* TVfhSoCaDevicePane::CreateReadJob()
{
    return TVfhCaDeviceIOControllerJobGetSettings::Create(FController.get());
}

TVfhCaDeviceIOControllerJob* TVfhSoCaDevicePane::CreateMemoryMapDownloadJob(const std::string&) { return nullptr; }

TVfhCaDeviceIOControllerJob* TVfhSoCaDevicePane::CreateFirmwareUpdateJob(const TVfhNativeMdFirmware& firmware)
{
    return TVfhCaDeviceIOControllerJobFirmwareUpdate::Create(FController.get(), firmware);
}

TVfhCaDeviceIOControllerJobGetLog* TVfhSoCaDevicePane::CreateGetLogJob(std::uint32_t position)
{
    return TVfhCaDeviceIOControllerJobGetLog::Create(FController.get(), position);
}

void TVfhSoCaDevicePane::CreateFactorySettingsJob()
{
    TVfhCaDeviceIOControllerJobSetFactorySettings::Create(FController.get());
}

void TVfhSoCaDevicePane::CreateRestartJob() { TVfhCaDeviceIOControllerJobRestart::Create(FController.get()); }

void TVfhSoCaDevicePane::CreateSetDateTimeJob() { TVfhCaDeviceIOControllerJobSetDateTime::Create(FController.get()); }

void TVfhSoCaDevicePane::ExportMemoryImage(TVfcByteDynArray& bytes)
{
    // Generated aside: a generator that refuses the model leaves no half image.
    bytes.clear();
    TVfcByteDynArray image;
    GenerateMemoryImage(image);
    bytes = std::move(image);
}
void TVfhSoCaDevicePane::GenerateMemoryImage(TVfcByteDynArray& bytes) { bytes.clear(); }
void TVfhSoCaDevicePane::GenerateRemoteMemoryImage(TVfcByteDynArray& bytes) { GenerateMemoryImage(bytes); }
void TVfhSoCaDevicePane::LoadMemoryImage(std::span<const std::uint8_t>) {}

// ---------------------------------------------------------------------------
// Save and open

void TVfhSoCaDevicePane::Save(const std::string& filter, const std::string& fileName)
{
    // What the pages show is what the user means to keep.
    if (!ApplyPageEdits()) throw Exception(PageEditsRefused);
    // A change made inside the pane's own transaction is compared only when
    // the store tells of it: a save decides on the content as it is now.
    CheckContent();
    if (!(FStateFlags & (StateModified | StateHeldByDevice)) && !FOpenedUnsaved) return;
    // Kept in a file, the configuration is the technician's and no longer at
    // factory settings: connecting must not put the panel's over it.
    if (FDevice->Default) InDomain([&] {
        FDevice->Default = false;
        FClient->UpdateInstance(FDevice);
    });
    InPresentation([&] {
        // What the pane was, given back if the file cannot be written.
        TSaveUndo undo{FFileName, FFileChosen, static_cast<std::uint8_t>(FStateFlags & (StateModified | StateHeldByDevice)),
                       FKeptContent, FHasKeptContent, false, nullptr};
        TVfcByteDynArray bytes;
        if (VfcSameText(filter, FilterRemoteConfiguration)) {
            TVfhNativeMdRemoteEeprom::TSerial serial{};
            TVfhNativeMdRemoteEeprom::TSerial parsed{};
            if (ParseMacAddress(parsed, PanelSerial(FDevice)) == vfhMacParsed) serial = parsed;
            TVfcByteDynArray image;
            GenerateRemoteMemoryImage(image);
            // A pane that keeps no memory image of its device would save a
            // remote configuration nothing can be written from.
            if (image.empty()) throw Exception(RemoteImageMissing);
            // The first remote image fixes the device type, serial and mask;
            // later saves refresh only the account and the image.
            std::uint16_t type = FDevice->Descriptor ? FDevice->Descriptor->GetTypeId() : 0;
            std::vector<std::uint8_t> mask;
            if (FRemoteImage) {
                type = FRemoteImage->GetDeviceType();
                serial = FRemoteImage->GetSerial();
                mask = FRemoteImage->GetMask();
                if (!mask.empty() && mask.size() != image.size())
                    throw Exception("Размер образа памяти не совпадает с маской удаленной конфигурации");
            }
            // The image goes to the panel through the monitoring station,
            // which finds the panel by its account: 0000 addresses none.
            if (FDevice->Account == 0) throw Exception(RemoteImageNeedsAccount);
            auto remote = std::make_unique<TVfhNativeMdRemoteEeprom>(type, FDevice->Account, serial, image, mask);
            bytes = remote->SaveToBytes();
            undo.Remote = std::exchange(FRemoteImage, std::move(remote));
            undo.RemoteReplaced = true;
        } else if (VfcSameText(filter, FilterConfiguration)) {
            TVfhCaFileModelContext context(*FClient, *FDevice);
            TVfhCaFileWriter::WriteToBytes(context, bytes);
        } else {
            throw Exception("Неизвестный формат файла");
        }
        // The file is written once this commit is over: the pane takes its
        // name now and hears whether the write went through.
        FPendingSave = std::make_unique<TVpsSaveRequest>(PresentationClient(), fileName, std::move(bytes));
        FPendingSave->OnEnded = Delegate<void(bool, const std::string&)>::Bind<&TVfhSoCaDevicePane::SaveEnded>(this);
        undo.OpenedUnsaved = std::exchange(FOpenedUnsaved, false);
        FSaveUndo = std::move(undo);
        KeepContent();
        FFileChosen = true;
        SetFileName(fileName);
        SetState(FStateFlags & ~(StateModified | StateHeldByDevice), std::string());
        UpdateActions();
    });
}

std::string TVfhSoCaDevicePane::OwnFile() const
{
    if (!HoldsFile()) return {};
    const std::string extension = std::filesystem::path(FFileName).extension().string();
    return VfcSameText(extension, ".dlc") || VfcSameText(extension, ".dlrc") ? FFileName : std::string();
}

void TVfhSoCaDevicePane::SaveToOwnFile()
{
    const std::string file = OwnFile();
    if (file.empty()) return;
    const bool remote = VfcSameText(std::filesystem::path(file).extension().string(), ".dlrc");
    Save(remote ? FilterRemoteConfiguration : FilterConfiguration, file);
}

void TVfhSoCaDevicePane::SaveEnded(bool written, const std::string&)
{
    if (!written) {
        // The user heard why from the renderer: the pane is again what it
        // was, unsaved under its old name, and the save stays offered.
        TSaveUndo undo = std::move(FSaveUndo);
        FKeptContent = std::move(undo.KeptContent);
        FHasKeptContent = undo.HadKeptContent;
        FFileChosen = undo.FileChosen;
        FOpenedUnsaved = undo.OpenedUnsaved;
        if (undo.RemoteReplaced) FRemoteImage = std::move(undo.Remote);
        InPresentation([&] {
            SetFileName(undo.FileName);
            SetState((FStateFlags & ~(StateModified | StateHeldByDevice)) | undo.Flags, FStatusText);
            UpdateActions();
        });
    }
    // Whoever waits for the save hears its end.
    NotifyChanged(vfhPaneChangedState);
}

bool TVfhSoCaDevicePane::SavePending() const noexcept { return FPendingSave && !FPendingSave->Ended(); }

bool TVfhSoCaDevicePane::IsPrivateBuild()
{
    const TVfcModuleVersionInfo& info = TVfcModuleInfo::Instance().VersionInfo();
    return info.HasVersion && (info.FileFlags & info.FileFlagsMask & 0x08) != 0;
}

std::unique_ptr<TVfhSoCaDevicePane> TVfhSoCaDevicePane::OpenByContent(TVpsApplication& application,
                                                                      std::span<const std::uint8_t> bytes,
                                                                      const std::string& fileName)
{
    return OpenByContent(application, bytes, fileName, IsPrivateBuild());
}

std::unique_ptr<TVfhSoCaDevicePane> TVfhSoCaDevicePane::OpenByContent(TVpsApplication& application,
                                                                      std::span<const std::uint8_t> bytes,
                                                                      const std::string& fileName, bool privateBuild)
{
    TVfhSoDevicePaneFactory& factory = *TVfhSoDevicePaneFactory::Instance();
    std::unique_ptr<TVfhSoCaDevicePane> pane;
    TDevicePaneDescriptor entry;
    // Each format's checks decipher the file; what passes them is read from
    // that one deciphering.
    if (std::unique_ptr<TVfhNativeMdRemoteEeprom> remote = TVfhNativeMdRemoteEeprom::TryCreateFromBytes(bytes)) {
        // The receivers have no memory image to load one into.
        for (std::uint16_t receiver : {37, 261, 263, 264})
            if (remote->GetDeviceType() == receiver) throw Exception("Неизвестный формат файла");
        pane = factory.CreatePane(remote->GetDeviceType(), application);
        pane->FRemoteImage = std::move(remote);
        TVfhSoCaDevicePane& p = *pane;
        p.InDomain([&] {
            p.LoadMemoryImage(p.FRemoteImage->GetImage());
            p.FDevice->Serial = MacAddressToText(p.FRemoteImage->GetSerial());
            p.FDevice->Default = false;
            p.FClient->UpdateInstance(p.FDevice);
        });
        p.InPresentation([&] { p.RemoteFormatChosen(); });
    } else if (std::unique_ptr<TVfhCaFileReader> reader = TVfhCaFileReader::TryCreate(bytes)) {
        pane = factory.CreatePane(reader->GetDeviceType(), application);
        TVfhCaFileModelContext context(*pane->FClient, *pane->FDevice);
        reader->ReadInto(context);
        // The codes the file's base held lie in its users' records, wherever
        // the technician moves them next.
        PlaceHiddenCodes(*pane->FClient, pane->FDevice);
    } else if (privateBuild && factory.FindPanelByMemorySize(static_cast<std::uint32_t>(bytes.size()), entry)) {
        pane = factory.CreatePane(entry.Descriptor->GetTypeId(), application);
        TVfhSoCaDevicePane& p = *pane;
        p.InDomain([&] {
            p.LoadMemoryImage(bytes);
            p.FDevice->Default = false;
            p.FClient->UpdateInstance(p.FDevice);
        });
    } else {
        throw Exception("Неизвестный формат файла");
    }
    pane->SetFileName(fileName);
    // The load changed the store, but what the pane holds is what the file
    // holds: nothing is unsaved until the user changes something.
    pane->KeepContent();
    pane->FFileChosen = true;
    // Nothing is unsaved, yet a copy may be kept under another name.
    pane->FOpenedUnsaved = true;
    pane->SetState((pane->FStateFlags & ~StateModified) | StateOpenedFromFile, std::string());
    pane->InPresentation([&] { pane->UpdateActions(); });
    return pane;
}

} // namespace Vek


namespace Vek {

// ---------------------------------------------------------------------------
// Actions

namespace {

std::string WithMapExtension(const std::string& name)
{
    std::size_t slash = name.find_last_of("/\\");
    std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) return name.substr(0, dot) + ".map";
    return name + ".map";
}

} // namespace

void TVfhSoCaDevicePane::PreferOwnLine(const TVfhNativeMdDeviceDescriptorExtended& descriptor)
{
    // A line on which a device of this type was found comes first; never one
    // that holds a device of another type while a free line is there.
    const TVfhCaDeviceIOSerialPortsScanner& scanner = VfhHostSerialPortsScanner();
    const TVfhCaDeviceIOSerialPortsSet& ports = scanner.Ports();
    auto typeAt = [&](std::uint32_t port) -> int {
        const TVfhNativeMdDeviceDescriptorExtended* found =
            port < ports.size() ? scanner.FoundDescriptor(static_cast<std::uint8_t>(port)) : nullptr;
        return found ? found->GetTypeId() : -1;
    };
    std::uint32_t own = 0, vacant = 0;
    for (std::uint32_t n = 1; n < ports.size(); ++n) {
        if (!ports[n]) continue;
        if (!own && typeAt(n) == descriptor.GetTypeId()) own = n;
        if (!vacant && typeAt(n) < 0) vacant = n;
    }
    const std::uint32_t chosen = FConnectAction->GetSerialPort();
    if (own) FConnectAction->SetSerialPort(own);
    else if (chosen && typeAt(chosen) >= 0 && vacant) FConnectAction->SetSerialPort(vacant);
}

void TVfhSoCaDevicePane::CreateActions()
{
    using A = TVpsAction::TAppearance;
    using B = TVpsAction::TButton;
    TVpsApplication& application = PaneApplication();
    const TVfhNativeMdDeviceDescriptorExtended& descriptor = *FDevice->Descriptor;
    const std::uint16_t flags = descriptor.GetFlags();
    const std::uint8_t paneFlags = GetPaneFlags();
    const std::string modelName = FDevice->GetModelName();
    auto disabled = [](TVpsAction& action) { action.SetEnabled(false); };

    TDevicePaneDescriptor registered;
    if ((paneFlags & PaneSaveToFile) &&
        TVfhSoDevicePaneFactory::Instance()->FindByDeviceType(descriptor.GetTypeId(), registered)) {
        // A remote configuration is a memory image: no use to a device without one.
        std::vector<std::string> filters{FilterConfiguration};
        if (descriptor.GetMemorySize() > 0) filters.push_back(FilterRemoteConfiguration);
        FSaveAction = std::make_unique<TVpsActionFileSave>(
            application, filters, modelName,
            A{"Сохранить", "Файл", 10, ""},
            B{"Сохранить шаблон", "Сохранить настройки в файл", "Vek.Hardware.Presentation.Action.Save", 0, false});
        FSaveAction->OnSave =
            Delegate<void(const std::string&, const std::string&)>::Bind<&TVfhSoCaDevicePane::Save>(this);
        disabled(*FSaveAction);
    }
    if (flags & (DeviceFlagSerial | DeviceFlagUdp)) {
        std::uint8_t channels = 0;
        if (flags & DeviceFlagSerial) channels |= TVfhSoActionDeviceConnect::ChannelSerial;
        if (flags & DeviceFlagUdp) channels |= TVfhSoActionDeviceConnect::ChannelUdp;
        FConnectAction = CreateConnectAction(FChannel, channels, 11);
        FConnectAction->OnExecute = TVpsNotifyEvent::Bind<&TVfhSoCaDevicePane::OnToggleConnection>(this);
        if (flags & DeviceFlagSerial) PreferOwnLine(descriptor);
    }
    if (flags & DeviceFlagSettings) {
        FReadAction = std::make_unique<TVpsActionButton>(
            application, A{"", "Работа с устройством", 12, ""},
            B{"Вычитать", "Получить настройки из устройства", "Vek.Hardware.Presentation.Action.Read", 0, false});
        FReadAction->OnExecute = TVpsNotifyEvent::Bind<&TVfhSoCaDevicePane::OnRead>(this);
        disabled(*FReadAction);
        FWriteAction = std::make_unique<TVpsActionButton>(
            application, A{"", "Работа с устройством", 13, ""},
            B{"Записать", "Сохранить изменения в устройстве", "Vek.Hardware.Presentation.Action.Write", 0, false});
        FWriteAction->OnExecute = TVpsNotifyEvent::Bind<&TVfhSoCaDevicePane::OnWrite>(this);
        disabled(*FWriteAction);
        if (flags & DeviceFlagFactorySettings) {
            FFactorySettingsAction = std::make_unique<TVpsActionButtonConfirmation>(
                application, A{"", "Дополнительно", 16, ""},
                B{"Заводские настройки", "Восстановить заводские настройки",
                  "Vek.Hardware.Presentation.Action.FactorySettings", 0, false},
                "Восстановить заводские настройки?");
            FFactorySettingsAction->OnExecute = TVpsNotifyEvent::Bind<&TVfhSoCaDevicePane::OnFactorySettings>(this);
            disabled(*FFactorySettingsAction);
        }
    }
    if (flags & DeviceFlagEventLog) {
        FEventsLogAction = std::make_unique<TVpsActionButtonBoolean>(
            application, A{"", "Работа с устройством", 15, ""},
            B{"Вычитать события", "Вычитать журнал событий устройства", "Vek.Hardware.Presentation.Action.ReadLog", 0,
              true},
            B{"Прервать вычитку", "Прервать вычитку журнала событий", "Vek.Hardware.Presentation.Action.Stop", 0,
              true});
        FEventsLogAction->OnExecute = TVpsNotifyEvent::Bind<&TVfhSoCaDevicePane::OnToggleEventsLog>(this);
        disabled(*FEventsLogAction);
    }
    if (paneFlags & PaneDeviceInformation) CreateDeviceInformation();
    if ((paneFlags & PaneMemoryMaps) && IsPrivateBuild()) {
        const std::vector<std::string> filters{"Карты памяти (*.map)|*.map", "Все файлы (*.*)|*.*"};
        FMemoryMapDownloadAction = std::make_unique<TVpsActionFileSave>(
            application, filters, modelName, A{"Сохранить", "Файл", 19, ""},
            B{"Сохранить \"map\" из устройства", "Вычитать и сохранить настройки устройства в \"сыром\" виде",
              "Vek.Hardware.Presentation.Action.Download.Debug", 0, false});
        FMemoryMapDownloadAction->OnSave =
            Delegate<void(const std::string&, const std::string&)>::Bind<&TVfhSoCaDevicePane::OnMemoryMapDownload>(
                this);
        disabled(*FMemoryMapDownloadAction);
        FMemoryMapExportAction = std::make_unique<TVpsActionFileSave>(
            application, filters, modelName, A{"Сохранить", "Файл", 20, ""},
            B{"Сохранить \"map\" конфигуратора", "Сгенерировать и выполнить экспорт настроек в \"сыром\" виде",
              "Vek.Hardware.Presentation.Action.Export", 0, false});
        FMemoryMapExportAction->OnGetData =
            Delegate<void(const std::string&, TVfcByteDynArray&)>::Bind<&TVfhSoCaDevicePane::OnMemoryMapExport>(this);
    }
    if (flags & DeviceFlagRestart) {
        FRestartAction = std::make_unique<TVpsActionButtonConfirmation>(
            application, A{"", "Дополнительно", 18, ""},
            B{"Перезапуск", "Перезапуск устройства", "Vek.Hardware.Presentation.Action.Restart", 0, false},
            "Выполнить перезапуск устройства?");
        FRestartAction->OnExecute = TVpsNotifyEvent::Bind<&TVfhSoCaDevicePane::OnRestart>(this);
        disabled(*FRestartAction);
    }
    if (flags & DeviceFlagClock) {
        FSetTimeAction = std::make_unique<TVpsActionButton>(
            application, A{"", "Дополнительно", 17, ""},
            B{"Установить время", "Синхронизировать время в устройстве", "Vek.Hardware.Presentation.Action.SetTime", 0,
              false});
        FSetTimeAction->OnExecute = TVpsNotifyEvent::Bind<&TVfhSoCaDevicePane::OnSetTime>(this);
        disabled(*FSetTimeAction);
    }
    if (flags & DeviceFlagFirmware) {
        FFirmwareAction = std::make_unique<TVpsActionFileOpen>(
            application, std::vector<std::string>{"Файлы микропрограмм (*.bin)|*.bin"},
            A{"", "Работа с устройством", 21, ""},
            B{"Обновить ПО", "Обновить микропрограмму устройства", "Vek.Hardware.Presentation.Action.UploadFirmware", 0,
              false});
        FFirmwareAction->OnExecute = TVpsNotifyEvent::Bind<&TVfhSoCaDevicePane::OnUploadFirmware>(this);
        disabled(*FFirmwareAction);
    }
    if (flags & DeviceFlagRegistration) {
        FRegisterExpansionsAction = std::make_unique<TVpsActionButtonBoolean>(
            application, A{"", "Работа с устройством", 14, ""},
            B{"Регистрация модулей и датчиков",
              "Перевести устройство в режим поиска и регистрации модулей расширения",
              "Vek.Hardware.Presentation.Action.RegisterExpansions", 0, true},
            B{"Остановить регистрацию", "Прервать поиск и регистрацию новых модулей",
              "Vek.Hardware.Presentation.Action.Stop", 0, true});
        FRegisterExpansionsAction->OnExecute =
            TVpsNotifyEvent::Bind<&TVfhSoCaDevicePane::OnToggleRegisterExpansions>(this);
        disabled(*FRegisterExpansionsAction);
    }
}

std::unique_ptr<TVfhSoActionDeviceConnect> TVfhSoCaDevicePane::CreateConnectAction(std::uint8_t initialChannel,
                                                                                  std::uint8_t channels,
                                                                                  std::uint8_t order)
{
    return std::make_unique<TVfhSoActionDeviceConnect>(PaneApplication(), initialChannel, channels, order);
}

void TVfhSoCaDevicePane::UpdateActions()
{
    const bool connected = FStateFlags & StateConnected;
    const bool busy = FStateFlags & StateBusy;
    const bool modified = FStateFlags & StateModified;
    const bool valid = FClient && FClient->State() < TVfcStorageAbstractClient::vfcClientPendingInvalid;
    auto enable = [](TVpsAction* action, bool enabled) {
        if (action && action->GetEnabled() != enabled) action->SetEnabled(enabled);
    };
    // The connect toggle breaks off a read or a write with the connection.
    enable(FConnectAction.get(), !busy || FConnectReading || FReadJob || FWriteJob);
    const bool ready = connected && !busy;
    enable(FReadAction.get(), ready);
    enable(FWriteAction.get(), ready && valid);
    enable(FMemoryMapDownloadAction.get(), ready);
    enable(FRestartAction.get(), ready);
    enable(FFactorySettingsAction.get(), ready);
    enable(FSetTimeAction.get(), ready);
    enable(FFirmwareAction.get(), ready);
    enable(FSaveAction.get(), (modified || (FStateFlags & StateHeldByDevice) || FOpenedUnsaved) && valid);
    enable(FMemoryMapExportAction.get(), valid);
    if (FEventsLogAction) enable(FEventsLogAction.get(), connected && (FEventsLogAction->GetChecked() || !busy));
    if (FRegisterExpansionsAction)
        enable(FRegisterExpansionsAction.get(), connected && (FRegisterExpansionsAction->GetChecked() || !busy));
    UpdateDeviceInformation();
}

void TVfhSoCaDevicePane::FileNameChanged()
{
    const std::string offered = SaveName();
    if (FSaveAction) FSaveAction->SetFileName(offered);
    if (FMemoryMapDownloadAction) FMemoryMapDownloadAction->SetFileName(WithMapExtension(offered));
    if (FMemoryMapExportAction) FMemoryMapExportAction->SetFileName(WithMapExtension(offered));
}

void TVfhSoCaDevicePane::ConnectionShown(bool connected)
{
    if (FConnectAction) FConnectAction->SetConnected(connected);
}

void TVfhSoCaDevicePane::RegistrationShown(bool on)
{
    if (FRegisterExpansionsAction) FRegisterExpansionsAction->SetChecked(on);
}

void TVfhSoCaDevicePane::RegistrationFlippedBack()
{
    if (FRegisterExpansionsAction) FRegisterExpansionsAction->SetChecked(!FRegisterExpansionsAction->GetChecked());
}

void TVfhSoCaDevicePane::EventsLogShown(bool on)
{
    if (FEventsLogAction) FEventsLogAction->SetChecked(on);
}

void TVfhSoCaDevicePane::RemoteFormatChosen()
{
    if (FSaveAction) FSaveAction->SetFilterIndex(1);
}

void TVfhSoCaDevicePane::OpenFormFor(TVpsFormManager& manager, TObject* instance)
{
    if (instance) manager.OpenFormFor(instance);
}

TVpsFormManager* TVfhSoCaDevicePane::GetFormManager() const
{
    return FDetailPane ? &FDetailPane->FormManager() : nullptr;
}

bool TVfhSoCaDevicePane::FindOpenForm(const ClassInfo& formClass, TVpsForm*& form) const
{
    form = nullptr;
    if (TVpsFormManager* manager = GetFormManager())
        for (TVpsForm* open : manager->Forms())
            if (open->InheritsFrom(formClass)) {
                form = open;
                return true;
            }
    return false;
}

// The handlers the actions run.
void TVfhSoCaDevicePane::OnToggleConnection(TObject*) { ToggleConnection(); }
void TVfhSoCaDevicePane::OnRead(TObject*) { ReadSettings(); }
void TVfhSoCaDevicePane::OnWrite(TObject*) { WriteSettings(); }

void TVfhSoCaDevicePane::ReadSettings()
{
    auto read = [this] {
        // Asked first, the pane may have changed since: a read needs the
        // pane idle and connected as the action does.
        if ((FStateFlags & (StateConnected | StateBusy)) != StateConnected) return;
        struct TStarting {
            std::uint8_t& Kind;
            ~TStarting() { Kind = 0; }
        } starting{FStarting = 1};
        FReadJob = CreateReadJob();
        // Its start may have been told while it was made: the toggle that
        // breaks it off follows it now.
        if (FReadJob) InPresentation([&] { UpdateActions(); });
    };
    if (OnReplacing && HoldsUnsavedWork()) {
        OnReplacing(read);
        return;
    }
    read();
}

bool TVfhSoCaDevicePane::WriteSettings()
{
    // What the pages show is what the user means to write.
    if (!ApplyPageEdits()) {
        InPresentation([&] { ShowError(FailureBox(WriteTexts.Failed, PageEditsRefused)); });
        return false;
    }
    if (!FClient || FClient->State() >= TVfcStorageAbstractClient::vfcClientPendingInvalid) {
        InPresentation([&] { UpdateActions(); });
        return false;
    }
    struct TStarting {
        std::uint8_t& Kind;
        ~TStarting() { Kind = 0; }
    } starting{FStarting = 2};
    FWriteJob = CreateWriteJob();
    if (FWriteJob) InPresentation([&] { UpdateActions(); });
    return FWriteJob != nullptr;
}

void TVfhSoCaDevicePane::AskBeforeWrite()
{
    const std::string question =
        FClient ? VfhSoPanelWriteQuestion(*FClient, FDevice, (FStateFlags & StateOpenedFromFile) != 0) : std::string();
    // Where the write would undo what the panel changed itself, three
    // answers, keeping the panel's changes the default; otherwise "Нет",
    // which sends nothing, is.
    const TVfhDeviceWriteNotes* notes = VfhDeviceWriteNotes(FDevice);
    FAskedPanelChanges = notes && VfhSoPanelWriteOffersKeep(*notes);
    FCodesQuestion = std::make_unique<TVpsDialogConfirmation>(
        PaneApplication(), question.empty() ? std::string("Записать настройки?") : question, vfpMessageWarning,
        FAskedPanelChanges ? vfpButtonsYesNoCancel : vfpButtonsYesNo, FAskedPanelChanges ? vfpDefaultYes : vfpDefaultNo,
        TVpsDialogResultEvent::Bind<&TVfhSoCaDevicePane::CodesAnswered>(this));
    FCodesQuestion->Execute();
}

void TVfhSoCaDevicePane::TakePanelChanges()
{
    const std::vector<std::uint8_t>* image = VfhDeviceBase(FDevice);
    if (!image) return;
    const std::vector<std::uint8_t> written = *image;
    // The image is the configuration's base whether or not the write has
    // ended the connection yet, and each user's code lies in his own record
    // there, where the write put it.
    const bool originKnown = FDevice->ImageBase().OriginKnown;
    const TVfhPanelIdentity origin = FDevice->ImageBase().Origin;
    try {
        InDomain([&] {
            LoadMemoryImage(written);
            FClient->UpdateInstance(FDevice);
        });
    } catch (const std::exception& e) {
        LogMessage(2, std::string("Taking the panel's own changes into the configuration went wrong: ") + e.what());
    }
    TVfhDeviceImageBase& base = FDevice->ImageBase();
    if (!base.Connected) {
        base.OriginKnown = originKnown;
        base.Origin = origin;
        VfhSetDeviceBase(FDevice, written, {});
    }
    PlaceHiddenCodes(*FClient, FDevice);
}

std::vector<std::unique_ptr<TVfcInstanceCopy>> TVfhSoCaDevicePane::CopiesOf(const std::vector<TObject*>& items) const
{
    std::vector<std::unique_ptr<TVfcInstanceCopy>> copies;
    for (TObject* o : items)
        if (o && FClient->ContainsInstance(o)) copies.push_back(FClient->Catalogue().GetMetadata(o)->TakeCopy(o));
    return copies;
}

TObject* TVfhSoCaDevicePane::StillHeld(TObject* instance) { return FClient->ContainsInstance(instance) ? instance : nullptr; }

void TVfhSoCaDevicePane::MakeAgain(const std::vector<std::unique_ptr<TVfcInstanceCopy>>& copies)
{
    if (copies.empty()) return;
    InDomain([&] {
        for (const auto& copy : copies) {
            const TVfcMetadataClass& meta = copy->MetaClass();
            std::unique_ptr<TObject> made(meta.InstanceClass().CreateInstance());
            auto* item = dynamic_cast<TVfhNativeDeviceItem*>(made.get());
            if (!item) continue;
            meta.RestoreFromCopy(*copy, item, TVfcInstanceMapper::Bind<&TVfhSoCaDevicePane::StillHeld>(this));
            // One the model holds again under that number needs no copy.
            bool held = false;
            for (TObject* o : FClient->GetInstances(meta.InstanceClass())) {
                const auto* other = static_cast<const TVfhNativeDeviceItem*>(o);
                held |= other->Device == item->Device && other->Id == item->Id;
            }
            if (!held && item->Device == FDevice) FClient->AddInstance(std::move(made));
        }
    });
}

void TVfhSoCaDevicePane::CodesAnswered(TVpsDialogConfirmation* dialog, std::uint8_t answer)
{
    if (dialog != FCodesQuestion.get() || !std::exchange(FAwaitingWriteAnswer, false)) return;
    // Asked first, the line may have gone since: the write needs the pane
    // connected as the action does.
    const bool connected = FStateFlags & StateConnected;
    const bool yes = answer == vfpResultYes && connected;
    // Whatever ends the operation here (a "Нет", a write that cannot start
    // or is refused) leaves the pane idle and editable.
    struct TIdle {
        TVfhSoCaDevicePane& Pane;
        std::string Text;
        bool Writing = false;
        ~TIdle()
        {
            if (Writing) return;
            try {
                Pane.InPresentation([&] {
                    Pane.LockEditing(false);
                    Pane.SetState(std::uint8_t(Pane.FStateFlags & ~StateBusy), Text);
                    Pane.UpdateActions();
                });
            } catch (const std::exception& e) {
                LogMessage(2, std::string("Ending a write that was not sent went wrong: ") + e.what());
            }
        }
    } idle{*this, !connected ? std::string(LostNothingWritten)
                  : yes      ? FStatusText
                             : std::string("Запись отменена: ничего не записано")};
    // With the panel's own changes named, "Нет" writes the configuration
    // over them and "Отмена" sends nothing.
    const bool over = FAskedPanelChanges && answer == vfpResultNo && connected;
    if (over) idle.Text = FStatusText;
    if (!yes && !over) return;
    // The pane stays busy into the write: its operation goes on.
    VfhDeviceWriteAgreed(FDevice, over ? TVfhWriteAnswer::WriteOver : TVfhWriteAnswer::KeepPanelChanges);
    idle.Writing = WriteSettings();
}

bool TVfhSoCaDevicePane::HoldsUnappliedEdits() const
{
    if (TVpsFormManager* manager = GetFormManager())
        for (TVpsForm* form : manager->Forms())
            if (form->OwnsClient() &&
                (form->EditState() == TVpsForm::Modified || form->EditState() == TVpsForm::Invalid))
                return true;
    return false;
}

void TVfhSoCaDevicePane::FormEditsChanged()
{
    if (FLive) NotifyChanged(vfhPaneChangedState);
}

bool TVfhSoCaDevicePane::HoldsUnsavedWork()
{
    SettleContent();
    return (FStateFlags & StateModified) || HoldsUnappliedEdits();
}

bool TVfhSoCaDevicePane::ApplyPageEdits()
{
    TVpsFormManager* manager = GetFormManager();
    if (!manager || !HoldsUnappliedEdits()) return true;
    InPresentation([&] {
        for (TVpsForm* form : manager->Forms())
            if (form->OwnsClient() && form->EditState() == TVpsForm::Modified) form->Submit();
    });
    CheckContent();
    return !HoldsUnappliedEdits();
}

void TVfhSoCaDevicePane::DiscardPageEdits()
{
    TVpsFormManager* manager = GetFormManager();
    if (!manager || !HoldsUnappliedEdits()) return;
    InPresentation([&] {
        ReopenForms(
            *manager, FDetailPane,
            [](const TVpsForm& form) {
                return form.EditState() == TVpsForm::Modified || form.EditState() == TVpsForm::Invalid;
            },
            true);
    });
}

void TVfhSoCaDevicePane::LockEditing(bool locked)
{
    if (FFolderTreeSplitter) FFolderTreeSplitter->SetLocked(locked);
}

bool TVfhSoCaDevicePane::EndConnectRead(std::uint8_t& flags)
{
    if (!FConnectReading) return false;
    FConnectReading = false;
    flags &= ~StateBusy;
    LockEditing(false);
    SetProgress(0);
    return true;
}
bool TVfhSoCaDevicePane::CommandCanGo(const char* failed)
{
    // Asked first (a question, a file to choose), the line may have gone
    // since: a command needs the pane connected as its action does. One
    // refused here never reached the device, and the technician hears so.
    if ((FStateFlags & StateConnected) && FController && FController->ConnectionJob()) return true;
    const std::string text = FStatusText == ConnectionClosed ? ClosedNothingSent : VfhNothingSentNotConnected;
    InPresentation([&] {
        SetState(FStateFlags, text);
        ShowError(FailureBox(failed, text + "."));
        UpdateActions();
    });
    return false;
}

void TVfhSoCaDevicePane::OnFactorySettings(TObject*)
{
    if (CommandCanGo("Не удалось восстановить заводские настройки")) CreateFactorySettingsJob();
}
void TVfhSoCaDevicePane::OnRestart(TObject*)
{
    if (CommandCanGo("Не удалось перезапустить устройство")) CreateRestartJob();
}
void TVfhSoCaDevicePane::OnSetTime(TObject*)
{
    if (CommandCanGo("Не удалось установить время в устройстве")) CreateSetDateTimeJob();
}
void TVfhSoCaDevicePane::OnToggleEventsLog(TObject*) { ToggleEventsLog(); }
void TVfhSoCaDevicePane::OnToggleRegisterExpansions(TObject*) { ToggleRegisterExpansions(); }
void TVfhSoCaDevicePane::OnUploadFirmware(TObject*) { UploadFirmwareFile(); }
void TVfhSoCaDevicePane::OnMemoryMapDownload(const std::string&, const std::string& fileName)
{
    // The name is chosen in a dialog, and the line may drop meanwhile.
    if (CommandCanGo("Не удалось вычитать карту памяти")) CreateMemoryMapDownloadJob(fileName);
}
void TVfhSoCaDevicePane::OnMemoryMapExport(const std::string&, TVfcByteDynArray& bytes) { ExportMemoryImage(bytes); }

void TVfhSoCaDevicePane::ToggleConnection()
{
    // The user acts: an earlier failure's text gives way.
    FFailureStands = false;
    if (FConnectionJob) {
        // A read or write running on the line ends first, told as broken
        // off; the connection's end then keeps what it said.
        if (TVfhCaDeviceIOControllerJob* running = FWriteJob ? FWriteJob : FReadJob) {
            FBreakingOff = true;
            // What the device confirmed so far, taken while the job still
            // holds its exchanges.
            FBrokenOffShare = ConfirmedPercent(running);
            try {
                running->Free();
            } catch (...) {
                FBreakingOff = false;
                throw;
            }
            FBreakingOff = false;
        }
        // Its finish report clears the field.
        if (FConnectionJob) FConnectionJob->Free();
        VFC_ASSERT(FConnectionJob == nullptr);
        return;
    }
    if (!FConnectAction) return;
    try {
        // A configuration the user has edited is no longer at factory
        // settings (a saved one stopped being so at its save): reading the
        // device's image on connect would replace the edits silently.
        SettleContent();
        FController->SetHoldsChanges(FStateFlags & StateModified);
        if ((FStateFlags & StateModified) && FDevice->Default) InDomain([&] {
            FDevice->Default = false;
            FClient->UpdateInstance(FDevice);
        });
        FConnectionJob = CreateConnectionJob(*FConnectAction);
        if (FConnectionJob) InPresentation([&] { SetState(FStateFlags, Connecting); });
    } catch (const std::exception& e) {
        // The raise is in the diagnostic log already; the user hears why
        // the action falls back to disconnected.
        InPresentation([&] {
            FConnectAction->SetConnected(false);
            SetState(FStateFlags, ConnectFailed);
            ShowError(std::string(ConnectFailed) + ".\n" + e.what());
        });
    }
}

void TVfhSoCaDevicePane::ConnectSerial(std::uint32_t port)
{
    if (!FConnectAction || FConnectAction->GetConnected()) return;
    InPresentation([&] {
        FConnectAction->SetSerialPort(port);
        ToggleConnection();
    });
}

void TVfhSoCaDevicePane::ToggleEventsLog()
{
    InPresentation([&] {
        TVpsForm* form = GetEventsLogForm();
        if (FLogJob) {
            FLogJob->Free();
            VFC_ASSERT(FLogJob == nullptr);
            return;
        }
        try {
            FLogJob = CreateGetLogJob(FLogPosition);
            if (FEventsLogAction) FEventsLogAction->SetChecked(true);
            if (form) form->Activate();
        } catch (...) {
            if (FEventsLogAction) FEventsLogAction->SetChecked(false);
            throw;
        }
    });
}

TVpsForm* TVfhSoCaDevicePane::GetEventsLogForm()
{
    TVpsForm* open = nullptr;
    if (FindOpenForm(TVfhSoFormEventsLog::StaticClassInfo(), open)) return static_cast<TVfhSoFormEventsLog*>(open);
    TVpsFormManager* manager = GetFormManager();
    if (!manager) return nullptr;
    // The connection's manager is the application's; without a connection
    // the form listens there all the same.
    TVfhMcManager* hardware = FController->ConnectionJob() ? FController->ConnectionJob()->GetManager()
                                                           : TVfhCaDeviceIOManager::Instance();
    auto* form = new TVfhSoFormEventsLog(*manager, *hardware);
    form->PinToggle()->SetChecked(true);
    form->Open();
    FLogPosition = 0;
    return form;
}

void TVfhSoCaDevicePane::ToggleRegisterExpansions()
{
    if (!FRegisterExpansionsAction) return;
    // The toggle shows the state asked for: refused, it shows the one kept.
    if (!CommandCanGo(FRegisterExpansionsAction->GetChecked() ? "Не удалось начать регистрацию модулей и датчиков"
                                                              : "Не удалось остановить регистрацию модулей и датчиков")) {
        InPresentation([&] { RegistrationFlippedBack(); });
        return;
    }
    FRegisterExpansionsJob = FRegisterExpansionsAction->GetChecked()
                                 ? TVfhCaDeviceIOControllerJobRegisterExpansions::CreateStart(FController.get())
                                 : TVfhCaDeviceIOControllerJobRegisterExpansions::CreateStop(FController.get());
}

void TVfhSoCaDevicePane::StopRegisterExpansions()
{
    if (!FRegisterExpansionsAction || !FRegisterExpansionsAction->GetChecked()) return;
    InPresentation([&] {
        FRegisterExpansionsJob = TVfhCaDeviceIOControllerJobRegisterExpansions::CreateStop(FController.get());
        FRegisterExpansionsAction->SetChecked(false);
    });
}

void TVfhSoCaDevicePane::UploadFirmwareFile()
{
    const char* const failed = "Не удалось обновить микропрограмму устройства";
    if (!FFirmwareAction || !CommandCanGo(failed)) return;
    const TVfcByteDynArray& bytes = FFirmwareAction->Data();
    std::optional<TVfhNativeMdFirmware> firmware;
    try {
        firmware.emplace(VfhChosenFirmware(bytes.data(), bytes.size()));
    } catch (const Exception& e) {
        // A file refused before anything went: the box says what was not done.
        InPresentation([&] { ShowError(FailureBox(failed, e.Message() + ".")); });
        return;
    }
    CreateFirmwareUpdateJob(*firmware);
}

} // namespace Vek
