// Small read-only look-ups on the grid store and its release at the end of
// the run.
#pragma once

#include <array>
#include <span>

namespace sq3::gridpostprocessing {

// Releases the arrays of the mesh generation; one that was never built
// stops the run with a message naming it. The quantum-cluster maps stay.
void deallocategrid();

// Device length along each axis (0 on axes that are not simulated).
std::array<double, 3> getdevicelength();

// Spacings left and right of node (i, j, k) along axes 1, 2, 3 (in that
// order, left before right), times 1e10; at a domain end the missing spacing
// is the one that exists; 0 on axes that are not simulated.
std::array<double, 6> get_hv(int i, int j, int k);

// Spacing that closes direction 1, 2 or 3 periodically: the mean of its
// first and last spacing.
double getextragridspacingperiodic(int direction);

// The share of the box of node (i, j, k) in each octant (2^dim entries written);
// octants outside the domain get 0.
void getphysicalgridvolumes(std::span<double> volumes, int i, int j, int k);
// Box (control) volume of node (i, j, k): the sum of its octant parts.
double getphysicalgridvolume(int i, int j, int k);

} // namespace sq3::gridpostprocessing
