// The Elvost memory image: the factory image, the bytes of a new model, the
// code tables, round trips of edited models through the parser, hostile
// device bytes, and models the generator refuses.
#include "CaElvost/IO.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>

#include "CaElvost/ElvostImageFixture.h"
#include "Frameworks/Core/Containers/Editors.h"
#include "Frameworks/Core/Rtl/Exceptions.h"
#include "Testing/DeviceModelStore.h"

namespace Vek {
namespace {

using namespace VfhElvostImage;
using Testing::TElvostImageModel;
using Testing::TImage;

TImage Slice(const TImage& image, std::uint32_t offset, std::uint32_t size)
{
    return TImage(image.begin() + offset, image.begin() + offset + size);
}

// Offsets where two images differ, apart from the user codes, which are
// write-only: a code read back shows hidden and is not written again.
std::vector<std::uint32_t> DifferencesAfterCodes(const TImage& a, const TImage& b)
{
    std::vector<std::uint32_t> at;
    for (std::uint32_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        const bool code = i >= Users.Offset && i < Users.End() && (i - Users.Offset) % Users.RecordSize >= 5 &&
                          (i - Users.Offset) % Users.RecordSize <= 7;
        if (a[i] != b[i] && !code) at.push_back(i);
    }
    return at;
}

class ElvostImage : public ::testing::Test, public TElvostImageModel {};

TEST_F(ElvostImage, TheFactoryImageFollowsTheFactoryTable)
{
    const TImage factory = Factory();
    ASSERT_EQ(factory.size(), 7814u);
    EXPECT_EQ(Slice(factory, 0, 14),
              (TImage{0x07, 0x04, 0x00, 0x00, 0x06, 0x00, 0x03, 0x00, 0x12, 0x1E, 0x01, 0x05, 0x18, 0x00}));
    EXPECT_EQ(Slice(factory, 14, 8), (TImage{0x21, 0x30, 0x46, 0xFF, 0xFF, 0xFF, 0xFF, 0x05}));
    EXPECT_EQ(Slice(factory, 24, 9), (TImage{0xC1, 0x3F, 0, 0xE3, 0x3F, 0, 0xC2, 0x3F, 0}));
    EXPECT_EQ(Slice(factory, 21 + 3 * 128, 3), (TImage{0xC7, 0x3F, 0}));
    EXPECT_EQ(Slice(factory, 400 + 8 * 16, 8), (TImage{0, 0, 0x1E, 0x1E, 0x0A, 0x01, 0, 0}));
    EXPECT_EQ(Slice(factory, 516 + 20 * 4, 5), (TImage{0x2C, 0x00, 0x01, 0x00, 0xFF}));
    EXPECT_EQ(Slice(factory, 1556 + 20 * 64, 14),
              (TImage{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0x33, 0x07, 0x01, 0, 0}));
    EXPECT_EQ(Slice(factory, 3056, 11), (TImage{0xDC, 0xD6, 0xDC, 0xD6, 0, 0, 0, 0, 0x5A, 0x0A, 0x0A}));
    EXPECT_EQ(Slice(factory, 3069 + 6 * 6, 6), (TImage{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00}));
    EXPECT_EQ(Slice(factory, 3367, 14), (TImage{0xAA, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(Slice(factory, 3381, 9), (TImage{0x01, 0x01, 0x0A, 0x3C, 0x00, 0x27, 0x00, 0x03, 0x12}));
    EXPECT_EQ(Slice(factory, 3786, 528), TImage(528, 0xFF));
    EXPECT_EQ(Slice(factory, 4314, 3500), TImage(3500, 0x00));
}

TEST_F(ElvostImage, ANewModelGivesTheDerivedBytes)
{
    const TImage image = Generate();
    ASSERT_EQ(image.size(), 7814u);
    EXPECT_EQ(image[12], 0x00);
    EXPECT_EQ(Slice(image, 24, 3), (TImage{0x81, 0x3F, 0x00}));
    for (std::uint32_t n = 9; n <= 128; ++n) EXPECT_EQ(image[21 + 3 * n], 0xC0) << n;
    EXPECT_EQ(Slice(image, 596, 4), (TImage{0x2C, 0x00, 0xFF, 0xFF}));
    EXPECT_EQ(Slice(image, 3381 + 6, 3), (TImage{0xC0, 0x00, 0x00}));
    for (std::uint32_t k = 0; k < 250; ++k) EXPECT_EQ(image[4314 + 6 * k], 0x7F) << k;
    // Users 63 and 64 with their codes; no ordinary user.
    EXPECT_EQ(Slice(image, 1556 + 20 * 63 + 5, 4), (TImage{0x90, 0x51, 0x62, 0x01}));
    EXPECT_EQ(Slice(image, 1556 + 20 * 64 + 5, 4), (TImage{0x47, 0x05, 0x31, 0x01}));
    for (std::uint32_t n = 1; n <= 62; ++n) EXPECT_EQ(image[1556 + 20 * n + 8], 0) << n;
    // Every channel on; the GSM test period zero; 3 h as 18 tens of minutes.
    EXPECT_EQ(image[3074], 0x4D);
    EXPECT_EQ(Slice(image, 3175, 2), (TImage{0, 0}));
    EXPECT_EQ(image[8], 18);
}

TEST_F(ElvostImage, EdgeEncodingsHold)
{
    // Made with a code shown hidden, which a new user may not lack.
    auto newUser = [&](std::int32_t id) {
        return M.InTransaction([&] {
            auto* made = TVfhElvostUser::Create(M.Client, Panel, id);
            made->Code = "******";
            M.Client->UpdateInstance(made);
            return made;
        });
    };
    auto* user = newUser(5);
    auto* hidden = newUser(6);
    auto* callback = M.InTransaction([&] {
        auto* n = M.Client->AddInstance(std::make_unique<TVfhElvostPhoneNumberCallback>(M.Client, 1, Panel));
        n->InitializeDefaults(M.Client);
        n->Number = "+79161234567";
        return n;
    });
    (void)callback;
    auto* keypad = M.All<TVfhElvostExpansionJorral>().front();
    M.InTransaction([&] {
        user->Code = "1234";
        hidden->Code = "******";
        keypad->ConnectionControlEnabled = keypad->ExitBuzzerEnabled = true;
        Output(4)->Duration = MakeDuration(20, TVfcDurationUnits::Seconds);
        Output(4)->Inversed = true;
        Output(4)->SetReactionGroupsType(M.Client, vfhListNone);
        Panel->Line->TestPeriod = MakeDuration(90, TVfcDurationUnits::Minutes);
        Panel->SystemEventCounterResetTime = MakeDuration(25, TVfcDurationUnits::Minutes);
    });
    TImage image = Generate();
    EXPECT_EQ(Slice(image, 1556 + 20 * 5 + 5, 3), (TImage{0x00, 0x12, 0x34}));
    EXPECT_EQ(Slice(image, 1556 + 20 * 6 + 5, 3), (TImage{0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(Slice(image, 3075, 6), (TImage{0x91, 0x61, 0x23, 0x45, 0x67, 0x02}));
    EXPECT_EQ(image[3381 + 6], 0xA0);
    // A beacon writes its code and groups only.
    EXPECT_EQ(Slice(image, 596, 4), (TImage{0x2C, 0x00, 0x00, 0x00}));
    EXPECT_EQ(Slice(image, 12, 2), (TImage{1, 30}));
    EXPECT_EQ(image[8], 2);  // 2.5 rounds to even
    M.InTransaction([&] { Panel->SystemEventCounterResetTime = MakeDuration(35, TVfcDurationUnits::Minutes); });
    EXPECT_EQ(Generate()[8], 4);

    // Troubles 12 and 3 share a bit; 13 has none.
    M.SetInt(Output(3), "ReactionTroublesType", vfhListOnlyListed);
    M.InTransaction([&] {
        for (std::uint8_t t : {12, 13})
            M.Client->AddInstance(std::make_unique<TVfhElvostOutputReactionTrouble>(Output(3), t));
    });
    image = Generate();
    EXPECT_EQ(Slice(image, 516 + 20 * 3 + 4, 3), (TImage{0x02, 0x00, 0x00}));
}

TEST_F(ElvostImage, CodeTablesHoldBothWays)
{
    // Zone types through the firmware gate: major x 1000 + minor from 1.57 on;
    // an unknown firmware (0, offline) writes every type the panel has a code for.
    const struct {
        std::uint8_t Type;
        std::uint16_t Firmware;
        std::uint8_t Code;
    } zones[] = {{0, 0, 17},       {10, 0, 1},       {12, 0, 2},      {15, 0, 3},      {16, 0, 0},
                 {13, 0, 19},      {13, 0x0138, 0},  {13, 0x0139, 19}, {14, 0x0200, 20}, {20, 0x0200, 21},
                 {20, 0, 21},      {20, 0x0105, 0},  {21, 0x0200, 0},  {22, 0x0200, 0}, {21, 0, 0}};
    for (const auto& z : zones) {
        TVfhElvost panel;
        panel.FirmwareVersion = z.Firmware;
        EXPECT_EQ(VfhElvostImage::ZoneTypeToCode(z.Type, panel.FirmwareNumber()), z.Code) << int(z.Type) << " " << z.Firmware;
        if (z.Code != 0 || z.Type == 16) {
            EXPECT_EQ(VfhElvostImage::ZoneTypeFromCode(z.Code), z.Type) << int(z.Type);
        }
    }
    for (std::uint8_t code : {16, 22, 23, 31}) EXPECT_EQ(VfhElvostImage::ZoneTypeFromCode(code), 12) << int(code);

    for (std::uint8_t type = 0; type < 14; ++type) EXPECT_EQ(VfhElvostImage::ReactionFromCode(ReactionToCode(type)), type);
    for (std::uint8_t code = 14; code < 32; ++code) EXPECT_EQ(VfhElvostImage::ReactionFromCode(code), 5) << int(code);

    const std::uint8_t troubleOfBit[] = {2, 3, 4, 5, 6, 0, 1, 9, 7, 8, 10, 11};
    for (std::uint32_t bit = 0; bit < 12; ++bit) EXPECT_EQ(VfhElvostImage::TroubleFromBit(bit), troubleOfBit[bit]) << bit;
    EXPECT_EQ(VfhElvostImage::TroubleFromBit(12), 255);

    const std::uint8_t callCodes[] = {2, 0, 1, 3};
    for (std::uint8_t type = 0; type < 4; ++type) {
        EXPECT_EQ(VfhElvostImage::CallTypeToCode(type), callCodes[type]);
        std::uint8_t read = 9;
        EXPECT_TRUE(VfhElvostImage::CallTypeFromCode(callCodes[type], read));
        EXPECT_EQ(read, type);
    }
    std::uint8_t unchanged = 2;
    EXPECT_FALSE(VfhElvostImage::CallTypeFromCode(7, unchanged));
    EXPECT_EQ(unchanged, 2);

    for (std::uint8_t action = 0; action < 12; ++action)
        EXPECT_EQ(VfhElvostImage::KeyActionFromCode(action), action >= 1 && action <= 9 ? action : 0) << int(action);
    EXPECT_EQ(VfhElvostImage::KeyActionFromCode(0xFF), 0);
}

TEST_F(ElvostImage, EditedModelsSurviveARoundTripThroughTheParser)
{
    const std::vector<std::pair<const char*, std::function<void(TElvostImageModel&)>>> models = {
        {"new", [](TElvostImageModel&) {}},
        {"broadly edited", [](TElvostImageModel& t) { t.EditBroadly(); }},
        {"firmware gate open",
         [](TElvostImageModel& t) {
             t.M.InTransaction([&] { t.Panel->FirmwareVersion = 0x0200; });
             t.M.SetInt(t.Zone(7), "ZoneType", 20);
         }},
    };
    for (const auto& [name, edit] : models) {
        SCOPED_TRACE(name);
        TElvostImageModel t;
        edit(t);
        const TImage first = t.Generate();
        const auto zones = t.M.All<TVfhElvostZone>();
        const auto groups = t.M.All<TVfhElvostGroup>();
        t.Parse(first);
        EXPECT_EQ(DifferencesAfterCodes(first, t.Generate()), std::vector<std::uint32_t>{});
        // The objects the image still holds are the same objects.
        EXPECT_EQ(t.M.All<TVfhElvostGroup>(), groups);
        for (auto* zone : zones)
            if (zone->Id <= 8) {
                EXPECT_TRUE(t.M.Client->ContainsInstance(zone)) << zone->Id;
            }
    }
}

// The GPRS access point, login and password: the longest text each editor
// admits, in either alphabet, comes back from the image whole; one character
// more is refused where it is typed (the writer would cut it, and the panel
// would log in with a cut password).
TEST_F(ElvostImage, GprsTextsAsLongAsTheirEditorsAdmitComeBackWhole)
{
    const std::pair<const char*, std::size_t> fields[] = {{"AccessPoint", 32}, {"Login", 16}, {"Password", 16}};
    auto* gprs = Panel->Gprs;
    for (const char* letter : {"a", "Я"}) {
        std::map<std::string, std::string> typed;
        for (const auto& [name, width] : fields) {
            SCOPED_TRACE(std::string(name) + " " + letter);
            std::string longest;
            for (std::size_t i = 0; i < width; ++i) longest += i % 3 == 2 ? "1" : letter;
            const auto editor = M.Editor(gprs, name);
            ASSERT_TRUE(editor);
            std::string error;
            editor->Validate(TVfcDataAccessorString::FromValue(longest), error);
            EXPECT_EQ(error, "");
            editor->Validate(TVfcDataAccessorString::FromValue(longest + letter), error);
            EXPECT_EQ(error, "Длина значения поля не может превышать " + std::to_string(width));
            M.Set(gprs, name, TVfcDataAccessorString::FromValue(longest));
            typed[name] = longest;
        }
        const TImage image = Generate();
        M.InTransaction([&] {
            gprs->AccessPoint = gprs->Login = gprs->Password = "";
            M.Client->UpdateInstance(gprs);
        });
        Parse(image);
        EXPECT_EQ(gprs->AccessPoint, typed["AccessPoint"]);
        EXPECT_EQ(gprs->Login, typed["Login"]);
        EXPECT_EQ(gprs->Password, typed["Password"]);
    }
}

// The serial editor of a module takes only what the panel gives back: it
// keeps the last five bytes, read after "00" in capitals.
TEST_F(ElvostImage, AModuleSerialTheEditorTakesReadsBackAsTyped)
{
    auto* keypad = NewModule<TVfhElvostExpansionJorral>(vfhElvostKeypad, 2);
    auto editor = Testing::EditorOf(M.Client, keypad, "Serial");
    auto* masked = dynamic_cast<TVfcEditorStringMasked*>(editor.Get());
    ASSERT_NE(masked, nullptr);
    for (const char* text : {"c0:23:9A:00:73:D3", "00:23:9A:00:73:d3", "00:23:9A:00:73"})
        EXPECT_FALSE(masked->MatchesMask(text)) << text;
    ASSERT_TRUE(masked->MatchesMask("00:23:9A:00:73:D3"));
    M.InTransaction([&] {
        keypad->Serial = "00:23:9A:00:73:D3";
        M.Client->UpdateInstance(keypad);
    });
    TElvostImageModel read;
    read.Parse(Generate());
    ASSERT_NE(read.M.ById<TVfhElvostExpansionJorral>(2), nullptr);
    EXPECT_EQ(read.M.ById<TVfhElvostExpansionJorral>(2)->Serial, "00:23:9A:00:73:D3");
}

// A new configuration shows the serial and the zone types a read of what it
// writes gives back: keypad 1 the serial of the factory's record, and zone
// types chosen offline (firmware unknown) their own codes.
TEST_F(ElvostImage, ANewConfigurationReadsBackWithItsSerialAndZoneTypes)
{
    M.SetInt(Zone(3), "ZoneType", 13);
    M.SetInt(Zone(4), "ZoneType", 14);
    M.SetInt(Zone(5), "ZoneType", 20);
    const TImage image = Generate();
    EXPECT_EQ(Slice(image, 3381 + 1, 5), Slice(Factory(), 3381 + 1, 5));
    TElvostImageModel read;
    read.Parse(image);
    EXPECT_EQ(read.M.All<TVfhElvostExpansionJorral>().front()->Serial,
              M.All<TVfhElvostExpansionJorral>().front()->Serial);
    for (const auto& [zone, type] : {std::pair{3, 13}, {4, 14}, {5, 20}}) {
        ASSERT_NE(read.Zone(zone), nullptr) << zone;
        EXPECT_EQ(read.Zone(zone)->ZoneType, type) << zone;
    }
}

TEST_F(ElvostImage, ParsingReadsWhatTheImageHolds)
{
    EditBroadly();
    TImage image = Generate();
    image[3381] &= 0xFE;                         // keypad 1 gone
    image[516 + 20 * 10 + 2] = 0xFE;             // output 10's groups: all but group 1
    image[516 + 20 * 10 + 3] = 0xFF;
    Parse(image);
    EXPECT_EQ(Ids<TVfhElvostExpansionJorral>(), std::vector<std::int32_t>{3});
    EXPECT_EQ(Output(10)->ReactionGroupsType, vfhListOnlyListed);
    std::vector<std::int32_t> listed;
    for (auto* r : Where<TVfhElvostOutputReactionGroup>([&](auto* r) { return r->Output == Output(10); }))
        listed.push_back(r->Group->Id);
    std::sort(listed.begin(), listed.end());
    std::vector<std::int32_t> expected;
    for (std::int32_t g = 2; g <= 16; ++g) expected.push_back(g);
    EXPECT_EQ(listed, expected);

    // What was edited reads back.
    EXPECT_EQ(User(7)->Code, "******");
    EXPECT_TRUE(User(7)->AllowZonesBypass);
    EXPECT_EQ(Zone(41)->Device, M.All<TVfhElvostExpansionIstrin>().front());
    EXPECT_EQ(Zone(41)->ZoneType, 0);
    ASSERT_EQ(M.All<TVfhElvostSensor>().size(), 2u);
    EXPECT_EQ(M.All<TVfhElvostSensor>()[0]->Zone, Zone(41));
    EXPECT_EQ(M.All<TVfhElvostSensor>()[0]->InZoneId, 2);
    EXPECT_EQ(M.All<TVfhElvostSensor>()[0]->Serial, "00:00:80:11:22:33");
    ASSERT_EQ(M.All<TVfhElvostRemoteControl>().size(), 1u);
    EXPECT_EQ(M.All<TVfhElvostRemoteControl>()[0]->Id, 5);
    EXPECT_EQ(M.All<TVfhElvostPhoneNumberGsm>().front()->Number, "+79161234567");
    EXPECT_EQ(M.All<TVfhElvostPhoneNumberLine>().front()->Number, "8W495*1#");
    EXPECT_EQ(Panel->Gprs->AccessPoint, "internet.example");
    EXPECT_EQ(Panel->Line->TestPeriod.ToInt64(TVfcDurationUnits::Minutes), 24 * 60);
    EXPECT_EQ(Panel->Gsm->AlarmProtocol, 2);
    EXPECT_FALSE(Panel->Ethernet->Enabled);
}

TEST_F(ElvostImage, AFailingParseLeavesTheStoreAsItWas)
{
    NewModule(vfhElvostRelay, 1);
    TImage image = Generate();
    image[408] = 0x77;  // group 1's account, read first
    M.InTransaction([&] { M.Client->DeleteInstance(Output(6)); });
    EXPECT_THROW(Parse(image), Exception);
    EXPECT_EQ(Group(1)->Account, 0);
    EXPECT_THROW(Parse(TImage(100)), Exception);
}

TEST_F(ElvostImage, HostileDeviceBytesAreReadSafely)
{
    NewModule(vfhElvostWiredZones, 1);
    NewSensor(1, Zone(3), 1, "00:00:80:01:01:01");
    NewSensor(2, Zone(3), 2, "00:00:80:02:02:02");
    TImage image = Generate();
    const std::uint32_t slot1 = 4314, slot2 = 4320, slot3 = 4326, slot4 = 4332;
    // A key fob numbered past the button table.
    image[slot3] = 0xFF;
    image[slot3 + 1] = 250;  // number 251
    image[slot3 + 2] = 131;
    // A free slot with a stale sensor type.
    image[slot4] = 0x7F;
    image[slot4 + 2] = 128;
    // Sensor 2's number in its zone beyond 4.
    image[slot2 + 1] = 0x07;
    // Zone 9 in a group that does not exist.
    image[21 + 3 * 9] = 0x82;
    image[21 + 3 * 9 + 2] = 40;
    Parse(image);
    EXPECT_TRUE(M.All<TVfhElvostRemoteControl>().empty());
    ASSERT_EQ(M.All<TVfhElvostSensor>().size(), 2u);
    EXPECT_EQ(M.All<TVfhElvostSensor>()[0]->InZoneId, 1);
    EXPECT_EQ(M.All<TVfhElvostSensor>()[1]->InZoneId, 2);  // the lowest number left in zone 3
    EXPECT_EQ(Zone(128), nullptr);
    ASSERT_NE(Zone(9), nullptr);
    EXPECT_EQ(Zone(9)->Group, Group(1));
    (void)slot1;
}

// A sensor bound to a zone no module of the panel carries stays in the model
// without a zone, and its validation says so until the user gives it one.
TEST_F(ElvostImage, ASensorInAZoneNoModuleCarriesIsKeptWithoutAZone)
{
    NewModule(vfhElvostWiredZones, 1);
    NewSensor(1, Zone(3), 1, "00:00:80:01:01:01");
    NewSensor(2, Zone(3), 2, "00:00:80:02:02:02");
    TImage image = Generate();
    const std::uint32_t slot2 = 4320;
    image[slot2] = 0x80 | 99;  // zone 100
    Parse(image);
    ASSERT_EQ(M.All<TVfhElvostSensor>().size(), 2u);
    TVfhElvostSensor* moved = nullptr;
    for (auto* sensor : M.All<TVfhElvostSensor>())
        if (sensor->Serial == "00:00:80:02:02:02") moved = sensor;
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->Id, 2);
    EXPECT_EQ(moved->Zone, nullptr);
    EXPECT_NE(M.Messages(moved, "Zone"), std::vector<std::string>{});
    M.Set(moved, "Zone", TVfcDataAccessorInstance::FromValue(Zone(4)));
    EXPECT_EQ(M.Messages(moved), std::vector<std::string>{});
}

TEST(ElvostImageRefusal, TheGeneratorRefusesNumbersTheImageCannotHold)
{
    const std::vector<std::pair<const char*, std::function<void(TElvostImageModel&)>>> cases = {
        {"sensor 0", [](auto& t) { t.NewSensor(0, t.Zone(1), 1); }},
        {"sensor 251", [](auto& t) { t.NewSensor(251, t.Zone(1), 1); }},
        {"number 0 in its zone", [](auto& t) { t.NewSensor(1, t.Zone(1), 0); }},
        {"no zone", [](auto& t) { t.NewSensor(1, nullptr, 1); }},
        {"zone 127", [](auto& t) { t.NewSensor(1, t.Zone(127), 1); }},
        {"zone 128", [](auto& t) { t.NewSensor(1, t.Zone(128), 1); }},
        {"key fob 0", [](auto& t) { t.NewFob(0); }},
        {"key fob 251", [](auto& t) { t.NewFob(251); }},
    };
    for (const auto& [name, make] : cases) {
        SCOPED_TRACE(name);
        // A plain client: the generator's own checks, not a validation, refuse.
        TElvostImageModel t(false);
        t.NewModule(vfhElvostWiredZones, 15);
        t.NewZone(127);
        t.NewZone(128);
        make(t);
        EXPECT_THROW(t.Generate(), Exception);
    }
}

TEST_F(ElvostImage, TwoHundredFiftySensorsLeaveNoSlotForAKeyFob)
{
    FillRadioSlots();
    EXPECT_NO_THROW(Generate());
    NewFob(1);
    EXPECT_THROW(Generate(), Exception);
}

// The same key fobs made in another order give the same image: the slots go
// by the fobs' numbers, not by the store's order.
TEST(ElvostImageSlots, KeyFobsTakeTheFreeSlotsInTheOrderOfTheirNumbers)
{
    const auto image = [](std::initializer_list<std::int32_t> order) {
        TElvostImageModel model;
        for (std::int32_t id : order) model.NewFob(id, 131, "00:00:83:0A:0B:" + std::to_string(10 + id));
        return model.Generate();
    };
    const TImage ascending = image({1, 2, 3});
    EXPECT_EQ(image({3, 1, 2}), ascending);
    EXPECT_EQ(image({2, 3, 1}), ascending);
    // The first free slot holds fob 1.
    EXPECT_EQ(ascending[VfhElvostImage::RadioSlots.Field(1, VfhPanelImage::RadioSlot::RemoteId).Offset], 0);
}

// A panel configured elsewhere: a user with a code, the administrator with
// one, a second keypad, a wired-zone module and a relay module, a radio
// expander with a sensor in its range, a sensor of the panel's own, a key
// fob and a number of every kind.
TImage PanelConfiguredElsewhere()
{
    TElvostImageModel elsewhere;
    auto* keypad = elsewhere.NewModule<TVfhElvostExpansionJorral>(vfhElvostKeypad, 2);
    elsewhere.NewModule(vfhElvostWiredZones, 2);
    elsewhere.NewZone(17, 11, 2);
    elsewhere.NewZone(18, 1, 3);
    elsewhere.NewModule(vfhElvostRelay, 1);
    elsewhere.NewExpander(1, 40, 47);
    elsewhere.NewSensor(1, elsewhere.Zone(6), 1, "00:00:3A:44:55:66", 58);
    elsewhere.NewSensor(2, elsewhere.NewZone(41, 0, 2), 2, "00:00:80:11:22:33");
    auto* fob = elsewhere.NewFob(5, 64, "00:00:40:0A:0B:0C");
    auto& m = elsewhere.M;
    auto* key =
        elsewhere.Where<TVfhElvostRemoteControlKey>([&](auto* k) { return k->Device == fob && k->Id == 2; }).front();
    m.SetInt(key, "Action", 3);
    m.InTransaction([&] {
        keypad->Serial = "00:01:0A:3C:12:FA";
        keypad->FirmwareVersion = 0x0312;
        m.Client->UpdateInstance(keypad);
        auto* user = TVfhElvostUser::Create(m.Client, elsewhere.Panel, 3);
        user->Code = "482916";
        user->AllowZonesBypass = true;
        m.Client->UpdateInstance(user);
        elsewhere.User(63)->Code = "111111";
        m.Client->UpdateInstance(elsewhere.User(63));
        elsewhere.Output(6)->Duration = MakeDuration(77, TVfcDurationUnits::Seconds);
        m.Client->UpdateInstance(elsewhere.Output(6));
        auto number = [&]<class T>(std::int32_t id, const char* text) {
            auto* n = m.Client->AddInstance(std::make_unique<T>(m.Client, id, elsewhere.Panel));
            n->InitializeDefaults(m.Client);
            n->Number = text;
            m.Client->UpdateInstance(n);
            return n;
        };
        number.operator()<TVfhElvostPhoneNumberGsm>(1, "+79161234567")->SameOperator = true;
        number.operator()<TVfhElvostPhoneNumberCallback>(2, "+74951112233")->CallType = 2;
        number.operator()<TVfhElvostPhoneNumberLine>(1, "8W495*1#")->EnableAlarmMessagesPriority = true;
    });
    return elsewhere.Generate();
}

// Record n of the table as the factory has it, and as it has it absent.
TImage FactoryRecord(const TVfhImageTable& table, std::uint32_t n)
{
    return Slice(TElvostImageModel::Factory(), table.Record(n), table.RecordSize);
}
TImage FactoryAbsentModule(const TVfhImageTable& table, std::uint32_t n)
{
    TImage record = FactoryRecord(table, n);
    record[0] &= 0xFE;
    return record;
}
TImage Record(const TImage& image, const TVfhImageTable& table, std::uint32_t n)
{
    return Slice(image, table.Record(n), table.RecordSize);
}

// Deletes a device or item with the items it carries, as a list deletes it.
void Delete(TElvostImageModel& t, TObject* object)
{
    t.M.InTransaction([&] {
        for (TObject* item : t.M.Client->GetInstances(TVfhNativeDeviceItem::StaticClassInfo()))
            if (item->InheritsFrom(TVfhNativeDeviceItem::StaticClassInfo()) &&
                static_cast<TVfhNativeDeviceItem*>(item)->Device == object)
                t.M.Client->DeleteInstance(item);
        t.M.Client->DeleteInstance(object);
    });
}
// The module of the type and number (the store lists each class apart).
TVfhElvostExpansion* Module(TElvostImageModel& t, std::uint16_t type, std::int32_t id)
{
    auto find = [&]<class T>() -> TVfhElvostExpansion* {
        for (auto* m : t.Where<T>([&](auto* m) { return m->TypeId == type && m->Id == id; })) return m;
        return nullptr;
    };
    TVfhElvostExpansion* module = type == vfhElvostKeypad          ? find.operator()<TVfhElvostExpansionJorral>()
                                  : type == vfhElvostRadioExpander ? find.operator()<TVfhElvostExpansionIstrin>()
                                                                   : find.operator()<TVfhElvostExpansion>();
    EXPECT_NE(module, nullptr) << type << " " << id;
    return module;
}

// A panel read, an item deleted (or moved) in the model, the model written
// back over the panel's own image: nothing of the item stays on the panel,
// every record it had is the factory's absent one, and a fresh read shows
// it gone. Written unchanged, the panel's image comes back byte for byte.
TEST(ElvostImageOverPanel, WhatTheModelLacksIsWrittenAsTheFactoryHasItAbsent)
{
    const TImage panel = PanelConfiguredElsewhere();
    ASSERT_EQ(Slice(panel, Users.Record(3) + 5, 4), (TImage{0x48, 0x29, 0x16, 0x01}));
    struct TCase {
        const char* Name;
        std::function<void(TElvostImageModel&)> Edit;
        std::function<void(const TImage&)> Check;
    };
    const std::vector<TCase> cases = {
        {"nothing changed", [](auto&) {}, [&](const TImage& written) { EXPECT_EQ(written, panel); }},
        {"user 3 deleted", [](auto& t) { Delete(t, t.User(3)); },
         [](const TImage& written) { EXPECT_EQ(Record(written, Users, 3), FactoryRecord(Users, 3)); }},
        {"the administrator moved to 5",
         [](auto& t) {
             t.M.InTransaction([&] {
                 TVfhElvostUser* admin = t.User(63);
                 admin->Id = 5;
                 t.M.Client->UpdateInstance(admin);
             });
         },
         [](const TImage& written) { EXPECT_EQ(Record(written, Users, 63), FactoryRecord(Users, 63)); }},
        {"keypad 1 deleted", [](auto& t) { Delete(t, Module(t, vfhElvostKeypad, 1)); },
         [](const TImage& written) { EXPECT_EQ(Record(written, Keypads, 1), FactoryAbsentModule(Keypads, 1)); }},
        {"keypad 2 renumbered 4",
         [](auto& t) { t.M.SetInt(Module(t, vfhElvostKeypad, 2), "Id", 4); },
         [&](const TImage& written) {
             EXPECT_EQ(Record(written, Keypads, 2), FactoryAbsentModule(Keypads, 2));
             EXPECT_EQ(Slice(written, Keypads.Record(4), 6), Slice(panel, Keypads.Record(2), 6));
         }},
        {"the wired-zone module and its zones deleted",
         [](auto& t) { Delete(t, Module(t, vfhElvostWiredZones, 2)); },
         [](const TImage& written) {
             EXPECT_EQ(Record(written, WiredZoneModules, 2), FactoryAbsentModule(WiredZoneModules, 2));
             for (std::uint32_t n = 17; n <= 24; ++n) {
                 TImage off = FactoryRecord(Zones, n);
                 off[0] &= 0xE0;
                 EXPECT_EQ(Record(written, Zones, n), off) << n;
             }
         }},
        {"the relay module deleted", [](auto& t) { Delete(t, Module(t, vfhElvostRelay, 1)); },
         [](const TImage& written) {
             EXPECT_EQ(Record(written, Relays, 1), FactoryAbsentModule(Relays, 1));
             for (std::uint32_t n = 5; n <= 8; ++n)
                 EXPECT_EQ(Record(written, Outputs, n), FactoryRecord(Outputs, n)) << n;
         }},
        {"the radio expander, its zone and its sensor deleted",
         [](auto& t) {
             Delete(t, t.template Where<TVfhElvostSensor>([](auto* s) { return s->Id == 2; }).front());
             Delete(t, Module(t, vfhElvostRadioExpander, 1));
         },
         [](const TImage& written) {
             EXPECT_EQ(Record(written, RadioExpanders, 1), FactoryAbsentModule(RadioExpanders, 1));
             EXPECT_EQ(Record(written, ExpanderRanges, 1), FactoryRecord(ExpanderRanges, 1));
             EXPECT_EQ(written[Zones.Record(41)] & 0x1F, 0);
             // The key fob moves up into the sensor's slot; the slot it left
             // is free and keeps nothing of it.
             EXPECT_EQ(written[RadioSlots.Record(2)], 0xFF);
             EXPECT_EQ(Record(written, RadioSlots, 3), (TImage{0x7F, 0, 0, 0, 0, 0}));
         }},
        {"the key fob deleted",
         [](auto& t) { Delete(t, t.template Where<TVfhElvostRemoteControl>([](auto*) { return true; }).front()); },
         [](const TImage& written) {
             EXPECT_EQ(Record(written, RadioSlots, 3), (TImage{0x7F, 0, 0, 0, 0, 0}));
             EXPECT_EQ(Record(written, KeyFobs, 5), FactoryRecord(KeyFobs, 5));
         }},
        {"every number deleted",
         [](auto& t) {
             t.M.InTransaction([&] {
                 for (TObject* n : t.M.Client->GetInstances(TVfhNativeDevicePhoneNumber::StaticClassInfo()))
                     if (n->InheritsFrom(TVfhNativeDevicePhoneNumber::StaticClassInfo())) t.M.Client->DeleteInstance(n);
             });
         },
         [](const TImage& written) {
             EXPECT_EQ(Record(written, GsmNumbers, 1), FactoryRecord(GsmNumbers, 1));
             EXPECT_EQ(Record(written, CallbackNumbers, 2), FactoryRecord(CallbackNumbers, 2));
             EXPECT_EQ(Record(written, LineNumbers, 1), FactoryRecord(LineNumbers, 1));
             EXPECT_EQ(Record(written, GsmFlags, 1), FactoryRecord(GsmFlags, 1));
             EXPECT_EQ(Record(written, LineFlags, 1), FactoryRecord(LineFlags, 1));
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TElvostImageModel t;
        t.ReadFromPanel(panel);
        c.Edit(t);
        const TImage written = t.Generate();
        c.Check(written);
        // What the model lacks, a read of the panel lacks as well.
        TElvostImageModel read;
        read.ReadFromPanel(written);
        EXPECT_EQ(DifferencesAfterCodes(read.Generate(), written), std::vector<std::uint32_t>{});
    }
}

// A new configuration without keypad 1 (or with it moved) says so.
TEST(ElvostImageModules, KeypadOneTheModelLacksIsWrittenAbsent)
{
    const std::vector<std::pair<const char*, std::function<void(TElvostImageModel&)>>> cases = {
        {"deleted", [](auto& t) { Delete(t, Module(t, vfhElvostKeypad, 1)); }},
        {"renumbered 2", [](auto& t) { t.M.SetInt(Module(t, vfhElvostKeypad, 1), "Id", 2); }},
    };
    for (const auto& [name, edit] : cases) {
        SCOPED_TRACE(name);
        TElvostImageModel t;
        edit(t);
        const TImage image = t.Generate();
        EXPECT_EQ(Record(image, Keypads, 1), FactoryAbsentModule(Keypads, 1));
        t.Parse(image);
        const auto keypads = t.Ids<TVfhElvostExpansionJorral>();
        EXPECT_EQ(std::count(keypads.begin(), keypads.end(), 1), 0) << "no keypad 1 read";
    }
}

} // namespace
} // namespace Vek
