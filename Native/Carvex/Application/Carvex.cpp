/*
 * Implements the Carvex receiver: its two bridge lines, its accounts, and the metadata that
 * editors use to show, check and write their fields. The bridge has one account number, which is
 * kept equal on the telephone and RS232 lines; an edit on either goes through the receiver that
 * holds the line. Account checks compare an account with the others of the same receiver, so
 * phones and serials stay unique per receiver. Metadata registration names the attributes first
 * and then attaches validators and editors to them by name.
 */
#include "Native/Carvex/Application/Carvex.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

#include "Application/Registration.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Core/Metadata/Accessors.h"
#include "Frameworks/Core/Metadata/Attributes.h"
#include "Frameworks/Core/Metadata/Qualifiers.h"
#include "Frameworks/Core/Metadata/Visualizers.h"
#include "Frameworks/Core/Rtl/Exceptions.h"
#include "Frameworks/Hardware/Native/Conventional/Management/Definitions.h"
#include "Native/Conventional/Application/PanelsImpl.h"

namespace Vek {

namespace {

constexpr const char* SPhoneShort =
    "Неправильный номер телефона. Он должен начинаться с \"+\", за которым следуют не менее девяти знаков";
// The text names the limit as 20, while the check uses VfhCarvexPhoneLength; the two have to
// change together.
constexpr const char* SPhoneTooLong = "Номер телефона не может быть длиннее 20 знаков";
constexpr const char* SPhoneCharacters = "Номер телефона содержит недопустимые знаки";

void Validation(TVfcMetadataClass* c, const char* attribute, TVfcAttributeValidationEvent event)
{
    // The attribute is looked up and dereferenced at once, so it must already be registered on the
    // class.
    TVfcMetadataAttributeValidation::Create(*c->GetAttributeByName(attribute), *c, event);
}

// The main accounts of the receiver other than `self`.
template <class Test>
bool AnyOtherSystemAccount(TVfcStorageAbstractClient* client, const TVfhCarvexAccountSystem* self, Test&& test)
{
    for (TObject* instance : client->GetInstances(TVfhCarvexAccountSystem::StaticClassInfo())) {
        // The class test comes before the cast, which is unchecked. Skipping self keeps an account
        // from clashing with its own values.
        if (instance == self || !instance->InheritsFrom(TVfhCarvexAccountSystem::StaticClassInfo())) continue;
        auto* other = static_cast<TVfhCarvexAccountSystem*>(instance);
        // Receivers are compared by pointer, so equal phones on two receivers do not clash. The
        // search ends at the first match.
        if (other->Carvex == self->Carvex && test(other)) return true;
    }
    return false;
}

// A number the receiver cannot store, or too short a number; empty when the
// form is right.
std::string PhoneFormatError(const std::string& value)
{
    // Values the mask lets through, or a file or the receiver brought, that
    // the receiver's phone record cannot hold.
    std::string text = VfhCarvexPhoneStorableError(value);
    // A storage error takes priority over the length message. "+12345678" has 9 characters and is
    // too short; "+123456789" has 10 and passes. An empty value would count as short, so callers
    // deal with it first.
    if (text.empty() && value.size() <= 9) text = SPhoneShort;
    return text;
}

bool PhoneTaken(TObject* client, const TVfhCarvexAccountSystem* account, const std::string& value)
{
    // Either phone field of another account counts, so a number cannot be first on one account and
    // second on another.
    return AnyOtherSystemAccount(VfhCheckClient(client), account, [&](const TVfhCarvexAccountSystem* other) {
        return other->PhoneNumber1 == value || other->PhoneNumber2 == value;
    });
}

} // namespace

std::string VfhCarvexPhoneStorableError(const std::string& phone)
{
    // Length is tested before the characters, so a value that breaks both rules gets the length
    // message. An empty phone breaks neither and yields an empty result.
    if (phone.size() > VfhCarvexPhoneLength) return SPhoneTooLong;
    const std::string_view allowed(VfhCarvexPhoneCharacters);
    for (char ch : phone)
        if (allowed.find(ch) == std::string_view::npos) return SPhoneCharacters;
    return {};
}

// ---------------------------------------------------------------- Dialup

std::string& TVfhCarvexDialup::OutgoingPhoneNumber(int index)
{
    // The index counts from 0 and the field names from 1: index 0 is OutgoingPhoneNumber1, index 3
    // is OutgoingPhoneNumber4.
    switch (index) {
    case 0: return OutgoingPhoneNumber1;
    case 1: return OutgoingPhoneNumber2;
    case 2: return OutgoingPhoneNumber3;
    case 3: return OutgoingPhoneNumber4;
    default: break;
    }
    // Reached for an index outside 0 to 3. Control must not come back from this call, as there is
    // no string to return a reference to.
    AssertionFailure(VfhCarvexUnit, __LINE__);
}

template <int N>
void TVfhCarvexDialup::ValidateOutgoing(TObject*, TObject* instance, std::string& text)
{
    // The validation event passes no index, so N carries it. The assignment also clears an earlier
    // message when the number is right, and an empty number is accepted.
    text = VfhCarvexPhoneStorableError(static_cast<TVfhCarvexDialup*>(instance)->OutgoingPhoneNumber(N));
}

// The account of a line the bridge does not relay over is not the
// receiver's: it is the other line's, or none.
template <std::uint8_t Protocol>
bool NotTheBridgeLine(TObject* client, TObject* instance)
{
    // Answers true, meaning the field is fixed, both when no receiver holds the line and when the
    // receiver's protocol is another one.
    const TVfhCarvex* receiver = TVfhCarvex::Holding(VfhCheckClient(client), instance);
    return !receiver || receiver->Protocol != Protocol;
}

// A line's account typed: the bridge's one account, on both lines, when the
// line belongs to a receiver; the line's own otherwise.
template <class Line>
void WriteLineAccount(Line* line, TObject* client, const TVfcDataContainer& value)
{
    TVfcStorageAbstractClient* storage = VfhCheckClient(client);
    const auto account = static_cast<std::uint16_t>(value.ToInteger());
    // The receiver updates both lines and stores the ones that changed, so nothing is left to do
    // here. The lines below serve a line that stands alone.
    if (TVfhCarvex* receiver = TVfhCarvex::Holding(storage, line)) return receiver->SetBridgeAccount(storage, account);
    line->Account = account;
    storage->UpdateInstance(line);
}

void TVfhCarvexDialup::WriteAccount(TObject* client, const TVfcDataContainer& value)
{
    WriteLineAccount(this, client, value);
}

void TVfhCarvexDialup::RegisterAttributes(TVfcMetadataClass* c)
{
    using T = TVfhCarvexDialup;
    // Typed values go through WriteAccount and not straight into the field, so that the other line
    // follows. The editor's range ends at 0xFFFE, which leaves 0xFFFF out.
    VfcAttribute<&T::Account, &T::WriteAccount>(*c, "Account", "Аккаунт",
                              {.Editor = TVfcEditorIntegerLine::CreateRange(0, 0xFFFE, 1),
                               .Visualizer = std::make_unique<TVfcMetadataAttributeVisualizerInteger>(true, false)});
    // From 0 to 20 digits, stars or commas. Unlike the account phones there is no plus sign, and
    // an empty field is allowed.
    const char* mask = "(\\d|\\*|\\,){0,20}";
    VfcAttribute<&T::OutgoingPhoneNumber1>(*c, "OutgoingPhoneNumber1", "Исходящий телефонный №1",
                                           {.Editor = new TVfcEditorStringMasked(mask)});
    VfcAttribute<&T::OutgoingPhoneNumber2>(*c, "OutgoingPhoneNumber2", "Исходящий телефонный №2",
                                           {.Editor = new TVfcEditorStringMasked(mask)});
    VfcAttribute<&T::OutgoingPhoneNumber3>(*c, "OutgoingPhoneNumber3", "Исходящий телефонный №3",
                                           {.Editor = new TVfcEditorStringMasked(mask)});
    VfcAttribute<&T::OutgoingPhoneNumber4>(*c, "OutgoingPhoneNumber4", "Исходящий телефонный №4",
                                           {.Editor = new TVfcEditorStringMasked(mask)});
    // Placed after the attributes because Validation finds them by name. The template index is one
    // less than the number in the name.
    Validation(c, "OutgoingPhoneNumber1", TVfcAttributeValidationEvent::FromFunction<&T::ValidateOutgoing<0>>());
    Validation(c, "OutgoingPhoneNumber2", TVfcAttributeValidationEvent::FromFunction<&T::ValidateOutgoing<1>>());
    Validation(c, "OutgoingPhoneNumber3", TVfcAttributeValidationEvent::FromFunction<&T::ValidateOutgoing<2>>());
    Validation(c, "OutgoingPhoneNumber4", TVfcAttributeValidationEvent::FromFunction<&T::ValidateOutgoing<3>>());
    // Protocol 1 is the one that uses this line, so the account can be edited only while the
    // receiver is in that mode.
    VfhMeta::FixedWhen<&NotTheBridgeLine<1>>(c, {"Account"});
}

TVfcMetadataClass* TVfhCarvexDialup::RegisterMetadata(TVfcMetadataCatalogue& catalogue)
{
    return VfhMeta::Class<TVfhCarvexDialup, &RegisterAttributes>(catalogue, "Настройки телефонной линии");
}

// ---------------------------------------------------------------- Ethernet, RS232

void TVfhCarvexEthernet::RegisterAttributes(TVfcMetadataClass* c)
{
    RegisterSharedAttributes(c, VfhCarvexEthernetDefaults);
}

TVfcMetadataClass* TVfhCarvexEthernet::RegisterMetadata(TVfcMetadataCatalogue& catalogue)
{
    return VfhMeta::Class<TVfhCarvexEthernet, &RegisterAttributes>(catalogue, "Настройки Ethernet");
}

void TVfhCarvexRS232::WriteAccount(TObject* client, const TVfcDataContainer& value)
{
    WriteLineAccount(this, client, value);
}

void TVfhCarvexRS232::RegisterAttributes(TVfcMetadataClass* c)
{
    // The shared registration creates the Account attribute and takes the writer as an argument;
    // WriteAccount sends typed values through the receiver, as for the telephone line.
    RegisterSharedAttributes(
        c, VfcOnInstance<void(TObject*, TObject*, const TVfcDataContainer&)>::Bind<&TVfhCarvexRS232::WriteAccount>());
    // The counterpart of the telephone line: here the account opens under protocol 2.
    VfhMeta::FixedWhen<&NotTheBridgeLine<2>>(c, {"Account"});
}

TVfcMetadataClass* TVfhCarvexRS232::RegisterMetadata(TVfcMetadataCatalogue& catalogue)
{
    return VfhMeta::Class<TVfhCarvexRS232, &RegisterAttributes>(catalogue, "Настройки RS232");
}

// ---------------------------------------------------------------- receiver

TVfhCarvex* TVfhCarvex::Create(TVfcStorageAbstractClient* client, std::uint16_t typeId)
{
    VFC_ASSERT(client);
    // Added before its defaults are set, so the ContainsInstance test at the end of
    // InitializeDefaults can find it and write the final state.
    TVfhCarvex* receiver = client->AddInstance(std::make_unique<TVfhCarvex>(client, typeId));
    receiver->InitializeDefaults(client);
    return receiver;
}

std::string TVfhCarvex::ClassCaption()
{
    // Takes the model name from the fixed type id and not from an instance, since the metadata
    // needs the caption before a receiver exists.
    return "Настройки устройства " + std::string(GetDeviceDescriptor(VfhCarvexTypeId).GetModelName());
}

void TVfhCarvex::InitializeDefaults(TVfcStorageAbstractClient* client)
{
    TVfhNativeDevice::InitializeDefaults(client);
    MagicString = "dev.name";
    SoftwareCommunicationTimeout = VfhReceiverMinutes(1);
    HeartBeatModeGsm = 1;
    // Without a client the plain values above are set and the parts stay as they are.
    if (!client) return;
    // A receiver prepared again (a factory's defaults hook) keeps its objects.
    if (!Battery) Battery = client->AddInstance(std::make_unique<TVfhNativeDeviceItemBattery>(client, 1, this));
    if (!Battery3V) {
        // Same class as Battery but with id 2 and its own caption, which is set before the object
        // is handed over.
        auto battery = std::make_unique<TVfhNativeDeviceItemBattery>(client, 2, this);
        battery->Caption = "Батарея 3.3В";
        Battery3V = client->AddInstance(std::move(battery));
    }
    if (!Dialup) Dialup = client->AddInstance(std::make_unique<TVfhCarvexDialup>());
    if (!Ethernet) Ethernet = client->AddInstance(std::make_unique<TVfhCarvexEthernet>());
    if (!Power) Power = client->AddInstance(std::make_unique<TVfhNativeDeviceItemPower>(client, 1, this));
    if (!RS232) RS232 = client->AddInstance(std::make_unique<TVfhCarvexRS232>());
    if (!Tamper) Tamper = client->AddInstance(std::make_unique<TVfhNativeDeviceItemTamper>(client, 1, this));
    // These three get their defaults again even when they were kept from an earlier call.
    // Battery3V is not in the list, so this pass does not touch the caption given above.
    for (TVfhNativeDeviceItem* item : std::initializer_list<TVfhNativeDeviceItem*>{Battery, Power, Tamper})
        item->InitializeDefaults(client);
    // A receiver that is not in the client yet is left for its caller to add.
    if (client->ContainsInstance(this)) client->UpdateInstance(this);
}

std::uint16_t TVfhCarvex::BridgeAccount() const
{
    // The account is read from the line the protocol selects. With protocol 0, or when the
    // selected line is missing, the result is 0.
    if (Protocol == 1 && Dialup) return Dialup->Account;
    if (Protocol == 2 && RS232) return RS232->Account;
    return 0;
}

// Keeps the rule that both lines hold the same account, whichever of them the protocol uses at the
// moment.
void TVfhCarvex::SetBridgeAccount(TVfcStorageAbstractClient* client, std::uint16_t account)
{
    VFC_ASSERT(client);
    auto take = [&](TVfaObject* settings, std::uint16_t& held) {
        // An unchanged account causes no update in the store.
        if (!settings || held == account) return;
        held = account;
        // Settings not yet stored still take the value; they just have nothing to update.
        if (client->ContainsInstance(settings)) client->UpdateInstance(settings);
    };
    // The null test has to stand here, ahead of the call: the second argument refers to a member,
    // which needs a real object before the lambda's own test could run.
    if (Dialup) take(Dialup, Dialup->Account);
    if (RS232) take(RS232, RS232->Account);
}

void TVfhCarvex::SetProtocol(TVfcStorageAbstractClient* client, std::uint8_t protocol)
{
    VFC_ASSERT(client);
    Protocol = protocol;
    // Turning the bridge off clears the account on both lines. Going from 1 to 2 leaves it alone,
    // and as both lines hold the same number, the account carries over to the other line.
    if (protocol == 0) SetBridgeAccount(client, 0);
    if (client->ContainsInstance(this)) client->UpdateInstance(this);
}

void TVfhCarvex::WriteProtocol(TObject* client, const TVfcDataContainer& value)
{
    // The value is narrowed to 8 bits; the attribute's captions offer 0, 1 and 2.
    SetProtocol(VfhCheckClient(client), static_cast<std::uint8_t>(value.ToInteger()));
}

// The line objects have no pointer back to their receiver, so it is found by searching the
// client's receivers.
TVfhCarvex* TVfhCarvex::Holding(TVfcStorageAbstractClient* client, const TObject* settings)
{
    if (!client || !settings) return nullptr;
    for (TObject* o : client->GetInstances(TVfhCarvex::StaticClassInfo()))
        if (o->InheritsFrom(TVfhCarvex::StaticClassInfo())) {
            auto* receiver = static_cast<TVfhCarvex*>(o);
            // Matches by identity, not by content. Ethernet settings are not compared, so asking
            // for them gives null.
            if (receiver->Dialup == settings || receiver->RS232 == settings) return receiver;
        }
    return nullptr;
}

void TVfhCarvex::ApplySourceState(TVfcStorageAbstractClient* client, const TVfhNativeMcSourceState& state)
{
    // The base takes the state first, then the line cards are brought into line with it.
    TVfhNativeDevice::ApplySourceState(client, state);
    VfhApplyLineCardState<TVfhCarvexCommunicator>(client, this, state);
}

void TVfhCarvex::RegisterAttributes(TVfcMetadataClass* c)
{
    using T = TVfhCarvex;
    // The receiver's parts are registered as owned references, in contrast to the accounts, which
    // point up to the receiver with vfcRefCascadeUp.
    VfcAttribute<&T::Battery>(*c, "Battery", "Аккумулятор", {.Reference = vfcRefOwned});
    VfcAttribute<&T::Battery3V>(*c, "Battery3V", "Батарея 3.3В", {.Reference = vfcRefOwned});
    VfcAttribute<&T::Dialup>(*c, "Dialup", "Настройки телефонной линии", {.Reference = vfcRefOwned});
    VfcAttribute<&T::Ethernet>(*c, "Ethernet", "Настройки Ethernet", {.Reference = vfcRefOwned});
    VfhRegisterReceiverHeartBeatAttributes<T>(*c);
    VfcAttribute<&T::Key>(*c, "Key", "Ключ ПЦН", {.Reference = vfcRefOwned});
    VfcAttribute<&T::MagicString>(*c, "MagicString", "Описание");
    VfcAttribute<&T::Power>(*c, "Power", "БП 220В", {.Reference = vfcRefOwned});
    // The position of a caption is the stored value: 0 is unused, 1 is ContactID on the telephone
    // line, 2 is Sur-Gard ContactID on RS232. BridgeAccount and the FixedWhen conditions test
    // those numbers, so the order must not change.
    VfcAttribute<&T::Protocol, &T::WriteProtocol>(*c, "Protocol", "Режим моста",
                               {.Captions = {"Не используется", "ContactID", "Sur-Gard ContactID"}});
    VfcAttribute<&T::RS232>(*c, "RS232", "Настройки RS232", {.Reference = vfcRefOwned});
    VfhRegisterReceiverSoftwareAttributes<T>(*c);
    VfcAttribute<&T::Tamper>(*c, "Tamper", "Тампер", {.Reference = vfcRefOwned});
    // The receiver keeps accounts for its lines and its bridge, none of its own.
    VfhMeta::FixedWhen<&VfhMeta::Always>(c, {"Account"});
}

TVfcMetadataClass* TVfhCarvex::RegisterMetadata(TVfcMetadataCatalogue& catalogue)
{
    return VfhMeta::Class<TVfhCarvex, &RegisterAttributes>(catalogue, ClassCaption());
}

// ---------------------------------------------------------------- line card

TVfhCarvexCommunicator::TVfhCarvexCommunicator(TVfcStorageAbstractClient* client, std::int32_t slot,
                                               std::uint16_t typeId, TVfhNativeDevice* receiver)
    : TVfhReceiverCommunicatorShape(client, slot, typeId, receiver)
{
    // Both ends are valid: slot 0 and VfhCarvexLastSlot itself pass.
    VFC_ASSERT(slot >= 0 && slot <= VfhCarvexLastSlot);
}

void TVfhCarvexCommunicator::RegisterAttributes(TVfcMetadataClass* c) { RegisterSharedAttributes(c); }

TVfcMetadataClass* TVfhCarvexCommunicator::RegisterMetadata(TVfcMetadataCatalogue& catalogue)
{
    return VfhMeta::Class<TVfhCarvexCommunicator, &RegisterAttributes>(catalogue, "Линейная карта");
}

// ---------------------------------------------------------------- accounts

std::string TVfhCarvexAccount::ToString() const
{
    char buffer[8];
    // Upper-case hexadecimal without padding or prefix, so 255 reads "FF". The buffer has room for
    // 7 digits and the end mark, and snprintf does not write past it.
    std::snprintf(buffer, sizeof buffer, "%X", unsigned(Account));
    return buffer;
}

void TVfhCarvexAccount::RegisterAttributes(TVfcMetadataClass* c)
{
    using T = TVfhCarvexAccount;
    VfcAttribute<&T::Account>(*c, "Account", "Аккаунт",
                              {.Visualizer = std::make_unique<TVfcMetadataAttributeVisualizerInteger>(true, false)});
    VfcAttribute<&T::Carvex>(*c, "Carvex", std::string(GetDeviceDescriptor(VfhCarvexTypeId).GetModelName()),
                             {.Reference = vfcRefCascadeUp});
}

TVfcMetadataClass* TVfhCarvexAccount::RegisterMetadata(TVfcMetadataCatalogue& catalogue)
{
    return VfhMeta::Class<TVfhCarvexAccount, &RegisterAttributes>(catalogue, "Аккаунт");
}

void TVfhCarvexAccountSystem::InitializeDefaults()
{
    // Marks the account as having no serial, which ValidatePhone1 reports until a phone or a
    // serial is entered.
    Serial = VfhCarvexNoSerial;
    HeartBeatPeriodEthernet = VfhReceiverSeconds(0);
    HeartBeatPeriodGsm = VfhReceiverSeconds(0);
}

// Adapter for the metadata's initialize callback; neither argument affects the defaults.
void TVfhCarvexAccountSystem::InitializeInstance(TObject*, bool) { InitializeDefaults(); }

std::array<std::uint8_t, 6> TVfhCarvexAccountSystem::SerialBytes() const
{
    std::array<std::uint8_t, 6> bytes;
    // Bytes of 0xFF stand for "no serial", and they are what the caller gets when the text does
    // not parse. Parsing goes to a separate array, so a failed attempt cannot leave half a serial
    // in the result.
    bytes.fill(0xFF);
    std::array<std::uint8_t, 6> parsed{};
    if (ParseMacAddress(parsed, Serial) == vfhMacParsed) bytes = parsed;
    return bytes;
}

bool TVfhCarvexAccountSystem::HasNoSerial() const
{
    const auto bytes = SerialBytes();
    // True for FF:FF:FF:FF:FF:FF and also for text that does not parse; a caller that must tell
    // them apart has to parse the serial itself, as ValidatePhone1 does.
    return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0xFF; });
}

void TVfhCarvexAccountSystem::ValidatePhone1(TObject* client, TObject* instance, std::string& text)
{
    auto* account = static_cast<TVfhCarvexAccountSystem*>(instance);
    const std::string& value = account->PhoneNumber1;
    // Cleared first, so returning early leaves no old message behind.
    text.clear();
    if (value.empty()) {
        // Panels that report over Ethernet or GPRS call from no phone: their
        // serial is what the receiver knows them by. A serial that does not
        // parse is the serial's own error.
        std::array<std::uint8_t, 6> bytes{};
        if (ParseMacAddress(bytes, account->Serial) != vfhMacMalformed && account->HasNoSerial())
            text = SVfhCarvexAccountUnknown;
        return;
    }
    text = PhoneFormatError(value);
    // Uniqueness is tested once the format is right: first against this account's second phone,
    // then against both phones of the receiver's other accounts.
    if (text.empty() && (value == account->PhoneNumber2 || PhoneTaken(client, account, value))) text = SVfhCarvexPhoneNotUnique;
}

void TVfhCarvexAccountSystem::ValidatePhone2(TObject* client, TObject* instance, std::string& text)
{
    auto* account = static_cast<TVfhCarvexAccountSystem*>(instance);
    const std::string& value = account->PhoneNumber2;
    text.clear();
    // The second phone is optional, and an account without one is accepted whatever its serial.
    if (value.empty()) return;
    text = PhoneFormatError(value);
    // Equality with PhoneNumber1 is not tested here; ValidatePhone1 reports that clash, so it
    // appears on one field.
    if (text.empty() && PhoneTaken(client, account, value)) text = SVfhCarvexPhoneNotUnique;
}

void TVfhCarvexAccountSystem::ValidateSerial(TObject* client, TObject* instance, std::string& text)
{
    auto* account = static_cast<TVfhCarvexAccountSystem*>(instance);
    TVfcStorageAbstractClient* storageClient = VfhCheckClient(client);
    // The shared check handles the form of the serial and calls back with its bytes to ask whether
    // another account has it. The comparison is with bytes, and it is limited to main accounts of
    // the same receiver.
    text = VfhReceiverSerialError(account->Serial, [&](const std::array<std::uint8_t, 6>& bytes) {
        return AnyOtherSystemAccount(storageClient, account, [&](const TVfhCarvexAccountSystem* other) {
            return VfhReceiverSerialIs(other->Serial, bytes);
        });
    });
}

TVfcEditor* TVfhCarvexAccountSystem::AccountEditor(TObject*, TObject* client, TObject* instance,
                                                   const TVfcMetadataAttribute* attribute)
{
    // The lowest number offered is 1, so 0 is not available for an account.
    return TVfcEditorIntegerAttributeExclusive::Create<TVfhEditorCarvexAccountSystem>(
        client, static_cast<TVfhCarvexAccount*>(instance), *attribute, 1);
}

void TVfhCarvexAccountSystem::RegisterAttributes(TVfcMetadataClass* c)
{
    using T = TVfhCarvexAccountSystem;
    // Account is already declared by TVfhCarvexAccount, so it is looked up and given an editor
    // here, not registered again.
    TVfcMetadataAttributeEditor::Create(*c->GetAttributeByName("Account"), *c,
                                        TVfcAttributeEditorEvent::FromFunction<&T::AccountEditor>());
    // Free text of several lines, edited in the account's form.
    VfcAttribute<&T::Description>(*c, "Description", "Описание",
                                  {.Editor = new TVfcEditorStringExtended(0, 2, 0)});
    // The range runs from 0 to 7200 minutes, which is 5 days; the Ethernet period below stops at
    // 15 minutes.
    VfcAttribute<&T::HeartBeatPeriodGsm>(
        *c, "HeartBeatPeriodGsm", "Время ожидания теста по GSM",
        {.Editor = VfhReceiverDurationEditor(VfhReceiverMinutes(0), VfhReceiverMinutes(7200))});
    VfcAttribute<&T::HeartBeatPeriodEthernet>(
        *c, "HeartBeatPeriodEthernet", "Время ожидания теста по Ethernet",
        {.Editor = VfhReceiverDurationEditor(VfhReceiverSeconds(0), VfhReceiverMinutes(15))});
    // A plus sign and up to 19 more characters make at most 20. The outer star permits an empty
    // field but also lets the group repeat, so the total length is enforced by PhoneFormatError.
    const char* phoneMask = "(\\+(\\d|\\*|\\,){0,19})*";
    // The receiver holds and serves accounts with a serial and without a
    // phone (panels that report over Ethernet or GPRS): such an account read
    // from it must go back as it is. Without a serial the phone is the
    // account's one identity (ValidatePhone1).
    VfcAttribute<&T::PhoneNumber1>(*c, "PhoneNumber1", "Телефонный №1",
                                   {.Editor = new TVfcEditorStringMasked(phoneMask)});
    VfcAttribute<&T::PhoneNumber2>(*c, "PhoneNumber2", "Телефонный №2",
                                   {.Editor = new TVfcEditorStringMasked(phoneMask)});
    // Six pairs of hexadecimal digits in either case, joined by colons, 17 characters in all.
    VfcAttribute<&T::Serial>(
        *c, "Serial", "Серийный №",
        {.Editor = new TVfcEditorStringMasked("((\\d|[A-F]|[a-f]){2}:){5}(\\d|[A-F]|[a-f]){2}", 1)});
    VfcAttribute<&T::SerialReported>(*c, "SerialReported", "Полученный серийный №");
    // The validators read the value from the account and not from an argument, so they judge what
    // the account holds at the time of the call.
    Validation(c, "PhoneNumber1", TVfcAttributeValidationEvent::FromFunction<&T::ValidatePhone1>());
    Validation(c, "PhoneNumber2", TVfcAttributeValidationEvent::FromFunction<&T::ValidatePhone2>());
    Validation(c, "Serial", TVfcAttributeValidationEvent::FromFunction<&T::ValidateSerial>());
}

TVfcMetadataClass* TVfhCarvexAccountSystem::RegisterMetadata(TVfcMetadataCatalogue& catalogue)
{
    TVfcMetadataClass* c = VfhMeta::Class<TVfhCarvexAccountSystem, &RegisterAttributes>(catalogue, "Аккаунт");
    // Hooks the defaults into creation through metadata, so an account made that way starts with
    // the no-serial mark and zero heartbeat periods.
    c->InitializeCallback =
        VfcOnInstance<void(TObject*, TObject*, bool)>::Bind<&TVfhCarvexAccountSystem::InitializeInstance>();
    return c;
}

TVfcEditor* TVfhCarvexAccountAdditional::AccountEditor(TObject*, TObject* client, TObject* instance,
                                                       const TVfcMetadataAttribute* attribute)
{
    auto* account = static_cast<TVfhCarvexAccountAdditional*>(instance);
    // An additional account has to lie above its main one: with main account 0x10 the lowest
    // choice is 0x11. Without a main account the range starts at 1.
    const std::int32_t low = account->SystemAccount ? std::int32_t(account->SystemAccount->Account) + 1 : 1;
    return TVfcEditorIntegerAttributeExclusive::Create<TVfhEditorCarvexAccountAdditional>(client, account,
                                                                                          *attribute, low);
}

void TVfhCarvexAccountAdditional::RegisterAttributes(TVfcMetadataClass* c)
{
    using T = TVfhCarvexAccountAdditional;
    TVfcMetadataAttributeEditor::Create(*c->GetAttributeByName("Account"), *c,
                                        TVfcAttributeEditorEvent::FromFunction<&T::AccountEditor>());
    VfcAttribute<&T::SystemAccount>(*c, "SystemAccount", "Пультовой номер (аккаунт)", {.Reference = vfcRefCascadeUp});
}

TVfcMetadataClass* TVfhCarvexAccountAdditional::RegisterMetadata(TVfcMetadataCatalogue& catalogue)
{
    return VfhMeta::Class<TVfhCarvexAccountAdditional, &RegisterAttributes>(catalogue, "Дополнительный аккаунт");
}

// ---------------------------------------------------------------- account editors

TVfhEditorCarvexAccountSystem::TVfhEditorCarvexAccountSystem(TObject* client, TVfhCarvexAccount* edited,
                                                             const TVfcMetadataAttribute& attribute, std::int32_t low)
    : TVfcEditorIntegerAttributeExclusive(client, edited, attribute, std::min<std::int32_t>(low, 0xFFFE), 0xFFFE,
                                          &TVfhCarvexAccount::StaticClassInfo(), true),
      FReceiver(edited->Carvex)
{
    // The base has its bounds by now, with low cut to 0xFFFE so that it cannot pass the upper
    // bound. FReceiver was read from the edited account, which therefore must not be null.
    ValueType = 1;  // hexadecimal
}

bool TVfhEditorCarvexAccountSystem::AcceptInstance(TObject* instance)
{
    // Testing for the base account class takes in main and additional accounts alike, while the
    // receiver test leaves out accounts of other receivers. The class test must come first, as the
    // cast relies on it.
    return instance->InheritsFrom(TVfhCarvexAccount::StaticClassInfo()) &&
           static_cast<TVfhCarvexAccount*>(instance)->Carvex == FReceiver;
}

// ---------------------------------------------------------------- registration

void RegisterCarvexMetadata(TVfcMetadataCatalogue& catalogue)
{
    TVfhCarvex::RegisterMetadata(catalogue);
    // Goes ahead of the additional and system accounts, which look up the Account attribute it
    // registers.
    TVfhCarvexAccount::RegisterMetadata(catalogue);
    TVfhCarvexAccountAdditional::RegisterMetadata(catalogue);
    TVfhCarvexAccountSystem::RegisterMetadata(catalogue);
    TVfhCarvexCommunicator::RegisterMetadata(catalogue);
    TVfhCarvexDialup::RegisterMetadata(catalogue);
    TVfhCarvexEthernet::RegisterMetadata(catalogue);
    TVfhCarvexRS232::RegisterMetadata(catalogue);
}

void RegisterCarvexModel()
{
    // Stands outside the once guard, so it is called each time this function is.
    RegisterWorkbench();
    static std::once_flag once;
    std::call_once(once, [] {
        // The ids are written out in full, because the communicator's lies under a different
        // prefix from the rest.
        auto icon = [](const ClassInfo& cls, const char* id) { TVfaClassIconIds::Register(cls, id); };
        icon(TVfhCarvex::StaticClassInfo(), "Vek.Hardware.Presentation.Common.Settings");
        icon(TVfhCarvexAccount::StaticClassInfo(), "Vek.Hardware.Presentation.Common.Accounts");
        icon(TVfhCarvexCommunicator::StaticClassInfo(), "Vek.Hardware.Application.Communicator");
        icon(TVfhCarvexDialup::StaticClassInfo(), "Vek.Hardware.Presentation.Common.Bell");
        icon(TVfhCarvexRS232::StaticClassInfo(), "Vek.Hardware.Presentation.Common.Line");
    });
}

} // namespace Vek
