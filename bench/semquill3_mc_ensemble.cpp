// The carrier ensemble of the Monte Carlo mobility calculation: 10^4 holes in
// one parabolic subband (1.15 m0) with acoustic phonon scattering only, at
// the constant subband rate of GaAs at 300 K (1.593751e12 1/s), driven by
// 1 kV/cm over 5000 steps of 2 fs (10 ps). Prints the time of the steps and
// the drift mobility of the last half against e / (1.15 m0 Gamma).
// Usage: bench_semquill3_mc_ensemble [carriers [steps]]
#include "MonteCarlo/carrier_ensemble.hpp"
#include "MonteCarlo/mod_random.hpp"
#include "MonteCarlo/transportpart.hpp"
#include "common/one_based.hpp"
#include "mc_ensemble_tables.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace ce = sq3::mod_carrier_ensemble;

int main(int argc, char** argv) {
    using clock = std::chrono::steady_clock;
    const int carriers = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int steps = argc > 2 ? std::atoi(argv[2]) : 5000;
    const double q = 1.602176634e-19, m0 = 9.1093837015e-31, hbar = 1.054571817e-34;
    const double gamma = 1.593751e-3, mass = 1.15, field = 1e5, dt = 2.0;

    sq3::mod_montecarlo::montecarlo_call c;
    sq3::montecarlotablessilicon::silicon_tables t;
    mc_test::allocate_ensemble_tables(c);
    mc_test::constant_subband_rate(c, t, gamma);
    t.numminstep = 5000;
    t.energy_minstep(7) = 0.0001;
    t.alpha(7) = 0.0;
    t.momentum_to_energy(7) = hbar * hbar * 1e16 / (2.0 * m0 * mass) / q;
    t.momentum_to_velocity(7) = -hbar * 1e8 / (m0 * mass) / 1e4;
    t.field_to_momentum = q / hbar * 1e-15 / 1e8;
    t.velocity_to_position = 1e-11 / 1e-9;
    const ce::band_data b{c, t};

    sq3::mod_random::inirand(161803398);
    ce::ensemble s(carriers);
    s.reset(s.melectron);
    double velocity = 0.0;
    int samples = 0;
    const auto start = clock::now();
    for (int step = 1; step <= steps; ++step) {
        sq3::mod_montecarlo::time_step(s, b, dt, {field, 0.0});
        if (step > steps / 2 && step % 10 == 0) {
            for (int i = 1; i <= carriers; ++i)
                velocity += t.momentum_to_velocity(7) * sq3::at1(s.main.kx, i);
            ++samples;
        }
    }
    const double seconds = std::chrono::duration<double>(clock::now() - start).count();
    const double mobility = velocity / samples / carriers / field * 1e8;
    const double drude = q / (mass * m0 * gamma * 1e15) * 1e4;
    std::printf("carriers %d, steps %d of %.1f fs: %.3f s (%.1f ns per carrier and step)\n", carriers, steps,
                dt, seconds, seconds / carriers / steps * 1e9);
    std::printf("drift mobility %.2f cm^2/Vs, e/(m Gamma) %.2f cm^2/Vs\n", mobility, drude);
}
