#pragma once
// The domain model of the Carvex monitoring receiver (device type 37; the
// Vossic receiver, type 261, shares it) (unit Vek.Hardware.Native.Carvex.
// Application): the receiver with its phone-line, Ethernet and RS232
// settings, its line cards, its main and additional accounts, the two
// account-number editors and the validations.
//
// The receiver has no memory image: its jobs read and write it command by
// command (CaCarvex/IO.h).
#include <array>
#include <cstdint>
#include <string>

#include "Frameworks/Core/MetaContainers/AttributeEditors.h"
#include "Native/Conventional/Application/Devices.h"
#include "Native/Conventional/Application/Receivers.h"

namespace Vek {

class TVfhCarvexAccountSystem;

inline constexpr const char* VfhCarvexUnit = "Vek.Hardware.Native.Carvex.Application";
inline constexpr std::uint16_t VfhCarvexTypeId = 37;
// Refusal of a phone number another account of the receiver already has:
// the account editor and the file reader say it alike.
inline constexpr const char* SVfhCarvexPhoneNotUnique =
    "Номер телефона должен быть уникальным в пределах ретранслятора";
// Refusal of a main account with neither a serial nor "Телефонный №1": the
// receiver tells a panel by its serial or by the phone it calls from, and
// such an account would serve nobody (written, the next read would take it
// for an additional account of another one).
inline constexpr const char* SVfhCarvexAccountUnknown =
    "Аккаунт без серийного номера и без телефона не может быть записан: приемник узнаёт панель по серийному номеру "
    "или по номеру, с которого она звонит";
inline constexpr std::uint16_t VfhVossicTypeId = 261;
// Line cards sit in slots 0 to 16.
inline constexpr std::int32_t VfhCarvexLastSlot = 16;
// The text of "no serial": six 0xFF bytes.
inline constexpr const char* VfhCarvexNoSerial = "FF:FF:FF:FF:FF:FF";
// A phone number of the receiver: up to 20 of these characters.
inline constexpr std::size_t VfhCarvexPhoneLength = 20;
inline constexpr const char* VfhCarvexPhoneCharacters = "0123456789#*+,TWtw";

// The error text of a phone number the receiver cannot hold (too long, or a
// character outside its set); empty when it can.
std::string VfhCarvexPhoneStorableError(const std::string& phone);

// The receiver's per-family defaults of the shared settings objects.
inline constexpr TVfhReceiverEthernetDefaults VfhCarvexEthernetDefaults{
    VfhIPv4(56, 0, 0, 5), VfhIPv4(255, 255, 255, 240), 30001, 10, 3, 255};
inline constexpr TVfhReceiverRS232Defaults VfhCarvexRS232Defaults{115200, 0};

class TVfhCarvexDialup : public TVfaObject {
    VEK_CLASS_IN(TVfhCarvexDialup, TVfaObject, VfhCarvexUnit)
public:
    std::uint16_t Account = 0;
    std::string OutgoingPhoneNumber1;
    std::string OutgoingPhoneNumber2;
    std::string OutgoingPhoneNumber3;
    std::string OutgoingPhoneNumber4;

    // The four numbers by index 0 to 3.
    std::string& OutgoingPhoneNumber(int index);

    static TVfcMetadataClass* RegisterMetadata(TVfcMetadataCatalogue& catalogue);

private:
    static void RegisterAttributes(TVfcMetadataClass* c);
    void WriteAccount(TObject* client, const TVfcDataContainer& value);
    template <int N>
    static void ValidateOutgoing(TObject* client, TObject* instance, std::string& text);
};

class TVfhCarvexEthernet : public TVfhReceiverEthernetShape {
    VEK_CLASS_IN(TVfhCarvexEthernet, TVfaObject, VfhCarvexUnit)
public:
    TVfhCarvexEthernet() { ApplyDefaults(VfhCarvexEthernetDefaults); }
    static TVfcMetadataClass* RegisterMetadata(TVfcMetadataCatalogue& catalogue);

private:
    static void RegisterAttributes(TVfcMetadataClass* c);
};

class TVfhCarvexRS232 : public TVfhReceiverRS232Shape {
    VEK_CLASS_IN(TVfhCarvexRS232, TVfaObject, VfhCarvexUnit)
public:
    TVfhCarvexRS232() { ApplyDefaults(VfhCarvexRS232Defaults); }
    static TVfcMetadataClass* RegisterMetadata(TVfcMetadataCatalogue& catalogue);

private:
    static void RegisterAttributes(TVfcMetadataClass* c);
    void WriteAccount(TObject* client, const TVfcDataContainer& value);
};

class TVfhCarvex : public TVfhNativeDevice {
    VEK_CLASS_IN(TVfhCarvex, TVfhNativeDevice, VfhCarvexUnit)
public:
    TVfhCarvex() : TVfhCarvex(nullptr) {}
    explicit TVfhCarvex(TVfcStorageAbstractClient* client, std::uint16_t typeId = VfhCarvexTypeId)
        : TVfhNativeDevice(client, typeId)
    {
    }
    // Stores a new receiver of the type and gives it its defaults.
    static TVfhCarvex* Create(TVfcStorageAbstractClient* client, std::uint16_t typeId = VfhCarvexTypeId);

    TVfhNativeDeviceItemBattery* Battery = nullptr;
    TVfhNativeDeviceItemBattery* Battery3V = nullptr;
    TVfhCarvexDialup* Dialup = nullptr;
    TVfhCarvexEthernet* Ethernet = nullptr;
    std::uint8_t HeartBeatModeEthernet = 0;
    std::uint8_t HeartBeatModeGsm = 0;
    bool HeartBeatPassThroughEthernet = false;
    bool HeartBeatPassThroughGsm = false;
    TVfhNativeDeviceItem* Key = nullptr;  // registered, never filled
    std::string MagicString;
    TVfhNativeDeviceItemPower* Power = nullptr;
    std::uint8_t Protocol = 0;
    TVfhCarvexRS232* RS232 = nullptr;
    TVfcDuration SoftwareCommunicationTimeout{};
    bool SoftwareCommunicationTroubleEnabled = false;
    TVfhNativeDeviceItemTamper* Tamper = nullptr;

    // The base defaults, then the receiver's settings and its fixed items.
    void InitializeDefaults(TVfcStorageAbstractClient* client) override;
    // Line-card reports (source kind 7) go to the card in that slot.
    void ApplySourceState(TVfcStorageAbstractClient* client, const TVfhNativeMcSourceState& state) override;
    // "Настройки устройства " and the model name of type 37, for both types.
    static std::string ClassCaption();

    // The receiver keeps one bridge account, whichever line relays: the
    // phone line's and the RS232 account are that one value, and without a
    // bridge it is 0. The account of the bridge in use:
    std::uint16_t BridgeAccount() const;
    // Both accounts take it.
    void SetBridgeAccount(TVfcStorageAbstractClient* client, std::uint16_t account);
    // No bridge leaves no account on the receiver.
    void SetProtocol(TVfcStorageAbstractClient* client, std::uint8_t protocol);
    // The receiver whose phone-line or RS232 settings these are, or nil.
    static TVfhCarvex* Holding(TVfcStorageAbstractClient* client, const TObject* settings);

    static TVfcMetadataClass* RegisterMetadata(TVfcMetadataCatalogue& catalogue);

private:
    static void RegisterAttributes(TVfcMetadataClass* c);
    void WriteProtocol(TObject* client, const TVfcDataContainer& value);
};

// A line card in one of the receiver's slots; Id is the slot.
class TVfhCarvexCommunicator : public TVfhReceiverCommunicatorShape {
    VEK_CLASS_IN(TVfhCarvexCommunicator, TVfhNativeDeviceItemCommunicatorGsm, VfhCarvexUnit)
public:
    TVfhCarvexCommunicator() = default;
    TVfhCarvexCommunicator(TVfcStorageAbstractClient* client, std::int32_t slot, std::uint16_t typeId,
                           TVfhNativeDevice* receiver);

    static TVfcMetadataClass* RegisterMetadata(TVfcMetadataCatalogue& catalogue);

private:
    static void RegisterAttributes(TVfcMetadataClass* c);
};

// Abstract base of the two account kinds.
class TVfhCarvexAccount : public TVfaObject {
    VEK_CLASS_IN(TVfhCarvexAccount, TVfaObject, VfhCarvexUnit)
public:
    TVfhCarvexAccount() = default;
    explicit TVfhCarvexAccount(TVfhCarvex* receiver) : Carvex(receiver) {}

    std::uint16_t Account = 0;
    TVfhCarvex* Carvex = nullptr;

    // The number in hexadecimal without padding.
    std::string ToString() const override;

    static TVfcMetadataClass* RegisterMetadata(TVfcMetadataCatalogue& catalogue);

private:
    static void RegisterAttributes(TVfcMetadataClass* c);
};

// A main account: one remote panel, known by its serial or, without one, by
// its two phone numbers.
class TVfhCarvexAccountSystem : public TVfhCarvexAccount {
    VEK_CLASS_IN(TVfhCarvexAccountSystem, TVfhCarvexAccount, VfhCarvexUnit)
public:
    TVfhCarvexAccountSystem() { InitializeDefaults(); }
    explicit TVfhCarvexAccountSystem(TVfhCarvex* receiver) : TVfhCarvexAccount(receiver) { InitializeDefaults(); }

    std::string Description;
    TVfcDuration HeartBeatPeriodEthernet{};
    TVfcDuration HeartBeatPeriodGsm{};
    std::string PhoneNumber1;
    std::string PhoneNumber2;
    std::string Serial;
    std::string SerialReported;

    // Serial FF:FF:FF:FF:FF:FF, both heartbeats 0 s.
    void InitializeDefaults();
    // The six bytes of Serial; six 0xFF bytes when it does not parse.
    std::array<std::uint8_t, 6> SerialBytes() const;
    // Whether Serial parses to six 0xFF bytes.
    bool HasNoSerial() const;

    static TVfcMetadataClass* RegisterMetadata(TVfcMetadataCatalogue& catalogue);

private:
    static void RegisterAttributes(TVfcMetadataClass* c);
    static void ValidatePhone1(TObject* client, TObject* instance, std::string& text);
    static void ValidatePhone2(TObject* client, TObject* instance, std::string& text);
    static void ValidateSerial(TObject* client, TObject* instance, std::string& text);
    static TVfcEditor* AccountEditor(TObject*, TObject* client, TObject* instance, const TVfcMetadataAttribute* a);
    void InitializeInstance(TObject* client, bool added);
};

// A further number under which the panel of a main account reports.
class TVfhCarvexAccountAdditional : public TVfhCarvexAccount {
    VEK_CLASS_IN(TVfhCarvexAccountAdditional, TVfhCarvexAccount, VfhCarvexUnit)
public:
    TVfhCarvexAccountAdditional() = default;
    TVfhCarvexAccountAdditional(TVfhCarvex* receiver, TVfhCarvexAccountSystem* system)
        : TVfhCarvexAccount(receiver), SystemAccount(system)
    {
    }

    TVfhCarvexAccountSystem* SystemAccount = nullptr;

    static TVfcMetadataClass* RegisterMetadata(TVfcMetadataCatalogue& catalogue);

private:
    static void RegisterAttributes(TVfcMetadataClass* c);
    static TVfcEditor* AccountEditor(TObject*, TObject* client, TObject* instance, const TVfcMetadataAttribute* a);
};

// The numbers a main account may take: 1 to 0xFFFE but those of the other
// accounts of its receiver, kept current as accounts come, go and change.
class TVfhEditorCarvexAccountSystem : public TVfcEditorIntegerAttributeExclusive {
    VEK_CLASS_IN(TVfhEditorCarvexAccountSystem, TVfcEditorIntegerAttributeExclusive, VfhCarvexUnit)
public:
    TVfhEditorCarvexAccountSystem(TObject* client, TVfhCarvexAccount* edited, const TVfcMetadataAttribute& attribute,
                                  std::int32_t low);
    bool AcceptInstance(TObject* instance) override;

private:
    TVfhCarvex* FReceiver;
};

// The same above the number of the edited account's own main account.
class TVfhEditorCarvexAccountAdditional : public TVfhEditorCarvexAccountSystem {
    VEK_CLASS_IN(TVfhEditorCarvexAccountAdditional, TVfhEditorCarvexAccountSystem, VfhCarvexUnit)
public:
    using TVfhEditorCarvexAccountSystem::TVfhEditorCarvexAccountSystem;
};

// Registers the classes of this unit (the workbench's device classes must be
// registered before).
void RegisterCarvexMetadata(TVfcMetadataCatalogue& catalogue);

// Start-up registration of the family's model: the class icons. Later calls
// do nothing.
void RegisterCarvexModel();

} // namespace Vek
