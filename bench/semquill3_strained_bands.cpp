// Strained band structure over a line of unstrained GaAs material grid
// points (10^6 by default): times the valence-band edges of every point
// (vb_abs_energyv) and the strain-split conduction-band set-up
// (gen_new_band_struc), whose reports go to a discarded stream.
// Usage: bench_semquill3_strained_bands [points]
#include "common/output.hpp"
#include "common/stop.hpp"
#include "model_solid_theory/mod_new_band_struc.hpp"
#include "model_solid_theory/vb_abs_energy.hpp"

#include "sq3_one_material.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

int main(int argc, char** argv) {
    using clock = std::chrono::steady_clock;
    const int n = argc > 1 ? std::atoi(argv[1]) : 1000000;
    bench_support::enter_scratch_dir("bench_semquill3_strained_bands", {"db_keys.in", "database.in"});
    std::ostringstream log;
    sq3::out::set_stream(&log);
    try {
        bench_support::install_one_material("GaAs");
        bench_support::install_material_line(n);

        const auto t0 = clock::now();
        double sum = 0;
        std::array<double, 3> e{};
        for (int i = 1; i <= n; ++i) {
            sq3::vb_abs_energyv(e, i);
            sum += e[0];
        }
        const auto t1 = clock::now();
        sq3::mod_new_band_struc::gen_new_band_struc();
        const auto t2 = clock::now();
        sq3::out::set_stream(nullptr);
        const double a = std::chrono::duration<double>(t1 - t0).count();
        const double b = std::chrono::duration<double>(t2 - t1).count();
        std::printf("points                : %d\n", n);
        std::printf("vb_abs_energyv        : %.3f s (%.3f us per point), mean hh edge %.6f eV\n", a,
                    1e6 * a / n, sum / n);
        std::printf("gen_new_band_struc    : %.3f s (%.3f us per point)\n", b, 1e6 * b / n);
        std::printf("together              : %.3f s\n", a + b);
    } catch (const sq3::stop_exception& s) {
        sq3::out::set_stream(nullptr);
        std::printf("stopped: %s\n%s\n", s.what(), log.str().c_str());
        return 1;
    }
    return 0;
}
