// The Carvex receiver's settings read with 1000 accounts: over a
// pseudo-terminal paced like the receiver's 19200-baud line (8N1: 1920
// bytes/s) through the read job, and the reconciliation of the accounts with
// a store that already holds them. The counter "ratio" of the line read is
// its measured time over the line time of every byte that crossed the line
// meanwhile (requests, replies, and the connection's own polls); 1.0 would
// mean the jobs and the framework add nothing to the line time.
#include <benchmark/benchmark.h>

#include <chrono>

#include "CaCarvex/IO.h"
#include "Frameworks/Hardware/Conventional/Management/Connections/Local.h"
#include "Frameworks/Hardware/Native/Conventional/Management/Definitions.h"
#include "Native/Carvex/Application/Carvex.h"
#include "Testing/DeviceModelStore.h"
#include "Testing/MainThreadPump.h"
#include "Testing/SimulatedCarvex.h"
#include "bench/ReceiverLineRead.h"

using namespace Vek;
using namespace Vek::Testing;

namespace {

constexpr double CarvexLineBytesPerSecond = 19200.0 / 10;
constexpr int CarvexAccounts = 1000;

// Main accounts with a serial each; every fourth one followed by an
// additional account of the same panel.
std::vector<TSimulatedCarvex::TAccount> CarvexRecords()
{
    std::vector<TSimulatedCarvex::TAccount> records;
    for (int i = 0; records.size() < size_t(CarvexAccounts); ++i) {
        TSimulatedCarvex::TAccount a;
        a.Number = uint16_t(0x100 + records.size());
        a.Serial = {0x00, 0x0C, 0x18, uint8_t(i >> 16), uint8_t(i >> 8), uint8_t(i)};
        a.Gsm = 60;
        a.Ethernet = 3;
        a.Phone1 = "+7900" + std::to_string(1000000 + i);
        records.push_back(a);
        if (i % 4 == 0 && records.size() < size_t(CarvexAccounts)) {
            TSimulatedCarvex::TAccount extra = a;
            extra.Number = uint16_t(0x100 + records.size());
            extra.Gsm = 0;
            extra.Ethernet = 0;
            records.push_back(extra);
        }
    }
    return records;
}

void BM_CarvexReadOverTheLine(benchmark::State& state)
{
    SetJobDiagnosticWriter(&IgnoreBenchDiagnostic);
    RegisterLocalConnectionClasses();
    {
        TMainThreadPump pump;
        TSimulatedCarvexLine line;
        line.Receiver.SetAccountRecords(CarvexRecords());
        line.Receiver.AccountsPerReply = 5;
        line.BytesPerSecond = CarvexLineBytesPerSecond;
        line.Start();
        TDeviceModelStore model(true, &RegisterCarvexMetadata);
        TVfhCarvex* receiver = model.InTransaction([&] { return TVfhCarvex::Create(&model.Client); });
        BenchReadOverTheLine<TVfhCaCarvexIOJobConnection, TVfhCaCarvexIOJobGetSettings>(state, pump, line,
                                                                                       &model.Client, receiver);
        line.Stop();
    }
    SetJobDiagnosticWriter(nullptr);
}
BENCHMARK(BM_CarvexReadOverTheLine)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// What a read hands over, as the receiver would report it.
TVfhCarvexSettingsRead ReadOf(const std::vector<TSimulatedCarvex::TAccount>& records)
{
    TVfhCarvexSettingsRead read;
    for (const auto& r : records) {
        TVfhCarvexAccountValues v;
        v.Number = r.Number;
        v.HeartBeatGsm = VfhReceiverMinutes(r.Gsm);
        v.HeartBeatEthernet = VfhReceiverSeconds(uint16_t(r.Ethernet * 10));
        v.Serial = MacAddressToText(r.Serial);
        v.Phone1 = r.Phone1;
        read.Accounts.push_back(VfhCarvexAccountToRecord(v));
    }
    return read;
}

// Applying a read of 1000 accounts to a store that holds them from the last
// read: mains matched and kept, additional accounts rebuilt.
void BM_CarvexApplyAccounts(benchmark::State& state)
{
    TDeviceModelStore model(true, &RegisterCarvexMetadata);
    TVfhCarvex* receiver = model.InTransaction([&] { return TVfhCarvex::Create(&model.Client); });
    const TVfhCarvexSettingsRead read = ReadOf(CarvexRecords());
    VfhCarvexApplySettings(&model.Client, receiver, read);
    for (auto _ : state) VfhCarvexApplySettings(&model.Client, receiver, read);
    state.counters["accounts"] = double(read.Accounts.size());
}
BENCHMARK(BM_CarvexApplyAccounts)->Unit(benchmark::kMillisecond);

} // namespace
