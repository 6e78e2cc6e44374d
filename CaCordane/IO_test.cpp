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
    for (std::uint32_t i = 0; i < std::min(a.size(), b.size()); ++i)
        if (a[i] != b[i]) at.push_back(i);
    return at;
}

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
        EXPECT_EQ(Group(n)->Name, "Раздел " + std::to_string(n) + "  ");
        EXPECT_EQ(Group(n)->Account, 0);
        EXPECT_EQ(Group(n)->EnterTimeout.ToInt64(TVfcDurationUnits::Seconds), 30);
        EXPECT_EQ(Group(n)->FireDelayedZoneTimeout.ToInt64(TVfcDurationUnits::Seconds), 10);
    }
    ASSERT_EQ(M.All<TVfhCordaneExpansionJorral>().size(), 1u);
    auto* keypad = M.All<TVfhCordaneExpansionJorral>().front();
    EXPECT_EQ(keypad->Serial, "00:01:0A:37:00:01");
    EXPECT_EQ(keypad->FirmwareVersion, 0x0311);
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

    EXPECT_EQ(Ids<TVfhCordaneUser>(), (std::vector<std::int32_t>{61, 62, 63, 64, 65}));
    for (auto* user : M.All<TVfhCordaneUser>()) EXPECT_EQ(user->Code, "******");
    EXPECT_TRUE(M.All<TVfhCordaneScheduleHoliday>().empty());
    EXPECT_TRUE(M.All<TVfhCordaneSensor>().empty());
    EXPECT_EQ(Panel->SmsUsersCode, "213046");
    EXPECT_EQ(Panel->SystemEventCounterResetTime.ToInt64(TVfcDurationUnits::Minutes), 180);
}

bool InRecords(const TVfhImageTable& table, std::uint32_t first, std::uint32_t last, std::uint32_t offset,
               std::uint32_t fromByte = 0, std::uint32_t toByte = 0xFFFF)
{
    if (offset < table.Record(first) || offset >= table.Record(last) + table.RecordSize) return false;
    const std::uint32_t byte = (offset - table.Offset) % table.RecordSize;
    return byte >= fromByte && byte <= toByte;
}

TEST_F(CordaneImage, ReadingTheFactoryImageAndWritingItBackChangesOnlyWhatTheGeneratorOwns)
{
    const TImage factory = Factory();
    Parse(factory);
    const TImage written = Generate();
    // What the generator writes whole where the factory differs: the zones
    // the model lacks are switched off (code 0 where the factory has 2),
    // call-back records are freed whole (six 0xFF where the factory has five
    // and a 0), the special users are written from the model (in use, rights
    // and lists), the keypad's options byte is written (no group where the
    // factory has 31), and the names of the model's objects are zero-filled.
    auto owned = [](std::uint32_t at) {
        return InRecords(Zones, 5, 64, at, 0, 0) ||
               InRecords(Communicators, 1, 2, at, 136, 171) || InRecords(Users, 61, 65, at, 8, 17) ||
               InRecords(KeypadSlots, 1, 1, at, 6, 6) ||
               InRecords(ZoneNames, 1, 4, at) || InRecords(GroupNames, 1, 4, at) ||
               InRecords(OutputNames, 1, 6, at) || InRecords(UserNames, 61, 65, at);
    };
    std::vector<std::uint32_t> unexpected = Differences(factory, written);
    std::erase_if(unexpected, owned);
    EXPECT_EQ(unexpected, std::vector<std::uint32_t>{});
    for (std::uint32_t n = 5; n <= 64; ++n) EXPECT_EQ(written[Zones.Record(n)], 0x00) << n;
    EXPECT_EQ(Slice(written, 5815 + 136, 6), TImage(6, 0xFF));

    // And the written image is a fixed point of reading and writing.
    TCordaneImageModel other;
    other.Parse(written);
    EXPECT_EQ(Differences(other.Generate(), written), std::vector<std::uint32_t>{});
}

// ---------------------------------------------------------------------------
// Round trips of edited models

struct TEdit {
    const char* Name;
    std::function<void(TCordaneImageModel&)> Apply;
};

void EditZones(TCordaneImageModel& t)
{
    t.NewModule<TVfhCordaneExpansionLormand>(2);  // zones 13 to 20
    t.NewWireless(1, 45, 48);
    t.NewZone(14, VfhZoneTypeArm, 2);
    t.NewZone(46, 0, 3);
    t.NewZone(48, 20, 4);
    t.M.InTransaction([&] {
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
    t.NewModule<TVfhCordaneExpansionPardel>(1);
    t.NewModule<TVfhCordaneExpansionMirvane>(1);
    t.M.InTransaction([&] {
        auto* client = t.M.Client;
        // Every reaction type on outputs 1 to 14 that exist, lists of every kind.
        std::int32_t type = 0;
        for (auto* output : t.M.All<TVfhCordaneOutput>()) {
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
            user->Code = std::to_string(100000 + 11 * id);
            user->AllowZonesBypass = id == 7;
            user->AllowRCOutputManagement = id != 7;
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
            sensor->Serial = "00:00:7E:00:00:0" + std::to_string(id);
            sensor->SetZone(client, t.Zone(id == 1 ? 40 : 42));
        }
        auto* fob = TVfhCordaneRemoteControl::Create(client, 5, 131, t.Panel);
        fob->Serial = "00:00:83:01:02:03";
        client->UpdateInstance(fob);
        for (auto* key : t.M.All<TVfhCordaneRemoteControlKey>()) {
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
            holiday->Day = std::uint8_t(id == 1 ? 1 : 25);
            holiday->SetMonth(client, std::uint8_t(id == 1 ? 1 : 12));
            client->UpdateInstance(holiday);
        }
        t.Panel->Schedule->Saturday = true;
        t.Panel->Schedule->ArmDelay = MakeDuration(7, TVfcDurationUnits::Minutes);
        client->UpdateInstance(t.Panel->Schedule);
        t.Group(2)->AutomaticArmEnabled = true;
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
    const TEdit edits[] = {
        {"zones", EditZones},
        {"output reactions", EditOutputReactions},
        {"users", EditUsers},
        {"modules", EditModules},
        {"sensors and key fobs", EditRadio},
        {"phone numbers, holidays, group schedule", EditPhoneNumbersAndSchedule},
        {"panel settings", EditPanel},
    };
    for (const TEdit& edit : edits) {
        SCOPED_TRACE(edit.Name);
        TCordaneImageModel model;
        edit.Apply(model);
        const TImage first = model.Generate();
        EXPECT_NE(first, Generate()) << "the edit must reach the image";

        // Read into the same model (objects reused) and into a new one (objects made).
        model.Parse(first);
        const TImage again = model.Generate();
        EXPECT_EQ(DifferencesAfterCodes(again, first), std::vector<std::uint32_t>{});
        for (std::uint32_t offset = Users.Offset; offset < Users.End(); ++offset)
            if (IsUserCodeByte(offset)) {
                EXPECT_EQ(again[offset], 0xFF) << offset;
            }
        TCordaneImageModel fresh;
        fresh.Parse(first);
        EXPECT_EQ(DifferencesAfterCodes(fresh.Generate(), first), std::vector<std::uint32_t>{});
    }

    // All the edits in one model: the sample image of a fully used panel.
    TCordaneImageModel full;
    for (const TEdit& edit : edits) edit.Apply(full);
    const TImage image = full.Generate();
    Testing::ExpectSampleImage("edited-model.bin", image);
    TCordaneImageModel fresh;
    fresh.Parse(image);
    EXPECT_EQ(DifferencesAfterCodes(fresh.Generate(), image), std::vector<std::uint32_t>{});
}

} // namespace
} // namespace Vek
