// Generating and parsing the image of a fully populated Farrin panel: all six
// zones, the three outputs with their lists, ten users with output lists and
// every phone number.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "CaFarrin/IO.h"
#include "Native/Farrin/Application/Farrin.h"
#include "Testing/DeviceModelStore.h"

namespace {

using namespace Vek;

struct TPane {
    Testing::TDeviceModelStore Model{true, &RegisterFarrinMetadata};
    TVfhFarrin* Panel = Model.InTransaction([&] { return TVfhFarrin::Create(&Model.Client); });
};

template <class T>
T* Number(TVfcStorageAbstractClient* client, TVfhFarrin* panel, std::int32_t id, std::string number)
{
    T* made = client->AddInstance(std::make_unique<T>(client, panel, id));
    made->InitializeDefaults(client);
    made->Number = std::move(number);
    return made;
}

std::unique_ptr<TPane> Populated()
{
    RegisterFarrinModel();
    RegisterFarrinIO();
    auto pane = std::make_unique<TPane>();
    pane->Model.InTransaction([&] {
        TVfcStorageAbstractClient* client = &pane->Model.Client;
        TVfhFarrin* panel = pane->Panel;
        panel->SetSlaveModuleRegistered(client, true);
        std::vector<TVfhFarrinZone*> zones;
        for (TObject* o : client->GetInstances(TVfhFarrinZone::StaticClassInfo()))
            zones.push_back(static_cast<TVfhFarrinZone*>(o));
        for (std::int32_t id = 4; id <= 6; ++id) zones.push_back(TVfhFarrinZone::Create(client, panel, id, 11));
        std::vector<TVfhFarrinOutput*> outputs;
        for (TObject* o : client->GetInstances(TVfhFarrinOutput::StaticClassInfo()))
            outputs.push_back(static_cast<TVfhFarrinOutput*>(o));
        for (TVfhFarrinOutput* output : outputs) {
            if (output->ReactionType == 0) {
                output->SetReactionZonesType(client, vfhListOnlyListed);
                for (TVfhFarrinZone* zone : zones)
                    if (zone->Id % 2) client->AddInstance(std::make_unique<TVfhFarrinOutputReactionZone>(output, zone));
            }
            if (output->ReactionType == 1) {
                output->SetReactionTroublesType(client, vfhListOnlyListed);
                for (std::uint8_t t = 0; t < 8; t += 3)
                    client->AddInstance(std::make_unique<TVfhFarrinOutputReactionTrouble>(output, t));
            }
        }
        for (std::int32_t id = 1; id <= 8; ++id) {
            auto* user = TVfhFarrinUser::Create(client, panel, id);
            user->Code = std::to_string(200000 + 3 * id);
            user->SetOutputsControlType(client, vfhListOnlyListed);
            for (TVfhFarrinOutput* output : outputs)
                client->AddInstance(std::make_unique<TVfhFarrinUserOutputControl>(user, output));
        }
        for (std::int32_t id = 1; id <= 11; ++id)
            Number<TVfhFarrinPhoneNumberCallback>(client, panel, id, "+" + std::to_string(7000000000LL + id));
        for (std::int32_t id = 1; id <= 12; ++id)
            Number<TVfhFarrinPhoneNumberGsm>(client, panel, id, "+7916" + std::to_string(1000000 + id));
        for (std::int32_t id = 1; id <= 4; ++id)
            Number<TVfhFarrinPhoneNumberSms>(client, panel, id, "+7903" + std::to_string(2000000 + id));
    });
    return pane;
}

void BM_FarrinImageGenerate(benchmark::State& state)
{
    const std::unique_ptr<TPane> pane = Populated();
    std::vector<std::uint8_t> image(VfhFarrinImage::ImageSize);
    for (auto _ : state) {
        TVfhCaFarrinIOMemoryMapGenerator::Generate(&pane->Model.Client, pane->Panel, image);
        benchmark::DoNotOptimize(image.data());
    }
}
BENCHMARK(BM_FarrinImageGenerate)->Unit(benchmark::kMicrosecond);

// Into a new panel's pane, as reading a panel does the first time; making
// the pane is not timed.
void BM_FarrinImageParseNew(benchmark::State& state)
{
    std::vector<std::uint8_t> image(VfhFarrinImage::ImageSize);
    {
        const std::unique_ptr<TPane> source = Populated();
        TVfhCaFarrinIOMemoryMapGenerator::Generate(&source->Model.Client, source->Panel, image);
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto target = std::make_unique<TPane>();
        state.ResumeTiming();
        target->Model.InTransaction(
            [&] { TVfhCaFarrinIOMemoryMapParser::Parse(&target->Model.Client, target->Panel, image); });
        state.PauseTiming();
        target.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FarrinImageParseNew)->Unit(benchmark::kMicrosecond);

// Again into the pane that already holds the same configuration.
void BM_FarrinImageParseAgain(benchmark::State& state)
{
    const std::unique_ptr<TPane> pane = Populated();
    std::vector<std::uint8_t> image(VfhFarrinImage::ImageSize);
    TVfhCaFarrinIOMemoryMapGenerator::Generate(&pane->Model.Client, pane->Panel, image);
    for (auto _ : state)
        pane->Model.InTransaction(
            [&] { TVfhCaFarrinIOMemoryMapParser::Parse(&pane->Model.Client, pane->Panel, image); });
}
BENCHMARK(BM_FarrinImageParseAgain)->Unit(benchmark::kMicrosecond);

} // namespace
