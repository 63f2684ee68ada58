// The cost of semquill's line-buffered log: the silicon diode of
// examples/semquill/diode.in (a bias sweep that prints every Newton and
// current-Poisson step), its log in a file, fully buffered against line
// buffered.
#include "buffered_runs.hpp"

#include "driver/file_names.hpp"
#include "driver/simulator.hpp"
#include "numerics/blas_threads.hpp"
#include "unique_scratch_dir.hpp"

#include <filesystem>
#include <iostream>

int main() {
    namespace fs = std::filesystem;
    semquill::useOneBlasThread();
    const fs::path dir = bench_support::unique_scratch_dir("semquill_bench_output_buffering");
    fs::copy_file(fs::path(SEMQUILL_DATA_DIR) / ".." / "examples" / "semquill" / "diode.in",
                  dir / "diode.in");
    const std::string install =
        semquill::Path((fs::path(SEMQUILL_DATA_DIR) / "semquill").string()).toString();
    const int status =
        bench_support::compare_buffering("semquill_output_buffering", (dir / "run.log").string(), 5, [&] {
            std::cout.precision(14);
            semquill::Simulator simulator(false, true);
            simulator.load((dir / "diode.in").string(), install);
            simulator.run(3);
            return 0;
        });
    fs::remove_all(dir);
    return status;
}
