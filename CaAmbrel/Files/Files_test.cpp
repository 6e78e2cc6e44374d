// Ambrel configuration files: the blocks a file holds and their order, save
// and open through the pane (validation on), the device-settings versions, the
// code tables, and the files refused whole.
#include "CaAmbrel/Files/Files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <utility>

#include "CaAmbrel/AmbrelSample.h"
#include "CaAmbrel/Presentation/Pane.h"
#include "Frameworks/Presentation/Dialogs.h"
#include "Native/Ambrel/Application/AmbrelFixture.h"
#include "Native/Conventional/Presentation/So/ServerFixture_test.h"
#include "Testing/FuzzSeeds.h"
#include "Testing/PanelFileTesting.h"

namespace Vek {
namespace {

using namespace PanelFileTesting;
using Testing::TPanelModel;

// The classes whose instances go into a dump. A stored class missing from this list could change
// without the comparisons below noticing it, so a new model class has to be added here too.
const ClassInfo* const kDumped[] = {
    &TVfhAmbrel::StaticClassInfo(),
    &TVfhAmbrelBridge::StaticClassInfo(),
    &TVfhAmbrelExpansionJorral::StaticClassInfo(),
    &TVfhAmbrelExpansionLormand::StaticClassInfo(),
    &TVfhAmbrelExpansionMirvane::StaticClassInfo(),
    &TVfhAmbrelExpansionKalvet::StaticClassInfo(),
    &TVfhAmbrelExpansionIstrin::StaticClassInfo(),
    &TVfhAmbrelExpansionNorvath::StaticClassInfo(),
    &TVfhAmbrelExpansionPardel::StaticClassInfo(),
    &TVfhAmbrelEventsDelivery::StaticClassInfo(),
    &TVfhAmbrelGroup::StaticClassInfo(),
    &TVfhAmbrelGroupsLinkage::StaticClassInfo(),
    &TVfhAmbrelOutput::StaticClassInfo(),
    &TVfhAmbrelOutputReactionGroup::StaticClassInfo(),
    &TVfhAmbrelOutputReactionTrouble::StaticClassInfo(),
    &TVfhAmbrelOutputReactionZone::StaticClassInfo(),
    &TVfhAmbrelPhoneNumberCallback::StaticClassInfo(),
    &TVfhAmbrelPhoneNumberGsm::StaticClassInfo(),
    &TVfhAmbrelPhoneNumberSms::StaticClassInfo(),
    &TVfhAmbrelSensor::StaticClassInfo(),
    &TVfhAmbrelRemoteControl::StaticClassInfo(),
    &TVfhAmbrelRemoteControlKey::StaticClassInfo(),
    &TVfhAmbrelUser::StaticClassInfo(),
    &TVfhAmbrelUserGroupControl::StaticClassInfo(),
    &TVfhAmbrelUserOutputControl::StaticClassInfo(),
    &TVfhAmbrelZone::StaticClassInfo(),
    &TVfhAmbrelZoneAttributesArm::StaticClassInfo(),
    &TVfhAmbrelZoneAttributesCommon::StaticClassInfo(),
    &TVfhAmbrelExpansionNorvathSim::StaticClassInfo(),
};
// Objects that belong to another one, as Bridge and EventsDelivery belong to the panel. Zone
// attributes stand here under their common class, while the list above names the two kinds one by
// one.
const ClassInfo* const kOwned[] = {
    &TVfhAmbrelZoneAttributes::StaticClassInfo(),
    &TVfhAmbrelExpansionNorvathSim::StaticClassInfo(),
    &TVfhAmbrelBridge::StaticClassInfo(),
    &TVfhAmbrelEventsDelivery::StaticClassInfo(),
};

// Finds an object by class and Id with a linear scan, and gives nullptr when there is none. Ids
// are unique within a class at most: module number 1 exists for several module classes at once, so
// the class has to be part of the question.
template <class T>
T* ById(TVfcStorageAbstractClient& client, std::int32_t id)
{
    // The exact class is compared first, and && stops there on a mismatch, so the cast and the
    // read of Id happen just on objects that really are a T.
    for (TObject* o : client.GetInstances(T::StaticClassInfo()))
        if (&o->GetClassInfo() == &T::StaticClassInfo() && static_cast<T*>(o)->Id == id) return static_cast<T*>(o);
    return nullptr;
}

// Gives the store as text lines. Two stores hold different objects at different addresses, so they
// are compared by these lines and not by pointers.
std::vector<std::string> Dump(TVfcStorageAbstractClient& client)
{
    return TDump(client, kDumped, kOwned, TVfhAmbrel::StaticClassInfo(), TVfhAmbrelRemoteControlKey::StaticClassInfo())
        .Lines();
}

// A model store with the reader and writer at hand, for the block-level cases.
struct TModel {
    // The comma expression registers the model before M is built and then passes false as the
    // first argument. The panel is created in a transaction of the client that M owns, and Context
    // is bound to both.
    TModel()
        : M((RegisterAmbrelModel(), false), &RegisterAmbrelMetadata),
          Panel(M.InTransaction([&] { return TVfhAmbrel::Create(M.Client); })), Context(*M.Client, *Panel)
    {
    }
    TVfcStorageAbstractClient& C() { return *M.Client; }
    TVfhCaFileBytes Save() { return FileTesting::SaveToBytes(Context); }
    // Throws EVfhCaFileUnknownFormat when the file is refused.
    void Open(const TVfhCaFileBytes& file) { FileTesting::OpenFromBytes(Context, file); }

    // Members are initialized in this order, whatever the order in the constructor: Panel needs
    // the client of M, and Context needs Panel.
    TPanelModel M;
    TVfhAmbrel* Panel;
    TVfhCaFileModelContext Context;
};

// Registers the model and the blocks before the body of each test, because saving and opening look
// the blocks up by id and version.
class AmbrelFiles : public ::testing::Test {
public:
    AmbrelFiles()
    {
        RegisterAmbrelModel();
        RegisterAmbrelFileBlocks();
    }
};

// The 46 are the 43 versions that RegisterAmbrelFileBlocks lists, and blocks 63 version 1 and 62
// versions 1 and 2, which record where the configuration came from.
TEST_F(AmbrelFiles, AFileHoldsThe46BlocksNewestFirstAndInDependencyOrder)
{
    TModel model;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> written;
    for (const TBlock& b : Blocks(model.Save())) written.emplace_back(b.Id, b.Version);
    // The size is checked on the vector because the set below would hide a block written twice.
    ASSERT_EQ(written.size(), 46u);
    const std::set<std::pair<std::uint32_t, std::uint32_t>> expected = {
        {4, 3},  {6, 2},  {7, 2},  {5, 3},  {8, 2},  {35, 1}, {35, 2}, {35, 3}, {10, 2}, {18, 1}, {19, 1},
        {20, 1}, {11, 2}, {12, 1}, {13, 2}, {14, 1}, {15, 2}, {16, 1}, {17, 1}, {39, 1}, {39, 2}, {39, 3},
        {28, 1}, {30, 1}, {31, 2}, {21, 4}, {22, 1}, {23, 1}, {24, 2}, {25, 1}, {26, 1},
        // The later versions that keep what the earlier ones lost.
        {4, 4},  {6, 3},  {7, 3},  {5, 4},  {8, 3},  {35, 4}, {10, 3}, {13, 3}, {28, 2}, {30, 2}, {31, 3},
        {39, 4},
        // The panel the configuration came from, and the image it came from.
        {63, 1}, {62, 1}, {62, 2}};
    EXPECT_EQ(std::set(written.begin(), written.end()), expected);
    // Position of a block in the file. A missing block gives the size of the list, which is why
    // the comparison of the sets comes first.
    auto at = [&](std::uint32_t id, std::uint32_t version) {
        return std::find(written.begin(), written.end(), std::pair(id, version)) - written.begin();
    };
    // Newest first within one id: version 3 of blocks 35 and 39 stands before version 2, and that
    // before version 1.
    for (std::uint32_t id : {35u, 39u}) {
        EXPECT_LT(at(id, 3), at(id, 2)) << id;
        EXPECT_LT(at(id, 2), at(id, 1)) << id;
    }
    // GetDependencies answers with a 64-bit mask in which bit n stands for block id n. No block
    // may depend on one that comes after it, or the reader would meet a reference to an object it
    // has not read yet. Ids must stay below 64 for the shift; 63 is the highest in use.
    for (std::size_t i = 0; i < written.size(); ++i)
        for (std::size_t k = i + 1; k < written.size(); ++k)
            EXPECT_FALSE(TVfhCaFile::GetDependencies(written[i].first) & (std::uint64_t(1) << written[k].first))
                << written[i].first << " before " << written[k].first;
}

TEST_F(AmbrelFiles, DeviceSettingsVersionsAddTheBridgeThenTheSystemAccount)
{
    TModel source;
    // The values differ from those of a new panel (flag off, protocol 1, handshake 10 seconds), so
    // the last part of the test can tell a value that was read from one that was left alone.
    source.M.InTransaction([&] {
        source.Panel->SystemAccountOnly = true;
        source.Panel->AlarmEventCounterResetTime = MakeDuration(9, TVfcDurationUnits::Minutes);
        source.Panel->Bridge->Protocol = 3;
        source.Panel->Bridge->Handshake = MakeDuration(17, TVfcDurationUnits::Seconds);
        source.C().UpdateInstance(source.Panel);
        source.C().UpdateInstance(source.Panel->Bridge);
    });
    std::vector<TBlock> blocks = Blocks(source.Save());
    const TBlock v1 = Find(blocks, 39, 1);
    const TBlock v2 = Find(blocks, 39, 2);
    const TBlock v3 = Find(blocks, 39, 3);
    // Version 1: the 29 fields, then 13 reserved bytes with the save time.
    const std::size_t fields = v1.Body.size() - 13;
    // The first five fields take 20 bytes, so the sixth starts at offset 20.
    EXPECT_EQ(v1.Body[10 + 8 + 1 + 1], 0) << "field 6 is reserved";
    // Checks the reserved byte before the save time and, on the next line, the four after it. The
    // eight bytes of time in between are left out because they differ from run to run.
    EXPECT_EQ(v1.Body[fields], 0);
    EXPECT_EQ(TVfhCaFileBytes(v1.Body.end() - 4, v1.Body.end()), TVfhCaFileBytes(4, 0));
    // Version 2: the same 29 fields, the protocol byte and the handshake.
    ASSERT_EQ(v2.Body.size(), fields + 9);
    // Version 2 begins with the same bytes as version 1, so the two layouts can part only after
    // the shared fields.
    EXPECT_TRUE(std::equal(v1.Body.begin(), v1.Body.begin() + fields, v2.Body.begin()));
    EXPECT_EQ(v2.Body[fields], 3);
    // Version 3: the system-account flag after the SMS users code ("213046",
    // a count and six UTF-16 units).
    ASSERT_EQ(v3.Body.size(), fields + 10);
    // The shared fields end with 18 bytes after the SMS users code, so the flag stands 18 bytes
    // before the end of what version 1 calls its fields.
    const std::size_t flag = fields - (1 + 8 + 1 + 8) ;
    EXPECT_EQ(v3.Body[flag], 1);
    EXPECT_TRUE(std::equal(v1.Body.begin(), v1.Body.begin() + flag, v3.Body.begin()));
    // From the flag on, version 3 is version 2 moved by one byte.
    EXPECT_TRUE(std::equal(v2.Body.begin() + flag, v2.Body.end(), v3.Body.begin() + flag + 1));

    // A file whose newest settings are version 1 leaves the flag and the
    // bridge at the new panel's values.
    std::erase_if(blocks, [](const TBlock& b) { return b.Id == 39 && b.Version > 1; });
    // A new panel, so what the file does not carry shows up as a default.
    TModel target;
    target.Open(Seal(blocks, VfhAmbrelFileTypeId));
    // The source had the flag on, protocol 3 and 17 seconds; finding false, 1 and 10 shows that
    // nothing of the removed versions came through.
    EXPECT_FALSE(target.Panel->SystemAccountOnly);
    EXPECT_EQ(target.Panel->Bridge->Protocol, 1);
    EXPECT_EQ(target.Panel->Bridge->Handshake.ToInt64(TVfcDurationUnits::Seconds), 10);
    // The counter reset time is one of the shared fields, so version 1 alone is enough to bring
    // the 9 minutes back.
    EXPECT_DOUBLE_EQ(target.Panel->AlarmEventCounterResetTime.ToDays(),
                     MakeDuration(9, TVfcDurationUnits::Minutes).ToDays());
}

// Checks the tables in both directions, because the code and value arrays are written by hand and
// can drift apart.
TEST_F(AmbrelFiles, CodeTables)
{
    // Reaction types and codes; code 1 names no type.
    const std::pair<std::uint8_t, std::uint8_t> reactions[] = {{0, 5}, {1, 7}, {2, 8}, {3, 9}, {4, 0}, {5, 13}};
    for (auto [type, code] : reactions) {
        EXPECT_EQ(kVfhAmbrelReactionTypes.ToCode(type), code);
        EXPECT_EQ(kVfhAmbrelReactionTypes.ToValue(code), type);
    }
    // Codes 1, 2 and 6 lie inside the table and hold -1 there. From 14 on they lie past its 14
    // entries and get the fallback -1.
    for (std::uint8_t code : {1, 2, 6, 14, 17, 18, 200}) EXPECT_EQ(kVfhAmbrelReactionTypes.ToValue(code), -1) << int(code);
    // Troubles: 2 <-> 14, code 5 names none, 18 refuses.
    for (std::uint8_t t = 0; t < 13; ++t) EXPECT_EQ(kVfhAmbrelTroubles.ToValue(kVfhAmbrelTroubles.ToCode(t)), t);
    EXPECT_EQ(kVfhAmbrelTroubles.ToCode(2), 14);
    EXPECT_EQ(kVfhAmbrelTroubles.ToValue(5), -1);
    // The trouble table ends at code 17 and has no fallback, so the first code after it throws.
    EXPECT_THROW(kVfhAmbrelTroubles.ToValue(18), EVfhCaFileUnknownFormat);
    // Zone pairs: the shared writer, the family's reader.
    EXPECT_EQ(VfhPanelZoneTypeToCode(3).Type, 2);
    EXPECT_EQ(VfhPanelZoneTypeToCode(3).SubCode, 1);
    // Row 2 of the table is {0, 3, 0, 0}: (2, 1) gives 3 and (2, 2) gives 0. In row 8 just the
    // last column gives 20. Rows 18 and 19 name no type.
    const struct {
        std::uint8_t A, B;
        std::int32_t Type;
    } pairs[] = {{2, 1, 3}, {2, 2, 0}, {8, 0, 19}, {8, 1, 19}, {8, 2, 19}, {8, 3, 20}, {18, 0, -1}, {19, 0, -1}};
    for (const auto& p : pairs)
        EXPECT_EQ(VfhPanelZoneTypeFromCodeIn(kVfhAmbrelZoneTypes, p.A, p.B), p.Type) << int(p.A) << "," << int(p.B);
    // Types 0 to 20 must survive writing and reading. The loop stops there because types 21 and 22
    // are written as pairs this family does not read.
    for (std::uint8_t type = 0; type <= 20; ++type) {
        const TVfhPanelZoneTypeCode code = VfhPanelZoneTypeToCode(type);
        EXPECT_EQ(VfhPanelZoneTypeFromCodeIn(kVfhAmbrelZoneTypes, code.Type, code.SubCode), type);
    }
    // Protocols, call types, user kinds.
    for (std::uint8_t v = 0; v < 4; ++v) EXPECT_EQ(kVfhPanelProtocols.ToValue(kVfhPanelProtocols.ToCode(v)), v);
    // Call types are shifted by one in the file: type 1 is written as 2, and code 1 reads as type
    // 0.
    EXPECT_EQ(kVfhPanelCallTypes.ToCode(1), 2);
    EXPECT_EQ(kVfhPanelCallTypes.ToValue(1), 0);
    std::vector<int> kinds;
    // Samples the Ids where the kind changes: 1 is kind 0, 17 and 18 are kind 1, and 19, 20 and 21
    // have a kind each.
    for (std::int32_t id : {1, 17, 18, 19, 20, 21}) kinds.push_back(VfhPanelUserKind<TVfhAmbrelTraits>(id));
    EXPECT_EQ(kinds, (std::vector<int>{0, 1, 1, 2, 3, 4}));
}

// Sets values at the edges of their stored form, checks the raw bytes of some blocks, then
// replaces one record by hand and checks what a new panel makes of the file.
TEST_F(AmbrelFiles, RecordsKeepWhatThePanelHolds)
{
    TModel source;
    source.M.InTransaction([&] {
        auto& c = source.C();
        auto* panel = source.Panel;
        // Number 2, since number 1 is the built-in module. This Create puts the module into the
        // store itself, so the changes after it need UpdateInstance and not AddInstance.
        auto* gsm2 = TVfhAmbrelExpansion::Create<TVfhAmbrelExpansionNorvath>(&c, panel, 2);
        gsm2->Enabled = true;
        c.UpdateInstance(gsm2);
        // A setting of the panel, although the Norvath records carry it. With two such modules in
        // the file, the value must come from the record of the built-in one.
        panel->TestPeriodGsm = MakeDuration(77, TVfcDurationUnits::Minutes);
        c.UpdateInstance(panel);
        auto* radio = TVfhAmbrelExpansion::Create<TVfhAmbrelExpansionIstrin>(&c, panel, 1);
        // One zone as both ends of the range, with a number far above the panel's ten zones.
        radio->FirstZoneId = radio->LastZoneId = 256;
        c.UpdateInstance(radio);
        auto* kalvet = TVfhAmbrelExpansion::Create<TVfhAmbrelExpansionKalvet>(&c, panel, 1);
        // The largest port. Stored as a signed 16-bit value it would come back as -1.
        kalvet->Port = 65535;
        c.UpdateInstance(kalvet);
        auto* fob = TVfhAmbrelRemoteControl::Create(&c, 3, 131, panel);
        // A text no serial can be parsed from; it is expected back as six zero bytes.
        fob->Serial = "not a serial";
        c.UpdateInstance(fob);
        // The keys came into being with the fob, so they are looked up in the store and not
        // created here.
        for (TObject* o : c.GetInstances(TVfhAmbrelRemoteControlKey::StaticClassInfo())) {
            auto* key = static_cast<TVfhAmbrelRemoteControlKey*>(o);
            if (key->Device != fob) continue;
            // Key 1 gets an action that has a source and the other keys one that has none, so both
            // forms of the record are written.
            key->SetAction(&c, key->Id == 1 ? 4 : 7);
        }
        // Places 1 and 3 stay empty, to show that the gaps survive saving and opening.
        for (std::int32_t id : {2, 4}) {
            auto number = TVfhNativeDeviceItem::Create<TVfhAmbrelPhoneNumberSms>(&c, id, panel);
            number->Number = "7900000000" + std::to_string(id);
            // These objects are not in the store until they are added, so the number is set first
            // and the pointer is then moved in.
            c.AddInstance(std::move(number));
        }
        auto gsm = TVfhNativeDeviceItem::Create<TVfhAmbrelPhoneNumberGsm>(&c, 1, panel);
        gsm->Number = "79001112233";
        c.AddInstance(std::move(gsm));
    });
    std::vector<TBlock> blocks = Blocks(source.Save());
    // The Ethernet ports are int32, the GSM flag false is the byte 2, a key of
    // action 7 has source 0.
    const TBlock& kalvet = Find(blocks, 5, 3);
    // The port as a little-endian int32. The search does not depend on where in the record the
    // port stands.
    const std::uint8_t port[] = {0xFF, 0xFF, 0x00, 0x00};
    EXPECT_NE(std::search(kalvet.Body.begin(), kalvet.Body.end(), std::begin(port), std::end(port)),
              kalvet.Body.end());
    const TBlock& gsmNumbers = Find(blocks, 28, 1);
    // The record ends with its two flags, and false is stored as 2 rather than 0.
    EXPECT_EQ(TVfhCaFileBytes(gsmNumbers.Body.end() - 2, gsmNumbers.Body.end()), (TVfhCaFileBytes{2, 2}));
    const TBlock& keys = Find(blocks, 18, 1);
    // Four keys at 13 bytes each; the count has to be right before the loop reads at fixed
    // offsets.
    ASSERT_EQ(keys.Body.size(), 4u * 13u);
    // Starts at the second record, because key 1 does have a source. The source is the int32 at
    // offset 9 of a record.
    for (std::size_t k = 1; k < 4; ++k) EXPECT_EQ(Le32(&keys.Body[13 * k + 9]), 0u) << k;

    // Output 2's record with code 1, which names no reaction type, a new
    // name and the groups kind "all".
    Find(blocks, 13, 2).Body = TRecord{}.I32(2).U8(1).U8(3).U8(0).U8(3).Text("Сирена").Done();
    // The reader takes the newest version of a block, so version 3 has to go or the record edited
    // in version 2 would have no effect.
    blocks = Without(blocks, {{13, 3}});

    TModel target;
    target.Open(Seal(blocks, VfhAmbrelFileTypeId));
    auto& c = target.C();
    auto* output = ById<TVfhAmbrelOutput>(c, 2);
    // Code 1 left the type of the new panel's output 2 in place, while the rest of the same record
    // was applied.
    EXPECT_EQ(output->ReactionType, 2);
    EXPECT_EQ(output->ReactionGroupsType, 0);
    EXPECT_EQ(output->Name, "Сирена");
    // The built-in module made again, with the panel's settings of its record.
    EXPECT_NE(ById<TVfhAmbrelExpansionNorvath>(c, 1), nullptr);
    EXPECT_TRUE(ById<TVfhAmbrelExpansionNorvath>(c, 2)->Enabled);
    EXPECT_EQ(target.Panel->TestPeriodGsm.ToInt64(TVfcDurationUnits::Minutes), 77);
    auto* radio = ById<TVfhAmbrelExpansionIstrin>(c, 1);
    // Stops the test here when the module is missing, as the next line reads through the pointer.
    ASSERT_NE(radio, nullptr);
    EXPECT_EQ(radio->UseOption, 0);
    EXPECT_EQ(ById<TVfhAmbrelRemoteControl>(c, 3)->Serial, "00:00:00:00:00:00");
    EXPECT_EQ(ById<TVfhAmbrelExpansionKalvet>(c, 1)->Port, 65535);
    std::vector<std::string> sms;
    // The SMS numbers keep their places 2 and 4.
    for (std::int32_t id : {2, 4}) sms.push_back(ById<TVfhAmbrelPhoneNumberSms>(c, id)->Number);
    // The suffix of each number is its original place, so a number that moved would show up.
    EXPECT_EQ(sms, (std::vector<std::string>{"79000000002", "79000000004"}));
    EXPECT_FALSE(ById<TVfhAmbrelPhoneNumberGsm>(c, 1)->SameOperator);
    for (TObject* o : c.GetInstances(TVfhAmbrelRemoteControlKey::StaticClassInfo())) {
        auto* key = static_cast<TVfhAmbrelRemoteControlKey*>(o);
        EXPECT_EQ(key->Action, key->Id == 1 ? 4 : 7);
        // A key has a source object exactly when its action needs one: key 1 does, the others hold
        // a null pointer.
        EXPECT_EQ(key->ActionSource != nullptr, key->Id == 1) << key->Id;
    }
}

// Numbers set in place 2 alone come back in place 2 (the later versions
// carry each number's Id); a file of the first versions alone numbers them
// from 1, as it always has.
TEST_F(AmbrelFiles, PhoneNumbersKeepTheirPlaces)
{
    using TLists = TSecondNumbers<TVfhAmbrelPhoneNumberGsm, TVfhAmbrelPhoneNumberCallback, TVfhAmbrelPhoneNumberSms>;
    TModel source;
    // Makes one number of each of the three kinds, in place 2 with place 1 left empty.
    source.M.InTransaction([&] { TLists::Make(source.C(), source.Panel); return 0; });
    // Proves the starting state, so that a failure further down points at the file and not at the
    // setup.
    ASSERT_EQ(TLists::Places(source.C(), source.Panel), TLists::AllAt(2));
    const std::vector<TBlock> blocks = Blocks(source.Save());
    TModel target;
    target.Open(Seal(blocks, VfhAmbrelFileTypeId));
    EXPECT_EQ(TLists::Places(target.C(), target.Panel), TLists::AllAt(2));
    TModel older;
    // Removing the versions that carry an Id makes the reader fall back to GSM and callback
    // version 1 and SMS version 2.
    older.Open(Seal(Without(blocks, {{28, 2}, {30, 2}, {31, 3}}), VfhAmbrelFileTypeId));
    EXPECT_EQ(TLists::Places(older.C(), older.Panel), TLists::AllAt(1));
}

// One way to spoil a file: Break changes the blocks in place, and Name labels the case in the test
// output.
struct TRefusal {
    const char* Name;
    std::function<void(std::vector<TBlock>&)> Break;
};
// GoogleTest prints parameters with this operator; it would print the raw bytes of the struct
// without it.
std::ostream& operator<<(std::ostream& out, const TRefusal& r) { return out << r.Name; }

// Derives from AmbrelFiles so that the registration in its constructor also runs for each
// parameter.
class AmbrelFileRefusal : public AmbrelFiles, public ::testing::WithParamInterface<TRefusal> {};

// Saves the populated sample, spoils one block, opens the result over an edited panel, and expects
// both the exception and an unchanged store.
TEST_P(AmbrelFileRefusal, TheFileIsRefusedAndTheStoreKept)
{
    TModel source;
    source.M.InTransaction([&] { AmbrelSample::Fill(&source.C(), source.Panel); });
    std::vector<TBlock> blocks = Blocks(source.Save());
    // Kept to find out below which block Break changed.
    const std::vector<TBlock> whole = blocks;
    GetParam().Break(blocks);
    // The broken version is the one read: the later ones of its id go.
    std::vector<TBlockKey> broken;
    // Blocks are matched by id and version, and a different body marks the broken one. A Break
    // that writes the same bytes back would leave this list empty.
    for (const TBlock& was : whole)
        for (const TBlock& is : blocks)
            if (is.Id == was.Id && is.Version == was.Version && is.Body != was.Body) broken.emplace_back(is.Id, is.Version);
    // If block 13 version 2 is broken, version 3 is removed. Otherwise the reader would take
    // version 3 and not look at the fault.
    for (const TBlockKey& key : broken)
        std::erase_if(blocks, [&](const TBlock& b) { return b.Id == key.first && b.Version > key.second; });

    TModel target;
    // The edited name tells a store that was kept from one that was reset: a panel put back to its
    // defaults would lose it and show up as a difference.
    target.M.InTransaction([&] {
        ById<TVfhAmbrelZone>(target.C(), 1)->Name = "Edited";
        target.C().UpdateInstance(ById<TVfhAmbrelZone>(target.C(), 1));
    });
    const std::vector<std::string> before = Dump(target.C());
    EXPECT_THROW(target.Open(Seal(blocks, VfhAmbrelFileTypeId)), EVfhCaFileUnknownFormat);
    // Difference gives an empty string for equal dumps and the differing lines otherwise, which
    // then appear in the failure message.
    EXPECT_EQ(Difference(before, Dump(target.C())), "");
}

// Record of block 24 version 2: Id, name, group Id, and the two bytes of the type pair.
TVfhCaFileBytes ZoneRecord(std::int32_t id, std::int32_t group, std::uint8_t a, std::uint8_t b)
{
    return TRecord{}.I32(id).Text("Z").I32(group).U8(a).U8(b).Done();
}
// Record of block 20: a 16-bit value, then sensor number, zone and place, and six bytes left at
// zero.
TVfhCaFileBytes Sensor(std::int32_t id, std::int32_t zone, std::int32_t place)
{
    return TRecord{}.U16(128).I32(id).I32(zone).I32(place).Fill(6, 0).Done();
}
// Phone records in the form without an Id: a text and then one-byte flags set to 1. The flag count
// must fit the kind, two for GSM, one for callback and eight for SMS, or the file would fail for
// its layout and not for the number of records.
TVfhCaFileBytes Numbers(std::size_t count, std::size_t flags)
{
    TRecord r;
    for (std::size_t i = 0; i < count; ++i) r.Text("7").Fill(flags, 1);
    return r.Done();
}

// Each entry breaks one rule, and most sit just past a limit: sensor 49 of 48, fob 17 of 16, user
// 22 of 21, group 3 of 2. The value before the limit would be accepted, so an off-by-one change in
// a check makes a case fail.
INSTANTIATE_TEST_SUITE_P(
    Faults, AmbrelFileRefusal,
    ::testing::Values(
        TRefusal{"ZonePairNamingNoType", [](auto& b) { Find(b, 24, 2).Body = ZoneRecord(1, 1, 18, 0); }},
        TRefusal{"ZoneOfAMissingGroup", [](auto& b) { Find(b, 24, 2).Body = ZoneRecord(1, 9, 2, 0); }},
        TRefusal{"ZoneNoDeviceCarries", [](auto& b) { Find(b, 24, 2).Body = ZoneRecord(11, 1, 2, 0); }},
        TRefusal{"ZoneParameterOfAMissingZone",
                 [](auto& b) { Find(b, 26, 1).Body = TRecord{}.I32(99).U8(0).U8(0).U8(0).Done(); }},
        // zone 4 of the sample is an arm zone (type 11)
        TRefusal{"ZoneParameterOfTheOtherKind",
                 [](auto& b) { Find(b, 26, 1).Body = TRecord{}.I32(4).U8(0).U8(0).U8(0).Done(); }},
        TRefusal{"OutputRecordNamingNoOutput",
                 [](auto& b) { Find(b, 13, 2).Body = TRecord{}.I32(77).U8(0).U8(0).U8(0).U8(0).Text("").Done(); }},
        TRefusal{"TroubleCodeAbove17", [](auto& b) { Find(b, 15, 2).Body = TRecord{}.I32(1).U8(18).Done(); }},
        TRefusal{"ModuleNumberTwice",
                 [](auto& b) {
                     const TBlock& one = Find(b, 6, 2);
                     TVfhCaFileBytes twice = TRecord{}.I32(1).Text("").Done();
                     twice.insert(twice.end(), twice.begin(), twice.end());
                     Find(b, 6, 2).Body = one.Body.empty() ? twice : twice;
                 }},
        TRefusal{"ModuleNumberPastItsKind", [](auto& b) { Find(b, 10, 2).Body = TRecord{}.I32(2).Text("").Done(); }},
        TRefusal{"SensorPastTheRadioSlots", [](auto& b) { Find(b, 20, 1).Body = Sensor(49, 3, 1); }},
        TRefusal{"SensorPlacePastFour", [](auto& b) { Find(b, 20, 1).Body = Sensor(1, 3, 5); }},
        TRefusal{"KeyFobPastSixteen",
                 [](auto& b) { Find(b, 19, 1).Body = TRecord{}.U16(131).I32(17).Fill(6, 0).Done(); }},
        TRefusal{"UserPast21",
                 [](auto& b) { Find(b, 21, 4).Body = TRecord{}.I32(22).Text("").U8(0).Done(); }},
        TRefusal{"GroupPastTwo",
                 [](auto& b) { Find(b, 11, 2).Body = TRecord{}.I32(3).Text("").Done(); }},
        TRefusal{"NineGsmNumbers", [](auto& b) { Find(b, 28, 1).Body = Numbers(9, 2); }},
        TRefusal{"SevenCallbackNumbers", [](auto& b) { Find(b, 30, 1).Body = Numbers(7, 1); }},
        TRefusal{"FiveSmsNumbers", [](auto& b) { Find(b, 31, 2).Body = Numbers(5, 8); }}));

// Save and open through the pane, as the user does, with validation on.
class AmbrelFilePane : public Testing::ServerFixture {
protected:
    // Runs once, before the first fixture is built, because the initializer of Pane already asks
    // the factory for device type 97.
    static void SetUpTestSuite() { RegisterAmbrel(); }
    void TearDown() override
    {
        // The panes are released inside a server transaction; left to the member destructors, they
        // would be destroyed outside of one.
        for (auto* pane : {&Pane, &Opened}) VfcInTransaction(Server, [&] { pane->reset(); });
    }
    // The data of the save request this save made (the store lists its
    // instances by address, not by age).
    TVfhCaFileBytes Saved()
    {
        // Remembers the save requests that exist already, so the one this call adds can be told
        // from them.
        const auto before = Renderer.GetInstances(TVfpDialogSaveExecute::StaticClassInfo());
        // The file is taken from the request the server sends to the renderer, so the path is just
        // a suggested name here.
        VfcInTransaction(Server, [&] { Pane->Save(TVfhSoCaDevicePane::FilterConfiguration, "/tmp/ambrel.dlc"); });
        for (TObject* save : Renderer.GetInstances(TVfpDialogSaveExecute::StaticClassInfo()))
            if (std::find(before.begin(), before.end(), save) == before.end())
                return static_cast<TVfpDialogSaveExecute*>(save)->Data;
        // An ASSERT macro returns nothing and cannot be used in a function with a result, so the
        // failure is recorded and empty bytes go back.
        ADD_FAILURE() << "nothing saved";
        return {};
    }

    // Built with the fixture, inside a server transaction; the factory picks the pane class by the
    // device type.
    std::unique_ptr<TVfhSoCaDevicePane> Pane =
        VfcInTransaction(Server, [&] { return TVfhSoDevicePaneFactory::Instance()->CreatePane(97, Root()); });
    std::unique_ptr<TVfhSoCaDevicePane> Opened;
};

// For each edit, a new pane is changed, saved and opened again as a second pane, and the dumps of
// the two are compared.
TEST_F(AmbrelFilePane, EditedModelsOpenEqual)
{
    const struct {
        const char* Name;
        std::function<void(TVfcStorageAbstractClient&, TVfhAmbrel*)> Apply;
    } edits[] = {
        {"defaults", [](TVfcStorageAbstractClient&, TVfhAmbrel*) {}},
        {"fully populated", [](TVfcStorageAbstractClient& c, TVfhAmbrel* p) { AmbrelSample::Fill(&c, p); }},
        {"settings, groups and lists",
         [](TVfcStorageAbstractClient& c, TVfhAmbrel* p) {
             // Starts from the full sample, so the changes below are made to a panel that already
             // has lists and modules.
             AmbrelSample::Fill(&c, p);
             p->Account = 0xBEEF;
             p->SystemAccountOnly = true;
             p->SmsLanguage = 1;
             p->AlarmEventCounterResetTime = MakeDuration(7, TVfcDurationUnits::Minutes);
             p->EventsDelivery->AlarmProtocol = 2;
             // Protocol 0 and 20 seconds differ from the defaults 1 and 10, so a bridge that was
             // not read would be noticed.
             p->Bridge->Protocol = 0;
             p->Bridge->Handshake = MakeDuration(20, TVfcDurationUnits::Seconds);
             // The panel, its delivery settings and its bridge are separate objects in the store,
             // and each has to be updated by itself.
             c.UpdateInstance(p);
             c.UpdateInstance(p->EventsDelivery);
             c.UpdateInstance(p->Bridge);
             auto* g1 = ById<TVfhAmbrelGroup>(c, 1);
             auto* g2 = ById<TVfhAmbrelGroup>(c, 2);
             g2->Name = "Склад";
             c.UpdateInstance(g2);
             c.AddInstance(std::make_unique<TVfhAmbrelGroupsLinkage>(g2, g1));
             auto* user = ById<TVfhAmbrelUser>(c, 3);
             // The kind of list is chosen first and the group is then added to it, so the file
             // must carry both the kind and the entry.
             user->SetGroupsControlType(&c, vfhListAllButListed);
             c.AddInstance(std::make_unique<TVfhAmbrelUserGroupControl>(user, g2));
             auto* output = ById<TVfhAmbrelOutput>(c, 7);
             // The type is changed by a method that takes the client, unlike the plain field
             // below, which needs UpdateInstance.
             output->SetReactionType(&c, 4);
             output->Inversed = true;
             c.UpdateInstance(output);
         }},
    };
    for (const auto& edit : edits) {
        SCOPED_TRACE(edit.Name);
        // Starts each edit from a new panel, so that changes of the edit before do not carry over.
        VfcInTransaction(Server, [&] {
            Opened.reset();
            Pane = TVfhSoDevicePaneFactory::Instance()->CreatePane(97, Root());
        });
        // The model is changed in a transaction of the pane's own client; the pane itself was made
        // in one of the server.
        VfcInTransaction(Pane->Client(), [&] {
            // A change the pane sees: the file is written only then.
            Pane->Device()->Account = 0x0101;
            Pane->Client().UpdateInstance(Pane->Device());
            edit.Apply(Pane->Client(), static_cast<TVfhAmbrel*>(Pane->Device()));
        });
        // Stops when validation turned the edit down, since comparing files would then say nothing
        // about the edit.
        ASSERT_NE(Pane->Client().State(), TVfcStorageAbstractClient::vfcClientPendingInvalid);
        const TVfhCaFileBytes file = Saved();
        const std::vector<std::string> before = Dump(Pane->Client());
        // No device type is passed, so the pane has to be chosen from the content of the file.
        Opened = VfcInTransaction(Server,
                                  [&] { return TVfhSoCaDevicePane::OpenByContent(Root(), file, "c.dlc", false); });
        // The file must lead back to the Ambrel pane; a null pointer here would also make the dump
        // below fail.
        ASSERT_NE(dynamic_cast<TVfhSoCaAmbrelPane*>(Opened.get()), nullptr);
        EXPECT_EQ(Difference(before, Dump(Opened->Client())), "");
    }
}

// The fuzz target's seeds: plain bodies of a new and a populated panel,
// written (or checked) when VEK_WRITE_SEEDS=1.
TEST_F(AmbrelFiles, FuzzSeedsAreWrittenWhenAsked)
{
    // Skipped in normal runs, as the corpus is touched just on request.
    if (!std::getenv("VEK_WRITE_SEEDS")) GTEST_SKIP();
    // Opens the stored form and drops its first 64 bytes, so that the seeds hold the plain body
    // alone.
    auto body = [](const TVfhCaFileBytes& stored) {
        const TVfhCaFileBytes plain = OpenPlain(stored);
        return std::vector<std::uint8_t>(plain.begin() + 64, plain.end());
    };
    // A relative path, so the test has to be started from the directory that contains CaAmbrel.
    const std::filesystem::path corpus = "CaAmbrel/Files/AmbrelFiles_fuzz_corpus";
    TModel plain;
    Testing::CheckSeed(corpus, "plain_default", 1, body(plain.Save()));
    TModel populated;
    // The second seed comes from the full sample, which gives the fuzzer records for the lists a
    // new panel leaves empty.
    populated.M.InTransaction([&] { AmbrelSample::Fill(&populated.C(), populated.Panel); });
    Testing::CheckSeed(corpus, "plain_populated", 1, body(populated.Save()));
}

} // namespace
} // namespace Vek
