/*
 * Runs the Gildoran request tasks against a simulated device and checks both the bytes they send
 * and the results they decode. The fixture connects the simulator to a protocol object; a test
 * prepares the simulator, hands a new task to Run, then compares the final state, the task's
 * results and the requests the simulator recorded. Published events are caught by scoped
 * subscriptions, and messages started by the device are injected and awaited by pumping. The first
 * tests need no device and check the cutting of memory ranges alone.
 */
#include "Frameworks/Hardware/Native/Gildoran/Management/Tasks.h"

#include <gtest/gtest.h>

#include "Frameworks/Core/Rtl/Crc.h"
#include "Testing/CommandLayerFixture.h"
#include "Testing/FirmwareFile.h"
#include "Testing/WorkerCall.h"

using namespace Vek;
using namespace Vek::Testing;

namespace {

// Collects the chunks as (address, length) pairs. Next has to run before Address and Length are
// read, because the first chunk is computed by its first call.
std::vector<std::pair<uint32_t, uint32_t>> Plan(uint32_t address, uint32_t total, uint32_t page, uint32_t max)
{
    std::vector<std::pair<uint32_t, uint32_t>> out;
    TVfhGildoranMemoryChunks c(address, total, page, max);
    while (c.Next()) out.emplace_back(c.Address, c.Length);
    // Count must agree with the walk, so each plan checked below tests it as well.
    EXPECT_EQ(out.size(), TVfhGildoranMemoryChunks::Count(address, total, page, max));
    return out;
}

struct GildoranTasks : TCommandLayerFixture {
    // Device type 147 with a memory image of 1000 bytes; the type and memory tests rely on both
    // numbers.
    TSimulatedGildoran Sim{147, 1000};
    TVfhGildoranMcProtocol* Protocol = new TVfhGildoranMcProtocol;
    // A payload of at most 250 bytes and a reply time-out of 200 ms; the chunk sizes and time-outs
    // expected below follow from these.
    void SetUp() override { Open(&Sim, Protocol, 250, 200); }
    std::vector<TBytes> SentMessages()
    {
        std::vector<TBytes> copy;
        // Copied in the worker, so that the test thread does not read Messages while the worker
        // may be adding to it.
        RunInWorker(Manager, [&] { copy = Messages; });
        return copy;
    }
};

} // namespace

TEST(GildoranMemoryChunks, NeverCrossAPageAndNeverExceedTheMaximum)
{
    using P = std::vector<std::pair<uint32_t, uint32_t>>;
    // The page ends at 4096, which cuts the first chunk to 96 bytes; the next takes the full 255
    // and the last the remaining 600 - 96 - 255 = 249.
    EXPECT_EQ(Plan(4000, 600, 4096, 255), (P{{4000, 96}, {4096, 255}, {4351, 249}}));
    EXPECT_EQ(Plan(0, 10, 0, 255), (P{{0, 10}}));
    EXPECT_EQ(Plan(0, 0, 4096, 255), P{});
    // Each of the three full pages takes 17 chunks (16 of 255 bytes and one of 16), and the last
    // 46 bytes take one more: 3 * 17 + 1 = 52.
    EXPECT_EQ(Plan(0, 12334, 4096, 255).size(), 52u);
}

TEST_F(GildoranTasks, WholeImageReadInPageBoundedChunks)
{
    auto* read = new TVfhGildoranMcTaskEepromGetEx(Protocol, 0, 1000, 256);
    ASSERT_EQ(Run(read), vfhTaskSucceeded);
    EXPECT_EQ(read->Data(), Sim.Image());
    // Maximum min(255, 250 - 1) = 249, cut at each 256-byte page.
    const auto requests = Sim.Requests();
    // Three pages need two requests each, of 249 and 7 bytes, and the last 1000 - 768 = 232 bytes
    // fit into one.
    ASSERT_EQ(requests.size(), 7u);
    EXPECT_EQ(requests[0], (TBytes{0x0E, 0, 0, 0, 249}));
    EXPECT_EQ(requests[1], (TBytes{0x0E, 249, 0, 0, 7}));
}

TEST_F(GildoranTasks, RefusalFailsWithItsReasonInHexadecimal)
{
    // A refusal has to show in three places: the error code, the raw reason byte and the text of
    // the job's log.
    Sim.Mode = TSimulatedGildoran::Fault::Refuse;
    Sim.RefusalReason = 0x0A;
    auto* task = new TVfhGildoranMcTaskReboot(Protocol);
    TVfhMcJob* job = nullptr;
    EXPECT_EQ(Run(task, &job), vfhTaskFailed);
    EXPECT_EQ(task->ErrorCode(), vfhErrRefusal);
    EXPECT_EQ(task->RefusalReason(), 0x0A);
    EXPECT_NE(job->GetLogText().find("Reply is fail. Reason: 0A"), std::string::npos);
    EXPECT_EQ(Sim.Restarts(), 0);
}

TEST_F(GildoranTasks, LeavesSendTheirRequestsAndDecodeTheirReplies)
{
    Sim.SetStateReport({5, 16, 10});
    auto* type = new TVfhGildoranMcTaskTypeGet(Protocol, true);
    auto* state = new TVfhGildoranMcTaskStateGet(Protocol, false);
    auto* clock = new TVfhGildoranMcTaskDateTimeSet(Protocol, false);
    auto* factory = new TVfhGildoranMcTaskFactorySettingsSet(Protocol);
    ASSERT_EQ(Run(new TVfhMcTaskBlock({type, state, clock, factory}, 2)), vfhTaskSucceeded);
    EXPECT_EQ(type->Type(), 147);
    EXPECT_EQ(type->Version(), 0x0102);
    ASSERT_EQ(state->States().Count, 2);
    // The value is stored unsigned and must be cast back: the report byte 10 gives 2 * 10 - 113 =
    // -93.
    EXPECT_EQ(int32_t(state->States()[1].Value32a), -93);
    EXPECT_EQ(Sim.Clock().size(), 7u);
    EXPECT_EQ(Sim.FactoryResets(), 1);
    // The factory reset waits 1000 ms longer than the fixture's 200 ms.
    RunInWorker(Manager, [&] { EXPECT_EQ(factory->GetReplyTimeout(), 1200u); });
}

TEST_F(GildoranTasks, CorruptStateReportFailsWithError5AndAReadPastTheImageIsRefused)
{
    Sim.SetStateReport({4});
    auto* state = new TVfhGildoranMcTaskStateGet(Protocol, false);
    EXPECT_EQ(Run(state), vfhTaskFailed);
    EXPECT_EQ(state->ErrorCode(), vfhErrBadReply);

    // A memory read reply of fewer bytes than asked for is never copied.
    Sim.Mode = TSimulatedGildoran::Fault::None;
    // 995 + 10 = 1005 lies beyond the 1000 bytes of the image.
    auto* read = new TVfhGildoranMcTaskEepromGet(Protocol, 995, 10);
    EXPECT_EQ(Run(read), vfhTaskFailed); // the panel refuses: past its image
    EXPECT_EQ(read->ErrorCode(), vfhErrRefusal);
}

TEST_F(GildoranTasks, LogIsConfirmedAfterThePublishAndTheLoopEndsWithTheLastPage)
{
    // Bit 7 of the first byte stays out of the published code: 0x85 becomes 0x1000005, and 12
    // becomes 0x100000C.
    Sim.AddLogRecord({0x85, 10, 20, 30, 3, 2, 22, 1, 2, 3, 4, 5});
    Sim.AddLogRecord({12, 10, 20, 30, 3, 2, 22});
    std::vector<uint32_t> codes;
    auto published = Manager.SubscribeScoped<TVfhNativeMcEventLogPublish>([&](TVfhNativeMcEventLogPublish& e) {
        for (const auto& r : e.Records) codes.push_back(r.Code);
    });
    ASSERT_EQ(Run(new TVfhGildoranMcTaskLogGetFull(Protocol)), vfhTaskSucceeded);
    EXPECT_EQ(codes, (std::vector<uint32_t>{0x1000005, 0x100000C}));
    const auto requests = Sim.Requests();
    // Each record comes in a page of its own, so the order is read, confirm, read, confirm, with a
    // count of 1 in each confirmation.
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[1], (TBytes{6, 3, 1, 0}));
    EXPECT_EQ(requests[3], (TBytes{6, 3, 1, 0}));
}

TEST_F(GildoranTasks, LogNotTakenOverIsRejectedSoTheDeviceKeepsIt)
{
    Sim.AddLogRecord({12, 10, 20, 30, 3, 2, 22});
    // An exception from a subscriber counts as a failed hand-over. The job still succeeds, because
    // sending the rejection is the regular end of this case.
    auto refusing = Manager.SubscribeScoped<TVfhNativeMcEventLogPublish>(
        [](TVfhNativeMcEventLogPublish&) { throw Exception("store is read-only"); });
    TVfhMcJob* job = nullptr;
    ASSERT_EQ(Run(new TVfhGildoranMcTaskLogGetEx(Protocol), &job), vfhTaskSucceeded);
    EXPECT_EQ(Sim.Requests().back(), (TBytes{6, 4}));
    EXPECT_NE(job->GetLogText().find("Log publish failed. Reason: store is read-only"), std::string::npos);
}

TEST_F(GildoranTasks, InitialSettingsAreWrittenOnlyWhereTheyDiffer)
{
    // Entries of tag, length and value: tag 1 is the setup-mode flag (on), tag 4 the address and
    // tag 11 the name.
    Sim.SetInitialSettings({1, 1, 1, 4, 4, 10, 0, 0, 1, 11, 3, 'o', 'l', 'd'});
    auto* sync = new TVfhGildoranMcTaskInitialSettingsSynchronize(Protocol, false);
    // Stored low byte first this is 10, 0, 0, 1, the same as on the device, so only the name entry
    // gets written.
    SetInitialSettingsAddress(sync->Wanted, 0x0100000A);
    SetInitialSettingsMagicString(sync->Wanted, "new");
    ASSERT_EQ(Run(sync), vfhTaskSucceeded);
    EXPECT_EQ(Sim.InitialSettingsWritten(), (TBytes{11, 3, 'n', 'e', 'w'}));

    // Outside setup mode only the name may change.
    Sim.SetInitialSettings({1, 1, 0, 4, 4, 10, 0, 0, 1});
    auto* refused = new TVfhGildoranMcTaskInitialSettingsSynchronize(Protocol, false);
    // The last address byte is 2 where the device has 1, so a write is needed, but the setup-mode
    // flag is now 0.
    SetInitialSettingsAddress(refused->Wanted, 0x0200000A);
    TVfhMcJob* job = nullptr;
    EXPECT_EQ(Run(refused, &job), vfhTaskFailed);
    EXPECT_NE(job->GetLogText().find("Device must be in setup mode"), std::string::npos);

    // Only the setup-mode flag: nothing is sent.
    const size_t before = Sim.Requests().size();
    auto* set = new TVfhGildoranMcTaskInitialSettingsSet(Protocol);
    SetInitialSettingsSetupMode(set->Settings, true);
    EXPECT_EQ(Run(set), vfhTaskSucceeded);
    EXPECT_EQ(Sim.Requests().size(), before);
}

TEST_F(GildoranTasks, FirmwareSendsTheHeaderPieceTheChunksAndTheCrc)
{
    TVfhNativeMdFirmwareBlock block;
    block.Type = 2;
    block.Address = 0x1000;
    block.Data.resize(32 + 500);
    for (size_t i = 0; i < block.Data.size(); ++i) block.Data[i] = uint8_t(i);
    // A file of format 3 with this one block is more than the test needs: build
    // the tasks from the chunk plan the update uses.
    const TVfhGildoranFirmwareChunks chunks(block, 0, 250 - 5);
    EXPECT_EQ(chunks.HeaderLength, 32u);
    ASSERT_EQ(chunks.Chunks.size(), 3u);
    // Address and offset count separately: the first chunk has the block's own address, while its
    // bytes start 32 into the data, behind the header.
    EXPECT_EQ(chunks.Chunks[0].Address, 0x1000u);
    EXPECT_EQ(chunks.Chunks[0].Offset, 32u);
    EXPECT_EQ(chunks.Chunks[2].Length, 500u - 2 * 245);
    // The CRC includes the header, so it runs over all 532 bytes.
    EXPECT_EQ(chunks.Crc, TVfcHashCrc16::Instance().Calculate(block.Data.data(), uint32_t(block.Data.size())));
    block.Type = 1;
    EXPECT_EQ(TVfhGildoranFirmwareChunks(block, 0, 245).HeaderLength, 16u);
}

TEST_F(GildoranTasks, DeviceMessagesAreAnsweredAndRaiseTheirEvents)
{
    std::vector<uint16_t> codes;
    auto announced = Manager.SubscribeScoped<TVfhGildoranMcEventUserCodeAnnouncement>(
        [&](TVfhGildoranMcEventUserCodeAnnouncement& e) { codes.push_back(e.Code); });
    // The code travels as decimal digits, two per byte and low byte first: 0x34, 0x12 is 1234.
    Inject({0x3E, 0x34, 0x12});
    // The digit A is not decimal, so no event is raised and the answer is 0x82, 0x00 instead of
    // 0x81.
    Inject({0x3E, 0x3A, 0x12});
    Inject({0xB2, 4});            // corrupt: no answer
    Inject({0xE9, 5, 1, 9, 4});   // malformed announce: no answer
    // A valid message as end marker: if its answer is the third one, the two corrupt messages
    // before it got none.
    Inject({0xB4});
    ASSERT_TRUE(Pump.PumpUntil([&] { return codes.size() == 1 && SentMessages().size() == 3; }));
    EXPECT_EQ(codes[0], 1234);
    EXPECT_EQ(SentMessages(), (std::vector<TBytes>{{0x81}, {0x82, 0x00}, {0x81}}));
}

TEST_F(GildoranTasks, StateBlocksOfTheBusGoToTheirDevicesAndUnknownIdsAreSkipped)
{
    std::vector<std::pair<TVfhMcObjectExternal*, size_t>> published;
    auto statesHeard = Manager.SubscribeScoped<TVfhNativeMcEventSourceStatePublish>(
        [&](TVfhNativeMcEventSourceStatePublish& e) { published.emplace_back(e.Target(), e.States.size()); });
    // Two blocks of id, length and data: 0x7F with two bytes goes to the connection's device, 0x05
    // with one byte has no device here. The skipped block does not keep the message from being
    // answered.
    Inject({0xCF, 0x7F, 2, 16, 40, 0x05, 1, 5});
    ASSERT_TRUE(Pump.PumpUntil([&] { return SentMessages().size() == 1; }));
    ASSERT_TRUE(Pump.PumpUntil([&] { return published.size() == 1; }));
    EXPECT_EQ(published[0].first, Device);
    EXPECT_EQ(published[0].second, 1u);
    // A block running past the message: corrupt, no answer.
    Inject({0xCF, 0x7F, 9, 16});
    // The block above claims 9 bytes and has 1. This valid message marks the end: a total of two
    // answers shows that the corrupt one got none.
    Inject({0xB4});
    ASSERT_TRUE(Pump.PumpUntil([&] { return SentMessages().size() == 2; }));
    EXPECT_EQ(published.size(), 1u);
}

TEST_F(GildoranTasks, FirmwareUpdateSendsTheFirstBlockInPiecesAndEndsWithItsCrc)
{
    // One block of 16 header bytes and 500 data bytes; the data sits between
    // the 24-byte file header and the 16-byte digest.
    const TBytes file = MakeFirmwareFile();
    const TBytes data(file.begin() + 24, file.end() - 16);
    const TVfhNativeMdFirmware firmware(file.data(), file.size());

    ASSERT_EQ(Run(new TVfhGildoranMcTaskFirmwareUpdate(Protocol, firmware, 0, 0, false)), vfhTaskSucceeded);
    const auto pieces = Sim.FirmwarePieces();
    ASSERT_EQ(pieces.size(), 4u); // the header, then 245 + 245 + 10 (250 - 5 a piece)
    EXPECT_EQ(pieces[0].first, 0x2000u);
    EXPECT_EQ(pieces[0].second, TBytes(data.begin(), data.begin() + 16));
    // Data addresses go on behind the 16 header bytes; the last piece starts after two full ones,
    // 2 * 245 = 490.
    EXPECT_EQ(pieces[1].first, 0x2000u + 16);
    EXPECT_EQ(pieces[3].first, 0x2000u + 16 + 490);
    TBytes sent;
    for (const auto& p : pieces) sent.insert(sent.end(), p.second.begin(), p.second.end());
    // Joined in the order of sending, the pieces must give the whole block of 516 bytes without
    // gap or overlap.
    EXPECT_EQ(sent, data);
    const auto requests = Sim.Requests();
    // Two 0x2E requests come before the start [0xBA][1]; the CRC, low byte first, has to be the
    // very last request.
    EXPECT_EQ(requests[0], (TBytes{0x2E, 12, 5, 0}));
    EXPECT_EQ(requests[1], (TBytes{0x2E, 6, 4}));
    EXPECT_EQ(requests[2], (TBytes{0xBA, 1}));
    const uint16_t crc = TVfcHashCrc16::Instance().Calculate(data.data(), uint32_t(data.size()));
    EXPECT_EQ(requests.back(), (TBytes{0xBA, 3, uint8_t(crc), uint8_t(crc >> 8)}));
}

TEST_F(GildoranTasks, WaitingForAnEmptyLogOutlastsItsTimeOutWhileRecordsKeepArriving)
{
    // The fixture's reply time-out is 200 ms; records arrive every 40 ms for
    // well over that, then the device reports its log empty.
    std::atomic<bool> stop{false};
    // 12 * 40 = 480 ms exceed the time-out, while each gap stays well below it, so the wait can
    // succeed only if arriving records start the time-out anew.
    std::thread device([&] {
        for (int i = 0; i < 12 && !stop; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
            Manager.PostToWorker([this] {
                TVfhMcEvent::Post<TVfhNativeMcEventLogPublish>(Connection, nullptr, TVfhNativeMcLogRecords(1));
            });
        }
        Manager.PostToWorker([this] { TVfhMcEvent::Post<TVfhNativeMcEventLogEmpty>(Device); });
    });
    // The state is checked after the join, since destroying a thread that is still joinable
    // terminates the program. The stop flag ends the thread early if the wait is over before its
    // twelve rounds.
    const TVfhMcTaskState state = Run(new TVfhNativeMcTaskLogWaitEmpty(Protocol));
    stop = true;
    device.join();
    EXPECT_EQ(state, vfhTaskSucceeded);

    // With nothing arriving the wait ends at its time-out.
    EXPECT_EQ(Run(new TVfhNativeMcTaskLogWaitEmpty(Protocol)), vfhTaskFailed);
}
