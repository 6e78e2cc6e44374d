#pragma once
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <unordered_map>

class QToolButton;

namespace Vek {

class TVprPageControl;

// Tabs of the page control: each tab may carry a colour of its own and be
// highlighted; tabs at the left or right keep their text horizontal.
class TVprPageTabBar : public QTabBar {
public:
    explicit TVprPageTabBar(TVprPageControl* control);
    QSize tabSizeHint(int index) const override;
    QSize minimumTabSizeHint(int index) const override { return tabSizeHint(index); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    TVprPageControl* FControl;
};

// A tab control of sheets: tab colours, blinking of highlighted background
// tabs every 400 ms, fixed or automatic tab widths, a close button that asks
// before closing, middle-click close requests and optional peeking at a tab
// the mouse rests on.
class TVprPageControl : public QTabWidget {
public:
    static constexpr int BlinkInterval = 400;
    static constexpr int TabHeight = 21;
    static constexpr int CaptionlessTabWidth = 56;
    // The colour value that means "no colour of its own" (the tab keeps the look's).
    static constexpr int32_t NoColor = 0x20000000;

    explicit TVprPageControl(QWidget* parent = nullptr);
    ~TVprPageControl() override;

    TVprPageTabBar* TabBar() const { return FTabBar; }

    // 1: the active tab is drawn as active; 0: drawn like the others.
    uint8_t MarkActivePage = 1;
    // A middle click on a tab asks to close its page.
    bool MiddleClickCloses = true;

    // Tab position: 0 top, 1 bottom, 2 left, 3 right.
    void SetPagesPosition(uint8_t position);
    uint8_t PagesPosition() const noexcept { return FPosition; }
    bool SideTabs() const noexcept { return FPosition == 2 || FPosition == 3; }

    void SetTabColor(int index, int32_t color);
    int32_t TabColor(int index) const;
    void SetTabHighlighted(int index, bool highlighted);
    bool TabHighlighted(int index) const;
    // A blinking tab toggles its highlight every 400 ms until stopped; stopping
    // leaves it not highlighted.
    void SetTabBlinking(int index, bool blinking);
    bool TabBlinking(int index) const;

    // Tab width: 0 automatic, else that many pixels.
    void SetTabWidth(int width);
    int TabWidth() const noexcept { return FTabWidth; }
    // The width the tabs need: 56 when no tab has a caption; automatic at the top
    // or bottom; at the sides the widest caption plus 32.
    int ComputeTabWidth() const;

    void SetCloseButtonVisible(bool visible);
    // Peeking: resting the mouse on a background tab shows its sheet after
    // 1000 ms (200 ms while another one is peeked at) without activating it for
    // good; leaving the tabs and the sheets shows the active one again.
    void SetAutoActivate(bool enabled);
    int PeekTab() const noexcept { return FPeekTab; }
    // Makes the tab shown by peeking the active one (a click inside the page area).
    void CommitPeek();

    // The sheets' stored index order is the tab order.
    std::function<void(int index)> OnCloseRequest;
    // The user activated another sheet (not while peeking).
    std::function<void(int index)> OnActiveChanged;
    std::function<void()> OnPeekCommitted;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class TVprPageTabBar;
    struct TTabState {
        int32_t Color = NoColor;
        bool Highlighted = false;
        QPointer<QTimer> BlinkTimer;
    };
    TTabState& State(int index);
    const TTabState* FindState(int index) const;
    void HoverTab(int index);
    void LeaveCheck();
    void PeekTimerFired();

    TVprPageTabBar* FTabBar;
    QToolButton* FCloseButton;
    std::unordered_map<const QWidget*, TTabState> FStates;
    uint8_t FPosition = 0;
    int FTabWidth = 0;
    bool FAutoActivate = false;
    int FHoverTab = -1;
    int FPeekTab = -1;
    int FRestoreTab = -1;
    bool FPeeking = false;
    QTimer FHoverTimer;
};

} // namespace Vek
