// The Ambrel memory image: the factory image, derived bytes of a new model,
// round trips of edited models, the code tables, hostile device bytes and
// models the generator refuses.
#include "CaAmbrel/IO.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "CaAmbrel/AmbrelImageFixture.h"
#include "CaAmbrel/AmbrelSample.h"
#include "Frameworks/Core/Rtl/Exceptions.h"
#include "Testing/FuzzSeeds.h"

namespace Vek {
namespace {

using namespace VfhAmbrelImage;
using Testing::TAmbrelImageModel;
using Testing::Slice;
using Testing::TImage;

std::vector<std::uint32_t> DifferencesAfterCodes(const TImage& a, const TImage& b)
{
    // Passes the user table of the Ambrel map, so the shared comparison knows where the user
    // records lie. Codes need this care because a parsed user shows "******" or nothing instead of
    // the code itself.
    return Testing::DifferencesAfterCodes(a, b, Map.Users);
}

// GoogleTest builds a new fixture for each test, so each one starts from an unedited model. Tests
// that read an image back into a second model declare their own TAmbrelImageModel.
class AmbrelImage : public ::testing::Test, public TAmbrelImageModel {
public:
    // Looks the sensor up in the store on each call, which lets a test compare the object found
    // before a parse with the one found after it.
    TVfhAmbrelSensor* Sensor(std::int32_t id) { return M.ById<TVfhAmbrelSensor>(id); }
};

TEST_F(AmbrelImage, TheFactoryImageFollowsTheFactoryTable)
{
    const TImage factory = Factory();
    // An assertion that stops the test, because the slices below reach up to the last byte of the
    // image.
    ASSERT_EQ(factory.size(), 2673u);
    // The general settings at the head of the image. Byte 10 carries the module bits, bytes 27 and
    // 28 the bridge's protocol and handshake.
    EXPECT_EQ(Slice(factory, 0, 29),
              (TImage{0x13, 0x0E, 0x00, 0x00, 0x06, 0x02, 0x02, 0x0F, 0x12, 0x1E, 0x00, 0x05, 0x18, 0x00, 0x21,
                      0x30, 0x46, 0xFF, 0xFF, 0xFF, 0xFF, 0x05, 0x5A, 0x3E, 0x07, 0x05, 0x00, 0x01, 0x0A}));
    // Ends at 1036 + 570 = 1606, where the first of the two equal blocks checked below begins.
    EXPECT_EQ(Slice(factory, 1036, 570), TImage(570, 0xFF));
    EXPECT_EQ(Slice(factory, 1010, 26), TImage(26, 0x00));
    // Zone n has three bytes at 37 + 3 * n, so these are zones 1, 2 and 3 at 40, 43 and 46. The
    // low five bits of the first byte are the type code.
    EXPECT_EQ(Slice(factory, 40, 9), (TImage{0x81, 0x3F, 0x00, 0xA3, 0x3F, 0x00, 0x1E, 0x1E, 0x0A}));
    // Output n has five bytes at 77 + 5 * n, so these are outputs 1 to 3. The low five bits of the
    // first byte are the reaction code: 0x2C gives 12, 0x27 gives 7.
    EXPECT_EQ(Slice(factory, 82, 15),
              (TImage{0x2C, 0x78, 0x01, 0xFF, 0xFF, 0x27, 0x78, 0x01, 0xFF, 0xFF, 0x00, 0x78, 0xFF, 0xFF, 0xFF}));
    // User 1, user 19; zone 3's name; output 14's name.
    EXPECT_EQ(Slice(factory, 152, 14),
              (TImage{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x33, 0x07, 0x01, 0x00, 0x00}));
    // User n has 14 bytes at 138 + 14 * n. This takes only the last six of user 19, from byte 8 of
    // the record on.
    EXPECT_EQ(Slice(factory, 138 + 14 * 19 + 8, 6), (TImage{0x03, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(Slice(factory, 434 + 12 * 3, 12),
              (TImage{0xC7, 0xEE, 0xED, 0xE0, 0x20, 0x33, 0x20, 0x20, 0x00, 0x20, 0x00, 0xFF}));
    EXPECT_EQ(Slice(factory, 578 + 12 * 14, 12),
              (TImage{0xC2, 0xFB, 0xF5, 0xEE, 0xE4, 0x20, 0x31, 0x34, 0x20, 0x00, 0x00, 0xFF}));
    // The two blocks are 418 bytes apart (2024 - 1606) and carry the same factory values; the last
    // slice, 402 + 16, reaches exactly the end of a block.
    for (std::uint32_t block : {1606u, 2024u}) {
        EXPECT_EQ(Slice(factory, block + 128, 8), TImage(8, 0x00));
        EXPECT_EQ(Slice(factory, block + 136, 6), (TImage{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00}));
        EXPECT_EQ(Slice(factory, block + 172, 8), (TImage{0x00, 0x00, 0x30, 0x00, 0x30, 0x00, 0x03, 0x00}));
        EXPECT_EQ(factory[block + 197], 0x3C);
        EXPECT_EQ(Slice(factory, block + 402, 16), (TImage{0x5A, 0x0A, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    }
    EXPECT_EQ(Slice(factory, 2470, 6), (TImage{0xDC, 0xD6, 0xDC, 0xD6, 0x1E, 0x0A}));
    EXPECT_EQ(Slice(factory, 2476, 67), TImage(67, 0x00));
    // 2543 + 130 = 2673, so this run closes the image.
    EXPECT_EQ(Slice(factory, 2543, 130), TImage(130, 0xFF));
}

TEST_F(AmbrelImage, ANewModelGivesTheDerivedBytes)
{
    // The model is untouched, so whatever differs from the factory image here comes from the
    // defaults of a new model.
    const TImage image = Generate();
    ASSERT_EQ(image.size(), 2673u);
    EXPECT_EQ(Slice(image, 0, 2), (TImage{0x14, 0x0C}));
    EXPECT_EQ(image[22], 0x00);
    // With the low five bits as the code, 0x86 is code 6, model type 11, and 0x82 is code 2, model
    // type 12. The factory held 0x81 and 0xA3 in these places.
    EXPECT_EQ(Slice(image, 40, 6), (TImage{0x86, 0x00, 0x00, 0x82, 0x3F, 0x00}));
    // The loop starts at 3 because only zones 1 and 2 have a type in a new model; the first byte
    // of the other records is cleared.
    for (std::uint32_t n = 3; n <= 10; ++n) EXPECT_EQ(image[37 + 3 * n], 0x00) << n;
    // 0x24 has reaction code 4, which is model reaction 0. The factory byte 0x2C holds code 12,
    // which no model reaction writes.
    EXPECT_EQ(Slice(image, 82, 5), (TImage{0x24, 0x78, 0x01, 0xFF, 0xFF}));
    // 138 + 14 * 17 = 376, the whole record of user 17.
    EXPECT_EQ(Slice(image, 376, 14),
              (TImage{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x90, 0x51, 0x62, 0x01, 0x7F, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(Slice(image, 1932, 2), (TImage{0xDC, 0xD6}));
    // The bridge: Contact ID and 10 s; no ordinary user.
    EXPECT_EQ(Slice(image, 27, 2), (TImage{0x01, 0x0A}));
    for (std::uint32_t n = 1; n <= 16; ++n) EXPECT_EQ(image[138 + 14 * n + 8], 0) << n;
}

// The call-back records are the factory's but for the numbers the model
// holds: an absent number stays FF FF FF FF FF 00, and a present one's type
// byte gets only its low nibble ("Сервисный" is 02).
TEST_F(AmbrelImage, CallBackRecordsChangeOnlyWhereANumberIsWritten)
{
    const TImage factory = Factory();
    // Call-back records start 136 bytes into each block: six records of six bytes, which is why 36
    // bytes are compared below.
    const std::uint32_t blocks[] = {1606 + 136, 2024 + 136};
    const TImage fresh = Generate();
    for (std::uint32_t at : blocks) EXPECT_EQ(Slice(fresh, at, 36), Slice(factory, at, 36)) << at;
    // A new configuration has no module, radio device, number or channel
    // setting away from the factory's: nothing after the names changes.
    std::vector<std::uint32_t> changed;
    // Gathers the offsets instead of stopping at the first mismatch, so a failure lists every byte
    // that moved.
    for (std::uint32_t i = 1010; i < factory.size(); ++i)
        if (fresh[i] != factory[i]) changed.push_back(i);
    EXPECT_EQ(changed, std::vector<std::uint32_t>{});

    M.InTransaction([&] {
        // Ten digits fill five bytes, two digits to a byte: 9161234567 becomes 91 61 23 45 67.
        // Call type 0 has code 2, which gives the closing 02.
        auto service = TVfhNativeDeviceItem::Create<TVfhAmbrelPhoneNumberCallback>(M.Client, 1, Panel);
        service->Number = "9161234567";
        service->CallType = 0;
        M.Client->AddInstance(std::move(service));
        auto poll = TVfhNativeDeviceItem::Create<TVfhAmbrelPhoneNumberCallback>(M.Client, 4, Panel);
        // The plus sign leaves no trace in the record, which holds 91 60 00 00 01. Call type 1 has
        // code 0, so the last byte ends as 00.
        poll->Number = "+9160000001";
        poll->CallType = 1;
        M.Client->AddInstance(std::move(poll));
    });
    const TImage image = Generate();
    // One list of numbers in the model goes out to both blocks, so each record is checked twice.
    // Number 4 sits at 6 * (4 - 1) = 18.
    for (std::uint32_t at : blocks) {
        EXPECT_EQ(Slice(image, at, 6), (TImage{0x91, 0x61, 0x23, 0x45, 0x67, 0x02})) << at;
        EXPECT_EQ(Slice(image, at + 18, 6), (TImage{0x91, 0x60, 0x00, 0x00, 0x01, 0x00})) << at;
        for (std::uint32_t n : {2u, 3u, 5u, 6u})
            EXPECT_EQ(Slice(image, at + 6 * (n - 1), 6), (TImage{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00})) << at << " " << n;
    }
    TAmbrelImageModel target;
    target.Parse(image);
    // The four records left at FF must not turn into numbers, and the two real ones keep their
    // places 1 and 4 instead of closing up.
    EXPECT_EQ(target.Ids<TVfhAmbrelPhoneNumberCallback>(), (std::vector<std::int32_t>{1, 4}));
    EXPECT_EQ(target.M.ById<TVfhAmbrelPhoneNumberCallback>(1)->CallType, 0);
}

// An output reacting to every trouble reads back with no trouble records, so
// that turning it "all but the listed" then reacts to every trouble.
TEST_F(AmbrelImage, AnOutputOfAllTroublesReadsBackWithoutTroubleRecords)
{
    // Comes first because the lines below need output 3; other tests use outputs 1 and 2 without
    // adding this module.
    NewModule<TVfhAmbrelExpansionPardel>(1);
    M.SetInt(Output(3), "ReactionType", 1);
    M.SetInt(Output(3), "ReactionTroublesType", vfhListAll);
    const TImage written = Generate();
    // The troubles of an output are a mask in bytes 2 to 4 of its record, here 94 to 96, and all
    // bits set stands for the whole list.
    EXPECT_EQ(Slice(written, 77 + 5 * 3 + 2, 3), (TImage{0xFF, 0xFF, 0xFF}));

    TAmbrelImageModel target;
    target.Parse(written);
    auto* output = target.Output(3);
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(output->ReactionTroublesType, vfhListAll);
    EXPECT_TRUE(target.M.All<TVfhAmbrelOutputReactionTrouble>().empty());
    // With no trouble listed there is nothing to leave out, so the mask must again be all ones.
    // Any record left over from the read would clear its bit here.
    target.M.SetInt(output, "ReactionTroublesType", vfhListAllButListed);
    EXPECT_EQ(Slice(target.Generate(), 77 + 5 * 3 + 2, 3), (TImage{0xFF, 0xFF, 0xFF}));
}

// Links the model held under a whole list (as a file may bring them) go
// with a read that gives the whole list, though the type itself does not
// change and its setter does nothing.
TEST_F(AmbrelImage, AReadOfWholeListsLeavesNoLinksTheModelHeldBefore)
{
    M.SetInt(Output(1), "ReactionType", 1);
    M.SetInt(Output(1), "ReactionTroublesType", vfhListAll);
    M.SetInt(Output(2), "ReactionType", 0);
    M.SetInt(Output(2), "ReactionZonesType", vfhListAll);
    M.SetInt(Output(2), "ReactionGroupsType", vfhListNone);
    M.SetInt(User(18), "OutputsControlType", vfhListAll);
    // Taken before the links are added, so the image knows nothing of them and the later parse has
    // to remove them by itself.
    const TImage written = Generate();
    // Adds the links straight to the store while the list types stay whole or none, a state in
    // which the links have no bearing on the types.
    M.InTransaction([&] {
        M.Client->AddInstance(std::make_unique<TVfhAmbrelOutputReactionTrouble>(Output(1), 2));
        M.Client->AddInstance(std::make_unique<TVfhAmbrelOutputReactionZone>(Output(2), Zone(1)));
        M.Client->AddInstance(std::make_unique<TVfhAmbrelOutputReactionGroup>(Output(2), Group(1)));
        M.Client->AddInstance(std::make_unique<TVfhAmbrelUserOutputControl>(User(18), Output(1)));
    });
    Parse(written);
    EXPECT_EQ(Output(1)->ReactionTroublesType, vfhListAll);
    EXPECT_EQ(Output(2)->ReactionZonesType, vfhListAll);
    EXPECT_EQ(Output(2)->ReactionGroupsType, vfhListNone);
    EXPECT_EQ(User(18)->OutputsControlType, vfhListAll);
    EXPECT_TRUE(M.All<TVfhAmbrelOutputReactionTrouble>().empty());
    EXPECT_TRUE(M.All<TVfhAmbrelOutputReactionZone>().empty());
    EXPECT_TRUE(M.All<TVfhAmbrelOutputReactionGroup>().empty());
    EXPECT_TRUE(M.All<TVfhAmbrelUserOutputControl>().empty());
}

// Over the panel's image a zone type or reaction code only the panel knows
// goes back as the panel gave it while the model's type is the one it reads
// as; a type the user changes is written with its own code.
TEST_F(AmbrelImage, CodesOnlyThePanelKnowsGoBackUntilTheTypeChanges)
{
    NewModule<TVfhAmbrelExpansionLormand>(1);
    TImage panel = Generate();
    // The record offsets worked out: 46 for zone 3 and 82 for output 1.
    const std::uint32_t zone3 = 37 + 3 * 3;
    const std::uint32_t output1 = 77 + 5 * 1;
    // The mask 0xE0 keeps the upper three bits and swaps only the five-bit type code. 30 is not a
    // code that the model writes for type 12; that one is 2.
    panel[zone3] = std::uint8_t((panel[zone3] & 0xE0) | 30);      // reads "Без задержки"
    // The third byte names the group counted from zero. The factory's 0x0A would be group 11,
    // which the model lacks, and reading it as group 1 would spoil the exact comparison below.
    panel[zone3 + 2] = 0;
    panel[output1] = std::uint8_t((panel[output1] & 0xE0) | 12);  // reads "Нарушение шлейфов"
    ReadFromPanel(panel);
    ASSERT_NE(Zone(3), nullptr);
    EXPECT_EQ(Zone(3)->ZoneType, 12);
    EXPECT_EQ(Output(1)->ReactionType, 0);
    // From the types alone the generator would write code 2 for zone type 12 and code 4 for
    // reaction 0. Equality of the whole image therefore shows that the panel's own 30 and 12 came
    // back.
    EXPECT_EQ(Generate(), panel);

    M.SetInt(Zone(3), "ZoneType", 17);
    M.SetInt(Output(1), "ReactionType", 4);
    const TImage changed = Generate();
    // The new type 17 has code 4, and reaction 4 below has code 13, so neither of the panel's
    // former codes survives the edit.
    EXPECT_EQ(changed[zone3] & 0x1F, 4);
    EXPECT_EQ(changed[output1] & 0x1F, 13);
}

TEST(AmbrelCodes, ModelValuesAndDeviceCodesMapBothWays)
{
    // Pairs of model type and device code. Types 21 and 22 have no code of their own and share 0
    // with type 16, so they would read back as 16.
    const std::pair<std::uint8_t, std::uint8_t> zones[] = {{0, 17}, {10, 1}, {11, 6}, {12, 2},
                                                           {16, 0}, {20, 21}, {21, 0}, {22, 0}};
    for (auto [type, code] : zones) EXPECT_EQ(VfhAmbrelImage::ZoneTypeToCode(type), code) << int(type);
    // Pairs the other way round, code first. Type 12 is both the meaning of code 2 and the
    // fallback for codes the table lacks, such as 22, 25 and 31.
    const std::pair<std::uint8_t, std::uint8_t> zoneCodes[] = {{0, 16},  {2, 12},  {16, 12}, {21, 20},
                                                               {22, 12}, {25, 12}, {31, 12}};
    for (auto [code, type] : zoneCodes) EXPECT_EQ(VfhAmbrelImage::ZoneTypeFromCode(code), type) << int(code);

    // The index is the model's reaction and the value its device code, so reaction 4 is code 13.
    // Each of the six must survive both directions.
    const std::uint8_t reactionCodes[] = {4, 6, 7, 8, 13, 16};
    for (std::uint8_t type = 0; type < 6; ++type) {
        EXPECT_EQ(VfhAmbrelImage::ReactionToCode(type), reactionCodes[type]);
        EXPECT_EQ(VfhAmbrelImage::ReactionFromCode(reactionCodes[type]), type);
    }
    // One past the last reaction gives code 0, and a code outside the list, such as 5, reads as
    // reaction 0.
    EXPECT_EQ(VfhAmbrelImage::ReactionToCode(6), 0);
    EXPECT_EQ(VfhAmbrelImage::ReactionFromCode(5), 0);

    // The index is the model's trouble and the value its bit in the output's mask. The highest bit
    // is 16, which is why the mask needs a third byte.
    EXPECT_EQ(VfhAmbrelImage::TroubleBits, (std::array<std::uint8_t, 13>{4, 7, 8, 5, 1, 15, 2, 0, 11, 12, 9, 13, 16}));
    // Only call type 3 equals its code. The other three are rotated, so a value stored without
    // conversion would read as a different type.
    const std::pair<std::uint8_t, std::uint8_t> calls[] = {{0, 2}, {1, 0}, {2, 1}, {3, 3}};
    for (auto [type, code] : calls) {
        EXPECT_EQ(CallTypeToCode(type), code);
        EXPECT_EQ(CallTypeFromCode(code), type);
    }
    // Protocol 0 is written as 4, not 0. Code 0 and unknown codes such as 9 still read as protocol
    // 0, as the checks after the loop show.
    const std::pair<std::uint8_t, std::uint8_t> protocols[] = {{0, 4}, {1, 1}, {2, 2}, {3, 3}};
    for (auto [protocol, code] : protocols) {
        EXPECT_EQ(VfhAmbrelImage::BridgeProtocolToCode(protocol), code);
        EXPECT_EQ(VfhAmbrelImage::BridgeProtocolFromCode(code), protocol);
    }
    EXPECT_EQ(VfhAmbrelImage::BridgeProtocolFromCode(0), 0);
    EXPECT_EQ(VfhAmbrelImage::BridgeProtocolFromCode(9), 0);

    for (std::uint8_t action = 0; action < 12; ++action) {
        // Only actions 0 and 3 to 6 have a place in the image. The rest read as 0, so a model that
        // uses them cannot come back unchanged.
        const bool stored = action == 0 || (action >= 3 && action <= 6);
        EXPECT_EQ(VfhAmbrelImage::KeyActionStored(action), stored) << int(action);
        EXPECT_EQ(VfhAmbrelImage::KeyActionFromCode(action), stored ? action : 0) << int(action);
    }
}

// ---------------------------------------------------------------------------
// Round trips of models edited through their editors

struct TEdit {
    // Shown by SCOPED_TRACE, so a failure inside the shared loop tells which edit caused it.
    const char* Name;
    // Takes the model as an argument because each edit is applied to a fresh source model, not to
    // the fixture.
    std::function<void(TAmbrelImageModel&)> Apply;
};

void EditPanel(TAmbrelImageModel& t)
{
    auto& m = t.M;
    m.SetInt(t.Panel, "PowerCheckMode", 2);
    m.SetInt(t.Panel, "SmsLanguage", 0);
    m.Set(t.Panel, "SystemAccountOnly", TVfcDataAccessorBoolean::FromValue(true));
    m.Set(t.Panel, "ButtonFireEnabled", TVfcDataAccessorBoolean::FromValue(true));
    m.Set(t.Panel, "SmsUsersCode", TVfcDataAccessorString::FromValue("654321"));
    m.Set(t.Panel, "TestPeriodGsm", TVfcDataAccessorDuration::FromValue(MakeDuration(125, TVfcDurationUnits::Minutes)));
    // Goes out as code 4 and has to come back as 0, so the conversion is tested both ways.
    m.SetInt(t.Panel->Bridge, "Protocol", 0);
    m.Set(t.Panel->Bridge, "Handshake", TVfcDataAccessorDuration::FromValue(MakeDuration(7, TVfcDurationUnits::Seconds)));
    m.SetInt(t.Panel->EventsDelivery, "AlarmProtocol", 2);
    m.SetInt(t.Panel->EventsDelivery, "NonAlarmProtocol", 1);
    m.SetInt(t.Group(2), "Account", 0x1234);
    m.Set(t.Group(1), "Name", TVfcDataAccessorString::FromValue("Склад"));
    // The object is added directly and not through a setter, so it needs a transaction opened for
    // it.
    m.InTransaction([&] { m.Client->AddInstance(std::make_unique<TVfhAmbrelGroupsLinkage>(t.Group(1), t.Group(2))); });
}

void EditModulesAndRadio(TAmbrelImageModel& t)
{
    auto& m = t.M;
    t.NewModule<TVfhAmbrelExpansionJorral>(2);
    t.NewModule<TVfhAmbrelExpansionPardel>(1);
    t.NewModule<TVfhAmbrelExpansionMirvane>(1);
    auto* ethernet = t.NewModule<TVfhAmbrelExpansionKalvet>(1);
    m.Set(ethernet, "ServerName1", TVfcDataAccessorString::FromValue("receiver.example"));
    m.SetInt(ethernet, "Port", 30002);
    // Radio expander 2 alone, zones 4 to 7; sensors numbered densely.
    t.NewWireless(2, 4, 7);
    t.NewZone(4, 4, 2);
    t.NewZone(7, VfhZoneTypeArm, 1);
    // Sensors 1 and 3 share zone 4 while sensor 2 is in zone 7, so the order of sensors is not the
    // order of zones and zone 4 needs two places.
    t.NewSensor(1, t.Zone(4), "00:00:80:00:00:01");
    t.NewSensor(2, t.Zone(7), "00:00:80:00:00:02");
    t.NewSensor(3, t.Zone(4), "00:00:80:00:00:03");
    // The type 131 is 0x83, the same value as the third byte of the serial set below; the sensors
    // above have 0x80 there.
    auto* fob = m.InTransaction([&] { return TVfhAmbrelRemoteControl::Create(m.Client, 5, 131, t.Panel); });
    // The serial is assigned to the field itself, so UpdateInstance has to report the change to
    // the store.
    m.InTransaction([&] {
        fob->Serial = "00:00:83:00:00:05";
        m.Client->UpdateInstance(fob);
    });
    // 6 and 3 are both actions the image can store; an action such as 1 would read back as 0 and
    // break the round trip.
    for (auto* key : m.All<TVfhAmbrelRemoteControlKey>()) m.SetInt(key, "Action", key->Id == 1 ? 6 : 3);
}

void EditOutputsAndUsers(TAmbrelImageModel& t)
{
    auto& m = t.M;
    // Some tests run EditModulesAndRadio first, which has already added this module. Alone, the
    // function must add it itself before it touches outputs 3, 4 and 6.
    if (m.All<TVfhAmbrelExpansionPardel>().empty()) t.NewModule<TVfhAmbrelExpansionPardel>(1);
    m.SetInt(t.Output(3), "ReactionType", 1);
    m.SetInt(t.Output(3), "ReactionTroublesType", vfhListOnlyListed);
    m.InTransaction([&] {
        // Troubles 0, 5 and 12 are bits 4, 15 and 16, so each of the three mask bytes gets exactly
        // one bit.
        for (std::uint8_t trouble : {0, 5, 12})
            m.Client->AddInstance(std::make_unique<TVfhAmbrelOutputReactionTrouble>(t.Output(3), trouble));
    });
    m.SetInt(t.Output(4), "ReactionType", 4);
    m.Set(t.Output(4), "Inversed", TVfcDataAccessorBoolean::FromValue(true));
    m.SetInt(t.Output(1), "ReactionZonesType", vfhListOnlyListed);
    m.InTransaction([&] { m.Client->AddInstance(std::make_unique<TVfhAmbrelOutputReactionZone>(t.Output(1), t.Zone(2))); });
    // User 4 is one of the ordinary users 1 to 16, which a new model does not hold, so it has to
    // be created before its fields are set.
    auto* user = m.InTransaction([&] { return TVfhAmbrelUser::Create(m.Client, t.Panel, 4); });
    m.Set(user, "Code", TVfcDataAccessorString::FromValue("123456"));
    m.Set(user, "AllowRCDisarm", TVfcDataAccessorBoolean::FromValue(true));
    m.SetInt(user, "OutputsControlType", vfhListOnlyListed);
    m.InTransaction([&] { m.Client->AddInstance(std::make_unique<TVfhAmbrelUserOutputControl>(user, t.Output(6))); });
    m.SetInt(user, "GroupsControlType", vfhListNone);
}

void EditPhoneNumbers(TAmbrelImageModel& t)
{
    auto& m = t.M;
    m.InTransaction([&] {
        // Each number is filled in completely before it is added, because the move hands ownership
        // to the store and the local variable must not be used after it.
        auto callback = TVfhNativeDeviceItem::Create<TVfhAmbrelPhoneNumberCallback>(m.Client, 2, t.Panel);
        callback->Number = "9161234567";
        callback->CallType = 3;
        m.Client->AddInstance(std::move(callback));
        auto gsm = TVfhNativeDeviceItem::Create<TVfhAmbrelPhoneNumberGsm>(m.Client, 8, t.Panel);
        // Thirteen digits after the plus, against the ten of the call-back number and the eleven
        // of the SMS number, so the three kinds are tested with different lengths.
        gsm->Number = "+7916123456789";
        gsm->SameOperator = true;
        m.Client->AddInstance(std::move(gsm));
        auto sms = TVfhNativeDeviceItem::Create<TVfhAmbrelPhoneNumberSms>(m.Client, 3, t.Panel);
        sms->Number = "79161234567";
        sms->SendEventsSystem = sms->SmsGetStateAllowed = true;
        m.Client->AddInstance(std::move(sms));
    });
}

TEST_F(AmbrelImage, EditedModelsComeBackByteForByte)
{
    const TEdit edits[] = {
        {"panel", &EditPanel},
        {"modules and radio devices", &EditModulesAndRadio},
        {"outputs and users", &EditOutputsAndUsers},
        {"phone numbers", &EditPhoneNumbers},
        {"fully populated", [](TAmbrelImageModel& t) { t.M.InTransaction([&] { AmbrelSample::Fill(t.M.Client, t.Panel); }); }},
    };
    // Every edit gets its own source and target, so nothing carries over from one to the next and
    // a failure belongs to the named edit alone.
    for (const TEdit& edit : edits) {
        SCOPED_TRACE(edit.Name);
        TAmbrelImageModel source;
        edit.Apply(source);
        // Checked before Generate, which refuses a model whose validations fail; the messages then
        // show what is wrong with the edit.
        ASSERT_EQ(source.M.Messages(), std::vector<std::string>{});
        const TImage written = source.Generate();

        TAmbrelImageModel target;
        target.Parse(written);
        EXPECT_EQ(target.M.Messages(), std::vector<std::string>{});
        // Comparing the image generated again with the first one finds whatever the parser dropped
        // or changed, without naming each field.
        EXPECT_EQ(DifferencesAfterCodes(target.Generate(), written), std::vector<std::uint32_t>{});
        // Counts objects in the models as well, since the image comparison looks only at bytes.
        EXPECT_EQ(target.M.All<TVfhAmbrelSensor>().size(), source.M.All<TVfhAmbrelSensor>().size());
        EXPECT_EQ(target.Ids<TVfhAmbrelOutput>(), source.Ids<TVfhAmbrelOutput>());
    }
}

TEST_F(AmbrelImage, ParsingReconcilesTheStore)
{
    EditModulesAndRadio(*this);
    EditOutputsAndUsers(*this);
    // Generated from the same model that later reads it, so only the bytes altered below can call
    // for a change in the store.
    TImage image = Generate();
    // The image as the panel gives it back: ordinary user 4 gone (byte 8 is
    // 2), output 3's troubles all set.
    image[138 + 14 * 4 + 8] = 2;
    // Bytes 94 to 96. The model lists just troubles 0, 5 and 12, so the parse must turn the list
    // type into the whole list.
    image[77 + 5 * 3 + 2] = image[77 + 5 * 3 + 3] = image[77 + 5 * 3 + 4] = 0xFF;

    // Pointers are kept from before the parse; comparing addresses afterwards shows that objects
    // were updated in place and not deleted and made anew.
    TVfhAmbrelZone* zone4 = Zone(4);
    TVfhAmbrelSensor* sensor1 = Sensor(1);
    TVfhAmbrelOutput* output3 = Output(3);
    Parse(image);
    // Objects the image still holds keep their identity.
    EXPECT_EQ(Zone(4), zone4);
    EXPECT_EQ(Sensor(1), sensor1);
    EXPECT_EQ(Output(3), output3);
    EXPECT_EQ(Output(3)->ReactionTroublesType, vfhListAll);
    EXPECT_EQ(Ids<TVfhAmbrelUser>(), (std::vector<std::int32_t>{17, 18, 19, 20, 21}));
    // Only the administrator and the engineer hold a code.
    for (auto* user : M.All<TVfhAmbrelUser>())
        EXPECT_EQ(user->Code, user->Id == TVfhAmbrelUser::Admin || user->Id == TVfhAmbrelUser::Engineer ? "******" : "")
            << user->Id;
    // Key fob 5 keeps its number and its keys' actions.
    auto fobs = M.All<TVfhAmbrelRemoteControl>();
    // Stops the test if the count is wrong, because front() on an empty list is undefined.
    ASSERT_EQ(fobs.size(), 1u);
    EXPECT_EQ(fobs.front()->Id, 5);
    // Keyed by key number alone, which is enough because there is exactly one fob. The expected 6
    // and 3 are what EditModulesAndRadio set.
    std::map<std::int32_t, int> actions;
    for (auto* key : M.All<TVfhAmbrelRemoteControlKey>()) actions[key->Id] = key->Action;
    EXPECT_EQ(actions, (std::map<std::int32_t, int>{{1, 6}, {2, 3}, {3, 3}, {4, 3}}));

    // A failing parse leaves the store as it was.
    const std::size_t zones = M.All<TVfhAmbrelZone>().size();
    const std::size_t users = M.All<TVfhAmbrelUser>().size();
    // One byte short of 2673, which the parser refuses before it changes anything; the counts
    // taken above confirm it.
    EXPECT_THROW(Parse(TImage(2672, 0)), Exception);
    EXPECT_EQ(M.All<TVfhAmbrelZone>().size(), zones);
    EXPECT_EQ(M.All<TVfhAmbrelUser>().size(), users);
}

TEST_F(AmbrelImage, ModulesAndGsmSettingsReadBackUnderTheirOwnNumbers)
{
    // GSM module 2 alone comes back as module 2 beside the built-in one.
    M.InTransaction([&] { M.Client->DeleteInstance(M.All<TVfhAmbrelExpansionNorvath>().front()); });
    auto* gsm = NewModule<TVfhAmbrelExpansionNorvath>(2);
    M.Set(gsm, "Enabled", TVfcDataAccessorBoolean::FromValue(true));
    M.Set(gsm, "ServerName2", TVfcDataAccessorString::FromValue("srv2"));
    const TImage written = Generate();
    // Bits 1 and 2 of byte 10 mark GSM modules 1 and 2. Under the mask 0x06 a value of 0x04 means
    // module 2 without module 1.
    EXPECT_EQ(written[10] & 0x06, 0x04);
    // The settings of module 2 go to the second block, at 2024, and not to the first free one. The
    // name starts 370 bytes in and ends with a zero.
    EXPECT_EQ(Slice(written, 2024 + 370, 5), (TImage{'s', 'r', 'v', '2', 0}));

    TAmbrelImageModel target;
    target.Parse(written);
    ASSERT_EQ(target.Ids<TVfhAmbrelExpansionNorvath>(), (std::vector<std::int32_t>{1, 2}));
    auto* second = target.M.ById<TVfhAmbrelExpansionNorvath>(2);
    EXPECT_TRUE(second->Enabled);
    EXPECT_EQ(second->ServerName2, "srv2");
    // Module 1 is back though its bit was clear, but it must stay disabled and not take over the
    // setting of module 2.
    EXPECT_FALSE(target.M.ById<TVfhAmbrelExpansionNorvath>(1)->Enabled);
}

// The fuzz target's whole-image seeds are what the generator writes now: a
// seed left from an older generator fails here; run from the top of the
// source tree with VEK_WRITE_SEEDS=1 to write them again.
TEST_F(AmbrelImage, FuzzSeedsAreWhatTheGeneratorWritesNow)
{
    // A relative path, so it depends on the directory the test is started from.
    const std::filesystem::path corpus = "CaAmbrel/AmbrelIOParser_fuzz_corpus";
    auto write = [&](const char* name, const TImage& image) { Testing::CheckSeedFile(corpus, name, image); };
    write("factory.bin", Factory());
    // Has to be written before the two edits below, which change this same model.
    write("new-model.bin", Generate());
    EditModulesAndRadio(*this);
    EditOutputsAndUsers(*this);
    write("edited.bin", Generate());
    // A separate model, since the fixture's own one already carries the edits.
    TAmbrelImageModel populated;
    populated.M.InTransaction([&] { AmbrelSample::Fill(populated.M.Client, populated.Panel); });
    // The populated sample sets its outputs up in the order the store lists
    // them, which the tests run before it in the same program change, and
    // its image shows that order: that seed is written when asked, never
    // compared.
    if (std::getenv("VEK_WRITE_SEEDS")) write("populated.bin", populated.Generate());
}

// ---------------------------------------------------------------------------
// Hostile bytes and refused models

TEST_F(AmbrelImage, UntrustedBytesStayInsideTheTables)
{
    // Starts from the factory image so that only the bytes planted below, and the factory's own
    // group 11, are out of range.
    TImage image = Factory();
    // A wired-zone module in the factory state: zones 3 to 10 name group 11.
    image[1088] = 0x01;
    // A key fob numbered 17; a sensor in zone 200; one in zone 1 at place 9.
    const TImage fob17{0xFE, 0x10, 131, 0x01, 0x02, 0x03};
    // Zones and places are stored less one: 0xC7 is 199, so zone 200. In the next record 0x00 is
    // zone 1 and 0x08 is place 9.
    const TImage sensor200{0xC7, 0x00, 128, 0x01, 0x02, 0x04};
    const TImage place9{0x00, 0x08, 128, 0x01, 0x02, 0x05};
    // The three records go into neighbouring six-byte slots. The fob is dropped and uses up no
    // sensor number, so the other two become sensors 1 and 2.
    std::copy(fob17.begin(), fob17.end(), image.begin() + 1190);
    std::copy(sensor200.begin(), sensor200.end(), image.begin() + 1196);
    std::copy(place9.begin(), place9.end(), image.begin() + 1202);
    Parse(image);

    EXPECT_TRUE(M.All<TVfhAmbrelRemoteControl>().empty());
    EXPECT_EQ(Ids<TVfhAmbrelZone>(), (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    // Group 11 does not exist in the model, so the zones that name it fall back to group 1 instead
    // of being left out.
    EXPECT_EQ(Zone(3)->Group, Group(1));
    EXPECT_EQ(Zone(10)->Group, Group(1));
    // Both sensors are kept though their places are wrong. The test stops here if one is missing,
    // before the lines below dereference them.
    ASSERT_EQ(M.All<TVfhAmbrelSensor>().size(), 2u);
    EXPECT_EQ(Sensor(1)->Zone, nullptr);
    // Zone 1 is the panel's own: the sensor has no place there.
    EXPECT_EQ(Sensor(2)->Zone, Zone(1));
    EXPECT_EQ(Sensor(2)->InZoneId, 0);
}

TEST_F(AmbrelImage, ModelsThatWouldWriteOutsideTheTablesAreRefused)
{
    // Radio expander 1 covers zone 3 alone, giving the sensor cases a valid zone, so each fails
    // only for the reason in its name.
    NewWireless(1, 3, 3);
    auto* zone3 = NewZone(3);
    const struct {
        const char* Name;
        std::function<void(TAmbrelImageModel&)> Apply;
    } cases[] = {
        {"key fob 17",
         [](TAmbrelImageModel& t) {
             // The image has room for 16 key fobs, so 17 is the first number that does not fit.
             t.M.InTransaction([&] { TVfhAmbrelRemoteControl::Create(t.M.Client, 17, 131, t.Panel); });
         }},
        {"sensor 49", [&](TAmbrelImageModel& t) { t.NewSensor(49, zone3); }},
        {"sensor without a zone", [](TAmbrelImageModel& t) { t.NewSensor(1, nullptr); }},
        {"sensor in no place", [&](TAmbrelImageModel& t) {
             // A zone has four places for sensors, so the fifth one gets none.
             for (std::int32_t id = 1; id <= 5; ++id) t.NewSensor(id, zone3);
         }},
    };
    // Taken while the model is still valid, as the reference for the check after the loop.
    const TImage before = Generate();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        c.Apply(*this);
        EXPECT_THROW(Generate(), EAssertionFailed);
        // All cases work on the same model, so what one added is removed before the next;
        // otherwise a later case could be refused because of an earlier one.
        M.InTransaction([&] {
            // The objects are gathered first and deleted in one call, so the store's lists are not
            // changed while the loops walk through them.
            std::vector<TObject*> made;
            for (auto* s : M.All<TVfhAmbrelSensor>()) made.push_back(s);
            for (auto* r : M.All<TVfhAmbrelRemoteControl>()) made.push_back(r);
            VfhDeleteAll(M.Client, made);
        });
    }
    // Shows that the refusals and the clean-up left nothing behind and that the model can be
    // written again.
    EXPECT_EQ(Generate(), before);
}

} // namespace
} // namespace Vek
