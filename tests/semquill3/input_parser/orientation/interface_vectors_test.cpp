// The growth axis of every material: the database default, the run's own and
// a material's own, the checks against the allowed axes and the warning for
// an axis outside the simulated ones.
#include "input_parser/orientation/interface_vectors.hpp"

#include "orientation_fixture.hpp"

namespace iv = sq3::mod_interface_vectors;

namespace {

using rows = std::vector<std::array<int, 3>>;

} // namespace

// Without input every material grows along the default x; the run's axis
// replaces it, a material's own replaces that for the material alone.
TEST_F(OrientationTest, GrowthAxesOfTheRunAndOfSingleMaterials) {
    const struct {
        const char* what;
        std::string domain;
        std::vector<std::string> materials;
        // One row per material, in material order. In the second case the run's 0 1 0 goes to
        // materials 1 and 3, while material 2 keeps its own 0 0 1.
        rows expected;
    } cases[] = {
        {"no axis anywhere", "", {"GaAs", "AlAs", "InAs"}, {{1, 0, 0}, {1, 0, 0}, {1, 0, 0}}},
        {"the run's axis and material 2's own",
         "growth-coordinate-axis = 0 1 0",
         {"GaAs", "AlAs growth-coordinate-axis = 0 0 1", "InAs"},
         {{0, 1, 0}, {0, 0, 1}, {0, 1, 0}}},
    };
    for (const auto& c : cases) {
        reset_state();
        read_database();
        // With all three axes simulated, no growth axis can fall outside the domain, so the
        // warning provoked in GrowthAxisOutsideTheSimulatedAxesWarns cannot disturb the empty
        // output expected below. It is set after reset_state so that the reset cannot undo it.
        sq3::module_common_masks::simulation_orientation = {1, 1, 1};
        // The caller sizes the result: one row for each material counted in the first argument of
        // interface_vectors.
        rows int_vecs(3);
        const std::string out =
            run(input(c.domain, c.materials), [&] { iv::interface_vectors(3, int_vecs); });
        EXPECT_EQ(int_vecs, c.expected) << c.what;
        EXPECT_EQ(out, "") << c.what;
    }
}

// An axis with a component along an axis the domain does not extend along
// is kept, with the warning; an axis along the simulated one gives none.
TEST_F(OrientationTest, GrowthAxisOutsideTheSimulatedAxesWarns) {
    // Only z is simulated in both passes. The first pass gives no axis, so the default 1 0 0
    // applies and has no part along z; the second asks for 0 0 1, which fits.
    for (const bool along_z : {false, true}) {
        reset_state();
        read_database();
        sq3::module_common_masks::simulation_orientation = {0, 0, 1};
        rows int_vecs(1);
        const std::string out = run(input(along_z ? "growth-coordinate-axis = 0 0 1" : ""),
                                    [&] { iv::interface_vectors(1, int_vecs); });
        if (along_z) {
            EXPECT_EQ(out, "");
            continue;
        }
        EXPECT_EQ(int_vecs, (rows{{1, 0, 0}}));
        // Comparing the whole list rather than looking for single lines also fails on an extra
        // line or a changed order.
        EXPECT_EQ(lines(out),
                  (std::vector<std::string>{
                      " Warning detected in SUBROUTINE interface_vectors(): Inconsistent input.",
                      " Growth coordinate axis =  1 0 0 is not within simulated subspace specified by:",
                      " simulation-orientation =  0 0 1"}));
    }
}

// Input and database axes that do not fit stop with their messages.
TEST_F(OrientationTest, GrowthAxisErrorsStop) {
    const struct {
        const char* what;
        std::string domain;
        // Materials are numbered by their place in this list, from 1: the second string of the
        // material-number case becomes material 2, although interface_vectors is told of one
        // material.
        std::vector<std::string> materials;
        // A text of the database and its replacement, for the cases whose fault lies in the
        // database. Dropping the last number of axes-possible leaves 8 numbers, and 8 is no
        // multiple of 3. The case with four numbers per axis changes three entries together: 4
        // numbers form one axis and the default equals it, so the database agrees with itself and
        // the misfit is with the rows of int_vecs, which hold three integers.
        std::pair<std::string, std::string> db;
        std::vector<std::string> lines;
    } cases[] = {
        {"the run's axis of two integers",
         "growth-coordinate-axis = 1 0",
         {"GaAs"},
         {},
         {"Inconsistent input.", "Amount of numbers found for specifier is 2",
          "to specify the growth-coordinate-axes."}},
        {"a material's axis of two integers",
         "",
         {"GaAs growth-coordinate-axis = 1 0"},
         {},
         {"Keyword   : $material", "Amount of numbers found for specifier is 2",
          "to specify the growth-coordinate-axis."}},
        {"the run's axis not allowed",
         "growth-coordinate-axis = 1 1 1",
         {"GaAs"},
         {},
         {"The growth-coordinate-axis 1 1 1 could not be found in the",
          "keyword = $domain-coordinates-defaults."}},
        {"a material's axis not allowed",
         "",
         {"GaAs growth-coordinate-axis = 1 1 1"},
         {},
         {"Keyword   : $material", "The growth-coordinate-axis 1 1 1 could not be found in the"}},
        {"the run's axis in an entry before the last",
         "growth-coordinate-axis = 1 0 0 x-coordinates = 0d0 10d0",
         {"GaAs"},
         {},
         {"Multiple entries in input file for a `unique` quantity.", "Keyword   : $domain-coordinates"}},
        {"a material number that names no material",
         "",
         {"GaAs", "AlAs growth-coordinate-axis = 0 1 0"},
         {},
         {"The material-number of this entry names no material.", "material-number     = 2",
          "number of materials = 1"}},
        {"numbers-per-axis 0",
         "",
         {"GaAs"},
         {"numbers-per-axis = 3", "numbers-per-axis = 0"},
         {"Database is corrupted.", "numbers-per-axis = 0"}},
        {"axes-possible not a multiple of numbers-per-axis",
         "",
         {"GaAs"},
         {"axes-possible = 1 0 0  0 1 0  0 0 1", "axes-possible = 1 0 0  0 1 0  0 0"},
         {"specifier = axes-possible is expected to be a multiple of"}},
        {"a default of the wrong length",
         "",
         {"GaAs"},
         {"growth-coordinate-axis = 1 0 0", "growth-coordinate-axis = 1 0"},
         {"specify one axis. However, you used 2 numbers", "to specify the growth-coordinate-axis."}},
        {"a default not allowed",
         "",
         {"GaAs"},
         {"growth-coordinate-axis = 1 0 0", "growth-coordinate-axis = 1 1 0"},
         {"The growth-coordinate-axis 1 1 0 could not be found in the",
          "specifier = axes-possible under the same keyword."}},
        {"four numbers per axis",
         "",
         {"GaAs"},
         {"numbers-per-axis = 3\n axes-possible = 1 0 0  0 1 0  0 0 1\n growth-coordinate-axis = 1 0 0",
          "numbers-per-axis = 4\n axes-possible = 1 0 0 0\n growth-coordinate-axis = 1 0 0 0"},
         {"Wrong allocation at dim b for int_vecs(a,b)", "Expected from database settings for b = 4"}},
    };
    for (const auto& c : cases) {
        reset_state();
        read_database(c.db.first, c.db.second);
        // One material: the material-number case names a second one.
        rows int_vecs(1);
        // run_stops takes the place of run because each of these calls is expected to end the run;
        // it hands back the printed text for the checks below.
        const std::string out =
            run_stops(input(c.domain, c.materials), [&] { iv::interface_vectors(1, int_vecs); });
        // The heading must name interface_vectors in every case; EXPECT rather than ASSERT lets
        // the remaining cases run after a mismatch.
        EXPECT_TRUE(has_line(out, "ERROR detected in SUBROUTINE interface_vectors().")) << c.what << "\n"
                                                                                        << out;
        for (const auto& l : c.lines)
            EXPECT_TRUE(has_line(out, l)) << c.what << ": " << l << "\n" << out;
    }
}
