#pragma once
#include <QPoint>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QScrollBar;
class QTimer;

namespace Vek {

// Times of day are fractions of a day: 0 is midnight, 1 the end of the day.
inline constexpr double VprStepHour = 1.0 / 24;
inline constexpr double VprStepMinute = 1.0 / 1440;

// A bar on a time line, standing for a model interval (or for nothing).
class TVprInterval {
public:
    TVprInterval(double start, double finish, const void* model = nullptr)
        : FStart(start), FFinish(finish), FModel(model)
    {
    }

    double Start() const noexcept { return FStart; }
    void SetStart(double start);
    double Finish() const noexcept { return FFinish; }
    void SetFinish(double finish);
    const void* Model() const noexcept { return FModel; }
    bool Empty() const noexcept { return FStart >= FFinish; }
    bool Contains(double t) const noexcept { return FStart <= t && t <= FFinish; }

    std::function<void()> OnChange;

private:
    double FStart;
    double FFinish;
    const void* FModel;
};

// One row of the grid: a caption and its bars.
class TVprTimeLine {
public:
    explicit TVprTimeLine(QString caption) : FCaption(std::move(caption)) {}

    const QString& Caption() const noexcept { return FCaption; }
    // The whole day.
    const TVprInterval& Range() const noexcept { return FRange; }
    size_t Count() const noexcept { return FIntervals.size(); }
    TVprInterval* Interval(size_t index) const { return FIntervals.at(index).get(); }

    TVprInterval* AddInterval(double start, double finish, const void* model = nullptr);
    void RemoveInterval(TVprInterval* interval);
    // Removes every bar that stands for the model interval.
    void RemoveModel(const void* model);
    // The first bar that contains t, or nil.
    TVprInterval* IntervalAt(double t) const;

    std::function<void()> OnChange;

private:
    void Changed();

    QString FCaption;
    TVprInterval FRange{0, 1};
    std::vector<std::unique_ptr<TVprInterval>> FIntervals;
};

// A corner of the selection: a line and a time on it.
struct TVprTimeCorner {
    int Line = 0;
    double Time = 0;
    friend bool operator==(const TVprTimeCorner&, const TVprTimeCorner&) = default;
};

// A week (or any number of days) as rows of 20 pixels, the day running left
// to right over the full width. The user drags out a rectangle of lines and
// times, snapped to the hour (to the minute with Shift), or clicks a bar to
// select exactly its times.
class TVprTimeGrid : public QWidget {
public:
    static constexpr int HeaderHeight = 20;
    static constexpr int LabelWidth = 24;
    static constexpr int RowHeight = 20;

    explicit TVprTimeGrid(QWidget* parent = nullptr);
    ~TVprTimeGrid() override;

    TVprTimeLine* AddLine(const QString& caption);
    void Clear();
    int LineCount() const noexcept { return static_cast<int>(FLines.size()); }
    TVprTimeLine* Line(int index) const { return FLines.at(static_cast<size_t>(index)).get(); }

    // Changes between these do not repaint; the last EndUpdate does.
    void BeginUpdate() noexcept { ++FUpdateCount; }
    void EndUpdate();

    // The smaller line and time of the two corners; the larger ones.
    TVprTimeCorner GetSelectionStart() const;
    TVprTimeCorner GetSelectionEnd() const;
    void SetSelectionStart(int line, double time);
    void SetSelectionEnd(int line, double time);
    bool SelectionActive() const noexcept { return FActive; }
    void SetSelectionActive(bool active);
    // The snap step: an hour or a minute.
    double Step() const noexcept { return FStep; }
    // The bar picked by the last click, or nil.
    TVprInterval* SelectedInterval() const noexcept { return FSelectedInterval; }

    bool ReadOnly() const noexcept { return FReadOnly; }
    void SetReadOnly(bool readOnly) { FReadOnly = readOnly; }
    int PreferredHeight() const { return RowHeight * LineCount() + HeaderHeight; }
    int FirstVisibleLine() const noexcept { return FFirstVisible; }
    bool ScrollBarShown() const;
    // 0 while the auto-scroll timer is stopped.
    int AutoScrollInterval() const;

    // Geometry of the present size.
    int TimeToX(double t) const;
    int LineAt(int y) const;
    double TimeAt(int x) const;

    std::function<void(TVprTimeGrid* sender)> OnSelectionChanged;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int GridWidth() const;
    void Changed();
    void SelectionChanged();
    void SetStep(double step);
    void SnapCorners();
    void UpdateScrollBar();
    void AutoScroll();
    bool NearBottomWithMoreBelow(int y) const;
    QRect RowBox(int line) const;

    std::vector<std::unique_ptr<TVprTimeLine>> FLines;
    int FUpdateCount = 0;
    int FFirstVisible = 0;
    QScrollBar* FScrollBar;
    bool FReadOnly = false;
    TVprTimeCorner FStart;
    TVprTimeCorner FEnd;
    bool FActive = false;
    double FStep = VprStepHour;
    TVprInterval* FSelectedInterval = nullptr;
    bool FDragging = false;
    bool FShift = false;
    bool FClick = false;
    QPoint FDownPoint;
    QPoint FPointer;
    QTimer* FAutoScrollTimer;
};

} // namespace Vek
