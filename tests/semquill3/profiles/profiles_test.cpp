// The device and carrier profiles: material grid, quasi-Fermi levels and
// the Debye screening length, on small 1D devices set up here.
#include "common/fortran_format.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "output/profile_output.hpp"
#include "profiles/fermi_levels.hpp"
#include "store_data/fermi_level.hpp"
#include "store_data/physical_data.hpp"

#include "../grid_and_geometry/grid_fixture.hpp"
#include "../output/field_files_fixture.hpp"
#include "profile_text.hpp"

#include <cmath>
#include <sstream>

namespace po = sq3::profile_output;
namespace pr = sq3::profiles;
namespace gi = sq3::gitter;
using test_support::contains;

using profile_test::numbers_of;
using profile_test::q;

namespace {

// Each test lays a small 1D mesh through grid_test::mesh, fills the global arrays the profile
// reads, calls one writer or calculation, and then checks both returned values and the text files
// read back with lines(). Calls wrapped in run() hand back their printed text and whether they
// stopped, so an error stop becomes something a test can assert.
class ProfilesTest : public FieldFilesTest {
  protected:
    void SetUp() override {
        FieldFilesTest::SetUp();
        // The charge is negative while q is positive. The Fermi level test stores -q joule and
        // expects -1 eV, so the sign of this constant must not reach the printed energies.
        sq3::mod_physical_constants::electron_charge = -q;
        sq3::mod_physical_constants::vacuum_permeability = 8.8541878128e-12;
    }
};

} // namespace

TEST_F(ProfilesTest, MaterialGridOneLinePerCell) {
    grid_test::mesh({{{0, 10, 15, 25}}, {1, 2, 1}});
    std::filesystem::create_directory("out");
    const auto r = run([] { po::material_grid_out("out/"); });
    ASSERT_FALSE(r.stopped()) << r.message;
    // The one line of the call, with one leading blank as the other profiles print theirs.
    EXPECT_EQ(r.out, " Plotted material_grid1D.dat\n");
    const auto l = lines("out/material_grid1D.dat");
    ASSERT_EQ(l.size(), 4u);
    EXPECT_EQ(l[0], "MaterialGrid[nm] MaterialNumber[] MaterialGridLength[nm]");
    const double expected[3][3] = {{5, 1, 10}, {12.5, 2, 5}, {20, 1, 10}};
    for (int i = 0; i < 3; ++i) {
        const auto v = numbers_of(l[static_cast<std::size_t>(i + 1)]);
        ASSERT_EQ(v.size(), 3u) << l[static_cast<std::size_t>(i + 1)];
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(v[static_cast<std::size_t>(c)], expected[i][c], 1e-12);
    }
}

// The coordinate texts that one table over the material grid leaves for the
// next follow the grid: the same cells give the same lines, and a grid of as
// many cells with one cell moved writes that cell's new coordinate.
TEST_F(ProfilesTest, MaterialGridTablesFollowTheGrid) {
    // Builds the expected lines with the program's own free formatter, so the tables are compared
    // as exact text, including how the negative zero in the values is printed.
    const auto expected = [](const std::vector<double>& x, const std::vector<double>& v) {
        std::vector<std::string> l = {"h"};
        for (std::size_t i = 0; i < x.size(); ++i)
            l.push_back(sq3::fortran_format::free_format({x[i], v[i]}));
        return l;
    };
    const std::vector<double> v = {0.3, 0.3, -0.0};
    grid_test::mesh({{{0, 10, 15, 25}}, {1, 2, 1}});
    ASSERT_FALSE(run([&] { po::writematerialgridarray(v, "a", "h"); }).stopped());
    ASSERT_FALSE(run([&] { po::writematerialgridarray(v, "b", "h"); }).stopped());
    EXPECT_EQ(lines("a.dat"), expected({5, 12.5, 20}, v));
    EXPECT_EQ(lines("b.dat"), expected({5, 12.5, 20}, v));
    // Still three cells, but the last centre moves from 20 to (15 + 25.5) / 2 = 20.25. Coordinate
    // texts reused on an equal cell count alone would leave 20 in this table.
    grid_test::mesh({{{0, 10, 15, 25.5}}, {1, 2, 1}});
    ASSERT_FALSE(run([&] { po::writematerialgridarray(v, "c", "h"); }).stopped());
    EXPECT_EQ(lines("c.dat"), expected({5, 12.5, 20.25}, v));
}

TEST_F(ProfilesTest, MaterialGridTableOfWrongSizeStops) {
    grid_test::mesh({{{0, 10, 15, 25}}, {1, 2, 1}});
    // Four values for three cells. The stop has to come before the table is opened, since no
    // bad.dat may be left behind.
    const std::vector<double> four(4, 1.0);
    const auto r = run([&] { po::writematerialgridarray(four, "bad", "h"); });
    EXPECT_TRUE(r.stopped());
    EXPECT_TRUE(contains(r.out, "Error WriteMaterialGridArray: SIZE(arraysM(1,:))  /=  n_material_points"));
    EXPECT_FALSE(exists("bad.dat"));
}

TEST_F(ProfilesTest, DebyeLengthOfGaAsLikeDensities) {
    // Two cells of 1 nm have three nodes, and the densities below are given per node, not per
    // cell.
    grid_test::mesh({{grid_test::even_planes(2, 1.0)}});
    ASSERT_EQ(gi::lengvecv, 3);
    sq3::physical_data::betav = 1.0 / (1.380649e-23 * 300.0);
    sq3::physical_data::epsilonv = sq3::array1<double>({3}, 12.9);
    const std::vector<double> n = {1e24, 1e23, 0.0};
    const auto l = pr::debye_screening_length(n);
    // sqrt(eps kT / (q^2 n)) at 300 K, eps_r 12.9 and 1e24 per cubic metre is about 4.29e-9 m,
    // returned in nm. A tenth of the density lengthens it by sqrt(10).
    EXPECT_NEAR(l[0], 4.29, 0.005);
    EXPECT_NEAR(l[1], 13.6, 0.05);
    EXPECT_NEAR(l[1] / l[0], std::sqrt(10.0), 1e-12);
    // The formula diverges at zero density; the result there is 0 instead of infinity.
    EXPECT_EQ(l[2], 0.0);
    pr::output_debyescreeninglength(n, "Debye1D.dat");
    const auto f = lines("Debye1D.dat");
    ASSERT_EQ(f.size(), 4u);
    EXPECT_TRUE(contains(f[0], "DebyeScrL[nm]"));
    EXPECT_NEAR(numbers_of(f[1])[1], l[0], 1e-5);
}

TEST_F(ProfilesTest, FermiLevelsInElectronVolts) {
    grid_test::mesh({{grid_test::even_planes(2, 1.0)}});
    namespace fl = sq3::fermi_level;
    // The levels are stored in joule; file and matrix are expected in eV.
    fl::fermi_nv = sq3::array1<double>({3}, -q);
    fl::fermi_pv = sq3::array1<double>({3}, 0.5 * q);
    sq3::matrix<double> t;
    // Index 4 becomes the suffix _ind004, and "all " gives a coordinate column followed by the
    // electron and the hole level.
    pr::outputfermilevels("all ", "", 4, &t);
    const auto l = lines("FermiLevel1D_ind004.dat");
    ASSERT_EQ(l.size(), 4u);
    const auto v = numbers_of(l[2]);
    ASSERT_EQ(v.size(), 3u);
    EXPECT_NEAR(v[1], -1.0, 1e-6);
    EXPECT_NEAR(v[2], 0.5, 1e-6);

    pr::outputfermilevels("hl", "", {}, &t);
    EXPECT_TRUE(exists("FermiLevel1Dhl.dat"));
    EXPECT_EQ(numbers_of(lines("FermiLevel1Dhl.dat")[1]).size(), 2u);
    // The first index of t selects the level, the second the node. With holes alone the hole level
    // takes row 1 and row 2 is zero, although t still held both levels from the call before.
    EXPECT_NEAR(t(1, 2), 0.5, 1e-12);
    EXPECT_EQ(t(2, 2), 0.0);

    const auto r = run([] { pr::outputfermilevels("xx", ""); });
    EXPECT_TRUE(r.stopped());
    EXPECT_TRUE(
        contains(r.message + r.out, "Error OutputFermiLevels: all_chargesC ill-defined. all_chargesC = xx"));
}
