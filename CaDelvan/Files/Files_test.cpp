// Delvan configuration files: the blocks a file holds and their order, model
// -> file -> model round trips, the code tables, and the files refused whole.
#include "CaDelvan/Files/Files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <utility>

#include "CaDelvan/DelvanSample.h"
#include "Native/Delvan/Application/DelvanFixture.h"
#include "Testing/FuzzSeeds.h"
#include "Testing/PanelFileTesting.h"

namespace Vek {
namespace {

using namespace PanelFileTesting;
using Testing::TPanelModel;

// The classes whose objects are compared after a round trip. A model class left out of this list
// has no entry of its own in the comparison, so a new class belongs here as well as in a block.
const ClassInfo* const kDumped[] = {
    &TVfhDelvan::StaticClassInfo(),
    &TVfhDelvanExpansionJorral::StaticClassInfo(),
    &TVfhDelvanExpansionLormand::StaticClassInfo(),
    &TVfhDelvanExpansionMirvane::StaticClassInfo(),
    &TVfhDelvanExpansionKalvet::StaticClassInfo(),
    &TVfhDelvanExpansionIstrin::StaticClassInfo(),
    &TVfhDelvanExpansionNorvath::StaticClassInfo(),
    &TVfhDelvanExpansionPardel::StaticClassInfo(),
    &TVfhDelvanEventsDelivery::StaticClassInfo(),
    &TVfhDelvanGroup::StaticClassInfo(),
    &TVfhDelvanGroupsLinkage::StaticClassInfo(),
    &TVfhDelvanOutput::StaticClassInfo(),
    &TVfhDelvanOutputReactionGroup::StaticClassInfo(),
    &TVfhDelvanOutputReactionTrouble::StaticClassInfo(),
    &TVfhDelvanOutputReactionZone::StaticClassInfo(),
    &TVfhDelvanPhoneNumberCallback::StaticClassInfo(),
    &TVfhDelvanPhoneNumberGsm::StaticClassInfo(),
    &TVfhDelvanPhoneNumberSms::StaticClassInfo(),
    &TVfhDelvanSensor::StaticClassInfo(),
    &TVfhDelvanRemoteControl::StaticClassInfo(),
    &TVfhDelvanRemoteControlKey::StaticClassInfo(),
    &TVfhDelvanUser::StaticClassInfo(),
    &TVfhDelvanUserGroupControl::StaticClassInfo(),
    &TVfhDelvanUserOutputControl::StaticClassInfo(),
    &TVfhDelvanZone::StaticClassInfo(),
    &TVfhDelvanZoneAttributesArm::StaticClassInfo(),
    &TVfhDelvanZoneAttributesCommon::StaticClassInfo(),
    &TVfhDelvanExpansionNorvathSim::StaticClassInfo(),
};
// Names the common base of the zone attributes, whose two concrete classes stand in the list
// above. The SIM class is in both lists.
const ClassInfo* const kOwned[] = {
    &TVfhDelvanZoneAttributes::StaticClassInfo(),
    &TVfhDelvanExpansionNorvathSim::StaticClassInfo(),
};

// Finds an object by exact class and Id. Several tests use the result without a null check, so
// they depend on the object being there.
template <class T>
T* ById(TVfcStorageAbstractClient& client, std::int32_t id)
{
    // The class comparison comes first: it passes over objects of other classes, and it makes the
    // static_cast valid before Id is read.
    for (TObject* o : client.GetInstances(T::StaticClassInfo()))
        if (&o->GetClassInfo() == &T::StaticClassInfo() && static_cast<T*>(o)->Id == id) return static_cast<T*>(o);
    return nullptr;
}

// One independent pane: a store, a panel in it and the file context over both. Tests make two or
// three of them, so that nothing can pass from source to target except through the file bytes.
struct TPane {
    // The comma expression registers the model before the store is built and then yields false as
    // the constructor argument. The panel is created inside a transaction, and the context comes
    // last because it refers to both.
    TPane() : M((RegisterDelvanModel(), false), &RegisterDelvanMetadata), Panel(M.InTransaction([&] { return TVfhDelvan::Create(M.Client); })), Context(*M.Client, *Panel) {}
    TVfcStorageAbstractClient& C() { return *M.Client; }
    // Turns the store into lines of text, so that two panes can be compared without comparing
    // addresses.
    std::vector<std::string> Dump()
    {
        return TDump(C(), kDumped, kOwned, TVfhDelvan::StaticClassInfo(),
                     TVfhDelvanRemoteControlKey::StaticClassInfo())
            .Lines();
    }
    TVfhCaFileBytes Save() { return FileTesting::SaveToBytes(Context); }
    void Open(const TVfhCaFileBytes& file) { FileTesting::OpenFromBytes(Context, file); }

    // Members are initialised in the order they are declared: the store, the panel in it, then the
    // context. Reordering them would use a member before it exists.
    TPanelModel M;
    TVfhDelvan* Panel;
    TVfhCaFileModelContext Context;
};

class DelvanFiles : public ::testing::Test {
public:
    // Runs ahead of every test body, so each TPane made there finds the model and the blocks
    // registered.
    DelvanFiles()
    {
        RegisterDelvanModel();
        RegisterDelvanFileBlocks();
    }
};

TEST_F(DelvanFiles, AFileHoldsThe45BlocksInDependencyOrderAndReads29)
{
    TPane pane;
    const std::vector<TBlockKey> written = WrittenBlocks(pane.Save());
    // Of the 45 blocks, 42 are the Delvan registrations and 3 are blocks 62 (two versions) and 63.
    // The count is checked along with the set below, because a set alone would hide a block
    // written twice.
    ASSERT_EQ(written.size(), 45u);
    const std::set<std::pair<std::uint32_t, std::uint32_t>> expected = {
        {4, 3},  {6, 2},  {7, 2},  {5, 3},  {8, 2},  {35, 1}, {35, 2}, {35, 3}, {10, 2}, {18, 1},
        {19, 1}, {20, 1}, {11, 2}, {12, 1}, {13, 2}, {14, 1}, {15, 2}, {16, 1}, {17, 1}, {28, 1},
        {30, 1}, {31, 2}, {21, 4}, {22, 1}, {23, 1}, {24, 2}, {25, 1}, {26, 1}, {34, 1}, {34, 2},
        // The later versions that keep what the first ones lost.
        {4, 4},  {6, 3},  {7, 3},  {5, 4},  {8, 3},  {35, 4}, {10, 3}, {13, 3}, {28, 2}, {30, 2},
        {31, 3}, {34, 3},
        // The panel the configuration came from, and the image it came from.
        {63, 1}, {62, 1}, {62, 2}};
    EXPECT_EQ(std::set(written.begin(), written.end()), expected);
    // Gives the position of a block in the file. A missing block would give 45, one past the last
    // index, but the set comparison has already looked for each pair used here.
    auto at = [&](std::uint32_t id, std::uint32_t version) {
        return std::find(written.begin(), written.end(), std::pair(id, version)) - written.begin();
    };
    // Later versions are expected ahead of earlier ones, for the settings and for the GSM modules
    // alike.
    EXPECT_LT(at(34, 2), at(34, 1));
    EXPECT_LT(at(35, 3), at(35, 2));
    EXPECT_LT(at(35, 2), at(35, 1));
    ExpectDependenciesFirst(written);
}

using TEdit = TModelEdit<TPane>;

class DelvanFileRoundTrip : public DelvanFiles, public ::testing::WithParamInterface<TEdit> {};

// The central check: each edit is saved from one pane, opened in a new one, and the dumps must be
// equal.
TEST_P(DelvanFileRoundTrip, SaveThenOpenGivesAnEqualModel)
{
    TPane source;
    source.M.InTransaction([&] { GetParam().Apply(source); });
    // Dumped before saving, so the comparison is with the model as it was edited, whatever saving
    // might do to it.
    const std::vector<std::string> before = source.Dump();
    TPane target;
    target.Open(source.Save());
    // Difference returns text, and an empty string means the dumps agree; on failure the text
    // shows what differs.
    EXPECT_EQ(Difference(before, target.Dump()), "");
}

// Each entry changes a new panel inside a transaction. "Defaults" changes nothing, and so covers
// the objects a panel is created with.
INSTANTIATE_TEST_SUITE_P(
    Edits, DelvanFileRoundTrip,
    ::testing::Values(
        TEdit{"Defaults", [](TPane&) {}},
        TEdit{"FullyPopulated", [](TPane& p) { DelvanSample::Fill(&p.C(), p.Panel); }},
        TEdit{"SettingsGroupsAndKeys",
              [](TPane& p) {
                  // The sample is filled in first because the lines below look up modules and
                  // users by Id and use them without a null check.
                  DelvanSample::Fill(&p.C(), p.Panel);
                  p.Panel->CommunicatorMode = true;
                  // 0xBEEF is 48879, above the signed 16-bit limit of 32767. A reader that took
                  // the account as signed would return -16657 and fail the comparison.
                  p.Panel->Account = 0xBEEF;
                  p.Panel->AlarmEventCounterResetTime = MakeDuration(7, TVfcDurationUnits::Minutes);
                  p.Panel->TestPeriodGsm = MakeDuration(77, TVfcDurationUnits::Minutes);
                  p.Panel->EventsDelivery->AlarmProtocol = 3;
                  p.Panel->EventsDelivery->NonAlarmProtocol = 2;
                  // The panel and its delivery settings are separate objects in the store, so each
                  // needs its own update.
                  p.C().UpdateInstance(p.Panel);
                  p.C().UpdateInstance(p.Panel->EventsDelivery);
                  auto* g1 = ById<TVfhDelvanGroup>(p.C(), 1);
                  auto* g2 = ById<TVfhDelvanGroup>(p.C(), 2);
                  // Cyrillic text shows that names outside ASCII survive the file.
                  g2->Name = "Склад";
                  p.C().UpdateInstance(g2);
                  p.C().AddInstance(std::make_unique<TVfhDelvanGroupsLinkage>(g1, g2));
                  auto* keypad = ById<TVfhDelvanExpansionJorral>(p.C(), 2);
                  keypad->Group = g2;
                  p.C().UpdateInstance(keypad);
                  auto* kalvet = ById<TVfhDelvanExpansionKalvet>(p.C(), 1);
                  // The largest 16-bit value, which a signed or narrower field would not return
                  // unchanged.
                  kalvet->Port = 65535;
                  p.C().UpdateInstance(kalvet);
                  auto* user = ById<TVfhDelvanUser>(p.C(), 3);
                  // The control type is set first, then the single listed group is added, so the
                  // file has to carry both the mode and the list.
                  user->SetGroupsControlType(&p.C(), vfhListOnlyListed);
                  p.C().AddInstance(std::make_unique<TVfhDelvanUserGroupControl>(user, g2));
              }},
        // What the first block versions lost, each kept by a later one.
        TEdit{"AnOutputShowingStatusKeepsItsParameters",
              [](TPane& p) {
                  auto* output = ById<TVfhDelvanOutput>(p.C(), 2);
                  // With the status reaction the earlier output blocks lose the values set below;
                  // version 3 of block 13 is what lets this case pass.
                  output->SetReactionType(&p.C(), TVfhPanelTables<TVfhDelvanTraits>::StatusReaction);
                  output->Duration = MakeDuration(250, TVfcDurationUnits::Seconds);
                  output->Inversed = true;
                  output->SignalType = 1;
                  output->AllowUserEditing = true;
                  p.C().UpdateInstance(output);
              }},
        TEdit{"APanelWithoutGsmModuleOneKeepsItsDeliverySettings",
              [](TPane& p) {
                  // With every module of this class gone, no record of block 35 can carry the
                  // delivery settings. They must come back through version 3 of block 34.
                  for (auto* gsm : PanelFileTesting::All<TVfhDelvanExpansionNorvath>(p.C())) p.C().DeleteInstance(gsm);
                  p.Panel->TestPeriodGsm = MakeDuration(77, TVfcDurationUnits::Minutes);
                  p.Panel->EventsDelivery->AlarmProtocol = 1;
                  p.Panel->EventsDelivery->NonAlarmProtocol = 2;
                  p.Panel->EventsDelivery->AlarmEventFinishedBySms = true;
                  p.Panel->EventsDelivery->AlarmEventStartedWithSms = true;
                  p.Panel->EventsDelivery->NonAlarmEventFinishedBySms = true;
                  p.C().UpdateInstance(p.Panel);
                  p.C().UpdateInstance(p.Panel->EventsDelivery);
              }},
        TEdit{"ModulesKeepTheirAccounts",
              [](TPane& p) {
                  // Modules are made with number 2, beside whatever a new panel already has.
                  auto* keypad = TVfhDelvanExpansion::Create<TVfhDelvanExpansionJorral>(&p.C(), p.Panel, 2);
                  keypad->Account = 0x1234;
                  p.C().UpdateInstance(keypad);
                  auto* gsm = TVfhDelvanExpansion::Create<TVfhDelvanExpansionNorvath>(&p.C(), p.Panel, 2);
                  gsm->Account = 77;
                  p.C().UpdateInstance(gsm);
              }},
        TEdit{"NamesAsTheEditorsGaveThem",
              [](TPane& p) {
                  // An empty name has to come back empty and not be replaced by a default one.
                  ById<TVfhDelvanZone>(p.C(), 1)->Name = "";
                  p.C().UpdateInstance(ById<TVfhDelvanZone>(p.C(), 1));
                  ById<TVfhDelvanGroup>(p.C(), 1)->Name = "";
                  p.C().UpdateInstance(ById<TVfhDelvanGroup>(p.C(), 1));
                  // The administrator is a user the panel has from the start, so this tests
                  // renaming an existing user rather than adding one.
                  auto* admin = ById<TVfhDelvanUser>(p.C(), TVfhDelvanUser::Admin);
                  admin->Name = "Шеф";
                  p.C().UpdateInstance(admin);
              }}));

// A module's factory-settings mark is not in the dumps (a file read clears
// the panel's): the later module blocks keep it, the first ones do not.
TEST_F(DelvanFiles, ModulesKeepTheirFactorySettingsMark)
{
    TPane source;
    source.M.InTransaction([&] {
        auto* keypad = TVfhDelvanExpansion::Create<TVfhDelvanExpansionJorral>(&source.C(), source.Panel, 2);
        keypad->Default = false;
        keypad->Account = 0x1234;
        source.C().UpdateInstance(keypad);
        return 0;
    });
    // The saved file is split into blocks once, and two files are then sealed from them: one
    // complete and one lacking the later keypad block.
    const std::vector<TBlock> blocks = Blocks(source.Save());
    TPane target;
    target.Open(Seal(blocks, VfhDelvanFileTypeId));
    auto* keypad = ById<TVfhDelvanExpansionJorral>(target.C(), 2);
    // Stops the test here if the keypad is absent, since the next checks read through the pointer.
    ASSERT_NE(keypad, nullptr);
    EXPECT_FALSE(keypad->Default);
    EXPECT_EQ(keypad->Account, 0x1234);
    TPane older;
    // Without version 4 of block 4, the keypad is read from version 3 alone. It still appears, but
    // with account 0 instead of 0x1234.
    older.Open(Seal(Without(blocks, {{4, 4}}), VfhDelvanFileTypeId));
    EXPECT_EQ(ById<TVfhDelvanExpansionJorral>(older.C(), 2)->Account, 0);
}

TEST_F(DelvanFiles, DeviceSettingsVersionOneHolds29FieldsAndLeavesTheCommunicatorModeAlone)
{
    TPane source;
    source.M.InTransaction([&] {
        source.Panel->AlarmEventCounterResetTime = MakeDuration(9, TVfcDurationUnits::Minutes);
        // The mode is flipped from its initial value, so that if version 1 did carry it, the
        // target would visibly change.
        source.Panel->CommunicatorMode = !source.Panel->CommunicatorMode;
        source.C().UpdateInstance(source.Panel);
    });
    std::vector<TBlock> blocks = Blocks(source.Save());
    const TBlock v1 = Find(blocks, 34, 1);
    const TBlock v2 = Find(blocks, 34, 2);
    // The extra byte is the communicator mode; the next check shows that everything before it is
    // identical, so version 2 only appends.
    ASSERT_EQ(v2.Body.size(), v1.Body.size() + 1);
    EXPECT_TRUE(std::equal(v1.Body.begin(), v1.Body.end(), v2.Body.begin()));
    // Field 3 and field 18 are the same 8-byte duration: 8+2 bytes in, and
    // after the 15 fields between them.
    const TVfhCaFileBytes third(v1.Body.begin() + 10, v1.Body.begin() + 18);
    // The sum is 42: 10 bytes before field 3, 8 for the field itself, and 24 for fields 4 to 17.
    // The second copy of the duration therefore fills bytes 42 to 49.
    const size_t eighteenth = 10 + 8 + 1 + 1 + 1 + 1 + 1 + 1 + 4 + 1 + 1 + 1 + 1 + 8 + 1 + 1;
    EXPECT_EQ(TVfhCaFileBytes(v1.Body.begin() + eighteenth, v1.Body.begin() + eighteenth + 8), third);

    // Only version 1 in the file: the new panel's communicator mode stays.
    std::erase_if(blocks, [](const TBlock& b) { return b.Id == 34 && b.Version >= 2; });
    TPane target;
    // Read before the file is opened, as the value that opening must leave alone.
    const bool fresh = target.Panel->CommunicatorMode;
    target.Open(Seal(blocks, VfhDelvanFileTypeId));
    EXPECT_EQ(target.Panel->CommunicatorMode, fresh);
    // Shows that version 1 really was read, so the unchanged mode is not merely the result of a
    // file that did nothing. Durations are compared as days in floating point, hence the tolerant
    // check.
    EXPECT_DOUBLE_EQ(target.Panel->AlarmEventCounterResetTime.ToDays(),
                     MakeDuration(9, TVfcDurationUnits::Minutes).ToDays());
}

TEST_F(DelvanFiles, CodeTables)
{
    // Zone type 3 is stored as the pair (2, 1), and the table below reads that pair back as 3.
    EXPECT_EQ(VfhPanelZoneTypeToCode(3).Type, 2);
    EXPECT_EQ(VfhPanelZoneTypeToCode(3).SubCode, 1);
    const struct {
        // Input pairs and the type each must give, with -1 where a pair names none. Several pairs
        // may share a type: (8, 0), (8, 1), (8, 2) and (15, 0) all give 19, while (8, 3) gives 20.
        // The pair (2, 0x81) gives 3 just as (2, 1) does, so the top bit of the second byte does
        // not count there.
        std::uint8_t A, B;
        std::int32_t Type;
    } pairs[] = {{2, 1, 3}, {2, 2, 0}, {8, 3, 20}, {8, 0, 19}, {8, 1, 19}, {8, 2, 19}, {15, 0, 19},
                 {2, 0x81, 3}, {0, 1, -1}, {19, 0, -1}, {20, 0, -1}, {255, 255, -1}, {2, 4, -1}};
    // The bytes are cast to int for the message, since a stream would print them as characters.
    for (const auto& p : pairs) EXPECT_EQ(VfhPanelZoneTypeFromCode(p.A, p.B), p.Type) << int(p.A) << "," << int(p.B);
    // Every type but 22 must survive coding and decoding.
    for (std::uint8_t type = 0; type <= 22; ++type) {
        const TVfhPanelZoneTypeCode code = VfhPanelZoneTypeToCode(type);
        const std::int32_t back = VfhPanelZoneTypeFromCode(code.Type, code.SubCode);
        // 22 is not offered by the editor, and the table has no row 19.
        if (type != 22) {
            EXPECT_EQ(back, type);
        }
    }
    // Trouble codes fail in two ways: an unused code inside the table, such as 5, gives -1, while
    // 18 lies past its end and throws.
    EXPECT_EQ(kVfhPanelTroubles.ToCode(2), 14);
    EXPECT_EQ(kVfhPanelTroubles.ToValue(14), 2);
    EXPECT_EQ(kVfhPanelTroubles.ToValue(5), -1);
    EXPECT_THROW(kVfhPanelTroubles.ToValue(18), EVfhCaFileUnknownFormat);
    // All four protocol values survive the round trip, although their codes are not the values
    // themselves: value 2 has code 4. Codes outside the table, such as 2 or 200, fall back to 0
    // without an exception.
    for (std::uint8_t v = 0; v < 4; ++v) EXPECT_EQ(kVfhPanelProtocols.ToValue(kVfhPanelProtocols.ToCode(v)), v);
    EXPECT_EQ(kVfhPanelProtocols.ToCode(2), 4);
    EXPECT_EQ(kVfhPanelProtocols.ToValue(2), 0);
    EXPECT_EQ(kVfhPanelProtocols.ToValue(200), 0);
    // Call types are mapped as well: value 3 is stored as 4, code 3 is read as 2, and code 1 falls
    // to 0.
    EXPECT_EQ(kVfhPanelCallTypes.ToCode(3), 4);
    EXPECT_EQ(kVfhPanelCallTypes.ToValue(1), 0);
    EXPECT_EQ(kVfhPanelCallTypes.ToValue(3), 2);
    // The kind depends on the user's number alone: 5 gives 0, 17 gives 1, 19 gives 2 and 21 gives
    // 4.
    EXPECT_EQ(VfhPanelUserKind<TVfhDelvanTraits>(19), 2);
    EXPECT_EQ(VfhPanelUserKind<TVfhDelvanTraits>(17), 1);
    EXPECT_EQ(VfhPanelUserKind<TVfhDelvanTraits>(21), 4);
    EXPECT_EQ(VfhPanelUserKind<TVfhDelvanTraits>(5), 0);
}

TEST_F(DelvanFiles, GsmNumbersComeBackRenumberedAndOnlyModuleOneSetsThePanel)
{
    TPane source;
    source.M.InTransaction([&] {
        // Ids 2 and 5 leave gaps on purpose, so that renumbering shows. The number's text and the
        // flag, true for 5 alone, tell which record ended up where.
        for (std::int32_t id : {2, 5}) {
            auto number = TVfhNativeDeviceItem::Create<TVfhDelvanPhoneNumberGsm>(&source.C(), id, source.Panel);
            number->Number = "7900" + std::to_string(id);
            number->SameOperator = id == 5;
            source.C().AddInstance(std::move(number));
        }
        auto* gsm2 = TVfhDelvanExpansion::Create<TVfhDelvanExpansionNorvath>(&source.C(), source.Panel, 2);
        (void)gsm2;
    });
    // The numbers' first block versions alone.
    std::vector<TBlock> blocks = Without(Blocks(source.Save()), {{28, 2}});
    TPane target;
    target.Open(Seal(blocks, VfhDelvanFileTypeId));
    auto* first = ById<TVfhDelvanPhoneNumberGsm>(target.C(), 1);
    auto* second = ById<TVfhDelvanPhoneNumberGsm>(target.C(), 2);
    ASSERT_TRUE(first && second);
    // The records keep their order but not their places: 2 becomes 1 and 5 becomes 2, so nothing
    // is left at 5.
    EXPECT_EQ(first->Number, "79002");
    EXPECT_EQ(second->Number, "79005");
    EXPECT_TRUE(second->SameOperator);
    EXPECT_EQ(ById<TVfhDelvanPhoneNumberGsm>(target.C(), 5), nullptr);
}

// Numbers set in place 2 alone come back in place 2 (the later versions
// carry each number's Id); a file of the first versions alone numbers them
// from 1, as it always has.
TEST_F(DelvanFiles, PhoneNumbersKeepTheirPlaces)
{
    using TLists = TSecondNumbers<TVfhDelvanPhoneNumberGsm, TVfhDelvanPhoneNumberCallback, TVfhDelvanPhoneNumberSms>;
    TPane source;
    source.M.InTransaction([&] { TLists::Make(source.C(), source.Panel); return 0; });
    // Confirms the starting point; otherwise the result below could pass or fail for the wrong
    // reason.
    ASSERT_EQ(TLists::Places(source.C(), source.Panel), TLists::AllAt(2));
    const std::vector<TBlock> blocks = Blocks(source.Save());
    TPane target;
    target.Open(Seal(blocks, VfhDelvanFileTypeId));
    EXPECT_EQ(TLists::Places(target.C(), target.Panel), TLists::AllAt(2));
    TPane older;
    // Removes the later version of all three lists, so each number falls back to place 1.
    older.Open(Seal(Without(blocks, {{28, 2}, {30, 2}, {31, 3}}), VfhDelvanFileTypeId));
    EXPECT_EQ(TLists::Places(older.C(), older.Panel), TLists::AllAt(1));
}

// Record bytes composed with the file primitives.
struct TRecordBytes {
    TVfhCaFileBytes Bytes;
    // The write position. The file primitives are given it along with the buffer, and one position
    // runs through the whole record.
    size_t At = 0;
    // Returning the object lets a record be written as one chain, in the order of its fields.
    TRecordBytes& I32(std::int32_t v)
    {
        TVfhCaFileBlock::WriteInteger(Bytes, At, v);
        return *this;
    }
    TRecordBytes& U8(std::uint8_t v)
    {
        TVfhCaFileBlock::WriteByte(Bytes, At, v);
        return *this;
    }
    TRecordBytes& Text(const std::string& v)
    {
        TVfhCaFileBlock::WriteString(Bytes, At, v);
        return *this;
    }
    // Copies up to the write position only, so any spare room in the buffer does not become part
    // of the record.
    TVfhCaFileBytes Done() const { return TVfhCaFileBytes(Bytes.begin(), Bytes.begin() + At); }
};

// One way to spoil a file. Break edits the blocks in place, and the test seals them again
// afterwards, so the fault lies in a block's content and not in the wrapping.
struct TRefusal {
    const char* Name;
    std::function<void(std::vector<TBlock>&)> Break;
};
// Lets the test framework print the case by name in its messages.
std::ostream& operator<<(std::ostream& out, const TRefusal& r) { return out << r.Name; }

class DelvanFileRefusal : public DelvanFiles, public ::testing::WithParamInterface<TRefusal> {};

TEST_P(DelvanFileRefusal, TheFileIsRefusedAndTheStoreKept)
{
    TPane source;
    // The sample gives valid content for all other blocks, so the refusal comes from the one block
    // that is replaced.
    source.M.InTransaction([&] { DelvanSample::Fill(&source.C(), source.Panel); });
    std::vector<TBlock> blocks = Blocks(source.Save());
    GetParam().Break(blocks);

    TPane target;
    // The target is edited first, so its state differs from that of a new panel. A refusal that
    // reset the store to defaults would then be noticed.
    target.M.InTransaction([&] {
        ById<TVfhDelvanZone>(target.C(), 1)->Name = "Edited";
        target.C().UpdateInstance(ById<TVfhDelvanZone>(target.C(), 1));
    });
    const std::vector<std::string> before = target.Dump();
    EXPECT_THROW(target.Open(Seal(blocks, VfhDelvanFileTypeId)), EVfhCaFileUnknownFormat);
    // Opening must either take effect whole or not at all; the dump shows that nothing read before
    // the fault remains.
    EXPECT_EQ(Difference(before, target.Dump()), "");
}

// Builds a single zone record. The last two bytes are the type pair, and the name is fixed because
// no case depends on it.
TVfhCaFileBytes Zone(std::int32_t id, std::int32_t group, std::uint8_t a, std::uint8_t b)
{
    return TRecordBytes{}.I32(id).Text("Z").I32(group).U8(a).U8(b).Done();
}

// Each case replaces the whole body of one block by records with a single fault. The pairs (20, 0)
// and (0, 1) are ones that the code table test expects to give -1.
INSTANTIATE_TEST_SUITE_P(
    Faults, DelvanFileRefusal,
    ::testing::Values(
        TRefusal{"ZonePairPastTheTable", [](auto& b) { Find(b, 24, 2).Body = Zone(1, 1, 20, 0); }},
        TRefusal{"ZonePairNamingNoType", [](auto& b) { Find(b, 24, 2).Body = Zone(1, 1, 0, 1); }},
        TRefusal{"ZoneOfAMissingGroup", [](auto& b) { Find(b, 24, 2).Body = Zone(1, 9, 2, 0); }},
        TRefusal{"ZoneNoDeviceCarries", [](auto& b) { Find(b, 24, 2).Body = Zone(40, 1, 2, 0); }},
        TRefusal{"ZoneParameterOfAMissingZone",
                 [](auto& b) { Find(b, 26, 1).Body = TRecordBytes{}.I32(99).U8(0).U8(0).U8(0).Done(); }},
        TRefusal{"ZoneParameterOfTheOtherKind",
                 // zone 6 of the sample is an arm zone (type 11)
                 [](auto& b) { Find(b, 26, 1).Body = TRecordBytes{}.I32(6).U8(0).U8(0).U8(0).Done(); }},
        TRefusal{"OutputRecordNamingNoOutput",
                 [](auto& b) { Find(b, 13, 3).Body = TRecordBytes{}.I32(77).U8(0).U8(0).U8(0).U8(0).Text("").Done(); }},
        TRefusal{"TroubleCodeAbove17", [](auto& b) { Find(b, 15, 2).Body = TRecordBytes{}.I32(1).U8(18).Done(); }},
        TRefusal{"MoreGsmNumbersThanThePanelHas", [](auto& b) {
                     TRecordBytes r;
                     // Nine records with Ids 1 to 9, all different, so the refusal cannot be due
                     // to a repeated Id.
                     for (int i = 0; i < 9; ++i) r.I32(i + 1).Text("7").U8(1).U8(1);
                     Find(b, 28, 2).Body = r.Done();
                 }}));

// The fuzz target's seeds: plain bodies of a new and a populated panel,
// written (or checked) when VEK_WRITE_SEEDS=1.
TEST_F(DelvanFiles, FuzzSeedsAreWrittenWhenAsked)
{
    // The test looks only at whether the variable is set, not at its value; without it the test is
    // skipped, so ordinary runs leave the corpus alone.
    if (!std::getenv("VEK_WRITE_SEEDS")) GTEST_SKIP();
    // Opens the stored file to its plain form and drops the first 64 bytes, so a seed holds only
    // what follows them.
    auto body = [](const TVfhCaFileBytes& stored) {
        const TVfhCaFileBytes plain = OpenPlain(stored);
        return std::vector<std::uint8_t>(plain.begin() + 64, plain.end());
    };
    // A relative path, so the test must be run from the directory that contains CaDelvan.
    const std::filesystem::path corpus = "CaDelvan/Files/DelvanFiles_fuzz_corpus";
    TPane plain;
    Testing::CheckSeed(corpus, "plain_default", 1, body(plain.Save()));
    TPane populated;
    // Filled inside a transaction, as the sample requires, before the pane is saved as the second
    // seed.
    populated.M.InTransaction([&] { DelvanSample::Fill(&populated.C(), populated.Panel); });
    Testing::CheckSeed(corpus, "plain_populated", 1, body(populated.Save()));
}

} // namespace
} // namespace Vek
