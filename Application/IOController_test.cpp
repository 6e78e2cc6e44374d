// The device input/output controller end to end: a device model in a store,
// the application's hardware manager, and a simulated panel at the far end of
// a pseudo-terminal speaking the enciphered bus framing (0x54).
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <map>

#include <stdexcept>

#include "Application/IOController.h"
#include "Frameworks/Hardware/Native/Conventional/Management/Firmware.h"
#include "Frameworks/Hardware/Conventional/Management/Connections/Address.h"
#include "Frameworks/Hardware/Conventional/Management/Connections/RS232.h"
#include "Frameworks/Hardware/Native/Conventional/Management/Transport/T54.h"
#include "Frameworks/Hardware/Native/Conventional/Management/Transport/TE1.h"
#include "Frameworks/Hardware/Native/Harvel/Management/Classes.h"
#include "Frameworks/Presentation/Catalogue.h"
#include "Frameworks/Presentation/Dialogs.h"
#include "Testing/DeviceModelStore.h"
#include "Testing/FirmwareFile.h"
#include "Testing/LoopbackPeers.h"
#include "Testing/MainThreadPump.h"
#include "Testing/SimulatedPanelLine.h"
#include "Testing/WorkerCall.h"
#include "Testing/QuietJobs.h"

using namespace Vek;
using namespace Vek::Testing;
using namespace std::chrono_literals;

namespace {

// One notification as the test saw it. The image and the error text are copied out of the value,
// so a note stays readable after the call that brought it. Job serves as a key: once a job has
// reported its end, its address may belong to another job or to none, so an old note's pointer
// must not be dereferenced.
struct TNote {
    TVfhCaDeviceIOControllerJob* Job;
    uint64_t Index; // counts every note of the test, clearing included
    uint8_t Kind;
    int32_t Number;
    // Follows from the image bytes being non-empty: the image note of a connection that read no
    // image has false here.
    bool HasImage;
    std::vector<uint8_t> Image;
    std::string Error;
    uint8_t Failure = vfhFailureUnknown;
    int32_t FailureCode = 0;
};

// Make builds both ends, Connect or Connected opens the line, and RunJob pumps the main thread
// until a job has reported its end. The controller's OnNotify turns each report into a TNote, and
// the tests then compare the recorded sequence with the expected one.
struct DeviceIO : ::testing::Test {
    TMainThreadPump Pump;
    std::unique_ptr<TSimulatedPanelLine> Line;
    TDeviceModelStore Model;
    TVfhNativeDevice* Device = nullptr;
    std::unique_ptr<TVfhCaDeviceIOController> Controller;
    // In order of arrival. A test with several cases clears this list but leaves NoteCount alone,
    // so the indexes kept in Begun still fit the notes that follow.
    std::vector<TNote> Notes;
    // Set by a test: runs after a note was recorded (may raise).
    std::function<void(const TNote&)> OnNote;
    // Jobs are told apart by address, and a job is freed once it has reported
    // its end: the next job may well get the same address. A job's notes are
    // those from the index it began at; an address whose last note was an end
    // begins again at its next note, or when a test starts waiting for it.
    uint64_t NoteCount = 0;
    // Index of the first note that belongs to the job now at the address. Without an entry no
    // earlier job has ended there, and Of accepts every note of that address.
    std::map<TVfhCaDeviceIOControllerJob*, uint64_t> Begun;
    // True from an address's end note until its next note, or until RunJob is called for a new job
    // there.
    std::map<TVfhCaDeviceIOControllerJob*, bool> Ended;

    void SetUp() override
    {
        SetJobDiagnosticWriter(&Vek::Testing::IgnoreDiagnostic);
        RegisterLocalConnectionClasses();
    }

    void TearDown() override
    {
        // The controller goes first, so its jobs end while the manager they run on still exists.
        // The far end of the line is stopped last. Line is null when a test ended before calling
        // Make.
        Controller.reset();
        TVfhCaDeviceIOManager::FreeInstance();
        if (Line) Line->Stop();
        SetJobDiagnosticWriter(nullptr);
    }

    // The model of a panel of the type and the simulated panel on its line.
    void Make(uint16_t type, size_t imageSize, bool start = true)
    {
        // This assignment destroys the line of an earlier Make, so a test that calls Make again
        // resets Controller first. With start false the panel stays off the line, which lets a
        // test alter it before anything is answered, or reach it over another transport.
        Line = std::make_unique<TSimulatedPanelLine>(type, imageSize);
        if (start) Line->Start();
        Device = Model.Add(TVfhNativeDevice::Create(&Model.Client, type));
        Controller = std::make_unique<TVfhCaDeviceIOController>(&Model.Client, Device);
        // Captures the fixture, so the controller must not outlive it; TearDown resets the
        // controller for that reason.
        Controller->OnNotify = [this](TVfhCaDeviceIOControllerJob* job, uint8_t kind,
                                      const TVfhCaDeviceIONotifyValue& value) {
            // The address has already reported an end, so this note opens a new job there. Begun
            // takes the index the note is about to get: if the old job ended with note 7 and this
            // one becomes note 8, Begun is 8 and note 7 no longer counts.
            if (Ended[job]) Begun[job] = NoteCount;
            Ended[job] = kind == vfhNotifyFinished;
            // Recorded before OnNote runs, so a note whose handler raises is still in the list.
            Notes.push_back({job, NoteCount++, kind, value.Number, !value.Image.empty(),
                             std::vector<uint8_t>(value.Image.begin(), value.Image.end()), value.ErrorText,
                             value.Failure, value.FailureCode});
            // An exception from OnNote passes on into the controller, which is how a test plays a
            // pane that refuses data. A handler that frees the job can cause a further note, and
            // that may move the vector's storage, so it must not use its reference after the call.
            if (OnNote) OnNote(Notes.back());
        };
    }

    // Returns at once with the connection job; the outcome shows up in Notes once the main thread
    // is pumped. The baud rate and the transport come from the descriptor of the device in the
    // model, not from the simulated panel.
    TVfhCaDeviceIOControllerJobConnection* Connect()
    {
        const auto& descriptor = *Device->Descriptor;
        auto* manager = TVfhCaDeviceIOManager::Instance();
        return TVfhCaDeviceIOControllerJobConnection::CreateSerial(
            Controller.get(), manager->CreateSerialTransport(descriptor), new TVfhHarvelMcProtocol,
            Line->PortNumber(), descriptor.GetBaudRate());
    }

    // Connects and waits for the connection to be reported.
    TVfhCaDeviceIOControllerJobConnection* Connected()
    {
        // EXPECT and not ASSERT, because a fatal assertion can only stand in a function returning
        // void. After a time-out the test therefore goes on with a connection that was not
        // reported.
        auto* connection = Connect();
        EXPECT_TRUE(Pump.PumpUntil([&] { return HasNote(connection, vfhNotifyConnected); }));
        return connection;
    }

    // Tells whether a note belongs to the job now at the address, as opposed to an ended one that
    // had the same address.
    bool Of(const TNote& note, TVfhCaDeviceIOControllerJob* job) const
    {
        if (note.Job != job) return false;
        const auto begun = Begun.find(job);
        return begun == Begun.end() || note.Index >= begun->second;
    }
    bool HasNote(TVfhCaDeviceIOControllerJob* job, uint8_t kind) const
    {
        return std::any_of(Notes.begin(), Notes.end(), [&](const TNote& n) { return Of(n, job) && n.Kind == kind; });
    }
    // Answers copies, so the result stays valid while Notes grows or is cleared. The default kinds
    // are image, connected and finished; started and progress notes are left out because their
    // number depends on timing.
    std::vector<TNote> NotesOf(TVfhCaDeviceIOControllerJob* job, std::initializer_list<uint8_t> kinds = {0, 2, 4})
    {
        std::vector<TNote> out;
        for (const TNote& n : Notes)
            if (Of(n, job) && std::find(kinds.begin(), kinds.end(), n.Kind) != kinds.end()) out.push_back(n);
        return out;
    }
    // Reduces notes to their kinds in order of arrival, so that one comparison checks which notes
    // came, how many and in what sequence.
    static std::vector<uint8_t> Kinds(const std::vector<TNote>& notes)
    {
        std::vector<uint8_t> kinds;
        for (const TNote& n : notes) kinds.push_back(n.Kind);
        return kinds;
    }
    // Runs a job to its end and answers its notes (start and progress left out).
    std::vector<TNote> RunJob(TVfhCaDeviceIOControllerJob* job, std::chrono::milliseconds timeout = 20s)
    {
        // A job just made at the address of one that has ended.
        if (Ended[job]) {
            // Without this the end note of the earlier job would satisfy the wait below at once,
            // and its notes would be answered as the new job's. Clearing Ended keeps the next note
            // from moving the beginning again.
            Begun[job] = NoteCount;
            Ended[job] = false;
        }
        // The job may be freed by the time this returns; from here on the pointer is compared and
        // never followed.
        EXPECT_TRUE(Pump.PumpUntil([&] { return HasNote(job, vfhNotifyFinished); }, timeout));
        // Connected notes are left out too. A test that must prove a connection was not reported
        // has to ask NotesOf instead.
        return NotesOf(job, {vfhNotifyImage, vfhNotifyFinished});
    }
};

// ---------------------------------------------------------------------------
// Connection

TEST_F(DeviceIO, AConnectionIsReportedWithoutImageThenPollsTheTypeAtItsInterval)
{
    Make(85, 6882);
    auto* connection = Connected();
    ASSERT_EQ(Kinds(NotesOf(connection)), (std::vector<uint8_t>{vfhNotifyImage, vfhNotifyConnected}));
    // This connection reads no image, yet it still sends an image note ahead of the connected one;
    // the note just has no bytes.
    EXPECT_FALSE(Notes.front().HasImage);
    EXPECT_TRUE(connection->IsConnected());
    EXPECT_EQ(Controller->ConnectionJob(), connection);
    // What the device reported reached the model.
    EXPECT_EQ(Device->FirmwareVersion, Line->Panel.Version);
    EXPECT_EQ(Device->Serial, "01:02:03:04:05:06");

    // The check is followed by the first poll at once, and every poll by the
    // poll interval (3000 ms for this type).
    ASSERT_TRUE(Pump.PumpUntil([&] { return Line->RequestTimes(0x02).size() >= 3; }, 10s));
    // The gap between the second and third request is measured, because the first poll does not
    // wait for the interval. The bound is 100 ms below the interval of 3000 ms to leave room for
    // timer inaccuracy.
    const auto times = Line->RequestTimes(0x02);
    EXPECT_GE(times[2] - times[1], 2900ms);
    // Polling adds no further image or connected note; the sequence is the same as before the
    // polls.
    EXPECT_EQ(Kinds(NotesOf(connection)), (std::vector<uint8_t>{vfhNotifyImage, vfhNotifyConnected}));

    // Disconnecting reports the connection as cancelled and puts back the
    // serial the model had.
    connection->Free();
    // Free reports the end before it returns, so the note is there without pumping. The connection
    // pointer is not used after this.
    ASSERT_EQ(Notes.back().Kind, vfhNotifyFinished);
    EXPECT_EQ(Notes.back().Number, vfhTaskCancelled);
    EXPECT_EQ(Controller->ConnectionJob(), nullptr);
    EXPECT_EQ(Device->Serial, "");
}

// The type reply reaches the main thread before the task's check fails the
// connection: it is refused there too, so the pane never shows it connected
// and nothing of the other device reaches the model.
TEST_F(DeviceIO, ADeviceOfAnotherTypeIsRefusedBeforeItIsReportedConnected)
{
    // The line starts only after the panel's type was changed, so the first reply already carries
    // 84 while the model holds a device of type 85.
    Make(85, 6882, false);
    Line->Panel.Type = 84;
    Line->Start();
    auto* connection = Connect();
    RunJob(connection);
    // RunJob's own answer would hide a connected note. This list includes that kind, so a
    // connection that was reported and then failed would be noticed.
    const auto notes = NotesOf(connection);
    ASSERT_EQ(Kinds(notes), (std::vector<uint8_t>{vfhNotifyFinished}));
    EXPECT_EQ(notes[0].Number, vfhTaskFailed);
    EXPECT_EQ(notes[0].Failure, vfhFailureWrongType);
    // For a wrong type the failure code is the type the device answered with.
    EXPECT_EQ(notes[0].FailureCode, 84);
    EXPECT_EQ(Controller->ConnectionJob(), nullptr);
    EXPECT_EQ(Device->FirmwareVersion, 0);
}

TEST_F(DeviceIO, ASilentDeviceEndsTheConnectionAfterThreeUnansweredQueries)
{
    Make(85, 6882);
    Line->Device.Mode = TSimulatedDevice::Failure::Silent;
    // Taken before the connection is made, so the measured span covers all three attempts: 3 times
    // 1000 ms, checked against 2900 ms.
    const auto begin = std::chrono::steady_clock::now();
    auto* connection = Connect();
    const auto notes = RunJob(connection);
    ASSERT_EQ(Kinds(notes), (std::vector<uint8_t>{vfhNotifyFinished}));
    EXPECT_EQ(notes[0].Number, vfhTaskFailed);
    EXPECT_EQ(notes[0].Failure, vfhFailureNoAnswer);
    // Three attempts with the serial reply time-out of 1000 ms each.
    EXPECT_GE(std::chrono::steady_clock::now() - begin, 2900ms);
    EXPECT_EQ(Controller->ConnectionJob(), nullptr);
}

TEST_F(DeviceIO, ALineThatCannotBeOpenedEndsTheConnectionAsFailed)
{
    Make(85, 6882);
    const auto& descriptor = *Device->Descriptor;
    // The registry gives a number to a path that does not exist as well, so the fault shows only
    // when the port is opened. The system's error number then arrives as the failure code.
    auto* connection = TVfhCaDeviceIOControllerJobConnection::CreateSerial(
        Controller.get(), TVfhCaDeviceIOManager::Instance()->CreateSerialTransport(descriptor),
        new TVfhHarvelMcProtocol, TVfhMcSerialPortRegistry::Instance().NumberOf("/nonexistent/ttyUSB9"),
        descriptor.GetBaudRate());
    const auto notes = RunJob(connection);
    ASSERT_EQ(Kinds(notes), (std::vector<uint8_t>{vfhNotifyFinished}));
    EXPECT_EQ(notes[0].Number, vfhTaskFailed);
    EXPECT_EQ(notes[0].Failure, vfhFailurePort);
    EXPECT_EQ(notes[0].FailureCode, ENOENT);
    // The port name is the last component of the path, and it can still be asked after the
    // connection has failed.
    EXPECT_EQ(Controller->PortName(), "ttyUSB9");
    EXPECT_EQ(Controller->ConnectionJob(), nullptr);
}

TEST_F(DeviceIO, AConnectionOverUdpReachesThePanelAtItsAddress)
{
    // The serial line is never started here. Its simulated device and panel are used directly, fed
    // by the datagrams of the UDP peer.
    Make(85, 6882, false);
    TLoopbackUdpPeer peer;
    peer.StartResponder([this](const TPeerBytes& datagram) { return Line->Device.Handle(datagram); });
    // Set before the connection is created, so the first datagram already finds it. A request the
    // panel has no answer to becomes an empty reply.
    Line->Device.Answer = [this](const TBytes& request) { return Line->Panel.Answer(request).value_or(TBytes{}); };
    const auto& descriptor = *Device->Descriptor;
    auto* connection = TVfhCaDeviceIOControllerJobConnection::CreateUdp(
        Controller.get(), TVfhCaDeviceIOManager::Instance()->CreateTransport(descriptor, vfhTransportUdp),
        new TVfhHarvelMcProtocol, VfhIPv4Address(127, 0, 0, 1), 0, peer.Port());
    ASSERT_TRUE(Pump.PumpUntil([&] { return HasNote(connection, vfhNotifyConnected); }));
    const auto notes = RunJob(TVfhCaDeviceIOControllerJobGetSettings::Create(Controller.get()));
    ASSERT_EQ(Kinds(notes), (std::vector<uint8_t>{vfhNotifyImage, vfhNotifyFinished}));
    EXPECT_EQ(notes[0].Image, Line->Panel.Image());
    // The connection ends before its peer stops. The peer is local to this test, whereas the
    // controller lives on until TearDown.
    connection->Free();
    peer.StopResponder();
}

TEST_F(DeviceIO, AnImageReadWhileConnectingIsReportedBeforeTheConnection)
{
    // Type 84 asks for the whole image on connect while the model is at factory defaults.
    struct TCase {
        // Default is the model's factory default flag before connecting; ImageExpected tells
        // whether the connection should then fetch the image.
        bool Default;
        bool ImageExpected;
    };
    for (const TCase& c : {TCase{true, true}, TCase{false, false}}) {
        SCOPED_TRACE(c.Default);
        // The new connection may get the address of the previous case's one. Were the old notes
        // kept, Connected could take the old connected note for the new one before anything had
        // arrived.
        Notes.clear();
        Controller.reset();
        Make(84, 2728);
        // Has to be committed before connecting, since the connection decides by this flag whether
        // it reads the image.
        Model.InTransaction([&] {
            Device->Default = c.Default;
            Model.Client.UpdateInstance(Device);
        });
        auto* connection = Connected();
        const auto notes = NotesOf(connection);
        ASSERT_EQ(Kinds(notes), (std::vector<uint8_t>{vfhNotifyImage, vfhNotifyConnected}));
        EXPECT_EQ(connection->ReadsImage(), c.ImageExpected);
        if (c.ImageExpected)
            EXPECT_EQ(notes[0].Image, Line->Panel.Image());
        else
            EXPECT_FALSE(notes[0].HasImage);
        connection->Free();
    }
}

TEST_F(DeviceIO, AConnectionFreedFromItsOwnNotificationEndsCleanly)
{
    Make(85, 6882);
    // Frees the connection while its own connected notification is still being delivered, so the
    // controller is re-entered from inside its callback. The job pointer may be followed here
    // because the job has not yet ended.
    OnNote = [](const TNote& note) {
        if (note.Kind == vfhNotifyConnected) note.Job->Free();
    };
    auto* connection = Connect();
    ASSERT_TRUE(Pump.PumpUntil([&] { return HasNote(connection, vfhNotifyFinished); }));
    EXPECT_EQ(Kinds(NotesOf(connection)),
              (std::vector<uint8_t>{vfhNotifyImage, vfhNotifyConnected, vfhNotifyFinished}));
    EXPECT_EQ(Notes.back().Number, vfhTaskCancelled);
    EXPECT_EQ(Controller->ConnectionJob(), nullptr);
}

// ---------------------------------------------------------------------------
// Jobs

TEST_F(DeviceIO, AReadReturnsTheWholeImageInRequestsOfTheMaximumPayloadLessSeven)
{
    // At 4000 bytes per second, set below, the 6882 bytes of the image alone need about 1.7
    // seconds, hence also the longer time-out of the job.
    Make(85, 6882);
    auto* connection = Connected();
    // A slow line, so that the job lasts long enough to report progress.
    Line->BytesPerSecond = 4000;
    // Requests made while connecting are skipped by starting at this index.
    const size_t before = Line->Panel.Requests().size();
    auto* job = TVfhCaDeviceIOControllerJobGetSettings::Create(Controller.get());
    const auto notes = RunJob(job, 30s);
    ASSERT_EQ(Kinds(notes), (std::vector<uint8_t>{vfhNotifyImage, vfhNotifyFinished}));
    EXPECT_EQ(notes[0].Image, Line->Panel.Image());
    EXPECT_EQ(notes[1].Number, vfhTaskSucceeded);

    // The chunk has to fit the single length byte of a request. Were it 200, the read would make
    // 34 full requests up to address 6800 and a last one of 82 bytes.
    const uint32_t chunk = connection->Protocol()->GetMaxPayload() - 7;
    const auto requests = Line->Panel.Requests();
    uint32_t next = 0;
    // Walks the read requests in the order sent. next is the address the following one must start
    // at, so a gap, an overlap or a repeat fails the comparison at that request.
    for (size_t i = before; i < requests.size(); ++i) {
        const auto& r = requests[i];
        if (r[0] != 0x91) continue;
        ASSERT_EQ(r.size(), 7u);
        EXPECT_EQ(r[3], 0x0A);
        // The address is two bytes, low byte first: 0x2C, 0x01 is 300.
        EXPECT_EQ(uint32_t(r[4] | r[5] << 8), next);
        EXPECT_EQ(r[6], std::min<uint32_t>(chunk, 6882 - next));
        next += r[6];
    }
    EXPECT_EQ(next, 6882u);

    // Progress notes are read from Notes directly, because RunJob leaves them out. Equal
    // neighbours are allowed, falling values are not, and the last value must lie between 1 and
    // 100.
    std::vector<int32_t> progress;
    for (const TNote& n : Notes)
        if (n.Job == job && n.Kind == vfhNotifyProgress) progress.push_back(n.Number);
    ASSERT_FALSE(progress.empty());
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_GT(progress.back(), 0);
    EXPECT_LE(progress.back(), 100);
    EXPECT_TRUE(HasNote(job, vfhNotifyStarted));
}

TEST_F(DeviceIO, ADownloadedMemoryMapIsOfferedForSavingAsTheDeviceHoldsIt)
{
    Make(85, 6882);
    Connected();
    TVfcStorage presentation{BuildPresentationCatalogue()};
    TVfcStorageClient client{presentation};
    // A range of the panel's memory. The second case starts and ends inside the image, so a job
    // that ignored its start or count would be caught.
    struct TCase {
        uint32_t Start;
        uint32_t Count;
    };
    for (const TCase c : {TCase{0, 6882}, TCase{1000, 333}}) {
        SCOPED_TRACE(c.Start);
        // The store lists its instances in no particular order: the new
        // request is the one that was not there before.
        const auto before = client.GetInstances(TVfpDialogSaveExecute::StaticClassInfo());
        // The count comes before the start in this call, the other way round from TCase.
        auto* job = TVfhCaDeviceIOControllerJobDownloadAndSaveMemoryMap::Create(Controller.get(), &client, c.Count,
                                                                               c.Start, "Панель.map");
        const auto notes = RunJob(job);
        // The bytes go to the save request, not to the pane.
        ASSERT_EQ(Kinds(notes), (std::vector<uint8_t>{vfhNotifyFinished}));
        EXPECT_EQ(notes[0].Number, vfhTaskSucceeded);
        EXPECT_TRUE(HasNote(job, vfhNotifyStarted));

        auto saves = client.GetInstances(TVfpDialogSaveExecute::StaticClassInfo());
        // Drops the requests that existed before this case, which leaves the new one: in the
        // second case two are listed and one remains.
        std::erase_if(saves, [&](TObject* o) { return std::find(before.begin(), before.end(), o) != before.end(); });
        ASSERT_EQ(saves.size(), 1u);
        auto* save = static_cast<TVfpDialogSaveExecute*>(saves[0]);
        EXPECT_EQ(save->Filename, "Панель.map");
        EXPECT_EQ(save->Mode, TVfpDialogSaveExecute::AskBeforeOverwrite);
        const std::vector<uint8_t>& image = Line->Panel.Image();
        // For the second case these are the bytes from 1000 up to, but not including, 1333.
        EXPECT_EQ(save->Data, std::vector<uint8_t>(image.begin() + c.Start, image.begin() + c.Start + c.Count));
    }
    // One request for each of the two cases; both are still in the store.
    EXPECT_EQ(client.GetInstances(TVfpDialogSaveExecute::StaticClassInfo()).size(), 2u);
}

TEST_F(DeviceIO, ADownloadThatFailsAsksToSaveNothing)
{
    // The read asked for below runs from 6850 to 6950, 68 bytes past the end of an image of 6882.
    Make(85, 6882);
    Connected();
    TVfcStorage presentation{BuildPresentationCatalogue()};
    TVfcStorageClient client{presentation};
    // Beyond the end of the panel's memory: the panel refuses the read.
    auto* job =
        TVfhCaDeviceIOControllerJobDownloadAndSaveMemoryMap::Create(Controller.get(), &client, 100, 6850, "x.map");
    const auto notes = RunJob(job);
    ASSERT_EQ(Kinds(notes), (std::vector<uint8_t>{vfhNotifyFinished}));
    // Any end but success will do here; what matters is that no save request was made.
    EXPECT_NE(notes[0].Number, vfhTaskSucceeded);
    EXPECT_TRUE(client.GetInstances(TVfpDialogSaveExecute::StaticClassInfo()).empty());
}

TEST_F(DeviceIO, AReadOverThePlainCommandLayerKeepsItsRequestsWithinPages)
{
    Make(85, 6882);
    const auto& descriptor = *Device->Descriptor;
    // The returned job is not kept: the wait below asks the controller for its connection each
    // time. If the connection has failed that is null, no note matches, and the wait runs into its
    // time-out.
    TVfhCaDeviceIOControllerJobConnection::CreateSerial(
        Controller.get(), TVfhCaDeviceIOManager::Instance()->CreateSerialTransport(descriptor),
        new TVfhGildoranMcProtocol, Line->PortNumber(), descriptor.GetBaudRate());
    ASSERT_TRUE(Pump.PumpUntil([&] { return HasNote(Controller->ConnectionJob(), vfhNotifyConnected); }));
    const auto notes = RunJob(TVfhCaDeviceIOControllerJobGetSettings::Create(Controller.get()));
    ASSERT_EQ(Kinds(notes), (std::vector<uint8_t>{vfhNotifyImage, vfhNotifyFinished}));
    EXPECT_EQ(notes[0].Image, Line->Panel.Image());
    uint32_t total = 0;
    // Every read request since the line started is counted. Together with the correct image, a
    // total of 6882 shows that no byte was fetched twice.
    for (const auto& r : Line->Panel.Requests()) {
        if (r[0] != 0x0E) continue;
        // A three-byte address, low byte first.
        const uint32_t address = r[1] | r[2] << 8 | r[3] << 16;
        EXPECT_LE(r[4], 255);
        // First and last byte must fall into the same page of 4096 bytes. A read of 96 bytes at
        // 4000 ends at 4095 and is allowed; with 97 it would reach 4096, the next page.
        EXPECT_EQ(address / 4096, (address + r[4] - 1) / 4096) << address;
        total += r[4];
    }
    EXPECT_EQ(total, 6882u);
}

TEST_F(DeviceIO, AReadFreedBeforeItEndsIsReportedCancelledAndBringsNoImage)
{
    Make(85, 6882);
    Connected();
    // At this speed the image takes more than three seconds, so the read is certainly under way
    // when it is freed after its started note.
    Line->BytesPerSecond = 2000;
    auto* job = TVfhCaDeviceIOControllerJobGetSettings::Create(Controller.get());
    ASSERT_TRUE(Pump.PumpUntil([&] { return HasNote(job, vfhNotifyStarted); }));
    job->Free();
    ASSERT_EQ(Kinds(NotesOf(job, {1, 2, 4})), (std::vector<uint8_t>{vfhNotifyStarted, vfhNotifyFinished}));
    EXPECT_EQ(Notes.back().Number, vfhTaskCancelled);
    // The index the next note will get. Selecting by index and not by address matters below,
    // because the next job may have the freed read's address.
    const uint64_t cancelled = NoteCount;

    // The device is free for the next job, and the cancelled read says nothing
    // more: every later note is the next job's (which may have the freed
    // read's address).
    Line->BytesPerSecond = 0;
    auto* clock = TVfhCaDeviceIOControllerJobSetDateTime::Create(Controller.get());
    const auto notes = RunJob(clock);
    ASSERT_EQ(Kinds(notes), (std::vector<uint8_t>{vfhNotifyFinished}));
    EXPECT_EQ(notes[0].Number, vfhTaskSucceeded);
    for (const TNote& n : Notes) {
        // The connection may go on reporting on its own account, so its notes are exempt.
        if (n.Index >= cancelled && n.Job != Controller->ConnectionJob()) {
            EXPECT_EQ(n.Job, clock) << int(n.Kind);
        }
    }
}

TEST_F(DeviceIO, AControllerFreedWhileAJobRunsEndsItsJobsWithoutReporting)
{
    Make(85, 6882);
    Connected();
    Line->BytesPerSecond = 2000;
    auto* job = TVfhCaDeviceIOControllerJobGetSettings::Create(Controller.get());
    ASSERT_TRUE(Pump.PumpUntil([&] { return HasNote(job, vfhNotifyStarted); }));
    // Size of the list with the read still running. Neither freeing the controller nor freeing the
    // manager may add to it, in contrast to freeing a single job, which reports a cancelled end.
    const size_t before = Notes.size();
    Controller.reset();
    EXPECT_EQ(Notes.size(), before);
    // What the worker still sends about the ended jobs finds nobody.
    TVfhCaDeviceIOManager::FreeInstance();
    EXPECT_EQ(Notes.size(), before);
    // The serial taken over while connecting is put back even though nobody is told of the end.
    EXPECT_EQ(Device->Serial, "");
}

TEST_F(DeviceIO, AReadWhoseImageThePaneRefusesEndsAsFailedWithTheReason)
{
    Make(85, 6882);
    Connected();
    // Raises only for a note that has bytes, which is the read's image note. The end note that
    // follows must still get through.
    OnNote = [](const TNote& note) {
        if (note.Kind == vfhNotifyImage && note.HasImage) throw std::runtime_error("Неверные данные устройства");
    };
    auto* job = TVfhCaDeviceIOControllerJobGetSettings::Create(Controller.get());
    const auto notes = RunJob(job);
    // The refused image note is listed because the fixture records a note before it calls OnNote.
    // The text of the exception then comes back as the error of the end note.
    ASSERT_EQ(Kinds(notes), (std::vector<uint8_t>{vfhNotifyImage, vfhNotifyFinished}));
    EXPECT_EQ(notes[1].Number, vfhTaskFailed);
    EXPECT_EQ(notes[1].Error, "Неверные данные устройства");

    // The pane is not left busy: the next job runs and ends.
    OnNote = nullptr;
    const auto again = RunJob(TVfhCaDeviceIOControllerJobGetSettings::Create(Controller.get()));
    ASSERT_EQ(Kinds(again), (std::vector<uint8_t>{vfhNotifyImage, vfhNotifyFinished}));
    EXPECT_EQ(again[1].Number, vfhTaskSucceeded);
}

TEST_F(DeviceIO, JobsThatRestartTheDeviceEndTheConnectionAfterReportingTheirOwnSuccess)
{
    const TBytes file = MakeFirmwareFile();
    const TVfhNativeMdFirmware firmware(file.data(), file.size());
    // Create starts the job on a controller. Effect reads from the simulated panel how often the
    // command arrived, or how many pieces of firmware, so that zero means nothing came through.
    struct TCase {
        const char* Name;
        std::function<TVfhCaDeviceIOControllerJob*(TVfhCaDeviceIOController*)> Create;
        std::function<int(TSimulatedGildoran&)> Effect;
    };
    const TCase cases[] = {
        {"restart", [](auto* c) { return TVfhCaDeviceIOControllerJobRestart::Create(c); },
         [](TSimulatedGildoran& p) { return p.Restarts(); }},
        {"factory settings", [](auto* c) { return TVfhCaDeviceIOControllerJobSetFactorySettings::Create(c); },
         [](TSimulatedGildoran& p) { return p.FactoryResets(); }},
        {"firmware", [&](auto* c) { return TVfhCaDeviceIOControllerJobFirmwareUpdate::Create(c, firmware); },
         [](TSimulatedGildoran& p) { return int(p.FirmwarePieces().size()); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Clears the previous case's notes before a new connection can take over an old address.
        // The controller is reset after that and adds no notes of its own.
        Notes.clear();
        Controller.reset();
        Make(85, 6882);
        auto* connection = Connected();
        auto* job = c.Create(Controller.get());
        // Waits for the end of the connection and not of the job, since the connection is expected
        // to end last.
        ASSERT_TRUE(Pump.PumpUntil([&] { return HasNote(connection, vfhNotifyFinished); }));
        std::vector<std::pair<TVfhCaDeviceIOControllerJob*, int32_t>> ends;
        for (const TNote& n : Notes)
            if (n.Kind == vfhNotifyFinished) ends.emplace_back(n.Job, n.Number);
        // The order of the pairs matters: the job's success has to be told before the connection
        // it ran on is cancelled. Both exist at the same time, so their addresses differ.
        EXPECT_EQ(ends, (std::vector<std::pair<TVfhCaDeviceIOControllerJob*, int32_t>>{
                            {job, vfhTaskSucceeded}, {connection, vfhTaskCancelled}}));
        EXPECT_GT(c.Effect(Line->Panel), 0);
        EXPECT_EQ(Controller->ConnectionJob(), nullptr);
    }
}

// A command asked once the connection has gone (the technician confirmed it
// after the line dropped) is refused with words for him, not an assertion,
// and nothing reaches the panel or is left running.
TEST_F(DeviceIO, ACommandWithoutAConnectionIsRefusedAndSendsNothing)
{
    const TBytes file = MakeFirmwareFile();
    const TVfhNativeMdFirmware firmware(file.data(), file.size());
    TVfcStorage presentation{BuildPresentationCatalogue()};
    TVfcStorageClient client{presentation};
    // Each command is wrapped to return nothing, because the created jobs have different types and
    // none is expected to come into being.
    const std::pair<const char*, std::function<void(TVfhCaDeviceIOController*)>> commands[] = {
        {"read", [](auto* c) { TVfhCaDeviceIOControllerJobGetSettings::Create(c); }},
        {"memory map",
         [&](auto* c) { TVfhCaDeviceIOControllerJobDownloadAndSaveMemoryMap::Create(c, &client, 6882, 0, "x.map"); }},
        {"restart", [](auto* c) { TVfhCaDeviceIOControllerJobRestart::Create(c); }},
        {"clock", [](auto* c) { TVfhCaDeviceIOControllerJobSetDateTime::Create(c); }},
        {"factory settings", [](auto* c) { TVfhCaDeviceIOControllerJobSetFactorySettings::Create(c); }},
        {"module search", [](auto* c) { TVfhCaDeviceIOControllerJobRegisterExpansions::CreateStart(c); }},
        {"firmware", [&](auto* c) { TVfhCaDeviceIOControllerJobFirmwareUpdate::Create(c, firmware); }},
    };
    // The controller's connection has ended: it holds none.
    Make(85, 6882);
    // Make builds the controller and starts the panel without connecting. The panel is therefore
    // listening and would record anything sent by mistake.
    ASSERT_EQ(Controller->ConnectionJob(), nullptr);
    for (const auto& [name, command] : commands) {
        SCOPED_TRACE(name);
        try {
            command(Controller.get());
            // Reached when the command did not raise. The failure is recorded without leaving the
            // test, so the remaining commands are tried as well.
            ADD_FAILURE() << "sent without a connection";
        } catch (const EVfhCaDeviceNotConnected& e) {
            EXPECT_STREQ(e.what(), "Соединение с устройством потеряно: ничего не отправлено");
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
    }
    EXPECT_EQ(Line->Panel.Restarts(), 0);
    EXPECT_EQ(Line->Panel.FactoryResets(), 0);
    EXPECT_TRUE(Line->Panel.FirmwarePieces().empty());
    EXPECT_TRUE(client.GetInstances(TVfpDialogSaveExecute::StaticClassInfo()).empty());
}

TEST_F(DeviceIO, RegisteringExpansionsSendsTheSearchAndNormalStatesAndShowsTheSearch)
{
    Make(85, 6882);
    Connected();
    // Gives the model a known state first, so that the change to searching can be told from what
    // the device reported on connecting.
    Model.InTransaction([&] { Device->ApplyStateMask(&Model.Client, VfhStateMask({vfhStateNormal})); });

    const auto start = RunJob(TVfhCaDeviceIOControllerJobRegisterExpansions::CreateStart(Controller.get()));
    ASSERT_EQ(Kinds(start), (std::vector<uint8_t>{vfhNotifyFinished}));
    EXPECT_EQ(start[0].Number, vfhTaskSucceeded);
    // The model shows the search as soon as the job has ended; the test does not pump for another
    // poll.
    EXPECT_EQ(Device->Mask(), VfhStateMask({vfhStateSearching}));
    EXPECT_EQ(Line->Panel.Requests().back(), (std::vector<uint8_t>{0x2E, 6, 21})); // state bit 31

    const auto stop = RunJob(TVfhCaDeviceIOControllerJobRegisterExpansions::CreateStop(Controller.get()));
    EXPECT_EQ(stop[0].Number, vfhTaskSucceeded);
    EXPECT_EQ(Device->Mask(), VfhStateMask({vfhStateNormal}));
    EXPECT_EQ(Line->Panel.Requests().back(), (std::vector<uint8_t>{0x2E, 6, 17})); // state bit 14
}

// Counts the events each commit of a client adds, and keeps the order they
// were made in (the store lists its instances in no particular order), while
// it lives (a failed assertion leaves the test early).
struct TCommitCounter {
    // One entry for each delivery that created events: three events in a single commit give {3},
    // in three commits {1, 1, 1}.
    std::vector<size_t> Batches;
    size_t Current = 0;
    std::vector<TObject*> Order; // the created instances, as their notifications came
    TVfcStorageAbstractClient& Client;
    TVfcSubscription Subscription;

    explicit TCommitCounter(TVfcStorageAbstractClient& client) : Client(client)
    {
        client.Notifier().Subscribe(
            TVfcSubscriptionParameters::Create(nullptr, &TVfhEvent::StaticClassInfo(), vfcInstanceCreated, 3, false,
                                               nullptr, TVfcNotificationHandler::Bind<&TCommitCounter::Created>(this)),
            Subscription);
        client.Notifier().AfterDelivery = Delegate<void(TVfcNotifier*)>::Bind<&TCommitCounter::Delivered>(this);
    }
    // The notifier holds handlers bound to this address, so a copy would not be subscribed and its
    // destructor would end the original's subscription.
    TCommitCounter(const TCommitCounter&) = delete;
    TCommitCounter& operator=(const TCommitCounter&) = delete;
    // Takes both handlers back before the memory goes. The counter has to be destroyed before its
    // client, which holds in the test because the client belongs to the fixture.
    ~TCommitCounter()
    {
        Client.Notifier().Unsubscribe(Subscription);
        Client.Notifier().AfterDelivery = {};
    }

    void Created(TObject*, const TVfcNotification& n)
    {
        ++Current;
        Order.push_back(n.Instance);
    }
    void Delivered(TVfcNotifier*)
    {
        // Deliveries that created no event leave no entry, so other changes to the model do not
        // disturb the comparison of Batches.
        if (Current) Batches.push_back(Current);
        Current = 0;
    }
};

TEST_F(DeviceIO, ALogBatchBecomesEventsInRecordOrderUnknownCodesIncluded)
{
    Make(85, 6882);
    auto* connection = Connected();
    TCommitCounter commits(Model.Client);
    TVfhNativeMcLogRecords records(3);
    // The middle code is one without a known text. It must keep its place between its neighbours
    // and not be dropped.
    const uint32_t codes[] = {0x3001120, 0x3001999, 0x3001130};
    for (uint32_t i = 0; i < 3; ++i) {
        records[i].Code = codes[i];
        records[i].Value40 = 10 + i;
        records[i].Value1 = 0x12AB;
        // The flags tell which values of a record are filled in. Value40 becomes the event's Id,
        // here 10, 11 and 12, and Value1 its Account.
        records[i].Flags = TVfhNativeMcLogRecord::HasValue40 | TVfhNativeMcLogRecord::HasValue1;
    }
    auto* manager = TVfhCaDeviceIOManager::Instance();
    // Posted from the manager's worker, not from the test's thread. The events appear in the model
    // once the main thread is pumped.
    RunInWorker(*manager, [&] {
        TVfhMcEvent::Post<TVfhNativeMcEventLogPublish>(connection->Connection(), nullptr, records);
    });
    ASSERT_TRUE(Pump.PumpUntil([&] { return Model.Client.GetInstances(TVfhEvent::StaticClassInfo()).size() == 3; }));
    const auto& events = commits.Order;
    ASSERT_EQ(events.size(), 3u);
    std::vector<uint32_t> ids;
    for (TObject* e : events) ids.push_back(static_cast<TVfhEvent*>(e)->Id);
    EXPECT_EQ(ids, (std::vector<uint32_t>{10, 11, 12}));
    EXPECT_EQ(static_cast<TVfhEvent*>(events[1])->Text, "Неизвестное событие");
    EXPECT_EQ(static_cast<TVfhEvent*>(events[0])->Account, 0x12AB);
    // All three events were created in one commit.
    EXPECT_EQ(commits.Batches, (std::vector<size_t>{3}));

    // The log job reads the device's records up to its log position; they
    // reach the model through the connection.
    for (uint8_t i = 0; i < 3; ++i) Line->Panel.AddHarvelLogRecord({0, 1, 0x11, 0x20, 1, 0, uint8_t(i + 1)});
    Line->Panel.SetStateReport({15, 3, 0, 0, 0});
    auto* log = TVfhCaDeviceIOControllerJobGetLog::Create(Controller.get(), 0);
    const auto notes = RunJob(log);
    ASSERT_EQ(Kinds(notes), (std::vector<uint8_t>{vfhNotifyFinished}));
    EXPECT_EQ(notes[0].Number, vfhTaskSucceeded);
    // The events may reach the model after the job has reported its end, so this waits again:
    // three from the posted batch and three from the panel's log.
    ASSERT_TRUE(Pump.PumpUntil([&] { return Model.Client.GetInstances(TVfhEvent::StaticClassInfo()).size() == 6; }));
}

TEST_F(DeviceIO, DeviceTypesSharingAKeyRecordShareOneKeyObject)
{
    auto* manager = TVfhCaDeviceIOManager::Instance();
    const auto& cordane = GetDeviceDescriptor(85);
    const auto& delvan = GetDeviceDescriptor(84);
    const auto& module = GetDeviceDescriptor(582);
    ASSERT_EQ(cordane.GetKeyRecord(), delvan.GetKeyRecord());
    // No connection takes these transports over, so the test owns and frees them.
    std::unique_ptr<TVfhMcProtocolTransport> a(manager->CreateSerialTransport(cordane));
    std::unique_ptr<TVfhMcProtocolTransport> b(manager->CreateTransport(delvan, vfhTransportUdp));
    std::unique_ptr<TVfhMcProtocolTransport> c(manager->CreateSerialTransport(module));
    // Checks the classes before the static casts below, which would not notice a wrong one.
    ASSERT_TRUE(a->Is<TVfhT54McProtocol>() && b->Is<TVfhT54McProtocol>() && c->Is<TVfhTE1McProtocol>());
    // Compares addresses, not contents: serial and UDP transports of two device types hold the
    // very same key object, and it is the one in the manager's cache.
    EXPECT_EQ(static_cast<TVfhT54McProtocol*>(a.get())->Key(), static_cast<TVfhT54McProtocol*>(b.get())->Key());
    EXPECT_EQ(static_cast<TVfhT54McProtocol*>(a.get())->Key(), manager->CachedKey(cordane.GetKeyRecord()));
    // The frame size depends on the kind of transport: the serial one takes the serial limit of
    // its descriptor, the UDP one the UDP limit.
    EXPECT_EQ(static_cast<TVfhT54McProtocol*>(a.get())->MaxFrameSize(), cordane.GetSerialFrameSize());
    EXPECT_EQ(static_cast<TVfhT54McProtocol*>(b.get())->MaxFrameSize(), delvan.GetUdpFrameSize());
    auto* te1 = static_cast<TVfhTE1McProtocol*>(c.get());
    EXPECT_EQ(te1->CurrentKey(), manager->CachedKey(module.GetKeyRecord()));
    EXPECT_EQ(te1->FirstId(), 9);
    EXPECT_EQ(te1->SecondId(), 0);
    EXPECT_EQ(te1->CommunicatorId(), 2);

    // A later pane's connection takes the same key object.
    Make(85, 6882);
    auto* connection = Connected();
    auto* transport = static_cast<TVfhT54McProtocol*>(connection->Connection()->Transport());
    EXPECT_EQ(transport->Key(), manager->CachedKey(cordane.GetKeyRecord()));
}

} // namespace
