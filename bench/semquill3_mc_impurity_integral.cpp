// The remote and background impurity integrals of the closed-form 2D
// mobility: one pass over 10^7 trapezoidal intervals (the GaAs well at
// 1e11 cm^-2: k_F = sqrt(2 pi N_s), Fang-Howard b and screening q_s of
// eps 12.9, m 0.067, spacer 10 nm), best of three.
// Usage: bench_semquill3_mc_impurity_integral [intervals]
#include "MonteCarlo/mobilitydeltadoped2deg.hpp"
#include "common/output.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <numbers>

int main(int argc, char** argv) {
    using clock = std::chrono::steady_clock;
    const long intervals = argc > 1 ? std::atol(argv[1]) : 10000000L;
    // SI constants for the screening parameters.
    const double e = 1.602176634e-19, m0 = 9.1093837015e-31, hbar = 1.054571817e-34, eps0 = 8.8541878128e-12;
    const double eps = 12.9, m = 0.067, n_s = 1e15;
    const double k_f = std::sqrt(2.0 * std::numbers::pi * n_s);
    const double b = std::cbrt(12.0 * m0 * e * e / (hbar * hbar * eps0)) * std::cbrt(0.34375 * n_s * m / eps);
    const double q_s = e * e * m0 / (2.0 * std::numbers::pi * hbar * hbar * eps0) * m / eps;

    double best = 1e300;
    sq3::mobilitydeltadoped2deg::impurity_integrals r;
    for (int run = 0; run < 3; ++run) {
        const auto t0 = clock::now();
        r = sq3::mobilitydeltadoped2deg::impurity_integrals_2d(k_f, b, q_s, 10e-9, intervals);
        best = std::min(best, std::chrono::duration<double>(clock::now() - t0).count());
    }
    sq3::out::print({"impurity integrals over", static_cast<int>(intervals), "intervals"});
    sq3::out::write("(1x,A,F10.4,A)", {"one pass (best of 3):   ", best, " s"});
    sq3::out::write("(1x,A,ES16.8,A,ES16.8)", {"remote [1/m] ", r.remote, "  background ", r.background});
    return 0;
}
