#include "Application/Files/Template.h"

#include "Testing/FileTemplateModel.h"
#include "Testing/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <fstream>
#include <functional>

namespace Vek {
namespace {

using namespace FileTesting;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

uint32_t Le32(const TVfhCaFileBytes& b, size_t at)
{
    return uint32_t(b[at]) | (uint32_t(b[at + 1]) << 8) | (uint32_t(b[at + 2]) << 16) | (uint32_t(b[at + 3]) << 24);
}

void PutLe32(TVfhCaFileBytes& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

std::string MessageOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const Exception& e) {
        return e.Message();
    }
    return "(no exception)";
}

// A plain file of the given blocks (id, version, body) with a valid header.
TVfhCaFileBytes PlainFile(uint16_t type, std::initializer_list<std::tuple<uint32_t, uint32_t, TVfhCaFileBytes>> blocks,
                          uint32_t format = 1)
{
    TVfhCaFileBytes plain(64, 0);
    PutLe32(plain, 0, format);
    plain[4] = static_cast<uint8_t>(type);
    plain[5] = static_cast<uint8_t>(type >> 8);
    for (const auto& [id, version, body] : blocks) {
        const size_t at = plain.size();
        plain.resize(at + 16 + body.size(), 0);
        PutLe32(plain, at, id);
        PutLe32(plain, at + 4, version);
        PutLe32(plain, at + 8, static_cast<uint32_t>(body.size()));
        std::copy(body.begin(), body.end(), plain.begin() + static_cast<ptrdiff_t>(at + 16));
    }
    return plain;
}

// The body a version 3 settings block writes: the level.
TVfhCaFileBytes LevelBody(uint16_t level) { return {static_cast<uint8_t>(level), static_cast<uint8_t>(level >> 8)}; }

class FileTemplate : public ::testing::Test {
protected:
    void SetUp() override { RegisterTestBlocks(); }

    TVfhCaFileBytes Save(const TModel& model, uint16_t type = TypeAll)
    {
        TContext context(type);
        context.Model = model;
        TVfhCaFileBytes bytes;
        TVfhCaFileWriter::WriteToBytes(context, bytes);
        return bytes;
    }

    // Reads into a fresh context of the type; the context is kept for inspection.
    TContext& Load(const TVfhCaFileBytes& bytes, uint16_t type = TypeAll)
    {
        Contexts.emplace_back(type);
        TVfhCaFileReader reader(bytes);
        reader.ReadInto(Contexts.back());
        return Contexts.back();
    }

    std::deque<TContext> Contexts;
};

TEST_F(FileTemplate, WrittenThenReadGivesTheSameObjects)
{
    const TModel model = SampleModel();
    const TVfhCaFileBytes file = Save(model);
    TVfhCaFileReader reader(file);
    EXPECT_EQ(reader.GetDeviceType(), TypeAll);
    EXPECT_EQ(reader.GetFormat(), 1u);

    TContext context(TypeAll);
    reader.ReadInto(context);
    TModel expected = model;
    expected.Default = false;
    EXPECT_EQ(context.Model, expected);
    EXPECT_EQ(context.Commits, 1);
    EXPECT_EQ(context.Cancels, 0);
    // Groups come before items in the file (items depend on them) although
    // items were registered first; settings version 1 is skipped for version 2.
    EXPECT_THAT(context.ReadLog, ElementsAre("TTestBlockSettings2", "TTestBlockGroups", "TTestBlockItems"));
}

TEST_F(FileTemplate, StoredLayoutIsTheOneTheHeaderDescribes)
{
    const TVfhCaFileBytes stored = Save(SampleModel());
    const TVfhCaFileBytes plain = OpenPlain(stored);
    EXPECT_EQ(Le32(plain, 0), 1u);
    EXPECT_EQ(plain[4] | (plain[5] << 8), TypeAll);
    for (size_t i = 6; i < 56; ++i) EXPECT_LT(plain[i], 255) << i;
    auto& crc = TVfcHashCrc32::Instance();
    EXPECT_EQ(Le32(plain, 56), crc.Checksum(plain.data() + 64, static_cast<uint32_t>(plain.size() - 64)));
    EXPECT_EQ(Le32(plain, 60), crc.Checksum(plain.data(), 60));
    // Blocks in the write order: the newest version first, then the others in
    // the order the sort leaves them, groups placed before items.
    const uint32_t expected[][2] = {{36, 2}, {11, 1}, {24, 1}, {36, 1}};
    size_t at = 64;
    for (const auto& block : expected) {
        ASSERT_LE(at + 16, plain.size());
        EXPECT_EQ(Le32(plain, at), block[0]);
        EXPECT_EQ(Le32(plain, at + 4), block[1]);
        EXPECT_EQ(Le32(plain, at + 12), 0u);
        at += 16 + Le32(plain, at + 8);
    }
    EXPECT_EQ(at, plain.size());
    // Sealing the plain form again gives the stored bytes: mask, vector and cipher agree.
    EXPECT_EQ(SealPlain(plain), stored);
}

TEST_F(FileTemplate, FillerAndWholeFileDifferBetweenSaves)
{
    const TModel model = SampleModel();
    const TVfhCaFileBytes a = Save(model);
    const TVfhCaFileBytes b = Save(model);
    EXPECT_NE(a, b);
    const TVfhCaFileBytes pa = OpenPlain(a);
    const TVfhCaFileBytes pb = OpenPlain(b);
    EXPECT_FALSE(std::equal(pa.begin() + 6, pa.begin() + 56, pb.begin() + 6));
    // Only the filler and the header CRC differ; the bodies are the same.
    EXPECT_TRUE(std::equal(pa.begin() + 64, pa.end(), pb.begin() + 64, pb.end()));
    // With a mask the stored vector differs from the plain header's words.
    EXPECT_NE(Le32(a, 56), Le32(pa, 56));
    // The body written alone, as a pane compares configurations, is that body.
    TContext context(TypeAll);
    context.Model = model;
    TVfhCaFileBytes body;
    TVfhCaFileWriter::WriteBodyToBytes(context, body);
    EXPECT_TRUE(std::equal(pa.begin() + 64, pa.end(), body.begin(), body.end()));
}

TEST_F(FileTemplate, DamagedFilesAreRefused)
{
    const TVfhCaFileBytes file = Save(SampleModel());
    std::vector<TVfhCaFileBytes> bad;
    for (size_t bit = 0; bit < 64 * 8; ++bit) {
        bad.push_back(file);
        bad.back()[bit / 8] ^= static_cast<uint8_t>(1u << (bit % 8));
    }
    for (size_t at : {size_t{64}, file.size() / 2, file.size() - 1}) {
        bad.push_back(file);
        bad.back()[at] ^= 0x10;
    }
    for (size_t length = 0; length < file.size(); length += (length < 70 ? 1 : 7))
        bad.emplace_back(file.begin(), file.begin() + static_cast<ptrdiff_t>(length));
    for (const TVfhCaFileBytes& bytes : bad) {
        EXPECT_FALSE(TVfhCaFileReader::IsConfigurationFile(bytes));
        EXPECT_EQ(MessageOf([&] { TVfhCaFileReader reader(bytes); }), "Неизвестный формат файла");
    }
    EXPECT_TRUE(TVfhCaFileReader::IsConfigurationFile(file));
}

TEST_F(FileTemplate, WellFormedFilesLargerThanAnyConfigurationAreRefused)
{
    // One unknown block fills the file to the size given; it would be skipped.
    const auto sized = [](size_t size) {
        const size_t body = size - TVfhCaFile::HeaderSize - TVfhCaFile::BlockHeaderSize;
        return SealPlain(PlainFile(TypeAll, {{200, 1, TVfhCaFileBytes(body, 0)}}));
    };
    EXPECT_TRUE(TVfhCaFileReader::IsConfigurationFile(sized(4096)));
    const TVfhCaFileBytes over = sized(TVfhCaFile::MaxFileSize + 1);
    EXPECT_FALSE(TVfhCaFileReader::IsConfigurationFile(over));
    EXPECT_EQ(MessageOf([&] { TVfhCaFileReader reader(over); }), "Неизвестный формат файла");
}

TEST_F(FileTemplate, FormatsZeroAndOneAreAcceptedOthersNot)
{
    for (uint32_t format : {0u, 1u, 2u, 0x100u}) {
        const TVfhCaFileBytes file =
            SealPlain(PlainFile(TypeAll, {{36, 3, LevelBody(7)}}, format));
        EXPECT_EQ(TVfhCaFileReader::IsConfigurationFile(file), format <= 1) << format;
    }
    const TVfhCaFileBytes zero = SealPlain(PlainFile(TypeV3, {{36, 3, LevelBody(0x1234)}}, 0));
    EXPECT_EQ(Load(zero, TypeV3).Model.Level, 0x1234);
}

TEST_F(FileTemplate, NewestRegisteredVersionOfEachIdIsRead)
{
    TModel model = SampleModel();
    const TVfhCaFileBytes both = Save(model); // settings versions 2 and 1
    const TVfhCaFileBytes three = Save(model, TypeV3); // settings version 3 only

    TContext& all = Load(both, TypeAll);
    EXPECT_THAT(all.ReadLog, ElementsAre("TTestBlockSettings2", "TTestBlockGroups", "TTestBlockItems"));

    // Where only version 1 is registered, version 1 is read and the rest skipped.
    TContext& v1 = Load(both, TypeV1);
    EXPECT_THAT(v1.ReadLog, ElementsAre("TTestBlockSettings"));
    EXPECT_EQ(v1.Model.Title, model.Title);
    EXPECT_EQ(v1.Model.Level, 0);
    EXPECT_TRUE(v1.Model.Items.empty());

    // A lone version 3 where it is not registered is skipped; the read still completes.
    TContext& skipped = Load(three, TypeAll);
    EXPECT_TRUE(skipped.ReadLog.empty());
    EXPECT_FALSE(skipped.Model.Default);
    EXPECT_EQ(skipped.Commits, 1);

    // Version order in the file does not matter: the older one after the newer is skipped too.
    const TVfhCaFileBytes file = SealPlain(PlainFile(TypeV3, {{36, 3, LevelBody(5)}, {36, 1, {}}, {36, 3, LevelBody(6)}}));
    TContext& twice = Load(file, TypeV3);
    EXPECT_THAT(twice.ReadLog, ElementsAre("TTestBlockSettings3", "TTestBlockSettings3"));
    EXPECT_EQ(twice.Model.Level, 6);
}

TEST_F(FileTemplate, UnknownIdsAreSkippedByTheirLength)
{
    // Id 36 + 256 would be 36 if it were cut to the registry's 8 bits.
    const TVfhCaFileBytes file = SealPlain(PlainFile(
        TypeV3, {{36 + 256, 3, LevelBody(1)}, {99, 1, TVfhCaFileBytes(33, 0xAA)}, {36, 3, LevelBody(2)}}));
    TContext& context = Load(file, TypeV3);
    EXPECT_THAT(context.ReadLog, ElementsAre("TTestBlockSettings3"));
    EXPECT_EQ(context.Model.Level, 2);
}

TEST_F(FileTemplate, ReadingResumesAfterEachBlockByItsLength)
{
    // The version 3 block reads two bytes of its eight; the next block is still found.
    TVfhCaFileBytes longer = LevelBody(0x0102);
    longer.resize(8, 0xEE);
    const TVfhCaFileBytes file = SealPlain(PlainFile(TypeV3, {{36, 3, longer}, {36, 3, LevelBody(0x0304)}}));
    TContext& context = Load(file, TypeV3);
    EXPECT_EQ(context.ReadLog.size(), 2u);
    EXPECT_EQ(context.Model.Level, 0x0304);
}

TEST_F(FileTemplate, MalformedBlocksAreRefusedAndLeaveTheModelAsItWas)
{
    struct Case {
        const char* Name;
        TVfhCaFileBytes Plain;
        bool ReachesBlocks; // the block structure is sound; a block's read fails
    };
    TVfhCaFileBytes hugeCount = {0xFF, 0xFF, 0xFF, 0xFF, 'a', 0};
    TVfhCaFileBytes pastEnd = LevelBody(1);
    TVfhCaFileBytes shortRecord = {1, 0, 0, 0, 0, 0, 0, 0}; // id 1, empty name, then nothing
    TVfhCaFileBytes badDuration(4 + 4 + 8, 0); // empty title, value, delay
    const double negative = -1.0;
    std::memcpy(&badDuration[8], &negative, 8);
    Case cases[] = {
        {"header cut", PlainFile(TypeAll, {{36, 2, {}}}), false},
        {"length past the end", PlainFile(TypeAll, {{24, 1, pastEnd}}), false},
        {"string count past the block", PlainFile(TypeAll, {{11, 1, hugeCount}}), true},
        {"record past the block", PlainFile(TypeAll, {{11, 1, {}}, {24, 1, shortRecord}}), true},
        {"duration out of range", PlainFile(TypeAll, {{36, 1, badDuration}}), true},
    };
    cases[0].Plain.resize(cases[0].Plain.size() - 3);        // a block header of 13 bytes
    PutLe32(cases[1].Plain, 64 + 8, 0xFFFFFFFFu);             // length beyond the file
    for (const Case& c : cases) {
        const TVfhCaFileBytes file = SealPlain(c.Plain);
        ASSERT_TRUE(TVfhCaFileReader::IsConfigurationFile(file)) << c.Name;
        TContext context(TypeAll);
        context.Model = SampleModel();
        const TModel before = context.Model;
        TVfhCaFileReader reader(file);
        EXPECT_EQ(MessageOf([&] { reader.ReadInto(context); }), "Неизвестный формат файла") << c.Name;
        EXPECT_EQ(context.Model, before) << c.Name;
        EXPECT_EQ(context.Commits, 0) << c.Name;
        EXPECT_EQ(context.Cancels, c.ReachesBlocks ? 1 : 0) << c.Name;
    }
}

TEST_F(FileTemplate, RegisteringTwiceIsAnAssertion)
{
    const std::string message =
        MessageOf([] { TVfhCaFile::RegisterBlock<TTestBlockSettings2>(36, TypeAll, 2); });
    EXPECT_THAT(message, StartsWith("TTestBlockSettings2[2] is already registered"));
    // Another version, or another device type, of the same id is fine.
    EXPECT_EQ(TVfhCaFile::GetDescriptors(TypeAll).size(), 4u);
}

TEST_F(FileTemplate, WritingAnUnregisteredBlockIsAnAssertion)
{
    TContext context(TypeV1);
    TTestBlockGroups block(context); // groups are not registered for this type
    TVfhCaFileBytes buffer(2048, 0);
    size_t position = 64;
    EXPECT_THROW(block.Write(buffer, position), EAssertionFailed);
}

TEST_F(FileTemplate, LongFirstStringGrowsTheBufferBeforeItIsCopied)
{
    TContext context(TypeAll);
    context.Model.Title = std::string(3000, 'Z');
    TTestBlockSettings block(context);
    TVfhCaFileBytes buffer(2048, 0);
    size_t position = 64;
    block.Write(buffer, position);
    // Needed end 64 + 16 + 4 + 6000 = 6084: doubled twice.
    EXPECT_EQ(buffer.size(), 8192u);
    EXPECT_EQ(position, 6084u + 4 + 8);
    EXPECT_EQ(Le32(buffer, 64 + 8), position - 64 - 16); // the length filled in
    EXPECT_EQ(Le32(buffer, 80), 3000u);
    EXPECT_EQ(buffer[84], 'Z');
    EXPECT_EQ(buffer[85], 0);

    TModel model = SampleModel();
    model.Title = std::string(3000, 'Z') + "Ж";
    EXPECT_EQ(Load(Save(model)).Model.Title, model.Title);
}

TEST_F(FileTemplate, PrimitiveForms)
{
    TVfhCaFileBytes buffer;
    size_t position = 0;
    TVfhCaFileBlock::WriteDuration(buffer, position, MakeDuration(90, TVfcDurationUnits::Seconds));
    TVfhCaFileBlock::WriteString(buffer, position, "");
    TVfhCaFileBlock::WriteString(buffer, position, "Ж🚪");
    TVfhCaFileBlock::WriteInteger(buffer, position, -2);
    TVfhCaFileBlock::WriteWord(buffer, position, 0x1234);
    TVfhCaFileBlock::WriteBoolean(buffer, position, true);
    ASSERT_EQ(position, 8u + 4 + 4 + 6 + 4 + 2 + 1);

    double days = 0;
    std::memcpy(&days, buffer.data(), 8);
    EXPECT_EQ(days, 90.0 / 86400.0);
    const uint8_t rest[] = {0, 0, 0, 0,                                   // empty string
                            3, 0, 0, 0, 0x16, 0x04, 0x3D, 0xD8, 0xAA, 0xDE, // Ж and a surrogate pair
                            0xFE, 0xFF, 0xFF, 0xFF, 0x34, 0x12, 1};
    EXPECT_TRUE(std::equal(std::begin(rest), std::end(rest), buffer.begin() + 8));

    // Read back through a block bounded to what was written.
    TContext context(TypeAll);
    struct TProbe : TVfhCaFileBlock {
        using TVfhCaFileBlock::TVfhCaFileBlock;
        std::function<void(const TVfhCaFileBytes&, size_t&)> Body;
        void WriteBody(TVfhCaFileBytes&, size_t&) override {}
        void ReadBody(const TVfhCaFileBytes& bytes, size_t& p, size_t) override { Body(bytes, p); }
    } probe(context);
    probe.Body = [&](const TVfhCaFileBytes& bytes, size_t& p) {
        EXPECT_EQ(probe.ReadDuration(bytes, p), MakeDuration(90, TVfcDurationUnits::Seconds));
        EXPECT_EQ(probe.ReadString(bytes, p), "");
        EXPECT_EQ(probe.ReadString(bytes, p), "Ж🚪");
        EXPECT_EQ(probe.ReadInteger(bytes, p), -2);
        EXPECT_EQ(probe.ReadWord(bytes, p), 0x1234);
        EXPECT_TRUE(probe.ReadBoolean(bytes, p));
        EXPECT_THROW(probe.ReadByte(bytes, p), EVfhCaFileUnknownFormat); // the body's end, not the buffer's
    };
    size_t at = 0;
    probe.Read(buffer, at, position);
    EXPECT_EQ(at, position);
}

TEST_F(FileTemplate, SaveReplacesTheTargetOnlyWhenWritingSucceeds)
{
    Vek::Testing::TempDir dir;
    const auto target = dir / "panel.dlc";
    TContext context(TypeAll);
    context.Model = SampleModel();
    TVfhCaFileWriter::SaveToFile(context, target.string());
    std::ifstream in(target, std::ios::binary);
    const TVfhCaFileBytes first((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(Load(first).Model.Title, context.Model.Title);

    // A block that fails half-way through the write, or a folder that cannot
    // take the file, leaves the old file whole.
    TContext failing(TypeFailing);
    EXPECT_THROW(TVfhCaFileWriter::SaveToFile(failing, target.string()), Exception);
    EXPECT_THROW(TVfhCaFileWriter::SaveToFile(context, (dir / "missing" / "panel.dlc").string()), EOSError);
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 1u); // no temporary file left behind
    std::ifstream again(target, std::ios::binary);
    EXPECT_EQ(TVfhCaFileBytes((std::istreambuf_iterator<char>(again)), {}), first);
}

// The Cordane family's 35 blocks as registered, with the file order they give.
TEST(FileTemplateOrder, WriteOrderFollowsTheSortAndDependencies)
{
    constexpr uint16_t type = 9085;
    const uint32_t rows[35][2] = {{36, 1}, {36, 2}, {4, 3},  {6, 2},  {7, 2},  {5, 3},  {8, 2},  {35, 1}, {35, 2},
                                  {35, 3}, {10, 2}, {18, 1}, {19, 1}, {20, 1}, {11, 2}, {11, 4}, {12, 1}, {13, 2},
                                  {14, 1}, {15, 2}, {16, 1}, {17, 1}, {28, 1}, {30, 1}, {31, 2}, {29, 1}, {21, 4},
                                  {22, 1}, {23, 1}, {24, 2}, {25, 1}, {26, 1}, {42, 1}, {41, 1}, {41, 2}};
    static std::deque<std::string> names;
    static std::deque<ClassInfo> classes;
    static bool registered = false;
    if (!registered) {
        for (int row = 1; row <= 35; ++row) {
            names.push_back("Row" + std::to_string(row));
            classes.emplace_back(names.back().c_str(), &TVfhCaFileBlock::StaticClassInfo(), nullptr);
            TVfhCaFile::RegisterBlock(classes.back(), [](TVfhCaFileContext&) -> std::unique_ptr<TVfhCaFileBlock> {
                return nullptr;
            }, static_cast<uint8_t>(rows[row - 1][0]), type, rows[row - 1][1]);
        }
        registered = true;
    }
    const int expected[35] = {27, 16, 10, 6,  15, 3,  4,  7,  30, 35, 25, 5,  11, 18, 20, 9,  2, 26,
                              28, 29, 34, 1,  33, 31, 32, 17, 8,  14, 13, 12, 23, 24, 22, 19, 21};
    std::vector<std::string> got;
    for (const TBlockDescriptor& d : TVfhCaFile::GetWriteOrder(type)) got.push_back(d.BlockClass->Name());
    std::vector<std::string> want;
    for (int row : expected) want.push_back("Row" + std::to_string(row));
    EXPECT_EQ(got, want);

    // Lookups by class: the first descriptor of the class and type.
    uint8_t id = 0;
    uint32_t version = 0;
    TVfhCaFile::GetBlockIdAndVersion(classes[9], type, id, version);
    EXPECT_EQ(id, 35);
    EXPECT_EQ(version, 3u);
    EXPECT_THROW(TVfhCaFile::GetBlockIdAndVersion(classes[9], type + 1, id, version), EAssertionFailed);
}

} // namespace
} // namespace Vek
