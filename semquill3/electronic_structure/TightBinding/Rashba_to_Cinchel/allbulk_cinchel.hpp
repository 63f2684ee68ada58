// The bulk converter: from the material and the in-plane (biaxial) strain
// of the device and the material and distance parameter files to the input
// file of the integrated tight-binding program for a strained sp3s*d5
// zincblende or diamond crystal with two atoms in the basis, and its
// k-vector files, all in the tight-binding directory.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace sq3::mod_rashbabulk2cinchel {

// One k vector of a bulk sampling: its index value (loop variable or path
// coordinate) and the vector in units of 2 pi / a.
struct k_point {
    double index;
    std::array<double, 3> k;
};
struct k_sampling {
    std::vector<k_point> points;
    std::array<double, 3> reference{}; // the reference point k0, Cartesian, 1/Angstrom
};

// The points of a sampling type for the k vector k0 (units of 2 pi / a) of a
// crystal with in-plane and vertical lattice constants a_par, a_perp. A
// type not known, or a count below 1 where the points divide by it, stops
// the run before anything is written.
k_sampling bulk_k_sampling(const std::string& type, const std::array<double, 3>& k0, int number_of_k_points,
                           double a_par, double a_perp);

void rashbabulk2cinchel();

} // namespace sq3::mod_rashbabulk2cinchel
