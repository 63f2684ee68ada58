/*
 * Supplies the linear piezoelectric set of a material from its database record, interpolated for
 * ternaries, and the second-order coefficients from two built-in sets. Both functions choose by
 * the material's model kind and end the run on an unknown one.
 */
#include "input_parser/piezo_pyro_electricity/piezo_constants.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"
#include "control_routines/control_numeric.hpp"
#include "input_parser/band_parameters/deformation_potentials/deformation_potentials.hpp"
#include "input_parser/material_models/materialinterpolation.hpp"

#include <algorithm>

namespace sq3::mod_piezo_constants {

namespace bp = band_parameters;
namespace mi = materialinterpolation;

namespace {

// Published second-order coefficients (C/m^2) of InAs (x = 1) and GaAs (x = 0).
constexpr std::array<double, 3> second_order_x1 = {-0.531, -4.076, -0.120};
constexpr std::array<double, 3> second_order_x0 = {-0.439, -3.765, -0.492};

} // namespace

std::vector<double> piezo_constants(int n, const bp::alloy_content& x) {
    auto e = bp::by_kind(
        n, [](int, const binary_record& r) { return r.piezo_electric_constants; },
        [&](int, const auto& t) {
            // With x = 0.25, end values 0.1 and 0.2 and bowing 0.4 an entry becomes 0.025 + 0.15 -
            // 0.075 = 0.1.
            return mi::interpolateinclbowingv(bp::alloy_x("piezo_constants", n, x),
                                              t.binary_x.piezo_electric_constants,
                                              t.binary_1mx.piezo_electric_constants, t.bow_piezo_constants);
        },
        [](int) -> std::vector<double> {
            bp::unknown_model("piezo_constants", "Can`t use material model - not implemented yet.");
        });
    // Zeroes the local copy, so the record keeps its values and the set its length.
    if (control_numeric::piezoconstantszerol) std::fill(e.begin(), e.end(), 0.0);
    return e;
}

std::array<double, 3> getpiezoconstantssecondorder(int n, const bp::alloy_content& x) {
    const int kind = bp::model_kind(n);
    std::array<double, 3> b{};
    if (kind == 1 || kind == 2) {
        // Empty alloy content counts as x = 0. At x = 0.5 the first coefficient is (-0.531 -
        // 0.439) / 2 = -0.485.
        const double c = x.empty() ? 0.0 : x[0];
        for (std::size_t k = 0; k < 3; ++k)
            b[k] = mi::interpolateinclbowing(c, second_order_x1[k], second_order_x0[k], 0.0);
    } else if (kind != 3 && kind != 4) {
        out::line("Can't use material model - not implemented yet.");
        stop();
    }
    return b;
}

} // namespace sq3::mod_piezo_constants
