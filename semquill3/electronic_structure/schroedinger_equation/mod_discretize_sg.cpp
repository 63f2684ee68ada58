#include "electronic_structure/schroedinger_equation/mod_discretize_sg.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"
#include "electronic_structure/auxiliaries_to_extract_info/extract_sg_parameters.hpp"
#include "electronic_structure/schroedinger_equation/magnetic_functions.hpp"
#include "electronic_structure/setup_kp_hamiltonian/discretize_kp.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/gridpostprocessing.hpp"
#include "grid_and_geometry/structure_functions.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/constants_and_scaling.hpp"

#include <cmath>
#include <string>

namespace sq3::mod_discretize_sg {

namespace {

namespace g = gitter;
using cplx = std::complex<double>;
using matrix3 = extract_sg_parameters::matrix3;
using stencil = std::array<cplx, 19>;

// The 19 stencil positions, in the order of the k.p stencil.
constexpr const auto& offsets = structure_functions::stencil_groups_3d;

// Inverse-mass coefficient num_diff 1..6 (times hbar^2/2m0) of a rotation R
// from principal axes to simulation axes and principal masses m.
double put_together(int num_diff, const matrix3& R, const std::array<double, 3>& m, int dim) {
    const double s = derived_constants::h2b2m_evaa2;
    if (dim == 2) {
        if (num_diff == 3) stop("Error put_together: kzkz not possible in 2D.");
        if (num_diff == 5) stop("Error put_together: kxkz not possible in 2D.");
        if (num_diff == 6) stop("Error put_together: kykz not possible in 2D.");
    }
    static constexpr int a_of[6] = {0, 1, 2, 0, 0, 1}, b_of[6] = {0, 1, 2, 1, 2, 2};
    if (num_diff < 1 || num_diff > 6) stop("Error put_together: num_diff out of range.");
    const int a = a_of[num_diff - 1], b = b_of[num_diff - 1];
    double v = 0;
    for (int n = 0; n < 3; ++n)
        v += R[static_cast<std::size_t>(a)][static_cast<std::size_t>(n)] *
             R[static_cast<std::size_t>(b)][static_cast<std::size_t>(n)] / m[static_cast<std::size_t>(n)];
    return s * (num_diff > 3 ? 2 * v : v);
}

struct point_data {
    int dim = 0;
    std::array<double, 6> hV{};
    std::array<double, 3> k{};
    std::array<bool, 6> neu{};
    // Per axis: -1 at the first node of a periodic axis, +1 at its last, 0
    // elsewhere (the side across which the period closes).
    std::array<int, 3> wrap{};
    extract_sg_parameters::sg_point_parameters material;
    magnetic_functions::peierls_phases phases;
};

double sum_of(const point_data& p, int axis) {
    return p.hV[static_cast<std::size_t>(2 * axis)] + p.hV[static_cast<std::size_t>(2 * axis + 1)];
}

// Second derivative along axis a (0 = x) with its K terms.
void set_ki_ki(const point_data& p, int a, stencil& s) {
    const auto fm = static_cast<std::size_t>(2 - a), fp = static_cast<std::size_t>(3 + a);
    double cm = put_together(a + 1, p.material.face_axes[fm], p.material.face_masses[fm], p.dim);
    double cp = put_together(a + 1, p.material.face_axes[fp], p.material.face_masses[fp], p.dim);
    if (p.neu[static_cast<std::size_t>(2 * a)]) cm = 0;
    if (p.neu[static_cast<std::size_t>(2 * a + 1)]) cp = 0;
    const double hm = p.hV[static_cast<std::size_t>(2 * a)], hp = p.hV[static_cast<std::size_t>(2 * a + 1)];
    if (hm == 0 || hp == 0) stop("Error set_ki_ki: hV zero.");
    double L = 1;
    for (int b = 0; b < p.dim; ++b)
        if (b != a) L *= sum_of(p, b);
    const double k = p.k[static_cast<std::size_t>(a)];
    static constexpr int minus_entry[3] = {3, 2, 1}, plus_entry[3] = {5, 6, 7};
    const cplx i1(0, 1);
    s[static_cast<std::size_t>(minus_entry[a] - 1)] +=
        -2 * L * cm * (1 / hm - i1 * k) * p.phases.link_phase[fm];
    s[static_cast<std::size_t>(plus_entry[a] - 1)] +=
        -2 * L * cp * (1 / hp + i1 * k) * p.phases.link_phase[fp];
    s[3] += L * (2 * cm / hm + 2 * cp / hp + (hm + hp) * k * k * (cm + cp) / 2);
}

// Mixed derivative of axes a < b (0 = x) with its K terms. The cells around
// the point in the a-b plane are its four quadrants (sa, sb), each the mean
// of its two octants along the third axis in 3D. The second-order terms are
// those of the form sum over cells of C (d_a psi* d_b psi + c.c.) / 2 on the
// two triangles of each cell cut along its (+a, +b) diagonal: the diagonal
// entries take their own cell, a coupling along a or b the mean of the two
// cells beside its link, and the point the two cells off the diagonal. So
// the couplings of two neighbours read the same cells from both ends and the
// matrix stays Hermitian where the tensor changes from cell to cell. (With
// the point's (-a, -b) cell for the whole minus group and its (+a, +b) cell
// for the plus group, a link read two other cells from its two ends; the
// stored upper triangle then left flux unbalanced at every interface, and
// the levels of a dot moved away from the solution as the grid was
// refined.) In one material every form reads the same C and the entries are
// those of the central seven-point stencil.
void set_kakb(const point_data& p, int a, int b, stencil& s) {
    struct member {
        std::array<int, 3> minus, plus; // (-a,-b) diagonal, -b, -a / +a, +b, (+a,+b) diagonal
    };
    static constexpr member xy{{8, 2, 3}, {5, 6, 11}};
    static constexpr member xz{{12, 1, 3}, {5, 7, 15}};
    static constexpr member yz{{16, 1, 2}, {6, 7, 19}};
    const member& m = a == 0 && b == 1 ? xy : a == 0 ? xz : yz;
    const int num_diff = a == 0 && b == 1 ? 4 : a == 0 ? 5 : 6;
    const auto C = [&](int o) {
        const auto u = static_cast<std::size_t>(o - 1);
        return put_together(num_diff, p.material.octant_axes[u], p.material.octant_masses[u], p.dim);
    };
    // Quadrant (sa, sb): octant 1 + sa 2^a + sb 2^b, and + 2^c along the third axis c.
    const auto quadrant = [&](int sa, int sb) {
        const int o = 1 + (sa << a) + (sb << b);
        if (p.dim == 2) return C(o);
        return (C(o) + C(o + (1 << (3 - a - b)))) / 2;
    };
    double Cmm = quadrant(0, 0), Cpm = quadrant(1, 0), Cmp = quadrant(0, 1), Cpp = quadrant(1, 1);
    // The cell that closes a period lies between the last node and the next
    // period's first; the grid has no such cell. An end node's octants on that
    // side hold the cells of the other end, so that the two ends of a closing
    // link would read two cells (the last from the first node, the first from
    // the last). Both ends take the mean of the two end cells instead, along a
    // and then along b (at a corner the mean of the four).
    // Along one axis, wrap w < 0 at the first node, > 0 at the last: the two cells on the wrapped side
    // (low1 and low2 below the node, high1 and high2 above it, pairwise beside each other) take the mean
    // with their own side's.
    const auto close_end = [](int w, double& low1, double& high1, double& low2, double& high2) {
        const auto mean_into = [](double& wrapped, double own) { wrapped = (wrapped + own) / 2; };
        if (w < 0) {
            mean_into(low1, high1);
            mean_into(low2, high2);
        } else if (w > 0) {
            mean_into(high1, low1);
            mean_into(high2, low2);
        }
    };
    close_end(p.wrap[static_cast<std::size_t>(a)], Cmm, Cpm, Cmp, Cpp);
    close_end(p.wrap[static_cast<std::size_t>(b)], Cmm, Cmp, Cpm, Cpp);
    const double Cbar = (Cmm + Cpp) / 2;
    const double e = sum_of(p, a), u = sum_of(p, b);
    const double U = p.dim == 3 ? sum_of(p, 3 - a - b) : 1.0;
    const double ka = p.k[static_cast<std::size_t>(a)], kb = p.k[static_cast<std::size_t>(b)];
    const auto& P = p.phases.link_phase;
    const auto Q = [&](int entry) { return p.phases.diagonal_phase.at(static_cast<std::size_t>(entry - 8)); };
    const auto am = static_cast<std::size_t>(2 - a), ap = static_cast<std::size_t>(3 + a);
    const auto bm = static_cast<std::size_t>(2 - b), bp = static_cast<std::size_t>(3 + b);
    const cplx i1(0, 1);
    const auto at = [&](int entry) -> cplx& { return s[static_cast<std::size_t>(entry - 1)]; };
    // -C d_a d_b and the first derivatives -i C (k_a d_b + k_b d_a), central
    // on each side: +b and +a carry -i, -b and -a +i; each link takes the
    // mean of the cells beside it.
    at(m.minus[2]) += U * ((Cmm + Cmp) / 2) * (2.0 + i1 * kb * u) * P[am];
    at(m.minus[1]) += U * ((Cmm + Cpm) / 2) * (2.0 + i1 * ka * e) * P[bm];
    at(m.minus[0]) += -2 * U * Cmm * Q(m.minus[0]);
    at(m.plus[0]) += U * ((Cpp + Cpm) / 2) * (2.0 - i1 * kb * u) * P[ap];
    at(m.plus[1]) += U * ((Cpp + Cmp) / 2) * (2.0 - i1 * ka * e) * P[bp];
    at(m.plus[2]) += -2 * U * Cpp * Q(m.plus[2]);
    // The point: the K term of the mean of its diagonal cells, and -2 (Cmp +
    // Cpm), written as -4 Cbar plus the difference so that one material gives
    // -4 Cbar to the last bit.
    s[3] += U * Cbar * (e * u * ka * kb - 4) + U * (4 * Cbar - 2 * (Cmp + Cpm));
}

stencil discretize_sg(int i, int j, int k, const point_data& p) {
    mod_discretize_kp::check_neumann_sides(i, j, k, p.neu);
    stencil s{};
    for (int a = 0; a < p.dim; ++a)
        set_ki_ki(p, a, s);
    set_kakb(p, 0, 1, s);
    if (p.dim == 3) {
        set_kakb(p, 0, 2, s);
        set_kakb(p, 1, 2, s);
    }
    double Y = 1;
    for (int a = 0; a < p.dim; ++a)
        Y *= sum_of(p, a);
    s[3] += p.material.potential_energy * Y;
    return s;
}

int extent(int d) {
    return d == 0 ? g::n_1 : d == 1 ? g::n_2 : g::n_3;
}

} // namespace

sg_row get_differential_sg(int i_qc, int num_qc, std::string_view chargeC, int num_sg, int num_deg, double kx,
                           double ky, double kz, std::span<const double> phi) {
    const int dim = module_common_masks::domain_dimension;
    const auto ijk = structure_functions::getphysicalgridpoint_from_iqr(num_qc, i_qc);
    point_data p;
    p.dim = dim;
    p.hV = gridpostprocessing::get_hv(ijk[0], ijk[1], ijk[2]);
    p.k = {kx, dim >= 2 ? ky : 0.0, dim == 3 ? kz : 0.0};
    p.material = extract_sg_parameters::get_sg_materialparameters(num_qc, num_sg, num_deg, chargeC, ijk[0],
                                                                  ijk[1], ijk[2], phi);
    // A "neu" side is one whose neighbour is not a point of the cluster.
    const auto flags =
        mod_discretize_kp::getboundaryconditionsquantum(num_qc, ijk[0], ijk[1], ijk[2], p.material.boundary);
    p.neu = flags.neuvl;
    const auto& periodic = flags.periodic;
    // Across a periodic end the last node and the first couple over one
    // closing spacing, the mean of the first and the last, from both sides.
    for (int d = 0; d < dim; ++d) {
        const auto ud = static_cast<std::size_t>(d);
        if (!periodic[ud]) continue;
        const double closing = gridpostprocessing::getextragridspacingperiodic(d + 1) * 1e10;
        if (ijk[ud] == 1) p.hV[2 * ud] = closing;
        if (ijk[ud] == extent(d)) p.hV[2 * ud + 1] = closing;
        p.wrap[ud] = ijk[ud] == 1 ? -1 : ijk[ud] == extent(d) ? 1 : 0;
    }
    const auto in_cluster = [&](std::array<int, 3> q) {
        for (int d = 0; d < 3; ++d)
            if (q[static_cast<std::size_t>(d)] < 1 || q[static_cast<std::size_t>(d)] > extent(d))
                return false;
        return g::quantum_gridm(q[0], q[1], q[2]) == num_qc;
    };
    p.phases = magnetic_functions::get_vectorpot_for_kp(ijk[0], ijk[1], ijk[2]);
    sg_row r;
    r.coefficients = discretize_sg(ijk[0], ijk[1], ijk[2], p);
    const bool any_periodic = periodic[0] || periodic[1] || periodic[2];
    for (std::size_t e = 0; e < 19; ++e) {
        bool used = true;
        for (int d = dim; d < 3; ++d)
            used = used && offsets[e][static_cast<std::size_t>(d)] == 0;
        if (!used) {
            r.coefficients[e] = 0;
            continue;
        }
        std::array<int, 3> q{};
        bool outside = false, dropped = false;
        for (int d = 0; d < 3; ++d) {
            const auto ud = static_cast<std::size_t>(d);
            q[ud] = ijk[ud] + offsets[e][ud];
            if (q[ud] >= 1 && q[ud] <= extent(d)) continue;
            outside = true;
            if (periodic[ud])
                q[ud] = q[ud] < 1 ? extent(d) : 1;
            else
                dropped = true;
        }
        if (outside && (dropped || !any_periodic)) {
            r.coefficients[e] = 0;
            continue;
        }
        if (outside && !in_cluster(q) &&
            (q[0] < 1 || q[0] > g::n_1 || q[1] < 1 || q[1] > g::n_2 || q[2] < 1 || q[2] > g::n_3)) {
            out::line(" Error get_differential_sg: quantumreg_numM is not defined for grid point (i,j,k):");
            out::print({" (i,j,k) = (", q[0], q[1], q[2], ")"});
            out::line(
                " It could be that periodic boundary conditions have not been implemented in this part of "
                "the code.");
            stop();
        }
        if (g::quantum_gridm(q[0], q[1], q[2]) == num_qc) {
            r.neighbours[e] = g::quantumreg_numm(q[0], q[1], q[2]);
        } else {
            r.coefficients[e] = 0;
        }
    }
    double Y = 1;
    for (int a = 0; a < dim; ++a)
        Y *= sum_of(p, a);
    if (Y <= 0) stop("Error get_differential_kp: Division by zero.");
    r.diagonal_factor = 1 / std::sqrt(Y);
    r.potential_energy = p.material.potential_energy;
    return r;
}

} // namespace sq3::mod_discretize_sg
