#include "Native/Elvost/Application/Elvost.h"

#include <algorithm>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "Application/Registration.h"
#include "Frameworks/Core/Metadata/Validation.h"
#include "Native/Conventional/Application/PanelsImpl.h"

namespace Vek {

namespace {

using namespace VfhMeta;
using F = TVfhElvostTraits;

const char* const ServerNameMask = "[\\w\\d\\.-]{1,32}";

TVfcEditor* IpEditor() { return new TVfcEditorIPAddress(); }
TVfcEditor* PortEditor() { return TVfcEditorIntegerLine::CreateRange(0, 65535); }

// The port and the two servers of the Ethernet and GPRS channels.
template <class T>
void ServerAttributes(TVfcMetadataClass* c)
{
    VfcAttribute<&T::Port>(*c, "Port", "Порт", {.Editor = PortEditor()});
    VfcAttribute<&T::ServerAddress1>(*c, "ServerAddress1", "Сервер 1: адрес", {.Editor = IpEditor()});
    VfcAttribute<&T::ServerAddress2>(*c, "ServerAddress2", "Сервер 2: адрес", {.Editor = IpEditor()});
    VfcAttribute<&T::ServerName1>(*c, "ServerName1", "Сервер 1: доменное имя",
                                  {.Editor = new TVfcEditorStringMasked(ServerNameMask)});
    VfcAttribute<&T::ServerName2>(*c, "ServerName2", "Сервер 2: доменное имя",
                                  {.Editor = new TVfcEditorStringMasked(ServerNameMask)});
    VfcAttribute<&T::ServerPort>(*c, "ServerPort", "Порт сервера", {.Editor = PortEditor()});
}

// The zones of a sensor's panel (its own and its modules'), by number.
class TVfhEditorElvostSensorZone : public TVfcEditorLookupInstanceMonitored {
public:
    TVfhEditorElvostSensorZone(TObject* client, TObject* instance)
        : TVfcEditorLookupInstanceMonitored(client, &TVfhElvostZone::StaticClassInfo(), std::string(), 1, instance)
    {
    }
    void GetItemText(TObject* instance, std::string& text) override
    {
        text = static_cast<TVfhElvostZone*>(instance)->Caption;
    }
    std::int32_t GetItemOrder(TObject* instance) override { return static_cast<TVfhElvostZone*>(instance)->Id; }
    bool AcceptInstance(TObject* instance) override
    {
        auto* sensor = static_cast<TVfhElvostSensor*>(Instance());
        return sensor && static_cast<TVfhElvostZone*>(instance)->GetManagedBy() == sensor->Device;
    }
};

// The outputs of a key fob's panel, offered while the button drives an output.
class TVfhEditorNativeDeviceRemoteControlKeyActionSource : public TVfcEditorLookupInstanceMonitored {
public:
    TVfhEditorNativeDeviceRemoteControlKeyActionSource(TObject* client, TObject* instance)
        : TVfcEditorLookupInstanceMonitored(client, &TVfhNativeDeviceItem::StaticClassInfo(), SVfhUndefined, 1,
                                            instance, true)
    {
    }
    std::int32_t GetItemOrder(TObject* instance) override { return static_cast<TVfhNativeDeviceItem*>(instance)->Id; }
    bool AcceptInstance(TObject* instance) override
    {
        auto* key = static_cast<TVfhElvostRemoteControlKey*>(Instance());
        if (!key || !VfhIsOutputAction(key->Action) || !instance->InheritsFrom(TVfhElvostOutput::StaticClassInfo()))
            return false;
        auto* fob = static_cast<TVfhElvostExpansion*>(key->Device);
        return fob && static_cast<TVfhElvostOutput*>(instance)->GetManagedBy() == fob->Device;
    }
    bool CanValidateFor(TObject* instance) override { return instance && instance == Instance(); }
};

} // namespace

// ---------------------------------------------------------------- captions

const std::vector<std::string>& VfhElvostReactionTypeCaptions()
{
    static const std::vector<std::string> captions = [] {
        std::vector<std::string> c = VfhReactionTypeCaptions();
        c[11] = "Пропуск зоны";
        c[13] = "Маяк";
        return c;
    }();
    return captions;
}

const std::vector<std::string>& VfhElvostTroubleTypeCaptions()
{
    static const std::vector<std::string> captions{"Вскрытие бокса ППК",
                                                   "Вскрытие проводного датчика",
                                                   "Отсутствие сети 220В",
                                                   "Аккумулятор разряжен",
                                                   "Неисправность связи",
                                                   "Отсутствие аккумулятора",
                                                   "Неисправность периферии",
                                                   "Неисправность модуля",
                                                   "Неисправность беспроводного датчика",
                                                   "Неисправность пожарного шлейфа",
                                                   "Батарея беспроводного датчика разряжена",
                                                   "Неисправность сирены",
                                                   "Занижено питание",
                                                   "Неисправность канала сопряжения"};
    return captions;
}

// ---------------------------------------------------------------- channels

void TVfhElvostObject::InitializeDefaults(TVfcStorageAbstractClient*) {}

void TVfhElvostEthernet::InitializeDefaults(TVfcStorageAbstractClient* client)
{
    TVfhElvostObject::InitializeDefaults(client);
    Enabled = true;
    TestPeriod = VfhSeconds(10);
    WaitTimeout = VfhSeconds(10);
    VfhStore(client, this);
}

void TVfhElvostEthernet::RegisterAttributes(TVfcMetadataClass* c)
{
    using T = TVfhElvostEthernet;
    VfcAttribute<&T::DNServer>(*c, "DNServer", "DNS сервер", {.Editor = IpEditor()});
    VfcAttribute<&T::Enabled>(*c, "Enabled", "Включен");
    VfcAttribute<&T::Gateway1>(*c, "Gateway1", "IP адрес шлюза 1", {.Editor = IpEditor()});
    VfcAttribute<&T::Gateway2>(*c, "Gateway2", "IP адрес шлюза 2", {.Editor = IpEditor()});
    VfcAttribute<&T::IpAddress>(*c, "IpAddress", "IP адрес", {.Editor = IpEditor()});
    ServerAttributes<T>(c);
    VfcAttribute<&T::SubnetMask>(*c, "SubnetMask", "Маска подсети", {.Editor = IpEditor()});
    VfcAttribute<&T::TestPeriod>(*c, "TestPeriod", "Тестовый период",
                                 {.Editor = VfhDurationEditor(VfhSeconds(10), VfhSeconds(250))});
    VfcAttribute<&T::WaitTimeout>(*c, "WaitTimeout", "Ожидание ответа",
                                  {.Editor = VfhDurationEditor(VfhSeconds(10), VfhSeconds(250))});
}

void TVfhElvostGprs::InitializeDefaults(TVfcStorageAbstractClient* client)
{
    TVfhElvostObject::InitializeDefaults(client);
    Enabled = true;
    TestPeriod = VfhSeconds(10);
    WaitTimeout = VfhSeconds(10);
    VfhStore(client, this);
}

void TVfhElvostGprs::RegisterAttributes(TVfcMetadataClass* c)
{
    using T = TVfhElvostGprs;
    // As long as the panel's fields for them: a longer one would log in cut.
    VfcAttribute<&T::AccessPoint>(*c, "AccessPoint", "Точка доступа", {.Editor = VfhAnsiTextEditor(32)});
    VfcAttribute<&T::Enabled>(*c, "Enabled", "Включен");
    VfcAttribute<&T::Login>(*c, "Login", "Пользователь", {.Editor = VfhAnsiTextEditor(16)});
    VfcAttribute<&T::Password>(*c, "Password", "Пароль", {.Editor = VfhAnsiTextEditor(16)});
    ServerAttributes<T>(c);
    VfcAttribute<&T::TestPeriod>(*c, "TestPeriod", "Тестовый период",
                                 {.Editor = VfhDurationEditor(VfhSeconds(10), VfhSeconds(250))});
    VfcAttribute<&T::WaitTimeout>(*c, "WaitTimeout", "Ожидание ответа",
                                  {.Editor = VfhDurationEditor(VfhSeconds(10), VfhSeconds(30))});
}

void TVfhElvostGsm::InitializeDefaults(TVfcStorageAbstractClient* client)
{
    TVfhElvostObject::InitializeDefaults(client);
    Enabled = true;
    VfhStore(client, this);
}

void TVfhElvostGsm::RegisterAttributes(TVfcMetadataClass* c)
{
    using T = TVfhElvostGsm;
    const std::vector<std::string> protocols{"Не используется", "DataCall", "Bell 110"};
    VfcAttribute<&T::AlarmEventFinishedBySms>(*c, "AlarmEventFinishedBySms",
                                              "Завершить передачу тревожных извещений SMS");
    VfcAttribute<&T::AlarmProtocol>(*c, "AlarmProtocol", "Протокол передачи тревожных извещений",
                                    {.Captions = protocols});
    VfcAttribute<&T::AlarmEventStartedWithSms>(*c, "AlarmEventStartedWithSms",
                                               "Начать передачу тревожных извещений с SMS");
    VfcAttribute<&T::Enabled>(*c, "Enabled", "Включен");
    VfcAttribute<&T::GsmPriorDialup>(*c, "GsmPriorDialup", "Использовать PSTN после GSM");
    VfcAttribute<&T::NonAlarmEventFinishedBySms>(*c, "NonAlarmEventFinishedBySms",
                                                 "Завершить передачу нетревожных извещений SMS");
    VfcAttribute<&T::NonAlarmProtocol>(*c, "NonAlarmProtocol", "Протокол передачи нетревожных извещений",
                                       {.Captions = protocols});
    VfcAttribute<&T::SystemEventsByGsmOnly>(*c, "SystemEventsByGsmOnly", "Системные события только по GSM");
    // The panel keeps whole hours in one byte.
    VfcAttribute<&T::TestPeriod>(*c, "TestPeriod", "Тестовый период",
                                 {.Editor = VfhDurationEditor(VfhSeconds(0), VfhMinutes(VfhElvostMaxTestPeriodMinutes), VfhMinutes(1))});
}

void TVfhElvostLine::InitializeDefaults(TVfcStorageAbstractClient* client)
{
    TVfhElvostObject::InitializeDefaults(client);
    Enabled = true;
    VfhStore(client, this);
}

void TVfhElvostLine::RegisterAttributes(TVfcMetadataClass* c)
{
    using T = TVfhElvostLine;
    const std::vector<std::string> protocols{"Не используется", "Bell 110", "Dtmf"};
    VfcAttribute<&T::AlarmProtocol>(*c, "AlarmProtocol", "Протокол передачи тревожных извещений",
                                    {.Captions = protocols});
    VfcAttribute<&T::DialType>(*c, "DialType", "Тип набора номера", {.Captions = {"Тоновый", "Импульсный"}});
    VfcAttribute<&T::Enabled>(*c, "Enabled", "Включен");
    VfcAttribute<&T::LineControl>(*c, "LineControl", "Контроль напряжения линии");
    VfcAttribute<&T::NonAlarmProtocol>(*c, "NonAlarmProtocol", "Протокол передачи нетревожных извещений",
                                       {.Captions = protocols});
    VfcAttribute<&T::SendGid>(*c, "SendGid", "Передача SN");
    VfcAttribute<&T::TestPeriod>(*c, "TestPeriod", "Тестовый период",
                                 {.Editor = VfhDurationEditor(VfhSeconds(0), VfhMinutes(VfhElvostMaxTestPeriodMinutes), VfhMinutes(1))});
}

// ---------------------------------------------------------------- panel

TVfhElvost* TVfhElvost::Create(TVfcStorageAbstractClient* client)
{
    return VfhStoreWithDefaults<TVfhElvost>(client, client);
}

void TVfhElvost::InitializeDefaults(TVfcStorageAbstractClient* client)
{
    TVfhNativeDevice::InitializeDefaults(client);
    FullExitTimeout = SystemEventCounterEnabled = ButtonPanicEnabled = ButtonFireEnabled = true;
    EventOverflowCounter = 6;
    SensorTroublesSendDelay = VfhMinutes(5);
    SystemEventCounterResetTime = MakeDuration(3, TVfcDurationUnits::Hours);
    AlarmEventCounterResetTime = VfhMinutes(5);
    TestAlarmTimeout = VfhSeconds(30);
    if (!client) return;

    auto channel = [&]<class T>(T*& field) {
        if (field) return;
        field = client->AddInstance(std::make_unique<T>());
        field->InitializeDefaults(client);
    };
    channel(Ethernet);
    channel(Gsm);
    channel(Gprs);
    channel(Line);
    VfhStore(client, this);

    TVfhElvostOutput::Create(client, this, 1, 4, "Сирена");
    TVfhElvostOutput::Create(client, this, 2, 9, "LED");
    TVfhElvostOutput::Create(client, this, 3, 7, "Реле 1");
    TVfhElvostOutput::Create(client, this, 4, 13, "Реле 2");

    for (std::int32_t id : {F::Admin, F::Engineer}) {
        TVfhElvostUser* user = TVfhElvostUser::Create(client, this, id);
        user->Code = user->DefaultCode();
    }
    for (auto* user : VfhSelect<TVfhElvostUser>(client, [&](TVfhElvostUser* u) { return u->Device == this; }))
        client->UpdateInstance(user);

    TVfhElvostGroup* group1 = nullptr;
    for (std::int32_t id = 1; id <= F::Groups; ++id) {
        TVfhElvostGroup* group = TVfhElvostGroup::Create(client, this, id);
        if (id == 1) group1 = group;
    }
    for (std::int32_t id = 1; id <= F::PanelZones; ++id) {
        const std::uint8_t type = id == 1 ? 10 : id == 2 ? VfhZoneTypeCorridor : id == 8 ? 4 : VfhZoneTypeNoDelay;
        TVfhElvostZone::Create(client, group1, id, type);
    }
    // Keypad 1 as a new panel holds it, with the serial its record gives.
    auto* keypad = TVfhElvostExpansion::Create<TVfhElvostExpansionJorral>(client, this, vfhElvostKeypad, 1);
    keypad->Serial = F::FactoryKeypadSerial;
    keypad->GivenSerial = keypad->Serial;
    client->UpdateInstance(keypad);
}

void TVfhElvost::RegisterAttributes(TVfcMetadataClass* c)
{
    using T = TVfhElvost;
    const std::vector<std::string> confirmation{"После отправки события", "После подтверждения от ПЦО"};
    VfcAttribute<&T::AlarmEventCounterResetTime>(*c, "AlarmEventCounterResetTime",
                                                 "Время сброса счётчиков тревожных событий",
                                                 {.Editor = VfhDurationEditor(VfhMinutes(0), VfhMinutes(250))});
    VfcAttribute<&T::AllowUserCodeChange>(*c, "AllowUserCodeChange", "Разрешить пользователю смену кода");
    VfcAttribute<&T::ArmConfirmationType>(*c, "ArmConfirmationType", "Подтверждение постановки",
                                          {.Captions = confirmation});
    VfcAttribute<&T::BellControl>(*c, "BellControl", "Контроль сирены");
    VfcAttribute<&T::ButtonFireEnabled>(*c, "ButtonFireEnabled", "Кнопка \"Пожар\"");
    VfcAttribute<&T::ButtonPanicEnabled>(*c, "ButtonPanicEnabled", "Кнопка \"Паника\"");
    VfcAttribute<&T::CardReaderEnabled>(*c, "CardReaderEnabled", "Считыватель карточек");
    VfcAttribute<&T::Ethernet>(*c, "Ethernet", "Настройки Ethernet", {.Reference = vfcRefOwned});
    VfcAttribute<&T::EventOverflowCounter>(*c, "EventOverflowCounter", "Значение счётчика переполнения событий",
                                           {.Editor = TVfcEditorIntegerLine::CreateRange(0, 99)});
    VfcAttribute<&T::FullExitTimeout>(*c, "FullExitTimeout", "Полный отсчёт задержки на выход");
    VfcAttribute<&T::Gprs>(*c, "Gprs", "Настройки GPRS", {.Reference = vfcRefOwned});
    VfcAttribute<&T::Gsm>(*c, "Gsm", "Настройки GSM", {.Reference = vfcRefOwned});
    VfcAttribute<&T::InputTerminalResistanceType>(*c, "InputTerminalResistanceType", "Оконечные сопротивления",
                                                  {.Captions = {"Одно", "Два"}});
    VfcAttribute<&T::InputSensivity>(*c, "InputSensivity", "Чувствительность шлейфов",
                                     {.Captions = {"50-70 мс", "190-200 мс"}});
    VfcAttribute<&T::Line>(*c, "Line", "Настройки телефонной линии", {.Reference = vfcRefOwned});
    VfcAttribute<&T::NearAlarmEventEnabled>(*c, "NearAlarmEventEnabled", "Предтревога по зоне с задержкой");
    VfcAttribute<&T::RearmAfterRemoteControlDisarm>(*c, "RearmAfterRemoteControlDisarm",
                                                    "Перепостановка при удаленном снятии или с ПДУ");
    VfcAttribute<&T::RestoreEventsOnAlarmCancelEnabled>(*c, "RestoreEventsOnAlarmCancelEnabled",
                                                        "Отправка восстановлений после отмены тревоги");
    VfcAttribute<&T::SensorTroublesSendDelay>(*c, "SensorTroublesSendDelay",
                                              "Время непрохождения тестового периода от беспроводных датчиков",
                                              {.Editor = VfhDurationEditor(VfhMinutes(0), VfhMinutes(10))});
    VfcAttribute<&T::SystemEventCounterEnabled>(*c, "SystemEventCounterEnabled",
                                                "Включить счетчик для системных событий");
    VfcAttribute<&T::SystemEventCounterResetTime>(*c, "SystemEventCounterResetTime",
                                                  "Время сброса счётчиков системных событий",
                                                  {.Editor = VfhDurationEditor(VfhMinutes(0), VfhMinutes(250), VfhMinutes(10))});
    VfcAttribute<&T::TestAlarmConfirmationType>(*c, "TestAlarmConfirmationType", "Подтверждение проверочной тревоги",
                                                {.Captions = confirmation});
    VfcAttribute<&T::TestAlarmTimeout>(*c, "TestAlarmTimeout", "Ожидание сработки проверочной тревоги",
                                       {.Editor = VfhDurationEditor(VfhSeconds(10), VfhSeconds(250))});
}

// ---------------------------------------------------------------- modules

template <class T>
T* TVfhElvostExpansion::Create(TVfcStorageAbstractClient* client, TVfhElvost* panel, std::uint16_t typeId,
                               std::int32_t id)
{
    VFC_ASSERT(client);
    T* module = client->AddInstance(std::make_unique<T>(client, panel, typeId, id));
    module->InitializeDefaults(client);
    return module;
}
template TVfhElvostExpansion* TVfhElvostExpansion::Create(TVfcStorageAbstractClient*, TVfhElvost*, std::uint16_t,
                                                          std::int32_t);
template TVfhElvostExpansionJorral* TVfhElvostExpansion::Create(TVfcStorageAbstractClient*, TVfhElvost*,
                                                                std::uint16_t, std::int32_t);
template TVfhElvostExpansionIstrin* TVfhElvostExpansion::Create(TVfcStorageAbstractClient*, TVfhElvost*,
                                                                std::uint16_t, std::int32_t);
template TVfhElvostSensor* TVfhElvostExpansion::Create(TVfcStorageAbstractClient*, TVfhElvost*, std::uint16_t,
                                                       std::int32_t);
template TVfhElvostRemoteControl* TVfhElvostExpansion::Create(TVfcStorageAbstractClient*, TVfhElvost*,
                                                              std::uint16_t, std::int32_t);

void TVfhElvostExpansion::GetOutputRange(std::uint16_t typeId, std::int32_t id, std::int32_t& first,
                                         std::int32_t& last)
{
    first = last = 0;
    if (typeId == vfhElvostRelay) {
        first = 4 * id + 1;
        last = 4 * id + 4;
    } else if (typeId == vfhElvostTransistor) {
        first = 8 * id + 13;
        last = 8 * id + 20;
    }
}

std::int32_t TVfhElvostExpansion::MaxIdOf(std::uint16_t typeId)
{
    switch (typeId) {
    case vfhElvostKeypad: return 16;
    case vfhElvostRelay:
    case vfhElvostTransistor:
    case vfhElvostRadioExpander: return 4;
    case vfhElvostWiredZones: return 15;
    case vfhElvostGsmModule:
    case vfhElvostEthernetModule: return 1;
    default: return 0;
    }
}

std::string TVfhElvostExpansion::NumberedCaption(std::int32_t id) const
{
    return GetModelName() + " №" + std::to_string(id);
}

void TVfhElvostExpansion::InitializeDefaults(TVfcStorageAbstractClient* client)
{
    TVfhNativeDevice::InitializeDefaults(client);
    Caption = NumberedCaption(Id);
    VfhStore(client, this);
    if (!client || Id <= 0) return;
    std::int32_t first = 0, last = 0;
    GetOutputRange(first, last);
    for (std::int32_t id = first; first > 0 && id <= last; ++id) TVfhElvostOutput::Create(client, this, id, 2);
}

void TVfhElvostExpansion::SetId(std::int32_t id, TVfcStorageAbstractClient* client)
{
    VFC_ASSERT(client);
    if (id == Id) return;
    // A module renumbered under its default caption takes the caption of its
    // new number, as a module read under that number has.
    if (Caption == NumberedCaption(Id)) Caption = NumberedCaption(id);
    Id = id;
    client->UpdateInstance(this);
    std::int32_t first = 0, last = 0;
    GetOutputRange(first, last);
    if (first == 0) return;
    // The module's outputs keep their order in the new range. Outputs added
    // or deleted by hand would otherwise leave numbers outside the range or
    // gaps in it: the range is filled and what is beyond it goes.
    auto outputs = VfhSelect<TVfhElvostOutput>(client, [&](TVfhElvostOutput* o) { return o->Device == this; });
    std::stable_sort(outputs.begin(), outputs.end(), [](auto* a, auto* b) { return a->Id < b->Id; });
    std::vector<TObject*> surplus;
    std::int32_t next = first;
    for (TVfhElvostOutput* output : outputs) {
        if (next > last) {
            surplus.push_back(output);
            continue;
        }
        output->SetId(next++, client);
        client->UpdateInstance(output);
    }
    VfhDeleteAll(client, surplus);
    for (; next <= last; ++next) TVfhElvostOutput::Create(client, this, next, 2);
}

void TVfhElvostExpansion::WriteId(TObject* client, const TVfcDataContainer& value)
{
    SetId(value.ToInteger(), Client(client));
}

bool TVfhEditorElvostExpansionId::AcceptInstance(TObject* instance)
{
    auto* edited = static_cast<TVfhElvostExpansion*>(Instance());
    auto* other = static_cast<TVfhElvostExpansion*>(instance);
    return other->Device == edited->Device && other->TypeId == edited->TypeId;
}

TVfcEditor* TVfhElvostExpansion::IdEditor(TObject*, TObject* client, TObject* instance,
                                          const TVfcMetadataAttribute* attribute)
{
    auto* module = static_cast<TVfhElvostExpansion*>(instance);
    if (module->TypeId == vfhElvostWiredZones)
        return TVfhEditorRecomputedLine::Create<TVfhEditorElvostExpansionLormandId>(client, instance);
    const std::int32_t max = MaxIdOf(module->TypeId);
    if (max == 0) return nullptr;
    return TVfcEditorIntegerAttributeExclusive::Create<TVfhEditorElvostExpansionId>(
        client, instance, *attribute, 1, max, &TVfhElvostExpansion::StaticClassInfo());
}

// The panel keeps the last five bytes of a module's serial and gives them
// back after "00" in capitals: the editor takes what comes back so. A module's
// record always holds a serial, which an empty one would leave as it was:
// a module is given one. A record whose first kept byte is FF holds no
// serial to the reader, so a serial "00:FF:…" would come back empty: neither
// the editor nor the validation takes one.
TVfcEditor* TVfhElvostExpansion::SerialEditor(TObject*, TObject*, TObject* instance, const TVfcMetadataAttribute*)
{
    const bool module = MaxIdOf(static_cast<TVfhElvostExpansion*>(instance)->TypeId) > 0;
    return new TVfcEditorStringMasked("00:([0-9A-E][0-9A-F]|F[0-9A-E])(:[0-9A-F]{2}){4}", module ? 1 : 0);
}

void TVfhElvostExpansion::ValidateSerial(TObject*, TObject* instance, std::string& text)
{
    const std::string& serial = static_cast<TVfhElvostExpansion*>(instance)->Serial;
    text = serial.size() >= 5 && serial.compare(0, 5, "00:FF") == 0 ? SVfhElvostSerialUnkept : "";
}

void TVfhElvostExpansion::RegisterAttributes(TVfcMetadataClass* c)
{
    using T = TVfhElvostExpansion;
    VfcAttribute<&T::Device>(*c, "Device", "Ведущее устройство", {.Reference = vfcRefCascadeUp});
    VfcAttribute<&T::Id, &T::WriteId>(*c, "Id", "№", {.EditorEvent = TVfcAttributeEditorEvent::FromFunction<&T::IdEditor>()});
    VfhMeta::Editor(c, "Serial", TVfcAttributeEditorEvent::FromFunction<&T::SerialEditor>());
    TVfcMetadataAttributeValidation::Create(*c->GetAttributeByName("Serial"), *c,
                                            TVfcAttributeValidationEvent::FromFunction<&T::ValidateSerial>());
    // The panel's image keeps an account for the panel alone, none for a module.
    VfhMeta::FixedWhen<&VfhMeta::Always>(c, {"Account"});
}

TVfcEditor* TVfhElvostExpansionJorral::GroupEditor(TObject*, TObject* client, TObject* instance,
                                                   const TVfcMetadataAttribute*)
{
    auto panelOf = [](TObject* keypad) -> TVfhNativeDevice* {
        return static_cast<TVfhElvostExpansionJorral*>(keypad)->Device;
    };
    return TVfcEditorLookupInstanceMonitored::Create<TVfhEditorElvostExpansionJorralGroup>(
        client, instance, panelOf(instance), std::string(SVfhGlobalGroup), +panelOf);
}

void TVfhElvostExpansionJorral::RegisterAttributes(TVfcMetadataClass* c)
{
    using T = TVfhElvostExpansionJorral;
    VfcAttribute<&T::ConnectionControlEnabled>(*c, "ConnectionControlEnabled", "Контроль связи");
    VfcAttribute<&T::ExitBuzzerEnabled>(*c, "ExitBuzzerEnabled", "Сигнал при задержке на выход");
    VfcAttribute<&T::Group>(*c, "Group", "Раздел",
                            {.EditorEvent = TVfcAttributeEditorEvent::FromFunction<&T::GroupEditor>(),
                             .Visualizer = std::make_unique<TVfcMetadataAttributeVisualizerInstance>(SVfhGlobalGroup),
                             .Reference = vfcRefClear});
}

void TVfhElvostExpansionIstrin::SetUseOption(TVfcStorageAbstractClient* client, std::uint8_t value)
{
    VFC_ASSERT(client);
    if (value != UseOption) {
        UseOption = value;
        client->UpdateInstance(this);
    }
    // Each end the editor no longer admits moves to its lowest admitted value.
    auto settle = [&]<class E>(std::int32_t& field) {
        std::unique_ptr<E> editor(TVfhEditorRecomputedLine::Create<E>(client, this));
        std::string error;
        editor->Validate(TVfcDataAccessorOrdinal32S::FromValue(field), error);
        if (!error.empty()) {
            TVfcDataContainer lowest;
            if (editor->GetDefaultValue(lowest)) field = lowest.ToInteger();
            client->UpdateInstance(this);
        }
        editor->Detach();
    };
    settle.operator()<TVfhEditorElvostExpansionIstrinFirstZoneId>(FirstZoneId);
    settle.operator()<TVfhEditorElvostExpansionIstrinLastZoneId>(LastZoneId);
}

void TVfhElvostExpansionIstrin::WriteUseOption(TObject* client, const TVfcDataContainer& value)
{
    SetUseOption(Client(client), static_cast<std::uint8_t>(value.ToInteger()));
}

TVfcEditor* TVfhElvostExpansionIstrin::FirstEditor(TObject*, TObject* client, TObject* instance,
                                                   const TVfcMetadataAttribute*)
{
    return TVfhEditorRecomputedLine::Create<TVfhEditorElvostExpansionIstrinFirstZoneId>(client, instance);
}

TVfcEditor* TVfhElvostExpansionIstrin::LastEditor(TObject*, TObject* client, TObject* instance,
                                                  const TVfcMetadataAttribute*)
{
    return TVfhEditorRecomputedLine::Create<TVfhEditorElvostExpansionIstrinLastZoneId>(client, instance);
}

TVfcEditor* TVfhElvostExpansionIstrin::UseOptionEditor(TObject*, TObject* client, TObject* instance,
                                                       const TVfcMetadataAttribute*)
{
    return TVfhEditorRecomputedT<TVfcEditorLookup>::Create<TVfhEditorElvostExpansionIstrinUseOption>(client,
                                                                                                      instance);
}

void TVfhElvostExpansionIstrin::RegisterAttributes(TVfcMetadataClass* c)
{
    using T = TVfhElvostExpansionIstrin;
    VfcAttribute<&T::FirstZoneId>(*c, "FirstZoneId", "Номер первой зоны",
                                  {.EditorEvent = TVfcAttributeEditorEvent::FromFunction<&T::FirstEditor>()});
    VfcAttribute<&T::LastZoneId>(*c, "LastZoneId", "Номер последней зоны",
                                 {.EditorEvent = TVfcAttributeEditorEvent::FromFunction<&T::LastEditor>()});
    VfcAttribute<&T::UseOption, &T::WriteUseOption>(
        *c, "UseOption", "Вариант использования",
        {.EditorEvent = TVfcAttributeEditorEvent::FromFunction<&T::UseOptionEditor>(),
         .Captions = {"Только брелоки", "Зоны и брелоки"},
         .Flags = vfcAttrNoDefaultEditor});
}

TVfcEditor* TVfhElvostSensor::InZoneIdEditor(TObject*, TObject* client, TObject* instance,
                                             const TVfcMetadataAttribute*)
{
    return TVfhEditorRecomputedLine::Create<TVfhEditorElvostSensorInZoneId>(client, instance);
}

TVfcEditor* TVfhElvostSensor::ZoneEditor(TObject*, TObject* client, TObject* instance, const TVfcMetadataAttribute*)
{
    return TVfcEditorLookupInstanceMonitored::Create<TVfhEditorElvostSensorZone>(client, instance);
}

void TVfhElvostSensor::RegisterAttributes(TVfcMetadataClass* c)
{
    using T = TVfhElvostSensor;
    VfcAttribute<&T::InZoneId>(*c, "InZoneId", "Номер в зоне",
                               {.EditorEvent = TVfcAttributeEditorEvent::FromFunction<&T::InZoneIdEditor>()});
    VfcAttribute<&T::Zone>(*c, "Zone", "Охранная зона",
                           {.EditorEvent = TVfcAttributeEditorEvent::FromFunction<&T::ZoneEditor>(),
                            .Reference = vfcRefCascadeUp});
}

std::int32_t TVfhElvostRemoteControl::ButtonsOf(std::uint16_t typeId)
{
    return typeId == 63 ? 1 : (typeId == 64 || typeId == 131) ? 4 : 0;
}

void TVfhElvostRemoteControl::InitializeDefaults(TVfcStorageAbstractClient* client)
{
    TVfhElvostExpansion::InitializeDefaults(client);
    if (!client) return;
    for (std::int32_t button = 1; button <= ButtonsOf(TypeId); ++button)
        VfhStoreWithDefaults<TVfhElvostRemoteControlKey>(client, client, button, std::string(), this);
}

void TVfhElvostRemoteControl::ValidateTypeId(TObject*, TObject* instance, std::string& text)
{
    text.clear();
    if (!IsRemoteControlType(static_cast<TVfhElvostRemoteControl*>(instance)->TypeId))
        text = SVfhRemoteControlTypeUnknown;
}

void TVfhElvostRemoteControl::RegisterAttributes(TVfcMetadataClass* c)
{
    TVfcMetadataAttributeValidation::Create(
        *c->GetAttributeByName("TypeId"), *c,
        TVfcAttributeValidationEvent::FromFunction<&TVfhElvostRemoteControl::ValidateTypeId>());
}

void TVfhElvostRemoteControlKey::SetAction(TVfcStorageAbstractClient* client, std::uint8_t value)
{
    VFC_ASSERT(client);
    if (value == Action) return;
    Action = value;
    const bool drivesOutput = ActionSource && ActionSource->InheritsFrom(TVfhElvostOutput::StaticClassInfo());
    ActionSource = nullptr;
    if (VfhIsOutputAction(value) && !drivesOutput) {
        // The panel's lowest-numbered output: a client lists its instances in
        // no order a user could follow.
        auto* fob = static_cast<TVfhElvostExpansion*>(Device);
        TVfhElvostOutput* first = nullptr;
        for (TObject* instance : client->GetInstances(TVfhElvostOutput::StaticClassInfo())) {
            auto* output = static_cast<TVfhElvostOutput*>(instance);
            if (fob && output->GetManagedBy() == fob->Device && (!first || output->Id < first->Id)) first = output;
        }
        ActionSource = first;
    }
    client->UpdateInstance(this);
}

void TVfhElvostRemoteControlKey::WriteAction(TObject* client, const TVfcDataContainer& value)
{
    SetAction(Client(client), static_cast<std::uint8_t>(value.ToInteger()));
}

TVfcEditor* TVfhElvostRemoteControlKey::ActionSourceEditor(TObject*, TObject* client, TObject* instance,
                                                           const TVfcMetadataAttribute*)
{
    return TVfcEditorLookupInstanceMonitored::Create<TVfhEditorNativeDeviceRemoteControlKeyActionSource>(client,
                                                                                                         instance);
}

void TVfhElvostRemoteControlKey::RegisterAttributes(TVfcMetadataClass* c)
{
    using T = TVfhElvostRemoteControlKey;
    auto* action = VfcAttribute<&T::Action, &T::WriteAction>(
        *c, "Action", "Реакция", {.Captions = VfhKeyActionCaptions(), .Flags = vfcAttrNoDefaultEditor});
    TVfcMetadataAttributeEditorStatic::Create(*action, *c,
                                              TVfcEditorLookup::CreateWithNames(0, 7, VfhKeyActionCaptions()));
    VfcAttribute<&T::ActionSource>(
        *c, "ActionSource", "Реакция на",
        {.EditorEvent = TVfcAttributeEditorEvent::FromFunction<&T::ActionSourceEditor>(),
         .Visualizer = std::make_unique<TVfcMetadataAttributeVisualizerInstance>(SVfhUndefined),
         .Reference = vfcRefClear});
}

// ---------------------------------------------------------------- registration

void RegisterElvostMetadata(TVfcMetadataCatalogue& catalogue)
{
    const auto model = [](std::uint16_t typeId) { return std::string(GetDeviceDescriptor(typeId).GetModelName()); };
    Class<TVfhElvost, &TVfhElvost::RegisterAttributes>(catalogue, "Настройки устройства " + model(F::PanelTypeId));
    Class<TVfhElvostObject, &NoAttributes>(catalogue, "Настройки элемента устройства");
    Class<TVfhElvostEthernet, &TVfhElvostEthernet::RegisterAttributes>(catalogue, "Настройки Ethernet");
    Class<TVfhElvostExpansion, &TVfhElvostExpansion::RegisterAttributes>(catalogue, "Модуль расширения");
    Class<TVfhElvostExpansionJorral, &TVfhElvostExpansionJorral::RegisterAttributes>(catalogue,
                                                                                    model(vfhElvostKeypad));
    Class<TVfhElvostExpansionIstrin, &TVfhElvostExpansionIstrin::RegisterAttributes>(catalogue,
                                                                                    model(vfhElvostRadioExpander));
    Class<TVfhElvostGprs, &TVfhElvostGprs::RegisterAttributes>(catalogue, "Настройки GPRS");
    Class<TVfhElvostGroup, &TVfhElvostGroup::RegisterAttributes>(catalogue, "Раздел");
    Class<TVfhElvostGroupsLinkage, &TVfhElvostGroupsLinkage::RegisterAttributes>(catalogue,
                                                                                "Назначение ведущего раздела");
    Class<TVfhElvostGsm, &TVfhElvostGsm::RegisterAttributes>(catalogue, "Настройки GSM");
    Class<TVfhElvostLine, &TVfhElvostLine::RegisterAttributes>(catalogue, "Настройки телефонной линии");
    Class<TVfhElvostOutput, &TVfhElvostOutput::RegisterAttributes>(catalogue, "Выход");
    Class<TVfhElvostOutputReactionGroup, &TVfhElvostOutputReactionGroup::RegisterAttributes>(catalogue,
                                                                                            "Реакция на разделы");
    Class<TVfhElvostOutputReactionTrouble, &TVfhElvostOutputReactionTrouble::RegisterAttributes>(
        catalogue, "Реакция на неисправности");
    Class<TVfhElvostOutputReactionZone, &TVfhElvostOutputReactionZone::RegisterAttributes>(catalogue,
                                                                                          "Реакция на зоны");
    Class<TVfhElvostPhoneNumberCallback, &TVfhElvostPhoneNumberCallback::RegisterAttributes>(
        catalogue, "Номер для обратных команд");
    Class<TVfhElvostPhoneNumberGsm, &TVfhElvostPhoneNumberGsm::RegisterAttributes>(catalogue, "GSM номер");
    Class<TVfhElvostPhoneNumberLine, &TVfhElvostPhoneNumberLine::RegisterAttributes>(catalogue, "PSTN номер");
    Class<TVfhElvostRemoteControl, &TVfhElvostRemoteControl::RegisterAttributes>(catalogue, "Брелок");
    Class<TVfhElvostRemoteControlKey, &TVfhElvostRemoteControlKey::RegisterAttributes>(catalogue, "Кнопка");
    Class<TVfhElvostSensor, &TVfhElvostSensor::RegisterAttributes>(catalogue, "Датчик");
    Class<TVfhElvostUser, &TVfhElvostUser::RegisterAttributes>(catalogue, "Хозорган");
    Class<TVfhElvostUserGroupControl, &TVfhElvostUserGroupControl::RegisterAttributes>(catalogue,
                                                                                      "Назначение раздела хозоргану");
    Class<TVfhElvostUserOutputControl, &TVfhElvostUserOutputControl::RegisterAttributes>(
        catalogue, "Назначение выхода хозоргану");
    Class<TVfhElvostZone, &TVfhElvostZone::RegisterAttributes>(catalogue, "Зона");
    Class<TVfhElvostZoneAttributes, &NoAttributes>(catalogue, "Атрибуты зоны");
    Class<TVfhElvostZoneAttributesArm, &TVfhElvostZoneAttributesArm::RegisterAttributes>(
        catalogue, "Атрибуты зоны постановки/снятия");
    Class<TVfhElvostZoneAttributesCommon, &TVfhElvostZoneAttributesCommon::RegisterAttributes>(
        catalogue, "Атрибуты обычной зоны");
}

void RegisterElvostModel()
{
    RegisterWorkbench();
    static std::once_flag once;
    std::call_once(once, [] {
        auto icon = [](const ClassInfo& cls, const char* word) {
            TVfaClassIconIds::Register(cls, std::string("Vek.Hardware.Presentation.Common.") + word);
        };
        icon(TVfhElvost::StaticClassInfo(), "Settings");
        icon(TVfhElvostEthernet::StaticClassInfo(), "Ethernet");
        icon(TVfhElvostExpansion::StaticClassInfo(), "Modules");
        icon(TVfhElvostExpansionJorral::StaticClassInfo(), "ModuleKeyboards");
        icon(TVfhElvostGprs::StaticClassInfo(), "Gprs");
        for (const ClassInfo* cls : {&TVfhElvostGroup::StaticClassInfo(), &TVfhElvostGroupsLinkage::StaticClassInfo(),
                                     &TVfhElvostOutputReactionGroup::StaticClassInfo(),
                                     &TVfhElvostUserGroupControl::StaticClassInfo()})
            icon(*cls, "Groups");
        icon(TVfhElvostGsm::StaticClassInfo(), "Gsm");
        icon(TVfhElvostLine::StaticClassInfo(), "Bell");
        for (const ClassInfo* cls : {&TVfhElvostOutput::StaticClassInfo(),
                                     &TVfhElvostOutputReactionTrouble::StaticClassInfo(),
                                     &TVfhElvostUserOutputControl::StaticClassInfo()})
            icon(*cls, "Outputs");
        for (const ClassInfo* cls : {&TVfhElvostOutputReactionZone::StaticClassInfo(),
                                     &TVfhElvostZone::StaticClassInfo(), &TVfhElvostZoneAttributes::StaticClassInfo()})
            icon(*cls, "Zones");
        for (const ClassInfo* cls : {&TVfhElvostPhoneNumberCallback::StaticClassInfo(),
                                     &TVfhElvostPhoneNumberGsm::StaticClassInfo(),
                                     &TVfhElvostPhoneNumberLine::StaticClassInfo()})
            icon(*cls, "PhoneNumbers");
        icon(TVfhElvostRemoteControl::StaticClassInfo(), "RemoteControls");
        icon(TVfhElvostRemoteControlKey::StaticClassInfo(), "RemoteControlKey");
        icon(TVfhElvostSensor::StaticClassInfo(), "Sensors");
        icon(TVfhElvostUser::StaticClassInfo(), "Users");
    });
}

} // namespace Vek
