// Every registered panel and receiver family, with every editable attribute
// of every object typed at the extremes its editor admits
// (Testing/ExtremePaneConfiguration.h): the longest text of each alphabet,
// the empty one, every choice, the bounds of numbers and durations and one
// beyond them, in every slot of every list (each filled with its add tool)
// and under every reaction type and other choice the editors depend on. Each
// round's configuration is made in a pane connected to the family's simulated
// device, written with the pane's write job and read back by a fresh pane
// (compared as the panel road compares, Testing/DeviceRoad.h), and saved
// through the pane and opened through the pane's open (compared as the file
// road compares). What an editor admits must come back from both unchanged,
// with the same validation messages; what it refuses is no fault.
//
// Each round goes twice: over the factory settings (a new configuration
// written to a device that holds them), then over a read base: the device
// keeps what the first wrote, a pane reads it, and the next round's extremes
// are set over what it read and written (each object takes the extremes the
// next one of its class had, so most values change, empty texts over typed
// ones among them).
//
// Rounds go on until every extreme an editor offered was tried (the objects
// of a class take different extremes in one round). Controls:
//   VEK_EXTREMES_TYPE=<device type>  one family
//   VEK_EXTREMES_ROUNDS=<n>          at most n rounds a family (default 6, 1
//                                    under the sanitizers; 0 until every one)
//   VEK_ROUND_TRIP_VERBOSE=1         every difference, and every extreme tried
//     (those refused marked so)
//
// Any difference fails the run.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Presentation/Dialogs.h"
#include "Native/Conventional/Application/Descriptors.h"
#include "Presentation/So/CaDevicePanes.h"
#include "Testing/DeviceRoad.h"
#include "Testing/ExtremePaneConfiguration.h"
#include "Testing/MainThreadPump.h"
#include "Testing/PaneImage.h"
#include "Testing/RandomPaneConfiguration.h"
#include "UI/OfferedTypes_test.h"
#include "UI/Registration.h"
#include "UI/RoadRounds_test.h"
#include "UI/DeviceRoadFixture_test.h"

namespace Vek::Testing {
namespace {

// The firmware version a connected pane learnt from the device is the
// device's, not the configuration's: a file opened without one keeps none.
std::string ExtremesPanelClass;
bool NotInExtremesFile(const std::string& cls, const std::string& attribute)
{
    return attribute == "FirmwareVersion" && cls == ExtremesPanelClass;
}

class EveryFamilyExtremes : public DeviceRoadFixture, public ::testing::WithParamInterface<std::uint16_t> {
protected:
    using DeviceRoadFixture::Drop;
    void Drop() override
    {
        Drop(Made);
        Drop(Opened);
        Drop(Read);
    }

    // What one round's configuration brought back changed: by the device
    // (when the family writes and reads one) and by the file (when it saves
    // one).
    struct TRound {
        TRoadDifferences Panel;
        TRoadDifferences File;
    };
    // Over the factory settings, or (`overRead`) over what the device holds,
    // read first.
    TRound Round(std::uint16_t type, TDeviceRoadLine* line, bool saves, int round, int fill,
                 TExtremePaneConfiguration::TCoverage& coverage, bool overRead = false)
    {
        Drop();
        TRound found;
        auto failure = [](const std::string& step, const std::string& why) {
            return TRoadDifferences{{"job", step, step + ": " + why}};
        };
        if (line && line->PanelLine && !Factory.empty() && !overRead) line->PanelLine->Panel.SetImage(Factory);
        Made = NewPane(type);
        ExtremesPanelClass = Made->Device()->ClassName();
        // Connected first: a pane of a new configuration may read the device
        // on connecting.
        if (line)
            if (std::string failed = overRead ? Steps().ConnectAndRead(*Made, *line) : Steps().Connect(*Made, *line);
                !failed.empty()) {
                found.Panel = failure(overRead ? "read base" : "connect", failed);
                return found;
            }
        TExtremePaneConfiguration(Server, Renderer, *Made).Make(round, coverage, fill);
        TRandomPaneConfiguration made(Server, Renderer, *Made);
        made.ClosePagesWithEdits();
        // What a new configuration brings with it and an edit cannot take
        // back is corrected as a user corrects it, as the write waits for it.
        if (!Made->ValidationMessages().empty()) {
            TSeededRandom random(std::uint64_t(round) + 1);
            made.Correct(random);
        }
        const std::string before = TRandomPaneConfiguration::Messages(*Made);
        if (line) {
            if (std::string failed = Steps().RunJob(*Made, Made->WriteAction(), "write"); !failed.empty())
                found.Panel = failure("write", failed + (before.empty() ? "" : "\nvalidation:\n" + before));
            // What a device tells of itself while connected (its serial, its
            // states) is no part of the configuration.
            Steps().Disconnect(*Made);
        }
        if (saves) {
            const TVfcByteDynArray file = Save(*Made);
            if (file.empty()) {
                found.File = failure("save", "nothing saved");
            } else {
                Opened = VfcInTransaction(
                    Server, [&] { return TVfhSoCaDevicePane::OpenByContent(Root(), file, "extremes.dlc", false); });
                if (const std::string after = TRandomPaneConfiguration::Messages(*Opened); after != before)
                    found.File.push_back({"validation", "", "validation saved:\n" + before + "opened:\n" + after});
                const auto differences = TConfigurationText(Made->Client(), TRandomPaneConfiguration::Scope())
                                             .DifferencesTo(TConfigurationText(Opened->Client(), TRandomPaneConfiguration::Scope()),
                                                            &NotInExtremesFile);
                found.File.insert(found.File.end(), differences.begin(), differences.end());
            }
        }
        if (line && found.Panel.empty()) {
            Read = NewPane(type);
            if (std::string failed = Steps().ConnectAndRead(*Read, *line); !failed.empty()) {
                found.Panel = failure("read", failed);
                return found;
            }
            Steps().Disconnect(*Read);
            if (const std::string after = TRandomPaneConfiguration::Messages(*Read); after != before)
                found.Panel.push_back({"validation", "", "validation written:\n" + before + "read:\n" + after});
            TDeviceRoadView written(Made->Client()), read(Read->Client());
            const auto differences = TConfigurationText(Made->Client(), written.Scope)
                                         .DifferencesTo(TConfigurationText(Read->Client(), read.Scope), TDeviceRoadView::Equivalence());
            found.Panel.insert(found.Panel.end(), differences.begin(), differences.end());
        }
        return found;
    }

    // Every extreme tried, those refused marked, one attribute a line.
    static std::string Tried(const TExtremePaneConfiguration::TCoverage& coverage)
    {
        std::string text;
        for (const auto& [name, t] : coverage) {
            if (t.Offered.empty()) continue;
            text += "  " + name + ":";
            for (const std::string& what : t.Offered)
                text += " [" + what + (t.Admitted.count(what) ? "" : t.Tried.count(what) ? " refused" : " untried") + "]";
            text += "\n";
        }
        return text;
    }

    // A new pane's image: what a panel with its factory settings holds.
    std::vector<std::uint8_t> Factory;
    std::unique_ptr<TVfhSoCaDevicePane> Made;
    std::unique_ptr<TVfhSoCaDevicePane> Opened;
    std::unique_ptr<TVfhSoCaDevicePane> Read;
};

TEST_P(EveryFamilyExtremes, WhatEveryEditorAdmitsComesBackFromTheFileAndTheDevice)
{
    const std::int64_t only = RandomRoadEnvironment("VEK_EXTREMES_TYPE", -1);
    // Every extreme of every editor takes some 20 to 60 rounds a family; the
    // normal run tries the first few of each attribute in every slot.
    std::int64_t most = RoadRounds("VEK_EXTREMES_ROUNDS", 6, 1);
    if (most <= 0) most = 400;
    const int fill = int(RandomRoadEnvironment("VEK_EXTREMES_FILL", 16));
    const bool verbose = RandomRoadEnvironment("VEK_ROUND_TRIP_VERBOSE", 0) != 0;
    const std::uint16_t type = GetParam();
    if (only >= 0 && type != only) GTEST_SKIP() << "VEK_EXTREMES_TYPE=" << only;
    TDevicePaneDescriptor entry;
    ASSERT_TRUE(TVfhSoDevicePaneFactory::Instance()->FindByDeviceType(type, entry)) << type;
    if (entry.Kind == vfhPaneKindModule) GTEST_SKIP() << "a module's pane";
    bool writes = false, saves = false;
    {
        std::unique_ptr<TVfhSoCaDevicePane> probe = NewPane(type);
        writes = probe->WriteAction() && probe->ReadAction();
        saves = probe->SaveAction() != nullptr;
        // What a new configuration's validation asks for (a group's
        // account) given first, as a technician gives it before a write.
        TSeededRandom settle(type);
        TRandomPaneConfiguration(Server, Renderer, *probe).Correct(settle);
        Factory.clear();
        if (writes && entry.Kind != vfhPaneKindReceiver &&
            probe->Client().State() != TVfcStorageAbstractClient::vfcClientPendingInvalid) {
            const TVfcByteDynArray image = TPaneImage::Of(*probe);
            Factory.assign(image.begin(), image.end());
        }
        Drop(probe);
    }
    if (!writes && !saves) GTEST_SKIP() << "the pane neither writes its device nor saves a file";
    const std::string family = std::string(entry.Descriptor->GetModelName()) + " (type " + std::to_string(type) + ")";
    const auto started = std::chrono::steady_clock::now();
    TRandomRoadTally tally;
    tally.Counted = "round";
    TExtremePaneConfiguration::TCoverage coverage;
    std::unique_ptr<TDeviceRoadLine> line;
    int rounds = 0;
    std::size_t leastUntried = SIZE_MAX;
    int stale = 0;
    for (; rounds < most; ++rounds) {
        // A receiver starts each round at its factory settings: the pane
        // writes without reading first, as to a new device.
        if (writes && (!line || entry.Kind == vfhPaneKindReceiver)) {
            Drop();
            Steps().Unplug(line);
            line = Steps().MakeLine(entry, true);
            if (!line) break;
        }
        const TRound found = Round(type, line.get(), saves, rounds, fill, coverage);
        tally.Add(rounds, "from the device", found.Panel, false);
        tally.Add(rounds, "from the file", found.File, false);
        // The device keeps what this round wrote; the next round's extremes
        // go over it.
        if (line && found.Panel.empty()) {
            const TRound over = Round(type, line.get(), saves, rounds + 1, fill, coverage, true);
            tally.Add(rounds, "from the device over a read base", over.Panel, false);
            tally.Add(rounds, "from the file over a read base", over.File, false);
        }
        // An extreme that waits on a context no round gives it (a number
        // free only while another item holds a different one) is given
        // up after a few rounds without any new one tried.
        const std::size_t untried = TExtremePaneConfiguration::Untried(coverage);
        stale = untried < leastUntried ? 0 : stale + 1;
        leastUntried = std::min(leastUntried, untried);
        if (untried == 0 || stale >= 4) {
            ++rounds;
            break;
        }
    }
    Drop();
    Steps().Unplug(line);
    std::printf("%s: %d rounds in %.1f s, %zu extremes untried\n", family.c_str(), rounds,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(),
                TExtremePaneConfiguration::Untried(coverage));
    if (verbose) std::printf("%s", Tried(coverage).c_str());
    std::fflush(stdout);
    EXPECT_FALSE(coverage.empty()) << family << ": no attribute took an extreme";
    if (!tally.Empty()) ADD_FAILURE() << family << ", " << rounds << " rounds:\n" << tally.Summary();
}

// Each family a test of its own, so that they run side by side.
INSTANTIATE_TEST_SUITE_P(Families, EveryFamilyExtremes, ::testing::ValuesIn(Offered), TOfferedTypeName());

// A text a device keeps in a single-byte code page, by family: the class
// (a part of its name) and attribute of the first object holding it.
struct TCodePageText {
    std::uint16_t Type;
    const char* Class;
    const char* Attribute;
    // Whether a text written to the device is read back (a receiver's
    // settings write leaves some out): otherwise the file road only.
    bool FromTheDevice;
};
const TCodePageText kCodePageTexts[] = {
    {262, "Zone", "Name", true},       {262, "Sim", "Login", true},         {97, "Group", "Name", true},
    {97, "Sim", "Password", true},     {265, "Zone", "Name", true},         {265, "Sim", "AccessPoint", true},
    {85, "User", "Name", true},        {85, "Sim", "Login", true},          {84, "Output", "Name", true},
    {84, "Sim", "Password", true},     {81, "Gprs", "AccessPoint", true},   {81, "Gprs", "Login", true},
    {48, "Gprs", "Password", true},    {48, "Gprs", "AccessPoint", true},   {144, "Sim", "Login", true},
    {144, "", "FirmwareUpdateUrl", true}, {148, "Sim", "AccessPoint", true}, {147, "", "FirmwareUpdateUrl", true},
    {263, "Dunmar", "GprsReceiverAccessPointLogin", false}, {264, "Ethernet", "AccessPoint", false},
};

// A letter the code page has not is refused with a message naming it (the
// device would bring back a blank or a '?' in its place); Cyrillic and Latin
// letters come back as typed.
TEST_F(EveryFamilyExtremes, TextsTakeOnlyWhatTheDevicesCodePageHolds)
{
    std::map<std::uint16_t, TDevicePaneDescriptor> entries;
    for (const TDevicePaneDescriptor& entry :
         std::vector<TDevicePaneDescriptor>(TVfhSoDevicePaneFactory::Instance()->GetDescriptors()))
        if (entry.Kind != vfhPaneKindModule) entries.emplace(entry.Descriptor->GetTypeId(), entry);
    std::unique_ptr<TDeviceRoadLine> line;
    auto check = [&](const TCodePageText& row) {
        ASSERT_TRUE(entries.count(row.Type));
        if (row.FromTheDevice) {
            // The device holds what a new configuration starts from.
            std::unique_ptr<TVfhSoCaDevicePane> probe = NewPane(row.Type);
            TSeededRandom settle(row.Type);
            TRandomPaneConfiguration(Server, Renderer, *probe).Correct(settle);
            const TVfcByteDynArray image = TPaneImage::Of(*probe);
            Drop(probe);
            line = Steps().MakeLine(entries.at(row.Type));
            ASSERT_TRUE(line);
            if (line->PanelLine) line->PanelLine->Panel.SetImage(std::vector<std::uint8_t>(image.begin(), image.end()));
        }
        Made = NewPane(row.Type);
        if (line) {
            ASSERT_EQ(Steps().Connect(*Made, *line), "");
        }
        TRandomPaneConfiguration made(Server, Renderer, *Made);
        made.Fill(4);
        made.ClosePagesWithEdits();
        if (!Made->ValidationMessages().empty()) {
            TSeededRandom random(1);
            made.Correct(random);
        }
        TVfcStorageAbstractClient& client = Made->Client();
        TObject* held = nullptr;
        const TVfcMetadataAttribute* attribute = nullptr;
        for (TObject* o : TConfigurationText::Select(client, TRandomPaneConfiguration::Scope())) {
            TVfcMetadataAttribute* a = nullptr;
            if (std::string(o->ClassName()).find(row.Class) == std::string::npos ||
                !client.Catalogue().GetMetadata(o)->TryGetAttributeByName(row.Attribute, a))
                continue;
            held = o;
            attribute = a;
            break;
        }
        ASSERT_NE(held, nullptr) << "no object holds the text";
        TVfcEditor* editor = attribute->GetEditor(&client, held, *client.Catalogue().GetMetadata(held));
        ASSERT_NE(editor, nullptr);
        TVfcAutoRef<TVfcEditor> hold(editor);
        const std::string opening = std::string(row.Attribute) == "FirmwareUpdateUrl" ? "ftp://" : "";
        for (const char* foreign : {"é", "ł", "ß"}) {
            TVfcDataContainer value = attribute->EmptyValue();
            value = TVfcDataAccessorString::FromValue(opening + "ab" + foreign);
            std::string error;
            editor->Validate(value, error);
            EXPECT_NE(error.find(foreign), std::string::npos) << foreign << " is admitted: \"" << error << "\"";
            if (auto* masked = dynamic_cast<TVfcEditorStringMasked*>(editor)) {
                EXPECT_EQ(TExtremeValues::TypeLongest(masked->Mask(), {std::string(foreign)}, {"f", "t", "p", ":", "/"})
                              .value_or("")
                              .find(foreign),
                          std::string::npos)
                    << foreign << " can be typed";
            }
        }
        const std::string held1251 = opening + (opening.empty() ? "Пароль Zx1" : "host.example/Каталог");
        TVfcDataContainer value = attribute->EmptyValue();
        value = TVfcDataAccessorString::FromValue(held1251);
        std::string error;
        editor->Validate(value, error);
        EXPECT_EQ(error, "");
        const std::string key = TConfigurationText(client, TRandomPaneConfiguration::Scope()).KeyOf(held);
        VfcInTransaction(client, [&] { attribute->SetValue(&client, held, value); });
        auto cameBack = [&](TVfhSoCaDevicePane& pane, const char* road) {
            TVfcStorageAbstractClient& back = pane.Client();
            TConfigurationText text(back, TRandomPaneConfiguration::Scope());
            for (TObject* o : TConfigurationText::Select(back, TRandomPaneConfiguration::Scope()))
                if (text.KeyOf(o) == key) {
                    TVfcMetadataAttribute* a = nullptr;
                    ASSERT_TRUE(back.Catalogue().GetMetadata(o)->TryGetAttributeByName(row.Attribute, a));
                    EXPECT_EQ(a->ReadFor(&back, o).ToText(vfcTextDisplay), held1251) << road;
                    return;
                }
            ADD_FAILURE() << road << ": " << key << " is not there";
        };
        if (line) {
            ASSERT_EQ(Steps().RunJob(*Made, Made->WriteAction(), "write"), "");
            Steps().Disconnect(*Made);
            Read = NewPane(row.Type);
            ASSERT_EQ(Steps().ConnectAndRead(*Read, *line), "");
            Steps().Disconnect(*Read);
            cameBack(*Read, "from the device");
        }
        if (Made->SaveAction()) {
            const TVfcByteDynArray file = Save(*Made);
            ASSERT_FALSE(file.empty());
            Opened = VfcInTransaction(
                Server, [&] { return TVfhSoCaDevicePane::OpenByContent(Root(), file, "extremes.dlc", false); });
            cameBack(*Opened, "from the file");
        }
    };
    for (const TCodePageText& row : kCodePageTexts) {
        SCOPED_TRACE(std::to_string(row.Type) + " " + row.Class + "." + row.Attribute);
        check(row);
        Drop();
        Steps().Unplug(line);
    }
}

} // namespace
} // namespace Vek::Testing
