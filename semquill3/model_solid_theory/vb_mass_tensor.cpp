/*
 * Chooses between two sources for a hole-mass tensor: the database path uses s and x and ignores
 * the grid point i, while the k.p path uses i, ignores s and x, and rotates its crystal-axis
 * result at the end.
 */
#include "model_solid_theory/vb_mass_tensor.hpp"

#include "common/stop.hpp"
#include "control_routines/control_numeric.hpp"
#include "input_parser/band_parameters/band_parameters_common.hpp"
#include "interface_to_input_parser/input_deformation_pot.hpp"
#include "interface_to_input_parser/input_kp_grid_points.hpp"
#include "interface_to_input_parser/input_kp_parameters.hpp"
#include "model_solid_theory/kp2sb.hpp"
#include "strain/strain_tensor_access.hpp"

namespace sq3 {

matrix3x3 vb_imxyz_gridpoint_dependent(int n, int b, int s, const band_parameters::alloy_content& x, int i) {
    const int kind = band_parameters::model_kind(n);
    if (kind < 1 || kind > 4) inverse_mass_kind_error("vb_imxyz_gridpoint_dependent.", kind);
    if (!control_numeric::valencebandmassesfromkpl) {
        // The database form in crystal axes, turned like every tensor here.
        return vb_imxyz_normal(n, b, s, x);
    }
    const auto c = get_deformation_pot_vb(i);
    // Kinds 3 and 4 pass the range check above because the database path takes them; only this
    // path refuses them.
    if (kind >= 3) stop("Error vb_imxyz_gridpoint_dependent: Wurtzite not implemented yet..");
    const auto p = input_kp_parameters::get_6x6_kp_zb_parameters(i);
    const double nn = input_kp_parameters::get_n(p.nplus, p.nminus);
    // calc_mass_tensor_log gets neither strain nor parameters as arguments, so both init calls
    // must precede it.
    kp2sb::init_strain(getstraintensor_cxyz(i));
    // Turns l1, m1, n1 into hydrostatic and shear potentials: l1 = 1, m1 = 4 give 3 and -1.
    kp2sb::init_lmn_param(p.l, p.m, nn, (c.l1 + 2 * c.m1) / 3, (c.l1 - c.m1) / 3, c.n1 / 1.7320508075688772,
                          p.delta_so);
    const auto t = kp2sb::calc_mass_tensor_log(0.0001);
    matrix3x3 a{};
    // Keeps the index b - 1 within 0 to 2.
    if (b >= 1 && b <= 3)
        for (int r = 0; r < 3; ++r)
            for (int q = 0; q < 3; ++q)
                a[r][q] = 1 / t[static_cast<std::size_t>(b - 1)][r][q];
    return rotate_to_simulation(n, a);
}

} // namespace sq3
