// Wendal configuration files: the ten blocks and their order, model -> file
// -> model round trips, the records' Wendal bytes and codes, the zone pairs,
// and the files refused whole.
#include "CaWendal/Files/Files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <utility>

#include "Native/Cordane/Application/CordaneFixture.h"
#include "Testing/FuzzSeeds.h"
#include "Testing/PanelFileTesting.h"

namespace Vek {
namespace {

using namespace PanelFileTesting;
using Testing::TPanelModel;

// Classes whose objects Dump lists. A class missing from here would leave its lost or changed
// objects out of a comparison, so a new kind of saved object belongs in this list too.
const ClassInfo* const kDumped[] = {
    &TVfhWendal::StaticClassInfo(),
    &TVfhWendalEventsDelivery::StaticClassInfo(),
    &TVfhWendalExpansionKalvet::StaticClassInfo(),
    &TVfhWendalExpansionNorvath::StaticClassInfo(),
    &TVfhWendalExpansionNorvathSim::StaticClassInfo(),
    &TVfhWendalOutput::StaticClassInfo(),
    &TVfhWendalOutputReactionTrouble::StaticClassInfo(),
    &TVfhWendalOutputReactionZone::StaticClassInfo(),
    &TVfhWendalPhoneNumberGsm::StaticClassInfo(),
    &TVfhWendalUser::StaticClassInfo(),
    &TVfhWendalZone::StaticClassInfo(),
};
const ClassInfo* const kOwned[] = {&TVfhWendalExpansionNorvathSim::StaticClassInfo()};

// The exact class is compared, so an object of a derived class with the same Id does not match.
// Gives null when nothing fits, which the tests use to show that an object is gone.
template <class T>
T* ById(TVfcStorageAbstractClient& client, std::int32_t id)
{
    for (TObject* o : client.GetInstances(T::StaticClassInfo()))
        if (&o->GetClassInfo() == &T::StaticClassInfo() && static_cast<T*>(o)->Id == id) return static_cast<T*>(o);
    return nullptr;
}

// Reading a block body back field by field.
namespace Skim {
// The Skim functions move the cursor past what they take, so calls must follow the record's field
// order.
std::int32_t I32(const TVfhCaFileBytes& b, size_t& at)
{
    const std::int32_t v = static_cast<std::int32_t>(Le32(&b.at(at)));
    at += 4;
    return v;
}
std::uint8_t U8(const TVfhCaFileBytes& b, size_t& at) { return b.at(at++); }
// Skipped: a count of UTF-16 units, then the units.
void Text(const TVfhCaFileBytes& b, size_t& at) { at += 4 + 2 * static_cast<size_t>(Le32(&b.at(at))); }
} // namespace Skim

struct TPane {
    // The comma expression registers the model before the constructor of M runs and then passes
    // false as its first argument.
    TPane()
        : M((RegisterWendalModel(), false), &RegisterWendalMetadata),
          Panel(M.InTransaction([&] { return TVfhWendal::Create(M.Client); })), Context(*M.Client, *Panel)
    {
    }
    TVfcStorageAbstractClient& C() { return *M.Client; }
    std::vector<std::string> Dump()
    {
        return TDump(C(), kDumped, kOwned, TVfhWendal::StaticClassInfo(), TVfhWendalPhoneNumberGsm::StaticClassInfo())
            .Lines();
    }
    TVfhCaFileBytes Save() { return FileTesting::SaveToBytes(Context); }
    void Open(const TVfhCaFileBytes& file) { FileTesting::OpenFromBytes(Context, file); }
    template <class T>
    T* Of(std::int32_t id)
    {
        return ById<T>(C(), id);
    }
    // Every kind of object and setting the blocks carry, away from a new
    // panel's.
    void Populate()
    {
        // Callers open the transaction; in here each edited object is followed by an update, and
        // new ones are added.
        TVfcStorageAbstractClient& c = C();
        Panel->Account = 0xBEEF;
        Panel->PowerCheckMode = 1;
        Panel->TestPeriodGsm = MakeDuration(77, TVfcDurationUnits::Minutes);
        Panel->EventsDelivery->AlarmProtocol = 3;
        Panel->EventsDelivery->AlarmEventStartedWithSms = true;
        c.UpdateInstance(Panel);
        c.UpdateInstance(Panel->EventsDelivery);
        auto* kalvet = TVfhWendalExpansion::Create<TVfhWendalExpansionKalvet>(&c, Panel, 1);
        kalvet->Port = 65535;
        kalvet->ServerName1 = "srv.example";
        c.UpdateInstance(kalvet);
        auto* gsm2 = TVfhWendalExpansion::Create<TVfhWendalExpansionNorvath>(&c, Panel, 2);
        gsm2->Enabled = true;
        gsm2->WaitTimeout = MakeDuration(40, TVfcDurationUnits::Seconds);
        c.UpdateInstance(gsm2);
        for (std::int32_t id : {1, 2}) {
            auto number = TVfhNativeDeviceItem::Create<TVfhWendalPhoneNumberGsm>(&c, id, Panel);
            number->Number = "7900" + std::to_string(id);
            number->SameOperator = id == 2;
            c.AddInstance(std::move(number));
        }
        Of<TVfhWendalZone>(1)->Name = "Кухня";
        c.UpdateInstance(Of<TVfhWendalZone>(1));
        // The zone type comes before the Id: this is zone 3 of type 9, and the next is zone 4 of
        // type 14 with no name.
        TVfhWendalZone::Create(&c, 9, 3, "Подвал", Panel);
        TVfhWendalZone::Create(&c, 14, 4, {}, Panel);
        auto* out1 = Of<TVfhWendalOutput>(1);
        // Trouble type 8 is stored as code 12. Output 1 of a new panel already reacts to type 1,
        // stored as code 2, so it ends with two reactions.
        c.AddInstance(std::make_unique<TVfhWendalOutputReactionTrouble>(out1, 8));
        auto* out2 = Of<TVfhWendalOutput>(2);
        out2->SetReactionType(&c, vfhWendalReactionZones);
        out2->SetReactionZonesType(&c, vfhListOnlyListed);
        out2->Name = "Сирена";
        out2->Inversed = true;
        out2->Duration = MakeDuration(5, TVfcDurationUnits::Seconds);
        c.UpdateInstance(out2);
        // Needs zone 3, which was made above. In a file, a reaction whose zone is absent is
        // dropped on reading.
        c.AddInstance(std::make_unique<TVfhWendalOutputReactionZone>(out2, Of<TVfhWendalZone>(3)));
        auto* engineer = Of<TVfhWendalUser>(19);
        engineer->Code = "112233";
        engineer->Name = "Инженер";
        c.UpdateInstance(engineer);
        Of<TVfhWendalUser>(18)->Code = "4455";
        c.UpdateInstance(Of<TVfhWendalUser>(18));
    }

    // Members are built in this order: Panel is made through M, and Context refers to both, so the
    // declarations cannot be moved about.
    TPanelModel M;
    TVfhWendal* Panel;
    TVfhCaFileModelContext Context;
};

class WendalFiles : public ::testing::Test {
public:
    WendalFiles()
    {
        RegisterWendalModel();
        RegisterWendalFileBlocks();
    }
};

TEST_F(WendalFiles, AFileHoldsTheSeventeenBlocksInDependencyOrderAndNoneAPanelWithoutGroupsLacks)
{
    TPane pane;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> written;
    for (const TBlock& b : Blocks(pane.Save())) written.emplace_back(b.Id, b.Version);
    const std::set<std::pair<std::uint32_t, std::uint32_t>> expected = {
        {5, 3},  {35, 1}, {13, 2}, {14, 1}, {15, 2}, {17, 1}, {45, 1}, {28, 1},
        {28, 2}, {24, 2}, {21, 4}, {5, 4},  {35, 2}, {13, 3}, {45, 2},
        // The panel the configuration came from, and the image it came from.
        {63, 1}, {62, 1}, {62, 2}};
    // The count catches a block written twice, which the set alone would hide.
    EXPECT_EQ(written.size(), 18u);
    EXPECT_EQ(std::set(written.begin(), written.end()), expected);
    // Dependencies are a bit mask by block number. For every pair, the earlier block must not need
    // the later one: if block 17 needed 24, bit 24 would be set and 17 could not stand before it.
    // Two versions of one block are checked against each other as well.
    for (std::size_t i = 0; i < written.size(); ++i)
        for (std::size_t k = i + 1; k < written.size(); ++k)
            EXPECT_FALSE(TVfhCaFile::GetDependencies(written[i].first) & (std::uint64_t(1) << written[k].first))
                << written[i].first << " before " << written[k].first;
}

// Numbers set in place 2 alone come back in place 2 (the later versions
// carry each number's Id); a file of the first versions alone numbers them
// from 1, as it always has.
TEST_F(WendalFiles, PhoneNumbersKeepTheirPlaces)
{
    using TLists = TSecondNumbers<TVfhWendalPhoneNumberGsm>;
    TPane source;
    source.M.InTransaction([&] { TLists::Make(source.C(), source.Panel); return 0; });
    ASSERT_EQ(TLists::Places(source.C(), source.Panel), TLists::AllAt(2));
    const std::vector<TBlock> blocks = Blocks(source.Save());
    TPane target;
    // The blocks go back unchanged first. This shows that taking a file apart and sealing it again
    // loses nothing, so the different result further down comes from the dropped block.
    target.Open(Seal(blocks, VfhWendalFileTypeId));
    EXPECT_EQ(TLists::Places(target.C(), target.Panel), TLists::AllAt(2));
    TPane older;
    // Version 1 of the phone block remains, so the numbers still load, but it has no Ids to keep
    // their place.
    older.Open(Seal(Without(blocks, {{28, 2}}), VfhWendalFileTypeId));
    EXPECT_EQ(TLists::Places(older.C(), older.Panel), TLists::AllAt(1));
}

struct TEdit {
    const char* Name;
    std::function<void(TPane&)> Apply;
};
// GoogleTest prints the parameter with this, so a failure names the edit.
std::ostream& operator<<(std::ostream& out, const TEdit& edit) { return out << edit.Name; }

class WendalFileRoundTrip : public WendalFiles, public ::testing::WithParamInterface<TEdit> {};

TEST_P(WendalFileRoundTrip, SaveThenOpenGivesAnEqualModel)
{
    TPane source;
    source.M.InTransaction([&] { GetParam().Apply(source); });
    const std::vector<std::string> before = source.Dump();
    TPane target;
    // The target starts out different from a new panel, so anything the file fails to replace or
    // remove shows up as a difference. In the Defaults case zones 3 and 4, module 2 and the phone
    // numbers all have to go.
    target.M.InTransaction([&] { target.Populate(); });
    target.Open(source.Save());
    EXPECT_EQ(Difference(before, target.Dump()), "");
}

INSTANTIATE_TEST_SUITE_P(
    Edits, WendalFileRoundTrip,
    ::testing::Values(TEdit{"Defaults", [](TPane&) {}}, TEdit{"Populated", [](TPane& p) { p.Populate(); }},
                      TEdit{"OtherZoneTypesAndReactions",
                            [](TPane& p) {
                                p.Populate();
                                p.Of<TVfhWendalZone>(3)->ZoneType = 13;
                                // Several types are stored as 0, 0, and 16 is the one that pair
                                // reads back as, so this zone survives unchanged.
                                p.Of<TVfhWendalZone>(4)->ZoneType = 16;
                                p.C().UpdateInstance(p.Of<TVfhWendalZone>(3));
                                p.C().UpdateInstance(p.Of<TVfhWendalZone>(4));
                                // Outputs 1 and 3 trade roles, so the output without a timing
                                // record is no longer the one a new panel has.
                                p.Of<TVfhWendalOutput>(3)->SetReactionType(&p.C(), vfhWendalReactionTroubles);
                                p.Of<TVfhWendalOutput>(1)->SetReactionType(&p.C(), vfhWendalReactionIndication);
                            }}));

// Every user the model holds saves and opens: a panel read makes users 1 to
// 16 and 21, and the Id editor moves user 19 to 1. Names are kept as the
// editor let the user give them, empty ones and the administrator's included.
TEST_F(WendalFiles, EveryUserTheModelHoldsSavesAndOpensWithItsName)
{
    TPane source;
    source.M.InTransaction([&] {
        TVfcStorageAbstractClient& c = source.C();
        for (std::int32_t id : {1, 16, 21}) TVfhWendalUser::Create(&c, id, "П" + std::to_string(id), source.Panel);
        // Moves the engineer from 19 to the free number 2; the check below makes sure the edit was
        // accepted before the file is tried.
        SetThroughEditor(c, source.Of<TVfhWendalUser>(19), "Id", TVfcDataAccessorOrdinal32S::FromValue(2));
        source.Of<TVfhWendalUser>(17)->Name = "Шеф";
        c.UpdateInstance(source.Of<TVfhWendalUser>(17));
        source.Of<TVfhWendalZone>(1)->Name = "";
        c.UpdateInstance(source.Of<TVfhWendalZone>(1));
        return 0;
    });
    ASSERT_NE(source.Of<TVfhWendalUser>(2), nullptr);
    const std::vector<std::string> before = source.Dump();
    TPane target;
    target.Open(source.Save());
    EXPECT_EQ(Difference(before, target.Dump()), "");
    EXPECT_EQ(target.Of<TVfhWendalUser>(17)->Name, "Шеф");
    EXPECT_EQ(target.Of<TVfhWendalZone>(1)->Name, "");
    EXPECT_NE(target.Of<TVfhWendalUser>(21), nullptr);
}

TEST_F(WendalFiles, OfferedZoneTypesComeBackAndTheOthersAsThePartSays)
{
    // Each offered type reads back as itself.
    for (std::uint8_t type : VfhWendalOfferedZoneTypes) {
        const TVfhPanelZoneTypeCode code = kVfhWendalZonePairs.ToCode(type);
        EXPECT_EQ(kVfhWendalZonePairs.FromCode(code.Type, code.SubCode), type) << int(type);
    }
    // Each row gives a zone type, the pair it is written as and what that pair reads as. Type 12
    // goes through 0, 0 to 16, while type 3 goes to 0, 1, which names no type.
    const struct {
        std::uint8_t ZoneType;
        std::uint8_t A, B;
        std::int32_t ReadsAs;  // -1: no zone
    } others[] = {{12, 0, 0, 16}, {3, 0, 1, -1}, {15, 0, 2, -1}, {18, 0, 2, -1}, {22, 19, 0, -1}, {5, 0, 0, 16}};
    for (const auto& o : others) {
        const TVfhPanelZoneTypeCode code = kVfhWendalZonePairs.ToCode(o.ZoneType);
        EXPECT_EQ(code.Type, o.A) << int(o.ZoneType);
        EXPECT_EQ(code.SubCode, o.B) << int(o.ZoneType);
        EXPECT_EQ(kVfhWendalZonePairs.FromCode(code.Type, code.SubCode), o.ReadsAs) << int(o.ZoneType);
    }
    // Pairs past the table name no type; B keeps its low 7 bits.
    EXPECT_EQ(kVfhWendalZonePairs.FromCode(20, 0), -1);
    EXPECT_EQ(kVfhWendalZonePairs.FromCode(255, 255), -1);
    // Row 9 of the table has columns 0 to 3, so 4 is outside it although 9, 0 to 9, 3 all read as
    // type 1.
    EXPECT_EQ(kVfhWendalZonePairs.FromCode(9, 4), -1);
    // 0x83 without its top bit is 3, and 8, 3 is type 20.
    EXPECT_EQ(kVfhWendalZonePairs.FromCode(8, 0x83), 20);
    // Inside the table but empty: 2, 0 reads as type 0 while 2, 1 reads as none.
    EXPECT_EQ(kVfhWendalZonePairs.FromCode(2, 1), -1);

    // Through a file: type 12 comes back 16, type 3 not at all.
    TPane source;
    source.M.InTransaction([&] {
        source.Of<TVfhWendalZone>(1)->ZoneType = 12;
        source.Of<TVfhWendalZone>(2)->ZoneType = 3;
        source.C().UpdateInstance(source.Of<TVfhWendalZone>(1));
        source.C().UpdateInstance(source.Of<TVfhWendalZone>(2));
    });
    TPane target;
    target.Open(source.Save());
    ASSERT_NE(target.Of<TVfhWendalZone>(1), nullptr);
    EXPECT_EQ(target.Of<TVfhWendalZone>(1)->ZoneType, 16);
    EXPECT_EQ(target.Of<TVfhWendalZone>(2), nullptr);
}

TEST_F(WendalFiles, RecordsHoldTheWendalCodesAndFillerBytes)
{
    TPane source;
    source.M.InTransaction([&] { source.Populate(); });
    std::vector<TBlock> blocks = Blocks(source.Save());

    // Settings: the account (2 bytes), then the power-check mode.
    EXPECT_EQ(Find(blocks, 45, 1).Body, (TVfhCaFileBytes{0xEF, 0xBE, 1}));

    // Outputs 1 (troubles), 2 (zones), 3 (indication) as codes 7, 5, 13; the
    // group-list byte is 0.
    const TVfhCaFileBytes& outputs = Find(blocks, 13, 2).Body;
    // An output record has eight fixed bytes before its name: the four of the Id, then the code at
    // offset 4, the trouble list, the group-list byte at 6 and the zone list at 7. The name's
    // length varies, so Skim::Text finds the next record.
    std::vector<std::uint8_t> codes;
    for (size_t at = 0; at < outputs.size();) {
        codes.push_back(outputs[at + 4]);
        EXPECT_EQ(outputs[at + 6], 0);
        at += 8;
        Skim::Text(outputs, at);
    }
    EXPECT_EQ(codes, (std::vector<std::uint8_t>{7, 5, 13}));

    // Timing: the indication output has no record; each ends with a 1.
    const TVfhCaFileBytes& timing = Find(blocks, 14, 1).Body;
    // Fifteen bytes a record: Id 4, duration 8, then inversion, signal and the closing 1. There
    // are two records, for outputs 1 and 2, because output 3 shows indication.
    ASSERT_EQ(timing.size(), 2u * (4 + 8 + 1 + 1 + 1));
    // The second record starts at 15; the closing bytes of the two are at 14 and 29.
    size_t second = 15;
    EXPECT_EQ(Skim::I32(timing, second), 2);
    EXPECT_EQ(timing[14], 1);
    EXPECT_EQ(timing[29], 1);

    // "Отсутствие сети 220В" as 2 and "Занижено питание" as 12, in the
    // store's order.
    const TVfhCaFileBytes& troubles = Find(blocks, 15, 2).Body;
    std::set<std::pair<std::int32_t, int>> reactions;
    for (size_t t = 0; t < troubles.size();) {
        // Read into a variable first: C++ leaves the order of evaluation of function arguments
        // open, so two reads in one call could take the code before the output.
        const std::int32_t output = Skim::I32(troubles, t);
        reactions.emplace(output, Skim::U8(troubles, t));
    }
    EXPECT_EQ(reactions, (std::set<std::pair<std::int32_t, int>>{{1, 2}, {1, 12}}));

    // Users: kind bytes 1, 1, 2, 3 and 14 zero bytes after the code.
    const TVfhCaFileBytes& users = Find(blocks, 21, 4).Body;
    size_t at = 0;
    std::vector<std::uint8_t> kinds;
    // Populate adds no users, so the four records are those of a new panel.
    while (at < users.size()) {
        Skim::I32(users, at);
        Skim::Text(users, at);
        kinds.push_back(Skim::U8(users, at));
        Skim::Text(users, at);
        for (int i = 0; i < 14; ++i) EXPECT_EQ(Skim::U8(users, at), 0);
    }
    EXPECT_EQ(kinds, (std::vector<std::uint8_t>{1, 1, 2, 3}));

    // Zones carry a 0 where a Delvan zone names its group.
    const TVfhCaFileBytes& zones = Find(blocks, 24, 2).Body;
    size_t z = 0;
    Skim::I32(zones, z);
    Skim::Text(zones, z);
    EXPECT_EQ(Skim::I32(zones, z), 0);
}

TEST_F(WendalFiles, ReadingDecodesTheWendalCodesAndDropsWhatNamesNothing)
{
    TPane source;
    source.M.InTransaction([&] { source.Populate(); });
    std::vector<TBlock> blocks = Blocks(source.Save());
    // Troubles: code 12 "Занижено питание", 14 and 5 none, 9 "Неисправность
    // шлейфа"; a reaction of a missing output is skipped.
    Find(blocks, 15, 2).Body = TRecord{}.I32(1).U8(12).I32(1).U8(14).I32(1).U8(5).I32(1).U8(9).I32(7).U8(0).Done();
    // Zone reactions: one to a missing zone and one of a missing output.
    Find(blocks, 17, 1).Body = TRecord{}.I32(2).I32(3).I32(2).I32(9).I32(8).I32(3).Done();
    // Zone 4's pair past the table: no zone 4, no fault.
    Find(blocks, 24, 2).Body = TRecord{}.I32(3).Text("Z").I32(0).U8(9).U8(0).I32(4).Text("X").I32(0).U8(20).U8(3).Done();
    // Output 1's code 14 leaves its type; output 3's code 7 makes it react to
    // troubles.
    Find(blocks, 13, 2).Body = TRecord{}
                                   .I32(1).U8(14).U8(1).U8(0).U8(0).Text("A")
                                   .I32(2).U8(5).U8(3).U8(0).U8(1).Text("B")
                                   .I32(3).U8(7).U8(0).U8(0).U8(3).Text("C")
                                   .Done();
    // Version 3 of the outputs still holds the unedited records, so it must go for the edited
    // version 2 to decide the result.
    blocks = Without(blocks, {{13, 3}});
    TPane target;
    target.Open(Seal(blocks, VfhWendalFileTypeId));
    std::set<int> troubles;
    for (TObject* o : target.C().GetInstances(TVfhWendalOutputReactionTrouble::StaticClassInfo()))
        troubles.insert(static_cast<TVfhWendalOutputReactionTrouble*>(o)->TroubleType);
    // Code 12 is type 8 and code 9 is type 6; codes 14 and 5 stand for no trouble here and output
    // 7 does not exist, so the other three records leave nothing.
    EXPECT_EQ(troubles, (std::set<int>{8, 6}));
    // The pair of output 2 and zone 3 remains, since zone 9 and output 8 do not exist.
    EXPECT_EQ(target.C().GetInstances(TVfhWendalOutputReactionZone::StaticClassInfo()).size(), 1u);
    EXPECT_NE(target.Of<TVfhWendalZone>(3), nullptr);
    EXPECT_EQ(target.Of<TVfhWendalZone>(4), nullptr);
    // The zones block replaces the panel's zones, so a new panel's zone 1, absent from the edited
    // body, is gone.
    EXPECT_EQ(target.Of<TVfhWendalZone>(1), nullptr);
    EXPECT_EQ(target.Of<TVfhWendalOutput>(1)->ReactionType, vfhWendalReactionTroubles);
    EXPECT_EQ(target.Of<TVfhWendalOutput>(1)->Name, "A");
    // Code 7 turns the output from indication to troubles; output 1 was already set to troubles,
    // which code 14 left as it was.
    EXPECT_EQ(target.Of<TVfhWendalOutput>(3)->ReactionType, vfhWendalReactionTroubles);
    EXPECT_EQ(target.Of<TVfhWendalOutput>(3)->ReactionZonesType, vfhListNone);
}

TEST_F(WendalFiles, OnlyTheBuiltInGsmModuleSetsThePanelsGsmSettings)
{
    TPane source;
    source.M.InTransaction([&] { source.Populate(); });
    // The first versions of the module and settings blocks alone.
    std::vector<TBlock> blocks = Without(Blocks(source.Save()), {{35, 2}, {45, 2}});
    TBlock& gsm = Find(blocks, 35, 1);
    // Module 2's record alone: the panel keeps a new panel's test period.
    TVfhCaFileBytes first;
    {
        TPane probe;
        probe.M.InTransaction([&] {
            TVfhWendalExpansion::Create<TVfhWendalExpansionNorvath>(&probe.C(), probe.Panel, 2);
            // Both module records carry this period, so if module 2's record were applied the
            // target would end with 11 minutes instead of its own.
            probe.Panel->TestPeriodGsm = MakeDuration(11, TVfcDurationUnits::Minutes);
            probe.C().UpdateInstance(probe.Panel);
        });
        std::vector<TBlock> probeBlocks = Blocks(probe.Save());
        first = Find(probeBlocks, 35, 1).Body;
    }
    ASSERT_GT(gsm.Body.size(), first.size() / 2);
    // The probe's two records are the same length; keep the second (module 2).
    gsm.Body = TVfhCaFileBytes(first.begin() + first.size() / 2, first.end());
    TPane target;
    const double fresh = target.Panel->TestPeriodGsm.ToDays();
    target.Open(Seal(blocks, VfhWendalFileTypeId));
    EXPECT_DOUBLE_EQ(target.Panel->TestPeriodGsm.ToDays(), fresh);
    EXPECT_EQ(target.Of<TVfhWendalExpansionNorvath>(1), nullptr);
    EXPECT_NE(target.Of<TVfhWendalExpansionNorvath>(2), nullptr);
}

struct TRefusal {
    const char* Name;
    std::function<void(std::vector<TBlock>&)> Break;
};
std::ostream& operator<<(std::ostream& out, const TRefusal& r) { return out << r.Name; }

class WendalFileRefusal : public WendalFiles, public ::testing::WithParamInterface<TRefusal> {};

TEST_P(WendalFileRefusal, TheFileIsRefusedAndTheStoreKept)
{
    TPane source;
    source.M.InTransaction([&] { source.Populate(); });
    std::vector<TBlock> blocks = Blocks(source.Save());
    GetParam().Break(blocks);

    TPane target;
    target.M.InTransaction([&] {
        // This edit is in no file, so the comparison shows that a refusal leaves the target's own
        // state and does not reset it to a new panel.
        target.Of<TVfhWendalZone>(1)->Name = "Edited";
        target.C().UpdateInstance(target.Of<TVfhWendalZone>(1));
    });
    const std::vector<std::string> before = target.Dump();
    try {
        target.Open(Seal(blocks, VfhWendalFileTypeId));
        ADD_FAILURE() << "the file was read";
    } catch (const EVfhCaFileUnknownFormat& e) {
        EXPECT_EQ(std::string(e.what()), "Неизвестный формат файла");
    }
    // Blocks read before the bad one must leave nothing behind either.
    EXPECT_EQ(Difference(before, target.Dump()), "");
}

TVfhCaFileBytes Output(std::int32_t id, std::uint8_t code)
{
    // The zeros are the trouble list, the group-list byte and the zone list, so a case varies the
    // number and code alone.
    return TRecord{}.I32(id).U8(code).U8(0).U8(0).U8(0).Text("").Done();
}

INSTANTIATE_TEST_SUITE_P(
    Faults, WendalFileRefusal,
    ::testing::Values(
        TRefusal{"OutputRecordNamingNoOutput",
                 [](auto& b) {
                     // The later outputs block goes, so the edited version 2 is the one that has
                     // to be refused.
                     b = Without(b, {{13, 3}});
                     // A panel has outputs 1 to 3, and code 5 is a valid one, so the number is the
                     // fault.
                     Find(b, 13, 2).Body = Output(4, 5);
                 }},
        TRefusal{"OutputCodeAbove17",
                 [](auto& b) {
                     b = Without(b, {{13, 3}});
                     // The table covers codes 0 to 17, and 18 is the first past it. Code 14 has no
                     // reaction type either, but it lies in the table and just leaves the output's
                     // type.
                     Find(b, 13, 2).Body = Output(1, 18);
                 }},
        TRefusal{"TroubleCodeAbove17", [](auto& b) { Find(b, 15, 2).Body = TRecord{}.I32(1).U8(18).Done(); }},
        TRefusal{"ZoneNumberPastThePanels",
                 [](auto& b) { Find(b, 24, 2).Body = TRecord{}.I32(5).Text("Z").I32(0).U8(2).U8(0).Done(); }},
        TRefusal{"ZoneNumberTwice",
                 [](auto& b) {
                     // Both pairs name a type, 0 and 1, so the repeated 3 is the sole fault; a
                     // zone dropped for its pair would not have taken the number.
                     Find(b, 24, 2).Body =
                         TRecord{}.I32(3).Text("Z").I32(0).U8(2).U8(0).I32(3).Text("Y").I32(0).U8(9).U8(0).Done();
                 }},
        TRefusal{"UserNumberTwice",
                 [](auto& b) {
                     TRecord r;
                     // The same complete record twice; the first user is stored before the second
                     // record is checked.
                     for (int i = 0; i < 2; ++i) r.I32(19).Text("U").U8(2).Text("123456").Fill(14, 0);
                     Find(b, 21, 4).Body = r.Done();
                 }},
        TRefusal{"UserNumberPastThePanels",
                 [](auto& b) { Find(b, 21, 4).Body = TRecord{}.I32(22).Text("U").U8(0).Text("").Fill(14, 0).Done(); }},
        TRefusal{"GsmModuleNumberPastThePanels",
                 [](auto& b) {
                     b = Without(b, {{35, 2}});
                     TBlock& gsm = Find(b, 35, 1);
                     // The body starts with the Id's low byte, so the first module's number
                     // becomes 3, past the modules a panel can have.
                     gsm.Body[0] = 3;
                 }},
        TRefusal{"MoreGsmNumbersThanThePanelHas", [](auto& b) {
                     TRecord r;
                     for (int i = 0; i < 9; ++i) r.I32(i + 1).Text("7").U8(1).U8(1);
                     Find(b, 28, 2).Body = r.Done();
                 }}));

// The fuzz target's seeds: plain bodies of a new and a populated panel,
// written (or checked) when VEK_WRITE_SEEDS=1.
TEST_F(WendalFiles, FuzzSeedsAreWrittenWhenAsked)
{
    if (!std::getenv("VEK_WRITE_SEEDS")) GTEST_SKIP();
    auto body = [](const TVfhCaFileBytes& stored) {
        const TVfhCaFileBytes plain = OpenPlain(stored);
        return std::vector<std::uint8_t>(plain.begin() + 64, plain.end());
    };
    // The path is relative, so it depends on the directory the test is started from.
    const std::filesystem::path corpus = "CaWendal/Files/WendalFiles_fuzz_corpus";
    TPane plain;
    Testing::CheckSeed(corpus, "plain_default", 1, body(plain.Save()));
    TPane populated;
    populated.M.InTransaction([&] { populated.Populate(); });
    Testing::CheckSeed(corpus, "plain_populated", 1, body(populated.Save()));
}

} // namespace
} // namespace Vek
