// Every registered family's configuration file, tried with random
// configurations made as a user makes them: items added and removed with the
// lists' tools in every folder, then attributes of every kind of object set
// to values their editors accept (Testing/RandomConfiguration.h). Each is
// saved through the pane and opened through the pane's open, validation on:
// every stored attribute of every object must come back, and no validation
// message may come with it, but for what a family's file cannot hold (the
// list below, each entry with its reason).
//
// The normal run tries a few seeds per family, and the seeds that once found
// a fault (kFoundBy). Longer runs:
//   VEK_FILE_ROUND_TRIP_SEEDS=2000 [VEK_FILE_ROUND_TRIP_FIRST=1]
//   [VEK_FILE_ROUND_TRIP_TYPE=<device type>] VekWorkbenchUI_tests
//     --gtest_filter='EveryFamilyFileRoundTrip.*'
// A failure names the family, the seed and the first differences.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iterator>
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
#include "Frameworks/PresentationServer/Forms.h"
#include "Frameworks/PresentationServer/Grids.h"
#include "Frameworks/PresentationServer/ToolBars.h"
#include "Frameworks/PresentationServer/UnitLists.h"
#include "Native/Conventional/Application/Descriptors.h"
#include "Native/Conventional/Application/Devices.h"
#include "Native/Conventional/Presentation/So/Questions_test.h"
#include "Native/Conventional/Presentation/So/ServerFixture_test.h"
#include "Native/Conventional/Presentation/So/Trees.h"
#include "Presentation/So/CaDevicePanes.h"
#include "Testing/RandomConfiguration.h"
#include "UI/Registration.h"

namespace Vek::Testing {
namespace {

// What a family's file cannot hold: the class (as the object's class name
// begins its key; "*" any class, "panel" the pane's own device), the
// attribute, and why. The README says the same in the user's words.
struct TNotHeld {
    const char* Class;
    const char* Attribute;
    const char* Reason;
};
const TNotHeld kNotHeld[] = {
    {"*", "Caption", "the caption a list shows is made again from the item's kind and number when a file is read"},
    {"panel", "Default", "a configuration opened from a file is never the factory one"},
};

// Seeds that once found a fault, run with the first few in every run: the
// device type, the seed and what it found.
struct TFoundBy {
    std::uint16_t Type;
    std::uint64_t Seed;
    const char* Fault;
};
const TFoundBy kFoundBy[] = {
    {37, 1, "an empty reported serial came back FF:FF:FF:FF:FF:FF, a serial typed without colons came back with them"},
    {261, 1, "an empty reported serial came back FF:FF:FF:FF:FF:FF, a serial typed without colons came back with them"},
    {265, 1, "an empty zone name came back as the default name"},
    {265, 5, "an empty user name came back as the default name"},
};

// The class of the pane's device, for the "panel" entries.
std::string PanelClass;

bool Listed(const TNotHeld* begin, const TNotHeld* end, const std::string& cls, const std::string& attribute)
{
    for (const TNotHeld* n = begin; n != end; ++n) {
        const std::string named = n->Class;
        if ((named == "*" || named == cls || (named == "panel" && cls == PanelClass)) && attribute == n->Attribute)
            return true;
    }
    return false;
}

bool NotHeld(const std::string& cls, const std::string& attribute)
{
    return Listed(std::begin(kNotHeld), std::end(kNotHeld), cls, attribute);
}

// The configuration's own objects: its devices and their items (with what
// they hold and link), not the pane's layouts in the same store.
bool DeviceObject(TObject* o)
{
    return o->InheritsFrom(TVfhNativeDevice::StaticClassInfo()) || o->InheritsFrom(TVfhNativeDeviceItem::StaticClassInfo());
}

// The live states a device reports are no part of its configuration.
const TConfigurationScope kScope{&DeviceObject, {"State", "StateMask"}};

std::int64_t FromEnvironment(const char* name, std::int64_t fallback)
{
    const char* text = std::getenv(name);
    return text && *text ? std::strtoll(text, nullptr, 10) : fallback;
}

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

    void Click(TVpsToolButton* button)
    {
        VfcInTransaction(Renderer, [&] {
            Renderer.AddInstance(std::make_unique<TVfpToolButtonClickEvent>(button->Button(), button->Button(), nullptr));
        });
        AnswerQuestions();
    }
    void AnswerQuestions() { AnswerEveryQuestionYes(Renderer); }
    static bool Offered(const TVfpControl* control)
    {
        if (!control || control->Disabled) return false;
        for (const TVfpControl* c = control; c; c = c->Parent)
            if (c->Hidden) return false;
        return true;
    }
    std::vector<TObject*> Rows()
    {
        std::vector<TObject*> rows;
        TVpsSoUnitList* list = Pane->UnitList();
        if (!list || list->GetHidden() || !list->Grid() || !list->Grid()->Rows()) return rows;
        for (TVpsItem* row : list->Grid()->Rows()->GetItems()) rows.push_back(row->Instance());
        return rows;
    }

    // Items added and removed in every folder with the list's tools.
    void AddAndRemove(TSeededRandom& random)
    {
        if (!Pane->FolderTree()) return;
        for (std::uint8_t kind = 1; kind < VfhNativeSoTreeKindCount; ++kind) {
            if (!Pane->FolderTree()->FindKind(kind)) continue;
            VfcInTransaction(Server, [&] { Pane->FolderTree()->SelectKind(kind); });
            TVpsSoUnitList* list = Pane->UnitList();
            if (!list || list->GetHidden()) continue;
            const std::int64_t adds = random.Between(0, 4);
            for (std::int64_t i = 0; i < adds && Offered(list->AddButton()->Button()); ++i) Click(list->AddButton());
            const std::int64_t removes = random.Between(0, 2);
            for (std::int64_t i = 0; i < removes; ++i) {
                std::vector<TObject*> rows = Rows();
                if (rows.empty()) break;
                TObject* row = rows[random.Below(rows.size())];
                VfcInTransaction(Server, [&] { list->Grid()->SelectInstance(row); });
                if (!Offered(list->RemoveButton()->Button())) break;
                Click(list->RemoveButton());
            }
        }
    }

    // Attributes of the configuration's objects set through their editors;
    // an edit that brings a validation message is taken back, as a user
    // corrects it.
    void SetAttributes(TSeededRandom& random, int budget)
    {
        TVfcStorageAbstractClient& client = Pane->Client();
        struct TEdit {
            TObject* Instance;
            std::string Attribute;
        };
        std::vector<TEdit> all;
        for (TObject* o : TConfigurationText::Select(client, kScope))
            for (const TVfcMetadataAttribute* a : client.Catalogue().GetMetadata(o)->StoredAttributes())
                // The caption a list shows follows the item's kind and number.
                if (kScope.Counts(a) && a->Name() != "Caption") all.push_back({o, a->Name()});
        TRandomEdits edits(client, random);
        for (int i = 0; i < budget && !all.empty(); ++i) {
            const TEdit& chosen = all[random.Below(all.size())];
            // An edit before may have deleted it.
            if (!client.ContainsInstance(chosen.Instance)) continue;
            TVfcMetadataAttribute* a = nullptr;
            if (!client.Catalogue().GetMetadata(chosen.Instance)->TryGetAttributeByName(chosen.Attribute, a)) continue;
            const TVfcDataContainer old = a->ReadFor(&client, chosen.Instance);
            const std::size_t messages = Pane->ValidationMessages().size();
            if (!edits.Edit(chosen.Instance, *a)) continue;
            if (Pane->ValidationMessages().size() > messages && client.ContainsInstance(chosen.Instance)) {
                try {
                    VfcInTransaction(client, [&] { a->SetValue(&client, chosen.Instance, old); });
                } catch (const std::exception&) {
                }
            }
        }
    }

    // Pages still holding edits are closed as the user closes them, every
    // question answered "Да": what a page can apply is applied, what it
    // refuses (a new object without what it needs) goes with it. A save
    // refuses while a page holds a refused value.
    void ClosePagesWithEdits()
    {
        TVpsFormManager* manager = Pane->GetFormManager();
        if (!manager) return;
        for (TVpsForm* form : manager->Forms())
            if (form->OwnsClient() &&
                (form->EditState() == TVpsForm::Modified || form->EditState() == TVpsForm::Invalid)) {
                VfcInTransaction(Server, [&] { form->RequestClose(); });
                AnswerQuestions();
            }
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

    static std::string Messages(const TVfhSoCaDevicePane& pane)
    {
        std::string text;
        std::vector<std::string> lines;
        for (const TVfcMetadataValidationMessage& m : pane.ValidationMessages())
            // The text up to its list of choices, which follows the store's
            // order; an object value by its class, not its address.
            lines.push_back(std::string(m.Instance ? m.Instance->ClassName() : "") + "." +
                            (m.Attribute ? m.Attribute->Name() : std::string()) + ": " +
                            m.Text.substr(0, m.Text.find(':')));
        // The store's order is no part of the messages.
        std::sort(lines.begin(), lines.end());
        for (const std::string& line : lines) text += line + "\n";
        return text;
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
        PanelClass = Pane->Device()->ClassName();
        AddAndRemove(random);
        SetAttributes(random, 250);
        ClosePagesWithEdits();
        const std::string before = Messages(*Pane);
        const TVfcByteDynArray file = Save();
        if (file.empty()) return {{"", "", "nothing saved"}};
        Opened = VfcInTransaction(Server, [&] { return TVfhSoCaDevicePane::OpenByContent(Root(), file, "random.dlc", false); });
        std::vector<TConfigurationText::TDifference> found;
        const std::string after = Messages(*Opened);
        if (after != before) found.push_back({"validation", "", "validation before:\n" + before + "after:\n" + after});
        const auto differences =
            TConfigurationText(Pane->Client(), kScope).DifferencesTo(TConfigurationText(Opened->Client(), kScope), &NotHeld);
        found.insert(found.end(), differences.begin(), differences.end());
        return found;
    }

    std::unique_ptr<TVfhSoCaDevicePane> Pane;
    std::unique_ptr<TVfhSoCaDevicePane> Opened;
};

TEST_F(EveryFamilyFileRoundTrip, RandomConfigurationsComeBackWhole)
{
    const std::int64_t seeds = FromEnvironment("VEK_FILE_ROUND_TRIP_SEEDS", 3);
    const std::int64_t first = FromEnvironment("VEK_FILE_ROUND_TRIP_FIRST", 1);
    const std::int64_t only = FromEnvironment("VEK_FILE_ROUND_TRIP_TYPE", -1);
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
        // What differs, by class and attribute: how often, and the first seed.
        std::map<std::string, std::pair<int, std::uint64_t>> tally;
        std::string firstFailure;
        std::vector<std::int64_t> tried;
        for (std::int64_t seed = first; seed < first + seeds; ++seed) tried.push_back(seed);
        for (const TFoundBy& f : kFoundBy) {
            const auto seed = static_cast<std::int64_t>(f.Seed);
            if (f.Type == type && (seed < first || seed >= first + seeds)) tried.push_back(seed);
        }
        for (const std::int64_t seed : tried) {
            const auto found = RoundTrip(entry, static_cast<std::uint64_t>(seed));
            // A long run tells as it goes.
            if (seeds > 50 && (seed - first + 1) % 100 == 0) {
                std::printf("  %lld seeds\n", static_cast<long long>(seed - first + 1));
                std::fflush(stdout);
            }
            if (found.empty()) continue;
            if (seeds > 50) {
                std::printf("  seed %lld: %s\n", static_cast<long long>(seed), found.front().Text.c_str());
                std::fflush(stdout);
            }
            if (firstFailure.empty()) {
                firstFailure = "seed " + std::to_string(seed) + ":\n";
                for (std::size_t i = 0; i < found.size() && i < 8; ++i) firstFailure += "  " + found[i].Text + "\n";
            }
            std::set<std::string> kinds;
            for (const auto& f : found) kinds.insert(f.Class + (f.Attribute.empty() ? "" : "." + f.Attribute));
            for (const std::string& k : kinds) {
                auto& [count, at] = tally[k];
                if (count++ == 0) at = static_cast<std::uint64_t>(seed);
            }
        }
        std::printf("%s (type %u): %lld seeds in %.1f s\n", std::string(entry.Descriptor->GetModelName()).c_str(),
                    unsigned(type), static_cast<long long>(tried.size()),
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
        std::fflush(stdout);
        if (!tally.empty()) {
            std::string summary;
            for (const auto& [k, v] : tally)
                summary += "  " + k + ": " + std::to_string(v.first) + " seeds, first " + std::to_string(v.second) + "\n";
            ADD_FAILURE() << entry.Descriptor->GetModelName() << " (type " << type << "), " << tried.size()
                          << " seeds:\n" << summary << "first failing " << firstFailure;
        }
    }
    EXPECT_GT(families, 0);
}

} // namespace
} // namespace Vek::Testing
