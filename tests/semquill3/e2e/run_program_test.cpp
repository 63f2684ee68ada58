// How the tests run a program: a wait for the child that fails is an error of
// the run (before, the run came back with status 0, as if it had succeeded);
// the time limit of a run is a guard against hangs on the child's processor
// time, so a run that waits, or that a busy machine slows, keeps running past
// it in wall time (before, the limit was on the wall time, and a run of a few
// minutes on a machine loaded to four jobs a core was killed by a limit of
// 300 s), while one that computes without end is killed.
#include "run_program.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <stdexcept>

namespace {

TEST(RunProgram, FailedWaitIsAnError) {
    // With the child signal ignored the system reaps the child itself, and the wait finds none.
    struct sigaction ignore {
    }, before{};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ASSERT_EQ(sigaction(SIGCHLD, &ignore, &before), 0);
    bool threw = false;
    int status = -1;
    try {
        status = test_support::run_program("/bin/true", {}).status;
    } catch (const std::runtime_error&) {
        threw = true;
    }
    sigaction(SIGCHLD, &before, nullptr);
    EXPECT_TRUE(threw) << "status " << status;
    // With the signal restored the same run ends with its own status.
    EXPECT_EQ(test_support::run_program("/bin/true", {}).status, 0);
    EXPECT_EQ(test_support::run_program("/bin/false", {}).status, 1);
}

TEST(RunProgram, TimeLimitIsOnTheProcessorTime) {
    test_support::run_options opt;
    opt.timeout_seconds = 1;
    // Three seconds of waiting take no processor time.
    const auto waiting = test_support::run_program("/bin/sleep", {"3"}, opt);
    EXPECT_FALSE(waiting.stopped) << waiting.seconds << " s";
    EXPECT_EQ(waiting.status, 0);
    EXPECT_GE(waiting.seconds, 3.0);
    // A loop without end is killed once it has computed for about the limit.
    opt.timeout_seconds = 0.5;
    const auto looping = test_support::run_program("/bin/sh", {"-c", "while :; do :; done"}, opt);
    EXPECT_TRUE(looping.stopped);
    EXPECT_EQ(looping.status, 128 + SIGKILL);
    if (looping.seconds < test_support::wall_factor * opt.timeout_seconds) {
        EXPECT_GE(looping.cpu_seconds, 0.5);
    }
}

} // namespace
