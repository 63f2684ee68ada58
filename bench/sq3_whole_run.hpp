// Whole semquill3 runs inside a benchmark: an example input, one text
// replacement in it, and the best of three in-process runs of an input.
#pragma once

#include "common/command_line_module.hpp"
#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "main/main_program.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace bench_support {

// The text of examples/semquill3/<name>; the examples sit beside the data
// directory.
inline std::string sq3_example(const std::string& name) {
    std::ifstream f(std::string(SEMQUILL_DATA_DIR) + "/../examples/semquill3/" + name);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Replaces the first `from` in `text` by `to`; without it, says so and
// gives false.
inline bool replace(std::string& text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    if (at == std::string::npos) {
        std::printf("the example has no text '%s'\n", from.c_str());
        return false;
    }
    text.replace(at, from.size(), to);
    return true;
}

struct whole_run {
    double seconds = 1e300; // best of the runs
    std::string failure;    // the last line of a run that stopped
};

// Writes `input` to bench.in and runs it `repeats` times (three unless
// given), each from reset
// run-wide state; after every run that ends normally `finished` sees what it
// printed. The first run that stops ends the series.
inline whole_run best_of_three(const std::string& input,
                               const std::function<void(const std::string&)>& finished, int repeats = 3) {
    using clock_type = std::chrono::steady_clock;
    std::ofstream("bench.in") << input;
    whole_run t;
    for (int repeat = 0; repeat < repeats; ++repeat) {
        sq3::run_state::reset_all();
        sq3::command_line_module::set_process_arguments({"semquill3", "-inputfile", "bench.in"});
        sq3::out::capture cap;
        const auto t0 = clock_type::now();
        try {
            sq3::main_program::run();
        } catch (const sq3::stop_exception&) {
            const std::string out = cap.str();
            t.failure = out.substr(out.rfind('\n', out.size() - 2) + 1);
            break;
        }
        t.seconds = std::min(t.seconds, std::chrono::duration<double>(clock_type::now() - t0).count());
        finished(cap.str());
    }
    sq3::run_state::reset_all();
    return t;
}

} // namespace bench_support
