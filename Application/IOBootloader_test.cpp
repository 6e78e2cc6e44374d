// The bootloader firmware update against a simulated device in its
// bootloader on a pseudo-terminal.
#include <gtest/gtest.h>

#include <tuple>

#include "Application/IOBootloader.h"
#include "Frameworks/Core/Rtl/Exceptions.h"
#include "Frameworks/Hardware/Conventional/Management/Connections/RS232.h"
#include "Frameworks/Hardware/Native/Conventional/Management/Firmware.h"
#include "Testing/FirmwareFile.h"
#include "Testing/MainThreadPump.h"
#include "Testing/PtyPair.h"
#include "Testing/SimulatedBootloader.h"
#include "Testing/SimulatedDevice.h"
#include "Testing/QuietJobs.h"

namespace Vek::Testing {
namespace {

// One call of the progress handler. The defaulted comparison lets a test check flags, percent and
// text in one EXPECT_EQ.
struct TReport {
    std::uint8_t Flags;
    std::int32_t Progress;
    std::string Text;
    bool operator==(const TReport&) const = default;
};

// Runs real updates against simulated hardware: the slave end of Pty plays the serial line, Device
// handles the chunks that arrive there, and Bootloader supplies the answers. Report records the
// handler's calls in the order they come.
class BootloaderUpdate : public ::testing::Test {
public:
    void Report(std::uint8_t flags, std::int32_t progress, const std::string& text)
    {
        Reports.push_back({flags, progress, text});
    }

protected:
    void SetUp() override
    {
        SetJobDiagnosticWriter(&Vek::Testing::IgnoreDiagnostic);
        // A request the bootloader leaves unanswered becomes an empty reply.
        Device.Answer = [this](const TPtyPair::TBytes& r) { return Bootloader.Answer(r).value_or(TPtyPair::TBytes{}); };
        Pty.StartResponder([this](const TPtyPair::TBytes& chunk) { return Device.Handle(chunk); });
    }
    void TearDown() override
    {
        // The responder's callback uses Device and, through it, Bootloader. Both are declared
        // after Pty and so destroyed before it, which is why the responder has to stop here.
        Pty.StopResponder();
        SetJobDiagnosticWriter(nullptr);
    }

    // Runs an update to its end, the object's own release included.
    void Run(std::uint32_t port, const TVfhNativeMdFirmware& firmware, std::uint32_t waitSeconds)
    {
        // The returned pointer is not kept, since the object deletes itself; Running() shows when
        // it has gone.
        TVfhCaBootloaderFirmwareUpdate::Create(static_cast<std::uint8_t>(port), 115200, 127, firmware, waitSeconds,
                                               TVfhCaBootloaderProgressEvent::Bind<&BootloaderUpdate::Report>(this));
        // The constructor has already raised the count, and it cannot fall before the pump runs
        // the queued deletion.
        ASSERT_EQ(TVfhCaBootloaderFirmwareUpdate::Running(), 1);
        ASSERT_TRUE(Pump.PumpUntil([] { return TVfhCaBootloaderFirmwareUpdate::Running() == 0; },
                                   std::chrono::seconds(20)));
    }
    // Run narrows this number to eight bits, so it must not exceed 255.
    std::uint32_t Port() const { return TVfhMcSerialPortRegistry::Instance().NumberOf(Pty.SlavePath()); }

    TMainThreadPump Pump;
    TPtyPair Pty;
    TSimulatedDevice Device{TSimulatedDevice::Framing::T5B};
    TSimulatedBootloader Bootloader;
    std::vector<TReport> Reports;
};

TEST_F(BootloaderUpdate, ADeviceTakesTheWholeFirmwareAndTheUpdateEndsByItself)
{
    const auto file = MakeFirmwareFile(2000);
    const TVfhNativeMdFirmware firmware(file.data(), file.size());
    Run(Port(), firmware, 1);

    // The start, at least one progress report, and the end.
    ASSERT_GE(Reports.size(), 3u);
    EXPECT_EQ(Reports.front(), (TReport{vfhBootloaderStarted, 0, ""}));
    EXPECT_EQ(Reports.back(), (TReport{vfhBootloaderFinished | vfhBootloaderText, 0, "Succeeded"}));
    std::int32_t last = -1;
    // Looks at the reports between the first and the last: with five of them, indexes 1 to 3.
    // Starting from -1 lets the first percentage be 0, and equal neighbours pass.
    for (std::size_t i = 1; i + 1 < Reports.size(); ++i) {
        EXPECT_EQ(Reports[i].Flags, vfhBootloaderProgress);
        EXPECT_GE(Reports[i].Progress, last) << "progress only grows";
        last = Reports[i].Progress;
    }
    EXPECT_EQ(Bootloader.Starts(), 1);
    EXPECT_EQ(Bootloader.Checks(), 1);
    EXPECT_EQ(Bootloader.Received(), firmware.GetBlock(0).Data) << "every byte of the image, in place";
}

TEST_F(BootloaderUpdate, ARefusingDeviceEndsAsFailedWithTheErrorFlag)
{
    // With a waiting time of 1 second the repeated starts end well inside the 20 seconds that Run
    // allows.
    Bootloader.RefuseStart = true;
    const auto file = MakeFirmwareFile();
    const TVfhNativeMdFirmware firmware(file.data(), file.size());
    Run(Port(), firmware, 1);
    ASSERT_FALSE(Reports.empty());
    EXPECT_EQ(Reports.back(),
              (TReport{vfhBootloaderFinished | vfhBootloaderText | vfhBootloaderError, 0, "Failed"}));
    EXPECT_GE(Bootloader.Starts(), 1) << "the start is asked for until the waiting time is over";
    EXPECT_TRUE(Bootloader.Pieces().empty()) << "no data goes to a device that did not start";
}

TEST_F(BootloaderUpdate, ALineThatCannotBeOpenedIsRefusedBeforeAnythingStarts)
{
    const auto file = MakeFirmwareFile();
    const TVfhNativeMdFirmware firmware(file.data(), file.size());
    const std::uint32_t missing = TVfhMcSerialPortRegistry::Instance().NumberOf("/nonexistent/ttyUSB9");
    EXPECT_THROW(TVfhCaBootloaderFirmwareUpdate::Create(static_cast<std::uint8_t>(missing), 115200, 127, firmware, 1,
                                                        TVfhCaBootloaderProgressEvent::Bind<&BootloaderUpdate::Report>(this)),
                 EOSError);
    // CheckLine throws ahead of the constructor that raises the count and makes the job, so
    // neither a count nor a report is left behind.
    EXPECT_EQ(TVfhCaBootloaderFirmwareUpdate::Running(), 0);
    EXPECT_TRUE(Reports.empty());
}

} // namespace
} // namespace Vek::Testing
