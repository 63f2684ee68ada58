/*
 * Walks all materials and scales the principal axes of their band minima in place to unit length.
 * The model kind and the material's index within that kind select the parameter record, or the two
 * end binaries of a ternary; the overloads of normalise then descend from record to bands, minima
 * and axes. Material number, crystal class and binary type travel along so that an axis without
 * direction can be reported with its place before the run ends.
 */
#include "input_parser/orientation/normalize_principal_axes.hpp"

#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "input_parser/band_parameters/band_parameters_common.hpp"
#include "input_parser/band_parameters/record_places.hpp"
#include "input_parser/material_models/material_records.hpp"
#include "input_parser/orientation/orientation_text.hpp"
#include "input_parser/region_cluster/module_type_material_info.hpp"
#include "input_parser/text_util.hpp"

#include <array>
#include <cmath>
#include <string>

namespace sq3::mod_normalize_principal_axes {

namespace {

// The record being scaled, for the lines that say where an axis of length
// zero stands: the material, its model kind and the binary of the record (a
// ternary's end binary).
struct record_place {
    int material;
    bool wurtzite;
    // A reference, so the place must not outlive the record it describes.
    const std::string& binary_type;
};

// Band, minimum and axis arrive counted from 1. The components are printed as read, because the
// call comes before any scaling of this axis.
void name_zero_axis(const record_place& r, bool conduction, int band, int valley, int axis,
                    const std::array<double, 3>& v) {
    out::write("(A,I0,A,I0,A,A,A,I0,A,I0,A,A,A,3(G0.6,A))",
               {" Principal axis ", axis, " of minimum ", valley, " of ",
                conduction ? "conduction" : "valence", " band ", band, " of material ", r.material, " '",
                std::string(input_parser::rtrim(band_parameters::material_name(r.material))), "' is (", v[0],
                ", ", v[1], ", ", v[2], "); the axes stand at:"});
    band_parameters::place_binary_value(r.wurtzite, r.binary_type, r.material,
                                        conduction ? "principal-axes-cb-masses" : "principal-axes-vb-masses");
}

void normalise(std::vector<band_minima>& bands, const record_place& r, bool conduction) {
    for (std::size_t b = 0; b < bands.size(); ++b)
        for (std::size_t m = 0; m < bands[b].valleys.size(); ++m)
            for (std::size_t a = 0; a < 3; ++a) {
                // A reference into the record, so the division below changes the stored axis
                // itself.
                auto& axis = bands[b].valleys[m].principal_axes[a];
                const double s = axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2];
                // The test has to precede the division, which would otherwise fill the axis with
                // NaN. It is exact: a short axis is still scaled unless its squares underflow to
                // zero.
                if (s == 0)
                    stop_at("Error normalize_principal_axes: Division by zero.", [&] {
                        name_zero_axis(r, conduction, static_cast<int>(b) + 1, static_cast<int>(m) + 1,
                                       static_cast<int>(a) + 1, axis);
                    });
                // Axis (1, 1, 0) has s = 2 and becomes (0.7071, 0.7071, 0); a common positive
                // divisor keeps direction and sign.
                const double length = std::sqrt(s);
                for (double& c : axis)
                    c /= length;
            }
}

void normalise(binary_record& record, int material, bool wurtzite) {
    const record_place r{material, wurtzite, record.binary_type};
    normalise(record.conduction_band_minima, r, true);
    normalise(record.valence_band_minima, r, false);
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
        const int material = static_cast<int>(i) + 1;
        // The index counts within the table of the material's own kind, so it can differ from the
        // material number, which is passed on for messages.
        const int n = at1(mm::material_to_nth_model, material);
        switch (kind) {
        case 1:
            normalise(at1(mm::binary_zb_dflt, n), material, false);
            break;
        case 2:
            normalise(at1(mm::ternary_zb_dflt, n).binary_x, material, false);
            normalise(at1(mm::ternary_zb_dflt, n).binary_1mx, material, false);
            break;
        case 3:
            normalise(at1(mm::binary_wz_dflt, n), material, true);
            break;
        // Kinds outside 1 to 4 were dealt with above, so this branch is kind 4, the wurtzite
        // ternary.
        default:
            normalise(at1(mm::ternary_wz_dflt, n).binary_x, material, true);
            normalise(at1(mm::ternary_wz_dflt, n).binary_1mx, material, true);
            break;
        }
    }
}

} // namespace sq3::mod_normalize_principal_axes
