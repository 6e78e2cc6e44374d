// The Cordane memory image generator: the shared generator over the Cordane
// image, with the records only Cordane panels have written by its hooks.
#include <algorithm>
#include <string>
#include <utility>

#include "Application/PanelImageGenerator.h"
#include "CaCordane/IO.h"
#include "CaCordane/IOCommon.h"

namespace Vek {

namespace VfhCordaneIO {

namespace {

using namespace VfhCordaneImage;

// A negative duration wraps to a huge unsigned number, which the 1440 limit in WriteGroup then
// catches.
std::uint32_t Minutes(const TVfcDuration& d) { return std::uint32_t(d.ToInt64(TVfcDurationUnits::Minutes)); }

// The same field in both communicator blocks.
template <class Write>
void BothBlocks(Write&& write)
{
    for (std::uint32_t block = 1; block <= Communicators.Count; ++block) write(Communicators.Record(block));
}

// A holiday record a read takes: a day and a month, neither 0 nor FF.
bool HolidayStands(const TVfhImageReader& image, std::uint32_t n)
{
    const std::uint32_t day = image.Get(Holidays.Field(n, HolidayRecord::Day));
    const std::uint32_t month = image.Get(Holidays.Field(n, HolidayRecord::Month));
    return day != 0 && day != 0xFF && month != 0 && month != 0xFF;
}

// Works in two passes: holidays the image has but the model lacks are reset first, then the
// model's are written. It reads the image as well as writing it, so the image must already be
// filled when this runs.
void WriteHolidays(TVfcStorageAbstractClient* client, TVfhCordane* panel, const TVfhImageWriter& image)
{
    if (!panel->Schedule) return;
    const auto holidays =
        Select<TVfhCordaneScheduleHoliday>(client, [&](auto* h) { return h->Schedule == panel->Schedule; });
    // A holiday the panel's image holds and the model lacks goes as a new
    // panel has its record.
    const auto factory = FactoryImage();
    // With holidays 1 and 2 in the image and only 2 in the model, record 1 gets its factory bytes
    // and record 2 is left for the loop below. A record that holds no valid date is not touched.
    for (std::uint32_t n = 1; n <= Holidays.Count; ++n) {
        if (std::any_of(holidays.begin(), holidays.end(), [&](auto* h) { return h->Id == std::int32_t(n); }) ||
            !HolidayStands(image, n))
            continue;
        // The whole record is copied, so bytes other than the day and month return to their
        // factory values too.
        const auto from = TVfhImageReader(factory).Bytes(Holidays.Whole(n));
        std::copy(from.begin(), from.end(), image.Bytes(Holidays.Whole(n)).begin());
    }
    for (auto* holiday : holidays) {
        // The lower bound is tested on the signed number, before the cast, so 0 and negative
        // numbers fail here instead of addressing another record.
        VFH_CORDANE_CHECK(holiday->Id >= 1 && std::uint32_t(holiday->Id) <= Holidays.Count);
        const std::uint32_t n = std::uint32_t(holiday->Id);
        image.Set(Holidays.Field(n, HolidayRecord::Day), holiday->Day);
        image.Set(Holidays.Field(n, HolidayRecord::Month), holiday->Month);
    }
}

void WriteSchedule(TVfhCordane* panel, const TVfhImageWriter& image)
{
    auto* s = panel->Schedule;
    // Without a schedule the image keeps the values it already had.
    if (!s) return;
    namespace H = HeaderField;
    image.Put(H::Sunday, s->Sunday);
    // Sunday has a field of its own; the other days are numbered from 1, so the array must run
    // from Monday, d = 0 and Weekday(1), to Saturday, d = 5 and Weekday(6).
    const bool days[] = {s->Monday, s->Tuesday, s->Wednesday, s->Thursday, s->Friday, s->Saturday};
    for (std::uint32_t d = 0; d < 6; ++d) image.Put(H::Weekday(d + 1), days[d]);
    image.Put(H::EnableUserEditingOfTime, s->EnableUserEditingOfTime);
    image.Put(H::EnableUserEditingOfSchedules, s->EnableUserEditingOfSchedules);
    image.Put(H::EnableUserEditingOfTimeout, s->EnableUserEditingOfTimeout);
    image.Set(H::ExitTimeoutBeforeAutoArm, Minutes(s->ExitTimeoutBeforeAutoArm));
    image.Set(H::ArmDelay, Minutes(s->ArmDelay));
}

void WriteLine(TVfhCordane* panel, const TVfhImageWriter& image)
{
    TVfhCordaneLine* line = panel->Line;
    if (!line) return;
    namespace C = CommunicatorBlock;
    image.Put(HeaderField::LineEnabled, line->Enabled);
    // The period is split over two header fields: 90 minutes become 1 hour and 30 minutes.
    const std::uint32_t minutes = Minutes(line->TestPeriod);
    image.Set(HeaderField::LineTestHours, minutes / 60);
    image.Set(HeaderField::LineTestMinutes, minutes % 60);
    // The header holds the fields above once, while these are repeated in each communicator block
    // and must be the same in both.
    BothBlocks([&](std::uint32_t block) {
        image.Put(C::DialType.At(block), line->DialType == 1);
        image.Put(C::LineControl.At(block), line->LineControl);
        image.Put(C::SendSerialNumber.At(block), line->SendSerialNumber);
        image.Put(C::SystemEventsByGsmOnly.At(block), line->SystemEventsByGsmOnly);
        image.Put(C::PstnAfterGsm.At(block), line->PstnAfterGsm);
        // Both flags are written for each delivery byte, so choosing one protocol also clears the
        // other: protocol 2 gives false, then true, and a value other than 1 or 2 clears both.
        for (auto [byte, protocol] : {std::pair{C::AlarmDelivery, line->AlarmProtocol},
                                      std::pair{C::NonAlarmDelivery, line->NonAlarmProtocol}}) {
            image.Put(C::LineBell110(byte).At(block), protocol == 1);
            image.Put(C::LineDtmf(byte).At(block), protocol == 2);
        }
    });
}

} // namespace

void TCordaneImage::WriteGroup(TVfhCordaneGroup* group, std::uint32_t n, const TVfhImageWriter& image)
{
    // Both times are converted and checked before the first write, so a time out of range leaves
    // this group's record as it was.
    const std::uint32_t arm = Minutes(group->AutomaticArmTime);
    // The limit is inclusive: 1440 is stored as 24 hours and 0 minutes, 1439 as 23 and 59.
    VFH_CORDANE_CHECK(arm <= 1440);
    const std::uint32_t disarm = Minutes(group->AutomaticDisarmTime);
    VFH_CORDANE_CHECK(disarm <= 1440);
    namespace A = GroupAutomaticRecord;
    image.Put(GroupsAutomatic.Field(n, A::ArmEnabled), group->AutomaticArmEnabled);
    image.Put(GroupsAutomatic.Field(n, A::DisarmEnabled), group->AutomaticDisarmEnabled);
    image.Set(GroupsAutomatic.Field(n, A::ArmMinutes), arm % 60);
    image.Set(GroupsAutomatic.Field(n, A::ArmHours), arm / 60);
    image.Set(GroupsAutomatic.Field(n, A::DisarmMinutes), disarm % 60);
    image.Set(GroupsAutomatic.Field(n, A::DisarmHours), disarm / 60);
}

// Blanking has to come first, since it covers the whole number table of each block and would erase
// numbers already written. Each number then goes into both blocks at the position given by its Id,
// so gaps between the numbers stay blank.
void TCordaneImage::WritePhoneNumbers(TVfcStorageAbstractClient* client, TVfhCordane* panel,
                                      const TVfhImageWriter& image)
{
    namespace C = CommunicatorBlock;
    // A line number the model lacks is blanked like the other numbers.
    BothBlocks([&](std::uint32_t block) {
        image.Fill(VfhImageField::Set(block + C::LineNumbers.Offset, C::LineNumbers.Size()), 0xFF);
    });
    for (auto* number : Select<TVfhCordanePhoneNumberLine>(client, [&](auto* p) { return p->Device == panel; })) {
        // Checked before the Id is used as a position, as a number past the table would land in
        // other fields of the block.
        VFH_CORDANE_CHECK(number->Id >= 1 && std::uint32_t(number->Id) <= C::LineNumbers.Count);
        const std::uint32_t n = std::uint32_t(number->Id);
        BothBlocks([&](std::uint32_t block) {
            image.SetPhone(C::LineNumbers.Field(n, C::Number8).At(block), number->Number);
            image.Put(C::LinePriority(n).At(block), number->EnableAlarmMessagesPriority);
        });
    }
}

// Each part does nothing when the panel lacks its object: no schedule skips the holidays as well,
// no line skips the line settings.
void TCordaneImage::WriteFamily(TVfcStorageAbstractClient* client, TVfhCordane* panel, const TVfhImageWriter& image)
{
    WriteHolidays(client, panel, image);
    WriteSchedule(panel, image);
    WriteLine(panel, image);
}

} // namespace VfhCordaneIO

// The shared generator does the work and calls the TCordaneImage hooks above for the records
// particular to this family.
void TVfhCordaneIOMemorymapGenerator::Generate(TVfcStorageAbstractClient* client, TVfhCordane* panel,
                                               std::span<std::uint8_t> image)
{
    TVfhPanelImageGeneratorT<TVfhCordaneTraits, VfhCordaneIO::TCordaneImage>::Generate(client, panel, image);
}

} // namespace Vek
