// Per-layer parameters of the sp3s*d5 model of a superlattice under the
// biaxial strain that the common lateral lattice constant imposes: on-site
// energies and spin-orbit constants of each plane, the 21 two-centre
// couplings and their distance exponents of each bond, the vertical
// geometry and band edges; and the potential spread over the layers.
//
// Layer L is atomic plane L of the stack (odd: cation, even: anion); the
// stack is periodic, next(N) = 1 and prev(1) = N. A bond quantity of layer L
// belongs to the bond from plane L to plane next(L). Per-layer values are
// indexed from 1 through at1. Angstrom, eV, kV/cm.
#pragma once

#include "numerical_library/farray.hpp"

#include <array>
#include <vector>

namespace sq3::lattice_mod {
// Strain shift factors of the d levels dxy, dyz, dzx, dx2y2, dz2r2.
inline constexpr std::array<double, 5> dshftv = {2.0, -1.0, -1.0, 0.0, 0.0};
} // namespace sq3::lattice_mod

namespace sq3::layer_couplings {

// The couplings in the order the input writer writes them: orbital on
// layer L, orbital on next(L), bond letter ("se" is s*).
enum coupling : int {
    sssv = 1,
    spsv,
    pssv,
    ppsv,
    pppv,
    sesesv,
    sessv,
    ssesv,
    sepsv,
    psesv,
    sdsv,
    dssv,
    pdsv,
    dpsv,
    pdpv,
    dppv,
    sedsv,
    dsesv,
    ddsv,
    ddpv,
    dddv
};
inline constexpr int nr_couplings = 21;

extern std::vector<double> eps_sv, eps_pv, eps_sev; // on-site s, p, s*
extern farray<double, 2> eps_dm;                    // (k, L): d levels in the order of dshftv
extern std::vector<double> so_pv, so_dv;            // on-site spin-orbit constants of p and d
extern std::vector<double> davv;                    // hydrostatic deformation potential of the bond
extern farray<double, 2> couplings;                 // (coupling, L)
extern farray<double, 2> eta_couplings;             // (coupling, L): distance exponents

void reset();

} // namespace sq3::layer_couplings

namespace sq3::mod_layerparams {

struct layer_geometry {
    std::vector<double> vlat; // vertical lattice constant of the bond; planes are vlat/4 apart
    std::vector<double> a_eq; // equilibrium lattice constant of the bond
    double height = 0.0;      // period, sum of vlat / 4
    std::vector<double> nel;  // valence electrons of the plane
    std::vector<double> etop; // valence-band top of the bond
    std::vector<double> ecg;  // conduction-band edge at Gamma of the bond
    farray<double, 3> bondv;  // (L, neighbour 1..4, x y z): bond vectors from cation to anion
};

// Fills layer_couplings and the cation-anion elements of tb_params::a_vertm
// from tb_params and lattice_mod, prints the strain of each layer and
// returns the geometry. model 2: elastic vertical lattice constant; other
// values: the average of a_vertm. Every call fills the tables anew.
layer_geometry layerparams(int nr_layers, int model);

struct potential_profile {
    std::vector<double> pot;   // potential energy of each layer (eV)
    std::vector<double> field; // electric field at each layer (kV/cm)
    double fieldc = 0.0;       // field reported for the structure (kV/cm)
};

// Spreads the potential energies of the nodes of general_input linearly in z
// over the layers. Nodes that do not start at layer 1 or end at the last
// layer stop the run.
potential_profile potential(int nr_layers, const std::vector<double>& vlat, double height);

} // namespace sq3::mod_layerparams
