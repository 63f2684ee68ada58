// The bulk k.p Hamiltonians of zincblende and wurtzite crystals as operator tables
// (physics/operator_forms.hpp): per material parameter p and term t one fixed coefficient matrix over the
// bands, so that the Hamiltonian of a cell is the sum over p and t of table(p, t, i, j) times the cell's
// value of p times the wave-vector structure of t. The values of the parameters per cell lie apart, in the
// parameter grid; one table serves every material of a region, and the ordering of wave vector and parameter
// in each term (Burt-Foreman, the parameter between the two factors) fixes the operator at interfaces.
//
// Bands, in crystal axes (z the c axis of wurtzite), spin along crystal z:
//   8 bands: S up, S down, X up, Y up, Z up, X down, Y down, Z down; 6 bands: the last six; 2 bands: S, X.
// Parameters, zincblende: 1 Ev (average valence edge), 2 m0 (hbar^2 / 2 m0), 3 L, 4 M, 5 N+, 6 N-, 7 Delta,
//   8 Ec, 9 S, 10 P, 11 B; strain 12..20 (l exx, l eyy, l ezz, m exx, m eyy, m ezz, n exy, n exz, n eyz),
//   21 conduction-band strain, 22 Zeeman energy, 23 g-factor correction, 24 spurious measure.
// Parameters, wurtzite: 1 Ev, 2 m0, 3 L1, 4 L2, 5 M1, 6 M2, 7 M3, 8 N1, 9 N2, 10 Delta1, 11 Delta2, 12
// Delta3,
//   13 Ec, 14 S1, 15 S2, 16 P1, 17 P2, 18 B1, 19 B2, 20 B3; strain 21..31 (l1 exx, l1 eyy, l2 ezz, m1 exx,
//   m3 exx, m1 eyy, m3 eyy, m2 ezz, n1 exy, n2 exz, n2 eyz), 32 conduction-band strain, 33 Zeeman energy.
// The 2-band model takes the zincblende numbers 1 Ev, 3 L, 8 Ec, 9 S, 10 P. Energies eV, second-order
// parameters eV nm^2 (hbar^2 / 2 m0 included), Kane parameters eV nm.
#pragma once

#include <array>

#include "numerics/array.hpp"
#include "numerics/scalar.hpp"

namespace semquill {

namespace kp {
// Zincblende parameters.
inline constexpr int Ev = 1, m0 = 2, L = 3, M = 4, NP = 5, NM = 6, Delta = 7, Ec = 8, S = 9, P = 10, B = 11;
inline constexpr int StrainZb = 12, StrainCbZb = 21, ZeemanZb = 22, GFactorZb = 23, Spurious = 24;
// Wurtzite parameters beyond Ev and m0.
inline constexpr int L1 = 3, L2 = 4, M1 = 5, M2 = 6, M3 = 7, N1 = 8, N2 = 9, Delta1 = 10, Delta2 = 11,
                     Delta3 = 12, EcWz = 13, S1 = 14, S2 = 15, P1 = 16, P2 = 17, B1 = 18, B2 = 19, B3 = 20;
inline constexpr int StrainWz = 21, StrainCbWz = 32, ZeemanWz = 33;
} // namespace kp

// The entries of the 6- or 8-band Hamiltonian (valence bands, and for 8 bands the conduction band and its
// couplings) added into table, which holds (1..nParam, 1..16, 1..nBand, 1..nBand).
void addKpHamiltonian(Array<complex8>& table, bool zincblende, int nBand);
// The 2-band model: S with Ec and S on term 1-1, X with Ev and L, coupled by P along direction 1.
void addTwoBandHamiltonian(Array<complex8>& table);
// The deformation-potential entries (term 1, both spins) of parameters 12..21 (zincblende) or 21..32.
void addStrainEntries(Array<complex8>& table, bool zincblende, int nBand);
// The antisymmetric M entries of the zincblende velocity operator: the X-Y element becomes
// kx (N+ - M) ky + ky (N- + M) kx, and likewise X-Z and Y-Z.
void addAntisymmetricM(Array<complex8>& table, int nBand);
// Both terms of every mirror pair (3, 4), (8, 9), (15, 16), (6, 7), (11, 12), (13, 14) take their mean;
// the wurtzite Kane parameters P1 and P2 keep their one-sided first-order terms.
void symmetrizeTable(Array<complex8>& table, bool zincblende);
// out := the sum over K of e_K dH/dk_K, entry by entry; without the interband part the Kane and inversion
// parameters (zincblende 10, 11; wurtzite 16..20) are left out, without the envelope part all others.
// out has H's ranges and is overwritten.
void velocityTable(const Array<complex8>& H, const complex8 e[3], bool zincblende, bool interband,
                   bool envelope, Array<complex8>& out);
// The parameters of cell (i, j, k) that the k.p table reads: band edges, second (hbar^2 / 2 m0, or the
// velocity operator's A(1,1)), the k.p list of the material database (L, 0, M, 0, 0, N+, N-, S, 0, P, 0, B,
// 0, 0 for zincblende; L1, L2, M1, M2, M3, N1, N2, S1, S2, P1, P2, B1, B2, B3 for wurtzite) and the valence
// splittings (zincblende Delta is the second).
void placeKpParameters(Array<double>& grid, bool zincblende, int nBand, double Ev, double Ec, double second,
                       const std::array<double, 14>& list, const std::array<double, 3>& splittings, int i,
                       int j, int k);

} // namespace semquill
