// Small sparse matrices with a dense twin: a band or block-band pattern filled with random entries through
// the entry form of SparseMatrix::setColVal, and the same matrix as a dense row-major table for reference
// results.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "numerics/array.hpp"
#include "numerics/sparse_library.hpp"
#include "numerics/sparse_matrix.hpp"

namespace sparse_test {

using semquill::Array;
using semquill::complex8;
using semquill::SparseMatrix;

// A block pattern: nblk blocks of order n; offsets[I][J] the band offsets of block (I, J), absent when
// present[I][J] is false. A band matrix is nblk = 1 without block set-up.
struct Pattern {
    int n;
    int nblk;
    bool blocked;
    std::vector<std::vector<std::vector<int>>> offsets;
    std::vector<std::vector<bool>> present;
};

inline Pattern band(int n, std::vector<int> offsets) {
    return {n, 1, false, {{offsets}}, {{true}}};
}

template <class T> T randomValue(std::mt19937& g) {
    std::uniform_real_distribution<double> u(-1, 1);
    if constexpr (std::is_same_v<T, complex8>) {
        return complex8(u(g), u(g));
    } else {
        return u(g);
    }
}

template <class T> struct DenseTwin {
    int N = 0;
    std::vector<T> a; // row-major N x N
    T& operator()(int i, int j) { return a[std::size_t(i) * N + j]; }
    // y = op(A) x
    std::vector<T> apply(const std::vector<T>& x, bool transpose, bool conjugate) const {
        std::vector<T> y(N, T(0));
        for (int i = 0; i < N; ++i)
            for (int j = 0; j < N; ++j) {
                T v = transpose ? a[std::size_t(j) * N + i] : a[std::size_t(i) * N + j];
                if constexpr (std::is_same_v<T, complex8>) {
                    if (conjugate) v = std::conj(v);
                }
                y[i] += v * x[j];
            }
        return y;
    }
};

inline bool inPattern(const Pattern& p, int I, int J, int r, int c) {
    if (!p.present[I][J]) return false;
    const int d = std::abs(r - c);
    if (d == 0) return true;
    for (int o : p.offsets[I][J])
        if (o == d) return true;
    return false;
}

// Sets up m with pattern p (hermitian storage when hermitian), activates it and fills it with random entries
// (a hermitian matrix when hermitian); returns the dense twin.
template <class T> DenseTwin<T> fill(SparseMatrix<T>& m, const Pattern& p, bool hermitian, unsigned seed) {
    if (!p.blocked) {
        Array<int> ioff(0, int(p.offsets[0][0].size()) + 1);
        for (std::size_t k = 0; k < p.offsets[0][0].size(); ++k)
            ioff(int(k) + 1) = p.offsets[0][0][k];
        m.setup(p.n, int(p.offsets[0][0].size()), ioff, hermitian);
        ioff.undefine();
    } else {
        int dm = 0;
        for (int I = 0; I < p.nblk; ++I)
            for (int J = 0; J < p.nblk; ++J)
                dm = std::max(dm, int(p.offsets[I][J].size()));
        Array<int> ndiag(1, p.nblk, 1, p.nblk);
        Array<int> ioff(0, dm + 1, 1, p.nblk, 1, p.nblk);
        for (int k = 0; k < ioff.size(); ++k)
            ioff[k] = 0;
        for (int I = 0; I < p.nblk; ++I)
            for (int J = 0; J < p.nblk; ++J) {
                ndiag(I + 1, J + 1) = p.present[I][J] ? int(p.offsets[I][J].size()) : -1;
                for (std::size_t k = 0; k < p.offsets[I][J].size(); ++k)
                    ioff(int(k) + 1, I + 1, J + 1) = p.offsets[I][J][k];
            }
        m.blocksetup(p.n, p.nblk, ndiag, ioff, hermitian);
        ndiag.undefine();
        ioff.undefine();
    }
    m.activate();
    m = 0.0;
    std::mt19937 g(seed);
    DenseTwin<T> d;
    d.N = p.n * p.nblk;
    d.a.assign(std::size_t(d.N) * d.N, T(0));
    for (int I = 0; I < p.nblk; ++I)
        for (int J = 0; J < p.nblk; ++J)
            for (int r = 1; r <= p.n; ++r)
                for (int c = 1; c <= p.n; ++c) {
                    const int gi = I * p.n + r - 1, gj = J * p.n + c - 1;
                    if (!inPattern(p, I, J, r, c) || (hermitian && gi > gj)) continue;
                    T v = randomValue<T>(g);
                    if (gi == gj) v = T(std::real(v) + 4.0 * p.nblk);
                    d(gi, gj) = v;
                    if (hermitian) {
                        if constexpr (std::is_same_v<T, complex8>) {
                            d(gj, gi) = std::conj(v);
                        } else {
                            d(gj, gi) = v;
                        }
                    }
                }
    if (!hermitian) // keep the diagonal dominant so that the factorizations stay defined
        for (int i = 0; i < d.N; ++i)
            d(i, i) = T(std::real(d(i, i)) + 4.0 * p.nblk);
    // Every entry of the pattern goes through the entry form, the mirrored ones included.
    for (int I = 0; I < p.nblk; ++I)
        for (int J = 0; J < p.nblk; ++J)
            for (int r = 1; r <= p.n; ++r)
                for (int c = 1; c <= p.n; ++c) {
                    if (!inPattern(p, I, J, r, c)) continue;
                    m.setCurrentBlock(I + 1, J + 1);
                    m.setCurrentRow(r);
                    m.setColVal(c, d(I * p.n + r - 1, J * p.n + c - 1));
                }
    return d;
}

template <class T> std::vector<T> randomVector(int n, unsigned seed) {
    std::mt19937 g(seed);
    std::vector<T> v(n);
    for (auto& e : v)
        e = randomValue<T>(g);
    return v;
}

template <class T> double relDiff(const std::vector<T>& a, const std::vector<T>& b) {
    double num = 0, den = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        num += std::norm(a[i] - b[i]);
        den += std::norm(b[i]);
    }
    return std::sqrt(num / std::max(den, 1e-300));
}

} // namespace sparse_test
