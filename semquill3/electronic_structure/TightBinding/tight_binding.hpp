// Services of the built-in bulk tight-binding models that the k.p code uses
// as well.
#pragma once

#include <array>

namespace sq3::tightbinding {

// Point `actual` of `total` on the straight path from k_start to k_end:
// (1 - f) k_start + f k_end with f = actual / total. actual above total
// stops the run; callers pass total >= 1 and actual from 0 to total.
std::array<double, 3> calculate_k_point(const std::array<double, 3>& k_start,
                                        const std::array<double, 3>& k_end, int total, int actual);

} // namespace sq3::tightbinding
