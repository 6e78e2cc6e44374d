#pragma once
// The configuration-file blocks of the radio panels (Native/Conventional/
// Application/Wireless.h), written once over a family's traits: the radio
// devices of one class under the panel (type code, Id, serial, then the
// class's fields), the key-fob buttons, the keypads' groups, and the zones
// and outputs bound to a sensor's inputs and relays. A family declares its
// registered classes over these and keeps its Id ranges and fields as data.
#include "Application/Files/PanelBlocks.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "Native/Conventional/Application/Wireless.h"

namespace Vek {

// ---------------------------------------------------------------------------
// The code numbering the radio families' files share

// Event-delivery protocols of the three-protocol list: 0 "Не используется",
// 1 "GSM DTMF", 2 "Bell 110" as the bytes 0, 4 and 5; any other byte reads as
// 0, and a value the list does not offer is written as 0. (The four-protocol
// list is kVfhPanelProtocols.)
inline constexpr auto kVfhWirelessProtocolCodes = [] {
    std::array<std::int16_t, 256> codes{};
    codes[1] = 4;
    codes[2] = 5;
    return codes;
}();
inline constexpr std::int16_t kVfhWirelessProtocolValues[] = {0, 0, 0, 0, 1, 2};
inline constexpr TVfhCaFileCodeTable kVfhWirelessProtocols{kVfhWirelessProtocolCodes, kVfhWirelessProtocolValues, 0};

// Output reaction types: 0..12 are their own codes; 13 "Клапан", 14
// "Отключен" and 15 "Статус" are 15, 16 and 13. Codes 14 and 17 read as
// "Отключен"; codes past 17 refuse the file.
inline constexpr std::int16_t kVfhWirelessReactionCodes[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 15, 16, 13};
inline constexpr std::int16_t kVfhWirelessReactionValues[] = {0, 1, 2,  3,  4,  5,  6,  7,  8,
                                                              9, 10, 11, 12, 15, 14, 13, 14, 14};
inline constexpr TVfhCaFileCodeTable kVfhWirelessReactionTypes{kVfhWirelessReactionCodes, kVfhWirelessReactionValues};
// The same for a family without the status type (0..14): its code 13 reads
// as "Отключен" too.
inline constexpr std::int16_t kVfhWirelessReactionValuesNoStatus[] = {0, 1, 2,  3,  4,  5,  6,  7,  8,
                                                                      9, 10, 11, 12, 14, 14, 13, 14, 14};
inline constexpr TVfhCaFileCodeTable kVfhWirelessReactionTypesNoStatus{
    std::span(kVfhWirelessReactionCodes).first(15), kVfhWirelessReactionValuesNoStatus};

// Trouble types 0..10 and their codes; a code without a trouble type names
// none (-1), and one past 17 refuses the file.
inline constexpr std::int16_t kVfhWirelessTroubleCodes[] = {0, 14, 15, 16, 2, 3, 4, 17, 7, 9, 10};
inline constexpr std::int16_t kVfhWirelessTroubleValues[] = {0,  -1, 4,  5,  6,  -1, -1, 8, -1,
                                                             9, 10, -1, -1, -1, 1,  2,  3, 7};
inline constexpr TVfhCaFileCodeTable kVfhWirelessTroubles{kVfhWirelessTroubleCodes, kVfhWirelessTroubleValues};

// Call types and the GSM flags are the panel families' (kVfhPanelCallTypes,
// kVfhPanelPhoneGsmFields); so are the zone pairs (kVfhPanelZonePairs).

// ---------------------------------------------------------------------------
// Records the radio families share

inline constexpr TVfhCaFileField kVfhWirelessGroupFields[] = {
    VfhField("Account"),
    VfhField("EnterTimeout"),
    VfhField("ExitTimeout"),
    VfhField("FireDelayedZoneTimeout"),
};

// A user's code, rights and card, after Id, name and kind byte.
inline constexpr TVfhCaFileField kVfhWirelessUserFields[] = {
    VFH_PANEL_FILE_USER_RIGHTS,
    VfhField("GroupsControlType"),
    VfhField("CardCode"),
};

// A user's phone number and its rights, after the user's fields.
inline constexpr TVfhCaFileField kVfhWirelessUserPhoneFields[] = {VFH_PANEL_FILE_SMS_RIGHTS("PhoneNumber")};

// What the first users records lost: which outputs a user controls and the
// remote-control right; the later versions append them.
inline constexpr TVfhCaFileField kVfhWirelessUserOutputsTail[] = {
    VfhField("OutputsControlType"),
    VfhField("AllowRCOutputManagement"),
};

// Keypads of the group lists: three flags, a reserved int32, the indication
// time, (the panic and fire buttons of Corvand,) the groups' assignment.
#define VFH_WIRELESS_FILE_KEYPAD_HEAD                                                                                 \
    VfhField("AlarmBuzzerEnabled"), VfhField("ConnectionControlEnabled"), VfhField("ExitBuzzerEnabled"),           \
        VfhReserved(), VfhReserved(), VfhReserved(), VfhReserved(), VfhField("IndicationTimeout")
inline constexpr TVfhCaFileField kVfhWirelessCorvandFields[] = {
    VFH_WIRELESS_FILE_KEYPAD_HEAD, VfhField("ButtonPanicEnabled"), VfhField("ButtonFireEnabled"),
    VfhField("GroupsAssignmentType")};
inline constexpr TVfhCaFileField kVfhWirelessMildrewFields[] = {VFH_WIRELESS_FILE_KEYPAD_HEAD,
                                                                 VfhField("GroupsAssignmentType")};
#undef VFH_WIRELESS_FILE_KEYPAD_HEAD
// The Ethernet module's four addresses; the Wi-Fi module adds its access point.
inline constexpr TVfhCaFileField kVfhWirelessEthernetFields[] = {
    VfhField("IPAddress"), VfhField("IPMask"), VfhField("Gateway"), VfhField("DNS"),
    VfhField("AccessPointName"), VfhField("AccessPointPassword")};

// A radio sensor's zone; a reserved int32 1 follows (TVfhCaWirelessFileBlockExtensionsSensorT).
inline constexpr TVfhCaFileField kVfhWirelessSensorFields[] = {VfhKey("Zone")};

// After an output's key and reaction code.
inline constexpr TVfhCaFileField kVfhWirelessOutputFields[] = {
    VfhField("ReactionTroublesType"),
    VfhField("ReactionGroupsType"),
    VfhField("ReactionZonesType"),
    VfhField("Name"),
};

// The settings record the radio panels begin with: the panel's, its events
// delivery's (the protocols through the family's table), its GSM
// communicator's and both SIM cards'. A family whose record has the reserved
// bytes 4 and 7 gives VFH_WIRELESS_FILE_RESERVED as reserved, others nothing.
#define VFH_WIRELESS_FILE_SETTINGS_FIELDS(reserved, protocols)                                                        \
    VfhField("Ac220LossTimeout"), VfhField("Account"), VfhField("AlarmEventCounterResetTime"), reserved               \
        VfhField("ArmConfirmationType"), VfhField("BellControl"), reserved VfhField("EventOverflowCounter"),           \
        VfhField("FastExitAllowed"), VfhField("FullExitTimeout"), VfhField("KeyboardAlarmSoundDuration"),             \
        VfhField("NearAlarmEventEnabled"), VfhField("PowerCheckMode"), VfhField("RearmAfterRemoteControlDisarm"),     \
        VfhField("RestoreEventsOnAlarmCancelEnabled"), VfhField("SensorTroublesSendDelay"), VfhField("SmsEnabled"),   \
        VfhField("SmsDisarmProtected"), VfhField("SmsLanguage"), VfhField("RemoteUserCode"),                          \
        VfhField("SystemEventCounterEnabled"), VfhField("SystemEventCounterResetTime"),                               \
        VfhField("TestAlarmConfirmationType"), VfhField("TestAlarmTimeout"), VfhField("TestPeriodGsm"),               \
        VfhField("AlarmEventFinishedBySms", "EventsDelivery"), VfhField("AlarmEventStartedWithSms", "EventsDelivery"), \
        VfhField("NonAlarmEventFinishedBySms", "EventsDelivery"),                                                     \
        TVfhCaFileField{.Form = TVfhCaFileForm::Code, .Name = "AlarmProtocol", .Owner = "EventsDelivery",            \
                        .Codes = &(protocols)},                                                                       \
        TVfhCaFileField{.Form = TVfhCaFileForm::Code, .Name = "NonAlarmProtocol", .Owner = "EventsDelivery",         \
                        .Codes = &(protocols)},                                                                       \
        VfhField("Enabled", "CommunicatorGsm"), VfhField("ReturningToPreviousSim", "CommunicatorGsm"),                \
        VfhField("ServerAddress1", "CommunicatorGsm"), VfhField("ServerAddress2", "CommunicatorGsm"),                 \
        VfhField("ServerName1", "CommunicatorGsm"), VfhField("ServerName2", "CommunicatorGsm"),                       \
        VfhField("Server1Port", "CommunicatorGsm"), VfhField("Server2Port", "CommunicatorGsm"),                       \
        VfhField("TestPeriodGprs", "CommunicatorGsm"), VfhField("WaitTimeout", "CommunicatorGsm"),                    \
        VfhField("SendHeartBeatBeforeEvent", "CommunicatorGsm"), VfhField("HeartBeatSendingType", "CommunicatorGsm"), \
        VFH_WIRELESS_FILE_SIM_FIELDS("CommunicatorGsm.Sim1"), VFH_WIRELESS_FILE_SIM_FIELDS("CommunicatorGsm.Sim2")
// What the three-protocol families' record goes on with: the download
// address (kept as written: the user's text, not checked again), the cloud
// server, the internet protocol, the alarm cancel and SMS limit, and the
// group and outputs that calls arm and trigger (outputKey: how the outputs
// are named, VfhKey or VfhThroughKey).
#define VFH_WIRELESS_FILE_SETTINGS_LATER(outputKey)                                                                   \
    VfhFieldDirect("FirmwareUpdateUrl"), VfhField("CloudServerAddress", "CommunicatorGsm"),                           \
        VfhField("CloudServerName", "CommunicatorGsm"), VfhField("CloudServerPort", "CommunicatorGsm"),               \
        VfhField("InternetProtocol", "CommunicatorGsm"), VfhField("CancelAlarmAutomatically"),                        \
        VfhField("SmsDailyLimit"), VfhKey("ArmGroupByCall"), outputKey("TriggerOutputByCall"),                        \
        outputKey("ArmConfirmationOutput")
#define VFH_WIRELESS_FILE_RESERVED VfhReserved(),
#define VFH_WIRELESS_FILE_SIM_FIELDS(sim)                                                                            \
    VfhField("AccessPoint", sim), VfhField("Enabled", sim), VfhField("GprsAllowed", sim), VfhField("Login", sim),     \
        VfhField("Password", sim)

// ---------------------------------------------------------------------------
// Finding what a record names

// Serials compared as the device shows them, whatever the case.
inline bool VfhWirelessSerialEquals(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
           });
}

// An output's number through the panel: its own on the panel, counted on
// after the outputs of the lower-numbered radio devices otherwise.
template <class W>
std::int32_t VfhWirelessFileThroughId(const typename W::Output* output)
{
    if constexpr (requires { output->GetLogicalId(); })
        return output->GetLogicalId();
    else
        return output->Id;
}

// The output of the panel or its radio devices that the test accepts with the
// lowest through number. A record that names an output by its own Id alone
// (which repeats from radio device to radio device) always reaches the same
// output this way, whatever order the store holds them in.
template <class W, class Test>
typename W::Output* VfhWirelessFileLowestOutput(TVfcStorageAbstractClient& client, const TVfhNativeDevice* panel,
                                                Test&& test)
{
    using Output = typename W::Output;
    Output* best = nullptr;
    for (TObject* o : client.GetInstances(Output::StaticClassInfo())) {
        auto* output = static_cast<Output*>(o);
        if (!o->InheritsFrom(Output::StaticClassInfo()) || !VfhPanelOfPanelOrModules<W>(output->Device, panel) ||
            !test(output))
            continue;
        if (!best || VfhWirelessFileThroughId<W>(output) < VfhWirelessFileThroughId<W>(best)) best = output;
    }
    return best;
}

// By its own Id.
template <class W>
typename W::Output* VfhWirelessFileOutput(TVfcStorageAbstractClient& client, const TVfhNativeDevice* panel,
                                          std::int32_t id)
{
    return VfhWirelessFileLowestOutput<W>(client, panel, [id](typename W::Output* o) { return o->Id == id; });
}

// By its through number.
template <class W>
typename W::Output* VfhWirelessFileOutputThrough(TVfcStorageAbstractClient& client, const TVfhNativeDevice* panel,
                                                 std::int32_t through)
{
    return VfhWirelessFileLowestOutput<W>(
        client, panel, [through](typename W::Output* o) { return VfhWirelessFileThroughId<W>(o) == through; });
}

// The output key of the later records: the owner (the Id of the radio device
// the output sits on, -1 for the panel's own), then the output's Id.
template <class W>
std::int32_t VfhWirelessFileOutputOwner(const typename W::Output* output)
{
    const TVfhNativeDevice* device = output->Device;
    if (device && device->InheritsFrom(W::Expansion::StaticClassInfo()))
        return static_cast<const typename W::Expansion*>(device)->Id;
    return -1;
}

template <class W>
typename W::Output* VfhWirelessFileOutputOf(TVfcStorageAbstractClient& client, const TVfhNativeDevice* panel,
                                            std::int32_t owner, std::int32_t id)
{
    return VfhWirelessFileLowestOutput<W>(client, panel, [owner, id](typename W::Output* o) {
        return o->Id == id && VfhWirelessFileOutputOwner<W>(o) == owner;
    });
}

// How a record names an output: by its Id alone (the first records), or by
// owner and Id.
enum class TVfhWirelessOutputKey : std::uint8_t { Id, OwnerAndId };

// ---------------------------------------------------------------------------
// Groups

// A radio panel's groups: a group's number is its place in the image, so a
// number past the panel's groups, or one number twice, is no file this
// program wrote, and is refused before the group is made.
template <class W>
class TVfhCaWirelessFileBlockGroupsT : public TVfhCaPanelFileBlockGroupsT<W> {
public:
    using TVfhCaPanelFileBlockGroupsT<W>::TVfhCaPanelFileBlockGroupsT;

protected:
    TVfhCaFileFields GetGroupFields() const override { return kVfhWirelessGroupFields; }
    void ReadRecord(const TVfhCaFileBytes& bytes, size_t& position) override
    {
        size_t peek = position;
        const std::int32_t id = this->ReadInteger(bytes, peek);
        const TVfhNativeDevice* panel = &this->GetDevice();
        if (id < 1 || id > W::Groups ||
            VfhCaFileFind<typename W::Group>(this->GetClient(), id,
                                             [panel](typename W::Group* g) { return g->Device == panel; }))
            throw EVfhCaFileUnknownFormat();
        TVfhCaPanelFileBlockGroupsT<W>::ReadRecord(bytes, position);
    }
};

// ---------------------------------------------------------------------------
// Radio devices

// The radio devices of one class under the panel, replaced by the file's.
// A record is the type code, the Id and the serial text (and, with Firmware,
// the firmware version), then the class's fields (Fields, the first Count).
// A class of one type code is made with its own code whatever the record
// says; the others take the record's, which must be one of the kind's (Kind).
// An Id past the kind's places (MaxId), or one Id twice among the devices
// numbered together (keypads of either model, sensors of any class), is no
// file this program wrote: the image could not hold it. A key field (a
// keypad's group, a sensor's zone) names the panel's object of that Id, none
// when there is no such object.
template <class W, class T, TVfhWirelessKind Kind, std::int32_t MaxId, const TVfhCaFileField* Fields = nullptr,
          std::size_t Count = 0, bool Firmware = false>
class TVfhCaWirelessFileBlockExtensionsT : public TVfhCaFileBlockCycleWithReplace {
public:
    using TVfhCaFileBlockCycleWithReplace::TVfhCaFileBlockCycleWithReplace;

protected:
    // The class whose devices share one numbering.
    using Numbered =
        std::conditional_t<std::is_base_of_v<typename W::Keyboard, T>, typename W::Keyboard,
                           std::conditional_t<std::is_base_of_v<typename W::SensorWireless, T>,
                                              typename W::SensorWireless, T>>;

    typename W::Panel& Panel() const { return static_cast<typename W::Panel&>(GetDevice()); }
    virtual TVfhCaFileFields GetExpansionFields() const
    {
        if constexpr (Count == 0)
            return {};
        else
            return TVfhCaFileFields(Fields, Count);
    }

    void GetSelection(const ClassInfo*& instanceClass, TVfcInstanceFilter*& filter, std::string& order) override
    {
        const TVfhNativeDevice* panel = &GetDevice();
        VfhCaFileSelect<T>(instanceClass, filter, order, [panel](T* o) { return o->Master == panel; });
    }
    void WriteRecord(TObject* instance, TVfhCaFileBytes& buffer, size_t& position) override
    {
        auto* expansion = static_cast<T*>(instance);
        WriteWord(buffer, position, expansion->TypeId);
        WriteInteger(buffer, position, expansion->Id);
        WriteAttribute(expansion, "Serial", buffer, position);
        if constexpr (Firmware) WriteAttribute(expansion, "FirmwareVersion", buffer, position);
        TVfhCaFileRecord(*this, GetClient()).Write(expansion, GetExpansionFields(), buffer, position);
    }
    void ReadRecord(const TVfhCaFileBytes& bytes, size_t& position) override
    {
        const std::uint16_t type = ReadWord(bytes, position);
        const std::int32_t id = ReadInteger(bytes, position);
        T* expansion = CreateExpansion(type, id);
        ReadAttribute(expansion, "Serial", bytes, position);
        if constexpr (Firmware) ReadAttribute(expansion, "FirmwareVersion", bytes, position);
        ReadExpansionFields(expansion, bytes, position);
        GetClient().UpdateInstance(expansion);
    }
    virtual T* CreateExpansion(std::uint16_t type, std::int32_t id)
    {
        if (id < 1 || id > MaxId) throw EVfhCaFileUnknownFormat();
        const TVfhNativeDevice* panel = &GetDevice();
        if (VfhCaFileFind<Numbered>(GetClient(), id, [panel](Numbered* e) { return e->Master == panel; }))
            throw EVfhCaFileUnknownFormat();
        if constexpr (requires { T::FixedTypeId; }) {
            return W::Expansion::template Create<T>(&GetClient(), id, &Panel());
        } else {
            const bool known = std::any_of(std::begin(W::TypeCodes), std::end(W::TypeCodes),
                                           [type](const TVfhWirelessTypeCode& c) { return c.Code == type && c.Kind == Kind; });
            if (!known) throw EVfhCaFileUnknownFormat();
            return W::Expansion::template Create<T>(&GetClient(), id, &Panel(), type);
        }
    }
    virtual void ReadExpansionFields(T* expansion, const TVfhCaFileBytes& bytes, size_t& position)
    {
        TVfhCaFileRecord record(*this, GetClient());
        const TVfhCaFileFields fields = GetExpansionFields();
        std::vector<TVfcDataContainer> held;
        record.Read(expansion, fields, bytes, position, &held);
        std::size_t next = 0;
        for (const TVfhCaFileField& field : fields) {
            if (field.Form != TVfhCaFileForm::Key && !field.Held) continue;
            const TVfcDataContainer& value = held.at(next++);
            if (field.Form == TVfhCaFileForm::Key)
                record.StoreDirect(expansion, field.Name,
                                   TVfcDataAccessorInstance::FromValue(
                                       FollowKey(field.Name, static_cast<std::int32_t>(value.ToInteger()))));
        }
    }
    // The group or zone of the panel a key field names.
    TObject* FollowKey(std::string_view name, std::int32_t id) const
    {
        const TVfhNativeDevice* panel = &GetDevice();
        if (name == "Zone")
            return VfhCaFileFind<typename W::Zone>(
                GetClient(), id, [panel](typename W::Zone* z) { return VfhPanelOfPanelOrModules<W>(z->Device, panel); });
        VFC_ASSERT(name == "Group");
        return VfhCaFileFind<typename W::Group>(GetClient(), id,
                                                [panel](typename W::Group* g) { return g->Device == panel; });
    }
};

// Radio sensors bound to a zone: the zone's Id (0 for none, which reads back
// as none), then an int32 written 1 and read over.
template <class W, class T, TVfhWirelessKind Kind, bool Firmware = false>
class TVfhCaWirelessFileBlockExtensionsSensorT
    : public TVfhCaWirelessFileBlockExtensionsT<W, T, Kind, W::SensorsWireless, kVfhWirelessSensorFields, 1, Firmware> {
    using Base = TVfhCaWirelessFileBlockExtensionsT<W, T, Kind, W::SensorsWireless, kVfhWirelessSensorFields, 1, Firmware>;

public:
    using Base::Base;

protected:
    void WriteRecord(TObject* instance, TVfhCaFileBytes& buffer, size_t& position) override
    {
        Base::WriteRecord(instance, buffer, position);
        this->WriteInteger(buffer, position, 1);
    }
    void ReadExpansionFields(T* expansion, const TVfhCaFileBytes& bytes, size_t& position) override
    {
        Base::ReadExpansionFields(expansion, bytes, position);
        this->ReadInteger(bytes, position);
    }
};

// Key-fob buttons: an action byte past the table reads as none (as in the
// image); a missing target leaves the setter's choice, except that
// cancelling an alarm (9) keeps the group the file names, as the panel's
// image holds it, where the family's fobs name one.
template <class W>
struct TVfhWirelessFilePendantButtonRules {
    using Holder = typename W::Pendant;
    using Key = typename W::PendantButton;
    static constexpr TVfhCaFileKeyTarget Targets[] = {
        vfhKeyNoTarget,     vfhKeyGroupTarget,  vfhKeyGroupTarget, vfhKeyNoTarget,
        vfhKeyOutputTarget, vfhKeyOutputTarget, vfhKeyOutputTarget, vfhKeyGroupTarget,
        vfhKeyNoTarget,     W::AlarmCancelTakesGroup ? vfhKeyGroupTarget : vfhKeyNoTarget,
        vfhKeyGroupTarget,  vfhKeyGroupTarget};
    static constexpr bool UnknownActionIsNone = true;
    static TVfhNativeDeviceItem* FindTarget(TVfcStorageAbstractClient& client, const TVfhNativeDevice* panel,
                                            TVfhCaFileKeyTarget kind, std::int32_t id)
    {
        // An output is stored by its own Id, which the outputs of radio
        // devices repeat: the lowest through number of that Id is taken.
        if (kind == vfhKeyOutputTarget) return VfhWirelessFileOutput<W>(client, panel, id);
        if (kind == vfhKeyGroupTarget)
            return VfhCaFileFind<typename W::Group>(client, id,
                                                    [panel](typename W::Group* g) { return g->Device == panel; });
        return nullptr;
    }
    static void Apply(TVfhCaFileRecord& record, TVfcStorageAbstractClient& client, Key* button, std::uint8_t action,
                      TVfhCaFileKeyTarget kind, TVfhNativeDeviceItem* target)
    {
        record.StoreDirect(button, "ActionSource", TVfcDataAccessorInstance::FromValue(target));
        button->SetAction(&client, action);
        // The setter knows no target for a cancel; the file's group stays.
        if (kind == vfhKeyGroupTarget && target && button->ActionSource != target)
            record.StoreDirect(button, "ActionSource", TVfcDataAccessorInstance::FromValue(target));
    }
};

// The later records name an output target by its owner (the radio device's
// Id, -1 for the panel) and Id: a button aimed at sensor 2's relay 2 comes
// back aimed at it, not at sensor 1's.
template <class W>
struct TVfhWirelessFilePendantButtonRules2 : TVfhWirelessFilePendantButtonRules<W> {
    using Base = TVfhWirelessFilePendantButtonRules<W>;
    static std::int32_t TargetOwner(TVfhCaFileKeyTarget kind, TVfhNativeDeviceItem* target)
    {
        if (kind == vfhKeyOutputTarget && target && target->InheritsFrom(W::Output::StaticClassInfo()))
            return VfhWirelessFileOutputOwner<W>(static_cast<typename W::Output*>(target));
        return -1;
    }
    static TVfhNativeDeviceItem* FindTargetOf(TVfcStorageAbstractClient& client, const TVfhNativeDevice* panel,
                                              TVfhCaFileKeyTarget kind, std::int32_t owner, std::int32_t id)
    {
        if (kind == vfhKeyOutputTarget) return VfhWirelessFileOutputOf<W>(client, panel, owner, id);
        return Base::FindTarget(client, panel, kind, id);
    }
};

template <class W>
class TVfhCaWirelessFileBlockPendantButtons2T
    : public TVfhCaFileBlockKeyActionsT<TVfhWirelessFilePendantButtonRules2<W>> {
public:
    using TVfhCaFileBlockKeyActionsT<TVfhWirelessFilePendantButtonRules2<W>>::TVfhCaFileBlockKeyActionsT;
};

// The action of each key-fob button and its target (an output or a group).
template <class W>
class TVfhCaWirelessFileBlockPendantButtonsT : public TVfhCaFileBlockKeyActionsT<TVfhWirelessFilePendantButtonRules<W>> {
public:
    using TVfhCaFileBlockKeyActionsT<TVfhWirelessFilePendantButtonRules<W>>::TVfhCaFileBlockKeyActionsT;
};

// The groups each keypad serves; reading only adds links.
inline constexpr TVfhCaFileField kVfhWirelessKeyboardGroupFields[] = {VfhKey("Keyboard"), VfhKey("Group")};

template <class W>
class TVfhCaWirelessFileBlockKeyboardGroupsT
    : public TVfhCaFileBlockLinks<TVfhCaFileBlockCycle, typename W::KeyboardGroup, typename W::Keyboard,
                                  typename W::Group> {
public:
    using TVfhCaFileBlockLinks<TVfhCaFileBlockCycle, typename W::KeyboardGroup, typename W::Keyboard,
                               typename W::Group>::TVfhCaFileBlockLinks;

protected:
    TVfhCaFileFields GetLinkFields() const override { return kVfhWirelessKeyboardGroupFields; }
    bool HasFrom(typename W::Keyboard* keyboard) const override { return keyboard->Master == &this->GetDevice(); }
    bool HasTo(typename W::Group* group) const override { return group->Device == &this->GetDevice(); }
};

// The zones bound to the sensors' inputs (TItem an input) or the outputs
// bound to their relays (a relay): a record names the sensor by serial and
// Id, then the zone or output, and a relay also by its own Id. A sensor whose
// serial does not parse is written as six zero bytes, which find no sensor.
template <class W, class TItem, class TBound>
class TVfhCaWirelessFileBlockSensorItemsT : public TVfhCaFileBlockCycle {
public:
    using TVfhCaFileBlockCycle::TVfhCaFileBlockCycle;

protected:
    using Sensor = typename W::SensorWireless;
    static constexpr bool Relays = std::is_base_of_v<TVfhNativeDeviceItemRelay, TItem>;

    Sensor* SensorOf(TItem* item) const
    {
        if (!item->Device || !item->Device->InheritsFrom(Sensor::StaticClassInfo())) return nullptr;
        auto* sensor = static_cast<Sensor*>(item->Device);
        return sensor->Master == &GetDevice() ? sensor : nullptr;
    }
    static TVfhNativeDeviceItem* BoundItem(TBound* bound)
    {
        if constexpr (Relays)
            return bound->Relay;
        else
            return bound->Input;
    }
    void GetSelection(const ClassInfo*& instanceClass, TVfcInstanceFilter*& filter, std::string&) override
    {
        instanceClass = &TItem::StaticClassInfo();
        filter = new TVfhCaFileFilter([this](TObject* o) { return SensorOf(static_cast<TItem*>(o)) != nullptr; });
    }
    void WriteRecord(TObject* instance, TVfhCaFileBytes& buffer, size_t& position) override
    {
        auto* item = static_cast<TItem*>(instance);
        Sensor* sensor = SensorOf(item);
        WriteMacAddress(buffer, position, sensor->Serial);
        WriteInteger(buffer, position, sensor->Id);
        const TVfhNativeDevice* panel = &GetDevice();
        TBound* bound = nullptr;
        for (TObject* o : GetClient().GetInstances(TBound::StaticClassInfo())) {
            auto* candidate = static_cast<TBound*>(o);
            if (candidate->Device == panel && BoundItem(candidate) == item) {
                bound = candidate;
                break;
            }
        }
        WriteInteger(buffer, position, bound ? bound->Id : 0);
        if constexpr (Relays) WriteInteger(buffer, position, item->Id);
    }
    void ReadRecord(const TVfhCaFileBytes& bytes, size_t& position) override
    {
        TVfcStorageAbstractClient& client = GetClient();
        const TVfhNativeDevice* panel = &GetDevice();
        const std::string serial = ReadMacAddress(bytes, position);
        const std::int32_t sensorId = ReadInteger(bytes, position);
        const std::int32_t boundId = ReadInteger(bytes, position);
        std::int32_t itemId = 0;
        if constexpr (Relays) itemId = ReadInteger(bytes, position);
        Sensor* sensor = VfhCaFileFind<Sensor>(client, sensorId, [&](Sensor* s) {
            return s->Master == panel && VfhWirelessSerialEquals(s->Serial, serial);
        });
        TBound* bound = VfhCaFileFind<TBound>(client, boundId, [panel](TBound* b) { return b->Device == panel; });
        if (!sensor || !bound) return;
        TItem* item = nullptr;
        for (TObject* o : client.GetInstances(TItem::StaticClassInfo())) {
            auto* candidate = static_cast<TItem*>(o);
            if (candidate->Device == sensor && (!Relays || candidate->Id == itemId)) {
                item = candidate;
                break;
            }
        }
        TVfhCaFileRecord(*this, client)
            .StoreDirect(bound, Relays ? "Relay" : "Input", TVfcDataAccessorInstance::FromValue(item));
        client.UpdateInstance(bound);
    }
};

// The later form: a record per zone (TItem an input) or output (a relay) of
// the panel, its Id, then the item it is bound to as the item's owner (-1 the
// panel, a sensor's Id, 0 no item) and the item's Id. The first form names
// only items of sensors, and an input by its sensor alone: a zone bound to a
// sensor's second input came back on its first, an output on a panel relay
// or a zone without input took its defaults.
template <class W, class TItem, class TBound>
class TVfhCaWirelessFileBlockBoundItemsT : public TVfhCaFileBlockCycle {
public:
    using TVfhCaFileBlockCycle::TVfhCaFileBlockCycle;

protected:
    using Sensor = typename W::SensorWireless;
    static constexpr bool Relays = std::is_base_of_v<TVfhNativeDeviceItemRelay, TItem>;

    static TVfhNativeDeviceItem* BoundItem(TBound* bound)
    {
        if constexpr (Relays)
            return bound->Relay;
        else
            return bound->Input;
    }
    void GetSelection(const ClassInfo*& instanceClass, TVfcInstanceFilter*& filter, std::string& order) override
    {
        const TVfhNativeDevice* panel = &GetDevice();
        VfhCaFileSelect<TBound>(instanceClass, filter, order, [panel](TBound* b) { return b->Device == panel; });
    }
    void WriteRecord(TObject* instance, TVfhCaFileBytes& buffer, size_t& position) override
    {
        auto* bound = static_cast<TBound*>(instance);
        TVfhNativeDeviceItem* item = BoundItem(bound);
        std::int32_t owner = 0;
        if (item && item->Device == &GetDevice())
            owner = -1;
        else if (item && item->Device && item->Device->InheritsFrom(Sensor::StaticClassInfo()))
            owner = static_cast<Sensor*>(item->Device)->Id;
        WriteInteger(buffer, position, bound->Id);
        WriteInteger(buffer, position, owner);
        WriteInteger(buffer, position, owner != 0 ? item->Id : 0);
    }
    void ReadRecord(const TVfhCaFileBytes& bytes, size_t& position) override
    {
        TVfcStorageAbstractClient& client = GetClient();
        const TVfhNativeDevice* panel = &GetDevice();
        const std::int32_t boundId = ReadInteger(bytes, position);
        const std::int32_t owner = ReadInteger(bytes, position);
        const std::int32_t itemId = ReadInteger(bytes, position);
        TBound* bound = VfhCaFileFind<TBound>(client, boundId, [panel](TBound* b) { return b->Device == panel; });
        if (!bound) return;
        const TVfhNativeDevice* device = panel;
        if (owner > 0)
            device = VfhCaFileFind<Sensor>(client, owner, [panel](Sensor* s) { return s->Master == panel; });
        TItem* item = nullptr;
        if (owner != 0 && device)
            item = VfhCaFileFind<TItem>(client, itemId, [device](TItem* i) { return i->Device == device; });
        TVfhCaFileRecord(*this, client)
            .StoreDirect(bound, Relays ? "Relay" : "Input", TVfcDataAccessorInstance::FromValue(item));
        client.UpdateInstance(bound);
    }
};

// ---------------------------------------------------------------------------
// Outputs and their reactions, named by an output key (TVfhWirelessOutputKey)

// A block whose records begin with an output's key. TBase is
// TVfhCaFileBlockCycle or TVfhCaFileBlockCycleWithReplace.
template <class W, TVfhWirelessOutputKey Key, class TBase>
class TVfhCaWirelessFileBlockOutputKeyedT : public TBase {
public:
    using TBase::TBase;

protected:
    using Output = typename W::Output;
    static constexpr const TVfhPanelFileCodes& Codes = TVfhPanelFileCodesOf<W>::Codes;

    bool Serves(const Output* output) const
    {
        return output && VfhPanelOfPanelOrModules<W>(output->Device, &this->GetDevice());
    }
    void WriteKey(const Output* output, TVfhCaFileBytes& buffer, size_t& position) const
    {
        if constexpr (Key == TVfhWirelessOutputKey::OwnerAndId)
            this->WriteInteger(buffer, position, VfhWirelessFileOutputOwner<W>(output));
        this->WriteInteger(buffer, position, output->Id);
    }
    // The output the key names, or nil.
    Output* ReadKey(const TVfhCaFileBytes& bytes, size_t& position) const
    {
        std::int32_t owner = 0;
        if constexpr (Key == TVfhWirelessOutputKey::OwnerAndId) owner = this->ReadInteger(bytes, position);
        const std::int32_t id = this->ReadInteger(bytes, position);
        if constexpr (Key == TVfhWirelessOutputKey::OwnerAndId)
            return VfhWirelessFileOutputOf<W>(this->GetClient(), &this->GetDevice(), owner, id);
        else
            return VfhWirelessFileOutput<W>(this->GetClient(), &this->GetDevice(), id);
    }
    // A reaction or trouble code byte as the family reads it.
    std::int32_t ReadCode(const TVfhCaFileCodeTable& table, const TVfhCaFileBytes& bytes, size_t& position) const
    {
        return table.ToValue(this->ReadByte(bytes, position) & Codes.CodeMask);
    }
};

// The outputs of the panel and its radio devices, each with its key; the
// block never makes or deletes one (the radio devices come with theirs), so a
// record naming no output refuses the file.
template <class W, TVfhWirelessOutputKey Key>
class TVfhCaWirelessFileBlockOutputsT : public TVfhCaWirelessFileBlockOutputKeyedT<W, Key, TVfhCaFileBlockCycle> {
    using Base = TVfhCaWirelessFileBlockOutputKeyedT<W, Key, TVfhCaFileBlockCycle>;

public:
    using Base::Base;

protected:
    using typename Base::Output;
    // The fields after the key (and, in the outputs block, the reaction code).
    virtual TVfhCaFileFields GetOutputFields() const { return kVfhWirelessOutputFields; }
    // The outputs block leads with the reaction type's code.
    virtual bool HasReactionCode() const { return true; }

    void GetSelection(const ClassInfo*& instanceClass, TVfcInstanceFilter*& filter, std::string& order) override
    {
        VfhCaFileSelect<Output>(instanceClass, filter, order, [this](Output* o) { return this->Serves(o); });
    }
    void WriteRecord(TObject* instance, TVfhCaFileBytes& buffer, size_t& position) override
    {
        auto* output = static_cast<Output*>(instance);
        this->WriteKey(output, buffer, position);
        if (HasReactionCode()) this->WriteByte(buffer, position, Base::Codes.ReactionTypes->ToCode(output->ReactionType));
        TVfhCaFileRecord(*this, this->GetClient()).Write(output, GetOutputFields(), buffer, position);
    }
    void ReadRecord(const TVfhCaFileBytes& bytes, size_t& position) override
    {
        TVfcStorageAbstractClient& client = this->GetClient();
        Output* output = this->ReadKey(bytes, position);
        if (!output) throw EVfhCaFileUnknownFormat();
        if (HasReactionCode()) {
            const std::int32_t type = this->ReadCode(*Base::Codes.ReactionTypes, bytes, position);
            if (type >= 0) output->SetReactionType(&client, static_cast<std::uint8_t>(type));
        }
        TVfhCaFileRecord record(*this, client);
        record.Read(output, GetOutputFields(), bytes, position);
        record.MarkChanged(output, GetOutputFields());
    }
};

// Timing, inversion, signal and user editing of each output.
template <class W, TVfhWirelessOutputKey Key>
class TVfhCaWirelessFileBlockOutputParametersT : public TVfhCaWirelessFileBlockOutputsT<W, Key> {
public:
    using TVfhCaWirelessFileBlockOutputsT<W, Key>::TVfhCaWirelessFileBlockOutputsT;

protected:
    TVfhCaFileFields GetOutputFields() const override { return kVfhPanelOutputParameterFields; }
    bool HasReactionCode() const override { return false; }
};

// The reactions of one class, replaced by the file's: a record is the
// output's key and its target. A record whose output or target the store does
// not hold is dropped.
template <class W, TVfhWirelessOutputKey Key, class TLink>
class TVfhCaWirelessFileBlockOutputReactionsBaseT
    : public TVfhCaWirelessFileBlockOutputKeyedT<W, Key, TVfhCaFileBlockCycleWithReplace> {
    using Base = TVfhCaWirelessFileBlockOutputKeyedT<W, Key, TVfhCaFileBlockCycleWithReplace>;

public:
    using Base::Base;

protected:
    using typename Base::Output;
    virtual void WriteTarget(TLink* link, TVfhCaFileBytes& buffer, size_t& position) = 0;
    // Reads the target and adds the reaction when the output (nil: none) and
    // the target are there.
    virtual void ReadTarget(Output* output, const TVfhCaFileBytes& bytes, size_t& position) = 0;

    void GetSelection(const ClassInfo*& instanceClass, TVfcInstanceFilter*& filter, std::string&) override
    {
        instanceClass = &TLink::StaticClassInfo();
        filter = new TVfhCaFileFilter([this](TObject* o) { return this->Serves(static_cast<TLink*>(o)->Output); });
    }
    void WriteRecord(TObject* instance, TVfhCaFileBytes& buffer, size_t& position) override
    {
        auto* link = static_cast<TLink*>(instance);
        this->WriteKey(link->Output, buffer, position);
        WriteTarget(link, buffer, position);
    }
    void ReadRecord(const TVfhCaFileBytes& bytes, size_t& position) override
    {
        Output* output = this->ReadKey(bytes, position);
        ReadTarget(output, bytes, position);
    }
};

// Reactions to a group or a zone of the panel (TTo), named by Id.
template <class W, TVfhWirelessOutputKey Key, class TLink, class TTo>
class TVfhCaWirelessFileBlockOutputReactionsT : public TVfhCaWirelessFileBlockOutputReactionsBaseT<W, Key, TLink> {
    using Base = TVfhCaWirelessFileBlockOutputReactionsBaseT<W, Key, TLink>;

public:
    using Base::Base;

protected:
    using typename Base::Output;
    static TTo* Target(TLink* link)
    {
        if constexpr (std::is_base_of_v<typename W::Group, TTo>)
            return link->Group;
        else
            return link->Zone;
    }
    void WriteTarget(TLink* link, TVfhCaFileBytes& buffer, size_t& position) override
    {
        this->WriteInteger(buffer, position, Target(link)->Id);
    }
    void ReadTarget(Output* output, const TVfhCaFileBytes& bytes, size_t& position) override
    {
        const std::int32_t id = this->ReadInteger(bytes, position);
        const TVfhNativeDevice* panel = &this->GetDevice();
        TTo* to = VfhCaFileFind<TTo>(this->GetClient(), id,
                                     [panel](TTo* t) { return VfhPanelOfPanelOrModules<W>(t->Device, panel); });
        if (output && to) this->GetClient().AddInstance(std::make_unique<TLink>(output, to));
    }
};

// Trouble reactions: the target is the trouble's code. A code past the
// family's table refuses the file; one without a trouble type drops the
// record.
template <class W, TVfhWirelessOutputKey Key>
class TVfhCaWirelessFileBlockOutputReactionTroublesT
    : public TVfhCaWirelessFileBlockOutputReactionsBaseT<W, Key, typename W::OutputReactionTrouble> {
    using Base = TVfhCaWirelessFileBlockOutputReactionsBaseT<W, Key, typename W::OutputReactionTrouble>;

public:
    using Base::Base;

protected:
    using typename Base::Output;
    void WriteTarget(typename W::OutputReactionTrouble* link, TVfhCaFileBytes& buffer, size_t& position) override
    {
        this->WriteByte(buffer, position, Base::Codes.Troubles->ToCode(link->TroubleType));
    }
    void ReadTarget(Output* output, const TVfhCaFileBytes& bytes, size_t& position) override
    {
        const std::int32_t trouble = this->ReadCode(*Base::Codes.Troubles, bytes, position);
        if (output && trouble >= 0)
            this->GetClient().AddInstance(
                std::make_unique<typename W::OutputReactionTrouble>(output, static_cast<std::uint8_t>(trouble)));
    }
};

// ---------------------------------------------------------------------------
// Users

// The panel's users, replaced by the file's: Id, name and the user-kind byte,
// the user's fields, the phone fields of the users that have a phone number,
// then the tail fields. A user past the system user, or one number twice, is
// no file this program wrote. A user read controls what the file's control
// records say, and nothing more.
template <class W>
class TVfhCaWirelessFileBlockUsersT : public TVfhCaFileBlockCycleWithReplace {
public:
    using TVfhCaFileBlockCycleWithReplace::TVfhCaFileBlockCycleWithReplace;

protected:
    using User = typename W::User;
    // The fields after the kind byte.
    virtual TVfhCaFileFields GetUserFields() const = 0;
    // The phone fields of the users with a phone number, after the user's.
    virtual TVfhCaFileFields GetPhoneFields() const { return kVfhWirelessUserPhoneFields; }
    // What follows (nothing in the first versions).
    virtual TVfhCaFileFields GetTailFields() const { return {}; }
    // The first versions hold the phone fields of users 1 to UsersWithPhones;
    // the later ones a flag, then the phone fields when the user has a phone
    // number: a user renumbered keeps the number it has.
    virtual bool FlagsPhone() const { return false; }

    static bool HasPhone(std::int32_t userId) { return userId >= 1 && userId <= W::UsersWithPhones; }

    // The phone fields of a user without a phone number (one renumbered into
    // the numbered places) as a new number holds them.
    void WriteNoPhone(TVfhCaFileRecord& record, TVfhCaFileBytes& buffer, size_t& position) const
    {
        const TVfhCaFileFields fields = GetPhoneFields();
        if (fields.empty()) return;
        const TVfhCaFileFields plain = TVfhCaFileFields(kVfhPanelPhoneSmsFields).subspan(1);
        VFC_ASSERT(fields.size() == plain.size());
        typename W::UserPhoneNumber none;
        record.Write(&none, plain, buffer, position);
    }
    // The phone fields into the user's number, made when the user has none.
    void ReadPhone(TVfhCaFileRecord& record, User* user, const TVfhCaFileBytes& bytes, size_t& position)
    {
        if (!user->PhoneNumber && !GetPhoneFields().empty()) {
            auto* number = GetClient().AddInstance(std::make_unique<typename W::UserPhoneNumber>());
            record.StoreDirect(user, "PhoneNumber", TVfcDataAccessorInstance::FromValue(number));
        }
        record.Read(user, GetPhoneFields(), bytes, position);
        record.MarkChanged(user, GetPhoneFields());
    }

    void GetSelection(const ClassInfo*& instanceClass, TVfcInstanceFilter*& filter, std::string& order) override
    {
        VfhPanelSelect<W, User>(&GetDevice(), instanceClass, filter, order);
    }
    void WriteRecord(TObject* instance, TVfhCaFileBytes& buffer, size_t& position) override
    {
        auto* user = static_cast<User*>(instance);
        TVfhCaFileRecord record(*this, GetClient());
        WriteInteger(buffer, position, user->Id);
        WriteAttribute(user, "Name", buffer, position);
        WriteByte(buffer, position, VfhPanelUserKind<W>(user->Id));
        record.Write(user, GetUserFields(), buffer, position);
        if (FlagsPhone()) {
            WriteBoolean(buffer, position, user->PhoneNumber != nullptr);
            if (user->PhoneNumber) record.Write(user, GetPhoneFields(), buffer, position);
        } else if (HasPhone(user->Id)) {
            if (user->PhoneNumber)
                record.Write(user, GetPhoneFields(), buffer, position);
            else
                WriteNoPhone(record, buffer, position);
        }
        record.Write(user, GetTailFields(), buffer, position);
    }
    void ReadRecord(const TVfhCaFileBytes& bytes, size_t& position) override
    {
        TVfcStorageAbstractClient& client = GetClient();
        const std::int32_t id = ReadInteger(bytes, position);
        std::string name = ReadString(bytes, position);
        ReadByte(bytes, position);
        // The defaults and rights of a user follow from its number, and the
        // block replaced the panel's users: a number no panel has, or one
        // number twice, cannot be read.
        const TVfhNativeDevice* panel = &GetDevice();
        if (id < 1 || id > User::System ||
            VfhCaFileFind<User>(client, id, [panel](User* u) { return u->Device == panel; }))
            throw EVfhCaFileUnknownFormat();
        User* user = User::Create(&client, &GetDevice(), id, name);
        VfhPanelFileKeepName(client, user, name);
        VfhPanelForgetUserControls<W>(client, user);
        TVfhCaFileRecord record(*this, client);
        record.Read(user, GetUserFields(), bytes, position);
        if (FlagsPhone() ? ReadBoolean(bytes, position) : HasPhone(id)) {
            ReadPhone(record, user, bytes, position);
        } else if (FlagsPhone() && user->PhoneNumber) {
            // The file says the user has none (one renumbered into the
            // numbered places): the number its making gave it goes.
            TObject* made = user->PhoneNumber;
            record.StoreDirect(user, "PhoneNumber", TVfcDataAccessorInstance::FromValue(nullptr));
            client.DeleteInstance(made);
        }
        record.Read(user, GetTailFields(), bytes, position);
        user->GrantRemoteRights();
        client.UpdateInstance(user);
    }
};

// The outputs each user controls; reading only adds links. An output is
// stored by its own Id (the lowest through number of that Id is taken back).
// A record that reads leaves its user limited to the listed outputs, unless
// the user's own record kept another limit: a file that does not hold the
// kind of control would otherwise open a user with a list as one of every
// output.
template <class W>
class TVfhCaWirelessFileBlockUserOutputControlsT
    : public TVfhCaFileBlockLinksFrom<TVfhCaFileBlockCycle, typename W::UserOutputControl, typename W::User> {
    using Base = TVfhCaFileBlockLinksFrom<TVfhCaFileBlockCycle, typename W::UserOutputControl, typename W::User>;

public:
    using Base::Base;

protected:
    using User = typename W::User;
    TVfhCaFileFields GetLinkFields() const override { return kVfhPanelUserOutputControlFields; }
    bool HasFrom(User* user) const override { return user->Device == &this->GetDevice(); }
    void ReadRecord(const TVfhCaFileBytes& bytes, size_t& position) override
    {
        TVfcStorageAbstractClient& client = this->GetClient();
        const std::int32_t userId = this->ReadInteger(bytes, position);
        const std::int32_t outputId = this->ReadInteger(bytes, position);
        User* user = VfhCaFileFind<User>(client, userId, [this](User* u) { return HasFrom(u); });
        auto* output = VfhWirelessFileOutput<W>(client, &this->GetDevice(), outputId);
        if (!user || !output) return;
        if (user->OutputsControlType == vfhListAll || user->OutputsControlType == vfhListNone)
            TVfhCaFileRecord(*this, client)
                .StoreDirect(user, "OutputsControlType", TVfcDataAccessorOrdinal8U::FromValue(vfhListOnlyListed));
        client.AddInstance(std::make_unique<typename W::UserOutputControl>(user, output));
    }
};

// The outputs each user controls, each named by its owner and Id (an output's
// own Id repeats from radio device to radio device); reading only adds links.
// The users block of the files that hold these records holds each user's kind
// of control: reading a link leaves it as it is.
template <class W>
class TVfhCaWirelessFileBlockUserOutputControls2T
    : public TVfhCaFileBlockLinksFrom<TVfhCaFileBlockCycle, typename W::UserOutputControl, typename W::User> {
    using Base = TVfhCaFileBlockLinksFrom<TVfhCaFileBlockCycle, typename W::UserOutputControl, typename W::User>;

public:
    using Base::Base;

protected:
    using User = typename W::User;
    TVfhCaFileFields GetLinkFields() const override { return kVfhPanelUserOutputControlFields; }
    bool HasFrom(User* user) const override { return user->Device == &this->GetDevice(); }
    void WriteRecord(TObject* instance, TVfhCaFileBytes& buffer, size_t& position) override
    {
        auto* link = static_cast<typename W::UserOutputControl*>(instance);
        this->WriteInteger(buffer, position, link->User->Id);
        this->WriteInteger(buffer, position, link->Output ? VfhWirelessFileOutputOwner<W>(link->Output) : -1);
        this->WriteInteger(buffer, position, link->Output ? link->Output->Id : 0);
    }
    void ReadRecord(const TVfhCaFileBytes& bytes, size_t& position) override
    {
        TVfcStorageAbstractClient& client = this->GetClient();
        const std::int32_t userId = this->ReadInteger(bytes, position);
        const std::int32_t owner = this->ReadInteger(bytes, position);
        const std::int32_t outputId = this->ReadInteger(bytes, position);
        User* user = VfhCaFileFind<User>(client, userId, [this](User* u) { return HasFrom(u); });
        auto* output = VfhWirelessFileOutputOf<W>(client, &this->GetDevice(), owner, outputId);
        if (user && output) client.AddInstance(std::make_unique<typename W::UserOutputControl>(user, output));
    }
};

// ---------------------------------------------------------------------------
// The panel's settings

// The radio panel's settings block: one record of the panel and the objects
// its paths reach, a later version appending fields to the one before. Its
// keys name the panel's group by Id and its outputs by Id (Key) or through
// number (ThroughKey); a number that names nothing leaves the reference
// empty. A held field is handed to ReadHeld.
template <class W>
class TVfhCaWirelessFileBlockDeviceSettingsT : public TVfhCaFileBlockDeviceRecord {
public:
    using TVfhCaFileBlockDeviceRecord::TVfhCaFileBlockDeviceRecord;

protected:
    // Stores the value into the panel's field without its setter.
    virtual void ReadHeld(const TVfhCaFileField& field, const TVfcDataContainer& value)
    {
        TVfhCaFileRecord(*this, GetClient()).StoreDirect(&GetDevice(), field.Name, value);
    }

    void ReadBody(const TVfhCaFileBytes& bytes, size_t& position, size_t) override
    {
        TVfcStorageAbstractClient& client = GetClient();
        TVfhCaFileRecord record(*this, client);
        const TVfhCaFileFields fields = GetFields();
        std::vector<TVfcDataContainer> held;
        record.Read(&GetDevice(), fields, bytes, position, &held);
        const TVfhNativeDevice* panel = &GetDevice();
        std::size_t next = 0;
        for (const TVfhCaFileField& field : fields) {
            const bool key = field.Form == TVfhCaFileForm::Key || field.Form == TVfhCaFileForm::ThroughKey;
            if (!key && !field.Held) continue;
            const TVfcDataContainer& value = held.at(next++);
            if (!key) {
                ReadHeld(field, value);
                continue;
            }
            const auto id = static_cast<std::int32_t>(value.ToInteger());
            TObject* named = nullptr;
            if (field.Form == TVfhCaFileForm::ThroughKey)
                named = VfhWirelessFileOutputThrough<W>(client, panel, id);
            else if (std::string_view(field.Name) == "ArmGroupByCall")
                named = VfhCaFileFind<typename W::Group>(client, id,
                                                         [panel](typename W::Group* g) { return g->Device == panel; });
            else
                named = VfhWirelessFileOutput<W>(client, panel, id);
            record.StoreDirect(&GetDevice(), field.Name, TVfcDataAccessorInstance::FromValue(named));
        }
        record.MarkChanged(&GetDevice(), fields);
    }
};

} // namespace Vek
