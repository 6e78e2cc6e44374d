#pragma once
// What the monitoring receivers' device jobs share (unit
// Vek.Hardware.Native.Application.ReceiverIO): every receiver speaks the
// Carvex receiver's command protocol, and its jobs find their device and
// protocol alike, keep periods and texts alike and write their settings
// through one job that tells what the receiver did not take. A family's own
// jobs (its records, its model) stay in its folder.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "Application/IOController.h"
#include "Frameworks/Core/Rtl/Durations.h"
#include "Frameworks/Hardware/Native/Carvex/Management/Classes.h"

namespace Vek {

// The code page of the receivers' 8-bit texts.
inline constexpr int VfhReceiverCodePage = 1251;

// What a receiver's write leaves to the receiver. A configuration that holds
// nothing read from the connected receiver (a new pane, a file, another
// receiver's read) holds blanks nobody typed: an empty text, a 0. Sent, such
// a blank would cut the receiver off its network or change the account its
// events carry, so until a read brings the receiver's own values the write
// leaves it out and the receiver keeps what it holds. Over a read a blank is
// the receiver's own and goes back as it is. What the write leaves out is
// named by its caption, for the question asked before it.
class TVfhReceiverKept {
public:
    explicit TVfhReceiverKept(bool overRead) noexcept : FOverRead(overRead) {}

    // Whether the write sends the value; one it leaves out is named.
    template <class T>
    bool Sends(const T& value, const char* caption)
    {
        if (FOverRead || value != T{}) return true;
        Keep(caption);
        return false;
    }
    // A setting the write leaves to the receiver for a reason of its own (a
    // value no read has brought, a service the configuration does not use).
    void Keep(const char* caption);
    bool OverRead() const noexcept { return FOverRead; }
    // The captions in the order the write met them, comma-separated; empty
    // when the write sends everything.
    const std::string& Captions() const noexcept { return FCaptions; }

private:
    bool FOverRead;
    std::string FCaptions;
};

// A model value a receiver cannot hold (a phone it cannot store, a one-byte
// period above 255 s): the write names the object and the value and builds
// nothing.
class EVfhCarvexSettings : public Exception {
public:
    using Exception::Exception;
};

// A period the receivers keep in one byte of seconds: above 255 s it cannot
// be sent unchanged, and raises EVfhCarvexSettings naming what it is.
std::uint8_t VfhCarvexByteOfSeconds(const TVfcDuration& period, const std::string& what);

// The serial bytes of an account record in wire order (the 32-bit value's
// four bytes, then the 16-bit value's two).
std::array<std::uint8_t, 6> VfhCarvexRecordSerial(const TVfhCarvexMdAccount& record);

// The controller's device when it is of the class, else an exception naming
// what the job needs ("a Carvex receiver").
TVfhNativeDevice* VfhReceiverDeviceOf(TVfhCaDeviceIOController* controller, const ClassInfo& cls, const char* what);
// The controller's connection. A command confirmed after its line dropped
// (a question answered, a file chosen) finds none: EVfhCaDeviceNotConnected,
// before anything is built or sent.
TVfhCaDeviceIOControllerJobConnection* VfhReceiverConnectionOf(TVfhCaDeviceIOController* controller);
// The connection's command protocol when it is the receivers' (an exception
// otherwise; EVfhCaDeviceNotConnected without a connection).
TVfhCarvexMcProtocol* VfhCarvexProtocolOf(TVfhCaDeviceIOController* controller);

// The initial settings `wanted` gives a value that the receiver does not
// report, and so does not hold (the synchronisation leaves them out): their
// captions, comma-separated. An empty text, no account prefix, an address,
// port or period of 0 are nothing lost.
std::string VfhReceiverUnheldSettings(const TVfhGildoranInitialSettings& wanted,
                                      const TVfhGildoranInitialSettings& reported);

// A receiver's settings write: it names, once it has succeeded, the initial
// settings the receiver took no value for (NotWritten), and whether the
// receiver held everything already, so that nothing was sent (SentNothing).
class TVfhCaReceiverIOJobSetSettings : public TVfhCaDeviceIOControllerJobProgress {
    VEK_CLASS_IN(TVfhCaReceiverIOJobSetSettings, TVfhCaDeviceIOControllerJobProgress,
                 "Vek.Hardware.Native.Application.ReceiverIO")
public:
    std::string NotWritten() const override { return FNotWritten; }
    bool SentNothing() const noexcept override { return FSentNothing; }

protected:
    using TVfhCaDeviceIOControllerJobProgress::TVfhCaDeviceIOControllerJobProgress;
    // The initial settings the job asks for and the task that synchronises
    // them, to tell at the end what the receiver could not take; and every
    // synchronisation of the job (that one among them), each a block that
    // reads first and adds its writes only for what differs.
    void Watch(const TVfhGildoranInitialSettings& wanted, TVfhGildoranMcTaskInitialSettingsSynchronize* initial,
               std::vector<TVfhMcTaskBlock*> synchronizations);
    void JobFinished(TVfhMcTaskState state) override;

private:
    TVfhGildoranInitialSettings FWanted;
    TVfhGildoranMcTaskInitialSettingsSynchronize* FInitial = nullptr;
    std::vector<TVfhMcTaskBlock*> FSynchronizations;
    std::string FNotWritten;
    bool FSentNothing = false;
};

} // namespace Vek
