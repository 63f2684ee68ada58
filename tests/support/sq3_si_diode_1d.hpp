// The 2 um Si diode of examples/semquill3/pn_junction_si_current_1d.in at
// flow scheme 4 (constant mobility, SRH without Auger), the diode of the 1D
// current tests.
#pragma once

#include "run_program.hpp"
#include "text_edit.hpp"

#include <filesystem>
#include <string>

namespace test_support {

// The diode with `nodes` nodes along x, acceptors and donors of `na` and
// `nd` (1e18 cm^-3), the default current-Poisson method of 1D (the coupled
// Newton) with `extra` numeric controls in place of its "zero-potential",
// its p contact swept in `steps` steps of `step` V.
inline std::string diode_1d(int nodes, const std::string& extra, const char* step, int steps,
                            const char* na = "0.01d0", const char* nd = "0.01d0") {
    std::string s = read_file(std::filesystem::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" /
                              "pn_junction_si_current_1d.in");
    const std::string m = std::to_string((nodes - 7) / 2);
    s = replaced(s, " x-nodes        = 1 245 245 1", " x-nodes        = 1 " + m + " " + m + " 1");
    s = replaced(s, "flow-scheme        = 0", "flow-scheme        = 4");
    s = replaced(s, " zero-potential       = yes\n", extra);
    s = replaced(s, "Auger-recombination = yes", "Auger-recombination = no");
    s = replaced(s, "impurity-number = 2  doping-concentration = 0.01d0",
                 std::string("impurity-number = 2  doping-concentration = ") + na);
    s = replaced(s, "impurity-number = 1  doping-concentration = 0.01d0",
                 std::string("impurity-number = 1  doping-concentration = ") + nd);
    return s +
           "$voltage-sweep\n sweep-number = 1  sweep-active = yes  poisson-cluster-number = 1  step-size = " +
           step + "d0\n number-of-steps = " + std::to_string(steps) + "\n$end_voltage-sweep\n";
}

} // namespace test_support
