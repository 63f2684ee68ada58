// Whole runs of the two-dimensional spin NEGF mode on the Rashba wire of the
// examples (GaAs, 10 x 8 nodes on 1 nm cells, 300 K, flat band edge, left and
// right leads at 0.75 eV, 50 energies from 0.60 eV): the set-up's lines and
// files, the transmissions of a clean wire, the spin densities that time
// reversal forbids or a bias allows, the scattering iteration and the
// requests the set-up refuses.
#include "sq3_run_fixture.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using test_support::numbers_of;

namespace {

using table = std::vector<std::vector<double>>;

// A row is pushed for each line, so the table's size is the file's line count. A file that cannot
// be opened gives an empty table and no error, which is why the tests check a size or a positive
// maximum before they go into the values.
table read_table(const fs::path& p) {
    table t;
    std::ifstream f(p);
    for (std::string line; std::getline(f, line);)
        t.push_back(numbers_of(line));
    return t;
}

// An empty table gives 0.0, the same as a table of zeros. A NaN is passed over, because std::max
// keeps its first argument when the comparison is false.
double max_abs(const table& t) {
    double m = 0.0;
    for (const auto& r : t)
        for (double v : r)
            m = std::max(m, std::fabs(v));
    return m;
}

// Signs are kept, so opposite spin densities cancel. The ratio of two such sums over the same grid
// needs no cell area, as it drops out.
double sum(const table& t) {
    double s = 0.0;
    for (const auto& r : t)
        for (double v : r)
            s += v;
    return s;
}

// The end of a run's output, for failure messages.
std::string last(const std::string& out) {
    std::string s;
    for (const auto& l : tail(out, 15))
        s += l + "\n";
    return s;
}

// Compares whole lines, leading blanks included, so the text must be given exactly as printed.
// contains() is used instead where only part of a line is known.
int count_lines(const std::string& out, const std::string& line) {
    int n = 0;
    for (const auto& l : lines_of(out))
        n += l == line ? 1 : 0;
    return n;
}

// Each test edits the example input as text, runs the program on it and reads back the printed
// lines and the files below output/NEGF_spin. Where a test compares two runs, it loads the first
// run's tables into memory before starting the second, because mode() and densities() then name
// the files of the later run.
class SpinNegfRun : public sq3_run_fixture {
  protected:
    SpinNegfRun() : sq3_run_fixture("e2e_spin_negf_") {}

    static std::string example() {
        return read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / "rashba_wire_2d.in");
    }
    // The example with each (from, to) replacement made; a text the example
    // does not hold fails the test.
    static std::string changed(const std::vector<std::pair<std::string, std::string>>& edits) {
        std::string s = example();
        // The edits apply in order, each to the result of those before it, and each replaces the
        // first occurrence only. The search text must match the example's column padding, as in
        // "Fermi-level-left", fourteen blanks, "= 0.75d0".
        for (const auto& [from, to] : edits) {
            const auto at = s.find(from);
            // EXPECT and not ASSERT, since a function that returns a value cannot use the fatal
            // form. Execution therefore goes on after a miss, and the test below keeps replace()
            // from throwing on npos.
            EXPECT_NE(at, std::string::npos) << from;
            if (at != std::string::npos) s.replace(at, from.size(), to);
        }
        return s;
    }
    // The path is built from ran_in at the time of the call, so it has to be asked for after the
    // run whose files are wanted.
    fs::path mode(const std::string& name) const { return ran_in / "output" / "NEGF_spin" / name; }
    table densities(const std::string& name) const { return read_table(mode("densities/" + name)); }
};

TEST_F(SpinNegfRun, ExampleWritesTheSetUpFilesAndOneRecordPerEnergy) {
    const auto r = run_shared(example());
    ASSERT_EQ(r.status, 0) << last(r.out);
    EXPECT_TRUE(has_line(r.out, "  2D NEGF spintronics"));
    EXPECT_TRUE(contains(r.out, " effective mass    =   6.70000000000000"));
    EXPECT_TRUE(contains(r.out, " maximum of considered energy:   1.047638")) << r.out;
    // One such line per energy, and the example's grid has 50.
    EXPECT_EQ(count_lines(r.out, " Calculate transmission functions..."), 50);
    EXPECT_TRUE(has_line(r.out, " potential (i.e. conduction band edge) written."));
    EXPECT_TRUE(contains(r.out, " the program took the time:"));
    // ln(99999) kT above the leads' level.
    const double kt = 1.3807e-23 * 300.0 / 1.6022e-19;
    // The Fermi function 1 / (1 + exp(x)) falls to 1e-5 at x = ln(99999) = 11.5129. With kT =
    // 0.0258526 eV this lies 0.297639 eV above 0.75 eV. The sum is 1.0476385, which begins with
    // the 1.047638 looked for in the output and rounds to the 1.047639 below.
    const double top = 0.75 + 11.512915464920228 * kt;
    EXPECT_NEAR(top, 1.047639, 1e-6);

    // Eight rows of ten: a line of this file runs along x and the lines follow y. The density
    // tables further down have the same layout, while the Green's function and eden tables are
    // transposed, ten rows of eight.
    const table potential = read_table(mode("potentialM.dat"));
    ASSERT_EQ(potential.size(), 8u);
    for (const auto& row : potential) {
        ASSERT_EQ(row.size(), 10u);
        for (double v : row)
            EXPECT_DOUBLE_EQ(v, 0.622482);
    }
    EXPECT_TRUE(fs::exists(mode("potentialM_avs.fld")));
    const auto fermi = lines_of(read_file(mode("fermi_up.dat")));
    ASSERT_EQ(fermi.size(), 50u);
    // The last energy is the top of the window, so the occupation printed beside it is the 1e-5
    // that defines that top.
    EXPECT_EQ(fermi.back(), " 0.104764E+01 0.100000E-04");
    EXPECT_EQ(lines_of(read_file(mode("fermi_down.dat"))).size(), 50u);

    // Retarded output of the first energy, the total density of the last.
    const table up_real = read_table(mode("ret_green/001uprealgreenRM.dat"));
    ASSERT_EQ(up_real.size(), 10u);
    for (const auto& row : up_real)
        EXPECT_EQ(row.size(), 8u);
    for (const char* ending : {".fld", ".dat", ".coord"})
        EXPECT_TRUE(fs::exists(mode(std::string("ret_green/realgreenRM_up001_avs") + ending))) << ending;
    EXPECT_TRUE(fs::exists(mode("total_den050.dat")));
    EXPECT_EQ(read_table(mode("densities/eden/050eden.dat")).size(), 10u);
    for (const char* name :
         {"upden", "downden", "diffden", "sumden", "x_density", "y_density", "110_density", "1_10_density",
          "rel_polar", "imspin_correlation1", "imspin_correlation2", "respin_correlation1",
          "respin_correlation2", "xupden", "xdownden", "rel_xden", "rel_yden"}) {
        const table t = densities(std::string(name) + ".dat");
        ASSERT_EQ(t.size(), 8u) << name;
        for (const auto& row : t)
            EXPECT_EQ(row.size(), 10u) << name;
    }
    // Without scattering one pass, whatever "scattering-iterations" says.
    EXPECT_EQ(lines_of(read_file(mode("convergency.dat"))).size(), 1u);
    // The numbers are counted over the whole text, so the check does not depend on how they are
    // split into lines.
    EXPECT_EQ(numbers_of(read_file(mode("E_mappingV.dat"))).size(), 50u);
}

TEST_F(SpinNegfRun, CleanWireTransmitsItsOpenChannelsAndNothingElse) {
    const auto r = run_shared(example());
    ASSERT_EQ(r.status, 0) << last(r.out);
    // The levels of the left lead are the thresholds at which channels open: one channel between
    // the first two levels, two above the second.
    const auto levels = numbers_of(read_file(mode("contact/left/eigenvalues.dat")));
    ASSERT_GE(levels.size(), 2u);
    const double e1 = levels[0], e2 = levels[1];
    const table up = read_table(mode("transmissions/left_right_spinup.dat"));
    const table down = read_table(mode("transmissions/left_right_spindown.dat"));
    ASSERT_EQ(up.size(), 50u);
    ASSERT_EQ(down.size(), 50u);
    int one = 0, two = 0;
    for (std::size_t i = 0; i < up.size(); ++i) {
        const double e = up[i][0], t = up[i][1];
        // Whole rows are compared, energy and transmission, and exactly: both spins must print the
        // same digits, with no tolerance.
        EXPECT_EQ(up[i], down[i]) << e;
        // The transmission is compared with a whole number only away from the thresholds. An
        // energy 0.012 above e1, for instance, falls in neither window and is left unchecked.
        if (e >= e1 + 0.015 && e <= e2 - 0.010) {
            EXPECT_NEAR(t, 1.0, 1e-5) << e;
            ++one;
        }
        // This window has no upper end, so it relies on the third level lying above the last
        // energy of the grid, about 1.0476 eV.
        if (e >= e2 + 0.015) {
            EXPECT_NEAR(t, 2.0, 1e-5) << e;
            ++two;
        }
    }
    // Without these counts the test would pass even if no energy fell into a window, for example
    // after a change of the grid or the wire width.
    EXPECT_GT(one, 5);
    EXPECT_GT(two, 5);
    // The up and down leads are off in the example, yet their files are written and hold exactly
    // one at each energy. substr(13) cuts off the energy column, a blank and twelve characters as
    // in " 0.104764E+01", and leaves the value as printed text.
    for (const char* name : {"up_up", "down_down"})
        for (const char* spin : {"spinup", "spindown"})
            for (const auto& line :
                 lines_of(read_file(mode(std::string("transmissions/") + name + "_" + spin + ".dat"))))
                EXPECT_EQ(line.substr(13), " 0.100000E+01") << name << spin;
    int files = 0;
    for (const auto& f : fs::directory_iterator(mode("transmissions"))) {
        EXPECT_EQ(lines_of(read_file(f.path())).size(), 50u) << f.path();
        ++files;
    }
    // Four leads paired with four leads, for two spins: 4 x 4 x 2 = 32 files, written whether a
    // lead is on or off.
    EXPECT_EQ(files, 32);
}

TEST_F(SpinNegfRun, TimeReversalLeavesNoSpinDensityAtEqualFermiLevels) {
    const auto r = run_shared(example());
    ASSERT_EQ(r.status, 0) << last(r.out);
    // The densities are held against the largest total density, as only rounding noise may remain
    // and its size scales with that density. The assertion that it is positive also shows that the
    // file was there.
    const double largest = max_abs(densities("sumden.dat"));
    ASSERT_GT(largest, 0.0);
    for (const char* name : {"x_density.dat", "y_density.dat", "diffden.dat"})
        EXPECT_LT(max_abs(densities(name)), 1e-9 * largest) << name;
}

TEST_F(SpinNegfRun, CurrentPolarisesTheSpinAlongY) {
    // An independent solve with exact lead self-energies gives 0.011444.
    const auto r =
        run(changed({{"Fermi-level-left              = 0.75d0", "Fermi-level-left              = 0.80d0"},
                     {"Fermi-level-right             = 0.75d0", "Fermi-level-right             = 0.70d0"}}));
    ASSERT_EQ(r.status, 0) << last(r.out);
    const table total = densities("sumden.dat");
    // The tolerance is one percent of the expected ratio, so values from 0.011326 to 0.011554
    // pass.
    EXPECT_NEAR(sum(densities("y_density.dat")) / sum(total), 0.01144, 0.01 * 0.01144);
    EXPECT_LT(max_abs(densities("x_density.dat")), 1e-9 * max_abs(total));
}

// The left level is raised so that a current flows: even then no in-plane spin may appear once the
// coupling is zero.
TEST_F(SpinNegfRun, WithoutSpinOrbitCouplingNoSpinDensity) {
    const auto r = run_shared(
        changed({{"Fermi-level-left              = 0.75d0", "Fermi-level-left              = 0.80d0"},
                 {"structure-inversion-asymmetry = 0.1d0", "structure-inversion-asymmetry = 0d0"}}));
    ASSERT_EQ(r.status, 0) << last(r.out);
    ASSERT_GT(max_abs(densities("sumden.dat")), 0.0);
    // Exactly zero, where the coupled runs get a relative bound: with no term that mixes the two
    // spins there is no cancellation that could leave rounding noise.
    EXPECT_EQ(max_abs(densities("x_density.dat")), 0.0);
    EXPECT_EQ(max_abs(densities("y_density.dat")), 0.0);
}

// A device field along z adds B_z sigma_z to the Hamiltonian (the field
// enters as an energy): spin down lies lower and has more density
// everywhere; no in-plane spin.
TEST_F(SpinNegfRun, DeviceFieldAlongZPolarisesAlongZ) {
    // The spin-orbit term is switched off so that the field alone can polarise the spin. Ten
    // energies are enough, because only signs and exact zeros are checked. The magnetic field
    // section is appended to the edited text.
    const auto r =
        run(changed({{"structure-inversion-asymmetry = 0.1d0", "structure-inversion-asymmetry = 0d0"},
                     {"grid-points-in-energy         = 50", "grid-points-in-energy         = 10"}}) +
            "\n$magnetic-field\n magnetic-field-on        = yes\n magnetic-field-strength  = 0.01d0\n"
            " magnetic-field-direction = 0 0 1\n$end_magnetic-field\n");
    ASSERT_EQ(r.status, 0) << last(r.out);
    EXPECT_TRUE(has_line(r.out, " Magnetic field in device is switched on."));
    // diffden is spin up minus spin down. The field puts spin up 0.01 higher and spin down 0.01
    // lower, so the difference must be negative at each node, not just in the sum.
    for (const auto& row : densities("diffden.dat"))
        for (double v : row)
            EXPECT_LT(v, 0.0);
    EXPECT_EQ(max_abs(densities("x_density.dat")), 0.0);
    EXPECT_EQ(max_abs(densities("y_density.dat")), 0.0);
}

// Without spin-orbit coupling the two spins are copies of the spinless
// device: the spinless run gives half the density and half the local
// density of states (to the six printed digits).
TEST_F(SpinNegfRun, SpinlessRunIsHalfTheUncoupledSpinRun) {
    // Both runs share this bias, so that the comparison also covers a device out of equilibrium.
    const std::pair<std::string, std::string> bias{"Fermi-level-left              = 0.75d0",
                                                   "Fermi-level-left              = 0.80d0"};
    auto r = run_shared(
        changed({bias, {"structure-inversion-asymmetry = 0.1d0", "structure-inversion-asymmetry = 0d0"}}));
    ASSERT_EQ(r.status, 0) << last(r.out);
    const table both = densities("sumden.dat");
    const table both_dos = read_table(mode("ret_green/050aimaggreenRM.dat"));

    // The spin-orbit parameter stays at 0.1 here; with the spin ignored it has nothing to act on,
    // so the result can still be compared with the uncoupled run.
    r = run(changed({bias, {"include-spin                  = yes", "include-spin                  = no"}}));
    ASSERT_EQ(r.status, 0) << last(r.out);
    EXPECT_TRUE(has_line(r.out, " include-spin      = no: Spin is ignored."));
    const table one = densities("density.dat");
    const table one_dos = read_table(mode("ret_green/050aimaggreenRM.dat"));
    ASSERT_EQ(one.size(), both.size());
    ASSERT_EQ(one_dos.size(), both_dos.size());
    // The tolerance is relative: 1e-5 is one unit in the last of six digits when the mantissa is
    // 0.100000. As a fraction of the value itself it needs values that are not negative.
    for (std::size_t j = 0; j < one.size(); ++j)
        for (std::size_t i = 0; i < one[j].size(); ++i)
            EXPECT_NEAR(2.0 * one[j][i], both[j][i], 1e-5 * both[j][i]) << i << "," << j;
    for (std::size_t i = 0; i < one_dos.size(); ++i)
        for (std::size_t j = 0; j < one_dos[i].size(); ++j)
            EXPECT_NEAR(2.0 * one_dos[i][j], both_dos[i][j], 1e-5 * both_dos[i][j]) << i << "," << j;
    // The spinless run writes density.dat in place of sumden.dat and no spin-resolved Green's
    // functions. The check needs an output folder without the first run's files.
    EXPECT_FALSE(fs::exists(mode("ret_green/050uprealgreenRM.dat")));
    EXPECT_FALSE(fs::exists(mode("densities/sumden.dat")));
}

// With a debug level the diagnostics go below "test/" of the working
// directory, which the run makes.
TEST_F(SpinNegfRun, DebugFilesGoBelowTheWorkingDirectory) {
    const auto r =
        run(changed({{"debug-level                = 0", "debug-level                = 1"},
                     {"grid-points-in-energy         = 50", "grid-points-in-energy         = 2"}}));
    ASSERT_EQ(r.status, 0) << last(r.out);
    EXPECT_TRUE(has_line(r.out, " debug = yes: Print out additional information"));
    // One row per matrix row: 10 x 8 nodes times two spins is 160. These files are looked up below
    // dir, not through mode(), as they do not belong to the mode's output folder.
    EXPECT_EQ(read_table(dir / "test" / "iminvgreen.dat").size(), 160u);
    EXPECT_EQ(read_table(dir / "test" / "reinvgreen.dat").size(), 160u);
    EXPECT_TRUE(fs::exists(dir / "test" / "invgreen.dat"));
    EXPECT_TRUE(fs::exists(dir / "test" / "selfRM.dat"));
}

// The first pass of the scattering iteration runs without self-energies:
// one pass gives the densities of the run without scattering.
TEST_F(SpinNegfRun, ScatteringPassesStartFromTheBallisticDensity) {
    auto r = run_shared(example());
    ASSERT_EQ(r.status, 0) << last(r.out);
    const table ballistic = densities("sumden.dat");

    r = run(changed({{"include-scattering            = no", "include-scattering            = yes"},
                     {"scattering-iterations         = 3", "scattering-iterations         = 1"}}));
    ASSERT_EQ(r.status, 0) << last(r.out);
    EXPECT_TRUE(has_line(r.out, " mass-density                   =   5300.0000000000000  [kg/m^3]")) << r.out;
    // Compared without a tolerance: the single pass must reproduce the printed digits of the
    // ballistic run.
    EXPECT_EQ(densities("sumden.dat"), ballistic);
    EXPECT_EQ(lines_of(read_file(mode("convergency.dat"))).size(), 1u);

    r = run(changed({{"include-scattering            = no", "include-scattering            = yes"}}));
    ASSERT_EQ(r.status, 0) << last(r.out);
    // The example's three iterations apply here, giving one calculation of the self-energies and
    // one record in convergency.dat per pass.
    EXPECT_EQ(count_lines(r.out, " calculation of the self-energies"), 3);
    const table passes = read_table(mode("convergency.dat"));
    ASSERT_EQ(passes.size(), 3u);
    // The first pass compares with zero; each further pass changes less.
    EXPECT_EQ(passes[0][0], 1.0);
    EXPECT_LT(passes[2][0], passes[1][0]);
    EXPECT_NE(densities("sumden.dat"), ballistic);
}

TEST_F(SpinNegfRun, EdgeCasesOfTheEnergyGridAndTheLeads) {
    // One energy: no occupation files, the window still printed.
    auto r = run(changed({{"grid-points-in-energy         = 50", "grid-points-in-energy         = 1"}}));
    ASSERT_EQ(r.status, 0) << last(r.out);
    EXPECT_FALSE(fs::exists(mode("fermi_up.dat")));
    EXPECT_FALSE(fs::exists(mode("fermi_down.dat")));
    EXPECT_TRUE(contains(r.out, " maximum of considered energy:"));
    EXPECT_EQ(count_lines(r.out, " Calculate transmission functions..."), 1);

    // Every lead off, the transmission on: the dense regime.
    r = run(changed({{"calculate-contact-left        = yes", "calculate-contact-left        = no"},
                     {"calculate-contact-right       = yes", "calculate-contact-right       = no"},
                     {"grid-points-in-energy         = 50", "grid-points-in-energy         = 2"}}));
    ASSERT_EQ(r.status, 0) << last(r.out);
    for (const char* line : {" contact: 'left'  is not calculated.", " contact: 'right' is not calculated.",
                             " contact: 'up'    is not calculated.", " contact: 'down'  is not calculated."})
        EXPECT_EQ(count_lines(r.out, line), 2) << line;

    // Up and down leads only: the reordered regime, no transmissions.
    r = run(changed({{"calculate-contact-left        = yes", "calculate-contact-left        = no"},
                     {"calculate-contact-right       = yes", "calculate-contact-right       = no"},
                     {"calculate-contact-up          = no", "calculate-contact-up          = yes"},
                     {"calculate-contact-down        = no", "calculate-contact-down        = yes"},
                     {"calculate-transmission        = yes", "calculate-transmission        = no"},
                     {"grid-points-in-energy         = 50", "grid-points-in-energy         = 3"}}));
    ASSERT_EQ(r.status, 0) << last(r.out);
    EXPECT_TRUE(has_line(r.out, " sorry, the (faster) banded version is not completed, yet"));
    EXPECT_TRUE(has_line(r.out, " end ZGBSV"));
    EXPECT_FALSE(contains(r.out, "transmission functions"));
    // The interleaved path records the spin-up lesser diagonal too.
    EXPECT_GT(max_abs(densities("eden/002eden.dat")), 0.0);
    EXPECT_GT(max_abs(densities("sumden.dat")), 0.0);
}

TEST_F(SpinNegfRun, EverySweepStepRunsTheModeAfresh) {
    // One step of 10 K gives two runs, at 300 K and at 310 K. The banner is counted to show that
    // the mode starts again for the second temperature rather than continuing.
    const auto r =
        run(changed({{" lattice-temperature = 300.0d0\n",
                      " lattice-temperature = 300.0d0\n temperature-sweep-active = yes\n"
                      " temperature-sweep-step-size = 10d0\n temperature-sweep-number-of-steps = 1\n"
                      " data-out-every-nth-step = 1\n"},
                     {"grid-points-in-energy         = 50", "grid-points-in-energy         = 3"}}));
    ASSERT_EQ(r.status, 0) << last(r.out);
    EXPECT_EQ(count_lines(r.out, "  2D NEGF spintronics"), 2);
    EXPECT_TRUE(has_line(r.out, " temperature       =   300.00000000000000  [K]")) << r.out;
    EXPECT_TRUE(has_line(r.out, " temperature       =   310.00000000000000  [K]"));
}

// Requests without a complete path, and sizes the files cannot number, are
// refused before any work, naming the value.
TEST_F(SpinNegfRun, SetUpRefusesWhatItCannotServe) {
    struct refused {
        std::vector<std::pair<std::string, std::string>> edits;
        std::string message;
    };
    // Each case changes just what its own refusal needs, and the message is the complete printed
    // line. 1000 is the first count that three digits cannot number. The last case has to remove
    // each y entry of the example as well as lower the dimension, which leaves 10 x 1 points.
    const std::vector<refused> cases = {
        {{{"grid-points-in-energy         = 50", "grid-points-in-energy         = 1000"}},
         " Error green_2d_spin: grid-points-in-energy = 1000 (section $NEGF-spintronics): the files per "
         "energy "
         "are numbered from 001 to 999."},
        {{{"include-scattering            = no", "include-scattering            = yes"},
          {"include-spin                  = yes", "include-spin                  = no"}},
         " Error green_2d_spin: include-scattering = yes with include-spin = no (section $NEGF-spintronics): "
         "the scattering iteration needs the spin-resolved device."},
        {{{"include-scattering            = no", "include-scattering            = yes"},
          {"grid-points-in-energy         = 50", "grid-points-in-energy         = 1"}},
         " Error green_2d_spin: include-scattering = yes with grid-points-in-energy = 1 (section "
         "$NEGF-spintronics): the phonon self-energies integrate over at least two energies."},
        {{{"include-scattering            = no", "include-scattering            = yes"},
          {"calculate-contact-left        = yes", "calculate-contact-left        = no"},
          {"calculate-contact-right       = yes", "calculate-contact-right       = no"},
          {"calculate-transmission        = yes", "calculate-transmission        = no"}},
         " Error green_2d_spin: include-scattering = yes in the reordered (banded) regime (section "
         "$NEGF-spintronics): the banded solve keeps no diagonal for the scattering self-energies; switch on "
         "the left or right contact or the transmission."},
        // A one-dimensional run gives the mode a single row.
        {{{" dimension   = 2\n orientation = 1 1 0", " dimension   = 1\n orientation = 1 0 0"},
          {" y-coordinates    = 0d0 7d0\n", ""},
          {"  y-coordinates = 0d0 7d0", ""},
          {" y-grid-lines   = 0d0 7d0\n y-nodes        = 6\n y-grid-factors = 1d0\n", ""},
          {"simulation-dimension = 2", "simulation-dimension = 1"},
          {"base-geometry = rectangle", "base-geometry = line"},
          {"grid-position                            = 4d0 3d0",
           "grid-position                            = 4d0"}},
         " Error green_2d_spin: the device has 10 x 1 grid points; every lead needs three grid lines, so "
         "both "
         "axes need at least 3 points."}};
    for (const refused& c : cases) {
        const auto r = run(changed(c.edits));
        EXPECT_EQ(r.status, 1) << c.message;
        EXPECT_TRUE(has_line(r.out, c.message)) << last(r.out);
        // The banner has a blank after NEGF while the messages write "$NEGF-spintronics" with a
        // hyphen, so a refusal cannot match it by accident. Its absence and that of
        // convergency.dat show that the run stopped before the mode began.
        EXPECT_FALSE(contains(r.out, "2D NEGF spintronics")) << c.message;
        EXPECT_FALSE(fs::exists(mode("convergency.dat"))) << c.message;
    }
}

} // namespace
