#include "electronic_structure/TightBinding/tight_binding.hpp"

#include "common/stop.hpp"

namespace sq3::tightbinding {

std::array<double, 3> calculate_k_point(const std::array<double, 3>& k_start,
                                        const std::array<double, 3>& k_end, int total, int actual) {
    if (actual > total) stop("Error Calculate_k_Point: ActualGridPoint > TotalNumberGridPoints");
    const double f = static_cast<double>(actual) / static_cast<double>(total);
    std::array<double, 3> k{};
    for (std::size_t d = 0; d < 3; ++d)
        k[d] = (1 - f) * k_start[d] + f * k_end[d];
    return k;
}

} // namespace sq3::tightbinding
