#pragma once
#include <QFrame>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <vector>

class QAbstractButton;

namespace Vek {

// A drop-down list of flat buttons shown under (or beside) an owner rectangle.
// Closes on Escape and, being a pop-up, when the user clicks elsewhere.
class TVprPopupMenu : public QFrame {
    Q_OBJECT
public:
    explicit TVprPopupMenu(QWidget* owner = nullptr);

    // Texts longer than this many characters are cut and end with "...".
    static constexpr int MaxTextLength = 50;
    // The text a button shows: the sequences backslash-n, LF CR and a lone LF
    // become one blank each, and a long text is cut.
    static QString DisplayText(const QString& text);

    // Buttons are numbered in the order they were added.
    QAbstractButton* AddButton(const QString& text, const QIcon& icon = {});
    int ButtonCount() const { return static_cast<int>(FButtons.size()); }
    QAbstractButton* Button(int index) const { return FButtons.at(static_cast<std::size_t>(index)); }
    int WidestWidth() const { return FWidest; }

    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate();
    // Stacks the visible buttons and sizes the menu to them.
    void Relayout();

    // Horizontal alignment 0 puts the menu's left edge at the owner's left edge
    // (1 centres it, 2 aligns the right edges); vertical alignment 2 puts it
    // below the owner (0 above it, 1 centred). Rectangles are in screen
    // coordinates. The menu is kept on the screen.
    void Popup(const QRect& ownerBounds, int horizontalAlignment = 0, int verticalAlignment = 2);
    void Popup(QWidget* owner, int horizontalAlignment = 0, int verticalAlignment = 2);

signals:
    // A button was clicked; the menu is already closed.
    void ButtonClicked(int index);
    void Closed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    std::vector<QAbstractButton*> FButtons;
    int FWidest = 0;
    int FUpdateCount = 0;
};

// A screen tip: a bold title over word-wrapped text. It never takes the focus
// or clicks, and hides itself once its can-hide check agrees.
class TVprPopupHint : public QWidget {
    Q_OBJECT
public:
    explicit TVprPopupHint(QWidget* owner = nullptr);

    static constexpr int MinContentWidth = 180;

    // Shows the tip with its top left corner at the screen point; nothing when
    // both texts are empty.
    void ShowAt(const QPoint& screenPoint, const QString& title, const QString& text);
    void HideTip();
    bool IsShown() const { return isVisible(); }

    const QString& Title() const { return FTitle; }
    const QString& Text() const { return FText; }

    // How often the can-hide check runs while the tip is shown.
    void SetHideCheckInterval(int milliseconds) { FHideTimer.setInterval(milliseconds); }
    int HideCheckInterval() const { return FHideTimer.interval(); }
    // Answers whether the tip may hide now (by default always).
    std::function<bool()> CanHide;
    std::function<void()> OnHide;

    // Runs one hide check at once, as the timer does.
    void CheckHide();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QTimer FHideTimer;
    QString FTitle;
    QString FText;
    QRect FTitleBox;
    QRect FTextBox;
};

// Paints the background of the pop-ups and the overflow menu.
void PaintPopupBackground(QWidget* widget, QPainter& painter);

} // namespace Vek
