#pragma once
// What the panel families' image generators and parsers share: selecting the
// model's objects from the store, the unit's own assertion, the module list
// a parser reconciles by number, serial texts, and bringing an owner's
// association records in line with a bit set read from an image.
#include <algorithm>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "Application/IO.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Core/Rtl/Exceptions.h"
#include "Frameworks/Core/Rtl/Ordering.h"
#include "Native/Conventional/Application/DeviceImages.h"
#include "Native/Conventional/Application/MemoryLayout.h"
#include "Native/Conventional/Application/PanelImage.h"
#include "Native/Conventional/Application/Panels.h"

namespace Vek::VfhPanelIO {

// A unit's own checks name the unit and the line.
#define VFH_PANEL_IO_CHECK(unit, cond)                                                                                 \
    do {                                                                                                               \
        if (!(cond)) ::Vek::AssertionFailure((unit), __LINE__);                                                        \
    } while (0)

// The instances of T (subclasses included) the test accepts, in store order.
template <class T, class Test>
std::vector<T*> Select(TVfcStorageAbstractClient* client, Test&& test)
{
    std::vector<T*> result;
    for (TObject* instance : client->GetInstances(T::StaticClassInfo()))
        if (instance->InheritsFrom(T::StaticClassInfo()) && test(static_cast<T*>(instance)))
            result.push_back(static_cast<T*>(instance));
    return result;
}

// The records of T whose owner attribute holds the owner, in store order:
// found through the store's references to the owner, not by walking every
// record of the class for each owner.
template <class T, class Owner, class OwnerOf>
std::vector<T*> SelectOwned(TVfcStorageAbstractClient* client, Owner* owner, OwnerOf ownerOf)
{
    std::vector<T*> result;
    for (TObject* instance : client->GetReferencingInstances(owner, T::StaticClassInfo()))
        if (instance->InheritsFrom(T::StaticClassInfo()) && static_cast<T*>(instance)->*ownerOf == owner)
            result.push_back(static_cast<T*>(instance));
    return result;
}

// The same in ascending order of Id.
template <class T, class Test>
std::vector<T*> SelectById(TVfcStorageAbstractClient* client, Test&& test)
{
    std::vector<T*> result = Select<T>(client, std::forward<Test>(test));
    VfcSortById(result);
    return result;
}

// The modules of one class of a panel while a parser reconciles them by
// number: taken out as the image claims them, the rest deleted.
template <class Expansion>
struct TVfhCaExpansionsGrowArrayT {
    std::vector<Expansion*> Items;

    void Add(Expansion* module) { Items.push_back(module); }
    // The first module whose Id equals the key, taken out of the list; nil
    // when none.
    Expansion* ExtractById(std::int32_t id)
    {
        for (auto& slot : Items)
            if (slot && slot->Id == id) return std::exchange(slot, nullptr);
        return nullptr;
    }
    void DeleteRemaining(TVfcStorageAbstractClient& client)
    {
        TVfhCaDevicesGrowArray devices;
        for (Expansion* module : Items)
            if (module) devices.Add(module);
        Items.clear();
        devices.DeleteRemaining(client);
    }
};

// A name or text field that already reads as the text keeps its bytes (a
// panel's own padding after the text stays); otherwise the text is written.
inline void SetTextKept(const TVfhImageWriter& image, const TVfhImageField& field, std::string_view text)
{
    if (image.GetText(field) != text) image.SetText(field, text);
}

// The name a panel's image holds for user n, as a read shows it.
template <const VfhPanelImage::TPanelImageMap& Map>
std::string UserNameOf(std::span<const std::uint8_t> image, std::uint32_t n)
{
    return TVfhImageReader(image).GetText(Map.UserNames.Field(n, VfhPanelImage::NameField));
}

// "00:" (or "00:00:") followed by the bytes as upper-case pairs.
std::string SerialText(std::string prefix, std::span<const std::uint8_t> bytes);

// Whose serial and firmware version a module's record takes. The model
// holds a module's serial and version only as a panel reported them; a
// technician never types them.
enum class TVfhModuleBytes : std::uint8_t {
    // The image goes over no panel's, the factory's: the model's serial
    // where it holds one (a new configuration leaves the factory's), and its
    // version.
    Model,
    // Over the very panel that reported them to the model: the model's,
    // which follow a module renumbered; one that holds no serial leaves the
    // record without one.
    Reported,
    // Over a panel that holds a module in the slot and never reported this
    // module's serial and version to the model (a new configuration, a file,
    // another panel's read, a module added here): the panel's stay.
    Panels,
    // Over a panel that holds no module in the slot, and never reported
    // these: none is known there (no serial, version 0.0).
    None,
};

// What a read marks the modules it gives serials and versions to with: the
// panel connected now; none (TypeId 0) where no panel is.
TVfhPanelIdentity ReportingPanel(const TVfhNativeDevice* panel);

// The identity names the panel the model is connected to: the same panel
// (type, serial), or, for a panel without a serial, that same connection.
bool ReportedByConnected(const TVfhNativeDevice* panel, const TVfhPanelIdentity& reportedBy);

// How module records are written: `overPanel` the image goes over the
// connected panel's, `reportedBy` the module's (TVfhPanelExpansionT::ReportedBy),
// `panelHolds` that image holds a module in the slot.
TVfhModuleBytes ModuleBytesOf(const TVfhNativeDevice* panel, bool overPanel, const TVfhPanelIdentity& reportedBy,
                              bool panelHolds);

// A module's serial into bytes s2 to s6 of its record, as `how` says. One
// that does not parse leaves the bytes where the model's is written.
void WriteModuleSerial(const TVfhImageWriter& image, const TVfhImageField& field, std::string_view serial,
                       TVfhModuleBytes how);

// A module's reported firmware version into its record, as `how` says.
void WriteModuleVersion(const TVfhImageWriter& image, const TVfhImageField& field, std::uint16_t version,
                        TVfhModuleBytes how);
// The same where the base holds every module the panel reported its version
// for: the model's version, unless the model holds none (0, a file carries
// none) and the panel holds a module in the slot (`panelHolds`).
void WriteModuleVersion(const TVfhImageWriter& image, const TVfhImageField& field, std::uint16_t version,
                        bool panelHolds);

// Once every module of a table is written (`written`: slot and how): a slot
// that kept the panel's serial while the write gives that same serial to
// another slot's module (one renumbered there) is left without one, so that
// no two records hold one serial. Given the image the generation went over
// (`before`), a module written with the serial the panel held in its very
// slot (keypad 1 put back after the keypad read there was renumbered) is
// such a slot too.
void DropSerialsGivenElsewhere(const TVfhImageWriter& image, const TVfhImageTable& slots,
                               const TVfhImageField& serial,
                               std::span<const std::pair<std::uint32_t, TVfhModuleBytes>> written,
                               std::span<const std::uint8_t> before = {});

// The bit's item is listed in the set read.
inline bool HasBit(const TVfhListSet& list, std::int64_t bit)
{
    return bit >= 0 && std::find(list.Bits.begin(), list.Bits.end(), std::uint32_t(bit)) != list.Bits.end();
}

// The list-set bits of an owner's association records: target Id n at bit n-1.
template <class Assoc, class Owner, class OwnerOf, class TargetOf>
std::vector<std::uint32_t> ListedBits(TVfcStorageAbstractClient* client, Owner* owner, OwnerOf ownerOf,
                                      TargetOf targetOf)
{
    std::vector<std::uint32_t> bits;
    for (Assoc* r : SelectOwned<Assoc>(client, owner, ownerOf))
        if (auto* target = r->*targetOf; target && target->Id >= 1) bits.push_back(std::uint32_t(target->Id - 1));
    return bits;
}

// Makes an owner's association records match the set: one record per target
// whose bit is set, none for the others; bitOf gives a target's bit.
template <class Assoc, class Owner, class Target, class OwnerOf, class TargetOf, class BitOf>
void ReconcileListedBy(TVfcStorageAbstractClient* client, Owner* owner, OwnerOf ownerOf, TargetOf targetOf,
                       const std::vector<Target*>& targets, const TVfhListSet& list, BitOf bitOf)
{
    // Every output of a panel reconciles its records against every zone on
    // each read: sorted lookups keep that linear in the records.
    std::vector<std::uint32_t> bits = list.Bits;
    std::sort(bits.begin(), bits.end());
    std::vector<bool> wanted;
    wanted.reserve(targets.size());
    using Field = std::remove_cvref_t<decltype(std::declval<Assoc&>().*targetOf)>;
    std::vector<std::pair<Field, std::size_t>> positions;
    positions.reserve(targets.size());
    for (std::size_t i = 0; i < targets.size(); ++i) {
        const std::int64_t bit = std::int64_t(bitOf(targets[i]));
        wanted.push_back(bit >= 0 && std::binary_search(bits.begin(), bits.end(), std::uint64_t(bit)));
        positions.emplace_back(Field(targets[i]), i);
    }
    const auto before = [](const std::pair<Field, std::size_t>& a, const std::pair<Field, std::size_t>& b) {
        return std::less<Field>()(a.first, b.first) || (a.first == b.first && a.second < b.second);
    };
    std::sort(positions.begin(), positions.end(), before);
    std::vector<TObject*> superfluous;
    std::vector<bool> present(targets.size(), false);
    for (Assoc* record : SelectOwned<Assoc>(client, owner, ownerOf)) {
        bool keep = false;
        const Field target = record->*targetOf;
        auto at = std::lower_bound(positions.begin(), positions.end(), std::pair<Field, std::size_t>(target, 0), before);
        for (; at != positions.end() && at->first == target; ++at)
            if (wanted[at->second] && !present[at->second]) keep = present[at->second] = true;
        if (!keep) superfluous.push_back(record);
    }
    VfhDeleteAll(client, superfluous);
    for (std::size_t i = 0; i < targets.size(); ++i)
        if (wanted[i] && !present[i]) client->AddInstance(std::make_unique<Assoc>(owner, targets[i]));
}

// The same with target Id n at bit n - 1.
template <class Assoc, class Owner, class Target, class OwnerOf, class TargetOf>
void ReconcileListed(TVfcStorageAbstractClient* client, Owner* owner, OwnerOf ownerOf, TargetOf targetOf,
                     const std::vector<Target*>& targets, const TVfhListSet& list)
{
    ReconcileListedBy<Assoc>(client, owner, ownerOf, targetOf, targets, list,
                             [](Target* target) { return std::int64_t(target->Id) - 1; });
}

// The attribute bits of zone record n of the table: those of the kind the
// zone's attributes object is (common or arm); the other kind's stay as they are.
template <class F>
void WriteZoneAttributes(const TVfhImageWriter& image, const TVfhImageTable& zones, std::uint32_t n,
                         TObject* attributes)
{
    using namespace VfhPanelImage;
    if (attributes && attributes->InheritsFrom(F::ZoneAttributesCommon::StaticClassInfo())) {
        auto* common = static_cast<typename F::ZoneAttributesCommon*>(attributes);
        image.Put(zones.Field(n, ZoneRecord::AllowForcedArm), common->AllowForcedArm);
        image.Put(zones.Field(n, ZoneRecord::AllowBypass), common->AllowBypass);
        image.Put(zones.Field(n, ZoneRecord::AllowAlarmsOverflowCounter), common->AllowAlarmsOverflowCounter);
    } else if (attributes && attributes->InheritsFrom(F::ZoneAttributesArm::StaticClassInfo())) {
        auto* arm = static_cast<typename F::ZoneAttributesArm*>(attributes);
        image.Set(zones.Field(n, ZoneRecord::ArmSignalType), arm->ArmSignalType);
        image.Put(zones.Field(n, ZoneRecord::AllowBurglaryAlarmCancel), arm->AllowBurglaryAlarmCancel);
        image.Put(zones.Field(n, ZoneRecord::AllowFireAlarmCancel), arm->AllowFireAlarmCancel);
        image.Put(zones.Field(n, ZoneRecord::AllowDisarm), arm->AllowDisarm);
        image.Put(zones.Field(n, ZoneRecord::AllowArm), arm->AllowArm);
        image.Put(zones.Field(n, ZoneRecord::AllowSystemAlarmCancel), arm->AllowSystemAlarmCancel);
    }
}

// The same read back into the attributes object, which is then stored.
template <class F>
void ReadZoneAttributes(TVfcStorageAbstractClient* client, const TVfhImageReader& image,
                        const TVfhImageTable& zones, std::uint32_t n, TObject* attributes)
{
    using namespace VfhPanelImage;
    if (attributes && attributes->InheritsFrom(F::ZoneAttributesCommon::StaticClassInfo())) {
        auto* common = static_cast<typename F::ZoneAttributesCommon*>(attributes);
        common->AllowForcedArm = image.Test(zones.Field(n, ZoneRecord::AllowForcedArm));
        common->AllowBypass = image.Test(zones.Field(n, ZoneRecord::AllowBypass));
        common->AllowAlarmsOverflowCounter = image.Test(zones.Field(n, ZoneRecord::AllowAlarmsOverflowCounter));
        client->UpdateInstance(attributes);
    } else if (attributes && attributes->InheritsFrom(F::ZoneAttributesArm::StaticClassInfo())) {
        auto* arm = static_cast<typename F::ZoneAttributesArm*>(attributes);
        arm->ArmSignalType = std::uint8_t(image.Get(zones.Field(n, ZoneRecord::ArmSignalType)));
        arm->AllowBurglaryAlarmCancel = image.Test(zones.Field(n, ZoneRecord::AllowBurglaryAlarmCancel));
        arm->AllowFireAlarmCancel = image.Test(zones.Field(n, ZoneRecord::AllowFireAlarmCancel));
        arm->AllowDisarm = image.Test(zones.Field(n, ZoneRecord::AllowDisarm));
        arm->AllowArm = image.Test(zones.Field(n, ZoneRecord::AllowArm));
        arm->AllowSystemAlarmCancel = image.Test(zones.Field(n, ZoneRecord::AllowSystemAlarmCancel));
        client->UpdateInstance(attributes);
    }
}

} // namespace Vek::VfhPanelIO
