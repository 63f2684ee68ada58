// The main program of semquill3: start banner with the legal notice and the
// build facts, the start-up sequence that fills the run-wide data from the
// command line and the input, the sweeps, and the closing banner with the
// run times and the release of the run-wide arrays.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sq3::main_program {

// Runs the whole program; a fatal stop leaves by sq3::stop_exception.
void run();

// Start banner: start time, legal notice, block of build facts.
void print_start_banner();
// The legal notice between the start time and the build facts; the licence
// notices of the numerical libraries only when debuglevel is above 100.
void print_legal_notice();
// One paragraph of the three-clause BSD licence: "AllRightsReserved",
// "Conditions", "Clause-1", "Clause-2", "Clause-3" (with its holder) or
// "Disclaimer".
void printbsd(std::string_view whichonec, std::optional<std::string_view> holderc = std::nullopt);
// Sets operatingsystemc to the native word and fills sq3_buildinfo_cv.
void build_buildinfo();
// The platform of the build facts for an operating-system word.
std::string platform_name(std::string_view operatingsystemc);
// A date in the form of __DATE__ ("Feb 15 2012") as "2012-02-15".
std::string iso_date(std::string_view compiler_date);

// Closing banner, run times, release (steps after the sweeps).
void print_closing_banner();
void print_run_times();
void release_run_wide_arrays();
// After the closing banner: a run in which a nonlinear Poisson solve or the
// current-Poisson iteration of a bias step ended unconverged says so in its
// last lines (naming those bias steps) and stops with status 1.
void report_unconverged_solves();

} // namespace sq3::main_program
