// The device set-up of the outer sweep on a small device.
#include "main/outer_sweep.hpp"

#include "../setup_structure/material_setup_fixture.hpp"

#include "common/system_specific_module.hpp"
#include "control_routines/flow_control.hpp"
#include "store_data/physical_data.hpp"
#include "store_data/potentials/potentials.hpp"

#include <filesystem>

namespace fs = std::filesystem;

class OuterStepSetUpTest : public MaterialSetupFixture {
  protected:
    void SetUp() override {
        MaterialSetupFixture::SetUp();
        write("keywords.in", "$other optional\nx integer optional\n$end_other optional\n");
        sq3::system_specific_module::outputdirc = "out/";
    }
};

// The device set-up of an outer step on a small GaAs device, in its order,
// then the one step of the voltage-sweep loops.
TEST_F(OuterStepSetUpTest, RunsInOrder) {
    device({{1, "GaAs"}}, {{grid_test::even_planes(3)}}, false);
    sq3::flow_control::no_strain_l = true;
    parse("$other\n x = 1\n$end_other\n");
    const auto r = test_support::run_captured([] { sq3::main_program::outer_sweep(); });
    ASSERT_FALSE(r.stopped()) << r.message << r.out;
    const std::vector<std::string> order = {
        " main: Output of material parameters finished. ($output-material)",
        " main: Now calculate strain.",
        "  strain-calculation  = zero-strain-amorphous",
        " main: Now setup quantum cluster.",
        " main: Now generate new band structure of strained heterostructure.",
        " main: Setup dielectricity done.",
        " main: Setup band edge done.",
        " main: Setup nonparabolicities done.",
        " main: Setup density of states done.",
        " main: Setup doping done.",
        " main: Setup interface states done.",
        " main: Check electrolyte (or graphene) done.",
        " main: Get for each grid point the intrinsic density (bulk).",
        " Setup piezoelectricity:",
        "Equilibrium calculation.",
        "Calculate built-in potential classically (no quantum mechanics).",
        " Message newton: Initial guess is root.",
        " main: flow-scheme =            0",
        " main: Do nothing.",
        " main: flow-scheme part finished.",
        " main: Output done."};
    std::size_t at = 0;
    for (const auto& l : lines(r.out))
        if (at < order.size() && l == order[at]) ++at;
    EXPECT_EQ(at, order.size()) << "missing: " << (at < order.size() ? order[at] : "") << "\n" << r.out;
    // The run-wide fields exist from the first outer step on.
    EXPECT_TRUE(sq3::potentials::phiv.allocated());
    // Every unknown has its intrinsic density (GaAs at 300 K: a few 1e6 cm^-3).
    const auto& ni = sq3::physical_data::intrinsicdensityv;
    ASSERT_TRUE(ni.allocated());
    ASSERT_GT(ni.size(), 0u);
    for (double v : ni.flat())
        EXPECT_GT(v, 0.0);
    EXPECT_TRUE(fs::exists("out/material_parameters/MaterialParameters_Material001_GaAs.dat"));
}
