// The substrate of every material and its lattice: from the database
// (binaries, ternaries with bowing), from the input, at the lattice
// temperature, for the run and for single materials, and the stops.
#include "control_routines/control_numeric.hpp"
#include "input_parser/mod_global_parameters.hpp"
#include "input_parser/strain_and_substrate/substrate_lattices.hpp"

#include "../orientation/orientation_fixture.hpp"

namespace sl = sq3::mod_substrate_lattices;

namespace {

using lattice = std::array<double, 3>;

struct result {
    std::vector<lattice> lattices;
    std::vector<int> models;
    std::string out;
};

} // namespace

class SubstrateTest : public OrientationTest {
  protected:
    void SetUp() override {
        OrientationTest::SetUp();
        read_database();
    }

    // The state of a fresh test, for the next case of a table.
    void fresh() {
        reset_state();
        read_database();
    }

    // The lattices of `n` materials for the domain entry and the material
    // entries of the input.
    result lattices(const std::string& domain, const std::vector<std::string>& material, std::size_t n = 1) {
        result r{std::vector<lattice>(n), std::vector<int>(n, 0), ""};
        r.out = run(input(domain, material), [&] { sl::substrate_lattices(r.lattices, r.models); });
        return r;
    }
};

// Two materials on the run's substrate: the substrate line, then one line
// per material.
TEST_F(SubstrateTest, EveryMaterialOnTheSubstrateOfTheRun) {
    const result r = lattices("pseudomorphic-on = GaAs", {"GaAs", "AlAs"}, 2);
    EXPECT_EQ(lines(r.out),
              (std::vector<std::string>{
                  " $domain-coordinates: Getting lattice constants for substrate material = GaAs",
                  "  latticesM(i,:) =     0.56532500    0.56532500    0.56532500 [nm]",
                  "  latticesM(i,:) =     0.56532500    0.56532500    0.56532500 [nm]"}));
    EXPECT_EQ(r.models, (std::vector<int>{1, 1}));
    EXPECT_EQ(r.lattices[1], (lattice{0.565325, 0.565325, 0.565325}));
}

// Substrates of the database, ternaries interpolated between their end
// binaries (x weighting binary(x)), and substrates the input describes.
TEST_F(SubstrateTest, LatticeOfEachKindOfSubstrate) {
    const double ingaas = 0.2 * 0.60583 + 0.8 * 0.565325; // bowing 0
    const struct {
        const char* what;
        std::string domain;
        lattice expected;
        int model;
    } cases[] = {
        {"zincblende binary", "pseudomorphic-on = GaAs", {0.565325, 0.565325, 0.565325}, 1},
        {"zincblende ternary",
         "pseudomorphic-on = In(x)Ga(1-x)As alloy-concentration = 0.2d0",
         {ingaas, ingaas, ingaas},
         2},
        {"ternary at 0: binary(1-x)",
         "pseudomorphic-on = In(x)Ga(1-x)As alloy-concentration = 0d0",
         {0.565325, 0.565325, 0.565325},
         2},
        {"ternary at 1: binary(x)",
         "pseudomorphic-on = In(x)Ga(1-x)As alloy-concentration = 1d0",
         {0.60583, 0.60583, 0.60583},
         2},
        {"wurtzite binary", "pseudomorphic-on = GaN", {0.3189, 0.3189, 0.5185}, 3},
        {"wurtzite ternary",
         "pseudomorphic-on = Al(x)Ga(1-x)N alloy-concentration = 0.5d0",
         {0.31505, 0.31505, 0.50835},
         4},
        {"a substrate the database does not know",
         "pseudomorphic-on = MyWurtzite crystal-type = wurtzite lattice-constants = 0.3d0 0.3d0 0.5d0",
         {0.3, 0.3, 0.5},
         3},
        {"a ternary of the database with its lattice given: no alloy needed",
         "pseudomorphic-on = In(x)Ga(1-x)As lattice-constants = 0.58d0 0.58d0 0.58d0",
         {0.58, 0.58, 0.58},
         2},
        {"the crystal type of a database material is ignored",
         "pseudomorphic-on = GaAs crystal-type = wurtzite",
         {0.565325, 0.565325, 0.565325},
         1},
    };
    for (const auto& c : cases) {
        fresh();
        const result r = lattices(c.domain, {"GaAs"});
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_NEAR(r.lattices[0][i], c.expected[i], 1e-14) << c.what;
        EXPECT_EQ(r.models[0], c.model) << c.what;
    }
    fresh();
    EXPECT_TRUE(contains(lattices(cases[1].domain, {"GaAs"}).out,
                         "  latticesM(i,:) =     0.57342600    0.57342600    0.57342600 [nm]"));
}

// With temperature-dependent lattice constants at 400 K: the database
// coefficients on a binary and on each end binary of a ternary (not on the
// bowing), the input's coefficients on input constants, none when the run's
// substrate gives none; with the switch off the constants stay.
TEST_F(SubstrateTest, LatticeAtTheLatticeTemperature) {
    const double dt = 100;
    const double ingaas = 0.2 * (0.60583 + dt * 2.74e-6) + 0.8 * (0.565325 + dt * 3.88e-6);
    const struct {
        const char* what;
        std::string domain;
        bool on;
        double a;
    } cases[] = {
        {"database binary", "pseudomorphic-on = GaAs", true, 0.565325 + dt * 3.88e-6},
        {"database ternary", "pseudomorphic-on = In(x)Ga(1-x)As alloy-concentration = 0.2d0", true, ingaas},
        {"input constants and coefficients",
         "pseudomorphic-on = GaAs lattice-constants = 0.5d0 0.5d0 0.5d0 "
         "lattice-constants-temp-coeff = 1d-3 1d-3 1d-3",
         true, 0.6},
        {"input constants without coefficients",
         "pseudomorphic-on = GaAs lattice-constants = 0.5d0 0.5d0 0.5d0", true, 0.5},
        {"switch off", "pseudomorphic-on = GaAs", false, 0.565325},
    };
    for (const auto& c : cases) {
        fresh();
        sq3::mod_global_parameters::lattice_temp = 400;
        sq3::control_numeric::latticeconstantstempcoeffonl = c.on;
        const result r = lattices(c.domain, {"GaAs"});
        EXPECT_NEAR(r.lattices[0][0], c.a, 1e-14) << c.what;
    }
}

// A material's own substrate replaces its row and model number only and
// prints nothing; nothing of one material's substrate, neither the alloy
// content nor the temperature coefficients, carries over to the next.
TEST_F(SubstrateTest, SubstratesOfSingleMaterials) {
    sq3::mod_global_parameters::lattice_temp = 400;
    sq3::control_numeric::latticeconstantstempcoeffonl = true;
    const std::string cubic = "crystal-type = zincblende lattice-constants = 0.5d0 0.5d0 0.5d0";
    const result r =
        lattices("pseudomorphic-on = GaAs lattice-constants = 0.56d0 0.56d0 0.56d0",
                 {"GaAs", "GaN pseudomorphic-on = GaN lattice-constants = 0.3d0 0.3d0 0.5d0",
                  "AlAs pseudomorphic-on = A " + cubic + " lattice-constants-temp-coeff = 1d-3 1d-3 1d-3",
                  "InAs pseudomorphic-on = B " + cubic},
                 4);
    EXPECT_EQ(lines(r.out).size(), 1u + 4u) << r.out;
    EXPECT_EQ(r.models, (std::vector<int>{1, 3, 1, 1}));
    EXPECT_EQ(r.lattices[0], (lattice{0.56, 0.56, 0.56}));
    EXPECT_EQ(r.lattices[1], (lattice{0.3, 0.3, 0.5}));
    EXPECT_NEAR(r.lattices[2][0], 0.6, 1e-14);
    EXPECT_EQ(r.lattices[3], (lattice{0.5, 0.5, 0.5}));
}

// Substrates that cannot be given a lattice stop with their messages.
TEST_F(SubstrateTest, SubstrateErrorsStop) {
    const struct {
        const char* what;
        std::string domain;
        std::vector<std::string> material;
        std::pair<std::string, std::string> db;
        std::vector<std::string> lines;
        std::size_t n = 0; // materials of the run; 0: one per "$material" entry
    } cases[] = {
        {"no substrate",
         "",
         {"GaAs"},
         {},
         {"ERROR detected in SUBROUTINE substrate_lattices().", "Missing entry in input file.",
          "Keyword   : $domain-coordinates", "Specifier : pseudomorphic-on"}},
        {"two domain entries",
         "pseudomorphic-on = GaAs x-coordinates = 0d0 10d0",
         {"GaAs"},
         {},
         {"Multiple entries in input file for a `unique` quantity.", "Specifier : pseudomorphic-on"}},
        {"two lattice constants",
         "pseudomorphic-on = GaAs lattice-constants = 0.5d0 0.5d0",
         {"GaAs"},
         {},
         {"the lattice constants.", "Expected size of array:     3", "Your input (size of array): 2"}},
        {"four coefficients",
         "pseudomorphic-on = GaAs lattice-constants-temp-coeff = 1d-3 1d-3 1d-3 1d-3",
         {"GaAs"},
         {},
         {"the coefficients of the temperature dependent lattice constants.",
          "Your input (size of array): 4"}},
        {"a ternary without alloy content",
         "pseudomorphic-on = In(x)Ga(1-x)As",
         {"GaAs"},
         {},
         {"ERROR in subroutine substrate_lattices(...)", "be useful - wouldn`t it?"}},
        {"the alloy content of one material is not the next one's",
         "pseudomorphic-on = GaAs",
         {"GaAs pseudomorphic-on = In(x)Ga(1-x)As alloy-concentration = 0.2d0",
          "AlAs pseudomorphic-on = In(x)Ga(1-x)As"},
         {},
         {"be useful - wouldn`t it?"}},
        {"a crystal type in capitals",
         "pseudomorphic-on = MyCubic crystal-type = Zincblende lattice-constants = 0.5d0 0.5d0 0.5d0",
         {"GaAs"},
         {},
         {"Error get_lattice_cos: crystal_typeC not known.",
          "                       crystal_typeC = Zincblende"}},
        {"an unknown substrate without lattice constants",
         "pseudomorphic-on = MyWurtzite crystal-type = wurtzite",
         {"GaAs"},
         {},
         {"Either you have forgotten to specify the lattice constants"}},
        {"a material type the model block lacks",
         "pseudomorphic-on = GaAs",
         {"GaAs"},
         {"material-model = zb-binary    material-type = GaAs\n",
          "material-model = zb-binary    material-type = GaAsX\n"},
         {"Error get_lattice_cos: The database has no entry for the substrate.",
          "Keyword   : $binary-zb-default", "Wanted    : GaAsX"}},
        {"a material number that names no material",
         "pseudomorphic-on = GaAs",
         {"GaAs", "AlAs pseudomorphic-on = GaAs"},
         {},
         {"The material-number of this entry names no material.", "material-number     = 2"},
         1},
    };
    for (const auto& c : cases) {
        reset_state();
        read_database(c.db.first, c.db.second);
        std::vector<lattice> l(c.n != 0 ? c.n : c.material.size());
        std::vector<int> m(l.size(), 0);
        const std::string out = run_stops(input(c.domain, c.material), [&] { sl::substrate_lattices(l, m); });
        for (const auto& line : c.lines)
            EXPECT_TRUE(has_line(out, line)) << c.what << ": " << line << "\n" << out;
    }
}
