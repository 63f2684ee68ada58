// The result files of the quantum solvers, written in-process: the decomposition of k.p states into band
// components with spin along a quantization axis (header, weights that sum to the state's probability,
// clean heavy-hole, light-hole, split-off and conduction-band characters in any crystal orientation and for
// a field along -z), the files of one- and two-component solvers, the band curves of
// "calculate_dispersion", and a column file that cannot be created.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "column_rows.hpp"
#include "numerics/units.hpp"
#include "physics/global.hpp"
#include "physics/quantum_solver.hpp"
#include "quantum_fixture.hpp"
#include "text_edit.hpp"

using namespace semquill;
using sq_test::QuantumDevice;
using sq_test::setupQuantum;
using test_support::printed;
using test_support::read_file;

namespace {

// A 1D GaAs box of 10 nm (0.5 nm) at 300 K with the given crystal axes and global extras, Dirichlet ends.
std::string gaasBox(const std::string& orientation, const std::string& extra, const std::string& groups) {
    return "global { simulate1D { } crystal_zb { " + orientation +
           " } temperature = 300 substrate { name = \"GaAs\" } " + extra +
           " }\n"
           "grid { xgrid { line { pos = 0 spacing = 0.5 } line { pos = 10 spacing = 0.5 } } }\n"
           "structure { region { everywhere { } binary { name = \"GaAs\" } } region { line { x = [0, 0.5] } "
           "contact { name = c } } }\n"
           "contacts { fermi { name = c bias = 0 } }\nclassical { Gamma {} HH {} LH {} }\n"
           "quantum { region { name = box x = [0, 10] boundary { x = dirichlet } no_density = yes " +
           groups + " } }\n";
}

std::unique_ptr<QuantumDevice> solved(const std::string& text, bool spinResolved = false) {
    auto q = setupQuantum(text, spinResolved, {}, {}, true);
    if (q->result.stopped) return q;
    printed([&] {
        for (const auto& r : q->regions)
            r->solve(q->database(), q->structure(), q->potential, false, 3, 0, 0);
    });
    return q;
}

std::filesystem::path folderOf(QuantumDevice& q) {
    return q.global().output.createPath();
}

// The rows of numbers of a column file (header lines have none).
std::vector<std::vector<double>> rows(const std::filesystem::path& file) {
    return test_support::numeric_rows(file);
}

OutputOptions wavefunctions() {
    OutputOptions o;
    o.enabled = true;
    return o;
}

// The weights of every 8-band state: a header of eight labels 15 wide; per state the weights sum to the
// sum over the points of |psi|^2 times the box volume. Quantized along the confinement (x), the states of a
// box fall into one character (conduction band, heavy hole, light hole, split off) in the crystal axes of
// [100] and of [001] along x; quantized along -z (a field there), heavy and light holes mix, but not with
// the split-off and conduction bands.
TEST(WavefunctionOutput, ComponentsOfEightBandStates) {
    const std::string header =
        "no. cb+            cb-            hh+            lh+            lh-            "
        "hh-            so+            so-            ";
    const struct {
        const char* orientation;
        const char* extra;
    } cases[] = {
        {"x_hkl = [1, 0, 0] y_hkl = [0, 1, 0]", ""},
        {"x_hkl = [0, 0, 1] y_hkl = [1, 0, 0]", ""},
        {"x_hkl = [1, 0, 0] y_hkl = [0, 1, 0]", "magnetic_field { direction = [0, 0, -1] strength = 1 }"}};
    for (const auto& c : cases) {
        auto q = solved(gaasBox(c.orientation, c.extra, "kp_8band { num_electrons = 2 num_holes = 6 }"));
        ASSERT_FALSE(q->result.stopped) << q->result.out;
        QuantumSolver& s = *q->region(0).solvers.at(0);
        printed([&] { s.outputComponents(wavefunctions()); });
        const auto file = folderOf(*q) / "wf_components_box_kp8.dat";
        const std::string text = read_file(file);
        EXPECT_EQ(text.substr(0, text.find('\n')), header);
        const auto table = rows(file);
        ASSERT_EQ(table.size(), 8u) << text;
        const Global& g = q->global();
        for (int n = 1; n <= 8; ++n) {
            const auto& w = table[std::size_t(n - 1)];
            ASSERT_EQ(w.size(), 9u);
            EXPECT_EQ(w[0], n);
            double probability = 0;
            for (int x = 1; x <= 21; ++x)
                probability += s.getProbability(x, 1, 1, n, 0) / g.invBoxVol(x, 1, 1);
            const double cb = w[1] + w[2], hh = w[3] + w[6], lh = w[4] + w[5], so = w[7] + w[8];
            double sum = 0;
            for (double weight : s.componentWeights(n))
                sum += weight;
            EXPECT_NEAR(sum, probability, 1e-12) << c.orientation << c.extra << " " << n;
            // Twelve decimals are printed.
            EXPECT_NEAR(cb + hh + lh + so, probability, 1e-11) << c.orientation << c.extra << " " << n;
            // Each row holds the weights of its own state, whatever basis of its Kramers pair the solver
            // returned.
            const std::vector<double> own = s.componentWeights(n);
            for (std::size_t l = 0; l < own.size(); ++l)
                EXPECT_NEAR(w[l + 1], own[l], 1e-11) << c.orientation << c.extra << " " << n << " " << l;
            const double character = c.extra[0] ? std::max({cb, hh + lh, so}) : std::max({cb, hh, lh, so});
            EXPECT_GT(character, 0.9) << c.orientation << c.extra << " state " << n << "\n" << text;
            // Holes come first: the six valence states, then the two conduction-band states.
            if (n > 6) {
                EXPECT_GT(cb, 0.9) << c.orientation << " " << n;
            }
        }
    }
}

// One component writes no components file, two components write the cb+ and cb- columns only, for holes
// too; the spectrum of a hole solver starts with the state nearest the band edge.
TEST(WavefunctionOutput, FilesOfSingleBandSolvers) {
    const std::string orientation = "x_hkl = [1, 0, 0] y_hkl = [0, 1, 0]";
    auto one = solved(gaasBox(orientation, "", "Gamma { num_ev = 2 } HH { num_ev = 3 }"));
    ASSERT_FALSE(one->result.stopped) << one->result.out;
    printed([&] {
        for (const auto& s : one->region(0).solvers) {
            s->outputComponents(wavefunctions());
            s->outputSpectrum(false);
        }
    });
    EXPECT_FALSE(std::filesystem::exists(folderOf(*one) / "wf_components_box_gamma.dat"));
    const auto spectrum = rows(folderOf(*one) / "wf_spectrum_box_hh.dat");
    QuantumSolver& hh = *one->region(0).solvers.at(1);
    ASSERT_EQ(spectrum.size(), 3u);
    for (int n = 1; n <= 3; ++n)
        EXPECT_NEAR(spectrum[std::size_t(n - 1)][1], hh.getEigenvalue(4 - n, 0), 1e-12) << n;
    EXPECT_GT(spectrum[0][1], spectrum[1][1]);

    auto two = solved(gaasBox(orientation, "", "HH { num_ev = 2 }"), true);
    ASSERT_FALSE(two->result.stopped) << two->result.out;
    printed([&] { two->region(0).solvers.at(0)->outputComponents(wavefunctions()); });
    const std::string components = read_file(folderOf(*two) / "wf_components_box_hh.dat");
    EXPECT_EQ(components.substr(0, components.find('\n')), "no. cb+            cb-            ");
}

// The spin column of the spectrum holds each state's own spin. The two Kramers pairs of a spin-resolved
// heavy-hole box get the spins of their pure spin states mixed by an angle a (the level's mean plus and
// minus s cos 2a): every row prints the spin of its state, and only the sum over a level's partners stays.
TEST(WavefunctionOutput, SpinColumnHoldsEachStatesOwnSpin) {
    auto q = solved(gaasBox("x_hkl = [1, 0, 0] y_hkl = [0, 1, 0]", "", "HH { num_ev = 4 }"), true);
    ASSERT_FALSE(q->result.stopped) << q->result.out;
    QuantumSolver& s = *q->region(0).solvers.at(0);
    ASSERT_EQ(s.nConverged.at(0), 4);
    const double unit = std::pow(Units::cm, q->global().nDim - 3);
    // Per level: the mean spin and the spin of its pure spin states (per cm^-2).
    const double mean[2] = {2e11, -5e10}, pure[2] = {8e11, 3e11};
    for (double angle : {0.0, 0.3, 1.2}) {
        for (int level = 1; level <= 2; ++level) {
            const double split = pure[level - 1] * std::cos(2 * angle);
            s.stateSpin(2 * level - 1) = (mean[level - 1] + split) * unit;
            s.stateSpin(2 * level) = (mean[level - 1] - split) * unit;
        }
        printed([&] { s.outputSpectrum(true); });
        const auto file = folderOf(*q) / "wf_spectrum_box_hh.dat";
        const std::string text = read_file(file);
        EXPECT_EQ(text.substr(0, text.find('\n')), "no.  energy(eV)     occupation");
        const auto table = rows(file);
        ASSERT_EQ(table.size(), 4u) << text;
        // Holes are printed nearest to the band edge first.
        double level_sum[2] = {0, 0};
        for (int n = 1; n <= 4; ++n) {
            const int state = s.stateInOrder(n, 4), level = (state - 1) / 2;
            ASSERT_EQ(table[std::size_t(n - 1)].size(), 4u) << text;
            const double split = pure[level] * std::cos(2 * angle) * (state % 2 == 1 ? 1 : -1);
            EXPECT_NEAR(table[std::size_t(n - 1)][3], mean[level] + split, 1e-9 * 1e12) << angle << " " << n;
            level_sum[level] += table[std::size_t(n - 1)][3];
        }
        for (int level = 0; level < 2; ++level)
            EXPECT_NEAR(level_sum[level], 2 * mean[level], 1e-9 * 1e12) << angle << " " << level;
    }
}

// The band curves: in 1D the two free directions y and z (up to relative_size of 2 pi / a); a periodic
// direction also gets its own file, over pi / L; one point writes nothing. Each line gives the fraction of
// the range and every state's energy.
TEST(WavefunctionOutput, DispersionAlongTheFreeAndPeriodicDirections) {
    auto q = solved(gaasBox("x_hkl = [1, 0, 0] y_hkl = [0, 1, 0]", "", "Gamma { num_ev = 2 }"));
    ASSERT_FALSE(q->result.stopped) << q->result.out;
    QuantumSolver& s = *q->region(0).solvers.at(0);
    const std::filesystem::path folder = folderOf(*q);
    const std::string out = printed([&] {
        s.calculateDispersion(q->database(), q->structure(), q->potential, 0, 1, 0.1);
        EXPECT_FALSE(std::filesystem::exists(folder / "wf_dispersion_2_box_gamma.dat"));
        s.calculateDispersion(q->database(), q->structure(), q->potential, 0, 5, 0.1);
    });
    EXPECT_FALSE(std::filesystem::exists(folder / "wf_dispersion_1_box_gamma.dat"));
    EXPECT_NE(out.find("y-direction: solving 5 exact 1-band Schroedinger equation(s)...\n"),
              std::string::npos);
    EXPECT_NE(out.find("z-direction: solving 5 exact 1-band Schroedinger equation(s)...\n"),
              std::string::npos);
    // The first line of the file is a curve point too.
    std::ifstream in(folder / "wf_dispersion_3_box_gamma.dat");
    const double a = q->global().substrate.latticeConstants[0];
    const double E1 = s.getEigenvalue(1, 0);
    int lines = 0;
    for (double f, e1, e2; in >> f >> e1 >> e2; ++lines) {
        EXPECT_NEAR(f, 0.1 * lines / 4, 1e-14);
        const double k = 2 * std::acos(-1.0) / a * f;
        EXPECT_NEAR(e1 - E1, Units::hbar2_2m0 / 0.067 * k * k, 1e-10);
    }
    EXPECT_EQ(lines, 5);
}

// The dispersion of a k grid in 1D: an AVS UCD mesh of the (2N - 1)^2 k-plane nodes (j b1 + i b2, i outer)
// with the energy of every state at each node through the k map; along b1, whose points are solved, an
// isotropic band rises by hbar^2 k^2 / 2m.
TEST(WavefunctionOutput, DispersionOfTheKGrid) {
    auto q = solved(gaasBox("x_hkl = [1, 0, 0] y_hkl = [0, 1, 0]", "",
                            "Gamma { num_ev = 2 k_integration { num_points = 3 relative_size = 0.2 } }"));
    ASSERT_FALSE(q->result.stopped) << q->result.out;
    QuantumSolver& s = *q->region(0).solvers.at(0);
    printed([&] { s.outputDispersion(); });
    std::ifstream in(folderOf(*q) / "wf_dispersion_box_gamma.inp");
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "25 16 2 0 0");
    std::vector<std::array<double, 3>> nodes;
    for (int n = 0; n < 25; ++n) {
        int number = 0;
        std::array<double, 3> k{};
        in >> number >> k[0] >> k[1] >> k[2];
        EXPECT_EQ(number, n);
        nodes.push_back(k);
    }
    std::getline(in, line);
    for (int c = 0; c < 16; ++c)
        std::getline(in, line);
    EXPECT_EQ(line, "15 0 quad 18 19 24 23");
    std::getline(in, line);
    EXPECT_EQ(line, "2 1 1");
    std::getline(in, line);
    EXPECT_EQ(line, "energy0, eV");
    std::getline(in, line);
    EXPECT_EQ(line, "energy1, eV");
    const double E1 = s.getEigenvalue(1, 0), A = Units::Angstrom;
    for (int n = 0; n < 25; ++n) {
        int number = 0;
        double e1 = 0, e2 = 0;
        in >> number >> e1 >> e2;
        EXPECT_EQ(number, n);
        // Nodes 12, 13 and 14 are j = 0, 1, 2 at i = 0.
        if (n < 12 || n > 14) continue;
        const auto& k = nodes[std::size_t(n)];
        const double k2 = (k[0] * k[0] + k[1] * k[1] + k[2] * k[2]) / (A * A);
        EXPECT_NEAR(e1 - E1, Units::hbar2_2m0 / 0.067 * k2, 1e-9) << n;
        EXPECT_GT(e2, e1);
    }
    EXPECT_NEAR(nodes[12][0] + nodes[12][1] + nodes[12][2], 0, 1e-15);
}

// A column file that cannot be created is named in a warning; the other files are still written.
TEST(WavefunctionOutput, ColumnFileThatCannotBeCreated) {
    auto q = solved(
        gaasBox("x_hkl = [1, 0, 0] y_hkl = [0, 1, 0]", "", "kp_8band { num_electrons = 2 num_holes = 2 }"));
    ASSERT_FALSE(q->result.stopped) << q->result.out;
    const std::filesystem::path folder = folderOf(*q);
    std::filesystem::create_directories(folder / "wf_spectrum_box_kp8.dat");
    QuantumSolver& s = *q->region(0).solvers.at(0);
    const OutputOptions none;
    const std::string out = printed([&] { s.output(wavefunctions(), none, none); });
    const std::string name = (folder / "wf_spectrum_box_kp8.dat").string();
    EXPECT_NE(out.find("WARNING: Could not open file '" + name + "'!\n"), std::string::npos) << out;
    EXPECT_TRUE(std::filesystem::exists(folder / "wf_components_box_kp8.dat"));
}

// A region name with a path separator writes its files into the step's folder, the separator replaced.
TEST(WavefunctionOutput, SeparatorsOfANameStayInTheFolder) {
    auto q = solved(
        test_support::replaced(gaasBox("x_hkl = [1, 0, 0] y_hkl = [0, 1, 0]", "", "Gamma { num_ev = 1 }"),
                               "name = box", "name = \"up/down\""));
    ASSERT_FALSE(q->result.stopped) << q->result.out;
    printed([&] { q->region(0).solvers.at(0)->outputSpectrum(false); });
    EXPECT_TRUE(std::filesystem::exists(folderOf(*q) / "wf_spectrum_up_down_gamma.dat"));
    EXPECT_FALSE(std::filesystem::exists(folderOf(*q) / "wf_spectrum_up"));
}

} // namespace
