/*
 * Keeps an integer editor's line equal to a range less the values other instances hold. Monitor
 * events arrive in OnCreated, OnChanged and OnDestroyed, which go through Count, Uncount, Exclude
 * and Include so that FCounted, FUses and Line change together. Recount builds all three anew and
 * must run once after construction. During a validation pass it takes a shared list of holders
 * instead, and the validating methods look values up there; a store event makes the editor drop
 * that list and recount.
 */
#include "Frameworks/Core/MetaContainers/AttributeEditors.h"

#include <unordered_set>
#include <vector>

#include "Frameworks/Core/Metadata/Validation.h"
#include "Frameworks/Core/Rtl/Exceptions.h"

namespace Vek {

// The instances of the class in a validation pass, and who holds each value.
struct TVfcEditorIntegerAttributeExclusive::TPassValues {
    std::unordered_set<const TObject*> Instances;
    // Holds every enumerated instance, the edited one and those AcceptInstance would refuse
    // included, because editors with different edited instances share the list. TakenInPass does
    // the filtering.
    std::unordered_map<std::int32_t, std::vector<TObject*>> Holders;
};

TVfcEditorIntegerAttributeExclusive::TVfcEditorIntegerAttributeExclusive(TObject* client, TObject* instance,
                                                                         const TVfcMetadataAttribute& attribute,
                                                                         std::int32_t low, std::int32_t high,
                                                                         const ClassInfo* instanceClass,
                                                                         bool watchChanges)
    : TVfcEditorIntegerLine(0, client, instance, watchChanges), FAttribute(&attribute),
      FInstanceClass(instanceClass ? instanceClass : (instance ? &instance->GetClassInfo() : nullptr)),
      FClassGiven(instanceClass != nullptr),
      FEditedInstance(instance), FMonitorClient(client), FLow(low), FHigh(high)
{
    // With no class given, the edited instance must be there to supply one.
    VFC_ASSERT(client && FInstanceClass && low <= high);
    FMonitor.Init(client, FInstanceClass, 3);
    FMonitor.SetOnCreated(TVfcInstanceMonitor::TInstanceHandler::Bind<&TVfcEditorIntegerAttributeExclusive::OnCreated>(this));
    FMonitor.SetOnChanged(TVfcInstanceMonitor::TChangedHandler::Bind<&TVfcEditorIntegerAttributeExclusive::OnChanged>(this));
    FMonitor.SetOnDestroyed(
        TVfcInstanceMonitor::TInstanceHandler::Bind<&TVfcEditorIntegerAttributeExclusive::OnDestroyed>(this));
}

// The handlers are bound to this object, so the monitor is shut down before the maps they use are
// destroyed.
TVfcEditorIntegerAttributeExclusive::~TVfcEditorIntegerAttributeExclusive() { FMonitor.Finalize(); }

bool TVfcEditorIntegerAttributeExclusive::AcceptInstance(TObject*) { return true; }

std::int32_t TVfcEditorIntegerAttributeExclusive::ValueOf(TObject* instance) const
{
    return FAttribute->ReadFor(FMonitorClient, instance).ToInteger();
}

void TVfcEditorIntegerAttributeExclusive::Exclude(std::int32_t value)
{
    // Only the first holder changes the line. With two instances on 5 the count goes 1, 2 and the
    // interval is removed once; Include undoes it when the count is back at 0.
    if (++FUses[value] == 1) Line.RemoveInterval(value, value);
}

void TVfcEditorIntegerAttributeExclusive::Include(std::int32_t value)
{
    auto it = FUses.find(value);
    if (it == FUses.end()) return;
    if (--it->second > 0) return;
    FUses.erase(it);
    // A value outside the range was never allowed and does not become so.
    if (value >= FLow && value <= FHigh) Line.AddInterval(value, value);
}

void TVfcEditorIntegerAttributeExclusive::Count(TObject* instance)
{
    // The instance must not be counted yet: emplace would keep the old entry while Exclude still
    // raised the use count, and the two maps would disagree.
    const std::int32_t value = ValueOf(instance);
    FCounted.emplace(instance, value);
    Exclude(value);
}

void TVfcEditorIntegerAttributeExclusive::Uncount(TObject* instance)
{
    auto it = FCounted.find(instance);
    if (it == FCounted.end()) return;
    // Releases the value recorded at counting time, since the instance may hold another by now or
    // be going away. It is copied out before erase invalidates the iterator.
    const std::int32_t value = it->second;
    FCounted.erase(it);
    Include(value);
}

void TVfcEditorIntegerAttributeExclusive::OnCreated(TObject* instance)
{
    if (FPass) {
        LeavePass();
        return;
    }
    if (instance == FEditedInstance || FCounted.contains(instance) || !AcceptInstance(instance)) return;
    Count(instance);
}

void TVfcEditorIntegerAttributeExclusive::OnChanged(TObject* instance, TObject*)
{
    if (FPass) {
        LeavePass();
        return;
    }
    if (instance == FEditedInstance) return;
    auto it = FCounted.find(instance);
    // The change itself may have moved the instance in or out of the accepted set, so acceptance
    // is asked again before values are compared.
    if (!AcceptInstance(instance)) {
        Uncount(instance);
        return;
    }
    if (it == FCounted.end()) {
        Count(instance);
        return;
    }
    // The value this editor counted is the instance's previous one.
    const std::int32_t previous = it->second;
    const std::int32_t current = ValueOf(instance);
    if (previous == current) return;
    // Freeing the old value and taking the new one are two line changes; the bracket makes them
    // one modification, and the catch keeps it balanced.
    BeginUpdate();
    try {
        it->second = current;
        Include(previous);
        Exclude(current);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TVfcEditorIntegerAttributeExclusive::OnDestroyed(TObject* instance)
{
    if (FPass) {
        LeavePass();
        return;
    }
    if (instance == FEditedInstance) return;
    Uncount(instance);
}

void TVfcEditorIntegerAttributeExclusive::LeavePass()
{
    // Dropped first because the counting branch of Recount does not do it, and a handler that
    // still found FPass set would come back here instead of counting.
    FPass.reset();
    Recount();
}

bool TVfcEditorIntegerAttributeExclusive::TakenInPass(TObject* instance, std::int32_t value)
{
    const auto it = FPass->Holders.find(value);
    if (it == FPass->Holders.end()) return false;
    // The edited instance counts as a holder without being asked for acceptance. An instance never
    // blocks its own value: if only it holds 5, then 5 is free for it and taken for the others.
    for (TObject* holder : it->second)
        if (holder != instance && (holder == FEditedInstance || AcceptInstance(holder))) return true;
    return false;
}

void TVfcEditorIntegerAttributeExclusive::Recount()
{
    TVfcMetadataEditorCache* pass = TVfcMetadataEditorCache::Current();
    if (pass && FMonitor.Info && FEditedInstance) {
        // A reference to the slot for this client, attribute and class: the first editor of the
        // pass fills it and later ones find it filled.
        std::shared_ptr<void>& shared = pass->Shared(FMonitorClient, FAttribute, FInstanceClass);
        if (!shared) {
            auto values = std::make_shared<TPassValues>();
            VFC_ASSERT(FMonitor.Info->Enumerate != nullptr);
            auto e = FMonitor.Info->Enumerate(FMonitorClient,
                                              TVfcEnumerationParameters::Create(FMonitorClient, FInstanceClass));
            while (e && e->MoveNext()) {
                TObject* instance = e->Current();
                values->Instances.insert(instance);
                values->Holders[ValueOf(instance)].push_back(instance);
            }
            // Stored only after the enumeration is complete, so an exception on the way leaves the
            // slot empty rather than half filled. The slot is untyped, and the cast below relies
            // on TPassValues being what was put in.
            shared = values;
        }
        FPass = std::static_pointer_cast<TPassValues>(shared);
        FCounted.clear();
        FUses.clear();
        BeginUpdate();
        Line.Clear();
        Line.AddInterval(FLow, FHigh);
        EndUpdate();
        return;
    }
    BeginUpdate();
    try {
        Line.Clear();
        FCounted.clear();
        FUses.clear();
        // The full range has to be in before the existing instances are reported, as each of them
        // takes its value out of it.
        Line.AddInterval(FLow, FHigh);
        if (FMonitor.Info) FMonitor.NotifyExisting();
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TVfcEditorIntegerAttributeExclusive::Refresh(TObject*) { Recount(); }

bool TVfcEditorIntegerAttributeExclusive::CanValidateFor(TObject* instance)
{
    if (!instance || !FEditedInstance) return false;
    if (instance == FEditedInstance) return true;
    // Without a given class the match is exact, so an instance of a derived class is refused too.
    if (!FClassGiven && &instance->GetClassInfo() != FInstanceClass) return false;
    if (FPass)
        return FPass->Instances.contains(instance) &&
               AcceptInstance(instance);
    return FCounted.contains(instance);
}

void TVfcEditorIntegerAttributeExclusive::Validate(const TVfcDataContainer& value, std::string& error)
{
    // In a pass the line is the whole range, so a check against it would miss values already
    // taken.
    if (!FPass) {
        TVfcEditorIntegerLine::Validate(value, error);
        return;
    }
    const std::int32_t v = value.ToInteger();
    error.clear();
    if (v < FLow || v > FHigh || TakenInPass(FEditedInstance, v)) error = SVfcEditorValueOutOfBounds;
}

void TVfcEditorIntegerAttributeExclusive::ValidateFor(TObject* instance, const TVfcDataContainer& value,
                                                      std::string& error)
{
    VFC_ASSERT(CanValidateFor(instance));
    if (instance == FEditedInstance) {
        Validate(value, error);
        return;
    }
    if (FPass) {
        const std::int32_t v = value.ToInteger();
        error.clear();
        if (v < FLow || v > FHigh || TakenInPass(instance, v)) error = SVfcEditorValueOutOfBounds;
        return;
    }
    // The others of the instance: those counted here but the instance itself,
    // and the edited instance, which is not counted here.
    const std::int32_t v = value.ToInteger();
    std::int32_t uses = 0;
    if (auto it = FUses.find(v); it != FUses.end()) uses = it->second;
    // FUses was built from the recorded values, so that is what is subtracted. Say this instance
    // and another are counted with 5 and the edited one holds 3: 5 gives 2 - 1 = 1 and is refused,
    // 3 gives 0 + 1 and is refused, 6 gives 0 and passes if in range.
    if (FCounted.at(instance) == v) --uses;
    if (ValueOf(FEditedInstance) == v) ++uses;
    error.clear();
    if (v < FLow || v > FHigh || uses > 0) error = SVfcEditorValueOutOfBounds;
}

void TVfcEditorIntegerAttributeExclusive::Detach()
{
    FPass.reset();
    FMonitor.Finalize();
    FCounted.clear();
    FUses.clear();
    // From here on CanValidateFor answers false for every instance.
    FEditedInstance = nullptr;
    TVfcEditorIntegerLine::Detach();
}

} // namespace Vek
