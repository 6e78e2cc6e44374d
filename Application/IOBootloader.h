#pragma once
// Firmware upload through a device's bootloader over a serial port of this
// machine (unit Vek.Hardware.Application.IO.Bootloader). No device pane, model
// or store takes part: the update runs one job on a hardware manager of its
// own, with its own worker thread, and reports start, progress and end.
#include <cstdint>
#include <string>

#include "Frameworks/Core/Rtl/ClassInfo.h"
#include "Frameworks/Core/Rtl/Delegate.h"
#include "Frameworks/Hardware/Conventional/Management/Manager.h"

namespace Vek {

class TVfhMcConnectionRS232;
class TVfhMcEventJobFinished;
class TVfhMcEventJobProgress;
class TVfhMcEventJobStarted;
class TVfhMcJob;
class TVfhMcPortRS232;
class TVfhNativeMcDevice;
class TVfhNativeMdFirmware;

// Flags of a progress report.
enum : std::uint8_t {
    vfhBootloaderStarted = 0x01,
    vfhBootloaderProgress = 0x02,
    vfhBootloaderText = 0x04,
    vfhBootloaderError = 0x08,
    vfhBootloaderFinished = 0x10,
};

// (flags, percent, text): started 0x01; progress 0x02 with the percent;
// finished 0x14 "Succeeded", or 0x1C with the end state's name.
using TVfhCaBootloaderProgressEvent = Delegate<void(std::uint8_t flags, std::int32_t progress, const std::string& text)>;

class TVfhCaBootloaderFirmwareUpdate : public TObject {
    VEK_CLASS_IN(TVfhCaBootloaderFirmwareUpdate, TObject, "Vek.Hardware.Application.IO.Bootloader")
public:
    // Starts the update at once (main thread). Nobody keeps the object: it
    // lives until its job has ended and is then freed from the main thread's
    // queue, after its last report, together with its manager. A serial line
    // that cannot be opened raises EOSError, and nothing starts.
    static TVfhCaBootloaderFirmwareUpdate* Create(std::uint8_t port, std::uint32_t speed, std::uint8_t busNumber,
                                                  const TVfhNativeMdFirmware& firmware, std::uint32_t waitSeconds,
                                                  TVfhCaBootloaderProgressEvent progress);

    // Updates under way in the process (tests wait for this to drop to 0).
    static int Running() noexcept;

    TVfhMcJob* Job() const noexcept { return FJob; }
    // The owner of the progress handler goes first: no more reports.
    void DetachProgress() noexcept { FProgress = {}; }

private:
    TVfhCaBootloaderFirmwareUpdate(std::uint8_t port, std::uint32_t speed, std::uint8_t busNumber,
                                   const TVfhNativeMdFirmware& firmware, std::uint32_t waitSeconds,
                                   TVfhCaBootloaderProgressEvent progress);
    ~TVfhCaBootloaderFirmwareUpdate() override;

    void Release() noexcept;
    void JobStarted(TVfhMcEventJobStarted& event);
    void JobFinished(TVfhMcEventJobFinished& event);
    void JobProgress(TVfhMcEventJobProgress& event);
    void Report(std::uint8_t flags, std::int32_t progress, const std::string& text);

    TVfhMcConnectionRS232* FConnection = nullptr;
    TVfhMcJob* FJob = nullptr;
    TVfhNativeMcDevice* FDevice = nullptr;
    TVfhMcManager* FManager = nullptr;
    TVfhCaBootloaderProgressEvent FProgress;
    TVfhMcPortRS232* FPort = nullptr;
    TVfhMcSubscription FStarted;
    TVfhMcSubscription FFinished;
    TVfhMcSubscription FProgressSubscription;
    bool FEnded = false;
};

} // namespace Vek
