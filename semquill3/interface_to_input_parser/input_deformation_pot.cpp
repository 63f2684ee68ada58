/*
 * Turns the deformation potentials of the material at a grid point into the coefficients l, m and
 * n and the conduction-band potentials a_c. get_deformation_pot_vb finds the material, its crystal
 * type and the scale, and deformation_coefficients_of does the checks and the arithmetic on plain
 * arrays. All potentials are multiplied by the same scale s before use, so all coefficients come
 * out in the same scaled units.
 */
#include "interface_to_input_parser/input_deformation_pot.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"
#include "input_parser/band_parameters/band_parameters_common.hpp"
#include "input_parser/band_parameters/deformation_potentials/deformation_potentials.hpp"
#include "input_parser/band_parameters/record_places.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "input_parser/text_util.hpp"
#include "interface_to_input_parser/material_point.hpp"

#include <cmath>
#include <string_view>

namespace sq3::input_deformation_pot {

// Every crystal name other than "wz" takes the zincblende branch. a_v and material are read only
// there; a material of 0 or below leaves out the list of places in the error text.
deformation_coefficients deformation_coefficients_of(const char* crystal, const double* acb, int n_acb,
                                                     const double* uvb, int n_uvb, double a_v, double s,
                                                     int material) {
    deformation_coefficients r;
    if (std::string_view(crystal) == "wz") {
        if (n_uvb != 6)
            stop("Error input_deformation_pot: Wrong dimension  for uniax_vb_defpots (wurtzite).");
        if (n_acb < 3) {
            out::print({"Error get_deformation_pot_vb: a wurtzite material needs three conduction-band "
                        "absolute deformation potentials; the database gives",
                        n_acb, "."});
            stop();
        }
        for (int k = 0; k < 3; ++k)
            r.a_c[k] = s * acb[k];
        // An exact comparison works because both values are multiplied by the same factor, so
        // equal inputs stay equal. The negated form also stops on NaN.
        if (!(r.a_c[0] == r.a_c[1]))
            stop("Error get_deformation_pot_vb: a_cV(1) /= a_cV(2)  (deformation potentials perpendicular to "
                 "c "
                 "axis in wurtzite).");
        double d[6];
        for (int k = 0; k < 6; ++k)
            d[k] = s * uvb[k];
        // The combinations keep l1 - m1 = 2 * d[4] = n1, which ties the coefficients of the plane
        // perpendicular to the c axis together; a change to one of the three must keep this. For d
        // = 1, 2, 3, 4, 5, 6: l1 = 11, m1 = 1, n1 = 10.
        r.l1 = d[1] + d[3] + d[4];
        r.l2 = d[0];
        r.m1 = d[1] + d[3] - d[4];
        r.m2 = d[0] + d[2];
        r.m3 = d[1];
        r.n1 = 2 * d[4];
        r.n2 = 1.4142135623730951 * d[5];
        return r;
    }
    if (n_uvb != 2) stop("Error input_deformation_pot: Wrong dimension  for uniax_vb_defpots (zincblende).");
    if (n_acb < 1) {
        out::print(
            {"Error get_deformation_pot_vb: the database gives no conduction-band absolute deformation "
             "potential."});
        stop();
    }
    // Only the first conduction-band potential is used, and it is the same along all three axes of
    // the cubic crystal.
    r.a_c = {s * acb[0], s * acb[0], s * acb[0]};
    const double av = s * a_v;
    // Written as the condition that must hold, so that a NaN potential fails it.
    if (!(r.a_c[0] <= av)) {
        out::print({"Error get_deformation_pot_vb: Conduction band deformation potential a_c"});
        out::print({"is larger than valence band deformation potential a_v."});
        out::print({"This should not be the case due to physical reasons at the Gamma point."});
        out::print({"A compressive strain (eps_hy < 0) should normally increase the band gap."});
        out::print({"del E_gap = del E_c - del E_v = a_gap * eps_hy = (a_c - a_v) * eps_hy"});
        out::print({"semquill3 definition of a_c  =>  a_c = a_gap + a_v"});
        out::print({"a_c (Gamma) = ", r.a_c[0]});
        out::print({"a_v = ", av});
        out::print({"a_gap (Gamma) = a_c (Gamma) - a_v = ", r.a_c[0] - av});
        // Where both potentials of the material stand.
        if (material > 0) {
            out::line(" a_c and a_v of material " + std::to_string(material) + " '" +
                      std::string(input_parser::rtrim(band_parameters::material_name(material))) +
                      "' stand at:");
            const band_parameters::record_item items[] = {
                {"absolute-deformation-potentials-cbs", "bow-abs-deformation-pots-cbs"},
                {"absolute-deformation-potential-vb", "bow-abs-deformation-pot-vb",
                 band_parameters::value_kind::single}};
            band_parameters::place_record_values(material, items);
        }
        stop();
    }
    const double b = s * uvb[0], d = s * uvb[1];
    // The b terms cancel in l + 2 m = 3 av, so only av acts under hydrostatic strain. With av = 1
    // and b = -2, l is -3 and m is 3. The factor of d is the square root of 3.
    r.l1 = r.l2 = av + 2 * b;
    r.m1 = r.m2 = r.m3 = av - b;
    r.n1 = r.n2 = 1.7320508075688772 * d;
    return r;
}

deformation_coefficients get_deformation_pot_vb(int i) {
    const auto p = material_point::locate("get_deformation_pot_vb", i);
    const auto crystal = material_point::crystal_of_kind(p.kind);
    // An empty name means that the kind has no crystal type here; without this stop it would be
    // treated as zincblende.
    if (crystal.empty()) stop("Error get_deformation_pot_vb: Internal error.");
    const auto acb = abs_defpot_cbs(p.material, p.x);
    const auto uvb = uniax_vb_defpots(p.material, p.x);
    // The magnitude keeps the sign convention of the charge out of the scale; a scale of opposite
    // sign would reverse the comparison of a_c with a_v.
    const double q = std::abs(mod_physical_constants::electron_charge);
    if (crystal == "wz")
        return deformation_coefficients_of("wz", acb.data(), static_cast<int>(acb.size()), uvb.data(),
                                           static_cast<int>(uvb.size()), 0, mod_input_scaling::kp_k0_wz / q);
    return deformation_coefficients_of("zb", acb.data(), static_cast<int>(acb.size()), uvb.data(),
                                       static_cast<int>(uvb.size()), abs_defpot_vb(p.material, p.x),
                                       mod_input_scaling::kp_k0_zb / q, p.material);
}

} // namespace sq3::input_deformation_pot
