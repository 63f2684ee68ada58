// Analytic test states for checking the optics: on a one-dimensional 8-band subgrid of length L, state q of
// a band is exp(i k_q x) with k_q = 2 pi q / L times the band's bulk spinor (s, hh, lh or so with its spin
// projection), of energy edge + hbar^2 (|k|^2 + k_q^2) / (2 m). Hole states take the first slots (split-off,
// light holes, heavy holes), electrons the following ones; within a band the quantum numbers run downwards
// through the slots, spin up before spin down.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "driver/fatal.hpp"
#include "numerics/units.hpp"
#include "physics/grid_neighbors.hpp"
#include "physics/optics/optics.hpp"
#include "physics/quantum_solver.hpp"

namespace semquill {

namespace {

// Kinds in the order of the slots' description; the settings keep them as E, LH, HH, SO.
enum Kind { ELECTRON, HEAVY, LIGHT, SPLIT_OFF };

struct Coefficient {
    int component;
    complex8 value;
};

// The nonzero components of the bulk spinor of kind and spin (0 up, 1 down) in the 8-band layout.
std::vector<Coefficient> spinor(Kind kind, int spin) {
    const double a = std::sqrt(0.5), b = std::sqrt(1.0 / 6.0), t = std::sqrt(2.0 / 3.0),
                 q = std::sqrt(1.0 / 3.0);
    const complex8 i(0, 1);
    switch (kind) {
    case ELECTRON:
        return {{spin == 0 ? 1 : 2, 1.0}};
    case HEAVY:
        return spin == 0 ? std::vector<Coefficient>{{3, -a}, {4, -i * a}}
                         : std::vector<Coefficient>{{6, a}, {7, -i * a}};
    case LIGHT:
        return spin == 0 ? std::vector<Coefficient>{{6, -b}, {7, -i * b}, {5, t}}
                         : std::vector<Coefficient>{{3, b}, {4, -i * b}, {8, t}};
    case SPLIT_OFF:
        return spin == 0 ? std::vector<Coefficient>{{6, q}, {7, i * q}, {5, q}}
                         : std::vector<Coefficient>{{3, q}, {4, -i * q}, {8, -q}};
    }
    return {};
}

} // namespace

void Optics::synthesizeTestStates(const QuantumSolver& solver, const double k[3], Array<double>& E,
                                  Array<complex8>& S) const {
    // Settings index: E 0, LH 1, HH 2, SO 3.
    static constexpr int SETTING[4] = {0, 2, 1, 3};
    auto up = [&](Kind kind) { return synthUp[SETTING[kind]]; };
    auto down = [&](Kind kind) { return synthDown[SETTING[kind]]; };
    auto both = [&](Kind kind) { return up(kind) + down(kind); };
    const int total = both(ELECTRON) + both(HEAVY) + both(LIGHT) + both(SPLIT_OFF);
    const Subgrid& g = *solver.subgrid;
    const int R = solver.componentCount;
    if (!S.hasData()) S.allocate(1, g.gridSize[0], 1, g.gridSize[1], 1, g.gridSize[2], 1, R, 1, total);
    if (!E.hasData()) E.allocate(1, total);
    if (R != 8 || g.nDim != 1) fatalMessage("Not implemented");
    std::fill(S.data(), S.data() + S.size(), complex8(0));

    const int n = g.gridSize[0];
    const double length = solver.coordinates(n, 1) - solver.coordinates(1, 1);
    const double k2 = k[0] * k[0] + k[1] * k[1] + k[2] * k[2];
    auto place = [&](Kind kind, int spin, int q, int slot, double edge, double mass) {
        const double kq = 2 * std::numbers::pi * q / length;
        E(slot) = edge + Units::hbar2_2m0 * (k2 + kq * kq) / mass;
        Array<complex8> psi;
        psi.pointsTo(S, slot);
        for (int x = 1; x <= n; ++x) {
            const double phase = kq * solver.coordinates(x, 1);
            const complex8 wave(std::cos(phase), std::sin(phase));
            for (const Coefficient& c : spinor(kind, spin))
                psi(x, 1, 1, c.component) = c.value * wave;
        }
        psi.undefine();
    };
    const struct {
        Kind kind;
        int base;
        double edge, mass;
    } bands[4] = {
        {ELECTRON, both(HEAVY) + both(LIGHT) + both(SPLIT_OFF), synthCbEdge, synthMassE},
        {HEAVY, both(LIGHT) + both(SPLIT_OFF), synthVbEdge, -synthMassHH},
        {LIGHT, both(SPLIT_OFF), synthVbEdge, -synthMassLH},
        {SPLIT_OFF, 0, synthVbEdge - synthDeltaSO, -synthMassSO},
    };
    for (const auto& band : bands) {
        const int U = up(band.kind), D = down(band.kind);
        if (U == 0 && D == 0) continue;
        if (U > 0 && D > 0 && U != D) fatalMessage("...");
        if (U == D) {
            for (int r = 0; r < U; ++r) {
                const int q = -(U / 2) + r;
                place(band.kind, 0, q, band.base + 2 * U - 2 * r - 1, band.edge, band.mass);
                place(band.kind, 1, q, band.base + 2 * U - 2 * r, band.edge, band.mass);
            }
        } else {
            const int N = U > 0 ? U : D;
            for (int r = 0; r < N; ++r)
                place(band.kind, U > 0 ? 0 : 1, -(N / 2) + r, band.base + N - r, band.edge, band.mass);
        }
    }
}

} // namespace semquill
