// The contact block reduction at one energy: the Green's function of the
// closed device on the contact space from its eigenstates, the lead
// self-energies, the open device's Green's function by the Dyson equation,
// and from it the transmission between the leads and the local density of
// states (LDOS) injected by each lead.
//
// Vocabulary. The contact ("reduced") space has n = dim_mat entries: the lead
// modes, lead by lead in lead order, within a lead mode 1 .. num_modes_used.
// G0(i, j) = sum over the used eigenstates m of psi_m(i) psi_m(j) / (E - eps_m)
// with psi_m the eigenvector on the contact space (psih0_v); Sigma is diagonal,
// gamma = -2 Im Sigma. G = (I - G0 Sigma)^-1 G0 is the open device's retarded
// Green's function on the contact space.
//
// Index base and units. Matrices are column-major and count from 1. Energies,
// t and Sigma in eV, Green's functions in 1/eV, dx in Angstrom, k in
// 1/Angstrom.
//
// Threads. Nothing here writes module data: every routine reads the CBR
// modules and writes its arguments and the workspace it is given, so energies
// may run concurrently, each with a workspace of its own.
#pragma once

#include "numerical_library/farray.hpp"

#include <complex>
#include <span>
#include <string_view>
#include <vector>

namespace sq3::mod_cbr_core {

using cplx = std::complex<double>;

// The arrays of one energy point, kept over the points of a loop so that no
// point allocates: an array is reshaped only when its extents change.
struct core_work {
    array2<double> g0, beta, h;                // n x n, Nev x n, ng x n
    array2<cplx> g0c, sigma, a_c, inverse, gr; // n x n
    array2<double> inverse_parts, hg;          // n x 2n, ng x 2n: real and imaginary parts side by side
    array2<cplx> gfull;                        // ng x n
    array1<double> gamma;                      // n
    array2<cplx> k_vecm;                       // lead x mode
    std::vector<int> pivots;                   // n
    std::vector<double> measure;               // ng: the device's state measure, once per call
};

// The self-energy of one lead mode: "dir" -t exp(i k dx), "neu" t (1 - exp(i k dx)).
cplx get_sigma_from_kvec(cplx k, double dx, double t, std::string_view boundary);
double get_gamma_from_selfenergy(cplx sigma);
// The five lines of an energy equal to used eigenvalue m (eps), then the stop.
[[noreturn]] void division_by_zero(std::string_view routine, int m, double eps, double energy);
// Sigma (n x n, diagonal) and gamma (n) of CBR equation isg from the wave
// numbers k_vecm (lead, mode): every lead with its own spacing, its hopping
// energy from its mass and "neu". firstl prints each lead's parameters.
void getselfenergygetbroadening(int isg, const array2<cplx>& k_vecm, bool firstl, array2<cplx>& sigma,
                                array1<double>& gamma);
// The same for the built-in example device: every lead with the device's
// spacing and boundary kind, in units of the hopping energy (t = 1).
void getselfenergygetbroadening2(int isg, const array2<cplx>& k_vecm, array2<cplx>& sigma,
                                 array1<double>& gamma);
// The same for the double-gate device: a spacing of 2.5 Angstrom, the
// hopping energy of each mode its coupling to the device (leads::couplingm)
// and "neu", which is also left in cbr_boundaryconditionc.
void getselfenergygetbroadening3(int isg, const array2<cplx>& k_vecm, array2<cplx>& sigma,
                                 array1<double>& gamma);

// G0 (n x n) of CBR equation isg at the energy from its eigenvalues; an energy
// equal to a used eigenvalue stops the run.
void get_g0_reducedm(int isg, double energy, int n, std::span<const double> eigenvalues, array2<double>& g0);
// g0(i, j) += factor psi(i) psi(j), i, j = 1 .. n.
void get_g0_reducedm_for_num_ev(int n, double factor, std::span<const double> psi, array2<double>& g0);
// beta(m, c) = psi_m(c) / (E - eps_m), m = 1 .. Nev (Nev x n).
void get_beta_matm(int isg, double energy, std::span<const double> eigenvalues, array2<double>& beta);

// ainv = a^-1 by LU (a is overwritten by its factors); failed 1 (after the
// LAPACK status is printed) when a is singular, else 0.
void getinverseofmatrix(int n, array2<cplx>& a, array2<cplx>& ainv, int& failed);
void getinverseofmatrix(int n, array2<cplx>& a, array2<cplx>& ainv, int& failed, std::vector<int>& pivots);
// inverse = (I - x y)^-1 for 'A', (I - y x)^-1 for 'B'; a failed inversion stops.
void setupreducedandinvertmatrix(char aorb_c, int n, const array2<cplx>& x, const array2<cplx>& y,
                                 array2<cplx>& inverse);
// gr = (I - g0 sigma)^-1 g0.
void get_grreduced_from_dyson(int n, const array2<cplx>& g0, const array2<cplx>& sigma, array2<cplx>& gr);
void get_grreduced_from_dyson(int n, const array2<cplx>& g0, const array2<cplx>& sigma, array2<cplx>& gr,
                              core_work& w);
// gfull (ng x n) = H (I - sigma g0)^-1 with H = psi beta, psi the first Nev
// device eigenvectors (ng x Nev, leading dimension ng).
void get_gr_full(int n, int ng, int nev, const double* psi, const array2<cplx>& g0, const array2<cplx>& sigma,
                 const array2<double>& beta, array2<cplx>& gfull, core_work& w);
// The same from H given (ng x n, leading dimension ng), left as the real
// and imaginary parts of gfull side by side in w.hg (ng x 2n).
void get_gr_full_parts(int n, int ng, const double* h, const array2<cplx>& g0, const array2<cplx>& sigma,
                       core_work& w);

// t (num_leads x num_leads, zeroed first): with reflections 0 the pairs
// i < j, otherwise every pair and the reflection of each lead on the diagonal.
void cbr_core_transmission(int isg, int n, const array2<double>& g0, const array2<cplx>& sigma,
                           const array1<double>& gamma, int reflections, array2<double>& t);
void cbr_core_transmission(int isg, int n, const array2<double>& g0, const array2<cplx>& sigma,
                           const array1<double>& gamma, int reflections, array2<double>& t, core_work& w);
void get_transmisson_from_gr(int isg, const array2<cplx>& gr, const array1<double>& gamma, int reflections,
                             array2<double>& t);
// LDOS (ng x num_leads) per box volume, scaled to 1/(eV Angstrom^d), and the
// DOS (num_leads) injected by each lead.
void cbr_core_ldos(int isg, int n, double energy, const array2<double>& g0, const array2<cplx>& sigma,
                   const array1<double>& gamma, array2<double>& localdosm, std::span<double> dosv,
                   core_work& w);
// localdosm(g, L) = sum over the modes c of lead L of gamma_c |gfull(g, c)|^2 / 2 pi, dosv its sum over g.
void calculate_ldos(int isg, int ng, const array2<cplx>& gfull, const array1<double>& gamma,
                    array2<double>& localdosm, std::span<double> dosv);
// The same from gfull's real and imaginary parts side by side (ng x 2n, as
// get_gr_full_parts leaves them).
void calculate_ldos_parts(int isg, int ng, int n, const array2<double>& parts, const array1<double>& gamma,
                          array2<double>& localdosm, std::span<double> dosv);

// Everything at one energy: the transmission of the pairs i < j and, with
// localdosm given and the DOS switched on, the LDOS and DOS of every lead.
void cbr_core(int isg, double energy, bool firstl, array2<double>& transmission, array2<double>* localdosm,
              std::span<double> dosv, core_work& w);

} // namespace sq3::mod_cbr_core
