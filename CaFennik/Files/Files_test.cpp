// Fennik configuration files: the blocks a file holds and their order, the
// settings versions, the code tables, the records a save and open keeps (and
// the two it cannot), the outputs named with and without their sensor, and
// the files refused whole. The pane is not built yet: files go through the
// block registry's writer and reader on a pane-like store.
#include "CaFennik/Files/Files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <utility>

#include "Testing/WirelessFilesSample.h"
#include "Native/Fennik/Application/FennikFixture.h"
#include "Testing/FuzzSeeds.h"
#include "Testing/PanelFileTesting.h"
#include "Testing/WirelessFileTesting.h"

namespace Vek {
namespace {

using namespace PanelFileTesting;
using Testing::TFennikModel;

const ClassInfo* const kDumped[] = {
    &TVfhFennik::StaticClassInfo(),
    &TVfhFennikExpansionTavrik::StaticClassInfo(),
    &TVfhFennikExpansionKeyboardCorvand::StaticClassInfo(),
    &TVfhFennikExpansionKeyboardMildrew::StaticClassInfo(),
    &TVfhFennikExpansionPendant::StaticClassInfo(),
    &TVfhFennikExpansionPendantButton::StaticClassInfo(),
    &TVfhFennikExpansionSensorGeneric::StaticClassInfo(),
    &TVfhFennikExpansionSensorPentwick::StaticClassInfo(),
    &TVfhFennikExpansionSensorRundell::StaticClassInfo(),
    &TVfhFennikGroup::StaticClassInfo(),
    &TVfhFennikGroupsLinkage::StaticClassInfo(),
    &TVfhFennikOutput::StaticClassInfo(),
    &TVfhFennikOutputReactionGroup::StaticClassInfo(),
    &TVfhFennikOutputReactionTrouble::StaticClassInfo(),
    &TVfhFennikOutputReactionZone::StaticClassInfo(),
    &TVfhFennikPhoneNumberCallback::StaticClassInfo(),
    &TVfhFennikPhoneNumberGsm::StaticClassInfo(),
    &TVfhFennikUser::StaticClassInfo(),
    &TVfhFennikUserGroupControl::StaticClassInfo(),
    &TVfhFennikUserOutputControl::StaticClassInfo(),
    &TVfhFennikZone::StaticClassInfo(),
};
const ClassInfo* const kOwned[] = {
    &TVfhFennikZoneAttributes::StaticClassInfo(),
    &TVfhFennikEventsDelivery::StaticClassInfo(),
    &TVfhFennikCommunicatorGsm::StaticClassInfo(),
    &TVfhFennikCommunicatorGsmSimCard::StaticClassInfo(),
    &TVfhFennikUserPhoneNumber::StaticClassInfo(),
};

std::vector<std::string> Dump(TVfcStorageAbstractClient& client)
{
    return TDump(client, kDumped, kOwned, TVfhFennik::StaticClassInfo(), TVfhNativeDeviceItem::StaticClassInfo())
        .Lines();
}

// A pane-like store with the file context the pane will give its files.
struct TModel : TFileModel<TFennikModel> {
    // Output id of the radio device numbered sensor.
    TVfhFennikOutput* SensorOutput(std::int32_t sensor, std::int32_t id)
    {
        return Item<TVfhFennikOutput>(Device<TVfhFennikExpansionSensorWireless>(sensor), id);
    }
};

class FennikFiles : public ::testing::Test {
public:
    FennikFiles()
    {
        RegisterFennikModel();
        RegisterFennikFileBlocks();
    }
};

TEST_F(FennikFiles, AFileHoldsThe46BlocksInTheWritersOrder)
{
    // Registered in the family's order.
    std::vector<TBlockKey> registered;
    for (const auto& d : TVfhCaFile::GetDescriptors(VfhFennikFileTypeId)) registered.emplace_back(d.BlockId, d.Version);
    const std::vector<TBlockKey> catalogue = {
        // The panel the configuration came from and the image it came from,
        // then the family's own.
        {63, 1}, {62, 1}, {62, 2}, {47, 1}, {19, 1}, {18, 1}, {18, 2}, {20, 1}, {49, 1}, {50, 1}, {46, 1}, {52, 1}, {52, 2}, {11, 1}, {12, 1},
        {13, 1}, {13, 2}, {14, 1}, {14, 2}, {15, 1}, {15, 2}, {16, 1}, {16, 2}, {17, 1}, {17, 2}, {28, 1}, {30, 1},
        {28, 2}, {30, 2}, {31, 1}, {31, 2}, {21, 1}, {21, 2}, {21, 3}, {21, 4}, {22, 1}, {22, 2}, {23, 1}, {24, 1},
        {25, 1}, {26, 1}, {48, 1}, {48, 2}, {48, 3}, {48, 4}, {48, 5}, {48, 6}};
    EXPECT_EQ(registered, catalogue);

    TModel model;
    const std::vector<TBlockKey> written = WrittenBlocks(model.Save());
    const std::vector<TBlockKey> order = {
        {11, 1}, {24, 1}, {49, 1}, {50, 1}, {13, 2}, {13, 1}, {48, 6}, {48, 5}, {48, 4}, {21, 4}, {21, 3}, {48, 3},
        {21, 2}, {14, 2}, {15, 2}, {30, 2}, {28, 2}, {17, 2}, {16, 2}, {31, 2}, {48, 2}, {19, 1}, {18, 2}, {52, 2},
        {62, 2}, {21, 1}, {22, 2}, {48, 1}, {31, 1}, {26, 1}, {23, 1}, {22, 1}, {25, 1}, {20, 1}, {46, 1}, {18, 1},
        {62, 1}, {63, 1}, {47, 1}, {52, 1}, {17, 1}, {16, 1}, {30, 1}, {28, 1}, {15, 1}, {12, 1}, {14, 1}};
    EXPECT_EQ(written, order);
    ExpectDependenciesFirst(written);
    // Opening reads the newest version of each of the 27 ids.
    std::set<std::uint32_t> ids;
    for (const TBlockKey& key : written) ids.insert(key.first);
    EXPECT_EQ(ids.size(), 27u);
}

TEST_F(FennikFiles, SettingsVersionsAndTheirReferences)
{
    TModel source;
    source.Edit([&] {
        Testing::FillWirelessPanel<TVfhFennikTraits>(source.Client, source.Panel);
        source.Panel->EventsDelivery->AlarmProtocol = 3;  // "Bell 110"
        source.Panel->FirmwareUpdateUrl = "ftp://x/y";
    });
    EXPECT_EQ(source.Messages(), std::vector<std::string>{});
    std::vector<TBlock> blocks = Blocks(source.Save());

    // "Bell 110" is byte 5 (field 29, after 84 bytes and the remote code).
    TVfhCaFileBytes& v1 = Find(blocks, 48, 1).Body;
    const std::size_t protocol = 84 + 2 * source.Panel->RemoteUserCode.size();
    EXPECT_EQ(v1.at(protocol), 5);
    EXPECT_EQ(v1.at(protocol + 1), 4);
    // The through numbers of sensor 2's second output (5) and its first (4).
    const TVfhCaFileBytes& v5 = Find(blocks, 48, 5).Body;
    EXPECT_EQ(Le32(&v5[v5.size() - 8]), 5u);
    EXPECT_EQ(Le32(&v5[v5.size() - 4]), 4u);

    TModel all;
    all.Open(Seal(blocks, VfhFennikFileTypeId));
    EXPECT_EQ(all.Panel->EventsDelivery->AlarmProtocol, 3);
    EXPECT_EQ(all.Panel->TriggerOutputByCall, all.SensorOutput(2, 2));
    EXPECT_EQ(all.Panel->ArmConfirmationOutput, all.SensorOutput(2, 1));
    EXPECT_EQ(all.Panel->ArmGroupByCall, all.Group(1));

    // Protocol bytes 2 and 3 name no protocol; "FTP:\\" reads as "ftp://";
    // group 0 and an output number no output has name nothing.
    for (std::uint32_t version = 1; version <= 6; ++version) {
        TVfhCaFileBytes& body = Find(blocks, 48, version).Body;
        body.at(protocol) = 2;
        body.at(protocol + 1) = 3;
    }
    TRecord url;
    url.Text("FTP:\\\\Host\\ftp:\\\\Path");
    TVfhCaFileBytes& v6 = Find(blocks, 48, 6).Body;
    // v6 = v1, empty reserved text, period (8), the address, cloud fields...
    const std::size_t urlAt = v1.size() + 4 + 8;
    const std::size_t urlLength = 4 + 2 * source.Panel->FirmwareUpdateUrl.size();
    v6.erase(v6.begin() + urlAt, v6.begin() + urlAt + urlLength);
    const TVfhCaFileBytes text = url.Done();
    v6.insert(v6.begin() + urlAt, text.begin(), text.end());
    const std::size_t keys = v6.size() - 1 - 12;  // group, trigger, confirmation, code page
    v6[keys] = 0;
    v6[keys + 4] = 99;
    TModel edited;
    edited.Open(Seal(blocks, VfhFennikFileTypeId));
    EXPECT_EQ(edited.Panel->EventsDelivery->AlarmProtocol, 0);
    EXPECT_EQ(edited.Panel->EventsDelivery->NonAlarmProtocol, 0);
    EXPECT_EQ(edited.Panel->FirmwareUpdateUrl, "ftp://Host\\ftp://Path");
    EXPECT_EQ(edited.Panel->ArmGroupByCall, nullptr);
    EXPECT_EQ(edited.Panel->TriggerOutputByCall, nullptr);
    EXPECT_EQ(edited.Panel->ArmConfirmationOutput, edited.SensorOutput(2, 1));

    // A file with version 1 alone keeps what the panel had of the later fields.
    TModel onlyFirst;
    onlyFirst.Edit([&] { onlyFirst.Panel->CodePage = 3; });
    onlyFirst.Open(Seal(Without(Blocks(source.Save()), {{48, 2}, {48, 3}, {48, 4}, {48, 5}, {48, 6}}),
                        VfhFennikFileTypeId));
    EXPECT_EQ(onlyFirst.Panel->CodePage, 3);
    EXPECT_EQ(onlyFirst.Panel->Account, 4321);
    EXPECT_EQ(onlyFirst.Panel->EventsDelivery->AlarmProtocol, 3);
}

TEST_F(FennikFiles, CodeTables)
{
    const TVfhPanelFileCodes& codes = TVfhPanelFileCodesOf<TVfhFennikTraits>::Codes;
    // Protocols: "Bell 110" is byte 5; bytes 2 and 3 (and any other) read 0.
    const int protocols[] = {0, 1, 4, 5};
    for (int value = 0; value <= 3; ++value) {
        EXPECT_EQ(kVfhPanelProtocols.ToCode(value), protocols[value]);
        EXPECT_EQ(kVfhPanelProtocols.ToValue(protocols[value]), value);
    }
    for (int code : {2, 3, 6, 255}) EXPECT_EQ(kVfhPanelProtocols.ToValue(code), 0) << code;

    // Zone pairs: "Коридор" is (4, 2) both ways, (4, 0) reads "Без задержки";
    // pairs outside the table or naming no type read -1.
    for (int type = 0; type <= 21; ++type) {
        const TVfhPanelZoneTypeCode pair = kVfhPanelZonePairs.ToCode(type);
        EXPECT_EQ(kVfhPanelZonePairs.FromCode(pair.Type, pair.SubCode), type) << type;
    }
    EXPECT_EQ(kVfhPanelZonePairs.ToCode(15).Type, 4);
    EXPECT_EQ(kVfhPanelZonePairs.ToCode(15).SubCode, 2);
    EXPECT_EQ(kVfhPanelZonePairs.FromCode(4, 0), 12);
    for (auto [a, b] : {std::pair{19, 0}, std::pair{0, 1}, std::pair{20, 0}, std::pair{4, 4}})
        EXPECT_EQ(kVfhPanelZonePairs.FromCode(std::uint8_t(a), std::uint8_t(b)), -1) << a << "," << b;

    // Reactions 0..14: "Клапан" 15, "Отключен" 16; codes 13 and 17 read as
    // "Отключен" (no status output); past 17 refuses.
    const TVfhCaFileCodeTable& reactions = *codes.ReactionTypes;
    for (int type = 0; type <= 14; ++type) EXPECT_EQ(reactions.ToValue(reactions.ToCode(type)), type) << type;
    EXPECT_EQ(reactions.ToCode(13), 15);
    EXPECT_EQ(reactions.ToCode(14), 16);
    for (int code : {13, 14, 17}) EXPECT_EQ(reactions.ToValue(code), 14) << code;
    EXPECT_THROW(reactions.ToValue(18), EVfhCaFileUnknownFormat);

    // Troubles 0..10 both ways, 7 as 17; codes without a trouble name none,
    // past 17 refuses.
    const TVfhCaFileCodeTable& troubles = *codes.Troubles;
    const int written[] = {0, 14, 15, 16, 2, 3, 4, 17, 7, 9, 10};
    for (int type = 0; type <= 10; ++type) {
        EXPECT_EQ(troubles.ToCode(type), written[type]);
        EXPECT_EQ(troubles.ToValue(written[type]), type);
    }
    for (int code : {1, 5, 6, 8, 11, 12, 13}) EXPECT_EQ(troubles.ToValue(code), -1) << code;
    EXPECT_THROW(troubles.ToValue(18), EVfhCaFileUnknownFormat);

    // Call types 0/2/3/4, anything else 0.
    const int calls[] = {0, 2, 3, 4};
    for (int type = 0; type <= 3; ++type) {
        EXPECT_EQ(kVfhPanelCallTypes.ToCode(type), calls[type]);
        EXPECT_EQ(kVfhPanelCallTypes.ToValue(calls[type]), type);
    }
    for (int code : {1, 5, 200}) EXPECT_EQ(kVfhPanelCallTypes.ToValue(code), 0) << code;
}

class FennikFileRoundTrip : public FennikFiles, public ::testing::WithParamInterface<TModelEdit<TModel>> {};

TEST_P(FennikFileRoundTrip, SaveThenOpenGivesAnEqualModel)
{
    TModel source;
    source.Edit([&] { GetParam().Apply(source); });
    ASSERT_EQ(source.Messages(), std::vector<std::string>{});
    const std::vector<std::string> expected = Dump(source.C());
    TModel target;
    target.NewExpansion<TVfhFennikExpansionTavrik>(3);
    target.Open(source.Save());
    EXPECT_EQ(Difference(expected, Dump(target.C())), "");
    EXPECT_EQ(target.Messages(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Models, FennikFileRoundTrip,
    ::testing::Values(
        TModelEdit<TModel>{"NewPanel", [](TModel&) {}},
        TModelEdit<TModel>{"FullPanel", [](TModel& m) { Testing::FillWirelessPanel<TVfhFennikTraits>(m.Client, m.Panel); }},
        TModelEdit<TModel>{"AKeypadOfEveryGroup",
                           [](TModel& m) {
                               auto* keypad =
                                   TVfhFennikExpansion::Create<TVfhFennikExpansionKeyboardMildrew>(m.Client, 1, m.Panel);
                               keypad->Group = nullptr;
                               m.C().UpdateInstance(keypad);
                           }}));

TEST_F(FennikFiles, WhatAFileCannotHoldComesBackAsItsCreationGaveIt)
{
    TModel source;
    source.Edit([&] {
        auto* user = TVfhFennikUser::Create(source.Client, source.Panel, 6, "Шестой");
        // A file that says the panel's remote-control rights are not granted
        // (as an older program wrote it): the panel is given them all the same.
        user->AllowRCArm = user->AllowRCDisarm = user->AllowRCOutputManagement = false;
        source.C().UpdateInstance(user);
        for (std::int32_t id : {2, 5}) {
            auto* number = source.C().AddInstance(
                TVfhNativeDeviceItem::Create<TVfhFennikPhoneNumberGsm>(source.Client, id, source.Panel));
            number->Number = "79" + std::to_string(id);
            number->SameOperator = true;
            source.C().UpdateInstance(number);
        }
        auto* repeater = TVfhFennikExpansion::Create<TVfhFennikExpansionTavrik>(source.Client, 1, source.Panel);
        repeater->Caption = "Чердак";
        source.C().UpdateInstance(repeater);
    });
    std::vector<TBlock> blocks = Blocks(source.Save());
    // User 19 is written with the special byte 2 (after its Id and name).
    const TVfhCaFileBytes& users = Find(blocks, 21, 3).Body;
    bool found = false;
    for (std::size_t at = 0; at + 4 < users.size() && !found; ++at)
        found = Le32(&users[at]) == 19 && Le32(&users[at + 4]) == 7 && users.at(at + 8 + 14) == 2;
    EXPECT_TRUE(found);
    // A GSM flag byte 0 reads as false.
    TVfhCaFileBytes& gsm = Find(blocks, 28, 1).Body;
    gsm.at(4 + 2 * 3 + 1) = 0;

    auto numbers = [](TModel& m) {
        std::vector<std::string> texts;
        for (auto* number : m.All<TVfhFennikPhoneNumberGsm>())
            texts.push_back(std::to_string(number->Id) + " " + number->Number + " " +
                            std::to_string(number->SameOperator));
        std::sort(texts.begin(), texts.end());
        return texts;
    };

    // The later versions keep the right and the numbers' places.
    TModel target;
    target.Open(Seal(blocks, VfhFennikFileTypeId));
    const auto granted = [](TVfhFennikUser* u) {
        return u->AllowRCArm && u->AllowRCDisarm && u->AllowRCOutputManagement;
    };
    EXPECT_TRUE(granted(target.User(6)));
    EXPECT_EQ(numbers(target), (std::vector<std::string>{"2 792 1", "5 795 1"}));
    EXPECT_NE(target.Device<TVfhFennikExpansionTavrik>(1)->Caption, "Чердак");

    // A file of the older versions alone reads as it always has.
    TModel older;
    older.Open(Seal(Without(blocks, {{21, 4}, {28, 2}}), VfhFennikFileTypeId));
    EXPECT_TRUE(granted(older.User(6)));
    EXPECT_EQ(numbers(older), (std::vector<std::string>{"1 792 0", "2 795 1"}));
}

// Two valve sensors: their outputs share the Ids 1 to 3. Each sensor's
// first output reacts to one trouble.
struct TTwoSensors : TModel {
    TTwoSensors()
    {
        Edit([&] {
            for (std::int32_t id : {1, 2})
                TVfhFennikExpansion::Create<TVfhFennikExpansionSensorPentwick>(Client, id, Panel, 140)
                    ->SetZone(Client, Zone(id));
            for (std::int32_t sensor : {1, 2}) {
                for (std::int32_t id : {1, 2, 3}) {
                    TVfhFennikOutput* output = SensorOutput(sensor, id);
                    output->Name = "S" + std::to_string(sensor) + "O" + std::to_string(id);
                    output->Duration = MakeDuration(sensor * 10 + id, TVfcDurationUnits::Seconds);
                    C().UpdateInstance(output);
                }
                TVfhFennikOutput* first = SensorOutput(sensor, 1);
                first->SetReactionType(Client, 7);
                first->SetReactionTroublesType(Client, vfhListOnlyListed);
                C().AddInstance(std::make_unique<TVfhFennikOutputReactionTrouble>(first, std::uint8_t(sensor * 3)));
            }
        });
    }
};

// Through number, name, duration in seconds, reaction type and troubles.
std::vector<std::string> OutputTexts(TModel& m)
{
    std::vector<std::string> texts;
    for (auto* o : m.All<TVfhFennikOutput>()) {
        std::string text = std::to_string(o->GetLogicalId()) + " " + o->Name + " " +
                           std::to_string(o->Duration.ToInt64(TVfcDurationUnits::Seconds)) + " " +
                           std::to_string(o->ReactionType);
        std::vector<int> troubles;
        for (auto* r : m.All<TVfhFennikOutputReactionTrouble>())
            if (r->Output == o) troubles.push_back(r->TroubleType);
        std::sort(troubles.begin(), troubles.end());
        for (int trouble : troubles) text += " t" + std::to_string(trouble);
        texts.push_back(text);
    }
    std::sort(texts.begin(), texts.end());
    return texts;
}

TEST_F(FennikFiles, OutputsOfTwoSensorsReturnThroughTheSecondVersions)
{
    TTwoSensors source;
    const std::vector<std::string> outputs = OutputTexts(source);
    std::vector<TBlock> blocks = Blocks(source.Save());
    TModel target;
    target.Open(Seal(blocks, VfhFennikFileTypeId));
    EXPECT_EQ(OutputTexts(target), outputs);

    // A file of the first versions alone names outputs by Id: both sensors'
    // records land on sensor 1's outputs (the last record of an Id wins), and
    // sensor 2's keep a new sensor's settings.
    TModel older;
    older.Open(Seal(Without(blocks, {{13, 2}, {14, 2}, {15, 2}, {16, 2}, {17, 2}}), VfhFennikFileTypeId));
    const std::vector<std::string> landed = OutputTexts(older);
    ASSERT_EQ(landed.size(), 6u);
    EXPECT_TRUE(landed[0] == "1 S1O1 11 7 t3 t6" || landed[0] == "1 S2O1 21 7 t3 t6") << landed[0];
    EXPECT_TRUE(landed[1] == "2 S1O2 12 14" || landed[1] == "2 S2O2 22 14") << landed[1];
    TModel fresh;
    fresh.NewExpansion<TVfhFennikExpansionSensorPentwick>(1, 140);
    fresh.NewExpansion<TVfhFennikExpansionSensorPentwick>(2, 140);
    const std::vector<std::string> untouched = OutputTexts(fresh);
    EXPECT_EQ(std::vector<std::string>(landed.begin() + 3, landed.end()),
              std::vector<std::string>(untouched.begin() + 3, untouched.end()));
}

// The first key-fob and user-control records name an output by its own Id
// only: one of sensor 2 comes back as sensor 1's output of that Id, whatever
// order the store holds them in, and a user with a list of outputs is
// limited to it again. The later records name the sensor too, and the users
// block keeps each user's kind of control.
TEST_F(FennikFiles, OutputsNamedByIdAloneComeBackAsTheLowestOfThatId)
{
    TTwoSensors source;
    source.Edit([&] {
        auto* fob = TVfhFennikExpansion::Create<TVfhFennikExpansionPendant>(source.Client, 1, source.Panel, 131);
        auto* button = source.Item<TVfhFennikExpansionPendantButton>(fob, 3);
        button->SetAction(source.Client, 4);
        button->ActionSource = source.SensorOutput(2, 2);
        source.C().UpdateInstance(button);
        for (std::int32_t id : {5, 6, 7}) {
            auto* user = TVfhFennikUser::Create(source.Client, source.Panel, id, "U" + std::to_string(id));
            user->Code = std::to_string(400000 + id);
            user->SetOutputsControlType(source.Client, id == 7 ? vfhListAll : vfhListOnlyListed);
            source.C().AddInstance(std::make_unique<TVfhFennikUserOutputControl>(user, source.SensorOutput(2, 2)));
            source.C().UpdateInstance(user);
        }
    });
    const std::vector<TBlock> blocks = Blocks(source.Save());
    TModel kept;
    kept.Open(Seal(blocks, VfhFennikFileTypeId));
    auto* keptFob = kept.Device<TVfhFennikExpansionPendant>(1);
    EXPECT_EQ(kept.Item<TVfhFennikExpansionPendantButton>(keptFob, 3)->ActionSource, kept.SensorOutput(2, 2));
    for (auto* control : kept.All<TVfhFennikUserOutputControl>()) EXPECT_EQ(control->Output, kept.SensorOutput(2, 2));
    EXPECT_EQ(kept.All<TVfhFennikUserOutputControl>().size(), 3u);
    EXPECT_EQ(kept.User(6)->OutputsControlType, vfhListOnlyListed);
    EXPECT_EQ(kept.User(7)->OutputsControlType, vfhListAll);
    EXPECT_EQ(kept.Messages(), std::vector<std::string>{});

    TModel target;
    target.Open(Seal(Without(blocks, {{18, 2}, {21, 4}, {22, 2}}), VfhFennikFileTypeId));
    auto* fob = target.Device<TVfhFennikExpansionPendant>(1);
    EXPECT_EQ(target.Item<TVfhFennikExpansionPendantButton>(fob, 3)->ActionSource, target.SensorOutput(1, 2));
    for (auto* control : target.All<TVfhFennikUserOutputControl>())
        EXPECT_EQ(control->Output, target.SensorOutput(1, 2));
    EXPECT_EQ(target.All<TVfhFennikUserOutputControl>().size(), 3u);
    // The first users records hold no kind of control: "Все" reads as the list.
    for (std::int32_t id : {5, 6, 7}) EXPECT_EQ(target.User(id)->OutputsControlType, vfhListOnlyListed) << id;
    EXPECT_EQ(target.Messages(), std::vector<std::string>{});
}

TEST_F(FennikFiles, AnAlarmCancelKeyReadsWithoutTheGroupAFileNames)
{
    TModel source;
    source.Edit([&] { TVfhFennikExpansion::Create<TVfhFennikExpansionPendant>(source.Client, 1, source.Panel, 131); });
    std::vector<TBlock> blocks = Blocks(source.Save());
    // Only the first version of the button block, its button 3 cancelling
    // an alarm "of group 1".
    std::erase_if(blocks, [](const TBlock& b) { return b.Id == 18 && b.Version > 1; });
    Find(blocks, 18, 1).Body = TRecord{}.I32(1).I32(3).U8(9).I32(1).Done();
    TModel target;
    target.Open(Seal(blocks, VfhFennikFileTypeId));
    auto* button = target.Item<TVfhFennikExpansionPendantButton>(target.Device<TVfhFennikExpansionPendant>(1), 3);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->Action, 9);
    EXPECT_EQ(button->ActionSource, nullptr);
}

TEST_F(FennikFiles, KeypadButtonsSmsNumbersAndSensorZones)
{
    TModel source;
    source.Edit([&] {
        auto* keypad = TVfhFennikExpansion::Create<TVfhFennikExpansionKeyboardCorvand>(source.Client, 1, source.Panel);
        keypad->ButtonPanicEnabled = false;
        keypad->ButtonFireEnabled = false;
        source.C().UpdateInstance(keypad);
        auto* sensor =
            TVfhFennikExpansion::Create<TVfhFennikExpansionSensorGeneric>(source.Client, 1, source.Panel, 58);
        sensor->SetZone(source.Client, source.Zone(4));
        for (std::int32_t id : {1, 2}) TVfhFennikUser::Create(source.Client, source.Panel, id, "");
    });
    std::vector<TBlock> blocks = Blocks(source.Save());
    TModel both;
    both.Open(Seal(blocks, VfhFennikFileTypeId));
    EXPECT_FALSE(both.Device<TVfhFennikExpansionKeyboardCorvand>(1)->ButtonPanicEnabled);
    EXPECT_FALSE(both.Device<TVfhFennikExpansionKeyboardCorvand>(1)->ButtonFireEnabled);
    EXPECT_EQ(both.Device<TVfhFennikExpansionSensorGeneric>(1)->Zone, both.Zone(4));

    // Only the first keypad version: the buttons keep a new keypad's defaults.
    // An older SMS block fills the numbers of users 1 and 2 and drops the
    // record of user 3, who is not there; sensor zone 9 names no zone.
    std::vector<TBlock> older = Without(blocks, {{52, 2}, {31, 2}});
    TRecord sms;
    for (int n = 1; n <= 3; ++n) sms.Text("+7" + std::to_string(n)).Fill(8, n == 2 ? 1 : 0);
    Find(older, 31, 1).Body = sms.Done();
    Find(older, 20, 1).Body = TRecord{}.U16(58).I32(1).Text("").I32(9).I32(1).Done();
    TModel target;
    target.Open(Seal(older, VfhFennikFileTypeId));
    EXPECT_TRUE(target.Device<TVfhFennikExpansionKeyboardCorvand>(1)->ButtonPanicEnabled);
    EXPECT_TRUE(target.Device<TVfhFennikExpansionKeyboardCorvand>(1)->ButtonFireEnabled);
    EXPECT_EQ(target.User(1)->PhoneNumber->Number, "+71");
    EXPECT_FALSE(target.User(1)->PhoneNumber->SmsArmAllowed);
    EXPECT_EQ(target.User(2)->PhoneNumber->Number, "+72");
    EXPECT_TRUE(target.User(2)->PhoneNumber->SendEventsSystem);
    EXPECT_EQ(target.User(3), nullptr);
    EXPECT_EQ(target.Device<TVfhFennikExpansionSensorGeneric>(1)->Zone, nullptr);

    // A sensor left without a zone is written with zone 0.
    TModel zoneless;
    zoneless.NewExpansion<TVfhFennikExpansionSensorGeneric>(3, 58);
    std::vector<TBlock> written = Blocks(zoneless.Save());
    const TVfhCaFileBytes& sensors = Find(written, 20, 1).Body;
    ASSERT_GE(sensors.size(), 8u);
    EXPECT_EQ(TVfhCaFileBytes(sensors.end() - 8, sensors.end()), TRecord{}.I32(0).I32(1).Done());
}

class FennikFileRefusal : public FennikFiles,
                          public ::testing::WithParamInterface<TModelEdit<std::vector<TBlock>>> {};

TEST_P(FennikFileRefusal, TheFileIsRefusedAndTheStoreKept)
{
    const std::vector<TBlock> blocks = FullPanelBlocksBrokenBy<TVfhFennikTraits, TModel>(GetParam());

    TModel target;
    target.Edit([&] {
        target.Zone(1)->Name = "Правка";
        target.C().UpdateInstance(target.Zone(1));
        TVfhFennikExpansion::Create<TVfhFennikExpansionSensorPentwick>(target.Client, 5, target.Panel, 140);
    });
    ExpectRefusedAndKept(target, Seal(blocks, VfhFennikFileTypeId), &Dump);
}

TVfhCaFileBytes ZoneRecord(std::int32_t id, std::int32_t group, std::uint8_t a, std::uint8_t b)
{
    return TRecord{}.I32(id).Text("Z").I32(group).U8(a).U8(b).Done();
}
TVfhCaFileBytes UserRecord(std::int32_t id)
{
    return TRecord{}.I32(id).Text("U").U8(0).Text("123456").Fill(9, 0).U8(0).U8(0).U8(0).Text("").Done();
}
TVfhCaFileBytes SensorRecord(std::uint16_t type, std::int32_t id)
{
    return TRecord{}.U16(type).I32(id).Text("").I32(0).I32(1).Done();
}
using TBreak = TModelEdit<std::vector<TBlock>>;

INSTANTIATE_TEST_SUITE_P(
    Faults, FennikFileRefusal,
    ::testing::Values(
        TBreak{"ZoneOfAMissingGroup", [](auto& b) { Find(b, 24, 1).Body = ZoneRecord(1, 2, 2, 0); }},
        TBreak{"ZonePairNamingNoType", [](auto& b) { Find(b, 24, 1).Body = ZoneRecord(1, 1, 19, 0); }},
        TBreak{"ZonePairPastTheRows", [](auto& b) { Find(b, 24, 1).Body = ZoneRecord(1, 1, 20, 0); }},
        TBreak{"ZonePairPastTheColumns", [](auto& b) { Find(b, 24, 1).Body = ZoneRecord(1, 1, 4, 4); }},
        TBreak{"ZonePastThePanel", [](auto& b) { Find(b, 24, 1).Body = ZoneRecord(9, 1, 2, 0); }},
        TBreak{"CommonParametersOfAMissingZone",
               [](auto& b) { Find(b, 26, 1).Body = TRecord{}.I32(9).U8(0).U8(0).U8(0).Done(); }},
        TBreak{"ArmParametersOfACommonZone", [](auto& b) { Find(b, 25, 1).Body = TRecord{}.I32(1).Fill(6, 0).Done(); }},
        TBreak{"OutputNamingNoOutput",
               [](auto& b) { Find(b, 13, 2).Body = TRecord{}.I32(7).I32(1).U8(0).Fill(3, 0).Text("").Done(); }},
        TBreak{"OutputOfThePanelWhichHasNone",
               [](auto& b) { Find(b, 13, 2).Body = TRecord{}.I32(-1).I32(1).U8(0).Fill(3, 0).Text("").Done(); }},
        TBreak{"ParametersNamingNoOutput",
               [](auto& b) { Find(b, 14, 2).Body = TRecord{}.I32(1).I32(4).Fill(8, 0).Fill(3, 0).Done(); }},
        TBreak{"ReactionCodePastItsTable",
               [](auto& b) { Find(b, 13, 2).Body = TRecord{}.I32(1).I32(1).U8(18).Fill(3, 0).Text("").Done(); }},
        TBreak{"TroubleCodeAbove17", [](auto& b) { Find(b, 15, 2).Body = TRecord{}.I32(1).I32(1).U8(18).Done(); }},
        TBreak{"SecondGroup", [](auto& b) { Find(b, 11, 1).Body = TRecord{}.I32(2).Text("").Fill(2 + 24, 0).Done(); }},
        TBreak{"OneGroupTwice",
               [](auto& b) {
                   Find(b, 11, 1).Body = TRecord{}.I32(1).Text("A").Fill(26, 0).I32(1).Text("B").Fill(26, 0).Done();
               }},
        TBreak{"UserPastTheSystemUser",
               [](auto& b) {
                   b = Without(b, {{21, 4}});
                   Find(b, 21, 3).Body = UserRecord(22);
               }},
        TBreak{"SensorPastItsPlaces", [](auto& b) { Find(b, 20, 1).Body = SensorRecord(58, 9); }},
        TBreak{"SensorNumberTakenByAnotherKind", [](auto& b) { Find(b, 20, 1).Body = SensorRecord(58, 1); }},
        TBreak{"SensorOfAnotherKindsType", [](auto& b) { Find(b, 20, 1).Body = SensorRecord(140, 4); }},
        TBreak{"KeypadPastItsPlaces",
               [](auto& b) {
                   TVfhCaFileBytes& body = Find(b, 46, 1).Body;
                   body[2] = 3;  // the Id after the type code
               }},
        TBreak{"MoreGsmNumbersThanPlaces",
               [](auto& b) {
                   b = Without(b, {{28, 2}});
                   TVfhCaFileBytes& body = Find(b, 28, 1).Body;
                   const TVfhCaFileBytes one(body.begin(), body.begin() + 4 + 2 * 11 + 2);
                   body.insert(body.end(), one.begin(), one.end());
               }},
        TBreak{"ShortSettings", [](auto& b) { Find(b, 48, 6).Body.resize(20); }}));

// The fuzz target's seeds: plain bodies of a new and a full panel, written (or
// checked) when VEK_WRITE_SEEDS=1.
TEST_F(FennikFiles, AnSmsUsersCodeThePanelCannotHoldOpensWithAMessage)
{
    ExpectAnSmsUsersCodeThePanelCannotHoldOpensWithAMessage<TModel>();
}

TEST_F(FennikFiles, RenumberedUsersSaveAndKeepTheirPhoneNumbers)
{
    ExpectRenumberedUsersKeepTheirPhones<TVfhFennikTraits, TModel>(VfhFennikFileTypeId, {21, 4});
}

// Numbers set in place 2 alone come back in place 2 (the later versions
// carry each number's Id); a file of the first versions alone numbers them
// from 1, as it always has.
TEST_F(FennikFiles, PhoneNumbersKeepTheirPlaces)
{
    using TLists = TSecondNumbers<TVfhFennikPhoneNumberGsm, TVfhFennikPhoneNumberCallback>;
    TModel source;
    source.Edit([&] { TLists::Make(source.C(), source.Panel); });
    ASSERT_EQ(TLists::Places(source.C(), source.Panel), TLists::AllAt(2));
    const std::vector<TBlock> blocks = Blocks(source.Save());
    TModel target;
    target.Open(Seal(blocks, VfhFennikFileTypeId));
    EXPECT_EQ(TLists::Places(target.C(), target.Panel), TLists::AllAt(2));
    TModel older;
    older.Open(Seal(Without(blocks, {{28, 2}, {30, 2}}), VfhFennikFileTypeId));
    EXPECT_EQ(TLists::Places(older.C(), older.Panel), TLists::AllAt(1));
}

TEST_F(FennikFiles, FuzzSeedsAreWrittenWhenAsked)
{
    if (!std::getenv("VEK_WRITE_SEEDS")) GTEST_SKIP();
    const std::filesystem::path corpus = "CaFennik/Files/FennikFiles_fuzz_corpus";
    CheckWirelessFileSeeds<TVfhFennikTraits, TModel>(corpus);
}

} // namespace
} // namespace Vek
