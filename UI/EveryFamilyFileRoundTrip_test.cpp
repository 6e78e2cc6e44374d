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
// them; VEK_FILE_ROUND_TRIP_ENROL=0 leaves them out. The first seed of a
// radio family chooses code page 1250, the second 1252, before the edits;
// after them, each seed adds an item to each list and edits an attribute of
// each kind of edit that no seed before carried through a file whole (the
// first that validation lets stay), types a code for a user without one and
// clears the first code held that validation lets go.
//
// Each family's run counts what came back whole and fails where a kind was
// never reached (with two seeds or more): an item added by every list whose
// add tool adds a row at once (a Carvex account's page adds one only when
// submitted); a value of every kind of edit its
// attributes offer (a choice, a number, a duration, a text, a masked text, a
// code typed unseen, a flag, an object chosen); in a family whose users hold
// codes, a code typed, and where a user may be left without one (a probe
// says so, whatever the seeds did), a code cleared that was held; in a radio
// family, names typed with letters of 1250 and of 1252 that 1251 lacks over
// those pages, and radio devices as the registration made them.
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

// What a family offers the roads to reach, asked of a probe pane.
struct TFileFamily {
    // The classes of the lists the pane adds to.
    std::set<const ClassInfo*> Listed;
    // The kinds of edit its attributes offer (EditKind), each with the
    // attributes that offer it.
    std::map<std::string, std::set<std::string>> Kinds;
    TRandomPaneConfiguration::TCodes Codes;
    bool Radio = false;
};

// What one family's seeds brought back whole.
struct TFileReach {
    // The classes of the items the lists' add tools added.
    std::set<const ClassInfo*> Classes;
    std::set<std::string> Kinds;
    int CodesTyped = 0;
    int CodesCleared = 0;
    int CodePage1250 = 0;
    int CodePage1252 = 0;
    int Registered = 0;

    // Whether an object of the class came back.
    bool Came(const ClassInfo* listed) const
    {
        return std::any_of(Classes.begin(), Classes.end(), [&](const ClassInfo* c) { return c->InheritsFrom(listed); });
    }
    // What no seed reached of what the family offers: one line each.
    std::string Missing(const TFileFamily& family) const
    {
        std::string missing;
        for (const ClassInfo* listed : family.Listed)
            if (!Came(listed)) missing += std::string("  no ") + listed->Name() + " added by its list\n";
        for (const auto& [kind, attributes] : family.Kinds)
            if (!Kinds.count(kind)) {
                missing += "  no edit of the kind \"" + kind + "\" (";
                for (const std::string& a : attributes) missing += (a == *attributes.begin() ? "" : ", ") + a;
                missing += ")\n";
            }
        if (family.Codes.Held && !CodesTyped) missing += "  no code typed\n";
        if (family.Codes.Cleared && !CodesCleared) missing += "  no code cleared that a user held\n";
        if (family.Radio) {
            if (!CodePage1250) missing += "  no name over code page 1250 with a letter of it typed\n";
            if (!CodePage1252) missing += "  no name over code page 1252 with a letter of it typed\n";
            if (!Registered && RandomRoadEnvironment("VEK_FILE_ROUND_TRIP_ENROL", 1) != 0)
                missing += "  no radio device as the registration made it\n";
        }
        return missing;
    }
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

    std::unique_ptr<TVfhSoCaDevicePane> NewPane(std::uint16_t type)
    {
        return VfcInTransaction(Server, [&] { return TVfhSoDevicePaneFactory::Instance()->CreatePane(type, Root()); });
    }

    // What the family offers: a new pane's lists and, with a few items of
    // each list added, its attributes' edits and its codes.
    TFileFamily Offers(std::uint16_t type)
    {
        std::unique_ptr<TVfhSoCaDevicePane> probe = NewPane(type);
        TFileFamily family;
        {
            // The road watches the pane's store: it ends before the pane does.
            TRandomPaneConfiguration made(Server, Renderer, *probe);
            family.Radio = IsRadioPanel(*probe);
            family.Listed = made.ListedClasses();
            TSeededRandom random(type);
            family.Codes = made.TryCodes(random);
            family.Kinds = made.EditKinds();
        }
        VfcInTransaction(Server, [&] { probe.reset(); });
        return family;
    }

    // One configuration of the family, the `index`th seed of its run: the
    // differences found, the first ones first (empty when it came back
    // whole, and what it reached counted).
    std::vector<TConfigurationText::TDifference> RoundTrip(const TDevicePaneDescriptor& entry, std::uint64_t seed,
                                                           int index, const TFileFamily& family, TFileReach& reach)
    {
        Drop();
        TSeededRandom random(seed);
        Pane = NewPane(entry.Descriptor->GetTypeId());
        // A radio panel's file keeps the devices it enrolled, which no list
        // adds: they are there for the edits and the file.
        std::set<TObject*> registered;
        if (RandomRoadEnvironment("VEK_FILE_ROUND_TRIP_ENROL", 1) != 0) {
            RegisterRandomRadioDevices(*Pane, random);
            registered = RadioDevicesOf(*Pane);
        }
        TRandomPaneConfiguration made(Server, Renderer, *Pane);
        // A radio family's first seeds go over the Central and the Western
        // European page.
        if (IsRadioPanel(*Pane) && index < 2) {
            made.ChooseCodePage(random, index == 0 ? 0 : 2);
            made.LeftAlone.insert("CodePage");
        }
        made.Make(random);
        // An item of each list and each kind of edit the family offers that
        // no seed before carried through a file whole, made once more.
        std::set<const ClassInfo*> unlisted;
        for (const ClassInfo* listed : family.Listed)
            if (!reach.Came(listed)) unlisted.insert(listed);
        made.AddTo(unlisted);
        std::set<std::string> untried;
        for (const auto& [kind, attributes] : family.Kinds)
            if (!reach.Kinds.count(kind)) untried.insert(kind);
        made.EditEachKind(random, untried);
        // A technician gives a user access and takes another's away: a code
        // typed for the first user without one that takes it, then the first
        // code held that validation lets go cleared.
        const std::vector<TObject*> withCodes = made.WithCodes();
        for (TObject* o : withCodes)
            if (made.CodeOf(o).empty() && !made.Refused(o, "Code") && made.TypeCode(o, random)) break;
        for (TObject* o : withCodes)
            if (!made.CodeOf(o).empty() && made.ClearCode(o)) break;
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
        if (!found.empty()) return found;
        // Came back whole: what it held counts.
        TVfcStorageAbstractClient& client = Pane->Client();
        for (TObject* o : made.Added()) reach.Classes.insert(&o->GetClassInfo());
        const std::set<std::string> kinds = made.HeldKinds();
        reach.Kinds.insert(kinds.begin(), kinds.end());
        for (const TRandomPaneConfiguration::THeld& h : made.Held())
            if (h.Attribute->Name() == "Code") {
                reach.CodesTyped += !h.Text.empty();
                reach.CodesCleared += h.Text.empty() && !h.Before.empty();
            }
        const int page = made.PageOfTypedNames();
        reach.CodePage1250 += page == 1250;
        reach.CodePage1252 += page == 1252;
        for (TObject* device : registered) {
            if (!client.ContainsInstance(device)) continue;
            ++reach.Registered;
            break;
        }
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
        const TFileFamily offered = Offers(type);
        TRandomRoadTally tally;
        TFileReach reach;
        int index = 0;
        for (const std::int64_t seed : seeds.Of(type, kFoundBy)) {
            tally.Add(seed, "", RoundTrip(entry, static_cast<std::uint64_t>(seed), index++, offered, reach), seeds.Long());
            if (seeds.Long() && tally.Tried() % 100 == 0) {
                std::printf("  %d seeds\n", tally.Tried());
                std::fflush(stdout);
            }
        }
        const std::string family =
            std::string(entry.Descriptor->GetModelName()) + " (type " + std::to_string(type) + ")";
        std::printf("%s: %d seeds in %.1f s; reached %zu of %zu lists, %zu of %zu kinds of edit, codes typed %d, "
                    "cleared %d, 1250 %d, 1252 %d, registered %d\n",
                    family.c_str(), tally.Tried(),
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(),
                    std::size_t(std::count_if(offered.Listed.begin(), offered.Listed.end(),
                                              [&](const ClassInfo* listed) { return reach.Came(listed); })),
                    offered.Listed.size(), reach.Kinds.size(), offered.Kinds.size(), reach.CodesTyped,
                    reach.CodesCleared, reach.CodePage1250, reach.CodePage1252, reach.Registered);
        std::fflush(stdout);
        // Every kind needs two seeds at least: one over each page.
        if (tally.Tried() >= 2) {
            EXPECT_EQ(reach.Missing(offered), "") << family << ", " << tally.Tried() << " seeds: what no seed reached";
        }
        if (!tally.Empty())
            ADD_FAILURE() << entry.Descriptor->GetModelName() << " (type " << type << "), " << tally.Tried()
                          << " seeds:\n" << tally.Summary();
    }
    EXPECT_GT(families, 0);
}

} // namespace
} // namespace Vek::Testing
