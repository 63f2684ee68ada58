/*
 * Elementwise kernels on contiguous arrays, all working in place and keeping no state. The public
 * functions forward fill, add and square to three templates, hand scaling to CBLAS with stride 1,
 * and conjugate in a plain loop.
 */
#include "numerics/scalar_vector_ops.hpp"

#include <cblas.h>

#include <algorithm>

namespace semquill {

namespace {

// The scalar is converted to V before the first write. The n > 0 test keeps a negative n from
// giving std::fill a reversed range.
template <class V, class S> void setAll(int n, const S& s, V* v) {
    if (n > 0) std::fill(v, v + n, V(s));
}
// With a complex V and a real S, += changes the real part alone: (1, 2) plus 3 gives (4, 2).
template <class V, class S> void addAll(int n, const S& s, V* v) {
    for (int i = 0; i < n; ++i)
        v[i] += s;
}
template <class V> void square(int n, V* v) {
    for (int i = 0; i < n; ++i) {
        // Both parts are read before the store overwrites them: (1, 2) becomes (1 - 4, 2 * 1 * 2)
        // = (-3, 4).
        const auto re = v[i].real(), im = v[i].imag();
        v[i] = V(re * re - im * im, 2 * re * im);
    }
}

} // namespace

void vec_set_z(const int& n, const complex8& s, complex8* v) {
    setAll(n, s, v);
}
void vec_add_z(const int& n, const complex8& s, complex8* v) {
    addAll(n, s, v);
}
void vec_scale_z(const int& n, const complex8& s, complex8* v) {
    // CBLAS takes a complex factor by address, a real one by value.
    if (n > 0) cblas_zscal(n, &s, v, 1);
}
void vec_set_c(const int& n, const complex4& s, complex4* v) {
    setAll(n, s, v);
}
void vec_add_c(const int& n, const complex4& s, complex4* v) {
    addAll(n, s, v);
}
void vec_scale_c(const int& n, const complex4& s, complex4* v) {
    if (n > 0) cblas_cscal(n, &s, v, 1);
}
void vec_set_d(const int& n, const double& s, double* v) {
    setAll(n, s, v);
}
void vec_add_d(const int& n, const double& s, double* v) {
    addAll(n, s, v);
}
void vec_scale_d(const int& n, const double& s, double* v) {
    if (n > 0) cblas_dscal(n, s, v, 1);
}
void vec_set_s(const int& n, const float& s, float* v) {
    setAll(n, s, v);
}
void vec_add_s(const int& n, const float& s, float* v) {
    addAll(n, s, v);
}
void vec_scale_s(const int& n, const float& s, float* v) {
    if (n > 0) cblas_sscal(n, s, v, 1);
}
void vec_add_zd(const int& n, const double& s, complex8* v) {
    addAll(n, s, v);
}
void vec_scale_zd(const int& n, const double& s, complex8* v) {
    // The real factor scales both parts, without the cross terms of a complex product.
    if (n > 0) cblas_zdscal(n, s, v, 1);
}
void vec_add_cs(const int& n, const float& s, complex4* v) {
    addAll(n, s, v);
}
void vec_scale_cs(const int& n, const float& s, complex4* v) {
    if (n > 0) cblas_csscal(n, s, v, 1);
}
void vec_conj_z(const int& n, complex8* v) {
    for (int i = 0; i < n; ++i)
        v[i] = std::conj(v[i]);
}
void vec_conj_c(const int& n, complex4* v) {
    for (int i = 0; i < n; ++i)
        v[i] = std::conj(v[i]);
}
void vec_square_z(const int& n, complex8* v) {
    square(n, v);
}
void vec_square_c(const int& n, complex4* v) {
    square(n, v);
}

} // namespace semquill
