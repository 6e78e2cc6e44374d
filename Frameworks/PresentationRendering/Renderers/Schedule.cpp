#include "Frameworks/PresentationRendering/Renderers/Schedule.h"

#include <QLocale>
#include <QTime>

#include <cmath>

#include "Frameworks/Core/Rtl/Exceptions.h"
#include "Frameworks/PresentationRendering/Qt/TimeGrid.h"

namespace Vek {

namespace {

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
    return text == QLatin1String("00:00") ? QStringLiteral("24:00") : text;
}

bool ParseScheduleStart(const QString& text, double& time)
{
    const QTime parsed = QTime::fromString(text.trimmed(), QStringLiteral("H:mm"));
    if (!parsed.isValid()) return false;
    time = (parsed.hour() * 60 + parsed.minute()) / 1440.0;
    return true;
}

bool ParseScheduleEnd(const QString& text, double& time)
{
    if (text.size() != 5 || text[2] != u':') return false;
    bool hoursOk = false;
    bool minutesOk = false;
    const int hours = text.left(2).toInt(&hoursOk);
    const int minutes = text.mid(3, 2).toInt(&minutesOk);
    if (!hoursOk || !minutesOk || !text[0].isDigit() || !text[3].isDigit()) return false;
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
    return QLocale().dayName(sundayFirst == 0 ? 7 : sundayFirst, QLocale::ShortFormat);
}

void PlaceScheduleInterval(TVprTimeGrid& grid, double start, double finish, const void* model)
{
    // Values from outside: nothing that cannot name a line is placed.
    if (!std::isfinite(start) || !std::isfinite(finish) || start < 0 || finish < 0 || start > 1e9 || finish > 1e9)
        return;
    const int count = grid.LineCount();
    const int startLine = static_cast<int>(std::floor(start));
    const int finishLine = static_cast<int>(std::floor(finish));
    const double startTime = start - startLine;
    const double finishTime = finish - finishLine;
    if (startLine >= count || finishLine > count) return;
    if (startLine == finishLine) {
        VFC_ASSERT(startTime != finishTime);
        grid.Line(startLine)->AddInterval(startTime, finishTime, model);
        return;
    }
    for (int line = startLine; line <= std::min(finishLine, count - 1); ++line) {
        if (line == startLine)
            grid.Line(line)->AddInterval(startTime, 1, model);
        else if (line == finishLine) {
            if (finishTime != 0) grid.Line(line)->AddInterval(0, finishTime, model);
        } else
            grid.Line(line)->AddInterval(0, 1, model);
    }
}

} // namespace Vek
