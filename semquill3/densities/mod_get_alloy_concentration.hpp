// The alloy content at a material grid point, from the alloy profile of the
// material of the point's region cluster at the point's coordinates.
#pragma once

#include <vector>

namespace sq3::mod_get_alloy_concentration {

// The content vector (as many entries as the profile delivers) at material point ijk.
std::vector<double> get_alloy_concentration(int ijk);
// Its first entry.
double getalloyconcentration(int ijk);

} // namespace sq3::mod_get_alloy_concentration
