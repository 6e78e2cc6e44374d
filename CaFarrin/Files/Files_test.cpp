// Farrin configuration files through the pane's save and open (validation on):
// the blocks a file holds and their order, model -> file -> model round trips,
// the code tables, and the files refused whole.
#include "CaFarrin/Files/Files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>

#include "CaFarrin/FarrinImageFixture.h"
#include "CaFarrin/Presentation/Pane.h"
#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Presentation/Dialogs.h"
#include "CaFarrin/Presentation/FarrinPaneFixture_test.h"
#include "Testing/FuzzSeeds.h"
#include "Testing/PanelFileTesting.h"

namespace Vek::Testing {
namespace {

using namespace PanelFileTesting;

// Dump passes these classes to TDump, so the round-trip comparison depends on this list. The two
// concrete zone attribute classes, Arm and Common, are listed here, while their base is in kOwned.
const ClassInfo* const kDumped[] = {
    &TVfhFarrin::StaticClassInfo(),
    &TVfhFarrinGroup::StaticClassInfo(),
    &TVfhFarrinGsm::StaticClassInfo(),
    &TVfhFarrinGprs::StaticClassInfo(),
    &TVfhFarrinOutput::StaticClassInfo(),
    &TVfhFarrinOutputReactionTrouble::StaticClassInfo(),
    &TVfhFarrinOutputReactionZone::StaticClassInfo(),
    &TVfhFarrinPhoneNumberCallback::StaticClassInfo(),
    &TVfhFarrinPhoneNumberGsm::StaticClassInfo(),
    &TVfhFarrinPhoneNumberSms::StaticClassInfo(),
    &TVfhFarrinUser::StaticClassInfo(),
    &TVfhFarrinUserOutputControl::StaticClassInfo(),
    &TVfhFarrinZone::StaticClassInfo(),
    &TVfhFarrinZoneAttributesArm::StaticClassInfo(),
    &TVfhFarrinZoneAttributesCommon::StaticClassInfo(),
};
// The base class of a zone's Attributes object. Dump passes it to TDump a second time by name,
// next to TVfhFarrin.
const ClassInfo* const kOwned[] = {&TVfhFarrinZoneAttributes::StaticClassInfo()};


// Pane holds the panel being edited and Opened the one read back from a file. A test usually
// changes the model in Edit, takes the bytes from Saved, hands them to Open, and then checks the
// opened pane or compares the two dumps.
class FarrinFiles : public FarrinPaneFixture {
protected:
    // Looked up through Pane on each call, so it follows when a test replaces Pane. A reference
    // kept across such a change would still point into the old pane's store.
    TVfcStorageAbstractClient& Client() { return Pane->Client(); }
    template <class F>
    decltype(auto) Edit(F&& f)
    {
        // Runs the callable in one transaction on the edited pane's store and passes its result
        // through unchanged, by reference or by value.
        return VfcInTransaction(Client(), std::forward<F>(f));
    }
    // Adds a phone number of class T in place id and hands its ownership to the store, so the
    // pointer returned is a plain borrow. Callers run it inside Edit.
    template <class T>
    T* Number(std::int32_t id, std::string text)
    {
        T* made = Client().AddInstance(std::make_unique<T>(&Client(), Device(), id));
        // The defaults go in before the text, so that they cannot overwrite the number just given.
        made->InitializeDefaults(&Client());
        made->Number = std::move(text);
        return made;
    }

    // What the pane's save writes (the pane saves only once modified).
    TVfhCaFileBytes Saved()
    {
        // Calls the file writer directly on the store and device, so even an untouched new
        // configuration yields bytes, which the "new" round trip and the block list test need.
        TVfhCaFileModelContext context(Client(), *Device());
        TVfcByteDynArray bytes;
        TVfhCaFileWriter::WriteToBytes(context, bytes);
        return TVfhCaFileBytes(bytes.begin(), bytes.end());
    }
    // Opened as the workbench opens a file: a new pane of the file's type.
    TVfhSoCaDevicePane& Open(const TVfhCaFileBytes& file)
    {
        // Opened holds one pane at a time, so finish with the reference from one call before
        // making the next. The pane is created in a transaction on Server, not on the edited
        // pane's store.
        Opened = VfcInTransaction(Server,
                                  [&] { return TVfhSoCaDevicePane::OpenByContent(Root(), file, "c.dlc", false); });
        // The kind of pane must come out of the file's content, since the call names no Farrin
        // class.
        EXPECT_NE(dynamic_cast<TVfhSoCaFarrinPane*>(Opened.get()), nullptr);
        return *Opened;
    }
    // Turns a pane's model into lines of text, so that two separate stores can be compared by
    // content rather than by object identity. Static, because it serves the edited and the opened
    // pane alike.
    static std::vector<std::string> Dump(TVfhSoCaDevicePane& pane)
    {
        return TDump(pane.Client(), kDumped, kOwned, TVfhFarrin::StaticClassInfo(),
                     TVfhFarrinZoneAttributes::StaticClassInfo())
            .Lines();
    }
};

// Checks the id and version pairs written for a new panel, their order against the declared
// dependencies, and a few bytes of the first settings block.
TEST_F(FarrinFiles, ANewConfigurationIsSavedAsItsBlocksInTheirOrder)
{
    const std::vector<TBlock> blocks = Blocks(Saved());
    std::set<std::pair<std::uint32_t, std::uint32_t>> pairs;
    for (const TBlock& b : blocks) pairs.insert({b.Id, b.Version});
    // The count and the set work together: a block written twice would vanish in the set but raise
    // the count to 30.
    EXPECT_EQ(blocks.size(), 29u);
    EXPECT_EQ(pairs, (std::set<std::pair<std::uint32_t, std::uint32_t>>{
                         {27, 1}, {27, 2}, {27, 3}, {11, 1}, {4, 1},  {4, 2},  {24, 1}, {25, 1},
                         {26, 1}, {13, 1}, {14, 1}, {15, 1}, {15, 2}, {17, 1}, {21, 1}, {21, 2},
                         {21, 3}, {22, 1}, {28, 1}, {30, 1}, {31, 1}, {31, 2}, {28, 2}, {30, 2}, {31, 3}, {13, 2},
                         {63, 1}, {62, 1}, {62, 2}}));
    // Each after every block of the ids it depends on.
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        for (std::size_t j = i + 1; j < blocks.size(); ++j) {
            // The dependencies are a bit mask indexed by block id. The shift binds tighter than
            // the and, so this takes the bit of the later block's id; a set bit means block i was
            // written ahead of something it needs.
            const bool dependsOnLater = TVfhCaFile::GetDependencies(blocks[i].Id) >> blocks[j].Id & 1;
            EXPECT_FALSE(dependsOnLater) << blocks[i].Id << " before " << blocks[j].Id;
        }
    }
    std::vector<std::uint8_t> settings;
    for (const TBlock& b : blocks) {
        if (b.Id == 4) {
            EXPECT_TRUE(b.Body.empty()) << "no keypad";
        }
        // Kept for the byte search below, which looks at version 1 of the settings alone.
        if (b.Id == 27 && b.Version == 1) settings = b.Body;
    }
    // The ports as int32, then the GPRS test period, then the wait in milliseconds.
    const std::uint8_t ports[] = {0xDC, 0xD6, 0x00, 0x00, 0xDC, 0xD6, 0x00, 0x00};
    // Both ports are 55004, which is 0xD6DC and so DC D6 00 00 in little-endian order. Searching
    // for the pair finds the spot without fixing the lengths of the texts stored before it.
    auto at = std::search(settings.begin(), settings.end(), std::begin(ports), std::end(ports));
    // Has to stop the test: the offsets below would run past the end of the body if the ports were
    // not found.
    ASSERT_NE(at, settings.end());
    // Skips 8 bytes of ports and 8 of test period. The four bytes 10 27 00 00 are 0x2710, a wait
    // of 10000 ms, or ten seconds.
    EXPECT_EQ(TVfhCaFileBytes(at + 16, at + 20), (TVfhCaFileBytes{0x10, 0x27, 0x00, 0x00}));
}

// Checks the tables between model values and file codes in both directions, including codes with
// no value, and then the kinds given to the users in a saved file.
TEST_F(FarrinFiles, CodeTablesGiveEachValueBack)
{
    // Writing is many to one: types 3, 17, 18 and 22 share the pair (0, 0) with type 16, so they
    // read back as 16. ReadsAs is therefore kept apart from Type.
    const struct {
        std::uint8_t Type;
        TVfhFarrinZonePair Pair;
        std::int32_t ReadsAs;
    } zones[] = {{15, {4, 2}, 15}, {20, {8, 3}, 20}, {16, {0, 0}, 16}, {12, {4, 0}, 12}, {0, {2, 0}, 0},
                 {3, {0, 0}, 16},  {17, {0, 0}, 16}, {18, {0, 0}, 16}, {22, {0, 0}, 16}, {19, {15, 0}, 19}};
    for (const auto& z : zones) {
        const TVfhFarrinZonePair pair = VfhFarrinZoneTypeToPair(z.Type);
        EXPECT_EQ(pair.Row, z.Pair.Row) << int(z.Type);
        EXPECT_EQ(pair.Column, z.Pair.Column) << int(z.Type);
        EXPECT_EQ(VfhFarrinZoneTypeFromPair(pair.Row, pair.Column), z.ReadsAs) << int(z.Type);
    }
    // Reading accepts more pairs than writing makes: type 12 is written as (4, 0), yet (4, 1)
    // reads as 12 too.
    EXPECT_EQ(VfhFarrinZoneTypeFromPair(4, 1), 12);
    // 0x82 without its top bit is 2, which gives the pair (4, 2) of type 15.
    EXPECT_EQ(VfhFarrinZoneTypeFromPair(4, 0x82), 15) << "the column on its low 7 bits";
    EXPECT_EQ(VfhFarrinZoneTypeFromPair(2, 1), 0) << "Cordane's row 2 differs";
    // A pair without a type gives -1, even in a row that is in use: (8, 3) is type 20, but (8, 0)
    // is nothing.
    EXPECT_EQ(VfhFarrinZoneTypeFromPair(5, 0), -1);
    EXPECT_EQ(VfhFarrinZoneTypeFromPair(8, 0), -1);
    EXPECT_EQ(VfhFarrinZoneTypeFromPair(20, 0), -1);
    EXPECT_EQ(VfhFarrinZoneTypeFromPair(1, 4), -1);

    // The index is the model's value and the entry its file code, so value 2 is written as 8 and 8
    // must read back as 2. The trouble and call type tables below are laid out the same way.
    const std::uint8_t reactions[] = {4, 7, 8, 13, 14};
    for (std::uint8_t t = 0; t < 5; ++t) {
        EXPECT_EQ(kVfhFarrinReactionCodes.ToCode(t), reactions[t]);
        EXPECT_EQ(kVfhFarrinReactionCodes.ToValue(reactions[t]), t);
    }
    EXPECT_EQ(kVfhFarrinReactionCodes.ToValue(5), -1);
    EXPECT_EQ(kVfhFarrinReactionCodes.ToValue(18), -1);
    // Zero is a real code here, standing for value 5, so an unknown code has to be told by -1 and
    // not by 0.
    const std::uint8_t troubles[] = {2, 3, 4, 5, 6, 0, 1, 9};
    for (std::uint8_t t = 0; t < 8; ++t) {
        EXPECT_EQ(kVfhFarrinTroubleCodes.ToCode(t), troubles[t]);
        EXPECT_EQ(kVfhFarrinTroubleCodes.ToValue(troubles[t]), t);
    }
    for (std::uint8_t code : {7, 8, 10, 200}) EXPECT_EQ(kVfhFarrinTroubleCodes.ToValue(code), -1) << int(code);
    const std::uint8_t calls[] = {0, 2, 3, 4};
    for (std::uint8_t t = 0; t < 4; ++t) {
        EXPECT_EQ(kVfhFarrinCallTypeCodes.ToCode(t), calls[t]);
        EXPECT_EQ(kVfhFarrinCallTypeCodes.ToValue(calls[t]), t);
    }
    // Code 1 is never written for a call type, but it reads as value 0 instead of being refused
    // with -1 as in the other two tables.
    EXPECT_EQ(kVfhFarrinCallTypeCodes.ToValue(1), 0);

    // The user kinds: 1 the administrator, 2 the engineer, 0 the others;
    // a record holds its number, its kind, its code (a count of UTF-16
    // units and the units), the rights and lists.
    for (const TBlock& b : Blocks(Saved()))
        if (b.Id == 21 && b.Version == 1) {
            std::map<std::uint32_t, int> kinds;
            // Nine bytes must remain before the length can be read: four of number, one of kind
            // and four of count. The walk relies on twelve fixed bytes after the code, so a record
            // with an empty code takes 21 bytes and one with six characters 33.
            for (std::size_t at = 0; at + 9 <= b.Body.size();) {
                kinds[Le32(&b.Body[at])] = b.Body[at + 4];
                at += 4 + 1 + 4 + 2 * Le32(&b.Body[at + 5]) + 7 + 3 + 1 + 1;
            }
            std::map<std::uint32_t, int> expected;
            // Users 1 to 8 are of kind 0, user 9 of kind 1 and user 10 of kind 2. Comparing whole
            // maps also catches a walk that lost its step, since that would produce stray numbers.
            for (std::uint32_t id = 1; id <= 10; ++id) expected[id] = id == 9 ? 1 : id == 10 ? 2 : 0;
            EXPECT_EQ(kinds, expected);
        }
}

// Runs each named edit on a new pane, saves it, opens the bytes and requires both models to dump
// alike. To cover a new field or list, add a case that moves it off its default; otherwise a lost
// value would look the same as a kept one.
TEST_F(FarrinFiles, SaveThenOpenGivesTheSameModel)
{
    using TEdit = std::function<void()>;
    // The edits capture the fixture and look up Pane when they run, not when this table is built.
    // That lets the loop below put in a new pane before each one.
    const std::pair<const char*, TEdit> cases[] = {
        {"new", [] {}},
        {"settings",
         [&] {
             TVfhFarrin& d = *Device();
             d.Account = 4321;
             d.FullExitTimeout = d.SystemEventCounterEnabled = d.ButtonPanicEnabled = false;
             d.RestoreEventsOnAlarmCancelEnabled = d.FireCommunicator = d.CommunicatorMode = true;
             d.InputTerminalResistanceType = d.ArmConfirmationType = d.TestAlarmConfirmationType = 1;
             d.InputSensivity = d.ZonesNumbering = 1;
             d.EventOverflowCounter = 42;
             d.SystemEventCounterResetTime = MakeDuration(100, TVfcDurationUnits::Minutes);
             d.AlarmEventCounterResetTime = MakeDuration(7, TVfcDurationUnits::Minutes);
             d.TestAlarmTimeout = Sec(200);
             d.PowerControl = d.KeyboardRegistered = d.CardReaderEnabled = true;
             d.Gsm->SmsAccessCode = "123456";
             d.Gsm->AlarmProtocol = 3;
             d.Gsm->NonAlarmProtocol = 2;
             d.Gsm->TestPeriod = MakeDuration(90, TVfcDurationUnits::Minutes);
             d.Gsm->SmsAccessEnabled = true;
             d.Gprs->AccessPoint = "internet.apn";
             // Cyrillic text, so that a login outside ASCII has to survive the file as well.
             d.Gprs->Login = "логин";
             d.Gprs->Password = "secret";
             // The two ports are the ends of the usual range, 1 and 65535.
             d.Gprs->Port = 1;
             d.Gprs->ServerPort = 65535;
             d.Gprs->TestPeriod = Sec(250);
             d.Gprs->WaitTimeout = Sec(30);
             d.Gprs->ServerName1 = "a.example";
             d.Gprs->ServerName2 = "b.example";
             d.Gprs->PacketsAttribute = true;
             // Four different bytes, so a change of byte order would show; the negative address
             // after it does the same for the sign.
             d.Gprs->ServerAddress1 = 0x04030201;
             d.Gprs->ServerAddress2 = -2;
             d.Group->EntranceTimeout = Sec(45);
             d.Group->ExitTimeout = Sec(0);
             // Plain field assignments are reported object by object, so the device and its three
             // parts each need their own update. The casts give the list a single element type.
             for (TObject* o : {static_cast<TObject*>(&d), static_cast<TObject*>(d.Gsm),
                                static_cast<TObject*>(d.Gprs), static_cast<TObject*>(d.Group)})
                 Client().UpdateInstance(o);
         }},
        {"zones of each offered type",
         [&] {
             // The slave module is registered before zones 4 to 6 are created, an order kept
             // wherever this file adds them.
             Device()->SetSlaveModuleRegistered(&Client(), true);
             for (std::int32_t id = 4; id <= 6; ++id) TVfhFarrinZone::Create(&Client(), Device(), id, 12);
             std::size_t i = 0;
             for (std::uint8_t type : VfhFarrin::OfferedZoneTypes()) {
                 auto* zone = ById<TVfhFarrinZone>(*Pane, std::int32_t(i % 6 + 1));
                 // The counter gives the offered type at index 0 to zone 1 and the one at index 5
                 // to zone 6; a seventh type ends the loop before it is set.
                 if (i++ >= 6) break;
                 zone->SetZoneType(&Client(), type);
             }
             // The class of Attributes goes with the zone's type, so the pointer is taken after
             // the types are set. The cast holds as long as the first offered type gives zone 1
             // common attributes.
             auto* common = static_cast<TVfhFarrinZoneAttributesCommon*>(ById<TVfhFarrinZone>(*Pane, 1)->Attributes);
             common->AllowZoneBypass = true;
             Client().UpdateInstance(common);
         }},
        {"more zone types",
         [&] {
             // Entry id - 1 goes to zone id: zone 1 gets 11 and zone 6 gets 16. Type 11 in first
             // place is what makes the cast to the arm attributes below valid.
             const std::uint8_t types[] = {11, 13, 15, 20, 21, 16};
             Device()->SetSlaveModuleRegistered(&Client(), true);
             for (std::int32_t id = 4; id <= 6; ++id) TVfhFarrinZone::Create(&Client(), Device(), id, 12);
             for (std::int32_t id = 1; id <= 6; ++id)
                 ById<TVfhFarrinZone>(*Pane, id)->SetZoneType(&Client(), types[id - 1]);
             auto* arm = static_cast<TVfhFarrinZoneAttributesArm*>(ById<TVfhFarrinZone>(*Pane, 1)->Attributes);
             arm->ArmSignalType = 1;
             Client().UpdateInstance(arm);
         }},
        {"outputs with lists",
         [&] {
             auto* zones = ById<TVfhFarrinOutput>(*Pane, 2);
             // The kind of list is set first and its entries are added afterwards, as in the other
             // list edits here.
             zones->SetReactionZonesType(&Client(), vfhListAllButListed);
             Client().AddInstance(std::make_unique<TVfhFarrinOutputReactionZone>(zones, ById<TVfhFarrinZone>(*Pane, 3)));
             zones->ReactionGroupType = false;
             zones->Duration = Sec(120);
             zones->SignalType = 1;
             zones->Inversed = true;
             auto* troubles = ById<TVfhFarrinOutput>(*Pane, 3);
             troubles->SetReactionTroublesType(&Client(), vfhListOnlyListed);
             // By the trouble table, these values have the codes 2, 0 and 9, so the list includes
             // the value whose code is zero.
             for (std::uint8_t t : {0, 5, 7})
                 Client().AddInstance(std::make_unique<TVfhFarrinOutputReactionTrouble>(troubles, t));
             // Output 1 is missing from the updates below because it is changed through its setter
             // alone, which is given the store.
             ById<TVfhFarrinOutput>(*Pane, 1)->SetReactionType(&Client(), 4);
             for (TObject* o : {static_cast<TObject*>(zones), static_cast<TObject*>(troubles)})
                 Client().UpdateInstance(o);
         }},
        // The parameters block leaves the beacons out: the later outputs
        // block carries their timing, inversion and signal.
        {"a beacon's timing",
         [&] {
             auto* beacon = ById<TVfhFarrinOutput>(*Pane, 1);
             beacon->SetReactionType(&Client(), VfhFarrin::ReactionBeacon);
             beacon->Duration = Sec(208);
             beacon->Inversed = true;
             beacon->SignalType = 1;
             Client().UpdateInstance(beacon);
         }},
        {"users 1-10 with rights and lists",
         [&] {
             for (std::int32_t id = 1; id <= 8; ++id) {
                 auto* user = ById<TVfhFarrinUser>(*Pane, id);
                 // Every user gets a different code, from 300005 for user 1 to 300040 for user 8,
                 // so codes swapped between users would show.
                 user->Code = std::to_string(300000 + 5 * id);
                 user->AllowCommandMode = id % 2 == 0;
                 user->AllowZonesBypass = id % 3 == 0;
                 user->AllowUnderDuressCode = id == 4;
                 user->AllowSystemAlarmCancel = id == 5;
                 user->GroupControl = id != 6;
                 // The remainder runs through control types 0 to 3, each falling to two users.
                 // Types 1 and 2 get a list entry: users 1, 2, 5 and 6 are tied to outputs 2, 3, 3
                 // and 1.
                 user->SetOutputsControlType(&Client(), std::uint8_t(id % 4));
                 if (id % 4 == 1 || id % 4 == 2)
                     Client().AddInstance(
                         std::make_unique<TVfhFarrinUserOutputControl>(user, ById<TVfhFarrinOutput>(*Pane, id % 3 + 1)));
                 Client().UpdateInstance(user);
             }
             ById<TVfhFarrinUser>(*Pane, 9)->Code = "******";
         }},
        {"all phone kinds",
         [&] {
             for (std::int32_t id = 1; id <= 3; ++id) {
                 auto* gsm = Number<TVfhFarrinPhoneNumberGsm>(id, "+7916000000" + std::to_string(id));
                 gsm->SameOperator = id == 2;
                 gsm->EnableAlarmMessagesPriority = id == 3;
                 // Call types 1, 2 and 3 have the file codes 2, 3 and 4, so a value written
                 // without its code would not come back the same.
                 Number<TVfhFarrinPhoneNumberCallback>(id, "+100000000" + std::to_string(id))->CallType =
                     std::uint8_t(id);
             }
             // There are four SMS places against the three used for the other kinds. The flags
             // differ from place to place, so one read from the wrong record or bit is likely to
             // show.
             for (std::int32_t id = 1; id <= 4; ++id) {
                 auto* sms = Number<TVfhFarrinPhoneNumberSms>(id, "+555000000" + std::to_string(id));
                 sms->AllowSmsArm = id == 1;
                 sms->AllowSmsQuery = sms->NotifyCall = id == 2;
                 sms->NotifySystem = sms->NotifyArmDisarm = id > 2;
             }
         }},
    };
    for (const auto& [name, edit] : cases) {
        SCOPED_TRACE(name);
        // A new pane for each case keeps the edits from adding up, so a difference belongs to the
        // case named in the trace.
        Pane = Make();
        Edit(edit);
        const std::vector<std::string> before = Dump(*Pane);
        TVfhSoCaDevicePane& opened = Open(Saved());
        EXPECT_EQ(Difference(before, Dump(opened)), "");
        // Holds for the "new" case too: a configuration that came from a file is not marked as
        // default, even if nothing in it was changed.
        EXPECT_FALSE(opened.Device()->Default);
    }
}

// Files made by hand from a saved one: first with the later settings versions left out, then with
// a block the writer does not produce for this panel and a repeated phone text.
TEST_F(FarrinFiles, OlderBlocksAndTheBlocksNeverWritten)
{
    // Both settings are moved off the new device's values and sit in later versions of block 27,
    // so their return to false and 0 shows that those versions were not there to read.
    Edit([&] {
        Device()->PowerControl = true;
        Device()->Gprs->ServerAddress2 = 77;
        Client().UpdateInstance(Device());
        Client().UpdateInstance(Device()->Gprs);
        Number<TVfhFarrinPhoneNumberGsm>(1, "+1234567890");
    });
    std::vector<TBlock> blocks = Blocks(Saved());
    // Only the first settings version: the later fields keep the new device's values.
    std::vector<TBlock> older;
    for (const TBlock& b : blocks)
        if (b.Id != 27 || b.Version == 1) older.push_back(b);
    TVfhSoCaDevicePane& first = Open(Seal(older, 81));
    EXPECT_FALSE(static_cast<TVfhFarrin*>(first.Device())->PowerControl);
    EXPECT_EQ(static_cast<TVfhFarrin*>(first.Device())->Gprs->ServerAddress2, 0);

    // Block 16 after block 13 inverts the group reaction 13 has set; one GSM
    // text twice gives two numbers.
    std::vector<TBlock> more = Without(blocks, {{28, 2}});
    for (TBlock& b : more)
        if (b.Id == 28) b.Body.insert(b.Body.end(), b.Body.begin(), b.Body.end());
    // Finds the first outputs block. The loop has no bound of its own and relies on the writer
    // having put a block 13 in the file.
    std::size_t outputs = 0;
    while (more[outputs].Id != 13) ++outputs;
    // The record is an output number and then an integer that must be 1; the malformed files test
    // has a 2 there refused. Output 1 is not named, so it must keep its reaction.
    more.insert(more.begin() + std::ptrdiff_t(outputs) + 1, TBlock{16, 1, TRecord{}.I32(2).I32(1).Done()});
    TVfhSoCaDevicePane& second = Open(Seal(more, 81));
    EXPECT_FALSE(ById<TVfhFarrinOutput>(second, 2)->ReactionGroupType);
    EXPECT_TRUE(ById<TVfhFarrinOutput>(second, 1)->ReactionGroupType);
    // Version 2 of block 28, which carries the places, was taken out above. The texts of version 1
    // are numbered from 1, so the repeated one lands in place 2.
    ASSERT_NE(ById<TVfhFarrinPhoneNumberGsm>(second, 2), nullptr);
    EXPECT_EQ(ById<TVfhFarrinPhoneNumberGsm>(second, 2)->Number, "+1234567890");
}

// A file saved when a new configuration held users 9 and 10 alone opens with
// the ten users the panel holds, the others as a new panel's slots have them:
// the screen shows what a write gives the panel and a read shows.
TEST_F(FarrinFiles, AFileWithFewerUsersOpensWithAllTen)
{
    // Leaves users 9 and 10 in the store. Only user 9 gets a code, so the checks can tell a user
    // read from the file from one filled in on opening.
    Edit([&] {
        for (std::int32_t id = 1; id <= 8; ++id) Client().DeleteInstance(ById<TVfhFarrinUser>(*Pane, id));
        ById<TVfhFarrinUser>(*Pane, 9)->Code = "123456";
        Client().UpdateInstance(ById<TVfhFarrinUser>(*Pane, 9));
    });
    TVfhSoCaDevicePane& opened = Open(Saved());
    std::vector<std::int32_t> ids;
    for (TObject* o : opened.Client().GetInstances(TVfhFarrinUser::StaticClassInfo()))
        ids.push_back(static_cast<TVfhFarrinUser*>(o)->Id);
    // Sorted, so the check does not depend on the order in which the store returns its instances.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(ById<TVfhFarrinUser>(opened, 9)->Code, "123456");
    EXPECT_EQ(ById<TVfhFarrinUser>(opened, 3)->Code, "");
    EXPECT_TRUE(ById<TVfhFarrinUser>(opened, 3)->AllowArm);
    // The users filled in with empty codes must not raise validation messages of their own.
    EXPECT_EQ(opened.ValidationMessages().size(), 0u);
}

// Numbers set in place 2 alone come back in place 2 through the later block
// versions; a file of the first versions alone numbers them from 1.
TEST_F(FarrinFiles, PhoneNumbersKeepTheirPlaces)
{
    using TLists = TSecondNumbers<TVfhFarrinPhoneNumberGsm, TVfhFarrinPhoneNumberCallback, TVfhFarrinPhoneNumberSms>;
    Edit([&] { TLists::Make(Client(), Device()); });
    // Guards the premise: unless the numbers really start in place 2, finding them there after the
    // round trip would prove nothing.
    ASSERT_EQ(TLists::Places(Client(), Device()), TLists::AllAt(2));
    const std::vector<TBlock> blocks = Blocks(Saved());
    TVfhSoCaDevicePane& kept = Open(Seal(blocks, 81));
    EXPECT_EQ(TLists::Places(kept.Client(), kept.Device()), TLists::AllAt(2));
    // Block 31 keeps versions 1 and 2 here, so its place must come from version 3 alone.
    TVfhSoCaDevicePane& older = Open(Seal(Without(blocks, {{28, 2}, {30, 2}, {31, 3}}), 81));
    EXPECT_EQ(TLists::Places(older.Client(), older.Device()), TLists::AllAt(1));
    // A place past the list's refuses the file.
    std::vector<TBlock> past = blocks;
    // Replaces the body with one record for place 12. The number text is ordinary, so the place is
    // what the reader has to object to.
    for (TBlock& b : past)
        if (b.Id == 30 && b.Version == 2) b.Body = TRecord{}.I32(12).Text("+7900123456").U8(0).Done();
    EXPECT_THROW(Open(Seal(past, 81)), Exception);
}

// The panel keeps ten digits of a call-back number: a longer one from a file
// opens whole, flagged, never cut.
TEST_F(FarrinFiles, ACallbackNumberLongerThanThePanelKeepsIsFlaggedNotCut)
{
    // Twelve digits after the plus sign, two more than the panel keeps.
    Edit([&] { Number<TVfhFarrinPhoneNumberCallback>(1, "+790012345678"); });
    TVfhSoCaDevicePane& opened = Open(Saved());
    ASSERT_NE(ById<TVfhFarrinPhoneNumberCallback>(opened, 1), nullptr);
    EXPECT_EQ(ById<TVfhFarrinPhoneNumberCallback>(opened, 1)->Number, "+790012345678");
    // The messages are joined, so the search works wherever the one about ten digits stands and a
    // failure prints them all.
    std::string messages;
    for (const TVfcMetadataValidationMessage& m : opened.ValidationMessages()) messages += m.Text + "\n";
    EXPECT_NE(messages.find("десять цифр"), std::string::npos) << messages;
}

// Feeds damaged files straight into the edited pane's own store. Each must end in the ordinary
// format error and leave the model unchanged, so nothing half read may stay behind.
TEST_F(FarrinFiles, MalformedFilesAreRefusedAndTheStoreKeptAsItWas)
{
    const std::vector<TBlock> blocks = Blocks(Saved());
    using TChange = std::function<void(std::vector<TBlock>&)>;
    // The return type is spelled out as a reference; without it the lambda would return a copy and
    // the edits below would never reach the blocks. Adding a block can move the others, so do not
    // keep the reference past a push_back.
    auto body = [](std::vector<TBlock>& all, std::uint32_t id, std::uint32_t version) -> TVfhCaFileBytes& {
        return Find(all, id, version).Body;
    };
    // Most cases keep a plausible record and spoil one fact in it, such as zone 0 or 7 on either
    // side of the range 1 to 6; the last two cut a body short. Blocks 16 and 23 are appended
    // because a new panel's file has neither.
    const std::pair<const char*, TChange> cases[] = {
        {"an output record naming no output",
         [&](auto& b) {
             for (TBlock* outputs : Versions(b, 13)) outputs->Body = TRecord{}.I32(4).U8(4).U8(0).U8(0).U8(0).Done();
         }},
        {"output parameters of a beacon",
         [&](auto& b) { body(b, 14, 1) = TRecord{}.I32(1).Done(); body(b, 14, 1).resize(4 + 8 + 1 + 1 + 1, 0); }},
        {"zone parameters naming no zone",
         [&](auto& b) { body(b, 26, 1) = TRecord{}.I32(5).U8(0).U8(0).U8(0).Done(); }},
        {"zone parameters of the other class",
         [&](auto& b) { body(b, 25, 1) = TRecord{}.I32(1).U8(0).U8(0).U8(0).U8(0).U8(0).U8(1).Done(); }},
        {"a group block whose second integer is not 1",
         [&](auto& b) { b.push_back({16, 1, TRecord{}.I32(1).I32(2).Done()}); }},
        {"a user group block whose second integer is not 1",
         [&](auto& b) { b.push_back({23, 1, TRecord{}.I32(9).I32(0).Done()}); }},
        {"a zone beyond 6", [&](auto& b) { body(b, 24, 1) = TRecord{}.I32(7).I32(1).U8(7).U8(0).Done(); }},
        {"a zone of number 0", [&](auto& b) { body(b, 24, 1) = TRecord{}.I32(0).I32(1).U8(7).U8(0).Done(); }},
        {"a user beyond 10", [&](auto& b) {
             auto& users = body(b, 21, 3);
             // Changes the lowest byte of the first record's little-endian number, which turns it
             // into user 11 and leaves the rest of the body as it was.
             users[0] = 11;
         }},
        {"a settings body cut short", [&](auto& b) { body(b, 27, 3).resize(20); }},
        {"a group body cut short", [&](auto& b) { body(b, 11, 1).resize(10); }},
    };
    auto dumpOf = [&] { return Dump(*Pane); };
    for (const auto& [name, change] : cases) {
        SCOPED_TRACE(name);
        // Each case spoils its own copy, so the damage from one does not carry over to the next.
        std::vector<TBlock> edited = blocks;
        change(edited);
        const std::vector<std::string> before = dumpOf();
        TVfhCaFileModelContext context(Client(), *Device());
        try {
            TVfhCaFileReader(Seal(edited, 81)).ReadInto(context);
            ADD_FAILURE() << "read";
        } catch (const EAssertionFailed& e) {
            // An internal assertion does not count as a refusal: bad input has to be caught by the
            // reader's own checks. Handlers are tried in order, so this one must stay ahead of the
            // general one.
            ADD_FAILURE() << "an assertion: " << e.what();
        } catch (const Exception& e) {
            // The same text is expected for every kind of damage.
            EXPECT_STREQ(e.what(), "Неизвестный формат файла");
        }
        // The store is shared by all the cases, so this also makes sure the next one starts from
        // the same model.
        EXPECT_EQ(Difference(before, dumpOf()), "");
    }
}

// The fuzz target's seeds: plain bodies of a new and an edited panel, written
// (or checked) when VEK_WRITE_SEEDS=1.
TEST_F(FarrinFiles, FuzzSeedsAreWrittenWhenAsked)
{
    if (!std::getenv("VEK_WRITE_SEEDS")) GTEST_SKIP();
    auto body = [](const TVfhCaFileBytes& stored) {
        const TVfhCaFileBytes plain = OpenPlain(stored);
        // Seeds start at byte 64 of the plain form, so what precedes it does not go into the
        // corpus.
        return std::vector<std::uint8_t>(plain.begin() + 64, plain.end());
    };
    // A relative path, so it depends on the directory the test is run from.
    const std::filesystem::path corpus = "CaFarrin/Files/FarrinFiles_fuzz_corpus";
    // Must come before the edit below, which changes the same pane and would leave no default
    // panel to save.
    Testing::CheckSeed(corpus, "plain_default", 1, body(Saved()));
    Edit([&] {
        Device()->SetSlaveModuleRegistered(&Client(), true);
        Device()->KeyboardRegistered = true;
        Client().UpdateInstance(Device());
        TVfhFarrinZone::Create(&Client(), Device(), 4, 11);
        auto* user = TVfhFarrinUser::Create(&Client(), Device(), 1);
        user->SetOutputsControlType(&Client(), vfhListOnlyListed);
        Client().AddInstance(std::make_unique<TVfhFarrinUserOutputControl>(user, ById<TVfhFarrinOutput>(*Pane, 2)));
        auto* output = ById<TVfhFarrinOutput>(*Pane, 2);
        output->SetReactionZonesType(&Client(), vfhListOnlyListed);
        // Refers to zone 4, so it has to follow that zone's creation above.
        Client().AddInstance(std::make_unique<TVfhFarrinOutputReactionZone>(output, ById<TVfhFarrinZone>(*Pane, 4)));
        auto* troubles = ById<TVfhFarrinOutput>(*Pane, 3);
        troubles->SetReactionTroublesType(&Client(), vfhListOnlyListed);
        Client().AddInstance(std::make_unique<TVfhFarrinOutputReactionTrouble>(troubles, std::uint8_t(7)));
        Number<TVfhFarrinPhoneNumberGsm>(1, "+79161234567");
        Number<TVfhFarrinPhoneNumberCallback>(1, "+1234567890");
        Number<TVfhFarrinPhoneNumberSms>(1, "+1234567890");
    });
    // The second seed holds a zone beyond the first three, entries in the user, zone and trouble
    // lists, and one phone number of each kind, giving the fuzzer records that the default panel's
    // seed does not offer.
    Testing::CheckSeed(corpus, "plain_populated", 1, body(Saved()));
}

} // namespace
} // namespace Vek::Testing
