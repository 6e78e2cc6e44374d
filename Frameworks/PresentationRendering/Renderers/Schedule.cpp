/*
 * Draws a schedule model as a grid of lines with interval bars, and turns the user's selection on
 * that grid into change events. Times are fractions of a day, and a position is the line number
 * plus that fraction. CreateControl builds the widgets, Init fills the tool bar and calls Rebuild,
 * and from Subscribe on, interval notifications add and remove single bars, while a change of the
 * schedule itself rebuilds them all. The grid's selection and the two edit fields update each
 * other, and Pressed posts the selected area. A read-only schedule has no tool bar, so the tool
 * pointers stay null there.
 */
#include "Frameworks/PresentationRendering/Renderers/Schedule.h"

#include <QLineEdit>
#include <QLocale>
#include <QRegularExpressionValidator>
#include <QTime>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Core/Rtl/Exceptions.h"
#include "Frameworks/Core/Scripting/Builders.h"
#include "Frameworks/Presentation/Schedule.h"
#include "Frameworks/PresentationRendering/Classes/Application.h"
#include "Frameworks/PresentationRendering/Media/Icons.h"
#include "Frameworks/PresentationRendering/Qt/ToolBar.h"
#include "Frameworks/PresentationRendering/Qt/TimeGrid.h"

namespace Vek {

namespace {

// Rounds to the nearest minute, since a fraction such as 620 / 1440.0 is rarely exact and cutting
// it off could print 10:19. Hours wrap at 24: a time of 1 is 1440 minutes, hour 24, and prints as
// "00:00".
QString FormatHoursMinutes(double time)
{
    const long long minutes = std::llround(time * 1440);
    const int hours = static_cast<int>((minutes / 60) % 24);
    return QStringLiteral("%1:%2").arg(hours, 2, 10, QLatin1Char('0')).arg(int(minutes % 60), 2, 10, QLatin1Char('0'));
}

} // namespace

QString FormatScheduleStart(double time)
{
    return FormatHoursMinutes(time);
}

QString FormatScheduleEnd(double time)
{
    const QString text = FormatHoursMinutes(time);
    // The wrap makes 0 and 1 look alike, so both read "24:00" as an end. So does a time less than
    // half a minute before midnight, which rounds up to 1440 minutes.
    return text == QLatin1String("00:00") ? QStringLiteral("24:00") : text;
}

// Surrounding blanks and a one-digit hour are accepted, as in "7:00"; "24:00" is not a valid QTime
// and fails. On failure `time` keeps its old value.
bool ParseScheduleStart(const QString& text, double& time)
{
    const QTime parsed = QTime::fromString(text.trimmed(), QStringLiteral("H:mm"));
    if (!parsed.isValid()) return false;
    // The divisor is a double, so the whole minutes are not divided as integers: "10:20" gives 620
    // / 1440.0.
    time = (parsed.hour() * 60 + parsed.minute()) / 1440.0;
    return true;
}

bool ParseScheduleEnd(const QString& text, double& time)
{
    // The length is checked first, so the fixed indexes below stay inside the text. Nothing is
    // trimmed: "1:00" and "24:00 " both fail.
    if (text.size() != 5 || text[2] != u':') return false;
    bool hoursOk = false;
    bool minutesOk = false;
    const int hours = text.left(2).toInt(&hoursOk);
    const int minutes = text.mid(3, 2).toInt(&minutesOk);
    // toInt also takes a sign or a leading blank, so "+7:30" would pass as 7:30 without the two
    // digit tests.
    if (!hoursOk || !minutesOk || !text[0].isDigit() || !text[3].isDigit()) return false;
    // Must come before the range check, which refuses hours above 23. The result is 1 and not 0,
    // so the end stays on the same line and after its start.
    if (hours == 24) {
        time = 1;
        return true;
    }
    if (hours > 23 || minutes > 59) return false;
    time = (hours * 60 + minutes) / 1440.0;
    return true;
}

QString ScheduleLineCaption(uint8_t scheduleType, int index)
{
    if (scheduleType != 0) return QString::number(index + 1);
    // Line n is weekday n + 1 of a Sunday-first week: Monday comes first.
    const int sundayFirst = (index + 1) % 7;
    // Qt counts days from 1 for Monday to 7 for Sunday, so the remainder 0 has to become 7. Index
    // 0 gives 1, index 6 gives 7, and index 7 starts again at 1.
    return QLocale().dayName(sundayFirst == 0 ? 7 : sundayFirst, QLocale::ShortFormat);
}

void PlaceScheduleInterval(TVprTimeGrid& grid, double start, double finish, const void* model)
{
    // Values from outside: nothing that cannot name a line is placed.
    if (!std::isfinite(start) || !std::isfinite(finish) || start < 0 || finish < 0 || start > 1e9 || finish > 1e9)
        return;
    const int count = grid.LineCount();
    // The limit of 1e9 above keeps both values within the range of int, so these casts are
    // defined.
    const int startLine = static_cast<int>(std::floor(start));
    const int finishLine = static_cast<int>(std::floor(finish));
    const double startTime = start - startLine;
    const double finishTime = finish - finishLine;
    if (startLine >= count || finishLine > count) return;
    if (startLine == finishLine) {
        // An interval of no length is a broken precondition, not an empty bar.
        VFC_ASSERT(startTime != finishTime);
        grid.Line(startLine)->AddInterval(startTime, finishTime, model);
        return;
    }
    // The upper bound keeps the index on an existing line when the finish line equals the count.
    // If the finish line lies before the start line, the loop does not run and nothing is drawn.
    for (int line = startLine; line <= std::min(finishLine, count - 1); ++line) {
        if (line == startLine)
            grid.Line(line)->AddInterval(startTime, 1, model);
        else if (line == finishLine) {
            if (finishTime != 0) grid.Line(line)->AddInterval(0, finishTime, model);
        } else
            grid.Line(line)->AddInterval(0, 1, model);
    }
}

// ---------------------------------------------------------------------------

namespace {

// Schedules longer than this are not drawn line by line.
constexpr int MaxScheduleLines = 100000;

} // namespace

TVprScheduleRenderer::TVprScheduleRenderer(TVprApplication& application, TVprAbstractRenderer* parent,
                                           TVfpControl* model)
    : TVprAbstractRenderer(application, parent, model)
{
}

// The cast is unchecked, so the model passed to the constructor has to be a TVfpSchedule.
TVfpSchedule* TVprScheduleRenderer::Schedule() const
{
    return static_cast<TVfpSchedule*>(Model());
}

QWidget* TVprScheduleRenderer::CreateControl()
{
    // Copied once, because it decides here whether the tool bar exists. The later methods test
    // this copy, so they agree with the widgets that were really made even if the model's flag
    // changes.
    FReadOnly = Schedule()->ReadOnly;
    auto* host = new QWidget(ParentControl());
    auto* layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (!FReadOnly) {
        FToolBar = new TVprToolBar(host);
        layout->addWidget(FToolBar);
    }
    FGrid = new TVprTimeGrid(host);
    // The stretch factor gives the grid all the height that the tool bar leaves.
    layout->addWidget(FGrid, 1);
    return host;
}

void TVprScheduleRenderer::Init()
{
    TVprAbstractRenderer::Init();
    if (!FReadOnly) {
        auto icon = [](const char* name) {
            const QPixmap* pixmap = TVprIconsManager::Instance()->GetBitmap(0, name);
            // A missing icon becomes an empty pixmap, so the button is still created with its
            // caption.
            return pixmap ? *pixmap : QPixmap();
        };
        auto button = [&](const char* caption, const char* iconName, const char* hint, const char* shortCut,
                          std::uint8_t action) {
            auto* item = new TVprToolItem(FToolBar, icon(iconName), QString::fromUtf8(caption), QString::fromUtf8(hint),
                                          false, false);
            auto* control = new QToolButton;
            control->setAutoRaise(true);
            control->setFocusPolicy(Qt::NoFocus);
            control->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            control->setIcon(QIcon(item->Glyph()));
            item->SetControl(control);
            item->SetShortCut(QString::fromLatin1(shortCut));
            // `action` is captured by value because the connection outlives this call of Init.
            QObject::connect(control, &QToolButton::clicked, control, [this, action] { Pressed(action); });
            return control;
        };
        auto edit = [&](const char* caption, const char* hint, const char* shortCut, const char* mask,
                        bool beginsGroup) {
            auto* item = new TVprToolItem(FToolBar, QPixmap(), QString::fromUtf8(caption), QString::fromUtf8(hint),
                                          beginsGroup, false);
            auto* control = new QLineEdit;
            control->setFixedWidth(60);
            // The validator is a child of the edit and is deleted with it. It lets unfinished
            // input through while the user types, so the edit handlers still have to parse and may
            // fail.
            control->setValidator(new QRegularExpressionValidator(QRegularExpression(QString::fromLatin1(mask)), control));
            item->SetControl(control);
            item->SetShortCut(QString::fromLatin1(shortCut));
            return control;
        };
        FToolBar->BeginUpdate();
        // The last argument is the action that Pressed puts into the event: 0 selects the area, 1
        // deselects it.
        FSelect = button("Выделить", "SCHEDULE.SELECT", "Выделить отмеченную область в расписании", "Ctrl+S", 0);
        FDeselect = button("Снять выделение", "SCHEDULE.DESELECT",
                           "Снять выделение по отмеченной области в расписании", "Ctrl+Shift+S", 1);
        FStartEdit = edit("Начало", "Время начала отмеченной области в расписании", "Alt+Ctrl+B",
                          VprScheduleStartMask, true);
        FEndEdit = edit("Конец", "Время конца отмеченной области в расписании", "Alt+Ctrl+F", VprScheduleEndMask,
                        false);
        FToolBar->EndUpdate();
        // textEdited comes only from the user's typing, not from setText. SelectionChanged can
        // therefore write into the fields without sending the times back to the grid.
        QObject::connect(FStartEdit, &QLineEdit::textEdited, FStartEdit, [this](const QString& t) { StartEdited(t); });
        QObject::connect(FEndEdit, &QLineEdit::textEdited, FEndEdit, [this](const QString& t) { EndEdited(t); });
        FStartEdit->setText(FormatScheduleStart(0));
        FEndEdit->setText(FormatScheduleEnd(0));
        // The tools stay disabled until SelectionChanged finds an active selection.
        for (QWidget* tool : {static_cast<QWidget*>(FSelect), static_cast<QWidget*>(FDeselect),
                              static_cast<QWidget*>(FStartEdit), static_cast<QWidget*>(FEndEdit)})
            tool->setEnabled(false);
    }
    FGrid->SetReadOnly(Schedule()->ReadOnly);
    Rebuild();
}

// Starts from an empty grid. The lines must be added before the bars, since PlaceScheduleInterval
// leaves out an interval that has no line to go to.
void TVprScheduleRenderer::Rebuild()
{
    const TVfpSchedule& schedule = *Schedule();
    FGrid->BeginUpdate();
    FGrid->Clear();
    // A negative period gives a grid without lines.
    const int lines = std::clamp(schedule.Period, 0, MaxScheduleLines);
    for (int n = 0; n < lines; ++n) FGrid->AddLine(ScheduleLineCaption(schedule.ScheduleType, n));
    // The client returns the intervals of every schedule it holds, so each one is matched by its
    // schedule pointer.
    for (TObject* o : Application().PresentationClient().GetInstances(TVfpScheduleInterval::StaticClassInfo()))
        if (auto* interval = dynamic_cast<TVfpScheduleInterval*>(o); interval && interval->Schedule == &schedule)
            Place(*interval);
    FGrid->EndUpdate();
}

void TVprScheduleRenderer::Place(const TVfpScheduleInterval& interval)
{
    PlaceScheduleInterval(*FGrid, interval.Start, interval.Finish, &interval);
}

// A change of the period or the schedule type alters the lines themselves, so everything is
// rebuilt. The layout is requested afterwards because the preferred height comes from the grid.
void TVprScheduleRenderer::ModelChanged(const TVfcNotification& notification)
{
    TVprAbstractRenderer::ModelChanged(notification);
    Rebuild();
    RequestLayout();
}

void TVprScheduleRenderer::Subscribe()
{
    TVprAbstractRenderer::Subscribe();
    TVfcStorageAbstractClient& client = Application().PresentationClient();
    // The request covers the whole class, not one schedule; the created and changed handlers
    // therefore check whose interval they were given.
    auto request = TVfcSubscriptionRequest::ForClass<TVfpScheduleInterval>().From(&client).WithOrigins(2);
    request.OnState(vfcInstanceCreated)
        .SubscribeWithOrigins(TVfcNotificationHandler::Bind<&TVprScheduleRenderer::OnIntervalCreated>(this), FCreated);
    request.OnState(vfcInstanceChanged)
        .SubscribeWithOrigins(TVfcNotificationHandler::Bind<&TVprScheduleRenderer::OnIntervalChanged>(this), FChanged);
    request.OnState(vfcInstanceDestroyed)
        .SubscribeWithOrigins(TVfcNotificationHandler::Bind<&TVprScheduleRenderer::OnIntervalDestroyed>(this),
                              FDestroyed);
    FGrid->OnSelectionChanged = [this](TVprTimeGrid*) { SelectionChanged(); };
}

// Undoes Subscribe in reverse, with the base class last. The grid's callback stays set until
// Release.
void TVprScheduleRenderer::Unsubscribe()
{
    TVfcStorageAbstractClient& client = Application().PresentationClient();
    VfcUnsubscribe(FCreated, &client);
    VfcUnsubscribe(FChanged, &client);
    VfcUnsubscribe(FDestroyed, &client);
    TVprAbstractRenderer::Unsubscribe();
}

// The grid's callback and the button and edit connections all hold `this`. The connections are
// tied to the widgets and not to the renderer, so they are cut before the base class releases the
// rest. The tools are null for a read-only schedule.
void TVprScheduleRenderer::Release()
{
    if (FGrid) FGrid->OnSelectionChanged = nullptr;
    for (QWidget* tool : {static_cast<QWidget*>(FSelect), static_cast<QWidget*>(FDeselect),
                          static_cast<QWidget*>(FStartEdit), static_cast<QWidget*>(FEndEdit)})
        if (tool) tool->disconnect();
    TVprAbstractRenderer::Release();
}

void TVprScheduleRenderer::OnIntervalCreated(TObject*, const TVfcNotification& notification)
{
    auto* interval = dynamic_cast<TVfpScheduleInterval*>(notification.Instance);
    if (interval && interval->Schedule == Schedule()) Place(*interval);
}

// The old bars are removed from every line, because the notification handler does not know where
// they were. This happens before the schedule is compared, so an interval that moved to another
// schedule disappears here.
void TVprScheduleRenderer::OnIntervalChanged(TObject*, const TVfcNotification& notification)
{
    auto* interval = dynamic_cast<TVfpScheduleInterval*>(notification.Instance);
    if (!interval) return;
    FGrid->BeginUpdate();
    for (int line = 0; line < FGrid->LineCount(); ++line) FGrid->Line(line)->RemoveModel(interval);
    if (interval->Schedule == Schedule()) Place(*interval);
    FGrid->EndUpdate();
}

// The instance serves only as the key of its bars and none of its fields are read. For another
// schedule's interval there is simply nothing to remove.
void TVprScheduleRenderer::OnIntervalDestroyed(TObject*, const TVfcNotification& notification)
{
    FGrid->BeginUpdate();
    for (int line = 0; line < FGrid->LineCount(); ++line) FGrid->Line(line)->RemoveModel(notification.Instance);
    FGrid->EndUpdate();
}

void TVprScheduleRenderer::SelectionChanged()
{
    // Without a tool bar the fields and buttons below are null.
    if (FReadOnly) return;
    const TVprTimeCorner start = FGrid->GetSelectionStart();
    const TVprTimeCorner end = FGrid->GetSelectionEnd();
    // With equal times the fields keep the text they had.
    if (end.Time != start.Time) {
        // Shown without the edits' own handlers running.
        FStartEdit->setText(FormatScheduleStart(start.Time));
        FEndEdit->setText(FormatScheduleEnd(end.Time));
    }
    const bool active = FGrid->SelectionActive();
    for (QWidget* tool : {static_cast<QWidget*>(FSelect), static_cast<QWidget*>(FDeselect),
                          static_cast<QWidget*>(FStartEdit), static_cast<QWidget*>(FEndEdit)})
        tool->setEnabled(active);
}

// Text that is not yet a full time is ignored, so the selection moves only once the input parses.
// The line stays as it was and only the time changes.
void TVprScheduleRenderer::StartEdited(const QString& text)
{
    double time = 0;
    if (!ParseScheduleStart(text, time)) return;
    FGrid->SetSelectionStart(FGrid->GetSelectionStart().Line, time);
}

void TVprScheduleRenderer::EndEdited(const QString& text)
{
    double time = 0;
    if (!ParseScheduleEnd(text, time)) return;
    // "24:00" arrives here as time 1 on the current line, not as time 0 on the next one.
    FGrid->SetSelectionEnd(FGrid->GetSelectionEnd().Line, time);
}

void TVprScheduleRenderer::Pressed(std::uint8_t action)
{
    if (!Application().IsIdle() || !FGrid->SelectionActive()) return;
    const TVprTimeCorner start = FGrid->GetSelectionStart();
    const TVprTimeCorner end = FGrid->GetSelectionEnd();
    try {
        Application().PostEvent(std::make_unique<TVfpScheduleChangeEvent>(
            Schedule(), action, start.Line + start.Time, end.Line + end.Time, TVfpScheduleChangeEvent::AreaEdit));
    } catch (const std::exception& e) {
        // Reported here so that the exception does not pass through Qt's signal call.
        TVprApplication::HandleException(e);
    }
    // Runs after a failed post too. No bars are changed here; they follow from the interval
    // notifications.
    FGrid->SetSelectionActive(false);
}

int TVprScheduleRenderer::GetPreferredHeight() const
{
    return (FToolBar ? FToolBar->sizeHint().height() : 0) + (FGrid ? FGrid->PreferredHeight() : 0);
}

} // namespace Vek
