// The built-in CBR devices: grid index conversions, the potential and lead
// edges of the 2D example with its fields, and the arrays, look-ups and
// matrix-vector product of the self-consistent device.
#include "CBR/cbr_data.hpp"
#include "CBR/common_arrays.hpp"
#include "CBR/device_setup_routines_cbr.hpp"
#include "CBR/grid_conversion.hpp"
#include "common/run_state.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "store_data/potentials/potentials.hpp"

#include <gtest/gtest.h>

#include "cbr_scratch.hpp"
#include "sq3_test_helpers.hpp"

#include <cmath>
#include <filesystem>
#include <fstream>

namespace {

namespace gc = sq3::grid_conversion;
namespace dc = sq3::device_constants_cbr_example;
namespace ca = sq3::common_arrays;
namespace mp = sq3::material_to_phys_grid;
namespace cm = sq3::cbr_mod;
using test_support::contains;
using test_support::has_line;
using test_support::run_captured;

// Googletest builds a fresh fixture for each test, so the scratch member exists before SetUp runs.
// The device sizes, leads and arrays are namespace-level state that each test sets for itself
// before it calls the routines.
class CbrDevices : public ::testing::Test {
  protected:
    cbr_test::scratch work;
    // The length unit in metres. The text output test relies on it: a spacing of 0.5e-9 has to
    // come out as 0.5.
    void SetUp() override { sq3::mod_input_scaling::l0 = 1e-9; }
};

} // namespace

TEST_F(CbrDevices, GridIndexConversions) {
    int i = 0, x = 0, y = 0;
    // x runs fastest and both indices start at 1: i = x + n_x (y - 1) = 3 + 41 = 44.
    gc::xy_to_i(3, 2, 41, i);
    EXPECT_EQ(i, 44);
    gc::i_to_xy(44, 41, x, y);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(3, 2));
    // The last column is the edge case of the inverse: 41 mod 41 is 0, yet the node must stay (41,
    // 1) and not become (0, 2).
    gc::i_to_xy(41, 41, x, y);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(41, 1));
    gc::i_to_xy(62, 61, x, y);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(1, 2));
    // No sizes are passed here; the expected values imply planes of 21 x 21 nodes, so the second
    // plane starts at 441 + 1.
    gc::xyz_to_i(i, 1, 1, 2);
    EXPECT_EQ(i, 442);
    gc::xyz_to_i(i, 21, 21, 21);
    EXPECT_EQ(i, 9261);
    // With "y_row" y runs fastest, so the other size counts: y + n_y (x - 1) = 2 + 20 * 2 = 42.
    EXPECT_EQ(gc::convert_xy_to_i(3, 2, 41, 20, "y_row"), 42);
    EXPECT_EQ(gc::convert_xy_to_i(3, 2, 41, 20, "x_row"), 44);
    // The mapping name is matched case-sensitively, and an unknown one stops the run instead of
    // falling back to a default order.
    const auto r = run_captured([] { gc::convert_xy_to_i(3, 2, 41, 20, "X_ROW"); });
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(has_line(r.out, " Error Convert_xy_to_i: mappingC must be 'x_row' or 'y_row'.")) << r.out;
    EXPECT_TRUE(has_line(r.out, " mappingC = X_ROW")) << r.out;
}

TEST_F(CbrDevices, ExampleLeadsOfThreeAndTwoEdges) {
    cm::cbr_leadv.resize(3);
    cm::lead(1).contact_spacing = 0.5e-9; // the spacing of the field "2D_Leads"
    const auto r = run_captured([] { sq3::device_setup_routines_cbr::setup_leads(3, 41, 41); });
    ASSERT_FALSE(r.stopped()) << r.out << r.message;
    EXPECT_TRUE(has_line(r.out, " number of contact grid points in lead no.   2:     13")) << r.out;
    const auto& lead2 = cm::lead(2);
    ASSERT_EQ(lead2.num_contact_points, 13);
    // Lead 2 lies on the bottom row, y = 1, and covers x = 15 to 27.
    for (int k = 1; k <= 13; ++k) {
        int x = 0, y = 0;
        gc::i_to_xy(lead2.contact_to_gridv()(k), 41, x, y);
        EXPECT_EQ(std::make_pair(x, y), std::make_pair(14 + k, 1));
    }
    EXPECT_EQ(cm::lead(3).contact_to_gridv()(41), 41 * 41);
    EXPECT_EQ(lead2.lead_potentialm.extent(1), 13);
    EXPECT_EQ(lead2.lead_potentialm.extent(2), 1);
    // Contact nodes carry the exact mark -1.0. The total equals the sum of the three lead sizes,
    // 95, only because no node belongs to two leads.
    int marked = 0;
    for (double v : sq3::leads_cbr::neumannboundaryconditionv)
        marked += v == -1.0;
    EXPECT_EQ(marked, 41 + 13 + 41);
    // The first entry is the direction of the edge, 0 for one along x; the second is the x at
    // which it starts.
    EXPECT_EQ(sq3::leads_cbr::low_contact_edge(2, 1), 0);
    EXPECT_EQ(sq3::leads_cbr::low_contact_edge(2, 2), 15);
    ASSERT_TRUE(std::filesystem::exists("2D_Leads.fld"));
    // A second device replaces the first.
    const auto two = run_captured([] { sq3::device_setup_routines_cbr::setup_leads(2, 30, 20); });
    ASSERT_FALSE(two.stopped()) << two.out << two.message;
    // With two leads the layout differs: lead 1 starts at (1, 5), which is node 1 + 30 * 4 = 121,
    // and lead 2 ends at the corner (30, 20), node 600.
    EXPECT_EQ(cm::lead(1).num_contact_points, 15);
    EXPECT_EQ(cm::lead(1).contact_to_gridv()(1), 1 + 30 * 4);
    EXPECT_EQ(cm::lead(2).contact_to_gridv()(20), 30 * 20);
}

TEST_F(CbrDevices, ExampleLeadsThatDoNotFitStopFirst) {
    cm::cbr_leadv.resize(4);
    struct row {
        int leads, n_x, n_y;
        std::string stop;
    };
    // The edges sit at fixed node numbers, so small grids fail. Lead 2 of three needs x up to 27:
    // at n_x = 27 it meets lead 3 on the last column, at n_x = 20 it runs out at x = 21. Lead 2 of
    // two needs y up to 20.
    for (const row& c :
         {row{4, 41, 41, "only 2 or 3 leads possible so far!"},
          row{3, 27, 41,
              "Error Setup_Leads: lead 3 shares the grid point (27, 1) with lead 2 on the grid of 27 x 41 "
              "points."},
          row{3, 20, 41,
              "Error Setup_Leads: the contact edge of lead 2 leaves the grid of 20 x 41 points at (21, 1)."},
          row{2, 30, 19,
              "Error Setup_Leads: the contact edge of lead 2 leaves the grid of 30 x 19 points at (30, "
              "20)."}}) {
        const auto r =
            run_captured([&] { sq3::device_setup_routines_cbr::setup_leads(c.leads, c.n_x, c.n_y); });
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.message, c.stop);
        EXPECT_EQ(r.out, "") << "printed before the check";
        // A refused layout must leave nothing behind. This holds after each row, so the next one
        // again starts without an allocated edge table.
        EXPECT_FALSE(sq3::leads_cbr::low_contact_edge.allocated());
        EXPECT_FALSE(std::filesystem::exists("2D_Leads.fld"));
    }
}

TEST_F(CbrDevices, ExamplePotentialIsAGaussianWithWalls) {
    // A 41 x 41 grid centred on node (21, 21), with a spacing of 0.5 nm, a Gaussian length of 5 nm
    // (10 nodes) and walls of height 0.4.
    const auto r = run_captured(
        [] { sq3::device_setup_routines_cbr::setup_potential(41, 41, 21, 21, 0.5e-9, 5e-9, 0.4); });
    ASSERT_FALSE(r.stopped()) << r.out << r.message;
    EXPECT_DOUBLE_EQ(dc::pot_xy(21, 21), 1.0);
    // The flat array holds the same potential with x fastest: node (21, 21) is 21 + 41 * 20 = 841.
    EXPECT_DOUBLE_EQ(dc::pot(21 + 41 * 20), 1.0);
    EXPECT_NEAR(dc::pot_xy(31, 21), std::exp(-1.0), 1e-15); // 5 nm away
    EXPECT_DOUBLE_EQ(dc::pot_xy(17, 40), 0.4);              // a wall
    // Offsets of 4 and 1 nodes give exp(-0.17), about 0.84. The wall height is a lower bound and
    // not a sum, so the Gaussian wins here.
    EXPECT_DOUBLE_EQ(dc::pot_xy(25, 22), std::max(0.4, std::exp(-(16.0 + 1.0) / 100.0)));
    // The Gaussian is about 0.016 at this node, so the bound of 0.4 is not applied in this part of
    // column 17.
    EXPECT_LT(dc::pot_xy(17, 1), 0.4); // below the walls
    EXPECT_TRUE(std::filesystem::exists("2D_potential.fld"));
}

TEST_F(CbrDevices, TwoDimensionalDataWithItsTextFile) {
    sq3::array2<double> data({2, 3}, 0.0);
    data(2, 3) = 7.5;
    ASSERT_FALSE(run_captured([&] {
                     sq3::device_setup_routines_cbr::output2ddata(2, 3, 0.5e-9, 1e-9, data, "", "field",
                                                                  true);
                 }).stopped());
    std::ifstream f("field_xy.dat");
    std::vector<std::string> lines;
    for (std::string l; std::getline(f, l);)
        lines.push_back(l);
    // One line per node, 2 * 3 = 6, with no header line.
    ASSERT_EQ(lines.size(), 6u);
    // Coordinates count from the first node: x = (2 - 1) * 0.5 and y = (3 - 1) * 1. The last line
    // is node (2, 3), the only one with a nonzero value.
    EXPECT_EQ(test_support::numbers_of(lines[5]), (std::vector<double>{0.5, 2.0, 7.5}));
    EXPECT_EQ(lines[5].substr(0, 15), "   0.500000E+00");
    // The stated size 3 disagrees with the first extent 2 of the array, which has to stop the
    // routine.
    const auto wrong =
        run_captured([&] { sq3::device_setup_routines_cbr::output2ddata(3, 3, 1, 1, data, "", "g"); });
    EXPECT_EQ(wrong.status, 1);
    EXPECT_TRUE(has_line(wrong.out, " Error: (SIZE(data_xyM(:,1)) /= N_x)")) << wrong.out;
    EXPECT_TRUE(has_line(wrong.out, "  labelC = g")) << wrong.out;
}

TEST_F(CbrDevices, SelfConsistentDeviceArraysAndLookUps) {
    // The sizes must be in place before the allocation calls, which take no arguments; 61 * 191 =
    // 11651 nodes reappears in the expected array sizes.
    dc::n_x = 61;
    dc::n_y = 191;
    cm::devicegridpoints = 61 * 191;
    sq3::control_cbr::num_leads = 4;
    sq3::control_cbr::num_energy_gridpoints = 5;
    ASSERT_FALSE(run_captured(ca::allocatecommonarrays).stopped());
    ASSERT_FALSE(run_captured(sq3::leads::allocateleads).stopped());
    EXPECT_EQ(cm::transmissionm.size(), 3u * 4 * 4 * 5);
    EXPECT_EQ(ca::bound_states.size(), 4u * 40 * 11651);
    EXPECT_EQ(sq3::potentials::pot_xc_exv.size(), 11651u);
    EXPECT_EQ(sq3::leads::contacts.size(), 11651u);
    // A repeated allocation is an error and does not resize, unlike a repeated setup_leads.
    const auto again = run_captured(ca::allocatecommonarrays);
    EXPECT_EQ(again.status, 1);
    EXPECT_TRUE(has_line(again.out, " Error AllocateCommonArrays: EnergyGridV is already allocated."))
        << again.out;

    // Cells hold 10 x + y (eps), 100 x + y (band edge), 1000 c + 10 x + y (masses).
    for (int x = 0; x <= 61; ++x)
        for (int y = 0; y <= 191; ++y) {
            // Cells are numbered from 0, one more than the nodes in each direction, so that every
            // node has four surrounding cells: node (x, y) touches cells x - 1 and x, y - 1 and y.
            // The different weights make a swapped index or component show up in the result.
            ca::eps_grid_xy(x, y) = 10.0 * x + y;
            ca::cb_grid_xy(x, y) = 100.0 * x + y;
            for (int c = 1; c <= 3; ++c)
                ca::inv_meff_grid_xy(c, x, y) = 1000.0 * c + 10.0 * x + y;
        }
    // Node 62 is (1, 2); the link to 63 runs along x between the cells (1, 1) and (1, 2).
    EXPECT_DOUBLE_EQ(mp::get_eps_ij(62, 63), (11.0 + 12.0) / 2);
    // A node value is the mean of its four cells, here (0, 0), (1, 0), (0, 1) and (1, 1), which
    // gives 50.5.
    EXPECT_DOUBLE_EQ(mp::get_band_edge(1), (0.0 + 100.0 + 1.0 + 101.0) / 4);
    EXPECT_DOUBLE_EQ(mp::get_mass_ij(2, 62, 63), 3000.0 + (11.0 + 12.0) / 2); // component 3 along x
    // Node 1 is (1, 1), so this link runs along y between the cells (0, 1) and (1, 1): 2000 + 6 =
    // 2006. The first argument and the link direction together select the mass component.
    EXPECT_DOUBLE_EQ(mp::get_mass_ij(2, 62, 1), 2000.0 + (1.0 + 11.0) / 2);   // component 2 along y
    EXPECT_DOUBLE_EQ(mp::get_mass_ij(1, 62, 1), 1000.0 + (1.0 + 11.0) / 2);
    struct row {
        int v, i, j;
        std::string text;
    };
    // The rows are a first argument above 3, two diagonal nodes, (1, 1) and (2, 2), and a node
    // paired with itself. An empty text marks the case whose error is printed rather than carried
    // in the stop message.
    for (const row& c :
         {row{4, 62, 63, ""},
          row{1, 1, 63, "ERROR in routine get_mass_ij: i and j are not neighboring points"},
          row{1, 62, 62, "ERROR in routine get_mass_ij: i and j are not neighboring points"}}) {
        const auto r = run_captured([&] { mp::get_mass_ij(c.v, c.i, c.j); });
        EXPECT_EQ(r.status, 1);
        if (c.text.empty()) {
            EXPECT_TRUE(has_line(
                r.out, " ERROR in routine get_mass_ij: valley_index has to be between 1 and            3"))
                << r.out;
        } else {
            EXPECT_EQ(r.message, c.text);
        }
    }
    // The message names get_parameters_ij although get_eps_ij was called.
    const auto same = run_captured([] { mp::get_eps_ij(5, 5); });
    EXPECT_EQ(same.message, "ERROR in routine get_parameters_ij: i and j are not neighboring points");
}

TEST_F(CbrDevices, MatrixVectorProductOfTheDiagonals) {
    namespace h = sq3::hamiltoncbr;
    // A 3 x 2 grid: side distance 3.
    h::matrix.side_dist = 3;
    for (auto* d : {&h::matrix.r1_diag, &h::matrix.l1_diag, &h::matrix.r2_diag, &h::matrix.l2_diag})
        d->allocate({6}, 0.0);
    const std::vector<double> d{1, 2, 3, 4, 5, 6}, x{1, 1, 2, 3, 5, 8};
    std::vector<double> y(6);
    // With the four side diagonals at zero, only the elementwise product d * x is left.
    sq3::eigensolver_arpack_routines2d::matvec_sg_arpack2d(6, d, x, 0, y);
    EXPECT_EQ(y, (std::vector<double>{1, 2, 6, 12, 25, 48}));
    h::matrix.r1_diag.fill(1.0);
    h::matrix.l1_diag.fill(10.0);
    h::matrix.r2_diag.fill(100.0);
    h::matrix.l2_diag.fill(1000.0);
    sq3::eigensolver_arpack_routines2d::matvec_sg_arpack2d(6, d, x, 0, y);
    // The first node has no left or lower neighbour, so only the r1 term with x[1] and the r2 term
    // with x[3] are added: 302.
    EXPECT_EQ(y[0], 1 + 1 + 100 * 3);
    // Node 4 opens the second row, yet the l1 term still reaches back to x[2] at the end of the
    // first. The product goes by offset alone, so a row break has to be a zero in the diagonals.
    EXPECT_EQ(y[3], 12 + 5 + 10 * 2 + 1000 * 1);
    EXPECT_EQ(y[5], 48 + 10 * 5 + 1000 * 2);
}
