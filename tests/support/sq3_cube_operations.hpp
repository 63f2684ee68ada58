// The 48 point operations of the cube as matrices of the axes: every
// permutation of x, y, z with every choice of signs (24 rotations, 24
// improper operations). Tests of the symmetry of spinors and Hamiltonians
// run through all of them.
#pragma once

#include "numerical_library/matrix_view.hpp"

#include <cstddef>
#include <vector>

namespace test_support {

inline std::vector<sq3::matrix3> cube_operations() {
    std::vector<sq3::matrix3> ops;
    const int perms[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    for (const auto& p : perms)
        for (int signs = 0; signs < 8; ++signs) {
            sq3::matrix3 g{};
            for (std::size_t r = 0; r < 3; ++r)
                g[r][static_cast<std::size_t>(p[r])] = (signs >> r) & 1 ? -1.0 : 1.0;
            ops.push_back(g);
        }
    return ops;
}

inline double determinant(const sq3::matrix3& g) {
    return g[0][0] * (g[1][1] * g[2][2] - g[1][2] * g[2][1]) -
           g[0][1] * (g[1][0] * g[2][2] - g[1][2] * g[2][0]) +
           g[0][2] * (g[1][0] * g[2][1] - g[1][1] * g[2][0]);
}

} // namespace test_support
