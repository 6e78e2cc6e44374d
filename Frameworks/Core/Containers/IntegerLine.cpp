#include "Frameworks/Core/Containers/IntegerLine.h"

#include <algorithm>

namespace Vek {

namespace {
constexpr std::int32_t InitialCapacity = 16;
}

void TVfcIntegerLine::Init(std::int32_t min, std::int32_t max)
{
    Min = min;
    Max = max;
    Intervals.assign(InitialCapacity, TVfcIntegerInterval{});
    Count = 0;
    OnChange = {};
}

void TVfcIntegerLine::Search(std::int32_t value, std::int32_t& pos, bool& found) const
{
    if (Count == 0) {
        pos = 0;
        found = false;
        return;
    }
    std::int32_t lo = 0;
    std::int32_t hi = 2 * Count - 1;
    while (hi > lo) {
        const std::int32_t mid = (lo + hi) / 2;
        const std::int32_t b = Boundary(mid);
        if (b == value) {
            pos = mid;
            found = true;
            return;
        }
        if (b > value)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    const std::int32_t b = Boundary(lo);
    found = b == value;
    pos = b < value ? lo + 1 : lo;
}

void TVfcIntegerLine::Locate(std::int32_t value, std::int32_t& index, bool& inside) const
{
    std::int32_t pos = 0;
    bool found = false;
    Search(value, pos, found);
    inside = found || (pos & 1) != 0;
    index = pos / 2;
}

bool TVfcIntegerLine::Contains(std::int32_t value) const
{
    std::int32_t index = 0;
    bool inside = false;
    Locate(value, index, inside);
    return inside;
}

std::int32_t TVfcIntegerLine::IndexOf(std::int32_t value) const
{
    std::int32_t index = 0;
    bool inside = false;
    Locate(value, index, inside);
    return inside ? index : -1;
}

bool TVfcIntegerLine::ClampToLimits(std::int32_t& low, std::int32_t& high) const
{
    low = std::max(low, Min);
    high = std::min(high, Max);
    return low <= high;
}

void TVfcIntegerLine::InsertAt(std::int32_t index, std::int32_t low, std::int32_t high)
{
    if (Count == static_cast<std::int32_t>(Intervals.size()))
        Intervals.resize(Intervals.empty() ? InitialCapacity : Intervals.size() * 2);
    for (std::int32_t k = Count; k > index; --k) At(k) = At(k - 1);
    At(index) = TVfcIntegerInterval{low, high, 0};
    ++Count;
    Notify(At(index), vfcInstanceCreated);
}

void TVfcIntegerLine::DeleteRange(std::int32_t first, std::int32_t last)
{
    if (last < first) return;
    const auto b = Intervals.begin();
    TVfcIntegerIntervalDynArray removed(b + first, b + last + 1);
    const std::int32_t n = last - first + 1;
    for (std::int32_t k = first; k + n < Count; ++k) At(k) = At(k + n);
    Count -= n;
    for (auto it = removed.rbegin(); it != removed.rend(); ++it) Notify(*it, vfcInstanceDestroyed);
}

void TVfcIntegerLine::AddInterval(std::int32_t low, std::int32_t high)
{
    if (!ClampToLimits(low, high)) return;

    std::int32_t i = 0;
    bool joinLow = false;
    Locate(low, i, joinLow);
    if (i > 0 && static_cast<std::int64_t>(At(i - 1).High) + 1 == low) {
        joinLow = true;
        --i;
    }
    std::int32_t j = 0;
    bool joinHigh = false;
    Locate(high, j, joinHigh);
    if (j < Count && At(j).Low == static_cast<std::int64_t>(high) + 1) joinHigh = true;

    if (!joinLow && !joinHigh && i == j) {
        InsertAt(i, low, high);
        return;
    }
    if (joinLow) low = At(i).Low;
    if (joinHigh) high = At(j).High;
    TVfcIntegerInterval& target = At(i);
    if (target.Low != low || target.High != high) {
        target.Low = low;
        target.High = high;
        Notify(target, vfcInstanceChanged);
    }
    DeleteRange(i + 1, joinHigh ? j : j - 1);
}

void TVfcIntegerLine::RemoveInterval(std::int32_t low, std::int32_t high)
{
    if (!ClampToLimits(low, high)) return;

    std::int32_t e = 0;
    bool found = false;
    Search(low, e, found);
    const std::int32_t i = e / 2;
    // A one-point interval has two equal boundaries; start at its Low.
    if ((e & 1) && found && At(i).Low == At(i).High) --e;
    const bool cutLeft = (e & 1) != 0;

    std::int32_t f = 0;
    bool found2 = false;
    Search(high, f, found2);
    const std::int32_t j = f / 2;
    // ... and end at its High.
    if (!(f & 1) && found2 && At(j).Low == At(j).High) ++f;
    const bool fOdd = (f & 1) != 0;
    const bool cutRight = fOdd != found2;
    const bool keepJ = !(fOdd && found2);

    if (cutLeft && cutRight && i == j) {
        // The range lies strictly inside one interval: split it.
        const std::int32_t oldHigh = At(i).High;
        At(i).High = low - 1;
        Notify(At(i), vfcInstanceChanged);
        InsertAt(i + 1, high + 1, oldHigh);
        return;
    }
    if (cutLeft) {
        At(i).High = low - 1;
        Notify(At(i), vfcInstanceChanged);
    }
    if (cutRight) {
        At(j).Low = high + 1;
        Notify(At(j), vfcInstanceChanged);
    }
    DeleteRange(cutLeft ? i + 1 : i, keepJ ? j - 1 : j);
}

void TVfcIntegerLine::Clear()
{
    if (Count == 0) return;
    if (!OnChange) {
        Count = 0;
        return;
    }
    TVfcIntegerIntervalDynArray removed(Intervals.begin(), Intervals.begin() + Count);
    Count = 0;
    for (auto it = removed.rbegin(); it != removed.rend(); ++it) Notify(*it, vfcInstanceDestroyed);
}

void TVfcIntegerLine::Copy(const TVfcIntegerLine& source)
{
    Min = source.Min;
    Max = source.Max;
    Intervals = source.Intervals;
    Count = source.Count;
    OnChange = {};
    for (TVfcIntegerInterval& it : Intervals) it.Tag = 0;
}

void TVfcIntegerLine::Assign(const TVfcIntegerLine& source)
{
    if (&source == this) return;
    // A listener keeps the intervals by their low ends, and each change is
    // told as it is made: no interval may be told a low end another still
    // has. The intervals the source lacks go first; then those whose low end
    // moves down, lowest first (the ones below hold the source's lower ends
    // by then, or lower ones of their own), and those whose low end moves
    // up, highest first (the ones above hold the source's higher ends).
    // In place, a line that lost its first interval told the second's low
    // end to the first while the second still held it.
    DeleteRange(source.Count, Count - 1);
    const std::int32_t common = std::min(Count, source.Count);
    auto take = [&](std::int32_t k) {
        const TVfcIntegerInterval& s = source.Intervals[static_cast<std::size_t>(k)];
        TVfcIntegerInterval& d = At(k);
        if (d.Low == s.Low && d.High == s.High) return;
        d.Low = s.Low;
        d.High = s.High;
        Notify(d, vfcInstanceChanged);
    };
    for (std::int32_t k = 0; k < common; ++k)
        if (source.Intervals[static_cast<std::size_t>(k)].Low <= At(k).Low) take(k);
    for (std::int32_t k = common; k-- > 0;)
        if (source.Intervals[static_cast<std::size_t>(k)].Low > At(k).Low) take(k);
    for (std::int32_t k = Count; k < source.Count; ++k) {
        const TVfcIntegerInterval& s = source.Intervals[static_cast<std::size_t>(k)];
        InsertAt(k, s.Low, s.High);
    }
}

} // namespace Vek
