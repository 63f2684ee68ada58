/*
 * Computes the upper energy of a pass, spaces a grid by a weighting, shares density among spots,
 * and moves four-index arrays from old energy grids to new ones. The two grid_mapper overloads
 * only describe their storage as a block_array; map_blocks does the work for both. Grid sizes come
 * from numerical_constants, so the spans passed in must have at least those lengths. The density
 * comes from the global greenlt4, which must still belong to the grids handed to
 * find_spot_weight2. Indices count from 1 throughout.
 */
#include "green/negf_grid_routines.hpp"

#include "common/memorymanagement.hpp"
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "green/drift_momentum.hpp"
#include "green/global_variables.hpp"
#include "green/numerical_constants.hpp"
#include "green/occupation_functions.hpp"
#include "green/physical_constants.hpp"
#include "store_data/physical_data.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace sq3::subroutines {

namespace {

namespace gv = global_variables;
namespace nc = numerical_constants;
namespace pc = physical_constants;
using complex8 = std::complex<double>;

// A four-index array seen as blocks of the two spatial indices: block (j, i)
// holds all (z, z') of in-plane point j and total-energy point i.
struct block_array {
    std::span<complex8> data;
    std::int64_t dim1, dim2, dim3, dim4;

    // Blocks lie one after another with j running faster than i. With dim3 = 3, block (2, 2)
    // starts after (2 - 1) * 3 + (2 - 1) = 4 whole blocks. The storage is passed as d rather than
    // taken from data, so the same arithmetic serves the array and its temporary copy.
    std::span<complex8> block(std::span<complex8> d, int j, int i) const {
        const auto b = static_cast<std::size_t>(dim1 * dim2);
        const auto at = (static_cast<std::size_t>(i - 1) * static_cast<std::size_t>(dim3) +
                         static_cast<std::size_t>(j - 1)) *
                        b;
        return d.subspan(at, b);
    }
};

void size_lines(const block_array& a, std::int64_t product) {
    out::print({"Allocate functionT4_temp: no. of matrix elements = dim1 * dim2 * dim3 * dim4 ="});
    out::print({"     = ", a.dim1, " * ", a.dim2, " * ", a.dim3, " * ", a.dim4, " = "});
    out::print({"     = ", product});
}

// Works on whole (z, z') blocks and does not interpolate: a new point receives an unchanged old
// block, so several new points may share one source.
void map_blocks(std::span<const double> old_ez, std::span<const double> old_e, std::span<const double> ez,
                std::span<const double> e, const block_array& a) {
    // The extents are 64-bit, so the product stays exact beyond the int range: 100 * 100 * 500 *
    // 1000 is already 5e9.
    const std::int64_t product = a.dim1 * a.dim2 * a.dim3 * a.dim4;
    if (gv::poisson_counter < 3) size_lines(a, product);
    memorymanagement::printrequiredmemory(product, "COMPLEX", "Allocate array functionT4_temp:");
    std::vector<complex8> copy;
    try {
        // The array is both source and destination. Without a full copy, a block overwritten for
        // an earlier point could later be read as if it were old data.
        copy.assign(a.data.begin(), a.data.end());
    } catch (const std::bad_alloc&) {
        out::print({"Error: Allocation failed (functionT4_temp). ==> initialisation"});
        size_lines(a, product);
        memorymanagement::printrequiredmemory(product, "COMPLEX", "Allocate array functionT4_temp:");
        out::print({"The copy is sized by grid_points_in_z, grid_points_in_Ez and grid_points_in_E of "
                    "$global-parameters-NEGF."});
        memorymanagement::bound_line();
        stop();
    }
    const int ne = nc::ne, nez = nc::nez;
    std::vector<double> shifted_e(static_cast<std::size_t>(ne)), shifted_ez(static_cast<std::size_t>(nez));
    // Each new point is moved to the origin of the old grid, so that energies are compared by
    // their distance from the first point. With an old grid starting at 0.10 and a new one at
    // 0.15, the new point 0.25 is looked up at 0.10 + (0.25 - 0.15) = 0.20.
    for (int i = 1; i <= ne; ++i)
        at1(shifted_e, i) = at1(old_e, 1) + (at1(e, i) - at1(e, 1));
    for (int j = 1; j <= nez; ++j)
        at1(shifted_ez, j) = at1(old_ez, 1) + (at1(ez, j) - at1(ez, 1));
    // The old in-plane index of each new point is the same for every E.
    std::vector<int> kez(static_cast<std::size_t>(nez));
    // The lower bound of 1 keeps the block index valid when the lookup gives an index below the
    // first point.
    for (int j = 1; j <= nez; ++j)
        at1(kez, j) = std::max(1, functions::locate(old_ez, at1(shifted_ez, j)));
    for (int i = 1; i <= ne; ++i) {
        const int ke = std::max(1, functions::locate(old_e, at1(shifted_e, i)));
        for (int j = 1; j <= nez; ++j) {
            // This test uses the new grids as they are, not the shifted values, because it decides
            // whether the new point itself has E above Ez.
            if (at1(e, i) > at1(ez, j)) {
                const auto src = a.block(std::span<complex8>(copy), at1(kez, j), ke);
                std::copy(src.begin(), src.end(), a.block(a.data, j, i).begin());
            } else if (at1(e, i) < at1(ez, j)) {
                const auto dst = a.block(a.data, j, i);
                std::fill(dst.begin(), dst.end(), complex8{});
            }
        }
    }
}

} // namespace

double getmaxenergytotalenergygrid(int counter) {
    const std::string hyphens = std::string(" ").append(91, '-');
    out::write("(A)", {hyphens});
    out::write(
        "(A)",
        {" Determine the maximum energy for total energy grid (eq. (3.7.1) in PhD thesis of T. Ravelin)."});
    const double chem = std::max(at1(pc::muv, 1), at1(pc::muv, 2));
    out::write("(A,F12.6,A)", {"  maximum value of chemical potentials: E_max_chem = ", chem, " [eV]"});
    const double thermal = gv::max_energy_factor * physical_data::kbt;
    const double two_lo = 2.0 * pc::lo_phononenergy;
    out::write("(A)", {thermal > two_lo ? "  max_energy_factor * kBT  >  energy of two LO phonons"
                                        : "  energy of two LO phonons  >  max_energy_factor * kBT"});
    // The larger of the two margins is added to the higher chemical potential. With margins of
    // 0.50 and 0.07 eV and potentials of 0.0 and 0.1 eV, the result at counter 1 is 0.50 + 0.1 =
    // 0.60 eV.
    const double e_max_part = std::max(thermal, two_lo);
    out::write("(A,F12.6,A)", {"    ==> E_max = ", e_max_part, " [eV]"});
    double e_max = e_max_part + chem;
    if (counter > 1) {
        const double k = functions::get_drift_momentum(0, 0.0);
        e_max += 3.0 * gv::kineticm(1, nc::ne) * nc::delta * nc::delta * k * k;
    }
    out::write("(A,F12.6,A)", {" Total energy grid: maximum energy = E_max + E_max_chem = ", e_max, " [eV]"});
    out::write("(A)", {hyphens});
    return e_max;
}

// For the weights 0, 1, 0 between 0 and 1.2 the inverted values are 1.1, 0.1, 1.1. The steps into
// points 2 and 3 sum to 1.2, which gives the grid 0, 0.1, 1.2. The first weight has no step of its
// own and acts only through the maximum.
void fillinhomogeneousgrid(double e_min, double e_max, std::span<const double> weightingv,
                           std::span<double> gridv) {
    const int n = static_cast<int>(gridv.size());
    if (static_cast<int>(weightingv.size()) != n) {
        out::print({"Error FillInhomogeneousGrid: length /= SIZE(weightingV)"});
        out::print({"length           = ", n});
        out::print({"SIZE(weightingV) = ", static_cast<int>(weightingv.size())});
        stop();
    }
    if (n == 0) return;
    std::vector<double> temp(weightingv.begin(), weightingv.end());
    // The factor 1.1 leaves a positive step where a positive weighting peaks; with the bare
    // maximum that step would be zero and two grid points would coincide.
    const double top = 1.1 * *std::max_element(temp.begin(), temp.end());
    double sum = 0.0;
    for (int i = 1; i <= n; ++i) {
        at1(temp, i) = top - at1(weightingv, i);
        if (i >= 2) sum += at1(temp, i);
    }
    // A weighting that is zero everywhere leaves no step to scale: the
    // points are then spaced evenly, as for any constant weighting.
    const bool even = !(sum > 0.0) || !std::isfinite(sum);
    at1(gridv, 1) = e_min;
    for (int i = 2; i <= n; ++i) {
        const double step = even ? 1.0 / (n - 1) : at1(temp, i) / sum;
        at1(gridv, i) = at1(gridv, i - 1) + (e_max - e_min) * step;
    }
}

void find_spot_weight2(int number_of_spots, std::span<const int> /*spot_indexv*/,
                       std::span<const double> spot_valuev, std::span<double> spot_weightv,
                       std::span<const double> ez_gridv, std::span<const double> e_gridv) {
    const int n = number_of_spots;
    if (n < 1) return;
    // A single spot has no neighbour, and the midpoints used further down would read a second spot
    // value.
    if (n == 1) {
        at1(spot_weightv, 1) = 1.0;
        return;
    }
    const int nz = nc::nz, nez = nc::nez, ne = nc::ne;
    std::vector<double> interval(static_cast<std::size_t>(nez), 0.0);
    const auto& g = gv::greenlt4;
    for (int j = 1; j <= ne - 1; ++j)
        for (int k = 2; k <= nez; ++k) {
            if (!(at1(e_gridv, j) > at1(ez_gridv, k - 1))) continue;
            const double width = at1(ez_gridv, k) - at1(ez_gridv, k - 1);
            double s = 0.0;
            // Trapezoidal rule over one in-plane interval, applied to the imaginary part of the
            // diagonal elements and summed over the grid points in z. The result is stored under
            // the lower end of the interval, k - 1.
            for (int m = 1; m <= nz; ++m)
                s += width * 0.5 * (g(m, m, k - 1, j).imag() + g(m, m, k, j).imag());
            at1(interval, k - 1) += s;
        }
    for (int i = 1; i <= n; ++i)
        at1(spot_weightv, i) = 0.0;
    // Midpoints between neighbouring spots are the borders of their shares, which is why
    // spot_valuev must ascend. Spots at 0.1, 0.2 and 0.4 give borders at 0.15 and 0.3, so an
    // interval starting at 0.22 counts for spot 2.
    const auto mid = [&](int i) { return 0.5 * (at1(spot_valuev, i) + at1(spot_valuev, i + 1)); };
    for (int k = 1; k <= nez - 1; ++k) {
        const double x = at1(ez_gridv, k);
        const double w = (at1(ez_gridv, k + 1) - x) * at1(interval, k);
        if (x < mid(1)) {
            at1(spot_weightv, 1) += w;
        } else if (x > mid(n - 1)) {
            at1(spot_weightv, n) += w;
        } else {
            for (int i = 2; i <= n - 1; ++i)
                if (mid(i - 1) < x && x < mid(i)) {
                    at1(spot_weightv, i) += w;
                    break;
                }
        }
    }
    double sum = 0.0;
    for (int i = 1; i <= n; ++i)
        sum += at1(spot_weightv, i);
    // Without any density near the spots the weights would be 0/0: every
    // spot then gets the same share.
    const bool equal = sum == 0.0 || !std::isfinite(sum);
    for (int i = 1; i <= n; ++i)
        at1(spot_weightv, i) = equal ? 1.0 / n : at1(spot_weightv, i) / sum;
}

void grid_mapper(std::span<const double> old_ez_mappingv, std::span<const double> old_e_mappingv,
                 std::span<const double> ez_mappingv, std::span<const double> e_mappingv,
                 negf_array<complex8, 4>& functiont4) {
    const block_array a{functiont4.flat(), functiont4.extent(1), functiont4.extent(2), functiont4.extent(3),
                        functiont4.extent(4)};
    map_blocks(old_ez_mappingv, old_e_mappingv, ez_mappingv, e_mappingv, a);
}

void grid_mapper(std::span<const double> old_ez_mappingv, std::span<const double> old_e_mappingv,
                 std::span<const double> ez_mappingv, std::span<const double> e_mappingv,
                 negf_array<complex8, 5>& functiont5, int lead) {
    // The last index varies slowest, so the data of one lead is a contiguous section; lead 2
    // starts exactly one section into the array.
    const std::size_t section = functiont5.size() / static_cast<std::size_t>(functiont5.extent(5));
    const block_array a{functiont5.flat().subspan(static_cast<std::size_t>(lead - 1) * section, section),
                        functiont5.extent(1), functiont5.extent(2), functiont5.extent(3),
                        functiont5.extent(4)};
    map_blocks(old_ez_mappingv, old_e_mappingv, ez_mappingv, e_mappingv, a);
}

} // namespace sq3::subroutines
