// Which superlattice K vectors get states, by option and dimension.
#include "common/run_state.hpp"
#include "control_routines/control_numeric.hpp"
#include "control_routines/superlattice.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"

#include <gtest/gtest.h>

namespace sl = sq3::superlattice;

namespace {

// Checks which (kx, ky, kz) points sl_calceigenstatesl accepts, given the option string, the
// dimension and the superlattice switches. These inputs are namespace-level variables that outlive
// a test, so the fixture resets them before and after each one. The first test runs a table of
// points with a superlattice switched on; the second starts without one and switches it on midway.
struct SuperlatticeQueries : ::testing::Test {
    void SetUp() override { sq3::run_state::reset_all(); }
    void TearDown() override { sq3::run_state::reset_all(); }
};

} // namespace

TEST_F(SuperlatticeQueries, OptionSelectsTheNonNegativeHalfOfItsDirection) {
    const struct {
        int dim;
        const char* option;
        double kx, ky, kz;
        // Components are compared with a tolerance: 0.2 against 0.2 + 1e-13 still lies on the 110
        // diagonal, 0.2 against 0.3 does not.
        bool computed;
    } rows[] = {
        {3, "100-only", 0.1, 0, 0, true},     {3, "100-only", 0, 0, 0, true},
        {3, "100-only", -0.1, 0, 0, false},   {3, "100-only", 0.1, 0.1, 0, false},
        {3, "110-only", 0.2, 0.2, 0, true},   {3, "110-only", 0.2, 0.2 + 1e-13, 0, true},
        {3, "110-only", 0.2, 0.3, 0, false},  {3, "110-only", -0.2, -0.2, 0, false},
        {3, "111-only", 0.1, 0.1, 0.1, true}, {3, "011-only", 0, 0.3, 0.3, true},
        {3, "101-only", 0.3, 0, 0.3, true},   {3, "001-only", 0, 0, 0.5, true},
        {3, "010-only", 0, -0.5, 0, false},   {3, "whole", -0.3, 0.7, -0.1, true},
        {2, "111-only", 0.1, 0.1, 0, false},  // kz counts as 0
        {2, "100-only", 0.1, 0, 0.7, true},   // kz is not read in 2D
        {1, "100-only", 0.4, 0.9, 0.9, true}, // only kx is read in 1D
        {1, "010-only", 0.4, 0, 0, false},
    };
    for (const auto& r : rows) {
        sl::reset();
        // One switch is on for each dimension, so a superlattice exists whatever r.dim is and the
        // option decides the result.
        sl::superlattice1dl = true;
        sl::superlattice2dlv = {true, false};
        sl::superlattice3dlv = {true, false, false};
        sq3::module_common_masks::domain_dimension = r.dim;
        sq3::control_numeric::superlatticeoptionc = r.option;
        EXPECT_EQ(sl::sl_calceigenstatesl(r.kx, r.ky, r.kz), r.computed)
            << r.dim << "D " << r.option << " (" << r.kx << "," << r.ky << "," << r.kz << ")";
    }
}

TEST_F(SuperlatticeQueries, OnlyKZeroWithoutASuperlattice) {
    sq3::module_common_masks::domain_dimension = 2;
    // Flags of the other dimensions do not count in 2D.
    sl::superlattice3dlv = {true, true, true};
    // These flags do belong to 2D, yet superlatticel stays false until an element of
    // superlattice2dlv is set.
    sl::superlattice2dlv_sim = {true, true, true};
    EXPECT_FALSE(sl::superlatticel());
    EXPECT_TRUE(sl::sl_calceigenstatesl(0, 0, 0));
    EXPECT_FALSE(sl::sl_calceigenstatesl(0.1, 0, 0));
    sl::superlattice2dlv[1] = true;
    EXPECT_TRUE(sl::superlatticel());
    EXPECT_TRUE(sl::sl_calceigenstatesl(0.1, -0.2, 0));
    // Dimension 0 has no switches of its own, so the element set above stops counting.
    sq3::module_common_masks::domain_dimension = 0;
    EXPECT_FALSE(sl::superlatticel());
}
