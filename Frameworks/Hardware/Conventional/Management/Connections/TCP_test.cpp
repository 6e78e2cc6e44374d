#include "Frameworks/Hardware/Conventional/Management/Connections/TCP.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <functional>

#include "Frameworks/Core/Rtl/Asio.h"
#include "Frameworks/Core/Rtl/LogSink.h"
#include "Testing/LoopbackPeers.h"

using namespace Vek;

namespace {

bool RunUntil(asio::io_context& context, const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        context.restart();
        context.run_for(std::chrono::milliseconds(10));
    }
    return done();
}

} // namespace

// With no descriptor left for the accepted socket, accept fails at once every
// time it is tried: the server waits between tries instead of spinning, and
// takes the connection once descriptors are free again.
TEST(TcpServer, AnAcceptThatFailsForWantOfDescriptorsIsRetriedAfterAPause)
{
    asio::io_context context;
    TVfhMcServerTCP server(context, 0, [](const uint8_t*, size_t, TVfhMcSocketTCP*) {}, 60000);
    ASSERT_NE(server.LocalPort(), 0);
    // The loop and the diagnostic log run once before descriptors run out:
    // the sanitizers check a call's first run with the help of a pipe.
    RunUntil(context, [] { return false; }, std::chrono::milliseconds(10));
    LogOSError(EMFILE, "the next accepts find no descriptor");
    // So does a timer's wait in this loop, which the retry's pause takes.
    asio::steady_timer once(context, std::chrono::milliseconds(1));
    bool waited = false;
    once.async_wait([&](const std::error_code&) { waited = true; });
    ASSERT_TRUE(RunUntil(context, [&] { return waited; }, std::chrono::seconds(5)));
    Testing::TLoopbackTcpClient client(server.LocalPort());

    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    const int lowestFree = ::dup(0);
    ASSERT_GE(lowestFree, 0);
    ::close(lowestFree);
    rlimit tight = saved;
    tight.rlim_cur = static_cast<rlim_t>(lowestFree);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
    // Four retry delays' worth of running: without the pause it would be
    // thousands of tries.
    const auto window = std::chrono::milliseconds(4 * TVfhMcServerTCP::AcceptRetryDelayMs);
    RunUntil(context, [] { return false; }, window);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);

    EXPECT_GE(server.AcceptFailures(), 1u);
    EXPECT_LE(server.AcceptFailures(), 6u);
    EXPECT_TRUE(RunUntil(context, [&] { return server.UnboundCount() == 1; }, std::chrono::seconds(5)));
}
