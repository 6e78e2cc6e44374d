// The Tesolin memory image: what the generator writes for a model, what the
// parser makes of an image, and that the two agree.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>

#include "CaTesolin/TesolinImageFixture.h"
#include "CaTesolin/TesolinSample.h"
#include "Native/Conventional/Application/PanelImage.h"
#include "Frameworks/Core/Rtl/Exceptions.h"
#include "Testing/WirelessImageGroups.h"
#include "Testing/WirelessHandAdded.h"
#include "Testing/WirelessSpecialUsers.h"

namespace Vek::Testing {
namespace {

using namespace VfhTesolinImage;
// The model refuses radio devices past the expansion table by this count.
static_assert(Expansions.Count == TVfhTesolinTraits::ExpansionSlots);
// The model offers an alarm cancel a group exactly where the image keeps one.
static_assert(Layout.AlarmCancelTakesGroup == TVfhTesolinTraits::AlarmCancelTakesGroup);

TImage Bytes(const TImage& image, std::uint32_t at, std::size_t count)
{
    return TImage(image.begin() + at, image.begin() + at + count);
}
TImage Repeat(std::uint8_t b, std::size_t n) { return TImage(n, b); }
TImage Join(std::initializer_list<TImage> parts)
{
    TImage all;
    for (const TImage& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

TEST(TesolinImage, ANewPanelGivesTheGoldenImage)
{
    TTesolinImageModel m;
    const TImage image = m.Generate();
    // Zones 1-4: entry/exit, corridor with forced arm, two without delay.
    EXPECT_EQ(Bytes(image, 0x002F, 12), (TImage{0x81, 0, 0, 0xA3, 0, 0, 0x82, 0, 0, 0x82, 0, 0}));
    EXPECT_EQ(Bytes(image, 0x002F + 12, 3), (TImage{0, 0, 0}));
    // The administrator: code 905162, in use, all rights, every group and output.
    EXPECT_EQ(Bytes(image, Users.Record(100), 20),
              Join({Repeat(0xFF, 5), {0x90, 0x51, 0x62, 0x01, 0x7F, 0x07}, Repeat(0xFF, 8), {0xE0}}));
    for (std::uint32_t n : {1u, 50u, 99u})
        EXPECT_EQ(Bytes(image, Users.Record(n), 20),
                  Join({Repeat(0xFF, 8), {0x00, 0x33, 0x07}, Repeat(0xFF, 4), Repeat(0x00, 5)}))
            << n;
    EXPECT_EQ(Bytes(image, RelayTable.Offset, 8), (TImage{0xFE, 0x00, 0xFE, 0x01, 0xFE, 0x02, 0xFF, 0xFF}));
    EXPECT_EQ(Bytes(image, 0x300B, 2), (TImage{0xE3, 0x04}));
    EXPECT_EQ(image[Outputs.Record(4)], 0x1F);
    EXPECT_EQ(image[Outputs.Record(3)] & 0x1F, 31);
    EXPECT_EQ(Bytes(image, 0x000E, 3), (TImage{0x21, 0x30, 0x46}));
    EXPECT_EQ(image[0x2FB6], 0x01);  // arm confirmation by output 1
    const TImage golden = ReadTesolinImageFile(TesolinDataDir() / "new-model.bin");
    EXPECT_EQ(image, golden);
}

TEST(TesolinImage, SelectionsFillTheirAllPatterns)
{
    TTesolinImageModel m;
    auto* output = m.Output(2);  // groups and zones
    auto zones = [&] { return Bytes(m.Generate(), Outputs.Record(2) + 6, 13); };
    EXPECT_EQ(zones(), Join({Repeat(0xFF, 12), {0xC0}}));
    m.InTransaction([&] {
        output->SetReactionZonesType(m.Client, vfhListAllButListed);
        m.Client->AddInstance(std::make_unique<TVfhTesolinOutputReactionZone>(output, m.Zone(2)));
    });
    EXPECT_EQ(zones(), Join({{0xFD}, Repeat(0xFF, 11), {0xC0}}));
    m.InTransaction([&] { output->SetReactionZonesType(m.Client, vfhListNone); });
    EXPECT_EQ(zones(), Repeat(0x00, 13));

    // A new "Неисправность" output reacts to every trouble: the word holds all.
    auto* troubles = m.NewOutput(4, 7);
    EXPECT_EQ(Bytes(m.Generate(), Outputs.Record(4) + 2, 2), (TImage{0xFF, 0xFF}));
    m.Parse(m.Generate());
    EXPECT_EQ(troubles->ReactionTroublesType, vfhListAll);
}

TEST(TesolinImage, CodesAndTimesAreWrittenAsTheDeviceKeepsThem)
{
    struct TCase {
        std::uint16_t Minutes;
        std::uint8_t Stored;
    };
    for (const TCase c : {TCase{15, 2}, TCase{25, 2}, TCase{35, 4}, TCase{180, 18}}) {
        TTesolinImageModel m;
        m.InTransaction([&] {
            m.Panel->SystemEventCounterResetTime = MakeDuration(c.Minutes, TVfcDurationUnits::Minutes);
            m.Client->UpdateInstance(m.Panel);
        });
        EXPECT_EQ(m.Generate()[8], c.Stored) << c.Minutes;
    }
    // A four-digit code is kept in plain and reads back with its F digits.
    TTesolinImageModel m;
    auto* user = m.InTransaction([&] {
        auto* u = TVfhTesolinUser::Create(m.Client, m.Panel, 5);
        u->Code = "1234";
        m.Client->UpdateInstance(u);
        return u;
    });
    const TImage image = m.Generate();
    EXPECT_EQ(Bytes(image, Users.Record(5), 11),
              Join({Repeat(0xFF, 5), {0x12, 0x34, 0xFF, 0x01}, {image[Users.Record(5) + 9]}, {0x07}}));
    m.Parse(image);
    // The F digits after it fill the field: the code comes back as it went.
    EXPECT_EQ(user->Code, "1234");
    EXPECT_EQ(user->CardCode, "");
}

TEST(TesolinImage, ARichModelComesBackByteForByte)
{
    TTesolinImageModel m;
    m.BuildRich();
    const TImage first = m.Generate();
    TTesolinImageModel other;
    other.Parse(first);
    EXPECT_EQ(other.Generate(), first);
    // Parsing into the same model keeps it as it is.
    m.Parse(first);
    EXPECT_EQ(m.Generate(), first);

    EXPECT_EQ(other.All<TVfhTesolinExpansionSensorWireless>().size(), 3u);
    EXPECT_EQ(other.All<TVfhTesolinExpansionPendant>().size(), 2u);
    auto* fob = other.ById<TVfhTesolinExpansionPendant>(7);
    ASSERT_NE(fob, nullptr);
    EXPECT_EQ(fob->Serial, "00:08:83:A1:B2:16");
    auto* cancel = other.Item<TVfhTesolinExpansionPendantButton>(fob, 4);
    EXPECT_EQ(cancel->Action, 9);
    EXPECT_EQ(cancel->ActionSource, other.Group(4));
    EXPECT_EQ(other.Panel->CommunicatorGsm->Sim1->Login, "abcdefghijklmnopqrstuvwxyz012345");
    EXPECT_EQ(other.Panel->FirmwareUpdateUrl, "ftp://user:pw@host.example:2121/dir/fw.bin");
    EXPECT_EQ(other.Output(5)->ReactionType, 13);
    EXPECT_EQ(other.Output(6)->Relay->Device->TypeId, 145);
    EXPECT_EQ(other.Zone(5)->Input->Device->TypeId, 140);
    EXPECT_EQ(other.User(1)->PhoneNumber->Number, "79012345671");

    // A new panel's image read into the rich model: the groups, outputs and
    // sensors that references still held go, and the model is a new panel's.
    TTesolinImageModel fresh;
    const TImage empty = fresh.Generate();
    m.Parse(empty);
    EXPECT_EQ(m.Generate(), empty);
    EXPECT_TRUE(m.All<TVfhTesolinExpansionSensorWireless>().empty());
    EXPECT_EQ(m.Panel->ArmGroupByCall, nullptr);
    EXPECT_EQ(m.Panel->ArmConfirmationOutput, m.Output(1));
}

// The bytes of a rich model and of a full panel stay what the panel was
// given before: the shared radio-panel image code must not move a bit.
TEST(TesolinImage, RichAndFullModelsGiveTheirGoldenImages)
{
    TTesolinImageModel rich;
    rich.BuildRich();
    EXPECT_EQ(rich.Generate(), ReadTesolinImageFile(TesolinDataDir() / "rich-model.bin"));
    TTesolinImageModel full;
    full.InTransaction([&] { TesolinSample::Fill(full.Client, full.Panel); });
    const TImage image = full.Generate();
    EXPECT_EQ(image, ReadTesolinImageFile(TesolinDataDir() / "full-model.bin"));
}

TEST(TesolinImage, APanelFilledToItsLimitsComesBackByteForByte)
{
    TTesolinImageModel m;
    m.InTransaction([&] { TesolinSample::Fill(m.Client, m.Panel); });
    EXPECT_EQ(m.All<TVfhTesolinExpansion>().size(), 0u);  // only concrete classes are listed
    const TImage first = m.Generate();
    EXPECT_EQ(TVfhCaTesolinIOMemorymapGenerator::FindFreeDirectoryEntry(first), 224u);
    TTesolinImageModel other;
    other.Parse(first);
    EXPECT_EQ(other.All<TVfhTesolinExpansionSensorWireless>().size(), 99u);
    EXPECT_EQ(other.All<TVfhTesolinUser>().size(), 104u);
    EXPECT_EQ(other.Generate(), first);
}

TEST(TesolinImage, TheParserRefusesOtherSizesAndSkipsWhatTheModelCannotHold)
{
    TTesolinImageModel m;
    TImage image = m.Generate();
    for (std::size_t size : {std::size_t(0), std::size_t(12333), std::size_t(12335)}) {
        const TImage wrong(size, 0);
        EXPECT_THROW(m.Parse(wrong), Exception) << size;
    }
    EXPECT_EQ(m.All<TVfhTesolinZone>().size(), 4u);

    // A key fob numbered 210, a zone in group 40, a cancel button with a group.
    TImage edited = image;
    std::copy_n(std::begin(ExpansionEntry::Free), 7, edited.begin() + Expansions.Record(1));
    edited[Expansions.Record(1)] = 209;
    edited[Expansions.Record(1) + 1] = 131;
    edited[Expansions.Record(2)] = 0;
    edited[Expansions.Record(2) + 1] = 131;
    edited[Fobs.Record(1) + 6] = 9;
    edited[Fobs.Record(1) + 7] = 0;
    edited[Zones.Record(3) + 2] = 39;
    m.Parse(edited);
    ASSERT_EQ(m.All<TVfhTesolinExpansionPendant>().size(), 1u);
    auto* fob = m.All<TVfhTesolinExpansionPendant>()[0];
    EXPECT_EQ(fob->Id, 1);
    EXPECT_EQ(m.Item<TVfhTesolinExpansionPendantButton>(fob, 4)->ActionSource, m.Group(1));
    EXPECT_EQ(m.Zone(3)->Group, m.Group(1));

    // Every zone gone: every group goes with them but one whose settings the
    // panel holds.
    for (std::uint32_t n = 1; n <= Zones.Count; ++n) std::fill_n(edited.begin() + Zones.Record(n), 3, 0);
    for (std::uint32_t n = 2; n <= Groups.Count; ++n) {
        std::fill_n(edited.begin() + Groups.Record(n), Groups.RecordSize, 0);
        std::fill_n(edited.begin() + GroupNames.Record(n), GroupNames.RecordSize, 0);
    }
    m.Parse(edited);
    EXPECT_TRUE(m.All<TVfhTesolinZone>().empty());
    ASSERT_EQ(m.All<TVfhTesolinGroup>().size(), 1u);
    EXPECT_NE(m.Group(1), nullptr);
    std::fill_n(edited.begin() + Groups.Record(1), Groups.RecordSize, 0);
    std::fill_n(edited.begin() + GroupNames.Record(1), GroupNames.RecordSize, 0);
    m.Parse(edited);
    EXPECT_TRUE(m.All<TVfhTesolinGroup>().empty());
}

// A blank panel's name fields are erased (all FF): read as names of code
// page 1251 they would be 20 letters "я" for every group, one line the same
// as the next in every list. They hold no name, as a field of zeros does.
TEST(TesolinImage, AnErasedNameFieldReadsAsNoName)
{
    TTesolinImageModel m;
    m.Parse(TImage(ImageSize, 0xFF));
    const auto groups = m.All<TVfhTesolinGroup>();
    ASSERT_EQ(groups.size(), GroupNames.Count);
    for (const auto* group : groups) EXPECT_EQ(group->Name, "") << group->Id;

    // One erased field among names written: only that one reads as none.
    TTesolinImageModel named;
    named.InTransaction([&] {
        TVfhTesolinGroup::Create(named.Client, named.Panel, 2, "Склад");
        TVfhTesolinGroup::Create(named.Client, named.Panel, 3, "Офис");
    });
    TImage image = named.Generate();
    std::fill_n(image.begin() + GroupNames.Record(3), GroupNames.RecordSize, 0xFF);
    named.Parse(image);
    EXPECT_EQ(named.Group(2)->Name, "Склад");
    EXPECT_EQ(named.Group(3)->Name, "");
}

TEST(TesolinImage, AGroupWithoutZonesComesBackWithWhatNamesIt)
{
    ExpectAGroupWithoutZonesReadWhole<TTesolinImageModel, TVfhTesolinTraits>(Groups, GroupNames, 31);
}

TEST(TesolinImage, ReactionTroubleAndCallCodesGoBothWays)
{
    namespace W = VfhWirelessImage;
    const std::uint8_t reactionCodes[] = {13, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 10, 17, 31, 12};
    for (std::uint8_t type = 0; type < 16; ++type) {
        EXPECT_EQ(W::ReactionToCode(type), reactionCodes[type]) << int(type);
        EXPECT_EQ(W::ReactionFromCode(reactionCodes[type]), type) << int(type);
    }
    for (std::uint8_t code : {14, 15, 16, 18, 30}) EXPECT_EQ(W::ReactionFromCode(code), 1) << int(code);
    const std::uint8_t troubleBits[] = {4, 8, 6, 5, 1, 2, 0, 10, 11, 9, 13};
    EXPECT_TRUE(std::equal(std::begin(troubleBits), std::end(troubleBits), W::TroubleBits.begin()));
    for (std::uint8_t code = 0; code < 16; ++code)
        EXPECT_EQ(VfhPanelImage::CallTypeFromCode(code), code == 0 ? 1 : code == 1 ? 2 : code == 3 ? 3 : 0);
}

TEST(TesolinImage, TheParserReadsWhatTheDeviceWrote)
{
    TTesolinImageModel m;
    const TImage base = m.Generate();
    auto edited = [&](auto&& edit) {
        TImage image = base;
        edit(image);
        m.Parse(image);
    };
    // Output 4 "Отключен" is no output; outputs 1 to 3 always are.
    edited([](TImage& i) { i[Outputs.Record(4)] = 0x1F | 0x40; });
    EXPECT_EQ(m.Output(4), nullptr);
    EXPECT_EQ(m.Output(3)->ReactionType, 14);
    // A user's groups: FF FF FF FF is every group, FF FF FF FE all but group 1.
    for (const auto& [last, kind, listed] : {std::tuple{0xFF, vfhListAll, 0u}, std::tuple{0xFE, vfhListOnlyListed, 0u}}) {
        edited([&, last = last](TImage& i) {
            const std::uint32_t at = Users.Record(5);
            std::copy_n(base.begin() + Users.Record(100), 20, i.begin() + at);
            i[at + 11] = std::uint8_t(last);
        });
        ASSERT_NE(m.User(5), nullptr);
        EXPECT_EQ(m.User(5)->GroupsControlType, kind);
        EXPECT_EQ(m.All<TVfhTesolinUserGroupControl>().size(), listed);  // group 1 alone remains
    }
    // FF x 13 is not the zones' "all": every zone is listed.
    edited([](TImage& i) { std::fill_n(i.begin() + Outputs.Record(2) + 6, 13, 0xFF); });
    EXPECT_EQ(m.Output(2)->ReactionZonesType, vfhListOnlyListed);
    EXPECT_EQ(m.All<TVfhTesolinOutputReactionZone>().size(), 4u);
    // Both protocol bits: DTMF.
    edited([](TImage& i) { i[0x2E11] = 0x90; });
    EXPECT_EQ(m.Panel->EventsDelivery->AlarmProtocol, 1);
    // Firmware locations: a password without a user keeps its ":" and "@",
    // a path without a document its "/" (either would parse into other
    // parts without); nothing at all is "ftp://"; the port 21 written for an
    // address that names none is left out.
    struct TCase {
        std::string Bytes;
        const char* Url;
    };
    for (const TCase& c : {TCase{std::string("\0pw\0host\0" "21\0\0", 13), "ftp://:pw@host"},
                           TCase{std::string("\0\0host\0" "21\0dir\0", 15), "ftp://host/dir/"},
                           TCase{std::string(), "ftp://"},
                           TCase{std::string("u\0\0h\0\0p\0d", 9), "ftp://u@h/p/d"}}) {
        edited([&](TImage& i) {
            std::fill_n(i.begin() + 0x2F2B, 128, 0);
            std::copy(c.Bytes.begin(), c.Bytes.end(), i.begin() + 0x2F2B);
        });
        EXPECT_EQ(m.Panel->FirmwareUpdateUrl, c.Url);
    }
    // A key fob of type 63 at entry 5 numbered 3.
    edited([](TImage& i) {
        const std::uint32_t at = Expansions.Record(6);
        const std::uint8_t entry[] = {2, 63, 0xAB, 0xCD, 0xEF, 0x01, 0x02};
        std::copy(std::begin(entry), std::end(entry), i.begin() + at);
    });
    ASSERT_EQ(m.All<TVfhTesolinExpansionPendant>().size(), 1u);
    EXPECT_EQ(m.All<TVfhTesolinExpansionPendant>()[0]->Id, 3);
    EXPECT_EQ(m.All<TVfhTesolinExpansionPendant>()[0]->Serial, "00:08:3F:AB:CD:EF");
    EXPECT_EQ(m.All<TVfhTesolinExpansionPendant>()[0]->FirmwareVersion, 0x0102);
}

// The panel keeps a firmware address's port whether it was typed or not, and
// no scheme: a read after a write gives back the address as the user typed
// it (an explicit ":21", an upper-case scheme); an image that holds another
// address, or a read into a new model, gives the panel's address.
TEST(TesolinImage, AFirmwareAddressComesBackAsTypedWhereThePanelHoldsIt)
{
    for (const char* typed : {"ftp://fw.example:21/fw.bin", "ftp://fw.example/fw.bin", "FTP://u:p@fw.example:21/d/f",
                              "ftp://fw.example:2121/fw.bin"}) {
        SCOPED_TRACE(typed);
        TTesolinImageModel m;
        m.InTransaction([&] {
            m.Panel->FirmwareUpdateUrl = typed;
            m.Client->UpdateInstance(m.Panel);
        });
        const TImage image = m.Generate();
        m.Parse(image);
        EXPECT_EQ(m.Panel->FirmwareUpdateUrl, typed);
        EXPECT_EQ(m.Generate(), image);
    }
    // A new model has only what the panel holds: the port 21 it keeps for
    // every address that names none is left out.
    TTesolinImageModel typed;
    typed.InTransaction([&] {
        typed.Panel->FirmwareUpdateUrl = "ftp://fw.example:21/fw.bin";
        typed.Client->UpdateInstance(typed.Panel);
    });
    const TImage image = typed.Generate();
    TTesolinImageModel fresh;
    fresh.Parse(image);
    EXPECT_EQ(fresh.Panel->FirmwareUpdateUrl, "ftp://fw.example/fw.bin");
    EXPECT_EQ(fresh.Generate(), image);
    // A panel holding another address gives its own.
    TTesolinImageModel other;
    other.InTransaction([&] {
        other.Panel->FirmwareUpdateUrl = "ftp://other.example:21/fw.bin";
        other.Client->UpdateInstance(other.Panel);
    });
    other.Parse(image);
    EXPECT_EQ(other.Panel->FirmwareUpdateUrl, "ftp://fw.example/fw.bin");
}

TEST(TesolinImage, NumbersOutsideTheirTablesAreRefusedBeforeAnythingIsWritten)
{
    TTesolinImageModel m;
    m.NewExpansion<TVfhTesolinExpansionKeyboardCorvand>(17);
    TImage image(ImageSize, 0xAA);
    EXPECT_THROW(TVfhCaTesolinIOMemorymapGenerator::Generate(m.Client, m.Panel, image), EAssertionFailed);
    EXPECT_TRUE(std::all_of(image.begin(), image.end(), [](std::uint8_t b) { return b == 0xAA; }));
}

// A panel without an arm-confirmation output (an all-zero mask) reads as
// none, and a read written back unchanged leaves the confirmation off.
TEST(TesolinImage, NoArmConfirmationOutputReadsAsNone)
{
    TTesolinImageModel m;
    m.InTransaction([&] {
        m.Panel->ArmConfirmationOutput = nullptr;
        m.Client->UpdateInstance(m.Panel);
    });
    const TImage image = m.Generate();
    TTesolinImageModel read;
    ASSERT_NE(read.Panel->ArmConfirmationOutput, nullptr);
    read.Parse(image);
    EXPECT_EQ(read.Panel->ArmConfirmationOutput, nullptr);
    EXPECT_EQ(read.Generate(), image);
}

// A zone or an output the panel holds with no name is read with none, not
// with the caption a new one takes, and written back as it came.
TEST(TesolinImage, ItemsWithoutANameComeBackWithout)
{
    TTesolinImageModel m;
    auto* zone = m.NewZone(9);
    auto* output = m.NewOutput(5, 1);
    m.InTransaction([&] {
        zone->Name.clear();
        output->Name.clear();
        m.Client->UpdateInstance(zone);
        m.Client->UpdateInstance(output);
    });
    const TImage image = m.Generate();
    TTesolinImageModel read;
    read.Parse(image);
    for (auto* z : read.All<TVfhTesolinZone>()) {
        if (z->Id == 9) {
            EXPECT_EQ(z->Name, "");
        }
    }
    for (auto* o : read.All<TVfhTesolinOutput>()) {
        if (o->Id == 5) {
            EXPECT_EQ(o->Name, "");
        }
    }
    EXPECT_EQ(read.Generate(), image);
}

TEST(TesolinImage, SpecialUsersComeBackAsWrittenAndAMissingOneAsNew)
{
    ExpectSpecialUsersComeBackAsWritten<TTesolinImageModel, TVfhTesolinTraits>();
}

TEST(TesolinImage, OrdinaryUsersComeBackWithTheirNamesAndPhones)
{
    ExpectOrdinaryUsersComeBackWithTheirNamesAndPhones<TTesolinImageModel, TVfhTesolinTraits>();
}

TEST(TesolinImage, EveryUserShowsWhatTheWriteGivesOnEveryCodePage)
{
    ExpectEveryUserShownAsTheWriteGivesIt<TTesolinImageModel, TVfhTesolinTraits>();
}

TEST(TesolinImage, SpecialUsersNamedInAnotherCodePageReadAsTheirCaptions)
{
    ExpectSpecialUsersNamedInAnotherPageReadAsTheirCaptions<TTesolinImageModel, TVfhTesolinTraits>();
}

// A radio sensor's zone numbered 2, where zone 2 of the panel's input was:
// the sensor's byte names it, and a read gives it back with the sensor's
// input, byte for byte.
TEST(TesolinImage, ARadioSensorsZoneAmongThePanelsInputsComesBack)
{
    TTesolinImageModel m;
    auto* sensor = m.NewExpansion<TVfhTesolinExpansionSensorWireless>(1, 132);
    auto* zone = m.NewZone(7);
    m.InTransaction([&] {
        m.Client->DeleteInstance(m.Zone(2));
        zone->SetInput(m.Client, m.Item<TVfhNativeDeviceItemInput>(sensor, 1));
    });
    m.Set(zone, "Id", TVfcDataAccessorOrdinal32S::FromValue(2));
    ASSERT_EQ(zone->Id, 2);
    const TImage image = m.Generate();
    TTesolinImageModel read;
    read.Parse(image);
    ASSERT_NE(read.Zone(2), nullptr);
    ASSERT_NE(read.Zone(2)->Input, nullptr);
    EXPECT_EQ(read.Zone(2)->Input->Device->TypeId, 132);
    EXPECT_EQ(read.Generate(), image);
}

TEST(TesolinImage, RadioDevicesAddedByHandReadBackAsTheyShow)
{
    ExpectHandAddedRadioDevicesReadAsShown<TTesolinImageModel, TVfhTesolinTraits>();
}

} // namespace
} // namespace Vek::Testing
