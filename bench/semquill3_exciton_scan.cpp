// The variational scan of the quantum-well exciton at the default in-plane
// resolution (1e-5: 100 000 integration points per pair distance) on a
// cluster of 501 points 0.1 nm apart: a 10 nm well in the middle whose
// envelopes are cos^2 inside and decay exponentially outside, GaAs values
// (eps 12.9, m_e 0.067, m_hh 0.3497). The scan starts at a*/2, steps a*/98
// and stops at the first rise, as the program does. Prints the pair count,
// the number of distance groups, the scan time and the minimum.
// Usage: bench_semquill3_exciton_scan
#include "input_parser/constants_and_scaling.hpp"
#include "optics/exciton.hpp"

#include <chrono>
#include <cmath>
#include <iostream>
#include <vector>

int main() {
    namespace pc = sq3::mod_physical_constants;
    namespace ex = sq3::exciton;
    pc::electron_charge = 1.602176634e-19;
    pc::electron_mass = 9.1093837015e-31;
    pc::reduced_planck_constant = 6.62607015e-34 / 6.283185307179586;
    pc::vacuum_permeability = 8.8541878128e-12;
    pc::bohr_radius = 5.29177210903e-11;
    pc::hydrogen_ionization_energy_ev = 13.605693122994;

    const int n = 501;
    const double h = 1e-10;
    std::vector<double> z(n), box(n), we(n), wh(n);
    const auto envelope = [](double x, double kappa) { // x from the well centre, m
        const double half = 5e-9, k = 3.141592653589793 / (2 * half) * 0.8;
        if (std::abs(x) <= half) return std::pow(std::cos(k * x), 2);
        return std::pow(std::cos(k * half), 2) * std::exp(-2 * kappa * (std::abs(x) - half));
    };
    for (int i = 0; i < n; ++i) {
        z[i] = i * h;
        box[i] = i == 0 || i == n - 1 ? h / 2 : h;
        we[i] = envelope(z[i] - 25e-9, 0.6e9);
        wh[i] = envelope(z[i] - 25e-9, 1.5e9);
    }
    for (auto* w : {&we, &wh}) {
        double s = 0;
        for (int i = 0; i < n; ++i)
            s += (*w)[i] * box[i];
        for (double& v : *w)
            v /= s;
    }
    const double mu1 = 0.067 * 0.3497 / (0.067 + 0.3497);
    const std::array<double, 3> eps{12.9, 12.9, 12.9}, mu{mu1, mu1, mu1};
    const auto bulk = ex::calculatebulkexcitonzincblende(eps, mu);

    const auto t0 = std::chrono::steady_clock::now();
    const auto pairs = ex::group_orrin_pairs(z, box, we, wh);
    double lambda = bulk.radius[0] / 2, previous = 0, previous_lambda = 0;
    const double step = bulk.radius[0] / 98;
    int evaluations = 0;
    for (; evaluations < 250; ++evaluations) {
        const double e = ex::orrin_energy(pairs, lambda, mu, eps, 1e-5);
        if (e > previous && e < 0) break;
        previous = e;
        previous_lambda = lambda;
        lambda += step;
    }
    ++evaluations;
    const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::cout << "points " << n << ", pairs " << n * n << ", distance groups " << pairs.distance.size()
              << '\n'
              << "lambda values " << evaluations << ", scan " << t << " s (" << t / evaluations
              << " s per lambda)\n"
              << "minimum " << previous * 1e3 << " meV at " << previous_lambda * 1e9 << " nm, bulk "
              << bulk.energy * 1e3 << " meV\n";
}
