// The section "global": dimension, crystal orientation, magnetic field and substrate.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "../database/database_fixture.hpp"
#include "input/input.hpp"
#include "numerics/units.hpp"

using semquill::Input;
using sq_test::has;
using test_support::run_stopping;

namespace {

struct LoadedInput {
    test_support::stop_result result;
    std::unique_ptr<Input> input = std::make_unique<Input>();
    LoadedInput() = default;
    LoadedInput(LoadedInput&&) = default;
    ~LoadedInput() {
        if (input) input->release();
    }
};

LoadedInput loadGlobal(const std::string& global) {
    const auto dir = test_support::fresh_dir("input_global_section");
    const std::string file = (dir / "device.in").string();
    test_support::write_file(file, "global { simulate2D { } temperature = 300 " + global + " }\n");
    LoadedInput l;
    l.result = run_stopping([&] { l.input->open(file, semquill::Path(sq_test::installFolder).toString()); });
    return l;
}

const std::string zb100 = "crystal_zb { x_hkl = [1, 0, 0] y_hkl = [0, 1, 0] } ";

} // namespace

TEST(GlobalSection, Orientation) {
    const double r = 1 / std::sqrt(2.0);
    struct Case {
        const char* global;
        int crystal;
        std::array<double, 9> matrix; // row after row
    };
    const Case cases[] = {
        {"crystal_zb { x_hkl = [1, 0, 0] y_hkl = [0, 1, 0] }", 0, {1, 0, 0, 0, 1, 0, 0, 0, 1}},
        {"crystal_zb { x_hkl = [1, 1, 0] y_hkl = [-1, 1, 0] }", 0, {r, -r, 0, r, r, 0, 0, 0, 1}},
        // Truncated toward zero: (1.9, 0, 0) is (1, 0, 0), (0, -1.9, 0) is (0, -1, 0).
        {"crystal_zb { x_hkl = [1.9, 0, 0] y_hkl = [0, -1.9, 0] }", 0, {1, 0, 0, 0, -1, 0, 0, 0, -1}},
        {"crystal_wz { x_hkl = [1, 0, 0] y_hkl = [-1, 2, 0] }", 1, {1, 0, 0, 0, 1, 0, 0, 0, 1}},
        // With both crystals the zincblende one is used.
        {"crystal_wz { x_hkl = [1, 0, 0] y_hkl = [0, 1, 0] } crystal_zb { x_hkl = [0, 0, 1] y_hkl = [1, 0, "
         "0] }",
         0,
         {0, 1, 0, 0, 0, 1, 1, 0, 0}},
    };
    for (const Case& c : cases) {
        const auto l = loadGlobal(c.global);
        ASSERT_FALSE(l.result.stopped) << c.global << "\n" << l.result.out;
        const auto& g = l.input->global;
        EXPECT_EQ(g.crystal, c.crystal) << c.global;
        EXPECT_EQ(g.dimension, 2);
        for (int i = 0; i < 9; ++i)
            EXPECT_NEAR(g.orientation.v[i], c.matrix[static_cast<std::size_t>(i)], 1e-15)
                << c.global << " " << i;
    }
}

TEST(GlobalSection, Stops) {
    struct Case {
        const char* global;
        const char* message;
        // The line added after the message, from its item on, and how it ends.
        const char* added = "";
        const char* ends = "";
    };
    const Case cases[] = {
        {"", "ERROR: Undefined crystal structure (GlobalIn::doPrepare)!\n"},
        {"crystal_zb { x_hkl = [1, 1, 0] y_hkl = [1, 0, 0] }",
         "ERROR: Normals to crystallographic planes x_hkl and y_hkl are not perpendicular "
         "(GlobalIn::doPrepare)!\n",
         "The Miller indices item 'x_hkl' = [1, 1, 0] of group 'global/crystal_zb' in ",
         "device.in, line 1 give normals whose scalar product is 1, not 0.\n"},
        {"crystal_zb { x_hkl = [1, 1, 0] y_hkl = [0, 2, 1] }",
         "ERROR: Normals to crystallographic planes x_hkl and y_hkl are not perpendicular "
         "(GlobalIn::doPrepare)!\n",
         "The Miller indices item 'x_hkl' = [1, 1, 0] of group 'global/crystal_zb' in ",
         "device.in, line 1 give normals whose scalar product is 2, not 0.\n"},
        {"crystal_wz { x_hkl = [1, 0, 0] y_hkl = [0, 1, 0] }",
         "ERROR: Normals to crystallographic planes x_hkl and y_hkl are not perpendicular "
         "(GlobalIn::doPrepare)!\n",
         "The Miller indices item 'x_hkl' = [1, 0, 0] of group 'global/crystal_wz' in ",
         "device.in, line 1 give normals whose scalar product is 0.666667, not 0.\n"},
        {"crystal_zb { x_hkl = [0, 0, 0] y_hkl = [1, 0, 0] }",
         "ERROR: Vector with norm zero (GlobalIn::doPrepare)\n",
         "The Miller indices item 'x_hkl' = [0, 0, 0] of group 'global/crystal_zb' in "},
        {"crystal_zb { x_hkl = [1, 0, 0] y_hkl = [0, 0, 0] }",
         "ERROR: Vector with norm zero (GlobalIn::doPrepare)\n",
         "The Miller indices item 'y_hkl' = [0, 0, 0] of group 'global/crystal_zb' in "},
        {"crystal_zb { x_hkl = [1, 0, 0] y_hkl = [0, 1, 0] } magnetic_field { direction = [0, 0, 0] strength "
         "= 1 }",
         "ERROR: Direction of the magnetic field has length zero (GlobalIn::doPrepare)!\n",
         "The field's item 'direction' = [0, 0, 0] of group 'global/magnetic_field' in "},
    };
    for (const Case& c : cases) {
        const auto l = loadGlobal(c.global);
        EXPECT_TRUE(l.result.stopped) << c.global;
        const std::string text = l.result.text;
        EXPECT_EQ(text.substr(0, text.find('\n') + 1), c.message) << c.global;
        const std::string added = text.substr(text.find('\n') + 1);
        if (!*c.added) {
            EXPECT_EQ(added, "") << c.global;
            continue;
        }
        EXPECT_EQ(added.rfind(c.added, 0), 0u) << c.global << "\n" << added;
        const std::string ends = c.ends;
        EXPECT_TRUE(added.size() >= ends.size() && added.substr(added.size() - ends.size()) == ends)
            << c.global << "\n"
            << added;
    }
}

TEST(GlobalSection, MagneticField) {
    const double tesla = semquill::Units::T;
    struct Case {
        std::string field;
        std::array<double, 3> expected;
    };
    const Case cases[] = {
        {"", {0, 0, 0}},
        {"magnetic_field { }", {0, 0, 0}},
        {"magnetic_field { direction = [0, 0, 2] strength = 3 }", {0, 0, 3 * tesla}},
        // A short list keeps the default third component: direction (1, 1, 1).
        {"magnetic_field { direction = [1, 1] strength = 1 }",
         {tesla / std::sqrt(3.0), tesla / std::sqrt(3.0), tesla / std::sqrt(3.0)}},
    };
    for (const Case& c : cases) {
        const auto l = loadGlobal(zb100 + c.field);
        ASSERT_FALSE(l.result.stopped) << c.field << "\n" << l.result.out;
        const auto b = l.input->global.getMagneticField();
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_NEAR(b[i], c.expected[i], 1e-12 * tesla) << c.field << " " << i;
    }
}

TEST(GlobalSection, Substrate) {
    const auto db = sq_test::openDatabase(sq_test::installFolder + "/syntax/zincblende.in");
    ASSERT_FALSE(db.result.stopped) << db.result.out;
    struct Case {
        const char* substrate;
        const char* message;    // empty: accepted
        const char* added = ""; // the line added after the message, from its item on
    };
    const Case cases[] = {
        {"substrate { name = \"InGaAs\" alloy_x = 0.5 alloy_y = 0.1 }",
         "ERROR: Ternary substrate material may not have an alloy constant y!\n"},
        {"substrate { name = \"InGaAs\" alloy_x = 0.5 alloy_y = -0.1 }", ""},
        {"substrate { name = \"AlGaAs\" alloy_y = 0.2 }",
         "ERROR: Ternary substrate material may not have an alloy constant y!\n"},
        {"substrate { name = \"GaAs\" alloy_x = 0.1 }",
         "ERROR: Binary substrate material may not have an alloy constant x or y!\n"},
        {"substrate { name = \"AlGaInAs\" alloy_x = 0.6 alloy_y = 0.5 }",
         "ERROR: This quaternary substrate material requires alloy_x + alloy_y <= 1!\n"},
        {"substrate { name = \"InGaAsP\" alloy_x = 0.6 alloy_y = 0.5 }", ""},
        {"substrate { name = \"gaas\" }", "ERROR: Substrate material not found in database!\n",
         "The substrate's item 'name' = \"gaas\" of group 'global/substrate' in "},
    };
    for (const Case& c : cases) {
        const auto l = loadGlobal(zb100 + c.substrate);
        ASSERT_FALSE(l.result.stopped) << c.substrate << "\n" << l.result.out;
        const auto r = run_stopping([&] { l.input->global.setupSubstrate(db.db->materials); });
        EXPECT_EQ(r.stopped, *c.message != 0) << c.substrate;
        EXPECT_EQ(r.text.substr(0, r.text.find('\n') + 1), c.message) << c.substrate;
        EXPECT_EQ(r.text.substr(r.text.find('\n') + 1).rfind(c.added, 0), 0u) << c.substrate << "\n"
                                                                              << r.text;
        if (*c.added) {
            EXPECT_NE(r.text.find(", line 1 is the name of no material of the database"), std::string::npos)
                << r.text;
        }
    }
    const auto l = loadGlobal(zb100 + "substrate { name = \"GaAs\" }");
    l.input->global.setupSubstrate(db.db->materials);
    EXPECT_EQ(l.input->global.substrate.materialIndex, 0);
    const auto again = run_stopping([&] { l.input->global.setupSubstrate(db.db->materials); });
    EXPECT_EQ(again.text, "ERROR: Index already initialized (SubstrateIn::setup)!\n");
}

TEST(GlobalSection, Dump) {
    const auto l = loadGlobal("crystal_zb { x_hkl = [0, 0, 1] y_hkl = [1, 0, 0] } "
                              "crystal_wz { x_hkl = [1, 0, 0] y_hkl = [-1, 2, 0] } "
                              "substrate { name = \"AlGaAs\" alloy_x = 0.3 alloy_z = 0.7 }");
    ASSERT_FALSE(l.result.stopped) << l.result.out;
    const auto dump = run_stopping([&] { l.input->global.print(); }).out;
    EXPECT_EQ(dump, "-----------------------\n Domain Specifications \n-----------------------\n"
                    "Temperature: 300\nCrystal orientation zincblende\nx_hkl = (0,0,1)\ny_hkl = (1,0,0)\n"
                    "Crystal orientation wurtzite\nx_hkl = (1,0,0)\ny_hkl = (-1,2,0)\n"
                    "substrate: AlGaAs x: 0.3 y: 0\n");
}
