/*
 * Supplies the object-specific steps of an AVL tree whose nodes are ordered by the addresses of
 * the objects they hold. The base tree works through CompareKey, CreateNode and DisposeNode, so
 * searching, adding and removing all act on the Object pointer in a node. Enumeration walks the
 * nodes with an inner node enumerator and hands out their objects one at a time. Registering the
 * container info makes the same enumeration reachable from a plain TObject pointer.
 */
#include "Frameworks/Core/Containers/ObjectAvlTrees.h"

#include "Frameworks/Core/Containers/Info.h"
#include "Frameworks/Core/Rtl/Exceptions.h"

namespace Vek {

TVfcAbstractObjectAvlTree::TVfcAbstractObjectAvlTree(const ClassInfo& nodeClass, const ClassInfo& itemClass,
                                                     bool ownsItems)
    : FOwnsItems(ownsItems), FItemClass(&itemClass), FNodeClass(&nodeClass)
{
    // CreateNode casts whatever this factory makes to TVfcObjectAvlTreeNode, so an unsuitable
    // class is caught here and not at the first insertion.
    VFC_ASSERT(nodeClass.InheritsFrom(TVfcObjectAvlTreeNode::StaticClassInfo()) && nodeClass.GetFactory());
}

TVfcAbstractObjectAvlTree::~TVfcAbstractObjectAvlTree()
{
    try {
        // Clearing has to happen in this destructor: once the base destructor runs, virtual calls
        // no longer reach this class's DisposeNode, and owned objects would not be freed.
        Clear();
    } catch (...) {
        // An owned object whose destructor raised; the nodes are freed either way.
    }
}

TObject* TVfcAbstractObjectAvlTree::FindObject(const void* key) const
{
    auto* node = static_cast<TVfcObjectAvlTreeNode*>(Find(key));
    return node ? node->Object : nullptr;
}

int TVfcAbstractObjectAvlTree::CompareKey(TVfcAvlKey key, const TVfcAvlTreeNode* node) const
{
    return ComparePointers(key, static_cast<const TVfcObjectAvlTreeNode*>(node)->Object);
}

std::unique_ptr<TVfcAvlTreeNode> TVfcAbstractObjectAvlTree::CreateNode(TVfcAvlKey key, const void*)
{
    std::unique_ptr<TObject> made(FNodeClass->CreateInstance());
    VFC_ASSERT(made && made->Is<TVfcObjectAvlTreeNode>());
    std::unique_ptr<TVfcObjectAvlTreeNode> node(static_cast<TVfcObjectAvlTreeNode*>(made.release()));
    // The key is the object's own address, so const is cast away to keep it as the node's object.
    node->Object = static_cast<TObject*>(const_cast<void*>(key));
    return node;
}

int TVfcAbstractObjectAvlTree::DisposeNode(TVfcAvlTreeNode* node, const void*, bool& removeNode)
{
    removeNode = true;
    if (FOwnsItems) {
        auto* on = static_cast<TVfcObjectAvlTreeNode*>(node);
        TObject* object = on->Object;
        // The node drops its pointer before the delete, so it does not refer to a half-destroyed
        // object if the destructor raises.
        on->Object = nullptr;
        delete object;
    }
    return 1;
}

TVfcAbstractObjectAvlTree::TEnumerationClass::TEnumerationClass(const TVfcAbstractObjectAvlTree& tree,
                                                                const TVfcEnumerationParameters& parameters)
    : TVfcObjectEnumerationClass(tree.ItemClass(), parameters), FInner(tree)
{
    SetSource(TVfcEnumerationSourceStep::Bind<&TEnumerationClass::NextObject>(this));
}

bool TVfcAbstractObjectAvlTree::TEnumerationClass::NextObject(TObject*& item)
{
    if (!FInner.MoveNext()) return false;
    item = static_cast<TVfcObjectAvlTreeNode*>(FInner.Current())->Object;
    return true;
}

std::unique_ptr<TVfcAbstractObjectAvlTree::TEnumerationClass> TVfcAbstractObjectAvlTree::GetEnumerator() const
{
    auto parameters = TVfcEnumerationParameters::Create(const_cast<TVfcAbstractObjectAvlTree*>(this), FItemClass);
    return std::make_unique<TEnumerationClass>(*this, parameters);
}

namespace {

std::unique_ptr<TVfcObjectEnumerationClass> EnumerateObjectTree(TObject* container,
                                                                const TVfcEnumerationParameters& parameters)
{
    VFC_ASSERT(container && container->Is<TVfcAbstractObjectAvlTree>());
    return std::make_unique<TVfcAbstractObjectAvlTree::TEnumerationClass>(
        *static_cast<TVfcAbstractObjectAvlTree*>(container), parameters);
}

} // namespace

void RegisterObjectAvlTreeContainerInfo()
{
    TVfcContainerInfoRepository::Register(std::make_unique<TVfcContainerInfo>(
        TVfcObjectAvlTree::StaticClassInfo(), &EnumerateObjectTree, nullptr, nullptr, nullptr, nullptr));
}

TVfcObjectAvlTree::TVfcObjectAvlTree(const ClassInfo& itemClass, bool ownsItems)
    : TVfcAbstractObjectAvlTree(TVfcObjectAvlTreeNode::StaticClassInfo(), itemClass, ownsItems)
{
}

TVfcObjectAvlTree::~TVfcObjectAvlTree() = default;

std::uint8_t TVfcObjectAvlTree::DuplicateKey(TVfcAvlTreeNode*, const void*)
{
    // A second Add of the same address leaves the existing node alone and reports 0.
    return 0;
}

} // namespace Vek
