// What one edit costs in a Tesolin configuration as the pane keeps it (a
// caching client applying each transaction at once and validating at apply),
// with its zones, users and radio devices at a tenth and at ten tenths of the
// panel's capacity: the cost of an edit should not grow with the records it
// leaves alone. The comparison with the kept configuration, which the pane
// makes once an event-loop pass for all the edits before it, is measured
// apart: it writes the whole body.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Application/Files/Template.h"
#include "CaTesolin/Files/Files.h"
#include "Native/Tesolin/Application/Tesolin.h"
#include "Testing/DeviceModelStore.h"

namespace {

using namespace Vek;

struct TEditedTesolin {
    explicit TEditedTesolin(std::int32_t records)
    {
        VfcInTransaction(Client, [&] {
            TVfaSetup setup(&Client, {&TVfhSetupStates::StaticClassInfo()});
            setup.Run();
        });
        Panel = VfcInTransaction(Client, [&] { return TVfhTesolin::Create(&Client); });
        VfcInTransaction(Client, [&] { Fill(records); });
        if (Client.State() != TVfcStorageAbstractClient::vfcClientClean)
            throw std::runtime_error("the filled configuration was not applied");
    }

    // `records` zones, each on a radio sensor of its own, key fobs and users;
    // the groups are the panel's 32 in every size.
    void Fill(std::int32_t records)
    {
        TVfcStorageAbstractClient* c = &Client;
        std::vector<TVfhTesolinGroup*> groups;
        for (TObject* o : c->GetInstances(TVfhTesolinGroup::StaticClassInfo()))
            groups.push_back(static_cast<TVfhTesolinGroup*>(o));
        for (std::int32_t id = 2; id <= 32; ++id)
            groups.push_back(TVfhTesolinGroup::Create(c, Panel, id, "Раздел " + std::to_string(id)));
        using E = TVfhTesolinExpansion;
        char serial[32];
        std::int32_t n = 0;
        auto named = [&](TVfhTesolinExpansion* device) {
            ++n;
            std::snprintf(serial, sizeof serial, "00:08:%02X:00:%02X:%02X", device->TypeId & 0xFF, n / 256, n % 256);
            device->Serial = serial;
            c->UpdateInstance(device);
        };
        for (std::int32_t k = 0; k < records; ++k) {
            const std::int32_t id = 5 + k;
            auto* zone = TVfhTesolinZone::Create(c, groups[std::size_t(id % 32)], id, std::uint8_t(id % 2 ? 12 : 10),
                                                 "Зона " + std::to_string(id));
            Zones.push_back(zone);
            auto* sensor = E::Create<TVfhTesolinExpansionSensorWireless>(c, id, Panel, 132);
            named(sensor);
            for (TObject* o : c->GetInstances(TVfhNativeDeviceItemInput::StaticClassInfo())) {
                auto* input = static_cast<TVfhNativeDeviceItemInput*>(o);
                if (input->Device == sensor) zone->SetInput(c, input);
            }
            named(E::Create<TVfhTesolinExpansionPendant>(c, k + 1, Panel, 131));
            auto* user = TVfhTesolinUser::Create(c, Panel, k + 1);
            user->Code = std::to_string(100000 + k + 1);
            c->UpdateInstance(user);
        }
    }

    std::shared_ptr<TVfcMetadataCatalogue> Catalogue{
        Testing::MakeDeviceModelCatalogue([](TVfcMetadataCatalogue& c) { RegisterTesolinMetadata(c); })};
    TVfcStorage Store{Catalogue};
    TVfcStorageCachingClient Client{Store, TVfcStorageAbstractClient::vfcClientNotifiedAfterCommit,
                                    Store.GetSystemUser(true), true,
                                    TVfcMetadataValidationTree::TChangeEvent::Bind<&TEditedTesolin::OnValidation>(this)};
    TVfhTesolin* Panel = nullptr;
    std::vector<TVfhTesolinZone*> Zones;

    void OnValidation(TVfcMetadataValidationTree*, const TVfcMetadataValidationMessage&, TVfcInstanceState) {}
};

std::unique_ptr<TEditedTesolin> MakeEdited(benchmark::State& state)
{
    RegisterTesolinModel();
    RegisterTesolinFileBlocks();
    auto pane = std::make_unique<TEditedTesolin>(static_cast<std::int32_t>(state.range(0)));
    pane->Client.ValidateAll = true;
    return pane;
}

// One zone's name typed and committed: its transaction, the validation at
// apply and the commit into the store.
void BM_EditCostOneFieldCommitted(benchmark::State& state)
{
    auto pane = MakeEdited(state);
    TVfhTesolinZone* zone = pane->Zones[pane->Zones.size() / 2];
    const std::string names[] = {"Вход", "Холл"};
    std::size_t round = 0;
    for (auto _ : state) {
        VfcInTransaction(pane->Client, [&] {
            zone->Name = names[++round % 2];
            pane->Client.UpdateInstance(zone);
        });
        if (pane->Client.State() != TVfcStorageAbstractClient::vfcClientClean) {
            state.SkipWithError("the edit was not applied");
            break;
        }
    }
    state.counters["records"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_EditCostOneFieldCommitted)->Arg(9)->Arg(90)->Unit(benchmark::kMicrosecond);

// The comparison of one event-loop pass: the whole body written to compare
// it with the kept one.
void BM_EditCostComparisonOfAPass(benchmark::State& state)
{
    auto pane = MakeEdited(state);
    TVfhCaFileModelContext context(pane->Client, *pane->Panel);
    TVfcByteDynArray body;
    for (auto _ : state) {
        TVfhCaFileWriter::WriteBodyToBytes(context, body);
        benchmark::DoNotOptimize(body.data());
    }
    state.counters["records"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_EditCostComparisonOfAPass)->Arg(9)->Arg(90)->Unit(benchmark::kMicrosecond);

} // namespace
