/*
 * Turns a position into rotated axes in two steps: make_rotation computes the matrix and remembers
 * how many angles it came from, and apply checks that count against the length of the position
 * before it multiplies. rotate chains the two for a single use. A mismatch of dimension and angles
 * prints both numbers and ends the run.
 */
#include "input_parser/orientation/mod_rotate.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"

#include <cmath>
#include <string>

namespace sq3::mod_rotate {

namespace {

[[noreturn]] void inconsistent(int dim_position, int dim_angles) {
    out::line("!--------------------------------------------------------------!");
    // Padding to 63 columns puts the closing mark in column 64.
    std::string title = "! Got troubles in FUNCTION rotate";
    title.resize(63, ' ');
    out::line(title + "!");
    out::line("!--------------------------------------------------------------!");
    out::line("");
    out::line(" Inconsistent arguments:");
    if (dim_position == 3) {
        out::line(" Dimension of position vector must be the same as the number ");
        out::line(" of rotation angles.");
    } else {
        out::line(" Only one rotation allowed for 2 dimensional simulation!");
    }
    out::line(" What I have got is:");
    out::write("(A,I0)", {" DIM position: ", dim_position});
    out::write("(A,I0)", {" DIM angles  : ", dim_angles});
    out::flush();
    stop();
}

} // namespace

// Any other number of angles leaves the matrix zero; the stored count is what lets apply refuse
// it.
rotation make_rotation(std::span<const double> angles) {
    rotation t;
    t.angles = static_cast<int>(angles.size());
    auto& r = t.r;
    if (angles.size() == 3) {
        const double cf = std::cos(angles[0]), sf = std::sin(angles[0]);
        const double ct = std::cos(angles[1]), st = std::sin(angles[1]);
        const double cp = std::cos(angles[2]), sp = std::sin(angles[2]);
        r[0] = {cp * cf - ct * sf * sp, cp * sf + ct * cf * sp, sp * st};
        r[1] = {-sp * cf - ct * sf * cp, -sp * sf + ct * cf * cp, cp * st};
        r[2] = {st * sf, -st * cf, ct};
    } else if (angles.size() == 1) {
        // The axes turn, not the vector: for an angle of pi/2 the rows are (0, 1) and (-1, 0), so
        // position (1, 0) becomes (0, -1).
        const double c = std::cos(angles[0]), s = std::sin(angles[0]);
        r[0] = {c, s, 0.0};
        r[1] = {-s, c, 0.0};
        r[2] = {0.0, 0.0, 1.0};
    }
    return t;
}

void apply(const rotation& turn, std::span<const double> position, std::span<double> result) {
    const auto n = position.size();
    if (n == 3 && turn.angles != 3) inconsistent(3, turn.angles);
    if (n == 2 && turn.angles != 1) inconsistent(2, turn.angles);
    if (n == 2 || n == 3) {
        // Components of position are still read after the first result is written, so the two
        // spans must not overlap, and result needs room for n values.
        for (std::size_t i = 0; i < n; ++i) {
            double s = 0.0;
            for (std::size_t j = 0; j < n; ++j)
                s += turn.r[i][j] * position[j];
            result[i] = s;
        }
        return;
    }
    for (std::size_t i = 0; i < n; ++i)
        result[i] = position[i];
}

std::vector<double> rotate(std::span<const double> position, std::span<const double> angles) {
    std::vector<double> result(position.size());
    const auto n = position.size();
    // Other lengths are copied without a look at the angles.
    if (n == 2 || n == 3) {
        apply(make_rotation(angles), position, result);
    } else {
        apply(rotation{}, position, result);
    }
    return result;
}

} // namespace sq3::mod_rotate
