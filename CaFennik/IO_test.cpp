// The Fennik memory image: what the generator writes for a model, what the
// parser makes of an image, and that the two agree.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>

#include "CaFennik/FennikImageFixture.h"
#include "CaFennik/FennikSample.h"
#include "Frameworks/Core/Rtl/Exceptions.h"
#include "Testing/WirelessImageTables.h"
#include "Testing/WirelessHandAdded.h"
#include "Testing/WirelessSpecialUsers.h"

namespace Vek::Testing {
namespace {

using namespace VfhFennikImage;
// The model refuses radio devices past the expansion table by this count.
static_assert(Expansions.Count == TVfhFennikTraits::ExpansionSlots);
// The model offers an alarm cancel a group exactly where the image keeps one.
static_assert(Layout.AlarmCancelTakesGroup == TVfhFennikTraits::AlarmCancelTakesGroup);

TImage Bytes(const TImage& image, std::uint32_t at, std::size_t count)
{
    return TImage(image.begin() + at, image.begin() + at + count);
}

TEST(FennikImage, ANewPanelGivesTheGoldenImage)
{
    TFennikImageModel m;
    const TImage image = m.Generate();
    ASSERT_EQ(image.size(), 2244u);
    EXPECT_EQ(image[0x008], 0x12);  // three hours in tens of minutes
    EXPECT_EQ(image[0x00A], 0x02);
    EXPECT_EQ(Bytes(image, 0x00E, 3), (TImage{0x21, 0x30, 0x46}));
    // Zone 2: corridor with forced arm and the alarms counter, group 1.
    EXPECT_EQ(Bytes(image, 0x032, 3), (TImage{0xA3, 0x00, 0x00}));
    EXPECT_EQ(image[0x6A5], 0x0D);  // SIM 1 on, GPRS on both
    EXPECT_EQ(image[0x6A7], 0x10);  // "Bell 110"
    EXPECT_EQ(Bytes(image, 0x842, 2), (TImage{0x20, 0x1C}));  // 120 hours
    EXPECT_EQ(Bytes(image, 0x844, 3), (TImage{0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(Bytes(image, 0x88F, 2), (TImage{0xE3, 0x04}));
    const TImage absentUser{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x33, 0x07, 0xFF, 0x00, 0x00, 0x00};
    EXPECT_EQ(Bytes(image, Users.Record(1), 15), absentUser);
    // The administrator: code 905162, in use, all rights, every group and output.
    EXPECT_EQ(Bytes(image, Users.Record(17), 15), (TImage{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x90, 0x51, 0x62, 0x01, 0x7F,
                                                          0x07, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(TVfhCaFennikIOMemorymapGenerator::FindFreeExpansionSlot(image), 0u);
    EXPECT_EQ(image, ReadFennikImageFile(FennikDataDir() / "new-model.bin"));
}

TEST(FennikImage, ARichModelComesBackByteForByte)
{
    TFennikImageModel m;
    m.BuildRich();
    ASSERT_EQ(m.M.Messages(), std::vector<std::string>{});
    const TImage first = m.Generate();
    EXPECT_EQ(first, ReadFennikImageFile(FennikDataDir() / "rich-model.bin"));
    TFennikImageModel other;
    other.ExpectReadBackTwice(first);
    ASSERT_EQ(other.All<TVfhFennikGroupsLinkage>().size(), 1u);

    auto* pentwick = other.Expansion<TVfhFennikExpansionSensorPentwick>(2);
    ASSERT_NE(pentwick, nullptr);
    EXPECT_EQ(pentwick->Serial, "00:08:8C:A1:B2:13");
    EXPECT_EQ(pentwick->Zone, other.Zone(4));
    auto* fob = other.Expansion<TVfhFennikExpansionPendant>(7);
    ASSERT_NE(fob, nullptr);
    EXPECT_EQ(other.Item<TVfhFennikExpansionPendantButton>(fob, 3)->ActionSource, other.OutputOf(pentwick, 2));
    EXPECT_EQ(other.Item<TVfhFennikExpansionPendantButton>(fob, 4)->ActionSource, other.Group(1));
    EXPECT_EQ(other.OutputOf(pentwick, 2)->ReactionTroublesType, vfhListOnlyListed);
    EXPECT_EQ(other.All<TVfhFennikOutputReactionTrouble>().size(), 2u);
    auto* siren = other.OutputOf(pentwick, 1);
    EXPECT_EQ(siren->Name, "Sirène");
    EXPECT_EQ(siren->ReactionZonesType, vfhListOnlyListed);
    EXPECT_EQ(other.User(3)->CardCode, "00A1B2C3D4");
    EXPECT_EQ(other.User(1)->PhoneNumber->Number, "79012345671");
    EXPECT_EQ(other.Panel->CommunicatorGsm->Sim1->Login, "abcdefghijklmnop");
    EXPECT_EQ(other.Panel->FirmwareUpdateUrl, "ftp://user:pw@host.example:2121/dir/fw.bin");
    EXPECT_EQ(other.Panel->ArmConfirmationOutput, other.OutputOf(pentwick, 2));
    EXPECT_EQ(other.Panel->EventsDelivery->AlarmProtocol, 1);
    EXPECT_EQ(other.Panel->EventsDelivery->NonAlarmProtocol, 2);

    // A new panel's image read into the rich model leaves a new panel.
    TFennikImageModel fresh;
    const TImage empty = fresh.Generate();
    m.Parse(empty);
    EXPECT_EQ(m.Generate(), empty);
    EXPECT_TRUE(m.All<TVfhFennikExpansionSensorWireless>().empty());
    EXPECT_TRUE(m.All<TVfhFennikOutput>().empty());
}

TEST(FennikImage, APanelFilledToItsLimitsComesBackByteForByte)
{
    TFennikImageModel m;
    m.InTransaction([&] { FennikSample::Fill(m.Client, m.Panel); });
    EXPECT_EQ(m.M.Messages(), std::vector<std::string>{});
    const TImage first = m.Generate();
    EXPECT_EQ(TVfhCaFennikIOMemorymapGenerator::FindFreeExpansionSlot(first), 29u);
    TFennikImageModel other;
    other.Parse(first);
    EXPECT_EQ(other.All<TVfhFennikExpansionPendant>().size(), 16u);
    EXPECT_EQ(other.All<TVfhFennikOutput>().size(), 7u);
    EXPECT_EQ(other.All<TVfhFennikUser>().size(), 21u);
    EXPECT_EQ(other.Generate(), first);
}

TEST(FennikImage, OutputsKeypadsAndTimesLieWhereTheDeviceKeepsThem)
{
    TFennikImageModel m;
    // Four key fobs before two keypads: the keypads still take slots 0 and 1.
    for (std::int32_t id = 1; id <= 4; ++id) m.NewExpansion<TVfhFennikExpansionPendant>(id, 131);
    m.NewExpansion<TVfhFennikExpansionKeyboardMildrew>(2);
    m.NewExpansion<TVfhFennikExpansionKeyboardCorvand>(1);
    auto* sensor = m.NewExpansion<TVfhFennikExpansionSensorPentwick>(2, 140);
    auto* generic = m.NewExpansion<TVfhFennikExpansionSensorGeneric>(1, 132);
    auto* output = m.OutputOf(sensor, 3);
    m.InTransaction([&] {
        output->Name = "Клапан-2";
        output->SetReactionType(m.Client, 13);
        m.Client->UpdateInstance(output);
        // A sensor left without a zone is written with none, not as zone 1.
        generic->Zone = nullptr;
        m.Client->UpdateInstance(generic);
        auto* user = TVfhFennikUser::Create(m.Client, m.Panel, 2);
        user->Code = "4321";
        user->CardCode = "abcdef0123";
        m.Client->UpdateInstance(user);
        auto* callback = m.Client->AddInstance(
            TVfhNativeDeviceItem::Create<TVfhFennikPhoneNumberCallback>(m.Client, 2, m.Panel));
        callback->Number = "+79011112233";
        callback->CallType = 0;
        m.Client->UpdateInstance(callback);
    });
    const TImage image = m.Generate();
    EXPECT_EQ(image[Expansions.Record(1) + 1], 146);
    EXPECT_EQ(image[Expansions.Record(2) + 1], 143);
    EXPECT_EQ(image[Expansions.Record(2)], 1);
    EXPECT_EQ(image[0x061] & 0x1F, 17);  // output 6: "Клапан"
    EXPECT_EQ(Bytes(image, 0x290, 9), (TImage{0xCA, 0xEB, 0xE0, 0xEF, 0xE0, 0xED, 0x2D, 0x32, 0x00}));
    EXPECT_EQ(image[0x5DA], 5);
    EXPECT_EQ(image[GenericSensors.Record(1)], SensorRecord::NoZone);
    EXPECT_EQ(Bytes(image, Users.Record(2), 8), (TImage{0xAB, 0xCD, 0xEF, 0x01, 0x23, 0x43, 0x21, 0xFF}));
    // The last ten digits; byte 5 keeps its high F with the service call code.
    EXPECT_EQ(Bytes(image, 0x681 + 6, 6), (TImage{0x90, 0x11, 0x11, 0x22, 0x33, 0xF2}));

    // Read back, the sensor has no zone.
    TFennikImageModel other;
    other.Parse(image);
    EXPECT_EQ(other.Expansion<TVfhFennikExpansionSensorGeneric>(1)->Zone, nullptr);
    EXPECT_EQ(other.User(2)->CardCode, "ABCDEF0123");

    for (auto [minutes, stored] : {std::pair{15, 2}, {25, 2}, {35, 4}}) {
        m.InTransaction([&, minutes = minutes] {
            m.Panel->SystemEventCounterResetTime = MakeDuration(std::uint16_t(minutes), TVfcDurationUnits::Minutes);
            m.Client->UpdateInstance(m.Panel);
        });
        EXPECT_EQ(m.Generate()[0x008], stored) << minutes;
    }
}

// Every code table, written and read back.
TEST(FennikImage, ZoneReactionTroubleCallAndPowerCodesGoBothWays)
{
    const std::pair<int, int> reactions[] = {{0, 13}, {1, 0}, {2, 1},   {3, 2},   {4, 3},   {5, 4},  {6, 5},  {7, 6},
                                             {8, 7},  {9, 8}, {10, 9}, {11, 11}, {12, 10}, {13, 17}, {14, 31}};
    ExpectCodeTablesBothWays<TFennikImageModel, TVfhFennikTraits>(
        Layout,
        [](TFennikImageModel& m) {
            auto* sensor = m.Expansion<TVfhFennikExpansionSensorPentwick>(1);
            if (!sensor) sensor = m.NewExpansion<TVfhFennikExpansionSensorPentwick>(1, 140);
            return m.OutputOf(sensor, 2);
        },
        reactions);
}

TEST(FennikImage, TheParserReadsWhatTheDeviceWrote)
{
    TFennikImageModel source;
    auto* sensor = source.NewExpansion<TVfhFennikExpansionSensorPentwick>(1, 140);
    source.InTransaction([&] {
        source.OutputOf(sensor, 1)->SetReactionType(source.Client, 2);
        source.OutputOf(sensor, 2)->SetReactionType(source.Client, 7);
    });
    TImage image = source.Generate();
    image[Outputs.Record(1) + 2] = 0x01;  // groups: bit 0 is every group
    image[Outputs.Record(1) + 3] = 0xFE;  // zones 2 to 8
    image[Outputs.Record(2) + 2] = 0xFF;
    image[Outputs.Record(2) + 3] = 0xFF;  // every trouble
    image[0x88F] = 0x62;
    image[0x890] = 0x03;  // 866
    std::fill_n(image.begin() + 0x7C1, 128, 0);
    image[0x84C] = 0x0A;  // outputs 2 and 4: the lowest wins
    image[0x845] = 1;
    image[Zones.Record(3)] = 16;  // "Без задержки", read only
    image[Zones.Record(4)] = 0;   // no zone
    std::copy_n(Bytes(image, Users.Record(17), 15).begin(), 15, image.begin() + Users.Record(5));
    image[Users.Record(5) + 11] = 0x02;  // a group mask without the one group

    TFennikImageModel m;
    m.Parse(image);
    auto* output = m.OutputOf(m.Expansion<TVfhFennikExpansionSensorPentwick>(1), 1);
    EXPECT_EQ(output->ReactionGroupsType, vfhListAll);
    EXPECT_EQ(output->ReactionZonesType, vfhListOnlyListed);
    std::vector<std::int32_t> zones;
    for (auto* r : m.All<TVfhFennikOutputReactionZone>()) zones.push_back(r->Zone->Id);
    std::sort(zones.begin(), zones.end());
    EXPECT_EQ(zones, (std::vector<std::int32_t>{2, 3, 5, 6, 7, 8}));  // zone 4 is gone
    auto* troubles = m.OutputOf(m.Expansion<TVfhFennikExpansionSensorPentwick>(1), 2);
    // "Все" as the editors make it: no record under it, which would compare
    // and save as another list.
    EXPECT_EQ(troubles->ReactionTroublesType, vfhListAll);
    for (auto* r : m.All<TVfhFennikOutputReactionTrouble>()) EXPECT_NE(r->Output, troubles) << int(r->TroubleType);
    EXPECT_EQ(m.Panel->CodePage, 1);
    EXPECT_EQ(m.Panel->FirmwareUpdateUrl, "ftp://");
    EXPECT_EQ(m.Panel->ArmConfirmationOutput, m.OutputOf(m.Expansion<TVfhFennikExpansionSensorPentwick>(1), 2));
    EXPECT_EQ(m.Panel->ArmGroupByCall, m.Group(1));
    EXPECT_EQ(m.Zone(3)->ZoneType, 12);
    EXPECT_EQ(m.Zone(4), nullptr);
    ASSERT_NE(m.User(5), nullptr);
    EXPECT_EQ(m.User(5)->GroupsControlType, vfhListOnlyListed);
    EXPECT_TRUE(m.All<TVfhFennikUserGroupControl>().empty());

    // No bit in the arm-confirmation mask is no output, whatever the model had.
    std::fill_n(image.begin() + 0x84C, 3, 0);
    m.Parse(image);
    EXPECT_EQ(m.Panel->ArmConfirmationOutput, nullptr);
}

// Device bytes are untrusted: what the model cannot hold is refused, skipped
// or mended, and the read goes on.
TEST(FennikImage, TheParserRefusesOtherSizesAndSkipsWhatTheModelCannotHold)
{
    TFennikImageModel m;
    m.BuildRich();
    const TImage rich = m.Generate();
    for (std::size_t size : {std::size_t(0), std::size_t(2243), std::size_t(2245), std::size_t(12334)}) {
        TImage wrong(size, 0x5A);
        try {
            m.Parse(wrong);
            ADD_FAILURE() << size;
        } catch (const Exception& e) {
            EXPECT_STREQ(e.what(), "Невозможно выполнить команду");
        }
        EXPECT_EQ(m.Generate(), rich) << size;
    }

    TImage image = rich;
    // A fob numbered 17 (its record would lie past the table) and a keypad 3.
    const std::uint32_t free = TVfhCaFennikIOMemorymapGenerator::FindFreeExpansionSlot(image);
    ASSERT_LT(free + 1, Expansions.Count);
    image[Expansions.Record(free + 1)] = 16;
    image[Expansions.Record(free + 1) + 1] = 131;
    image[Expansions.Record(free + 2)] = 2;
    image[Expansions.Record(free + 2) + 1] = 143;
    image[Zones.Record(2) + 2] = 5;  // a group the panel lacks
    // The zone of sensor 2 (zone 4) turns code 0.
    image[Zones.Record(4)] = 0;
    image[Keypads.Record(1) + 1] = 2;  // keypad 1 serves a group the panel lacks

    TFennikImageModel other;
    other.Parse(image);
    EXPECT_EQ(other.All<TVfhFennikExpansionPendant>().size(), 2u);
    EXPECT_EQ(other.All<TVfhFennikExpansionKeyboardCorvand>().size() +
                  other.All<TVfhFennikExpansionKeyboardMildrew>().size(),
              2u);
    EXPECT_EQ(other.Zone(2)->Group, other.Group(1));
    EXPECT_EQ(other.Zone(4), nullptr);
    EXPECT_EQ(other.Expansion<TVfhFennikExpansionSensorPentwick>(2)->Zone, nullptr);
    EXPECT_EQ(other.Expansion<TVfhFennikExpansionKeyboardCorvand>(1)->Group, nullptr);
    // Read into the model that held zone 4 with its sensor: the same.
    m.Parse(image);
    EXPECT_EQ(m.Zone(4), nullptr);
    EXPECT_EQ(m.Expansion<TVfhFennikExpansionSensorPentwick>(2)->Zone, nullptr);
}

TEST(FennikImage, NumbersOutsideTheirTablesAreRefusedBeforeAnythingIsWritten)
{
    auto refused = [](auto&& make) {
        TFennikImageModel m;
        make(m);
        TImage image(ImageSize, 0x5A);
        EXPECT_THROW(TVfhCaFennikIOMemorymapGenerator::Generate(m.Client, m.Panel, image), EAssertionFailed);
        EXPECT_EQ(image, TImage(ImageSize, 0x5A));
    };
    refused([](TFennikImageModel& m) { m.NewExpansion<TVfhFennikExpansionPendant>(17, 131); });
    refused([](TFennikImageModel& m) { m.NewExpansion<TVfhFennikExpansionKeyboardMildrew>(3); });
    refused([](TFennikImageModel& m) { m.NewExpansion<TVfhFennikExpansionSensorGeneric>(9, 132); });
    refused([](TFennikImageModel& m) {
        m.InTransaction([&] { TVfhFennikGroup::Create(m.Client, m.Panel, 2); });
    });
    refused([](TFennikImageModel& m) {
        m.InTransaction([&] {
            m.Client->AddInstance(TVfhNativeDeviceItem::Create<TVfhFennikPhoneNumberGsm>(m.Client, 9, m.Panel));
        });
    });
}

TEST(FennikImage, SpecialUsersComeBackAsWrittenAndAMissingOneAsNew)
{
    ExpectSpecialUsersComeBackAsWritten<TFennikImageModel, TVfhFennikTraits>();
}

TEST(FennikImage, OrdinaryUsersComeBackWithTheirNamesAndPhones)
{
    ExpectOrdinaryUsersComeBackWithTheirNamesAndPhones<TFennikImageModel, TVfhFennikTraits>();
}

TEST(FennikImage, EveryUserShowsWhatTheWriteGivesOnEveryCodePage)
{
    ExpectEveryUserShownAsTheWriteGivesIt<TFennikImageModel, TVfhFennikTraits>();
}

TEST(FennikImage, SpecialUsersNamedInAnotherCodePageReadAsTheirCaptions)
{
    ExpectSpecialUsersNamedInAnotherPageReadAsTheirCaptions<TFennikImageModel, TVfhFennikTraits>();
}

TEST(FennikImage, RadioDevicesAddedByHandReadBackAsTheyShow)
{
    ExpectHandAddedRadioDevicesReadAsShown<TFennikImageModel, TVfhFennikTraits>();
}

// The panel keeps one panic and one fire switch for every keypad with those
// buttons: switching one keypad's switches every such keypad's, a keypad
// enrolled later takes the panel's, and a read shows on each what the panel
// holds. Two keypads that disagreed came back alike from the panel.
TEST(FennikImage, KeypadsShareThePanelsPanicAndFireSwitches)
{
    TFennikImageModel m;
    auto* first = m.NewExpansion<TVfhFennikExpansionKeyboardCorvand>(1);
    auto* second = m.NewExpansion<TVfhFennikExpansionKeyboardCorvand>(2);
    m.InTransaction([&] {
        TVfcMetadataAttribute* panic = m.Client->Catalogue().GetMetadata(second)->GetAttributeByName("ButtonPanicEnabled");
        TVfcDataContainer off = panic->EmptyValue();
        off = TVfcDataAccessorBoolean::FromValue(false);
        panic->SetValue(m.Client, second, off);
    });
    EXPECT_FALSE(first->ButtonPanicEnabled);
    EXPECT_FALSE(second->ButtonPanicEnabled);
    EXPECT_TRUE(first->ButtonFireEnabled);
    // The panel holds two keypads: the first replaced by a new one.
    m.InTransaction([&] { m.Client->DeleteInstance(first); });
    auto* again = m.NewExpansion<TVfhFennikExpansionKeyboardCorvand>(1);
    EXPECT_FALSE(again->ButtonPanicEnabled);
    EXPECT_TRUE(again->ButtonFireEnabled);

    TFennikImageModel back;
    back.Parse(m.Generate());
    int keypads = 0;
    for (TObject* o : back.Client->GetInstances(TVfhFennikExpansionKeyboardCorvand::StaticClassInfo())) {
        auto* keypad = static_cast<TVfhFennikExpansionKeyboardCorvand*>(o);
        ++keypads;
        EXPECT_FALSE(keypad->ButtonPanicEnabled) << keypad->Id;
        EXPECT_TRUE(keypad->ButtonFireEnabled) << keypad->Id;
    }
    EXPECT_EQ(keypads, 2);
}

} // namespace
} // namespace Vek::Testing
