// The arithmetic of the grid specification: plane positions, merging of
// coinciding planes and cell centres.
#include "input_parser/grid/module_get_grid_info.hpp"

#include "input_parser/grid/grid_limits.hpp"

#include <algorithm>
#include <cstdint>

namespace sq3::module_get_grid_info {

// Returns the grid lines of all entries first and the inserted planes after them, so the result is
// not in ascending order. It has to be sorted before merge_coinciding_planes, which compares
// planes in sequence.
std::vector<double> build_planes(const std::vector<grid_entry>& entries, double delta) {
    std::vector<double> planes;
    std::size_t count = 0;
    for (const auto& e : entries) {
        count += e.grid_planes.size();
        for (int n : e.nodes)
            count += n > 0 ? static_cast<std::size_t>(n) : 0;
    }
    planes.reserve(count);
    for (const auto& e : entries)
        planes.insert(planes.end(), e.grid_planes.begin(), e.grid_planes.end());
    for (const auto& e : entries) {
        // Element i of nodes and factors belongs to the interval from line i to line i + 1.
        // Writing the test as i + 1 < size keeps an entry without lines from wrapping the unsigned
        // size.
        for (std::size_t i = 0; i + 1 < e.grid_planes.size(); ++i) {
            const double lower = e.grid_planes[i];
            const double w = e.grid_planes[i + 1] - lower;
            // Counted in 64 bits: the largest node count plus one does not fit an int.
            const std::uint64_t n = e.nodes[i] > 0 ? static_cast<std::uint64_t>(e.nodes[i]) : 0;
            const double f = e.factors[i];
            // The band needs its own formula because the other one divides by f - 1. A width of 10
            // with 4 nodes gives h = 2 and planes at 2, 4, 6 and 8 above the lower line.
            if (1.0 - delta <= f && f <= 1.0 + delta) {
                const double h = w / (static_cast<double>(n) + 1.0);
                for (std::uint64_t p = 1; p <= n; ++p)
                    planes.push_back(lower + static_cast<double>(p) * h);
            } else {
                // Successive gaps grow by the factor f. For a width of 7, 2 nodes and f = 2, h0 is
                // 7 / 7 = 1 and the planes lie 1 and 3 above the lower line.
                const double h0 = w * (f - 1.0) / (grid_limits::integer_power(f, n + 1) - 1.0);
                for (std::uint64_t p = 1; p <= n; ++p)
                    planes.push_back(lower + h0 * (grid_limits::integer_power(f, p) - 1.0) / (f - 1.0));
            }
        }
    }
    return planes;
}

void merge_coinciding_planes(std::vector<double>& planes, const std::vector<grid_entry>& entries,
                             std::span<const double> borders) {
    if (planes.size() < 2) return;
    std::vector<double> lines;
    for (const auto& e : entries)
        lines.insert(lines.end(), e.grid_planes.begin(), e.grid_planes.end());
    std::sort(lines.begin(), lines.end());
    auto is_line = [&](double x) { return std::binary_search(lines.begin(), lines.end(), x); };
    auto is_border = [&](double x) { return std::find(borders.begin(), borders.end(), x) != borders.end(); };

    std::size_t kept = 0;
    std::size_t start = 0;
    while (start < planes.size()) {
        std::size_t end = start + 1;
        // The distance is taken from the first plane of the group, not from the neighbour, so a
        // chain of close planes cannot stretch a group beyond the tolerance.
        while (end < planes.size() && planes[end] - planes[start] < coinciding_plane_tolerance)
            ++end;
        double chosen = planes[start];
        bool chosen_is_line = false;
        for (std::size_t j = start; j < end; ++j) {
            // A domain border outranks a grid line, and a grid line outranks an inserted plane.
            // The search goes on after a grid line because a border may still follow.
            if (is_border(planes[j])) {
                chosen = planes[j];
                break;
            }
            if (!chosen_is_line && is_line(planes[j])) {
                chosen = planes[j];
                chosen_is_line = true;
            }
        }
        // Writing in place is possible because kept never passes the start of the next group.
        planes[kept++] = chosen;
        start = end;
    }
    planes.resize(kept);
}

std::vector<double> plane_centres(const std::vector<double>& planes) {
    std::vector<double> centres;
    if (planes.size() < 2) return centres;
    centres.reserve(planes.size() - 1);
    double previous = 0.0;
    for (std::size_t j = 0; j + 1 < planes.size(); ++j) {
        const double c = (planes[j] + planes[j + 1]) * 0.5;
        // Drops a centre that does not exceed the one before, as when rounding makes two equal, so
        // ascending planes yield strictly ascending centres. Planes 0, 2, 6 give 1 and 4.
        if (j == 0 || c > previous) centres.push_back(c);
        previous = c;
    }
    return centres;
}

} // namespace sq3::module_get_grid_info
