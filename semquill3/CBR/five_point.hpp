// The five diagonals of an operator on a rectangular grid of nodes numbered
// x fastest (k = 1 .. n): the main diagonal and the couplings to k + 1, k - 1,
// k + side_dist and k - side_dist (side_dist = n_x, the vertical neighbours).
// The CBR device Hamiltonian (hamiltoncbr) and the double-gate Poisson
// operator (poisson_matrix) are each held in one.
#pragma once

#include "numerical_library/farray.hpp"

#include <span>

namespace sq3::five_point {

struct diagonals {
    array1<double> diag, r1_diag, l1_diag, r2_diag, l2_diag;
    int side_dist = 0;

    // y = d x plus the couplings r1 (to k + 1), l1 (k - 1), r2 (k + side_dist)
    // and l2 (k - side_dist) of every node k = 1 .. n; terms whose column lies
    // outside 1..n are left out. d stands in for the main diagonal.
    void product(int n, std::span<const double> d, std::span<const double> x, std::span<double> y) const;
    // Releases the five diagonals and sets the distance to 0.
    void clear();
};

} // namespace sq3::five_point
