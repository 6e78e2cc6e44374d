/*
 * Checks the schedule's input masks, its time formatting and parsing, its line captions and the
 * way intervals are split into bars. The text functions are called directly, and the bar tests use
 * a bare TVprTimeGrid, so no renderer or application is needed. Bars reads the grid back as a flat
 * list that is compared with the expected one.
 */
#include "Frameworks/PresentationRendering/Renderers/Schedule.h"

#include <QRegularExpressionValidator>

#include <gtest/gtest.h>

#include "Frameworks/Core/Rtl/Exceptions.h"
#include "Frameworks/PresentationRendering/Qt/TimeGrid.h"

namespace Vek {
namespace {

// Only a complete match counts. Text that could still become valid with more typing is
// Intermediate to the validator and is reported as refused.
bool Accepts(const char* mask, const char* text)
{
    QRegularExpressionValidator validator(QRegularExpression(QString::fromLatin1(mask)));
    QString input = QString::fromLatin1(text);
    int position = 0;
    return validator.validate(input, position) == QValidator::Acceptable;
}

TEST(ScheduleEdits, MasksAcceptOnlyRealStartsAndEnds)
{
    for (const char* text : {"00:00", "09:59", "23:59"}) EXPECT_TRUE(Accepts(VprScheduleStartMask, text)) << text;
    // "7:00" fails here although ParseScheduleStart would take it: the mask insists on two digits
    // for the hour.
    for (const char* text : {"24:00", "23:60", "7:00", "ab:cd"}) EXPECT_FALSE(Accepts(VprScheduleStartMask, text)) << text;
    for (const char* text : {"24:00", "00:01", "00:59", "01:00", "23:59"})
        EXPECT_TRUE(Accepts(VprScheduleEndMask, text)) << text;
    for (const char* text : {"00:00", "24:01", "25:00", "12:60"}) EXPECT_FALSE(Accepts(VprScheduleEndMask, text)) << text;
}

TEST(ScheduleEdits, FormatAndParseTimesOfDay)
{
    EXPECT_EQ(FormatScheduleStart(0), "00:00");
    EXPECT_EQ(FormatScheduleStart(620 / 1440.0), "10:20");
    EXPECT_EQ(FormatScheduleEnd(1), "24:00");
    // 0 and 1 must print the same, since both stand for midnight at the end of a line.
    EXPECT_EQ(FormatScheduleEnd(0), "24:00");
    EXPECT_EQ(FormatScheduleEnd(1 / 1440.0), "00:01");
    // Starts at a value that no successful parse returns, so an untouched result would show.
    double t = -1;
    EXPECT_TRUE(ParseScheduleEnd("24:00", t));
    EXPECT_EQ(t, 1);
    EXPECT_TRUE(ParseScheduleEnd("14:40", t));
    // 14 * 60 + 40 is 880 minutes.
    EXPECT_DOUBLE_EQ(t, 880 / 1440.0);
    // The last text has a trailing blank; unlike the start, the end is not trimmed.
    for (const char* bad : {"", "1:00", "14-40", "xx:yy", "24:00 "}) EXPECT_FALSE(ParseScheduleEnd(bad, t)) << bad;
    EXPECT_TRUE(ParseScheduleStart("00:00", t));
    EXPECT_EQ(t, 0);
    EXPECT_TRUE(ParseScheduleStart("10:20", t));
    EXPECT_DOUBLE_EQ(t, 620 / 1440.0);
    EXPECT_FALSE(ParseScheduleStart("24:00", t));
    EXPECT_FALSE(ParseScheduleStart("nonsense", t));
}

TEST(ScheduleLines, WeekdaysStartOnMondayOtherTypesCount)
{
    // The expected names come from the same default locale, so the test does not depend on the
    // machine's language. Index 7 checks the wrap back to Monday.
    EXPECT_EQ(ScheduleLineCaption(0, 0), QLocale().dayName(1, QLocale::ShortFormat));
    EXPECT_EQ(ScheduleLineCaption(0, 6), QLocale().dayName(7, QLocale::ShortFormat));
    EXPECT_EQ(ScheduleLineCaption(0, 7), QLocale().dayName(1, QLocale::ShortFormat));
    EXPECT_EQ(ScheduleLineCaption(1, 0), "1");
    EXPECT_EQ(ScheduleLineCaption(3, 30), "31");
}

struct TBar {
    int Line;
    double Start;
    double Finish;
};

// Lists the bars line by line and, within a line, in the grid's own order. The expected lists
// below are written in that order.
std::vector<TBar> Bars(const TVprTimeGrid& grid)
{
    std::vector<TBar> bars;
    for (int l = 0; l < grid.LineCount(); ++l)
        for (size_t i = 0; i < grid.Line(l)->Count(); ++i)
            bars.push_back({l, grid.Line(l)->Interval(i)->Start(), grid.Line(l)->Interval(i)->Finish()});
    return bars;
}

TEST(ScheduleLines, IntervalsSpreadOverTheLinesTheyCover)
{
    struct TCase {
        double Start;
        double Finish;
        std::vector<TBar> Expected;
    } cases[] = {
        {1.75, 2.25, {{1, 0.75, 1}, {2, 0, 0.25}}},
        // Ending at midnight of the next line draws nothing there.
        {22 / 24.0, 1.0, {{0, 22 / 24.0, 1}}},
        {0.25, 3.5, {{0, 0.25, 1}, {1, 0, 1}, {2, 0, 1}, {3, 0, 0.5}}},
        // Running past the last line is cut at it; ending at 0:00 after it is fine.
        {5.5, 7.0, {{5, 0.5, 1}, {6, 0, 1}}},
        {6.5, 8.25, {}},
        {7.0, 7.5, {}},
        {-1, 0.5, {}},
        {std::nan(""), 0.5, {}},
        {0.5, std::numeric_limits<double>::infinity(), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Start);
        TVprTimeGrid grid;
        for (int i = 0; i < 7; ++i) grid.AddLine(ScheduleLineCaption(0, i));
        int model = 0;
        PlaceScheduleInterval(grid, c.Start, c.Finish, &model);
        const auto bars = Bars(grid);
        // Must stop the test on a mismatch, because the loop below indexes the expected list by
        // the number of real bars.
        ASSERT_EQ(bars.size(), c.Expected.size());
        for (size_t i = 0; i < bars.size(); ++i) {
            EXPECT_EQ(bars[i].Line, c.Expected[i].Line);
            EXPECT_DOUBLE_EQ(bars[i].Start, c.Expected[i].Start);
            EXPECT_DOUBLE_EQ(bars[i].Finish, c.Expected[i].Finish);
        }
        // Only the address of `model` matters. An empty grid afterwards proves that every bar, on
        // every line, was tagged with it.
        for (int l = 0; l < grid.LineCount(); ++l) grid.Line(l)->RemoveModel(&model);
        EXPECT_TRUE(Bars(grid).empty());
    }
    TVprTimeGrid grid;
    grid.AddLine("1");
    // Equal start and finish on an existing line reach the assertion; on a line outside the grid
    // the call would return before it.
    EXPECT_THROW(PlaceScheduleInterval(grid, 0.5, 0.5, nullptr), EAssertionFailed);
}

} // namespace
} // namespace Vek
