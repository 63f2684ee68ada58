/*
 * Evaluates the probability density of one stored quantum state on the simulation grid and reduces
 * it to its norm, centre and spread in a box. The state_index selects the wave function, which psi
 * reads from quantum_solutions; grid points outside the state's quantum region count as zero
 * density. mapquregionboundaries turns coordinate limits into node indices of the form
 * calc_ef_moments takes, and that routine samples the density through get_data at the corners of
 * each cell. get_density instead writes the weighted density for the whole grid.
 */
#include "CBR/cbr_moments.hpp"

#include "common/stop.hpp"
#include "electronic_structure/setup_and_storage_of_data/quantum_state_store.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/structure_functions.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace sq3::calc_cbr_states_mod {

namespace {

namespace g = gitter;
namespace qs = quantum_solutions;

// Whichever array is allocated tells how the state is stored. A real state keeps its sign and a
// complex one gives its modulus; the callers square the value, so neither sign nor phase matters.
// Carriers count from 1, hence the shift.
double psi(const state_index& s, int p) {
    const auto& sol = at1(at1(qs::sgchargev.at(static_cast<std::size_t>(s.carrier - 1)).qcv, s.qc).sgv, s.sg);
    if (sol.psi_realm.allocated()) return sol.psi_realm(p, s.a, s.b, s.c);
    return std::abs(sol.psi_complexm(p, s.a, s.b, s.c));
}

// The first node from below at or above lo (the last node if none) and the
// last from above at or below hi (1 if none).
std::pair<int, int> nodes(const array1<double>& x, int n, double lo, double hi) {
    // With nodes at 0, 1, 2, 3, the limits 0.5 and 2.5 give nodes 2 and 3. Limits between two
    // neighbouring nodes, such as 1.2 and 1.8, give 3 and 2: first above last marks an interval
    // without nodes.
    int first = n, last = 1;
    for (int i = 1; i <= n; ++i)
        if (x(i) >= lo) {
            first = i;
            break;
        }
    for (int i = n; i >= 1; --i)
        if (x(i) <= hi) {
            last = i;
            break;
        }
    return {first, last};
}

} // namespace

void get_density(std::optional<std::span<double>> rho, double w, const state_index& s) {
    if (!rho) stop("Error in get_density: ParticleDensityV not associated!");
    if (static_cast<int>(rho->size()) != g::lengvecv)
        stop("Error in get_density: ParticleDensityV wrong size!");
    // Points outside the region are skipped below, so they must be zero beforehand.
    std::fill(rho->begin(), rho->end(), 0.0);
    for (int u = 1; u <= g::lengvecv; ++u) {
        const auto [q, p] = structure_functions::get_numqc_iqc_from_adr(u);
        if (q == s.qc && p > 0 && p <= g::dim_qrv(s.qc)) {
            const double v = psi(s, p);
            at1(*rho, u) = w * v * v;
        }
    }
}

double get_data(int i, int j, int k, const state_index& s) {
    const auto [q, p] = structure_functions::get_numqc_iqc_from_ijk_phys(i, j, k);
    if (q != s.qc || p <= 0) return 0.0;
    const double v = psi(s, p);
    return v * v;
}

// Integrates by the trapezoidal rule: in each cell the mean of the eight corner values times the
// volume. The node limits are inclusive, and cells run from x1 to x2 - 1 because each one reads
// its upper neighbour.
moments calc_ef_moments(const state_index& s, int x1, int x2, int y1, int y2, int z1, int z2) {
    if (x2 <= x1 || y2 <= y1 || z2 <= z1)
        stop("Error calc_ef_moments: The box x = " + std::to_string(x1) + " .. " + std::to_string(x2) +
             ", y = " + std::to_string(y1) + " .. " + std::to_string(y2) + ", z = " + std::to_string(z1) +
             " .. " + std::to_string(z2) + " (grid nodes) holds no cell.");
    const auto& x = g::xgridv_nm;
    const auto& y = g::ygridv_nm;
    const auto& z = g::zgridv_nm;
    moments r;
    std::array<double, 3> second{};
    for (int k = z1; k < z2; ++k)
        for (int j = y1; j < y2; ++j)
            for (int i = x1; i < x2; ++i) {
                const double vol = (x(i + 1) - x(i)) * (y(j + 1) - y(j)) * (z(k + 1) - z(k));
                // rho at corner (i + di, j + dj, k + dk).
                double c[2][2][2];
                for (int dk = 0; dk < 2; ++dk)
                    for (int dj = 0; dj < 2; ++dj)
                        for (int di = 0; di < 2; ++di)
                            c[di][dj][dk] = get_data(i + di, j + dj, k + dk, s);
                double total = 0.0;
                // Sums the four corners on the low and high side of each axis, since the position
                // along an axis has just two values in a cell.
                std::array<std::array<double, 2>, 3> face{}; // face[axis][low/high]
                for (int a = 0; a < 2; ++a)
                    for (int b = 0; b < 2; ++b)
                        for (int e = 0; e < 2; ++e) {
                            total += c[a][b][e];
                            face[0][static_cast<std::size_t>(a)] += c[a][b][e];
                            face[1][static_cast<std::size_t>(b)] += c[a][b][e];
                            face[2][static_cast<std::size_t>(e)] += c[a][b][e];
                        }
                r.norm += vol * total / 8.0;
                const double lo[3] = {x(i), y(j), z(k)}, hi[3] = {x(i + 1), y(j + 1), z(k + 1)};
                for (std::size_t d = 0; d < 3; ++d) {
                    // For a cell from 1 to 2 with unit volume and density 1 at all corners, the
                    // centre gets (1*4 + 2*4)/8 = 1.5 and the second moment (1*4 + 4*4)/8 = 2.5.
                    r.centre[d] += vol * (lo[d] * face[d][0] + hi[d] * face[d][1]) / 8.0;
                    second[d] += vol * (lo[d] * lo[d] * face[d][0] + hi[d] * hi[d] * face[d][1]) / 8.0;
                }
            }
    // Happens when the box misses the state; the divisions below need a positive norm.
    if (r.norm <= 0.0)
        stop("Error calc_ef_moments: The state has zero norm in the box x = " + std::to_string(x1) + " .. " +
             std::to_string(x2) + ", y = " + std::to_string(y1) + " .. " + std::to_string(y2) +
             ", z = " + std::to_string(z1) + " .. " + std::to_string(z2) + " (grid nodes).");
    for (std::size_t d = 0; d < 3; ++d) {
        r.centre[d] /= r.norm;
        // The variance is the second moment minus the squared centre, 2.5 - 2.25 in the cell
        // above, so a spread of 0.5. Rounding can push it slightly below zero, and the clamp keeps
        // the root real.
        r.spread[d] = std::sqrt(std::max(second[d] / r.norm - r.centre[d] * r.centre[d], 0.0));
    }
    return r;
}

// Limits are in the unit of xgridv, not in nm. An axis may come back with first not below last,
// which calc_ef_moments rejects as a box without cells.
node_box mapquregionboundaries(double xmin, double xmax, double ymin, double ymax, double zmin, double zmax) {
    const auto [ix1, ix2] = nodes(g::xgridv, g::n_1, xmin, xmax);
    const auto [iy1, iy2] = nodes(g::ygridv, g::n_2, ymin, ymax);
    const auto [iz1, iz2] = nodes(g::zgridv, g::n_3, zmin, zmax);
    return {ix1, ix2, iy1, iy2, iz1, iz2};
}

} // namespace sq3::calc_cbr_states_mod
