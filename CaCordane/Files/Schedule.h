#pragma once
// Cordane file blocks of the panel's weekly arming schedule and its holidays.
#include "CaCordane/Files/Files.h"

namespace Vek {

#define VFH_CORDANE_FILES_SCHEDULE "Vek.Hardware.CaCordane.Files.Schedule"

// The working days of the week.
class TVfhCaCordaneFileBlockSchedule : public TVfhCaFileBlockDeviceRecord {
    VEK_CLASS_IN(TVfhCaCordaneFileBlockSchedule, TVfhCaFileBlock, VFH_CORDANE_FILES_SCHEDULE)
public:
    using TVfhCaFileBlockDeviceRecord::TVfhCaFileBlockDeviceRecord;

protected:
    TVfhCaFileFields GetFields() const override;
};

// The same, then the arming delay, the users' editing rights and the exit
// timeout before automatic arming.
class TVfhCaCordaneFileBlockSchedule2 : public TVfhCaCordaneFileBlockSchedule {
    VEK_CLASS_IN(TVfhCaCordaneFileBlockSchedule2, TVfhCaCordaneFileBlockSchedule, VFH_CORDANE_FILES_SCHEDULE)
public:
    using TVfhCaCordaneFileBlockSchedule::TVfhCaCordaneFileBlockSchedule;

protected:
    TVfhCaFileFields GetFields() const override;
};

// The schedule's holidays, replaced by the file's.
class TVfhCaCordaneFileBlockScheduleHolidays : public TVfhCaFileBlockCycleWithReplace {
    VEK_CLASS_IN(TVfhCaCordaneFileBlockScheduleHolidays, TVfhCaFileBlockCycleWithReplace, VFH_CORDANE_FILES_SCHEDULE)
public:
    using TVfhCaFileBlockCycleWithReplace::TVfhCaFileBlockCycleWithReplace;

protected:
    void GetSelection(const ClassInfo*& instanceClass, TVfcInstanceFilter*& filter, std::string& order) override;
    void ReadRecord(const TVfhCaFileBytes& bytes, size_t& position) override;
    void WriteRecord(TObject* instance, TVfhCaFileBytes& buffer, size_t& position) override;
};

#undef VFH_CORDANE_FILES_SCHEDULE

} // namespace Vek
