// Tesolin configuration files: the blocks a file holds and their order, the
// device-settings versions, the code tables, the records a save and open
// keeps, and the files refused whole. The pane is not built yet: files go
// through the block registry's writer and reader on a pane-like store.
#include "CaTesolin/Files/Files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <utility>

#include "CaTesolin/TesolinSample.h"
#include "Native/Tesolin/Application/TesolinFixture.h"
#include "Testing/FuzzSeeds.h"
#include "Testing/PanelFileTesting.h"
#include "Testing/WirelessFileTesting.h"
#include "CaTesolin/Files/TesolinDump_test.h"

namespace Vek {
namespace {

using namespace PanelFileTesting;
using Testing::TTesolinModel;
using TesolinDump::Dump;

// A pane-like store with the file context the pane will give its files.
struct TModel : TTesolinModel {
    // Client and Panel belong to the base class, which is built before Context, so both already
    // point at live objects when they are dereferenced here.
    TModel() : Context(*Client, *Panel) {}
    TVfcStorageAbstractClient& C() { return *Client; }
    TVfhCaFileBytes Save()
    {
        TVfhCaFileBytes file;
        TVfhCaFileWriter::WriteToBytes(Context, file);
        return file;
    }
    // The reader is a temporary that lasts for this one call, and whatever it throws goes straight
    // to the caller. The refusal test depends on that to catch the format error. Open is called
    // outside Edit, with no transaction started here.
    void Open(const TVfhCaFileBytes& file) { TVfhCaFileReader(file).ReadInto(Context); }
    template <class F>
    void Edit(F&& f)
    {
        // The result of f is dropped and 0 is returned in its place, so an edit may be a lambda of
        // any return type. A failed ASSERT inside f only leaves f: the lambda here still returns
        // 0, and the test goes on after Edit.
        InTransaction([&] {
            f();
            return 0;
        });
    }
    TVfhCaFileModelContext Context;
};

class TesolinFiles : public ::testing::Test {
public:
    TesolinFiles()
    {
        // The framework builds a new fixture object for each test, so both registrations run again
        // for every test in the process and have to tolerate being repeated. The parameterised
        // fixtures below inherit them from here.
        RegisterTesolinModel();
        RegisterTesolinFileBlocks();
    }
};

TEST_F(TesolinFiles, AFileHoldsThe46BlocksNewestFirstAndInDependencyOrder)
{
    TModel model;
    const TVfhCaFileBytes file = model.Save();
    std::vector<std::pair<std::uint32_t, std::uint32_t>> written;
    for (const TBlock& b : Blocks(file)) written.emplace_back(b.Id, b.Version);
    // The count and the set comparison below work together. The expected set has 46 different
    // pairs, so 46 written entries that reduce to the same set also prove that no block was
    // written twice.
    ASSERT_EQ(written.size(), 46u);
    const std::set<std::pair<std::uint32_t, std::uint32_t>> expected = {
        {47, 1}, {57, 1}, {19, 1}, {18, 1}, {55, 1}, {56, 1}, {20, 1}, {46, 1}, {52, 1}, {58, 1},
        {61, 1}, {11, 1}, {12, 1}, {13, 1}, {14, 1}, {15, 1}, {16, 1}, {17, 1}, {28, 1}, {30, 1},
        {21, 1}, {21, 2}, {23, 1}, {22, 1}, {24, 1}, {25, 1}, {26, 1}, {54, 1}, {54, 2}, {54, 3},
        // The later versions that keep what the first ones lost.
        {28, 2}, {30, 2}, {21, 3}, {55, 2}, {56, 2},
        // The radio devices' own accounts and factory-settings marks.
        {47, 2}, {19, 2}, {20, 2}, {46, 2}, {52, 2}, {58, 2}, {61, 2},
        // Outputs the user deleted stay deleted.
        {13, 2},
        // The panel the configuration came from, and the image it came from.
        {63, 1}, {62, 1}, {62, 2}};
    EXPECT_EQ(std::set(written.begin(), written.end()), expected);
    // Gives the position of a block in the file. A pair that is not there gives written.size(),
    // which sorts after every real block, so the order checks below mean something only when the
    // set comparison above has passed.
    auto at = [&](std::uint32_t id, std::uint32_t version) {
        return std::find(written.begin(), written.end(), std::pair(id, version)) - written.begin();
    };
    EXPECT_LT(at(54, 3), at(54, 2));
    EXPECT_LT(at(54, 2), at(54, 1));
    EXPECT_LT(at(21, 2), at(21, 1));
    // GetDependencies gives a 64-bit mask in which bit n stands for block n; the highest Id, 63,
    // still fits. For every pair of positions the earlier block must not depend on the later one.
    // Versions of one block are compared too: 54/3 stands before 54/2, so the mask of 54 must not
    // contain bit 54.
    for (std::size_t i = 0; i < written.size(); ++i)
        for (std::size_t k = i + 1; k < written.size(); ++k)
            EXPECT_FALSE(TVfhCaFile::GetDependencies(written[i].first) & (std::uint64_t(1) << written[k].first))
                << written[i].first << " before " << written[k].first;

    // Version 1 of the settings is 184 bytes and 2 per character of its
    // strings; each later version one byte more.
    std::vector<TBlock> blocks = Blocks(file);
    const TVfhTesolin& p = *model.Panel;
    const TVfhTesolinCommunicatorGsm& g = *p.CommunicatorGsm;
    // Adds up the lengths of the eleven strings the settings hold. size() equals the number of
    // characters only while the defaults are ASCII; a default outside ASCII would upset the three
    // sizes expected below. With 10 characters in all they would be 204, 205 and 206 bytes.
    const std::size_t characters =
        p.RemoteUserCode.size() + g.ServerName1.size() + g.ServerName2.size() + g.Sim1->AccessPoint.size() +
        g.Sim1->Login.size() + g.Sim1->Password.size() + g.Sim2->AccessPoint.size() + g.Sim2->Login.size() +
        g.Sim2->Password.size() + p.FirmwareUpdateUrl.size() + g.CloudServerName.size();  // ASCII defaults
    EXPECT_EQ(Find(blocks, 54, 1).Body.size(), 184 + 2 * characters);
    EXPECT_EQ(Find(blocks, 54, 2).Body.size(), 185 + 2 * characters);
    EXPECT_EQ(Find(blocks, 54, 3).Body.size(), 186 + 2 * characters);
}

TEST_F(TesolinFiles, DeviceSettingsAreReadFromTheNewestVersionPresent)
{
    TModel source;
    // CodePage becomes 2 here so that the last part of the test, which sets 3 in its own panel,
    // can tell a kept value from one that was read.
    source.Edit([&] {
        source.Panel->CodePage = 2;
        source.Panel->InputTerminalResistanceType = 1;
        source.Panel->EventsDelivery->AlarmProtocol = 2;
        source.Panel->EventsDelivery->NonAlarmProtocol = 1;
        source.Panel->ArmGroupByCall = source.Group(1);
        source.Panel->TriggerOutputByCall = source.Output(2);
        source.Panel->ArmConfirmationOutput = nullptr;
        source.Panel->FirmwareUpdateUrl = "ftp://x:21/Прошивка";
        source.Panel->CommunicatorGsm->Sim2->Login = "user";
    });
    std::vector<TBlock> blocks = Blocks(source.Save());

    // "Bell 110" is byte 5 and "GSM DTMF" byte 4 (fields 27 and 28).
    const TVfhCaFileBytes& v1 = Find(blocks, 54, 1).Body;
    TModel all;
    all.Open(source.Save());
    EXPECT_EQ(all.Panel->CodePage, 2);
    EXPECT_EQ(all.Panel->InputTerminalResistanceType, 1);
    EXPECT_EQ(all.Panel->EventsDelivery->AlarmProtocol, 2);
    EXPECT_EQ(all.Panel->EventsDelivery->NonAlarmProtocol, 1);
    // The expected group is looked up in the opened model, not in the source: a reference is
    // stored as a number and must come back as the object with that number in the target's own
    // store.
    EXPECT_EQ(all.Panel->ArmGroupByCall, all.Group(1));
    EXPECT_EQ(all.Panel->TriggerOutputByCall, all.Output(2));
    EXPECT_EQ(all.Panel->ArmConfirmationOutput, nullptr);
    EXPECT_EQ(all.Panel->FirmwareUpdateUrl, "ftp://x:21/Прошивка");  // the port as typed
    EXPECT_EQ(all.Panel->CommunicatorGsm->Sim2->Login, "user");
    EXPECT_EQ(v1.end()[-4], 0);  // no confirmation output: Id 0
    // The protocols follow 26 fields of 82 bytes and the remote code's characters.
    const std::size_t protocols = 82 + 2 * source.Panel->RemoteUserCode.size();
    EXPECT_EQ(v1.at(protocols), 5);
    EXPECT_EQ(v1.at(protocols + 1), 4);
    // The same byte is changed in all three versions because the newest one present is read;
    // changing version 1 alone would leave the good value in version 3. The offset holds for each
    // of them. Code 1 is not in the protocol table and so reads as protocol 0, while the next byte
    // is untouched and still gives 1.
    for (std::uint32_t version : {1u, 2u, 3u}) Find(blocks, 54, version).Body.at(protocols) = 1;
    TModel oneReadsNone;
    oneReadsNone.Open(Seal(blocks, VfhTesolinFileTypeId));
    EXPECT_EQ(oneReadsNone.Panel->EventsDelivery->AlarmProtocol, 0);
    EXPECT_EQ(oneReadsNone.Panel->EventsDelivery->NonAlarmProtocol, 1);

    // A file with version 1 alone keeps what the panel had of the later fields.
    std::erase_if(blocks, [](const TBlock& b) { return b.Id == 54 && b.Version > 1; });
    // CodePage is not among the fields of version 1, so the 3 set beforehand must survive the
    // open. TriggerOutputByCall is among them, so it must arrive as output 2 even though the later
    // versions are gone.
    TModel onlyFirst;
    onlyFirst.Edit([&] { onlyFirst.Panel->CodePage = 3; });
    onlyFirst.Open(Seal(blocks, VfhTesolinFileTypeId));
    EXPECT_EQ(onlyFirst.Panel->CodePage, 3);
    EXPECT_EQ(onlyFirst.Panel->TriggerOutputByCall, onlyFirst.Output(2));
}

TEST_F(TesolinFiles, CodeTables)
{
    // Protocols: written 0/4/5, a value the list does not offer as 0; read
    // back, and any other byte as 0.
    EXPECT_EQ(kVfhTesolinProtocols.ToCode(0), 0);
    EXPECT_EQ(kVfhTesolinProtocols.ToCode(1), 4);
    EXPECT_EQ(kVfhTesolinProtocols.ToCode(2), 5);
    EXPECT_EQ(kVfhTesolinProtocols.ToCode(7), 0);
    EXPECT_EQ(kVfhTesolinProtocols.ToValue(4), 1);
    EXPECT_EQ(kVfhTesolinProtocols.ToValue(5), 2);
    for (int code : {1, 2, 3, 6, 255}) EXPECT_EQ(kVfhTesolinProtocols.ToValue(code), 0) << code;

    // Reactions: 13 -> 15, 14 -> 16, 15 -> 13; codes 14, 16, 17 read 14.
    for (int type = 0; type <= 15; ++type) {
        const std::uint8_t code = kVfhTesolinReactionTypes.ToCode(type);
        EXPECT_EQ(kVfhTesolinReactionTypes.ToValue(code), type) << type;
    }
    EXPECT_EQ(kVfhTesolinReactionTypes.ToCode(13), 15);
    EXPECT_EQ(kVfhTesolinReactionTypes.ToCode(14), 16);
    EXPECT_EQ(kVfhTesolinReactionTypes.ToCode(15), 13);
    // Three codes share one type, but only 16 is ever written for it. Codes 14 and 17 are accepted
    // on reading alone, so a file that holds either is saved again with 16.
    for (int code : {14, 16, 17}) EXPECT_EQ(kVfhTesolinReactionTypes.ToValue(code), 14) << code;
    // Unlike an unknown protocol, which falls back to 0, an unknown reaction code throws. The
    // ReactionCodePast17 case below needs this for its file to be refused.
    EXPECT_THROW(kVfhTesolinReactionTypes.ToValue(18), EVfhCaFileUnknownFormat);

    // Troubles 0..10 as 0,14,15,16,2,3,4,17,7,9,10 both ways; the other codes,
    // and those past 17, name none.
    const int troubles[] = {0, 14, 15, 16, 2, 3, 4, 17, 7, 9, 10};
    for (int type = 0; type <= 10; ++type) {
        EXPECT_EQ(kVfhTesolinTroubles.ToCode(type), troubles[type]);
        EXPECT_EQ(kVfhTesolinTroubles.ToValue(troubles[type]), type);
    }
    // The answer for an unknown code is -1 because 0 is itself a trouble, the one written as code
    // 0. A caller has to test for -1 before using the result as a type.
    for (int code : {1, 5, 6, 8, 11, 12, 13, 18, 200}) EXPECT_EQ(kVfhTesolinTroubles.ToValue(code), -1) << code;

    // Calls 0/2/3/4, anything else 0.
    for (int type = 0; type <= 3; ++type)
        EXPECT_EQ(kVfhPanelCallTypes.ToValue(kVfhPanelCallTypes.ToCode(type)), type);
    // Types 1, 2 and 3 are written as 2, 3 and 4, so code 1 is a gap between the used codes and
    // reads as 0, just like a code past the end.
    EXPECT_EQ(kVfhPanelCallTypes.ToValue(1), 0);
    EXPECT_EQ(kVfhPanelCallTypes.ToValue(9), 0);

    // Zone pairs: "Коридор" is (4, 2), (4, 0) is 12, (8, 3) is 20 both ways.
    EXPECT_EQ(kVfhPanelZonePairs.ToCode(15).Type, 4);
    EXPECT_EQ(kVfhPanelZonePairs.ToCode(15).SubCode, 2);
    // Both numbers are needed to find a zone type: the same 4 gives 15 with sub-code 2 and 12 with
    // sub-code 0.
    EXPECT_EQ(kVfhPanelZonePairs.FromCode(4, 2), 15);
    EXPECT_EQ(kVfhPanelZonePairs.FromCode(4, 0), 12);
    EXPECT_EQ(kVfhPanelZonePairs.ToCode(20).Type, 8);
    EXPECT_EQ(kVfhPanelZonePairs.ToCode(20).SubCode, 3);
    EXPECT_EQ(kVfhPanelZonePairs.FromCode(8, 3), 20);
}

// Edits of the model that a save and open must keep.
struct TEdit {
    // Name serves only as the label of the case in test output, while Apply makes the change. The
    // test calls Apply inside Edit, so an edit must not open a transaction of its own.
    const char* Name;
    std::function<void(TModel&)> Apply;
};
// The framework prints parameters through this operator; without it a failing case would be shown
// as the raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const TEdit& e) { return out << e.Name; }

class TesolinFileRoundTrip : public TesolinFiles, public ::testing::WithParamInterface<TEdit> {};

TEST_P(TesolinFileRoundTrip, SaveThenOpenGivesAnEqualModel)
{
    TModel source;
    source.Edit([&] { GetParam().Apply(source); });
    // The expected text is taken from the source itself, so a case lists no expected values. What
    // an edit sets is checked only as far as the dump shows it. The target starts as a new panel,
    // so anything the file fails to carry appears as a difference.
    const std::vector<std::string> expected = Dump(source.C());
    TModel target;
    target.Open(source.Save());
    EXPECT_EQ(Difference(expected, Dump(target.C())), "");
}

INSTANTIATE_TEST_SUITE_P(
    Models, TesolinFileRoundTrip,
    ::testing::Values(
        TEdit{"NewPanel", [](TModel&) {}},
        TEdit{"FullPanel", [](TModel& m) { TesolinSample::Fill(m.Client, m.Panel); }},
        TEdit{"UsersWithPhonesAndOutputLists",
              [](TModel& m) {
                  // Users 3 and 5 leave number 4 unused, so a reader that numbered users by their
                  // position in the file would be caught.
                  TVfhTesolinUser* u3 = TVfhTesolinUser::Create(m.Client, m.Panel, 3, "Третий");
                  u3->PhoneNumber->Number = "+79001234567";
                  u3->PhoneNumber->SmsArmAllowed = true;
                  u3->PhoneNumber->AlarmCallBreak = true;
                  u3->CardCode = "00AB12";
                  m.C().UpdateInstance(u3->PhoneNumber);
                  TVfhTesolinUser* u5 = TVfhTesolinUser::Create(m.Client, m.Panel, 5, "Пятый");
                  // Limited to output 1: kept by the second version.
                  u5->SetOutputsControlType(m.Client, 1);
                  u5->AllowRCOutputManagement = true;
                  m.C().AddInstance(std::make_unique<TVfhTesolinUserOutputControl>(u5, m.Output(1)));
                  m.C().UpdateInstance(u5);
              }},
        TEdit{"GroupsLinksZonesAndReactions",
              [](TModel& m) {
                  TVfhTesolinGroup* g2 = TVfhTesolinGroup::Create(m.Client, m.Panel, 2, "Склад");
                  // The link joins group 1 to the group created on the line before, so the order
                  // of these two statements matters. In the same way the reaction at the end of
                  // this edit needs zone 7 to exist already.
                  m.C().AddInstance(std::make_unique<TVfhTesolinGroupsLinkage>(m.Group(1), g2));
                  TVfhTesolinZone::Create(m.Client, g2, 7, 11, "Вход");
                  TVfhTesolinZone::Create(m.Client, g2, 8, 20, "Сбой");
                  // Type 14 is one of the types whose code differs from its number: it is written
                  // as 16 and must be read back as 14.
                  m.Output(1)->SetReactionType(m.Client, 14);
                  m.C().AddInstance(std::make_unique<TVfhTesolinOutputReactionZone>(m.Output(2), m.Zone(7)));
              }},
        TEdit{"RadioDevicesAndTheirLinks",
              [](TModel& m) {
                  auto* corvand = TVfhTesolinExpansion::Create<TVfhTesolinExpansionKeyboardCorvand>(m.Client, 2, m.Panel);
                  corvand->ButtonPanicEnabled = false;
                  corvand->Serial = "01:02:03:04:05:06";
                  corvand->SetGroupsAssignmentType(m.Client, 1);
                  // The assignment type set above goes together with this link object, which names
                  // the group. Both have to survive for the dumps to agree.
                  m.C().AddInstance(std::make_unique<TVfhTesolinExpansionKeyboardGroup>(corvand, m.Group(1)));
                  auto* wifi = TVfhTesolinExpansion::Create<TVfhTesolinExpansionQuilmet>(m.Client, 1, m.Panel);
                  wifi->AccessPointName = "Дом";
                  wifi->IPAddress = 0x0A000001;
                  TVfhTesolinExpansion::Create<TVfhTesolinExpansionTransmitterTavrik>(m.Client, 3, m.Panel);
                  auto* fob = TVfhTesolinExpansion::Create<TVfhTesolinExpansionPendant>(m.Client, 4, m.Panel, 131);
                  fob->Serial = "AA:BB:CC:00:11:22";
                  auto* sensor = TVfhTesolinExpansion::Create<TVfhTesolinExpansionSensorWireless>(m.Client, 5, m.Panel, 140);
                  sensor->Serial = "0A:0B:0C:0D:0E:0F";
                  m.C().UpdateInstance(sensor);
              }},
        // An output the user deleted is not made again by the later outputs
        // block.
        TEdit{"ADeletedOutput", [](TModel& m) { m.C().DeleteInstance(m.Output(3)); }},
        // The later radio-device blocks carry each device's own account and
        // factory-settings mark.
        TEdit{"RadioDevicesAccounts", [](TModel& m) {
                  auto* sensor = TVfhTesolinExpansion::Create<TVfhTesolinExpansionSensorWireless>(m.Client, 2, m.Panel, 140);
                  // 65533 is 0xFFFD and needs all 16 bits without a sign, so an account cut to one
                  // byte or read as signed would differ.
                  sensor->Account = 65533;
                  sensor->Default = false;
                  auto* corvand = TVfhTesolinExpansion::Create<TVfhTesolinExpansionKeyboardCorvand>(m.Client, 1, m.Panel);
                  // 4660 is 0x1234, whose two bytes differ: if they were swapped on reading, the
                  // account would come back as 13330.
                  corvand->Account = 4660;
                  auto* fob = TVfhTesolinExpansion::Create<TVfhTesolinExpansionPendant>(m.Client, 4, m.Panel, 131);
                  fob->Account = 1;
                  // The casts give the three pointers one common type, which a braced list in a
                  // range-based for needs.
                  for (TObject* o : {static_cast<TObject*>(sensor), static_cast<TObject*>(corvand), static_cast<TObject*>(fob)})
                      m.C().UpdateInstance(o);
              }}));

TEST_F(TesolinFiles, AUserLimitedToAnOutputKeepsItsLimitThroughTheSecondVersion)
{
    TModel source;
    source.Edit([&] {
        TVfhTesolinUser* u = TVfhTesolinUser::Create(source.Client, source.Panel, 6, "Ограниченный");
        u->SetOutputsControlType(source.Client, 1);
        source.C().AddInstance(std::make_unique<TVfhTesolinUserOutputControl>(u, source.Output(1)));
    });
    // The value is read back from the source instead of being assumed equal to the argument of the
    // setter. The check below that it is not 0 keeps the comparison from passing merely because
    // both users are unlimited.
    const std::uint8_t limited = source.User(6)->OutputsControlType;
    TModel target;
    target.Open(source.Save());
    EXPECT_EQ(target.User(6)->OutputsControlType, limited);
    EXPECT_NE(limited, 0);

    // A file of version 1 alone (an older writer's) still opens.
    std::vector<TBlock> blocks = Blocks(source.Save());
    // Versions 2 and 3 both go, which leaves the users in version 1 only. The test then asks for
    // the user and its name and makes no demand about the limit, which the later versions carry.
    std::erase_if(blocks, [](const TBlock& b) { return b.Id == 21 && b.Version >= 2; });
    TModel older;
    older.Open(Seal(blocks, VfhTesolinFileTypeId));
    ASSERT_NE(older.User(6), nullptr);
    EXPECT_EQ(older.User(6)->Name, "Ограниченный");
}

TEST_F(TesolinFiles, KeyFobButtonsKeepTheirTargets)
{
    TModel source;
    source.Edit([&] {
        TVfhTesolinGroup::Create(source.Client, source.Panel, 2, "Второй");
        TVfhTesolinExpansion::Create<TVfhTesolinExpansionPendant>(source.Client, 1, source.Panel, 131);
    });
    std::vector<TBlock> blocks = Blocks(source.Save());
    // Fob 1: button 3 cancels the alarm of group 2, button 4 has action 200.
    Find(blocks, 18, 1).Body = TRecord{}.I32(1).I32(3).U8(9).I32(2).I32(1).I32(4).U8(200).I32(1).Done();
    TModel target;
    target.Open(Seal(blocks, VfhTesolinFileTypeId));
    auto* fob = target.All<TVfhTesolinExpansionPendant>().at(0);
    auto* b3 = target.Item<TVfhTesolinExpansionPendantButton>(fob, 3);
    auto* b4 = target.Item<TVfhTesolinExpansionPendantButton>(fob, 4);
    EXPECT_EQ(b3->Action, 9);
    EXPECT_EQ(b3->ActionSource, target.Group(2));
    EXPECT_EQ(b4->Action, 0);
}

struct TRefusal {
    const char* Name;
    // Damages the list of blocks in place. Seal runs afterwards, so the fault lies in the contents
    // of a block and not in the wrapping of the file.
    std::function<void(std::vector<TBlock>&)> Break;
};
std::ostream& operator<<(std::ostream& out, const TRefusal& r) { return out << r.Name; }

class TesolinFileRefusal : public TesolinFiles, public ::testing::WithParamInterface<TRefusal> {};

TEST_P(TesolinFileRefusal, TheFileIsRefusedAndTheStoreKept)
{
    TModel source;
    source.Edit([&] {
        // The keypad and the sensor are there for the cases that overwrite single bytes of blocks
        // 46 and 20. On a panel without them those bodies would have no record to change.
        TVfhTesolinExpansion::Create<TVfhTesolinExpansionKeyboardMildrew>(source.Client, 1, source.Panel);
        TVfhTesolinExpansion::Create<TVfhTesolinExpansionSensorWireless>(source.Client, 1, source.Panel, 140);
    });
    std::vector<TBlock> blocks = Blocks(source.Save());
    GetParam().Break(blocks);

    TModel target;
    target.Edit([&] {
        // Gives the store a value that a new panel does not have. A refusal that put the store
        // back to its defaults, instead of leaving it alone, would then show in the comparison at
        // the end.
        target.Zone(1)->Name = "Правка";
        target.C().UpdateInstance(target.Zone(1));
    });
    const std::vector<std::string> before = Dump(target.C());
    // Only the format error is caught; another exception type would leave the test and fail it.
    // ADD_FAILURE does not end the test, so the stores are compared even when the file was wrongly
    // opened.
    try {
        target.Open(Seal(blocks, VfhTesolinFileTypeId));
        ADD_FAILURE() << "opened";
    } catch (const EVfhCaFileUnknownFormat& e) {
        EXPECT_STREQ(e.what(), "Неизвестный формат файла");
    }
    EXPECT_EQ(Difference(before, Dump(target.C())), "");
}

TVfhCaFileBytes ZoneRecord(std::int32_t id, std::int32_t group, std::uint8_t a, std::uint8_t b)
{
    // The last two bytes are the zone's type and sub-code pair. Cases that are about the group or
    // the zone number pass (2, 0), and the case about the pair passes (19, 0), so that each file
    // has one fault.
    return TRecord{}.I32(id).Text("Z").I32(group).U8(a).U8(b).Done();
}
TVfhCaFileBytes UserRecord(std::int32_t id)
{
    TRecord r;
    r.I32(id).Text("U").U8(0).Text("1234").Fill(9, 0).U8(0).Text("");
    return r.Done();
}

INSTANTIATE_TEST_SUITE_P(
    Faults, TesolinFileRefusal,
    ::testing::Values(
        TRefusal{"ZoneOfAMissingGroup", [](auto& b) { Find(b, 24, 1).Body = ZoneRecord(1, 9, 2, 0); }},
        TRefusal{"ZonePairNamingNoType", [](auto& b) { Find(b, 24, 1).Body = ZoneRecord(1, 1, 19, 0); }},
        TRefusal{"ZonePastThePanel", [](auto& b) { Find(b, 24, 1).Body = ZoneRecord(100, 1, 2, 0); }},
        TRefusal{"CommonParametersOfAMissingZone",
                 [](auto& b) { Find(b, 26, 1).Body = TRecord{}.I32(98).U8(0).U8(0).U8(0).Done(); }},
        TRefusal{"ArmParametersOfACommonZone",
                 [](auto& b) { Find(b, 25, 1).Body = TRecord{}.I32(1).Fill(6, 0).Done(); }},
        TRefusal{"ParametersOfNoOutput",
                 [](auto& b) { Find(b, 14, 1).Body = TRecord{}.I32(30).Fill(8, 0).Fill(4, 0).Done(); }},
        TRefusal{"ReactionCodePast17",
                 [](auto& b) {
                     // Block 13 is written in versions 1 and 2. Both get the bad record, so the
                     // case does not depend on which one is read. 18 is the first code past the
                     // table, and the output number 1 is a valid one.
                     for (TBlock* outputs : Versions(b, 13))
                         outputs->Body = TRecord{}.I32(1).U8(18).U8(0).U8(0).U8(0).Text("").Done();
                 }},
        TRefusal{"OutputPastThePanel",
                 [](auto& b) {
                     for (TBlock* outputs : Versions(b, 13))
                         outputs->Body = TRecord{}.I32(36).U8(0).U8(0).U8(0).U8(0).Text("").Done();
                 }},
        TRefusal{"UserPastTheSystemUser",
                 [](auto& b) {
                     // Version 3 is removed so that version 2, which receives the bad record, is
                     // the newest one left. With version 3 in place the file would still hold a
                     // sound list of users.
                     b = Without(b, {{21, 3}});
                     Find(b, 21, 2).Body = UserRecord(105);
                 }},
        TRefusal{"KeypadPastItsPlaces",
                 [](auto& b) {
                     // The type code fills bytes 0 and 1, so the Id starts at byte 2. The source's
                     // keypad is number 1, and this turns it into 17.
                     for (TBlock* keypads : Versions(b, 46)) keypads->Body[2] = 17;  // the Id after the type code
                 }},
        TRefusal{"SensorOfAnotherKindsType",
                 [](auto& b) {
                     for (TBlock* sensors : Versions(b, 20)) sensors->Body[0] = 146;  // a keypad's type code
                 }},
        TRefusal{"ShortBlock", [](auto& b) { Find(b, 54, 3).Body.resize(20); }},
        // A group's number is its place in the image: 40 has none, and one
        // place cannot hold two groups.
        TRefusal{"GroupPastThePanel",
                 [](auto& b) {
                     // The first record is valid and the second is not, so the refusal comes after
                     // a good group has been seen, and the store must still end up unchanged.
                     Find(b, 11, 1).Body =
                         TRecord{}.I32(1).Text("A").Fill(26, 0).I32(40).Text("B").Fill(26, 0).Done();
                 }},
        TRefusal{"OneGroupTwice",
                 [](auto& b) {
                     // Each record would be accepted alone; the fault is the repeated number 1,
                     // even though the names differ.
                     Find(b, 11, 1).Body =
                         TRecord{}.I32(1).Text("A").Fill(26, 0).I32(1).Text("B").Fill(26, 0).Done();
                 }}));

// The fuzz target's seeds: plain bodies of a new and a populated panel,
// written (or checked) when VEK_WRITE_SEEDS=1.
TEST_F(TesolinFiles, AnSmsUsersCodeThePanelCannotHoldOpensWithAMessage)
{
    ExpectAnSmsUsersCodeThePanelCannotHoldOpensWithAMessage<TModel>();
}

TEST_F(TesolinFiles, RenumberedUsersSaveAndKeepTheirPhoneNumbers)
{
    ExpectRenumberedUsersKeepTheirPhones<TVfhTesolinTraits, TModel>(VfhTesolinFileTypeId, {21, 3});
}

// Numbers set in place 2 alone come back in place 2 (the later versions
// carry each number's Id); a file of the first versions alone numbers them
// from 1, as it always has.
TEST_F(TesolinFiles, PhoneNumbersKeepTheirPlaces)
{
    using TLists = TSecondNumbers<TVfhTesolinPhoneNumberGsm, TVfhTesolinPhoneNumberCallback>;
    TModel source;
    source.Edit([&] { TLists::Make(source.C(), source.Panel); });
    // Confirms that the source really holds its numbers in place 2 only. Without this the
    // comparisons below could pass or fail for the wrong reason, so the test stops here.
    ASSERT_EQ(TLists::Places(source.C(), source.Panel), TLists::AllAt(2));
    const std::vector<TBlock> blocks = Blocks(source.Save());
    TModel target;
    target.Open(Seal(blocks, VfhTesolinFileTypeId));
    EXPECT_EQ(TLists::Places(target.C(), target.Panel), TLists::AllAt(2));
    TModel older;
    // Without the second versions of blocks 28 and 30 the place is not in the file, so the same
    // numbers that were in place 2 come back in place 1.
    older.Open(Seal(Without(blocks, {{28, 2}, {30, 2}}), VfhTesolinFileTypeId));
    EXPECT_EQ(TLists::Places(older.C(), older.Panel), TLists::AllAt(1));
}

// Every zone's input and every output's relay come back as they were: a
// sensor's last input, a zone without input, an output without relay. A file
// of the first versions alone reads as it always has.
TEST_F(TesolinFiles, ZonesAndOutputsKeepTheItemsTheyAreBoundTo)
{
    TModel source;
    TVfhNativeDeviceItemInput* last = nullptr;
    source.Edit([&] {
        auto* sensor =
            TVfhTesolinExpansion::Create<TVfhTesolinExpansionSensorWireless>(source.Client, 5, source.Panel, 140);
        sensor->Serial = "0A:0B:0C:0D:0E:0F";
        source.C().UpdateInstance(sensor);
        // Picks the sensor's input with the highest Id: of inputs 1, 2 and 3 it would keep 3.
        // Inputs of other devices are passed over by the comparison with sensor.
        for (auto* input : All<TVfhNativeDeviceItemInput>(source.C()))
            if (input->Device == sensor && (!last || input->Id > last->Id)) last = input;
        ASSERT_NE(last, nullptr);
        source.Zone(2)->SetInput(source.Client, last);
        source.Zone(3)->SetInput(source.Client, nullptr);
        source.Output(1)->SetRelay(source.Client, nullptr);
    });
    // Repeats the check made inside the edit, because an ASSERT there leaves only the lambda. Here
    // it ends the test before last is dereferenced.
    ASSERT_NE(last, nullptr);
    // last points into the source's store, so only its number can be compared with what the target
    // holds.
    const std::int32_t lastId = last->Id;
    const std::vector<TBlock> blocks = Blocks(source.Save());

    TModel target;
    target.Open(Seal(blocks, VfhTesolinFileTypeId));
    TVfhNativeDeviceItemInput* input = target.Zone(2)->Input;
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->Id, lastId);
    ASSERT_NE(input->Device, nullptr);
    // An input's Id says only which input of a device it is, so the device has to be checked as
    // well: it must be number 5, the sensor created above.
    EXPECT_EQ(static_cast<TVfhTesolinExpansion*>(input->Device)->Id, 5);
    EXPECT_EQ(target.Zone(3)->Input, nullptr);
    EXPECT_EQ(target.Output(1)->Relay, nullptr);

    TModel older;
    older.Open(Seal(Without(blocks, {{55, 2}, {56, 2}}), VfhTesolinFileTypeId));
    // Zone 3 was saved without an input, yet it has one after this open: the first version alone
    // does not carry the missing input over to the opened panel.
    EXPECT_NE(older.Zone(3)->Input, nullptr);
}

TEST_F(TesolinFiles, FuzzSeedsAreWrittenWhenAsked)
{
    // Only the presence of the variable is tested, not its value, and GTEST_SKIP leaves the test
    // at once.
    if (!std::getenv("VEK_WRITE_SEEDS")) GTEST_SKIP();
    auto body = [](const TVfhCaFileBytes& stored) {
        const TVfhCaFileBytes plain = OpenPlain(stored);
        // Drops the first 64 bytes of the opened file and keeps the rest as the seed, so the file
        // must be at least that long.
        return std::vector<std::uint8_t>(plain.begin() + 64, plain.end());
    };
    // The path is relative, so the result depends on the directory the test is started from.
    const std::filesystem::path corpus = "CaTesolin/Files/TesolinFiles_fuzz_corpus";
    TModel plain;
    Testing::CheckSeed(corpus, "plain_default", 1, body(plain.Save()));
    TModel populated;
    populated.Edit([&] { TesolinSample::Fill(populated.Client, populated.Panel); });
    Testing::CheckSeed(corpus, "plain_populated", 1, body(populated.Save()));
}

} // namespace
} // namespace Vek
