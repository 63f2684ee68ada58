// The two energy grids of a pass of the NEGF set-up: the total-energy grid
// global_variables::e_mappingv (ne points) and the in-plane grid ez_mappingv
// (nez points), both between the band minimum min_pot and the upper energy
// of the pass (eV). Far from convergence (density_convergence > grid_limit,
// or poisson_counter < 5) a grid is built anew, as a power law or
// adaptively; nearer it is the previous grid shifted with the band minimum;
// at convergence the previous grid is kept. Each builder ends by sorting the
// grid, writing it to "mapping_E" or "mapping_Ez" + "_ind" + the bias index
// in the NEGF directory, and a line of plus signs.
#pragma once

#include <span>

namespace sq3::subroutines {

// What one pass hands to the grid builders.
struct grid_pass {
    int bias_step_index = 0;
    double voltage = 0.0;    // V
    double min_pot = 0.0;    // eV
    double max_energy = 0.0; // eV
    std::span<const double> old_e_mappingv, old_ez_mappingv;
};

// The power-law grid with exponent p: at voltage 0 one segment from
// min_pot + 1e-5 to max_energy; otherwise a lower segment of L points
// spanning the signed voltage and an upper one up to max_energy, with
// L = max(int(|voltage| / (max_energy - min_pot) n), n / 5) bounded to
// 2..n-2 so that both segments have two points (grids below 4 points use
// the single segment).
void power_law_grid(std::span<double> gridv, double min_pot, double max_energy, double p, double voltage);

// The point counts of n spot blocks on a grid of nez points from their
// relative weights (1..n of spot_weightingv, replaced by the counts): at
// least (nez / 2) / n each, the largest count corrected so that they sum to
// nez, equal shares when the correction would leave a negative count.
void spot_point_counts(std::span<double> spot_weightingv, int number_of_spots, int nez);

void total_energy_grid(const grid_pass& pass);
void inplane_energy_grid(const grid_pass& pass);

} // namespace sq3::subroutines
