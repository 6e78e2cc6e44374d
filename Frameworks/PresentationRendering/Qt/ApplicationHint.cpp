#include "Frameworks/PresentationRendering/Qt/ApplicationHint.h"

#include "Frameworks/Core/Rtl/Exceptions.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace Vek {

namespace {

TVprApplicationHint* GCurrent = nullptr;

constexpr int PadX = 5;
constexpr int PadY = 3;

QString ShortHint(const QString& hint)
{
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    return bar < 0 ? hint : hint.left(bar);
}

} // namespace

TVprApplicationHint::TVprApplicationHint(QWidget* owner)
    // The balloon lies over the controls below the focused one: the window
    // system must hand their clicks on to them (a widget's own transparency
    // does not reach past its window).
    : QWidget(owner, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput)
{
    VFC_ASSERT(GCurrent == nullptr);
    GCurrent = this;
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setForegroundRole(QPalette::ToolTipText);
    setBackgroundRole(QPalette::ToolTipBase);
    setAutoFillBackground(true);
    qApp->installEventFilter(this);
    FFocusConnection = QObject::connect(qApp, &QApplication::focusChanged, this, [this] { Update(); });
    Update();
}

TVprApplicationHint::~TVprApplicationHint()
{
    QObject::disconnect(FFocusConnection);
    if (qApp) qApp->removeEventFilter(this);
    GCurrent = nullptr;
}

TVprApplicationHint* TVprApplicationHint::Current() noexcept { return GCurrent; }

QRect TVprApplicationHint::HintRect(QWidget* control, const QString& text) const
{
    QRect r = fontMetrics().boundingRect(QRect(0, 0, MaxWidth, 0), Qt::TextWordWrap, text);
    r.moveTopLeft(control->mapToGlobal(QPoint(3, control->height() + 5)));
    return r.adjusted(-PadX, -PadY, PadX, PadY);
}

void TVprApplicationHint::Update()
{
    QWidget* focused = QApplication::focusWidget();
    // A refusal stays with its control while the control keeps the focus.
    if (FRefusal && FShown && focused && focused == FControl) return;
    FRefusal = false;
    if (focused && !ShortHint(focused->toolTip()).isEmpty())
        ShowFor(focused);
    else
        HideHint();
}

void TVprApplicationHint::ShowFor(QWidget* control)
{
    if (control == FControl && FShown && !FRefusal && FText == ShortHint(control->toolTip())) return;
    FRefusal = false;
    Show(control, ShortHint(control->toolTip()));
}

void TVprApplicationHint::ShowRefusal(QWidget* control, const QString& why)
{
    if (!control || why.isEmpty()) return;
    Show(control, why);
    FRefusal = true;
}

void TVprApplicationHint::EndRefusal(QWidget* control)
{
    // The control, or a part of it (a spin box's text), or what holds it.
    if (!FRefusal || !control || !FControl) return;
    if (control != FControl && !control->isAncestorOf(FControl) && !FControl->isAncestorOf(control)) return;
    FRefusal = false;
    Update();
}

void TVprApplicationHint::Show(QWidget* control, const QString& text)
{
    FControl = control;
    FText = text;
    const QRect r = HintRect(control, FText);
    setGeometry(r);
    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(0, 0, r.width(), r.height()), 3, 3);
    setMask(QRegion(rounded.toFillPolygon().toPolygon()));
    show();
    update();
    FShown = true;
}

void TVprApplicationHint::HideHint()
{
    FControl = nullptr;
    hide();
    FShown = false;
    FRefusal = false;
}

bool TVprApplicationHint::eventFilter(QObject* watched, QEvent* event)
{
    // Mouse tool tips wait while the focus balloon is up.
    if (event->type() == QEvent::ToolTip && FShown) return true;
    // A control that goes away or changes its hint takes the balloon with it.
    if (watched == FControl && event->type() == QEvent::Hide) {
        FRefusal = false;
        Update();
    } else if (watched == FControl && event->type() == QEvent::ToolTipChange && !FRefusal) {
        Update();
    }
    return false;
}

void TVprApplicationHint::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::ToolTipText));
    const QRect text = rect().adjusted(PadX, PadY, -PadX, -PadY);
    painter.drawText(text, Qt::TextWordWrap | Qt::AlignVCenter | Qt::AlignLeft, FText);
}

} // namespace Vek
