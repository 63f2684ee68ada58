// The conduction bands of every material before and after strain splitting.
// Strain can lift the degeneracy of equivalent valleys (the X or L minima of a
// cubic crystal); a new band collects the minima of one bulk band that share
// their strained energy at every material grid point of the material, and
// the code downstream treats each new band as a band of its own.
//
// gen_new_band_struc builds both views once per outer sweep step, after the
// strain and before the band edges, and prints them.
#pragma once

#include "strain/strain_tensor_access.hpp"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace sq3::mod_new_band_struc {

struct old_minima {
    int new_band_no = 0; // the new band the minimum belongs to
    int new_min_no = 0;  // its position among that band's minima
};
struct type_old_band {
    int num_minima = 0;
    std::vector<old_minima> minima;
    int num_new_bands = 0;
    std::vector<int> new_bands; // consecutive, ascending
    int spin_degeneracy = 0;    // band degeneracy / number of minima
};
struct old_band_struc {
    int num_old_bands = 0;
    std::vector<type_old_band> old_band;
};
struct old_material_band_struc {
    std::vector<old_band_struc> material; // element m - 1: material m
};

struct new_minima {
    int old_band_no = 0;
    int old_min_no = 0;
    int spin_degeneracy = 0;
};
struct type_new_band {
    int num_minima = 0;
    std::vector<new_minima> minima;
    double energy = 0; // eV, with the ordering offset; filled only per point
};
struct new_band_struc {
    int num_new_bands = 0;
    std::vector<type_new_band> new_band;
};
struct new_material_band_struc {
    std::vector<new_band_struc> material;
};

extern std::unique_ptr<old_material_band_struc> old_mat_band_struc;
extern std::unique_ptr<new_material_band_struc> new_mat_band_struc;

void gen_new_band_struc();
void gen_band_struc();
// The grouping of the minima of the material at point i by their strained energies there.
void cb_new_bands(int i, new_band_struc& new_struc, old_band_struc& old_struc);
// The common refinement of two groupings of one material.
old_band_struc check_consistency(const old_band_struc& struc1, const old_band_struc& struc2);

// Helpers of the grouping module without a caller in the system.
int get_max_array(const std::vector<double>& v); // first largest, 1-based; 1 when empty
std::vector<int> energy_sort(const std::vector<double>& v);
// The grouping's report of a band number outside the material's bands:
// prints its line and stops the run.
[[noreturn]] void cb_new_bands_error();

// The strain-independent data of a material's valleys at alloy content x,
// shared by the grouping and by the strained energies: per bulk band b
// (index b - 1) its energy (eV), absolute and uniaxial deformation
// potentials, spin degeneracy and first valley index; per valley its unit
// direction in crystal axes (zero for a zero k-vector).
struct material_valleys {
    int material = 0;
    double x = 0, temperature = 0;
    bool wurtzite = false;
    int bands = 0;
    std::vector<double> energy, a, xi;
    std::vector<int> minima, first, spin_degeneracy;
    std::vector<std::array<double, 3>> direction;
};
// The cached valleys of material m at x (recomputed when x or the lattice
// temperature changed). `routine` names the caller in the wurtzite stops.
const material_valleys& valleys_of(int m, double x, const char* routine);
// The strained energy of valley v (0-based over all valleys) of bulk band b (1-based).
double valley_energy(const material_valleys& mv, int b, int v, const strain_access::tensor& eps);
// The wurtzite conditions on the deformation potentials (a1 = a2, no
// uniaxial potential); `routine` names the caller in the stop.
void check_wurtzite_valleys(const material_valleys& mv, const char* routine);
// Alloy content x at material grid point i of material m (0 without a profile).
double alloy_at_point(int i, int m);

void reset();

} // namespace sq3::mod_new_band_struc
