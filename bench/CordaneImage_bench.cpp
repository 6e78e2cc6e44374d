// Parsing the memory image of a fully populated Cordane panel (every module,
// all 64 zones, 65 users, radio devices, links, phone numbers and holidays)
// into a new panel's store with validation on, as a read from the panel does.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "CaCordane/IO.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "CaCordane/Files/FilesSample.h"
#include "CaCordane/Memorymap.h"
#include "Native/Cordane/Application/Cordane.h"
#include "Testing/DeviceModelStore.h"

namespace {

using namespace Vek;

struct TCordaneImagePane {
    Testing::TDeviceModelStore Model{true, &RegisterCordaneMetadata};
    TVfhCordane* Panel = Model.InTransaction([&] { return TVfhCordane::Create(&Model.Client); });
};

void BM_CordaneImageParse(benchmark::State& state)
{
    RegisterCordaneModel();
    RegisterCordaneIO();
    std::vector<std::uint8_t> image(VfhCordaneImage::ImageSize);
    {
        TCordaneImagePane source;
        source.Model.InTransaction([&] { CordaneFileSample::Fill(source.Model.Client, source.Panel); });
        TVfhCordaneIOMemorymapGenerator::Generate(&source.Model.Client, source.Panel, image);
    }
    int messages = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto target = std::make_unique<TCordaneImagePane>();
        state.ResumeTiming();
        target->Model.InTransaction(
            [&] { TVfhCordaneIOMemorymapParser::Parse(&target->Model.Client, target->Panel, image); });
        state.PauseTiming();
        messages = target->Model.Client.ValidationTree()->MessageCount();
        target.reset();
        state.ResumeTiming();
    }
    state.counters["messages"] = messages;
}
BENCHMARK(BM_CordaneImageParse)->Unit(benchmark::kMillisecond);

} // namespace
