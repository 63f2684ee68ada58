// The band edges of one realisation from the eigenvalues its solve found:
// the Davidson rule (the lowest eigenvalue at or above the guess, the
// highest below it) and the Lanczos rule (which side of two guesses the
// eigenvalue nearest them lies on). An edge that the rule cannot set is NaN.
#pragma once

#include <span>

namespace sq3::lacewright {

struct edges {
    double valence;
    double conduction;
};

// From the eigenvalues of a Davidson solve (NaN entries are ignored) and
// the guess s: no eigenvalue at or above s leaves both edges NaN.
edges davidson_edges(std::span<const double> eigenvalues, double s);

// The edge from the distances e1, e2 of the eigenvalues nearest the
// guesses l1, l2 (e2 unused with one guess, l1 == l2). One guess: above it
// for the conduction band (l2 + e1), below it for the valence band
// (l1 - e1). Two: below both when the distance grows by l2 - l1, above both
// when it shrinks by that; else (or for a distance that is not a number) NaN.
double lanczos_edge(double l1, double l2, double e1, double e2, bool conduction);

// The Davidson copy of the stored Hamiltonian into sparse matrix 1 of the
// program's store; releases parameter.a and parameter.ab.
void tb_sparse_davidson();

} // namespace sq3::lacewright
