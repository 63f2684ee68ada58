// The single-precision and conjugating matrix-vector products and rank-one updates on a 3 x 2 column-major
// matrix, against the products written out in double precision.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kind_cast.hpp"
#include "numerics/dense_blas.hpp"

using namespace semquill;
using kind_test::asKinds;
using kind_test::widened;

namespace {

// Different row and column counts make exchanged dimensions visible in the results.
const int m = 3, n = 2;
const complex8 A0[m * n] = {complex8(1, 2),    complex8(-0.5, 1), complex8(2, -1),
                            complex8(0.25, 0), complex8(3, -2),   complex8(-1, -1.5)};
// Three entries serve either role of a vector; where only two are needed, the third is ignored.
// These constants are all exact in single precision, so the kinds start from equal input and
// differ only by rounding.
const complex8 u[3] = {complex8(1, -1), complex8(0.5, 2), complex8(-2, 0.5)};
const complex8 v[3] = {complex8(2, 0.5), complex8(-1, 1), complex8(0.75, -0.25)};
const complex8 alpha(0.5, -1.25), beta(-0.75, 0.5);

// Indices count from 0 and the storage is column by column: a(2, 0) is 2 - i and a(0, 1) is 0.25.
complex8 a(int i, int j) {
    return A0[j * m + i];
}

// y = alpha op(A) x + beta y0 with op by mode: 0 none, 1 transpose, 2 conjugate transpose; x = u, y0 = v.
std::vector<complex8> gemv(int mode, complex8 al, complex8 be, bool real) {
    // For the real kinds the imaginary parts of the matrix and vectors are dropped before the
    // product, not after it, since the product of two imaginary parts would otherwise add to the
    // real result.
    auto pick = [&](complex8 z) { return real ? complex8(z.real()) : z; };
    // The result has m entries for the plain product and n for the transposed ones, and the input
    // vector has the other length. In the real plain case the first entry is 0.5 * (1 + 0.25 *
    // 0.5) - 0.75 * 2 = -0.9375.
    const int rows = mode == 0 ? m : n, cols = mode == 0 ? n : m;
    std::vector<complex8> y(rows);
    for (int r = 0; r < rows; ++r) {
        complex8 s = be * pick(v[r]);
        for (int c = 0; c < cols; ++c) {
            complex8 e = mode == 0 ? pick(a(r, c)) : pick(a(c, r));
            if (mode == 2) e = std::conj(e);
            s += al * e * pick(u[c]);
        }
        y[r] = s;
    }
    return y;
}

// A0 + alpha x y^T (conjugated y when conj), x = u, y = v.
std::vector<complex8> ger(complex8 al, bool conj, bool real) {
    auto pick = [&](complex8 z) { return real ? complex8(z.real()) : z; };
    std::vector<complex8> r(m * n);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < m; ++i)
            r[j * m + i] = pick(a(i, j)) + al * pick(u[i]) * (conj ? std::conj(pick(v[j])) : pick(v[j]));
    return r;
}

} // namespace

TEST(DenseBlasKinds, ProductsAndRankOneUpdates) {
    // Results of every kind are widened to complex8, so one loop at the end can compare them all.
    struct Case {
        std::string name;
        std::vector<complex8> got, expected;
    };
    std::vector<Case> cases;
    const float ar = float(alpha.real()), br = float(beta.real());
    for (int flag = 0; flag <= 1; ++flag) {
        // The product overwrites y, so each pass starts from new copies.
        auto A = asKinds<float>(A0, m * n), x = asKinds<float>(u, 3), y = asKinds<float>(v, 3);
        dense_sgemv(m, n, ar, A.data(), x.data(), br, y.data(), flag);
        // The transposed product fills only the first n entries; the rest is cut off to match the
        // length of the reference.
        y.resize(flag == 0 ? m : n);
        cases.push_back({"dense_sgemv " + std::to_string(flag), widened(y), gemv(flag, ar, br, true)});
    }
    for (int mode = 0; mode <= 2; ++mode) {
        auto A = asKinds<complex4>(A0, m * n), x = asKinds<complex4>(u, 3), y = asKinds<complex4>(v, 3);
        dense_cgemv(m, n, complex4(alpha), A.data(), x.data(), complex4(beta), y.data(), mode);
        y.resize(mode == 0 ? m : n);
        cases.push_back({"dense_cgemv " + std::to_string(mode), widened(y), gemv(mode, alpha, beta, false)});
    }
    {
        // conj(A) x: the conjugate transpose of the transpose; A itself is left as it was.
        auto A = asKinds<complex4>(A0, m * n), x = asKinds<complex4>(u, 3), y = asKinds<complex4>(v, 3);
        dense_cgemv_conj(m, n, complex4(alpha), A.data(), x.data(), complex4(beta), y.data());
        // gemv() has no mode that conjugates without transposing, so the reference is built here.
        std::vector<complex8> expected(m);
        for (int r = 0; r < m; ++r) {
            expected[r] = beta * v[r];
            for (int c = 0; c < n; ++c)
                expected[r] += alpha * std::conj(a(r, c)) * u[c];
        }
        cases.push_back({"dense_cgemv_conj", widened(y), expected});
        cases.push_back({"dense_cgemv_conj keeps A", widened(A), std::vector<complex8>(A0, A0 + m * n)});
    }
    {
        auto A = asKinds<double>(A0, m * n), x = asKinds<double>(u, 3), y = asKinds<double>(v, 3);
        dense_dger(m, n, alpha.real(), x.data(), y.data(), A.data());
        cases.push_back({"dense_dger", widened(A), ger(alpha.real(), false, true)});
    }
    {
        auto A = asKinds<float>(A0, m * n), x = asKinds<float>(u, 3), y = asKinds<float>(v, 3);
        dense_sger(m, n, ar, x.data(), y.data(), A.data());
        cases.push_back({"dense_sger", widened(A), ger(ar, false, true)});
    }
    {
        // The matrix has to be copied because it is updated and A0 is constant; u and v already
        // have the right kind and are passed directly.
        auto A = asKinds<complex8>(A0, m * n);
        dense_zgerc(m, n, alpha, u, v, A.data());
        cases.push_back({"dense_zgerc", A, ger(alpha, true, false)});
    }
    for (bool conj : {false, true}) {
        auto A = asKinds<complex4>(A0, m * n), x = asKinds<complex4>(u, 3), y = asKinds<complex4>(v, 3);
        if (conj) {
            dense_cgerc(m, n, complex4(alpha), x.data(), y.data(), A.data());
        } else {
            dense_cgeru(m, n, complex4(alpha), x.data(), y.data(), A.data());
        }
        cases.push_back({conj ? "dense_cgerc" : "dense_cgeru", widened(A), ger(alpha, conj, false)});
    }
    {
        // A complex matrix updated by real vectors: A0 + alpha x y^T with x, y the real parts.
        auto A = asKinds<complex4>(A0, m * n);
        auto x = asKinds<float>(u, 3), y = asKinds<float>(v, 3);
        dense_cger_real(m, n, complex4(alpha), x.data(), y.data(), A.data());
        // ger() cannot serve as reference, as its real mode would also drop the imaginary parts of
        // the matrix. Element (0, 0) becomes 1 + 2i + (0.5 - 1.25i) * 1 * 2 = 2 - 0.5i.
        std::vector<complex8> expected(m * n);
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < m; ++i)
                expected[j * m + i] = a(i, j) + alpha * u[i].real() * v[j].real();
        cases.push_back({"dense_cger_real", widened(A), expected});
    }
    for (const Case& c : cases) {
        // A wrong length ends the test at once, so the loop below never reads past the shorter
        // vector.
        ASSERT_EQ(c.got.size(), c.expected.size()) << c.name;
        for (std::size_t i = 0; i < c.got.size(); ++i)
            EXPECT_NEAR(std::abs(c.got[i] - c.expected[i]), 0.0, 1e-5) << c.name << " " << i;
    }
}
