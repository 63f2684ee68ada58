// The grid specification: from the grid lines, the numbers of planes to
// insert between them and the spacing factors of "$grid-specification" it
// builds the planes of every simulated axis, checks that the domain borders
// and every region border lie on a plane, and stores the cell centres as the
// geometry grid (mod_grid_planes). "$output-grid" writes them to files.
#pragma once

#include "input_parser/common_input_parser/get_domain_info.hpp"
#include "input_parser/region_cluster/module_region_planes_type.hpp"

#include <span>
#include <vector>

namespace sq3::module_get_grid_info {

// One entry of "$grid-specification" for one axis.
struct grid_entry {
    std::vector<double> grid_planes; // the grid lines, strictly ascending
    std::vector<int> nodes;          // planes inserted into each interval
    std::vector<double> factors;     // ratio of consecutive spacings in each interval
};

// Planes closer than this (nm) are one plane.
inline constexpr double coinciding_plane_tolerance = 1e-13;

// The planes of one axis, unsorted: the grid lines of all entries, then the
// planes inserted into every interval. A factor within delta of 1 spaces an
// interval evenly; any other factor f makes the spacings h0, h0 f, ..., h0 f^n
// from the lower line upward.
std::vector<double> build_planes(const std::vector<grid_entry>& entries, double delta);

// Merges sorted planes that lie closer than the tolerance to the first plane
// of their group (a line given in two entries, or an inserted plane that
// rounds onto a line), so that every cell has a positive width. The group
// keeps a domain border of the axis where it holds one (the border check
// needs that plane exactly), else a given grid line where it holds one.
void merge_coinciding_planes(std::vector<double>& planes, const std::vector<grid_entry>& entries,
                             std::span<const double> borders = {});

// The centres between consecutive sorted planes; a centre that is not
// greater than the one before it is dropped.
std::vector<double> plane_centres(const std::vector<double>& planes);

void get_grid_info(const domain_boundaries_type& domain_boundaries,
                   const std::vector<region_planes_type>& region_planes);

} // namespace sq3::module_get_grid_info
