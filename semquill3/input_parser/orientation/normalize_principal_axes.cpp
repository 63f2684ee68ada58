#include "input_parser/orientation/normalize_principal_axes.hpp"

#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "input_parser/material_models/material_records.hpp"
#include "input_parser/orientation/orientation_text.hpp"
#include "input_parser/region_cluster/module_type_material_info.hpp"

#include <cmath>

namespace sq3::mod_normalize_principal_axes {

namespace {

void normalise(std::vector<band_minima>& bands) {
    for (auto& band : bands)
        for (auto& valley : band.valleys)
            for (auto& axis : valley.principal_axes) {
                const double s = axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2];
                if (s == 0) stop("Error normalize_principal_axes: Division by zero.");
                const double length = std::sqrt(s);
                for (double& c : axis)
                    c /= length;
            }
}

void normalise(binary_record& r) {
    normalise(r.conduction_band_minima);
    normalise(r.valence_band_minima);
}

} // namespace

void normalize_principal_axes() {
    namespace mm = material_models;
    const auto& info = module_type_material_info::material_info;
    for (std::size_t i = 0; i < info.size(); ++i) {
        const int kind = info[i].material_model_number;
        if (kind <= 0) continue;
        if (kind > 4) {
            out::line("ERROR in SUBROUTINE normalize_principal_axes");
            orientation_text::line("Material type number ", {kind}, " not implemented yet.");
            stop();
        }
        const int n = at1(mm::material_to_nth_model, static_cast<int>(i) + 1);
        switch (kind) {
        case 1:
            normalise(at1(mm::binary_zb_dflt, n));
            break;
        case 2:
            normalise(at1(mm::ternary_zb_dflt, n).binary_x);
            normalise(at1(mm::ternary_zb_dflt, n).binary_1mx);
            break;
        case 3:
            normalise(at1(mm::binary_wz_dflt, n));
            break;
        default:
            normalise(at1(mm::ternary_wz_dflt, n).binary_x);
            normalise(at1(mm::ternary_wz_dflt, n).binary_1mx);
            break;
        }
    }
}

} // namespace sq3::mod_normalize_principal_axes
