// The regions of the device: the database's vocabulary of base geometries
// and region priorities, and the check of every "$regions" entry, which
// returns the region numbers and priorities and the region border planes.
#pragma once

#include "input_parser/common_input_parser/get_domain_info.hpp"
#include "input_parser/region_cluster/mod_cluster_regions.hpp"
#include "input_parser/region_cluster/module_region_planes_type.hpp"

#include <array>
#include <string_view>
#include <vector>

namespace sq3::mod_check_regions {

// "minimum-priority" of "$region-default": priorities must be greater.
void get_defaults(int& minimum_priority);
// The ten base-geometry names of "$region_restrictions", 1D-1 ... 3D-6.
void get_base_names(mod_cluster_regions::base_geometry_names& names);
// The number of values each base geometry of the current dimension takes
// (zeros for positions the dimension does not have).
void sizes(std::array<int, 6>& sizes);
// Ends the run, naming `routine`, when a list of `sizes` is shorter than the
// values its geometry takes: the shape of a region would be read in part.
void check_sizes(const std::array<int, 6>& sizes, std::string_view routine);

// Reads and checks every "$regions" entry. Returns the number of regions
// plus one (the default region, which has no shape and priority 0), the
// region numbers and priorities in input order with the default region
// last, and per domain axis the border coordinates of every region.
void check_regions(const domain_boundaries_type& domain_boundaries, int& number_of_regions,
                   std::vector<int>& region_numbers, std::vector<int>& region_priorities,
                   std::vector<region_planes_type>& region_planes);

} // namespace sq3::mod_check_regions
