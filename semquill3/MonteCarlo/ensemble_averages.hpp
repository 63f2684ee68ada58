// The ensemble averages of the Monte Carlo mobility calculation: the sums one
// averaging step adds (weights, weighted energies and velocities per group
// of bands, the spread of the positions), and the five result files that
// get one line per field value. Velocities in 1e4 m/s, fields in V/m.
#pragma once

#include "MonteCarlo/carrier_ensemble.hpp"

#include <array>
#include <string_view>

namespace sq3::mod_outputmc {

// The four sums of one group of carriers.
struct group_sums {
    double weight = 0.0, energy = 0.0, velocity_x = 0.0, velocity_y = 0.0;
    void add(double w, double e, double vx, double vy) {
        weight += w;
        energy += w * e;
        velocity_x += w * vx;
        velocity_y += w * vy;
    }
};

inline constexpr int max_subbands = 40;

// The sums of one field value.
struct averages {
    group_sums valleys;               // bands 1 to 3
    std::array<group_sums, 6> band{}; // bands 1 to 6 alone
    group_sums gas;                   // bands 4 and above (hole bands and subbands)
    std::array<group_sums, max_subbands> subband{};
    double diffusion_sum = 0.0; // sum of var_x / (2 t) [m^2/fs]
    int number_of_averages = 0;
};

// Every sum back to zero.
void initialize_average(averages& a);

// One sample of the current set at time step iter (timestep in fs,
// temperature in K); prints the diffusion convergence on every twentieth
// step.
void outputmc(const mod_carrier_ensemble::ensemble& s, const mod_carrier_ensemble::band_data& b, averages& a,
              int iter, double timestep, double temperature);

// Turns the sums into averages and appends one line to each of
// mobility10.dat, mobility11.dat, subband_energy.dat,
// subband_velocity_x.dat and subband_density.dat in the directory; the
// first line of a run creates the file. Without any sample the subband
// densities and the diffusion mobility are not a number.
void write_outputmc(averages& a, const std::array<double, 2>& field, double temperature, int nsub,
                    std::string_view directory);

} // namespace sq3::mod_outputmc
