/*
 * Measures the CPU or wall-clock time between a start call and a later reading and prints it. The
 * short entries all pass through testtime, whose flags choose starting or reading, the global or
 * the local start value, and the clock; a reading subtracts the stored start from the present time
 * and hands the span to printtime for its breakdown. A reading has meaning only after the matching
 * start call, made for a local pair on the same thread.
 */
#include "numerical_library/timetest.hpp"

#include "common/output.hpp"
#include "common/run_state.hpp"

#include <chrono>
#include <ctime>
#include <string>

namespace sq3::mod_test_time {

thread_local double time_init = 0.0;
thread_local std::int64_t systemtime_init = 0;
double sq3_time_init = 0.0;
std::int64_t sq3_systemtime_init = 0;

// The two local starts are cleared for the calling thread only, as each thread owns its copies.
void reset() {
    time_init = 0.0;
    systemtime_init = 0;
    sq3_time_init = 0.0;
    sq3_systemtime_init = 0;
}

const run_state::registrar registered{reset};

} // namespace sq3::mod_test_time

namespace sq3::test_time {

namespace mtt = sq3::mod_test_time;

// std::clock counts the whole process, so a local CPU span also contains what other threads used
// meanwhile, although its start value belongs to one thread.
double cpu_time_now() {
    return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

std::int64_t system_ticks_now() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Must agree with the nanoseconds chosen in system_ticks_now; seconds_since divides by this rate.
std::int64_t system_tick_rate() {
    return 1000000000;
}

namespace {

constexpr double seconds_per_day = 86400.0;
constexpr double seconds_per_hour = 3600.0;

double seconds_since(std::int64_t start_ticks) {
    return static_cast<double>(system_ticks_now() - start_ticks) / static_cast<double>(system_tick_rate());
}

} // namespace

// Each unit is cut to a whole number and taken off before the next: 93784 s leaves 7384 after 1
// day and 184 after 2 hours, hence 3 minutes and 4 seconds.
void converttime(double t, int& days, int& hours, int& minutes, int& seconds) {
    days = static_cast<int>(t / seconds_per_day);
    double r = t - seconds_per_day * days;
    hours = static_cast<int>(r / seconds_per_hour);
    r -= seconds_per_hour * hours;
    minutes = static_cast<int>(r / 60.0);
    seconds = static_cast<int>(r - 60.0 * minutes);
}

void getlabels(int days, int hours, int minutes, int seconds, std::string_view& dayc, std::string_view& hourc,
               std::string_view& minutec, std::string_view& secondc) {
    dayc = days < 2 ? "day" : "days";
    hourc = hours < 2 ? "hour" : "hours";
    minutec = minutes < 2 ? "minute" : "minutes";
    secondc = seconds < 2 ? "second" : "seconds";
}

void printtime(double t, std::string_view label) {
    int d, h, m, s;
    converttime(t, d, h, m, s);
    // The form is chosen by strict comparisons, so that exactly 3600 s or
    // 86400 s are shown in the next smaller form: the larger units are then
    // counted in the shown one ("60 minutes", not "0 minute").
    if (t > seconds_per_day) {
    } else if (t > seconds_per_hour) {
        // At exactly 86400 s the split gives 1 day and 0 hours, which becomes 24 hours here.
        h += 24 * d;
    } else if (t > 60.0) {
        m += 60 * (h + 24 * d);
    }
    std::string_view dc, hc, mc, sc;
    getlabels(d, h, m, s, dc, hc, mc, sc);
    if (t > seconds_per_day)
        out::write("(1x,A,I3,1x,A,A,I2,1x,A,A,I2,1x,A,A,I2,1x,A)",
                   {label, d, dc, ", ", h, hc, ", ", m, mc, ", ", s, sc});
    else if (t > seconds_per_hour)
        out::write("(1x,A,I3,1x,A,A,I2,1x,A,A,I2,1x,A)", {label, h, hc, ", ", m, mc, ", ", s, sc});
    else if (t > 60.0)
        out::write("(1x,A,I3,1x,A,A,I2,1x,A)", {label, m, mc, ", ", s, sc});
}

void testtime(bool init, bool global, std::optional<std::string_view> label, std::optional<bool> system) {
    const bool wall = system.value_or(false);
    const std::string clockname = wall ? "SYSTEM time:" : "CPU time:   ";
    if (init) {
        if (wall)
            (global ? mtt::sq3_systemtime_init : mtt::systemtime_init) = system_ticks_now();
        else
            (global ? mtt::sq3_time_init : mtt::time_init) = cpu_time_now();
        return;
    }
    if (global) {
        out::text(std::string(28, '-'));
        out::line(" Total semquill3 " + clockname);
        double total;
        if (wall) {
            total = seconds_since(mtt::sq3_systemtime_init);
            out::write("(1x,A,F12.1,A)", {"Program has used total of ", total, " secs"});
        } else {
            // The CPU total is the clock's own value, not the span since the global start; that
            // span goes on the second line.
            total = cpu_time_now();
            out::write("(1x,A,F12.1,A)", {"Program has used total of ", total, " secs"});
            out::write("(1x,A,14x,F12.1,A)", {clockname, total - mtt::sq3_time_init, " secs"});
        }
        printtime(total, "Total " + clockname);
        return;
    }
    double elapsed;
    double now = 0.0;
    if (wall) {
        elapsed = seconds_since(mtt::systemtime_init);
    } else {
        now = cpu_time_now();
        elapsed = now - mtt::time_init;
    }
    if (elapsed <= 0.5) return;
    // The label waits for the half-second test, so a short span leaves no heading without a time
    // below it.
    if (label) out::text(*label);
    if (wall)
        out::write("(1x,A,14x,F12.1,A)", {clockname, elapsed, " secs "});
    else
        out::write("(1x,A,14x,F12.1,A,F12.1,A)", {clockname, elapsed, " secs (total time", now, " secs)"});
    printtime(elapsed, clockname);
}

void initialize_globalcpu_time() {
    testtime(true, true);
}
void initialize_globalsystem_time() {
    testtime(true, true, std::nullopt, true);
}
void get_globalcpu_time() {
    testtime(false, true);
}
void get_globalsystem_time() {
    testtime(false, true, std::nullopt, true);
}
void initialize_cpu_time() {
    testtime(true, false);
}
void get_cpu_time(std::optional<std::string_view> label) {
    testtime(false, false, label);
}
void initialize_system_time() {
    testtime(true, false, std::nullopt, true);
}
void get_system_time() {
    testtime(false, false, std::nullopt, true);
}

} // namespace sq3::test_time
