#pragma once
// Which stored values a computed value was taken from (unit
// Vek.Core.Scripting.Dependencies). Editors and grids record, while they compute
// a value, every attribute or visualizer of another instance they used; when
// the store reports that instance changed or gone, the tree names the
// dependents whose value is no longer what they showed.
#include <cstdint>
#include <memory>

#include "Frameworks/Core/Containers/AvlTrees.h"
#include "Frameworks/Core/Containers/Definitions.h"
#include "Frameworks/Core/Containers/Notification.h"
#include "Frameworks/Core/Data/DataAccessors.h"

namespace Vek {

// One recorded use: the dependent read the provider (an attribute or a
// visualizer) of the source and obtained Value.
class TVfcInstanceValueDependency : public TVfcAvlTreeNode {
    VEK_CLASS_IN(TVfcInstanceValueDependency, TVfcAvlTreeNode, "Vek.Core.Scripting.Dependencies")
public:
    TObject* Source = nullptr;
    TObject* Provider = nullptr;
    TObject* Dependent = nullptr;
    // The entry recorded before this one by the same computation.
    TVfcInstanceValueDependency* Next = nullptr;
    TVfcDataContainer Value;

    // Reads the value afresh through the client.
    virtual void ComputeValue(TObject* client, TVfcDataContainer& value) const = 0;
};

class TVfcInstanceValueDependencyAttribute : public TVfcInstanceValueDependency {
    VEK_CLASS_IN(TVfcInstanceValueDependencyAttribute, TVfcInstanceValueDependency, "Vek.Core.Scripting.Dependencies")
public:
    void ComputeValue(TObject* client, TVfcDataContainer& value) const override;
};

class TVfcInstanceValueDependencyVisualizer : public TVfcInstanceValueDependency {
    VEK_CLASS_IN(TVfcInstanceValueDependencyVisualizer, TVfcInstanceValueDependency, "Vek.Core.Scripting.Dependencies")
public:
    void ComputeValue(TObject* client, TVfcDataContainer& value) const override;
};

// Entries ordered by source, provider and dependent (identities), so that the
// entries of one source lie together.
class TVfcInstanceValueDependencyTree : public TVfcAvlTree {
    VEK_CLASS_IN(TVfcInstanceValueDependencyTree, TVfcAvlTree, "Vek.Core.Scripting.Dependencies")
public:
    explicit TVfcInstanceValueDependencyTree(TObject* client) : FClient(client) {}
    ~TVfcInstanceValueDependencyTree() override;

    TObject* Client() const noexcept { return FClient; }

    // The value the dependent takes from the provider of the source: recorded
    // (computed once, linked at the head of the chain) on first use. The
    // answer is borrowed from the entry and valid while the entry exists.
    // A provider that is neither an attribute nor a visualizer is a
    // programming error.
    const TVfcDataContainer& GetDependentValue(TObject* source, TObject* provider, TObject* dependent,
                                               TVfcInstanceValueDependency*& chainHead);
    // State 2: the dependents whose recorded value differs from a fresh one;
    // state 3: every dependent of the source. Sorted by identity, each once.
    TVfcInstanceDynArray CollectDependents(TObject* source, TVfcInstanceState state) const;
    // Removes the chain's entries and clears the head.
    void RemoveEntries(TVfcInstanceValueDependency*& chainHead);

protected:
    int CompareKey(TVfcAvlKey key, const TVfcAvlTreeNode* node) const override;
    std::unique_ptr<TVfcAvlTreeNode> CreateNode(TVfcAvlKey key, const void* data) override;

private:
    TObject* FClient;
};

} // namespace Vek
