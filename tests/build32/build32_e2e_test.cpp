// Runs of the 32-bit programs (scripts/build-32.sh, folder
// SEMQUILL_32BIT_BUILD) beside the 64-bit programs of this build: their
// word size and banners, their results on small examples of the main modes,
// which must agree with those of the 64-bit programs, and the refusal of a
// problem larger than a 32-bit address space. Without the 32-bit build the
// tests are skipped, unless SEMQUILL_REQUIRE_32BIT is set in the environment
// (CI sets it), where they fail.
#include "result_compare.hpp"
#include "run_program.hpp"
#include "sq3_test_helpers.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <ostream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using test_support::has_line;

namespace {

const fs::path build32 = SEMQUILL_32BIT_BUILD;

struct program32 {
    fs::path exe;
    std::string compiler; // how the banner of semquill3 names it; empty for semquill
};
const program32 semquill3_gcc{build32 / "gcc" / "semquill3" / "semquill3", "GNU"};
const program32 semquill3_clang{build32 / "clang" / "semquill3" / "semquill3_alt", "Clang"};
const program32 semquill_gcc{build32 / "gcc" / "semquill" / "semquill32", ""};
const program32 semquill_clang{build32 / "clang" / "semquill" / "semquill_intel32", ""};

// Skips the test (or fails it, when the environment asks for the 32-bit
// build) unless every 32-bit program is there.
bool have_32bit_build() {
    for (const auto* p : {&semquill3_gcc, &semquill3_clang, &semquill_gcc, &semquill_clang})
        if (!fs::exists(p->exe)) {
            if (std::getenv("SEMQUILL_REQUIRE_32BIT"))
                ADD_FAILURE() << p->exe << " is missing (scripts/build-32.sh builds it)";
            return false;
        }
    return true;
}

#define REQUIRE_32BIT_BUILD()                                                                                \
    if (!have_32bit_build()) GTEST_SKIP() << "no 32-bit build in " << build32 << " (scripts/build-32.sh)"

class Build32 : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char& c : name)
            if (c == '/') c = '_';
        base_ = test_support::fresh_dir("build32_" + name);
    }
    void TearDown() override { test_support::remove_scratch_dir(base_); }

    // Runs `exe` on the example in a directory of its own, `name`:
    // semquill3's examples as run.in beside the database files, semquill's
    // under their own names.
    test_support::run_result run(const std::string& name, const fs::path& exe, const std::string& example) {
        const fs::path d = base_ / name;
        fs::create_directories(d);
        test_support::run_options opt;
        std::vector<std::string> args;
        if (example.rfind("semquill3/", 0) == 0) {
            opt = test_support::example_run_dir(d, example);
            args = {"-inputfile", "run.in"};
        } else {
            const fs::path input = fs::path(SEMQUILL_EXAMPLES_DIR) / example;
            test_support::write_file(d / input.filename(), test_support::read_file(input));
            opt.cwd = d;
            opt.env["SEMQUILL"] = SEMQUILL_DATA_DIR "/semquill";
            args = {input.filename().string()};
        }
        opt.timeout_seconds = 600;
        return test_support::run_program(exe.string(), args, opt);
    }
    fs::path dir(const std::string& name) const { return base_ / name; }

  private:
    fs::path base_;
};

// The class byte of the ELF header: 1 for 32-bit programs.
int elf_class(const fs::path& exe) {
    std::ifstream in(exe, std::ios::binary);
    char header[5] = {};
    in.read(header, sizeof header);
    if (!in || std::string(header, 4) != "\x7f"
                                         "ELF")
        return 0;
    return header[4];
}

TEST_F(Build32, ProgramsAre32BitAndTheBannersSaySo) {
    REQUIRE_32BIT_BUILD();
    for (const auto* p : {&semquill3_gcc, &semquill3_clang, &semquill_gcc, &semquill_clang})
        EXPECT_EQ(elf_class(p->exe), 1) << p->exe;
    for (const auto* p : {&semquill3_gcc, &semquill3_clang}) {
        const auto v = run("v_" + p->compiler, p->exe, "semquill3/pn_junction_gaas_1d.in");
        EXPECT_EQ(v.status, 0) << v.out << v.err;
        EXPECT_TRUE(has_line(v.out, " Architecture:                  32-bit")) << v.out;
        EXPECT_TRUE(has_line(v.out, " Parallelization:               none")) << v.out;
        bool compiler = false;
        for (const auto& l : test_support::lines(v.out))
            compiler =
                compiler || l.rfind(" Compiler:                      " + p->compiler + ", Version: ", 0) == 0;
        EXPECT_TRUE(compiler) << v.out;
    }
}

// The 32-bit programs compute in SSE2 double precision like the 64-bit ones,
// but with the i386 builds of the mathematical functions (x87 code in the C
// library) and of OpenBLAS (other kernels, other orders of summation), so
// their results differ in the last bits, and the iterations, which stop at a
// residual tolerance, carry that on. The result files print six to twelve
// significant digits: one unit of the sixth digit is up to 1e-5 relative, so
// the bound is two such units. Values that cancel to near zero (tails of wave
// functions, currents at small bias) carry the noise of the largest terms:
// their bound is taken on 1e-8 of the largest magnitude of their file. The
// largest relative differences seen, so measured, were 7e-7 (NEGF), 4e-8
// (the bias sweep of semquill), 5e-10 (classical), 1e-11 (CBR), 4e-19 (k.p
// well) and 0 (single band, k.p bulk, drift diffusion).
constexpr double relative_tolerance = 2e-5;
constexpr double floor_fraction = 1e-8;

struct example_row {
    std::string example;
    fs::path reference; // the 64-bit program of this build
    std::vector<const program32*> programs;
    // Files whose numbers the problem does not determine.
    std::vector<std::string> skipped = {};
};

void PrintTo(const example_row& r, std::ostream* os) {
    *os << r.example;
}

std::string row_name(const ::testing::TestParamInfo<example_row>& info) {
    std::string name = fs::path(info.param.example).stem().string();
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

class Build32Results : public Build32, public ::testing::WithParamInterface<example_row> {};

TEST_P(Build32Results, AgreeWithThe64BitProgram) {
    REQUIRE_32BIT_BUILD();
    const example_row& r = GetParam();
    const auto main_run = run("64", r.reference, r.example);
    ASSERT_EQ(main_run.status, 0) << main_run.out << main_run.err;
    for (const auto* p : r.programs) {
        const std::string name = p->exe.filename().string();
        SCOPED_TRACE(name);
        const auto run32 = run(name, p->exe, r.example);
        ASSERT_EQ(run32.status, 0) << run32.out << run32.err;
        const double worst = test_support::expect_same_results(
            dir("64") / "output", dir(name) / "output", relative_tolerance, floor_fraction, r.skipped, true);
        std::cout << r.example << ": " << name << " differs from the 64-bit program by at most " << worst
                  << " relative\n";
    }
}

const std::vector<const program32*> semquill3_builds = {&semquill3_gcc, &semquill3_clang};
const std::vector<const program32*> semquill_builds = {&semquill_gcc, &semquill_clang};
INSTANTIATE_TEST_SUITE_P(
    Examples, Build32Results,
    ::testing::Values(example_row{"semquill3/pn_junction_gaas_1d.in", SEMQUILL3_EXE, semquill3_builds},
                      example_row{"semquill3/qw_gaas_algaas_1d.in", SEMQUILL3_EXE, semquill3_builds},
                      example_row{"semquill3/kp_bulk_gaas_algaas_1d.in", SEMQUILL3_EXE, semquill3_builds},
                      // The levels of a quantum well come in Kramers pairs: any unitary mix of the two
                      // states of a pair is an eigenbasis, so the share of each spin state in one of
                      // them follows the last bits of the solver. Energies, densities of states and
                      // densities do not.
                      example_row{"semquill3/qw_gaas_algaas_kp6_dos_1d.in",
                                  SEMQUILL3_EXE,
                                  semquill3_builds,
                                  {"kp/kp_6x6eigenvalues_qc001_hl_1D_dir.dat"}},
                      example_row{"semquill3/pn_junction_si_current_1d.in", SEMQUILL3_EXE, semquill3_builds},
                      example_row{"semquill3/cbr_barrier_1d.in", SEMQUILL3_EXE, semquill3_builds},
                      example_row{"semquill3/negf_barrier_1d.in", SEMQUILL3_EXE, semquill3_builds},
                      // The bias sweep: the current-voltage files and the fields of every step.
                      example_row{"semquill/diode.in", SEMQUILL_EXE, semquill_builds}),
    row_name);

// A problem whose arrays exceed 4 GiB, but not this machine's memory, is
// refused by the 32-bit program before anything is allocated, naming the
// count, its line and the address space: the NEGF Green's functions, the
// copy of one and the other arrays of the mode, 1.2e10 bytes.
TEST_F(Build32, RefusesAGridBeyondItsAddressSpace) {
    REQUIRE_32BIT_BUILD();
    if (static_cast<double>(sysconf(_SC_PHYS_PAGES)) * static_cast<double>(sysconf(_SC_PAGE_SIZE)) < 1.189e10)
        GTEST_SKIP() << "this machine's memory, not the address space, is the bound";
    const fs::path d = dir("negf");
    fs::create_directories(d);
    auto opt = test_support::example_run_dir(d, "semquill3/negf_gaas_1d.in");
    const std::string input = test_support::read_file(d / "run.in");
    const std::string from = " grid_points_in_z              = 20\n";
    ASSERT_NE(input.find(from), std::string::npos);
    test_support::write_file(d / "run.in",
                             test_support::replaced(input, from, " grid_points_in_z              = 230\n"));
    opt.timeout_seconds = 60;
    for (const auto* p : semquill3_builds) {
        const auto r = test_support::run_program(p->exe.string(), {"-inputfile", "run.in"}, opt);
        EXPECT_EQ(r.status, 1) << p->exe << "\n" << r.out << r.err;
        EXPECT_LT(r.max_rss_kib, 100 * 1024) << p->exe;
        EXPECT_TRUE(has_line(r.out, " Error input_start: the NEGF grid is too large.")) << r.out;
        EXPECT_TRUE(has_line(r.out, " grid_points_in_z = 230 is too large for the memory of this run:"))
            << r.out;
        EXPECT_TRUE(has_line(
            r.out, " 1.189E+10 bytes (11.1 GiB) in all, more than the 4.295E+09 bytes (4.0 GiB) of the "
                   "address space of this 32-bit program."))
            << r.out;
        // Three Green's functions of 48 x 40 x 100 bytes per grid_points_in_z^2
        // and the other arrays, beside what the run holds already and an
        // eighth of the address space kept for the libraries (127 in the GCC
        // build): sqrt(2^32 x 7/8 / (48 x 40 x 100)) = 140 bounds it.
        const auto at = r.out.find(" The largest value that fits is ");
        ASSERT_NE(at, std::string::npos) << r.out;
        const int largest = std::stoi(r.out.substr(at + 32));
        EXPECT_GE(largest, 115) << r.out;
        EXPECT_LT(largest, 140) << r.out;
    }
}

} // namespace
