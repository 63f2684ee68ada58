// Material-parameter export over a line of GaAs material grid points (10^6
// by default): times the column files of "$output-material", each one pass
// over the material grid, and the all-material database export.
// Usage: bench_semquill3_material_export [points]
#include "common/output.hpp"
#include "common/stop.hpp"
#include "common/system_specific_module.hpp"
#include "input_parser/read_and_analyze_input.hpp"
#include "model_solid_theory/mod_new_band_struc.hpp"
#include "output/out_in.hpp"

#include "sq3_one_material.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

// Writes its own input file, has the parser read it, puts one material on a line of n points and
// times a single out_in call. Parsing and grid setup finish before the clock starts, so they don't
// count. A stop_exception ends the run with exit code 1.
int main(int argc, char** argv) {
    using clock = std::chrono::steady_clock;
    const int n = argc > 1 ? std::atoi(argv[1]) : 1000000;
    bench_support::enter_scratch_dir("bench_semquill3_material_export",
                                     {"db_keys.in", "database.in", "keywords.in"});
    const char* files[] = {"conduction-band-energies", "conduction-band-masses", "material-numbers",
                           "8x8kp-parameters"};
    {
        // The inner block closes the stream, so the text is flushed to disk before the parser
        // opens the file.
        std::ofstream in("bench.in");
        in << "$output-material\n destination-directory = mat/\n";
        // Each keyword doubles as its file name, as in "material-numbers = material-numbers.dat".
        for (const char* f : files)
            in << " " << f << " = " << f << ".dat\n";
        in << "$end_output-material\n";
    }
    // Declared outside the try block so that the handler can still print the captured messages.
    std::ostringstream log;
    sq3::out::set_stream(&log);
    try {
        sq3::read_and_analyze_input("bench.in", true, false);
        bench_support::install_one_material("GaAs");
        bench_support::install_material_line(n);
        sq3::system_specific_module::outputdirc = "out/";

        const auto t0 = clock::now();
        sq3::module_out_in::out_in();
        const auto t1 = clock::now();
        sq3::out::set_stream(nullptr);
        const double a = std::chrono::duration<double>(t1 - t0).count();
        std::printf("points                : %d\n", n);
        std::printf("column files          : %zu\n", std::size(files));
        // With 2 s, 10^6 points and 4 files this gives 0.5 s per file and 0.5 us per point and
        // file.
        std::printf("out_in                : %.3f s (%.3f s per file, %.3f us per point and file)\n", a,
                    a / std::size(files), 1e6 * a / n / std::size(files));
    } catch (const sq3::stop_exception& s) {
        sq3::out::set_stream(nullptr);
        std::printf("stopped: %s\n%s\n", s.what(), log.str().c_str());
        return 1;
    }
    return 0;
}
