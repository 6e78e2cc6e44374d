// The Gravet memory image: what the generator writes for a model, what the
// parser makes of an image, and that the two agree.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "CaGravet/GravetImageFixture.h"
#include "CaGravet/GravetSample.h"
#include "Frameworks/Core/Rtl/Exceptions.h"
#include "Testing/WirelessImageGroups.h"
#include "Testing/WirelessImageTables.h"
#include "Testing/WirelessHandAdded.h"
#include "Testing/WirelessSpecialUsers.h"

namespace Vek::Testing {
namespace {

using namespace VfhGravetImage;
// The model refuses radio devices past the expansion table by this count.
static_assert(Expansions.Count == TVfhGravetTraits::ExpansionSlots);
// The model offers an alarm cancel a group exactly where the image keeps one.
static_assert(Layout.AlarmCancelTakesGroup == TVfhGravetTraits::AlarmCancelTakesGroup);

// Copies count bytes starting at offset at. Nothing checks the range, so a caller must keep at +
// count within the image.
TImage Bytes(const TImage& image, std::uint32_t at, std::size_t count)
{
    return TImage(image.begin() + at, image.begin() + at + count);
}

// The offsets here are mostly plain numbers rather than taken from the layout, so a region that
// moves in the layout fails here even though the generator and the parser would still agree with
// each other.
TEST(GravetImage, ANewPanelGivesTheGoldenImage)
{
    TGravetImageModel m;
    const TImage image = m.Generate();
    ASSERT_EQ(image.size(), 3685u);
    // The LED output 48: arm confirmation, 10 s, every group.
    EXPECT_EQ(Bytes(image, 342, 5), (TImage{0x08, 0x0A, 0xFF, 0x00, 0x00}));
    // Output 48's name lies at 1085 + 47 * 20 = 2025, a zero ending it because it is shorter than
    // its 20 bytes.
    EXPECT_EQ(Bytes(image, 2025, 4), (TImage{'L', 'E', 'D', 0}));
    EXPECT_EQ(image[8], 0x12);
    // The account is stored high byte first: 1234 is 0x04D2, giving 04 D2. The code page further
    // down is stored the other way round.
    EXPECT_EQ(Bytes(image, 95, 2), (TImage{0x04, 0xD2}));  // group 1's account 1234
    EXPECT_EQ(image[3142], 0x05);
    EXPECT_EQ(image[3144], 0x10);
    EXPECT_EQ(image[3146], 0x10);
    EXPECT_EQ(Bytes(image, 3148, 2), (TImage{0x03, 0x00}));
    EXPECT_EQ(Bytes(image, 3557, 3), (TImage{0xFF, 0xFF, 0xFF}));
    // The code page, low byte first: E3 04 is 0x04E3, that is 1251.
    EXPECT_EQ(Bytes(image, 3635, 2), (TImage{0xE3, 0x04}));
    // A free slot has FF in its number, type and three serial bytes, but zeros in the two firmware
    // version bytes. FindFreeExpansionSlot looks at the type and the serial only.
    for (std::uint32_t slot = 1; slot <= Expansions.Count; ++slot)
        EXPECT_EQ(Bytes(image, Expansions.Record(slot), 7), (TImage{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0}));
    // User 1 of a new panel equals the layout's user template: five card bytes, three code bytes,
    // the in-use byte, two bytes of rights, the groups and six bytes of outputs.
    EXPECT_EQ(Bytes(image, Users.Record(1), 18),
              (TImage{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x33, 0x07, 0xFF, 0, 0, 0, 0, 0, 0}));
    // The whole image is compared last. The checks above name the field that differs, while this
    // one catches a change in any byte they don't look at.
    EXPECT_EQ(image, ReadGravetImageFile(GravetDataDir() / "new-model.bin"));
}

// Goes from model to image to a second model and back, then checks single values in the second
// model. Equal bytes alone would not show a value that the generator and the parser both lose.
TEST(GravetImage, ARichModelComesBackByteForByte)
{
    TGravetImageModel m;
    m.BuildRich();
    ASSERT_EQ(m.M.Messages(), std::vector<std::string>{});
    const TImage first = m.Generate();
    EXPECT_EQ(first, ReadGravetImageFile(GravetDataDir() / "rich-model.bin"));
    TGravetImageModel other;
    other.ExpectReadBackTwice(first);

    auto* pentwick = other.Expansion<TVfhGravetExpansionSensorPentwick>(2);
    ASSERT_NE(pentwick, nullptr);
    EXPECT_EQ(pentwick->Zone, other.Zone(4));
    auto* fob = other.Expansion<TVfhGravetExpansionPendant>(7);
    ASSERT_NE(fob, nullptr);
    EXPECT_EQ(other.Item<TVfhGravetExpansionPendantButton>(fob, 3)->ActionSource, other.OutputOf(pentwick, 2));
    // "Отмена тревоги" keeps its group.
    EXPECT_EQ(other.Item<TVfhGravetExpansionPendantButton>(fob, 4)->ActionSource, other.Group(2));
    EXPECT_EQ(other.Zone(9)->Name, "Portail d'entrepôt 9");
    EXPECT_EQ(other.Group(2)->Account, 4321);
    EXPECT_EQ(other.OutputOf(other.Panel, 48)->ReactionType, 15);
    // The first octet sits in the lowest byte of the number. As the field is written low byte
    // first, the image holds the octets in their usual reading order.
    EXPECT_EQ(other.Expansion<TVfhGravetExpansionVesprin>(1)->IPAddress, 0x0A01A8C0);
    EXPECT_EQ(other.Expansion<TVfhGravetExpansionKeyboardCorvand>(1)->GroupsAssignmentType, vfhListOnlyListed);
    // Five card bytes always come back as ten hexadecimal digits, so the leading 00 must survive.
    EXPECT_EQ(other.User(3)->CardCode, "00A1B2C3D4");
    EXPECT_TRUE(other.User(1)->AllowRCOutputManagement);  // byte 10 is always 07
    EXPECT_EQ(other.Panel->ArmGroupByCall, other.Group(2));
    EXPECT_EQ(other.Panel->FirmwareUpdateUrl, "ftp://user:pw@host.example:2121/dir/fw.bin");

    // A new panel's image read into the rich model leaves a new panel.
    TGravetImageModel fresh;
    const TImage empty = fresh.Generate();
    // Parsing must also remove what the image lacks. The devices go because their slots are free,
    // and group 2 goes because its record and name are blank and no zone is in it.
    m.Parse(empty);
    EXPECT_EQ(m.Generate(), empty);
    EXPECT_TRUE(m.All<TVfhGravetExpansionSensorPentwick>().empty());
    EXPECT_EQ(m.Group(2), nullptr);
}

TEST(GravetImage, APanelFilledToItsLimitsComesBackByteForByte)
{
    TGravetImageModel m;
    m.InTransaction([&] { GravetSample::Fill(m.Client, m.Panel); });
    EXPECT_EQ(m.M.Messages(), std::vector<std::string>{});
    const TImage first = m.Generate();
    // Slots are counted from 0, so 0 to 36 are real and 37 means the table is full.
    EXPECT_EQ(TVfhCaGravetIOMemorymapGenerator::FindFreeExpansionSlot(first), 37u);
    TGravetImageModel other;
    other.Parse(first);
    EXPECT_EQ(other.All<TVfhGravetExpansionPendant>().size(), 16u);
    EXPECT_EQ(other.All<TVfhGravetOutput>().size(), 10u);  // 3 + 3 + 2 on sensors, 1 on sensor 8, the LED
    EXPECT_EQ(other.All<TVfhGravetUser>().size(), 21u);
    EXPECT_EQ(other.Generate(), first);
}

TEST(GravetImage, RecordsLieWhereTheDeviceKeepsThem)
{
    TGravetImageModel m;
    // The devices are created in a mixed order, and keypad 2 before keypad 1, so that the slots
    // checked below show the generator's own ordering and not the order of creation.
    auto* corvand = m.NewExpansion<TVfhGravetExpansionKeyboardCorvand>(2);
    m.NewExpansion<TVfhGravetExpansionPendant>(1, 131);
    m.NewExpansion<TVfhGravetExpansionVesprin>(1);
    m.NewExpansion<TVfhGravetExpansionTavrik>(1);
    m.NewExpansion<TVfhGravetExpansionKeyboardMildrew>(1);
    auto* generic = m.NewExpansion<TVfhGravetExpansionSensorGeneric>(1, 132);
    auto* fob = m.Expansion<TVfhGravetExpansionPendant>(1);
    m.InTransaction([&] {
        auto* c = m.Client;
        corvand->Serial = "00:08:92:A1:B2:C3";
        corvand->FirmwareVersion = 0x0105;
        c->UpdateInstance(corvand);
        generic->Zone = nullptr;
        c->UpdateInstance(generic);
        auto* cancel = m.Item<TVfhGravetExpansionPendantButton>(fob, 2);
        cancel->SetAction(c, 9);
        cancel->ActionSource = nullptr;
        c->UpdateInstance(cancel);
        auto* user = TVfhGravetUser::Create(c, m.Panel, 2, "Двадцать символов ро");
        user->Code = "";
        user->CardCode = "abcdef0123";
        user->AllowRCArm = false;
        c->UpdateInstance(user);
        auto* gsm = c->AddInstance(TVfhNativeDeviceItem::Create<TVfhGravetPhoneNumberGsm>(c, 1, m.Panel));
        gsm->Number = "+79011112233";
        c->UpdateInstance(gsm);
        // Zone type 22 has no code in the image. It is written as 0, which the parser takes for no
        // zone at all, so zone 5 is lost on the way back.
        m.Zone(5)->SetZoneType(c, 22);
        auto* troubles = m.OutputOf(m.Panel, 48);
        troubles->SetReactionType(c, 7);
        troubles->SetReactionTroublesType(c, vfhListOnlyListed);
        c->AddInstance(std::make_unique<TVfhGravetOutputReactionTrouble>(troubles, std::uint8_t(6)));
    });
    const TImage image = m.Generate();
    // Keypads, then the repeater, the module, the sensor and the key fob.
    EXPECT_EQ(Bytes(image, Expansions.Record(1), 7), (TImage{0x00, 143, 0xFF, 0xFF, 0xFF, 0, 0}));
    // Keypad 2 is stored as number 1, counting from 0. Then come its type, the last three bytes of
    // the serial and the firmware version, high byte first: 0x0105 gives 01 05.
    EXPECT_EQ(Bytes(image, Expansions.Record(2), 7), (TImage{0x01, 0x92, 0xA1, 0xB2, 0xC3, 0x01, 0x05}));
    EXPECT_EQ(image[Expansions.Record(3) + 1], 139);
    EXPECT_EQ(image[Expansions.Record(4) + 1], 150);
    EXPECT_EQ(image[Expansions.Record(5) + 1], 132);
    EXPECT_EQ(image[Expansions.Record(6) + 1], 131);
    EXPECT_EQ(image[GenericSensors.Record(1)], SensorRecord::NoZone);
    // A button takes two bytes, action then source, so button 2 begins at offset 2 of the key
    // fob's record. Action 9 without a group stores FF as its source.
    EXPECT_EQ(Bytes(image, Fobs.Record(1) + 2, 2), (TImage{9, 0xFF}));
    // The empty code is stored as FF FF FF, the in-use byte is 1, and the rights byte that a new
    // panel's user 1 has as 33 is 00 here. The last byte stays 07 although AllowRCArm was cleared.
    EXPECT_EQ(Bytes(image, Users.Record(2), 11),
              (TImage{0xAB, 0xCD, 0xEF, 0x01, 0x23, 0xFF, 0xFF, 0xFF, 0x01, 0x00, 0x07}));
    EXPECT_EQ(image[UserNames.Record(2) + 19], 0xEE);  // twenty characters, no terminator
    // Digits are packed two to a byte, the first in the high half, and the plus sign is dropped.
    // Eleven digits leave half a byte over, which is filled with F, and the unused bytes are FF.
    EXPECT_EQ(Bytes(image, 2970, 8), (TImage{0x79, 0x01, 0x11, 0x12, 0x23, 0x3F, 0xFF, 0xFF}));
    EXPECT_EQ(image[Zones.Record(5)] & 0x1F, 0);
    // The troubles set takes bytes 2 and 3 of the output record, where other reactions keep the
    // groups and the first zones byte. These bytes can only be read together with the reaction
    // code.
    EXPECT_EQ(Bytes(image, 342 + 2, 2), (TImage{0x01, 0x00}));  // trouble 6 is bit 0

    TGravetImageModel other;
    other.Parse(image);
    EXPECT_EQ(other.User(2)->Code, "");
    EXPECT_EQ(other.User(2)->CardCode, "ABCDEF0123");
    // The cleared right isn't carried by the image: it comes back set, because byte 10 is written
    // as 07 whatever the model holds.
    EXPECT_TRUE(other.User(2)->AllowRCArm);
    EXPECT_EQ(other.Expansion<TVfhGravetExpansionSensorGeneric>(1)->Zone, nullptr);
    EXPECT_EQ(other.Zone(5), nullptr);  // "Пожарная автоматическая" has no code
    EXPECT_EQ(other.Item<TVfhGravetExpansionPendantButton>(other.Expansion<TVfhGravetExpansionPendant>(1), 2)
                  ->ActionSource,
              nullptr);

    // The time is stored in tens of minutes and a half goes to the even neighbour: 25 gives 2.5
    // and so 2, 35 gives 3.5 and so 4. Rounding halves up would store 3 for the first.
    for (auto [minutes, stored] : {std::pair{25, 2}, {35, 4}}) {
        m.InTransaction([&, minutes = minutes] {
            m.Panel->SystemEventCounterResetTime = MakeDuration(std::uint16_t(minutes), TVfcDurationUnits::Minutes);
            m.Client->UpdateInstance(m.Panel);
        });
        EXPECT_EQ(m.Generate()[8], stored) << minutes;
    }
}

TEST(GravetImage, TheParserReadsWhatTheDeviceWrote)
{
    TGravetImageModel source;
    source.BuildRich();
    TImage image = source.Generate();
    // A repeater numbered 3 in a free slot; the Corvand keypad turns Mildrew.
    const std::uint32_t free = TVfhCaGravetIOMemorymapGenerator::FindFreeExpansionSlot(image);
    // FindFreeExpansionSlot counts from 0 and Record from 1, hence free + 1. The number byte also
    // counts from 0, so 2 stands for repeater 3.
    image[Expansions.Record(free + 1)] = 2;
    image[Expansions.Record(free + 1) + 1] = 0x8B;
    // Only the type byte changes and the number stays. The parser has to replace the Corvand
    // keypad by a Mildrew one instead of updating it.
    image[Expansions.Record(1) + 1] = 143;
    // Output 5 is the second output of sensor 2, as each sensor has three numbers: (2 - 1) * 3 + 2
    // = 5.
    image[Outputs.Record(5) + 2] = 0xFF;
    image[Outputs.Record(5) + 3] = 0xFF;  // every trouble
    std::fill_n(image.begin() + 3426, 128, 0);
    image[3635] = 0x62;
    image[3636] = 0x03;  // 866

    TGravetImageModel m;
    m.BuildRich();
    ASSERT_NE(m.Expansion<TVfhGravetExpansionKeyboardCorvand>(1), nullptr);
    m.Parse(image);
    EXPECT_NE(m.Expansion<TVfhGravetExpansionTavrik>(3), nullptr);
    EXPECT_EQ(m.Expansion<TVfhGravetExpansionKeyboardCorvand>(1), nullptr);
    EXPECT_NE(m.Expansion<TVfhGravetExpansionKeyboardMildrew>(1), nullptr);
    auto* troubles = m.OutputOf(m.Expansion<TVfhGravetExpansionSensorPentwick>(2), 2);
    // "Все" as the editors make it: no record under it, which would compare
    // and save as another list.
    EXPECT_EQ(troubles->ReactionTroublesType, vfhListAll);
    for (auto* r : m.All<TVfhGravetOutputReactionTrouble>()) EXPECT_NE(r->Output, troubles) << int(r->TroubleType);
    EXPECT_EQ(m.Panel->FirmwareUpdateUrl, "ftp://");
    EXPECT_EQ(m.Panel->CodePage, 1);

    // Every zone code 0: no zones, and group 2 goes with them once its
    // record and name are blank; group 1 stays whatever it holds.
    for (std::uint32_t n = 1; n <= Zones.Count; ++n) image[Zones.Record(n)] = 0;
    m.Parse(image);
    EXPECT_TRUE(m.All<TVfhGravetZone>().empty());
    // Without zones, group 2 still stays, because its record and name in the image are not blank
    // yet.
    EXPECT_NE(m.Group(2), nullptr);
    // Group 1 is blanked as well, to show that it stays even with nothing to hold it.
    for (std::uint32_t n : {1u, 2u}) {
        std::fill_n(image.begin() + Groups.Record(n), Groups.RecordSize, 0);
        std::fill_n(image.begin() + GroupNames.Record(n), GroupNames.RecordSize, 0);
    }
    m.Parse(image);
    EXPECT_EQ(m.Group(2), nullptr);
    EXPECT_NE(m.Group(1), nullptr);
    EXPECT_EQ(m.Expansion<TVfhGravetExpansionSensorPentwick>(2)->Zone, nullptr);
}

TEST(GravetImage, AGroupWithoutZonesComesBackWithWhatNamesIt)
{
    ExpectAGroupWithoutZonesReadWhole<TGravetImageModel, TVfhGravetTraits>(Groups, GroupNames, 2);
}

// A wrong size stops the whole parse, whereas a bad value in an image of the right size costs only
// that value and the rest is still read.
TEST(GravetImage, TheParserRefusesOtherSizesAndSkipsWhatTheModelCannotHold)
{
    TGravetImageModel m;
    m.BuildRich();
    const TImage rich = m.Generate();
    for (std::size_t size : {std::size_t(0), std::size_t(3684), std::size_t(3686), std::size_t(2244)}) {
        TImage wrong(size, 0x5A);
        try {
            m.Parse(wrong);
            ADD_FAILURE() << size;
        } catch (const Exception& e) {
            EXPECT_STREQ(e.what(), "Невозможно выполнить команду");
        }
        // Generating again shows that the refusal came before the store was touched.
        EXPECT_EQ(m.Generate(), rich) << size;
    }
    TImage image = rich;
    const std::uint32_t free = TVfhCaGravetIOMemorymapGenerator::FindFreeExpansionSlot(image);
    image[Expansions.Record(free + 1)] = 16;  // key fob 17: its record would lie past the table
    image[Expansions.Record(free + 1) + 1] = 131;
    // Byte 2 of a zone record is its group. The zone is kept and falls back to group 1, unlike the
    // key fob above, which is skipped.
    image[Zones.Record(2) + 2] = 5;  // a group the panel lacks
    TGravetImageModel other;
    other.Parse(image);
    EXPECT_EQ(other.All<TVfhGravetExpansionPendant>().size(), 2u);
    EXPECT_EQ(other.Zone(2)->Group, other.Group(1));
}

TEST(GravetImage, NumbersOutsideTheirTablesAreRefusedBeforeAnythingIsWritten)
{
    auto refused = [](auto&& make) {
        TGravetImageModel m;
        make(m);
        // The area is filled with 5A beforehand, so even clearing it before the numbers are
        // checked would show.
        TImage image(ImageSize, 0x5A);
        EXPECT_THROW(TVfhCaGravetIOMemorymapGenerator::Generate(m.Client, m.Panel, image), EAssertionFailed);
        EXPECT_EQ(image, TImage(ImageSize, 0x5A));
    };
    // Key fob 17 would be written at 2730 + 16 * 8 = 2858, over the record of generic sensor 1.
    refused([](TGravetImageModel& m) { m.NewExpansion<TVfhGravetExpansionPendant>(17, 131); });
    // Generic sensor 17 would likewise land at 2858 + 16 * 2 = 2890, on the first sensor with
    // outputs.
    refused([](TGravetImageModel& m) { m.NewExpansion<TVfhGravetExpansionSensorGeneric>(17, 132); });
    // Every kind full: 38 radio devices for a table of 37.
    refused([](TGravetImageModel& m) {
        m.NewExpansion<TVfhGravetExpansionKeyboardCorvand>(1);
        m.NewExpansion<TVfhGravetExpansionKeyboardMildrew>(2);
        for (std::int32_t id = 1; id <= 3; ++id) m.NewExpansion<TVfhGravetExpansionTavrik>(id);
        m.NewExpansion<TVfhGravetExpansionVesprin>(1);
        for (std::int32_t id = 1; id <= 16; ++id) m.NewExpansion<TVfhGravetExpansionSensorGeneric>(id, 132);
        for (std::int32_t id = 1; id <= 16; ++id) m.NewExpansion<TVfhGravetExpansionPendant>(id, 131);
    });
}

// Every code table, written and read back.
TEST(GravetImage, ZoneReactionTroubleCallAndPowerCodesGoBothWays)
{
    // Each pair is the model's reaction type, then its code in the image. Most codes are the type
    // less one, but 0, 11, 12, 14 and 15 break that pattern, so the code can't be computed from
    // the type.
    const std::pair<int, int> reactions[] = {{0, 13}, {1, 0}, {2, 1},   {3, 2},   {4, 3},   {5, 4},  {6, 5},  {7, 6},
                                             {8, 7},  {9, 8}, {10, 9}, {11, 11}, {12, 10}, {14, 31}, {15, 12}};
    ExpectCodeTablesBothWays<TGravetImageModel, TVfhGravetTraits>(
        Layout,
        [](TGravetImageModel& m) { return m.OutputOf(m.Panel, 48); },
        reactions);
}

// From here on the tests only hand this panel's model and traits to checks written as shared
// templates, so a change to those checks reaches beyond this panel.
TEST(GravetImage, SpecialUsersComeBackAsWrittenAndAMissingOneAsNew)
{
    ExpectSpecialUsersComeBackAsWritten<TGravetImageModel, TVfhGravetTraits>();
}

TEST(GravetImage, OrdinaryUsersComeBackWithTheirNamesAndPhones)
{
    ExpectOrdinaryUsersComeBackWithTheirNamesAndPhones<TGravetImageModel, TVfhGravetTraits>();
}

TEST(GravetImage, EveryUserShowsWhatTheWriteGivesOnEveryCodePage)
{
    ExpectEveryUserShownAsTheWriteGivesIt<TGravetImageModel, TVfhGravetTraits>();
}

// Names are stored as single bytes whose meaning depends on the code page: EE is "о" in 1251 but
// "ю" in 866.
TEST(GravetImage, SpecialUsersNamedInAnotherCodePageReadAsTheirCaptions)
{
    ExpectSpecialUsersNamedInAnotherPageReadAsTheirCaptions<TGravetImageModel, TVfhGravetTraits>();
}

TEST(GravetImage, RadioDevicesAddedByHandReadBackAsTheyShow)
{
    ExpectHandAddedRadioDevicesReadAsShown<TGravetImageModel, TVfhGravetTraits>();
}

} // namespace
} // namespace Vek::Testing
