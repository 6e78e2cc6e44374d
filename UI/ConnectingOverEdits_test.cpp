// A new pane reads the panel it connects to while it is untouched, so that a
// write afterwards never puts factory defaults over the panel's settings.
// Once the technician has edited the new configuration, the read would put
// the panel's settings over the edits without a word: connecting then reads
// nothing, however soon after the edits the technician connects, and so
// once he has saved them (a saved configuration is his, not the factory's,
// though nothing is unsaved any more). Every panel family that reads on
// connecting, each a test of its own, over its simulated panel on a
// pseudo-terminal holding a configuration of its own. (A panel pane's pages
// apply each edit as it is typed: no page holds edits of its own.)
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Native/Conventional/Application/Descriptors.h"
#include "Presentation/So/CaDevicePanes.h"
#include "Testing/DeviceRoad.h"
#include "Testing/PaneImage.h"
#include "Testing/RandomPaneConfiguration.h"
#include "UI/DeviceRoadFixture_test.h"
#include "UI/OfferedTypes_test.h"

namespace Vek::Testing {
namespace {

class ConnectingOverEdits : public DeviceRoadFixture {
protected:
    using DeviceRoadFixture::Drop;
    void Drop() override
    {
        Drop(Edited);
        Drop(Other);
    }
    void TearDown() override
    {
        Drop();
        Steps().Unplug(Line);
        DeviceRoadFixture::TearDown();
    }

    // The configuration as the panel sees it, less what the device tells of
    // itself on connecting.
    struct TShown {
        explicit TShown(TVfhSoCaDevicePane& pane) : View(pane.Client()), Text(pane.Client(), Scope(View)) {}
        static const TConfigurationScope& Scope(TDeviceRoadView& view)
        {
            view.Scope.Ignored.insert({"Serial", "FirmwareVersion"});
            return view.Scope;
        }
        TDeviceRoadView View;
        TConfigurationText Text;
    };
    static std::string Changed(const TShown& before, TVfhSoCaDevicePane& pane)
    {
        std::string changed;
        for (const auto& d : before.Text.DifferencesTo(TShown(pane).Text)) changed += "  " + d.Text + "\n";
        return changed;
    }

    std::unique_ptr<TVfhSoCaDevicePane> Edited;
    std::unique_ptr<TVfhSoCaDevicePane> Other;
    std::unique_ptr<TDeviceRoadLine> Line;
};

// The families whose new pane reads on connecting, each a test of its own so
// that they run side by side.
std::vector<std::uint16_t> ReadingFamilies()
{
    std::vector<std::uint16_t> types;
    for (const std::uint16_t type : Offered)
        if (GetDeviceDescriptor(type).GetFlags() & DeviceFlagReadWhenDefault) types.push_back(type);
    return types;
}

class ConnectingOverEditsOfFamily : public ConnectingOverEdits, public ::testing::WithParamInterface<std::uint16_t> {};

TEST_P(ConnectingOverEditsOfFamily, AnEditedNewConfigurationIsNeverReplacedByTheReadOnConnecting)
{
    struct TCase {
        const char* Name;
        // The technician's edits (none: the pane is untouched).
        void (*Edit)(TRandomPaneConfiguration&, TSeededRandom&);
        // Whether the events the edits bring are handled before the connect.
        bool Settled;
        // Whether the edits were saved to a file first (which leaves nothing unsaved).
        bool Saved = false;
    };
    auto edit = [](TRandomPaneConfiguration& made, TSeededRandom& random) {
        made.Make(random, 40);
        made.Correct(random);
    };
    const TCase cases[] = {
        {"untouched", nullptr, true},
        {"edited", edit, true},
        {"edited, connected at once", edit, false},
        {"edited and saved", edit, true, true},
    };
    const std::uint16_t type = GetParam();
    TDevicePaneDescriptor entry;
    ASSERT_TRUE(TVfhSoDevicePaneFactory::Instance()->FindByDeviceType(type, entry)) << type;
    ASSERT_EQ(entry.Kind, vfhPaneKindPanel) << type;
    const std::string family = std::string(entry.Descriptor->GetModelName()) + " (type " + std::to_string(type) + ")";
    // The panel holds a configuration of its own, which no edit below
    // makes: a read would show.
    std::vector<std::uint8_t> held;
    Other = NewPane(type);
    {
        TSeededRandom random(type + 7000);
        TRandomPaneConfiguration other(Server, Renderer, *Other);
        for (int tries = 0; tries < 8 && held.empty(); ++tries) {
            other.Make(random);
            other.Correct(random);
            if (Other->ValidationMessages().empty()) {
                const TVfcByteDynArray image = TPaneImage::Of(*Other);
                held.assign(image.begin(), image.end());
            }
        }
    }
    Drop(Other);
    ASSERT_FALSE(held.empty()) << family << ": no configuration of the panel's own";
    Line = Steps().MakeLine(entry);
    ASSERT_NE(Line, nullptr) << family;
    for (const TCase& c : cases) {
        SCOPED_TRACE(family + ": " + c.Name);
        Line->PanelLine->Panel.SetImage(held);
        Edited = NewPane(type);
        if (c.Edit) {
            TRandomPaneConfiguration made(Server, Renderer, *Edited);
            TSeededRandom random(type);
            c.Edit(made, random);
        }
        if (c.Settled) Pump.PumpUntil([] { return false; }, std::chrono::milliseconds(50));
        if (c.Saved) {
            // The file is the technician's: the pane names it and holds nothing unsaved.
            VfcInTransaction(Server, [&] { Edited->Save(TVfhSoCaDevicePane::FilterConfiguration, "site.dlc"); });
            ASSERT_EQ(Edited->FileName(), "site.dlc");
        }
        ASSERT_EQ(Edited->HoldsUnsavedWork(), c.Edit != nullptr && !c.Saved);
        const TShown before(*Edited);
        ASSERT_EQ(Steps().Connect(*Edited, *Line), "");
        const bool read = Steps().Has(*Edited, TVfhSoCaDevicePane::StateHeldByDevice);
        EXPECT_EQ(read, !c.Edit) << "whether the panel was read";
        EXPECT_FALSE(Edited->Device()->Default) << "read, or the technician's: no longer at factory settings";
        if (c.Edit) {
            EXPECT_EQ(Changed(before, *Edited), "") << "the edits the connect replaced";
            EXPECT_EQ(Edited->HoldsUnsavedWork(), !c.Saved) << "the edits are still the technician's";
            if (c.Saved) {
                EXPECT_EQ(Edited->FileName(), "site.dlc");
            }
        } else {
            EXPECT_NE(Changed(before, *Edited), "") << "the panel's configuration shown";
            EXPECT_FALSE(Edited->HoldsUnsavedWork()) << "a read is no unsaved work";
        }
        Steps().Disconnect(*Edited);
        Drop();
    }
    Steps().Unplug(Line);
}

INSTANTIATE_TEST_SUITE_P(Families, ConnectingOverEditsOfFamily, ::testing::ValuesIn(ReadingFamilies()),
                         TOfferedTypeName());

// Every panel family that reads on connecting is tried above.
TEST_F(ConnectingOverEdits, EveryPanelFamilyThatReadsOnConnectingIsTried)
{
    const std::vector<std::uint16_t> tried = ReadingFamilies();
    std::set<std::uint16_t> families;
    for (const TDevicePaneDescriptor& entry :
         std::vector<TDevicePaneDescriptor>(TVfhSoDevicePaneFactory::Instance()->GetDescriptors()))
        if (entry.Kind == vfhPaneKindPanel && (entry.Descriptor->GetFlags() & DeviceFlagReadWhenDefault))
            families.insert(entry.Descriptor->GetTypeId());
    EXPECT_GE(families.size(), 10u);
    for (const std::uint16_t type : families)
        EXPECT_NE(std::find(tried.begin(), tried.end(), type), tried.end()) << type << " is not tried";
    for (const std::uint16_t type : tried) EXPECT_TRUE(families.count(type)) << type << " is no panel that reads";
}

} // namespace
} // namespace Vek::Testing
