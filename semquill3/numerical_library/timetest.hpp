// Run timers: processor (CPU) time and wall-clock time. A global pair is
// started once at the beginning of the run and read for the closing totals;
// a local pair is started and read by solver phases around their own work,
// and a local reading prints only when more than half a second has passed.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace sq3::mod_test_time {

// The local pair exists once per thread, so that solves running at the same
// time on several threads each report their own span.
extern thread_local double time_init;             // start of the local CPU clock, s
extern thread_local std::int64_t systemtime_init; // start of the local wall clock, ticks
extern double sq3_time_init;                      // start of the global CPU clock, s
extern std::int64_t sq3_systemtime_init;          // start of the global wall clock, ticks

// Puts every value of the module back to its value at program start.
void reset();

} // namespace sq3::mod_test_time

namespace sq3::test_time {

void initialize_globalcpu_time();
void initialize_globalsystem_time();
void get_globalcpu_time();
void get_globalsystem_time();
void initialize_cpu_time();
void get_cpu_time(std::optional<std::string_view> label = std::nullopt);
void initialize_system_time();
void get_system_time();

// The routine behind the eight entries: system absent or false means CPU time.
void testtime(bool init, bool global, std::optional<std::string_view> label = std::nullopt,
              std::optional<bool> system = std::nullopt);

// Seconds split into whole days, hours, minutes and seconds.
void converttime(double t, int& days, int& hours, int& minutes, int& seconds);
// The unit words: singular below 2, plural otherwise.
void getlabels(int days, int hours, int minutes, int seconds, std::string_view& dayc, std::string_view& hourc,
               std::string_view& minutec, std::string_view& secondc);
// The breakdown line of t seconds, printed only above 60 s.
void printtime(double t, std::string_view label);

// The clocks: process CPU time in seconds, and a 64-bit monotonic tick count
// with its rate in ticks per second.
double cpu_time_now();
std::int64_t system_ticks_now();
std::int64_t system_tick_rate();

} // namespace sq3::test_time
