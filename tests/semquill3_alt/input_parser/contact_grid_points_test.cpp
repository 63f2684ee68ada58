// The grid-point lists of the Dirichlet and Neumann contacts: which contact
// owns each material grid point, the tables of their values, and the stops
// of a second call and of a point off the grid.
#include "input_parser/contacts/alloc_contact_grid_points.hpp"

#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "input_parser/contacts/mod_poisson_regions.hpp"
#include "input_parser/grid/module_common_grid_conversion.hpp"
#include "input_parser/region_cluster/region_cluster_data.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace sq3;
namespace dg = sq3::mod_dirichlet_num_on_grid;
namespace ng = sq3::mod_neumann_num_on_grid;

struct contact {
    std::string kind; // "Dirichlet", "Neumann" or another type
    int cluster;
    double value; // potential or field
};

// A 4 x 3 material grid (points 1 .. 12) with the region clusters' point
// lists and the contacts in Poisson cluster order.
void device(const std::vector<std::vector<int>>& clusters, const std::vector<contact>& contacts) {
    run_state::reset_all();
    module_common_grid_conversion::grid_size = {4, 3};
    mod_cluster_grid_points::cluster_grid_points.clear();
    for (const auto& points : clusters)
        mod_cluster_grid_points::cluster_grid_points.push_back({points});
    mod_poisson_regions::poisson_regions.clear();
    int k = 0;
    for (const auto& c : contacts) {
        pois_info r;
        r.poisson_cluster_number = ++k;
        r.region_cluster_number = c.cluster;
        r.typeC = c.kind;
        r.dirichlet_bc.potential = c.value;
        r.neumann_bc.electric_field = c.value;
        mod_poisson_regions::poisson_regions.push_back(r);
    }
    mod_poisson_regions::poisson_regions_allocated = true;
}

template <class A>
std::vector<typename std::decay_t<decltype(*std::declval<A>().begin())>> values(const A& a) {
    return {a.begin(), a.end()};
}

class ContactGridPoints : public ::testing::Test {
  protected:
    void TearDown() override { run_state::reset_all(); }
    static void both() {
        mod_alloc_dirichlet_grid_points::alloc_dirichlet_grid_points();
        mod_alloc_neumann_grid_points::alloc_neumann_grid_points();
    }
};

TEST_F(ContactGridPoints, DirichletContactsOnly) {
    // Dirichlet 1 on cluster 1, Dirichlet 2 on cluster 2, Dirichlet 3 on
    // cluster 3, which shares point 6 with cluster 2.
    device({{1, 2}, {5, 6}, {6, 7}, {12}},
           {{"Dirichlet", 1, 0.5}, {"Dirichlet", 2, -0.25}, {"ohmic", 4, 1.0}, {"Dirichlet", 3, 2.0}});
    both();
    EXPECT_EQ(values(dg::voltages), (std::vector<double>{0.5, -0.25, 2.0}));
    EXPECT_EQ(values(dg::dirichlet_number_on_grid), (std::vector<int>{1, 1, 0, 0, 2, 3, 3, 0, 0, 0, 0, 0}));
    // No Neumann contact: one field, 0, and 1 at every Dirichlet point.
    EXPECT_EQ(values(ng::fields), (std::vector<double>{0.0}));
    EXPECT_EQ(values(ng::neumann_number_on_grid), (std::vector<int>{1, 1, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0}));
}

TEST_F(ContactGridPoints, NeumannContactsWinAtSharedPoints) {
    // Dirichlet 1 on cluster 1 (points 1, 2, 3), Neumann 1 on cluster 2,
    // Neumann 2 on cluster 3 (sharing point 3 with Dirichlet 1 and point 9
    // with Neumann 1).
    device({{1, 2, 3}, {8, 9}, {3, 9, 10}},
           {{"Neumann", 2, 1e5}, {"Dirichlet", 1, 0.7}, {"Neumann", 3, -2e5}});
    both();
    EXPECT_EQ(values(dg::voltages), (std::vector<double>{0.7}));
    EXPECT_EQ(values(dg::dirichlet_number_on_grid), (std::vector<int>{1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(values(ng::fields), (std::vector<double>{1e5, -2e5, 0.0}));
    EXPECT_EQ(values(ng::neumann_number_on_grid), (std::vector<int>{3, 3, 2, 0, 0, 0, 0, 1, 2, 2, 0, 0}));
}

TEST_F(ContactGridPoints, NoDirichletContacts) {
    device({{4}, {11}}, {{"Neumann", 1, 3.0}, {"Neumann", 2, 4.0}});
    both();
    EXPECT_EQ(dg::voltages.size(), 0u);
    EXPECT_TRUE(dg::voltages.allocated());
    EXPECT_EQ(values(dg::dirichlet_number_on_grid), std::vector<int>(12, 0));
    EXPECT_EQ(values(ng::neumann_number_on_grid), (std::vector<int>{0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 2, 0}));
}

// The tables are copies: a later change of a contact does not reach them.
TEST_F(ContactGridPoints, TablesAreCopiesOfTheContactValues) {
    device({{1}, {2}}, {{"Dirichlet", 1, 0.1}, {"Neumann", 2, 5.0}});
    both();
    mod_poisson_regions::poisson_regions[0].dirichlet_bc.potential = 9.0;
    mod_poisson_regions::poisson_regions[1].neumann_bc.electric_field = 9.0;
    EXPECT_EQ(dg::voltages(1), 0.1);
    EXPECT_EQ(ng::fields(1), 5.0);
}

// Runs f, which must stop with status 1, and returns what it printed.
std::string stopped(const std::function<void()>& f) {
    out::capture cap;
    try {
        f();
        ADD_FAILURE() << "no stop";
    } catch (const stop_exception& e) {
        EXPECT_EQ(e.status(), 1);
    }
    return cap.str();
}

TEST_F(ContactGridPoints, SecondCallStopsAndLeavesTheArrays) {
    device({{1, 2}, {3}}, {{"Dirichlet", 1, 0.5}, {"Neumann", 2, 1.0}});
    both();
    const auto voltages = values(dg::voltages);
    const auto dirichlet_map = values(dg::dirichlet_number_on_grid);
    const auto fields = values(ng::fields);
    const auto neumann_map = values(ng::neumann_number_on_grid);
    EXPECT_EQ(stopped(mod_alloc_dirichlet_grid_points::alloc_dirichlet_grid_points),
              " Error alloc_dirichlet_grid_points: voltages is already allocated.\n");
    EXPECT_EQ(stopped(mod_alloc_neumann_grid_points::alloc_neumann_grid_points),
              " Error alloc_neumann_grid_points: fields is already allocated.\n");
    EXPECT_EQ(values(dg::voltages), voltages);
    EXPECT_EQ(values(dg::dirichlet_number_on_grid), dirichlet_map);
    EXPECT_EQ(values(ng::fields), fields);
    EXPECT_EQ(values(ng::neumann_number_on_grid), neumann_map);
    // Only the map there: the stop names it.
    dg::voltages.deallocate();
    EXPECT_EQ(stopped(mod_alloc_dirichlet_grid_points::alloc_dirichlet_grid_points),
              " Error alloc_dirichlet_grid_points: dirichlet_number_on_grid is already allocated.\n");
    EXPECT_FALSE(dg::voltages.allocated());
    ng::fields.deallocate();
    EXPECT_EQ(stopped(mod_alloc_neumann_grid_points::alloc_neumann_grid_points),
              " Error alloc_neumann_grid_points: neumann_number_on_grid is already allocated.\n");
}

// A list point off the material grid stops before anything is stored.
TEST_F(ContactGridPoints, PointOffTheGridStopsNamingContactAndPoint) {
    struct row {
        std::vector<std::vector<int>> clusters;
        std::vector<contact> contacts;
        std::function<void()> call;
        std::string text;
    };
    const std::vector<row> rows = {
        {{{1}, {2, 13}},
         {{"Dirichlet", 1, 0.0}, {"Dirichlet", 2, 0.0}},
         mod_alloc_dirichlet_grid_points::alloc_dirichlet_grid_points,
         " Error alloc_dirichlet_grid_points: A grid point of a Dirichlet contact is not on the material "
         "grid.\n"
         " Dirichlet contact =            2\n grid point =           13\n"
         " number of material grid points =           12\n"},
        {{{0}},
         {{"Dirichlet", 1, 0.0}},
         mod_alloc_neumann_grid_points::alloc_neumann_grid_points,
         " Error alloc_neumann_grid_points: A grid point of a Dirichlet contact is not on the material "
         "grid.\n"
         " Dirichlet contact =            1\n grid point =            0\n"
         " number of material grid points =           12\n"},
        {{{1}, {-4}},
         {{"Dirichlet", 1, 0.0}, {"Neumann", 2, 0.0}},
         mod_alloc_neumann_grid_points::alloc_neumann_grid_points,
         " Error alloc_neumann_grid_points: A grid point of a Neumann contact is not on the material grid.\n"
         " Neumann contact =            1\n grid point =           -4\n"
         " number of material grid points =           12\n"}};
    for (const auto& r : rows) {
        device(r.clusters, r.contacts);
        EXPECT_EQ(stopped(r.call), r.text);
        EXPECT_FALSE(dg::voltages.allocated() || dg::dirichlet_number_on_grid.allocated() ||
                     ng::fields.allocated() || ng::neumann_number_on_grid.allocated());
    }
}

} // namespace
