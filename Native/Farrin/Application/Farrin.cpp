/*
 * Builds the configuration model of one alarm panel: its settings objects, outputs, zones, users
 * and phone numbers, with their default values, change rules and editors. Each class's
 * RegisterMetadata pairs it with a function that describes its attributes to the catalogue by
 * caption, editor and, where a change has side effects, a writer. An edit of such an attribute
 * goes from the writer to a setter, which changes the field, brings dependent objects in line and
 * then updates the store. Enumerated values are small integers used directly as positions in the
 * caption lists at the top, so caption order and stored values must stay in step. Objects live in
 * the storage client, which must be given to the Create functions and to the panel, output and
 * zone type setters that assert it.
 */
#include "Native/Farrin/Application/Farrin.h"

#include <mutex>

#include "Application/Registration.h"
#include "Frameworks/Application/Classes/Objects.h"
#include "Native/Conventional/Application/PanelsImpl.h"
#include "Native/Farrin/Application/FarrinDefaults.h"

namespace Vek {

// ---------------------------------------------------------------- tables

namespace VfhFarrin {

// Looks the reaction type up in a fixed table. Type 0 gives 3 and type 1 gives 1, while type 4
// gives 0, the same result as any value past the table, so a caller can't tell those two cases
// apart.
std::uint8_t ReactionClass(std::uint8_t reactionType) noexcept
{
    // The array size is ReactionTypeCount, not the number of values written. Raising the count
    // without adding a value here would compile and give the new type class 0.
    static constexpr std::uint8_t classes[ReactionTypeCount] = {3, 1, 2, 2, 0};
    return reactionType < ReactionTypeCount ? classes[reactionType] : 0;
}

// The position of a caption is the stored reaction type, in the same order as the tables in
// ReactionClass and TVfhFarrinOutput::Kept. Reordering one means reordering all three. The list is
// built on the first call and lives until the program ends, so the returned reference stays valid.
const std::vector<std::string>& ReactionTypeCaptions()
{
    static const std::vector<std::string> captions{"Тревога в зонах", "Неисправность", "Постановка/Снятие", "Маяк",
                                                   "Состояние системы"};
    return captions;
}

// TVfhEditorLookupFarrinOutputReactionTroubleItem::GetItemText indexes this list after checking
// the type against TroubleTypeCount, so the list must hold at least that many captions.
const std::vector<std::string>& TroubleTypeCaptions()
{
    static const std::vector<std::string> captions{"Отсутствие сети 220В",
                                                   "Аккумулятор разряжен",
                                                   "Неисправность связи",
                                                   "Отсутствие аккумулятора",
                                                   "Неисправность периферии",
                                                   "Вскрытие бокса ППК",
                                                   "Вскрытие проводного датчика",
                                                   "Неисправность пожарного шлейфа"};
    return captions;
}

const std::vector<std::string>& CallTypeCaptions()
{
    static const std::vector<std::string> captions{"Сервисный", "Опрос состояния", "Подтверждение постановки",
                                                   "Подтверждение КТС"};
    return captions;
}

// Position 1, "Следование", is the value TVfhFarrinOutputDurationEditor::Recompute tests for.
// Swapping the captions would leave the editor fixing the duration for the wrong mode. The arm
// attributes of a zone use the same list.
const std::vector<std::string>& SignalTypeCaptions()
{
    static const std::vector<std::string> captions{"Импульсный", "Следование"};
    return captions;
}

// The zone types the zone editor offers, in display order. The numbers have gaps, with 3, 17 and
// 18 left out, so a type's place in this list is not its value. Each number is also used as an
// index into VfhZoneTypeCaptions(), which therefore has to reach at least 21.
const std::vector<std::uint8_t>& OfferedZoneTypes()
{
    static const std::vector<std::uint8_t> types{0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 19, 20, 21};
    return types;
}

// Returns an empty string for an acceptable number and the error text otherwise. An empty number
// is acceptable. Any other needs a plus followed by ten or more digits: "+1234567890" has 11
// characters and passes, while the same digits without the plus fail. There is no upper limit
// here; ValidateNumber adds one for callback numbers.
std::string CheckPhoneNumber(const std::string& number)
{
    if (number.empty()) return {};
    if (number.size() < 11 || number[0] != '+') return SPhoneNumberWrong;
    // Starts at 1 because the plus at position 0 has just been checked. Spaces, brackets and
    // dashes are refused too, not skipped.
    for (std::size_t i = 1; i < number.size(); ++i)
        if (number[i] < '0' || number[i] > '9') return SPhoneNumberWrong;
    return {};
}

} // namespace VfhFarrin

namespace {

using namespace VfhMeta;

// Shared by the arming confirmation and the test alarm confirmation, so a change here alters the
// choices of both.
const std::vector<std::string>& Confirmations()
{
    static const std::vector<std::string> captions{"После отправки события", "После подтверждения от ПЦО"};
    return captions;
}

// Shared by the alarm and non-alarm protocol attributes. Position 0 means that no protocol is
// used, so it has to stay first.
const std::vector<std::string>& Protocols()
{
    static const std::vector<std::string> captions{"Не используется", "DataCall", "UltraFast", "Bell 110"};
    return captions;
}

TVfcEditor* TextEditor(std::int32_t maxLength) { return VfhAnsiTextEditor(maxLength); }

} // namespace

// ---------------------------------------------------------------- settings objects

void TVfhFarrinEventSource::InitializeDefaults(TVfcStorageAbstractClient*) {}

// The pattern the other RegisterMetadata methods repeat: Class is given the C++ type, the function
// that fills in its attributes and the caption. NoAttributes stands in where a class adds none of
// its own.
TVfcMetadataClass* TVfhFarrinEventSource::RegisterMetadata(TVfcMetadataCatalogue& catalogue)
{
    return Class<TVfhFarrinEventSource, &NoAttributes>(catalogue, "Источник события");
}

// Both delays start at 30 seconds, inside the ranges GroupAttributes gives their editors. A
// default moved outside those ranges would be a value the user could not enter again.
void TVfhFarrinGroup::InitializeDefaults(TVfcStorageAbstractClient*)
{
    EntranceTimeout = VfhSeconds(30);
    ExitTimeout = VfhSeconds(30);
}

namespace {
void GroupAttributes(TVfcMetadataClass* c)
{
    using T = TVfhFarrinGroup;
    // The entry delay can't go below 5 seconds, while the exit delay below may be 0. Both end at
    // 250 seconds.
    VfcAttribute<&T::EntranceTimeout>(*c, "EntranceTimeout", "Время задержки на вход",
                                      {.Editor = VfhDurationEditor(VfhSeconds(5), VfhSeconds(250))});
    VfcAttribute<&T::ExitTimeout>(*c, "ExitTimeout", "Время задержки на выход",
                                  {.Editor = VfhDurationEditor(VfhSeconds(0), VfhSeconds(250))});
}

void GsmAttributes(TVfcMetadataClass* c)
{
    using T = TVfhFarrinGsm;
    VfcAttribute<&T::AlarmEventFinishedBySms>(*c, "AlarmEventFinishedBySms",
                                              "Завершить передачу тревожных извещений SMS");
    VfcAttribute<&T::AlarmEventStartedWithSms>(*c, "AlarmEventStartedWithSms",
                                               "Начать передачу тревожных извещений с SMS");
    // The stored value is a position in Protocols(), so 2 is shown as "UltraFast".
    VfcAttribute<&T::AlarmProtocol>(*c, "AlarmProtocol", "Протокол передачи тревожных извещений",
                                    {.Captions = Protocols()});
    VfcAttribute<&T::NonAlarmEventFinishedBySms>(*c, "NonAlarmEventFinishedBySms",
                                                 "Завершить передачу нетревожных извещений SMS");
    VfcAttribute<&T::NonAlarmProtocol>(*c, "NonAlarmProtocol", "Протокол передачи нетревожных извещений",
                                       {.Captions = Protocols()});
    VfcAttribute<&T::SmsAccessEnabled>(*c, "SmsAccessEnabled",
                                       "SMS доступ (извещения, управление с мобильного телефона)");
    // A code holding '*' is never written: the panel would keep its own. The
    // stars a read shows stand for that code and are not typed, but the
    // editor opens over them and takes them back unchanged.
    VfcAttribute<&T::SmsAccessCode>(
        *c, "SmsAccessCode", "Код SMS-пользователей",
        {.EditorEvent = TVfcAttributeEditorEvent::FromFunction<&VfhCodeEditorOf<T, &T::SmsAccessCode, 0>>()});
    VfcAttribute<&T::SmsDisarmProtection>(*c, "SmsDisarmProtection", "Необходимость звонка перед командой снятия");
    // The upper limit of 5999 minutes is 99 hours and 59 minutes.
    VfcAttribute<&T::TestPeriod>(*c, "TestPeriod", "Тестовый период",
                                 {.Editor = VfhDurationEditor(VfhMinutes(0), VfhMinutes(5999))});
}

void GprsAttributes(TVfcMetadataClass* c)
{
    using T = TVfhFarrinGprs;
    VfcAttribute<&T::AccessPoint>(*c, "AccessPoint", "Точка доступа", {.Editor = TextEditor(32)});
    VfcAttribute<&T::Enabled>(*c, "Enabled", "Включен");
    VfcAttribute<&T::Login>(*c, "Login", "Пользователь", {.Editor = TextEditor(16)});
    VfcAttribute<&T::PacketsAttribute>(*c, "PacketsAttribute", "Атрибут пакетов");
    VfcAttribute<&T::Password>(*c, "Password", "Пароль", {.Editor = TextEditor(16)});
    // The range is that of an unsigned 16-bit port number, with 0 admitted. ServerPort has the
    // same limits.
    VfcAttribute<&T::Port>(*c, "Port", "Порт", {.Editor = TVfcEditorIntegerLine::CreateRange(0, 65535)});
    VfcAttribute<&T::ServerAddress1>(*c, "ServerAddress1", "Сервер 1: адрес", {.Editor = new TVfcEditorIPAddress()});
    VfcAttribute<&T::ServerAddress2>(*c, "ServerAddress2", "Сервер 2: адрес", {.Editor = new TVfcEditorIPAddress()});
    // The mask takes 1 to 32 letters, digits, underscores, dots or hyphens. The pattern itself has
    // no empty form, unlike the phone number masks further down, which end in a question mark.
    // ServerName2 must keep the same mask if the two servers are to accept the same names.
    VfcAttribute<&T::ServerName1>(*c, "ServerName1", "Сервер 1: доменное имя",
                                  {.Editor = new TVfcEditorStringMasked("[\\w\\d\\.-]{1,32}")});
    VfcAttribute<&T::ServerName2>(*c, "ServerName2", "Сервер 2: доменное имя",
                                  {.Editor = new TVfcEditorStringMasked("[\\w\\d\\.-]{1,32}")});
    VfcAttribute<&T::ServerPort>(*c, "ServerPort", "Порт сервера",
                                 {.Editor = TVfcEditorIntegerLine::CreateRange(0, 65535)});
    VfcAttribute<&T::TestPeriod>(*c, "TestPeriod", "Тестовый период",
                                 {.Editor = VfhDurationEditor(VfhSeconds(10), VfhSeconds(250))});
    // The reply timeout has a narrower range than the test period above: 10 to 30 seconds against
    // 10 to 250.
    VfcAttribute<&T::WaitTimeout>(*c, "WaitTimeout", "Ожидание ответа",
                                  {.Editor = VfhDurationEditor(VfhSeconds(10), VfhSeconds(30))});
}
} // namespace

TVfcMetadataClass* TVfhFarrinGroup::RegisterMetadata(TVfcMetadataCatalogue& catalogue)
{
    return Class<TVfhFarrinGroup, &GroupAttributes>(catalogue, "Раздел");
}

// Sets only some of the GSM fields. The two protocols and the test period are not touched and keep
// what the object was constructed with.
void TVfhFarrinGsm::InitializeDefaults(TVfcStorageAbstractClient*)
{
    AlarmEventFinishedBySms = AlarmEventStartedWithSms = NonAlarmEventFinishedBySms = true;
    SmsAccessCode = "213046";
    SmsDisarmProtection = true;
}

TVfcMetadataClass* TVfhFarrinGsm::RegisterMetadata(TVfcMetadataCatalogue& catalogue)
{
    return Class<TVfhFarrinGsm, &GsmAttributes>(catalogue, "Настройки GSM");
}

// The second server, the names, the access point and the login data are left as constructed. Both
// ports start with the same value.
void TVfhFarrinGprs::InitializeDefaults(TVfcStorageAbstractClient*)
{
    Enabled = true;
    Port = ServerPort = 55004;
    ServerAddress1 = 0x0101A8C0;
    // 10 seconds is the lowest value the editors of both attributes admit, so raising a lower
    // bound in GprsAttributes means raising this default as well.
    TestPeriod = WaitTimeout = VfhSeconds(10);
}

TVfcMetadataClass* TVfhFarrinGprs::RegisterMetadata(TVfcMetadataCatalogue& catalogue)
{
    return Class<TVfhFarrinGprs, &GprsAttributes>(catalogue, "Настройки GPRS");
}

// ---------------------------------------------------------------- panel

TVfhFarrin* TVfhFarrin::Create(TVfcStorageAbstractClient* client)
{
    // The order below matters. The panel enters the store first, because its defaults create child
    // objects in that store which refer to it. The caption and the update follow, so that
    // UpdateInstance is called on a finished panel.
    VFC_ASSERT(client);
    auto panel = std::make_unique<TVfhFarrin>(client);
    // The store takes ownership here and the unique_ptr is empty afterwards, so the rest works
    // through the returned pointer, which must not be deleted by the caller.
    TVfhFarrin* made = client->AddInstance(std::move(panel));
    made->InitializeDefaults(client);
    made->ApplyDefaultCaption();
    client->UpdateInstance(made);
    return made;
}

// Works in two stages. The plain fields are set in any case; the settings objects, default items
// and users need a store and are made only when a client is given. Called with null, the method
// leaves a panel with default values and without those children.
void TVfhFarrin::InitializeDefaults(TVfcStorageAbstractClient* client)
{
    TVfhNativeDevice::InitializeDefaults(client);
    // The chained assignment switches all five options on. Boolean options not named here keep
    // their constructed value.
    FullExitTimeout = SystemEventCounterEnabled = ButtonPanicEnabled = ButtonFireEnabled = CardReaderEnabled = true;
    EventOverflowCounter = 6;
    // Three hours is 180 minutes, within the 0 to 250 minutes the attribute's editor allows.
    SystemEventCounterResetTime = MakeDuration(3, TVfcDurationUnits::Hours);
    AlarmEventCounterResetTime = VfhMinutes(5);
    TestAlarmTimeout = VfhSeconds(30);
    // Everything after this line creates objects in the store, so a call without one has to stop
    // here.
    if (!client) return;
    // The three settings objects are separate instances, held through the references that
    // PanelAttributes registers as owned.
    Group = TVfhFarrinEventSource::Create<TVfhFarrinGroup>(client, "Раздел");
    Gsm = TVfhFarrinEventSource::Create<TVfhFarrinGsm>(client, "Настройки GSM");
    Gprs = TVfhFarrinEventSource::Create<TVfhFarrinGprs>(client, "Настройки GPRS");

    // Default outputs take their reaction types as they are, without the
    // rule that would narrow their lists.
    VfhFarrinDefaults::CreateDefaultItems<TVfhFarrinOutput, TVfhFarrinUser, TVfhFarrinZone>(client, this);
    // The panel always holds its ten users, a read shows every one of them:
    // a new configuration does too, users 1-8 without a code as a new
    // panel's slots have them.
    for (std::int32_t id = 1; id < VfhFarrin::Admin; ++id) TVfhFarrinUser::Create(client, this, id);
    // The loop above stops before Admin, so it makes the ordinary users and not those from Admin
    // on. The panel is stored once more at the end, when its references to the settings objects
    // are set and its items exist.
    VfhStore(client, this);
}

// Switching the module off deletes the zones the panel can't hold by itself. Switching it on
// creates none; it only widens the range of numbers that TVfhEditorFarrinZoneId admits. Turning
// the option off and on again therefore does not bring the deleted zones back.
void TVfhFarrin::SetSlaveModuleRegistered(TVfcStorageAbstractClient* client, bool value)
{
    VFC_ASSERT(client);
    // Writing the value already held does nothing: no zone is deleted and no update is made.
    if (value == SlaveModuleRegistered) return;
    SlaveModuleRegistered = value;
    // A pane's store holds one panel, so every zone above 3 is this panel's.
    if (!value)
        VfhDeleteAll(client, VfhSelect<TVfhFarrinZone>(
                                 client, [](TVfhFarrinZone* zone) { return zone->Id > VfhFarrin::PanelZones; }));
    client->UpdateInstance(this);
}

// The attribute is registered with this writer so that an edit passes through the setter and
// removes the zones. Setting the field directly would leave zones above the panel's own. Any
// non-zero value counts as true.
void TVfhFarrin::WriteSlaveModuleRegistered(TObject* client, const TVfcDataContainer& value)
{
    SetSlaveModuleRegistered(Client(client), value.ToInteger() != 0);
}

namespace {
// Attributes with Captions store a position in the list, those with an Editor are limited by its
// range, and the rest are left to the default editor of their type. The ranges must contain the
// defaults set in TVfhFarrin::InitializeDefaults.
void PanelAttributes(TVfcMetadataClass* c)
{
    using T = TVfhFarrin;
    VfcAttribute<&T::AlarmEventCounterResetTime>(*c, "AlarmEventCounterResetTime",
                                                 "Время сброса счётчиков тревожных событий",
                                                 {.Editor = VfhDurationEditor(VfhMinutes(0), VfhMinutes(250))});
    VfcAttribute<&T::ArmConfirmationType>(*c, "ArmConfirmationType", "Подтверждение постановки",
                                          {.Captions = Confirmations()});
    VfcAttribute<&T::ButtonFireEnabled>(*c, "ButtonFireEnabled", "Кнопка \"Пожар\"");
    VfcAttribute<&T::ButtonPanicEnabled>(*c, "ButtonPanicEnabled", "Кнопка \"Паника\"");
    VfcAttribute<&T::CardReaderEnabled>(*c, "CardReaderEnabled", "Считыватель карточек");
    VfcAttribute<&T::CommunicatorMode>(*c, "CommunicatorMode", "Режим коммуникатора");
    // The default of 6 lies in this range. Zero is excluded.
    VfcAttribute<&T::EventOverflowCounter>(*c, "EventOverflowCounter", "Значение счётчика переполнения событий",
                                           {.Editor = TVfcEditorIntegerLine::CreateRange(1, 99)});
    VfcAttribute<&T::FireCommunicator>(*c, "FireCommunicator", "Пожарный коммуникатор");
    VfcAttribute<&T::FullExitTimeout>(*c, "FullExitTimeout", "Полный отсчёт задержки на выход");
    // The GPRS, group and GSM settings are registered as owned references: they belong to this
    // panel and are not objects shared with others.
    VfcAttribute<&T::Gprs>(*c, "Gprs", "Настройки GPRS", {.Reference = vfcRefOwned, .Flags = 4});
    VfcAttribute<&T::Group>(*c, "Group", "Раздел", {.Reference = vfcRefOwned, .Flags = 4});
    VfcAttribute<&T::Gsm>(*c, "Gsm", "Настройки GSM", {.Reference = vfcRefOwned, .Flags = 4});
    // The captions are given in place, as no other attribute uses them: 0 is "Одно" and 1 is
    // "Два".
    VfcAttribute<&T::InputTerminalResistanceType>(*c, "InputTerminalResistanceType", "Оконечные сопротивления",
                                                  {.Captions = {"Одно", "Два"}});
    VfcAttribute<&T::InputSensivity>(*c, "InputSensivity", "Чувствительность шлейфов",
                                     {.Captions = {"50-70 мс", "190-200 мс"}});
    VfcAttribute<&T::KeyboardRegistered>(*c, "KeyboardRegistered", "Клавиатура");
    VfcAttribute<&T::PowerControl>(*c, "PowerControl", "Контроль питания");
    VfcAttribute<&T::RestoreEventsOnAlarmCancelEnabled>(*c, "RestoreEventsOnAlarmCancelEnabled",
                                                        "Отправка восстановлений после отмены тревоги");
    // The second template argument names the writer. It is the only attribute of the panel that
    // has one, since it is the only one whose change reaches other objects.
    VfcAttribute<&T::SlaveModuleRegistered, &T::WriteSlaveModuleRegistered>(*c, "SlaveModuleRegistered",
                                                                            "Ведомый модуль");
    VfcAttribute<&T::SystemEventCounterEnabled>(*c, "SystemEventCounterEnabled",
                                                "Включить счетчик для системных событий");
    VfcAttribute<&T::SystemEventCounterResetTime>(*c, "SystemEventCounterResetTime",
                                                  "Время сброса счётчиков системных событий",
                                                  {.Editor = VfhDurationEditor(VfhMinutes(0), VfhMinutes(250), VfhMinutes(10))});
    VfcAttribute<&T::TestAlarmConfirmationType>(*c, "TestAlarmConfirmationType", "Подтверждение проверочной тревоги",
                                                {.Captions = Confirmations()});
    VfcAttribute<&T::TestAlarmTimeout>(*c, "TestAlarmTimeout", "Ожидание сработки проверочной тревоги",
                                       {.Editor = VfhDurationEditor(VfhSeconds(10), VfhSeconds(250))});
    VfcAttribute<&T::ZonesNumbering>(*c, "ZonesNumbering", "Порядок нумерации зон",
                                     {.Captions = {"1-2-3", "9-10-11"}});
}
} // namespace

// A temporary panel is constructed just to ask for its model name. The default constructor and
// GetModelName must therefore work without a store and before the class has its metadata.
TVfcMetadataClass* TVfhFarrin::RegisterMetadata(TVfcMetadataCatalogue& catalogue)
{
    return Class<TVfhFarrin, &PanelAttributes>(catalogue, "Настройки устройства " + TVfhFarrin().GetModelName());
}

// ---------------------------------------------------------------- outputs

TVfhFarrinOutput* TVfhFarrinOutput::Create(TVfcStorageAbstractClient* client, TVfhNativeDevice* device,
                                           std::int32_t id, std::uint8_t reactionType)
{
    // Stores the output with its defaults first. The type given by the caller comes afterwards, as
    // the defaults would otherwise be applied over it.
    auto* output = VfhStoreWithDefaults<TVfhFarrinOutput>(client, client, device, id);
    // Assigned directly and not through SetReactionType. That setter returns early when the type
    // equals the one already held, and the settling step below would then be skipped for a new
    // output.
    output->ReactionType = reactionType;
    VfhSettleUnkept(client, *output);
    client->UpdateInstance(output);
    return output;
}

// The base defaults come first and the store last, so the output is stored with its defaults in
// place.
void TVfhFarrinOutput::InitializeDefaults(TVfcStorageAbstractClient* client)
{
    TVfhNativeDeviceItem::InitializeDefaults(client);
    VfhStore(client, this);
}

// Gives the set of flags telling which parts of an output have a meaning for a reaction type. Type
// 0 keeps timing, groups and zones, while type 3, the beacon, keeps groups alone. A type beyond
// the table, such as 7, falls back to timing only, the same as type 4. A new reaction type needs
// its own entry here or it loses its lists.
std::uint8_t TVfhFarrinOutput::Kept(std::uint8_t reactionType)
{
    using namespace VfhMeta;
    // By the writer's table: a beacon keeps its group flag alone, "Неисправность"
    // and "Состояние системы" no group flag.
    static constexpr std::uint8_t kept[] = {
        vfhKeptTiming | vfhKeptGroups | vfhKeptZones,  // "Тревога в зонах"
        vfhKeptTiming | vfhKeptTroubles,               // "Неисправность"
        vfhKeptTiming | vfhKeptGroups,                 // "Постановка/Снятие"
        vfhKeptGroups,                                 // "Маяк"
        vfhKeptTiming,                                 // "Состояние системы"
    };
    return reactionType < std::size(kept) ? kept[reactionType] : std::uint8_t(vfhKeptTiming);
}

// Changes the type and then lets VfhSettleUnkept deal with what the new type does not keep. An
// unchanged value returns early, so nothing is settled or updated.
void TVfhFarrinOutput::SetReactionType(TVfcStorageAbstractClient* client, std::uint8_t value)
{
    VFC_ASSERT(client);
    if (value == ReactionType) return;
    // The field must be set before the call below: VfhSettleUnkept is handed only the output and
    // can learn the new type from nowhere else.
    ReactionType = value;
    VfhSettleUnkept(client, *this);
    client->UpdateInstance(this);
}

// VfhSetListKind gets the field, the class of the list rows and the name of the attribute by which
// a row points back to its output. That name must match the "Output" attribute registered for the
// row class. The output is updated only when the call returns true.
void TVfhFarrinOutput::SetReactionTroublesType(TVfcStorageAbstractClient* client, std::uint8_t value)
{
    if (VfhSetListKind(client, this, ReactionTroublesType, value, TVfhFarrinOutputReactionTrouble::StaticClassInfo(),
                       "Output"))
        client->UpdateInstance(this);
}

// The same steps as for troubles, with the zone rows as the list. The two lists have separate
// kinds and separate row classes.
void TVfhFarrinOutput::SetReactionZonesType(TVfcStorageAbstractClient* client, std::uint8_t value)
{
    if (VfhSetListKind(client, this, ReactionZonesType, value, TVfhFarrinOutputReactionZone::StaticClassInfo(),
                       "Output"))
        client->UpdateInstance(this);
}

// A beacon has no timing flag in Kept, so its duration, mode and inversion are not described and
// the text is empty. The other types are described from these three fields.
std::string TVfhFarrinOutput::GetDescription() const
{
    if (ReactionType == VfhFarrin::ReactionBeacon) return {};
    return VfhOutputDescription(Duration, SignalType, Inversed, false);
}

// A new reaction type through the editor brings what it does not keep in line
// at once: left as it was, a list or timing the panel never receives would
// stay in the configuration, read-only, and differ from what a read brings.
void TVfhFarrinOutput::WriteReactionType(TObject* client, const TVfcDataContainer& value)
{
    SetReactionType(Client(client), static_cast<std::uint8_t>(value.ToInteger()));
}

// Called for an edit of the attribute. It goes through the setter, since the rows of the list may
// have to change together with the kind.
void TVfhFarrinOutput::WriteReactionTroublesType(TObject* client, const TVfcDataContainer& value)
{
    SetReactionTroublesType(Client(client), static_cast<std::uint8_t>(value.ToInteger()));
}

void TVfhFarrinOutput::WriteReactionZonesType(TObject* client, const TVfcDataContainer& value)
{
    SetReactionZonesType(Client(client), static_cast<std::uint8_t>(value.ToInteger()));
}

// Serves the "Description" attribute, which has no field behind it. The text is made anew at each
// read, so it follows the fields without being updated.
void TVfhFarrinOutput::ReadDescription(TObject*, TVfcDataContainer& value)
{
    value = TVfcDataAccessorString::FromValue(GetDescription());
}

// Passes 250 seconds as the highest limit an output can have. Recompute decides whether the limit
// applies, depending on the signal mode.
TVfcEditor* TVfhFarrinOutput::DurationEditor(TObject*, TObject* client, TObject* instance,
                                             const TVfcMetadataAttribute*)
{
    return TVfhFarrinOutputDurationEditor::Create<TVfhFarrinOutputDurationEditor>(
        client, VfhSeconds(250), static_cast<TVfhFarrinOutput*>(instance));
}

namespace {
void OutputAttributes(TVfcMetadataClass* c)
{
    using T = TVfhFarrinOutput;
    // The editor comes from an event and not from a fixed object, because the allowed range
    // depends on the output being edited.
    VfcAttribute<&T::Duration>(
        *c, "Duration", "Время работы выхода",
        {.EditorEvent = TVfcAttributeEditorEvent::FromFunction<&T::DurationEditor>(), .Flags = vfcAttrNoDefaultEditor});
    VfcAttribute<&T::Inversed>(*c, "Inversed", "Инверсия");
    VfcAttribute<&T::ReactionGroupType>(*c, "ReactionGroupType", "Реакция на разделы");
    // The writer and the editor event belong together: the editor offers the list kinds, and the
    // writer routes the choice to the setter that handles the rows. The zone list below is
    // registered the same way.
    VfcAttribute<&T::ReactionTroublesType, &T::WriteReactionTroublesType>(
        *c, "ReactionTroublesType", "Реакция на неисправности",
        {.EditorEvent = TVfcAttributeEditorEvent::FromFunction<&VfhMeta::ListKindEditor>(),
         .Captions = VfhListKindCaptions(),
         .Flags = vfcAttrNoDefaultEditor});
    VfcAttribute<&T::ReactionType, &T::WriteReactionType>(*c, "ReactionType", "Тип реакции",
                                                          {.Captions = VfhFarrin::ReactionTypeCaptions()});
    VfcAttribute<&T::ReactionZonesType, &T::WriteReactionZonesType>(
        *c, "ReactionZonesType", "Реакция на зоны",
        {.EditorEvent = TVfcAttributeEditorEvent::FromFunction<&VfhMeta::ListKindEditor>(),
         .Captions = VfhListKindCaptions(),
         .Flags = vfcAttrNoDefaultEditor});
    VfcAttribute<&T::SignalType>(*c, "SignalType", "Режим", {.Captions = VfhFarrin::SignalTypeCaptions()});
    VfcCalculatedAttribute<std::string, &T::ReadDescription>(*c, "Description", "Дополнительно");
    using namespace VfhMeta;
    // Comes last, when the attributes of the output have been registered.
    OutputKeptFixed<T>(c);
}

// One row stands for one trouble type an output reacts to. The trouble is a plain number shown
// through a caption, so unlike the zone row this one has a single reference, to its output.
void ReactionTroubleAttributes(TVfcMetadataClass* c)
{
    using T = TVfhFarrinOutputReactionTrouble;
    VfcAttribute<&T::Output>(*c, "Output", "Выход", {.Reference = vfcRefCascadeUp});
    VfcAttribute<&T::TroubleType>(*c, "TroubleType", "Неисправность",
                                  {.Captions = VfhFarrin::TroubleTypeCaptions()});
}

// Returning null leaves the attribute without an editor. TVfhFarrinUser::RightEditor uses the same
// means to lock a right.
TVfcEditor* NoEditor(TObject*, TObject*, TObject*, const TVfcMetadataAttribute*) { return nullptr; }

void ReactionZoneAttributes(TVfcMetadataClass* c)
{
    using T = TVfhFarrinOutputReactionZone;
    VfcAttribute<&T::Output>(*c, "Output", "Выход", {.Reference = vfcRefCascadeUp});
    // The zone is chosen only through the output form's list.
    VfcAttribute<&T::Zone>(*c, "Zone", "Зона",
                           {.EditorEvent = TVfcAttributeEditorEvent::FromFunction<&NoEditor>(),
                            .Reference = vfcRefCascadeUp});
}
} // namespace

TVfcMetadataClass* TVfhFarrinOutput::RegisterMetadata(TVfcMetadataCatalogue& catalogue)
{
    return Class<TVfhFarrinOutput, &OutputAttributes>(catalogue, "Выход");
}

TVfcMetadataClass* TVfhFarrinOutputReactionTrouble::RegisterMetadata(TVfcMetadataCatalogue& catalogue)
{
    return Class<TVfhFarrinOutputReactionTrouble, &ReactionTroubleAttributes>(catalogue, "Реакция на неисправности");
}

TVfcMetadataClass* TVfhFarrinOutputReactionZone::RegisterMetadata(TVfcMetadataCatalogue& catalogue)
{
    return Class<TVfhFarrinOutputReactionZone, &ReactionZoneAttributes>(catalogue, "Реакция на зоны");
}

// The base class starts with both bounds at zero and FUpperBound is set only after the base has
// been constructed. The working range comes from Recompute.
TVfhFarrinOutputDurationEditor::TVfhFarrinOutputDurationEditor(TObject* client, TVfcDuration upperBound,
                                                               TVfhFarrinOutput* output)
    : TVfhEditorRecomputedT<TVfcEditorDuration>({&TVfhFarrinOutput::StaticClassInfo()}, vfcBoundInclusive,
                                                VfhSeconds(0), vfcBoundInclusive, VfhSeconds(0), client, output,
                                                false),
      FUpperBound(upperBound)
{
    // The panel keeps whole seconds.
    SetStep(VfhSeconds(1));
}

// Sets the range from the output's present mode. In mode 1 the output follows its source, so both
// bounds are zero and 0 is the only value left. In mode 0 the range runs from 0 to FUpperBound,
// 250 seconds as DurationEditor passes it. Both ends are included.
void TVfhFarrinOutputDurationEditor::Recompute()
{
    auto* output = static_cast<TVfhFarrinOutput*>(Instance());
    // Without an output the bounds stay as they were last set.
    if (!output) return;
    SetBounds(vfcBoundInclusive, VfhSeconds(0), vfcBoundInclusive,
              output->SignalType == 1 ? VfhSeconds(0) : FUpperBound);
}

// ---------------------------------------------------------------- phone numbers

namespace {
// The panel keeps ten digits of a call-back number: a longer one (from a
// file) would be written as its last ten.
constexpr const char* SCallbackNumberTooLong =
    "Неправильный номер для обратных команд. Он должен начинаться с \"+\", за которым следуют десять цифр";

// Runs up to three checks and keeps the first message: that a number is given, that its form is
// right and, for callback numbers, that it is not too long. An empty text means the number is
// valid. "+12345678901" has 12 characters, so it passes as a GSM or SMS number and fails as a
// callback number.
void ValidateNumber(TObject*, TObject* instance, std::string& text)
{
    const std::string& number = static_cast<TVfhNativeDevicePhoneNumber*>(instance)->Number;
    TVfhNativeDevicePhoneNumber::ValidateNumberGiven(nullptr, instance, text);
    // A message from the first check must not be overwritten, since the next line assigns text
    // whether or not it finds an error.
    if (!text.empty()) return;
    text = VfhFarrin::CheckPhoneNumber(number);
    if (text.empty() && instance->InheritsFrom(TVfhFarrinPhoneNumberCallback::StaticClassInfo()) &&
        number.size() > 11)
        text = SCallbackNumberTooLong;
}

// The highest number is a template argument because the editor event takes a plain function and
// has no place for an extra value. The class passed on is the instance's actual one, as this
// function serves several kinds of phone number.
template <std::int32_t MaxId>
TVfcEditor* NumberIdEditor(TObject*, TObject* client, TObject* instance, const TVfcMetadataAttribute* attribute)
{
    return TVfcEditorIntegerAttributeExclusive::Create(client, instance, *attribute, 1, MaxId,
                                                       &instance->GetClassInfo());
}
} // namespace

// Adds what the phone number classes have in common to their "Id" and "Number" attributes. Both
// are looked up by name and not created here, so they must already be known to the class when this
// runs. The mask limits what can be typed, and ValidateNumber then judges the finished value.
template <std::int32_t MaxId>
void TVfhFarrinPhoneNumberT<MaxId>::RegisterNumberAttributes(TVfcMetadataClass* c, const char* mask)
{
    Editor(c, "Id", TVfcAttributeEditorEvent::FromFunction<&NumberIdEditor<MaxId>>());
    // The result is dereferenced by the next two calls, so renaming the "Number" attribute means
    // changing the name here too.
    TVfcMetadataAttribute* number = c->GetAttributeByName("Number");
    TVfcMetadataAttributeEditorStatic::Create(*number, *c, new TVfcEditorStringMasked(mask));
    TVfcMetadataAttributeValidation::Create(*number, *c, TVfcAttributeValidationEvent::FromFunction<&ValidateNumber>());
}

namespace {
// The callback number keeps ten digits in the image: a longer one would come
// back from the panel as another number.
void CallbackAttributes(TVfcMetadataClass* c)
{
    using T = TVfhFarrinPhoneNumberCallback;
    // The mask takes exactly ten digits with a plus before them or not, or nothing at all. The
    // plus itself is demanded by ValidateNumber, which also covers numbers that did not come
    // through the editor.
    T::RegisterNumberAttributes(c, "(\\+{0,1}\\d{10,10})?");
    VfcAttribute<&T::CallType>(*c, "CallType", "Тип звонка", {.Captions = VfhFarrin::CallTypeCaptions()});
}

void GsmNumberAttributes(TVfcMetadataClass* c)
{
    using T = TVfhFarrinPhoneNumberGsm;
    // From 10 to 19 digits are admitted, as these numbers do not have the ten-digit limit of
    // callback numbers. The SMS numbers use the same mask.
    T::RegisterNumberAttributes(c, "(\\+{0,1}\\d{10,19})?");
    VfcAttribute<&T::EnableAlarmMessagesPriority>(*c, "EnableAlarmMessagesPriority", "Только тревоги");
    VfcAttribute<&T::SameOperator>(*c, "SameOperator", "\"Свой\" оператор");
}

void SmsNumberAttributes(TVfcMetadataClass* c)
{
    using T = TVfhFarrinPhoneNumberSms;
    T::RegisterNumberAttributes(c, "(\\+{0,1}\\d{10,19})?");
    // The four "Allow" flags say what the owner of the number may do by SMS, and the "Notify"
    // flags which events are reported to it. They are independent of each other here: setting one
    // changes no other.
    VfcAttribute<&T::AllowSmsArm>(*c, "AllowSmsArm", "SMS постановка");
    VfcAttribute<&T::AllowSmsControl>(*c, "AllowSmsControl", "SMS управление");
    VfcAttribute<&T::AllowSmsDisarm>(*c, "AllowSmsDisarm", "SMS снятие");
    VfcAttribute<&T::AllowSmsQuery>(*c, "AllowSmsQuery", "SMS опрос");
    VfcAttribute<&T::NotifyAlarmRestore>(*c, "NotifyAlarmRestore", "Тревоги/восстановления");
    VfcAttribute<&T::NotifyArmDisarm>(*c, "NotifyArmDisarm", "Постановки/снятия");
    VfcAttribute<&T::NotifyCall>(*c, "NotifyCall", "Звонок");
    VfcAttribute<&T::NotifySystem>(*c, "NotifySystem", "Системные");
}
} // namespace

TVfcMetadataClass* TVfhFarrinPhoneNumberCallback::RegisterMetadata(TVfcMetadataCatalogue& catalogue)
{
    return Class<TVfhFarrinPhoneNumberCallback, &CallbackAttributes>(catalogue, "Номер для обратных команд");
}

TVfcMetadataClass* TVfhFarrinPhoneNumberGsm::RegisterMetadata(TVfcMetadataCatalogue& catalogue)
{
    return Class<TVfhFarrinPhoneNumberGsm, &GsmNumberAttributes>(catalogue, "GSM номер");
}

TVfcMetadataClass* TVfhFarrinPhoneNumberSms::RegisterMetadata(TVfcMetadataCatalogue& catalogue)
{
    return Class<TVfhFarrinPhoneNumberSms, &SmsNumberAttributes>(catalogue, "SMS номер");
}

// ---------------------------------------------------------------- users

TVfhFarrinUser* TVfhFarrinUser::Create(TVfcStorageAbstractClient* client, TVfhNativeDevice* device, std::int32_t id)
{
    // The returned user already has its defaults. The store keeps the object, so the caller gets a
    // pointer and not ownership.
    return VfhStoreWithDefaults<TVfhFarrinUser>(client, client, device, id);
}

// The panel's own user defaults go on after those of the base class, which could otherwise
// overwrite them. Storing comes last to take in both.
void TVfhFarrinUser::InitializeDefaults(TVfcStorageAbstractClient* client)
{
    TVfhNativeDeviceItem::InitializeDefaults(client);
    VfhFarrinDefaults::ApplyUserDefaults(*this);
    VfhStore(client, this);
}

// Chosen by the user's number: Admin and Engineer have codes of their own, and any other user gets
// an empty one, which leaves the slot without access.
std::string TVfhFarrinUser::DefaultCode() const
{
    using namespace VfhFarrinDefaults;
    return Id == Admin ? AdminCode : Id == Engineer ? EngineerCode : std::string();
}

// Works as the list setters of an output do, but the rows point back through their "User"
// attribute, and that name has to match UserOutputControlAttributes.
void TVfhFarrinUser::SetOutputsControlType(TVfcStorageAbstractClient* client, std::uint8_t value)
{
    if (VfhSetListKind(client, this, OutputsControlType, value, TVfhFarrinUserOutputControl::StaticClassInfo(),
                       "User"))
        client->UpdateInstance(this);
}

// Collects the codes of the other users of the same panel and lets VfhCheckUserCode judge this
// user's code against them. The user itself is left out, as its code would otherwise clash with
// itself. Codes of users without one are passed on as empty strings. An error comes back in text.
void TVfhFarrinUser::ValidateCode(TObject* client, TObject* instance, std::string& text)
{
    auto* user = static_cast<TVfhFarrinUser*>(instance);
    std::vector<std::string> others;
    for (auto* other : VfhSelect<TVfhFarrinUser>(
             Client(client), [&](TVfhFarrinUser* u) { return u != user && u->Device == user->Device; }))
        others.push_back(other->Code);
    text = VfhCheckUserCode(user->Code, others);
}

// Offers numbers from 1 to the number of users the panel holds, through the editor that treats the
// number as exclusive.
TVfcEditor* TVfhFarrinUser::IdEditor(TObject*, TObject* client, TObject* instance,
                                     const TVfcMetadataAttribute* attribute)
{
    return TVfcEditorIntegerAttributeExclusive::Create(client, instance, *attribute, 1, VfhFarrin::Users);
}

// The rights of Admin and Engineer can't be edited, so they get no editor. Other users get a new
// yes/no editor at each call.
TVfcEditor* TVfhFarrinUser::RightEditor(TObject*, TObject*, TObject* instance, const TVfcMetadataAttribute*)
{
    auto* user = static_cast<TVfhFarrinUser*>(instance);
    if (user->Id == VfhFarrin::Admin || user->Id == VfhFarrin::Engineer) return nullptr;
    return new TVfcEditorBoolean();
}

// The choices depend on the user's number. Admin is offered all, only listed and all but listed,
// but not none. Engineer is offered none alone. An ordinary user, such as 1, is offered all four.
TVfcEditor* TVfhFarrinUser::ControlKindEditor(TObject*, TObject*, TObject* instance, const TVfcMetadataAttribute*)
{
    const std::int32_t id = static_cast<TVfhFarrinUser*>(instance)->Id;
    const auto& captions = VfhListKindCaptions();
    auto* lookup = new TVfcEditorLookup(1);
    // The position counter moves on only when a choice is offered, so the shown choices are
    // numbered without gaps whichever are left out.
    std::int32_t order = 0;
    auto offer = [&](std::uint8_t value) { lookup->AddItem(value, captions[value], order++); };
    if (id != VfhFarrin::Engineer) offer(vfhListAll);
    // Engineer fails this test, so a selection of single outputs is never offered for it.
    if (id >= 1 && id <= VfhFarrin::Admin) {
        offer(vfhListOnlyListed);
        offer(vfhListAllButListed);
    }
    if (id != VfhFarrin::Admin) offer(vfhListNone);
    return lookup;
}

namespace {
void UserAttributes(TVfcMetadataClass* c)
{
    using T = TVfhFarrinUser;
    Editor(c, "Id", TVfcAttributeEditorEvent::FromFunction<&T::IdEditor>());
    const auto right = TVfcAttributeEditorEvent::FromFunction<&T::RightEditor>();
    // A lambda template taking the member as a template argument, so that the rights below share
    // one editor event and one set of flags. The member can't be deduced from the two texts, which
    // is why the calls spell out operator() with its argument.
    auto rightAttribute = [&]<auto Member>(const char* name, const char* caption) {
        VfcAttribute<Member>(*c, name, caption, {.EditorEvent = right, .Flags = vfcAttrNoDefaultEditor});
    };
    rightAttribute.template operator()<&T::AllowArm>("AllowArm", "Постановка под охрану");
    rightAttribute.template operator()<&T::AllowBurglaryAlarmCancel>("AllowBurglaryAlarmCancel",
                                                                     "Отмена охранной тревоги");
    rightAttribute.template operator()<&T::AllowCommandMode>("AllowCommandMode", "Вход в командный режим");
    rightAttribute.template operator()<&T::AllowDisarm>("AllowDisarm", "Снятие с охраны");
    rightAttribute.template operator()<&T::AllowFireAlarmCancel>("AllowFireAlarmCancel", "Отмена пожарной тревоги");
    rightAttribute.template operator()<&T::AllowSystemAlarmCancel>("AllowSystemAlarmCancel",
                                                                   "Отмена системной тревоги");
    // Registered without the shared right editor, so this option can also be changed for Admin and
    // Engineer.
    VfcAttribute<&T::AllowUnderDuressCode>(*c, "AllowUnderDuressCode", "Код под принуждением");
    rightAttribute.template operator()<&T::AllowZonesBypass>("AllowZonesBypass", "Пропуск зон");
    VfcAttribute<&T::CardCode>(*c, "CardCode", "Код Proximity-карточки");
    // Every user may be left without a code: clearing it is how the
    // person's access is taken away, the panel keeping the slot.
    auto* code = VfcAttribute<&T::Code>(
        *c, "Code", "PIN Код", {.EditorEvent = TVfcAttributeEditorEvent::FromFunction<&VfhCodeEditorOf<T, &T::Code>>()});
    // The editor handles typing, while this check compares the code with those of the other users.
    // It is attached to the attribute returned just above.
    TVfcMetadataAttributeValidation::Create(*code, *c, TVfcAttributeValidationEvent::FromFunction<&T::ValidateCode>());
    rightAttribute.template operator()<&T::GroupControl>("GroupControl", "Управление разделами");
    VfcAttribute<&T::OutputsControlType>(
        *c, "OutputsControlType", "Управление выходами",
        {.EditorEvent = TVfcAttributeEditorEvent::FromFunction<&T::ControlKindEditor>(),
         .Captions = VfhListKindCaptions(),
         .Flags = vfcAttrNoDefaultEditor});
    // The panel always has its ten users: clearing a code is the deletion it
    // knows.
    KeptWhen<&Always>(c);
}

// One row joins one user to one output. Such rows make up the list whose kind is in
// OutputsControlType.
void UserOutputControlAttributes(TVfcMetadataClass* c)
{
    using T = TVfhFarrinUserOutputControl;
    VfcAttribute<&T::Output>(*c, "Output", "Выход", {.Reference = vfcRefCascadeUp});
    VfcAttribute<&T::User>(*c, "User", "Хозорган", {.Reference = vfcRefCascadeUp});
}
} // namespace

TVfcMetadataClass* TVfhFarrinUser::RegisterMetadata(TVfcMetadataCatalogue& catalogue)
{
    return Class<TVfhFarrinUser, &UserAttributes>(catalogue, "Хозорган");
}

TVfcMetadataClass* TVfhFarrinUserOutputControl::RegisterMetadata(TVfcMetadataCatalogue& catalogue)
{
    return Class<TVfhFarrinUserOutputControl, &UserOutputControlAttributes>(catalogue,
                                                                            "Назначение выхода хозоргану");
}

// ---------------------------------------------------------------- zones

TVfhFarrinZone* TVfhFarrinZone::Create(TVfcStorageAbstractClient* client, TVfhNativeDevice* device, std::int32_t id,
                                       std::uint8_t zoneType)
{
    // The defaults give the zone the no-delay type, and SetZoneType then moves it to the requested
    // one. Here the setter can be used at once, because the defaults have already put a type and a
    // matching attributes object in place.
    auto* zone = VfhStoreWithDefaults<TVfhFarrinZone>(client, client, device, id);
    zone->SetZoneType(client, zoneType);
    return zone;
}

// Sets a consistent starting pair: the no-delay type together with the common attributes object.
// SetZoneType relies on both being there when it changes the type later.
void TVfhFarrinZone::InitializeDefaults(TVfcStorageAbstractClient* client)
{
    TVfhNativeDeviceItem::InitializeDefaults(client);
    ZoneType = VfhZoneTypeNoDelay;
    // An attributes object that is already there is kept, so calling this again does not leave a
    // second one in the store. Without a client none is made and the reference stays null.
    if (client && !Attributes) Attributes = client->AddInstance(std::make_unique<TVfhFarrinZoneAttributesCommon>());
    VfhStore(client, this);
}

// The work is done by the shared function, which is told the zone class and both attribute
// classes, as arming zones and common zones carry different attributes.
void TVfhFarrinZone::SetZoneType(TVfcStorageAbstractClient* client, std::uint8_t value)
{
    VFC_ASSERT(client);
    VfhFarrinDefaults::SetZoneType<TVfhFarrinZone, TVfhFarrinZoneAttributesArm, TVfhFarrinZoneAttributesCommon>(
        client, *this, value);
}

// Edits take this way so that the attributes object can change along with the type; writing
// ZoneType alone could leave the two at odds.
void TVfhFarrinZone::WriteZoneType(TObject* client, const TVfcDataContainer& value)
{
    SetZoneType(Client(client), static_cast<std::uint8_t>(value.ToInteger()));
}

TVfcEditor* TVfhFarrinZone::IdEditor(TObject*, TObject* client, TObject* instance, const TVfcMetadataAttribute*)
{
    return TVfhEditorRecomputedLine::Create<TVfhEditorFarrinZoneId>(client, instance);
}

namespace {
void ZoneAttributes(TVfcMetadataClass* c)
{
    using T = TVfhFarrinZone;
    Editor(c, "Id", TVfcAttributeEditorEvent::FromFunction<&T::IdEditor>());
    // An owned reference, so the attributes object belongs to this zone. Its class is either the
    // arm or the common one.
    VfcAttribute<&T::Attributes>(*c, "Attributes", "Атрибуты зоны", {.Reference = vfcRefOwned, .Flags = 4});
    // The captions cover the full list of zone types, so a stored type that is not offered can
    // still be shown by name. The choices come from the lookup below.
    auto* type = VfcAttribute<&T::ZoneType, &T::WriteZoneType>(
        *c, "ZoneType", "Тип охранной зоны", {.Captions = VfhZoneTypeCaptions(), .Flags = vfcAttrNoDefaultEditor});
    // The lookup is filled once at registration and attached as a static editor. That is possible
    // because the choices are the same for each zone, unlike those of ControlKindEditor.
    auto* lookup = new TVfcEditorLookup(1);
    std::int32_t order = 0;
    // The value and its place are kept apart because the types have gaps: type 2 gets place 2, but
    // type 4 gets place 3.
    for (std::uint8_t value : VfhFarrin::OfferedZoneTypes()) lookup->AddItem(value, VfhZoneTypeCaptions()[value], order++);
    TVfcMetadataAttributeEditorStatic::Create(*type, *c, lookup);
}

void ZoneAttributesArmAttributes(TVfcMetadataClass* c)
{
    using T = TVfhFarrinZoneAttributesArm;
    VfcAttribute<&T::ArmSignalType>(*c, "ArmSignalType", "Режим", {.Captions = VfhFarrin::SignalTypeCaptions()});
}

void ZoneAttributesCommonAttributes(TVfcMetadataClass* c)
{
    using T = TVfhFarrinZoneAttributesCommon;
    VfcAttribute<&T::AllowForcedArm>(*c, "AllowForcedArm", "Принудительная постановка");
    VfcAttribute<&T::AllowZoneBypass>(*c, "AllowZoneBypass", "Разрешить пропуск");
    VfcAttribute<&T::EnableAlarmsOverflowCounter>(*c, "EnableAlarmsOverflowCounter", "Счетчик переполнения тревог");
}
} // namespace

TVfcMetadataClass* TVfhFarrinZone::RegisterMetadata(TVfcMetadataCatalogue& catalogue)
{
    return Class<TVfhFarrinZone, &ZoneAttributes>(catalogue, "Зона");
}

TVfcMetadataClass* TVfhFarrinZoneAttributes::RegisterMetadata(TVfcMetadataCatalogue& catalogue)
{
    // The common base of the two attribute classes has no attributes of its own. It is registered
    // because a zone's reference is typed by it.
    return Class<TVfhFarrinZoneAttributes, &NoAttributes>(catalogue, "Атрибуты зоны");
}

TVfcMetadataClass* TVfhFarrinZoneAttributesArm::RegisterMetadata(TVfcMetadataCatalogue& catalogue)
{
    return Class<TVfhFarrinZoneAttributesArm, &ZoneAttributesArmAttributes>(catalogue,
                                                                           "Атрибуты зоны постановки/снятия");
}

TVfcMetadataClass* TVfhFarrinZoneAttributesCommon::RegisterMetadata(TVfcMetadataCatalogue& catalogue)
{
    return Class<TVfhFarrinZoneAttributesCommon, &ZoneAttributesCommonAttributes>(catalogue,
                                                                                 "Атрибуты обычной зоны");
}

// Names both classes the answer depends on: other zones, whose numbers are taken, and the panel,
// whose module option sets the upper limit.
TVfhEditorFarrinZoneId::TVfhEditorFarrinZoneId(TObject* client, TObject* zone)
    : TVfhEditorRecomputedLine(client, zone, {&TVfhFarrinZone::StaticClassInfo(), &TVfhFarrin::StaticClassInfo()})
{
}

// Admits the numbers the panel can hold and takes out those used by its other zones. With no
// module the range is 1 to 3; if other zones hold 1 and 3, only 2 is left. The zone's own number
// stays admitted, since the zone is skipped in the search.
void TVfhEditorFarrinZoneId::Compute(TVfcIntegerLine& admitted)
{
    auto* zone = static_cast<TVfhFarrinZone*>(Instance());
    // The cast gives null when the device is not this panel class or is missing. The smaller range
    // is then used, as if no module were registered.
    auto* panel = dynamic_cast<TVfhFarrin*>(zone->Device);
    admitted.AddInterval(1, panel && panel->SlaveModuleRegistered ? VfhFarrin::Zones : VfhFarrin::PanelZones);
    for (auto* other : VfhSelect<TVfhFarrinZone>(
             StorageClient(), [&](TVfhFarrinZone* z) { return z != zone && z->Device == zone->Device; }))
        admitted.RemoveInterval(other->Id, other->Id);
}

// ---------------------------------------------------------------- lookups

TVfhEditorLookupFarrinOutputReactionTroubleItem::TVfhEditorLookupFarrinOutputReactionTroubleItem(TObject* client,
                                                                                                 TObject* output)
    : TVfaEditorLookupAssociationItem(client, output, TVfhFarrinOutputReactionTrouble::StaticClassInfo(), "Output",
                                      "TroubleType", 0)
{
}

// A type outside the known range is shown as its number, so a stored value without a caption still
// appears and the caption list is not read past its end.
void TVfhEditorLookupFarrinOutputReactionTroubleItem::GetItemText(const TVfcDataContainer& target, std::string& text)
{
    const std::int32_t type = target.ToInteger();
    text = type >= 0 && type < VfhFarrin::TroubleTypeCount
               ? VfhFarrin::TroubleTypeCaptions()[static_cast<std::size_t>(type)]
               : std::to_string(type);
}

// Orders the troubles by their value, which is also the order of the captions.
std::int32_t TVfhEditorLookupFarrinOutputReactionTroubleItem::GetItemOrder(const TVfcDataContainer& target)
{
    return target.ToInteger();
}

// The choices are numbers and not stored objects, so they are listed here from 0 up to the count.
// They are passed as 8-bit ordinals, the width of the type counter.
void TVfhEditorLookupFarrinOutputReactionTroubleItem::FillItems()
{
    for (std::uint8_t type = 0; type < VfhFarrin::TroubleTypeCount; ++type)
        AddTarget(TVfcDataAccessorOrdinal8U::FromValue(type));
}

TVfhEditorLookupAssociationFarrinOutputReactionZone::TVfhEditorLookupAssociationFarrinOutputReactionZone(
    TObject* client, TObject* output)
    : TVfaEditorLookupAssociationItemInstance(client, output, TVfhFarrinOutputReactionZone::StaticClassInfo(),
                                              "Output", "Zone", TVfhFarrinZone::StaticClassInfo(), 1)
{
}

// Keeps zones of another device out of the list. Both casts rely on the constructor, which names
// zones as the targets, and on the edited instance being an output.
bool TVfhEditorLookupAssociationFarrinOutputReactionZone::AcceptInstance(TObject* instance)
{
    return static_cast<TVfhFarrinZone*>(instance)->Device == static_cast<TVfhFarrinOutput*>(Instance())->Device;
}

// Sorts by zone number. A target without an instance gets 0 and so comes before the zones, whose
// numbers start at 1.
std::int32_t TVfhEditorLookupAssociationFarrinOutputReactionZone::GetItemOrder(const TVfcDataContainer& target)
{
    TObject* instance = VfhMeta::Instance(target);
    return instance ? static_cast<TVfhNativeDeviceItem*>(instance)->Id : 0;
}

TVfhEditorLookupAssociationFarrinUserOutputControl::TVfhEditorLookupAssociationFarrinUserOutputControl(
    TObject* client, TObject* user)
    : TVfaEditorLookupAssociationItemInstance(client, user, TVfhFarrinUserOutputControl::StaticClassInfo(), "User",
                                              "Output", TVfhFarrinOutput::StaticClassInfo(), 1)
{
}

// A user may be given only outputs of the same device. Here the candidate is an output and the
// edited instance a user.
bool TVfhEditorLookupAssociationFarrinUserOutputControl::AcceptInstance(TObject* instance)
{
    return static_cast<TVfhFarrinOutput*>(instance)->Device == static_cast<TVfhFarrinUser*>(Instance())->Device;
}

// Sorts the outputs by number, with 0 for a target that has no instance.
std::int32_t TVfhEditorLookupAssociationFarrinUserOutputControl::GetItemOrder(const TVfcDataContainer& target)
{
    TObject* instance = VfhMeta::Instance(target);
    return instance ? static_cast<TVfhNativeDeviceItem*>(instance)->Id : 0;
}

// ---------------------------------------------------------------- registration

void RegisterFarrinMetadata(TVfcMetadataCatalogue& catalogue)
{
    // A class is described to the catalogue only if it is listed here. A new model class therefore
    // needs a line of its own, besides its RegisterMetadata method.
    TVfhFarrin::RegisterMetadata(catalogue);
    TVfhFarrinEventSource::RegisterMetadata(catalogue);
    TVfhFarrinGprs::RegisterMetadata(catalogue);
    TVfhFarrinGroup::RegisterMetadata(catalogue);
    TVfhFarrinGsm::RegisterMetadata(catalogue);
    TVfhFarrinOutput::RegisterMetadata(catalogue);
    TVfhFarrinOutputReactionTrouble::RegisterMetadata(catalogue);
    TVfhFarrinOutputReactionZone::RegisterMetadata(catalogue);
    TVfhFarrinPhoneNumberCallback::RegisterMetadata(catalogue);
    TVfhFarrinPhoneNumberGsm::RegisterMetadata(catalogue);
    TVfhFarrinPhoneNumberSms::RegisterMetadata(catalogue);
    TVfhFarrinUser::RegisterMetadata(catalogue);
    TVfhFarrinUserOutputControl::RegisterMetadata(catalogue);
    TVfhFarrinZone::RegisterMetadata(catalogue);
    TVfhFarrinZoneAttributes::RegisterMetadata(catalogue);
    TVfhFarrinZoneAttributesArm::RegisterMetadata(catalogue);
    TVfhFarrinZoneAttributesCommon::RegisterMetadata(catalogue);
}

// May be called repeatedly. RegisterWorkbench runs at each call, while the icons are registered
// once. Threads arriving during the first registration wait until it is done, and if it throws,
// the next call tries again.
void RegisterFarrinModel()
{
    RegisterWorkbench();
    static std::once_flag once;
    std::call_once(once, [] {
        // Builds the icon's identifier from a fixed prefix and one word: "Gprs" becomes
        // "Vek.Hardware.Presentation.Common.Gprs". Several classes share a word, so a trouble
        // reaction has the same icon as an output and a zone reaction the same as a zone.
        auto icon = [](const ClassInfo& cls, const char* word) {
            TVfaClassIconIds::Register(cls, std::string("Vek.Hardware.Presentation.Common.") + word);
        };
        icon(TVfhFarrin::StaticClassInfo(), "Settings");
        icon(TVfhFarrinGprs::StaticClassInfo(), "Gprs");
        icon(TVfhFarrinGroup::StaticClassInfo(), "Groups");
        icon(TVfhFarrinGsm::StaticClassInfo(), "Gsm");
        icon(TVfhFarrinOutput::StaticClassInfo(), "Outputs");
        icon(TVfhFarrinOutputReactionTrouble::StaticClassInfo(), "Outputs");
        icon(TVfhFarrinOutputReactionZone::StaticClassInfo(), "Zones");
        icon(TVfhFarrinPhoneNumberCallback::StaticClassInfo(), "PhoneNumbers");
        icon(TVfhFarrinPhoneNumberGsm::StaticClassInfo(), "PhoneNumbers");
        icon(TVfhFarrinPhoneNumberSms::StaticClassInfo(), "PhoneNumbers");
        icon(TVfhFarrinUser::StaticClassInfo(), "Users");
        icon(TVfhFarrinUserOutputControl::StaticClassInfo(), "Outputs");
        icon(TVfhFarrinZone::StaticClassInfo(), "Zones");
        icon(TVfhFarrinZoneAttributes::StaticClassInfo(), "Zones");
    });
}

} // namespace Vek
