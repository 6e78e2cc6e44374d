// The Quendral connection, read and write jobs end to end: the model in a
// store, the application's hardware manager, and a simulated type-265 panel
// at the far end of a pseudo-terminal.
#include <gtest/gtest.h>

#include <chrono>

#include "CaQuendral/Files/Files.h"
#include "CaQuendral/IO.h"
#include "CaQuendral/QuendralImageFixture.h"
#include "Native/Conventional/Application/DeviceImages.h"
#include "Presentation/So/PanelWriteQuestions.h"
#include "Testing/PanelJobsBench.h"

namespace Vek::Testing {
namespace {

using namespace std::chrono_literals;

class QuendralJobs : public ::testing::Test, public TQuendralImageModel, public TPanelJobsBench {
public:
    void SetUp() override
    {
        StartBench(std::make_unique<TSimulatedPanelLine>(265, VfhQuendralImage::ImageSize), M.Client, Panel);
    }
    void TearDown() override { StopBench(); }

    TVfhCaQuendralIOJobConnection* Connected()
    {
        auto* connection = ConnectedBy<TVfhCaQuendralIOJobConnection>(30s);
        // A model at factory defaults has the panel's whole image read while connecting.
        const TNote* image = Note(connection, vfhNotifyImage);
        if (Panel->Default)
            EXPECT_TRUE(image && image->Image.size() == VfhQuendralImage::ImageSize);
        else
            EXPECT_TRUE(!image || image->Image.empty());
        return connection;
    }
    // Reads the panel into the model as the pane does.
    const TNote* Read()
    {
        auto* job = TVfhCaDeviceIOControllerJobGetSettings::Create(Controller.get());
        EXPECT_TRUE(Finished(job));
        const TNote* image = Note(job, vfhNotifyImage);
        if (image) Parse(image->Image);
        return image;
    }
    // The requests the panel answered so far.
    std::size_t Requests() const { return Line->Panel.Requests().size(); }
    // The bytes of its memory the panel was asked for since `from` requests.
    std::uint32_t BytesRead(std::size_t from) const
    {
        const std::vector<TImage> requests = Line->Panel.Requests();
        std::uint32_t bytes = 0;
        for (std::size_t i = from; i < requests.size(); ++i)
            if (requests[i].size() >= 7 && requests[i][0] == 0x91 && requests[i][3] == 0x0A) bytes += requests[i][6];
        return bytes;
    }
};

TEST_F(QuendralJobs, TheReadJobBringsTheWholeImageThatTheParserLoads)
{
    TQuendralImageModel elsewhere;
    elsewhere.Fill();
    const TImage configured = elsewhere.Generate();
    Line->Panel.SetImage(configured);

    Connected();
    const TNote* image = Read();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->Image, configured);
    EXPECT_EQ(Zone(1)->Name, "Кухня");
    EXPECT_EQ(Ids<TVfhQuendralPhoneNumberGsm>(), (std::vector<std::int32_t>{2, 5, 7}));
    EXPECT_EQ(Generate(), configured);
}

TEST_F(QuendralJobs, TheWriteJobSendsTheGeneratedImageInFlaggedChunksThenEndsTheConnection)
{
    Fill();
    auto* connection = Connected();
    // The model's configuration came from this panel, whose image it holds:
    // the write reads it again all the same, and goes over it.
    VfhRememberDeviceImage(Panel, Line->Panel.Image());
    const TImage expected = Generate();
    auto* job = TVfhCaQuendralIOJobSetSettings::Create(Controller.get());
    EXPECT_TRUE(job->ReadingBeforeWrite());
    ASSERT_TRUE(Finished(connection));
    EXPECT_EQ(Note(job, vfhNotifyFinished)->Number, vfhTaskSucceeded);
    EXPECT_EQ(Note(connection, vfhNotifyFinished)->Number, vfhTaskCancelled);
    EXPECT_EQ(Controller->ConnectionJob(), nullptr);
    EXPECT_EQ(Line->Panel.Image(), expected);

    ExpectImageWrittenInChunks(VfhQuendralImage::ImageSize);
}

// A read written back at once changes no byte of the panel: what the model
// does not hold (bytes no editor shows, users past the fourth, the record
// of a user the panel does not hold, a delivery bit no setting names) stays
// as the panel has it, and so does a field that reads as the model holds it
// (a zone code only the panel knows, a name's bytes after its end, an erased
// name, the GSM test period as 0 h 95 min). The write first reads the
// panel's 1485 bytes once.
TEST_F(QuendralJobs, AReadWrittenBackChangesNoByteAfterOneReadOfTheWholeImage)
{
    using namespace VfhQuendralImage;
    TQuendralImageModel elsewhere;
    elsewhere.Fill();
    TImage held = elsewhere.Generate();
    held[12] = 0x55;
    held[1400] = 0xAA;
    held[Users.Record(9) + 8] = 1;
    held[Users.Record(2) + 3] = 0x33;
    held[Zones.Record(5)] = std::uint8_t((held[Zones.Record(5)] & 0xE0) | 16);
    held[ZoneNames.Record(7) + 10] = 'x';
    std::fill_n(held.begin() + ZoneNames.Record(6), NameSize, std::uint8_t(0xFF));
    held[DeliveryField::Alarm.Offset] |= 0x40;
    held[DeliveryField::TestPeriodGsmHours.Offset] = 0;
    held[DeliveryField::TestPeriodGsmMinutes.Offset] = 95;
    Line->Panel.SetImage(held);

    Connected();
    ASSERT_TRUE(Read());
    EXPECT_EQ(Zone(5)->ZoneType, VfhZoneTypeNoDelay);
    EXPECT_EQ(Zone(6)->Name, "");
    const std::size_t before = Requests();
    auto* job = TVfhCaQuendralIOJobSetSettings::Create(Controller.get());
    EXPECT_TRUE(job->ReadingBeforeWrite());
    ASSERT_TRUE(Finished(job));
    EXPECT_EQ(Note(job, vfhNotifyFinished)->Number, vfhTaskSucceeded);
    EXPECT_EQ(BytesRead(before), ImageSize) << "one read of the whole image before the write";
    EXPECT_EQ(Differences(held, Line->Panel.Image()), std::vector<std::string>{});
}

// Within one connection zone 2 is renamed at the panel (by another program,
// by SMS) while the technician renames zone 1, changes the account and
// deletes GSM number 5. The write reads the panel first and asks, naming
// zone 2's name, before anything is sent; kept by the default answer, the
// panel's new name stays and the technician's edits are written.
TEST_F(QuendralJobs, AZoneRenamedAtThePanelIsNamedAndKeptWhileTheTechniciansEditsAreWritten)
{
    // The family's layout names the question's fields.
    RegisterQuendralFileBlocks();
    TQuendralImageModel elsewhere;
    elsewhere.Fill();
    Line->Panel.SetImage(elsewhere.Generate());
    Connected();
    ASSERT_TRUE(Read());

    elsewhere.M.InTransaction([&] {
        elsewhere.Zone(2)->Name = "Склад 2";
        elsewhere.M.Client->UpdateInstance(elsewhere.Zone(2));
    });
    const TImage renamed = elsewhere.Generate();
    Line->Panel.SetImage(renamed);
    auto edit = [](TQuendralImageModel& model) {
        model.M.InTransaction([&] {
            model.Zone(1)->Name = "Прихожая";
            model.M.Client->UpdateInstance(model.Zone(1));
            model.Panel->Account = 0x0999;
            model.M.Client->UpdateInstance(model.Panel);
            model.M.Client->DeleteInstance(model.M.ById<TVfhQuendralPhoneNumberGsm>(5));
        });
    };
    edit(*this);
    // The panel as it renamed zone 2, with the technician's edits.
    TQuendralImageModel expected;
    expected.Parse(renamed);
    edit(expected);
    const TImage wanted = expected.Generate();

    std::size_t before = Requests();
    auto* job = TVfhCaQuendralIOJobSetSettings::Create(Controller.get());
    ASSERT_TRUE(Finished(job));
    EXPECT_EQ(Note(job, vfhNotifyFinished)->Number, vfhTaskSucceeded);
    EXPECT_EQ(BytesRead(before), VfhQuendralImage::ImageSize);
    EXPECT_TRUE(Writes().empty()) << "nothing is sent before the answer";
    EXPECT_TRUE(VfhDeviceWriteAsks(Panel));
    const std::string question = VfhSoPanelWriteQuestion(*M.Client, Panel, false);
    EXPECT_NE(question.find("имя зоны 2"), std::string::npos) << question;
    EXPECT_EQ(question.find("имя зоны 1"), std::string::npos) << question;
    EXPECT_EQ(question.find("телефонн"), std::string::npos) << question;

    VfhDeviceWriteAgreed(Panel, TVfhWriteAnswer::KeepPanelChanges);
    before = Requests();
    auto* write = TVfhCaQuendralIOJobSetSettings::Create(Controller.get());
    EXPECT_NE(write->WriteTask(), nullptr) << "the answer holds for the image just read";
    ASSERT_TRUE(Finished(write));
    EXPECT_EQ(Note(write, vfhNotifyFinished)->Number, vfhTaskSucceeded);
    EXPECT_EQ(BytesRead(before), 0u);
    EXPECT_EQ(Differences(wanted, Line->Panel.Image()), std::vector<std::string>{});
}

// What a user types through the editors comes back from the panel as the
// editor left it, written by the write job and read by the read job into a
// new model; what the panel's memory cannot hold the editors refuse.
TEST_F(QuendralJobs, WhatTheEditorsAdmitComesBackFromThePanelAndTheRestTheyRefuse)
{
    auto admits = [&](TObject* instance, const char* attribute, const std::string& text) {
        auto editor = M.Editor(instance, attribute);
        if (auto* masked = dynamic_cast<TVfcEditorStringMasked*>(editor.Get()); masked && !masked->MatchesMask(text))
            return false;
        std::string error;
        editor->Validate(TVfcDataAccessorString::FromValue(text), error);
        return error.empty();
    };
    M.InTransaction([&] {
        TVfhQuendralUser::Create(M.Client, 1, "", Panel);
        M.Client->AddInstance(TVfhNativeDeviceItem::Create<TVfhQuendralPhoneNumberGsm>(M.Client, 2, Panel));
        M.Client->AddInstance(TVfhNativeDeviceItem::Create<TVfhQuendralPhoneNumberCallback>(M.Client, 1, Panel));
    });
    using TFind = TObject* (*)(TQuendralModel&);
    struct TCase {
        const char* What;
        TFind Find;
        const char* Attribute;
        const char* Typed;
        // What the editor leaves of it, when not the typed text.
        const char* Shown = nullptr;
    };
    const TFind panel = [](TQuendralModel& x) -> TObject* { return x.Panel; };
    const TFind sim1 = [](TQuendralModel& x) -> TObject* { return x.Panel->CommunicatorGsm->Sim1; };
    const TFind sim2 = [](TQuendralModel& x) -> TObject* { return x.Panel->CommunicatorGsm->Sim2; };
    const TFind phone1 = [](TQuendralModel& x) -> TObject* { return x.User(1)->PhoneNumber; };
    const TFind gsm2 = [](TQuendralModel& x) -> TObject* { return x.M.ById<TVfhQuendralPhoneNumberGsm>(2); };
    const TFind callback1 = [](TQuendralModel& x) -> TObject* {
        return x.M.ById<TVfhQuendralPhoneNumberCallback>(1);
    };
    const TCase kept[] = {
        {"the SMS users code, upper-cased", panel, "SmsUsersCode", "ab12CD"},
        {"a server address of one number", sim1, "Server1Address", "7", "0.0.0.7"},
        {"a server's name", sim1, "Server2Address", "monitor.example"},
        {"a server address in its short form", sim2, "Server1Address", "10.5", "10.0.0.5"},
        {"a server address in hexadecimal and padded", sim2, "Server2Address", "0x7f.001", "127.0.0.1"},
        {"a user's number", phone1, "Number", "79001234567"},
        {"a GSM number", gsm2, "Number", "790012345678"},
        {"a call-back number", callback1, "Number", "9001234567"},
    };
    auto text = [](TPanelModel& x, TObject* instance, const char* attribute) {
        return x.Attribute(instance, attribute)->Read(instance).ToText(vfcTextDisplay);
    };
    std::vector<std::string> entered;
    for (const TCase& c : kept) {
        TObject* instance = c.Find(*this);
        ASSERT_NE(instance, nullptr) << c.What;
        ASSERT_TRUE(admits(instance, c.Attribute, c.Typed)) << c.What;
        M.Set(instance, c.Attribute, TVfcDataAccessorString::FromValue(c.Typed));
        entered.push_back(text(M, instance, c.Attribute));
        EXPECT_TRUE(VfcSameText(entered.back(), c.Shown ? c.Shown : c.Typed)) << c.What << ": " << entered.back();
    }
    EXPECT_EQ(M.Messages(), std::vector<std::string>{});

    auto* connection = Connected();
    auto* write = TVfhCaQuendralIOJobSetSettings::Create(Controller.get());
    ASSERT_TRUE(Finished(write));
    ASSERT_EQ(Note(write, vfhNotifyFinished)->Number, vfhTaskSucceeded);
    // The panel ends the connection after a write; the panel is read back as
    // the user reads it.
    ASSERT_TRUE(Finished(connection));
    Connected();
    auto* read = TVfhCaDeviceIOControllerJobGetSettings::Create(Controller.get());
    ASSERT_TRUE(Finished(read));
    ASSERT_EQ(Note(read, vfhNotifyFinished)->Number, vfhTaskSucceeded);
    const TNote* image = Note(read, vfhNotifyImage);
    ASSERT_TRUE(image);
    TQuendralImageModel back;
    back.Parse(image->Image);
    for (std::size_t i = 0; i < std::size(kept); ++i) {
        TObject* instance = kept[i].Find(back);
        ASSERT_NE(instance, nullptr) << kept[i].What;
        EXPECT_EQ(text(back.M, instance, kept[i].Attribute), entered[i]) << kept[i].What;
    }
    EXPECT_EQ(back.M.Messages(), std::vector<std::string>{});

    // A shorter SMS users code would come back with leading zeros, a '+' would
    // not come back at all.
    const TCase refused[] = {
        {"a short SMS users code", panel, "SmsUsersCode", "2954"},
        {"a user's number with '+'", phone1, "Number", "+79001234567"},
        {"a GSM number with '+'", gsm2, "Number", "+790012345678"},
        {"a call-back number with '+'", callback1, "Number", "+9001234567"},
    };
    for (const TCase& c : refused) EXPECT_FALSE(admits(c.Find(*this), c.Attribute, c.Typed)) << c.What;
}

TEST_F(QuendralJobs, AFailedJobLeavesTheModelAsItWas)
{
    Fill();
    const TImage model = Generate();
    Line->Panel.FaultAfter = 3;
    Line->Panel.Mode = TSimulatedGildoran::Fault::RefuseMidWrite;
    auto* connection = Connected();
    auto* job = TVfhCaQuendralIOJobSetSettings::Create(Controller.get());
    ASSERT_TRUE(Finished(job));
    EXPECT_EQ(Note(job, vfhNotifyFinished)->Number, vfhTaskFailed);
    EXPECT_EQ(Controller->ConnectionJob(), connection);
    EXPECT_EQ(Generate(), model);
    EXPECT_NE(Line->Panel.Image(), model);

    // A read that fails brings no image, and the model stays.
    Line->Panel.Mode = TSimulatedGildoran::Fault::Silent;
    auto* read = TVfhCaDeviceIOControllerJobGetSettings::Create(Controller.get());
    ASSERT_TRUE(Finished(read));
    EXPECT_NE(Note(read, vfhNotifyFinished)->Number, vfhTaskSucceeded);
    EXPECT_EQ(Note(read, vfhNotifyImage), nullptr);
    EXPECT_EQ(Generate(), model);
    connection->Free();
}

TEST_F(QuendralJobs, AModelTheGeneratorRefusesMakesNoJob)
{
    Connected();
    M.InTransaction([&] {
        Panel->TestAlarmTimeout = MakeDuration(600, TVfcDurationUnits::Seconds);
        M.Client->UpdateInstance(Panel);
    });
    const std::size_t notes = Notes.size();
    EXPECT_THROW(TVfhCaQuendralIOJobSetSettings::Create(Controller.get()), Exception);
    EXPECT_EQ(Notes.size(), notes);
    EXPECT_TRUE(Writes().empty());
    EXPECT_NE(Controller->ConnectionJob(), nullptr);
}

} // namespace
} // namespace Vek::Testing
