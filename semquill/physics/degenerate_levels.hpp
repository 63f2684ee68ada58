// Quantities of single states of degenerate levels. Any orthonormal basis of a degenerate level (a Kramers
// pair, or a level of higher multiplicity) is an equally valid answer of an eigensolver, so a quantity
// printed per state prints the mean over the states of its level, which no change of basis inside the level
// alters.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace semquill {

// True when two neighbouring energies (eV) belong to one degenerate level: they differ by at most
// 1e-9 max(1 eV, |E|).
inline bool sameLevel(double a, double b) {
    return std::fabs(a - b) <= 1e-9 * std::max(1.0, std::fabs(b));
}

// Per entry of energies (eV, in printed order, so a level's states are neighbours) the mean of values over
// its degenerate level.
inline std::vector<double> levelMeans(const std::vector<double>& energies,
                                      const std::vector<double>& values) {
    std::vector<double> means(values.size());
    std::size_t first = 0;
    while (first < values.size()) {
        std::size_t end = first + 1;
        while (end < values.size() && sameLevel(energies[end - 1], energies[end]))
            ++end;
        double sum = 0;
        for (std::size_t m = first; m < end; ++m)
            sum += values[m];
        std::fill(means.begin() + std::ptrdiff_t(first), means.begin() + std::ptrdiff_t(end),
                  sum / double(end - first));
        first = end;
    }
    return means;
}

} // namespace semquill
