// The terms of the finite-difference k.p operator at one node: the operator
// block of each term (put_together) and the stencils of the second-order,
// mixed, first-order and constant terms, summed into the 19 blocks of the
// node. Every stencil is V times its part of the operator (see
// discretize_kp.hpp).
#include "electronic_structure/setup_kp_hamiltonian/discretize_kp.hpp"

#include "common/stop.hpp"
#include "control_routines/getcontrols.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "numerical_library/integration/mod_checkhermiticity.hpp"

namespace sq3::mod_discretize_kp {

namespace {

using mod_update_rotation::kp_rotation_tables;
const complex i_unit(0.0, 1.0);

// The conjugate transpose of a block.
kp_block adjoint(const kp_block& b) {
    kp_block a;
    for (int c = 1; c <= 8; ++c)
        for (int r = 1; r <= 8; ++r)
            a(r, c) = std::conj(b(c, r));
    return a;
}

void add_scaled(kp_block& to, const kp_block& b, complex f) {
    for (std::size_t n = 0; n < to.flat().size(); ++n)
        to.flat()[n] += f * b.flat()[n];
}

// A 3x3 orbital matrix on the valence block of both spins.
template <class M> void add_to_both_spins(kp_block& b, int r, int s, const M& v) {
    b(2 + r, 2 + s) += v;
    b(5 + r, 5 + s) += v;
}

// The spacings of one term: those of its own axis a, then of the other axes.
struct term_spacings {
    double hm = 0, hp = 0; // lower and upper spacing along the term's axis
    double transverse = 1; // E: the product of the spacing sums of the other simulated axes
    double sum() const { return hm + hp; }
};

// The state of the node that every term reads.
struct node_terms {
    int dim = 0;
    double k[3] = {};
    const std::array<double, 6>& hv;
    const node_sets& sets;
    const std::array<bool, 6>& neuvl;
    const kp_rotation_tables& t;
    bool one_sided = false; // the one-sided form of the first-order terms

    double spacing_sum(int a) const {
        return hv[static_cast<std::size_t>(2 * a - 2)] + hv[static_cast<std::size_t>(2 * a - 1)];
    }
    term_spacings spacings(int a) const {
        term_spacings s{hv[static_cast<std::size_t>(2 * a - 2)], hv[static_cast<std::size_t>(2 * a - 1)],
                        1.0};
        for (int b = 1; b <= dim; ++b)
            if (b != a) s.transverse *= spacing_sum(b);
        return s;
    }
    double volume() const {
        double v = 1;
        for (int a = 1; a <= dim; ++a)
            v *= spacing_sum(a);
        return v;
    }
    kp_block block(int n, const par_vector& c) const { return put_together(n, c, t); }
    // Face of the lower and upper side of axis a (faces in stencil order).
    const par_vector& face(int f) const { return at1(sets.faces, f); }
    static int lower_face(int a) { return 4 - a; }
    static int upper_face(int a) { return 3 + a; }
    bool neumann_lower(int a) const { return at1(neuvl, 2 * a - 1); }
    bool neumann_upper(int a) const { return at1(neuvl, 2 * a); }
};

// Stencil positions of the lower and upper neighbour along axis a.
int lower_position(int a) {
    return 4 - a;
}
int upper_position(int a) {
    return 4 + a;
}

// kaka: (k_a - i d_a) A (k_a - i d_a) with A on the faces of the box.
void getdifferential_kiki(const node_terms& nt, int a, kp_stencil& out) {
    if (a > nt.dim) return;
    kp_block lower = nt.block(a, nt.face(node_terms::lower_face(a)));
    kp_block upper = nt.block(a, nt.face(node_terms::upper_face(a)));
    const kp_block centre = nt.block(a, nt.sets.point);
    if (nt.neumann_lower(a)) lower.fill(0.0);
    if (nt.neumann_upper(a)) upper.fill(0.0);
    const term_spacings s = nt.spacings(a);
    if (s.hm == 0 || s.hp == 0) stop("Error set_ki_ki: hV zero.");
    const double k = nt.k[a - 1], e = s.transverse;
    kp_block& c = at1(out, 4);
    kp_block& u = at1(out, upper_position(a));
    kp_block& l = at1(out, lower_position(a));
    for (std::size_t n = 0; n < c.flat().size(); ++n) {
        const complex au = upper.flat()[n], al = lower.flat()[n];
        c.flat()[n] += e * (2.0 * au / s.hp + 2.0 * al / s.hm + s.sum() * k * k * centre.flat()[n]);
        // The k terms of the two neighbours are each other's Hermitian mirror.
        u.flat()[n] += e * (-2.0 * i_unit * k * au - 2.0 * au / s.hp);
        l.flat()[n] += e * (2.0 * i_unit * k * al - 2.0 * al / s.hm);
    }
}

// The Hermitian mean of the coefficient of k_a k_b: the 2D and 3D stencils
// of a product of two derivatives mix the faces of both axes and cannot tell
// the two orders apart.
kp_block mixed_block(const node_terms& nt, int n, const par_vector& c) {
    const kp_block b = nt.block(n, c);
    kp_block h = adjoint(b);
    for (std::size_t m = 0; m < h.flat().size(); ++m)
        h.flat()[m] = 0.5 * (h.flat()[m] + b.flat()[m]);
    return h;
}

// Adds S + S^H of a mixed stencil S position by position.
void add_with_adjoint(kp_stencil& out, const kp_stencil& s, std::initializer_list<int> positions) {
    for (int m : positions) {
        const kp_block& b = at1(s, m);
        kp_block& o = at1(out, m);
        for (int c = 1; c <= 8; ++c)
            for (int r = 1; r <= 8; ++r)
                o(r, c) += b(r, c) + std::conj(b(c, r));
    }
}

// 2D kxky from the operator blocks of octant 1 (lower side of x and y) and
// octant 4 (upper side of both): the upper triangle of a block from the upper
// quadrant, the lower triangle from the lower one, the diagonal from both.
void set_kxky2d(const kp_block& o1, const kp_block& o4, kp_stencil& out) {
    kp_stencil s{};
    for (int c = 1; c <= 8; ++c)
        for (int r = 1; r <= 8; ++r) {
            const double w = r < c ? 1.0 : (r == c ? 0.5 : 0.0), wl = 1.0 - w;
            at1(s, 4)(r, c) = -2.0 * (o1(r, c) + o4(r, c));
            at1(s, 5)(r, c) = at1(s, 6)(r, c) = 4.0 * w * o4(r, c);
            at1(s, 11)(r, c) = -4.0 * w * o4(r, c);
            at1(s, 2)(r, c) = at1(s, 3)(r, c) = 4.0 * wl * o1(r, c);
            at1(s, 8)(r, c) = -4.0 * wl * o1(r, c);
        }
    add_with_adjoint(out, s, {2, 3, 4, 5, 6, 8, 11});
}

// 3D k_i k_j of axes i < j from the faces of both axes.
void set_ki_kj(const node_terms& nt, int i, int j, kp_stencil& out) {
    const int n = i == 1 ? (j == 2 ? 4 : 5) : 6;
    const auto face = [&](int f, bool neumann) {
        kp_block b = mixed_block(nt, n, nt.face(f));
        if (neumann) b.fill(0.0);
        return b;
    };
    const kp_block im = face(node_terms::lower_face(i), nt.neumann_lower(i));
    const kp_block ip = face(node_terms::upper_face(i), nt.neumann_upper(i));
    const kp_block jm = face(node_terms::lower_face(j), nt.neumann_lower(j));
    const kp_block jp = face(node_terms::upper_face(j), nt.neumann_upper(j));
    const double f = nt.spacing_sum(6 - i - j);
    // Positions of the offsets (-,-), (+,-), (-,+), (+,+) in (i, j).
    static constexpr int pos[3][4] = {{8, 9, 10, 11}, {12, 13, 14, 15}, {16, 17, 18, 19}};
    const int* p = pos[n - 4];
    kp_stencil s{};
    for (std::size_t e = 0; e < im.flat().size(); ++e) {
        at1(s, p[0]).flat()[e] = -0.5 * f * (im.flat()[e] + jm.flat()[e]);
        at1(s, p[1]).flat()[e] = 0.5 * f * (ip.flat()[e] + jm.flat()[e]);
        at1(s, p[2]).flat()[e] = 0.5 * f * (im.flat()[e] + jp.flat()[e]);
        at1(s, p[3]).flat()[e] = -0.5 * f * (ip.flat()[e] + jp.flat()[e]);
    }
    add_with_adjoint(out, s, {p[0], p[1], p[2], p[3]});
}

void getdifferential_kikj(const node_terms& nt, kp_stencil& out) {
    if (nt.dim == 2) {
        set_kxky2d(mixed_block(nt, 4, nt.sets.octants.row(1)), mixed_block(nt, 4, nt.sets.octants.row(4)),
                   out);
    } else if (nt.dim == 3) {
        set_ki_kj(nt, 1, 2, out);
        set_ki_kj(nt, 1, 3, out);
        set_ki_kj(nt, 2, 3, out);
    }
}

// The coefficient A of the terms linear in the derivative along axis a for
// the parameter vector c: half the momentum block, plus k_b times the mixed
// block for every axis b > a that is not simulated.
kp_block linear_block(const node_terms& nt, int a, const par_vector& c) {
    kp_block t = nt.block(7 + a, c);
    for (auto& v : t.flat())
        v *= 0.5;
    static constexpr int mixed[3][3] = {{0, 4, 5}, {0, 0, 6}, {0, 0, 0}};
    for (int b = nt.dim + 1; b <= 3; ++b)
        if (b > a) add_scaled(t, nt.block(mixed[a - 1][b - 1], c), nt.k[b - 1]);
    return t;
}

// The terms linear in the derivative along axis a, (k_a - i d_a) A +
// A^H (k_a - i d_a) with A the linear block; the node's block carries the
// k_a offset with A at the node.
// Central form (the default): every entry takes the central difference, and
// the coupling to a neighbour takes the block of the face between the two
// in both parts, A_f + A_f^H. The block of a node towards a neighbour is
// then the adjoint of the neighbour's block back, and the operator of a
// grid mirrored about a node is the mirror image of the operator, so a
// mirror-symmetric structure keeps its spin pairs degenerate.
// One-sided form: backward differences below the band diagonal, forward
// ones above it, central ones on it; the first part takes A on the faces,
// the second A at the node. It breaks that mirror symmetry at first order
// in the spacing.
void getdifferential_ki(const node_terms& nt, int a, kp_stencil& out) {
    if (a > nt.dim) return;
    kp_block lower = linear_block(nt, a, nt.face(node_terms::lower_face(a)));
    kp_block upper = linear_block(nt, a, nt.face(node_terms::upper_face(a)));
    const kp_block centre = linear_block(nt, a, nt.sets.point);
    if (nt.neumann_lower(a)) lower.fill(0.0);
    if (nt.neumann_upper(a)) upper.fill(0.0);
    const kp_block right = adjoint(centre);
    const term_spacings s = nt.spacings(a);
    const double e = s.transverse, ks = nt.k[a - 1] * s.sum();
    kp_block& m4 = at1(out, 4);
    kp_block& mm = at1(out, lower_position(a));
    kp_block& mp = at1(out, upper_position(a));
    if (!nt.one_sided) {
        for (int c = 1; c <= 8; ++c)
            for (int r = 1; r <= 8; ++r) {
                m4(r, c) += e * ks * (centre(r, c) + right(r, c));
                mm(r, c) += e * i_unit * (lower(r, c) + std::conj(lower(c, r)));
                mp(r, c) -= e * i_unit * (upper(r, c) + std::conj(upper(c, r)));
            }
        return;
    }
    const complex two_i = 2.0 * i_unit;
    for (int c = 1; c <= 8; ++c)
        for (int r = 1; r <= 8; ++r) {
            const complex tc = centre(r, c), tr = right(r, c);
            m4(r, c) += e * ks * (tc + tr);
            if (r > c) {
                mm(r, c) += e * two_i * (lower(r, c) + tr);
                m4(r, c) -= e * two_i * (tc + tr);
            } else if (r == c) {
                mm(r, c) += e * i_unit * (lower(r, r) + tr);
                mp(r, c) -= e * i_unit * (upper(r, r) + tr);
            } else {
                m4(r, c) += e * two_i * (tc + tr);
                mp(r, c) -= e * two_i * (upper(r, c) + tr);
            }
        }
}

// The terms without a derivative: products and single components along the
// axes that are not simulated, and the constant term.
void getdifferential_constant(const node_terms& nt, kp_stencil& out) {
    const par_vector& p = nt.sets.point;
    const double ky = nt.k[1], kz = nt.k[2];
    kp_block c;
    if (nt.dim == 1) {
        add_scaled(c, nt.block(2, p), ky * ky);
        const kp_block yz = nt.block(6, p);
        add_scaled(c, yz, ky * kz);
        add_scaled(c, adjoint(yz), ky * kz);
        add_scaled(c, nt.block(9, p), ky);
    }
    if (nt.dim <= 2) {
        add_scaled(c, nt.block(3, p), kz * kz);
        add_scaled(c, nt.block(10, p), kz);
    }
    add_scaled(c, put_together(7, p, nt.t, true), 1.0);
    for (auto& v : c.flat())
        v *= nt.volume();
    mod_checkhermiticity::checkhermiticity(matrix_view<const complex>(c.data(), 8, 8),
                                           "Hermiticity test: subroutine GetDifferential_constant");
    add_scaled(at1(out, 4), c, 1.0);
}

} // namespace

kp_block put_together(int num_diff, const par_vector& c, const kp_rotation_tables& t,
                      std::optional<bool> ec_ev_strainl) {
    if (num_diff < 1 || num_diff > 10) stop("Error put_together: num_diff out of range.");
    kp_block b;
    const auto p = [&](int n) { return at1(c, n); };
    const double h = derived_constants::h2b2m_evaa2;
    if (num_diff <= 6) {
        const int n = num_diff;
        const bool diagonal_pair = n <= 3;
        // Valence: the N terms as they stand (with their mirror on a diagonal
        // pair), the others halved on a mixed pair.
        for (int s = 1; s <= 3; ++s)
            for (int r = 1; r <= 3; ++r) {
                double v = 0;
                for (int q = 1; q <= 9; ++q) {
                    double w = t.rotation_hvv_kikjv(r, s, q, n);
                    if (q >= 6 && diagonal_pair) w += t.rotation_hvv_kikjv(s, r, q, n);
                    if (q <= 5 && !diagonal_pair) w *= 0.5;
                    v += p(q) * w;
                }
                add_to_both_spins(b, r, s, complex(v, 0.0));
            }
        const double half = diagonal_pair ? 1.0 : 0.5;
        for (int m = 1; m <= 3; ++m) {
            double w = 0;
            for (int u = 1; u <= 3; ++u)
                w += p(9 + u) * t.rotation_hcv_kikjv(m, u, n);
            w *= half;
            b(1, 2 + m) += w;
            b(2, 5 + m) += w;
            b(2 + m, 1) += w;
            b(5 + m, 2) += w;
        }
        // Conduction band: S2 across and S1 along the crystal's third axis.
        static constexpr int axis_a[6] = {1, 2, 3, 1, 1, 2}, axis_b[6] = {1, 2, 3, 2, 3, 3};
        const double ra = t.rotm[static_cast<std::size_t>(axis_a[n - 1] - 1)][2];
        const double rb = t.rotm[static_cast<std::size_t>(axis_b[n - 1] - 1)][2];
        const double aniso = h * (p(15) - p(16)) * ra * rb;
        b(1, 1) = b(2, 2) = aniso;
        if (diagonal_pair) {
            b(1, 1) += h * p(16);
            b(2, 2) += h * p(16);
            for (int m = 3; m <= 8; ++m)
                b(m, m) += h;
        }
        return b;
    }
    if (num_diff == 7) {
        for (int s = 1; s <= 6; ++s)
            for (int r = 1; r <= 6; ++r)
                b(2 + r, 2 + s) += t.rotationspin_wurm(r, s);
        for (int s = 1; s <= 3; ++s)
            for (int r = 1; r <= 3; ++r)
                add_to_both_spins(
                    b, r, s,
                    complex(
                        t.cryssplit_wurm[static_cast<std::size_t>(r - 1)][static_cast<std::size_t>(s - 1)],
                        0.0));
        if (ec_ev_strainl) {
            if (!*ec_ev_strainl)
                stop("Error put_together: Something went wrong. Ec_Ev_StrainL = .FALSE. but it should be "
                     ".TRUE.");
            b(1, 1) += p(17);
            b(2, 2) += p(17);
            for (int m = 3; m <= 8; ++m)
                b(m, m) += p(18);
            for (int s = 1; s <= 3; ++s)
                for (int r = 1; r <= 3; ++r)
                    add_to_both_spins(b, r, s,
                                      t.strainhamiltonianvb_3x3m[static_cast<std::size_t>(r - 1)]
                                                                [static_cast<std::size_t>(s - 1)]);
        }
        return b;
    }
    const int d = num_diff - 7;
    for (int m = 1; m <= 3; ++m) {
        const complex z = p(13) * t.rotation_hcv_kiv(m, 1, d) + p(14) * t.rotation_hcv_kiv(m, 2, d);
        b(1, 2 + m) += z;
        b(2, 5 + m) += z;
        b(2 + m, 1) += std::conj(z);
        b(5 + m, 2) += std::conj(z);
    }
    return b;
}

kp_stencil discretize_kp(int i, int j, int k, double kx, double ky, double kz,
                         const std::array<double, 6>& hv, const node_sets& sets,
                         const std::array<bool, 6>& neuvl, mod_update_rotation::kp_rotation_tables& t) {
    check_neumann_sides(i, j, k, neuvl);
    mod_update_rotation::updaterotation_kp_strain(i, j, k, at1(sets.point, 19), at1(sets.point, 20),
                                                  at1(sets.point, 21), t);
    const int dim = module_common_masks::domain_dimension;
    const node_terms nt{dim, {kx, ky, kz}, hv, sets, neuvl, t, getcontrols::getkponesideddifferencesl(dim)};
    kp_stencil out{};
    for (int a = 1; a <= 3; ++a)
        getdifferential_kiki(nt, a, out);
    getdifferential_kikj(nt, out);
    for (int a = 1; a <= 3; ++a)
        getdifferential_ki(nt, a, out);
    getdifferential_constant(nt, out);
    return out;
}

} // namespace sq3::mod_discretize_kp
