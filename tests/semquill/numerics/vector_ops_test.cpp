// Elementwise vector operations: the mixing rules of real and complex operands, the conjugating forms, the
// empty vector, and the identity preconditioner.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "numerics/dense_blas.hpp"
#include "numerics/scalar_vector_ops.hpp"
#include "numerics/vector_ops.hpp"

using namespace semquill;

// Most operations here work in place: they take a count, a source and a target, and the target is
// both an operand and the result. Each check therefore starts from known values and compares with
// a formula applied to the values from before the call. Where several calls share one target,
// their order matters, because each works on what the previous one left. Results are compared
// exactly where the arithmetic leaves no rounding question and within a small bound otherwise.
TEST(VectorOps, ComplexTargetsWithEverySource) {
    const complex8 y0[2] = {complex8(1, 2), complex8(-3, 4)};
    const complex8 xc[2] = {complex8(2, -1), complex8(0, 0.5)};
    const double xr[2] = {2, -0.5};
    const struct {
        const char* name;
        void (*complexOp)(const int&, const complex8*, complex8*);
        void (*realOp)(const int&, const double*, complex8*);
        // The expected value is a function of the old target and the source, in that order. The
        // lambdas in the table capture nothing, which is what lets them convert to these plain
        // function pointers.
        complex8 (*expectC)(complex8 y, complex8 x);
        complex8 (*expectR)(complex8 y, double x);
    } cases[] = {
        {"set", vset_c8_c8, vset_c8_r8, [](complex8, complex8 x) { return x; },
         [](complex8, double x) { return complex8(x, 0); }},
        {"add", vadd_c8_c8, vadd_c8_r8, [](complex8 y, complex8 x) { return y + x; },
         [](complex8 y, double x) { return complex8(y.real() + x, y.imag()); }},
        {"sub", vsub_c8_c8, vsub_c8_r8, [](complex8 y, complex8 x) { return y - x; },
         [](complex8 y, double x) { return complex8(y.real() - x, y.imag()); }},
        {"mul", vmul_c8_c8, vmul_c8_r8, [](complex8 y, complex8 x) { return x * y; },
         [](complex8 y, double x) { return complex8(x * y.real(), x * y.imag()); }},
        {"div", vdiv_c8_c8, vdiv_c8_r8, [](complex8 y, complex8 x) { return y / x; },
         [](complex8 y, double x) { return complex8(y.real() / x, y.imag() / x); }},
    };
    for (const auto& c : cases) {
        // Each operation gets a new copy, since it overwrites its target and the expectation still
        // needs the original y0.
        complex8 y[2] = {y0[0], y0[1]};
        c.complexOp(2, xc, y);
        for (int i = 0; i < 2; ++i)
            EXPECT_NEAR(std::abs(y[i] - c.expectC(y0[i], xc[i])), 0, 1e-15) << c.name;
        // The real forms act on real and imaginary part separately, with one operation per part,
        // so they are compared exactly. The complex forms above get 1e-15 because products and
        // quotients may be grouped differently.
        complex8 z[2] = {y0[0], y0[1]};
        c.realOp(2, xr, z);
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(z[i], c.expectR(y0[i], xr[i])) << c.name << " real";
    }
    complex8 y[2] = {y0[0], y0[1]};
    // Only the source is conjugated: (2 + i)(1 + 2i) = 5i for element 0. Without the conjugation
    // it would be (2 - i)(1 + 2i) = 4 + 3i.
    vconjmul_c8_c8(2, xc, y);
    EXPECT_NEAR(std::abs(y[0] - std::conj(xc[0]) * y0[0]), 0, 1e-15);
    // This form overwrites the target and does not multiply into it, so the product left by the
    // previous call must not show in y[1].
    vconj_c8_c8(2, xc, y);
    EXPECT_EQ(y[1], complex8(0, -0.5));

    // A zero divisor gives non-finite values in its element only.
    const complex8 zero[2] = {complex8(0, 0), complex8(1, 0)};
    complex8 q[2] = {complex8(1, 1), complex8(3, 4)};
    vdiv_c8_c8(2, zero, q);
    EXPECT_FALSE(std::isfinite(q[0].real()));
    EXPECT_EQ(q[1], complex8(3, 4));

    // n <= 0 touches nothing.
    complex8 untouched[1] = {complex8(9, 9)};
    // A negative count has to behave like zero. The target holds a single element, so a call that
    // treated the count as unsigned would run far past it.
    for (int n : {0, -3}) {
        vset_c8_c8(n, xc, untouched);
        vmul_c8_c8(n, xc, untouched);
        vaxpy_c8_r8r8(n, 2.0, xr, untouched);
    }
    EXPECT_EQ(untouched[0], complex8(9, 9));
}

TEST(VectorOps, SinglePrecisionAndRealTargets) {
    // A double source with a single complex target is combined in double and rounded once.
    const double big[1] = {1.0 + 1e-9};
    complex4 y[2] = {complex4(1.0f, 2.0f), complex4(0.0f, 0.0f)};
    // The difference is about -1e-9. Rounding the source to float first would turn 1 + 1e-9 into 1
    // and give 0, which the next check would catch.
    vsub_c4_r8(1, big, y);
    EXPECT_EQ(y[0].real(), float(1.0 - (1.0 + 1e-9)));
    EXPECT_EQ(y[0].imag(), 2.0f);
    const int ints[2] = {3, -2};
    complex8 c[2] = {complex8(1, 1), complex8(2, 2)};
    // An integer source scales both parts: -2 * (2 + 2i) = -4 - 4i.
    vmul_c8_i4(2, ints, c);
    EXPECT_EQ(c[1], complex8(-4, -4));
    // Setting from a real kind also clears the imaginary part: y[0] still had 2 there from the
    // subtraction above.
    vset_c4_i4(2, ints, y);
    EXPECT_EQ(y[0], complex4(3, 0));
    EXPECT_EQ(y[1], complex4(-2, 0));

    const complex8 src[2] = {complex8(1.5, -2), complex8(0, 7)};
    double re[2], im[2];
    vre_r8_c8(2, src, re);
    vim_r8_c8(2, src, im);
    EXPECT_EQ(re[0], 1.5);
    EXPECT_EQ(im[1], 7.0);

    // The diagonal preconditioner: y set to the right-hand side, then multiplied by the inverse diagonal.
    const double rhs[3] = {2, 9, -4};
    const double inverseDiagonal[3] = {0.5, 1.0 / 3, 0.25};
    double z[3];
    vset_r8_r8(3, rhs, z);
    // The multiplication needs the right-hand side already in z, so the two calls cannot be
    // exchanged. The product 9 * (1.0 / 3) rounds to exactly 3, which allows the exact comparison
    // below.
    vmul_r8_r8(3, inverseDiagonal, z);
    EXPECT_EQ(z[0], 1.0);
    EXPECT_EQ(z[1], 3.0);
    EXPECT_EQ(z[2], -1.0);
    double copy[3];
    // The three leading pointers are null, so the identity must do its work without them; the
    // result has to match the right-hand side bit for bit.
    precond_none_r8(nullptr, nullptr, nullptr, 3, rhs, copy);
    EXPECT_EQ(std::memcmp(copy, rhs, sizeof rhs), 0);

    double a[2] = {1, 2}, b[2] = {3, 4};
    vswap_r8(2, a, b);
    EXPECT_EQ(a[1], 4.0);
    // The swap comes first, so a is {3, 4} and b is {1, 2} here, and b[0] becomes 1 + 2 * 3 = 7.
    vaxpy_r8_r8r8(2, 2.0, a, b);
    EXPECT_EQ(b[0], 7.0);
    complex8 t[2] = {complex8(0, 1), complex8(0, 1)};
    // A real factor and a real source change only the real part: i + 2 * 3 = 6 + i.
    vaxpy_c8_r8r8(2, 2.0, a, t);
    EXPECT_EQ(t[0], complex8(6, 1));
}

TEST(VectorOps, ConjugatedProductLeavesTheMatrixAsItWas) {
    complex8 A[4] = {complex8(0, 2), complex8(1, 1), complex8(3, 0), complex8(-1, -4)};
    // A copy taken before the call, because a product that conjugates the matrix in place and
    // fails to restore it would still give the right y.
    const complex8 keep[4] = {A[0], A[1], A[2], A[3]};
    // This x picks out the first column. The matrix is stored by columns, so y must be the
    // conjugates of A[0] and A[1].
    const complex8 x[2] = {complex8(1, 0), complex8(0, 0)};
    complex8 y[2];
    dense_zgemv_conj(2, 2, complex8(1, 0), A, x, complex8(0, 0), y);
    EXPECT_EQ(y[0], complex8(0, -2)); // conj of the purely imaginary entry
    EXPECT_EQ(y[1], complex8(1, -1));
    EXPECT_EQ(std::memcmp(A, keep, sizeof A), 0);
}

TEST(VectorOps, VectorWithScalar) {
    complex8 z[2] = {complex8(1, 2), complex8(-3, 0.5)};
    // A real scalar is added to the real part only: 1 + 1.5 = 2.5 while the imaginary part stays
    // 2.
    vec_add_zd(2, 1.5, z);
    EXPECT_EQ(z[0], complex8(2.5, 2));
    // Multiplying by i turns (-1.5, 0.5), the sum from the line before, into (-0.5, -1.5).
    vec_scale_z(2, complex8(0, 1), z);
    EXPECT_EQ(z[1], complex8(-0.5, -1.5));
    // Element 0 is (-2, 2.5) by now, so its square has real part 4 - 6.25 and imaginary part 2 *
    // (-2) * 2.5 = -10.
    vec_square_z(2, z);
    EXPECT_EQ(z[0], complex8(4 - 6.25, -10));
    vec_conj_z(2, z);
    EXPECT_EQ(z[0], complex8(4 - 6.25, 10));
    vec_set_z(0, complex8(9), z); // n = 0 changes nothing
    EXPECT_EQ(z[0], complex8(4 - 6.25, 10));
    double d[3] = {1, 2, 3};
    vec_add_d(3, -1, d);
    // Adding comes before scaling: (3 - 1) * 2 = 4, whereas the other order would give 5.
    vec_scale_d(3, 2, d);
    EXPECT_EQ(d[2], 4);
    complex4 c[1] = {complex4(1, 1)};
    vec_scale_cs(1, 2.0f, c);
    vec_add_cs(1, 1.0f, c);
    EXPECT_EQ(c[0], complex4(3, 2));
    float s[2] = {1, 2};
    vec_set_s(2, 7.0f, s);
    EXPECT_EQ(s[1], 7.0f);
}
