/*
 * Builds the on-screen actions for choosing a host serial port, connecting to a device over COM or
 * UDP, and choosing a firmware file to send to a device. The controls, editors and list items are
 * model objects kept in the presentation storage, so a field change counts only once
 * UpdateInstance reports it, mostly inside a transaction. Scanner events and user picks enter
 * through handlers, settle in the port editor, and travel by delegates to the port control and
 * then to the action that owns it. The device work itself is left to the owner, which calls
 * SetConnected or is called through OnUpdate. Teardown runs the other way: handlers are unhooked
 * first, then selections are cleared, then items are deleted.
 */
#include "Presentation/So/Actions.h"

#include <random>

#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Core/Scripting/Builders.h"
#include "Frameworks/Core/Rtl/Exceptions.h"
#include "Frameworks/Core/Rtl/LogSink.h"
#include "Frameworks/Hardware/Conventional/Management/Connections/RS232.h"
#include "Frameworks/Hardware/Native/Conventional/Management/Firmware.h"
#include "Frameworks/PresentationServer/Application.h"
#include "Presentation/So/Settings.h"

namespace Vek {

namespace {

const char* const PortHint = "Номер COM-порта";

// Holds either the scanner set from outside or the one the factory made. Null means not decided
// yet, and nothing here deletes it.
TVfhCaDeviceIOSerialPortsScanner* HostScanner = nullptr;
TVfhCaDeviceIOSerialPortsScanner* (*HostScannerFactory)() = nullptr;

TVfhCaDeviceIOSerialPortsScanner& ScannerOr(TVfhCaDeviceIOSerialPortsScanner* scanner)
{
    return scanner ? *scanner : VfhHostSerialPortsScanner();
}

TVfpActionControl* AddModelControl(TVfcStorageAbstractClient& client, TVfpAction* action, std::uint8_t behaviour,
                              const char* caption, TVfpEditor* editor, const char* hint, std::uint8_t order,
                              bool separated, std::int32_t width, TVfpIcon* icon = nullptr)
{
    return client.AddInstance(std::make_unique<TVfpActionControl>(action, behaviour, caption, editor, true, hint, icon,
                                                                  order, separated, true, width));
}

// The interval is an instance of its own that merely points at the editor, which is why
// DeleteEditorParts has to search for it later.
TVfpEditorIntegerLine* AddIntegerEditor(TVfcStorageAbstractClient& client, std::int32_t start, std::int32_t finish)
{
    auto* editor = client.AddInstance(std::make_unique<TVfpEditorIntegerLine>());
    client.AddInstance(std::make_unique<TVfpEditorIntegerInterval>(editor, start, finish));
    return editor;
}

// Order is more than a sort position: it carries the number the item stands for (port, channel or
// bus number), and the getters read it back from there.
TVfpEditorLookupItem* AddItem(TVfcStorageAbstractClient& client, TVfpEditorLookup* lookup, std::string caption,
                              std::int32_t order)
{
    auto item = std::make_unique<TVfpEditorLookupItem>(lookup);
    item->Caption = std::move(caption);
    item->Order = order;
    return client.AddInstance(std::move(item));
}

// Goes through the lookup items of the whole storage and keeps those whose Editor is this lookup.
// The result is a separate vector, so a caller can delete the items while walking it.
std::vector<TVfpEditorLookupItem*> ItemsOf(TVfcStorageAbstractClient& client, const TVfpEditorLookup* lookup)
{
    std::vector<TVfpEditorLookupItem*> items;
    for (TObject* o : client.GetInstances(TVfpEditorLookupItem::StaticClassInfo())) {
        auto* item = static_cast<TVfpEditorLookupItem*>(o);
        if (item->Editor == lookup) items.push_back(item);
    }
    return items;
}

// The parts of the action's own editors that the action's removal does not
// take along: the choices of its lookups and the intervals of its numbers.
void DeleteEditorParts(TVfcStorageAbstractClient& client, std::initializer_list<TVfpActionControl*> controls)
{
    if (!client.Storage()) return;
    auto remove = [&] {
        for (TVfpActionControl* control : controls) {
            // Null entries are allowed, since a control such as FIpPortControl exists only when
            // its channel is offered. Controls already gone from the storage are skipped too.
            if (!control || !client.ContainsInstance(control) || !control->Editor) continue;
            const TVfpEditor* editor = control->Editor;
            for (TObject* o : client.GetInstances(TVfpEditorLookupItem::StaticClassInfo()))
                if (static_cast<TVfpEditorLookupItem*>(o)->Editor == editor) client.DeleteInstance(o);
            for (TObject* o : client.GetInstances(TVfpEditorIntegerInterval::StaticClassInfo()))
                if (static_cast<TVfpEditorIntegerInterval*>(o)->Editor == editor) client.DeleteInstance(o);
        }
    };
    // Joins a transaction that is already open, and opens one only when there is none.
    if (client.Depth() > 0) remove();
    else VfcInTransaction(client, remove);
}

// Any other kind gives an empty string, so a caller that must tell that from real empty text has
// to check Kind as well.
std::string TextOf(const TVfcDataContainer& value)
{
    return value.Kind == vfcKindString ? std::get<std::string>(value.Value) : std::string();
}

// Field setters that record a change only when the value differs.
template <class T>
bool Assign(T& field, const T& value)
{
    if (field == value) return false;
    field = value;
    return true;
}

// Kind is compared along with the value, so a change of kind alone is also recorded.
bool AssignValue(TVfpActionControl* control, const TVfcDataContainer& value)
{
    if (control->Value.Kind == value.Kind && control->Value.Value == value.Value) return false;
    control->Value = value;
    return true;
}

// Reads the control as a number within low..high, so callers can narrow the result by a cast. An
// empty value counts as low. With limits 1 and 65535, 70000 gives 65535, and both 0 and an empty
// field give 1.
std::int64_t IntegerOf(const TVfpActionControl* control, std::int64_t low, std::int64_t high)
{
    const std::int64_t value = control->Value.IsEmpty() ? low : control->Value.ToInteger();
    return value < low ? low : value > high ? high : value;
}

} // namespace

// A scanner that was set wins, then one made by the factory, then the common instance. The
// factory's result is kept and reused, but if it returns null it is asked again on the next call.
TVfhCaDeviceIOSerialPortsScanner& VfhHostSerialPortsScanner()
{
    if (!HostScanner && HostScannerFactory) HostScanner = HostScannerFactory();
    return HostScanner ? *HostScanner : *TVfhCaDeviceIOSerialPortsScanner::Instance();
}

// Passing null drops the current scanner, so the next request turns to the factory, or to the
// common instance if there is none. Editors already built keep the scanner they were given.
void VfhSetHostSerialPortsScanner(TVfhCaDeviceIOSerialPortsScanner* scanner) { HostScanner = scanner; }

// Takes effect only while no scanner is held; one that was set or made earlier stays in use.
void VfhSetHostSerialPortsScannerFactory(TVfhCaDeviceIOSerialPortsScanner* (*factory)())
{
    HostScannerFactory = factory;
}

// ---------------------------------------------------------------------------
// TVfhEditorHostSerialPorts

TVfhEditorHostSerialPorts::TVfhEditorHostSerialPorts(TVpsControl& owner, TVfhCaDeviceIOSerialPortsScanner& scanner)
    : TVpsEditor(owner), FScanner(&scanner)
{
    // The lookup has to exist before either handler is hooked up, because LookupChanged and
    // PortsChanged both work on it.
    auto* lookup = InsertModel(std::make_unique<TVfpEditorLookup>(1));
    VpsSubscribeInstance(PresentationClient(), lookup, vfcInstanceChanged, 2,
                         TVfcNotificationHandler::Bind<&TVfhEditorHostSerialPorts::LookupChanged>(this), FLookupChanges);
    FScanner->AddPortsChangedHandler(
        TVfhCaDeviceIOSerialPortsScannerChange::Bind<&TVfhEditorHostSerialPorts::PortsChanged>(this));
}

TVfhEditorHostSerialPorts::~TVfhEditorHostSerialPorts()
{
    // The scanner is kept by plain pointer and called here, so it must outlive the editor. The
    // handler goes first, so that no port change rebuilds the list while it is being taken down.
    FScanner->RemovePortsChangedHandler(
        TVfhCaDeviceIOSerialPortsScannerChange::Bind<&TVfhEditorHostSerialPorts::PortsChanged>(this));
    TVfcStorageAbstractClient& client = PresentationClient();
    // Unsubscribing before the selection is cleared keeps the teardown from coming back through
    // LookupChanged and on to the owner.
    VfcUnsubscribe(FLookupChanges, &client);
    if (client.Storage() && client.ContainsInstance(Lookup())) {
        auto remove = [&] {
            // The selection is cleared before the items are deleted, so the lookup never points at
            // an item that is gone.
            if (Lookup()->SelectedItem) {
                Lookup()->SelectedItem = nullptr;
                client.UpdateInstance(Lookup());
            }
            for (TVfpEditorLookupItem* item : ItemsOf(client, Lookup())) client.DeleteInstance(item);
            // The lookup goes too, also when its owner control is going and
            // would leave it to a model that never held it.
            client.DeleteInstance(Lookup());
        };
        if (client.Depth() > 0) remove();
        else VfcInTransaction(client, remove);
    }
}

// Returns 0 when nothing is selected. A caller that must tell this from an item numbered 0 looks
// at SelectedItem first, as SelectPort does.
std::uint32_t TVfhEditorHostSerialPorts::GetPort() const
{
    const TVfpEditorLookupItem* item = Lookup()->SelectedItem;
    return item ? static_cast<std::uint32_t>(item->Order) : 0;
}

TVfpEditorLookupItem* TVfhEditorHostSerialPorts::FindItem(std::uint32_t port) const
{
    for (TVfpEditorLookupItem* item : ItemsOf(PresentationClient(), Lookup()))
        if (static_cast<std::uint32_t>(item->Order) == port) return item;
    return nullptr;
}

// Selects from code, where LookupChanged follows a change made in the model. FSelected remembers
// the last selection dealt with, so the notification for this update finds nothing new and is not
// reported twice. No transaction is opened here; PortsChanged calls it inside its own.
void TVfhEditorHostSerialPorts::SelectItem(TVfpEditorLookupItem* item)
{
    const bool changed = item != FSelected;
    if (Lookup()->SelectedItem != item) {
        Lookup()->SelectedItem = item;
        PresentationClient().UpdateInstance(Lookup());
    }
    FSelected = item;
    // Has to follow the new selection, because an absent item is kept for as long as it is the
    // selected one.
    DropAbsentUnlessSelected();
    if (changed && OnSelectionChanged) OnSelectionChanged();
}

void TVfhEditorHostSerialPorts::LookupChanged(TObject*, const TVfcNotification&)
{
    // An update that leaves the selection as it was, such as the echo of SelectItem, ends here.
    if (Lookup()->SelectedItem == FSelected) return;
    FSelected = Lookup()->SelectedItem;
    // The test comes before the transaction so that an ordinary pick, with no absent line to drop,
    // does not open one for nothing.
    if (FAbsent && FAbsent != FSelected) VfcInTransaction(PresentationClient(), [&] { DropAbsentUnlessSelected(); });
    if (OnSelectionChanged) OnSelectionChanged();
}

void TVfhEditorHostSerialPorts::DropAbsentUnlessSelected()
{
    if (!FAbsent || FAbsent == Lookup()->SelectedItem) return;
    TVfpEditorLookupItem* gone = FAbsent;
    // Cleared before the deletion, so that FAbsent does not point at a deleted item even while the
    // deletion is under way.
    FAbsent = nullptr;
    PresentationClient().DeleteInstance(gone);
}

// Both sets are indexed by port number. Additions are handled before removals, and the selection
// is settled once at the end. With nothing chosen and ports 3 and 7 added, the loop ends with 7 as
// the candidate. If 3 was chosen and is then removed, it stays selected with the absent suffix.
void TVfhEditorHostSerialPorts::PortsChanged(const TVfhCaDeviceIOSerialPortsSet& added,
                                             const TVfhCaDeviceIOSerialPortsSet& removed)
{
    TVfcStorageAbstractClient& client = PresentationClient();
    VfcInTransaction(client, [&] {
        // A chosen line stays chosen: the pane keeps the line it was made or
        // connected with, whatever else comes and goes. When it goes, it is
        // shown as absent until it comes back or the user picks another; a
        // line of another device never takes its place unasked.
        TVfpEditorLookupItem* const chosen = Lookup()->SelectedItem;
        TVfpEditorLookupItem* candidate = chosen;
        // Set only when the chosen item's caption changes. SelectItem reports a different
        // selection but not a renamed one, so that case is reported separately at the end.
        bool captionChanged = false;
        const TVfhMcSerialPortRegistry& registry = TVfhMcSerialPortRegistry::Instance();
        auto caption = [&](TVfpEditorLookupItem* item, std::string text) {
            if (item->Caption == text) return;
            item->Caption = std::move(text);
            client.UpdateInstance(item);
            captionChanged = captionChanged || item == chosen;
        };
        for (std::uint32_t n = 0; n < added.size(); ++n) {
            if (!added[n]) continue;
            // Without a choice, the highest port that came last is offered.
            TVfpEditorLookupItem* item = FindItem(n);
            if (!item) item = AddItem(client, Lookup(), registry.DisplayName(n), static_cast<std::int32_t>(n));
            // A line that went away while chosen still has its item, so FindItem returns it and no
            // duplicate is added. Only the suffix has to come off its caption.
            if (item == FAbsent) {
                FAbsent = nullptr;
                caption(item, registry.DisplayName(n));
            }
            if (!chosen) candidate = item;
        }
        for (std::uint32_t n = 0; n < removed.size(); ++n) {
            if (!removed[n]) continue;
            TVfpEditorLookupItem* item = FindItem(n);
            if (!item) continue;
            // The chosen item is renamed, not deleted. Since candidate still equals chosen,
            // SelectItem below keeps both the selection and the absent item.
            if (item == chosen) {
                FAbsent = item;
                caption(item, registry.DisplayName(n) + AbsentSuffix);
                continue;
            }
            // Reached when a port is both added and removed in one call with nothing chosen. The
            // candidate must be dropped before its item is deleted.
            if (item == candidate) candidate = nullptr;
            client.DeleteInstance(item);
        }
        // With neither a choice nor a new port, the lowest remaining number is taken: of 4 and 9,
        // port 4. An empty list leaves the candidate null, and SelectItem then clears the
        // selection.
        if (!candidate) {
            for (TVfpEditorLookupItem* item : ItemsOf(client, Lookup()))
                if (!candidate || item->Order < candidate->Order) candidate = item;
        }
        SelectItem(candidate);
        // The control shows the chosen port's caption, absent or back.
        if (captionChanged && candidate == chosen && OnSelectionChanged) OnSelectionChanged();
    });
}

// ---------------------------------------------------------------------------
// TVfhSoActionControlHostSerialPortsLookup

TVfhSoActionControlHostSerialPortsLookup::TVfhSoActionControlHostSerialPortsLookup(
    TVpsApplication& application, bool separated, std::uint8_t order, TVfpAction* action,
    TVfhCaDeviceIOSerialPortsScanner& scanner)
    : TVpsObject(&application)
{
    // The editor needs a control as its owner, so the application has to be owned by a
    // TVpsControl.
    auto* owner = dynamic_cast<TVpsControl*>(&application.Owner());
    VFC_ASSERT(owner != nullptr);
    FEditor = std::make_unique<TVfhEditorHostSerialPorts>(*owner, scanner);
    FEditor->OnSelectionChanged = Delegate<void()>::Bind<&TVfhSoActionControlHostSerialPortsLookup::SelectionChanged>(this);
    TVfcStorageAbstractClient& client = PresentationClient();
    FControl = AddModelControl(client, action, TVfpActionControl::OwnEnabled, "Порт", FEditor->Lookup(), PortHint,
                          order, separated, 60);
    // A selection made while the editor was being built went unreported, because the delegate was
    // not bound yet. Its caption is therefore copied into the control here.
    if (const TVfpEditorLookupItem* item = FEditor->Lookup()->SelectedItem)
        FControl->Value = TVfcDataAccessorString::FromValue(item->Caption);
}

TVfhSoActionControlHostSerialPortsLookup::~TVfhSoActionControlHostSerialPortsLookup()
{
    BeginDestroy();
    // The control goes before the editor it shows, so that the action does
    // not meet it with its editor gone.
    VpsDeleteModel(PresentationClient(), FControl);
    FEditor.reset();
}

// A port that is not in the list is ignored and the current selection stays. SelectedItem is
// tested first because GetPort also gives 0 when nothing is selected.
void TVfhSoActionControlHostSerialPortsLookup::SelectPort(std::uint32_t port)
{
    if (FEditor->Lookup()->SelectedItem && FEditor->GetPort() == port) return;
    if (TVfpEditorLookupItem* item = FEditor->FindItem(port)) FEditor->SelectItem(item);
}

void TVfhSoActionControlHostSerialPortsLookup::SetEnabled(bool enabled)
{
    if (Assign(FControl->Enabled, enabled)) PresentationClient().UpdateInstance(FControl);
}

void TVfhSoActionControlHostSerialPortsLookup::SetVisible(bool visible)
{
    if (Assign(FControl->Visible, visible)) PresentationClient().UpdateInstance(FControl);
}

// Brings the control's text and hint in line with the selected item, then tells the owner through
// OnChange within the same transaction, so the owner's own updates land together with this one.
void TVfhSoActionControlHostSerialPortsLookup::SelectionChanged()
{
    const TVfpEditorLookupItem* item = FEditor->Lookup()->SelectedItem;
    TVfcStorageAbstractClient& client = PresentationClient();
    if (!item) {
        // The control keeps its last text, but the owner hears that no port
        // is chosen any more.
        if (OnChange) VfcInTransaction(client, [&] { OnChange(); });
        return;
    }
    // An absent port's hint says what the short mark on its name means.
    std::string hint = PortHint;
    if (!FEditor->IsPresent())
        hint = "Порт " + TVfhMcSerialPortRegistry::Instance().DisplayName(FEditor->GetPort()) +
               " отключен: подключите линию или выберите другой порт";
    // The kind is tested as well because TextOf turns a value that is not a string into empty
    // text, which could match an empty caption.
    if (TextOf(FControl->Value) == item->Caption && FControl->Value.Kind == vfcKindString && FControl->Hint == hint)
        return;
    VfcInTransaction(client, [&] {
        FControl->Value = TVfcDataAccessorString::FromValue(item->Caption);
        FControl->Hint = hint;
        if (OnChange) OnChange();
        client.UpdateInstance(FControl);
    });
}

// ---------------------------------------------------------------------------
// TVfhSoActionDeviceConnect

TVfhSoActionDeviceConnect::TVfhSoActionDeviceConnect(TVpsApplication& application, std::uint8_t initialChannel,
                                                     std::uint8_t channels, std::uint8_t order,
                                                     TVfhCaDeviceIOSerialPortsScanner* scanner)
    : TVpsAction(application, {"", "Соединение", order, ""})
{
    TVfcStorageAbstractClient& client = PresentationClient();
    auto* lookup = client.AddInstance(std::make_unique<TVfpEditorLookup>(1));
    FChannelControl = AddModelControl(client, Model(), TVfpActionControl::OwnEnabled, "Канал", lookup, "Канал соединения", 0,
                                 false, 50);
    TVfpEditorLookupItem* com = nullptr;
    TVfpEditorLookupItem* udp = nullptr;
    // The orders 1 and 2 are the channel numbers that GetChannel returns and UpdateDisplay
    // compares with.
    if (channels & ChannelSerial) com = AddItem(client, lookup, "COM", 1);
    if (channels & ChannelUdp) udp = AddItem(client, lookup, "UDP", 2);
    TVfpEditorLookupItem* selected = nullptr;
    // Channel 0 leaves the choice open: UDP if offered, otherwise COM. A channel that is not
    // offered selects nothing. For example, initialChannel 2 with only ChannelSerial leaves
    // GetChannel at 0, and UpdateDisplay then disables the connect button.
    switch (initialChannel) {
    case 0: selected = udp ? udp : com; break;
    case 1: selected = com; break;
    case 2: selected = udp; break;
    default: break;
    }
    if (selected) {
        lookup->SelectedItem = selected;
        FChannelControl->Value = TVfcDataAccessorString::FromValue(selected->Caption);
        client.UpdateInstance(lookup);
        client.UpdateInstance(FChannelControl);
    }

    // The port list exists only when COM is offered, and the IP controls only when UDP is. The
    // other methods therefore test these members for null before using them.
    if (com) {
        FPortLookup = std::make_unique<TVfhSoActionControlHostSerialPortsLookup>(application, false, 1, Model(),
                                                                                 ScannerOr(scanner));
        FPortLookup->OnChange = Delegate<void()>::Bind<&TVfhSoActionDeviceConnect::UpdateDisplay>(this);
    }
    if (udp) {
        std::uint32_t address = 0;
        std::uint16_t port = 0;
        LoadLastUsedUdp(address, port);
        auto* ip = client.AddInstance(std::make_unique<TVfpEditorIPAddress>());
        FIpAddressControl = AddModelControl(client, Model(), TVfpActionControl::OwnEnabled, "IP адрес", ip, "", 1, true, 100);
        // The address is kept as a signed 32-bit number: 0xC0A80001 is stored as -1062731775.
        // GetIpAddress casts it back.
        FIpAddressControl->Value = TVfcDataAccessorOrdinal32S::FromValue(static_cast<std::int32_t>(address));
        FIpPortControl = AddModelControl(client, Model(), TVfpActionControl::OwnEnabled, "IP порт",
                                    AddIntegerEditor(client, 1, 65535), "", 3, false, 100);
        FIpPortControl->Value = TVfcDataAccessorOrdinal32S::FromValue(port);
        client.UpdateInstance(FIpAddressControl);
        client.UpdateInstance(FIpPortControl);
    }
    FToggleControl = AddModelControl(client, Model(), TVfpActionControl::RunsAction, "Соединиться",
                                client.AddInstance(std::make_unique<TVfpEditorBoolean>()),
                                "Установить соединение с устройством", 4, false, 100,
                                IconOf("Vek.Hardware.Presentation.Action.Connect"));
    FToggleControl->Value = TVfcDataAccessorBoolean::FromValue(false);
    FToggleControl->DownCaption = "Разъединиться";
    client.UpdateInstance(FToggleControl);
    VpsSubscribeInstance(client, lookup, vfcInstanceChanged, 2,
                         TVfcNotificationHandler::Bind<&TVfhSoActionDeviceConnect::ChannelChanged>(this),
                         FChannelChanges);
    // Called last because UpdateDisplay uses the toggle control without a null test. It sets
    // visibility and enabling for the starting channel, which no notification has announced.
    UpdateDisplay();
}

TVfhSoActionDeviceConnect::~TVfhSoActionDeviceConnect()
{
    // A destructor never raises: what cannot be taken down is logged.
    try {
        // Comes first so that clearing the channel selection below does not call ChannelChanged on
        // an action that is being taken apart.
        VfcUnsubscribe(FChannelChanges, &PresentationClient());
        FPortLookup.reset();
        TVfcStorageAbstractClient& client = PresentationClient();
        auto remove = [&] {
            if (auto* lookup = static_cast<TVfpEditorLookup*>(FChannelControl->Editor); lookup && lookup->SelectedItem) {
                if (client.Storage() && client.ContainsInstance(lookup)) {
                    lookup->SelectedItem = nullptr;
                    client.UpdateInstance(lookup);
                }
            }
            // Only these two editors were given list items or an interval here. The port list has
            // already removed its own items in the reset above.
            DeleteEditorParts(client, {FChannelControl, FIpPortControl});
        };
        // Also when the pane goes outside a presentation transaction.
        if (client.Depth() > 0 || !client.Storage()) remove();
        else VfcInTransaction(client, remove);
    } catch (const std::exception& e) {
        LogMessage(2, std::string("Removing the connect action failed: ") + e.what());
    }
}

// Gives 1 for COM, 2 for UDP and 0 when no channel is selected.
std::uint8_t TVfhSoActionDeviceConnect::GetChannel() const
{
    const auto* lookup = static_cast<const TVfpEditorLookup*>(FChannelControl->Editor);
    return lookup->SelectedItem ? static_cast<std::uint8_t>(lookup->SelectedItem->Order) : 0;
}

std::uint32_t TVfhSoActionDeviceConnect::GetSerialPort() const { return FPortLookup ? FPortLookup->GetPort() : 0; }

void TVfhSoActionDeviceConnect::SetSerialPort(std::uint32_t port)
{
    if (FPortLookup) FPortLookup->SelectPort(port);
}

std::uint32_t TVfhSoActionDeviceConnect::GetIpAddress() const
{
    // The limits admit both the signed form stored by the constructor and a plain unsigned value.
    // The cast then brings either to the same 32 bits, so -1062731775 and 3232235521 both give
    // 0xC0A80001.
    return FIpAddressControl ? static_cast<std::uint32_t>(IntegerOf(FIpAddressControl, INT32_MIN, UINT32_MAX)) : 0;
}

std::uint16_t TVfhSoActionDeviceConnect::GetIpPort() const
{
    return FIpPortControl ? static_cast<std::uint16_t>(IntegerOf(FIpPortControl, 1, 65535)) : 0;
}

// Both ends of the distribution are inclusive, so the result lies in 2000..61999 and fits 16 bits.
// The generator is seeded once, on the first call, and shared by later ones.
std::uint16_t TVfhSoActionDeviceConnect::GetRandomLocalPort()
{
    static std::mt19937 generator{std::random_device{}()};
    return static_cast<std::uint16_t>(2000 + std::uniform_int_distribution<int>(0, 59999)(generator));
}

// The owner calls this to report the real state of the connection. FConnected is set first because
// UpdateDisplay reads it. The UDP address and port are saved only on the change to connected, so
// values that were merely typed in are not remembered.
void TVfhSoActionDeviceConnect::SetConnected(bool connected)
{
    if (connected == FConnected) return;
    FConnected = connected;
    UpdateDisplay();
    if (connected && GetChannel() == 2) SaveLastUsedUdp(GetIpAddress(), GetIpPort());
}

void TVfhSoActionDeviceConnect::Execute()
{
    TVpsAction::Execute();
    TVfcStorageAbstractClient& client = PresentationClient();
    VfcInTransaction(client, [&] {
        // Whatever value the toggle holds after a click, it is put back to the real state. The
        // button therefore shows a connection only once SetConnected has reported one.
        if (AssignValue(FToggleControl, TVfcDataAccessorBoolean::FromValue(FConnected)))
            client.UpdateInstance(FToggleControl);
    });
}

void TVfhSoActionDeviceConnect::ChannelChanged(TObject*, const TVfcNotification&) { UpdateDisplay(); }

// The one place that derives the controls' look from the channel and FConnected. It may be called
// at any time: fields are compared before they are set, and a control is updated only if something
// differed.
void TVfhSoActionDeviceConnect::UpdateDisplay()
{
    TVfcStorageAbstractClient& client = PresentationClient();
    VfcInTransaction(client, [&] {
        const std::uint8_t channel = GetChannel();
        const bool k = FConnected;
        if (Assign(FChannelControl->Enabled, !k)) client.UpdateInstance(FChannelControl);

        bool changed = false;
        if (k) {
            // The |= form evaluates each Assign. With || the assignments after the first change
            // would be skipped and the control would be left half updated.
            changed |= Assign(FToggleControl->Caption, std::string("Разъединиться"));
            changed |= Assign(FToggleControl->Hint, std::string("Завершить сеанс соединения с устройством"));
            changed |= Assign(FToggleControl->Icon, IconOf("Vek.Hardware.Presentation.Action.Disconnect"));
        } else {
            changed |= Assign(FToggleControl->Caption, std::string("Соединиться"));
            changed |= Assign(FToggleControl->Hint, std::string("Установить соединение с устройством"));
            changed |= Assign(FToggleControl->Icon, IconOf("Vek.Hardware.Presentation.Action.Connect"));
        }
        // Depends on the channel alone, not on FConnected, so the button stays usable for
        // disconnecting while the other controls are locked.
        changed |= Assign(FToggleControl->Enabled, channel != 0);
        changed |= AssignValue(FToggleControl, TVfcDataAccessorBoolean::FromValue(k));
        if (changed) client.UpdateInstance(FToggleControl);

        for (TVfpActionControl* control : {FIpAddressControl, FIpPortControl}) {
            if (!control) continue;
            // Two separate variables make sure both assignments run before the result is tested.
            const bool visible = Assign(control->Visible, channel == 2);
            const bool enabled = Assign(control->Enabled, !k);
            if (visible || enabled) client.UpdateInstance(control);
        }
        if (FPortLookup) {
            FPortLookup->SetVisible(channel == 1);
            FPortLookup->SetEnabled(!k);
        }
    });
}

// ---------------------------------------------------------------------------
// TVfhSoActionDeviceBootloaderFirmwareUpdate

TVfhSoActionDeviceBootloaderFirmwareUpdate::TVfhSoActionDeviceBootloaderFirmwareUpdate(
    TVpsApplication& application, std::uint8_t order, TVfhCaDeviceIOSerialPortsScanner* scanner)
    : TVpsAction(application, {"", "Обновление микропрограммы", order, ""})
{
    TVfcStorageAbstractClient& client = PresentationClient();
    FPortLookup = std::make_unique<TVfhSoActionControlHostSerialPortsLookup>(application, false, 0, Model(),
                                                                             ScannerOr(scanner));
    FSpeedControl = AddModelControl(client, Model(), TVfpActionControl::OwnEnabled, "Скорость",
                               AddIntegerEditor(client, 9600, 115200), "Скорость передачи данных", 1, false, 60);
    FSpeedControl->Value = TVfcDataAccessorOrdinal32S::FromValue(115200);
    client.UpdateInstance(FSpeedControl);

    auto* bus = client.AddInstance(std::make_unique<TVfpEditorLookup>(1));
    // The list offers 1 to 31 and, as the starting choice, 127. FileChosen passes the chosen
    // item's Order to OnUpdate, so these numbers are what the owner receives.
    for (int n = 1; n <= 31; ++n) AddItem(client, bus, std::to_string(n), n);
    bus->SelectedItem = AddItem(client, bus, "Хост", 127);
    client.UpdateInstance(bus);
    FBusNumberControl = AddModelControl(client, Model(), TVfpActionControl::OwnEnabled, "№ на шине", bus,
                                   "Идентификатор подчиненного устройства на шине", 2, true, 45);
    // The control's text does not follow from SelectedItem by itself and has to be set to the same
    // caption.
    FBusNumberControl->Value = TVfcDataAccessorString::FromValue(std::string("Хост"));
    client.UpdateInstance(FBusNumberControl);

    FWaitControl = AddModelControl(client, Model(), TVfpActionControl::OwnEnabled, "Ожидание", AddIntegerEditor(client, 1, 1000),
                              "Время ожидания готовности устройства, секунд", 3, false, 40);
    FWaitControl->Value = TVfcDataAccessorOrdinal32S::FromValue(10);
    client.UpdateInstance(FWaitControl);

    FUpdateControl = AddModelControl(client, Model(), TVfpActionControl::RunsAction, "Обновить ПО",
                                client.AddInstance(std::make_unique<TVfpEditorButton>()),
                                "Обновить микропрограмму устройства", 4, true, 50,
                                IconOf("Vek.Hardware.Presentation.Action.UploadFirmware"));
    // The starting state is read directly because OnChange is bound only afterwards. That order is
    // needed, since PortSelectionChanged uses FUpdateControl without a null test.
    FUpdateControl->Enabled = FPortLookup->IsPresent();
    client.UpdateInstance(FUpdateControl);
    FPortLookup->OnChange =
        Delegate<void()>::Bind<&TVfhSoActionDeviceBootloaderFirmwareUpdate::PortSelectionChanged>(this);

    FDialog = client.AddInstance(std::make_unique<TVfpDialogFileOpen>());
    client.AddInstance(std::make_unique<TVfpDialogFileFilter>(FDialog, "Файлы микропрограмм (*.bin)|*.bin", 1));
    client.AddInstance(std::make_unique<TVfpDialogFileFilter>(FDialog, "Все файлы (*.*)|*.*", 2));
    // The subscription names this dialog as the sender, so that files chosen in other dialogs are
    // not taken for firmware.
    VpsSubscribeCreated(client, TVfpDialogOpenFileResultEvent::StaticClassInfo(), "Sender", FDialog, 2,
                        TVfcNotificationHandler::Bind<&TVfhSoActionDeviceBootloaderFirmwareUpdate::FileChosen>(this),
                        FResults);
}

TVfhSoActionDeviceBootloaderFirmwareUpdate::~TVfhSoActionDeviceBootloaderFirmwareUpdate()
{
    TVfcStorageAbstractClient& client = PresentationClient();
    // No file result may arrive once the dialog and the controls that FileChosen reads start to
    // go.
    VfcUnsubscribe(FResults, &client);
    VpsDeleteModel(client, FDialog);
    FPortLookup.reset();
    if (auto* bus = static_cast<TVfpEditorLookup*>(FBusNumberControl->Editor);
        bus && bus->SelectedItem && client.Storage() && client.ContainsInstance(bus)) {
        // Cleared before DeleteEditorParts deletes the bus items, so the lookup is not left
        // pointing at one of them.
        bus->SelectedItem = nullptr;
        client.UpdateInstance(bus);
    }
    DeleteEditorParts(client, {FSpeedControl, FBusNumberControl, FWaitControl});
}

void TVfhSoActionDeviceBootloaderFirmwareUpdate::PortSelectionChanged()
{
    // The bootloader is reached only over a line that is there.
    const bool selected = FPortLookup->IsPresent();
    if (FUpdateControl->Enabled == selected) return;
    TVfcStorageAbstractClient& client = PresentationClient();
    VfcInTransaction(client, [&] {
        FUpdateControl->Enabled = selected;
        client.UpdateInstance(FUpdateControl);
    });
}

// Only asks for the dialog by adding an event to the storage and returns without a file. The work
// continues in FileChosen when the result event appears.
void TVfhSoActionDeviceBootloaderFirmwareUpdate::Execute()
{
    TVfcStorageAbstractClient& client = PresentationClient();
    VfcInTransaction(client, [&] { client.AddInstance(std::make_unique<TVfpDialogExecuteEvent>(FDialog)); });
}

void TVfhSoActionDeviceBootloaderFirmwareUpdate::FileChosen(TObject*, const TVfcNotification& notification)
{
    auto* event = static_cast<TVfpDialogOpenFileResultEvent*>(notification.Instance);
    TVfcStorageAbstractClient& client = PresentationClient();
    VfcInTransaction(client, [&] {
        const auto* bus = static_cast<const TVfpEditorLookup*>(FBusNumberControl->Editor)->SelectedItem;
        // A bus number is required even when the dialog was cancelled, because the check comes
        // before the result is looked at.
        VFC_ASSERT(bus != nullptr);
        if (event->Result == vfpResultAccepted) {
            const TVfhNativeMdFirmware firmware = VfhChosenFirmware(event->Data.data(), event->Data.size());
            // Speed and wait are clamped again here whatever the editors let through: a speed of
            // 200000 is passed as 115200, and an empty wait becomes 1 second. The settings are
            // read now, not when the dialog was opened.
            if (OnUpdate)
                OnUpdate(static_cast<std::uint8_t>(FPortLookup->GetPort()),
                         static_cast<std::uint32_t>(IntegerOf(FSpeedControl, 9600, 115200)),
                         static_cast<std::uint8_t>(bus->Order),
                         static_cast<std::uint32_t>(IntegerOf(FWaitControl, 1, 1000)), firmware);
        }
        // The result event is used up here, whether the file was accepted or not, so it does not
        // stay in the storage.
        client.DeleteInstance(event);
    });
}

// Turns the parser's refusal into a fixed text for the user and leaves the technical reason in the
// log. Exceptions of other types pass through unchanged.
TVfhNativeMdFirmware VfhChosenFirmware(const std::uint8_t* data, std::size_t length)
{
    try {
        return TVfhNativeMdFirmware(data, length);
    } catch (const EVfhNativeMdFirmwareInvalidFile& e) {
        LogMessage(1, std::string("A chosen firmware file was refused: ") + e.what());
        throw Exception(VfhNotAFirmwareText);
    }
}

} // namespace Vek
