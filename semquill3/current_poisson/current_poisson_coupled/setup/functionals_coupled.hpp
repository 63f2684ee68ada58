// The Jacobian of the coupled current-Poisson system and what reads it.
//
// Unknowns (and every residual, correction and product vector): one block
// of gitter::lengvecv values per solved equation, in the order potential
// (V), electron quasi-Fermi level, hole quasi-Fermi level (both divided by
// |electron_charge|, V); an unsolved equation has no block.
//
// The Jacobian is never assembled. Block (i, j) (row: equation at position
// i, column: unknown at position j) is the sum of up to three terms, each
// an operator of one of 13 kinds:
//   1 the Poisson matrix (module poisson)
//   2, 3 diag deriv_dens_efnv, deriv_dens_efpv: minus the Poisson
//        right-hand side of the carrier's density derivative (a carrier
//        density depends on the potential and its level through their sum,
//        so the same diagonal serves the potential and the level column)
//   4 .. 7 the coupled current blocks curmatv(1 .. 4) of module current
//        (row-indexed in module current_3d with the anisotropic 3D method)
//   8 .. 13 diagonals of the box-integrated recombination derivative (1D):
//        8 d/dEFn, 9 d/dEFp, 10 d/dphi into the electron rows; 11 d/dEFp,
//        12 d/dEFn, 13 d/dphi (negated) into the hole rows
// Term table by equation kind (bracketed kinds in 1D only):
//   (1,1) 1 2 3   (1,2) 2   (1,3) 3
//   (2,1) 4 [10]  (2,2) 5 4 [8]   (2,3) [9]
//   (3,1) 6 [13]  (3,2) [12]      (3,3) 7 6 [11]
// No user applies a sign or factor of its own: all are in the stored terms.
#pragma once

#include "numerical_library/farray.hpp"

#include <array>
#include <span>

namespace sq3::functionals_coupled {

extern int dim_problem;
extern std::array<int, 3> mask_problemm;
// (i, j) and (k, i, j), 1-based as the names say.
extern array2<int> mask_numelementsm;
extern array3<int> mask_elementsm;
extern int ipoisson, fpoisson, ifermi_n, ffermi_n, ifermi_p, ffermi_p;
extern array1<double> deriv_dens_efnv, deriv_dens_efpv;
extern array1<double> drec_defn8v, drec_defp9v, drec_dphi10v, drec_defp11v, drec_defn12v, drec_dphi13v;

// Builds every term at the installed potential and quasi-Fermi levels.
void define_jacobian_coupled(bool poissonl, bool fermi_nl, bool fermi_pl);
// Releases what the last build made.
void deallocate_jacobian_coupled();
// Whether a build stands that no release has followed.
bool jacobian_built();

// y := alpha J x + beta y and y := alpha J^T x + beta y (y not read when
// beta is exactly 0).
void matvec_df(double alpha, std::span<const double> x, double beta, std::span<double> y);
void tmatvec_df(double alpha, std::span<const double> x, double beta, std::span<double> y);
// The products J x that matvec_df has formed since the program started: a
// solve's count is its change over the solve.
long long jacobian_products();
// x := b / d, d the main diagonal of the diagonal blocks of J, gathered
// once per build of J.
void psolve_jac_current_df(std::span<double> x, std::span<const double> b);
// Gathers d again from the current terms, and has the next product take
// them afresh; define_jacobian_coupled calls it, a caller that changes a
// term by hand calls it after.
void gather_jacobian_diagonal();

// Installs an unknown vector laid out for the three flags: the potential
// into phiv, the levels (times |electron_charge|) through setnewfermilevel.
void set_potentials(std::span<const double> vecv, bool poisson, bool electrons, bool holes);

void reset();

} // namespace sq3::functionals_coupled
