// The 6-band well of examples/semquill3/qw_gaas_algaas_kp6_1d.in (10 nm of
// GaAs between Al(0.3)Ga(0.7)As barriers, cells of 0.25 nm) at the zone
// centre only and without its output section, its hole solver line
// replaced by `solver_lines` and its hole counts by `counts` (for the three
// valence bands). Tests take it where they need a k.p well whose dense
// solve is quick.
#pragma once

#include "sq3_test_helpers.hpp"
#include "text_edit.hpp"

#include <filesystem>
#include <string>

namespace test_support {

inline std::string kp6_well_at_zone_centre(const std::string& solver_lines, const std::string& counts) {
    std::string text =
        read_file(std::filesystem::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / "qw_gaas_algaas_kp6_1d.in");
    text = text.substr(0, text.find("$output-kp-data"));
    text = replaced(text, " schroedinger-kp-ev-solv   = LAPACK-ZHEEVX\n", solver_lines);
    text = replaced(text, "number-of-eigenvalues-per-band       = 6 6 6",
                    "number-of-eigenvalues-per-band       = " + counts);
    return replaced(text, "num-kp-parallel                      = 25",
                    "num-kp-parallel                      = 1");
}

} // namespace test_support
