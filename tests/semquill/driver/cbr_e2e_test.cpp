// Contact block reduction run by the built program: the barrier example against the rectangular-barrier
// transmission with BenDaniel-Duke matching, the log and file layout, the narrow window and the set-up
// stops.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "column_rows.hpp"
#include "semquill_text_run.hpp"
#include "text_edit.hpp"

using test_support::read_file;
using test_support::replaced;

namespace {

using Rows = std::vector<std::vector<double>>;

constexpr double C = 0.0380998208;   // hbar^2 / 2 m0, eV nm^2
constexpr double BARRIER = 0.259369; // eV: the database's Gamma offset of Al(0.3)Ga(0.7)As at 300 K
constexpr double MW = 0.067, MB = 0.0919;
constexpr double WIDTH = 2; // nm

// Transmission of a rectangular barrier of height v (eV) and width WIDTH at kinetic energy e in the leads,
// psi and psi'/m continuous, masses mw outside and mb inside: [1 + (r^2 + s^2)^2 / (4 r^2 s^2)
// sinh^2(kappa L)]^-1 with r = k/mw, s = kappa/mb; above the barrier (r^2 - s^2)^2 and sin^2.
double rectangularBarrier(double e, double v, double mw, double mb) {
    const double k = std::sqrt(mw * e / C), r = k / mw;
    const double q = std::sqrt(mb * std::abs(v - e) / C), s = q / mb;
    if (e < v) {
        const double f = std::sinh(q * WIDTH);
        return 1 / (1 + std::pow(r * r + s * s, 2) / (4 * r * r * s * s) * f * f);
    }
    const double f = std::sin(q * WIDTH);
    return 1 / (1 + std::pow(r * r - s * s, 2) / (4 * r * r * s * s) * f * f);
}

double barrierTransmission(double e) {
    return rectangularBarrier(e, BARRIER, MW, MB);
}

using Finished = test_support::SemquillRun;

std::string example() {
    return read_file(SEMQUILL_EXAMPLES_DIR "/semquill/cbr_barrier_1d.in");
}

Finished run(const std::string& name, const std::string& text,
             const std::string& outputFolder = "output/cbr_barrier_1d") {
    return test_support::runSemquillText("cbr_" + name, text, outputFolder);
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The conduction band minimum the quantum solution prints, or nan.
double conductionMinimum(const std::string& log) {
    const std::string key = "conduction band minimum: ";
    const auto at = log.find(key);
    return at == std::string::npos ? NAN : std::stod(log.substr(at + key.size()));
}

// An edit of an input that stops set-up: exit 255, the message, and no transmission file.
struct StopCase {
    const char* name;
    const char* from;
    const char* to;
    const char* message;
};

template <std::size_t N>
void expectStops(const StopCase (&cases)[N], const std::string& text, const std::string& outputFolder) {
    for (const StopCase& c : cases) {
        const Finished f = run(std::string("stop_") + c.name, replaced(text, c.from, c.to), outputFolder);
        EXPECT_EQ(f.r.status, 255) << c.name << "\n" << f.r.out;
        EXPECT_TRUE(contains(f.r.out, c.message)) << c.name << "\n" << f.r.out;
        EXPECT_FALSE(std::filesystem::exists(f.folder / "transmission_dev_gamma1.dat")) << c.name;
    }
}

} // namespace

// The example as shipped: 206 energies from 0.63 to 1.0 eV, every one within 1e-3 of the continuum
// barrier (the discrete model on 0.1 nm differs by about 3e-4), the four reference values, one column
// "1 -> 2", and the log lines of set-up and run.
TEST(CbrExample, BarrierTransmissionAgainstTheRectangularBarrier) {
    EXPECT_NEAR(barrierTransmission(0.05), 0.16347, 1e-5);
    EXPECT_NEAR(barrierTransmission(0.3), 0.58609, 1e-5);
    const std::string text = replaced(example(), "    Gamma {}\n", "    Gamma {}\n    output_bandedges {}\n");
    const Finished f = run("barrier", text);
    ASSERT_EQ(f.r.status, 0) << f.r.out;
    const double edge = f.rows("bandedge_gamma.dat").front()[1];
    const Rows t = f.rows("transmission_dev_gamma1.dat");
    ASSERT_EQ(t.size(), 206u);
    EXPECT_DOUBLE_EQ(t.front()[0], 0.63);
    EXPECT_NEAR(t.back()[0], 1.0, 1e-12);
    EXPECT_NEAR(t[1][0] - t[0][0], 0.37 / 205, 1e-12);
    double worst = 0;
    for (const auto& row : t) {
        ASSERT_EQ(row.size(), 2u);
        worst = std::max(worst, std::abs(row[1] - barrierTransmission(row[0] - edge)));
    }
    EXPECT_LT(worst, 1e-3);
    const double above[4] = {0.05, 0.1, 0.2, 0.3}, expected[4] = {0.16347, 0.28405, 0.45852, 0.58609};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(test_support::interpolated(t, edge + above[i]), expected[i], 1e-3) << above[i];
    const std::string plt = read_file(f.folder / "transmission_dev_gamma1.plt");
    EXPECT_TRUE(contains(plt, "Transmission probabilities")) << plt;
    EXPECT_TRUE(contains(plt, "1 -> 2")) << plt;
    EXPECT_TRUE(contains(f.r.out, "\nCbr setup 'dev' ...\n")) << f.r.out;
    EXPECT_TRUE(contains(f.r.out, "\n\n\n ***  Calculating CBR Transmission ****\nCBR Time: ")) << f.r.out;
}

// The same barrier seen by heavy holes: the hole solver's leads hop with t < 0, so the holes propagate
// below the valence edge Ev of the leads, at kinetic energy Ev - E, against the valence offset of the barrier
// with the HH masses 0.3497 (GaAs) and 0.3863 (the database's linear interpolation for Al(0.3)Ga(0.7)As).
// All 301 states enter; the discrete model on 0.1 nm differs from the continuum by at most 1.4e-3 here (the
// heavier mass has the larger k a). Above Ev, in the gap, nothing is transmitted.
TEST(CbrExample, HoleBarrierTransmissionBelowTheValenceEdge) {
    std::string text = replaced(example(), "Gamma { num_ev = 301 }", "HH { num_ev = 301 }");
    text = replaced(text, "    Gamma {}\n", "    Gamma {}\n    HH {}\n    output_bandedges {}\n");
    text = replaced(text, "abs_min_energy = 0.63", "abs_min_energy = -1.1");
    text = replaced(text, "abs_max_energy = 1.0", "abs_max_energy = -0.75");
    const Finished f = run("hole_barrier", text);
    ASSERT_EQ(f.r.status, 0) << f.r.out;
    const Rows edges = f.rows("bandedge_hh.dat");
    const double Ev = edges.front()[1];
    double inside = Ev;
    for (const auto& row : edges)
        if (std::abs(row[0] - 15) < 1e-9) inside = row[1];
    const double height = Ev - inside;
    EXPECT_NEAR(height, 0.159, 1e-3);
    const Rows t = f.rows("transmission_dev_hh1.dat");
    ASSERT_EQ(t.size(), std::size_t(std::trunc(0.35 / 0.0018)) + 1);
    int propagating = 0, gap = 0;
    double worst = 0;
    for (const auto& row : t) {
        const double e = Ev - row[0];
        if (e > 0) {
            ++propagating;
            worst = std::max(worst, std::abs(row[1] - rectangularBarrier(e, height, 0.3497, 0.3863)));
        } else {
            ++gap;
            EXPECT_NEAR(row[1], 0, 1e-9) << row[0];
        }
    }
    EXPECT_GT(propagating, 150);
    EXPECT_GT(gap, 20);
    EXPECT_LT(worst, 2e-3);
}

// A window narrower than one step is the single energy of its lower bound, not a division by zero; a
// transmission of one energy has no axis to plot, so the run ends normally without the file.
TEST(CbrExample, WindowNarrowerThanOneStepIsOneEnergy) {
    const std::string text = replaced(example(), "abs_max_energy = 1.0", "abs_max_energy = 0.6305");
    const Finished f = run("narrow", text);
    ASSERT_EQ(f.r.status, 0) << f.r.out;
    EXPECT_TRUE(contains(f.r.out, "CBR Time: ")) << f.r.out;
    EXPECT_FALSE(std::filesystem::exists(f.folder / "transmission_dev_gamma1.dat"));
}

// Set-up stops with exit 255 and the message naming what is wrong.
TEST(CbrExample, SetupStops) {
    const StopCase cases[] = {
        {"region", "cbr {\n    name = dev", "cbr {\n    name = nowhere",
         "ERROR: Quantum region 'nowhere' does not exist (Cbr::setup)!"},
        {"particles", "delta_energy = 0.0018   # eV", "delta_energy = 0.0018 options = [0]",
         "ERROR: The first value of 'options' of cbr 'dev' is the particle count; 0 is below 1 "
         "(Cbr::setup)!"},
    };
    expectStops(cases, example(), "output/cbr_barrier_1d");
    // The 8-band model takes its edges from a conduction and a valence band of the section "classical".
    const StopCase kp[] = {
        {"kp", "Gamma { num_ev = 301 }",
         "kp_8band { num_electrons = 4 num_holes = 4 }\n        no_density = yes",
         "ERROR: CBR leads need single-band quantum solvers; 'dev_kp8' is a k.p solver without "
         "one effective mass (Lead::setupEnd)!"}};
    expectStops(kp,
                replaced(example(), "classical {\n    Gamma {}\n", "classical {\n    Gamma {}\n    HH {}\n"),
                "output/cbr_barrier_1d");
    // A device region that spans a periodic grid may be periodic, but not for CBR. Its Hamiltonian has
    // the 300 points of the grid and no more: the states it is asked for are kept within them.
    const StopCase periodic[] = {{"periodic", "boundary { x = cbr }", "boundary { x = periodic }",
                                  "ERROR: No periodic boundary conditions allowed (Cbr::setup)!"}};
    expectStops(
        periodic,
        replaced(
            replaced(example(), "        line { pos = $device spacing = $spacing }\n    }\n",
                     "        line { pos = $device spacing = $spacing }\n    }\n    periodic { x = yes }\n"),
            "Gamma { num_ev = 301 }", "Gamma { num_ev = 300 }"),
        "output/cbr_barrier_1d");
    // A magnetic field makes the states two-component (spin); their ILDOS is not defined per point.
    const StopCase spin[] = {{"spin", "delta_energy = 0.0018   # eV", "delta_energy = 0.0018 ildos = yes",
                              "ERROR: ILDOS of CBR region 'dev' needs single-component states; solver "
                              "'dev_gamma' has 2 components (Cbr::setup)!"}};
    expectStops(spin,
                replaced(example(), "temperature = 300     # K",
                         "temperature = 300\n    magnetic_field { direction = [0, 0, 1] strength = 1 }"),
                "output/cbr_barrier_1d");
}

// Without the barrier the wire is uniform: T = 1 at every energy, and the ILDOS injected from either lead
// is flat at the left sum over the grid of dE / (2 pi dE/dk) of the lead's tight-binding band
// (E - Ec = 2t (1 - cos ka), t = hbar^2 / (2 m a^2)), in 1e6 cm^-1 = 0.1 nm^-1; both files carry the unit.
TEST(CbrExample, UniformWireTransmitsFullyWithTheBandIldos) {
    std::string text = replaced(example(), "ternary_constant { name = \"AlGaAs\" alloy_x = 0.3 }",
                                "binary { name = \"GaAs\" }");
    text = replaced(text, "    Gamma {}\n", "    Gamma {}\n    output_bandedges {}\n");
    // In 1D the leads are the two ends: a "lead" list, even of a region that does not exist, is ignored.
    text = replaced(text, "delta_energy = 0.0018   # eV",
                    "delta_energy = 0.0018\n    ildos = yes\n    lead { name = nowhere }");
    const Finished f = run("uniform", text);
    ASSERT_EQ(f.r.status, 0) << f.r.out;
    const double edge = f.rows("bandedge_gamma.dat").front()[1];
    const Rows t = f.rows("transmission_dev_gamma1.dat");
    ASSERT_EQ(t.size(), 206u);
    for (const auto& row : t)
        EXPECT_NEAR(row[1], 1, 1e-9) << row[0];
    const double a = 0.1, hop = C / (MW * a * a);
    double expected = 0;
    for (std::size_t i = 0; i + 1 < t.size(); ++i) {
        const double ka = std::acos(1 - (t[i][0] - edge) / (2 * hop));
        expected += (t[i + 1][0] - t[i][0]) / (2 * M_PI * 2 * hop * a * std::sin(ka));
    }
    expected /= 0.1;
    for (const char* file : {"ildos_1_dev_gamma1", "ildos_2_dev_gamma1"}) {
        const Rows ildos = f.rows(std::string(file) + ".dat");
        ASSERT_EQ(ildos.size(), 301u) << file;
        for (const auto& row : ildos)
            EXPECT_NEAR(row[1], expected, 1e-6 * expected) << file << " x = " << row[0];
        const std::string plt = read_file(f.folder / (std::string(file) + ".plt"));
        EXPECT_TRUE(contains(plt, "ILDOS (1e6 cm^-1)")) << plt;
    }
}

// An ILDOS file that cannot be written stops the run with its line, exit code -1 and the exit notice. The
// densities are the solver's: before, the plot's view of them outlived the stop, and the solver's release
// while the stop unwound ended the program with an abort (exit 134).
TEST(CbrExample, IldosFileThatCannotBeWrittenStopsTheRun) {
    const std::string text =
        replaced(example(), "delta_energy = 0.0018   # eV", "delta_energy = 0.0018\n    ildos = yes");
    const std::string file = "output/cbr_barrier_1d/ildos_1_dev_gamma1.dat";
    const Finished f =
        test_support::runSemquillText("cbr_ildos_unwritten", text, "output/cbr_barrier_1d", {{file}});
    EXPECT_EQ(f.r.status, 255) << f.r.out << f.r.err;
    EXPECT_EQ(
        test_support::tail(f.r.out, 2),
        (std::vector<std::string>{"ERROR: Could not open file '" + file + "'!", "Terminating program !!"}))
        << f.r.out;
    EXPECT_EQ(f.r.err, "");
}

// A run without "cbr" groups prints none of the CBR lines.
TEST(CbrExample, NoGroupNoLines) {
    std::string text = example();
    text = text.substr(0, text.find("cbr {"));
    const Finished f = run("none", text);
    ASSERT_EQ(f.r.status, 0) << f.r.out;
    for (const char* line : {"Cbr setup", "Calculating CBR Transmission", "CBR Time: "})
        EXPECT_FALSE(contains(f.r.out, line)) << line;
}

namespace {

std::string withOptions(const std::string& options) {
    return replaced(example(), "delta_energy = 0.0018   # eV",
                    "delta_energy = 0.0018\n    options = " + options);
}

} // namespace

// Two particles without Coulomb charge (q = 0) and without level splitting: each two-level block carries
// the single-carrier transmission unchanged and the blocks do not mix, in the four columns in their order.
// With delta = 0 and z > 0 the printed levels are -+z/2 and the coefficients (1, 1)/sqrt 2 and
// (-1, 1)/sqrt 2 in storage order; with z = 0 they are the identity with levels -+|delta|/2.
TEST(CbrTwoParticle, BlocksAndLevels) {
    const Finished single = run("tp_single", example());
    ASSERT_EQ(single.r.status, 0) << single.r.out;
    const Rows one = single.rows("transmission_dev_gamma1.dat");
    const Finished f = run("tp_free", withOptions("[2, 12.9, 10.05, 0, 0, 20.05, 0, 0, 0, 0, 0]"));
    ASSERT_EQ(f.r.status, 0) << f.r.out;
    const Rows t = f.rows("transmission_dev_gamma1.dat");
    ASSERT_EQ(t.size(), one.size());
    for (std::size_t i = 0; i < t.size(); ++i) {
        ASSERT_EQ(t[i].size(), 5u);
        EXPECT_NEAR(t[i][1], one[i][1], 1e-9) << t[i][0];
        EXPECT_NEAR(t[i][2], 0, 1e-12) << t[i][0];
        EXPECT_NEAR(t[i][3], 0, 1e-12) << t[i][0];
        EXPECT_NEAR(t[i][4], one[i][1], 1e-9) << t[i][0];
    }
    const std::string plt = read_file(f.folder / "transmission_dev_gamma1.plt");
    EXPECT_TRUE(contains(plt, "1(0) -> 2(0)\n1(0) -> 2(1)\n1(1) -> 2(0)\n1(1) -> 2(1)\n")) << plt;
    EXPECT_TRUE(contains(f.r.out, "\n epsRel = 12.9\n r1     = (10.05,0,0)\n r2     = (20.05,0,0)\n"))
        << f.r.out;

    const Finished mixed = run("tp_mixed", withOptions("[2, 12.9, 10.05, 0, 0, 20.05, 0, 0, 0, 0.02, 1]"));
    ASSERT_EQ(mixed.r.status, 0) << mixed.r.out;
    EXPECT_TRUE(contains(mixed.r.out, "  Eigenvalues: dimensions = (1,2) ;  size = 2\n-0.01 0.01\n"))
        << mixed.r.out;
    EXPECT_TRUE(contains(mixed.r.out, "  Coefficients: dimensions = (1,2,1,2) ;  size = 4\n0.70710678118655 "
                                      "-0.70710678118655 0.70710678118655 0.70710678118655\n"))
        << mixed.r.out;
    const Finished split = run("tp_split", withOptions("[2, 12.9, 10.05, 0, 0, 20.05, 0, 0, -0.03, 0, 1]"));
    ASSERT_EQ(split.r.status, 0) << split.r.out;
    EXPECT_TRUE(contains(split.r.out,
                         "-0.015 0.015\n\n  Coefficients: dimensions = (1,2,1,2) ;  size = 4\n1 0 0 1\n"))
        << split.r.out;
}

// The model's stops: ten options, three particles, and a site on a grid node (an infinite Coulomb term).
TEST(CbrTwoParticle, Stops) {
    const struct {
        const char* name;
        const char* options;
        const char* message;
    } cases[] = {
        {"ten", "[2, 12.9, 10.05, 0, 0, 20.05, 0, 0, 0, 0]",
         "Error: Need 11 values as options for two particle model!"},
        {"three", "[3, 12.9, 10.05, 0, 0, 20.05, 0, 0, 0, 0, 1]",
         "ERROR: Only two level model Hamiltonian supported (CbrSolver::initTwoParticleModel)!"},
        {"node", "[2, 12.9, 0, 0, 0, 20.05, 0, 0, 0, 0, 1]",
         "ERROR: Grid point (0,0,0) of 'dev_gamma' lies on site r1 (0,0,0) of the two particle model "
         "(CbrSolver::initTwoParticleModel)!"},
    };
    for (const auto& c : cases) {
        const Finished f = run(std::string("tp_") + c.name, withOptions(c.options));
        EXPECT_EQ(f.r.status, 255) << c.name << "\n" << f.r.out;
        EXPECT_TRUE(contains(f.r.out, c.message)) << c.name << "\n" << f.r.out;
        EXPECT_FALSE(std::filesystem::exists(f.folder / "transmission_dev_gamma1.dat")) << c.name;
    }
}

// The waveguide example's two-dimensional leads: where each lies and the mass of its channel in the log, the
// transmission between them bounded by the number of lead modes and, through the uniform channel, on the
// plateaus between the lead modes' thresholds e_m = Ec + 2t (1 - cos(m pi/8)) (7 inner points across, t =
// hbar^2 / (2 m a^2)) within 1e-2 of the number of open modes; and the stops of a Neumann device edge, a
// lead one line inside the device and an empty lead list.
TEST(CbrWaveguide, LeadsAndStops) {
    const std::string waveguide = read_file(SEMQUILL_EXAMPLES_DIR "/semquill/cbr_waveguide_2d.in");
    const Finished f = run("waveguide", waveguide, "output/cbr_waveguide_2d");
    ASSERT_EQ(f.r.status, 0) << f.r.out;
    EXPECT_TRUE(contains(f.r.out, "\nLead 'l1' is at left\nindex 1 succeeds\nLead 'l2' is at right\nindex 1 "
                                  "succeeds\n"))
        << f.r.out;
    const Rows t = f.rows("transmission_dev_gamma1.dat");
    ASSERT_FALSE(t.empty());
    for (const auto& row : t) {
        EXPECT_GE(row[1], -1e-9) << row[0];
        EXPECT_LE(row[1], 3 + 1e-6) << row[0];
    }
    const double Ec = conductionMinimum(f.r.out);
    ASSERT_FALSE(std::isnan(Ec)) << f.r.out;
    const double hopping = C / (MW * 0.25);
    double threshold[3];
    for (int m = 1; m <= 3; ++m)
        threshold[m - 1] = Ec + 2 * hopping * (1 - std::cos(m * M_PI / 8));
    int onPlateau[4] = {0, 0, 0, 0};
    for (const auto& row : t) {
        int open = 0;
        bool near = false;
        for (const double e : threshold) {
            open += row[0] > e;
            near = near || std::abs(row[0] - e) < 0.02;
        }
        if (near) continue;
        EXPECT_NEAR(row[1], open, 1e-2) << row[0] << " eV";
        ++onPlateau[open];
    }
    for (int open = 1; open <= 3; ++open)
        EXPECT_GT(onPlateau[open], 50) << open << " open modes";
    const StopCase cases[] = {
        {"neumann", "boundary { x = cbr y = dirichlet }", "boundary { x = neumann y = dirichlet }",
         "ERROR: Neumann boundary conditions not supported by CBR in 2D and 3D, use CBR boundary "
         "conditions!"},
        {"inside", "x = [0, 0]", "x = [$spacing, $spacing]",
         "ERROR: Lead 'l1' not in contact with cbr quantum region (Lead::setup)!"},
        {"nolead", "    lead { name = l1 }\n    lead { name = l2 }\n", "",
         "ERROR: The reduced size is 0 (Cbr::init)!"},
    };
    expectStops(cases, waveguide, "output/cbr_waveguide_2d");
}

// Asked for 80 of its 147 states, the waveguide's filtered eigen solve converges the decoupled Dirichlet rows
// of the walls (at the upper bound of its spectrum's bounds) among its pairs; they are no states. The runs on
// the complement of the converged vectors, which complete the degenerate levels, replace them by the
// device's next states: the spectrum lists the 80 lowest states of the device, Ec + 2t (2 - cos(m pi/8) -
// cos(j pi/21)) (7 inner points across between Dirichlet walls, 21 points along with "cbr" ends), each
// once, and the run ends normally. The rows used to take the places of three states (77 of 80 found), which
// were reported missing.
TEST(CbrWaveguide, DirichletRowsGiveWayToTheDevicesStates) {
    const std::string waveguide = read_file(SEMQUILL_EXAMPLES_DIR "/semquill/cbr_waveguide_2d.in");
    const Finished f =
        run("waveguide_80", replaced(waveguide, "$states = 49", "$states = 80"), "output/cbr_waveguide_2d");
    EXPECT_EQ(f.r.status, 0) << f.r.out;
    EXPECT_FALSE(contains(f.r.out, "did not converge")) << f.r.out;
    const double Ec = conductionMinimum(f.r.out);
    ASSERT_FALSE(std::isnan(Ec)) << f.r.out;
    const double t = C / (MW * 0.25);
    std::vector<double> device;
    for (int m = 1; m <= 7; ++m)
        for (int j = 0; j <= 20; ++j)
            device.push_back(Ec + 2 * t * (2 - std::cos(m * M_PI / 8) - std::cos(j * M_PI / 21)));
    std::sort(device.begin(), device.end());
    const Rows states = f.rows("wf_spectrum_dev_gamma.dat");
    ASSERT_EQ(states.size(), 80u);
    std::vector<int> seen(device.size(), 0);
    for (const auto& row : states) {
        std::size_t nearest = 0;
        for (std::size_t i = 1; i < device.size(); ++i)
            if (std::abs(device[i] - row[1]) < std::abs(device[nearest] - row[1])) nearest = i;
        EXPECT_NEAR(row[1], device[nearest], 1e-6) << "state " << row[0];
        EXPECT_LT(nearest, 80u) << "state " << row[0];
        ++seen[nearest];
    }
    for (std::size_t i = 0; i < device.size(); ++i)
        EXPECT_LE(seen[i], 1) << device[i] << " eV";
}

namespace {

// A uniform GaAs wire in three dimensions, 5 nm along x by 2 x 2 nm on a 0.5 nm grid, with "cbr" ends and
// Dirichlet walls, between two plane leads of 5 modes on its end planes. The device keeps 64 of its 99
// states: the filtered eigen solve ranks about 68 before the decoupled Dirichlet rows of the walls come
// in, and 64 hold the channels that the transmission's window reaches.
const char* const WIRE_3D = R"(
global {
    simulate3D {}
    crystal_zb { x_hkl = [1, 0, 0] y_hkl = [0, 1, 0] }
    temperature = 300
    substrate { name = "GaAs" }
}
run { solve_quantum {} }
output { directory = "output/wire" }
grid {
    xgrid { line { pos = 0 spacing = 0.5 } line { pos = 5.5 spacing = 0.5 } }
    ygrid { line { pos = 0 spacing = 0.5 } line { pos = 2 spacing = 0.5 } }
    zgrid { line { pos = 0 spacing = 0.5 } line { pos = 2 spacing = 0.5 } }
}
contacts { fermi { name = left bias = 0 } }
structure {
    region { cuboid { x = [0, 5.5] y = [0, 2] z = [0, 2] } binary { name = "GaAs" } }
    region { cuboid { x = [0, 1] y = [0, 2] z = [0, 2] } contact { name = left } }
}
classical { Gamma {} }
quantum {
    region {
        name = dev
        x = [0, 5] y = [0, 2] z = [0, 2]
        boundary { x = cbr y = dirichlet z = dirichlet }
        Gamma { num_ev = 64 }
    }
    region {
        name = l1
        x = [0, 0] y = [0, 2] z = [0, 2]
        boundary { y = dirichlet z = dirichlet }
        no_density = yes
        Gamma { num_ev = 5 }
    }
    region {
        name = l2
        x = [5, 5] y = [0, 2] z = [0, 2]
        boundary { y = dirichlet z = dirichlet }
        no_density = yes
        Gamma { num_ev = 5 }
    }
}
cbr { name = dev lead { name = l1 } lead { name = l2 } abs_min_energy = 2.5 abs_max_energy = 9.5 delta_energy = 0.01 }
)";

} // namespace

// The three-dimensional lead path: each plane lead carries the transverse modes of its 3 x 3 inner points,
// e_mn = Ec + 2t (2 - cos(m pi/4) - cos(n pi/4)), t = hbar^2 / (2 m a^2), and its transport mass is the
// lead-normal mass 0.067. Through the uniform wire the transmission is the number of open modes, exactly:
// 0 below e_11, 1 up to the pair e_12 = e_21, then 3 (the window ends below e_22).
TEST(CbrWire3D, TransmissionCountsTheOpenTransverseModes) {
    const Finished f = run("wire3d", WIRE_3D, "output/wire");
    ASSERT_EQ(f.r.status, 0) << f.r.out;
    EXPECT_TRUE(contains(f.r.out, "Lead 'l1' is at left\nindex 1 succeeds\nLead 'l2' is at right\nindex 1 "
                                  "succeeds\n"))
        << f.r.out;
    const double Ec = conductionMinimum(f.r.out);
    ASSERT_FALSE(std::isnan(Ec)) << f.r.out;
    const double t = C / (MW * 0.25);
    auto mode = [&](int m, int n) {
        return Ec + 2 * t * (2 - std::cos(m * M_PI / 4) - std::cos(n * M_PI / 4));
    };
    // Within 1e-6 eV: the constant C above has eight digits.
    const Rows spectrum = f.rows("wf_spectrum_l1_gamma.dat");
    ASSERT_GE(spectrum.size(), 3u);
    EXPECT_NEAR(spectrum[0][1], mode(1, 1), 1e-6);
    EXPECT_NEAR(spectrum[1][1], mode(1, 2), 1e-6);
    EXPECT_NEAR(spectrum[2][1], mode(2, 1), 1e-6);
    const Rows rows = f.rows("transmission_dev_gamma1.dat");
    ASSERT_EQ(rows.size(), 701u);
    int counted[4] = {0, 0, 0, 0};
    for (const auto& row : rows) {
        const double E = row[0];
        const int open = (E > mode(1, 1)) + 2 * (E > mode(1, 2));
        EXPECT_NEAR(row[1], open, 1e-9) << E;
        ++counted[open];
    }
    EXPECT_GT(counted[0], 0);
    EXPECT_GT(counted[1], 0);
    EXPECT_GT(counted[3], 0);
}

// Three leads on the waveguide: the third is 2 nm of the top wall, centred, whose first mode opens at
// e_1 = Ec + 2t (1 - cos(pi/4)) (3 inner points); the wall is the last grid line, so the lead's material
// comes from the cells below it. The columns are the pairs of different leads in their
// order, "1 -> 2", "1 -> 3", "2 -> 3" (the reflection sums between them are not written): below e_1 the
// last two are zero, above it equal, the device being mirror symmetric about the third lead. With ILDOS in
// 2D each lead's file carries "ILDOS (1e12 cm^-2)". A single lead has no pair: no transmission file and no
// warning.
TEST(CbrWaveguide, ThreeLeadsAndASingleLead) {
    const std::string waveguide = read_file(SEMQUILL_EXAMPLES_DIR "/semquill/cbr_waveguide_2d.in");
    std::string text = replaced(waveguide, "    lead { name = l2 }\n",
                                "    lead { name = l2 }\n"
                                "    lead { name = l3 }\n"
                                "    ildos = yes\n");
    text = replaced(
        text, "\n}\n\ncbr {",
        "\n    region {\n        name = l3\n        x = [4, 6]\n        y = [$width, $width]\n"
        "        boundary { x = dirichlet }\n        no_density = yes\n        Gamma { num_ev = 2 }\n"
        "    }\n}\n\ncbr {");
    const Finished f = run("three_leads", text, "output/cbr_waveguide_2d");
    ASSERT_EQ(f.r.status, 0) << f.r.out;
    EXPECT_TRUE(contains(f.r.out, "\nLead 'l3' is at right\nindex 1 succeeds\n")) << f.r.out;
    const std::string plt = read_file(f.folder / "transmission_dev_gamma1.plt");
    EXPECT_TRUE(contains(plt, "1 -> 2\n1 -> 3\n2 -> 3\n")) << plt;
    const double Ec = conductionMinimum(f.r.out);
    ASSERT_FALSE(std::isnan(Ec)) << f.r.out;
    const double opens = Ec + 2 * C / (MW * 0.25) * (1 - std::cos(M_PI / 4));
    EXPECT_NEAR(f.rows("wf_spectrum_l3_gamma.dat").front()[1], opens, 1e-6);
    int below = 0, above = 0;
    double largest = 0;
    for (const auto& row : f.rows("transmission_dev_gamma1.dat")) {
        ASSERT_EQ(row.size(), 4u);
        if (row[0] < opens - 1e-6) {
            ++below;
            EXPECT_NEAR(row[2], 0, 1e-12) << row[0];
            EXPECT_NEAR(row[3], 0, 1e-12) << row[0];
        } else if (row[0] > opens + 1e-6) {
            ++above;
            EXPECT_GE(row[2], -1e-12) << row[0];
            largest = std::max(largest, row[2]);
            EXPECT_NEAR(row[2], row[3], 1e-9) << row[0];
        }
    }
    EXPECT_GT(below, 10);
    EXPECT_GT(above, 10);
    EXPECT_GT(largest, 0.1);
    for (const char* file : {"ildos_1_dev_gamma1", "ildos_2_dev_gamma1", "ildos_3_dev_gamma1"})
        EXPECT_TRUE(contains(read_file(f.folder / (std::string(file) + ".v")), "ILDOS (1e12 cm^-2)")) << file;

    const Finished one =
        run("one_lead", replaced(waveguide, "    lead { name = l2 }\n", ""), "output/cbr_waveguide_2d");
    ASSERT_EQ(one.r.status, 0) << one.r.out;
    EXPECT_TRUE(contains(one.r.out, "CBR Time: ")) << one.r.out;
    EXPECT_FALSE(std::filesystem::exists(one.folder / "transmission_dev_gamma1.dat"));
    EXPECT_EQ(replaced(one.r.out, "WARNING: No Poisson dirichlet point was found!", "").find("WARNING"),
              std::string::npos)
        << one.r.out;
}
