// The local k.p operator of one material cell for the box-integration
// scheme: its coefficients in crystal axes, the turn of the wave vector into
// calculation axes, and the change to the band basis of the crystal with its
// Hermiticity checks.
#include "common/output.hpp"
#include "common/stop.hpp"
#include "control_routines/control_numeric.hpp"
#include "electronic_structure/rotate_hamiltonian/setup_rot_kp.hpp"
#include "electronic_structure/setup_kp_hamiltonian/discretize_kp_box.hpp"
#include "grid_and_geometry/rotations.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "input_parser/grid/define_geometry.hpp"
#include "interface_to_input_parser/input_deformation_pot.hpp"
#include "strain/strain_tensor_access.hpp"

#include <cmath>

namespace sq3::discretize_kp_box {

namespace {

const complex i_unit(0.0, 1.0);

using cvector3 = std::array<complex, 3>;
using cmatrix3 = std::array<cvector3, 3>;

// One column of the basis change U: its non-zero entries (row, value).
struct basis_column {
    // Only the first n entries of row and value count. Rows are 1-based positions in the incoming
    // basis, and three slots are enough for the longest column of either table.
    int n = 0;
    std::array<int, 3> row{};
    std::array<complex, 3> value{};
};
using basis_table = std::array<basis_column, 8>;

// Each column of U needs unit length and must be orthogonal to the others, or U^H X U would change
// the eigenvalues. Column 4 of zincblende gives s6^2 + 2 r6^2 = 2/3 + 1/6 + 1/6 = 1.
constexpr double r2 = 0.7071067811865475; // 1/sqrt(2)
constexpr double r6 = 0.4082482904638631; // 1/sqrt(6)
constexpr double s6 = 0.8164965809277261; // 2/sqrt(6)
constexpr double r3 = 0.5773502691896258; // 1/sqrt(3)

basis_column column(std::initializer_list<std::pair<int, complex>> entries) {
    basis_column c;
    for (const auto& [r, v] : entries) {
        at1(c.row, c.n + 1) = r;
        at1(c.value, c.n + 1) = v;
        ++c.n;
    }
    return c;
}

// Column q expands new band q in the incoming orbitals: column 4 is s6 Z up - r6 (X + iY) down.
// Reordering columns renumbers the bands for everything that reads the transformed operator.
const basis_table& zincblende_basis() {
    // Built once on the first call. C++ guards the initialization of a local static, so threaded
    // assemblies can share the table, which is read-only afterwards.
    static const basis_table t = {
        column({{1, 1.0}}),
        column({{2, 1.0}}),
        column({{3, -r2}, {4, -i_unit * r2}}),
        column({{5, s6}, {6, -r6}, {7, -i_unit * r6}}),
        column({{3, r6}, {4, -i_unit * r6}, {8, s6}}),
        column({{6, r2}, {7, -i_unit * r2}}),
        column({{5, r3}, {6, r3}, {7, i_unit * r3}}),
        column({{3, r3}, {4, -i_unit * r3}, {8, -r3}}),
    };
    return t;
}

// Each column stays within one spin, unlike the zincblende table. Z up moves from position 5 to 7,
// while Z down stays at 8.
const basis_table& wurtzite_basis() {
    static const basis_table t = {
        column({{1, 1.0}}),
        column({{2, 1.0}}),
        column({{3, -r2}, {4, -i_unit * r2}}),
        column({{3, r2}, {4, -i_unit * r2}}),
        column({{6, r2}, {7, -i_unit * r2}}),
        column({{6, -r2}, {7, -i_unit * r2}}),
        column({{5, 1.0}}),
        column({{8, 1.0}}),
    };
    return t;
}

// U^H X U of the 8x8 matrix at x, stored by columns (x[(r-1) + 8 (s-1)] is
// element (r, s)), in place; the coefficient sets and the node blocks keep
// every 8x8 matrix contiguous.
// a b and conj(a) b written out: the entries of U are finite, so the
// special cases of the library's complex product are not needed here.
complex times(complex a, complex b) {
    return {a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real()};
}
// The conjugate falls on the first argument, so the entry of U must be passed first: a = b = i
// gives 1, not -1.
complex conj_times(complex a, complex b) {
    return {a.real() * b.real() + a.imag() * b.imag(), a.real() * b.imag() - a.imag() * b.real()};
}

// Two passes through the sparse columns, first Y = X U, then U^H Y. With at most three entries per
// column, each element costs at most three products per pass instead of eight.
void transform(const basis_table& u, complex* x) {
    bool zero = true;
    // Many coefficient matrices are entirely zero and stay so under the transformation; the scan
    // ends at the first non-zero element.
    for (std::size_t e = 0; e < 64 && zero; ++e)
        zero = x[e] == complex(0.0);
    if (zero) return;
    // X U needs its own storage: the second pass overwrites x and must not read elements it has
    // already replaced.
    std::array<complex, 64> y; // X U
    for (std::size_t q = 0; q < 8; ++q) {
        const basis_column& c = u[q];
        const auto n = static_cast<std::size_t>(c.n);
        for (std::size_t r = 0; r < 8; ++r) {
            complex v = 0;
            for (std::size_t m = 0; m < n; ++m)
                v += times(x[r + 8 * static_cast<std::size_t>(c.row[m] - 1)], c.value[m]);
            y[r + 8 * q] = v;
        }
    }
    for (std::size_t q = 0; q < 8; ++q)
        for (std::size_t p = 0; p < 8; ++p) {
            const basis_column& c = u[p];
            const auto n = static_cast<std::size_t>(c.n);
            complex v = 0;
            for (std::size_t m = 0; m < n; ++m)
                v += conj_times(c.value[m], y[static_cast<std::size_t>(c.row[m] - 1) + 8 * q]);
            x[p + 8 * q] = v;
        }
}

bool is_zero(const cmatrix3& x) {
    for (const auto& row : x)
        for (const auto& v : row)
            if (v != complex(0.0)) return false;
    return true;
}

template <class F> void for_each_pair(F f) {
    for (int b2 = 1; b2 <= 8; ++b2)
        for (int b1 = 1; b1 <= 8; ++b1)
            f(b1, b2);
}

// The nine axis coefficients of one band pair lie in nine different 8x8 matrices; they are
// gathered here because the turn acts on the axis indices alone.
cmatrix3 quad_of(const cell_operator& h, int b1, int b2) {
    cmatrix3 x;
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j)
            at1(at1(x, i), j) = h.c2(b1, b2, i, j);
    return x;
}
void set_quad(cell_operator& h, int b1, int b2, const cmatrix3& x) {
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j)
            h.c2(b1, b2, i, j) = at1(at1(x, i), j);
}

// M X M^T and M v for the real 3x3 M of every band pair.
void turn_wave_vector(cell_operator& h, const matrix3r& m) {
    // The turn mixes axes and never bands, while the basis change mixes bands and never axes. The
    // two therefore commute, and the basis change can follow the turn.
    for_each_pair([&](int b1, int b2) {
        cmatrix3 x = quad_of(h, b1, b2);
        if (!is_zero(x)) {
            rotate_quad(m, x);
            set_quad(h, b1, b2, x);
        }
        for (auto* linear : {&h.cl, &h.cr}) {
            cvector3 v{(*linear)(b1, b2, 1), (*linear)(b1, b2, 2), (*linear)(b1, b2, 3)};
            if (v[0] == complex(0.0) && v[1] == complex(0.0) && v[2] == complex(0.0)) continue;
            rotate_linear(m, v);
            for (int i = 1; i <= 3; ++i)
                (*linear)(b1, b2, i) = at1(v, i);
        }
    });
}

} // namespace

matrix3r init_rotm(int material) {
    return rotations::rotate_crystal2calculation_new(material);
}

// With k_crystal = R^T k, the sum of k_crystal(i) v(i) equals the sum of k(a) (R v)(a), so the
// coefficients turn with R itself. The same algebra holds for a real matrix that is not a
// rotation, as the strain factor needs.
void rotate_linear(const matrix3r& r, std::array<complex, 3>& v) {
    // The copy is needed because v[0] is already overwritten when v[1] is computed.
    const cvector3 w = v;
    for (std::size_t a = 0; a < 3; ++a)
        v[a] = r[a][0] * w[0] + r[a][1] * w[1] + r[a][2] * w[2];
}

// The left index stays with the left k and the right index with the right k, so operator order
// survives. For a quarter turn with r[1][0] = 1 and r[0][1] = -1, a lone x[0][1] = c becomes
// x[1][0] = -c.
void rotate_quad(const matrix3r& r, std::array<std::array<complex, 3>, 3>& x) {
    cmatrix3 xrt{}; // X R^T
    for (std::size_t a = 0; a < 3; ++a)
        for (std::size_t b = 0; b < 3; ++b)
            xrt[a][b] = x[a][0] * r[b][0] + x[a][1] * r[b][1] + x[a][2] * r[b][2];
    for (std::size_t a = 0; a < 3; ++a)
        for (std::size_t b = 0; b < 3; ++b)
            x[a][b] = r[a][0] * xrt[0][b] + r[a][1] * xrt[1][b] + r[a][2] * xrt[2][b];
}

void checkhermiticity(const cell_operator& h, std::string_view label) {
    // |z| > 1e-10, the square root taken only near the bound.
    const auto fails = [](complex z) { return std::norm(z) > 0.99e-20 && std::abs(z) > 1e-10; };
    const auto rows = [&](int a, int b) {
        for (int i = 1; i <= 3; ++i)
            out::print({h.c2(a, b, i, 1), h.c2(a, b, i, 2), h.c2(a, b, i, 3)});
    };
    // The adjoint of k_i CL is CL^H k_i, so element (a, b) of CL is compared with the conjugate of
    // element (b, a) of CR, not with CL itself.
    const auto linear = [&](int a, int b) {
        for (int i = 1; i <= 3; ++i)
            if (fails(h.cl(a, b, i) - std::conj(h.cr(b, a, i)))) {
                out::print({h.cl(a, b, 1), h.cl(a, b, 2), h.cl(a, b, 3)});
                out::print({h.cr(b, a, 1), h.cr(b, a, 2), h.cr(b, a, 3)});
                out::print({"Hamiltonian matrix is not hermitian: linear terms"});
                out::print({label});
                stop();
            }
    };
    // Pairs with b2 >= b1 are enough for the quadratic and constant terms, since the mirrored pair
    // would repeat the same comparisons. For b1 = b2 the quadratic test still links (i, j) with
    // (j, i).
    for (int b1 = 1; b1 <= 8; ++b1)
        for (int b2 = b1; b2 <= 8; ++b2) {
            for (int j = 1; j <= 3; ++j)
                for (int i = 1; i <= 3; ++i)
                    if (fails(h.c2(b1, b2, i, j) - std::conj(h.c2(b2, b1, j, i)))) {
                        out::print({b1, b2});
                        rows(b1, b2);
                        out::print({b2, b1});
                        rows(b2, b1);
                        out::print({"Hamiltonian matrix is not hermitian: quadratic terms"});
                        out::print({label});
                        stop();
                    }
            // The first-order operator is Hermitian when CR is the adjoint of
            // CL: both orders of every pair are compared.
            linear(b1, b2);
            if (b2 != b1) linear(b2, b1);
            // On the band diagonal d is twice the imaginary part, so an imaginary part above
            // 0.5e-10 already stops the run there.
            const complex d = h.c0(b1, b2) - std::conj(h.c0(b2, b1));
            if (fails(d)) {
                out::print({"i = ", b1, "  j = ", b2});
                out::print({"      Ham_c(i,j)  = ", h.c0(b1, b2)});
                out::print({"CONJG(Ham_c(j,i)) = ", std::conj(h.c0(b2, b1))});
                out::print({"Ham_c(i,j) - CONJG(Ham_c(j,i)) = ", d});
                out::print({"Hamiltonian matrix is not hermitian: constant terms"});
                out::print({label});
                stop();
            }
        }
}

namespace {

// The reference points to a static table and stays valid for the whole run. The last branch has no
// return value and relies on stop() not returning.
const basis_table& basis_of(std::string_view crystal) {
    if (crystal == "zb") return zincblende_basis();
    if (crystal == "wz") return wurtzite_basis();
    out::print({"crystal = ", std::string(crystal)});
    out::print({"Error change_kp_basis: Crystal structure different from 'zb' and 'wz'."});
    stop();
}

} // namespace

// Passes the first of the 64 contiguous elements of block s. Hermiticity is not checked here,
// because a block coupling to a neighbour need not be Hermitian by itself.
void change_block_basis(box_blocks& blocks, int s, std::string_view crystal) {
    transform(basis_of(crystal), &blocks(1, 1, s));
}

void change_kp_basis(cell_operator& h, std::string_view crystal) {
    // The table is looked up first, so an unknown crystal stops the run before any check or change
    // of h.
    const basis_table* u = &basis_of(crystal);
    checkhermiticity(h, "before transformation");
    for (int j = 1; j <= 3; ++j)
        for (int i = 1; i <= 3; ++i)
            transform(*u, &h.c2(1, 1, i, j));
    for (int i = 1; i <= 3; ++i) {
        transform(*u, &h.cl(1, 1, i));
        transform(*u, &h.cr(1, 1, i));
    }
    transform(*u, &h.c0(1, 1));
    // U^H X U is Hermitian for any U when X is, so this check tests the products and says nothing
    // about the entries of the basis tables.
    checkhermiticity(h, "after transformation");
}

void kphamiltonian(int cell, const std::array<double, 21>& par, std::string_view crystal, cell_operator& h) {
    kphamiltonian_orbitals(cell, par, h);
    change_kp_basis(h, crystal);
}

// The order matters: valence terms for spin up, their copy to spin down, S couplings, spin-orbit
// coupling, and last the turns of the wave vector. All coefficients are set in crystal axes until
// those turns.
void kphamiltonian_orbitals(int cell, const std::array<double, 21>& par, cell_operator& h) {
    const matrix3r rotm = init_rotm(at1(define_geometry::material_gridv, cell));
    const auto dp = input_deformation_pot::get_deformation_pot_vb(cell);
    const auto eps = strain_access::getstraintensor_cxyz(cell);
    const bool strain_on_k = control_numeric::straintransforms_k_vectors;
    const matrix3r d = strain_on_k ? strain_access::getdisplacementtensor_cxyz(cell) : matrix3r{};
    const auto p = [&](int n) { return at1(par, n); };
    const double hb = derived_constants::h2b2m_evaa2;
    // The code below writes selected elements and partly adds to them, so anything left from an
    // earlier cell in a reused operator would survive without this.
    h.clear();

    // Valence second order (X, Y, Z up), the free-electron term on the
    // diagonal of each orbital.
    const double l1 = p(1), l2 = p(2), m1 = p(3), m2 = p(4), m3 = p(5);
    // Rows are the orbitals X, Y, Z and columns the axes: the kz^2 coefficient of X is diag[0][2]
    // = m2 + hb. The valence parameters are added to hb directly, whereas p(15) and p(16) below
    // are multiples of it.
    const double diag[3][3] = {
        {l1 + hb, m1 + hb, m2 + hb}, {m1 + hb, l1 + hb, m2 + hb}, {m3 + hb, m3 + hb, l2 + hb}};
    for (int b = 1; b <= 3; ++b)
        for (int i = 1; i <= 3; ++i)
            h.c2(2 + b, 2 + b, i, i) = diag[b - 1][i - 1];
    // H(3,4) holds k1 p(6) k2 + k2 p(8) k1. With constant coefficients only the sum p(6) + p(8)
    // counts; the split between the two orders matters where the material changes.
    h.c2(3, 4, 1, 2) = p(6);
    h.c2(3, 4, 2, 1) = p(8);
    h.c2(3, 5, 1, 3) = p(7);
    h.c2(3, 5, 3, 1) = p(9);
    h.c2(4, 5, 2, 3) = p(7);
    h.c2(4, 5, 3, 2) = p(9);
    // The mirror swaps the bands and the axes together, so c2(4,3,2,1) becomes p(6). Keeping the
    // axes in place would fail the Hermiticity check whenever p(6) and p(8) differ.
    for (const auto& [a, b] : {std::pair{3, 4}, std::pair{3, 5}, std::pair{4, 5}})
        for (int i = 1; i <= 3; ++i)
            for (int j = 1; j <= 3; ++j)
                h.c2(b, a, i, j) = std::conj(h.c2(a, b, j, i));

    // Strain and crystal field on the valence orbitals.
    const mod_setup_rot_kp::strain_coefficients sc{dp.l1, dp.l2, dp.m1, dp.m2, dp.m3, dp.n1, dp.n2};
    const auto hs = mod_setup_rot_kp::getstrainhamiltonianh_vv(eps, sc);
    for (int r = 1; r <= 3; ++r)
        for (int s = 1; s <= 3; ++s)
            h.c0(2 + r, 2 + s) = at1(at1(hs, r), s);
    // Moves X and Y against Z, which keeps its energy. It must come after the strain assignment,
    // which overwrites c0, and before the copy that hands it to spin down.
    h.c0(3, 3) += p(19);
    h.c0(4, 4) += p(19);

    // Spin down: the same orbital blocks.
    for (int r = 3; r <= 5; ++r)
        for (int s = 3; s <= 5; ++s) {
            for (int i = 1; i <= 3; ++i) {
                for (int j = 1; j <= 3; ++j)
                    h.c2(r + 3, s + 3, i, j) = h.c2(r, s, i, j);
                h.cl(r + 3, s + 3, i) = h.cl(r, s, i);
                h.cr(r + 3, s + 3, i) = h.cr(r, s, i);
            }
            h.c0(r + 3, s + 3) = h.c0(r, s);
        }

    // Conduction band and the quadratic S-valence couplings.
    h.c2(1, 1, 1, 1) = h.c2(1, 1, 2, 2) = p(16) * hb;
    h.c2(1, 1, 3, 3) = p(15) * hb;
    // Half goes to each order of the two axes, so S-X gets p(10) ky kz in total for constant
    // coefficients.
    h.c2(1, 3, 2, 3) = h.c2(1, 3, 3, 2) = p(10) / 2;
    h.c2(1, 4, 1, 3) = h.c2(1, 4, 3, 1) = p(11) / 2;
    h.c2(1, 5, 1, 2) = h.c2(1, 5, 2, 1) = p(12) / 2;
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) {
            h.c2(2, 2, i, j) = h.c2(1, 1, i, j);
            for (int b = 3; b <= 5; ++b)
                h.c2(2, b + 3, i, j) = h.c2(1, b, i, j);
        }
    // The axes need no swap here, because every S-valence coefficient was set equal for (i, j) and
    // (j, i).
    for (int a = 1; a <= 2; ++a)
        for (int b = 3; b <= 8; ++b)
            for (int i = 1; i <= 3; ++i)
                for (int j = 1; j <= 3; ++j)
                    h.c2(b, a, i, j) = std::conj(h.c2(a, b, i, j));

    // Momentum matrix elements: the left set holds S to valence with the
    // whole P and the right set the reverse, or both half of each.
    const bool symmetric = control_numeric::kpcvtermsymmetrizationl;
    // In the symmetric form CL and CR both hold the coupling, and k P/2 + P/2 k adds up to the
    // whole k P for constant P.
    const double f = symmetric ? 0.5 : 1.0;
    h.cl(1, 3, 1) = i_unit * f * p(14);
    h.cl(1, 4, 2) = i_unit * f * p(14);
    h.cl(1, 5, 3) = i_unit * f * p(13);
    for (int b = 3; b <= 5; ++b)
        for (int i = 1; i <= 3; ++i)
            h.cl(2, b + 3, i) = h.cl(1, b, i);
    // Without symmetrization cl(1,3,1) = i p(14) pairs with cr(3,1,1) = -i p(14), and cl(3,1,1)
    // stays zero. With it, cl receives both triangles here, ready for the copy to cr.
    for (int a = 1; a <= 2; ++a)
        for (int b = 3; b <= 8; ++b)
            for (int i = 1; i <= 3; ++i) {
                if (symmetric)
                    h.cl(b, a, i) = std::conj(h.cl(a, b, i));
                else
                    h.cr(b, a, i) = std::conj(h.cl(a, b, i));
            }
    if (symmetric) h.cr = h.cl;

    // Band edges, the shift of the solve and the spin-orbit coupling.
    h.c0(1, 1) += p(17) + e_pot_shift;
    h.c0(2, 2) += p(17) + e_pot_shift;
    for (int b = 3; b <= 8; ++b)
        h.c0(b, b) += p(18) + e_pot_shift;
    // Added after the spin-down copy because it can couple the two spins; the 6x6 matrix starts at
    // band position 3.
    const auto so = mod_setup_rot_kp::getspinorbitcouplingham(0, p(20), p(21));
    for (int s = 1; s <= 6; ++s)
        for (int r = 1; r <= 6; ++r)
            h.c0(2 + r, 2 + s) += so(r, s);

    if (strain_on_k) {
        // m = 1 - d is the first-order inverse of 1 + d. For d[0][0] = 0.01 alone, the
        // coefficients of kx^2 scale by 0.99^2 = 0.9801 and those linear in kx by 0.99.
        matrix3r m{};
        for (std::size_t a = 0; a < 3; ++a)
            for (std::size_t b = 0; b < 3; ++b)
                m[a][b] = (a == b ? 1.0 : 0.0) - d[a][b];
        turn_wave_vector(h, m);
    }
    // The rotation follows the strain factor, which acts on crystal-axis coefficients; swapping
    // the two gives a different operator in general. c0 carries no wave vector and is left alone
    // by both.
    turn_wave_vector(h, rotm);
}

} // namespace sq3::discretize_kp_box
