// The stored Hamiltonian in dense blocks between atoms: its product equals
// the element-wise product of the stored stream for every storage, group
// layout and scalar type; blocks that share their first values, or their
// values in another shape, are not mistaken for one another.
#include "electronic_structure/TightBinding/lacewright/lanczos.hpp"
#include "electronic_structure/TightBinding/lacewright/parameter.hpp"
#include "electronic_structure/TightBinding/lacewright/stored_blocks.hpp"

#include "common/one_based.hpp"
#include "common/run_state.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>
#include <vector>

namespace {

namespace lw = sq3::lacewright;
using cplx = std::complex<double>;
using sq3::at1;

enum class storage { upper, lower, full };

struct layout {
    const char* name;
    std::vector<int> states;   // n_st per atom
    std::vector<int> dangling; // n_dg per atom
    int spins;
    int extra_rows; // rows beyond the atoms' (the groups then fall back to one row each)
};

// A Hermitian test matrix on the rows of `groups`: couplings between atoms
// 1 and 2 apart and inside each atom, taken from three value patterns over
// the position in the block (row after row), so that many blocks are
// equal; patterns 1 and 2 differ only in the last value, and a pattern in
// a block of 2 x 3 has the values of one of 3 x 2 in the same order. Every
// fourth row has no stored diagonal.
std::vector<cplx> test_matrix(int n, const std::vector<int>& first, bool complex_values) {
    std::vector<cplx> h(static_cast<std::size_t>(n) * n);
    const auto at = [&](int r, int c) -> cplx& { return h[static_cast<std::size_t>(r - 1) * n + (c - 1)]; };
    const auto pattern = [&](int p, int t, int size) {
        const double re =
            0.25 * t - 0.03 * t * t + 0.01 * (p == 2 ? 1 : p) + (p == 2 && t == size ? 0.75 : 0.0);
        return cplx(re, complex_values ? 0.1 * t - 0.02 * (p == 2 ? 1 : p) : 0.0);
    };
    const int groups = static_cast<int>(first.size()) - 1;
    for (int g = 1; g <= groups; ++g)
        for (int d = 0; d <= 2; ++d) {
            const int hg = g + d;
            if (hg > groups) continue;
            const int rows = at1(first, g + 1) - at1(first, g);
            const int columns = at1(first, hg + 1) - at1(first, hg);
            for (int r = at1(first, g); r < at1(first, g + 1); ++r)
                for (int c = at1(first, hg); c < at1(first, hg + 1); ++c) {
                    if (d == 0 && c <= r) continue;
                    const int t = (r - at1(first, g)) * columns + (c - at1(first, hg)) + 1;
                    const cplx v = pattern(1 + (g + d) % 3, t, rows * columns);
                    at(r, c) = v;
                    at(c, r) = std::conj(v);
                }
        }
    for (int r = 1; r <= n; ++r)
        if (r % 4 != 0) at(r, r) = cplx(0.3 * r, 0.0);
    return h;
}

// Streams the nonzero elements of h into parameter.a / ab in `format`.
void store(const std::vector<cplx>& h, int n, storage format) {
    lw::parameter.a.clear();
    lw::parameter.ab.clear();
    for (int r = 1; r <= n; ++r) {
        lw::parameter.a.push_back(-r);
        for (int c = 1; c <= n; ++c) {
            if (format == storage::upper && c < r) continue;
            if (format == storage::lower && c > r) continue;
            const cplx v = h[static_cast<std::size_t>(r - 1) * n + (c - 1)];
            if (v == cplx{}) continue;
            lw::parameter.a.push_back(c);
            lw::parameter.ab.push_back(v);
        }
    }
    lw::parameter.n_ham = n;
}

// y = (H - lambda) x element by element from the stream: each stored (r, c)
// adds v x(c) to y(r) and, off the diagonal, conj(v) x(r) to y(c). `size`
// gets the sum of the magnitudes of each row's terms (the scale of its
// rounding).
std::vector<cplx> stream_product(const std::vector<cplx>& x, double lambda, std::vector<double>& size) {
    std::vector<cplx> y(x.size());
    size.assign(x.size(), 0.0);
    int row = 0, k = 0;
    for (const int c : lw::parameter.a) {
        if (c < 0) {
            row = -c;
            continue;
        }
        const cplx v = at1(lw::parameter.ab, ++k);
        at1(y, row) += v * at1(x, c);
        at1(size, row) += std::abs(v * at1(x, c));
        if (c != row) {
            at1(y, c) += std::conj(v) * at1(x, row);
            at1(size, c) += std::abs(v * at1(x, row));
        }
    }
    for (std::size_t i = 0; i < y.size(); ++i) {
        y[i] -= lambda * x[i];
        size[i] += std::abs(lambda * x[i]);
    }
    return y;
}

TEST(LacewrightStoredBlocks, ProductEqualsTheStreamForEveryStorageAndLayout) {
    const std::vector<layout> layouts = {
        {"uniform sp3s*-like atoms", {5, 5, 5, 5, 5, 5, 5}, {0, 0, 0, 0, 0, 0, 0}, 1, 0},
        {"atoms of two spins", {5, 5, 5, 5}, {0, 0, 0, 0}, 2, 0},
        {"atoms with hydrogen orbitals", {2, 3, 1, 3, 2, 1}, {1, 0, 2, 0, 1, 0}, 1, 0},
        {"blocks of 2 x 3 and 3 x 2", {2, 3, 2, 3, 2, 3}, {0, 0, 0, 0, 0, 0}, 1, 0},
        {"atoms short of the rows", {3, 3, 3}, {0, 0, 0}, 1, 2},
    };
    for (const layout& l : layouts)
        for (const storage format : {storage::upper, storage::lower, storage::full})
            for (const bool complex_values : {false, true}) {
                sq3::run_state::reset_all();
                const int atoms = static_cast<int>(l.states.size());
                lw::parameter.n_basis = atoms;
                lw::parameter.n_st = l.states;
                lw::parameter.n_dg = l.dangling;
                lw::parameter.n_spin = l.spins;
                std::vector<int> first{1};
                for (int a = 1; a <= atoms; ++a)
                    first.push_back(first.back() + l.spins * (at1(l.states, a) + at1(l.dangling, a)));
                for (int e = 1; e <= l.extra_rows; ++e)
                    first.push_back(first.back() + 1);
                const int n = first.back() - 1;
                store(test_matrix(n, first, complex_values), n, format);
                const std::string label = std::string(l.name) +
                                          (format == storage::upper   ? ", upper"
                                           : format == storage::lower ? ", lower"
                                                                      : ", full") +
                                          (complex_values ? ", complex" : ", real");

                std::vector<cplx> x(static_cast<std::size_t>(n));
                for (int i = 1; i <= n; ++i)
                    at1(x, i) = cplx(std::sin(0.7 * i), complex_values ? std::cos(1.3 * i) : 0.0);
                const double lambda = 0.37;
                std::vector<double> size;
                const std::vector<cplx> unshifted = stream_product(x, 0.0, size);
                const std::vector<cplx> expected = stream_product(x, lambda, size);
                const auto near = [&](int i) { return 1e-14 * (1.0 + at1(size, i)); };

                std::vector<cplx> y(static_cast<std::size_t>(n));
                lw::prod_z(y, x);
                for (int i = 1; i <= n; ++i)
                    ASSERT_NEAR(std::abs(at1(y, i) - at1(unshifted, i)), 0.0, near(i))
                        << label << ", row " << i;

                const lw::stored_blocks<cplx> mc = lw::gather_blocks<cplx>(n);
                lw::blocked_product<cplx>(mc, y, x, lambda);
                for (int i = 1; i <= n; ++i)
                    ASSERT_NEAR(std::abs(at1(y, i) - at1(expected, i)), 0.0, near(i))
                        << label << ", row " << i;

                if (!complex_values) {
                    const lw::stored_blocks<double> mr = lw::gather_blocks<double>(n);
                    std::vector<double> xr(static_cast<std::size_t>(n)), yr(static_cast<std::size_t>(n));
                    for (int i = 1; i <= n; ++i)
                        at1(xr, i) = at1(x, i).real();
                    lw::blocked_product<double>(mr, yr, xr, lambda);
                    for (int i = 1; i <= n; ++i)
                        ASSERT_NEAR(at1(yr, i), at1(expected, i).real(), near(i)) << label << ", row " << i;
                }
            }
    sq3::run_state::reset_all();
}

TEST(LacewrightStoredBlocks, EqualBlocksAreKeptOnceAndGroupsFollowTheAtoms) {
    sq3::run_state::reset_all();
    // Seven atoms of five orbitals: couplings at distance 1 and 2 use three
    // patterns, inside each atom as well.
    lw::parameter.n_basis = 7;
    lw::parameter.n_st.assign(7, 5);
    lw::parameter.n_dg.assign(7, 0);
    lw::parameter.n_spin = 1;
    std::vector<int> first;
    for (int a = 1; a <= 8; ++a)
        first.push_back(5 * (a - 1) + 1);
    store(test_matrix(35, first, true), 35, storage::upper);
    const lw::stored_blocks<cplx> m = lw::gather_blocks<cplx>(35);
    EXPECT_EQ(m.uniform, 5);
    EXPECT_EQ(m.first, first);
    EXPECT_EQ(m.block_column.size(), 11u); // 6 + 5 pairs of atoms
    // Three patterns between atoms and two inside them (patterns 1 and 2
    // differ only on the diagonal, which is not part of an atom's own
    // block), each block with its copy by columns: 5 x 2 x 25 values.
    EXPECT_EQ(m.pool.size(), 250u);
    sq3::run_state::reset_all();
}

} // namespace
