// The current-cluster and current-model input through the built program:
// the Si diode of the examples at flow scheme 0, its map file, the flow
// schemes that reach the current equations, and the input errors that end
// the run with exit status 1.
#include "sq3_run_fixture.hpp"

#include "text_edit.hpp"

namespace fs = std::filesystem;
using test_support::replaced;

namespace {

std::string si_diode() {
    return read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / "pn_junction_si_current_1d.in");
}

class CurrentRun : public sq3_run_fixture {
  protected:
    CurrentRun() : sq3_run_fixture("e2e_current_") {}
};

} // namespace

TEST_F(CurrentRun, SiDiodeAtFlowSchemeZeroWritesItsCurrentClusters) {
    const auto r = run(si_diode());
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(has_line(r.out, " current cluster     1: no. of material grid points =      496")) << r.out;
    EXPECT_TRUE(has_line(r.out, " Minimum density for electrons set to:     100.000000E-12 [1/cm^3]  "
                                "(drift-diffusion model)"));
    EXPECT_TRUE(has_line(r.out, " main: Do nothing."));
    const auto map = lines_of(read_file(dir / "current_clusters.dat"));
    ASSERT_EQ(map.size(), 497u);
    EXPECT_EQ(map[0], "   496");
    for (std::size_t l = 1; l < map.size(); ++l)
        ASSERT_EQ(map[l].substr(0, 5), "   1 ") << l;
    // Two cells in each 10 nm contact, 246 on each side of the junction.
    EXPECT_EQ(map[1], "   1     0.250000E+01");
    EXPECT_EQ(map[496], "   1     0.199750E+04");

    // Without minimum densities the defaults are taken and said so.
    const auto defaults =
        run(replaced(si_diode(), " minimum-density-electrons = 1d-10  minimum-density-holes = 1d-10\n", ""));
    ASSERT_EQ(defaults.status, 0) << defaults.out;
    EXPECT_TRUE(has_line(defaults.out, " Minimum density for electrons set to:     100.000000E-12 [1/cm^3]  "
                                       "(drift-diffusion model) (default value)"));
    EXPECT_TRUE(has_line(defaults.out, " Minimum density for     holes set to:     100.000000E-12 [1/cm^3]  "
                                       "(drift-diffusion model) (default value)"));
}

TEST_F(CurrentRun, FlowSchemeFourReachesTheCurrentEquationsOfAnActiveCluster) {
    const std::string scheme4 = replaced(si_diode(), "flow-scheme        = 0", "flow-scheme        = 4");
    const auto active = run(scheme4);
    EXPECT_EQ(active.status, 1) << active.out;
    EXPECT_TRUE(has_line(active.out, " main: Calculate current classically.")) << active.out;
    EXPECT_TRUE(contains(active.out + active.err, "Error current_poisson: not available in this build."));

    // Switched off, the cluster asks for no current: the classical run ends normally.
    const auto off = run(replaced(scheme4, "cluster-number = 1  region-numbers = 1 2",
                                  "cluster-number = 1  region-numbers = 1 2  deactivate-cluster = yes"));
    EXPECT_EQ(off.status, 0) << off.out << off.err;
    EXPECT_FALSE(contains(off.out, "Calculate current"));
}

TEST_F(CurrentRun, InputErrorsEndTheRunWithStatusOne) {
    struct error_case {
        const char* what;
        std::string from, to;
        std::vector<std::string> lines;
    };
    const std::string region1 =
        " region-number = 1  base-geometry = line  region-priority = 1  x-coordinates = 0d0 2000d0\n";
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
    };
    for (const auto& c : cases) {
        const auto r = run(replaced(si_diode(), c.from, c.to));
        EXPECT_EQ(r.status, 1) << c.what << "\n" << r.out << r.err;
        for (const auto& l : c.lines)
            EXPECT_TRUE(has_line(r.out, l)) << c.what << ": [" << l << "]\n" << r.out;
        EXPECT_FALSE(has_line(r.out, " Processing of input file finished.")) << c.what;
    }
}

TEST_F(CurrentRun, EveryRunReadsTheRegistries) {
    // An input without current clusters still needs both registries.
    const std::string gaas =
        read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / "pn_junction_gaas_1d.in");
    test_support::write_file(dir / "database.in", test_support::without_block(
                                                      shipped_data_file("database.in"), "$transport-models"));
    const auto r = run(gaas);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(has_line(r.out, " No transport models specified in database.in!")) << r.out;
    EXPECT_TRUE(has_line(r.out, " Cannot calculate current without model!"));
}
