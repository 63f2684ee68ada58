// The silicon pn diode of examples/semquill/diode.in end to end: the three current-voltage files, the
// current at 0.5 V against the long-diode law with the run's own intrinsic density, the ideality between
// 0.4 and 0.5 V, the balance of the two contact currents, and a resumed run that takes every step from its
// resume files. A short diode with the default density floor, and the closing report of unconverged
// solves.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "run_program.hpp"
#include "semquill_si_diode.hpp"
#include "text_edit.hpp"

using test_support::fresh_dir;
using test_support::lines_of;
using test_support::read_file;
using test_support::replaced;
using test_support::run_options;
using test_support::run_program;

namespace {

std::vector<double> numbers(const std::string& line) {
    std::istringstream in(line);
    std::vector<double> v;
    for (double x; in >> x;)
        v.push_back(x);
    return v;
}

// The value of a two-column field file at the row nearest to x.
double valueAt(const std::filesystem::path& file, double x) {
    double best = 0, distance = 1e300;
    for (const std::string& line : lines_of(read_file(file))) {
        const auto v = numbers(line);
        if (v.size() >= 2 && std::abs(v[0] - x) < distance) {
            distance = std::abs(v[0] - x);
            best = v[1];
        }
    }
    return best;
}

test_support::run_result runDiode(const std::filesystem::path& dir, const std::vector<std::string>& options,
                                  const std::string& input = "diode.in") {
    run_options o;
    o.cwd = dir;
    o.env["SEMQUILL"] = SEMQUILL_DATA_DIR "/semquill";
    o.timeout_seconds = 300;
    std::vector<std::string> args = options;
    args.push_back(input);
    return run_program(SEMQUILL_EXE, args, o);
}

struct Step {
    double V, pCurrent, nCurrent;
};

// The rows of "iv_characteristics.dat": the p contact's bias and both contact currents (A/cm^2).
std::vector<Step> ivSteps(const std::filesystem::path& file) {
    const auto iv = lines_of(read_file(file));
    std::vector<Step> steps;
    for (std::size_t i = 1; i < iv.size(); ++i) {
        const auto v = numbers(iv[i]);
        EXPECT_EQ(v.size(), 4u) << iv[i];
        if (v.size() == 4) steps.push_back({v[0], v[2], v[3]});
    }
    return steps;
}

// How far a contact current can be off because the hole levels are held in double precision: next to the
// p contact at bias V the holes carry the current in level differences of a few rounding units of V, so
// the contact current is resolved to about eps V times the summed hole conductance q mu_p p / h of the
// cells (in A/cm^2, from the step's hole density).
double holeCurrentResolution(const std::filesystem::path& holeDensity, double V, double muP) {
    const double q = 1.60217653e-19;
    std::vector<std::pair<double, double>> rows; // x (nm), p (1e18 cm^-3)
    for (const std::string& line : lines_of(read_file(holeDensity))) {
        const auto v = numbers(line);
        if (v.size() >= 2) rows.emplace_back(v[0], v[1]);
    }
    double sum = 0;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const double h = (rows[i].first - rows[i - 1].first) * 1e-7; // cm
        const double p = 0.5 * (rows[i].second + rows[i - 1].second) * 1e18;
        if (h > 0) sum += q * muP * p / h;
    }
    return std::numeric_limits<double>::epsilon() * std::abs(V) * sum;
}

// Both contacts carry the same current, within 1e-3 of it or the resolution of the hole levels.
void expectBalanced(const std::vector<Step>& steps, const std::filesystem::path& root, double muP,
                    const std::string& what) {
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (steps[i].V < 0.02) continue;
        char folder[32];
        std::snprintf(folder, sizeof folder, "sweep_%03zu", i);
        const double resolution = holeCurrentResolution(root / folder / "density_hole.dat", steps[i].V, muP);
        EXPECT_NEAR(steps[i].pCurrent, -steps[i].nCurrent, 1e-3 * std::abs(steps[i].nCurrent) + resolution)
            << what << " at " << steps[i].V << " V";
    }
}

} // namespace

TEST(Diode, LongDiodeLawAndResume) {
    const auto dir = fresh_dir("diode");
    std::filesystem::copy_file(SEMQUILL_EXAMPLES_DIR "/semquill/diode.in", dir / "diode.in");
    const auto r = runDiode(dir, {});
    ASSERT_EQ(r.status, 0) << r.out.substr(r.out.size() > 4000 ? r.out.size() - 4000 : 0);
    const auto root = dir / "output" / "diode";
    // The solvers' timing summaries end with the run time.
    const auto out = lines_of(r.out);
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back().rfind("Simulator Run Time: ", 0), 0u) << out.back();

    // 21 steps, the p contact's bias first; no photocurrent without radiative recombination.
    const auto iv = lines_of(read_file(root / "iv_characteristics.dat"));
    ASSERT_EQ(iv.size(), 22u);
    EXPECT_EQ(iv[0], "p_V n_V p_I n_I ");
    EXPECT_EQ(lines_of(read_file(root / "iv_electrons.dat"))[0], "p_V n_V p_I n_I ");
    const std::vector<Step> steps = ivSteps(root / "iv_characteristics.dat");
    ASSERT_EQ(steps.size(), 21u);
    // The current table and the current-Poisson iterations of every step as a discretization built afresh
    // for every solve gave them: refilling the kept one changes neither. Only what the run resolves is
    // compared. A loop that stops at its residual leaves each contact current within 1e-4 (as the
    // relaxation check below asks of any path): the n contact's electrons and the p contact's holes each
    // carry their current at their own levels. The one step the balance does not resolve is 0 V: no
    // current flows there, and both contacts print rounding noise (1e-23 A/cm^2 against 1e-11 at 0.025 V),
    // so only its smallness is checked. The residual shrinks by about a quarter per iteration, so rounding
    // moves the iteration at which a step passes it by one; two are allowed.
    const std::filesystem::path goldenFile =
        SEMQUILL_TEST_DATA_DIR "/semquill/driver/diode_iv_characteristics.golden";
    if (const char* update = std::getenv("SEMQUILL_UPDATE_GOLDEN"); update && std::string(update) == "1")
        test_support::write_file(goldenFile, read_file(root / "iv_characteristics.dat"));
    const std::vector<Step> golden = ivSteps(goldenFile);
    ASSERT_EQ(golden.size(), steps.size());
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Step &a = steps[i], &g = golden[i];
        EXPECT_NEAR(a.V, g.V, 1e-12) << i;
        if (g.V == 0) {
            EXPECT_LT(std::abs(a.pCurrent), 1e-6 * std::abs(golden[1].pCurrent)) << "0 V";
            EXPECT_LT(std::abs(a.nCurrent), 1e-6 * std::abs(golden[1].nCurrent)) << "0 V";
            continue;
        }
        EXPECT_NEAR(a.nCurrent, g.nCurrent, 1e-4 * std::abs(g.nCurrent)) << a.V << " V";
        EXPECT_NEAR(a.pCurrent, g.pCurrent, 1e-4 * std::abs(g.pCurrent)) << a.V << " V";
    }
    std::vector<int> iterations;
    for (const std::string& line : out) {
        if (line.rfind("*----  SOLVING CURRENT-POISSON EQUATIONS", 0) == 0) iterations.push_back(0);
        if (line.rfind("*----  CURRENT-POISSON:  its = ", 0) == 0 && !iterations.empty()) ++iterations.back();
    }
    const std::vector<int> goldenIterations{4,  62, 29, 29, 30, 30, 31, 31, 31, 32, 32,
                                            32, 32, 32, 32, 33, 33, 33, 33, 32, 32};
    ASSERT_EQ(iterations.size(), goldenIterations.size());
    for (std::size_t i = 0; i < iterations.size(); ++i)
        EXPECT_LE(std::abs(iterations[i] - goldenIterations[i]), 2) << "step " << i << ": " << iterations[i];
    std::vector<double> V, J;
    for (const Step& step : steps) {
        V.push_back(step.V);
        J.push_back(step.pCurrent);
    }
    EXPECT_DOUBLE_EQ(V.front(), 0.0);
    EXPECT_DOUBLE_EQ(V.back(), 0.5);
    // The same current leaves at the n contact. The electrons carry it there at levels near 0 V, which
    // resolve it finely: it rises with the bias at every step.
    expectBalanced(steps, root, 450, "diode.in");
    for (std::size_t i = 1; i < steps.size(); ++i)
        EXPECT_LT(steps[i].nCurrent, steps[i - 1].nCurrent) << steps[i].V << " V";
    // Converged currents do not depend on the path the loop took to them: with the levels relaxed by 0.4
    // instead of 0.5 every biased step ends with the same contact currents.
    {
        const auto other = fresh_dir("diode_alpha");
        test_support::write_file(
            other / "diode.in",
            replaced(read_file(dir / "diode.in"), "alpha_classical = 0.5", "alpha_classical = 0.4"));
        const auto slower = runDiode(other, {});
        ASSERT_EQ(slower.status, 0) << slower.out.substr(slower.out.size() > 4000 ? slower.out.size() - 4000
                                                                                  : 0);
        const std::vector<Step> again = ivSteps(other / "output" / "diode" / "iv_characteristics.dat");
        ASSERT_EQ(again.size(), steps.size());
        for (std::size_t i = 1; i < steps.size(); ++i) {
            EXPECT_NEAR(again[i].nCurrent, steps[i].nCurrent, 1e-4 * std::abs(steps[i].nCurrent))
                << steps[i].V << " V";
            EXPECT_NEAR(again[i].pCurrent, steps[i].pCurrent, 1e-4 * std::abs(steps[i].pCurrent))
                << steps[i].V << " V";
        }
    }

    // The long-diode law: J_S = q ni^2 (D_n / (L_n N_A) + D_p / (L_p N_D)) (exp(V / V_T) - 1) with the
    // database's silicon record: mu_n 1400, mu_p 450 cm^2/Vs, tau 3.95e-4 s, nref 7.1e15 cm^-3.
    const double q = 1.60217653e-19, kT = 1.3806505e-23 * 300 / q; // V
    const double N = 1e16, tau = 3.95e-4 / (1 + N / 7.1e15);
    const double Dn = 1400 * kT, Dp = 450 * kT;
    const double Ln = std::sqrt(Dn * tau), Lp = std::sqrt(Dp * tau);
    const double ni = valueAt(root / "density_intrinsic.dat", 2.0e6); // cm^-3
    ASSERT_GT(ni, 1e9);
    ASSERT_LT(ni, 1e11);
    const double JS = q * ni * ni * (Dn / (Ln * N) + Dp / (Lp * N)) * (std::exp(0.5 / kT) - 1);
    const double ratio = std::abs(J.back()) / JS;
    std::printf("diode: J(0.5 V) = %.6e A/cm^2, J_S = %.6e A/cm^2, ratio %.4f, ni = %.6e cm^-3\n",
                std::abs(J.back()), JS, ratio, ni);
    EXPECT_GE(ratio, 0.95);
    EXPECT_LE(ratio, 1.5);
    EXPECT_LT(std::abs(J.front()), 1e-12 * std::abs(J.back()));
    const double ideality = (0.1 / kT) / std::log(J[20] / J[16]);
    EXPECT_GE(ideality, 1.0);
    EXPECT_LE(ideality, 1.25);

    // Every step folder holds the resume files.
    for (const char* step : {"sweep_000", "sweep_020"})
        for (const char* file : {"raw_potential.dat", "raw_efermi.dat", "raw_hfermi.dat"}) {
            const std::string bytes = read_file(root / step / file);
            ASSERT_GE(bytes.size(), 3u) << step << file;
            EXPECT_EQ(bytes.substr(0, 3), std::string("\x04\x04\x08")) << step << file;
        }

    // Resumed: no step is solved again, and the same lines come out. The contact currents of a resumed step
    // take mobilities computed from the resumed state.
    const auto resumed = runDiode(dir, {"-r"});
    ASSERT_EQ(resumed.status, 0) << resumed.out.substr(resumed.out.size() > 4000 ? resumed.out.size() - 4000
                                                                                 : 0);
    EXPECT_EQ(resumed.out.find("SOLVING CURRENT-POISSON"), std::string::npos);
    const auto again = lines_of(read_file(root / "iv_characteristics.dat"));
    ASSERT_EQ(again.size(), iv.size());
    for (std::size_t i = 1; i < iv.size(); ++i) {
        const auto a = numbers(iv[i]), b = numbers(again[i]);
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t k = 0; k < a.size(); ++k)
            EXPECT_NEAR(a[k], b[k], 1e-6 * std::abs(a[k]) + 1e-300) << i;
    }

    // A step folder that holds only the potential solves that step again, starting from it.
    std::filesystem::remove(root / "sweep_020" / "raw_efermi.dat");
    std::filesystem::remove(root / "sweep_020" / "raw_hfermi.dat");
    const auto partial = runDiode(dir, {"-r"});
    ASSERT_EQ(partial.status, 0);
    int solved = 0;
    for (std::size_t at = partial.out.find("SOLVING CURRENT-POISSON"); at != std::string::npos;
         at = partial.out.find("SOLVING CURRENT-POISSON", at + 1))
        ++solved;
    EXPECT_EQ(solved, 1);
    const auto last = numbers(lines_of(read_file(root / "iv_characteristics.dat")).back());
    EXPECT_NEAR(last[2], J.back(), 1e-4 * std::abs(J.back()));
    EXPECT_TRUE(std::filesystem::exists(root / "sweep_020" / "raw_efermi.dat"));
}

// A current-Poisson loop that reaches its iteration limit warns and the step goes on; the run's last lines
// name every such step under the loop and the run ends with the fatal exit code.
TEST(Diode, UnconvergedLoopsAreNamedAtTheEnd) {
    const auto dir = fresh_dir("diode_unconverged");
    std::string text = read_file(SEMQUILL_EXAMPLES_DIR "/semquill/diode.in");
    text = replaced(replaced(text, "iterations = 200", "iterations = 3"), "steps = 20", "steps = 2");
    test_support::write_file(dir / "diode.in", text);
    const auto r = runDiode(dir, {});
    EXPECT_EQ(r.status, 255);
    // The loop's warning and each step of the closing report name the item that sets the limit.
    const std::string limit =
        "item 'iterations' = 3 of group 'run/solve_current_poisson' in diode.in, line 24";
    EXPECT_NE(r.out.find("WARNING: Maximum number of iterations exceeded! CURRENT-POISSON failed to "
                         "converge!!\nThe limit is " +
                         limit + ".\n"),
              std::string::npos);
    // The step at 0 V converges in its second iteration, where its levels no longer move: its currents are
    // rounding, whose changes do not keep it going.
    const auto lines = lines_of(r.out);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(
        std::vector<std::string>(lines.end() - 3, lines.end()),
        (std::vector<std::string>{"WARNING: The current-Poisson iteration did not converge in 2 bias steps:",
                                  "  bias step 1 (sweep_001): at its iteration limit, " + limit,
                                  "  bias step 2 (sweep_002): at its iteration limit, " + limit}));
    EXPECT_EQ(lines_of(read_file(dir / "output" / "diode" / "iv_characteristics.dat")).size(), 4u);
}

// In two dimensions the continuity equations are solved iteratively: with one iteration allowed, each solve
// stops at its limit, so however little the levels move no step counts as converged. The last lines name
// the steps under both continuity solves, and the run ends with the fatal exit code.
TEST(Diode, ContinuitySolvesAtTheirLimitAreNamedAtTheEnd) {
    const auto dir = fresh_dir("diode_2d_continuity");
    std::string text = read_file(SEMQUILL_EXAMPLES_DIR "/semquill/diode.in");
    text = replaced(text, "simulate1D {}", "simulate2D {}");
    text = replaced(text, "        line { pos = $length spacing = 120000 }\n    }\n",
                    "        line { pos = $length spacing = 120000 }\n    }\n"
                    "    ygrid {\n        line { pos = 0 spacing = 250 }\n"
                    "        line { pos = 1000 spacing = 250 }\n    }\n");
    for (const char* range :
         {"[0, $junction]", "[$junction, $length]", "[0, 100000]", "[$length - 100000, $length]"})
        text = replaced(text, std::string("line { x = ") + range + " }",
                        std::string("rectangle { x = ") + range + " y = [0, 1000] }");
    text = replaced(text, "recombination_model { SRH = yes }",
                    "recombination_model { SRH = yes }\n    linear_solver { iterations = 1 }");
    text = replaced(replaced(text, "iterations = 200", "iterations = 10"), "steps = 20", "steps = 1");
    test_support::write_file(dir / "diode.in", text);
    const auto r = runDiode(dir, {});
    EXPECT_EQ(r.status, 255);
    EXPECT_NE(r.out.find("WARNING: Maximum number of iterations exceeded in cg_rs..."), std::string::npos);
    const auto lines = lines_of(r.out);
    ASSERT_GE(lines.size(), 7u);
    EXPECT_EQ(std::vector<std::string>(lines.end() - 7, lines.end()),
              (std::vector<std::string>{
                  "WARNING: The electron continuity solution did not converge in 2 bias steps:",
                  "  bias step 0 (sweep_000)", "  bias step 1 (sweep_001)", "",
                  "WARNING: The hole continuity solution did not converge in 2 bias steps:",
                  "  bias step 0 (sweep_000)", "  bias step 1 (sweep_001)"}));
}

// A 2 um silicon diode (1e16 cm^-3 on both sides, ohmic contacts of one cell, SRH) swept from 0 to 0.5 V,
// with the default density floor, with a floor far below every density and with one of 1e12 cm^-3 above the
// minority densities. An unbiased device carries no current: a floor lifts the minority densities in the
// rates' coefficients, not in their n p - ni^2. Both contacts carry the same current at every bias, and it
// rises with the bias.
TEST(Diode, ShortDiodeCarriesNoCurrentWithoutBiasAndBalances) {
    test_support::SiDiode2um device;
    device.output = "output/short";
    device.classicalExtra = " output_carrier_densities {}";
    for (const char* floor : {"", "    minimum_density = 1e-6\n", "    minimum_density = 1e12\n"}) {
        const auto dir = fresh_dir("diode_short");
        device.currentsExtra = floor;
        test_support::write_file(dir / "short.in", device.text());
        const auto r = runDiode(dir, {}, "short.in");
        ASSERT_EQ(r.status, 0) << floor << r.out.substr(r.out.size() > 4000 ? r.out.size() - 4000 : 0);
        const auto root = dir / "output" / "short";
        const std::vector<Step> steps = ivSteps(root / "iv_characteristics.dat");
        ASSERT_EQ(steps.size(), 21u) << floor;
        EXPECT_LT(std::abs(steps.front().pCurrent), 1e-12 * std::abs(steps.back().pCurrent)) << floor;
        expectBalanced(steps, root, 450, floor);
        for (std::size_t i = 1; i < steps.size(); ++i)
            EXPECT_GT(steps[i].pCurrent, steps[i - 1].pCurrent) << floor << steps[i].V << " V";
    }
}
