/*
 * Checks the Carvex tasks and decoders against a simulated receiver. The fixture tests open the
 * simulator with a payload limit, run a task to its end and then compare its outcome, the
 * simulator's contents or the requests it recorded. The plain tests hand fixed byte arrays or
 * lists to static functions such as Merge, Plan and DecodeStateReply and need no connection.
 * Published events arrive through the pump, so a test subscribes before the task runs and pumps
 * until the expected count is there. What a test sets in the simulator stays for its later steps,
 * which often change a single value.
 */
#include "Frameworks/Hardware/Native/Carvex/Management/Tasks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>

#include "Frameworks/Core/Rtl/ByteOrder.h"
#include "Testing/CommandLayerFixture.h"
#include "Testing/SimulatedCarvex.h"

using namespace Vek;
using namespace Vek::Testing;

namespace {

// Everything but the number keeps its default, so two accounts made here with the same number
// count as equal when lists are merged.
TVfhCarvexMdAccount Account(uint16_t number)
{
    TVfhCarvexMdAccount a;
    a.Number = number;
    return a;
}

struct CarvexTasks : TCommandLayerFixture {
    TSimulatedCarvex Sim;
    TVfhCarvexMcProtocol* Protocol = new TVfhCarvexMcProtocol;
    // Has to come before the first Run. The payload limit decides how requests are split: 240
    // allows 228 image bytes in a transit write, and 110 allows four full-length phone numbers in
    // a request.
    void OpenWith(uint32_t maxPayload) { Open(&Sim, Protocol, maxPayload, 200); }

    // Selects recorded requests by the sub-command at offset 3 behind a leading 0x91. The size
    // test comes first so that a shorter request is skipped and not read past its end. The account
    // test reads the payload of such a request from offset 6.
    std::vector<TBytes> RequestsOf(uint8_t sub)
    {
        std::vector<TBytes> out;
        for (const TBytes& r : Sim.Requests())
            if (r.size() >= 4 && r[0] == 0x91 && r[3] == sub) out.push_back(r);
        return out;
    }
};

// A receiver whose specific replies name another device type than the one
// asked for.
class TMisnamingCarvex : public TSimulatedCarvex {
public:
    // Switched between two runs on one connection, so the same request meets first altered and
    // then correct replies. Being atomic, the switch is well defined even if replies are built on
    // another thread.
    std::atomic<bool> Misname{false};

protected:
    // Lets the base simulator answer and flips only the lowest bit of byte 1, the device type, so
    // that 0x25 would become 0x24. The rest of the reply stays valid, which leaves the type as the
    // one reason not to take it.
    std::optional<TBytes> AnswerSpecific(const TBytes& request) override
    {
        std::optional<TBytes> reply = TSimulatedCarvex::AnswerSpecific(request);
        if (reply && Misname && reply->size() >= 4 && (*reply)[0] == 0x92) (*reply)[1] ^= 0x01;
        return reply;
    }
};

struct CarvexMisnamed : TCommandLayerFixture {
    TMisnamingCarvex Sim;
    TVfhCarvexMcProtocol* Protocol = new TVfhCarvexMcProtocol;
};

} // namespace

// A specific reply is taken only from the device type the request was for:
// one naming another type is no answer, and the request times out.
TEST_F(CarvexMisnamed, ASpecificReplyNamingAnotherDeviceTypeIsNotTaken)
{
    Open(&Sim, Protocol, 250, 100);
    Sim.Misname = true;
    auto* misnamed = new TVfhCarvexMcTaskBridgeAccountGet(Protocol);
    EXPECT_EQ(Run(misnamed), vfhTaskFailed);
    EXPECT_EQ(misnamed->ErrorCode(), vfhErrTimeout);
    // The same request now succeeds, which ties the timeout to the type byte and shows that the
    // connection is still usable after replies that were not taken.
    Sim.Misname = false;
    EXPECT_EQ(Run(new TVfhCarvexMcTaskBridgeAccountGet(Protocol)), vfhTaskSucceeded);
}

// The first list is what the device holds, the second what is wanted. Account 1 is only in the
// first and is deleted, 2 is only in the second and is added, 3 is equal and left alone. Account 5
// is in both with a different text, so it is written again without being deleted first.
TEST(CarvexAccounts, MergeDeletesTheUnwantedAndAddsTheMissingOrChanged)
{
    TVfhCarvexMdAccount changed = Account(5);
    changed.SetText1("shop");
    std::vector<uint16_t> deletions;
    std::vector<TVfhCarvexMdAccount> additions;
    TVfhCarvexMcTaskAccountSynchronize::Merge({Account(3), Account(1), Account(5)}, {Account(3), Account(2), changed},
                                              deletions, additions);
    EXPECT_EQ(deletions, (std::vector<uint16_t>{1}));
    ASSERT_EQ(additions.size(), 2u);
    EXPECT_EQ(additions[0].Number, 2);
    EXPECT_EQ(additions[1].Number, 5);
}

TEST(CarvexRecords, PhoneNumbersAreCutAndEventMessagesDecoded)
{
    // A number keeps its first 20 characters, here the plus sign and 19 digits.
    EXPECT_EQ(MakePhoneNumber("+7123456789012345678901234").ToString(), "+7123456789012345678");

    TBytes record(20, 0);
    record[0] = 2;    // line
    record[1] = 7;    // channel kind 7 -> 2
    record[2] = 0x34; // account 0x1234
    record[3] = 0x12;
    record[5] = 0x36; // event type "6"
    record[6] = 0x05; // event value 5
    record[8] = 0x0A;
    record[16] = 9; // index
    TVfhNativeMcLogRecord r;
    TVfhCarvexMcProtocol::DecodeEventRecord(record.data(), r, nullptr, false);
    // Type 0x36 with value 5 has a code of its own, 0x3000000 + 5. Type 0x41 further down has none
    // and gets 0x2000000 + 0x41 * 256 = 0x2004100, in which the value byte plays no part.
    EXPECT_EQ(r.Code, 0x3000005u);
    EXPECT_EQ(r.Value1, 0x1234);
    EXPECT_EQ(r.Value4, 2);
    EXPECT_EQ(r.Value2000, 2);
    EXPECT_EQ(r.Value20, 0x0A);
    EXPECT_EQ(r.Value40, 9u);
    record[5] = 0x41;
    TVfhCarvexMcProtocol::DecodeEventRecord(record.data(), r, nullptr, false);
    EXPECT_EQ(r.Code, 0x2000000u + 0x41 * 256);
    // With the last argument true, an event without a code of its own gets no generic one. As r
    // still holds the code of the call before, the decoder has to write the 0 itself.
    TVfhCarvexMcProtocol::DecodeEventRecord(record.data(), r, nullptr, true);
    EXPECT_EQ(r.Code, 0u);
}

TEST(CarvexState, ReceiverAndSlotRepliesAndGarbledItems)
{
    auto states = TVfhNativeMcSourceStateArray::InitCapacity16();
    // Byte 4 names whom the reply is about: 0x7F for the receiver itself, otherwise a slot such as
    // 4 below. The same number is passed to the decoder.
    const TBytes self{0x92, 37, 0, 0x11, 0x7F, 0, 2, 0b00011011, 0};
    ASSERT_TRUE(TVfhCarvexMcProtocol::DecodeStateReply(self.data(), uint32_t(self.size()), 0x7F, states));
    ASSERT_EQ(states.Count, 4);
    EXPECT_TRUE(states[0].HasState(7));
    EXPECT_TRUE(states[1].HasState(8));
    EXPECT_TRUE(states[2].HasState(6));
    EXPECT_TRUE(states[3].HasState(8));
    // Emptied so that the count checked next speaks for the slot reply alone.
    states.Clear();
    const TBytes slot{0x92, 37, 0, 0x11, 4, 0, 1, 0, 0, 16, 31, 17};
    ASSERT_TRUE(TVfhCarvexMcProtocol::DecodeStateReply(slot.data(), uint32_t(slot.size()), 4, states));
    ASSERT_EQ(states.Count, 1);
    EXPECT_TRUE(states[0].HasState(9));
    EXPECT_TRUE(states[0].HasState(10));
    // Value32a can carry a negative number, here -51, and is therefore compared through a signed
    // cast.
    EXPECT_EQ(int32_t(states[0].Value32a), -51);
    // The first of these stops right after the 16 that is followed by further bytes in the whole
    // reply above. Each of the three must be refused by the return value.
    for (const TBytes& bad : {TBytes{0x92, 37, 0, 0x11, 4, 0, 1, 0, 0, 16}, TBytes{0x92, 37, 0, 0x11, 4, 0, 1, 0, 0, 9},
                              TBytes{0x92, 37, 0, 0x11, 4, 0, 2, 0, 0}})
        EXPECT_FALSE(TVfhCarvexMcProtocol::DecodeStateReply(bad.data(), uint32_t(bad.size()), 4, states));
}

TEST(CarvexTransitTask, ChangedRangesOnlyWhenTheDeviceHoldsTheOldImage)
{
    TBytes oldImage(600, 0);
    TBytes newImage = oldImage;
    newImage[10] = 1;
    newImage[11] = 1;
    for (int i = 300; i < 560; ++i) newImage[i] = 2;
    using P = std::vector<std::pair<uint32_t, uint32_t>>;
    // The device holds the old image, so only the differences go out. Bytes 10 and 11 form one
    // write, and the 260 changed bytes from 300 on are split at the limit of 228 into 228 and 32.
    EXPECT_EQ(TVfhCarvexMcTaskTransitEepromSetEx2::Plan(oldImage, newImage, 0, true, 0, 228),
              (P{{10, 2}, {300, 228}, {528, 32}}));
    // Without the old image in the device all 600 bytes are written. The 256 also keeps a write
    // from crossing a multiple of 256, so the first two pages go as 228 + 28 each and the
    // remaining 88 bytes from 512 on fit into one write.
    EXPECT_EQ(TVfhCarvexMcTaskTransitEepromSetEx2::Plan(oldImage, newImage, 0, false, 256, 228),
              (P{{0, 228}, {228, 28}, {256, 228}, {484, 28}, {512, 88}}));
}

TEST_F(CarvexTasks, AccountsAreSynchronizedByDifference)
{
    OpenWith(240);
    Sim.SetAccounts({1, 3});
    auto* sync = new TVfhCarvexMcTaskAccountSynchronize(Protocol, {Account(2), Account(3)});
    ASSERT_EQ(Run(sync), vfhTaskSucceeded);
    EXPECT_EQ(Sim.AccountNumbers(), (std::vector<uint16_t>{2, 3}));
    const auto deletes = RequestsOf(0x21);
    ASSERT_EQ(deletes.size(), 1u);
    // Account 1 is the one not wanted any more; its number follows the six header bytes with the
    // low byte first.
    EXPECT_EQ(TBytes(deletes[0].begin() + 6, deletes[0].end()), (TBytes{1, 0}));
    const auto adds = RequestsOf(0x37);
    ASSERT_EQ(adds.size(), 1u);
    // An account with nothing set but its number takes 13 bytes after the header. A single record
    // in a single request shows that account 3, already equal in the device, was not sent again.
    EXPECT_EQ(adds[0].size(), 6u + 13);
    EXPECT_EQ(LoadLE16(adds[0].data() + 6), 2);
}

TEST_F(CarvexTasks, EveryPhoneNumberIsWrittenEvenWhenFewerFitThanTheNaivePlanSays)
{
    // 110 bytes: a plan of (max - 5) / 21 = 5 numbers per request would
    // expect one more than the 4 that fit, and drop the last two.
    OpenWith(110);
    std::vector<TVfhCarvexMdPhoneNumber> numbers;
    std::vector<std::string> texts;
    for (int i = 0; i < 10; ++i) {
        // Twenty characters is the longest number kept, so every entry takes 21 bytes with its
        // length, the hardest case for the split. The digit differs from number to number, so a
        // lost or swapped one shows in the comparison.
        texts.push_back(std::string(19, char('0' + i)) + "#");
        numbers.push_back(MakePhoneNumber(texts.back()));
    }
    auto* set = new TVfhCarvexMcTaskBridgeOutgoingPhoneNumberSetEx(Protocol, numbers);
    // Ten numbers at four a request make three requests, of 4, 4 and 2.
    EXPECT_EQ(set->Count(), 3);
    ASSERT_EQ(Run(set), vfhTaskSucceeded);
    EXPECT_EQ(Sim.PhoneNumbers(), texts);
    for (size_t size : Sim.PhoneNumberRequestSizes()) EXPECT_LE(size, 110u);
}

TEST_F(CarvexTasks, PhoneNumbersAreRewrittenOnlyInSetupMode)
{
    OpenWith(240);
    Sim.SetPhoneNumbers({"111", "222", "333", "444"});
    Sim.SetInitialSettings({1, 1, 1});
    auto* settings = new TVfhGildoranMcTaskInitialSettingsGet(Protocol);
    // The synchronizing task is handed the settings task and goes by what that one has read, so
    // the settings task stands before it in the block.
    auto* sync = new TVfhCarvexMcTaskBridgeOutgoingPhoneNumberSynchronize(
        Protocol, {MakePhoneNumber("555"), MakePhoneNumber("666")}, settings);
    ASSERT_EQ(Run(new TVfhMcTaskBlock({settings, sync}, 2)), vfhTaskSucceeded);
    // Four old numbers give way to two new ones, so the surplus entries have to be gone as well.
    EXPECT_EQ(Sim.PhoneNumbers(), (std::vector<std::string>{"555", "666"}));

    // Only the third setting differs from the first run; with it at 0 the receiver is not in setup
    // mode.
    Sim.SetInitialSettings({1, 1, 0});
    auto* settings2 = new TVfhGildoranMcTaskInitialSettingsGet(Protocol);
    auto* sync2 = new TVfhCarvexMcTaskBridgeOutgoingPhoneNumberSynchronize(Protocol, {MakePhoneNumber("777")}, settings2);
    TVfhMcJob* job = nullptr;
    EXPECT_EQ(Run(new TVfhMcTaskBlock({settings2, sync2}, 2), &job), vfhTaskFailed);
    EXPECT_NE(job->GetLogText().find("Device must be in setup mode"), std::string::npos);
    // The numbers of the first run are still there, so the refusal came before anything was erased
    // or written.
    EXPECT_EQ(Sim.PhoneNumbers(), (std::vector<std::string>{"555", "666"}));
}

TEST_F(CarvexTasks, TransitDownloadReadsTheRemoteImageOrRefusesAnUnknownType)
{
    OpenWith(240);
    TBytes image(2728);
    // The pattern repeats only after 256 bytes, because 13 is odd. A block stored at a wrong
    // offset therefore shows, unless it is off by a multiple of 256.
    for (size_t i = 0; i < image.size(); ++i) image[i] = uint8_t(i * 13);
    Sim.SetRemote(84, {9, 8, 7, 6, 5, 4}, image);
    // The panel is addressed by its number here and by its serial below; both ways must yield the
    // same image.
    auto* download = new TVfhCarvexMcTaskTransitEepromDownload(Protocol, uint16_t(3), 256);
    ASSERT_EQ(Run(download), vfhTaskSucceeded);
    EXPECT_EQ(download->Data(), image);
    auto* bySerial = new TVfhCarvexMcTaskTransitEepromDownload(Protocol, TVfhNativeSerial{9, 8, 7, 6, 5, 4}, 0);
    ASSERT_EQ(Run(bySerial), vfhTaskSucceeded);
    EXPECT_EQ(bySerial->Data(), image);

    // Only the type changes, the serial and the image stay. The download now fails and leaves its
    // data empty.
    Sim.SetRemote(50, {9, 8, 7, 6, 5, 4}, image);
    TVfhMcJob* job = nullptr;
    auto* unknown = new TVfhCarvexMcTaskTransitEepromDownload(Protocol, uint16_t(3), 256);
    EXPECT_EQ(Run(unknown, &job), vfhTaskFailed);
    EXPECT_NE(job->GetLogText().find("Unknown type of device: 50"), std::string::npos);
    EXPECT_TRUE(unknown->Data().empty());
}

TEST_F(CarvexTasks, EventMessagesArePublishedAndAnsweredOnceTakenOver)
{
    OpenWith(240);
    std::vector<uint32_t> codes;
    // The handler writes into codes by reference. The scoped subscription is declared after codes
    // and so ends before codes is destroyed.
    auto published = Manager.SubscribeScoped<TVfhNativeMcEventLogPublish>([&](TVfhNativeMcEventLogPublish& e) {
        for (const auto& r : e.Records) codes.push_back(r.Code);
    });
    // Six header bytes and a 20-byte event record. The event type is byte 5 of the record and thus
    // byte 11 of the message.
    TBytes message(26, 0);
    message[0] = 0xBF;
    message[6 + 5] = 0x41;
    Inject(TBytes(message.begin(), message.end() - 1)); // 25 bytes: ignored
    Inject(message);
    ASSERT_TRUE(Pump.PumpUntil([&] { return codes.size() == 1; }));
    EXPECT_EQ(codes[0], 0x2004100u);
}

TEST(CarvexLog, WholeRecordsOnlyWithRunningIndexesAndSerials)
{
    // The 40 is the index of the first record. The records carry 0 at their own index byte, so the
    // 40 and 41 expected below can only come from this header and the position in the reply.
    TBytes reply{0xDC, 1, 40, 0, 0, 0};
    TBytes record(27, 0);
    record[5] = 0x41;                                   // an event of its own code
    // A record of this form is the 20-byte event record, then six serial bytes in reverse order,
    // then one byte that ends up in Value10. Stored as 1 to 6, the serial reads 6 to 1.
    for (int b = 0; b < 6; ++b) record[20 + b] = uint8_t(b + 1);
    record[26] = 0x33;
    reply.insert(reply.end(), record.begin(), record.end());
    reply.insert(reply.end(), record.begin(), record.end());
    reply.insert(reply.end(), 10, 0xEE); // a partial third record
    TVfhNativeMcLogRecords records;
    uint32_t count = 0;
    TVfhCarvexMcTaskLogGet::DecodeRecords(reply.data(), uint32_t(reply.size()), 1, false, records, count);
    // The reply is 6 + 2 * 27 + 10 = 70 bytes long; the last ten are less than a record and are
    // not counted.
    EXPECT_EQ(count, 2u);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].Value40, 40u);
    EXPECT_EQ(records[1].Value40, 41u);
    EXPECT_EQ(records[0].Serial, (TVfhNativeSerial{6, 5, 4, 3, 2, 1}));
    EXPECT_EQ(records[0].Value10, 0x33);
    // Event-only reading drops records without a code of their own.
    records.clear();
    TVfhCarvexMcTaskLogGet::DecodeRecords(reply.data(), uint32_t(reply.size()), 1, true, records, count);
    EXPECT_TRUE(records.empty());
}

TEST_F(CarvexTasks, CommunicatorSlotsBecomeDevicesAndOnlyOccupiedSlotsAreAskedForTheirState)
{
    OpenWith(240);
    Sim.SetCommunicator(0, 87);
    Sim.SetCommunicator(2, 0); // empty
    std::vector<std::pair<uint8_t, uint16_t>> created;
    auto creations = Manager.SubscribeScoped<TVfhMcEventInstanceCreated>([&](TVfhMcEventInstanceCreated& e) {
        // Creation events come for other classes too, so the class is tested before the cast.
        if (e.Target()->InheritsFrom(TVfhCarvexMcCommunicator::StaticClassInfo())) {
            auto* c = static_cast<TVfhCarvexMcCommunicator*>(e.Target());
            created.emplace_back(c->Slot(), c->Type());
        }
    });
    auto* publish = new TVfhCarvexMcTaskCommunicatorsPublish(Protocol);
    ASSERT_EQ(Run(publish), vfhTaskSucceeded);
    ASSERT_TRUE(Pump.PumpUntil([&] { return created.size() == 2; }));
    // Slot 2 answers with type 0 and still gets a device, of type 0xFF0E. The slots that do not
    // answer get none.
    EXPECT_EQ(created, (std::vector<std::pair<uint8_t, uint16_t>>{{0, 87}, {2, 0xFF0E}}));
    EXPECT_EQ(publish->Count(), 9); // eight type reads and one state read
    // The one state request is for slot 0, since slot 2 is known to be empty by then.
    EXPECT_EQ(RequestsOf(0x10).size(), 1u);

    // The slot that stops answering loses its communicator.
    std::vector<uint8_t> finalized; // slots
    auto finalizations = Manager.SubscribeScoped<TVfhMcEventInstanceFinalized>([&](TVfhMcEventInstanceFinalized& e) {
        if (e.Target()->InheritsFrom(TVfhCarvexMcCommunicator::StaticClassInfo()))
            finalized.push_back(static_cast<TVfhCarvexMcCommunicator*>(e.Target())->Slot());
    });
    // Slot 0 returns with the same type, so slot 2 is the only one that falls silent.
    Sim.ClearCommunicators();
    Sim.SetCommunicator(0, 87);
    ASSERT_EQ(Run(new TVfhCarvexMcTaskCommunicatorsPublish(Protocol)), vfhTaskSucceeded);
    ASSERT_TRUE(Pump.PumpUntil([&] { return finalized.size() == 1; }));
    EXPECT_EQ(finalized[0], 2);
}

TEST_F(CarvexTasks, UploadWritesOnlyTheChangedRangesOfAnImageTheRemotePanelHolds)
{
    OpenWith(240);
    const TVfhNativeSerial serial{9, 8, 7, 6, 5, 4};
    TBytes oldImage(2728, 0x33);
    Sim.SetRemote(84, TBytes(serial.begin(), serial.end()), oldImage);
    TBytes newImage = oldImage;
    newImage[5] = 1;
    for (int i = 1000; i < 1300; ++i) newImage[i] = 2;
    ASSERT_EQ(Run(new TVfhCarvexMcTaskTransitEepromUpload(Protocol, 84, serial, 0, oldImage, newImage, 0)),
              vfhTaskSucceeded);
    EXPECT_EQ(Sim.RemoteImage(), newImage);
    // max 240 - 12 = 228 bytes a write; the last says nothing more follows.
    using W = std::vector<std::array<size_t, 3>>;
    // Each entry is offset, length and whether more follows. The 300 changed bytes from 1000 on
    // become 228 and 72, the second part starting at 1000 + 228.
    EXPECT_EQ(Sim.RemoteWrites(), (W{{5, 1, 1}, {1000, 228, 1}, {1228, 72, 0}}));

    // Another panel type at that serial: nothing is written.
    TVfhMcJob* job = nullptr;
    EXPECT_EQ(Run(new TVfhCarvexMcTaskTransitEepromUpload(Protocol, 85, serial, 0, oldImage, newImage, 0), &job),
              vfhTaskFailed);
    EXPECT_NE(job->GetLogText().find("Remote device type mismatch"), std::string::npos);
    // Still the three writes of the first upload: the type is compared before the first write.
    EXPECT_EQ(Sim.RemoteWrites().size(), 3u);
}

TEST_F(CarvexTasks, LogIsReadInTheNewerFormOrTheOlderOneWhenTheDeviceRefusesIt)
{
    OpenWith(240);
    for (uint8_t i = 0; i < 5; ++i) {
        TBytes record(20, 0);
        record[5] = 0x41;
        record[6] = i;
        // The record's own index, chosen well away from the log positions 0 to 5 so that the two
        // cannot be confused.
        record[16] = uint8_t(100 + i);
        Sim.AddLogRecord(record);
    }
    Sim.SetStateReport({15, 5, 0, 0, 0}); // log position 5
    std::vector<uint32_t> indexes;
    auto published = Manager.SubscribeScoped<TVfhNativeMcEventLogPublish>([&](TVfhNativeMcEventLogPublish& e) {
        for (const auto& r : e.Records) indexes.push_back(r.Value40);
    });
    // Goes in as the position to read from and comes out as the position reached. The task keeps
    // the pointer, so the variable has to outlive the run.
    uint32_t index = 0;
    ASSERT_EQ(Run(new TVfhCarvexMcTaskLogGetExRegardlessPresence(Protocol, &index, false)), vfhTaskSucceeded);
    EXPECT_EQ(index, 5u);
    ASSERT_TRUE(Pump.PumpUntil([&] { return indexes.size() == 5; }));
    size_t newer = 0;
    for (const TBytes& r : Sim.Requests()) newer += r[0] == 0xDB;
    EXPECT_EQ(newer, 3u);

    indexes.clear();
    // From here the simulator refuses the 0xDB requests. With index back at 0 the same five
    // records have to arrive through the older form.
    Sim.OldLogOnly = true;
    index = 0;
    TVfhMcJob* job = nullptr;
    ASSERT_EQ(Run(new TVfhCarvexMcTaskLogGetExRegardlessPresence(Protocol, &index, false), &job), vfhTaskSucceeded)
        << job->GetLogText();
    EXPECT_EQ(index, 5u);
    ASSERT_TRUE(Pump.PumpUntil([&] { return indexes.size() == 5; }));
    // In the older form the index comes from byte 16 of each record, set above to 100 + i.
    EXPECT_EQ(indexes, (std::vector<uint32_t>{100, 101, 102, 103, 104}));
}

// Call-statistics phone numbers use the receiver's own digits: "+" is 0xB,
// not "#", and 0xC to 0xE are blanks; 0xF ends the number.
TEST(CarvexCallStatistics, PhoneDigitsOfEveryNibble)
{
    // The position in the string is the nibble. It has 15 entries because 0xF is the end mark and
    // yields no character.
    const char expected[] = "0123456789*+   ";
    for (uint8_t nibble = 0; nibble < 15; ++nibble) {
        SCOPED_TRACE(int(nibble));
        uint8_t record[16] = {};
        // The high nibble comes first. For nibble 5 the byte is 0x5F, a 5 and at once the end, so
        // the number is one character long.
        record[8] = uint8_t(nibble << 4 | 0x0F);
        TVfhCarvexMcCallStatisticsRecord r;
        ASSERT_TRUE(TVfhCarvexMcProtocol::DecodeCallStatistics(record, r));
        EXPECT_EQ(r.PhoneNumber, std::string(1, expected[nibble]));
    }
    // "+79000000001": 0xB7 0x90 0x00 0x00 0x00 0x01 then the end.
    uint8_t call[16] = {};
    const uint8_t digits[] = {0xB7, 0x90, 0x00, 0x00, 0x00, 0x01, 0xFF, 0xFF};
    // The number fills the second half of the 16-byte record, two digits a byte.
    std::copy(std::begin(digits), std::end(digits), call + 8);
    TVfhCarvexMcCallStatisticsRecord r;
    ASSERT_TRUE(TVfhCarvexMcProtocol::DecodeCallStatistics(call, r));
    EXPECT_EQ(r.PhoneNumber, "+79000000001");
}

TEST_F(CarvexTasks, TheTransitStateQueryNamesThePanelBySerial)
{
    OpenWith(250);
    const TVfhNativeSerial serial{9, 8, 7, 6, 5, 4};
    Sim.SetRemote(85, TBytes(serial.begin(), serial.end()), TBytes(16));
    ASSERT_EQ(Run(new TVfhCarvexMcTaskTransitStateGet(Protocol, serial)), vfhTaskSucceeded);
    const auto commands = Sim.RemoteCommands();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0], TBytes{11});
    const TBytes request = Sim.Requests().back();
    // The serial goes out in the order it is held in, whereas log records store it reversed.
    EXPECT_EQ(TBytes(request.begin(), request.begin() + 7), (TBytes{0x95, 9, 8, 7, 6, 5, 4}));
}

// A reply whose last record or number is cut adds nothing: the page is asked
// again, and the records before the cut would otherwise be read twice.
TEST(CarvexReplies, AccountAndNumberPagesAreTakenWholeOrNotAtAll)
{
    const TBytes header{0x92, 0x25, 0x00, 0x39, 0x7F, 0x7F, 0x02, 0x00};
    TBytes record{0x20, 0x00, 5, 0, 3, 1, 2, 3, 4, 5, 6, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 2, '+', '7', 0};
    TBytes whole = header;
    whole.insert(whole.end(), record.begin(), record.end());
    whole.insert(whole.end(), record.begin(), record.end());
    struct TCase {
        size_t Length;
        size_t Records;
        bool Taken;
    };
    // The header has 8 bytes and a record 21. So 50 bytes hold two records, 49 cut the second and
    // must not yield the first either, 29 hold one, 8 are an empty page that still counts as
    // taken, and 7 cut the header.
    for (const TCase& c : {TCase{whole.size(), 2, true}, TCase{whole.size() - 1, 0, false},
                           TCase{whole.size() - record.size(), 1, true}, TCase{8, 0, true}, TCase{7, 0, false}}) {
        SCOPED_TRACE(c.Length);
        // One entry is there beforehand, which shows that decoding appends and that a refused page
        // leaves earlier entries alone.
        std::vector<TVfhCarvexMdAccount> out(1);
        uint16_t next = 0;
        EXPECT_EQ(TVfhCarvexMcTaskAccountGet::DecodeAccounts(whole.data(), uint32_t(c.Length), next, out), c.Taken);
        EXPECT_EQ(out.size(), 1 + c.Records);
        if (c.Records) {
            EXPECT_EQ(std::string(out[1].Text1, out[1].Text1Length), "+7");
        }
    }

    // The second number announces two characters but only one follows.
    const TBytes numbers{0x92, 0x25, 0x00, 0x3D, 0x7F, 0x7F, 0x00, 0x00, 3, '1', '2', '3', 2, '4'};
    std::vector<TVfhCarvexMdPhoneNumber> out;
    uint16_t next = 0;
    EXPECT_FALSE(TVfhCarvexMcTaskBridgeOutgoingPhoneNumberGet::DecodeNumbers(numbers.data(), uint32_t(numbers.size()),
                                                                             next, out));
    EXPECT_TRUE(out.empty());
    // Twelve bytes end exactly behind the first number, 8 + 1 + 3, so the same data now make a
    // whole page.
    EXPECT_TRUE(TVfhCarvexMcTaskBridgeOutgoingPhoneNumberGet::DecodeNumbers(numbers.data(), 12, next, out));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].ToString(), "123");
}
