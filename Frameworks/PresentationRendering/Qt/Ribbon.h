#pragma once
#include <QFrame>
#include <QIcon>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QBoxLayout;
class QHBoxLayout;
class QLabel;
class QMenu;
class QScrollArea;
class QStackedWidget;
class QTabBar;
class QToolButton;

namespace Vek {

class TVprRibbonBar;

// A large button's caption as the button shows it: ampersands doubled, and a
// caption of more than one word in two lines, broken where the longer line
// is shortest ("Регистрация\nмодулей и датчиков").
QString VprRibbonButtonText(const QString& caption);

// An item of a ribbon bar: a large button (plain or two-state), a drop-down
// holding buttons, or a captioned edit field. Items carry what the arrangement
// sorts by; `Tag` points back to what the item shows (nil for a drop-down).
class TVprRibbonItem {
public:
    enum TKind { Button, CheckButton, DropDown, Field };

    virtual ~TVprRibbonItem();
    TKind Kind() const noexcept { return FKind; }
    void* Tag = nullptr;

    // Sort key, visibility and separator of the item (a drop-down computes its own).
    int32_t Order = 0;
    bool Visible = true;
    bool Separated = false;
    int ImageIndex = -1;

    virtual void SetCaption(const QString& caption);
    QString Caption() const { return FCaption; }
    virtual void SetHint(const QString& hint);
    virtual void SetIcon(const QIcon& icon);
    virtual void SetEnabled(bool enabled);
    bool Enabled() const noexcept { return FEnabled; }

    // The widget that shows the item in a bar (made on first use).
    virtual QWidget* Widget() = 0;
    TVprRibbonItem* Parent() const noexcept { return FParent; }

protected:
    explicit TVprRibbonItem(TKind kind) : FKind(kind) {}
    QString FCaption;
    QString FHint;
    QIcon FIcon;
    bool FEnabled = true;

private:
    friend class TVprRibbonDropDown;
    TKind FKind;
    TVprRibbonItem* FParent = nullptr; // the drop-down holding it
};

// A large button with its caption under the icon; a two-state one stays down
// while checked. In a drop-down it shows as a menu entry.
class TVprRibbonButton : public TVprRibbonItem {
public:
    explicit TVprRibbonButton(bool checkable = false);
    ~TVprRibbonButton() override;
    void SetCaption(const QString& caption) override;
    void SetHint(const QString& hint) override;
    void SetIcon(const QIcon& icon) override;
    void SetEnabled(bool enabled) override;
    void SetDown(bool down);
    bool Down() const;
    // Another caption the button may show (a toggle's caption while down): the
    // button is as wide as the wider of the two from the start, so that the
    // first change of caption moves nothing beside it.
    void ReserveCaption(const QString& caption);
    QAction* Action() const noexcept { return FAction; }
    QWidget* Widget() override;
    // Called with the new down state of a two-state button.
    std::function<void()> OnClick;

private:
    friend class TVprRibbonDropDown;
    void KeepWidth();
    void ShowCaption();
    QAction* FAction;
    QString FReserved;
    QPointer<QToolButton> FButton;
};

// A large button that opens a list of buttons (the buttons of one category).
class TVprRibbonDropDown : public TVprRibbonItem {
public:
    TVprRibbonDropDown();
    ~TVprRibbonDropDown() override;
    void SetCaption(const QString& caption) override;
    void SetHint(const QString& hint) override;
    void SetIcon(const QIcon& icon) override;
    void Add(std::unique_ptr<TVprRibbonButton> item);
    // Takes the item out (ownership returns to the caller); nil when it is not here.
    std::unique_ptr<TVprRibbonButton> Take(TVprRibbonItem* item);
    const std::vector<std::unique_ptr<TVprRibbonButton>>& Items() const noexcept { return FItems; }
    QWidget* Widget() override;
    QMenu* Menu() const noexcept { return FMenu; }
    void Rearrange(); // menu entries in the items' order, hidden ones left out

private:
    std::vector<std::unique_ptr<TVprRibbonButton>> FItems;
    QMenu* FMenu;
    QPointer<QToolButton> FButton;
};

// A caption with an edit widget of the caller's (combo, line, memo, spin box).
class TVprRibbonField : public TVprRibbonItem {
public:
    explicit TVprRibbonField(QWidget* editor);
    ~TVprRibbonField() override;
    void SetCaption(const QString& caption) override;
    void SetHint(const QString& hint) override;
    void SetEnabled(bool enabled) override;
    void SetWidth(int width);
    QWidget* Editor() const noexcept { return FEditor; }
    QWidget* Widget() override;

private:
    QPointer<QWidget> FBox;
    QLabel* FLabel = nullptr;
    QWidget* FEditor;
};

// The order record of one link while a bar is arranged.
struct TVprBarOrderItem {
    bool Separated = false;
    int32_t Order = 0;
    int ImageIndex = -1;
    TVprRibbonItem* Item = nullptr;
    bool Visible = false;
};

// Builds the record of an item: a drop-down takes the smallest key of its items,
// the first image index that is not -1, and is visible or separated when any of
// its items is.
TVprBarOrderItem VprBarOrderItem(TVprRibbonItem* item);

// A group of the ribbon: its links in order, a caption below them.
class TVprRibbonBar : public QFrame {
public:
    explicit TVprRibbonBar(const QString& caption, QWidget* parent = nullptr);
    ~TVprRibbonBar() override;

    QString Caption() const { return FCaptionText; }
    int LinkCount() const noexcept { return static_cast<int>(FItems.size()); }
    TVprRibbonItem* Link(int index) const { return FItems[static_cast<size_t>(index)].get(); }
    int IndexOf(const TVprRibbonItem* item) const;
    void Append(std::unique_ptr<TVprRibbonItem> item);
    // Replaces the item of a link; answers the one it held.
    std::unique_ptr<TVprRibbonItem> Replace(int index, std::unique_ptr<TVprRibbonItem> item);
    std::unique_ptr<TVprRibbonItem> Take(int index);
    // Sorts the links by their records (quicksort, middle pivot), shows each as
    // its record says, with a separator before a visible separated item; the bar
    // is visible when any link is. Answers whether some link is visible.
    bool Arrange();
    // The items in their current link order with their visible and group flags.
    struct TLinkState {
        TVprRibbonItem* Item;
        bool Visible;
        bool BeginGroup;
    };
    std::vector<TLinkState> Links() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Rebuild();
    QString FCaptionText;
    std::vector<std::unique_ptr<TVprRibbonItem>> FItems;
    std::vector<bool> FVisible;
    std::vector<bool> FBeginGroup;
    QHBoxLayout* FRow;
    QLabel* FCaption;
};

// The ribbon: a row of tabs over one page per tab; a page holds the groups
// (bars) placed on that tab. Bars are named by caption and live on one tab at a
// time; tabs are named by caption.
class TVprRibbon : public QWidget {
public:
    explicit TVprRibbon(QWidget* parent = nullptr);
    ~TVprRibbon() override;

    int TabCount() const;
    QString TabCaption(int index) const;
    int FindTab(const QString& caption) const;
    // Adds a tab at the end; tab headers show only while there is more than one tab.
    int AddTab(const QString& caption);
    void RemoveTab(int index);
    // Index of the first tab without bars, -1 none.
    int FirstEmptyTab() const;

    TVprRibbonBar* FindBar(const QString& caption) const;
    TVprRibbonBar* AddBar(const QString& caption);
    void RemoveBar(TVprRibbonBar* bar);
    const std::vector<TVprRibbonBar*>& Bars() const noexcept { return FBars; }
    // Puts the bar on the tab (taking it off any other tab).
    void PlaceBar(TVprRibbonBar* bar, int tab);
    int TabOfBar(const TVprRibbonBar* bar) const;

    bool TabHeadersVisible() const noexcept { return FHeadersVisible; }
    void SetGroupsVisible(bool visible);
    bool GroupsVisible() const noexcept { return FGroupsVisible; }
    void SetCurrentTab(int index);
    int CurrentTab() const;
    // Brings the widget of one of the bar's items into view: the bar's tab to
    // the front and its page scrolled to it.
    void ShowInBar(const TVprRibbonBar* bar, QWidget* widget);

    // Arranges every bar; the groups show only when some bar is visible. A
    // group that shows for the first time takes its place after the groups
    // shown before, so that groups coming and going (a device's groups on
    // connect) move no button already under the pointer.
    void ArrangeAll();

    void BeginUpdate();
    void EndUpdate();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct TPage {
        QString Caption;
        // The page's groups scroll sideways in a window narrower than they
        // are, rather than being squeezed over one another.
        QScrollArea* Area;
        QWidget* Widget;
        QHBoxLayout* Layout;
        std::vector<TVprRibbonBar*> Bars;
    };
    void UpdateHeaders();
    // The page row grows by a scroll bar's height while the current page's
    // groups are wider than the row, so that the bar covers none of them.
    void FitPageHeight();
    QTabBar* FTabs;
    QStackedWidget* FPages;
    QWidget* FHeaderRow;
    std::vector<TPage> FPageList;
    std::vector<TVprRibbonBar*> FBars;
    // Groups that have been shown: they keep their places on their page, and a
    // group showing for the first time goes after them.
    std::vector<const TVprRibbonBar*> FShown;
    bool FHeadersVisible = false;
    bool FGroupsVisible = true;
    int FUpdating = 0;
};

} // namespace Vek
