/*
 * Translates panel settings to and from the codes a panel image stores, and describes which bytes
 * of the image hold which captioned setting. The conversions look values up in code tables and
 * answer unknown input with a fixed fallback instead of failing. The field builders each describe
 * one kind of record, with positions counted from the start of that record. PanelLayout joins them
 * with a family's map of table positions, and adds small tests that tell whether a record is
 * occupied. Nothing here keeps state between calls, but the order of tables in the layout matters:
 * records lying inside a larger area come before that area.
 */
#include "Native/Conventional/Application/PanelImage.h"

#include <algorithm>
#include <string>
#include <utility>

#include "Native/Conventional/Application/DeviceImages.h"
#include "Native/Conventional/Application/PanelLayoutWords.h"

namespace Vek::VfhPanelImage {

namespace {

// A value's code by its table; 0 for a value beyond the table.
template <std::size_t N>
std::uint8_t CodeOf(const std::array<std::uint8_t, N>& codes, std::uint8_t value) noexcept
{
    // The check comes first because a value may come from outside the table's range: with N
    // entries, N - 1 is the last value looked up and N already gives 0.
    return value < N ? codes[value] : 0;
}

// The first value a table gives the code; fallback for a code no value has.
template <std::size_t N>
std::uint8_t ValueOf(const std::array<std::uint8_t, N>& codes, std::uint8_t code, std::uint8_t fallback) noexcept
{
    // The scan goes upward, so when several values share a code the lowest one wins, and
    // converting such a value to its code and back may change it. The counter is one byte wide, so
    // a table must stay under 256 entries: with 256 the counter would wrap to 0 and a missing code
    // would never end the loop.
    for (std::uint8_t value = 0; value < N; ++value)
        if (codes[value] == code) return value;
    return fallback;
}

} // namespace

// Takes the table as an argument, so the same rule serves a table other than ZoneTypeCodes. The
// span fixes its length at 23, which makes 22 the last type with an entry.
std::uint8_t ZoneTypeToCodeIn(std::span<const std::uint8_t, 23> codes, std::uint8_t zoneType) noexcept
{
    return zoneType < codes.size() ? codes[zoneType] : 0;
}

// Not a plain inverse of ZoneTypeToCodeIn: code 0 and type 16 are treated apart from the scan, and
// an unknown code becomes type 12.
std::uint8_t ZoneTypeFromCodeIn(std::span<const std::uint8_t, 23> codes, std::uint8_t code) noexcept
{
    // Code 0 must be settled before the scan, because any entry holding 0 would otherwise be found
    // first and returned in place of 16.
    if (code == 0) return 16;
    // Type 16 is passed over since code 0 alone stands for it here. The scan ends at type 21, so a
    // code found only in entry 16 or 22 reads back as 12.
    for (std::uint8_t value = 0; value < 22; ++value)
        if (value != 16 && codes[value] == code) return value;
    return 12;
}

std::uint8_t ZoneTypeToCode(std::uint8_t zoneType) noexcept { return ZoneTypeToCodeIn(ZoneTypeCodes, zoneType); }

std::uint8_t ZoneTypeFromCode(std::uint8_t code) noexcept { return ZoneTypeFromCodeIn(ZoneTypeCodes, code); }

std::uint8_t ReactionToCode(std::uint8_t reactionType) noexcept { return CodeOf(ReactionCodes, reactionType); }

// An unknown code reads as reaction 1, not 0, unlike the call types below, which fall back to 0.
std::uint8_t ReactionFromCode(std::uint8_t code) noexcept { return ValueOf(ReactionCodes, code, 1); }

std::uint8_t CallTypeToCode(std::uint8_t callType) noexcept { return CodeOf(CallTypeCodes, callType); }

std::uint8_t CallTypeFromCode(std::uint8_t code) noexcept { return ValueOf(CallTypeCodes, code, 0); }

bool IsSensorTypeCode(std::uint8_t code) noexcept
{
    return std::find(SensorTypeCodes.begin(), SensorTypeCodes.end(), code) != SensorTypeCodes.end();
}

// Modes 1 and 2 are stored as themselves; every other mode is stored as 0.
std::uint8_t PowerCheckModeToBits(std::uint8_t mode) noexcept
{
    return mode == 1 ? 1 : mode == 2 ? 2 : 0;
}

std::uint8_t PowerCheckModeFromBits(std::uint8_t bits) noexcept
{
    // The fallback differs from the writing side: bits 3, which PowerCheckModeToBits never
    // produces, read as mode 1, whereas an unknown mode is written as 0.
    return bits == 2 ? 2 : bits == 0 ? 0 : 1;
}

// Rounds to the nearest ten, with an exact half going to the even count: 24 gives 2, 26 gives 3,
// 25 stays at 2 and 35 goes up to 4. The result is one byte, so minutes must not exceed 2554; 2555
// would round to 256, which narrows to 0.
std::uint8_t TensOfMinutes(std::int64_t minutes) noexcept
{
    // Without this, -10 would divide to -1 and narrow to 255 tens.
    if (minutes < 0) minutes = 0;
    std::int64_t tens = minutes / 10;
    const std::int64_t rest = minutes % 10;
    if (rest > 5 || (rest == 5 && tens % 2 == 1)) ++tens;
    return static_cast<std::uint8_t>(tens);
}

// Overwrites as many bytes from offset on as the list holds and leaves those around them alone.
void PutBytes(const TVfhImageWriter& image, std::uint32_t offset, std::initializer_list<std::uint8_t> bytes)
{
    std::copy(bytes.begin(), bytes.end(), image.Bytes(Set(offset, std::uint32_t(bytes.size()))).begin());
}

// Pads with spaces up to the given number of characters but never shortens: a longer text comes
// back whole, so a caller with a fixed field must limit the length itself.
std::string PaddedName(std::string text, std::size_t characters)
{
    // Counted in characters: the factory names mix two-byte letters and digits.
    std::size_t length = 0;
    // In UTF-8 every byte after the first of a character has the top bits 10, so counting the
    // others counts characters. "Зона 1" is 10 bytes but 6 characters; padded to 16 it gains 10
    // spaces and takes 20 bytes.
    for (unsigned char c : text) length += (c & 0xC0) != 0x80;
    if (length < characters) text.append(characters - length, ' ');
    return text;
}

// Both ends are included: first 4 and last 7 fill four bytes. The arithmetic is unsigned, so last
// must not lie before first: 5 and 3 would wrap to a length of 4294967295.
void FillRange(const TVfhImageWriter& image, std::uint32_t first, std::uint32_t last, std::uint8_t value)
{
    image.Fill(Set(first, last - first + 1), value);
}

namespace {

using TShow = TVfhFieldShow;
using VfhLayoutWords::Field;

} // namespace

std::vector<TVfhLayoutField> ZoneFields()
{
    return {Field(ZoneRecord::Type, "тип"),
            Field(ZoneRecord::AllowForcedArm, "принудительная постановка"),
            Field(ZoneRecord::AllowBypass, "разрешить пропуск"),
            Field(ZoneRecord::AllowAlarmsOverflowCounter, "счетчик переполнения тревог"),
            Field(ZoneRecord::ArmSignalType, "режим"),
            Field(ZoneRecord::AllowBurglaryAlarmCancel, "отмена охранной тревоги"),
            Field(ZoneRecord::AllowFireAlarmCancel, "отмена пожарной тревоги"),
            Field(ZoneRecord::AllowDisarm, "снятие"),
            Field(ZoneRecord::AllowArm, "постановка"),
            Field(ZoneRecord::AllowSystemAlarmCancel, "отмена системной тревоги"),
            Field(ZoneRecord::Group, "раздел")};
}

// The position of the masters field comes from the caller, so a record that keeps it elsewhere can
// reuse the rest; PanelLayout passes GroupRecord::Masters.
std::vector<TVfhLayoutField> GroupFields(const TVfhImageField& masters)
{
    return {Field(GroupRecord::Account, "пультовой номер"),
            Field(GroupRecord::EnterTimeout, "задержка на вход", TShow::Number, "с"),
            Field(GroupRecord::ExitTimeout, "задержка на выход", TShow::Number, "с"),
            Field(GroupRecord::FireDelayedZoneTimeout, "задержка для пожарной зоны с задержкой", TShow::Number, "с"),
            Field(masters, "ведущие разделы")};
}

// The caller places the type code and the lists. PanelLayout gives the lists everything after the
// record's first two bytes, so a 6-byte record has them in bytes 2 to 5, and a family with longer
// records needs no change here.
std::vector<TVfhLayoutField> OutputFields(const TVfhImageField& code, const TVfhImageField& lists)
{
    return {Field(code, "тип"),
            Field(OutputRecord::SignalType, "режим"),
            Field(OutputRecord::Inversed, "инверсия"),
            Field(OutputRecord::AllowUserEditing, "управление пользователем"),
            Field(OutputRecord::Duration, "время работы выхода", TShow::Number, "с"),
            Field(lists, "списки выхода")};
}

std::vector<TVfhLayoutField> UserRightsFields()
{
    return {Field(UserRecord::AllowArm, "постановка под охрану"),
            Field(UserRecord::AllowDisarm, "снятие с охраны"),
            Field(UserRecord::AllowZonesBypass, "пропуск зон"),
            Field(UserRecord::AllowCommandMode, "вход в командный режим"),
            Field(UserRecord::AllowBurglaryAlarmCancel, "отмена охранной тревоги"),
            Field(UserRecord::AllowFireAlarmCancel, "отмена пожарной тревоги"),
            Field(UserRecord::AllowSystemAlarmCancel, "отмена системной тревоги")};
}

std::vector<TVfhLayoutField> UserFields(const TVfhImageField& groups, const TVfhImageField& outputs)
{
    std::vector<TVfhLayoutField> fields{Field(UserRecord::Code, "код", TShow::Code), Field(UserRecord::InUse, "")};
    // The temporary vector lives until the loop ends, so its elements can be moved out rather than
    // copied.
    for (TVfhLayoutField& right : UserRightsFields()) fields.push_back(std::move(right));
    fields.insert(fields.end(), {Field(UserRecord::AllowRCArm, "постановка под охрану с ПДУ"),
                                 Field(UserRecord::AllowRCDisarm, "снятие с охраны посредством ПДУ"),
                                 Field(UserRecord::AllowRCOutputManagement, "управление выходом с ПДУ"),
                                 Field(groups, "разделы"),
                                 Field(outputs, "выходы")});
    return fields;
}

std::vector<TVfhLayoutField> SmsFlagFields()
{
    return {Field(SmsFlag::SendEventsAlarmRestore, "отправка тревожных извещений"),
            Field(SmsFlag::SendEventsArmDisarm, "отправка постановок/снятий"),
            Field(SmsFlag::SendEventsSystem, "отправка системных извещений"),
            Field(SmsFlag::AlarmCallBreak, "звонок при тревоге"),
            Field(SmsFlag::SmsArmAllowed, "удаленная постановка"),
            Field(SmsFlag::SmsDisarmAllowed, "удаленное снятие"),
            Field(SmsFlag::SmsManagementAllowed, "удаленное управление"),
            Field(SmsFlag::SmsGetStateAllowed, "удаленный опрос")};
}

std::vector<TVfhLayoutField> NameFields(const TVfhImageField& name) { return {Field(name, "", TShow::Name)}; }

std::vector<TVfhLayoutField> NumberFields(std::uint32_t width) { return {Field(Phone(0, width), "", TShow::Phone)}; }

std::vector<TVfhLayoutField> CallbackFields(const TVfhImageField& number, const TVfhImageField& type)
{
    return {Field(number, "", TShow::Phone), Field(type, "тип звонка")};
}

// The four extra settings belong to keypads. PanelLayout asks for them just for the keypad slots
// and lets the other module kinds share the short form.
std::vector<TVfhLayoutField> ModuleFields(const TVfhImageField& present, bool keypad)
{
    std::vector<TVfhLayoutField> fields{Field(present, ""),
                                        Field(ModuleRecord::Serial, "серийный №"),
                                        Field(ModuleRecord::FirmwareVersion, "версия")};
    if (keypad)
        fields.insert(fields.end(), {Field(ModuleRecord::KeypadGroup, "раздел"),
                                     Field(ModuleRecord::ConnectionControlEnabled, "контроль связи"),
                                     Field(ModuleRecord::ExitBuzzerEnabled, "сигнал при задержке на выход"),
                                     Field(ModuleRecord::AlarmBuzzerEnabled, "сигнал при тревоге")});
    return fields;
}

std::vector<TVfhLayoutField> RangeFields()
{
    return {Field(WirelessRange::First, "первая зона"), Field(WirelessRange::Last, "последняя зона")};
}

std::vector<TVfhLayoutField> ZoneSensorFields()
{
    return {Field(ZoneSensorPosition(1), "датчик 1"),
            Field(ZoneSensorPosition(2), "датчик 2"),
            Field(ZoneSensorPosition(3), "датчик 3"),
            Field(ZoneSensorPosition(4), "датчик 4")};
}

std::vector<TVfhLayoutField> RadioSlotFields()
{
    // Byte 1 is a sensor's place and module or a remote control's number:
    // one field either way.
    return {Field(RadioSlot::Zone, "зона"),
            Field(Byte(1), "номер в зоне"),
            Field(RadioSlot::Type, "тип"),
            Field(RadioSlot::Address, "серийный №")};
}

std::vector<TVfhLayoutField> KeyFields()
{
    std::vector<TVfhLayoutField> fields;
    // Buttons count from 1 in the captions and in KeyAction and KeyTarget alike. Four buttons with
    // an action and a target each give eight fields, in button order.
    for (std::uint32_t k = 1; k <= 4; ++k) {
        const std::string key = "кнопка " + std::to_string(k);
        fields.push_back(Field(KeyAction(k), key + ": действие"));
        fields.push_back(Field(KeyTarget(k), key + ": объект"));
    }
    return fields;
}

// Flattens the nested SIM and server records, so that the whole communicator block reads as one
// record. Field positions within a SIM or server record are shifted by At to count from the start
// of the block.
std::vector<TVfhLayoutField> CommunicatorFields()
{
    namespace C = CommunicatorBlock;
    std::vector<TVfhLayoutField> fields;
    for (std::uint32_t s = 1; s <= C::SimTexts.Count; ++s) {
        const std::string sim = " SIM" + std::to_string(s);
        const std::uint32_t at = C::SimTexts.Record(s);
        fields.push_back(Field(C::AccessPoint.At(at), "точка доступа" + sim, TShow::Text));
        fields.push_back(Field(C::Login.At(at), "логин" + sim, TShow::Text));
        // Unlike the access point and the login, the password is not marked to be shown as text.
        fields.push_back(Field(C::Password.At(at), "пароль" + sim));
    }
    for (std::uint32_t k = 1; k <= C::Servers.Count; ++k) {
        const std::string server = " сервера " + std::to_string(k);
        const std::uint32_t at = C::Servers.Record(k);
        fields.push_back(Field(C::ServerPort.At(at), "порт" + server, TShow::Number));
        fields.push_back(Field(C::ServerAddress.At(at), "адрес" + server));
        fields.push_back(Field(C::ServerName.At(at), "имя" + server, TShow::Text));
    }
    // The GSM period is stored in two fields under one caption; the units, hours and minutes, tell
    // them apart.
    fields.insert(fields.end(), {Field(C::TestPeriodGsmHours, "тестовый период по GSM", TShow::Number, "ч"),
                                 Field(C::TestPeriodGsmMinutes, "тестовый период по GSM", TShow::Number, "мин"),
                                 Field(C::TestPeriodGprs, "тестовый период по GPRS", TShow::Number, "с"),
                                 Field(C::WaitTimeout, "ожидание ответа", TShow::Number, "с")});
    return fields;
}

bool NumberHeld(std::span<const std::uint8_t> record, std::uint32_t) noexcept
{
    // An empty record counts as no number, and that test must come first because record[0] does
    // not exist there. Otherwise the upper half of the first byte decides: 0xF1 means no number,
    // 0x81 means there is one. The unused second parameter keeps the signature the layout tables
    // expect.
    return !record.empty() && (record[0] >> 4) != 0xF;
}

bool ModuleHeld(std::span<const std::uint8_t> record, std::uint32_t) noexcept
{
    // Just the value 1 counts as present; 0 or 0xFF leaves the slot empty. There is no length
    // check, so the record must reach the Present byte.
    return record[ModuleRecord::Present.Offset] == 1;
}

bool RadioSlotHeld(std::span<const std::uint8_t> record, std::uint32_t) noexcept
{
    // Works the other way round from ModuleHeld: one reserved zone value marks a free slot, and
    // any other value means the slot is taken.
    return record[RadioSlot::Zone.Offset] != RadioSlot::Free;
}

// The map supplies where each table lies, and usersHeld lets the caller decide which user records
// are occupied, since that test is not fixed here. When adding a table, place it before any table
// or area that covers the same bytes.
TVfhPanelLayout PanelLayout(const TPanelImageMap& m,
                            bool (*usersHeld)(std::span<const std::uint8_t> record, std::uint32_t n))
{
    namespace W = VfhLayoutWords;
    namespace C = CommunicatorBlock;
    const auto names = NameFields(NameField);
    const auto module = ModuleFields(ModuleRecord::Present, false);
    // The SMS numbers' switches go with their numbers, as the first
    // communicator block holds them (a write fills both alike).
    const TVfhImageTable smsNumbers =
        m.Communicators.Count == 0
            ? TVfhImageTable{0, 0, 0}
            : TVfhImageTable{m.Communicators.Record(1) + C::SmsNumbers.Offset, C::SmsNumbers.RecordSize, C::SmsNumbers.Count};
    // In the rows below, the SMS switches and the user names each end with a second table, the one
    // whose records they accompany. With no communicator block smsNumbers is an empty table,
    // because there is no first block whose position could be used.
    TVfhPanelLayout layout;
    layout.Tables = {
        // The SMS numbers' switches before the header, which holds them.
        {SmsNumberFlags, W::SmsNumberSettings, false, SmsFlagFields(), nullptr, smsNumbers},
        {m.Header, W::PanelSettings},
        {m.Zones, W::Zone, false, ZoneFields()},
        {m.Groups, W::Group, false, GroupFields(GroupRecord::Masters)},
        {m.Outputs, W::Output, false, OutputFields(OutputRecord::Code, Set(2, m.Outputs.RecordSize - 2))},
        {m.Users, W::User, false, UserFields(UserRecord::GroupsSet, m.UserOutputsSet), usersHeld},
        {m.ZoneNames, W::ZoneName, false, names},
        {m.GroupNames, W::GroupName, false, names},
        {m.OutputNames, W::OutputName, false, names},
        {m.UserNames, W::UserName, false, names, nullptr, m.Users},
        {m.FamilyArea, W::PanelSettings},
        {m.KeypadSlots, W::Keypad, true, ModuleFields(ModuleRecord::Present, true), &ModuleHeld},
        {m.RelaySlots, W::RelayModule, true, module, &ModuleHeld},
        {m.TransistorSlots, W::OutputModule, true, module, &ModuleHeld},
        {m.WiredZoneSlots, W::WiredZoneModule, true, module, &ModuleHeld},
        {m.WirelessZoneSlots, W::RadioZoneModule, true, module, &ModuleHeld},
        {m.GsmSlots, W::GsmModuleSlot, true, module, &ModuleHeld},
        {m.EthernetSlots, W::EthernetModuleSlot, true, module, &ModuleHeld},
        {m.WirelessRanges, W::RadioZoneModuleZones, false, RangeFields()},
        {m.ZoneSensors, W::ZoneSensor, false, ZoneSensorFields()},
        {m.RadioSlots, W::RadioDevice, true, RadioSlotFields(), &RadioSlotHeld},
        {m.Keys, W::KeyFob, true, KeyFields()},
    };
    // Each communicator block's numbers before the block, which holds them:
    // a number is weighed as a record of its own.
    for (std::uint32_t block = 1; block <= m.Communicators.Count; ++block) {
        const std::uint32_t at = m.Communicators.Record(block);
        // The number tables are described relative to their block, so their offset is moved by the
        // block's start while record size and count stay the same: a table at 32 in a block at
        // 1000 becomes one at 1032.
        auto in = [&](const TVfhImageTable& t) { return TVfhImageTable{at + t.Offset, t.RecordSize, t.Count}; };
        layout.Tables.push_back({in(C::GsmNumbers), W::GsmNumber, false, NumberFields(8), &NumberHeld});
        layout.Tables.push_back({in(C::LineNumbers), W::LineNumber, false, NumberFields(8), &NumberHeld});
        layout.Tables.push_back({in(C::SmsNumbers), W::SmsNumber, false, NumberFields(8), &NumberHeld});
        // A callback record also holds a call type, yet it is the number alone that decides
        // whether the record is occupied.
        layout.Tables.push_back({in(C::CallbackNumbers), W::CallbackNumber, false,
                                 CallbackFields(C::CallbackNumber, C::CallbackType), &NumberHeld});
    }
    // Added after the loop, so that the numbers of all blocks are already listed when the blocks
    // containing them follow.
    layout.Tables.push_back({m.Communicators, W::Communication, false, CommunicatorFields()});
    layout.Tables.push_back({m.Ethernet, W::EthernetSettings});
    layout.Tables.push_back({m.Unused, W::PanelSettings});
    // Pairs the user table with the code field inside its record, so one entry covers the code of
    // every user.
    layout.Hidden = {{m.Users, UserRecord::Code}};
    layout.Users = m.Users;
    return layout;
}

} // namespace Vek::VfhPanelImage
