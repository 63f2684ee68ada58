// The growth axis of every material: the simulation axis along which the
// material is grown, three integers in simulation coordinates. The database
// ("$domain-coordinates-defaults") lists the allowed axes and the default;
// "growth-coordinate-axis" of "$domain-coordinates" replaces the default for
// the run, that of a "$material" entry for its material alone.
#pragma once

#include <array>
#include <vector>

namespace sq3::mod_interface_vectors {

// Row k - 1 of int_vecs (sized by the caller to the n materials) becomes the
// growth axis of material k. Ends the run on an inconsistent database or
// input; a growth axis with a component along an axis the domain does not
// extend along is reported and kept.
void interface_vectors(int n, std::vector<std::array<int, 3>>& int_vecs);

} // namespace sq3::mod_interface_vectors
