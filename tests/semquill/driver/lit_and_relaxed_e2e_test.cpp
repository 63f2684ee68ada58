// The current-Poisson loop on steps that its tests of converged steps once passed: diodes under a uniform
// generation, whose iteration diverges in a long device and converges in a short one, and a heterojunction
// diode iterated with a small relaxation, against its tightly converged twin.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstddef>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "semquill_si_diode.hpp"
#include "semquill_text_run.hpp"
#include "text_edit.hpp"

using test_support::read_file;
using test_support::replaced;

namespace {

constexpr double Q = 1.60217653e-19; // C

std::string example(const char* name) {
    return read_file(std::filesystem::path(SEMQUILL_EXAMPLES_DIR) / "semquill" / name);
}

// The silicon diode of diode.in with `rate` (cm^-3 s^-1) generated in both regions, the p contact at
// `bias` and the loop limited to `iterations`.
std::string litLongDiode(const std::string& rate, const std::string& bias, const std::string& iterations) {
    std::string s = example("diode.in");
    s = replaced(s, "iterations = 200", "iterations = " + iterations);
    s = replaced(s, "bias = [0, 0.5] steps = 20", bias);
    const std::string generation = "\n        generation { constant { rate = " + rate + " } }";
    for (const char* doping :
         {"doping { constant { name = B conc = 1e16 } }", "doping { constant { name = P conc = 1e16 } }"})
        s = replaced(s, doping, doping + generation);
    return s;
}

// The 2 um silicon diode of the diode tests with both contacts at 0 V and `rate` generated everywhere.
std::string litShortDiode(const std::string& rate) {
    test_support::SiDiode2um d;
    d.output = "output/lit";
    d.pBias = "0";
    d.generation = rate;
    return d.text();
}

// The lines from the closing report of unconverged current-Poisson steps on.
std::vector<std::string> closingReport(const std::string& out) {
    const auto lines = test_support::lines_of(out);
    std::vector<std::string> report;
    bool in = false;
    for (const std::string& line : lines) {
        in = in || line.rfind("WARNING: The current-Poisson iteration did not converge in", 0) == 0;
        if (in) report.push_back(line);
    }
    return report;
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

double sum(const std::vector<double>& row, std::size_t from, std::size_t count) {
    double s = 0;
    for (std::size_t i = from; i < from + count && i < row.size(); ++i)
        s += row[i];
    return s;
}

} // namespace

// In the 6.5 mm diode a generation of 1e10 cm^-3 s^-1 makes the first continuity solve move the levels by
// volts, and the loop diverges: its level changes grow, 6.35, 41.5, 6.3e10, 2.4e11 eV, which is no rounding
// floor, so the step is not converged and the closing report names it, step 0 of a sweep too, also where a
// stop in a later step ends the run. A 2 um diode at the same light converges, and its carriers' contact
// currents add up to the generation: q G times the 1970 nm of the boxes whose levels the equations solve
// (from 15 to 1985 nm; the recombination is below 1e-5 of it here), the electrons' to plus, the holes' to
// minus that, and the short-circuit current is what the depletion region and half the neutral sides collect.
TEST(LitDiode, DivergingStepsAreReportedAndConvergedOnesCarryTheGeneration) {
    const std::string floorLine = "CURRENT-POISSON converged at the rounding floor";
    const auto limit = [](const std::string& step) {
        return "  " + step +
               ": at its iteration limit, item 'iterations' = 20 of group 'run/solve_current_poisson' in "
               "run.in, line 24";
    };
    const struct {
        const char* name;
        std::string input;
        const char* inTheWay; // a file where the run makes this step folder
        std::vector<std::string> report;
    } cases[] = {
        {"unbiased",
         litLongDiode("1e10", "bias = 0", "20"),
         "",
         {"WARNING: The current-Poisson iteration did not converge in 1 bias step:", limit("bias step 0")}},
        {"swept",
         litLongDiode("1e10", "bias = [0, 0.5] steps = 2", "20"),
         "",
         {"WARNING: The current-Poisson iteration did not converge in 3 bias steps:",
          limit("bias step 0 (sweep_000)"), limit("bias step 1 (sweep_001)"),
          limit("bias step 2 (sweep_002)")}},
        {"swept_then_stopped",
         litLongDiode("1e10", "bias = [0, 0.5] steps = 2", "20"),
         "sweep_001",
         {"WARNING: The current-Poisson iteration did not converge in 2 bias steps:",
          limit("bias step 0 (sweep_000)"), limit("bias step 1 (sweep_001)"), "Terminating program !!"}},
    };
    for (const auto& c : cases) {
        const auto dir = test_support::fresh_dir(std::string("lit_diode_") + c.name);
        test_support::write_file(dir / "run.in", c.input);
        if (*c.inTheWay) {
            std::filesystem::create_directories(dir / "output" / "diode");
            test_support::write_file(dir / "output" / "diode" / c.inTheWay, "");
        }
        test_support::run_options o;
        o.cwd = dir;
        o.env["SEMQUILL"] = SEMQUILL_DATA_DIR "/semquill";
        o.timeout_seconds = 300;
        const auto r = test_support::run_program(SEMQUILL_EXE, {"run.in"}, o);
        EXPECT_EQ(r.status, 255) << c.name;
        EXPECT_EQ(r.out.find(floorLine), std::string::npos) << c.name;
        EXPECT_EQ(closingReport(r.out), c.report)
            << c.name << r.out.substr(r.out.size() > 3000 ? r.out.size() - 3000 : 0);
    }

    for (const char* rate : {"1e10", "1e13"}) {
        const auto run = test_support::runSemquillText(std::string("lit_short_diode_") + rate,
                                                       litShortDiode(rate), "output/lit");
        ASSERT_EQ(run.r.status, 0) << rate
                                   << run.r.out.substr(run.r.out.size() > 3000 ? run.r.out.size() - 3000 : 0);
        const double generated = Q * std::stod(rate) * 1970e-7; // A/cm^2
        const auto electrons = run.rows("iv_electrons.dat"), holes = run.rows("iv_holes.dat"),
                   total = run.rows("iv_characteristics.dat");
        ASSERT_EQ(electrons.size(), 1u);
        ASSERT_EQ(holes.size(), 1u);
        ASSERT_EQ(total.size(), 1u);
        EXPECT_NEAR(sum(electrons[0], 2, 2), generated, 1e-3 * generated) << rate;
        EXPECT_NEAR(sum(holes[0], 2, 2), -generated, 1e-3 * generated) << rate;
        // The photocurrent leaves through one contact and returns through the other. The depletion region
        // collects all it generates; the neutral sides, far shorter than a diffusion length, carry a level
        // of minority carriers that falls linearly to equilibrium at their ohmic contact and so collect half
        // of theirs. The depletion approximation places the region's edges within a Debye length (41 nm),
        // a 1 % share of the collected current.
        EXPECT_NEAR(total[0][2], -total[0][3], 1e-3 * generated) << rate;
        const double kT = 0.025852, ni = 1.0e10, N = 1e16, epsilon = 11.7 * 8.8541878e-14; // V, cm^-3, F/cm
        const double depletion =
            std::sqrt(2 * epsilon * kT * std::log(N * N / (ni * ni)) * (2 / N) / Q) * 1e7;
        const double collected = (depletion + (1970 - depletion) / 2) / 1970 * generated;
        EXPECT_NEAR(std::abs(total[0][2]), collected, 0.02 * collected)
            << rate << ": depletion " << depletion;
    }
}

// Light that drives the levels to values that are not numbers: the 2 um silicon diode under 1e16 cm^-3 s^-1
// (its levels were not a number from iteration 4 on, and the run spent 196 more iterations, 50 s, on them)
// and examples/semquill/pn_junction_1d.in solved with currents under 1e20 cm^-3 s^-1 on its p side (with SRH
// alone level changes of 3e10, then 2.6e139 eV, then not a number, for 240 s). Both ended with "The Poisson
// solution did not converge" naming no item, and wrote "nan" into iv_characteristics.dat. Now a step stops
// in the iteration whose levels are not finite, writes no line and no field, and the closing report names
// it, what is not finite and the relaxation, and under its failed solves where a solve of that iteration
// failed too; the files of the current-voltage characteristic keep their headers, with the photo current's
// column under radiative recombination. Levels that run off without turning into something not finite end
// at the iteration limit, listed with its item; either way no file of the run holds a value that is not a
// number. A step that converges after such steps writes its results as any other.
TEST(LitDiode, LevelsThatAreNotFiniteEndTheirStepAndWriteNothing) {
    std::string junction = example("pn_junction_1d.in");
    junction = replaced(junction, "    solve_poisson {}\n",
                        "    solve_current_poisson { alpha_classical = 0.5 iterations = 100 }\n");
    junction = replaced(junction, "        doping { constant { name = C conc = 1e17 } }\n",
                        "        doping { constant { name = C conc = 1e17 } }\n"
                        "        generation { constant { rate = 1e20 } }\n");
    junction += "\ncurrents {\n    recombination_model { SRH = yes radiative = yes }\n}\n";
    const struct {
        const char* name;
        std::string input;
        const char* output;
        std::vector<std::string> steps; // as the closing report names them
        const char* alpha;              // the relaxation's item as the report names it
        const char* limit;              // the iteration limit's
        bool poissonFails = false;      // every Poisson solve stops at its iteration limit
        bool photo = false;             // with radiative recombination: the photo current's column
        std::size_t converged = 0;      // the steps that converge after them, each with its results
    } cases[] = {
        {"si_2um",
         litShortDiode("1e16"),
         "output/lit",
         {"bias step 0"},
         "item 'alpha_classical' = 0.5 of group 'run/solve_current_poisson' in run.in, line 8",
         "item 'iterations' = 200 of group 'run/solve_current_poisson' in run.in, line 8"},
        // With two Newton steps a Poisson solve: the step is listed under both.
        {"si_2um_newton",
         replaced(litShortDiode("1e16"), "poisson {}\n", "poisson { newton_solver { iterations = 2 } }\n"),
         "output/lit",
         {"bias step 0"},
         "item 'alpha_classical' = 0.5 of group 'run/solve_current_poisson' in run.in, line 8",
         "item 'iterations' = 200 of group 'run/solve_current_poisson' in run.in, line 8",
         true},
        // Swept to 0.6 V, where the injected carriers outnumber the generated ones: the levels of 0 V and
        // 0.3 V are not finite, those of 0.6 V converge, and that step writes its results.
        {"si_2um_swept",
         [] {
             test_support::SiDiode2um d;
             d.output = "output/lit";
             d.pBias = "[0, 0.6] steps = 2";
             d.generation = "1e16";
             return d.text();
         }(),
         "output/lit",
         {"bias step 0 (sweep_000)", "bias step 1 (sweep_001)"},
         "item 'alpha_classical' = 0.5 of group 'run/solve_current_poisson' in run.in, line 8",
         "item 'iterations' = 200 of group 'run/solve_current_poisson' in run.in, line 8",
         false,
         false,
         1},
        {"pn_junction",
         junction,
         "output/pn_junction_1d",
         {"bias step 0 (sweep_000)", "bias step 1 (sweep_001)"},
         "item 'alpha_classical' = 0.5 of group 'run/solve_current_poisson' in run.in, line 18",
         "item 'iterations' = 100 of group 'run/solve_current_poisson' in run.in, line 18",
         false,
         true},
    };
    const std::regex lost("the (electron|hole) quasi-Fermi levels (are not a number|are infinite|changed by "
                          "more than the largest number the program computes with) after iteration ([0-9]+)");
    for (const auto& c : cases) {
        const auto run =
            test_support::runSemquillText(std::string("lit_not_finite_") + c.name, c.input, c.output);
        const std::string tail = run.r.out.substr(run.r.out.size() > 3000 ? run.r.out.size() - 3000 : 0);
        EXPECT_EQ(run.r.status, 255) << c.name << tail;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(run.folder)) {
            const std::string file = entry.path().filename().string();
            if (!entry.is_regular_file() || file.rfind("raw_", 0) == 0) continue;
            std::string text = read_file(entry.path());
            for (char& ch : text)
                ch = char(std::tolower((unsigned char)ch));
            EXPECT_EQ(text.find("nan"), std::string::npos) << c.name << ": " << entry.path();
        }
        if (c.poissonFails) {
            EXPECT_TRUE(
                contains(run.r.out, "\nWARNING: The Poisson solution did not converge in 1 bias step:\n  " +
                                        c.steps[0] + "\n"))
                << c.name << tail;
        }
        const std::vector<std::string> report = closingReport(run.r.out);
        if (c.poissonFails && !contains(run.r.out, "diverged: ")) {
            // At the iteration limit the failed solves of its last iteration name the step.
            EXPECT_TRUE(report.empty()) << c.name << tail;
            EXPECT_TRUE(contains(run.r.out, "WARNING: Maximum number of iterations exceeded!")) << c.name;
            continue;
        }
        ASSERT_EQ(report.size(), c.steps.size() + 1) << c.name << tail;
        // Each step's iterations: the count of its residual lines, in the order of the steps.
        std::vector<int> iterations;
        for (const std::string& line : test_support::lines_of(run.r.out)) {
            if (line.rfind("*----  SOLVING CURRENT-POISSON EQUATIONS", 0) == 0) iterations.push_back(0);
            if (line.rfind("*----  CURRENT-POISSON:  its = ", 0) == 0 && !iterations.empty())
                ++iterations.back();
        }
        ASSERT_EQ(iterations.size(), c.steps.size() + c.converged) << c.name;
        std::size_t written = 0;
        for (std::size_t k = 0; k < c.steps.size(); ++k) {
            const std::string& line = report[k + 1];
            std::smatch m;
            if (std::regex_search(line, m, lost)) {
                // Stopped in the iteration whose levels are not finite.
                EXPECT_EQ(line,
                          "  " + c.steps[k] + ": " + m.str(0) + ", with " + c.alpha + "; no results written")
                    << c.name;
                EXPECT_EQ(std::stoi(m.str(3)), iterations[k]) << c.name << ", " << c.steps[k];
                EXPECT_TRUE(
                    contains(run.r.out, "WARNING: The current-Poisson iteration diverged: " + m.str(0) +
                                            ". CURRENT-POISSON failed to converge!!\nThe relaxation is " +
                                            c.alpha + "; a smaller one may keep the levels finite.\n"))
                    << c.name;
            } else {
                EXPECT_EQ(line, "  " + c.steps[k] + ": at its iteration limit, " + c.limit) << c.name;
                ++written;
            }
        }
        // The current-voltage files hold their header and a line per step that has results.
        for (const char* file : {"iv_characteristics.dat", "iv_electrons.dat", "iv_holes.dat"}) {
            const auto lines = test_support::lines_of(run.text(file));
            ASSERT_FALSE(lines.empty()) << c.name << ": " << file;
            EXPECT_NE(lines[0].find("_I "), std::string::npos) << c.name << ": " << file;
            EXPECT_EQ(lines.size(), written + c.converged + 1) << c.name << ": " << file;
            EXPECT_EQ(lines[0].find("photo_I") != std::string::npos,
                      c.photo && std::string(file) == "iv_characteristics.dat")
                << c.name << ": " << file;
        }
    }
}

// An AlGaAs/GaAs pn diode iterated with "alpha_classical" 0.1 or 0.05 and a loose residual: each iteration
// moves the levels a tenth (a twentieth) of the way, so a level change below the residual leaves them about
// nine (nineteen) times as far from their solution. Each step ends within 1e-3 of the same input iterated
// to 1e-12 eV, or the run says that it did not converge in that step.
TEST(Relaxation, SmallAlphaEndsWithinItsTightTwinOrSaysSo) {
    const std::string device = R"(
global {
    simulate1D {}
    crystal_zb { x_hkl = [1, 0, 0] y_hkl = [0, 1, 0] }
    temperature = 300
    substrate { name = "GaAs" }
}
run { solve_current_poisson { CONTROLS } }
output { directory = "output/hj" }
grid { xgrid { line { pos = 0 spacing = 20 } line { pos = 1000 spacing = 2 } line { pos = 2000 spacing = 20 } } }
contacts {
    ohmic { name = p bias = [0, 1.2] steps = 4 }
    ohmic { name = n bias = 0 }
}
impurities {
    acceptor { name = C degeneracy = 4 energy = 0.026 }
    donor { name = Si degeneracy = 2 energy = 0.006 }
}
structure {
    region { line { x = [0, 1000] } ternary_constant { name = "AlGaAs" alloy_x = 0.3 }
             doping { constant { name = C conc = 1e17 } } }
    region { line { x = [1000, 2000] } binary { name = "GaAs" } doping { constant { name = Si conc = 1e17 } } }
    region { line { x = [0, 20] } contact { name = p } }
    region { line { x = [1980, 2000] } contact { name = n } }
}
classical { Gamma {} L {} X {} HH {} LH {} SO {} }
poisson {}
currents {
    mobility_model = constant
    recombination_model { SRH = yes radiative = yes }
}
)";
    const auto iv = [](const test_support::SemquillRun& run) {
        std::vector<double> p;
        for (const auto& row : run.rows("iv_characteristics.dat"))
            if (row.size() >= 4) p.push_back(row[2]);
        return p;
    };
    for (const char* alpha : {"0.1", "0.05"}) {
        const std::string a = alpha;
        const auto tight = test_support::runSemquillText(
            "relaxed_tight_" + a,
            replaced(device, "CONTROLS", "iterations = 10000 residual = 1e-12 alpha_classical = " + a),
            "output/hj");
        ASSERT_EQ(tight.r.status, 0) << alpha;
        const std::vector<double> twin = iv(tight);
        ASSERT_EQ(twin.size(), 5u);
        for (const char* residual : {"1e-4", "1e-3"}) {
            const std::string what = std::string("alpha ") + alpha + ", residual " + residual;
            const auto loose = test_support::runSemquillText(
                "relaxed_" + a + "_" + residual,
                replaced(device, "CONTROLS",
                         "iterations = 1000 residual = " + std::string(residual) + " alpha_classical = " + a),
                "output/hj");
            const std::vector<double> steps = iv(loose);
            ASSERT_EQ(steps.size(), twin.size()) << what;
            std::set<std::size_t> listed;
            for (std::size_t k = 0; k < steps.size(); ++k)
                if (loose.r.out.find("  bias step " + std::to_string(k) + " (") != std::string::npos)
                    listed.insert(k);
            EXPECT_EQ(loose.r.status == 0, listed.empty()) << what;
            for (std::size_t k = 0; k < steps.size(); ++k) {
                if (!listed.count(k)) {
                    EXPECT_NEAR(steps[k], twin[k], 1e-3 * std::abs(twin[k])) << what << ", step " << k;
                }
            }
        }
    }
}
