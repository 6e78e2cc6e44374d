/*
 * Runs the receiver's pane: it supplies the device model, metadata, layouts and jobs that the base
 * pane asks for, and adds ribbon actions for call statistics, remote panels and firmware. The
 * configuration lives in Client(), while editors, controls and lookup items live in
 * PresentationClient(), which owns them; the pane keeps plain pointers. CreateFamilyActions builds
 * the actions disabled, and UpdateActions enables them from the connection state and the texts
 * typed in. Handlers turn those texts into job arguments, and jobs report line cards and
 * statistics back through callbacks. DeviceJobEnded tells the write guard and the accounts tracker
 * what the receiver is known to hold.
 */
#include "CaCarvex/Presentation/Pane.h"

#include <charconv>
#include <cstdio>
#include <mutex>

#include "CaCarvex/Files/Files.h"
#include "CaCarvex/IO.h"
#include "CaCarvex/Presentation/Controller.h"
#include "CaCarvex/Presentation/Layouts.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Core/Scripting/Builders.h"
#include "Frameworks/Core/Rtl/Url.h"
#include "Frameworks/Hardware/Native/Carvex/Management/Classes.h"
#include "Frameworks/Hardware/Native/Conventional/Management/Firmware.h"
#include "Frameworks/Presentation/Actions.h"
#include "Frameworks/Presentation/Editors.h"
#include "Frameworks/PresentationServer/Actions.h"
#include "Frameworks/PresentationServer/Application.h"
#include "Frameworks/PresentationServer/Forms.h"
#include "Frameworks/PresentationServer/Objects.h"
#include "Frameworks/PresentationServer/ToolBars.h"
#include "Frameworks/PresentationServer/UnitLists.h"
#include "Native/Carvex/Application/Carvex.h"
#include "Native/Carvex/Presentation/So/Forms/CallStatistics.h"
#include "Native/Conventional/Presentation/So/Trees.h"
#include "Presentation/So/Actions.h"
#include "Presentation/So/ReceiverAccounts.h"
#include "Presentation/So/ReceiverWrite.h"

namespace Vek {

namespace {

// These two values serve as the Order of the FTP mode items, and RemoteFirmwareUpdate compares the
// selected item's Order with them.
constexpr std::int32_t ActiveMode = 0;
constexpr std::int32_t PassiveMode = 1;

template <class T>
bool IsExactly(TObject* o)
{
    return &o->GetClassInfo() == &T::StaticClassInfo();
}

} // namespace

// The type id is only stored here; CreateDevice uses it later to build the receiver.
TVfhSoCaCarvexPane::TVfhSoCaCarvexPane(TVpsApplication& application, std::uint8_t channel, std::uint16_t typeId)
    : TVfhSoCaDevicePane(application, channel), FTypeId(typeId)
{
}

// The subscriptions are bound to this object, so they are ended while its members still exist.
// Without an application there is no presentation storage to reach, and that step is skipped.
TVfhSoCaCarvexPane::~TVfhSoCaCarvexPane()
{
    if (Application()) {
        TVfcStorageAbstractClient& client = PresentationClient();
        VfcUnsubscribe(FAccountChanged, &client);
        VfcUnsubscribe(FFtpAddressChanged, &client);
    }
    // Both helpers were built with a reference to this pane. Dropping them here, the guard first,
    // ends them before the actions and the base part of the pane go.
    FWriteGuard.reset();
    FAccounts.reset();
}

// The cast is unchecked and relies on CreateDevice, which makes a TVfhCarvex. A device of another
// class must not be put in its place.
TVfhCarvex* TVfhSoCaCarvexPane::Receiver() const { return static_cast<TVfhCarvex*>(Device()); }

std::unique_ptr<TVfcMetadataCatalogue> TVfhSoCaCarvexPane::CreateCatalogue()
{
    // The base catalogue comes first and the Carvex classes are added to it, so the result covers
    // both.
    std::unique_ptr<TVfcMetadataCatalogue> catalogue = TVfhSoCaDevicePane::CreateCatalogue();
    RegisterCarvexMetadata(*catalogue);
    return catalogue;
}

void TVfhSoCaCarvexPane::Populate()
{
    // The base fills the storage first, then the Carvex layouts are stored in the same client.
    TVfhSoCaDevicePane::Populate();
    VfhCarvexDefineLayouts(Client());
}

std::unique_ptr<TVfhNativeDevice> TVfhSoCaCarvexPane::CreateDevice()
{
    // The receiver is built for the pane's type id and given its defaults in the configuration
    // storage before the caller takes ownership.
    auto receiver = std::make_unique<TVfhCarvex>(&Client(), FTypeId);
    receiver->InitializeDefaults(&Client());
    return receiver;
}

std::unique_ptr<TVpsSoModeController> TVfhSoCaCarvexPane::CreateModeController(TModeParts& parts)
{
    // Create fills a parts record of the controller's own type, whose three members are then
    // handed over to the base's record. The callback holds a plain pointer to the pane, so the
    // controller must not outlive it. It brings the account chosen in the navigation to
    // AccountSelected.
    TVfhSoCaCarvexController::TParts own;
    auto controller = TVfhSoCaCarvexController::Create(
        *this, ControllerFlags, Receiver(), [this](std::uint16_t account) { AccountSelected(account); }, own);
    parts.Tree = std::move(own.Tree);
    parts.UnitList = std::move(own.UnitList);
    parts.DetailPane = std::move(own.DetailPane);
    return controller;
}

std::uint8_t TVfhSoCaCarvexPane::GetPaneFlags() const { return PaneDeviceInformation | PaneSaveToFile; }

TVfhCaDeviceIOControllerJob* TVfhSoCaCarvexPane::CreateConnectionJob(TVfhSoActionDeviceConnect& action)
{
    // Serial and UDP are the channels handled here. For any other channel the result is null and
    // no job is made.
    TVfhCaCarvexIOJobConnection* job = nullptr;
    switch (action.GetChannel()) {
    case vfhChannelSerial: job = TVfhCaCarvexIOJobConnection::CreateSerial(Controller(), action.GetSerialPort()); break;
    case vfhChannelUdp:
        job = TVfhCaCarvexIOJobConnection::CreateUdp(Controller(), action.GetIpPort(),
                                                     TVfhSoActionDeviceConnect::GetRandomLocalPort(),
                                                     action.GetIpAddress());
        break;
    default: return nullptr;
    }
    // Cards reported during the connection keep the bus list of the firmware action up to date
    // through LineCardChanged.
    if (job) job->OnLineCard = [this](bool added, std::int32_t slot) { LineCardChanged(added, slot); };
    return job;
}

TVfhCaDeviceIOControllerJob* TVfhSoCaCarvexPane::CreateReadJob()
{
    return TVfhCaCarvexIOJobGetSettings::Create(Controller());
}

TVfhCaDeviceIOControllerJob* TVfhSoCaCarvexPane::CreateWriteJob()
{
    // The records first: a model the receiver cannot hold is refused before anything is asked.
    VfhCarvexBuildSettings(&Client(), Receiver(), HoldsRead());
    // The guard gets the warning as a function, so the text can be built when it is wanted. A
    // refusal returns null and no write job is created. Before the guard exists the write goes on
    // without a question.
    if (FWriteGuard && !FWriteGuard->Allows([this] { return WriteConsequences(); })) return nullptr;
    return TVfhCaCarvexIOJobSetSettings::Create(Controller(), HoldsRead());
}

// False as long as the guard has not been created, so nothing counts as read before
// CreateFamilyActions has run.
bool TVfhSoCaCarvexPane::HoldsRead() const { return FWriteGuard && FWriteGuard->HoldsRead(); }

// Describes the write from the configuration, without asking the receiver. Each part starts on a
// new line, and the parts follow the settings groups: accounts, general, bridge account, RS232,
// dial-up, Ethernet, and last what is kept.
std::string TVfhSoCaCarvexPane::WriteConsequences() const
{
    // The count includes descendants of TVfhCarvexAccount. Zero selects the text saying that all
    // accounts will be deleted; with 12 accounts the other text names 12 and says that those
    // outside them go.
    std::int32_t accounts = 0;
    for (TObject* o : Client().GetInstances(TVfhCarvexAccount::StaticClassInfo()))
        if (o->InheritsFrom(TVfhCarvexAccount::StaticClassInfo())) ++accounts;
    std::string text = accounts == 0
                           ? "• Все аккаунты, которые обслуживает приемник, будут удалены: в конфигурации их нет."
                           : "• Аккаунты, которые обслуживает приемник и которых нет среди " +
                                 std::to_string(accounts) + " аккаунтов конфигурации, будут удалены.";
    using G = TVfhSoReceiverWriteGuard;
    TVfhCarvex* receiver = Receiver();
    // Built with the same arguments as in CreateWriteJob, so the bridge account and the kept items
    // named here match the records checked before the write.
    const TVfhCarvexSettingsWrite w = VfhCarvexBuildSettings(&Client(), receiver, HoldsRead());
    // Everything else the write sets, as the configuration holds it.
    text += "\n" + G::ValuesLine(Client(), receiver,
                                 {{"Protocol"},
                                  {"SoftwareCommunicationTimeout"},
                                  {"HeartBeatModeEthernet"},
                                  {"HeartBeatModeGsm"},
                                  {"SoftwareCommunicationTroubleEnabled"},
                                  {"HeartBeatPassThroughGsm"},
                                  {"HeartBeatPassThroughEthernet"},
                                  {"MagicString"}}) +
            ".";
    if (w.BridgeAccount) {
        // Four hexadecimal digits, padded with zeros: account 26 is shown as 001A. The buffer has
        // room for them and the terminating null.
        char account[8];
        std::snprintf(account, sizeof account, "%04X", unsigned(*w.BridgeAccount));
        text += "\n• Аккаунт моста: " + std::string(account) + ".";
    }
    // The RS232 and Ethernet lines each have a test period: named apart.
    text += "\n" + G::ValuesLine(Client(), receiver->RS232,
                                 {{"BaudRate"}, {"HeartBeatPeriod", false, "Тестовый период RS232"}}) +
            ".";
    text += "\n" +
            G::ValuesLine(Client(), receiver->Dialup,
                          {{"OutgoingPhoneNumber1"}, {"OutgoingPhoneNumber2"}, {"OutgoingPhoneNumber3"},
                           {"OutgoingPhoneNumber4"}}) +
            // The numbers keep their places: over a receiver that holds more
            // than four, a number the configuration lacks is written as an
            // empty one ahead of the fifth, which stays the fifth.
            ". Исходящие номера, которых нет в конфигурации («—»), станут в приемнике пустыми; номера после "
            "четвертого останутся как в приемнике, на своих местах.";
    // The flag is set for the five address fields and left out for the ports and the period. The
    // period gets its own caption to tell it from the RS232 one above.
    text += "\n" + G::ValuesLine(Client(), receiver->Ethernet,
                                 {{"Address", true},
                                  {"SubnetMask", true},
                                  {"Gateway", true},
                                  {"PortIncomming"},
                                  {"PortOutgoing"},
                                  {"Server1", true},
                                  {"Server2", true},
                                  {"HeartBeatPeriod", false, "Тестовый период Ethernet"}}) +
            ".";
    return text + G::KeptLine(w.Kept);
}

TVfhCaDeviceIOControllerJobGetLog* TVfhSoCaCarvexPane::CreateGetLogJob(std::uint32_t position)
{
    return TVfhCaDeviceIOControllerJobGetLog::Create<TVfhCaCarvexIOJobGetLog>(Controller(), position);
}

void TVfhSoCaCarvexPane::GenerateMemoryImage(TVfcByteDynArray&) { VFC_ASSERT(false); }
void TVfhSoCaCarvexPane::GenerateRemoteMemoryImage(TVfcByteDynArray&) { VFC_ASSERT(false); }
void TVfhSoCaCarvexPane::LoadMemoryImage(std::span<const std::uint8_t>) { VFC_ASSERT(false); }

// ---------------------------------------------------------------------------
// Actions

TVfpActionControl* TVfhSoCaCarvexPane::AddControl(TVpsAction& action, const char* caption, const char* hint,
                                                  TVfpEditor* editor, std::uint8_t order, std::int32_t width)
{
    // The storage takes ownership and returns the plain pointer that the pane keeps. The control
    // is tied to the action through the action's model.
    return PresentationClient().AddInstance(std::make_unique<TVfpActionControl>(
        action.Model(), TVfpActionControl::OwnEnabled, caption, editor, true, hint, nullptr, order, false, true,
        width));
}

TVfpEditorLookup* TVfhSoCaCarvexPane::Lookup(const TVfpActionControl* control) const
{
    // The cast is unchecked: pass only controls made with a lookup editor, here FFtpMode and
    // FBusId. A control that was not created gives null, which callers use to notice that its
    // action is absent.
    return control ? static_cast<TVfpEditorLookup*>(control->Editor) : nullptr;
}

TVfpEditorLookupItem* TVfhSoCaCarvexPane::AddLookupItem(TVfpEditorLookup* lookup, std::string caption,
                                                        std::int32_t order)
{
    // Order does more than sort: it carries the item's meaning, an FTP mode in one list and a bus
    // number in the other. The code finds items by it.
    auto item = std::make_unique<TVfpEditorLookupItem>(lookup);
    item->Caption = std::move(caption);
    item->Order = order;
    return PresentationClient().AddInstance(std::move(item));
}

void TVfhSoCaCarvexPane::SelectLookupItem(TVfpActionControl* control, TVfpEditorLookupItem* item)
{
    // Both the lookup's selection and the control's text are set, because RemoteFirmwareUpdate
    // reads the first and FirmwareFileChosen the second. A null item clears both. The control must
    // have a lookup editor, as the pointer is used without a test.
    TVfpEditorLookup* lookup = Lookup(control);
    lookup->SelectedItem = item;
    PresentationClient().UpdateInstance(lookup);
    control->SetValue(TVfcDataAccessorString::FromValue(item ? item->Caption : std::string()));
    PresentationClient().UpdateInstance(control);
}

void TVfhSoCaCarvexPane::CreateFamilyActions()
{
    using A = TVpsAction::TAppearance;
    using B = TVpsAction::TButton;
    TVpsApplication& application = PaneApplication();
    TVfcStorageAbstractClient& client = PresentationClient();
    const std::uint8_t set = GetActionSet();
    // Makes an integer editor and ties an interval to it as a second instance in the same storage.
    // Both limits are passed in, such as 1 and 1000 for the period.
    auto integers = [&](std::int32_t low, std::int32_t high) {
        auto* editor = client.AddInstance(std::make_unique<TVfpEditorIntegerLine>());
        client.AddInstance(std::make_unique<TVfpEditorIntegerInterval>(editor, low, high));
        return editor;
    };

    // Each bit of the action set creates its own actions and controls. Those left out stay null,
    // so later code has to test the pointers before using them.
    if (set & ActionsCallStatistics) {
        FCallStatistics = std::make_unique<TVpsActionButton>(
            application, A{"", "Работа с устройством", 20, ""},
            B{"Статистика звонков", "Вычитать статистику звонков", "Vek.Hardware.Presentation.Action.CallStatistics",
              0, false});
        FCallStatistics->OnExecute = TVpsNotifyEvent::Bind<&TVfhSoCaCarvexPane::OnCallStatistics>(this);
        FCallStatistics->SetEnabled(false);
    }
    if (set & ActionsRemote) {
        // The three remote actions share this category, group and menu. The second and third
        // rebuild the record only to change the order to 1 and 2.
        const A remote{"", "Удалённая работа с ППК", 0, "Удалённая работа с ППК"};
        FRemoteRead = std::make_unique<TVpsActionButton>(
            application, remote,
            B{"Вычитать ППК", "Получить конфигурацию устройства с указанным аккаунтом и сохранить в файл",
              "Vek.Hardware.Presentation.Action.Remote.Download", 0, false});
        FRemoteRead->OnExecute = TVpsNotifyEvent::Bind<&TVfhSoCaCarvexPane::OnRemoteRead>(this);
        FRemoteWrite = std::make_unique<TVpsActionButton>(
            application, A{remote.Category, remote.Group, 1, remote.Menu},
            B{"Записать ППК", "Загрузить конфигурацию в устройство и применить её",
              "Vek.Hardware.Presentation.Action.Remote.Upload", 0, false});
        FRemoteWrite->OnExecute = TVpsNotifyEvent::Bind<&TVfhSoCaCarvexPane::OnRemoteWrite>(this);
        FRemoteFirmware = std::make_unique<TVpsActionButton>(
            application, A{remote.Category, remote.Group, 2, remote.Menu},
            B{"Обновить ПО", "Удаленное обновление микропрограммы устройства",
              "Vek.Hardware.Presentation.Action.UploadFirmware", 0, false});
        FRemoteFirmware->OnExecute = TVpsNotifyEvent::Bind<&TVfhSoCaCarvexPane::OnRemoteFirmware>(this);

        // The mask admits up to four hexadecimal digits, so the largest number is FFFF, or 65535,
        // and fits the 16 bits that AccountNumber returns. An empty text is allowed and keeps the
        // remote actions disabled.
        FAccount = AddControl(*FRemoteRead, "Аккаунт", "Аккаунт устройства, конфигурация которого будет вычитана",
                              client.AddInstance(std::make_unique<TVfpEditorStringMasked>(
                                  "(\\d|[a-f]|[A-F]){0,4}", TVfpEditorString::MayBeEmpty, 0)),
                              1, 50);
        FFtpAddress = AddControl(
            *FRemoteFirmware, "Адрес",
            "FTP адрес, по которому будет скачана микропрограмма устройством для последующего обновления",
            client.AddInstance(
                std::make_unique<TVfpEditorStringMasked>("(ftp:\\/\\/){1}.{74}", TVfpEditorString::MayBeEmpty, 0)),
            1, 250);
        auto* modes = client.AddInstance(std::make_unique<TVfpEditorLookup>(1));
        FFtpMode = AddControl(*FRemoteFirmware, "Режим", "Способ установки FTP-соединения", modes, 2, 100);
        AddLookupItem(modes, "Активный", ActiveMode);
        // The fourth letter is a Latin c, as the receiver's own tools spell it.
        SelectLookupItem(FFtpMode, AddLookupItem(modes, "Пасcивный", PassiveMode));
        FPeriod = AddControl(*FRemoteFirmware, "Период", "Период автоскачивания микропрограммы, минут",
                             integers(1, 1000), 3, 100);
        // Nothing is connected yet. UpdateActions enables them once there is a ready connection
        // and the needed texts are filled in.
        for (TVpsAction* action : {FRemoteRead.get(), FRemoteWrite.get(), FRemoteFirmware.get()})
            action->SetEnabled(false);

        // Only the account and the FTP address are watched, since they decide in UpdateActions
        // whether an action is enabled. Mode and period are read when the update starts.
        auto changed = TVfcNotificationHandler::Bind<&TVfhSoCaCarvexPane::OnControlChanged>(this);
        VpsSubscribeInstance(client, FAccount, vfcInstanceChanged, 3, changed, FAccountChanged);
        VpsSubscribeInstance(client, FFtpAddress, vfcInstanceChanged, 3, changed, FFtpAddressChanged);
    }
    if (set & ActionsFirmware) {
        FFirmwareFile = std::make_unique<TVpsActionFileOpen>(
            application, std::vector<std::string>{"Файлы микропрограмм (*.bin)|*.bin", "Все файлы (*.*)|*.*"},
            A{"", "Обновление микропрограммы", 21, "Обновление ПО"},
            B{"Обновить ПО", "Обновить микропрограмму устройства", "Vek.Hardware.Presentation.Action.UploadFirmware",
              0, false});
        FFirmwareFile->OnExecute = TVpsNotifyEvent::Bind<&TVfhSoCaCarvexPane::OnFirmwareFile>(this);
        FFirmwareFile->SetEnabled(false);
        auto* buses = client.AddInstance(std::make_unique<TVfpEditorLookup>(1));
        FBusId = AddControl(*FFirmwareFile, "№ на шине", "Идентификатор подчиненного устройства на шине", buses, 1, 50);
        // The host is the first entry and the initial choice. Its caption is a word, not a number,
        // which FirmwareFileChosen takes as HostBusId. The entry is never removed with a line card
        // unless a card reports slot 127.
        SelectLookupItem(FBusId, AddLookupItem(buses, "Хост", HostBusId));
        FWait = AddControl(*FFirmwareFile, "Ожидание", "Время ожидания готовности устройства, секунд",
                           integers(1, 1000), 2, 50);
        // Starts at 10 seconds, inside the editor's range of 1 to 1000.
        FWait->SetValue(TVfcDataAccessorOrdinal32S::FromValue(std::int32_t(10)));
        client.UpdateInstance(FWait);
    }

    // The ribbon tells of the receiver: accounts added or deleted here reach
    // it only with "Записать".
    FAccounts = std::make_unique<TVfhSoReceiverAccounts>(*this, TVfhCarvexAccountSystem::StaticClassInfo(),
                                                         &TVfhCarvexAccountAdditional::StaticClassInfo(), true);
    FWriteGuard = std::make_unique<TVfhSoReceiverWriteGuard>(*this);
}

void TVfhSoCaCarvexPane::DeviceJobEnded(TVfhCaDeviceIOControllerJob* job, std::int32_t endState, bool read,
                                        bool write)
{
    // The job may be null, which then counts as no connection job.
    const bool connection = job && job->Is<TVfhCaDeviceIOControllerJobConnection>();
    if (FWriteGuard) FWriteGuard->JobEnded(connection, read, write, endState == vfhTaskSucceeded);
    if (!FAccounts) return;
    // The end of a connection job makes the accounts unknown whatever its end state. A read or
    // write counts only if it succeeded; a failed one leaves the earlier knowledge as it was.
    if (connection) FAccounts->DeviceUnknown();
    else if ((read || write) && endState == vfhTaskSucceeded) FAccounts->DeviceHolds();
}

std::string TVfhSoCaCarvexPane::TextOf(const TVfpActionControl* control) const
{
    // A missing control and an empty value both give an empty text, so callers need no test for
    // actions that were left out.
    if (!control || control->Value.IsEmpty()) return {};
    return control->Value.ToText(vfcTextDisplay);
}

std::uint16_t TVfhSoCaCarvexPane::AccountNumber() const
{
    // Read as hexadecimal: "1A2F" gives 6703. The parse result is not examined, so an empty text
    // gives 0; UpdateActions keeps the remote actions disabled in that case.
    const std::string text = TextOf(FAccount);
    unsigned value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value, 16);
    return static_cast<std::uint16_t>(value);
}

void TVfhSoCaCarvexPane::UpdateActions()
{
    TVfhSoCaDevicePane::UpdateActions();
    // Ready means connected with no work in progress, and every action of this pane needs it.
    const bool ready = (StateFlags() & StateConnected) && !(StateFlags() & StateBusy);
    // Skips absent actions and those already in the wanted state, so repeated calls, one for each
    // change of a watched text, cause no needless updates.
    auto enable = [](TVpsAction* action, bool enabled) {
        if (action && action->GetEnabled() != enabled) action->SetEnabled(enabled);
    };
    // Remote reading and writing need an account as well, and the remote firmware update also
    // needs an FTP address. The local firmware file and the statistics need only a ready
    // connection.
    const bool account = !TextOf(FAccount).empty();
    enable(FRemoteRead.get(), ready && account);
    enable(FRemoteWrite.get(), ready && account);
    enable(FRemoteFirmware.get(), ready && account && !TextOf(FFtpAddress).empty());
    enable(FFirmwareFile.get(), ready);
    enable(FCallStatistics.get(), ready);
}

void TVfhSoCaCarvexPane::OnControlChanged(TObject*, const TVfcNotification&)
{
    // One transaction groups the state changes of all the actions.
    VfcInTransaction(PresentationClient(), [&] { UpdateActions(); });
}

// ---------------------------------------------------------------------------
// Handlers

void TVfhSoCaCarvexPane::AccountSelected(std::uint16_t account)
{
    // There is no account field when the action set leaves out the remote actions.
    if (!FAccount) return;
    char text[8];
    // Uses the four-digit form the field's mask accepts: account 42 becomes 002A. If the field
    // already holds that text, nothing is stored and no change is announced.
    std::snprintf(text, sizeof text, "%04X", unsigned(account));
    if (VfcSameText(TextOf(FAccount), text)) return;
    VfcInTransaction(PresentationClient(), [&] {
        FAccount->SetValue(TVfcDataAccessorString::FromValue(std::string(text)));
        PresentationClient().UpdateInstance(FAccount);
        UpdateActions();
    });
}

void TVfhSoCaCarvexPane::LineCardChanged(bool added, std::int32_t slot)
{
    // Keeps the bus list in step with the line cards. Without the firmware action there is no list
    // and the report is ignored.
    TVfpEditorLookup* buses = Lookup(FBusId);
    if (!buses) return;
    TVfcStorageAbstractClient& client = PresentationClient();
    VfcInTransaction(client, [&] {
        TVfpEditorLookupItem* existing = nullptr;
        TVfpEditorLookupItem* host = nullptr;
        for (TObject* o : client.GetInstances(TVfpEditorLookupItem::StaticClassInfo())) {
            auto* item = static_cast<TVfpEditorLookupItem*>(o);
            // The storage returns the items of every lookup, the FTP modes included. Without this
            // test slot 0 or 1 would match the mode item with the same Order.
            if (item->Editor != buses) continue;
            if (item->Order == slot) existing = item;
            if (item->Order == HostBusId) host = item;
        }
        if (added) {
            // A card reported twice keeps its one entry. The caption is the slot number as text,
            // which FirmwareFileChosen later parses back.
            if (!existing) AddLookupItem(buses, std::to_string(slot), slot);
            return;
        }
        if (!existing) return;
        // Decided before the deletion, because it needs the item's caption. The text is compared
        // too, since the control can show the slot without the lookup having it selected.
        const bool shown = buses->SelectedItem == existing || TextOf(FBusId) == existing->Caption;
        // The selection must let go of the item before it is deleted, or the lookup would point to
        // an instance that is gone.
        if (buses->SelectedItem == existing) buses->SelectedItem = nullptr;
        client.DeleteInstance(existing);
        // If the removed card was the one shown, the choice falls back to the host, so the field
        // does not keep naming a card that left.
        if (shown) SelectLookupItem(FBusId, host);
    });
}

void TVfhSoCaCarvexPane::CallStatisticsReceived(const std::vector<TVfhCarvexMcCallStatisticsRecord>& records)
{
    VfcInTransaction(PresentationClient(), [&] {
        TVpsForm* open = nullptr;
        TVfhSoFormCallStatistics* form = nullptr;
        // An open statistics form is reused, so repeated requests refresh one window. Otherwise a
        // new one is opened and pinned if it has a pin. With no form manager the records are
        // dropped.
        if (FindOpenForm(TVfhSoFormCallStatistics::StaticClassInfo(), open)) {
            form = static_cast<TVfhSoFormCallStatistics*>(open);
        } else {
            TVpsFormManager* manager = GetFormManager();
            if (!manager) return;
            form = new TVfhSoFormCallStatistics(*manager, Receiver());
            form->Open();
            if (form->PinToggle()) form->PinToggle()->SetChecked(true);
        }
        form->SetRecords(records);
        form->Activate();
    });
}

void TVfhSoCaCarvexPane::ReadCallStatistics()
{
    // The callback holds a plain pointer to the pane and passes the records to
    // CallStatisticsReceived, which must run on the presentation side's thread.
    TVfhCaCarvexIOJobCallStatisticsGet::Create(
        Controller(), [this](const TVfhCaCarvexIOJobCallStatisticsGet::TRecords& records) {
            CallStatisticsReceived(records);
        });
}

void TVfhSoCaCarvexPane::RemoteRead()
{
    // The account is taken from the field when the job is created, so a later edit does not affect
    // a transfer already started.
    TVfhCaCarvexIOJobTransitEepromDownload::Create(Controller(), AccountNumber(), &PresentationClient());
}

void TVfhSoCaCarvexPane::RemoteWrite()
{
    TVfhCaCarvexIOJobTransitEepromUpload::Create(Controller(), AccountNumber(), &PresentationClient());
}

void TVfhSoCaCarvexPane::RemoteFirmwareUpdate()
{
    TVfcUrl url;
    // Null both when the mode control is absent and when nothing is selected; either one ends in
    // the address error below.
    const TVfpEditorLookupItem* mode = Lookup(FFtpMode) ? Lookup(FFtpMode)->SelectedItem : nullptr;
    // The mask lets a user type an address the parser refuses (a port out of
    // range): the user's error, not the program's.
    if (!mode || !TVfcUrl::Parse(TextOf(FFtpAddress), url)) throw Exception(SBadFtpAddress);
    // An empty period is sent as 0, although the editor's own range starts at 1.
    std::int64_t period = 0;
    if (FPeriod && !FPeriod->Value.IsEmpty()) period = FPeriod->Value.ToInteger();
    // The editor's limit of 1000 lets the period fit 16 bits. The job's mode argument runs
    // opposite to the item's Order: active has Order 0 and is passed as 1, passive has Order 1 and
    // is passed as 0.
    TVfhCaCarvexIOJobTransitFirmwareUpdate::Create(Controller(), static_cast<std::uint16_t>(period),
                                                   mode->Order == ActiveMode ? 1 : 0, url, AccountNumber());
}

void TVfhSoCaCarvexPane::FirmwareFileChosen(const TVfcByteDynArray& bytes)
{
    const std::string bus = TextOf(FBusId);
    std::int32_t busId = HostBusId;
    std::int32_t parsed = 0;
    auto [end, error] = std::from_chars(bus.data(), bus.data() + bus.size(), parsed);
    // The whole text must be a number to name a line card: "3" gives bus 3, while the host's
    // caption or an empty field leaves HostBusId.
    if (error == std::errc() && end == bus.data() + bus.size() && !bus.empty()) busId = parsed;
    const TVfhNativeMdFirmware firmware = VfhChosenFirmware(bytes.data(), bytes.size());
    // The type in the firmware's header must suit the target. The host accepts only
    // VfhCarvexTypeId, any other bus number only 35, 40 or 50. A mismatch throws before a job is
    // created, so nothing is sent to the device.
    const std::uint16_t type = firmware.GetHeaderValue16();
    const bool fits = busId == HostBusId ? type == VfhCarvexTypeId : (type == 35 || type == 40 || type == 50);
    if (!fits) throw Exception(SWrongFirmware);
    // An empty field means a wait of 0, not the initial 10.
    std::uint32_t wait = 0;
    if (FWait && !FWait->Value.IsEmpty()) wait = static_cast<std::uint32_t>(FWait->Value.ToInteger());
    TVfhCaCarvexIOJobFirmwareUpdate::Create(Controller(), wait, firmware, static_cast<std::uint8_t>(busId));
}

void TVfhSoCaCarvexPane::OnCallStatistics(TObject*) { ReadCallStatistics(); }
void TVfhSoCaCarvexPane::OnRemoteRead(TObject*) { RemoteRead(); }
void TVfhSoCaCarvexPane::OnRemoteWrite(TObject*) { RemoteWrite(); }
void TVfhSoCaCarvexPane::OnRemoteFirmware(TObject*) { RemoteFirmwareUpdate(); }
void TVfhSoCaCarvexPane::OnFirmwareFile(TObject*)
{
    if (FFirmwareFile) FirmwareFileChosen(FFirmwareFile->Data());
}

void RegisterCarvexPane()
{
    // The flag is static, so the registration runs once per process even when several threads call
    // it together. If it throws, the next call tries again.
    static std::once_flag once;
    std::call_once(once, [] {
        TDevicePaneDescriptor entry;
        TVfhSoDevicePaneFactory& factory = *TVfhSoDevicePaneFactory::Instance();
        // A pane already registered for this device type is left in place. The file blocks are
        // registered in either case.
        if (!factory.FindByDeviceType(VfhCarvexTypeId, entry))
            factory.RegisterPane(1, TVfhSoCaDevicePane::ClassOf<TVfhSoCaCarvexPane>(), VfhCarvexTypeId,
                                 vfhPaneKindReceiver);
        RegisterCarvexFileBlocks();
    });
}

void RegisterCarvex()
{
    RegisterCarvexModel();
    RegisterCarvexIO();
    RegisterCarvexPane();
}

} // namespace Vek
