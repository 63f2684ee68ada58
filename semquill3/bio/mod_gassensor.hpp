// Gas chemisorption on a semiconductor surface under an external electric
// field. Gas molecules adsorb weakly (neutral, fraction f0) or strongly
// (negatively charged, fraction f-); the charged fraction follows from the
// occupancy of the two chemisorption levels and the band bending, the
// coverage from a Langmuir isotherm, and the surface charge bends the bands
// again, iterated to self-consistency at each of 21 field values from -1e7 to
// 1e7 V/m. The gas parameters come from interface state 2 (of type "gas");
// the two tables go to the working directory.
#pragma once

namespace sq3::mod_gassensor {

// Runs the sweep; sigma holds the surface charge density (C/m^2) carried in
// from the previous call and receives that of the last field value.
void gassensor(double& sigma);

} // namespace sq3::mod_gassensor
