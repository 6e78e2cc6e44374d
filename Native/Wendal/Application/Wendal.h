#pragma once
// The Wendal GSM communicator panel, device type 262 (unit
// Vek.Hardware.Native.Wendal.Application): a reduced twin of the Delvan
// model. Three outputs on the board, up to four zones, four special users,
// up to eight GSM numbers, up to two GSM/GPRS modules (module 1 built in) and
// one Ethernet module; no groups, keypads, expanders, sensors, key fobs,
// call-back or SMS numbers, user rights or zone attributes. The events
// delivery, SIM, Ethernet, GSM module and GSM number shapes are the panel
// family's; the panel, output, zone and user are this family's own.
#include <cstdint>
#include <string>
#include <vector>

#include "Native/Conventional/Application/Panels.h"

namespace Vek {

class TVfhWendal;
class TVfhWendalEventsDelivery;
class TVfhWendalExpansion;
class TVfhWendalExpansionKalvet;
class TVfhWendalExpansionNorvath;
class TVfhWendalExpansionNorvathSim;
class TVfhWendalOutput;
class TVfhWendalOutputReactionTrouble;
class TVfhWendalOutputReactionZone;
class TVfhWendalPhoneNumberGsm;
class TVfhWendalUser;
class TVfhWendalZone;

// What the family's shared module and number shapes read of it.
struct TVfhWendalTraits {
    using Panel = TVfhWendal;
    using Expansion = TVfhWendalExpansion;
    using ExpansionNorvathSim = TVfhWendalExpansionNorvathSim;
    using PhoneNumberGsm = TVfhWendalPhoneNumberGsm;
    static constexpr bool HasLine = false;
    static constexpr const char* Unit = "Vek.Hardware.Native.Wendal.Application";
    static constexpr std::uint16_t PanelTypeId = 262;
    static constexpr TVfhPanelModuleIds ModuleIds{.Keypads = 0, .WiredZone = 0, .Transistor = 0, .Ethernet = 1,
                                                  .Wireless = 0, .Gsm = 2, .Relay = 0};
    static constexpr bool GsmEnabled = false;
    static constexpr std::uint16_t GsmServerPort = 55004;
    static constexpr bool Sim1Installed = false;
    static constexpr bool Sim2Installed = false;
    static constexpr std::int32_t Zones = 4;
    static constexpr std::int32_t Outputs = 3;
    static constexpr const char* AdminCode = "905162";
    static constexpr const char* EngineerCode = "283016";
};

// The family's 20 enumeration captions, in order: the four delivery
// protocols, the three reaction types, the nine trouble types, the two
// power-check modes, the two signal types.
const std::vector<std::string>& VfhWendalCaptions();
const std::vector<std::string>& VfhWendalReactionTypeCaptions();
const std::vector<std::string>& VfhWendalTroubleTypeCaptions();
inline constexpr std::uint8_t VfhWendalTroubleTypeCount = 9;
// Reaction types: zones, troubles, indication (no list).
enum : std::uint8_t { vfhWendalReactionZones = 0, vfhWendalReactionTroubles = 1, vfhWendalReactionIndication = 2 };
// The zone types the zone's list offers (others read from a device are held).
inline constexpr std::uint8_t VfhWendalOfferedZoneTypes[] = {0, 1, 2, 4, 7, 8, 9, 13, 14, 16, 20};

class TVfhWendalEventsDelivery : public TVfhPanelEventsDeliveryBase {
    VEK_CLASS_IN(TVfhWendalEventsDelivery, TVfaObject, TVfhWendalTraits::Unit)
};

class TVfhWendal : public TVfhNativeDevice {
    VEK_CLASS_IN(TVfhWendal, TVfhNativeDevice, TVfhWendalTraits::Unit)
public:
    TVfhWendal() : TVfhNativeDevice(nullptr, TVfhWendalTraits::PanelTypeId) {}
    explicit TVfhWendal(TVfcStorageAbstractClient* client) : TVfhNativeDevice(client, TVfhWendalTraits::PanelTypeId)
    {
    }

    TVfhWendalEventsDelivery* EventsDelivery = nullptr;
    // 0 "Не производится", 1 "PSU".
    std::uint8_t PowerCheckMode = 0;
    TVfcDuration TestPeriodGsm = MakeDuration(180, TVfcDurationUnits::Minutes);

    // A new panel in the store with the whole default configuration.
    static TVfhWendal* Create(TVfcStorageAbstractClient* client);
    void InitializeDefaults(TVfcStorageAbstractClient* client) override;
    static void RegisterAttributes(TVfcMetadataClass* c);
};

class TVfhWendalExpansion : public TVfhPanelExpansionT<TVfhWendalTraits> {
    VEK_CLASS_IN(TVfhWendalExpansion, TVfhNativeDevice, TVfhWendalTraits::Unit)
public:
    using TVfhPanelExpansionT::TVfhPanelExpansionT;
    // Master, then Id; the Id is unique among all modules of the class.
    static void RegisterAttributes(TVfcMetadataClass* c);

private:
    static TVfcEditor* IdEditor(TObject*, TObject* client, TObject* instance, const TVfcMetadataAttribute* attribute);
};

class TVfhWendalExpansionNorvathSim : public TVfhPanelExpansionNorvathSimBase {
    VEK_CLASS_IN(TVfhWendalExpansionNorvathSim, TVfaDomainObject, TVfhWendalTraits::Unit)
public:
    using TVfhPanelExpansionNorvathSimBase::TVfhPanelExpansionNorvathSimBase;
};

class TVfhWendalExpansionKalvet : public TVfhPanelExpansionKalvetT<TVfhWendalTraits> {
    VEK_CLASS_IN(TVfhWendalExpansionKalvet, TVfhWendalExpansion, TVfhWendalTraits::Unit)
public:
    using TVfhPanelExpansionKalvetT::TVfhPanelExpansionKalvetT;
};

// The Delvan twin less the heartbeat and protocol settings (those fields of
// the shared shape stay unregistered and unused).
class TVfhWendalExpansionNorvath : public TVfhPanelExpansionNorvathT<TVfhWendalTraits> {
    VEK_CLASS_IN(TVfhWendalExpansionNorvath, TVfhWendalExpansion, TVfhWendalTraits::Unit)
public:
    using TVfhPanelExpansionNorvathT::TVfhPanelExpansionNorvathT;
    static void RegisterAttributes(TVfcMetadataClass* c);
};

class TVfhWendalOutput : public TVfhNativeDeviceItem {
    VEK_CLASS_IN(TVfhWendalOutput, TVfhNativeDeviceItem, TVfhWendalTraits::Unit)
public:
    TVfhWendalOutput() = default;
    TVfhWendalOutput(TVfcStorageAbstractClient* client, TVfhNativeDevice* device, std::int32_t id, std::string name)
        : TVfhNativeDeviceItem(client, id, std::string(), device), Name(std::move(name))
    {
    }

    std::uint8_t SignalType = 0;
    bool Inversed = false;
    TVfcDuration Duration = MakeDuration(0, TVfcDurationUnits::Seconds);
    std::string Name;
    std::uint8_t ReactionTroublesType = 0;
    std::uint8_t ReactionType = 0;
    std::uint8_t ReactionZonesType = 0;

    // The reaction type is set as given; what it does not keep takes the
    // value a read of the panel leaves it (VfhSettleUnkept).
    static TVfhWendalOutput* Create(TVfcStorageAbstractClient* client, std::uint8_t reactionType, std::int32_t id,
                                    std::string name, TVfhNativeDevice* device);
    // What the panel keeps of an output of the reaction type
    // (VfhMeta::TVfhOutputKept): its own list, the timing unless an indication.
    static std::uint8_t Kept(std::uint8_t reactionType);
    void InitializeDefaults(TVfcStorageAbstractClient* client) override;
    std::string ToString() const override;
    // Empty for an indication output.
    std::string GetDescription() const;

    // Change handlers: a new reaction type settles what it does not keep
    // (VfhSettleUnkept); a list kind of "Все" or "Нет" deletes that kind's reactions.
    void SetReactionType(TVfcStorageAbstractClient* client, std::uint8_t value);
    void SetReactionTroublesType(TVfcStorageAbstractClient* client, std::uint8_t value);
    void SetReactionZonesType(TVfcStorageAbstractClient* client, std::uint8_t value);

    static void RegisterAttributes(TVfcMetadataClass* c);

private:
    void WriteReactionType(TObject* client, const TVfcDataContainer& value);
    void WriteReactionTroublesType(TObject* client, const TVfcDataContainer& value);
    void WriteReactionZonesType(TObject* client, const TVfcDataContainer& value);
    void ReadDescription(TObject* client, TVfcDataContainer& value);
};

class TVfhWendalOutputReactionTrouble : public TVfaObject {
    VEK_CLASS_IN(TVfhWendalOutputReactionTrouble, TVfaObject, TVfhWendalTraits::Unit)
public:
    TVfhWendalOutputReactionTrouble() = default;
    TVfhWendalOutputReactionTrouble(TVfhWendalOutput* output, std::uint8_t troubleType)
        : Output(output), TroubleType(troubleType)
    {
    }
    TVfhWendalOutput* Output = nullptr;
    std::uint8_t TroubleType = 0;
    static void RegisterAttributes(TVfcMetadataClass* c);
};

class TVfhWendalOutputReactionZone : public TVfaObject {
    VEK_CLASS_IN(TVfhWendalOutputReactionZone, TVfaObject, TVfhWendalTraits::Unit)
public:
    TVfhWendalOutputReactionZone() = default;
    TVfhWendalOutputReactionZone(TVfhWendalOutput* output, TVfhWendalZone* zone) : Output(output), Zone(zone) {}
    TVfhWendalOutput* Output = nullptr;
    TVfhWendalZone* Zone = nullptr;
    static void RegisterAttributes(TVfcMetadataClass* c);
};

class TVfhWendalPhoneNumberGsm : public TVfhPanelPhoneNumberGsmT<TVfhWendalTraits> {
    VEK_CLASS_IN(TVfhWendalPhoneNumberGsm, TVfhNativeDevicePhoneNumber, TVfhWendalTraits::Unit)
public:
    using TVfhPanelPhoneNumberGsmT::TVfhPanelPhoneNumberGsmT;
};

class TVfhWendalZone : public TVfhNativeDeviceItem {
    VEK_CLASS_IN(TVfhWendalZone, TVfhNativeDeviceItem, TVfhWendalTraits::Unit)
public:
    TVfhWendalZone() = default;
    TVfhWendalZone(TVfcStorageAbstractClient* client, TVfhNativeDevice* device, std::int32_t id, std::string name)
        : TVfhNativeDeviceItem(client, id, std::string(), device), Name(std::move(name))
    {
    }

    std::string Name;
    std::uint8_t ZoneType = 0;

    // The zone type is set as given after the defaults.
    static TVfhWendalZone* Create(TVfcStorageAbstractClient* client, std::uint8_t zoneType, std::int32_t id,
                                  std::string name, TVfhNativeDevice* device);
    void InitializeDefaults(TVfcStorageAbstractClient* client) override;
    std::string ToString() const override;
    static void RegisterAttributes(TVfcMetadataClass* c);

private:
    static TVfcEditor* IdEditor(TObject*, TObject* client, TObject* instance, const TVfcMetadataAttribute* attribute);
};

class TVfhWendalUser : public TVfhNativeDeviceItem {
    VEK_CLASS_IN(TVfhWendalUser, TVfhNativeDeviceItem, TVfhWendalTraits::Unit)
public:
    static constexpr std::int32_t Admin = 17;
    static constexpr std::int32_t Admin2 = 18;
    static constexpr std::int32_t Engineer = 19;
    static constexpr std::int32_t Remote = 20;
    static constexpr std::int32_t Last = 21;

    TVfhWendalUser() = default;
    TVfhWendalUser(TVfcStorageAbstractClient* client, TVfhNativeDevice* device, std::int32_t id, std::string name)
        : TVfhNativeDeviceItem(client, id, std::string(), device), Name(std::move(name))
    {
    }

    std::string Code;
    std::string Name;
    // Where a code read hidden lies in the base image (DeviceImages.h).
    TVfhRecordSlot CodeSlot;
    TVfhRecordSlot* HiddenCodeSlot() noexcept override { return &CodeSlot; }

    static TVfhWendalUser* Create(TVfcStorageAbstractClient* client, std::int32_t id, std::string name,
                                  TVfhNativeDevice* device);
    void InitializeDefaults(TVfcStorageAbstractClient* client) override;
    // A name that was the old number's default caption follows the number.
    void SetId(std::int32_t number, TVfcStorageAbstractClient* client) override;
    // The four special users, whose records are always on the panel (as the
    // other panels' special users), with or without a code. User 21 is on the
    // panel by its code alone, as an ordinary user: without one a write
    // leaves it off the panel and a read does not bring it back.
    bool MayHaveNoCode() const { return Id >= Admin && Id <= Remote; }
    std::string DefaultCode() const override
    {
        return Id == Admin ? TVfhWendalTraits::AdminCode : Id == Engineer ? TVfhWendalTraits::EngineerCode : std::string();
    }
    static void RegisterAttributes(TVfcMetadataClass* c);

private:
    static void ValidateCode(TObject* client, TObject* instance, std::string& text);
    static TVfcEditor* CodeEditor(TObject*, TObject* client, TObject* instance, const TVfcMetadataAttribute*);
    static TVfcEditor* IdEditor(TObject*, TObject* client, TObject* instance, const TVfcMetadataAttribute* attribute);
};

// The output form's lookups: the nine trouble types; the zones of the
// output's panel, by number.
class TVfhEditorLookupWendalOutputReactionTroubleItem : public TVfaEditorLookupAssociationItem {
    VEK_CLASS_IN(TVfhEditorLookupWendalOutputReactionTroubleItem, TVfaEditorLookupAssociationItem,
                 TVfhWendalTraits::Unit)
public:
    TVfhEditorLookupWendalOutputReactionTroubleItem(TObject* client, TObject* output);
    void GetItemText(const TVfcDataContainer& target, std::string& text) override;
    std::int32_t GetItemOrder(const TVfcDataContainer& target) override;
    void FillItems() override;
};

class TVfhEditorLookupAssociationWendalOutputReactionZone : public TVfaEditorLookupAssociationItemInstance {
    VEK_CLASS_IN(TVfhEditorLookupAssociationWendalOutputReactionZone, TVfaEditorLookupAssociationItemInstance,
                 TVfhWendalTraits::Unit)
public:
    TVfhEditorLookupAssociationWendalOutputReactionZone(TObject* client, TObject* output);
    bool AcceptInstance(TObject* instance) override;
    std::int32_t GetItemOrder(const TVfcDataContainer& target) override;

private:
    TVfhNativeDevice* FPanel = nullptr;
};

// Registers the metadata of every Wendal class in a pane's catalogue (the
// device model classes must be registered before).
void RegisterWendalMetadata(TVfcMetadataCatalogue& catalogue);

// Start-up registration of the Wendal model unit: the class icon ids. Later
// calls do nothing.
void RegisterWendalModel();

} // namespace Vek
