// When the current-Poisson loop may call a step converged, against tightly converged twins and closed forms:
// silicon diodes iterated with small relaxations, whose contact currents pass a turning point on their way to
// the solution; a resistor in two dimensions, whose iterative linear solves stop short of the solution of
// their continuity equations; and the short-circuit current of a diode under light so weak that its excess
// n p lies far below the deficit of Fermi-Dirac densities against n_i^2.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <filesystem>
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

// The silicon diode of the diode tests at other lengths, cells and controls: a bar of 1e16 cm^-3 with
// contacts p and n on its first and last cell, acceptors on its first half and donors on the rest, or donors
// throughout for a resistor. controls go into "solve_current_poisson", currents into "currents" and global
// into "global"; with rate a generation on both halves; with width a bar in two dimensions of that width and
// of cells as long as along x.
struct SiliconBar {
    std::string controls;
    std::string bias = "[0, 1] steps = 10"; // of contact p
    int length = 2000, cell = 5;            // nm
    std::string rate = {};
    std::string global = {};
    bool resistor = false;
    std::string currents = {};
    int width = 0; // nm
};
std::string bar(const SiliconBar& d) {
    const std::string end = std::to_string(d.length), cell = std::to_string(d.cell);
    const auto axis = [&](const std::string& to) {
        return "line { pos = 0 spacing = " + cell + " } line { pos = " + to + " spacing = " + cell + " }";
    };
    test_support::SiDiode2um diode;
    diode.output = "output/d";
    diode.length = d.length;
    diode.xgrid = axis(end);
    diode.pContact = "[0, " + cell + "]";
    diode.nContact = "[" + std::to_string(d.length - d.cell) + ", " + end + "]";
    diode.pBias = d.bias;
    diode.generation = d.rate;
    diode.controls = d.controls;
    diode.globalExtra = d.global.empty() ? "" : "    " + d.global + "\n";
    diode.currentsExtra = d.currents.empty() ? "" : "    " + d.currents + "\n";
    diode.resistor = d.resistor;
    diode.width = d.width;
    diode.ygrid = axis(std::to_string(d.width));
    return diode.text();
}

// The bias steps that the closing report lists.
std::set<std::size_t> listedSteps(const std::string& out) {
    std::set<std::size_t> listed;
    const std::size_t report = out.find("WARNING: The current-Poisson iteration did not converge in");
    if (report == std::string::npos) return listed;
    for (const std::string& line : test_support::lines_of(out.substr(report)))
        if (line.rfind("  bias step ", 0) == 0) listed.insert(std::stoul(line.substr(12)));
    return listed;
}

// Per step the current of each contact.
std::vector<std::vector<double>> stepCurrents(const test_support::SemquillRun& run) {
    std::vector<std::vector<double>> steps;
    for (const auto& row : run.rows("iv_characteristics.dat"))
        if (row.size() >= 4) steps.push_back({row[2], row[3]});
    return steps;
}

// Every step that the run does not list lies within 1e-3 of the twin's largest contact current, and the run
// exits 0 exactly when it lists none.
void expectListedOrWithin(const test_support::SemquillRun& run, const std::vector<std::vector<double>>& twin,
                          const std::string& what) {
    const auto steps = stepCurrents(run);
    ASSERT_EQ(steps.size(), twin.size())
        << what << run.r.out.substr(run.r.out.size() > 3000 ? run.r.out.size() - 3000 : 0);
    const std::set<std::size_t> listed = listedSteps(run.r.out);
    EXPECT_EQ(run.r.status == 0, listed.empty()) << what;
    for (std::size_t k = 0; k < steps.size(); ++k) {
        if (listed.count(k)) continue;
        const double scale = std::max(std::abs(twin[k][0]), std::abs(twin[k][1]));
        for (std::size_t c = 0; c < 2; ++c)
            EXPECT_NEAR(steps[k][c], twin[k][c], 1e-3 * scale) << what << ", step " << k << ", contact " << c;
    }
}

} // namespace

// A 2 um diode of 5 nm cells swept to 1 V with "residual = 1e-3": with "alpha_classical" 0.02, 0.05 and 0.15
// each iteration moves the levels a fiftieth to a seventh of the way, and at 0.8-0.9 V the contact currents
// pass a turning point while the level changes still shrink by 0.98-0.85 per iteration. Judged on their last
// change alone these steps ended at exit 0, 1.0e-3 to 3.2e-3 from the twin iterated to 1e-14 eV.
TEST(CurrentAcceptance, SmallRelaxationsEndWithinTheTwinOrSaySo) {
    const auto twin = test_support::runSemquillText(
        "acceptance_small_alpha_twin", bar({"iterations = 100000 residual = 1e-14 alpha_classical = 0.3"}),
        "output/d");
    ASSERT_EQ(twin.r.status, 0) << twin.r.out;
    const auto currents = stepCurrents(twin);
    ASSERT_EQ(currents.size(), 11u);
    for (const char* alpha : {"0.02", "0.05", "0.15"}) {
        const std::string what = std::string("alpha ") + alpha;
        const auto run = test_support::runSemquillText(
            std::string("acceptance_small_alpha_") + alpha,
            bar({"iterations = 5000 residual = 1e-3 alpha_classical = " + std::string(alpha)}), "output/d");
        expectListedOrWithin(run, currents, what);
    }
}

// A 10 um x 100 nm n-type silicon resistor (1e16 cm^-3, 10 nm cells) in two dimensions at the loop's
// defaults: the conjugate gradients of its continuity equations stop once their iterate moves by less than
// "abs_accuracy", 1e-6, which leaves the contact currents 1e-3 to 3e-3 from the solution of those equations
// while their changes from one iteration to the next, and their disagreement, are smaller. Before, the 0.2 V
// step ended unlisted 1.1e-3 from the twin, the resistor in one dimension times its width. The run measures
// how far the linear solves left the currents and says so, naming the control; with "abs_accuracy = 1e-8"
// every step ends within 1e-3 of the twin.
TEST(CurrentAcceptance, ResistorInTwoDimensionsIsJudgedOnTheSolutionOfItsEquations) {
    SiliconBar resistor{"", "[0, 0.2] steps = 2", 10000, 10};
    resistor.resistor = true;
    // The same resistor in one dimension, whose continuity equations are solved directly.
    const auto oneD = test_support::runSemquillText("acceptance_resistor_1d", bar(resistor), "output/d");
    ASSERT_EQ(oneD.r.status, 0) << oneD.r.out;
    std::vector<std::vector<double>> twin = stepCurrents(oneD);
    ASSERT_EQ(twin.size(), 3u);
    for (auto& step : twin)
        for (double& I : step)
            I *= 100e-7; // A/cm^2 times the width in cm: A/cm

    resistor.width = 100;
    const auto loose = test_support::runSemquillText("acceptance_resistor_2d", bar(resistor), "output/d");
    expectListedOrWithin(loose, twin, "default accuracy");
    EXPECT_EQ(loose.r.status, 255);
    EXPECT_NE(
        loose.r.out.find("WARNING: The linear solves of the continuity equations stopped short of their "
                         "solution: the electron current of a contact lies "),
        std::string::npos)
        << loose.r.out;
    EXPECT_NE(
        loose.r.out.find("Lower 'abs_accuracy' or raise 'iterations' of 'linear_solver' in 'currents'.\n"),
        std::string::npos);

    // Held to 150 iterations, the conjugate gradients of the level corrections stop short of a hundredth of
    // their residual (here they need 300 to 450): the probe does not take the distance they reached, which
    // understated it (6.3e-9 against 7.4e-9), but says that it is not known, and the step is listed.
    resistor.currents = "linear_solver { iterations = 150 }";
    const auto cut = test_support::runSemquillText("acceptance_resistor_2d_cut", bar(resistor), "output/d");
    EXPECT_EQ(cut.r.status, 255);
    EXPECT_EQ(listedSteps(cut.r.out).count(2), 1u) << cut.r.out;
    EXPECT_NE(cut.r.out.find("WARNING: The linear solves of the continuity equations stopped short of their "
                             "solution: the electron level corrections that measure how far the contact "
                             "currents lie from those of the solution stopped at their iteration limit, so "
                             "that distance is not known. CURRENT-POISSON failed to converge!!\nLower "
                             "'abs_accuracy' or raise 'iterations' of 'linear_solver' in 'currents'.\n"),
              std::string::npos)
        << cut.r.out;

    resistor.currents = "linear_solver { abs_accuracy = 1e-8 }";
    const auto tight =
        test_support::runSemquillText("acceptance_resistor_2d_tight", bar(resistor), "output/d");
    EXPECT_EQ(tight.r.status, 0) << tight.r.out.substr(tight.r.out.size() > 3000 ? tight.r.out.size() - 3000
                                                                                 : 0);
    expectListedOrWithin(tight, twin, "abs_accuracy 1e-8");
}

// A 5 um x 200 nm n-type silicon resistor (5e15 cm^-3, 50 nm cells) in two dimensions at "residual = 1e-3":
// its loop judged the contact currents of its last solve, which lay within 1e-4 of the twin, but the step
// then wrote the currents of the densities recomputed from the relaxed levels. At alpha 0.05 to 0.6 these
// ended at exit 0 1.1e-3 to 1.9e-2 off the twin, their two contacts up to 1 % apart. The twin is the
// resistor in one dimension, whose continuity equations are solved directly, converged to 1e-9 eV (its
// minority holes, which carry nothing, to 1 eV), times the width. Now each step ends within 1e-3 of it or
// is listed.
TEST(CurrentAcceptance, ResistorInTwoDimensionsWritesTheCurrentsItChecked) {
    for (const char* bias : {"0.5", "0.3"}) {
        SiliconBar resistor{
            "iterations = 2000 residual_electrons = 1e-9 residual_holes = 1 alpha_classical = 0.5", bias,
            5000, 50};
        resistor.resistor = true;
        const auto text = [&] {
            return replaced(replaced(bar(resistor), "conc = 1e16", "conc = 5e15"), "conc = 1e16",
                            "conc = 5e15");
        };
        const auto oneD =
            test_support::runSemquillText(std::string("acceptance_written_1d_") + bias, text(), "output/d");
        ASSERT_EQ(oneD.r.status, 0) << bias
                                    << oneD.r.out.substr(oneD.r.out.size() > 3000 ? oneD.r.out.size() - 3000
                                                                                  : 0);
        std::vector<std::vector<double>> twin = stepCurrents(oneD);
        ASSERT_EQ(twin.size(), 1u) << bias;
        for (double& I : twin[0])
            I *= 200e-7; // A/cm^2 times the width in cm: A/cm
        resistor.width = 200;
        for (const char* alpha : {"0.02", "0.05", "0.1", "0.2", "0.3", "0.5", "1"}) {
            resistor.controls = std::string("iterations = 200 residual = 1e-3 alpha_classical = ") + alpha;
            const auto run = test_support::runSemquillText(
                std::string("acceptance_written_2d_") + bias + "_" + alpha, text(), "output/d");
            expectListedOrWithin(run, twin, std::string(bias) + " V, alpha " + alpha);
        }
    }
}

// A 20 um diode (1e16 cm^-3 on either side, SRH lifetimes of 1e-8 s from a copy of the database: diffusion
// lengths of 6.0 um for electrons and 3.4 um for holes) short-circuited under a uniform generation G. Low
// injection gives one short-circuit current per generation: the depletion region collects all it generates,
// and a neutral side of width W, with the junction and its ohmic contact both taking the excess to 0, a
// length L tanh(W / (2 L)) of it, 7.51e-4 cm in all. Before, the rates cut an excess n p - n_i^2 below 0 to
// 0, and the Fermi-Dirac densities lie 1.3e-4 of n_i^2 below it at equilibrium: a light whose excess was
// smaller recombined nowhere, and J / (q G) ran from 1.02e-3 cm (half the neutral lengths, 1e8) to 7.505e-4
// (1e11).
TEST(CurrentAcceptance, WeakLightRecombinesAtEveryRate) {
    const std::string si = "SRH { tau_n = 3.95e-4  nref_n = 7.1e15  tau_p = 3.95e-4  nref_p = 7.1e15 }";
    const std::string database = replaced(
        read_file(std::filesystem::path(SEMQUILL_DATA_DIR) / "semquill" / "syntax" / "zincblende.in"), si,
        "SRH { tau_n = 1e-8  nref_n = 1e40  tau_p = 1e-8  nref_p = 1e40 }");
    // The estimate, with the database's mobilities of silicon and n_i = 1e10 cm^-3.
    const double kT = 0.025852, tau = 1e-8, N = 1e16, ni = 1e10,
                 epsilon = 11.7 * 8.8541878e-14; // V, s, cm^-3, F/cm
    const double depletion = std::sqrt(2 * epsilon * kT * std::log(N * N / (ni * ni)) * (2 / N) / Q); // cm
    const double neutral = 10e-4 - 10e-7 - depletion / 2;
    double estimate = depletion;
    for (const double mobility : {1400.0, 450.0}) {
        const double L = std::sqrt(mobility * kT * tau);
        estimate += L * std::tanh(neutral / (2 * L));
    }
    std::vector<double> collected;
    for (const char* rate : {"1e2", "1e5", "1e8", "1e11"}) {
        const auto dir = test_support::fresh_dir(std::string("acceptance_weak_light_") + rate);
        test_support::write_file(dir / "db.in", database);
        SiliconBar d{"iterations = 200 residual = 1e-10 alpha_classical = 0.5", "0", 20000, 10, rate};
        d.global = "database = \"db.in\"";
        test_support::write_file(dir / "run.in", bar(d));
        test_support::run_options o;
        o.cwd = dir;
        o.env["SEMQUILL"] = SEMQUILL_DATA_DIR "/semquill";
        o.timeout_seconds = 300;
        const test_support::SemquillRun run{test_support::run_program(SEMQUILL_EXE, {"run.in"}, o),
                                            dir / "output/d"};
        ASSERT_EQ(run.r.status, 0) << rate
                                   << run.r.out.substr(run.r.out.size() > 3000 ? run.r.out.size() - 3000 : 0);
        const auto steps = stepCurrents(run);
        ASSERT_EQ(steps.size(), 1u) << rate;
        EXPECT_NEAR(steps[0][0], -steps[0][1], 1e-3 * std::abs(steps[0][0])) << rate;
        collected.push_back(-steps[0][0] / (Q * std::stod(rate)));
        EXPECT_NEAR(collected.back(), estimate, 0.05 * estimate)
            << rate << ": the estimate " << estimate << " cm";
    }
    for (const double c : collected)
        EXPECT_NEAR(c, collected.front(), 0.02 * std::abs(collected.front()));
}
