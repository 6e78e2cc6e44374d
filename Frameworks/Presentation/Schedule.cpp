/*
 * Registers schedules, their time intervals and the event that reports an edit, and answers what
 * an interval lies inside. The link runs upwards: an interval points to its schedule, which holds
 * no list of intervals.
 */
#include "Frameworks/Presentation/Schedule.h"

namespace Vek {

void TVfpSchedule::RegisterAttributes(TVfcMetadataClass* c)
{
    VfpAttribute<&TVfpSchedule::ReadOnly>(*c, "ReadOnly");
    VfpAttribute<&TVfpSchedule::Period>(*c, "Period");
    VfpAttribute<&TVfpSchedule::ScheduleType>(*c, "ScheduleType");
}
VFP_REGISTER(TVfpSchedule, 0)

bool TVfpScheduleInterval::IsChildOf(const TObject* object) const
{
    // An interval without a schedule is inside nothing; otherwise the question passes on to the
    // schedule's own ancestors.
    return Schedule && (Schedule == object || Schedule->IsChildOf(object));
}

void TVfpScheduleInterval::RegisterAttributes(TVfcMetadataClass* c)
{
    VfpReference<&TVfpScheduleInterval::Schedule>(*c, "Schedule", vfcRefCascadeUp);
    // The accessor is named because the field is a plain double: 1.5 means noon on the second
    // line.
    VfpAttribute<&TVfpScheduleInterval::Start>(*c, "Start", TVfcDataAccessorDateTime::Class());
    VfpAttribute<&TVfpScheduleInterval::Finish>(*c, "Finish", TVfcDataAccessorDateTime::Class());
}
VFP_REGISTER(TVfpScheduleInterval, 0)

void TVfpScheduleChangeEvent::RegisterAttributes(TVfcMetadataClass* c)
{
    VfpAttribute<&TVfpScheduleChangeEvent::Mode>(*c, "Mode");
    VfpAttribute<&TVfpScheduleChangeEvent::Action>(*c, "Action");
    VfpAttribute<&TVfpScheduleChangeEvent::Start>(*c, "Start", TVfcDataAccessorDateTime::Class());
    VfpAttribute<&TVfpScheduleChangeEvent::Finish>(*c, "Finish", TVfcDataAccessorDateTime::Class());
}
VFP_REGISTER(TVfpScheduleChangeEvent, 0)

} // namespace Vek
