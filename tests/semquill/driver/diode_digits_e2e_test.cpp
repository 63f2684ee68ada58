// The current-density profiles of the silicon diode of examples/semquill/diode.in: on every inner face the
// electron plus the hole current must equal the terminal current of "iv_characteristics.dat". The majority
// current next to a biased contact is carried by level differences of a few rounding units of the bias,
// so a profile taken from the levels as they are loses its digits (at 0.025 V the totals ran from 1.05e-11
// to 1.67e-11 A/cm^2 against 1.23e-11).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "run_program.hpp"

using test_support::fresh_dir;
using test_support::lines_of;
using test_support::read_file;

namespace {

std::vector<std::vector<double>> rows(const std::filesystem::path& file) {
    std::vector<std::vector<double>> out;
    for (const std::string& line : lines_of(read_file(file))) {
        std::istringstream in(line);
        std::vector<double> v;
        for (double x; in >> x;)
            v.push_back(x);
        if (!v.empty()) out.push_back(v);
    }
    return out;
}

} // namespace

TEST(DiodeDigits, SiFaceTotalsEqualTheTerminalCurrent) {
    const auto dir = fresh_dir("diode_digits");
    test_support::write_file(dir / "diode.in", read_file(SEMQUILL_EXAMPLES_DIR "/semquill/diode.in"));
    test_support::run_options o;
    o.cwd = dir;
    o.env["SEMQUILL"] = SEMQUILL_DATA_DIR "/semquill";
    o.timeout_seconds = 300;
    const auto r = test_support::run_program(SEMQUILL_EXE, {"diode.in"}, o);
    ASSERT_EQ(r.status, 0) << r.out.substr(r.out.size() > 3000 ? r.out.size() - 3000 : 0);
    const std::filesystem::path root = dir / "output/diode";
    const auto iv = rows(root / "iv_characteristics.dat");
    ASSERT_EQ(iv.size(), 21u);
    for (std::size_t step = 0; step < iv.size(); ++step) {
        const double V = iv[step][0], terminal = std::abs(iv[step][2]);
        // At 0 V the current is noise; 0.025 V is where the profile lost the most digits.
        if (V < 0.02) continue;
        char folder[32];
        std::snprintf(folder, sizeof folder, "sweep_%03zu", step);
        const auto electrons = rows(root / folder / "current_electron.dat");
        const auto holes = rows(root / folder / "current_hole.dat");
        ASSERT_EQ(electrons.size(), holes.size());
        ASSERT_GT(electrons.size(), 100u);
        double worst = 0;
        for (std::size_t face = 1; face + 1 < electrons.size(); ++face)
            worst = std::max(worst, std::abs(std::abs(electrons[face][1] + holes[face][1]) - terminal));
        EXPECT_LE(worst, 1e-3 * terminal) << V << " V: terminal " << terminal;
    }
}
