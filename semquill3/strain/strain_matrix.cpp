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
#include "strain/voigt.hpp"

#include <algorithm>
#include <array>
#include <optional>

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

// Group number (from 1) of every offset (dx, dy, dz) in the stencil tables
// of 2D and 3D, at (dx + 1) + 3 (dy + 1) + 9 (dz + 1); 0 where an offset has
// no group.
template <std::size_t N> constexpr std::array<int, 27> group_table(const std::array<offset, N>& groups) {
    std::array<int, 27> t{};
    for (std::size_t g = 0; g < N; ++g)
        t[static_cast<std::size_t>((groups[g][0] + 1) + 3 * (groups[g][1] + 1) + 9 * (groups[g][2] + 1))] =
            static_cast<int>(g) + 1;
    return t;
}
constexpr std::array<int, 27> groups_2d = group_table(stencil_groups_2d);
constexpr std::array<int, 27> groups_3d = group_table(stencil_groups_3d);

// Every offset the box routines form lies at a corner of the box's cell, so
// it has a group.
int group_of(const offset& o) {
    const auto at = static_cast<std::size_t>((o[0] + 1) + 3 * (o[1] + 1) + 9 * (o[2] + 1));
    return dim() == 2 ? groups_2d[at] : groups_3d[at];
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

// Scale factor F and mismatch M of a box along each calculation direction:
// weights of the crystal axes (the columns of R), the c axis third. W = 0
// (a direction no crystal axis has a part of) is kept as `ok` false and
// stops when that direction is asked for.
struct box_factors {
    std::array<double, 3> F{}, M{};
    std::array<bool, 3> ok{};
};

box_factors factors_of_box(int i, int j, int k, int boxnum) {
    double a = 0, c = 0;
    get_lattice_const_ijk_box(i, j, k, boxnum, a, c);
    const matrix3 R = rotations::rotate_crystal2calculation(
        gitter::mat_numberv(structure_functions::get_address(i, j, k, boxnum)));
    box_factors f;
    for (int d = 1; d <= 3; ++d) {
        std::array<double, 3> w{};
        for (int t = 1; t <= 3; ++t)
            at1(w, t) = at1(at1(R, d), t) * at1(at1(R, d), t);
        const double W = w[0] + w[1] + w[2];
        at1(f.ok, d) = W != 0;
        if (W == 0) continue;
        at1(f.F, d) = ((w[0] + w[1]) * a_ref / a + w[2] * c_ref / c) / W;
        at1(f.M, d) = ((w[0] + w[1]) * (a - a_ref) / a + w[2] * (c - c_ref) / c) / W;
    }
    return f;
}

// The strain of a box on a stencil of eps.size() positions; `derivative`
// fills a coefficient vector D(p, q), `factors` gives the box's factors
// (looked up only after the derivatives, so that their checks come first).
template <class Derivative, class Factors>
void box_strain(const char* routine, int n_voigt, std::span<double> eps, double& e0, Derivative derivative,
                Factors factors) {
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
    const box_factors& f = factors();
    const auto factor = [&](int direction) {
        if (!at1(f.ok, direction)) {
            out::line("Error " + std::string(routine) + ": Division by zero.");
            stop();
        }
        return at1(f.F, direction);
    };
    const double F = factor(ii);
    const double Fy = n_voigt <= 3 ? F : factor(jj);
    e0 = n_voigt <= 3 ? at1(f.M, ii) : 0.0;
    const double half = n_voigt <= 3 ? 0.5 : 1.0;
    for (std::size_t s = 0; s < L; ++s)
        eps[s] = half * (F * X[s] + Fy * Y[s]);
}

// Adds the stress component (ii, jj) of a box on its face normal to int_dir
// into column jj of S and entry jj of b; eps_of(v, eps, e0) gives the Voigt
// strain components. Components whose coefficient is exactly 0 are skipped.
template <class StrainOf>
void add_stress(int ii, int jj, const mod_get_elasticity::matrix6& C, matrix_view<double> S,
                std::span<double, 3> b, StrainOf eps_of) {
    const int w = at1(at1(voigt::voigt_index, ii), jj);
    std::array<double, 57> epsv{};
    const std::span<double> eps(epsv.data(), static_cast<std::size_t>(S.rows()));
    for (int v = 1; v <= 6; ++v) {
        const double cwv = at1(at1(C, w), v);
        if (cwv == 0) continue;
        double e0 = 0;
        eps_of(v, eps, e0);
        for (int s = 1; s <= S.rows(); ++s)
            S(s, jj) += cwv * at1(eps, s);
        at1(b, jj) += cwv * e0;
    }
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
    box_factors f;
    box_strain(
        "set_epsilon", n_voigt, eps, e0,
        [&](int p, int q, std::span<double> D) { dui_dxj(p, q, int_dir, boxnum, i, j, k, D); },
        [&]() -> const box_factors& { return f = factors_of_box(i, j, k, boxnum); });
}

void set_epsilon_extract(int n_voigt, int boxnum, int i, int j, int k, std::span<double> eps, double& e0) {
    box_factors f;
    box_strain(
        "set_epsilon_extract", n_voigt, eps, e0,
        [&](int p, int q, std::span<double> D) { dui_dxj_extract(p, q, boxnum, i, j, k, D); },
        [&]() -> const box_factors& { return f = factors_of_box(i, j, k, boxnum); });
}

void set_stress(int ii, int jj, int int_dir, int boxnum, int i, int j, int k,
                const mod_get_elasticity::matrix6& C, matrix_view<double> S, std::span<double, 3> b) {
    if (ii < 1 || ii > 3 || jj < 1 || jj > 3) fail("error set_stress: ii,jj out of range");
    for (int c = 1; c <= S.cols(); ++c)
        for (int s = 1; s <= S.rows(); ++s)
            S(s, c) = 0;
    std::fill(b.begin(), b.end(), 0.0);
    add_stress(ii, jj, C, S, b, [&](int v, std::span<double> eps, double& e0) {
        set_epsilon(v, int_dir, boxnum, i, j, k, eps, e0);
    });
}

void set_box(int boxnum, int i, int j, int k, matrix_view<double> K, std::span<double, 3> f) {
    const int d = dim();
    if (!node_in_range(i, j, k) || boxnum < 1 || boxnum > (1 << d))
        fail("Error set_box: Indices out of range.");
    if (boxnum > 8) fail("error set_box: boxnum out of range");
    const int p = gitter::adjoining_coordm(boxnum, i, j, k);
    mod_get_elasticity::matrix6 C{};
    bool any = false;
    for (int a = 1; a <= 6; ++a)
        for (int b = 1; b <= 6; ++b) {
            at1(at1(C, a), b) = elasticitymatrix_materialgridm(a, b, p);
            any = any || at1(at1(C, a), b) != 0;
        }
    for (int c = 1; c <= K.cols(); ++c)
        for (int s = 1; s <= K.rows(); ++s)
            K(s, c) = 0;
    std::fill(f.begin(), f.end(), 0.0);
    if (!any) return;
    // The lattice constants and the rotation of the box are the same for
    // every strain component of its faces: looked up once.
    std::optional<box_factors> factors;
    const auto box = [&]() -> const box_factors& {
        if (!factors) factors = factors_of_box(i, j, k, boxnum);
        return *factors;
    };
    const int L = K.rows();
    std::array<double, 57 * 3> tractionv{};
    for (int n = 1; n <= d; ++n) {
        // The traction of face n is the stress row (n, 1..3).
        std::fill(tractionv.begin(), tractionv.end(), 0.0);
        const matrix_view<double> T(tractionv.data(), L, 3);
        std::array<double, 3> t{};
        for (int c = 1; c <= 3; ++c)
            add_stress(n, c, C, T, t, [&](int v, std::span<double> eps, double& e0) {
                box_strain(
                    "set_epsilon", v, eps, e0,
                    [&](int q, int r, std::span<double> D) { dui_dxj(q, r, n, boxnum, i, j, k, D); }, box);
            });
        // Face factor: the outward sign times the face part's area (in 2D
        // per unit length along z).
        double F = side(boxnum, n);
        for (int q = 1; q <= d; ++q)
            if (q != n) F *= spacing(boxnum, q, i, j, k) / 2;
        for (int c = 1; c <= 3; ++c) {
            for (int s = 1; s <= L; ++s)
                K(s, c) += F * T(s, c);
            at1(f, c) += F * at1(t, c);
        }
    }
}

} // namespace sq3::strain_matrix
