// The linear Poisson equation of the whole device for the potential of a
// fixed charge distribution, without carrier response. Mode "bg": the
// device's own pyro- and piezoelectric polarization charges, plus a
// homogeneous field; mode "rh": a charge density handed in (As/m^3 per
// unknown). The six faces of the box are Dirichlet points whose values come
// from the multipole expansion (monopole, dipole, quadrupole) of the same
// charge about the centre of the box, plus r . E in mode "bg"; the contacts'
// own values are not imposed. Solved by conjugate gradients with the
// modified incomplete Cholesky factor of the Poisson matrix.
//
// Units: potentials in V, lengths in m, fields in V/m, the monopole in As,
// the dipole in As m, the quadrupole in As m^2. A solve builds and releases
// its own Poisson problem; none may be in use on entry, and pass_over_mod::
// jacv is unset afterwards.
#pragma once

#include "numerical_library/farray.hpp"

#include <array>
#include <optional>
#include <span>
#include <string_view>

namespace sq3::mod_dft_linear_poisson3d {

using vec3 = std::array<double, 3>;
using mat3 = std::array<vec3, 3>;

struct multipole_moments {
    double monopole = 0.0;
    vec3 dipolev{};
    mat3 quadrupolem{}; // traceless form, (a, b) = quadrupolem[a-1][b-1]
};

// phiv: the result, lengvecv values (an empty span counts as not allocated).
// rhov is required in mode "rh" (empty: absent), e_fieldv in mode "bg".
// Returns the conjugate-gradient status: 0 converged, otherwise the warning
// was printed and phiv holds the last iterate.
int dft_linear_poisson3d(std::span<double> phiv, std::string_view modec, std::span<const double> rhov = {},
                         std::optional<vec3> e_fieldv = std::nullopt);

// The right-hand side b (lengvecv values) of the assembled Poisson problem.
void right_hand_side_poisson(std::string_view modec, std::span<double> b, std::span<const double> rhov = {});

// potentialc "everywhere": phi at every node from the expansion;
// "set_boundaries_asymptotic": phi on the box faces, each face node also made
// a Dirichlet point of the assembled problem. phi is (n_1, n_2, n_3).
void multipolepotential(std::string_view potentialc, std::string_view modec, array3<double>& phi,
                        std::span<const double> rhov_in = {}, std::optional<vec3> e_fieldv_in = std::nullopt);

vec3 get_origin();
vec3 get_rvec(int i, int j, int k, const vec3& origin);
double getdistance(int i, int j, int k, const vec3& origin);
double coord_distance(int i1, int j1, int k1, int i2, int j2, int k2);

double calc_monopole(std::span<const double> densv);
vec3 calc_dipole(std::span<const double> densv, const vec3& origin);
mat3 calc_quadrupole(std::span<const double> densv, const vec3& origin);
multipole_moments calcmultipoleexpansion(std::span<const double> densv, const vec3& origin);

// The expansion's potential at node (i, j, k), each term only where its
// moment (or the field) is given; at the origin itself only the field term.
double potentialmultipoleexpansion(int i, int j, int k, const vec3& origin,
                                   std::optional<double> monopole = std::nullopt,
                                   const std::optional<vec3>& dipolev = std::nullopt,
                                   const std::optional<mat3>& quadrupolem = std::nullopt,
                                   const std::optional<vec3>& e_fieldv = std::nullopt);

// The Coulomb potential at node (i, j, k) by direct summation over all other nodes.
double get_exact_potential(int i, int j, int k, std::span<const double> densv);

// Solves the assembled problem for b with jacv = 0 and the incomplete
// Cholesky preconditioner, prints the "cg info:" line (and the warning of a
// solve that did not converge), and releases the problem, jacv and the
// factor. Returns the solver's status.
int solve_assembled_poisson(std::span<double> phiv, std::span<const double> b);

} // namespace sq3::mod_dft_linear_poisson3d
