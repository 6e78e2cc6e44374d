/*
 * Holds the parts of the panel model that do not depend on a family's traits: caption tables
 * indexed by stored codes, the rules for user codes, the change of a list kind, two editor classes
 * and the metadata of the plain settings objects. The caption tables are built on first use and
 * handed out by reference, and the default lookups of TVfhPanelTables fall back to several of
 * them. Code checks return a message, with an empty one meaning accepted, while changes to stored
 * objects go through the storage client passed in. A recomputed line starts from its watched
 * classes: a monitor event calls Recompute, which asks the derived class for the admitted numbers
 * and swaps them in as one update.
 */
#include "Native/Conventional/Application/PanelsImpl.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <ctime>

namespace Vek {

namespace {

// Puts the number in place of the first "%d" by plain text replacement, so the pattern never acts
// as a printf format. "Введите %d символов" with 6 gives "Введите 6 символов"; a pattern without
// "%d" comes back unchanged.
std::string FormatCount(const char* pattern, std::int32_t value)
{
    std::string text(pattern);
    const auto at = text.find("%d");
    if (at != std::string::npos) text.replace(at, 2, std::to_string(value));
    return text;
}

// The value of a six-character code made of digits only.
bool CodeNumber(const std::string& code, std::int64_t& number)
{
    // Nine digits at most, so the value stays within 999999999 and std::stoll below can neither
    // overflow nor throw. On a refusal the caller's number is left untouched.
    if (code.empty() || code.size() > 9) return false;
    for (char ch : code)
        if (ch < '0' || ch > '9') return false;
    // Leading zeros do not count in the result: "000012" gives 12.
    number = std::stoll(code);
    return true;
}

// Empty text passes, so TVfhEditorDigitsCode does not report an empty code through this test.
bool AllDigits(const std::string& text)
{
    for (char ch : text)
        if (ch < '0' || ch > '9') return false;
    return true;
}

} // namespace

// A caption's position is its TVfhListKind value, 0 to 3, so the order must follow the enum.
const std::vector<std::string>& VfhListKindCaptions()
{
    static const std::vector<std::string> captions{"Все", "Только те, что в списке", "Кроме тех, что в списке",
                                                   "Исключить все"};
    return captions;
}

// The position is the reaction type, 0 to 13. Entries must stay in step with the classes array in
// VfhReactionClass and with VfhReactionTypeCount: a type added here alone would have no class
// there.
const std::vector<std::string>& VfhReactionTypeCaptions()
{
    static const std::vector<std::string> captions{"Пользовательский",
                                                   "Охранно-пожарная тревога",
                                                   "Охранная тревога",
                                                   "Пожарная тревога",
                                                   "Тревога в зонах",
                                                   "Нарушение шлейфов",
                                                   "Тревога или нарушение шлейфов",
                                                   "Неисправность",
                                                   "Постановка/Снятие",
                                                   "Подтверждение постановки",
                                                   "Тихая тревога",
                                                   "Обход зоны",
                                                   "Неисправность пожарной зоны",
                                                   "Статус"};
    return captions;
}

// Tells which lists a reaction type uses. Type 7 (trouble) gives 2, types 8, 9 and 13 give 1,
// types 0 and 10 give 0, and the remaining ones give 3, groups and zones. A type of 14 or more
// gives 0, no lists, instead of reading past the array.
std::uint8_t VfhReactionClass(std::uint8_t reactionType) noexcept
{
    static constexpr std::uint8_t classes[VfhReactionTypeCount] = {0, 3, 3, 3, 3, 3, 3, 2, 1, 1, 0, 3, 3, 1};
    return reactionType < VfhReactionTypeCount ? classes[reactionType] : 0;
}

// The position is the trouble type, 0 to 12, matching VfhTroubleTypeCount.
const std::vector<std::string>& VfhTroubleTypeCaptions()
{
    static const std::vector<std::string> captions{"Вскрытие бокса ППК",
                                                   "Вскрытие проводного датчика",
                                                   "Вскрытие беспроводного датчика",
                                                   "Вскрытие клавиатуры",
                                                   "Вскрытие модуля",
                                                   "Отсутствие сети 220В",
                                                   "Аккумулятор разряжен",
                                                   "Неисправность связи",
                                                   "Неисправность клавиатуры",
                                                   "Неисправность модуля",
                                                   "Неисправность датчика",
                                                   "Неисправность шлейфа",
                                                   "Неисправность батареи датчика"};
    return captions;
}

// The position is the zone type, 0 to 22, and the VfhZoneType constants rely on it: 6 is the panic
// button, 11 arming, 12 no delay and 15 the corridor. Types 16 and 22 keep their captions although
// the default lookup does not offer them, so inserting or removing an entry would shift the
// meaning of stored values.
const std::vector<std::string>& VfhZoneTypeCaptions()
{
    static const std::vector<std::string> captions{"Пожарная",
                                                   "Газ",
                                                   "Нагрев",
                                                   "Пожарная с задержкой",
                                                   "24-х часовая охранная",
                                                   "Медицинская",
                                                   "Тревожная кнопка",
                                                   "Насос",
                                                   "Охлаждение",
                                                   "Затопление",
                                                   "Вход/выход (с задержкой)",
                                                   "Постановка/снятие",
                                                   "Без задержки",
                                                   "Контроль сети 220",
                                                   "Контроль АКБ",
                                                   "Коридор",
                                                   "Отключена",
                                                   "Внутренняя",
                                                   "Внутренний коридор",
                                                   "Прибытие наряда",
                                                   "Неисправность",
                                                   "Тест КТС",
                                                   "Пожарная автоматическая"};
    return captions;
}

// The position is the key action, 0 to 11. Entries 4 to 6 must remain the output actions, because
// VfhIsOutputAction tests that range.
const std::vector<std::string>& VfhKeyActionCaptions()
{
    static const std::vector<std::string> captions{
        "Отключена",       "Постановка на охрану", "Снятие с охраны",          "Тревога",
        "Включить выход",  "Выключить выход",      "Включить/выключить выход", "Состояние раздела",
        "Прибытие наряда", "Отмена тревоги",       "Постановка остаюсь",       "Постановка ухожу"};
    return captions;
}

std::int32_t VfhHolidayMonthDays(std::int32_t month) noexcept
{
    // A holiday stores a day and a month but no year, so February has to admit the 29th. A month
    // outside 1 to 12 gets 31, which keeps the index inside the array.
    static constexpr std::int32_t days[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month >= 1 && month <= 12 ? days[month - 1] : 31;
}

std::uint8_t VfhCurrentMonth()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r fills the local structure, so no static buffer is shared with other threads.
    // tm_mon counts from 0, hence the 1 added below.
    localtime_r(&now, &local);
    return static_cast<std::uint8_t>(local.tm_mon + 1);
}

// Builds the text from the duration and then the signal, appending the two flags when they are
// set. A duration of 125 s with signal type 0 and inversion gives "02:05, Импульсный, Инверсия". A
// signal type other than 1 reads as "Импульсный".
std::string VfhOutputDescription(const TVfcDuration& duration, std::uint8_t signalType, bool inversed,
                                 bool allowUserEditing)
{
    const std::int64_t seconds = duration.ToInt64(TVfcDurationUnits::Seconds);
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d:%02d", static_cast<int>((seconds / 60) % 60),
                  static_cast<int>(seconds % 60));
    std::string text(buffer);
    text += ", ";
    text += signalType == 1 ? "Следование" : "Импульсный";
    if (inversed) text += ", Инверсия";
    if (allowUserEditing) text += ", Управление пользователем";
    return text;
}

// The first clash found decides the message. The caller must leave the user's own code out of
// otherCodes, or an unchanged code would be reported as already existing.
std::string VfhCheckUserCode(const std::string& code, std::span<const std::string> otherCodes)
{
    if (code.empty()) return {};
    // Length is judged before content, so the hidden code "******" passes here with its six
    // characters and is then accepted below as not being a number.
    if (TVfcDataAccessorString::Utf16Length(code) != 6) return FormatCount(SVfhUserCodeLength, 6);
    std::int64_t number = 0;
    if (!CodeNumber(code, number)) return {};
    // A user's code plus one serves as that user's duress code, so neighbouring numbers clash too.
    // Against another user's 123456, the code 123456 already exists, 123457 is that user's duress
    // code, and 123455 is refused because its own duress code would be 123456. Other codes that
    // are not numbers, such as hidden ones, are skipped.
    for (const std::string& other : otherCodes) {
        std::int64_t otherNumber = 0;
        if (!CodeNumber(other, otherNumber)) continue;
        if (otherNumber == number) return SVfhUserCodeExists;
        if (otherNumber + 1 == number) return SVfhUserCodeIsDuress;
        if (number + 1 == otherNumber) return SVfhUserCodeNoDuress;
    }
    return {};
}

std::string VfhCheckUserCode(const std::string& code, std::span<const std::string> otherCodes, bool mayHaveNoCode)
{
    // This must come before the shared check, which accepts an empty code without a message.
    if (code.empty() && !mayHaveNoCode) return SVfhUserCodeMissing;
    return VfhCheckUserCode(code, otherCodes);
}

TVfcEditor* VfhUserCodeEditor(const std::string& code) { return VfhHiddenCodeEditor(code, 1); }

// The mask is chosen from the code held when the editor is made. It admits one to six digits, so
// it does not demand a full code; the exact length of a user's code is the business of
// VfhCheckUserCode.
TVfcEditor* VfhHiddenCodeEditor(const std::string& code, std::uint8_t echoMode)
{
    // A code read hidden ("******") is the value the editor opens with: the
    // mask takes it whole, so that opening it refuses nothing. Only there:
    // typed over a code the panel does not hold, the stars would stand for
    // nothing and the write would leave the user without a code.
    if (code == "******") return new TVfcEditorStringMasked("(\\d){1,6}|\\*{6}", 0, echoMode);
    return new TVfcEditorStringMasked("(\\d){1,6}", 0, echoMode);
}

// A null client or an instance the client does not hold makes this a no-op, so a caller needs no
// test of its own.
void VfhStore(TVfcStorageAbstractClient* client, TObject* instance)
{
    if (client && client->ContainsInstance(instance)) client->UpdateInstance(instance);
}

void VfhDeleteAll(TVfcStorageAbstractClient* client, const std::vector<TObject*>& instances)
{
    // Returning early means an empty list never touches the client. With a filled list the client
    // must not be null.
    if (instances.empty()) return;
    TVfcInstanceDynArray deleted;
    client->DeleteInstances(instances, deleted);
}

// Changes the caller's field through the reference and then drops the association records the new
// kind has no use for. Going from 1 to 2 keeps the records, since both kinds refer to them, while
// going from 1 to 3 deletes them. The owner itself is not stored here, so the caller has to record
// that change.
bool VfhSetListKind(TVfcStorageAbstractClient* client, TObject* owner, std::uint8_t& kind, std::uint8_t value,
                    const ClassInfo& associationClass, const char* ownerAttribute)
{
    VFC_ASSERT(client);
    // An equal value ends the call before any clean-up, so setting "all" again does not delete
    // records that exist under it.
    if (kind == value) return false;
    // The kind is set before the deletion, so code that runs in response to the deletion already
    // sees the new kind.
    kind = value;
    if (value != vfhListAll && value != vfhListNone) return true;
    // The owner is read through metadata, which lets one function serve different association
    // classes. ownerAttribute must name a registered attribute of associationClass, as the pointer
    // is used without a test.
    const TVfcMetadataAttribute* attribute =
        client->Catalogue().GetMetadataByInstanceClass(&associationClass)->GetAttributeByName(ownerAttribute);
    // The matching records are gathered first and deleted together afterwards, so the client's
    // instances are not changed while they are being walked.
    std::vector<TObject*> listed;
    for (TObject* association : client->GetInstances(associationClass))
        if (TVfcDataAccessorInstance::GetValue(attribute->Read(association)) == owner) listed.push_back(association);
    VfhDeleteAll(client, listed);
    return true;
}

// ---------------------------------------------------------------- digit codes

TVfhEditorDigitsCode::TVfhEditorDigitsCode(std::int32_t length, bool hexadecimal)
    : TVfcEditorStringMasked((hexadecimal ? "[0-9A-Fa-f]{0," : "\\d{0,") + std::to_string(length) + "}"),
      FLength(length),
      FHexadecimal(hexadecimal)
{
}

// The inherited check goes first and its message wins. After it, text over the length limit is
// reported before a wrong character, and empty text passes both tests.
void TVfhEditorDigitsCode::Validate(const TVfcDataContainer& value, std::string& error)
{
    TVfcEditorStringMasked::Validate(value, error);
    if (!error.empty()) return;
    const std::string text = value.ToText(vfcTextDisplay);
    // With a length of 4 and hexadecimal digits, "12aF" passes this stage, "12345" is too long and
    // "12G4" is out of bounds. The lambda takes unsigned char because std::isxdigit is undefined
    // for negative values other than EOF.
    if (TVfcDataAccessorString::Utf16Length(text) > static_cast<std::size_t>(FLength))
        error = FormatCount(SVfcEditorValueTooLong, FLength);
    else if (FHexadecimal ? !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isxdigit(c); })
                          : !AllDigits(text))
        error = SVfcEditorValueOutOfBounds;
}

// ---------------------------------------------------------------- recomputed lines

TVfhEditorRecomputedLine::TVfhEditorRecomputedLine(TObject* client, TObject* instance,
                                                   std::initializer_list<const ClassInfo*> watched)
    : TVfhEditorRecomputedT(watched, 0, client, instance, true)
{
    // Both objects are required at construction, yet Recompute tests them again on each run.
    VFC_ASSERT(client && instance);
}

TVfcStorageAbstractClient* TVfhEditorRecomputedLine::StorageClient() const { return VfhCheckClient(Client()); }

// Runs on a change in a watched class, on Refresh, and once from Create after construction is
// complete. That last call cannot move into this class's constructor, where the derived Compute is
// not yet reachable.
void TVfhEditorRecomputedLine::Recompute()
{
    if (!Client() || !Instance()) return;
    TVfcIntegerLine admitted;
    // The limits are those of a 32-bit integer, so nothing narrower is imposed here; the admitted
    // numbers are up to Compute.
    admitted.Init(std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max());
    // Computing into a local line before BeginUpdate means that an exception from Compute leaves
    // the editor's current line as it was.
    Compute(admitted);
    BeginUpdate();
    // EndUpdate has to match BeginUpdate on the failing path too, or the editor would stay in its
    // updating state; the exception then goes on to the caller.
    try {
        Line.Assign(admitted);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

// ---------------------------------------------------------------- settings objects

void TVfhPanelEventsDeliveryBase::RegisterAttributes(TVfcMetadataClass* c)
{
    // The position is the stored protocol, so the default of 3 for both alarm and non-alarm events
    // means "Bell 110".
    RegisterAttributesWith(c, {"Не используется", "GSM CSD", "GSM DTMF", "Bell 110"});
}

void TVfhPanelEventsDeliveryBase::RegisterAttributesWith(TVfcMetadataClass* c,
                                                         const std::vector<std::string>& protocols)
{
    using T = TVfhPanelEventsDeliveryBase;
    using namespace VfhMeta;
    VfcAttribute<&T::AlarmEventFinishedBySms>(*c, "AlarmEventFinishedBySms",
                                              "Завершить передачу тревожных извещений SMS");
    VfcAttribute<&T::AlarmProtocol>(*c, "AlarmProtocol", "Протокол передачи тревожных извещений",
                                    {.Captions = protocols});
    VfcAttribute<&T::AlarmEventStartedWithSms>(*c, "AlarmEventStartedWithSms",
                                               "Начать передачу тревожных извещений с SMS");
    VfcAttribute<&T::NonAlarmEventFinishedBySms>(*c, "NonAlarmEventFinishedBySms",
                                                 "Завершить передачу нетревожных извещений SMS");
    VfcAttribute<&T::NonAlarmProtocol>(*c, "NonAlarmProtocol", "Протокол передачи нетревожных извещений",
                                       {.Captions = protocols});
}

void TVfhPanelBridgeBase::RegisterAttributes(TVfcMetadataClass* c)
{
    using T = TVfhPanelBridgeBase;
    using namespace VfhMeta;
    // The default protocol, 1, is "Contact ID". The handshake's default of 10 s lies inside the 0
    // to 20 s its editor admits.
    VfcAttribute<&T::Protocol>(*c, "Protocol", "Протокол", {.Captions = {"Режим ППК", "Contact ID", "Атлас 3", "Атлас 6"}});
    VfcAttribute<&T::Handshake>(*c, "Handshake", "Время ожидания набора номера",
                                {.Editor = VfhDurationEditor(VfhSeconds(0), VfhSeconds(20))});
}

// The test period may reach 255 * 60 + 59 = 15359 minutes, that is 255 h 59 min; the default is 24
// hours.
void TVfhPanelLineBase::RegisterAttributes(TVfcMetadataClass* c)
{
    using T = TVfhPanelLineBase;
    using namespace VfhMeta;
    // These numbers differ from those of the events delivery object: "Bell 110" is 1 here and 3
    // there, so a value must not be copied between the two without conversion.
    const std::vector<std::string> protocols{"Не используется", "Bell 110", "Dtmf"};
    VfcAttribute<&T::AlarmProtocol>(*c, "AlarmProtocol", "Протокол передачи тревожных извещений",
                                    {.Captions = protocols});
    VfcAttribute<&T::DialType>(*c, "DialType", "Тип набора номера", {.Captions = {"Тоновый", "Импульсный"}});
    VfcAttribute<&T::Enabled>(*c, "Enabled", "Включен");
    VfcAttribute<&T::LineControl>(*c, "LineControl", "Контроль напряжения линии");
    VfcAttribute<&T::NonAlarmProtocol>(*c, "NonAlarmProtocol", "Протокол передачи нетревожных извещений",
                                       {.Captions = protocols});
    // The panel keeps the period as a byte of hours and a byte of minutes.
    VfcAttribute<&T::TestPeriod>(*c, "TestPeriod", "Тестовый период",
                                 {.Editor = VfhDurationEditor(VfhMinutes(0), VfhMinutes(255 * 60 + 59))});
    VfcAttribute<&T::SendSerialNumber>(*c, "SendSerialNumber", "Передача SN");
    VfcAttribute<&T::SystemEventsByGsmOnly>(*c, "SystemEventsByGsmOnly", "Системные события только по GSM");
    VfcAttribute<&T::PstnAfterGsm>(*c, "PstnAfterGsm", "PSTN после Gsm");
}

void TVfhPanelScheduleBase::RegisterAttributes(TVfcMetadataClass* c)
{
    using T = TVfhPanelScheduleBase;
    using namespace VfhMeta;
    // The day fields are booleans, with false taking the first caption, a day off, and true the
    // second, a working day. By default Monday to Friday are working days.
    VfcAttribute<&T::Monday>(*c, "Monday", "Понедельник", {.Captions = {"Выходной", "Рабочий"}});
    VfcAttribute<&T::Tuesday>(*c, "Tuesday", "Вторник", {.Captions = {"Выходной", "Рабочий"}});
    VfcAttribute<&T::Wednesday>(*c, "Wednesday", "Среда", {.Captions = {"Выходной", "Рабочий"}});
    VfcAttribute<&T::Thursday>(*c, "Thursday", "Четверг", {.Captions = {"Выходной", "Рабочий"}});
    VfcAttribute<&T::Friday>(*c, "Friday", "Пятница", {.Captions = {"Выходной", "Рабочий"}});
    VfcAttribute<&T::Saturday>(*c, "Saturday", "Суббота", {.Captions = {"Выходной", "Рабочий"}});
    VfcAttribute<&T::Sunday>(*c, "Sunday", "Воскресенье", {.Captions = {"Выходной", "Рабочий"}});
    VfcAttribute<&T::ArmDelay>(*c, "ArmDelay", "Отложить постановку на",
                               {.Editor = VfhDurationEditor(VfhMinutes(0), VfhMinutes(60))});
    VfcAttribute<&T::EnableUserEditingOfSchedules>(*c, "EnableUserEditingOfSchedules",
                                                   "Разрешить изменение расписаний пользователям");
    VfcAttribute<&T::EnableUserEditingOfTime>(*c, "EnableUserEditingOfTime",
                                              "Разрешить изменение времени пользователям");
    VfcAttribute<&T::EnableUserEditingOfTimeout>(*c, "EnableUserEditingOfTimeout",
                                                 "Разрешить изменение задержки пользователям");
    // The limit is 20 minutes, against 60 for ArmDelay above; the defaults are 5 and 0 minutes.
    VfcAttribute<&T::ExitTimeoutBeforeAutoArm>(*c, "ExitTimeoutBeforeAutoArm",
                                               "Задержка на выход перед автопопостановкой",
                                               {.Editor = VfhDurationEditor(VfhMinutes(0), VfhMinutes(20))});
}

void TVfhPanelExpansionNorvathSimBase::RegisterAttributes(TVfcMetadataClass* c)
{
    using T = TVfhPanelExpansionNorvathSimBase;
    using namespace VfhMeta;
    VfcAttribute<&T::AccessPoint>(*c, "AccessPoint", "Точка доступа", {.Editor = VfhAnsiTextEditor(32)});
    // Starts as false, so a SIM record counts as not installed until something sets it.
    VfcAttribute<&T::Enabled>(*c, "Enabled", "Установлена");
    VfcAttribute<&T::GprsAllowed>(*c, "GprsAllowed", "GPRS-канал");
    VfcAttribute<&T::Login>(*c, "Login", "Пользователь", {.Editor = VfhAnsiTextEditor(16)});
    VfcAttribute<&T::Password>(*c, "Password", "Пароль", {.Editor = VfhAnsiTextEditor(16)});
}

} // namespace Vek
