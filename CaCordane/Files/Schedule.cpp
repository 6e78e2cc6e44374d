#include "CaCordane/Files/Schedule.h"

#include "Native/Cordane/Application/Cordane.h"

namespace Vek {

namespace {

constexpr TVfhCaFileField kWeek[] = {
    VfhField("Monday", "Schedule"),   VfhField("Tuesday", "Schedule"), VfhField("Wednesday", "Schedule"),
    VfhField("Thursday", "Schedule"), VfhField("Friday", "Schedule"),  VfhField("Saturday", "Schedule"),
    VfhField("Sunday", "Schedule"),
};

constexpr TVfhCaFileField kWeek2[] = {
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

void TVfhCaCordaneFileBlockSchedule::WriteBody(TVfhCaFileBytes& buffer, size_t& position)
{
    TVfhCaFileRecord(*this, GetClient()).Write(&VfhCordaneFilePanel(GetDevice()), kWeek, buffer, position);
}

void TVfhCaCordaneFileBlockSchedule::ReadBody(const TVfhCaFileBytes& bytes, size_t& position, size_t)
{
    TVfhCordaneSchedule* schedule = ScheduleOf(GetDevice());
    TVfhCaFileRecord(*this, GetClient()).Read(&VfhCordaneFilePanel(GetDevice()), kWeek, bytes, position);
    GetClient().UpdateInstance(schedule);
}

void TVfhCaCordaneFileBlockSchedule2::WriteBody(TVfhCaFileBytes& buffer, size_t& position)
{
    TVfhCaCordaneFileBlockSchedule::WriteBody(buffer, position);
    TVfhCaFileRecord(*this, GetClient()).Write(&VfhCordaneFilePanel(GetDevice()), kWeek2, buffer, position);
}

void TVfhCaCordaneFileBlockSchedule2::ReadBody(const TVfhCaFileBytes& bytes, size_t& position, size_t length)
{
    TVfhCaCordaneFileBlockSchedule::ReadBody(bytes, position, length);
    TVfhCordaneSchedule* schedule = ScheduleOf(GetDevice());
    TVfhCaFileRecord(*this, GetClient()).Read(&VfhCordaneFilePanel(GetDevice()), kWeek2, bytes, position);
    GetClient().UpdateInstance(schedule);
}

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
