// Plain one-value-per-line maps of 2D data, which no step of a run writes:
// a per-unknown vector on the doubled node grid (each node split into its
// -x and +x halves, each of those into -y and +y), the axes of the material
// grid or of the doubled node grid, and the masses of the single-band
// equations of a band. Every value is written as " " followed by the
// number in ES16.8 layout.
#pragma once

#include <span>
#include <string_view>

namespace sq3::out_routines2d {

// values (one per unknown of a 2D grid) into the file `filename` as given:
// for each x node, first for each y node the values of octants 1 and 3 of
// the node, then for each y node those of octants 2 and 4.
void data_on_dble_grid(std::span<const double> values, std::string_view filename);

// base + "_X.dat" and base + "_Y.dat": kind 1 the cell centres of the
// material grid, kind 2 the doubled node grid (each node -d and +d, d one
// hundredth of the smallest spacing of the axis), kind 3 the node
// coordinates (nm). Any other kind writes nothing.
void print_x_y_axes(int kind, std::string_view base);

// The masses of the single-band equations of band `band` of carrier
// "el" (tag "cb") or "hl" (tag "vb") in every quantum cluster, per
// equation and degeneracy index: "mass_V1_", "mass_V2_" (the two in-plane
// components on the material grid) and "mass_P_" (the parallel mass on the
// doubled node grid), each + tag + band + "_qc" + cluster + "_sg" +
// equation + "_deg" + index (three digits each) + "value.dat", below the
// directory, with the axes files "mass_grid_V" and "mass_grid_P". The
// clusters end at the first one whose band has no single-band equation.
void mass_out2d(int band, std::string_view carrier, std::string_view directory);

} // namespace sq3::out_routines2d
