/*
 * Checks the text that the run timers print, both the breakdown into days, hours, minutes and
 * seconds and the local and global readings. Readings are taken against start marks held in
 * mod_test_time, which the initialize calls set. The tests move those marks into the past to get
 * long times without waiting, so a test that needs a short time must initialize first.
 */
#include "common/output.hpp"
#include "numerical_library/timetest.hpp"

#include <gtest/gtest.h>

namespace mtt = sq3::mod_test_time;
using namespace sq3::test_time;

namespace {

std::string breakdown(double t, const char* label) {
    sq3::out::capture cap;
    printtime(t, label);
    return cap.str();
}

} // namespace

TEST(RunTimers, BreakdownForms) {
    // 3725.4 = 3600 + 2 * 60 + 5.4 gives 1 hour, 2 minutes, 5 seconds: the fraction is dropped,
    // not rounded, as 2.9 shows. Exactly 3600 does not count as above an hour, so it stays in the
    // minutes form as 60 minutes. Counts of 0 and 1 take the singular.
    const struct {
        double t;
        const char* expected;
    } rows[] = {
        {3725.4, " CPU time:     1 hour,  2 minutes,  5 seconds\n"},
        {61.0, " CPU time:     1 minute,  1 second\n"},
        {90061.0, " CPU time:     1 day,  1 hour,  1 minute,  1 second\n"},
        {2 * 86400.0 + 2 * 3600 + 2 * 60 + 2.9, " CPU time:     2 days,  2 hours,  2 minutes,  2 seconds\n"},
        {60.0, ""}, // the comparisons are strict
        {3600.0, " CPU time:    60 minutes,  0 second\n"},
        {86400.0, " CPU time:    24 hours,  0 minute,  0 second\n"},
        {0.3, ""},
    };
    for (const auto& r : rows)
        EXPECT_EQ(breakdown(r.t, "CPU time:   "), r.expected) << r.t;
}

TEST(RunTimers, LocalReadingIsSilentUpToHalfASecond) {
    sq3::out::capture cap;
    initialize_cpu_time();
    initialize_system_time();
    get_cpu_time("Time for Newton solver:");
    get_system_time();
    EXPECT_EQ(cap.str(), "");
}

TEST(RunTimers, LocalReadingsAboveHalfASecond) {
    {
        sq3::out::capture cap;
        // A start 61 s back gives 61.0 secs and a breakdown of 1 minute, 1 second.
        mtt::time_init = cpu_time_now() - 61.0;
        get_cpu_time("Time for Newton solver:");
        const auto lines = cap.str();
        // rfind from position 0 matches only at the very start, so this is a prefix test; the
        // total time that follows varies between runs.
        EXPECT_EQ(
            lines.rfind(" Time for Newton solver:\n CPU time:                         61.0 secs (total time",
                        0),
            0u);
        EXPECT_NE(lines.find(" secs (total time"), std::string::npos);
        EXPECT_NE(lines.find("\n CPU time:     1 minute,  1 second\n"), std::string::npos);
    }
    {
        sq3::out::capture cap;
        // The system clock counts ticks, so seconds are multiplied by the tick rate.
        mtt::systemtime_init = system_ticks_now() - 2 * system_tick_rate();
        get_system_time();
        EXPECT_EQ(cap.str(), " SYSTEM time:                       2.0 secs \n");
    }
}

TEST(RunTimers, GlobalReadingsAlwaysPrint) {
    initialize_globalcpu_time();
    initialize_globalsystem_time();
    sq3::out::capture cap;
    get_globalsystem_time();
    EXPECT_EQ(cap.str(), " ----------------------------\n"
                         " Total semquill3 SYSTEM time:\n"
                         " Program has used total of          0.0 secs\n");
    sq3::out::capture cap2;
    // 3725 s back, enough for the hours form of the breakdown.
    mtt::sq3_systemtime_init = system_ticks_now() - 3725 * system_tick_rate();
    get_globalsystem_time();
    EXPECT_NE(cap2.str().find("\n Total SYSTEM time:  1 hour,  2 minutes,  5 seconds\n"), std::string::npos);
    sq3::out::capture cap3;
    get_globalcpu_time();
    const std::string cpu = cap3.str();
    // The CPU time used so far is not known beforehand, so only the text around the number is
    // compared.
    EXPECT_EQ(
        cpu.rfind(" ----------------------------\n Total semquill3 CPU time:   \n Program has used total of ",
                  0),
        0u);
    EXPECT_NE(cpu.find(" secs\n CPU time:                   "), std::string::npos);
}
