#pragma once
// The domain model of the GPRS receiver Ostrel (device type 264; the Ethernet
// receiver Dunmar, type 263, derives from it) (unit
// Vek.Hardware.Native.Ostrel.Application): the receiver with its Ethernet/GPRS
// and RS232 bridge settings, its accounts (remote panels known by number and
// serial), its line cards and the fixed battery, mains and tamper items.
//
// The receiver has no memory image: its jobs read and write it command by
// command (CaOstrel/IO).
#include <array>
#include <cstdint>
#include <string>

#include "Native/Conventional/Application/Devices.h"
#include "Native/Conventional/Application/Receivers.h"

namespace Vek {

inline constexpr const char* VfhOstrelUnit = "Vek.Hardware.Native.Ostrel.Application";
inline constexpr std::uint16_t VfhOstrelTypeId = 264;
inline constexpr const char* VfhOstrelNoSerial = "FF:FF:FF:FF:FF:FF";
// The one bridge protocol the form offers: Sur-Gard ContactID.
inline constexpr std::uint8_t VfhOstrelOfferedProtocol = 2;

// The GPRS receiver edits its Ethernet object's heartbeat and server port
// only; the rest it shows as read.
inline constexpr TVfhReceiverEthernetDefaults VfhOstrelEthernetDefaults{
    0, VfhIPv4(255, 255, 255, 240), 30001, 10, 3, 255, 0};
inline constexpr TVfhReceiverRS232Defaults VfhOstrelRS232Defaults{115200, 0};

class TVfhOstrel;

class TVfhOstrelEthernet : public TVfhReceiverEthernetShape {
    VEK_CLASS_IN(TVfhOstrelEthernet, TVfaObject, VfhOstrelUnit)
public:
    TVfhOstrelEthernet() { ApplyDefaults(VfhOstrelEthernetDefaults); }

    std::string AccessPoint;
    std::string AccessPointLogin;
    std::string AccessPointPassword;

    static TVfcMetadataClass* RegisterMetadata(TVfcMetadataCatalogue& catalogue);

private:
    static void RegisterAttributes(TVfcMetadataClass* c);
};

class TVfhOstrelRS232 : public TVfhReceiverRS232Shape {
    VEK_CLASS_IN(TVfhOstrelRS232, TVfaObject, VfhOstrelUnit)
public:
    TVfhOstrelRS232() { ApplyDefaults(VfhOstrelRS232Defaults); }
    static TVfcMetadataClass* RegisterMetadata(TVfcMetadataCatalogue& catalogue);

private:
    static void RegisterAttributes(TVfcMetadataClass* c);
};

class TVfhOstrel : public TVfhNativeDevice {
    VEK_CLASS_IN(TVfhOstrel, TVfhNativeDevice, VfhOstrelUnit)
public:
    TVfhOstrel() : TVfhOstrel(nullptr) {}
    explicit TVfhOstrel(TVfcStorageAbstractClient* client, std::uint16_t typeId = VfhOstrelTypeId)
        : TVfhNativeDevice(client, typeId)
    {
    }

    std::uint16_t AccountPrefix = 0;
    TVfhNativeDeviceItemBattery* Battery = nullptr;
    // The bridge's whole option byte as the receiver last reported it; the
    // pane edits one bit of it (UseZeroTerminatedMessages), and a write sends
    // the others back as they came.
    std::uint8_t BridgeOptions = 0;
    // Whether the last read brought the option byte and the protocol (or the
    // protocol was chosen since): what a read never brought (a new
    // configuration, a receiver that did not report it) a write leaves as the
    // receiver has it.
    bool BridgeOptionsRead = false;
    bool BridgeProtocolRead = false;
    TVfhOstrelEthernet* Ethernet = nullptr;
    std::uint8_t HeartBeatModeEthernet = 0;
    std::uint8_t HeartBeatModeGsm = 0;
    bool HeartBeatPassThroughEthernet = false;
    bool HeartBeatPassThroughGsm = false;
    TVfhNativeDeviceItemPower* Power = nullptr;
    // The bridge's protocol code as the receiver last reported it, or as
    // chosen (only VfhOstrelOfferedProtocol is offered).
    std::uint8_t Protocol = 0;
    TVfhOstrelRS232* RS232 = nullptr;
    TVfcDuration SoftwareCommunicationTimeout{};
    bool SoftwareCommunicationTroubleEnabled = false;
    TVfhNativeDeviceItemTamper* Tamper = nullptr;
    bool UseAccountPrefix = false;
    bool UseZeroTerminatedMessages = false;

    // The base defaults, then the receiver's settings and its fixed items.
    void InitializeDefaults(TVfcStorageAbstractClient* client) override;
    // Line-card reports (source kind 7) go to the card of that number.
    void ApplySourceState(TVfcStorageAbstractClient* client, const TVfhNativeMcSourceState& state) override;

    // What the write does with the protocol shown (the card's line under
    // it): one not read, or read and not offered, it leaves as the receiver
    // holds it until the offered one is chosen.
    std::string ProtocolNotice() const;

    static TVfcMetadataClass* RegisterMetadata(TVfcMetadataCatalogue& catalogue);

private:
    static void RegisterAttributes(TVfcMetadataClass* c);
    static bool PrefixNotUsed(TObject* client, TObject* instance);
    void ReadProtocolNotice(TObject* client, TVfcDataContainer& value);
    void WriteProtocol(TObject* client, const TVfcDataContainer& value);
    void WriteUseAccountPrefix(TObject* client, const TVfcDataContainer& value);
};

// One remote panel that reports to the receiver.
class TVfhOstrelAccount : public TVfaObject {
    VEK_CLASS_IN(TVfhOstrelAccount, TVfaObject, VfhOstrelUnit)
public:
    TVfhOstrelAccount() { SetDefaultSerial(); }
    explicit TVfhOstrelAccount(TVfhOstrel* receiver) : Device(receiver) { SetDefaultSerial(); }

    std::uint16_t Account = 0;
    TVfhOstrel* Device = nullptr;
    std::string SerialText;

    // FF:FF:FF:FF:FF:FF, "no serial".
    void SetDefaultSerial();
    // The six bytes of SerialText; vfhMacParsed only when they are valid.
    TVfhMacParse GetSerial(std::array<std::uint8_t, 6>& serial) const;
    // The number in hexadecimal without padding.
    std::string ToString() const override;
    // Malformed text, or a serial another account of the receiver has; empty
    // when valid.
    static std::string ValidateSerialText(TObject* client, const TVfhOstrelAccount& account);

    static TVfcMetadataClass* RegisterMetadata(TVfcMetadataCatalogue& catalogue);

private:
    static void RegisterAttributes(TVfcMetadataClass* c);
    static void Validate(TObject* client, TObject* instance, std::string& text);
    void InitializeInstance(TObject* client, bool added);
};

// A line card of the receiver; the model only updates existing ones.
class TVfhOstrelCommunicator : public TVfhReceiverCommunicatorShape {
    VEK_CLASS_IN(TVfhOstrelCommunicator, TVfhNativeDeviceItemCommunicatorGsm, VfhOstrelUnit)
public:
    using TVfhReceiverCommunicatorShape::TVfhReceiverCommunicatorShape;
    TVfhOstrelCommunicator() = default;

    std::string GetTypeCaption() const { return GetDefaultCaption(); }

    static TVfcMetadataClass* RegisterMetadata(TVfcMetadataCatalogue& catalogue);

private:
    static void RegisterAttributes(TVfcMetadataClass* c);
};

// Registers the five classes of the GPRS receiver (the workbench's device
// classes must be registered before).
void RegisterOstrelMetadata(TVfcMetadataCatalogue& catalogue);

// Start-up registration of the model: the class icons. Later calls do nothing.
void RegisterOstrelModel();

} // namespace Vek
