// The scattering rates of the 40 subbands of the two-dimensional gas (band
// slots 7-46) that the table generator adds to its cumulative table besides
// the bulk rates: interface roughness and ionized impurities within each
// subband, screened by the subband's own charge distribution and integrated
// over 100 scattering angles, with the k.p density of states (ifullband 1)
// or the band mass (ifullband 0).
//
// Units: energies in eV, positions and weights in m, wave vectors of the
// angle sums in 1/m, rates in 1/fs.
#pragma once

#include "MonteCarlo/bulk_scattering_rates.hpp"

#include <span>
#include <vector>

namespace sq3::montecarlotablessilicon {

inline constexpr int num_subbands = num_bands_max - num_bulk_bands; // 40

// The points of the quantum region as the subband rates see them, counted
// from 1: position z [m] (ascending), weighted density w rho of each
// subband (rho normalised to sum w rho = 1; all zero for a subband without
// envelope) and the weighted impurity density w N_I [1/m^2].
struct hole_region {
    int n_z = 0;
    std::vector<double> z;
    array2<double> weighted_density; // (n_z, 40), column s - 6 for slot s
    std::vector<double> weighted_impurity;
};

// Everything the rate columns read beyond the bulk data: LO phonon
// deformation potentials, the subband dispersion switch, densities of
// states, form factors and the quantum region.
struct subband_rate_data : bulk_rate_data {
    array2<double> lo_deformation_potentialm{{num_bands_max, num_bands_max}}; // [eV/m]
    int ifullband = 0;      // 1 k.p density of states, 0 parabolic subbands
    int dos_points = 0;     // points of the density-of-states grid
    array2<double> dos_m;   // (200, dos_points) per subband
    array2<double> sgdos_m; // (2, dos_points); (1, 2) is the grid step [eV]
    array2<double> form_factorm{{mod_montecarlo::max_subbands, mod_montecarlo::max_subbands}};
    double sheet_density = 0.0;     // [1/m^2]
    double depletion_density = 0.0; // background impurity density, as handed over
    hole_region region;
};

// The step of the density-of-states grid; a zero step stops the run.
double dos_step(const subband_rate_data& d);

// The density-of-states point of an energy [eV] on a grid of the given
// step: integer part of energy / step plus 1, kept within 1 .. dos_points - 1.
int dos_index(double energy, double step, int dos_points);

// F(q) = sum_a f_a S_a and I(q) = sum_p g_p S_p^2 of the overlap sums
// S_a = sum_b f_b e(q |z_a - z_b|), e(x) = exp(-x), held at exp(-300) for x
// above 300, over the points of the quantum region: f the weighted density
// of a subband, g the weighted impurity density.
struct overlap_values {
    double form_factor = 0.0;
    double impurity = 0.0;
};

// The overlap sums of one in-plane wave vector q [1/m] in O(n_z): a
// two-sided recursion over neighbouring points, windowed at x = 300 where
// the region is wider than that.
class overlap_sums {
  public:
    explicit overlap_sums(std::span<const double> z);
    overlap_values evaluate(double q, std::span<const double> f, std::span<const double> g);

  private:
    void windowed(double q, std::span<const double> f);
    std::vector<double> z_, gap_factor_, prefix_, left_, right_, s_;
    std::vector<int> lo_, hi_;
};

// The overlap values of every subband with an envelope, every bin above
// the final-energy threshold and every angle step of the angle sums (steps
// n and 100 - n share their wave vector, step 100 is q = 0); zero elsewhere.
class overlap_table {
  public:
    overlap_table(const subband_rate_data& d, const silicon_tables& t);
    overlap_values at(int slot, int bin, int angle_step) const;

  private:
    array3<double> form_factor_, impurity_; // (51, 250, 40)
};

// Interface roughness within every subband: column first + 1 from column
// first; first the running column count, which it advances by one.
void totscattprobsurfroughvb2d(int& inum_scattering_mechanism, const subband_rate_data& d,
                               const overlap_table& overlaps, silicon_tables& t);

// Ionized impurities of the quantum region within every subband, screened
// by the sheet density: column first + 1 from column first; advances the
// count by one.
void totscattprobionizedimpvb2d(int& inum_scattering_mechanism, const subband_rate_data& d,
                                const overlap_table& overlaps, silicon_tables& t);

} // namespace sq3::montecarlotablessilicon
