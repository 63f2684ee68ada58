// Set-up of the incomplete-LU preconditioner. The decimal digits of `path`
// switch the phases: hundreds a minimum-degree ordering into ip (new index
// of every old row), tens the fill pattern ju, units the factor u. The
// symmetric permutation of ja and a with ip runs on every call.
//
// The fill pattern takes, for every matrix entry (r, i), the entry itself and
// at most `maxfil` of its ancestors in the elimination tree (the parent of a
// row is the first later row whose walk reached it); maxfil <= 0 keeps the
// pattern of the matrix. Every failure prints its line and stops the run.
#pragma once

#include "numerical_library/LinEquPCG/pcg_arrays.hpp"

#include <span>
#include <vector>

namespace sq3::mod_ilu {

using lin_equ_pcg::complex8;

void ilu_real(int path, int maxfil, int n, std::span<int> ja, std::span<double> a, std::span<int> ip,
              std::vector<int>& ju, std::vector<double>& u, int& ierr);
void ilu_complex(int path, int maxfil, bool hermitian_l, int n, std::span<int> ja, std::span<complex8> a,
                 std::span<int> ip, std::vector<int>& ju, std::vector<complex8>& u, int& ierr);

// The row pointers ju(1..n+1) of the fill pattern of the column-wise pattern
// ia (from invja), and its length lenju.
void fillin0(int n, std::span<const int> ia, std::span<int> ju, int maxfil, int& lenju);
// The columns of the pattern, after fillin0 with the same n, ia and maxfil.
void fillin(int n, std::span<const int> ia, std::span<int> ju, int maxfil);

} // namespace sq3::mod_ilu
