// The concrete quantum solvers on real operators, set up in-process from an input text: the progress line,
// the energy window of the eigen solution and its retry, the split of an 8-band solution at the band gap,
// the approximate subspace solution with its basis conversion, the readers of the states, and the solution
// at single wave vectors.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "numerics/units.hpp"
#include "physics/quantum_solvers.hpp"
#include "quantum_fixture.hpp"

using namespace semquill;
using sq_test::QuantumDevice;
using sq_test::setupQuantum;
using test_support::printed;
using test_support::run_stopping;

namespace {

// A GaAs device at 300 K over [0, L] nm in 1D (or the square [0, L]^2 in 2D) with spacing h, a "fermi"
// contact in the first cell, the bands Gamma, HH and LH, and the given quantum section.
std::string gaasBox(int dimension, double L, double h, const std::string& quantum,
                    const std::string& global = "") {
    std::ostringstream s;
    const std::string two = dimension == 2 ? " y = [0, " + std::to_string(h) + "]" : "";
    s << "global { simulate" << dimension << "D { } crystal_zb { x_hkl = [1, 0, 0] y_hkl = [0, 1, 0] } "
      << "temperature = 300 substrate { name = \"GaAs\" } " << global << " }\n"
      << "grid { xgrid { line { pos = 0 spacing = " << h << " } line { pos = " << L << " spacing = " << h
      << " } }";
    if (dimension == 2)
        s << " ygrid { line { pos = 0 spacing = " << h << " } line { pos = " << L << " spacing = " << h
          << " } }";
    s << " }\nstructure { region { everywhere { } binary { name = \"GaAs\" } } region { "
      << (dimension == 2 ? "rectangle" : "line") << " { x = [0, " << h << "]" << two
      << " } contact { name = c } } }\n"
      << "contacts { fermi { name = c bias = 0 } }\nclassical { Gamma {} HH {} LH {} }\nquantum { " << quantum
      << " }\n";
    return s.str();
}

std::unique_ptr<QuantumDevice> solvers(const std::string& text, bool spinResolved = false) {
    return setupQuantum(text, spinResolved, {}, {}, true);
}

QuantumSolver& solverOf(QuantumDevice& q, std::size_t region = 0, std::size_t solver = 0) {
    return *q.region(region).solvers.at(solver);
}

template <class S> S& as(QuantumSolver& s) {
    return dynamic_cast<S&>(s);
}

// The numbers after label on the first line of text that holds it.
std::vector<double> numbersAfter(const std::string& text, const std::string& label) {
    const auto at = text.find(label);
    if (at == std::string::npos) return {};
    std::istringstream line(text.substr(at + label.size(), text.find('\n', at) - at - label.size()));
    std::vector<double> values;
    for (double v; line >> v;)
        values.push_back(v);
    return values;
}

std::size_t count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// Solves every region (selection 3) exactly or in the subspace.
void solveRegions(QuantumDevice& q, bool subspace, int purpose, int debugLevel = 0) {
    for (const auto& r : q.regions)
        r->solve(q.database(), q.structure(), q.potential, subspace, 3, debugLevel, purpose);
}

std::string solve(QuantumDevice& q, bool subspace, int purpose, int debugLevel = 0) {
    return printed([&] { solveRegions(q, subspace, purpose, debugLevel); });
}

void setPotential(QuantumDevice& q, double volts) {
    std::fill(q.potential.data(), q.potential.data() + q.potential.size(), volts);
}

} // namespace

// Every solution prints one line with the k points, the kind of solution and the bands.
TEST(QuantumSolvers, ProgressLineOfEverySolution) {
    const struct {
        std::string group;
        bool subspace;
        const char* line;
    } cases[] = {
        {"Gamma { num_ev = 2 }", false, "  Solving 1 exact 1-band Schroedinger equation(s)...\n"},
        {"Gamma { num_ev = 2 }", true,
         "  Solving 1 approximate subspace 1-band Schroedinger equation(s)...\n"},
        {"no_density = yes kp_8band { num_electrons = 2 num_holes = 2 }", false,
         "  Solving 1 exact 8-band Schroedinger equation(s)...\n"},
    };
    for (const auto& c : cases) {
        auto q = solvers(gaasBox(
            1, 10, 0.5, "region { name = box x = [0, 10] boundary { x = dirichlet } " + c.group + " }"));
        ASSERT_FALSE(q->result.stopped) << q->result.out;
        std::string out = solve(*q, false, 0);
        if (c.subspace) out = solve(*q, true, 1);
        EXPECT_EQ(count(out, c.line), 1u) << c.group << out;
    }
}

// The first exact solution without "abs_cutoff" filters with the plain polynomial, whatever the chosen
// preconditioner; a later one with the chosen filter, its window 0.3 eV above the highest electron state
// (below the lowest hole state) of the earlier solution. The states do not change. (The box is a rectangle:
// a degenerate pair can lose a partner in a solution of few states.)
TEST(EigenSolution, WindowOfTheFirstAndOfLaterSolutions) {
    const struct {
        std::string group;
        const char* label;
        double side; // +1 electrons, -1 holes
    } cases[] = {{"Gamma { num_ev = 3 }", "   arpack_poly - TCH: ", 1},
                 {"Gamma { num_ev = 3 preconditioner = legendre }", "   arpack_poly - LEG: ", 1},
                 {"HH { num_ev = 3 }", "   arpack_poly - TCH: ", -1}};
    for (const auto& c : cases) {
        auto q = solvers(gaasBox(2, 8, 0.5,
                                 "region { name = box x = [0, 8] y = [0, 6] boundary { x = dirichlet y = "
                                 "dirichlet } " +
                                     c.group + " }"));
        ASSERT_FALSE(q->result.stopped) << q->result.out;
        const std::string first = solve(*q, false, 0, 1);
        EXPECT_EQ(count(first, "   arpack_poly - POLY: "), 1u) << first;
        EXPECT_EQ(count(first, "   arpack_poly - TCH: ") + count(first, "   arpack_poly - LEG: "), 0u);
        QuantumSolver& s = solverOf(*q);
        const int n = s.nConverged[0];
        ASSERT_EQ(n, 3);
        std::vector<double> E;
        for (int i = 1; i <= n; ++i)
            E.push_back(s.getEigenvalue(i, 0));
        const double edge = c.side > 0 ? E.back() + 0.3 : E.front() - 0.3;
        const std::string later = solve(*q, false, 1, 1);
        const auto window = numbersAfter(later, c.label);
        ASSERT_EQ(window.size(), 3u) << later;
        EXPECT_NEAR(window[1], edge, 1e-6 * std::abs(edge)) << c.group;
        for (int i = 1; i <= n; ++i)
            EXPECT_NEAR(s.getEigenvalue(i, 0), E[std::size_t(i - 1)], 1e-9) << c.group;
    }
}

// A window edge outside the spectrum bounds fails in ARPACK and is solved again with the plain filter.
TEST(EigenSolution, WindowOutsideTheBoundsRetriesWithThePlainFilter) {
    const std::string region = "region { name = box x = [0, 8] y = [0, 6] boundary { x = dirichlet y = "
                               "dirichlet } Gamma { num_ev = 2 ";
    auto plain = solvers(gaasBox(2, 8, 0.5, region + "} }"));
    ASSERT_FALSE(plain->result.stopped) << plain->result.out;
    solve(*plain, false, 0);
    for (const char* cutoff : {"abs_cutoff = 100", "abs_cutoff = -100"}) {
        auto q = solvers(gaasBox(2, 8, 0.5, region + cutoff + " } }"));
        const std::string out = solve(*q, false, 0, 1);
        const auto error = out.find("arpack_poly ERROR: Cutoff out of bounds !!\n");
        const auto retry =
            out.find("Schroedinger<double>::calcEigenval: Diagonalization failed, starting 2nd try "
                     "with more robust but slower preconditioner...\n");
        const auto poly = out.find("   arpack_poly - POLY: ");
        ASSERT_NE(error, std::string::npos) << out;
        EXPECT_LT(error, retry);
        EXPECT_LT(retry, poly);
        for (int i = 1; i <= 2; ++i)
            EXPECT_NEAR(solverOf(*q).getEigenvalue(i, 0), solverOf(*plain).getEigenvalue(i, 0), 1e-9);
    }
}

// An 8-band solver of electrons and holes with a gap solves the holes beside VBmax + shift first, then the
// electrons beside CBmin - shift; holes fill the first entries. Overlapping band edges give one solution
// around the midpoint; the dense method finds the same states by their index in the spectrum.
TEST(EigenSolution, EightBandStatesSplitAtTheGap) {
    const std::string region = "region { name = box x = [0, 10] boundary { x = dirichlet } no_density = yes "
                               "kp_8band { num_electrons = 2 num_holes = 4 ";
    auto q = solvers(gaasBox(1, 10, 0.5, region + "} }"));
    ASSERT_FALSE(q->result.stopped) << q->result.out;
    const std::string out = solve(*q, false, 0, 1);
    QuantumSolver& s = solverOf(*q);
    const double Ev = q->region(0).valenceMaximum, Ec = q->region(0).conductionMinimum;
    const auto holes = numbersAfter(out, "   arpack_inv - shift: ");
    const auto at = out.find("   arpack_inv - shift: ");
    const auto electrons = numbersAfter(out.substr(at + 1), "   arpack_inv - shift: ");
    ASSERT_EQ(holes.size(), 1u) << out;
    ASSERT_EQ(electrons.size(), 1u) << out;
    // The shifts are printed with six digits.
    EXPECT_NEAR(holes[0], Ev + 0.1, 1e-6);
    EXPECT_NEAR(electrons[0], Ec - 0.1, 1e-6);
    ASSERT_EQ(s.nConverged[0], 6);
    for (int i = 1; i <= 4; ++i)
        EXPECT_LT(s.getEigenvalue(i, 0), Ev + 1e-9) << i;
    for (int i = 5; i <= 6; ++i)
        EXPECT_GT(s.getEigenvalue(i, 0), Ec) << i;

    auto dense = solvers(gaasBox(1, 10, 0.5, region + "lapack { } } }"));
    solve(*dense, false, 0);
    for (int i = 1; i <= 6; ++i)
        EXPECT_NEAR(solverOf(*dense).getEigenvalue(i, 0), s.getEigenvalue(i, 0), 1e-7) << i;

    s.setEnergyOffsets(Ev - 0.2, Ev);
    Array<double> E;
    const std::string overlap = printed([&] {
        s.eigenvaluesAtK(q->database(), q->structure(), {0, 0, 0}, q->potential, E, 1);
    });
    EXPECT_EQ(count(overlap, "   arpack_inv - shift: "), 1u) << overlap;
    EXPECT_NEAR(numbersAfter(overlap, "   arpack_inv - shift: ").at(0), Ev - 0.1, 1e-6);
    E.undefine();
}

// The approximate solution projects on the exact states of the same k point: for a uniform potential it
// reproduces the exact energies shifted by -e V. The first one converts the basis, a second one reuses it,
// an exact solution replaces it; a basis of fewer exact states than requested spans a smaller subspace.
TEST(EigenSolution, SubspaceSolutionOnTheExactStates) {
    auto q = solvers(gaasBox(1, 20, 0.2,
                             "region { name = box x = [0, 20] boundary { x = dirichlet } "
                             "Gamma { num_ev = 3 } }"));
    ASSERT_FALSE(q->result.stopped) << q->result.out;
    auto& s = as<SingleBandQuantumSolver<double>>(solverOf(*q));
    solve(*q, false, 0);
    std::vector<double> E0;
    for (int i = 1; i <= 3; ++i)
        E0.push_back(s.getEigenvalue(i, 0));
    auto expectShifted = [&](double volts, int states, const char* when) {
        for (int i = 1; i <= states; ++i)
            EXPECT_NEAR(s.getEigenvalue(i, 0), E0[std::size_t(i - 1)] - volts, 1e-9) << when << " " << i;
        // Every state stays normalised: the sum of box volume times |psi|^2 is 1.
        for (int i = 1; i <= states; ++i) {
            double norm = 0;
            for (int x = 1; x <= s.subgrid->gridSize[0]; ++x)
                norm += s.getProbability(x, 1, 1, i, 0) / std::pow(s.boxFactors(x, 1, 1), 2);
            EXPECT_NEAR(norm, 1, 1e-10) << when << " " << i;
        }
    };
    const struct {
        double volts;
        bool subspace;
        const char* when;
    } steps[] = {{0.05, true, "first approximate"},
                 {0.1, true, "second approximate"},
                 {0.1, false, "exact"},
                 {0.02, true, "approximate after exact"}};
    for (const auto& step : steps) {
        setPotential(*q, step.volts);
        solve(*q, step.subspace, 1);
        EXPECT_EQ(s.states[0]->subspaceEigenvectors.hasData(), step.subspace) << step.when;
        expectShifted(step.volts, 3, step.when);
    }

    // Two exact states of three: the approximate solution works on those two and keeps the count.
    setPotential(*q, 0);
    solve(*q, false, 0);
    s.nConverged[0] = 2;
    setPotential(*q, 0.03);
    const auto r = run_stopping([&] { solveRegions(*q, true, 1); });
    ASSERT_FALSE(r.stopped) << r.out;
    EXPECT_EQ(s.nConverged[0], 2);
    expectShifted(0.03, 2, "two basis states");
}

// Without an exact solution there is nothing to project on.
TEST(EigenSolution, SubspaceWithoutExactStatesStops) {
    auto q = solvers(gaasBox(1, 10, 0.5,
                             "region { name = box x = [0, 10] boundary { x = dirichlet } "
                             "Gamma { num_ev = 2 } }"));
    ASSERT_FALSE(q->result.stopped) << q->result.out;
    const auto r = run_stopping([&] { solveRegions(*q, true, 1); });
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(r.text, "\nQuantumSolverTemplate::solveSubspace: No exact eigenvectors available\n");
}

// Probabilities sum the components; the spin density weighs them with the spin signs, and is 0 without
// spin. A single wave vector solved apart leaves the states alone; along a free direction an isotropic band
// rises by hbar^2 k^2 / 2m.
TEST(QuantumSolvers, ReadersAndSingleWaveVectors) {
    const std::string quantum =
        "region { name = box x = [0, 10] boundary { x = dirichlet } Gamma { num_ev = 2 } }";
    auto one = solvers(gaasBox(1, 10, 0.5, quantum));
    auto two = solvers(gaasBox(1, 10, 0.5, quantum), true);
    ASSERT_FALSE(one->result.stopped || two->result.stopped);
    solve(*one, false, 0);
    solve(*two, false, 0);
    QuantumSolver &s1 = solverOf(*one), &s2 = solverOf(*two);
    ASSERT_EQ(s2.componentCount, 2);
    for (int x = 1; x <= 21; ++x) {
        EXPECT_EQ(s1.getSpinDensity(x, 1, 1, 1, 0), 0.0);
        EXPECT_NEAR(s1.getProbability(x, 1, 1, 1, 0), std::norm(s1.getAmplitude(x, 1, 1, 1, 1, 0)), 1e-15);
        const double up = std::norm(s2.getAmplitude(x, 1, 1, 1, 1, 0)),
                     down = std::norm(s2.getAmplitude(x, 1, 1, 2, 1, 0));
        EXPECT_NEAR(s2.getProbability(x, 1, 1, 1, 0), up + down, 1e-15);
        EXPECT_NEAR(s2.getSpinDensity(x, 1, 1, 1, 0), up - down, 1e-15);
    }

    const double E1 = s1.getEigenvalue(1, 0), E2 = s1.getEigenvalue(2, 0);
    const double k = 0.3;
    Array<double> E;
    Array<complex8> amplitudes;
    printed([&] { s1.eigenvaluesAtK(one->database(), one->structure(), {0, k, 0}, one->potential, E, 0); });
    const double rise = Units::hbar2_2m0 / 0.067 * k * k;
    EXPECT_NEAR(E(1) - E1, rise, 1e-10);
    EXPECT_NEAR(E(2) - E2, rise, 1e-10);
    EXPECT_EQ(s1.getEigenvalue(1, 0), E1);
    EXPECT_EQ(s1.getEigenvalue(2, 0), E2);
    printed([&] {
        s1.solveAtK(one->database(), one->structure(), {0, 0, 0}, one->potential, E, amplitudes, 0);
    });
    // State 1, component 1 opens the array; the phase of a state is not fixed.
    for (int x = 1; x <= 21; ++x)
        EXPECT_NEAR(std::abs(amplitudes[x - 1]), std::abs(s1.getAmplitude(x, 1, 1, 1, 1, 0)), 1e-10);
    E.undefine();
    amplitudes.undefine();
}
