// Saving and opening a Carvex configuration file with 1000 main accounts
// (each with a serial and a description) and 1000 additional accounts.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "CaCarvex/Files/Files.h"
#include "Native/Carvex/Application/Carvex.h"
#include "Testing/DeviceModelStore.h"

namespace {

using namespace Vek;

// Measures writing a populated store to an in-memory file and reading that file into an empty
// store. TStore bundles the model, a receiver created in it and the file context that refers to
// both. PopulatedCarvex fills one for the save benchmark and for the bytes that the open benchmark
// reads repeatedly.
struct TStore {
    TStore()
    {
        RegisterCarvexModel();
        RegisterCarvexFileBlocks();
    }
    // Declaration order matters: Receiver is created through Model, and Context uses both, so they
    // must be initialised in this sequence.
    Testing::TDeviceModelStore Model{true, &RegisterCarvexMetadata};
    TVfhCarvex* Receiver = Model.InTransaction([&] { return TVfhCarvex::Create(&Model.Client); });
    TVfhCaFileModelContext Context{Model.Client, *Receiver};
};

std::unique_ptr<TStore> PopulatedCarvex()
{
    auto store = std::make_unique<TStore>();
    store->Model.InTransaction([&] {
        for (int i = 0; i < 1000; ++i) {
            auto main = std::make_unique<TVfhCarvexAccountSystem>(store->Receiver);
            // Main accounts take odd numbers and additional ones even, so none collide: i = 999
            // gives 1999 and 2000, well within 16 bits.
            main->Account = static_cast<std::uint16_t>(1 + 2 * i);
            char serial[32];
            // The index is split into two hex bytes to keep serials unique: i = 999 is 0x3E7 and
            // ends in 03:E7:01.
            std::snprintf(serial, sizeof serial, "00:0C:18:%02X:%02X:01", i >> 8, i & 0xFF);
            main->Serial = serial;
            main->PhoneNumber1 = "+7900" + std::to_string(1000000 + i);
            main->Description = "Объект №" + std::to_string(i);
            // Ownership moves into the store here, so the additional account must link to the
            // returned pointer, not to main.
            TVfhCarvexAccountSystem* stored = store->Model.Client.AddInstance(std::move(main));
            auto additional = std::make_unique<TVfhCarvexAccountAdditional>(store->Receiver, stored);
            additional->Account = static_cast<std::uint16_t>(2 + 2 * i);
            store->Model.Client.AddInstance(std::move(additional));
        }
    });
    return store;
}

void BM_CarvexFileSave(benchmark::State& state)
{
    const std::unique_ptr<TStore> store = PopulatedCarvex();
    TVfhCaFileBytes file;
    for (auto _ : state) {
        TVfhCaFileWriter::WriteToBytes(store->Context, file);
        benchmark::DoNotOptimize(file.data());
    }
    state.counters["bytes"] = static_cast<double>(file.size());
}
BENCHMARK(BM_CarvexFileSave)->Unit(benchmark::kMillisecond);

// Into a new receiver's store, as opening a file does; making the store is not timed.
void BM_CarvexFileOpen(benchmark::State& state)
{
    TVfhCaFileBytes file;
    // The populated store is a temporary, destroyed once the bytes are written, so only the file
    // outlives this statement.
    TVfhCaFileWriter::WriteToBytes(PopulatedCarvex()->Context, file);
    for (auto _ : state) {
        state.PauseTiming();
        auto target = std::make_unique<TStore>();
        state.ResumeTiming();
        TVfhCaFileReader(file).ReadInto(target->Context);
        // Tearing down the filled store is kept off the clock too.
        state.PauseTiming();
        target.reset();
        state.ResumeTiming();
    }
    state.counters["bytes"] = static_cast<double>(file.size());
}
BENCHMARK(BM_CarvexFileOpen)->Unit(benchmark::kMillisecond);

} // namespace
