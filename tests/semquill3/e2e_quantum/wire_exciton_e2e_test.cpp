// Runs the built program on the quantum-wire exciton example (an 8 x 8 nm
// GaAs wire in Al(0.3)Ga(0.7)As, two electron states and one hole state
// written as complex fields with the inverse mass along the wire): the wire
// exciton reads those files back, minimises its energy and writes one
// result block and the oscillator strength of the mixed envelopes.
#include "sq3_run_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::size_t count_of(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (auto p = text.find(what); p != std::string::npos; p = text.find(what, p + what.size()))
        ++n;
    return n;
}

// The first number after the last `label` in the text (NaN when absent).
double last_value_after(const std::string& text, const std::string& label) {
    const auto p = text.rfind(label);
    if (p == std::string::npos) return std::nan("");
    return std::stod(text.substr(p + label.size()));
}

class WireExcitonRun : public sq3_run_fixture {
  protected:
    WireExcitonRun() : sq3_run_fixture("e2e_wire_exciton_") {}

    test_support::run_result run_edited(const std::string& from = "", const std::string& to = "") {
        std::string input = read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / "wire_exciton_2d.in");
        if (!from.empty()) {
            const auto p = input.find(from);
            EXPECT_NE(p, std::string::npos) << from;
            input.replace(p, from.size(), to);
        }
        return run(input);
    }
    fs::path out_dir() const { return dir / "output" / "Schroedinger_1band"; }
};

TEST_F(WireExcitonRun, MinimisedExcitonAndOscillatorStrength) {
    const auto r = run_edited();
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(contains(r.out, "Calculating exciton binding energy..."));
    EXPECT_TRUE(contains(r.out, " nx * ny =           33 *           33    (wavefunction grid)"));
    EXPECT_TRUE(contains(
        r.out, " Material grid size: nxmat * nymat =           34 *           34    (material grid)"));

    const std::string report = read_file(out_dir() / "exciton_energy2D_sg.txt");
    const auto rows = lines_of(report);
    ASSERT_GE(rows.size(), 14u);
    EXPECT_EQ(rows[0], " Exciton correction for 2D quantum wires (type-I structures)");
    EXPECT_EQ(rows[1], std::string(59, '='));
    EXPECT_EQ(count_of(report, "2D exciton binding energy = "), 1u);
    EXPECT_TRUE(contains(rows.back(), "E_kin  = "));

    // The result is the sum of its four terms, all in meV.
    const double e = last_value_after(report, "2D exciton binding energy = ");
    const double sum = last_value_after(report, "E_el   = ") + last_value_after(report, "E_hl   = ") +
                       last_value_after(report, "E_Coul = ") + last_value_after(report, "E_kin  = ");
    EXPECT_NEAR(e, sum, 1e-9);
    // Much more strongly bound than bulk GaAs (-4.6 meV); the figure of this
    // example, kept to notice a change.
    EXPECT_NEAR(e, -20.60, 0.05);
    EXPECT_EQ(last_value_after(report, "E_hl   = "), 0.0);
    const double a_nm = std::stod(report.substr(report.find(" a = ") + 5)); // the line in nm comes first
    EXPECT_GT(a_nm, 5.0);
    EXPECT_LT(a_nm, 20.0);

    // The excited electron state mixes in only slightly: the oscillator
    // strength stays close to |<e1|hh1>|^2.
    const double old_strength = last_value_after(r.out, "old oscillator strength = ");
    const double new_strength = last_value_after(r.out, "new oscillator strength = ");
    EXPECT_NEAR(old_strength, 0.9529, 1e-3);
    EXPECT_NEAR(new_strength, old_strength, 1e-3);
    const auto strength =
        test_support::numbers_of(read_file(out_dir() / "oscillator_strength_exciton2D.dat"));
    ASSERT_EQ(strength.size(), 1u);
    EXPECT_NEAR(strength[0], new_strength, 1e-12 * new_strength);
}

// One state per carrier: only the length is varied, the coefficient line is
// empty and the mixed envelopes are the single-band states themselves.
TEST_F(WireExcitonRun, OneStatePerCarrierVariesTheLengthAlone) {
    const auto r =
        run_edited("number-of-electron-states-for-exciton = 2", "number-of-electron-states-for-exciton = 1");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string report = read_file(out_dir() / "exciton_energy2D_sg.txt");
    EXPECT_TRUE(has_line(report, " C = ")) << report;
    EXPECT_EQ(last_value_after(report, "E_el   = "), 0.0);
    EXPECT_NEAR(last_value_after(r.out, "new oscillator strength = "),
                last_value_after(r.out, "old oscillator strength = "), 1e-12);
}

// More hole states asked for than the output wrote: the read of the missing
// field stops the run naming the file.
TEST_F(WireExcitonRun, MissingStateFileStopsNamingIt) {
    const auto r =
        run_edited("number-of-hole-states-for-exciton     = 1", "number-of-hole-states-for-exciton     = 2");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(r.out + r.err, "2Dvb001_qc001_sg001_deg001_dir_cmplx_ev002")) << r.err;
    EXPECT_FALSE(contains(read_file(out_dir() / "exciton_energy2D_sg.txt"), "2D exciton binding energy"));
}

} // namespace
