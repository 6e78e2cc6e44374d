/*
 * Gives the kinds of communicator separate classes, so that state tables and specifications can be
 * registered and looked up by class. The Ethernet and GPRS classes share an IP base, and the GSM
 * class alone replaces the state object.
 */
#pragma once
#include <memory>

#include "Frameworks/Hardware/Conventional/Application/Devices.h"

namespace Vek {

// Has no state key of its own, since one would be related to the keys of its descendants and be
// refused. CreateState on a plain instance therefore asserts: key lookup goes up to ancestors, not
// down.
class TVfhCommunicator : public TVfhDeviceItem {
    VEK_CLASS_IN(TVfhCommunicator, TVfhDeviceItem, "Vek.Hardware.Application.Communicators")
public:
    using TVfhDeviceItem::TVfhDeviceItem;
};

class TVfhCommunicatorIp : public TVfhCommunicator {
    VEK_CLASS_IN(TVfhCommunicatorIp, TVfhCommunicator, "Vek.Hardware.Application.Communicators")
public:
    using TVfhCommunicator::TVfhCommunicator;
};

class TVfhCommunicatorEthernet : public TVfhCommunicatorIp {
    VEK_CLASS_IN(TVfhCommunicatorEthernet, TVfhCommunicatorIp, "Vek.Hardware.Application.Communicators")
public:
    using TVfhCommunicatorIp::TVfhCommunicatorIp;
};

class TVfhCommunicatorGprs : public TVfhCommunicatorIp {
    VEK_CLASS_IN(TVfhCommunicatorGprs, TVfhCommunicatorIp, "Vek.Hardware.Application.Communicators")
public:
    using TVfhCommunicatorIp::TVfhCommunicatorIp;
};

class TVfhCommunicatorGsm : public TVfhCommunicator {
    VEK_CLASS_IN(TVfhCommunicatorGsm, TVfhCommunicator, "Vek.Hardware.Application.Communicators")
public:
    using TVfhCommunicator::TVfhCommunicator;
    // The state's constructor looks up the key of the class, so RegisterCommunicatorStates must
    // have run first.
    std::unique_ptr<States::TVfhState> CreateState() override;
};

class TVfhCommunicatorPstn : public TVfhCommunicator {
    VEK_CLASS_IN(TVfhCommunicatorPstn, TVfhCommunicator, "Vek.Hardware.Application.Communicators")
public:
    using TVfhCommunicator::TVfhCommunicator;
};

class TVfhCommunicatorSerial : public TVfhCommunicator {
    VEK_CLASS_IN(TVfhCommunicatorSerial, TVfhCommunicator, "Vek.Hardware.Application.Communicators")
public:
    using TVfhCommunicator::TVfhCommunicator;
};

// Registers the state descriptors and specifications of the communicator
// classes; the program calls it once at start-up (later calls do nothing).
void RegisterCommunicatorStates();

} // namespace Vek
