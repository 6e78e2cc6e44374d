#pragma once
#include <QFrame>

class QLabel;
class QProgressBar;
class QStatusBar;

namespace Vek {

// One panel of the window's status bar: a text, or a progress bar 200 pixels wide.
class TVprStatusPanel : public QFrame {
public:
    explicit TVprStatusPanel(QWidget* parent = nullptr);

    // Puts the panel at position `order` among the ordinary panels, or at the
    // far end when `rightSnap` is set.
    static TVprStatusPanel* Insert(QStatusBar* bar, int order, bool rightSnap);

    void ShowText(const QString& text);
    void ShowProgress(int position);

    QLabel* Label() const noexcept { return FLabel; }
    // Null until the panel first shows progress.
    QProgressBar* ProgressBar() const noexcept { return FProgress; }

    static constexpr int ProgressWidth = 200;

private:
    QLabel* FLabel;
    QProgressBar* FProgress = nullptr;
};

} // namespace Vek
