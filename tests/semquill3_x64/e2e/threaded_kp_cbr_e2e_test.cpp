// The threaded k-point and energy loops of semquill3_x64 against semquill3
// on the examples: the k.p state update of the GaAs/AlGaAs well, the k.p
// states of the well's interband absorption with their per-thread spinor
// files and k-point table, and the CBR transmission of the short 2D channel
// (the shipped channel cut to 10 x 41 nodes, whose banded solve runs no
// iteration of threaded products), each with 1 and 4 threads ("-threads" on the command line); beside them
// the loop's shape on small variants (superlattice vectors of one k-parallel point, a cluster with mixed
// boundaries, more threads than k points, 100 CBR energies).
#include "run_program.hpp"
#include "shared_run.hpp"
#include "sq3_cbr_channel.hpp"
#include "sq3_golden.hpp"
#include "sq3_test_helpers.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using test_support::contains;
using test_support::has_line;

namespace {

std::string example(const std::string& name) {
    return test_support::read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / name);
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

class ThreadedLoopsE2E : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { base_ = test_support::fresh_dir("x64_threaded_loops"); }
    static void TearDownTestSuite() { test_support::remove_scratch_dir(base_); }

    struct run {
        test_support::run_result r;
        fs::path dir;
    };
    // A run of `exe` on the input in a directory of its own, name; `threads`
    // 0 leaves the thread count of the input. Runs are kept for the suite;
    // semquill3's are the build's shared runs, which other tests read too.
    static const run& run_of(const std::string& name, const char* exe, const std::string& input,
                             int threads) {
        auto it = runs_.find(name);
        if (it != runs_.end()) return it->second;
        run r;
        if (std::string(exe) == SEMQUILL3_EXE && threads == 0) {
            auto s = test_support::shared_run(exe, input, {}, 400);
            r.r = std::move(s.r);
            r.dir = s.dir;
            return runs_.emplace(name, std::move(r)).first->second;
        }
        r.dir = base_ / name;
        fs::create_directories(r.dir);
        auto opt = test_support::example_run_dir(r.dir, "semquill3/qw_gaas_algaas_kp_1d.in");
        test_support::write_file(r.dir / "run.in", input);
        opt.unset_env = {"OMP_NUM_THREADS", "OMP_STACKSIZE", "GOMP_STACKSIZE"};
        opt.timeout_seconds = 400;
        std::vector<std::string> args{"-inputfile", "run.in"};
        if (threads > 0) args.insert(args.end(), {"-threads", std::to_string(threads)});
        r.r = test_support::run_program(exe, args, opt);
        return runs_.emplace(name, std::move(r)).first->second;
    }

    static fs::path base_;
    static std::map<std::string, run> runs_;
};
fs::path ThreadedLoopsE2E::base_;
std::map<std::string, ThreadedLoopsE2E::run> ThreadedLoopsE2E::runs_;

// Every file below `a` exists below `b` with the same text, its numbers
// within `tol`; files for which skip(name) holds are left out.
template <class Skip>
void expect_same_files(const fs::path& a, const fs::path& b, const test_support::tolerance& tol, Skip skip) {
    namespace gd = test_support::golden_detail;
    int files = 0;
    for (const auto& e : fs::recursive_directory_iterator(a)) {
        if (!e.is_regular_file()) continue;
        const fs::path rel = fs::relative(e.path(), a);
        if (skip(rel.filename().string())) continue;
        ++files;
        ASSERT_TRUE(fs::exists(b / rel)) << rel;
        const std::string x = test_support::read_file(e.path()), y = test_support::read_file(b / rel);
        if (x == y) continue;
        const auto lx = gd::split_lines(x), ly = gd::split_lines(y);
        ASSERT_EQ(lx.size(), ly.size()) << rel;
        for (std::size_t k = 0; k < lx.size(); ++k) {
            std::string why;
            ASSERT_TRUE(gd::lines_agree(lx[k], ly[k], tol, why)) << rel << " line " << k + 1 << ": " << why;
        }
    }
    EXPECT_GT(files, 0) << a;
}

// The log from the first k.p update to the last "DONE" line, without the
// timer lines and the thread lines of the build.
std::vector<std::string> kp_section(const std::string& log) {
    const auto all = test_support::lines(log);
    const auto first = std::find(all.begin(), all.end(), " update_kp - in");
    auto last = all.end();
    for (auto it = all.begin(); it != all.end(); ++it)
        if (*it == " DONE calculating (k_parallel,k_SL) points.") last = it + 1;
    std::vector<std::string> kept;
    if (first == all.end() || last == all.end()) return kept;
    for (auto it = first; it != last; ++it)
        if (!contains(*it, " time:") && !contains(*it, "parallelization") &&
            !contains(*it, "Parallelization using") && !contains(*it, "NumberOfThreads"))
            kept.push_back(*it);
    return kept;
}

int count_lines(const std::string& log, const std::string& line) {
    const auto all = test_support::lines(log);
    return static_cast<int>(std::count(all.begin(), all.end(), line));
}

TEST_F(ThreadedLoopsE2E, KpUpdateOfTheWellOnOneAndFourThreads) {
    const std::string in = example("qw_gaas_algaas_kp_1d.in");
    const auto& s = run_of("kp_sq3", SEMQUILL3_EXE, in, 0);
    const auto& one = run_of("kp_x64_1", SEMQUILL3_X64_EXE, in, 1);
    const auto& four = run_of("kp_x64_4", SEMQUILL3_X64_EXE, in, 4);
    for (const auto* r : {&s, &one, &four})
        ASSERT_EQ(r->r.status, 0) << r->dir << "\n" << r->r.out.substr(r->r.out.size() - 2000) << r->r.err;

    // The thread count is set again at each of the two k.p updates.
    EXPECT_EQ(count_lines(four.r.out, " Setting number of parallel threads: NumberOfThreads =     4"), 3);
    EXPECT_EQ(count_lines(s.r.out, " No parallelization."), 3);
    // One thread: the log of the updates is semquill3's, line for line.
    const auto section = kp_section(s.r.out);
    ASSERT_GT(section.size(), 100u);
    EXPECT_EQ(kp_section(one.r.out), section);
    // Four threads: every k point is solved once, whatever the order.
    for (const char* l : {" Calculate k.p eigenstates for k_parallel =      2 of      3:",
                          " Calculate k.p eigenstates for k_parallel =      3 of      3:"}) {
        EXPECT_EQ(count_lines(four.r.out, l), 2) << l;
        EXPECT_EQ(count_lines(s.r.out, l), 2) << l;
    }

    // Every state file, dispersion and intraband table (whose elements
    // between single states of spin-degenerate pairs show the basis the
    // solver chose for each pair).
    const auto none = [](const std::string&) { return false; };
    expect_same_files(s.dir / "output", one.dir / "output", {1e-12, 1e-14}, none);
    expect_same_files(s.dir / "output", four.dir / "output", {1e-12, 1e-14}, none);
}

TEST_F(ThreadedLoopsE2E, SuperlatticeVectorsOfOneKParallelPoint) {
    std::string in = example("superlattice_gaas_algaas_1d.in");
    const auto from = in.find("$quantum-model-electrons"), to = in.find("$end_quantum-model-electrons");
    ASSERT_NE(from, std::string::npos);
    in.replace(from, to - from,
               "$quantum-model-electrons\n"
               " model-number = 1  cluster-numbers = 1  model-name = 8x8kp\n"
               " conduction-band-numbers              = 1\n"
               " method-of-brillouin-zone-integration = 1D\n"
               " number-of-eigenvalues-per-band       = 2\n"
               " separation-model                     = eigenvalue\n"
               " boundary-condition-100               = periodic\n"
               " k-range-determination-method         = k-max-input\n"
               " k-range                              = 0.1d0\n"
               " num-kp-parallel                      = 1\n"
               " num-ks-100                           = 5\n");
    in.erase(in.find("$output-1-band-schroedinger"));
    in = replaced(in, " zero-potential       = yes",
                  " zero-potential       = yes\n schroedinger-kp-ev-solv = LAPACK-ZHEEVX\n"
                  " 8x8kp-params-rescale-S-to = one");
    const auto& r = run_of("superlattice_x64_4", SEMQUILL3_X64_EXE, in, 4);
    ASSERT_TRUE(contains(r.r.out, " DONE calculating (k_parallel,k_SL) points.")) << r.r.out << r.r.err;
    // Vectors 2 to 5 of the one k-parallel point, in order on thread 0.
    std::vector<std::string> sl;
    for (const auto& l : test_support::lines(r.r.out))
        if (contains(l, "Calculate k.p eigenstates for k_")) sl.push_back(l);
    EXPECT_EQ(
        sl, (std::vector<std::string>{" Calculate k.p eigenstates for k_superlattice =      2 of      5:",
                                      " Calculate k.p eigenstates for k_superlattice =      3 of      5:",
                                      " Calculate k.p eigenstates for k_superlattice =      4 of      5:",
                                      " Calculate k.p eigenstates for k_superlattice =      5 of      5:"}));
}

TEST_F(ThreadedLoopsE2E, MixedBoundaryRunsTwoLoops) {
    std::string in = example("qw_gaas_algaas_kp_1d.in");
    in.erase(in.find("$quantum-model-holes"));
    in = replaced(in, " boundary-condition-100               = Dirichlet",
                  " boundary-condition-100               = mixed");
    in = replaced(in, " x-nodes        = 79  39  79", " x-nodes        = 39  19  39");
    const auto& s = run_of("mixed_sq3", SEMQUILL3_EXE, in, 0);
    const auto& four = run_of("mixed_x64_4", SEMQUILL3_X64_EXE, in, 4);
    for (const auto* r : {&s, &four}) {
        // The Dirichlet and the Neumann variant, each at the zone centre and
        // at the other two k-parallel points; the run then stops at the state
        // output, which has no mixed boundaries.
        EXPECT_EQ(count_lines(r->r.out, " Calculate k.p eigenstates (el) for ..."), 2);
        EXPECT_EQ(count_lines(r->r.out, " Calculate k.p eigenstates for k_parallel =      2 of      3:"), 2);
        EXPECT_EQ(count_lines(r->r.out, " Calculate k.p eigenstates for k_parallel =      3 of      3:"), 2);
        EXPECT_EQ(count_lines(r->r.out, " DONE calculating (k_parallel,k_SL) points."), 1);
        EXPECT_TRUE(
            contains(r->r.err, "Error write_kp_eigenvalues: Mixed boundary conditions not implemented"))
            << r->r.err;
        EXPECT_EQ(r->r.status, 1);
    }
}

// The k-point table of the optics: (thread, record) of every k point.
std::vector<std::pair<int, int>> k_table(const fs::path& file) {
    const std::string b = test_support::read_file(file);
    const auto word = [&](std::size_t at) {
        std::int32_t v = 0;
        std::memcpy(&v, b.data() + at, 4);
        return static_cast<int>(v);
    };
    std::vector<std::pair<int, int>> t;
    if (b.size() < 16) return t;
    const int nk = word(4);
    for (int k = 0; k < nk; ++k)
        t.emplace_back(word(16 + 8 * static_cast<std::size_t>(k)),
                       word(20 + 8 * static_cast<std::size_t>(k)));
    return t;
}

std::string spinor_file(const fs::path& optics, const std::string& carrier, int thread) {
    const std::string digits = std::to_string(1000 + thread).substr(1);
    return test_support::read_file(optics /
                                   ("optics_out_spinor_" + carrier + "1D_thread_id" + digits + ".raw"));
}

TEST_F(ThreadedLoopsE2E, OpticsKStatesInPerThreadFiles) {
    const std::string in = example("qw_absorption_kp_1d.in");
    const auto& s = run_of("optics_sq3", SEMQUILL3_EXE, in, 0);
    const auto& one = run_of("optics_x64_1", SEMQUILL3_X64_EXE, in, 1);
    const auto& four = run_of("optics_x64_4", SEMQUILL3_X64_EXE, in, 4);
    for (const auto* r : {&s, &one, &four})
        ASSERT_EQ(r->r.status, 0) << r->dir << "\n" << r->r.err;
    const fs::path o1 = one.dir / "output" / "optics", o4 = four.dir / "output" / "optics";

    // One thread: the files of semquill3, and thread 000 holds k point r in record r.
    expect_same_files(s.dir / "output", one.dir / "output", {1e-12, 1e-14},
                      [](const std::string&) { return false; });
    const auto t1 = k_table(o1 / "k_parallel_threads_table.raw");
    ASSERT_EQ(t1.size(), 105u);
    for (std::size_t k = 0; k < t1.size(); ++k)
        EXPECT_EQ(t1[k], std::make_pair(0, static_cast<int>(k) + 1));

    // Four threads: each k point once, each thread's records numbered from
    // 1 without gaps in ascending k within its block, thread 0 first.
    const auto t4 = k_table(o4 / "k_parallel_threads_table.raw");
    ASSERT_EQ(t4.size(), t1.size());
    std::vector<int> next(4, 1);
    int last_thread = 0;
    for (const auto& [t, r] : t4) {
        ASSERT_GE(t, 0);
        ASSERT_LT(t, 4);
        EXPECT_GE(t, last_thread) << "blocks in thread order";
        last_thread = t;
        EXPECT_EQ(r, next[static_cast<std::size_t>(t)]++);
    }
    EXPECT_EQ(next, (std::vector<int>{28, 27, 27, 27})); // blocks of 27, 26, 26, 26 points

    // Reading every k point back through the table gives the spinors of the
    // one-thread run, bit for bit.
    for (const std::string carrier : {"el", "hl"}) {
        const std::string all = spinor_file(o1, carrier, 0);
        ASSERT_EQ(all.size() % t1.size(), 0u);
        const std::size_t bytes = all.size() / t1.size();
        ASSERT_GT(bytes, 0u);
        std::vector<std::string> files;
        for (int t = 0; t < 4; ++t)
            files.push_back(spinor_file(o4, carrier, t));
        for (std::size_t k = 0; k < t4.size(); ++k) {
            const auto& [t, r] = t4[k];
            const std::string& f = files[static_cast<std::size_t>(t)];
            ASSERT_GE(f.size(), static_cast<std::size_t>(r) * bytes);
            EXPECT_EQ(f.compare(static_cast<std::size_t>(r - 1) * bytes, bytes, all, k * bytes, bytes), 0)
                << carrier << " k point " << k + 1;
        }
    }
    // The absorption and every other file but the eigenvalue files (which
    // start with the thread count), the table and the spinor files agree.
    EXPECT_TRUE(test_support::read_file(o4 / "optics_out_eigenvalues_el1D.txt").rfind("           4\n", 0) ==
                0);
    expect_same_files(s.dir / "output", four.dir / "output", {1e-12, 1e-14}, [](const std::string& name) {
        return name.rfind("optics_out_", 0) == 0 || name == "k_parallel_threads_table.raw";
    });
    EXPECT_TRUE(fs::exists(o4 / "absorption.dat"));
}

TEST_F(ThreadedLoopsE2E, MoreThreadsThanKPointsLeaveEmptyFiles) {
    // 49 points of the plane, the 10 of one wedge, on 16 threads.
    std::string in = example("qw_absorption_kp_1d.in");
    for (int c = 0; c < 2; ++c)
        in = replaced(in, " num-kp-parallel                      = 729",
                      " num-kp-parallel                      = 49 ");
    const auto& r = run_of("optics_x64_16", SEMQUILL3_X64_EXE, in, 16);
    ASSERT_EQ(r.r.status, 0) << r.r.err;
    const fs::path o = r.dir / "output" / "optics";
    const auto t = k_table(o / "k_parallel_threads_table.raw");
    ASSERT_EQ(t.size(), 10u);
    std::set<int> used;
    for (std::size_t k = 0; k < t.size(); ++k) {
        EXPECT_EQ(t[k], std::make_pair(static_cast<int>(k), 1)); // one point per thread
        used.insert(t[k].first);
    }
    for (int thread = 0; thread < 16; ++thread)
        for (const std::string carrier : {"el", "hl"}) {
            const std::string name = "optics_out_spinor_" + carrier + "1D_thread_id" +
                                     std::to_string(1000 + thread).substr(1) + ".raw";
            ASSERT_TRUE(fs::exists(o / name)) << name;
            EXPECT_EQ(fs::file_size(o / name) == 0, used.count(thread) == 0) << name;
        }
}

TEST_F(ThreadedLoopsE2E, CbrEnergyLoopOnFourThreads) {
    const std::string in = test_support::short_cbr_channel();
    const auto& s = run_of("cbr_sq3", SEMQUILL3_EXE, in, 0);
    const auto& one = run_of("cbr_x64_1", SEMQUILL3_X64_EXE, in, 1);
    const auto& four = run_of("cbr_x64_4", SEMQUILL3_X64_EXE, in, 4);
    for (const auto* r : {&s, &one, &four})
        ASSERT_EQ(r->r.status, 0) << r->dir << "\n" << r->r.err;
    const auto none = [](const std::string&) { return false; };
    expect_same_files(s.dir / "output", one.dir / "output", {1e-12, 1e-14}, none);
    expect_same_files(s.dir / "output", four.dir / "output", {1e-12, 1e-14}, none);
    EXPECT_EQ(count_lines(four.r.out, " OMP_GET_NUM_THREADS =     4"), 1);
    EXPECT_EQ(count_lines(one.r.out, " OMP_GET_NUM_THREADS =     1"), 1);
}

TEST_F(ThreadedLoopsE2E, CbrProgressAndDebugLinesOfOneHundredEnergies) {
    std::string in = test_support::short_cbr_channel();
    in = replaced(in, " num-energy-steps      = 250", " num-energy-steps      = 99");
    in = replaced(in, " debug-level                = 0", " debug-level                = 1");
    const auto& four = run_of("cbr_x64_4_debug", SEMQUILL3_X64_EXE, in, 4);
    ASSERT_EQ(four.r.status, 0) << four.r.err;
    for (int k = 10; k <= 100; k += 10) {
        char line[80];
        std::snprintf(line, sizeof line, " k = %7d of num-energy-steps + 1 = %7d (%2d %%)", k, 100, k);
        EXPECT_EQ(count_lines(four.r.out, line), 1) << line;
    }
    EXPECT_EQ(count_lines(four.r.out, " OMP_GET_NUM_THREADS =     4"), 1);
    // One debug line per energy, from the thread of its block of 25.
    std::map<int, int> thread_of;
    for (const auto& l : test_support::lines(four.r.out)) {
        int k = 0, t = -1;
        double e = 0;
        if (std::sscanf(l.c_str(), " k = %d: energy(k) = %lf eV (thread %d)", &k, &e, &t) == 3) {
            EXPECT_EQ(thread_of.count(k), 0u) << "energy " << k << " twice";
            thread_of[k] = t;
        }
    }
    ASSERT_EQ(thread_of.size(), 100u);
    for (const auto& [k, t] : thread_of)
        EXPECT_EQ(t, (k - 1) / 25) << "energy " << k;
}

} // namespace
