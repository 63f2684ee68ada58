// Voigt notation of symmetric 3 x 3 tensors (strain): the six-component
// vector (e11, e22, e33, 2 e23, 2 e13, 2 e12) with engineering shear strains.
#pragma once

#include "numerical_library/matrix_view.hpp"

#include <array>

namespace sq3::voigt {

using voigt_vector = std::array<double, 6>;
// Table of the Voigt component (1..6) of each tensor index pair; entry
// [i][j] belongs to the pair (i + 1, j + 1).
using voigt_index_table = std::array<std::array<int, 3>, 3>;

// v = (T11, T22, T33, 2 T23, 2 T13, 2 T12), from the diagonal and the upper triangle.
void convert_tensor_to_voigt(const matrix3& tensor, voigt_vector& vector);
// T11 = v1, T22 = v2, T33 = v3, T23 = T32 = v4/2, T13 = T31 = v5/2, T12 = T21 = v6/2.
void convert_voigt_to_tensor(const voigt_vector& vector, matrix3& tensor);
// The index table: (1,1) 1, (2,2) 2, (3,3) 3, (2,3) and (3,2) 4, (1,3) and
// (3,1) 5, (1,2) and (2,1) 6.
inline constexpr voigt_index_table voigt_index = {{{1, 6, 5}, {6, 2, 4}, {5, 4, 3}}};
// Fills a table with voigt_index. The strain step passes its table
// strain_data::map_tensor_to_voigtm.
void initializevoigtnotation(voigt_index_table& map_tensor_to_voigtm);

} // namespace sq3::voigt
