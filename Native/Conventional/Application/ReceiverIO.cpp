/*
 * Helpers for jobs that talk to a receiver through a device controller, plus the end-of-job check
 * for writing its settings. The lookup functions go from controller to connection to protocol and
 * throw when a link is absent or of the wrong class, so callers get a usable pointer or an
 * exception. Other helpers pack values into bytes. For a settings job, Watch stores the wanted
 * settings and the tasks to inspect, and JobFinished later compares them with what the receiver
 * reported.
 */
#include "Native/Conventional/Application/ReceiverIO.h"

#include <algorithm>

#include "Frameworks/Core/Rtl/Exceptions.h"
#include "Frameworks/Hardware/Native/Gildoran/Management/Tasks.h"
#include "Native/Conventional/Application/Devices.h"

namespace Vek {

void TVfhReceiverKept::Keep(const char* caption)
{
    // The separator goes in only before a second or later caption, so "A" then "B" gives "A, B".
    if (!FCaptions.empty()) FCaptions += ", ";
    FCaptions += caption;
}

// The controller must not be null. A missing device and one of another class end in the same
// exception, with what completing its text.
TVfhNativeDevice* VfhReceiverDeviceOf(TVfhCaDeviceIOController* controller, const ClassInfo& cls, const char* what)
{
    TVfhNativeDevice* device = controller->Device();
    if (!device || !device->InheritsFrom(cls)) throw Exception(std::string("The controller's device is not ") + what);
    return device;
}

TVfhCaDeviceIOControllerJobConnection* VfhReceiverConnectionOf(TVfhCaDeviceIOController* controller)
{
    VFC_ASSERT(controller);
    TVfhCaDeviceIOControllerJobConnection* connection = controller->ConnectionJob();
    if (!connection) throw EVfhCaDeviceNotConnected();
    return connection;
}

TVfhCarvexMcProtocol* VfhCarvexProtocolOf(TVfhCaDeviceIOController* controller)
{
    TVfhGildoranMcProtocol* protocol = VfhReceiverConnectionOf(controller)->Protocol();
    // This class check is what makes the static_cast below valid.
    if (!protocol || !protocol->InheritsFrom(TVfhCarvexMcProtocol::StaticClassInfo()))
        throw Exception("The connection does not speak the receiver's protocol");
    return static_cast<TVfhCarvexMcProtocol*>(protocol);
}

std::uint8_t VfhCarvexByteOfSeconds(const TVfcDuration& period, const std::string& what)
{
    // The unsigned conversion lets one comparison cover both ends: -1 becomes 4294967295 and is
    // refused like 256, while 255 still fits.
    const std::uint32_t seconds = std::uint32_t(period.ToInt64(TVfcDurationUnits::Seconds));
    if (seconds > 255)
        throw EVfhCarvexSettings(what + ": " + std::to_string(seconds) + " с не умещается в 255 с");
    return static_cast<std::uint8_t>(seconds);
}

std::array<std::uint8_t, 6> VfhCarvexRecordSerial(const TVfhCarvexMdAccount& record)
{
    // Low byte first, Value32 before Value16b: 0x04030201 and 0x0605 give 1, 2, 3, 4, 5, 6.
    return {std::uint8_t(record.Value32), std::uint8_t(record.Value32 >> 8), std::uint8_t(record.Value32 >> 16),
            std::uint8_t(record.Value32 >> 24), std::uint8_t(record.Value16b), std::uint8_t(record.Value16b >> 8)};
}

std::string VfhReceiverUnheldSettings(const TVfhGildoranInitialSettings& wanted,
                                      const TVfhGildoranInitialSettings& reported)
{
    using S = TVfhGildoranInitialSettings;
    // Bits that were wanted but that the report lacks; differing values under a flag both sides
    // have are not compared.
    const std::uint32_t missing = wanted.Flags & ~reported.Flags;
    std::string names;
    auto name = [&](std::uint32_t flags, bool given, const char* caption) {
        // A setting is named only if its flag is missing and the wanted value is not blank, so an
        // unfilled field is never listed.
        if (!(missing & flags) || !given) return;
        if (!names.empty()) names += ", ";
        names += caption;
    };
    name(S::HasAddress, wanted.Address != 0, "IP адрес");
    name(S::HasMask, wanted.SubnetMask != 0, "Маска подсети");
    name(S::HasGateway, wanted.Gateway != 0, "IP адрес шлюза");
    name(S::HasPorts, wanted.IncomingPort != 0 || wanted.OutgoingPort != 0, "Порт");
    name(S::HasHeartBeat, wanted.HeartBeatPeriod != 0, "Тестовый период");
    name(S::HasServer1, wanted.Server1 != 0, "Сервер 1: адрес");
    name(S::HasServerPort, wanted.Server1 != 0 && wanted.ServerPort != 0, "Порт сервера");
    name(S::HasServer2, wanted.Server2 != 0, "Сервер 2: адрес");
    name(S::HasMagicString, wanted.MagicStringLength != 0, "Описание");
    name(S::HasAccessPoint, wanted.AccessPointLength != 0, "Точка доступа");
    name(S::HasLogin, wanted.LoginLength != 0, "Пользователь");
    name(S::HasPassword, wanted.PasswordLength != 0, "Пароль");
    // Here 0xFFFF is the blank value, not zero, so a prefix of 0 is still listed.
    name(S::HasAccountPrefix, std::uint16_t(wanted.AccountPrefix) != 0xFFFF, "Префикс для аккаунтов");
    return names;
}

// Call before the job finishes. The task pointers are kept as they are and read in JobFinished, so
// the tasks must live until then; a null initial skips the comparison.
void TVfhCaReceiverIOJobSetSettings::Watch(const TVfhGildoranInitialSettings& wanted,
                                           TVfhGildoranMcTaskInitialSettingsSynchronize* initial,
                                           std::vector<TVfhMcTaskBlock*> synchronizations)
{
    FWanted = wanted;
    FInitial = initial;
    FSynchronizations = std::move(synchronizations);
}

void TVfhCaReceiverIOJobSetSettings::JobFinished(TVfhMcTaskState state)
{
    // The synchronisation sends only what the receiver reports: a value it
    // dropped is not written, and the technician must not take it as written.
    if (state == vfhTaskSucceeded && FInitial)
        FNotWritten = VfhReceiverUnheldSettings(FWanted, FInitial->GetTask()->Settings());
    // A synchronisation that found what it wanted is left with its read alone.
    FSentNothing = state == vfhTaskSucceeded && !FSynchronizations.empty() &&
                   std::all_of(FSynchronizations.begin(), FSynchronizations.end(),
                               [](const TVfhMcTaskBlock* block) { return block->Count() == 1; });
    // Called last, so both results are already set when the base class handles the finish.
    TVfhCaDeviceIOControllerJobProgress::JobFinished(state);
}

} // namespace Vek
