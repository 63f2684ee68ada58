/*
 * Turns one node of a quantum cluster into a row of finite-difference blocks. get_differential_kp
 * drives this: it maps the local node number to grid indices, collects spacings, the parameters of
 * node and faces and the Neumann sides, passes them to discretize_kp, and then cuts couplings that
 * leave the cluster. The helpers read the global grid in gitter without changing it, so the grid
 * and the cluster numbering must be set up before the first call.
 */
#include "electronic_structure/setup_kp_hamiltonian/discretize_kp.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"
#include "common/system_specific_module.hpp"
#include "control_routines/control_numeric.hpp"
#include "control_routines/getcontrols.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/gridpostprocessing.hpp"
#include "grid_and_geometry/quantumregionsetup.hpp"
#include "grid_and_geometry/structure_functions.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "numerical_library/integration/mod_checkhermiticity.hpp"

#include <cmath>
#include <string_view>

namespace sq3::mod_discretize_kp {

namespace g = gitter;

namespace {

std::string_view word_of(std::span<const std::string> boundary, int d) {
    // Three letters decide, so a longer word such as "periodic" counts as "per".
    return std::string_view(at1(boundary, d)).substr(0, 3);
}

int extent(int d) {
    return d == 1 ? g::n_1 : (d == 2 ? g::n_2 : g::n_3);
}

const array1<double>& spacings(int d) {
    return d == 1 ? g::h_1v : (d == 2 ? g::h_2v : g::h_3v);
}

bool in_cluster(int num_qc, std::array<int, 3> q) {
    // The range test has to come before the lookup, since callers pass indices one step off the
    // grid, such as 0 or n_1 + 1.
    for (int d = 1; d <= 3; ++d)
        if (at1(q, d) < 1 || at1(q, d) > extent(d)) return false;
    return g::quantum_gridm(q[0], q[1], q[2]) == num_qc;
}

} // namespace

void check_neumann_sides(int i, int j, int k, const std::array<bool, 6>& neuvl) {
    if (!((neuvl[0] && neuvl[1]) || (neuvl[2] && neuvl[3]) || (neuvl[4] && neuvl[5]))) return;
    out::print({"Error discretize_kp: neuVL = .TRUE. only in one direction allowed."});
    out::print({"i_phys,j_phys,k_phys = ", i, j, k});
    out::print({"neuVL(1:2) = ", neuvl[0], neuvl[1]});
    out::print({"neuVL(3:4) = ", neuvl[2], neuvl[3]});
    out::print({"neuVL(5:6) = ", neuvl[4], neuvl[5]});
    stop();
}

boundary_flags getboundaryconditionsquantum(int num_qc, int i, int j, int k,
                                            std::span<const std::string> boundary) {
    const int dim = module_common_masks::domain_dimension;
    for (int d = 1; d <= dim; ++d) {
        const std::string_view w = word_of(boundary, d);
        if (w == "dir" || w == "per" || w == "neu") continue;
        out::print({"dim   = ", d});
        std::string words;
        for (int e = 1; e <= dim; ++e)
            words += (e > 1 ? " " : "") + at1(boundary, e);
        out::print({"bndCV = ", words});
        out::print({"Error get_differential_kp: bndCV ill-defined."});
        stop();
    }
    boundary_flags f;
    for (int d = 1; d <= dim; ++d) {
        const std::string_view w = word_of(boundary, d);
        if (w == "per") at1(f.periodic, d) = true;
        if (w != "neu") continue;
        for (int side = 0; side < 2; ++side) {
            std::array<int, 3> q{i, j, k};
            at1(q, d) += side == 0 ? -1 : 1;
            // Flags lie in pairs per axis: d = 2 with side = 1 gives position 4, the upper side of
            // y. A neighbour in another cluster counts as missing, just like one off the grid.
            at1(f.neuvl, 2 * d - 1 + side) = !in_cluster(num_qc, q);
        }
    }
    return f;
}

neighbour_spacings get_h_i_min_and_h_i(int num_qc, int iqr, int d, std::span<const std::string> boundary) {
    if (d < 1 || d > 3) stop("Error get_h_i_min_and_h_i: direction ill-defined.");
    const auto ijk = structure_functions::getphysicalgridpoint_from_iqr(num_qc, iqr);
    const int c = at1(ijk, d);
    const auto [lo, hi] = structure_functions::getquclusterminmaxgridpoints(num_qc, d);
    const auto& h = spacings(d);
    const bool periodic = word_of(boundary, d) == "per";
    // The spacing that closes the cluster across its periodic end.
    const auto outside = [&] { return quantumregionsetup::get_h_periodic_outside(num_qc, d); };
    neighbour_spacings s;
    s.i_phys = ijk[0];
    // A periodic cluster closes its period at its own first point, which the
    // assembly couples to its last over the closing spacing; the first grid
    // point keeps the mirrored spacing of the other words.
    if (c == 1 || (periodic && c == lo)) {
        s.lower = periodic ? hi : 1;
        s.h_minus = periodic ? outside() : h(lo);
    } else {
        // h(c) is the spacing between points c and c + 1, so the one below the node is h(c - 1).
        s.lower = c - 1;
        s.h_minus = h(c - 1);
    }
    if (c == hi) {
        s.upper = periodic ? lo : c;
        // The max keeps the index at 1 when the cluster ends at the first grid point, where no
        // spacing lies below.
        s.h_plus = periodic ? outside() : h(std::max(c - 1, 1));
    } else {
        s.upper = c + 1;
        s.h_plus = h(c);
    }
    // The grid holds metres; the k.p blocks work in Angstrom.
    s.h_minus *= 1e10;
    s.h_plus *= 1e10;
    return s;
}

std::vector<double> get_hv1d(int num_qc, int n, std::span<const std::string> boundary) {
    std::vector<double> v(static_cast<std::size_t>(std::max(n, 0)));
    for (int iqr = 1; iqr <= n; ++iqr) {
        const auto s = get_h_i_min_and_h_i(num_qc, iqr, 1, boundary);
        at1(v, iqr) = (s.h_minus + s.h_plus) * 0.5;
    }
    return v;
}

fd_point get_differential_kp(int iqr, int num_qc, double kx, double ky, double kz,
                             std::span<const std::string> boundary) {
    const int dim = module_common_masks::domain_dimension;
    const auto [i, j, k] = structure_functions::getphysicalgridpoint_from_iqr(num_qc, iqr);
    std::array<double, 6> hv = gridpostprocessing::get_hv(i, j, k);
    int lower = i - 1, upper = i + 1;
    const bool variant_1d = dim == 1 && getcontrols::getkpdiscretization(1) == "finitedifference1D";
    // The 1D scheme needs spacings that close a periodic cluster. The zeros for y and z do not
    // spoil V below, whose product runs over the simulated axis only.
    if (variant_1d) {
        const auto s = get_h_i_min_and_h_i(num_qc, iqr, 1, boundary);
        hv = {s.h_minus, s.h_plus, 0, 0, 0, 0};
        lower = s.lower;
        upper = s.upper;
    }
    if (system_specific_module::debuglevel > 10)
        out::write("(F12.6,F12.6,I8,I8,I8)", {hv[0], hv[1], lower, i, upper});

    node_sets sets;
    auto node = extract_kp_parameters::get_kp_materialparameters(i, j, k);
    sets.point = node.parv;
    sets.octants = node.octants;
    const auto f = extract_kp_parameters::get_kp_materialparameters_between(sets.octants);
    // The faces arrive as lower and upper pairs of x, y, z and are put into stencil order, so
    // f[4], the lower z face, comes first.
    sets.faces = {f[4], f[2], f[0], f[1], f[3], f[5]};

    const boundary_flags flags = getboundaryconditionsquantum(num_qc, i, j, k, boundary);
    mod_update_rotation::kp_rotation_tables tables;
    fd_point r;
    r.blocks = discretize_kp(i, j, k, kx, ky, kz, hv, sets, flags.neuvl, tables);
    // Only the node's own block has to be Hermitian by itself; a coupling block is matched by its
    // counterpart in the neighbour's row.
    if (control_numeric::kpvvtermsymmetrizationl)
        mod_checkhermiticity::checkhermiticity(matrix_view<const complex>(at1(r.blocks, 4).data(), 8, 8),
                                               "Hermiticity test: subroutine get_differential_kp");
    for (int m = 1; m <= 19; ++m) {
        const auto& o = at1(stencil_offsets, m);
        const std::array<int, 3> q{i + o[0], j + o[1], k + o[2]};
        if (in_cluster(num_qc, q)) {
            at1(r.neighbours, m) = g::quantumreg_numm(q[0], q[1], q[2]);
        } else if (!variant_1d) {
            // Without a partner in the cluster the coupling is dropped. The 1D variant keeps the
            // block although the neighbour number stays 0, because a periodic end needs it for the
            // closing coupling; a 0 there does not mean an empty block.
            at1(r.blocks, m).fill(0.0);
        }
    }
    double v = 1;
    for (int d = 0; d < dim; ++d)
        v *= hv[static_cast<std::size_t>(2 * d)] + hv[static_cast<std::size_t>(2 * d + 1)];
    // Written as a negation so that a NaN stops the run too. Spacings of 2 and 3 in 1D give V = 5
    // and a scale of about 0.447.
    if (!(v > 0)) stop("Error get_differential_kp: Division by zero.");
    r.scale = 1 / std::sqrt(v);
    return r;
}

} // namespace sq3::mod_discretize_kp
