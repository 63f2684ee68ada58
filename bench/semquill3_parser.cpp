// Times the input reader on a generated input file of 100,000 lines: once
// plain, once with macros used on every line, and a walk over all entries
// the way the section readers walk them. Prints the seconds of each.
#include "common/output.hpp"
#include "common/stop.hpp"
#include "input_parser/block_entries.hpp"
#include "input_parser/parameters.hpp"
#include "input_parser/read_and_analyze_input.hpp"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Writes a keyword list and two input files into a private directory, then reads each file and
// walks its $region entries, timing both steps. The walk has no file argument: it works on what
// the preceding read_and_analyze_input call stored, so the two must stay in this order. A stop
// from the reader ends the loop but still reaches the clean-up.
constexpr int total_lines = 100000;

void write_input(const std::string& name, bool macros) {
    std::ofstream f(name);
    int lines = 0;
    if (macros) {
        f << "%width = 2.5d0\n%name = \"GaAs well\"\n%n = 7\n";
        lines += 3;
    }
    // A full block has 14 lines: the header, four entries of three lines and the end. The limit is
    // tested before an entry and not inside it, so the last block is always closed and the count
    // can pass total_lines slightly; the plain file ends at 100002.
    for (int block = 0; lines < total_lines; ++block) {
        f << "$region ! block " << block << "\n";
        ++lines;
        for (int e = 0; e < 4 && lines < total_lines - 1; ++e) {
            // Numbers run on across blocks without repeats: block 2, e = 3 gives 11. The macros
            // expand to the same values as the plain text.
            f << " region-number = " << block * 4 + e << "  priority = " << (macros ? "%n" : "7")
              << "  z-coordinates = 0.0d0 1.5d1\n";
            f << "   thickness = " << (macros ? "%width" : "2.5d0")
              << "  material = " << (macros ? "%name" : "\"GaAs well\"") << "\n";
            f << "   doping = 1d17 2d17 3d17\n";
            lines += 3;
        }
        f << "$end_region\n";
        ++lines;
    }
}

double seconds_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

} // namespace

int main() {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("semquill3_parser_bench_" + std::to_string(getpid()));
    fs::create_directories(dir);
    fs::current_path(dir);
    // Declares each keyword that write_input uses, so a new one there needs a line here too.
    std::ofstream("keywords.in") << "$region optional\n"
                                    "region-number integer required\n"
                                    "priority integer optional\n"
                                    "z-coordinates double_array required\n"
                                    "thickness double optional\n"
                                    "material character optional\n"
                                    "doping double_array optional\n"
                                    "$end_region optional\n";
    write_input("plain.in", false);
    write_input("macros.in", true);

    int status = 0;
    try {
        for (const char* name : {"plain.in", "macros.in"}) {
            auto t0 = std::chrono::steady_clock::now();
            {
                sq3::out::capture cap; // the reader's log lines stay in memory
                // The last argument is true for macros.in alone. Wrapping name in std::string
                // compares the text; a bare == or != on the pointers would not.
                sq3::read_and_analyze_input(name, true, std::string(name) != "plain.in");
            }
            double read = seconds_since(t0);

            t0 = std::chrono::steady_clock::now();
            long entries = 0;
            double sum = 0.0;
            sq3::block_entries::entries regions("$region");
            while (regions.next()) {
                int number = 0;
                const std::vector<double>* z = nullptr;
                regions.get("region-number", number);
                regions.get("z-coordinates", z);
                // Each entry is written with 0 and 15, so it adds 15. Printing the sum keeps the
                // lookups from being optimised away.
                if (z) sum += z->back();
                ++entries;
            }
            double walk = seconds_since(t0);
            std::printf(
                "%-10s %d lines: read and analyse %.3f s, accessor walk over %ld entries %.4f s (sum %g)\n",
                name, total_lines, read, entries, walk, sum);
        }
    } catch (const sq3::stop_exception& e) {
        status = sq3::report_stop(e);
    }
    // Leave the directory before deleting it, because it is still the working directory.
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(dir);
    return status;
}
