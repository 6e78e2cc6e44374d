#pragma once
// The domain classes every device family builds its model on (unit
// Vek.Hardware.Native.Application.Devices): the configurable device, its
// numbered items, the item kinds that live device reports fill, phone numbers,
// and the visualizers of firmware versions, type codes, voltages and signals.
//
// Make devices and items with their class's Create: C++ constructors cannot
// reach a family's overrides, so Create runs the virtual steps (defaults,
// default caption) once the object is whole.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "Frameworks/Core/Metadata/Visualizers.h"
#include "Frameworks/Hardware/Native/Conventional/Management/Classes.h"
#include "Native/Conventional/Application/Descriptors.h"
#include "Native/Conventional/Application/Events.h"

namespace Vek {

class TVfcStorageAbstractClient;
struct TVfhDeviceImageBase;
struct TVfhRecordSlot;

// A configurable device: control panel, expansion module, radio sensor, key
// fob or receiver.
class TVfhNativeDevice : public TVfhEventSource {
    VEK_CLASS_IN(TVfhNativeDevice, TVfhEventSource, "Vek.Hardware.Native.Application.Devices")
public:
    TVfhNativeDevice() : TVfhNativeDevice(nullptr, 0) {}
    // Default is set, the descriptor follows the type, the caption is the
    // model name. InitializeDefaults is left to Create.
    TVfhNativeDevice(TVfcStorageAbstractClient* client, std::uint16_t typeId);
    ~TVfhNativeDevice() override;

    // Constructs T, lets it set its defaults and takes its default caption.
    template <class T = TVfhNativeDevice, class... Args>
    static std::unique_ptr<T> Create(TVfcStorageAbstractClient* client, Args&&... args)
    {
        auto device = std::make_unique<T>(client, std::forward<Args>(args)...);
        device->InitializeDefaults(client);
        device->ApplyDefaultCaption();
        return device;
    }

    std::uint16_t Account = 0;
    bool Default = true;
    // Never nil: an unknown type has the default entry.
    const TVfhNativeMdDeviceDescriptorExtended* Descriptor = nullptr;
    std::uint16_t FirmwareVersion = 0;  // high byte major, low byte minor; 0 not reported
    std::string Serial;                 // "00:0C:18:AB:01:FF"
    std::uint16_t TypeId = 0;

    void GetDescriptor(TVfhNativeMdDeviceDescriptorExtended& entry) const { entry = *Descriptor; }

    // Families set their default configuration and create their fixed items.
    virtual void InitializeDefaults(TVfcStorageAbstractClient* client);
    // Renames a device that carries its model name; reported.
    virtual void SetTypeId(TVfcStorageAbstractClient* client, std::uint16_t typeId);
    // The descriptor's model name.
    virtual std::string GetModelName() const;
    // Panels find or create the announced expansion module.
    virtual void ApplyDeviceAnnounce(TVfcStorageAbstractClient* client,
                                     const TVfhNativeMcDeviceAnnouncement& announcement);
    // Kind 0 is the device itself; kinds 4, 5, 6, 8 and 13 go to the item of
    // that kind and number; other kinds and unknown items are ignored.
    virtual void ApplySourceState(TVfcStorageAbstractClient* client, const TVfhNativeMcSourceState& state);

    std::string GetDefaultCaption() const override { return GetModelName(); }
    // Also resets every item of the device.
    void ResetStates(TVfcStorageAbstractClient* client) override;

    static TVfcMetadataClass* RegisterMetadata(TVfcMetadataCatalogue& catalogue);

    // The panel this model is connected to and the image last known to be
    // in it (DeviceImages.h). No attribute: files, snapshots and change logs
    // never carry it. Made on first use.
    TVfhDeviceImageBase& ImageBase();
    TVfhDeviceImageBase* FindImageBase() const noexcept { return FImageBase.get(); }

private:
    std::unique_ptr<TVfhDeviceImageBase> FImageBase;
    static void RegisterAttributes(TVfcMetadataClass* metaClass);
    void InitializeInstance(TObject* client, bool added);
    void WriteTypeId(TObject* client, const TVfcDataContainer& value);
    void ReadTypeCaption(TObject* client, TVfcDataContainer& value);
};

// A numbered part of a device; numbers are 1-based and unique per device and
// item class.
class TVfhNativeDeviceItem : public TVfhEventSource {
    VEK_CLASS_IN(TVfhNativeDeviceItem, TVfhEventSource, "Vek.Hardware.Native.Application.Devices")
public:
    TVfhNativeDeviceItem() = default;
    // InitializeDefaults is left to Create.
    TVfhNativeDeviceItem(TVfcStorageAbstractClient* client, std::int32_t number, std::string caption,
                         TVfhNativeDevice* device);

    template <class T, class... Args>
    static std::unique_ptr<T> Create(TVfcStorageAbstractClient* client, Args&&... args)
    {
        auto item = std::make_unique<T>(client, std::forward<Args>(args)...);
        item->InitializeDefaults(client);
        return item;
    }

    TVfhNativeDevice* Device = nullptr;
    std::int32_t Id = 0;

    // Hook after the number was changed through the attribute.
    virtual void IdChanged(TVfcStorageAbstractClient* client);
    // An empty caption becomes the default caption.
    virtual void InitializeDefaults(TVfcStorageAbstractClient* client);
    // "<device caption> / <caption>", or the caption alone.
    virtual std::string GetFullCaption() const;
    // Stores the number; a caption that was the old number's default follows
    // it. Reports nothing.
    virtual void SetId(std::int32_t number, TVfcStorageAbstractClient* client);
    // The code a new configuration gives the item (a special user's), which
    // opens the panel until it is changed; empty where it gives none.
    virtual std::string DefaultCode() const { return {}; }
    // Where the item's write-only code lies in the images of its panel;
    // null for an item without one.
    virtual TVfhRecordSlot* HiddenCodeSlot() noexcept { return nullptr; }

    using TVfhEventSource::GetDefaultCaption;
    // The class caption, a blank and the number; empty without a client.
    std::string GetDefaultCaption(TVfcStorageAbstractClient* client) const;

    static TVfcMetadataClass* RegisterMetadata(TVfcMetadataCatalogue& catalogue);

protected:
    std::string DefaultCaptionFor(TVfcStorageAbstractClient* client, std::int32_t number) const;

private:
    static void RegisterAttributes(TVfcMetadataClass* metaClass);
    static void ValidateId(TObject* client, TObject* instance, std::string& text);
    void InitializeInstance(TObject* client, bool added);
    void WriteId(TObject* client, const TVfcDataContainer& value);
};

// The name the lists show for the item: its name where it has one, else its
// caption, else its class caption and number; no blanks at either end.
std::string VfhListedName(TVfcStorageAbstractClient& client, const TVfhNativeDeviceItem& item);
// The item's code is still the one a new configuration gives it
// (DefaultCode), which opens the panel until it is changed.
bool VfhHoldsDefaultCode(TVfcStorageAbstractClient& client, const TVfhNativeDeviceItem& item);

class TVfhNativeDeviceItemBattery : public TVfhNativeDeviceItem {
    VEK_CLASS_IN(TVfhNativeDeviceItemBattery, TVfhNativeDeviceItem, "Vek.Hardware.Native.Application.Devices")
public:
    TVfhNativeDeviceItemBattery() = default;
    TVfhNativeDeviceItemBattery(TVfcStorageAbstractClient* client, std::int32_t number, TVfhNativeDevice* device)
        : TVfhNativeDeviceItem(client, number, "Батарея", device)
    {
    }

    double Voltage = 0;  // volts

    void DecodeStateFlags(const TVfhStateBits& flags, std::uint32_t& mask) const override;
    void ResetStates(TVfcStorageAbstractClient* client) override;

    static TVfcMetadataClass* RegisterMetadata(TVfcMetadataCatalogue& catalogue);

private:
    static void RegisterAttributes(TVfcMetadataClass* metaClass);
};

class TVfhNativeDeviceItemCommunicatorGsm : public TVfhNativeDeviceItem {
    VEK_CLASS_IN(TVfhNativeDeviceItemCommunicatorGsm, TVfhNativeDeviceItem, "Vek.Hardware.Native.Application.Devices")
public:
    TVfhNativeDeviceItemCommunicatorGsm() = default;
    TVfhNativeDeviceItemCommunicatorGsm(TVfcStorageAbstractClient* client, std::int32_t number,
                                        TVfhNativeDevice* device)
        : TVfhNativeDeviceItem(client, number, "GSM коммуникатор", device)
    {
    }

    std::int32_t Signal = 0;  // dBm, 0 no value

    // Stores a changed level and shows its signal-level state.
    void SetSignal(TVfcStorageAbstractClient* client, std::int32_t level);
    void ResetStates(TVfcStorageAbstractClient* client) override;

    static TVfcMetadataClass* RegisterMetadata(TVfcMetadataCatalogue& catalogue);

private:
    static void RegisterAttributes(TVfcMetadataClass* metaClass);
};

// The short-range radio communicator.
class TVfhNativeDeviceItemCommunicatorSrd : public TVfhNativeDeviceItem {
    VEK_CLASS_IN(TVfhNativeDeviceItemCommunicatorSrd, TVfhNativeDeviceItem, "Vek.Hardware.Native.Application.Devices")
public:
    TVfhNativeDeviceItemCommunicatorSrd() = default;
    TVfhNativeDeviceItemCommunicatorSrd(TVfcStorageAbstractClient* client, std::int32_t number,
                                        TVfhNativeDevice* device)
        : TVfhNativeDeviceItem(client, number, "SRD коммуникатор", device)
    {
    }

    std::int32_t Noise = 0;   // dBm, 0 no value
    std::int32_t Signal = 0;  // dBm, 0 no value

    void SetSignal(TVfcStorageAbstractClient* client, std::int32_t signal, std::int32_t noise);
    // "-71/?": each level, or "?" when it is 0 or below -127.
    std::string GetSignalNoiseText() const;
    void ResetStates(TVfcStorageAbstractClient* client) override;

    static TVfcMetadataClass* RegisterMetadata(TVfcMetadataCatalogue& catalogue);

private:
    static void RegisterAttributes(TVfcMetadataClass* metaClass);
    void ReadSignalNoiseText(TObject* client, TVfcDataContainer& value);
};

class TVfhNativeDeviceItemInput : public TVfhNativeDeviceItem {
    VEK_CLASS_IN(TVfhNativeDeviceItemInput, TVfhNativeDeviceItem, "Vek.Hardware.Native.Application.Devices")
public:
    using TVfhNativeDeviceItem::TVfhNativeDeviceItem;
    static TVfcMetadataClass* RegisterMetadata(TVfcMetadataCatalogue& catalogue);
};

// The mains power supply.
class TVfhNativeDeviceItemPower : public TVfhNativeDeviceItem {
    VEK_CLASS_IN(TVfhNativeDeviceItemPower, TVfhNativeDeviceItem, "Vek.Hardware.Native.Application.Devices")
public:
    TVfhNativeDeviceItemPower() = default;
    TVfhNativeDeviceItemPower(TVfcStorageAbstractClient* client, std::int32_t number, TVfhNativeDevice* device)
        : TVfhNativeDeviceItem(client, number, "БП 220В", device)
    {
    }
    static TVfcMetadataClass* RegisterMetadata(TVfcMetadataCatalogue& catalogue);
};

class TVfhNativeDeviceItemRelay : public TVfhNativeDeviceItem {
    VEK_CLASS_IN(TVfhNativeDeviceItemRelay, TVfhNativeDeviceItem, "Vek.Hardware.Native.Application.Devices")
public:
    using TVfhNativeDeviceItem::TVfhNativeDeviceItem;
    static TVfcMetadataClass* RegisterMetadata(TVfcMetadataCatalogue& catalogue);
};

class TVfhNativeDeviceItemTamper : public TVfhNativeDeviceItem {
    VEK_CLASS_IN(TVfhNativeDeviceItemTamper, TVfhNativeDeviceItem, "Vek.Hardware.Native.Application.Devices")
public:
    TVfhNativeDeviceItemTamper() = default;
    TVfhNativeDeviceItemTamper(TVfcStorageAbstractClient* client, std::int32_t number, TVfhNativeDevice* device)
        : TVfhNativeDeviceItem(client, number, "Тампер", device)
    {
    }
    static TVfcMetadataClass* RegisterMetadata(TVfcMetadataCatalogue& catalogue);
};

// A number of a device's lists with no digits at all.
inline constexpr const char* SVfhPhoneNumberMissing = "Не задан номер телефона: запись без номера панель не сохранит";

// A phone number of a device (callback, GSM, SMS, line numbers). Deleting one
// renumbers the others of its class and device 1, 2, 3, ...
class TVfhNativeDevicePhoneNumber : public TVfhNativeDeviceItem {
    VEK_CLASS_IN(TVfhNativeDevicePhoneNumber, TVfhNativeDeviceItem, "Vek.Hardware.Native.Application.Devices")
public:
    using TVfhNativeDeviceItem::TVfhNativeDeviceItem;

    std::string Number;

    static TVfcMetadataClass* RegisterMetadata(TVfcMetadataCatalogue& catalogue);
    // SVfhPhoneNumberMissing for a record without a number: a panel keeps a
    // list's record only by its digits, so one written empty is not written
    // at all and is gone from the list after the next read.
    static void ValidateNumberGiven(TObject* client, TObject* instance, std::string& text);

private:
    static void RegisterAttributes(TVfcMetadataClass* metaClass);
    static void InstanceDeleted(TObject* client, TObject* instance);
};

// ---------------------------------------------------------------- visualizers

// "?" for 0, else "major.minor" in decimal.
class TVfhVisualizerDeviceFirmwareVersion : public TVfcMetadataAttributeVisualizer {
    VEK_CLASS_IN(TVfhVisualizerDeviceFirmwareVersion, TVfcMetadataAttributeVisualizer,
                 "Vek.Hardware.Native.Application.Devices")
public:
    void Visualize(TVfcDataContainer& value) override;
};

// The model name of a type code; an entered model name is turned back into its
// code (0 when no model has that name) and assigned through the attribute.
class TVfhVisualizerDeviceTypeId : public TVfcMetadataAttributeVisualizer {
    VEK_CLASS_IN(TVfhVisualizerDeviceTypeId, TVfcMetadataAttributeVisualizer,
                 "Vek.Hardware.Native.Application.Devices")
public:
    void AssignDisplayValue(TObject* client, TObject* instance, const TVfcDataContainer& value,
                            TVfcEditor* editor) override;
    void Visualize(TVfcDataContainer& value) override;
};

// "?" unless above 0, else "12,60 V".
class TVfhVisualizerDeviceItemBatteryVoltage : public TVfcMetadataAttributeVisualizer {
    VEK_CLASS_IN(TVfhVisualizerDeviceItemBatteryVoltage, TVfcMetadataAttributeVisualizer,
                 "Vek.Hardware.Native.Application.Devices")
public:
    void Visualize(TVfcDataContainer& value) override;
};

// "?" for 0 and below -112, else "<n> dBm".
class TVfhVisualizerCommunicatorGsmSignal : public TVfcMetadataAttributeVisualizer {
    VEK_CLASS_IN(TVfhVisualizerCommunicatorGsmSignal, TVfcMetadataAttributeVisualizer,
                 "Vek.Hardware.Native.Application.Devices")
public:
    void Visualize(TVfcDataContainer& value) override;
};

// "?" for 0 and below -127, else "<n> dBm".
class TVfhVisualizerCommunicatorSrdSignal : public TVfcMetadataAttributeVisualizer {
    VEK_CLASS_IN(TVfhVisualizerCommunicatorSrdSignal, TVfcMetadataAttributeVisualizer,
                 "Vek.Hardware.Native.Application.Devices")
public:
    void Visualize(TVfcDataContainer& value) override;
};

// Registers the classes of this unit (the classes of the events unit and the
// framework ancestors must be registered before).
void RegisterDevicesMetadata(TVfcMetadataCatalogue& catalogue);

} // namespace Vek
