// The profiles given by their contents at the corners of a rectangle
// (bilinear, kind 9; biparabolic, 22) or of a box (triparabolic, 23).
#include "input_parser/alloy/alloy_messages.hpp"
#include "input_parser/alloy/alloy_records.hpp"
#include "input_parser/treat_profiles/profile_evaluators.hpp"

#include "common/one_based.hpp"

#include <array>
#include <string>

namespace sq3::treat_profiles {

namespace {

namespace ar = alloy_records;
namespace msg = alloy_messages;

// The profile coordinates of a position: with three components those of the
// axes whose orientation entry is not 0, in x, y, z order; otherwise the
// position as it stands.
template <std::size_t M>
std::array<double, M> profile_coordinates(const std::array<int, 3>& orientation, position r) {
    // Starts at zero, so a coordinate that finds no axis or no component below stays 0 rather than
    // undefined.
    std::array<double, M> c{};
    std::size_t m = 0;
    // With M = 2, orientation (1, 0, 1) and r = (3, 5, 7) the result is (3, 7). The sign of an
    // entry plays no part, and axes beyond the first M nonzero ones are ignored.
    if (r.size() == 3) {
        for (std::size_t a = 0; a < 3 && m < M; ++a)
            if (orientation[a] != 0) c[m++] = r[a];
    } else {
        for (; m < r.size() && m < M; ++m)
            c[m] = r[m];
    }
    return c;
}

// Ends the run for a content outside [0, 1].
double checked_content(double content, std::string_view evaluator) {
    // The bounds themselves pass: exactly 0 and exactly 1 are valid contents.
    if (content > 1.0 || content < 0.0) {
        msg::frame(msg::function(evaluator));
        msg::line(content > 1.0 ? "The calculated alloy concentration is larger than 'one':"
                                : "The calculated alloy concentration is smaller than 'zero':");
        msg::line("alloyc =", msg::value(content));
        msg::line("However, only values between 'zero' and 'one' are allowed.");
        msg::line("Please check input parameters and/or equations inside the code.");
        msg::end();
    }
    return content;
}

// The one content of all corners; unequal corners end the run.
template <std::size_t C>
double common_corner(const std::array<double, C>& corners, std::string_view evaluator,
                     std::string_view kind) {
    // The comparison is exact, so corners that differ only in their last digit also end the run.
    // The evaluators call this before they look at the position, so the corners are tested even
    // for a point outside the shape.
    for (const double c : corners) {
        if (c == corners[0]) continue;
        msg::frame(msg::function(evaluator));
        msg::line("For 'function-name = " + std::string(kind) + "' we assume so far that the");
        msg::line("alloy concentration must be the same in all corners.");
        msg::line("xalloy-at-corners =", msg::values(corners));
        msg::end();
    }
    return corners[0];
}

} // namespace

using namespace mod_para_alloy;

double bilinear(int i, position r) {
    const auto& p = at1(para_bilinear, i);
    const auto [x, y] = profile_coordinates<2>(p.orientation, r);
    const auto& c = p.xalloy_at_corners;
    // The corners are stored as x, y pairs running round the rectangle: contents c[0] to c[3]
    // belong to (x1, y1), (x2, y1), (x2, y2) and (x1, y2). The first and third corners therefore
    // fix the whole rectangle. Both lengths are divisors below, so x2 must differ from x1 and y2
    // from y1.
    const double x1 = p.position_corners[0], y1 = p.position_corners[1];
    const double x2 = p.position_corners[4], y2 = p.position_corners[5];
    const double lx = x2 - x1, ly = y2 - y1;
    // Beyond a corner the content is that corner's own. These four tests must stand before the
    // edge tests: those check one coordinate only and rely on the other being within its span, or
    // they would extrapolate.
    if (x < x1 && y < y1) return c[0];
    if (x > x2 && y < y1) return c[1];
    if (x > x2 && y > y2) return c[2];
    if (x < x1 && y > y2) return c[3];
    if (y < y1) return c[0] + (c[1] - c[0]) / lx * (x - x1);
    if (y > y2) return c[3] + (c[2] - c[3]) / lx * (x - x1);
    if (x < x1) return c[0] + (c[3] - c[0]) / ly * (y - y1);
    if (x > x2) return c[1] + (c[2] - c[1]) / ly * (y - y1);
    const double dx = x - x1, dy = y - y1;
    // b and t are the contents on the lower and upper edge at this x, l and rr those on the left
    // and right edge at this y. For a unit square with corners 0, 0.2, 0.6, 0.4, its middle gives
    // b = 0.1, t = 0.5, l = 0.2, rr = 0.4, and both orders yield 0.3.
    const double b = c[0] + dx * ((c[1] - c[0]) / lx);
    const double t = c[3] + dx * ((c[2] - c[3]) / lx);
    const double l = c[0] + (c[3] - c[0]) / ly * dy;
    const double rr = c[1] + (c[2] - c[1]) / ly * dy;
    // The mean of the two orders of linear interpolation.
    return 0.5 * ((b + (l + dx * ((rr - l) / lx))) + dy * ((t - b) / ly));
}

double biparabolic(int i, position r) {
    const auto& p = at1(para_biparabolic, i);
    const double c = common_corner(p.xalloy_at_corners, "biparabolic.", "biparabolic");
    const auto [x, y] = profile_coordinates<2>(p.orientation, r);
    const double m = p.xalloy_minimum;
    const double x1 = p.position_corners[0], y1 = p.position_corners[1];
    const double x2 = p.position_corners[4], y2 = p.position_corners[5];
    double content = c;
    // The edges count as inside. The first corner must hold the lower coordinates: with x1 > x2 or
    // y1 > y2 no position passes, and the content is c everywhere.
    if (x1 <= x && x <= x2 && y1 <= y && y <= y2) {
        const double hx = (x2 - x1) * 0.5, hy = (y2 - y1) * 0.5;
        // x - x1 - hx is the distance from the centre of the rectangle, where both squared terms
        // vanish and the content is m.
        content = m + (c - m) / (hx * hx) * (x - x1 - hx) * (x - x1 - hx) +
                  (c - m) / (hy * hy) * (y - y1 - hy) * (y - y1 - hy);
    }
    return checked_content(content, "biparabolic.");
}

double triparabolic(int i, position r) {
    const auto& p = at1(para_triparabolic, i);
    const double c = common_corner(p.xalloy_at_corners, "triparabolic.", "triparabolic");
    const auto [x, y, z] = profile_coordinates<3>(p.orientation, r);
    const double m = p.xalloy_minimum;
    const auto& q = p.position_corners;
    // Corners are stored as x, y, z triples. Index 6 and 7 are x and y of the third corner, 14 is
    // z of the fifth, so the opposite faces of the box come from three corners; a different corner
    // order would give wrong limits.
    const double x1 = q[0], y1 = q[1], z1 = q[2], x2 = q[6], y2 = q[7], z2 = q[14];
    double content = c;
    // As in two dimensions, a position outside keeps the common corner content.
    if (x1 <= x && x <= x2 && y1 <= y && y <= y2 && z1 <= z && z <= z2) {
        const double hx = (x2 - x1) * 0.5, hy = (y2 - y1) * 0.5, hz = (z2 - z1) * 0.5;
        content = m + (c - m) / (hx * hx) * (x - x1 - hx) * (x - x1 - hx) +
                  (c - m) / (hy * hy) * (y - y1 - hy) * (y - y1 - hy) +
                  (c - m) / (hz * hz) * (z - z1 - hz) * (z - z1 - hz);
    }
    return checked_content(content, "triparabolic.");
}

} // namespace sq3::treat_profiles
