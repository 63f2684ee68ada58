// The level grouping and the basis-free pair tables. The fixture is a
// Hermitian operator on six states in levels of multiplicity 1, 2 and 3;
// a unitary rotation inside each degenerate level is another valid answer
// of an eigensolver and must leave every table entry alone.
#include "common/degenerate_levels.hpp"
#include "common/fitted_field.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

namespace dl = sq3::degenerate_levels;
using cplx = std::complex<double>;

namespace {

constexpr std::size_t n = 6;

// Energies 0.1 (1), 0.2 (2: a Kramers pair a few rounding units apart) and
// 1.5 (3), given out of order.
const std::vector<double> energies = {0.2, 0.1, 1.5, 0.2 + 4e-16, 1.5 - 1e-12, 1.5 + 1e-12};

// A fixed Hermitian operator O(j, i) (flat index n i + j).
std::vector<cplx> operator_table() {
    std::vector<cplx> o(n * n);
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j <= i; ++j) {
            const cplx v = i == j ? cplx{1.0 + 0.3 * double(i), 0.0}
                                  : cplx{std::sin(1.0 + double(i + 2 * j)), std::cos(0.5 * double(i * j))};
            o[n * i + j] = v;
            o[n * j + i] = std::conj(v);
        }
    return o;
}

// U^H O U for the unitary U that mixes the states of each degenerate level:
// a complex 2 x 2 rotation of states 1 and 4 (0-based 0 and 3) and a
// 3 x 3 one of states 3, 5, 6.
std::vector<cplx> rotated(const std::vector<cplx>& o) {
    std::vector<cplx> u(n * n, 0.0); // u[n * col + row]
    u[n * 1 + 1] = 1.0;
    const double c = std::cos(0.7), s = std::sin(0.7);
    const cplx ph = std::polar(1.0, 0.4);
    u[n * 0 + 0] = c;
    u[n * 0 + 3] = s * ph;
    u[n * 3 + 0] = -s * std::conj(ph);
    u[n * 3 + 3] = c;
    // A rotation by 0.9 about (1, 1, 1)/sqrt(3) with phases on its columns.
    const std::size_t idx[3] = {2, 4, 5};
    const double t = 0.9, ct = std::cos(t), st = std::sin(t), k = 1.0 / std::sqrt(3.0);
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) {
            double r = (a == b ? ct : 0.0) + k * k * (1.0 - ct);
            if (a != b) r += ((b - a + 3) % 3 == 1 ? -1.0 : 1.0) * k * st;
            u[n * idx[b] + idx[a]] = r * std::polar(1.0, 0.3 * b);
        }
    std::vector<cplx> out(n * n, 0.0);
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < n; ++j) {
            cplx sum{};
            for (std::size_t p = 0; p < n; ++p)
                for (std::size_t q = 0; q < n; ++q)
                    sum += std::conj(u[n * j + p]) * o[n * q + p] * u[n * i + q];
            out[n * i + j] = sum;
        }
    return out;
}

} // namespace

TEST(DegenerateLevels, GroupsWithinTheRelativeToleranceInEnergyOrder) {
    EXPECT_EQ(dl::level_numbers(energies), (std::vector<int>{2, 1, 3, 2, 3, 3}));
    EXPECT_EQ(dl::level_sizes(dl::level_numbers(energies)), (std::vector<int>{1, 2, 3}));
    struct row {
        double a, b;
        bool same;
    };
    const row rows[] = {
        {0.0, 5e-10, true},
        {0.0, 2e-9, false}, // 1 eV floor below 1 eV
        {-100.0, -100.0 + 5e-8, true},
        {-100.0, -100.0 + 2e-7, false}, // |E| scale above
    };
    for (const auto& r : rows)
        EXPECT_EQ(dl::same_level(r.a, r.b), r.same) << r.a << " " << r.b;
}

TEST(DegenerateLevels, MeansAreFreeOfTheBasisInsideEachLevel) {
    const auto level = dl::level_numbers(energies);
    const auto o = operator_table(), r = rotated(o);
    // The rotation is unitary: it keeps the Frobenius norm, and it mixes
    // the elements (the fixture would prove nothing otherwise).
    double norm_o = 0, norm_r = 0, moved = 0;
    for (std::size_t k = 0; k < n * n; ++k) {
        norm_o += std::norm(o[k]);
        norm_r += std::norm(r[k]);
        moved = std::max(moved, std::abs(std::abs(o[k]) - std::abs(r[k])));
    }
    ASSERT_NEAR(norm_r, norm_o, 1e-12 * norm_o);
    ASSERT_GT(moved, 0.1);
    const auto a = dl::mean_intensities(o, level), b = dl::mean_intensities(r, level);
    for (std::size_t k = 0; k < n * n; ++k)
        EXPECT_NEAR(a[k], b[k], 1e-12) << k;
    // For each state, the sum over the partners of a level is the level
    // pair's invariant sum over the state's own level's size.
    const auto sizes = dl::level_sizes(level);
    for (std::size_t i = 0; i < n; ++i)
        for (int l = 1; l <= 3; ++l) {
            double total = 0, mean_sum = 0;
            for (std::size_t i2 = 0; i2 < n; ++i2)
                for (std::size_t j = 0; j < n; ++j)
                    if (level[i2] == level[i] && level[j] == l) total += std::norm(o[n * i2 + j]);
            for (std::size_t j = 0; j < n; ++j)
                if (level[j] == l) mean_sum += a[n * i + j];
            EXPECT_NEAR(mean_sum, total / sizes[std::size_t(level[i] - 1)], 1e-12) << i << " " << l;
        }
    // Inside one level the diagonal is the mean expectation value: the
    // identity prints 1 on the diagonal and 0 off it.
    std::vector<cplx> one(n * n, 0.0);
    for (std::size_t i = 0; i < n; ++i)
        one[n * i + i] = 1.0;
    const auto e = dl::mean_intensities(one, level);
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < n; ++j)
            EXPECT_NEAR(e[n * i + j], i == j ? 1.0 : 0.0, 1e-15);
    // Real tables (rates): the plain mean over the level pair.
    std::vector<double> v(n * n), w(n * n);
    for (std::size_t k = 0; k < n * n; ++k) {
        v[k] = std::norm(o[k]);
        w[k] = std::norm(r[k]);
    }
    const auto mv = dl::level_means(v, level), mw = dl::level_means(w, level);
    for (std::size_t k = 0; k < n * n; ++k)
        EXPECT_NEAR(mv[k], mw[k], 1e-12) << k;
}

TEST(FittedField, FixedPointWhileItFitsElseTheExponentForm) {
    namespace ff = sq3::fortran_format;
    struct row {
        double v;
        const char* text;
    };
    const row rows[] = {
        {0.458123, "  0.458123000"}, {-99.25, "-99.250000000"},    {999.25, "999.250000000"},
        {-1234.5, "-1.234500E+03"},  {12345.678, " 1.234568E+04"}, {3.2e-20, "  0.000000000"},
    };
    for (const auto& r : rows) {
        const std::string f = ff::format_f_or_es(r.v, 13, 9);
        EXPECT_EQ(f, r.text) << r.v;
    }
}
