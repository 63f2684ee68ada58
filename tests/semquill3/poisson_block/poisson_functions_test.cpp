// The node look-ups of the Poisson assembly: boundary fields, permittivity
// and the position of a node relative to the contacts.
#include "current_block/current.hpp"
#include "store_data/physical_data.hpp"

#include "poisson_fixture.hpp"

using namespace poisson_test;
using test_support::has_line;
using test_support::run_captured;
namespace p = sq3::poisson;
namespace pf = sq3::poisson_functions;
namespace dpc = sq3::mod_define_poisson_clusters;

namespace {

struct position {
    std::string where;
    std::vector<int> free;
    sq3::array2<double> values;
};

position at(int i, int j = 1, int k = 1, const char* word = "Poisson") {
    const int dim = masks::domain_dimension;
    position r{"", std::vector<int>(std::size_t(1) << dim, -1), sq3::array2<double>({1 << dim, dim}, -1.0)};
    pf::irregular_boundary(word, i, j, k, r.where, r.free, r.values);
    return r;
}

std::vector<double> column(const sq3::array2<double>& a, int d) {
    std::vector<double> v;
    for (int o = 1; o <= a.extent(1); ++o)
        v.push_back(a(o, d));
    return v;
}

} // namespace

TEST_F(PoissonTest, OneDimensionalNodesNextToContacts) {
    box(1, 6);
    // Without contacts every node is free, the ends too.
    for (int i = 1; i <= 7; ++i) {
        const auto r = at(i);
        EXPECT_EQ(r.where, "in") << i;
        EXPECT_EQ(r.free, (std::vector<int>{1, 1})) << i;
        EXPECT_EQ(column(r.values, 1), (std::vector<double>{0, 0})) << i;
    }
    region_clusters({{1, 2}, {5, 6}});
    contacts({contact("Dirichlet", 1, 0.7), contact("Neumann", 2, 3e5)});
    dpc::define_poisson_clusters(false);
    struct node_case {
        int i;
        const char* where;
        std::vector<int> free;
        double value;
    };
    const node_case cases[] = {
        {1, "on", {1, 1}, 0},                           // an end node of a device with contacts
        {2, "ot", {0, 0}, 0.7},                         // between two contact cells
        {3, "on", {0, 1}, 0.7},                         // cell 2 in the Dirichlet contact, cell 3 free
        {4, "in", {1, 1}, 0},   {5, "on", {1, 0}, 3e5}, // the flux contact's field, unscaled
        {7, "on", {1, 1}, 0},
    };
    for (const auto& c : cases) {
        const auto r = at(c.i);
        EXPECT_EQ(r.where, c.where) << c.i;
        EXPECT_EQ(r.free, c.free) << c.i;
        EXPECT_EQ(column(r.values, 1), (std::vector<double>{c.value, c.value})) << c.i;
    }

    // A cell in two contacts is an error in one dimension.
    region_clusters({{2, 3}, {3, 4}});
    contacts({contact("Dirichlet", 1, 0.7), contact("Dirichlet", 2, 0.1)});
    dpc::define_poisson_clusters(false);
    EXPECT_TRUE(has_line(run_captured([] { at(4); }).out,
                         " Error irregular_boundary: One point in more than one Poisson/Current cluster!"));
    EXPECT_TRUE(has_line(run_captured([] { at(4, 1, 1, "poisson"); }).out,
                         " Error irregular_boundary: Poisson_or_CurrentC must be 'Current' or 'Poisson'."));
    EXPECT_TRUE(
        has_line(run_captured([] { at(8); }).out, " Error irregular_boundary: (i,j,k) out of range."));
    // No current contacts are built yet: every node is free for the current equations.
    EXPECT_EQ(at(3, 1, 1, "Current").where, "in");
}

TEST_F(PoissonTest, TwoDimensionalOctantsAndFluxValues) {
    // 3 x 2 cells: cells 1 2 3 in the first row, 4 5 6 in the second.
    box(2, 3, 2);
    region_clusters({{1}, {4}, {3}});
    // Contact 1 fixes cell 1; contact 2 is a flux contact (an ohmic contact in
    // the built-in phase, value 0) on cell 4; contact 3 a second flux on cell 3.
    contacts({contact("Dirichlet", 1, 0.2), contact("ohmic", 2, 0.9), contact("Schottky", 3, 0.0)});
    sq3::mod_poisson_regions::poisson_regions[2].schottky_bc.schottky_barrier = 0.5;
    sq3::poisson_control::built_inl = true;
    dpc::define_poisson_clusters(false);
    ASSERT_EQ(p::num_poisson_clusters, 3);
    ASSERT_EQ(p::cluster(1).kind_point, 1); // ohmic, cell 4
    ASSERT_EQ(p::cluster(3).kind_point, 2); // Dirichlet, cell 1

    // Node (2, 2) touches cells 1, 2, 4, 5; cell 1 fixes the potential, so no
    // flux values.
    auto r = at(2, 2);
    EXPECT_EQ(r.where, "on");
    EXPECT_EQ(r.free, (std::vector<int>{0, 1, 0, 1}));
    EXPECT_EQ(column(r.values, 1), (std::vector<double>{0, 0, 0, 0}));
    // Node (2, 3) on the upper border: octants 1, 3 are cell 4 (the flux
    // contact, value 0), 2, 4 cell 5.
    r = at(2, 3);
    EXPECT_EQ(r.where, "on");
    EXPECT_EQ(r.free, (std::vector<int>{0, 1, 0, 1}));
    EXPECT_EQ(column(r.values, 1), (std::vector<double>{0, 0, 0, 0}));
    // Inside the Dirichlet cell's corner (1, 1): every octant is cell 1.
    EXPECT_EQ(at(1, 1).where, "ot");
    EXPECT_EQ(at(3, 2).where, "on");
    EXPECT_EQ(at(3, 3).where, "in");

    // A flux contact with a value of its own: the free octants across each
    // axis take the contact's value of that axis.
    p::cluster(1).bndvalv = {4.0, 5.0, 0.0};
    r = at(2, 3);
    EXPECT_EQ(column(r.values, 1), (std::vector<double>{0, 4, 0, 4}));
    EXPECT_EQ(column(r.values, 2), (std::vector<double>{0, 0, 0, 0}));
    r = at(1, 2); // cells 1, 1, 4, 4: octants 3, 4 in the flux contact, 1, 2 fixed
    EXPECT_EQ(r.where, "ot");

    // A cell that two contacts list belongs to the first, without an error:
    // cell 5 is in record 1 (the flux contact) and record 2 (the Schottky
    // contact, kind 4, which would fix the potential).
    region_clusters({{1}, {5}, {5}});
    dpc::define_poisson_clusters(false);
    p::cluster(1).bndvalv = {7.0, 8.0, 0.0};
    r = at(3, 3); // cells 5, 6, 5, 6
    EXPECT_EQ(r.free, (std::vector<int>{0, 1, 0, 1}));
    EXPECT_EQ(column(r.values, 1), (std::vector<double>{0, 7, 0, 7}));
    EXPECT_EQ(column(r.values, 2), (std::vector<double>{0, 0, 0, 0}));
}

TEST_F(PoissonTest, BoundaryValueChecksItsPlane) {
    box(2, 3, 2);
    dpc::define_poisson_clusters(false);
    p::bndval_ym(1, 1, 1, 2) = 9.0;
    EXPECT_EQ(pf::boundary_value('y', 1, 1, 1, 2), 9.0); // corner (1, 1) reads side 1 of the y planes
    p::poissonbnd_ym(1, 1, 1, 2) = 0;
    EXPECT_EQ(pf::boundary_value('y', 1, 1, 1, 2), 0.0);
    struct stop_case {
        char ch;
        int i, j, face;
        const char* line;
    };
    const stop_case cases[] = {
        {'x', 2, 2, 1, " Error boundary_value: No boundary point."},
        {'x', 1, 1, 3, " Error boundary_value: whichinterface out of range."},
        {'z', 1, 1, 1, " Error boundary_value: ch ill-defined."}, // no z planes in 2D
        {'x', 2, 1, 1, " Error boundary_value: Internal inconsistency."},
        {'x', 5, 1, 1, " Error boundary_value: (i,j,k) out of range."},
    };
    for (const auto& c : cases) {
        const auto r = run_captured([&] { pf::boundary_value(c.ch, c.i, c.j, 1, c.face); });
        EXPECT_EQ(r.status, 1) << c.line;
        EXPECT_EQ(r.out, std::string(c.line) + "\n");
    }
    box(3, 2, 2, 2);
    dpc::define_poisson_clusters(false);
    for (int f = 1; f <= 4; ++f)
        EXPECT_EQ(pf::boundary_value('z', 2, 2, 3, f), 0.0);
    box(1, 3);
    dpc::define_poisson_clusters(false);
    EXPECT_EQ(run_captured([] { pf::boundary_value('x', 1, 1, 1, 1); }).out,
              " Error boundary_value: ch ill-defined.\n");
}

TEST_F(PoissonTest, PermittivityOfEveryOctant) {
    // Three nodes; node 2 is a multiple point with addresses 2 (left) and 3 (right).
    box(1, 2);
    g::addressm.allocate({3, 1, 1}, 0);
    g::pointinfom.allocate({3, 1, 1}, 0);
    g::addressm(1, 1, 1) = 1;
    g::addressm(2, 1, 1) = 2;
    g::addressm(3, 1, 1) = 4;
    g::pointinfom(2, 1, 1) = 1;
    g::lengvecv = 4;
    sq3::physical_data::epsilonv.allocate({4}, 0.0);
    const double eps[] = {12.9, 12.9, 10.1, 10.1};
    for (int a = 1; a <= 4; ++a)
        sq3::physical_data::epsilonv(a) = eps[a - 1];
    sq3::mod_physical_constants::vacuum_permeability = 8.854187817e-12;
    const double e0 = 8.854187817e-12;
    EXPECT_DOUBLE_EQ(pf::epsilon_poisson(0, 2, 1, 1), 12.9 * e0);
    EXPECT_DOUBLE_EQ(pf::epsilon_poisson(1, 2, 1, 1), 12.9 * e0);
    EXPECT_DOUBLE_EQ(pf::epsilon_poisson(2, 2, 1, 1), 10.1 * e0);
    for (int o = 0; o <= 2; ++o)
        EXPECT_DOUBLE_EQ(pf::epsilon_poisson(o, 1, 1, 1), 12.9 * e0) << o;
}

TEST_F(PoissonTest, CurrentContactsFollowTheirOwnKinds) {
    namespace cur = sq3::current;
    // A current contact fixes its quasi-Fermi level with kind 2 and below;
    // in 1D only kind 3 hands its value to the neighbouring octants.
    box(1, 4);
    cur::current_clusterm = {{1, 1, {1}, 2, 0.4}, {2, 1, {4}, 3, 0.6}};
    cur::num_current_clusters = 2;
    cur::map_current_contacts();
    auto r = at(2, 1, 1, "Current");
    EXPECT_EQ(r.where, "on");
    EXPECT_EQ(r.free, (std::vector<int>{0, 1}));
    EXPECT_EQ(column(r.values, 1), (std::vector<double>{0, 0}));
    r = at(4, 1, 1, "Current");
    EXPECT_EQ(r.free, (std::vector<int>{1, 0}));
    EXPECT_EQ(column(r.values, 1), (std::vector<double>{0.6, 0.6}));
    // The Poisson contacts are not the current ones.
    EXPECT_EQ(at(2).where, "in");

    // 2D: a flux contact (kind 3) hands its voltage across every axis.
    box(2, 2, 2);
    cur::current_clusterm = {{1, 1, {1}, 3, 0.6}};
    cur::num_current_clusters = 1;
    cur::map_current_contacts();
    r = at(2, 2, 1, "Current"); // cells 1, 2, 3, 4
    EXPECT_EQ(r.free, (std::vector<int>{0, 1, 1, 1}));
    EXPECT_EQ(column(r.values, 1), (std::vector<double>{0, 0.6, 0, 0}));
    EXPECT_EQ(column(r.values, 2), (std::vector<double>{0, 0, 0.6, 0}));
    cur::current_clusterm[0].kind_point = 2;
    r = at(2, 2, 1, "Current");
    EXPECT_EQ(column(r.values, 1), (std::vector<double>{0, 0, 0, 0}));
}
