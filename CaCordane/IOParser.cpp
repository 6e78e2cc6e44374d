// The Cordane memory image parser: the shared parser over the Cordane image,
// with the records only Cordane panels have read by its hooks.
#include <string>

#include "Application/PanelImageParser.h"
#include "CaCordane/IO.h"
#include "CaCordane/IOCommon.h"

namespace Vek {

namespace VfhCordaneIO {

namespace {

using namespace VfhCordaneImage;

// Narrows to 16 bits before building the duration. Hours and minutes held as bytes cannot overflow
// it: 255 * 60 + 255 is 15555.
TVfcDuration Minutes(std::uint32_t n) { return MakeDuration(std::uint16_t(n), TVfcDurationUnits::Minutes); }

// The protocol is held as two separate bits in the given byte of the block. DTMF is tested first,
// so it wins when both bits are set, and with neither set the result is 0.
std::uint8_t LineProtocol(const TVfhImageReader& image, std::uint32_t byte, std::uint32_t block)
{
    namespace B = CommunicatorBlock;
    if (image.Test(B::LineDtmf(byte).At(block))) return 2;
    if (image.Test(B::LineBell110(byte).At(block))) return 1;
    return 0;
}

void ReadLine(TVfcStorageAbstractClient* client, TVfhCordane* panel, const TVfhImageReader& image)
{
    TVfhCordaneLine* line = panel->Line;
    if (!line) return;
    namespace B = CommunicatorBlock;
    // The phone line's settings sit in the first communicator block, so record 1 is the base for
    // the block fields below, while the enabled flag and the test period come from the header.
    const std::uint32_t block = Communicators.Record(1);
    line->Enabled = image.Test(HeaderField::LineEnabled);
    line->TestPeriod = Minutes(image.Get(HeaderField::LineTestHours) * 60 + image.Get(HeaderField::LineTestMinutes));
    line->DialType = image.Test(B::DialType.At(block)) ? 1 : 0;
    line->LineControl = image.Test(B::LineControl.At(block));
    line->SendSerialNumber = image.Test(B::SendSerialNumber.At(block));
    line->SystemEventsByGsmOnly = image.Test(B::SystemEventsByGsmOnly.At(block));
    line->PstnAfterGsm = image.Test(B::PstnAfterGsm.At(block));
    line->AlarmProtocol = LineProtocol(image, B::AlarmDelivery, block);
    line->NonAlarmProtocol = LineProtocol(image, B::NonAlarmDelivery, block);
    client->UpdateInstance(line);
}

void ReadSchedule(TVfcStorageAbstractClient* client, TVfhCordane* panel, const TVfhImageReader& image)
{
    TVfhCordaneSchedule* s = panel->Schedule;
    if (!s) return;
    namespace H = HeaderField;
    s->Sunday = image.Test(H::Sunday);
    // The order of the pointers is the mapping: entry d takes Weekday(d + 1), so d = 0 fills
    // Monday and d = 5 Saturday. Sunday has a field of its own and is read apart.
    bool* days[] = {&s->Monday, &s->Tuesday, &s->Wednesday, &s->Thursday, &s->Friday, &s->Saturday};
    for (std::uint32_t d = 0; d < 6; ++d) *days[d] = image.Test(H::Weekday(d + 1));
    s->EnableUserEditingOfTime = image.Test(H::EnableUserEditingOfTime);
    s->EnableUserEditingOfSchedules = image.Test(H::EnableUserEditingOfSchedules);
    s->EnableUserEditingOfTimeout = image.Test(H::EnableUserEditingOfTimeout);
    s->ExitTimeoutBeforeAutoArm = Minutes(image.Get(H::ExitTimeoutBeforeAutoArm));
    s->ArmDelay = Minutes(image.Get(H::ArmDelay));
    client->UpdateInstance(s);
}

void ReadHolidays(TVfcStorageAbstractClient* client, TVfhCordane* panel, const TVfhImageReader& image)
{
    TVfhCordaneSchedule* schedule = panel->Schedule;
    if (!schedule) return;
    for (std::uint32_t n = 1; n <= Holidays.Count; ++n) {
        const std::uint32_t day = image.Get(Holidays.Field(n, HolidayRecord::Day));
        const std::uint32_t month = image.Get(Holidays.Field(n, HolidayRecord::Month));
        // Looks the holiday up by schedule and number, so that a second read reuses the object
        // instead of adding another with the same number.
        const auto found = Select<TVfhCordaneScheduleHoliday>(
            client, [&](auto* h) { return h->Schedule == schedule && h->Id == std::int32_t(n); });
        // An empty record shows as 0 or 0xFF in either byte, so day 15 with month 0xFF and day 0
        // with month 6 both count as no holiday, and a holiday the model had under that number is
        // deleted.
        const bool stands = day != 0 && day != 0xFF && month != 0 && month != 0xFF;
        if (!stands) {
            VfhDeleteAll(client, found);
            continue;
        }
        TVfhCordaneScheduleHoliday* holiday = found.empty() ? nullptr : found.front();
        if (!holiday)
            holiday = client->AddInstance(std::make_unique<TVfhCordaneScheduleHoliday>(std::int32_t(n), schedule));
        // The day goes in before the month, because setting the month can clamp it: 31 followed by
        // February ends as 29.
        holiday->Day = std::uint8_t(day);
        client->UpdateInstance(holiday);
        holiday->SetMonth(client, std::uint8_t(month));
        // The month setter clamps only when the month changes.
        if (const std::int32_t days = VfhHolidayMonthDays(holiday->Month); holiday->Day > days) {
            // Reached by a holiday whose month was already the one read: day 30 in an existing
            // February holiday becomes 29 here.
            holiday->Day = std::uint8_t(days);
            client->UpdateInstance(holiday);
        }
    }
}

} // namespace

// Sets the fields without storing the group: there is no client here, so updating the instance is
// left to the caller.
void TCordaneImage::ReadGroup(TVfhCordaneGroup* group, std::uint32_t n, const TVfhImageReader& image)
{
    namespace A = GroupAutomaticRecord;
    group->AutomaticArmEnabled = image.Test(GroupsAutomatic.Field(n, A::ArmEnabled));
    group->AutomaticDisarmEnabled = image.Test(GroupsAutomatic.Field(n, A::DisarmEnabled));
    // Hours and minutes are two fields of the record: 22 and 30 give 1350 minutes.
    group->AutomaticArmTime = Minutes(image.Get(GroupsAutomatic.Field(n, A::ArmHours)) * 60 +
                                      image.Get(GroupsAutomatic.Field(n, A::ArmMinutes)));
    group->AutomaticDisarmTime = Minutes(image.Get(GroupsAutomatic.Field(n, A::DisarmHours)) * 60 +
                                         image.Get(GroupsAutomatic.Field(n, A::DisarmMinutes)));
}

// The line numbers stand between the callback and the GSM numbers.
template <class Parser>
void TCordaneImage::ReadPhoneNumbers(Parser& parser)
{
    namespace B = CommunicatorBlock;
    // The lambda adds what is special to line numbers, a priority bit for number n within the
    // given block.
    parser.template ReadNumbers<TVfhCordanePhoneNumberLine>(
        B::LineNumbers, B::Number8, [&](auto* number, std::uint32_t n, std::uint32_t block) {
            number->EnableAlarmMessagesPriority = parser.R.Test(B::LinePriority(n).At(block));
        });
}

void TCordaneImage::ReadFamily(TVfcStorageAbstractClient* client, TVfhCordane* panel, const TVfhImageReader& image)
{
    ReadLine(client, panel, image);
    ReadSchedule(client, panel, image);
    ReadHolidays(client, panel, image);
}

} // namespace VfhCordaneIO

void TVfhCordaneIOMemorymapParser::Parse(TVfcStorageAbstractClient* client, TVfhCordane* panel,
                                         std::span<const std::uint8_t> image)
{
    TVfhPanelImageParserT<TVfhCordaneTraits, VfhCordaneIO::TCordaneImage>::Parse(client, panel, image);
}

// Unlike Parse it is given no image. It works on one module that was put back into the panel
// beforehand, as the keypad test in IO_test.cpp does within one transaction.
void TVfhCordaneIOMemorymapParser::ReadPutBack(TVfcStorageAbstractClient* client, TVfhCordane* panel, TVfhNativeDevice* module)
{
    TVfhPanelImageParserT<TVfhCordaneTraits, VfhCordaneIO::TCordaneImage>::ReadPutBack(client, panel, module);
}

} // namespace Vek
