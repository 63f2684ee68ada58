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
    using test_support::stop_limit;
    test_support::run_options opt;
    opt.timeout_seconds = 1;
    // Three seconds of waiting take no processor time.
    const auto waiting = test_support::run_program("/bin/sleep", {"3"}, opt);
    EXPECT_FALSE(waiting.stopped) << waiting.seconds << " s";
    EXPECT_EQ(waiting.stopped_by, stop_limit::none);
    EXPECT_EQ(waiting.status, 0);
    EXPECT_GE(waiting.seconds, 3.0);
    // A loop without end (user time, almost no system time) is killed once it has computed for about the
    // limit. Only a machine that gives it less than the limit in the wall time of `wall_factor` times it
    // kills it for the wall time, and then it has computed for less than the limit: a loop that had computed
    // for much more had passed the limit unseen.
    opt.timeout_seconds = 0.5;
    const auto looping = test_support::run_program("/bin/sh", {"-c", "while :; do :; done"}, opt);
    EXPECT_TRUE(looping.stopped);
    EXPECT_EQ(looping.status, 128 + SIGKILL);
    EXPECT_LT(looping.cpu_seconds, 2 * opt.timeout_seconds) << looping.seconds << " s of wall time";
    if (looping.stopped_by == stop_limit::processor_time) {
        EXPECT_GE(looping.cpu_seconds, opt.timeout_seconds);
    } else {
        EXPECT_EQ(looping.stopped_by, stop_limit::wall_time);
        EXPECT_GE(looping.seconds, test_support::wall_factor * opt.timeout_seconds);
    }
    // The output limit is told apart from the time limits.
    test_support::run_options flood;
    flood.timeout_seconds = 100;
    flood.output_limit = 1 << 16;
    const auto flooding = test_support::run_program("/bin/sh", {"-c", "while :; do echo flood; done"}, flood);
    EXPECT_TRUE(flooding.stopped);
    EXPECT_EQ(flooding.stopped_by, stop_limit::output);
}

} // namespace
