// Solves that cannot get below the rounding of their equations, on the silicon diode of
// examples/semquill/diode.in: on a grid eight times finer in every spacing its current-Poisson loops stall
// at the rounding floor of the continuity equations, and with a Poisson tolerance far below what the
// potential's rounding allows its Newton solves stall at the floor of theirs; both runs must still end
// converged with the currents of the shipped controls.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "run_program.hpp"
#include "text_edit.hpp"

using test_support::fresh_dir;
using test_support::lines_of;
using test_support::read_file;
using test_support::replaced;

namespace {

test_support::run_result runDiode(const std::filesystem::path& dir, const std::string& input) {
    test_support::write_file(dir / "diode.in", input);
    test_support::run_options o;
    o.cwd = dir;
    o.env["SEMQUILL"] = SEMQUILL_DATA_DIR "/semquill";
    o.timeout_seconds = 300;
    return test_support::run_program(SEMQUILL_EXE, {"diode.in"}, o);
}

std::string tailOf(const std::string& text) {
    return text.substr(text.size() > 3000 ? text.size() - 3000 : 0);
}

// The p current of the last row of "iv_characteristics.dat" (A/cm^2).
double lastCurrent(const std::filesystem::path& file) {
    const auto rows = lines_of(read_file(file));
    if (rows.size() < 2) return 0;
    std::istringstream in(rows.back());
    double v = 0, n = 0, current = 0;
    in >> v >> n >> current;
    return current;
}

} // namespace

TEST(FineGrid, DiodeWithEverySpacingOverEightConverges) {
    const auto dir = fresh_dir("diode_fine_grid");
    std::string text = read_file(SEMQUILL_EXAMPLES_DIR "/semquill/diode.in");
    text = replaced(text, "pos = 0 spacing = 120000", "pos = 0 spacing = 15000");
    text = replaced(text, "pos = $junction - 600 spacing = 20", "pos = $junction - 600 spacing = 2.5");
    text = replaced(text, "pos = $junction spacing = 10", "pos = $junction spacing = 1.25");
    text = replaced(text, "pos = $junction + 600 spacing = 20", "pos = $junction + 600 spacing = 2.5");
    text = replaced(text, "pos = $length spacing = 120000", "pos = $length spacing = 15000");
    const auto r = runDiode(dir, text);
    ASSERT_EQ(r.status, 0) << tailOf(r.out);
    EXPECT_EQ(r.out.find("did not converge"), std::string::npos);
    EXPECT_NE(r.out.find("converged at the rounding floor of the continuity equations"), std::string::npos);
    // 3.16668e-4 A/cm^2 at 0.5 V on the shipped grid; the finer grid moves it by about 1e-4.
    EXPECT_NEAR(lastCurrent(dir / "output/diode/iv_characteristics.dat"), 3.1667e-4, 1e-3 * 3.1667e-4);
}

// A residual bound of 1e-25 lies far below the rounding of the Poisson equation: every Newton solve stalls
// in a failed line search. At the floor the solve has converged, says so, and the currents stay.
TEST(FineGrid, PoissonToleranceBelowItsRoundingFloorConverges) {
    const auto dir = fresh_dir("diode_poisson_floor");
    std::string text = read_file(SEMQUILL_EXAMPLES_DIR "/semquill/diode.in");
    text = replaced(text, "poisson {\n", "poisson {\n    newton_solver { residual = 1e-25 }\n");
    text = replaced(text, "steps = 20", "steps = 4");
    const auto r = runDiode(dir, text);
    ASSERT_EQ(r.status, 0) << tailOf(r.out);
    EXPECT_EQ(r.out.find("Line search FAILED"), std::string::npos);
    EXPECT_NE(r.out.find("Newton residual at the rounding floor of its equations"), std::string::npos);
    // 3.16668e-4 A/cm^2 at 0.5 V with the shipped tolerance.
    EXPECT_NEAR(lastCurrent(dir / "output/diode/iv_characteristics.dat"), 3.16668e-4, 1e-4 * 3.16668e-4);
}
