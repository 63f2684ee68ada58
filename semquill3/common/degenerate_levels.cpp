#include "common/degenerate_levels.hpp"

#include "common/one_based.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numeric>
#include <stdexcept>

namespace sq3::degenerate_levels {

namespace {

std::size_t u(int i) {
    return static_cast<std::size_t>(i);
}

// The side n of a square table of `size` entries.
std::size_t side(std::size_t size, std::size_t states) {
    if (size != states * states) throw std::invalid_argument("degenerate_levels: table is not n x n");
    return states;
}

} // namespace

bool same_level(double a, double b) {
    return std::abs(a - b) < 1e-9 * std::max({1.0, std::abs(a), std::abs(b)});
}

std::vector<int> level_numbers(std::span<const double> energies) {
    std::vector<std::size_t> order(energies.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t x, std::size_t y) { return energies[x] < energies[y]; });
    std::vector<int> level(energies.size(), 0);
    int current = 0;
    for (std::size_t k = 0; k < order.size(); ++k) {
        if (k == 0 || !same_level(energies[order[k]], energies[order[k - 1]])) ++current;
        level[order[k]] = current;
    }
    return level;
}

std::vector<int> level_sizes(std::span<const int> level) {
    const int levels = level.empty() ? 0 : *std::max_element(level.begin(), level.end());
    std::vector<int> size(u(levels), 0);
    for (int l : level)
        ++at1(size, l);
    return size;
}

std::vector<double> mean_intensities(std::span<const std::complex<double>> elements,
                                     std::span<const int> level) {
    const std::size_t n = side(elements.size(), level.size());
    const auto sizes = level_sizes(level);
    const std::size_t levels = sizes.size();
    // The mean diagonal t of every level, then per pair of levels the sum
    // of |M|^2, inside one level that of |M - t 1|^2 (taken term by term:
    // the difference of the two sums would lose the small rest to rounding).
    std::vector<std::complex<double>> mean_diagonal(levels);
    for (std::size_t i = 0; i < n; ++i)
        at1(mean_diagonal, level[i]) += elements[n * i + i] / double(at1(sizes, level[i]));
    std::vector<double> square(levels * levels, 0.0);
    std::vector<double> block(levels, 0.0); // sum of |M|^2 inside each level
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < n; ++j) {
            const std::size_t a = u(level[i] - 1), b = u(level[j] - 1);
            const std::complex<double> m = elements[n * i + j] - (i == j ? mean_diagonal[a] : 0.0);
            square[levels * a + b] += std::norm(m);
            if (a == b) block[a] += std::norm(elements[n * i + j]);
        }
    // A rest of 1e-10 of the level's own sum or less is the convergence
    // noise of the eigenvectors (a time-reversal-even operator is a
    // multiple of 1 inside a Kramers pair): it is printed as zero, so that
    // the table does not change with the solver that found the level.
    for (std::size_t a = 0; a < levels; ++a)
        if (square[levels * a + a] <= 1e-10 * block[a]) square[levels * a + a] = 0.0;
    std::vector<double> out(n * n, 0.0);
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < n; ++j) {
            const std::size_t a = u(level[i] - 1), b = u(level[j] - 1);
            const double na = sizes[a], nb = sizes[b];
            if (a != b)
                out[n * i + j] = square[levels * a + b] / (na * nb);
            else if (i == j)
                out[n * i + j] = std::norm(mean_diagonal[a]);
            else
                out[n * i + j] = square[levels * a + a] / (na * (na - 1.0));
        }
    return out;
}

std::vector<double> level_means(std::span<const double> values, std::span<const int> level) {
    side(values.size(), level.size());
    return level_means(values, level, level);
}

std::vector<double> level_means(std::span<const double> values, std::span<const int> level_i,
                                std::span<const int> level_j) {
    const std::size_t ni = level_i.size(), nj = level_j.size();
    if (values.size() != ni * nj) throw std::invalid_argument("degenerate_levels: table is not ni x nj");
    const auto size_i = level_sizes(level_i), size_j = level_sizes(level_j);
    const std::size_t lj = size_j.size();
    std::vector<double> sum(size_i.size() * lj, 0.0);
    for (std::size_t i = 0; i < ni; ++i)
        for (std::size_t j = 0; j < nj; ++j)
            sum[lj * u(level_i[i] - 1) + u(level_j[j] - 1)] += values[nj * i + j];
    std::vector<double> out(ni * nj, 0.0);
    for (std::size_t i = 0; i < ni; ++i)
        for (std::size_t j = 0; j < nj; ++j) {
            const std::size_t a = u(level_i[i] - 1), b = u(level_j[j] - 1);
            out[nj * i + j] = sum[lj * a + b] / (double(size_i[a]) * double(size_j[b]));
        }
    return out;
}

} // namespace sq3::degenerate_levels
