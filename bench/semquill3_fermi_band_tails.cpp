// The Fermi-Dirac integrals as the densities of the 1D quantum well ask for
// them per node: the incomplete integrals of the band tails (orders 1/2 and
// -1/2, lower limits near 5.6 and 15.6 at 13.4 to 13.9 above the reduced
// energy, relerr 1e-6) and the complete ones by the rational approximation
// (character "4", reduced energies from -84 to 2.5), in the proportions of
// that run (one tail for thirteen complete integrals).
// Usage: bench_semquill3_fermi_band_tails [tails]   (default 200000)
#include "common/output.hpp"
#include "numerical_library/fermi_functions/fermi_functions.hpp"

#include <chrono>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
    namespace ff = sq3::fermi_functions;
    using clock = std::chrono::steady_clock;
    const long tails = argc > 1 ? std::atol(argv[1]) : 200000L;
    const long complete = 13 * tails;
    struct tail {
        double ord, x, b;
    };
    std::vector<tail> t(static_cast<std::size_t>(tails));
    for (long i = 0; i < tails; ++i) {
        const double u = static_cast<double>(i) / static_cast<double>(tails);
        const double b = i % 4 == 3 ? 15.6 + 0.04 * u : 5.5925 + 0.002 * u;
        t[static_cast<std::size_t>(i)] = {i % 4 == 1 ? -0.5 : 0.5, b - (13.37 + 0.54 * u), b};
    }
    std::vector<double> x(static_cast<std::size_t>(complete));
    for (long i = 0; i < complete; ++i)
        x[static_cast<std::size_t>(i)] =
            -84.0 + 86.5 * static_cast<double>(i) / static_cast<double>(complete);

    auto t0 = clock::now();
    double sum_tails = 0.0;
    for (const tail& v : t)
        sum_tails += ff::ferinc(v.ord, v.x, v.b, 1.0e-6).fd;
    const double s_tails = std::chrono::duration<double>(clock::now() - t0).count();
    t0 = clock::now();
    double sum_complete = 0.0;
    for (std::size_t i = 0; i < x.size(); ++i)
        sum_complete += i % 4 == 1 ? ff::fermi_min_1_2(x[i], "4", 1.0e-6) : ff::fermi1_2(x[i], "4", 1.0e-6);
    const double s_complete = std::chrono::duration<double>(clock::now() - t0).count();

    sq3::out::write("(1x,A,I9,A,F10.4,A,F10.2,A,ES24.16)",
                    {"tails:    ", tails, " calls ", s_tails, " s ",
                     1e9 * s_tails / static_cast<double>(tails), " ns/call  sum ", sum_tails});
    sq3::out::write("(1x,A,I9,A,F10.4,A,F10.2,A,ES24.16)",
                    {"complete: ", complete, " calls ", s_complete, " s ",
                     1e9 * s_complete / static_cast<double>(complete), " ns/call  sum ", sum_complete});
    return 0;
}
