// Turning a position into the axes of a tilted profile. The two- and
// three-dimensional Gaussian profiles measure a position relative to their
// centre against their widths along their own principal axes; `rotate` gives
// the components of that position in those axes.
//
// Angles are radians. Three angles (phi, theta, psi) turn the axes first by
// phi about z, then by theta about the new x axis, then by psi about the new
// z axis (the passive z-x-z rotation); one angle turns the axes of a plane.
// A profile builds its `rotation` once, when it is read, so that an
// evaluation takes no sine or cosine and allocates nothing.
#pragma once

#include <array>
#include <span>
#include <vector>

namespace sq3::mod_rotate {

struct rotation {
    int angles = 0; // number of angles the rotation was made from
    std::array<std::array<double, 3>, 3> r{};
};

// The rotation of the angles: with three angles the 3 x 3 matrix, with one
// the 2 x 2 matrix of the plane (upper left), otherwise none (it is looked
// at only when a position of two or three components is turned).
rotation make_rotation(std::span<const double> angles);

// Writes the components of `position` in the turned axes to `result`
// (as many components as the position has). A position of three components
// needs a rotation of three angles, one of two components a rotation of one
// angle, else the run ends with a message; any other position is copied.
void apply(const rotation& turn, std::span<const double> position, std::span<double> result);

// The same as a new vector, the rotation made from the angles.
std::vector<double> rotate(std::span<const double> position, std::span<const double> angles);

} // namespace sq3::mod_rotate
