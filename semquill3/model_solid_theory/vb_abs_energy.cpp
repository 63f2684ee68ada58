/*
 * Computes the absolute energies of the heavy, light and split-off hole edges at one material grid
 * point. vb_abs_energyv takes the point's parameters from a cache per material, obtains the
 * strained shifts and adds the valence band energy e_v. For wurtzite the shifts are eigenvalues of
 * a 6x6 Hamiltonian, sorted into hole kinds by the overlap of their eigenvectors with a basis
 * turned into the principal axes of the strain. The other materials take their shifts from kp2sb,
 * which must receive the strain and the parameters before it is asked for them.
 */
#include "model_solid_theory/vb_abs_energy.hpp"

#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "control_routines/control_numeric.hpp"
#include "input_parser/mod_global_parameters.hpp"
#include "input_parser/region_cluster/module_type_material_info.hpp"
#include "interface_to_input_parser/input_deformation_pot.hpp"
#include "interface_to_input_parser/input_kp_grid_points.hpp"
#include "interface_to_input_parser/input_kp_parameters.hpp"
#include "interface_to_input_parser/material_point.hpp"
#include "model_solid_theory/kp2sb.hpp"
#include "model_solid_theory/mod_new_band_struc.hpp"
#include "model_solid_theory/small_eigen.hpp"
#include "numerical_library/integration/generalmath.hpp"
#include "strain/strain_tensor_access.hpp"

#include <cmath>
#include <vector>

namespace sq3 {

using mod_setup_rot_kp::cmatrix6;
using mod_setup_rot_kp::complex;

namespace {

// The fixed hole basis, quantised along crystal z.
cmatrix6 fixed_basis() {
    // The constants are 1/sqrt(2), 1/sqrt(6), sqrt(2/3) and 1/sqrt(3), so each column has unit
    // length; column 2 gives 1/6 + 1/6 + 2/3 = 1. Rows 1 to 3 and rows 4 to 6 belong to the two
    // spin directions.
    const double s2 = 0.7071067811865475, s6 = 0.4082482904638631, t6 = 0.8164965809277261,
                 s3 = 0.5773502691896258;
    const complex I(0, 1);
    cmatrix6 b;
    b(1, 1) = s2;
    b(2, 1) = I * s2;
    b(1, 2) = s6;
    b(2, 2) = -I * s6;
    b(6, 2) = t6;
    b(1, 3) = -I * s3;
    b(2, 3) = -s3;
    b(6, 3) = I * s3;
    b(4, 4) = I * s2;
    b(5, 4) = s2;
    b(3, 5) = -I * t6;
    b(4, 5) = I * s6;
    b(5, 5) = -s6;
    b(3, 6) = s3;
    b(4, 6) = s3;
    b(5, 6) = I * s3;
    return b;
}

// The edges from the 6x6 Hamiltonian at k = 0, heavy, light and split-off hole.
std::array<double, 3> six_band_edges(int i, const matrix3& eps,
                                     const input_deformation_pot::deformation_coefficients& c, double d1,
                                     double d2, double d3) {
    cmatrix6 h_so = mod_setup_rot_kp::getspinorbitcouplingham(d1, d2, d3);
    cmatrix6 basis;
    // This call may also rotate h_so, so the Hamiltonian below must be assembled from it
    // afterwards.
    get_basis_vectors(eps, basis, h_so);
    const matrix3 h_vv =
        mod_setup_rot_kp::getstrainhamiltonianh_vv(eps, {c.l1, c.l2, c.m1, c.m2, c.m3, c.n1, c.n2});
    cmatrix6 h = h_so;
    for (int r = 0; r < 3; ++r)
        for (int q = 0; q < 3; ++q) {
            // Strain does not act on spin: the same 3x3 block goes into both diagonal blocks, and
            // only h_so couples them.
            h(r + 1, q + 1) += h_vv[r][q];
            h(r + 4, q + 4) += h_vv[r][q];
        }
    std::array<double, 6> w{};
    const int info = small_eigen::zheev(6, h.v.data(), w.data());
    if (info != 0) {
        // A failed diagonalisation has no band edges to hand out.
        out::print({"Error vb_abs_energyv: ZHEEV failed at material grid point", i, ", INFO =", info});
        stop();
    }
    std::array<std::array<double, 3>, 6> overlap{};
    for (int j = 1; j <= 6; ++j)
        for (int k = 1; k <= 3; ++k) {
            // zheev has replaced h by its eigenvectors, so this is the squared projection of
            // eigenvector j on basis state k. Only the first three basis columns are needed, one
            // for each hole kind.
            complex s(0);
            for (int r = 1; r <= 6; ++r)
                s += std::conj(basis(r, k)) * h(r, j);
            overlap[static_cast<std::size_t>(j - 1)][static_cast<std::size_t>(k - 1)] = std::norm(s);
        }
    bool collided = false;
    const auto pick = assign_hole_kinds(overlap, collided);
    if (collided)
        out::print({"Warning vb_abs_energyv: two hole kinds overlap best with one eigenvector at material "
                    "grid point",
                    i, "; the later kind takes its best unused one."});
    std::array<double, 3> e{};
    for (int k = 0; k < 3; ++k)
        e[static_cast<std::size_t>(k)] = w[static_cast<std::size_t>(pick[static_cast<std::size_t>(k)])];
    return e;
}

} // namespace

// Turns the fixed hole basis, and h_so in place, into the principal axes of the strain tensor.
void get_basis_vectors(const matrix3& eps, cmatrix6& basis, cmatrix6& h_so) {
    const cmatrix6 b0 = fixed_basis();
    bool zero = true;
    for (const auto& row : eps)
        for (double v : row)
            zero = zero && v == 0;
    // Without strain every direction is a principal axis and the eigenvectors would be an
    // arbitrary choice, so the fixed basis is kept and h_so stays as it came.
    if (zero) {
        basis = b0;
        return;
    }
    std::array<complex, 9> a{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            a[static_cast<std::size_t>(i + 3 * j)] = eps[i][j];
    std::array<double, 3> w{};
    const int info = small_eigen::zheev(3, a.data(), w.data());
    if (info != 0) {
        out::print({"Error get_basis_vectors: ZHEEV failed on the strain tensor, INFO =", info});
        stop();
    }
    std::array<std::array<double, 3>, 3> u{};
    for (int c = 0; c < 3; ++c) {
        // Eigenvector c is column c of a. The tensor is real, so the real parts are taken as the
        // axis.
        for (int r = 0; r < 3; ++r)
            u[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)] =
                a[static_cast<std::size_t>(r + 3 * c)].real();
        generalmath::normalizevector_r(u[static_cast<std::size_t>(c)]);
    }
    const double m = std::abs(w[0] - w[1]), k = std::abs(w[0] - w[2]), l = std::abs(w[1] - w[2]);
    // The third place is the quantisation axis of the fixed basis, and it should go to the
    // eigenvalue that stands apart from a close pair. Eigenvalues -0.01, -0.01, 0.02 give m = 0
    // and k = l = 0.03, hence order 0, 1, 2 with 0.02 last. For -0.02, 0.01, 0.01 the close pair
    // is the upper one, and the default order puts -0.02 last.
    std::array<int, 3> order{2, 1, 0};
    if (k > m && m < l)
        order = {0, 1, 2};
    else if (k < m && k < l)
        order = {0, 2, 1};
    cmatrix6 r6;
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) {
            const double v =
                u[static_cast<std::size_t>(order[static_cast<std::size_t>(c)])][static_cast<std::size_t>(r)];
            // The spatial rotation is repeated for both spin blocks; spin itself is not rotated.
            r6(r + 1, c + 1) = v;
            r6(r + 4, c + 4) = v;
        }
    basis = cmatrix6{};
    for (int j = 1; j <= 6; ++j)
        for (int l2 = 1; l2 <= 6; ++l2)
            for (int i = 1; i <= 6; ++i)
                basis(i, j) += r6(i, l2) * b0(l2, j);
    // The product goes through t because h_so is both input and result. The second factor is the
    // transpose of r6, which is its inverse as the axes are orthonormal.
    cmatrix6 t;
    for (int j = 1; j <= 6; ++j)
        for (int l2 = 1; l2 <= 6; ++l2)
            for (int i = 1; i <= 6; ++i)
                t(i, j) += r6(i, l2) * h_so(l2, j);
    h_so = cmatrix6{};
    for (int j = 1; j <= 6; ++j)
        for (int l2 = 1; l2 <= 6; ++l2)
            for (int i = 1; i <= 6; ++i)
                h_so(i, j) += t(i, l2) * r6(j, l2);
}

// Gives each hole kind its own eigenvector, in the order heavy, light, split-off, so an earlier
// kind has first choice. best_free is always found, since at most two of the six are taken.
std::array<int, 3> assign_hole_kinds(const std::array<std::array<double, 3>, 6>& overlap, bool& collided) {
    std::array<int, 3> pick{};
    std::array<bool, 6> used{};
    collided = false;
    for (int k = 0; k < 3; ++k) {
        int best_any = 0, best_free = -1;
        for (int j = 0; j < 6; ++j) {
            const double o = overlap[static_cast<std::size_t>(j)][static_cast<std::size_t>(k)];
            if (o > overlap[static_cast<std::size_t>(best_any)][static_cast<std::size_t>(k)]) best_any = j;
            if (!used[static_cast<std::size_t>(j)] &&
                (best_free < 0 ||
                 o > overlap[static_cast<std::size_t>(best_free)][static_cast<std::size_t>(k)]))
                best_free = j;
        }
        // A collision counts only if the taken eigenvector is strictly better than the best free
        // one. With overlaps 0.5 (taken) and 0.4 (free) the flag is set and the free one is
        // picked; with 0.5 and 0.5 nothing is lost and the flag stays clear.
        if (used[static_cast<std::size_t>(best_any)] &&
            overlap[static_cast<std::size_t>(best_any)][static_cast<std::size_t>(k)] >
                overlap[static_cast<std::size_t>(best_free)][static_cast<std::size_t>(k)])
            collided = true;
        pick[static_cast<std::size_t>(k)] = best_free;
        used[static_cast<std::size_t>(best_free)] = true;
    }
    return pick;
}

namespace {

// The parameters of a point depend on its material and alloy content only;
// they are kept per material for the last content (and lattice temperature)
// seen, so that a sweep over the points of a material looks them up once.
struct point_parameters {
    // 0 marks an entry that holds no valid parameters, as materials count from 1.
    int material = 0;
    double x = 0, temperature = 0;
    input_deformation_pot::deformation_coefficients c;
    input_kp_parameters::kp_6x6_zb zb;
    double d1 = 0, d2 = 0, d3 = 0, e_v = 0;
};
std::vector<point_parameters> parameters; // element m - 1: material m

void reset() {
    parameters.clear();
}

const run_state::registrar registered{reset};

const point_parameters& parameters_of(int i, int m, bool wurtzite) {
    if (parameters.size() < module_type_material_info::material_info.size())
        parameters.resize(module_type_material_info::material_info.size());
    auto& p = parameters[static_cast<std::size_t>(m - 1)];
    const double x = mod_new_band_struc::alloy_at_point(i, m), t = mod_global_parameters::lattice_temp;
    if (p.material == m && p.x == x && p.temperature == t) return p;
    // The entry is marked invalid while it is refilled and gets its key back last, so a lookup
    // that throws midway cannot leave mixed values that pass for a hit.
    p.material = 0;
    p.c = get_deformation_pot_vb(i);
    if (wurtzite) {
        const auto w = input_kp_parameters::get_6x6_kp_wz_parameters(i);
        p.d1 = w.delta1;
        p.d2 = w.delta2;
        p.d3 = w.delta3;
        p.e_v = w.e_v;
    } else {
        p.zb = input_kp_parameters::get_6x6_kp_zb_parameters(i);
        p.d1 = 0;
        // Cubic symmetry has no crystal-field term, and both spin-orbit parameters equal a third
        // of the splitting: 0.3 eV gives 0.1 eV each.
        p.d2 = p.d3 = p.zb.delta_so / 3;
        p.e_v = p.zb.e_v;
    }
    p.material = m;
    p.x = x;
    p.temperature = t;
    return p;
}

} // namespace

void vb_abs_energyv(std::array<double, 3>& result, int i) {
    const int m = material_point::material_of_point("vb_abs_energyv", i);
    const int kind =
        module_type_material_info::material_info[static_cast<std::size_t>(m - 1)].material_model_number;
    const auto eps = getstraintensor_cxyz(i);
    const bool wurtzite = kind == 3 || kind == 4;
    if (!wurtzite && kind != 1 && kind != 2) get_deformation_pot_vb(i); // stops on the model kind
    const auto& pp = parameters_of(i, m, wurtzite);
    const auto& c = pp.c;
    const auto& zb = pp.zb;
    const double d1 = pp.d1, d2 = pp.d2, d3 = pp.d3, e_v = pp.e_v;
    std::array<double, 3> e{};
    // Zincblende edges come from kp2sb; the 6x6 path there only feeds the
    // debug comparison and is skipped without it.
    if (wurtzite || control_numeric::debugl) e = six_band_edges(i, eps, c, d1, d2, d3);
    if (!wurtzite) {
        kp2sb::init_strain(eps);
        const double sqrt3 = 1.7320508075688772;
        // These combinations invert l = a + 2 b, m = a - b and n = sqrt(3) d. With a = 1 and b =
        // -2, l is -3 and m is 3, and the two quotients return (-3 + 6) / 3 = 1 and (-3 - 3) / 3 =
        // -2.
        kp2sb::init_lmn_param(zb.l, zb.m, input_kp_parameters::get_n(zb.nplus, zb.nminus),
                              (c.l1 + 2 * c.m1) / 3, (c.l1 - c.m1) / 3, c.n1 / sqrt3, zb.delta_so);
        const auto s = kp2sb::get_shifts();
        if (control_numeric::debugl && (e[0] - s[0] > 1e-10 || e[1] - s[1] > 1e-10 || e[2] - s[2] > 1e-10))
            out::print({"hh,lh,so", e[0] - s[0], e[1] - s[1], e[2] - s[2]});
        e = s;
    }
    // Up to here the edges are relative to the material's valence band energy; e_v puts them on
    // the absolute scale.
    for (int k = 0; k < 3; ++k)
        result[static_cast<std::size_t>(k)] = e_v + e[static_cast<std::size_t>(k)];
}

} // namespace sq3
