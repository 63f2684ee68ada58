// NEGF runs with scattering of semquill3_x64 on 1 and 4 threads beside
// semquill3: the barrier of 3 nm with LO phonons, alloy disorder, elastic
// acoustic phonons, charged impurities and interface roughness (coupling
// tables and all five self-energies on the threads), and the
// self-consistent flat device of 4 nm with the first three and the gain
// spectrum. Every output file is
// byte for byte semquill3's, and so are the self-energy and gain lines.
#include "run_program.hpp"
#include "sanitizer.hpp"
#include "shared_run.hpp"
#include "sq3_test_helpers.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using test_support::contains;

namespace {

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// The files below `root`, relative name to contents.
std::map<std::string, std::string> files_below(const fs::path& root) {
    std::map<std::string, std::string> files;
    for (const auto& f : fs::recursive_directory_iterator(root))
        if (f.is_regular_file())
            files[fs::relative(f.path(), root).string()] = test_support::read_file(f.path());
    return files;
}

// The lines the threaded NEGF loops print: coupling tables, self-energies, gain.
std::vector<std::string> negf_loop_lines(const std::string& out) {
    std::vector<std::string> kept;
    bool after_maxval = false;
    for (const auto& l : test_support::lines(out)) {
        const bool keep = after_maxval || contains(l, "maxval(abs(selfRT4))") ||
                          contains(l, "finished gain") || contains(l, "   ... ") ||
                          contains(l, "implementing ");
        after_maxval = contains(l, "maxval(abs(selfRT4))");
        if (keep) kept.push_back(l);
    }
    return kept;
}

// Whether two texts hold the same words, numbers within `rel` of each other
// or, for values near round-off, within `abs`; the first difference beyond
// that goes to `why`.
bool numerically_equal(const std::string& a, const std::string& b, double rel, double abs, std::string& why) {
    const auto wa = test_support::words_of(a), wb = test_support::words_of(b);
    if (wa.size() != wb.size()) {
        why = "word counts " + std::to_string(wa.size()) + " and " + std::to_string(wb.size());
        return false;
    }
    for (std::size_t i = 0; i < wa.size(); ++i) {
        if (wa[i] == wb[i]) continue;
        char* end_a = nullptr;
        char* end_b = nullptr;
        const double x = std::strtod(wa[i].c_str(), &end_a), y = std::strtod(wb[i].c_str(), &end_b);
        const bool numbers = *end_a == '\0' && *end_b == '\0';
        if (!numbers || std::fabs(x - y) > rel * std::max(std::fabs(x), std::fabs(y)) + abs) {
            why = wa[i] + " against " + wb[i];
            return false;
        }
    }
    return true;
}

// The largest modulus among the numbers of a text.
double largest_number(const std::string& text) {
    double m = 0.0;
    for (const auto& w : test_support::words_of(text)) {
        char* end = nullptr;
        const double x = std::strtod(w.c_str(), &end);
        if (*end == '\0' && std::isfinite(x)) m = std::max(m, std::fabs(x));
    }
    return m;
}

// The hang guard of every run, on its processor time (all threads): ten times
// its longest run or more, 2.4 s in the release build and 23 s in the checked
// build (the four-thread run of the LO-phonon example, which a wall-clock
// limit of 300 s killed on a machine loaded to four jobs a core).
constexpr double run_limit = test_support::sanitized_build ? 900 : 300;

class NegfThreadsRun : public ::testing::Test {
  protected:
    void SetUp() override {
        base_ = test_support::fresh_dir(std::string("x64_negf_") +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    void TearDown() override { test_support::remove_scratch_dir(base_); }

    struct outcome {
        test_support::run_result r;
        std::map<std::string, std::string> files;
    };
    // Runs `exe` on `input` (the text of run.in) with `threads` threads in a
    // directory of its own.
    outcome run(const std::string& name, const char* exe, const std::string& example,
                const std::string& input, int threads) {
        const fs::path dir = base_ / name;
        fs::create_directories(dir);
        auto opt = test_support::example_run_dir(dir, "semquill3/" + example);
        // The special-function tables of interface roughness.
        fs::copy(fs::path(SEMQUILL_DATA_DIR) / "semquill3" / "input_files", dir / "input_files",
                 fs::copy_options::recursive);
        test_support::write_file(dir / "run.in",
                                 replaced(input, "number-of-parallel-threads = 1",
                                          "number-of-parallel-threads = " + std::to_string(threads)));
        opt.unset_env = {"OMP_STACKSIZE", "GOMP_STACKSIZE", "OMP_NUM_THREADS"};
        opt.timeout_seconds = run_limit;
        outcome o{test_support::run_program(exe, {"-inputfile", "run.in"}, opt), {}};
        if (fs::exists(dir / "output")) o.files = files_below(dir / "output");
        return o;
    }
    // semquill3, then semquill3_x64 on 1 and 4 threads, on the example with
    // the replacements, whose log shows `expected_lines`; returns the files
    // of semquill3.
    std::map<std::string, std::string>
    same_as_semquill3(const std::string& example,
                      const std::vector<std::pair<std::string, std::string>>& changes,
                      const std::vector<std::string>& expected_lines) {
        std::string input = test_support::read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / example);
        for (const auto& [from, to] : changes)
            input = replaced(input, from, to);
        // semquill3's run is the build's shared run, which other tests read too.
        outcome serial;
        {
            auto s = test_support::shared_run(SEMQUILL3_EXE, input, {}, run_limit);
            serial.r = std::move(s.r);
            if (fs::exists(s.dir / "output")) serial.files = files_below(s.dir / "output");
        }
        EXPECT_EQ(serial.r.status, 0) << serial.r.out << serial.r.err;
        EXPECT_GT(serial.files.size(), 10u);
        for (const auto& l : expected_lines)
            EXPECT_TRUE(test_support::has_line(serial.r.out, l)) << l;
        for (int threads : {1, 4}) {
            SCOPED_TRACE(threads);
            const auto x64 =
                run("x64_" + std::to_string(threads), SEMQUILL3_X64_EXE, example, input, threads);
            EXPECT_EQ(x64.r.status, 0) << x64.r.out << x64.r.err;
            EXPECT_TRUE(test_support::has_line(x64.r.out,
                                               " Setting number of parallel threads: NumberOfThreads =     " +
                                                   std::to_string(threads)));
            EXPECT_EQ(negf_loop_lines(x64.r.out), negf_loop_lines(serial.r.out));
            EXPECT_EQ(x64.files.size(), serial.files.size());
            for (const auto& [name, text] : serial.files) {
                const auto it = x64.files.find(name);
                EXPECT_TRUE(it != x64.files.end() && it->second == text) << name << " differs or is missing";
            }
        }
        return serial.files;
    }

  protected:
    fs::path base_;
};

const std::vector<std::pair<std::string, std::string>> scattering{
    {"ballistic-calculation      = yes", "ballistic-calculation      = no\n alloy-scattering = yes"},
    {"optical-phonon-scattering  = no", "optical-phonon-scattering  = yes"}};

TEST_F(NegfThreadsRun, BarrierWithScatteringAsOnOneThread) {
    auto changes = scattering;
    changes.push_back({" alloy-scattering = yes",
                       " alloy-scattering = yes\n charged-impurity-scattering = yes\n"
                       " interface-roughness-scattering = yes\n gaussian_correlationL = yes"});
    changes.push_back({"grid_points_in_Ez      = 60", "grid_points_in_Ez      = 20"});
    changes.push_back({"grid_points_in_E       = 50", "grid_points_in_E       = 20"});
    const auto files = same_as_semquill3(
        "negf_barrier_1d.in", changes,
        {" implementing elastic scattering on alloy disorder",
         " implementing elastic scattering with acoustic phonons:",
         " Compute the lesser self-energy due to inelastic scattering with LO-phonons.",
         " implementing charged impurities", " implementing interface roughness (gaussian version)"});
    EXPECT_TRUE(files.count("test_debug/aver_beta.dat"));
}

TEST_F(NegfThreadsRun, SelfConsistentFlatDeviceWithGainAsOnOneThread) {
    auto changes = scattering;
    changes.push_back({"grid_points_in_Ez      = 40", "grid_points_in_Ez      = 20"});
    changes.push_back({"grid_points_in_E       = 100", "grid_points_in_E       = 30"});
    changes.push_back(
        {" Poisson-Newton-method  = Newton-3",
         " Poisson-Newton-method  = Newton-3\n gain = yes\n gain-output-every-nth-iteration = 2\n"
         " min_photon = 0.01d0\n max_photon = 0.1d0\n photon_number = 10"});
    const auto files =
        same_as_semquill3("negf_poisson_flat_1d.in", changes,
                          {" implementing elastic scattering on alloy disorder",
                           " Compute the lesser self-energy due to inelastic scattering with LO-phonons.",
                           "  Calculating gain."});
    int gain_tables = 0;
    for (const auto& [name, text] : files)
        if (contains(name, "gain_integrated_energy_ind")) {
            ++gain_tables;
            EXPECT_EQ(test_support::lines(text).size(), 11u) << name; // header and 10 photon energies
        }
    EXPECT_GT(gain_tables, 0);
}

// The LO-phonon example as it is shipped: semquill3_x64 on one thread writes
// semquill3's files; on four threads the linear-algebra library of the
// Green's-function solve runs on the four threads as well, so its sums can
// differ in the last bits: every number within 1e-12 relative or within
// 1e-12 of the largest number of its file (entries at round-off level), the
// convergence history (differences of successive densities, down to
// round-off) within 1e-12 absolute.
TEST_F(NegfThreadsRun, LoPhononExampleWithinRoundOff) {
    const std::string example = "negf_lo_phonons_1d.in";
    const std::string input =
        test_support::read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / example);
    const auto serial = run("sq3", SEMQUILL3_EXE, example, input, 1);
    ASSERT_EQ(serial.r.status, 0) << serial.r.out << serial.r.err;
    ASSERT_TRUE(test_support::has_line(
        serial.r.out, " Compute the lesser self-energy due to inelastic scattering with LO-phonons."));
    for (int threads : {1, 4}) {
        SCOPED_TRACE(threads);
        const auto x64 = run("x64_" + std::to_string(threads), SEMQUILL3_X64_EXE, example, input, threads);
        ASSERT_EQ(x64.r.status, 0) << x64.r.out << x64.r.err;
        ASSERT_EQ(x64.files.size(), serial.files.size());
        for (const auto& [name, text] : serial.files) {
            const auto it = x64.files.find(name);
            ASSERT_NE(it, x64.files.end()) << name;
            if (threads == 1) {
                EXPECT_TRUE(it->second == text) << name << " differs";
                continue;
            }
            const bool history = contains(name, "convergence");
            std::string why;
            EXPECT_TRUE(numerically_equal(it->second, text, 1e-12,
                                          history ? 1e-12 : 1e-12 * largest_number(text), why))
                << name << ": " << why;
        }
    }
}

} // namespace
