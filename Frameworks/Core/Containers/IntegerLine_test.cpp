/*
 * Tests the interval set by its reports as well as by its contents. A recorder bound as the change
 * handler writes each report as text and mirrors the intervals by the tag it hands out, so a lost,
 * doubled or misdirected report shows up as a mismatch. The fixed cases compare exact report
 * sequences, emptying the recorder between steps. The last test runs random operations against a
 * plain set of integers, also at both ends of the 32-bit range.
 */
#include "Frameworks/Core/Containers/IntegerLine.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Vek {
namespace {

// Records every report as text and keeps a mirror of the intervals by tag, as
// the integer-line editor keeps one tree item per interval.
struct TRecorder {
    std::vector<std::string> Reports;
    std::map<std::uintptr_t, std::pair<int, int>> Mirror;
    // Starts at 1, since 0 marks an interval that has no tag yet.
    std::uintptr_t NextTag = 1;

    void OnChange(const TVfcIntegerInterval& it, std::uintptr_t& tag, TVfcInstanceState change)
    {
        // Indexed by the state itself, so the words must stand in the order of the enum's values.
        static const char* const names[] = {"unchanged", "created", "changed", "destroyed"};
        Reports.push_back(std::string(names[change]) + " " + std::to_string(it.Low) + ".." +
                          std::to_string(it.High));
        switch (change) {
        case vfcInstanceCreated:
            EXPECT_EQ(tag, 0u);
            // Written through the reference into the line's own interval, which brings the same
            // tag back with later changes.
            tag = NextTag++;
            Mirror[tag] = {it.Low, it.High};
            break;
        case vfcInstanceChanged:
            // Checked before the assignment below, which would quietly add an entry for an unknown
            // tag.
            EXPECT_TRUE(Mirror.count(tag));
            Mirror[tag] = {it.Low, it.High};
            break;
        case vfcInstanceDestroyed:
            // Erasing nothing would mean that an interval was destroyed twice or was never
            // reported as created.
            EXPECT_EQ(Mirror.erase(tag), 1u);
            tag = 0;
            break;
        default:
            ADD_FAILURE() << "unexpected change type";
        }
    }
    std::vector<std::string> Take() { return std::exchange(Reports, {}); }
};

class IntegerLine : public ::testing::Test {
protected:
    void SetUp() override { Init(0, 100); }
    void Init(int min, int max)
    {
        Line.Init(min, max);
        // Bound after Line.Init, which resets the handler.
        Line.OnChange = TVfcIntegerLineChange::Bind<&TRecorder::OnChange>(&Rec);
    }
    std::vector<std::pair<int, int>> Intervals() const
    {
        std::vector<std::pair<int, int>> out;
        // Entries from Count on are spare capacity and hold no valid intervals.
        for (int k = 0; k < Line.Count; ++k) out.emplace_back(Line.Intervals[k].Low, Line.Intervals[k].High);
        return out;
    }
    // The stored form holds and the handler's mirror matches it tag for tag.
    void CheckConsistent()
    {
        ASSERT_LE(Line.Count, static_cast<int>(Line.Intervals.size()));
        for (int k = 0; k < Line.Count; ++k) {
            const TVfcIntegerInterval& it = Line.Intervals[k];
            EXPECT_LE(it.Low, it.High);
            EXPECT_GE(it.Low, Line.Min);
            EXPECT_LE(it.High, Line.Max);
            if (k + 1 < Line.Count) {
                // At least one integer must lie between neighbours: 1..3 and 5..5 pass, as 4 < 5,
                // but 1..3 and 4..5 do not. The sum is widened because High + 1 would overflow at
                // the top of the int range.
                EXPECT_LT(static_cast<long long>(it.High) + 1, Line.Intervals[k + 1].Low) << "touching at " << k;
            }
            auto m = Rec.Mirror.find(it.Tag);
            ASSERT_NE(m, Rec.Mirror.end()) << "interval " << k << " has no live tag";
            EXPECT_EQ(m->second, std::make_pair(it.Low, it.High));
        }
        // Each interval has matched an entry above, so equal sizes mean that no entry of a
        // vanished interval is left over.
        EXPECT_EQ(Rec.Mirror.size(), static_cast<size_t>(Line.Count));
    }

    TRecorder Rec;
    TVfcIntegerLine Line;
};

using Reports = std::vector<std::string>;

TEST_F(IntegerLine, AddAndRemoveReportExactly)
{
    struct Step {
        bool add;
        int low, high;
        Reports reports;
    };
    // Each step works on the result of the one before. Adding 26..29 to 10..25 and 30..40 touches
    // both neighbours, so the first grows to 10..40 and the second is destroyed. Adding 55..91
    // overlaps 60..61, 70..80 and 90..92: the first takes the low end 55 and the last one's high
    // end 92, then the other two go, highest first.
    const Step steps[] = {
        {true, 10, 20, {"created 10..20"}},
        {true, 21, 25, {"changed 10..25"}},
        {true, 30, 40, {"created 30..40"}},
        {true, 26, 29, {"changed 10..40", "destroyed 30..40"}},
        {false, 15, 17, {"changed 10..14", "created 18..40"}},
        {false, 10, 14, {"destroyed 10..14"}},
        {true, 50, 50, {"created 50..50"}},
        {false, 50, 50, {"destroyed 50..50"}},
        // Nothing covered, nothing reported.
        {false, 60, 70, {}},
        {true, 18, 40, {}},
        {false, 200, 300, {}},
        // Trimming either end.
        {false, 18, 19, {"changed 20..40"}},
        {false, 39, 45, {"changed 20..38"}},
        // One call covering several intervals grows the first and drops the rest.
        {true, 60, 61, {"created 60..61"}},
        {true, 70, 80, {"created 70..80"}},
        {true, 90, 92, {"created 90..92"}},
        {true, 55, 91, {"changed 55..92", "destroyed 90..92", "destroyed 70..80"}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE((s.add ? "add " : "remove ") + std::to_string(s.low) + ".." + std::to_string(s.high));
        if (s.add)
            Line.AddInterval(s.low, s.high);
        else
            Line.RemoveInterval(s.low, s.high);
        EXPECT_EQ(Rec.Take(), s.reports);
        CheckConsistent();
    }
    EXPECT_EQ(Intervals(), (std::vector<std::pair<int, int>>{{20, 38}, {55, 92}}));
}

TEST_F(IntegerLine, ClampsToTheDomainAndClearsHighestFirst)
{
    Line.AddInterval(-5, 5);
    EXPECT_EQ(Rec.Take(), (Reports{"created 0..5"}));
    Line.AddInterval(101, 200);  // wholly outside
    Line.AddInterval(9, 3);      // empty
    EXPECT_TRUE(Rec.Take().empty());
    Line.AddInterval(20, 30);
    Line.AddInterval(95, 1000);
    EXPECT_EQ(Rec.Take(), (Reports{"created 20..30", "created 95..100"}));
    // Clamped to 0..100, the range covers all three intervals whole, so none is trimmed and they
    // go from the highest down.
    Line.RemoveInterval(0, 200);
    EXPECT_EQ(Rec.Take(), (Reports{"destroyed 95..100", "destroyed 20..30", "destroyed 0..5"}));
    EXPECT_EQ(Line.Count, 0);

    Line.AddInterval(1, 2);
    Line.AddInterval(4, 5);
    Rec.Take();
    Line.Clear();
    EXPECT_EQ(Rec.Take(), (Reports{"destroyed 4..5", "destroyed 1..2"}));
    // An empty line returns at once and reports nothing.
    Line.Clear();
    EXPECT_TRUE(Rec.Take().empty());
    CheckConsistent();
}

TEST_F(IntegerLine, SinglePointsJoinNeighbours)
{
    Line.AddInterval(1, 3);
    Line.AddInterval(7, 9);
    Rec.Take();
    // The integers 4 and 6 are still missing, so 5 touches neither neighbour and becomes an
    // interval of its own.
    Line.AddInterval(5, 5);
    EXPECT_EQ(Rec.Take(), (Reports{"created 5..5"}));
    // Touches 1..3 and 5..5 at once: the lower one is extended and keeps its tag, the upper one is
    // destroyed.
    Line.AddInterval(4, 4);
    EXPECT_EQ(Rec.Take(), (Reports{"changed 1..5", "destroyed 5..5"}));
    Line.AddInterval(6, 6);
    EXPECT_EQ(Rec.Take(), (Reports{"changed 1..9", "destroyed 7..9"}));
    CheckConsistent();

    // Removing one point at either end and in the middle of a run.
    Line.RemoveInterval(1, 1);
    Line.RemoveInterval(9, 9);
    // Splits 2..8: the existing interval shrinks to 2..4 and keeps its tag, while 6..8 is created
    // with a new one.
    Line.RemoveInterval(5, 5);
    EXPECT_EQ(Rec.Take(), (Reports{"changed 2..9", "changed 2..8", "changed 2..4", "created 6..8"}));
    // A single-point interval found through either of its equal boundaries.
    Line.AddInterval(20, 20);
    Line.AddInterval(30, 30);
    Rec.Take();
    // The boundaries are 2, 4, 6, 8, 20, 20, 30, 30. The search meets 20 at position 5, its High,
    // and 30 at position 6, its Low. RemoveInterval moves these to 4 and 7, so both points are
    // deleted whole instead of being trimmed.
    Line.RemoveInterval(20, 30);
    EXPECT_EQ(Rec.Take(), (Reports{"destroyed 30..30", "destroyed 20..20"}));
    CheckConsistent();
}

TEST_F(IntegerLine, ContainsAndIndexOf)
{
    EXPECT_FALSE(Line.Contains(0));
    EXPECT_EQ(Line.IndexOf(0), -1);
    Line.AddInterval(10, 20);
    Line.AddInterval(30, 30);
    Line.AddInterval(40, 50);
    struct Probe { int value; int index; };
    // Both ends of each interval and the values next to them, then values far outside the domain,
    // which lookups do not clamp.
    const Probe probes[] = {{9, -1}, {10, 0}, {15, 0}, {20, 0}, {21, -1}, {29, -1}, {30, 1},
                            {31, -1}, {40, 2}, {50, 2}, {51, -1}, {-1000, -1}, {1000, -1}};
    for (const Probe& p : probes) {
        EXPECT_EQ(Line.IndexOf(p.value), p.index) << p.value;
        EXPECT_EQ(Line.Contains(p.value), p.index >= 0) << p.value;
    }
}

TEST_F(IntegerLine, CopyDropsHandlerAndTags)
{
    Line.AddInterval(1, 5);
    Line.AddInterval(10, 12);
    TVfcIntegerLine copy;
    copy.Copy(Line);
    EXPECT_FALSE(copy.OnChange);
    EXPECT_EQ(copy.Min, 0);
    EXPECT_EQ(copy.Max, 100);
    EXPECT_EQ(copy.Count, 2);
    // The spare entries are copied too, so the capacity is the same.
    EXPECT_EQ(copy.Intervals.size(), Line.Intervals.size());
    for (const auto& it : copy.Intervals) EXPECT_EQ(it.Tag, 0u);
    Rec.Take();
    // Fills the gap between 1..5 and 10..12, leaving the copy with the single interval 1..12. The
    // original keeps its two, so they share no storage.
    copy.AddInterval(6, 9);  // no handler: nothing heard
    EXPECT_TRUE(Rec.Reports.empty());
    EXPECT_EQ(copy.Count, 1);
    EXPECT_EQ(Line.Count, 2);
}

TEST_F(IntegerLine, AssignReportsTheDifference)
{
    Line.AddInterval(1, 5);
    Line.AddInterval(10, 12);
    Line.AddInterval(20, 22);
    Rec.Take();

    TVfcIntegerLine source;
    // A wider domain than the line's own, so that the check of Max below can tell whether Assign
    // took it over.
    source.Init(0, 1000);
    source.AddInterval(1, 5);
    source.AddInterval(11, 12);
    Line.Assign(source);
    // The surplus third interval goes first. Then 10..12 becomes 11..12 in place, and the equal
    // 1..5 is not reported.
    EXPECT_EQ(Rec.Take(), (Reports{"destroyed 20..22", "changed 11..12"}));
    source.AddInterval(30, 31);
    source.AddInterval(40, 41);
    Line.Assign(source);
    EXPECT_EQ(Rec.Take(), (Reports{"created 30..31", "created 40..41"}));
    EXPECT_EQ(Line.Max, 100);  // the domain stays
    CheckConsistent();
}

// Random operations against a plain set of integers, with the handler's mirror
// checked after every step; includes the extremes of the 32-bit range.
TEST_F(IntegerLine, RandomOperationsMatchASet)
{
    struct Case { unsigned seed; int min, max; };
    // The last two domains touch INT_MAX and INT_MIN, where taking one step past an interval's end
    // could overflow an int.
    const Case cases[] = {{3, 0, 60}, {11, -40, 40}, {29, INT_MAX - 50, INT_MAX}, {31, INT_MIN, INT_MIN + 50}};
    for (const Case& c : cases) {
        SCOPED_TRACE("seed " + std::to_string(c.seed));
        // Line.Init drops the old intervals without reporting them, so the mirror must be emptied
        // as well.
        Rec = TRecorder{};
        Init(c.min, c.max);
        std::mt19937 rng(c.seed);
        const long long span = static_cast<long long>(c.max) - c.min;
        // Reaches five past either end of the domain, so clamping and ranges wholly outside it are
        // met too.
        std::uniform_int_distribution<long long> pick(-5, span + 5);
        std::set<long long> model;
        for (int step = 0; step < 3000; ++step) {
            long long a = c.min + pick(rng);
            long long b = a + static_cast<long long>(rng() % 8);
            // Most ranges hold at most eight integers; about one in five may be as long as the
            // whole domain.
            if (rng() % 5 == 0) b = a + static_cast<long long>(rng() % (span + 1));
            // Near the extremes a and b can leave the int range, for example INT_MIN - 5.
            auto lo = static_cast<int>(std::clamp<long long>(a, INT_MIN, INT_MAX));
            auto hi = static_cast<int>(std::clamp<long long>(b, INT_MIN, INT_MAX));
            const bool add = rng() % 2 == 0;
            if (add)
                Line.AddInterval(lo, hi);
            else
                Line.RemoveInterval(lo, hi);
            // The model takes only the part inside the domain, as the line does. The counter is
            // wider than int because it must step past INT_MAX to end the loop.
            for (long long v = std::max<long long>(lo, c.min); v <= std::min<long long>(hi, c.max); ++v) {
                if (add)
                    model.insert(v);
                else
                    model.erase(v);
            }
            if (step == 1500) Line.Clear(), model.clear();
            CheckConsistent();
            // An ASSERT inside CheckConsistent leaves only that helper, so the test has to stop by
            // itself.
            if (HasFailure()) return;
        }
        // The model is compared once per case, after the last step; the checks within the loop
        // cover the stored form and the mirror.
        for (long long v = c.min; v <= c.max; ++v)
            ASSERT_EQ(Line.Contains(static_cast<int>(v)), model.count(v) == 1) << v;
    }
}

} // namespace
} // namespace Vek
