#pragma once
#include <QIcon>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class QLabel;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace Vek {

class TVprNavBar;

// The host of a group's content. Its width-changed handler runs once per new
// width, after the resize has settled (posted to itself), so a content whose
// height depends on its width is measured once per width change.
class TVprBarGroupControl : public QWidget {
public:
    explicit TVprBarGroupControl(QWidget* parent = nullptr);
    std::function<void()> OnWidthChanged;
    int LastWidth() const noexcept { return FLastWidth; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void WidthSettled();
    int FLastWidth = -1;
    bool FPosted = false;
};

// A group of the bar: a header (icon, caption, expand button) over its content.
class TVprNavBarGroup : public QWidget {
public:
    explicit TVprNavBarGroup(TVprNavBar* bar);
    ~TVprNavBarGroup() override;

    void SetCaption(const QString& caption);
    QString Caption() const { return FCaption; }
    void SetIcon(const QIcon& icon);
    QIcon Icon() const { return FIcon; }
    // Hidden groups show neither header nor content.
    void SetHidden(bool hidden);
    bool Hidden() const noexcept { return FHidden; }
    void SetExpandable(bool expandable);
    bool Expandable() const noexcept { return FExpandable; }
    // Expanding or collapsing in code reports nothing.
    void SetExpanded(bool expanded);
    bool Expanded() const noexcept { return FExpanded; }
    // The content takes the bar's remaining height (-1) or a height of its own.
    void SetContentHeight(int height);
    int ContentHeight() const noexcept { return FContentHeight; }
    bool UsesRestSpace() const noexcept { return FContentHeight < 0; }

    TVprBarGroupControl* Control() const noexcept { return FControl; }
    QWidget* Header() const noexcept { return FHeader; }

    // The user expanded or collapsed the group.
    std::function<void(bool expanded)> OnExpandedChanged;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class TVprNavBar;
    void UpdateHeader();
    TVprNavBar* FBar;
    QWidget* FHeader;
    QLabel* FIconLabel;
    QLabel* FCaptionLabel;
    QToolButton* FExpandButton;
    TVprBarGroupControl* FControl;
    QString FCaption;
    QIcon FIcon;
    bool FHidden = false;
    bool FExpandable = true;
    bool FExpanded = true;
    int FContentHeight = 100;
};

// A bar of groups in one of two views: the navigation pane (one active group
// fills the pane, buttons for the groups below it, the whole pane may collapse
// to a narrow strip), or the explorer bar (collapsible groups stacked and
// scrolled, reordered by dragging a header onto another).
class TVprNavBar : public QWidget {
public:
    enum TView { NavigationPane, ExplorerBar };

    explicit TVprNavBar(TView view, QWidget* parent = nullptr);
    ~TVprNavBar() override;

    TView View() const noexcept { return FView; }
    TVprNavBarGroup* AddGroup();
    void RemoveGroup(TVprNavBarGroup* group);
    int GroupCount() const noexcept { return static_cast<int>(FGroups.size()); }
    TVprNavBarGroup* Group(int index) const { return FGroups[static_cast<size_t>(index)]; }
    int IndexOf(const TVprNavBarGroup* group) const;
    // Moves the group to the index (the others keep their sequence).
    void SetGroupIndex(TVprNavBarGroup* group, int index);

    // Navigation pane
    void SetActiveGroup(TVprNavBarGroup* group); // in code: reports nothing
    TVprNavBarGroup* ActiveGroup() const noexcept { return FActive; }
    void SetShowGroupCaptions(bool show);
    bool ShowGroupCaptions() const noexcept { return FShowCaptions; }
    void SetCollapsible(bool collapsible);
    bool Collapsible() const noexcept { return FCollapsible; }
    void SetCollapsed(bool collapsed);
    bool Collapsed() const noexcept { return FCollapsed; }
    static constexpr int CollapsedWidth = 32;

    // Explorer bar: one scroll step moves 60 pixels.
    static constexpr int LineStep = 60;
    QScrollArea* ScrollArea() const noexcept { return FScroll; }

    void Relayout();

    std::function<void(TVprNavBarGroup*)> OnActiveGroupChanged;
    std::function<void(bool collapsed)> OnCollapsedChanged;
    // A header was dropped on another: the groups are in their new sequence.
    std::function<void()> OnGroupsReordered;

private:
    friend class TVprNavBarGroup;
    void HeaderPressed(TVprNavBarGroup* group);
    void HeaderReleased(TVprNavBarGroup* group, const QPoint& globalPos);
    void ActivateByUser(TVprNavBarGroup* group);
    void Forget(TVprNavBarGroup* group);
    TVprNavBarGroup* GroupAtGlobal(const QPoint& globalPos) const;

    TView FView;
    std::vector<TVprNavBarGroup*> FGroups;
    TVprNavBarGroup* FActive = nullptr;
    TVprNavBarGroup* FPressed = nullptr;
    bool FShowCaptions = true;
    bool FCollapsible = false;
    bool FCollapsed = false;
    QScrollArea* FScroll = nullptr;
    QWidget* FStack = nullptr;      // explorer: the scrolled column; pane: the content host
    QVBoxLayout* FStackLayout = nullptr;
    QWidget* FPaneHeader = nullptr; // pane: caption of the active group and collapse button
    QLabel* FPaneCaption = nullptr;
    QToolButton* FCollapseButton = nullptr;
    QWidget* FButtons = nullptr;    // pane: one button per group
    QVBoxLayout* FButtonsLayout = nullptr;
    std::vector<QPointer<QToolButton>> FGroupButtons;
};

} // namespace Vek
