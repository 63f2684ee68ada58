/*
 * Reduces one or two vectors to a single number in three ways. Norms, absolute sums and unweighted
 * dot products go to BLAS, behind a test that answers an empty vector without the call. Sums,
 * products, moduli and distances are index-order loops whose seed is also the result for an empty
 * vector, except for the minimum, which has its own test. Weighted dots are thin instantiations of
 * one template that fixes the order of the factors. No state is kept between calls.
 */
#include "numerics/vector_reductions.hpp"

#include <cblas.h>

#include <cmath>
#include <type_traits>

namespace semquill {

namespace {

template <class V> constexpr bool isComplex = false;
template <class R> constexpr bool isComplex<std::complex<R>> = true;

// Returns the type it was given. std::conj of a double yields a std::complex<double>, which would
// not convert back to the real xi in weightedDot, so real values must bypass it.
template <class X> X conjOf(const X& x) {
    if constexpr (isComplex<X>) {
        return std::conj(x);
    } else {
        return x;
    }
}

// The real kind that an int y is converted to: the real kind of x.
template <class X> struct RealOf { using type = X; };
template <class R> struct RealOf<std::complex<R>> { using type = R; };

// Adds (x w) y over the vector, with x conjugated first when Conjugate is true; w is never
// conjugated. The caller names Result because it can differ from X, as for a real x with a complex
// y. With x = 1+2i, w = i, y = 2 and Conjugate true, the term is (1-2i) i = 2+i, then times 2,
// 4+2i.
template <class Result, bool Conjugate, class X, class Y, class W>
Result weightedDot(const int& n, const X* x, const Y* y, const W* w) {
    using Real = typename RealOf<X>::type;
    Result s(0);
    for (int i = 0; i < n; ++i) {
        const X xi = Conjugate ? conjOf(x[i]) : x[i];
        if constexpr (std::is_same_v<Y, int>) {
            // std::complex<R> multiplies only by an R or another std::complex<R>, so the int is
            // converted to that R first. In single precision integers are exact up to 16777216;
            // 16777217 becomes 16777216.
            s += Result(xi * w[i] * Real(y[i]));
        } else {
            // The product x w is formed in the kind of x and only then converted, so with a real x
            // it stays real until it meets y.
            s += Result(xi * w[i]) * Result(y[i]);
        }
    }
    return s;
}

// Modulus of a complex4 formed in double precision and rounded to single precision.
float modulus4(const complex4& v) {
    // Squares of large floats do not fit in single precision: parts 3e30 and 4e30 have squares
    // near 1e61, yet the modulus 5e30 is an ordinary float.
    return float(std::hypot(double(v.real()), double(v.imag())));
}

} // namespace

// For complex input BLAS adds the absolute parts, not the moduli: 3-4i contributes 7, not 5.
double asum_c(const int& n, const complex8* x) {
    return n > 0 ? cblas_dzasum(n, x, 1) : 0.0;
}
double asum_c4(const int& n, const complex4* x) {
    return n > 0 ? double(cblas_scasum(n, x, 1)) : 0.0;
}
double asum_r(const int& n, const double* x) {
    return n > 0 ? cblas_dasum(n, x, 1) : 0.0;
}
double asum_r4(const int& n, const float* x) {
    return n > 0 ? double(cblas_sasum(n, x, 1)) : 0.0;
}

double norm_c(const int& n, const complex8* x) {
    return n > 0 ? cblas_dznrm2(n, x, 1) : 0.0;
}
double norm_c4(const int& n, const complex4* x) {
    return n > 0 ? double(cblas_scnrm2(n, x, 1)) : 0.0;
}
double norm_r(const int& n, const double* x) {
    return n > 0 ? cblas_dnrm2(n, x, 1) : 0.0;
}
double norm_r4(const int& n, const float* x) {
    return n > 0 ? double(cblas_snrm2(n, x, 1)) : 0.0;
}

complex4 dot_c4(const int& n, const complex4* x, const complex4* y) {
    complex4 result(0, 0);
    // The first vector is the conjugated one, so the argument order matters: x = i, y = 1 gives
    // -i, and exchanging them gives i. The result comes back through the pointer.
    if (n > 0) cblas_cdotc_sub(n, x, 1, y, 1, &result);
    return result;
}
complex8 dotu_c(const int& n, const complex8* x, const complex8* y) {
    complex8 result(0, 0);
    if (n > 0) cblas_zdotu_sub(n, x, 1, y, 1, &result);
    return result;
}
complex4 dotu_c4(const int& n, const complex4* x, const complex4* y) {
    complex4 result(0, 0);
    if (n > 0) cblas_cdotu_sub(n, x, 1, y, 1, &result);
    return result;
}
float dot_r4(const int& n, const float* x, const float* y) {
    return n > 0 ? cblas_sdot(n, x, 1, y, 1) : 0.0f;
}

complex8 sum_c(const int& n, const complex8* x) {
    complex8 s(0, 0);
    for (int i = 0; i < n; ++i)
        s += x[i];
    return s;
}
complex4 sum_c4(const int& n, const complex4* x) {
    // The running sum is itself single precision, so a small element can vanish beside a large
    // one: 1e8 + 1 stays 1e8.
    complex4 s(0, 0);
    for (int i = 0; i < n; ++i)
        s += x[i];
    return s;
}
complex8 prod_c(const int& n, const complex8* x) {
    // The seed must be 1+0i; a seed of 0 would turn every product into 0.
    complex8 p(1, 0);
    for (int i = 0; i < n; ++i)
        p *= x[i];
    return p;
}
complex4 prod_c4(const int& n, const complex4* x) {
    complex4 p(1, 0);
    for (int i = 0; i < n; ++i)
        p *= x[i];
    return p;
}

// An empty vector has no first element to seed the minimum with; its minimum is 0.
double minabs_c(const int& n, const complex8* x) {
    if (n < 1) return 0.0;
    double m = std::abs(x[0]);
    // Element 0 is already the seed. std::fmin returns the other operand when one is NaN, so the
    // result is NaN only if every modulus is.
    for (int i = 1; i < n; ++i)
        m = std::fmin(m, std::abs(x[i]));
    return m;
}
double minabs_c4(const int& n, const complex4* x) {
    if (n < 1) return 0.0;
    float m = modulus4(x[0]);
    for (int i = 1; i < n; ++i)
        m = std::fmin(m, modulus4(x[i]));
    return double(m);
}
double maxabs_c(const int& n, const complex8* x) {
    // Moduli are not negative, so 0 is a neutral seed. std::fmax passes over NaN moduli, and a
    // vector with nothing but NaN moduli gives 0.
    double m = 0.0;
    for (int i = 0; i < n; ++i)
        m = std::fmax(m, std::abs(x[i]));
    return m;
}
double maxabs_c4(const int& n, const complex4* x) {
    float m = 0.0f;
    for (int i = 0; i < n; ++i)
        m = std::fmax(m, modulus4(x[i]));
    return double(m);
}

// For x = 4+i and y = 1+5i the difference is 3-4i: this distance adds 7, while dist2_c and
// distmax_c both give 5 for that single element.
double dist1_c(const int& n, const complex8* x, const complex8* y) {
    double s = 0.0;
    for (int i = 0; i < n; ++i) {
        const complex8 d = x[i] - y[i];
        s += std::fabs(d.real()) + std::fabs(d.imag());
    }
    return s;
}
double dist1_c4(const int& n, const complex4* x, const complex4* y) {
    double s = 0.0;
    for (int i = 0; i < n; ++i) {
        const complex4 d = x[i] - y[i];
        // The difference and the sum of its parts are single precision; only the accumulation is
        // double, so adding 1 to 16777216 still counts.
        s += double(std::fabs(d.real()) + std::fabs(d.imag()));
    }
    return s;
}
double dist2_c(const int& n, const complex8* x, const complex8* y) {
    double s = 0.0;
    // std::norm is the squared modulus, so the one square root is taken after the loop.
    for (int i = 0; i < n; ++i)
        s += std::norm(x[i] - y[i]);
    return std::sqrt(s);
}
double dist2_c4(const int& n, const complex4* x, const complex4* y) {
    double s = 0.0;
    for (int i = 0; i < n; ++i) {
        const complex4 d = x[i] - y[i];
        // The squares are formed in single precision before widening, so a part beyond about
        // 1.8e19 contributes infinity.
        s += double(d.real() * d.real() + d.imag() * d.imag());
    }
    return std::sqrt(s);
}
double distmax_c(const int& n, const complex8* x, const complex8* y) {
    double m = 0.0;
    for (int i = 0; i < n; ++i)
        m = std::fmax(m, std::abs(x[i] - y[i]));
    return m;
}
double distmax_c4(const int& n, const complex4* x, const complex4* y) {
    float m = 0.0f;
    for (int i = 0; i < n; ++i)
        m = std::fmax(m, modulus4(x[i] - y[i]));
    return double(m);
}

// Passing true conjugates x alone; the template deduces the kinds of x, y and w from the
// arguments.
complex8 wdot_c(const int& n, const complex8* x, const complex8* y, const complex8* w) {
    return weightedDot<complex8, true>(n, x, y, w);
}
complex8 wdot_cr(const int& n, const complex8* x, const double* y, const complex8* w) {
    return weightedDot<complex8, true>(n, x, y, w);
}
complex8 wdot_ci(const int& n, const complex8* x, const int* y, const complex8* w) {
    return weightedDot<complex8, true>(n, x, y, w);
}
complex4 wdot_c4(const int& n, const complex4* x, const complex4* y, const complex4* w) {
    return weightedDot<complex4, true>(n, x, y, w);
}
complex4 wdot_c4r4(const int& n, const complex4* x, const float* y, const complex4* w) {
    return weightedDot<complex4, true>(n, x, y, w);
}
complex4 wdot_c4i(const int& n, const complex4* x, const int* y, const complex4* w) {
    return weightedDot<complex4, true>(n, x, y, w);
}
complex8 wdotu_c(const int& n, const complex8* x, const complex8* y, const complex8* w) {
    return weightedDot<complex8, false>(n, x, y, w);
}
complex8 wdotu_cr(const int& n, const complex8* x, const double* y, const complex8* w) {
    return weightedDot<complex8, false>(n, x, y, w);
}
complex8 wdotu_ci(const int& n, const complex8* x, const int* y, const complex8* w) {
    return weightedDot<complex8, false>(n, x, y, w);
}
complex4 wdotu_c4(const int& n, const complex4* x, const complex4* y, const complex4* w) {
    return weightedDot<complex4, false>(n, x, y, w);
}
complex4 wdotu_c4r4(const int& n, const complex4* x, const float* y, const complex4* w) {
    return weightedDot<complex4, false>(n, x, y, w);
}
complex4 wdotu_c4i(const int& n, const complex4* x, const int* y, const complex4* w) {
    return weightedDot<complex4, false>(n, x, y, w);
}
// Conjugation leaves real values unchanged, so the real-x forms pass false and need no separate
// wdotu version.
double wdot_r(const int& n, const double* x, const double* y, const double* w) {
    return weightedDot<double, false>(n, x, y, w);
}
float wdot_r4(const int& n, const float* x, const float* y, const float* w) {
    return weightedDot<float, false>(n, x, y, w);
}
complex8 wdot_rc(const int& n, const double* x, const complex8* y, const double* w) {
    return weightedDot<complex8, false>(n, x, y, w);
}
complex4 wdot_r4c4(const int& n, const float* x, const complex4* y, const float* w) {
    return weightedDot<complex4, false>(n, x, y, w);
}

} // namespace semquill
