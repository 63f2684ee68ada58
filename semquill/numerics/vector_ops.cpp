/*
 * Combines or copies strided-by-one arrays element by element, in double or single precision and
 * real or complex form, with a source x and a target y that is updated in place. Operations whose
 * operands share one element type go to CBLAS where it has a routine for them; the mixed-type
 * ones, and element-wise products, quotients and conjugates, run through the loop templates apply
 * and axpyLoop, which are resolved at compile time. Nothing is allocated and no state is kept
 * between calls. A count of zero or less leaves the arrays untouched and makes a dot product 0.
 */
#include "numerics/vector_ops.hpp"

#include <cblas.h>

#include <type_traits>
#include <utility>

namespace semquill {

namespace {

// Matches the bare type only, which suffices because the element types are deduced without their
// const.
template <class V> constexpr bool isComplex = false;
template <class R> constexpr bool isComplex<std::complex<R>> = true;

// Widening to double is exact for float and int parts, so any rounding happens later, where apply
// converts to its working precision.
template <class V> double reOf(const V& v) {
    if constexpr (isComplex<V>) {
        return double(v.real());
    } else {
        return double(v);
    }
}
// A real value reports an imaginary part of 0, which lets apply read real and complex sources with
// the same two lines.
template <class V> double imOf(const V& v) {
    if constexpr (isComplex<V>) {
        return double(v.imag());
    } else {
        return 0;
    }
}

// The precision R in which target Y and source X are combined: single only when neither is double-based.
template <class Y, class X>
using Work =
    std::conditional_t<std::is_same_v<Y, complex4> && (std::is_same_v<X, complex4> ||
                                                       std::is_same_v<X, float> || std::is_same_v<X, int>),
                       float, double>;

// For the arithmetic members the target is the left operand: Sub is y - x and Div is y / x.
// ConjMul conjugates the source, not the target.
enum class Op { Set, Add, Sub, Mul, Div, Conj, ConjMul, Re, Im };

// Applies op to n elements, computing in R and rounding to the target's type on the store.
// Dividing complex4 by complex4 is raised to double because the squared magnitude of the divisor
// can leave the float range: a component of 1e20 squares to 1e40, beyond the float maximum of
// about 3.4e38. An int combined with a complex4 is converted to float, so 16777217 becomes
// 16777216.
template <Op op, class Y, class X> void apply(const int& n, const X* x, Y* y) {
    using R = std::conditional_t<op == Op::Div && std::is_same_v<Y, complex4> && std::is_same_v<X, complex4>,
                                 double, Work<Y, X>>;
    // A real source gets its own formulas instead of a zero imaginary part. Otherwise adding 0
    // would turn an imaginary -0.0 into +0.0, and multiplying by 0 would turn an infinite
    // component into NaN.
    constexpr bool realSource = !isComplex<X>;
    for (int i = 0; i < n; ++i) {
        const R xr = R(reOf(x[i]));
        const R xi = R(imOf(x[i]));
        // Leaves before y is read, so for Re and Im the target's former contents play no part.
        if constexpr (op == Op::Re || op == Op::Im) {
            y[i] = Y(op == Op::Re ? xr : xi);
            continue;
        } else {
            // Both parts of y are taken before anything is stored, so a source that is the same
            // array as the target still gives the right products and quotients.
            const R yr = R(reOf(y[i]));
            const R yi = R(imOf(y[i]));
            R re, im;
            if constexpr (op == Op::Set) {
                re = xr, im = xi;
            } else if constexpr (op == Op::Conj) {
                re = xr, im = -xi;
            } else if constexpr (op == Op::Add) {
                re = yr + xr, im = realSource ? yi : yi + xi;
            } else if constexpr (op == Op::Sub) {
                re = yr - xr, im = realSource ? yi : yi - xi;
            } else if constexpr (op == Op::Mul) {
                if constexpr (realSource) {
                    re = xr * yr, im = xr * yi;
                } else {
                    re = xr * yr - xi * yi, im = xr * yi + xi * yr;
                }
            } else if constexpr (op == Op::ConjMul) {
                // This is conj(x) * y: x = 1 + 2i and y = 3 + 4i give 3 + 8 = 11 and 4 - 6 = -2.
                re = xr * yr + xi * yi, im = xr * yi - xi * yr;
            } else {
                if constexpr (realSource) {
                    re = yr / xr, im = yi / xr;
                } else {
                    // Division multiplies y by conj(x) / |x|^2, with one reciprocal serving both
                    // parts. For x = 1 + 2i and y = 3 + 4i, f is 1/5 and the result is 2.2 - 0.4i.
                    const R f = R(1) / (xr * xr + xi * xi);
                    re = (xr * yr + xi * yi) * f, im = (xr * yi - xi * yr) * f;
                }
            }
            if constexpr (isComplex<Y>) {
                using YR = typename Y::value_type;
                y[i] = Y(YR(re), YR(im));
            } else {
                y[i] = Y(re);
            }
        }
    }
}

// Computes y += a * x for a complex target where a, x or both are real. With both real, only the
// real part is rewritten and the imaginary part is carried over as it was. The other branch relies
// on std::complex operators that need one common precision for a and x.
template <class Y, class A, class X> void axpyLoop(const int& n, const A& a, const X* x, Y* y) {
    for (int i = 0; i < n; ++i) {
        if constexpr (!isComplex<A> && !isComplex<X>) {
            y[i] = Y(y[i].real() + a * x[i], y[i].imag());
        } else {
            y[i] += a * x[i];
        }
    }
}

} // namespace

double dot_r(const int& n, const double* x, const double* y) {
    return n > 0 ? cblas_ddot(n, x, 1, y, 1) : 0.0;
}

// The first argument is the conjugated one: the result is the sum of conj(x(i)) * y(i), so
// swapping x and y conjugates it, and x = y gives the squared norm.
complex8 dot_c(const int& n, const complex8* x, const complex8* y) {
    complex8 result(0, 0);
    if (n > 0) cblas_zdotc_sub(n, x, 1, y, 1, &result);
    return result;
}

void fill_r(const int& n, const double& value, double* vector) {
    for (int i = 0; i < n; ++i)
        vector[i] = value;
}

void conj_inplace_c8(const int& n, complex8* a) {
    for (int i = 0; i < n; ++i)
        a[i] = std::conj(a[i]);
}

void conj_inplace_c4(const int& n, complex4* a) {
    for (int i = 0; i < n; ++i)
        a[i] = std::conj(a[i]);
}

// Defines one exported function per use. The function names give the target type before the source
// type, as do the macro's last two arguments, while the generated parameters come in the order
// source, target.
#define SQ_LOOP(name, op, Y, X)                                                                              \
    void name(const int& n, const X* x, Y* y) {                                                              \
        apply<Op::op>(n, x, y);                                                                              \
    }

void vset_c8_c8(const int& n, const complex8* x, complex8* y) {
    if (n > 0) cblas_zcopy(n, x, 1, y, 1);
}
void vadd_c8_c8(const int& n, const complex8* x, complex8* y) {
    // CBLAS takes complex scalars by address, so the factor has to be a named object; the real
    // variants pass theirs by value.
    const complex8 one(1, 0);
    if (n > 0) cblas_zaxpy(n, &one, x, 1, y, 1);
}
void vsub_c8_c8(const int& n, const complex8* x, complex8* y) {
    const complex8 minusOne(-1, 0);
    if (n > 0) cblas_zaxpy(n, &minusOne, x, 1, y, 1);
}
// Element-wise products and quotients have no standard CBLAS routine, so even these equal-type
// cases use the loop.
SQ_LOOP(vmul_c8_c8, Mul, complex8, complex8)
SQ_LOOP(vdiv_c8_c8, Div, complex8, complex8)
SQ_LOOP(vconj_c8_c8, Conj, complex8, complex8)
SQ_LOOP(vconjmul_c8_c8, ConjMul, complex8, complex8)
SQ_LOOP(vset_c8_c4, Set, complex8, complex4)
SQ_LOOP(vadd_c8_c4, Add, complex8, complex4)
SQ_LOOP(vsub_c8_c4, Sub, complex8, complex4)
SQ_LOOP(vmul_c8_c4, Mul, complex8, complex4)
SQ_LOOP(vdiv_c8_c4, Div, complex8, complex4)
SQ_LOOP(vconj_c8_c4, Conj, complex8, complex4)
SQ_LOOP(vconjmul_c8_c4, ConjMul, complex8, complex4)
SQ_LOOP(vset_c8_r8, Set, complex8, double)
SQ_LOOP(vadd_c8_r8, Add, complex8, double)
SQ_LOOP(vsub_c8_r8, Sub, complex8, double)
SQ_LOOP(vmul_c8_r8, Mul, complex8, double)
SQ_LOOP(vdiv_c8_r8, Div, complex8, double)
SQ_LOOP(vset_c8_r4, Set, complex8, float)
SQ_LOOP(vadd_c8_r4, Add, complex8, float)
SQ_LOOP(vsub_c8_r4, Sub, complex8, float)
SQ_LOOP(vmul_c8_r4, Mul, complex8, float)
SQ_LOOP(vdiv_c8_r4, Div, complex8, float)
SQ_LOOP(vset_c8_i4, Set, complex8, int)
SQ_LOOP(vadd_c8_i4, Add, complex8, int)
SQ_LOOP(vsub_c8_i4, Sub, complex8, int)
SQ_LOOP(vmul_c8_i4, Mul, complex8, int)
SQ_LOOP(vdiv_c8_i4, Div, complex8, int)

SQ_LOOP(vset_c4_c8, Set, complex4, complex8)
SQ_LOOP(vadd_c4_c8, Add, complex4, complex8)
SQ_LOOP(vsub_c4_c8, Sub, complex4, complex8)
SQ_LOOP(vmul_c4_c8, Mul, complex4, complex8)
SQ_LOOP(vdiv_c4_c8, Div, complex4, complex8)
SQ_LOOP(vconj_c4_c8, Conj, complex4, complex8)
SQ_LOOP(vconjmul_c4_c8, ConjMul, complex4, complex8)
void vset_c4_c4(const int& n, const complex4* x, complex4* y) {
    if (n > 0) cblas_ccopy(n, x, 1, y, 1);
}
void vadd_c4_c4(const int& n, const complex4* x, complex4* y) {
    const complex4 one(1, 0);
    if (n > 0) cblas_caxpy(n, &one, x, 1, y, 1);
}
void vsub_c4_c4(const int& n, const complex4* x, complex4* y) {
    const complex4 minusOne(-1, 0);
    if (n > 0) cblas_caxpy(n, &minusOne, x, 1, y, 1);
}
SQ_LOOP(vmul_c4_c4, Mul, complex4, complex4)
SQ_LOOP(vdiv_c4_c4, Div, complex4, complex4)
SQ_LOOP(vconj_c4_c4, Conj, complex4, complex4)
SQ_LOOP(vconjmul_c4_c4, ConjMul, complex4, complex4)
SQ_LOOP(vset_c4_r8, Set, complex4, double)
SQ_LOOP(vadd_c4_r8, Add, complex4, double)
SQ_LOOP(vsub_c4_r8, Sub, complex4, double)
SQ_LOOP(vmul_c4_r8, Mul, complex4, double)
SQ_LOOP(vdiv_c4_r8, Div, complex4, double)
SQ_LOOP(vset_c4_r4, Set, complex4, float)
SQ_LOOP(vadd_c4_r4, Add, complex4, float)
SQ_LOOP(vsub_c4_r4, Sub, complex4, float)
SQ_LOOP(vmul_c4_r4, Mul, complex4, float)
SQ_LOOP(vdiv_c4_r4, Div, complex4, float)
SQ_LOOP(vset_c4_i4, Set, complex4, int)
SQ_LOOP(vadd_c4_i4, Add, complex4, int)
SQ_LOOP(vsub_c4_i4, Sub, complex4, int)
SQ_LOOP(vmul_c4_i4, Mul, complex4, int)
SQ_LOOP(vdiv_c4_i4, Div, complex4, int)

void vset_r8_r8(const int& n, const double* x, double* y) {
    if (n > 0) cblas_dcopy(n, x, 1, y, 1);
}
void vadd_r8_r8(const int& n, const double* x, double* y) {
    if (n > 0) cblas_daxpy(n, 1.0, x, 1, y, 1);
}
void vsub_r8_r8(const int& n, const double* x, double* y) {
    if (n > 0) cblas_daxpy(n, -1.0, x, 1, y, 1);
}
SQ_LOOP(vmul_r8_r8, Mul, double, double)
SQ_LOOP(vre_r8_c8, Re, double, complex8)
SQ_LOOP(vim_r8_c8, Im, double, complex8)
SQ_LOOP(vre_r8_c4, Re, double, complex4)
SQ_LOOP(vim_r8_c4, Im, double, complex4)
void vset_r4_r4(const int& n, const float* x, float* y) {
    if (n > 0) cblas_scopy(n, x, 1, y, 1);
}
void vadd_r4_r4(const int& n, const float* x, float* y) {
    if (n > 0) cblas_saxpy(n, 1.0f, x, 1, y, 1);
}
void vsub_r4_r4(const int& n, const float* x, float* y) {
    if (n > 0) cblas_saxpy(n, -1.0f, x, 1, y, 1);
}
// Work selects double for a float target; the product of two floats is exact there and is rounded
// once, on the store.
SQ_LOOP(vmul_r4_r4, Mul, float, float)
SQ_LOOP(vre_r4_c8, Re, float, complex8)
SQ_LOOP(vim_r4_c8, Im, float, complex8)
SQ_LOOP(vre_r4_c4, Re, float, complex4)
SQ_LOOP(vim_r4_c4, Im, float, complex4)

#undef SQ_LOOP

void vaxpy_c8_c8c8(const int& n, const complex8& a, const complex8* x, complex8* y) {
    if (n > 0) cblas_zaxpy(n, &a, x, 1, y, 1);
}
// A complex factor changes both parts even though x is real: y = 1 + i, a = 2 + 3i and x = 2 give
// 5 + 7i.
void vaxpy_c8_c8r8(const int& n, const complex8& a, const double* x, complex8* y) {
    axpyLoop(n, a, x, y);
}
void vaxpy_c8_r8c8(const int& n, const double& a, const complex8* x, complex8* y) {
    axpyLoop(n, a, x, y);
}
void vaxpy_c8_r8r8(const int& n, const double& a, const double* x, complex8* y) {
    axpyLoop(n, a, x, y);
}
void vaxpy_c4_c4c4(const int& n, const complex4& a, const complex4* x, complex4* y) {
    if (n > 0) cblas_caxpy(n, &a, x, 1, y, 1);
}
void vaxpy_c4_c4r4(const int& n, const complex4& a, const float* x, complex4* y) {
    axpyLoop(n, a, x, y);
}
void vaxpy_c4_r4c4(const int& n, const float& a, const complex4* x, complex4* y) {
    axpyLoop(n, a, x, y);
}
void vaxpy_c4_r4r4(const int& n, const float& a, const float* x, complex4* y) {
    axpyLoop(n, a, x, y);
}
void vaxpy_r8_r8r8(const int& n, const double& a, const double* x, double* y) {
    if (n > 0) cblas_daxpy(n, a, x, 1, y, 1);
}
void vaxpy_r4_r4r4(const int& n, const float& a, const float* x, float* y) {
    if (n > 0) cblas_saxpy(n, a, x, 1, y, 1);
}

void vswap_c8(const int& n, complex8* x, complex8* y) {
    if (n > 0) cblas_zswap(n, x, 1, y, 1);
}
void vswap_c4(const int& n, complex4* x, complex4* y) {
    if (n > 0) cblas_cswap(n, x, 1, y, 1);
}
void vswap_r8(const int& n, double* x, double* y) {
    if (n > 0) cblas_dswap(n, x, 1, y, 1);
}
void vswap_r4(const int& n, float* x, float* y) {
    if (n > 0) cblas_sswap(n, x, 1, y, 1);
}

// The identity preconditioner, y = x. The three leading pointers are ignored, so their values do
// not matter.
void precond_none_r8(void* const&, void* const&, void* const&, const int& n, const double* x, double* y) {
    if (n > 0) cblas_dcopy(n, x, 1, y, 1);
}
void precond_none_c8(void* const&, void* const&, void* const&, const int& n, const complex8* x, complex8* y) {
    if (n > 0) cblas_zcopy(n, x, 1, y, 1);
}

} // namespace semquill
