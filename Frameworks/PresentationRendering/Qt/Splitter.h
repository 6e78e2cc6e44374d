#pragma once
#include <QPointer>
#include <QWidget>

#include <functional>

namespace Vek {

class TVprSplitter;

// The width a part's content needs has changed (a grid's columns, a tree's
// captions): the side-by-side split panel whose fixed part holds it sizes
// that part again, once control returns to the event loop.
void VprContentWidthChanged(QWidget* content);

// Side of a split panel that holds the fixed part (and the bar beside it).
enum class TVprSplitSide { Left, Right, Top, Bottom };

// Two parts laid out along one direction: the fixed part against one side with
// a size of its own, an optional bar beside it, and the filling part taking the
// rest. The panel lays them out whenever it is resized; a bar, when there is one,
// first sizes the fixed part from its proportion.
class TVprSplitPanel : public QWidget {
public:
    explicit TVprSplitPanel(QWidget* parent = nullptr);
    ~TVprSplitPanel() override;

    void SetFixed(QWidget* control, TVprSplitSide side);
    void SetFill(QWidget* control);
    void SetBar(TVprSplitter* bar);
    QWidget* Fixed() const { return FFixed; }
    QWidget* Fill() const { return FFill; }
    TVprSplitter* Bar() const { return FBar; }
    TVprSplitSide Side() const noexcept { return FSide; }
    bool Horizontal() const noexcept { return FSide == TVprSplitSide::Left || FSide == TVprSplitSide::Right; }

    // Size of the fixed part along the split direction.
    void SetFixedSize(int size);
    int FixedSize() const noexcept { return FFixedSize; }
    // Width (side by side) or height (stacked) of the panel.
    int Extent() const;
    void Relayout();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<QWidget> FFixed;
    QPointer<QWidget> FFill;
    QPointer<TVprSplitter> FBar;
    TVprSplitSide FSide = TVprSplitSide::Left;
    int FFixedSize = 0;
};

// The bar between the parts of a split panel. Position holds the fixed part's
// share of the panel (Proportional) or its size in pixels; a negative value
// gives the share to the first (left or top) part, a positive one to the second.
class TVprSplitter : public QWidget {
public:
    explicit TVprSplitter(TVprSplitPanel* panel);
    ~TVprSplitter() override;

    void SetPosition(double position) { FPosition = position; }
    // Whether the user has moved the bar: the share is then kept as dragged.
    bool Dragged() const noexcept { return FDragged; }
    double Position() const noexcept { return FPosition; }
    void SetProportional(bool proportional) { FProportional = proportional; }
    bool Proportional() const noexcept { return FProportional; }
    void SetMinSize(int size) { FMinSize = size; }
    int MinSize() const noexcept { return FMinSize; }
    // A disabled bar neither follows the panel's size nor can be dragged; it
    // shows the arrow cursor until enabled again.
    void SetEnabled(bool enabled);
    bool Enabled() const noexcept { return FEnabled; }
    // True when the side the bar lies on owns the proportion.
    bool ShareIsFixedSide() const;
    // The fixed part's size in a panel of extent `extent`.
    int ComputedSize(int extent) const;
    // The panel was resized: size the fixed part (while enabled).
    void ParentResized();

    std::function<void()> OnMoved;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int SizeAt(const QPoint& panelPos) const;
    void Moved();

    TVprSplitPanel* FPanel;
    double FPosition = 0;
    bool FProportional = false;
    bool FEnabled = true;
    int FMinSize = 1;
    bool FDragging = false;
    bool FDragged = false;
    QCursor FSavedCursor;
};

} // namespace Vek
