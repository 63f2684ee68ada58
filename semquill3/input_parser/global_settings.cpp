/*
 * Turns the run controls of the input into the shared variables of system_specific_module, echoing
 * what it sets. The settings of one block are read in separate passes, one pass per specifier,
 * with a callback deciding what a present or absent specifier means. Three passes are skipped when
 * a command-line flag is set, so those flags must be final before the reading starts. The warnings
 * switch is independent of this: it goes to the caller's variable and falls back to the database
 * when the input gives none.
 */
#include "input_parser/global_settings.hpp"

#include "common/command_line_module.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "common/system_specific_module.hpp"
#include "input_parser/block_entries.hpp"
#include "input_parser/parameters.hpp"
#include "input_parser/text_util.hpp"
#include "numerical_library/parallel/mod_parallel.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace sq3 {

namespace {

namespace ssm = system_specific_module;
using block_entries::entries;

constexpr std::string_view keyword = "$global-settings";

// Only the OpenMP build runs parallel loops.
constexpr bool parallel_threads_available = mod_parallel::openmp_build;

constexpr std::int64_t default_stacksize = 67108864; // 64 MiB

// The reader keeps a text of this many characters for the output directory.
constexpr std::size_t output_directory_width = 89;

// Walks the entries of "$global-settings" and calls `step` after every
// fetch of the specifier with whether it was present and its line.
template <class T, class Step> void each_entry(std::string_view specifier, T& value, Step step) {
    entries e(keyword);
    // The callback also runs for an entry that lacks the specifier, which is what lets a setting
    // fall back to its default. With no entry in the block it never runs, and the target variable
    // keeps the value it had before.
    while (e.next()) {
        const bool present = e.get(specifier, value);
        step(present, e.line());
    }
}

} // namespace

void read_global_settings() {
    if (!ssm::setoutputdirviacommandlinel) {
        std::string dir;
        each_entry("output-directory", dir, [&](bool present, int line) {
            // Leaves outputdirc as it was, so a directory from an earlier entry survives an entry
            // without one.
            if (!present) return;
            // A cut directory name would send the output elsewhere.
            if (dir.size() > output_directory_width)
                input_parser::too_long_input("value", parameters::input_filenamec, line, keyword,
                                             "output-directory", output_directory_width, dir.size());
            // A value that counts as no directory is stored as the empty string, and the line
            // below then shows empty quotes.
            ssm::outputdirc = command_line_module::nodirectoryspecifiedl(dir) ? std::string() : dir;
            out::write("(A,A,A)",
                       {" Using the output directory: '", input_parser::trim(ssm::outputdirc), "'"});
        });
    }

    if (!ssm::setthreadsviacommandlinel) {
        int threads = 1;
        each_entry("number-of-parallel-threads", threads, [&](bool present, int line) {
            if (!present) {
                // An entry without the specifier means one thread, even if an earlier entry gave
                // more; the last entry decides.
                ssm::numberofthreads = 1;
                return;
            }
            ssm::numberofthreads = threads;
            // Zero and negative counts end the run here, so the message below and the later
            // comparison with 1 see a count of at least 1 from the input.
            if (threads < 1) {
                out::print({"Error input file: " + std::string(keyword)});
                out::print({std::string(19, ' ') + "number-of-parallel-threads"});
                out::print({"line: ", line});
                out::line(" The number of parallel threads must be >= 1.");
                stop();
            }
            out::write("(A,I5,A,A,A)", {" Using ", threads, " parallel ", threads == 1 ? "thread" : "threads",
                                        " (useful for multi-core CPUs)."});
        });
    }
    // Placed outside the command-line test on purpose of coverage: a count given on the command
    // line is reduced too. With 8 threads requested and no OpenMP build, numberofthreads becomes
    // 1.
    if (!parallel_threads_available && ssm::numberofthreads > 1) {
        ssm::numberofthreads = 1;
        out::line(
            " INFO:       number of parallel threads  > 1   but OpenMP not supported in this executable.");
        out::line(" ==> Setting number of parallel threads to 1.");
    }

    if (!ssm::setdebuglevelviacommandlinel) {
        // Starts from the current level, so that level is what gets reported as the default when
        // the entry gives none.
        int level = ssm::debuglevel;
        each_entry("debug-level", level, [&](bool present, int) {
            if (present) {
                ssm::debuglevel = level;
                out::write("(A,I5,1x,A)",
                           {" Using debug-level = ", ssm::debuglevel,
                            input_parser::trim(command_line_module::debuginfoc(ssm::debuglevel))});
            } else {
                out::write("(A,I5,1x,A,1x,A)",
                           {" Using debug-level = ", ssm::debuglevel,
                            input_parser::trim(command_line_module::debuginfoc(ssm::debuglevel)),
                            "(default)"});
            }
        });
    }

    int stacksize = 0;
    // This pass has no command-line test, so an entry of the block sets the stack size in any
    // case. The default prints as 67108864 bytes and, divided by 1048576, as 64.000.
    each_entry("OpenMP-stacksize", stacksize, [&](bool present, int) {
        ssm::openmp_stacksize = present ? stacksize : default_stacksize;
        const std::string label = input_parser::padded(present ? "" : "(default)", 10);
        out::write("(A,I14,A,F9.3,A,A)",
                   {" Stacksize for OpenMP: OMP_STACKSIZE = ", static_cast<long long>(ssm::openmp_stacksize),
                    " bytes (default) = ", static_cast<double>(ssm::openmp_stacksize) / 1048576.0,
                    " MB (MiB)", label});
    });
}

void warnings_on_off(bool& warning) {
    constexpr std::string_view warnings = "$warnings";
    warning = true;
    bool value = true;
    int given = 0;
    // Later entries overwrite earlier ones, so the last switch in the input wins; the count only
    // serves the message and the fallback.
    for (entries e(warnings); e.next();) {
        if (e.get("warnings", value)) {
            warning = value;
            ++given;
        }
    }
    if (given > 1) {
        out::print({"-------WARNING about WARNING - WARNING about WARNING--------"});
        out::print({"Found ", given, " entries for warning switch. I`ll take the   "});
        out::print({"last one, i.e. warning = ", warning});
    } else if (given == 0) {
        // Every entry counts, whether it gives the switch or not.
        entries database(warnings, block_entries::source::database);
        // Keeps walking after a hit, so the last switch wins here too and walked() ends up as the
        // number of entries passed.
        while (database.next())
            if (database.get("warnings", value)) warning = value;
        if (database.walked() > 1) {
            out::print({"-------WARNING about WARNING - WARNING about WARNING--------"});
            out::print({"              ... don`t corrupt my database!                "});
            out::print({"Found ", database.walked(), " entries for warning switch in data base.    "});
            out::print({"I`ll take the last one. However, you are obliged to restore "});
            out::print({"the entries in the data base in a unique way."});
        }
    }
    out::line(warning ? " Warnings are switched on." : " Warnings are switched off.");
}

} // namespace sq3
