/*
 * Writes records through real log objects, then decodes the resulting file with ReadLogFile and
 * compares values, offsets and CRCs. The fixture points VEK_LOG_DIR at a temporary folder before a
 * test creates its log, and many tests keep the log in an inner scope so that its run is closed
 * before the file is read. The byte helpers build run blocks, records and file headers by hand for
 * the recovery tests, while forked children stand in for programs that die without closing their
 * run. Code that goes through the log sink reaches the process log instead, which ProcessLog
 * creates once in a folder of its own.
 */
#include "Frameworks/Core/Rtl/Log.h"

#include "Frameworks/Core/Rtl/LogSink.h"
#include "Frameworks/Core/Rtl/ModuleInfo.h"
#include "Testing/LogReader.h"
#include "Testing/TempDir.h"
#include "VekVersion.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <atomic>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>
#include <sys/file.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace Vek {
namespace {

using Testing::LogFile;
using Testing::LogRecord;
using Testing::LogValue;
using Testing::ReadLogFile;
using Bytes = std::vector<std::uint8_t>;

// A log of one test's own: its class keeps its shared state apart from the
// process log's.
class TTestLog : public TVfcLog {
    VEK_CLASS_IN(TTestLog, TVfcLog, "Vek.Testing")
public:
    // Opening the shared state here means a test can ask for IsFileOpen and FileName as soon as
    // the object exists.
    TTestLog() { OpenShared(); }
};

// The name has twelve characters and the object dump test counts on that length, so renaming the
// class changes the expected offsets there.
class TLoggedThing : public TObject {
    VEK_CLASS(TLoggedThing, TObject)
public:
    std::uint32_t Marker = 0xA1B2C3D4;
};

void Append32(Bytes& b, std::uint32_t v)
{
    // Lowest byte first: 0x12345678 is appended as 78 56 34 12.
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void Set32(Bytes& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void Set64(Bytes& b, std::size_t at, std::uint64_t v)
{
    for (int i = 0; i < 8; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
std::uint32_t Get32(const Bytes& b, std::size_t at)
{
    // The top byte is widened to unsigned before the shift; as a plain int, a byte of 0x80 or more
    // would be shifted into the sign bit.
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

// A record as the log writes it: kind, length, CRC of those five bytes, data.
Bytes MakeRecord(std::uint8_t kind, const Bytes& data)
{
    // The CRC goes in after the kind and length because it covers exactly those five bytes. With
    // its own four bytes the header comes to 9, so 7 bytes of data make a record of 16.
    Bytes r{kind};
    Append32(r, static_cast<std::uint32_t>(data.size()));
    Append32(r, Testing::LogCrc32(r.data(), 5));
    r.insert(r.end(), data.begin(), data.end());
    return r;
}

// A run block: closed (length and CRC) or left open (both zero).
Bytes MakeRun(const Bytes& records, bool closed)
{
    // The header starts as zeros, so an open run needs no further step: its length and CRC simply
    // stay zero.
    Bytes h(100, 0);
    Set32(h, 0, VfcLogRunMagic);
    Set64(h, 28, 1000000000);
    if (closed) {
        // The length must be stored before the CRC is taken, because the CRC covers bytes 0 to 95
        // and the length lies at 88.
        Set64(h, 88, records.size());
        Set32(h, 96, Testing::LogCrc32(h.data(), 96));
    }
    h.insert(h.end(), records.begin(), records.end());
    return h;
}

Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

void WriteFile(const std::filesystem::path& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Answers the first message with this text, or nullptr. Payload value 0 is the level and value 1
// the text. The pointer leads into the given LogFile, which must outlive it.
const LogRecord* FindMessage(const LogFile& file, std::string_view text)
{
    for (const LogRecord* r : file.RecordsOfKind(2))
        if (r->Payload().size() >= 2 && r->Payload()[1].AsText() == text) return r;
    return nullptr;
}

// Runs the body in a child process that ends with _exit, as a killed program
// would: no destructor runs, so a log created there never closes its run.
void RunInChild(const std::function<int()>& body)
{
    // The body reports through its return value, 0 for success and another number for the step
    // that failed, because a test failure noted in the child's memory would never reach the
    // parent.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) _exit(body());
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
}

// The process log, kept out of the fixtures' folders, which go away after each test.
TVfcLog& ProcessLog()
{
    // The initialiser of the second static runs once, so later calls answer the same log whatever
    // VEK_LOG_DIR says by then.
    static Testing::TempDir dir; // made first, so it outlives the log
    static TVfcLog* log = [] {
        const char* old = std::getenv("VEK_LOG_DIR");
        // Copied before setenv, which may invalidate the pointer that getenv returned.
        std::string saved = old ? old : "";
        setenv("VEK_LOG_DIR", dir.Path().c_str(), 1);
        TVfcLog* made = TVfcLog::Instance();
        if (old)
            setenv("VEK_LOG_DIR", saved.c_str(), 1);
        else
            unsetenv("VEK_LOG_DIR");
        return made;
    }();
    return *log;
}

class LogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The earlier value is copied, and the flag tells a variable that was set but empty from
        // one that was not set at all.
        if (const char* old = std::getenv("VEK_LOG_DIR")) FOldDir = old, FHadOldDir = true;
        setenv("VEK_LOG_DIR", FDir.Path().c_str(), 1);
    }
    void TearDown() override
    {
        if (FHadOldDir)
            setenv("VEK_LOG_DIR", FOldDir.c_str(), 1);
        else
            unsetenv("VEK_LOG_DIR");
    }
    // Without a number this is the plain name, base.vfl; 0 gives base.0.vfl and 1 gives
    // base.1.vfl, the names the log falls back to when a file is taken.
    std::filesystem::path LogPath(int n = -1) const
    {
        std::string base = TVfcModuleInfo::Instance().BaseName();
        return FDir / (base + (n < 0 ? "" : "." + std::to_string(n)) + ".vfl");
    }

    Testing::TempDir FDir;
    std::string FOldDir;
    bool FHadOldDir = false;
};

TEST_F(LogTest, RunHeaderRecordsAndCrcsRoundTrip)
{
    // Taken before the log exists, so the run's start time can be checked against it from below.
    auto before = std::chrono::system_clock::now();
    std::string path;
    {
        TTestLog log;
        ASSERT_TRUE(log.IsFileOpen());
        path = log.FileName();
        // The strings are temporaries that live until the call returns, which is long enough for
        // arguments that only observe them.
        log.LogMessage("Job failed", {std::string("  Чтение памяти"), std::string("    Нет ответа")}, 2, loStack);
        log.LogMessage("TVfhSoCaCordanePane open", {}, 0, loNone);
        log.LogInfo("Information");
        log.LogOSErrorArgs(ENOENT, {std::string("open")}, loStack);
    }
    EXPECT_EQ(path, LogPath().string());
    LogFile file = ReadLogFile(path);
    ASSERT_EQ(file.Runs.size(), 1u);
    const Testing::LogRun& run = file.Runs[0];
    EXPECT_TRUE(run.Closed);
    EXPECT_EQ(run.Offset, 0u);
    // The length stored at closing must equal the bytes of records the reader actually walked
    // through.
    EXPECT_EQ(run.Length, run.RecordBytes);
    EXPECT_EQ(file.End, file.Size);
    EXPECT_EQ(run.Frequency, 1000000000u);
    EXPECT_EQ(run.Version[0], BuildVersion::Major);
    EXPECT_EQ(run.Version[1], BuildVersion::Minor);
    EXPECT_EQ(run.Version[2], BuildVersion::Patch);
    // FILETIME: 100 ns since 1601.
    auto unix100ns = std::chrono::duration_cast<std::chrono::nanoseconds>(before.time_since_epoch()).count() / 100;
    // The constant is the distance from 1601 to 1970 in units of 100 ns. The lower check below
    // allows one second of slack (10000000 units), the upper one ten minutes for a slow machine.
    std::uint64_t expected = 116444736000000000ull + static_cast<std::uint64_t>(unix100ns);
    EXPECT_GE(run.StartTime + 10000000, expected);
    EXPECT_LT(run.StartTime, expected + 600 * 10000000ull);
    EXPECT_GE(run.EndTime, run.StartTime);

    // The stack of the first record made module records go before it; they do
    // not count as the run's previous record.
    ASSERT_FALSE(run.Records.empty());
    EXPECT_EQ(run.Records[0].Kind, 1);
    const LogRecord* firstPtr = nullptr;
    // Finds the first record that is not a module record; the chain of previous-record positions
    // begins there with 0.
    for (const LogRecord& r : run.Records)
        if (r.Kind != 1 && !firstPtr) firstPtr = &r;
    ASSERT_TRUE(firstPtr);
    const LogRecord& first = *firstPtr;
    EXPECT_EQ(first.Kind, 2);
    EXPECT_EQ(first.PreviousRecordEnd(), 0);
    std::int64_t previous = 0;
    std::set<std::uint32_t> modulesSeen;
    for (const LogRecord& r : run.Records) {
        EXPECT_TRUE(r.ValuesComplete);
        if (r.Kind == 1) {
            ASSERT_EQ(r.Values.size(), 6u);
            modulesSeen.insert(static_cast<std::uint32_t>(r.Values[0].AsUnsigned()));
            EXPECT_FALSE(r.Values[4].AsText().empty());
            // Tags, length fields and the fixed-size values always take 42 bytes; only the last
            // two values vary in size.
            EXPECT_EQ(r.Length, 42 + r.Values[4].Bytes.size() + r.Values[5].Bytes.size());
            continue;
        }
        EXPECT_EQ(r.ThreadId(), static_cast<std::uint32_t>(gettid()));
        EXPECT_GE(r.Values[1].AsSigned(), static_cast<std::int64_t>(run.StartCounter));
        // Positions may never go backwards. Only the first ordinary record may hold 0, and it is
        // told apart by its address in the vector.
        EXPECT_GE(r.PreviousRecordEnd(), previous);
        if (&r != &first) {
            EXPECT_GT(r.PreviousRecordEnd(), 0);
        }
        previous = r.PreviousRecordEnd();
        // Every module a stack points into was described before.
        for (const LogValue& v : r.Payload())
            if (v.Tag == 23)
                for (const Testing::LogFrame& f : v.AsStack())
                    if (f.ModuleId) {
                        // Frames with module number 0 belong to no known module and are skipped.
                        // For the others, the set holds just the modules met so far, so a module
                        // described after its first use fails here.
                        EXPECT_TRUE(modulesSeen.count(f.ModuleId)) << f.ModuleId;
                    }
    }

    const LogRecord* open = FindMessage(file, "TVfhSoCaCordanePane open");
    ASSERT_TRUE(open);
    // No stack and no arguments leave just the level and the text.
    ASSERT_EQ(open->Payload().size(), 2u);
    EXPECT_EQ(open->Payload()[0].Tag, 1);
    EXPECT_EQ(open->Payload()[0].AsUnsigned(), 0u);

    const LogRecord* failed = FindMessage(file, "Job failed");
    ASSERT_TRUE(failed);
    auto p = failed->Payload();
    // Level, text, stack and the two arguments, in that order; the stack comes before the
    // arguments.
    ASSERT_EQ(p.size(), 5u);
    EXPECT_EQ(p[0].AsUnsigned(), 2u);
    EXPECT_EQ(p[2].Tag, 23);
    auto stack = p[2].AsStack();
    ASSERT_FALSE(stack.empty());
    // The stack starts in the caller: this test program.
    const LogRecord* module = nullptr;
    for (const LogRecord* m : file.RecordsOfKind(1))
        if (m->Values[0].AsUnsigned() == stack[0].ModuleId) module = m;
    ASSERT_TRUE(module);
    EXPECT_EQ(module->Values[4].AsText(), TVfcModuleInfo::Instance().FileName());
    // The module's values 1 and 2 are its start and end addresses, with the end excluded.
    EXPECT_GE(stack[0].Address, module->Values[1].AsUnsigned());
    EXPECT_LT(stack[0].Address, module->Values[2].AsUnsigned());
    EXPECT_EQ(p[3].Tag, 19);
    EXPECT_EQ(p[3].AsText(), "  Чтение памяти");
    EXPECT_EQ(p[4].AsText(), "    Нет ответа");

    const LogRecord* info = FindMessage(file, "Information");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->Payload().size(), 2u);
    EXPECT_EQ(info->Payload()[0].AsUnsigned(), 1u);

    auto errors = file.RecordsOfKind(4);
    ASSERT_EQ(errors.size(), 1u);
    auto e = errors[0]->Payload();
    // An OS-error record has no text of its own: it holds the code, the stack, and then the name
    // of the failed call as an ordinary argument.
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0].Tag, 5);
    EXPECT_EQ(e[0].AsUnsigned(), static_cast<std::uint64_t>(ENOENT));
    EXPECT_EQ(e[1].Tag, 23);
    EXPECT_EQ(e[2].AsText(), "open");
}

TEST_F(LogTest, LogObjectsOfTheProcessShareOneRun)
{
    auto first = std::make_unique<TTestLog>();
    auto second = std::make_unique<TTestLog>();
    ASSERT_TRUE(second->IsFileOpen());
    EXPECT_EQ(first->FileName(), second->FileName());
    std::string path = first->FileName();
    first->LogInfo("one");
    // Only the last object to leave closes the run, so the first one going away must not end it.
    first.reset();
    second->LogInfo("two");
    // Read while the second object still has the file open, so this also shows that "two" is
    // already in the file without waiting for the close.
    LogFile open = ReadLogFile(path);
    ASSERT_EQ(open.Runs.size(), 1u);
    EXPECT_TRUE(open.Runs[0].Open); // the second object still holds it
    second.reset();
    LogFile closed = ReadLogFile(path);
    ASSERT_EQ(closed.Runs.size(), 1u);
    EXPECT_TRUE(closed.Runs[0].Closed);
    EXPECT_TRUE(FindMessage(closed, "one"));
    EXPECT_TRUE(FindMessage(closed, "two"));
    TVfcLog* process = &ProcessLog(); // first: it picks the process log's folder
    EXPECT_EQ(process, TVfcLog::Instance());
}

TEST_F(LogTest, ForkedChildDoesNotWriteToTheParentsLog)
{
    TTestLog log;
    log.LogInfo("parent before");
    // The child inherits the log object and its descriptor. It tries both ways into the file, a
    // direct call and a recorded exception, and answers 1 if the log still claims an open file.
    RunInChild([&] {
        log.LogInfo("child");
        try {
            throw std::runtime_error("child");
        } catch (const std::exception&) {
        }
        return log.IsFileOpen() ? 1 : 0;
    });
    log.LogInfo("parent after");
    LogFile file = ReadLogFile(log.FileName());
    ASSERT_EQ(file.Runs.size(), 1u);
    // LogInfo takes no stack and so brings no module records with it; exactly the parent's two
    // messages may be there.
    ASSERT_EQ(file.Runs[0].Records.size(), 2u);
    EXPECT_TRUE(FindMessage(file, "parent before"));
    EXPECT_TRUE(FindMessage(file, "parent after"));
    EXPECT_EQ(file.End, file.Size);
}

TEST_F(LogTest, ArgumentsAreEncodedByKind)
{
    TLoggedThing thing;
    const TLoggedThing* noThing = nullptr;
    struct Case {
        const char* Name;
        TVfcLogArg Arg;
        std::uint8_t Tag;
        Bytes Value;
    };
    // Some values worked out: 1.5 as an 80-bit float has mantissa C000000000000000 and exponent
    // 3FFF, and the sign of -2.0 turns exponent 4000 into C000. Currency 12345 stands for 1.2345
    // and is 3039 in hex. A stray FF byte in UTF-8 text becomes U+FFFD, and U+1F600 becomes the
    // surrogates D83D DE00. A null pointer is written with tag 16, whose nine bytes are the tag
    // the value would have had and a zero address.
    const Case cases[] = {
        {"int", 42, 6, {0x2A, 0, 0, 0}},
        {"negative int", -1, 6, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"bool", true, 9, {1}},
        {"char", 'x', 11, {0x78}},
        {"wide char", u'Ж', 12, {0x16, 0x04}},
        {"extended", 1.5L, 13, {0, 0, 0, 0, 0, 0, 0, 0xC0, 0xFF, 0x3F}},
        {"negative extended", -2.0, 13, {0, 0, 0, 0, 0, 0, 0, 0x80, 0x00, 0xC0}},
        {"currency", TVfcCurrency{12345}, 14, {0x39, 0x30, 0, 0, 0, 0, 0, 0}},
        {"pointer", reinterpret_cast<const void*>(0x1234), 15, {0x34, 0x12, 0, 0, 0, 0, 0, 0}},
        {"zero-terminated", "abc", 17, {'a', 'b', 'c'}},
        {"null zero-terminated", static_cast<const char*>(nullptr), 16, {17, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"8-bit value", TVfcLogArg::Ansi("\xC0\xC1"), 17, {0xC0, 0xC1}},
        {"text", std::string_view("Ок"), 19, {0x1E, 0x04, 0x3A, 0x04}},
        {"malformed UTF-8", std::string_view("a\xFF" "b"), 19, {'a', 0, 0xFD, 0xFF, 'b', 0}},
        {"beyond the BMP", std::string_view("\xF0\x9F\x98\x80"), 19, {0x3D, 0xD8, 0x00, 0xDE}},
        {"wide zero-terminated", u"hi", 18, {'h', 0, 'i', 0}},
        {"null wide", static_cast<const char16_t*>(nullptr), 16, {18, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"UTF-16 value", std::u16string_view(u"z"), 19, {'z', 0}},
        {"64-bit", static_cast<long long>(-2), 8, {0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"unsigned", 5u, 8, {5, 0, 0, 0, 0, 0, 0, 0}},
        {"class", &TObject::StaticClassInfo(), 21, {'T', 'O', 'b', 'j', 'e', 'c', 't'}},
        {"null class", static_cast<const ClassInfo*>(nullptr), 16, {21, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"null object", noThing, 16, {22, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    std::vector<TVfcLogArg> args;
    for (const Case& c : cases) args.push_back(c.Arg);
    // Added last and through a pointer of its exact class, because the dump takes its size from
    // the static type; through a TObject pointer it would hold only sizeof(TObject) bytes.
    args.emplace_back(&thing);
    std::string path;
    {
        TTestLog log;
        path = log.FileName();
        log.LogMessage("arguments", std::span<const TVfcLogArg>(args), 1, loNone);
    }
    LogFile file = ReadLogFile(path);
    const LogRecord* r = FindMessage(file, "arguments");
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->ValuesComplete);
    auto p = r->Payload();
    // Level and text come first, then one value for each case, then the object dump.
    ASSERT_EQ(p.size(), 2 + std::size(cases) + 1);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(p[2 + i].Tag, cases[i].Tag) << cases[i].Name;
        EXPECT_EQ(p[2 + i].Bytes, cases[i].Value) << cases[i].Name;
    }
    // Object dump: address, class-name length, class name, instance size, the bytes.
    const LogValue& dump = p.back();
    EXPECT_EQ(dump.Tag, 22);
    // The parts start at offsets 0 (address), 8 (name length), 12 (name), 24 (instance size) and
    // 28 (the object's bytes).
    ASSERT_EQ(dump.Bytes.size(), 8 + 4 + 12 + 4 + sizeof(TLoggedThing));
    // The first eight bytes are wrapped as an address value so that the reader's own decoding can
    // be used on them.
    LogValue address{15, Bytes(dump.Bytes.begin(), dump.Bytes.begin() + 8)};
    EXPECT_EQ(address.AsUnsigned(), reinterpret_cast<std::uintptr_t>(&thing));
    EXPECT_EQ(Get32(dump.Bytes, 8), 12u);
    EXPECT_EQ(std::string(dump.Bytes.begin() + 12, dump.Bytes.begin() + 24), "TLoggedThing");
    EXPECT_EQ(Get32(dump.Bytes, 24), sizeof(TLoggedThing));
    // Compares the whole instance, so the object must not change between the log call and this
    // line.
    EXPECT_EQ(std::memcmp(dump.Bytes.data() + 28, static_cast<const void*>(&thing), sizeof thing), 0);
}

TEST_F(LogTest, MessageOverTheBufferIsWrittenInPieces)
{
    std::string text;
    // Every thousandth character is a line break, which must come back unchanged. Each character
    // is one UTF-16 unit, so one copy of the text already exceeds the 65536-byte buffer.
    for (int i = 0; i < 50000; ++i) text += (i % 1000 == 999) ? "\n" : "Ж"; // 100000 bytes as UTF-16
    std::string path;
    {
        TTestLog log;
        path = log.FileName();
        log.LogMessage(text, {std::string(text)}, 2, loNone);
        log.LogInfo("after");
    }
    LogFile file = ReadLogFile(path);
    ASSERT_EQ(file.Runs.size(), 1u);
    EXPECT_TRUE(file.Runs[0].Closed);
    EXPECT_EQ(file.Runs[0].RecordBytes, file.Runs[0].Length);
    // The short record after the long one is found only if the length in the long record's header
    // matches the bytes written in pieces behind it.
    ASSERT_EQ(file.Runs[0].Records.size(), 2u);
    const LogRecord& big = file.Runs[0].Records[0];
    // Four common values (32 bytes), level (2), text twice (5 + 100000 each).
    EXPECT_EQ(big.Length, 32u + 2u + 2 * (5u + 100000u));
    EXPECT_TRUE(big.ValuesComplete);
    EXPECT_EQ(big.Payload()[1].AsText(), text);
    EXPECT_EQ(big.Payload()[2].AsText(), text);
    EXPECT_TRUE(FindMessage(file, "after"));
}

TEST_F(LogTest, RunLeftOpenByAKilledProcessIsRepairedAndFollowed)
{
    // As UTF-16 this takes 140000 bytes, more than the buffer, so the abandoned run also holds a
    // record written in pieces.
    std::string bigText(70000, 'k');
    RunInChild([&] {
        TVfcLog* log = new TTestLog; // never freed: the process "dies"
        if (!log->IsFileOpen()) return 1;
        log->LogInfo("before the kill");
        log->LogMessage(bigText, {}, 0, loNone);
        return 0;
    });
    LogFile killed = ReadLogFile(LogPath());
    ASSERT_EQ(killed.Runs.size(), 1u);
    EXPECT_TRUE(killed.Runs[0].Open);
    ASSERT_EQ(killed.Runs[0].Records.size(), 2u);
    // The end of the last whole record: the repaired run must stop here and the next one start
    // here.
    std::uint64_t intact = killed.Size;

    // A record cut short as the process died: header intact, data missing.
    Bytes torn = Testing::ReadBytes(LogPath()) + MakeRecord(2, Bytes(64, 7));
    // The added record has 9 + 64 = 73 bytes; cutting 20 leaves the full header and 44 bytes of
    // data, so its header CRC is right but its length runs past the end of the file.
    torn.resize(torn.size() - 20);
    WriteFile(LogPath(), torn);
    {
        TTestLog log;
        log.LogInfo("next start");
    }
    LogFile file = ReadLogFile(LogPath());
    ASSERT_EQ(file.Runs.size(), 2u);
    EXPECT_TRUE(file.Runs[0].Closed);
    // The run starts at offset 0, so its record bytes are everything up to the intact end except
    // the 100-byte header.
    EXPECT_EQ(file.Runs[0].Length, intact - 100);
    ASSERT_EQ(file.Runs[0].Records.size(), 2u);
    EXPECT_EQ(file.Runs[0].Records[1].Payload()[1].AsText(), bigText);
    EXPECT_EQ(file.Runs[1].Offset, intact);
    EXPECT_TRUE(file.Runs[1].Closed);
    EXPECT_TRUE(FindMessage(file, "next start"));
    EXPECT_EQ(file.End, file.Size); // the torn bytes are gone
}

// Existing files, corrupt or not: where the next run starts and what stays.
TEST_F(LogTest, ExistingFileLayoutIsRecoveredOrStartedAgain)
{
    // A minimal message: level 0 (tag 1) and a text of length 0 (tag 19). With its header it takes
    // 16 bytes, which makes runA 132 bytes long and runB 116.
    Bytes someRecord = MakeRecord(2, Bytes{1, 0, 19, 0, 0, 0, 0});
    Bytes runA = MakeRun(someRecord + someRecord, true);
    Bytes runB = MakeRun(someRecord, true);
    Bytes damagedB = runB;
    // One flipped bit inside the first 96 bytes is enough to make the stored header CRC wrong.
    damagedB[50] ^= 1;
    // The header stays intact and still promises 32 bytes of records, but only 29 follow.
    Bytes truncatedA(runA.begin(), runA.end() - 3);
    Bytes openTorn = MakeRun(someRecord + MakeRecord(2, Bytes(40, 1)), false);
    // One missing byte leaves the second record incomplete, so the run must be closed after the
    // first.
    openTorn.resize(openTorn.size() - 1);

    // The field at 48 holds the first run's offset less 100, so 36 means a run at 136. It is set
    // before the CRC, which covers bytes 8 to 63.
    auto fileHeader = [](std::uint64_t firstRunMinus100) {
        Bytes h(64, 0);
        Set32(h, 0, VfcLogFileMagic);
        Set64(h, 48, firstRunMinus100);
        Set32(h, 4, Testing::LogCrc32(h.data() + 8, 56));
        return h;
    };
    // The earlier form has another first word and a 2 at offset 8, with the CRC in the same place
    // and over the same range.
    Bytes earlier(64, 0);
    Set32(earlier, 0, 0x12345678);
    Set32(earlier, 8, 2);
    Set32(earlier, 4, Testing::LogCrc32(earlier.data() + 8, 56));
    Bytes earlierFile = earlier + Bytes(136, 0xEE);

    struct Case {
        const char* Name;
        Bytes Content;
        std::uint64_t NewRunAt;
        std::size_t RunsKept; // intact runs before the new one
    };
    // The expected offsets follow from the sizes: 132 + 116 = 248 for two closed runs, 100 + 16 =
    // 116 after the repaired open run, 136 + 132 = 268 behind a file header. In the wrapping case,
    // adding 100 to the stored field overflows 64 bits and gives 49, which lies inside the file,
    // so a plain comparison with the file size would accept it.
    const Case cases[] = {
        {"empty", {}, 0, 0},
        {"garbage", Bytes(300, 0x5A), 0, 0},
        {"short garbage", Bytes(10, 0xA5), 0, 0},
        {"two closed runs", runA + runB, runA.size() + runB.size(), 2},
        {"damaged second run", runA + damagedB, runA.size(), 1},
        {"run longer than the file", truncatedA, 0, 0},
        {"open run with a torn record", openTorn, 100 + someRecord.size(), 1},
        {"file header", fileHeader(36) + Bytes(72, 0) + runA, 136 + runA.size(), 1},
        {"file header past the end", fileHeader(1000) + runA, 0, 0},
        {"file header wrapping around", fileHeader(~std::uint64_t(0) - 50) + runA, 0, 0},
        {"earlier form of the header", earlierFile, earlierFile.size(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteFile(LogPath(), c.Content);
        {
            TTestLog log;
            ASSERT_TRUE(log.IsFileOpen());
            log.LogInfo("new run");
        }
        LogFile file = ReadLogFile(LogPath());
        // The kept count includes an open run that was repaired, which is why each run must read
        // as closed below.
        ASSERT_EQ(file.Runs.size(), c.RunsKept + 1);
        EXPECT_EQ(file.Runs.back().Offset, c.NewRunAt);
        for (const auto& run : file.Runs) EXPECT_TRUE(run.Closed);
        EXPECT_TRUE(FindMessage(file, "new run"));
        // Whatever followed the recovered position, such as garbage or a damaged run, must not
        // remain behind the new run.
        EXPECT_EQ(file.End, file.Size);
    }

    // The earlier header form is converted in place.
    WriteFile(LogPath(), earlierFile);
    { TTestLog log; }
    // Opening and closing a log is enough to convert the header. The old first word moves to
    // offset 8, the current magic takes its place and the CRC is computed anew.
    Bytes converted = Testing::ReadBytes(LogPath());
    EXPECT_EQ(Get32(converted, 0), VfcLogFileMagic);
    EXPECT_EQ(Get32(converted, 8), 0x12345678u);
    EXPECT_EQ(Get32(converted, 4), Testing::LogCrc32(converted.data() + 8, 56));
    LogFile file = ReadLogFile(LogPath());
    EXPECT_TRUE(file.HasFileHeader);
    EXPECT_EQ(file.FirstRunOffset, earlierFile.size());
}

// Kept out of line so that the call has a frame and an address range of its own, which the stack
// test compares against.
[[gnu::noinline]] void ErrorFromHere(TVfcLog& log)
{
    log.LogError("direct");
    // Something must follow the call: as the last action it could become a tail call, and this
    // function would then be missing from the stack.
    asm volatile("" ::: "memory");
}
// Takes the log only to match the other entries; the sink finds the process log by itself.
[[gnu::noinline]] void SinkFromHere(TVfcLog&)
{
    LogOSError(EIO, "through the sink");
    asm volatile("" ::: "memory");
}
// Logs nothing itself: the exception is recorded when it is raised, even though it is caught at
// once.
[[gnu::noinline]] void ThrowFromHere(TVfcLog&)
{
    try {
        throw std::logic_error("thrown here");
    } catch (const std::exception&) {
    }
    asm volatile("" ::: "memory");
}

// Stacks start in the code that logged or threw, not inside the log.
TEST_F(LogTest, StacksStartWhereTheCallWasMade)
{
    using Entry = void (*)(TVfcLog&);
    struct Case {
        const char* Name;
        Entry Call;
        std::uint8_t Kind;
    };
    const Case cases[] = {
        {"LogError", &ErrorFromHere, 2},
        {"log sink", &SinkFromHere, 4},
        {"throw", &ThrowFromHere, 3},
    };
    // Created before the sink is called, so that its file lies in the folder that outlasts the
    // single tests.
    std::string processPath = ProcessLog().FileName();
    std::string path;
    {
        TTestLog log;
        path = log.FileName();
        for (const Case& c : cases) c.Call(log);
    }
    // The sink writes to the process log; its record is looked up there.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        LogFile file = ReadLogFile(c.Kind == 4 ? processPath : path);
        auto records = file.RecordsOfKind(c.Kind);
        // The process log may hold records from other tests, so the last one of the kind is the
        // one to look at.
        ASSERT_FALSE(records.empty());
        std::vector<Testing::LogFrame> frames;
        for (const LogValue& v : records.back()->Payload())
            if (v.Tag == 23) frames = v.AsStack();
        ASSERT_FALSE(frames.empty());
        auto entry = reinterpret_cast<std::uintptr_t>(c.Call);
        // The recorded address is a return address and so lies after the function's entry; 1024
        // bytes is a generous bound for such a small function.
        EXPECT_GT(frames[0].Address, entry);
        EXPECT_LT(frames[0].Address, entry + 1024);
    }
}

TEST_F(LogTest, FileHeldByAnotherProcessFallsBackToNumberedNames)
{
    std::vector<int> held;
    // Each pass expects the first name not yet locked: the plain one, then 0, then 1. The names
    // taken in earlier passes stay locked.
    for (int n = -1; n < 2; ++n) {
        SCOPED_TRACE(n);
        {
            TTestLog log;
            ASSERT_TRUE(log.IsFileOpen());
            EXPECT_EQ(log.FileName(), LogPath(n).string());
        }
        int fd = ::open(LogPath(n).c_str(), O_RDWR);
        ASSERT_GE(fd, 0);
        // A flock lock belongs to the open file description, so this separate open conflicts with
        // a later log just as another process would. The log of this pass is already gone, so the
        // lock can be had without waiting.
        ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
        held.push_back(fd);
    }
    for (int fd : held) ::close(fd);
}

TEST_F(LogTest, ExceptionsAreRecordedWithTheirStack)
{
    std::string path;
    {
        TTestLog log;
        path = log.FileName();
        try {
            RaiseOSError(ENOENT, "open");
        } catch (const EOSError&) {
        }
        try {
            throw std::runtime_error("plain");
        } catch (const std::exception&) {
        }
        try {
            // The path is not empty, so this assertion fails on purpose.
            VFC_ASSERT(path.empty());
        } catch (const EAssertionFailed&) {
        }
        try {
            throw 5;
        } catch (int) {
        }
    }
    // Raised when the log is gone and its hook removed; the count of four below shows that it left
    // no record.
    try {
        throw std::runtime_error("after the log");
    } catch (const std::exception&) {
    }
    LogFile file = ReadLogFile(path);
    auto raised = file.RecordsOfKind(3);
    ASSERT_EQ(raised.size(), 4u);
    struct Expected {
        const char* Class;
        const char* MessagePart; // nullptr: no message value
    };
    // In the order of the throws above. Code 2 is ENOENT, and a thrown int has no message to
    // record.
    const Expected expected[] = {
        {"EOSError", "open: System Error.  Code: 2."},
        {"std::runtime_error", "plain"},
        {"EAssertionFailed", "Assertion failure"},
        {"int", nullptr},
    };
    // Frames name their module by number only; this map leads from the number to the file name.
    std::map<std::uint32_t, std::string> modules;
    for (const LogRecord* m : file.RecordsOfKind(1))
        modules[static_cast<std::uint32_t>(m->Values[0].AsUnsigned())] = m->Values[4].AsText();
    for (std::size_t i = 0; i < raised.size(); ++i) {
        SCOPED_TRACE(expected[i].Class);
        auto p = raised[i]->Payload();
        // Class name, message and stack, or just class name and stack when there is no message.
        ASSERT_EQ(p.size(), expected[i].MessagePart ? 3u : 2u);
        EXPECT_EQ(p[0].Tag, 21);
        EXPECT_EQ(p[0].AsText(), expected[i].Class);
        if (expected[i].MessagePart) {
            EXPECT_EQ(p[1].Tag, 19);
            EXPECT_NE(p[1].AsText().find(expected[i].MessagePart), std::string::npos) << p[1].AsText();
        }
        const LogValue& stack = p.back();
        EXPECT_EQ(stack.Tag, 23);
        auto frames = stack.AsStack();
        ASSERT_GE(frames.size(), 2u);
        // The first frame is the throw itself, in this program's code.
        EXPECT_EQ(modules[frames[0].ModuleId], TVfcModuleInfo::Instance().FileName());
    }
}

TEST_F(LogTest, LongRecordsOfTwoThreadsDoNotInterleave)
{
    std::string path;
    std::map<std::uint32_t, char> threadLetter;
    {
        TTestLog log;
        path = log.FileName();
        auto writer = [&log](char letter) {
            // Each text takes 180000 bytes as UTF-16 and is written in several pieces, so the two
            // threads would mix their letters if another record could get in between.
            std::string text(90000, letter);
            for (int i = 0; i < 4; ++i) log.LogMessage(text, {}, 0, loNone);
        };
        std::thread a(writer, 'a'), b(writer, 'b');
        // Both threads use the log by reference and must end before it is destroyed.
        a.join();
        b.join();
    }
    LogFile file = ReadLogFile(path);
    ASSERT_EQ(file.Runs.size(), 1u);
    EXPECT_TRUE(file.Runs[0].Closed);
    auto messages = file.RecordsOfKind(2);
    ASSERT_EQ(messages.size(), 8u);
    for (const LogRecord* r : messages) {
        ASSERT_TRUE(r->ValuesComplete);
        std::string text = r->Payload()[1].AsText();
        ASSERT_EQ(text.size(), 90000u);
        EXPECT_EQ(text.find_first_not_of(text[0]), std::string::npos);
        // The first record of a thread fixes its letter; emplace leaves that entry alone
        // afterwards, so any later record with the other letter fails the comparison.
        auto [it, inserted] = threadLetter.emplace(r->ThreadId(), text[0]);
        EXPECT_EQ(it->second, text[0]);
    }
    EXPECT_EQ(threadLetter.size(), 2u);
}

TEST_F(LogTest, DumpRequestWritesEveryThread)
{
    // Run in a child so that the process has exactly the three expected threads and the signal
    // cannot touch the test program.
    RunInChild([&] {
        // A thread started before the log does not block the signal; the request
        // must reach the listener all the same.
        std::atomic<bool> done{false};
        auto* early = new std::thread([&] {
            while (!done) usleep(1000);
        });
        TVfcLog* log = new TTestLog;
        if (!log->IsFileOpen()) return 1;
        for (int request = 0; request < 3; ++request) {
            if (::kill(getpid(), SIGUSR1) != 0) return 2;
            // The file keeps the earlier dumps, so the goal grows to 3, 6 and 9. The next signal
            // waits for the full dump because equal pending signals would merge into one.
            std::size_t want = 3 * (request + 1);
            int i = 0;
            while (ReadLogFile(log->FileName()).RecordsOfKind(5).size() < want && ++i < 1000) usleep(10000);
            // About ten seconds of polling have passed without the records.
            if (i == 1000) return 3;
        }
        done = true;
        early->join();
        return 0;
    });
    LogFile file = ReadLogFile(LogPath());
    auto threads = file.RecordsOfKind(5);
    ASSERT_EQ(threads.size(), 9u); // three dumps of: the program's thread, the early one, the listener
    // One dump is enough for the detailed checks.
    threads.resize(3);
    std::set<std::uint32_t> ids;
    const LogRecord* listener = nullptr;
    for (const LogRecord* r : threads) {
        auto p = r->Payload();
        ASSERT_EQ(p.size(), 6u);
        // A 32-bit integer, three file times, the thread's name and its stack.
        const std::uint8_t tags[] = {6, 10, 10, 10, 19, 23};
        for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(p[i].Tag, tags[i]);
        EXPECT_GT(p[1].AsUnsigned(), 116444736000000000ull); // created after 1970
        ids.insert(r->ThreadId());
        // The listener is known by its thread name, which has exactly the 15 characters Linux
        // allows.
        if (p[4].AsText() == "TVfcLogDumpList") listener = r;
        EXPECT_EQ(p[5].AsStack().empty(), p[4].AsText() != "TVfcLogDumpList");
    }
    EXPECT_EQ(ids.size(), 3u);
    // Only the listener's own stack can be read; the other thread's stays empty.
    ASSERT_TRUE(listener);
}

TEST_F(LogTest, SinkWritesThroughTheProcessLog)
{
    TVfcLog& log = ProcessLog();
    ASSERT_EQ(&log, TVfcLog::Instance());
    ASSERT_TRUE(log.IsFileOpen());
    // Through the sink the level decides about the stack: from 2 upwards one is added, so this
    // record has three values and the note below only two.
    LogMessage(2, "Job failed");
    LogMessage(0, "routine note");
    LogOSError(EBADF, "close");
    // The process log stays open until exit, so its run is read here while still unfinished.
    LogFile file = ReadLogFile(log.FileName());
    const LogRecord* failed = FindMessage(file, "Job failed");
    ASSERT_TRUE(failed);
    ASSERT_EQ(failed->Payload().size(), 3u);
    EXPECT_EQ(failed->Payload()[0].AsUnsigned(), 2u);
    EXPECT_EQ(failed->Payload()[2].Tag, 23);
    const LogRecord* note = FindMessage(file, "routine note");
    ASSERT_TRUE(note);
    EXPECT_EQ(note->Payload().size(), 2u);
    auto errors = file.RecordsOfKind(4);
    // Other tests may have logged OS errors through the sink too; the newest record is the one
    // written above.
    ASSERT_FALSE(errors.empty());
    auto p = errors.back()->Payload();
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(p[0].AsUnsigned(), static_cast<std::uint64_t>(EBADF));
    EXPECT_EQ(p[1].Tag, 23);
    EXPECT_EQ(p[2].AsText(), "close");
}

TEST(ModuleInfo, VersionToText)
{
    struct Case {
        TVfcModuleVersion Version;
        const char* Text;
    };
    // Major and minor are always shown, while the third number and the build appear only when they
    // are not zero.
    const Case cases[] = {
        {{2, 5, 0, 117}, "2.5 (Build 117)"},
        {{1, 2, 3, 0}, "1.2.3"},
        {{4, 0, 0, 0}, "4.0"},
        {{1, 0, 7, 9}, "1.0.7 (Build 9)"},
    };
    for (const Case& c : cases) EXPECT_EQ(VersionToText(c.Version), c.Text);
    // This name is also the base of the log file names, so the tests expect VekCore_tests.vfl;
    // renaming the test program breaks this check.
    EXPECT_EQ(TVfcModuleInfo::Instance().BaseName(), "VekCore_tests");
}

} // namespace
} // namespace Vek
