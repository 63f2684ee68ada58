// Single-band quantum densities at a point of a quantum cluster, and the
// Fermi-integral settings of each domain dimension that every density
// routine evaluates its integrals with.
//
// The state densities of single-band eigenstates are not part of this
// build: sg_dens ends the run. The getters are complete.
#pragma once

#include <string_view>

namespace sq3::sg_densities {

// |q| times the density (deriv 0) or its derivative with respect to the
// potential (deriv 1) of Schroedinger equation num_sg at local point iqr of
// cluster num_qc; num_ev 0 sums all states; delta (V) lowers every level.
[[noreturn]] double sg_dens(std::string_view chargec, int num_qc, int num_sg, int num_ev, int iqr,
                            int num_mat, double delta, int deriv);

// The method character ("3" or "4") and the precision of the Fermi
// integrals of domain dimension dim (1, 2, 3); another dim stops.
char getfermifunctionmode(int dim);
double getfermifunctionprecision(int dim);

} // namespace sq3::sg_densities
