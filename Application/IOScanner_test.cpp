// The serial-port scanner with a port source of the test's own and simulated
// panels on pseudo-terminals, and once with the program's own source reading
// VEK_SERIAL_PORTS.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "Application/IOScanner.h"
#include "Frameworks/Hardware/Conventional/Management/Connections/RS232.h"
#include "Frameworks/Hardware/Native/Conventional/Management/Transport/T5B.h"
#include "Testing/MainThreadPump.h"
#include "Testing/PtyPair.h"
#include "Testing/SimulatedPanelLine.h"
#include "Testing/TempDir.h"
#include "Testing/TestSerialPortSource.h"
#include "Testing/QuietJobs.h"

using namespace Vek;
using namespace Vek::Testing;
using namespace std::chrono_literals;

namespace {

using TSet = TVfhCaDeviceIOSerialPortsSet;

// Bits 7 and 9 for SetOf({7, 9}). bitset::set throws on a number of 256 or more, so a line too
// high for the set fails the test instead of being dropped.
TSet SetOf(std::initializer_list<uint32_t> ports)
{
    TSet set;
    for (uint32_t p : ports) set.set(p);
    return set;
}

// What one registered handler pair heard.
struct TRecorder {
    // One found/lost pair per call, copied, so the size also counts the notifications; the tests
    // wait for it to reach a number.
    std::vector<std::pair<TSet, TSet>> Changes;
    std::vector<std::pair<uint8_t, uint16_t>> Found;
    // Runs inside the scanner's notification, so a test sees the scanner in the state its handlers
    // see.
    std::function<void()> AfterChange;

    void OnChanged(const TSet& found, const TSet& lost)
    {
        Changes.emplace_back(found, lost);
        if (AfterChange) AfterChange();
    }
    void OnFound(uint8_t port, const TVfhNativeMdDeviceDescriptorExtended* entry)
    {
        Found.emplace_back(port, entry->GetTypeId());
    }
    // The delegate points at this recorder, so the recorder has to stay where it is while
    // registered. Binding again gives a delegate the scanner takes for the same handler, which
    // removal and the duplicate check rely on.
    TVfhCaDeviceIOSerialPortsScannerChange Changed()
    {
        return TVfhCaDeviceIOSerialPortsScannerChange::Bind<&TRecorder::OnChanged>(this);
    }
    TVfhCaDeviceIOSerialPortsScannerDeviceFound FoundHandler()
    {
        return TVfhCaDeviceIOSerialPortsScannerDeviceFound::Bind<&TRecorder::OnFound>(this);
    }
};

// Runs a scanner on the test's thread as the main thread: the watcher only queues work, and
// nothing is read, probed or reported until a test pumps.
struct SerialPortScanner : ::testing::Test {
    TMainThreadPump Pump;
    TRecorder Recorder;
    // Borrowed: the scanner owns the source, so this is valid only while Scanner lives, and stays
    // null in tests that don't call Make.
    TTestSerialPortSource* Source = nullptr;
    std::unique_ptr<TVfhCaDeviceIOSerialPortsScanner> Scanner;

    void SetUp() override { SetJobDiagnosticWriter(&Vek::Testing::IgnoreDiagnostic); }
    void TearDown() override
    {
        // The scanner goes before the manager, because its probes keep their hardware objects in
        // the manager.
        Scanner.reset();
        TVfhCaDeviceIOManager::FreeInstance();
        SetJobDiagnosticWriter(nullptr);
    }

    // The handlers are registered before anything is pumped, so they miss no report of the first
    // reading. With `failingMonitor` the source gives no notifications.
    void Make(bool failingMonitor = false)
    {
        auto source = std::make_unique<TTestSerialPortSource>(failingMonitor);
        Source = source.get();
        Scanner = std::make_unique<TVfhCaDeviceIOSerialPortsScanner>(std::move(source));
        Scanner->AddPortsChangedHandler(Recorder.Changed());
        Scanner->AddDeviceFoundHandler(Recorder.FoundHandler());
    }

    // The line is started before it is handed out, so it can answer as soon as it is plugged, and
    // it speaks the framing the probe uses. The caller keeps it alive while it may be probed.
    static std::unique_ptr<TSimulatedPanelLine> PanelLine(uint16_t type)
    {
        auto line = std::make_unique<TSimulatedPanelLine>(type, 16, TSimulatedDevice::Framing::T5B);
        line->Start();
        return line;
    }
};

TEST_F(SerialPortScanner, APluggedLineIsProbedOnceAndItsDeviceReportedUntilItIsUnplugged)
{
    Make();
    // The first reading reports, even with nothing listed.
    ASSERT_TRUE(Pump.PumpUntil([&] { return Recorder.Changes.size() == 1; }));
    EXPECT_TRUE(Recorder.Changes[0].first.none() && Recorder.Changes[0].second.none());

    auto line = PanelLine(85);
    const uint32_t port = line->PortNumber();
    // The casts to uint8_t below keep the number intact only under 256.
    ASSERT_LT(port, 256u);
    // The probes are made before the handlers hear of the change.
    struct TProbe {
        uint32_t Port, Baud;
        bool T5B;
        int Tries;
    };
    // Values are copied out, not pointers: a probe frees itself when its job ends, which may be
    // before the checks below.
    std::vector<TProbe> probes;
    Recorder.AfterChange = [&] {
        for (TVfhCaDeviceIOSerialPortsScanDevice* p : Scanner->Probes())
            probes.push_back({p->PortNumber(), p->Port()->BaudRate(),
                              p->Connection()->Transport()->Is<TVfhT5BMcProtocol>(), p->Task()->GetTryCount()});
    };
    Source->Plug(line->Path());
    ASSERT_TRUE(Pump.PumpUntil([&] { return Recorder.Changes.size() == 2; }));
    // Cleared so that later changes don't add further probes to the list.
    Recorder.AfterChange = nullptr;
    EXPECT_EQ(Recorder.Changes[1], std::make_pair(SetOf({port}), TSet()));
    // One probe: 115200 baud, the 0x5B framing, asked again as a job asks.
    ASSERT_EQ(probes.size(), 1u);
    EXPECT_EQ(probes[0].Port, port);
    EXPECT_EQ(probes[0].Baud, 115200u);
    EXPECT_TRUE(probes[0].T5B);
    EXPECT_EQ(probes[0].Tries, 3);

    ASSERT_TRUE(Pump.PumpUntil([&] { return !Recorder.Found.empty(); }));
    EXPECT_EQ(Recorder.Found, (std::vector<std::pair<uint8_t, uint16_t>>{{uint8_t(port), 85}}));
    EXPECT_EQ(Scanner->FoundDescriptor(uint8_t(port)), &GetDeviceDescriptor(85));
    // The report can come before the probe has gone, so its end is waited for before the requests
    // are counted.
    ASSERT_TRUE(Pump.PumpUntil([&] { return Scanner->Probes().empty(); }));
    EXPECT_EQ(line->RequestTimes(0x02).size(), 1u) << "an answer ends the asking";

    // A handler added later hears at once of what is known.
    TRecorder later;
    Scanner->AddPortsChangedHandler(later.Changed());
    Scanner->AddDeviceFoundHandler(later.FoundHandler());
    Scanner->AddDeviceFoundHandler(later.FoundHandler()); // already there: not added twice
    // No pumping in between: the known state is delivered within the Add calls themselves.
    EXPECT_EQ(later.Changes, (std::vector<std::pair<TSet, TSet>>{{SetOf({port}), TSet()}}));
    EXPECT_EQ(later.Found, (std::vector<std::pair<uint8_t, uint16_t>>{{uint8_t(port), 85}}));

    // A notification that does not touch the list still reaches the handlers.
    Source->Touch();
    ASSERT_TRUE(Pump.PumpUntil([&] { return Recorder.Changes.size() == 3; }));
    EXPECT_TRUE(Recorder.Changes[2].first.none() && Recorder.Changes[2].second.none());

    Source->Unplug(line->Path());
    ASSERT_TRUE(Pump.PumpUntil([&] { return Recorder.Changes.size() == 4; }));
    EXPECT_EQ(Recorder.Changes[3], std::make_pair(TSet(), SetOf({port})));
    EXPECT_EQ(Scanner->FoundDescriptor(uint8_t(port)), nullptr);
    EXPECT_TRUE(Scanner->Ports().none());
    // Three for the later handler: the state at registration, the touch and the unplugging.
    EXPECT_EQ(later.Changes.size(), 3u);

    Scanner->RemoveDeviceFoundHandler(later.FoundHandler());
    Scanner->RemovePortsChangedHandler(later.Changed());
    // Called directly in place of a probe. The report is only queued, hence the pumping; the
    // fixture's recorder reaches 2 while the removed one stays at 1.
    Scanner->DeviceFound(uint8_t(port), GetDeviceDescriptor(85));
    ASSERT_TRUE(Pump.PumpUntil([&] { return Recorder.Found.size() == 2; }));
    EXPECT_EQ(later.Found.size(), 1u);
}

TEST_F(SerialPortScanner, ALineWhereNothingAnswersIsAskedThreeTimesAndReportsNothing)
{
    auto line = PanelLine(85);
    line->Panel.Mode = TSimulatedGildoran::Fault::Silent;
    Make();
    Source->Plug(line->Path());
    // The probe must first be seen to exist; otherwise the wait for an empty list would succeed
    // before it was made.
    ASSERT_TRUE(Pump.PumpUntil([&] { return !Scanner->Probes().empty(); }));
    // A longer limit, since all three tries have to run out unanswered.
    ASSERT_TRUE(Pump.PumpUntil([&] { return Scanner->Probes().empty(); }, 5s));
    EXPECT_EQ(line->RequestTimes(0x02).size(), 3u);
    EXPECT_TRUE(Recorder.Found.empty());
    EXPECT_EQ(Scanner->FoundDescriptor(uint8_t(line->PortNumber())), nullptr);
}

TEST_F(SerialPortScanner, DevicesFoundBeforeTheReportComeInOneBatchInPortOrder)
{
    Make();
    TRecorder second;
    // Registered after the fixture's recorder; the wait below is on this one, so that both can be
    // checked after it.
    Scanner->AddDeviceFoundHandler(second.FoundHandler());
    ASSERT_TRUE(Pump.PumpUntil([&] { return !Recorder.Changes.empty(); }));
    Scanner->DeviceFound(9, GetDeviceDescriptor(85));
    Scanner->DeviceFound(7, GetDeviceDescriptor(84));
    ASSERT_TRUE(Pump.PumpUntil([&] { return second.Found.size() == 2; }));
    const std::vector<std::pair<uint8_t, uint16_t>> batch{{7, 84}, {9, 85}};
    EXPECT_EQ(Recorder.Found, batch);
    EXPECT_EQ(second.Found, batch);
    // An unknown type comes with the default entry.
    Scanner->DeviceFound(3, GetDeviceDescriptor(1234));
    ASSERT_TRUE(Pump.PumpUntil([&] { return second.Found.size() == 3; }));
    // The default entry carries type id 0, not the 1234 that was asked for.
    EXPECT_EQ(second.Found.back(), std::make_pair(uint8_t(3), uint16_t(0)));
}

TEST_F(SerialPortScanner, WithoutMonitoringTheLinesAreStillReadWhenAsked)
{
    auto line = PanelLine(85);
    Make(true);
    Source->Plug(line->Path()); // no notification reaches the scanner
    Scanner->RequestScan();
    ASSERT_TRUE(Pump.PumpUntil([&] { return Scanner->Ports().any(); }));
    EXPECT_TRUE(Scanner->Ports()[line->PortNumber()]);
    ASSERT_TRUE(Pump.PumpUntil([&] { return !Recorder.Found.empty(); }));
    EXPECT_EQ(Recorder.Found[0].second, 85);
}

TEST_F(SerialPortScanner, ALineNumberedBeyondTheSetIsNeverOffered)
{
    // The port registry only grows, so the numbers are used up in a process of its own.
    const std::string style = GTEST_FLAG_GET(death_test_style);
    // In this style the child runs the test binary anew, so it starts with a fresh registry and
    // without threads left from the parent.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The loop takes numbers until one reaches 256, so ttyHigh gets a higher one still. Two
    // changes mean the first reading and the plugging were both handled. Exit code 0 needs that
    // and no line or probe offered; the cleanup is done by hand because std::exit skips TearDown.
    EXPECT_EXIT(
        {
            auto& registry = TVfhMcSerialPortRegistry::Instance();
            uint32_t number = 0;
            for (int i = 0; number < 256; ++i) number = registry.NumberOf("/nonexistent/ttyFill" + std::to_string(i));
            Make();
            Source->Plug("/nonexistent/ttyHigh");
            const bool read = Pump.PumpUntil([&] { return Recorder.Changes.size() == 2; });
            const bool offered = Scanner->Ports().any() || !Scanner->Probes().empty() ||
                                 Recorder.Changes.back().first.any();
            Scanner.reset();
            TVfhCaDeviceIOManager::FreeInstance();
            std::exit(read && !offered ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, style);
}

TEST_F(SerialPortScanner, TheProgramsSourceOffersTheLinesOfTheEnvironment)
{
    auto line = PanelLine(85);
    TempDir dir;
    const std::string link = (dir / "ttyV0").string();
    std::filesystem::create_symlink(line->Path(), link);
    // A missing path, an empty item and the link: the parser drops only the empty item, and the
    // missing path is left out later, when the ports are listed.
    const std::string value = (dir / "missing").string() + "::" + link;
    ASSERT_EQ(::setenv("VEK_SERIAL_PORTS", value.c_str(), 1), 0);
    EXPECT_EQ(VfhSerialPortsFromEnvironment(), (std::vector<std::string>{(dir / "missing").string(), link}));

    Scanner = std::make_unique<TVfhCaDeviceIOSerialPortsScanner>(std::make_unique<TVfhCaSystemSerialPortSource>());
    Scanner->AddDeviceFoundHandler(Recorder.FoundHandler());
    // The number belongs to the link's own path, since the source lists a path as it was written
    // and not the node behind it.
    const uint32_t port = TVfhMcSerialPortRegistry::Instance().NumberOf(link);
    // The machine's real ports may be found as well, so the pair is searched for instead of
    // comparing the whole list.
    const bool found = Pump.PumpUntil([&] {
        return std::find(Recorder.Found.begin(), Recorder.Found.end(), std::make_pair(uint8_t(port), uint16_t(85))) !=
               Recorder.Found.end();
    });
    ::unsetenv("VEK_SERIAL_PORTS");
    // Checked only after the variable is unset, since a failed ASSERT leaves the test at once.
    ASSERT_TRUE(found);
    EXPECT_EQ(TVfhMcSerialPortRegistry::Instance().DisplayName(port), "ttyV0");
}

} // namespace

TEST_F(SerialPortScanner, FreeingTheManagerFirstStopsTheProcessScannerWithItsProbes)
{
    // A probe still waiting on a silent line belongs to the manager: freeing
    // the manager ahead of exit must not leave the scanner holding it.
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Nothing answers on the bare pseudo-terminal, so the probe is still waiting when the manager
    // is freed. A crash there or during exit would give a status other than 0.
    EXPECT_EXIT(
        {
            Testing::TPtyPair line;
            ::setenv("VEK_SERIAL_PORTS", line.SlavePath().c_str(), 1);
            TVfhCaDeviceIOSerialPortsScanner* scanner = TVfhCaDeviceIOSerialPortsScanner::Instance();
            const bool probing = Pump.PumpUntil([&] { return !scanner->Probes().empty(); });
            TVfhCaDeviceIOManager::FreeInstance();
            std::exit(probing ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, style);
}
