// Quendral configuration files: the blocks a file holds and their order,
// model -> file -> model round trips, the code tables, the settings block's
// two versions, and the files refused whole.
#include "CaQuendral/Files/Files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <set>
#include <string>
#include <string_view>

#include "CaQuendral/QuendralImageFixture.h"
#include "Testing/FuzzSeeds.h"
#include "Testing/PanelFileTesting.h"
#include "Application/Files/PanelOrigin.h"
#include "CaQuendral/IO.h"
#include "Frameworks/Core/Rtl/Crc.h"
#include "Native/Conventional/Application/DeviceImages.h"

namespace Vek {
namespace {

using namespace PanelFileTesting;

const ClassInfo* const kDumped[] = {
    &TVfhQuendral::StaticClassInfo(),
    &TVfhQuendralCommunicatorGsm::StaticClassInfo(),
    &TVfhQuendralCommunicatorGsmSimCard::StaticClassInfo(),
    &TVfhQuendralBridge::StaticClassInfo(),
    &TVfhQuendralEventsDelivery::StaticClassInfo(),
    &TVfhQuendralPhoneNumberCallback::StaticClassInfo(),
    &TVfhQuendralPhoneNumberGsm::StaticClassInfo(),
    &TVfhQuendralUser::StaticClassInfo(),
    &TVfhQuendralUserPhoneNumber::StaticClassInfo(),
    &TVfhQuendralZone::StaticClassInfo(),
    &TVfhQuendralZoneAttributesArm::StaticClassInfo(),
    &TVfhQuendralZoneAttributesCommon::StaticClassInfo(),
};
const ClassInfo* const kOwned[] = {
    &TVfhQuendralZoneAttributes::StaticClassInfo(),
    &TVfhQuendralUserPhoneNumber::StaticClassInfo(),
    &TVfhQuendralCommunicatorGsmSimCard::StaticClassInfo(),
    &TVfhQuendralCommunicatorGsm::StaticClassInfo(),
    &TVfhQuendralBridge::StaticClassInfo(),
    &TVfhQuendralEventsDelivery::StaticClassInfo(),
};

// A panel in a store whose client validates as the pane's does.
struct TPane : Testing::TQuendralImageModel {
    TPane() : TQuendralImageModel(true), Context(*M.Client, *Panel) {}
    std::vector<std::string> Dump()
    {
        return TDump(*M.Client, kDumped, kOwned, TVfhQuendral::StaticClassInfo(), TVfaObject::StaticClassInfo())
            .Lines();
    }
    TVfhCaFileBytes Save() { return FileTesting::SaveToBytes(Context); }
    void Open(const TVfhCaFileBytes& file) { FileTesting::OpenFromBytes(Context, file); }

    TVfhCaFileModelContext Context;
};

class QuendralFiles : public ::testing::Test {
public:
    QuendralFiles() { RegisterQuendralFileBlocks(); }
};

TEST_F(QuendralFiles, AFileHoldsTheSettingsInBothVersionsThenTheLists)
{
    TPane pane;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> written;
    for (const TBlock& b : Blocks(pane.Save())) written.emplace_back(b.Id, b.Version);
    const std::set<std::pair<std::uint32_t, std::uint32_t>> expected = {
        {51, 2}, {51, 1}, {28, 1}, {30, 1}, {28, 2}, {30, 2}, {21, 1}, {24, 1}, {25, 1}, {26, 1},
        // The panel the configuration came from, and the image it came from.
        {63, 1}, {62, 1}, {62, 2}};
    ASSERT_EQ(written.size(), expected.size());
    EXPECT_EQ(std::set(written.begin(), written.end()), expected);
    auto at = [&](std::uint32_t id, std::uint32_t version) {
        return std::find(written.begin(), written.end(), std::pair(id, version)) - written.begin();
    };
    EXPECT_LT(at(51, 2), at(51, 1));
    EXPECT_LT(at(24, 1), at(25, 1));
    EXPECT_LT(at(24, 1), at(26, 1));
}

TEST_F(QuendralFiles, AFilledPanelComesBackWholeWithItsNumbersInTheirPlaces)
{
    TPane saved;
    saved.Fill();
    const TVfhCaFileBytes file = saved.Save();
    TPane opened;
    opened.Open(file);
    EXPECT_EQ(opened.M.Messages(), std::vector<std::string>{});
    EXPECT_FALSE(opened.Panel->Default);
    EXPECT_EQ(opened.Panel->TestPeriodGsm, MakeDuration(95, TVfcDurationUnits::Minutes));
    // GSM numbers 2, 5 and 7 come back in their places; so does the rest.
    EXPECT_EQ(opened.Ids<TVfhQuendralPhoneNumberGsm>(), saved.Ids<TVfhQuendralPhoneNumberGsm>());
    EXPECT_EQ(Difference(saved.Dump(), opened.Dump()), "");
    EXPECT_EQ(opened.Generate(), saved.Generate());

    // A file of the numbers' first versions alone numbers them from 1.
    TPane renumbered;
    renumbered.Open(Seal(Without(Blocks(file), {{28, 2}, {30, 2}}), VfhQuendralFileTypeId));
    EXPECT_EQ(renumbered.Ids<TVfhQuendralPhoneNumberGsm>(), (std::vector<std::int32_t>{1, 2, 3}));
    EXPECT_EQ(renumbered.Ids<TVfhQuendralPhoneNumberCallback>(), (std::vector<std::int32_t>{1, 2}));

    // A file holding only the first version of the settings keeps a new
    // panel's GSM test period.
    std::vector<TBlock> blocks = Blocks(file);
    std::erase_if(blocks, [](const TBlock& b) { return b.Id == 51 && b.Version == 2; });
    TPane older;
    older.Open(Seal(blocks, VfhQuendralFileTypeId));
    EXPECT_EQ(older.Panel->TestPeriodGsm, MakeDuration(180, TVfcDurationUnits::Minutes));
    EXPECT_EQ(older.Panel->SmsUsersCode, "ABC123");
    EXPECT_EQ(older.Panel->CommunicatorGsm->Sim1->Server2Address, "monitor.example.net");
}

// A file whose SMS users code the panel could not hold opens, the code named
// by a validation message (which keeps it from being written), as every
// other family's file does.
TEST_F(QuendralFiles, AnSmsUsersCodeThePanelCannotHoldOpensWithAMessage)
{
    for (const char* code : {"12G456", "1234", ""}) {
        TPane saved;
        saved.M.InTransaction([&] {
            saved.Panel->SmsUsersCode = code;
            saved.M.Client->UpdateInstance(saved.Panel);
        });
        TPane opened;
        opened.Open(saved.Save());
        EXPECT_EQ(opened.Panel->SmsUsersCode, code);
        EXPECT_EQ(opened.M.Messages(opened.Panel, "SmsUsersCode").size(), 1u) << code;
    }
}

// A zone or a user the user left without a name comes back without one, from
// a file and from the panel's image read into a new model: making the item
// gives an empty name the default caption, which the reading takes back.
TEST_F(QuendralFiles, EmptyNamesComeBackEmptyFromTheFileAndThePanel)
{
    TPane saved;
    saved.Fill();
    saved.M.InTransaction([&] {
        for (TVfhNativeDeviceItem* item : std::initializer_list<TVfhNativeDeviceItem*>{saved.Zone(1), saved.User(1)}) {
            if (auto* zone = dynamic_cast<TVfhQuendralZone*>(item)) zone->Name.clear();
            if (auto* user = dynamic_cast<TVfhQuendralUser*>(item)) user->Name.clear();
            saved.M.Client->UpdateInstance(item);
        }
    });
    ASSERT_EQ(saved.Zone(1)->Name, "");
    ASSERT_EQ(saved.User(1)->Name, "");
    TPane opened;
    opened.Open(saved.Save());
    TPane read;
    read.Parse(saved.Generate());
    for (TPane* back : {&opened, &read}) {
        SCOPED_TRACE(back == &opened ? "file" : "image");
        ASSERT_TRUE(back->Zone(1) && back->User(1));
        EXPECT_EQ(back->Zone(1)->Name, "");
        EXPECT_EQ(back->User(1)->Name, "");
        // A name the user gave stays as well.
        ASSERT_TRUE(back->Zone(7));
        EXPECT_EQ(back->Zone(7)->Name, "Гараж");
    }
    EXPECT_EQ(Difference(saved.Dump(), opened.Dump()), "");
}

TEST_F(QuendralFiles, TheFirstSettingsVersionKeepsItsLayout)
{
    TPane pane;
    pane.Fill();
    std::vector<TBlock> blocks = Blocks(pane.Save());
    const TVfhCaFileBytes& v1 = Find(blocks, 51, 1).Body;
    const TVfhCaFileBytes& v2 = Find(blocks, 51, 2).Body;
    // Version 2 is version 1 and the GSM test period in days.
    ASSERT_EQ(v2.size(), v1.size() + 8);
    EXPECT_TRUE(std::equal(v1.begin(), v1.end(), v2.begin()));
    // Ac220 (8), account (2), reset time (8), code change (1), confirmation (1),
    // the reserved byte, then the fire and panic buttons.
    EXPECT_EQ(TVfhCaFileBytes(v1.begin() + 18, v1.begin() + 23), (TVfhCaFileBytes{1, 1, 0, 0, 1}));
    // The alarm-event counter reset time is held twice.
    std::size_t twice = 0;
    const TVfhCaFileBytes reset(v1.begin() + 10, v1.begin() + 18);
    for (std::size_t at = 0; at + 8 <= v1.size(); ++at)
        twice += std::equal(reset.begin(), reset.end(), v1.begin() + std::ptrdiff_t(at));
    EXPECT_GE(twice, 2u);
}

TEST_F(QuendralFiles, ZonesGoToTheParameterBlockOfTheirKind)
{
    TPane pane;
    pane.Fill();  // zone 2 is an arm zone; zones 1, 3 to 7 common
    std::vector<TBlock> blocks = Blocks(pane.Save());
    EXPECT_EQ(Find(blocks, 25, 1).Body.size(), 4u + 6u);
    EXPECT_EQ(Find(blocks, 26, 1).Body.size(), 6 * (4u + 3u));
    TPane opened;
    opened.Open(Seal(blocks, VfhQuendralFileTypeId));
    auto* arm = dynamic_cast<TVfhQuendralZoneAttributesArm*>(opened.Zone(2)->Attributes);
    ASSERT_TRUE(arm);
    EXPECT_TRUE(arm->AllowArm);
    EXPECT_EQ(arm->ArmSignalType, 1);
}

TEST(QuendralFileCodes, ZonePairsProtocolsAndCallTypes)
{
    const struct {
        std::uint8_t Type, SubCode;
        std::int32_t ZoneType;
    } pairs[] = {{4, 2, 15}, {8, 0, 19}, {15, 0, 19}, {8, 3, 20},  {2, 1, 3},   {0, 0, 16}, {0, 1, -1},
                 {18, 0, -1}, {19, 0, -1}, {20, 0, -1}, {4, 0x83, 12}, {4, 4, -1}, {255, 0, -1}};
    for (const auto& p : pairs)
        EXPECT_EQ(kVfhPanelZonePairsTo20.FromCode(p.Type, p.SubCode), p.ZoneType)
            << int(p.Type) << "," << int(p.SubCode);
    // Every type the zone editor offers reads back as itself.
    for (std::uint8_t type = 0; type <= 20; ++type) {
        const TVfhPanelZoneTypeCode code = kVfhPanelZonePairsTo20.ToCode(type);
        EXPECT_EQ(kVfhPanelZonePairsTo20.FromCode(code.Type, code.SubCode), type);
    }

    const std::uint8_t protocolCodes[] = {0, 1, 4, 5};
    for (std::uint8_t protocol = 0; protocol < 4; ++protocol) {
        EXPECT_EQ(kVfhPanelProtocols.ToCode(protocol), protocolCodes[protocol]);
        EXPECT_EQ(kVfhPanelProtocols.ToValue(protocolCodes[protocol]), protocol);
    }
    for (std::uint8_t code : {2, 3, 6, 200}) EXPECT_EQ(kVfhPanelProtocols.ToValue(code), 0) << int(code);
    const std::uint8_t callCodes[] = {0, 2, 3, 4};
    for (std::uint8_t type = 0; type < 4; ++type) {
        EXPECT_EQ(kVfhPanelCallTypes.ToCode(type), callCodes[type]);
        EXPECT_EQ(kVfhPanelCallTypes.ToValue(callCodes[type]), type);
    }
    EXPECT_EQ(kVfhPanelCallTypes.ToValue(1), 0);
    EXPECT_EQ(kVfhPanelCallTypes.ToValue(9), 0);
}

TEST_F(QuendralFiles, UntrustedRecordsRefuseTheFileAndChangeNothing)
{
    TPane saved;
    saved.Fill();
    // The numbers' first block versions are the ones broken and read.
    const std::vector<TBlock> good = Without(Blocks(saved.Save()), {{28, 2}, {30, 2}});
    auto zone = [](std::int32_t id, std::uint8_t type, std::uint8_t subCode) {
        return TRecord{}.I32(id).Text("Зона").U8(type).U8(subCode).Done();
    };
    auto user = [](std::int32_t id) {
        TRecord r;
        r.I32(id).Text("Хозорган").Text("");
        for (int i = 0; i < 8; ++i) r.U8(0);
        return r.Done();
    };
    auto gsm = [] { return TRecord{}.Text("79000000000").U8(1).U8(2).Done(); };
    auto callback = [] { return TRecord{}.Text("4951234567").U8(2).Done(); };
    auto times = [](const TVfhCaFileBytes& record, int count) {
        TVfhCaFileBytes body;
        for (int i = 0; i < count; ++i) body.insert(body.end(), record.begin(), record.end());
        return body;
    };
    auto join = [](TVfhCaFileBytes a, const TVfhCaFileBytes& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const struct {
        const char* What;
        std::uint32_t Block;
        TVfhCaFileBytes Body;
    } cases[] = {
        {"zone 9", 24, zone(9, 4, 0)},
        {"zone 0", 24, zone(0, 4, 0)},
        {"zone twice", 24, join(zone(3, 4, 0), zone(3, 2, 0))},
        {"pair -1", 24, zone(1, 0, 1)},
        {"first byte 20", 24, zone(1, 20, 0)},
        {"second byte 4", 24, zone(1, 4, 4)},
        {"pair of type 21", 24, zone(1, 18, 0)},
        {"user 5", 21, user(5)},
        {"user twice", 21, join(user(2), user(2))},
        {"nine GSM numbers", 28, times(gsm(), 9)},
        {"seven call-back numbers", 30, times(callback(), 7)},
        {"parameters of a missing zone", 26, TRecord{}.I32(8).U8(1).U8(1).U8(1).Done()},
        {"arm parameters of a common zone", 25, TRecord{}.I32(1).U8(1).U8(1).U8(1).U8(1).U8(1).U8(1).Done()},
    };
    for (const auto& c : cases) {
        std::vector<TBlock> blocks = good;
        Find(blocks, c.Block, 1).Body = c.Body;
        TPane pane;
        pane.Fill();
        pane.M.InTransaction([&] {
            pane.Panel->Account = 77;
            pane.M.Client->UpdateInstance(pane.Panel);
        });
        const std::vector<std::string> before = pane.Dump();
        try {
            pane.Open(Seal(blocks, VfhQuendralFileTypeId));
            ADD_FAILURE() << c.What << " was read";
        } catch (const EVfhCaFileUnknownFormat& e) {
            EXPECT_STREQ(e.what(), "Неизвестный формат файла") << c.What;
        }
        EXPECT_EQ(Difference(before, pane.Dump()), "") << c.What;
        // The model left is one the image takes.
        EXPECT_NO_THROW(pane.Generate()) << c.What;
    }
}

TEST_F(QuendralFiles, ValuesOnlyAFileBringsAreCutOrRefusedWhenWritten)
{
    TPane saved;
    std::vector<TBlock> blocks = Blocks(saved.Save());
    Find(blocks, 24, 1).Body = TRecord{}.I32(1).Text("Очень длинное имя зоны").U8(4).U8(0).Done();
    Find(blocks, 26, 1).Body = TRecord{}.I32(1).U8(1).U8(0).U8(0).Done();
    TPane opened;
    opened.Open(Seal(blocks, VfhQuendralFileTypeId));
    ASSERT_TRUE(opened.Zone(1));
    EXPECT_EQ(opened.Zone(1)->Name, "Очень длинно");
    EXPECT_EQ(opened.M.Messages(), std::vector<std::string>{});
    const Testing::TImage image = opened.Generate();
    // Zone 1's name field (at 393) in the system code page, cut to 12 bytes.
    const std::vector<std::uint8_t> name(image.begin() + 393, image.begin() + 405);
    EXPECT_EQ(name, (std::vector<std::uint8_t>{0xCE, 0xF7, 0xE5, 0xED, 0xFC, ' ', 0xE4, 0xEB, 0xE8, 0xED, 0xED,
                                                0xEE}));

    // A test-alarm time-out beyond a byte of seconds opens, and the image
    // refuses it rather than keep its low byte.
    opened.M.InTransaction([&] {
        opened.Panel->TestAlarmTimeout = MakeDuration(300, TVfcDurationUnits::Seconds);
        opened.M.Client->UpdateInstance(opened.Panel);
    });
    TPane again;
    again.Open(opened.Save());
    EXPECT_EQ(again.Panel->TestAlarmTimeout, MakeDuration(300, TVfcDurationUnits::Seconds));
    try {
        again.Generate();
        ADD_FAILURE() << "an image was made";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Значение поля выходит за границы");
    }
}

// Run from the top of the source tree with VEK_WRITE_SEEDS=1 to write the
// seeds of the file reader's fuzz target.
// A configuration read from a panel: its file carries the panel and the
// image it came from.
struct TReadPane : TPane {
    TReadPane()
    {
        Fill();
        Image = Generate();
        TVfhPanelIdentity panel;
        panel.TypeId = VfhQuendralFileTypeId;
        panel.Serial = "00:2F:00:00:00:63";
        panel.Connection = VfhNextConnectionNumber();
        VfhDevicePanelConnected(Panel, panel);
        Parse(Image);
        VfhDevicePanelDisconnected(Panel);
    }
    Testing::TImage Image;
};

std::vector<std::uint8_t> BaseOf(const TVfhQuendral* panel)
{
    const std::vector<std::uint8_t>* base = VfhDeviceBase(panel);
    return base ? *base : std::vector<std::uint8_t>();
}

std::uint32_t Crc(const TVfhCaFileBytes& bytes)
{
    return TVfcHashCrc32::Instance().Checksum(bytes.data(), std::uint32_t(bytes.size()));
}
void PutLe32(TVfhCaFileBytes& bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i) bytes[at + i] = std::uint8_t(value >> (8 * i));
}

// The image a file's configuration came from comes back with it. Its first
// block version stays as it was (the image's size, its bytes, a bit a byte
// for the unknown ones), and a file holding only that version (an older
// program's) still gives the image; the second version adds the first's
// check value.
TEST_F(QuendralFiles, TheImageTheConfigurationCameFromComesBackInEitherVersion)
{
    TReadPane saved;
    const TVfhCaFileBytes file = saved.Save();
    std::vector<TBlock> blocks = Blocks(file);
    const TBlock first = Find(blocks, 62, 1);
    ASSERT_EQ(first.Body.size(), 4 + 1485 + 186u);
    EXPECT_EQ(PanelFileTesting::Le32(first.Body.data()), 1485u);
    EXPECT_EQ(TVfhCaFileBytes(first.Body.begin() + 4, first.Body.begin() + 4 + 1485), saved.Image);
    EXPECT_EQ(TVfhCaFileBytes(first.Body.begin() + 4 + 1485, first.Body.end()), TVfhCaFileBytes(186, 0));
    const TBlock second = Find(blocks, 62, 2);
    ASSERT_EQ(second.Body.size(), first.Body.size() + 4);
    EXPECT_TRUE(std::equal(first.Body.begin(), first.Body.end(), second.Body.begin()));
    EXPECT_EQ(PanelFileTesting::Le32(second.Body.data() + first.Body.size()), Crc(first.Body));

    TPane opened;
    opened.Open(file);
    EXPECT_EQ(BaseOf(opened.Panel), saved.Image);
    ASSERT_NE(VfhDeviceOrigin(opened.Panel), nullptr);
    EXPECT_EQ(VfhFileBaseStatus(opened.Panel), "");

    TPane older;
    older.Open(Seal(Without(blocks, {{62, 2}}), VfhQuendralFileTypeId));
    EXPECT_EQ(BaseOf(older.Panel), saved.Image);
}

// A damaged or inconsistent image block is dropped, never the file: the
// file opens with its configuration and the panel it came from, without the
// image, and the pane's status says the write will ask. A file without the
// block says the same.
TEST_F(QuendralFiles, ADamagedImageBlockIsDroppedAndTheFileOpens)
{
    TReadPane saved;
    const std::vector<TBlock> good = Blocks(saved.Save());
    const std::size_t image = 4, bits = 4 + 1485, check = 4 + 1485 + 186;
    struct TCase {
        const char* What;
        std::function<void(std::vector<TBlock>&)> Damage;
    };
    auto second = [](std::vector<TBlock>& blocks) -> TVfhCaFileBytes& { return Find(blocks, 62, 2).Body; };
    auto onlyFirst = [](std::vector<TBlock>& blocks) -> TVfhCaFileBytes& {
        std::erase_if(blocks, [](const TBlock& b) { return b.Id == 62 && b.Version == 2; });
        return Find(blocks, 62, 1).Body;
    };
    // The second version's body with its check value made again.
    auto recheck = [&](TVfhCaFileBytes& body) {
        PutLe32(body, body.size() - 4, Crc(TVfhCaFileBytes(body.begin(), body.end() - 4)));
    };
    const TCase cases[] = {
        {"an image byte garbled", [&](auto& b) { second(b)[image + 100] ^= 0x20; }},
        {"the check value garbled", [&](auto& b) { second(b)[check + 1] ^= 0x01; }},
        {"a byte short", [&](auto& b) { second(b).pop_back(); }},
        {"a byte more", [&](auto& b) { second(b).push_back(0); }},
        {"empty", [&](auto& b) { second(b).clear(); }},
        {"an image of another size, checked",
         [&](auto& b) {
             TVfhCaFileBytes& body = second(b);
             PutLe32(body, 0, 1484);
             body.erase(body.begin() + image + 1484, body.begin() + bits);
             recheck(body);
         }},
        {"an unknown bit past the image, checked",
         [&](auto& b) {
             TVfhCaFileBytes& body = second(b);
             body[check - 1] |= 0x80;
             recheck(body);
         }},
        {"the first version a byte short", [&](auto& b) { onlyFirst(b).pop_back(); }},
        {"the first version's size negative", [&](auto& b) { PutLe32(onlyFirst(b), 0, 0xFFFFFFFF); }},
        {"the first version's size beyond any image", [&](auto& b) { PutLe32(onlyFirst(b), 0, 70000); }},
        {"the first version without its bits", [&](auto& b) { onlyFirst(b).resize(bits); }},
        {"no image block", [&](auto& b) { std::erase_if(b, [](const TBlock& x) { return x.Id == 62; }); }},
    };
    for (const TCase& c : cases) {
        std::vector<TBlock> blocks = good;
        c.Damage(blocks);
        TPane opened;
        ASSERT_NO_THROW(opened.Open(Seal(blocks, VfhQuendralFileTypeId))) << c.What;
        EXPECT_EQ(BaseOf(opened.Panel), std::vector<std::uint8_t>()) << c.What;
        EXPECT_NE(VfhDeviceOrigin(opened.Panel), nullptr) << c.What;
        EXPECT_EQ(Difference(saved.Dump(), opened.Dump()), "") << c.What;
        // The technician is asked, not the panel; a damaged block is said to be.
        const bool damaged = std::string_view(c.What) != "no image block";
        EXPECT_EQ(VfhFileBaseStatus(opened.Panel),
                  std::string(damaged ? "Образ прибора, из которого получена конфигурация, в файле повреждён и не прочитан"
                                      : "Файл не содержит образа прибора, из которого получена конфигурация") +
                      ": перед записью будет показано, что она изменит на приборе")
            << c.What;
    }
}

TEST_F(QuendralFiles, FuzzSeedsAreWrittenWhenAsked)
{
    if (!std::getenv("VEK_WRITE_SEEDS")) GTEST_SKIP();
    const std::filesystem::path corpus = "CaQuendral/Files/QuendralFiles_fuzz_corpus";
    auto plain = [](const TVfhCaFileBytes& stored) {
        const TVfhCaFileBytes body = OpenPlain(stored);
        return std::vector<std::uint8_t>(body.begin() + 64, body.end());
    };
    TPane pane;
    Testing::CheckSeed(corpus, "plain_default", 1, plain(pane.Save()));
    pane.Fill();
    Testing::CheckSeed(corpus, "plain_populated", 1, plain(pane.Save()));
}

} // namespace
} // namespace Vek
