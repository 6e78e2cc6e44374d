/*
 * Keeps height-balanced search trees whose key order and node contents come from derived classes
 * through CompareKey, CreateNode, DuplicateKey and DisposeNode. Insertion and removal record the
 * links walked from the root, change the tree at the end of that path, then climb it to repair
 * balances, so balancing needs no parent pointers. FNodeCount counts nodes, while FEntryCount
 * counts the entries they stand for, which differ when one node holds duplicates. On this base
 * stand a pointer map, a tree of classes with inheritance links and a counted set of data values;
 * an enumerator walks a tree in either direction with its own stack.
 */
#include "Frameworks/Core/Containers/AvlTrees.h"

#include "Frameworks/Core/Data/DataAccessors.h"
#include "Frameworks/Core/Rtl/Exceptions.h"

#include <algorithm>
#include <exception>

namespace Vek {

// ---------------------------------------------------------------------------
// TVfcAvlTree

TVfcAvlTree::~TVfcAvlTree()
{
    // The derived part is already destroyed here and its DisposeNode can no longer be reached, so
    // nodes are only deleted. A derived class whose entries need disposal must call Clear in its
    // own destructor.
    TVfcAvlTreeNode* root = FRoot;
    FRoot = nullptr;
    FreeAll(root, false);
}

int TVfcAvlTree::CheckedCompare(TVfcAvlKey key, const TVfcAvlTreeNode* node) const
{
    int c = CompareKey(key, node);
    // An order that returns a plain difference, such as 5 - 2 = 3, fails here; overrides must
    // return -1, 0 or 1.
    VFC_ASSERT(c >= -1 && c <= 1);
    return c;
}

// The result is the number of entries given up, which callers subtract from FEntryCount. Here a
// node stands for one entry, so it always asks to be removed.
int TVfcAvlTree::DisposeNode(TVfcAvlTreeNode*, const void*, bool& removeNode)
{
    removeNode = true;
    return 1;
}

// A repeated key fails unless a derived class overrides this. An override returns how many entries
// the duplicate adds, and Add puts that on FEntryCount without creating a node.
std::uint8_t TVfcAvlTree::DuplicateKey(TVfcAvlTreeNode*, const void*)
{
    AssertionFailure(__FILE__, __LINE__, "Unique constraint violation");
}

// Returns the link that holds the matching node, or the null link where such a node belongs. The
// path receives the links passed on the way with the direction taken, but not the returned link
// itself, so an empty tree or a match at the root gives Depth 0.
TVfcAvlTreeNode** TVfcAvlTree::SearchPath(TVfcAvlKey key, TPath& path) const
{
    auto** slot = const_cast<TVfcAvlTreeNode**>(&FRoot);
    path.Depth = 0;
    while (TVfcAvlTreeNode* node = *slot) {
        int c = CheckedCompare(key, node);
        if (c == 0) break;
        VFC_ASSERT(path.Depth < VfcAvlMaxPath);
        std::uint8_t dir = c > 0 ? 1 : 0;
        path.Entries[path.Depth++] = {slot, dir};
        slot = dir ? &node->Right : &node->Left;
    }
    return slot;
}

// Balance is the height of the right subtree minus that of the left. Halving gives 0 for -1, 0 and
// 1, which need no work, and the sign of the heavy side for -2 and 2. The new top of the subtree
// is written through slot, so the parent's link or FRoot follows the rotation.
void TVfcAvlTree::Rebalance(TVfcAvlTreeNode** slot) noexcept
{
    TVfcAvlTreeNode* node = *slot;
    const int b = node->Balance / 2;
    if (b == 0) return;

    TVfcAvlTreeNode* c = b < 0 ? node->Left : node->Right;
    if (c->Balance * b >= 0) {
        // Single rotation: the heavy child rises, the node takes its inner subtree.
        if (b < 0) {
            node->Left = c->Right;
            c->Right = node;
        } else {
            node->Right = c->Left;
            c->Left = node;
        }
        *slot = c;
        // With node at 2 and c at 1 both end at 0 and the subtree loses a level. With c at 0,
        // which only a removal brings about, c ends at -1 and node at 1, and the height stays.
        c->Balance = static_cast<std::int8_t>(c->Balance - b);
        node->Balance = static_cast<std::int8_t>(-c->Balance);
        return;
    }

    // Double rotation through the heavy child's inner child.
    TVfcAvlTreeNode* g = b < 0 ? c->Right : c->Left;
    if (b < 0) {
        c->Right = g->Left;
        node->Left = g->Right;
        g->Left = c;
        g->Right = node;
    } else {
        c->Left = g->Right;
        node->Right = g->Left;
        g->Right = c;
        g->Left = node;
    }
    *slot = g;
    // Must read the balance of g before it is cleared. For b = 1 and g at 1, node gets -(1 + 1) /
    // 2 = -1 and c gets 0; for g at -1, node gets 0 and c gets 1; for g at 0 the integer division
    // drops the half and both get 0.
    node->Balance = static_cast<std::int8_t>(-(b + g->Balance) / 2);
    c->Balance = static_cast<std::int8_t>((b - g->Balance) / 2);
    g->Balance = 0;
}

void TVfcAvlTree::InsertAt(TPath& path, TVfcAvlTreeNode** slot, TVfcAvlTreeNode* node, int weight)
{
    node->Left = nullptr;
    node->Right = nullptr;
    node->Balance = 0;
    *slot = node;
    ++FNodeCount;
    FEntryCount += weight;
    for (int k = path.Depth - 1; k >= 0; --k) {
        const TPathEntry& e = path.Entries[k];
        TVfcAvlTreeNode* a = *e.Slot;
        // Only a node that was even becomes taller. One at -1 or 1 either evens out or is rotated
        // back to its old height, so nothing changes for the ancestors and the climb can end.
        const bool grew = a->Balance == 0;
        a->Balance = static_cast<std::int8_t>(a->Balance + (e.Direction ? 1 : -1));
        Rebalance(e.Slot);
        if (!grew) return;
    }
    // Reached when the tree was empty or each ancestor grew, so the root has gained a level.
    ++FHeight;
}

void TVfcAvlTree::UnlinkAt(TPath& path, TVfcAvlTreeNode** slot)
{
    TVfcAvlTreeNode* node = *slot;
    if (!node->Left || !node->Right) {
        *slot = node->Left ? node->Left : node->Right;
    } else {
        // Two children: the in-order successor takes the node's place.
        const int nodeEntry = path.Depth;
        VFC_ASSERT(path.Depth < VfcAvlMaxPath);
        // The climb has to pass the node's own place as well. By then this link holds the
        // successor, whose right side may have become lower.
        path.Entries[path.Depth++] = {slot, 1};
        TVfcAvlTreeNode** s = &node->Right;
        while ((*s)->Left) {
            VFC_ASSERT(path.Depth < VfcAvlMaxPath);
            path.Entries[path.Depth++] = {s, 0};
            s = &(*s)->Left;
        }
        TVfcAvlTreeNode* successor = *s;
        *s = successor->Right;
        successor->Left = node->Left;
        // When the successor is the right child itself, s is the address of node->Right, and the
        // store through s has already put the successor's right subtree there. Copying the link
        // earlier would make the successor its own child.
        successor->Right = node->Right;
        successor->Balance = node->Balance;
        *slot = successor;
        // The path's link below the removed node lay inside it; it now lives in the successor.
        if (nodeEntry + 1 < path.Depth) path.Entries[nodeEntry + 1].Slot = &successor->Right;
    }
    node->Left = nullptr;
    node->Right = nullptr;
    node->Balance = 0;
    --FNodeCount;

    for (int k = path.Depth - 1; k >= 0; --k) {
        const TPathEntry& e = path.Entries[k];
        TVfcAvlTreeNode* a = *e.Slot;
        a->Balance = static_cast<std::int8_t>(a->Balance + (e.Direction ? -1 : 1));
        Rebalance(e.Slot);
        // Read through the slot, since a rotation may have put another node there. An uneven
        // result means the subtree kept its height and the climb can end; an even one means it
        // lost a level, which the parent must still take into account.
        if ((*e.Slot)->Balance != 0) return;
    }
    --FHeight;
}

int TVfcAvlTree::Add(TVfcAvlKey key, const void* data)
{
    TPath path;
    TVfcAvlTreeNode** slot = SearchPath(key, path);
    if (*slot) {
        int added = DuplicateKey(*slot, data);
        FEntryCount += added;
        return added;
    }
    std::unique_ptr<TVfcAvlTreeNode> node = CreateNode(key, data);
    VFC_ASSERT(node != nullptr);
    InsertAt(path, slot, node.release(), 1);
    return 1;
}

// On a repeated key this raises and the node is destroyed with the parameter, whereas TryAddNode
// returns false and leaves the node with the caller. The weight is the number of entries the node
// adds to FEntryCount.
void TVfcAvlTree::AddNode(TVfcAvlKey key, std::unique_ptr<TVfcAvlTreeNode> node, int weight)
{
    if (!TryAddNode(key, node, weight)) throw Exception("Node with specified key already exists");
}

bool TVfcAvlTree::TryAddNode(TVfcAvlKey key, std::unique_ptr<TVfcAvlTreeNode>& node, int weight)
{
    VFC_ASSERT(node != nullptr);
    TPath path;
    TVfcAvlTreeNode** slot = SearchPath(key, path);
    if (*slot) return false;
    InsertAt(path, slot, node.release(), weight);
    return true;
}

// An existing node is returned without a call to DuplicateKey, and the weight then has no effect.
// A new node gets the key as its data too.
TVfcAvlTreeNode* TVfcAvlTree::FindOrAdd(TVfcAvlKey key, int weight, bool& created)
{
    TPath path;
    TVfcAvlTreeNode** slot = SearchPath(key, path);
    created = *slot == nullptr;
    if (!created) return *slot;
    std::unique_ptr<TVfcAvlTreeNode> node = CreateNode(key, key);
    VFC_ASSERT(node != nullptr);
    TVfcAvlTreeNode* result = node.release();
    InsertAt(path, slot, result, weight);
    return result;
}

TVfcAvlTreeNode* TVfcAvlTree::Find(TVfcAvlKey key) const
{
    TVfcAvlTreeNode* node = FRoot;
    while (node) {
        int c = CheckedCompare(key, node);
        if (c == 0) return node;
        node = c < 0 ? node->Left : node->Right;
    }
    return nullptr;
}

TVfcAvlTreeNode* TVfcAvlTree::First() const noexcept
{
    TVfcAvlTreeNode* node = FRoot;
    if (node)
        while (node->Left) node = node->Left;
    return node;
}

int TVfcAvlTree::Remove(TVfcAvlKey key)
{
    TPath path;
    TVfcAvlTreeNode** slot = SearchPath(key, path);
    TVfcAvlTreeNode* node = *slot;
    if (!node) return 0;
    bool removeNode = true;
    // Disposal comes before unlinking, so if it raises, the node is still linked and the counts
    // are unchanged. The flag is not looked at afterwards: the whole node goes.
    int removed = DisposeNode(node, nullptr, removeNode);
    FEntryCount -= removed;
    UnlinkAt(path, slot);
    delete node;
    return removed;
}

int TVfcAvlTree::RemoveEntry(TVfcAvlKey key, const void* data)
{
    TPath path;
    TVfcAvlTreeNode** slot = SearchPath(key, path);
    TVfcAvlTreeNode* node = *slot;
    if (!node) return 0;
    // Starting with false asks for a single entry to be given up and leaves it to DisposeNode to
    // say whether the node goes with it.
    bool removeNode = false;
    int removed = DisposeNode(node, data, removeNode);
    FEntryCount -= removed;
    if (removeNode) {
        UnlinkAt(path, slot);
        delete node;
    }
    return removed;
}

// Works like Remove, disposal included, but hands the unlinked node to the caller instead of
// deleting it. The node is null when the key is not found.
int TVfcAvlTree::Extract(TVfcAvlKey key, std::unique_ptr<TVfcAvlTreeNode>& node)
{
    node.reset();
    TPath path;
    TVfcAvlTreeNode** slot = SearchPath(key, path);
    TVfcAvlTreeNode* found = *slot;
    if (!found) return 0;
    bool removeNode = true;
    int removed = DisposeNode(found, nullptr, removeNode);
    FEntryCount -= removed;
    UnlinkAt(path, slot);
    node.reset(found);
    return removed;
}

void TVfcAvlTree::FreeAll(TVfcAvlTreeNode* root, bool dispose)
{
    if (!root) return;
    // Post-order without recursion: every node is disposed after its subtrees.
    // A DisposeNode that raises does not stop the others from being freed.
    std::exception_ptr failure;
    // Holds one path down the tree: up to VfcAvlMaxPath ancestors and the node itself.
    TVfcAvlTreeNode* stack[VfcAvlMaxPath + 1];
    int depth = 0;
    TVfcAvlTreeNode* last = nullptr;
    TVfcAvlTreeNode* node = root;
    while (node || depth > 0) {
        if (node) {
            stack[depth++] = node;
            node = node->Left;
            continue;
        }
        TVfcAvlTreeNode* top = stack[depth - 1];
        // When the node freed last is the right child, that subtree is finished and the top node's
        // own turn has come.
        if (top->Right && last != top->Right) {
            node = top->Right;
            continue;
        }
        --depth;
        if (dispose) {
            try {
                bool removeNode = true;
                DisposeNode(top, nullptr, removeNode);
            } catch (...) {
                // Only the first failure is kept, to be raised after the last node is freed.
                if (!failure) failure = std::current_exception();
            }
        }
        last = top;
        delete top;
    }
    if (failure) std::rethrow_exception(failure);
}

// The tree is made empty before any node is disposed, so it is valid and empty even when FreeAll
// raises at the end.
void TVfcAvlTree::Clear()
{
    TVfcAvlTreeNode* root = FRoot;
    FRoot = nullptr;
    FHeight = 0;
    FNodeCount = 0;
    FEntryCount = 0;
    FreeAll(root, true);
}

std::unique_ptr<TVfcAvlTreeEnumerationClass> TVfcAvlTree::GetEnumerator() const
{
    return std::make_unique<TVfcAvlTreeEnumerationClass>(*this, false);
}

// ---------------------------------------------------------------------------
// TVfcAvlTreeEnumerationClass

TVfcAvlTreeEnumerationClass::TVfcAvlTreeEnumerationClass(const TVfcAvlTree& tree, bool descending)
    : FTree(tree), FDirection(descending ? 1 : 0)
{
    PushExtreme(tree.FRoot);
}

TVfcAvlTreeEnumerationClass::TVfcAvlTreeEnumerationClass(const TVfcAvlTree& tree, TVfcAvlKey key,
                                                         bool includeEqual, bool descending)
    : FTree(tree), FDirection(0)
{
    // Position an ascending walk at the first node past (or at) the key: the
    // stack holds the nodes still to come, nearest on top.
    TVfcAvlTreeNode* node = tree.FRoot;
    // With keys 10, 20 and 30 and 20 at the root, key 15 stacks 20, turns left to 10 and ends on
    // its empty right side, so the walk yields 20 and 30.
    while (node) {
        int c = tree.CheckedCompare(key, node);
        if (c < 0) {
            FStack[FDepth++] = node;
            node = node->Left;
        } else if (c > 0) {
            node = node->Right;
        } else {
            // An excluded match is followed by the smallest node of its right subtree or, if it
            // has none, by the nearest larger ancestor, which is already on the stack.
            if (includeEqual)
                FStack[FDepth++] = node;
            else
                PushExtreme(node->Right);
            break;
        }
    }
    if (!descending) return;

    // Descending: from the largest key down to that same first node.
    FStopNode = FDepth > 0 ? FStack[FDepth - 1] : nullptr;
    FDepth = 0;
    FDirection = 1;
    // Without a stop node nothing lies past the key, and a walk from the top would wrongly deliver
    // the whole tree.
    if (FStopNode)
        PushExtreme(tree.FRoot);
    else
        FDone = true;
}

// Leaves the next node in walking order on top of the stack: the leftmost when ascending, the
// rightmost when descending. A null node adds nothing.
void TVfcAvlTreeEnumerationClass::PushExtreme(TVfcAvlTreeNode* node) noexcept
{
    while (node) {
        FStack[FDepth++] = node;
        node = FDirection == 0 ? node->Left : node->Right;
    }
}

// What follows the current node is stacked before returning. The stack holds bare node pointers,
// so the tree must not change during a walk.
bool TVfcAvlTreeEnumerationClass::MoveNext()
{
    if (FDone || FDepth == 0) {
        FDone = true;
        FCurrent = nullptr;
        return false;
    }
    TVfcAvlTreeNode* node = FStack[--FDepth];
    FCurrent = node;
    // The stop node is still delivered; the next call returns false.
    if (node == FStopNode) {
        FDepth = 0;
        FDone = true;
        return true;
    }
    PushExtreme(FDirection == 0 ? node->Right : node->Left);
    return true;
}

// ---------------------------------------------------------------------------
// TVfcUniquePointerMapAvlTree

int TVfcUniquePointerMapAvlTree::CompareKey(TVfcAvlKey key, const TVfcAvlTreeNode* node) const
{
    return ComparePointers(key, static_cast<const TVfcUniquePointerMapAvlTreeNode*>(node)->Key);
}

std::unique_ptr<TVfcAvlTreeNode> TVfcUniquePointerMapAvlTree::CreateNode(TVfcAvlKey key, const void* data)
{
    auto node = std::make_unique<TVfcUniquePointerMapAvlTreeNode>();
    node->Key = key;
    node->Value = const_cast<void*>(data);
    return node;
}

void TVfcUniquePointerMapAvlTree::Add(const void* key, void* value)
{
    TVfcAvlTree::Add(key, value);
}

// The result tells a key stored with a null value from a missing key, since value is null in both
// cases.
bool TVfcUniquePointerMapAvlTree::TryGetValue(const void* key, void*& value) const
{
    auto* node = static_cast<TVfcUniquePointerMapAvlTreeNode*>(Find(key));
    value = node ? node->Value : nullptr;
    return node != nullptr;
}

// ---------------------------------------------------------------------------
// TVfcClassAvlTree

TVfcClassAvlTree::~TVfcClassAvlTree()
{
    // Clear has to run here, while the DisposeNode of this class can still be reached.
    try {
        Clear();
    } catch (...) {
        // Destruction goes on; the nodes are freed either way.
    }
}

int TVfcClassAvlTree::CompareKey(TVfcAvlKey key, const TVfcAvlTreeNode* node) const
{
    return ComparePointers(key, static_cast<const TVfcClassAvlTreeNode*>(node)->Class);
}

int TVfcClassAvlTree::DisposeNode(TVfcAvlTreeNode* node, const void*, bool& removeNode)
{
    // RemoveEntry passes false and is refused: a class node goes whole or not at all.
    if (!removeNode) AssertionFailure(__FILE__, __LINE__, "Restricted operation");
    // Leave no link to the node behind: its ancestors forget it and its
    // children hang from its parent, so every chain and list stays walkable.
    auto* cn = static_cast<TVfcClassAvlTreeNode*>(node);
    for (TVfcClassAvlTreeNode* p = cn->ParentNode; p; p = p->ParentNode)
        std::erase(p->Descendants, cn);
    // Descendants lists every level below the class, so the test picks out the direct children;
    // deeper ones keep their own parent.
    for (TVfcClassAvlTreeNode* d : cn->Descendants)
        if (d->ParentNode == cn) d->ParentNode = cn->ParentNode;
    cn->ParentNode = nullptr;
    cn->Descendants.clear();
    return 1;
}

// Adds the missing base classes as well. For a chain A, B, C with C asked for first, the recursion
// creates C, B and A; on the way back B enters the list of A, then C enters the lists of B and A.
TVfcClassAvlTreeNode* TVfcClassAvlTree::FindOrAddClass(const ClassInfo* cls)
{
    VFC_ASSERT(cls != nullptr);
    bool created = false;
    TVfcAvlTreeNode* found = FindOrAdd(cls, 1, created);
    VFC_ASSERT(found->Is<TVfcClassAvlTreeNode>());
    auto* node = static_cast<TVfcClassAvlTreeNode*>(found);
    if (!created) return node;
    // Must be set before the recursive call, whose search may compare the parent class with this
    // node.
    node->Class = cls;
    if (const ClassInfo* parentClass = cls->Parent()) {
        TVfcClassAvlTreeNode* parent = FindOrAddClass(parentClass);
        node->ParentNode = parent;
        for (TVfcClassAvlTreeNode* p = parent; p; p = p->ParentNode) p->Descendants.push_back(node);
    }
    return node;
}

void TVfcClassAvlTree::AddCount(TVfcClassAvlTreeNode* node, int delta) noexcept
{
    if (delta == 0) return;
    // The count of a class thus includes what was added for its descendants: adding 2 to C under B
    // under A raises all three by 2.
    for (TVfcClassAvlTreeNode* p = node; p; p = p->ParentNode) p->Count += delta;
}

bool TVfcClassAvlTree::FindDescendant(TWalk& walk)
{
    VFC_ASSERT(walk.Node != nullptr && walk.Method);
    const auto& descendants = walk.Node->Descendants;
    for (; walk.Position < descendants.size(); ++walk.Position) {
        if (walk.Method(descendants[walk.Position])) {
            // Steps past the match so that the next call with the same walk goes on behind it.
            ++walk.Position;
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------
// TVfcDataContainerAvlTree

namespace {

class TVfcDataContainerAvlTreeNode : public TVfcAvlTreeNode {
    VEK_CLASS_IN(TVfcDataContainerAvlTreeNode, TVfcAvlTreeNode, "Vek.Core.Containers.AvlTrees")
public:
    TVfcDataContainer Container;
    int Count = 0;
};

} // namespace

TVfcDataContainerAvlTree::~TVfcDataContainerAvlTree()
{
    try {
        Clear();
    } catch (...) {
        // The nodes are freed either way.
    }
}

const TVfcDataContainer& TVfcDataContainerAvlTree::ValueOf(const TVfcAvlTreeNode* node)
{
    return static_cast<const TVfcDataContainerAvlTreeNode*>(node)->Container;
}

int TVfcDataContainerAvlTree::CountOf(const TVfcAvlTreeNode* node)
{
    return static_cast<const TVfcDataContainerAvlTreeNode*>(node)->Count;
}

int TVfcDataContainerAvlTree::CompareKey(TVfcAvlKey key, const TVfcAvlTreeNode* node) const
{
    const auto& a = *static_cast<const TVfcDataContainer*>(key);
    const auto& b = static_cast<const TVfcDataContainerAvlTreeNode*>(node)->Container;
    // Kinds first, so that a value of another kind (or the empty value) orders
    // instead of reaching a comparison that only knows its own kind.
    if (a.Kind != b.Kind) return a.Kind < b.Kind ? -1 : 1;
    // Within one kind, a container without an accessor sorts before one that has it, and two
    // without are equal.
    if (!a.Accessor || !b.Accessor) return a.Accessor ? 1 : (b.Accessor ? -1 : 0);
    const int c = a.Accessor->Compare(a, b);
    // Reduces the result to -1, 0 or 1, as CheckedCompare demands.
    return (c > 0) - (c < 0);
}

std::unique_ptr<TVfcAvlTreeNode> TVfcDataContainerAvlTree::CreateNode(TVfcAvlKey key, const void*)
{
    auto node = std::make_unique<TVfcDataContainerAvlTreeNode>();
    node->Container = *static_cast<const TVfcDataContainer*>(key);
    // The node keeps its own copy of the container; this call is matched by Finalize in
    // DisposeNode.
    node->Container.AddRef();
    node->Count = 1;
    return node;
}

std::uint8_t TVfcDataContainerAvlTree::DuplicateKey(TVfcAvlTreeNode* node, const void*)
{
    ++static_cast<TVfcDataContainerAvlTreeNode*>(node)->Count;
    return 1;
}

// On entry removeNode set means all copies, otherwise one. With Count 3, RemoveEntry takes 1 and
// the node stays with 2, while Remove takes all 3. The container is finalized only when no copy is
// left.
int TVfcDataContainerAvlTree::DisposeNode(TVfcAvlTreeNode* node, const void*, bool& removeNode)
{
    auto* n = static_cast<TVfcDataContainerAvlTreeNode*>(node);
    const int removed = removeNode ? n->Count : 1;
    n->Count -= removed;
    removeNode = n->Count <= 0;
    if (removeNode) n->Container.Finalize();
    return removed;
}

} // namespace Vek
