// Conversion of the program's row-indexed storage (ija, sa: diagonal first,
// ija(1) = n + 2, row starts, then the off-diagonal columns and values row by
// row; sa(n+1) the symmetry flag) into the package format of pcg_arrays.hpp.
// The input may hold the upper triangle, the lower one or entries of both.
#pragma once

#include "numerical_library/LinEquPCG/pcg_arrays.hpp"

#include <span>
#include <vector>

namespace sq3::mod_ija2ja {

using lin_equ_pcg::complex8;

// The pattern: ja needs room for ija(n+1) - 1 entries; lenja = ja(n+1) - 1.
void ija2ja(int n, std::span<const int> ija, std::span<int> ja, int& lenja);

// The values into a, ja from ija2ja on the same ija. lena is the length in
// use (n + 1 diagonal, n + 1 + nza symmetric, n + 1 + 2 nza nonsymmetric);
// a is grown to lena when it is shorter. ierr: 0, or the input position of
// the first entry whose pair is missing from ja (after the "no edge" line).
void sa2a_r(int n, std::span<const int> ija, std::span<const double> sa, std::span<const int> ja,
            std::vector<double>& a, int& lena, int& ierr);
// Complex, no conjugation (A equal to its transpose, or nonsymmetric).
void sa2a_c(int n, std::span<const int> ija, std::span<const complex8> sa, std::span<const int> ja,
            std::vector<complex8>& a, int& lena, int& ierr);
// Hermitian: one copy of every pair, a lower entry conjugated into its
// slot. A positive flag is stored as nza in a(n+1) and resets sa(n+1) to 0.
void sa2a_h(int n, std::span<const int> ija, std::span<complex8> sa, std::span<const int> ja,
            std::vector<complex8>& a, int& lena, int& ierr);

// The transposed pattern: row j of ia lists the rows i of ja holding column j.
void invja(int n, std::span<const int> ja, std::span<int> ia);

// Sorts list(1..n) and keeps its distinct values in list(1..m).
void jasort(int n, int& m, std::span<int> list);

} // namespace sq3::mod_ija2ja
