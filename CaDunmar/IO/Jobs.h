#pragma once
// The Ethernet receiver's settings jobs (unit Vek.Hardware.CaDunmar.IO): the
// GPRS receiver's read and write with its own initial-settings values (its
// address, mask and port, the events server and the GSM receiver's access
// point). Its other jobs are the GPRS receiver's (CaOstrel/IO).
#include "CaOstrel/IO/Jobs.h"

namespace Vek {

class TVfhDunmar;

// The GPRS receiver's part, then the server (a non-zero address turns its use
// on), its port, and the access point (a non-empty name turns its use on).
void VfhDunmarApplyInitialSettings(TVfcStorageAbstractClient* client, TVfhDunmar* receiver,
                                   const TVfhGildoranInitialSettings& settings);
// Address, mask, the incoming port as both ports of the pair, setup mode,
// the server when used (else server 0), its port, the access point texts
// when the GSM receiver is used (else an empty name alone: the login and
// password are kept), the account prefix. An address or server port of 0 is
// a blank `kept` may leave out.
TVfhGildoranInitialSettings VfhDunmarWantedInitialSettings(const TVfhDunmar* receiver, TVfhReceiverKept& kept);

class TVfhCaDunmarIOJobGetSettings : public TVfhCaOstrelIOJobGetSettings {
    VEK_CLASS_IN(TVfhCaDunmarIOJobGetSettings, TVfhCaOstrelIOJobGetSettings, "Vek.Hardware.CaDunmar.IO")
public:
    using TVfhCaOstrelIOJobGetSettings::TVfhCaOstrelIOJobGetSettings;
    static TVfhCaDunmarIOJobGetSettings* Create(TVfhCaDeviceIOController* controller)
    {
        return TVfhCaOstrelIOJobGetSettings::Create<TVfhCaDunmarIOJobGetSettings>(controller);
    }

protected:
    void ApplyInitialSettings(const TVfhGildoranInitialSettings& settings) override;
};

class TVfhCaDunmarIOJobSetSettings : public TVfhCaOstrelIOJobSetSettings {
    VEK_CLASS_IN(TVfhCaDunmarIOJobSetSettings, TVfhCaOstrelIOJobSetSettings, "Vek.Hardware.CaDunmar.IO")
public:
    // The controller's device must be an Ethernet receiver; `overRead`: the
    // model holds what a read of this receiver brought (else its blanks stay
    // out: VfhDunmarWantedInitialSettings, VfhOstrelWantedBridgeAccount).
    static TVfhCaDunmarIOJobSetSettings* Create(TVfhCaDeviceIOController* controller, bool overRead = false);

protected:
    using TVfhCaOstrelIOJobSetSettings::TVfhCaOstrelIOJobSetSettings;
};

} // namespace Vek
