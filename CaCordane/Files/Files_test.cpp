// Cordane configuration files: the blocks a file holds and their order, model
// -> file -> model round trips, the record forms and code tables, and the files
// that are refused whole.
#include "CaCordane/Files/Files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <tuple>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "CaCordane/Files/FilesSample.h"
#include "CaCordane/Files/Outputs.h"
#include "CaCordane/Files/Zones.h"
#include "Frameworks/Core/Metadata/Catalogue.h"
#include "Native/Conventional/Application/DeviceImages.h"
#include "Native/Cordane/Application/CordaneFixture.h"
#include "Testing/FileTemplateModel.h"
#include "Testing/FuzzSeeds.h"
#include "Testing/PanelFileTesting.h"

namespace Vek {
namespace {

using namespace PanelFileTesting;
using Testing::TPanelModel;

// ---------------------------------------------------------------- model dump

const ClassInfo* const kDumped[] = {
    &TVfhCordane::StaticClassInfo(),
    &TVfhCordaneExpansionJorral::StaticClassInfo(),
    &TVfhCordaneExpansionLormand::StaticClassInfo(),
    &TVfhCordaneExpansionMirvane::StaticClassInfo(),
    &TVfhCordaneExpansionKalvet::StaticClassInfo(),
    &TVfhCordaneExpansionIstrin::StaticClassInfo(),
    &TVfhCordaneExpansionNorvath::StaticClassInfo(),
    &TVfhCordaneExpansionPardel::StaticClassInfo(),
    &TVfhCordaneGroup::StaticClassInfo(),
    &TVfhCordaneGroupsLinkage::StaticClassInfo(),
    &TVfhCordaneOutput::StaticClassInfo(),
    &TVfhCordaneOutputReactionGroup::StaticClassInfo(),
    &TVfhCordaneOutputReactionTrouble::StaticClassInfo(),
    &TVfhCordaneOutputReactionZone::StaticClassInfo(),
    &TVfhCordanePhoneNumberCallback::StaticClassInfo(),
    &TVfhCordanePhoneNumberGsm::StaticClassInfo(),
    &TVfhCordanePhoneNumberSms::StaticClassInfo(),
    &TVfhCordanePhoneNumberLine::StaticClassInfo(),
    &TVfhCordaneSensor::StaticClassInfo(),
    &TVfhCordaneRemoteControl::StaticClassInfo(),
    &TVfhCordaneRemoteControlKey::StaticClassInfo(),
    &TVfhCordaneUser::StaticClassInfo(),
    &TVfhCordaneUserGroupControl::StaticClassInfo(),
    &TVfhCordaneUserOutputControl::StaticClassInfo(),
    &TVfhCordaneZone::StaticClassInfo(),
    &TVfhCordaneScheduleHoliday::StaticClassInfo(),
    // Owned objects are dumped with their owners; their count shows that none
    // was left behind.
    &TVfhCordaneZoneAttributesArm::StaticClassInfo(),
    &TVfhCordaneZoneAttributesCommon::StaticClassInfo(),
    &TVfhCordaneExpansionNorvathSim::StaticClassInfo(),
};
const ClassInfo* const kOwned[] = {
    &TVfhCordaneZoneAttributes::StaticClassInfo(),
    &TVfhCordaneExpansionNorvathSim::StaticClassInfo(),
};

// ---------------------------------------------------------------- panes and files

struct TPane {
    // A caching client applies the changes at the end of each transaction, as
    // the device pane's does.
    explicit TPane(bool caching = false)
        : M(caching), Panel(M.InTransaction([&] { return TVfhCordane::Create(M.Client); })), Context(*M.Client, *Panel)
    {
    }
    TVfcStorageAbstractClient& C() { return *M.Client; }
    template <class T>
    T* ById(std::int32_t id)
    {
        return CordaneFileSample::ById<T>(C(), id);
    }
    std::vector<std::string> Dump()
    {
        return TDump(C(), kDumped, kOwned, TVfhCordane::StaticClassInfo(),
                     TVfhCordaneRemoteControlKey::StaticClassInfo())
            .Lines();
    }
    TVfhCaFileBytes Save() { return FileTesting::SaveToBytes(Context); }
    void Open(const TVfhCaFileBytes& file) { FileTesting::OpenFromBytes(Context, file); }

    TPanelModel M;
    TVfhCordane* Panel;
    TVfhCaFileModelContext Context;
};

// A file of the blocks behind a Cordane header.
TVfhCaFileBytes Seal(const std::vector<TBlock>& blocks) { return PanelFileTesting::Seal(blocks, VfhCordaneFileTypeId); }

class CordaneFiles : public ::testing::Test {
public:
    CordaneFiles()
    {
        RegisterCordaneModel();
        RegisterCordaneFileBlocks();
    }
};

// ---------------------------------------------------------------- blocks and order

// The 35 blocks of the panel's first forms, and the second forms of the
// phone-number blocks that keep each number's place.
TEST_F(CordaneFiles, AFileHoldsThe50BlocksInDependencyOrderAndReads32)
{
    const std::set<TBlockKey> expected = {
        {21, 4}, {11, 4}, {35, 3}, {5, 3},  {11, 2}, {4, 3},  {6, 2},  {8, 2},  {24, 2}, {41, 2}, {31, 2}, {7, 2},
        {10, 2}, {13, 2}, {15, 2}, {35, 2}, {36, 2}, {29, 1}, {22, 1}, {23, 1}, {41, 1}, {36, 1}, {42, 1}, {25, 1},
        {26, 1}, {12, 1}, {35, 1}, {20, 1}, {19, 1}, {18, 1}, {28, 1}, {30, 1}, {17, 1}, {14, 1}, {16, 1},
        {28, 2}, {29, 2}, {30, 2}, {31, 3},
        // The later versions that keep what the earlier ones lost.
        {4, 4}, {6, 3}, {7, 3}, {5, 4}, {8, 3}, {35, 4}, {10, 3}, {13, 3}, {36, 3},
        // The panel the configuration came from, and the image it came from.
        {63, 1},
        {62, 1},
        {62, 2},
    };
    TPane pane;
    const std::vector<TBlockKey> written = WrittenBlocks(pane.Save());
    EXPECT_EQ(written.size(), expected.size());
    EXPECT_EQ(std::set<TBlockKey>(written.begin(), written.end()), expected);
    ExpectDependenciesFirst(written);

    // The reader takes, for each id, the newest version present and registered.
    std::set<TBlockKey> skipped;
    for (const auto& [id, version] : written)
        for (const auto& [otherId, otherVersion] : written)
            if (otherId == id && otherVersion > version) skipped.insert({id, version});
    EXPECT_EQ(written.size() - skipped.size(), 32u);
    EXPECT_EQ(skipped, (std::set<TBlockKey>{{11, 2}, {28, 1}, {29, 1}, {30, 1}, {31, 2}, {35, 1}, {35, 2}, {35, 3},
                                            {36, 1}, {36, 2}, {41, 1}, {4, 3}, {6, 2}, {7, 2}, {5, 3}, {8, 2},
                                            {10, 2}, {13, 2}}));
}

// ---------------------------------------------------------------- round trips

using TEdit = TModelEdit<TPane>;


class CordaneFileRoundTrip : public CordaneFiles, public ::testing::WithParamInterface<TEdit> {};

TEST_P(CordaneFileRoundTrip, SaveThenOpenGivesAnEqualModel)
{
    TPane source;
    source.M.InTransaction([&] { GetParam().Apply(source); });
    const std::vector<std::string> before = source.Dump();

    TPane target;
    target.Open(source.Save());
    EXPECT_FALSE(target.Panel->Default);
    EXPECT_EQ(Difference(before, target.Dump()), "");
    // And a second save of what was read gives the same blocks.
    EXPECT_EQ(Blocks(target.Save()).size(), 50u);
}

INSTANTIATE_TEST_SUITE_P(
    Edits, CordaneFileRoundTrip,
    ::testing::Values(
        TEdit{"Defaults", [](TPane&) {}},
        TEdit{"FullyPopulated", [](TPane& p) { CordaneFileSample::Fill(p.C(), p.Panel); }},
        TEdit{"ReactionAndControlKinds",
              [](TPane& p) {
                  auto* output = p.ById<TVfhCordaneOutput>(2);
                  output->SetReactionType(&p.C(), 4);  // groups and zones
                  output->SetReactionGroupsType(&p.C(), vfhListAllButListed);
                  output->SetReactionZonesType(&p.C(), vfhListOnlyListed);
                  p.C().AddInstance(
                      std::make_unique<TVfhCordaneOutputReactionZone>(output, p.ById<TVfhCordaneZone>(3)));
                  auto* admin2 = p.ById<TVfhCordaneUser>(62);
                  admin2->SetGroupsControlType(&p.C(), vfhListOnlyListed);
                  p.C().AddInstance(
                      std::make_unique<TVfhCordaneUserGroupControl>(admin2, p.ById<TVfhCordaneGroup>(4)));
                  auto* zone = p.ById<TVfhCordaneZone>(3);
                  zone->SetZoneType(&p.C(), VfhZoneTypeArm);  // attributes object of the arm kind
                  static_cast<TVfhCordaneZoneAttributesArm*>(zone->Attributes)->AllowSystemAlarmCancel = true;
                  p.C().UpdateInstance(zone->Attributes);
              }},
        TEdit{"EveryZoneTypeTheEditorOffers",
              [](TPane& p) {
                  for (std::int32_t module = 1; module <= 3; ++module)
                      TVfhCordaneExpansion::Create<TVfhCordaneExpansionLormand>(&p.C(), p.Panel, module);
                  std::int32_t id = 5;
                  for (std::uint8_t type = 0; type <= 21; ++type)
                      if (type != 16)
                          TVfhCordaneZone::Create(&p.C(), p.ById<TVfhCordaneGroup>(2), id++, type);
              }}),
    [](const auto& info) { return std::string(info.param.Name); });

// The panel a configuration came from goes with it through a file, so that a
// write of the file to that panel goes over what the panel holds. A file
// that does not say (one saved before the block was written) opens as a
// configuration of no known panel; a block naming a panel of another type
// refuses the file.
TEST_F(CordaneFiles, TheFileTellsWhichPanelTheConfigurationCameFrom)
{
    TPane source;
    const TVfhCaFileBytes fresh = source.Save();
    TVfhPanelIdentity panel;
    panel.TypeId = VfhCordaneFileTypeId;
    panel.FirmwareVersion = 0x0203;
    panel.Serial = "00:0C:18:AB:01:FF";
    for (const std::string serial : {"00:0C:18:AB:01:FF", ""}) {
        panel.Serial = serial;
        VfhSetDeviceOrigin(source.Panel, &panel);
        TPane target;
        target.Open(source.Save());
        ASSERT_NE(VfhDeviceOrigin(target.Panel), nullptr) << serial;
        EXPECT_EQ(*VfhDeviceOrigin(target.Panel), panel) << serial;
    }
    TPane target;
    target.Open(fresh);
    EXPECT_EQ(VfhDeviceOrigin(target.Panel), nullptr) << "a new configuration";

    std::vector<TBlock> blocks = Blocks(source.Save());
    TVfhCaFileBytes& body = Find(blocks, 63, 1).Body;
    ASSERT_EQ(body.size(), 11u);
    body[1] = 84;
    TPane other;
    EXPECT_THROW(other.Open(Seal(blocks)), EVfhCaFileUnknownFormat);
    std::erase_if(blocks, [](const TBlock& b) { return b.Id == 63; });
    TPane older;
    older.Open(Seal(blocks));
    EXPECT_EQ(VfhDeviceOrigin(older.Panel), nullptr) << "an older file";
}

TEST_F(CordaneFiles, APaneWithACachingClientReadsAFileWholeOrNotAtAll)
{
    TPane source;
    source.M.InTransaction([&] { CordaneFileSample::Fill(source.C(), source.Panel); });
    const TVfhCaFileBytes file = source.Save();
    TPane target(true);
    target.Open(file);
    EXPECT_EQ(Difference(source.Dump(), target.Dump()), "");

    // The same file with a zone of a group it does not hold.
    std::vector<TBlock> blocks = Blocks(file);
    TVfhCaFileBytes& zones = Find(blocks, 24, 2).Body;
    const TVfhCaFileBytes bad = TRecord().I32(1).Text("").I32(9).U8(4).U8(0).Done();
    zones.insert(zones.end(), bad.begin(), bad.end());
    TPane other(true);
    const std::vector<std::string> before = other.Dump();
    EXPECT_THROW(other.Open(Seal(blocks)), EVfhCaFileUnknownFormat);
    EXPECT_EQ(Difference(before, other.Dump()), "");
    EXPECT_TRUE(other.Panel->Default);
}

// Numbers keep their places through a file (the block's second form holds
// each one's Id); a file with the first form alone numbers them densely in
// record order. Either way a number read is made with its defaults, its
// name among them.
TEST_F(CordaneFiles, PhoneNumbersKeepTheirPlacesAndOlderFilesNumberThemInOrder)
{
    TPane source;
    source.M.InTransaction([&] {
        for (std::int32_t id : {1, 3, 4}) {
            auto* gsm = source.C().AddInstance(
                TVfhNativeDeviceItem::Create<TVfhCordanePhoneNumberGsm>(&source.C(), id, source.Panel));
            gsm->Number = "+7911000000" + std::to_string(id);
            gsm->EnableAlarmMessagesPriority = id == 3;
            source.C().UpdateInstance(gsm);
        }
    });
    const TVfhCaFileBytes file = source.Save();
    std::vector<TBlock> blocks = Blocks(file);
    std::erase_if(blocks, [](const TBlock& b) { return b.Id == 28 && b.Version == 2; });
    const TVfhCaFileBytes firstFormOnly = Seal(blocks);

    using TNumbers = std::vector<std::pair<std::int32_t, std::string>>;
    const struct {
        const char* Name;
        const TVfhCaFileBytes& File;
        TNumbers Expected;
        std::int32_t Priority;
    } cases[] = {
        {"both forms", file, {{1, "+79110000001"}, {3, "+79110000003"}, {4, "+79110000004"}}, 3},
        {"first form alone", firstFormOnly, {{1, "+79110000001"}, {2, "+79110000003"}, {3, "+79110000004"}}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TPane target;
        target.M.InTransaction([&] {  // numbers the file replaces
            target.C().AddInstance(std::make_unique<TVfhCordanePhoneNumberGsm>(&target.C(), 7, target.Panel));
        });
        target.Open(c.File);
        TNumbers numbers;
        for (auto* gsm : target.M.All<TVfhCordanePhoneNumberGsm>()) {
            numbers.emplace_back(gsm->Id, gsm->Number);
            EXPECT_EQ(gsm->Caption, "GSM номер " + std::to_string(gsm->Id));
        }
        std::sort(numbers.begin(), numbers.end());
        EXPECT_EQ(numbers, c.Expected);
        EXPECT_TRUE(target.ById<TVfhCordanePhoneNumberGsm>(c.Priority)->EnableAlarmMessagesPriority);
    }
}

// A number the panel has no place for, or one place twice, is refused with
// the file, whichever form carries it: the image could not hold it.
TEST_F(CordaneFiles, PhoneNumbersBeyondThePanelsPlacesAreRefused)
{
    const auto gsm2 = [](std::int32_t id) {
        return TRecord().I32(id).Text("+79110000000").U8(0).U8(0).Done();
    };
    const auto gsm1 = TRecord().Text("+79110000000").U8(0).U8(0).Done();
    const auto join = [](std::vector<TVfhCaFileBytes> records) {
        TVfhCaFileBytes body;
        for (const auto& r : records) body.insert(body.end(), r.begin(), r.end());
        return body;
    };
    const struct {
        const char* Name;
        std::uint32_t Version;
        TVfhCaFileBytes Body;
    } cases[] = {
        {"number 9 of 8", 2, join({gsm2(9)})},
        {"number 0", 2, join({gsm2(0)})},
        {"number 2 twice", 2, join({gsm2(2), gsm2(2)})},
        {"nine numbers in record order", 1, join(std::vector<TVfhCaFileBytes>(9, gsm1))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TPane source;
        std::vector<TBlock> blocks = Blocks(source.Save());
        std::erase_if(blocks, [](const TBlock& b) { return b.Id == 28; });
        blocks.push_back({28, c.Version, c.Body});
        TPane target;
        EXPECT_THROW(target.Open(Seal(blocks)), EVfhCaFileUnknownFormat);
        EXPECT_TRUE(target.M.All<TVfhCordanePhoneNumberGsm>().empty());
    }
}

// ---------------------------------------------------------------- record forms

TEST_F(CordaneFiles, DeviceSettingsHoldTheirFieldsWithTheCounterResetTimeTwice)
{
    TPane pane;
    pane.M.InTransaction([&] {
        pane.Panel->AlarmEventCounterResetTime = MakeDuration(9, TVfcDurationUnits::Minutes);
        pane.C().UpdateInstance(pane.Panel);
    });
    std::vector<TBlock> blocks = Blocks(pane.Save());
    const TVfhCaFileBytes& v1 = Find(blocks, 36, 1).Body;
    const TVfhCaFileBytes& v2 = Find(blocks, 36, 2).Body;
    // 8 durations, the account, the counter, the SMS code of 6 digits and 24
    // one-byte fields: 35 fields.
    ASSERT_EQ(v1.size(), 8u * 8 + 2 + 4 + (4 + 2 * 6) + 24);
    EXPECT_EQ(TVfhCaFileBytes(v2.begin(), v2.begin() + v1.size()), v1);
    EXPECT_EQ(v2.size(), v1.size() + 3);
    // Field 3 sits after the 8-byte loss timeout and the account; field 18
    // after 17 fields (3 durations, account, counter, 12 bytes).
    const size_t field3 = 8 + 2, field18 = 3 * 8 + 2 + 4 + 12;
    EXPECT_EQ(TVfhCaFileBytes(v1.begin() + field3, v1.begin() + field3 + 8),
              TVfhCaFileBytes(v1.begin() + field18, v1.begin() + field18 + 8));

    // A file with version 1 only leaves the three line settings of version 2
    // as the new panel has them.
    pane.M.InTransaction([&] {
        pane.Panel->Line->PstnAfterGsm = true;
        pane.Panel->Line->SendSerialNumber = true;
        pane.C().UpdateInstance(pane.Panel->Line);
    });
    blocks = Blocks(pane.Save());
    blocks = Without(blocks, {{36, 2}, {36, 3}});
    TPane target;
    target.Open(Seal(blocks));
    EXPECT_DOUBLE_EQ(target.Panel->AlarmEventCounterResetTime.ToDays(),
                     MakeDuration(9, TVfcDurationUnits::Minutes).ToDays());
    EXPECT_FALSE(target.Panel->Line->PstnAfterGsm);
    EXPECT_FALSE(target.Panel->Line->SendSerialNumber);
}

TEST_F(CordaneFiles, CodeTablesOfZoneTypesTroublesAndUserKinds)
{
    EXPECT_EQ(VfhCordaneZoneTypeToCode(15).Type, 4);
    EXPECT_EQ(VfhCordaneZoneTypeToCode(15).SubCode, 2);
    EXPECT_EQ(VfhCordaneZoneTypeFromCode(4, 2), 15);
    EXPECT_EQ(VfhCordaneZoneTypeFromCode(4, 1), 12);
    EXPECT_EQ(VfhCordaneZoneTypeFromCode(4, 0x82), 15);  // the top bit is not part of the sub-code
    for (std::uint8_t type = 0; type <= 21; ++type) {
        const TVfhCordaneZoneTypeCode code = VfhCordaneZoneTypeToCode(type);
        EXPECT_EQ(VfhCordaneZoneTypeFromCode(code.Type, code.SubCode), type) << int(type);
    }
    EXPECT_EQ(VfhCordaneZoneTypeFromCode(4, 4), -1);
    EXPECT_EQ(VfhCordaneZoneTypeFromCode(4, 127), -1);
    EXPECT_EQ(VfhCordaneZoneTypeFromCode(20, 0), -1);

    EXPECT_EQ(VfhCordaneTroubleCodes().ToCode(2), 14);
    EXPECT_EQ(VfhCordaneTroubleCodes().ToValue(14), 2);
    EXPECT_EQ(VfhCordaneTroubleCodes().ToValue(5), -1);
    EXPECT_THROW(VfhCordaneTroubleCodes().ToValue(18), EVfhCaFileUnknownFormat);
    EXPECT_EQ(VfhCordaneReactionTypeCodes().ToValue(15), -1);
    EXPECT_THROW(VfhCordaneReactionTypeCodes().ToValue(18), EVfhCaFileUnknownFormat);
}

// The users block: Id, name, kind byte, code, ten rights, two list kinds,
// then 0 and the system-alarm right again.
TEST_F(CordaneFiles, UserRecordsCarryTheKindByteAndEndWithZeroAndTheSystemAlarmRight)
{
    TPane pane;
    pane.M.InTransaction([&] {
        auto* user = TVfhCordaneUser::Create(&pane.C(), pane.Panel, 5, "Пятый");
        user->AllowSystemAlarmCancel = true;
        pane.C().UpdateInstance(user);
        pane.ById<TVfhCordaneUser>(62)->AllowSystemAlarmCancel = false;
        pane.C().UpdateInstance(pane.ById<TVfhCordaneUser>(62));
    });
    std::vector<TBlock> blocks = Blocks(pane.Save());
    const TVfhCaFileBytes& body = Find(blocks, 21, 4).Body;
    std::vector<std::tuple<std::int32_t, std::uint8_t, std::uint8_t, std::uint8_t>> records;
    for (size_t at = 0; at < body.size();) {
        const std::int32_t id = static_cast<std::int32_t>(Le32(&body[at]));
        at += 4;
        at += 4 + 2 * Le32(&body[at]);
        const std::uint8_t kind = body[at++];
        at += 4 + 2 * Le32(&body[at]);
        const std::uint8_t system = body[at + 5];  // sixth right
        at += 10 + 2;
        EXPECT_EQ(body[at], 0) << id;
        EXPECT_EQ(body[at + 1], system) << id;
        records.emplace_back(id, kind, body[at], body[at + 1]);
        at += 2;
    }
    EXPECT_EQ(records, (std::vector<std::tuple<std::int32_t, std::uint8_t, std::uint8_t, std::uint8_t>>{
                           {5, 0, 0, 1}, {61, 1, 0, 1}, {62, 1, 0, 0}, {63, 2, 0, 0}, {64, 3, 0, 0}, {65, 4, 0, 0}}));

    // The kind byte is dropped on reading; the special users keep the name the
    // record has (the editor lets the user rename them).
    TBlock& users = Find(blocks, 21, 4);
    users.Body = TRecord()
                     .I32(61).Text("Чужое имя").U8(9).Text("111111")
                     .U8(1).U8(1).U8(1).U8(1).U8(1).U8(1).U8(1).U8(1).U8(1).U8(1).U8(0).U8(0).U8(0).U8(1)
                     .Done();
    TPane target;
    target.Open(Seal(blocks));
    ASSERT_EQ(target.M.All<TVfhCordaneUser>().size(), 1u);
    EXPECT_EQ(target.ById<TVfhCordaneUser>(61)->Name, "Чужое имя");
    EXPECT_EQ(target.ById<TVfhCordaneUser>(61)->Code, "111111");
}

TEST_F(CordaneFiles, AnEthernetPortIsWrittenAsFourBytes)
{
    TPane pane;
    pane.M.InTransaction([&] { TVfhCordaneExpansion::Create<TVfhCordaneExpansionKalvet>(&pane.C(), pane.Panel, 1); });
    std::vector<TBlock> blocks = Blocks(pane.Save());
    const TVfhCaFileBytes& body = Find(blocks, 5, 3).Body;
    // Id, empty serial, Enabled, TestPeriod, five addresses, then Port.
    const size_t port = 4 + 4 + 1 + 8 + 5 * 4;
    EXPECT_EQ(TVfhCaFileBytes(body.begin() + port, body.begin() + port + 8),
              (TVfhCaFileBytes{0x31, 0x75, 0, 0, 0x31, 0x75, 0, 0}));
    TPane target;
    target.Open(Seal(blocks));
    EXPECT_EQ(target.ById<TVfhCordaneExpansionKalvet>(1)->Port, 30001);
}

TEST_F(CordaneFiles, ATroubleReactionOfTypeTwoIsWrittenWithCodeFourteen)
{
    TPane pane;
    pane.M.InTransaction([&] {
        auto* output = pane.ById<TVfhCordaneOutput>(3);
        output->SetReactionType(&pane.C(), 7);
        output->SetReactionTroublesType(&pane.C(), vfhListOnlyListed);
        pane.C().AddInstance(std::make_unique<TVfhCordaneOutputReactionTrouble>(output, 2));
    });
    std::vector<TBlock> blocks = Blocks(pane.Save());
    EXPECT_EQ(Find(blocks, 15, 2).Body, TRecord().I32(3).U8(14).Done());
    // Code 5 has no trouble kind: the record is dropped.
    Find(blocks, 15, 2).Body = TRecord().I32(3).U8(14).I32(3).U8(5).Done();
    TPane target;
    target.Open(Seal(blocks));
    const auto reactions = target.M.All<TVfhCordaneOutputReactionTrouble>();
    ASSERT_EQ(reactions.size(), 1u);
    EXPECT_EQ(reactions[0]->TroubleType, 2);
}

// ---------------------------------------------------------------- reading rules

TEST_F(CordaneFiles, OnlyTheBuiltInModulesRecordSetsThePanelsGsmSettings)
{
    TPane source;
    source.M.InTransaction([&] {
        TVfhCordaneExpansion::Create<TVfhCordaneExpansionNorvath>(&source.C(), source.Panel, 2);
        source.Panel->TestPeriodGsm = MakeDuration(11, TVfcDurationUnits::Minutes);
        source.Panel->EventsDelivery->AlarmProtocol = 2;
        source.C().UpdateInstance(source.Panel);
        source.C().UpdateInstance(source.Panel->EventsDelivery);
    });
    std::vector<TBlock> blocks = Blocks(source.Save());
    // Module 2's record first, carrying other settings than module 1's.
    TPane other;
    other.M.InTransaction([&] {
        TVfhCordaneExpansion::Create<TVfhCordaneExpansionNorvath>(&other.C(), other.Panel, 2);
        other.Panel->TestPeriodGsm = MakeDuration(99, TVfcDurationUnits::Minutes);
        other.C().UpdateInstance(other.Panel);
    });
    std::vector<TBlock> otherBlocks = Blocks(other.Save());
    const TVfhCaFileBytes mine = Find(blocks, 35, 3).Body, theirs = Find(otherBlocks, 35, 3).Body;
    const size_t half = mine.size() / 2;
    ASSERT_EQ(mine.size(), theirs.size());
    TVfhCaFileBytes swapped(theirs.begin() + half, theirs.end());
    swapped.insert(swapped.end(), mine.begin(), mine.begin() + half);
    Find(blocks, 35, 3).Body = swapped;
    TPane target;
    target.Open(Seal(blocks));
    EXPECT_DOUBLE_EQ(target.Panel->TestPeriodGsm.ToDays(), MakeDuration(11, TVfcDurationUnits::Minutes).ToDays());
    EXPECT_EQ(target.Panel->EventsDelivery->AlarmProtocol, 2);
    EXPECT_EQ(target.M.All<TVfhCordaneExpansionNorvath>().size(), 2u);
}

TEST_F(CordaneFiles, RecordsNamingMissingObjectsAreDroppedOrLeftEmpty)
{
    TPane pane;
    pane.M.InTransaction([&] {
        auto* keypad = pane.ById<TVfhCordaneExpansionJorral>(1);
        keypad->Group = pane.ById<TVfhCordaneGroup>(2);
        pane.C().UpdateInstance(keypad);
    });
    std::vector<TBlock> blocks = Blocks(pane.Save());
    // A keypad naming group 9: no group. An output-parameters record of a
    // missing output is stepped over and the next one read. A callback code 1
    // reads as "Сервисный". A key action 3 never takes a target.
    TVfhCaFileBytes& keypads = Find(blocks, 4, 3).Body;
    keypads[keypads.size() - 4] = 9;
    {
        TVfhCaFileBytes parameters;
        size_t at = 0;
        for (std::int32_t id : {77, 2}) {
            TVfhCaFileBlock::WriteInteger(parameters, at, id);
            TVfhCaFileBlock::WriteDuration(parameters, at, MakeDuration(44, TVfcDurationUnits::Seconds));
            TVfhCaFileBlock::WriteBoolean(parameters, at, true);
            TVfhCaFileBlock::WriteByte(parameters, at, 1);
            TVfhCaFileBlock::WriteBoolean(parameters, at, true);
        }
        parameters.resize(at);
        Find(blocks, 14, 1).Body = parameters;
    }
    Find(blocks, 30, 1).Body = TRecord().Text("+79000000000").U8(1).Text("+79000000001").U8(2).Done();
    blocks = Without(blocks, {{30, 2}, {13, 3}, {4, 4}});
    TPane target;
    target.Open(Seal(blocks));
    EXPECT_EQ(target.ById<TVfhCordaneExpansionJorral>(1)->Group, nullptr);
    auto* output = target.ById<TVfhCordaneOutput>(2);
    EXPECT_DOUBLE_EQ(output->Duration.ToDays(), MakeDuration(44, TVfcDurationUnits::Seconds).ToDays());
    EXPECT_TRUE(output->Inversed);
    EXPECT_TRUE(output->AllowUserEditing);
    EXPECT_EQ(target.ById<TVfhCordanePhoneNumberCallback>(1)->CallType, 0);
    EXPECT_EQ(target.ById<TVfhCordanePhoneNumberCallback>(2)->CallType, 1);
}

TEST_F(CordaneFiles, KeysOutputCodesAndAnOldScheduleReadAsTheFormatSays)
{
    TPane source;
    source.M.InTransaction([&] {
        auto* remote = TVfhCordaneRemoteControl::Create(&source.C(), 1, 131, source.Panel);
        (void)remote;
        for (auto* key : source.M.All<TVfhCordaneRemoteControlKey>()) {
            key->SetAction(&source.C(), key->Id == 1 ? 1 : key->Id == 2 ? 3 : 5);
            if (key->Id == 1) key->ActionSource = source.ById<TVfhCordaneGroup>(2);
            source.C().UpdateInstance(key);
        }
        source.Panel->Schedule->ArmDelay = MakeDuration(30, TVfcDurationUnits::Minutes);
        source.C().UpdateInstance(source.Panel->Schedule);
    });
    std::vector<TBlock> blocks = Blocks(source.Save());
    // Key 2 (action 3) names a target all the same; key 3 (action 5) names an
    // output the panel does not have.
    TVfhCaFileBytes keys;
    for (const auto& [key, action, target] : {std::tuple{1, 1, 2}, {2, 3, 2}, {3, 5, 99}, {4, 4, 6}}) {
        const TVfhCaFileBytes record =
            TRecord().I32(1).I32(key).U8(static_cast<std::uint8_t>(action)).I32(target).Done();
        keys.insert(keys.end(), record.begin(), record.end());
    }
    Find(blocks, 18, 1).Body = keys;
    // Output 1 with reaction code 15: its type stays, kinds and name are read.
    Find(blocks, 13, 2).Body = TRecord().I32(1).U8(15).U8(0).U8(2).U8(0).Text("Новое").Done();
    blocks = Without(blocks, {{13, 3}});
    blocks.erase(
        std::find_if(blocks.begin(), blocks.end(), [](const TBlock& b) { return b.Id == 41 && b.Version == 2; }));

    TPane target;
    target.Open(Seal(blocks));
    std::map<std::int32_t, std::pair<std::uint8_t, TVfhNativeDeviceItem*>> read;
    for (auto* key : target.M.All<TVfhCordaneRemoteControlKey>()) read[key->Id] = {key->Action, key->ActionSource};
    EXPECT_EQ(read[1],
              std::pair(std::uint8_t(1), static_cast<TVfhNativeDeviceItem*>(target.ById<TVfhCordaneGroup>(2))));
    EXPECT_EQ(read[2], std::pair(std::uint8_t(3), static_cast<TVfhNativeDeviceItem*>(nullptr)));
    EXPECT_EQ(read[3], std::pair(std::uint8_t(5), static_cast<TVfhNativeDeviceItem*>(nullptr)));
    EXPECT_EQ(read[4],
              std::pair(std::uint8_t(4), static_cast<TVfhNativeDeviceItem*>(target.ById<TVfhCordaneOutput>(6))));
    auto* output = target.ById<TVfhCordaneOutput>(1);
    EXPECT_EQ(output->ReactionType, 13);
    EXPECT_EQ(output->ReactionGroupsType, 2);
    EXPECT_EQ(output->Name, "Новое");
    // Version 1 of the schedule leaves the arming delay of the new panel.
    EXPECT_DOUBLE_EQ(target.Panel->Schedule->ArmDelay.ToDays(), MakeDuration(0, TVfcDurationUnits::Minutes).ToDays());
}

// ---------------------------------------------------------------- refusals

struct TRefusal {
    const char* Name;
    std::uint32_t Id;
    std::uint32_t Version;
    std::function<TVfhCaFileBytes()> Body;
};

std::ostream& operator<<(std::ostream& out, const TRefusal& refusal) { return out << refusal.Name; }

class CordaneFileRefusal : public CordaneFiles, public ::testing::WithParamInterface<TRefusal> {};

TEST_P(CordaneFileRefusal, TheFileIsRefusedAndTheStoreKept)
{
    TPane source;
    std::vector<TBlock> blocks = Blocks(source.Save());
    Find(blocks, GetParam().Id, GetParam().Version).Body = GetParam().Body();
    // The broken version is the one read: the later ones of its id go.
    std::erase_if(blocks, [](const TBlock& b) { return b.Id == GetParam().Id && b.Version > GetParam().Version; });
    const TVfhCaFileBytes file = Seal(blocks);

    TPane target;
    target.M.InTransaction([&] { CordaneFileSample::Fill(target.C(), target.Panel); });
    const std::vector<std::string> before = target.Dump();
    EXPECT_THROW(target.Open(file), EVfhCaFileUnknownFormat);
    EXPECT_EQ(Difference(before, target.Dump()), "");
    EXPECT_TRUE(target.Panel->Default);
}

TVfhCaFileBytes Zone(std::int32_t id, std::int32_t group, std::uint8_t type, std::uint8_t subCode)
{
    return TRecord().I32(id).Text("Зона").I32(group).U8(type).U8(subCode).Done();
}

// A block of `count` records, each made from its index.
TVfhCaFileBytes Repeated(int count, const std::function<TVfhCaFileBytes(int)>& record)
{
    TVfhCaFileBytes body;
    for (int i = 0; i < count; ++i) {
        const TVfhCaFileBytes one = record(i);
        body.insert(body.end(), one.begin(), one.end());
    }
    return body;
}

// The panel's own zones 1..4 again and again.
TVfhCaFileBytes ZoneBlockOf(int count)
{
    return Repeated(count, [](int i) { return Zone(1 + i % 4, 1, 4, 0); });
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CordaneFileRefusal,
    ::testing::Values(
        TRefusal{"ZoneSubCodeAboveThree", 24, 2, [] { return Zone(1, 1, 4, 4); }},
        TRefusal{"ZoneSubCode127", 24, 2, [] { return Zone(1, 1, 4, 0x7F); }},
        TRefusal{"ZoneTypeCodePastTheTable", 24, 2, [] { return Zone(1, 1, 20, 0); }},
        TRefusal{"ZoneTypeWithoutType", 24, 2, [] { return Zone(1, 1, 19, 0); }},
        TRefusal{"ZoneOfAMissingGroup", 24, 2, [] { return Zone(1, 9, 4, 0); }},
        TRefusal{"ZonePastItsModules", 24, 2, [] { return Zone(13, 1, 4, 0); }},
        TRefusal{"TroubleCodeAbove17", 15, 2, [] { return TRecord().I32(1).U8(18).Done(); }},
        TRefusal{"OutputTheModulesDoNotHave", 13, 2,
                 [] { return TRecord().I32(15).U8(2).U8(0).U8(0).U8(0).Text("").Done(); }},
        TRefusal{"ReactionTypeCodeAbove17", 13, 2,
                 [] { return TRecord().I32(1).U8(18).U8(0).U8(0).U8(0).Text("").Done(); }},
        TRefusal{"ArmParametersOfAnOrdinaryZone", 25, 1,
                 [] { return TRecord().I32(3).U8(0).U8(0).U8(0).U8(0).U8(0).U8(0).Done(); }},
        TRefusal{"ParametersOfAMissingZone", 26, 1, [] { return TRecord().I32(40).U8(0).U8(0).U8(0).Done(); }},
        TRefusal{"KeyActionPastTheModel", 18, 1, [] { return TRecord().I32(1).I32(1).U8(12).I32(0).Done(); }},
        TRefusal{"UserNumberNoPanelHas", 21, 4,
                 [] {
                     return TRecord().I32(-2147483625).Text("").U8(0).Text("").U8(0).U8(0).U8(0).U8(0).U8(0)
                         .U8(0).U8(0).U8(0).U8(0).U8(0).U8(0).U8(0).U8(0).U8(0).Done();
                 }},
        TRefusal{"ModuleNumberPastItsClass", 7, 2, [] { return TRecord().I32(5).Text("").Done(); }},
        TRefusal{"ReceiverZoneNumberPastThePanel", 8, 2,
                 [] { return TRecord().I32(1).Text("").I32(-2147483647 - 1).I32(64).Done(); }},
        TRefusal{"TruncatedUserRecord", 21, 4, [] { return TRecord().I32(5).Text("Пятый").U8(0).Done(); }},
        // More records than any Cordane panel holds: the block is no panel's.
        TRefusal{"ZonesBeyondThePanel", 24, 2, [] { return ZoneBlockOf(65); }},
        TRefusal{"HolidaysBeyondTheSchedule", 42, 1,
                 [] { return Repeated(17, [](int i) { return TRecord().I32(1 + i % 16).U8(1).U8(1).Done(); }); }},
        TRefusal{"GroupLinksBeyondEveryPair", 12, 1,
                 [] { return Repeated(17, [](int) { return TRecord().I32(1).I32(2).Done(); }); }}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(CordaneFiles, ABlockAsLargeAsThePanelHoldsIsRead)
{
    TPane source;
    std::vector<TBlock> blocks = Blocks(source.Save());
    Find(blocks, 24, 2).Body = ZoneBlockOf(64);
    TPane target;
    target.Open(Seal(blocks));
    EXPECT_EQ(target.M.All<TVfhCordaneZone>().size(), 64u);
}

// Writes the plain seeds of the fuzz target (bodies as this program writes
// them) when VEK_WRITE_SEEDS=1. They are not compared otherwise: records of
// links are written in the store's order, which follows where objects lie in
// memory.
TEST_F(CordaneFiles, FuzzSeedsAreWrittenWhenAsked)
{
    if (!std::getenv("VEK_WRITE_SEEDS")) GTEST_SKIP();
    auto body = [](const TVfhCaFileBytes& stored) {
        const TVfhCaFileBytes plain = OpenPlain(stored);
        return std::vector<std::uint8_t>(plain.begin() + 64, plain.end());
    };
    const std::filesystem::path corpus = "CaCordane/Files/Files_fuzz_corpus";
    TPane plain;
    Testing::CheckSeed(corpus, "plain_default", 1, body(plain.Save()));
    TPane populated;
    populated.M.InTransaction([&] { CordaneFileSample::Fill(populated.C(), populated.Panel); });
    Testing::CheckSeed(corpus, "plain_populated", 1, body(populated.Save()));
}

} // namespace
} // namespace Vek
