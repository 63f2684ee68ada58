// The built-in bulk tight-binding models of flow-scheme 60: a zincblende
// sp3s* model with nearest-neighbour and spin-orbit couplings along
// L - Gamma - X - U,K - Gamma, and four graphene models along K - Gamma - M - K.
// The lattice constant is 1, so wave vectors are in units of 1/a; energies
// in eV. The k.p code uses calculate_k_point as well.
#pragma once

#include <array>
#include <complex>
#include <string_view>

namespace sq3::tightbinding {

// Point `actual` of `total` on the straight path from k_start to k_end:
// (1 - f) k_start + f k_end with f = actual / total. actual above total
// stops the run; callers pass total >= 1 and actual from 0 to total.
std::array<double, 3> calculate_k_point(const std::array<double, 3>& k_start,
                                        const std::array<double, 3>& k_end, int total, int actual);

// The four nearest-neighbour phase factors g0 .. g3 of the zincblende lattice
// at (kx, ky, kz), lattice constant a.
std::array<std::complex<double>, 4> get_g0g1g2g3(double kx, double ky, double kz, double a);

// The sp3s* parameters of the built-in set, in input order (Es,a Ep,a Es,c
// Ep,c Es*,a Es*,c Vss Vxx Vxy Vs*s* Vsa,pc Vsc,pa Vs*a,pc Vpa,s*c Delta_a
// Delta_c).
using sp3s_parameters = std::array<double, 16>;
extern const sp3s_parameters built_in_gap;

// Upper triangles (row <= column) of H0 (without spin-orbit coupling) and of
// H = H0 + HSO at k, 20 x 20, stored column by column.
using hamiltonian20 = std::array<std::complex<double>, 400>;
void setup_sp3s_hamiltonian(const sp3s_parameters& p, double kx, double ky, double kz, double a,
                            hamiltonian20& h0, hamiltonian20& h);

// Flow-scheme 60: with 3 or 7 tight-binding parameters in the numerical
// controls the graphene models, else the zincblende model; files go into
// `folder`.
void bulktightbinding(std::string_view folder);
void bulktightbindinggraphene(std::string_view folder);

// The two pi bands of graphene at (kx, ky) for the method and the 7
// parameters (E2p gamma0 s0 gamma1 s1 gamma2 s2) of the numerical controls,
// E1 first (rescaled as "tight-binding-calculate-parameter" asks).
std::array<double, 2> graphene_bands(std::string_view method, const std::array<double, 7>& parameters,
                                     double kx, double ky);

} // namespace sq3::tightbinding
