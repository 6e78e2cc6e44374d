#pragma once
#include "Frameworks/Core/Containers/Notification.h"
#include "Frameworks/Core/Rtl/Delegate.h"

#include <cstdint>
#include <vector>

namespace Vek {

struct TVfcIntegerInterval {
    std::int32_t Low = 0;
    std::int32_t High = 0;
    // Belongs to the change handler (the editor keeps its tree item here); 0 when made.
    std::uintptr_t Tag = 0;
};

using TVfcIntegerIntervalDynArray = std::vector<TVfcIntegerInterval>;

// Hears every interval that is created, changed or destroyed. The tag may be
// rewritten; a destroyed interval comes as a copy whose tag the handler releases.
using TVfcIntegerLineChange =
    Delegate<void(const TVfcIntegerInterval& interval, std::uintptr_t& tag, TVfcInstanceState change)>;

// A set of integers kept as sorted, disjoint, non-adjacent closed intervals
// inside the domain Min..Max (1..3 and 4..5 are stored as 1..5).
struct TVfcIntegerLine {
    std::int32_t Min = 0;
    std::int32_t Max = 0;
    // Its length is the capacity; the first Count entries are in use.
    TVfcIntegerIntervalDynArray Intervals;
    std::int32_t Count = 0;
    TVfcIntegerLineChange OnChange;

    void Init(std::int32_t min, std::int32_t max);
    void AddInterval(std::int32_t low, std::int32_t high);
    void RemoveInterval(std::int32_t low, std::int32_t high);
    void Clear();
    bool Contains(std::int32_t value) const;
    // Index of the interval holding value, -1 when none.
    std::int32_t IndexOf(std::int32_t value) const;
    // Domain and intervals without notifications; no handler, every tag 0.
    void Copy(const TVfcIntegerLine& source);
    // Makes the intervals equal to the source's, reporting each change; the
    // domain, the handler and the capacity stay this line's own.
    void Assign(const TVfcIntegerLine& source);

private:
    // Binary search over the boundaries Low[0], High[0], Low[1], ...: pos is a
    // boundary equal to value (found) or the number of boundaries below it.
    void Search(std::int32_t value, std::int32_t& pos, bool& found) const;
    // Inside: index holds value; outside: index is where it would be inserted.
    void Locate(std::int32_t value, std::int32_t& index, bool& inside) const;
    std::int32_t Boundary(std::int32_t pos) const
    {
        const TVfcIntegerInterval& it = Intervals[static_cast<std::size_t>(pos / 2)];
        return (pos & 1) ? it.High : it.Low;
    }
    TVfcIntegerInterval& At(std::int32_t index) { return Intervals[static_cast<std::size_t>(index)]; }
    void Notify(TVfcIntegerInterval& interval, TVfcInstanceState change)
    {
        if (OnChange) OnChange(interval, interval.Tag, change);
    }
    bool ClampToLimits(std::int32_t& low, std::int32_t& high) const;
    void InsertAt(std::int32_t index, std::int32_t low, std::int32_t high);
    void DeleteRange(std::int32_t first, std::int32_t last);
};

} // namespace Vek
