// The GPRS and Ethernet receivers' model: defaults, the accounts' serial
// validation, the editors each pane has, and line-card reports.
#include <gtest/gtest.h>

#include "Native/Ostrel/Application/OstrelFixture.h"

namespace Vek {
namespace {

using Testing::TOstrelModel;

// Both texts are compared whole, so a change of wording in the model must be made here too.
constexpr const char* SSerialBad = "Неправильное значение серийного номера";
constexpr const char* SSerialTaken = "Значение серийного номера должно быть уникальным";

// Each TEST_P body runs once per type id, and every run builds its own store and receiver, so
// nothing carries over between tests.
class OstrelModel : public ::testing::TestWithParam<std::uint16_t> {
protected:
    OstrelModel() : M(GetParam()) {}
    TOstrelModel M;
};

INSTANTIATE_TEST_SUITE_P(BothTypes, OstrelModel, ::testing::Values(VfhOstrelTypeId, VfhDunmarTypeId));

TEST_P(OstrelModel, ANewReceiverHoldsTheFamilysDefaults)
{
    TVfhOstrel* r = M.Receiver;
    EXPECT_EQ(r->TypeId, GetParam());
    // ASSERT stops the test here, because the lines below dereference these five pointers.
    ASSERT_TRUE(r->Battery && r->Power && r->Tamper && r->Ethernet && r->RS232);
    // The list's element type is spelled out because the three pointers have different types and
    // could not be deduced as one.
    for (TVfhNativeDeviceItem* item : std::initializer_list<TVfhNativeDeviceItem*>{r->Battery, r->Power, r->Tamper}) {
        EXPECT_EQ(item->Id, 1);
        EXPECT_EQ(item->Device, r);
    }
    EXPECT_TRUE(M.Accounts().empty());
    EXPECT_TRUE(M.Client->GetInstances(TVfhOstrelCommunicator::StaticClassInfo()).empty());
    EXPECT_TRUE(r->UseZeroTerminatedMessages);
    // The two heartbeat modes start out different: 1 for GSM, 0 for Ethernet.
    EXPECT_EQ(r->HeartBeatModeGsm, 1);
    EXPECT_EQ(r->HeartBeatModeEthernet, 0);
    EXPECT_EQ(r->SoftwareCommunicationTimeout, VfhReceiverMinutes(1));
    EXPECT_FALSE(r->UseAccountPrefix);
    EXPECT_EQ(r->Ethernet->Address, 0);
    EXPECT_EQ(r->Ethernet->SubnetMask, VfhIPv4(255, 255, 255, 240));
    EXPECT_EQ(r->Ethernet->PortIncomming, 30001);
    // The Ethernet receiver shows its own server port there, 0 until set.
    EXPECT_EQ(r->Ethernet->PortOutgoing, M.Dunmar() ? 0 : 30001);
    EXPECT_EQ(r->Ethernet->HeartBeatPeriod, VfhReceiverSeconds(10));
    EXPECT_EQ(r->RS232->Account, 0);
    EXPECT_EQ(r->RS232->BaudRate, 115200);
    EXPECT_EQ(r->RS232->HeartBeatPeriod, VfhReceiverSeconds(0));
    const std::string caption = M.Client->Catalogue().GetMetadata(r)->Caption;
    EXPECT_EQ(caption, GetParam() == VfhOstrelTypeId ? "Настройки устройства Ostrel" : "Настройки устройства");
    if (TVfhDunmar* d = M.Dunmar()) {
        EXPECT_FALSE(d->UseEthernetServer || d->UseGprsReceiver);
        EXPECT_EQ(d->EthernetServer, 0);
        EXPECT_EQ(d->EthernetServerPort, 0);
        EXPECT_EQ(d->GprsReceiverAccessPoint, "");
    }
}

TEST_P(OstrelModel, OnlyTheEthernetReceiverEditsTheNetworkAddress)
{
    const bool ethernet = GetParam() == VfhDunmarTypeId;
    // The editor's presence is compared with the flag, so the check works in both directions: the
    // Ethernet receiver must have an editor and the GPRS receiver must have none.
    for (const char* name : {"Address", "PortIncomming", "SubnetMask"})
        EXPECT_EQ(M.Editor(M.Receiver->Ethernet, name).Get() != nullptr, ethernet) << name;
    for (const char* name : {"Gateway", "Server1", "Server2"})
        EXPECT_EQ(M.Editor(M.Receiver->Ethernet, name).Get(), nullptr) << name;
}

// What neither receiver's settings write carries is shown as the receiver
// reports it, not edited: typed, it would never reach the receiver, and the
// next read would bring back the receiver's own. The Ethernet receiver writes
// its access point from its own fields.
TEST_P(OstrelModel, WhatTheWriteDoesNotCarryHasNoEditor)
{
    const bool ethernet = GetParam() == VfhDunmarTypeId;
    for (const char* name : {"PortOutgoing", "HeartBeatPeriod"})
        EXPECT_EQ(M.Editor(M.Receiver->Ethernet, name).Get(), nullptr) << name;
    // Here the flag is inverted: the GPRS receiver edits the access point in the Ethernet object,
    // the Ethernet receiver does not.
    for (const char* name : {"AccessPoint", "AccessPointLogin", "AccessPointPassword"})
        EXPECT_EQ(M.Editor(M.Receiver->Ethernet, name).Get() != nullptr, !ethernet) << name;
    for (const char* name : {"Account", "HeartBeatModeEthernet", "HeartBeatModeGsm", "HeartBeatPassThroughEthernet",
                             "HeartBeatPassThroughGsm", "SoftwareCommunicationTroubleEnabled"})
        EXPECT_EQ(M.Editor(M.Receiver, name).Get(), nullptr) << name;
    // The protocol offers the one the write may set; it shows the one held.
    auto* protocols = dynamic_cast<TVfcEditorLookup*>(M.Editor(M.Receiver, "Protocol").Get());
    // The cast gives null both for a missing editor and for one that is not a lookup, and either
    // ends the test before the pointer is used.
    ASSERT_NE(protocols, nullptr);
    EXPECT_EQ(protocols->GetItemsText(), "Sur-Gard ContactID");
    for (const char* name : {"UseAccountPrefix", "UseZeroTerminatedMessages", "SoftwareCommunicationTimeout"})
        EXPECT_NE(M.Editor(M.Receiver, name).Get(), nullptr) << name;
}

// Without a prefix the receiver holds "none": a prefix is edited only while
// used, and one no longer used is gone, as a read would show it.
TEST_P(OstrelModel, APrefixIsKeptOnlyWhileUsed)
{
    TVfhOstrel* r = M.Receiver;
    // The switch is set through its attribute because a plain assignment to the field would skip
    // the attribute's setter and leave the prefix as it was.
    auto use = [&](bool on) {
        M.InTransaction([&] {
            M.Attribute(r, "UseAccountPrefix")->SetValue(M.Client, r, TVfcDataAccessorBoolean::FromValue(on));
        });
    };
    EXPECT_EQ(M.Editor(r, "AccountPrefix").Get(), nullptr);
    use(true);
    // The editor has to be fetched again after each change, since whether there is one depends on
    // the receiver's current state.
    ASSERT_NE(M.Editor(r, "AccountPrefix").Get(), nullptr);
    M.InTransaction([&] {
        M.Attribute(r, "AccountPrefix")->SetValue(M.Client, r, TVfcDataAccessorOrdinal16U::FromValue(0x12));
    });
    EXPECT_EQ(r->AccountPrefix, 0x12);
    use(false);
    // Turning the switch off has cleared the 0x12 stored above; the prefix is not merely hidden.
    EXPECT_EQ(r->AccountPrefix, 0);
    EXPECT_EQ(M.Editor(r, "AccountPrefix").Get(), nullptr);
}

// The Ethernet receiver reports its server, server port and access point
// in the Ethernet object's place too, and keeps no server address or access
// point name it does not use: the model holds what a read would bring.
TEST(DunmarModel, TheEthernetObjectShowsWhatTheReceiverReportsOfItsOwnFields)
{
    TOstrelModel M(VfhDunmarTypeId);
    TVfhDunmar* d = M.Dunmar();
    // Each value is set in its own transaction and through the attribute, so the Ethernet object
    // is checked after every single step as it would be after a technician's edit.
    auto set = [&](const char* name, TVfcDataContainer value) {
        M.InTransaction([&] { M.Attribute(d, name)->SetValue(M.Client, d, value); });
    };
    EXPECT_EQ(M.Editor(d, "EthernetServer").Get(), nullptr) << "no server used";
    EXPECT_EQ(M.Editor(d, "GprsReceiverAccessPoint").Get(), nullptr) << "no access point used";
    EXPECT_NE(M.Editor(d, "EthernetServerPort").Get(), nullptr);

    set("UseEthernetServer", TVfcDataAccessorBoolean::FromValue(true));
    // With the server switched on and its address still 0, validation gives exactly one message;
    // the port, also 0, adds none.
    EXPECT_EQ(M.Validate(d), std::vector<std::string>{"Значение поля не может быть пустым"});
    ASSERT_NE(M.Editor(d, "EthernetServer").Get(), nullptr);
    set("EthernetServer", TVfcDataAccessorOrdinal32S::FromValue(VfhIPv4(10, 0, 0, 7)));
    set("EthernetServerPort", TVfcDataAccessorOrdinal32S::FromValue(30100));
    EXPECT_TRUE(M.Validate(d).empty());
    // The address and port typed into the receiver's own fields now stand in Server1 and
    // PortOutgoing of the Ethernet object.
    EXPECT_EQ(d->Ethernet->Server1, VfhIPv4(10, 0, 0, 7));
    EXPECT_EQ(d->Ethernet->PortOutgoing, 30100);

    set("UseGprsReceiver", TVfcDataAccessorBoolean::FromValue(true));
    set("GprsReceiverAccessPoint", TVfcDataAccessorString::FromValue("internet"));
    set("GprsReceiverAccessPointLogin", TVfcDataAccessorString::FromValue("user"));
    EXPECT_EQ(d->Ethernet->AccessPoint, "internet");
    EXPECT_EQ(d->Ethernet->AccessPointLogin, "user");

    set("UseEthernetServer", TVfcDataAccessorBoolean::FromValue(false));
    set("UseGprsReceiver", TVfcDataAccessorBoolean::FromValue(false));
    // Switching off clears the address and the access point name in both places, while the port
    // 30100 and the login stay.
    EXPECT_EQ(d->EthernetServer, 0);
    EXPECT_EQ(d->Ethernet->Server1, 0);
    EXPECT_EQ(d->EthernetServerPort, 30100) << "written whatever is used";
    EXPECT_EQ(d->GprsReceiverAccessPoint, "");
    EXPECT_EQ(d->Ethernet->AccessPoint, "");
    EXPECT_EQ(d->GprsReceiverAccessPointLogin, "user") << "written whatever is used";
    EXPECT_TRUE(M.Validate(d).empty());
}

// Numbers are hexadecimal in both forms: 0x00AB is shown padded as "00AB" but named "AB", while
// 0x1A2B already fills four digits and reads the same in both.
TEST_P(OstrelModel, AnAccountShowsFourDigitsAndNamesItselfWithout)
{
    auto* a = M.NewAccount(0x00AB);
    auto* b = M.NewAccount(0x1A2B);
    EXPECT_EQ(M.Shown(a, "Account"), "00AB");
    EXPECT_EQ(a->ToString(), "AB");
    EXPECT_EQ(M.Shown(b, "Account"), "1A2B");
    EXPECT_EQ(b->ToString(), "1A2B");
    EXPECT_EQ(a->SerialText, "FF:FF:FF:FF:FF:FF");
    EXPECT_EQ(a->Device, M.Receiver);
}

TEST_P(OstrelModel, SerialsAreWellFormedAndOnePanelEach)
{
    // Mine is the serial being validated, Theirs the one held by a second account, and Expected
    // the message for the first; an empty message means valid.
    struct TCase {
        const char* Mine;
        const char* Theirs;
        const char* Expected;
    };
    const TCase cases[] = {
        {"FF:FF:FF:FF:FF:FF", "FF:FF:FF:FF:FF:FF", ""},  // "no serial" twice is fine
        {"01:02:03:04:05:06", "01:02:03:04:05:06", SSerialTaken},
        {"0a:0b:0c:0d:0e:0f", "0A:0B:0C:0D:0E:0F", SSerialTaken},  // one serial, two spellings
        {"01:02:03:04:05:06", "01:02:03:04:05:07", ""},
        {"01:02:03:04:05:0G", "01:02:03:04:05:06", SSerialBad},
        {"", "01:02:03:04:05:06", ""},  // set in code only: nothing to compare
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Mine);
        auto* mine = M.NewAccount(1, c.Mine);
        auto* theirs = M.NewAccount(2, c.Theirs);
        // Validation is called directly for the first account, so a malformed serial is reported
        // even though the other account's serial is good.
        EXPECT_EQ(TVfhOstrelAccount::ValidateSerialText(M.Client, *mine), c.Expected);
        // A duplicate has to be reported from the other side too: the second account gets the same
        // message through its metadata validation.
        if (std::string(c.Expected) == SSerialTaken) {
            EXPECT_EQ(M.Validate(theirs), std::vector<std::string>{SSerialTaken});
        }
        // Both accounts go before the next case. Left behind, the serial ending in 06 from the
        // second case would make the fourth report a duplicate where none is expected.
        M.InTransaction([&] {
            M.Client->DeleteInstance(mine);
            M.Client->DeleteInstance(theirs);
        });
    }
}

// The largest period is 255 seconds, the highest value of one byte; 256 is the first one refused.
TEST_P(OstrelModel, TheRs232HeartbeatFitsItsByte)
{
    auto editor = M.Editor(M.Receiver->RS232, "HeartBeatPeriod");
    std::string error;
    editor->Validate(TVfcDataAccessorDuration::FromValue(VfhReceiverSeconds(255)), error);
    EXPECT_EQ(error, "");
    editor->Validate(TVfcDataAccessorDuration::FromValue(VfhReceiverSeconds(256)), error);
    EXPECT_EQ(error, "Значение поля выходит за границы");
}

// Two cards, 1 and 2, are added. A report for number 3 must change neither of them, and the same
// report for number 2 must change its card.
TEST(OstrelLineCards, StateReportsReachOnlyAnExistingCard)
{
    TOstrelModel m;
    auto add = [&](std::int32_t id) {
        return m.InTransaction([&] {
            return m.Client->AddInstance(std::make_unique<TVfhOstrelCommunicator>(m.Client, id, 0xFF0E, m.Receiver));
        });
    };
    auto* one = add(1);
    auto* two = add(2);
    EXPECT_EQ(one->Caption, "Неизвестная линейная карта");
    EXPECT_EQ(one->GetTypeCaption(), "Неизвестная линейная карта");

    TVfhNativeMcSourceState report;
    // Source kind 7 with number 3 matches no card, so both signals stay 0 below.
    report.Init(7, 3);
    report.Flags |= TVfhNativeMcSourceState::HasValue32a;
    // The signal travels as an unsigned 32-bit value: -70 wraps to 4294967226, and the card must
    // read it back as -70.
    report.Value32a = std::uint32_t(-70);
    m.InTransaction([&] { m.Receiver->ApplySourceState(m.Client, report); });
    EXPECT_EQ(one->Signal, 0);
    EXPECT_EQ(two->Signal, 0);
    // The report is initialised again for card 2, then given its flag and value once more.
    report.Init(7, 2);
    report.Flags |= TVfhNativeMcSourceState::HasValue32a;
    report.Value32a = std::uint32_t(-70);
    m.InTransaction([&] { m.Receiver->ApplySourceState(m.Client, report); });
    EXPECT_EQ(two->Signal, -70);
    // ResetStates must also clear the firmware version: 0x0102 is stored first so that the 0
    // checked below proves a change.
    m.InTransaction([&] {
        two->FirmwareVersion = 0x0102;
        m.Client->UpdateInstance(two);
        m.Receiver->ResetStates(m.Client);
    });
    EXPECT_EQ(two->FirmwareVersion, 0);
}

TEST(OstrelRegistration, TheModelsRegisterTheirClassIcons)
{
    // Only the Ethernet model's registration is called here, yet icons of the GPRS receiver's
    // classes are looked up as well, so that one call has to be enough for both.
    RegisterDunmarModel();
    std::string icon;
    ASSERT_TRUE(TVfaClassIconIds::FindIconId(TVfhOstrelAccount::StaticClassInfo(), icon));
    EXPECT_EQ(icon, "Vek.Hardware.Presentation.Common.Accounts");
    ASSERT_TRUE(TVfaClassIconIds::FindIconId(TVfhOstrelRS232::StaticClassInfo(), icon));
    EXPECT_EQ(icon, "Vek.Hardware.Presentation.Common.Line");
    ASSERT_TRUE(TVfaClassIconIds::FindIconId(TVfhDunmar::StaticClassInfo(), icon));
    EXPECT_EQ(icon, "Vek.Hardware.Presentation.Common.Settings");
}

} // namespace
} // namespace Vek
