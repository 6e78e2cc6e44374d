#pragma once
#include <QDateTime>
#include <QFont>
#include <QString>
#include <QWidget>

#include <functional>

class QTimer;

namespace Vek {

// Russian day and month names of the clock, Sunday first and January first.
// Kept here rather than in the process locale, which the clock never changes.
struct TVprClockNames {
    static const char* const LongMonths[12];  // genitive: "Января"
    static const char* const ShortMonths[12];
    static const char* const LongDays[7];
    static const char* const ShortDays[7];
};

// A painted clock: the time on one line and the date below it, both centred,
// in shorter forms when the control is too narrow for the long ones. It
// repaints every second while its long time format shows seconds, else at
// about every full minute.
//
// Format letters: h/hh hours, n/nn minutes, s/ss seconds, d/dd day, ddd and
// dddd short and long day name, m/mm month, mmm and mmmm short and long month
// name, yy/yyyy year; text in single or double quotes, and every other
// character, stands for itself.
class TVprClock : public QWidget {
public:
    explicit TVprClock(QWidget* parent = nullptr);
    ~TVprClock() override;

    static QString FormatDateTime(const QString& format, const QDateTime& time);

    const QString& LongTimeFormat() const noexcept { return FLongTimeFormat; }
    void SetLongTimeFormat(const QString& format);
    const QString& ShortTimeFormat() const noexcept { return FShortTimeFormat; }
    void SetShortTimeFormat(const QString& format);
    const QString& LongDateFormat() const noexcept { return FLongDateFormat; }
    void SetLongDateFormat(const QString& format);
    const QString& MediumDateFormat() const noexcept { return FMediumDateFormat; }
    void SetMediumDateFormat(const QString& format);
    const QString& ShortDateFormat() const noexcept { return FShortDateFormat; }
    void SetShortDateFormat(const QString& format);

    QFont TimeFont() const { return FTimeFont; }
    void SetTimeFont(const QFont& font);
    QFont DateFont() const { return FDateFont; }
    void SetDateFont(const QFont& font);

    // The texts as the control shows them at its present width.
    QString TimeText() const;
    QString DateText() const;
    QDateTime CurrentTime() const { return FCurrentTime; }
    // Time font height + date font height + 14.
    int PreferredHeight() const;
    int TimerInterval() const;
    bool ShowsSeconds() const noexcept { return FSeconds; }

    // Where the clock takes the time from (the system clock unless set).
    void SetTimeSource(std::function<QDateTime()> source);
    // What the timer does: take the time, set the next tick, repaint.
    void Tick();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void TimeFormatChanged();

    QTimer* FTimer;
    std::function<QDateTime()> FTimeSource;
    QDateTime FCurrentTime;
    QString FLongTimeFormat = QStringLiteral("hh:nn:ss");
    QString FShortTimeFormat = QStringLiteral("hh:nn");
    QString FLongDateFormat = QStringLiteral("dddd, dd mmmm");
    QString FMediumDateFormat = QStringLiteral("ddd, dd mmm");
    QString FShortDateFormat = QStringLiteral("dd.mm");
    QFont FTimeFont;
    QFont FDateFont;
    bool FSeconds = true;
};

} // namespace Vek
