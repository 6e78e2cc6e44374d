// The receiver's connection with its line cards, the event log, firmware
// and call statistics against a simulated receiver.
#include <functional>
#include <set>

#include "CaCarvex/CarvexJobsFixture_test.h"
#include "Frameworks/Hardware/Conventional/Management/Connections/Address.h"
#include "Frameworks/Core/Rtl/Url.h"
#include "Frameworks/Hardware/Native/Conventional/Management/Firmware.h"
#include "Frameworks/Presentation/Dialogs.h"
#include "Native/Conventional/Application/Events.h"
#include "Testing/FirmwareFile.h"

namespace Vek::Testing {
namespace {

using CarvexConnection = CarvexJobs;

// A source can hold several states at once, so one state is tested as a bit of the source's mask
// and other states set beside it do not change the answer.
bool Has(TVfhEventSource* source, std::uint8_t code) { return source->Mask() & VfhStateMask({code}); }

std::vector<TVfhCarvexCommunicator*> Cards(TCarvexModel& m) { return m.All<TVfhCarvexCommunicator>(); }

TEST_F(CarvexConnection, TheStatePollReachesTheReceiversItems)
{
    Line->Receiver.ReceiverFlags = 0x01 | 0x02 | 0x08;  // off mains, battery low, tamper open
    auto* connection = Connected();
    // Only the tamper state is waited for. The checks of mains and battery below read the model
    // without a further wait, so they rely on all three flags arriving with the same state report.
    ASSERT_TRUE(Pump.PumpUntil([&] { return Has(Receiver->Tamper, vfhStateTamperViolated); }));
    EXPECT_TRUE(Has(Receiver->Power, vfhStateTrouble));
    EXPECT_TRUE(Has(Receiver->Battery, vfhStateBatteryLow));
    // The low battery flag belongs to the main battery item; the 3 V battery item must stay
    // untouched by it.
    EXPECT_FALSE(Has(Receiver->Battery3V, vfhStateBatteryLow));
    connection->Free();
    EXPECT_EQ(Controller->ConnectionJob(), nullptr);
}

TEST_F(CarvexConnection, AReceiverOfAnotherTypeEndsTheConnection)
{
    for (const bool udp : {false, true}) {
        SCOPED_TRACE(udp ? "udp" : "serial");
        // Each pass replaces the line with one whose receiver answers with the Vossic type id,
        // while the controller still serves the model the other tests use. The mismatch is thus
        // the reason the connection ends.
        Line = std::make_unique<TSimulatedCarvexLine>(VfhVossicTypeId);
        Line->Start();
        if (udp) Line->StartUdp();
        auto* connection = Job([&] {
            return udp ? TVfhCaCarvexIOJobConnection::CreateUdp(Controller.get(), Line->UdpPort(), 0,
                                                                VfhIPv4Address(127, 0, 0, 1))
                       : TVfhCaCarvexIOJobConnection::CreateSerial(Controller.get(), Line->PortNumber());
        });
        EXPECT_EQ(End(connection), vfhTaskFailed);
        // The type has to be checked before the connection is announced: a connected notice
        // followed by a failure would let listeners start jobs against the wrong receiver.
        EXPECT_EQ(Note(connection, vfhNotifyConnected), nullptr);
        EXPECT_EQ(Controller->ConnectionJob(), nullptr);
    }
}

// This test stands outside the fixture because its model and line are built for another type id.
// It therefore sets up the diagnostic writer, the class registration and the pump itself, and must
// undo the global parts at its end.
TEST(CarvexVossic, TheVossicReceiverSharesTheJobs)
{
    SetJobDiagnosticWriter(&CarvexJobs::IgnoreDiagnostic);
    RegisterLocalConnectionClasses();
    TMainThreadPump pump;
    TCarvexModel model(VfhVossicTypeId);
    TSimulatedCarvexLine line(VfhVossicTypeId);
    line.Receiver.SetBridgeAccount(0x0261);
    line.Start();
    {
        // The inner scope destroys the controller, and with it the jobs' owner, before the manager
        // instance is freed and the line is stopped below.
        TVfhCaDeviceIOController controller(model.Client, model.Receiver);
        bool connected = false;
        // A negative start value means that nothing has finished yet; the wait after the settings
        // read ends on a result of 0 or more.
        std::int32_t end = -1;
        controller.OnNotify = [&](TVfhCaDeviceIOControllerJob*, std::uint8_t kind, const TVfhCaDeviceIONotifyValue& v) {
            if (kind == vfhNotifyConnected) connected = true;
            if (kind == vfhNotifyFinished) end = v.Number;
        };
        TVfhCaCarvexIOJobConnection::CreateSerial(&controller, line.PortNumber());
        EXPECT_TRUE(pump.PumpUntil([&] { return connected; }));
        // The connection is checked with EXPECT and a condition instead of ASSERT, since ASSERT
        // would return from the test at once and skip the cleanup after the scope, leaving the
        // diagnostic writer set for later tests.
        if (connected) {
            TVfhCaCarvexIOJobGetSettings::Create(&controller);
            EXPECT_TRUE(pump.PumpUntil([&] { return end >= 0; }, 30s));
            EXPECT_EQ(end, vfhTaskSucceeded);
            EXPECT_EQ(model.Receiver->Dialup->Account, 0x0261);
            // Bytes 1 and 2 of these requests carry the type id, low byte first. The same jobs
            // must put the Vossic id there; a Carvex request in the settings tests has 0x25, 0x00
            // in that place.
            for (const TBytes& r : line.Specific()) EXPECT_EQ(r[1] | r[2] << 8, VfhVossicTypeId);
        }
    }
    TVfhCaDeviceIOManager::FreeInstance();
    line.Stop();
    SetJobDiagnosticWriter(nullptr);
}

TEST_F(CarvexConnection, OverUdpTheReceiverIsReachedAtItsAddress)
{
    Line->StartUdp();
    auto* connection = Job([&] {
        return TVfhCaCarvexIOJobConnection::CreateUdp(Controller.get(), Line->UdpPort(), 0, VfhIPv4Address(127, 0, 0, 1));
    });
    ASSERT_TRUE(Pump.PumpUntil([&] { return Note(connection, vfhNotifyConnected) != nullptr; }));
    // The account is changed after the connection stands, so finding 0x0321 in the model shows
    // that the settings job itself fetched it over this connection.
    Line->Receiver.SetBridgeAccount(0x0321);
    ASSERT_EQ(End(Job([&] { return TVfhCaCarvexIOJobGetSettings::Create(Controller.get()); })), vfhTaskSucceeded);
    EXPECT_EQ(Receiver->Dialup->Account, 0x0321);
    connection->Free();
}

TEST_F(CarvexConnection, LineCardsFollowWhatTheReceiverReports)
{
    // Each entry is a pair of added or removed and the slot, so the checks near the end can count
    // arrivals and find removals whatever their order among the polls.
    std::vector<std::pair<bool, std::int32_t>> calls;
    Line->Receiver.SetCommunicator(4, 38, 0x0102);
    Line->Receiver.SetCommunicator(2, 0, 0);
    auto* connection = Job([&] { return TVfhCaCarvexIOJobConnection::CreateSerial(Controller.get(), Line->PortNumber()); });
    // The interval is shortened because the test waits for several poll rounds in turn.
    connection->LineCardPollInterval = 100;
    connection->OnLineCard = [&](bool added, std::int32_t slot) { calls.emplace_back(added, slot); };
    ASSERT_TRUE(Pump.PumpUntil([&] { return connection->Card(4) && connection->Card(2); }));
    TVfhCarvexCommunicator* card = connection->Card(4);
    EXPECT_EQ(card->Id, 4);
    EXPECT_EQ(card->Device, Receiver);
    EXPECT_EQ(card->TypeId, 38);
    // The version is waited for separately: a card may already stand in its slot before its
    // version is known.
    ASSERT_TRUE(Pump.PumpUntil([&] { return card->FirmwareVersion == 0x0102; }));
    // The card's own state report reaches it: level 20 is -73 dBm.
    ASSERT_TRUE(Pump.PumpUntil([&] { return card->Signal == -73; }));
    EXPECT_EQ(connection->Card(2)->TypeId, 0xFF0E);
    EXPECT_EQ(connection->Card(2)->Caption, "Неизвестная линейная карта");

    // A new version changes only the version.
    Line->Receiver.SetCommunicator(4, 38, 0x0103);
    ASSERT_TRUE(Pump.PumpUntil([&] { return card->FirmwareVersion == 0x0103; }));
    // The pointer must be the same: replacing the card for a version change would lose the object
    // that others refer to.
    EXPECT_EQ(connection->Card(4), card);

    // Another type in slot 4: the new card arrives before the old one has
    // gone, and must outlive the old one's end.
    Line->Receiver.SetCommunicator(4, 40, 0x0201);
    ASSERT_TRUE(Pump.PumpUntil([&] { return connection->Card(4) && connection->Card(4)->TypeId == 40; }));
    // Each poll round sends eight of these requests, so 24 more make three rounds. Checking at
    // once would miss a late end of the old card that clears the slot of the new one.
    const std::size_t seen = Line->Specific(0x0A).size();
    ASSERT_TRUE(Pump.PumpUntil([&] { return Line->Specific(0x0A).size() >= seen + 24; }));  // three more polls
    ASSERT_NE(connection->Card(4), nullptr);
    EXPECT_EQ(connection->Card(4)->TypeId, 40);
    EXPECT_TRUE(Client->ContainsInstance(connection->Card(4)));
    std::size_t inSlot4 = 0;
    // The comparison adds 1 for each card with Id 4. The map of slots could look right while the
    // replaced card still lay in the model, so the model itself is counted.
    for (auto* c : Cards(*this)) inSlot4 += c->Id == 4;
    EXPECT_EQ(inSlot4, 1u);

    // A card taken out is deleted.
    Line->Receiver.RemoveCommunicator(2);
    ASSERT_TRUE(Pump.PumpUntil([&] { return connection->Card(2) == nullptr; }));
    EXPECT_EQ(Cards(*this).size(), 1u);
    EXPECT_NE(std::find(calls.begin(), calls.end(), std::make_pair(false, 2)), calls.end());
    // Slot 4 was filled twice, first with type 38 and then with type 40. The version change from
    // 0x0102 to 0x0103 must not be reported as another arrival.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), std::make_pair(true, 4)), 2);

    // Disconnecting forgets the versions; the next connection takes the cards over.
    TVfhCarvexCommunicator* kept = connection->Card(4);
    // The version has to be known before the connection is freed; otherwise the zero expected
    // afterwards could be a version that had never arrived.
    ASSERT_TRUE(Pump.PumpUntil([&] { return kept->FirmwareVersion == 0x0201; }));
    connection->Free();
    EXPECT_EQ(kept->FirmwareVersion, 0);
    auto* again = Job([&] { return TVfhCaCarvexIOJobConnection::CreateSerial(Controller.get(), Line->PortNumber()); });
    again->LineCardPollInterval = 100;
    // The card is expected without a wait for a poll: the new connection finds it in the model by
    // its slot instead of creating a second one.
    EXPECT_EQ(again->Card(4), kept);
    ASSERT_TRUE(Pump.PumpUntil([&] { return kept->FirmwareVersion == 0x0201; }));
    EXPECT_EQ(Cards(*this).size(), 1u);
    again->Free();
}

TEST_F(CarvexConnection, TheLogIsReadFromThePositionTheNextReadResumesAt)
{
    auto record = &TSimulatedCarvex::LogRecord;
    for (std::uint8_t i = 0; i < 5; ++i) Line->Receiver.AddLogRecord(record(std::uint8_t(100 + i)));
    // Tag 15 is followed by the log position in four bytes, low byte first, here 5 after five
    // records. The job takes from it how far to read.
    Line->Receiver.SetStateReport({15, 5, 0, 0, 0});
    Connected();
    // The ids are gathered in a set, so the comparisons do not depend on the order in which events
    // enter the model. LogRecord's argument comes back as the event's id.
    auto events = [&] {
        std::set<std::uint32_t> ids;
        for (auto* e : All<TVfhEvent>()) ids.insert(e->Id);
        return ids;
    };

    auto* first = Job([&] { return TVfhCaDeviceIOControllerJobGetLog::Create<TVfhCaCarvexIOJobGetLog>(Controller.get(), 0); });
    ASSERT_EQ(End(first), vfhTaskSucceeded);
    EXPECT_EQ(LogPositions[first], 5u);
    // Events may reach the model after the job has reported its end, so their number is waited for
    // and not read at once.
    ASSERT_TRUE(Pump.PumpUntil([&] { return events().size() == 5; }));
    EXPECT_EQ(events(), (std::set<std::uint32_t>{100, 101, 102, 103, 104}));

    // An older receiver refuses the newer form; the next read starts where this one ended.
    Line->Receiver.OldLogOnly = true;
    for (std::uint8_t i = 5; i < 7; ++i) Line->Receiver.AddLogRecord(record(std::uint8_t(100 + i)));
    Line->Receiver.SetStateReport({15, 7, 0, 0, 0});
    // The count taken here separates the requests of the second read from those of the first.
    const std::size_t before = Line->Device.Requests().size();
    auto* next = Job([&] { return TVfhCaDeviceIOControllerJobGetLog::Create<TVfhCaCarvexIOJobGetLog>(Controller.get(), 5); });
    ASSERT_EQ(End(next), vfhTaskSucceeded);
    EXPECT_EQ(LogPositions[next], 7u);
    ASSERT_TRUE(Pump.PumpUntil([&] { return events().size() == 7; }));
    const auto all = Line->Device.Requests();
    std::vector<std::uint32_t> older;
    for (std::size_t i = before; i < all.size(); ++i)
        if (all[i][0] == 0x93) older.push_back(all[i][1]);
    // Byte 1 of the older request is the record to start from. Records 5 and 6 both arrive from
    // the single request for 5, and a 0 in the list would mean that the log was read again from
    // its beginning.
    EXPECT_EQ(older, std::vector<std::uint32_t>{5});

    // A state without a log position.
    Line->Receiver.SetStateReport({25});
    auto* none = Job([&] { return TVfhCaDeviceIOControllerJobGetLog::Create<TVfhCaCarvexIOJobGetLog>(Controller.get(), 7); });
    EXPECT_EQ(End(none), vfhTaskFailed);
    EXPECT_TRUE(Logged(none, "Cannot find log id"));
}

TEST_F(CarvexConnection, ReceiverFirmwareEndsTheConnectionOnSuccess)
{
    const auto file = MakeFirmwareFile();
    const TVfhNativeMdFirmware firmware(file.data(), file.size());
    Connected();
    // The last argument is the target: 127 is the receiver itself, whereas the line card test
    // below passes slot 6.
    auto* job = Job([&] { return TVfhCaCarvexIOJobFirmwareUpdate::Create(Controller.get(), 5, firmware, 127); });
    EXPECT_EQ(End(job), vfhTaskSucceeded);
    EXPECT_FALSE(Line->Receiver.FirmwarePieces().empty());
    // The connection goes away after the job has reported success, so its end has to be waited
    // for.
    ASSERT_TRUE(Pump.PumpUntil([&] { return Controller->ConnectionJob() == nullptr; }));
}

TEST_F(CarvexConnection, LineCardFirmwareRepeatsTheStartAndKeepsItsBlocksInsidePages)
{
    const auto file = MakeFirmwareFile(700);
    const TVfhNativeMdFirmware firmware(file.data(), file.size());
    Line->Receiver.StartRefusals = 2;
    Connected();
    auto* job = Job([&] { return TVfhCaCarvexIOJobFirmwareUpdate::Create(Controller.get(), 10, firmware, 6); });
    EXPECT_EQ(End(job), vfhTaskSucceeded);
    EXPECT_NE(Controller->ConnectionJob(), nullptr) << "a line card's update keeps the connection";
    // Two refused starts and the accepted one make three. Fewer would mean that the job gave up,
    // more that it started again after being accepted.
    EXPECT_EQ(Line->Receiver.CardFirmwareStarts(), 3);
    const auto pieces = Line->Receiver.CardFirmwarePieces();
    ASSERT_FALSE(pieces.empty());
    TBytes received;
    for (const auto& [address, data] : pieces) {
        ASSERT_FALSE(data.empty());
        // The first and last byte of a piece must lie in the same 64-byte page. Four bytes at
        // address 60 end at 63 and pass; five would end at 64, in the next page. The check for
        // empty data above keeps the last address from falling before the first.
        EXPECT_EQ(address / 64, (address + data.size() - 1) / 64) << address << " + " << data.size();
        const std::size_t at = address - pieces.front().first;
        // The buffer grows to the end of each piece, so a repeated piece simply overwrites itself,
        // and missing data shows up as a difference in content or length below.
        if (received.size() < at + data.size()) received.resize(at + data.size());
        std::copy(data.begin(), data.end(), received.begin() + long(at));
    }
    const auto& block = firmware.GetBlock(0).Data;
    EXPECT_EQ(received, TBytes(block.begin(), block.end()));
    const std::uint16_t crc = TVfcHashCrc16::Instance().Calculate(block.data(), std::uint32_t(block.size()));
    ASSERT_EQ(Line->Receiver.CardFirmwareChecks().size(), 1u);
    // The checksum covers the whole block, not the single pieces, and is sent once with its low
    // byte first.
    EXPECT_EQ(Line->Receiver.CardFirmwareChecks()[0], (TBytes{std::uint8_t(crc), std::uint8_t(crc >> 8)}));
    for (const TBytes& r : Line->Specific(0x19)) EXPECT_EQ(r[4], 6);
}

TEST_F(CarvexConnection, CallStatisticsSpanPagesAndSurviveALaterFailure)
{
    // Builds one 16-byte call record; unused bytes stay 0xFF. The phone number is packed two
    // characters a byte, high half first: B7, 90, 01 give "+7", "90", "01", and FF ends it, which
    // reads "+79001" below.
    auto call = [](std::uint8_t kind, std::uint8_t line) {
        TBytes r(16, 0xFF);
        r[0] = r[1] = r[2] = r[3] = 0;
        r[4] = line;
        r[5] = kind;
        r[6] = 30;
        r[7] = 0;
        r[8] = 0xB7;
        r[9] = 0x90;
        r[10] = 0x01;
        r[11] = 0xFF;
        return r;
    };
    // The kinds run 1, 2, 3, 1, 2 and the line byte equals the index, so a lost or swapped record
    // would be noticed.
    for (std::uint8_t i = 0; i < 5; ++i) Line->Receiver.AddCallRecord(call(std::uint8_t(1 + i % 3), i));
    Connected();
    std::vector<TVfhCarvexMcCallStatisticsRecord> got;
    int handed = 0;
    // The handler replaces the earlier records instead of adding to them, so got shows the last
    // table alone and handed tells how many tables were delivered.
    auto handler = [&](const TVfhCaCarvexIOJobCallStatisticsGet::TRecords& records) {
        got = records;
        ++handed;
    };
    ASSERT_EQ(End(Job([&] { return TVfhCaCarvexIOJobCallStatisticsGet::Create(Controller.get(), handler); })), vfhTaskSucceeded);
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(got[0].Kind, 1);
    EXPECT_EQ(got[4].Value8, 4);
    EXPECT_EQ(got[0].PhoneNumber, "+79001");

    Line->Receiver.PagesBeforeRefusal = 1;
    EXPECT_EQ(End(Job([&] { return TVfhCaCarvexIOJobCallStatisticsGet::Create(Controller.get(), handler); })), vfhTaskFailed);
    EXPECT_EQ(handed, 2);
    // A page holds two records, so five calls need three pages. With a refusal after the first
    // page the job fails, yet still hands over the two records it has.
    EXPECT_EQ(got.size(), 2u) << "the first page is still shown";
}

// A command confirmed once its line had dropped (a question answered, a file
// chosen) builds nothing: neither a task nor a dialog.
TEST_F(CarvexConnection, EveryJobRefusesWithoutAConnection)
{
    const auto file = MakeFirmwareFile();
    const TVfhNativeMdFirmware firmware(file.data(), file.size());
    const TVfhNativeSerial serial{1, 2, 3, 4, 5, 6};
    TVfcUrl url;
    ASSERT_TRUE(TVfcUrl::Parse("ftp://fw.host/x.bin", url));
    // The dialogs are counted before and after the refusals, so one already present in the client
    // does not matter.
    const std::size_t dialogs = Client->GetInstances(TVfpDialogFile::StaticClassInfo()).size();
    TVfhCaDeviceIOController* c = Controller.get();
    // Connected() has not been called, so each entry meets a controller without a connection. A
    // new job belongs in this list, under a name that identifies it when it fails.
    ExpectEachRefusedWithoutAConnection({
        {"read", [&] { TVfhCaCarvexIOJobGetSettings::Create(c); }},
        {"write", [&] { TVfhCaCarvexIOJobSetSettings::Create(c, true); }},
        {"firmware", [&] { TVfhCaCarvexIOJobFirmwareUpdate::Create(c, 5, firmware, 127); }},
        {"line card firmware", [&] { TVfhCaCarvexIOJobFirmwareUpdate::Create(c, 5, firmware, 3); }},
        {"call statistics", [&] { TVfhCaCarvexIOJobCallStatisticsGet::Create(c, nullptr); }},
        {"remote read", [&] { TVfhCaCarvexIOJobTransitEepromDownload::Create(c, 0x20, Client); }},
        {"remote read by serial", [&] { TVfhCaCarvexIOJobTransitEepromDownload::CreateBySerial(c, serial, 0x20, Client); }},
        {"remote write", [&] { TVfhCaCarvexIOJobTransitEepromUpload::Create(c, 0x20, Client); }},
        {"remote write by serial", [&] { TVfhCaCarvexIOJobTransitEepromUpload::CreateBySerial(c, serial, Client); }},
        {"remote firmware", [&] { TVfhCaCarvexIOJobTransitFirmwareUpdate::Create(c, 0, 1, url, 0x20); }},
        {"remote firmware by serial",
         [&] { TVfhCaCarvexIOJobTransitFirmwareUpdate::CreateBySerial(c, 0, 1, url, serial); }},
    });
    EXPECT_EQ(Client->GetInstances(TVfpDialogFile::StaticClassInfo()).size(), dialogs) << "a dialog was opened";
}

TEST(CarvexCallStatisticsEmpty, AReceiverWithoutCallsGivesAnEmptyTable)
{
    // In the fixture's own terms: no records, one page, an empty table.
    TSimulatedCarvex receiver;
    const auto reply = receiver.Respond({0xC0, 2, 0x7F});
    ASSERT_TRUE(reply);
    // The reply gives one page, the 0x7F of the request and a record count of 0. An empty table
    // thus still has a page, which lets the reading job end normally.
    EXPECT_EQ(*reply, (TBytes{0xC1, 1, 0x7F, 0}));
}

} // namespace
} // namespace Vek::Testing
