// Runs the built program on the shipped 2D and 3D examples with a magnetic
// field added, and without it: only the single-band finite-difference
// assemblies take the field (as Peierls phases); every other path that
// computes a state (box integration, k.p, the contact block reduction's
// own lead and device Hamiltonians) says so once per run, naming the
// field's strength and its line, and gives the levels of the run without
// the field.
#include "sq3_run_fixture.hpp"
#include "text_edit.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The field of `strength` (T, as the input writes it), switched on or off,
// with the lines of its sweep.
std::string field_block(const std::string& strength, bool on = true, const std::string& sweep = "") {
    return std::string("$magnetic-field\n magnetic-field-on        = ") + (on ? "yes" : "no") +
           "\n magnetic-field-strength  = " + strength + "\n magnetic-field-direction = 0 0 1\n" + sweep +
           "$end_magnetic-field\n";
}

// The line of the field's strength in the input with the field added.
int strength_line(const std::string& text) {
    const auto lines = lines_of(text);
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].rfind(" magnetic-field-strength", 0) == 0) return static_cast<int>(i + 1);
    return 0;
}

class FieldPaths : public sq3_run_fixture {
  protected:
    FieldPaths() : sq3_run_fixture("e2e_field_paths_") {}
};

} // namespace

// Each row: an example with its edits, the routines whose warning the run
// with the field gives, the heading of its listings and whether the field
// moves them. Before, no run said anything, and the box, k.p and contact
// block reduction runs printed the levels without the field all the same.
// The run without the field (its block switched off, its strength given)
// gives no warning, nor does a field switched on at 0 T, which no path
// leaves out; a field swept from 0 T warns once, at its first step past
// 0 T.
TEST_F(FieldPaths, PathsWithoutPhasesSayOnceThatTheFieldDoesNotEnter) {
    struct row {
        std::string example;
        std::vector<std::pair<std::string, std::string>> edits;
        std::vector<std::string> routines; // warnings of the run with the field
        std::string heading;               // listings compared with the run without it; empty: none
        bool moves = false;                // the field enters and moves the ground state
        std::string strength = "1000d0";   // of the field
        std::string sweep = "";            // the lines of its sweep
    };
    const std::string no_exciton = " coulomb-matrix-element = yes\n calculate-exciton      = yes\n";
    const std::vector<row> rows = {
        {"dot_gaas_algaas_arpack_2d.in", {}, {"calculate_sg_eigenvalues"}, " Eigenvalues (dir dir):"},
        {"dot_gaas_algaas_arpack_2d.in",
         {{" schroedinger-masses-anisotropic = box\n", ""}},
         {},
         " Eigenvalues (dir dir):",
         true},
        {"wire_exciton_2d.in", {}, {"calculate_sg_eigenvalues"}, " Eigenvalues (dir dir):"},
        {"wire_gaas_algaas_kp6_2d.in",
         {},
         {"calculate_sg_eigenvalues", "calculate_kp_eigenvalues"},
         " Eigenvalues (dir dir):"},
        {"dot_exciton_3d.in",
         {{no_exciton, " schroedinger-masses-anisotropic = box\n"}},
         {"calculate_sg_eigenvalues"},
         " Eigenvalues (dir dir dir):"},
        {"dot_exciton_3d.in", {{no_exciton, ""}}, {}, " Eigenvalues (dir dir dir):", true},
        {"cbr_example_2d.in", {}, {"Calc_lead_modes"}, ""},
        {"cbr_example_3d.in", {}, {"calc_lead_modes3d", "CBR_routine"}, ""},
        {"cbr_kp_zero_potential_2d.in", {}, {"diagonalize_H0_2D"}, ""},
        {"wire_gaas_algaas_kp6_2d.in", {}, {}, " Eigenvalues (dir dir):", false, "0d0"},
        {"wire_gaas_algaas_kp6_2d.in",
         {},
         {"calculate_sg_eigenvalues", "calculate_kp_eigenvalues"},
         "",
         false,
         "0d0",
         " magnetic-field-sweep-active = yes  magnetic-field-sweep-step-size = 500d0\n"
         " magnetic-field-sweep-number-of-steps = 2\n"},
    };
    for (const row& c : rows) {
        std::string text = read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / c.example);
        for (const auto& [from, to] : c.edits)
            text = test_support::replaced(text, from, to);
        const std::string what = c.example + (c.edits.empty() ? "" : " (edited)") + " at " + c.strength +
                                 (c.sweep.empty() ? "" : ", swept");
        const std::string with_field = text + field_block(c.strength, true, c.sweep);
        const auto r = run(with_field);
        ASSERT_EQ(r.status, 0) << what << "\n" << r.out;
        const std::string place = "('magnetic-field-strength', $magnetic-field, line " +
                                  std::to_string(strength_line(with_field)) + " of run.in) does not enter ";
        EXPECT_EQ(test_support::count_of(r.out, ") does not enter "), c.routines.size()) << what << "\n"
                                                                                         << r.out;
        for (const std::string& routine : c.routines)
            EXPECT_EQ(test_support::count_of(r.out, " Warning " + routine + ": the magnetic field " + place),
                      1u)
                << what << ", " << routine;
        if (c.heading.empty()) continue;
        const auto without = run(text + field_block(c.strength, false));
        ASSERT_EQ(without.status, 0) << what << "\n" << without.out;
        EXPECT_EQ(test_support::count_of(without.out, ") does not enter "), 0u) << what << "\n"
                                                                                << without.out;
        const auto got = test_support::eigenvalue_listings(r.out, c.heading);
        const auto want = test_support::eigenvalue_listings(without.out, c.heading);
        ASSERT_EQ(got.size(), want.size()) << what;
        ASSERT_FALSE(got.empty()) << what;
        for (std::size_t l = 0; l < got.size(); ++l) {
            ASSERT_EQ(got[l].size(), want[l].size()) << what;
            if (c.moves) {
                EXPECT_GT(std::abs(got[l][0] - want[l][0]), 1e-3) << what << ", listing " << l + 1;
                continue;
            }
            for (std::size_t k = 0; k < got[l].size(); ++k)
                EXPECT_NEAR(got[l][k], want[l][k], 1e-12)
                    << what << ", listing " << l + 1 << ", state " << k + 1;
        }
    }
}
