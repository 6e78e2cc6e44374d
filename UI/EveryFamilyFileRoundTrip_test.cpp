// Every registered family's configuration file, tried with random
// configurations made as a user makes them: items added and removed with the
// lists' tools in every folder, then attributes of every kind of object set
// to values their editors accept, masked texts typed through their masks
// (Testing/RandomPaneConfiguration.h). Each is
// saved through the pane and opened through the pane's open, validation on:
// every stored attribute of every object must come back, and no validation
// message may come with it.
//
// The normal run tries a few seeds per family, and the seeds that once found
// a fault (kFoundBy). Longer runs:
//   VEK_FILE_ROUND_TRIP_SEEDS=2000 [VEK_FILE_ROUND_TRIP_FIRST=1]
//   [VEK_FILE_ROUND_TRIP_TYPE=<device type>] VekWorkbenchUI_tests
//     --gtest_filter='EveryFamilyFileRoundTrip.*'
// A radio panel first enrols random radio devices, as a registration brings
// them; VEK_FILE_ROUND_TRIP_ENROL=0 leaves them out.
// A failure names the family, the seed and the first differences.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <vector>

#include "Application/IOController.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Presentation/Dialogs.h"
#include "Frameworks/Presentation/Grids.h"
#include "Frameworks/Presentation/ToolBars.h"
#include "Frameworks/PresentationServer/Grids.h"
#include "Frameworks/PresentationServer/ToolBars.h"
#include "Frameworks/PresentationServer/UnitLists.h"
#include "Native/Conventional/Application/Descriptors.h"
#include "Native/Conventional/Application/Devices.h"
#include "Native/Conventional/Presentation/So/Questions_test.h"
#include "Native/Conventional/Presentation/So/ServerFixture_test.h"
#include "Native/Conventional/Presentation/So/Trees.h"
#include "Presentation/So/CaDevicePanes.h"
#include "Testing/RandomPaneConfiguration.h"
#include "Testing/RandomRegistration.h"
#include "UI/Registration.h"

namespace Vek::Testing {
namespace {

// Seeds that once found a fault, run with the first few in every run.
const std::vector<TRandomRoadFoundBy> kFoundBy = {
    {37, 1, "an empty reported serial came back FF:FF:FF:FF:FF:FF, a serial typed without colons came back with them"},
    {261, 1, "an empty reported serial came back FF:FF:FF:FF:FF:FF, a serial typed without colons came back with them"},
    {265, 1, "an empty zone name came back as the default name"},
    {265, 5, "an empty user name came back as the default name"},
};

class EveryFamilyFileRoundTrip : public ServerFixture {
protected:
    static void SetUpTestSuite() { RegisterWorkbenchUI(); }
    void TearDown() override { Drop(); }
    void Drop()
    {
        if (Pane) VfcInTransaction(Server, [&] { Pane.reset(); });
        if (Opened) VfcInTransaction(Server, [&] { Opened.reset(); });
        TVfhCaDeviceIOManager::FreeInstance();
    }

    // The pane's save to a configuration file: its bytes, or empty when it
    // wrote none.
    TVfcByteDynArray Save()
    {
        VfcInTransaction(Server, [&] { Pane->Save(TVfhSoCaDevicePane::FilterConfiguration, "random.dlc"); });
        TVfcByteDynArray bytes;
        for (TObject* o : Renderer.GetInstances(TVfpDialogSaveExecute::StaticClassInfo())) {
            bytes = static_cast<TVfpDialogSaveExecute*>(o)->Data;
            VfcInTransaction(Renderer, [&] { Renderer.DeleteInstance(o); });
        }
        return bytes;
    }

    // One configuration of the family: the differences found, the first ones
    // first (empty when it came back whole).
    std::vector<TConfigurationText::TDifference> RoundTrip(const TDevicePaneDescriptor& entry, std::uint64_t seed)
    {
        Drop();
        TSeededRandom random(seed);
        Pane = VfcInTransaction(Server, [&] {
            return TVfhSoDevicePaneFactory::Instance()->CreatePane(entry.Descriptor->GetTypeId(), Root());
        });
        // A radio panel's file keeps the devices it enrolled, which no list
        // adds: they are there for the edits and the file.
        if (RandomRoadEnvironment("VEK_FILE_ROUND_TRIP_ENROL", 1) != 0) RegisterRandomRadioDevices(*Pane, random);
        TRandomPaneConfiguration(Server, Renderer, *Pane).Make(random);
        const std::string before = TRandomPaneConfiguration::Messages(*Pane);
        const TVfcByteDynArray file = Save();
        if (file.empty()) return {{"", "", "nothing saved"}};
        Opened = VfcInTransaction(Server, [&] { return TVfhSoCaDevicePane::OpenByContent(Root(), file, "random.dlc", false); });
        std::vector<TConfigurationText::TDifference> found;
        const std::string after = TRandomPaneConfiguration::Messages(*Opened);
        if (after != before) found.push_back({"validation", "", "validation before:\n" + before + "after:\n" + after});
        const auto differences =
            TConfigurationText(Pane->Client(), Scope()).DifferencesTo(TConfigurationText(Opened->Client(), Scope()));
        found.insert(found.end(), differences.begin(), differences.end());
        return found;
    }

    static const TConfigurationScope& Scope() { return TRandomPaneConfiguration::Scope(); }

    std::unique_ptr<TVfhSoCaDevicePane> Pane;
    std::unique_ptr<TVfhSoCaDevicePane> Opened;
};

TEST_F(EveryFamilyFileRoundTrip, RandomConfigurationsComeBackWhole)
{
    const TRandomRoadSeeds seeds{RandomRoadEnvironment("VEK_FILE_ROUND_TRIP_FIRST", 1),
                                 RandomRoadEnvironment("VEK_FILE_ROUND_TRIP_SEEDS", 3)};
    const std::int64_t only = RandomRoadEnvironment("VEK_FILE_ROUND_TRIP_TYPE", -1);
    int families = 0;
    for (const TDevicePaneDescriptor& entry : TVfhSoDevicePaneFactory::Instance()->GetDescriptors()) {
        const std::uint16_t type = entry.Descriptor->GetTypeId();
        if (only >= 0 && type != only) continue;
        // Only the families whose panes save configuration files.
        {
            std::unique_ptr<TVfhSoCaDevicePane> probe =
                VfcInTransaction(Server, [&] { return TVfhSoDevicePaneFactory::Instance()->CreatePane(type, Root()); });
            const bool saves = probe->SaveAction() != nullptr;
            VfcInTransaction(Server, [&] { probe.reset(); });
            if (!saves) continue;
        }
        ++families;
        const auto started = std::chrono::steady_clock::now();
        TRandomRoadTally tally;
        for (const std::int64_t seed : seeds.Of(type, kFoundBy)) {
            tally.Add(seed, "", RoundTrip(entry, static_cast<std::uint64_t>(seed)), seeds.Long());
            if (seeds.Long() && tally.Tried() % 100 == 0) {
                std::printf("  %d seeds\n", tally.Tried());
                std::fflush(stdout);
            }
        }
        std::printf("%s (type %u): %d seeds in %.1f s\n", std::string(entry.Descriptor->GetModelName()).c_str(),
                    unsigned(type), tally.Tried(),
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
        std::fflush(stdout);
        if (!tally.Empty())
            ADD_FAILURE() << entry.Descriptor->GetModelName() << " (type " << type << "), " << tally.Tried()
                          << " seeds:\n" << tally.Summary();
    }
    EXPECT_GT(families, 0);
}

} // namespace
} // namespace Vek::Testing
