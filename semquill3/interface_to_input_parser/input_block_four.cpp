/*
 * Fetches the polarization vector of a grid point with its three components, strain-induced or
 * spontaneous, and passes on through reduce only the components along the axes of the simulation
 * domain.
 */
#include "interface_to_input_parser/input_block_four.hpp"

#include "common/stop.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/grid/define_geometry.hpp"
#include "input_parser/piezo_pyro_electricity/sp_polar.hpp"
#include "interface_to_input_parser/material_point.hpp"
#include "interface_to_input_parser/piezo_polarization.hpp"

#include <array>
#include <string>

namespace sq3::input_block_four {

namespace {

void check_point(std::string_view routine, int i) {
    if (i < 1 || i > define_geometry::n_material_points)
        stop("Error " + std::string(routine) + ": Number of point out of range.");
}

// The mask holds axis numbers counted from 1, hence the two shifts by 1. In one dimension with
// mask entry 3, p[0] receives p3[2]. Entries of p after the domain dimension are left as they are.
void reduce(std::string_view routine, const std::array<double, 3>& p3, std::span<double> p) {
    const int dim = module_common_masks::domain_dimension;
    if (dim < 1 || dim > 3) stop("Error " + std::string(routine) + ": domain_dimension ill-defined.");
    const auto& mask = module_common_masks::mask_domain_to_xyz;
    for (int k = 1; k <= dim; ++k)
        p[static_cast<std::size_t>(k - 1)] =
            p3[static_cast<std::size_t>(mask[static_cast<std::size_t>(k - 1)] - 1)];
}

} // namespace

void get_piezoelectricity(int i, std::span<double> p) {
    check_point("get_piezoelectricity", i);
    reduce("get_piezoelectricity", mod_piezo_polarization_xyz::piezo_polarization_xyz(i), p);
}

void get_pyroelectricity(int i, std::span<double> p) {
    check_point("get_pyroelectricity", i);
    // The spontaneous part depends on material and alloy content, so the point is resolved first;
    // the strain-induced part is looked up by the point number.
    const auto m = material_point::locate("get_pyroelectricity", i);
    reduce("get_pyroelectricity", sp_polar_xyz(m.material, m.x), p);
}

} // namespace sq3::input_block_four
