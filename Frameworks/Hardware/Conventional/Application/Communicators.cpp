/*
 * Registers a state key and an equipment specification for four communicator classes that share
 * one state table, and for the GSM class, which has its own table and its own state object.
 */
#include "Frameworks/Hardware/Conventional/Application/Communicators.h"

#include <mutex>

namespace Vek {

std::unique_ptr<States::TVfhState> TVfhCommunicatorGsm::CreateState()
{
    return std::make_unique<TVfhCommunicatorGsmState>(this);
}

void RegisterCommunicatorStates()
{
    static std::once_flag once;
    std::call_once(once, [] {
        for (const ClassInfo* cls : {&TVfhCommunicatorEthernet::StaticClassInfo(), &TVfhCommunicatorGprs::StaticClassInfo(),
                                     &TVfhCommunicatorPstn::StaticClassInfo(), &TVfhCommunicatorSerial::StaticClassInfo()}) {
            // The count must match the rows of the table passed with it, since FindEntry reads
            // that many.
            RegisterStateClass(*cls, 6, VfhStatesCommunicator, 1);
            TVfhEquipmentSpecification::Register(std::make_unique<TVfhDeviceItemSpecification>(*cls));
        }
        RegisterStateClass(TVfhCommunicatorGsm::StaticClassInfo(), 7, VfhStatesCommunicatorGsm, 1);
        TVfhEquipmentSpecification::Register(
            std::make_unique<TVfhDeviceItemSpecification>(TVfhCommunicatorGsm::StaticClassInfo()));
    });
}

} // namespace Vek
