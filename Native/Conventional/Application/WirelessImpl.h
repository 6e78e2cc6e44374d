/*
 * Builds the objects of a radio alarm panel's configuration and keeps them consistent, as
 * templates over a traits class W that supplies a family's concrete types and limits.
 * InitializeDefaults gives a new object its owned items and first links, setters change a field
 * together with what depends on it, and RegisterAttributes ties fields to captions, editors and
 * validation. Announcements enter through the panel, which finds or makes the radio device, then
 * passes it the reported states. The objects meet in the storage client, so an object is added to
 * it before the items that point at it are made.
 */
#pragma once
// The bodies of the radio panels' shapes (Wireless.h). Only a family's own
// source includes this file (after PanelsImpl.h), then instantiates them.
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Frameworks/Core/MetaContainers/InstanceFactory.h"
#include "Frameworks/Core/Metadata/Validation.h"
#include "Frameworks/Core/Rtl/Ordering.h"
#include "Frameworks/Core/Rtl/Url.h"
#include "Frameworks/Hardware/Native/Conventional/Management/Definitions.h"
#include "Native/Conventional/Application/FirmwareLocation.h"
#include "Native/Conventional/Application/PanelsImpl.h"
#include "Native/Conventional/Application/Wireless.h"

namespace Vek {

namespace VfhWireless {

// The first instance of T the test accepts, by the store's order.
template <class T, class Test>
T* First(TVfcStorageAbstractClient* client, Test&& test)
{
    // The InheritsFrom check stands before the cast, so the test receives real T objects and may
    // read their fields freely. The search stops at the first match and gives null when there is
    // none, which callers must expect. Where several instances could match, the store's order
    // decides; code that needs a stable choice uses LowestOf instead.
    for (TObject* instance : client->GetInstances(T::StaticClassInfo()))
        if (instance->InheritsFrom(T::StaticClassInfo()) && test(static_cast<T*>(instance)))
            return static_cast<T*>(instance);
    return nullptr;
}

// The instance of T of the device with the lowest Id: "the first" group or
// output is the same on every run, whatever order the store lists them in.
template <class T>
T* LowestOf(TVfcStorageAbstractClient* client, const TVfhNativeDevice* device)
{
    // One pass keeps the smallest Id met so far. The comparison is strict, so of two equal Ids the
    // one listed first stays. The result is null when the device has no T, for example a button's
    // action source on a panel without groups. A null device matches items whose own Device is
    // null.
    T* best = nullptr;
    for (T* item : VfhSelect<T>(client, [&](T* t) { return t->Device == device; }))
        if (!best || item->Id < best->Id) best = item;
    return best;
}

// The device is part of the key because item numbers repeat: output 1 of one sensor and output 1
// of another are different objects with the same Id. Items on a panel's radio devices are not
// found by passing the panel. The result is null when the number is free.
template <class T>
T* ItemOf(TVfcStorageAbstractClient* client, const TVfhNativeDevice* device, std::int32_t id)
{
    return First<T>(client, [&](T* t) { return t->Device == device && t->Id == id; });
}

// An owned item of the device numbered 1, made unless it is there.
template <class T>
T* OwnItem(TVfcStorageAbstractClient* client, TVfhNativeDevice* device, T* current)
{
    // Handing back the item already held makes the callers repeatable: running a device's defaults
    // a second time keeps its tamper or battery rather than adding a second item numbered 1. The
    // function does not touch the device itself, so the caller assigns the result to its field and
    // then stores the device.
    if (current) return current;
    return client->AddInstance(std::make_unique<T>(client, 1, device));
}

// The panel an item serves: its device, or the panel of the radio device it
// sits on.
template <class W>
TVfhNativeDevice* ManagedBy(const TVfhNativeDeviceItem* item)
{
    return VfhPanelOf<W>(item->Device);
}

// The lowest-numbered item of T the panel manages (on itself or on its radio
// devices).
template <class W, class T>
T* LowestManagedBy(TVfcStorageAbstractClient* client, const TVfhNativeDevice* panel)
{
    // Unlike LowestOf this also reaches items that sit on the panel's radio devices. It compares
    // the items' own Ids, not their LogicalId, and between equal Ids the one listed first stays.
    // Null means the panel manages no such item.
    T* best = nullptr;
    for (T* item : VfhSelect<T>(client, [&](T* t) { return ManagedBy<W>(t) == panel; }))
        if (!best || item->Id < best->Id) best = item;
    return best;
}

// The number of an item through its panel: an item of a radio device counts
// after the outputs of the devices numbered below it.
template <class W>
std::int32_t LogicalId(const TVfhNativeDeviceItem* item)
{
    // A family without OutputsPerDevice leaves the step at 0, so its items keep their own number.
    // With 3 outputs per device, output 1 of radio device 2 becomes 1 + 3 * (2 - 1) = 4, right
    // after outputs 1 to 3 of device 1. Items on the panel itself return their Id unchanged.
    std::int32_t perDevice = 0;
    if constexpr (requires { W::OutputsPerDevice; }) perDevice = W::OutputsPerDevice;
    if (item->Device && item->Device->InheritsFrom(W::Expansion::StaticClassInfo()))
        return item->Id + perDevice * (static_cast<typename W::Expansion*>(item->Device)->Id - 1);
    return item->Id;
}

// Makes a list-kind lookup limited to the given kinds, for users whose kind is not a free choice.
// Each value is also the index of its caption, so it must lie within the caption table. The
// entries keep the order of the argument list, and the new lookup is handed to the caller.
inline TVfcEditor* SelectionLookup(std::initializer_list<std::uint8_t> values)
{
    auto* lookup = new TVfcEditorLookup(1);
    std::int32_t order = 0;
    for (std::uint8_t value : values) lookup->AddItem(value, VfhListKindCaptions()[value], order++);
    return lookup;
}

} // namespace VfhWireless

// ---------------------------------------------------------------- expansions

template <class W>
template <class T>
T* TVfhWirelessExpansionT<W>::Create(TVfcStorageAbstractClient* client, std::int32_t id, typename W::Panel* master,
                                     std::uint16_t typeId)
{
    // The device enters the store before its defaults run, because those defaults add items of
    // their own that point back at it. The pointer stays usable after the unique_ptr has been
    // given away, since AddInstance returns the stored object. A null client is a programming
    // error here, not a case to handle.
    VFC_ASSERT(client);
    T* device = client->AddInstance(std::make_unique<T>(client, id, master, typeId));
    device->ApplyDefaultCaption();
    device->InitializeDefaults(client);
    return device;
}

template <class W>
template <class T>
T* TVfhWirelessExpansionT<W>::Create(TVfcStorageAbstractClient* client, std::int32_t id, typename W::Panel* master)
{
    // Follows the same order as the overload above, for classes whose constructor takes no type
    // code and so settles the type without the caller.
    VFC_ASSERT(client);
    T* device = client->AddInstance(std::make_unique<T>(client, id, master));
    device->ApplyDefaultCaption();
    device->InitializeDefaults(client);
    return device;
}

template <class W>
std::string TVfhWirelessExpansionT<W>::GetDefaultCaption() const
{
    // Joins the model name and the number, so the result changes with Id: a device numbered 3
    // reads as its model followed by №3. SetId depends on this to tell a generated caption from a
    // typed one.
    return GetModelName() + " №" + std::to_string(Id);
}

template <class W>
void TVfhWirelessExpansionT<W>::SetId(TVfcStorageAbstractClient* client, std::int32_t value)
{
    // The comparison must come before Id changes, as GetDefaultCaption reads Id. A device still
    // called by its model and №2 is renamed to №5 when it gets number 5, while a caption somebody
    // typed is left alone. If Id were assigned first, a default caption would no longer match and
    // would keep the old number.
    const bool defaultCaption = Caption == GetDefaultCaption();
    Id = value;
    if (defaultCaption) Caption = GetDefaultCaption();
    VfhStore(client, this);
}

template <class W>
void TVfhWirelessExpansionT<W>::WriteId(TObject* client, const TVfcDataContainer& value)
{
    // The attribute's write arrives here as a generic value. Writing the number the device already
    // has ends here, so it causes no store and none of the work SetId does besides, such as the
    // caption test.
    const auto id = static_cast<std::int32_t>(value.ToInteger());
    if (id != Id) SetId(VfhMeta::Client(client), id);
}

template <class W>
void TVfhWirelessExpansionT<W>::RegisterAttributes(TVfcMetadataClass* c)
{
    using T = TVfhWirelessExpansionT<W>;
    VfcAttribute<&T::Id, &T::WriteId>(*c, "Id", "№");
    VfcAttribute<&T::Master>(*c, "Master", "Ведущее устройство", {.Reference = vfcRefCascadeUp});
    // The rule hangs on Id so that a full table is reported at the device's number, although
    // ValidateSlot itself reads just the Master and how many devices share it. The dependency
    // declared below therefore names Master and not Id.
    TVfcMetadataAttributeValidation::Create(*c->GetAttributeByName("Id"), *c,
                                            TVfcAttributeValidationEvent::FromFunction<&T::ValidateSlot>());
    // The slot rule counts the radio devices of the panel.
    c->ValidatedWith(W::Expansion::StaticClassInfo(), {"Master"});
    // The panel's image keeps no account for a radio device.
    VfhMeta::FixedWhen<&VfhMeta::Always>(c, {"Account"});
}

namespace VfhWireless {
// Whether the kinds' own limits (which their number editors keep) add up to
// more radio devices than the panel's table holds.
template <class W>
constexpr bool RadioTableMayOverflow()
{
    // Evaluated at compile time, so a family whose limits fit its table pays nothing for the
    // checks built on it. Module kinds a family does not define count as 0. If a family allowed 4
    // keypads, 8 key fobs, 32 sensors and 4 repeaters with 40 slots, the sum of 48 would exceed 40
    // and the checks would be compiled in.
    std::int32_t modules = 0;
    if constexpr (requires { W::EthernetModules; }) modules += W::EthernetModules;
    if constexpr (requires { W::WifiModules; }) modules += W::WifiModules;
    return W::Keypads + W::Pendants + W::SensorsWireless + W::Transmitters + modules > W::ExpansionSlots;
}
} // namespace VfhWireless

template <class W>
void TVfhWirelessExpansionT<W>::ValidateSlot([[maybe_unused]] TObject* client, [[maybe_unused]] TObject* instance,
                                             [[maybe_unused]] std::string& text)
{
    // Where the kinds' limits fit the table the body is empty. Otherwise the count takes in the
    // validated device as well: with 32 slots, the 32nd device still passes and with 33 the
    // message appears on each device of that panel, since they all see the same count. A device
    // without a master belongs to no table and is not judged.
    if constexpr (VfhWireless::RadioTableMayOverflow<W>()) {
        auto* self = static_cast<TVfhWirelessExpansionT*>(instance);
        if (!self->Master) return;
        const std::size_t count = VfhWirelessExpansionsOf<W>(VfhMeta::Client(client), self->Master).size();
        if (count > std::size_t(W::ExpansionSlots)) text = VfhRadioTableFullMessage(W::ExpansionSlots, count);
    }
}

namespace VfhWireless {
// The zones of the panel's own inputs left without one (their radio sensor
// gone or given another type) have the panel's input again: the image ties
// it to them, and a read would give it back.
template <class W>
void RebindPanelInputZones([[maybe_unused]] TVfcStorageAbstractClient* client,
                           [[maybe_unused]] TVfhNativeDevice* panel)
{
    // Considers zones of the panel that have no input and a number from 1 to PanelInputs: zone 3
    // gets the panel's input 3. A zone that already has an input, for instance one on another
    // radio sensor, is left alone, and so is a zone whose input does not exist. The zones are
    // collected before SetInput begins to change and store them.
    if constexpr (W::PanelInputs > 0) {
        if (!panel) return;
        for (auto* zone : VfhSelect<typename W::Zone>(client, [&](typename W::Zone* z) {
                 return z->Device == panel && !z->Input && z->Id >= 1 && z->Id <= W::PanelInputs;
             }))
            if (auto* input = ItemOf<TVfhNativeDeviceItemInput>(client, panel, zone->Id))
                zone->SetInput(client, input);
    }
}
} // namespace VfhWireless

template <class W>
void TVfhWirelessExpansionT<W>::InstanceDeleted([[maybe_unused]] TObject* client,
                                                [[maybe_unused]] TObject* instance)
{
    if constexpr (W::PanelInputs > 0) {
        // The deleted device is still readable here, and its Master tells which panel's zones to
        // look at. RebindPanelInputZones accepts a null panel, so no test is needed at this point.
        auto* deleted = static_cast<TVfhWirelessExpansionT*>(instance);
        VfhWireless::RebindPanelInputZones<W>(VfhMeta::Client(client), deleted->Master);
    }
    if constexpr (VfhWireless::RadioTableMayOverflow<W>()) {
        auto* deleted = static_cast<TVfhWirelessExpansionT*>(instance);
        if (!deleted->Master) return;
        TVfcStorageAbstractClient* c = VfhMeta::Client(client);
        std::vector<typename W::Expansion*> others = VfhWirelessExpansionsOf<W>(c, deleted->Master);
        // The store may still list the device being deleted, so it is taken out before counting.
        // Suppose there are 32 slots and 33 devices: after one goes, 32 others remain, each
        // carrying a message that is now untrue, and they are updated so that it is made anew.
        // With 31 others the table was not overfull before, so there is nothing to refresh.
        std::erase_if(others, [&](typename W::Expansion* e) { return e == deleted; });
        // The table was full: the others' messages are made again.
        if (others.size() >= std::size_t(W::ExpansionSlots))
            for (typename W::Expansion* other : others) c->UpdateInstance(other);
    }
}

template <class W, class Kind>
bool TVfhEditorWirelessExpansionIdT<W, Kind>::AcceptInstance(TObject* instance)
{
    // Decides which devices compete for a number: those of the same Kind under the same Master.
    // Keypad 1 and sensor 1 can stand side by side, and so can two sensors numbered 1 on different
    // panels. Without an edited device nothing competes.
    auto* edited = static_cast<typename W::Expansion*>(Instance());
    return instance->InheritsFrom(Kind::StaticClassInfo()) && edited &&
           static_cast<typename W::Expansion*>(instance)->Master == edited->Master;
}

namespace VfhWireless {
// The number editor of a kind: 1..max, unique per kind and panel.
template <class W, class Kind, std::int32_t Max>
TVfcEditor* KindIdEditor(TObject*, TObject* client, TObject* instance, const TVfcMetadataAttribute* attribute)
{
    return TVfcEditorIntegerAttributeExclusive::Create<TVfhEditorWirelessExpansionIdT<W, Kind>>(
        client, instance, *attribute, 1, Max, &Kind::StaticClassInfo());
}
template <class W, class Kind, std::int32_t Max>
void KindId(TVfcMetadataClass* c)
{
    // Kind is the class whose members share one row of numbers, not necessarily the class being
    // registered. Sensor classes pass the common sensor class and keypads the common keypad class,
    // so two different models cannot both be number 1. The dependency below names Id and Master
    // because either one, changed on another device, can create or end a clash.
    VfhMeta::Editor(c, "Id", TVfcAttributeEditorEvent::FromFunction<&KindIdEditor<W, Kind, Max>>());
    c->ValidatedWith(Kind::StaticClassInfo(), {"Id", "Master"});
}
} // namespace VfhWireless

template <class W>
void TVfhWirelessExpansionRadioT<W>::InitializeDefaults(TVfcStorageAbstractClient* client)
{
    W::Expansion::InitializeDefaults(client);
    // One added by hand shows, until its registration reports its own, the
    // serial the panel gives back for it: the panel keeps only a serial's
    // last three bytes (all ones where none is known) and makes the first
    // three from the type.
    if (this->Serial.empty()) this->Serial = VfhWirelessTableSerial(std::uint8_t(this->TypeId));
    // Without a client there is no store to hold owned items, so just the plain values, such as
    // the serial above, are set.
    if (!client) return;
    Battery = VfhWireless::OwnItem(client, this, Battery);
    Communicator = VfhWireless::OwnItem(client, this, Communicator);
    VfhStore(client, this);
}

template <class W>
void TVfhWirelessExpansionRadioT<W>::RegisterAttributes(TVfcMetadataClass* c)
{
    using T = TVfhWirelessExpansionRadioT<W>;
    VfcAttribute<&T::Battery>(*c, "Battery", "Аккумулятор", {.Reference = vfcRefOwned});
    VfcAttribute<&T::Communicator>(*c, "Communicator", "Коммуникатор", {.Reference = vfcRefOwned});
}

template <class W, class Base>
void TVfhWirelessMainsT<W, Base>::InitializeDefaults(TVfcStorageAbstractClient* client)
{
    // The base goes first, so the device already has what any radio device gets before the mains
    // supply and tamper are added. The base's store call came too early to include these two
    // links, hence the second one at the end.
    Base::InitializeDefaults(client);
    if (!client) return;
    Power = VfhWireless::OwnItem(client, this, Power);
    Tamper = VfhWireless::OwnItem(client, this, Tamper);
    VfhStore(client, this);
}

template <class W, class Base>
void TVfhWirelessMainsT<W, Base>::RegisterAttributes(TVfcMetadataClass* c)
{
    using T = TVfhWirelessMainsT<W, Base>;
    VfcAttribute<&T::Power>(*c, "Power", "БП 220В", {.Reference = vfcRefOwned});
    VfcAttribute<&T::Tamper>(*c, "Tamper", "Тампер", {.Reference = vfcRefOwned});
}

template <class W>
void TVfhWirelessExpansionEthernetT<W>::RegisterAttributes(TVfcMetadataClass* c)
{
    using T = TVfhWirelessExpansionEthernetT<W>;
    VfcAttribute<&T::DNS>(*c, "DNS", "DNS сервер", {.Editor = new TVfcEditorIPAddress()});
    VfcAttribute<&T::Gateway>(*c, "Gateway", "IP адрес шлюза", {.Editor = new TVfcEditorIPAddress()});
    VfcAttribute<&T::IPAddress>(*c, "IPAddress", "IP адрес", {.Editor = new TVfcEditorIPAddress()});
    VfcAttribute<&T::IPMask>(*c, "IPMask", "Маска подсети", {.Editor = new TVfcEditorIPAddress()});
    TVfhWirelessMainsT<W, typename W::ExpansionWireless>::RegisterAttributes(c);
}

template <class W>
void TVfhWirelessExpansionWifiT<W>::RegisterAttributes(TVfcMetadataClass* c)
{
    using T = TVfhWirelessExpansionWifiT<W>;
    VfcAttribute<&T::AccessPointName>(*c, "AccessPointName", "Точка доступа",
                                      {.Editor = new TVfcEditorStringExtended(0, 0, 32)});
    VfcAttribute<&T::AccessPointPassword>(*c, "AccessPointPassword", "Пароль",
                                          {.Editor = new TVfcEditorStringExtended(0, 0, 32)});
    VfhWireless::KindId<W, typename W::ExpansionQuilmet, W::WifiModules>(c);
}

template <class W>
void TVfhWirelessKeyboardT<W>::InitializeDefaults(TVfcStorageAbstractClient* client)
{
    W::ExpansionWireless::InitializeDefaults(client);
    // The switches and the timeout are set before the client test, so a keypad prepared without a
    // store has them too. The 10 seconds are the least the attribute's editor takes, whose range
    // runs to 120.
    AlarmBuzzerEnabled = false;
    ConnectionControlEnabled = true;
    ExitBuzzerEnabled = true;
    IndicationTimeout = VfhSeconds(10);
    if (!client) return;
    Tamper = VfhWireless::OwnItem(client, this, Tamper);
    VfhStore(client, this);
}

template <class W>
void TVfhWirelessKeyboardT<W>::SetGroupsAssignmentType(TVfcStorageAbstractClient* client, std::uint8_t value)
{
    // VfhSetListKind is told which link class joins keypads to groups and which of its fields
    // points back at the keypad. The keypad is stored just when the helper returns true. Writes
    // through the attribute arrive here by WriteGroupsAssignmentType, so both ways follow the same
    // rule.
    if (VfhSetListKind(client, this, GroupsAssignmentType, value, W::KeyboardGroup::StaticClassInfo(), "Keyboard"))
        client->UpdateInstance(this);
}

template <class W>
void TVfhWirelessKeyboardT<W>::WriteGroupsAssignmentType(TObject* client, const TVfcDataContainer& value)
{
    SetGroupsAssignmentType(VfhMeta::Client(client), static_cast<std::uint8_t>(value.ToInteger()));
}

template <class W>
void TVfhWirelessKeyboardT<W>::RegisterAttributes(TVfcMetadataClass* c)
{
    using T = TVfhWirelessKeyboardT<W>;
    VfcAttribute<&T::AlarmBuzzerEnabled>(*c, "AlarmBuzzerEnabled", "Сигнал при тревоге");
    VfcAttribute<&T::ConnectionControlEnabled>(*c, "ConnectionControlEnabled", "Контроль связи");
    VfcAttribute<&T::ExitBuzzerEnabled>(*c, "ExitBuzzerEnabled", "Сигнал при задержке на выход");
    VfcAttribute<&T::GroupsAssignmentType, &T::WriteGroupsAssignmentType>(
        *c, "GroupsAssignmentType", "Назначение в группы",
        {.Editor = VfhCreateSelectionTypeLookup(), .Captions = VfhListKindCaptions()});
    VfcAttribute<&T::IndicationTimeout>(*c, "IndicationTimeout", "Время индикации",
                                        {.Editor = VfhDurationEditor(VfhSeconds(10), VfhSeconds(120))});
    VfcAttribute<&T::Tamper>(*c, "Tamper", "Тампер", {.Reference = vfcRefOwned});
    // Numbers are shared among the keypads of the panel whatever their model, as the class given
    // is the family's common keypad class.
    VfhWireless::KindId<W, typename W::Keyboard, W::Keypads>(c);
}

template <class W>
void TVfhWirelessKeyboardCorvandT<W>::InitializeDefaults(TVfcStorageAbstractClient* client)
{
    W::Keyboard::InitializeDefaults(client);
    ButtonPanicEnabled = true;
    ButtonFireEnabled = true;
    // Another keypad of the panel with these buttons already holds the
    // panel's switches, which this one shares.
    if (client && this->Master)
        for (auto* keypad : VfhWirelessExpansionsOf<W>(client, this->Master))
            if (auto* other = dynamic_cast<TVfhWirelessKeyboardCorvandT*>(keypad); other && other != this) {
                ButtonPanicEnabled = other->ButtonPanicEnabled;
                ButtonFireEnabled = other->ButtonFireEnabled;
                // One keypad is enough to copy from, because WriteButton carries a change to the
                // other such keypads of the panel. With no other keypad of this kind, both buttons
                // stay enabled as set above.
                break;
            }
    VfhStore(client, this);
}

// One body serves both switches, as the member to write is a template argument. The panel has a
// single setting for each button, so the new value is copied to the other keypads of this kind on
// the same panel. They are written straight to the field and not through this method, which would
// start the same round again from each of them.
template <class W>
template <bool TVfhWirelessKeyboardCorvandT<W>::*Button>
void TVfhWirelessKeyboardCorvandT<W>::WriteButton(TObject* client, const TVfcDataContainer& value)
{
    TVfcStorageAbstractClient* c = VfhMeta::Client(client);
    const bool on = value.ToInteger() != 0;
    this->*Button = on;
    VfhStore(c, this);
    // A keypad without a panel has nobody to share the setting with. Past this point a keypad that
    // already has the value is skipped, so it is not stored needlessly.
    if (!this->Master) return;
    for (auto* keypad : VfhWirelessExpansionsOf<W>(c, this->Master))
        if (auto* other = dynamic_cast<TVfhWirelessKeyboardCorvandT*>(keypad); other && other != this && other->*Button != on) {
            other->*Button = on;
            VfhStore(c, other);
        }
}

template <class W>
void TVfhWirelessKeyboardCorvandT<W>::RegisterAttributes(TVfcMetadataClass* c)
{
    using T = TVfhWirelessKeyboardCorvandT<W>;
    VfcAttribute<&T::ButtonPanicEnabled, &T::template WriteButton<&T::ButtonPanicEnabled>>(
        *c, "ButtonPanicEnabled", "Кнопка \"Паника\"");
    VfcAttribute<&T::ButtonFireEnabled, &T::template WriteButton<&T::ButtonFireEnabled>>(
        *c, "ButtonFireEnabled", "Кнопка \"Пожар\"");
}

template <class W>
TVfhEditorLookupWirelessKeyboardGroupT<W>::TVfhEditorLookupWirelessKeyboardGroupT(TObject* client, TObject* keyboard)
    : TVfaEditorLookupAssociationItemInstance(client, keyboard, W::KeyboardGroup::StaticClassInfo(), "Keyboard",
                                              "Group", W::Group::StaticClassInfo(), 1)
{
}

template <class W>
bool TVfhEditorLookupWirelessKeyboardGroupT<W>::AcceptInstance(TObject* instance)
{
    // A keypad can be linked to groups of its own panel alone; the store may hold groups of other
    // panels too. When the lookup has no owner keypad, no group is accepted.
    auto* keyboard = static_cast<typename W::Keyboard*>(Owner());
    return keyboard && static_cast<typename W::Group*>(instance)->Device == keyboard->Master;
}

template <class W>
std::int32_t TVfhEditorLookupWirelessKeyboardGroupT<W>::GetItemOrder(const TVfcDataContainer& target)
{
    // A target that names no instance has no number of its own and gets 0, which sorts it ahead of
    // group 1.
    TObject* instance = VfhMeta::Instance(target);
    return instance ? static_cast<typename W::Group*>(instance)->Id : 0;
}

template <class W>
void TVfhWirelessKeyboardGroupBase<W>::RegisterAttributes(TVfcMetadataClass* c)
{
    using T = TVfhWirelessKeyboardGroupBase<W>;
    VfcAttribute<&T::Keyboard>(*c, "Keyboard", "Клавиатура", {.Reference = vfcRefCascadeUp});
    VfcAttribute<&T::Group>(*c, "Group", "Раздел", {.Reference = vfcRefCascadeUp});
}

// ---------------------------------------------------------------- key fobs

template <class W>
void TVfhWirelessKeyboardOneGroupT<W>::InitializeDefaults(TVfcStorageAbstractClient* client)
{
    W::ExpansionWireless::InitializeDefaults(client);
    AlarmBuzzerEnabled = false;
    ConnectionControlEnabled = true;
    ExitBuzzerEnabled = true;
    IndicationTimeout = VfhSeconds(10);
    if (!client) return;
    // The keypad starts on group 1 of its own panel. If the panel has no such group the link stays
    // null, which is a valid setting and not an error: the attribute then shows the text of
    // SVfhGlobalGroup.
    Group = VfhWireless::First<typename W::Group>(
        client, [&](typename W::Group* g) { return g->Device == this->Master && g->Id == 1; });
    VfhStore(client, this);
}

namespace VfhWireless {
// The groups of the keypad's panel, by number, with "<Глобальный>".
template <class W>
class TEditorKeypadGroup : public TVfcEditorLookupInstanceMonitored {
public:
    TEditorKeypadGroup(TObject* client, TObject* keypad)
        : TVfcEditorLookupInstanceMonitored(client, &W::Group::StaticClassInfo(), SVfhGlobalGroup, 1, keypad, true)
    {
    }
    std::int32_t GetItemOrder(TObject* instance) override { return static_cast<typename W::Group*>(instance)->Id; }
    bool AcceptInstance(TObject* instance) override
    {
        // Instance() is the keypad under edit, and its Master is the panel whose groups may be
        // chosen. The cast goes to the general radio device class because nothing more than Master
        // is needed.
        auto* keypad = static_cast<typename W::Expansion*>(Instance());
        return keypad && static_cast<typename W::Group*>(instance)->Device == keypad->Master;
    }
};
} // namespace VfhWireless

template <class W>
TVfcEditor* TVfhWirelessKeyboardOneGroupT<W>::GroupEditor(TObject*, TObject* client, TObject* instance,
                                                          const TVfcMetadataAttribute*)
{
    return TVfcEditorLookupInstanceMonitored::Create<VfhWireless::TEditorKeypadGroup<W>>(client, instance);
}

template <class W>
void TVfhWirelessKeyboardOneGroupT<W>::RegisterAttributes(TVfcMetadataClass* c)
{
    using T = TVfhWirelessKeyboardOneGroupT<W>;
    VfcAttribute<&T::AlarmBuzzerEnabled>(*c, "AlarmBuzzerEnabled", "Сигнал при тревоге");
    VfcAttribute<&T::ConnectionControlEnabled>(*c, "ConnectionControlEnabled", "Контроль связи");
    VfcAttribute<&T::ExitBuzzerEnabled>(*c, "ExitBuzzerEnabled", "Сигнал при задержке на выход");
    VfcAttribute<&T::Group>(
        *c, "Group", "Раздел",
        {.Visualizer = std::make_unique<TVfcMetadataAttributeVisualizerInstance>(SVfhGlobalGroup),
         .Reference = vfcRefClear});
    VfhMeta::Editor(c, "Group", TVfcAttributeEditorEvent::FromFunction<&T::GroupEditor>());
    VfcAttribute<&T::IndicationTimeout>(*c, "IndicationTimeout", "Время индикации",
                                        {.Editor = VfhDurationEditor(VfhSeconds(10), VfhSeconds(120))});
    VfhWireless::KindId<W, typename W::Keyboard, W::Keypads>(c);
}

template <class W>
void TVfhWirelessPendantT<W>::InitializeDefaults(TVfcStorageAbstractClient* client)
{
    W::ExpansionWireless::InitializeDefaults(client);
    if (!client) return;
    // The buttons there are found through the store's references to the key
    // fob, not by walking every button of the store for each number.
    using Button = typename W::PendantButton;
    // The extra element lets a button's Id be used as the index directly, leaving element 0
    // unused. If ButtonCount were 4 and buttons 1 and 3 existed, the loop further down would make
    // 2 and 4.
    std::vector<bool> present(ButtonCount + 1, false);
    for (TObject* instance : client->GetReferencingInstances(this, Button::StaticClassInfo()))
        if (instance->InheritsFrom(Button::StaticClassInfo())) {
            // A reference to the key fob alone does not prove that the button sits on it, so
            // Device is compared as well. The range test keeps a number read from elsewhere from
            // indexing past the vector.
            const auto* button = static_cast<const Button*>(instance);
            if (button->Device == this && button->Id >= 1 && button->Id <= ButtonCount)
                present[static_cast<std::size_t>(button->Id)] = true;
        }
    // Making just the missing numbers lets the defaults run again without touching the actions
    // already chosen for the existing buttons.
    for (std::int32_t id = 1; id <= ButtonCount; ++id)
        if (!present[static_cast<std::size_t>(id)]) VfhStoreWithDefaults<Button>(client, client, id, this);
}

template <class W>
void TVfhWirelessPendantT<W>::ResetStates(TVfcStorageAbstractClient* client)
{
    W::ExpansionWireless::ResetStates(client);
    // The remembered button has to go along with the states. StatesChanged returns early when the
    // pressed button is the one already remembered, so after a reset the same key would otherwise
    // not be recorded again.
    if (PressedButton) {
        PressedButton = nullptr;
        VfhStore(client, this);
    }
}

template <class W>
void TVfhWirelessPendantT<W>::ApplySourceState(TVfcStorageAbstractClient* client,
                                               const TVfhNativeMcSourceState& state)
{
    W::ExpansionWireless::ApplySourceState(client, state);
    // Only a report of kind 15 that really carries states concerns a button; the base class has
    // seen the others already. Without the flag the States bytes must not be read as a state.
    if (state.Kind != 15 || !(state.Flags & TVfhNativeMcSourceState::HasStates)) return;
    // Sources are counted from 0 and buttons from 1, so source number 0 is button 1 and number 3
    // is button 4. A number for which the key fob has no button is passed over.
    auto* button = VfhWireless::ItemOf<typename W::PendantButton>(client, this, std::int32_t(state.Number) + 1);
    if (button)
        button->ApplyStateReport(client,
                                 {state.States[0], state.States[1], state.States[2], state.States[3], state.States[4]});
}

template <class W>
void TVfhWirelessPendantT<W>::ValidateTypeId(TObject*, TObject* instance, std::string& text)
{
    // The text is cleared first, so a type that has been put right leaves no old message behind.
    // The type code must equal KnownTypeId exactly.
    text.clear();
    if (static_cast<TVfhWirelessPendantT*>(instance)->TypeId != KnownTypeId) text = SVfhRemoteControlTypeUnknown;
}

template <class W>
void TVfhWirelessPendantT<W>::RegisterAttributes(TVfcMetadataClass* c)
{
    using T = TVfhWirelessPendantT<W>;
    VfcAttribute<&T::PressedButton>(*c, "PressedButton", "Последнее нажатие", {.Reference = vfcRefClear});
    TVfcMetadataAttributeValidation::Create(*c->GetAttributeByName("TypeId"), *c,
                                            TVfcAttributeValidationEvent::FromFunction<&T::ValidateTypeId>());
    VfhWireless::KindId<W, typename W::Pendant, W::Pendants>(c);
}

template <class W>
typename W::Panel* TVfhWirelessPendantButtonT<W>::GetPanel() const
{
    // Device here is the key fob, not the panel. The class is checked before the cast, and null
    // comes back both for a button on something else and for a key fob without a panel, so callers
    // get a pointer they must be ready to find null.
    if (!Device || !Device->InheritsFrom(W::Expansion::StaticClassInfo())) return nullptr;
    return static_cast<typename W::Expansion*>(Device)->Master;
}

template <class W>
void TVfhWirelessPendantButtonT<W>::InitializeDefaults(TVfcStorageAbstractClient* client)
{
    TVfhNativeDeviceItem::InitializeDefaults(client);
    // Only the first two buttons start with an action: button 1 gets action 1 and button 2 gets
    // action 2, both on the panel's lowest-numbered group. Further buttons keep what the base
    // defaults left. The fields are set directly since both change together and are stored once.
    if (!client || (Id != 1 && Id != 2)) return;
    Action = Id == 1 ? 1 : 2;
    typename W::Panel* panel = GetPanel();
    ActionSource = VfhWireless::LowestOf<typename W::Group>(client, panel);
    VfhStore(client, this);
}

template <class W>
void TVfhWirelessPendantButtonT<W>::StatesChanged(TVfcStorageAbstractClient* client)
{
    TVfhNativeDeviceItem::StatesChanged(client);
    // Goes on just for a button that is now pressed and sits on a key fob. Changes of other
    // states, and the release this method causes on sibling buttons, end here, which keeps the
    // calls from circling.
    if (!client || !HasState(vfhStateButtonPressed) || !Device ||
        !Device->InheritsFrom(W::Pendant::StaticClassInfo()))
        return;
    auto* fob = static_cast<typename W::Pendant*>(Device);
    auto* self = static_cast<typename W::PendantButton*>(this);
    // A repeated report for the button already remembered changes nothing, so nothing is stored
    // again.
    if (fob->PressedButton == self) return;
    // The key fob remembers the new button first, and then its other buttons are moved off the
    // pressed state. The siblings' own StatesChanged may run during that step, when PressedButton
    // already names the right one.
    fob->PressedButton = self;
    VfhStore(client, fob);
    for (auto* other : VfhSelect<typename W::PendantButton>(
             client, [&](typename W::PendantButton* b) { return b != self && b->Device == fob; }))
        other->ChangeStates(client, VfhStateMask({vfhStateButtonPressed}), VfhStateMask({vfhStateTurnedOff}));
}

template <class W>
void TVfhWirelessPendantButtonT<W>::SetAction(TVfcStorageAbstractClient* client, std::uint8_t value)
{
    VFC_ASSERT(client);
    // Writing the same action again must not disturb the source, which the user may have chosen by
    // hand.
    if (value == Action) return;
    Action = value;
    typename W::Panel* panel = GetPanel();
    // The source is replaced only if it does not fit the new action. Going from one group action
    // to another keeps the chosen group, while going from a group action to an output action picks
    // the lowest-numbered output. Outputs may sit on radio devices, hence LowestManagedBy; groups
    // sit on the panel, hence LowestOf.
    if (VfhIsOutputAction(value)) {
        if (!ActionSource || !ActionSource->InheritsFrom(W::Output::StaticClassInfo()))
            ActionSource = VfhWireless::LowestManagedBy<W, typename W::Output>(client, panel);
    } else if (VfhIsGroupAction(value)) {
        if (!ActionSource || !ActionSource->InheritsFrom(W::Group::StaticClassInfo()))
            ActionSource = VfhWireless::LowestOf<typename W::Group>(client, panel);
    } else {
        // An action that is neither a group's nor an output's starts with no source, even if the
        // old action had one.
        ActionSource = nullptr;
    }
    VfhStore(client, this);
}

template <class W>
void TVfhWirelessPendantButtonT<W>::WriteAction(TObject* client, const TVfcDataContainer& value)
{
    SetAction(VfhMeta::Client(client), static_cast<std::uint8_t>(value.ToInteger()));
}

namespace VfhWireless {
// Groups or outputs of the fob's panel, by number.
template <class W, class Target>
class TEditorButtonSource : public TVfcEditorLookupInstanceMonitored {
public:
    TEditorButtonSource(TObject* client, TObject* instance, std::string emptyText)
        : TVfcEditorLookupInstanceMonitored(client, &Target::StaticClassInfo(), std::move(emptyText), 1, instance,
                                            true)
    {
    }
    std::int32_t GetItemOrder(TObject* instance) override { return static_cast<Target*>(instance)->Id; }
    bool AcceptInstance(TObject* instance) override
    {
        // ManagedBy is compared with the button's panel, not the item's Device, so an output on
        // one of the panel's radio devices is offered as well as one on the panel. A lookup
        // without a button offers nothing.
        auto* button = static_cast<typename W::PendantButton*>(Instance());
        return button && ManagedBy<W>(static_cast<Target*>(instance)) == button->GetPanel();
    }
};
} // namespace VfhWireless

template <class W>
TVfcEditor* TVfhWirelessPendantButtonT<W>::ActionEditor(TObject*, TObject*, TObject*, const TVfcMetadataAttribute*)
{
    auto* lookup = new TVfcEditorLookup(0);
    for (std::uint8_t action : VfhKeyActionOrder) lookup->AddItem(action, VfhKeyActionCaptions()[action], action);
    return lookup;
}

template <class W>
TVfcEditor* TVfhWirelessPendantButtonT<W>::ActionSourceEditor(TObject*, TObject* client, TObject* instance,
                                                              const TVfcMetadataAttribute*)
{
    auto* button = static_cast<typename W::PendantButton*>(instance);
    // Cancelling an alarm is dealt with before the group test because here the source is optional:
    // the list carries the SVfhUndefined entry for none. A family whose AlarmCancelTakesGroup is
    // false gets no editor, so there is no source to choose at all.
    if (button->Action == VfhActionAlarmCancel) {
        if constexpr (!W::AlarmCancelTakesGroup) return nullptr;
        return TVfcEditorLookupInstanceMonitored::Create<VfhWireless::TEditorButtonSource<W, typename W::Group>>(
            client, instance, SVfhUndefined);
    }
    // The panel keeps the number of what a group or output action acts on,
    // and item 1 for none: such an action names one, and a button that names
    // none (from a file, or with no output on the panel) is refused rather
    // than written as item 1.
    if (VfhIsGroupAction(button->Action))
        return TVfcEditorLookupInstanceMonitored::Create<VfhWireless::TEditorButtonSource<W, typename W::Group>>(
            client, instance, std::string());
    if (VfhIsOutputAction(button->Action))
        return TVfcEditorLookupInstanceMonitored::Create<VfhWireless::TEditorButtonSource<W, typename W::Output>>(
            client, instance, std::string());
    return nullptr;
}

template <class W>
void TVfhWirelessPendantButtonT<W>::RegisterAttributes(TVfcMetadataClass* c)
{
    using T = TVfhWirelessPendantButtonT<W>;
    using namespace VfhMeta;
    VfcAttribute<&T::Action, &T::WriteAction>(
        *c, "Action", "Реакция",
        {.EditorEvent = TVfcAttributeEditorEvent::FromFunction<&T::ActionEditor>(),
         .Captions = VfhKeyActionCaptions()});
    VfcAttribute<&T::ActionSource>(
        *c, "ActionSource", "Реакция на",
        {.Visualizer = std::make_unique<TVfcMetadataAttributeVisualizerInstance>(SVfhUndefined),
         .Reference = vfcRefClear});
    // What the action acts on is a group or an output of the key fob's panel.
    c->ValidatedWith(W::Group::StaticClassInfo());
    c->ValidatedWith(W::Output::StaticClassInfo());
    c->ValidatedWith(W::Expansion::StaticClassInfo(), {"Master"});
    // The choices depend on the button's action, so the editor is made per button by
    // ActionSourceEditor and not fixed at registration.
    Editor(c, "ActionSource", TVfcAttributeEditorEvent::FromFunction<&T::ActionSourceEditor>());
}

// ---------------------------------------------------------------- sensors

template <class W>
void TVfhWirelessSensorT<W>::InitializeDefaults(TVfcStorageAbstractClient* client)
{
    W::ExpansionWireless::InitializeDefaults(client);
    if (!client) return;
    // CreateItems deletes and remakes inputs and relays but does not touch the tamper, so the two
    // steps do not interfere. The store call at the end is still needed: the one inside
    // CreateItems ran before the tamper link was set.
    CreateItems(client);
    Tamper = VfhWireless::OwnItem(client, this, Tamper);
    VfhStore(client, this);
}

template <class W>
void TVfhWirelessSensorT<W>::CreateItems(TVfcStorageAbstractClient* client)
{
    VFC_ASSERT(client);
    // The items are those of the sensor's type, however often they are made
    // (a new type, the defaults of a device a registration added).
    VfhDeleteAll(client, VfhSelect<TVfhNativeDeviceItemInput>(client, [&](auto* i) { return i->Device == this; }));
    VfhDeleteAll(client, VfhSelect<TVfhNativeDeviceItemRelay>(client, [&](auto* r) { return r->Device == this; }));
    std::array<std::uint8_t, 6> address{};
    const bool parsed = ParseMacAddress(address, this->Serial) == vfhMacParsed;
    // A descriptor whose type differs from the sensor's is a general one standing in for it. For
    // such a sensor, say of type 0x21, a serial beginning 00 08 21 is kept whatever its last three
    // bytes; any other serial, or one that does not parse, is replaced by the table's form.
    if (this->Descriptor->GetTypeId() != this->TypeId) {
        // A type without a descriptor of its own: the address the panel's
        // table gives it (00 08 <type>), as the image holds it.
        if (!parsed || address[0] != 0x00 || address[1] != 0x08 || address[2] != std::uint8_t(this->TypeId))
            this->Serial = VfhWirelessTableSerial(std::uint8_t(this->TypeId));
    } else if (const std::string_view ids = this->Descriptor->GetHardwareIds();
               !parsed || ids.empty() || !MacAddressInList(address, ids)) {
        // Reached for a type with its own descriptor when the serial does not parse, lies outside
        // the listed hardware ids, or no ids are listed at all. A serial that matches the list is
        // a real device's address and is kept, so remaking the items does not lose it.
        this->Serial = MacAddressToText(this->Descriptor->GetSerialTemplate());
    }
    // Each sensor gets exactly one input, numbered 1, which is what a zone is tied to. It is a new
    // object on each run, so a link to the old input does not carry over to it.
    auto input = std::make_unique<TVfhNativeDeviceItemInput>(client, 1, std::string(), this);
    client->AddInstance(std::move(input))->InitializeDefaults(client);
    for (const auto& relays : W::SensorRelays) {
        if (relays.TypeId != this->TypeId) continue;
        // Relays are numbered from 1 in the order of the captions, and a null caption ends the
        // list. A type listed with two captions and then a null gets relays 1 and 2; a type
        // missing from SensorRelays gets none.
        std::int32_t id = 1;
        for (const char* caption : relays.Captions) {
            if (!caption) break;
            client->AddInstance(std::make_unique<TVfhNativeDeviceItemRelay>(client, id++, caption, this));
        }
    }
    VfhStore(client, this);
}

template <class W>
void TVfhWirelessSensorT<W>::SetTypeId(TVfcStorageAbstractClient* client, std::uint16_t typeId)
{
    if (typeId == this->TypeId) return;
    // The type is changed first, as CreateItems reads it together with the descriptor. Remaking
    // the items deletes the old input, so zones that were tied to it can be left with none. The
    // last step gives the panel's own input back to those numbered within the panel's inputs, and
    // it must follow the deletion to see them.
    W::ExpansionWireless::SetTypeId(client, typeId);
    CreateItems(client);
    VfhWireless::RebindPanelInputZones<W>(client, this->Master);
}

template <class W>
void TVfhWirelessSensorT<W>::ApplyDeviceAnnounce(TVfcStorageAbstractClient* client,
                                                 const TVfhNativeMcDeviceAnnouncement& announcement)
{
    W::ExpansionWireless::ApplyDeviceAnnounce(client, announcement);
    auto zones = VfhSelect<typename W::Zone>(
        client, [&](typename W::Zone* z) { return !z->Input && z->Device == this->Master; });
    // The zones without an input are walked by number, and the first one past the panel's own
    // inputs is taken, so that wired inputs stay in use. With 3 panel inputs, free zones 2, 5 and
    // 7 give zone 5. If just 1 and 2 are free, the loop runs out and the last one, zone 2, is
    // used.
    VfcSortById(zones);
    typename W::Zone* chosen = nullptr;
    for (auto* zone : zones) {
        chosen = zone;
        if (zone->Id > W::PanelInputs) break;
    }
    // The sensor's input has to exist by now, so the announcement is applied after the defaults.
    // When there is no free zone or no input, the sensor simply stays unbound.
    auto* input = VfhWireless::LowestOf<TVfhNativeDeviceItemInput>(client, this);
    if (chosen && input) chosen->SetInput(client, input);
}

template <class W>
void TVfhWirelessSensorT<W>::ApplySourceState(TVfcStorageAbstractClient* client, const TVfhNativeMcSourceState& state)
{
    W::ExpansionWireless::ApplySourceState(client, state);
    // Only a report of kind 1 that carries states goes further; the base class has already handled
    // whatever it takes from the report.
    if (state.Kind != 1 || !(state.Flags & TVfhNativeMcSourceState::HasStates)) return;
    const TVfhStateBits bits{state.States[0], state.States[1], state.States[2], state.States[3], state.States[4]};
    this->ApplyStateReport(client, bits);
    // The zone shows the same states as the sensor that watches it. It is found through its
    // input's device, since the sensor keeps no link to the zone, and a sensor without a zone just
    // updates itself.
    auto* zone = VfhWireless::First<typename W::Zone>(
        client, [&](typename W::Zone* z) { return z->Input && z->Input->Device == this; });
    if (zone) zone->ApplyStateReport(client, bits);
}

template <class W>
std::string TVfhWirelessSensorT<W>::GetUses(TVfcStorageAbstractClient* client) const
{
    std::string text;
    // Puts a comma before each caption except the first, so a sensor serving a zone "Hall" and an
    // output "Siren" reads "Hall, Siren". A sensor in use nowhere gives an empty text.
    auto append = [&](const std::string& caption) { text += (text.empty() ? "" : ", ") + caption; };
    for (auto* zone : VfhSelect<typename W::Zone>(
             client, [&](typename W::Zone* z) { return z->Input && z->Input->Device == this; }))
        append(zone->Caption);
    // Outputs are found through their relay, as an output driven by this sensor may itself belong
    // to the panel. They are sorted by number and follow the zones.
    auto outputs = VfhSelect<typename W::Output>(
        client, [&](typename W::Output* o) { return o->Relay && o->Relay->Device == this; });
    VfcSortById(outputs);
    for (auto* output : outputs) append(output->Caption);
    return text;
}

template <class W>
void TVfhWirelessSensorT<W>::ReadUses(TObject* client, TVfcDataContainer& value)
{
    value = TVfcDataAccessorString::FromValue(GetUses(VfhMeta::Client(client)));
}

template <class W>
TVfcEditor* TVfhWirelessSensorT<W>::TypeIdEditor(TObject*, TObject*, TObject*, const TVfcMetadataAttribute*)
{
    auto* lookup = new TVfcEditorLookup(1);
    std::int32_t order = 0;
    auto add = [&](std::uint16_t type) {
        // A type without a descriptor of its own is named by its number.
        const TVfhNativeMdDeviceDescriptorExtended& descriptor = GetDeviceDescriptor(type);
        // GetDeviceDescriptor may answer with a descriptor of another type, whose model name would
        // be wrong for this one. Its name is therefore used only when the types agree; otherwise,
        // or if the name is empty, type 33 is listed as "Датчик, тип 33".
        std::string name(descriptor.GetTypeId() == type ? descriptor.GetModelName() : std::string_view());
        if (name.empty()) name = "Датчик, тип " + std::to_string(type);
        lookup->AddItem(type, name, order++);
    };
    for (std::uint16_t type : W::SensorTypeChoices) add(type);
    // The other sensor types the panel registers and its image holds follow
    // the usual ones: a sensor read or registered as one keeps its type, and a
    // read written back changes nothing.
    for (const TVfhWirelessTypeCode& code : W::TypeCodes)
        if (code.Kind == TVfhWirelessKind::Sensor &&
            std::ranges::find(W::SensorTypeChoices, code.Code) == std::end(W::SensorTypeChoices))
            add(code.Code);
    return lookup;
}

template <class W>
void TVfhWirelessSensorT<W>::RegisterAttributes(TVfcMetadataClass* c)
{
    using T = TVfhWirelessSensorT<W>;
    VfcAttribute<&T::Tamper>(*c, "Tamper", "Тампер", {.Reference = vfcRefOwned});
    VfcCalculatedAttribute<std::string, &T::ReadUses>(*c, "Uses", "Используется");
    VfhMeta::Editor(c, "TypeId", TVfcAttributeEditorEvent::FromFunction<&T::TypeIdEditor>());
    VfhWireless::KindId<W, typename W::SensorWireless, W::SensorsWireless>(c);
}

template <class W>
void TVfhWirelessTransmitterT<W>::RegisterAttributes(TVfcMetadataClass* c)
{
    TVfhWirelessMainsT<W, typename W::ExpansionWireless>::RegisterAttributes(c);
    VfhWireless::KindId<W, typename W::Transmitter, W::Transmitters>(c);
}

// ---------------------------------------------------------------- outputs

namespace VfhWireless {
// The order of a relay or input: its number, plus its radio device's number.
template <class W>
std::int32_t ItemOrder(TVfhNativeDeviceItem* item)
{
    // Sensors' inputs tend to carry the number 1, so the device's number is what spreads them out:
    // input 1 of sensor 5 sorts at 6 and input 1 of sensor 6 at 7, while input 2 of the panel
    // stays at 2. This is a sorting value only and need not be unique.
    std::int32_t order = item->Id;
    if (item->Device && item->Device->InheritsFrom(W::Expansion::StaticClassInfo()))
        order += static_cast<typename W::Expansion*>(item->Device)->Id;
    return order;
}

inline bool IsRelayOfType(const TVfhNativeDeviceItemRelay* relay, std::uint16_t type)
{
    // A null at either step gives false, so callers may pass an output's Relay unchecked. After a
    // true answer they can read the relay's Id without another test, and ReactionTypeEditor does
    // so.
    return relay && relay->Device && relay->Device->TypeId == type;
}

inline bool IsOnDeviceOfType(const TVfhNativeDeviceItem* item, std::uint16_t type)
{
    // The counterpart of IsRelayOfType for families whose outputs sit on the radio device itself:
    // here the item's own Device is examined, not that of a linked relay.
    return item && item->Device && item->Device->TypeId == type;
}

// A lookup of items of class Item, each used by at most one owner (of class
// Owner, through its Field), with rules on top.
template <class W, class Owner, class Item, auto Field>
class TEditorExclusiveItem : public TVfhEditorRecomputedT<TVfcEditorLookupInstanceMonitored> {
public:
    using TAccept = bool (*)(Owner* owner, Item* item);
    // Other owners taking or leaving an item change the choices.
    TEditorExclusiveItem(TObject* client, TObject* instance, std::string emptyText, TAccept accept)
        : TVfhEditorRecomputedT({&Owner::StaticClassInfo()}, client, &Item::StaticClassInfo(), std::move(emptyText), 1,
                                instance, true),
          FAccept(accept)
    {
    }
    void GetItemText(TObject* instance, std::string& text) override
    {
        text = static_cast<Item*>(instance)->GetFullCaption();
    }
    std::int32_t GetItemOrder(TObject* instance) override { return ItemOrder<W>(static_cast<Item*>(instance)); }
    bool AcceptInstance(TObject* instance) override
    {
        auto* owner = static_cast<Owner*>(Instance());
        auto* item = static_cast<Item*>(instance);
        // The extra rule is asked before the holders are looked up, as it is cheap and usually
        // turns away items that could not be chosen anyway.
        if (!owner || !FAccept(owner, item)) return false;
        auto* client = VfhMeta::Client(Client());
        // A validation pass makes one of these for every owner, each listing
        // every item: who holds each item is counted once for the pass, not
        // once per item of every owner.
        if (TVfcMetadataEditorCache* pass = TVfcMetadataEditorCache::Current()) {
            // The count is kept under the client, the owner class and the address of HoldersKey,
            // which differs for each combination of template arguments. It is filled by the first
            // editor of the pass and reused by the rest, so it is right only as long as no owner
            // takes or leaves an item during that pass.
            std::shared_ptr<void>& shared = pass->Shared(client, &Owner::StaticClassInfo(), &HoldersKey);
            if (!shared) {
                auto holders = std::make_shared<THolders>();
                for (TObject* o : client->GetInstances(Owner::StaticClassInfo()))
                    if (o->InheritsFrom(Owner::StaticClassInfo()))
                        if (const Item* held = static_cast<Owner*>(o)->*Field) ++(*holders)[held];
                shared = holders;
            }
            const auto& holders = *static_cast<const THolders*>(shared.get());
            const auto it = holders.find(item);
            const std::size_t held = it == holders.end() ? 0 : it->second;
            // Compares how many owners hold the item with what this owner itself accounts for. A
            // free item gives 0 against 0 and is offered; the owner's own gives 1 against 1. One
            // held by somebody else gives 1 against 0, and one held by two owners gives 2 against
            // 1, so both are refused.
            return held == (owner->*Field == item ? 1u : 0u);
        }
        // Outside a validation pass no count is shared, so the owners are searched directly. The
        // answer matches the counted one: the item is refused as soon as another owner holds it.
        return !First<Owner>(client, [&](Owner* other) { return other != owner && other->*Field == item; });
    }
    // Called when an Owner changes, since an item that was free may have been taken or the other
    // way round; the whole list is then built again.
    void Recompute() override { TVfcEditorLookupInstanceMonitored::Refresh(nullptr); }

private:
    using THolders = std::unordered_map<const Item*, std::size_t>;
    // Names the pass's count of holders (one per owner class and field).
    static inline const char HoldersKey = 0;
    TAccept FAccept;
};
} // namespace VfhWireless

namespace VfhWireless {
// The list-kind lookup of an output; where its reaction type does not keep
// the list, the output's fixed rule (VfhMeta::OutputKeptFixed) offers none.
inline TVfcEditor* OutputKindEditor(TObject*, TObject*, TObject*, const TVfcMetadataAttribute*)
{
    return VfhCreateSelectionTypeLookup();
}

// A radio sensor's output only pulses; others may also follow.
template <class W>
TVfcEditor* OutputSignalTypeEditor(TObject*, TObject*, TObject* instance, const TVfcMetadataAttribute*)
{
    auto* output = static_cast<typename W::Output*>(instance);
    auto* lookup = new TVfcEditorLookup(1);
    lookup->AddItem(0, "Импульсный", 0);
    if (!output->Device || !output->Device->InheritsFrom(W::SensorWireless::StaticClassInfo()))
        lookup->AddItem(1, "Следование", 1);
    return lookup;
}
} // namespace VfhWireless

template <class W>
void TVfhWirelessOutputT<W>::InitializeDefaults(TVfcStorageAbstractClient* client)
{
    TVfhPanelOutputT<W>::InitializeDefaults(client);
    if (!client || Relay) return;
    // Output 2 of the panel starts on the panel's relay 2. For a number without a relay the link
    // stays null and the output is not stored a second time. A relay linked beforehand is kept.
    Relay = VfhWireless::ItemOf<TVfhNativeDeviceItemRelay>(client, this->Device, this->Id);
    if (Relay) VfhStore(client, this);
}

template <class W>
void TVfhWirelessOutputT<W>::SetRelay(TVfcStorageAbstractClient* client, TVfhNativeDeviceItemRelay* relay)
{
    VFC_ASSERT(client);
    if (relay == Relay) return;
    Relay = relay;
    if (relay) {
        // Relay 3 of a valve sensor can only be driven by reaction 13 or left off by 14, which is
        // also all that ReactionTypeEditor offers for it. Another reaction is changed to 13, while
        // an output already on 13 or 14 keeps it.
        if (VfhWireless::IsRelayOfType(relay, W::ValveSensorType) && relay->Id == 3 && this->ReactionType != 13 &&
            this->ReactionType != 14) {
            this->SetReactionType(client, 13);
        } else if (VfhWireless::IsRelayOfType(relay, W::ArmConfirmationSensorType) && relay->Id == 1) {
            // The arm-confirmation sensor's relay takes reaction 9 alone. Its duration must lie
            // within the 1 to 20 seconds that DurationEditor allows: 15 seconds stay, while 0 or
            // 250 become 10. Without this, choosing the relay would leave a value that fails
            // validation.
            this->SetReactionType(client, 9);
            if (this->Duration.ToInt64(TVfcDurationUnits::Seconds) == 0 ||
                this->Duration.ToInt64(TVfcDurationUnits::Seconds) > 20)
                this->Duration = VfhSeconds(10);
        }
    }
    VfhStore(client, this);
}

template <class W>
std::string TVfhWirelessOutputT<W>::GetFullCaption() const
{
    std::string text = this->Caption;
    // A name read back from an image keeps the blanks its field is padded with.
    std::string_view name = this->Name;
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    // A name that repeats the caption is not shown twice. With caption "Siren", name "Out" and a
    // relay the text reads "Siren (Out) / " followed by the relay's own full caption; without a
    // name the brackets are left out, and without a relay the last part is.
    if (!name.empty() && !VfcSameText(name, this->Caption)) text += " (" + std::string(name) + ")";
    if (Relay) text += " / " + Relay->GetFullCaption();
    return text;
}

template <class W>
void TVfhWirelessOutputT<W>::WriteRelay(TObject* client, const TVfcDataContainer& value)
{
    auto* relay = VfhMeta::Instance(value);
    SetRelay(VfhMeta::Client(client), relay ? static_cast<TVfhNativeDeviceItemRelay*>(relay) : nullptr);
}

template <class W>
void TVfhWirelessOutputT<W>::ReadExtendedCaption(TObject*, TVfcDataContainer& value)
{
    value = TVfcDataAccessorString::FromValue(GetFullCaption());
}

template <class W>
TVfcEditor* TVfhWirelessOutputT<W>::RelayEditor(TObject*, TObject* client, TObject* instance,
                                                const TVfcMetadataAttribute*)
{
    using TEditor = VfhWireless::TEditorExclusiveItem<W, typename W::Output, TVfhNativeDeviceItemRelay,
                                                      &TVfhWirelessOutputT::Relay>;
    auto* output = static_cast<typename W::Output*>(instance);
    // An output numbered within the panel's relays is not given the SVfhEmpty entry, since it is
    // tied to a relay; outputs past them may go without one.
    const bool panelRelay = output->Id >= 1 && output->Id <= W::PanelRelays;
    // The image ties the panel's relays to the outputs of their numbers:
    // such a relay drives no other output.
    auto accept = +[](typename W::Output* o, TVfhNativeDeviceItemRelay* r) {
        // Take a panel with 2 relays of its own. Its relay 2 is offered to output 2 and to no
        // other. Output 5 can take relays of radio devices, whatever their number.
        const bool fixed = o->Id >= 1 && o->Id <= W::PanelRelays;
        if (r->Id >= 1 && r->Id <= W::PanelRelays && r->Device == o->Device) return fixed && r->Id == o->Id;
        // An output tied to a panel relay may also move to a radio device's relay, but not to one
        // whose number falls within the panel's range. With 2 panel relays, output 1 can take
        // relay 3 of a sensor and not its relay 1 or 2.
        if (fixed && r->Id >= 1 && r->Id <= W::PanelRelays) return false;
        return true;
    };
    return TVfcEditorLookupInstanceMonitored::Create<TEditor>(client, instance,
                                                              panelRelay ? std::string() : std::string(SVfhEmpty),
                                                              accept);
}

// Offers the numbers past the panel's relays: with 2 relays and 8 outputs these are 3 to 8, each
// used once.
template <class W>
TVfcEditor* TVfhWirelessOutputT<W>::IdEditor(TObject*, TObject* client, TObject* instance,
                                             const TVfcMetadataAttribute* attribute)
{
    // The outputs of the panel's relays keep their numbers (the Id rule).
    return TVfcEditorIntegerAttributeExclusive::Create(client, instance, *attribute, W::PanelRelays + 1, W::Outputs);
}

template <class W>
TVfcEditor* TVfhWirelessOutputT<W>::ReactionTypeEditor(TObject*, TObject*, TObject* instance,
                                                       const TVfcMetadataAttribute*)
{
    auto* output = static_cast<typename W::Output*>(instance);
    const auto& captions = TVfhPanelTables<W>::ReactionCaptions();
    // Past the outputs of the panel's relays the image keeps an output
    // switched off as no output: a read drops it (deleting it switches it off).
    const bool offKept = W::PanelRelays == 0 || output->Id <= W::PanelRelays;
    // This list has to agree with SetRelay, which moves an output put on this relay to reaction
    // 13. If 14 were left out where an output can be kept switched off, a stored output with it
    // would fail validation.
    if (VfhWireless::IsRelayOfType(output->Relay, W::ValveSensorType) && output->Relay->Id == 3) {
        auto* lookup = new TVfcEditorLookup(0);
        if (offKept) lookup->AddItem(14, captions[14], 0);
        lookup->AddItem(13, captions[13], 0);
        return lookup;
    }
    if (VfhWireless::IsRelayOfType(output->Relay, W::ArmConfirmationSensorType)) {
        auto* lookup = new TVfcEditorLookup(1);
        lookup->AddItem(9, captions[9], 0);
        return lookup;
    }
    // The general case offers every reaction by its index in the caption table except 13, which
    // belongs to the valve relay handled above, and 14 where an output switched off would not be
    // kept.
    auto* lookup = new TVfcEditorLookup(0);
    for (std::uint8_t value = 0; value < captions.size(); ++value)
        if (value != 13 && (value != 14 || offKept)) lookup->AddItem(value, captions[value], 0);
    return lookup;
}

template <class W>
TVfcEditor* TVfhWirelessOutputT<W>::DurationEditor(TObject*, TObject*, TObject* instance, const TVfcMetadataAttribute*)
{
    auto* output = static_cast<typename W::Output*>(instance);
    // The limits are those SetRelay applies when such a relay is chosen; changing one place
    // without the other would let the setter produce a duration the editor refuses.
    if (VfhWireless::IsRelayOfType(output->Relay, W::ArmConfirmationSensorType))
        return VfhDurationEditor(VfhSeconds(1), VfhSeconds(20));
    return VfhDurationEditor(VfhSeconds(0), VfhSeconds(250));
}

template <class W>
void TVfhWirelessOutputT<W>::RegisterAttributes(TVfcMetadataClass* c)
{
    using T = TVfhWirelessOutputT<W>;
    using namespace VfhMeta;
    // The base class goes first because the editors below are attached by name to attributes this
    // method does not register itself, such as Id, ReactionType and Duration.
    TVfhPanelOutputT<W>::RegisterAttributes(c);
    Editor(c, "Id", TVfcAttributeEditorEvent::FromFunction<&T::IdEditor>());
    // A family without panel relays has no output with a tied number, so the rule is compiled just
    // for those that have some.
    if constexpr (W::PanelRelays > 0) FixedWhen<&IdWithin<T, 1, W::PanelRelays>>(c, {"Id"});
    VfcAttribute<&T::Relay, &T::WriteRelay>(
        *c, "Relay", "Реле",
        {.Visualizer = std::make_unique<TVfhVisualizerItemFullCaption>(SVfhEmpty),
         .Reference = vfcRefClear});
    Editor(c, "Relay", TVfcAttributeEditorEvent::FromFunction<&T::RelayEditor>());
    Editor(c, "ReactionType", TVfcAttributeEditorEvent::FromFunction<&T::ReactionTypeEditor>());
    Editor(c, "Duration", TVfcAttributeEditorEvent::FromFunction<&T::DurationEditor>());
    Editor(c, "SignalType", TVfcAttributeEditorEvent::FromFunction<&VfhWireless::OutputSignalTypeEditor<W>>());
    Editor(c, "ReactionGroupsType", TVfcAttributeEditorEvent::FromFunction<&VfhWireless::OutputKindEditor>());
    Editor(c, "ReactionTroublesType", TVfcAttributeEditorEvent::FromFunction<&VfhWireless::OutputKindEditor>());
    Editor(c, "ReactionZonesType", TVfcAttributeEditorEvent::FromFunction<&VfhWireless::OutputKindEditor>());
    VfcCalculatedAttribute<std::string, &T::ReadExtendedCaption>(*c, "ExtendedCaption", "Расширенное название");
}

// ---------------------------------------------------------------- sensors bound to a zone

template <class W>
void TVfhWirelessZoneSensorT<W>::InitializeDefaults(TVfcStorageAbstractClient* client)
{
    W::ExpansionWireless::InitializeDefaults(client);
    if (!client) return;
    Tamper = VfhWireless::OwnItem(client, this, Tamper);
    VfhStore(client, this);
}

template <class W>
void TVfhWirelessZoneSensorT<W>::SetZone(TVfcStorageAbstractClient* client, typename W::Zone* zone)
{
    // Choosing the same zone again ends here without a store. The valve sensor builds on this
    // method and calls it last, after its own work that still needs the old zone.
    if (zone == Zone) return;
    Zone = zone;
    VfhStore(client, this);
}

template <class W>
void TVfhWirelessZoneSensorT<W>::WriteZone(TObject* client, const TVfcDataContainer& value)
{
    auto* zone = VfhMeta::Instance(value);
    SetZone(VfhMeta::Client(client), zone ? static_cast<typename W::Zone*>(zone) : nullptr);
}

template <class W>
void TVfhWirelessZoneSensorT<W>::ApplySourceState(TVfcStorageAbstractClient* client,
                                                  const TVfhNativeMcSourceState& state)
{
    W::ExpansionWireless::ApplySourceState(client, state);
    // The same filter as for the sensors with inputs, but the report is applied to the sensor
    // itself here; this method does not search for a zone.
    if (state.Kind != 1 || !(state.Flags & TVfhNativeMcSourceState::HasStates)) return;
    this->ApplyStateReport(client, TVfhStateBits{state.States[0], state.States[1], state.States[2], state.States[3],
                                                 state.States[4]});
}

template <class W>
TVfcEditor* TVfhWirelessZoneSensorT<W>::ZoneEditor(TObject*, TObject* client, TObject* instance,
                                                   const TVfcMetadataAttribute*)
{
    using TExclusive = VfhWireless::TEditorExclusiveItem<W, typename W::SensorWireless, typename W::Zone,
                                                         &TVfhWirelessZoneSensorT::Zone>;
    // The list offers zones alone, yet a sensor may be bound to none (read
    // so from a panel or a file, or unbound by its form's tool): no zone is
    // no wrong choice.
    class TEditor : public TExclusive {
    public:
        using TExclusive::TExclusive;
        void Validate(const TVfcDataContainer& value, std::string& error) override
        {
            if (value.IsEmpty() || !VfhMeta::Instance(value)) return;
            TExclusive::Validate(value, error);
        }
    };
    // The unary plus turns the lambda into the plain function pointer the editor expects, which
    // works because it captures nothing. Besides being free, a zone must belong to the sensor's
    // own panel.
    auto accept = +[](typename W::SensorWireless* sensor, typename W::Zone* zone) {
        return zone->Device == sensor->Master;
    };
    return TVfcEditorLookupInstanceMonitored::Create<TEditor>(client, instance, std::string(), accept);
}

template <class W>
void TVfhWirelessZoneSensorT<W>::RegisterAttributes(TVfcMetadataClass* c)
{
    using T = TVfhWirelessZoneSensorT<W>;
    VfcAttribute<&T::Zone, &T::WriteZone>(
        *c, "Zone", "Охранная зона",
        {.Visualizer = std::make_unique<TVfcMetadataAttributeVisualizerInstance>(SVfhEmpty),
         .Reference = vfcRefClear});
    VfhMeta::Editor(c, "Zone", TVfcAttributeEditorEvent::FromFunction<&T::ZoneEditor>());
    VfcAttribute<&T::Tamper>(*c, "Tamper", "Тампер", {.Reference = vfcRefOwned});
    VfhWireless::KindId<W, typename W::SensorWireless, W::SensorsWireless>(c);
}

template <class W>
void TVfhWirelessValveSensorT<W>::InitializeDefaults(TVfcStorageAbstractClient* client)
{
    W::SensorWireless::InitializeDefaults(client);
    if (!client) return;
    // Outputs 1 and 2 start switched off with reaction 14. The field is set before the output is
    // stored, and not through a setter, so no reaction-change handling runs for an output that is
    // only being made. Output 3 follows separately, as not every sensor number has room for it.
    for (std::int32_t id = 1; id <= 2; ++id) {
        auto output = std::make_unique<typename W::Output>(client, this, id, std::string());
        output->ReactionType = 14;
        client->AddInstance(std::move(output))->InitializeDefaults(client);
    }
    EnsureValveOutput(client);
}

template <class W>
bool TVfhWirelessValveSensorT<W>::HasValveOutput(std::int32_t id) noexcept
{
    if constexpr (requires { W::PanelOutputId; }) {
        std::int32_t perDevice = 3;
        if constexpr (requires { W::OutputsPerDevice; }) perDevice = W::OutputsPerDevice;
        // Checks that output 3, counted through the whole panel, stays below the number of the
        // panel's own output. With 3 outputs per device and PanelOutputId at 97, sensor 32 gives 3
        // + 3 * 31 = 96 and has the valve output, while sensor 33 gives 99 and has none. The
        // 64-bit arithmetic keeps a very large number from overflowing.
        return 3 + perDevice * (std::int64_t(id) - 1) < W::PanelOutputId;
    } else {
        return true;
    }
}

template <class W>
void TVfhWirelessValveSensorT<W>::EnsureValveOutput(TVfcStorageAbstractClient* client)
{
    VFC_ASSERT(client);
    // Does nothing when the output is there already, so it can be called after each renumbering
    // without resetting what the user has set on the valve. It also does nothing when the sensor's
    // number leaves no room for output 3.
    if (!HasValveOutput(this->Id) || VfhWireless::ItemOf<typename W::Output>(client, this, 3)) return;
    auto output = std::make_unique<typename W::Output>(client, this, 3, std::string());
    output->ReactionType = 14;
    output->Duration = VfhSeconds(10);
    output->SignalType = 0;
    output->AllowUserEditing = false;
    // The reaction, duration and signal are set before the output is added, so the store never
    // sees the valve half prepared. The output's own defaults run afterwards and need it in the
    // store.
    auto* valve = client->AddInstance(std::move(output));
    valve->InitializeDefaults(client);
}

template <class W>
void TVfhWirelessValveSensorT<W>::SetId(TVfcStorageAbstractClient* client, std::int32_t value)
{
    // The number changes first, so that the output made or removed afterwards belongs to the
    // sensor under its new number. Moving to a number without room deletes output 3 together with
    // its settings; moving back makes a fresh one with the default settings.
    W::SensorWireless::SetId(client, value);
    if (HasValveOutput(value)) {
        EnsureValveOutput(client);
        return;
    }
    VfhDeleteAll(client,
                 VfhSelect<typename W::Output>(client, [&](auto* o) { return o->Device == this && o->Id == 3; }));
}

template <class W>
void TVfhWirelessValveSensorT<W>::SetZone(TVfcStorageAbstractClient* client, typename W::Zone* zone)
{
    VFC_ASSERT(client);
    if (zone == this->Zone) return;
    // The sensor's first output reacts to the bound zone. The reaction link to the old zone is
    // removed while this->Zone still names it, and the new one is added next. Unbinding, with a
    // null zone, does the removal alone.
    if (auto* output = VfhWireless::LowestOf<typename W::Output>(client, this)) {
        if (this->Zone)
            VfhDeleteAll(client, VfhSelect<typename W::OutputReactionZone>(client, [&](auto* r) {
                             return r->Output == output && r->Zone == this->Zone;
                         }));
        // Under a reaction whose record keeps no zones the panel would lose
        // the listed zone, and the list would show what a read does not.
        if (zone && (W::OutputKept(output->ReactionType) & VfhMeta::vfhKeptZones)) {
            output->SetReactionZonesType(client, vfhListOnlyListed);
            client->AddInstance(std::make_unique<typename W::OutputReactionZone>(output, zone));
        }
    }
    // The base method comes last: it overwrites Zone, which the steps above needed, and stores the
    // sensor. Its own test for an unchanged zone would also stop here if Zone had been set
    // earlier.
    W::SensorWireless::SetZone(client, zone);
}

template <class W>
void TVfhWirelessValveSensorT<W>::OutputReactionChanged(TVfcStorageAbstractClient* client, typename W::Output* output,
                                                      std::uint8_t old)
{
    VFC_ASSERT(client);
    auto* zone = this->Zone;
    // Only the output that SetZone ties to the zone matters, which is the lowest-numbered one.
    // Changes on the sensor's other outputs, or with no zone bound, need no action.
    if (!zone || output != VfhWireless::LowestOf<typename W::Output>(client, this)) return;
    // Under the old reaction the list was left "Исключить все" (the panel
    // kept none); a reaction that keeps zones takes up the binding.
    const auto keepsZones = [](std::uint8_t type) { return (W::OutputKept(type) & VfhMeta::vfhKeptZones) != 0; };
    // Work is needed in one case alone: the old reaction kept no zones and the new one does. If
    // both keep zones, SetZone has already listed the zone; if the new one keeps none, there is
    // nowhere to list it.
    if (!keepsZones(output->ReactionType) || keepsZones(old)) return;
    output->SetReactionZonesType(client, vfhListOnlyListed);
    // The link may have survived from an earlier reaction, so it is looked for first; a second one
    // would list the same zone twice.
    if (!VfhWireless::First<typename W::OutputReactionZone>(
            client, [&](typename W::OutputReactionZone* r) { return r->Output == output && r->Zone == zone; }))
        client->AddInstance(std::make_unique<typename W::OutputReactionZone>(output, zone));
}

template <class W>
void TVfhWirelessArmConfirmationSensorT<W>::InitializeDefaults(TVfcStorageAbstractClient* client)
{
    W::SensorWireless::InitializeDefaults(client);
    if (!client) return;
    auto output = std::make_unique<typename W::Output>(client, this, 1, std::string());
    output->ReactionType = 9;
    auto* led = client->AddInstance(std::move(output));
    // The output's own defaults run before its duration is set below, so they cannot overwrite it.
    // The output is then stored again, since it was already in the store when the value changed.
    led->InitializeDefaults(client);
    // The least its duration editor admits (0 would block the next write).
    led->Duration = VfhSeconds(1);
    VfhStore(client, led);
    Power = VfhWireless::OwnItem(client, this, Power);
    VfhStore(client, this);
}

template <class W>
void TVfhWirelessArmConfirmationSensorT<W>::RegisterAttributes(TVfcMetadataClass* c)
{
    using T = TVfhWirelessArmConfirmationSensorT<W>;
    VfcAttribute<&T::Power>(*c, "Power", "БП 220В", {.Reference = vfcRefOwned});
}

// ---------------------------------------------------------------- outputs of radio devices

template <class W>
void TVfhWirelessDeviceOutputT<W>::InitializeDefaults(TVfcStorageAbstractClient* client)
{
    // The caption is in place before the base defaults run, so they find it filled.
    this->Caption = GetDefaultName();
    TVfhPanelOutputT<W>::InitializeDefaults(client);
    // A name that is empty or equals the default caption carries no information, so it is replaced
    // by the output's default name. A name that somebody gave is kept.
    if (this->Name.empty() || this->Name == this->GetDefaultCaption(client)) this->Name = this->Caption;
    VfhStore(client, this);
}

template <class W>
std::string TVfhWirelessDeviceOutputT<W>::GetDefaultName() const
{
    const TVfhNativeDevice* device = this->Device;
    if (device && device->InheritsFrom(W::Expansion::StaticClassInfo())) {
        // The names are tried from the most exact to the most general: first the relay caption
        // listed for the sensor's type, where the Id less 1 is the index, so output 1 reads the
        // first caption. A missing type or a null caption falls through to the next step.
        for (const auto& relays : W::SensorRelays)
            if (relays.TypeId == device->TypeId && this->Id >= 1 && this->Id <= 3 && relays.Captions[this->Id - 1])
                return relays.Captions[this->Id - 1];
        // Used for radio devices whose type has no caption for this output: 1 is "LED", 2 is
        // "Out1" and 3 is "Out2". Higher numbers fall through to the numbered name at the end, for
        // example "Выход 5".
        static constexpr const char* names[] = {"LED", "Out1", "Out2"};
        if (this->Id >= 1 && this->Id <= 3) return names[this->Id - 1];
    }
    if constexpr (requires { W::PanelOutputId; })
        if (this->Id == W::PanelOutputId) return "LED";
    return "Выход " + std::to_string(this->Id);
}

template <class W>
std::string TVfhWirelessDeviceOutputT<W>::GetFullCaption() const
{
    // Runs from the general to the particular: device caption, default name, then the output's own
    // name. Output 1 of a sensor "Door" named "Lamp" could read "Door / LED / Lamp"; a missing
    // device or name drops its part together with the separator.
    std::string text = this->Device ? this->Device->Caption + " / " : std::string();
    text += GetDefaultName();
    if (!this->Name.empty()) text += " / " + this->Name;
    return text;
}

template <class W>
std::int32_t TVfhWirelessDeviceOutputT<W>::GetLogicalId() const
{
    return VfhWireless::LogicalId<W>(this);
}

template <class W>
void TVfhWirelessDeviceOutputT<W>::ReactionTypeChanged(TVfcStorageAbstractClient* client, std::uint8_t old)
{
    // Passes the change on to the valve sensor, which may have to list its zone under the new
    // reaction. For a family without a SensorValve type the body is compiled away.
    if constexpr (requires { typename W::SensorValve; })
        if (this->Device && this->Device->InheritsFrom(W::SensorValve::StaticClassInfo()))
            static_cast<typename W::SensorValve*>(this->Device)
                ->OutputReactionChanged(client, static_cast<typename W::Output*>(this), old);
}

template <class W>
void TVfhWirelessDeviceOutputT<W>::ReadExtendedCaption(TObject*, TVfcDataContainer& value)
{
    value = TVfcDataAccessorString::FromValue(GetFullCaption());
}

template <class W>
void TVfhWirelessDeviceOutputT<W>::ReadLogicalId(TObject*, TVfcDataContainer& value)
{
    value = TVfcDataAccessorOrdinal32S::FromValue(GetLogicalId());
}

template <class W>
TVfcEditor* TVfhWirelessDeviceOutputT<W>::ReactionTypeEditor(TObject*, TObject*, TObject* instance,
                                                             const TVfcMetadataAttribute*)
{
    auto* output = static_cast<typename W::Output*>(instance);
    const auto& captions = TVfhPanelTables<W>::ReactionCaptions();
    auto* lookup = new TVfcEditorLookup(0);
    // The valve output offers switched off, 14, or the valve reaction, 13, and nothing else. The
    // device's type is tested together with the number, because outputs 1 and 2 of the same sensor
    // take the general list.
    if (VfhWireless::IsOnDeviceOfType(output, W::ValveSensorType) && output->Id == 3) {
        lookup->AddItem(14, captions[14], 0);
        lookup->AddItem(13, captions[13], 1);
    } else if (VfhWireless::IsOnDeviceOfType(output, W::ArmConfirmationSensorType)) {
        lookup->AddItem(14, captions[14], 0);
        lookup->AddItem(9, captions[9], 1);
    } else {
        // Whether reaction 13 may be chosen outside the valve output differs between families. One
        // that does not define the constant allows it, so 13 is left out just where
        // ValveReactionOnValveOnly is true.
        bool valveOnValveOnly = false;
        if constexpr (requires { W::ValveReactionOnValveOnly; }) valveOnValveOnly = W::ValveReactionOnValveOnly;
        for (std::uint8_t value = 0; value < captions.size(); ++value)
            if (value != 13 || !valveOnValveOnly) lookup->AddItem(value, captions[value], value);
    }
    return lookup;
}

template <class W>
TVfcEditor* TVfhWirelessDeviceOutputT<W>::DurationEditor(TObject*, TObject*, TObject* instance,
                                                         const TVfcMetadataAttribute*)
{
    if (VfhWireless::IsOnDeviceOfType(static_cast<typename W::Output*>(instance), W::ArmConfirmationSensorType))
        return VfhDurationEditor(VfhSeconds(1), VfhSeconds(20));
    return VfhDurationEditor(VfhSeconds(0), VfhSeconds(250));
}

template <class W>
void TVfhWirelessDeviceOutputT<W>::RegisterAttributes(TVfcMetadataClass* c)
{
    using T = TVfhWirelessDeviceOutputT<W>;
    using namespace VfhMeta;
    TVfhPanelOutputT<W>::RegisterAttributes(c);
    Editor(c, "ReactionType", TVfcAttributeEditorEvent::FromFunction<&T::ReactionTypeEditor>());
    Editor(c, "Duration", TVfcAttributeEditorEvent::FromFunction<&T::DurationEditor>());
    Editor(c, "SignalType", TVfcAttributeEditorEvent::FromFunction<&VfhWireless::OutputSignalTypeEditor<W>>());
    Editor(c, "ReactionGroupsType", TVfcAttributeEditorEvent::FromFunction<&VfhWireless::OutputKindEditor>());
    Editor(c, "ReactionTroublesType", TVfcAttributeEditorEvent::FromFunction<&VfhWireless::OutputKindEditor>());
    Editor(c, "ReactionZonesType", TVfcAttributeEditorEvent::FromFunction<&VfhWireless::OutputKindEditor>());
    VfcCalculatedAttribute<std::string, &T::ReadExtendedCaption>(*c, "ExtendedCaption", "Расширенное название");
    VfcCalculatedAttribute<std::int32_t, &T::ReadLogicalId>(*c, "LogicalId", "Сквозной номер");
}

// ---------------------------------------------------------------- zones

template <class W>
void TVfhWirelessZoneT<W>::InitializeDefaults(TVfcStorageAbstractClient* client)
{
    TVfhPanelZoneT<W>::InitializeDefaults(client);
    if (!client || Input) return;
    // Zone 2 starts on input 2 of its own device. A zone numbered past the panel's inputs finds
    // none and stays without one until a radio sensor is tied to it. An input set beforehand is
    // kept.
    Input = VfhWireless::ItemOf<TVfhNativeDeviceItemInput>(client, this->Device, this->Id);
    if (Input) VfhStore(client, this);
}

template <class W>
void TVfhWirelessZoneT<W>::SetInput(TVfcStorageAbstractClient* client, TVfhNativeDeviceItemInput* input)
{
    VFC_ASSERT(client);
    if (input == Input) return;
    Input = input;
    // A zone without an input gets no more reports, so its last state, an alarm perhaps, would
    // stay on show for good; the empty state clears it. Moving from one input to another keeps the
    // state until the new device reports.
    if (!input) this->ApplyStateReport(client, TVfhStateBits{});
    VfhStore(client, this);
}

template <class W>
void TVfhWirelessZoneT<W>::WriteInput(TObject* client, const TVfcDataContainer& value)
{
    auto* input = VfhMeta::Instance(value);
    SetInput(VfhMeta::Client(client), input ? static_cast<TVfhNativeDeviceItemInput*>(input) : nullptr);
}

template <class W>
TVfcEditor* TVfhWirelessZoneT<W>::InputEditor(TObject*, TObject* client, TObject* instance,
                                              const TVfcMetadataAttribute*)
{
    using TEditor = VfhWireless::TEditorExclusiveItem<W, typename W::Zone, TVfhNativeDeviceItemInput,
                                                      &TVfhWirelessZoneT::Input>;
    // The image ties the panel's inputs to the zones of their numbers: such
    // a zone has its input or a radio sensor's, never none.
    auto accept = +[](typename W::Zone* z, TVfhNativeDeviceItemInput* i) {
        // Inputs of other devices, which are those of radio sensors, fit any zone. An input of the
        // panel itself fits just the zone of the same number, and only up to PanelInputs: input 2
        // is offered to zone 2 and not to zone 5.
        if (i->Device != z->Device) return true;
        return z->Id <= W::PanelInputs && i->Id == z->Id;
    };
    auto* zone = static_cast<typename W::Zone*>(instance);
    const bool tied = zone->Id >= 1 && zone->Id <= W::PanelInputs;
    return TVfcEditorLookupInstanceMonitored::Create<TEditor>(client, instance,
                                                              tied ? std::string() : std::string(SVfhEmpty), accept);
}

template <class W>
bool TVfhWirelessZoneT<W>::OnRadioSensor() const
{
    // True only if there is an input and it sits on something other than the zone's own device. A
    // zone without an input therefore counts as not being on a radio sensor.
    return Input && Input->Device != this->Device;
}

template <class W>
bool TVfhWirelessZoneT<W>::OnPanelInput(TObject*, TObject* instance)
{
    auto* zone = static_cast<TVfhWirelessZoneT*>(instance);
    // Tells when a zone's number is locked. With 3 panel inputs, zone 2 on its own input, or with
    // no input at all, keeps its number; once a radio sensor feeds it, the number can be changed.
    // Zones past 3 are free in either case.
    return zone->Id >= 1 && zone->Id <= W::PanelInputs && !zone->OnRadioSensor();
}

namespace VfhWireless {
// A zone's number editor, whose range follows the zone's input: it stands
// only for the zones of the same range.
template <class W>
class TEditorZoneId : public TVfcEditorIntegerAttributeExclusive {
public:
    TEditorZoneId(TObject* client, TObject* instance, const TVfcMetadataAttribute& attribute)
        : TVfcEditorIntegerAttributeExclusive(client, instance, attribute, LowFor(instance), W::PanelZones,
                                              &instance->GetClassInfo())
    {
    }
    // The zones of the panel's inputs keep their numbers (the Id rule), and
    // no other zone of the panel's inputs takes one: the panel would tie it
    // to that input. A radio sensor's zone is tied through the sensor's own
    // byte, which names any zone: it takes a free number of those too.
    static std::int32_t LowFor(TObject* instance)
    {
        // With 3 panel inputs and 32 zones, a zone on a radio sensor may be numbered 1 to 32, any
        // other 4 to 32.
        return static_cast<typename W::Zone*>(instance)->OnRadioSensor() ? 1 : W::PanelInputs + 1;
    }
    bool CanValidateFor(TObject* instance) override
    {
        // An editor may be used for several zones during validation. Comparing the lower bound
        // keeps one made for a radio sensor's zone from judging a wired one, whose numbers start
        // later.
        return TVfcEditorIntegerAttributeExclusive::CanValidateFor(instance) && LowFor(instance) == Low();
    }
};
} // namespace VfhWireless

template <class W>
TVfcEditor* TVfhWirelessZoneT<W>::IdEditor(TObject*, TObject* client, TObject* instance,
                                           const TVfcMetadataAttribute* attribute)
{
    return TVfcEditorIntegerAttributeExclusive::Create<VfhWireless::TEditorZoneId<W>>(client, instance, *attribute);
}

template <class W>
void TVfhWirelessZoneT<W>::RegisterAttributes(TVfcMetadataClass* c)
{
    using T = TVfhWirelessZoneT<W>;
    TVfhPanelZoneT<W>::RegisterAttributes(c);
    // A family without inputs of its own has no tied zone numbers, so it keeps the number editor
    // the base class registered.
    if constexpr (W::PanelInputs > 0) {
        VfhMeta::Editor(c, "Id", TVfcAttributeEditorEvent::FromFunction<&T::IdEditor>());
        VfhMeta::FixedWhen<&T::OnPanelInput>(c, {"Id"});
    }
    VfcAttribute<&T::Input, &T::WriteInput>(
        *c, "Input", "Вход",
        {.Visualizer = std::make_unique<TVfhVisualizerItemFullCaption>(SVfhEmpty),
         .Reference = vfcRefClear});
    VfhMeta::Editor(c, "Input", TVfcAttributeEditorEvent::FromFunction<&T::InputEditor>());
    // A zone's number is unique among the zones, in a range its input's
    // device sets; an input is taken by one zone, the panel's own by the
    // zone of its number.
    c->ValidatedWith(W::Zone::StaticClassInfo(), {"Id", "Device", "Input"});
    c->ValidatedWith(TVfhNativeDeviceItemInput::StaticClassInfo());
    // No other rule of the zone reads its name: a name typed asks the name's
    // editor alone again (the panel's code-page rule reads every name).
    c->ReadByOwnRulesOnly({"Name"});
}

// ---------------------------------------------------------------- users

template <class W>
void TVfhWirelessUserT<W>::InitializeDefaults(TVfcStorageAbstractClient* client)
{
    TVfhPanelUserT<W>::InitializeDefaults(client);
    GrantRemoteRights();
    VfhStore(client, this);
    // A phone is made only for numbers the panel has room for, and only if the user has none, so
    // running the defaults again adds nothing. The second store call saves the link to it.
    if (!client || PhoneNumber || this->Id < 1 || this->Id > W::UsersWithPhones) return;
    PhoneNumber = client->AddInstance(std::make_unique<typename W::UserPhoneNumber>());
    VfhStore(client, this);
}

template <class W>
void TVfhWirelessUserT<W>::IdChanged(TVfcStorageAbstractClient* client)
{
    TVfhPanelUserT<W>::IdChanged(client);
    // Keeps the phone in step with the number. If phones exist for users 1 to 8, renumbering user
    // 12 to 5 adds a blank one, and renumbering 5 to 12 removes it when it is blank. A phone that
    // holds data is never thrown away here; it stays with the user, and PhoneNotKept then locks
    // its fields.
    const bool kept = this->Id >= 1 && this->Id <= W::UsersWithPhones;
    if (kept && !PhoneNumber) {
        PhoneNumber = client->AddInstance(std::make_unique<typename W::UserPhoneNumber>());
        client->UpdateInstance(this);
    } else if (!kept && PhoneNumber && PhoneNumber->HoldsNothing()) {
        // The link is cleared and the user stored before the phone is deleted, so at no moment
        // does a stored user point at a deleted object.
        auto* phone = PhoneNumber;
        PhoneNumber = nullptr;
        client->UpdateInstance(this);
        client->DeleteInstance(phone);
    }
}

namespace VfhWireless {
// A user's number editor, whose range follows the user's phone: it stands
// only for the users of the same range.
template <class W>
class TEditorUserId : public TVfcEditorIntegerAttributeExclusive {
public:
    TEditorUserId(TObject* client, TObject* instance, const TVfcMetadataAttribute& attribute)
        : TVfcEditorIntegerAttributeExclusive(client, instance, attribute, 1, HighFor(instance))
    {
    }
    static std::int32_t HighFor(TObject* instance)
    {
        const auto* user = static_cast<const typename W::User*>(instance);
        // Only a phone with something in it, held by a user within the phone range, narrows the
        // choice. With phones for 8 of 64 users, user 5 with a number typed in may move within 1
        // to 8, while with a blank phone he may move anywhere up to 64.
        const bool phoneHeld = user->Id >= 1 && user->Id <= W::UsersWithPhones && user->PhoneNumber &&
                               !user->PhoneNumber->HoldsNothing();
        return phoneHeld ? W::UsersWithPhones : W::OrdinaryUsers;
    }
    bool CanValidateFor(TObject* instance) override
    {
        return TVfcEditorIntegerAttributeExclusive::CanValidateFor(instance) && HighFor(instance) == High();
    }
};
} // namespace VfhWireless

template <class W>
TVfcEditor* TVfhWirelessUserT<W>::IdEditor(TObject*, TObject* client, TObject* instance,
                                           const TVfcMetadataAttribute* attribute)
{
    return TVfcEditorIntegerAttributeExclusive::Create<VfhWireless::TEditorUserId<W>>(client, instance, *attribute);
}

template <class W>
std::string TVfhWirelessUserT<W>::CheckCode(TVfcStorageAbstractClient* client, const typename W::User* user)
{
    // Returns the message for the code, empty when there is nothing to object to. Users without a
    // valid number, and those allowed to have no code, are passed over.
    if (user->Id < 1 || user->MayHaveNoCode()) return {};
    const std::size_t length = user->Code.size();
    // The administrator and the engineer may be left without a code too (a
    // blank panel holds none for them, and a code cleared is written blank);
    // only an ordinary user needs a code or a card.
    const bool special = user->Id > W::OrdinaryUsers;
    // A code that is begun must have at least six digits: "123" is refused for anyone. An empty
    // code passes for an ordinary user who has a card, and for the special users even without one.
    if ((length >= 1 && length < 6) || (user->Code.empty() && user->CardCode.empty() && !special))
        return VfhUserCodeLengthMessage();
    // Empty codes are left out of the comparison, or two users who rely on their cards would be
    // reported as having the same code. Users of other panels do not count.
    if (!user->Code.empty() &&
        VfhWireless::First<typename W::User>(client, [&](typename W::User* other) {
            return other != user && other->Device == user->Device && other->Code == user->Code;
        }))
        return SVfhUserCodeNotUnique;
    return {};
}

template <class W>
void TVfhWirelessUserT<W>::ValidateCardCode(TObject* client, TObject* instance, std::string& text)
{
    text.clear();
    auto* user = static_cast<typename W::User*>(instance);
    // Having no card is allowed and shared by many users, so it is not compared. A card in use by
    // another user of the same panel is reported on both, as each validates for itself.
    if (user->CardCode.empty()) return;
    if (VfhWireless::First<typename W::User>(VfhMeta::Client(client), [&](typename W::User* other) {
            return other != user && other->Device == user->Device && VfcSameText(other->CardCode, user->CardCode);
        }))
        text = SVfhUserCardCodeExists;
}

template <class W>
void TVfhWirelessUserT<W>::WriteCardCode(TObject* client, const TVfcDataContainer& value)
{
    std::string code = value.ToText(vfcTextDisplay);
    // Only the letters a to f are raised, so "00ab12cd34" is kept as "00AB12CD34". Other
    // characters are left as typed, for the editor's pattern to judge.
    for (char& ch : code)
        if (ch >= 'a' && ch <= 'f') ch = char(ch - 'a' + 'A');
    CardCode = std::move(code);
    VfhMeta::Client(client)->UpdateInstance(this);
}

namespace VfhWireless {
// Up to six digits, typed hidden; the code rule says how many are needed.
inline TVfcEditor* UserCodeEditor(TObject*, TObject*, TObject*, const TVfcMetadataAttribute*)
{
    return new TVfcEditorStringMasked("(\\d){1,6}", 0, 1);
}

template <class W>
TVfcEditor* UserControlKindEditor(TObject*, TObject*, TObject* instance, const TVfcMetadataAttribute*)
{
    auto* user = static_cast<typename W::User*>(instance);
    // The kinds of these two users are fixed, so each gets a list with a single entry: everything
    // for the administrator and nothing for the engineer. The other users may choose freely.
    if (user->Id == W::User::Admin) return SelectionLookup({vfhListAll});
    if (user->Id == W::User::Engineer) return SelectionLookup({vfhListNone});
    return VfhCreateSelectionTypeLookup();
}
} // namespace VfhWireless

template <class W>
void TVfhWirelessUserT<W>::RegisterAttributes(TVfcMetadataClass* c)
{
    using T = TVfhWirelessUserT<W>;
    using namespace VfhMeta;
    TVfhPanelUserT<W>::RegisterAttributes(c);
    // The panel keeps a card's ten digits, a shorter code with F digits after
    // it, which would come back as part of the code: the editor takes the
    // ten digits a card presents.
    auto* card = VfcAttribute<&T::CardCode, &T::WriteCardCode>(
        *c, "CardCode", "Код Proximity-карточки",
        {.Editor = new TVfcEditorStringMasked("[\\da-fA-F]{10}"),
         .Visualizer = std::make_unique<TVfhVisualizerHiddenCode>()});
    TVfcMetadataAttributeValidation::Create(*card, *c,
                                            TVfcAttributeValidationEvent::FromFunction<&T::ValidateCardCode>());
    Editor(c, "Id", TVfcAttributeEditorEvent::FromFunction<&T::IdEditor>());
    Editor(c, "Code", TVfcAttributeEditorEvent::FromFunction<&VfhWireless::UserCodeEditor>());
    Editor(c, "GroupsControlType", TVfcAttributeEditorEvent::FromFunction<&VfhWireless::UserControlKindEditor<W>>());
    Editor(c, "OutputsControlType", TVfcAttributeEditorEvent::FromFunction<&VfhWireless::UserControlKindEditor<W>>());
    VfcAttribute<&T::PhoneNumber>(*c, "PhoneNumber", "№ телефона (международный формат)",
                                  {.Reference = vfcRefOwnedClear});
    // Every user is written with the remote-control rights granted, and
    // shows them so (GrantRemoteRights).
    FixedWhen<&Always>(c, {"AllowRCArm", "AllowRCDisarm", "AllowRCOutputManagement"});
    SpecialUserNameFixed<T, W::OrdinaryUsers + 1>(c);
    // Codes and cards are unique among the panel's users; the range of a
    // user's number follows whether his phone holds anything.
    c->ValidatedWith(W::User::StaticClassInfo(), {"Id", "Device", "Code", "CardCode", "PhoneNumber"});
    c->ValidatedWith(W::UserPhoneNumber::StaticClassInfo());
    // Nor does any other rule of the user read his name.
    c->ReadByOwnRulesOnly({"Name"});
}

// ---------------------------------------------------------------- panel

template <class W>
void TVfhWirelessCommunicatorGsmT<W>::RegisterAttributes(TVfcMetadataClass* c)
{
    using T = TVfhWirelessCommunicatorGsmT<W>;
    // These two make a new editor at each call, so no two attributes share one object. Both server
    // ports and the cloud port follow the same range, and the three server names the same pattern
    // of up to 32 letters, digits, underscores, dots and hyphens.
    const auto port = [] { return TVfcEditorIntegerLine::CreateRange(1025, 65535); };
    const auto name = [] { return new TVfcEditorStringMasked("[\\w\\d\\.-]{1,32}"); };
    VfcAttribute<&T::CloudServerAddress>(*c, "CloudServerAddress", "Адрес облачного сервера",
                                         {.Editor = new TVfcEditorIPAddress()});
    VfcAttribute<&T::CloudServerName>(*c, "CloudServerName", "Доменное имя облачного сервера", {.Editor = name()});
    VfcAttribute<&T::CloudServerPort>(*c, "CloudServerPort", "Порт облачного сервера", {.Editor = port()});
    VfcAttribute<&T::Enabled>(*c, "Enabled", "GSM");
    VfcAttribute<&T::HeartBeatSendingType>(*c, "HeartBeatSendingType",
                                           "Отправка тестов на сервера (дублирование тестов)",
                                           {.Captions = {"Только на активный", "Одновременно"}});
    VfcAttribute<&T::InternetProtocol>(*c, "InternetProtocol", "Сетевой протокол", {.Captions = {"UDP", "TCP"}});
    VfcAttribute<&T::ReturningToPreviousSim>(*c, "ReturningToPreviousSim", "Возврат к SIM1 через час");
    VfcAttribute<&T::SendHeartBeatBeforeEvent>(*c, "SendHeartBeatBeforeEvent",
                                               "Отправка тестового перед отправкой события (атрибут пакета)");
    VfcAttribute<&T::ServerAddress1>(*c, "ServerAddress1", "Сервер 1: адрес", {.Editor = new TVfcEditorIPAddress()});
    VfcAttribute<&T::ServerAddress2>(*c, "ServerAddress2", "Сервер 2: адрес", {.Editor = new TVfcEditorIPAddress()});
    VfcAttribute<&T::ServerName1>(*c, "ServerName1", "Сервер 1: доменное имя", {.Editor = name()});
    VfcAttribute<&T::ServerName2>(*c, "ServerName2", "Сервер 2: доменное имя", {.Editor = name()});
    VfcAttribute<&T::Server1Port>(*c, "Server1Port", "Сервер 1: порт", {.Editor = port()});
    VfcAttribute<&T::Server2Port>(*c, "Server2Port", "Сервер 2: порт", {.Editor = port()});
    VfcAttribute<&T::Sim1>(*c, "Sim1", "SIM1", {.Reference = vfcRefOwned});
    VfcAttribute<&T::Sim2>(*c, "Sim2", "SIM2", {.Reference = vfcRefOwned});
    // The device keeps the period in 16 bits of seconds.
    VfcAttribute<&T::TestPeriodGprs>(*c, "TestPeriodGprs", "Тестовый период по GPRS",
                                     {.Editor = VfhDurationEditor(VfhSeconds(10), VfhSeconds(65535))});
    VfcAttribute<&T::WaitTimeout>(*c, "WaitTimeout", "Ожидание ответа",
                                  {.Editor = VfhDurationEditor(VfhSeconds(10), VfhSeconds(30))});
}

template <class W>
typename W::Panel* TVfhWirelessPanelT<W>::Create(TVfcStorageAbstractClient* client)
{
    return VfhStoreWithDefaults<typename W::Panel>(client, client);
}

template <class W>
void TVfhWirelessPanelT<W>::InitializeDefaults(TVfcStorageAbstractClient* client)
{
    TVfhNativeDevice::InitializeDefaults(client);
    if (!client) return;
    Battery = VfhWireless::OwnItem(client, this, Battery);
    // A communicator that is already there keeps its SIM cards and settings, so repeated defaults
    // do not replace them.
    if (!CommunicatorGsm) {
        CommunicatorGsm = client->AddInstance(std::make_unique<typename W::CommunicatorGsm>(client, 1, this));
        auto sim = [&](const char* caption, bool enabled) {
            auto card = std::make_unique<typename W::Sim>();
            card->Caption = caption;
            card->Enabled = enabled;
            // SIM1 is enabled and may therefore use GPRS. SIM2 starts disabled, and whether it may
            // use GPRS is a matter of the family.
            card->GprsAllowed = enabled || VfhWirelessSim2GprsAllowed<W>();
            return client->AddInstance(std::move(card));
        };
        CommunicatorGsm->Sim1 = sim("SIM1", true);
        CommunicatorGsm->Sim2 = sim("SIM2", false);
        VfhStore(client, CommunicatorGsm);
    }
    if (!EventsDelivery) {
        auto delivery = std::make_unique<typename W::EventsDelivery>();
        delivery->AlarmProtocol = W::DefaultProtocol;
        delivery->NonAlarmProtocol = W::DefaultProtocol;
        EventsDelivery = client->AddInstance(std::move(delivery));
    }
    Power = VfhWireless::OwnItem(client, this, Power);
    Tamper = VfhWireless::OwnItem(client, this, Tamper);
    if constexpr (requires { W::PanelOutputId; }) {
        // Only families with an output of the panel's own reach this. The duration is changed
        // after Create has returned the output, hence the separate update.
        if (!Output) {
            Output = W::Output::Create(client, this, W::PanelOutputId, std::string(), W::PanelOutputReaction);
            Output->Duration = VfhSeconds(10);
            client->UpdateInstance(Output);
        }
    }
    // The panel with its links is stored before the default users, group and zones are made, since
    // those refer to it.
    VfhStore(client, this);
    W::CreateDefaultItems(client, static_cast<typename W::Panel*>(this));
}

template <class W>
void VfhWirelessCreateDefaultItems(TVfcStorageAbstractClient* client, typename W::Panel* panel)
{
    // The loop relies on the special users' numbers forming an unbroken run from Admin to System;
    // a gap would create a user for a number that has no meaning.
    for (std::int32_t id = W::User::Admin; id <= W::User::System; ++id) W::User::Create(client, panel, id);
    // The group comes before the zones because each of them is created into it.
    typename W::Group* group = W::Group::Create(client, panel, 1);
    for (std::int32_t id = 1; id <= W::PanelZones; ++id) {
        const std::uint8_t type = TVfhPanelTables<W>::DefaultZoneType(id);
        typename W::Zone* zone = W::Zone::Create(client, group, id, type);
        if (type != VfhZoneTypeCorridor) continue;
        // The corridor zone took the common attributes of a no-delay zone
        // first, whose flags a type change keeps.
        auto* attributes = static_cast<typename W::ZoneAttributesCommon*>(zone->Attributes);
        attributes->AllowForcedArm = true;
        client->UpdateInstance(attributes);
    }
}

template <class W>
std::vector<typename W::Expansion*> VfhWirelessExpansionsOf(TVfcStorageAbstractClient* client,
                                                            const TVfhNativeDevice* panel)
{
    // Devices are matched by the identity of their Master, so panels in the same store do not mix.
    // The result is a separate list, which callers may loop over while they change the devices,
    // and its order is the store's, not that of the numbers.
    return VfhSelect<typename W::Expansion>(client, [&](typename W::Expansion* e) { return e->Master == panel; });
}

template <class W>
TVfhWirelessKindInfo VfhWirelessKindInfo(TVfhWirelessKind kind)
{
    // Joins three things: the class to create, the class whose instances share the numbers, and
    // the highest number. The first two differ when several models share one row, as a valve
    // sensor and a plain sensor do.
    auto info = [](const ClassInfo& cls, const ClassInfo& numbers, std::int32_t max) {
        return TVfhWirelessKindInfo{&cls, &numbers, max};
    };
    const ClassInfo& keyboards = W::Keyboard::StaticClassInfo();
    switch (kind) {
    case TVfhWirelessKind::KeyboardCorvand: return info(W::KeyboardCorvand::StaticClassInfo(), keyboards, W::Keypads);
    case TVfhWirelessKind::KeyboardMildrew: return info(W::KeyboardMildrew::StaticClassInfo(), keyboards, W::Keypads);
    case TVfhWirelessKind::Transmitter:
        return info(W::Transmitter::StaticClassInfo(), W::Transmitter::StaticClassInfo(), W::Transmitters);
    case TVfhWirelessKind::Pendant: return info(W::Pendant::StaticClassInfo(), W::Pendant::StaticClassInfo(), W::Pendants);
    case TVfhWirelessKind::Sensor:
        // A family may have a class of its own for ordinary sensors; if not, the common sensor
        // class is the one created. The numbers are counted over the common class in both cases.
        if constexpr (requires { typename W::SensorGeneric; })
            return info(W::SensorGeneric::StaticClassInfo(), W::SensorWireless::StaticClassInfo(), W::SensorsWireless);
        else
            return info(W::SensorWireless::StaticClassInfo(), W::SensorWireless::StaticClassInfo(),
                        W::SensorsWireless);
    case TVfhWirelessKind::SensorValve:
        if constexpr (requires { typename W::SensorValve; })
            return info(W::SensorValve::StaticClassInfo(), W::SensorWireless::StaticClassInfo(), W::SensorsWireless);
        break;
    case TVfhWirelessKind::SensorArmConfirmation:
        if constexpr (requires { typename W::SensorArmConfirmation; })
            return info(W::SensorArmConfirmation::StaticClassInfo(), W::SensorWireless::StaticClassInfo(),
                        W::SensorsWireless);
        break;
    case TVfhWirelessKind::Ethernet:
        if constexpr (requires { typename W::ExpansionVesprin; })
            return info(W::ExpansionVesprin::StaticClassInfo(), W::ExpansionVesprin::StaticClassInfo(),
                        W::EthernetModules);
        break;
    case TVfhWirelessKind::Wifi:
        if constexpr (requires { typename W::ExpansionQuilmet; })
            return info(W::ExpansionQuilmet::StaticClassInfo(), W::ExpansionQuilmet::StaticClassInfo(),
                        W::WifiModules);
        break;
    case TVfhWirelessKind::None: break;
    }
    // Reached for no kind and for kinds the family does not have. The empty result has no classes,
    // and callers test for that before they use it.
    return {};
}

template <class W>
std::int32_t VfhWirelessFreeId(TVfcStorageAbstractClient* client, const TVfhNativeDevice* panel,
                               TVfhWirelessKind kind)
{
    const TVfhWirelessKindInfo info = VfhWirelessKindInfo<W>(kind);
    // A kind the family lacks has no free number, which 0 expresses just like a full range; real
    // numbers start at 1.
    if (!info.NumberClass) return 0;
    std::vector<bool> taken(std::size_t(info.MaxId) + 1, false);
    // Looks at the whole numbering class and not just the kind asked for, so a new valve sensor
    // does not take an ordinary sensor's number. Numbers outside the range are ignored, which also
    // protects the vector.
    for (auto* expansion : VfhWirelessExpansionsOf<W>(client, panel))
        if (expansion->InheritsFrom(*info.NumberClass) && expansion->Id >= 1 && expansion->Id <= info.MaxId)
            taken[std::size_t(expansion->Id)] = true;
    // Gaps are filled first: with 1, 2 and 4 taken the answer is 3.
    for (std::int32_t id = 1; id <= info.MaxId; ++id)
        if (!taken[std::size_t(id)]) return id;
    return 0;
}

template <class W>
void VfhWirelessResetStates(TVfcStorageAbstractClient* client, typename W::Panel* panel)
{
    for (auto* expansion : VfhWirelessExpansionsOf<W>(client, panel)) expansion->ResetStates(client);
}

template <class W>
void TVfhWirelessPanelT<W>::ResetStates(TVfcStorageAbstractClient* client)
{
    TVfhNativeDevice::ResetStates(client);
    VfhWirelessResetStates<W>(client, static_cast<typename W::Panel*>(this));
}

template <class W>
void VfhWirelessApplyDeviceAnnounce(TVfcStorageAbstractClient* client, typename W::Panel* panel,
                                    const TVfhNativeMcDeviceAnnouncement& announcement)
{
    VFC_ASSERT(client && panel);
    // Without a serial the announcement cannot be matched to a device, so it is dropped, states
    // included.
    if (!(announcement.Flags & TVfhNativeMcDeviceAnnouncement::HasSerial)) return;
    std::array<std::uint8_t, 6> address{};
    std::copy_n(announcement.Serial.begin(), address.size(), address.begin());
    const std::string serial = MacAddressToText(address);
    // The search compares text, so stored serials have to be in the spelling MacAddressToText
    // gives. The panel is part of the match because another panel in the store may know the same
    // device.
    typename W::Expansion* found = VfhWireless::First<typename W::Expansion>(
        client, [&](typename W::Expansion* e) { return e->Master == panel && e->Serial == serial; });
    std::uint8_t typeCode = 0;
    TVfhWirelessKind kind = TVfhWirelessKind::None;
    // A new device is made only while the panel is registering and the address is one the type
    // table knows. At other times an unknown serial leaves found null, and the announcement ends
    // without effect further down.
    if (!found && panel->HasState(VfhStateRegistering) &&
        VfhWirelessAddressKind(address, W::TypeCodes, typeCode, kind)) {
        const TVfhWirelessKindInfo info = VfhWirelessKindInfo<W>(kind);
        found = VfcInTransaction(*client, [&]() -> typename W::Expansion* {
            // A kind whose every number is taken makes nothing.
            if (!info.Class || VfhWirelessFreeId<W>(client, panel, kind) == 0) return nullptr;
            TVfcInstanceFactory factory(client, *info.Class);
            factory.AddAttributeDefinition("Master", TVfcDataAccessorInstance::FromValue(panel));
            factory.AddAttributeDefinition("TypeId", TVfcDataAccessorOrdinal16U::FromValue(typeCode));
            factory.Prepare();
            std::unique_ptr<TObject> taken = factory.ExtractInstanceForced();
            VFC_ASSERT(taken);
            // The pointer is taken before ownership moves to the store, as the unique_ptr is empty
            // afterwards. The serial is set before the device is added, since the defaults put a
            // made-up serial where they find none.
            auto* device = static_cast<typename W::Expansion*>(taken.get());
            device->Serial = serial;
            client->AddInstance(std::move(taken));
            TVfcInstanceFactory::InitializeAddedInstance(client, device);
            // The factory's corrections give the device its number; its type
            // and address are the device's own. A type its editor does not
            // offer stays, with the editor's message, for the technician to
            // settle: a silent change would be written to the panel, and a
            // changed address would no longer be the device registered.
            if (device->TypeId != typeCode) device->SetTypeId(client, typeCode);
            // This test has to follow SetTypeId: for a sensor that call runs CreateItems, which
            // can replace a serial that does not suit the type. The announced address is what
            // later announcements are matched by, so it is put back.
            if (device->Serial != serial) {
                device->Serial = serial;
                client->UpdateInstance(device);
            }
            // Comes after the defaults and the type are settled, because a sensor looks here for a
            // free zone to tie its input to, and that input must already be the final one.
            device->ApplyDeviceAnnounce(client, announcement);
            return device;
        });
    }
    // Known and newly registered devices come together here. States are applied just if the
    // announcement carries them; each device kind then picks the reports meant for it.
    if (!found || !(announcement.Flags & TVfhNativeMcDeviceAnnouncement::HasStates) || announcement.States.empty())
        return;
    VfcInTransaction(*client, [&] {
        for (const TVfhNativeMcSourceState& state : announcement.States) found->ApplySourceState(client, state);
    });
}

template <class W>
void TVfhWirelessPanelT<W>::ApplyDeviceAnnounce(TVfcStorageAbstractClient* client,
                                                const TVfhNativeMcDeviceAnnouncement& announcement)
{
    TVfhNativeDevice::ApplyDeviceAnnounce(client, announcement);
    VfhWirelessApplyDeviceAnnounce<W>(client, static_cast<typename W::Panel*>(this), announcement);
}

template <class W>
void TVfhWirelessPanelT<W>::ValidateSerial(TObject*, TObject* instance, std::string& text)
{
    text.clear();
    const std::string& serial = static_cast<TVfhWirelessPanelT*>(instance)->Serial;
    if (serial.empty()) return;
    std::array<std::uint8_t, 6> address{};
    const TVfhMacParse parsed = ParseMacAddress(address, serial);
    // An empty serial was accepted above. Here a text that is not an address is refused, and so is
    // one that parses to six bytes of FF.
    if (parsed == vfhMacMalformed ||
        (parsed == vfhMacParsed && std::all_of(address.begin(), address.end(), [](auto b) { return b == 0xFF; })))
        text = SVfhSerialInvalid;
}

template <class W>
void TVfhWirelessPanelT<W>::ValidateRemoteUserCode(TObject*, TObject* instance, std::string& text)
{
    text.clear();
    if (TVfcDataAccessorString::Utf16Length(static_cast<TVfhWirelessPanelT*>(instance)->RemoteUserCode) != 6)
        text = VfhUserCodeLengthMessage();
}

template <class W>
void TVfhWirelessPanelT<W>::ValidateFirmwareUpdateUrl(TObject*, TObject* instance, std::string& text)
{
    text.clear();
    const std::string& url = static_cast<TVfhWirelessPanelT*>(instance)->FirmwareUpdateUrl;
    TVfcUrl parsed;
    if (!VfcSameText(url, "ftp://") && !TVfcUrl::Parse(url, parsed)) text = SVfhFtpUrlInvalid;
}

namespace VfhWireless {
// Whether the page holds every character of the text (NotHeld finds none).
// The panel's code-page rule asks it of every name at each validation of the
// panel, which an edit of any name brings: a character is looked up among
// those the page was found to hold rather than encoded and decoded again.
// What is not found there, or is not well-formed UTF-8, is asked as NotHeld
// asks it, so both answer alike for any text.
inline bool PageHolds(std::string_view text, int codePage)
{
    // A bit for each character of the first plane, by page index.
    using TPlane = std::array<std::uint64_t, 0x10000 / 64>;
    // Built once, on the first call, for the three pages, and shared by later calls. Only the
    // upper 128 bytes of a page are decoded, as the loop below passes printable ASCII without
    // looking it up.
    static const auto pages = [] {
        std::array<TPlane, 3> held{};
        for (std::size_t index = 0; index < held.size(); ++index) {
            const int page = CodePageByIndex(static_cast<int>(index));
            for (int byte = 0x80; byte <= 0xFF; ++byte) {
                const std::string character = DecodeCodePageText(page, std::string(1, char(byte)));
                // Keeps to characters of two or three UTF-8 bytes, which always lie in the first
                // plane and so fit the table. NotHeld has the last word on whether a character
                // counts as held, so the table cannot admit one that it would refuse.
                if (character.size() < 2 || character.size() > 3 ||
                    !TVfhEditorCodePageText::NotHeld(character, page).empty())
                    continue;
                const auto* b = reinterpret_cast<const unsigned char*>(character.data());
                const char32_t point = character.size() == 2
                                           ? char32_t((b[0] & 0x1F) << 6 | (b[1] & 0x3F))
                                           : char32_t((b[0] & 0x0F) << 12 | (b[1] & 0x3F) << 6 | (b[2] & 0x3F));
                // The upper bits of the code point choose the 64-bit word and the low six the bit
                // in it. For Ж, bytes D0 96, the point is 0x10 << 6 | 0x16 = 0x416, which is bit
                // 22 of word 16.
                held[index][point >> 6] |= std::uint64_t{1} << (point & 63);
            }
        }
        return held;
    }();
    // The page number has to be one of the three known ones, as its index is used without a check.
    const TPlane& held = pages[static_cast<std::size_t>(CodePageToIndex(codePage))];
    const auto* b = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    for (std::size_t i = 0; i < size;) {
        const unsigned char lead = b[i];
        // Printable ASCII is passed at once, which covers most of a plain name. Control characters
        // and 0x7F are not assumed to be held and go to NotHeld below.
        if (lead >= 0x20 && lead < 0x7F) {
            ++i;
            continue;
        }
        // A two- or three-byte character of the page's, well formed and in
        // its shortest form, as the page's own decoding spells it.
        char32_t point = 0;
        std::size_t length = 0;
        // Leads C0 and C1 are left out because they could start nothing but overlong forms. The
        // bounds test on i precedes the read of the following byte, so a text cut off in the
        // middle of a character is not read past its end.
        if (lead >= 0xC2 && lead < 0xE0 && i + 1 < size && (b[i + 1] & 0xC0) == 0x80) {
            point = char32_t((lead & 0x1F) << 6 | (b[i + 1] & 0x3F));
            length = 2;
        } else if (lead >= 0xE0 && lead < 0xF0 && i + 2 < size && (b[i + 1] & 0xC0) == 0x80 &&
                   (b[i + 2] & 0xC0) == 0x80) {
            point = char32_t((lead & 0x0F) << 12 | (b[i + 1] & 0x3F) << 6 | (b[i + 2] & 0x3F));
            // A three-byte form below 0x800 is overlong: E0 80 96 would give 0x16. Its length
            // stays 0, so it is not looked up and goes to NotHeld instead.
            if (point >= 0x800) length = 3;
        }
        if (length && (held[point >> 6] >> (point & 63) & 1)) {
            i += length;
            continue;
        }
        // At the first character the table cannot vouch for, the rest of the text from there is
        // handed to NotHeld and its answer is final. What came before has already been found to be
        // held.
        return TVfhEditorCodePageText::NotHeld(std::string(text.substr(i)), codePage).empty();
    }
    return true;
}

// The names of the panel's items of T that the page cannot hold, quoted, by
// number.
template <class W, class T, class Test>
void NamesNotHeld(TVfcStorageAbstractClient* client, const TVfhNativeDevice* panel, int codePage, Test&& counted,
                  std::vector<std::string>& names)
{
    // The page is asked first: it holds nearly every name.
    std::vector<T*> items;
    for (TObject* instance : client->GetInstances(T::StaticClassInfo())) {
        if (!instance->InheritsFrom(T::StaticClassInfo())) continue;
        auto* item = static_cast<T*>(instance);
        if (!PageHolds(item->Name, codePage) && ManagedBy<W>(item) == panel && counted(item)) items.push_back(item);
    }
    // Sorted by the number through the panel, so items on radio devices come in the order a user
    // sees them. The names are added to those already in the list, so the calls for groups, zones,
    // outputs and users build one message.
    std::sort(items.begin(), items.end(), [](T* a, T* b) { return LogicalId<W>(a) < LogicalId<W>(b); });
    for (T* item : items) names.push_back("\"" + item->Name + "\"");
}
} // namespace VfhWireless

template <class W>
void TVfhWirelessPanelT<W>::ValidateCodePage(TObject* client, TObject* instance, std::string& text)
{
    text.clear();
    auto* panel = static_cast<TVfhWirelessPanelT*>(instance);
    TVfcStorageAbstractClient* store = VfhMeta::Client(client);
    if (!store) return;
    // The panel's CodePage is an index into the supported pages; from here on the real page number
    // is used, also in the message.
    const int page = CodePageByIndex(panel->CodePage);
    const auto every = [](auto*) { return true; };
    std::vector<std::string> names;
    VfhWireless::NamesNotHeld<W, typename W::Group>(store, panel, page, every, names);
    VfhWireless::NamesNotHeld<W, typename W::Zone>(store, panel, page, every, names);
    VfhWireless::NamesNotHeld<W, typename W::Output>(store, panel, page, every, names);
    // A special user's name is its caption, written as no name where the
    // page cannot hold it (a read shows the caption again): nothing is lost.
    VfhWireless::NamesNotHeld<W, typename W::User>(
        store, panel, page, [](typename W::User* u) { return u->Id <= W::OrdinaryUsers; }, names);
    if (names.empty()) return;
    // Said once for them all, on the choice that made them so: each name
    // keeps what was typed until the technician renames it or chooses
    // another page.
    text = "Названия с символами, которых нет в кодовой странице прибора (" + std::to_string(page) + "): ";
    // The comma goes before each name but the first, so two names read "Холл", "Кухня" within the
    // message, each in the quotes NamesNotHeld put round it.
    for (std::size_t i = 0; i < names.size(); ++i) text += (i ? ", " : "") + names[i];
    text += "; панель запишет вместо этих символов пробелы";
}

template <class W>
void TVfhWirelessPanelT<W>::WriteFirmwareUpdateUrl(TObject* client, const TVfcDataContainer& value)
{
    // The field has no room for what the address says twice or leaves to
    // a default (an empty path, ":21"): the address shows as the panel
    // keeps it, and a read gives back what the screen showed.
    FirmwareUpdateUrl = VfhFirmwareLocation::AsKept(value.ToText(vfcTextDisplay));
    VfhMeta::Client(client)->UpdateInstance(this);
}

namespace VfhWireless {
// Groups or outputs of the panel, by number, with "<Пусто>".
template <class W, class Target>
class TEditorPanelChoice : public TVfcEditorLookupInstanceMonitored {
public:
    using TAccept = bool (*)(Target*);
    TEditorPanelChoice(TObject* client, TObject* panel, TAccept accept = nullptr)
        : TVfcEditorLookupInstanceMonitored(client, &Target::StaticClassInfo(), SVfhEmpty, 1, panel, true),
          FAccept(accept)
    {
    }
    // Sorting by LogicalId places outputs of radio devices in one row by their number through the
    // panel, where their own Ids would repeat.
    std::int32_t GetItemOrder(TObject* instance) override { return LogicalId<W>(static_cast<Target*>(instance)); }
    bool AcceptInstance(TObject* instance) override
    {
        auto* target = static_cast<Target*>(instance);
        // Instance() is the panel being edited, and targets on its radio devices belong to it as
        // well. Without an accept function each of them is offered.
        return ManagedBy<W>(target) == Instance() && (!FAccept || FAccept(target));
    }

private:
    TAccept FAccept;
};
} // namespace VfhWireless

template <class W>
TVfcEditor* TVfhWirelessPanelT<W>::ArmConfirmationOutputEditor(TObject*, TObject* client, TObject* instance,
                                                               const TVfcMetadataAttribute*)
{
    using TEditor = VfhWireless::TEditorPanelChoice<W, typename W::Output>;
    // Outputs with reaction 13 or 14 are left out of the choice as well, since an output set to
    // the valve or switched off cannot also sound the confirmation.
    return TVfcEditorLookupInstanceMonitored::Create<TEditor>(
        client, instance, +[](typename W::Output* o) {
            // The arm-confirmation sensor's output already confirms arming.
            return o->ReactionType != 13 && o->ReactionType != 14 &&
                   !VfhWireless::IsOnDeviceOfType(o, W::ArmConfirmationSensorType);
        });
}

template <class W>
TVfcEditor* TVfhWirelessPanelT<W>::ArmGroupByCallEditor(TObject*, TObject* client, TObject* instance,
                                                        const TVfcMetadataAttribute*)
{
    return TVfcEditorLookupInstanceMonitored::Create<VfhWireless::TEditorPanelChoice<W, typename W::Group>>(client,
                                                                                                       instance);
}

template <class W>
TVfcEditor* TVfhWirelessPanelT<W>::TriggerOutputByCallEditor(TObject*, TObject* client, TObject* instance,
                                                             const TVfcMetadataAttribute*)
{
    return TVfcEditorLookupInstanceMonitored::Create<VfhWireless::TEditorPanelChoice<W, typename W::Output>>(client,
                                                                                                        instance);
}

template <class W>
void TVfhWirelessPanelT<W>::RegisterAttributes(TVfcMetadataClass* c)
{
    using T = TVfhWirelessPanelT<W>;
    using namespace VfhMeta;
    const std::vector<std::string> confirmation{"После отправки события", "После подтверждения от ПЦО"};
    VfcAttribute<&T::Ac220LossTimeout>(*c, "Ac220LossTimeout", "Таймаут отсутствия сети 220В",
                                       {.Editor = VfhDurationEditor(VfhSeconds(0), VfhMinutes(250), VfhMinutes(1))});
    VfcAttribute<&T::AlarmEventCounterResetTime>(*c, "AlarmEventCounterResetTime",
                                                 "Время сброса счётчиков тревожных событий",
                                                 {.Editor = VfhDurationEditor(VfhMinutes(0), VfhMinutes(250))});
    VfcAttribute<&T::ArmConfirmationOutput>(
        *c, "ArmConfirmationOutput", "Подтверждение постановки сиреной",
        {.Visualizer = std::make_unique<TVfcMetadataAttributeVisualizerInstance>(SVfhEmpty),
         .Reference = vfcRefClear});
    Editor(c, "ArmConfirmationOutput", TVfcAttributeEditorEvent::FromFunction<&T::ArmConfirmationOutputEditor>());
    VfcAttribute<&T::ArmConfirmationType>(*c, "ArmConfirmationType", "Подтверждение постановки",
                                          {.Captions = confirmation});
    VfcAttribute<&T::ArmGroupByCall>(
        *c, "ArmGroupByCall", "Постановка группы звонком с обрывом",
        {.Visualizer = std::make_unique<TVfcMetadataAttributeVisualizerInstance>(SVfhEmpty),
         .Reference = vfcRefClear});
    Editor(c, "ArmGroupByCall", TVfcAttributeEditorEvent::FromFunction<&T::ArmGroupByCallEditor>());
    VfcAttribute<&T::Battery>(*c, "Battery", "Аккумулятор", {.Reference = vfcRefOwned});
    VfcAttribute<&T::BellControl>(*c, "BellControl", "Контроль сирены");
    VfcAttribute<&T::CancelAlarmAutomatically>(*c, "CancelAlarmAutomatically", "Автоотмена тревоги");
    // The attribute stores the position of the chosen caption, and ValidateCodePage hands that to
    // CodePageByIndex. The captions must therefore stay in the order that function uses.
    auto* codePage = VfcAttribute<&T::CodePage>(*c, "CodePage", "Кодовая страница",
                                                {.Captions = {"Центральноевропейская (1250)", "Кириллическая (1251)",
                                                              "Западноевропейская (1252)"}});
    TVfcMetadataAttributeValidation::Create(*codePage, *c,
                                            TVfcAttributeValidationEvent::FromFunction<&T::ValidateCodePage>());
    VfcAttribute<&T::CommunicatorGsm>(*c, "CommunicatorGsm", "Коммуникация", {.Reference = vfcRefOwned});
    VfcAttribute<&T::EventOverflowCounter>(*c, "EventOverflowCounter", "Значение счётчика переполнения событий",
                                           {.Editor = TVfcEditorIntegerLine::CreateRange(0, 99)});
    VfcAttribute<&T::EventsDelivery>(*c, "EventsDelivery", "Доставка извещений", {.Reference = vfcRefOwned});
    VfcAttribute<&T::FastExitAllowed>(*c, "FastExitAllowed", "Режим \"Быстрый выход\"");
    // The two tests are nested on purpose: the first asks whether the family defines the constant
    // at all, and just then may the second read its value. Joined into one condition, a family
    // without the constant would not compile.
    if constexpr (requires { W::FirmwareUpdateCheck; }) {
        if constexpr (W::FirmwareUpdateCheck)
            VfcAttribute<&T::FirmwareUpdateCheckPeriod>(
                *c, "FirmwareUpdateCheckPeriod", "Период автоскачивания микропрограммы",
                {.Editor = VfhDurationEditor(VfhMinutes(0), VfhMinutes(65535))});
    }
    auto* url = VfcAttribute<&T::FirmwareUpdateUrl, &T::WriteFirmwareUpdateUrl>(*c, "FirmwareUpdateUrl",
                                                    "ftp-адрес автоскачивания микропрограммы",
                                                    {.Editor = new TVfhEditorCodePageText(122, SystemAnsiCodePage, "ftp://")});
    // (The field holds 128 bytes: the scheme and up to 122 characters.)
    TVfcMetadataAttributeValidation::Create(
        *url, *c, TVfcAttributeValidationEvent::FromFunction<&T::ValidateFirmwareUpdateUrl>());
    VfcAttribute<&T::FullExitTimeout>(*c, "FullExitTimeout", "Полный отсчёт задержки на выход");
    // Only a panel with inputs of its own has their terminal resistors.
    if constexpr (W::PanelInputs > 0)
        VfcAttribute<&T::InputTerminalResistanceType>(*c, "InputTerminalResistanceType", "Оконечные сопротивления",
                                                      {.Captions = {"Одно", "Два"}});
    VfcAttribute<&T::KeyboardAlarmSoundDuration>(*c, "KeyboardAlarmSoundDuration",
                                                 "Продолжительность звуковой сигнализации тревог на клавиатуре",
                                                 {.Editor = VfhDurationEditor(VfhSeconds(0), VfhSeconds(250))});
    VfcAttribute<&T::NearAlarmEventEnabled>(*c, "NearAlarmEventEnabled", "Предтревога по зоне с задержкой");
    if constexpr (requires { W::PanelOutputId; })
        VfcAttribute<&T::Output>(*c, "Output", "Выход", {.Reference = vfcRefOwned});
    VfcAttribute<&T::Power>(*c, "Power", "БП 220В", {.Reference = vfcRefOwned});
    VfcAttribute<&T::PowerCheckMode>(*c, "PowerCheckMode", "Контроль питания",
                                     {.Captions = {"Не производится", "PSU", "+E1 +E2"}});
    VfcAttribute<&T::RearmAfterRemoteControlDisarm>(*c, "RearmAfterRemoteControlDisarm",
                                                    "Перепостановка при удаленном снятии или с ПДУ");
    // Written as packed digits: a code of fewer than six digits would come
    // back padded, so six are required. The editor refuses anything else
    // where it is typed; a stored code from a file that holds anything else
    // is its validation message (which keeps it from the panel), not a file
    // that does not open.
    auto* code = VfcAttribute<&T::RemoteUserCode>(*c, "RemoteUserCode", "Код SMS-пользователей");
    TVfcMetadataAttributeEditorStatic::Create(*code, *c, new TVfhEditorDigitsCode(6));
    TVfcMetadataAttributeValidation::Create(*code, *c,
                                            TVfcAttributeValidationEvent::FromFunction<&T::ValidateRemoteUserCode>());
    VfcAttribute<&T::RestoreEventsOnAlarmCancelEnabled>(*c, "RestoreEventsOnAlarmCancelEnabled",
                                                        "Отправка восстановлений после отмены тревоги");
    VfcAttribute<&T::SensorTroublesSendDelay>(*c, "SensorTroublesSendDelay",
                                              "Время непрохождения тестового периода от беспроводных датчиков",
                                              {.Editor = VfhDurationEditor(VfhSeconds(0), VfhMinutes(10), VfhMinutes(1))});
    VfcAttribute<&T::SmsEnabled>(*c, "SmsEnabled", "SMS доступ (извещения, управление с мобильного телефона)");
    VfcAttribute<&T::SmsDailyLimit>(*c, "SmsDailyLimit", "Лимит отправки SMS в день",
                                    {.Editor = TVfcEditorIntegerLine::CreateRange(0, 255)});
    VfcAttribute<&T::SmsDisarmProtected>(*c, "SmsDisarmProtected", "Необходимость звонка перед командой снятия");
    VfcAttribute<&T::SmsLanguage>(*c, "SmsLanguage", "Язык SMS-сообщений",
                                  {.Captions = {"Русский", "Английский", "Транслитерация", "Украинский"}});
    VfcAttribute<&T::SystemEventCounterEnabled>(*c, "SystemEventCounterEnabled",
                                                "Включить счетчик для системных событий");
    VfcAttribute<&T::SystemEventCounterResetTime>(*c, "SystemEventCounterResetTime",
                                                  "Время сброса счётчиков системных событий",
                                                  {.Editor = VfhDurationEditor(VfhMinutes(0), VfhMinutes(250), VfhMinutes(10))});
    VfcAttribute<&T::Tamper>(*c, "Tamper", "Тампер", {.Reference = vfcRefOwned});
    VfcAttribute<&T::TestAlarmConfirmationType>(*c, "TestAlarmConfirmationType", "Подтверждение проверочной тревоги",
                                                {.Captions = confirmation});
    // The device keeps the timeout in one byte of seconds.
    VfcAttribute<&T::TestAlarmTimeout>(*c, "TestAlarmTimeout", "Ожидание сработки проверочной тревоги",
                                       {.Editor = VfhDurationEditor(VfhSeconds(10), VfhSeconds(255))});
    VfcAttribute<&T::TestPeriodGsm>(*c, "TestPeriodGsm", "Тестовый период по GSM",
                                    {.Editor = VfhDurationEditor(VfhSeconds(0), VfhMinutes(5999), VfhMinutes(1))});
    VfcAttribute<&T::TriggerOutputByCall>(
        *c, "TriggerOutputByCall", "Активирование выхода звонком с обрывом",
        {.Visualizer = std::make_unique<TVfcMetadataAttributeVisualizerInstance>(SVfhEmpty),
         .Reference = vfcRefClear});
    Editor(c, "TriggerOutputByCall", TVfcAttributeEditorEvent::FromFunction<&T::TriggerOutputByCallEditor>());
    // Serial is not registered in this method; just the panel's own check is added to the
    // attribute that is already there, which is why it is looked up by name.
    TVfcMetadataAttributeValidation::Create(*c->GetAttributeByName("Serial"), *c,
                                            TVfcAttributeValidationEvent::FromFunction<&T::ValidateSerial>());
}

// ---------------------------------------------------------------- registration

// The metadata of the item classes every radio family names alike: the
// group and its links, outputs with their reactions, phone numbers, users
// and zones.
namespace VfhWireless {
// The panel keeps the phone numbers of its first users only: one of a user
// renumbered past them stays in the file but never reaches the panel.
template <class W>
bool PhoneNotKept(TObject* client, TObject* instance)
{
    // A phone has no link back to its user, so the user is found by searching for the one that
    // points at it. A phone nobody points at counts as kept and stays editable.
    auto* user = First<typename W::User>(VfhMeta::Client(client),
                                         [&](typename W::User* u) { return u->PhoneNumber == instance; });
    return user && (user->Id < 1 || user->Id > W::UsersWithPhones);
}

template <class W>
void UserPhoneNumberAttributes(TVfcMetadataClass* c)
{
    W::UserPhoneNumber::RegisterAttributes(c);
    VfhMeta::FixedWhen<&PhoneNotKept<W>>(
        c, {"Number", "AlarmCallBreak", "SendEventsAlarmRestore", "SendEventsArmDisarm", "SendEventsSystem",
            "SmsArmAllowed", "SmsDisarmAllowed", "SmsManagementAllowed", "SmsGetStateAllowed"});
    // Whether the panel keeps the phone is its user's number.
    c->ValidatedWith(W::User::StaticClassInfo(), {"Id", "PhoneNumber"});
}
} // namespace VfhWireless

template <class W>
void VfhWirelessRegisterItemsMetadata(TVfcMetadataCatalogue& catalogue)
{
    using namespace VfhMeta;
    // The classes a configuration holds many of are validated alone: their
    // rules name the other instances they look at where they are declared.
    // A group's rules look at the other items' numbers (its number is unique
    // among the groups and among the items of its device) and at the panel's
    // code page (its name).
    constexpr std::uint32_t alone = vfcMetaClassValidatedAlone;
    Class<typename W::Group, &W::Group::RegisterAttributes>(catalogue, "Раздел", alone);
    // RegisterAttributes is taken from the family's own class names, so a family that declares its
    // own version has that one registered here.
    Class<typename W::GroupsLinkage, &W::GroupsLinkage::RegisterAttributes>(catalogue, "Назначение ведущего раздела");
    Class<typename W::Output, &W::Output::RegisterAttributes>(catalogue, "Выход");
    Class<typename W::OutputReactionGroup, &W::OutputReactionGroup::RegisterAttributes>(catalogue,
                                                                                        "Реакция на разделы");
    Class<typename W::OutputReactionTrouble, &W::OutputReactionTrouble::RegisterAttributes>(
        catalogue, "Реакция на неисправности");
    Class<typename W::OutputReactionZone, &W::OutputReactionZone::RegisterAttributes>(catalogue, "Реакция на зоны");
    Class<typename W::PhoneNumberCallback, &W::PhoneNumberCallback::RegisterAttributes>(catalogue,
                                                                                        "Номер для обратных команд");
    Class<typename W::PhoneNumberGsm, &W::PhoneNumberGsm::RegisterAttributes>(catalogue, "GSM номер");
    Class<typename W::User, &W::User::RegisterAttributes>(catalogue, "Хозорган", alone);
    Class<typename W::UserGroupControl, &W::UserGroupControl::RegisterAttributes>(
        catalogue, "Назначение раздела хозоргану", alone);
    Class<typename W::UserOutputControl, &W::UserOutputControl::RegisterAttributes>(
        catalogue, "Назначение выхода хозоргану", alone);
    Class<typename W::UserPhoneNumber, &VfhWireless::UserPhoneNumberAttributes<W>>(
        catalogue, "Пользовательский номер телефона", alone);
    Class<typename W::Zone, &W::Zone::RegisterAttributes>(catalogue, "Зона", alone);
    Class<typename W::ZoneAttributes, &NoAttributes>(catalogue, "Атрибуты зоны", alone);
    Class<typename W::ZoneAttributesArm, &W::ZoneAttributesArm::RegisterAttributes>(
        catalogue, "Атрибуты зоны постановки/снятия", alone);
    Class<typename W::ZoneAttributesCommon, &W::ZoneAttributesCommon::RegisterAttributes>(
        catalogue, "Атрибуты обычной зоны", alone);
}

// The class icon ids of a radio family's model.
template <class W>
void VfhWirelessRegisterIcons()
{
    // Each id is the common prefix followed by the word, for example
    // "Vek.Hardware.Presentation.Common.Settings" for the panel. Several classes may share a word,
    // as groups and the links to them do.
    auto icon = [](const ClassInfo& cls, const char* word) {
        TVfaClassIconIds::Register(cls, std::string("Vek.Hardware.Presentation.Common.") + word);
    };
    icon(W::Panel::StaticClassInfo(), "Settings");
    icon(W::EventsDelivery::StaticClassInfo(), "Bell");
    icon(W::Expansion::StaticClassInfo(), "Modules");
    icon(W::Keyboard::StaticClassInfo(), "ModuleKeyboards");
    if constexpr (requires { typename W::ExpansionEthernet; })
        icon(W::ExpansionEthernet::StaticClassInfo(), "ModuleEthernet");
    // The radio devices and the repeaters show the radio link; a sensor,
    // key fob or keypad its own kind.
    icon(W::ExpansionWireless::StaticClassInfo(), "Wifi");
    icon(W::Transmitter::StaticClassInfo(), "Wifi");
    icon(W::CommunicatorGsm::StaticClassInfo(), "ModuleGsmGprs");
    icon(W::SensorWireless::StaticClassInfo(), "Sensors");
    icon(W::Pendant::StaticClassInfo(), "RemoteControls");
    icon(W::PendantButton::StaticClassInfo(), "RemoteControlKey");
    icon(W::Group::StaticClassInfo(), "Groups");
    icon(W::GroupsLinkage::StaticClassInfo(), "Groups");
    icon(W::Output::StaticClassInfo(), "Outputs");
    icon(W::OutputReactionGroup::StaticClassInfo(), "Groups");
    icon(W::OutputReactionTrouble::StaticClassInfo(), "Outputs");
    icon(W::OutputReactionZone::StaticClassInfo(), "Zones");
    icon(W::PhoneNumberCallback::StaticClassInfo(), "PhoneNumbers");
    icon(W::PhoneNumberGsm::StaticClassInfo(), "PhoneNumbers");
    icon(W::User::StaticClassInfo(), "Users");
    icon(W::UserGroupControl::StaticClassInfo(), "Groups");
    icon(W::UserOutputControl::StaticClassInfo(), "Outputs");
    icon(W::UserPhoneNumber::StaticClassInfo(), "PhoneNumbers");
    icon(W::Zone::StaticClassInfo(), "Zones");
    icon(W::ZoneAttributes::StaticClassInfo(), "Zones");
}

} // namespace Vek
