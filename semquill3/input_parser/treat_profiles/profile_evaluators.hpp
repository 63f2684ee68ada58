// The evaluators of the alloy profiles: each takes the instance (the index
// from 1 of the record among the records of its kind) and a position (one
// coordinate in nm per simulated axis, in x, y, z order) and returns the
// alloy content there. They only read their records and allocate nothing;
// an input they cannot evaluate ends the run with a framed message.
#pragma once

#include <span>

namespace sq3::treat_profiles {

using position = std::span<const double>;

double gaussian_3d(int instance, position r);
double gaussian_2d(int instance, position r);
double gaussian_1d(int instance, position r);
double one_m_gaussian_3d(int instance, position r);
double one_m_gaussian_2d(int instance, position r);
double one_m_gaussian_1d(int instance, position r);

double constant(int instance);
double linear(int instance, position r);
double parabolic(int instance, position r);
double fermifunctionalloyprofile(int instance, position r);

double bilinear(int instance, position r);
double biparabolic(int instance, position r);
double triparabolic(int instance, position r);

double inv_triangle(int instance, position r);
double trumpet(int instance, position r);
double onion(int instance, position r);

} // namespace sq3::treat_profiles
