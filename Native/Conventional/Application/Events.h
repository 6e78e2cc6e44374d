#pragma once
// Live states of devices and their items, and the rows of device event logs
// (unit Vek.Hardware.Native.Application.Events).
//
// Every device and item is an event source: it keeps a set of state codes and
// shows the one whose state object has the highest priority. The state objects
// live in the pane's store (made once by the setup step TVfhSetupStates); the
// hardware application model has classes of the same names, so the two of this
// unit live in the nested namespace Events.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "Frameworks/Application/Classes/Objects.h"
#include "Native/Conventional/Application/Descriptors.h"

namespace Vek {

class TVfcStorageAbstractClient;

// Colours keep red in the low byte, then green, then blue; this value asks the
// display for its default colour.
constexpr std::int32_t VfhColorDefault = 0x20000000;
constexpr std::int32_t VfhRgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue) noexcept
{
    return std::int32_t(red) | (std::int32_t(green) << 8) | (std::int32_t(blue) << 16);
}

// State codes (bit n of a state mask is code n).
enum TVfhStateCode : std::uint8_t {
    vfhStateUnknown = 0,
    vfhStateDisabled = 1,
    vfhStateNormal = 2,
    vfhStateBatteryLow = 3,
    vfhStateCommunicationTrouble = 4,
    vfhStateTrouble = 5,
    vfhStateCriticalTrouble = 6,
    vfhStateTamperViolated = 7,
    vfhStateZoneViolated = 8,
    vfhStateInputBreak = 9,
    vfhStateInputShort = 10,
    vfhStateInputDoubleResistance = 11,
    vfhStateSupervision = 12,
    vfhStateTurnedOff = 13,
    vfhStateBatteryHigh = 14,
    vfhStateButtonPressed = 15,
    vfhStateBatteryCritical = 16,
    vfhStateSignalCritical = 17,
    vfhStateSignalLow = 18,
    vfhStateSignalGood = 19,
    vfhStateSignalTop = 20,
    vfhStateSearching = 21,
    vfhStatePasswordRequired = 22,
};
constexpr std::uint32_t VfhStateCodeCount = 23;
constexpr std::uint32_t VfhStateMaskAll = (std::uint32_t(1) << VfhStateCodeCount) - 1;

constexpr std::uint32_t VfhStateMask(std::initializer_list<std::uint8_t> codes) noexcept
{
    std::uint32_t mask = 0;
    for (std::uint8_t c : codes) mask |= std::uint32_t(1) << c;
    return mask;
}

// The names of the 23 codes, in code order.
const std::array<std::string, VfhStateCodeCount>& VfhStateNames();

// The five-byte state-bit field of a device report: bit n is bit n mod 8 of
// byte n div 8.
using TVfhStateBits = std::array<std::uint8_t, 5>;

namespace Events {

// Caption, colours, priority and icon of a state.
class TVfhStateDescriptor : public TVfaDomainObject {
    VEK_CLASS_IN(TVfhStateDescriptor, TVfaDomainObject, "Vek.Hardware.Native.Application.Events")
public:
    TVfhStateDescriptor() = default;
    TVfhStateDescriptor(std::string caption, std::int32_t priority, std::int32_t backgroundColor, TVfaIcon* icon,
                        std::int32_t textColor);

    std::int32_t BackgroundColor = 0;
    TVfaIcon* Icon = nullptr;
    std::int32_t Priority = 0;
    std::int32_t TextColor = 0;

    static TVfcMetadataClass* RegisterMetadata(TVfcMetadataCatalogue& catalogue);

private:
    static void RegisterAttributes(TVfcMetadataClass* metaClass);
};

// One of the state objects of a pane's store.
class TVfhState : public TVfhStateDescriptor {
    VEK_CLASS_IN(TVfhState, TVfhStateDescriptor, "Vek.Hardware.Native.Application.Events")
public:
    TVfhState() { ApplyDefaultCaption(); }
    TVfhState(std::string caption, std::uint8_t stateCode, std::int32_t priority, std::int32_t backgroundColor,
              TVfaIcon* icon, std::int32_t textColor);

    std::uint8_t StateCode = 0;

    std::string GetDefaultCaption() const override { return "Состояние"; }

    static TVfcMetadataClass* RegisterMetadata(TVfcMetadataCatalogue& catalogue);

private:
    static void RegisterAttributes(TVfcMetadataClass* metaClass);
};

} // namespace Events

// What an event row takes from one record of a device event log. The command
// layers' log record fills it; a number the record does not carry stays empty.
struct TVfhEventLogEntry {
    std::uint32_t EventCode = 0;  // protocol in the high byte, code in the low 24 bits
    double Issued = 0;            // days since 1899-12-30
    std::optional<std::uint16_t> Account;
    std::optional<std::uint16_t> GroupNumber;
    std::optional<std::uint32_t> RecordId;
    std::optional<std::uint16_t> ZoneNumber;
    std::optional<std::array<std::uint8_t, 6>> Serial;
    std::optional<std::uint32_t> DeviceNumber;  // battery or communicator number
    std::uint8_t ChannelNumber = 0;             // 0 and 255: none
    std::uint8_t ChannelKind = 0;               // 1 GSM, 2 GPRS
};

// One row of a device event log.
class TVfhEvent : public TVfaObject {
    VEK_CLASS_IN(TVfhEvent, TVfaObject, "Vek.Hardware.Native.Application.Events")
public:
    std::uint16_t Account = 0;
    std::string Aux;
    std::uint8_t ChannelKind = 0;
    std::uint8_t ChannelNumber = 0;
    std::uint16_t Code = 0;
    std::uint32_t Color = 0;
    double Issued = 0;
    std::uint32_t Id = 0;
    std::string Serial;
    std::string Source;
    std::string Text;

    // "GSM" or "GPRS" by kind, then " №" and the number unless it is 0 or 255.
    std::string GetChannel() const;

    static TVfcMetadataClass* RegisterMetadata(TVfcMetadataCatalogue& catalogue);

private:
    static void RegisterAttributes(TVfcMetadataClass* metaClass);
    static void Appearance(TObject* client, TObject* instance, std::uint32_t& background, std::uint32_t& text,
                           bool& highlight);
    void ReadChannel(TObject* client, TVfcDataContainer& value);
};

// Anything that has live states: devices and their items.
class TVfhEventSource : public TVfaDomainObject {
    VEK_CLASS_IN(TVfhEventSource, TVfaDomainObject, "Vek.Hardware.Native.Application.Events")
public:
    // Starts in the default state, found in the client's store (no state
    // object when there is no client); nothing is reported.
    explicit TVfhEventSource(TVfcStorageAbstractClient* client = nullptr, std::string caption = {});

    Events::TVfhState* State = nullptr;
    std::int32_t StateMask = 0;

    std::uint32_t Mask() const noexcept { return static_cast<std::uint32_t>(StateMask); }
    bool HasState(std::uint8_t code) const noexcept { return code < VfhStateCodeCount && (Mask() >> code) & 1; }

    // The code a new or reset source starts with.
    virtual std::uint8_t GetDefaultStateCode() const;
    // Colours of the shown state (default colours without one), never highlighted.
    virtual void GetStateColors(std::uint32_t& backgroundColor, std::uint32_t& textColor, bool& highlight) const;
    // Called after a new mask was applied.
    virtual void StatesChanged(TVfcStorageAbstractClient* client);
    // Changes the mask by a device report.
    virtual void DecodeStateFlags(const TVfhStateBits& flags, std::uint32_t& mask) const;
    // Builds the event row of a log record, adds it through the client and
    // returns it.
    virtual TVfhEvent* CreateEvent(TVfcStorageAbstractClient* client, const TVfhEventLogEntry& record);
    // Back to the default state, reported.
    virtual void ResetStates(TVfcStorageAbstractClient* client);

    // New mask = (old without `remove`) plus `add`, normalised and applied.
    void ChangeStates(TVfcStorageAbstractClient* client, std::uint32_t remove, std::uint32_t add);
    // Starts from {0}, decodes the report, normalises and applies.
    void ApplyStateReport(TVfcStorageAbstractClient* client, const TVfhStateBits& flags);
    // Stores a mask that differs, shows the state of highest priority among its
    // codes, reports and calls StatesChanged. A store without any state object
    // is a programming error.
    void ApplyStateMask(TVfcStorageAbstractClient* client, std::uint32_t mask);

    // {1} when disabled ("Запрещен" wins over everything), else without the
    // codes 0 and 2, and {2} ("Норма") when nothing is left.
    static std::uint32_t NormalizeStateMask(std::uint32_t mask) noexcept;

    // 1 when disabled, else 12 when watched only, else 2.
    std::uint8_t GetMode() const noexcept;
    void SetMode(TVfcStorageAbstractClient* client, std::uint8_t mode);
    // The names of the codes in the mask, in code order, joined by ", ".
    std::string GetStateMaskText() const;

    // The evaluator of the event descriptors' predicates (the script language
    // supplies it at start-up); without one no predicate holds.
    static void SetPredicateEvaluator(TVfhEventPredicateEvaluator evaluator);
    static const TVfhEventPredicateEvaluator& PredicateEvaluator();

    static TVfcMetadataClass* RegisterMetadata(TVfcMetadataCatalogue& catalogue);

protected:
    // Puts the source into its default state without reporting.
    void SetDefaultState(TVfcStorageAbstractClient* client);

private:
    static void RegisterAttributes(TVfcMetadataClass* metaClass);
    static void Appearance(TObject* client, TObject* instance, std::uint32_t& background, std::uint32_t& text,
                           bool& highlight);
    void InitializeInstance(TObject* client, bool added);
    void ReadMode(TObject* client, TVfcDataContainer& value);
    void WriteMode(TObject* client, const TVfcDataContainer& value);
    void ReadStateMaskText(TObject* client, TVfcDataContainer& value);
};

// A storage client handed to a model operation through the metadata; anything
// else is a programming error.
TVfcStorageAbstractClient* VfhCheckClient(TObject* client);

// Registers the classes of this unit (their framework ancestors must be
// registered before).
void RegisterEventsMetadata(TVfcMetadataCatalogue& catalogue);

} // namespace Vek
