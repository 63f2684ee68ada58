// The quantum solver base on the test double of the concrete solvers: the band group's properties and
// settings, state counts and explicit spin, the band lookup, the classification of states into electron- and
// hole-like, the wave-function readers and the density-of-states weights.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "physics/quantum.hpp"
#include "quantum_fixture.hpp"

using namespace semquill;
using sq_test::FakeSolver;
using sq_test::gaasWell;
using sq_test::setupQuantum;

namespace {

// One region "qw" over the 20 nm device with the given band group; kp groups get a k space so that the
// region may compute density.
std::unique_ptr<sq_test::QuantumDevice> solverOf(const std::string& group, bool spinResolved = false) {
    return setupQuantum(gaasWell(20, "region { name = qw x = [2, 18] " + group + " }"), spinResolved);
}

} // namespace

TEST(QuantumSolver, BandGroupProperties) {
    const std::string k = " k_integration { num_points = 2 } ";
    const struct {
        std::string group;
        bool spinResolved;
        const char* name;
        int carrier, type, components, degeneracy, states, electrons, holes;
        bool isotropic;
        double accuracy;
    } cases[] = {
        {"Gamma { num_ev = 4 }", false, "qw_gamma", 0, 1, 1, 2, 4, 4, 0, true, 1e-10},
        {"Gamma { num_ev = 4 }", true, "qw_gamma", 0, 1, 2, 1, 4, 4, 0, true, 1e-10},
        {"HH { num_ev = 3 num_electrons = 5 }", false, "qw_hh", 1, 8, 1, 2, 3, 0, 3, true, 1e-10},
        {"kp_8band { num_electrons = 4 num_holes = 8 num_ev = 20" + k + "}", false, "qw_kp8", -1, 57, 8, 1,
         12, 4, 8, false, 1e-7},
        {"kp_8band { num_electrons = 4 num_holes = 8" + k + "}", true, "qw_kp8", -1, 57, 8, 1, 12, 4, 8,
         false, 1e-7},
        {"kp_6band { num_ev = 10" + k + "}", false, "qw_kp6", 1, 56, 6, 1, 10, 0, 10, false, 1e-10},
        // 17 points: two electron states per point.
        {"kp_8band { num_holes = 2 full_band_density = yes" + k + "}", false, "qw_kp8", -1, 57, 8, 1,
         2 * 17 + 2, 2 * 17, 2, false, 1e-7},
    };
    for (const auto& c : cases) {
        auto q = solverOf(c.group, c.spinResolved);
        ASSERT_FALSE(q->result.stopped) << c.group << q->result.out;
        const FakeSolver& s = q->solver(0, 0);
        EXPECT_EQ(s.name, c.name) << c.group;
        EXPECT_EQ(s.carrierKind, c.carrier) << c.group;
        EXPECT_EQ(s.bandType, c.type) << c.group;
        EXPECT_EQ(s.componentCount, c.components) << c.group;
        EXPECT_EQ(s.degeneracy, c.degeneracy) << c.group;
        EXPECT_EQ(s.numStates, c.states) << c.group;
        EXPECT_EQ(s.numElectronStates, c.electrons) << c.group;
        EXPECT_EQ(s.numHoleStates, c.holes) << c.group;
        EXPECT_EQ(s.isotropic, c.isotropic) << c.group;
        EXPECT_EQ(s.spinDegenerate, c.components == s.bandCount && c.type < 56) << c.group;
        EXPECT_EQ(s.accuracy, c.accuracy) << c.group;
        EXPECT_EQ(s.band != nullptr, c.type < 56) << c.group;
    }
    // The settings of the group as given, and those of its sub-groups.
    auto q =
        solverOf("LH { num_ev = 2 cutoff = 0.2 abs_shift = 0.05 iterations = 40 lapack { } "
                 "linear_solver { rel_accuracy = 1e-6 } shift_min_CB = 0.01 k_integration { num_points = 5 "
                 "num_subpoints = 3 max_symmetry = C2 relative_size = 0.5 } }");
    ASSERT_FALSE(q->result.stopped) << q->result.out;
    const FakeSolver& s = q->solver(0, 0);
    EXPECT_DOUBLE_EQ(s.cutoff, 0.2);
    EXPECT_TRUE(s.absShiftGiven);
    EXPECT_FALSE(s.absCutoffGiven);
    EXPECT_DOUBLE_EQ(s.absShift, 0.05);
    EXPECT_EQ(s.iterations, 40);
    EXPECT_EQ(s.eigenMethod, 1);
    EXPECT_EQ(s.linearRelAccuracy, 1e-6);
    EXPECT_DOUBLE_EQ(s.shiftMinCB, 0.01);
    EXPECT_EQ(s.kCount, 5);
    EXPECT_EQ(s.subpoints, 3);
    EXPECT_EQ(s.maxSymmetry, 2);
    EXPECT_EQ(s.relativeSize, 0.5);
    EXPECT_DOUBLE_EQ(s.beta, 1 / (Units::kB * 300));
}

// The groups "lapack" and "arpack_inv" choose how an 8-band solver solves its electrons and holes
// together; a band of one kind of carrier takes no part of them, and the run says so once per group given,
// naming the method's group and the band's, each with its line. Before, nothing was said.
TEST(QuantumSolver, MethodGroupsThatABandOfOneCarrierTakesNoPartOfAreWarnedOf) {
    const std::string k = " k_integration { num_points = 2 } ";
    const struct {
        std::string group;
        std::vector<std::string> warned; // the band's group and the method groups warned of
    } cases[] = {
        {"Gamma { num_ev = 2 lapack { } }", {"Gamma/lapack"}},
        {"HH { num_ev = 2 arpack_inv { } }", {"HH/arpack_inv"}},
        {"LH { num_ev = 2 lapack { } arpack_inv { } }", {"LH/lapack", "LH/arpack_inv"}},
        {"kp_6band { num_ev = 2 lapack { }" + k + "}", {"kp_6band/lapack"}},
        {"kp_8band { num_electrons = 2 num_holes = 2 lapack { }" + k + "}", {}},
        {"Gamma { num_ev = 2 }", {}},
    };
    for (const auto& c : cases) {
        auto q = solverOf(c.group);
        ASSERT_FALSE(q->result.stopped) << c.group << q->result.out;
        // What the input and the set-up printed.
        const std::string out = q->m->d->result.out + q->m->result.out + q->result.out;
        std::size_t warnings = 0;
        for (auto at = out.find("WARNING: The group"); at != std::string::npos;
             at = out.find("WARNING: The group", at + 1))
            ++warnings;
        EXPECT_EQ(warnings, c.warned.size()) << c.group << "\n" << out;
        for (const std::string& method : c.warned) {
            const std::string band = method.substr(0, method.find('/'));
            EXPECT_NE(out.find("WARNING: The group 'quantum/region/" + method + "' in "), std::string::npos)
                << c.group << "\n"
                << out;
            EXPECT_NE(
                out.find(", line 7 chooses the eigensolver of the electrons and holes of an 8-band solver; "
                         "the group 'quantum/region/" +
                         band + "' in "),
                std::string::npos)
                << c.group << "\n"
                << out;
        }
        if (!c.warned.empty()) {
            EXPECT_NE(out.find(", line 7 solves one kind of carrier and takes no part of it.\n"),
                      std::string::npos)
                << out;
        }
    }
}

// A single band needs its band among the bands of the "classical" section.
TEST(QuantumSolver, BandMissingFromTheBandEdges) {
    std::string text = gaasWell(20, "region { name = qw x = [2, 18] SO { num_ev = 1 } }");
    auto q = setupQuantum(text);
    ASSERT_TRUE(q->result.stopped);
    const std::string& stop = q->result.text;
    EXPECT_EQ(stop.substr(0, stop.find("\nThe group")),
              "\nERROR: Band structure incompatible with quantum solver (QuantumSolver::QuantumSolver)!");
    EXPECT_NE(stop.find("\nThe group 'quantum/region/SO' in "), std::string::npos) << stop;
    EXPECT_NE(stop.find(", line 7 solves a band that the section 'classical' does not give.\n"),
              std::string::npos)
        << stop;
}

// Two-carrier solvers sort their states by the region's band-edge extremes; single-carrier solvers by their
// carrier. Without a gap the shifts widen the hole- and electron-like ranges; with full_band_density every
// state is hole-like.
TEST(QuantumSolver, StateClassification) {
    const std::string k = " k_integration { num_points = 1 } ";
    const struct {
        std::string group;
        double Ec, Ev, E;
        int sign;
    } cases[] = {
        {"Gamma { num_ev = 1 }", 1, 0, -5, -1},
        {"HH { num_ev = 1 }", 1, 0, 5, 1},
        {"kp_8band { num_electrons = 1" + k + "}", 1, 0, 1.5, -1},
        {"kp_8band { num_electrons = 1" + k + "}", 1, 0, 0.5, 1},
        {"kp_8band { num_electrons = 1" + k + "}", 1, 0, -0.5, 1},
        {"kp_8band { num_electrons = 1" + k + "}", 0, 1, 0.5, 0},
        {"kp_8band { num_electrons = 1" + k + "}", 0, 1, -0.2, 1},
        {"kp_8band { num_electrons = 1" + k + "}", 0, 1, 1.5, -1},
        {"kp_8band { num_electrons = 1 shift_min_CB = 0.6" + k + "}", 0, 1, 0.5, 1},
        {"kp_8band { num_electrons = 1 shift_max_VB = -0.6" + k + "}", 0, 1, 0.5, -1},
        // With a gap the shifts do not apply.
        {"kp_8band { num_electrons = 1 shift_min_CB = 0.6" + k + "}", 1, 0, 1.3, -1},
        {"kp_8band { num_electrons = 1 full_band_density = yes" + k + "}", 1, 0, 3, 1},
    };
    for (const auto& c : cases) {
        auto q = solverOf(c.group);
        ASSERT_FALSE(q->result.stopped) << c.group << q->result.out;
        FakeSolver& s = q->solver(0, 0);
        s.energy = [&](int, const KVector&) { return c.E; };
        s.solve(q->database(), q->structure(), q->potential, 0, false, 0);
        s.setEnergyOffsets(c.Ec, c.Ev);
        s.selectState(1);
        EXPECT_EQ(s.stateSign, c.sign) << c.group << " Ec " << c.Ec << " Ev " << c.Ev << " E " << c.E;
        EXPECT_EQ(s.stateEnergy, c.E);
        EXPECT_EQ(s.currentState, 1);
        // stateDensity applies the same rule to given states, whatever the carrier kind; a state of sign 0
        // is occupied by neither carrier.
        if (s.carrierKind == -1) {
            Array<double> values(1, 1), fermi(s.subgrid->pointRange);
            Array<complex8> vectors;
            vectors.allocate(s.subgrid->pointRange, 1, s.componentCount, 1, 1);
            std::fill(vectors.data(), vectors.data() + vectors.size(), complex8(0, 0));
            std::fill(fermi.data(), fermi.data() + fermi.size(), c.E - 100 * c.sign);
            values(1) = c.E;
            const int n = s.subgrid->pointRange.size();
            for (int p = 0; p < n; ++p)
                vectors[p] = s.boxFactors[p] / std::sqrt(double(n));
            // Far on the occupied side of the level: the whole state, sum of |psi|^2 / b^2 = 1.
            EXPECT_NEAR(s.stateDensity(values, vectors, 1, fermi, fermi), c.sign == 0 ? 0.0 : 1.0, 1e-12)
                << c.group;
            values.undefine();
            fermi.undefine();
            vectors.undefine();
        }
    }
}

// The readers over the subgrid: the wave function at every point and component, the probability density of
// the selected probability function, and the refusal of an unknown one.
TEST(QuantumSolver, WavefunctionReaders) {
    auto q = solverOf("Gamma { num_ev = 2 }", true);
    ASSERT_FALSE(q->result.stopped) << q->result.out;
    FakeSolver& s = q->solver(0, 0);
    const int n = s.subgrid->pointRange.size();
    for (int p = 0; p < n; ++p)
        s.weights.push_back(2.0 * (p + 1) / (n * (n + 1.0)));
    s.solve(q->database(), q->structure(), q->potential, 0, false, 0);
    Array<complex8> psi;
    psi.allocate(s.subgrid->pointRange, 1, 2);
    s.getWavefunction(psi, 2, 0);
    Array<double> density(s.subgrid->pointRange), spin(s.subgrid->pointRange);
    s.setProbabilityFunction(0);
    s.getProbabilityDensity(density, 2, 0);
    s.setProbabilityFunction(1);
    s.getProbabilityDensity(spin, 2, 0);
    double norm = 0;
    for (int x = 1; x <= n; ++x) {
        EXPECT_EQ(psi(x, 1, 1, 1), s.getAmplitude(x, 1, 1, 1, 2, 0));
        EXPECT_EQ(psi(x, 1, 1, 2), complex8(0, 0));
        EXPECT_DOUBLE_EQ(density(x, 1, 1), std::norm(psi(x, 1, 1, 1)));
        EXPECT_DOUBLE_EQ(spin(x, 1, 1), density(x, 1, 1));
        norm += density(x, 1, 1) / std::pow(s.boxFactors(x, 1, 1), 2);
    }
    EXPECT_NEAR(norm, 1, 1e-13);
    const auto r = test_support::run_stopping([&] { s.setProbabilityFunction(2); });
    EXPECT_EQ(r.text, "\nERROR: Unknown probability function (QuantumSolver::setProbabilityFunction)!\n");
    psi.undefine();
    density.undefine();
    spin.undefine();
}

// The density-of-states weight of a state is its probability over the quantum density of states: for the
// uniform GaAs well and any state, the density of states itself. Only single-band solvers with one k point
// in a well or wire have one.
TEST(QuantumSolver, DensityOfStatesWeights) {
    auto q = solverOf("Gamma { num_ev = 3 } kp_8band { num_electrons = 1 k_integration { num_points = 1 } }");
    ASSERT_FALSE(q->result.stopped) << q->result.out;
    FakeSolver& s = q->solver(0, 0);
    const int n = s.subgrid->pointRange.size();
    for (int p = 0; p < n; ++p)
        s.weights.push_back(std::pow(std::sin((p + 1) * 3.14159 / (n + 1)), 2));
    double sum = 0;
    for (double w : s.weights)
        sum += w;
    for (double& w : s.weights)
        w /= sum;
    s.found = [](int) { return 2; };
    s.solve(q->database(), q->structure(), q->potential, 0, false, 0);
    ASSERT_TRUE(s.quantumDos.hasData());
    EXPECT_NEAR(s.stateDosWeight(1), s.quantumDos(1, 1, 1), 1e-12 * s.quantumDos(1, 1, 1));
    EXPECT_NEAR(s.stateDosWeight(2), s.quantumDos(1, 1, 1), 1e-12 * s.quantumDos(1, 1, 1));
    // The third state was not found.
    EXPECT_EQ(s.stateDosWeight(3), 0);
    FakeSolver& kp = q->solver(0, 1);
    kp.solve(q->database(), q->structure(), q->potential, 0, false, 0);
    EXPECT_FALSE(kp.quantumDos.hasData());
    EXPECT_EQ(kp.stateDosWeight(1), 0);
}
