// The polarization at one material grid point (C/m^2), reduced to the axes
// the simulation domain has: P[k - 1] is the component along simulation axis
// mask_domain_to_xyz(k), k = 1 .. domain_dimension. P needs that many entries.
#pragma once

#include <span>

namespace sq3::input_block_four {

// Strain-induced polarization.
void get_piezoelectricity(int i, std::span<double> p);
// Spontaneous polarization of the point's material at its alloy content.
void get_pyroelectricity(int i, std::span<double> p);

} // namespace sq3::input_block_four
