#pragma once
// Schedules of day lines with time intervals (unit Vek.Presentation.Schedule).
// Times are day counts: the whole part is the 0-based line, the fraction the
// time of day.
#include <cstdint>

#include "Frameworks/Presentation/Events.h"

namespace Vek {

class TVfpSchedule : public TVfpControl {
    VEK_CLASS_IN(TVfpSchedule, TVfpControl, "Vek.Presentation.Schedule")
    VFP_METADATA
public:
    // Weekdays: lines named Monday first; otherwise numbered from 1.
    enum : std::uint8_t { Weekdays = 0 };

    bool ReadOnly = false;
    // Number of day lines.
    std::int32_t Period = 0;
    std::uint8_t ScheduleType = Weekdays;
};

class TVfpScheduleInterval : public TVfpObject {
    VEK_CLASS_IN(TVfpScheduleInterval, TVfpObject, "Vek.Presentation.Schedule")
    VFP_METADATA
public:
    TVfpSchedule* Schedule = nullptr;
    double Start = 0;
    double Finish = 0;

    bool IsChildOf(const TObject* object) const override;
};

// Sender is the schedule.
class TVfpScheduleChangeEvent : public TVfpEvent {
    VEK_CLASS_IN(TVfpScheduleChangeEvent, TVfpEvent, "Vek.Presentation.Schedule")
    VFP_METADATA
public:
    enum : std::uint8_t { Mark = 0, Clear = 1 };
    enum : std::uint8_t { AreaEdit = 1 };

    TVfpScheduleChangeEvent() = default;
    TVfpScheduleChangeEvent(TVfpSchedule* schedule, std::uint8_t action, double start, double finish,
                            std::uint8_t mode)
        : TVfpEvent(schedule), Mode(mode), Action(action), Start(start), Finish(finish)
    {
    }

    std::uint8_t Mode = 0;
    std::uint8_t Action = Mark;
    double Start = 0;
    double Finish = 0;
};

} // namespace Vek
