/*
 * Turns reports from a device into states and values of the device and its items, keeps their
 * captions in step with types and numbers, and describes these classes to the metadata catalogue.
 * A report enters at ApplySourceState, which either handles it for the device itself or finds the
 * item by class, owner and number, hands over the states first and then the measured value.
 * Setters store a value, adjust the state mask where needed and tell the storage client only when
 * something changed. Editing goes through the registered attributes, whose writers, validators and
 * visualizers lead back to the same setters.
 */
#include "Native/Conventional/Application/Devices.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

#include "Frameworks/Core/Containers/Editors.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Core/Metadata/Attributes.h"
#include "Frameworks/Core/Metadata/Qualifiers.h"
#include "Frameworks/Core/Rtl/Exceptions.h"
#include "Native/Conventional/Application/DeviceImages.h"
#include "Native/Conventional/Application/FixedAttributes.h"

namespace Vek {

namespace {

constexpr const char* SNumberNotUnique = "%s с указанным порядковым номером уже существует";
constexpr const char* SItemClassCaption = "Настройки элемента устройства";

// The four signal states form one group: ApplySignal removes the whole group except the state it
// sets, so a communicator moves from one to another without holding two.
constexpr std::uint32_t SignalCodes =
    VfhStateMask({vfhStateSignalCritical, vfhStateSignalLow, vfhStateSignalGood, vfhStateSignalTop});

// Only the first "%s" is replaced, and a format without one comes back unchanged. The argument is
// inserted as it is, so a "%s" inside it is not expanded.
std::string Format1(const char* format, const std::string& argument)
{
    std::string text(format);
    const auto at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, argument);
    return text;
}

TVfcDataContainer Text(std::string text) { return TVfcDataAccessorString::FromValue(std::move(text)); }

// The signal-level state of a level, by the bounds of the communicator's kind;
// a level that means "no signal" gives no code.
struct TSignalBounds {
    std::int32_t NoSignal;  // besides 0
    std::int32_t Top, Good, Low;  // lowest level of each class
};

bool IsNoSignal(const TSignalBounds& bounds, std::int32_t level)
{
    return level == 0 || level == bounds.NoSignal;
}

// The bounds are tested from the strongest down, so Top, Good and Low must descend. With
// GsmBounds, -80 misses -74 but reaches -84 and is Good, while -95 falls below every bound and is
// Critical. Callers must sort out "no signal" first: 0 is above every bound and would come out as
// Top.
std::uint8_t SignalCode(const TSignalBounds& bounds, std::int32_t level)
{
    if (level >= bounds.Top) return vfhStateSignalTop;
    if (level >= bounds.Good) return vfhStateSignalGood;
    if (level >= bounds.Low) return vfhStateSignalLow;
    return vfhStateSignalCritical;
}

// The order is NoSignal, Top, Good, Low. The levels are negative, so the larger number is the
// stronger signal.
constexpr TSignalBounds GsmBounds{-113, -74, -84, -94};
// -128 is the lowest value of a signed byte, the form in which ApplySourceState takes this
// communicator's level out of the report.
constexpr TSignalBounds SrdBounds{-128, -64, -74, -104};

// Shows the state of a new level: a silent communicator that has no trouble
// of its own goes back to its default state, one with trouble keeps it.
void ApplySignal(TVfhNativeDeviceItem* item, TVfcStorageAbstractClient* client, const TSignalBounds& bounds,
                 std::int32_t level)
{
    if (IsNoSignal(bounds, level)) {
        // Any one of these states counts as a trouble of the item's own, which losing the signal
        // must not wipe out.
        constexpr std::uint32_t trouble = VfhStateMask(
            {vfhStateCommunicationTrouble, vfhStateTrouble, vfhStateCriticalTrouble, vfhStatePasswordRequired});
        // ResetStates would drop the trouble too, so it is kept for items without one. Otherwise
        // only the signal states and the normal state are removed and nothing is added, which
        // leaves the trouble showing.
        if ((item->Mask() & trouble) == 0) item->ResetStates(client);
        else item->ChangeStates(client, SignalCodes | VfhStateMask({vfhStateNormal}), 0);
        return;
    }
    // The code is a bit number, not a mask. The new bit is left out of the set to remove, so a
    // state that already holds is not cleared and set again; states outside the signal group are
    // not touched.
    const std::uint8_t code = SignalCode(bounds, level);
    const std::uint32_t bit = std::uint32_t(1) << code;
    item->ChangeStates(client, SignalCodes & ~bit, bit);
}

// The attribute function is a template argument, so it is bound at compile time and needs no
// object. The caption given here is also the word DefaultCaptionFor puts before an item's number,
// so changing it changes which captions count as default.
template <class T, void (*Attributes)(TVfcMetadataClass*)>
TVfcMetadataClass* RegisterClass(TVfcMetadataCatalogue& catalogue, const char* caption, std::uint32_t flags = 0)
{
    TVfcMetadataClass* c = TVfcMetadataClass::Create(
        catalogue, TVfcMetadataRegistrationEvent::FromFunction<Attributes>(), T::StaticClassInfo(), flags);
    c->Caption = caption;
    return c;
}

// Stands in for the attribute function that RegisterClass requires, for kinds that add no
// attributes of their own.
void NoAttributes(TVfcMetadataClass*) {}

} // namespace

// ---------------------------------------------------------------- TVfhNativeDevice

TVfhNativeDevice::TVfhNativeDevice(TVfcStorageAbstractClient* client, std::uint16_t typeId)
    : TVfhEventSource(client), TypeId(typeId)
{
    // Only the address is kept, so the descriptor must outlive the device.
    Descriptor = &GetDeviceDescriptor(typeId);
    ApplyDefaultCaption();
}

TVfhNativeDevice::~TVfhNativeDevice() = default;

// The image base is created on first use and owned by the device; later calls return the same
// object. A device whose images are never asked for does not carry one.
TVfhDeviceImageBase& TVfhNativeDevice::ImageBase()
{
    if (!FImageBase) FImageBase = std::make_unique<TVfhDeviceImageBase>();
    return *FImageBase;
}

// A hook that does nothing here. InitializeInstance calls it last for an added device, when the
// default caption is already in place.
void TVfhNativeDevice::InitializeDefaults(TVfcStorageAbstractClient*) {}

std::string TVfhNativeDevice::GetModelName() const
{
    return Descriptor ? std::string(Descriptor->GetModelName()) : std::string();
}

void TVfhNativeDevice::SetTypeId(TVfcStorageAbstractClient* client, std::uint16_t typeId)
{
    VFC_ASSERT(client);
    if (typeId == TypeId) return;
    // This must be asked before TypeId and Descriptor change, since afterwards the old default
    // caption could no longer be recognised. A caption still at its default follows the new type,
    // one typed by the user stays.
    const bool defaultCaption = Caption == GetDefaultCaption();
    TypeId = typeId;
    Descriptor = &GetDeviceDescriptor(typeId);
    if (defaultCaption) Caption = GetDefaultCaption();
    client->UpdateInstance(this);
}

void TVfhNativeDevice::ApplyDeviceAnnounce(TVfcStorageAbstractClient*, const TVfhNativeMcDeviceAnnouncement&) {}

void TVfhNativeDevice::ApplySourceState(TVfcStorageAbstractClient* client, const TVfhNativeMcSourceState& state)
{
    VFC_ASSERT(client);
    // The flags tell which fields of the report are filled; a field without its flag is not read
    // as a value.
    const bool hasStates = state.Flags & TVfhNativeMcSourceState::HasStates;
    const bool hasValue = state.Flags & TVfhNativeMcSourceState::HasValue32a;
    const TVfhStateBits bits{state.States[0], state.States[1], state.States[2], state.States[3], state.States[4]};

    // Kind 0 speaks of the device itself, so Number is ignored. The version has its own flag and
    // is stored only when it differs, which spares the storage an update on each repeated report.
    if (state.Kind == 0) {
        if (hasStates) ApplyStateReport(client, bits);
        if ((state.Flags & TVfhNativeMcSourceState::HasValue16) && state.Value16 != FirmwareVersion) {
            FirmwareVersion = state.Value16;
            client->UpdateInstance(this);
        }
        return;
    }

    // Each supported kind leads to one item class, and the static casts further down rely on this
    // pairing. A report of another kind ends here without touching anything.
    const ClassInfo* itemClass = nullptr;
    switch (state.Kind) {
    case 4: itemClass = &TVfhNativeDeviceItemBattery::StaticClassInfo(); break;
    case 5: itemClass = &TVfhNativeDeviceItemPower::StaticClassInfo(); break;
    case 6: itemClass = &TVfhNativeDeviceItemTamper::StaticClassInfo(); break;
    case 8: itemClass = &TVfhNativeDeviceItemCommunicatorGsm::StaticClassInfo(); break;
    case 13: itemClass = &TVfhNativeDeviceItemCommunicatorSrd::StaticClassInfo(); break;
    default: return;
    }
    // The number comes from the device: compared as the 32-bit number it is,
    // so a number no item can have finds none.
    const std::int64_t number = state.Number == 0 ? 1 : std::int64_t(state.Number);
    // The client lists the items of a class for whatever device owns them, so the owner is
    // compared as well as the number. Number 0 in a report has been taken as item 1.
    TVfhNativeDeviceItem* item = nullptr;
    for (TObject* instance : client->GetInstances(*itemClass)) {
        auto* candidate = static_cast<TVfhNativeDeviceItem*>(instance);
        if (candidate->Device == this && candidate->Id == number) {
            item = candidate;
            break;
        }
    }
    // A report about an item that is not in the configuration is dropped; no item is made for it.
    if (!item) return;

    // States go before the value because SetSignal reads the item's mask: a trouble arriving in
    // the same report as a lost signal has to be there when ApplySignal decides whether to reset.
    if (hasStates) item->ApplyStateReport(client, bits);
    if (!hasValue) return;
    switch (state.Kind) {
    case 4: {
        auto* battery = static_cast<TVfhNativeDeviceItemBattery*>(item);
        // The report counts thousandths of a volt, so 12340 becomes 12.34. The stored double is
        // rounded back to thousandths for the comparison, because the product may miss the whole
        // number by a tiny fraction and cause an update for an unchanged reading.
        if (std::llround(battery->Voltage * 1000) != std::int64_t(state.Value32a)) {
            battery->Voltage = state.Value32a / 1000.0;
            client->UpdateInstance(battery);
        }
        break;
    }
    case 8:
        // The 32 bits are read as a signed number: 0xFFFFFFB0 is -80.
        static_cast<TVfhNativeDeviceItemCommunicatorGsm*>(item)->SetSignal(
            client, static_cast<std::int32_t>(state.Value32a));
        break;
    case 13:
        // Two signed bytes share the value, the signal in the lowest and the noise in the next.
        // 0x9CB0 gives a signal of -80 (0xB0) and a noise of -100 (0x9C). Without the cast to a
        // signed byte the levels would come out positive.
        static_cast<TVfhNativeDeviceItemCommunicatorSrd*>(item)->SetSignal(
            client, static_cast<std::int8_t>(state.Value32a & 0xFF), static_cast<std::int8_t>((state.Value32a >> 8) & 0xFF));
        break;
    // Power supplies and tampers take only states from a report, so a value sent with them is
    // ignored.
    default:
        break;
    }
}

// Resetting a device also resets the items that belong to it, found by their owner among the
// client's instances.
void TVfhNativeDevice::ResetStates(TVfcStorageAbstractClient* client)
{
    TVfhEventSource::ResetStates(client);
    for (TObject* instance : client->GetInstances(TVfhNativeDeviceItem::StaticClassInfo())) {
        auto* item = static_cast<TVfhNativeDeviceItem*>(instance);
        if (item->Device == this) item->ResetStates(client);
    }
}

void TVfhNativeDevice::InitializeInstance(TObject* client, bool added)
{
    TVfcStorageAbstractClient* storageClient = VfhCheckClient(client);
    // An instance that is not newly added keeps its caption and values. Only Descriptor is fetched
    // again, since it is derived from TypeId and may still belong to the type the constructor was
    // given.
    if (!added) {
        Descriptor = &GetDeviceDescriptor(TypeId);
        return;
    }
    const std::string defaultCaption = GetDefaultCaption();
    // The client is told only when the caption really changes. Type-specific defaults come after
    // this, so they can build on the final caption.
    if (Caption != defaultCaption) {
        Caption = defaultCaption;
        storageClient->InstanceChanged(this);
    }
    InitializeDefaults(storageClient);
}

// Goes through SetTypeId so that the descriptor and a default caption change together with the
// number.
void TVfhNativeDevice::WriteTypeId(TObject* client, const TVfcDataContainer& value)
{
    SetTypeId(VfhCheckClient(client), static_cast<std::uint16_t>(value.ToInteger()));
}

void TVfhNativeDevice::ReadTypeCaption(TObject*, TVfcDataContainer& value) { value = Text(GetModelName()); }

void TVfhNativeDevice::RegisterAttributes(TVfcMetadataClass* c)
{
    using T = TVfhNativeDevice;
    // The editor accepts 0 to 65534, which leaves out 65535, the largest 16-bit number.
    VfcAttribute<&T::Account>(*c, "Account", "Аккаунт",
                              {.Editor = TVfcEditorIntegerLine::CreateRange(0, 65534, 1),
                               .Visualizer = std::make_unique<TVfcMetadataAttributeVisualizerInteger>(true, false)});
    VfcAttribute<&T::Default>(*c, "Default", "В заводских настройках");
    // The program's note of where the configuration came from, which a read
    // clears: no setting of the device for anyone to type.
    VfhMeta::FixedWhen<&VfhMeta::Always>(c, {"Default"});
    VfcAttribute<&T::FirmwareVersion>(*c, "FirmwareVersion", "Версия",
                                      {.Visualizer = std::make_unique<TVfhVisualizerDeviceFirmwareVersion>()});
    VfcAttribute<&T::Serial>(*c, "Serial", "Серийный №");
    // This attribute has no field behind it: its text is worked out from the descriptor at each
    // read, so it follows TypeId. TypeId itself has a writer, because storing the bare number
    // would leave Descriptor at the old type.
    VfcCalculatedAttribute<std::string, &T::ReadTypeCaption>(*c, "TypeCaption", "Тип устройства");
    VfcAttribute<&T::TypeId, &T::WriteTypeId>(*c, "TypeId", "Тип",
                                              {.Visualizer = std::make_unique<TVfhVisualizerDeviceTypeId>()});
}

TVfcMetadataClass* TVfhNativeDevice::RegisterMetadata(TVfcMetadataCatalogue& catalogue)
{
    TVfcMetadataClass* c = RegisterClass<TVfhNativeDevice, &RegisterAttributes>(catalogue, "Настройки устройства");
    // Binds the member function that sets up an instance; its last argument tells a newly added
    // device from one that already has its values.
    c->InitializeCallback =
        VfcOnInstance<void(TObject*, TObject*, bool)>::Bind<&TVfhNativeDevice::InitializeInstance>();
    return c;
}

// ---------------------------------------------------------------- TVfhNativeDeviceItem

TVfhNativeDeviceItem::TVfhNativeDeviceItem(TVfcStorageAbstractClient* client, std::int32_t number,
                                           std::string caption, TVfhNativeDevice* device)
    : TVfhEventSource(client, std::move(caption)), Device(device), Id(number)
{
}

// A hook for kinds that depend on their number. WriteId calls it, SetId does not, so the
// renumbering of phone numbers after a deletion passes it by.
void TVfhNativeDeviceItem::IdChanged(TVfcStorageAbstractClient*) {}

void TVfhNativeDeviceItem::InitializeDefaults(TVfcStorageAbstractClient* client)
{
    // A caption passed to the constructor wins over the default one.
    if (!Caption.empty()) return;
    Caption = GetDefaultCaption(client);
    // A new item is not in the store yet; the store takes its caption with it.
    if (client && client->ContainsInstance(this)) client->InstanceChanged(this);
}

// Gives "device / item" when the device has a caption, and the item's caption alone when there is
// no device or its caption is empty, so no stray separator appears.
std::string TVfhNativeDeviceItem::GetFullCaption() const
{
    if (Device && !Device->Caption.empty()) return Device->Caption + " / " + Caption;
    return Caption;
}

// The number is a parameter rather than Id so that SetId can ask for the caption of the old and
// the new number. The word comes from the metadata of the object's actual class, so battery 2 is
// "Батарея 2". Without a client the result is empty; without metadata it is a space and the
// number.
std::string TVfhNativeDeviceItem::DefaultCaptionFor(TVfcStorageAbstractClient* client, std::int32_t number) const
{
    if (!client) return {};
    const TVfcMetadataClass* metaClass = client->Catalogue().FindMetadataByInstanceClass(&GetClassInfo());
    return (metaClass ? metaClass->Caption : std::string()) + " " + std::to_string(number);
}

std::string TVfhNativeDeviceItem::GetDefaultCaption(TVfcStorageAbstractClient* client) const
{
    return DefaultCaptionFor(client, Id);
}

namespace {

// Strips spaces only, not tabs or line breaks. Once a first non-space is found a last one must
// exist, so the length is valid: in "  a b " they are at 2 and 4, which gives the three characters
// "a b".
std::string Trimmed(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The item's attribute of that name as text, empty where its class has none.
std::string AttributeText(TVfcStorageAbstractClient& client, const TVfhNativeDeviceItem& item, const char* name)
{
    // Reading an attribute changes nothing, whatever its accessor takes.
    auto* instance = const_cast<TVfhNativeDeviceItem*>(&item);
    const TVfcMetadataClass* meta = client.Catalogue().GetMetadata(instance);
    TVfcMetadataAttribute* attribute = nullptr;
    if (!meta || !meta->TryGetAttributeByName(name, attribute)) return {};
    return attribute->ReadFor(&client, instance).ToText(0);
}

} // namespace

// Tries the Name attribute, then the caption, then the default caption. Each is trimmed before the
// test, so a name made of spaces falls through to the next source.
std::string VfhListedName(TVfcStorageAbstractClient& client, const TVfhNativeDeviceItem& item)
{
    std::string name = Trimmed(AttributeText(client, item, "Name"));
    if (name.empty()) name = Trimmed(item.Caption);
    if (name.empty()) name = Trimmed(item.GetDefaultCaption(&client));
    return name;
}

// The test for an empty preset matters: a kind without a default code and without a Code attribute
// would otherwise compare two empty texts and report a match.
bool VfhHoldsDefaultCode(TVfcStorageAbstractClient& client, const TVfhNativeDeviceItem& item)
{
    const std::string preset = item.DefaultCode();
    return !preset.empty() && AttributeText(client, item, "Code") == preset;
}

// The caption is compared while Id is still the old number. "Вход 3" moved to 2 becomes "Вход 2",
// while a caption of the user's own stays. Nothing is reported to the storage here; the caller
// must call UpdateInstance.
void TVfhNativeDeviceItem::SetId(std::int32_t number, TVfcStorageAbstractClient* client)
{
    const bool defaultCaption = Caption == DefaultCaptionFor(client, Id);
    Id = number;
    if (defaultCaption) Caption = DefaultCaptionFor(client, number);
}

void TVfhNativeDeviceItem::WriteId(TObject* client, const TVfcDataContainer& value)
{
    TVfcStorageAbstractClient* storageClient = VfhCheckClient(client);
    const std::int32_t number = value.ToInteger();
    // Writing the same number ends here, without an update or a call of the hook. Otherwise the
    // hook comes last, when the item has its new number and the storage has been told.
    if (number == Id) return;
    SetId(number, storageClient);
    storageClient->UpdateInstance(this);
    IdChanged(storageClient);
}

namespace {

// The items of one class in a validation pass, and how many of them hold each
// number of each device.
struct TItemNumbers {
    // Kept next to the counts so that ValidateId can tell whether the item it checks is already
    // counted among the holders.
    std::unordered_set<const TObject*> Items;
    std::map<std::pair<const TVfhNativeDevice*, std::int32_t>, std::int32_t> Holders;
};
// Only the address is used, as a key that sets these shared numbers apart from other data of the
// pass; the value means nothing.
const char kItemNumbers = 0;

} // namespace

// An empty text means the number is valid. Both ways below apply the same rule, that no other item
// of exactly this class on the same device holds the number, and a change to one must be made in
// the other.
void TVfhNativeDeviceItem::ValidateId(TObject* client, TObject* instance, std::string& text)
{
    text.clear();
    auto* item = static_cast<TVfhNativeDeviceItem*>(instance);
    TVfcStorageAbstractClient* storageClient = VfhCheckClient(client);
    // A pass over many items lists their class once, not once per item.
    if (TVfcMetadataEditorCache* pass = TVfcMetadataEditorCache::Current()) {
        std::shared_ptr<void>& shared = pass->Shared(storageClient, &item->GetClassInfo(), &kItemNumbers);
        // The first item of a class in the pass builds the table and the later ones look
        // themselves up in it. The counts are not refreshed, so they hold only while numbers and
        // owners stay the same during the pass.
        if (!shared) {
            auto numbers = std::make_shared<TItemNumbers>();
            for (TObject* other : storageClient->GetInstances(item->GetClassInfo())) {
                // Instances of derived classes are skipped, as their numbers form a series of
                // their own.
                if (&other->GetClassInfo() != &item->GetClassInfo()) continue;
                const auto* sibling = static_cast<const TVfhNativeDeviceItem*>(other);
                numbers->Items.insert(other);
                ++numbers->Holders[{sibling->Device, sibling->Id}];
            }
            shared = numbers;
        }
        const auto& numbers = *static_cast<const TItemNumbers*>(shared.get());
        const auto it = numbers.Holders.find({item->Device, item->Id});
        // The item must not clash with itself, so it is taken off the count if it was listed. Two
        // listed items with number 3 give 2 - 1 = 1, a clash; a single one gives 0. An item not
        // listed yet is compared with all holders, so one holder is enough for a clash.
        const std::int32_t others = it == numbers.Holders.end() ? 0 : it->second - (numbers.Items.contains(item) ? 1 : 0);
        if (others > 0) text = Format1(SNumberNotUnique, SItemClassCaption);
        return;
    }
    // Outside a pass there is nowhere to keep a table, so the siblings are searched directly up to
    // the first clash.
    for (TObject* other : storageClient->GetInstances(item->GetClassInfo())) {
        if (other == item || &other->GetClassInfo() != &item->GetClassInfo()) continue;
        const auto* sibling = static_cast<const TVfhNativeDeviceItem*>(other);
        if (sibling->Device == item->Device && sibling->Id == item->Id) {
            text = Format1(SNumberNotUnique, SItemClassCaption);
            return;
        }
    }
}

void TVfhNativeDeviceItem::InitializeInstance(TObject* client, bool added)
{
    // Only a new item gets defaults; one that is not newly added keeps its caption even if it is
    // empty.
    if (added) InitializeDefaults(VfhCheckClient(client));
}

void TVfhNativeDeviceItem::RegisterAttributes(TVfcMetadataClass* c)
{
    using T = TVfhNativeDeviceItem;
    VfcAttribute<&T::Device>(*c, "Device", "Настройки устройства", {.Reference = vfcRefCascadeUp});
    // The writer makes an edited number carry a default caption along and reach IdChanged, which a
    // plain store into Id would not do.
    auto* id = VfcAttribute<&T::Id, &T::WriteId>(*c, "Id", "№");
    TVfcMetadataAttributeValidation::Create(*id, *c, TVfcAttributeValidationEvent::FromFunction<&ValidateId>());
    // A number is unique among the items of its class on one device.
    c->ValidatedWith(TVfhNativeDeviceItem::StaticClassInfo(), {"Id", "Device"});
}

TVfcMetadataClass* TVfhNativeDeviceItem::RegisterMetadata(TVfcMetadataCatalogue& catalogue)
{
    TVfcMetadataClass* c = RegisterClass<TVfhNativeDeviceItem, &RegisterAttributes>(catalogue, SItemClassCaption);
    c->InitializeCallback =
        VfcOnInstance<void(TObject*, TObject*, bool)>::Bind<&TVfhNativeDeviceItem::InitializeInstance>();
    return c;
}

// ---------------------------------------------------------------- battery

void TVfhNativeDeviceItemBattery::DecodeStateFlags(const TVfhStateBits& flags, std::uint32_t& mask) const
{
    // The general decoding goes first, because the branches below correct its result by removing
    // trouble states it may have set.
    TVfhNativeDeviceItem::DecodeStateFlags(flags, mask);
    // Bits are counted from the lowest bit of the first byte: 27 is bit 3 of byte 3, and 8 is the
    // lowest bit of byte 1. There are five bytes, so n must stay below 40.
    auto bit = [&](unsigned n) { return (flags[n / 8] >> (n % 8)) & 1; };
    const bool allClear = std::all_of(flags.begin(), flags.end(), [](std::uint8_t b) { return b == 0; });
    // Critical is tested before low, and low before high, so the worst condition wins when several
    // bits are set. Each branch clears the other battery states, which keeps them exclusive.
    if (bit(27)) {
        mask &= ~VfhStateMask({vfhStateBatteryLow, vfhStateTrouble, vfhStateCriticalTrouble, vfhStateBatteryHigh});
        mask |= VfhStateMask({vfhStateBatteryCritical});
    } else if (bit(8)) {
        mask &= ~VfhStateMask({vfhStateTrouble, vfhStateCriticalTrouble, vfhStateBatteryHigh, vfhStateBatteryCritical});
        mask |= VfhStateMask({vfhStateBatteryLow});
    } else if (bit(0) || allClear) {
        // A report with no bit set also means a well charged battery. If other bits are set but
        // none of these three, the mask stays as the general decoding left it.
        mask &= ~VfhStateMask({vfhStateBatteryLow, vfhStateTrouble, vfhStateCriticalTrouble, vfhStateBatteryCritical});
        mask |= VfhStateMask({vfhStateBatteryHigh});
    }
}

void TVfhNativeDeviceItemBattery::ResetStates(TVfcStorageAbstractClient* client)
{
    TVfhNativeDeviceItem::ResetStates(client);
    // A voltage of 0 is shown as "?", so a reset leaves the reading unknown rather than at its
    // last value.
    if (Voltage != 0) {
        Voltage = 0;
        client->UpdateInstance(this);
    }
}

void TVfhNativeDeviceItemBattery::RegisterAttributes(TVfcMetadataClass* c)
{
    VfcAttribute<&TVfhNativeDeviceItemBattery::Voltage>(
        *c, "Voltage", "Напряжение", {.Visualizer = std::make_unique<TVfhVisualizerDeviceItemBatteryVoltage>()});
}

TVfcMetadataClass* TVfhNativeDeviceItemBattery::RegisterMetadata(TVfcMetadataCatalogue& catalogue)
{
    // An item's rules look at nothing but itself and the numbers of its kind
    // on its device (declared with the item's number).
    return RegisterClass<TVfhNativeDeviceItemBattery, &RegisterAttributes>(catalogue, "Батарея",
                                                                           vfcMetaClassValidatedAlone);
}

// ---------------------------------------------------------------- GSM communicator

void TVfhNativeDeviceItemCommunicatorGsm::SetSignal(TVfcStorageAbstractClient* client, std::int32_t level)
{
    VFC_ASSERT(client);
    // A repeated level changes neither the states nor the storage.
    if (level == Signal) return;
    Signal = level;
    ApplySignal(this, client, GsmBounds, level);
    client->UpdateInstance(this);
}

void TVfhNativeDeviceItemCommunicatorGsm::ResetStates(TVfcStorageAbstractClient* client)
{
    TVfhNativeDeviceItem::ResetStates(client);
    // 0 stands for "no signal" and differs from a real level, so the next one reported passes the
    // comparison in SetSignal and sets the state again.
    if (Signal != 0) {
        Signal = 0;
        client->UpdateInstance(this);
    }
}

void TVfhNativeDeviceItemCommunicatorGsm::RegisterAttributes(TVfcMetadataClass* c)
{
    VfcAttribute<&TVfhNativeDeviceItemCommunicatorGsm::Signal>(
        *c, "Signal", "Уровень сигнала", {.Visualizer = std::make_unique<TVfhVisualizerCommunicatorGsmSignal>()});
}

TVfcMetadataClass* TVfhNativeDeviceItemCommunicatorGsm::RegisterMetadata(TVfcMetadataCatalogue& catalogue)
{
    return RegisterClass<TVfhNativeDeviceItemCommunicatorGsm, &RegisterAttributes>(catalogue, "GSM коммуникатор",
                                                                                   vfcMetaClassValidatedAlone);
}

// ---------------------------------------------------------------- radio communicator

void TVfhNativeDeviceItemCommunicatorSrd::SetSignal(TVfcStorageAbstractClient* client, std::int32_t signal,
                                                     std::int32_t noise)
{
    VFC_ASSERT(client);
    // A change of either number is stored and announced, but only the signal chooses the state;
    // the noise is merely displayed.
    if (signal == Signal && noise == Noise) return;
    Signal = signal;
    Noise = noise;
    ApplySignal(this, client, SrdBounds, signal);
    client->UpdateInstance(this);
}

std::string TVfhNativeDeviceItemCommunicatorSrd::GetSignalNoiseText() const
{
    // 0 and anything below -127 are unknown, so a signal of -80 with a noise of 0 reads "-80/?".
    // TVfhVisualizerCommunicatorSrdSignal uses the same limits, and the two should change
    // together.
    auto level = [](std::int32_t v) { return v == 0 || v < -127 ? std::string("?") : std::to_string(v); };
    return level(Signal) + "/" + level(Noise);
}

void TVfhNativeDeviceItemCommunicatorSrd::ResetStates(TVfcStorageAbstractClient* client)
{
    TVfhNativeDeviceItem::ResetStates(client);
    if (Signal != 0 || Noise != 0) {
        Signal = 0;
        Noise = 0;
        client->UpdateInstance(this);
    }
}

void TVfhNativeDeviceItemCommunicatorSrd::ReadSignalNoiseText(TObject*, TVfcDataContainer& value)
{
    value = Text(GetSignalNoiseText());
}

void TVfhNativeDeviceItemCommunicatorSrd::RegisterAttributes(TVfcMetadataClass* c)
{
    using T = TVfhNativeDeviceItemCommunicatorSrd;
    VfcAttribute<&T::Noise>(*c, "Noise", "Уровень шума",
                            {.Visualizer = std::make_unique<TVfhVisualizerCommunicatorSrdSignal>()});
    VfcAttribute<&T::Signal>(*c, "Signal", "Уровень сигнала",
                             {.Visualizer = std::make_unique<TVfhVisualizerCommunicatorSrdSignal>()});
    VfcCalculatedAttribute<std::string, &T::ReadSignalNoiseText>(*c, "SignalNoiseText", "Уровень сигнал/шум");
}

TVfcMetadataClass* TVfhNativeDeviceItemCommunicatorSrd::RegisterMetadata(TVfcMetadataCatalogue& catalogue)
{
    return RegisterClass<TVfhNativeDeviceItemCommunicatorSrd, &RegisterAttributes>(catalogue, "SRD коммуникатор",
                                                                                   vfcMetaClassValidatedAlone);
}

// ---------------------------------------------------------------- plain kinds

TVfcMetadataClass* TVfhNativeDeviceItemInput::RegisterMetadata(TVfcMetadataCatalogue& catalogue)
{
    return RegisterClass<TVfhNativeDeviceItemInput, &NoAttributes>(catalogue, "Вход", vfcMetaClassValidatedAlone);
}

TVfcMetadataClass* TVfhNativeDeviceItemPower::RegisterMetadata(TVfcMetadataCatalogue& catalogue)
{
    return RegisterClass<TVfhNativeDeviceItemPower, &NoAttributes>(catalogue, "БП 220В", vfcMetaClassValidatedAlone);
}

TVfcMetadataClass* TVfhNativeDeviceItemRelay::RegisterMetadata(TVfcMetadataCatalogue& catalogue)
{
    return RegisterClass<TVfhNativeDeviceItemRelay, &NoAttributes>(catalogue, "Реле", vfcMetaClassValidatedAlone);
}

TVfcMetadataClass* TVfhNativeDeviceItemTamper::RegisterMetadata(TVfcMetadataCatalogue& catalogue)
{
    return RegisterClass<TVfhNativeDeviceItemTamper, &NoAttributes>(catalogue, "Тампер", vfcMetaClassValidatedAlone);
}

// ---------------------------------------------------------------- phone numbers

void TVfhNativeDevicePhoneNumber::InstanceDeleted(TObject* client, TObject* instance)
{
    TVfcStorageAbstractClient* storageClient = VfhCheckClient(client);
    auto* deleted = static_cast<TVfhNativeDevicePhoneNumber*>(instance);
    std::vector<TVfhNativeDevicePhoneNumber*> siblings;
    for (TObject* other : storageClient->GetInstances(deleted->GetClassInfo())) {
        // The deleted number may still be listed, and counting it would leave its gap open.
        if (other == deleted || &other->GetClassInfo() != &deleted->GetClassInfo()) continue;
        auto* number = static_cast<TVfhNativeDevicePhoneNumber*>(other);
        if (number->Device == deleted->Device) siblings.push_back(number);
    }
    // Sorting by the old number keeps the user's order; equal numbers stay in the order they were
    // listed.
    std::stable_sort(siblings.begin(), siblings.end(),
                     [](const auto* a, const auto* b) { return a->Id < b->Id; });
    std::int32_t position = 1;
    for (TVfhNativeDevicePhoneNumber* number : siblings) {
        // After number 3 of four is deleted, 1 and 2 are left alone and 4 becomes 3, so one item
        // is updated. SetId is used rather than a plain store so that default captions follow.
        if (number->Id != position) {
            number->SetId(position, storageClient);
            storageClient->UpdateInstance(number);
        }
        ++position;
    }
}

void TVfhNativeDevicePhoneNumber::ValidateNumberGiven(TObject*, TObject* instance, std::string& text)
{
    // The text is written only when the number is missing; otherwise it stays as the caller passed
    // it.
    if (static_cast<TVfhNativeDevicePhoneNumber*>(instance)->Number.empty()) text = SVfhPhoneNumberMissing;
}

void TVfhNativeDevicePhoneNumber::RegisterAttributes(TVfcMetadataClass* c)
{
    VfcAttribute<&TVfhNativeDevicePhoneNumber::Number>(*c, "Number", "№ телефона");
}

TVfcMetadataClass* TVfhNativeDevicePhoneNumber::RegisterMetadata(TVfcMetadataCatalogue& catalogue)
{
    TVfcMetadataClass* c = RegisterClass<TVfhNativeDevicePhoneNumber, &RegisterAttributes>(catalogue, "Номер");
    // Phone numbers are kept counted from 1 without gaps, which is why this class reacts to a
    // deletion.
    c->DeletedCallback = TVfcInstanceDeletedEvent::FromFunction<&TVfhNativeDevicePhoneNumber::InstanceDeleted>();
    return c;
}

// ---------------------------------------------------------------- visualizers

void TVfhVisualizerDeviceFirmwareVersion::Visualize(TVfcDataContainer& value)
{
    // The high byte is the part before the dot and the low byte the part after it, both in
    // decimal: 0x010A shows as "1.10". 0 means the version is not known.
    const auto version = static_cast<std::uint16_t>(value.ToInteger());
    value = Text(version == 0 ? std::string("?")
                              : std::to_string(version >> 8) + "." + std::to_string(version & 0xFF));
}

void TVfhVisualizerDeviceTypeId::Visualize(TVfcDataContainer& value)
{
    value = Text(std::string(GetDeviceDescriptor(static_cast<std::uint16_t>(value.ToInteger())).GetModelName()));
}

void TVfhVisualizerDeviceTypeId::AssignDisplayValue(TObject* client, TObject* instance, const TVfcDataContainer& value,
                                                    TVfcEditor*)
{
    VFC_ASSERT(value.Kind == vfcKindString);
    // The way back from the displayed text: the model name is looked up and its type number is set
    // through the attribute, so the change takes the same path as any other write of TypeId.
    const std::uint16_t typeId = FindDeviceDescriptorByModelName(TVfcDataAccessorString::GetValue(value)).GetTypeId();
    VFC_ASSERT(FAttribute);
    FAttribute->SetValue(client, instance, TVfcDataAccessorOrdinal16U::FromValue(typeId));
}

void TVfhVisualizerDeviceItemBatteryVoltage::Visualize(TVfcDataContainer& value)
{
    const double volts = value.IsEmpty() ? 0.0 : TVfcDataAccessorDouble::GetValue(value);
    // Written as a negation so that a value that is not a number is caught together with zero and
    // negative ones.
    if (!(volts > 0)) {
        value = Text("?");
        return;
    }
    char buffer[64];
    // Two decimals are printed and the point is turned into a comma, so 12.5 shows as "12,50 V".
    std::snprintf(buffer, sizeof buffer, "%.2f", volts);
    std::string text(buffer);
    std::replace(text.begin(), text.end(), '.', ',');
    value = Text(text + " V");
}

void TVfhVisualizerCommunicatorGsmSignal::Visualize(TVfcDataContainer& value)
{
    const std::int32_t level = value.ToInteger();
    // The limit lets -112 through and stops -113, which GsmBounds treats as no signal; a change
    // there belongs here too.
    value = Text(level == 0 || level < -112 ? std::string("?") : std::to_string(level) + " dBm");
}

void TVfhVisualizerCommunicatorSrdSignal::Visualize(TVfcDataContainer& value)
{
    const std::int32_t level = value.ToInteger();
    value = Text(level == 0 || level < -127 ? std::string("?") : std::to_string(level) + " dBm");
}

// The general item class is registered before its kinds. A class without metadata would get
// default captions consisting of the number alone.
void RegisterDevicesMetadata(TVfcMetadataCatalogue& catalogue)
{
    TVfhNativeDevice::RegisterMetadata(catalogue);
    TVfhNativeDeviceItem::RegisterMetadata(catalogue);
    TVfhNativeDeviceItemBattery::RegisterMetadata(catalogue);
    TVfhNativeDeviceItemCommunicatorGsm::RegisterMetadata(catalogue);
    TVfhNativeDeviceItemCommunicatorSrd::RegisterMetadata(catalogue);
    TVfhNativeDeviceItemInput::RegisterMetadata(catalogue);
    TVfhNativeDeviceItemPower::RegisterMetadata(catalogue);
    TVfhNativeDeviceItemRelay::RegisterMetadata(catalogue);
    TVfhNativeDeviceItemTamper::RegisterMetadata(catalogue);
    TVfhNativeDevicePhoneNumber::RegisterMetadata(catalogue);
}

} // namespace Vek
