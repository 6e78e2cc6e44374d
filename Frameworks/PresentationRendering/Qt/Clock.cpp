/*
 * Turns a QDateTime into text with fixed Russian names and paints it as two lines that a QTimer
 * keeps current. Tick stores the time from FTimeSource in FCurrentTime and asks for a repaint;
 * paintEvent then gets its strings from TimeText and DateText, which format that stored value and
 * pick a shorter format by width. Both lines of one paint therefore show the same moment. The
 * constructor sets the time source before the first read and before the timer starts, because Tick
 * calls it without a check.
 */
#include "Frameworks/PresentationRendering/Qt/Clock.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTimer>

namespace Vek {

const char* const TVprClockNames::LongMonths[12] = {"Января", "Февраля", "Марта",     "Апреля",  "Мая",    "Июня",
                                                    "Июля",   "Августа", "Сентября", "Октября", "Ноября", "Декабря"};
// The March name starts with a Latin capital M.
const char* const TVprClockNames::ShortMonths[12] = {"Янв", "Фев", "Mар", "Апр", "Май", "Июн",
                                                     "Июл", "Авг", "Сен", "Окт", "Ноя", "Дек"};
const char* const TVprClockNames::LongDays[7] = {"Воскресенье", "Понедельник", "Вторник", "Среда",
                                                 "Четверг",     "Пятница",     "Суббота"};
const char* const TVprClockNames::ShortDays[7] = {"Вс", "Пн", "Вт", "Ср", "Чт", "Пт", "Сб"};

namespace {

// Pads with a leading zero to two digits, so 5 gives "05" and 45 stays "45".
QString TwoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

// Reads the format from left to right, taking a quoted text or a run of one letter per turn; the
// run length picks the form. For Sunday 8 March, "ddd, dd" gives day name index 7 % 7 = 0, then ",
// " as it stands, then "08". The date must be valid, since month() - 1 indexes the name tables.
QString TVprClock::FormatDateTime(const QString& format, const QDateTime& time)
{
    const QDate date = time.date();
    const QTime clock = time.time();
    // Qt counts days Monday 1 .. Sunday 7; the tables start on Sunday.
    const int day = date.dayOfWeek() % 7;
    QString out;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i];
        if (c == u'"' || c == u'\'') {
            // Without a closing quote the rest of the format is taken as text, and i ends past the
            // size, which stops the loop. The other kind of quote inside is plain text.
            const qsizetype end = format.indexOf(c, i + 1);
            const qsizetype stop = end < 0 ? format.size() : end;
            out += format.mid(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        const QChar letter = c.toLower();
        qsizetype run = 1;
        while (i + run < format.size() && format[i + run].toLower() == letter) ++run;
        switch (letter.unicode()) {
        case u'h':
            out += run >= 2 ? TwoDigits(clock.hour()) : QString::number(clock.hour());
            break;
        // Minutes use n because m is taken by the month.
        case u'n':
            out += run >= 2 ? TwoDigits(clock.minute()) : QString::number(clock.minute());
            break;
        case u's':
            out += run >= 2 ? TwoDigits(clock.second()) : QString::number(clock.second());
            break;
        case u'd':
            if (run >= 4)
                out += QString::fromUtf8(TVprClockNames::LongDays[day]);
            else if (run == 3)
                out += QString::fromUtf8(TVprClockNames::ShortDays[day]);
            else
                out += run == 2 ? TwoDigits(date.day()) : QString::number(date.day());
            break;
        case u'm':
            if (run >= 4)
                out += QString::fromUtf8(TVprClockNames::LongMonths[date.month() - 1]);
            else if (run == 3)
                out += QString::fromUtf8(TVprClockNames::ShortMonths[date.month() - 1]);
            else
                out += run == 2 ? TwoDigits(date.month()) : QString::number(date.month());
            break;
        case u'y':
            out += run >= 3 ? QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0'))
                            : TwoDigits(date.year() % 100);
            break;
        default:
            // Copied from the format itself, not from the lowered letter, so capitals survive.
            out += format.mid(i, run);
            break;
        }
        i += run;
    }
    return out;
}

TVprClock::TVprClock(QWidget* parent) : QWidget(parent), FTimer(new QTimer(this))
{
    setFocusPolicy(Qt::NoFocus);
    FTimeFont = font();
    FDateFont = font();
    FTimeSource = [] { return QDateTime::currentDateTime(); };
    FCurrentTime = FTimeSource();
    QObject::connect(FTimer, &QTimer::timeout, this, [this] { Tick(); });
    FTimer->start(1000);
}

TVprClock::~TVprClock() = default;

void TVprClock::SetTimeSource(std::function<QDateTime()> source)
{
    FTimeSource = std::move(source);
    FCurrentTime = FTimeSource();
    update();
}

// Without seconds at 12:00:45 the interval is 60000 - 45000 = 15000 ms. It stays between 1000 and
// 60000, so it never drops to zero. Milliseconds are left out, hence a tick may come up to a
// second after the full minute.
void TVprClock::Tick()
{
    FCurrentTime = FTimeSource();
    // Without seconds on show, the next tick lands at about the next full minute.
    FTimer->setInterval(FSeconds ? 1000 : 60000 - 1000 * FCurrentTime.time().second());
    update();
}

int TVprClock::TimerInterval() const
{
    return FTimer->interval();
}

// Runs after either time format changes, but only the long one decides about seconds, even while a
// narrow clock shows the short one.
void TVprClock::TimeFormatChanged()
{
    FSeconds = FLongTimeFormat.contains(u's', Qt::CaseInsensitive);
    update();
}

void TVprClock::SetLongTimeFormat(const QString& format)
{
    FLongTimeFormat = format;
    TimeFormatChanged();
}

void TVprClock::SetShortTimeFormat(const QString& format)
{
    FShortTimeFormat = format;
    TimeFormatChanged();
}

void TVprClock::SetLongDateFormat(const QString& format)
{
    FLongDateFormat = format;
    update();
}

void TVprClock::SetMediumDateFormat(const QString& format)
{
    FMediumDateFormat = format;
    update();
}

void TVprClock::SetShortDateFormat(const QString& format)
{
    FShortDateFormat = format;
    update();
}

void TVprClock::SetTimeFont(const QFont& font)
{
    FTimeFont = font;
    update();
}

void TVprClock::SetDateFont(const QFont& font)
{
    FDateFont = font;
    update();
}

// Measures with the time font, not the widget's own. The short form is the last resort and is
// returned even if it is too wide as well.
QString TVprClock::TimeText() const
{
    const QFontMetrics metrics(FTimeFont);
    QString text = FormatDateTime(FLongTimeFormat, FCurrentTime);
    if (metrics.horizontalAdvance(text) > width()) text = FormatDateTime(FShortTimeFormat, FCurrentTime);
    return text;
}

QString TVprClock::DateText() const
{
    const QFontMetrics metrics(FDateFont);
    QString text = FormatDateTime(FLongDateFormat, FCurrentTime);
    if (metrics.horizontalAdvance(text) > width()) text = FormatDateTime(FMediumDateFormat, FCurrentTime);
    // If the long text fitted, this measures it again and changes nothing; otherwise it tests the
    // medium one.
    if (metrics.horizontalAdvance(text) > width()) text = FormatDateTime(FShortDateFormat, FCurrentTime);
    return text;
}

int TVprClock::PreferredHeight() const
{
    return QFontMetrics(FTimeFont).height() + QFontMetrics(FDateFont).height() + 14;
}

void TVprClock::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    painter.setPen(palette().color(QPalette::WindowText));
    QRect box = rect();
    painter.setFont(FTimeFont);
    const QString time = TimeText();
    // The metrics follow the painter's current font, so this must come after setFont(FTimeFont)
    // and before the switch to the date font.
    const int timeHeight = painter.fontMetrics().boundingRect(box, Qt::AlignHCenter | Qt::AlignTop, time).height();
    box.setTop(box.top() + 6);
    painter.drawText(box, Qt::AlignHCenter | Qt::AlignTop, time);
    box.setTop(box.top() + timeHeight);
    painter.setFont(FDateFont);
    painter.drawText(box, Qt::AlignHCenter | Qt::AlignTop, DateText());
}

} // namespace Vek
