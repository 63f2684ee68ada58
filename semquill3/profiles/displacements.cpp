// The displacement of the crystal lattice at the grid nodes.
#include "profiles/displacements.hpp"

#include "common/fortran_text.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "control_routines/control_numeric.hpp"
#include "control_routines/flow_control.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/grid_sources.hpp"
#include "grid_and_geometry/rotations.hpp"
#include "input_parser/band_parameters/lattice_constant.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "input_parser/grid/define_geometry.hpp"
#include "input_parser/region_cluster/module_type_material_info.hpp"
#include "interface_to_input_parser/material_point.hpp"
#include "output/field_text.hpp"
#include "output/out_avs.hpp"
#include "profiles/fermi_levels.hpp"
#include "store_data/strain/strain_data.hpp"
#include "strain/strain_tensor_access.hpp"

#include <string>

namespace sq3::profiles {

namespace gi = gitter;

// In 2D and 3D an allocated strain_data::um goes to the vector field writer and the routine
// returns. Otherwise it writes a column file along the first row of nodes, either from um itself
// or by summing cell strains from node 1 outwards. The second way also fills um.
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
            // The three index maps below cover just the ascending pairs (1,2), (1,3) and (2,3), so
            // equal or descending axes stop here.
            if (m1 >= m2)
                stop("Error displ_strain_out in   out_routines2D: mask_domain_to_xyz inconsistent.");
            // Indexed by source component, holding the destination slot: with {1, 3, 2}, component
            // 2 of um lands in slot 3 and component 3 in slot 2. The reordering goes into a copy,
            // so um keeps its own component order.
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
        // The column file below is for 1D, or for a 2D or 3D run whose um was not allocated; such
        // a run gets the first row of nodes and the warning at the end.
        return;
    }
    const std::string dir(fortran_text::trim(directory));
    field_text::text_file f(dir + "displacements" + dimc + suffix + ".dat", "displ_strain_out");
    const auto line = [&f](double x, double u1, double u2, double u3) {
        for (const double v : {x, u1, u2, u3}) {
            f.put(' ');
            f.put(field_text::number(v));
        }
        f.end_line();
    };
    // Here um(c, i) belongs to node i itself, so each node gets a line. In the other branch entry
    // b belongs to node b + 1, and node 1, the fixed zero of the sum, gets no line.
    if (control_numeric::newstrainroutinel) {
        // Without a computed field (homogeneous strain) the nodes do not move.
        const auto at = [&](int c, int i) { return um.allocated() ? um(c, i, 1, 1) : 0.0; };
        for (int i = 1; i <= gi::n_1; ++i)
            line(gi::xgridv_nm(i), at(1, i), at(2, i), at(3, i));
    } else {
        // Integrate the strain of the first row of cells along x, relative
        // to a lattice that fits the substrate; entry b is node b + 1.
        auto& u = strain_data::um;
        // The array has n_1 entries along x but the loop fills n_1 - 1 of them, so the last stays
        // 0.
        u = array4<double>({3, gi::n_1, gi::n_2, gi::n_3}, 0.0);
        for (int b = 1; b <= gi::n_1 - 1; ++b) {
            auto T = strain_access::getstraintensor_xyz(b);
            // With no_strain_l set, the tensor is used as it comes, with no substrate reference
            // taken off.
            if (!flow_control::no_strain_l) {
                const auto m = material_point::locate("displ_strain_out", b);
                const auto& record =
                    module_type_material_info::material_info.at(static_cast<std::size_t>(m.material - 1));
                const double l0 = mod_input_scaling::l0;
                // An empty composition list is read as composition 0.0. Material numbers count
                // from 1, hence the - 1 in the record lookup.
                const auto y = lattice_co(record.material_number, {m.x.empty() ? 0.0 : m.x[0]});
                const auto& sub = record.substrate_lattice_constants;
                std::array<double, 3> e{};
                if (m.kind == 1 || m.kind == 2) {
                    // Relative misfit, the same along all three axes; l0 cancels in the quotient.
                    // A substrate constant of 5.65 and a layer constant of 6.06 give (5.65 - 6.06)
                    // / 6.06 = -0.068.
                    e.fill((sub[0] * l0 - y.at(0) * l0) / (y.at(0) * l0));
                } else {
                    out::line(" Warning displ_strain_out:  Displacement output only works for wurtzite grown "
                              "along the [0001] direction.");
                    const double ea = (sub[0] * l0 - y.at(0) * l0) / (y.at(0) * l0);
                    const double ec = (sub[2] * l0 - y.at(2) * l0) / (y.at(2) * l0);
                    // The misfit is known along the crystal axes, while T is in the calculation
                    // system, so it has to be rotated before it can be subtracted.
                    const auto R = rotations::rotate_crystal2calculation(
                        define_geometry::material_gridv.at(static_cast<std::size_t>(b - 1)));
                    const std::array<double, 3> d{ea, ea, ec};
                    for (std::size_t a = 0; a < 3; ++a)
                        for (std::size_t k = 0; k < 3; ++k)
                            e[a] += R[a][k] * d[k] * R[a][k];
                }
                // Diagonal entries alone change, and the sum below reads just T[0][2], T[1][2] and
                // T[2][2], so of the three values e[2] is the one that reaches the displacement.
                for (std::size_t a = 0; a < 3; ++a)
                    T[a][a] -= e[a];
            }
            const double h = gi::h_1v(b);
            // Displacement gained across one cell. A shear strain is half the sum of two
            // derivatives; with no variation sideways one of them vanishes, hence the factor 2.
            // T[0][2] = 0.001 over a 0.5 nm cell adds 0.001 nm.
            const std::array<double, 3> d{2 * T[0][2] * h, 2 * T[1][2] * h, T[2][2] * h};
            // Running sum: each entry builds on entry b - 1, so the cells must be visited in
            // ascending order. The first cell starts from zero.
            for (int c = 1; c <= 3; ++c)
                u(c, b, 1, 1) = d[static_cast<std::size_t>(c - 1)] + (b > 1 ? u(c, b - 1, 1, 1) : 0.0);
            line(gi::xgridv_nm(b + 1), u(1, b, 1, 1), u(2, b, 1, 1), u(3, b, 1, 1));
        }
    }
    f.close();
    if (dim != 1) out::line("WARNING: Displacement output for 'homogeneous-strain' in 2D/3D not tested yet.");
}

} // namespace sq3::profiles
