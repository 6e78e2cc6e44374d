#pragma once
// The connection and write jobs of a panel family end to end: the device
// model in a store, the application's hardware manager, and a simulated
// panel at the far end of a pseudo-terminal speaking the enciphered bus
// framing. One suite of typed tests; each family instantiates it with its
// own data (Family):
//
//   Model (its image model fixture), Connection and SetSettings (its jobs),
//   WiredZoneModule, User, RemoteControl, ImageSize, MakeLine() (the
//   simulated panel holding the factory image), ZoneGroup (the group of the
//   zone configured elsewhere), WriteOnlyUsers and UserRecord(n) (the special
//   users whose codes the panel never gives back), UserCode (a code the model
//   accepts), EditFamily(panel) (family settings a user would have edited),
//   FobBeyondKeys (a key fob number beyond the key table), ModuleZone (when
//   given: a zone of wired-zone module 1 other than 7), ChecksMessages
//   (the model keeps validation messages, none expected after a read).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Frameworks/Hardware/Conventional/Management/Connections/Local.h"
#include "Frameworks/Hardware/Conventional/Management/Tasks.h"
#include "Frameworks/Hardware/Native/Harvel/Management/Classes.h"
#include "Native/Conventional/Application/DeviceImages.h"
#include "Testing/PanelJobsBench.h"

namespace Vek::Testing {


template <class Family>
class PanelJobs : public ::testing::Test, public Family::Model, public TPanelJobsBench {
public:
    void SetUp() override { StartBench(Family::MakeLine(), this->M.Client, this->Panel); }
    void TearDown() override { StopBench(); }

    typename Family::Connection* Connected() { return ConnectedBy<typename Family::Connection>(); }
    // Connected, with the panel's image read into the model: the write then
    // starts from the image that model came from, and asks nothing.
    typename Family::Connection* ConnectedAndRead()
    {
        auto* connection = Connected();
        auto* read = TVfhCaDeviceIOControllerJobGetSettings::Create(this->Controller.get());
        EXPECT_TRUE(this->Finished(read));
        if (const auto* image = this->Note(read, vfhNotifyImage)) this->Parse(image->Image);
        return connection;
    }

    // The model a user would have edited.
    void Edit()
    {
        // A radio range ending at the panel's last zone.
        constexpr std::int32_t last = [] {
            if constexpr (requires { Family::LastZone; }) return Family::LastZone;
            return 12;
        }();
        this->NewWireless(1, last - 3, last);
        this->NewZone(10, 4, 2);
        auto& m = this->M;
        m.InTransaction([&] {
            this->Panel->Account = 0x0777;
            Family::EditFamily(this->Panel);
            m.Client->UpdateInstance(this->Panel);
            auto* user = Family::User::Create(m.Client, this->Panel, 4, "Петров");
            user->Code = Family::UserCode;
            m.Client->UpdateInstance(user);
        });
    }
};

TYPED_TEST_SUITE_P(PanelJobs);

// The zone the read test puts on wired-zone module 1: 7 unless the family
// says otherwise (ModuleZone), where 7 is one of the panel's own.
template <class Family>
constexpr std::int32_t PanelJobsModuleZone()
{
    if constexpr (requires { Family::ModuleZone; }) return Family::ModuleZone;
    else return 7;
}

TYPED_TEST_P(PanelJobs, TheReadJobBringsTheImageThatTheParserLoads)
{
    using namespace std::chrono_literals;
    using Family = TypeParam;
    // A panel configured elsewhere.
    typename Family::Model elsewhere;
    elsewhere.template NewModule<typename Family::WiredZoneModule>(1);
    constexpr std::int32_t zone = PanelJobsModuleZone<Family>();
    elsewhere.NewZone(zone, 1, Family::ZoneGroup);
    const TImage configured = elsewhere.Generate();
    this->Line->Panel.SetImage(configured);

    this->Connected();
    auto* job = TVfhCaDeviceIOControllerJobGetSettings::Create(this->Controller.get());
    ASSERT_TRUE(this->Pump.PumpUntil([&] { return this->HasNote(job, vfhNotifyFinished); }, 30s));
    ASSERT_EQ(this->Note(job, vfhNotifyFinished)->Number, vfhTaskSucceeded);
    const auto* image = this->Note(job, vfhNotifyImage);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->Image, configured);

    this->Parse(image->Image);
    ASSERT_NE(this->Zone(zone), nullptr);
    EXPECT_EQ(this->Zone(zone)->ZoneType, 1);
    EXPECT_EQ(this->Zone(zone)->Group, this->Group(Family::ZoneGroup));
    EXPECT_EQ(this->template Ids<typename Family::WiredZoneModule>(), std::vector<std::int32_t>{1});
    if constexpr (Family::ChecksMessages) {
        EXPECT_EQ(this->M.Messages(), std::vector<std::string>{});
    }
    TImage again = this->Generate();
    // The engineer's and the administrator's codes are write-only.
    for (std::uint32_t n : Family::WriteOnlyUsers)
        std::copy_n(configured.begin() + Family::UserRecord(n) + 5, 3, again.begin() + Family::UserRecord(n) + 5);
    EXPECT_EQ(again, configured);
}

TYPED_TEST_P(PanelJobs, TheWriteJobLeavesTheGeneratedImageInThePanelAndEndsTheConnection)
{
    using namespace std::chrono_literals;
    using Family = TypeParam;
    auto* connection = this->ConnectedAndRead();
    this->Edit();
    const TImage expected = this->Generate();
    const std::size_t before = this->Line->Panel.Requests().size();
    auto* job = Family::SetSettings::Create(this->Controller.get());
    // However recently this connection read the panel, the write reads it
    // again first: it may have changed at its keypad since.
    EXPECT_TRUE(job->ReadingBeforeWrite());
    ASSERT_TRUE(this->Pump.PumpUntil([&] { return this->HasNote(connection, vfhNotifyFinished); }, 30s));

    EXPECT_EQ(this->Note(job, vfhNotifyFinished)->Number, vfhTaskSucceeded);
    EXPECT_EQ(this->Note(connection, vfhNotifyFinished)->Number, vfhTaskCancelled);
    EXPECT_EQ(this->Controller->ConnectionJob(), nullptr);
    EXPECT_TRUE(this->HasNote(job, vfhNotifyStarted));
    EXPECT_EQ(this->Line->Panel.Image(), expected);

    EXPECT_GE(this->Line->Panel.Requests().size(), before + this->Writes().size());
    this->ExpectImageWrittenInChunks(Family::ImageSize);
}

TYPED_TEST_P(PanelJobs, AFailedWriteKeepsTheConnectionAndLeavesTheModelAsItWas)
{
    using namespace std::chrono_literals;
    using Family = TypeParam;
    auto* connection = this->ConnectedAndRead();
    this->Edit();
    const TImage model = this->Generate();
    this->Line->Panel.FaultAfter = 3;
    this->Line->Panel.Mode = TSimulatedGildoran::Fault::RefuseMidWrite;
    auto* job = Family::SetSettings::Create(this->Controller.get());
    ASSERT_TRUE(this->Pump.PumpUntil([&] { return this->HasNote(job, vfhNotifyFinished); }, 30s));

    EXPECT_EQ(this->Note(job, vfhNotifyFinished)->Number, vfhTaskFailed);
    EXPECT_EQ(this->Controller->ConnectionJob(), connection);
    EXPECT_FALSE(this->HasNote(connection, vfhNotifyFinished));
    // The model as it was (its image now goes over no base: the panel holds
    // what the cut write left).
    EXPECT_EQ(this->Panel->Account, 0x0777);
    EXPECT_NE(this->User(4), nullptr);
    EXPECT_NE(this->Line->Panel.Image(), model);
    connection->Free();
}

TYPED_TEST_P(PanelJobs, AModelTheGeneratorRefusesMakesNoJob)
{
    using Family = TypeParam;
    this->Connected();
    this->M.InTransaction([&] {
        auto* fob = Family::RemoteControl::Create(this->M.Client, Family::FobBeyondKeys, 131, this->Panel);
        this->M.Client->UpdateInstance(fob);
    });
    const std::size_t notes = this->Notes.size();
    EXPECT_THROW(Family::SetSettings::Create(this->Controller.get()), EAssertionFailed);
    EXPECT_EQ(this->Notes.size(), notes);
    EXPECT_TRUE(this->Writes().empty());
    EXPECT_NE(this->Controller->ConnectionJob(), nullptr);
}

// A panel read into a new configuration and written back at once keeps
// every byte: what the model does not hold goes back as the panel gave it.
TYPED_TEST_P(PanelJobs, AReadAndAnImmediateWriteLeaveThePanelsImageAsItWas)
{
    using Family = TypeParam;
    if constexpr (requires { Family::ReadAndWriteOpen; }) GTEST_SKIP() << Family::ReadAndWriteOpen;
    const TImage before = this->Line->Panel.Image();
    const TImage after = this->template ReadAndWriteBack<typename Family::Connection, typename Family::SetSettings>(
        [&](const TImage& image) {
            this->Parse(image);
            if constexpr (Family::ChecksMessages) {
                EXPECT_EQ(this->M.Messages(), std::vector<std::string>{});
            }
        });
    EXPECT_EQ(this->Differences(before, after), std::vector<std::string>{});
}

// The image read from one panel is the base of writes to that panel only,
// and only until the program changes the panel otherwise: a write to
// another panel, or to the same one after a factory reset, reads that panel
// first and goes over what it holds now, so that no byte the model does not
// hold (a user's code the panel never gives back) is carried over from the
// first. Over another panel it waits for the answer first, having sent
// nothing: the codes it cannot carry are written blank. A write to the same
// panel that nothing changed meanwhile keeps them, also after a write of its own.
TYPED_TEST_P(PanelJobs, AWriteStartsFromTheImageReadFromThatPanelOnly)
{
    using namespace std::chrono_literals;
    using Family = TypeParam;
    // Panel A holds user 3 with a code; B the same configuration without.
    typename Family::Model elsewhere;
    auto* user = elsewhere.M.InTransaction([&] {
        auto* u = Family::User::Create(elsewhere.M.Client, elsewhere.Panel, 3, "Иванов");
        u->Code = Family::UserCode;
        elsewhere.M.Client->UpdateInstance(u);
        return u;
    });
    const TImage panelA = elsewhere.Generate();
    elsewhere.M.InTransaction([&] { elsewhere.M.Client->DeleteInstance(user); });
    const TImage panelB = elsewhere.Generate();
    const auto code = [](const TImage& image) {
        const auto at = image.begin() + Family::UserRecord(3) + 5;
        return TImage(at, at + 3);
    };
    ASSERT_NE(code(panelA), code(panelB));
    this->Line->Panel.SetImage(panelA);
    std::unique_ptr<TSimulatedPanelLine> lineB = Family::MakeLine();
    lineB->Device.Serial = {1, 2, 3, 4, 5, 7};
    lineB->Panel.SetImage(panelB);
    lineB->Start();
    struct TStop {
        TSimulatedPanelLine& Line;
        ~TStop() { Line.Stop(); }
    } stopB{*lineB};

    // Read A, delete user 3, disconnect: the model's image over the
    // factory's (nothing is connected).
    const auto read = [&] {
        auto* connection = this->Connected();
        auto* job = TVfhCaDeviceIOControllerJobGetSettings::Create(this->Controller.get());
        EXPECT_TRUE(this->Finished(job));
        const auto* image = this->Note(job, vfhNotifyImage);
        EXPECT_TRUE(image && image->Image == panelA);
        if (image) this->Parse(image->Image);
        return connection;
    };
    // A write and a factory reset end the connection.
    const auto dropped = [&] {
        EXPECT_TRUE(this->Pump.PumpUntil([&] { return this->Controller->ConnectionJob() == nullptr; }, 10s));
    };
    const auto write = [&] {
        auto* job = Family::SetSettings::Create(this->Controller.get());
        EXPECT_TRUE(this->Finished(job));
        const auto* finished = this->Note(job, vfhNotifyFinished);
        EXPECT_TRUE(finished && finished->Number == vfhTaskSucceeded);
        dropped();
    };
    read()->Free();
    auto* read3 = this->User(3);
    ASSERT_NE(read3, nullptr);
    this->M.InTransaction([&] { this->M.Client->DeleteInstance(read3); });
    const TImage fromFactory = this->Generate();

    // Panel B: read first, nothing sent before the answer; agreed, B gets
    // the model over its own image, the codes read from A written blank.
    auto* connectionB = Family::Connection::Create(this->Controller.get(), lineB->PortNumber());
    ASSERT_TRUE(this->Pump.PumpUntil([&] { return this->HasNote(connectionB, vfhNotifyConnected); }, 10s));
    auto* asking = Family::SetSettings::Create(this->Controller.get());
    ASSERT_TRUE(this->Finished(asking));
    EXPECT_EQ(this->Note(asking, vfhNotifyFinished)->Number, vfhTaskSucceeded);
    EXPECT_EQ(this->Differences(panelB, lineB->Panel.Image()), std::vector<std::string>{});
    // What the question would name: the codes not carried (the code field of
    // each user's record) and the users the write removes there (the record).
    const TVfhDeviceWriteNotes* notes = VfhDeviceWriteNotes(this->Panel);
    ASSERT_NE(notes, nullptr);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> named, blank;
    for (std::int32_t id : notes->CodesNotCarried)
        if (id > 0) blank.emplace_back(Family::UserRecord(std::uint32_t(id)) + 5, 3);
    named = blank;
    const std::uint32_t recordSize = Family::UserRecord(2) - Family::UserRecord(1);
    for (const TVfhUserChange& user : notes->Users) {
        if (user.Removed) named.emplace_back(Family::UserRecord(user.Record), recordSize);
        if (user.CodeCleared || user.CodeSet) named.emplace_back(Family::UserRecord(user.Record) + 5, 3);
    }
    VfhDeviceWriteAgreed(this->Panel);
    write();
    const TImage afterB = lineB->Panel.Image();
    for (std::size_t i = 0; i < panelB.size() && i < afterB.size(); ++i) {
        if (panelB[i] == afterB[i]) continue;
        const auto in = [i](const auto& fields) {
            return std::any_of(fields.begin(), fields.end(),
                               [i](const auto& field) { return i >= field.first && i < field.first + field.second; });
        };
        EXPECT_TRUE(in(named)) << "byte " << i << " changed where nothing was named: " << unsigned(panelB[i]) << " -> "
                               << unsigned(afterB[i]);
        if (in(blank)) {
            EXPECT_EQ(afterB[i], VfhNoCodeByte) << "byte " << i << " of a code not carried went other than blank";
        }
    }
    EXPECT_NE(code(afterB), code(panelA));

    // A again, reset to factory settings after the read.
    this->Line->Panel.SetImage(panelA);
    read();
    this->M.InTransaction([&] { this->M.Client->DeleteInstance(this->User(3)); });
    auto* reset = TVfhCaDeviceIOControllerJobSetFactorySettings::Create(this->Controller.get());
    ASSERT_TRUE(this->Finished(reset));
    ASSERT_EQ(this->Note(reset, vfhNotifyFinished)->Number, vfhTaskSucceeded);
    dropped();
    // The write reads what the panel holds after the reset and goes over
    // that: the model's values replace, what the model does not hold stays
    // as the reset left it (the simulated panel's reset erases its memory).
    const TImage erased = this->Line->Panel.Image();
    this->Connected();
    const TVfhPanelIdentity resetPanel = *VfhConnectedPanel(this->Panel);
    write();
    const TImage afterReset = this->Line->Panel.Image();
    EXPECT_NE(code(afterReset), code(panelA));
    // The model generated over the erased image, as the write read it.
    VfhDevicePanelConnected(this->Panel, resetPanel);
    VfhDeviceImageReadForWrite(this->Panel, erased);
    const TImage overErased = this->Generate();
    VfhDevicePanelDisconnected(this->Panel);
    EXPECT_EQ(this->Differences(overErased, afterReset), std::vector<std::string>{});

    // A read and written unchanged, twice: its own bytes stay, the second
    // time over the image the first write left.
    this->Line->Panel.SetImage(panelA);
    read();
    write();
    this->Connected();
    write();
    EXPECT_EQ(this->Differences(panelA, this->Line->Panel.Image()), std::vector<std::string>{});
}

REGISTER_TYPED_TEST_SUITE_P(PanelJobs, AReadAndAnImmediateWriteLeaveThePanelsImageAsItWas,
                            AWriteStartsFromTheImageReadFromThatPanelOnly,
                            TheReadJobBringsTheImageThatTheParserLoads,
                            TheWriteJobLeavesTheGeneratedImageInThePanelAndEndsTheConnection,
                            AFailedWriteKeepsTheConnectionAndLeavesTheModelAsItWas,
                            AModelTheGeneratorRefusesMakesNoJob);

} // namespace Vek::Testing
