// The Wendal image: its factory image, and the generator over models edited
// one way at a time.
#include "CaWendal/IO.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Frameworks/Core/Rtl/Exceptions.h"
#include "Native/Cordane/Application/CordaneFixture.h"
#include "Native/Wendal/Application/Wendal.h"

namespace Vek {
namespace {

using Testing::TPanelModel;
using TImage = std::vector<std::uint8_t>;
namespace W = VfhWendalImage;

// A new Wendal panel in a plain store, and the image the generator makes of it.
struct TWendalModel {
    TWendalModel() : M((RegisterWendalModel(), RegisterWendalIO(), false), &RegisterWendalMetadata)
    {
        Panel = M.InTransaction([&] { return TVfhWendal::Create(M.Client); });
    }
    TImage Generate()
    {
        TImage image(W::ImageSize);
        TVfhCaWendalIOMemorymapGenerator::Generate(M.Client, Panel, image);
        return image;
    }
    static TImage Factory()
    {
        RegisterWendalIO();
        const auto bytes = W::FactoryImage();
        return TImage(bytes.begin(), bytes.end());
    }
    static TImage At(const TImage& image, std::uint32_t offset, std::uint32_t count)
    {
        return TImage(image.begin() + offset, image.begin() + offset + count);
    }
    std::uint32_t Block(std::uint32_t k) const { return W::Map.Communicators.Record(k); }

    TPanelModel M;
    TVfhWendal* Panel = nullptr;
};

class WendalImage : public ::testing::Test, public TWendalModel {};

TEST_F(WendalImage, TheFactoryImageIsTheFamilysOwn)
{
    const TImage image = Factory();
    ASSERT_EQ(image.size(), 2728u);
    EXPECT_EQ(At(image, 0, 14),
              (TImage{0x13, 0x0E, 0x00, 0x00, 0x06, 0x00, 0x02, 0x0F, 0x12, 0x1E, 0x00, 0x05, 0x18, 0x00}));
    EXPECT_EQ(At(image, W::Map.Zones.Record(1), 3), (TImage{0x11, 0x3F, 0x00}));
    EXPECT_EQ(At(image, W::Map.Zones.Record(2), 3), (TImage{0x15, 0x3F, 0x00}));
    EXPECT_EQ(At(image, W::Map.Users.Record(19) + 8, 6), (TImage{0x03, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(At(image, 0xA26, 0xAA8 - 0xA26), TImage(0xAA8 - 0xA26, 0xFF));
    EXPECT_EQ(image[0xA25], 0x00);
    EXPECT_EQ(At(image, Block(2) + 0x192, 2), (TImage{0x5A, 0x0A}));
    // Not Delvan's.
    EXPECT_NE(image, TImage(VfhDelvanImage::BuildFactoryImage()));
}

TEST_F(WendalImage, ANewPanelWritesItsDefaultsOverTheFactoryImage)
{
    const TImage factory = Factory();
    const TImage image = Generate();
    EXPECT_EQ(image[W::Map.Zones.Record(1)] & 0x1F, 17);
    EXPECT_EQ(image[W::Map.Zones.Record(2)] & 0x1F, 21);
    EXPECT_EQ(image[W::Map.Zones.Record(3)] & 0x1F, 0);
    EXPECT_EQ(image[W::Map.Outputs.Record(1)] & 0x1F, 6);
    EXPECT_EQ(image[W::Map.Outputs.Record(3)] & 0x1F, 16);
    // Output 1 lists "Отсутствие сети 220В" only: bit 1 of its trouble word.
    EXPECT_EQ(At(image, W::Map.Outputs.Record(1) + 2, 2), (TImage{0x02, 0x00}));
    for (std::uint32_t n = 1; n <= 16; ++n) EXPECT_EQ(image[W::Map.Users.Record(n) + 8], 0) << n;
    EXPECT_EQ(At(image, W::Map.Users.Record(17) + 5, 3), (TImage{0x90, 0x51, 0x62}));
    EXPECT_EQ(At(image, W::Map.Users.Record(18) + 5, 3), (TImage{0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(At(image, Block(1), 64), TImage(64, 0xFF));
    EXPECT_EQ(image[0x0A] & 0x0E, 0);
    // The built-in module keeps its presence byte; block 2 and the Ethernet
    // settings stay the factory's.
    EXPECT_EQ(image[W::Map.GsmSlots.Record(1)], 0xFF);
    EXPECT_EQ(At(image, Block(2) + 0xAC, 418 - 0xAC), At(factory, Block(2) + 0xAC, 418 - 0xAC));
    EXPECT_EQ(At(image, W::Map.Ethernet.Offset, 100), At(factory, W::Map.Ethernet.Offset, 100));
    EXPECT_EQ(At(image, Block(1) + 0xB2, 2), (TImage{3, 0}));
}

// Each case edits a new panel one way and names the bytes it must give.
TEST_F(WendalImage, TheGeneratorWritesEachEditWhereThePanelReadsIt)
{
    struct TCase {
        const char* Name;
        std::function<void(TWendalModel&)> Edit;
        std::uint32_t Offset;
        TImage Expected;
    };
    auto zone = [](TWendalModel& t, std::int32_t id) { return t.M.ById<TVfhWendalZone>(id); };
    auto output = [](TWendalModel& t, std::int32_t id) { return t.M.ById<TVfhWendalOutput>(id); };
    const TCase cases[] = {
        {"zones all but 1 and 3",
         [&](TWendalModel& t) {
             t.M.InTransaction([&] { TVfhWendalZone::Create(t.M.Client, 4, 3, {}, t.Panel); });
             auto* o = output(t, 2);
             t.M.SetInt(o, "ReactionType", 0);
             t.M.SetInt(o, "ReactionZonesType", 2);
             t.M.InTransaction([&] {
                 t.M.Client->AddInstance(std::make_unique<TVfhWendalOutputReactionZone>(o, zone(t, 1)));
                 t.M.Client->AddInstance(std::make_unique<TVfhWendalOutputReactionZone>(o, zone(t, 3)));
             });
         },
         W::Map.Outputs.Record(2) + 3, {0xFA, 0xFF}},
        {"troubles 3 and 8 only",
         [&](TWendalModel& t) {
             auto* o = output(t, 2);
             t.M.SetInt(o, "ReactionTroublesType", 1);
             t.M.InTransaction([&] {
                 t.M.Client->AddInstance(std::make_unique<TVfhWendalOutputReactionTrouble>(o, 3));
                 t.M.Client->AddInstance(std::make_unique<TVfhWendalOutputReactionTrouble>(o, 8));
             });
         },
         W::Map.Outputs.Record(2) + 2, {0x01, 0x80}},
        {"GSM test period 90 min",
         [](TWendalModel& t) { t.Panel->TestPeriodGsm = MakeDuration(90, TVfcDurationUnits::Minutes); },
         W::Map.Communicators.Record(1) + 0xB2, {1, 30}},
        {"power check 1", [](TWendalModel& t) { t.Panel->PowerCheckMode = 1; }, 5, {0x02}},
        {"power check 2 keeps the factory bits", [](TWendalModel& t) { t.Panel->PowerCheckMode = 2; }, 5, {0x00}},
        {"disabled zone type", [&](TWendalModel& t) { t.M.SetInt(zone(t, 2), "ZoneType", 16); },
         W::Map.Zones.Record(2), {0x00}},
        {"four-digit code", [](TWendalModel& t) { t.M.ById<TVfhWendalUser>(19)->Code = "1234"; },
         W::Map.Users.Record(19) + 5, {0x00, 0x12, 0x34}},
        {"masked code", [](TWendalModel& t) { t.M.ById<TVfhWendalUser>(17)->Code = "******"; },
         W::Map.Users.Record(17) + 5, {0xFF, 0xFF, 0xFF}},
        {"indication keeps byte 1",
         [&](TWendalModel& t) { output(t, 3)->Duration = MakeDuration(5, TVfcDurationUnits::Seconds); },
         W::Map.Outputs.Record(3) + 1, {0x78}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TWendalModel t;
        c.Edit(t);
        const TImage image = t.Generate();
        EXPECT_EQ(At(image, c.Offset, std::uint32_t(c.Expected.size())), c.Expected);
    }
}

// A panel whose first module is gone writes its second into block 2 and bit
// 2, where a read looks for module 2.
TEST_F(WendalImage, AGsmModuleGoesToTheBlockOfItsNumber)
{
    const TImage factory = Factory();
    M.InTransaction([&] {
        M.Client->DeleteInstance(M.ById<TVfhWendalExpansionNorvath>(1));
        auto* second = TVfhWendalExpansion::Create<TVfhWendalExpansionNorvath>(M.Client, Panel, 2);
        second->Enabled = true;
        second->ServerName1 = "second";
        second->Serial = "00:01:02:03:04:05";
        M.Client->UpdateInstance(second);
    });
    const TImage image = Generate();
    EXPECT_EQ(image[0x0A] & 0x06, 0x04);
    EXPECT_EQ(At(image, Block(2) + 0x14C, 7), (TImage{'s', 'e', 'c', 'o', 'n', 'd', 0}));
    EXPECT_EQ(At(image, Block(1) + 0x14C, 32), At(factory, Block(1) + 0x14C, 32));
    EXPECT_EQ(At(image, W::Map.GsmSlots.Record(2), 6), (TImage{0x01, 0x01, 0x02, 0x03, 0x04, 0x05}));
}

TEST_F(WendalImage, NumbersBeyondTheImagesTablesAreRefused)
{
    M.InTransaction([&] { TVfhWendalZone::Create(M.Client, 4, 5, {}, Panel); });
    TImage image(W::ImageSize);
    EXPECT_THROW(TVfhCaWendalIOMemorymapGenerator::Generate(M.Client, Panel, image), EAssertionFailed);
    TImage shorter(100);
    EXPECT_THROW(TVfhCaWendalIOMemorymapGenerator::Generate(M.Client, Panel, shorter), EAssertionFailed);
}

} // namespace
} // namespace Vek
