// Carvex configuration files: the blocks a file holds, account records and
// their identities, the settings record, and the stores the writer refuses.
#include "CaCarvex/Files/Files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "Native/Carvex/Application/CarvexFixture.h"
#include "Testing/FileTemplateModel.h"
#include "Testing/FuzzSeeds.h"

namespace Vek {
namespace {

using Testing::TCarvexModel;

// One block cut out of an opened file: the id and version from its header, and the body without
// the header.
struct TBlock {
    std::uint32_t Id;
    std::uint32_t Version;
    TVfhCaFileBytes Body;
};

// Cuts an opened file into its blocks. The first 64 bytes are skipped; each block is then a
// 16-byte header, with id, version and body length as little-endian 32-bit numbers at offsets 0, 4
// and 8, followed by the body. Lengths are taken as they stand, so it is meant for files the
// writer has just produced.
std::vector<TBlock> Blocks(const TVfhCaFileBytes& stored)
{
    const TVfhCaFileBytes plain = FileTesting::OpenPlain(stored);
    std::vector<TBlock> blocks;
    for (size_t at = 64; at < plain.size();) {
        const std::uint32_t length = FileTesting::Cipher::Le32(&plain[at + 8]);
        blocks.push_back({FileTesting::Cipher::Le32(&plain[at]), FileTesting::Cipher::Le32(&plain[at + 4]),
                          TVfhCaFileBytes(plain.begin() + at + 16, plain.begin() + at + 16 + length)});
        // Steps over header and body together: a block at 64 with a 100-byte body puts the next
        // header at 180.
        at += 16 + length;
    }
    return blocks;
}

// A receiver's store with the file context the pane gives its files.
class TReceiverFile : public TCarvexModel {
public:
    // The context is built from the base model's client and receiver, which exist by then because
    // the base is constructed first. Both registrations run whatever the type is; each new
    // instance may repeat them, since later calls do nothing.
    explicit TReceiverFile(std::uint16_t type = VfhCarvexTypeId) : TCarvexModel(type), Context(*Client, *Receiver)
    {
        RegisterCarvexFileBlocks();
        RegisterVossicFileBlocks();
    }
    TVfhCaFileBytes Save() { return FileTesting::SaveToBytes(Context); }
    void Open(const TVfhCaFileBytes& file) { FileTesting::OpenFromBytes(Context, file); }

    // Public because the test of refused stores hands it to the writer directly instead of going
    // through Save.
    TVfhCaFileModelContext Context;
};

// Keeps the order of the blocks in the file, so a caller can either compare that order or sort it
// away.
std::vector<std::pair<std::uint32_t, std::uint32_t>> IdsAndVersions(const TVfhCaFileBytes& file)
{
    std::vector<std::pair<std::uint32_t, std::uint32_t>> result;
    for (const TBlock& b : Blocks(file)) result.emplace_back(b.Id, b.Version);
    return result;
}

TEST(CarvexFiles, EachTypeHoldsItsRegisteredVersionsAndReadsTheNewest)
{
    TReceiverFile carvex;
    auto ids = IdsAndVersions(carvex.Save());
    // Sorted so that this check is about which blocks exist; their order is compared separately
    // below, against the registered write order.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{
                       {1, 1}, {1, 2}, {1, 3}, {1, 4}, {2, 1}, {2, 2}, {2, 3}, {2, 4}, {2, 5}}));
    std::vector<std::pair<std::uint32_t, std::uint32_t>> order;
    for (const TBlockDescriptor& d : TVfhCaFile::GetWriteOrder(VfhCarvexTypeId))
        order.emplace_back(d.BlockId, d.Version);
    EXPECT_EQ(IdsAndVersions(carvex.Save()), order);

    TReceiverFile vossic(VfhVossicTypeId);
    ids = IdsAndVersions(vossic.Save());
    std::sort(ids.begin(), ids.end());
    // Of the settings, a Vossic file has only versions 4 and 5, while its accounts come in all
    // four versions.
    EXPECT_EQ(ids, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{
                       {1, 1}, {1, 2}, {1, 3}, {1, 4}, {2, 4}, {2, 5}}));

    // Version 5 is read: the pass-through flag and the servers come back.
    carvex.InTransaction([&] {
        // The pass-through flag first appears in version 4, which does not include the numeric
        // servers of version 3; version 5 is the one that has both.
        carvex.Receiver->HeartBeatPassThroughEthernet = true;
        carvex.Receiver->HeartBeatModeEthernet = 1;
        carvex.Receiver->Ethernet->Server2 = VfhIPv4(10, 1, 2, 3);
    });
    const TVfhCaFileBytes file = carvex.Save();
    TReceiverFile reopened;
    reopened.Open(file);
    EXPECT_TRUE(reopened.Receiver->HeartBeatPassThroughEthernet);
    EXPECT_EQ(reopened.Receiver->HeartBeatModeEthernet, 1);
    EXPECT_EQ(reopened.Receiver->Ethernet->Server2, VfhIPv4(10, 1, 2, 3));
}

TEST(CarvexFiles, MainAndAdditionalAccountsRoundTripWithTheirOwnFields)
{
    TReceiverFile source;
    TVfhCarvexAccountSystem* main = source.NewAccount(0x20, "01:02:03:04:05:0a", "+7111", "222");
    source.InTransaction([&] {
        main->Description = "Склад №2";
        main->SerialReported = "AA:BB:CC:DD:EE:FF";
        main->HeartBeatPeriodGsm = VfhReceiverSeconds(90);
        main->HeartBeatPeriodEthernet = VfhReceiverSeconds(30);
    });
    source.NewAdditional(main, 0x21);
    // Without a serial this account can be recognised only by its two phones, so its additional
    // account exercises the other kind of identity.
    TVfhCarvexAccountSystem* bare = source.NewAccount(0x30, VfhCarvexNoSerial, "555", "666");
    source.NewAdditional(bare, 0x31);
    const TVfhCaFileBytes file = source.Save();

    // Version 3: the main account's eight fields, the additional one's six.
    for (const TBlock& b : Blocks(file)) {
        if (b.Id != 1 || b.Version != 3) continue;
        // A text takes a 4-byte prefix and two bytes per character: 14 bytes for "+7111" and 10
        // for "222", 24 together. The additional record has the same phones, as it repeats its
        // main account's identity.
        const size_t phones = 4 + 2 * 5 + 4 + 2 * 3;  // "+7111", "222"
        const size_t description = 4 + 2 * 8;         // "Склад №2"
        // 2 + 6 + 24 + 16 + 20 + 6 = 74 bytes. The last two terms are the description of version 2
        // and the reported serial of version 3, which only main accounts have; without them the
        // additional record is 48 bytes.
        const size_t mainRecord = 2 + 6 + phones + 16 + description + 6;
        const size_t additionalRecord = 2 + 6 + phones + 16;
        // Guards the indexing below, which reaches byte 74 + 48 = 122. The bytes checked there are
        // the low bytes of the account numbers, so a record of the wrong length shows up as a
        // wrong number at the next one.
        ASSERT_GT(b.Body.size(), mainRecord + additionalRecord);
        EXPECT_EQ(b.Body[0], 0x20);
        EXPECT_EQ(b.Body[mainRecord], 0x21);
        EXPECT_EQ(b.Body[mainRecord + additionalRecord], 0x30);
    }

    TReceiverFile target;
    // This account must be gone after opening: a file replaces the accounts in the store and does
    // not add to them, hence the two main accounts expected below.
    target.NewAccount(0x99, "09:09:09:09:09:09");
    target.Open(file);
    const auto mains = target.Accounts<TVfhCarvexAccountSystem>();
    const auto additional = target.Accounts<TVfhCarvexAccountAdditional>();
    ASSERT_EQ(mains.size(), 2u);
    ASSERT_EQ(additional.size(), 2u);
    EXPECT_EQ(mains[0]->Account, 0x20);
    EXPECT_EQ(mains[0]->Serial, "01:02:03:04:05:0a");
    EXPECT_EQ(mains[0]->SerialReported, "AA:BB:CC:DD:EE:FF");
    EXPECT_EQ(mains[0]->Description, "Склад №2");
    EXPECT_EQ(mains[0]->PhoneNumber1, "+7111");
    EXPECT_EQ(mains[0]->HeartBeatPeriodGsm, VfhReceiverSeconds(90));
    EXPECT_EQ(mains[0]->HeartBeatPeriodEthernet, VfhReceiverSeconds(30));
    EXPECT_EQ(additional[0]->Account, 0x21);
    EXPECT_EQ(additional[0]->SystemAccount, mains[0]);
    // Without a serial the additional account is linked by both phones.
    EXPECT_EQ(mains[1]->Account, 0x30);
    EXPECT_TRUE(mains[1]->HasNoSerial());
    EXPECT_EQ(additional[1]->Account, 0x31);
    EXPECT_EQ(additional[1]->SystemAccount, mains[1]);
}

TEST(CarvexFiles, AnAdditionalAccountNumberedBelowItsMainAccountKeepsItsKind)
{
    TReceiverFile source;
    TVfhCarvexAccountSystem* main = source.NewAccount(0x30, "01:02:03:04:05:06");
    source.InTransaction([&] { main->Description = "главный"; });
    // Ordered by number alone, 0x10 would come before 0x30, and the reader, knowing no main
    // account of that identity yet, would create a main account from it. The main account's record
    // therefore has to be written first.
    source.NewAdditional(main, 0x10);
    source.NewAccount(0x40, "01:02:03:04:05:07");
    TReceiverFile target;
    target.Open(source.Save());
    const auto mains = target.Accounts<TVfhCarvexAccountSystem>();
    const auto additional = target.Accounts<TVfhCarvexAccountAdditional>();
    ASSERT_EQ(mains.size(), 2u);
    ASSERT_EQ(additional.size(), 1u);
    EXPECT_EQ(mains[0]->Account, 0x30);
    EXPECT_EQ(mains[0]->Description, "главный");
    // Its serial differs from the first one's in the last byte only, which is enough to make it a
    // main account of its own.
    EXPECT_EQ(mains[1]->Account, 0x40);
    EXPECT_EQ(additional[0]->Account, 0x10);
    EXPECT_EQ(additional[0]->SystemAccount, mains[0]);
}

// The blocks of a file without those of the given ids and versions.
TVfhCaFileBytes Without(const TVfhCaFileBytes& file, std::uint32_t id, std::uint32_t version)
{
    TVfhCaFileBytes plain(64, 0);
    const TVfhCaFileBytes opened = FileTesting::OpenPlain(file);
    std::copy(opened.begin(), opened.begin() + 64, plain.begin());
    for (size_t at = 64; at < opened.size();) {
        const std::uint32_t length = FileTesting::Cipher::Le32(&opened[at + 8]);
        // A block is dropped only when both id and version match; dropping (2, 5) leaves (1, 4)
        // and (2, 4) in place.
        if (FileTesting::Cipher::Le32(&opened[at]) != id || FileTesting::Cipher::Le32(&opened[at + 4]) != version)
            plain.insert(plain.end(), opened.begin() + at, opened.begin() + at + 16 + length);
        at += 16 + length;
    }
    return FileTesting::SealPlain(std::move(plain));
}

// Version 5 keeps what the older versions lost: the receiver's own account,
// the description and the captions of the receiver's items. The receiver
// keeps one bridge account: a file whose two lines' accounts differ (none
// this program writes now) opens with the one its bridge relays under on
// both lines, and none without a bridge.
TEST(CarvexFiles, TheLatestSettingsKeepEveryAccountAndCaption)
{
    // Pairs of protocol and the account expected on both lines: 0 has no bridge and gives 0, 1
    // relays under the dial-up account 4660, 2 under the RS232 account 1234.
    for (auto [protocol, bridge] : {std::pair<int, int>{0, 0}, {1, 4660}, {2, 1234}}) {
        SCOPED_TRACE(protocol);
        TReceiverFile source;
        // The protocol is captured by a named copy because a structured binding cannot be captured
        // by a lambda before C++20.
        source.InTransaction([&, protocol = protocol] {
            source.Receiver->Protocol = static_cast<std::uint8_t>(protocol);
            source.Receiver->Account = 777;
            // The two lines get different accounts on purpose, so the result shows which of them
            // the reader chose for both.
            source.Receiver->Dialup->Account = 4660;
            source.Receiver->RS232->Account = 1234;
            source.Receiver->MagicString = "Пульт 2";
            source.Receiver->Battery->Caption = "АКБ шкафа";
            // An empty caption is a value like any other and has to come back empty.
            source.Receiver->Battery3V->Caption = "";
            source.Receiver->Power->Caption = "Сеть";
            source.Receiver->Tamper->Caption = "Крышка";
        });
        TReceiverFile target;
        target.Open(source.Save());
        EXPECT_EQ(target.Receiver->Account, 777);
        EXPECT_EQ(target.Receiver->Dialup->Account, bridge);
        EXPECT_EQ(target.Receiver->RS232->Account, bridge);
        EXPECT_EQ(target.Receiver->MagicString, "Пульт 2");
        EXPECT_EQ(target.Receiver->Battery->Caption, "АКБ шкафа");
        EXPECT_EQ(target.Receiver->Battery3V->Caption, "");
        EXPECT_EQ(target.Receiver->Power->Caption, "Сеть");
        EXPECT_EQ(target.Receiver->Tamper->Caption, "Крышка");
    }
}

// A file without version 5 (an older writer's) reads as it always has.
TEST(CarvexFiles, TheBridgeAccountFollowsTheProtocolAndTheBroadcastServerIsNotRestored)
{
    // (protocol, dialup account read back, RS232 account read back): the
    // bridge's account on both lines.
    for (auto [protocol, dialup, rs232] : {std::tuple<int, int, int>{0, 0, 0}, {1, 0x11, 0x11}, {2, 0x22, 0x22}}) {
        SCOPED_TRACE(protocol);
        TReceiverFile source;
        source.InTransaction([&, protocol = protocol] {
            source.Receiver->Protocol = static_cast<std::uint8_t>(protocol);
            source.Receiver->Dialup->Account = 0x11;
            source.Receiver->RS232->Account = 0x22;
            source.Receiver->Dialup->OutgoingPhoneNumber3 = "8123";
            // With version 5 removed, version 4 is the newest. It extends version 2 and so lacks
            // the numeric servers, leaving the addresses to their dotted text, whose parser
            // refuses 255.255.255.255. Server1 thus stays at the default of a new Ethernet object,
            // while Server2 is restored.
            source.Receiver->Ethernet->Server1 = VfhIPv4(255, 255, 255, 255);
            source.Receiver->Ethernet->Server2 = VfhIPv4(192, 168, 0, 9);
            source.Receiver->RS232->BaudRate = 9600;
        });
        TReceiverFile target;
        target.Open(Without(source.Save(), 2, 5));
        EXPECT_EQ(target.Receiver->Protocol, protocol);
        EXPECT_EQ(target.Receiver->Dialup->Account, dialup);
        EXPECT_EQ(target.Receiver->RS232->Account, rs232);
        EXPECT_EQ(target.Receiver->Dialup->OutgoingPhoneNumber3, "8123");
        EXPECT_EQ(target.Receiver->Ethernet->Server1, TVfhCarvexEthernet().Server1);
        EXPECT_EQ(target.Receiver->Ethernet->Server2, VfhIPv4(192, 168, 0, 9));
        EXPECT_EQ(target.Receiver->RS232->BaudRate, 9600);
    }
}

// A main account's serials come back as the account held them, an empty
// one empty and a typed one in its case; a file without the fourth accounts
// version (an older writer's) reads them from their bytes, as it always has.
TEST(CarvexFiles, AccountSerialsComeBackAsHeldAndOlderFilesReadTheirBytes)
{
    for (std::uint16_t type : {VfhCarvexTypeId, VfhVossicTypeId}) {
        SCOPED_TRACE(type);
        TReceiverFile source(type);
        TVfhCarvexAccountSystem* empty = source.NewAccount(0x20, "", "111", "222");
        TVfhCarvexAccountSystem* typed = source.NewAccount(0x30, "0a:0b:0c:0d:0e:0f");
        source.InTransaction([&] { typed->SerialReported = "01:02:03:04:05:06"; });
        // Linked through the phones "111" and "222", as an empty serial identifies nothing; the
        // next one is linked through its main account's serial.
        source.NewAdditional(empty, 0x21);
        source.NewAdditional(typed, 0x31);
        ASSERT_EQ(empty->SerialReported, "");
        const TVfhCaFileBytes file = source.Save();

        struct TExpected {
            const char* Serial;
            const char* Reported;
        };
        // Opens the file in a new store of the same type and checks both main accounts. The links
        // of the additional accounts are checked each time too, since they must not depend on
        // which text the serial comes back as.
        auto expect = [&](const TVfhCaFileBytes& opened, TExpected first, TExpected second) {
            TReceiverFile target(type);
            target.Open(opened);
            const auto mains = target.Accounts<TVfhCarvexAccountSystem>();
            const auto additional = target.Accounts<TVfhCarvexAccountAdditional>();
            ASSERT_EQ(mains.size(), 2u);
            ASSERT_EQ(additional.size(), 2u);
            EXPECT_EQ(mains[0]->Serial, first.Serial);
            EXPECT_EQ(mains[0]->SerialReported, first.Reported);
            EXPECT_EQ(mains[1]->Serial, second.Serial);
            EXPECT_EQ(mains[1]->SerialReported, second.Reported);
            EXPECT_EQ(additional[0]->SystemAccount, mains[0]);
            EXPECT_EQ(additional[1]->SystemAccount, mains[1]);
        };
        expect(file, {"", ""}, {"0a:0b:0c:0d:0e:0f", "01:02:03:04:05:06"});
        // From six bytes the empty serials come back as the no-serial text and the typed one in
        // upper case. The reported serial looks the same either way because it has no letters.
        expect(Without(file, 1, 4), {VfhCarvexNoSerial, VfhCarvexNoSerial}, {"0A:0B:0C:0D:0E:0F", "01:02:03:04:05:06"});

        // A serial text naming other bytes than its record's is no file this
        // program wrote: the account keeps the bytes it was placed by.
        TVfhCaFileBytes plain = FileTesting::OpenPlain(file);
        const std::string typedText = "0a:0b:0c:0d:0e:0f";
        TVfhCaFileBytes utf16;
        // Widens each character to two bytes with a zero high byte, which is right for this text
        // because it is plain ASCII.
        for (char c : typedText) utf16.insert(utf16.end(), {std::uint8_t(c), 0});
        // The older accounts versions hold the serial as six bytes, so the text found here is the
        // one in version 4.
        auto at = std::search(plain.begin(), plain.end(), utf16.begin(), utf16.end());
        ASSERT_NE(at, plain.end());
        // Index 2 * 16 = 32 is the low byte of the last character. The text now ends in 01 while
        // the record's bytes still say 0F; its length is unchanged, so the block length still
        // fits.
        at[2 * (typedText.size() - 1)] = '1';
        // Only the altered serial falls back to its bytes, shown in upper case; the empty texts of
        // the other account are still taken as held.
        expect(FileTesting::SealPlain(std::move(plain)), {"", ""}, {"0A:0B:0C:0D:0E:0F", "01:02:03:04:05:06"});
    }
}

// Each case puts two main accounts of one identity in a store and expects the writer to throw with
// the message for that kind of clash, leaving the output empty.
TEST(CarvexFiles, MainAccountsOfOneIdentityAreRefusedAndNothingIsWritten)
{
    struct TCase {
        const char* Name;
        const char* Serial1;
        const char* Serial2;
        const char* Phone;
        const char* Message;
    };
    const TCase cases[] = {
        // The same bytes whatever the text's case.
        {"serial", "01:02:03:04:05:0A", "01:02:03:04:05:0a", "1", "Значение серийного номера должно быть уникальным"},
        {"phones", VfhCarvexNoSerial, VfhCarvexNoSerial, "777",
         "Номер телефона должен быть уникальным в пределах ретранслятора"},
        // No phone was typed: what refuses them is that neither names a panel.
        {"empty phones", VfhCarvexNoSerial, "garbled", "", SVfhCarvexAccountUnknown},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TReceiverFile source;
        source.NewAccount(1, c.Serial1, c.Phone, "");
        source.NewAccount(2, c.Serial2, c.Phone, "");
        TVfhCaFileBytes file;
        try {
            // Called directly rather than through Save, so that the message can be compared and
            // the output buffer inspected after the exception.
            TVfhCaFileWriter::WriteToBytes(source.Context, file);
            ADD_FAILURE() << "written";
        } catch (const Exception& e) {
            EXPECT_EQ(std::string(e.what()), c.Message);
        }
        EXPECT_TRUE(file.empty());
    }
    // A main account with a serial and one without never share an identity.
    TReceiverFile source;
    // The phones are equal on purpose: they count only between accounts without a serial, and the
    // first account is identified by its serial.
    source.NewAccount(1, "01:02:03:04:05:06", "1", "2");
    source.NewAccount(2, VfhCarvexNoSerial, "1", "2");
    TReceiverFile target;
    target.Open(source.Save());
    EXPECT_EQ(target.Accounts<TVfhCarvexAccountSystem>().size(), 2u);
}

TEST(CarvexFiles, AnAccountsBodyCutShortIsRefusedAndTheStoreKept)
{
    TReceiverFile source;
    TVfhCarvexAccountSystem* main = source.NewAccount(0x20, "01:02:03:04:05:06", "1", "2");
    source.InTransaction([&] { main->Description = "описание"; });
    const TVfhCaFileBytes file = source.Save();
    TVfhCaFileBytes plain = FileTesting::OpenPlain(file);
    // Every version's body loses its last byte; the block lengths shrink with it.
    TVfhCaFileBytes cut(plain.begin(), plain.begin() + 64);
    // Taken by value because the body is shortened before it is written back.
    for (TBlock b : Blocks(file)) {
        // All accounts versions are cut, so whichever one the reader picks is too short; the
        // settings blocks stay whole.
        if (b.Id == 1 && !b.Body.empty()) b.Body.pop_back();
        const size_t at = cut.size();
        cut.resize(at + 16, 0);
        // Writes id, version and the new length least significant byte first, the way Blocks reads
        // them; a length of 300 becomes 2C 01 00 00. The last four header bytes stay zero.
        for (int i = 0; i < 4; ++i) {
            cut[at + i] = static_cast<std::uint8_t>(b.Id >> (8 * i));
            cut[at + 4 + i] = static_cast<std::uint8_t>(b.Version >> (8 * i));
            cut[at + 8 + i] = static_cast<std::uint8_t>(b.Body.size() >> (8 * i));
        }
        cut.insert(cut.end(), b.Body.begin(), b.Body.end());
    }
    TReceiverFile target;
    // Reading an accounts block deletes the existing accounts before it creates new ones, so
    // finding 0x55 afterwards shows that a failed opening also brings back what was deleted.
    target.NewAccount(0x55, "09:09:09:09:09:09");
    EXPECT_THROW(target.Open(FileTesting::SealPlain(cut)), EVfhCaFileUnknownFormat);
    const auto accounts = target.Accounts();
    ASSERT_EQ(accounts.size(), 1u);
    EXPECT_EQ(accounts[0]->Account, 0x55);
}

// The plain seeds of the fuzz target (bodies as this program writes them),
// compared with the committed ones; written when VEK_WRITE_SEEDS=1.
TEST(CarvexFiles, FuzzSeedsAreTheFilesThisProgramWrites)
{
    // Drops the 64-byte head, so a seed consists of the blocks alone, headers included.
    auto body = [](const TVfhCaFileBytes& stored) {
        const TVfhCaFileBytes plain = FileTesting::OpenPlain(stored);
        return std::vector<std::uint8_t>(plain.begin() + 64, plain.end());
    };
    const std::filesystem::path corpus = "CaCarvex/Files/CarvexFiles_fuzz_corpus";
    for (std::uint16_t type : {VfhCarvexTypeId, VfhVossicTypeId}) {
        TReceiverFile file(type);
        // The seeds depend on every value set here: changing one, or the layout of a block, means
        // writing the committed files again. The store has a main account with a serial and one
        // without, each with an additional account, so both ways of linking are in the seeds.
        TVfhCarvexAccountSystem* main = file.NewAccount(0x20, "01:02:03:04:05:06", "+7111", "222");
        file.InTransaction([&] {
            main->Description = "Склад";
            // Protocol 1 makes the dial-up line the bridge, so its account 0x77 is the active one.
            file.Receiver->Protocol = 1;
            file.Receiver->Dialup->Account = 0x77;
        });
        file.NewAdditional(main, 0x21);
        TVfhCarvexAccountSystem* bare = file.NewAccount(0x30, VfhCarvexNoSerial, "555", "666");
        file.NewAdditional(bare, 0x31);
        const bool vossic = type == VfhVossicTypeId;
        Testing::CheckSeed(corpus, vossic ? "plain_vossic" : "plain_carvex", vossic ? 3 : 1, body(file.Save()));
    }
}

} // namespace
} // namespace Vek
