/*
 * Expresses the k.p parameters, strain and spin-orbit terms of a rotated crystal in simulation
 * axes. The rotation tables combine two ingredients: rotated turns an orbital unit matrix E into R
 * E R^T, and weight re-expresses a crystal product k_u k_v in a simulation pair. The constant
 * tables at the top decide which orbital matrix meets which product, so they and their index
 * constants must be changed together. The strain and spin-orbit matrices are first built in
 * crystal axes and then multiplied by R on both sides. Indices count from 1 in the helpers,
 * whereas matrix3 itself counts from 0.
 */
#include "electronic_structure/rotate_hamiltonian/setup_rot_kp.hpp"

#include "common/stop.hpp"

namespace sq3::mod_setup_rot_kp {

namespace {

// The named orbital unit matrices: each lists its non-zero elements (u, v).
struct orbital_matrix {
    std::string_view name;
    // Number of valid elements. Unused entries stay (0, 0), which is no valid 1-based index, so
    // loops must stop at n.
    int n;
    std::array<std::array<int, 2>, 2> elements;
};
// The order must match the enumerators below, because valence_terms refers to these rows by
// position.
constexpr std::array<orbital_matrix, 13> orbital_matrices = {{{"L1_11", 1, {{{1, 1}}}},
                                                              {"M1_11", 1, {{{1, 1}}}},
                                                              {"L1_22", 1, {{{2, 2}}}},
                                                              {"M1_22", 1, {{{2, 2}}}},
                                                              {"M2", 2, {{{1, 1}, {2, 2}}}},
                                                              {"L2", 1, {{{3, 3}}}},
                                                              {"M3", 1, {{{3, 3}}}},
                                                              {"N1_12", 1, {{{1, 2}}}},
                                                              {"N1_21", 1, {{{2, 1}}}},
                                                              {"N2_13", 1, {{{1, 3}}}},
                                                              {"N2_23", 1, {{{2, 3}}}},
                                                              {"N2_31", 1, {{{3, 1}}}},
                                                              {"N2_32", 1, {{{3, 2}}}}}};

// Index into orbital_matrices of every name the valence terms use.
enum : int { l1_11, m1_11, l1_22, m1_22, m2, l2, m3, n1_12, n1_21, n2_13, n2_23, n2_31, n2_32 };

// One contribution to a valence term: an orbital matrix and the crystal
// wave-vector product k_u k_v that goes with it.
struct contribution {
    int matrix, u, v;
};
// As in orbital_matrix, only the first n parts are meaningful; an unused part would silently point
// at matrix 0 with axes 0.
struct valence_term {
    int n;
    std::array<contribution, 2> parts;
};
// The row order is the term index t of the finished table, so reordering rows changes the meaning
// of its third index.
constexpr std::array<valence_term, 9> valence_terms = {{
    {2, {{{l1_11, 1, 1}, {l1_22, 2, 2}}}}, // L1
    {1, {{{l2, 3, 3}}}},                   // L2
    {2, {{{m1_11, 2, 2}, {m1_22, 1, 1}}}}, // M1
    {1, {{{m2, 3, 3}}}},                   // M2
    {2, {{{m3, 1, 1}, {m3, 2, 2}}}},       // M3
    {1, {{{n1_12, 1, 2}}}},                // N1 upper
    {2, {{{n2_13, 1, 3}, {n2_23, 2, 3}}}}, // N2 upper
    {1, {{{n1_21, 2, 1}}}},                // N1 lower
    {2, {{{n2_31, 3, 1}, {n2_32, 3, 2}}}}, // N2 lower
}};

// The simulation axes (a, b) of wave-vector pair p.
constexpr std::array<std::array<int, 2>, 6> pairs = {{{1, 1}, {2, 2}, {3, 3}, {1, 2}, {1, 3}, {2, 3}}};

// Element R(i, j) with indices from 1; i is a simulation axis and j a crystal axis.
double r_(const matrix3& r, int i, int j) {
    return r[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)];
}

// Weight of the crystal product k_u k_v in the simulation pair p.
double weight(const matrix3& r, int p, int u, int v) {
    const auto [a, b] = pairs[static_cast<std::size_t>(p - 1)];
    // From k_u = sum over a of R(a, u) k_a, a diagonal pair receives exactly one product.
    if (a == b) return r_(r, a, u) * r_(r, a, v);
    // A mixed pair collects both orders of its axes. For R = 1, pair 4 = (1, 2) with u = 1, v = 2
    // gives 1 * 1 + 0 * 0 = 1, and swapping u and v gives the same weight.
    return r_(r, a, u) * r_(r, b, v) + r_(r, b, u) * r_(r, a, v);
}

// Forms R E R^T from the non-zero elements only: each (u, v) adds the outer product of columns u
// and v of R. For M2 this sums columns 1 and 2, so R = 1 gives diag(1, 1, 0).
matrix3 rotated(const matrix3& r, const orbital_matrix& e) {
    matrix3 d{};
    for (int k = 0; k < e.n; ++k) {
        const auto [u, v] = e.elements[static_cast<std::size_t>(k)];
        for (int a = 1; a <= 3; ++a)
            for (int b = 1; b <= 3; ++b)
                d[static_cast<std::size_t>(a - 1)][static_cast<std::size_t>(b - 1)] +=
                    r_(r, a, u) * r_(r, b, v);
    }
    return d;
}

} // namespace

std::array<double, 9> map_rotm_to_rijm(const matrix3& r) {
    return {r[0][0], r[0][1], r[0][2], r[1][0], r[1][1], r[1][2], r[2][0], r[2][1], r[2][2]};
}

matrix3 rotate_kpparameter(const matrix3& r, std::string_view kpparameterc) {
    const auto end = kpparameterc.find_last_not_of(' ');
    // An all-blank name is cut to length zero; it matches no table row and ends in the stop below.
    const std::string_view name = kpparameterc.substr(0, end == std::string_view::npos ? 0 : end + 1);
    for (const auto& e : orbital_matrices)
        if (e.name == name) return rotated(r, e);
    stop("Error Rotate_kpParameter: kpParameterC ill-defined.");
}

// Every term is a sum over its parts of wave-vector weight times rotated orbital matrix. With R =
// 1, L1 (t = 1) yields h(1, 1, 1, 1) = 1 from its first part and h(2, 2, 1, 2) = 1 from its
// second.
hvv_table setup_rotationcoeffm(const matrix3& r) {
    // The rotated matrices do not depend on the pair p, so they are computed once ahead of the
    // loops.
    std::array<matrix3, orbital_matrices.size()> d;
    for (std::size_t m = 0; m < orbital_matrices.size(); ++m)
        d[m] = rotated(r, orbital_matrices[m]);
    hvv_table h;
    for (int p = 1; p <= 6; ++p)
        for (int t = 1; t <= 9; ++t) {
            const auto& term = valence_terms[static_cast<std::size_t>(t - 1)];
            for (int c = 0; c < term.n; ++c) {
                const auto& part = term.parts[static_cast<std::size_t>(c)];
                const double w = weight(r, p, part.u, part.v);
                const matrix3& dm = d[static_cast<std::size_t>(part.matrix)];
                for (int b = 1; b <= 3; ++b)
                    for (int a = 1; a <= 3; ++a)
                        h(a, b, t, p) +=
                            w * dm[static_cast<std::size_t>(a - 1)][static_cast<std::size_t>(b - 1)];
            }
        }
    return h;
}

// The orbital index u stays a crystal index while alpha is a simulation axis, hence a single
// factor R(a, u). With R = 1, u = 1 takes k_2 k_3, which is pair 6, so h(1, 1, 6) = 1.
hcv_kikj_table setup_rotationcondm(const matrix3& r) {
    // Crystal orbital u couples through the product of the other two axes.
    constexpr std::array<std::array<int, 3>, 3> uvw = {{{1, 2, 3}, {2, 3, 1}, {3, 1, 2}}};
    hcv_kikj_table h;
    for (int p = 1; p <= 6; ++p)
        for (const auto& [u, v, w] : uvw) {
            const double wp = weight(r, p, v, w);
            for (int a = 1; a <= 3; ++a)
                h(a, u, p) = r_(r, a, u) * wp;
        }
    return h;
}

hcv_ki_table setup_rotation_p_m(const matrix3& r) {
    // Third column of R: the crystal c axis in simulation components.
    const std::array<double, 3> c = {r[0][2], r[1][2], r[2][2]};
    hcv_ki_table h;
    for (int i = 1; i <= 3; ++i)
        for (int a = 1; a <= 3; ++a) {
            const double cc = c[static_cast<std::size_t>(a - 1)] * c[static_cast<std::size_t>(i - 1)];
            h(a, 1, i) = complex(0, cc);
            // Together the two parts give i times the unit matrix, so equal parameters along and
            // across c leave no dependence on R. With R = 1 the first part is non-zero only at a =
            // i = 3, the second at a = i = 1 and 2.
            h(a, 2, i) = complex(0, (a == i ? 1.0 : 0.0) - cc);
        }
    return h;
}

// Sums the outer products of columns 1 and 2 of R. For an orthogonal R this equals delta1 (1 - c
// c^T), with c the third column, so a turn about c changes nothing.
matrix3 setup_crystalsplit_wurm(const matrix3& r, double delta1) {
    matrix3 s{};
    for (int a = 1; a <= 3; ++a)
        for (int b = 1; b <= 3; ++b)
            s[static_cast<std::size_t>(a - 1)][static_cast<std::size_t>(b - 1)] =
                delta1 * (r_(r, a, 1) * r_(r, b, 1) + r_(r, a, 2) * r_(r, b, 2));
    return s;
}

cmatrix6 setup_rotationspin_wurm(const matrix3& r, double delta2, double delta3) {
    // Delta1 is passed as zero because setup_crystalsplit_wurm supplies the crystal field
    // separately; passing it here would count it twice for a caller that adds both.
    const cmatrix6 s = getspinorbitcouplingham(0, delta2, delta3);
    // U(i, j) for the block-diagonal U = diag(R, R).
    const auto u = [&](int i, int j) {
        // Elements between the spin blocks vanish; inside a block the index folds back to 1..3,
        // for example (5, 6) reads R(2, 3).
        if ((i <= 3) != (j <= 3)) return 0.0;
        return r_(r, (i - 1) % 3 + 1, (j - 1) % 3 + 1);
    };
    cmatrix6 us;
    for (int j = 1; j <= 6; ++j)
        for (int i = 1; i <= 6; ++i)
            for (int k = 1; k <= 6; ++k)
                us(i, j) += u(i, k) * s(k, j);
    cmatrix6 out;
    for (int j = 1; j <= 6; ++j)
        for (int i = 1; i <= 6; ++i)
            for (int k = 1; k <= 6; ++k)
                out(i, j) += us(i, k) * u(j, k);
    return out;
}

matrix3 getstrainhamiltonianh_vv(const matrix3& e, const strain_coefficients& c) {
    matrix3 h{};
    h[0][0] = c.l1 * e[0][0] + c.m1 * e[1][1] + c.m2 * e[2][2];
    h[1][1] = c.m1 * e[0][0] + c.l1 * e[1][1] + c.m2 * e[2][2];
    // The z orbital has its own coefficients: a strain e times the unit matrix gives (2 m3 + l2) e
    // here but (l1 + m1 + m2) e on x and y.
    h[2][2] = c.m3 * (e[0][0] + e[1][1]) + c.l2 * e[2][2];
    h[0][1] = h[1][0] = c.n1 * e[0][1];
    h[0][2] = h[2][0] = c.n2 * e[0][2];
    h[1][2] = h[2][1] = c.n2 * e[1][2];
    return h;
}

cmatrix3 getstrainhamiltonianvb3x3(const matrix3& eps, const strain_coefficients& c, const matrix3& r) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (!(eps[i][j] == eps[j][i]))
                stop("Error GetStrainHamiltonianVB3x3: Strain tensor not symmetric.");
    const matrix3 h = getstrainhamiltonianh_vv(eps, c);
    matrix3 rh{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                rh[i][j] += r[i][k] * h[k][j];
    cmatrix3 out{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double s = 0;
            for (int k = 0; k < 3; ++k)
                s += rh[i][k] * r[j][k];
            out[i][j] = complex(s, 0);
        }
    return out;
}

// Elements not set remain zero from the initialisation of cmatrix6. Each off-diagonal element is
// set with its conjugate partner, which keeps the matrix Hermitian. For d1 = 0 and d2 = d3 = D the
// eigenvalues are D (four times) and -2 D (twice), a splitting of 3 D.
cmatrix6 getspinorbitcouplingham(double d1, double d2, double d3) {
    const complex i(0, 1);
    cmatrix6 h;
    h(1, 1) = h(2, 2) = h(4, 4) = h(5, 5) = d1;
    h(1, 2) = -i * d2;
    h(2, 1) = i * d2;
    // The sign is opposite to the spin-up block, since sz changes sign with the spin.
    h(4, 5) = i * d2;
    h(5, 4) = -i * d2;
    // The d3 elements join z of one spin to x and y of the other, so they lie only in the
    // off-diagonal spin blocks.
    h(1, 6) = h(6, 1) = d3;
    h(2, 6) = -i * d3;
    h(6, 2) = i * d3;
    h(3, 4) = h(4, 3) = -d3;
    h(3, 5) = i * d3;
    h(5, 3) = -i * d3;
    return h;
}

} // namespace sq3::mod_setup_rot_kp
