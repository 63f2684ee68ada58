// The contact of an unknown (first owning octant, then lowest contact
// number), the blanking of contact points in a vector, and the alloy
// content of a material point with and without a profile.
#include "common/run_state.hpp"
#include "densities/mod_get_alloy_concentration.hpp"
#include "densities/poisson_cluster_routines.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "input_parser/alloy/alloy_records.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/grid/mod_grid_planes.hpp"
#include "input_parser/grid/module_common_grid_conversion.hpp"
#include "input_parser/region_cluster/module_type_material_info.hpp"
#include "input_parser/region_cluster/region_cluster_data.hpp"
#include "poisson_block/setup_poisson/poisson.hpp"

#include <gtest/gtest.h>

#include "sq3_test_helpers.hpp"

#include <vector>

namespace {

namespace gi = sq3::gitter;
namespace pcr = sq3::poisson_cluster_routines;
using test_support::run_captured;

// The fixture builds small grids directly in the program-wide grid and contact tables, which the
// routines under test read in place of arguments. A test sets up the grid with row (or by hand in
// two dimensions), then the contacts, and only then asks its question.
class PointQueries : public ::testing::Test {
  protected:
    // The tables outlive the fixture object, so without this reset a grid or contact list would
    // leak into the next test.
    void TearDown() override { sq3::run_state::reset_all(); }

    // A one-dimensional row of n nodes (n - 1 cells); node mp_node (0: none)
    // is a multiple point with two addresses, octant 1 the lower one.
    void row(int n, int mp_node = 0) {
        // The table-driven test calls this once per case, so each case has to start from cleared
        // state and not from the grid of the case before.
        sq3::run_state::reset_all();
        sq3::module_common_masks::domain_dimension = 1;
        gi::n_1 = n;
        gi::n_2 = 1;
        gi::n_3 = 1;
        // A multiple point takes one address more than an ordinary node, so the count of unknowns
        // exceeds the count of nodes by one.
        gi::lengvecv = mp_node ? n + 1 : n;
        gi::addressm.allocate({n, 1, 1});
        gi::pointinfom.allocate({n, 1, 1}, 0);
        gi::phys_gridm.allocate({gi::lengvecv, 3}, 1);
        int adr = 0;
        for (int i = 1; i <= n; ++i) {
            // Stored before the inner loop advances adr, so a multiple point is entered under its
            // lower address. With n = 4 and mp_node = 2 the nodes 1 to 4 get 1, 2, 4, 5, and
            // address 3 is the upper copy of node 2.
            gi::addressm(i, 1, 1) = adr + 1;
            const int copies = i == mp_node ? 2 : 1;
            for (int c = 0; c < copies; ++c)
                gi::phys_gridm(++adr, 1) = i;
        }
        if (mp_node) gi::pointinfom(mp_node, 1, 1) = 1;
    }
    // Each inner list holds the cell numbers of one contact; its position in the outer list,
    // counted from 1, is the contact number the tests expect back.
    static void contacts(const std::vector<std::vector<int>>& cells) {
        sq3::poisson::poisson_clusterm.clear();
        for (const auto& c : cells) {
            sq3::poisson::poisson_cluster p;
            p.grid_pointsv = c;
            p.num_points = static_cast<int>(c.size());
            sq3::poisson::poisson_clusterm.push_back(p);
        }
        sq3::poisson::num_poisson_clusters = static_cast<int>(cells.size());
    }
};

TEST_F(PointQueries, ContactOfAnUnknownInOneDimension) {
    struct row_case {
        const char* what;
        int mp_node;
        std::vector<std::vector<int>> contacts;
        int adr, found, cluster;
    };
    // Cell i lies between nodes i and i + 1. For address 3 with contacts {3} and {2}, the left
    // cell 2 belongs to contact 2 and the right cell 3 to contact 1; the left octant is asked
    // first, so contact 2 wins despite its higher number.
    const std::vector<row_case> rows = {
        {"first node: both octants see cell 1", 0, {{1}}, 1, 1, 1},
        {"last node: both octants see cell n_1 - 1", 0, {{3}}, 4, 1, 1},
        {"inner node, right cell", 0, {{5}, {2}}, 2, 1, 2},
        {"no contact", 0, {{1}, {3}}, 3, 1, 2},
        {"outside every contact", 0, {{1}}, 3, 0, 0},
        {"lowest contact number among equals", 0, {{4}, {1}, {1}}, 1, 1, 2},
        {"first matching octant before a lower contact", 0, {{3}, {2}}, 3, 1, 2},
        {"multiple point: lower copy sees the left cell only", 2, {{2}, {1}}, 2, 1, 2},
        {"multiple point: upper copy sees the right cell only", 2, {{2}, {1}}, 3, 1, 1},
        {"multiple point: upper copy, left cell in a contact", 2, {{1}}, 3, 0, 0},
    };
    for (const auto& r : rows) {
        // The grid comes first because row resets the run state; contacts then fills the list for
        // this case.
        row(4, r.mp_node);
        contacts(r.contacts);
        const auto got = pcr::get_cluster_from_adr(r.adr);
        EXPECT_EQ(got.found, r.found) << r.what;
        EXPECT_EQ(got.cluster, r.cluster) << r.what;
    }
}

TEST_F(PointQueries, ContactInTwoDimensionsUsesTheOctantCells) {
    sq3::run_state::reset_all();
    sq3::module_common_masks::domain_dimension = 2;
    gi::n_1 = 2;
    gi::n_2 = 2;
    gi::n_3 = 1;
    gi::lengvecv = 4;
    gi::addressm.allocate({2, 2, 1});
    gi::pointinfom.allocate({2, 2, 1}, 0);
    gi::phys_gridm.allocate({4, 3}, 1);
    // Indexed by octant, then by node. Every octant starts at cell 1, which is in no contact here,
    // so a hit can only come from the one entry changed below.
    gi::adjoining_coordm.allocate({4, 2, 2, 1}, 1);
    for (int j = 1; j <= 2; ++j)
        for (int i = 1; i <= 2; ++i) {
            // The first coordinate runs fastest: node (2, 1) has address 2 and node (1, 2) has
            // address 3.
            const int adr = i + 2 * (j - 1);
            gi::addressm(i, j, 1) = adr;
            gi::phys_gridm(adr, 1) = i;
            gi::phys_gridm(adr, 2) = j;
        }
    // Node (2, 1) sees cell 9 through its octant 3 only.
    gi::adjoining_coordm(3, 2, 1, 1) = 9;
    contacts({{9}});
    EXPECT_EQ(pcr::get_cluster_from_adr(2).cluster, 1);
    EXPECT_EQ(pcr::get_cluster_from_adr(1).found, 0);
}

TEST_F(PointQueries, StopsOnBadArguments) {
    row(4);
    contacts({{1}});
    // The values next to the valid range 1 to 4 on either side.
    for (int adr : {0, 5}) {
        const auto r = run_captured([adr] { pcr::get_cluster_from_adr(adr); });
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(test_support::has_line(r.out, " Error get_cluster_from_adr: Point 'adr' out of range."))
            << r.out;
    }
    gi::poissonclusterpointsv.allocate({4}, 0);
    std::vector<double> v(3, 5.0);
    const auto r = run_captured([&] { pcr::set_vec_poissonclstr_to_zero(v); });
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(test_support::has_line(r.out, " Error set_vec_poissonclstr_to_zero: vecV has wrong size."));
    // An unchanged vector shows that the size is checked before the first entry is written.
    EXPECT_EQ(v, std::vector<double>(3, 5.0));
}

TEST_F(PointQueries, ContactPointsAreBlanked) {
    row(4);
    gi::poissonclusterpointsv.allocate({4}, 0);
    gi::poissonclusterpointsv(1) = 1;
    // A different contact number from the first point's: any nonzero entry blanks its point, not
    // just 1.
    gi::poissonclusterpointsv(4) = 2;
    std::vector<double> v = {1.0, 2.0, 3.0, 4.0};
    pcr::set_vec_poissonclstr_to_zero(v);
    EXPECT_EQ(v, (std::vector<double>{0.0, 2.0, 3.0, 0.0}));
}

TEST_F(PointQueries, AlloyContentOfAMaterialPoint) {
    sq3::run_state::reset_all();
    sq3::module_common_masks::domain_dimension = 1;
    sq3::module_common_grid_conversion::grid_size = {2};
    sq3::mod_grid_planes::grid_planes.resize(1);
    sq3::mod_grid_planes::grid_planes[0].coordinates = {0.5, 1.5};
    // Point 2 reaches its material through two tables: point to cluster, then cluster to material.
    // Both map 2 to 2.
    sq3::mod_belongs_to_cluster::belongs_to_cluster = {1, 2};
    sq3::module_cluster_to_material::cluster_to_material = {1, 2};
    sq3::module_type_material_info::material_info.resize(2);
    // Material 2 carries a constant profile of 0.3.
    sq3::module_type_material_info::material_info[1].alloy_function_number = 7;
    sq3::module_type_material_info::material_info[1].alloy_function_instance = 1;
    sq3::alloy_records::type_constant constant;
    constant.xalloy = 0.3;
    sq3::mod_para_constant::para_constant = {constant};
    // Material 1 keeps its default record without a profile, and still yields one content of zero,
    // not an empty list.
    EXPECT_EQ(sq3::mod_get_alloy_concentration::get_alloy_concentration(1), std::vector<double>{0.0});
    EXPECT_EQ(sq3::mod_get_alloy_concentration::getalloyconcentration(1), 0.0);
    EXPECT_NEAR(sq3::mod_get_alloy_concentration::getalloyconcentration(2), 0.3, 1e-15);
}

} // namespace
