// The stored Hamiltonian (parameter.a / ab, one triangle or all of it) as
// dense blocks between atoms, for the products of the iterative solvers.
//
// Vocabulary: a group is the run of consecutive rows of one atom (its
// orbitals of both spins and its hydrogen orbitals, in the order the
// assembly writes them); a matrix whose atoms do not account for all its
// rows (one not built from the supercell) takes one row per group. Rows,
// groups and blocks count from 1.
//
// Per row the diagonal value (0 when none is stored). Per group the
// coupling of its rows among themselves (full Hermitian, zero diagonal),
// when any is stored, and one block per other group h > g it couples to:
// rows of g times columns of h, row after row; the block stands also for
// its conjugate transpose at (h, g). A stored element in the lower triangle
// enters the block of its transposed place conjugated, so every stored
// off-diagonal element counts for itself and its mirror image, as in the
// element-wise product. Blocks with equal values are kept once: a crystal
// has a few distinct bond blocks, and the product then reads an index per
// bond instead of its values.
#pragma once

#include <complex>
#include <cstddef>
#include <span>
#include <vector>

namespace sq3::lacewright {

// The products v x, conj(v) x and conj(a) b written out, so that the
// complex case needs no library call (the library's product checks for
// infinities on every element); real numbers give the same sums.
namespace scalar {
inline double times(double v, double x) {
    return v * x;
}
inline double times_conj(double v, double x) {
    return v * x;
}
inline std::complex<double> times(std::complex<double> v, std::complex<double> x) {
    return {v.real() * x.real() - v.imag() * x.imag(), v.real() * x.imag() + v.imag() * x.real()};
}
inline std::complex<double> times_conj(std::complex<double> v, std::complex<double> x) {
    return {v.real() * x.real() + v.imag() * x.imag(), v.real() * x.imag() - v.imag() * x.real()};
}
inline double conj_times(double a, double b) {
    return a * b;
}
inline std::complex<double> conj_times(std::complex<double> a, std::complex<double> b) {
    return times_conj(a, b);
}
} // namespace scalar

template <class T> struct stored_blocks {
    std::vector<int> first;  // group g holds rows first(g) .. first(g + 1) - 1
    std::vector<T> diagonal; // per row
    std::vector<std::size_t>
        inner; // per group: its own block in `pool` (position of element (1, 1)), 0 for none
    std::vector<int> block_start;         // group g owns blocks block_start(g) .. block_start(g + 1) - 1
    std::vector<int> block_column;        // the column group of each block
    std::vector<std::size_t> block_value; // position of each block's element (1, 1) in `pool`
    std::vector<T> pool;                  // the distinct blocks, each row after row
    int uniform = 0;                      // the common number of rows of every group, 0 when they differ
    int widest = 0;                       // the largest number of rows of a group
    bool inside = false;                  // some group has a coupling of its own rows
};

// The stored matrix of parameter.a / ab with n rows in blocks; T = double
// takes the real parts (for a matrix whose values are all real).
template <class T> stored_blocks<T> gather_blocks(int n);

// y = (H - lambda) x with the blocked matrix.
template <class T>
void blocked_product(const stored_blocks<T>& m, std::span<T> y, std::span<const T> x, double lambda = 0.0);

extern template stored_blocks<double> gather_blocks<double>(int);
extern template stored_blocks<std::complex<double>> gather_blocks<std::complex<double>>(int);
extern template void blocked_product<double>(const stored_blocks<double>&, std::span<double>,
                                             std::span<const double>, double);
extern template void blocked_product<std::complex<double>>(const stored_blocks<std::complex<double>>&,
                                                           std::span<std::complex<double>>,
                                                           std::span<const std::complex<double>>, double);

} // namespace sq3::lacewright
