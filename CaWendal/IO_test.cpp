// The Wendal image: its factory image, and the generator over models edited
// one way at a time.
#include "CaWendal/IO.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <tuple>
#include <string>
#include <vector>

#include "Frameworks/Core/Rtl/Exceptions.h"
#include "CaWendal/WendalImageFixture.h"
#include "Testing/FuzzSeeds.h"
#include "Testing/PanelConnected.h"

namespace Vek {
namespace {

using Testing::TPanelModel;
using Testing::TWendalModel;
using TImage = std::vector<std::uint8_t>;
namespace W = VfhWendalImage;

// Each test gets a fresh fixture, and with it a new panel model of its own, so M, Panel, Factory,
// Generate and Parse can be used unqualified. A test that needs a second panel, such as one that
// reads what the first wrote, makes a local TWendalModel beside it.
class WendalImage : public ::testing::Test, public TWendalModel {};

TEST_F(WendalImage, TheFactoryImageIsTheFamilysOwn)
{
    const TImage image = Factory();
    // The size is asserted first because the checks below index up to the last byte.
    ASSERT_EQ(image.size(), 2728u);
    EXPECT_EQ(At(image, 0, 14),
              (TImage{0x13, 0x0E, 0x00, 0x00, 0x06, 0x00, 0x02, 0x0F, 0x12, 0x1E, 0x00, 0x05, 0x18, 0x00}));
    // The low five bits of a zone record's first byte are the type code: 0x11 is 17 for zone 1 and
    // 0x15 is 21 for zone 2. A new model writes these same two codes.
    EXPECT_EQ(At(image, W::Map.Zones.Record(1), 3), (TImage{0x11, 0x3F, 0x00}));
    EXPECT_EQ(At(image, W::Map.Zones.Record(2), 3), (TImage{0x15, 0x3F, 0x00}));
    EXPECT_EQ(At(image, W::Map.Users.Record(19) + 8, 6), (TImage{0x03, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}));
    // 0xAA8 is 2728, the image size, so this covers the last 130 bytes. With the next line, which
    // finds 0x00 at 0xA25, it pins the exact start of the blank tail.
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
    // The mask drops the upper three bits, which are not part of the type code. Zone 3 is not in a
    // new model, so its code is 0, which a read takes as no zone.
    EXPECT_EQ(image[W::Map.Zones.Record(1)] & 0x1F, 17);
    EXPECT_EQ(image[W::Map.Zones.Record(2)] & 0x1F, 21);
    EXPECT_EQ(image[W::Map.Zones.Record(3)] & 0x1F, 0);
    // Outputs keep their reaction code in the low five bits as well: 6 reacts to troubles and 16
    // is indication.
    EXPECT_EQ(image[W::Map.Outputs.Record(1)] & 0x1F, 6);
    EXPECT_EQ(image[W::Map.Outputs.Record(3)] & 0x1F, 16);
    // Output 1 lists "Отсутствие сети 220В" only: bit 1 of its trouble word.
    EXPECT_EQ(At(image, W::Map.Outputs.Record(1) + 2, 2), (TImage{0x02, 0x00}));
    // Byte 8 of a user record is the in-use byte. A new model has no ordinary users, so it must be
    // 0 for numbers 1 to 16.
    for (std::uint32_t n = 1; n <= 16; ++n) EXPECT_EQ(image[W::Map.Users.Record(n) + 8], 0) << n;
    // Bytes 5 to 7 hold a code as six digits, two to a byte. Three 0xFF bytes, as for user 18,
    // mean that there is no code.
    EXPECT_EQ(At(image, W::Map.Users.Record(17) + 5, 3), (TImage{0x90, 0x51, 0x62}));
    EXPECT_EQ(At(image, W::Map.Users.Record(18) + 5, 3), (TImage{0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(At(image, Block(1), 64), TImage(64, 0xFF));
    EXPECT_EQ(image[0x0A] & 0x0E, 0);
    // The built-in module keeps its presence byte; block 2 and the Ethernet
    // settings stay the factory's.
    EXPECT_EQ(image[W::Map.GsmSlots.Record(1)], 0xFF);
    // This compares 246 bytes of the second communicator block, from 0xAC up to 418. A new model
    // has no second GSM module, so the generator has nothing of its own to put there.
    EXPECT_EQ(At(image, Block(2) + 0xAC, 418 - 0xAC), At(factory, Block(2) + 0xAC, 418 - 0xAC));
    EXPECT_EQ(At(image, W::Map.Ethernet.Offset, 100), At(factory, W::Map.Ethernet.Offset, 100));
    // The GSM test period is stored as hours and then minutes, so the default reads as 3 hours 0
    // minutes.
    EXPECT_EQ(At(image, Block(1) + 0xB2, 2), (TImage{3, 0}));
}

// Each case edits a new panel one way and names the bytes it must give.
TEST_F(WendalImage, TheGeneratorWritesEachEditWhereThePanelReadsIt)
{
    // Edit receives the model of its own case, Offset counts from the start of the image, and the
    // length of Expected decides how many bytes are compared.
    struct TCase {
        const char* Name;
        std::function<void(TWendalModel&)> Edit;
        std::uint32_t Offset;
        TImage Expected;
    };
    // The lookups take the case's model as a parameter. Using the fixture's M here would edit a
    // panel that the case never generates.
    auto zone = [](TWendalModel& t, std::int32_t id) { return t.M.ById<TVfhWendalZone>(id); };
    auto output = [](TWendalModel& t, std::int32_t id) { return t.M.ById<TVfhWendalOutput>(id); };
    // Worked values: 90 minutes become 1 hour and 30 minutes; the code "1234" is padded on the
    // left to 00 12 34; a masked code is not written, so the bytes of the image underneath stay
    // 0xFF. A duration on an indication output is not written either, and byte 1 keeps 0x78.
    const TCase cases[] = {
        {"zones all but 1 and 3",
         [&](TWendalModel& t) {
             // A new panel has zones 1 and 2 only. Zone 3 has to exist before a reaction record
             // can point to it.
             t.M.InTransaction([&] { TVfhWendalZone::Create(t.M.Client, 4, 3, {}, t.Panel); });
             auto* o = output(t, 2);
             t.M.SetInt(o, "ReactionType", 0);
             // Kind 2 is "all but the listed". Zones 1 and 3 are bits 0 and 2, together 0x05; the
             // field is the complement of that, 0xFA 0xFF, with the bits that belong to no zone
             // set too.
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
             // Kind 1 is "only the listed". Types 3 and 8 give 0x01 0x80, which shows that a
             // trouble's bit does not follow from its type number; the generator has to map each
             // one.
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
        // A new model for each case keeps the edits from adding up. Several of them assign a field
        // with no transaction or UpdateInstance, so they rely on Generate reading the objects as
        // they stand in memory.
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
        // Deleting module 1 leaves number 2 as the first module in the store. A generator that
        // counted modules instead of using their numbers would put it into block 1.
        M.Client->DeleteInstance(M.ById<TVfhWendalExpansionNorvath>(1));
        auto* second = TVfhWendalExpansion::Create<TVfhWendalExpansionNorvath>(M.Client, Panel, 2);
        second->Enabled = true;
        second->ServerName1 = "second";
        second->Serial = "00:01:02:03:04:05";
        M.Client->UpdateInstance(second);
    });
    const TImage image = Generate();
    // Bits 1 and 2 of byte 0x0A switch GSM modules 1 and 2 on. The value 0x04 means that module 2
    // is enabled and the deleted module 1 is not.
    EXPECT_EQ(image[0x0A] & 0x06, 0x04);
    EXPECT_EQ(At(image, Block(2) + 0x14C, 7), (TImage{'s', 'e', 'c', 'o', 'n', 'd', 0}));
    // Block 1 must keep the factory's server name field, which proves that the name "second" went
    // to one block and not to both.
    EXPECT_EQ(At(image, Block(1) + 0x14C, 32), At(factory, Block(1) + 0x14C, 32));
    // Byte 0 of a slot is the presence byte, 1 for a fitted module. The five bytes after it take
    // the last five octets of the serial, so the leading 00 has no place in the slot.
    EXPECT_EQ(At(image, W::Map.GsmSlots.Record(2), 6), (TImage{0x01, 0x01, 0x02, 0x03, 0x04, 0x05}));
}

// A module's serial cleared in a pane that read the panel is none on the
// panel: it reads back empty, not as the serial the slot held. The built-in
// communicator's serial, which no read gives to the model, stays as it was.
TEST_F(WendalImage, AClearedModuleSerialReadsBackEmpty)
{
    M.InTransaction([&] {
        auto* second = TVfhWendalExpansion::Create<TVfhWendalExpansionNorvath>(M.Client, Panel, 2);
        second->Serial = "00:01:02:03:04:05";
        M.Client->UpdateInstance(second);
        auto* ethernet = TVfhWendalExpansion::Create<TVfhWendalExpansionKalvet>(M.Client, Panel, 1);
        ethernet->Serial = "00:0A:0B:0C:0D:0E";
        M.Client->UpdateInstance(ethernet);
    });
    const TImage held = Generate();
    TWendalModel read;
    // After ReadFromPanel a later Generate goes over the panel's own image. The old serials are
    // therefore still underneath, and clearing them in the model has to overwrite them rather than
    // skip the field.
    read.ReadFromPanel(held);
    read.M.InTransaction([&] {
        // The casts give both pointers the common base type; a braced list in a range-for needs a
        // single element type.
        for (TVfhWendalExpansion* module : {static_cast<TVfhWendalExpansion*>(read.M.ById<TVfhWendalExpansionNorvath>(2)),
                                            static_cast<TVfhWendalExpansion*>(read.M.ById<TVfhWendalExpansionKalvet>(1))}) {
            // A failed ASSERT inside a lambda leaves the lambda only and not the test. Here it
            // guards the dereference on the next line.
            ASSERT_NE(module, nullptr);
            module->Serial.clear();
            read.M.Client->UpdateInstance(module);
        }
    });
    const TImage written = read.Generate();
    EXPECT_EQ(At(written, W::Map.GsmSlots.Record(1), 6), At(held, W::Map.GsmSlots.Record(1), 6));
    TWendalModel back;
    // The check reads into a new model, which has no earlier serial that could hide a field left
    // unwritten.
    back.Parse(written);
    ASSERT_NE(back.M.ById<TVfhWendalExpansionNorvath>(2), nullptr);
    EXPECT_EQ(back.M.ById<TVfhWendalExpansionNorvath>(2)->Serial, "");
    ASSERT_NE(back.M.ById<TVfhWendalExpansionKalvet>(1), nullptr);
    EXPECT_EQ(back.M.ById<TVfhWendalExpansionKalvet>(1)->Serial, "");
}

TEST_F(WendalImage, NumbersBeyondTheImagesTablesAreRefused)
{
    M.InTransaction([&] { TVfhWendalZone::Create(M.Client, 4, 5, {}, Panel); });
    TImage image(W::ImageSize);
    // The area has the right size, so zone number 5, one above the table's four, is what makes
    // this call fail.
    EXPECT_THROW(TVfhCaWendalIOMemorymapGenerator::Generate(M.Client, Panel, image), EAssertionFailed);
    TImage shorter(100);
    EXPECT_THROW(TVfhCaWendalIOMemorymapGenerator::Generate(M.Client, Panel, shorter), EAssertionFailed);
}

// A panel using what the family has: four zones, every output list kind,
// GSM numbers, and (as the case says) a second GSM/GPRS module and the
// Ethernet module.
void Populate(TWendalModel& t, bool second, bool ethernet)
{
    TPanelModel& m = t.M;
    m.InTransaction([&] {
        TVfhWendalZone::Create(m.Client, 4, 3, "Склад", t.Panel);
        TVfhWendalZone::Create(m.Client, 9, 4, "Подвал", t.Panel);
        // The ids are 1, 4 and 7, which leaves gaps in the table of eight. The flags differ
        // between them: SameOperator is set for 1 and 7, and priority for 4 and 7, so a swapped
        // flag or a shifted record shows in the round trip.
        for (std::int32_t id = 1; id <= 8; id += 3) {
            auto number = TVfhNativeDeviceItem::Create<TVfhWendalPhoneNumberGsm>(m.Client, id, t.Panel);
            number->Number = "+7916000000" + std::to_string(id);
            number->SameOperator = id % 2;
            number->EnableAlarmMessagesPriority = id > 3;
            // Create hands back a phone number that is not yet in the store, and AddInstance takes
            // it over. The zones above need no such call.
            m.Client->AddInstance(std::move(number));
        }
        t.Panel->Account = 0x4321;
        t.Panel->PowerCheckMode = 1;
        t.Panel->EventsDelivery->AlarmProtocol = 2;
        t.Panel->EventsDelivery->AlarmEventStartedWithSms = true;
        // 95 minutes do not make whole hours, so both bytes of the period are used: 1 and 35.
        t.Panel->TestPeriodGsm = MakeDuration(95, TVfcDurationUnits::Minutes);
        m.Client->UpdateInstance(t.Panel);
        // EventsDelivery is an instance of its own and needs its own update after the panel's. The
        // same holds for Sim1 of the GSM module below.
        m.Client->UpdateInstance(t.Panel->EventsDelivery);
        auto* gsm = m.ById<TVfhWendalExpansionNorvath>(1);
        gsm->Enabled = true;
        gsm->ServerName1 = "one.example";
        gsm->Sim1->AccessPoint = "internet";
        gsm->Sim1->Enabled = true;
        m.Client->UpdateInstance(gsm);
        m.Client->UpdateInstance(gsm->Sim1);
        if (second) {
            auto* two = TVfhWendalExpansion::Create<TVfhWendalExpansionNorvath>(m.Client, t.Panel, 2);
            two->Serial = "00:01:0A:3C:12:FB";
            two->FirmwareVersion = 0x0312;
            // 40001 is above 32767, so a port handled as a signed 16-bit number would not survive
            // the round trip.
            two->Server2Port = 40001;
            m.Client->UpdateInstance(two);
        }
        if (ethernet) {
            auto* lan = TVfhWendalExpansion::Create<TVfhWendalExpansionKalvet>(m.Client, t.Panel, 1);
            lan->IpAddress = 0x0A00000B;
            lan->ServerName2 = "lan.example";
            m.Client->UpdateInstance(lan);
        }
    });
    auto* zones = m.ById<TVfhWendalOutput>(2);
    m.SetInt(zones, "ReactionType", 0);
    m.SetInt(zones, "ReactionZonesType", 1);
    m.InTransaction([&] {
        // Zones 2 and 4 are bits 1 and 3, so "only the listed" gives 0x0A 0x00 in the output's
        // zone field.
        m.Client->AddInstance(std::make_unique<TVfhWendalOutputReactionZone>(zones, m.ById<TVfhWendalZone>(2)));
        m.Client->AddInstance(std::make_unique<TVfhWendalOutputReactionZone>(zones, m.ById<TVfhWendalZone>(4)));
        zones->Name = "Сирена";
        zones->Inversed = true;
        m.Client->UpdateInstance(zones);
    });
    m.InTransaction([&] {
        auto* troubles = m.ById<TVfhWendalOutput>(1);
        // Output 1 of a new panel already lists one trouble. Type 8 joins it, so the image carries
        // a list of two.
        m.Client->AddInstance(std::make_unique<TVfhWendalOutputReactionTrouble>(troubles, 8));
    });
}

// The parameters say whether the second GSM module and the Ethernet module are present. The
// fixture holds no model, because the test needs one to write and another to read.
class WendalRoundTrip : public ::testing::TestWithParam<std::tuple<bool, bool>> {};

// Generate, read into a new panel, generate again: the same bytes but the
// users' codes, which read back masked and are then not written.
TEST_P(WendalRoundTrip, AReadImageGeneratesTheSameBytes)
{
    const auto [second, ethernet] = GetParam();
    TWendalModel edited;
    Populate(edited, second, ethernet);
    const TImage image = edited.Generate();
    TWendalModel read;
    // Parse works on a new model that shares nothing with the edited one, so whatever the second
    // image has in common with the first came through the bytes or from the defaults.
    read.Parse(image);
    EXPECT_EQ(read.M.ById<TVfhWendalZone>(3)->Name, "Склад");
    EXPECT_EQ(read.M.ById<TVfhWendalUser>(17)->Code, "******");
    EXPECT_EQ(read.M.ById<TVfhWendalExpansionNorvath>(2) != nullptr, second);
    EXPECT_EQ(read.M.ById<TVfhWendalExpansionKalvet>(1) != nullptr, ethernet);
    TImage again = read.Generate();
    // Copies bytes 5 to 7 of each user record from the first image before comparing. Everything
    // else, the in-use byte 8 included, must match without help.
    for (std::uint32_t n = 1; n <= W::Map.Users.Count; ++n)
        for (std::uint32_t b = 5; b <= 7; ++b) again[W::Map.Users.Record(n) + b] = image[W::Map.Users.Record(n) + b];
    EXPECT_EQ(again, image);
}

// Two booleans combine into four instances. The names, such as OneNoEthernet or SecondEthernet,
// must be unique and may hold no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(Modules, WendalRoundTrip,
                         ::testing::Combine(::testing::Bool(), ::testing::Bool()), [](const auto& info) {
                             return std::string(std::get<0>(info.param) ? "Second" : "One") +
                                    (std::get<1>(info.param) ? "Ethernet" : "NoEthernet");
                         });

// Each case changes a generated image one way and checks what the read made
// of it.
TEST_F(WendalImage, TheParserReadsEachEditAsThePanelMeansIt)
{
    struct TCase {
        const char* Name;
        std::function<void(TImage&)> Edit;
        std::function<void(TWendalModel&)> Check;
    };
    // The store returns the trouble records of all outputs together, so they are filtered by
    // output. Sorting makes the comparison independent of the store's order.
    auto troubles = [](TWendalModel& t, std::int32_t id) {
        std::vector<std::uint8_t> types;
        for (auto* r : t.M.All<TVfhWendalOutputReactionTrouble>())
            if (r->Output == t.M.ById<TVfhWendalOutput>(id)) types.push_back(r->TroubleType);
        std::sort(types.begin(), types.end());
        return types;
    };
    const std::uint32_t out1 = W::Map.Outputs.Record(1);
    const std::uint32_t out2 = W::Map.Outputs.Record(2);
    const TCase cases[] = {
        {"trouble field all ones",
         [&](TImage& i) { i[out1 + 2] = i[out1 + 3] = 0xFF; },
         [&](TWendalModel& t) {
             // The new model listed one trouble for output 1. Reading all ones has to remove that
             // record as well as set the kind.
             EXPECT_EQ(t.M.ById<TVfhWendalOutput>(1)->ReactionTroublesType, vfhListAll);
             EXPECT_TRUE(troubles(t, 1).empty());
         }},
        {"trouble field all zeros",
         [&](TImage& i) { i[out1 + 2] = i[out1 + 3] = 0x00; },
         [&](TWendalModel& t) {
             EXPECT_EQ(t.M.ById<TVfhWendalOutput>(1)->ReactionTroublesType, vfhListNone);
             EXPECT_TRUE(troubles(t, 1).empty());
         }},
        {"troubles 3 and 8",
         [&](TImage& i) {
             i[out1 + 2] = 0x01;
             i[out1 + 3] = 0x80;
         },
         [&](TWendalModel& t) {
             EXPECT_EQ(t.M.ById<TVfhWendalOutput>(1)->ReactionTroublesType, vfhListOnlyListed);
             EXPECT_EQ(troubles(t, 1), (std::vector<std::uint8_t>{3, 8}));
         }},
        {"zone field all ones on a zone output",
         [&](TImage& i) {
             // The mask keeps the upper three bits of the record's first byte and puts reaction
             // code 4, zones, into the lower five.
             i[out2] = (i[out2] & 0xE0) | 4;
             i[out2 + 3] = i[out2 + 4] = 0xFF;
         },
         [&](TWendalModel& t) {
             auto* o = t.M.ById<TVfhWendalOutput>(2);
             EXPECT_EQ(o->ReactionType, 0);
             EXPECT_EQ(o->ReactionZonesType, vfhListAll);
             // The zone field's first byte, record byte 3, is also the second byte of the trouble
             // field. On a zone output it must not be taken for a list of troubles, so that list
             // reads as none.
             EXPECT_EQ(o->ReactionTroublesType, vfhListNone);
             EXPECT_TRUE(t.M.All<TVfhWendalOutputReactionZone>().empty());
         }},
        {"unknown reaction code reads as indication",
         [&](TImage& i) { i[out2] = (i[out2] & 0xE0) | 9; },
         [&](TWendalModel& t) { EXPECT_EQ(t.M.ById<TVfhWendalOutput>(2)->ReactionType, 2); }},
        {"zone code 0 and an unknown code remove the zones",
         [&](TImage& i) {
             // Code 0 means no zone, and 3 is a code the parser does not know. Both end the same
             // way: the zone the model held is removed.
             i[W::Map.Zones.Record(1)] &= 0xE0;
             i[W::Map.Zones.Record(2)] = (i[W::Map.Zones.Record(2)] & 0xE0) | 3;
         },
         [&](TWendalModel& t) { EXPECT_TRUE(t.M.All<TVfhWendalZone>().empty()); }},
        {"zone code 15 makes a pump zone",
         [&](TImage& i) { i[W::Map.Zones.Record(4)] = (i[W::Map.Zones.Record(4)] & 0xE0) | 15; },
         [&](TWendalModel& t) {
             // The panel's code and the model's type are different numbers: code 15 reads as
             // ZoneType 7. Zone 4 was not in the model before, so the read also has to create it.
             ASSERT_NE(t.M.ById<TVfhWendalZone>(4), nullptr);
             EXPECT_EQ(t.M.ById<TVfhWendalZone>(4)->ZoneType, 7);
         }},
        {"users: kept whatever byte 8, made only for 1",
         [&](TImage& i) {
             // User 17 is in the model already and stays even with byte 8 at 0. Users 5 and 6 are
             // not: the value 1 creates user 5 with a default name, while 2 does not create user
             // 6.
             i[W::Map.Users.Record(17) + 8] = 0;
             i[W::Map.Users.Record(5) + 8] = 1;
             i[W::Map.Users.Record(6) + 8] = 2;
         },
         [&](TWendalModel& t) {
             EXPECT_NE(t.M.ById<TVfhWendalUser>(17), nullptr);
             ASSERT_NE(t.M.ById<TVfhWendalUser>(5), nullptr);
             EXPECT_EQ(t.M.ById<TVfhWendalUser>(5)->Name, "Хозорган 5");
             EXPECT_EQ(t.M.ById<TVfhWendalUser>(6), nullptr);
             // Only the administrator and the engineer hold a code.
             for (auto* u : t.M.All<TVfhWendalUser>())
                 EXPECT_EQ(u->Code, u->Id == 17 || u->Id == 19 ? "******" : "") << u->Id;
         }},
        {"modules: 1 stays, 2 and Ethernet need byte 0 = 1",
         [&](TImage& i) {
             // Module 1 is kept although its presence byte is 0. For the second slot 2 is not
             // enough, since a module is made there for the value 1 alone.
             i[W::Map.GsmSlots.Record(1)] = 0;
             i[W::Map.GsmSlots.Record(2)] = 2;
             i[W::Map.EthernetSlots.Record(1)] = 1;
         },
         [&](TWendalModel& t) {
             EXPECT_NE(t.M.ById<TVfhWendalExpansionNorvath>(1), nullptr);
             EXPECT_EQ(t.M.ById<TVfhWendalExpansionNorvath>(2), nullptr);
             EXPECT_NE(t.M.ById<TVfhWendalExpansionKalvet>(1), nullptr);
         }},
        {"power check bits 2 and 3", [&](TImage& i) { i[5] = (i[5] & ~0x06) | 0x04; },
         [&](TWendalModel& t) { EXPECT_EQ(t.Panel->PowerCheckMode, 0); }},
        {"power check bits 3", [&](TImage& i) { i[5] |= 0x06; },
         [&](TWendalModel& t) { EXPECT_EQ(t.Panel->PowerCheckMode, 1); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TWendalModel t;
        // The changed image is read back into the model that generated it. The cases can thus show
        // a read removing or changing existing items as well as making new ones.
        TImage image = t.Generate();
        c.Edit(image);
        t.Parse(image);
        c.Check(t);
    }
}

// A panel configured elsewhere, read into a pane that deletes what it held:
// the write leaves nothing of it, neither over the read image nor over the
// factory image of a configuration that made the same items itself.
TEST_F(WendalImage, WhatThePaneDeletesLeavesThePanel)
{
    // The same setup serves the panel that is read and, in the second round, the pane itself, so
    // both rounds delete the same four items.
    auto configure = [](TWendalModel& m) {
        m.M.InTransaction([&] {
            auto* user = TVfhWendalUser::Create(m.M.Client, 3, {}, m.Panel);
            user->Code = "482916";
            m.M.Client->UpdateInstance(user);
            auto* admin2 = m.M.ById<TVfhWendalUser>(TVfhWendalUser::Admin2);
            admin2->Code = "135790";
            m.M.Client->UpdateInstance(admin2);
            TVfhWendalExpansion::Create<TVfhWendalExpansionNorvath>(m.M.Client, m.Panel, 2);
            TVfhWendalExpansion::Create<TVfhWendalExpansionKalvet>(m.M.Client, m.Panel, 1);
        });
    };
    const TImage factory = Factory();
    for (const bool read : {true, false}) {
        SCOPED_TRACE(read ? "over the read image" : "over the factory image");
        TWendalModel elsewhere;
        configure(elsewhere);
        TWendalModel pane;
        if (read)
            pane.Parse(elsewhere.Generate());
        else
            configure(pane);
        ASSERT_NE(pane.M.ById<TVfhWendalUser>(3), nullptr);
        pane.M.InTransaction([&] {
            pane.M.Client->DeleteInstance(pane.M.ById<TVfhWendalUser>(3));
            pane.M.Client->DeleteInstance(pane.M.ById<TVfhWendalUser>(TVfhWendalUser::Admin2));
            pane.M.Client->DeleteInstance(pane.M.ById<TVfhWendalExpansionNorvath>(2));
            pane.M.Client->DeleteInstance(pane.M.ById<TVfhWendalExpansionKalvet>(1));
        });
        const TImage image = pane.Generate();
        // The four bytes are the three of the code and the in-use byte. All must be the factory's
        // again, or the deleted user's code would still be on the panel.
        for (std::uint32_t n : {3u, std::uint32_t(TVfhWendalUser::Admin2)})
            EXPECT_EQ(At(image, W::Map.Users.Record(n) + 5, 4), At(factory, W::Map.Users.Record(n) + 5, 4)) << n;
        EXPECT_EQ(At(image, W::Map.GsmSlots.Record(2), 9), At(factory, W::Map.GsmSlots.Record(2), 9));
        EXPECT_EQ(At(image, W::Map.EthernetSlots.Record(1), 9), At(factory, W::Map.EthernetSlots.Record(1), 9));
        // Admin2 is not looked for after this read: a new model has that user from the start and a
        // read never deletes one, so its presence would prove nothing.
        TWendalModel fresh;
        fresh.Parse(image);
        EXPECT_EQ(fresh.M.ById<TVfhWendalUser>(3), nullptr);
        EXPECT_EQ(fresh.M.ById<TVfhWendalExpansionNorvath>(2), nullptr);
        EXPECT_EQ(fresh.M.ById<TVfhWendalExpansionKalvet>(1), nullptr);
    }
}

// An ordinary user given a code is on the panel for the next read to show.
TEST_F(WendalImage, AnOrdinaryUserReadsBack)
{
    M.InTransaction([&] {
        auto* user = TVfhWendalUser::Create(M.Client, 5, {}, Panel);
        user->Code = "482916";
        M.Client->UpdateInstance(user);
    });
    const TImage image = Generate();
    // "482916" packs into 0x48 0x29 0x16, and the in-use byte becomes 1, which is what lets the
    // next read create the user.
    EXPECT_EQ(At(image, W::Map.Users.Record(5) + 5, 4), (TImage{0x48, 0x29, 0x16, 0x01}));
    TWendalModel read;
    read.Parse(image);
    ASSERT_NE(read.M.ById<TVfhWendalUser>(5), nullptr);
    EXPECT_EQ(read.M.ById<TVfhWendalUser>(5)->Code, "******");
}

// An ordinary user the panel holds by its code alone (its in-use byte left
// 0, as some writers leave it) is read, and a read written back leaves its
// code and its byte as they were.
TEST_F(WendalImage, AnOrdinaryUserHeldByItsCodeAloneIsRead)
{
    M.InTransaction([&] {
        auto* user = TVfhWendalUser::Create(M.Client, 5, {}, Panel);
        user->Code = "482916";
        M.Client->UpdateInstance(user);
    });
    TImage image = Generate();
    // Clearing the in-use byte leaves the code as the one sign of the user.
    image[W::Map.Users.Record(5) + 8] = 0;
    TWendalModel read;
    read.ReadFromPanel(image);
    ASSERT_NE(read.M.ById<TVfhWendalUser>(5), nullptr);
    EXPECT_EQ(read.M.ById<TVfhWendalUser>(5)->Code, "******");
    EXPECT_EQ(read.M.ById<TVfhWendalUser>(5)->Name, "Хозорган 5");
    // The whole image is compared. The masked code must not replace the real one, and the
    // generator must not turn the in-use byte from 0 to 1.
    EXPECT_EQ(read.Generate(), image);
    // Neither a blank record nor a remote configuration's zeros hold a user.
    for (const std::uint8_t blank : {0xFF, 0x00}) {
        TImage none = image;
        // The in-use byte is still 0 here, so with the code blanked nothing in the record marks a
        // user.
        std::fill_n(none.begin() + W::Map.Users.Record(5) + 5, 3, blank);
        TWendalModel fresh;
        fresh.Parse(none);
        EXPECT_EQ(fresh.M.ById<TVfhWendalUser>(5), nullptr) << int(blank);
    }
}

// Every kind of the trouble and zone lists, read from the bytes the
// generator gives and written back: the same kind, the same items, the same
// bytes. The spare bits of both fields tell "Кроме тех" from "Только те".
TEST_F(WendalImage, EveryListKindReadsBackAsWrittenAndKeepsItsBytes)
{
    struct TCase {
        const char* Name;
        std::uint8_t Reaction;
        std::uint8_t Kind;
        std::vector<std::int32_t> Listed;  // trouble types or zone numbers
        TImage Field;                      // the list's two bytes
        std::uint8_t ReadKind;
    };
    const std::vector<std::int32_t> allTroubles{0, 1, 2, 3, 4, 5, 6, 7, 8};
    // The nine troubles occupy the bits 0xB7 0x8A, which leaves 0x48 0x75 spare. "All but" sets
    // the spare bits and "only" clears them. Without that, "all but every one" would be 0x00 0x00,
    // the same as none. For zones the four low bits are used: 0x0F 0x00 against 0xF0 0xFF.
    const TCase cases[] = {
        {"troubles all but one", vfhWendalReactionTroubles, vfhListAllButListed, {7}, {0xFF, 0xF7},
         vfhListAllButListed},
        {"troubles all but every one", vfhWendalReactionTroubles, vfhListAllButListed, allTroubles, {0x48, 0x75},
         vfhListAllButListed},
        {"troubles only every one", vfhWendalReactionTroubles, vfhListOnlyListed, allTroubles, {0xB7, 0x8A},
         vfhListOnlyListed},
        {"troubles only two", vfhWendalReactionTroubles, vfhListOnlyListed, {3, 8}, {0x01, 0x80}, vfhListOnlyListed},
        {"troubles all", vfhWendalReactionTroubles, vfhListAll, {}, {0xFF, 0xFF}, vfhListAll},
        {"troubles none", vfhWendalReactionTroubles, vfhListNone, {}, {0x00, 0x00}, vfhListNone},
        {"zones all but one", vfhWendalReactionZones, vfhListAllButListed, {2}, {0xFD, 0xFF}, vfhListAllButListed},
        {"zones only every one", vfhWendalReactionZones, vfhListOnlyListed, {1, 2, 3, 4}, {0x0F, 0x00},
         vfhListOnlyListed},
        {"zones all but every one", vfhWendalReactionZones, vfhListAllButListed, {1, 2, 3, 4}, {0xF0, 0xFF},
         vfhListAllButListed},
        {"zones only one", vfhWendalReactionZones, vfhListOnlyListed, {3}, {0x04, 0x00}, vfhListOnlyListed},
    };
    // Collects the records of both lists, so a trouble record left behind on a zone output, or the
    // reverse, appears as an extra item and fails the comparison.
    auto listed = [](TWendalModel& t, TVfhWendalOutput* output) {
        std::vector<std::int32_t> items;
        for (auto* r : t.M.All<TVfhWendalOutputReactionTrouble>())
            if (r->Output == output) items.push_back(r->TroubleType);
        for (auto* r : t.M.All<TVfhWendalOutputReactionZone>())
            if (r->Output == output) items.push_back(r->Zone->Id);
        std::sort(items.begin(), items.end());
        return items;
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const bool zones = c.Reaction == vfhWendalReactionZones;
        TWendalModel written;
        auto* output = written.M.ById<TVfhWendalOutput>(1);
        written.M.InTransaction([&] {
            // A new panel has zones 1 and 2 only; the rows that list four zones need 3 and 4 as
            // well.
            TVfhWendalZone::Create(written.M.Client, 9, 3, {}, written.Panel);
            TVfhWendalZone::Create(written.M.Client, 9, 4, {}, written.Panel);
            output->SetReactionType(written.M.Client, c.Reaction);
            if (zones)
                output->SetReactionZonesType(written.M.Client, c.Kind);
            else
                output->SetReactionTroublesType(written.M.Client, c.Kind);
            // Runs after the setters and before the row's items are added, so that the default
            // trouble of output 1 does not mix with the list under test.
            for (auto* r : written.M.All<TVfhWendalOutputReactionTrouble>()) written.M.Client->DeleteInstance(r);
            for (const std::int32_t item : c.Listed)
                if (zones)
                    written.M.Client->AddInstance(std::make_unique<TVfhWendalOutputReactionZone>(
                        output, written.M.ById<TVfhWendalZone>(item)));
                else
                    written.M.Client->AddInstance(
                        std::make_unique<TVfhWendalOutputReactionTrouble>(output, std::uint8_t(item)));
        });
        const TImage image = written.Generate();
        // The trouble field starts at record byte 2 and the zone field at byte 3, so the two
        // overlap in byte 3. Which one is valid depends on the reaction type.
        EXPECT_EQ(At(image, W::Map.Outputs.Record(1) + (zones ? 3 : 2), 2), c.Field);

        TWendalModel read;
        read.ReadFromPanel(image);
        auto* back = read.M.ById<TVfhWendalOutput>(1);
        EXPECT_EQ(zones ? back->ReactionZonesType : back->ReactionTroublesType, c.ReadKind);
        EXPECT_EQ(listed(read, back), c.ReadKind == c.Kind ? c.Listed : std::vector<std::int32_t>{});
        EXPECT_EQ(read.Generate(), image);
    }
}

// A special user the new panel lacks, given a code, reads back, so that
// writing the read configuration back leaves its code on the panel.
TEST_F(WendalImage, ASpecialUserGivenACodeReadsBack)
{
    M.InTransaction([&] {
        auto* user = TVfhWendalUser::Create(M.Client, 21, {}, Panel);
        user->Code = "135790";
        M.Client->UpdateInstance(user);
    });
    const TImage image = Generate();
    EXPECT_EQ(At(image, W::Map.Users.Record(21) + 5, 3), (TImage{0x13, 0x57, 0x90}));
    TWendalModel read;
    // The model is connected to a panel before it reads, so that the write goes over the image
    // just read. This is how the code survives below although the model shows it masked.
    Testing::ConnectToPanel(read.Panel);
    read.Parse(image);
    ASSERT_NE(read.M.ById<TVfhWendalUser>(21), nullptr);
    EXPECT_EQ(read.Generate(), image);
    TWendalModel fresh;
    // The counterpart: an image from a new model, which has no user 21, must not create one.
    fresh.Parse(TWendalModel().Generate());
    EXPECT_EQ(fresh.M.ById<TVfhWendalUser>(21), nullptr);
}

// A zone whose name was cleared reads back without a name, not with the
// default one a new zone is given, and its field stays empty when written.
TEST_F(WendalImage, AClearedZoneNameReadsBackEmpty)
{
    M.InTransaction([&] {
        // The zone is given a name and emptied afterwards, so the model holds a cleared name and
        // not one that was never set.
        auto* zone = TVfhWendalZone::Create(M.Client, 4, 4, "Склад", Panel);
        zone->Name.clear();
        M.Client->UpdateInstance(zone);
    });
    const TImage image = Generate();
    // An empty name is twelve zero bytes, unlike an absent code or phone number, which is 0xFF.
    EXPECT_EQ(At(image, W::Map.ZoneNames.Record(4), 12), TImage(12, 0));
    TWendalModel read;
    read.Parse(image);
    ASSERT_NE(read.M.ById<TVfhWendalZone>(4), nullptr);
    EXPECT_EQ(read.M.ById<TVfhWendalZone>(4)->Name, "");
    EXPECT_EQ(At(read.Generate(), W::Map.ZoneNames.Record(4), 12), TImage(12, 0));
}

// The model holds no call-back or SMS numbers: a panel that has some (set
// there by other means) has none after a write.
TEST_F(WendalImage, ThePanelsCallbackAndSmsNumbersAreBlankedOverItsOwnImage)
{
    namespace C = VfhPanelImage::CommunicatorBlock;
    TImage panel = Factory();
    // The writer works on the bytes of panel in place, so the vector must keep its size and
    // storage while the writer is in use.
    const TVfhImageWriter writer(panel);
    // Both communicator blocks get numbers, although the model has no second GSM module. The write
    // must blank block 2 all the same.
    for (std::uint32_t k = 1; k <= 2; ++k) {
        writer.SetPhone(C::CallbackNumbers.Field(2, C::CallbackNumber).At(Block(k)), "4951234567");
        writer.SetPhone(C::SmsNumbers.Field(1, C::Number8).At(Block(k)), "79057654321");
    }
    ReadFromPanel(panel);
    const TImage image = Generate();
    // The panel's image started as the factory's, so the factory's call-type bytes serve as the
    // expected ones below.
    const TImage factory = Factory();
    for (std::uint32_t k = 1; k <= 2; ++k) {
        // The number bytes mark a call-back record absent; the call-type
        // byte stays the panel's.
        for (std::uint32_t n = 1; n <= C::CallbackNumbers.Count; ++n)
            EXPECT_EQ(At(image, Block(k) + C::CallbackNumbers.Record(n), 6),
                      (TImage{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, factory[Block(k) + C::CallbackNumbers.Record(n) + 5]}))
                << k << " " << n;
        EXPECT_EQ(At(image, Block(k) + C::SmsNumbers.Offset, C::SmsNumbers.Size()), TImage(C::SmsNumbers.Size(), 0xFF))
            << k;
    }
}

// "Индикация" is code 16 over the factory image, whose outputs 1 and 2 hold
// other codes that read as it; over a panel's own image its own code stays.
TEST_F(WendalImage, AnIndicationOutputTakesItsCodeOverTheFactoryImage)
{
    for (std::int32_t n : {1, 2}) M.SetInt(M.ById<TVfhWendalOutput>(n), "ReactionType", vfhWendalReactionIndication);
    const TImage image = Generate();
    for (std::uint32_t n : {1u, 2u}) EXPECT_EQ(image[W::Map.Outputs.Record(n)] & 0x1F, 16) << n;

    TImage panel = Factory();
    for (std::uint32_t n : {1u, 2u}) {
        std::uint8_t& code = panel[W::Map.Outputs.Record(n)];
        // Code 12 stands for the other codes that read as indication. The upper three bits of the
        // byte are kept.
        code = std::uint8_t((code & 0xE0) | 12);
    }
    TWendalModel read;
    read.ReadFromPanel(panel);
    ASSERT_EQ(read.M.ById<TVfhWendalOutput>(1)->ReactionType, vfhWendalReactionIndication);
    const TImage again = read.Generate();
    // The model cannot tell code 12 from 16. Writing 16 here would change an output that nobody
    // edited.
    for (std::uint32_t n : {1u, 2u}) EXPECT_EQ(again[W::Map.Outputs.Record(n)] & 0x1F, 12) << n;
}

// The fuzz target's whole-image seeds are what the generator writes now: a
// seed left from an older generator fails here; run from the top of the
// source tree with VEK_WRITE_SEEDS=1 to write them again.
TEST_F(WendalImage, FuzzSeedsAreWhatTheGeneratorWritesNow)
{
    const std::filesystem::path corpus = "CaWendal/WendalIOParser_fuzz_corpus";
    // CheckSeedFile is given a path relative to the working directory, which is why the test
    // depends on where it is run.
    auto write = [&](const char* name, const TImage& bytes) { Testing::CheckSeedFile(corpus, name, bytes); };
    write("factory.bin", Factory());
    write("new-model.bin", Generate());
    TWendalModel populated;
    Populate(populated, true, true);
    write("populated.bin", populated.Generate());
    // One byte is less than the two-byte offset that the smaller seeds begin with, which covers
    // input too short to hold even that.
    write("short", {0x00});
    // Two bytes of offset (little-endian), then what goes there.
    write("zones", {0x28, 0x00, 0x03, 0x3F, 0x00, 0x16, 0x3F, 0x00, 0x0F, 0x3F, 0x00, 0x1F});
    write("outputs", {0x58, 0x00, 0x24, 0x10, 0xFF, 0x00, 0xFF, 0x26, 0x00, 0x00, 0x00, 0x00, 0x09});
    write("users", {0xAB, 0x00, 0x01, 0x33, 0x07});
    write("modules", {0x8A, 0x04, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x01, 0x01, 0x02, 0x03,
                      0x04, 0x05, 0x00, 0x03, 0x12, 0x01, 0xFF});
}

// What a read refuses leaves the store as it was.
TEST_F(WendalImage, AReadThatCannotBeMadeChangesNothing)
{
    // The image is taken before the zone is renamed, so it carries the old name. Any part of a
    // failed read that stayed in the store would show as a lost "Кухня".
    const TImage image = Generate();
    auto zoneName = [&] { return M.ById<TVfhWendalZone>(1)->Name; };
    M.InTransaction([&] {
        M.ById<TVfhWendalZone>(1)->Name = "Кухня";
        M.Client->UpdateInstance(M.ById<TVfhWendalZone>(1));
    });
    // One byte short of 2728 is enough to be refused.
    TImage shorter(image.begin(), image.end() - 1);
    EXPECT_THROW(Parse(shorter), Exception);
    EXPECT_EQ(zoneName(), "Кухня");

    // Output 3 is gone: the read fails in its transaction, which is undone.
    M.InTransaction([&] { M.Client->DeleteInstance(M.ById<TVfhWendalOutput>(3)); });
    EXPECT_THROW(Parse(image), EAssertionFailed);
    EXPECT_EQ(zoneName(), "Кухня");
    // The failed read must not have created output 3 again either, so two outputs remain.
    EXPECT_EQ(M.All<TVfhWendalOutput>().size(), 2u);
}

} // namespace
} // namespace Vek
