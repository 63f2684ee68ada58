/*
 * Computes the energy of one strain-split conduction band at one grid point and stops the run when
 * the request does not fit the stored band structure. The band number selects a list of bulk
 * minima in new_mat_band_struc, which gen_new_band_struc must have built. The energies are formed
 * afresh from the point's own alloy content and strain, because the stored structure describes the
 * grouping of a whole material and not of one point. The energy of the first minimum is returned
 * once the others agree with it.
 */
#include "model_solid_theory/cb_new_energy.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/grid/module_common_grid_conversion.hpp"
#include "input_parser/region_cluster/module_type_material_info.hpp"
#include "input_parser/region_cluster/region_cluster_data.hpp"
#include "interface_to_input_parser/material_point.hpp"
#include "model_solid_theory/mod_new_band_struc.hpp"

#include <cmath>
#include <span>
#include <string>

namespace sq3 {

namespace nbs = mod_new_band_struc;

double cb_new_energy(int i, int b) {
    const int m = material_point::material_of_point("cb_new_energy", i);
    const auto& info = module_type_material_info::material_info[static_cast<std::size_t>(m - 1)];
    const int kind = info.material_model_number;
    if (kind < 1 || kind > 4) {
        out::print(
            {"Error cb_new_energy: Internal error. material_model ill-defined. material_model = ", kind});
        stop();
    }
    // The structure is null before gen_new_band_struc has run and after a reset, and a material
    // number beyond its size would index past the end.
    if (!nbs::new_mat_band_struc || static_cast<std::size_t>(m) > nbs::new_mat_band_struc->material.size()) {
        out::print({"Error cb_new_energy: the strain-split conduction bands of material " +
                    info.material_name + " have not been built (gen_new_band_struc)."});
        stop();
    }
    const auto& mv = nbs::valleys_of(m, nbs::alloy_at_point(i, m), "cb_new_energy");
    const auto eps = getstraintensor_cxyz(i);
    const auto& bands = nbs::new_mat_band_struc->material[static_cast<std::size_t>(m - 1)].new_band;
    // Bands count from 1. A material that no grid point holds has no new bands, so a request for
    // it ends here.
    if (b < 1 || static_cast<std::size_t>(b) > bands.size()) {
        std::array<double, 3> pos{};
        const auto dim = static_cast<std::size_t>(module_common_masks::domain_dimension);
        module_common_grid_conversion::get_geo_coordinates(std::span<double>(pos.data(), dim), i);
        std::string name = info.material_name;
        while (!name.empty() && name.back() == ' ')
            name.pop_back();
        out::print({"Error cb_new_energy:"});
        out::print({"SIZE(new_mat_band_struc%material(material)%new_band) < band_number"});
        out::print(
            {"SIZE(new_mat_band_struc%material(material)%new_band) = ", static_cast<int>(bands.size())});
        out::print({"                                         band_number = ", b});
        out::print({" grid_point = ", i});
        out::print(
            {"    cluster = ", mod_belongs_to_cluster::belongs_to_cluster[static_cast<std::size_t>(i - 1)]});
        out::print({"   material = " + name});
        if (dim == 1)
            out::print({"        pos = ", pos[0]});
        else if (dim == 2)
            out::print({"        pos = ", pos[0], pos[1]});
        else
            out::print({"        pos = ", pos[0], pos[1], pos[2]});
        stop();
    }
    const auto& band = bands[static_cast<std::size_t>(b - 1)];
    double e1 = 0;
    for (std::size_t j = 0; j < band.minima.size(); ++j) {
        const int o = band.minima[j].old_band_no, s = band.minima[j].old_min_no;
        if (mv.wurtzite) nbs::check_wurtzite_valleys(mv, "cb_new_energy");
        // old_band_no and old_min_no count from 1 while first holds 0-based offsets, hence the -
        // 1: with first = 5, minimum 2 of the old band is valley 6.
        const double e = nbs::valley_energy(mv, o, mv.first[static_cast<std::size_t>(o - 1)] + s - 1, eps);
        // The tolerance is wider than the 1e-12 eV used to group the valleys, so rounding passes,
        // while a strain changed since the grouping is caught if it splits the band by more than
        // 1e-8 eV.
        if (j == 0) {
            e1 = e;
        } else if (std::abs(e1 - e) > 1e-8) {
            out::print({"total_energy_of_minV(1)      = ", e1});
            out::print({"total_energy_of_minV(i)      = ", e});
            out::print({"ABS(total_energy_of_minV(1) - "});
            out::print({"    total_energy_of_minV(i)) = ", std::abs(e1 - e)});
            out::print({"i = ", static_cast<int>(j) + 1});
            out::print({"Inconsistent band energy."});
            stop();
        }
    }
    return e1;
}

} // namespace sq3
