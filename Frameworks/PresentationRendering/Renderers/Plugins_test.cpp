/*
 * Drives TVprPluginsManager directly, without an application or store, against libraries built for
 * the tests and a temporary folder. Addresses of plain integers stand for the model objects, and
 * the two handlers record stages and results for the tests to compare. Storing and synchronous
 * calls finish in line, whereas hashing and asynchronous completions need the main-thread pump to
 * run. Each test gets a fresh manager, which must be gone before the next one is made.
 */
#include "Frameworks/PresentationRendering/Renderers/Plugins.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "Frameworks/Core/Rtl/Exceptions.h"
#include "Frameworks/Core/Rtl/Md5.h"
#include "Testing/MainThreadPump.h"
#include "Testing/TempDir.h"

namespace Vek {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty vector, so a comparison with the library's bytes
// fails instead of throwing.
std::vector<uint8_t> ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// A library's bytes with their MD5. Tests change one without the other to provoke a mismatch, or
// recompute the digest so that arbitrary bytes pass verification.
struct TLibrary {
    std::vector<uint8_t> Bytes;
    uint8_t Digest[16];
    explicit TLibrary(const char* path) : Bytes(ReadFile(path))
    {
        TVfcMd5Digest d;
        TVfcMd5Digest::Calculate(d, Bytes.data(), static_cast<uint32_t>(Bytes.size()));
        std::memcpy(Digest, d.Bytes, 16);
    }
    // The name of the folder in which the manager keeps this library.
    std::string Hex() const
    {
        TVfcMd5Digest d;
        std::memcpy(d.Bytes, Digest, 16);
        return TVfcMd5Digest::ToHex(d);
    }
};

struct TResult {
    const void* Call;
    bool Success;
    std::string Message;
    std::vector<uint8_t> Data;
};

// Members are built in declaration order: the manager needs FFolder, which needs FTemp. The pump
// comes first and so outlives the manager.
class PluginsTest : public ::testing::Test {
protected:
    PluginsTest()
    {
        FManager.OnInitialization = [this](const void* plugin, uint8_t stage) { FStages.push_back({plugin, stage}); };
        FManager.OnCallResult = [this](const void* call, bool success, const std::string& message,
                                       std::vector<uint8_t> data) {
            FResults.push_back({call, success, message, std::move(data)});
        };
    }

    // Registers a plug-in whose library is not on disk yet and hands it over.
    void Install(const void* plugin, const TLibrary& library, const std::string& name = "plugin.so")
    {
        FManager.PluginCreated(plugin, name, library.Digest);
        // Both steps are settled without pumping: a file that is not there needs no hash, and
        // Store verifies the bytes before it returns. A failed assertion leaves this helper but
        // not the calling test.
        ASSERT_EQ(FManager.State(plugin), TVprPluginState::Missing);
        FManager.PluginChanged(plugin, library.Bytes);
        ASSERT_EQ(FManager.State(plugin), TVprPluginState::Ready);
    }
    // Expects exactly one result before CallCreated returns, which suits synchronous calls and
    // refusals but not calls that complete later. Each use takes the next address in FCalls as the
    // call's identity.
    TResult Call(const void* plugin, const char* name, std::vector<uint8_t> input = {}, uint8_t prototype = 0)
    {
        const size_t before = FResults.size();
        FManager.CallCreated(&FCalls[FNextCall++], plugin, name, input, prototype);
        EXPECT_EQ(FResults.size(), before + 1);
        return FResults.size() > before ? FResults.back() : TResult{};
    }
    uint8_t LastStage(const void* plugin) const
    {
        for (auto it = FStages.rbegin(); it != FStages.rend(); ++it)
            if (it->first == plugin) return it->second;
        // Lies outside the stages 0 to 2, so a plug-in without a report cannot be mistaken for a
        // ready one.
        return 0xFF;
    }

    Testing::TMainThreadPump FPump;
    Testing::TempDir FTemp;
    fs::path FFolder = FTemp / "Plugins";
    TVprPluginsManager FManager{FFolder.string()};
    TLibrary FLibrary{VEK_TEST_PLUGIN};
    std::vector<std::pair<const void*, uint8_t>> FStages;
    std::vector<TResult> FResults;
    // Only the addresses matter here and in FCalls; the values are not read.
    int FPlugins[4] = {};
    int FCalls[32] = {};
    int FNextCall = 0;
};

TEST_F(PluginsTest, StoresAMissingLibraryUnderItsDigestAndCallsItsExports)
{
    Install(&FPlugins[0], FLibrary);
    // Stage 1 asks for the bytes and stage 0 reports the plug-in ready.
    EXPECT_EQ(FStages, (std::vector<std::pair<const void*, uint8_t>>{{&FPlugins[0], 1}, {&FPlugins[0], 0}}));
    const fs::path stored = FFolder / FLibrary.Hex() / "plugin.so";
    EXPECT_EQ(FManager.FilePath(&FPlugins[0]), stored.string());
    EXPECT_EQ(ReadFile(stored), FLibrary.Bytes);

    TResult echo = Call(&FPlugins[0], "Echo", {1, 2, 3});
    EXPECT_TRUE(echo.Success);
    EXPECT_EQ(echo.Message, "");
    EXPECT_EQ(echo.Data, (std::vector<uint8_t>{1, 2, 3}));
    TResult empty = Call(&FPlugins[0], "Empty", {1});
    EXPECT_TRUE(empty.Success);
    EXPECT_TRUE(empty.Data.empty());
    // This text comes from the library's own error export, unlike the one for the missing export
    // below, which the manager supplies.
    TResult fail = Call(&FPlugins[0], "Fail");
    EXPECT_FALSE(fail.Success);
    EXPECT_EQ(fail.Message, "Устройство не отвечает");
    TResult missing = Call(&FPlugins[0], "NoSuchExport");
    EXPECT_FALSE(missing.Success);
    EXPECT_EQ(missing.Message, "Не найдена точка входа вызова");
    // Another prototype calls nothing and reports nothing.
    FManager.CallCreated(&FCalls[31], &FPlugins[0], "Fail", {}, 7);
    // Echo, Empty, Fail and NoSuchExport gave one result each; the call with prototype 7 added
    // none.
    EXPECT_EQ(FResults.size(), 4u);
}

TEST_F(PluginsTest, AStoredLibraryIsHashedFirstAndCallsWaitForIt)
{
    const fs::path folder = FFolder / FLibrary.Hex();
    fs::create_directories(folder);
    // Two names under one digest share a folder but are separate entries, each with its own hash.
    fs::copy_file(VEK_TEST_PLUGIN, folder / "a.so");
    fs::copy_file(VEK_TEST_PLUGIN, folder / "b.so");
    FManager.PluginCreated(&FPlugins[0], "a.so", FLibrary.Digest);
    FManager.PluginCreated(&FPlugins[1], "b.so", FLibrary.Digest);
    EXPECT_EQ(FManager.State(&FPlugins[0]), TVprPluginState::Hashing);
    // The second file is there too, but one hash runs at a time, so it is not even looked at yet.
    EXPECT_EQ(FManager.State(&FPlugins[1]), TVprPluginState::Registered);
    TResult early = Call(&FPlugins[0], "Echo", {1});
    EXPECT_FALSE(early.Success);
    EXPECT_EQ(early.Message, "Плагин не готов");
    // Both are checked, one after the other.
    ASSERT_TRUE(FPump.PumpUntil([&] { return FManager.State(&FPlugins[1]) == TVprPluginState::Ready; }));
    EXPECT_EQ(FManager.State(&FPlugins[0]), TVprPluginState::Ready);
    EXPECT_EQ(LastStage(&FPlugins[0]), 0);
    EXPECT_TRUE(Call(&FPlugins[1], "Echo", {5}).Success);
    // With nothing left to check, the next check lets the hasher go.
    EXPECT_TRUE(FManager.HasHasher());
    // The last check ran inside the hasher's own handler, where the hasher must not be destroyed.
    // This registration triggers a check from outside; c.so does not exist, so nothing is left to
    // hash and the hasher is freed.
    FManager.PluginCreated(&FPlugins[2], "c.so", FLibrary.Digest);
    EXPECT_EQ(FManager.State(&FPlugins[2]), TVprPluginState::Missing);
    EXPECT_FALSE(FManager.HasHasher());
}

TEST_F(PluginsTest, AStoredFileThatDiffersIsAskedForAgain)
{
    const fs::path folder = FFolder / FLibrary.Hex();
    fs::create_directories(folder);
    // The file has the right name in the right folder, so only its digest can give it away. The
    // result is Missing and not Failed, and new bytes are accepted.
    std::ofstream(folder / "plugin.so") << "not the library";
    FManager.PluginCreated(&FPlugins[0], "plugin.so", FLibrary.Digest);
    ASSERT_TRUE(FPump.PumpUntil([&] { return FManager.State(&FPlugins[0]) == TVprPluginState::Missing; }));
    EXPECT_EQ(LastStage(&FPlugins[0]), 1);
    FManager.PluginChanged(&FPlugins[0], FLibrary.Bytes);
    EXPECT_EQ(FManager.State(&FPlugins[0]), TVprPluginState::Ready);
    EXPECT_EQ(ReadFile(folder / "plugin.so"), FLibrary.Bytes);
    // The temporary file was renamed into place, so nothing of it remains.
    EXPECT_FALSE(fs::exists(folder / "plugin.so.tmp"));
}

TEST_F(PluginsTest, NamesThatLeaveTheFolderAndBytesThatDoNotMatchFail)
{
    const char* names[] = {"", ".", "..", "../evil.so", "sub/evil.so", "..\\evil.so"};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(names[i]);
        FManager.PluginCreated(&FPlugins[i], names[i], FLibrary.Digest);
        EXPECT_EQ(FManager.State(&FPlugins[i]), TVprPluginState::Failed);
        EXPECT_EQ(LastStage(&FPlugins[i]), 2);
        // Frees the address for the next registration; PluginCreated ignores an object that is
        // still listed, and the second loop uses the first address again.
        FManager.PluginDestroyed(&FPlugins[i]);
    }
    for (int i = 4; i < 6; ++i) {
        SCOPED_TRACE(names[i]);
        FManager.PluginCreated(&FPlugins[0], names[i], FLibrary.Digest);
        EXPECT_EQ(FManager.State(&FPlugins[0]), TVprPluginState::Failed);
        FManager.PluginDestroyed(&FPlugins[0]);
    }
    EXPECT_FALSE(fs::exists(FTemp / "evil.so"));
    EXPECT_FALSE(fs::exists(FFolder / "evil.so"));

    // Bytes that are not the library the digest names are not kept.
    FManager.PluginCreated(&FPlugins[1], "plugin.so", FLibrary.Digest);
    std::vector<uint8_t> tampered = FLibrary.Bytes;
    // One flipped bit keeps the length unchanged, so nothing but the digest can reveal the
    // difference.
    tampered[tampered.size() / 2] ^= 1;
    FManager.PluginChanged(&FPlugins[1], tampered);
    EXPECT_EQ(FManager.State(&FPlugins[1]), TVprPluginState::Failed);
    EXPECT_EQ(LastStage(&FPlugins[1]), 2);
    // The bytes had been renamed into place before they were verified, so this shows that the
    // mismatch removed them again.
    EXPECT_FALSE(fs::exists(FFolder / FLibrary.Hex() / "plugin.so"));
    EXPECT_EQ(Call(&FPlugins[1], "Echo").Message, "Плагин не готов");
    // A call on a plug-in nobody registered is refused the same way.
    EXPECT_EQ(Call(&FPlugins[3], "Echo").Message, "Плагин не готов");
}

TEST_F(PluginsTest, ALibraryWithoutItsErrorExportFailsToLoad)
{
    TLibrary bare(VEK_TEST_PLUGIN_BARE);
    // Installing succeeds because the library is not opened until its first call; the missing
    // export shows up only then.
    Install(&FPlugins[0], bare);
    // The second attempt shows that a failed load leaves no half-open library behind: it is loaded
    // again and fails with the same message.
    for (int attempt = 0; attempt < 2; ++attempt) {
        TResult result = Call(&FPlugins[0], "Echo", {1});
        EXPECT_FALSE(result.Success);
        EXPECT_EQ(result.Message, "Не найдена точка входа \"GetErrorMessage\"");
    }
    // Bytes that are no library at all fail with the loader's own text.
    const char junk[] = "no library";
    TLibrary notLibrary(VEK_TEST_PLUGIN);
    // The size includes the terminating zero, 11 bytes in all. The digest is recomputed below, so
    // the junk passes verification and gets as far as the loader.
    notLibrary.Bytes.assign(junk, junk + sizeof junk);
    TVfcMd5Digest d;
    TVfcMd5Digest::Calculate(d, notLibrary.Bytes.data(), static_cast<uint32_t>(notLibrary.Bytes.size()));
    std::memcpy(notLibrary.Digest, d.Bytes, 16);
    Install(&FPlugins[1], notLibrary);
    TResult result = Call(&FPlugins[1], "Echo");
    EXPECT_FALSE(result.Success);
    // The wording belongs to the system's loader, so the test asks just for some text.
    EXPECT_FALSE(result.Message.empty());
}

TEST_F(PluginsTest, AsynchronousCallsCompleteFromTheLibrarysThreadOnTheMainThread)
{
    Install(&FPlugins[0], FLibrary);
    FManager.CallCreated(&FCalls[0], &FPlugins[0], "ReverseLater", std::vector<uint8_t>{1, 2, 3}, 1);
    FManager.CallCreated(&FCalls[1], &FPlugins[0], "FailLater", std::vector<uint8_t>{}, 1);
    EXPECT_EQ(FManager.PendingCalls(), 2u);
    ASSERT_TRUE(FPump.PumpUntil([&] { return FResults.size() == 2; }));
    // The two calls may finish in either order, so each result is recognised by its call and not
    // by its position.
    for (const TResult& r : FResults) {
        if (r.Call == &FCalls[0]) {
            EXPECT_TRUE(r.Success);
            EXPECT_EQ(r.Data, (std::vector<uint8_t>{3, 2, 1}));
        } else {
            EXPECT_EQ(r.Call, &FCalls[1]);
            EXPECT_FALSE(r.Success);
            EXPECT_EQ(r.Message, "Отказ позже");
        }
    }
}

TEST_F(PluginsTest, ACancelledCallIsClosedInTheLibraryAndItsCompletionPostsNothing)
{
    Install(&FPlugins[0], FLibrary);
    FManager.CallCreated(&FCalls[0], &FPlugins[0], "Hold", std::vector<uint8_t>{}, 1);
    FManager.CallCreated(&FCalls[1], &FPlugins[0], "Hold", std::vector<uint8_t>{}, 1);
    // Destroying the call forgets its id and calls the library's close export, which the library
    // counts for the check below.
    FManager.CallDestroyed(&FCalls[0]);
    EXPECT_EQ(FManager.PendingCalls(), 1u);
    TResult closed = Call(&FPlugins[0], "ClosedCount");
    ASSERT_EQ(closed.Data.size(), 4u);
    EXPECT_EQ(closed.Data[0], 1);
    // The library completes both anyway: only the live call hears of it.
    const size_t before = FResults.size();
    FManager.CallCreated(&FCalls[2], &FPlugins[0], "CompleteHeld", std::vector<uint8_t>{}, 0);
    // The condition asks for one result more than expected, so the pump runs for the full 200 ms
    // and gives a wrong third result time to appear. The two expected are that of CompleteHeld
    // itself and that of the held call still alive.
    FPump.PumpUntil([&] { return FResults.size() > before + 2; }, std::chrono::milliseconds(200));
    ASSERT_EQ(FResults.size(), before + 2);
    std::vector<const void*> calls;
    for (size_t i = before; i < FResults.size(); ++i) calls.push_back(FResults[i].Call);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), &FCalls[0]), 0);
    for (size_t i = before; i < FResults.size(); ++i)
        if (FResults[i].Call == &FCalls[1]) {
            EXPECT_EQ(FResults[i].Data, std::vector<uint8_t>{42});
        }
    // Dropping the plug-in closes what is still pending and unloads it.
    FManager.PluginDestroyed(&FPlugins[0]);
    EXPECT_EQ(FManager.PendingCalls(), 0u);
    EXPECT_EQ(Call(&FPlugins[0], "Echo").Message, "Плагин не готов");
}

TEST_F(PluginsTest, OnlyOneManagerAtATime)
{
    EXPECT_EQ(TVprPluginsManager::Instance(), &FManager);
    // The second constructor throws, so no destructor runs for it, and the first manager must
    // still be the registered one afterwards.
    EXPECT_THROW(TVprPluginsManager second(FFolder.string()), EAssertionFailed);
    EXPECT_EQ(TVprPluginsManager::Instance(), &FManager);
}

} // namespace
} // namespace Vek
