#pragma once
// The domain model of the Tormel Ethernet/Wi-Fi communication module (device
// type 770) (unit Vek.Hardware.Native.Tormel.Application): the module with
// its server settings, its Ethernet object and two Wi-Fi profiles, with the
// Wi-Fi encryption rules. The shapes the Jarvel classes share with it are
// declared here once.
#include <cstdint>
#include <string>

#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Native/Conventional/Application/Devices.h"
#include "Native/Conventional/Application/Receivers.h"

namespace Vek {

inline constexpr const char* VfhTormelUnit = "Vek.Hardware.Native.Tormel.Application";
inline constexpr std::uint16_t VfhTormelTypeId = 770;

// The addresses of a module's Ethernet object. A family's class derives from
// it and names TVfaObject as its metadata parent.
class TVfhWifiModuleEthernetShape : public TVfaObject {
public:
    std::int32_t DNServer1 = 0;
    std::int32_t DNServer2 = 0;
    std::int32_t Gateway1 = 0;
    std::int32_t Gateway2 = 0;
    std::int32_t IpAddress = 0;
    std::int32_t SubnetMask = 0;
};

// A Wi-Fi profile of a module, a numbered item of it.
class TVfhWifiModuleWifiShape : public TVfhNativeDeviceItem {
public:
    using TVfhNativeDeviceItem::TVfhNativeDeviceItem;
    std::uint8_t NetworkType = 0;   // 0 access point, 1 direct
    std::uint8_t ScanType = 0;      // 0 active, 1 passive
    std::string SecurityKey;
    std::uint8_t SecurityMode = 0;  // 0 none, 1 WPA, 2 WPA2, 3 WEP
    std::string SsId;
};

// A module with an Ethernet object E and two Wi-Fi items W (Ids 1 and 2).
template <class E, class W>
class TVfhWifiModuleShape : public TVfhNativeDevice {
public:
    using TVfhNativeDevice::TVfhNativeDevice;

    // Bit 0 Ethernet, bit 1 Wi-Fi, bit 2 RS485 available; no attribute.
    std::uint8_t ChannelMask = 0;
    E* Ethernet = nullptr;
    TVfcDuration HeartBeat{};
    std::uint16_t Port = 0;
    std::uint8_t SelectedChannel = 0;
    std::uint16_t ServerPort = 0;

protected:
    // The shared defaults: a new Ethernet object, heartbeat 10 s, ports 28001
    // and 28002, then its Wi-Fi items 1 and 2 (the device is stored by whoever
    // made it: the pane, or a store's instance factory).
    void InitializeModule(TVfcStorageAbstractClient* client)
    {
        HeartBeat = VfhReceiverSeconds(10);
        Port = 28001;
        ServerPort = 28002;
        if (!client) return;
        if (!Ethernet) Ethernet = client->AddInstance(std::make_unique<E>());
        if (client->ContainsInstance(this)) client->UpdateInstance(this);
        bool held[2] = {false, false};
        for (TObject* o : client->GetInstances(W::StaticClassInfo())) {
            const auto* wifi = static_cast<const W*>(o);
            if (wifi->Device == this && (wifi->Id == 1 || wifi->Id == 2)) held[wifi->Id - 1] = true;
        }
        // A module prepared again keeps its items.
        for (std::int32_t id : {1, 2})
            if (!held[id - 1]) client->AddInstance(TVfhNativeDeviceItem::Create<W>(client, id, std::string(), this));
    }
};

class TVfhTormelEthernet : public TVfhWifiModuleEthernetShape {
    VEK_CLASS_IN(TVfhTormelEthernet, TVfaObject, VfhTormelUnit)
public:
    static TVfcMetadataClass* RegisterMetadata(TVfcMetadataCatalogue& catalogue);

private:
    static void RegisterAttributes(TVfcMetadataClass* c);
};

class TVfhTormelWifi : public TVfhWifiModuleWifiShape {
    VEK_CLASS_IN(TVfhTormelWifi, TVfhNativeDeviceItem, VfhTormelUnit)
public:
    static constexpr const char* SBadKey = "Неверный ключ";

    TVfhTormelWifi() = default;
    TVfhTormelWifi(TVfcStorageAbstractClient* client, std::int32_t id, std::string caption, TVfhNativeDevice* device)
        : TVfhWifiModuleWifiShape(client, id, std::move(caption), device)
    {
    }

    // A changed type stores it and resets the encryption to none.
    void SetNetworkType(TVfcStorageAbstractClient* client, std::uint8_t value);
    // A changed mode stores it and clears the key.
    void SetSecurityMode(TVfcStorageAbstractClient* client, std::uint8_t value);
    // "Неверный ключ" for a WEP key of another length than 5, 10, 13 or 26
    // characters, or of 10 that are not hexadecimal; empty otherwise.
    std::string ValidateSecurityKey() const;

    static TVfcEditor* CreateIdEditor(TObject*, TObject* client, TObject* instance, const TVfcMetadataAttribute* a);
    static TVfcEditor* CreateSecurityKeyEditor(TObject*, TObject* client, TObject* instance,
                                               const TVfcMetadataAttribute* a);
    static TVfcEditor* CreateSecurityModeLookup(TObject*, TObject* client, TObject* instance,
                                                const TVfcMetadataAttribute* a);

    static TVfcMetadataClass* RegisterMetadata(TVfcMetadataCatalogue& catalogue);

private:
    static void RegisterAttributes(TVfcMetadataClass* c);
    static void Validate(TObject* client, TObject* instance, std::string& text);
    void WriteNetworkType(TObject* client, const TVfcDataContainer& value);
    void WriteSecurityMode(TObject* client, const TVfcDataContainer& value);
};

class TVfhTormel : public TVfhWifiModuleShape<TVfhTormelEthernet, TVfhTormelWifi> {
    VEK_CLASS_IN(TVfhTormel, TVfhNativeDevice, VfhTormelUnit)
public:
    TVfhTormel() : TVfhTormel(nullptr) {}
    explicit TVfhTormel(TVfcStorageAbstractClient* client) : TVfhWifiModuleShape(client, VfhTormelTypeId)
    {
        ChannelMask = 7;
    }

    std::uint8_t RS485BusId = 0;
    std::int32_t ServerAddress1 = 0;
    std::int32_t ServerAddress2 = 0;
    std::string ServerName1;
    std::string ServerName2;

    // The base defaults, then the module's; stores the device and its items.
    void InitializeDefaults(TVfcStorageAbstractClient* client) override;

    static TVfcEditor* CreateSelectedChannelLookup(TObject*, TObject* client, TObject* instance,
                                                   const TVfcMetadataAttribute* a);

    static TVfcMetadataClass* RegisterMetadata(TVfcMetadataCatalogue& catalogue);

private:
    static void RegisterAttributes(TVfcMetadataClass* c);
};

// Registers the module's three classes (the workbench's device classes must
// be registered before).
void RegisterTormelMetadata(TVfcMetadataCatalogue& catalogue);

// Start-up registration of the model: the class icons. Later calls do nothing.
void RegisterTormelModel();

} // namespace Vek
