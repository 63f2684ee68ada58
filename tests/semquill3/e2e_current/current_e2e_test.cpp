// The current-cluster and current-model input through the built program:
// the Si diode of the examples at flow scheme 0, its map file, the flow
// schemes that reach the current equations, and the input errors that end
// the run with exit status 1.
#include "sq3_run_fixture.hpp"

#include "text_edit.hpp"

#include <array>
#include <cmath>
#include <sstream>

namespace fs = std::filesystem;
using test_support::replaced;

namespace {

// Each call reads the example from disk again and returns its own string, so a test can edit its
// input without affecting another test or a later call in the same test.
std::string si_diode() {
    return read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / "pn_junction_si_current_1d.in");
}

// The base fixture supplies run() and dir, the directory where the tests find what the program
// wrote. The constructor only passes on the name prefix for this suite.
class CurrentRun : public sq3_run_fixture {
  protected:
    CurrentRun() : sq3_run_fixture("e2e_current_") {}
};

} // namespace

// Flow scheme 0 solves nothing, so this test covers what is settled before any solver starts: the
// cluster map, the minimum densities and the closing message.
TEST_F(CurrentRun, SiDiodeAtFlowSchemeZeroWritesItsCurrentClusters) {
    const auto r = run(si_diode());
    // ASSERT rather than EXPECT: after a failed run there may be no map file, and the checks below
    // would only hide the real cause.
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(has_line(r.out, " current cluster     1: no. of material grid points =      496")) << r.out;
    // The input gives 1d-10 and the program prints the same number as 100.000000E-12. The last
    // part of the line matters, since a value taken by default carries a further suffix, as the
    // second run shows.
    EXPECT_TRUE(has_line(r.out, " Minimum density for electrons set to:     100.000000E-12 [1/cm^3]  "
                                "(drift-diffusion model)"));
    EXPECT_TRUE(has_line(r.out, " main: Do nothing."));
    const auto map = lines_of(read_file(dir / "current_clusters.dat"));
    // One count line plus one line per cell, 1 + 496. The size is asserted first because the lines
    // below index up to map[496].
    ASSERT_EQ(map.size(), 497u);
    EXPECT_EQ(map[0], "   496");
    // Starts at 1 to skip the count line. The first five characters hold the cluster number, so
    // this requires that the contact cells belong to cluster 1 as well.
    for (std::size_t l = 1; l < map.size(); ++l)
        ASSERT_EQ(map[l].substr(0, 5), "   1 ") << l;
    // Two cells in each 10 nm contact, 246 on each side of the junction.
    EXPECT_EQ(map[1], "   1     0.250000E+01");
    // Positions are cell centres in nm: a 10 nm contact of two cells has 5 nm cells, so the first
    // centre is 2.5 and the last is 2000 - 2.5 = 1997.5.
    EXPECT_EQ(map[496], "   1     0.199750E+04");

    // Without minimum densities the defaults are taken and said so.
    const auto defaults =
        run(replaced(si_diode(), " minimum-density-electrons = 1d-10  minimum-density-holes = 1d-10\n", ""));
    ASSERT_EQ(defaults.status, 0) << defaults.out;
    // The default equals the value the example sets, so only the suffix "(default value)" tells
    // the two runs apart.
    EXPECT_TRUE(has_line(defaults.out, " Minimum density for electrons set to:     100.000000E-12 [1/cm^3]  "
                                       "(drift-diffusion model) (default value)"));
    EXPECT_TRUE(has_line(defaults.out, " Minimum density for     holes set to:     100.000000E-12 [1/cm^3]  "
                                       "(drift-diffusion model) (default value)"));
}

// The columns of a 1D mobility file: position, mu_n, mu_p per cell.
std::vector<std::array<double, 3>> mobility_rows(const std::filesystem::path& file, std::string& header) {
    const auto lines = lines_of(read_file(file));
    std::vector<std::array<double, 3>> rows;
    // An empty file leaves header untouched and returns no rows. The caller starts with an empty
    // header and expects 496 rows, so both of its checks then fail.
    if (lines.empty()) return rows;
    header = lines[0];
    for (std::size_t l = 1; l < lines.size(); ++l) {
        std::istringstream in(lines[l]);
        // Zero-initialised so that a line with fewer than three numbers still gives defined
        // values.
        std::array<double, 3> r{};
        in >> r[0] >> r[1] >> r[2];
        rows.push_back(r);
    }
    return rows;
}

TEST_F(CurrentRun, MobilityOutputOfTheSiDiodeOnRealModels) {
    // Each case changes only the mobility input of the same diode, so the mesh, the contacts and
    // the junction position are common to all and one loop can check them.
    const struct {
        const char* what;
        std::string input;
        double mu_n, mu_p; // away from the junction
    } cases[] = {
        {"constant, 300 K", si_diode(), 1400.0, 450.0},
        // 1400 (4/3)^-2.5 and 450 (4/3)^-2.2
        {"constant, 400 K",
         replaced(si_diode(), "lattice-temperature = 300.0d0", "lattice-temperature = 400.0d0"),
         681.9950054802, 238.9721512965},
        // The input's Arora entry for Si at N = N_0 = 1e16 cm^-3: mu_min + mu_d / 2.
        {"Arora override",
         replaced(si_diode(), "mobility-model = mobility-model-constant",
                  "mobility-model = mobility-model-arora") +
             "$mobility-model-arora\n"
             " material-name = Si\n"
             "  n-mu-min = 88.0d0  n-alpha-mu-min = 0d0  n-mu-d = 1252.0d0  n-alpha-mu-d = 0d0\n"
             "  n-n0 = 1d16  n-alpha-n0 = 0d0  n-a-a = 0d0  n-alpha-a-a = 0d0\n"
             "  p-mu-min = 54.3d0  p-alpha-mu-min = 0d0  p-mu-d = 407.0d0  p-alpha-mu-d = 0d0\n"
             "  p-n0 = 1d16  p-alpha-n0 = 0d0  p-a-a = 0d0  p-alpha-a-a = 0d0\n"
             "$end_mobility-model-arora\n",
         714.0, 257.8},
    };
    // Every case writes to the same output path, so its file has to be read before the next run
    // starts.
    for (const auto& c : cases) {
        const auto r = run(c.input);
        ASSERT_EQ(r.status, 0) << c.what << r.out << r.err;
        std::string header;
        const auto rows = mobility_rows(dir / "output" / "current" / "mobility1D.dat", header);
        EXPECT_EQ(header, "position[nm]    mu_n[cm^2/Vs]      mu_p[cm^2/Vs]") << c.what;
        // Must hold before the loop: the contact test below uses the fixed index 494 = 496 - 2,
        // and with no rows the loop would check nothing and pass.
        ASSERT_EQ(rows.size(), 496u) << c.what;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const auto& row = rows[i];
            // i counts from 0, so the contact cells are 0, 1, 494 and 495. Their mobility is
            // expected to be exactly zero, hence EXPECT_EQ without a tolerance.
            if (i < 2 || i >= 494) { // the cells of the two 10 nm contacts
                EXPECT_EQ(row[1], 0.0) << c.what << " cell " << i + 1;
                EXPECT_EQ(row[2], 0.0) << c.what << " cell " << i + 1;
            } else if (std::abs(row[0] - 1000.0) > 20.0) {
                // The tolerance is relative, for example 0.014 for 1400. Cells centred within 20
                // nm of the junction at 1000 nm match neither branch and are left unchecked.
                EXPECT_NEAR(row[1], c.mu_n, 1e-5 * c.mu_n) << c.what << " cell " << i + 1;
                EXPECT_NEAR(row[2], c.mu_p, 1e-5 * c.mu_p) << c.what << " cell " << i + 1;
            }
        }
        EXPECT_TRUE(fs::exists(dir / "output" / "current" / "conductivity1D.dat")) << c.what;
    }
}

TEST_F(CurrentRun, MobilityModelsThatCannotServeTheDiodeStop) {
    const struct {
        const char* model;
        const char* text;
    } cases[] = {
        // Registered and read, but no model of its own without a kind.
        {"mobility-model-simba",
         " Error get_mobility_tensor: Mobility model:mobility-model-simbanot implemented."},
        // The 1D current equations pass no densities.
        {"mobility-model-dar", "mobility-model-dar needs the carrier densities"},
    };
    // The checks in this loop are all EXPECT, so a failure with one model does not keep the other
    // from being run.
    for (const auto& c : cases) {
        const auto r = run(replaced(si_diode(), "mobility-model = mobility-model-constant",
                                    std::string("mobility-model = ") + c.model));
        EXPECT_EQ(r.status, 1) << c.model << r.out << r.err;
        EXPECT_TRUE(contains(r.out, c.text)) << c.model << "\n" << r.out;
        // This line places the stop after the input was read: the model name is accepted there and
        // refused only when the mobility is needed. The input errors tested further down never get
        // this far.
        EXPECT_TRUE(has_line(r.out, " Processing of input file finished.")) << c.model;
    }
}

TEST_F(CurrentRun, FlowSchemeFourReachesTheCurrentEquationsOfAnActiveCluster) {
    // The search text includes the padding before the equals sign and has to match the example's
    // spelling exactly.
    const std::string scheme4 = replaced(si_diode(), "flow-scheme        = 0", "flow-scheme        = 4");
    const auto active = run(scheme4);
    EXPECT_EQ(active.status, 0) << active.out;
    EXPECT_TRUE(has_line(active.out, " main: Calculate current classically.")) << active.out;
    // The example keeps the default method of 1D, the coupled Newton
    // iteration of all three equations.
    EXPECT_TRUE(has_line(active.out, " Solving coupled Current-Poisson equation.")) << active.out;
    EXPECT_TRUE(
        has_line(active.out, " Coupling of electrostatic potential & Fermi level electrons & holes:"));
    EXPECT_TRUE(has_line(active.out, " Solving coupled current-Poisson equation with Newton method..."));
    // In equilibrium the start values are the root: no correction is needed.
    EXPECT_TRUE(has_line(active.out, " Message newton: Initial guess is root."));

    // Switched off, the cluster asks for no current: the classical run ends normally.
    const auto off = run(replaced(scheme4, "cluster-number = 1  region-numbers = 1 2",
                                  "cluster-number = 1  region-numbers = 1 2  deactivate-cluster = yes"));
    EXPECT_EQ(off.status, 0) << off.out << off.err;
    // Searches for a fragment instead of the whole message, so any wording that begins a current
    // calculation would fail the test.
    EXPECT_FALSE(contains(off.out, "Calculate current"));
}

TEST_F(CurrentRun, InputErrorsEndTheRunWithStatusOne) {
    // One edit of the example, from replaced by to, and the lines that must all appear in the
    // output.
    struct error_case {
        const char* what;
        std::string from, to;
        std::vector<std::string> lines;
    };
    // Used both as the text to find and as the start of its replacement, so region 3 is added
    // behind region 1 and number 2 is left as the gap.
    const std::string region1 =
        " region-number = 1  base-geometry = line  region-priority = 1  x-coordinates = 0d0 2000d0\n";
    // Several edits are near misses on purpose: "simple-drift" is only the beginning of a known
    // model name, and "Electrons-only" and "nO" differ from accepted words only in case, so names
    // must match in full and keywords in case.
    const error_case cases[] = {
        {"region numbers 1 and 3",
         region1,
         region1 +
             " region-number = 3  base-geometry = line  region-priority = 1  x-coordinates = 0d0 10d0\n",
         {" Either regions are missing or multiply defined!",
          "           1           0           3           0"}},
        {"a cluster without the default region",
         "region-numbers = 1 2",
         "region-numbers = 1",
         {" WARNING in $current-cluster - some defined current regions are"}},
        {"an unknown transport model",
         "transport-model-name = simple-drift-model",
         "transport-model-name = simple-drift",
         {" transport model >simple-drift< unknown to database.",
          " Tja, der Bauer frisst nur was er kennt :-)"}},
        {"a repeated current model",
         " model-number = 1  cluster-numbers = 1  transport-model-name = simple-drift-model\n",
         " model-number = 1  cluster-numbers = 1  transport-model-name = simple-drift-model\n"
         " model-number = 1  cluster-numbers = 1  transport-model-name = simple-drift-model\n",
         {" current models in input file are not numbered unique. "}},
        {"Electrons-only",
         "charge-carriers = electrons-and-holes",
         "charge-carriers = Electrons-only",
         {" Specifier: charge-carriers should be either 'electrons-only',"}},
        {"nO",
         "Auger-recombination = yes",
         "Auger-recombination = nO",
         {" Specifier: Auger-recombination should be either 'yes' or 'no'."}},
        {"quantum-state rates 1, 3",
         "$output-geometry",
         "$quantumstate-recombination-rates\n"
         " rate-number = 1 quantum-region = 1 vb-eigenstate = 1 cb-eigenstate = 1 netto-gen-rate = 1d20\n"
         "  x-left = 100d0 x-right = 200d0 threshold-frac = 0.5d0\n"
         " rate-number = 3 quantum-region = 1 vb-eigenstate = 1 cb-eigenstate = 1 netto-gen-rate = 1d20\n"
         "  x-left = 100d0 x-right = 200d0 threshold-frac = 0.5d0\n"
         "$end_quantumstate-recombination-rates\n"
         "$output-geometry",
         {" rate numbers have to be ordered from 1 .. n", " keyword: $quantumstate-recombination-rates"}},
    };
    for (const auto& c : cases) {
        const auto r = run(replaced(si_diode(), c.from, c.to));
        EXPECT_EQ(r.status, 1) << c.what << "\n" << r.out << r.err;
        for (const auto& l : c.lines)
            EXPECT_TRUE(has_line(r.out, l)) << c.what << ": [" << l << "]\n" << r.out;
        // The counterpart of the mobility model test: these errors have to stop the run while the
        // input is still being processed.
        EXPECT_FALSE(has_line(r.out, " Processing of input file finished.")) << c.what;
    }
}

TEST_F(CurrentRun, EveryRunReadsTheRegistries) {
    // An input without current clusters still needs both registries.
    const std::string gaas =
        read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / "pn_junction_gaas_1d.in");
    // Has to be written before run(), which is expected to pick up this copy from dir. It is the
    // shipped database with just the $transport-models block taken out, so the failure can be
    // traced to that block.
    test_support::write_file(dir / "database.in", test_support::without_block(
                                                      shipped_data_file("database.in"), "$transport-models"));
    const auto r = run(gaas);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(has_line(r.out, " No transport models specified in database.in!")) << r.out;
    EXPECT_TRUE(has_line(r.out, " Cannot calculate current without model!"));
}
