// The pn-junction example run by the built program: the full run with its built-in potential, the
// structure-only mode, the run modes that stop at services not in this build, and the closing report of
// unconverged bias steps with its exit code.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "run_program.hpp"
#include "semquill_pn_example.hpp"
#include "sq3_golden.hpp"

using test_support::fresh_dir;
using test_support::lines_of;
using test_support::pn_example;
using test_support::pn_example_newton_limited;
using test_support::read_file;
using test_support::replaced;
using test_support::write_file;

namespace {

test_support::run_result runExample(const std::filesystem::path& dir, const std::string& text,
                                    const std::vector<std::string>& options) {
    write_file(dir / "pn.in", text);
    test_support::run_options o;
    o.cwd = dir;
    o.env["SEMQUILL"] = SEMQUILL_DATA_DIR "/semquill";
    std::vector<std::string> args = options;
    args.push_back("pn.in");
    return test_support::run_program(SEMQUILL_EXE, args, o);
}

std::vector<std::string> lastLines(const std::string& out, std::size_t n) {
    const auto lines = lines_of(out);
    return std::vector<std::string>(lines.end() - static_cast<long>(std::min(n, lines.size())), lines.end());
}

double potentialDrop(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string line;
    double first = NAN, last = NAN, x, v;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        if (!(s >> x >> v)) continue;
        if (std::isnan(first)) first = v;
        last = v;
    }
    return last - first;
}

} // namespace

TEST(PnExample, FullRunWritesEveryStep) {
    const auto dir = fresh_dir("pn_example_full");
    const auto r = runExample(dir, pn_example(), {});
    ASSERT_EQ(r.status, 0) << r.out;
    const auto root = dir / "output" / "pn_junction_1d";
    // 1.2677 V from both sides' neutrality conditions (see the simulator's in-process test).
    EXPECT_NEAR(potentialDrop(root / "sweep_000" / "potential.dat"), 1.2677, 1e-3);
    EXPECT_NEAR(potentialDrop(root / "sweep_001" / "potential.dat") -
                    potentialDrop(root / "sweep_000" / "potential.dat"),
                0.2, 1e-6);
    EXPECT_EQ(r.out.find("did not converge"), std::string::npos) << r.out;
}

// With -s the run ends after the structure output; with "solve_quantum" but no quantum region the quantum
// solves of every step print their banners and solve nothing, after the Poisson or current-Poisson solve.
// The reverse-biased junction's minority carriers conduct as thinly as they are dense: the current-Poisson
// loop converges with relaxed levels.
TEST(PnExample, ModesThatEndEarly) {
    const struct {
        std::string from, to;
        std::vector<std::string> options;
        std::string last;
        int status;
    } cases[] = {
        {"", "", {"-s"}, " DONE.", 0},
        {"solve_poisson {}",
         "solve_current_poisson { iterations = 200 alpha_classical = 0.5 } solve_quantum {}",
         {},
         " DONE.",
         0},
        {"solve_poisson {}", "solve_poisson {} solve_quantum {}", {}, " DONE.", 0},
    };
    for (const auto& c : cases) {
        const auto dir = fresh_dir("pn_example_modes");
        const auto r =
            runExample(dir, c.from.empty() ? pn_example() : replaced(pn_example(), c.from, c.to), c.options);
        EXPECT_EQ(r.status, c.status) << r.out;
        const auto tail = lastLines(r.out, c.status == 0 ? 12 : 2);
        EXPECT_NE(std::find(tail.begin(), tail.end(), c.last), tail.end()) << r.out;
        if (!c.from.empty()) {
            for (const char* mode :
                 {" (and calculate density)\n\n", " (quantum regions without density only)\n\n",
                  " (determine k-dispersion only)\n\n"})
                EXPECT_NE(r.out.find(std::string("*----  SOLVING QUANTUM MECHANICS *---") + mode),
                          std::string::npos)
                    << mode;
        }
        if (c.options == std::vector<std::string>{"-s"}) {
            EXPECT_EQ(r.out.find("********* START CALCULATION"), std::string::npos) << r.out;
            EXPECT_TRUE(std::filesystem::exists(dir / "output" / "pn_junction_1d" / "generation.dat"));
        }
    }
}

// A run with unconverged Poisson solves names them in its last lines and ends with exit code -1.
TEST(PnExample, UnconvergedStepsEndTheRunWithAReport) {
    const auto dir = fresh_dir("pn_example_unconverged");
    const auto r = runExample(dir, pn_example_newton_limited(), {});
    EXPECT_EQ(r.status, 255) << r.out;
    EXPECT_EQ(lastLines(r.out, 3),
              (std::vector<std::string>{"WARNING: The Poisson solution did not converge in 2 bias steps:",
                                        "  bias step 0 (sweep_000)", "  bias step 1 (sweep_001)"}))
        << r.out;
}
