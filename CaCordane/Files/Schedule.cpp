#include "CaCordane/Files/Schedule.h"

#include "Native/Cordane/Application/Cordane.h"

namespace Vek {

namespace {

// The working days; version 2 appends the arming delay, the users' editing
// rights and the exit timeout before automatic arming.
constexpr TVfhCaFileField kWeek[] = {
    VfhField("Monday", "Schedule"),   VfhField("Tuesday", "Schedule"), VfhField("Wednesday", "Schedule"),
    VfhField("Thursday", "Schedule"), VfhField("Friday", "Schedule"),  VfhField("Saturday", "Schedule"),
    VfhField("Sunday", "Schedule"),
    VfhField("ArmDelay", "Schedule"),
    VfhField("EnableUserEditingOfSchedules", "Schedule"),
    VfhField("EnableUserEditingOfTime", "Schedule"),
    VfhField("EnableUserEditingOfTimeout", "Schedule"),
    VfhField("ExitTimeoutBeforeAutoArm", "Schedule"),
};

constexpr TVfhCaFileField kHoliday[] = {VfhField("Id"), VfhField("Day"), VfhField("Month")};

TVfhCordaneSchedule* ScheduleOf(TVfhNativeDevice& device)
{
    TVfhCordaneSchedule* schedule = VfhCordaneFilePanel(device).Schedule;
    // A panel always owns its schedule; a store without one cannot take the block.
    if (!schedule) throw EVfhCaFileUnknownFormat();
    return schedule;
}

} // namespace

TVfhCaFileFields TVfhCaCordaneFileBlockSchedule::GetFields() const { return TVfhCaFileFields(kWeek).first(7); }

TVfhCaFileFields TVfhCaCordaneFileBlockSchedule2::GetFields() const { return kWeek; }

void TVfhCaCordaneFileBlockScheduleHolidays::GetSelection(const ClassInfo*& instanceClass,
                                                          TVfcInstanceFilter*& filter, std::string& order)
{
    instanceClass = &TVfhCordaneScheduleHoliday::StaticClassInfo();
    const TVfhCordaneSchedule* schedule = VfhCordaneFilePanel(GetDevice()).Schedule;
    filter = new TVfhCaFileFilter(
        [schedule](TObject* o) { return static_cast<TVfhCordaneScheduleHoliday*>(o)->Schedule == schedule; });
    order = "Id";
}

void TVfhCaCordaneFileBlockScheduleHolidays::WriteRecord(TObject* instance, TVfhCaFileBytes& buffer,
                                                         size_t& position)
{
    TVfhCaFileRecord(*this, GetClient()).Write(instance, kHoliday, buffer, position);
}

void TVfhCaCordaneFileBlockScheduleHolidays::ReadRecord(const TVfhCaFileBytes& bytes, size_t& position)
{
    TVfcStorageAbstractClient& client = GetClient();
    const std::int32_t id = ReadInteger(bytes, position);
    TVfhCordaneScheduleHoliday* holiday =
        client.AddInstance(std::make_unique<TVfhCordaneScheduleHoliday>(id, ScheduleOf(GetDevice())));
    // The month after the day: a month shorter than the day's takes its last day.
    TVfhCaFileRecord(*this, client).Read(holiday, TVfhCaFileFields(kHoliday).subspan(1), bytes, position);
    client.UpdateInstance(holiday);
}

} // namespace Vek
