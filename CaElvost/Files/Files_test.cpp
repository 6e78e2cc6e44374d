// Elvost configuration files: the blocks a file holds, model -> file -> model
// round trips, record bytes, and the files refused whole.
#include "CaElvost/Files/Files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>
#include <utility>

#include "Native/Elvost/Application/ElvostFixture.h"
#include "Testing/PanelFileTesting.h"

namespace Vek {
namespace {

using namespace PanelFileTesting;
using Testing::TElvostModel;

// These classes are handed to TDump as the ones to print, and both the round-trip and the refusal
// tests compare two models through the resulting lines. A model class added later belongs here
// too, or its own fields stay outside those comparisons.
const ClassInfo* const kDumped[] = {
    &TVfhElvost::StaticClassInfo(),
    &TVfhElvostEthernet::StaticClassInfo(),
    &TVfhElvostGsm::StaticClassInfo(),
    &TVfhElvostGprs::StaticClassInfo(),
    &TVfhElvostLine::StaticClassInfo(),
    &TVfhElvostExpansion::StaticClassInfo(),
    &TVfhElvostExpansionJorral::StaticClassInfo(),
    &TVfhElvostExpansionIstrin::StaticClassInfo(),
    &TVfhElvostGroup::StaticClassInfo(),
    &TVfhElvostGroupsLinkage::StaticClassInfo(),
    &TVfhElvostOutput::StaticClassInfo(),
    &TVfhElvostOutputReactionGroup::StaticClassInfo(),
    &TVfhElvostOutputReactionTrouble::StaticClassInfo(),
    &TVfhElvostOutputReactionZone::StaticClassInfo(),
    &TVfhElvostPhoneNumberCallback::StaticClassInfo(),
    &TVfhElvostPhoneNumberGsm::StaticClassInfo(),
    &TVfhElvostPhoneNumberLine::StaticClassInfo(),
    &TVfhElvostSensor::StaticClassInfo(),
    &TVfhElvostRemoteControl::StaticClassInfo(),
    &TVfhElvostRemoteControlKey::StaticClassInfo(),
    &TVfhElvostUser::StaticClassInfo(),
    &TVfhElvostUserGroupControl::StaticClassInfo(),
    &TVfhElvostUserOutputControl::StaticClassInfo(),
    &TVfhElvostZone::StaticClassInfo(),
    &TVfhElvostZoneAttributesArm::StaticClassInfo(),
    &TVfhElvostZoneAttributesCommon::StaticClassInfo(),
};
const ClassInfo* const kOwned[] = {
    &TVfhElvostZoneAttributes::StaticClassInfo(),
    &TVfhElvostObject::StaticClassInfo(),
};

// A pane-like model with the file writer and reader at hand.
struct TPane : TElvostModel {
    // Context refers to the client and the panel held by the base, which is constructed before the
    // members here. Registering the blocks in the constructor lets a test save or open a pane
    // straight away; a test that makes two panes registers them twice.
    TPane() : TElvostModel(false), Context(*M.Client, *Panel) { RegisterElvostFileBlocks(); }
    std::vector<std::string> Dump()
    {
        // The key fob button class is passed by itself after the panel class, besides standing in
        // kDumped. The lines are plain strings, so models that live in two different stores can be
        // compared without comparing their pointers.
        return TDump(*M.Client, kDumped, kOwned, TVfhElvost::StaticClassInfo(),
                     TVfhElvostRemoteControlKey::StaticClassInfo())
            .Lines();
    }
    TVfhCaFileBytes Save() { return FileTesting::SaveToBytes(Context); }
    void Open(const TVfhCaFileBytes& file) { FileTesting::OpenFromBytes(Context, file); }
    TVfhCaFileModelContext Context;
};

TEST(ElvostFiles, AFileHoldsThe58BlocksInDependencyOrderAndReadsTheNewestOfEach)
{
    TPane pane;
    const std::vector<TBlockKey> written = WrittenBlocks(pane.Save());
    // The 58 entries are pairs of block id and version. The set below drops the version, so 58
    // blocks under 29 ids means that a number of ids are written in more than one version.
    ASSERT_EQ(written.size(), 58u);
    std::set<std::uint32_t> ids;
    for (const auto& w : written) ids.insert(w.first);
    EXPECT_EQ(ids.size(), 29u);
    // Gives the place of a block in the written order. A block that is not there gives 58, beyond
    // the real places 0 to 57, so a newer version missing from the file fails the comparisons
    // below.
    auto at = [&](std::uint32_t id, std::uint32_t version) {
        return std::find(written.begin(), written.end(), std::pair(id, version)) - written.begin();
    };
    // The newer version has to stand before the older one of the same id, here version 2 of block
    // 3 before its version 1, and version 4 of block 9 before its version 1.
    EXPECT_LT(at(3, 2), at(3, 1));
    EXPECT_LT(at(9, 4), at(9, 1));
    ExpectDependenciesFirst(written);
}

using TEdit = TModelEdit<TPane>;

class ElvostFileRoundTrip : public ::testing::TestWithParam<TEdit> {};

TEST_P(ElvostFileRoundTrip, SaveThenOpenGivesAnEqualModel)
{
    TPane source;
    // The edit runs before the dump and the save, so both see the same model.
    GetParam().Apply(source);
    // The modules report their firmware; a file does not carry it.
    source.M.InTransaction([&] {
        for (TObject* o : source.M.Client->GetInstances(TVfhElvostExpansion::StaticClassInfo()))
            static_cast<TVfhElvostExpansion*>(o)->FirmwareVersion = 0;
    });
    const std::vector<std::string> before = source.Dump();
    // The target is a fresh pane that has not had the edit. Whatever the edit changed can
    // therefore reach its dump through the file alone.
    TPane target;
    target.Open(source.Save());
    // Difference gives text, and an empty text stands for equal dumps, so a failure prints what
    // differs and not just that something does.
    EXPECT_EQ(Difference(before, target.Dump()), "");
}

// "New" saves a model nobody edited, which checks the defaults; the other two cases change it
// before the save. The lambda at the end takes the case's name as the test's name.
INSTANTIATE_TEST_SUITE_P(
    Models, ElvostFileRoundTrip,
    ::testing::Values(TEdit{"New", [](TPane&) {}},
                      TEdit{"BroadlyEdited",
                            [](TPane& p) {
                                p.EditBroadly();
                                // Numbers come back 1, 2, 3 in file order.
                                p.M.InTransaction([&] {
                                    for (auto* n : p.M.All<TVfhElvostPhoneNumberCallback>()) n->SetId(1, p.M.Client);
                                });
                            }},
                      TEdit{"PortsAndProtocols", [](TPane& p) {
                                p.NewModule(vfhElvostGsmModule, 1);
                                p.NewModule(vfhElvostEthernetModule, 1);
                                p.M.InTransaction([&] {
                                    p.Panel->Gsm->AlarmProtocol = 2;
                                    p.Panel->Gsm->NonAlarmProtocol = 1;
                                    // 65535 is the largest value of a 16-bit port. It would come
                                    // back changed if a block passed it through a signed 16-bit
                                    // number.
                                    p.Panel->Gprs->Port = 65535;
                                    p.Panel->Ethernet->ServerPort = 65535;
                                    // 30 seconds is less than the one-minute step in which the
                                    // panel image holds this period, so the case shows that the
                                    // file keeps it finer than the image does.
                                    p.Panel->Gsm->TestPeriod = MakeDuration(30, TVfcDurationUnits::Seconds);
                                });
                            }}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(ElvostFiles, RecordsHoldTheirBytes)
{
    TPane pane;
    pane.EditBroadly();
    const std::vector<TBlock> blocks = Blocks(pane.Save());
    // Body is returned by value, so the slices taken below own their bytes. The cast is there
    // because Find is given a list that is not const.
    const auto body = [&](std::uint32_t id, std::uint32_t version) { return Find(const_cast<std::vector<TBlock>&>(blocks), id, version).Body; };
    // Sixteen groups of 30 bytes make 480 bytes.
    EXPECT_EQ(body(11, 1).size(), 16u * 30);
    // Zone 2, a corridor: group 1, code 4 with sub-code 2.
    const TVfhCaFileBytes zones = body(24, 1);
    // A zone record is two 32-bit numbers and two bytes, 4 + 4 + 1 + 1 = 10. Zone 2 is the second
    // record, so it lies at bytes 10 to 19.
    EXPECT_EQ(zones.size() % 10, 0u);
    EXPECT_EQ(TVfhCaFileBytes(zones.begin() + 10, zones.begin() + 20), TRecord{}.I32(2).I32(1).U8(4).U8(2).Done());
    EXPECT_EQ(body(12, 1).size(), 8u);
    EXPECT_EQ(body(25, 1).size() % 10, 0u);
    EXPECT_EQ(body(26, 1).size() % 7, 0u);
    EXPECT_EQ(body(13, 1).size() % 8, 0u);
    // The beacon (output 4) has no signal record.
    EXPECT_EQ(body(14, 1).size(), (body(13, 1).size() / 8 - 1) * 15);
    EXPECT_EQ(body(15, 2).size() % 5, 0u);
    const TVfhCaFileBytes sensors = body(20, 1);
    // Two sensors of 20 bytes: a 16-bit type, three 32-bit numbers and a six-byte serial, 2 + 12 +
    // 6.
    ASSERT_EQ(sensors.size(), 2u * 20);
    // The three numbers are the sensor's own number 1, its zone 41 and its place 2 in that zone.
    EXPECT_EQ(TVfhCaFileBytes(sensors.begin(), sensors.begin() + 20),
              TRecord{}.U16(128).I32(1).I32(41).I32(2).Mac("00:00:80:11:22:33").Done());
    // The whole block is compared, so it must hold exactly this one record of 2 + 4 + 6 = 12
    // bytes.
    EXPECT_EQ(body(19, 1), TRecord{}.U16(64).I32(5).Mac("00:00:40:0A:0B:0C").Done());
    EXPECT_EQ(body(18, 1).size(), 4u * 13);
    // 30 s is 30/86400 days.
    const TVfhCaFileBytes groups = body(11, 1);
    double enter = 0;
    // The enter timeout is a double at byte 6 of the first group's record. It is copied out
    // because that offset is not aligned for a double.
    std::memcpy(&enter, groups.data() + 6, 8);
    EXPECT_DOUBLE_EQ(enter, 30.0 / 86400);
}

TEST(ElvostFiles, DeviceSettingsVersionOneLeavesTheChannelsItDoesNotHold)
{
    TPane source;
    source.M.InTransaction([&] {
        source.Panel->Account = 0x1234;
        // Both channels are switched off in the source, so finding them on in the target shows
        // that their state did not come from the file.
        source.Panel->Gprs->Enabled = false;
        source.Panel->Gsm->Enabled = false;
        source.Panel->Line->DialType = 1;
    });
    std::vector<TBlock> blocks = Blocks(source.Save());
    // Leaves version 1 of block 3 as its one version in the file; the reader would otherwise take
    // a newer one.
    std::erase_if(blocks, [](const TBlock& b) { return b.Id == 3 && b.Version >= 2; });
    TPane target;
    target.Open(Seal(blocks, VfhElvostFileTypeId));
    EXPECT_EQ(target.Panel->Account, 0x1234);
    EXPECT_EQ(target.Panel->Line->DialType, 1);
    EXPECT_TRUE(target.Panel->Gprs->Enabled);
    EXPECT_TRUE(target.Panel->Gsm->Enabled);
}

// Numbers set in place 2 alone come back in place 2 (the later versions
// carry each number's Id); a file of the first versions alone numbers them
// from 1, as it always has.
// The radio sensors' test-period delay, which no earlier settings version
// held, comes back through the third; a file without it opens with 5 min.
TEST(ElvostFiles, TheSensorsTestPeriodDelayComesBackThroughTheThirdSettings)
{
    TPane source;
    source.M.InTransaction([&] {
        // Zero differs from the 5 minutes that a file without the value opens with, so the two
        // outcomes below cannot be mistaken for each other.
        source.Panel->SensorTroublesSendDelay = MakeDuration(0, TVfcDurationUnits::Minutes);
        source.M.Client->UpdateInstance(source.Panel);
        return 0;
    });
    const std::vector<TBlock> blocks = Blocks(source.Save());
    TPane target;
    target.Open(Seal(blocks, VfhElvostFileTypeId));
    EXPECT_EQ(target.Panel->SensorTroublesSendDelay, MakeDuration(0, TVfcDurationUnits::Minutes));
    TPane older;
    // The same blocks less version 3 of block 3: what remains does not carry the delay, and the
    // pane's 5 minutes stand.
    older.Open(Seal(Without(blocks, {{3, 3}}), VfhElvostFileTypeId));
    EXPECT_EQ(older.Panel->SensorTroublesSendDelay, MakeDuration(5, TVfcDurationUnits::Minutes));
}

TEST(ElvostFiles, PhoneNumbersKeepTheirPlaces)
{
    using TLists = TSecondNumbers<TVfhElvostPhoneNumberGsm, TVfhElvostPhoneNumberCallback, TVfhElvostPhoneNumberLine>;
    TPane source;
    source.M.InTransaction([&] { TLists::Make(*source.M.Client, source.Panel); return 0; });
    // Checks the starting point first: without the numbers in place 2 the comparisons below would
    // show nothing about keeping places.
    ASSERT_EQ(TLists::Places(*source.M.Client, source.Panel), TLists::AllAt(2));
    const std::vector<TBlock> blocks = Blocks(source.Save());
    TPane target;
    target.Open(Seal(blocks, VfhElvostFileTypeId));
    EXPECT_EQ(TLists::Places(*target.M.Client, target.Panel), TLists::AllAt(2));
    TPane older;
    // Taking out version 2 of blocks 28, 29 and 30 leaves no place numbers in the file, so the
    // readers count from 1 and the expected place changes from 2 to 1.
    older.Open(Seal(Without(blocks, {{28, 2}, {30, 2}, {29, 2}}), VfhElvostFileTypeId));
    EXPECT_EQ(TLists::Places(*older.M.Client, older.Panel), TLists::AllAt(1));
}

// A status output's timing, inversion, signal and user editing (which the
// parameters block leaves out) and a module's own account and
// factory-settings mark come back through the later outputs and module
// blocks; a file of the first versions alone reads them as it always has.
TEST(ElvostFiles, OutputParametersAndModuleAccountsComeBackThroughTheLaterBlocks)
{
    TPane source;
    auto* keypad = source.NewModule<TVfhElvostExpansionJorral>(vfhElvostKeypad, 2);
    TVfhElvostOutput* status = nullptr;
    source.M.InTransaction([&] {
        // Index 3 is the fourth output in the order the store lists them. It is turned into a
        // status output by reaction type 13, the type whose parameters the first outputs block
        // leaves out.
        status = source.M.All<TVfhElvostOutput>().at(3);
        status->SetReactionType(source.M.Client, 13);
        status->Duration = MakeDuration(250, TVfcDurationUnits::Seconds);
        status->Inversed = status->AllowUserEditing = true;
        status->SignalType = 1;
        source.M.Client->UpdateInstance(status);
        keypad->Account = 777;
        keypad->Default = false;
        source.M.Client->UpdateInstance(keypad);
        return 0;
    });
    // The Id is kept because the target has its own objects; the pointer from the source's store
    // would match none of them.
    const std::int32_t statusId = status->Id;
    const std::vector<TBlock> blocks = Blocks(source.Save());
    // A failed ASSERT_NE leaves this lambda and not the test, so the second call of check still
    // runs after a failure in the first.
    auto check = [&](const std::vector<TBlock>& file, bool kept) {
        TPane target;
        target.Open(Seal(file, VfhElvostFileTypeId));
        TVfhElvostOutput* output = nullptr;
        for (auto* o : target.M.All<TVfhElvostOutput>())
            if (o->Id == statusId && o->Device == target.Panel) output = o;
        ASSERT_NE(output, nullptr);
        // The reaction type is expected in both cases, as the first version of the outputs block
        // already holds it; the fields below depend on kept.
        EXPECT_EQ(output->ReactionType, 13);
        EXPECT_EQ(output->Duration, kept ? MakeDuration(250, TVfcDurationUnits::Seconds) : TVfcDuration{});
        EXPECT_EQ(output->Inversed, kept);
        EXPECT_EQ(output->AllowUserEditing, kept);
        EXPECT_EQ(output->SignalType, kept ? 1 : 0);
        TVfhElvostExpansionJorral* second = nullptr;
        for (auto* k : target.M.All<TVfhElvostExpansionJorral>())
            if (k->Id == 2) second = k;
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(second->Account, kept ? 777 : 0);
    };
    check(blocks, true);
    check(Without(blocks, {{13, 2}, {4, 3}}), false);
}

// One way to spoil a valid file: Break changes the decoded blocks in place, before they are sealed
// into a file again.
struct TRefusal {
    const char* Name;
    std::function<void(std::vector<TBlock>&)> Break;
};
// Lets the test framework print a case by its name; without it the parameter would be shown as raw
// bytes.
std::ostream& operator<<(std::ostream& out, const TRefusal& r) { return out << r.Name; }

class ElvostFileRefusal : public ::testing::TestWithParam<TRefusal> {};

// Values the panel cannot hold, or records naming what is not there, refuse
// the file and leave the model as it was.
TEST_P(ElvostFileRefusal, TheFileIsRefusedAndTheStoreKept)
{
    TPane source;
    // The blocks come from a model that saves correctly, so the change made by Break is the one
    // reason to refuse the file.
    source.EditBroadly();
    std::vector<TBlock> blocks = Blocks(source.Save());
    GetParam().Break(blocks);

    TPane target;
    target.M.InTransaction([&] {
        // Gives the target an account of its own. A refused file that had already replaced or
        // reset part of the model would then show up in the second dump.
        target.Panel->Account = 0x0777;
        target.M.Client->UpdateInstance(target.Panel);
    });
    const std::vector<std::string> before = target.Dump();
    EXPECT_THROW(target.Open(Seal(blocks, VfhElvostFileTypeId)), EVfhCaFileUnknownFormat);
    EXPECT_EQ(Difference(before, target.Dump()), "");
}

// The record is refused before anything a later version adds to it is read:
// appended to every version of the block (the version given among them), each
// reader refuses it.
void Append(std::vector<TBlock>& blocks, std::uint32_t id, std::uint32_t version, const TVfhCaFileBytes& record)
{
    Find(blocks, id, version);
    for (TBlock* b : Versions(blocks, id)) b->Body.insert(b->Body.end(), record.begin(), record.end());
}

// The zone, output and sensor records appended here have the full length of the version named (10,
// 8 and 20 bytes), so there it is the value that is refused: group 30 of 16, or place 5 of 4 in a
// zone. ShortDeviceSettings is the opposite case, a body cut to 20 bytes.
INSTANTIATE_TEST_SUITE_P(
    Faults, ElvostFileRefusal,
    ::testing::Values(
        TRefusal{"ZoneOfAMissingGroup", [](auto& b) { Append(b, 24, 1, TRecord{}.I32(5).I32(30).U8(4).U8(0).Done()); }},
        TRefusal{"ZoneNoDeviceOwns", [](auto& b) { Append(b, 24, 1, TRecord{}.I32(90).I32(1).U8(4).U8(0).Done()); }},
        TRefusal{"ParametersOfAMissingZone",
                 [](auto& b) { Append(b, 26, 1, TRecord{}.I32(70).U8(1).U8(0).U8(0).Done()); }},
        TRefusal{"ArmParametersOfAnOrdinaryZone",
                 [](auto& b) { Append(b, 25, 1, TRecord{}.I32(3).U8(1).U8(1).U8(0).U8(0).U8(0).U8(0).Done()); }},
        TRefusal{"OutputThatIsNotThere",
                 [](auto& b) { Append(b, 13, 1, TRecord{}.I32(40).U8(2).U8(0).U8(0).U8(0).Done()); }},
        TRefusal{"TroubleAbove13", [](auto& b) { Append(b, 15, 2, TRecord{}.I32(3).U8(14).Done()); }},
        TRefusal{"RelayModule99", [](auto& b) { Append(b, 10, 2, TRecord{}.I32(99).U8(0).U8(0).U8(0).U8(0).Done()); }},
        TRefusal{"SensorBeyondTheSlots",
                 [](auto& b) { Append(b, 20, 1, TRecord{}.U16(128).I32(251).I32(1).I32(1).Mac("").Done()); }},
        TRefusal{"NumberFiveInAZone",
                 [](auto& b) { Append(b, 20, 1, TRecord{}.U16(128).I32(9).I32(1).I32(5).Mac("").Done()); }},
        TRefusal{"ShortDeviceSettings", [](auto& b) { Find(b, 3, 3).Body.resize(20); }}),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace
} // namespace Vek
