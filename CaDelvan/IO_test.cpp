// The Delvan memory image: the factory image, derived bytes of a new model,
// the factory image read into a model, round trips of edited models, the
// code tables, hostile device bytes and models the generator refuses.
#include "CaDelvan/IO.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "CaDelvan/DelvanImageFixture.h"
#include "CaDelvan/DelvanSample.h"
#include "Frameworks/Core/Rtl/Exceptions.h"
#include "Testing/FuzzSeeds.h"

namespace Vek {
namespace {

using namespace VfhDelvanImage;
using Testing::TDelvanImageModel;
using Testing::Slice;
using Testing::TImage;

std::vector<std::uint32_t> DifferencesAfterCodes(const TImage& a, const TImage& b)
{
    return Testing::DifferencesAfterCodes(a, b, Map.Users);
}

// The base class gives each test a new model of its own, which is why Generate, Parse, M and Panel
// appear unqualified and why *this can be handed to the Edit functions below. A further
// TDelvanImageModel inside a test is a separate model.
class DelvanImage : public ::testing::Test, public TDelvanImageModel {};

TEST_F(DelvanImage, TheFactoryImageFollowsTheFactoryTable)
{
    const TImage factory = Factory();
    ASSERT_EQ(factory.size(), 2728u);
    EXPECT_EQ(Slice(factory, 0, 14),
              (TImage{0x13, 0x0E, 0x00, 0x00, 0x06, 0x02, 0x02, 0x0F, 0x12, 0x1E, 0x00, 0x05, 0x18, 0x00}));
    // Two hexadecimal digits to a byte: these three bytes are the SMS users code 213046 that the
    // factory image is later read back with.
    EXPECT_EQ(Slice(factory, 14, 3), (TImage{0x21, 0x30, 0x46}));
    EXPECT_EQ(Slice(factory, 1099, 9), (TImage{0x01, 0x01, 0x0A, 0x3C, 0x12, 0xFA, 0xE0, 0x03, 0x12}));
    // This slice ends at 2720 + 8 = 2728, the image size, and the filler checked next runs from
    // 2598 up to 2720 without a gap. Likewise 1057 + 42 = 1099 is where keypad 1 begins, and 1189
    // + 472 = 1661 is the first communicator block.
    EXPECT_EQ(Slice(factory, 2720, 8), TImage(8, 0x80));
    EXPECT_EQ(Slice(factory, 2598, 122), TImage(122, 0xFF));
    EXPECT_EQ(Slice(factory, 1057, 42), TImage(42, 0x00));
    EXPECT_EQ(Slice(factory, 1189, 472), TImage(472, 0xFF));
    // Zone 5's record and name; user 1's record; output 15's name tail.
    EXPECT_EQ(Slice(factory, 52, 3), (TImage{0x00, 0x3F, 0x00}));
    // Names are 12 bytes each, so zone 5's starts at 457 + 4 * 12 = 505, and its three-byte record
    // above is at 40 + 4 * 3 = 52. The tail of output 15's name ends at 625 + 15 * 12 = 805.
    EXPECT_EQ(Slice(factory, 457 + 4 * 12, 12),
              (TImage{0xC7, 0xEE, 0xED, 0xE0, 0x20, 0x35, 0x20, 0x20, 0x00, 0x20, 0x00, 0xFF}));
    EXPECT_EQ(Slice(factory, 163, 14),
              (TImage{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x33, 0x07, 0x01, 0x00, 0x00}));
    EXPECT_EQ(Slice(factory, 625 + 14 * 12 + 9, 3), (TImage{0x00, 0x00, 0xFF}));
    // Each communicator block and the Ethernet block.
    for (std::uint32_t block : {1661u, 2079u}) {
        // The two blocks are 418 bytes apart and hold the same values here, so one set of offsets
        // serves both; 2079 + 418 = 2497 is the start of the Ethernet block checked after the
        // loop.
        EXPECT_EQ(Slice(factory, block + 172, 8), (TImage{0x00, 0x00, 0x30, 0x00, 0x30, 0x00, 0x03, 0x00}));
        EXPECT_EQ(Slice(factory, block + 326, 2), (TImage{0xDC, 0xD6}));
        EXPECT_EQ(Slice(factory, block + 402, 2), (TImage{0x5A, 0x0A}));
    }
    EXPECT_EQ(Slice(factory, 2497 + 28, 6), (TImage{0xDC, 0xD6, 0xDC, 0xD6, 0x1E, 0x0A}));
}

// Shows which bytes of an unedited model equal the factory image and which the generator supplies
// itself. User codes are among the latter: the factory records hold none, yet users 17 and 19 have
// theirs here.
TEST_F(DelvanImage, ANewModelGivesTheDerivedBytes)
{
    const TImage factory = Factory();
    const TImage image = Generate();
    ASSERT_EQ(image.size(), 2728u);
    EXPECT_EQ(Slice(image, 0, 40), Slice(factory, 0, 40));
    EXPECT_EQ(Slice(image, 93, 5), (TImage{0x03, 0x00, 0xFF, 0xFF, 0xFF}));
    // User records are 14 bytes each from 163 with the code at offset 5, so user 17's code is at
    // 163 + 14 * 16 + 5 = 392 and user 19's, checked next, is at 420.
    EXPECT_EQ(Slice(image, 392, 3), (TImage{0x90, 0x51, 0x62}));
    // The engineer's code, and no ordinary user.
    EXPECT_EQ(Slice(image, 163 + 14 * 18 + 5, 3), (TImage{0x64, 0x02, 0x59}));
    // Offset 8 of a record tells whether the user is in use; zero in records 1 to 16 means the new
    // model has none of the ordinary users.
    for (std::uint32_t n = 1; n <= 16; ++n) EXPECT_EQ(image[163 + 14 * (n - 1) + 8], 0) << n;
    // Zones the model lacks are switched off; their other bytes stay.
    for (std::uint32_t n = 5; n <= 12; ++n) EXPECT_EQ(Slice(image, 40 + 3 * (n - 1), 3), (TImage{0, 0x3F, 0})) << n;
    // Keypad 1 is the factory's (presence, serial, options), its options byte (1105: supervision and
    // both buzzers, E0) among it.
    const std::uint32_t keypad = Map.KeypadSlots.Record(1);
    EXPECT_EQ(keypad + 6, 1105u);
    // Seven bytes, not the whole nine-byte record: the last two hold the firmware version, 03 12
    // in the factory image, and are left out of the comparison.
    EXPECT_EQ(Slice(image, keypad, 7), Slice(factory, keypad, 7));
    EXPECT_EQ(image[1105], 0xE0);

    // The edit goes through a transaction and UpdateInstance before Generate reads the store
    // again. Communicator mode sets byte 27 to 0x04, and testing for equality also shows that no
    // other bit of that byte is set.
    M.InTransaction([&] {
        Panel->CommunicatorMode = true;
        M.Client->UpdateInstance(Panel);
    });
    EXPECT_EQ(Generate()[27], 0x04);
}

TEST_F(DelvanImage, TheFactoryImageReadsIntoTheFactoryModel)
{
    Parse(Factory());

    ASSERT_EQ(M.All<TVfhDelvanExpansionJorral>().size(), 1u);
    auto* keypad = M.All<TVfhDelvanExpansionJorral>().front();
    EXPECT_EQ(keypad->Serial, "00:01:0A:3C:12:FA");
    EXPECT_EQ(keypad->FirmwareVersion, 0x0312);
    EXPECT_TRUE(keypad->AlarmBuzzerEnabled && keypad->ConnectionControlEnabled && keypad->ExitBuzzerEnabled);
    EXPECT_EQ(keypad->Group, nullptr);
    EXPECT_EQ(Ids<TVfhDelvanExpansionNorvath>(), std::vector<std::int32_t>{1});
    EXPECT_EQ(Ids<TVfhDelvanGroup>(), (std::vector<std::int32_t>{1, 2}));

    ASSERT_EQ(Ids<TVfhDelvanZone>(), (std::vector<std::int32_t>{1, 2, 3, 4}));
    const std::uint8_t zoneTypes[] = {10, 15, 12, 4};
    for (std::int32_t n = 1; n <= 4; ++n) EXPECT_EQ(Zone(n)->ZoneType, zoneTypes[n - 1]) << n;

    ASSERT_EQ(Ids<TVfhDelvanOutput>(), (std::vector<std::int32_t>{1, 2, 3}));
    const std::vector<std::string>& reactions = VfhReactionTypeCaptions();
    EXPECT_EQ(reactions[Output(1)->ReactionType], "Статус");
    EXPECT_EQ(reactions[Output(2)->ReactionType], "Постановка/Снятие");
    EXPECT_EQ(Output(2)->Duration.ToInt64(TVfcDurationUnits::Seconds), 120);
    EXPECT_EQ(Output(2)->SignalType, 1);
    EXPECT_EQ(Output(2)->GetDescription(), "02:00, Следование");
    EXPECT_EQ(reactions[Output(3)->ReactionType], "Неисправность");

    EXPECT_EQ(Ids<TVfhDelvanUser>(), (std::vector<std::int32_t>{17, 18, 19, 20, 21}));
    // The factory's records hold no code.
    for (auto* user : M.All<TVfhDelvanUser>()) EXPECT_EQ(user->Code, "");
    EXPECT_TRUE(M.All<TVfhDelvanSensor>().empty());
    EXPECT_TRUE(M.All<TVfhDelvanRemoteControl>().empty());
    EXPECT_TRUE(M.All<TVfhDelvanPhoneNumberCallback>().empty());
    EXPECT_TRUE(M.All<TVfhDelvanPhoneNumberGsm>().empty());
    EXPECT_TRUE(M.All<TVfhDelvanPhoneNumberSms>().empty());
    EXPECT_EQ(Panel->SmsUsersCode, "213046");
    EXPECT_EQ(M.Messages(), std::vector<std::string>{});
}

// ---------------------------------------------------------------------------
// Round trips of edited models

struct TImageEdit {
    const char* Name;
    std::function<void(TDelvanImageModel&)> Apply;
};

// The modules are made before zone 9, which lies beyond the four zones a new model has and needs a
// module to own it. The edits then cover text, numbers, flags and a reference to a group in one
// transaction.
void EditModules(TDelvanImageModel& t)
{
    auto* keypad = t.NewModule<TVfhDelvanExpansionJorral>(2);
    t.NewModule<TVfhDelvanExpansionLormand>(1);
    t.NewModule<TVfhDelvanExpansionPardel>(1);
    t.NewModule<TVfhDelvanExpansionMirvane>(1);
    auto* ethernet = t.NewModule<TVfhDelvanExpansionKalvet>(1);
    auto* radio = t.NewModule<TVfhDelvanExpansionIstrin>(1);
    t.NewZone(9, VfhZoneTypeArm, 2);
    t.M.InTransaction([&] {
        auto* client = t.M.Client;
        // Beside the wired-zone module the radio expander serves key fobs only.
        radio->FirstZoneId = radio->LastZoneId = 256;
        client->UpdateInstance(radio);
        keypad->Serial = "00:0C:18:AB:01:FF";
        keypad->FirmwareVersion = 0x0204;
        keypad->Group = t.Group(2);
        keypad->ExitBuzzerEnabled = true;
        client->UpdateInstance(keypad);
        ethernet->IpAddress = 0x0A00A8C0;
        ethernet->Port = 30001;
        ethernet->ServerName1 = "example.net";
        client->UpdateInstance(ethernet);
        // The cast is unchecked, so it depends on zone 9 having been made with VfhZoneTypeArm
        // above.
        auto* arm = static_cast<TVfhDelvanZoneAttributesArm*>(t.Zone(9)->Attributes);
        arm->ArmSignalType = 1;
        arm->AllowDisarm = true;
        client->UpdateInstance(arm);
    });
}

// Expander 2 covers zones 6 to 9 while expander 1 does not exist, so a reader that numbered
// expanders in the order found would get it wrong. Zone 6 takes sensors 1 and 3 and zone 9 takes
// sensor 2, which keeps a sensor's number apart from its place within a zone.
void EditRadioExpander2Alone(TDelvanImageModel& t)
{
    t.NewWireless(2, 6, 9);
    t.NewZone(6, 4, 2);
    t.NewZone(9, 0, 1);
    t.NewSensor(1, t.Zone(6), "00:00:80:00:00:01");
    t.NewSensor(3, t.Zone(6), "00:00:80:00:00:03");
    t.NewSensor(2, t.Zone(9), "00:00:80:00:00:02");
}

// Deletes the module a new model starts with, then makes number 2, so that the two numbers cannot
// be mistaken for each other. Sim2 is an object of its own and gets its own UpdateInstance beside
// the module's.
void EditGsmModule2Alone(TDelvanImageModel& t)
{
    t.M.InTransaction([&] { t.M.Client->DeleteInstance(t.M.All<TVfhDelvanExpansionNorvath>().front()); });
    auto* gsm = t.NewModule<TVfhDelvanExpansionNorvath>(2);
    t.M.InTransaction([&] {
        gsm->Enabled = true;
        gsm->ServerName2 = "srv2";
        gsm->Server1Port = 5002;
        gsm->InternetProtocol = 1;
        t.M.Client->UpdateInstance(gsm);
        gsm->Sim2->AccessPoint = "internet.apn";
        gsm->Sim2->Enabled = true;
        t.M.Client->UpdateInstance(gsm->Sim2);
    });
}

void EditKeyFobs(TDelvanImageModel& t)
{
    t.M.InTransaction([&] {
        auto* client = t.M.Client;
        // Made in the order 16, 3, so creation order and number differ; 16 is the last fob the
        // image has room for. The serial's third byte, 83, is 131 in hexadecimal, the value given
        // to Create, and 10 + id yields two digits, 26 and 13.
        for (std::int32_t id : {16, 3}) {
            auto* fob = TVfhDelvanRemoteControl::Create(client, id, 131, t.Panel);
            fob->Serial = "00:00:83:01:02:" + std::to_string(10 + id);
            client->UpdateInstance(fob);
        }
        // Runs over the keys of both fobs: key 1 gets action 1, key 2 action 6, key 3 action 7 and
        // further keys 0. An action above 7 would not survive the trip, since KeyActionStored
        // admits only 0 to 7. Key 2 also names output 3 as its source.
        for (auto* key : t.M.All<TVfhDelvanRemoteControlKey>()) {
            key->SetAction(client, std::uint8_t(key->Id == 1 ? 1 : key->Id == 2 ? 6 : key->Id == 3 ? 7 : 0));
            if (key->Id == 2) key->ActionSource = t.Output(3);
            client->UpdateInstance(key);
        }
    });
}

void EditOutputReactions(TDelvanImageModel& t)
{
    // The modules bring outputs beyond the first three; without them reaction types 3 to 13 would
    // have no output to sit on.
    t.NewModule<TVfhDelvanExpansionPardel>(1);
    t.NewModule<TVfhDelvanExpansionMirvane>(1);
    t.M.InTransaction([&] {
        auto* client = t.M.Client;
        // Reaction types 0 to 13 on outputs 1 to 14, lists of every kind but
        // 2, which reads back as kind 1 with the other items.
        for (auto* output : t.M.All<TVfhDelvanOutput>()) {
            // Output 1 takes type 0 and output 14 takes type 13; output 15 would give type 14, so
            // it is passed over and keeps its settings.
            const std::int32_t type = output->Id - 1;
            if (type > 13) continue;
            output->SetReactionType(client, std::uint8_t(type));
            output->Duration = MakeDuration(std::uint16_t(10 + type), TVfcDurationUnits::Seconds);
            output->SignalType = std::uint8_t(type % 2);
            output->Inversed = type % 3 == 0;
            output->AllowUserEditing = type % 4 == 0;
            output->Name = "Выход №" + std::to_string(output->Id);
            const std::uint8_t kind = std::uint8_t(type % 3 == 2 ? 3 : type % 3);
            // The reaction class decides which lists an output gets: classes 1 and 3 take groups,
            // class 3 takes zones as well, class 2 takes troubles, and other classes take none.
            switch (VfhReactionClass(output->ReactionType)) {
            case 1:
            case 3:
                output->SetReactionGroupsType(client, kind);
                if (kind == vfhListOnlyListed)
                    client->AddInstance(std::make_unique<TVfhDelvanOutputReactionGroup>(output, t.Group(2)));
                if (VfhReactionClass(output->ReactionType) == 3) {
                    output->SetReactionZonesType(client, vfhListOnlyListed);
                    client->AddInstance(std::make_unique<TVfhDelvanOutputReactionZone>(output, t.Zone(1 + type % 4)));
                }
                break;
            case 2:
                output->SetReactionTroublesType(client, vfhListOnlyListed);
                for (std::uint8_t trouble : {0, 5, 12})
                    client->AddInstance(std::make_unique<TVfhDelvanOutputReactionTrouble>(output, trouble));
                break;
            default: break;
            }
            client->UpdateInstance(output);
        }
    });
}

void EditUsers(TDelvanImageModel& t)
{
    t.M.InTransaction([&] {
        auto* client = t.M.Client;
        for (std::int32_t id : {1, 7, 16}) {
            auto* user = TVfhDelvanUser::Create(client, t.Panel, id, "Иванов " + std::to_string(id));
            user->Code = std::to_string(100000 + 11 * id);
            user->AllowZonesBypass = id == 7;
            user->AllowRCOutputManagement = id != 7;
            // User 16 controls all groups, user 7 only group 2, and user 1 has an only-listed set
            // to which no group is added here. For outputs, user 1 has output 3 listed and the
            // other two have none.
            user->SetGroupsControlType(client, id == 16 ? vfhListAll : vfhListOnlyListed);
            if (id == 7) client->AddInstance(std::make_unique<TVfhDelvanUserGroupControl>(user, t.Group(2)));
            user->SetOutputsControlType(client, id == 1 ? vfhListOnlyListed : vfhListNone);
            if (id == 1) client->AddInstance(std::make_unique<TVfhDelvanUserOutputControl>(user, t.Output(3)));
            client->UpdateInstance(user);
        }
    });
}

void EditPhonesAndPanel(TDelvanImageModel& t)
{
    t.M.InTransaction([&] {
        auto* client = t.M.Client;
        // Each number is filled in before std::move gives it to the store, and the locals are not
        // used afterwards. The panel and its EventsDelivery are separate objects, so each gets its
        // own UpdateInstance.
        auto callback = TVfhNativeDeviceItem::Create<TVfhDelvanPhoneNumberCallback>(client, 2, t.Panel);
        callback->CallType = 3;
        callback->Number = "0123456789";
        client->AddInstance(std::move(callback));
        auto gsm = TVfhNativeDeviceItem::Create<TVfhDelvanPhoneNumberGsm>(client, 8, t.Panel);
        gsm->SameOperator = true;
        gsm->Number = "79161234567";
        client->AddInstance(std::move(gsm));
        auto sms = TVfhNativeDeviceItem::Create<TVfhDelvanPhoneNumberSms>(client, 3, t.Panel);
        sms->SmsGetStateAllowed = sms->SendEventsSystem = true;
        sms->Number = "9031234567";
        client->AddInstance(std::move(sms));
        t.Panel->Account = 0x1234;
        t.Panel->CommunicatorMode = true;
        t.Panel->PowerCheckMode = 2;
        t.Panel->SmsUsersCode = "123456";
        t.Panel->TestPeriodGsm = MakeDuration(125, TVfcDurationUnits::Minutes);
        t.Panel->EventsDelivery->AlarmProtocol = 2;
        t.Panel->EventsDelivery->NonAlarmProtocol = 1;
        t.Panel->EventsDelivery->AlarmEventStartedWithSms = true;
        client->UpdateInstance(t.Panel);
        client->UpdateInstance(t.Panel->EventsDelivery);
        auto* slave = t.Group(2);
        client->AddInstance(std::make_unique<TVfhDelvanGroupsLinkage>(t.Group(1), slave));
    });
}

// Writes an edited model, reads the image into a new model and writes that one again. Comparing
// the two images catches what the parser drops or changes, but not a value the generator never
// wrote; tests that look at fixed offsets or at model values have to show that.
TEST_F(DelvanImage, EditedModelsComeBackByteForByte)
{
    const TImageEdit edits[] = {
        {"modules", &EditModules},
        {"radio expander 2 alone", &EditRadioExpander2Alone},
        {"GSM module 2 alone", &EditGsmModule2Alone},
        {"key fobs", &EditKeyFobs},
        {"output reactions", &EditOutputReactions},
        {"users", &EditUsers},
        {"phones and panel", &EditPhonesAndPanel},
    };
    for (const TImageEdit& edit : edits) {
        TDelvanImageModel source;
        edit.Apply(source);
        // Generating with failing validations pending is an assertion failure, so a faulty edit is
        // stopped here under its own name.
        ASSERT_EQ(source.M.Messages(), std::vector<std::string>{}) << edit.Name;
        const TImage written = source.Generate();

        TDelvanImageModel target;
        target.Parse(written);
        EXPECT_EQ(target.M.Messages(), std::vector<std::string>{}) << edit.Name;
        EXPECT_EQ(DifferencesAfterCodes(target.Generate(), written), std::vector<std::uint32_t>{}) << edit.Name;
    }
}

TEST_F(DelvanImage, AFullyPopulatedModelComesBackByteForByte)
{
    M.InTransaction([&] { DelvanSample::Fill(M.Client, Panel); });
    ASSERT_EQ(M.Messages(), std::vector<std::string>{});
    const TImage written = Generate();
    TDelvanImageModel target;
    target.Parse(written);
    // The counts rule out two images that agree only because both lack the objects. Key fobs,
    // zones and outputs are at 16, 12 and 15, as many as their tables take; the 32 sensors stay
    // below the limit of 48.
    EXPECT_EQ(target.M.All<TVfhDelvanSensor>().size(), 32u);
    EXPECT_EQ(target.M.All<TVfhDelvanRemoteControl>().size(), 16u);
    EXPECT_EQ(target.Ids<TVfhDelvanZone>().size(), 12u);
    EXPECT_EQ(target.Ids<TVfhDelvanOutput>().size(), 15u);
    EXPECT_EQ(target.M.Messages(), std::vector<std::string>{});
    EXPECT_EQ(DifferencesAfterCodes(target.Generate(), written), std::vector<std::uint32_t>{});
}

// The fuzz target's whole-image seeds are what the generator writes now: a
// seed left from an older generator fails here; run from the top of the
// source tree with VEK_WRITE_SEEDS=1 to write them again.
TEST_F(DelvanImage, FuzzSeedsAreWhatTheGeneratorWritesNow)
{
    const std::filesystem::path corpus = "CaDelvan/DelvanIOParser_fuzz_corpus";
    auto write = [&](const char* name, const TImage& image) { Testing::CheckSeedFile(corpus, name, image); };
    write("factory.bin", Factory());
    write("new-model.bin", Generate());
    // These edits change the fixture's own model, so they must come after new-model.bin is
    // written. Both go into the one model that modules.bin is made from, and the populated sample
    // below needs a separate model to stay free of them.
    EditRadioExpander2Alone(*this);
    EditGsmModule2Alone(*this);
    write("modules.bin", Generate());
    TDelvanImageModel populated;
    populated.M.InTransaction([&] { DelvanSample::Fill(populated.M.Client, populated.Panel); });
    // The populated sample sets its outputs up in the order the store lists
    // them, which the tests run before it in the same program change, and
    // its image shows that order: that seed is written when asked, never
    // compared.
    if (std::getenv("VEK_WRITE_SEEDS")) write("populated.bin", populated.Generate());
}

TEST_F(DelvanImage, ModulesReadBackUnderTheirOwnNumbers)
{
    // Radio expander 2 alone keeps its zones; GSM module 2 alone stays 2.
    EditRadioExpander2Alone(*this);
    EditGsmModule2Alone(*this);
    const TImage written = Generate();
    // Each expander has four bytes here. Expander 1's, at 1189, stay FF; expander 2's begin at
    // 1193 with its zone range counted from zero, so zones 6 to 9 become 5 and 8.
    EXPECT_EQ(Slice(written, 1189, 4), (TImage{0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(Slice(written, 1193, 2), (TImage{5, 8}));
    // The mask leaves two bits: 0x04 is set for the enabled module 2, and 0x02 must stay clear.
    EXPECT_EQ(written[10] & 0x06, 0x04);

    TDelvanImageModel target;
    target.Parse(written);
    auto radios = target.M.All<TVfhDelvanExpansionIstrin>();
    ASSERT_EQ(radios.size(), 1u);
    EXPECT_EQ(radios[0]->Id, 2);
    EXPECT_EQ(radios[0]->UseOption, 1);
    EXPECT_EQ(radios[0]->FirstZoneId, 6);
    // Zones 7 and 8 lie in the expander's range but were not made, so the range alone must not
    // bring them in.
    EXPECT_EQ(target.Ids<TVfhDelvanZone>(), (std::vector<std::int32_t>{1, 2, 3, 4, 6, 9}));
    EXPECT_EQ(target.Zone(6)->Device, radios[0]);
    auto gsm = target.M.All<TVfhDelvanExpansionNorvath>();
    // The built-in module 1 is always there; module 2 keeps its settings.
    ASSERT_EQ(target.Ids<TVfhDelvanExpansionNorvath>(), (std::vector<std::int32_t>{1, 2}));
    auto* second = target.M.ById<TVfhDelvanExpansionNorvath>(2);
    EXPECT_TRUE(second->Enabled);
    EXPECT_EQ(second->ServerName2, "srv2");
    EXPECT_EQ(second->Sim2->AccessPoint, "internet.apn");
    // Sensors are numbered in slot order and keep their places.
    std::map<std::string, std::pair<std::int32_t, std::int32_t>> sensors;
    // Keyed by serial, so the comparison does not depend on the order in which the store lists the
    // sensors. The pair is number and place: sensor 3 is the second one in zone 6, hence {3, 2}.
    for (auto* s : target.M.All<TVfhDelvanSensor>()) sensors[s->Serial] = {s->Id, s->InZoneId};
    EXPECT_EQ(sensors, (std::map<std::string, std::pair<std::int32_t, std::int32_t>>{
                           {"00:00:80:00:00:01", {1, 1}}, {"00:00:80:00:00:02", {2, 1}}, {"00:00:80:00:00:03", {3, 2}}}));
}

TEST_F(DelvanImage, ListsAndKeepsAsThePanelHasThem)
{
    TImage image = Factory();
    // Group 2 is its own master and group 1's; output 3's troubles read "all".
    image[76 + 6 * 1 + 5] = 0x03;
    image[88 + 5 * 2 + 2] = 0xFF;
    image[88 + 5 * 2 + 3] = 0xFF;
    Parse(image);
    std::vector<std::pair<std::int32_t, std::int32_t>> links;
    for (auto* l : M.All<TVfhDelvanGroupsLinkage>()) links.emplace_back(l->Master->Id, l->Slave->Id);
    std::sort(links.begin(), links.end());
    // The byte changed above, 76 + 6 + 5 = 87, belongs to group 2, and each set bit names a
    // master: bits 0 and 1 give masters 1 and 2, both with slave 2.
    EXPECT_EQ(links, (std::vector<std::pair<std::int32_t, std::int32_t>>{{1, 2}, {2, 2}}));
    EXPECT_EQ(Output(3)->ReactionTroublesType, vfhListAll);
    // "Все" holds no records: a later "Кроме тех, что в списке" reacts to all.
    EXPECT_EQ(M.All<TVfhDelvanOutputReactionTrouble>().size(), 0u);

    // Deleting keypad 1 leaves its slot free, although the factory has a
    // keypad there; a hidden code keeps the code bytes of the image.
    M.InTransaction([&] { M.Client->DeleteInstance(M.All<TVfhDelvanExpansionJorral>().front()); });
    const TImage written = Generate();
    EXPECT_EQ(Slice(written, 1099, 9), TImage(9, 0xFF));
    // 163 + 14 * 17 + 5 = 406 is user 18's code. The factory image holds no code there and none
    // was entered since, so the bytes are written back as they were read instead of being filled
    // with a default.
    EXPECT_EQ(Slice(written, 163 + 14 * 17 + 5, 3), (TImage{0xFF, 0xFF, 0xFF}));
}

TEST_F(DelvanImage, TheGeneratorWritesTheFieldsAsThePanelReadsThem)
{
    NewModule<TVfhDelvanExpansionKalvet>(1);
    M.InTransaction([&] {
        auto* client = M.Client;
        Panel->Account = 0x1234;
        client->UpdateInstance(Panel);
        auto* ethernet = M.All<TVfhDelvanExpansionKalvet>().front();
        ethernet->Port = 30001;
        ethernet->Enabled = true;
        client->UpdateInstance(ethernet);
        auto callback = TVfhNativeDeviceItem::Create<TVfhDelvanPhoneNumberCallback>(client, 1, Panel);
        // Ten digits fit, two to a byte, so the leading +7 is dropped and 1234567890 is stored as
        // 12 34 56 78 90. The low half of the F2 that follows is 2, the code CallTypeToCode gives
        // for call type 0.
        callback->Number = "+71234567890";
        client->AddInstance(std::move(callback));
        Group(2)->Name = "";
        client->UpdateInstance(Group(2));
        // A status output keeps the panel's signal bits and duration.
        Output(1)->Duration = MakeDuration(9, TVfcDurationUnits::Seconds);
        // Neither edit to this output reaches the image: the bytes checked at the end are 2C 78,
        // and 0x78 is 120, not the 9 seconds set here.
        Output(1)->Inversed = true;
        client->UpdateInstance(Output(1));
    });
    const TImage image = Generate();
    // The account goes high byte first, 12 34, whereas the port checked next goes low byte first:
    // 30001 is 0x7531 and is written as 31 75.
    EXPECT_EQ(Slice(image, 2, 2), (TImage{0x12, 0x34}));
    EXPECT_EQ(Slice(image, 2497 + 28, 2), (TImage{0x31, 0x75}));
    EXPECT_EQ(image[10] & 0x08, 0x08);
    // The last ten digits of a longer call-back number, in both blocks, and
    // its call type in the low half of its last byte; the other numbers read
    // as absent.
    for (std::uint32_t block : {1661u, 2079u}) {
        EXPECT_EQ(Slice(image, block + 136, 6), (TImage{0x12, 0x34, 0x56, 0x78, 0x90, 0xF2}));
        EXPECT_EQ(Slice(image, block + 142, 6), TImage(6, 0xFF));
        EXPECT_EQ(Slice(image, block, 8), TImage(8, 0xFF));
    }
    // Group names are 12 bytes each from 601, so group 2's is at 613; an empty name is written as
    // zeros, not as FF.
    EXPECT_EQ(Slice(image, 601 + 12, 12), TImage(12, 0x00));
    EXPECT_EQ(Slice(image, 88, 2), (TImage{0x2C, 0x78}));
}

// Generates an image from a model with many objects, alters single bytes and parses the result
// into the same model. Objects the image no longer holds therefore have to be deleted, not merely
// left uncreated as they would be in a new model.
TEST_F(DelvanImage, WhatTheImageNoLongerHoldsLeavesTheModel)
{
    // A model with modules, outputs, a user, a number and a key fob.
    NewModule<TVfhDelvanExpansionPardel>(1);
    NewModule<TVfhDelvanExpansionLormand>(1);
    NewZone(7);
    M.InTransaction([&] {
        TVfhDelvanUser::Create(M.Client, Panel, 3)->Code = "123456";
        auto* fob = TVfhDelvanRemoteControl::Create(M.Client, 2, 131, Panel);
        fob->Serial = "00:00:83:00:00:02";
        M.Client->UpdateInstance(fob);
    });
    TImage image = Generate();
    const std::uint32_t fobSlot = 1245;
    // Stops the test if this slot is not the fob's, since the next line would then change some
    // other record and prove nothing.
    ASSERT_EQ(image[fobSlot], 0xFE);
    image[fobSlot + 2] = 130;             // not a key fob's type
    image[163 + 14 * 2 + 8] = 2;          // user 3 not in use
    image[1117] = 0xFF;                   // no relay module
    image[1135] = 0xFF;                   // no wired-zone module: zone 7 has no owner
    image[1162] = 0x00;                   // the built-in GSM module stays
    image[6] = 3;                         // an SMS language the panel lacks
    image[5] = 0x07;                      // power check bits 3
    // Set after the image was generated, so model and image differ. Language 3 from the image is
    // not accepted, and the 1 put here must survive the parse.
    M.InTransaction([&] {
        Panel->SmsLanguage = 1;
        M.Client->UpdateInstance(Panel);
    });
    Parse(image);

    EXPECT_TRUE(M.All<TVfhDelvanRemoteControl>().empty());
    EXPECT_EQ(Ids<TVfhDelvanUser>(), (std::vector<std::int32_t>{17, 18, 19, 20, 21}));
    // Outputs beyond 3 go with the relay module that brought them, just as zone 7 goes with the
    // wired-zone module.
    EXPECT_EQ(Ids<TVfhDelvanOutput>(), (std::vector<std::int32_t>{1, 2, 3}));
    EXPECT_EQ(Ids<TVfhDelvanZone>(), (std::vector<std::int32_t>{1, 2, 3, 4}));
    EXPECT_EQ(Ids<TVfhDelvanExpansionNorvath>(), std::vector<std::int32_t>{1});
    EXPECT_EQ(Panel->SmsLanguage, 1);
    EXPECT_EQ(Panel->PowerCheckMode, 1);
    EXPECT_TRUE(Panel->FastExitAllowed);
}

// ---------------------------------------------------------------------------
// Code tables

TEST(DelvanCodes, ModelValuesAndDeviceCodesMapBothWays)
{
    // Not one to one: types 16 and 22 are both stored as code 0, and code 0 reads back as 16, so
    // type 22 does not survive a round trip.
    const struct {
        std::uint8_t ZoneType, Code;
    } zones[] = {{0, 17}, {10, 1}, {11, 6}, {12, 2}, {15, 3}, {16, 0}, {21, 22}, {22, 0}};
    for (const auto& z : zones) EXPECT_EQ(ZoneTypeToCode(z.ZoneType), z.Code) << int(z.ZoneType);
    // Codes 16, 23 and 31 fall back to type 12, the type that code 2 also gives.
    const struct {
        std::uint8_t Code, ZoneType;
    } zoneCodes[] = {{0, 16}, {1, 10}, {2, 12}, {16, 12}, {17, 0}, {22, 21}, {23, 12}, {31, 12}};
    for (const auto& z : zoneCodes) EXPECT_EQ(ZoneTypeFromCode(z.Code), z.ZoneType) << int(z.Code);

    const std::pair<std::uint8_t, std::uint8_t> reactions[] = {{0, 13}, {1, 0}, {11, 11}, {12, 10}, {13, 12}};
    for (auto [type, code] : reactions) {
        EXPECT_EQ(ReactionToCode(type), code) << int(type);
        EXPECT_EQ(ReactionFromCode(code), type) << int(code);
    }
    for (std::uint8_t code = 14; code < 32; ++code) EXPECT_EQ(ReactionFromCode(code), 1) << int(code);

    // Thirteen different bit numbers, the highest being 13, so a list of troubles needs two bytes;
    // bit 3 is not used.
    EXPECT_EQ(TroubleBits, (std::array<std::uint8_t, 13>{4, 7, 8, 6, 5, 1, 2, 0, 10, 11, 12, 9, 13}));
    const std::pair<std::uint8_t, std::uint8_t> calls[] = {{0, 2}, {1, 0}, {2, 1}, {3, 3}};
    for (auto [type, code] : calls) {
        EXPECT_EQ(CallTypeToCode(type), code);
        EXPECT_EQ(CallTypeFromCode(code), type);
    }
    // An unknown type is written as code 0, which reads back as type 1, while an unknown code
    // reads as type 0: the two fallbacks do not mirror each other.
    EXPECT_EQ(CallTypeToCode(9), 0);
    EXPECT_EQ(CallTypeFromCode(7), 0);

    for (std::uint8_t action = 0; action < 12; ++action) {
        EXPECT_EQ(KeyActionStored(action), action <= 7) << int(action);
        EXPECT_EQ(KeyActionFromCode(action), action <= 7 ? action : 0) << int(action);
    }
    EXPECT_EQ(KeyActionFromCode(0xFF), 0);

    const std::pair<std::uint8_t, std::uint8_t> power[] = {{0, 0}, {1, 1}, {2, 2}, {3, 1}};
    for (auto [bits, mode] : power) EXPECT_EQ(PowerCheckModeFromBits(bits), mode);

    // List sets: all, none, listed.
    const struct {
        TImage Set;
        std::uint32_t Bits;
        std::uint8_t Kind;
        std::vector<std::uint32_t> Listed;
    } sets[] = {{{0xFF}, 2, vfhListAll, {}},
                {{0x00}, 2, vfhListNone, {}},
                {{0x02}, 2, vfhListOnlyListed, {1}},
                {{0xFF, 0x0F}, 12, vfhListAll, {}},
                {{0x01, 0x08}, 12, vfhListOnlyListed, {0, 11}},
                {{0xFF, 0x7F}, 15, vfhListAll, {}}};
    // Bits is the number of items, and only that many bits decide whether a set is full: FF 0F is
    // full for 12 items, and the extra bits of FF do no harm with two. Item 11 is bit 3 of the
    // second byte, 0x08, so 01 08 lists items 0 and 11.
    for (const auto& s : sets) {
        const TVfhListSet read = VfhReadListSet(s.Set, s.Bits);
        EXPECT_EQ(read.Kind, s.Kind);
        EXPECT_EQ(read.Bits, s.Listed);
    }
}

// ---------------------------------------------------------------------------
// Hostile bytes and refused models

// What a user set comes back from the panel as it was: an output whose list
// names all twelve zones (its word is FF 0F, not "Все"), a special user's
// rights and lists, an SMS users code of hexadecimal digits.
TEST_F(DelvanImage, ListsNamingEveryItemSpecialUsersAndHexadecimalCodesComeBackAsSet)
{
    NewModule<TVfhDelvanExpansionLormand>(1);
    for (std::int32_t n = 5; n <= 12; ++n) NewZone(n);
    M.SetInt(Output(2), "ReactionType", 1);
    M.InTransaction([&] {
        Output(2)->SetReactionZonesType(M.Client, vfhListOnlyListed);
        for (auto* zone : M.All<TVfhDelvanZone>())
            M.Client->AddInstance(std::make_unique<TVfhDelvanOutputReactionZone>(Output(2), zone));
        User(18)->AllowArm = false;
        User(18)->AllowRCDisarm = true;
        M.Client->UpdateInstance(User(18));
    });
    M.SetInt(User(18), "GroupsControlType", vfhListNone);
    M.Set(Panel, "SmsUsersCode", TVfcDataAccessorString::FromValue(std::string("12a4Bf")));
    EXPECT_EQ(Panel->SmsUsersCode, "12A4BF");
    EXPECT_EQ(M.Messages(), std::vector<std::string>{});
    const TImage written = Generate();
    // Output 2's record begins at 88 + 5 = 93, and its zone list is bytes 3 and 4 of it, bits 0 to
    // 11 standing for zones 1 to 12. For output 3 in an earlier test the trouble list sat in bytes
    // 2 and 3, so the meaning of these bytes depends on the reaction.
    EXPECT_EQ(Slice(written, 88 + 5 + 3, 2), (TImage{0xFF, 0x0F}));

    TDelvanImageModel read;
    read.ReadFromPanel(written);
    // VfhReadListSet by itself calls FF 0F over 12 bits a full set, as the code table test shows;
    // here the same word must come back as a list with twelve records.
    EXPECT_EQ(read.Output(2)->ReactionZonesType, vfhListOnlyListed);
    EXPECT_EQ(read.M.All<TVfhDelvanOutputReactionZone>().size(), 12u);
    EXPECT_FALSE(read.User(18)->AllowArm);
    EXPECT_TRUE(read.User(18)->AllowRCDisarm);
    EXPECT_EQ(read.User(18)->GroupsControlType, vfhListNone);
    EXPECT_EQ(read.Panel->SmsUsersCode, "12A4BF");
    // Compared directly, without DifferencesAfterCodes, so the bytes of the user codes must match
    // as well.
    EXPECT_EQ(read.Generate(), written);
}

// The editors refuse what the panel cannot hold, rather than the panel
// changing it: a test-alarm time-out beyond its byte of seconds, an SMS
// users code of other than six hexadecimal digits. A stored code the panel
// cannot hold is a validation message, not a refused file.
TEST_F(DelvanImage, EditorsRefuseWhatThePanelCannotHold)
{
    auto duration = M.Editor(Panel, "TestAlarmTimeout");
    std::string error;
    // 255 seconds is the last value a byte can hold and must pass; 256 is the first that must be
    // refused.
    duration->Validate(TVfcDataAccessorDuration::FromValue(MakeDuration(255, TVfcDurationUnits::Seconds)), error);
    EXPECT_EQ(error, "");
    duration->Validate(TVfcDataAccessorDuration::FromValue(MakeDuration(256, TVfcDurationUnits::Seconds)), error);
    EXPECT_NE(error, "");

    auto code = M.Editor(Panel, "SmsUsersCode");
    for (const auto& [text, admitted] : std::vector<std::pair<std::string, bool>>{
             {"12A456", true}, {"abcdef", true}, {"2954", false}, {"", false}, {"1234567", false}, {"12345G", false}}) {
        error.clear();
        code->Validate(TVfcDataAccessorString::FromValue(text), error);
        EXPECT_EQ(error.empty(), admitted) << text;
    }
    // M.Set stores the short code even though the editor's Validate refuses it; the model then
    // holds 2954 and reports one message for the property.
    M.Set(Panel, "SmsUsersCode", TVfcDataAccessorString::FromValue(std::string("2954")));
    EXPECT_EQ(Panel->SmsUsersCode, "2954");
    EXPECT_EQ(M.Messages(Panel, "SmsUsersCode").size(), 1u);
}

TEST_F(DelvanImage, UntrustedBytesStayInsideTheTables)
{
    TImage image = Factory();
    // A key fob numbered 17, a sensor in zone 13, zone 3 in group 6, a radio
    // range over 200..250.
    const std::uint32_t slots = 1245;
    // Slots are six bytes each from 1245. FE marks a key fob and the next byte is its number less
    // one, 0x10 for 17, followed by its type, 131. In the sensor's slot the first byte is the zone
    // less one, 0x0C for zone 13.
    const TImage fob17{0xFE, 0x10, 131, 0x01, 0x02, 0x03};
    const TImage sensor13{0x0C, 0x00, 128, 0x01, 0x02, 0x04};
    std::copy(fob17.begin(), fob17.end(), image.begin() + slots);
    std::copy(sensor13.begin(), sensor13.end(), image.begin() + slots + 6);
    // 40 + 3 * 2 + 2 = 48 is zone 3's group, counted from zero, so 5 means group 6, which the
    // model lacks. The zone ends up in group 1.
    image[40 + 3 * 2 + 2] = 5;
    image[1144] = 0x01;  // radio expander 1 present
    // Zone limits are stored less one, so 199 and 249 stand for 200 and 250. The range must create
    // no zones, which the list of four below confirms.
    image[1189] = 199;
    image[1190] = 249;
    Parse(image);

    EXPECT_TRUE(M.All<TVfhDelvanRemoteControl>().empty());
    // The sensor is kept but has no zone, whereas the key fob with a number beyond the table is
    // dropped altogether.
    ASSERT_EQ(M.All<TVfhDelvanSensor>().size(), 1u);
    EXPECT_EQ(M.All<TVfhDelvanSensor>().front()->Zone, nullptr);
    EXPECT_EQ(Zone(3)->Group, Group(1));
    EXPECT_EQ(Ids<TVfhDelvanZone>(), (std::vector<std::int32_t>{1, 2, 3, 4}));

    // An image of another size changes nothing.
    const std::size_t zones = M.All<TVfhDelvanZone>().size();
    // One size is a single byte short and the other far too long; both must throw, and the zone
    // count taken before must still hold afterwards.
    EXPECT_THROW(Parse(TImage(2727, 0)), Exception);
    EXPECT_THROW(Parse(TImage(6882, 0)), Exception);
    EXPECT_EQ(M.All<TVfhDelvanZone>().size(), zones);
}

TEST_F(DelvanImage, ModelsThatWouldWriteOutsideTheTablesAreRefused)
{
    // Expander 1 serves zone 5 alone. The zone is made once and shared by the cases that put
    // sensors in it, so the cleanup below must leave it in place.
    NewWireless(1, 5, 5);
    auto* zone5 = NewZone(5);
    const struct {
        const char* Name;
        std::function<void(TDelvanImageModel&)> Apply;
    } cases[] = {
        {"key fob 17",
         [](TDelvanImageModel& t) {
             t.M.InTransaction([&] { TVfhDelvanRemoteControl::Create(t.M.Client, 17, 131, t.Panel); });
         }},
        {"sensor 49", [&](TDelvanImageModel& t) { t.NewSensor(49, zone5); }},
        {"sensor without a zone", [](TDelvanImageModel& t) { t.NewSensor(1, nullptr); }},
        {"sensor in no place", [&](TDelvanImageModel& t) {
             // More sensors than zone 5 has places for, so at least one of them is left without a
             // place.
             for (std::int32_t id = 1; id <= 5; ++id) t.NewSensor(id, zone5);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        c.Apply(*this);
        EXPECT_THROW(Generate(), EAssertionFailed);
        // Undo the case for the next one.
        M.InTransaction([&] {
            // The setup makes no sensors or key fobs, so whatever these two lists hold came from
            // the case. The pointers are gathered first and deleted together, so the store is not
            // changed while it is being listed.
            std::vector<TObject*> made;
            for (auto* s : M.All<TVfhDelvanSensor>()) made.push_back(s);
            for (auto* r : M.All<TVfhDelvanRemoteControl>()) made.push_back(r);
            VfhDeleteAll(M.Client, made);
        });
    }
    // Shows that the setup itself can be generated and that the cleanup left nothing harmful
    // behind, so the refusals came from the cases.
    EXPECT_NO_THROW(Generate());
}

} // namespace
} // namespace Vek
