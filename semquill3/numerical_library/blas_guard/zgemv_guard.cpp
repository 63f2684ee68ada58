// The complex matrix-vector products of the linear-algebra library, with
// their vector handed over in a padded copy.
//
// OpenBLAS 0.3.21 (the Debian 12 build) reads one element past the end of x
// in its no-transpose complex products (zgemv, cgemv) when the row count is
// 2 modulo 4, one stride past for a strided x. Inside the Hermitian
// tridiagonal reduction (zheev, zheevx, zhetrd) x is a row of the workspace
// with the stride of the matrix, so the read lands a whole column beyond the
// workspace and ends the program with a segmentation fault whenever that
// address is not mapped. The product stays the library's own; only x goes
// through a contiguous copy with one spare element. Every executable that
// links the core library carries these entries (the build asks for them by
// name), and the library's own LAPACK routines call them through the
// dynamic symbol table.
#include <dlfcn.h>

#include <complex>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

template <class C>
using gemv_t = void(const char*, const int*, const int*, const C*, const C*, const int*, const C*, const int*,
                    const C*, C*, const int*, std::size_t);

template <class C> gemv_t<C>* library_gemv(const char* name) {
    auto* f = reinterpret_cast<gemv_t<C>*>(dlsym(RTLD_NEXT, name));
    if (f == nullptr) {
        std::fprintf(stderr, "Error %s: the linear-algebra library has no such routine.\n", name);
        std::abort();
    }
    return f;
}

template <class C>
void padded_gemv(gemv_t<C>* library, const char* trans, const int* m, const int* n, const C* alpha,
                 const C* a, const int* lda, const C* x, const int* incx, const C* beta, C* y,
                 const int* incy, std::size_t trans_length) {
    const bool no_transpose = *trans == 'N' || *trans == 'n';
    if (!no_transpose || *m <= 0 || *n <= 0 || *incx == 0) {
        library(trans, m, n, alpha, a, lda, x, incx, beta, y, incy, trans_length);
        return;
    }
    thread_local std::vector<C> copy;
    const std::ptrdiff_t count = *n, step = *incx;
    copy.resize(static_cast<std::size_t>(count) + 1);
    // A negative stride walks x backwards from its last stored element.
    const C* first = step > 0 ? x : x + (1 - count) * step;
    for (std::ptrdiff_t i = 0; i < count; ++i)
        copy[static_cast<std::size_t>(i)] = first[i * step];
    copy[static_cast<std::size_t>(count)] = C(0);
    const int one = 1;
    library(trans, m, n, alpha, a, lda, copy.data(), &one, beta, y, incy, trans_length);
}

} // namespace

extern "C" void zgemv_(const char* trans, const int* m, const int* n, const std::complex<double>* alpha,
                       const std::complex<double>* a, const int* lda, const std::complex<double>* x,
                       const int* incx, const std::complex<double>* beta, std::complex<double>* y,
                       const int* incy, std::size_t trans_length) {
    static gemv_t<std::complex<double>>* const library = library_gemv<std::complex<double>>("zgemv_");
    padded_gemv(library, trans, m, n, alpha, a, lda, x, incx, beta, y, incy, trans_length);
}

extern "C" void cgemv_(const char* trans, const int* m, const int* n, const std::complex<float>* alpha,
                       const std::complex<float>* a, const int* lda, const std::complex<float>* x,
                       const int* incx, const std::complex<float>* beta, std::complex<float>* y,
                       const int* incy, std::size_t trans_length) {
    static gemv_t<std::complex<float>>* const library = library_gemv<std::complex<float>>("cgemv_");
    padded_gemv(library, trans, m, n, alpha, a, lda, x, incx, beta, y, incy, trans_length);
}
