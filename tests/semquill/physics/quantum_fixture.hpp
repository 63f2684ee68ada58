// Quantum regions set up in-process from an input text, as a run does, with a test double in place of the
// concrete solvers: FakeSolver holds states of analytic energies E(n, k) and one eigenvector shape for all
// states, x(p)^2 = weight of point p (uniform by default), so that psi = b x is normalised. Everything the
// solver base does (its settings, names, k space, densities) runs unchanged on it.
#pragma once

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "density_fixture.hpp"
#include "input/quantum_in.hpp"
#include "physics/grid_neighbors.hpp"
#include "physics/quantum.hpp"
#include "physics/quantum_solver.hpp"

namespace sq_test {

using semquill::Array;
using semquill::complex8;
using semquill::KVector;

class FakeSolver : public semquill::QuantumSolver {
  public:
    using QuantumSolver::QuantumSolver;

    // Energy (eV) of state n (from 1) at wave vector k.
    std::function<double(int, const KVector&)> energy = [](int n, const KVector&) { return 0.05 * n; };
    // Number of states found at k index i; all of them when unset.
    std::function<int(int)> found;
    // x^2 per subgrid point in storage order, summing to 1; uniform when empty.
    std::vector<double> weights;
    int setups = 0, solves = 0, eigenvalueCalls = 0;
    std::vector<std::vector<double>> table;

    void setup(Array<double>& coordinates, Array<double>& boxVolumes, Array<double>& boxFactors,
               Array<double>& densityVolume, Array<double>& conductionEdge,
               Array<double>& valenceEdge) override {
        ++setups;
        viewRegionArrays(coordinates, boxVolumes, boxFactors, densityVolume, conductionEdge, valenceEdge);
        computeRotation();
        setupQuantumDos();
    }
    void assembleHamiltonian(const semquill::Database&, const semquill::Structure&, const KVector&) override {
    }
    void solveAtK(const semquill::Database&, const semquill::Structure&, const KVector&, const Array<double>&,
                  Array<double>&, Array<complex8>&, int) override {}
    void eigenvaluesAtK(const semquill::Database&, const semquill::Structure&, const KVector& k,
                        const Array<double>&, Array<double>& E, int) override {
        ++eigenvalueCalls;
        if (!E.ownsStorage()) {
            if (E.hasData()) E.undefine();
            E.allocate(1, std::max(numStates, 1));
        }
        for (int n = 1; n <= numStates; ++n)
            E(n) = energy(n, k);
    }
    void solve(const semquill::Database& database, const semquill::Structure& structure,
               const Array<double>& potential, int debugLevel, bool, int) override {
        ++solves;
        if (!kSpaceReady()) {
            determineSymmetry(database, structure, potential, debugLevel);
            setupKIntegration();
        }
        table.assign(kPoints.size(), {});
        nConverged.assign(kPoints.size(), 0);
        for (std::size_t i = 0; i < kPoints.size(); ++i) {
            for (int n = 1; n <= numStates; ++n)
                table[i].push_back(energy(n, kPoints[i]));
            nConverged[i] = found ? found(int(i)) : numStates;
        }
        calcStateDosWeights();
    }
    double getEigenvalue(int state, int k) const override {
        return table[std::size_t(k)][std::size_t(state - 1)];
    }
    complex8 getAmplitude(int x, int y, int z, int component, int, int) const override {
        if (component != 1) return 0;
        return boxFactors(x, y, z) * std::sqrt(weight(x, y, z));
    }
    double getProbability(int x, int y, int z, int state, int k) const override {
        double p = 0;
        for (int c = 1; c <= componentCount; ++c)
            p += std::norm(getAmplitude(x, y, z, c, state, k));
        return p;
    }
    double getSpinDensity(int x, int y, int z, int state, int k) const override {
        if (componentCount < 2) return 0;
        return std::norm(getAmplitude(x, y, z, 1, state, k)) - std::norm(getAmplitude(x, y, z, 2, state, k));
    }
    double weight(int x, int y, int z) const {
        const int* n = subgrid->gridSize;
        if (weights.empty()) return 1.0 / (n[0] * n[1] * n[2]);
        return weights[std::size_t((x - 1) + n[0] * ((y - 1) + n[1] * (z - 1)))];
    }
    using QuantumSolver::computeRotation;
};

class TestRegion : public semquill::QuantumRegion {
  public:
    using QuantumRegion::QuantumRegion;
    std::vector<semquill::SolverKind> kinds;
    std::function<void(FakeSolver&)> configure;
    // The concrete solvers of the region in place of the double.
    bool realSolvers = false;

    FakeSolver& solver(std::size_t i) { return static_cast<FakeSolver&>(*solvers.at(i)); }

  protected:
    std::unique_ptr<semquill::QuantumSolver> createSolver(semquill::SolverKind kind,
                                                          const semquill::QuantumModelIn& group, int valley,
                                                          bool spinResolved) override {
        kinds.push_back(kind);
        if (realSolvers) return QuantumRegion::createSolver(kind, group, valley, spinResolved);
        auto s = std::make_unique<FakeSolver>(global, &subgrid, strain, bandEdges, group, name, valley,
                                              spinResolved);
        if (configure) configure(*s);
        return s;
    }
};

// The device models of setupModels and the regions of its "quantum" section, a zero potential and quasi-Fermi
// levels of 0 eV on the simulation grid.
struct QuantumDevice {
    std::unique_ptr<DeviceModels> m;
    semquill::QuantumRegionList regions;
    Array<double> potential, electronFermi, holeFermi;
    test_support::stop_result result;

    ~QuantumDevice() noexcept(false) {
        regions.clear();
        for (Array<double>* a : {&potential, &electronFermi, &holeFermi})
            if (a->hasData()) a->undefine();
    }
    TestRegion& region(std::size_t i) { return static_cast<TestRegion&>(*regions.at(i)); }
    FakeSolver& solver(std::size_t r, std::size_t s) { return region(r).solver(s); }
    const semquill::Database& database() const { return shippedZincblende(); }
    const semquill::Structure& structure() const { return *m->d->structure; }
    semquill::Global& global() { return m->d->global; }
    // Solves every region as the driver does for the given selection and purpose.
    void solve(int selection = 3, int purpose = 0, int debugLevel = 0) {
        for (const auto& r : regions)
            r->solve(database(), structure(), potential, false, selection, debugLevel, purpose);
    }
};

// before runs on the set-up models ahead of the regions (to change Global, for example); configure on
// every solver right after its construction. With realSolvers the regions make their concrete solvers.
inline std::unique_ptr<QuantumDevice> setupQuantum(const std::string& text, bool spinResolved = false,
                                                   std::function<void(FakeSolver&)> configure = {},
                                                   std::function<void(DeviceModels&)> before = {},
                                                   bool realSolvers = false) {
    auto q = std::make_unique<QuantumDevice>();
    q->m = setupModels(text);
    q->result = q->m->result;
    if (q->result.stopped) return q;
    DeviceModels& m = *q->m;
    for (Array<double>* a : {&q->potential, &q->electronFermi, &q->holeFermi}) {
        a->allocate(m.d->global.pointRange);
        std::fill(a->data(), a->data() + a->size(), 0.0);
    }
    if (before) before(m);
    const auto precision = semquill::out::stream().precision(14);
    q->result = test_support::run_stopping([&] {
        for (const auto& group : m.d->input->quantum.regions) {
            auto region = std::make_unique<TestRegion>(&m.d->global, m.edges.get());
            region->configure = configure;
            region->realSolvers = realSolvers;
            TestRegion& r = *region;
            q->regions.push_back(std::move(region));
            r.setup(*group, m.d->grid, nullptr, m.contacts.get(), spinResolved);
        }
    });
    semquill::out::stream().precision(precision);
    return q;
}

// A 1D GaAs device of length nm with Gamma, HH and LH bands and the given quantum section contents; without
// contacts given, an ohmic contact in the first and in the last nanometre.
inline std::string gaasWell(int length, const std::string& quantum, const std::string& contacts = "",
                            const std::string& body = "") {
    if (contacts.empty()) {
        const std::string L = std::to_string(length), inner = std::to_string(length - 1);
        return gaasDevice(length,
                          "region { line { x = [0, 1] } contact { name = left } } region { line { x = [" +
                              inner + ", " + L + "] } contact { name = right } }",
                          "ohmic { name = left bias = 0 } ohmic { name = right bias = 0 }", "",
                          "quantum { " + quantum + " }\n");
    }
    return gaasDevice(length, body, contacts, "", "quantum { " + quantum + " }\n");
}

// A 2D GaAs square of 6 nm with ohmic contacts in two corner cells, for wires along z.
inline std::string gaasSquare(const std::string& quantum) {
    return "global { simulate2D { } crystal_zb { x_hkl = [0, 0, 1] y_hkl = [1, 0, 0] } temperature = 300 "
           "substrate { name = \"GaAs\" } }\n"
           "grid { xgrid { line { pos = 0 spacing = 1 } line { pos = 6 spacing = 1 } }\n"
           "       ygrid { line { pos = 0 spacing = 1 } line { pos = 6 spacing = 1 } } }\n"
           "structure { region { everywhere { } binary { name = \"GaAs\" } }\n"
           "  region { rectangle { x = [0, 1] y = [0, 1] } contact { name = a } }\n"
           "  region { rectangle { x = [5, 6] y = [5, 6] } contact { name = b } } }\n"
           "contacts { ohmic { name = a bias = 0 } ohmic { name = b bias = 0 } }\n"
           "classical { Gamma {} HH {} LH {} }\nquantum { " +
           quantum + " }\n";
}

// A 3D GaAs cube of 4 nm with an ohmic contact in one corner cell, for dots.
inline std::string gaasCube(const std::string& quantum) {
    return "global { simulate3D { } crystal_zb { x_hkl = [1, 0, 0] y_hkl = [0, 1, 0] } temperature = 300 "
           "substrate { name = \"GaAs\" } }\n"
           "grid { xgrid { line { pos = 0 spacing = 1 } line { pos = 4 spacing = 1 } }\n"
           "       ygrid { line { pos = 0 spacing = 1 } line { pos = 4 spacing = 1 } }\n"
           "       zgrid { line { pos = 0 spacing = 1 } line { pos = 4 spacing = 1 } } }\n"
           "structure { region { everywhere { } binary { name = \"GaAs\" } }\n"
           "  region { cuboid { x = [0, 1] y = [0, 1] z = [0, 1] } contact { name = o } } }\n"
           "contacts { ohmic { name = o bias = 0 } }\nclassical { Gamma {} HH {} LH {} }\nquantum { " +
           quantum + " }\n";
}

} // namespace sq_test
