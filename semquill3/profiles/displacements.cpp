// The displacement of the crystal lattice at the grid nodes.
#include "profiles/displacements.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"
#include "control_routines/control_numeric.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/grid_sources.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "output/field_text.hpp"
#include "output/out_avs.hpp"
#include "profiles/fermi_levels.hpp"
#include "store_data/strain/strain_data.hpp"

#include <string>

namespace sq3::profiles {

namespace gi = gitter;

void displ_strain_out(std::string_view directory, std::optional<int> sweep_index) {
    const int dim = module_common_masks::domain_dimension;
    const std::string suffix = index_suffix(sweep_index);
    const std::string dimc(grid_sources::dimensionc());
    const auto& um = strain_data::um;
    if (dim != 1 && um.allocated()) {
        const std::string base = "displacements" + dimc + suffix;
        if (dim == 2) {
            const int m1 = module_common_masks::mask_domain_to_xyz.at(0);
            const int m2 = module_common_masks::mask_domain_to_xyz.at(1);
            if (m1 >= m2)
                stop("Error displ_strain_out in   out_routines2D: mask_domain_to_xyz inconsistent.");
            std::array<int, 3> to{};
            if (m1 == 1 && m2 == 2)
                to = {1, 2, 3};
            else if (m1 == 1 && m2 == 3)
                to = {1, 3, 2};
            else if (m1 == 2 && m2 == 3)
                to = {2, 3, 1};
            else
                stop("Error displ_strain_out: Simulation direction ill-defined.");
            array4<double> temp({3, um.extent(2), um.extent(3), um.extent(4)}, 0.0);
            for (int k = 1; k <= um.extent(4); ++k)
                for (int j = 1; j <= um.extent(3); ++j)
                    for (int i = 1; i <= um.extent(2); ++i)
                        for (int c = 1; c <= 3; ++c)
                            temp(to[static_cast<std::size_t>(c - 1)], i, j, k) = um(c, i, j, k);
            out_avs::write_vectorfield_avs(dim, temp, 3, "U", base, directory);
        } else if (dim == 3) {
            out_avs::write_vectorfield_avs(dim, um, 3, "U", base, directory);
        } else {
            stop("Error displ_strain_out: domain_dimension ill-defined.");
        }
        return;
    }
    // Integrating the strain along the first row of cells needs the strain
    // tensors of the material grid points, which this build does not have.
    if (!control_numeric::newstrainroutinel) not_available("getstraintensor_xyz");
    std::string dir(directory);
    while (!dir.empty() && dir.back() == ' ')
        dir.pop_back();
    field_text::text_file f(dir + "displacements" + dimc + suffix + ".dat", "displ_strain_out");
    for (int i = 1; i <= gi::n_1; ++i) {
        for (const double v : {gi::xgridv_nm(i), um(1, i, 1, 1), um(2, i, 1, 1), um(3, i, 1, 1)}) {
            f.put(' ');
            f.put(field_text::number(v));
        }
        f.end_line();
    }
    if (dim != 1) out::line("WARNING: Displacement output for 'homogeneous-strain' in 2D/3D not tested yet.");
}

} // namespace sq3::profiles
