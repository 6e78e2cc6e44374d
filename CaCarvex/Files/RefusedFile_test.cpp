// A Carvex or Vossic configuration file refused partway through leaves the
// receiver's store exactly as it was, whatever its blocks wrote before.
#include "CaCarvex/Files/Files.h"

#include <gtest/gtest.h>

#include <vector>

#include "Native/Carvex/Application/CarvexFixture.h"
#include "Testing/FileTemplateModel.h"
#include "Testing/ModelFingerprint.h"
#include "Testing/RefusedFileTesting.h"

namespace Vek {
namespace {

class TRefusedReceiverFile : public Testing::TCarvexModel {
public:
    explicit TRefusedReceiverFile(std::uint16_t type = VfhCarvexTypeId) : TCarvexModel(type), Context(*Client, *Receiver)
    {
        RegisterCarvexFileBlocks();
        RegisterVossicFileBlocks();
    }
    TVfhCaFileBytes Save() { return FileTesting::SaveToBytes(Context); }
    void Open(const TVfhCaFileBytes& file) { FileTesting::OpenFromBytes(Context, file); }

    TVfhCaFileModelContext Context;
};

// The settings block sets the bridge account, then meets a value it cannot
// take: the file (the fuzz target's input, its body behind a Carvex header)
// is refused and the account read from an earlier file stays.
TEST(CarvexRefusedFile, TheSettingsBlockRaisingAfterTheBridgeAccountLeavesItAsItWas)
{
    const std::vector<std::uint8_t> body{
        0x02, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x34, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x7c, 0x01, 0x01, 0x00, 0x00, 0x17, 0x6c, 0xc1, 0x16, 0x6c, 0xc1, 0x46, 0x3f, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x6e, 0x74, 0x45, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x35, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    TVfhCaFileBytes plain(64, 0);
    plain[0] = 1;
    plain[4] = static_cast<std::uint8_t>(VfhCarvexTypeId);
    plain[5] = static_cast<std::uint8_t>(VfhCarvexTypeId >> 8);
    plain.insert(plain.end(), body.begin(), body.end());

    // The configuration of the fuzz target's seed.
    TRefusedReceiverFile earlier;
    TVfhCarvexAccountSystem* main = earlier.NewAccount(0x20, "01:02:03:04:05:06", "+7111", "222");
    earlier.InTransaction([&] {
        main->Description = "Склад";
        earlier.Receiver->Protocol = 1;
        earlier.Receiver->Dialup->Account = 0x77;
        earlier.Client->UpdateInstance(main);
        earlier.Client->UpdateInstance(earlier.Receiver);
        earlier.Client->UpdateInstance(earlier.Receiver->Dialup);
    });
    earlier.NewAdditional(main, 0x21);
    earlier.NewAdditional(earlier.NewAccount(0x30, VfhCarvexNoSerial, "555", "666"), 0x31);
    TRefusedReceiverFile target;
    target.Open(earlier.Save());
    ASSERT_EQ(target.Receiver->Dialup->Account, 0x77);
    const Testing::TModelFingerprint before(*target.Client);
    EXPECT_THROW(target.Open(FileTesting::SealPlain(plain)), EVfhCaFileUnknownFormat);
    EXPECT_EQ(target.Receiver->Dialup->Account, 0x77);
    EXPECT_EQ(before.Difference(*target.Client), "");
}

// Every block of a file of both types, cut short as the last block, read
// into a receiver holding a configuration of its own.
TEST(CarvexRefusedFile, EveryBlockCutShortLeavesEveryObjectAsItWas)
{
    for (std::uint16_t type : {VfhCarvexTypeId, VfhVossicTypeId}) {
        SCOPED_TRACE(type);
        TRefusedReceiverFile source(type);
        TVfhCarvexAccountSystem* main = source.NewAccount(0x20, "01:02:03:04:05:06", "+7111", "222");
        source.InTransaction([&] {
            main->Description = "Склад";
            source.Receiver->Protocol = 1;
            source.Receiver->Dialup->Account = 0x77;
            source.Receiver->Dialup->OutgoingPhoneNumber3 = "8123";
            source.Receiver->RS232->Account = 0x66;
            source.Receiver->RS232->BaudRate = 9600;
            source.Receiver->Ethernet->Server2 = VfhIPv4(192, 168, 0, 9);
        });
        source.NewAdditional(main, 0x21);
        source.NewAccount(0x30, VfhCarvexNoSerial, "555", "666");

        TRefusedReceiverFile target(type);
        TVfhCarvexAccountSystem* own = target.NewAccount(0x55, "09:09:09:09:09:09", "+7999");
        target.InTransaction([&] { own->Description = "Офис"; });
        target.NewAdditional(own, 0x56);
        const TVfhCaFileBytes reset = target.Save();

        const Testing::TCutFilesResult result = Testing::ExpectCutFilesRefusedWhole(
            *target.Client, [&](const TVfhCaFileBytes& file) { target.Open(file); }, source.Save(), type, reset);
        EXPECT_GE(result.Refused, 6u);
    }
}

} // namespace
} // namespace Vek
