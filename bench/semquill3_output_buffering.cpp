// The cost of semquill3's line-buffered log: the pn junction of
// examples/semquill3/pn_junction_gaas_1d.in at the highest debug level, its
// log in a file, fully buffered against line buffered.
#include "buffered_runs.hpp"
#include "sq3_scratch_dir.hpp"

#include "common/command_line_module.hpp"
#include "common/stop.hpp"
#include "main/main_program.hpp"

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

// Copies the example input with a raised debug level into a scratch directory, then hands
// compare_buffering a callback that performs one complete program run on it. The callback turns a
// stop_exception into its status, so a stopped run reports a code instead of unwinding through the
// comparison.
int main() {
    namespace fs = std::filesystem;
    const fs::path dir = bench_support::enter_scratch_dir("semquill3_bench_output_buffering",
                                                          {"keywords.in", "db_keys.in", "database.in"});
    std::ifstream in(fs::path(SEMQUILL_DATA_DIR) / ".." / "examples" / "semquill3" /
                     "pn_junction_gaas_1d.in");
    std::stringstream text;
    text << in.rdbuf();
    // The temporary stream closes at the end of this statement, so run.in is complete before any
    // run reads it. Text without a match is copied unchanged.
    std::ofstream(dir / "run.in") << std::regex_replace(text.str(), std::regex("debug-level *= *0"),
                                                        "debug-level = 200");
    const int status =
        bench_support::compare_buffering("semquill3_output_buffering", (dir / "run.log").string(), 9, [] {
            sq3::command_line_module::set_process_arguments({"semquill3", "-inputfile", "run.in"});
            try {
                sq3::main_program::run();
            } catch (const sq3::stop_exception& e) {
                return e.status();
            }
            return 0;
        });
    fs::current_path(dir.parent_path());
    fs::remove_all(dir);
    return status;
}
