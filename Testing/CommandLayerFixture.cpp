/*
 * Joins a simulated panel to a command connection through an in-memory port, so tests can run
 * command tasks without hardware. Open must come first: Run relies on the finish states its
 * subscription records, and Inject on the port it creates.
 */
#include "Testing/CommandLayerFixture.h"

#include "Testing/JobRun.h"
#include "Testing/WorkerCall.h"

namespace Vek::Testing {

void TCommandLayerFixture::Open(TSimulatedGildoran* panel, TVfhMcProtocolCommand* protocol, uint32_t maxPayload,
                                uint32_t timeoutMs, bool network)
{
    Panel = panel;
    SetJobDiagnosticWriter(&IgnoreDiagnostic);
    Subscriptions.push_back(Manager.SubscribeScoped<TVfhMcEventJobFinished>(
        [this](TVfhMcEventJobFinished& e) { Finished[e.Job()] = e.State; }));
    Device = McNew<TVfhNativeMcDevice>(&Manager, TVfhNativeSerial{1, 2, 3, 4, 5, 6}, panel->Type);
    Port = McNew<TMemoryPort>(&Manager);
    Port->Responder = [this](TMemoryPort& port, const TBytes& frame) {
        if (frame.size() < 4) return;
        // Drops three leading bytes and the last one: a 7-byte frame yields bytes 3 to 5.
        const TBytes payload(frame.begin() + 3, frame.end() - 1);
        // A reply reuses the request's second byte; unanswered payloads other than short 0x81 or
        // 0x82 ones are dropped silently.
        if (auto reply = Panel->Answer(payload))
            port.Receive(TestFrame(frame[1], *reply));
        else if (payload.size() <= 2 && (payload[0] == 0x81 || payload[0] == 0x82))
            Messages.push_back(payload);
    };
    Connection = McNew<TCommandTestConnection>(Port, Device, protocol, maxPayload, timeoutMs, network);
}

TVfhMcTaskState TCommandLayerFixture::Run(TVfhMcTask* task, TVfhMcJob** jobOut)
{
    return RunJob(Manager, Pump, Finished, task, jobOut);
}

void TCommandLayerFixture::Inject(const TBytes& payload)
{
    // The 1 matches the address Open's connection gives its transport.
    RunInWorker(Manager, [&] { Port->Receive(TestFrame(1, payload)); });
}

} // namespace Vek::Testing
