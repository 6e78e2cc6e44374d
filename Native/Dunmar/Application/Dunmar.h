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

    // The GPRS receiver's defaults, and the copies below.
    void InitializeDefaults(TVfcStorageAbstractClient* client) override;
    // The receiver reports its Ethernet server, server port and access
    // point in the Ethernet object's place as well: the copies there follow
    // this receiver's own fields, and a server or access point not used is
    // none (the receiver keeps no address or name it does not use).
    void KeepReportedCopies(TVfcStorageAbstractClient* client);

    static TVfcMetadataClass* RegisterMetadata(TVfcMetadataCatalogue& catalogue);

private:
    static void RegisterAttributes(TVfcMetadataClass* c);
    template <auto Member>
    void WriteKept(TObject* client, const TVfcDataContainer& value);
    static void ValidateServer(TObject* client, TObject* instance, std::string& text);
    static void ValidateAccessPoint(TObject* client, TObject* instance, std::string& text);
    // Run once every class is registered: the Ethernet object's editors that
    // only this receiver's pane has.
    static void BindEthernetEditors(TVfcMetadataClass* c);
};

// Registers the GPRS receiver's classes, then the Ethernet receiver's.
void RegisterDunmarMetadata(TVfcMetadataCatalogue& catalogue);

// Start-up registration of the model: the class icons. Later calls do nothing.
void RegisterDunmarModel();

} // namespace Vek
