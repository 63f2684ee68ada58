// The four-band k.p coefficient matrices and their nine-point difference star:
// the bulk bands of both orientations against the closed-form Luttinger bands,
// the rotated orientation against the substitution of its wave vector, the
// bulk dispersion of the discretised operator (second order in k D), the
// Hermitian device matrix the star assembles, the star's neighbour table and
// the layout of the square device matrix.
#include "CBR/kp/kp_constants.hpp"
#include "CBR/kp/kp_matrices.hpp"
#include "common/run_state.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "numerical_library/lapack_interface.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <vector>

namespace kc = sq3::cbr_kp::constants;
namespace km = sq3::cbr_kp::matrices;
using cplx = std::complex<double>;
using sq3::array2;
using sq3::array3;
using sq3::array4;

namespace {

constexpr double c_kin = 3.80998212; // hbar^2 / 2 m0, eV Angstrom^2
// GaAs Luttinger parameters.
constexpr double g1 = 6.98, g2 = 2.06, g3 = 2.93;

class KpMatrices : public ::testing::Test {
  protected:
    void SetUp() override {
        sq3::run_state::reset_all();
        sq3::derived_constants::h2b2m_evaa2 = c_kin;
        kc::num_bands = 4;
        kc::delta_x = kc::delta_y = 5.0;
        km::allocate_coefficient_matrices(4);
    }
    void TearDown() override { sq3::run_state::reset_all(); }
};

using mat4 = std::array<cplx, 16>; // column-major 4 x 4

mat4 bulk(double kx, double ky) {
    mat4 h{};
    for (int j = 1; j <= 4; ++j)
        for (int i = 1; i <= 4; ++i)
            h[static_cast<std::size_t>((i - 1) + 4 * (j - 1))] =
                km::h0(i, j) + km::hx(i, j) * kx + km::hy(i, j) * ky + km::hxx(i, j) * kx * kx +
                km::hxy(i, j) * kx * ky + km::hyy(i, j) * ky * ky;
    return h;
}

std::array<double, 4> eigenvalues(mat4 h) {
    std::array<double, 4> w{};
    EXPECT_EQ(LAPACKE_zheev(LAPACK_COL_MAJOR, 'N', 'U', 4, h.data(), 4, w.data()), 0);
    return w;
}

// Closed-form Luttinger hole bands (hole energies), each twice degenerate:
// C [g1 k^2 -/+ 2 sqrt(g2^2 k^4 + 3 (g3^2 - g2^2)(kx^2 ky^2 + ky^2 kz^2 + kz^2 kx^2))].
std::array<double, 4> luttinger(double k1, double k2, double k3) {
    const double k2s = k1 * k1 + k2 * k2 + k3 * k3;
    const double root =
        2 * std::sqrt(g2 * g2 * k2s * k2s +
                      3 * (g3 * g3 - g2 * g2) * (k1 * k1 * k2 * k2 + k2 * k2 * k3 * k3 + k3 * k3 * k1 * k1));
    const double lo = c_kin * (g1 * k2s - root), hi = c_kin * (g1 * k2s + root);
    return {lo, lo, hi, hi};
}

double max_hermitian_defect(const array2<cplx>& m) {
    double worst = 0;
    for (int j = 1; j <= m.extent(2); ++j)
        for (int i = 1; i <= m.extent(1); ++i)
            worst = std::max(worst, std::abs(m(i, j) - std::conj(m(j, i))));
    return worst;
}

} // namespace

TEST_F(KpMatrices, BulkBandsOfBothOrientationsAreTheLuttingerBands) {
    // (kx, ky, kz) in 1/Angstrom; the rotated orientation maps to the cubic
    // axes as k[100] = kx, k[010] = (ky + kz)/sqrt(2), k[001] = (ky - kz)/sqrt(2).
    const std::array<std::array<double, 3>, 5> ks{
        {{0.03, 0.0, 0.0}, {0.0, 0.05, 0.0}, {0.02, 0.04, 0.0}, {0.01, -0.03, 0.02}, {0.05, 0.05, -0.04}}};
    const double s = 1 / std::sqrt(2.0);
    for (const auto& k : ks) {
        km::setup_matrices_4band(k[2], g1, g2, g3);
        for (const auto& m : {&km::h0, &km::hx, &km::hy, &km::hxx, &km::hxy, &km::hyy})
            EXPECT_LT(max_hermitian_defect(*m), 1e-15);
        auto e = eigenvalues(bulk(k[0], k[1]));
        auto ref = luttinger(k[0], k[1], k[2]);
        for (int b = 0; b < 4; ++b)
            EXPECT_NEAR(e[static_cast<std::size_t>(b)], ref[static_cast<std::size_t>(b)], 1e-12)
                << "[010] k = " << k[0] << " " << k[1] << " " << k[2];

        km::setup_matrices_4band_100_011(k[2], g1, g2, g3);
        for (const auto& m : {&km::h0, &km::hx, &km::hy, &km::hxx, &km::hxy, &km::hyy})
            EXPECT_LT(max_hermitian_defect(*m), 1e-15);
        const mat4 rotated = bulk(k[0], k[1]);
        e = eigenvalues(rotated);
        ref = luttinger(k[0], (k[1] + k[2]) * s, (k[1] - k[2]) * s);
        for (int b = 0; b < 4; ++b)
            EXPECT_NEAR(e[static_cast<std::size_t>(b)], ref[static_cast<std::size_t>(b)], 1e-12)
                << "[011] k = " << k[0] << " " << k[1] << " " << k[2];

        // Entry by entry: the rotated matrices are the cubic ones at the
        // substituted wave vector.
        km::setup_matrices_4band((k[1] - k[2]) * s, g1, g2, g3);
        const mat4 cubic = bulk(k[0], (k[1] + k[2]) * s);
        for (std::size_t i = 0; i < 16; ++i)
            EXPECT_NEAR(std::abs(rotated[i] - cubic[i]), 0.0, 1e-13) << i;
    }
}

TEST_F(KpMatrices, ZeroKzLeavesOnlyTheSecondOrderTerms) {
    for (auto setup : {&km::setup_matrices_4band, &km::setup_matrices_4band_100_011}) {
        km::h0.fill(cplx{9, 9});
        km::hx.fill(cplx{9, 9});
        km::hy.fill(cplx{9, 9});
        setup(0.0, g1, g2, g3);
        for (const auto& m : {&km::h0, &km::hx, &km::hy})
            for (const cplx& v : m->flat())
                EXPECT_EQ(v, cplx{});
        EXPECT_DOUBLE_EQ(km::hxx(1, 1).real(), c_kin * (g1 + g2));
        EXPECT_DOUBLE_EQ(km::hxx(2, 2).real(), c_kin * (g1 - g2));
    }
}

// Plane wave exp(i k.r) through the star of an inner point: its 4 x 4 sum
// has the bulk bands of the discretised operator, which approach the k.p
// bands with an error of second order in k D.
TEST_F(KpMatrices, StarDispersionConvergesToTheBulkBandsAtSecondOrder) {
    km::setup_matrices_4band_100_011(0.0, g1, g2, g3);
    array2<double> pot({5, 5}, 0.0);
    std::array<int, 9> nb{};
    array3<cplx> blocks({9, 4, 4});
    km::setup_diff_star(3, 3, 5, 5, nb, blocks, pot, "y_row");
    const double d = kc::delta_x;
    const std::array<int, 9> ox{-1, 0, 1, -1, 0, 1, -1, 0, 1}, oy{1, 1, 1, 0, 0, 0, -1, -1, -1};
    auto discrete = [&](double kx, double ky) {
        mat4 h{};
        for (int p = 1; p <= 9; ++p) {
            const cplx phase = std::exp(cplx{
                0,
                (kx * ox[static_cast<std::size_t>(p - 1)] + ky * oy[static_cast<std::size_t>(p - 1)]) * d});
            for (int j = 1; j <= 4; ++j)
                for (int i = 1; i <= 4; ++i)
                    h[static_cast<std::size_t>((i - 1) + 4 * (j - 1))] += blocks(p, i, j) * phase;
        }
        return eigenvalues(h);
    };
    const double s = 1 / std::sqrt(2.0);
    for (const auto& dir : std::array<std::array<double, 2>, 3>{{{1, 0}, {0, 1}, {0.6, 0.8}}}) {
        std::array<double, 2> err{};
        for (int level = 0; level < 2; ++level) {
            const double k = 0.02 / (1 << level); // k D = 0.1, 0.05
            const auto e = discrete(k * dir[0], k * dir[1]);
            const auto ref = luttinger(k * dir[0], k * dir[1] * s, k * dir[1] * s);
            for (int b = 0; b < 4; ++b)
                err[static_cast<std::size_t>(level)] =
                    std::max(err[static_cast<std::size_t>(level)],
                             std::abs(e[static_cast<std::size_t>(b)] - ref[static_cast<std::size_t>(b)]) /
                                 ref[static_cast<std::size_t>(b)]);
        }
        // Each second-order term is off by (k D)^2 / 12 (the cross term by
        // (k D)^2 / 6) relative; the light-hole band, a difference of such
        // terms, magnifies that a few times.
        EXPECT_LT(err[0], 5e-3) << dir[0] << " " << dir[1];
        EXPECT_NEAR(err[0] / err[1], 4.0, 0.1);
    }
}

// Assembles a 4 x 3 device from the stars of all its points and checks that
// the square matrix is Hermitian, its four-index form and its layout.
TEST_F(KpMatrices, StarsAssembleAHermitianDeviceMatrix) {
    km::setup_matrices_4band_100_011(0.013, g1, g2, g3); // kz /= 0 switches on every matrix
    const int nx = 4, ny = 3, n = nx * ny;
    array2<double> pot({nx, ny});
    for (int j = 1; j <= ny; ++j)
        for (int i = 1; i <= nx; ++i)
            pot(i, j) = 0.01 * i - 0.003 * j;
    array4<cplx> a({n, n, 4, 4});
    std::array<int, 9> nb{};
    array3<cplx> blocks({9, 4, 4});
    for (int ix = 1; ix <= nx; ++ix)
        for (int iy = 1; iy <= ny; ++iy) {
            km::setup_diff_star(ix, iy, nx, ny, nb, blocks, pot, "y_row");
            const int p = iy + ny * (ix - 1);
            for (int pos = 1; pos <= 9; ++pos) {
                if (nb[static_cast<std::size_t>(pos - 1)] == 0) continue;
                for (int b = 1; b <= 4; ++b)
                    for (int bp = 1; bp <= 4; ++bp)
                        a(p, nb[static_cast<std::size_t>(pos - 1)], b, bp) = blocks(pos, b, bp);
            }
        }
    array2<cplx> h({4 * n, 4 * n});
    km::convert4darraysto2darray(n, 4, a, h);
    EXPECT_LT(max_hermitian_defect(h), 1e-14);
    EXPECT_EQ(h(4 * 4 + 3, 4 * 6 + 2), a(5, 7, 3, 2));
    // The potential sits on the diagonal of the centre block only.
    km::setup_diff_star(2, 3, nx, ny, nb, blocks, pot, "y_row");
    const double wc = 2 / (kc::delta_x * kc::delta_x);
    for (int b = 1; b <= 4; ++b)
        for (int bp = 1; bp <= 4; ++bp) {
            const cplx plain = km::h0(b, bp) + wc * (km::hxx(b, bp) + km::hyy(b, bp));
            EXPECT_NEAR(std::abs(blocks(5, b, bp) - plain), b == bp ? pot(2, 3) : 0.0, 1e-15);
        }
}

TEST_F(KpMatrices, NeighbourTableOfTheStar) {
    struct row {
        int ix, iy, nx, ny;
        const char* mapping;
        std::array<int, 9> expected;
    };
    const std::array<row, 4> cases{{
        {3, 2, 5, 4, "y_row", {7, 11, 15, 6, 10, 14, 5, 9, 13}},
        {3, 2, 5, 4, "x_row", {12, 13, 14, 7, 8, 9, 2, 3, 4}},
        {1, 1, 3, 3, "y_row", {0, 2, 5, 0, 1, 4, 0, 0, 0}},
        {3, 3, 3, 3, "y_row", {0, 0, 0, 6, 9, 0, 5, 8, 0}},
    }};
    km::setup_matrices_4band_100_011(0.0, g1, g2, g3);
    for (const auto& c : cases) {
        array2<double> pot({c.nx, c.ny}, 0.0);
        std::array<int, 9> nb{};
        array3<cplx> blocks({9, 4, 4}, cplx{7, 7});
        km::setup_diff_star(c.ix, c.iy, c.nx, c.ny, nb, blocks, pot, c.mapping);
        EXPECT_EQ(nb, c.expected) << c.ix << " " << c.iy << " " << c.mapping;
        for (int pos = 1; pos <= 9; ++pos) {
            double sum = 0;
            for (int b = 1; b <= 4; ++b)
                for (int bp = 1; bp <= 4; ++bp)
                    sum += std::abs(blocks(pos, b, bp));
            EXPECT_EQ(sum == 0.0, c.expected[static_cast<std::size_t>(pos - 1)] == 0) << pos;
        }
    }
}

TEST_F(KpMatrices, SquareLayoutRunsTheBandFastest) {
    array4<cplx> a({3, 3, 2, 2});
    for (int bp = 1; bp <= 2; ++bp)
        for (int b = 1; b <= 2; ++b)
            for (int q = 1; q <= 3; ++q)
                for (int p = 1; p <= 3; ++p)
                    a(p, q, b, bp) = cplx(1000 * p + 100 * q + 10 * b + bp, 0);
    array2<cplx> h({6, 6}, cplx{-1, 0});
    km::convert4darraysto2darray(3, 2, a, h);
    const std::array<cplx, 6> first{a(1, 1, 1, 1), a(1, 1, 2, 1), a(2, 1, 1, 1),
                                    a(2, 1, 2, 1), a(3, 1, 1, 1), a(3, 1, 2, 1)};
    for (int i = 1; i <= 6; ++i)
        EXPECT_EQ(h(i, 1), first[static_cast<std::size_t>(i - 1)]);
    for (const cplx& v : h.flat())
        EXPECT_NE(v.real(), -1.0);
}
