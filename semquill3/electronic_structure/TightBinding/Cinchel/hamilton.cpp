/*
 * Turns the crystal model into Hamiltonian matrices in two phases. The tb_hamiltonian constructor
 * does the work that does not depend on k: it walks the atom pairs, stars and star members,
 * rotates the couplings into one block per bond, and prepares the on-site energies and spin-orbit
 * blocks. build then sums those blocks with the Bloch phase of one k vector, adds the derivatives
 * on request, and finally doubles the matrix for spin. Since build is const and starts from
 * cleared results, one object serves many k vectors. hamilton runs both phases for a single k.
 */
#include "electronic_structure/TightBinding/Cinchel/hamilton.hpp"

#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sq3::cinchel {

// The cosines are copies, so the snapping to the axis stays local. With tolerance 1e-10, (1e-12,
// 0, -1) becomes exactly (0, 0, -1). A zero vector has n = 0, which takes the n >= 0 branch to +z.
void kosterslater(double l, double m, double n, const lacewright::sk_parameters& v, int no_d,
                  double tolerance, lacewright::sk_table& e) {
    if (std::sqrt(l * l + m * m) < tolerance) {
        l = 0.0;
        m = 0.0;
        n = n >= 0.0 ? 1.0 : -1.0;
    }
    lacewright::two_centre_table(l, m, n, v, no_d == 0, e);
}

// U is Hermitian, each entry being set together with its conjugate partner. F is not: it is
// antisymmetric, F(r, c) = -F(c, r), and stands for the down-up block alone, whose adjoint would
// be the up-down block. A changed entry needs its partner changed with it.
void v_spin_orbit(double lp, double ld, int no_d, so_block& u, so_block& d, so_block& f) {
    // The caller reuses the same three blocks from atom to atom, and only nonzero entries are
    // assigned below.
    for (so_block* b : {&u, &d, &f})
        for (auto& row : *b)
            row.fill(0.0);
    const complex i(0.0, 1.0);
    // Internal indices: 2 px, 3 py, 4 pz, 6 dxy, 7 dyz, 8 dzx, 9 dx2-y2, 10 d3z2-r2.
    auto U = [&](int r, int c) -> complex& { return at1(at1(u, r), c); };
    auto F = [&](int r, int c) -> complex& { return at1(at1(f, r), c); };
    U(3, 2) = i * lp;
    U(2, 3) = -i * lp;
    F(2, 4) = -lp;
    F(3, 4) = -i * lp;
    F(4, 2) = lp;
    F(4, 3) = i * lp;
    if (no_d == 0) {
        const double r3 = std::sqrt(3.0);
        U(8, 7) = -i * ld;
        U(7, 8) = i * ld;
        U(9, 6) = -2.0 * i * ld;
        U(6, 9) = 2.0 * i * ld;
        F(7, 6) = ld;
        F(6, 7) = -ld;
        F(6, 8) = -i * ld;
        F(8, 6) = i * ld;
        F(9, 7) = i * ld;
        F(7, 9) = -i * ld;
        F(9, 8) = -ld;
        F(8, 9) = ld;
        F(10, 7) = i * r3 * ld;
        F(7, 10) = -i * r3 * ld;
        F(10, 8) = r3 * ld;
        F(8, 10) = -r3 * ld;
    }
    for (std::size_t r = 0; r < 10; ++r)
        for (std::size_t c = 0; c < 10; ++c)
            d[r][c] = -u[r][c];
}

// Trailing blanks are dropped so that blank-padded text matches; leading blanks and letter case
// still count.
derivative_kind derivative_mode(std::string_view derivativec) {
    std::string_view t = derivativec;
    while (!t.empty() && t.back() == ' ')
        t.remove_suffix(1);
    if (t == "1st derivative") return derivative_kind::first;
    if (t == "2nd derivative") return derivative_kind::second;
    out::print({"Error derivative_hamiltonian: derivativeC ill-defined."});
    out::print({"derivativeC = ", derivativec});
    stop();
}

// The model must be filled beforehand, and with fuzzyequal set that includes distance_0 and
// distance_pow. Atoms run over i >= j only, which yields the atom blocks on and below the
// diagonal.
tb_hamiltonian::tb_hamiltonian(const cinchel_model& m, const std::vector<pair_stars>& stars)
    : nstates_(m.nstates), nbasis_(m.nbasis), n_(m.nstates * m.nbasis) {
    const lattice_record& L = m.lattice;
    onsite_.resize(static_cast<std::size_t>(n_));
    // States run fastest within an atom: with 5 states, state 3 of atom 2 is row 5 * 1 + 3 = 8.
    for (int t = 1; t <= nbasis_; ++t)
        for (int a = 1; a <= nstates_; ++a)
            at1(onsite_, nstates_ * (t - 1) + a) = m.onsite(t, a);
    lacewright::sk_parameters v{};
    lacewright::sk_table e{};
    for (int i = 1; i <= nbasis_; ++i)
        for (int j = 1; j <= i; ++j) {
            const int p = pair_index(i, j);
            const pair_stars& ps = at1(stars, p);
            const vec3 delta = compute_deltabasis(L, j, i);
            for (int s = 1; s <= ps.count; ++s) {
                const star& st = at1(ps.s, s);
                // Couplings that the input does not list stay zero in the full internal parameter
                // set.
                v.fill(0.0);
                for (int k = 1; k <= m.ncoup; ++k)
                    at1(v, at1(m.coup_index, k)) = m.tb_coup(p, s, k);
                for (int mem = 1; mem <= st.members; ++mem) {
                    bond b{i, j, at1(st.n, mem), lattice_vector(L, at1(st.n, mem)), {}};
                    const vec3 x{b.r[0] + delta[0], b.r[1] + delta[1], b.r[2] + delta[2]};
                    const double own = std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]);
                    // Without fuzzyequal each member takes the length of its star and the
                    // tabulated couplings. With it, the member's own length is used and each
                    // coupling is scaled by (d0 / d)^power: d0 = 2.0, d = 2.5 and power 2 give a
                    // factor of 0.64.
                    double d = st.length;
                    if (L.fuzzyequal) {
                        d = own;
                        for (int k = 1; k <= m.ncoup; ++k)
                            at1(v, at1(m.coup_index, k)) =
                                m.tb_coup(p, s, k) *
                                std::pow(m.distance_0(p, s) / d, m.distance_pow(p, s, k));
                    }
                    double l = 0, mm = 0, nn = 0;
                    // A length within eps would make the division meaningless; the cosines stay
                    // zero and kosterslater takes the bond along +z.
                    if (d > L.eps) {
                        l = x[0] / d;
                        mm = x[1] / d;
                        nn = x[2] / d;
                    }
                    kosterslater(l, mm, nn, v, m.no_d, L.eps, e);
                    // Moves the table from internal indices to input state positions, column by
                    // column with a fixed stride of 10 whatever nstates is: a = 3, c = 2 lands at
                    // 13. build reads with the same formula.
                    for (int a = 1; a <= nstates_; ++a)
                        for (int c = 1; c <= nstates_; ++c)
                            at1(b.e, (c - 1) * 10 + a) =
                                at1(at1(e, at1(m.state_index, a)), at1(m.state_index, c));
                    bonds_.push_back(b);
                }
            }
        }
    // Without spin-orbit data, or for a non-relativistic model, has_so_ stays 0 and build passes
    // over these blocks.
    const bool spin = m.relativistic && !m.lambda_p.empty();
    so_u_.resize(static_cast<std::size_t>(nbasis_));
    so_d_.resize(static_cast<std::size_t>(nbasis_));
    so_f_.resize(static_cast<std::size_t>(nbasis_));
    has_so_.assign(static_cast<std::size_t>(nbasis_), 0);
    so_block u, dd, f;
    for (int t = 1; t <= nbasis_ && spin; ++t) {
        const double lp = at1(m.lambda_p, t), ld = at1(m.lambda_d, t);
        at1(has_so_, t) = lp != 0.0 || ld != 0.0;
        v_spin_orbit(lp, ld, m.no_d, u, dd, f);
        for (int a = 1; a <= nstates_; ++a)
            for (int c = 1; c <= nstates_; ++c) {
                const int al = at1(m.state_index, a), be = at1(m.state_index, c);
                at1(at1(at1(so_u_, t), a), c) = at1(at1(u, al), be);
                at1(at1(at1(so_d_, t), a), c) = at1(at1(dd, al), be);
                at1(at1(at1(so_f_, t), a), c) = at1(at1(f, al), be);
            }
    }
}

// Entries of zham above the diagonal must not be read: bonds between equal atoms and the
// spin-orbit blocks add into them, but they are never cleared.
void tb_hamiltonian::build(const vec3& k, bool relativistic, farray<complex, 2>& zham,
                           farray<complex, 3>* zderiv1, farray<complex, 3>* zderiv2) const {
    const int N = dimension(relativistic);
    // Only the lower triangle of H, and the atom blocks on and below the
    // diagonal of the derivatives, are results: only those are cleared.
    if (!zham.allocated() || zham.extent(1) != N || zham.extent(2) != N) zham.allocate({N, N});
    for (int c = 1; c <= N; ++c)
        std::fill(&zham(c, c), &zham(N, c) + 1, complex(0.0));
    for (auto [z, nq] : {std::pair{zderiv1, 3}, std::pair{zderiv2, 6}}) {
        if (!z) continue;
        if (!z->allocated() || z->extent(1) != n_ || z->extent(2) != n_ || z->extent(3) != nq)
            z->allocate({n_, n_, nq});
        // Clearing starts at the first row of the column's own atom block: with 5 states, column 7
        // starts at row 5 * (6 / 5) + 1 = 6.
        for (int q = 1; q <= nq; ++q)
            for (int c = 1; c <= n_; ++c)
                std::fill(&(*z)(nstates_ * ((c - 1) / nstates_) + 1, c, q), &(*z)(n_, c, q) + 1,
                          complex(0.0));
    }
    for (int r = 1; r <= n_; ++r)
        zham(r, r) = at1(onsite_, r);
    const double two_pi = 2.0 * std::numbers::pi;
    const complex i1(0.0, 1.0);
    for (const bond& b : bonds_) {
        // k and n are coefficients in reciprocal and direct lattice vectors, so 2 pi k.n is the
        // phase of the lattice vector alone. For k = (0.5, 0, 0) and n = (1, 0, 0) it is pi and w
        // = -1.
        const double phi = two_pi * (k[0] * b.n[0] + k[1] * b.n[1] + k[2] * b.n[2]);
        const complex w(std::cos(phi), std::sin(phi));
        const int r0 = nstates_ * (b.i - 1), c0 = nstates_ * (b.j - 1);
        // Differentiating exp(i K.R) once brings down i R, twice -R R. The six second components
        // are ordered xx, yx, yy, zx, zy, zz. R must be the same lattice vector as in the phase,
        // without the basis difference.
        const std::array<complex, 3> f1{i1 * b.r[0], i1 * b.r[1], i1 * b.r[2]};
        const std::array<double, 6> f2{-b.r[0] * b.r[0], -b.r[1] * b.r[0], -b.r[1] * b.r[1],
                                       -b.r[2] * b.r[0], -b.r[2] * b.r[1], -b.r[2] * b.r[2]};
        for (int c = 1; c <= nstates_; ++c)
            for (int a = 1; a <= nstates_; ++a) {
                const complex we = w * at1(b.e, (c - 1) * 10 + a);
                zham(r0 + a, c0 + c) += we;
                if (zderiv1)
                    for (int q = 1; q <= 3; ++q)
                        (*zderiv1)(r0 + a, c0 + c, q) += we * at1(f1, q);
                if (zderiv2)
                    for (int q = 1; q <= 6; ++q)
                        (*zderiv2)(r0 + a, c0 + c, q) += we * at1(f2, q);
            }
    }
    if (!relativistic) return;
    // The spin-down block is a copy of the spin-up one, so this has to come before the spin-orbit
    // terms; otherwise U would be copied into the down block as well.
    for (int c = 1; c <= n_; ++c)
        for (int r = c; r <= n_; ++r)
            zham(n_ + r, n_ + c) = zham(r, c);
    for (int t = 1; t <= nbasis_; ++t) {
        if (!at1(has_so_, t)) continue;
        for (int a = 1; a <= nstates_; ++a)
            for (int c = 1; c <= nstates_; ++c) {
                const int u = soind(a, t, 1, nstates_, nbasis_), uc = soind(c, t, 1, nstates_, nbasis_);
                const int d = soind(a, t, 2, nstates_, nbasis_), dc = soind(c, t, 2, nstates_, nbasis_);
                zham(u, uc) += at1(at1(at1(so_u_, t), a), c);
                zham(d, dc) += at1(at1(at1(so_d_, t), a), c);
                // Spin is the slowest index, so down rows with up columns lie below the diagonal
                // and F is the only off-diagonal spin block needed.
                zham(d, uc) += at1(at1(at1(so_f_, t), a), c);
            }
    }
}

// Every call repeats the star search and the bond setup, so a loop over many k vectors is better
// served by one tb_hamiltonian.
void hamilton(const cinchel_model& m, const search_range& range, const vec3& k, bool relativistic,
              farray<complex, 2>& zham, farray<complex, 3>* zderiv1, farray<complex, 3>* zderiv2) {
    tb_hamiltonian(m, all_stars(m, range)).build(k, relativistic, zham, zderiv1, zderiv2);
}

} // namespace sq3::cinchel
