// Printouts of the cinchel model and matrices: the scaled coupling table,
// the real part of H(k) in tiles, the element lists of H(k) and its
// derivatives (with dense debug copies at a system debug level above 10),
// and a labelled 3 x 3 matrix.
#pragma once

#include "electronic_structure/TightBinding/Cinchel/hamilton.hpp"
#include "numerical_library/matrix_view.hpp"

#include <iosfwd>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sq3::cinchel {

// The distance-scaled inter-site couplings of every pair, star and member.
void fuzzytb_output(const cinchel_model& m, const std::vector<pair_stars>& stars);

// The real part of H (rows and columns 1..n) in tiles of 10 columns.
void hamilton_std_output(int n, matrix_view<const complex> h);

// One k vector's matrices (nc of them, each n x n) as an element list on
// `unit`: mode "full" first makes each matrix Hermitian from its lower
// triangle and lists column by column, "lower" lists the lower triangle row
// by row, "none" writes nothing, any other mode only the two header
// records. An element is listed when its moduli over the nc matrices sum to
// more than `threshold`.
void matrix_file_output(std::string_view mode, std::ostream& unit, std::span<const matrix_view<complex>> m,
                        int n, double threshold, double k1, double k2, double k3);

// Base name of the debug matrix files of k: "HamiltonianMatrix" and the
// three components in F9.6 without blanks.
std::string debug_matrix_name(double k1, double k2, double k3);

// A real 3 x 3 matrix with x, y, z labels.
void matrix33_output(std::ostream& unit, const std::array<std::array<double, 3>, 3>& a);

} // namespace sq3::cinchel
