// The Cordane memory image generator and parser: derived bytes, the factory
// image read into a model, round trips of edited models, list encodings, and
// hostile device bytes.
#include "CaCordane/IO.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <map>

#include "Application/IO.h"
#include "CaCordane/CordaneImageFixture.h"
#include "Frameworks/Core/Data/Variant.h"
#include "Frameworks/Core/Rtl/Exceptions.h"

namespace Vek {
namespace {

using namespace VfhCordaneImage;
using Testing::TCordaneImageModel;
using Testing::TImage;

TImage Slice(const TImage& image, std::uint32_t offset, std::uint32_t size)
{
    return TImage(image.begin() + offset, image.begin() + offset + size);
}

// Registers the Cordane IO before handing out an image, so a test that starts from here can parse
// at once. The result is a copy, which tests may patch byte by byte.
TImage Factory()
{
    RegisterCordaneIO();
    const auto bytes = FactoryImage();
    return TImage(bytes.begin(), bytes.end());
}

// Offsets where two images differ.
std::vector<std::uint32_t> Differences(const TImage& a, const TImage& b)
{
    std::vector<std::uint32_t> at;
    // Compares just the common length, so a test that cares about size has to check that
    // separately.
    for (std::uint32_t i = 0; i < std::min(a.size(), b.size()); ++i)
        if (a[i] != b[i]) at.push_back(i);
    return at;
}

// A code takes bytes 5 to 7 of an 18-byte user record. Offset 1883 gives (1883 - 762) % 18 = 5,
// the first code byte of user 63. The test against Users.Offset must come first, because the
// subtraction is unsigned and would wrap below the table.
bool IsUserCodeByte(std::uint32_t offset)
{
    return offset >= Users.Offset && offset < Users.End() && (offset - Users.Offset) % Users.RecordSize >= 5 &&
           (offset - Users.Offset) % Users.RecordSize <= 7;
}

// The same, apart from the user codes, which are write-only: a code read
// back shows hidden and is not written again.
std::vector<std::uint32_t> DifferencesAfterCodes(const TImage& a, const TImage& b)
{
    std::vector<std::uint32_t> at = Differences(a, b);
    std::erase_if(at, IsUserCodeByte);
    return at;
}

// The fixture is itself a model, so tests call Generate and Parse directly on it and make further
// TCordaneImageModel objects where a second, independent model has to read the same bytes.
class CordaneImage : public ::testing::Test, public TCordaneImageModel {
public:
    std::vector<std::int32_t> OutputGroups(TVfhCordaneOutput* output)
    {
        std::vector<std::int32_t> ids;
        for (auto* r : M.All<TVfhCordaneOutputReactionGroup>())
            if (r->Output == output) ids.push_back(r->Group->Id);
        std::sort(ids.begin(), ids.end());
        return ids;
    }
};

TEST_F(CordaneImage, ANewModelGivesTheDerivedBytes)
{
    const TImage image = Generate();
    // The offsets in this test are plain numbers instead of the layout's constants, so a table
    // moved in the layout by mistake fails here and does not carry the expectation along with it.
    ASSERT_EQ(image.size(), 6882u);
    EXPECT_EQ(image[0], 0x17);
    EXPECT_EQ(image[5], 0x00);
    EXPECT_EQ(image[10], 0x02);
    EXPECT_EQ(Slice(image, 14, 3), (TImage{0x21, 0x30, 0x46}));
    for (std::uint32_t n = 5; n <= 64; ++n) EXPECT_EQ(image[40 + 3 * (n - 1)], 0x00) << n;
    EXPECT_EQ(Slice(image, 1847, 3), (TImage{0x90, 0x51, 0x62}));
    EXPECT_EQ(Slice(image, 300, 11), (TImage{0x03, 0x78, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    // Users 61 to 65 are written as in use; the engineer's code too.
    for (std::uint32_t n = 61; n <= 65; ++n) EXPECT_EQ(image[762 + 18 * (n - 1) + 8], 1) << n;
    // Record 63 starts at 762 + 18 * 62 = 1878, and its code at 1883.
    EXPECT_EQ(Slice(image, 762 + 18 * 62 + 5, 3), (TImage{0x51, 0x93, 0x64}));
    // Generating twice from an unchanged model gives the same bytes.
    EXPECT_EQ(Generate(), image);
    Testing::ExpectSampleImage("new-model.bin", image);
}

TEST_F(CordaneImage, TheFactoryImageReadsIntoTheFactoryModel)
{
    Parse(Factory());

    ASSERT_EQ(Ids<TVfhCordaneGroup>(), (std::vector<std::int32_t>{1, 2, 3, 4}));
    for (std::int32_t n = 1; n <= 4; ++n) {
        // The two trailing spaces are part of the name: the parser does not trim what it reads.
        EXPECT_EQ(Group(n)->Name, "Раздел " + std::to_string(n) + "  ");
        EXPECT_EQ(Group(n)->Account, 0);
        EXPECT_EQ(Group(n)->EnterTimeout.ToInt64(TVfcDurationUnits::Seconds), 30);
        EXPECT_EQ(Group(n)->FireDelayedZoneTimeout.ToInt64(TVfcDurationUnits::Seconds), 10);
    }
    ASSERT_EQ(M.All<TVfhCordaneExpansionJorral>().size(), 1u);
    auto* keypad = M.All<TVfhCordaneExpansionJorral>().front();
    EXPECT_EQ(keypad->Serial, "00:01:0A:37:00:01");
    EXPECT_EQ(keypad->FirmwareVersion, 0x0311);
    // The factory's "no group" value reads as a null pointer and not as group 1.
    EXPECT_EQ(keypad->Group, nullptr);
    EXPECT_EQ(Ids<TVfhCordaneExpansionNorvath>(), std::vector<std::int32_t>{1});

    EXPECT_EQ(Ids<TVfhCordaneZone>(), (std::vector<std::int32_t>{1, 2, 3, 4}));
    const std::uint8_t zoneTypes[] = {10, VfhZoneTypeCorridor, VfhZoneTypeNoDelay, 4};
    for (std::int32_t n = 1; n <= 4; ++n) EXPECT_EQ(Zone(n)->ZoneType, zoneTypes[n - 1]) << n;
    EXPECT_EQ(Zone(1)->Name, "Зона 1  ");

    ASSERT_EQ(Ids<TVfhCordaneOutput>(), (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6}));
    const std::uint8_t reactions[] = {13, 8, 7, 13, 13, 13};
    for (std::int32_t n = 1; n <= 6; ++n) EXPECT_EQ(Output(n)->ReactionType, reactions[n - 1]) << n;
    EXPECT_EQ(Output(1)->ReactionGroupsType, vfhListOnlyListed);
    EXPECT_EQ(OutputGroups(Output(1)), std::vector<std::int32_t>{1});
    EXPECT_EQ(Output(3)->ReactionTroublesType, vfhListAll);

    // Users 61 to 65 exist in the model whatever their in-use byte says, while lower numbers
    // depend on theirs.
    EXPECT_EQ(Ids<TVfhCordaneUser>(), (std::vector<std::int32_t>{61, 62, 63, 64, 65}));
    // The factory's records hold no code.
    for (auto* user : M.All<TVfhCordaneUser>()) EXPECT_EQ(user->Code, "");
    EXPECT_TRUE(M.All<TVfhCordaneScheduleHoliday>().empty());
    EXPECT_TRUE(M.All<TVfhCordaneSensor>().empty());
    EXPECT_EQ(Panel->SmsUsersCode, "213046");
    EXPECT_EQ(Panel->SystemEventCounterResetTime.ToInt64(TVfcDurationUnits::Minutes), 180);
}


TEST_F(CordaneImage, ReadingTheFactoryImageAndWritingItBackChangesNothing)
{
    // What the model does not hold (the zones no module carries, the special
    // users' in-use bytes, the padding after names, the call-back records'
    // type bytes, the keypad's "no group") goes back as the panel gave it.
    const TImage factory = Factory();
    // ReadFromPanel is used, not Parse, in tests where Generate must give back bytes the model
    // cannot hold: here the padding and type bytes named above, later the hidden user codes.
    ReadFromPanel(factory);
    const TImage written = Generate();
    EXPECT_EQ(Differences(factory, written), std::vector<std::uint32_t>{});

    // And the written image is a fixed point of reading and writing.
    TCordaneImageModel other;
    // A second model starts without what the first one holds, so equal bytes show that the written
    // image alone is enough to produce itself again.
    other.ReadFromPanel(written);
    EXPECT_EQ(Differences(other.Generate(), written), std::vector<std::uint32_t>{});
}

// ---------------------------------------------------------------------------
// Round trips of edited models

struct TImageEdit {
    const char* Name;
    // Each edit is run on a new model of its own and then together with the others on one model,
    // so the edits must not claim the same numbers. The wireless modules show it: number 1 with
    // zones 45 to 48 in one edit, number 2 with zones 40 to 43 in another.
    std::function<void(TCordaneImageModel&)> Apply;
};

void EditZones(TCordaneImageModel& t)
{
    t.NewModule<TVfhCordaneExpansionLormand>(2);  // zones 13 to 20
    t.NewWireless(1, 45, 48);
    // The arguments are the zone's number, its type and its group. The zone must fall in a range
    // some module carries: 14 belongs to wired module 2, while 46 and 48 belong to wireless module
    // 1.
    t.NewZone(14, VfhZoneTypeArm, 2);
    t.NewZone(46, 0, 3);
    t.NewZone(48, 20, 4);
    t.M.InTransaction([&] {
        // static_cast checks nothing at run time. It holds because zone 14 was made with the arm
        // type, so its attributes object is of the matching class.
        auto* arm = static_cast<TVfhCordaneZoneAttributesArm*>(t.Zone(14)->Attributes);
        arm->ArmSignalType = 1;
        arm->AllowDisarm = arm->AllowSystemAlarmCancel = true;
        t.M.Client->UpdateInstance(arm);
        t.Zone(46)->Name = "Кухня-окно12";  // exactly twelve characters
        t.M.Client->UpdateInstance(t.Zone(46));
        auto* common = static_cast<TVfhCordaneZoneAttributesCommon*>(t.Zone(3)->Attributes);
        common->AllowBypass = true;
        common->AllowAlarmsOverflowCounter = false;
        t.M.Client->UpdateInstance(common);
    });
}

void EditOutputReactions(TCordaneImageModel& t)
{
    // With these two modules there are 18 outputs: 6 built in, then 4 and 8 more. The first 14
    // visited take reactions 0 to 13, and the last four start over with 0 to 3, so no reaction is
    // left out.
    t.NewModule<TVfhCordaneExpansionPardel>(1);
    t.NewModule<TVfhCordaneExpansionMirvane>(1);
    t.M.InTransaction([&] {
        auto* client = t.M.Client;
        // Every reaction type on outputs 1 to 14 that exist, lists of every kind.
        std::int32_t type = 0;
        for (auto* output : t.M.All<TVfhCordaneOutput>()) {
            // The reaction comes first because its class decides which lists apply: groups for
            // class 1, groups and zones for class 3, troubles for class 2, and none for the rest.
            output->SetReactionType(client, std::uint8_t(type % 14));
            output->Duration = MakeDuration(std::uint16_t(10 + type), TVfcDurationUnits::Seconds);
            output->SignalType = std::uint8_t(type % 2);
            output->Inversed = type % 3 == 0;
            output->AllowUserEditing = type % 4 == 0;
            output->Name = "Выход №" + std::to_string(output->Id);
            switch (VfhReactionClass(output->ReactionType)) {
            case 1:
            case 3:
                // Kind 2 reads back as kind 1 with the other groups: its own test.
                output->SetReactionGroupsType(client, std::uint8_t((type % 3) == 2 ? 3 : type % 3));
                if (output->ReactionGroupsType == vfhListOnlyListed || output->ReactionGroupsType == vfhListAllButListed)
                    client->AddInstance(std::make_unique<TVfhCordaneOutputReactionGroup>(output, t.Group(2)));
                if (VfhReactionClass(output->ReactionType) == 3) {
                    output->SetReactionZonesType(client, vfhListOnlyListed);
                    // 1 + type % 4 stays within zones 1 to 4, which a new model has; type 6 would
                    // list zone 3.
                    client->AddInstance(std::make_unique<TVfhCordaneOutputReactionZone>(output, t.Zone(1 + type % 4)));
                }
                break;
            case 2:
                output->SetReactionTroublesType(client, vfhListOnlyListed);
                for (std::uint8_t trouble : {0, 5, 12})
                    client->AddInstance(std::make_unique<TVfhCordaneOutputReactionTrouble>(output, trouble));
                break;
            default: break;
            }
            client->UpdateInstance(output);
            ++type;
        }
    });
}

void EditUsers(TCordaneImageModel& t)
{
    t.M.InTransaction([&] {
        auto* client = t.M.Client;
        for (std::int32_t id : {1, 7, 60}) {
            auto* user = TVfhCordaneUser::Create(client, t.Panel, id, "Иванов " + std::to_string(id));
            // Each code has six digits, which fill the three code bytes at two digits a byte.
            user->Code = std::to_string(100000 + 11 * id);
            user->AllowZonesBypass = id == 7;
            user->AllowRCOutputManagement = id != 7;
            // The three users cover three kinds of access to groups: user 1 has the listed kind
            // with no entry added here, user 7 lists group 3, and user 60 has all groups. The kind
            // is set before entries are added to it.
            user->SetGroupsControlType(client, id == 60 ? vfhListAll : vfhListOnlyListed);
            if (id == 7) client->AddInstance(std::make_unique<TVfhCordaneUserGroupControl>(user, t.Group(3)));
            user->SetOutputsControlType(client, id == 1 ? vfhListOnlyListed : vfhListNone);
            if (id == 1) client->AddInstance(std::make_unique<TVfhCordaneUserOutputControl>(user, t.Output(6)));
            client->UpdateInstance(user);
        }
    });
}

void EditModules(TCordaneImageModel& t)
{
    auto* keypad = t.NewModule<TVfhCordaneExpansionJorral>(3);
    t.NewModule<TVfhCordaneExpansionNorvath>(2);
    auto* ethernet = t.NewModule<TVfhCordaneExpansionKalvet>(1);
    t.NewModule<TVfhCordaneExpansionLormand>(4);
    t.M.InTransaction([&] {
        auto* client = t.M.Client;
        keypad->Serial = "00:0C:18:AB:01:FF";
        keypad->FirmwareVersion = 0x0204;
        keypad->Group = t.Group(4);
        keypad->ExitBuzzerEnabled = false;
        client->UpdateInstance(keypad);
        ethernet->IpAddress = 0x0A00A8C0;
        ethernet->Port = 40000;
        ethernet->ServerName1 = "example.net";
        ethernet->Enabled = true;
        client->UpdateInstance(ethernet);
        // The loop covers the GSM module a new model has and number 2 made above. Server names and
        // ports carry the module's number, srv1 with 5001 and srv2 with 5002, so the two modules
        // give the image different bytes.
        for (auto* gsm : t.M.All<TVfhCordaneExpansionNorvath>()) {
            gsm->ServerName2 = "srv" + std::to_string(gsm->Id);
            gsm->Server1Port = std::uint16_t(5000 + gsm->Id);
            gsm->InternetProtocol = 1;
            gsm->Enabled = gsm->Id == 2;
            client->UpdateInstance(gsm);
            gsm->Sim1->AccessPoint = "internet.apn";
            gsm->Sim1->Login = "user";
            client->UpdateInstance(gsm->Sim1);
        }
    });
}

void EditRadio(TCordaneImageModel& t)
{
    t.NewWireless(2, 40, 43);
    t.NewZone(40, 4, 2);
    t.NewZone(42, 4, 1);
    t.M.InTransaction([&] {
        auto* client = t.M.Client;
        for (std::int32_t id : {1, 2}) {
            auto* sensor = TVfhCordaneSensor::Create(client, id, 126, t.Panel);
            // The third octet repeats the sensor's type: 126 is 0x7E, and 131 for the fob below is
            // 0x83. A radio slot holds the type and three more serial bytes, so a serial whose
            // octet disagreed with the type could not come back unchanged.
            sensor->Serial = "00:00:7E:00:00:0" + std::to_string(id);
            sensor->SetZone(client, t.Zone(id == 1 ? 40 : 42));
        }
        auto* fob = TVfhCordaneRemoteControl::Create(client, 5, 131, t.Panel);
        fob->Serial = "00:00:83:01:02:03";
        client->UpdateInstance(fob);
        for (auto* key : t.M.All<TVfhCordaneRemoteControlKey>()) {
            // Gives keys 1, 2 and 3 the actions 1, 6 and 11, and any other key 0. Key 2 also gets
            // output 4 as its source.
            key->SetAction(client, std::uint8_t(key->Id == 1 ? 1 : key->Id == 2 ? 6 : key->Id == 3 ? 11 : 0));
            if (key->Id == 2) key->ActionSource = t.Output(4);
            client->UpdateInstance(key);
        }
    });
}

void EditPhoneNumbersAndSchedule(TCordaneImageModel& t)
{
    t.M.InTransaction([&] {
        auto* client = t.M.Client;
        // Takes over the item, sets its number and moves it into the store. Fields special to a
        // kind have to be set before the call, because the unique_ptr passed in with std::move is
        // null afterwards.
        auto add = [&](auto made, const char* number) {
            made->Number = number;
            client->AddInstance(std::move(made));
        };
        auto callback = TVfhNativeDeviceItem::Create<TVfhCordanePhoneNumberCallback>(client, 2, t.Panel);
        callback->CallType = 3;
        add(std::move(callback), "0123456789");
        auto gsm = TVfhNativeDeviceItem::Create<TVfhCordanePhoneNumberGsm>(client, 8, t.Panel);
        gsm->SameOperator = true;
        add(std::move(gsm), "79161234567");
        auto line = TVfhNativeDeviceItem::Create<TVfhCordanePhoneNumberLine>(client, 1, t.Panel);
        line->EnableAlarmMessagesPriority = true;
        add(std::move(line), "84951112233W1");
        auto sms = TVfhNativeDeviceItem::Create<TVfhCordanePhoneNumberSms>(client, 3, t.Panel);
        sms->SmsGetStateAllowed = sms->SendEventsSystem = true;
        add(std::move(sms), "9031234567");
        for (std::int32_t id : {1, 16}) {
            auto* holiday = client->AddInstance(std::make_unique<TVfhCordaneScheduleHoliday>(id, t.Panel->Schedule));
            // Number 1 is 1 January and number 16 is 25 December. The day is set before the month,
            // the same order the parser keeps.
            holiday->Day = std::uint8_t(id == 1 ? 1 : 25);
            holiday->SetMonth(client, std::uint8_t(id == 1 ? 1 : 12));
            client->UpdateInstance(holiday);
        }
        t.Panel->Schedule->Saturday = true;
        t.Panel->Schedule->ArmDelay = MakeDuration(7, TVfcDurationUnits::Minutes);
        client->UpdateInstance(t.Panel->Schedule);
        t.Group(2)->AutomaticArmEnabled = true;
        // 22:30 is 1350 minutes here and is read back from an hours field and a minutes field.
        t.Group(2)->AutomaticArmTime = MakeDuration(22 * 60 + 30, TVfcDurationUnits::Minutes);
        client->UpdateInstance(t.Group(2));
        client->AddInstance(std::make_unique<TVfhCordaneGroupsLinkage>(t.Group(1), t.Group(3)));
    });
}

void EditPanel(TCordaneImageModel& t)
{
    t.M.InTransaction([&] {
        auto* client = t.M.Client;
        TVfhCordane* p = t.Panel;
        p->Account = 0x1234;
        p->PowerCheckMode = 2;
        p->SmsLanguage = 3;
        p->BellControl = true;
        p->SmsUsersCode = "42";
        p->TestPeriodGsm = MakeDuration(12 * 60 + 5, TVfcDurationUnits::Minutes);
        client->UpdateInstance(p);
        p->Line->Enabled = true;
        p->Line->AlarmProtocol = 2;
        p->Line->DialType = 1;
        p->Line->PstnAfterGsm = true;
        client->UpdateInstance(p->Line);
        p->EventsDelivery->AlarmProtocol = 1;
        p->EventsDelivery->NonAlarmProtocol = 2;
        p->EventsDelivery->AlarmEventStartedWithSms = true;
        client->UpdateInstance(p->EventsDelivery);
    });
}

TEST_F(CordaneImage, EditedModelsSurviveWritingReadingAndWritingAgain)
{
    const TImageEdit edits[] = {
        {"zones", EditZones},
        {"output reactions", EditOutputReactions},
        {"users", EditUsers},
        {"modules", EditModules},
        {"sensors and key fobs", EditRadio},
        {"phone numbers, holidays, group schedule", EditPhoneNumbersAndSchedule},
        {"panel settings", EditPanel},
    };
    for (const TImageEdit& edit : edits) {
        SCOPED_TRACE(edit.Name);
        TCordaneImageModel model;
        edit.Apply(model);
        const TImage first = model.Generate();
        // Generate() without a model is the fixture's own, which no edit touches here. Without
        // this check an edit that had no effect would pass the comparisons below.
        EXPECT_NE(first, Generate()) << "the edit must reach the image";

        // Read into the same model (objects reused) and into a new one (objects made).
        model.ReadFromPanel(first);
        const TImage again = model.Generate();
        EXPECT_EQ(DifferencesAfterCodes(again, first), std::vector<std::uint32_t>{});
        // A code read back hidden is not written: the panel keeps its own.
        for (std::uint32_t offset = Users.Offset; offset < Users.End(); ++offset)
            if (IsUserCodeByte(offset)) {
                EXPECT_EQ(again[offset], first[offset]) << offset;
            }
        // The fresh model has nothing but the image to work from, so here the parser has to make
        // the added modules, zones, users and numbers before it can fill them.
        TCordaneImageModel fresh;
        fresh.ReadFromPanel(first);
        EXPECT_EQ(DifferencesAfterCodes(fresh.Generate(), first), std::vector<std::uint32_t>{});
    }

    // All the edits in one model: the sample image of a fully used panel.
    TCordaneImageModel full;
    for (const TImageEdit& edit : edits) edit.Apply(full);
    const TImage image = full.Generate();
    Testing::ExpectSampleImage("edited-model.bin", image);
    TCordaneImageModel fresh;
    fresh.ReadFromPanel(image);
    EXPECT_EQ(DifferencesAfterCodes(fresh.Generate(), image), std::vector<std::uint32_t>{});
}

} // namespace
} // namespace Vek

namespace Vek {
namespace {

// A GSM/GPRS module's settings go to the communicator block it is read
// from, whichever modules the panel has: module 2 alone keeps its servers,
// access point, password, GPRS switch and test period.
TEST_F(CordaneImage, AGsmModuleKeepsItsSettingsWhateverModulesPrecedeIt)
{
    TCordaneImageModel model;
    model.NewModule<TVfhCordaneExpansionNorvath>(2);
    model.M.InTransaction([&] {
        auto* client = model.M.Client;
        // Module 1, which a new model has, is deleted after module 2 is made. Number 2 is then the
        // only GSM module left, and its number no longer equals its place among them.
        for (auto* gsm : model.M.All<TVfhCordaneExpansionNorvath>())
            if (gsm->Id == 1) client->DeleteInstance(gsm);
        auto* gsm = model.ById<TVfhCordaneExpansionNorvath>(2);
        gsm->Server1Port = 5002;
        gsm->ServerName1 = "alarm.example";
        gsm->TestPeriodGprs = MakeDuration(200, TVfcDurationUnits::Seconds);
        client->UpdateInstance(gsm);
        gsm->Sim1->AccessPoint = "internet.apn";
        gsm->Sim1->Password = "secret";
        // Inverting the switch makes it differ from the default whatever that is, so the later
        // check compares with the source model instead of a fixed value.
        gsm->Sim1->GprsAllowed = !gsm->Sim1->GprsAllowed;
        client->UpdateInstance(gsm->Sim1);
    });
    const auto* written = model.ById<TVfhCordaneExpansionNorvath>(2);
    TCordaneImageModel read;
    // Reads into a separate model, so the edited values checked below have to come from the image
    // and not from the objects just changed.
    read.Parse(model.Generate());
    auto* gsm = read.ById<TVfhCordaneExpansionNorvath>(2);
    ASSERT_NE(gsm, nullptr);
    EXPECT_EQ(gsm->Server1Port, 5002);
    EXPECT_EQ(gsm->ServerName1, "alarm.example");
    EXPECT_EQ(gsm->TestPeriodGprs, MakeDuration(200, TVfcDurationUnits::Seconds));
    EXPECT_EQ(gsm->Sim1->AccessPoint, "internet.apn");
    EXPECT_EQ(gsm->Sim1->Password, "secret");
    EXPECT_EQ(gsm->Sim1->GprsAllowed, written->Sim1->GprsAllowed);
}

// ---------------------------------------------------------------------------
// Lists as bit sets

TEST_F(CordaneImage, ListsAreWrittenAsBitSetsAndReadBackAsTheirKinds)
{
    M.InTransaction([&] {
        auto* client = M.Client;
        // Puts an output's group list into a known state: drops its old entries, goes through the
        // none kind, sets the wanted kind, then adds the groups, so what the output held before
        // does not matter.
        auto only = [&](TVfhCordaneOutput* output, std::uint8_t kind, std::initializer_list<std::int32_t> groups) {
            VfhDeleteAll(client, [&] {
                std::vector<TObject*> old;
                for (auto* r : M.All<TVfhCordaneOutputReactionGroup>())
                    if (r->Output == output) old.push_back(r);
                return old;
            }());
            output->SetReactionGroupsType(client, vfhListNone);
            output->SetReactionGroupsType(client, kind);
            for (std::int32_t g : groups)
                client->AddInstance(std::make_unique<TVfhCordaneOutputReactionGroup>(output, Group(g)));
        };
        only(Output(1), vfhListOnlyListed, {1, 2});        // Статус
        only(Output(4), vfhListAllButListed, {1});         // Статус
        only(Output(5), vfhListOnlyListed, {1, 2, 3, 4});  // every group listed
        Output(3)->SetReactionTroublesType(client, vfhListAll);
        // Output 6 takes reaction 7 because it has to use a trouble list, and output 2 takes
        // reaction 2 for a zone list. The reaction is set before the kind of list.
        Output(6)->SetReactionType(client, 7);
        Output(6)->SetReactionTroublesType(client, vfhListOnlyListed);
        for (std::uint8_t t = 0; t < 13; ++t)
            client->AddInstance(std::make_unique<TVfhCordaneOutputReactionTrouble>(Output(6), t));
        Output(2)->SetReactionType(client, 2);
        Output(2)->SetReactionZonesType(client, vfhListAllButListed);
        client->AddInstance(std::make_unique<TVfhCordaneOutputReactionZone>(Output(2), Zone(1)));
    });
    const TImage image = Generate();
    auto record = [&](std::int32_t n) { return Outputs.Record(std::uint32_t(n)); };
    // Group n is bit n - 1, so groups 1 and 2 give 0x03.
    EXPECT_EQ(image[record(1) + 2], 0x03);
    // An all-but list starts from 0xFF and clears the listed groups: leaving out group 1 gives
    // 0xFE. Bits 4 to 7 belong to none of the four groups and stay set.
    EXPECT_EQ(image[record(4) + 2], 0xFE);
    EXPECT_EQ(image[record(5) + 2], 0x0F);
    EXPECT_EQ(Slice(image, record(3) + 2, 2), (TImage{0xFF, 0xFF}));
    // Bits 3, 14 and 15 follow the fill only.
    EXPECT_EQ(Slice(image, record(6) + 2, 2), (TImage{0xF7, 0x3F}));
    // A zone list takes eight bytes, one bit for each of 64 zones, right after the groups byte at
    // offset 2. Leaving out zone 1 clears bit 0 of the first byte.
    EXPECT_EQ(Slice(image, record(2) + 3, 8), (TImage{0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));

    TCordaneImageModel read;
    read.Parse(image);
    auto groupsOf = [&](TVfhCordaneOutput* output) {
        std::vector<std::int32_t> ids;
        for (auto* r : read.M.All<TVfhCordaneOutputReactionGroup>())
            if (r->Output == output) ids.push_back(r->Group->Id);
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    EXPECT_EQ(read.Output(1)->ReactionGroupsType, vfhListOnlyListed);
    EXPECT_EQ(groupsOf(read.Output(1)), (std::vector<std::int32_t>{1, 2}));
    // Kind 2 comes back as kind 2: the spare bits it filled tell it apart.
    EXPECT_EQ(read.Output(4)->ReactionGroupsType, vfhListAllButListed);
    EXPECT_EQ(groupsOf(read.Output(4)), (std::vector<std::int32_t>{1}));
    // Every group listed is not "Все": the spare bits it left clear tell it.
    EXPECT_EQ(read.Output(5)->ReactionGroupsType, vfhListOnlyListed);
    EXPECT_EQ(groupsOf(read.Output(5)), (std::vector<std::int32_t>{1, 2, 3, 4}));
    EXPECT_EQ(read.Output(3)->ReactionTroublesType, vfhListAll);
    // Every trouble listed is not every bit: only 0xFFFF reads as "Все".
    EXPECT_EQ(read.Output(6)->ReactionTroublesType, vfhListOnlyListed);
    // Thirteen troubles, 0 to 12, match the thirteen bits set in 0xF7 and 0x3F: bits 0 to 2 and 4
    // to 13.
    EXPECT_EQ(read.M.All<TVfhCordaneOutputReactionTrouble>().size(), 13u);
    std::vector<std::int32_t> zones;
    for (auto* r : read.M.All<TVfhCordaneOutputReactionZone>())
        if (r->Output == read.Output(2)) zones.push_back(r->Zone->Id);
    std::sort(zones.begin(), zones.end());
    // For zones the kind does change. A list of 64 bits has no spare ones to mark the all-but
    // kind, so it reads as the listed kind, with the zones the model has among the bits set: 2, 3
    // and 4.
    EXPECT_EQ(read.Output(2)->ReactionZonesType, vfhListOnlyListed);
    EXPECT_EQ(zones, (std::vector<std::int32_t>{2, 3, 4}));
}

// ---------------------------------------------------------------------------
// Faults built soundly

TEST_F(CordaneImage, AWirelessModuleAloneAsNumberTwoKeepsItsRangeAndZones)
{
    NewWireless(2, 9, 12);
    NewZone(10, 4, 2);
    // Zones 9 to 12 are stored counted from 0, as 8 and 11. An entry takes four bytes, so entry 1
    // begins at 4303 + 4 = 4307.
    const TImage image = Generate();
    // Module 2's range is in entry 1, where it is read from; entry 0 keeps the factory 0xFF.
    EXPECT_EQ(Slice(image, 4303, 8), (TImage{0xFF, 0xFF, 0xFF, 0xFF, 8, 11, 0xFF, 0xFF}));

    for (bool fresh : {false, true}) {
        SCOPED_TRACE(fresh ? "new model" : "same model");
        TCordaneImageModel other;
        // The first pass reads into the model that made the image, where the module and zone
        // already exist; the second reads into a new model, where they have to be made. Both must
        // end the same.
        TCordaneImageModel& read = fresh ? other : *this;
        read.Parse(image);
        auto* module = read.ById<TVfhCordaneExpansionIstrin>(2);
        ASSERT_NE(module, nullptr);
        EXPECT_EQ(read.Ids<TVfhCordaneExpansionIstrin>(), std::vector<std::int32_t>{2});
        EXPECT_EQ(module->UseOption, 1);
        EXPECT_EQ(module->FirstZoneId, 9);
        EXPECT_EQ(module->LastZoneId, 12);
        ASSERT_NE(read.Zone(10), nullptr);
        EXPECT_EQ(read.Zone(10)->Device, module);
        EXPECT_EQ(read.Zone(10)->Group->Id, 2);
    }
}

TEST_F(CordaneImage, AKeyFobNumberedBeyondTheKeyTableIsRefusedNotWrittenOverTheCommunicator)
{
    M.InTransaction([&] {
        auto* fob = TVfhCordaneRemoteControl::Create(M.Client, 60, 131, Panel);
        for (auto* key : M.All<TVfhCordaneRemoteControlKey>()) key->SetAction(M.Client, 3);
        M.Client->UpdateInstance(fob);
    });
    // Number 60 uses the last key record, just before the communicator block.
    const TImage image = Generate();
    // 5335 + 8 * 59 = 5807, so record 60 ends at 5814. A record 61 would start at 5815, and the
    // next check finds that spot untouched.
    EXPECT_EQ(Slice(image, 5335 + 8 * 59, 8), (TImage{3, 0xFF, 3, 0xFF, 3, 0xFF, 3, 0xFF}));
    EXPECT_EQ(Slice(image, 5815, 8), TImage(8, 0xFF));

    M.InTransaction([&] {
        auto* fob = M.All<TVfhCordaneRemoteControl>().front();
        fob->Id = 61;
        M.Client->UpdateInstance(fob);
    });
    EXPECT_THROW(Generate(), EAssertionFailed);
}

// A radio slot of the image.
void PutSlot(TImage& image, std::uint32_t slot, std::initializer_list<std::uint8_t> bytes)
{
    // The first six bytes of a slot are the zone counted from 0, a byte with the place in the zone
    // in its low nibble, the type, and three serial bytes. For a key fob the first byte is 0xFE
    // and the second its number minus one: {0xFE, 4, 131, 4, 5, 6} is fob 5 with serial
    // 00:00:83:04:05:06. Slots count from 1, and bytes not given keep their value.
    std::copy(bytes.begin(), bytes.end(), image.begin() + RadioSlots.Record(slot));
}

TEST_F(CordaneImage, HostileDeviceBytesAreSkippedWithoutReadingOutOfRange)
{
    TImage image = Factory();
    // A key fob numbered 61 (beyond the 60 key records) and a good one numbered 5.
    PutSlot(image, 1, {0xFE, 60, 131, 1, 2, 3});
    PutSlot(image, 2, {0xFE, 4, 131, 4, 5, 6});
    image[Keys.Record(5)] = 4;  // key 1 of fob 5 drives output 2
    // The source is stored counted from 0: 1 stands for output 2.
    image[Keys.Record(5) + 1] = 1;
    // A sensor naming zone 71, one naming zone 2 in position 3.
    PutSlot(image, 3, {70, 0x00, 126, 7, 8, 9});
    // Second byte 0x02 is place 3, as places count from 0 in the image and from 1 in the model.
    PutSlot(image, 4, {1, 0x02, 58, 10, 11, 12});
    // Zone 3 names group 10, which no panel has.
    image[Zones.Record(3) + 2] = 9;
    // The parse is expected to finish without throwing: a bad record costs itself or one link, and
    // the rest of the image is still read.
    Parse(image);

    EXPECT_EQ(Ids<TVfhCordaneRemoteControl>(), std::vector<std::int32_t>{5});
    auto* fob = M.All<TVfhCordaneRemoteControl>().front();
    EXPECT_EQ(fob->Serial, "00:00:83:04:05:06");
    for (auto* key : M.All<TVfhCordaneRemoteControlKey>())
        if (key->Device == fob && key->Id == 1) {
            EXPECT_EQ(key->Action, 4);
            EXPECT_EQ(key->ActionSource, Output(2));
        }
    // Sensors are numbered by their order among sensors, so the ones in slots 3 and 4 become 1 and
    // 2.
    EXPECT_EQ(Ids<TVfhCordaneSensor>(), (std::vector<std::int32_t>{1, 2}));
    auto* lost = ById<TVfhCordaneSensor>(1);
    EXPECT_EQ(lost->Zone, nullptr);
    EXPECT_EQ(lost->Serial, "00:00:7E:07:08:09");
    auto* placed = ById<TVfhCordaneSensor>(2);
    EXPECT_EQ(placed->Zone, Zone(2));
    EXPECT_EQ(placed->InZoneId, 3);
    EXPECT_EQ(Zone(3)->Group, Group(1));
}

TEST_F(CordaneImage, AnImageOfTheWrongSizeIsRefusedAndChangesNothing)
{
    // The factory image has neither this module nor zone 6, so a read that got even partly through
    // could alter what Generate gives afterwards.
    NewModule<TVfhCordaneExpansionLormand>(1);
    NewZone(6);
    const TImage before = Generate();
    for (std::size_t size : {std::size_t(0), std::size_t(6881), std::size_t(6883)}) {
        SCOPED_TRACE(size);
        TImage image = Factory();
        image.resize(size, 0xFF);
        try {
            Parse(image);
            ADD_FAILURE() << "accepted";
        } catch (const Exception& e) {
            EXPECT_STREQ(e.what(), "Невозможно выполнить команду");
        }
        EXPECT_EQ(Generate(), before);
    }
}

TEST_F(CordaneImage, SensorsTakeTheNumberOfTheirPlaceAmongTheRadioSlotsAndKeepTheirObjects)
{
    NewWireless(1, 9, 12);
    NewZone(9);
    TImage image = Generate();
    // The first sensor is in zone 9, stored as 8, at place 1, low nibble 0. Slot 3 holds the
    // sensor at place 2, and a key fob sits between them.
    PutSlot(image, 1, {8, 0xF0, 126, 0, 0, 1});
    PutSlot(image, 2, {0xFE, 0, 131, 0, 0, 2});
    PutSlot(image, 3, {8, 0xF1, 127, 0, 0, 3});
    Parse(image);
    ASSERT_EQ(Ids<TVfhCordaneSensor>(), (std::vector<std::int32_t>{1, 2}));
    auto* second = ById<TVfhCordaneSensor>(2);
    EXPECT_EQ(second->Serial, "00:00:7F:00:00:03");
    EXPECT_EQ(second->InZoneId, 2);
    EXPECT_EQ(Ids<TVfhCordaneRemoteControl>(), std::vector<std::int32_t>{1});

    // The first sensor moves to slot 5: found by serial, it keeps its object
    // and takes the number of its place (now second).
    auto* first = ById<TVfhCordaneSensor>(1);
    // Filling slot 1 with 0xFF empties it, so the sensor of type 126 is now found after the one in
    // slot 3.
    PutSlot(image, 1, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    PutSlot(image, 5, {8, 0xF2, 126, 0, 0, 1});
    Parse(image);
    EXPECT_EQ(M.All<TVfhCordaneSensor>().size(), 2u);
    // Reading through first and second after another parse relies on the objects being reused; had
    // the parser deleted and remade them, both pointers would dangle.
    EXPECT_EQ(first->Id, 2);
    EXPECT_EQ(second->Id, 1);
    EXPECT_EQ(first->InZoneId, 3);
}

TEST_F(CordaneImage, UserCodesAreWriteOnlyAndTheSpecialUsersAlwaysStay)
{
    M.InTransaction([&] {
        // Covers a short code, the hidden mark of six asterisks and no code at all.
        for (auto [id, code] : {std::pair{1, "1234"}, std::pair{2, "******"}, std::pair{3, ""}}) {
            auto* user = TVfhCordaneUser::Create(M.Client, Panel, id, "Польз");
            user->Code = code;
            M.Client->UpdateInstance(user);
        }
    });
    TImage image = Generate();
    auto code = [&](std::uint32_t n) { return Slice(image, Users.Record(n) + 5, 3); };
    // Two digits go to a byte, set to the right and padded with 0 digits in front: 1234 becomes 00
    // 12 34.
    EXPECT_EQ(code(1), (TImage{0x00, 0x12, 0x34}));
    EXPECT_EQ(code(2), TImage(3, 0xFF));
    EXPECT_EQ(code(3), TImage(3, 0xFF));

    // A code reads back hidden, no code empty (the administrator and the
    // engineer have their default ones); the SMS users code reads in clear.
    image[Users.Record(2) + 8] = 0;  // user 2 no longer in use
    // Byte 8 of a user record is the in-use flag. Clearing it removes user 2, while users 61 to 65
    // are kept even so.
    for (std::uint32_t n = 61; n <= 65; ++n) image[Users.Record(n) + 8] = 0;
    ReadFromPanel(image);
    EXPECT_EQ(Ids<TVfhCordaneUser>(), (std::vector<std::int32_t>{1, 3, 61, 62, 63, 64, 65}));
    for (auto* user : M.All<TVfhCordaneUser>())
        EXPECT_EQ(user->Code, user->Id == 1 || user->Id == 61 || user->Id == 63 ? "******" : "") << user->Id;
    EXPECT_EQ(Panel->SmsUsersCode, "213046");
    // A code just read is not written back: the panel keeps its own.
    EXPECT_EQ(Slice(Generate(), Users.Record(1) + 5, 3), (TImage{0x00, 0x12, 0x34}));
}

TEST(CordaneImageClient, AModelWithOpenValidationErrorsIsNeverTurnedIntoAnImage)
{
    TCordaneImageModel model(true);
    // The untouched model generates, so the refusal further down must come from the sensor.
    ASSERT_EQ(model.Generate().size(), 6882u);
    // A sensor without a zone fails the model's validation.
    model.M.InTransaction([&] { TVfhCordaneSensor::Create(model.M.Client, 1, 126, model.Panel); });
    ASSERT_EQ(model.M.Client->State(), TVfcStorageAbstractClient::vfcClientPendingInvalid);
    EXPECT_THROW(model.Generate(), EAssertionFailed);
}

TEST_F(CordaneImage, ANameOfTwelveCharactersFillsItsFieldAndReadsBackWhole)
{
    M.InTransaction([&] {
        Zone(1)->Name = "Двенадцать12";
        Zone(2)->Name = "Коридор";
        M.Client->UpdateInstance(Zone(1));
        M.Client->UpdateInstance(Zone(2));
    });
    const TImage image = Generate();
    // Index 11 is the last byte of the field, so a full name has no terminator and the reader has
    // to stop at the field's end.
    EXPECT_NE(image[ZoneNames.Record(1) + 11], 0);
    // Seven letters leave five bytes, filled with 0. Each letter takes one byte in the image.
    EXPECT_EQ(Slice(image, ZoneNames.Record(2) + 7, 5), TImage(5, 0));
    TCordaneImageModel read;
    read.Parse(image);
    EXPECT_EQ(read.Zone(1)->Name, "Двенадцать12");
    EXPECT_EQ(read.Zone(2)->Name, "Коридор");
}

} // namespace
} // namespace Vek

namespace Vek {
namespace {

TEST_F(CordaneImage, TheGeneratorLeavesTheBytesItDoesNotOwnAtTheirFactoryValues)
{
    NewWireless(1, 9, 12);
    NewZone(9);
    M.InTransaction([&] {
        auto* client = M.Client;
        auto* gsm = M.All<TVfhCordaneExpansionNorvath>().front();
        gsm->FirmwareVersion = 0x0505;
        gsm->Serial = "00:11:22:33:44:55";
        client->UpdateInstance(gsm);
        auto* keypad = M.All<TVfhCordaneExpansionJorral>().front();
        keypad->Serial = "not a serial";
        client->UpdateInstance(keypad);
        for (std::int32_t id : {1, 3}) {
            auto* sensor = TVfhCordaneSensor::Create(client, id, 126, Panel);
            sensor->SetZone(client, Zone(9));
        }
        TVfhCordaneRemoteControl::Create(client, 2, 131, Panel);
        for (auto* key : M.All<TVfhCordaneRemoteControlKey>()) key->SetAction(client, std::uint8_t(key->Id + 6));
    });
    const TImage image = Generate();
    // The built-in communicator: serial written, presence and version kept.
    EXPECT_EQ(Slice(image, GsmSlots.Record(1), 9), (TImage{0xFF, 0x11, 0x22, 0x33, 0x44, 0x55, 0xFF, 0xFF, 0xFF}));
    // A serial that does not parse leaves the slot's serial bytes.
    EXPECT_EQ(Slice(image, KeypadSlots.Record(1) + 1, 5), (TImage{0x01, 0x0A, 0x37, 0x00, 0x01}));
    // Output 1 ("Статус"): only the code bits and the groups byte are written.
    EXPECT_EQ(Slice(image, Outputs.Record(1), 5), (TImage{0x2C, 0x78, 0x01, 0xFF, 0xFF}));
    // The key fob takes the gap sensors 1 and 3 leave.
    EXPECT_EQ(image[RadioSlots.Record(2)], 0xFE);
    EXPECT_EQ(image[RadioSlots.Record(2) + 1], 1);
    // Two sensors and one fob use slots 1 to 3, so slot 4 keeps its factory 0xFF.
    EXPECT_EQ(image[RadioSlots.Record(4)], 0xFF);
    // Sensors of a wireless-zone module carry its number in the high nibble.
    EXPECT_EQ(image[RadioSlots.Record(3) + 1], 0x01);
    // Zone 9 lists its sensors counted from 0: sensors 1 and 3 appear as 0 and 2, and the two
    // places left over hold 0xFF.
    EXPECT_EQ(Slice(image, ZoneSensors.Record(9), 4), (TImage{0, 2, 0xFF, 0xFF}));
    // Actions 7, 8, 9 and 10: 8 and 9 leave the factory byte.
    EXPECT_EQ(Slice(image, Keys.Record(2), 8), (TImage{7, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 10, 0xFF}));
}

// Key fobs take free radio slots in the order of their numbers, whatever order
// the store lists them in, so that one model always gives one image.
TEST_F(CordaneImage, KeyFobsTakeRadioSlotsInTheOrderOfTheirNumbers)
{
    M.InTransaction([&] {
        // Created as 3, 1, 2, so that slots given out in creation order would fail the loop below.
        for (std::int32_t id : {3, 1, 2}) TVfhCordaneRemoteControl::Create(M.Client, id, 131, Panel);
    });
    const TImage image = Generate();
    for (std::uint32_t slot = 1; slot <= 3; ++slot) {
        EXPECT_EQ(image[RadioSlots.Record(slot)], 0xFE) << "slot " << slot;
        EXPECT_EQ(image[RadioSlots.Record(slot) + 1], slot - 1) << "slot " << slot;
    }
}

} // namespace
} // namespace Vek

namespace Vek {
namespace {

// Keypad 1 read from the connected panel is renumbered 2, then keypad 1 is
// put back as that panel reported it: both carry the keypad's serial. The
// write gives it to one record, the keypad renumbered, as it does over a slot
// that kept the panel's serial.
TEST_F(CordaneImage, Keypad1RenumberedAndPutBackLeavesItsSerialInOneRecord)
{
    TVfhPanelIdentity connected;
    connected.TypeId = TVfhCordaneTraits::PanelTypeId;
    connected.Serial = "00:0C:18:00:00:63";
    connected.Connection = VfhNextConnectionNumber();
    // The panel is marked connected before the parse, so that what is read counts as reported by
    // this connection and ReadPutBack can draw on it later.
    VfhDevicePanelConnected(Panel, connected);
    const TImage factory = Factory();
    Parse(factory);
    ASSERT_EQ(M.All<TVfhCordaneExpansionJorral>().size(), 1u);
    auto* keypad = M.All<TVfhCordaneExpansionJorral>().front();
    const std::string serial = keypad->Serial;
    M.InTransaction([&] {
        // Frees number 1 for the keypad that is put back next.
        keypad->Id = 2;
        M.Client->UpdateInstance(keypad);
    });
    TVfhNativeDevice* back = M.InTransaction([&] {
        TVfhNativeDevice* module = Panel->PutBackDefaultModule(M.Client, TVfhCordaneExpansionJorral::StaticClassInfo());
        // ReadPutBack needs the module that PutBackDefaultModule just made, and both run in one
        // transaction.
        TVfhCordaneIOMemorymapParser::ReadPutBack(M.Client, Panel, module);
        return module;
    });
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Serial, serial) << "keypad 1 put back as the panel reported it";

    const TImage image = Generate();
    auto serialOf = [&](const TImage& from, std::uint32_t n) {
        return Slice(from, KeypadSlots.Field(n, VfhPanelImage::ModuleRecord::Serial).Offset, 5);
    };
    EXPECT_EQ(serialOf(image, 2), serialOf(factory, 1)) << "the keypad renumbered";
    EXPECT_EQ(serialOf(image, 1), TImage(5, 0xFF)) << "keypad 1 put back";
    VfhDevicePanelDisconnected(Panel);
}

TEST_F(CordaneImage, ModulesTheImageNoLongerHoldsGoWithTheirOutputsZonesAndSensors)
{
    NewModule<TVfhCordaneExpansionPardel>(1);
    NewModule<TVfhCordaneExpansionMirvane>(2);
    NewModule<TVfhCordaneExpansionLormand>(1);
    NewWireless(1, 20, 21);
    NewZone(6);
    NewZone(20);
    M.InTransaction([&] {
        auto* sensor = TVfhCordaneSensor::Create(M.Client, 1, 126, Panel);
        sensor->Serial = "00:00:7E:00:00:01";
        sensor->SetZone(M.Client, Zone(20));
        auto* user = TVfhCordaneUser::Create(M.Client, Panel, 1, "Польз");
        user->SetOutputsControlType(M.Client, vfhListOnlyListed);
        // Output 8 is beyond the six built in, so it exists through one of the modules and has to
        // go with it.
        M.Client->AddInstance(std::make_unique<TVfhCordaneUserOutputControl>(user, Output(8)));
    });
    ASSERT_EQ(Ids<TVfhCordaneOutput>().size(), 6u + 4u + 8u);

    // Parsing the factory image is what removes the modules, as it lists none of those added
    // above; nothing is deleted by hand. What hung on them must not be left pointing at missing
    // objects.
    Parse(Factory());
    EXPECT_EQ(Ids<TVfhCordaneOutput>(), (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(Ids<TVfhCordaneZone>(), (std::vector<std::int32_t>{1, 2, 3, 4}));
    EXPECT_TRUE(M.All<TVfhCordaneSensor>().empty());
    EXPECT_TRUE(M.All<TVfhCordaneUserOutputControl>().empty());
    EXPECT_TRUE(M.All<TVfhCordaneExpansionPardel>().empty());
    EXPECT_TRUE(M.All<TVfhCordaneExpansionIstrin>().empty());
    EXPECT_EQ(Generate().size(), 6882u);
}

} // namespace
} // namespace Vek

namespace Vek {
namespace {

TEST_F(CordaneImage, HolidaysTakeTheirMonthsLengthAndEmptyRecordsRemoveThem)
{
    // Holiday 3 is in February before the read, so when record 3 is read its month does not change
    // and the month setter leaves the day alone; the parser's own clamp has to catch it.
    M.InTransaction([&] {
        auto* holiday = M.Client->AddInstance(std::make_unique<TVfhCordaneScheduleHoliday>(3, Panel->Schedule));
        holiday->Day = 5;
        holiday->SetMonth(M.Client, 2);
    });
    TImage image = Factory();
    auto put = [&](std::uint32_t n, std::uint8_t day, std::uint8_t month) {
        image[Holidays.Record(n)] = day;
        image[Holidays.Record(n) + 1] = month;
    };
    put(1, 31, 2);  // a new holiday: day 31 of February becomes the 29th
    put(3, 30, 2);  // the existing one, already in February
    put(4, 15, 0xFF);
    put(5, 0, 6);
    Parse(image);
    ASSERT_EQ(Ids<TVfhCordaneScheduleHoliday>(), (std::vector<std::int32_t>{1, 3}));
    for (auto* holiday : M.All<TVfhCordaneScheduleHoliday>()) {
        EXPECT_EQ(holiday->Month, 2);
        EXPECT_EQ(holiday->Day, 29) << holiday->Id;
    }
    // Zeros in both bytes remove the holiday read a moment ago; holiday 1, whose record is
    // unchanged, stays.
    put(3, 0, 0);
    Parse(image);
    EXPECT_EQ(Ids<TVfhCordaneScheduleHoliday>(), std::vector<std::int32_t>{1});
}

} // namespace
} // namespace Vek

namespace Vek {
namespace {

TEST_F(CordaneImage, ASensorWithoutAZoneOrAPlaceInItIsRefusedNotWrittenHalf)
{
    NewWireless(1, 9, 12);
    NewZone(9);
    // Create gives the sensor no zone, so the first Generate has to throw and not write a slot
    // lacking one.
    auto* sensor = M.InTransaction([&] { return TVfhCordaneSensor::Create(M.Client, 1, 126, Panel); });
    EXPECT_THROW(Generate(), EAssertionFailed);
    M.InTransaction([&] { sensor->SetZone(M.Client, Zone(9)); });
    // Places in a zone count from 1 and the zone's first sensor gets 1, which is why 0 can stand
    // for no place further down.
    ASSERT_EQ(sensor->InZoneId, 1);
    EXPECT_EQ(Generate()[RadioSlots.Record(1)], 8);
    M.InTransaction([&] {
        sensor->InZoneId = 0;
        M.Client->UpdateInstance(sensor);
    });
    EXPECT_THROW(Generate(), EAssertionFailed);
}

} // namespace
} // namespace Vek

namespace Vek {
namespace {

// A line number and a holiday a panel holds and a pane deletes after reading
// it are gone from the panel's next read.
TEST_F(CordaneImage, ADeletedLineNumberAndHolidayLeaveThePanel)
{
    // This model plays the panel: it builds the image that the fixture's model reads, so the
    // number and the holiday arrive by parsing and not by hand.
    TCordaneImageModel elsewhere;
    elsewhere.M.InTransaction([&] {
        auto line = TVfhNativeDeviceItem::Create<TVfhCordanePhoneNumberLine>(elsewhere.M.Client, 2, elsewhere.Panel);
        line->Number = "84951112233";
        elsewhere.M.Client->AddInstance(std::move(line));
        auto* holiday = elsewhere.M.Client->AddInstance(
            std::make_unique<TVfhCordaneScheduleHoliday>(3, elsewhere.Panel->Schedule));
        holiday->Day = 7;
        holiday->SetMonth(elsewhere.M.Client, 1);
        elsewhere.M.Client->UpdateInstance(holiday);
    });
    Parse(elsewhere.Generate());
    ASSERT_EQ(Ids<TVfhCordanePhoneNumberLine>(), std::vector<std::int32_t>{2});
    ASSERT_EQ(Ids<TVfhCordaneScheduleHoliday>(), std::vector<std::int32_t>{3});
    M.InTransaction([&] {
        M.Client->DeleteInstance(M.All<TVfhCordanePhoneNumberLine>().front());
        M.Client->DeleteInstance(M.All<TVfhCordaneScheduleHoliday>().front());
    });
    const TImage image = Generate();
    const TImage factory = Factory();
    // Deleting the holiday must bring its two bytes back to the factory's; if the image kept the
    // ones read, day 7 and month 1 would return with the next read.
    EXPECT_EQ(Slice(image, Holidays.Record(3), 2), Slice(factory, Holidays.Record(3), 2));
    TCordaneImageModel fresh;
    // A new model has no memory of the deleted objects, so empty lists here show that the image
    // itself no longer carries them.
    fresh.Parse(image);
    EXPECT_TRUE(fresh.M.All<TVfhCordanePhoneNumberLine>().empty());
    EXPECT_TRUE(fresh.M.All<TVfhCordaneScheduleHoliday>().empty());
}

} // namespace
} // namespace Vek
