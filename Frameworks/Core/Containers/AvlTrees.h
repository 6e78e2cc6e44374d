#pragma once
#include "Frameworks/Core/Rtl/ClassInfo.h"
#include "Frameworks/Core/Rtl/Delegate.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Vek {

// Keys and node data travel as untyped pointers: each tree class knows what its
// keys point to (an object, a class, a value record, a subscription key).
using TVfcAvlKey = const void*;

// Base of every node. Subclasses add the key and their data.
class TVfcAvlTreeNode : public TObject {
    VEK_CLASS_IN(TVfcAvlTreeNode, TObject, "Vek.Core.Containers.AvlTrees")
public:
    TVfcAvlTreeNode* Left = nullptr;
    TVfcAvlTreeNode* Right = nullptr;
    // Height of the right subtree minus that of the left: -1..1 at rest.
    std::int8_t Balance = 0;
};

// The deepest path an update may record. An AVL tree of height 93 would hold
// more nodes than any address space, so the fixed stack is never exceeded.
inline constexpr int VfcAvlMaxPath = 93;

class TVfcAvlTreeEnumerationClass;
struct TVfcDataContainer;

// Intrusive AVL tree: nodes are objects of a node class, the key comparison and
// the node life cycle come from the virtual operations. Updates allocate
// nothing besides the node itself; the search path lives on the caller's stack.
//
// The destructor frees the nodes without calling DisposeNode (C++ does not
// dispatch to a subclass while destroying its base), so every subclass that
// overrides DisposeNode or Clear calls Clear() from its own destructor.
class TVfcAvlTree : public TObject {
    VEK_CLASS_IN(TVfcAvlTree, TObject, "Vek.Core.Containers.AvlTrees")
public:
    TVfcAvlTree() = default;
    ~TVfcAvlTree() override;
    TVfcAvlTree(const TVfcAvlTree&) = delete;
    TVfcAvlTree& operator=(const TVfcAvlTree&) = delete;

    TVfcAvlTreeNode* Root() const noexcept { return FRoot; }
    int Height() const noexcept { return FHeight; }
    int NodeCount() const noexcept { return FNodeCount; }
    // Sum of the entry weights; a multiset counts every duplicate.
    int EntryCount() const noexcept { return FEntryCount; }

    // A missing key gets a node from CreateNode(key, data) (result 1); an
    // existing key asks DuplicateKey, whose answer is added to EntryCount.
    int Add(TVfcAvlKey key, const void* data);
    // Inserts a node made by the caller, which the tree then owns. An existing
    // key raises "Node with specified key already exists" (the node is freed).
    void AddNode(TVfcAvlKey key, std::unique_ptr<TVfcAvlTreeNode> node, int weight);
    // The same without raising: false leaves the node with the caller.
    bool TryAddNode(TVfcAvlKey key, std::unique_ptr<TVfcAvlTreeNode>& node, int weight);
    // The node of the key, made by CreateNode(key, key) when missing.
    TVfcAvlTreeNode* FindOrAdd(TVfcAvlKey key, int weight, bool& created);

    TVfcAvlTreeNode* Find(TVfcAvlKey key) const;
    bool Contains(TVfcAvlKey key) const { return Find(key) != nullptr; }
    bool IsEmpty() const noexcept { return FRoot == nullptr; }
    TVfcAvlTreeNode* First() const noexcept;

    // Unlinks and frees the node of the key; DisposeNode runs first with the
    // remove flag set. Answers the entries removed, 0 when absent.
    int Remove(TVfcAvlKey key);
    // Lets DisposeNode decide (flag clear on entry) whether the node goes.
    int RemoveEntry(TVfcAvlKey key, const void* data);
    // As Remove, but hands the node over alive with its links cleared.
    int Extract(TVfcAvlKey key, std::unique_ptr<TVfcAvlTreeNode>& node);

    // Frees every node (post-order), each after DisposeNode with the flag set.
    virtual void Clear();

    std::unique_ptr<TVfcAvlTreeEnumerationClass> GetEnumerator() const;

protected:
    // -1, 0 or 1: where the key sorts against the node.
    virtual int CompareKey(TVfcAvlKey key, const TVfcAvlTreeNode* node) const = 0;
    virtual std::unique_ptr<TVfcAvlTreeNode> CreateNode(TVfcAvlKey key, const void* data) = 0;
    // Called for every node that leaves the tree; answers the entries removed
    // and sets removeNode when the node itself is to go.
    virtual int DisposeNode(TVfcAvlTreeNode* node, const void* data, bool& removeNode);
    // Called by Add for an existing key; answers the entries added.
    virtual std::uint8_t DuplicateKey(TVfcAvlTreeNode* node, const void* data);

    // Compares and checks the answer: anything but -1, 0, 1 is a programming error.
    int CheckedCompare(TVfcAvlKey key, const TVfcAvlTreeNode* node) const;

    // Unsigned address comparison shared by the pointer-keyed trees.
    static int ComparePointers(const void* a, const void* b) noexcept
    {
        auto x = reinterpret_cast<std::uintptr_t>(a);
        auto y = reinterpret_cast<std::uintptr_t>(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }

private:
    friend class TVfcAvlTreeEnumerationClass;

    struct TPathEntry {
        TVfcAvlTreeNode** Slot;
        std::uint8_t Direction; // 0 left, 1 right
    };
    struct TPath {
        TPathEntry Entries[VfcAvlMaxPath];
        int Depth = 0;
    };

    // Searches the key, recording every node passed; answers the slot that holds
    // the key's node, or the empty slot where it belongs.
    TVfcAvlTreeNode** SearchPath(TVfcAvlKey key, TPath& path) const;
    void InsertAt(TPath& path, TVfcAvlTreeNode** slot, TVfcAvlTreeNode* node, int weight);
    void UnlinkAt(TPath& path, TVfcAvlTreeNode** slot);
    static void Rebalance(TVfcAvlTreeNode** slot) noexcept;
    void FreeAll(TVfcAvlTreeNode* node, bool dispose);

    TVfcAvlTreeNode* FRoot = nullptr;
    int FHeight = 0;
    int FNodeCount = 0;
    int FEntryCount = 0;
};

// In-order walk of a tree. The tree must not change while it walks, and the
// enumeration must not outlive the tree.
class TVfcAvlTreeEnumerationClass {
public:
    // Every node, ascending from the smallest or descending from the largest key.
    explicit TVfcAvlTreeEnumerationClass(const TVfcAvlTree& tree, bool descending = false);
    // The nodes whose keys are above the key (or equal, with includeEqual):
    // ascending from the key, or descending from the largest key down to it.
    TVfcAvlTreeEnumerationClass(const TVfcAvlTree& tree, TVfcAvlKey key, bool includeEqual,
                                bool descending);

    bool MoveNext();
    TVfcAvlTreeNode* Current() const noexcept { return FCurrent; }

private:
    void PushExtreme(TVfcAvlTreeNode* node) noexcept;

    const TVfcAvlTree& FTree;
    std::uint8_t FDirection;  // 0 ascending, 1 descending
    TVfcAvlTreeNode* FStack[VfcAvlMaxPath];
    int FDepth = 0;
    TVfcAvlTreeNode* FCurrent = nullptr;
    // Descending enumerations from a key end after this node.
    TVfcAvlTreeNode* FStopNode = nullptr;
    bool FDone = false;
};

// Map from a pointer to a pointer, keys unique.
class TVfcUniquePointerMapAvlTreeNode : public TVfcAvlTreeNode {
    VEK_CLASS_IN(TVfcUniquePointerMapAvlTreeNode, TVfcAvlTreeNode, "Vek.Core.Containers.AvlTrees")
public:
    const void* Key = nullptr;
    void* Value = nullptr;
};

class TVfcUniquePointerMapAvlTree : public TVfcAvlTree {
    VEK_CLASS_IN(TVfcUniquePointerMapAvlTree, TVfcAvlTree, "Vek.Core.Containers.AvlTrees")
public:
    using TVfcAvlTree::Add;
    // A key already present is a programming error.
    void Add(const void* key, void* value);
    bool TryGetValue(const void* key, void*& value) const;

protected:
    int CompareKey(TVfcAvlKey key, const TVfcAvlTreeNode* node) const override;
    std::unique_ptr<TVfcAvlTreeNode> CreateNode(TVfcAvlKey key, const void* data) override;
};

// A node per class, linked to the nodes of its ancestors.
class TVfcClassAvlTreeNode : public TVfcAvlTreeNode {
    VEK_CLASS_IN(TVfcClassAvlTreeNode, TVfcAvlTreeNode, "Vek.Core.Containers.AvlTrees")
public:
    const ClassInfo* Class = nullptr;
    // Every registered class descending from this one, at any depth, in order of registration.
    std::vector<TVfcClassAvlTreeNode*> Descendants;
    // The node of the parent class; nullptr for the root class.
    TVfcClassAvlTreeNode* ParentNode = nullptr;
    // The total of this class and all its descendants (see AddCount).
    int Count = 0;
};

// Class-keyed tree whose nodes know their ancestors and descendants. Subclasses
// supply the node (CreateNode) and may add their own data to it.
class TVfcClassAvlTree : public TVfcAvlTree {
    VEK_CLASS_IN(TVfcClassAvlTree, TVfcAvlTree, "Vek.Core.Containers.AvlTrees")
public:
    // Steps through the descendants of Node from Position on.
    struct TWalk {
        TVfcClassAvlTreeNode* Node = nullptr;
        Delegate<bool(TVfcClassAvlTreeNode*)> Method;
        std::size_t Position = 0;
    };

    ~TVfcClassAvlTree() override;

    // The class's node; a new one is linked to its ancestors' nodes, which are
    // added as needed up to the root class.
    TVfcClassAvlTreeNode* FindOrAddClass(const ClassInfo* cls);
    TVfcClassAvlTreeNode* FindClass(const ClassInfo* cls) const
    {
        return static_cast<TVfcClassAvlTreeNode*>(Find(cls));
    }
    // Adds delta to the node's count and to every ancestor's.
    static void AddCount(TVfcClassAvlTreeNode* node, int delta) noexcept;
    // Calls the walk's method on the descendants from Position on until it
    // answers true; Position is then left past that descendant, so a further
    // call resumes the walk. False when none answered true.
    static bool FindDescendant(TWalk& walk);

protected:
    int CompareKey(TVfcAvlKey key, const TVfcAvlTreeNode* node) const override;
    int DisposeNode(TVfcAvlTreeNode* node, const void* data, bool& removeNode) override;
};

// A multiset of tagged values (one node per distinct value, with its count),
// ordered by kind and then by the kind's three-way comparison. The tree keeps
// its own copy of each value.
class TVfcDataContainerAvlTree : public TVfcAvlTree {
    VEK_CLASS_IN(TVfcDataContainerAvlTree, TVfcAvlTree, "Vek.Core.Containers.AvlTrees")
public:
    TVfcDataContainerAvlTree() = default;
    ~TVfcDataContainerAvlTree() override;

    using TVfcAvlTree::Add;
    using TVfcAvlTree::Contains;
    using TVfcAvlTree::Remove;
    using TVfcAvlTree::RemoveEntry;
    // Adds one entry of the value (1).
    int Add(const TVfcDataContainer& value) { return TVfcAvlTree::Add(&value, &value); }
    bool Contains(const TVfcDataContainer& value) const { return TVfcAvlTree::Contains(&value); }
    // Every entry of the value; answers how many went.
    int Remove(const TVfcDataContainer& value) { return TVfcAvlTree::Remove(&value); }
    // One entry of the value.
    int RemoveEntry(const TVfcDataContainer& value) { return TVfcAvlTree::RemoveEntry(&value, &value); }

    // The value and the entry count of a node of this tree.
    static const TVfcDataContainer& ValueOf(const TVfcAvlTreeNode* node);
    static int CountOf(const TVfcAvlTreeNode* node);

protected:
    int CompareKey(TVfcAvlKey key, const TVfcAvlTreeNode* node) const override;
    std::unique_ptr<TVfcAvlTreeNode> CreateNode(TVfcAvlKey key, const void* data) override;
    int DisposeNode(TVfcAvlTreeNode* node, const void* data, bool& removeNode) override;
    std::uint8_t DuplicateKey(TVfcAvlTreeNode* node, const void* data) override;
};

} // namespace Vek
