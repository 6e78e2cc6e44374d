#pragma once
#include <cstdint>
#include <map>
#include <span>
#include <unordered_set>
#include <vector>

#include "Frameworks/Core/Containers/Definitions.h"
#include "Frameworks/Core/Metadata/Catalogue.h"

namespace Vek {

// One instance reference made through an object attribute (or a container
// attribute holding an instance).
struct TVfcReference {
    TObject* Target = nullptr;
    TObject* Source = nullptr;
    const TVfcMetadataAttribute* Attribute = nullptr;

    friend bool operator==(const TVfcReference&, const TVfcReference&) = default;
};
using TVfcReferenceDynArray = std::vector<TVfcReference>;

// Raised when a deletion is refused; the references say what forbids it.
class EVfcReferenceRestriction : public Exception {
public:
    EVfcReferenceRestriction(std::string message, TVfcReferenceDynArray references)
        : Exception(std::move(message)), FReferences(std::move(references))
    {
    }
    const char* ClassName() const noexcept override { return "EVfcReferenceRestriction"; }
    const TVfcReferenceDynArray& References() const noexcept { return FReferences; }

private:
    TVfcReferenceDynArray FReferences;
};

// The references one container's instances make, ordered by target, then
// source, then attribute (each by identity), so all references to one target
// are adjacent.
class TVfcReferenceTree : public TObject {
    VEK_CLASS_IN(TVfcReferenceTree, TObject, "Vek.Core.MetaContainers.References")
public:
    // Marks a removal plan keeps on an entry: 1 listed (points at a deleted
    // instance), 2 belongs to a deleted instance.
    struct TEntry {
        TVfcReference Reference;
        std::uint8_t Marks = 0;
    };

    // The instance the attribute's value refers to, or nil.
    static TObject* ReferencedInstance(const TVfcMetadataAttribute& attribute, const TVfcDataContainer& value);

    void AddReferences(TObject* source, const TVfcMetadataClass& metaClass);
    // Moves the source's entries from the values in the old copy to its current ones.
    void UpdateReferences(TObject* source, const TVfcInstanceCopy& oldCopy, const TVfcMetadataClass& metaClass);
    // Refuses (false, nothing changed) while anything refers to the source.
    bool RemoveReferencesOf(TObject* source, const TVfcMetadataClass& metaClass);
    bool HasReferencesTo(const TObject* instance) const;
    void GetReferencingInstances(std::span<TObject* const> instances, TVfcInstanceDynArray& sources) const;
    // By source, then non-nullable attributes first, then attribute; one line
    // per source and attribute, one per source once a non-nullable one is kept.
    static void SortReferences(TVfcReferenceDynArray& references);

    int Count() const noexcept { return static_cast<int>(FEntries.size()); }
    void Insert(const TVfcReference& reference);
    // Absent entries are ignored: a removal plan may have taken them already.
    void Remove(const TVfcReference& reference);
    TEntry* Find(const TVfcReference& reference);
    // Calls f(entry) for every entry whose target is the instance.
    template <class F>
    void ForEachReferenceTo(const TObject* target, F&& f)
    {
        for (auto it = FEntries.lower_bound(TKey{Id(target), 0, 0}); it != FEntries.end() && it->second.Reference.Target == target;
             ++it)
            f(it->second);
    }

private:
    using TKey = std::tuple<std::uintptr_t, std::uintptr_t, std::uintptr_t>;
    static std::uintptr_t Id(const void* p) noexcept { return reinterpret_cast<std::uintptr_t>(p); }
    static TKey KeyOf(const TVfcReference& r) noexcept { return {Id(r.Target), Id(r.Source), Id(r.Attribute)}; }

    std::map<TKey, TEntry> FEntries;
};

// The set of instances one deletion removes, and what it does to the
// references between them and the rest.
class TVfcReferenceRemovalPlan {
public:
    // Told about each new batch of instances before their references are collected.
    using TBatchEvent = Delegate<void(std::span<TObject* const> instances)>;

    TVfcReferenceRemovalPlan(TVfcReferenceTree& tree, const TVfcMetadataCatalogue& catalogue, bool cascade,
                             TBatchEvent batch = {});
    ~TVfcReferenceRemovalPlan();
    TVfcReferenceRemovalPlan(const TVfcReferenceRemovalPlan&) = delete;
    TVfcReferenceRemovalPlan& operator=(const TVfcReferenceRemovalPlan&) = delete;

    void Add(TObject* instance);
    void AddAndProcess(TObject* instance)
    {
        Add(instance);
        Process();
    }
    void Process();
    bool Contains(TObject* instance) const { return FSet.contains(instance); }
    // False with the forbidding references when the deletion is refused
    // (nothing is changed then); otherwise clears what must be cleared and
    // answers the changed instances and every instance to delete (the ones
    // added first, then the cascaded ones).
    bool Evaluate(TVfcInstanceDynArray& changed, TVfcInstanceDynArray& toDelete, TVfcReferenceDynArray& forbidding);

private:
    void CollectFor(TObject* instance);
    void List(TVfcReferenceTree::TEntry& entry, std::uint8_t mark);
    void ResetMarks();

    TVfcReferenceTree& FTree;
    const TVfcMetadataCatalogue& FCatalogue;
    bool FCascade;
    TBatchEvent FBatch;
    std::vector<TVfcReferenceTree::TEntry*> FListed;
    TVfcInstanceDynArray FOrder;
    std::unordered_set<TObject*> FSet;
    std::size_t FProcessed = 0;
};

} // namespace Vek
