// The assignment of material grid points to one region.
#include "common/output.hpp"
#include "input_parser/grid/mod_grid_planes.hpp"
#include "input_parser/grid/module_common_grid_conversion.hpp"
#include "input_parser/region_cluster/mod_cluster_regions.hpp"

#include <algorithm>

namespace sq3::mod_cluster_regions {

namespace {

int axes_of(base_geometry g) {
    switch (g) {
    case base_geometry::box_1d:
        return 1;
    case base_geometry::box_2d:
    case base_geometry::triangle:
    case base_geometry::semi_ellipse:
        return 2;
    default:
        return 3;
    }
}

// First and last 0-based index of the candidate points along one axis: from
// one plane below the first centre at or above the lower bound, up to the
// first centre at or above the upper bound (the last centre if none).
// Returns false when the range is empty, as for a shape that lies wholly
// beyond the last plane: no point of the grid can be inside it.
bool candidate_range(const std::vector<double>& x, double lower, double upper, int& first, int& last) {
    const int n = static_cast<int>(x.size());
    if (n == 0) return false;
    const int k_lower = static_cast<int>(std::lower_bound(x.begin(), x.end(), lower) - x.begin());
    if (k_lower == n) return false;
    const int k_upper = static_cast<int>(std::lower_bound(x.begin(), x.end(), upper) - x.begin());
    first = std::max(k_lower - 1, 0);
    last = std::min(k_upper, n - 1);
    return first <= last;
}

// Point ip (0-based) inside the region: taken unless it holds a higher
// priority; equal priority takes over, with the warning when asked for.
void take_point(const region_shape& region, std::size_t ip, std::span<int> region_of_point,
                std::span<int> priority_of_point, bool warningflagl, const overlap_words& words,
                region_takeover& count) {
    const int q = region.priority;
    const int qp = priority_of_point[ip];
    if (qp < q) {
        ++count.taken_new;
    } else if (qp == q) {
        if (warningflagl) {
            out::print({std::string(words.banner)});
            out::print({"Found overlapping regions with equal priority! I`ll take the "});
            out::print({std::string(words.new_label), region.number, "."});
            out::print({std::string(words.old_label), region_of_point[ip], "."});
        }
        ++count.taken_equal;
    } else {
        return;
    }
    region_of_point[ip] = region.number;
    priority_of_point[ip] = q;
}

bool is_box(base_geometry g) {
    return g == base_geometry::box_1d || g == base_geometry::box_2d || g == base_geometry::box_3d;
}

// First and last 0-based index of the sorted coordinates x with
// lower <= x[k] <= upper; false when there is none (or a bound is NaN).
bool inside_range(const std::vector<double>& x, double lower, double upper, int& first, int& last) {
    if (!(lower <= upper)) return false;
    first = static_cast<int>(std::lower_bound(x.begin(), x.end(), lower) - x.begin());
    last = static_cast<int>(std::upper_bound(x.begin(), x.end(), upper) - x.begin()) - 1;
    return first <= last;
}

// A box holds exactly the points whose coordinates lie in its index range
// along each of its axes. Its points are taken in storage order (the first
// axis fastest), which gives the same result as any order unless a point of
// equal priority is to be reported: then they go in the order of the general
// path, so that the warnings come as before.
region_takeover assign_box(const region_shape& region, std::span<int> region_of_point,
                           std::span<int> priority_of_point, bool warningflagl, const overlap_words& words,
                           int dim, int axes) {
    namespace conv = module_common_grid_conversion;
    const auto& planes = mod_grid_planes::grid_planes;
    std::array<int, 3> first{0, 0, 0}, last{0, 0, 0};
    std::array<int, 3> stride{0, 0, 0};
    for (int d = 0; d < dim; ++d) {
        const auto u = static_cast<std::size_t>(d);
        const auto& x = planes[u].coordinates;
        if (d < axes) {
            if (!inside_range(x, region.values[2 * u], region.values[2 * u + 1], first[u], last[u]))
                return {};
        } else {
            if (x.empty()) return {};
            last[u] = static_cast<int>(x.size()) - 1;
        }
        stride[u] = conv::conv_geo[u];
    }
    const int q = region.priority;
    // The points of the box, visit(p) for 0-based point number p; the last
    // axis varies fastest when `as_general`, else the first. Axes beyond dim
    // have the single index 0.
    const auto for_each_point = [&](bool as_general, auto&& visit) {
        const std::array<std::size_t, 3> axis =
            as_general ? std::array<std::size_t, 3>{0, 1, 2} : std::array<std::size_t, 3>{2, 1, 0};
        const std::size_t a = axis[0], b = axis[1], c = axis[2];
        for (int i = first[a]; i <= last[a]; ++i)
            for (int j = first[b]; j <= last[b]; ++j) {
                const int base = i * stride[a] + j * stride[b];
                for (int k = first[c]; k <= last[c]; ++k)
                    visit(base + k * stride[c]);
            }
    };
    bool equal_found = false;
    if (warningflagl)
        for_each_point(false, [&](int p) {
            equal_found = equal_found || priority_of_point[static_cast<std::size_t>(p)] == q;
        });
    region_takeover count;
    for_each_point(equal_found, [&](int p) {
        take_point(region, static_cast<std::size_t>(p), region_of_point, priority_of_point, warningflagl,
                   words, count);
    });
    return count;
}

} // namespace

region_takeover assign_region(const region_shape& region, std::span<int> region_of_point,
                              std::span<int> priority_of_point, bool warningflagl,
                              const overlap_words& words) {
    namespace conv = module_common_grid_conversion;
    const auto& planes = mod_grid_planes::grid_planes;
    const int dim = static_cast<int>(conv::grid_size.size());
    const int axes = std::min(axes_of(region.geometry), dim);
    if (is_box(region.geometry) && dim >= 1 && dim <= 3 &&
        region.values.size() >= 2 * static_cast<std::size_t>(axes))
        return assign_box(region, region_of_point, priority_of_point, warningflagl, words, dim, axes);

    std::array<double, 3> lower{}, upper{};
    shape_bounding_box(region.geometry, region.values, lower, upper);
    std::array<int, 3> first{0, 0, 0}, last{0, 0, 0};
    for (int d = 0; d < dim; ++d) {
        const auto& x = planes[static_cast<std::size_t>(d)].coordinates;
        if (d < axes) {
            if (!candidate_range(x, lower[static_cast<std::size_t>(d)], upper[static_cast<std::size_t>(d)],
                                 first[static_cast<std::size_t>(d)], last[static_cast<std::size_t>(d)]))
                return {};
        } else {
            // An axis the geometry does not have: every point along it.
            first[static_cast<std::size_t>(d)] = 0;
            last[static_cast<std::size_t>(d)] = static_cast<int>(x.size()) - 1;
            if (x.empty()) return {};
        }
    }

    region_takeover count;
    auto test = [&](const std::array<int, 3>& index) {
        std::array<double, 3> point{};
        int p = 0; // 0-based point number
        for (int d = 0; d < dim; ++d) {
            const auto k = static_cast<std::size_t>(index[static_cast<std::size_t>(d)]);
            point[static_cast<std::size_t>(d)] = planes[static_cast<std::size_t>(d)].coordinates[k];
            p += static_cast<int>(k) * conv::conv_geo[static_cast<std::size_t>(d)];
        }
        if (!point_in_shape(region.geometry, region.values, region.line, point)) return;
        take_point(region, static_cast<std::size_t>(p), region_of_point, priority_of_point, warningflagl,
                   words, count);
    };

    // Axis 1 varies slowest, the last axis fastest.
    std::array<int, 3> index{};
    for (index[0] = first[0]; index[0] <= last[0]; ++index[0]) {
        if (dim == 1) {
            test(index);
            continue;
        }
        for (index[1] = first[1]; index[1] <= last[1]; ++index[1]) {
            if (dim == 2) {
                test(index);
                continue;
            }
            for (index[2] = first[2]; index[2] <= last[2]; ++index[2])
                test(index);
        }
    }
    return count;
}

} // namespace sq3::mod_cluster_regions
