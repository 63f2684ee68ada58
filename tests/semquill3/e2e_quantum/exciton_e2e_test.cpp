// Runs the built program on the exciton examples. The quantum-well example
// (10 nm GaAs between Al(0.3)Ga(0.7)As barriers, single-band electrons and
// heavy holes): the bulk reference of GaAs (m_e 0.067, m_hh 0.3497, eps
// 12.9), and the variational scan whose minimum, computed independently on
// the finite-well e1 and hh1 envelopes, is -9.321 meV at 10.778 nm; a well
// exciton lies between the bulk (1 E_B) and the strictly 2D (4 E_B) limits.
// The quantum-wire example further down.
#include "sq3_run_fixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using test_support::count_of;

// The first number after `label` in the text (NaN when the label is absent).
double value_after(const std::string& text, const std::string& label) {
    const auto p = text.find(label);
    if (p == std::string::npos) return std::nan("");
    return std::stod(text.substr(p + label.size()));
}

// The first number after the last `label` in the text (NaN when absent).
double last_value_after(const std::string& text, const std::string& label) {
    const auto p = text.rfind(label);
    if (p == std::string::npos) return std::nan("");
    return std::stod(text.substr(p + label.size()));
}

class ExcitonRun : public sq3_run_fixture {
  protected:
    ExcitonRun() : sq3_run_fixture("e2e_exciton_") {}
    std::string example = "qw_exciton_1d.in";

    // The example with `from` replaced by `to` in its text.
    test_support::run_result run_edited(const std::string& from = "", const std::string& to = "") {
        std::string input = read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / example);
        if (!from.empty()) {
            const auto p = input.find(from);
            EXPECT_NE(p, std::string::npos) << from;
            input.replace(p, from.size(), to);
        }
        return run(input);
    }
    std::string table() const {
        return read_file(dir / "output" / "Schroedinger_1band" / "exciton_energy1D_sg.dat");
    }
};

TEST_F(ExcitonRun, WellExcitonLiesBetweenBulkAndTwoDimensionalLimits) {
    const auto r = run_edited();
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(contains(r.out, "Calculating exciton binding energy..."));
    EXPECT_NEAR(value_after(r.out, "Bulk Bohr radius of 3D exciton     = "), 12.141, 1e-3);
    EXPECT_NEAR(value_after(r.out, "Bulk 3D exciton energy             = "), -4.597, 1e-3);
    EXPECT_FALSE(contains(r.out, "Are you sure about this value?"));

    const auto rows = lines_of(table());
    const auto head = std::find(rows.begin(), rows.end(), " Calculated lambda and exciton energy:");
    ASSERT_NE(head, rows.end());
    ASSERT_NE(head + 1, rows.end());
    const auto v = test_support::numbers_of(*(head + 1));
    ASSERT_EQ(v.size(), 3u);
    EXPECT_NEAR(v[0], 10.778, 0.01);
    EXPECT_NEAR(v[1], -9.321, 0.03);
    EXPECT_GT(v[2], 1.0);
    EXPECT_LT(v[2], 4.0);
    EXPECT_NEAR(v[2], 2.03, 0.005);
}

// A coarse resolution warns once per lambda; a start at the minimum finds
// the rise at the second lambda and says the result is not reliable.
TEST_F(ExcitonRun, WarningsOfResolutionAndOfTooFewSteps) {
    const auto coarse = run_edited("exciton-residual     = 1d-4", "exciton-residual     = 2d-4");
    ASSERT_EQ(coarse.status, 0) << coarse.err;
    const auto lambdas = count_of(coarse.out, "=> lambda        = ");
    EXPECT_GT(lambdas, 2u);
    EXPECT_EQ(count_of(coarse.out, "   Are you sure about this value? 1d-4 < resolution < 1d-6"), lambdas);
    EXPECT_EQ(count_of(coarse.out, "WARNING: I think"), 0u);

    const auto early =
        run_edited("exciton-residual     = 1d-4", "exciton-residual     = 1d-4\n exciton-lambda = 10.78d0\n"
                                                  " exciton-lambda-step-length = 0.5d0");
    ASSERT_EQ(early.status, 0) << early.err;
    EXPECT_EQ(count_of(early.out, "=> lambda        = "), 2u);
    EXPECT_TRUE(contains(early.out, "WARNING: I think that the calculated exciton energy is not reliable."));
    EXPECT_TRUE(contains(early.out, "         I only used two iterations."));
    EXPECT_TRUE(contains(table(), " Calculated lambda and exciton energy:"));
}

TEST_F(ExcitonRun, StateNumberBeyondTheStoredStatesStopsNamingBoth) {
    const auto r = run_edited("exciton-residual     = 1d-4",
                              "exciton-residual     = 1d-4\n exciton-hole-state-number = 3");
    EXPECT_NE(r.status, 0);
    EXPECT_TRUE(contains(r.err, "Error CalculateExciton1D: exciton-hole-state-number = 3 exceeds the 2 hole "
                                "states computed."))
        << r.err;
}

// The quantum-wire example: an 8 x 8 nm GaAs wire in Al(0.3)Ga(0.7)As, two
// electron states and one hole state written as complex fields with the
// inverse mass along the wire; the wire exciton reads those files back,
// minimises its energy and writes one result block and the oscillator
// strength of the mixed envelopes.
class WireExcitonRun : public ExcitonRun {
  protected:
    WireExcitonRun() { example = "wire_exciton_2d.in"; }
    fs::path out_dir() const { return dir / "output" / "Schroedinger_1band"; }
};

TEST_F(WireExcitonRun, MinimisedExcitonAndOscillatorStrength) {
    const auto r = run_edited();
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(contains(r.out, "Calculating exciton binding energy..."));
    EXPECT_TRUE(contains(r.out, " nx * ny =           33 *           33    (wavefunction grid)"));
    EXPECT_TRUE(contains(
        r.out, " Material grid size: nxmat * nymat =           34 *           34    (material grid)"));
    // The square wire's second electron level is a pair: two states take one
    // copy of it, and the solve says so once.
    EXPECT_EQ(count_of(r.out, "states asked for cut the degenerate level"), 1u) << r.out;
    EXPECT_TRUE(contains(r.out,
                         " Warning calculate_sg_eigenvalues: the 2 states asked for cut the degenerate "
                         "level at  9.2091251"))
        << r.out;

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

// More hole states asked for than the run solves and writes: refused at the
// count's line before anything is solved (before, the read of the missing
// field file stopped the run after the solve).
TEST_F(WireExcitonRun, MoreStatesThanTheRunWritesAreRefusedAtTheirLine) {
    const auto r =
        run_edited("number-of-hole-states-for-exciton     = 1", "number-of-hole-states-for-exciton     = 2");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(r.out,
                         " Error check_state_counts: number-of-hole-states-for-exciton = 2 asks for the "
                         "wave functions of states 1 .. 2 of band 1 of quantum cluster 1,\n"))
        << r.out;
    EXPECT_TRUE(contains(r.out, " Specifier: number-of-hole-states-for-exciton\n")) << r.out;
    EXPECT_FALSE(contains(r.out, "Reading hole     wavefunction file")) << r.out;
    EXPECT_FALSE(contains(read_file(out_dir() / "exciton_energy2D_sg.txt"), "2D exciton binding energy"));
}

// The wire solved by isotropic finite differences has real states, which
// the output writes into their "_cmplx" files as real fields (one number a
// point, veclen 1): the exciton reads them as complex states with zero
// imaginary part, alone and in a temperature sweep. The same matrix with a
// field of 0 T gives complex states (its Peierls phases are 1): the same
// single-band levels (within the solver's 1e-9 eV), the same reduced mass
// along the wire (the density of state 1, read at the files' six digits)
// and the same binding energy within 1e-3 meV (the simplex ends in a flat
// minimum at a point the states' phases move). Before, the read of the
// first electron file stopped the run: "Error read_AVS_complex: file
// 'output/Schroedinger_1band/2Dcb001_qc001_sg001_deg001_dir_cmplx_ev001.dat',
// line 1: no real and imaginary part in characters 2 to 28 in
// ' 0.985501E-004 '.", exit 1.
TEST_F(WireExcitonRun, RealStatesAreReadAsComplexStatesWithoutImaginaryPart) {
    const std::string box = " schroedinger-masses-anisotropic       = box\n";
    const std::string field0 = "$end_numeric-control\n\n$magnetic-field\n magnetic-field-on = yes\n"
                               " magnetic-field-strength = 0d0\n magnetic-field-direction = 0 0 1\n"
                               "$end_magnetic-field\n";
    std::string input = read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / example);
    input = test_support::replaced(input, box, "");
    const auto reference = run(test_support::replaced(input, "$end_numeric-control\n", field0));
    ASSERT_EQ(reference.status, 0) << reference.out;
    const struct {
        std::string what;
        std::string input;
        std::size_t blocks;
    } cases[] = {
        {"alone", input, 1},
        {"temperature sweep",
         test_support::replaced(input, " lattice-temperature = 4.0d0\n",
                                " lattice-temperature = 4.0d0\n temperature-sweep-active = yes\n"
                                " temperature-sweep-step-size = 1d0\n temperature-sweep-number-of-steps = 1\n"
                                " data-out-every-nth-step = 1\n"),
         2},
    };
    const auto want_levels = test_support::eigenvalue_listings(reference.out, " Eigenvalues (dir dir):");
    ASSERT_EQ(want_levels.size(), 2u) << reference.out;
    const double want_imu = value_after(reference.out, "1/mu{zz} = ");
    const double want = value_after(reference.out, "2D exciton binding energy = ");
    for (const auto& c : cases) {
        const auto r = run(c.input);
        ASSERT_EQ(r.status, 0) << c.what << "\n" << r.out;
        const std::string field =
            read_file(out_dir() / (std::string("2Dcb001") + (c.blocks > 1 ? "_ind000" : "") +
                                   "_qc001_sg001_deg001_dir_cmplx_ev001.fld"));
        EXPECT_TRUE(has_line(field, "veclen =        1")) << c.what << "\n" << field;
        EXPECT_EQ(count_of(r.out, "2D exciton binding energy = "), c.blocks) << c.what;
        const auto levels = test_support::eigenvalue_listings(r.out, " Eigenvalues (dir dir):");
        ASSERT_EQ(levels.size(), 2 * c.blocks) << c.what;
        for (std::size_t k = 0; k < 2; ++k) {
            ASSERT_EQ(levels[k].size(), want_levels[k].size()) << c.what;
            for (std::size_t s = 0; s < levels[k].size(); ++s)
                EXPECT_NEAR(levels[k][s], want_levels[k][s], 1e-9)
                    << c.what << ", listing " << k << ", " << s;
        }
        EXPECT_NEAR(value_after(r.out, "1/mu{zz} = "), want_imu, 1e-6 * want_imu) << c.what;
        for (const auto& l : lines_of(r.out)) {
            if (l.rfind(" 2D exciton binding energy = ", 0) == 0) {
                EXPECT_NEAR(value_after(l, "2D exciton binding energy = "), want, 1e-3) << c.what;
            }
        }
    }
}

// In a sweep the output names the state files of each step with its index
// (2Dcb001_ind000_qc001_...): the wire exciton of each step reads those of
// its own step and finds the energy of the run without a sweep (to 1e-3 meV:
// the temperature moves the gap, not the binding). A voltage-sweep step
// whose output is left out writes none: its exciton is not computed, with a
// line that says so. Before, every sweep stopped at step 0 for the file
// without the index ("Error FileExistREAD: File
// output/Schroedinger_1band/2Dcb001_qc001_sg001_deg001_dir_cmplx_ev001.fld
// does not exist.").
TEST_F(WireExcitonRun, SweepStepsReadTheStateFilesTheyWrote) {
    const auto plain = run_edited();
    ASSERT_EQ(plain.status, 0) << plain.err;
    const double reference = value_after(plain.out, "2D exciton binding energy = ");

    // Two contacts at the x borders of the barrier, a voltage sweep of two
    // steps with the output of every second.
    std::string contacts = read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / example);
    const auto edit = [&](const std::string& from, const std::string& to) {
        contacts = test_support::replaced(contacts, from, to);
    };
    edit("$end_regions",
         " region-number = 3  base-geometry = rectangle  region-priority = 3  x-coordinates = 0d0 1d0"
         "  y-coordinates = 0d0 20d0\n"
         " region-number = 4  base-geometry = rectangle  region-priority = 3  x-coordinates = 19d0 "
         "20d0  y-coordinates = 0d0 20d0\n$end_regions");
    // The barrier's cluster keeps the default region, now region 5.
    edit(" cluster-number = 1  region-numbers = 1 3\n", " cluster-number = 1  region-numbers = 1 5\n");
    edit(" cluster-number = 2  region-numbers = 2\n",
         " cluster-number = 2  region-numbers = 2\n cluster-number = 3  region-numbers = 3\n"
         " cluster-number = 4  region-numbers = 4\n");
    edit("alloy-function = constant  cluster-numbers = 1\n",
         "alloy-function = constant  cluster-numbers = 1 3 4\n");
    contacts += "\n$poisson-boundary-conditions\n"
                " poisson-cluster-number = 1  region-cluster-number = 3  boundary-condition-type = ohmic\n"
                " contact-control = voltage   applied-voltage = 0d0\n"
                " poisson-cluster-number = 2  region-cluster-number = 4  boundary-condition-type = ohmic\n"
                " contact-control = voltage   applied-voltage = 0d0\n"
                "$end_poisson-boundary-conditions\n\n$voltage-sweep\n"
                " sweep-number = 1  sweep-active = yes  poisson-cluster-number = 1  step-size = 0.01d0\n"
                " number-of-steps = 2  data-out-every-nth-step = 2\n$end_voltage-sweep\n";

    const struct {
        std::string name;
        test_support::run_result r;
        std::vector<int> solved, left_out;
    } sweeps[] = {
        {"temperature",
         run_edited(" lattice-temperature = 4.0d0\n",
                    " lattice-temperature = 4.0d0\n temperature-sweep-active = yes\n"
                    " temperature-sweep-step-size = 1d0\n temperature-sweep-number-of-steps = 1\n"
                    " data-out-every-nth-step = 1\n"),
         {0, 1},
         {}},
        {"magnetic field",
         run_edited("$end_numeric-control\n",
                    "$end_numeric-control\n\n$magnetic-field\n magnetic-field-on = yes\n"
                    " magnetic-field-strength = 0d0\n magnetic-field-direction = 0 0 1\n"
                    " magnetic-field-sweep-active = yes\n magnetic-field-sweep-step-size = 1d0\n"
                    " magnetic-field-sweep-number-of-steps = 1\n$end_magnetic-field\n"),
         {0, 1},
         {}},
        {"voltage", run(contacts), {0, 2}, {1}},
    };
    for (const auto& s : sweeps) {
        ASSERT_EQ(s.r.status, 0) << s.name << s.r.out << s.r.err;
        EXPECT_EQ(count_of(s.r.out, "2D exciton binding energy = "), s.solved.size()) << s.name;
        for (int step : s.solved) {
            const std::string index = "_ind00" + std::to_string(step) + "_";
            for (const std::string& file :
                 {" Reading electron wavefunction file: output/Schroedinger_1band/2Dcb001" + index +
                      "qc001_sg001_deg001_dir_cmplx_ev002",
                  " Reading hole     wavefunction file: output/Schroedinger_1band/2Dvb001" + index +
                      "qc001_sg001_deg001_dir_cmplx_ev001",
                  " output/Schroedinger_1band/ev2D_cb001" + index + "qc001_sg001_deg001_dir.dat"})
                EXPECT_TRUE(has_line(s.r.out, file)) << s.name << ", step " << step << ": " << file;
        }
        for (int step : s.left_out)
            EXPECT_TRUE(
                has_line(s.r.out, " 2D exciton: sweep step " + std::to_string(step) +
                                      " wrote no state files (data-out-every-nth-step): no exciton in "
                                      "this step."))
                << s.name << s.r.out;
        const auto lines = lines_of(s.r.out);
        for (const auto& l : lines) {
            if (l.rfind(" 2D exciton binding energy = ", 0) == 0) {
                EXPECT_NEAR(value_after(l, "2D exciton binding energy = "), reference, 1e-3) << s.name;
            }
        }
    }
}

} // namespace
