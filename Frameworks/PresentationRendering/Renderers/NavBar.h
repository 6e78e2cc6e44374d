#pragma once
#include "Frameworks/PresentationRendering/Classes/Renderers.h"
#include "Frameworks/Core/Rtl/ClassInfo.h"

namespace Vek {

class TVfpBarItem;
class TVfpExplorerBar;
class TVfpNavigationBar;
class TVprNavBar;
class TVprNavBarGroup;

// Shows a model bar of groups (navigation pane or explorer bar): one group per
// bar item in the items' order, each hosting the control of its item's child.
class TVprBarRenderer : public TVprContainerRenderer {
public:
    TVprNavBar* Bar() const;
    TVfpBarItem* ItemOfGroup(const TVprNavBarGroup* group) const;
    TVprNavBarGroup* GroupOfItem(const TVfpBarItem* item) const;
    void PlaceChild(TVprAbstractRenderer& child) override;
    void Release() override;

protected:
    TVprBarRenderer(TVprApplication& application, TVprAbstractRenderer* parent, TVfpControl* model);

    void Init() override;
    void Subscribe() override;
    void Unsubscribe() override;
    void ModelChanged(const TVfcNotification& notification) override;

    virtual const ClassInfo& GetItemClass() const = 0;
    virtual void ApplyView() = 0;
    virtual void AddItem(TVfpBarItem* item);
    virtual void ActivateSelected() = 0;

private:
    std::vector<TVfpBarItem*> Items() const;
    void ItemChanged(TObject* sender, const TVfcNotification& notification);
    void GroupsReordered();

    TVfcSubscription FItemChanged;
};

class TVprNavigationBarRenderer : public TVprBarRenderer {
public:
    TVprNavigationBarRenderer(TVprApplication& application, TVprAbstractRenderer* parent, TVfpControl* model);
    TVfpNavigationBar* NavigationBar() const;
    void Release() override;

protected:
    QWidget* CreateControl() override;
    void Subscribe() override;
    const ClassInfo& GetItemClass() const override;
    void ApplyView() override;
    void AddItem(TVfpBarItem* item) override;
    void ActivateSelected() override;

private:
    void ActiveGroupChanged(TVprNavBarGroup* group);
    void CollapsedChanged(bool collapsed);
};

class TVprExplorerBarRenderer : public TVprBarRenderer {
public:
    TVprExplorerBarRenderer(TVprApplication& application, TVprAbstractRenderer* parent, TVfpControl* model);
    TVfpExplorerBar* ExplorerBar() const;
    void Release() override;

protected:
    QWidget* CreateControl() override;
    const ClassInfo& GetItemClass() const override;
    void ApplyView() override;
    void AddItem(TVfpBarItem* item) override;
    void ActivateSelected() override {}

private:
    void GroupExpanded(TVprNavBarGroup* group, bool expanded);
};

// One group of a bar: caption, icon and visibility of its item; the item's
// child shows in the group's content, sized to the child's preferred height
// or to the rest of the bar.
class TVprBarItemRenderer : public TVprSimpleContainerRenderer {
public:
    TVprBarItemRenderer(TVprApplication& application, TVprAbstractRenderer* parent, TVfpControl* model);

    TVfpBarItem* Item() const;
    TVprNavBarGroup* Group() const;
    QWidget* ClientControl() const override;
    int GetPreferredHeight() const override;
    void RequestLayout() override;
    void Release() override;

protected:
    QWidget* CreateControl() override;
    void Init() override;
    void Subscribe() override;
    void ModelChanged(const TVfcNotification& notification) override;

private:
    void ApplyItem();
};

} // namespace Vek
