// The k space of the free directions on the test double: the Brillouin-zone radius of the substrate, the
// symmetry analysis of a dispersion, the reduced k points and their map onto the full grid, and the quantum
// density of states of one k point.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "physics/quantum.hpp"
#include "quantum_fixture.hpp"

using namespace semquill;
using sq_test::FakeSolver;
using sq_test::gaasSquare;
using sq_test::gaasWell;
using sq_test::setupQuantum;
using test_support::printed;

namespace {

// The well of gaasWell with the x axis along [001].
std::string well001(const std::string& quantum) {
    std::string text = gaasWell(20, quantum);
    const std::string axes = "crystal_zb { x_hkl = [1, 0, 0] y_hkl = [0, 1, 0] }";
    text.replace(text.find(axes), axes.size(), "crystal_zb { x_hkl = [0, 0, 1] y_hkl = [1, 0, 0] }");
    return text;
}

// A dispersion with the symmetry of a square: rotations by 90 degrees and mirrors, not 60 degrees.
double fourFold(int n, const KVector& k) {
    return 0.1 * n + k[1] * k[1] + k[2] * k[2] + 3 * (std::pow(k[1], 4) + std::pow(k[2], 4));
}

KVector gridPoint(const FakeSolver& s, int j, int i) {
    return {j * s.kStep1[0] + i * s.kStep2[0], j * s.kStep1[1] + i * s.kStep2[1],
            j * s.kStep1[2] + i * s.kStep2[2]};
}

} // namespace

// (|det B| 3 / (4 pi))^(1/3) of the fcc reciprocal lattice of a = 0.565325 nm, |det B| = 4 (2 pi / a)^3.
TEST(KSpace, CellRadiusOfTheSubstrate) {
    auto q = setupQuantum(well001("region { name = well x = [2, 18] Gamma { num_ev = 1 } }"));
    ASSERT_FALSE(q->result.stopped) << q->result.out;
    const double a = 0.565325;
    const double expected = std::cbrt(4 * std::pow(2 * std::numbers::pi / a, 3) * 3 / (4 * std::numbers::pi));
    EXPECT_NEAR(q->solver(0, 0).cellRadius(), expected, 1e-12 * expected);
    EXPECT_NEAR(q->solver(0, 0).cellRadius(), 10.9447, 5e-5);
}

// A four-fold dispersion on the square lattice of (001): the lattice report, the rotation by 90 degrees and
// the first mirror candidate give D4 (order 8), whose wedge j = i .. N-1 holds the k points; "max_symmetry"
// limits the order, and the full grid of order 1 holds all (2N-1)^2 points.
TEST(KSpace, SymmetryOfASquareDispersion) {
    const struct {
        const char* maxSymmetry;
        int order;
        bool mirror;
        std::size_t points;
    } cases[] = {{"full", 8, true, 6}, {"C2", 2, true, 3 + 2 * 5}, {"no", 1, true, 25}};
    for (const auto& c : cases) {
        auto q = setupQuantum(well001(std::string("region { name = well x = [2, 18] Gamma { num_ev = 2 "
                                                  "k_integration { num_points = 3 max_symmetry = ") +
                                      c.maxSymmetry + " } } }"),
                              false, [](FakeSolver& s) { s.energy = fourFold; });
        ASSERT_FALSE(q->result.stopped) << q->result.out;
        FakeSolver& s = q->solver(0, 0);
        const std::string text =
            printed([&] { s.solve(q->database(), q->structure(), q->potential, 1, false, 0); });
        const std::string first = text.substr(0, text.find('\n') + 1);
        EXPECT_NE(first.find("\tsquare -> D4\n"), std::string::npos) << text;
        EXPECT_EQ(text.substr(first.size()), "1 0\nD4\n") << c.maxSymmetry;
        EXPECT_EQ(s.symmetryOrder, c.order) << c.maxSymmetry;
        EXPECT_EQ(s.mirror, c.mirror);
        ASSERT_EQ(s.kPoints.size(), c.points) << c.maxSymmetry;
        if (c.order == 8) {
            const int wedge[6][2] = {{0, 0}, {1, 0}, {2, 0}, {1, 1}, {2, 1}, {2, 2}};
            for (int p = 0; p < 6; ++p) {
                const KVector k = gridPoint(s, wedge[p][0], wedge[p][1]);
                for (int d = 0; d < 3; ++d)
                    EXPECT_NEAR(s.kPoints[std::size_t(p)][d], k[d], 1e-14) << p;
            }
            EXPECT_EQ(s.multiplicity, 4);
            EXPECT_EQ(s.cellStart1, 0);
            EXPECT_EQ(s.cellStart2, 0);
        }
        // The grid vectors: b1 along the mirror normal, |b1| = cell radius / (N - 1), b2 at 90 degrees.
        EXPECT_NEAR(std::hypot(s.kStep1[1], s.kStep1[2]), s.cellRadius() / 2, 1e-12);
        EXPECT_NEAR(s.kStep1[1] * s.kStep2[1] + s.kStep1[2] * s.kStep2[2], 0, 1e-12);
        // The test point, two rotations and one mirror.
        EXPECT_EQ(s.eigenvalueCalls, 4);
    }
}

// An isotropic dispersion is also symmetric under 60 degrees: order 12 on a grid with b2 at 120 degrees,
// whose integration region is covered three times.
TEST(KSpace, IsotropicDispersionIsHexagonal) {
    auto q = setupQuantum(well001("region { name = well x = [2, 18] Gamma { num_ev = 1 k_integration { "
                                  "num_points = 4 } } }"),
                          false, [](FakeSolver& s) {
                              s.energy = [](int, const KVector& k) { return k[1] * k[1] + k[2] * k[2]; };
                          });
    ASSERT_FALSE(q->result.stopped) << q->result.out;
    FakeSolver& s = q->solver(0, 0);
    const std::string text =
        printed([&] { s.solve(q->database(), q->structure(), q->potential, 1, false, 0); });
    EXPECT_EQ(text.substr(text.find('\n') + 1), "1 0\nD6\n");
    EXPECT_EQ(s.symmetryOrder, 12);
    EXPECT_EQ(s.multiplicity, 3);
    const double b1 = std::hypot(s.kStep1[1], s.kStep1[2]), b2 = std::hypot(s.kStep2[1], s.kStep2[2]);
    EXPECT_NEAR(b2, b1, 1e-12);
    EXPECT_NEAR((s.kStep1[1] * s.kStep2[1] + s.kStep1[2] * s.kStep2[2]) / (b1 * b2), -0.5, 1e-12);
    // The wedge j = 2i .. N-1: 4 + 2 points for N = 4.
    EXPECT_EQ(s.kPoints.size(), 6u);
}

// Every grid point is mapped to a k point, and within the first zone of the wedge the image has the length
// of the grid point (rotations and mirrors keep it). The corners of the hexagonal maps lie outside the
// hexagon and take the points one reciprocal vector away, whose lengths differ.
TEST(KSpace, EveryGridPointIsMappedToItsImage) {
    const struct {
        int order;
        bool mirror;
    } cases[] = {{1, false}, {2, false}, {4, false}, {4, true}, {6, false}, {8, true}, {12, true}};
    for (const auto& c : cases) {
        auto q = setupQuantum(well001("region { name = well x = [2, 18] Gamma { num_ev = 1 k_integration { "
                                      "num_points = 5 } } }"));
        ASSERT_FALSE(q->result.stopped) << q->result.out;
        FakeSolver& s = q->solver(0, 0);
        s.kCount2 = s.kCount;
        s.subpoints2 = s.subpoints;
        s.symmetryOrder = c.order;
        s.mirror = c.mirror;
        s.kAxis = {0, 1, 0};
        s.setupKIntegration();
        const int K = s.kCount - 1;
        const bool hexagonal = c.order % 3 == 0;
        for (int i = -K; i <= K; ++i)
            for (int j = -K; j <= K; ++j) {
                const int p = s.kMap(j, i);
                ASSERT_GE(p, 0) << c.order << " " << j << " " << i;
                ASSERT_LT(p, int(s.kPoints.size()));
                const KVector k = gridPoint(s, j, i);
                const double L = std::hypot(k[1], k[2]);
                // Inside the hexagon of the 120-degree grid: |j|, |i| and |j - i| up to K.
                const bool inside = !hexagonal || std::abs(j - i) <= K;
                if (inside) {
                    EXPECT_NEAR(std::hypot(s.kPoints[std::size_t(p)][1], s.kPoints[std::size_t(p)][2]), L,
                                1e-12)
                        << c.order << c.mirror << " " << j << " " << i;
                }
            }
    }
}

// A wire has a k line along z: order 2 and the points j b1, j = 0 .. N-1, integrated from 0.
TEST(KSpace, WireAlongZ) {
    auto q = setupQuantum(gaasSquare("region { name = wire x = [1, 5] y = [1, 5] Gamma { num_ev = 1 "
                                     "k_integration { num_points = 10 } } }"));
    ASSERT_FALSE(q->result.stopped) << q->result.out;
    FakeSolver& s = q->solver(0, 0);
    EXPECT_EQ(printed([&] { s.solve(q->database(), q->structure(), q->potential, 1, false, 0); }), "");
    EXPECT_EQ(s.symmetryOrder, 2);
    EXPECT_EQ(s.eigenvalueCalls, 0);
    ASSERT_EQ(s.kPoints.size(), 10u);
    const double dk = s.cellRadius() / 9;
    for (int j = 0; j < 10; ++j) {
        EXPECT_EQ(s.kPoints[std::size_t(j)][0], 0);
        EXPECT_EQ(s.kPoints[std::size_t(j)][1], 0);
        EXPECT_NEAR(s.kPoints[std::size_t(j)][2], j * dk, 1e-12);
    }
    EXPECT_EQ(s.cellStart1, 0);
    EXPECT_EQ(s.cellEnd1, 9);
    EXPECT_EQ(s.multiplicity, 2);
    EXPECT_NEAR(s.cellWeight, dk / 6 / (2 * std::numbers::pi) * 2, 1e-15);
    // Its k map mirrors the line: point -j is point j.
    for (int j = 1; j < 10; ++j)
        EXPECT_EQ(s.kMap(-j, 0), s.kMap(j, 0));
}

// One k point, (0, 0, 0), without k integration, and for a three-dimensional simulation; no symmetry
// analysis runs.
TEST(KSpace, SinglePoint) {
    auto q = setupQuantum(gaasWell(20, "region { name = well x = [2, 18] Gamma { num_ev = 1 } }"));
    ASSERT_FALSE(q->result.stopped) << q->result.out;
    FakeSolver& s = q->solver(0, 0);
    EXPECT_EQ(printed([&] { s.solve(q->database(), q->structure(), q->potential, 3, false, 0); }), "");
    ASSERT_EQ(s.kPoints.size(), 1u);
    EXPECT_EQ(s.kPoints[0], (KVector{0, 0, 0}));
    EXPECT_EQ(s.symmetryOrder, 1);
    EXPECT_EQ(s.eigenvalueCalls, 0);
    // Set-up before the symmetry analysis, or of an unknown order, stops.
    s.kCount = 3;
    s.symmetryOrder = 0;
    EXPECT_EQ(test_support::run_stopping([&] { s.setupKIntegration(); }).text,
              "\nERROR: Determine symmetry for k integration first (QuantumSolver::setupKIntegration)!\n");
    s.symmetryOrder = 5;
    EXPECT_EQ(test_support::run_stopping([&] { s.setupKIntegration(); }).text,
              "\nERROR: Unknown symmetry for k integration (QuantumSolver::setupKIntegration)!\n");
    s.symmetryOrder = 8;
    s.mirror = false;
    EXPECT_EQ(test_support::run_stopping([&] { s.setupKIntegration(); }).text,
              "\nERROR: Unknown symmetry (QuantumSolver::generateKPoints)!\n");
}

// The quantum density of states of a well, kB T m / (pi hbar^2) for GaAs (m = 0.067) at 300 K with the spin
// degeneracy 2: 7.2355e11 cm^-2, the same at every point of the uniform well; of a wire its square root
// form sqrt(kB T m / (2 pi hbar^2)) * 2.
TEST(KSpace, QuantumDensityOfStates) {
    // CODATA 2002, as the program's units.
    const double kB = 1.3806505e-23, hbar = 1.05457168e-34, m0 = 9.1093826e-31, m = 0.067 * m0;
    const double wellDos = kB * 300 * m / (std::numbers::pi * hbar * hbar) * 1e-4; // cm^-2
    EXPECT_NEAR(wellDos, 7.2355e11, 1e7);
    auto q = setupQuantum(gaasWell(20, "region { name = well x = [2, 18] Gamma { num_ev = 1 } }"));
    ASSERT_FALSE(q->result.stopped) << q->result.out;
    EXPECT_NE(q->result.out.find("Calculating quantum density of states ... (well_gamma)\n"),
              std::string::npos);
    const FakeSolver& s = q->solver(0, 0);
    for (int x = 1; x <= 17; ++x)
        EXPECT_NEAR(s.quantumDos(x, 1, 1) * Units::cm2, wellDos, 1e-9 * wellDos) << x;

    auto w = setupQuantum(gaasSquare("region { name = wire x = [1, 5] y = [1, 5] Gamma { num_ev = 1 } }"));
    ASSERT_FALSE(w->result.stopped) << w->result.out;
    const double wireDos = std::sqrt(kB * 300 * m / (2 * std::numbers::pi * hbar * hbar)) * 2 * 1e-2; // cm^-1
    EXPECT_NEAR(w->solver(0, 0).quantumDos(3, 3, 1) * Units::cm, wireDos, 1e-9 * wireDos);
}
