/*
 * Defines how a Quendral panel is filled with defaults, edited and described to the metadata
 * catalogue. Creating a panel stores it together with its communicator, SIM cards, events
 * delivery, zones and bridge, while users are created separately, each with a phone number object.
 * The RegisterAttributes functions tie fields to captions, setters and editors, and
 * RegisterQuendralMetadata hands them to a catalogue class by class. Some editors and setters also
 * check or normalise what is typed, so that it fits what the panel can hold. RegisterQuendralModel
 * adds the class icons once per process.
 */
#include "Native/Quendral/Application/Quendral.h"

#include <mutex>

#include "Application/Registration.h"
#include "Native/Conventional/Application/AddressText.h"
#include "Native/Conventional/Application/PanelsImpl.h"

namespace Vek {

using Q = TVfhQuendralTraits;

// Explicit instantiation places the code of these shared templates for this panel in this
// translation unit. Each set of arguments is a type of its own, so the phone number template needs
// one line for 6 and another for 8.
template class TVfhPanelZoneT<Q>;
template class TVfhPanelZoneAttributesArmT<TVfhQuendralZoneAttributes>;
template class TVfhPanelZoneAttributesCommonT<TVfhQuendralZoneAttributes>;
template class TVfhPanelPhoneNumberT<Q, 6>;
template class TVfhPanelPhoneNumberT<Q, 8>;
template class TVfhPanelPhoneNumberCallbackT<Q>;
template class TVfhPanelPhoneNumberGsmT<Q>;


// ---------------------------------------------------------------- panel

TVfhQuendral* TVfhQuendral::Create(TVfcStorageAbstractClient* client)
{
    return VfhStoreWithDefaults<TVfhQuendral>(client, client);
}

// Fills the panel in stages: simple settings, the objects it owns, a first store, the zones, then
// the bridge and a second store. Without a client only the base defaults are applied, because
// everything after that adds objects to the store.
void TVfhQuendral::InitializeDefaults(TVfcStorageAbstractClient* client)
{
    TVfhNativeDevice::InitializeDefaults(client);
    if (!client) return;
    Ac220LossTimeout = VfhMinutes(15);
    AlarmEventCounterResetTime = VfhMinutes(5);
    ArmConfirmationType = 1;

    // The communicator is added first and its SIM cards are attached afterwards, so it needs the
    // UpdateInstance below to store the changes made since.
    CommunicatorGsm = client->AddInstance(TVfhNativeDeviceItem::Create<TVfhQuendralCommunicatorGsm>(client, 1, this));
    CommunicatorGsm->Enabled = true;
    // Builds and stores one SIM card. Both cards allow GPRS, but only SIM1 starts enabled.
    auto sim = [&](const char* caption, bool enabled) {
        auto card = std::make_unique<TVfhQuendralCommunicatorGsmSimCard>();
        card->Caption = caption;
        card->Enabled = enabled;
        card->GprsAllowed = true;
        return client->AddInstance(std::move(card));
    };
    CommunicatorGsm->Sim1 = sim("SIM1", true);
    CommunicatorGsm->Sim2 = sim("SIM2", false);
    // Both defaults lie inside the ranges the editors accept: 90 seconds within 10 to 65535, and
    // 10 seconds at the very bottom of 10 to 30.
    CommunicatorGsm->TestPeriodGprs = VfhSeconds(90);
    CommunicatorGsm->WaitTimeout = VfhSeconds(10);
    client->UpdateInstance(CommunicatorGsm);

    EventOverflowCounter = 6;
    EventsDelivery = client->AddInstance(std::make_unique<TVfhQuendralEventsDelivery>());

    FullExitTimeout = true;
    PowerCheckMode = 1;
    SensorTroublesSendDelay = VfhMinutes(5);
    SmsLanguage = 2;
    // The default has the six digits that the attribute's editor asks for, so a new panel does not
    // start with a validation message.
    SmsUsersCode = "213046";
    SystemEventCounterResetTime = MakeDuration(3, TVfcDurationUnits::Hours);
    SystemEventCounterEnabled = true;
    TestAlarmConfirmationType = 1;
    // Must stay within the 255 seconds that the attribute's editor is given as its limit.
    TestAlarmTimeout = VfhSeconds(30);
    TestPeriodGsm = VfhMinutes(180);
    // The panel is stored with its settings before the zones are created, as each zone is given
    // this panel as its device.
    VfhStore(client, this);

    // Zone numbers start at 1 and include Q::PanelZones itself.
    for (std::int32_t id = 1; id <= Q::PanelZones; ++id) TVfhQuendralZone::Create(client, VfhZoneTypeNoDelay, id, {}, this);

    Bridge = client->AddInstance(std::make_unique<TVfhQuendralBridge>());
    // Bridge was assigned after the first store, so a second one is needed to keep the reference.
    VfhStore(client, this);
}

// Mixes the settings blocks shared by panels, instantiated for this class, with the attributes
// registered here directly. The communicator and the bridge are owned references: they are
// registered as parts of the panel, not as links to independent objects.
void TVfhQuendral::RegisterAttributes(TVfcMetadataClass* c)
{
    using T = TVfhQuendral;
    namespace S = VfhPanelSettings;
    S::Head<T>(c);
    S::Buttons<T>(c);
    VfcAttribute<&T::CommunicatorGsm>(*c, "CommunicatorGsm", "Коммуникация", {.Reference = vfcRefOwned});
    S::Inputs<T>(c);
    VfcAttribute<&T::Bridge>(*c, "Bridge", "Настройки канала сопряжения", {.Reference = vfcRefOwned});
    S::Alarms<T>(c, {"Не производится", "PSU"});
    S::Sms<T>(c, 4);
    // The panel keeps the code as six packed hexadecimal digits, a shorter
    // one with leading zeros: the editor takes exactly six (any other
    // character could not be written, and is refused where it is typed; a
    // stored code from a file that holds one is the editor's validation
    // message, not a file that does not open); the stored code is
    // upper-cased, as the panel gives it back.
    auto* sms = TVfcMetadataAttribute::Create(
        *c, "SmsUsersCode",
        TVfcMetadataAttributeAccessorField<&T::SmsUsersCode>::Create(
            TVfcAttributeSetter::FromFunction<&S::WriteSmsUsersCode<T>>()),
        Detail::DefaultDataAccessorOf<std::string>());
    // This attribute is assembled by hand, because its setter is a shared function and not a
    // member of the panel: it is created with the setter, given its caption here, and gets its
    // editor last.
    Detail::FinishAttribute(*c, sms, "Код SMS-пользователей", {});
    TVfcMetadataAttributeEditorStatic::Create(*sms, *c, new S::TVfhEditorSmsUsersCode());
    VfcAttribute<&T::SystemAccountOnly>(*c, "SystemAccountOnly", "Только системный аккаунт");
    // The image holds the test-alarm time-out in one byte of seconds.
    S::Tail<T>(c, VfhSeconds(255));
}

// ---------------------------------------------------------------- owned settings

void TVfhQuendralCommunicatorGsm::RegisterAttributes(TVfcMetadataClass* c)
{
    using T = TVfhQuendralCommunicatorGsm;
    VfcAttribute<&T::Enabled>(*c, "Enabled", "GSM");
    // Captions follow the stored value from 0 up: 0 sends tests to the active server only, 1 to
    // both at once. The protocol below works alike, with 0 for UDP and 1 for TCP.
    VfcAttribute<&T::HeartBeatSendingType>(*c, "HeartBeatSendingType",
                                           "Отправка тестов на сервера (дублирование тестов)",
                                           {.Captions = {"Только на активный", "Одновременно"}});
    VfcAttribute<&T::InternetProtocol>(*c, "InternetProtocol", "Сетевой протокол", {.Captions = {"UDP", "TCP"}});
    VfcAttribute<&T::ReturningToPreviousSim>(*c, "ReturningToPreviousSim", "Возврат к SIM1 через час");
    VfcAttribute<&T::SendHeartBeatBeforeEvent>(*c, "SendHeartBeatBeforeEvent",
                                               "Отправка тестового перед отправкой события (атрибут пакета)");
    VfcAttribute<&T::Sim1>(*c, "Sim1", "SIM1", {.Reference = vfcRefOwned});
    VfcAttribute<&T::Sim2>(*c, "Sim2", "SIM2", {.Reference = vfcRefOwned});
    // The image holds the period in 16 bits of seconds.
    VfcAttribute<&T::TestPeriodGprs>(*c, "TestPeriodGprs", "Тестовый период по GPRS",
                                     {.Editor = VfhDurationEditor(VfhSeconds(10), VfhSeconds(65535))});
    // The answer can be awaited for 10 to 30 seconds, a much narrower range than the test period
    // above.
    VfcAttribute<&T::WaitTimeout>(*c, "WaitTimeout", "Ожидание ответа",
                                  {.Editor = VfhDurationEditor(VfhSeconds(10), VfhSeconds(30))});
}

namespace {
// Brings an address to one dotted spelling and returns anything else as typed. A host name such as
// "server" does not parse as IPv4 and so passes through unchanged.
std::string DottedIfNumeric(std::string text)
{
    if (const auto bytes = VfhParseIPv4(text)) return VfhDottedText(*bytes);
    return text;
}

// A server's address or host name. Digits and dots that make no address
// ("1.2.3.256") are a mistyped address: sent as a host name, the panel would
// look up a name no server has.
class TVfhEditorQuendralServer : public TVfcEditorStringMasked {
public:
    // The pattern accepts 1 to 32 word characters, dots and hyphens, which covers both addresses
    // and host names; telling them apart is left to Validate.
    TVfhEditorQuendralServer() : TVfcEditorStringMasked("[\\w\\d\\.-]{1,32}") {}
    void Validate(const TVfcDataContainer& value, std::string& error) override
    {
        TVfcEditorStringMasked::Validate(value, error);
        // A message from the pattern check is kept, and the address check runs only on text that
        // passed it.
        if (!error.empty()) return;
        const std::string text = value.ToText(vfcTextDisplay);
        if (VfhLooksNumeric(text) && !VfhParseIPv4(text)) error = SVfhAddressMalformed;
    }
};

// Only the pairing protocol is offered; 0 ("Режим ППК") is what a panel
// without it reads as, and stays a valid value: refused, it would keep
// Write closed on such a panel until the technician changed its mode.
class TVfhEditorQuendralBridgeProtocol : public TVfcEditorLookup {
public:
    // The list holds only key 1, so the base lookup alone would not know a stored 0; Validate
    // below handles that value before the base sees it.
    TVfhEditorQuendralBridgeProtocol() { AddItem(1, "Тормин", 1); }
    void Validate(const TVfcDataContainer& value, std::string& error) override
    {
        // An empty value is not taken for 0: it goes on to the lookup's own check. For a real 0
        // the error text is cleared, so that a message left from an earlier call does not survive.
        if (!value.IsEmpty() && KeyOf(value) == 0) {
            error.clear();
            return;
        }
        TVfcEditorLookup::Validate(value, error);
    }
};
} // namespace

// Stores the address in its normalised spelling, then updates the instance itself, because a
// custom setter replaces the plain field write.
void TVfhQuendralCommunicatorGsmSimCard::WriteServer1Address(TObject* client, const TVfcDataContainer& value)
{
    Server1Address = DottedIfNumeric(value.ToText(vfcTextDisplay));
    VfhMeta::Client(client)->UpdateInstance(this);
}

// Same path as for the first server; the two addresses are independent of each other.
void TVfhQuendralCommunicatorGsmSimCard::WriteServer2Address(TObject* client, const TVfcDataContainer& value)
{
    Server2Address = DottedIfNumeric(value.ToText(vfcTextDisplay));
    VfhMeta::Client(client)->UpdateInstance(this);
}

void TVfhQuendralCommunicatorGsmSimCard::RegisterAttributes(TVfcMetadataClass* c)
{
    using T = TVfhQuendralCommunicatorGsmSimCard;
    // The shared SIM attributes are registered first, and the two servers of this panel are added
    // to them.
    TVfhPanelExpansionNorvathSimBase::RegisterAttributes(c);
    VfcAttribute<&T::Server1Address, &T::WriteServer1Address>(*c, "Server1Address", "Сервер 1: адрес",
                                                               {.Editor = new TVfhEditorQuendralServer()});
    VfcAttribute<&T::Server2Address, &T::WriteServer2Address>(*c, "Server2Address", "Сервер 2: адрес",
                                                               {.Editor = new TVfhEditorQuendralServer()});
    // Ports from 1025 up to the 16-bit limit are accepted; 1024 and below are refused.
    VfcAttribute<&T::Server1Port>(*c, "Server1Port", "Сервер 1: порт",
                                  {.Editor = TVfcEditorIntegerLine::CreateRange(1025, 65535)});
    VfcAttribute<&T::Server2Port>(*c, "Server2Port", "Сервер 2: порт",
                                  {.Editor = TVfcEditorIntegerLine::CreateRange(1025, 65535)});
}

void TVfhQuendralBridge::RegisterAttributes(TVfcMetadataClass* c)
{
    using T = TVfhQuendralBridge;
    // Captions cover both stored values, so 0 is still shown by name although the editor does not
    // offer it. The flag leaves out the default editor, which would otherwise stand beside the one
    // attached next.
    auto* protocol = VfcAttribute<&T::Protocol>(*c, "Protocol", "Протокол",
                                                {.Captions = {"Режим ППК", "Тормин"}, .Flags = vfcAttrNoDefaultEditor});
    TVfcMetadataAttributeEditorStatic::Create(*protocol, *c, new TVfhEditorQuendralBridgeProtocol());
    // Unlike the communicator's periods, this wait may be 0; the upper limit is 20 seconds.
    VfcAttribute<&T::Handshake>(*c, "Handshake", "Время ожидания набора номера",
                                {.Editor = VfhDurationEditor(VfhSeconds(0), VfhSeconds(20))});
}

// ---------------------------------------------------------------- users

TVfhQuendralUser* TVfhQuendralUser::Create(TVfcStorageAbstractClient* client, std::int32_t id, std::string name,
                                           TVfhNativeDevice* device)
{
    return VfhStoreWithDefaults<TVfhQuendralUser>(client, client, id, std::move(name), device);
}

// Fills only what is missing, so a name passed to Create is kept and a second call does not add
// another phone number object. The user is stored last, when both name and number are in place.
void TVfhQuendralUser::InitializeDefaults(TVfcStorageAbstractClient* client)
{
    TVfhNativeDeviceItem::InitializeDefaults(client);
    if (Name.empty()) Name = GetDefaultCaption(client);
    // Adding the phone number needs a client; without one the reference stays null.
    if (client && !PhoneNumber) PhoneNumber = client->AddInstance(std::make_unique<TVfhQuendralUserPhoneNumber>());
    VfhStore(client, this);
}

// The editor is made for each instance, since it needs the client and the user being edited.
// Numbers run from 1 to Q::Users, and the class passed on is the instance's own.
TVfcEditor* TVfhQuendralUser::IdEditor(TObject*, TObject* client, TObject* instance,
                                       const TVfcMetadataAttribute* attribute)
{
    return TVfcEditorIntegerAttributeExclusive::Create(client, instance, *attribute, 1, Q::Users,
                                                       &instance->GetClassInfo());
}

void TVfhQuendralUser::RegisterAttributes(TVfcMetadataClass* c)
{
    using T = TVfhQuendralUser;
    // Id is not registered here as a new attribute; only its editor is set for this class.
    VfhMeta::Editor(c, "Id", TVfcAttributeEditorEvent::FromFunction<&T::IdEditor>());
    VfcAttribute<&T::Name>(*c, "Name", "Название", {.Editor = VfhAnsiNameEditor(12)});
    VfcAttribute<&T::PhoneNumber>(*c, "PhoneNumber", "№ телефона (международный формат)",
                                  {.Reference = vfcRefOwned});
}

// The number's pattern is optional as a whole: an empty number is valid, otherwise it takes 10 to
// 16 digits and nothing else.
void TVfhQuendralUserPhoneNumber::RegisterAttributes(TVfcMetadataClass* c)
{
    using T = TVfhQuendralUserPhoneNumber;
    VfcAttribute<&T::AlarmCallBreak>(*c, "AlarmCallBreak", "Звонок при тревоге");
    // The panel keeps the digits only: a '+' would not come back.
    VfcAttribute<&T::Number>(*c, "Number", "№ телефона (международный формат)",
                             {.Editor = new TVfcEditorStringMasked("(\\d{10,16})?")});
    VfhMeta::PhoneNumberRights<T>(c);
}

// ---------------------------------------------------------------- registration

void RegisterQuendralMetadata(TVfcMetadataCatalogue& catalogue)
{
    using namespace VfhMeta;
    // The model name comes from the device descriptor, so the captions built from it below change
    // with the descriptor. It is copied into a string because it is joined with other text.
    const std::string model(GetDeviceDescriptor(Q::PanelTypeId).GetModelName());
    // Each call pairs a class with the function that registers its attributes; a class whose
    // function is not given here would not get its captions and editors.
    Class<TVfhQuendral, &TVfhQuendral::RegisterAttributes>(catalogue, "Настройки устройства " + model);
    Class<TVfhQuendralCommunicatorGsm, &TVfhQuendralCommunicatorGsm::RegisterAttributes>(catalogue,
                                                                                        model + " GSM/GPRS");
    Class<TVfhQuendralCommunicatorGsmSimCard, &TVfhQuendralCommunicatorGsmSimCard::RegisterAttributes>(
        catalogue, "Настройки SIM");
    Class<TVfhQuendralBridge, &TVfhQuendralBridge::RegisterAttributes>(catalogue, "Настройки канала сопряжения");
    // The events delivery uses the shared base's function, as this panel adds no attributes of its
    // own to it.
    Class<TVfhQuendralEventsDelivery, &TVfhPanelEventsDeliveryBase::RegisterAttributes>(catalogue,
                                                                                       "Доставка извещений");
    Class<TVfhQuendralPhoneNumberCallback, &TVfhQuendralPhoneNumberCallback::RegisterAttributes>(
        catalogue, "Номер для обратных команд");
    Class<TVfhQuendralPhoneNumberGsm, &TVfhQuendralPhoneNumberGsm::RegisterAttributes>(catalogue, "GSM номер");
    Class<TVfhQuendralUser, &TVfhQuendralUser::RegisterAttributes>(catalogue, "Хозорган");
    Class<TVfhQuendralUserPhoneNumber, &TVfhQuendralUserPhoneNumber::RegisterAttributes>(
        catalogue, "Пользовательский номер телефона");
    Class<TVfhQuendralZone, &TVfhQuendralZone::RegisterAttributes>(catalogue, "Зона");
    // Registered with no attributes of its own; the arming and common variants below bring theirs.
    Class<TVfhQuendralZoneAttributes, &NoAttributes>(catalogue, "Атрибуты зоны");
    Class<TVfhQuendralZoneAttributesArm, &TVfhQuendralZoneAttributesArm::RegisterAttributes>(
        catalogue, "Атрибуты зоны постановки/снятия");
    Class<TVfhQuendralZoneAttributesCommon, &TVfhQuendralZoneAttributesCommon::RegisterAttributes>(
        catalogue, "Атрибуты обычной зоны");
}

// May be called repeatedly. The workbench registration is called every time, while the icons are
// registered only by the first call.
void RegisterQuendralModel()
{
    RegisterWorkbench();
    static std::once_flag once;
    // A thread that arrives during the first call waits until it has finished, so the icons are
    // complete for every caller on return.
    std::call_once(once, [] {
        auto icon = [](const ClassInfo& cls, const char* word) {
            // The short word is appended to the common prefix: "Zones" becomes
            // "Vek.Hardware.Presentation.Common.Zones".
            TVfaClassIconIds::Register(cls, std::string("Vek.Hardware.Presentation.Common.") + word);
        };
        icon(TVfhQuendral::StaticClassInfo(), "Settings");
        icon(TVfhQuendralCommunicatorGsm::StaticClassInfo(), "ModuleGsmGprs");
        icon(TVfhQuendralPhoneNumberCallback::StaticClassInfo(), "PhoneNumbers");
        icon(TVfhQuendralPhoneNumberGsm::StaticClassInfo(), "PhoneNumbers");
        icon(TVfhQuendralUserPhoneNumber::StaticClassInfo(), "PhoneNumbers");
        icon(TVfhQuendralUser::StaticClassInfo(), "Users");
        icon(TVfhQuendralZone::StaticClassInfo(), "Zones");
        icon(TVfhQuendralZoneAttributes::StaticClassInfo(), "Zones");
    });
}

} // namespace Vek
