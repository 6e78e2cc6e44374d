// Reading and writing the receiver's settings against a simulated receiver.
#include "CaCarvex/CarvexJobsFixture_test.h"

namespace Vek::Testing {
namespace {

using TAccount = TSimulatedCarvex::TAccount;

// Builds a record in the receiver's own units: gsm counts minutes and ethernet counts steps of ten
// seconds, so 5 and 3 read back as 5 minutes and 30 seconds. It serves both to fill the simulated
// receiver and to compare what a write left there.
TAccount Record(std::uint16_t number, TSimulatedCarvex::TSerial serial, std::uint16_t gsm, std::uint8_t ethernet,
                std::string phone1 = {}, std::string phone2 = {})
{
    TAccount a;
    a.Number = number;
    a.Serial = serial;
    a.Gsm = gsm;
    a.Ethernet = ethernet;
    a.Phone1 = std::move(phone1);
    a.Phone2 = std::move(phone2);
    return a;
}

// A serial of all 0xFF bytes means that the account has none; such accounts are told apart by
// their phones.
constexpr TSimulatedCarvex::TSerial NoSerial{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
constexpr TSimulatedCarvex::TSerial Serial1{1, 2, 3, 4, 5, 6};

using CarvexSettings = CarvexJobs;

TEST_F(CarvexSettings, AReadAsksForEachPartAndRebuildsTheAccounts)
{
    // A store account the receiver no longer has, and one it keeps.
    auto* kept = NewAccount(0x10, VfhCarvexNoSerial, "+79000000010");
    InTransaction([&] {
        kept->Description = "склад";
        Client->UpdateInstance(kept);
    });
    NewAccount(0x30);
    // A record becomes an additional account when it repeats the identity of an earlier main
    // account and has no heartbeats. So 0x21 joins 0x20 by serial and 0x41 joins 0x40 by both
    // phones, while 0x42 differs in its second phone and stays a main account.
    Line->Receiver.SetAccountRecords({
        Record(0x10, NoSerial, 0, 0, "+79000000010"),
        Record(0x20, Serial1, 5, 3),
        Record(0x21, Serial1, 0, 0),
        Record(0x22, Serial1, 1, 0),  // a heartbeat of its own: a main account
        Record(0x40, NoSerial, 0, 0, "+79000000040", "+79000000041"),
        Record(0x41, NoSerial, 0, 0, "+79000000040", "+79000000041"),
        Record(0x42, NoSerial, 0, 0, "+79000000040", "+79000000042"),
    });
    // The receiver holds six numbers and the model has fields for four, so the last two have no
    // place in the configuration.
    Line->Receiver.SetPhoneNumbers({"111", "222", "333", "444", "555", "666"});
    Line->Receiver.SetBridgeAccount(0x0ABC);
    // The settings are runs of tag, length and value. Tag 2 holds the baud rate low byte first:
    // 0x00, 0x96, 0x00 is 0x9600, or 38400. Tag 5 holds the option bits: 0x1E has bit 0 clear and
    // bits 1 to 4 set, which gives the GSM heartbeat mode 0 and the other four options on.
    Line->Receiver.SetBridgeSettings({1, 1, 2, 2, 3, 0x00, 0x96, 0x00, 3, 1, 45, 5, 1, 0x1E, 6, 1, 200});
    // A number that differs from the receiver's first one shows that a read overwrites what the
    // model held.
    InTransaction([&] {
        Receiver->Dialup->OutgoingPhoneNumber1 = "999";
        Client->UpdateInstance(Receiver->Dialup);
    });

    Connected();
    auto* job = Job([&] { return TVfhCaCarvexIOJobGetSettings::Create(Controller.get()); });
    ASSERT_EQ(End(job), vfhTaskSucceeded);

    // The parts in order; the account and phone reads page from index 0.
    // (The connection's polls of the receiver and its line cards run meanwhile.)
    std::vector<TBytes> subs;
    // Polls of the connection are mixed in with the job's requests, so only the four kinds of
    // settings read are kept. They are cut to eight bytes, which is enough to compare the target
    // and the page index.
    for (const TBytes& r : Line->Specific())
        if (r[3] == 0x38 || r[3] == 0x3E || r[3] == 0x3A || r[3] == 0x3C)
            subs.push_back(TBytes(r.begin(), r.begin() + std::min<size_t>(r.size(), 8)));
    ASSERT_GE(subs.size(), 7u);
    EXPECT_EQ(subs[0], (TBytes{0x91, 0x25, 0x00, 0x38, 0x7F, 0x7F, 0x00, 0x00}));
    // The index advances by the number of records received, here two, not by the page number.
    EXPECT_EQ(subs[1], (TBytes{0x91, 0x25, 0x00, 0x38, 0x7F, 0x7F, 0x02, 0x00}));
    const std::size_t afterAccounts = 4;  // seven records, two a page
    EXPECT_EQ(subs[afterAccounts], (TBytes{0x91, 0x25, 0x00, 0x3E, 0x7F, 0x7F}));
    EXPECT_EQ(subs[afterAccounts + 1], (TBytes{0x91, 0x25, 0x00, 0x3A, 0x7F, 0x7F}));
    EXPECT_EQ(subs[afterAccounts + 2], (TBytes{0x91, 0x25, 0x00, 0x3C, 0x7F, 0x7F, 0x00, 0x00}));
    const auto all = Line->Device.Requests();
    // The request for the receiver's own settings is a single byte and must go out once during the
    // read.
    EXPECT_EQ(std::count(all.begin(), all.end(), TBytes{0xB6}), 1);

    const auto accounts = Accounts();
    std::vector<std::uint16_t> numbers;
    for (auto* a : accounts) numbers.push_back(a->Account);
    EXPECT_EQ(numbers, (std::vector<std::uint16_t>{0x10, 0x20, 0x21, 0x22, 0x40, 0x41, 0x42}));
    EXPECT_EQ(accounts[0], kept) << "a matching main account keeps its identity";
    EXPECT_EQ(kept->Description, "склад");
    // Main and additional accounts are different classes, so the class tells which one a read has
    // made. The casts to the additional class below depend on this check having failed first.
    auto main = [](TVfhCarvexAccount* a) { return a->InheritsFrom(TVfhCarvexAccountSystem::StaticClassInfo()); };
    EXPECT_TRUE(main(accounts[1]));
    ASSERT_FALSE(main(accounts[2]));
    EXPECT_EQ(static_cast<TVfhCarvexAccountAdditional*>(accounts[2])->SystemAccount, accounts[1]);
    EXPECT_TRUE(main(accounts[3]));
    EXPECT_TRUE(main(accounts[4]));
    ASSERT_FALSE(main(accounts[5]));
    EXPECT_EQ(static_cast<TVfhCarvexAccountAdditional*>(accounts[5])->SystemAccount, accounts[4]);
    EXPECT_TRUE(main(accounts[6]));

    // Index 1 is account 0x20, by the order of the numbers checked above.
    auto* a20 = static_cast<TVfhCarvexAccountSystem*>(accounts[1]);
    EXPECT_EQ(a20->Serial, "01:02:03:04:05:06");
    EXPECT_EQ(a20->SerialReported, "FF:FF:FF:FF:FF:FF");
    EXPECT_EQ(a20->HeartBeatPeriodGsm, VfhReceiverMinutes(5));
    EXPECT_EQ(a20->HeartBeatPeriodEthernet, VfhReceiverSeconds(30));
    // Two mains of one serial: both are told so.
    const auto messages = Validate(accounts[3]);
    EXPECT_NE(std::find(messages.begin(), messages.end(), "Значение серийного номера должно быть уникальным"),
              messages.end());

    // The receiver has one bridge account, while the model has a field for it in both the dialup
    // and the RS232 part; a read fills both.
    EXPECT_EQ(Receiver->Dialup->Account, 0x0ABC);
    EXPECT_EQ(Receiver->RS232->Account, 0x0ABC);
    EXPECT_EQ(Receiver->Protocol, 2);
    EXPECT_EQ(Receiver->RS232->BaudRate, 38400);
    EXPECT_EQ(Receiver->RS232->HeartBeatPeriod, VfhReceiverSeconds(45));
    EXPECT_EQ(Receiver->SoftwareCommunicationTimeout, VfhReceiverSeconds(200));
    EXPECT_EQ(Receiver->HeartBeatModeGsm, 0);
    EXPECT_EQ(Receiver->HeartBeatModeEthernet, 1);
    EXPECT_TRUE(Receiver->SoftwareCommunicationTroubleEnabled);
    EXPECT_TRUE(Receiver->HeartBeatPassThroughGsm);
    EXPECT_TRUE(Receiver->HeartBeatPassThroughEthernet);
    EXPECT_EQ(Receiver->Dialup->OutgoingPhoneNumber1, "111");
    EXPECT_EQ(Receiver->Dialup->OutgoingPhoneNumber4, "444");
    // Nothing in this test sets the address or the name: they come from the settings the simulated
    // receiver starts with.
    EXPECT_EQ(Receiver->Ethernet->Address, VfhIPv4(56, 0, 0, 5));
    EXPECT_EQ(Receiver->MagicString, "dev.name");
}

// The read result is applied to the model directly, without a connection, since the rule under
// test lies in that step alone.
TEST(CarvexSettingsApply, ANumberReportedTwiceMakesOneAccount)
{
    TCarvexModel m;
    TVfhCarvexSettingsRead read;
    for (const char* phone : {"+79000000001", "+79000000002"}) {
        TVfhCarvexAccountValues v;
        // Both records carry number 0x20 and differ in their phone. The first one wins, so the
        // account keeps the phone ending in 1 and the second record is dropped.
        v.Number = 0x20;
        v.Serial = VfhCarvexNoSerial;
        v.HeartBeatGsm = VfhReceiverMinutes(1);
        v.Phone1 = phone;
        read.Accounts.push_back(VfhCarvexAccountToRecord(v));
    }
    VfhCarvexApplySettings(m.Client, m.Receiver, read);
    const auto accounts = m.Accounts<TVfhCarvexAccountSystem>();
    ASSERT_EQ(accounts.size(), 1u);
    EXPECT_EQ(accounts[0]->PhoneNumber1, "+79000000001");
}

TEST_F(CarvexSettings, NumbersTheReceiverDoesNotHaveAreClearedByARead)
{
    InTransaction([&] {
        // All four fields start filled, with "120" to "123", so a field left alone by the read
        // would show its old number and not a blank.
        for (int i = 0; i < 4; ++i) Receiver->Dialup->OutgoingPhoneNumber(i) = "12" + std::to_string(i);
        Client->UpdateInstance(Receiver->Dialup);
    });
    // The receiver reports one number for four fields; the missing three have to count as blank,
    // not as unknown.
    Line->Receiver.SetPhoneNumbers({"777"});
    Connected();
    ASSERT_EQ(End(Job([&] { return TVfhCaCarvexIOJobGetSettings::Create(Controller.get()); })), vfhTaskSucceeded);
    EXPECT_EQ(Receiver->Dialup->OutgoingPhoneNumber1, "777");
    for (int i = 1; i < 4; ++i) EXPECT_EQ(Receiver->Dialup->OutgoingPhoneNumber(i), "");
}

// A receiver tells a panel by its serial or by the phone it calls from. An
// account read with a serial and no phone is one it serves, and holds no
// refused value; one with neither (left by another tool) holds the reason it
// cannot be written back, which keeps the write from sending it.
TEST_F(CarvexSettings, AReadAccountWithNeitherSerialNorPhoneSaysWhyItCannotBeWrittenBack)
{
    Line->Receiver.SetAccountRecords({Record(0x20, Serial1, 1, 2), Record(0x30, NoSerial, 1, 2)});
    Connected();
    ASSERT_EQ(End(Job([&] { return TVfhCaCarvexIOJobGetSettings::Create(Controller.get()); })), vfhTaskSucceeded);
    const auto mains = Accounts<TVfhCarvexAccountSystem>();
    // The size is asserted because the checks below index the list. An account that cannot be
    // written back is still read and shown, not dropped.
    ASSERT_EQ(mains.size(), 2u);
    EXPECT_EQ(Validate(mains[0]), std::vector<std::string>{}) << "a panel on Ethernet or GPRS";
    EXPECT_EQ(Validate(mains[1]), std::vector<std::string>{SVfhCarvexAccountUnknown});
}

TEST_F(CarvexSettings, AReceiverFallingSilentMidReadChangesNothing)
{
    NewAccount(0x10);
    Line->Receiver.SetAccountRecords({Record(0x20, Serial1, 1, 1)});
    Line->Receiver.SetBridgeAccount(0x0ABC);
    Connected();
    // The type and state of the connection, then the account read; the rest unanswered.
    const int answered = int(Line->Device.Requests().size()) + 1;
    Line->Device.StopAfterCount = answered;
    Line->Device.Mode = TSimulatedDevice::Failure::StopAfter;
    auto* job = Job([&] { return TVfhCaCarvexIOJobGetSettings::Create(Controller.get()); });
    // The wait is longer than usual because the job has to give up on a receiver that no longer
    // answers.
    EXPECT_EQ(End(job, 60s), vfhTaskFailed);
    // The account read was answered, but its 0x20 must not appear and the old 0x10 must not
    // vanish. The parts are collected first and applied together, so a broken read leaves no
    // half-changed configuration.
    ASSERT_EQ(Accounts().size(), 1u);
    EXPECT_EQ(Accounts()[0]->Account, 0x10);
    EXPECT_EQ(Receiver->Dialup->Account, 0);
}

TEST_F(CarvexSettings, AWriteSendsWhatDiffersInTheReceiversUnits)
{
    // Changing the server address needs setup mode; without it the job would fail before it wrote
    // anything.
    Line->Receiver.SetupMode = true;
    auto* main = NewAccount(0x20, "01:02:03:04:05:06", "+79000000001");
    NewAdditional(main, 0x21);
    InTransaction([&] {
        // Neither period fits the receiver's unit exactly, and both are rounded down: 25 s become
        // 2 steps of ten seconds and 90 s become 1 minute. These are the 2 and the 1 expected in
        // the record below.
        main->HeartBeatPeriodEthernet = VfhReceiverSeconds(25);
        main->HeartBeatPeriodGsm = VfhReceiverSeconds(90);
        Client->UpdateInstance(main);
        Receiver->Protocol = 0;
        Receiver->Dialup->Account = 0x0777;
        Receiver->Dialup->OutgoingPhoneNumber2 = "123";
        Client->UpdateInstance(Receiver->Dialup);
        Receiver->Ethernet->Server1 = VfhIPv4(10, 0, 0, 1);
        Client->UpdateInstance(Receiver->Ethernet);
        Client->UpdateInstance(Receiver);
    });
    // The receiver starts with another account than the model, so the value found after the write
    // must have been sent.
    Line->Receiver.SetBridgeAccount(0x0555);
    Connected();
    ASSERT_EQ(End(Job([&] { return TVfhCaCarvexIOJobSetSettings::Create(Controller.get()); })), vfhTaskSucceeded);

    const auto records = Line->Receiver.AccountRecords();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0], Record(0x20, Serial1, 1, 2, "+79000000001"));
    // An additional account carries its main account's identity and no heartbeats.
    EXPECT_EQ(records[1], Record(0x21, Serial1, 0, 0, "+79000000001"));
    EXPECT_EQ(Line->Receiver.BridgeAccount(), 0x0777) << "no bridge: the account the configuration holds";
    // Numbers are kept by position: the blank first entry is sent too, or "123" would move into
    // the first place.
    EXPECT_EQ(Line->Receiver.PhoneNumbers(), (std::vector<std::string>{"", "123"}));
    const TBytes settings = Line->Receiver.ReceiverSettings();
    // Tag 14 with length 4 is the first server, its address in reading order. It is searched for
    // among the other settings, so their order does not matter.
    const TBytes server1{14, 4, 10, 0, 0, 1};
    EXPECT_NE(std::search(settings.begin(), settings.end(), server1.begin(), server1.end()), settings.end());

    // Sur-Gard over RS232 makes the RS232 account the bridge account.
    InTransaction([&] {
        // The dialup account stays 0x0777 while the RS232 one becomes 0x0888, so the result tells
        // which of the two fields the protocol selects.
        Receiver->Protocol = 2;
        Receiver->RS232->Account = 0x0888;
        Client->UpdateInstance(Receiver->RS232);
        Client->UpdateInstance(Receiver);
    });
    ASSERT_EQ(End(Job([&] { return TVfhCaCarvexIOJobSetSettings::Create(Controller.get()); })), vfhTaskSucceeded);
    EXPECT_EQ(Line->Receiver.BridgeAccount(), 0x0888);
}

// The option bits above the five the settings hold are the receiver's own:
// a write leaves them as it reports them, read or not, and changes only the
// bits the configuration holds.
TEST_F(CarvexSettings, AWriteLeavesTheOptionBitsNoSettingHolds)
{
    // Only the option byte varies between cases; the remaining values are the same in each report,
    // so a comparison of the whole block also catches a change elsewhere.
    auto bridge = [](std::uint8_t options) {
        return TBytes{1, 1, 2, 2, 3, 0x00, 0x96, 0x00, 3, 1, 45, 5, 1, options, 6, 1, 200};
    };
    // Walks the descriptors by stepping over tag, length and value. For the block above the steps
    // are 0, 3, 8 and 11, where tag 5 stands, and its value is at 13. A block without that tag
    // gives -1, which equals no expected option byte.
    auto optionsOf = [](const TBytes& descriptors) -> int {
        for (std::size_t at = 0; at + 1 < descriptors.size(); at += 2 + descriptors[at + 1])
            if (descriptors[at] == 5 && descriptors[at + 1] == 1 && at + 2 < descriptors.size()) return descriptors[at + 2];
        return -1;
    };
    // The configuration owns the low five bits, mask 0x1F, and the receiver the upper three. In
    // the first case 0xFE keeps 0xE0 and gets 0x01 from the model, which makes 0xE1. In the last,
    // 0x80 keeps its top bit and gains bit 0, which makes 0x81. An empty GsmHeartBeat leaves the
    // field as read.
    const struct {
        const char* Name;
        bool Read;
        std::uint8_t Options;
        std::optional<bool> GsmHeartBeat;  // typed after the read
        std::uint8_t OptionsAfter;
    } cases[] = {
        // A new configuration's options: the GSM heartbeat mode alone.
        {"never read: the receiver's bits with the configuration's", false, 0xFE, {}, 0xE1},
        {"read, written unchanged", true, 0xC1, {}, 0xC1},
        {"read, GSM heartbeat typed off", true, 0xE1, false, 0xE0},
        {"read, GSM heartbeat typed on", true, 0x80, true, 0x81},
    };
    Line->Receiver.SetupMode = true;
    Line->Receiver.SetBridgeAccount(0x0ABC);
    Connected();
    // The order of the cases matters: they share one model, so the case that was never read has to
    // run before the first read fills it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Line->Receiver.SetBridgeSettings(bridge(c.Options));
        if (c.Read) {
            ASSERT_EQ(End(Job([&] { return TVfhCaCarvexIOJobGetSettings::Create(Controller.get()); })), vfhTaskSucceeded);
        }
        if (c.GsmHeartBeat) InTransaction([&] {
            Receiver->HeartBeatModeGsm = *c.GsmHeartBeat ? 1 : 0;
            Client->UpdateInstance(Receiver);
        });
        // Sub-command 0x36 writes the bridge settings. Earlier cases have sent it too, so the
        // count is taken just before the write.
        const std::size_t before = Line->Specific(0x36).size();
        ASSERT_EQ(End(Job([&] { return TVfhCaCarvexIOJobSetSettings::Create(Controller.get()); })), vfhTaskSucceeded);
        EXPECT_EQ(optionsOf(Line->Receiver.BridgeSettings()), c.OptionsAfter);
        // Without a read the model's other bridge values need not match the receiver's, so the
        // whole block and the number of writes are compared only after a read.
        if (c.Read) {
            EXPECT_EQ(Line->Receiver.BridgeSettings(), bridge(c.OptionsAfter));
            EXPECT_EQ(Line->Specific(0x36).size() - before, c.OptionsAfter == c.Options ? 0u : 1u)
                << "a bridge write that changes nothing, or none that changes something";
        }
    }
}

// A read followed by a write changes only what was typed in between: the
// outgoing numbers past the four the configuration holds stay as the
// receiver has them, and without a bridge (protocol 0) the receiver keeps
// the account it held.
TEST_F(CarvexSettings, AReadWrittenBackChangesOnlyWhatWasTyped)
{
    using TNumbers = std::vector<std::string>;
    // Numbers five and six have no field in the model and must come through each write unharmed.
    const TNumbers six{"111", "222", "333", "444", "555", "666"};
    // An empty Type means that nothing is typed, and it is tested before use because calling an
    // empty std::function throws. In the last case the four cleared numbers remain as blanks,
    // which keeps "555" in the fifth place.
    const struct {
        const char* Name;
        std::function<void(TVfhCarvexDialup*)> Type;
        TNumbers After;
    } cases[] = {
        {"written back unchanged", {}, six},
        {"number 2 typed", [](TVfhCarvexDialup* d) { d->OutgoingPhoneNumber2 = "999"; },
         {"111", "999", "333", "444", "555", "666"}},
        {"all four cleared", [](TVfhCarvexDialup* d) { for (int i = 0; i < 4; ++i) d->OutgoingPhoneNumber(i).clear(); },
         {"", "", "", "", "555", "666"}},
    };
    Line->Receiver.SetupMode = true;
    Line->Receiver.SetAccountRecords({Record(0x20, Serial1, 1, 2, "+79000000001")});
    Connected();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case starts from the same receiver state, since the write of the case before has
        // changed its numbers. The read that follows brings the model into line with it.
        Line->Receiver.SetPhoneNumbers(six);
        Line->Receiver.SetBridgeSettings({1, 1, 0, 2, 3, 0x00, 0xC2, 0x01, 3, 1, 0, 5, 1, 0x01, 6, 1, 60});
        Line->Receiver.SetBridgeAccount(0x0777);
        ASSERT_EQ(End(Job([&] { return TVfhCaCarvexIOJobGetSettings::Create(Controller.get()); })), vfhTaskSucceeded);
        if (c.Type) InTransaction([&] {
            c.Type(Receiver->Dialup);
            Client->UpdateInstance(Receiver->Dialup);
        });
        // Requests up to here include the read; only those after it belong to the write being
        // checked.
        const std::size_t before = Line->Device.Requests().size();
        ASSERT_EQ(End(Job([&] { return TVfhCaCarvexIOJobSetSettings::Create(Controller.get()); })), vfhTaskSucceeded);
        EXPECT_EQ(Line->Receiver.PhoneNumbers(), c.After);
        EXPECT_EQ(Line->Receiver.BridgeAccount(), 0x0777) << "protocol 0: the account the receiver held";
        // Nothing but the numbers typed was set.
        const auto all = Line->Device.Requests();
        for (std::size_t i = before; i < all.size(); ++i) {
            const TBytes& r = all[i];
            // Sub-commands 0x2B and 0x2C set the outgoing numbers and are allowed where a number
            // was typed. The commands gathered in other set something else and are wrong in each
            // case. The length is checked first because short requests have no byte 3.
            const bool numbers = r[0] == 0x91 && r.size() > 3 && (r[3] == 0x2B || r[3] == 0x2C);
            const bool other = r[0] == 0xB5 || (r[0] == 0x91 && r.size() > 3 && (r[3] == 0x37 || r[3] == 0x21 ||
                                                                                r[3] == 0x36 || r[3] == 0x2D));
            EXPECT_FALSE(other) << "request " << i << " sub " << int(r.size() > 3 ? r[3] : 0);
            EXPECT_FALSE(numbers && !c.Type) << "numbers rewritten unchanged";
        }
    }
}

// The initial settings go only where the receiver reports a field: a typed
// value it does not report is not written, and the write says so instead
// of passing it as written. Values it reports, and blanks, are not named.
TEST_F(CarvexSettings, ATypedSettingTheReceiverDoesNotHoldIsNamedNotWritten)
{
    // This report has a descriptor for each server and for the gateway, though their values are
    // zero. Being present with a zero value is what makes a field writable; being absent is what
    // gets a typed value named.
    const TBytes factory{4, 4, 56, 0, 0, 5, 5, 4, 255, 255, 255, 240, 13, 4, 0, 0, 0, 0, 14, 4, 0, 0, 0, 0,
                         15, 2, 10, 0, 16, 4, 0x31, 0x75, 0x31, 0x75, 17, 4, 0, 0, 0, 0,
                         11, 8, 'd', 'e', 'v', '.', 'n', 'a', 'm', 'e'};
    // The same without the servers (tags 14 and 17) and the gateway (13).
    const TBytes noServers{4, 4, 56, 0, 0, 5, 5, 4, 255, 255, 255, 240, 15, 2, 10, 0, 16, 4, 0x31, 0x75, 0x31, 0x75,
                           11, 8, 'd', 'e', 'v', '.', 'n', 'a', 'm', 'e'};
    // The first case types a server that can be written, the second clears it again so that
    // nothing is missing, and the third types one that has nowhere to go. Reported also serves the
    // last check, which compares the pointer to tell the two reports apart.
    const struct {
        const char* Name;
        const TBytes* Reported;
        std::int32_t Server1;
        std::string NotWritten;
    } cases[] = {
        {"every field reported", &factory, VfhIPv4(10, 0, 0, 1), ""},
        {"no server reported, none typed", &noServers, 0, ""},
        {"no server reported, one typed", &noServers, VfhIPv4(10, 0, 0, 1), "Сервер 1: адрес"},
    };
    Line->Receiver.SetupMode = true;
    Connected();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The report is replaced in each case, because the write of the first one has put its
        // server address into the receiver.
        Line->Receiver.SetReceiverSettings(*c.Reported);
        InTransaction([&] {
            Receiver->Ethernet->Server1 = c.Server1;
            Client->UpdateInstance(Receiver->Ethernet);
        });
        auto* job = Job([&] { return TVfhCaCarvexIOJobSetSettings::Create(Controller.get()); });
        ASSERT_EQ(End(job), vfhTaskSucceeded);
        // The write still counts as succeeded; the finished notice carries the names of the values
        // left out, and an empty text means that none was.
        EXPECT_EQ(Note(job, vfhNotifyFinished)->NotWritten, c.NotWritten);
        const TBytes settings = Line->Receiver.ReceiverSettings();
        const TBytes server{14, 4, 10, 0, 0, 1};
        // The address may be found only where the receiver had the field and a server was typed,
        // so a write that added a missing descriptor would fail here.
        EXPECT_EQ(std::search(settings.begin(), settings.end(), server.begin(), server.end()) != settings.end(),
                  c.Reported == &factory && c.Server1 != 0);
    }
}

TEST_F(CarvexSettings, AnUnchangedModelSendsNoSetCommand)
{
    // With setup mode on, no set command can be held back for want of it, so their absence shows
    // that the job found no difference.
    Line->Receiver.SetupMode = true;
    Connected();
    const std::size_t before = Line->Device.Requests().size();
    ASSERT_EQ(End(Job([&] { return TVfhCaCarvexIOJobSetSettings::Create(Controller.get()); })), vfhTaskSucceeded);
    const auto all = Line->Device.Requests();
    for (std::size_t i = before; i < all.size(); ++i) {
        const TBytes& r = all[i];
        // A set command is either 0xB5 or a 0x91 request with one of the six sub-commands listed.
        // The reads a write makes to compare values are not among them and may appear.
        const bool set = r[0] == 0xB5 || (r[0] == 0x91 && r.size() > 3 && (r[3] == 0x37 || r[3] == 0x21 ||
                                                                         r[3] == 0x36 || r[3] == 0x2D ||
                                                                         r[3] == 0x2B || r[3] == 0x2C));
        EXPECT_FALSE(set) << "request " << i << " opcode " << int(r[0]);
    }
}

TEST_F(CarvexSettings, NetworkChangesNeedSetupModeButTheNameDoesNot)
{
    // Setup mode is not turned on here, unlike in the other write tests.
    Connected();
    InTransaction([&] {
        Receiver->Ethernet->Server1 = VfhIPv4(10, 0, 0, 1);
        Client->UpdateInstance(Receiver->Ethernet);
    });
    auto* refused = Job([&] { return TVfhCaCarvexIOJobSetSettings::Create(Controller.get()); });
    EXPECT_EQ(End(refused), vfhTaskFailed);
    EXPECT_TRUE(Logged(refused, "Device must be in setup mode"));
    // The job must find out about setup mode before it sends the settings; a refusal after a
    // partial write would leave the receiver changed.
    for (const TBytes& r : Line->Device.Requests()) EXPECT_NE(r[0], 0xB5);

    // The server goes back to 0 so that the name is the one difference left. With the address
    // still typed, the second write would be refused as well.
    InTransaction([&] {
        Receiver->Ethernet->Server1 = 0;
        Client->UpdateInstance(Receiver->Ethernet);
        Receiver->MagicString = "склад 2";
        Client->UpdateInstance(Receiver);
    });
    ASSERT_EQ(End(Job([&] { return TVfhCaCarvexIOJobSetSettings::Create(Controller.get()); })), vfhTaskSucceeded);
    const TBytes settings = Line->Receiver.ReceiverSettings();
    // The name travels in the single-byte code page.
    const TBytes name{11, 7, 0xF1, 0xEA, 0xEB, 0xE0, 0xE4, ' ', '2'};
    EXPECT_NE(std::search(settings.begin(), settings.end(), name.begin(), name.end()), settings.end());
}

TEST_F(CarvexSettings, ValuesTheReceiverCannotHoldAreRefusedBeforeAnythingIsSent)
{
    Connected();
    struct TCase {
        const char* Name;
        std::function<void()> Spoil;
    };
    auto* account = NewAccount(0x20, VfhCarvexNoSerial, "+79000000001");
    // Each case spoils one value. The period of 256 s is the first that no longer fits a single
    // byte, whose largest value is 255.
    const TCase cases[] = {
        {"a letter in a phone", [&] { account->PhoneNumber2 = "+7900000000A"; }},
        {"a phone over 20 characters", [&] { account->PhoneNumber1 = "+790000000012345678901"; }},
        {"an outgoing number with a blank", [&] { Receiver->Dialup->OutgoingPhoneNumber1 = "12 3"; }},
        {"an RS232 period over 255 s", [&] { Receiver->RS232->HeartBeatPeriod = VfhReceiverSeconds(256); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The fields are put back to valid values before each spoiling, so a refusal comes from
        // the case at hand and not from one left by the case before.
        InTransaction([&] {
            account->PhoneNumber1 = "+79000000001";
            account->PhoneNumber2.clear();
            Receiver->Dialup->OutgoingPhoneNumber1.clear();
            Receiver->RS232->HeartBeatPeriod = VfhReceiverSeconds(0);
            c.Spoil();
            Client->UpdateInstance(account);
        });
        // The values are checked inside Create, which throws before there is a job to run, so the
        // caller gets the reason directly and not through a finished notice.
        EXPECT_THROW(TVfhCaCarvexIOJobSetSettings::Create(Controller.get()), EVfhCarvexSettings);
        // The condition is never met, so the pump runs for the full 200 ms and a request sent by
        // mistake has time to reach the line before the requests are counted.
        Pump.PumpUntil([] { return false; }, 200ms);
        // Not even the write's first read went out.
        const auto all = Line->Device.Requests();
        EXPECT_EQ(std::count(all.begin(), all.end(), TBytes{0xB6}), 0);
    }
}

} // namespace
} // namespace Vek::Testing
