// The contacts of the current equations made from the Poisson contacts:
// which kinds become contacts, in which order, with which voltage and
// points, what is reported, and the boundary-value query of the faces.
#include "common/system_specific_module.hpp"
#include "current_block/current.hpp"
#include "current_block/setup_current/current_contacts.hpp"
#include "current_block/setup_current/deallocate_current.hpp"

#include "../poisson_block/poisson_fixture.hpp"

using namespace poisson_test;
using test_support::contains;
using test_support::has_line;
using test_support::run_captured;
namespace c = sq3::current;
namespace cf = sq3::current_functions;
using sq3::at1;

namespace {

// Each fixture test lays out a grid with box, sets the contacts and any region clusters, runs
// define_current_clusters under run_captured, and then reads the globals of sq3::current and the
// captured text. The input has to stand before that call, because the records and messages are
// made during it. The drift-diffusion test at the end depends on its three arguments alone and
// uses no fixture.
class CurrentContacts : public PoissonTest {};

} // namespace

TEST_F(CurrentContacts, VoltageControlledKindsInTheirOrder) {
    box(1, 10);
    // Clusters are numbered from 1 by their place in this list, so cluster 7 holds the two points
    // 2 and 3 and cluster 2 holds point 10.
    region_clusters({{1}, {10}, {5}, {6}, {7}, {8}, {2, 3}});
    // A scale other than 1 shows up in the record voltages: the 0.5 of the second contact has to
    // come out as 0.5 * 2.0 = 1.0.
    sq3::mod_input_scaling::phi0 = 2.0;
    // A contact's place in this list is its Poisson cluster number, and its second argument picks
    // the region cluster. The Fermi contact comes first here but has to end up last among the
    // records.
    contacts({contact("Fermi", 3, 0.3), contact("ohmic", 1, 0.5), contact("Schottky", 2, 0.2),
              contact("ohmic", 4, 0.0, "current"), contact("Dirichlet", 5, 1.0), contact("Fermi-linear", 6),
              contact("ohmic", 7, -0.1)});
    const auto r = run_captured([] { cf::define_current_clusters(); });
    // A stop would leave the records incomplete, so the test ends here before it indexes them.
    ASSERT_FALSE(r.stopped()) << r.out;
    // Ohmic (in Poisson cluster order), then Schottky, then Fermi; the
    // current-controlled ohmic, Dirichlet and Fermi-linear contacts are left out.
    ASSERT_EQ(c::num_current_clusters, 4);
    // One row per expected record, in record order. The second row is contact 7, ohmic on region
    // cluster 7: points 2 and 3, voltage -0.1 * 2.0 = -0.2.
    const struct {
        int poisson_cluster;
        std::vector<int> points;
        double voltage;
    } want[] = {{2, {1}, 1.0}, {7, {2, 3}, -0.2}, {3, {10}, 0.4}, {1, {5}, 0.6}};
    for (int k = 1; k <= 4; ++k) {
        const c::current_cluster& rec = at1(c::current_clusterm, k);
        // Records are counted from 1 through at1, the table from 0.
        const auto& w = want[k - 1];
        EXPECT_EQ(rec.poisson_cluster_number, w.poisson_cluster) << k;
        EXPECT_EQ(rec.grid_pointsv, w.points) << k;
        EXPECT_EQ(rec.num_points, static_cast<int>(w.points.size())) << k;
        EXPECT_DOUBLE_EQ(rec.voltage, w.voltage) << k;
        EXPECT_EQ(rec.kind_point, 2) << k;
    }
    // The owner of a point is the record number, not the Poisson cluster number: point 3 belongs
    // to record 2, whose Poisson cluster is 7. Point 4 lies in no cluster and gives 0.
    EXPECT_EQ(c::current_contact_cells.owner(3), 2);
    EXPECT_EQ(c::current_contact_cells.owner(4), 0);
    EXPECT_TRUE(has_line(r.out,
                         "Error define_current_clusters: Ohmic current-controlled  boundary conditions "
                         "not implemented. So they are ignored."));
    EXPECT_TRUE(has_line(r.out, "Error define_current_clusters: Dirichlet  boundary conditions on current "
                                "clusters in current equation not yet defined.  So they are ignored."));
    // Unlike the Dirichlet contact, the Fermi-linear one is dropped without a message.
    EXPECT_FALSE(contains(r.out, "Fermi-linear"));
    // The report carries three different numbers for one contact: Poisson cluster 3, region
    // cluster 2 and internal number 3. Its voltage is the scaled one, 0.2 * 2.0 = 0.4 V.
    EXPECT_TRUE(contains(r.out, "\n Schottky contact (voltage controlled)\n"
                                "  poisson-cluster-number =            3\n"
                                "   region-cluster-number =            2\n"
                                "  Internal contact no. inside the code =            3\n"
                                "  applied voltage                      =   400.000000000000E-03 V\n"
                                " " +
                                    std::string(77, '-') + "\n"))
        << r.out;
    // Released once, a second release does nothing.
    sq3::mod_deallocate_current::deallocate_current_cluster();
    EXPECT_TRUE(c::current_clusterm.empty());
    sq3::mod_deallocate_current::deallocate_current_cluster();
    // The release empties the list but leaves the count at 4, so the count alone does not tell
    // whether records exist.
    EXPECT_EQ(c::num_current_clusters, 4);
}

TEST_F(CurrentContacts, TwoPoissonContactsOnOneRegionCluster) {
    box(1, 4);
    region_clusters({{1}, {4}});
    // Two contacts share region cluster 1, yet each of the three contacts still gets a record of
    // its own.
    contacts({contact("ohmic", 1, 0.1), contact("ohmic", 1, 0.2), contact("ohmic", 2, 0.0)});
    const auto r = run_captured([] { cf::define_current_clusters(); });
    ASSERT_FALSE(r.stopped()) << r.out;
    ASSERT_EQ(c::num_current_clusters, 3);
    // Both contacts of cluster 1 print their header for each of its two
    // records, which keep the later Poisson cluster number.
    EXPECT_EQ(at1(c::current_clusterm, 1).poisson_cluster_number, 2);
    EXPECT_EQ(at1(c::current_clusterm, 2).poisson_cluster_number, 2);
    EXPECT_DOUBLE_EQ(at1(c::current_clusterm, 2).voltage, 0.2);
    std::size_t headers = 0;
    // The search resumes one character past the last hit, so it moves on and counts each header
    // once. Two contacts times two records give 4.
    for (std::size_t at = r.out.find("  region-cluster-number =            1"); at != std::string::npos;
         at = r.out.find("  region-cluster-number =            1", at + 1))
        ++headers;
    EXPECT_EQ(headers, 4u) << r.out;
}

TEST_F(CurrentContacts, NoVoltageControlledContact) {
    box(1, 4);
    region_clusters({{1}, {4}});
    contacts({contact("Dirichlet", 1, 0.1), contact("Fermi-linear", 2)});
    // The two levels lie on either side of the warning's threshold: it is printed at 11 and not at
    // 10. The Dirichlet message comes at both.
    for (int level : {10, 11}) {
        sq3::system_specific_module::debuglevel = level;
        const auto r = run_captured([] { cf::define_current_clusters(); });
        ASSERT_FALSE(r.stopped()) << r.out;
        EXPECT_EQ(c::num_current_clusters, 0);
        EXPECT_TRUE(c::current_clusterm.empty());
        EXPECT_EQ(has_line(r.out,
                           " Warning define_current_clusters: Boundary conditions fixed manually, not by "
                           "input."),
                  level == 11);
        EXPECT_TRUE(contains(r.out, "Error define_current_clusters: Dirichlet  boundary conditions"));
        // The faces of the domain carry no current.
        EXPECT_EQ(c::currentbnd1dv, (std::array<int, 2>{1, 1}));
    }
}

TEST_F(CurrentContacts, BoundaryValuesAndMalformedQueries) {
    box(1, 4);
    contacts({});
    ASSERT_FALSE(run_captured([] { cf::define_current_clusters(); }).stopped());
    EXPECT_EQ(cf::boundary_value_current('l', 1, 1, 1, 1), 0.0);
    // Four cells have five nodes, so the right face is at i = 5.
    EXPECT_EQ(cf::boundary_value_current('r', 5, 1, 1, 1), 0.0);
    // Only a face of kind 3 hands on its value.
    c::bndval1dv = {2.5, 4.0};
    // The left face still has the kind set by define_current_clusters, so the 2.5 stored for it is
    // not returned.
    EXPECT_EQ(cf::boundary_value_current('l', 1, 1, 1, 1), 0.0);
    c::currentbnd1dv[0] = 3;
    EXPECT_EQ(cf::boundary_value_current('l', 1, 1, 1, 1), 2.5);

    const struct {
        int dim;
        char ch;
        int i, j, k, part;
        const char* message; // empty: accepted
    } cases[] = {
        {1, 'm', 1, 1, 1, 1, "Error boundary_value: ch ill-defined."},
        {1, 'l', 6, 1, 1, 1, "Error boundary_value: (i,j,k) out of range."},
        {3, 'x', 2, 2, 2, 1, "Error boundary_value: No boundary point."},
        {3, 'y', 1, 2, 2, 1, "Error boundary_value: Internal inconsistency."},
        {3, 'y', 1, 3, 2, 1, ""},
        {3, 'x', 1, 2, 2, 3, ""},
        {3, 'x', 1, 2, 2, 5, "Error boundary_value: whichinterface out of range."},
        {2, 'x', 1, 2, 1, 3, "Error boundary_value: whichinterface out of range."},
        {2, 'z', 1, 2, 1, 1, "Error boundary_value: ch ill-defined."},
        {3, 'z', 2, 2, 3, 4, ""},
    };
    // With two cells per direction the nodes run from 1 to 3. In 3D, node (1, 2, 2) lies on the x
    // face only, so 'y' is inconsistent there, while (1, 3, 2) is on the y face and is accepted.
    for (const auto& t : cases) {
        box(t.dim, 2, 2, 2);
        ASSERT_FALSE(run_captured([] { cf::define_current_clusters(); }).stopped());
        // The start value differs from the expected 0.0, so a result that was never assigned would
        // show.
        double v = -1.0;
        const auto r = run_captured([&] { v = cf::boundary_value_current(t.ch, t.i, t.j, t.k, t.part); });
        if (*t.message == '\0') {
            EXPECT_FALSE(r.stopped()) << t.dim << t.ch << r.out;
            EXPECT_EQ(v, 0.0);
        } else {
            EXPECT_EQ(r.status, 1) << t.message;
            EXPECT_TRUE(has_line(r.out, std::string(" ") + t.message)) << r.out;
        }
    }
}

// The drift-diffusion current of one face, J = rho mu grad(E_F): for GaAs
// electrons of 1e24 m^-3 (rho = 1.602e5 C/m^3) at 0.85 m^2/Vs and a gradient
// of 1e5 V/m, 1.3618e10 A/m^2; the sign follows the charge and the gradient.
TEST(CurrentFace, DriftDiffusionCurrentOfOneFace) {
    const struct {
        double rho, mu, gradient, current;
    } cases[] = {
        {1.602176634e5, 0.85, 1e5, 1.36185e10},
        {-1.602176634e5, 0.04, 2e3, -1.28174e7},
        {1.602176634e5, 0.85, 0.0, 0.0},
    };
    // The tolerance is relative because the expected currents are rounded to six digits. For the
    // zero gradient it shrinks to 0, so that current must be exactly zero.
    for (const auto& c : cases)
        EXPECT_NEAR(sq3::current_functions::getcurrentdriftdiffusion(c.rho, c.mu, c.gradient), c.current,
                    1e-5 * std::abs(c.current))
            << c.rho << " " << c.mu << " " << c.gradient;
}
