#pragma once
#include "Frameworks/PresentationRendering/Classes/Renderers.h"

class QTreeWidgetItem;

namespace Vek {

class TVfpTree;
class TVfpTreeNode;
class TVprTreeItem;
class TVprTreeWidget;

// Shows a model tree: one item per model node (caption, icon, colour, bold
// when highlighted, expanded state, parent), siblings by caption or, when the
// tree is ordered, by their order. The focused node and the expanding or
// collapsing of a node go back into the model.
class TVprTreeRenderer : public TVprAbstractRenderer {
public:
    TVprTreeRenderer(TVprApplication& application, TVprAbstractRenderer* parent, TVfpControl* model);
    ~TVprTreeRenderer() override;

    TVfpTree* Tree() const;
    TVprTreeWidget* TreeControl() const;
    // The item showing a node; nil for a node not shown.
    TVprTreeItem* ItemOf(const TVfpTreeNode* node) const;
    static TVfpTreeNode* NodeOf(const QTreeWidgetItem* item);

    void Release() override;

protected:
    QWidget* CreateControl() override;
    void Init() override;
    void Subscribe() override;
    void Unsubscribe() override;
    void ModelChanged(const TVfcNotification& notification) override;

private:
    void Load();
    void AddNode(TVfpTreeNode* node, QTreeWidgetItem* parent);
    void ApplyNode(TVfpTreeNode* node, TVprTreeItem* item);
    void RemoveItem(QTreeWidgetItem* item);
    void ApplySort();
    void FocusSelected();
    void NodeCreated(TObject* sender, const TVfcNotification& notification);
    void NodeChanged(TObject* sender, const TVfcNotification& notification);
    void NodeRemoved(TObject* sender, const TVfcNotification& notification);
    void CurrentChanged(QTreeWidgetItem* current);
    void ExpandedChanged(QTreeWidgetItem* item, bool expanded);
    bool Ours(const TObject* instance) const;

    TVfcSubscription FCreated;
    TVfcSubscription FChanged;
    TVfcSubscription FRemoved;
    int FApplying = 0; // the widget follows the model: its signals are not the user's
};

} // namespace Vek
