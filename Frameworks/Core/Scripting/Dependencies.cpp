/*
 * Remembers values that dependents read from attributes or visualizers of a source, and finds the
 * dependents affected when that source changes or goes away. GetDependentValue looks an entry up
 * by source, provider and dependent, or computes one through the client, hands it to the tree and
 * links it into the caller's chain. CollectDependents walks the entries of one source and
 * recomputes values for comparison. RemoveEntries takes a whole chain out of the tree again, so a
 * chain must not outlive the entries it links.
 */
#include "Frameworks/Core/Scripting/Dependencies.h"

#include <algorithm>

#include "Frameworks/Core/Metadata/Catalogue.h"
#include "Frameworks/Core/Metadata/Visualizers.h"

namespace Vek {

namespace {

struct TKey {
    const TObject* Source;
    const TObject* Provider;
    const TObject* Dependent;
};

int ComparePointer(const void* a, const void* b) noexcept
{
    // Compared as integers because the built-in < on pointers to unrelated objects gives no
    // dependable order.
    auto x = reinterpret_cast<std::uintptr_t>(a);
    auto y = reinterpret_cast<std::uintptr_t>(b);
    return x < y ? -1 : (x > y ? 1 : 0);
}

} // namespace

void TVfcInstanceValueDependencyAttribute::ComputeValue(TObject* client, TVfcDataContainer& value) const
{
    value = static_cast<const TVfcMetadataAttribute*>(Provider)->ReadFor(client, Source);
}

void TVfcInstanceValueDependencyVisualizer::ComputeValue(TObject*, TVfcDataContainer& value) const
{
    // The source itself goes in as the value, and the visualizer then turns it in place into what
    // is shown.
    value = TVfcDataAccessorInstance::FromValue(Source);
    static_cast<TVfcMetadataAttributeVisualizer*>(Provider)->Visualize(value);
}

TVfcInstanceValueDependencyTree::~TVfcInstanceValueDependencyTree() { Clear(); }

int TVfcInstanceValueDependencyTree::CompareKey(TVfcAvlKey key, const TVfcAvlTreeNode* node) const
{
    const auto* k = static_cast<const TKey*>(key);
    const auto* n = static_cast<const TVfcInstanceValueDependency*>(node);
    // The source decides first, which keeps its entries adjacent; provider and dependent only
    // break ties.
    if (int c = ComparePointer(k->Source, n->Source)) return c;
    if (int c = ComparePointer(k->Provider, n->Provider)) return c;
    return ComparePointer(k->Dependent, n->Dependent);
}

std::unique_ptr<TVfcAvlTreeNode> TVfcInstanceValueDependencyTree::CreateNode(TVfcAvlKey, const void*)
{
    // Entries are made by GetDependentValue, which knows the provider's kind.
    AssertionFailure(__FILE__, __LINE__);
}

const TVfcDataContainer& TVfcInstanceValueDependencyTree::GetDependentValue(TObject* source, TObject* provider,
                                                                            TObject* dependent,
                                                                            TVfcInstanceValueDependency*& chainHead)
{
    const TKey key{source, provider, dependent};
    // A hit returns the recorded value without recomputing it and leaves chainHead alone, so the
    // entry stays on the chain that first recorded it.
    if (auto* found = static_cast<TVfcInstanceValueDependency*>(Find(&key))) return found->Value;

    std::unique_ptr<TVfcInstanceValueDependency> entry;
    VFC_ASSERT(provider);
    if (provider->Is<TVfcMetadataAttribute>())
        entry = std::make_unique<TVfcInstanceValueDependencyAttribute>();
    else if (provider->Is<TVfcMetadataAttributeVisualizer>())
        entry = std::make_unique<TVfcInstanceValueDependencyVisualizer>();
    else
        AssertionFailure(__FILE__, __LINE__, provider->ClassName());
    entry->Source = source;
    entry->Provider = provider;
    entry->Dependent = dependent;
    // Computed before the entry joins the tree or the chain: if the read throws, both are
    // unchanged and the unique_ptr frees the entry.
    entry->ComputeValue(FClient, entry->Value);
    // Taken before the move, since the tree owns the entry afterwards and the chain only borrows
    // it.
    TVfcInstanceValueDependency* raw = entry.get();
    AddNode(&key, std::move(entry), 1);
    raw->Next = chainHead;
    chainHead = raw;
    return raw->Value;
}

TVfcInstanceDynArray TVfcInstanceValueDependencyTree::CollectDependents(TObject* source, TVfcInstanceState state) const
{
    VFC_ASSERT(state == vfcInstanceChanged || state == vfcInstanceDestroyed);
    TVfcInstanceDynArray result;
    // Null pointers compare lowest, so this key sorts before every real entry of the source.
    const TKey first{source, nullptr, nullptr};
    TVfcAvlTreeEnumerationClass walk(*this, &first, true, false);
    while (walk.MoveNext()) {
        const auto* entry = static_cast<const TVfcInstanceValueDependency*>(walk.Current());
        if (entry->Source != source) break;
        // Only a change is checked by reading again; a destroyed source is not read, and all its
        // dependents are reported.
        if (state == vfcInstanceChanged) {
            TVfcDataContainer fresh;
            entry->ComputeValue(FClient, fresh);
            if (fresh.Equals(entry->Value)) continue;
        }
        result.push_back(entry->Dependent);
    }
    // A dependent that used two providers of the source was added twice. Sorting puts the equal
    // pointers side by side, as std::unique needs.
    std::sort(result.begin(), result.end(), [](TObject* a, TObject* b) { return ComparePointer(a, b) < 0; });
    result.erase(std::unique(result.begin(), result.end()), result.end());
    return result;
}

void TVfcInstanceValueDependencyTree::RemoveEntries(TVfcInstanceValueDependency*& chainHead)
{
    TVfcInstanceValueDependency* entry = chainHead;
    chainHead = nullptr;
    while (entry) {
        // The link and the key are copied out first because the entry may be gone once Remove
        // returns.
        TVfcInstanceValueDependency* next = entry->Next;
        const TKey key{entry->Source, entry->Provider, entry->Dependent};
        Remove(&key);
        entry = next;
    }
}

} // namespace Vek
