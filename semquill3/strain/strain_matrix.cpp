#include "strain/strain_matrix.hpp"

#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/rotations.hpp"
#include "grid_and_geometry/structure_functions.hpp"
#include "input_parser/band_parameters/lattice_constant.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "interface_to_input_parser/material_point.hpp"
#include "optics/voigt.hpp"

#include <algorithm>
#include <array>

namespace sq3::strain_matrix {

double a_ref = 0, c_ref = 0;
farray<double, 3> elasticitymatrix_materialgridm;

void reset() {
    a_ref = c_ref = 0;
    elasticitymatrix_materialgridm.deallocate();
}

namespace {

const run_state::registrar registered{reset};

using offset = std::array<int, 3>;
using structure_functions::stencil_groups_2d;
using structure_functions::stencil_groups_3d;

int dim() {
    return module_common_masks::domain_dimension;
}

// Group number (from 1) of an offset; every offset the box routines form
// lies at a corner of the box's cell, so it is in the table.
int group_of(const offset& o) {
    if (dim() == 2) {
        const auto it = std::find(stencil_groups_2d.begin(), stencil_groups_2d.end(), offset{o[0], o[1], 0});
        return static_cast<int>(it - stencil_groups_2d.begin()) + 1;
    }
    const auto it = std::find(stencil_groups_3d.begin(), stencil_groups_3d.end(), o);
    return static_cast<int>(it - stencil_groups_3d.begin()) + 1;
}

// Side sign of octant o along axis p (1-based).
int side(int o, int p) {
    return ((o - 1) >> (p - 1)) & 1 ? 1 : -1;
}

// Spacing of the box of octant o along axis p at node (i, j, k).
double spacing(int o, int p, int i, int j, int k) {
    const bool plus = side(o, p) > 0;
    if (p == 1) return gitter::h_1v(plus ? i : i - 1);
    if (p == 2) return gitter::h_2v(plus ? j : j - 1);
    return gitter::h_3v(plus ? k : k - 1);
}

void add(std::span<double> D, const offset& g, int component, double value) {
    at1(D, 3 * (group_of(g) - 1) + component) += value;
}

offset unit(int p, int s) {
    offset e{};
    at1(e, p) = s;
    return e;
}

offset sum(const offset& a, const offset& b) {
    return {a[0] + b[0], a[1] + b[1], a[2] + b[2]};
}

bool node_in_range(int i, int j, int k) {
    return i >= 1 && i <= gitter::n_1 && j >= 1 && j <= gitter::n_2 && k >= 1 && k <= gitter::n_3;
}

[[noreturn]] void fail(const char* text) {
    out::line(text);
    stop();
}

// The index pair (ii, jj) of a Voigt component.
std::array<int, 2> pair_of(int n_voigt) {
    constexpr std::array<std::array<int, 2>, 6> pairs = {{{1, 1}, {2, 2}, {3, 3}, {2, 3}, {1, 3}, {1, 2}}};
    return at1(pairs, n_voigt);
}

// The strain of a box on a stencil of `length` positions; `derivative`
// fills a coefficient vector D(p, q).
template <class Derivative>
void box_strain(const char* routine, int n_voigt, int boxnum, int i, int j, int k, std::span<double> eps,
                double& e0, Derivative derivative) {
    if (n_voigt < 1 || n_voigt > 6) {
        out::line("Error " + std::string(routine) + ": n_voigt ill-defined.");
        stop();
    }
    const auto [ii, jj] = pair_of(n_voigt);
    const std::size_t L = eps.size();
    // Two coefficient vectors of at most 57 entries each, on the stack.
    std::array<double, 57> xs{}, ys{};
    const std::span<double> X(xs.data(), L), Y(ys.data(), L);
    if (dim() == 2 && (n_voigt == 3 || n_voigt == 4 || n_voigt == 5)) {
        if (n_voigt == 5) derivative(3, 1, X);
        if (n_voigt == 4) derivative(3, 2, X);
    } else {
        derivative(ii, jj, X);
        derivative(jj, ii, Y);
    }
    double a = 0, c = 0;
    get_lattice_const_ijk_box(i, j, k, boxnum, a, c);
    const matrix3 R = rotations::rotate_crystal2calculation(
        gitter::mat_numberv(structure_functions::get_address(i, j, k, boxnum)));
    // Scale factor and mismatch of a calculation direction: weights of the
    // crystal axes (the columns of R), the c axis third.
    const auto scaled = [&](int direction, double& F, double& M) {
        std::array<double, 3> w{};
        for (int t = 1; t <= 3; ++t)
            at1(w, t) = at1(at1(R, direction), t) * at1(at1(R, direction), t);
        const double W = w[0] + w[1] + w[2];
        if (W == 0) {
            out::line("Error " + std::string(routine) + ": Division by zero.");
            stop();
        }
        F = ((w[0] + w[1]) * a_ref / a + w[2] * c_ref / c) / W;
        M = ((w[0] + w[1]) * (a - a_ref) / a + w[2] * (c - c_ref) / c) / W;
    };
    double F = 0, M = 0;
    scaled(ii, F, M);
    for (double& x : X)
        x *= F;
    if (n_voigt <= 3) {
        e0 = M;
        for (double& y : Y)
            y *= F;
    } else {
        e0 = 0;
        double Fj = 0, Mj = 0;
        scaled(jj, Fj, Mj);
        for (double& y : Y)
            y *= Fj;
    }
    const double factor = n_voigt <= 3 ? 0.5 : 1.0;
    for (std::size_t s = 0; s < L; ++s)
        eps[s] = factor * (X[s] + Y[s]);
}

} // namespace

int face_stencil_length() {
    const int d = dim();
    return 6 * d + 6 * d * (d - 1) + 3;
}

int node_stencil_length() {
    return 6 * dim() + 3;
}

void get_lattice_const(int p, double& a, double& c, std::string* lattice) {
    const auto m = material_point::locate_content("get_lattice_const", p);
    if (m.kind < 1 || m.kind > 4) {
        out::line("ERROR in get_lattice_const:");
        out::print({"Material model number = ", m.kind, " not implemented yet."});
        stop();
    }
    const auto lat = lattice_co3(m.material, m.x);
    const bool zb = m.kind <= 2;
    a = lat[0] * mod_input_scaling::l0;
    c = (zb ? lat[0] : lat[2]) * mod_input_scaling::l0;
    if (lattice) *lattice = zb ? "zb" : "wz";
}

void get_lattice_const_ijk_box(int i, int j, int k, int o, double& a, double& c) {
    get_lattice_const(gitter::adjoining_coordm(o, i, j, k), a, c);
}

void dui_dxj(int ii, int jj, int int_dir, int boxnum, int i, int j, int k, std::span<double> D) {
    const int d = dim();
    if (ii < 1 || ii > 3 || jj < 1 || jj > d) fail("Error dui_dxj: ii,jj out of range.");
    if (!node_in_range(i, j, k)) fail("Error dui_dxj: indices out of range.");
    if (boxnum < 1 || boxnum > (1 << d)) fail("Error dui_dxj: boxnum out of range.");
    if (int_dir < 1 || int_dir > d) fail("Error dui_dxj: int_dir out of range.");
    std::fill(D.begin(), D.end(), 0.0);
    if (d == 1) return;
    const int n = int_dir, q = jj;
    const int sn = side(boxnum, n), sq = side(boxnum, q);
    const offset A{}, B = unit(n, sn);
    if (q == n) {
        const double h = spacing(boxnum, n, i, j, k);
        add(D, A, ii, sn / h);
        add(D, B, ii, -sn / h);
    } else {
        const double h = 2 * spacing(boxnum, q, i, j, k);
        const offset step = unit(q, sq);
        add(D, A, ii, sq / h);
        add(D, B, ii, sq / h);
        add(D, sum(A, step), ii, -sq / h);
        add(D, sum(B, step), ii, -sq / h);
    }
}

void dui_dxj_extract(int ii, int jj, int boxnum, int i, int j, int k, std::span<double> D) {
    const int d = dim();
    if (ii < 1 || ii > 3 || jj < 1 || jj > d) fail("Error dui_dxj_extract: ii,jj out of range.");
    if (!node_in_range(i, j, k)) fail("Error dui_dxj_extract: indices out of range.");
    if (boxnum < 1 || boxnum > (1 << d)) fail("Error dui_dxj_extract: boxnum out of range.");
    if (d == 1) fail("Error dui_dxj_extract: 1D not implemented yet.");
    if (d != 2 && d != 3) fail("Error dui_dxj_extract: domain_dimension ill-defined.");
    std::fill(D.begin(), D.end(), 0.0);
    const int sq = side(boxnum, jj);
    const double h = spacing(boxnum, jj, i, j, k);
    add(D, offset{}, ii, sq / h);
    add(D, unit(jj, sq), ii, -sq / h);
}

void set_epsilon(int n_voigt, int int_dir, int boxnum, int i, int j, int k, std::span<double> eps,
                 double& e0) {
    box_strain("set_epsilon", n_voigt, boxnum, i, j, k, eps, e0,
               [&](int p, int q, std::span<double> D) { dui_dxj(p, q, int_dir, boxnum, i, j, k, D); });
}

void set_epsilon_extract(int n_voigt, int boxnum, int i, int j, int k, std::span<double> eps, double& e0) {
    box_strain("set_epsilon_extract", n_voigt, boxnum, i, j, k, eps, e0,
               [&](int p, int q, std::span<double> D) { dui_dxj_extract(p, q, boxnum, i, j, k, D); });
}

void set_stress(int ii, int jj, int int_dir, int boxnum, int i, int j, int k,
                const mod_get_elasticity::matrix6& C, matrix_view<double> S, std::span<double, 3> b) {
    if (ii < 1 || ii > 3 || jj < 1 || jj > 3) fail("error set_stress: ii,jj out of range");
    const int w = at1(at1(voigt::voigt_index, ii), jj);
    for (int c = 1; c <= S.cols(); ++c)
        for (int s = 1; s <= S.rows(); ++s)
            S(s, c) = 0;
    std::fill(b.begin(), b.end(), 0.0);
    std::array<double, 57> epsv{};
    const std::span<double> eps(epsv.data(), static_cast<std::size_t>(S.rows()));
    for (int v = 1; v <= 6; ++v) {
        const double cwv = at1(at1(C, w), v);
        if (cwv == 0) continue;
        double e0 = 0;
        set_epsilon(v, int_dir, boxnum, i, j, k, eps, e0);
        for (int s = 1; s <= S.rows(); ++s)
            S(s, jj) += cwv * at1(eps, s);
        at1(b, jj) += cwv * e0;
    }
}

matrix3 extract_strain_for_halvard(int, bool) {
    not_available("extract_strain_for_halvard");
}

matrix3 get_displacement_tensor_halv(int) {
    not_available("get_displacement_tensor_halv");
}

} // namespace sq3::strain_matrix
