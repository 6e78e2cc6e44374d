#pragma once
// The receiver's jobs end to end: the model in a store, the application's
// hardware manager, and a simulated receiver at the far end of a
// pseudo-terminal (or a loopback UDP socket) speaking the enciphered bus
// framing.
#include <algorithm>

#include "CaCarvex/IO.h"
#include "Native/Carvex/Application/CarvexFixture.h"
#include "Testing/ReceiverJobsFixture.h"

namespace Vek::Testing {

using TCarvexNote = TReceiverJobNote;

class CarvexJobs : public TReceiverJobs<TCarvexModel, VfhCarvexTypeId> {
public:
    TVfhCaCarvexIOJobConnection* Connected()
    {
        return ConnectedBy([&] { return TVfhCaCarvexIOJobConnection::CreateSerial(Controller.get(), Line->PortNumber()); });
    }
};

} // namespace Vek::Testing
