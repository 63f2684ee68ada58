/*
 * Builds the K samples of superlattice axes and forwards or scales the k-parallel samples of wells
 * and wires. For an axis, the period is summed from the cluster's grid spacings, the zone edge
 * follows as pi over that period, and the interval is then filled, printed and checked. A single K
 * value skips the period and switches off the axis's flag in the shared superlattice settings. Bad
 * requests stop the run rather than return an error.
 */
#include "electronic_structure/brillouin_zone_integration/k_parallel_points.hpp"

#include "common/fortran_text.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "control_routines/control_numeric.hpp"
#include "control_routines/getcontrols.hpp"
#include "control_routines/superlattice.hpp"
#include "electronic_structure/setup_and_storage_of_data/getboundarycondschroed.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/quantumregionsetup.hpp"
#include "grid_and_geometry/structure_functions.hpp"
#include "input_parser/block_entries.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"

#include <cmath>
#include <numbers>
#include <string>

namespace sq3::k_parallel_points {

namespace {

// Touches a flag only where the axis exists in the given dimension; an axis beyond it leaves all
// flags as they are.
void clear_flag(int dim, int axis) {
    namespace sl = superlattice;
    if (dim == 1 && axis == 1) sl::superlattice1dl = false;
    if (dim == 2 && axis <= 2) sl::superlattice2dlv[static_cast<std::size_t>(axis - 1)] = false;
    if (dim == 3) sl::superlattice3dlv[static_cast<std::size_t>(axis - 1)] = false;
}

// A cluster of one node along a periodic axis has a period of 0: its K
// values, up to pi / L, are not numbers.
[[noreturn]] void one_node_period(int num_qc, int axis, std::string_view directionc, int m) {
    // The node number is printed only when both ends agree. The function must not return, since
    // the caller divides by the period right after it.
    const auto [lo, hi] = structure_functions::getquclusterminmaxgridpoints(num_qc, axis);
    const std::string d(directionc);
    out::line(" Error get_K_SL_points: Quantum cluster " + std::to_string(num_qc) + " has one grid node" +
              (lo == hi ? " (node " + std::to_string(lo) + ")" : "") + " along the periodic " + d +
              " axis: its period L_" + d + " is 0, and its " + std::to_string(m) + " K values up to pi/L_" +
              d + " are not numbers.");
    out::line(" A period takes two grid nodes or more along its axis.");
    out::print({"The boundary of quantum cluster " + std::to_string(num_qc) + " is periodic along the " + d +
                " axis; it stands at:"});
    getboundarycondschroed::place_periodic_entries(num_qc, axis);
    block_entries::place_quantum_cluster(num_qc);
    stop();
}

} // namespace

// The result is the distance after which the cluster repeats, so n nodes contribute n spacings: n
// - 1 inside plus one closing. Nodes 3 to 6 spaced 1e-9 m apart add h(3), h(4), h(5) and a closing
// 1e-9 m, giving 4e-9 m or 40 Angstrom. Zero means that the axis has no period.
double period_of_axis(std::string_view model_kindc, int num_qc, int axis) {
    const int dim = module_common_masks::domain_dimension;
    const std::string_view kind = fortran_text::trim(model_kindc);
    bool box = false;
    if (kind == "sg") box = control_numeric::boxintegrationl;
    if (kind == "kp") box = fortran_text::trim(getcontrols::getkpdiscretization(dim)) == "box-integration";
    const auto& h = axis == 1 ? gitter::h_1v : axis == 2 ? gitter::h_2v : gitter::h_3v;
    const int n = axis == 1 ? gitter::n_1 : axis == 2 ? gitter::n_2 : gitter::n_3;
    if (n < 2) return 0;
    // The nodes of the cluster along the axis; one node has no period.
    const auto [lo, hi] = structure_functions::getquclusterminmaxgridpoints(num_qc, axis);
    // Guards the spacing look-ups: h(hi - 1) needs at least two nodes, and the range has to lie
    // within the grid.
    if (lo < 1 || hi > n || hi <= lo) return 0;
    double sum = 0;
    for (int d = lo; d <= hi - 1; ++d)
        sum += h(d);
    // Box integration closes over the cluster's own last cell (the spacing
    // beyond its last node lies outside the cluster where it ends inside the
    // domain), finite differences over the mean of the cluster's first and
    // last spacing.
    const double closing = box ? h(hi - 1) : quantumregionsetup::get_h_periodic_outside(num_qc, axis);
    return (sum + closing) * 1e10;
}

void get_k_sl_points(std::string_view model_kindc, int num_qc, int m, std::string_view directionc,
                     std::string_view WhichPointsC, std::span<double> k) {
    // Clearing first means that an axis absent in this dimension returns zeros, even for an m
    // below 1, which is tested only afterwards.
    for (auto& v : k)
        v = 0;
    const int dim = module_common_masks::domain_dimension;
    if ((directionc == "y" && dim == 1) || (directionc == "z" && dim != 3)) return;
    if (m < 1) stop("Error get_K_SL_points: For superlattice num_K_i must be >= 1.");
    const int axis = directionc == "x" ? 1 : directionc == "y" ? 2 : 3;
    // K = 0 needs no period, so a cluster with one node along the axis is accepted here, whereas
    // two or more values would stop the run.
    if (m == 1) {
        k[0] = 0;
        clear_flag(dim, axis);
        return;
    }
    const std::string which(fortran_text::trim(WhichPointsC));
    // An even count steps over zero: m = 4 would give -1, -1/3, 1/3 and 1 times pi/L.
    if (which == "AllPoint" && m % 2 == 0) {
        out::print({"Error get_K_SL_points: For superlattice, num_K_i must be odd when"});
        out::print({"using the option 'AllPoint', i.e. the interval [-pi/L_i,+pi/L_i]"});
        out::print({"in order to include the Gamma point K_i=0."});
        stop();
    }
    const double L = period_of_axis(model_kindc, num_qc, axis);
    // Written as a negation so that a period that is not a number is caught as well as zero.
    if (!(L > 0)) one_node_period(num_qc, axis, directionc, m);
    const double kmax = std::numbers::pi / L;
    const auto at = [&](int i) -> double& { return k[static_cast<std::size_t>(i - 1)]; };
    if (which == "AllPoint") {
        // Spacing is 2 kmax / (m - 1): m = 5 gives -1, -1/2, 0, 1/2 and 1 times kmax.
        for (int i = 1; i <= m; ++i)
            at(i) = (i - 1) * 2 * kmax / (m - 1) - kmax;
        // Rounding can leave a tiny remainder at the midpoint; it is set to an exact 0 because the
        // check at the end compares without tolerance.
        if (std::abs(at((m + 1) / 2)) <= 1e-17) at((m + 1) / 2) = 0;
    } else if (which == "negative") {
        // For m = 3 this gives -kmax and -kmax/2; the last value is assigned rather than computed,
        // so that it is exactly 0.
        for (int i = 1; i <= m - 1; ++i)
            at(i) = (i - 1) * kmax / (m - 1) - kmax;
        at(m) = 0;
    } else if (which == "positive") {
        at(1) = 0;
        for (int i = 2; i <= m; ++i)
            at(i) = (i - 1) * kmax / (m - 1);
    } else {
        stop("Error get_K_SL_points: WhichPointsC ill-defined.");
    }
    const std::string d(directionc);
    // L is in Angstrom, hence the division by 10 for nm.
    out::write("(A,EN18.6,A)", {" L_" + d + " = ", L / 10, " [nm]"});
    for (int i = 1; i <= m; ++i)
        out::write("(A,I3,A,EN18.6,A,F18.6,A)", {" k_" + d + "(", i, ") = ", at(i),
                                                 " [1/Angstrom] = ", at(i) / kmax, " [pi/L_" + d + "]"});
    if (which == "AllPoint") {
        if (std::abs(at(1) + kmax) >= 1e-14) stop("Error get_K_SL_points: Internal inconsistency 1.");
        if (at((m + 1) / 2) != 0) stop("Error get_K_SL_points: Internal inconsistency 2.");
        if (std::abs(at(m) - kmax) >= 1e-14) stop("Error get_K_SL_points: Internal inconsistency 3.");
    }
}

// Forwards all arguments unchanged; the sampling and the index map are made entirely by
// get_dim_2d_bz.
mod_get_dim_2d_bz::bz_sample get_k_parallel1d(int max_num_kp_par, int num_kp_par_x, int num_kp_par_y,
                                              int BrillouinZoneSymmetry, double k_par_max,
                                              std::span<double> kxV, std::span<double> kyV,
                                              std::span<double> weightV,
                                              mod_get_dim_2d_bz::k_xy_map& k_xy_iM) {
    return mod_get_dim_2d_bz::get_dim_2d_bz(max_num_kp_par, num_kp_par_x, num_kp_par_y, BrillouinZoneSymmetry,
                                            k_par_max, kxV, kyV, weightV, k_xy_iM);
}

// The points from spk_1d and their spacing are in units of k_par_max, so both must be scaled
// together. All elements of both spans are written, not just the first N.
double get_k_parallel2d(int N, double k_par_max, std::span<double> kV, std::span<double> weightV) {
    double delta = mod_get_dim_2d_bz::spk_1d(N, kV);
    for (auto& w : weightV)
        w = 1.0;
    for (auto& k : kV)
        k *= k_par_max;
    return delta * k_par_max;
}

} // namespace sq3::k_parallel_points
