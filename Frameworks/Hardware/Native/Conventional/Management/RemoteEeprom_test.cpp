/*
 * Checks the writer and the reader of remote configuration images against each other and against
 * bytes assembled by hand. The fixture saves one image with a separate mask; its tests read that
 * file back, recompute its digest from a hand-built body, and damage or cut copies of it. The
 * tests outside the fixture build their own objects, or pass plain bytes through Seal to get files
 * that the writer would not produce, such as one with another format byte.
 */
#include "Frameworks/Hardware/Native/Conventional/Management/RemoteEeprom.h"

#include "Frameworks/Core/Rtl/Exceptions.h"
#include "Frameworks/Core/Rtl/Md5.h"
#include "Frameworks/Hardware/Native/Conventional/Management/Keys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

namespace Vek {
namespace {

using Bytes = std::vector<uint8_t>;
const TVfhNativeMdRemoteEeprom::TSerial kSerial = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC};

// Steps by 7 modulo 256, so seed 3 gives 3, 10, 17 and so on. As 7 is odd, the values repeat only
// after 256 bytes, and a copy shifted by a few positions shows as a mismatch.
Bytes EepromPattern(size_t n, uint8_t seed)
{
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(seed + i * 7);
    return b;
}

// Answers a placeholder text when nothing is raised, so a missing exception fails the comparison
// with the expected message. Exceptions not derived from Exception pass through to the test
// framework.
std::string MessageOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const Exception& e) {
        return e.Message();
    }
    return "(no exception)";
}

class RemoteEepromFile : public ::testing::Test {
protected:
    Bytes Image = EepromPattern(576, 3);
    Bytes Mask = EepromPattern(576, 200);
    // Built from Image and Mask, so it must stay declared after them: members are initialised in
    // order of declaration.
    Bytes File = TVfhNativeMdRemoteEeprom(81, 0x1A2B, kSerial, Image, Mask).SaveToBytes();
};

TEST_F(RemoteEepromFile, WriteThenReadGivesTheSameImage)
{
    ASSERT_EQ(File.size(), 32u + 2 * 576);
    EXPECT_EQ(File[0], 0xCC);
    EXPECT_EQ(File[1], 0x55);
    EXPECT_EQ(File[2], 0xBB);
    EXPECT_EQ(File[3], 0x77);

    const auto read = TVfhNativeMdRemoteEeprom::CreateFromBytes(File);
    EXPECT_EQ(read.GetDeviceType(), 81);
    EXPECT_EQ(read.GetAccount(), 0x1A2B);
    EXPECT_EQ(read.GetSerial(), kSerial);
    EXPECT_EQ(read.GetImage(), Image);
    EXPECT_EQ(read.GetMask(), Mask);

    uint16_t type = 0;
    EXPECT_TRUE(TVfhNativeMdRemoteEeprom::ReadDeviceType(File, type));
    EXPECT_EQ(type, 81);
}

TEST_F(RemoteEepromFile, BodyIsEncipheredAndDigestCoversThePlainBytes)
{
    // The plain image must not show through, and the digest must be that of the
    // plain bytes (so a reader that skips deciphering cannot pass).
    EXPECT_EQ(std::search(File.begin(), File.end(), Image.begin(), Image.begin() + 16), File.end());
    // Holds the file from byte 20 on, so each offset is 20 less than in the file: the type moves
    // from 22 to 2, the account from 24 to 4, the serial from 26 to 6 and the image from 32 to 12.
    Bytes plain(32 + 2 * Image.size() - 20, 0);
    plain[0] = 1;
    plain[2] = 81;
    plain[4] = 0x2B;
    plain[5] = 0x1A;
    std::copy(kSerial.begin(), kSerial.end(), plain.begin() + 6);
    std::copy(Image.begin(), Image.end(), plain.begin() + 12);
    std::copy(Mask.begin(), Mask.end(), plain.begin() + 12 + static_cast<ptrdiff_t>(Image.size()));
    TVfcMd5Digest digest;
    TVfcMd5Digest::Calculate(digest, plain.data(), static_cast<uint32_t>(plain.size()));
    EXPECT_EQ(std::memcmp(digest.Bytes, File.data() + 4, 16), 0);
}

TEST_F(RemoteEepromFile, EveryChangedByteIsRefused)
{
    uint16_t type = 1;
    for (size_t at = 0; at < File.size(); ++at) {
        if (at >= 4 && at < 20) continue; // the digest itself: checked below
        Bytes bad = File;
        // In the first four bytes the change breaks the magic. From byte 20 on it alters the
        // deciphered body, which then no longer matches the stored digest.
        bad[at] ^= 0x01;
        EXPECT_EQ(MessageOf([&] { TVfhNativeMdRemoteEeprom::CreateFromBytes(bad); }), "Неизвестный формат файла")
            << "byte " << at;
        EXPECT_FALSE(TVfhNativeMdRemoteEeprom::ReadDeviceType(bad, type)) << "byte " << at;
        EXPECT_EQ(type, 0);
    }
    // Bytes 12..19 of the digest are not part of the vector: only the comparison sees them.
    for (size_t at : {4u, 11u, 12u, 19u}) {
        Bytes bad = File;
        // 4 and 11 are the ends of the part that serves as vector, 12 and 19 the ends of the rest.
        // A change in the first part also makes the body decipher differently.
        bad[at] ^= 0x80;
        EXPECT_FALSE(TVfhNativeMdRemoteEeprom::ReadDeviceType(bad, type)) << "byte " << at;
    }
}

TEST_F(RemoteEepromFile, ShortOrOddFilesAreRefused)
{
    // Without image bytes the writer produces the bare head, which the reader refuses as too
    // short.
    const Bytes empty = TVfhNativeMdRemoteEeprom(81, 1, kSerial, Bytes{}).SaveToBytes();
    ASSERT_EQ(empty.size(), 32u);
    Bytes odd = File;
    odd.push_back(0); // 32 + 1153 bytes: no image and mask of one length
    // The cases stop at different checks: the first three at the length, the odd one at the
    // parity. The last is still even and keeps its magic, so only the digest gives it away.
    const Bytes cases[] = {empty, Bytes(File.begin(), File.begin() + 31), Bytes{}, odd,
                           Bytes(File.begin(), File.end() - 2)};
    for (const Bytes& bytes : cases) {
        EXPECT_EQ(MessageOf([&] { TVfhNativeMdRemoteEeprom::CreateFromBytes(bytes); }), "Неизвестный формат файла")
            << bytes.size();
        // Starts non-zero in each round, so the 0 expected below must have been written by the
        // call.
        uint16_t type = 7;
        EXPECT_FALSE(TVfhNativeMdRemoteEeprom::ReadDeviceType(bytes, type));
        EXPECT_EQ(type, 0);
    }
}

TEST(RemoteEeprom, WithoutMaskTheImageStandsForIt)
{
    const Bytes image = EepromPattern(10, 1);
    const TVfhNativeMdRemoteEeprom written(85, 2, kSerial, image);
    EXPECT_TRUE(written.GetMask().empty());
    // The object itself keeps no mask; the copy of the image first appears in the saved bytes.
    const auto read = TVfhNativeMdRemoteEeprom::CreateFromBytes(written.SaveToBytes());
    EXPECT_EQ(read.GetImage(), image);
    EXPECT_EQ(read.GetMask(), image);
}

// Digests and enciphers a plain file the way the writer does.
Bytes Seal(Bytes plain)
{
    // Needs at least 20 bytes, as the unsigned subtraction would wrap below that. The magic and
    // the plain fields are left to the caller.
    const uint32_t count = static_cast<uint32_t>(plain.size() - 20);
    TVfcMd5Digest digest;
    TVfcMd5Digest::Calculate(digest, plain.data() + 20, count);
    std::memcpy(plain.data() + 4, digest.Bytes, 16);
    TVfcGostIv iv;
    std::memcpy(iv.data(), plain.data() + 4, 8);
    VfhFileCipher().EncryptCfb(plain.data() + 20, count, iv);
    return plain;
}

TEST(RemoteEeprom, FormatByteIsNotCheckedAndFieldsAreLittleEndian)
{
    Bytes plain = {0xCC, 0x55, 0xBB, 0x77};
    // The four bytes after the head split into a two-byte image and a two-byte mask.
    plain.resize(32 + 4, 0);
    // Seal digests this value along with the rest, so the file passes the digest check and the odd
    // format reaches the reader.
    plain[20] = 9;
    // 262 is 0x0106 and needs both bytes; read in the other order it would be 0x0601, or 1537.
    plain[22] = 0x06; // type 262
    plain[23] = 0x01;
    plain[24] = 0x34; // account 0x1234
    plain[25] = 0x12;
    std::copy(kSerial.begin(), kSerial.end(), plain.begin() + 26);
    plain[32] = 0xA1;
    plain[33] = 0xA2;
    plain[34] = 0xB1;
    plain[35] = 0xB2;
    const auto read = TVfhNativeMdRemoteEeprom::CreateFromBytes(Seal(plain));
    EXPECT_EQ(read.GetDeviceType(), 262);
    EXPECT_EQ(read.GetAccount(), 0x1234);
    EXPECT_EQ(read.GetSerial(), kSerial);
    EXPECT_EQ(read.GetImage(), (Bytes{0xA1, 0xA2}));
    EXPECT_EQ(read.GetMask(), (Bytes{0xB1, 0xB2}));
}

TEST(RemoteEeprom, CreateRefusesMissingIdentity)
{
    const TVfhNativeMdRemoteEeprom::TSerial zero{};
    const Bytes image = EepromPattern(4, 0);
    struct Case {
        uint16_t Type;
        uint16_t Account;
        TVfhNativeMdRemoteEeprom::TSerial Serial;
        const char* Message;
    } cases[] = {
        {85, 0, kSerial, "Неправильное значение аккаунта"},
        {0, 0, zero, "Неправильное значение аккаунта"}, // account is checked first
        {0, 5, kSerial, "Неправильное значение серийного номера"},
        {85, 5, zero, "Неправильное значение серийного номера"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MessageOf([&] { TVfhNativeMdRemoteEeprom(c.Type, c.Account, c.Serial, image); }), c.Message);
    // Only the last byte is set, so a check that stopped before the sixth byte would wrongly raise
    // here.
    const TVfhNativeMdRemoteEeprom::TSerial oneBit{0, 0, 0, 0, 0, 1};
    EXPECT_NO_THROW(TVfhNativeMdRemoteEeprom(85, 5, oneBit, image));
}

TEST(RemoteEeprom, MaskOfAnotherLengthIsAProgrammingError)
{
    // Type, account and serial are valid, so the earlier checks pass and the length assertion is
    // what raises.
    EXPECT_THROW(TVfhNativeMdRemoteEeprom(85, 5, kSerial, EepromPattern(4, 0), EepromPattern(3, 0)), EAssertionFailed);
}

} // namespace
} // namespace Vek
