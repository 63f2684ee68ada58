// The constant profile (kind 7) and the profiles graded along one axis:
// linear (8), parabolic (21) and Fermi-function (24).
#include "input_parser/alloy/alloy_messages.hpp"
#include "input_parser/alloy/alloy_records.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/treat_profiles/profile_evaluators.hpp"

#include "common/one_based.hpp"

#include <cmath>
#include <cstdlib>

namespace sq3::treat_profiles {

namespace {

namespace ar = alloy_records;
namespace msg = alloy_messages;

// The position component along the profile's axis; the sign of the
// orientation entry does not mirror it.
double coordinate(const ar::type_linear& p, position r, std::string_view evaluator) {
    const auto& simulated = module_common_masks::simulation_orientation;
    int kept_sum = 0, component = 0, k = 0;
    for (std::size_t a = 0; a < module_common_masks::mask_xyz_to_domain.size(); ++a) {
        if (simulated[a] == 0) continue;
        ++k;
        kept_sum += std::abs(p.orientation[a]);
        if (p.orientation[a] != 0 && component == 0) component = k;
    }
    if (kept_sum != 1 || component > static_cast<int>(r.size())) {
        msg::frame(msg::function(evaluator));
        msg::line(" You specified an alloy function which varies in a direction");
        msg::line(" that is not simulated. I don't like to believe that this is");
        msg::line(" the variation you intended to specify. I don't like to waste");
        msg::line(" my CPU time for things which most likely make no sense!");
        msg::end();
    }
    return at1(r, component);
}

// Where a position stands on the profile's span: the axis coordinate x, the
// contents c1 and c2 at the span's ends, the distance d from its start and
// the span's length.
struct span_place {
    double x, c1, c2, d, length;
};

span_place place_on_span(const ar::type_linear& p, position r, std::string_view evaluator) {
    const double x = coordinate(p, r, evaluator);
    return {x, p.xalloy_from_to[0], p.xalloy_from_to[1], x - p.vary_from_pos_to_pos[0],
            p.vary_from_pos_to_pos[1] - p.vary_from_pos_to_pos[0]};
}

} // namespace

using namespace mod_para_alloy;

double constant(int i) {
    return at1(mod_para_constant::para_constant, i).xalloy;
}

double linear(int i, position r) {
    const auto [x, c1, c2, d, length] = place_on_span(at1(para_linear, i), r, "linear.");
    if (d <= 0.0) return c1;
    if (d >= length) return c2;
    return c1 + (c2 - c1) / length * d;
}

double parabolic(int i, position r) {
    const auto [x, c1, c2, d, length] = place_on_span(at1(para_parabolic, i), r, "parabolic.");
    if (d <= 0.0 || d >= length) return c2;
    const double h = length * 0.5;
    return c1 + (c2 - c1) / (h * h) * (d - h) * (d - h);
}

double fermifunctionalloyprofile(int i, position r) {
    const auto& p = at1(para_fermifunction, i);
    const auto [x, c1, c2, d, length] = place_on_span(p, r, "FermiFunctionAlloyProfile.");
    if (d <= 0.0) return c1;
    if (d >= length) return c2;
    const double lambda = p.fermi_function_lambda;
    if (lambda == 0.0) {
        // The step of zero width: the limits of the Fermi function.
        if (x < p.origin) return c1;
        if (x > p.origin) return c2;
        return 0.5 * (c1 + c2);
    }
    const double f = 1.0 / (std::exp((x - p.origin) / lambda) + 1.0);
    return c2 - f * (c2 - c1);
}

} // namespace sq3::treat_profiles
