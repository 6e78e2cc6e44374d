// Reading and writing a remote panel's image through the receiver, and the
// remote firmware request, with the user answering the jobs' dialogs on the
// presentation store as the renderer does.
#include <fstream>

#include "CaCarvex/CarvexJobsFixture_test.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Presentation/Catalogue.h"
#include "Frameworks/Presentation/Dialogs.h"
#include "Testing/TempDir.h"

namespace Vek::Testing {
namespace {

// One text covers both mismatches: a file that holds another account and, for a job made by
// serial, a file that holds another panel's serial.
constexpr const char* SWrongAccount = "Выбранный файл не содержит конфигурацию для указанного аккаунта";
// Proposed file names show these six bytes as 01-02-03-04-05-06.
const TVfhNativeSerial PanelSerial{1, 2, 3, 4, 5, 6};

TBytes Image(std::size_t size, std::uint8_t seed)
{
    TBytes image(size);
    // Values wrap modulo 256. The i * 13 part alone repeats after 256 bytes, while i >> 7 adds 2
    // over that distance, so a block fetched 256 bytes off does not compare equal. With seed 1,
    // byte 0 is 1 and byte 256 is 3328 + 1 + 2, which wraps to 3.
    for (std::size_t i = 0; i < size; ++i) image[i] = std::uint8_t(i * 13 + seed + (i >> 7));
    return image;
}

class CarvexTransit : public CarvexJobs {
public:
    // Declared ahead of its two clients, so it is constructed before them and destroyed after
    // them. The jobs are given Server, while the tests look and answer through Renderer, so the
    // two sides meet only in this store.
    TVfcStorage Presentation{BuildPresentationCatalogue()};
    TVfcStorageClient Server{Presentation, TVfcStorageAbstractClient::vfcClientReacting};
    TVfcStorageClient Renderer{Presentation, TVfcStorageAbstractClient::vfcClientNotifiedAfterCommit};
    TempDir Dir;

    // Members of a derived class are destroyed before those of its base, so leaving the controller
    // to the base's destructor would be too late for the store declared here.
    void TearDown() override
    {
        // The jobs' dialogs live in the presentation store: the jobs go first.
        Controller.reset();
        CarvexJobs::TearDown();
    }

    template <class T>
    std::vector<T*> Model()
    {
        std::vector<T*> result;
        // Class infos are compared by address, so an instance of a class derived from T is left
        // out and the cast is exact.
        for (TObject* instance : Renderer.GetInstances(T::StaticClassInfo()))
            if (&instance->GetClassInfo() == &T::StaticClassInfo()) result.push_back(static_cast<T*>(instance));
        return result;
    }
    template <class T>
    T* WaitFor()
    {
        // A wait that runs out is recorded as a failure but does not stop the test. The result is
        // then null, which callers have to check before they answer the dialog. With several
        // instances the first is returned.
        EXPECT_TRUE(Pump.PumpUntil([&] { return !Model<T>().empty(); }));
        return Model<T>().empty() ? nullptr : Model<T>().front();
    }

    // The user picks a file name in the save dialog, or cancels it.
    void AnswerSave(TVfpDialogFileSave* dialog, const std::string& fileName, bool accept = true)
    {
        // The name and the result event go into one transaction, so the answer never becomes
        // visible without the name it refers to.
        VfcInTransaction(Renderer, [&] {
            dialog->Filename = fileName;
            Renderer.UpdateInstance(dialog);
            Renderer.AddInstance(std::make_unique<TVfpDialogResultEvent>(
                dialog, accept ? vfpResultAccepted : vfpResultCancelled, nullptr));
        });
    }
    // The user picks a file in the open dialog: the renderer reads it.
    void AnswerOpen(TVfpDialogFileOpen* dialog, const std::string& fileName, bool accept = true)
    {
        // An accepting answer needs the file on disk beforehand, so the tests call Write first.
        // The open dialog has a result event class of its own; the one used by AnswerSave does not
        // fit here.
        VfcInTransaction(Renderer, [&] {
            dialog->Filename = fileName;
            Renderer.UpdateInstance(dialog);
            Renderer.AddInstance(std::make_unique<TVfpDialogOpenFileResultEvent>(
                dialog, accept ? vfpResultAccepted : vfpResultCancelled, nullptr));
        });
    }
    // What the renderer was asked to write, taken out of the store.
    TVfpDialogSaveExecute* Saved()
    {
        // The instance stays in the store and belongs to it. Whoever starts another job afterwards
        // copies the data and deletes the instance first, or a later call could return the old
        // request.
        auto saves = Model<TVfpDialogSaveExecute>();
        return saves.empty() ? nullptr : saves.back();
    }
    std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes)
    {
        const std::string path = (Dir / name).string();
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the path is handed to a dialog. An earlier file of the same name is
        // replaced.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
        return path;
    }
    // Transit requests (0xD9 or 0x95) from the index on: inner opcode each.
    std::vector<std::uint8_t> Transit(std::size_t from)
    {
        std::vector<std::uint8_t> inner;
        const auto all = Line->Device.Requests();
        for (std::size_t i = from; i < all.size(); ++i) {
            // After 0xD9 come two bytes of bus id, so the inner opcode is at index 3: D9 2B 1A 01
            // gives 1. After 0x95 it is at index 7, behind six bytes, the length of a serial.
            // Shorter requests are skipped.
            if (all[i][0] == 0xD9 && all[i].size() >= 4) inner.push_back(all[i][3]);
            if (all[i][0] == 0x95 && all[i].size() >= 8) inner.push_back(all[i][7]);
        }
        return inner;
    }

    // A panel read into a file, as the user would have it.
    std::vector<std::uint8_t> Download(std::uint16_t account, std::uint16_t type, const TBytes& image)
    {
        // The simulated receiver gets the same bus id as the account the job asks for, and a fresh
        // panel image, so nothing an earlier case wrote to the panel carries over.
        Line->Receiver.BusId = account;
        Line->Receiver.SetRemote(type, TBytes(PanelSerial.begin(), PanelSerial.end()), image);
        auto* job = Job([&] { return TVfhCaCarvexIOJobTransitEepromDownload::Create(Controller.get(), account, &Server); });
        auto* dialog = WaitFor<TVfpDialogFileSave>();
        // An empty result means that no dialog or no save request came, so callers assert on it
        // before using the bytes.
        if (!dialog) return {};
        AnswerSave(dialog, (Dir / "panel.dlrc").string());
        EXPECT_EQ(End(job), vfhTaskSucceeded);
        TVfpDialogSaveExecute* saved = Saved();
        if (!saved) return {};
        std::vector<std::uint8_t> bytes(saved->Data.begin(), saved->Data.end());
        // The bytes were copied out above because deleting the instance ends the life of its data.
        // With it gone, the next Saved() finds the request of the job under test.
        VfcInTransaction(Renderer, [&] { Renderer.DeleteInstance(saved); });
        return bytes;
    }
};

TEST_F(CarvexTransit, AReadOfAnAccountProposesANamedFileHoldingTheImageTwice)
{
    const TBytes image = Image(6882, 1);
    Connected();
    Line->Receiver.BusId = 0x1A2B;
    Line->Receiver.SetRemote(85, TBytes(PanelSerial.begin(), PanelSerial.end()), image);
    // Counted after connecting, so the requests made while connecting are left out of the search
    // below.
    const std::size_t before = Line->Device.Requests().size();
    auto* job = Job([&] { return TVfhCaCarvexIOJobTransitEepromDownload::Create(Controller.get(), 0x1A2B, &Server); });
    auto* dialog = WaitFor<TVfpDialogFileSave>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->Caption, "Вычитать ППК");
    // Model name, account as four hexadecimal digits, then the serial bytes: 0x1A2B and 1 to 6
    // give 1A2B-01-02-03-04-05-06 after the model.
    EXPECT_EQ(dialog->Filename, "Cordane-1A2B-01-02-03-04-05-06");
    ASSERT_NE(dialog->Filter, nullptr);
    EXPECT_EQ(dialog->Filter->Caption, "Удаленная конфигурация (*.dlrc)|*.dlrc");
    EXPECT_EQ(Model<TVfpDialogExecuteEvent>().size(), 1u);
    // Addressed by the account as bus id, the type asked first.
    const auto all = Line->Device.Requests();
    auto first = std::find_if(all.begin() + long(before), all.end(), [](const TBytes& r) { return r[0] == 0xD9; });
    ASSERT_NE(first, all.end());
    // The bus id travels low byte first, so 0x1A2B is sent as 2B 1A. The 1 behind it is the inner
    // opcode.
    EXPECT_EQ(TBytes(first->begin(), first->begin() + 4), (TBytes{0xD9, 0x2B, 0x1A, 1}));

    AnswerSave(dialog, (Dir / "panel.dlrc").string());
    EXPECT_EQ(End(job), vfhTaskSucceeded);
    TVfpDialogSaveExecute* saved = Saved();
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->Filename, (Dir / "panel.dlrc").string());
    EXPECT_EQ(saved->Mode, TVfpDialogSaveExecute::Overwrite);
    const auto file = TVfhNativeMdRemoteEeprom::CreateFromBytes({saved->Data.data(), saved->Data.size()});
    EXPECT_EQ(file.GetDeviceType(), 85);
    EXPECT_EQ(file.GetAccount(), 0x1A2B);
    EXPECT_EQ(file.GetSerial(), PanelSerial);
    EXPECT_EQ(file.GetImage(), image);
    // The mask stands for what the panel is known to hold. Straight after a read that is the image
    // itself; the two part only once a write has cleared bytes.
    EXPECT_EQ(file.GetMask(), image);
    EXPECT_TRUE(Model<TVfpDialogFileSave>().empty()) << "the dialog is taken away";
}

TEST_F(CarvexTransit, APanelNamedBySerialIsReachedThroughTheSerialCommand)
{
    const TBytes image = Image(2244, 8);
    Connected();
    Line->Receiver.SetRemote(144, TBytes(PanelSerial.begin(), PanelSerial.end()), image);
    const std::size_t before = Line->Device.Requests().size();
    auto* job = Job([&] { return TVfhCaCarvexIOJobTransitEepromDownload::CreateBySerial(Controller.get(), PanelSerial, 0x0042, &Server); });
    auto* dialog = WaitFor<TVfpDialogFileSave>();
    ASSERT_NE(dialog, nullptr);
    // The model name comes from the descriptor of type 144, and the account is padded to four
    // digits: 0x0042 becomes 0042.
    EXPECT_EQ(dialog->Filename, std::string(GetDeviceDescriptor(144).GetModelName()) + "-0042-01-02-03-04-05-06");
    AnswerSave(dialog, (Dir / "serial.dlrc").string());
    EXPECT_EQ(End(job), vfhTaskSucceeded);
    const auto all = Line->Device.Requests();
    for (std::size_t i = before; i < all.size(); ++i) EXPECT_NE(all[i][0], 0xD9);
    // Transit knows only 0xD9 and 0x95. With 0xD9 ruled out by the loop above, a non-empty list
    // proves that 0x95 was used.
    EXPECT_FALSE(Transit(before).empty());
    const std::vector<std::uint8_t> bytes(Saved()->Data.begin(), Saved()->Data.end());
    EXPECT_EQ(TVfhNativeMdRemoteEeprom::CreateFromBytes(bytes).GetImage(), image);

    // A write expecting another panel refuses the file.
    const std::string path = Write("serial.dlrc", bytes);
    // The file holds the serial 1 to 6 while the job expects six nines. No account is passed here,
    // so the serial alone decides.
    auto* upload = Job([&] { return TVfhCaCarvexIOJobTransitEepromUpload::CreateBySerial(Controller.get(), {9, 9, 9, 9, 9, 9}, &Server); });
    auto* open = WaitFor<TVfpDialogFileOpen>();
    ASSERT_NE(open, nullptr);
    AnswerOpen(open, path);
    EXPECT_EQ(End(upload), vfhTaskFailed);
    EXPECT_EQ(Note(upload, vfhNotifyFinished)->ErrorText, SWrongAccount);
}

TEST_F(CarvexTransit, APanelOfAnUnknownTypeFailsTheReadWithoutADialog)
{
    Connected();
    Line->Receiver.BusId = 0x1A2B;
    // The type is learnt from the panel before a name can be proposed, so 999 has to stop the job
    // ahead of the dialog. The image content plays no part.
    Line->Receiver.SetRemote(999, TBytes(PanelSerial.begin(), PanelSerial.end()), Image(100, 2));
    auto* job = Job([&] { return TVfhCaCarvexIOJobTransitEepromDownload::Create(Controller.get(), 0x1A2B, &Server); });
    EXPECT_EQ(End(job), vfhTaskFailed);
    EXPECT_TRUE(Logged(job, "Unknown type of device: 999"));
    EXPECT_TRUE(Model<TVfpDialogFileSave>().empty());
}

TEST_F(CarvexTransit, AFileOfAnotherAccountIsRefusedBeforeAnyCommand)
{
    Connected();
    const auto bytes = Download(0x1A2B, 85, Image(6882, 3));
    ASSERT_FALSE(bytes.empty());
    const std::string path = Write("panel.dlrc", bytes);
    // Taken after Download, whose own transit requests would otherwise spoil the check for none at
    // the end.
    const std::size_t before = Line->Device.Requests().size();
    // The file was read for 0x1A2B, one less than the account asked for here, so a near miss has
    // to be refused too.
    auto* job = Job([&] { return TVfhCaCarvexIOJobTransitEepromUpload::Create(Controller.get(), 0x1A2C, &Server); });
    auto* dialog = WaitFor<TVfpDialogFileOpen>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->Caption, "Записать ППК");
    AnswerOpen(dialog, path);
    EXPECT_EQ(End(job), vfhTaskFailed);
    EXPECT_EQ(Note(job, vfhNotifyFinished)->ErrorText, SWrongAccount);
    EXPECT_TRUE(Transit(before).empty());
}

TEST_F(CarvexTransit, AnUnchangedFileWritesOnlyTheClearedBytesAndTheNextWriteIsDifferential)
{
    struct TCase {
        std::uint16_t Type;
        std::size_t Size;
        std::size_t ClearedNonZero;  // bytes of the region the image holds as non-zero
    };
    Connected();
    for (const TCase& c : {TCase{85, 6882, 0}, TCase{97, 2673, 294}, TCase{81, 768, 110}}) {
        SCOPED_TRACE(c.Type);
        TBytes image = Image(c.Size, 4);
        // A zero byte inside the cleared region would need no write and would lower the count.
        // With none in the image, the bytes written equal the region's full length, such as 294
        // for type 97.
        for (auto& b : image) b = b ? b : 1;  // every byte non-zero
        const auto bytes = Download(0x1A2B, c.Type, image);
        ASSERT_FALSE(bytes.empty());
        const std::string path = Write("panel.dlrc", bytes);

        // Round 0 starts from the file as downloaded, round 1 from the file that round 0 saved.
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            const std::size_t before = Line->Device.Requests().size();
            const std::size_t writesBefore = Line->Receiver.RemoteWrites().size();
            auto* job = Job([&] { return TVfhCaCarvexIOJobTransitEepromUpload::Create(Controller.get(), 0x1A2B, &Server); });
            auto* dialog = WaitFor<TVfpDialogFileOpen>();
            ASSERT_NE(dialog, nullptr);
            AnswerOpen(dialog, path);
            ASSERT_EQ(End(job), vfhTaskSucceeded);
            std::size_t written = 0;
            const auto writes = Line->Receiver.RemoteWrites();
            // Byte 1 of a recorded write is its data length, so the sum counts bytes and does not
            // depend on how they are split into requests.
            for (std::size_t i = writesBefore; i < writes.size(); ++i) written += writes[i][1];
            // The first write clears the region; the rewritten file knows it is clear.
            EXPECT_EQ(written, round == 0 ? c.ClearedNonZero : 0u);
            std::vector<std::uint8_t> inner = Transit(before);
            // Opcode 5 may occur any number of times, so it is dropped. What remains fixes the
            // order of the others, once each, even in a round that writes no bytes.
            inner.erase(std::remove(inner.begin(), inner.end(), std::uint8_t(5)), inner.end());
            EXPECT_EQ(inner, (std::vector<std::uint8_t>{1, 9, 6}));
            // The file now records what the panel holds.
            TVfpDialogSaveExecute* saved = Saved();
            ASSERT_NE(saved, nullptr);
            EXPECT_EQ(saved->Filename, path);
            const auto file = TVfhNativeMdRemoteEeprom::CreateFromBytes({saved->Data.data(), saved->Data.size()});
            EXPECT_EQ(file.GetMask(), Line->Receiver.RemoteImage());
            EXPECT_EQ(file.GetImage(), image) << "the user's image is kept as it was";
            // Puts the updated mask on disk for the next round. With the old file, round 1 would
            // still take the region for uncleared and its expected count of 0 would not hold.
            Write("panel.dlrc", std::vector<std::uint8_t>(saved->Data.begin(), saved->Data.end()));
            VfcInTransaction(Renderer, [&] { Renderer.DeleteInstance(saved); });
        }
    }
}

TEST_F(CarvexTransit, FilesWhoseImageDoesNotFitTheirTypeAreRefusedBeforeAnyCommand)
{
    Connected();
    struct TCase {
        const char* Name;
        std::uint16_t Type;
        std::size_t Size;
    };
    // Type 97 has 2673 bytes in the write test above and gets 300 here; type 85 has 6882 and gets
    // one more; 999 is the type the read test finds unknown.
    for (const TCase& c : {TCase{"shorter than the cleared region", 97, 300}, TCase{"longer than its type", 85, 6883},
                           TCase{"a type without a size", 999, 64}}) {
        SCOPED_TRACE(c.Name);
        // Built directly, since a download would not yield such a file. Account and serial are the
        // usual ones, so the refusal can only come from type and size.
        const TVfhNativeMdRemoteEeprom file(c.Type, 0x1A2B, PanelSerial, Image(c.Size, 5));
        const std::string path = Write("odd.dlrc", file.SaveToBytes());
        const std::size_t before = Line->Device.Requests().size();
        auto* job = Job([&] { return TVfhCaCarvexIOJobTransitEepromUpload::Create(Controller.get(), 0x1A2B, &Server); });
        auto* dialog = WaitFor<TVfpDialogFileOpen>();
        ASSERT_NE(dialog, nullptr);
        AnswerOpen(dialog, path);
        EXPECT_EQ(End(job), vfhTaskFailed);
        EXPECT_EQ(Note(job, vfhNotifyFinished)->ErrorText, "Неизвестный формат файла");
        EXPECT_TRUE(Transit(before).empty());
    }
}

TEST_F(CarvexTransit, AnOpenDialogOutlivingTheConnectionEndsTheJobAsFailed)
{
    auto* connection = Connected();
    const auto bytes = Download(0x1A2B, 85, Image(6882, 6));
    const std::string path = Write("panel.dlrc", bytes);
    auto* job = Job([&] { return TVfhCaCarvexIOJobTransitEepromUpload::Create(Controller.get(), 0x1A2B, &Server); });
    auto* dialog = WaitFor<TVfpDialogFileOpen>();
    ASSERT_NE(dialog, nullptr);
    // The connection goes while the dialog is still open. The answer that follows must still be
    // taken and must end the job, not leave it waiting.
    connection->Free();
    AnswerOpen(dialog, path);
    EXPECT_EQ(End(job), vfhTaskFailed);

    // A cancelled dialog sends nothing and ends the job as cancelled.
    Connected();
    const std::size_t before = Line->Device.Requests().size();
    auto* cancelled = Job([&] { return TVfhCaCarvexIOJobTransitEepromUpload::Create(Controller.get(), 0x1A2B, &Server); });
    auto* again = WaitFor<TVfpDialogFileOpen>();
    ASSERT_NE(again, nullptr);
    // The path names a valid file, so only the cancelled result keeps the job from writing it.
    AnswerOpen(again, path, false);
    EXPECT_EQ(End(cancelled), vfhTaskCancelled);
    EXPECT_TRUE(Transit(before).empty());
}

TEST_F(CarvexTransit, RemoteFirmwareIsOneRequestWithTheAddressParts)
{
    Connected();
    Line->Receiver.BusId = 0x1A2B;
    Line->Receiver.SetRemote(85, TBytes(PanelSerial.begin(), PanelSerial.end()), Image(16, 7));
    TVfcUrl url;
    // Gives each part of the address a distinct value, port and folder included, so a dropped or
    // swapped part shows in the text searched for below.
    ASSERT_TRUE(TVfcUrl::Parse("ftp://user:pw@fw.example:2121/panels/c85.bin", url));
    auto* job = Job([&] { return TVfhCaCarvexIOJobTransitFirmwareUpdate::Create(Controller.get(), 30, 1, url, 0x1A2B); });
    EXPECT_EQ(End(job), vfhTaskSucceeded);
    const auto commands = Line->Receiver.RemoteCommands();
    ASSERT_EQ(commands.size(), 1u);
    ASSERT_EQ(commands[0][0], 7);
    const std::string text(commands[0].begin(), commands[0].end());
    EXPECT_NE(text.find("user pw fw.example 2121 panels c85.bin"), std::string::npos);
    // The 30 passed to Create is expected as two bytes, low byte first, behind 4 and 2. The search
    // accepts it anywhere in the command, so the position is not fixed here.
    const TBytes period{4, 2, 30, 0};
    EXPECT_NE(std::search(commands[0].begin(), commands[0].end(), period.begin(), period.end()), commands[0].end());
    const TBytes active{5, 1, 2};
    EXPECT_NE(std::search(commands[0].begin(), commands[0].end(), active.begin(), active.end()), commands[0].end());
}

} // namespace
} // namespace Vek::Testing
