/*
 * Keeps a record of which instance refers to which through which attribute, and works out what a
 * deletion does to those references. The tree is filled from live attribute values and moved along
 * by comparing them with an earlier copy. A removal plan borrows the tree: Add queues instances,
 * Process follows ownership until nothing new turns up, and Evaluate either refuses or clears
 * values and removes entries. The plan's marks sit in the tree's own entries, so a plan that ends
 * without removing them has to take them off again.
 */
#include "Frameworks/Core/MetaContainers/References.h"

#include <algorithm>

#include "Frameworks/Core/Metadata/Accessors.h"

namespace Vek {

TObject* TVfcReferenceTree::ReferencedInstance(const TVfcMetadataAttribute&, const TVfcDataContainer& value)
{
    if (value.Kind != vfcKindInstance) return nullptr;
    const auto* p = std::get_if<TObject*>(&value.Value);
    return p ? *p : nullptr;
}

// The same target, source and attribute may be entered once; a second insert fails the assertion,
// so a caller takes the old entry out first.
void TVfcReferenceTree::Insert(const TVfcReference& reference)
{
    const bool added = FEntries.emplace(KeyOf(reference), TEntry{reference, 0}).second;
    VFC_ASSERT(added);
}

void TVfcReferenceTree::Remove(const TVfcReference& reference) { FEntries.erase(KeyOf(reference)); }

TVfcReferenceTree::TEntry* TVfcReferenceTree::Find(const TVfcReference& reference)
{
    auto it = FEntries.find(KeyOf(reference));
    return it == FEntries.end() ? nullptr : &it->second;
}

namespace {

template <class F>
void ForEachReferringAttribute(const TVfcMetadataClass& metaClass, F&& f)
{
    for (const TVfcMetadataAttribute* a : metaClass.ObjectAttributes()) f(*a);
    for (const TVfcMetadataAttribute* a : metaClass.ContainerAttributes()) f(*a);
}

} // namespace

void TVfcReferenceTree::AddReferences(TObject* source, const TVfcMetadataClass& metaClass)
{
    TVfcDataContainer value;
    ForEachReferringAttribute(metaClass, [&](const TVfcMetadataAttribute& a) {
        a.Accessor().Read(source, value);
        if (TObject* target = ReferencedInstance(a, value)) Insert({target, source, &a});
    });
}

// Works attribute by attribute, so an unchanged reference keeps its entry. When a value goes from
// A to B, the entry for A is removed and one for B inserted; when it goes from A to empty, there
// is just the removal.
void TVfcReferenceTree::UpdateReferences(TObject* source, const TVfcInstanceCopy& oldCopy,
                                         const TVfcMetadataClass& metaClass)
{
    TVfcDataContainer value;
    ForEachReferringAttribute(metaClass, [&](const TVfcMetadataAttribute& a) {
        a.Accessor().Read(source, value);
        TObject* now = ReferencedInstance(a, value);
        TObject* before = ReferencedInstance(a, a.ReadCopy(oldCopy));
        if (now == before) return;
        if (before) Remove({before, source, &a});
        if (now) Insert({now, source, &a});
    });
}

bool TVfcReferenceTree::RemoveReferencesOf(TObject* source, const TVfcMetadataClass& metaClass)
{
    // An instance that refers to itself counts as referred to, so it is refused as well.
    if (HasReferencesTo(source)) return false;
    TVfcDataContainer value;
    ForEachReferringAttribute(metaClass, [&](const TVfcMetadataAttribute& a) {
        a.Accessor().Read(source, value);
        if (TObject* target = ReferencedInstance(a, value)) Remove({target, source, &a});
    });
    return true;
}

bool TVfcReferenceTree::HasReferencesTo(const TObject* instance) const
{
    // Zero is the least possible source and attribute id, so this lands on the target's first
    // entry. Without one it lands on a later target or the end, which the check below tells apart.
    auto it = FEntries.lower_bound(TKey{Id(instance), 0, 0});
    return it != FEntries.end() && it->second.Reference.Target == instance;
}

// Appends to sources without clearing it. A source comes once per reference, so two attributes
// naming the same target give it twice.
void TVfcReferenceTree::GetReferencingInstances(std::span<TObject* const> instances, TVfcInstanceDynArray& sources) const
{
    for (TObject* instance : instances)
        for (auto it = FEntries.lower_bound(TKey{Id(instance), 0, 0});
             it != FEntries.end() && it->second.Reference.Target == instance; ++it)
            sources.push_back(it->second.Reference.Source);
}

void TVfcReferenceTree::SortReferences(TVfcReferenceDynArray& references)
{
    std::sort(references.begin(), references.end(), [](const TVfcReference& a, const TVfcReference& b) {
        if (a.Source != b.Source) return Id(a.Source) < Id(b.Source);
        if (a.Attribute->MayBeEmpty != b.Attribute->MayBeEmpty) return !a.Attribute->MayBeEmpty;
        return Id(a.Attribute) < Id(b.Attribute);
    });
    TVfcReferenceDynArray kept;
    // Sorted input of required a, required b and nullable c from one source keeps a alone.
    // Nullable c, c and d from one source keep c and d.
    for (const TVfcReference& r : references) {
        if (!kept.empty()) {
            const TVfcReference& last = kept.back();
            if (last.Source == r.Source && (!last.Attribute->MayBeEmpty || last.Attribute == r.Attribute)) continue;
        }
        kept.push_back(r);
    }
    references = std::move(kept);
}

// ---------------------------------------------------------------------------

TVfcReferenceRemovalPlan::TVfcReferenceRemovalPlan(TVfcReferenceTree& tree, const TVfcMetadataCatalogue& catalogue,
                                                   bool cascade, TBatchEvent batch)
    : FTree(tree), FCatalogue(catalogue), FCascade(cascade), FBatch(batch)
{
    FOrder.reserve(16);
}

TVfcReferenceRemovalPlan::~TVfcReferenceRemovalPlan() { ResetMarks(); }

void TVfcReferenceRemovalPlan::ResetMarks()
{
    for (TVfcReferenceTree::TEntry* e : FListed) e->Marks = 0;
    FListed.clear();
}

void TVfcReferenceRemovalPlan::Add(TObject* instance)
{
    VFC_ASSERT(instance);
    if (FSet.insert(instance).second) FOrder.push_back(instance);
}

void TVfcReferenceRemovalPlan::Process()
{
    // Each turn takes what was added since the last one. One instance owning two others gives the
    // range 0 to 1, then 1 to 3, and the loop ends once a turn adds nothing.
    while (FProcessed < FOrder.size()) {
        const std::size_t from = FProcessed;
        const std::size_t to = FOrder.size();
        if (FBatch) {
            // The callback may add references (a caching client copies the
            // referring instances in), so it sees a stable copy of the batch.
            const TVfcInstanceDynArray batch(FOrder.begin() + static_cast<std::ptrdiff_t>(from),
                                             FOrder.begin() + static_cast<std::ptrdiff_t>(to));
            FBatch(batch);
        }
        for (std::size_t i = from; i < to; ++i) CollectFor(FOrder[i]);
        FProcessed = to;
    }
}

void TVfcReferenceRemovalPlan::List(TVfcReferenceTree::TEntry& entry, std::uint8_t mark)
{
    // Bit 1 says the entry is in FListed already, so an entry reached from both its ends is listed
    // once.
    if (!(entry.Marks & 1)) FListed.push_back(&entry);
    entry.Marks |= static_cast<std::uint8_t>(1 | mark);
}

void TVfcReferenceRemovalPlan::CollectFor(TObject* deleted)
{
    const TVfcMetadataClass& metaClass = *FCatalogue.GetMetadata(deleted);
    TVfcDataContainer value;
    // The references the deleted instance makes go with it; what it owns
    // (object attributes of kind 3 and 4) goes along on a cascade.
    const auto outgoing = [&](const TVfcMetadataAttribute* a, bool owning) {
        a->Accessor().Read(deleted, value);
        TObject* target = TVfcReferenceTree::ReferencedInstance(*a, value);
        if (!target) return;
        TVfcReferenceTree::TEntry* entry = FTree.Find({target, deleted, a});
        // The live value has to agree with the tree; a value changed without updating the tree
        // would have no entry here.
        VFC_ASSERT(entry);
        List(*entry, 2);
        if (owning && FCascade && (a->Kind() == vfcRefOwned || a->Kind() == vfcRefOwnedClear)) Add(target);
    };
    for (const TVfcMetadataAttribute* a : metaClass.ObjectAttributes()) outgoing(a, true);
    for (const TVfcMetadataAttribute* a : metaClass.ContainerAttributes()) outgoing(a, false);
    FTree.ForEachReferenceTo(deleted, [&](TVfcReferenceTree::TEntry& entry) {
        // When the deletion climbs to the source, the entry is left alone here: the source's own
        // turn lists it as an outgoing reference.
        if (FCascade && entry.Reference.Attribute->Kind() == vfcRefCascadeUp) Add(entry.Reference.Source);
        else if (!(entry.Marks & 1)) List(entry, 0);
    });
}

bool TVfcReferenceRemovalPlan::Evaluate(TVfcInstanceDynArray& changed, TVfcInstanceDynArray& toDelete,
                                        TVfcReferenceDynArray& forbidding)
{
    Process();
    changed.clear();
    forbidding.clear();
    for (const TVfcReferenceTree::TEntry* e : FListed) {
        // Marks of 3 mean the source is deleted too, so the reference holds nothing back. Marks of
        // 1 mean the source survives, and its attribute's kind decides.
        if (e->Marks != 1) continue;
        const std::uint8_t kind = e->Reference.Attribute->Kind();
        if (!FCascade || (kind != vfcRefClear && kind != vfcRefOwnedClear)) forbidding.push_back(e->Reference);
    }
    if (!forbidding.empty()) {
        ResetMarks();
        return false;
    }
    std::unordered_set<TObject*> reported;
    // The member list is emptied first, because the entries it points at are erased below and the
    // destructor would otherwise write through dangling pointers.
    const std::vector<TVfcReferenceTree::TEntry*> listed = std::move(FListed);
    FListed.clear();
    for (TVfcReferenceTree::TEntry* e : listed) {
        const TVfcReference r = e->Reference;
        const std::uint8_t kind = r.Attribute->Kind();
        if (FCascade && (kind == vfcRefClear || kind == vfcRefOwnedClear) && !FSet.contains(r.Source)) {
            r.Attribute->Accessor().Write(r.Source, r.Attribute->EmptyValue());
            if (reported.insert(r.Source).second) changed.push_back(r.Source);
        }
        FTree.Remove(r);
    }
    toDelete = FOrder;
    return true;
}

} // namespace Vek
