/*
 * Checks the translation between a panel's model and its 1485-byte image by comparing generated
 * bytes with expected ones and by parsing images back into a model. The model tests share one
 * pattern: edit the model inside a transaction, generate an image, perhaps alter bytes in it,
 * parse it and look at the objects that remain. Byte comparisons pin the layout, while round trips
 * show that generator and parser agree with each other; neither proves the other. The code-table
 * tests call the conversion functions directly and need no model. The last test ties the stored
 * fuzz seeds to the generator's present output.
 */
#include "CaQuendral/IO.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "CaQuendral/QuendralImageFixture.h"
#include "Frameworks/Core/Data/Variant.h"
#include "Testing/FuzzSeeds.h"

namespace Vek {
namespace {

using namespace VfhQuendralImage;
using Testing::TImage;

// Joins the test fixture to a panel model, so each test starts from its own new panel and no edit
// carries over to the next test.
class QuendralImage : public ::testing::Test, public Testing::TQuendralImageModel {
public:
    // Every object of the panel's model, for telling reused from remade.
    std::set<TObject*> Objects()
    {
        // Holds addresses, not values: two equal sets mean that the same objects are still there,
        // which a comparison of contents could not tell. Being a set, it ignores the order of the
        // store and counts an object once even if it is listed under two classes.
        std::set<TObject*> objects;
        for (const ClassInfo* cls :
             {&TVfhQuendralZone::StaticClassInfo(), &TVfhQuendralZoneAttributes::StaticClassInfo(),
              &TVfhQuendralUser::StaticClassInfo(), &TVfhQuendralUserPhoneNumber::StaticClassInfo(),
              &TVfhNativeDevicePhoneNumber::StaticClassInfo(), &TVfhQuendralCommunicatorGsmSimCard::StaticClassInfo(),
              &TVfhQuendralBridge::StaticClassInfo(), &TVfhQuendralEventsDelivery::StaticClassInfo()})
            for (TObject* o : M.Client->GetInstances(*cls)) objects.insert(o);
        return objects;
    }
    // Copies the bytes out so that a failed comparison prints them. The caller keeps offset +
    // count within the image.
    std::vector<std::uint8_t> At(const TImage& image, std::uint32_t offset, std::uint32_t count)
    {
        return {image.begin() + offset, image.begin() + offset + count};
    }
    // Model changes go through a transaction, as the store's users make them; Generate is called
    // after it has ended.
    void Edit(const std::function<void()>& f) { M.InTransaction(f); }
};

TEST_F(QuendralImage, ANewPanelGivesTheFactoryBytes)
{
    // Generated with no edit before it, so each byte below comes from the model's defaults. Only
    // the listed ranges are compared; a byte outside them may change without failing this test.
    const TImage image = Generate();
    ASSERT_EQ(image.size(), 1485u);
    const struct {
        std::uint32_t Offset;
        std::vector<std::uint8_t> Bytes;
    } expected[] = {
        {0, {0x14, 0x0C, 0x00, 0x00, 6, 0x02, 2, 15, 18, 30, 0x02, 5}},
        {14, {0x21, 0x30, 0x46}},
        {21, {5, 0}},
        {27, {6, 10}},
        {1033, {0x0D, 0, 0x10, 0, 0x10, 0, 3, 0}},
        {1187, {0x31, 0x75}},
        {1225, {0x31, 0x75}},
        {1263, {0x31, 0x75}},
        {1301, {0x31, 0x75}},
        {1339, {0x5A, 0x00, 10}},
    };
    for (const auto& e : expected)
        EXPECT_EQ(At(image, e.Offset, std::uint32_t(e.Bytes.size())), e.Bytes) << e.Offset;
    // The low five bits of a zone's first byte are its type code: 0x82 & 0x1F is 2, which reads as
    // type 12. All eight zones exist in a new panel.
    for (std::uint32_t n = 1; n <= 8; ++n)
        EXPECT_EQ(At(image, Zones.Record(n), 3), (std::vector<std::uint8_t>{0x82, 0, 0})) << n;
    // Byte 8 of a user record tells whether the slot is in use. The image has 21 slots, though the
    // generator accepts users only up to 4.
    for (std::uint32_t n = 1; n <= 21; ++n) EXPECT_EQ(image[Users.Record(n) + 8], 0) << n;
    // A phone slot without a number is filled with 0xFF, not with zeros as the unused end of a
    // name is.
    for (const TVfhImageTable& phones : {GsmNumbers, UserPhones, CallbackNumbers})
        EXPECT_EQ(At(image, phones.Offset, phones.Size()), std::vector<std::uint8_t>(phones.Size(), 0xFF));
    // Zone names in the system code page, zero-filled.
    EXPECT_EQ(At(image, ZoneNames.Record(3), 12),
              (std::vector<std::uint8_t>{0xC7, 0xEE, 0xED, 0xE0, ' ', '3', 0, 0, 0, 0, 0, 0}));
}

TEST_F(QuendralImage, TheSystemCounterResetIsStoredInTensOfMinutesHalvesToEven)
{
    // 25 minutes is 2.5 tens and gives 2, where rounding halves up would give 3; 35 minutes is 3.5
    // and gives 4, where cutting off would give 3. Both cases are needed to pin the rule.
    for (auto [minutes, stored] : {std::pair<std::uint16_t, std::uint8_t>{25, 2}, {35, 4}, {36, 4}, {250, 25}}) {
        Edit([&, minutes = minutes] { Panel->SystemEventCounterResetTime = MakeDuration(minutes, TVfcDurationUnits::Minutes); });
        EXPECT_EQ(Generate()[8], stored) << minutes;
    }
}

TEST_F(QuendralImage, ImagesRoundTripAndASecondReadReusesEveryObject)
{
    const TImage defaults = Generate();
    // Parsing a model's own image must change nothing that the image holds, so the next Generate
    // has to give the same bytes.
    Parse(defaults);
    EXPECT_EQ(Generate(), defaults);

    Fill();
    const TImage rich = Generate();
    // A second model in its own store, still at defaults: whatever it shows after the parse beyond
    // the defaults can only have come from the image.
    Testing::TQuendralImageModel other;
    other.Parse(rich);
    EXPECT_EQ(other.Generate(), rich);
    // The new model began with eight zones; the image has an empty slot for zone 8, so the parser
    // deleted that zone.
    EXPECT_EQ(other.Ids<TVfhQuendralZone>(), (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(other.Zone(1)->Name, "Кухня");
    EXPECT_EQ(other.User(1)->PhoneNumber->Number, "79001234567");
    EXPECT_EQ(other.Panel->SmsUsersCode, "ABC123");
    // The image keeps hours and minutes in separate fields, so the parser has to add them up again
    // to reach 95 minutes.
    EXPECT_EQ(other.Panel->TestPeriodGsm, MakeDuration(95, TVfcDurationUnits::Minutes));
    EXPECT_EQ(other.Panel->CommunicatorGsm->Sim1->Server2Address, "monitor.example.net");

    // Taken after Fill and before parsing. An object deleted and made anew would lose its place in
    // the set, and with it any pointer held elsewhere to the object.
    const std::set<TObject*> before = Objects();
    Parse(rich);
    Parse(rich);
    EXPECT_EQ(Objects(), before);
    EXPECT_EQ(Generate(), rich);
}

TEST_F(QuendralImage, WhatTheImageCannotHoldVanishesAndUsersStay)
{
    Edit([&] {
        // Types 16, 21 and 22 all turn into code 0, the code of an empty zone slot.
        Zone(1)->SetZoneType(M.Client, 16);
        Zone(2)->SetZoneType(M.Client, 21);
        Zone(3)->SetZoneType(M.Client, 22);
        // User 2 has no number and user 4 has one with a plus. Both must survive the read, because
        // a user's presence rests on the in-use byte and not on the phone field.
        auto* user = TVfhQuendralUser::Create(M.Client, 2, "", Panel);
        auto* withPlus = TVfhQuendralUser::Create(M.Client, 4, "", Panel);
        withPlus->PhoneNumber->Number = "+79001234567";
        (void)user;
        auto* gsm = M.Client->AddInstance(TVfhNativeDeviceItem::Create<TVfhQuendralPhoneNumberGsm>(M.Client, 3, Panel));
        (void)gsm;
        auto* callback =
            M.Client->AddInstance(TVfhNativeDeviceItem::Create<TVfhQuendralPhoneNumberCallback>(M.Client, 2, Panel));
        // The plus has no place in the packed form: the ten digits fill five bytes, 49 51 23 45
        // 67, and the number reads back without it.
        callback->Number = "+4951234567";
        callback->CallType = 1;
        // A call-back entry with an empty number, like GSM entry 3 above, leaves its slot erased;
        // the read takes that for no entry and deletes the object.
        M.Client->AddInstance(TVfhNativeDeviceItem::Create<TVfhQuendralPhoneNumberCallback>(M.Client, 4, Panel));
    });
    const TImage image = Generate();
    // A switched-off zone goes as an empty slot, its bits and name with it:
    // a read drops it, and writing that read back changes no byte.
    for (std::uint32_t n : {1, 2, 3}) {
        EXPECT_EQ(At(image, Zones.Record(n), Zones.RecordSize), std::vector<std::uint8_t>(Zones.RecordSize, 0)) << n;
        EXPECT_EQ(At(image, ZoneNames.Record(n), ZoneNames.RecordSize),
                  std::vector<std::uint8_t>(ZoneNames.RecordSize, 0))
            << n;
    }
    EXPECT_EQ(At(image, CallbackNumbers.Record(2), 6),
              (std::vector<std::uint8_t>{0x49, 0x51, 0x23, 0x45, 0x67, 0xF0}));

    Parse(image);
    EXPECT_EQ(Ids<TVfhQuendralZone>(), (std::vector<std::int32_t>{4, 5, 6, 7, 8}));
    EXPECT_EQ(Ids<TVfhQuendralUser>(), (std::vector<std::int32_t>{2, 4}));
    EXPECT_EQ(User(2)->PhoneNumber->Number, "");
    EXPECT_EQ(User(4)->PhoneNumber->Number, "79001234567");
    EXPECT_TRUE(M.All<TVfhQuendralPhoneNumberGsm>().empty());
    // (Deleting the empty number 4 closes the gap the model keeps none of.)
    ASSERT_EQ(M.All<TVfhQuendralPhoneNumberCallback>().size(), 1u);
    EXPECT_EQ(M.All<TVfhQuendralPhoneNumberCallback>()[0]->Number, "4951234567");
    EXPECT_EQ(M.All<TVfhQuendralPhoneNumberCallback>()[0]->CallType, 1);
    const TImage again = Generate();
    EXPECT_EQ(At(again, Zones.Offset, Zones.Size()), At(image, Zones.Offset, Zones.Size()));
    EXPECT_EQ(At(again, ZoneNames.Offset, ZoneNames.Size()), At(image, ZoneNames.Offset, ZoneNames.Size()));
}

TEST_F(QuendralImage, UserSlotsInUseDecideWhichUsersRemain)
{
    Edit([&] { TVfhQuendralUser::Create(M.Client, 1, "Первый", Panel); });
    TImage image = Generate();
    // Swaps the in-use bytes by hand: slot 1 is released though its name is still in the image,
    // and slot 2 is taken though the model has no such user. The flag alone must decide.
    image[Users.Record(1) + 8] = 0;
    image[Users.Record(2) + 8] = 1;
    // Kept only as an address to ask the store about. The parse deletes the object, so it must not
    // be dereferenced afterwards.
    const TObject* first = User(1);
    Parse(image);
    EXPECT_EQ(Ids<TVfhQuendralUser>(), std::vector<std::int32_t>{2});
    EXPECT_FALSE(M.Client->ContainsInstance(const_cast<TObject*>(first)));
    // Its name field is blank: a user without a name, not one named by
    // default (a name left empty comes back empty).
    EXPECT_EQ(User(2)->Name, "");
}

TEST_F(QuendralImage, ServersGoByAddressOrByName)
{
    auto* sim = Panel->CommunicatorGsm->Sim1;
    // Record of server 1 of SIM 1; its four address bytes begin at offset 2 within the record.
    const std::uint32_t first = Servers.Record(ServerRecord(1, 1));
    const struct {
        const char* Address;
        std::vector<std::uint8_t> AddressBytes;
        const char* Name;
        const char* ReadBack;
    } cases[] = {
        {"10.0.0.5", {10, 0, 0, 5}, "", "10.0.0.5"},
        // Short and hexadecimal forms are addresses too: the panel reaches
        // them by their bytes, and gives them back dotted. Padded parts are
        // decimal.
        {"10.5", {10, 0, 0, 5}, "", "10.0.0.5"},
        {"7", {0, 0, 0, 7}, "", "0.0.0.7"},
        {"0x7f.1", {127, 0, 0, 1}, "", "127.0.0.1"},
        {"192.168.001.010", {192, 168, 1, 10}, "", "192.168.1.10"},
        {"host.example", {0, 0, 0, 0}, "host.example", "host.example"},
        {"0.0.0.0", {0, 0, 0, 0}, "0.0.0.0", "0.0.0.0"},
        {"255.255.255.255", {0, 0, 0, 0}, "255.255.255.255", "255.255.255.255"},
        {"1.2.3.256", {0, 0, 0, 0}, "1.2.3.256", "1.2.3.256"},
    };
    for (const auto& c : cases) {
        Edit([&] {
            sim->Server1Address = c.Address;
            M.Client->UpdateInstance(sim);
        });
        const TImage image = Generate();
        EXPECT_EQ(At(image, first + 2, 4), c.AddressBytes) << c.Address;
        EXPECT_EQ(TVfhImageReader(image).GetText(Servers.Field(ServerRecord(1, 1), ServerName)), c.Name) << c.Address;
        Parse(image);
        // The pointer taken before the loop stays valid, because parsing reuses the SIM object.
        EXPECT_EQ(sim->Server1Address, c.ReadBack);
    }
}

// A blank panel's memory is erased (every byte 0xFF): its SIM and server
// texts hold nothing, not a row of "я".
TEST_F(QuendralImage, ABlankPanelsTextsReadAsNone)
{
    // Only the text tables are erased. The zone table keeps its codes, so the zones survive the
    // parse and their names can be checked.
    TImage image = Generate();
    for (const TVfhImageTable& table : {SimTexts, Servers, ZoneNames, UserNames})
        std::fill(image.begin() + table.Offset, image.begin() + table.Offset + table.Size(), 0xFF);
    Parse(image);
    for (auto* sim : {Panel->CommunicatorGsm->Sim1, Panel->CommunicatorGsm->Sim2}) {
        EXPECT_EQ(sim->AccessPoint, "");
        EXPECT_EQ(sim->Login, "");
        EXPECT_EQ(sim->Password, "");
        EXPECT_EQ(sim->Server1Address, "");
        EXPECT_EQ(sim->Server2Address, "");
    }
    for (auto* zone : M.Client->GetInstances(TVfhQuendralZone::StaticClassInfo()))
        EXPECT_EQ(static_cast<TVfhQuendralZone*>(zone)->Name, "");

    // Written back, the texts are empty ones, and so read again.
    Parse(Generate());
    EXPECT_EQ(Panel->CommunicatorGsm->Sim1->AccessPoint, "");
    EXPECT_EQ(Panel->CommunicatorGsm->Sim2->Server2Address, "");
}

TEST(QuendralImageCodes, ZoneTypesBothWays)
{
    // Indexed by zone type. The nonzero values are 1 to 21 without 16, each used once, which is
    // what makes the way back unambiguous.
    const std::uint8_t written[23] = {17, 9, 10, 18, 7, 12, 13, 15, 11, 14, 1, 6, 2, 19, 20, 3, 0, 4, 5, 8, 21, 0, 0};
    for (std::uint8_t type = 0; type < 23; ++type) {
        EXPECT_EQ(ZoneTypeToCode(type), written[type]) << int(type);
        if (written[type] != 0) {
            EXPECT_EQ(ZoneTypeFromCode(written[type]), type == 16 ? 12 : type) << int(type);
        }
    }
    // Only code 0 means that there is no zone. Codes with no type of their own, 16 and 22 to 31,
    // read as type 12, so the zone is kept. The loop stops at 31, the largest five-bit code.
    EXPECT_EQ(ZoneTypeFromCode(0), -1);
    EXPECT_EQ(ZoneTypeFromCode(16), 12);
    for (std::uint8_t code = 22; code < 32; ++code) EXPECT_EQ(ZoneTypeFromCode(code), 12) << int(code);
}

TEST(QuendralImageCodes, CallTypesAndDeliveryBits)
{
    // The four codes are a permutation of the types, so each converts back exactly; an unknown
    // code such as 9 falls back to type 0.
    const std::uint8_t callCodes[4] = {2, 0, 1, 3};
    for (std::uint8_t type = 0; type < 4; ++type) {
        EXPECT_EQ(VfhPanelImage::CallTypeToCode(type), callCodes[type]);
        EXPECT_EQ(VfhPanelImage::CallTypeFromCode(callCodes[type]), type);
    }
    EXPECT_EQ(VfhPanelImage::CallTypeFromCode(9), 0);

    // When several protocol bits are set, 0x02 wins over 0x80, and 0x80 over 0x10: 0x82 gives 1
    // and 0x90 gives 2. Other bits do not count, so 0x09 gives 0.
    const struct {
        std::uint8_t Bits;
        std::uint8_t Protocol;
    } delivery[] = {{0x00, 0}, {0x02, 1}, {0x80, 2}, {0x10, 3}, {0x82, 1}, {0x90, 2}, {0x12, 1}, {0x09, 0}};
    for (const auto& d : delivery) EXPECT_EQ(ProtocolFromBits(d.Bits), d.Protocol) << int(d.Bits);
    for (std::uint8_t protocol = 0; protocol < 4; ++protocol)
        EXPECT_EQ(ProtocolFromBits(ProtocolToBits(protocol)), protocol);
}

TEST_F(QuendralImage, AZoneReadAsArmGetsNewArmAttributesBeforeItsBits)
{
    Fill();
    const TImage image = Generate();  // zone 2 is an arm zone with its bits set
    // Changing the type away from arm leaves the zone with attributes that lack the arm settings.
    // The parser must replace that object before it sets the bits, or they would have nowhere to
    // go.
    Edit([&] { Zone(2)->SetZoneType(M.Client, VfhZoneTypeNoDelay); });
    TObject* common = Zone(2)->Attributes;
    Parse(image);
    ASSERT_TRUE(Zone(2)->Attributes->Is<TVfhQuendralZoneAttributesArm>());
    EXPECT_FALSE(M.Client->ContainsInstance(common));
    auto* arm = static_cast<TVfhQuendralZoneAttributesArm*>(Zone(2)->Attributes);
    EXPECT_TRUE(arm->AllowArm);
    EXPECT_TRUE(arm->AllowSystemAlarmCancel);
    EXPECT_EQ(arm->ArmSignalType, 1);
}

TEST_F(QuendralImage, TheGeneratorRefusesWhatTheImageCannotHoldAndWritesNothing)
{
    // Prefilled with 0xEE so that even a single byte written before a refusal shows in the
    // comparison.
    TImage image(ImageSize, 0xEE);
    const TImage untouched = image;
    // The undo matters as much as the edit: a bad value left in the model would make the next case
    // fail for the wrong reason. Any exception is accepted, since the refusals are of different
    // kinds.
    auto refused = [&](const std::function<void()>& edit, const std::function<void()>& undo) {
        Edit(edit);
        EXPECT_ANY_THROW(TVfhCaQuendralIOMemorymapGenerator::Generate(M.Client, Panel, image));
        EXPECT_EQ(image, untouched);
        Edit(undo);
    };
    // Values a file may bring past the editors.
    try {
        Edit([&] { Panel->TestAlarmTimeout = MakeDuration(300, TVfcDurationUnits::Seconds); });
        TVfhCaQuendralIOMemorymapGenerator::Generate(M.Client, Panel, image);
        ADD_FAILURE();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Значение поля выходит за границы");
    }
    EXPECT_EQ(image, untouched);
    // The largest value that still fits one byte; it stays in the model for the successful write
    // at the end.
    Edit([&] { Panel->TestAlarmTimeout = MakeDuration(255, TVfcDurationUnits::Seconds); });
    // 1093 minutes is 65580 seconds, just past the 65535 that two bytes hold; the undo sets
    // exactly that limit.
    refused([&] { Panel->CommunicatorGsm->TestPeriodGprs = MakeDuration(1093, TVfcDurationUnits::Minutes); },
            [&] { Panel->CommunicatorGsm->TestPeriodGprs = MakeDuration(65535, TVfcDurationUnits::Seconds); });
    refused([&] { Panel->SmsUsersCode = "12G456"; }, [&] { Panel->SmsUsersCode = "123456"; });
    auto* zone = Zone(1);
    refused([&] { zone->Id = 9; }, [&] { zone->Id = 1; });
    EXPECT_NO_THROW(TVfhCaQuendralIOMemorymapGenerator::Generate(M.Client, Panel, image));
    EXPECT_EQ(image[9], 255);
    EXPECT_EQ(At(image, 1339, 2), (std::vector<std::uint8_t>{0xFF, 0xFF}));
}

TEST_F(QuendralImage, AnImageOfAnotherSizeIsRefusedBeforeAnythingChanges)
{
    const TImage image = Generate();
    // An empty image and the sizes one byte either side of 1485. Generating after each shows that
    // the refusal came before any change to the model.
    for (std::size_t size : {std::size_t(0), std::size_t(1484), std::size_t(1486)}) {
        TImage wrong(size, 0);
        EXPECT_THROW(Parse(wrong), Exception) << size;
        EXPECT_EQ(Generate(), image);
    }
}

// The fuzz target's whole-image seeds are what the generator writes now: a
// seed left from an older generator fails here; run from the top of the
// source tree with VEK_WRITE_SEEDS=1 to write them again.
TEST_F(QuendralImage, FuzzSeedsAreWhatTheGeneratorWritesNow)
{
    const std::filesystem::path corpus = "CaQuendral/QuendralIOParser_fuzz_corpus";
    auto write = [&](const char* name, const TImage& image) { Testing::CheckSeedFile(corpus, name, image); };
    write("new-model.bin", Generate());
    Fill();
    TImage rich = Generate();
    write("populated.bin", rich);
    // Every zone code, users in every slot, phone fields of stray nibbles.
    for (std::uint32_t n = 1; n <= 8; ++n) rich[Zones.Record(n)] = std::uint8_t(n * 4 + 3);
    // Marks all 21 slots as used, far beyond the four users the model admits, so the seed leads
    // the parser through slots the generator would not fill.
    for (std::uint32_t n = 1; n <= 21; ++n) rich[Users.Record(n) + 8] = 1;
    rich[GsmNumbers.Record(3)] = 0xAB;
    rich[1035] = 0x92;
    write("odd-codes.bin", rich);
    // Three bytes only, for the path where the parser refuses an image by its size.
    write("short", TImage{0x10, 0x00, 0xFF});
}

} // namespace
} // namespace Vek
