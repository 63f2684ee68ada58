/*
 * Converts between wave vector, energy and velocity on a tabulated subband dispersion. Both
 * forward conversions locate the grid cell of |k| and blend its four nodes with the same weights.
 * The inverse has no formula: it draws random points in cells whose corner energies enclose the
 * target, tests them with the forward energy conversion and picks one of the best points found. It
 * advances the shared random generator by a number of draws that depends on the energy, so results
 * depend on the order of calls and need a seeded generator.
 */
#include "MonteCarlo/momen_energy.hpp"

#include "MonteCarlo/mod_random.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "output/control_output.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace sq3::mod_momen_to_energy {

namespace {

// The cell of |k| and the bilinear weights and offsets of its four nodes.
struct cell {
    int i, j;
    double dx0, dx1, dy0, dy1;
    double wx0, wx1, wy0, wy1;
};

// For kx = 2.25 d this gives i = 2, dx0 = 0.25 d, dx1 = -0.75 d and the weights 0.75 and 0.25. The
// two weights of an axis add up to 1, so constant data are reproduced.
cell cell_of(double kx, double ky, double d) {
    const double ax = std::abs(kx), ay = std::abs(ky);
    cell c{};
    c.i = static_cast<int>(ax / d);
    c.j = static_cast<int>(ay / d);
    c.dx0 = ax - d * c.i;
    c.dx1 = ax - d * (c.i + 1);
    c.dy0 = ay - d * c.j;
    c.dy1 = ay - d * (c.j + 1);
    c.wx0 = 1.0 - std::abs(c.dx0) / d;
    c.wx1 = 1.0 - std::abs(c.dx1) / d;
    c.wy0 = 1.0 - std::abs(c.dy0) / d;
    c.wy1 = 1.0 - std::abs(c.dy1) / d;
    return c;
}

double sign_of(double k) {
    return k > 0.0 ? 1.0 : (k < 0.0 ? -1.0 : 0.0);
}

} // namespace

double momen_to_energy(int iband, int num_kx, double kx, double ky, double deltak,
                       const array3<double>& energy_km, const array4<double>& velocity_km) {
    const cell c = cell_of(kx, ky, deltak);
    // Cells count from 0, nodes from 1. Limiting the lower node keeps the upper one within num_kx:
    // with num_kx = 5, cell 6 reads nodes 4 and 5.
    const int ix0 = std::min(c.i + 1, num_kx - 1), iy0 = std::min(c.j + 1, num_kx - 1);
    const int ix1 = ix0 + 1, iy1 = iy0 + 1;
    const auto first_order = [&](int ix, int iy, double dx, double dy) {
        // Extrapolates from the node along its gradient; component 1 of the table is the kx
        // derivative, component 2 the ky derivative.
        return energy_km(iband, ix, iy) + dx * velocity_km(1, iband, ix, iy) +
               dy * velocity_km(2, iband, ix, iy);
    };
    return c.wx0 * c.wy0 * first_order(ix0, iy0, c.dx0, c.dy0) +
           c.wx1 * c.wy0 * first_order(ix1, iy0, c.dx1, c.dy0) +
           c.wx1 * c.wy1 * first_order(ix1, iy1, c.dx1, c.dy1) +
           c.wx0 * c.wy1 * first_order(ix0, iy1, c.dx0, c.dy1);
}

velocity momen_to_velocity(int iband, double kx, double ky, double deltak,
                           const array4<double>& velocity_km) {
    const cell c = cell_of(kx, ky, deltak);
    const int ix0 = c.i + 1, ix1 = c.i + 2, iy0 = c.j + 1, iy1 = c.j + 2;
    double g[2];
    for (int comp = 1; comp <= 2; ++comp)
        g[comp - 1] = c.wx0 * c.wy0 * velocity_km(comp, iband, ix0, iy0) +
                      c.wx1 * c.wy0 * velocity_km(comp, iband, ix1, iy0) +
                      c.wx1 * c.wy1 * velocity_km(comp, iband, ix1, iy1) +
                      c.wx0 * c.wy1 * velocity_km(comp, iband, ix0, iy1);
    // The table covers positive kx and ky only; an energy even in k has an odd derivative, hence
    // the sign factors below. The factor e0 converts eV to J.
    const double scale = -mod_input_scaling::e0 / mod_physical_constants::reduced_planck_constant;
    return {scale * g[0] * sign_of(kx), scale * g[1] * sign_of(ky)};
}

} // namespace sq3::mod_momen_to_energy

namespace sq3::mod_energy_to_momen {

namespace {

constexpr int max_candidates = 100;
constexpr int max_trials = 1000;

[[noreturn]] void no_dos(int subband, int iener, int dos_points, const array2<double>& dos_m, double energy,
                         double energy_zero) {
    out::print({"Error energy_to_momen: DOS_M(subband,iener) <= 0d0."});
    out::print({"No DOS found for scattering in subband = ", subband});
    out::print({"iener                  = ", iener});
    out::print({"DOS_M(subband,iener)   = ", dos_m(subband, iener)});
    out::print({"particle_energy        = ", energy, " [eV]"});
    out::print({"energy_kM(subband,1,1) = ", energy_zero, " [eV]"});
    out::line("");
    out::print({"iener         DOS_M(subband, iener)"});
    const std::string dashes(46, '-');
    const auto rows = [&](int from, int to) {
        for (int n = std::max(from, 1); n <= std::min(to, dos_points); ++n)
            out::print({n, dos_m(subband, n)});
    };
    out::print({dashes});
    rows(iener - 20, iener - 1);
    out::print({dashes});
    rows(iener, iener);
    out::print({dashes});
    rows(iener + 1, iener + 20);
    stop();
}

} // namespace

wave_vector energy_to_momen(int subband, int num_kx, int num_ky, double& particle_energy, double deltak,
                            int dos_points, const array2<double>& dos_m, const array2<double>& sgdos_m,
                            const array3<double>& energy_km, const array4<double>& velocity_km) {
    using mod_momen_to_energy::momen_to_energy;
    using mod_random::drandom;

    const double maximum = control_output::dos_energymaximum;
    if (particle_energy > maximum) {
        out::print({"Warning energy_to_momen: particle_energy > DOS_EnergyMaximum !"});
        out::print({"Increase DOS_EnergyMaximum ('DOS-Emin-Emax = ... ...')!"});
        particle_energy = maximum - 0.01;
    }
    const double e = particle_energy;

    // The DOS grid point at or below the energy; an energy below the grid
    // (or a grid whose second energy is 0) starts at its first point.
    const double spacing = sgdos_m(1, 2);
    int iener = 1;
    if (spacing > 0.0) {
        // Takes the grid energies as multiples of the spacing from 0: 0.0123 eV at a spacing of
        // 0.005 eV gives floor(2.46) + 1 = 3, the point at 0.010 eV. The range is tested as a
        // double, before a large quotient could overflow the int.
        const double start = std::floor(e / spacing) + 1.0;
        iener = start < 1.0 ? 1 : (start > dos_points ? dos_points : static_cast<int>(start));
    }
    // Steps up over at most ten empty points, since an energy may lie just below the first states;
    // at the last grid point it stays put.
    for (int step = 0; step < 10 && dos_m(subband, iener) == 0.0; ++step)
        iener = std::min(iener + 1, dos_points);
    if (!(dos_m(subband, iener) > 0.0))
        no_dos(subband, iener, dos_points, dos_m, e, energy_km(subband, 1, 1));

    std::array<double, max_candidates> candidate_kxv{}, candidate_kyv{};
    int n = 0;
    // Each row adds at most one candidate, so testing n here is enough to keep the arrays in
    // bounds.
    for (int iy = 0; iy <= num_ky - 2 && n < max_candidates; ++iy)
        for (int ix = 0; ix <= num_kx - 2; ++ix) {
            const double e00 = energy_km(subband, ix + 1, iy + 1), e10 = energy_km(subband, ix + 2, iy + 1),
                         e01 = energy_km(subband, ix + 1, iy + 2), e11 = energy_km(subband, ix + 2, iy + 2);
            const double low = std::min({e00, e10, e01, e11}), high = std::max({e00, e10, e01, e11});
            if (!(low < e && high > e)) continue;
            double best = 10.0, bx = 0.0, by = 0.0;
            // Ends at a miss below 1 meV, or after 1000 trials and 2000 draws. A best miss above
            // 10 meV is reported, but the point is still kept as a candidate.
            for (int trial = 0; trial < max_trials && !(best < 0.001); ++trial) {
                const double r1 = drandom();
                const double r2 = drandom();
                const double kx = (ix + r1) * deltak, ky = (iy + r2) * deltak;
                const double miss =
                    std::abs(momen_to_energy(subband, num_kx, kx, ky, deltak, energy_km, velocity_km) - e);
                if (miss < best) {
                    best = miss;
                    bx = kx;
                    by = ky;
                }
            }
            if (best > 0.01) out::print({"deltae > 0.01 [eV] in energy_to_momen.", best, " [eV]"});
            candidate_kxv[static_cast<std::size_t>(n)] = bx;
            candidate_kyv[static_cast<std::size_t>(n)] = by;
            ++n;
            break; // only the first bracketing cell of a row
        }

    // The choice always consumes three draws.
    const double r = drandom();
    // The two values are discarded, yet the calls advance the generator; removing them would shift
    // the later numbers of a seeded run. They come before the test of n, so both exits consume
    // them.
    drandom();
    drandom();
    if (n == 0) {
        // No cell brackets the energy: the node nearest to it.
        int bi = 1, bj = 1;
        double best = std::abs(energy_km(subband, 1, 1) - e);
        for (int j = 1; j <= num_ky; ++j)
            for (int i = 1; i <= num_kx; ++i) {
                const double miss = std::abs(energy_km(subband, i, j) - e);
                if (miss < best) {
                    best = miss;
                    bi = i;
                    bj = j;
                }
            }
        return {(bi - 1) * deltak, (bj - 1) * deltak};
    }
    // With n = 4, r = 0.6 gives index 2. As r stays below 1, the minimum only guards the last
    // index against rounding.
    const int pick = std::min(static_cast<int>(r * n), n - 1);
    return {candidate_kxv[static_cast<std::size_t>(pick)], candidate_kyv[static_cast<std::size_t>(pick)]};
}

} // namespace sq3::mod_energy_to_momen
