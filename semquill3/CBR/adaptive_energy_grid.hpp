// The adaptive energy grid of the CBR: a cluster of 20 points at and just
// above every lead-mode threshold (exponential or linear spacing), an upper
// end 0.3 eV above the highest cluster point, and the remaining points spent
// by bisecting the widest interval, first interval on ties. Energies in eV.
#pragma once

#include <span>

namespace sq3::mod_cbr_routine {

// kind 1: exponential clusters (steps 1e-4 eV growing by grid_factor);
// kind 0: linear clusters (steps 1e-4 eV). Fills energies(1..n) ascending
// and widths(1..n) (half the distance to each neighbour). Fewer than 100
// points left for bisection stop the run with a report.
void setupadaptiveenergygrid(int kind, int n, std::span<double> energies, std::span<double> widths);

} // namespace sq3::mod_cbr_routine
