// Symmetric renumbering of a matrix in the package format, in place:
// perm(i) = the new index of old index i, the matrix becomes P A P^T, every
// row sorted by column again. A pair whose new row would exceed its new
// column goes to the upper triangle; a nonsymmetric matrix exchanges its two
// values, a Hermitian one conjugates its single value. a(n+1) never moves.
#pragma once

#include "numerical_library/LinEquPCG/pcg_arrays.hpp"

#include <span>

namespace sq3::mod_ja2ja {

using lin_equ_pcg::complex8;

void ja2ja_r(int n, std::span<int> ja, std::span<const int> perm, std::span<double> a);
void ja2ja_c(int n, std::span<int> ja, std::span<const int> perm, std::span<complex8> a);
void ja2ja_h(int n, std::span<int> ja, std::span<const int> perm, std::span<complex8> a);

} // namespace sq3::mod_ja2ja
