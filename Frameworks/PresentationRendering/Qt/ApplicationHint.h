#pragma once
#include <QPointer>
#include <QString>
#include <QWidget>

namespace Vek {

// One balloon that shows the hint of the focused control right below it for as
// long as that control has the focus; mouse tool tips are held back meanwhile.
// A control's hint is its tool tip; only the part before "|" is shown.
class TVprApplicationHint : public QWidget {
public:
    // Only one may exist at a time (assertion).
    explicit TVprApplicationHint(QWidget* owner = nullptr);
    ~TVprApplicationHint() override;

    static TVprApplicationHint* Current() noexcept;

    bool Shown() const noexcept { return FShown; }
    QWidget* Control() const noexcept { return FControl; }
    const QString& Text() const noexcept { return FText; }

    // Shows the hint of the focused control, or hides the balloon when it has none.
    void Update();
    void ShowFor(QWidget* control);
    void HideHint();

    // Says in the balloon under the control why it refused what was typed
    // or pasted. The words stay (a key released takes nothing away) until the
    // control's text changes, the focus moves or the control goes.
    void ShowRefusal(QWidget* control, const QString& why);
    bool ShowsRefusal() const noexcept { return FShown && FRefusal; }
    // The control took an edit: its own hint comes back.
    void EndRefusal(QWidget* control);

    // The balloon's rectangle for a control, in screen coordinates.
    QRect HintRect(QWidget* control, const QString& text) const;

    static constexpr int MaxWidth = 230;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void Show(QWidget* control, const QString& text);

    QPointer<QWidget> FControl;
    QString FText;
    bool FShown = false;
    bool FRefusal = false;
    QMetaObject::Connection FFocusConnection;
};

} // namespace Vek
