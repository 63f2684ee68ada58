// One complete CBR solution of the double-gate device at its present
// potential: per valley (1 .. 3) the lead modes, the lowest closed-device
// eigenstates and the states bound in the device, then on one adaptive energy
// grid the Dyson solution of every valley, which leaves in every lead record
// the LDOS it injects (summed over the valleys) and its DOS per valley, and
// the transmission of every lead pair in cbr_mod::transmissionm.
//
// Units: eV; the device nodes count x fastest (i + n_x (j - 1)); the contact
// space of valley v has leads::dim_matv(v) entries, lead by lead, mode by mode.
#pragma once

#include "numerical_library/farray.hpp"

#include <complex>
#include <span>
#include <vector>

namespace sq3::mod_cbr_routine_dgfet {

using cplx = std::complex<double>;

// The energy-resolved quantities of the contact space of one valley, one
// entry per energy point: G0 (D x D), Sigma (D x D, diagonal) and gamma (D).
struct reduced_tables {
    std::vector<array2<double>> g0;
    std::vector<array2<cplx>> sigma;
    std::vector<array1<double>> gamma;
    void allocate(int dim, int energies);
};

// The whole solve; reads the device, potential and controls from the modules.
void cbr_routine_dgfet();

// The lowest num_eigenvectors_used(valley) eigenpairs of the closed device
// (eigenvalues ascending, eigenvectors normalised columns). The lead modes of
// the valley must be computed first: their boundary links turn the hard
// walls at the contact nodes into zero-derivative boundaries.
void diagonalize_h0(std::span<double> eigenvalues, array2<double>& eigenvectors, int valley);
// The five diagonals of that Hamiltonian into hamiltoncbr.
void setup_h0(int valley);

// Finds the bound and quasi-bound states of the valley, stores each as a
// bound state of the lead it couples to most and removes it from transport
// (zero eigenvector and projections). Valley 1 resets the tables first. More
// than 40 bound states of one lead stop the run naming the lead.
void extractboundstates(std::span<const double> eigenvalues, array2<double>& eigenvectors, int valley,
                        array3<double>& bound_states, array2<double>& energies, array1<int>& counts);

// The consecutive energies whose device-to-contact products H = psi beta
// the Dyson solution forms in one product, which reads the eigenvectors
// once for all of them.
inline constexpr int energies_per_product = 8;

// G0, Sigma and gamma of the valley at every energy point.
void setup_reduced_matrices(int valley, int dim, std::span<const double> eigenvalues, reduced_tables& t);
// Transmission (4 times the core's, reflections included), LDOS (N, L, NE;
// the core's times getparallelmass) and DOS (L, NE; 4 times the core's).
void solve_dyson_equation(int valley, int dim, std::span<const double> eigenvalues,
                          const array2<double>& eigenvectors, const reduced_tables& t, array3<double>& ldos,
                          array2<double>& dos, array4<double>& transmission);

// The square root of the parallel mass, 0.067 m0, for every valley; sets
// every entry of common_arrays::inv_effective_mass to 1/0.067.
void getparallelmass(int sg, double& mass);

} // namespace sq3::mod_cbr_routine_dgfet
