#pragma once
// Page lists, trees and splitters on the server side (units
// Vek.PresentationServer.Pages, .Trees and .Splitters): each creates and
// changes its model and reacts to what the renderer changes in it (active
// page, selected node, close requests).
#include <cstdint>
#include <memory>
#include <string>

#include "Frameworks/Presentation/Pages.h"
#include "Frameworks/Presentation/Splitters.h"
#include "Frameworks/Presentation/Trees.h"
#include "Frameworks/PresentationServer/ItemManagers.h"
#include "Frameworks/PresentationServer/Objects.h"

namespace Vek {

class TVfcMetadataAttribute;
class TVfpIcon;
class TVpsPage;

// ---------------------------------------------------------------------------
// Page lists

class TVpsPageList : public TVpsControl {
    VEK_CLASS_IN(TVpsPageList, TVpsControl, "Vek.PresentationServer.Pages")
public:
    enum : std::uint8_t {
        AllowPagesReorder = 0x01,
        AllowPagesAutoActivate = 0x02,
        AllowMarkActivePage = 0x04,
        ClosePagesOnRequest = 0x08,
    };

    TVpsPageList(TVpsApplication& application, std::uint8_t behaviour, std::uint8_t options);
    // Frees every page.
    ~TVpsPageList() override;

    TVfpPageList* Model() const noexcept { return FModel; }
    TVpsItemManager& Pages() const noexcept { return *FPages; }
    TVpsPage* ActivePage() const noexcept { return FActivePage; }

    Delegate<void(TVpsPageList* pageList)> OnActivePageChanged;

    // Nothing when the page is already active; a highlighted page loses its
    // highlight; OnActivePageChanged runs.
    void SetActivePage(TVpsPage* page);
    // Among the other visible pages, the one with the smallest Order above
    // the page's, else the one with the largest Order below it; nil when none.
    TVpsPage* FindNeighbour(const TVpsPage& page) const;

    void ChildRemoved(TVpsControl& child) override;

protected:
    // A renderer asked to close the page; the base frees it when the list
    // closes pages on request.
    virtual void PageCloseRequested(TVpsPage& page);

private:
    friend class TVpsPage;
    void OnModelChanged(TObject*, const TVfcNotification& notification);
    void OnCloseQuery(TObject*, const TVfcNotification& notification);
    TVpsPage* PageOf(const TObject* model) const;
    TVpsPage* FindNeighbour(const TVpsControl& page, std::int32_t order) const;

    TVfpPageList* FModel;
    std::unique_ptr<TVpsItemManagerWrapper> FPages;
    TVpsPage* FActivePage = nullptr;
    bool FClosePagesOnRequest;
    TVfcSubscription FModelChanged;
    TVfcSubscription FCloseQueries;
};

// A tab: hosts one control; owned by its list's Pages manager.
class TVpsPage : public TVpsContainer {
    VEK_CLASS_IN(TVpsPage, TVpsContainer, "Vek.PresentationServer.Pages")
public:
    // Appends a page to the list; the list owns it from now on.
    static TVpsPage* Create(TVpsPageList& pageList, std::string caption, TVfpIcon* icon);
    ~TVpsPage() override;

    TVfpPage* Model() const noexcept { return FModel; }
    TVpsPageList& PageList() const noexcept { return *FPageList; }

    void ModelChanged(const TVfcNotification& notification) override;

protected:
    TVpsPage(TVpsPageList& pageList, std::string caption, TVfpIcon* icon);

private:
    TVfpPage* FModel;
    TVpsPageList* FPageList;
};

// ---------------------------------------------------------------------------
// Trees

class TVpsTreeNode;

class TVpsTree : public TVpsControl {
    VEK_CLASS_IN(TVpsTree, TVpsControl, "Vek.PresentationServer.Trees")
public:
    // The nodes are items of the class (TVpsTreeNode or a family's own).
    TVpsTree(TVpsApplication& application, const ClassInfo& nodeClass);
    ~TVpsTree() override;

    TVfpTree* Model() const noexcept { return FModel; }
    TVpsItemManager& Nodes() const noexcept { return *FNodes; }
    TVpsTreeNode* SelectedNode() const noexcept { return FSelectedNode; }

    Delegate<void(TVpsTree* tree)> OnSelectionChanged;

    // Selects the node (nil for none): its collapsed ancestors are expanded
    // and the model's SelectedNode written when it differs; then
    // SelectionChanged runs. Nothing when it is already selected.
    void SelectNode(TVpsTreeNode* node);
    void SetOrdered(bool ordered);

protected:
    virtual void SelectionChanged();

private:
    friend class TVpsTreeNode;
    void OnModelChanged(TObject*, const TVfcNotification& notification);

    TVfpTree* FModel;
    std::unique_ptr<TVpsItemManagerWrapper> FNodes;
    TVpsTreeNode* FSelectedNode = nullptr;
    TVfcSubscription FModelChanged;
};

class TVpsTreeNode : public TVpsItem {
    VEK_CLASS_IN(TVpsTreeNode, TVpsItem, "Vek.PresentationServer.Trees")
public:
    TVpsTreeNode() = default;
    // Frees the child nodes, deselects itself and deletes its model (only
    // root nodes while the tree's nodes are being cleared).
    ~TVpsTreeNode() override;

    // Stores a new node of class T under the parent (nil for a root node);
    // the tree's Nodes own it.
    template <class T = TVpsTreeNode>
    static T* Create(TVpsTree& tree, TVpsTreeNode* parent, std::string caption, TVfpIcon* icon, std::int32_t order,
                     std::int32_t color = TVfpTreeNode::White)
    {
        auto node = std::make_unique<T>();
        T* raw = node.get();
        Insert(std::move(node), tree, parent, std::move(caption), icon, order, color);
        return raw;
    }

    TVpsTree& Tree() const noexcept { return *FTree; }
    TVpsTreeNode* ParentNode() const noexcept { return FParentNode; }
    TVfpTreeNode* ModelNode() const noexcept { return static_cast<TVfpTreeNode*>(Model()); }

    void SetExpanded(bool expanded);

private:
    static void Insert(std::unique_ptr<TVpsTreeNode> node, TVpsTree& tree, TVpsTreeNode* parent, std::string caption,
                       TVfpIcon* icon, std::int32_t order, std::int32_t color);

    TVpsTree* FTree = nullptr;
    TVpsTreeNode* FParentNode = nullptr;
};

// ---------------------------------------------------------------------------
// Splitters

class TVpsSplitterCustom : public TVpsControl {
    VEK_CLASS_IN(TVpsSplitterCustom, TVpsControl, "Vek.PresentationServer.Splitters")
public:
    // The owner of a resizable splitter writes the starting Position into
    // the model; from then on the position lives in the model alone.
    TVpsSplitterCustom(TVpsApplication& application, std::uint8_t orientation, std::uint8_t alignment,
                       bool resizable);
    // With a configuration id other than 0 the position is bound to the
    // current user's stored setting under that id: the model starts from its
    // "Position" attribute (which the setting must have) and every position
    // the user drags is written back to it.
    TVpsSplitterCustom(TVpsApplication& application, std::int32_t configurationId, std::uint8_t orientation,
                       std::uint8_t alignment, bool resizable);
    // Frees both parts.
    ~TVpsSplitterCustom() override;

    // The stored setting the position is bound to; nil when none.
    TObject* Setting() const noexcept { return FSetting; }

    TVfpSplitter* Model() const noexcept { return FModel; }
    TVpsControl* FirstControl() const noexcept { return FFirst.get(); }
    TVpsControl* SecondControl() const noexcept { return FSecond.get(); }

    // Replaces a part (nil for none), freeing the control that was there;
    // the same control again does nothing.
    void SetFirstControl(std::unique_ptr<TVpsControl> control);
    void SetSecondControl(std::unique_ptr<TVpsControl> control);
    // Places the main control: the second part here; a form puts it below
    // its message area.
    virtual void SetContent(std::unique_ptr<TVpsControl> control) { SetSecondControl(std::move(control)); }

    void ChildRemoved(TVpsControl& child) override;

private:
    void SetPart(std::unique_ptr<TVpsControl>& part, std::unique_ptr<TVpsControl> control, bool first);
    void OnPositionChanged(TObject*, const TVfcNotification&);

    TVfpSplitter* FModel;
    TObject* FSetting = nullptr;
    const TVfcMetadataAttribute* FPosition = nullptr;
    TVfcSubscription FModelChanged;
    std::unique_ptr<TVpsControl> FFirst;
    std::unique_ptr<TVpsControl> FSecond;
};

class TVpsSplitter : public TVpsSplitterCustom {
    VEK_CLASS_IN(TVpsSplitter, TVpsSplitterCustom, "Vek.PresentationServer.Splitters")
public:
    using TVpsSplitterCustom::TVpsSplitterCustom;
};

} // namespace Vek
