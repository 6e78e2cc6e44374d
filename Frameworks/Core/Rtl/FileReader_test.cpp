/*
 * Writes temporary files, streams them through the reader or the MD5 hasher, and compares what the
 * owner thread receives with the bytes written. Mostly the main thread is the owner, so results
 * are queued to it and the tests pump until the end handler has run; one test owns a hasher on a
 * second thread and sleeps alertably instead. Handlers record into local result structs by
 * reference, so a struct must outlive the file that reports to it.
 */
#include "Frameworks/Core/Rtl/FileReader.h"

#include "Frameworks/Core/Rtl/Crc.h"
#include "Frameworks/Core/Rtl/Exceptions.h"
#include "Testing/MainThreadPump.h"
#include "Testing/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <thread>
#include <unistd.h>
#include <vector>

namespace Vek {
namespace {

using Testing::TMainThreadPump;
using Testing::TempDir;

// Buffers are whole pages, so expected chunk sizes follow the page size of the running system.
const uint32_t Page = uint32_t(sysconf(_SC_PAGESIZE));

// Bytes depend on position, so misplaced data shows up. The product alone repeats every 256 bytes;
// the XOR with i >> 9 changes the pattern every 512. With seed 1, byte 0 is 1, byte 1 is 132 and
// byte 512 is 1 ^ 1 = 0.
std::vector<uint8_t> Content(size_t n, uint8_t seed)
{
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = uint8_t((i * 131 + seed) ^ (i >> 9));
    return v;
}

class FileReaderTest : public ::testing::Test {
protected:
    // The stream's destructor flushes and closes the file on return, so the path can go straight
    // to a reader.
    std::string Write(const std::string& name, const std::vector<uint8_t>& data)
    {
        const auto path = (Dir / name).string();
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
        return path;
    }

    TMainThreadPump Pump;
    TempDir Dir;
};

// What one file looked like from the owner's side.
struct TReceived {
    std::vector<uint8_t> Bytes;
    std::vector<uint32_t> Counts;
    std::vector<const uint8_t*> Buffers;
    int Ends = 0;
    // Starts at a value that is neither success nor an errno, so an end handler that never ran
    // cannot pass for success.
    int ErrorCode = -1;
    bool HeldBufferChanged = false;
    bool WrongThread = false;
    bool NameClearedAtEnd = false;
};

// Replaces both handlers, which keep references to the reader and to r. Attaching again between
// files redirects the results to a new record.
void Attach(TVfcFileReader& reader, TReceived& r, bool linger = false)
{
    reader.OnChunk = [&r, &reader, linger](TVfcFileReaderBuffer& b) {
        if (!TVfcMainThread::IsMainThread()) r.WrongThread = true;
        EXPECT_EQ(b.Owner, &reader);
        const uint32_t before = TVfcHashCrc32::Instance().Checksum(b.Data, b.Count);
        // Give the worker time to misbehave: it must not refill a buffer we hold.
        if (linger) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        if (TVfcHashCrc32::Instance().Checksum(b.Data, b.Count) != before) r.HeldBufferChanged = true;
        // The bytes must be copied here: once OnChunk returns, the buffer is released to the
        // worker for the next read.
        r.Bytes.insert(r.Bytes.end(), b.Data, b.Data + b.Count);
        r.Counts.push_back(b.Count);
        r.Buffers.push_back(b.Data);
    };
    reader.OnEnd = [&r, &reader] {
        ++r.Ends;
        r.ErrorCode = reader.ErrorCode();
        r.NameClearedAtEnd = reader.FileName().empty();
    };
}

TEST_F(FileReaderTest, StreamsAFileInOrderThroughTwoBuffers)
{
    // With one-page buffers this makes five full chunks and a last one of 123 bytes, alternating
    // between the two buffers.
    const auto data = Content(5 * Page + 123, 1);
    const auto path = Write("multi.bin", data);
    TVfcFileReader reader(1);
    EXPECT_EQ(reader.BufferSize(), Page);
    TReceived r;
    Attach(reader, r, true);
    reader.Start(path);
    // Start sets the name at once; the end step that clears it is queued to this thread and waits
    // for the pump below.
    EXPECT_EQ(reader.FileName(), path);
    ASSERT_TRUE(Pump.PumpUntil([&] { return r.Ends > 0; }));

    EXPECT_EQ(r.Ends, 1);
    EXPECT_EQ(r.ErrorCode, 0);
    EXPECT_TRUE(r.NameClearedAtEnd);
    EXPECT_FALSE(r.WrongThread);
    EXPECT_FALSE(r.HeldBufferChanged);
    EXPECT_EQ(r.Bytes, data);
    const std::vector<uint32_t> counts = {Page, Page, Page, Page, Page, 123};
    EXPECT_EQ(r.Counts, counts);
    // The two buffers take turns, one page apart.
    for (size_t i = 1; i < r.Buffers.size(); ++i) EXPECT_NE(r.Buffers[i], r.Buffers[i - 1]) << i;
    // The first read goes to the lower half of the block and the second to the upper half, hence
    // exactly plus one page.
    EXPECT_EQ(r.Buffers[1] - r.Buffers[0], std::ptrdiff_t(Page));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(r.Buffers[0]) % Page, 0u);
}

TEST_F(FileReaderTest, EmptyAndExactMultipleFiles)
{
    // Expected chunks for two-page buffers: an empty file still gives one empty chunk, an exact
    // multiple gets no extra empty one, and five pages split into 2 + 2 + 1.
    struct Case {
        size_t Size;
        std::vector<uint32_t> Counts;
    } cases[] = {
        {0, {0}},
        {1, {1}},
        {2 * size_t(Page), {2 * Page}},
        {5 * size_t(Page), {2 * Page, 2 * Page, Page}},
    };
    TVfcFileReader reader(2);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Size);
        const auto data = Content(c.Size, 7);
        const auto path = Write("f" + std::to_string(c.Size), data);
        TReceived r;
        Attach(reader, r);
        reader.Start(path);
        ASSERT_TRUE(Pump.PumpUntil([&] { return r.Ends > 0; }));
        EXPECT_EQ(r.ErrorCode, 0);
        EXPECT_EQ(r.Counts, c.Counts);
        EXPECT_EQ(r.Bytes, data);
    }
}

TEST_F(FileReaderTest, FailuresEndTheFileOnceWithoutChunks)
{
    // A directory can be opened read-only, so its EISDIR comes from the file type check after the
    // open; the other two fail in the open itself.
    struct Case {
        const char* Name;
        std::string Path;
        int Error;
    } cases[] = {
        {"missing", (Dir / "no-such-file").string(), ENOENT},
        {"directory", Dir.Path().string(), EISDIR},
        {"empty name", "", ENOENT},
    };
    TVfcFileReader reader(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TReceived r;
        Attach(reader, r);
        reader.Start(c.Path);
        ASSERT_TRUE(Pump.PumpUntil([&] { return r.Ends > 0; }));
        // Nothing more arrives afterwards.
        Pump.PumpUntil([] { return false; }, std::chrono::milliseconds(20));
        EXPECT_EQ(r.Ends, 1);
        EXPECT_EQ(r.ErrorCode, c.Error);
        EXPECT_TRUE(r.Counts.empty());
    }
}

TEST_F(FileReaderTest, NextFileStartedFromTheEndHandlerReadsFromItsFirstByte)
{
    const auto first = Content(3 * Page + 10, 3), second = Content(Page + 5, 9);
    const auto firstPath = Write("first", first), secondPath = Write("second", second);
    TVfcFileReader reader(1);
    TReceived r1, r2;
    Attach(reader, r1);
    const auto firstEnd = reader.OnEnd;
    // Attach overwrites OnEnd while this handler is running. The reader invokes a copy, so the
    // captures needed by the Start call survive, and it has already cleared its in-progress flag,
    // so Start is accepted.
    reader.OnEnd = [&] {
        firstEnd();
        Attach(reader, r2);
        reader.Start(secondPath);
    };
    reader.Start(firstPath);
    ASSERT_TRUE(Pump.PumpUntil([&] { return r2.Ends > 0; }));
    EXPECT_EQ(r1.Bytes, first);
    EXPECT_EQ(r2.Bytes, second);
    EXPECT_EQ(r2.ErrorCode, 0);
}

TEST_F(FileReaderTest, MisuseIsAnAssertionFailure)
{
    const auto path = Write("a", Content(100, 1));
    TVfcFileReader reader(1);
    EXPECT_THROW(reader.Start(path), EAssertionFailed); // no handlers
    TReceived r;
    Attach(reader, r);
    reader.Start(path);
    // The assertion fires before any state changes, so the first file carries on and still
    // delivers its 100 bytes.
    EXPECT_THROW(reader.Start(path), EAssertionFailed); // file in progress
    ASSERT_TRUE(Pump.PumpUntil([&] { return r.Ends > 0; }));
    EXPECT_EQ(r.Bytes.size(), 100u);
    EXPECT_THROW(TVfcFileReader(0), EAssertionFailed);
}

TEST_F(FileReaderTest, DestroyingTheReaderMidFileDropsWhatIsStillQueued)
{
    const auto path = Write("big", Content(64 * size_t(Page), 5));
    TReceived r;
    {
        TVfcFileReader reader(1);
        Attach(reader, r);
        reader.Start(path);
        ASSERT_TRUE(Pump.PumpUntil([&] { return !r.Counts.empty(); }));
    }
    const size_t seen = r.Counts.size();
    // Pumps once more after the destructor: a chunk or end call that had survived in the queue
    // would be delivered here.
    Pump.PumpUntil([] { return false; }, std::chrono::milliseconds(20));
    EXPECT_EQ(r.Counts.size(), seen);
    EXPECT_LT(seen, 64u);
    EXPECT_EQ(r.Ends, 0);
}

// ---------------------------------------------------------------------------

struct THashResult {
    int Calls = 0;
    int ErrorCode = -1;
    std::string Hex;
    bool OnMainThread = false;
};

// The parameters are references, so the handler refers to the caller's objects and stays valid
// after this function returns.
void AttachHandler(TVfcFileHashMd5& hasher, THashResult& r)
{
    hasher.SetHandler([&] {
        ++r.Calls;
        r.OnMainThread = TVfcMainThread::IsMainThread();
        r.ErrorCode = hasher.ErrorCode();
        // After a failure the digest is unfinished, so it is only read on success.
        if (r.ErrorCode == 0) r.Hex = TVfcMd5Digest::ToHex(hasher.Digest());
        EXPECT_TRUE(hasher.FileName().empty());
    });
}

// Digests the data in a single call, as a reference for the chunked result. The size is narrowed
// to 32 bits, so the data must stay below 4 GiB.
std::string Md5Of(const std::vector<uint8_t>& data)
{
    TVfcMd5Digest d;
    TVfcMd5Digest::Calculate(d, data.data(), uint32_t(data.size()));
    return TVfcMd5Digest::ToHex(d);
}

TEST_F(FileReaderTest, HasherDigestsFilesOfEveryShape)
{
    TVfcFileHashMd5 hasher(1);
    // MD5 padding adds one byte and an 8-byte length: 55 + 9 fills a 64-byte block exactly, while
    // 56 spills into a second. Whole pages leave no tail; the extra 1000 bytes leave 1000 - 15 *
    // 64 = 40.
    for (size_t size : {size_t(0), size_t(55), size_t(56), size_t(Page), size_t(4 * Page + 1000), size_t(7 * Page)}) {
        SCOPED_TRACE(size);
        const auto data = Content(size, uint8_t(size));
        const auto path = Write("h" + std::to_string(size), data);
        THashResult r;
        AttachHandler(hasher, r);
        hasher.Start(path);
        ASSERT_TRUE(Pump.PumpUntil([&] { return r.Calls > 0; }));
        EXPECT_EQ(r.ErrorCode, 0);
        EXPECT_TRUE(r.OnMainThread);
        EXPECT_EQ(r.Hex, Md5Of(data));
        EXPECT_EQ(hasher.Total(), size);
    }
    // The well-known digest of empty input ties the helper to a value not computed by the code
    // under test.
    EXPECT_EQ(Md5Of({}), "D41D8CD98F00B204E9800998ECF8427E");
}

TEST_F(FileReaderTest, HasherReportsAMissingFileOnceAndCarriesOn)
{
    TVfcFileHashMd5 hasher(2);
    THashResult missing;
    AttachHandler(hasher, missing);
    hasher.Start((Dir / "absent").string());
    ASSERT_TRUE(Pump.PumpUntil([&] { return missing.Calls > 0; }));
    Pump.PumpUntil([] { return false; }, std::chrono::milliseconds(20));
    EXPECT_EQ(missing.Calls, 1);
    EXPECT_EQ(missing.ErrorCode, ENOENT);

    // The next file, started from inside the handler, hashes from its first byte.
    const auto data = Content(3 * Page + 77, 42);
    const auto path = Write("present", data);
    THashResult next;
    hasher.SetHandler([&] {
        // The handler must be replaced before Start, because SetHandler asserts that no file is in
        // progress.
        AttachHandler(hasher, next);
        hasher.Start(path);
    });
    hasher.Start((Dir / "absent-too").string());
    ASSERT_TRUE(Pump.PumpUntil([&] { return next.Calls > 0; }));
    EXPECT_EQ(next.ErrorCode, 0);
    EXPECT_EQ(next.Hex, Md5Of(data));

    // The hasher checks the count in its own constructor; the reader is made later on the worker,
    // where a throw would not reach this caller.
    EXPECT_THROW(TVfcFileHashMd5(0), EAssertionFailed);
}

TEST_F(FileReaderTest, HasherOwnedByAnotherThreadAnswersThroughItsQueue)
{
    const auto data = Content(2 * Page + 9, 11);
    const auto path = Write("other", data);
    std::string hex;
    bool onOwner = false;
    std::thread owner([&] {
        TVfcAlertableScope scope;
        const TVfcThreadId me = GetCurrentThreadId();
        TVfcFileHashMd5 hasher(1);
        bool done = false;
        // The handler runs on the thread that loops on done, so a plain bool suffices. The main
        // thread reads hex and onOwner only after the join.
        hasher.SetHandler([&] {
            onOwner = GetCurrentThreadId() == me;
            hex = TVfcMd5Digest::ToHex(hasher.Digest());
            done = true;
        });
        hasher.Start(path);
        while (!done) SleepAlertable();
    });
    owner.join();
    EXPECT_TRUE(onOwner);
    EXPECT_EQ(hex, Md5Of(data));
}

TEST_F(FileReaderTest, DestroyingABusyHasherCallsNoHandler)
{
    const auto path = Write("busy", Content(32 * size_t(Page), 2));
    int calls = 0;
    {
        // Nothing pumps within this block, so a result can at most be queued when the destructor
        // stops the hasher. The count must stay 0 however far the worker got.
        TVfcFileHashMd5 hasher(1);
        hasher.SetHandler([&] { ++calls; });
        hasher.Start(path);
    }
    Pump.PumpUntil([] { return false; }, std::chrono::milliseconds(20));
    EXPECT_EQ(calls, 0);
}

} // namespace
} // namespace Vek
