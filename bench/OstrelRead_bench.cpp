// The GPRS receiver's settings read with 1000 accounts: over a
// pseudo-terminal paced like the receiver's 115200-baud line (8N1: 11520
// bytes/s) through the read job, and the read applied to a store that
// already holds the accounts. The counter "ratio" of the line read is its
// measured time over the line time of every byte that crossed the line
// meanwhile (requests, replies, and the connection's own type queries); 1.0
// would mean the jobs and the framework add nothing to the line time.
#include <benchmark/benchmark.h>

#include <chrono>

#include "CaOstrel/IO/Jobs.h"
#include "Frameworks/Hardware/Conventional/Management/Connections/Local.h"
#include "Native/Ostrel/Application/Ostrel.h"
#include "Testing/DeviceModelStore.h"
#include "Testing/MainThreadPump.h"
#include "Testing/SimulatedCarvex.h"
#include "bench/ReceiverLineRead.h"

using namespace Vek;
using namespace Vek::Testing;

namespace {

constexpr double OstrelLineBytesPerSecond = 115200.0 / 10;
constexpr int OstrelAccounts = 1000;

std::vector<TSimulatedCarvex::TAccount> OstrelRecords()
{
    std::vector<TSimulatedCarvex::TAccount> records;
    for (int i = 0; i < OstrelAccounts; ++i) {
        TSimulatedCarvex::TAccount a;
        a.Number = uint16_t(0x100 + i);
        a.Serial = {0x00, 0x0C, 0x18, uint8_t(i >> 16), uint8_t(i >> 8), uint8_t(i)};
        records.push_back(a);
    }
    return records;
}

TVfhOstrel* NewReceiver(TDeviceModelStore& model)
{
    return model.InTransaction([&] {
        auto made = std::make_unique<TVfhOstrel>(&model.Client);
        made->InitializeDefaults(&model.Client);
        return model.Client.AddInstance(std::move(made));
    });
}

void BM_OstrelReadOverTheLine(benchmark::State& state)
{
    SetJobDiagnosticWriter(&IgnoreBenchDiagnostic);
    RegisterLocalConnectionClasses();
    {
        TMainThreadPump pump;
        TSimulatedCarvexLine line(VfhOstrelTypeId);
        line.Receiver.SetAccountRecords(OstrelRecords());
        // As many as fit a 248-byte frame.
        line.Receiver.AccountsPerReply = 10;
        line.BytesPerSecond = OstrelLineBytesPerSecond;
        line.Start();
        TDeviceModelStore model(true, &RegisterOstrelMetadata);
        BenchReadOverTheLine<TVfhCaOstrelIOJobConnection, TVfhCaOstrelIOJobGetSettings>(state, pump, line,
                                                                                       &model.Client, NewReceiver(model));
        line.Stop();
    }
    SetJobDiagnosticWriter(nullptr);
}
BENCHMARK(BM_OstrelReadOverTheLine)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// Applying a read of 1000 accounts to a store that holds them from the last
// read: every account matched and kept.
void BM_OstrelApplyAccounts(benchmark::State& state)
{
    TDeviceModelStore model(true, &RegisterOstrelMetadata);
    TVfhOstrel* receiver = NewReceiver(model);
    std::vector<TVfhCarvexMdAccount> records;
    for (const auto& r : OstrelRecords()) {
        TVfhCarvexMdAccount record;
        record.Number = r.Number;
        record.Value32 = uint32_t(r.Serial[0]) | uint32_t(r.Serial[1]) << 8 | uint32_t(r.Serial[2]) << 16 |
                         uint32_t(r.Serial[3]) << 24;
        record.Value16b = uint16_t(r.Serial[4] | r.Serial[5] << 8);
        records.push_back(record);
    }
    auto apply = [&] {
        model.InTransaction([&] { VfhOstrelApplyAccounts(&model.Client, receiver, records); });
    };
    apply();
    for (auto _ : state) apply();
    state.counters["accounts"] = double(records.size());
}
BENCHMARK(BM_OstrelApplyAccounts)->Unit(benchmark::kMillisecond);

} // namespace
