#pragma once
// The domain model of the Ethernet receiver Dunmar (device type 263) (unit
// Vek.Hardware.Native.Dunmar.Application): the GPRS receiver's model with
// the server that events go to over Ethernet and the GSM receiver's access
// point; in its pane the Ethernet object's address, port and mask are edited.
#include <cstdint>
#include <string>

#include "Native/Ostrel/Application/Ostrel.h"

namespace Vek {

inline constexpr const char* VfhDunmarUnit = "Vek.Hardware.Native.Dunmar.Application";
inline constexpr std::uint16_t VfhDunmarTypeId = 263;

class TVfhDunmar : public TVfhOstrel {
    VEK_CLASS_IN(TVfhDunmar, TVfhOstrel, VfhDunmarUnit)
public:
    TVfhDunmar() : TVfhDunmar(nullptr) {}
    explicit TVfhDunmar(TVfcStorageAbstractClient* client) : TVfhOstrel(client, VfhDunmarTypeId) {}

    std::int32_t EthernetServer = 0;
    std::int32_t EthernetServerPort = 0;
    std::string GprsReceiverAccessPoint;
    std::string GprsReceiverAccessPointLogin;
    std::string GprsReceiverAccessPointPassword;
    bool UseEthernetServer = false;
    bool UseGprsReceiver = false;

    static TVfcMetadataClass* RegisterMetadata(TVfcMetadataCatalogue& catalogue);

private:
    static void RegisterAttributes(TVfcMetadataClass* c);
    // Run once every class is registered: the Ethernet object's editors that
    // only this receiver's pane has.
    static void BindEthernetEditors(TVfcMetadataClass* c);
};

// Registers the GPRS receiver's classes, then the Ethernet receiver's.
void RegisterDunmarMetadata(TVfcMetadataCatalogue& catalogue);

// Start-up registration of the model: the class icons. Later calls do nothing.
void RegisterDunmarModel();

} // namespace Vek
