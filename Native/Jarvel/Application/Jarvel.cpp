/*
 * Gives a Jarvel device its starting values and registers its three classes, in a metadata
 * catalogue and in the table of class icons.
 */
#include "Native/Jarvel/Application/Jarvel.h"

#include <mutex>

#include "Native/Conventional/Application/PanelsImpl.h"

namespace Vek {

void TVfhJarvel::InitializeDefaults(TVfcStorageAbstractClient* client)
{
    TVfhNativeDevice::InitializeDefaults(client);
    ServerPort2 = 28002;
    // Scans from bit 0 up and stops at the first one set: a mask of 6, bits 1 and 2, selects
    // channel 1.
    for (std::uint8_t bit = 0; bit < 8; ++bit)
        if (ChannelMask & (1u << bit)) {
            SelectedChannel = bit;
            break;
        }
    // Comes last, when the port and the channel are already set.
    InitializeModule(client);
}

void RegisterJarvelClasses(TVfcMetadataCatalogue& catalogue)
{
    for (const ClassInfo* cls : {&TVfhJarvel::StaticClassInfo(), &TVfhJarvelEthernet::StaticClassInfo(),
                                 &TVfhJarvelWifi::StaticClassInfo()})
        TVfcMetadataClass::Create(catalogue, TVfcMetadataRegistrationEvent::FromFunction<&VfhMeta::NoAttributes>(), *cls, 0);
}

void RegisterJarvelModel()
{
    static std::once_flag once;
    // The flag is set once the lambda returns; if a registration throws, a later call tries again.
    std::call_once(once, [] {
        TVfaClassIconIds::Register(TVfhJarvel::StaticClassInfo(), "Vek.Hardware.Presentation.Common.Settings");
        TVfaClassIconIds::Register(TVfhJarvelEthernet::StaticClassInfo(), "Vek.Hardware.Presentation.Common.Ethernet");
        TVfaClassIconIds::Register(TVfhJarvelWifi::StaticClassInfo(), "Vek.Hardware.Presentation.Common.Wifi");
    });
}

} // namespace Vek
