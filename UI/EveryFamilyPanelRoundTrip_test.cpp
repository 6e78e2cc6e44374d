// Every registered panel and receiver family, tried with random
// configurations made as a user makes them (Testing/RandomPaneConfiguration.h,
// the same ones the file round trip tries) and carried to the device and
// back: the pane's own write job to the project's simulated device on a
// pseudo-terminal, then a fresh pane's read job. Every stored attribute of
// every object must come back, with the same validation messages.
//
// Each seed goes twice: once over the factory image (a new configuration
// written to a panel that holds its factory settings), once over another
// random configuration (the pane reads a panel holding it, the configuration
// is made in that pane and written). A panel's image read and written back at
// once must keep every byte, the factory image and each written one.
//
// The comparison takes as the same only what a panel cannot tell apart:
// - a list names a set of items: "Все" every item of its kind on the panel,
//   "Только те, что в списке" those listed, "Кроме тех, что в списке" the
//   others, "Исключить все" none;
// - a zone of type "Отключена" is no zone (the image writes it as code 0),
//   and what it holds goes with it;
// - a write-only code reads back as "******" where it was written, and
//   empty where it was cleared.
// Anything else that differs is a fault of the generator or the parser, or a
// value the device cannot hold that its editor should have refused.
//
// The normal run tries a few seeds per family, and the seeds that once found
// a fault (kPanelFoundBy). Longer runs:
//   VEK_PANEL_ROUND_TRIP_SEEDS=2000 [VEK_PANEL_ROUND_TRIP_FIRST=1]
//   [VEK_PANEL_ROUND_TRIP_TYPE=<device type>] VekWorkbenchUI_tests
//     --gtest_filter='EveryFamilyPanelRoundTrip.*'
// The radio panels of the other configuration enrol random radio devices
// (key fobs, keypads, repeaters, sensors) before the pane reads them, and the
// configuration made over the factory settings enrols them as its panel
// registers them; VEK_PANEL_ROUND_TRIP_ENROL=0 leaves them out.
//
// Each family's run counts what its roads reached and fails where one is not
// reached: in every radio family a road over code page 1250 and one over 1252
// whose edits typed into a name a letter of that page the system's page
// (1251) lacks, and radio devices as the registration made them compared
// through a read (the first road of a radio family chooses 1250, the second
// 1252); in every panel family where a user may be left without a code he
// held (a probe's code typed and cleared through the editor says so, whatever
// the roads did), a code cleared over a read base that left the panel (the
// bytes the generator put it in blank after the write, the user read back
// without one); and every ordinary Wendal user (1 to 16 and 21) compared
// holding a code. A road over another configuration gives a code or two to
// users that hold none, then clears the first code the panel held that
// validation lets go. The window offers no way to add an ordinary Wendal user
// or type his code (the panel's own keypad enrols them): the other
// configuration of a Wendal panel holds all of them, each with a code, and
// the first road over it leaves them in the list.
// A failure names the family, the seed, the base and the first differences;
// VEK_ROUND_TRIP_VERBOSE=1 prints every difference of every seed.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "Application/IOController.h"
#include "Application/IOScanner.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Core/Metadata/Visualizers.h"
#include "Frameworks/Hardware/Conventional/Management/Connections/Local.h"
#include "Frameworks/Hardware/Conventional/Management/Tasks.h"
#include "Frameworks/Presentation/Actions.h"
#include "Frameworks/Presentation/Dialogs.h"
#include "Frameworks/Presentation/Editors.h"
#include "Frameworks/PresentationServer/Actions.h"
#include "Native/Conventional/Application/Descriptors.h"
#include "Native/Conventional/Presentation/So/ServerFixture_test.h"
#include "Native/Ambrel/Application/Ambrel.h"
#include "Native/Cordane/Application/Cordane.h"
#include "Native/Delvan/Application/Delvan.h"
#include "Native/Elvost/Application/Elvost.h"
#include "Native/Farrin/Application/Farrin.h"
#include "Native/Fennik/Application/Fennik.h"
#include "Native/Wendal/Application/Wendal.h"
#include "Presentation/So/Actions.h"
#include "Presentation/So/CaDevicePanes.h"
#include "Testing/MainThreadPump.h"
#include "Testing/DeviceRoad.h"
#include "Testing/PaneImage.h"
#include "Testing/QuietJobs.h"
#include "Testing/RandomPaneConfiguration.h"
#include "Testing/RandomRegistration.h"
#include "Testing/SimulatedCarvex.h"
#include "Testing/SimulatedPanelLine.h"
#include "Testing/TestSerialPortSource.h"
#include "UI/OfferedTypes_test.h"
#include "UI/Registration.h"
#include "UI/RoadRounds_test.h"
#include "UI/DeviceRoadFixture_test.h"

namespace Vek::Testing {
namespace {

// Seeds that once found a fault, run with the first few in every run.
const std::vector<TRandomRoadFoundBy> kPanelFoundBy = {
    {85, 6, "an output's timing under a reaction type that does not keep it"},
    {85, 11, "a user's groups written as \"Кроме тех\" cleared their spare bits on a read written back"},
    {84, 3, "an output's timing under a reaction type that does not keep it"},
    {81, 9, "an output's timing under a reaction type that does not keep it"},
    {48, 22, "an output's timing under a reaction type that does not keep it"},
    {144, 2, "an empty user name read back as the default one"},
    {148, 3, "a group without a zone dropped by the read"},
    {147, 3, "groups without a zone dropped by the read, zones 1-4 without their inputs"},
    {147, 11, "an output switched off past the relays dropped by the read"},
    {147, 14, "the group armed by a call lost with its group"},
    {147, 15, "a firmware address's closing slash"},
    {147, 1815, "a code edit the store refused hid the message of the short code it left"},
    {144, 9, "a valve sensor's zone listed on an output whose reaction keeps no zones"},
    {148, 14, "a valve sensor's zone listed on an output whose reaction keeps no zones"},
};

// The other random configuration a panel holds before the pane reads it: a
// seed no run of the first ones reaches.
constexpr std::uint64_t kOtherConfiguration = 1000003;

// What one family's roads reached.
struct TRoadReach {
    // Roads over 1250 and over 1252 with a name the edits typed holding a
    // letter of that page that 1251 lacks.
    int CodePage1250 = 0;
    int CodePage1252 = 0;
    // Roads over a read base where a code the panel held was cleared and
    // left the panel, and roads that gave the panel a code to clear.
    int CodesCleared = 0;
    int CodesSeeded = 0;
    // Whether a user of the family may be left without a code he held (the
    // family's own, not what a road did).
    bool CodesClearable = false;
    // Roads comparing radio devices as the registration made them.
    int Registered = 0;
    // Wendal users compared holding a code, and whether a road kept every
    // ordinary one the panel held.
    std::set<std::int32_t> WendalUsers;
    bool WendalUsersKept = false;
};

// A code a road cleared: the object's key, and the bytes the generator puts
// where it held the code, as they must be on the panel after the write.
struct TClearedCode {
    std::string Key;
    std::vector<std::pair<std::size_t, std::uint8_t>> Blank;

    // What shows the code still on the panel ("" where it is gone): a byte of
    // it in the image, or the code in what a fresh read shows.
    std::string Missed(const std::vector<std::uint8_t>& image, TVfhSoCaDevicePane& read) const
    {
        std::string missed;
        if (Blank.empty()) missed += "the generator wrote nothing where the panel held it; ";
        for (const auto& [at, value] : Blank)
            if (at >= image.size() || image[at] != value) {
                missed += "byte " + std::to_string(at) + " is " +
                          (at < image.size() ? std::to_string(image[at]) : std::string("beyond the image")) +
                          ", not " + std::to_string(value) + "; ";
                break;
            }
        TVfcStorageAbstractClient& client = read.Client();
        TConfigurationText text(client, TRandomPaneConfiguration::Scope());
        for (TObject* o : TConfigurationText::Select(client, TRandomPaneConfiguration::Scope()))
            if (text.KeyOf(o) == Key) {
                TVfcMetadataAttribute* a = nullptr;
                if (!client.Catalogue().GetMetadata(o)->TryGetAttributeByName("Code", a)) return missed;
                const TVfcDataContainer code = a->ReadFor(&client, o);
                return missed + (code.IsEmpty() || code.ToText(0).empty() ? std::string()
                                                                          : "a read shows \"" + code.ToText(0) + "\"");
            }
        return missed + "it does not read back";
    }
};

// Users 1 to 16 and 21 given to a Wendal panel as its keypad enrols them,
// each with a code of his own that validation lets go (the window offers
// their codes no editor).
void EnrolWendalUsers(TVfhSoCaDevicePane& pane, TVfhWendal& panel, TRandomPaneConfiguration& made,
                      TSeededRandom& random)
{
    TVfcStorageAbstractClient& client = pane.Client();
    const TVfcMetadataAttribute* code =
        client.Catalogue().GetMetadataByInstanceClass(&TVfhWendalUser::StaticClassInfo())->GetAttributeByName("Code");
    for (std::int32_t id = 1; id <= TVfhWendalUser::Last; ++id) {
        if (id >= TVfhWendalUser::Admin && id < TVfhWendalUser::Last) continue;
        TObject* user = nullptr;
        for (TObject* o : client.GetInstances(TVfhWendalUser::StaticClassInfo()))
            if (auto* u = static_cast<TVfhWendalUser*>(o); u->Device == &panel && u->Id == id) user = o;
        if (!user) user = VfcInTransaction(client, [&] { return TVfhWendalUser::Create(&client, id, {}, &panel); });
        for (int attempt = 0; attempt < 12 && made.CodeOf(user).empty(); ++attempt)
            PaneTakes(pane, user, *code, TVfcDataAccessorString::WrapValue(std::to_string(100000 + random.Below(900000))));
    }
}

// A radio device as the panel knows it: its kind and the address it
// announced, which the device keeps whatever the edits delete and make.
std::string RadioIdentity(TObject* device)
{
    return std::string(device->ClassName()) + " " + static_cast<TVfhNativeDevice*>(device)->Serial;
}

// The configuration's object of that key (its class and number, its
// owner's), if it holds one.
TObject* ObjectOfKey(TVfhSoCaDevicePane& pane, const std::string& key)
{
    TVfcStorageAbstractClient& client = pane.Client();
    TConfigurationText text(client, TRandomPaneConfiguration::Scope());
    for (TObject* o : TConfigurationText::Select(client, TRandomPaneConfiguration::Scope()))
        if (text.KeyOf(o) == key) return o;
    return nullptr;
}

using TPanelView = TDeviceRoadView;
using TRoadLine = TDeviceRoadLine;
using TJobHeard = TRoadJobHeard;
using TDifferences = TRoadDifferences;

class EveryFamilyPanelRoundTrip : public DeviceRoadFixture, public ::testing::WithParamInterface<std::uint16_t> {
protected:
    using DeviceRoadFixture::Drop;
    void Drop() override
    {
        Drop(Written);
        Drop(Read);
        Drop(Other);
    }
    // A receiver at its factory settings, or at settings of its own.
    std::unique_ptr<TRoadLine> MakeLine(const TDevicePaneDescriptor& entry, bool factory = false)
    {
        return Steps().MakeLine(entry, factory);
    }
    void Unplug(std::unique_ptr<TRoadLine>& line) { Steps().Unplug(line); }
    std::string Connect(TVfhSoCaDevicePane& pane, const TRoadLine& line) { return Steps().Connect(pane, line); }
    void Disconnect(TVfhSoCaDevicePane& pane) { Steps().Disconnect(pane); }
    std::string RunJob(TVfhSoCaDevicePane& pane, TVpsAction* action, const std::string& what)
    {
        return Steps().RunJob(pane, action, what);
    }
    std::string ConnectAndRead(TVfhSoCaDevicePane& pane, const TRoadLine& line)
    {
        return Steps().ConnectAndRead(pane, line);
    }

    // One seed over one base: the differences, the first ones first.
    TDifferences Road(const TDevicePaneDescriptor& entry, TRoadLine& line, std::uint64_t seed, bool overOther,
                      int index, TRoadReach& reach)
    {
        Drop();
        const std::uint16_t type = entry.Descriptor->GetTypeId();
        auto failure = [](const std::string& step, const std::string& why) {
            return TDifferences{{"job", step, step + ": " + why}};
        };
        // What the device holds first.
        if (line.PanelLine && !Factory.empty()) line.PanelLine->Panel.SetImage(Factory);
        // Whether the road gave the panel a code to clear.
        bool seeded = false;
        if (overOther) {
            TSeededRandom random(seed + kOtherConfiguration);
            if (line.PanelLine) {
                // The first of the other configurations whose image the
                // generator gives (one the user left with a validation
                // message is never written).
                for (int tries = 0; tries < 8; ++tries) {
                    Drop(Other);
                    Other = NewPane(type);
                    TRandomPaneConfiguration made(Server, Renderer, *Other);
                    made.Make(random);
                    // A radio panel holds the devices it enrolled, which no
                    // list adds: the read brings them to the edits.
                    if (RandomRoadEnvironment("VEK_PANEL_ROUND_TRIP_ENROL", 1) != 0)
                        RegisterRandomRadioDevices(*Other, random);
                    // A Wendal panel's keypad enrolled every ordinary user
                    // with a code of his own.
                    if (auto* panel = dynamic_cast<TVfhWendal*>(Other->Device()))
                        EnrolWendalUsers(*Other, *panel, made, random);
                    // A code or two given to users that may hold none and
                    // hold none, for the road to clear.
                    int given = 0;
                    for (TObject* o : made.WithCodes())
                        if (given < 2 && made.CodeOf(o).empty() && !made.Refused(o, "Code") &&
                            made.TypeCode(o, random))
                            ++given;
                    made.Correct(random);
                    seeded = given > 0;
                    if (Other->ValidationMessages().empty()) break;
                }
                if (!Other->ValidationMessages().empty())
                    return failure("other", "no configuration without a validation message:\n" +
                                                TRandomPaneConfiguration::Messages(*Other));
                const TVfcByteDynArray image = TPaneImage::Of(*Other);
                line.PanelLine->Panel.SetImage(std::vector<std::uint8_t>(image.begin(), image.end()));
            } else {
                Other = NewPane(type);
                // A receiver takes its settings from its write job.
                if (std::string failed = Connect(*Other, line); !failed.empty()) return failure("other", failed);
                TRandomPaneConfiguration made(Server, Renderer, *Other);
                made.Make(random);
                made.Correct(random);
                if (std::string failed = RunJob(*Other, Other->WriteAction(), "write"); !failed.empty())
                    return failure("other", failed);
                Disconnect(*Other);
            }
            Drop(Other);
        }

        // The configuration made and written: connected first (a pane of a
        // new configuration may read the device on connecting), over the
        // other configuration read.
        Written = NewPane(type);
        if (std::string failed = overOther ? ConnectAndRead(*Written, line) : Connect(*Written, line); !failed.empty())
            return failure("connect", failed);
        // What validation refuses is corrected before the write, as the
        // write waits for it.
        TSeededRandom random(seed);
        TRandomPaneConfiguration made(Server, Renderer, *Written);
        // The codes the panel holds, as the read shows them: named by what
        // the edits may delete and make again, never by an object's place in
        // memory, which a user made after a deletion may take over.
        std::vector<std::string> held;
        if (overOther) {
            TConfigurationText text(Written->Client(), TRandomPaneConfiguration::Scope());
            for (TObject* o : made.WithCodes())
                if (!made.CodeOf(o).empty()) held.push_back(text.KeyOf(o));
        }
        const bool radio = IsRadioPanel(*Written);
        // A radio family's first roads go over the Central and the Western
        // European page.
        if (radio && index % 3 != 2) {
            made.ChooseCodePage(random, index % 3 == 0 ? 0 : 2);
            made.LeftAlone.insert("CodePage");
        }
        auto* wendal = dynamic_cast<TVfhWendal*>(Written->Device());
        // The first road over the ordinary users the keypad enrolled keeps
        // them all; later ones may delete some.
        if (wendal && overOther && !reach.WendalUsersKept) {
            made.Kept = [](TObject* o) {
                return o->Is<TVfhWendalUser>() && !static_cast<TVfhWendalUser*>(o)->MayHaveNoCode();
            };
            reach.WendalUsersKept = true;
        }
        made.AddAndRemove(random);
        made.Kept = nullptr;
        made.SetAttributes(random, 250);
        made.ClosePagesWithEdits();
        // The panel registers radio devices while connected.
        std::set<std::string> registered;
        if (radio && !overOther && RandomRoadEnvironment("VEK_PANEL_ROUND_TRIP_ENROL", 1) != 0) {
            std::set<std::string> before;
            for (TObject* device : RadioDevicesOf(*Written)) before.insert(RadioIdentity(device));
            RegisterRandomRadioDevices(*Written, random);
            for (TObject* device : RadioDevicesOf(*Written))
                if (const std::string identity = RadioIdentity(device); !before.count(identity))
                    registered.insert(identity);
        }
        made.Correct(random);
        // A code of a user the panel held one for (as the read showed it, or
        // as the edits typed it since), cleared as a technician takes a
        // person's access away: the first one validation lets go. The bytes
        // the generator wrote it into before are those the write must leave
        // blank.
        TClearedCode cleared;
        for (const std::string& key : held)
            if (TObject* o = line.PanelLine ? ObjectOfKey(*Written, key) : nullptr; o && !made.CodeOf(o).empty()) {
                const TVfcByteDynArray holding = TPaneImage::Of(*Written);
                if (!made.ClearCode(o)) continue;
                const TVfcByteDynArray blank = TPaneImage::Of(*Written);
                cleared.Key = TConfigurationText(Written->Client(), TRandomPaneConfiguration::Scope()).KeyOf(o);
                for (std::size_t i = 0; i < holding.size() && i < blank.size(); ++i)
                    if (holding[i] != blank[i]) cleared.Blank.emplace_back(i, blank[i]);
                break;
            }
        // What the configuration written reaches.
        TRoadReach reached;
        reached.CodesSeeded = seeded;
        for (TObject* device : RadioDevicesOf(*Written))
            if (registered.count(RadioIdentity(device))) reached.Registered = 1;
        if (radio) {
            // The names this road typed, not what else the panel shows (a
            // caption, a name a read brought).
            const int page = made.PageOfTypedNames();
            reached.CodePage1250 = page == 1250;
            reached.CodePage1252 = page == 1252;
        }
        if (wendal)
            for (TObject* o : made.WithCodes())
                if (o->Is<TVfhWendalUser>() && !made.CodeOf(o).empty())
                    reached.WendalUsers.insert(static_cast<TVfhWendalUser*>(o)->Id);
        const std::string before = TRandomPaneConfiguration::Messages(*Written);
        if (std::string failed = RunJob(*Written, Written->WriteAction(), "write"); !failed.empty())
            return failure("write", failed + (before.empty() ? "" : "\nvalidation:\n" + before));
        Disconnect(*Written);

        // A fresh pane reads it.
        Read = NewPane(type);
        if (std::string failed = ConnectAndRead(*Read, line); !failed.empty()) return failure("read", failed);
        TDifferences found;
        if (!cleared.Key.empty()) {
            const std::string missed = cleared.Missed(line.PanelLine->Panel.Image(), *Read);
            if (missed.empty())
                reached.CodesCleared = 1;
            else
                found.push_back({"code", "", "the code cleared of " + cleared.Key + ": " + missed});
        }
        // Read and written back at once, the panel's image keeps every byte.
        if (line.PanelLine) {
            const std::vector<std::uint8_t> image = line.PanelLine->Panel.Image();
            if (std::string failed = RunJob(*Read, Read->WriteAction(), "write back"); !failed.empty())
                found.push_back({"job", "write back", failed});
            else if (std::string changed = TDeviceRoad::ImageChanges(image, line.PanelLine->Panel.Image()); !changed.empty())
                found.push_back({"image", "", "read and written back, the image changed:\n" + changed});
        }
        // Both disconnected: what a device tells of itself while connected
        // (its serial, its states) is no part of either.
        Disconnect(*Read);
        const std::string after = TRandomPaneConfiguration::Messages(*Read);
        if (after != before)
            found.push_back({"validation", "", "validation written:\n" + before + "read:\n" + after});
        TPanelView written(Written->Client()), read(Read->Client());
        const auto differences = TConfigurationText(Written->Client(), written.Scope)
                                     .DifferencesTo(TConfigurationText(Read->Client(), read.Scope), TPanelView::Equivalence());
        found.insert(found.end(), differences.begin(), differences.end());
        // Compared: what it reached counts.
        reach.CodePage1250 += reached.CodePage1250;
        reach.CodePage1252 += reached.CodePage1252;
        reach.CodesCleared += reached.CodesCleared;
        reach.CodesSeeded += reached.CodesSeeded;
        reach.Registered += reached.Registered;
        reach.WendalUsers.insert(reached.WendalUsers.begin(), reached.WendalUsers.end());
        return found;
    }

    // Where the family's roads fell short of what they must reach: one line
    // each.
    static std::string NotReached(TVfhSoCaDevicePane& probe, const TRoadReach& reach, int roads)
    {
        std::string missing;
        // Every road's own: one road over each page and one over a read base
        // take at least two.
        if (roads < 2) return missing;
        if (IsRadioPanel(probe)) {
            if (!reach.CodePage1250) missing += "  no road over code page 1250 with a letter of it typed into a name\n";
            if (!reach.CodePage1252) missing += "  no road over code page 1252 with a letter of it typed into a name\n";
            if (!reach.Registered && RandomRoadEnvironment("VEK_PANEL_ROUND_TRIP_ENROL", 1) != 0)
                missing += "  no radio device as the registration made it compared through a read\n";
        }
        if (reach.CodesClearable && !reach.CodesCleared)
            missing += "  no code the panel held cleared over a read base and gone from the panel (" +
                       std::to_string(reach.CodesSeeded) + " roads gave the panel a code to clear)\n";
        if (dynamic_cast<TVfhWendal*>(probe.Device())) {
            std::string users;
            for (std::int32_t id = 1; id <= TVfhWendalUser::Last; ++id)
                if ((id < TVfhWendalUser::Admin || id == TVfhWendalUser::Last) && !reach.WendalUsers.count(id))
                    users += " " + std::to_string(id);
            if (!users.empty()) missing += "  no ordinary Wendal user compared holding a code:" + users + "\n";
        }
        return missing;
    }

    // A factory panel read and written back at once keeps every byte.
    std::string FactoryReadAndWrittenBack(std::uint16_t type, TRoadLine& line)
    {
        Drop();
        if (Factory.empty()) return "a new configuration generates no image:\n" + FactoryMessages;
        line.PanelLine->Panel.SetImage(Factory);
        Read = NewPane(type);
        std::string failed = ConnectAndRead(*Read, line);
        if (failed.empty()) failed = RunJob(*Read, Read->WriteAction(), "write back");
        Disconnect(*Read);
        Drop(Read);
        if (!failed.empty()) return failed;
        return TDeviceRoad::ImageChanges(Factory, line.PanelLine->Panel.Image());
    }

    // A new pane's image: what a panel with its factory settings holds.
    std::vector<std::uint8_t> Factory;
    std::string FactoryMessages;
    std::unique_ptr<TVfhSoCaDevicePane> Other;
    std::unique_ptr<TVfhSoCaDevicePane> Written;
    std::unique_ptr<TVfhSoCaDevicePane> Read;
};

TEST_P(EveryFamilyPanelRoundTrip, RandomConfigurationsComeBackFromTheDeviceWhole)
{
    const TRandomRoadSeeds seeds{RandomRoadEnvironment("VEK_PANEL_ROUND_TRIP_FIRST", 1),
                                 RoadRounds("VEK_PANEL_ROUND_TRIP_SEEDS", 2, 1)};
    const std::int64_t only = RandomRoadEnvironment("VEK_PANEL_ROUND_TRIP_TYPE", -1);
    const std::uint16_t type = GetParam();
    if (only >= 0 && type != only) GTEST_SKIP() << "VEK_PANEL_ROUND_TRIP_TYPE=" << only;
    TDevicePaneDescriptor entry;
    ASSERT_TRUE(TVfhSoDevicePaneFactory::Instance()->FindByDeviceType(type, entry)) << type;
    if (entry.Kind == vfhPaneKindModule) GTEST_SKIP() << "a module's pane";
    // Only the families whose panes write and read their device.
    {
        std::unique_ptr<TVfhSoCaDevicePane> probe = NewPane(type);
        const bool writes = probe->WriteAction() && probe->ReadAction();
        // What a new configuration's validation asks for (a group's
        // account) given first, as a technician gives it before a write.
        TSeededRandom settle(type);
        TRandomPaneConfiguration(Server, Renderer, *probe).Correct(settle);
        Factory.clear();
        FactoryMessages = TRandomPaneConfiguration::Messages(*probe);
        if (writes && entry.Kind != vfhPaneKindReceiver &&
            probe->Client().State() != TVfcStorageAbstractClient::vfcClientPendingInvalid) {
            const TVfcByteDynArray image = TPaneImage::Of(*probe);
            Factory.assign(image.begin(), image.end());
        }
        Drop(probe);
        if (!writes) GTEST_SKIP() << "the pane neither writes nor reads its device";
    }
    const std::string family = std::string(entry.Descriptor->GetModelName()) + " (type " + std::to_string(type) + ")";
    const auto started = std::chrono::steady_clock::now();
    TRandomRoadTally tally;
    TRoadReach reach;
    int index = 0;
    std::unique_ptr<TRoadLine> line;
    if (entry.Kind != vfhPaneKindReceiver) {
        line = MakeLine(entry);
        ASSERT_NE(line, nullptr) << family << ": no simulated device";
        const std::string changed = FactoryReadAndWrittenBack(type, *line);
        EXPECT_EQ(changed, "") << family << ": the factory panel read and written back";
        // Whether a user may be left without a code he held: the family's
        // own, asked of a probe, not of what the roads happened to do.
        std::unique_ptr<TVfhSoCaDevicePane> probe = NewPane(type);
        TSeededRandom random(type);
        reach.CodesClearable = TRandomPaneConfiguration(Server, Renderer, *probe).TryCodes(random).Cleared;
        Drop(probe);
    }
    for (const std::int64_t seed : seeds.Of(type, kPanelFoundBy))
        for (const bool overOther : {false, true}) {
            // A receiver starts each road with its own settings.
            if (entry.Kind == vfhPaneKindReceiver) {
                Drop();
                Unplug(line);
                line = MakeLine(entry, !overOther);
                if (!line) break;
            }
            if (!line) break;
            const char* run = overOther ? "over another configuration" : "over the factory settings";
            TDifferences found;
            try {
                found = Road(entry, *line, static_cast<std::uint64_t>(seed), overOther, index++, reach);
            } catch (const std::exception& e) {
                // The test's own report of the exception no longer knows
                // which road it left: say so while it still does.
                ADD_FAILURE() << family << ", seed " << seed << ", " << run << ": " << e.what();
                throw;
            }
            tally.Add(seed, run, found, seeds.Long());
        }
    Drop();
    Unplug(line);
    {
        std::unique_ptr<TVfhSoCaDevicePane> probe = NewPane(type);
        const std::string missing = NotReached(*probe, reach, tally.Tried());
        Drop(probe);
        EXPECT_EQ(missing, "") << family << ", " << tally.Tried() << " roads: what no road reached";
    }
    std::printf("%s: reached 1250 %d, 1252 %d, registered %d, codes cleared %d (seeded %d, %s), Wendal users %zu\n",
                family.c_str(), reach.CodePage1250, reach.CodePage1252, reach.Registered, reach.CodesCleared,
                reach.CodesSeeded, reach.CodesClearable ? "clearable" : "none clearable", reach.WendalUsers.size());
    std::printf("%s: %d roads in %.1f s\n", family.c_str(), tally.Tried(),
                std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    std::fflush(stdout);
    EXPECT_GT(tally.Tried(), 0) << family << ": no road tried";
    if (!tally.Empty()) ADD_FAILURE() << family << ", " << tally.Tried() << " roads:\n" << tally.Summary();
}

// Each family a test of its own, so that they run side by side.
INSTANTIATE_TEST_SUITE_P(Families, EveryFamilyPanelRoundTrip, ::testing::ValuesIn(Offered), TOfferedTypeName());

// The roads take their families from "Новый"'s list (kept in step with the
// window by CardEditorsOffered) and pass over a pane that neither writes nor
// reads its device: every panel and receiver pane must do both.
class RoadFamilies : public ScannedServerFixture {
protected:
    static void SetUpTestSuite() { RegisterWorkbenchUI(); }
};

TEST_F(RoadFamilies, EveryPanelAndReceiverWritesAndReadsItsDevice)
{
    std::vector<std::uint16_t> roads;
    for (const std::uint16_t type : Offered) {
        TDevicePaneDescriptor entry;
        ASSERT_TRUE(TVfhSoDevicePaneFactory::Instance()->FindByDeviceType(type, entry)) << type;
        if (entry.Kind == vfhPaneKindModule) continue;
        std::unique_ptr<TVfhSoCaDevicePane> probe =
            VfcInTransaction(Server, [&] { return TVfhSoDevicePaneFactory::Instance()->CreatePane(type, Root()); });
        EXPECT_TRUE(probe->WriteAction() && probe->ReadAction()) << entry.Descriptor->GetModelName();
        VfcInTransaction(Server, [&] { probe.reset(); });
        roads.push_back(type);
    }
    EXPECT_GE(roads.size(), 14u) << "every panel and receiver family is tried";
}

// ---------------------------------------------------------------------------
// What the road remembers

// The road remembers the objects it edited only while the store holds them.
// A user whose code the road typed is deleted; the store frees him, and users
// made after take places in memory until one takes his (the allocator gives
// a freed place of the size back first): that one, given the same code
// outside the road, is not the user the road edited, and no edit of the
// road's holds.
class RandomRoadMemory : public DeviceRoadFixture {
protected:
    void Drop() override { DeviceRoadFixture::Drop(Pane); }
    std::unique_ptr<TVfhSoCaDevicePane> Pane;
};

TEST_F(RandomRoadMemory, AnObjectTheStoreFreedIsNotWhatTheRoadEditedWhateverTakesItsPlace)
{
    Pane = NewPane(TVfhFennikTraits::PanelTypeId);
    TVfcStorageAbstractClient& client = Pane->Client();
    auto* panel = static_cast<TVfhFennik*>(Pane->Device());
    const TVfcMetadataAttribute* code =
        client.Catalogue().GetMetadataByInstanceClass(&TVfhFennikUser::StaticClassInfo())->GetAttributeByName("Code");
    TRandomPaneConfiguration made(Server, Renderer, *Pane);
    TSeededRandom random(1);
    TObject* edited = VfcInTransaction(client, [&] { return TVfhFennikUser::Create(&client, panel, 1); });
    ASSERT_TRUE(made.TypeCode(edited, random));
    ASSERT_EQ(made.Held().size(), 1u);
    const std::string typed = made.CodeOf(edited);
    VfcInTransaction(client, [&] { client.DeleteInstance(edited); });
    EXPECT_TRUE(made.Held().empty());

    TObject* inItsPlace = nullptr;
    for (std::int32_t id = 2; id <= 16 && !inItsPlace; ++id) {
        TObject* user = VfcInTransaction(client, [&] { return TVfhFennikUser::Create(&client, panel, id); });
        if (user == edited) inItsPlace = user;
    }
    // A sanitizer's allocator holds freed memory back, so that nothing takes
    // its place: the road's forgetting was checked above all the same.
    if (!inItsPlace) GTEST_SKIP() << "the allocator handed the freed place to no new user";
    ASSERT_TRUE(PaneTakes(*Pane, inItsPlace, *code, TVfcDataAccessorString::WrapValue(typed)));
    for (const TRandomPaneConfiguration::THeld& h : made.Held())
        ADD_FAILURE() << "held: " << h.Instance->ClassName() << "." << h.Attribute->Name() << " = " << h.Text;
}

// ---------------------------------------------------------------------------
// Write-only codes on the panel road

// A family's users, made as its user list makes them.
struct TUserFamily {
    std::uint16_t Type;
    const ClassInfo& UserClass;
    TObject* (*NewUser)(TVfcStorageAbstractClient* client, TVfhNativeDevice* panel, std::int32_t id);
    // A read gives every user's record (a deleted one as a new panel has it).
    bool ReadsEveryUser = false;
};
template <class User>
TObject* RoundTripUser(TVfcStorageAbstractClient* client, TVfhNativeDevice* panel, std::int32_t id)
{
    return User::Create(client, panel, id);
}
TObject* RoundTripWendalUser(TVfcStorageAbstractClient* client, TVfhNativeDevice* panel, std::int32_t id)
{
    return TVfhWendalUser::Create(client, id, std::string(), panel);
}

// One family of each generator: the shared one, Elvost's, Farrin's, Wendal's
// and the radio panels'.
const TUserFamily kUserFamilies[] = {
    {TVfhDelvanTraits::PanelTypeId, TVfhDelvanUser::StaticClassInfo(), &RoundTripUser<TVfhDelvanUser>},
    {TVfhElvostTraits::PanelTypeId, TVfhElvostUser::StaticClassInfo(), &RoundTripUser<TVfhElvostUser>},
    {VfhFarrin::TypeId, TVfhFarrinUser::StaticClassInfo(), &RoundTripUser<TVfhFarrinUser>, true},
    {TVfhWendalTraits::PanelTypeId, TVfhWendalUser::StaticClassInfo(), &RoundTripWendalUser},
    {TVfhFennikTraits::PanelTypeId, TVfhFennikUser::StaticClassInfo(), &RoundTripUser<TVfhFennikUser>},
};

// A panel holds user 3 with the code 482916 and user 5 with 135790; a pane
// reads it (where codes are write-only, both show "******"), the technician
// moves users about with the number editor and the pane writes. The code of
// a user deleted must never stay on the panel, under whatever number, and a
// moved user takes his own code along.
class HiddenCodesOnThePanel : public EveryFamilyPanelRoundTrip {
protected:
    using Self = HiddenCodesOnThePanel;
    static constexpr std::uint8_t kDeleted[] = {0x48, 0x29, 0x16};
    static constexpr std::uint8_t kMoved[] = {0x13, 0x57, 0x90};

    static TObject* UserOf(TVfhSoCaDevicePane& pane, const TUserFamily& family, std::int32_t id)
    {
        for (TObject* o : pane.Client().GetInstances(family.UserClass))
            if (auto* user = static_cast<TVfhNativeDeviceItem*>(o); user->Device == pane.Device() && user->Id == id)
                return o;
        return nullptr;
    }
    static std::set<std::int32_t> UserIds(TVfhSoCaDevicePane& pane, const TUserFamily& family)
    {
        std::set<std::int32_t> ids;
        for (TObject* o : pane.Client().GetInstances(family.UserClass))
            if (auto* user = static_cast<TVfhNativeDeviceItem*>(o); user->Device == pane.Device()) ids.insert(user->Id);
        return ids;
    }
    // As an editor sets it: through the attribute's setter.
    static void Set(TVfhSoCaDevicePane& pane, TObject* instance, const char* name, const TVfcDataContainer& value)
    {
        TVfcStorageAbstractClient& client = pane.Client();
        VfcInTransaction(client, [&] {
            TVfcMetadataAttribute* attribute = client.Catalogue().GetMetadata(instance)->GetAttributeByName(name);
            TVfcDataContainer container = attribute->EmptyValue();
            container = value;
            attribute->SetValue(&client, instance, container);
        });
    }
    static void Renumber(TVfhSoCaDevicePane& pane, const TUserFamily& family, std::int32_t from, std::int32_t to)
    {
        TObject* user = UserOf(pane, family, from);
        ASSERT_NE(user, nullptr) << "user " << from;
        Set(pane, user, "Id", TVfcDataAccessorOrdinal32S::FromValue(to));
    }
    static void Delete(TVfhSoCaDevicePane& pane, const TUserFamily& family, std::int32_t id)
    {
        TObject* user = UserOf(pane, family, id);
        ASSERT_NE(user, nullptr) << "user " << id;
        VfcInTransaction(pane.Client(), [&] { pane.Client().DeleteInstance(user); });
    }
    static std::size_t Occurrences(const std::vector<std::uint8_t>& image, std::span<const std::uint8_t> code)
    {
        std::size_t found = 0;
        for (auto at = image.begin(); (at = std::search(at, image.end(), code.begin(), code.end())) != image.end(); ++at)
            ++found;
        return found;
    }

    TRoadLine* Line = nullptr;

    // The panel's image with the two users.
    std::vector<std::uint8_t> Configured(const TUserFamily& family)
    {
        Drop(Other);
        Other = NewPane(family.Type);
        for (const auto& [id, code] : {std::pair{3, "482916"}, std::pair{5, "135790"}}) {
            TObject* user = UserOf(*Other, family, id);
            if (!user)
                user = VfcInTransaction(Other->Client(),
                                        [&, id = id] { return family.NewUser(&Other->Client(), Other->Device(), id); });
            Set(*Other, user, "Code", TVfcDataAccessorString::FromValue(code));
        }
        EXPECT_EQ(TRandomPaneConfiguration::Messages(*Other), "");
        const TVfcByteDynArray image = TPaneImage::Of(*Other);
        Drop(Other);
        return {image.begin(), image.end()};
    }
};

TEST_F(HiddenCodesOnThePanel, AMovedUserTakesHisOwnCodeAndADeletedOneLeavesNone)
{
    struct TCase {
        const char* Name;
        std::function<void(TVfhSoCaDevicePane&, const TUserFamily&)> Change;
        std::set<std::int32_t> Present, Absent;
        // How often each code is on the panel after the write.
        std::size_t Deleted, Moved;
        // A user made since the read may be asked for a code (and nothing
        // written meanwhile).
        bool MayAsk = false;
    };
    const TCase cases[] = {
        {"user 3 deleted, user 5 renumbered 3",
         [](auto& pane, auto& family) {
             Delete(pane, family, 3);
             Renumber(pane, family, 5, 3);
         },
         {3}, {5}, 0, 1},
        {"user 5 renumbered 7, an empty number",
         [](auto& pane, auto& family) {
             if (UserOf(pane, family, 7)) Delete(pane, family, 7);
             Renumber(pane, family, 5, 7);
         },
         {3, 7}, {5}, 1, 1},
        {"user 3 deleted, a new user 3 added",
         [](auto& pane, auto& family) {
             Delete(pane, family, 3);
             VfcInTransaction(pane.Client(), [&] { family.NewUser(&pane.Client(), pane.Device(), 3); });
         },
         {3, 5}, {}, 0, 1, true},
        // The panel took the moved code at the new number: a later move
        // takes it from there.
        {"user 5 renumbered 3 over deleted user 3 and written, then renumbered 7",
         [this](auto& pane, auto& family) {
             Delete(pane, family, 3);
             Renumber(pane, family, 5, 3);
             ASSERT_EQ(RunJob(pane, pane.WriteAction(), "first write"), "");
             // The write ends the connection; the same panel again.
             ASSERT_EQ(Connect(pane, *Line), "");
             if (UserOf(pane, family, 7)) Delete(pane, family, 7);
             Renumber(pane, family, 3, 7);
         },
         {7}, {3, 5}, 0, 1},
    };
    for (const TUserFamily& family : kUserFamilies) {
        TDevicePaneDescriptor entry;
        ASSERT_TRUE(TVfhSoDevicePaneFactory::Instance()->FindByDeviceType(family.Type, entry)) << family.Type;
        std::unique_ptr<TRoadLine> line = MakeLine(entry);
        ASSERT_NE(line, nullptr);
        Line = line.get();
        const std::vector<std::uint8_t> configured = Configured(family);
        ASSERT_EQ(Occurrences(configured, kDeleted), 1u) << family.Type;
        for (const TCase& c : cases) {
            SCOPED_TRACE(std::string(entry.Descriptor->GetModelName()) + ": " + c.Name);
            Drop();
            line->PanelLine->Panel.SetImage(configured);
            Written = NewPane(family.Type);
            ASSERT_EQ(ConnectAndRead(*Written, *line), "");
            c.Change(*Written, family);
            if (const std::string asked = TRandomPaneConfiguration::Messages(*Written); !asked.empty()) {
                EXPECT_TRUE(c.MayAsk) << "validation:\n" << asked;
                if (c.MayAsk) std::printf("%s asks:\n%s", c.Name, asked.c_str());
                continue;
            }
            ASSERT_EQ(RunJob(*Written, Written->WriteAction(), "write"), "");
            Disconnect(*Written);
            const std::vector<std::uint8_t> image = line->PanelLine->Panel.Image();
            EXPECT_EQ(Occurrences(image, kDeleted), c.Deleted) << "user 3's code 48 29 16";
            EXPECT_EQ(Occurrences(image, kMoved), c.Moved) << "user 5's code 13 57 90";
            Read = NewPane(family.Type);
            ASSERT_EQ(ConnectAndRead(*Read, *line), "");
            const std::set<std::int32_t> ids = UserIds(*Read, family);
            for (std::int32_t id : c.Present) EXPECT_TRUE(ids.count(id)) << "user " << id << " reads back";
            for (std::int32_t id : c.Absent)
                EXPECT_TRUE(family.ReadsEveryUser || !ids.count(id)) << "user " << id << " reads back";
            Disconnect(*Read);
        }
        Drop();
        Unplug(line);
    }
}

// A technician takes a person's access away by clearing the code: the panel
// holds 482916 for the user, a pane reads it (the code shows "******"), the
// code is cleared and written. The code is gone from the panel, and a read
// shows the user without one. Every family's users that may be left without
// a code: the shared generator's special users, Wendal's, and any Farrin
// user.
TEST_F(HiddenCodesOnThePanel, ARevokedCodeLeavesThePanel)
{
    const struct {
        TUserFamily Family;
        std::int32_t Id;
    } cases[] = {
        {{TVfhCordaneTraits::PanelTypeId, TVfhCordaneUser::StaticClassInfo(), &RoundTripUser<TVfhCordaneUser>}, 62},
        {{TVfhCordaneTraits::PanelTypeId, TVfhCordaneUser::StaticClassInfo(), &RoundTripUser<TVfhCordaneUser>}, 65},
        {kUserFamilies[0], TVfhDelvanUser::Admin2},
        {kUserFamilies[0], TVfhDelvanUser::System},
        {{TVfhAmbrelTraits::PanelTypeId, TVfhAmbrelUser::StaticClassInfo(), &RoundTripUser<TVfhAmbrelUser>},
         TVfhAmbrelUser::Remote},
        {kUserFamilies[3], TVfhWendalUser::Admin2},
        {kUserFamilies[3], TVfhWendalUser::Remote},
        {kUserFamilies[2], 3},
        {kUserFamilies[2], VfhFarrin::Admin},
    };
    auto code = [](TVfhSoCaDevicePane& pane, const TUserFamily& family, std::int32_t id) {
        TObject* user = UserOf(pane, family, id);
        if (!user) return std::string("(no user)");
        const TVfcMetadataAttribute* a = pane.Client().Catalogue().GetMetadata(user)->GetAttributeByName("Code");
        return a->ReadFor(&pane.Client(), user).ToText(0);
    };
    for (const auto& c : cases) {
        const TUserFamily& family = c.Family;
        TDevicePaneDescriptor entry;
        ASSERT_TRUE(TVfhSoDevicePaneFactory::Instance()->FindByDeviceType(family.Type, entry)) << family.Type;
        SCOPED_TRACE(std::string(entry.Descriptor->GetModelName()) + ", user " + std::to_string(c.Id));
        Drop();
        std::unique_ptr<TRoadLine> line = MakeLine(entry);
        ASSERT_NE(line, nullptr);
        // The panel holds the user's code.
        Other = NewPane(family.Type);
        TObject* held = UserOf(*Other, family, c.Id);
        if (!held)
            held = VfcInTransaction(Other->Client(),
                                    [&] { return family.NewUser(&Other->Client(), Other->Device(), c.Id); });
        Set(*Other, held, "Code", TVfcDataAccessorString::FromValue("482916"));
        ASSERT_EQ(TRandomPaneConfiguration::Messages(*Other), "");
        const TVfcByteDynArray configured = TPaneImage::Of(*Other);
        Drop(Other);
        ASSERT_EQ(Occurrences({configured.begin(), configured.end()}, kDeleted), 1u);
        line->PanelLine->Panel.SetImage(std::vector<std::uint8_t>(configured.begin(), configured.end()));

        Written = NewPane(family.Type);
        ASSERT_EQ(ConnectAndRead(*Written, *line), "");
        EXPECT_EQ(code(*Written, family, c.Id), "******");
        Set(*Written, UserOf(*Written, family, c.Id), "Code", TVfcDataAccessorString::FromValue(""));
        ASSERT_EQ(TRandomPaneConfiguration::Messages(*Written), "");
        ASSERT_EQ(RunJob(*Written, Written->WriteAction(), "write"), "");
        Disconnect(*Written);
        EXPECT_EQ(Occurrences(line->PanelLine->Panel.Image(), kDeleted), 0u) << "the code 48 29 16 on the panel";

        Read = NewPane(family.Type);
        ASSERT_EQ(ConnectAndRead(*Read, *line), "");
        EXPECT_EQ(code(*Read, family, c.Id), "") << "the code a read shows";
        Disconnect(*Read);
        Drop();
        Unplug(line);
    }
}

} // namespace
} // namespace Vek::Testing
