#include "input_parser/contacts/contact_inquiries.hpp"

#include "common/stop.hpp"

namespace sq3::mod_num_of_ohmics {
int num_of_ohmics(std::string_view /*control*/) {
    not_available("num_of_ohmics");
}
} // namespace sq3::mod_num_of_ohmics
namespace sq3::mod_num_of_schottkys {
int num_of_schottkys(std::string_view /*control*/) {
    not_available("num_of_schottkys");
}
} // namespace sq3::mod_num_of_schottkys
namespace sq3::mod_apply_ohmic_to_cluster {
int apply_ohmic_to_cluster(int /*n*/, std::string_view /*control*/) {
    not_available("apply_ohmic_to_cluster");
}
} // namespace sq3::mod_apply_ohmic_to_cluster
namespace sq3::mod_apply_schottky_to_cluster {
int apply_schottky_to_cluster(int /*n*/, std::string_view /*control*/) {
    not_available("apply_schottky_to_cluster");
}
} // namespace sq3::mod_apply_schottky_to_cluster
namespace sq3::mod_ohmic_grid_points {
std::span<const int> ohmic_grid_points(int /*c*/) {
    not_available("ohmic_grid_points");
}
} // namespace sq3::mod_ohmic_grid_points
namespace sq3::mod_schottky_grid_points {
std::span<const int> schottky_grid_points(int /*c*/) {
    not_available("schottky_grid_points");
}
} // namespace sq3::mod_schottky_grid_points
