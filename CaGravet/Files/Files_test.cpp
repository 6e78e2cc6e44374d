// Gravet configuration files: the blocks a file holds and their order, the
// settings versions, the code tables, the records a save and open keeps (and
// what it cannot), outputs named by their sensor, and the files refused
// whole. The pane is not built yet: files go through the block registry's
// writer and reader on a pane-like store.
#include "CaGravet/Files/Files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <utility>

#include "Testing/WirelessFilesSample.h"
#include "Native/Gravet/Application/GravetFixture.h"
#include "Testing/FuzzSeeds.h"
#include "Testing/PanelFileTesting.h"
#include "Testing/WirelessFileTesting.h"

namespace Vek {
namespace {

using namespace PanelFileTesting;
using Testing::TGravetModel;

// Saves panel models to Gravet files, opens them in other models, and compares both the bytes and
// the resulting stores. Most tests follow one path: Edit fills a source TModel, Save gives the
// file, Blocks splits it, a test drops or overwrites some blocks, Seal makes a file again, and a
// second TModel opens it. Dump turns a store into text lines, so that a round trip or a refused
// open can be judged by comparing two dumps. The GravetFiles fixture has to register the model and
// the file blocks before any of this runs.
const ClassInfo* const kDumped[] = {
    &TVfhGravet::StaticClassInfo(),
    &TVfhGravetExpansionTavrik::StaticClassInfo(),
    &TVfhGravetExpansionVesprin::StaticClassInfo(),
    &TVfhGravetExpansionKeyboardCorvand::StaticClassInfo(),
    &TVfhGravetExpansionKeyboardMildrew::StaticClassInfo(),
    &TVfhGravetExpansionKeyboardGroup::StaticClassInfo(),
    &TVfhGravetExpansionPendant::StaticClassInfo(),
    &TVfhGravetExpansionPendantButton::StaticClassInfo(),
    &TVfhGravetExpansionSensorGeneric::StaticClassInfo(),
    &TVfhGravetExpansionSensorPentwick::StaticClassInfo(),
    &TVfhGravetExpansionSensorRundell::StaticClassInfo(),
    &TVfhGravetGroup::StaticClassInfo(),
    &TVfhGravetGroupsLinkage::StaticClassInfo(),
    &TVfhGravetOutput::StaticClassInfo(),
    &TVfhGravetOutputReactionGroup::StaticClassInfo(),
    &TVfhGravetOutputReactionTrouble::StaticClassInfo(),
    &TVfhGravetOutputReactionZone::StaticClassInfo(),
    &TVfhGravetPhoneNumberCallback::StaticClassInfo(),
    &TVfhGravetPhoneNumberGsm::StaticClassInfo(),
    &TVfhGravetUser::StaticClassInfo(),
    &TVfhGravetUserGroupControl::StaticClassInfo(),
    &TVfhGravetUserOutputControl::StaticClassInfo(),
    &TVfhGravetZone::StaticClassInfo(),
};
// No class stands both here and in kDumped; the two lists reach TDump as separate arguments.
const ClassInfo* const kOwned[] = {
    &TVfhGravetZoneAttributes::StaticClassInfo(),
    &TVfhGravetEventsDelivery::StaticClassInfo(),
    &TVfhGravetCommunicatorGsm::StaticClassInfo(),
    &TVfhGravetCommunicatorGsmSimCard::StaticClassInfo(),
    &TVfhGravetUserPhoneNumber::StaticClassInfo(),
};

// Store comparisons see only what ends up in these lines, so a new stored class has to be
// considered for the two lists above. The refusal test passes this function by address, so its
// signature must keep fitting ExpectRefusedAndKept.
std::vector<std::string> Dump(TVfcStorageAbstractClient& client)
{
    return TDump(client, kDumped, kOwned, TVfhGravet::StaticClassInfo(), TVfhNativeDeviceItem::StaticClassInfo())
        .Lines();
}

struct TModel : TFileModel<TGravetModel> {
    // Output Ids repeat from sensor to sensor, so an output is found in two steps: the sensor by
    // its Id, then the output under that sensor. SensorOutput(1, 2) and SensorOutput(2, 2) are
    // different objects with the same output Id.
    TVfhGravetOutput* SensorOutput(std::int32_t sensor, std::int32_t id)
    {
        return Item<TVfhGravetOutput>(Device<TVfhGravetExpansionSensorWireless>(sensor), id);
    }
};

class GravetFiles : public ::testing::Test {
public:
    // GoogleTest constructs the fixture anew for each test, so both registrations run many times
    // in one process and have to bear repetition.
    GravetFiles()
    {
        RegisterGravetModel();
        RegisterGravetFileBlocks();
    }
};

TEST_F(GravetFiles, AFileHoldsThe34BlocksInTheWritersOrder)
{
    std::vector<TBlockKey> registered;
    // The registry's order is collected as it stands and compared as a vector, so moving a
    // registration fails the test even if the set of blocks is unchanged.
    for (const auto& d : TVfhCaFile::GetDescriptors(VfhGravetFileTypeId)) registered.emplace_back(d.BlockId, d.Version);
    const std::vector<TBlockKey> catalogue = {
        // The panel the configuration came from and the image it came from,
        // then the family's own.
        {63, 1}, {62, 1}, {62, 2}, {47, 1}, {57, 1}, {19, 1}, {18, 1}, {18, 2}, {20, 1}, {49, 1}, {50, 1}, {46, 1}, {52, 1}, {58, 1},
        {11, 1}, {12, 1}, {13, 1}, {14, 1}, {15, 1}, {16, 1}, {17, 1}, {28, 1}, {30, 1}, {28, 2}, {30, 2},
        {21, 1}, {21, 2}, {23, 1}, {22, 1}, {22, 2}, {24, 1}, {25, 1}, {26, 1}, {53, 1}, {53, 2}};
    EXPECT_EQ(registered, catalogue);

    TModel model;
    // The order of writing is not the order of registration: {63, 1} is registered first, while
    // {28, 2} is written first. That is why the two are checked against separate lists.
    const std::vector<TBlockKey> written = WrittenBlocks(model.Save());
    // The panel's own output 48 is named with the owner -1.
    std::vector<TBlock> blocks = Blocks(model.Save());
    const TVfhCaFileBytes& outputs = Find(blocks, 13, 1).Body;
    // This must stop the test on a short body, since the next line builds a range from the first 8
    // bytes. Those are two 32-bit fields, the owner and then the output's Id.
    ASSERT_GE(outputs.size(), 8u);
    EXPECT_EQ(TVfhCaFileBytes(outputs.begin(), outputs.begin() + 8), TRecord{}.I32(-1).I32(48).Done());
    const std::vector<TBlockKey> order = {
        {28, 2}, {11, 1}, {24, 1}, {49, 1}, {50, 1}, {13, 1}, {19, 1}, {18, 2}, {21, 2}, {21, 1}, {22, 2}, {30, 2},
        {53, 2}, {62, 2}, {17, 1}, {16, 1}, {30, 1}, {28, 1}, {25, 1}, {26, 1}, {53, 1}, {23, 1}, {22, 1}, {15, 1},
        {18, 1}, {20, 1}, {62, 1}, {63, 1}, {46, 1}, {52, 1}, {57, 1}, {47, 1}, {12, 1}, {14, 1}, {58, 1}};
    EXPECT_EQ(written, order);
    ExpectDependenciesFirst(written);
    // Ids 18, 21, 22, 28, 30, 53 and 62 are written in two versions each; the set counts such an
    // id once.
    std::set<std::uint32_t> ids;
    for (const TBlockKey& key : written) ids.insert(key.first);
    EXPECT_EQ(ids.size(), 28u);
}

TEST_F(GravetFiles, SettingsVersionsAndTheirReferences)
{
    TModel source;
    source.Edit([&] { Testing::FillWirelessPanel<TVfhGravetTraits>(source.Client, source.Panel); });
    // An empty message list is asserted before saving, so that a badly filled source stops the
    // test here and is not mistaken for a file error.
    ASSERT_EQ(source.Messages(), std::vector<std::string>{});
    std::vector<TBlock> blocks = Blocks(source.Save());
    // Outputs by their through number: sensor 2's second (5), its first (4).
    const TVfhCaFileBytes& v2 = Find(blocks, 53, 2).Body;
    // The two output numbers are read from the end of the body: 4 bytes at size - 9, 4 bytes at
    // size - 5, and one last byte after them. A through number counts three places per sensor, so
    // sensor 2's first output is (2 - 1) * 3 + 1 = 4 and its second is 5. A field added at the end
    // of this record would shift both offsets.
    EXPECT_EQ(Le32(&v2[v2.size() - 9]), 5u);
    EXPECT_EQ(Le32(&v2[v2.size() - 5]), 4u);
    TModel all;
    all.Open(Seal(blocks, VfhGravetFileTypeId));
    // The comparison is by pointer with the opened model's own output, so the number in the file
    // must have been resolved to an object of that model and not merely to an equal Id.
    EXPECT_EQ(all.Panel->TriggerOutputByCall, all.SensorOutput(2, 2));
    EXPECT_EQ(all.Panel->ArmConfirmationOutput, all.SensorOutput(2, 1));
    EXPECT_EQ(all.Panel->CodePage, source.Panel->CodePage);

    // Version 1 alone keeps the code page the panel had.
    TModel onlyFirst;
    // The value is set before opening, so that finding 3 afterwards shows that the file left it
    // alone.
    onlyFirst.Edit([&] { onlyFirst.Panel->CodePage = 3; });
    onlyFirst.Open(Seal(Without(blocks, {{53, 2}}), VfhGravetFileTypeId));
    EXPECT_EQ(onlyFirst.Panel->CodePage, 3);
    // Dropping {53, 2} loses the code page but not this reference: the remaining blocks still lead
    // to sensor 2's output, not sensor 1's.
    EXPECT_EQ(onlyFirst.Panel->TriggerOutputByCall, onlyFirst.SensorOutput(2, 2));
}

TEST_F(GravetFiles, CodeTables)
{
    const TVfhPanelFileCodes& codes = TVfhPanelFileCodesOf<TVfhGravetTraits>::Codes;
    // Indexed by the model's value: 0, 1 and 2 are stored as codes 0, 4 and 5.
    const int protocols[] = {0, 4, 5};
    for (int value = 0; value <= 2; ++value) {
        EXPECT_EQ(kVfhWirelessProtocols.ToCode(value), protocols[value]);
        EXPECT_EQ(kVfhWirelessProtocols.ToValue(protocols[value]), value);
    }
    // Codes outside the table read as value 0 here; they neither throw nor give -1, unlike the
    // zone pairs and troubles below.
    for (int code : {1, 2, 3, 6, 255}) EXPECT_EQ(kVfhWirelessProtocols.ToValue(code), 0) << code;

    // One zone type is stored as two numbers: type 20 becomes the pair (8, 3). A pair that may not
    // be read gives -1, and the refusal cases below put the same (19, 0) into a zone record.
    EXPECT_EQ(kVfhPanelZonePairs.ToCode(20).Type, 8);
    EXPECT_EQ(kVfhPanelZonePairs.ToCode(20).SubCode, 3);
    EXPECT_EQ(kVfhPanelZonePairs.FromCode(19, 0), -1);  // type 22's pair

    // Reactions 0..15: 13 "Клапан" 15, 14 "Отключен" 16, 15 "Статус" 13;
    // code 17 reads "Отключен"; the high bit is not read.
    const TVfhCaFileCodeTable& reactions = *codes.ReactionTypes;
    // Only the direction value to code to value is an identity. Codes 16 and 17 both read as type
    // 14, which is written as 16, so a file holding 17 would be saved again with 16.
    for (int type = 0; type <= 15; ++type) EXPECT_EQ(reactions.ToValue(reactions.ToCode(type)), type) << type;
    EXPECT_EQ(reactions.ToCode(13), 15);
    EXPECT_EQ(reactions.ToCode(15), 13);
    EXPECT_EQ(reactions.ToCode(14), 16);
    EXPECT_EQ(reactions.ToValue(17), 14);
    // The mask is applied to the stored byte before the table is consulted: 0x92 & 0x7F = 0x12,
    // which is 18, the code used by the ReactionCodePast17 case.
    EXPECT_EQ(codes.CodeMask, 0x7F);

    const TVfhCaFileCodeTable& troubles = *codes.Troubles;
    for (int type = 0; type <= 10; ++type) EXPECT_EQ(troubles.ToValue(troubles.ToCode(type)), type) << type;
    // Two kinds of bad code are told apart: a gap inside the table reads as -1, while 18, past its
    // end, throws.
    for (int code : {1, 5, 6, 8, 11, 12, 13}) EXPECT_EQ(troubles.ToValue(code), -1) << code;
    EXPECT_THROW(troubles.ToValue(18), EVfhCaFileUnknownFormat);

    for (int code : {1, 5, 200}) EXPECT_EQ(kVfhPanelCallTypes.ToValue(code), 0) << code;
}

class GravetFileRoundTrip : public GravetFiles, public ::testing::WithParamInterface<TModelEdit<TModel>> {};

TEST_P(GravetFileRoundTrip, SaveThenOpenGivesAnEqualModel)
{
    TModel source;
    source.Edit([&] { GetParam().Apply(source); });
    ASSERT_EQ(source.Messages(), std::vector<std::string>{});
    // The expected lines are taken before Save, so a Save that changed the source model would also
    // show up as a difference.
    const std::vector<std::string> expected = Dump(source.C());
    TModel target;
    // A file of a panel without radio devices deletes those the model had.
    target.NewExpansion<TVfhGravetExpansionTavrik>(3);
    target.NewExpansion<TVfhGravetExpansionVesprin>(1);
    target.Open(source.Save());
    // Difference gives text, and an empty text means equal dumps; on a failure the differing part
    // is printed by the assertion.
    EXPECT_EQ(Difference(expected, Dump(target.C())), "");
    EXPECT_EQ(target.Messages(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Models, GravetFileRoundTrip,
                         ::testing::Values(TModelEdit<TModel>{"NewPanelWithItsAccount",
                                                              [](TModel& m) {
                                                                  // A new panel's group 1 has no account and
                                                                  // validation refuses that, so without this line the
                                                                  // check for an empty message list would fail before
                                                                  // anything was saved.
                                                                  m.Group(1)->Account = 1;
                                                                  m.C().UpdateInstance(m.Group(1));
                                                              }},
                                           TModelEdit<TModel>{"FullPanel",
                                                              [](TModel& m) {
                                                                  Testing::FillWirelessPanel<TVfhGravetTraits>(
                                                                      m.Client, m.Panel);
                                                                  // The records keep firmware versions.
                                                                  for (auto* device :
                                                                       VfhWirelessExpansionsOf<TVfhGravetTraits>(
                                                                           m.Client, m.Panel)) {
                                                                      // The version follows the device's Id, for example
                                                                      // 0x0103 for Id 3, so a version that comes back on a
                                                                      // device with another Id is noticed.
                                                                      device->FirmwareVersion =
                                                                          std::uint16_t(0x0100 + device->Id);
                                                                      m.C().UpdateInstance(device);
                                                                  }
                                                              }}));

TEST_F(GravetFiles, OutputsNamedByIdAloneComeBackAsTheLowestOfThatId)
{
    TModel source;
    source.Edit([&] {
        // Two sensors of the same class are needed to make an output Id ambiguous: both have an
        // output 2, and the test refers to sensor 2's, which is not the lowest.
        for (std::int32_t id : {1, 2})
            TVfhGravetExpansion::Create<TVfhGravetExpansionSensorPentwick>(source.Client, id, source.Panel, 140)
                ->SetZone(source.Client, source.Zone(id));
        auto* fob = TVfhGravetExpansion::Create<TVfhGravetExpansionPendant>(source.Client, 1, source.Panel, 131);
        auto* button = source.Item<TVfhGravetExpansionPendantButton>(fob, 3);
        // Action 4 takes an output as its source, while action 9 below takes a group. Only the
        // first kind can become ambiguous when the sensor is not named.
        button->SetAction(source.Client, 4);
        button->ActionSource = source.SensorOutput(2, 2);
        source.C().UpdateInstance(button);
        auto* cancel = source.Item<TVfhGravetExpansionPendantButton>(fob, 4);
        cancel->SetAction(source.Client, 9);
        cancel->ActionSource = source.Group(1);
        source.C().UpdateInstance(cancel);
        auto* user = TVfhGravetUser::Create(source.Client, source.Panel, 5, "U5");
        user->Code = "400005";
        user->SetOutputsControlType(source.Client, vfhListOnlyListed);
        source.C().AddInstance(std::make_unique<TVfhGravetUserOutputControl>(user, source.SensorOutput(2, 2)));
        source.C().UpdateInstance(user);
        // "Исключить все", and a file that says no remote-control right (the
        // panel is given it all the same, and the user opens showing it).
        auto* none = TVfhGravetUser::Create(source.Client, source.Panel, 6, "U6");
        none->Code = "400006";
        none->SetOutputsControlType(source.Client, vfhListNone);
        none->AllowRCOutputManagement = false;
        source.C().UpdateInstance(none);
    });
    const std::vector<TBlock> blocks = Blocks(source.Save());

    // The later versions name the sensor and keep each user's kind of control.
    TModel kept;
    kept.Open(Seal(blocks, VfhGravetFileTypeId));
    auto* keptFob = kept.Device<TVfhGravetExpansionPendant>(1);
    EXPECT_EQ(kept.Item<TVfhGravetExpansionPendantButton>(keptFob, 3)->ActionSource, kept.SensorOutput(2, 2));
    EXPECT_EQ(kept.Item<TVfhGravetExpansionPendantButton>(keptFob, 4)->ActionSource, kept.Group(1));
    ASSERT_EQ(kept.All<TVfhGravetUserOutputControl>().size(), 1u);
    EXPECT_EQ(kept.All<TVfhGravetUserOutputControl>()[0]->Output, kept.SensorOutput(2, 2));
    EXPECT_EQ(kept.User(5)->OutputsControlType, vfhListOnlyListed);
    EXPECT_EQ(kept.User(6)->OutputsControlType, vfhListNone);
    EXPECT_TRUE(kept.User(6)->AllowRCOutputManagement);

    // A file of the first versions alone reads as it always has: the lowest
    // output of the Id, and a user's kind of control from its defaults.
    TModel target;
    // Without these three versions, output 2 of sensor 2 is known only as output 2 and resolves to
    // sensor 1's, for the button and for the user's control alike.
    target.Open(Seal(Without(blocks, {{18, 2}, {21, 2}, {22, 2}}), VfhGravetFileTypeId));
    // User 6 was saved with vfhListNone and comes back with vfhListAll, because the kind of
    // control is no longer in the file. User 5, who has a listed output, still comes back as
    // vfhListOnlyListed.
    EXPECT_EQ(target.User(6)->OutputsControlType, vfhListAll);
    auto* fob = target.Device<TVfhGravetExpansionPendant>(1);
    EXPECT_EQ(target.Item<TVfhGravetExpansionPendantButton>(fob, 3)->ActionSource, target.SensorOutput(1, 2));
    // Cancelling an alarm keeps the group the file names.
    EXPECT_EQ(target.Item<TVfhGravetExpansionPendantButton>(fob, 4)->ActionSource, target.Group(1));
    ASSERT_EQ(target.All<TVfhGravetUserOutputControl>().size(), 1u);
    EXPECT_EQ(target.All<TVfhGravetUserOutputControl>()[0]->Output, target.SensorOutput(1, 2));
    EXPECT_EQ(target.User(5)->OutputsControlType, vfhListOnlyListed);
}

class GravetFileRefusal : public GravetFiles, public ::testing::WithParamInterface<TModelEdit<std::vector<TBlock>>> {};

TEST_P(GravetFileRefusal, TheFileIsRefusedAndTheStoreKept)
{
    // Each case starts from the blocks of a full panel and spoils one body, and Seal then makes a
    // new file around them, so the refusal comes from the record's content.
    const std::vector<TBlock> blocks = FullPanelBlocksBrokenBy<TVfhGravetTraits, TModel>(GetParam());

    TModel target;
    target.Edit([&] {
        // The target gets a changed zone name and a sensor of its own, so a store that was
        // cleared, reset or partly overwritten by the refused file differs from the one dumped
        // before.
        target.Zone(1)->Name = "Правка";
        target.C().UpdateInstance(target.Zone(1));
    });
    target.NewExpansion<TVfhGravetExpansionSensorPentwick>(5, 140);
    ExpectRefusedAndKept(target, Seal(blocks, VfhGravetFileTypeId), &Dump);
}

// Builds a zone block with a single record: Id, name, group, then the two bytes of the type pair.
// The cases vary one argument at a time, for example group 3 where the panel has two, or Id 17
// where zones end at 16.
TVfhCaFileBytes ZoneRecord(std::int32_t id, std::int32_t group, std::uint8_t a, std::uint8_t b)
{
    return TRecord{}.I32(id).Text("Z").I32(group).U8(a).U8(b).Done();
}
using TBreak = TModelEdit<std::vector<TBlock>>;

// A case replaces a whole block body, so the valid records it held are gone and the faulty one
// stands alone. Limits are overstepped by one where possible: output 4 of a sensor with three
// places, trouble code 18, group 3, sensor 17.
INSTANTIATE_TEST_SUITE_P(
    Faults, GravetFileRefusal,
    ::testing::Values(
        TBreak{"ZoneOfAMissingGroup", [](auto& b) { Find(b, 24, 1).Body = ZoneRecord(1, 3, 2, 0); }},
        TBreak{"ZonePairOfType22", [](auto& b) { Find(b, 24, 1).Body = ZoneRecord(1, 1, 19, 0); }},
        TBreak{"ZonePairPastTheRows", [](auto& b) { Find(b, 24, 1).Body = ZoneRecord(1, 1, 20, 0); }},
        TBreak{"ZonePastThePanel", [](auto& b) { Find(b, 24, 1).Body = ZoneRecord(17, 1, 2, 0); }},
        TBreak{"ArmParametersOfACommonZone", [](auto& b) { Find(b, 25, 1).Body = TRecord{}.I32(1).Fill(6, 0).Done(); }},
        TBreak{"CommonParametersOfAMissingZone",
               [](auto& b) { Find(b, 26, 1).Body = TRecord{}.I32(17).U8(0).U8(0).U8(0).Done(); }},
        TBreak{"OutputNamingNoOutput",
               [](auto& b) { Find(b, 13, 1).Body = TRecord{}.I32(4).I32(1).U8(0).Fill(3, 0).Text("").Done(); }},
        TBreak{"ParametersNamingNoOutput",
               [](auto& b) { Find(b, 14, 1).Body = TRecord{}.I32(1).I32(4).Fill(8, 0).Fill(3, 0).Done(); }},
        TBreak{"ReactionCodePast17",
               [](auto& b) { Find(b, 13, 1).Body = TRecord{}.I32(1).I32(1).U8(0x92).Fill(3, 0).Text("").Done(); }},
        TBreak{"TroubleCodePast17", [](auto& b) { Find(b, 15, 1).Body = TRecord{}.I32(1).I32(1).U8(18).Done(); }},
        TBreak{"ThirdGroup", [](auto& b) { Find(b, 11, 1).Body = TRecord{}.I32(3).Text("").Fill(2 + 24, 0).Done(); }},
        TBreak{"OneGroupTwice",
               [](auto& b) {
                   // Groups 1 and 2 are both allowed, so the repeated Id 2 is the fault here. The
                   // 26 filler bytes after each name are the same 2 + 24 as in the case above; a
                   // wrong length would make the file fail for another reason.
                   Find(b, 11, 1).Body = TRecord{}.I32(1).Text("A").Fill(26, 0).I32(2).Text("B").Fill(26, 0)
                                             .I32(2).Text("C").Fill(26, 0).Done();
               }},
        TBreak{"SensorPastItsPlaces",
               [](auto& b) { Find(b, 20, 1).Body = TRecord{}.U16(58).I32(17).Text("").U16(0).I32(0).I32(1).Done(); }}));

TEST_F(GravetFiles, AnSmsUsersCodeThePanelCannotHoldOpensWithAMessage)
{
    ExpectAnSmsUsersCodeThePanelCannotHoldOpensWithAMessage<TModel>();
}

TEST_F(GravetFiles, RenumberedUsersSaveAndKeepTheirPhoneNumbers)
{
    ExpectRenumberedUsersKeepTheirPhones<TVfhGravetTraits, TModel>(VfhGravetFileTypeId, {21, 2});
}

// Numbers set in place 2 alone come back in place 2 (the later versions
// carry each number's Id); a file of the first versions alone numbers them
// from 1, as it always has.
TEST_F(GravetFiles, PhoneNumbersKeepTheirPlaces)
{
    using TLists = TSecondNumbers<TVfhGravetPhoneNumberGsm, TVfhGravetPhoneNumberCallback>;
    TModel source;
    source.Edit([&] { TLists::Make(source.C(), source.Panel); });
    // The starting places are asserted first: if the numbers already stood in place 1, the last
    // check of this test would pass without proving any renumbering.
    ASSERT_EQ(TLists::Places(source.C(), source.Panel), TLists::AllAt(2));
    const std::vector<TBlock> blocks = Blocks(source.Save());
    TModel target;
    target.Open(Seal(blocks, VfhGravetFileTypeId));
    EXPECT_EQ(TLists::Places(target.C(), target.Panel), TLists::AllAt(2));
    TModel older;
    // With {28, 2} and {30, 2} dropped, the numbers' Ids are gone, so a number saved in place 2
    // comes back in place 1.
    older.Open(Seal(Without(blocks, {{28, 2}, {30, 2}}), VfhGravetFileTypeId));
    EXPECT_EQ(TLists::Places(older.C(), older.Panel), TLists::AllAt(1));
}

TEST_F(GravetFiles, FuzzSeedsAreWrittenWhenAsked)
{
    // GTEST_SKIP returns from the test, so an ordinary run does not reach the corpus directory.
    // Setting the variable to any value, even an empty one, turns the step on.
    if (!std::getenv("VEK_WRITE_SEEDS")) GTEST_SKIP();
    // The path is relative, so the test has to be started from the directory that contains
    // CaGravet.
    const std::filesystem::path corpus = "CaGravet/Files/GravetFiles_fuzz_corpus";
    CheckWirelessFileSeeds<TVfhGravetTraits, TModel>(corpus);
}

} // namespace
} // namespace Vek
