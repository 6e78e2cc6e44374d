#pragma once
// The radio panels' layer over the panel-family shapes: the devices a radio
// panel registers on its radio link (keypads, key fobs with their buttons,
// radio sensors with their inputs and relays, repeaters, Ethernet and Wi-Fi
// modules), each a device of its own tied to its panel through Master and
// numbered per panel and kind; the decoding of a radio address into a device
// kind; the routing of live announcements to those devices; and the rules of
// the panel items that refer to them (an output driven by a sensor's relay, a
// zone bound to a sensor's input, users with card codes and phone numbers).
//
// Shapes are class templates over a radio family's traits (W), which give,
// besides the panel-family traits of Panels.h:
//   using Expansion, ExpansionWireless, ExpansionEthernet, ExpansionVesprin,
//         ExpansionQuilmet, Keyboard, KeyboardCorvand, KeyboardMildrew,
//         KeyboardGroup, Pendant, PendantButton, SensorWireless, Transmitter,
//         UserPhoneNumber;
//   constants Keypads, Pendants, SensorsWireless, Transmitters, EthernetModules,
//         WifiModules, the type-code table TypeCodes, the sensor types with
//         relays (SensorRelays) and the relay rules (ValveSensorType,
//         ArmConfirmationSensorType).
// Families whose sensors are bound to a zone and carry outputs of their own
// name besides SensorGeneric, SensorValve, SensorArmConfirmation (the classes
// the kinds Sensor, SensorValve and SensorArmConfirmation make), and may give
// OutputsPerDevice (the outputs a radio device's number spans in the
// through-numbering), FirmwareUpdateCheck (the panel has the firmware
// download period), PanelOutputId and PanelOutputReaction (the panel's own
// output, its number in the through-numbering and its reaction type: its
// Output attribute, and no valve output on a sensor whose through-number
// would reach it), Sim2GprsAllowed (the second SIM card of a new panel may
// use GPRS; true unless given) and ValveReactionOnValveOnly (the valve
// reaction is offered on a valve output alone).
// The bodies live in WirelessImpl.h, included only by a family's source.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Native/Conventional/Application/Panels.h"

namespace Vek {

// ---------------------------------------------------------------- shared tables

// What a radio type code makes.
enum class TVfhWirelessKind : std::uint8_t {
    None,
    KeyboardCorvand,
    KeyboardMildrew,
    Transmitter,
    Pendant,
    Sensor,
    Ethernet,
    Wifi,
    // Sensors of their own class in families that tell them apart: the valve
    // sensor (three outputs) and the arm-confirmation sensor (one).
    SensorValve,
    SensorArmConfirmation,
};

struct TVfhWirelessTypeCode {
    std::uint8_t Code;
    TVfhWirelessKind Kind;
};

// The relays a radio sensor type carries, by caption (up to three).
struct TVfhWirelessSensorRelays {
    std::uint16_t TypeId;
    const char* Captions[3];
};

// The output reaction types of radio panels (16) with the lists each uses
// (0 none, 1 groups, 2 troubles, 3 groups and zones), and their trouble
// types (11).
const std::vector<std::string>& VfhWirelessReactionTypeCaptions();
std::uint8_t VfhWirelessReactionClass(std::uint8_t reactionType) noexcept;
// What the radio panels' image keeps of an output of the reaction type
// (VfhMeta::TVfhOutputKept): the lists its record is written with ("Клапан"
// keeps zones only, "Неисправность" troubles only), and the timing under
// every type. The model's rules and the image's generator and parser all
// read this one table.
constexpr std::uint8_t VfhWirelessOutputKept(std::uint8_t reactionType) noexcept
{
    using namespace VfhMeta;
    constexpr std::uint8_t groupsAndZones = vfhKeptTiming | vfhKeptGroups | vfhKeptZones;
    switch (reactionType) {
    case 1: case 2: case 3: case 4: case 5: case 6: case 11: case 12: return groupsAndZones;
    case 7: return vfhKeptTiming | vfhKeptTroubles;
    case 8: case 9: case 15: return vfhKeptTiming | vfhKeptGroups;
    case 13: return vfhKeptTiming | vfhKeptZones;
    default: return vfhKeptTiming;
    }
}
const std::vector<std::string>& VfhWirelessTroubleTypeCaptions();
// The zone types radio panels offer: all but 16, 21 and 22.
bool VfhWirelessZoneTypeOffered(std::uint8_t type) noexcept;

// The code tables of the radio panels, which a family's traits derive from
// (and may hide one of, as a family with fewer reaction types does).
struct TVfhWirelessTables {
    static const std::vector<std::string>& ReactionTypeCaptions() { return VfhWirelessReactionTypeCaptions(); }
    static std::uint8_t ReactionClass(std::uint8_t type) noexcept { return VfhWirelessReactionClass(type); }
    static std::uint8_t OutputKept(std::uint8_t type) noexcept { return VfhWirelessOutputKept(type); }
    static bool ReactionUndescribed(std::uint8_t type) noexcept { return type == 13 || type == 14; }
    static const std::vector<std::string>& TroubleTypeCaptions() { return VfhWirelessTroubleTypeCaptions(); }
    static bool ZoneTypeOffered(std::uint8_t type) noexcept { return VfhWirelessZoneTypeOffered(type); }
    // Whether a key fob's alarm cancel (9) may name the group it cancels.
    static constexpr bool AlarmCancelTakesGroup = true;
    // Phone numbers are kept as their digits, without a '+'.
    static constexpr bool PhoneDigitsOnly = true;
    // An output's timing is written whatever its reaction type.
    static constexpr bool TimingWrittenUnderStatus = true;
    // Names are kept in the code page the panel's settings choose.
    static constexpr bool NamesInPanelCodePage = true;
};

// The kind of a type code by the family's table (None when absent).
TVfhWirelessKind VfhWirelessKindOf(std::span<const TVfhWirelessTypeCode> table, std::uint32_t code) noexcept;
// A radio address is 00 08 <type> and three serial bytes. The type code is
// set whenever the first two bytes are right; true only when the table knows
// the code.
bool VfhWirelessAddressKind(const std::array<std::uint8_t, 6>& address, std::span<const TVfhWirelessTypeCode> table,
                            std::uint8_t& typeCode, TVfhWirelessKind& kind) noexcept;

// Key actions of radio key fobs: 1, 2, 7, 10, 11 take a group; 4, 5, 6 an
// output; 9 a group or nothing; the others nothing.
bool VfhIsGroupAction(std::uint8_t action) noexcept;
inline constexpr std::uint8_t VfhActionAlarmCancel = 9;
// The order the action editor offers the twelve actions in.
inline constexpr std::uint8_t VfhKeyActionOrder[] = {0, 1, 11, 10, 2, 3, 4, 5, 6, 7, 8, 9};

// The panel's state while it registers radio devices.
inline constexpr std::uint8_t VfhStateRegistering = vfhStateSearching;

// A code as the radio panels hold it, hexadecimal digits left-aligned with F
// nibbles filling the rest of the field: the digits before that filling,
// upper-cased (empty for a field of F only). A user's code is decimal, so it
// comes back as it went.
std::string VfhWirelessCodeText(std::string_view digits);

inline constexpr const char* SVfhUserCodeNotUnique = "Код пользователя должен быть уникальным";
inline constexpr const char* SVfhUserCardCodeExists = "Пользователь с указанным кодом карточки уже существует";
inline constexpr const char* SVfhEmpty = "<Пусто>";
// "Прибор вмещает не более <slots> радиоустройств, зарегистрировано
// <count>: удалите лишние".
std::string VfhRadioTableFullMessage(std::int32_t slots, std::size_t count);

// "Введите 6 символов".
std::string VfhUserCodeLengthMessage();

// The selection-type lookup of radio panels: "Все", "Исключить все", "Только
// те, что в списке", the first the default; "Кроме тех, что в списке" is valid
// but not offered.
TVfcEditor* VfhCreateSelectionTypeLookup();

// Event delivery with the protocols of the radio panels that know three:
// "Не используется", "GSM DTMF", "Bell 110".
class TVfhWirelessEventsDeliveryBase : public TVfhPanelEventsDeliveryBase {
public:
    static void RegisterAttributes(TVfcMetadataClass* c);
};

// A radio panel's SIM card: the panel keeps a login and a password of up to
// 32 characters each (two halves of 16 in its image), ended by a byte 0 or
// 0xFF; 0xFF is the letter below, which neither may hold, and the message
// that refuses it.
void VfhRegisterWirelessSimAttributes(TVfcMetadataClass* c);
inline constexpr const char* VfhSimTextEnd = "я";
inline constexpr const char* VfhSimTextEndMessage =
    "Буква \"я\" не может быть записана: прибор читает её как конец имени пользователя или пароля";

// A relay or an input shown with the device it belongs to ("<device> / Реле
// 1"): the same relay number recurs on every radio sensor.
class TVfhVisualizerItemFullCaption : public TVfcMetadataAttributeVisualizerInstance {
    VEK_CLASS_IN(TVfhVisualizerItemFullCaption, TVfcMetadataAttributeVisualizerInstance,
                 "Vek.Hardware.Native.Application.Wireless")
public:
    using TVfcMetadataAttributeVisualizerInstance::TVfcMetadataAttributeVisualizerInstance;

protected:
    std::string GetPointerText(const TVfcDataContainer& reference) override;
};

// A text of only 'F' / 'f' shows as as many '*'.
class TVfhVisualizerHiddenCode : public TVfcMetadataAttributeVisualizer {
    VEK_CLASS_IN(TVfhVisualizerHiddenCode, TVfcMetadataAttributeVisualizer,
                 "Vek.Hardware.Native.Application.Wireless")
public:
    void Visualize(TVfcDataContainer& value) override;
};

// ---------------------------------------------------------------- expansions

template <class W>
class TVfhWirelessExpansionT : public TVfhNativeDevice {
public:
    TVfhWirelessExpansionT() = default;
    TVfhWirelessExpansionT(TVfcStorageAbstractClient* client, std::int32_t id, typename W::Panel* master,
                           std::uint16_t typeId)
        : TVfhNativeDevice(client, typeId), Id(id), Master(master)
    {
    }

    std::int32_t Id = 0;
    typename W::Panel* Master = nullptr;

    // A new device of class T in the store with its defaults and default
    // caption (the general constructor, for key fobs and sensors).
    template <class T>
    static T* Create(TVfcStorageAbstractClient* client, std::int32_t id, typename W::Panel* master,
                     std::uint16_t typeId);
    // The same for a class of one type code.
    template <class T>
    static T* Create(TVfcStorageAbstractClient* client, std::int32_t id, typename W::Panel* master);

    // "<model name> №<Id>".
    std::string GetDefaultCaption() const override;
    // A caption that was the default one follows the new number.
    virtual void SetId(TVfcStorageAbstractClient* client, std::int32_t value);

    static void RegisterAttributes(TVfcMetadataClass* c);
    // The kinds' numbers may add up to more radio devices than the panel's
    // table holds (W::ExpansionSlots): while they do, every device checked
    // is refused, naming itself, so that no write is made.
    static void ValidateSlot(TObject* client, TObject* instance, std::string& text);
    // The family's deletion callback of its radio devices: one fewer may
    // clear the others' refusals.
    static void InstanceDeleted(TObject* client, TObject* instance);

private:
    void WriteId(TObject* client, const TVfcDataContainer& value);
};

// A class of one type code.
template <class Base, std::uint16_t Type>
class TVfhWirelessFixedTypeT : public Base {
public:
    static constexpr std::uint16_t FixedTypeId = Type;
    TVfhWirelessFixedTypeT()
    {
        this->TypeId = Type;
        this->Descriptor = &GetDeviceDescriptor(Type);
    }
    template <class Panel>
    TVfhWirelessFixedTypeT(TVfcStorageAbstractClient* client, std::int32_t id, Panel* master)
        : Base(client, id, master, Type)
    {
    }
};

// A radio device: its battery and its radio communicator.
template <class W>
class TVfhWirelessExpansionRadioT : public W::Expansion {
public:
    using W::Expansion::Expansion;
    TVfhNativeDeviceItemBattery* Battery = nullptr;
    TVfhNativeDeviceItemCommunicatorSrd* Communicator = nullptr;
    void InitializeDefaults(TVfcStorageAbstractClient* client) override;
    static void RegisterAttributes(TVfcMetadataClass* c);
};

// A radio device on mains power, with a tamper switch.
template <class W, class Base>
class TVfhWirelessMainsT : public Base {
public:
    using Base::Base;
    TVfhNativeDeviceItemPower* Power = nullptr;
    TVfhNativeDeviceItemTamper* Tamper = nullptr;
    void InitializeDefaults(TVfcStorageAbstractClient* client) override;
    static void RegisterAttributes(TVfcMetadataClass* c);
};

// An Ethernet or Wi-Fi module on the radio link.
template <class W>
class TVfhWirelessExpansionEthernetT : public TVfhWirelessMainsT<W, typename W::ExpansionWireless> {
public:
    using TVfhWirelessMainsT<W, typename W::ExpansionWireless>::TVfhWirelessMainsT;
    std::int32_t DNS = 0;
    std::int32_t Gateway = 0;
    std::int32_t IPAddress = 0;
    std::int32_t IPMask = 0;
    static void RegisterAttributes(TVfcMetadataClass* c);
};

template <class W>
class TVfhWirelessExpansionWifiT : public TVfhWirelessFixedTypeT<typename W::ExpansionEthernet, W::WifiTypeId> {
public:
    using TVfhWirelessFixedTypeT<typename W::ExpansionEthernet, W::WifiTypeId>::TVfhWirelessFixedTypeT;
    std::string AccessPointName;
    std::string AccessPointPassword;
    static void RegisterAttributes(TVfcMetadataClass* c);
};

template <class W>
class TVfhWirelessKeyboardT : public W::ExpansionWireless {
public:
    using W::ExpansionWireless::ExpansionWireless;
    bool AlarmBuzzerEnabled = false;
    bool ConnectionControlEnabled = true;
    bool ExitBuzzerEnabled = true;
    std::uint8_t GroupsAssignmentType = 0;
    TVfcDuration IndicationTimeout = MakeDuration(10, TVfcDurationUnits::Seconds);
    TVfhNativeDeviceItemTamper* Tamper = nullptr;

    void InitializeDefaults(TVfcStorageAbstractClient* client) override;
    // 0 and 3 delete the keypad's group records.
    void SetGroupsAssignmentType(TVfcStorageAbstractClient* client, std::uint8_t value);
    static void RegisterAttributes(TVfcMetadataClass* c);

private:
    void WriteGroupsAssignmentType(TObject* client, const TVfcDataContainer& value);
};

// The keypad with the panic and fire buttons.
template <class W>
class TVfhWirelessKeyboardCorvandT : public TVfhWirelessFixedTypeT<typename W::Keyboard, 146> {
public:
    using TVfhWirelessFixedTypeT<typename W::Keyboard, 146>::TVfhWirelessFixedTypeT;
    bool ButtonPanicEnabled = true;
    bool ButtonFireEnabled = true;
    void InitializeDefaults(TVfcStorageAbstractClient* client) override;
    static void RegisterAttributes(TVfcMetadataClass* c);

private:
    // The panel keeps one panic and one fire switch for all its keypads with
    // those buttons: a keypad's switch is every such keypad's.
    template <bool TVfhWirelessKeyboardCorvandT::*Button>
    void WriteButton(TObject* client, const TVfcDataContainer& value);
};

// The groups of a keypad's panel that its group records may name, by
// number.
template <class W>
class TVfhEditorLookupWirelessKeyboardGroupT : public TVfaEditorLookupAssociationItemInstance {
public:
    TVfhEditorLookupWirelessKeyboardGroupT(TObject* client, TObject* keyboard);
    bool AcceptInstance(TObject* instance) override;
    std::int32_t GetItemOrder(const TVfcDataContainer& target) override;
};

template <class W>
class TVfhWirelessKeyboardGroupBase : public TVfaObject {
public:
    TVfhWirelessKeyboardGroupBase() = default;
    TVfhWirelessKeyboardGroupBase(typename W::Keyboard* keyboard, typename W::Group* group)
        : Keyboard(keyboard), Group(group)
    {
    }
    typename W::Keyboard* Keyboard = nullptr;
    typename W::Group* Group = nullptr;
    static void RegisterAttributes(TVfcMetadataClass* c);
};

// A keypad serving one group of its panel (none: every group).
template <class W>
class TVfhWirelessKeyboardOneGroupT : public W::ExpansionWireless {
public:
    using W::ExpansionWireless::ExpansionWireless;
    bool AlarmBuzzerEnabled = false;
    bool ConnectionControlEnabled = true;
    bool ExitBuzzerEnabled = true;
    typename W::Group* Group = nullptr;
    TVfcDuration IndicationTimeout = MakeDuration(10, TVfcDurationUnits::Seconds);

    // Group 1 of its panel.
    void InitializeDefaults(TVfcStorageAbstractClient* client) override;
    static void RegisterAttributes(TVfcMetadataClass* c);

private:
    static TVfcEditor* GroupEditor(TObject*, TObject* client, TObject* instance, const TVfcMetadataAttribute*);
};

template <class W>
class TVfhWirelessPendantT : public W::ExpansionWireless {
public:
    static constexpr std::int32_t ButtonCount = 4;
    static constexpr std::uint16_t KnownTypeId = 131;
    using W::ExpansionWireless::ExpansionWireless;
    typename W::PendantButton* PressedButton = nullptr;

    // Buttons 1 to 4.
    void InitializeDefaults(TVfcStorageAbstractClient* client) override;
    // Also forgets the last pressed button.
    void ResetStates(TVfcStorageAbstractClient* client) override;
    // Button reports (kind 15) go to button number + 1.
    void ApplySourceState(TVfcStorageAbstractClient* client, const TVfhNativeMcSourceState& state) override;
    static void RegisterAttributes(TVfcMetadataClass* c);

private:
    static void ValidateTypeId(TObject* client, TObject* instance, std::string& text);
};

template <class W>
class TVfhWirelessPendantButtonT : public TVfhNativeDeviceItem {
public:
    TVfhWirelessPendantButtonT() = default;
    TVfhWirelessPendantButtonT(TVfcStorageAbstractClient* client, std::int32_t id, TVfhNativeDevice* device)
        : TVfhNativeDeviceItem(client, id, std::string(), device)
    {
    }
    std::uint8_t Action = 0;
    TVfhNativeDeviceItem* ActionSource = nullptr;

    // Buttons 1 and 2 arm and disarm the panel's first group.
    void InitializeDefaults(TVfcStorageAbstractClient* client) override;
    // A press makes this the fob's pressed button and shows the others off.
    void StatesChanged(TVfcStorageAbstractClient* client) override;
    // An output action takes the panel's first output and a group action its
    // first group unless the source already is one; others clear it.
    void SetAction(TVfcStorageAbstractClient* client, std::uint8_t value);
    typename W::Panel* GetPanel() const;
    static void RegisterAttributes(TVfcMetadataClass* c);

private:
    void WriteAction(TObject* client, const TVfcDataContainer& value);
    static TVfcEditor* ActionEditor(TObject*, TObject* client, TObject* instance, const TVfcMetadataAttribute*);
    static TVfcEditor* ActionSourceEditor(TObject*, TObject* client, TObject* instance, const TVfcMetadataAttribute*);
};

template <class W>
class TVfhWirelessSensorT : public W::ExpansionWireless {
public:
    using W::ExpansionWireless::ExpansionWireless;
    TVfhNativeDeviceItemTamper* Tamper = nullptr;

    // Its input, its relays by type, then the tamper.
    void InitializeDefaults(TVfcStorageAbstractClient* client) override;
    // A serial outside the type's hardware ids becomes the type's template;
    // input 1 and the type's relays are made.
    void CreateItems(TVfcStorageAbstractClient* client);
    // A new type remakes the inputs and relays.
    void SetTypeId(TVfcStorageAbstractClient* client, std::uint16_t typeId) override;
    // A sensor just registered binds its input to a free zone: the first from
    // 5 on, else the highest of 1 to 4.
    void ApplyDeviceAnnounce(TVfcStorageAbstractClient* client,
                             const TVfhNativeMcDeviceAnnouncement& announcement) override;
    // Input reports go to the sensor and to the zone its input is bound to.
    void ApplySourceState(TVfcStorageAbstractClient* client, const TVfhNativeMcSourceState& state) override;
    // The zones and outputs using its input and relays.
    std::string GetUses(TVfcStorageAbstractClient* client) const;
    static void RegisterAttributes(TVfcMetadataClass* c);

private:
    void ReadUses(TObject* client, TVfcDataContainer& value);
    static TVfcEditor* TypeIdEditor(TObject*, TObject* client, TObject* instance, const TVfcMetadataAttribute*);
};

// A radio sensor bound to one zone of its panel (no zone is taken by two
// sensors of a panel).
template <class W>
class TVfhWirelessZoneSensorT : public W::ExpansionWireless {
public:
    using W::ExpansionWireless::ExpansionWireless;
    typename W::Zone* Zone = nullptr;
    TVfhNativeDeviceItemTamper* Tamper = nullptr;

    void InitializeDefaults(TVfcStorageAbstractClient* client) override;
    virtual void SetZone(TVfcStorageAbstractClient* client, typename W::Zone* zone);
    // Its own state reports (kind 1) show on the sensor.
    void ApplySourceState(TVfcStorageAbstractClient* client, const TVfhNativeMcSourceState& state) override;
    static void RegisterAttributes(TVfcMetadataClass* c);

private:
    void WriteZone(TObject* client, const TVfcDataContainer& value);
    static TVfcEditor* ZoneEditor(TObject*, TObject* client, TObject* instance, const TVfcMetadataAttribute*);
};

// The valve sensor: relays 1 and 2 and the valve, each an output; its first
// output reacts to the zone the sensor is bound to. The valve output is left
// out where its through-number would be the panel's own output.
template <class W>
class TVfhWirelessValveSensorT : public W::SensorWireless {
public:
    using W::SensorWireless::SensorWireless;
    void InitializeDefaults(TVfcStorageAbstractClient* client) override;
    void SetZone(TVfcStorageAbstractClient* client, typename W::Zone* zone) override;
    // The first output follows the zone whichever comes first: a reaction
    // that comes to keep zones lists the zone the sensor is bound to.
    void OutputReactionChanged(TVfcStorageAbstractClient* client, typename W::Output* output, std::uint8_t old);
    // A new number makes or removes the valve output.
    void SetId(TVfcStorageAbstractClient* client, std::int32_t value) override;
    // Makes output 3 when the sensor's number has room for it and it is not
    // there.
    void EnsureValveOutput(TVfcStorageAbstractClient* client);
    // Whether a sensor of this number has the valve output.
    static bool HasValveOutput(std::int32_t id) noexcept;
};

// The arm-confirmation sensor: mains powered, its one output confirms arming.
template <class W>
class TVfhWirelessArmConfirmationSensorT : public W::SensorWireless {
public:
    using W::SensorWireless::SensorWireless;
    TVfhNativeDeviceItemPower* Power = nullptr;
    void InitializeDefaults(TVfcStorageAbstractClient* client) override;
    static void RegisterAttributes(TVfcMetadataClass* c);
};

// The radio repeater.
template <class W>
class TVfhWirelessTransmitterT
    : public TVfhWirelessFixedTypeT<TVfhWirelessMainsT<W, typename W::ExpansionWireless>, W::TransmitterTypeId> {
public:
    using TVfhWirelessFixedTypeT<TVfhWirelessMainsT<W, typename W::ExpansionWireless>,
                                 W::TransmitterTypeId>::TVfhWirelessFixedTypeT;
    static void RegisterAttributes(TVfcMetadataClass* c);
};

// Numbers 1..max among the devices of one kind class with the same Master.
template <class W, class Kind>
class TVfhEditorWirelessExpansionIdT : public TVfcEditorIntegerAttributeExclusive {
public:
    using TVfcEditorIntegerAttributeExclusive::TVfcEditorIntegerAttributeExclusive;
    bool AcceptInstance(TObject* instance) override;
};

// ---------------------------------------------------------------- panel items

// An output that a relay (the panel's or a radio sensor's) drives.
template <class W>
class TVfhWirelessOutputT : public TVfhPanelOutputT<W> {
public:
    using TVfhPanelOutputT<W>::TVfhPanelOutputT;
    TVfhNativeDeviceItemRelay* Relay = nullptr;

    // The relay of the device with the output's number, set as it is.
    void InitializeDefaults(TVfcStorageAbstractClient* client) override;
    // The valve relay makes a valve output; the arm-confirmation relay an
    // arm-confirmation output of 1 to 20 s.
    void SetRelay(TVfcStorageAbstractClient* client, TVfhNativeDeviceItemRelay* relay);
    // "<caption> (<name>) / <relay>".
    std::string GetFullCaption() const override;
    static void RegisterAttributes(TVfcMetadataClass* c);

private:
    void WriteRelay(TObject* client, const TVfcDataContainer& value);
    void ReadExtendedCaption(TObject* client, TVfcDataContainer& value);
    static TVfcEditor* IdEditor(TObject*, TObject* client, TObject* instance, const TVfcMetadataAttribute* attribute);
    static TVfcEditor* RelayEditor(TObject*, TObject* client, TObject* instance, const TVfcMetadataAttribute*);
    static TVfcEditor* ReactionTypeEditor(TObject*, TObject* client, TObject* instance, const TVfcMetadataAttribute*);
    static TVfcEditor* DurationEditor(TObject*, TObject* client, TObject* instance, const TVfcMetadataAttribute*);
};

// An output of a radio device (its outputs count from 1 on each device) or
// of the panel.
template <class W>
class TVfhWirelessDeviceOutputT : public TVfhPanelOutputT<W> {
public:
    using TVfhPanelOutputT<W>::TVfhPanelOutputT;

    // The default name is also the caption.
    void InitializeDefaults(TVfcStorageAbstractClient* client) override;
    // By the device's type: its relay names; "LED", "Out1", "Out2" on other
    // radio devices; "Выход <Id>" on the panel.
    std::string GetDefaultName() const;
    // "<device> / <default name>[ / <name>]".
    std::string GetFullCaption() const override;
    std::string ToString() const override { return GetFullCaption(); }
    // Numbered through all radio devices of the panel.
    std::int32_t GetLogicalId() const;
    // Run by the reaction type's setter once the type changed from `old`.
    void ReactionTypeChanged(TVfcStorageAbstractClient* client, std::uint8_t old);
    static void RegisterAttributes(TVfcMetadataClass* c);

private:
    void ReadExtendedCaption(TObject* client, TVfcDataContainer& value);
    void ReadLogicalId(TObject* client, TVfcDataContainer& value);
    static TVfcEditor* ReactionTypeEditor(TObject*, TObject* client, TObject* instance, const TVfcMetadataAttribute*);
    static TVfcEditor* DurationEditor(TObject*, TObject* client, TObject* instance, const TVfcMetadataAttribute*);
};

// A zone bound to an input (the panel's own, or a radio sensor's).
template <class W>
class TVfhWirelessZoneT : public TVfhPanelZoneT<W> {
public:
    using TVfhPanelZoneT<W>::TVfhPanelZoneT;
    TVfhNativeDeviceItemInput* Input = nullptr;

    // The input of the device with the zone's number.
    void InitializeDefaults(TVfcStorageAbstractClient* client) override;
    // Clearing the input clears the zone's live state.
    void SetInput(TVfcStorageAbstractClient* client, TVfhNativeDeviceItemInput* input);
    // Bound to a radio sensor's input rather than to one of the panel's.
    bool OnRadioSensor() const;
    static void RegisterAttributes(TVfcMetadataClass* c);

private:
    // A zone of the panel's own inputs keeps its number (its Id is fixed).
    static bool OnPanelInput(TObject*, TObject* instance);
    void WriteInput(TObject* client, const TVfcDataContainer& value);
    static TVfcEditor* InputEditor(TObject*, TObject* client, TObject* instance, const TVfcMetadataAttribute*);
    static TVfcEditor* IdEditor(TObject*, TObject* client, TObject* instance, const TVfcMetadataAttribute*);
};

// A user with a proximity card and, for the first users, a phone number.
template <class W>
class TVfhWirelessUserT : public TVfhPanelUserT<W> {
public:
    using TVfhPanelUserT<W>::TVfhPanelUserT;
    std::string CardCode;
    typename W::UserPhoneNumber* PhoneNumber = nullptr;
    // A special user's name field as the last read found it where it held no
    // name of the panel's code page (erased, or the caption written in
    // another page), which the read shows as the caption. No attribute, so no
    // file or copy carries it: a write gives these bytes back while the user
    // keeps that caption, so that a read written back changes nothing.
    std::vector<std::uint8_t> NameRead;

    void InitializeDefaults(TVfcStorageAbstractClient* client) override;
    // The panel keeps no remote-control rights for a user: every user is
    // written with them granted, so a new user, a read one and one opened
    // from a file that says otherwise all show them granted.
    void GrantRemoteRights() { this->AllowRCArm = this->AllowRCDisarm = this->AllowRCOutputManagement = true; }
    // The code rule of radio panels (the traits' CheckUserCode).
    static std::string CheckCode(TVfcStorageAbstractClient* client, const typename W::User* user);
    // The users that rule lets go without a code: the second administrator,
    // the remote and the system user. Clearing one's code takes that access
    // away (the remote and system users' from the user list, which gives them
    // no form).
    bool MayHaveNoCode() const { return this->Id > W::User::Admin && this->Id != W::User::Engineer; }
    static void RegisterAttributes(TVfcMetadataClass* c);

protected:
    // The panel holds a phone record for each of its first users and none
    // for the others: renumbered into those places a user has one, as a new
    // user there has; renumbered out of them, an empty one goes with nothing
    // in it (one holding a number stays, read-only, as a file may hold it).
    void IdChanged(TVfcStorageAbstractClient* client) override;

private:
    // A user whose phone number holds anything takes only the numbers of the
    // places the panel keeps a phone for: the number never leaves the panel
    // silently with a renumbering.
    static TVfcEditor* IdEditor(TObject*, TObject* client, TObject* instance, const TVfcMetadataAttribute* attribute);
    static void ValidateCardCode(TObject* client, TObject* instance, std::string& text);
    // Upper-cased, as the panel gives it back.
    void WriteCardCode(TObject* client, const TVfcDataContainer& value);
};

class TVfhWirelessUserPhoneNumberBase : public TVfaObject {
public:
    // No number and no right or event set: what a new user's phone holds.
    bool HoldsNothing() const;
    bool AlarmCallBreak = false;
    std::string Number;
    bool SendEventsAlarmRestore = false;
    bool SendEventsArmDisarm = false;
    bool SendEventsSystem = false;
    bool SmsArmAllowed = false;
    bool SmsDisarmAllowed = false;
    bool SmsManagementAllowed = false;
    bool SmsGetStateAllowed = false;
    static void RegisterAttributes(TVfcMetadataClass* c);
};

// ---------------------------------------------------------------- panel

// The GSM/GPRS communicator built into a radio panel, with its two SIM cards.
template <class W>
class TVfhWirelessCommunicatorGsmT : public TVfhNativeDeviceItemCommunicatorGsm {
public:
    TVfhWirelessCommunicatorGsmT() = default;
    TVfhWirelessCommunicatorGsmT(TVfcStorageAbstractClient* client, std::int32_t id, TVfhNativeDevice* device)
        : TVfhNativeDeviceItemCommunicatorGsm(client, id, device)
    {
    }
    std::int32_t CloudServerAddress = 0;
    std::string CloudServerName;
    std::uint16_t CloudServerPort = 32001;
    bool Enabled = true;
    std::uint8_t HeartBeatSendingType = 0;
    std::uint8_t InternetProtocol = 0;
    bool ReturningToPreviousSim = false;
    bool SendHeartBeatBeforeEvent = false;
    std::int32_t ServerAddress1 = 0;
    std::int32_t ServerAddress2 = 0;
    std::string ServerName1;
    std::string ServerName2;
    std::uint16_t Server1Port = 30001;
    std::uint16_t Server2Port = 30001;
    typename W::Sim* Sim1 = nullptr;
    typename W::Sim* Sim2 = nullptr;
    TVfcDuration TestPeriodGprs = MakeDuration(90, TVfcDurationUnits::Seconds);
    TVfcDuration WaitTimeout = MakeDuration(10, TVfcDurationUnits::Seconds);
    static void RegisterAttributes(TVfcMetadataClass* c);
};

// The settings of a radio panel and the items it owns.
template <class W>
class TVfhWirelessPanelT : public TVfhNativeDevice {
public:
    TVfhWirelessPanelT() : TVfhNativeDevice(nullptr, W::PanelTypeId) {}
    explicit TVfhWirelessPanelT(TVfcStorageAbstractClient* client) : TVfhNativeDevice(client, W::PanelTypeId) {}

    TVfcDuration Ac220LossTimeout = MakeDuration(15, TVfcDurationUnits::Minutes);
    TVfcDuration AlarmEventCounterResetTime = MakeDuration(5, TVfcDurationUnits::Minutes);
    typename W::Output* ArmConfirmationOutput = nullptr;
    std::uint8_t ArmConfirmationType = 0;
    typename W::Group* ArmGroupByCall = nullptr;
    TVfhNativeDeviceItemBattery* Battery = nullptr;
    bool BellControl = false;
    bool CancelAlarmAutomatically = false;
    std::uint8_t CodePage = 1;
    typename W::CommunicatorGsm* CommunicatorGsm = nullptr;
    std::int32_t EventOverflowCounter = 6;
    typename W::EventsDelivery* EventsDelivery = nullptr;
    bool FastExitAllowed = false;
    TVfcDuration FirmwareUpdateCheckPeriod = MakeDuration(120, TVfcDurationUnits::Hours);
    std::string FirmwareUpdateUrl = "ftp://";
    bool FullExitTimeout = true;
    std::uint8_t InputTerminalResistanceType = 0;
    TVfcDuration KeyboardAlarmSoundDuration = MakeDuration(90, TVfcDurationUnits::Seconds);
    bool NearAlarmEventEnabled = false;
    TVfhNativeDeviceItemPower* Power = nullptr;
    std::uint8_t PowerCheckMode = 0;
    bool RearmAfterRemoteControlDisarm = false;
    std::string RemoteUserCode = W::SmsUsersCode;
    bool RestoreEventsOnAlarmCancelEnabled = false;
    TVfcDuration SensorTroublesSendDelay = MakeDuration(5, TVfcDurationUnits::Minutes);
    bool SmsEnabled = false;
    std::int32_t SmsDailyLimit = 255;
    bool SmsDisarmProtected = false;
    std::uint8_t SmsLanguage = 2;
    bool SystemEventCounterEnabled = true;
    TVfcDuration SystemEventCounterResetTime = MakeDuration(3, TVfcDurationUnits::Hours);
    TVfhNativeDeviceItemTamper* Tamper = nullptr;
    std::uint8_t TestAlarmConfirmationType = 0;
    TVfcDuration TestAlarmTimeout = MakeDuration(30, TVfcDurationUnits::Seconds);
    TVfcDuration TestPeriodGsm = MakeDuration(180, TVfcDurationUnits::Minutes);
    typename W::Output* TriggerOutputByCall = nullptr;
    // The panel's own output (families with PanelOutputId).
    typename W::Output* Output = nullptr;

    // A new panel in the store with the whole default configuration.
    static typename W::Panel* Create(TVfcStorageAbstractClient* client);
    // The panel's own settings and items, then the family's default items
    // (the traits' CreateDefaultItems).
    void InitializeDefaults(TVfcStorageAbstractClient* client) override;
    // Its own states and items', then its radio devices'.
    void ResetStates(TVfcStorageAbstractClient* client) override;
    void ApplyDeviceAnnounce(TVfcStorageAbstractClient* client,
                             const TVfhNativeMcDeviceAnnouncement& announcement) override;
    static void RegisterAttributes(TVfcMetadataClass* c);

private:
    static void ValidateSerial(TObject* client, TObject* instance, std::string& text);
    static void ValidateRemoteUserCode(TObject* client, TObject* instance, std::string& text);
    static void ValidateFirmwareUpdateUrl(TObject* client, TObject* instance, std::string& text);
    // The names of the panel's items its code page cannot hold, in one message.
    static void ValidateCodePage(TObject* client, TObject* instance, std::string& text);
    // An address is kept as the panel gives it back (VfhFirmwareLocation).
    void WriteFirmwareUpdateUrl(TObject* client, const TVfcDataContainer& value);
    static TVfcEditor* ArmConfirmationOutputEditor(TObject*, TObject* client, TObject* instance,
                                                   const TVfcMetadataAttribute*);
    static TVfcEditor* ArmGroupByCallEditor(TObject*, TObject* client, TObject* instance,
                                            const TVfcMetadataAttribute*);
    static TVfcEditor* TriggerOutputByCallEditor(TObject*, TObject* client, TObject* instance,
                                                 const TVfcMetadataAttribute*);
};

inline constexpr const char* SVfhSerialInvalid = "Неправильное значение серийного номера";
inline constexpr const char* SVfhFtpUrlInvalid = "Неизвестный формат ftp-адреса";

// A radio device's serial as the panel's table of radio devices gives it
// back: the table keeps the last three bytes only (all ones for a device
// whose own are not known), the first three are made from the type.
std::string VfhWirelessTableSerial(std::uint8_t typeCode, const std::array<std::uint8_t, 3>& kept = {0xFF, 0xFF, 0xFF});

// ---------------------------------------------------------------- the panel's share

// Whether the second SIM card of a new panel may use GPRS.
template <class W>
constexpr bool VfhWirelessSim2GprsAllowed()
{
    if constexpr (requires { W::Sim2GprsAllowed; })
        return W::Sim2GprsAllowed;
    else
        return true;
}

// The special users, group 1 and the zones of a new radio panel whose zones
// all lie on it, each of the family's default zone type; the corridor zone
// may be armed by force.
template <class W>
void VfhWirelessCreateDefaultItems(TVfcStorageAbstractClient* client, typename W::Panel* panel);

// The radio devices of a panel (Master is the panel), any kind.
template <class W>
std::vector<typename W::Expansion*> VfhWirelessExpansionsOf(TVfcStorageAbstractClient* client,
                                                            const TVfhNativeDevice* panel);
// The class a kind makes and the class its numbers are unique in, with the
// largest number.
struct TVfhWirelessKindInfo {
    const ClassInfo* Class = nullptr;
    const ClassInfo* NumberClass = nullptr;
    std::int32_t MaxId = 0;
};
template <class W>
TVfhWirelessKindInfo VfhWirelessKindInfo(TVfhWirelessKind kind);
// The lowest number of the kind no radio device of the panel holds; 0 when
// every one is taken.
template <class W>
std::int32_t VfhWirelessFreeId(TVfcStorageAbstractClient* client, const TVfhNativeDevice* panel,
                               TVfhWirelessKind kind);
// Resets the states of the panel's radio devices and their items.
template <class W>
void VfhWirelessResetStates(TVfcStorageAbstractClient* client, typename W::Panel* panel);
// Finds the announced device among the panel's radio devices, creates it in
// registration mode (state 21) with the lowest free number of its kind, and
// applies the announcement's source states to it, each step in a transaction
// of its own.
template <class W>
void VfhWirelessApplyDeviceAnnounce(TVfcStorageAbstractClient* client, typename W::Panel* panel,
                                    const TVfhNativeMcDeviceAnnouncement& announcement);

} // namespace Vek
