// The Carvex receiver's model: defaults, validations, account-number
// editors, ownership and the line cards' live states.
#include <gtest/gtest.h>

#include "Frameworks/Core/Metadata/Accessors.h"
#include "Native/Carvex/Application/CarvexFixture.h"

namespace Vek {
namespace {

using Testing::TCarvexModel;

// These texts are spelled out again, not taken from the model, so a changed wording there fails
// the tests that expect the old one.
constexpr const char* SShort =
    "Неправильный номер телефона. Он должен начинаться с \"+\", за которым следуют не менее девяти знаков";
constexpr const char* SPhoneTaken = "Номер телефона должен быть уникальным в пределах ретранслятора";
constexpr const char* SSerialBad = "Неправильное значение серийного номера";
constexpr const char* SEmpty = "Значение поля не может быть пустым";
constexpr const char* SSerialTaken = "Значение серийного номера должно быть уникальным";

// Expected messages are compared as whole lists, so an extra, missing or reordered message fails a
// test. An empty list means the object is valid.
std::vector<std::string> Texts(std::initializer_list<const char*> texts) { return {texts.begin(), texts.end()}; }

// Each TEST_P below runs once for type 37 and once for type 261, with a new store and receiver
// every time.
class CarvexModel : public ::testing::TestWithParam<std::uint16_t> {
protected:
    CarvexModel() : M(GetParam()) {}
    TCarvexModel M;
};

INSTANTIATE_TEST_SUITE_P(BothTypes, CarvexModel, ::testing::Values(VfhCarvexTypeId, VfhVossicTypeId));

TEST_P(CarvexModel, ANewReceiverHoldsTheFamilysDefaults)
{
    TVfhCarvex* r = M.Receiver;
    EXPECT_EQ(r->TypeId, GetParam());
    // An ASSERT, because the lines below dereference these pointers and a missing item would crash
    // the run.
    ASSERT_TRUE(r->Battery && r->Battery3V && r->Power && r->Tamper && r->Dialup && r->Ethernet && r->RS232);
    EXPECT_EQ(r->Battery->Id, 1);
    EXPECT_EQ(r->Battery3V->Id, 2);
    EXPECT_EQ(r->Battery3V->Caption, "Батарея 3.3В");
    EXPECT_EQ(r->Power->Id, 1);
    EXPECT_EQ(r->Tamper->Id, 1);
    // The list names the base type because the three pointers have different types, from which no
    // common element type can be deduced.
    for (TVfhNativeDeviceItem* item : std::initializer_list<TVfhNativeDeviceItem*>{r->Battery, r->Power, r->Tamper})
        EXPECT_EQ(item->Device, r);
    EXPECT_EQ(r->Key, nullptr);
    EXPECT_EQ(r->MagicString, "dev.name");
    EXPECT_EQ(r->SoftwareCommunicationTimeout, VfhReceiverMinutes(1));
    EXPECT_EQ(r->HeartBeatModeGsm, 1);
    EXPECT_EQ(r->HeartBeatModeEthernet, 0);
    EXPECT_EQ(r->Protocol, 0);
    EXPECT_EQ(r->Ethernet->Address, VfhIPv4(56, 0, 0, 5));
    EXPECT_EQ(r->Ethernet->SubnetMask, VfhIPv4(255, 255, 255, 240));
    EXPECT_EQ(r->Ethernet->Gateway, 0);
    EXPECT_EQ(r->Ethernet->PortIncomming, 30001);
    // The family's defaults give a single port, 30001, and both directions take it.
    EXPECT_EQ(r->Ethernet->PortOutgoing, 30001);
    EXPECT_EQ(r->Ethernet->HeartBeatPeriod, VfhReceiverSeconds(10));
    EXPECT_EQ(r->RS232->BaudRate, 115200);
    EXPECT_EQ(r->RS232->HeartBeatPeriod, VfhReceiverSeconds(0));
    EXPECT_EQ(M.Client->Catalogue().GetMetadata(r)->Caption, "Настройки устройства Carvex");
}

TEST_P(CarvexModel, ANewMainAccountHasNoSerialAndNoHeartbeats)
{
    auto* account = M.NewAccount(0x1A);
    EXPECT_EQ(account->Serial, "FF:FF:FF:FF:FF:FF");
    EXPECT_TRUE(account->HasNoSerial());
    EXPECT_EQ(account->HeartBeatPeriodGsm, VfhReceiverSeconds(0));
    EXPECT_EQ(account->HeartBeatPeriodEthernet, VfhReceiverSeconds(0));
    EXPECT_EQ(account->ToString(), "1A");
    // Neither a serial nor a phone: it names no panel until one is given.
    EXPECT_EQ(M.Validate(account), Texts({SVfhCarvexAccountUnknown}));
}

// A receiver tells a panel by its serial or by the phone it calls from: an
// empty "Телефонный №1" is taken only where the serial is set, and the
// reason stands on the phone until either is given.
TEST(CarvexValidation, AnEmptyPhoneIsTakenOnlyWithASerial)
{
    struct TCase {
        const char* Serial;
        const char* Phone1;
        const char* Phone2;
        std::vector<std::string> Expected;
    };
    // The rule looks at the first phone only: with no serial, a number in Phone2 alone still
    // leaves the account unknown. The lower-case ff spelling counts as no serial too. In the last
    // row 0G is not a hexadecimal byte, and only that error is expected, without a second message
    // about the missing phone.
    const TCase cases[] = {
        {"01:02:03:04:05:06", "", "", {}},                                    // a panel on Ethernet or GPRS
        {"01:02:03:04:05:06", "+790000001", "", {}},
        {VfhCarvexNoSerial, "+790000001", "", {}},                            // told by its phone
        {VfhCarvexNoSerial, "", "", Texts({SVfhCarvexAccountUnknown})},       // by nothing
        {"ff:ff:ff:ff:ff:ff", "", "", Texts({SVfhCarvexAccountUnknown})},
        {VfhCarvexNoSerial, "", "+790000002", Texts({SVfhCarvexAccountUnknown})},
        {"01:02:03:04:05:0G", "", "", Texts({SSerialBad})},                  // the serial's error alone
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Serial) + " / " + c.Phone1 + " / " + c.Phone2);
        // A new model for each row: several rows repeat a serial or a phone, and in one store
        // those accounts would be refused as duplicates of each other.
        TCarvexModel m;
        EXPECT_EQ(m.Validate(m.NewAccount(1, c.Serial, c.Phone1, c.Phone2)), c.Expected);
    }

    // Two such accounts are both refused; a serial typed on one mends it
    // alone, a phone typed on the other mends that one.
    TCarvexModel m;
    auto* first = m.NewAccount(1);
    auto* second = m.NewAccount(2);
    EXPECT_EQ(m.Validate(first), Texts({SVfhCarvexAccountUnknown}));
    EXPECT_EQ(m.Validate(second), Texts({SVfhCarvexAccountUnknown}));
    // A field assignment is followed by UpdateInstance in the same transaction, so the store
    // learns of the change before the next validation.
    m.InTransaction([&] {
        first->Serial = "01:02:03:04:05:06";
        m.Client->UpdateInstance(first);
    });
    EXPECT_EQ(m.Validate(first), Texts({}));
    EXPECT_EQ(m.Validate(second), Texts({SVfhCarvexAccountUnknown}));
    m.InTransaction([&] {
        second->PhoneNumber1 = "+790000003";
        m.Client->UpdateInstance(second);
    });
    EXPECT_EQ(m.Validate(second), Texts({}));
}

TEST(CarvexValidation, PhoneNumbers)
{
    struct TCase {
        const char* Phone;
        std::vector<std::string> Expected;
    };
    // The rows sit on the edges of the rules. The long number has 21 characters, one over the
    // limit, all of them permitted. The last one has a valid start and length, so only its letter
    // A, which is outside the permitted set, is at fault.
    const TCase cases[] = {
        {"", Texts({SVfhCarvexAccountUnknown})},   // without a serial the phone is all it has
        {"+79000000", Texts({SShort})},            // "+" and 8 digits
        {"+790000000", {}},                        // "+" and 9 digits
        {"+7900000000,*12345678", Texts({"Номер телефона не может быть длиннее 20 знаков"})},
        {"+7900000000A", Texts({"Номер телефона содержит недопустимые знаки"})},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Phone);
        TCarvexModel m;
        auto* account = m.NewAccount(1, VfhCarvexNoSerial, c.Phone);
        EXPECT_EQ(m.Validate(account), c.Expected);
    }
}

TEST(CarvexValidation, APhoneIsUniqueWithinTheReceiver)
{
    TCarvexModel m;
    // The shared number is the first phone of one account and the second phone of the other, so
    // uniqueness has to be checked across both fields. Both accounts are refused, not just the
    // later one.
    auto* a = m.NewAccount(1, VfhCarvexNoSerial, "+79000000001");
    auto* b = m.NewAccount(2, VfhCarvexNoSerial, "+79000000002", "+79000000001");
    EXPECT_EQ(m.Validate(a), Texts({SPhoneTaken}));
    EXPECT_EQ(m.Validate(b), Texts({SPhoneTaken}));
    // Both numbers of one account must differ too.
    auto* c = m.NewAccount(3, VfhCarvexNoSerial, "+79000000003", "+79000000003");
    // The number stands in both fields, yet the message is expected once.
    EXPECT_EQ(m.Validate(c), Texts({SPhoneTaken}));
    // Another receiver's accounts do not count.
    TCarvexModel other;
    EXPECT_EQ(other.Validate(other.NewAccount(1, VfhCarvexNoSerial, "+79000000001")), Texts({}));
}

TEST(CarvexValidation, Serials)
{
    // All accounts of this test stay in one receiver, so each gets a phone of its own with \"+\"
    // and nine digits. A repeated or missing phone would bring in messages that have nothing to do
    // with serials.
    TCarvexModel m;
    EXPECT_EQ(m.Validate(m.NewAccount(1, "01:02:03:04:05:0G", "+790000000")), Texts({SSerialBad}));
    // No serial on two accounts is valid; an empty one only the editor refuses.
    auto* none1 = m.NewAccount(2, VfhCarvexNoSerial, "+790000001");
    auto* none2 = m.NewAccount(3, "ff:ff:ff:ff:ff:ff", "+790000002");
    for (auto* account : {none1, none2}) EXPECT_EQ(m.Validate(account), Texts({}));
    EXPECT_EQ(m.Validate(m.NewAccount(4, "", "+790000003")), Texts({SEmpty}));
    // One serial in two spellings is one panel.
    auto* upper = m.NewAccount(5, "01:02:03:04:05:0A", "+790000004");
    auto* lower = m.NewAccount(6, "01:02:03:04:05:0a", "+790000005");
    // The two serials differ as text, but 0A and 0a are both the byte 10, so comparing the strings
    // as typed would miss the clash.
    EXPECT_EQ(m.Validate(upper), Texts({SSerialTaken}));
    EXPECT_EQ(m.Validate(lower), Texts({SSerialTaken}));
}

std::vector<std::int32_t> Allowed(TVfcEditor* editor, std::int32_t low, std::int32_t high)
{
    // Tries each number from low to high, both included, against the editor's set. A missing
    // editor or one of another kind gives an empty list, which fails against the expected numbers.
    // The 32-bit counter matters: a 16-bit one would wrap at 0xFFFF and never end the loop.
    std::vector<std::int32_t> values;
    auto* line = dynamic_cast<TVfcEditorIntegerLine*>(editor);
    if (!line) return values;
    for (std::int32_t v = low; v <= high; ++v)
        if (line->Line.Contains(v)) values.push_back(v);
    return values;
}

TEST(CarvexEditors, AccountNumbersFollowTheOtherAccountsOfTheReceiver)
{
    TCarvexModel m;
    auto* a10 = m.NewAccount(0x10);
    auto* a20 = m.NewAccount(0x20);
    auto* a21 = m.NewAdditional(a20, 0x21);
    // An account of another receiver takes nothing away.
    TVfhCarvex* second = m.InTransaction([&] { return TVfhCarvex::Create(m.Client); });
    // Built by hand because NewAccount binds to the fixture's own receiver.
    m.InTransaction([&] {
        auto foreign = std::make_unique<TVfhCarvexAccountSystem>(second);
        foreign->Account = 0x30;
        m.Client->AddInstance(std::move(foreign));
    });

    // The main account is 0x20, so the range starts at 0x21, which is the edited account's own
    // number and stays allowed. Probing from 0 to 0xFFFF also shows that both ends are refused.
    auto additional = m.Editor(a21, "Account");
    const auto allowedAdditional = Allowed(additional.Get(), 0, 0xFFFF);
    std::vector<std::int32_t> expected;
    for (std::int32_t v = 0x21; v <= 0xFFFE; ++v) expected.push_back(v);
    EXPECT_EQ(allowedAdditional, expected);

    // For 0x10 only 0x20 and 0x21 are taken. Its own number remains, and so does 0x30, which
    // belongs to the other receiver.
    auto main = m.Editor(a10, "Account");
    expected.clear();
    for (std::int32_t v = 1; v <= 0xFFFE; ++v)
        if (v != 0x20 && v != 0x21) expected.push_back(v);
    EXPECT_EQ(Allowed(main.Get(), 0, 0xFFFF), expected);
    EXPECT_EQ(static_cast<TVfcEditorIntegerLine*>(main.Get())->ValueType, 1);

    // The editor follows the store: a renumbered account frees its old number.
    m.InTransaction([&] {
        a20->Account = 0x40;
        m.Client->UpdateInstance(a20);
    });
    // This is the editor object obtained before the renumbering, not a new one, so it must have
    // followed the change from 0x20 to 0x40 by itself.
    EXPECT_TRUE(static_cast<TVfcEditorIntegerLine*>(main.Get())->Line.Contains(0x20));
    EXPECT_FALSE(static_cast<TVfcEditorIntegerLine*>(main.Get())->Line.Contains(0x40));
    // And a number the additional account's range never had stays out.
    m.InTransaction([&] {
        a10->Account = 0x11;
        m.Client->UpdateInstance(a10);
    });
    // Moving the account from 0x10 to 0x11 frees 0x10, but this editor was opened with a range
    // from 0x21, so a freed number below that must not be added to it.
    EXPECT_FALSE(static_cast<TVfcEditorIntegerLine*>(additional.Get())->Line.Contains(0x10));
}

TEST(CarvexOwnership, DeletingAMainAccountTakesItsAdditionalAccounts)
{
    TCarvexModel m;
    auto* keep = m.NewAccount(1);
    auto* main = m.NewAccount(2);
    m.NewAdditional(main, 3);
    m.NewAdditional(main, 4);
    m.InTransaction([&] { m.Client->DeleteInstance(main); });
    // The count is asserted first because the next line indexes the list.
    ASSERT_EQ(m.Accounts().size(), 1u);
    EXPECT_EQ(m.Accounts()[0], keep);
    // And the receiver takes everything it has.
    m.InTransaction([&] { m.Client->DeleteInstance(m.Receiver); });
    // All is used here, not Accounts: Accounts compares with the pointer of the deleted receiver
    // and would pass over a leftover account whose link had been cleared.
    EXPECT_TRUE(m.All<TVfhCarvexAccount>().empty());
    EXPECT_TRUE(m.All<TVfhCarvexDialup>().empty());
    EXPECT_TRUE(m.All<TVfhNativeDeviceItemBattery>().empty());
}

TEST(CarvexLineCards, StateReportsReachOnlyAnExistingCard)
{
    TCarvexModel m;
    auto* card = m.InTransaction([&] {
        return m.Client->AddInstance(std::make_unique<TVfhCarvexCommunicator>(m.Client, 4, 0xFF0E, m.Receiver));
    });
    EXPECT_EQ(card->Caption, "Неизвестная линейная карта");
    EXPECT_EQ(TVfcDataAccessorString::GetValue(m.Attribute(card, "TypeCaption")->ReadFor(m.Client, card)), "Неизвестная линейная карта");

    TVfhNativeMcSourceState report;
    // Source kind 7 with slot 5, while the only card sits in slot 4: the report must leave that
    // card's signal at 0. The same value sent to slot 4 further down does arrive.
    report.Init(7, 5);
    report.Flags |= TVfhNativeMcSourceState::HasValue32a;
    // The negative level travels as an unsigned 32-bit pattern, 0xFFFFFFBA for -70, and must come
    // back on the card as a signed number.
    report.Value32a = std::uint32_t(-70);
    m.InTransaction([&] { m.Receiver->ApplySourceState(m.Client, report); });
    EXPECT_EQ(card->Signal, 0);
    report.Init(7, 4);
    report.Flags |= TVfhNativeMcSourceState::HasValue32a;
    report.Value32a = std::uint32_t(-70);
    m.InTransaction([&] { m.Receiver->ApplySourceState(m.Client, report); });
    EXPECT_EQ(card->Signal, -70);

    // Disconnecting forgets the version and the signal.
    m.InTransaction([&] {
        // The version is made nonzero first, and the signal is still -70 from the report above;
        // otherwise the zeros expected after the reset would prove nothing.
        card->FirmwareVersion = 0x0102;
        m.Client->UpdateInstance(card);
        m.Receiver->ResetStates(m.Client);
    });
    EXPECT_EQ(card->FirmwareVersion, 0);
    EXPECT_EQ(card->Signal, 0);
}

TEST(CarvexEditors, TheRs232HeartbeatFitsItsByte)
{
    TCarvexModel m;
    auto editor = m.Editor(m.Receiver->RS232, "HeartBeatPeriod");
    std::string error;
    // 255 seconds is the largest value a byte holds and leaves the error empty; 256 is the first
    // one refused.
    editor->Validate(TVfcDataAccessorDuration::FromValue(VfhReceiverSeconds(255)), error);
    EXPECT_EQ(error, "");
    editor->Validate(TVfcDataAccessorDuration::FromValue(VfhReceiverSeconds(256)), error);
    EXPECT_EQ(error, "Значение поля выходит за границы");
}

// The receiver keeps one bridge account, whichever line relays: what either
// line's editor takes is what both show, the line the bridge does not relay
// over has no editor, and without a bridge the receiver keeps no account.
TEST_P(CarvexModel, TheBridgeKeepsOneAccountForBothLines)
{
    TVfhCarvex* r = M.Receiver;
    // Values go in through the attribute, not by assigning the field: assigning Dialup->Account
    // directly would leave RS232->Account at its old value.
    auto set = [&](TObject* instance, const char* name, TVfcDataContainer value) {
        M.InTransaction([&] { M.Attribute(instance, name)->SetValue(M.Client, instance, value); });
    };
    // An attribute that cannot be edited yields an empty editor reference, which converts to
    // false.
    auto editable = [&](TObject* instance) { return bool(M.Editor(instance, "Account")); };
    EXPECT_FALSE(editable(r->Dialup));
    EXPECT_FALSE(editable(r->RS232));

    set(r, "Protocol", TVfcDataAccessorOrdinal8U::FromValue(1));
    EXPECT_TRUE(editable(r->Dialup));
    EXPECT_FALSE(editable(r->RS232));
    set(r->Dialup, "Account", TVfcDataAccessorOrdinal16U::FromValue(0x891));
    EXPECT_EQ(r->Dialup->Account, 0x891);
    EXPECT_EQ(r->RS232->Account, 0x891);
    EXPECT_EQ(r->BridgeAccount(), 0x891);

    set(r, "Protocol", TVfcDataAccessorOrdinal8U::FromValue(2));
    EXPECT_FALSE(editable(r->Dialup));
    EXPECT_TRUE(editable(r->RS232));
    // Switching from one line to the other keeps the account: 0x891 was entered for the phone line
    // and is now in use on RS232.
    EXPECT_EQ(r->BridgeAccount(), 0x891);
    set(r->RS232, "Account", TVfcDataAccessorOrdinal16U::FromValue(0x42));
    EXPECT_EQ(r->Dialup->Account, 0x42);
    EXPECT_EQ(r->BridgeAccount(), 0x42);

    set(r, "Protocol", TVfcDataAccessorOrdinal8U::FromValue(0));
    // Both fields held 0x42 until now; choosing no bridge clears them together.
    EXPECT_EQ(r->Dialup->Account, 0);
    EXPECT_EQ(r->RS232->Account, 0);
    EXPECT_FALSE(editable(r->Dialup));
    EXPECT_FALSE(editable(r->RS232));
}

TEST(CarvexRegistration, TheModelRegistersItsClassIcons)
{
    RegisterCarvexModel();
    std::string icon;
    // Each lookup is asserted because icon is reused: after a failed one it could still hold the
    // previous class's id.
    ASSERT_TRUE(TVfaClassIconIds::FindIconId(TVfhCarvexAccountSystem::StaticClassInfo(), icon));
    EXPECT_EQ(icon, "Vek.Hardware.Presentation.Common.Accounts");
    ASSERT_TRUE(TVfaClassIconIds::FindIconId(TVfhCarvexCommunicator::StaticClassInfo(), icon));
    EXPECT_EQ(icon, "Vek.Hardware.Application.Communicator");
    ASSERT_TRUE(TVfaClassIconIds::FindIconId(TVfhCarvexRS232::StaticClassInfo(), icon));
    EXPECT_EQ(icon, "Vek.Hardware.Presentation.Common.Line");
}

} // namespace
} // namespace Vek
