// The profiles around the vertical axis through an origin, of the lateral
// distance r from the axis and the height dz above the origin:
// inv-triangle (kind 19), trumpet (20) and onion (25).
#include "input_parser/alloy/alloy_messages.hpp"
#include "input_parser/alloy/alloy_records.hpp"
#include "input_parser/treat_profiles/profile_evaluators.hpp"

#include "common/one_based.hpp"

#include <cmath>
#include <numbers>
#include <string>

namespace sq3::treat_profiles {

namespace {

struct axial_place {
    double r;  // lateral distance from the axis
    double dz; // height above the origin
};

axial_place place(const alloy_records::type_axial& p, position r) {
    const double dx = at1(r, 1) - p.origin[0], dy = at1(r, 2) - p.origin[1];
    return {std::sqrt(dx * dx + dy * dy), at1(r, 3) - p.origin[2]};
}

} // namespace

using namespace mod_para_alloy;

double inv_triangle(int i, position r) {
    const auto& p = at1(para_inv_triangle, i);
    const auto [rho, dz] = place(p, r);
    // cos^2 of the elevation angle atan(dz / r), taken without the angle; on
    // the axis the angle is pi/2, whose cosine in double precision is not 0.
    static const double cos2_on_axis = std::cos(std::numbers::pi / 2.0) * std::cos(std::numbers::pi / 2.0);
    const double cos2 = rho == 0.0 ? cos2_on_axis : rho * rho / (rho * rho + dz * dz);
    const double x_from = p.parameters[0], x_to = p.parameters[1];
    return x_to - cos2 * (x_to - x_from);
}

double trumpet(int i, position r) {
    const auto& p = at1(para_trumpet, i);
    const auto [rho, dz] = place(p, r);
    const double p1 = p.parameters[0], p2 = p.parameters[1], p3 = p.parameters[2], p4 = p.parameters[3];
    // A width of zero: the limits on the axis and off it.
    if (p4 == 0.0) return rho == 0.0 ? 1.0 - p1 : 1.0 - p2;
    return 1.0 - (p2 + (p1 - p2) * std::exp(-(rho / p4) * std::exp(-2.0 * p3 * dz)));
}

double onion(int i, position r) {
    const auto& p = at1(para_onion, i);
    const auto [rho, dz] = place(p, r);
    if (dz < 0.0) {
        namespace msg = alloy_messages;
        msg::frame(msg::function("onion"));
        msg::line(" The onion profile grows with the square root of the height");
        msg::line(" above its origin and is not defined below it. Position:");
        std::string point(" position ="), origin(" origin   =");
        point += msg::values(r.first(3));
        origin += msg::values(p.origin);
        msg::line(point);
        msg::line(origin);
        msg::end();
    }
    return p.parameters[0] + p.parameters[1] * std::sqrt(dz) + p.parameters[2] * rho * rho;
}

} // namespace sq3::treat_profiles
