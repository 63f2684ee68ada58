// Runs the built program on the one-dimensional quantum-well example, whose
// materials get their parameter records from the shipped database, and on
// variants whose materials the database cannot serve.
#include "sq3_run_fixture.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

class MaterialsRun : public sq3_run_fixture {
  protected:
    MaterialsRun() : sq3_run_fixture("e2e_materials_") {}

    // The example with the debug level that prints the progress lines.
    std::string example() const {
        std::string in = read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / "quantum_well_1d.in");
        const auto p = in.find("debug-level                = 0");
        EXPECT_NE(p, std::string::npos);
        in.replace(p, std::string("debug-level                = 0").size(), "debug-level                = 3");
        return in;
    }
};

} // namespace

TEST_F(MaterialsRun, RecordsAreFilledRightAfterTheMaterials) {
    const auto r = run(example());
    const auto materials = r.out.find("\n done get_material_info\n");
    ASSERT_NE(materials, std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("\n done alloc_mat_models\n"),
              materials + std::string("\n done get_material_info").size())
        << r.out;
    // The input goes on, and the run to its end.
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(has_line(r.out, " Thank you for using semquill3!"));
}

TEST_F(MaterialsRun, AMaterialTypeWithoutDefaultsStops) {
    std::string in = example();
    const auto p = in.find("material-name = GaAs");
    ASSERT_NE(p, std::string::npos);
    in.insert(p, "material-type = NoSuchType  ");
    const auto r = run(in);
    EXPECT_EQ(r.status, 1);
    const auto lines = lines_of(r.out);
    ASSERT_GE(lines.size(), 6u) << r.out;
    EXPECT_EQ(
        std::vector<std::string>(lines.end() - 6, lines.end()),
        (std::vector<std::string>{" ERROR detected in SUBROUTINE default_zb_binary_models!",
                                  " No database entry matches the material type of this material.",
                                  " Material name : GaAs", " Material type : NoSuchType",
                                  " Keyword       : $binary-zb-default", " Specifier     : binary-type"}))
        << r.out;
}
