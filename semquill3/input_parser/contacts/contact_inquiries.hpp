// Inquiries on the contacts of the input: how many ohmic and Schottky
// contacts have a given control, the region cluster of the n-th one, and the
// material grid points of a region cluster.
#pragma once

#include <span>
#include <string_view>

namespace sq3::mod_num_of_ohmics {
int num_of_ohmics(std::string_view control);
}
namespace sq3::mod_num_of_schottkys {
int num_of_schottkys(std::string_view control);
}
namespace sq3::mod_apply_ohmic_to_cluster {
int apply_ohmic_to_cluster(int n, std::string_view control);
}
namespace sq3::mod_apply_schottky_to_cluster {
int apply_schottky_to_cluster(int n, std::string_view control);
}
namespace sq3::mod_ohmic_grid_points {
// The material grid point numbers of region cluster c.
std::span<const int> ohmic_grid_points(int c);
} // namespace sq3::mod_ohmic_grid_points
namespace sq3::mod_schottky_grid_points {
std::span<const int> schottky_grid_points(int c);
}
