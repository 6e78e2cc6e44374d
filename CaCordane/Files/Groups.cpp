/*
 * Gives both versions of the groups block their record layout from one table, version 2 taking a
 * prefix of what version 4 takes whole.
 */
#include "CaCordane/Files/Groups.h"

namespace Vek {

namespace {

// Version 2 is the first four fields.
constexpr TVfhCaFileField kGroup[] = {
    VfhField("Account"),
    VfhField("EnterTimeout"),
    VfhField("ExitTimeout"),
    VfhField("FireDelayedZoneTimeout"),
    VfhReserved(),
    VfhField("AutomaticArmEnabled"),
    VfhField("AutomaticArmTime"),
    VfhField("AutomaticDisarmEnabled"),
    VfhField("AutomaticDisarmTime"),
};

} // namespace

// Entries added after the fourth leave these records unchanged; one inserted earlier shifts them.
TVfhCaFileFields TVfhCaCordaneFileBlockGroups2::GetGroupFields() const { return TVfhCaFileFields(kGroup).first(4); }

TVfhCaFileFields TVfhCaCordaneFileBlockGroups4::GetGroupFields() const { return kGroup; }

} // namespace Vek
