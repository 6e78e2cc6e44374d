#pragma once
#include "Frameworks/Core/Containers/AvlTrees.h"
#include "Frameworks/Core/Containers/Enumeration.h"

namespace Vek {

class TVfcObjectAvlTreeNode : public TVfcAvlTreeNode {
    VEK_CLASS_IN(TVfcObjectAvlTreeNode, TVfcAvlTreeNode, "Vek.Core.Containers.ObjectAvlTrees")
public:
    TObject* Object = nullptr;
};

// A set of objects keyed by their addresses. When it owns its items, an object
// that leaves the tree (Remove, Clear, destruction) is freed with it.
class TVfcAbstractObjectAvlTree : public TVfcAvlTree {
    VEK_CLASS_IN(TVfcAbstractObjectAvlTree, TVfcAvlTree, "Vek.Core.Containers.ObjectAvlTrees")
public:
    // nodeClass must describe TVfcObjectAvlTreeNode or a descendant with a factory.
    TVfcAbstractObjectAvlTree(const ClassInfo& nodeClass, const ClassInfo& itemClass, bool ownsItems);
    ~TVfcAbstractObjectAvlTree() override;

    bool OwnsItems() const noexcept { return FOwnsItems; }
    const ClassInfo& ItemClass() const noexcept { return *FItemClass; }
    const ClassInfo& NodeClass() const noexcept { return *FNodeClass; }

    TObject* FindObject(const void* key) const;

    // The tree's objects in ascending key order, restricted by the item class
    // and whatever the parameters add.
    class TEnumerationClass : public TVfcObjectEnumerationClass {
        VEK_CLASS_IN(TEnumerationClass, TVfcObjectEnumerationClass, "Vek.Core.Containers.ObjectAvlTrees")
    public:
        TEnumerationClass(const TVfcAbstractObjectAvlTree& tree, const TVfcEnumerationParameters& parameters);

    private:
        bool NextObject(TObject*& item);
        TVfcAvlTreeEnumerationClass FInner;
    };

    std::unique_ptr<TEnumerationClass> GetEnumerator() const;

protected:
    int CompareKey(TVfcAvlKey key, const TVfcAvlTreeNode* node) const override;
    std::unique_ptr<TVfcAvlTreeNode> CreateNode(TVfcAvlKey key, const void* data) override;
    int DisposeNode(TVfcAvlTreeNode* node, const void* data, bool& removeNode) override;

private:
    bool FOwnsItems;
    const ClassInfo* FItemClass;
    const ClassInfo* FNodeClass;
};

// An object set in which adding an object twice does nothing.
class TVfcObjectAvlTree : public TVfcAbstractObjectAvlTree {
    VEK_CLASS_IN(TVfcObjectAvlTree, TVfcAbstractObjectAvlTree, "Vek.Core.Containers.ObjectAvlTrees")
public:
    explicit TVfcObjectAvlTree(const ClassInfo& itemClass = TObject::StaticClassInfo(), bool ownsItems = false);
    ~TVfcObjectAvlTree() override;

    using TVfcAvlTree::Add;
    using TVfcAvlTree::Remove;
    // 1 when added, 0 when already present.
    int Add(TObject* object) { return TVfcAvlTree::Add(object, object); }
    // 1 when removed (and freed, when the tree owns its items), 0 when absent.
    int Remove(TObject* object) { return TVfcAvlTree::Remove(object); }

protected:
    std::uint8_t DuplicateKey(TVfcAvlTreeNode* node, const void* data) override;
};

// Lets object trees be queried like any container (enumeration only).
void RegisterObjectAvlTreeContainerInfo();

} // namespace Vek
