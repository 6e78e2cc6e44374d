#pragma once
#include <QFrame>
#include <QPixmap>
#include <QPointer>
#include <QTimer>

#include <vector>

namespace Vek {

class TVprToolBar;
class TVprPopupHint;

// One place of a tool bar: a hosted control (button, edit field, combo) and,
// for controls other than buttons, an icon or caption before it.
class TVprToolItem : public QObject {
    Q_OBJECT
public:
    // Appends itself to the bar. An item that is not place-last extends the
    // left part of the bar up to itself.
    TVprToolItem(TVprToolBar* toolBar, const QPixmap& glyph, const QString& caption, const QString& hint,
                 bool beginsGroup, bool placeLast);
    ~TVprToolItem() override;

    TVprToolBar* ToolBar() const { return FToolBar; }
    const QString& Caption() const { return FCaption; }
    void SetCaption(const QString& caption);
    // 0: a button shows no text; 1: a button shows the caption; a control
    // other than a button shows the caption before it when non-zero.
    int ShowCaption() const { return FShowCaption; }
    void SetShowCaption(int mode);
    const QString& Hint() const { return FHint; }
    void SetHint(const QString& hint) { FHint = hint; }
    bool BeginsGroup() const { return FBeginsGroup; }
    const QPixmap& Glyph() const { return FGlyph; }

    QWidget* Control() const { return FControl; }
    // The item owns the control; the previous one is freed.
    void SetControl(QWidget* control);
    const QString& ShortCut() const { return FShortCut; }
    void SetShortCut(const QString& text);

    // Cached left position on the bar; -1 until laid out.
    int X() const { return FX; }
    bool IsButton() const;
    bool HasVisibleControl() const;
    // Width of the icon or caption before the control (0 when there is none).
    int PrefixWidth() const;
    int FullWidth() const;
    // Caption, then " (shortcut)" when a shortcut is set.
    QString TipTitle() const;

    // Sizes a button control to its text and glyph.
    void Resize();

private:
    friend class TVprToolBar;
    friend class TVprOverflowMenu;
    bool HasIconPrefix() const;
    bool HasCaptionPrefix() const;
    void ControlDestroyed();
    void Register();

    TVprToolBar* FToolBar;
    QString FCaption;
    int FShowCaption = 1;
    QString FHint;
    QPointer<QWidget> FControl;
    QMetaObject::Connection FControlDestroyed;
    bool FBeginsGroup;
    QPixmap FGlyph;
    QString FShortCut;
    bool FRegistered = false;
    int FX = -1;
};

// The drop-down that holds the controls that did not fit on the bar.
class TVprOverflowMenu : public QFrame {
    Q_OBJECT
public:
    explicit TVprOverflowMenu(TVprToolBar* toolBar);
    void Relayout();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    TVprToolBar* FToolBar;
};

// A one-row tool bar of hosted controls. Items are placed from the left; the
// place-last ones are packed against the right edge; what does not fit moves
// into an overflow menu opened by a button at the right edge. Resting the
// pointer on an item shows a screen tip after a delay.
class TVprToolBar : public QWidget {
    Q_OBJECT
public:
    explicit TVprToolBar(QWidget* parent = nullptr);
    ~TVprToolBar() override;

    // Pixel metrics of the bar.
    static constexpr int DefaultHeight = 26;
    static constexpr int GripWidth = 10;
    static constexpr int OverflowButtonWidth = 13;
    static constexpr int SeparatorWidth = 7;
    static constexpr int GroupGap = 11;
    static constexpr int ItemGap = 4;
    static constexpr int TipDelay = 1200;
    static constexpr int TipHideCheck = 500;

    int ItemCount() const { return static_cast<int>(FItems.size()); }
    TVprToolItem* Item(int index) const { return FItems.at(static_cast<std::size_t>(index)); }
    int LeftItemCount() const { return FLeftCount; }

    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate();
    bool IsUpdating() const { return FUpdateCount > 0; }

    bool HasVisibleItems() const;
    // True when some item did not fit and sits in the overflow menu.
    bool IsOverflowing() const { return FOverflow; }
    bool IsOnBar(const TVprToolItem* item) const;
    TVprOverflowMenu* OverflowMenu() const { return FOverflowMenu; }
    TVprPopupHint* Tip() const { return FTip; }
    TVprToolItem* HotItem() const { return FHotItem; }
    TVprToolItem* HintItem() const { return FHintItem; }
    bool IsTipPending() const { return FHintTimer.isActive(); }

    // Places the controls and decides what overflows. Runs before each paint
    // and whenever the bar or an item changes size.
    void Relayout();
    // Opens the overflow menu under the bar (only while items overflow).
    void ShowOverflowMenu();
    // Pointer tracking, in the bar's coordinates; hosted controls route their
    // mouse moves here.
    void TrackPointer(const QPoint& position);
    void ShowTip();
    void HideTip();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class TVprToolItem;
    void AddItem(TVprToolItem* item, bool placeLast);
    void RemoveItem(TVprToolItem* item);
    void ItemChanged();
    void HostControl(TVprToolItem* item, QWidget* control);
    bool PlaceItems(bool overflow);
    bool TipMayHide() const;
    QRect OverflowButtonRect() const;

    std::vector<TVprToolItem*> FItems;
    int FLeftCount = 0;
    TVprOverflowMenu* FOverflowMenu;
    TVprPopupHint* FTip;
    TVprToolItem* FHotItem = nullptr;
    TVprToolItem* FHintItem = nullptr;
    TVprToolItem* FPressedItem = nullptr;
    QTimer FHintTimer;
    bool FOverflow = false;
    bool FOverflowHot = false;
    int FUpdateCount = 0;
    bool FInLayout = false;
};

} // namespace Vek
