// The GPRS and Ethernet receivers' jobs against a simulated receiver on a
// pseudo-terminal: the settings read and write, the connection, the log,
// the removal of an account and the transit commands.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <set>

#include "Application/IO.h"
#include "CaDunmar/IO/Jobs.h"
#include "Native/Ostrel/Application/OstrelFixture.h"
#include "Testing/ReceiverJobsFixture.h"

namespace Vek::Testing {
namespace {

using TBytes = TSimulatedCarvex::TBytes;
using TAccount = TSimulatedCarvex::TAccount;
constexpr TSimulatedCarvex::TSerial NoSerial{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
constexpr TSimulatedCarvex::TSerial PanelSerial{1, 2, 3, 4, 5, 6};

TAccount Record(std::uint16_t number, const TSimulatedCarvex::TSerial& serial)
{
    return TSimulatedCarvex::Account(number, serial);
}

// Descriptors of the initial settings: tag, length, value.
TBytes Descriptor(std::uint8_t tag, TBytes value)
{
    TBytes out{tag, std::uint8_t(value.size())};
    out.insert(out.end(), value.begin(), value.end());
    return out;
}
TBytes Join(std::initializer_list<TBytes> parts)
{
    TBytes out;
    for (const TBytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}
TBytes Text(const std::string& s) { return TBytes(s.begin(), s.end()); }

template <std::uint16_t Type>
class ReceiverJobs : public TReceiverJobs<TOstrelModel, Type> {
public:
    TVfhCaOstrelIOJobConnection* Connected()
    {
        return this->ConnectedBy(
            [&] { return TVfhCaOstrelIOJobConnection::CreateSerial(this->Controller.get(), this->Line->PortNumber()); });
    }
    template <class T>
    std::int32_t Run()
    {
        auto* job = this->Job([&] { return T::Create(this->Controller.get()); });
        return this->End(job);
    }
    // Requests of the receiver that set something.
    std::vector<TBytes> Sets() const
    {
        std::vector<TBytes> out;
        for (const TBytes& r : this->Line->Device.Requests())
            if (r[0] == 0xB5 || (r[0] == 0x91 && r.size() > 3 && (r[3] == 0x36 || r[3] == 0x2D))) out.push_back(r);
        return out;
    }
};

using OstrelJobs = ReceiverJobs<VfhOstrelTypeId>;
using DunmarJobs = ReceiverJobs<VfhDunmarTypeId>;

TEST_F(OstrelJobs, AReadKeepsTheAccountsItFindsByNumberAndSerialText)
{
    auto* kept = NewAccount(1, "01:02:03:04:05:06");
    auto* gone = NewAccount(3, "0A:0B:0C:0D:0E:0F");
    auto* lower = NewAccount(4, "0a:0b:0c:0d:0e:0f");
    Line->Receiver.SetAccountRecords({Record(1, PanelSerial), Record(2, NoSerial),
                                      Record(4, {0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F})});
    Connected();
    ASSERT_EQ(Run<TVfhCaOstrelIOJobGetSettings>(), vfhTaskSucceeded);

    const auto accounts = Accounts();
    ASSERT_EQ(accounts.size(), 3u);
    EXPECT_EQ(accounts[0], kept);
    EXPECT_EQ(accounts[1]->Account, 2);
    EXPECT_EQ(accounts[1]->SerialText, "FF:FF:FF:FF:FF:FF");
    // The match is textual: the lower-case spelling is replaced.
    EXPECT_EQ(accounts[2]->SerialText, "0A:0B:0C:0D:0E:0F");
    for (auto* a : accounts) {
        EXPECT_NE(a, gone);
        EXPECT_NE(a, lower);
    }
}

TEST_F(OstrelJobs, AReadTakesTheBridgeAndTheNetworkSettings)
{
    Line->Receiver.SetBridgeAccount(0x0ABC);
    Line->Receiver.SetBridgeSettings({1, 1, 2, 2, 3, 0x00, 0x96, 0x00, 3, 1, 45, 5, 1, 0x1F, 6, 1, 30});
    const std::string point = EncodeCodePageText(VfhReceiverCodePage, "точка.ru");
    struct TCase {
        TBytes Descriptors;
        std::uint16_t Prefix;
        bool UsePrefix;
        std::int32_t PortOutgoing;
    };
    const TCase cases[] = {
        // Prefix 0xFFFF is none; the pair's outgoing port without a server port.
        {Join({Descriptor(16, {0x31, 0x75, 0x32, 0x75}), Descriptor(27, {0xFF, 0xFF}),
               Descriptor(23, Text(point)), Descriptor(25, Text("user")), Descriptor(24, Text("pass"))}),
         0, false, 30002},
        // Prefix 0 is a prefix; the server port wins when it is there.
        {Join({Descriptor(16, {0x31, 0x75, 0x32, 0x75}), Descriptor(26, {0x39, 0x30}), Descriptor(27, {0, 0})}), 0,
         true, 12345},
        {Join({Descriptor(27, {0x34, 0x12})}), 0x1234, true, 30001},
        // A server port reported without the pair is still the server port
        // (the prefix, not reported, stays as it was and unused).
        {Join({Descriptor(26, {0x32, 0x75})}), 0x1234, false, 30002},
    };
    Connected();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Prefix);
        InTransaction([&] {
            Receiver->UseAccountPrefix = !c.UsePrefix;
            Receiver->Ethernet->PortOutgoing = 30001;
        });
        Line->Receiver.SetReceiverSettings(c.Descriptors);
        ASSERT_EQ(Run<TVfhCaOstrelIOJobGetSettings>(), vfhTaskSucceeded);
        EXPECT_EQ(Receiver->AccountPrefix, c.Prefix);
        EXPECT_EQ(Receiver->UseAccountPrefix, c.UsePrefix);
        EXPECT_EQ(Receiver->Ethernet->PortOutgoing, c.PortOutgoing);
    }
    EXPECT_EQ(Receiver->Ethernet->AccessPoint, "точка.ru");
    EXPECT_EQ(Receiver->Ethernet->AccessPointLogin, "user");
    EXPECT_EQ(Receiver->Ethernet->AccessPointPassword, "pass");
    EXPECT_EQ(Receiver->Ethernet->PortIncomming, 30002 - 1);
    EXPECT_EQ(Receiver->RS232->Account, 0x0ABC);
    EXPECT_EQ(Receiver->RS232->BaudRate, 0x9600);
    EXPECT_EQ(Receiver->RS232->HeartBeatPeriod, VfhReceiverSeconds(45));
    EXPECT_EQ(Receiver->SoftwareCommunicationTimeout, VfhReceiverSeconds(30));
    EXPECT_FALSE(Receiver->UseZeroTerminatedMessages) << "options 0x1F lack 0x20";
}

TEST_F(DunmarJobs, AnUnsetServerAndAccessPointLeaveTheirUseOff)
{
    Connected();
    InTransaction([&] {
        Dunmar()->UseEthernetServer = true;
        Dunmar()->UseGprsReceiver = true;
    });
    Line->Receiver.SetReceiverSettings(Join({Descriptor(14, {0, 0, 0, 0}), Descriptor(23, {})}));
    ASSERT_EQ(Run<TVfhCaDunmarIOJobGetSettings>(), vfhTaskSucceeded);
    EXPECT_FALSE(Dunmar()->UseEthernetServer);
    EXPECT_FALSE(Dunmar()->UseGprsReceiver);

    Line->Receiver.SetReceiverSettings(Join({Descriptor(14, {10, 0, 0, 7}), Descriptor(26, {0x39, 0x30}),
                                            Descriptor(23, Text("apn")), Descriptor(25, Text("u"))}));
    ASSERT_EQ(Run<TVfhCaDunmarIOJobGetSettings>(), vfhTaskSucceeded);
    EXPECT_TRUE(Dunmar()->UseEthernetServer);
    EXPECT_EQ(Dunmar()->EthernetServer, VfhIPv4(10, 0, 0, 7));
    EXPECT_EQ(Dunmar()->EthernetServerPort, 12345);
    EXPECT_TRUE(Dunmar()->UseGprsReceiver);
    EXPECT_EQ(Dunmar()->GprsReceiverAccessPoint, "apn");
    EXPECT_EQ(Dunmar()->GprsReceiverAccessPointLogin, "u");
}

TEST_F(OstrelJobs, AReceiverFallingSilentMidReadLeavesTheStore)
{
    auto* kept = NewAccount(7, "01:02:03:04:05:06");
    Line->Receiver.SetAccountRecords({Record(1, NoSerial), Record(2, NoSerial), Record(3, NoSerial)});
    Line->Receiver.AccountsPerReply = 1;
    Connected();
    Line->BytesPerSecond = 500;
    auto* job = Job([&] { return TVfhCaOstrelIOJobGetSettings::Create(Controller.get()); });
    ASSERT_TRUE(Pump.PumpUntil([&] { return Line->Specific(0x38).size() >= 1; }));
    Line->Receiver.Mode = TSimulatedGildoran::Fault::Silent;
    Line->BytesPerSecond = 0;
    EXPECT_EQ(End(job), vfhTaskFailed);
    EXPECT_EQ(Accounts(), std::vector<TVfhOstrelAccount*>{kept});
}

TEST_F(OstrelJobs, AWriteSendsOnlyWhatDiffersAndOnlyInSetupMode)
{
    // The receiver as the model has it: nothing to send, setup mode or not.
    Line->Receiver.SetBridgeSettings({1, 1, 2, 2, 3, 0x00, 0xC2, 0x01, 3, 1, 0, 5, 1, 0x20, 6, 1, 60});
    Line->Receiver.SetBridgeAccount(0);
    Line->Receiver.SetReceiverSettings(Join({Descriptor(27, {0xFF, 0xFF}), Descriptor(23, {})}));
    Connected();
    ASSERT_EQ(Run<TVfhCaOstrelIOJobSetSettings>(), vfhTaskSucceeded);
    EXPECT_TRUE(Sets().empty());

    // A difference outside setup mode is refused, nothing set.
    InTransaction([&] {
        Receiver->Ethernet->AccessPoint = "internet";
        Receiver->RS232->BaudRate = 9600;
    });
    auto* refused = Job([&] { return TVfhCaOstrelIOJobSetSettings::Create(Controller.get()); });
    EXPECT_EQ(End(refused), vfhTaskFailed);
    EXPECT_TRUE(Logged(refused, "Device must be in setup mode"));
    EXPECT_TRUE(Sets().empty());

    // In setup mode both go; the protocol no read brought stays the receiver's.
    Line->Receiver.SetupMode = true;
    ASSERT_EQ(Run<TVfhCaOstrelIOJobSetSettings>(), vfhTaskSucceeded);
    const TBytes bridge = Line->Receiver.BridgeSettings();
    EXPECT_EQ(bridge, (TBytes{1, 1, 2, 2, 3, 0x80, 0x25, 0x00, 3, 1, 0, 5, 1, 0x20, 6, 1, 60}));
    const TBytes settings = Line->Receiver.ReceiverSettings();
    EXPECT_NE(std::search(settings.begin(), settings.end(), std::begin("internet"), std::end("internet") - 1),
              settings.end());
}

// A receiver that does not report a setting does not hold it, and the write
// leaves it out: typed, it is named as not written, so the technician never
// takes it as sent. A setting left empty, or one the receiver holds, is not.
TEST_F(OstrelJobs, ATypedSettingTheReceiverDoesNotHoldIsNamedNotWritten)
{
    const TBytes prefix = Descriptor(27, {0xFF, 0xFF});
    const TBytes accessPoint = Descriptor(23, {});
    const struct {
        const char* Name;
        TBytes Reported;
        std::string AccessPoint;
        bool UsePrefix;
        const char* NotWritten;
        bool AccessPointSent;
    } cases[] = {
        {"both held, both typed", Join({prefix, accessPoint}), "internet", true, "", true},
        {"no access point held, one typed", prefix, "internet", false, "Точка доступа", false},
        {"no access point held, none typed", prefix, "", false, "", false},
        {"no prefix held, one typed", accessPoint, "", true, "Префикс для аккаунтов", false},
        {"neither held, both typed", {}, "internet", true, "Точка доступа, Префикс для аккаунтов", false},
    };
    Line->Receiver.SetupMode = true;
    Connected();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Line->Receiver.SetReceiverSettings(c.Reported);
        InTransaction([&] {
            Receiver->Ethernet->AccessPoint = c.AccessPoint;
            Receiver->UseAccountPrefix = c.UsePrefix;
            Receiver->AccountPrefix = c.UsePrefix ? 0x12 : 0;
        });
        auto* job = Job([&] { return TVfhCaOstrelIOJobSetSettings::Create(Controller.get()); });
        ASSERT_EQ(End(job), vfhTaskSucceeded);
        EXPECT_EQ(Note(job, vfhNotifyFinished)->NotWritten, c.NotWritten);
        const TBytes settings = Line->Receiver.ReceiverSettings();
        EXPECT_EQ(std::search(settings.begin(), settings.end(), std::begin("internet"), std::end("internet") - 1) !=
                      settings.end(),
                  c.AccessPointSent);
    }
}

TEST_F(DunmarJobs, AServerTheReceiverDoesNotHoldIsNamedNotWritten)
{
    Line->Receiver.SetupMode = true;
    Line->Receiver.SetReceiverSettings(Join({Descriptor(27, {0xFF, 0xFF}), Descriptor(23, {})}));
    Connected();
    InTransaction([&] {
        Dunmar()->UseEthernetServer = true;
        Dunmar()->EthernetServer = VfhIPv4(10, 0, 0, 9);
        Dunmar()->EthernetServerPort = 30002;
    });
    auto* job = Job([&] { return TVfhCaDunmarIOJobSetSettings::Create(Controller.get()); });
    ASSERT_EQ(End(job), vfhTaskSucceeded);
    // The receiver's own address is 0 here: nothing lost.
    EXPECT_EQ(Note(job, vfhNotifyFinished)->NotWritten, "Маска подсети, Порт, Сервер 1: адрес, Порт сервера");
}

// The bridge's protocol and the option bits the pane does not edit go back
// as the last read brought them; only the zero-ended messages bit (0x20)
// follows its editor. What no read brought (a new configuration, a receiver
// that reports no protocol) the write leaves as the receiver has it.
TEST_F(OstrelJobs, AWriteGivesTheBridgeBackAsReadChangingOnlyTheEditedBit)
{
    // Time-out 60 s, 115200 Bd and heartbeat 0 s, as a new configuration has them.
    auto bridge = [](std::optional<std::uint8_t> protocol, std::uint8_t options) {
        TBytes out;
        if (protocol) out = {1, 1, *protocol};
        return Join({out, {2, 3, 0x00, 0xC2, 0x01, 3, 1, 0, 5, 1, options, 6, 1, 60}});
    };
    const struct {
        const char* Name;
        bool Read;
        std::optional<std::uint8_t> Protocol;
        std::uint8_t Options;
        std::optional<bool> ZeroEnded;  // typed after the read
        std::uint8_t OptionsAfter;
    } cases[] = {
        {"never read: only the bit the configuration holds", false, 0, 0xC1, {}, 0xE1},
        {"read, written unchanged", true, 0, 0x01, {}, 0x01},
        {"read, every other bit set", true, 0, 0xDF, {}, 0xDF},
        {"read, zero-ended typed on", true, 0, 0xC1, true, 0xE1},
        {"read, zero-ended typed off", true, 3, 0xFF, false, 0xDF},
        // After a read that brought protocol 3, one that brought none.
        {"read without a protocol", true, {}, 0x41, {}, 0x41},
    };
    Line->Receiver.SetupMode = true;
    Line->Receiver.SetBridgeAccount(0);
    Connected();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Line->Receiver.SetBridgeSettings(bridge(c.Protocol, c.Options));
        if (c.Read) {
            ASSERT_EQ(Run<TVfhCaOstrelIOJobGetSettings>(), vfhTaskSucceeded);
        }
        if (c.ZeroEnded) InTransaction([&] { Receiver->UseZeroTerminatedMessages = *c.ZeroEnded; });
        const std::size_t before = Line->Specific(0x36).size();
        ASSERT_EQ(Run<TVfhCaOstrelIOJobSetSettings>(), vfhTaskSucceeded);
        EXPECT_EQ(Line->Receiver.BridgeSettings(), bridge(c.Protocol, c.OptionsAfter));
        EXPECT_EQ(Line->Specific(0x36).size() - before, c.OptionsAfter == c.Options ? 0u : 1u)
            << "a bridge write that changes nothing, or none that changes something";
    }
}

TEST_F(OstrelJobs, AWriteRefusesAPeriodItsByteCannotHold)
{
    Connected();
    InTransaction([&] { Receiver->RS232->HeartBeatPeriod = VfhReceiverSeconds(256); });
    EXPECT_THROW(TVfhCaOstrelIOJobSetSettings::Create(Controller.get()), EVfhCarvexSettings);
    EXPECT_TRUE(Sets().empty());
}

TEST_F(DunmarJobs, TheEthernetReceiverSendsItsIncomingPortTwiceAndNoOutgoingPort)
{
    Line->Receiver.SetupMode = true;
    Line->Receiver.SetReceiverSettings(Join({Descriptor(14, {0, 0, 0, 0}), Descriptor(16, {0x31, 0x75, 0x31, 0x75}),
                                            Descriptor(26, {0, 0}), Descriptor(27, {0xFF, 0xFF})}));
    InTransaction([&] {
        Receiver->Ethernet->PortIncomming = 30500;
        Receiver->Ethernet->PortOutgoing = 40000;
        Dunmar()->UseEthernetServer = true;
        Dunmar()->EthernetServer = VfhIPv4(10, 1, 2, 3);
        Dunmar()->EthernetServerPort = 30100;
    });
    Connected();
    ASSERT_EQ(Run<TVfhCaDunmarIOJobSetSettings>(), vfhTaskSucceeded);
    std::vector<TBytes> writes;
    for (const TBytes& r : Line->Device.Requests())
        if (r[0] == 0xB5) writes.push_back(r);
    ASSERT_EQ(writes.size(), 1u);
    const TBytes& w = writes[0];
    auto has = [&](const TBytes& d) { return std::search(w.begin(), w.end(), d.begin(), d.end()) != w.end(); };
    const std::uint8_t lo = 30500 & 0xFF, hi = 30500 >> 8;
    EXPECT_TRUE(has(Descriptor(16, {lo, hi, lo, hi})));
    EXPECT_TRUE(has(Descriptor(14, {10, 1, 2, 3})));
    EXPECT_TRUE(has(Descriptor(26, {30100 & 0xFF, 30100 >> 8})));
    EXPECT_FALSE(has(TBytes{0x40, 0x9C})) << "PortOutgoing 40000 is never sent";
}

// A server not used goes as none and its port all the same, so that a read
// brings back what the pane wrote. Without the GSM receiver only an empty
// access point name goes, which turns it off: the login and password, which
// the card then hides, stay as the receiver holds them, read or not.
TEST_F(DunmarJobs, AServerAndAccessPointNotUsedComeBackAsWritten)
{
    Line->Receiver.SetupMode = true;
    Line->Receiver.SetReceiverSettings(Join({Descriptor(14, {10, 0, 0, 7}), Descriptor(16, {0x31, 0x75, 0x31, 0x75}),
                                            Descriptor(23, Text("apn")), Descriptor(24, Text("old")),
                                            Descriptor(25, Text("olduser")), Descriptor(26, {0x10, 0x27}),
                                            Descriptor(27, {0xFF, 0xFF})}));
    InTransaction([&] {
        Dunmar()->EthernetServerPort = 30100;
        Dunmar()->GprsReceiverAccessPointLogin = "u2";
        Dunmar()->GprsReceiverAccessPointPassword = "p2";
        Dunmar()->KeepReportedCopies(&Model.Client);
    });
    Connected();
    ASSERT_EQ(Run<TVfhCaDunmarIOJobSetSettings>(), vfhTaskSucceeded);
    ASSERT_EQ(Run<TVfhCaDunmarIOJobGetSettings>(), vfhTaskSucceeded);
    EXPECT_FALSE(Dunmar()->UseEthernetServer);
    EXPECT_EQ(Dunmar()->EthernetServer, 0);
    EXPECT_EQ(Dunmar()->EthernetServerPort, 30100);
    EXPECT_FALSE(Dunmar()->UseGprsReceiver);
    EXPECT_EQ(Dunmar()->GprsReceiverAccessPoint, "");
    EXPECT_EQ(Dunmar()->GprsReceiverAccessPointLogin, "olduser");
    EXPECT_EQ(Dunmar()->GprsReceiverAccessPointPassword, "old");
    EXPECT_EQ(Receiver->Ethernet->Server1, 0);
    EXPECT_EQ(Receiver->Ethernet->PortOutgoing, 30100);

    // Written over that read with other texts typed meanwhile: the same.
    InTransaction([&] {
        Dunmar()->GprsReceiverAccessPoint = "apn2";
        Dunmar()->GprsReceiverAccessPointLogin = "u3";
        Dunmar()->GprsReceiverAccessPointPassword = "p3";
    });
    ASSERT_EQ(End(Job([&] { return TVfhCaDunmarIOJobSetSettings::Create(Controller.get(), true); })),
              vfhTaskSucceeded);
    const TBytes held = Line->Receiver.ReceiverSettings();
    auto holds = [&](const TBytes& d) { return std::search(held.begin(), held.end(), d.begin(), d.end()) != held.end(); };
    EXPECT_TRUE(holds(Descriptor(23, {})));
    EXPECT_TRUE(holds(Descriptor(24, Text("old"))));
    EXPECT_TRUE(holds(Descriptor(25, Text("olduser"))));
    for (const TBytes& w : Sets())
        for (const std::string_view typed : {"u3", "p3", "apn2"})
            EXPECT_EQ(std::search(w.begin(), w.end(), typed.begin(), typed.end()), w.end()) << typed << " was sent";
}

// A new pane's blanks (its own address 0.0.0.0, a server port 0, a bridge
// account 0000) are no settings the technician typed: a write over a
// receiver never read leaves the receiver's own address, server port and
// bridge account, where sending them would cut it off or change its
// events' account; what was typed goes.
TEST_F(DunmarJobs, ANewPanesBlanksAreNotSentOverTheReceiversOwn)
{
    const TBytes held = Join({Descriptor(4, {56, 0, 0, 5}), Descriptor(16, {0x31, 0x75, 0x31, 0x75}),
                              Descriptor(26, {0x32, 0x75})});
    const struct {
        const char* Name;
        bool OverRead;
        std::int32_t Address;
        std::int32_t ServerPort;
        std::uint16_t BridgeAccount;
        TBytes After;
        std::uint16_t BridgeAccountAfter;
    } cases[] = {
        {"nothing typed", false, 0, 0, 0, held, 0x0777},
        {"address typed", false, VfhIPv4(10, 0, 0, 9), 0, 0,
         Join({Descriptor(4, {10, 0, 0, 9}), Descriptor(16, {0x31, 0x75, 0x31, 0x75}), Descriptor(26, {0x32, 0x75})}),
         0x0777},
        {"server port and bridge account typed", false, 0, 30100, 0x1234,
         Join({Descriptor(4, {56, 0, 0, 5}), Descriptor(16, {0x31, 0x75, 0x31, 0x75}),
               Descriptor(26, {30100 & 0xFF, 30100 >> 8})}),
         0x1234},
        // Read, a 0 is the technician's own: it goes.
        {"read, server port and bridge account 0 typed", true, VfhIPv4(56, 0, 0, 5), 0, 0,
         Join({Descriptor(4, {56, 0, 0, 5}), Descriptor(16, {0x31, 0x75, 0x31, 0x75}), Descriptor(26, {0, 0})}), 0},
    };
    Line->Receiver.SetupMode = true;
    Connected();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Line->Receiver.SetReceiverSettings(held);
        Line->Receiver.SetBridgeAccount(0x0777);
        InTransaction([&] {
            Receiver->Ethernet->Address = c.Address;
            Dunmar()->EthernetServerPort = c.ServerPort;
            Receiver->RS232->Account = c.BridgeAccount;
        });
        ASSERT_EQ(End(Job([&] { return TVfhCaDunmarIOJobSetSettings::Create(Controller.get(), c.OverRead); })),
                  vfhTaskSucceeded);
        EXPECT_EQ(Line->Receiver.ReceiverSettings(), c.After);
        EXPECT_EQ(Line->Receiver.BridgeAccount(), c.BridgeAccountAfter);
    }
}

// The bridge's protocol is shown as the receiver holds it, and a write sends
// what is shown: a protocol the form does not offer (0, 1) is kept and said
// so; the one it offers (Sur-Gard ContactID, 2) is set once chosen, read or
// not.
TEST_F(OstrelJobs, TheProtocolShownIsTheOneHeldAndTheOneChosenIsWritten)
{
    auto choose = [&](const char* caption) {
        // As the card's editor sets a choice.
        InTransaction([&] {
            Attribute(Receiver, "Protocol")
                ->Visualizer()
                .AssignDisplayValue(Client, Receiver, TVfcDataAccessorString::FromValue(caption),
                                    Editor(Receiver, "Protocol").Get());
        });
    };
    const struct {
        const char* Name;
        bool Read;
        std::uint8_t Held;
        bool Choose;
        const char* Shown;
        bool Notice;
        int After;
    } cases[] = {
        {"read at 1, written unchanged", true, 1, false, "ContactID", true, 1},
        {"read at 0, written unchanged", true, 0, false, "Не используется", true, 0},
        {"read at 2", true, 2, false, "Sur-Gard ContactID", false, 2},
        {"read at 1, Sur-Gard chosen", true, 1, true, "Sur-Gard ContactID", false, 2},
        {"never read, nothing chosen", false, 1, false, nullptr, true, 1},
        {"never read, Sur-Gard chosen", false, 0, true, "Sur-Gard ContactID", false, 2},
    };
    Line->Receiver.SetupMode = true;
    Connected();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        InTransaction([&] { Receiver->InitializeDefaults(Client); });
        Line->Receiver.SetBridgeSettings({1, 1, c.Held, 2, 3, 0x00, 0xC2, 0x01, 3, 1, 0, 5, 1, 0x21, 6, 1, 60});
        if (c.Read) {
            ASSERT_EQ(Run<TVfhCaOstrelIOJobGetSettings>(), vfhTaskSucceeded);
        }
        if (c.Choose) choose("Sur-Gard ContactID");
        if (c.Shown) {
            EXPECT_EQ(Shown(Receiver, "Protocol"), c.Shown);
        }
        EXPECT_EQ(Shown(Receiver, "BridgeProtocolNotice").find("запись его не изменит") != std::string::npos, c.Notice)
            << Shown(Receiver, "BridgeProtocolNotice");
        EXPECT_TRUE(Validate(Receiver).empty()) << "a protocol held is no refusal: the write goes";
        ASSERT_EQ(Run<TVfhCaOstrelIOJobSetSettings>(), vfhTaskSucceeded);
        EXPECT_EQ(Line->Receiver.BridgeByte(1), c.After);
    }
}

TEST_F(OstrelJobs, TheConnectionChecksTheTypeOnceThenEveryFiveSeconds)
{
    auto* connection = Connected();
    auto types = [&] {
        std::size_t n = 0;
        for (const TBytes& r : Line->Device.Requests()) n += r[0] == 0x02 ? 1 : 0;
        return n;
    };
    Pump.PumpUntil([] { return false; }, 3s);
    EXPECT_EQ(types(), 2u) << "the check and the loop's first query";
    ASSERT_TRUE(Pump.PumpUntil([&] { return types() == 3; }, 4s));
    EXPECT_EQ(Note(connection, vfhNotifyFinished), nullptr);
}

TEST_F(OstrelJobs, AnotherTypeEndsTheConnectionAtOnce)
{
    Line->Receiver.Type = VfhDunmarTypeId;
    const auto started = std::chrono::steady_clock::now();
    auto* connection =
        Job([&] { return TVfhCaOstrelIOJobConnection::CreateSerial(Controller.get(), Line->PortNumber()); });
    EXPECT_EQ(End(connection, 4s), vfhTaskFailed);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 4s);
    EXPECT_EQ(Note(connection, vfhNotifyConnected), nullptr);
}

// The log is read to its last record, which the pane hears of once (as
// progress 100), and then read again every second from where it stopped:
// a record the receiver takes later comes in without a new job, and the
// job runs until it is stopped, keeping the position it reached.
TEST_F(OstrelJobs, TheLogIsReadToItsEndAndThenWatchedFromWhereItStopped)
{
    auto record = &TSimulatedCarvex::LogRecord;
    for (std::uint8_t i = 0; i < 3; ++i) Line->Receiver.AddLogRecord(record(std::uint8_t(100 + i)));
    Line->Receiver.SetStateReport({15, 3, 0, 0, 0});
    Connected();
    auto events = [&] { return Model.Client.GetInstances(TVfhEvent::StaticClassInfo()).size(); };
    auto reads = [&] {
        std::vector<std::uint32_t> starts;
        for (const TBytes& r : Line->Device.Requests())
            if (r[0] == 0xDB) starts.push_back(r[1]);
        return starts;
    };
    auto caughtUp = [&](TVfhCaDeviceIOControllerJob* job) {
        std::size_t count = 0;
        for (const auto& n : Notes)
            if (n.Job == job && n.Kind == vfhNotifyProgress && n.Number == 100) ++count;
        return count;
    };
    auto* log = static_cast<TVfhCaOstrelIOJobGetLog*>(
        Job([&] { return TVfhCaDeviceIOControllerJobGetLog::Create<TVfhCaOstrelIOJobGetLog>(Controller.get(), 0); }));
    ASSERT_TRUE(Pump.PumpUntil([&] { return caughtUp(log) == 1; }, 10s));
    EXPECT_EQ(events(), 3u) << "every record held is read before the job says it is caught up";
    EXPECT_TRUE(log->CaughtUp());
    ASSERT_FALSE(reads().empty());
    EXPECT_EQ(reads().front(), 0u);

    Line->Receiver.AddLogRecord(record(103));
    Line->Receiver.SetStateReport({15, 4, 0, 0, 0});
    ASSERT_TRUE(Pump.PumpUntil([&] { return events() == 4; }, 10s)) << "a new record comes in by itself";
    EXPECT_EQ(reads().back(), 3u) << "the next pass resumes at the kept position";
    EXPECT_EQ(Note(log, vfhNotifyFinished), nullptr) << "the job goes on watching";
    EXPECT_EQ(caughtUp(log), 1u) << "the pane hears of it once";

    log->Free();
    EXPECT_EQ(LogPositions[log], 4u);
    const std::size_t asked = reads().size();
    Pump.PumpUntil([] { return false; }, 1500ms);
    EXPECT_EQ(reads().size(), asked) << "a stopped job asks nothing more";
}

TEST_F(OstrelJobs, ARemovalDeletesTheSerialAndTheAccountOnlyOnceAcknowledged)
{
    Line->Receiver.SetAccountRecords({Record(1, PanelSerial), Record(2, NoSerial)});
    auto* account = NewAccount(1, "01:02:03:04:05:06");
    auto* other = NewAccount(2);
    Connected();

    Line->Receiver.SerialDeleteRefusal = 5;
    auto* refused = Job([&] { return TVfhCaOstrelIOJobAccountRemove::Create(Controller.get(), account); });
    EXPECT_EQ(End(refused), vfhTaskFailed);
    EXPECT_EQ(Accounts().size(), 2u);

    Line->Receiver.SerialDeleteRefusal = 0;
    auto* removal = Job([&] { return TVfhCaOstrelIOJobAccountRemove::Create(Controller.get(), account); });
    EXPECT_EQ(End(removal), vfhTaskSucceeded);
    EXPECT_EQ(Accounts(), std::vector<TVfhOstrelAccount*>{other});
    const auto deletes = Line->Specific(0x40);
    ASSERT_EQ(deletes.size(), 2u);
    EXPECT_EQ(TBytes(deletes.back().begin() + 6, deletes.back().end()), (TBytes{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(Line->Receiver.AccountNumbers(), std::vector<std::uint16_t>{2});
}

// A command confirmed once its line had dropped (the removal's question
// answered, a remote panel's tool) is refused by each job of both
// receivers; the account stays.
TEST_F(DunmarJobs, EveryJobRefusesWithoutAConnection)
{
    auto* account = NewAccount(1, "01:02:03:04:05:06");
    TVfhCaDeviceIOController* c = Controller.get();
    ExpectEachRefusedWithoutAConnection({
        {"read", [&] { TVfhCaDunmarIOJobGetSettings::Create(c); }},
        {"write", [&] { TVfhCaDunmarIOJobSetSettings::Create(c, true); }},
        {"GPRS read", [&] { TVfhCaOstrelIOJobGetSettings::Create(c); }},
        {"GPRS write", [&] { TVfhCaOstrelIOJobSetSettings::Create(c); }},
        {"removal", [&] { TVfhCaOstrelIOJobAccountRemove::Create(c, account); }},
        {"arm", [&] { TVfhCaOstrelIOJobTransitArm::Create(c, 1, PanelSerial); }},
        {"state", [&] { TVfhCaOstrelIOJobTransitStateGet::Create(c, PanelSerial); }},
    });
    EXPECT_EQ(Accounts(), std::vector<TVfhOstrelAccount*>{account});
}

TEST_F(OstrelJobs, AnAccountWhoseSerialFailsItsValidationBuildsNoJob)
{
    Connected();
    auto* twin = NewAccount(1, "01:02:03:04:05:06");
    NewAccount(2, "01:02:03:04:05:06");
    auto* malformed = NewAccount(3, "01:02:03:04:05:0G");
    auto* empty = NewAccount(4, "");
    const struct {
        TVfhOstrelAccount* Account;
        const char* Message;
    } cases[] = {{twin, "Значение серийного номера должно быть уникальным"},
                 {malformed, "Неправильное значение серийного номера"},
                 {empty, "Неправильное значение серийного номера"}};
    for (const auto& c : cases) {
        try {
            TVfhCaOstrelIOJobAccountRemove::Create(Controller.get(), c.Account);
            ADD_FAILURE() << "built";
        } catch (const Exception& e) {
            EXPECT_STREQ(e.what(), c.Message);
        }
    }
    Pump.PumpUntil([] { return false; }, 200ms);
    EXPECT_TRUE(Line->Specific(0x40).empty());
}

TEST_F(OstrelJobs, TransitCommandsGoBySerialAndAreTakenWhileAReadHoldsTheDevice)
{
    Line->Receiver.SetRemote(85, TBytes(PanelSerial.begin(), PanelSerial.end()), TBytes(64, 0));
    std::vector<TAccount> many;
    for (std::uint16_t n = 1; n <= 20; ++n) many.push_back(Record(n, NoSerial));
    Line->Receiver.SetAccountRecords(many);
    Line->Receiver.AccountsPerReply = 1;
    // At the line's own rate the read of twenty pages outlasts the start of
    // the transit jobs by far.
    Line->BytesPerSecond = 11520;
    Connected();

    // The transit jobs hold no lock of their own: started while the read
    // holds the device, each request goes out between two of the read's.
    auto* read = Job([&] { return TVfhCaOstrelIOJobGetSettings::Create(Controller.get()); });
    ASSERT_TRUE(Pump.PumpUntil([&] { return Line->Specific(0x38).size() >= 2; }));
    auto* arm = Job([&] { return TVfhCaOstrelIOJobTransitArm::Create(Controller.get(), 7, PanelSerial); });
    auto* state = Job([&] { return TVfhCaOstrelIOJobTransitStateGet::Create(Controller.get(), PanelSerial); });
    EXPECT_EQ(End(arm), vfhTaskSucceeded);
    EXPECT_EQ(End(state), vfhTaskSucceeded);
    EXPECT_EQ(End(read), vfhTaskSucceeded);
    EXPECT_EQ(Accounts().size(), 20u);

    EXPECT_EQ(Line->Receiver.RemoteCommands(), (std::vector<TBytes>{{12, 7}, {11}}));
    std::vector<TBytes> transits;
    std::size_t pagesBefore = 0, pagesAfter = 0;
    for (const TBytes& r : Line->Device.Requests()) {
        if (r[0] == 0x95) transits.push_back(TBytes(r.begin(), r.begin() + 8));
        if (r[0] == 0x91 && r.size() > 3 && r[3] == 0x38) ++(transits.size() < 2 ? pagesBefore : pagesAfter);
    }
    ASSERT_EQ(transits.size(), 2u);
    // Both reached the receiver while the read was still asking for pages.
    EXPECT_GE(pagesBefore, 2u);
    EXPECT_GE(pagesAfter, 1u);
    EXPECT_EQ(transits[0], (TBytes{0x95, 1, 2, 3, 4, 5, 6, 12}));
    EXPECT_EQ(transits[1], (TBytes{0x95, 1, 2, 3, 4, 5, 6, 11}));
}

} // namespace
} // namespace Vek::Testing
