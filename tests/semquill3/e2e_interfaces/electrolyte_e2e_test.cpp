// Runs the built program on the Gouy-Chapman example: a wall at 50 mV in a
// 0.1 M 1:1 salt solution solved with the Poisson-Boltzmann equation. The
// potential follows the analytic Gouy-Chapman profile, the ion charge
// beyond a plane balances the Grahame charge of the potential there, the
// electrolyte reports give the Debye length, and the set-up runs again in
// every step of an outer sweep.
#include "sq3_run_fixture.hpp"

#include <gtest/gtest.h>

#include "column_rows.hpp"
#include "text_edit.hpp"

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using test_support::contains;
using test_support::has_line;
using test_support::numeric_rows;
using test_support::replaced;

namespace {

constexpr double e0 = 1.602176634e-19, kb = 1.380649e-23, eps0 = 8.8541878128e-12, na = 6.02214076e23;
constexpr double t = 300.0, eps_r = 78.5, c = 0.1, psi0 = 0.05;
// The wall is the inner edge of the 0.05 nm contact.
constexpr double wall = 0.05;

double debye_nm() {
    return std::sqrt(eps_r * eps0 * kb * t / (2 * e0 * e0 * na * 1000 * (c + 2e-7))) * 1e9;
}
double gouy_chapman(double x) {
    const double u = 4 * kb * t / e0;
    return u * std::atanh(std::tanh(psi0 / u) * std::exp(-(x - wall) / debye_nm()));
}
// The charge of the diffuse layer beyond a plane at potential phi, in
// 1e11 e/cm^2.
double grahame(double phi) {
    return -std::sqrt(8 * c * na * 1000 * eps_r * eps0 * kb * t) * std::sinh(e0 * phi / (2 * kb * t)) /
           (e0 * 1e15);
}

class ElectrolyteRun : public sq3_run_fixture {
  protected:
    ElectrolyteRun() : sq3_run_fixture("e2e_electrolyte_") {}

    static std::string example() {
        return read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / "electrolyte_gouy_chapman_1d.in");
    }
    fs::path out(const std::string& name) const { return dir / "output" / name; }
};

double value_at(const std::vector<std::vector<double>>& rows, double x) {
    for (const auto& r : rows)
        if (std::abs(r[0] - x) < 1e-6) return r[1];
    ADD_FAILURE() << "no row at " << x;
    return 0;
}

} // namespace

TEST_F(ElectrolyteRun, GouyChapmanProfileAndGrahameCharge) {
    const auto r = run(example());
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(has_line(r.out, " main: Check electrolyte (or graphene) done.")) << r.out;
    EXPECT_NEAR(debye_nm(), 0.964963, 1e-5);
    const auto potential = numeric_rows(out("band_structure/potential1D.dat"));
    for (double x : {0.5, 1.0, 2.0, 4.0}) {
        SCOPED_TRACE(x);
        EXPECT_NEAR(value_at(potential, x), gouy_chapman(x), 0.02 * gouy_chapman(x));
    }
    // The surface charge for 50 mV, and the ion charge beyond 1 nm (box
    // integral of density1Dion_total.dat in 1e18 cm^-3 nm = 1e11 cm^-2).
    EXPECT_NEAR(grahame(psi0), -261.50, 0.01);
    const auto ions = numeric_rows(out("densities/density1Dion_total.dat"));
    double charge = 0;
    for (std::size_t i = 0; i + 1 < ions.size(); ++i)
        if (ions[i][0] >= 1.0 - 1e-9)
            charge += 0.5 * (ions[i][1] + ions[i + 1][1]) * (ions[i + 1][0] - ions[i][0]);
    const double expected = grahame(value_at(potential, 1.0));
    EXPECT_NEAR(charge, expected, 0.02 * std::abs(expected));

    const std::string report = read_file(out("electrolyte/DebyeScreeningLength1D.dat"));
    EXPECT_TRUE(has_line(report, " ion-number   ion-valency    ion-concentration [mol/l]  ion-name"))
        << report;
    const auto at = report.find(" Debye screening length: 1/kappa = ");
    ASSERT_NE(at, std::string::npos) << report;
    EXPECT_NEAR(std::stod(report.substr(at + 36)), 0.964963, 1e-5);
    EXPECT_TRUE(contains(report.substr(at), " [nm]"));
    // Six species, in two units, with a column per species; the electrolyte
    // profiles against position.
    for (const char* name : {"density1Dion001_ion006.dat", "density1Dion001_ion006_M.dat"}) {
        const auto rows = numeric_rows(out(std::string("densities/") + name));
        ASSERT_FALSE(rows.empty()) << name;
        EXPECT_EQ(rows[0].size(), 7u) << name;
    }
    const auto molar = numeric_rows(out("densities/density1Dion001_ion006_M.dat"));
    EXPECT_NEAR(value_at(molar, 10.0), 0.1, 1e-4); // Na+ in the bulk
    for (const char* name : {"IonicStrength_vs_distance1D.dat", "DebyeScreeningLength_vs_distance1D.dat",
                             "pH_vs_distance1D.dat", "IonicStrength1D.dat"})
        EXPECT_TRUE(fs::exists(out(std::string("electrolyte/") + name))) << name;
    EXPECT_NEAR(value_at(numeric_rows(out("electrolyte/DebyeScreeningLength_vs_distance1D.dat")), 10.0),
                0.964963, 1e-5);
}

TEST_F(ElectrolyteRun, EveryStepOfAnOuterSweepSetsTheElectrolyteUpAgain) {
    const auto r =
        run(replaced(example(), " lattice-temperature = 300.0d0",
                     " lattice-temperature = 300.0d0\n temperature-sweep-active = yes\n"
                     " temperature-sweep-step-size = 10d0\n temperature-sweep-number-of-steps = 2\n"
                     " data-out-every-nth-step = 1"));
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    std::size_t steps = 0;
    for (auto p = r.out.find(" main: Check electrolyte (or graphene) done."); p != std::string::npos;
         p = r.out.find(" main: Check electrolyte (or graphene) done.", p + 1))
        ++steps;
    EXPECT_EQ(steps, 3u) << r.out;
}

TEST_F(ElectrolyteRun, BadElectrolyteSetUpStops) {
    struct bad_case {
        const char* what;
        std::string from, to, extra;
        std::vector<std::string> lines;
    };
    const bad_case cases[] = {
        {"a buffer without a model",
         " include-buffer        = no",
         " include-buffer = yes  buffer-name = acetate  buffer-concentration = 0.01d0",
         "\n$buffer-solutions\n buffer-name = acetate  number-of-ions = 2  ion-valency = -1d0 1d0\n"
         " ion-name-1 = A-  ion-name-2 = Na+  pKa = 4.756d0  dpKa_dT = 0d0  z_acid = "
         "0d0\n$end_buffer-solutions\n",
         {" BufferNameC = acetate", " Error CalcBufferIonConcentration: BufferNameC ill-defined."}},
        {"a water model too big for the electrolyte",
         " electrolyte-region    = 0d0 20d0",
         " electrolyte-region = 8.75d0 11.25d0\n local-dielectric-constant = hydrophobic\n"
         " local-dielectric-constant-min-max = 2d0 78.5d0",
         "",
         {" Your electrolyte seems to be very small (~ 1.5 nm)."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto r = run(replaced(example(), c.from, c.to) + c.extra);
        EXPECT_EQ(r.status, 1) << r.out << r.err;
        for (const auto& l : c.lines)
            EXPECT_TRUE(has_line(r.out, l)) << r.out;
    }
}

namespace {

// The example with 5 nm of GaAs under the electrolyte and an electrolyte
// interface state between them, at pH 4.
std::string on_gaas(std::string in) {
    in = replaced(
        in, " x-coordinates =  0d0    20d0",
        " x-coordinates =  5d0    20d0\n region-number = 4  base-geometry = line  region-priority = 1"
        "  x-coordinates =  0d0 5d0");
    in = replaced(in, "region-numbers = 1 4", "region-numbers = 1 5");
    in = replaced(in, " cluster-number = 3  region-numbers = 3\n",
                  " cluster-number = 3  region-numbers = 3\n cluster-number = 4  region-numbers = 4\n");
    in = replaced(in, " material-number = 1  material-name = Electrolyte  cluster-numbers = 1 2 3",
                  " material-number = 1  material-name = GaAs         cluster-numbers = 2 4\n"
                  " material-number = 2  material-name = Electrolyte  cluster-numbers = 1 3");
    in = replaced(in, " electrolyte-region    = 0d0 20d0", " electrolyte-region    = 5d0 20d0");
    in = replaced(in, "pH-value              = 7d0", "pH-value              = 4d0");
    for (int k = 0; k < 2; ++k)
        in = replaced(in, "ion-region = 0d0 20d0", "ion-region = 5d0 20d0");
    return in + "\n$material-interfaces\n interface-number = 1  apply-between-material-numbers = 1 2"
                "  state-numbers = 1\n$end_material-interfaces\n$interface-states\n state-number = 1"
                "  state-type = electrolyte  interface-density = 1d14\n adsorption-constant = 1d-6"
                "  dissociation-constant = 1d-10\n$end_interface-states\n";
}

} // namespace

TEST_F(ElectrolyteRun, InterfaceStateSetsTheWaterIonsAndMarksTheElectrolyteSide) {
    const auto r = run(on_gaas(example()));
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    std::vector<std::vector<double>> ions;
    std::istringstream report(read_file(out("electrolyte/IonicStrength1D.dat")));
    std::string line;
    std::getline(report, line);
    for (int k = 0; k < 6 && std::getline(report, line); ++k)
        ions.push_back(test_support::numbers_of(line));
    ASSERT_EQ(ions.size(), 6u);
    const double expected[] = {0.1, 0.1, 1e-4, 1e-10, 1e-4 - 1e-10, 0.0};
    for (int k = 0; k < 6; ++k)
        EXPECT_NEAR(ions[static_cast<std::size_t>(k)][2], expected[k], 1e-6 * expected[k]) << k;
    // At the interface node the GaAs copy is not electrolyte, the other copy
    // is, and the ions are marked from the next node on.
    const auto column = numeric_rows(out("electrolyte_profile1D.dat"));
    const auto na = numeric_rows(out("electrolyte_profile1D_ion001.dat"));
    EXPECT_EQ(value_at(column, 4.999), 0.0);
    EXPECT_EQ(value_at(column, 5.001), 1.0);
    EXPECT_EQ(value_at(na, 5.001), 0.0);
    EXPECT_EQ(value_at(na, 5.05), 1.0);

    // Without the ion block there are no water ions for the pH to set.
    std::string in = on_gaas(example());
    in.erase(in.find("$electrolyte-ion-content"),
             in.find("$end_electrolyte-ion-content") + 28 - in.find("$electrolyte-ion-content"));
    const auto bad = run(in);
    EXPECT_EQ(bad.status, 1) << bad.out;
    EXPECT_TRUE(has_line(bad.out, "             Keyword: $electrolyte-ion-content")) << bad.out;
}

TEST_F(ElectrolyteRun, PhSweepsOfTheElectrolyteModesWithABuffer) {
    const std::string buffered =
        replaced(replaced(on_gaas(example()), " include-buffer        = no",
                          " include-buffer = yes  buffer-name = ACETATE  buffer-concentration = 0.01d0\n"
                          " pH-value-sweep-active = yes  pH-value-sweep-step-size = 1d0"
                          "  pH-value-sweep-number-of-steps = 2"),
                 "flow-scheme        = 4", "flow-scheme        = 30");
    // The pH sweep with the Poisson equation and the grid-point dependent
    // pKa' loop, which converges at every pH.
    const auto r = run(buffered);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(contains(r.out, " No. of grid point dependent pKa' iteration =")) << r.out;
    EXPECT_TRUE(has_line(r.out, " main: Electrolyte done")) << r.out;
    for (const char* name :
         {"Buffer1D_ind002.dat", "IonicStrength1D_ind002.dat", "DebyeScreeningLength1D_ind002.dat",
          "pKa_vs_distance1D_ind002.dat", "BufferIonConc_vs_distance1D_ind002.dat"})
        EXPECT_TRUE(fs::exists(out(std::string("electrolyte/") + name))) << name;
    // The titration table: a header and one line per pH.
    const auto table = test_support::lines(read_file(out("electrolyte/BufferIonConc_vs_pH1D.dat")));
    ASSERT_EQ(table.size(), 4u);
    const auto ph5 = test_support::numbers_of(table[2]);
    ASSERT_EQ(ph5.size(), 11u);
    // Acetate at pH 5: [A-] = c r / (1 + r), r = 10^(pH - pKa') with the
    // pKa' of the line.
    const double ratio = std::pow(10.0, ph5[0] - ph5[10]);
    EXPECT_NEAR(ph5[3], 0.01 * ratio / (1 + ratio), 1e-6);
    // The interface table is in 1e12 e/cm^2: the charged sites can never
    // exceed the 1e14 cm^-2 (= 100) of the interface state.
    const auto sites =
        test_support::lines(read_file(out("electrolyte/InterfacePotentialDensity_vs_pH1D.dat")));
    ASSERT_EQ(sites.size(), 4u);
    for (std::size_t k = 1; k < sites.size(); ++k) {
        const auto v = test_support::numbers_of(sites[k]);
        ASSERT_EQ(v.size(), 3u) << sites[k];
        EXPECT_LE(std::abs(v[2]), 100.0) << sites[k];
        EXPECT_GT(std::abs(v[2]), 1e-3) << sites[k];
    }

    // The buffer sweep alone refuses a spatially dependent pKa.
    const auto b = run(replaced(buffered, "flow-scheme        = 30", "flow-scheme        = 33"));
    EXPECT_EQ(b.status, 1) << b.out;
    EXPECT_TRUE(has_line(b.out, " Error main: If you want to use 'pKa-spatial-dependence = yes',")) << b.out;
}

namespace {

// The salt solution of the example on a 2D grid, 20 nm x 2 nm with nodes
// 0.5 nm apart, in a temperature sweep of two steps (300 K and 310 K).
const char* const electrolyte_2d =
    R"($simulation-dimension dimension = 2 orientation = 1 1 0 $end_simulation-dimension
$domain-coordinates x-coordinates = 0d0 20d0 y-coordinates = 0d0 2d0 pseudomorphic-on = GaAs $end_domain-coordinates
$regions
 region-number = 1  base-geometry = rectangle  region-priority = 1  x-coordinates = 0d0 20d0  y-coordinates = 0d0 2d0
 region-number = 2  base-geometry = rectangle  region-priority = 2  x-coordinates = 0d0 0.5d0  y-coordinates = 0d0 2d0
 region-number = 3  base-geometry = rectangle  region-priority = 2  x-coordinates = 19.5d0 20d0  y-coordinates = 0d0 2d0
$end_regions
$grid-specification
 x-grid-lines = 0d0 20d0  x-nodes = 39  x-grid-factors = 1d0
 y-grid-lines = 0d0 2d0  y-nodes = 3  y-grid-factors = 1d0
$end_grid-specification
$region-cluster
 cluster-number = 1  region-numbers = 1 4
 cluster-number = 2  region-numbers = 2
 cluster-number = 3  region-numbers = 3
$end_region-cluster
$material material-number = 1  material-name = Electrolyte  cluster-numbers = 1 2 3 $end_material
$electrolyte
 electrolyte-number = 1  electrolyte-region = 0d0 20d0 0d0 2d0  destination-directory = electrolyte/
 pH-value = 7d0  electrolyte-equation = Poisson-Boltzmann  include-buffer = no
$end_electrolyte
$electrolyte-ion-content
 ion-number = 1  ion-name = Na+  ion-concentration = 0.1d0  ion-valency =  1d0  ion-region = 0d0 20d0 0d0 2d0
 ion-number = 2  ion-name = Cl-  ion-concentration = 0.1d0  ion-valency = -1d0  ion-region = 0d0 20d0 0d0 2d0
$end_electrolyte-ion-content
$poisson-boundary-conditions
 poisson-cluster-number = 1  region-cluster-number = 2  boundary-condition-type = Dirichlet  potential = 0.05d0
 poisson-cluster-number = 2  region-cluster-number = 3  boundary-condition-type = Dirichlet  potential = 0d0
$end_poisson-boundary-conditions
$global-parameters
 lattice-temperature = 300.0d0  temperature-sweep-active = yes  temperature-sweep-step-size = 10d0
 temperature-sweep-number-of-steps = 1  data-out-every-nth-step = 1
$end_global-parameters
$simulation-flow-control flow-scheme = 4 strain-calculation = zero-strain-amorphous $end_simulation-flow-control
$output-densities destination-directory = densities/ ion-density = yes
 integrated-density = yes $end_output-densities
)";

} // namespace

TEST_F(ElectrolyteRun, IonFieldsOfATwoDimensionalSolution) {
    const auto r = run(electrolyte_2d);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    // Bulk concentration of each salt ion in 1e18 cm^-3.
    const double c0 = c * na * 1000 / 1e24;
    for (const auto& [step, temperature] : {std::pair{"_ind000", 300.0}, {"_ind001", 310.0}}) {
        SCOPED_TRACE(step);
        const auto field = [&](const std::string& name) {
            return test_support::first_column(out("densities/density2D" + name + step + ".dat"));
        };
        const auto total = field("ion_total"), neg = field("ion_total_neg"), pos = field("ion_total_pos");
        const auto na_ions = field("ion001"), cl_ions = field("ion002");
        ASSERT_EQ(total.size(), 41u * 5u);
        ASSERT_EQ(neg.size(), total.size());
        ASSERT_EQ(pos.size(), total.size());
        ASSERT_EQ(na_ions.size(), total.size());
        ASSERT_EQ(cl_ions.size(), total.size());
        // Boltzmann factors of a 1:1 salt: their product is the bulk
        // concentration squared wherever there is solution; the largest
        // anion density sits at the 50 mV contact.
        double largest = 0;
        int inside = 0;
        for (std::size_t a = 0; a < total.size(); ++a) {
            if (neg[a] == 0) continue;
            ++inside;
            EXPECT_NEAR(neg[a] * pos[a], c0 * c0, 2e-5 * c0 * c0) << a;
            EXPECT_NEAR(total[a], pos[a] - neg[a], 2e-5 * neg[a]) << a;
            EXPECT_NEAR(na_ions[a], pos[a], 2e-5 * pos[a]) << a;
            EXPECT_NEAR(-cl_ions[a], neg[a], 2e-5 * neg[a]) << a;
            largest = std::max(largest, neg[a]);
        }
        EXPECT_GT(inside, 39 * 3) << "every node of the solution";
        EXPECT_NEAR(largest, c0 * std::exp(e0 * psi0 / (kb * temperature)), 1e-4 * largest);
        // The profiles of the electrolyte in its own directory; no buffer, no pKa.
        const auto strength = test_support::first_column(
            out(std::string("electrolyte/IonicStrength_vs_distance2D") + step + ".dat"));
        ASSERT_EQ(strength.size(), total.size());
        EXPECT_NEAR(*std::max_element(strength.begin(), strength.end()), c, 1e-5);
        EXPECT_TRUE(fs::exists(out(std::string("electrolyte/pH_vs_distance2D") + step + ".fld")));
    }
    for (const auto& e : fs::recursive_directory_iterator(dir / "output"))
        EXPECT_FALSE(contains(e.path().filename().string(), "pKa")) << e.path();

    // Integrated per region cluster (step, three clusters, sum): the wall at
    // +50 mV gathers an excess of anions.
    const auto total = numeric_rows(out("densities/int_ion_total_dens2D.dat")),
               neg = numeric_rows(out("densities/int_ion_total_neg_dens2D.dat")),
               pos = numeric_rows(out("densities/int_ion_total_pos_dens2D.dat"));
    ASSERT_EQ(total.size(), 2u);
    ASSERT_EQ(neg.size(), 2u);
    ASSERT_EQ(pos.size(), 2u);
    for (std::size_t step = 0; step < 2; ++step) {
        ASSERT_EQ(total[step].size(), 5u);
        // Cluster 1 holds the solution between the contacts. The net charge
        // leaves the contact unknowns out, the two totals do not, so the net
        // charge lies between zero and their difference.
        EXPECT_GT(neg[step][1], pos[step][1]);
        EXPECT_GT(pos[step][1], 0.0);
        EXPECT_LT(total[step][1], 0.0);
        EXPECT_GT(total[step][1], pos[step][1] - neg[step][1]);
    }
}
