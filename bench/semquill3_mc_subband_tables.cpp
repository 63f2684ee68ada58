// The rate columns of the Monte Carlo scattering table with every mechanism
// on, the k.p density of states (ifullband 1) and a quantum region of n_z
// points with all spacings different (0.08 .. 0.12 nm, so that no factor of
// the overlap recursion repeats): 40 subbands with sine envelopes of 1 to 40
// half waves, impurities over the whole region. Prints the time of the full
// table (best of 3) and of the interface roughness and subband impurity
// columns alone, which hold the overlap sums over the points.
// Usage: bench_semquill3_mc_subband_tables [n_z]
#include "MonteCarlo/control_montecarlo.hpp"
#include "MonteCarlo/rate_columns.hpp"
#include "common/output.hpp"
#include "input_parser/constants_and_scaling.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <string>
#include <unistd.h>

namespace ts = sq3::montecarlotablessilicon;
namespace pc = sq3::mod_physical_constants;
namespace sc = sq3::mod_input_scaling;
namespace cm = sq3::control_montecarlo;

// Fills the table t and its input d by hand, times the scattering-rate code on them and prints two
// timings and two sample rates. The constants go into namespace globals first, then the band and
// material data into t and d, then the quantum region into d.region, all before the timed loop.
// Each pass calls rate_columns for the whole table, then builds an overlap_table and calls the
// roughness and impurity routines again on the same d and t.
int main(int argc, char** argv) {
    using clock = std::chrono::steady_clock;
    const int n_z = argc > 1 ? std::atoi(argv[1]) : 500;
    const double q = 1.602176634e-19, m0 = 9.1093837015e-31, hbar = 1.054571817e-34;
    pc::electron_charge = -q;
    pc::electron_mass = m0;
    pc::reduced_planck_constant = hbar;
    pc::boltzmann_constant = 1.380649e-23;
    pc::vacuum_permeability = 8.8541878128e-12;
    sc::e0 = q;
    sc::n3d0 = 1e24;
    // The process id in the name keeps benchmarks that run at the same time apart, since each
    // deletes its directory at the end.
    const auto dir =
        std::filesystem::temp_directory_path() / ("sq3_bench_mc_tables_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    cm::mcdirectoryc = dir.string() + "/";

    ts::silicon_tables t;
    ts::subband_rate_data d;
    for (int i = 1; i <= ts::num_bands_max; ++i) {
        t.energy_min(i) = 0.0;
        t.energy_max(i) = 0.5;
        t.massesv(i) = i <= 6 ? 0.1 * i : 1.15;
        t.alpha(i) = i <= 6 ? 0.1 * i : 0.001;
        t.reciprocal_lattice(i) = 111.0;
        // Energy in eV for a wave number of 1e8 per metre, whose square is the 1e16: a mass of
        // 1.15 gives about 3.3e-4 eV.
        t.momentum_to_energy(i) = hbar * hbar * 1e16 / (2.0 * m0 * t.massesv(i)) / q;
        t.band_edge_energyv(i) = i <= 6 ? 0.0 : 0.005 * (i - 7);
    }
    ts::energy_grid(t);
    // Edge of j minus edge of i, so swapping the indices flips the sign: (7, 9) holds 0.01 and (9,
    // 7) holds -0.01.
    for (int i = 1; i <= ts::num_bands_max; ++i)
        for (int j = 1; j <= ts::num_bands_max; ++j)
            t.valley_separation(i, j) = t.band_edge_energyv(j) - t.band_edge_energyv(i);
    t.lo_phonon_energy.fill(0.03536);
    t.en_po = 0.03536;
    t.epsilon_static = 12.9;
    d.temperature = 300.0;
    d.mass_density = 5317.0;
    d.sound_velocity = 5240.0;
    d.epsilon_po = 1.0 / (1.0 / 10.89 - 1.0 / 12.9);
    d.n_po = 0.3;
    d.rhoimp = 0.1;
    d.polar_couplingm.fill(1.0);
    d.acoustic_deformation_potentialm.fill(7.0);
    d.lo_deformation_potentialm.fill(9.5e10);
    d.final_valley_numberm.fill(1.0);
    d.form_factorm.fill(1e8);
    d.ifullband = 1;
    d.dos_points = 601;
    d.sgdos_m.allocate({2, d.dos_points});
    // The same density at every energy, m / (pi hbar^2) for a mass of 1.15, in scaled units.
    d.dos_m.allocate({200, d.dos_points}, 1.15 * m0 / (std::numbers::pi * hbar * hbar * 2.11679e37));
    for (int n = 1; n <= d.dos_points; ++n)
        d.sgdos_m(1, n) = 0.002 * (n - 1);
    d.sheet_density = 1e16;
    d.depletion_density = 1e10;

    auto& r = d.region;
    r.n_z = n_z;
    r.z.assign(static_cast<std::size_t>(n_z), 0.0);
    r.weighted_impurity.assign(static_cast<std::size_t>(n_z), 0.0);
    r.weighted_density.allocate({n_z, ts::num_subbands});
    double z = 0.0;
    for (int a = 1; a <= n_z; ++a) {
        // The fractional part stays in [0, 1), which bounds w: a = 1 gives 0.618 and a spacing of
        // about 0.105 nm.
        const double golden = std::fmod(a * 0.6180339887498949, 1.0);
        const double w = (0.08 + 0.04 * golden) * 1e-9;
        sq3::at1(r.z, a) = z;
        sq3::at1(r.weighted_impurity, a) = w * 1e23;
        z += w;
    }
    for (int s = 1; s <= ts::num_subbands; ++s) {
        double norm = 0.0;
        for (int a = 1; a <= n_z; ++a) {
            // Dividing by n_z + 1 puts the end nodes of the sine just outside the points, at a = 0
            // and a = n_z + 1. The squares are then scaled so that each subband's weights sum to 1
            // over the points.
            const double x = std::sin(std::numbers::pi * s * a / (n_z + 1));
            r.weighted_density(a, s) = x * x;
            norm += x * x;
        }
        for (int a = 1; a <= n_z; ++a)
            r.weighted_density(a, s) /= norm;
    }

    double best = 1e300, best_2d = 1e300;
    for (int run = 0; run < 3; ++run) {
        sq3::out::capture quiet;
        cm::surfaceroughnessscatteringl = cm::ionizedimpurityscatteringl = true;
        const auto t0 = clock::now();
        ts::rate_columns(d, t);
        best = std::min(best, std::chrono::duration<double>(clock::now() - t0).count());
        int inum = 121;
        const auto t1 = clock::now();
        // Built after the clock starts, so the second figure includes the cost of the overlap
        // table.
        const ts::overlap_table overlaps(d, t);
        ts::totscattprobsurfroughvb2d(inum, d, overlaps, t);
        ts::totscattprobionizedimpvb2d(inum, d, overlaps, t);
        best_2d = std::min(best_2d, std::chrono::duration<double>(clock::now() - t1).count());
    }
    std::filesystem::remove_all(dir);
    sq3::out::print({"rate columns of 46 slots x 250 bins, subband region of", n_z, "points"});
    sq3::out::write("(1x,A,F10.4,A)", {"full table (best of 3):          ", best, " s"});
    sq3::out::write("(1x,A,F10.4,A)", {"roughness + impurity (best of 3):", best_2d, " s"});
    // The label gives the slot first and the bin second, while the accessor takes the bin first.
    sq3::out::write("(1x,A,ES16.8,A,ES16.8)", {"total (7, 1) [1/fs] ", t.total_probability(1, 7),
                                               "  (46, 250) ", t.total_probability(250, 46)});
    return 0;
}
