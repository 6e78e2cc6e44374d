#pragma once
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Frameworks/Hardware/Native/Gildoran/Management/Classes.h"
#include "Testing/MainThreadPump.h"
#include "Testing/MemoryMedium.h"
#include "Testing/SimulatedGildoran.h"

namespace Vek::Testing {

// The test link transport with a maximum payload the test chooses.
class TSizedTestTransport : public TTestTransport {
    VEK_CLASS(TSizedTestTransport, TTestTransport)
public:
    TSizedTestTransport(uint8_t address, uint32_t maxPayload) : TTestTransport(address), MaxPayload(maxPayload) {}
    uint32_t MaxPayload;
    uint32_t GetMaxPayload() const override { return MaxPayload; }
};

// A local connection speaking a command protocol of the native devices over the
// test link.
class TCommandTestConnection : public TVfhMcConnectionLocal {
    VEK_CLASS(TCommandTestConnection, TVfhMcConnectionLocal)
public:
    TCommandTestConnection(TVfhMcPort* port, TVfhMcDevice* device, TVfhMcProtocolCommand* command, uint32_t maxPayload,
                           uint32_t replyTimeoutMs, bool network = false)
        : TVfhMcConnectionLocal(port, device, new TSizedTestTransport(1, maxPayload), command, 0, replyTimeoutMs, true),
          FNetwork(network) {}
    bool IsNetworkLink() const override { return FNetwork; }

private:
    bool FNetwork;
};

// A memory medium whose far end is a simulated panel; the protocol under test
// is the connection's command protocol. Subclasses choose the protocol and the
// panel.
struct TCommandLayerFixture : ::testing::Test {
    TMainThreadPump Pump;
    std::map<TVfhMcJob*, TVfhMcTaskState> Finished;
    std::vector<TBytes> Messages; // what the program sent that no request task took: answers to device messages
    TVfhNativeMcDevice* Device = nullptr;
    TMemoryPort* Port = nullptr;
    TCommandTestConnection* Connection = nullptr;
    TSimulatedGildoran* Panel = nullptr;
    // Last: subscribers above must outlive the manager's shutdown.
    TVfhMcManager Manager;
    // The fixture's own handlers, ended before the manager.
    std::vector<TVfhMcScopedSubscription> Subscriptions;

    static void IgnoreDiagnostic(int, std::string_view) {}

    // Owner thread: builds the device, the medium and the connection.
    void Open(TSimulatedGildoran* panel, TVfhMcProtocolCommand* protocol, uint32_t maxPayload = 250,
              uint32_t timeoutMs = 300, bool network = false);
    // The manager stops first: the panel (a member of the derived fixture) dies before it.
    void TearDown() override
    {
        Manager.Shutdown();
        SetJobDiagnosticWriter(nullptr);
    }

    TVfhMcTaskState Run(TVfhMcTask* task, TVfhMcJob** jobOut = nullptr);
    // The device sends a message of its own.
    void Inject(const TBytes& payload);
};

} // namespace Vek::Testing
