// The electric field -grad(phi) of the present potential, per material
// grid cell and (1D) per unknown, written as field or column files.
#pragma once

#include <array>
#include <string_view>

namespace sq3::profiles {

// All three components zeroed, then component d (1 .. dimension) set to
// -(phi[d] - phi[0]) / h[d - 1].
void calc_el_field_point(int dimension, const std::array<double, 4>& phi, const std::array<double, 3>& h,
                         std::array<double, 3>& field);

// Writes directory + basename: the cell field (1D: basename.dat, otherwise
// a vector field) and in 1D the field per unknown, basename_new.dat.
// A difference that involves a contact unknown is not formed (field 0).
void electric_field_output(std::string_view directory, std::string_view basename);

} // namespace sq3::profiles
