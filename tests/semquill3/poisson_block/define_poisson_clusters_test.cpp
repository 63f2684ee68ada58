// The Poisson clusters made from the contacts: order, kinds and values,
// Fermi levels, Neumann ends in 1D, planes and periodic flags.
#include "poisson_fixture.hpp"

#include <functional>

using namespace poisson_test;
using test_support::contains;
using test_support::has_line;
using test_support::run_captured;
namespace p = sq3::poisson;
namespace dpc = sq3::mod_define_poisson_clusters;

namespace {

// What the Fermi-level setters were asked.
struct fermi_call {
    // Number of the region cluster, not the place of the contact in the list: the ohmic and
    // Fermi-linear pair further down records 3 for a contact that is second in its list.
    int cluster;
    // The uniform setter has one level, which the recorder stores in both fields.
    double left, right;
    int direction; // 0 for the uniform setter
    // Memberwise comparison lets EXPECT_EQ compare whole call lists, including their order. Since
    // -0.0 == 0.0 for doubles, the sign of a zero level does not matter.
    bool operator==(const fermi_call&) const = default;
};
// At namespace scope so that the setter lambdas can reach it without a capture.
std::vector<fermi_call> fermi_calls;

// Puts recorders in place of the Fermi-level setters, so a test sees the levels without needing
// region clusters on the grid store. It also empties the record, so a scenario that calls it just
// before define_poisson_clusters compares only the calls of that run.
void record_setters() {
    fermi_calls.clear();
    dpc::fermi_setters.uniform = [](int c, double level, std::string_view) {
        fermi_calls.push_back({c, level, level, 0});
    };
    dpc::fermi_setters.linear = [](int c, double l, double r, int d) { fermi_calls.push_back({c, l, r, d}); };
}

} // namespace

// The contacts are listed in an order that differs from the expected record order, so a result
// that merely copies the list would fail.
TEST_F(PoissonTest, RecordsComeOhmicSchottkyDirichletNeumann) {
    box(1, 6);
    region_clusters({{1}, {2, 3}, {6}});
    contacts({contact("Dirichlet", 3, 0.25), contact("ohmic", 1, 0.5), contact("Schottky", 2, 0.3)});
    // Index 2 is the Schottky contact, third in the list above; this vector counts from 0 while
    // p::cluster counts from 1.
    sq3::mod_poisson_regions::poisson_regions[2].schottky_bc.schottky_barrier = 0.8;
    const auto r = run_captured([] { dpc::define_poisson_clusters(true); });
    ASSERT_FALSE(r.stopped()) << r.out;
    ASSERT_EQ(p::num_poisson_clusters, 3);
    // poisson_cluster_number keeps the place in the contact list: record 1 is the ohmic contact
    // listed second, record 2 the Schottky contact listed third, record 3 the Dirichlet contact
    // listed first.
    EXPECT_EQ(p::cluster(1).poisson_cluster_number, 2);
    EXPECT_EQ(p::cluster(2).poisson_cluster_number, 3);
    EXPECT_EQ(p::cluster(3).poisson_cluster_number, 1);
    // Outside the built-in phase the ohmic and Schottky contacts share kind 3, with the applied
    // voltage as first value; the Dirichlet contact has kind 2.
    EXPECT_EQ(p::cluster(1).kind_point, 3);
    EXPECT_EQ(p::cluster(1).bndvalv, (std::array<double, 3>{0.5, 0, 0}));
    EXPECT_EQ(p::cluster(2).kind_point, 3);
    EXPECT_EQ(p::cluster(2).grid_pointsv, (std::vector<int>{2, 3}));
    EXPECT_EQ(p::cluster(2).num_points, 2);
    EXPECT_EQ(p::cluster(3).kind_point, 2);
    EXPECT_EQ(p::cluster(3).bndvalv[0], 0.25);
    for (int c = 1; c <= 3; ++c)
        EXPECT_TRUE(has_line(r.out, " Internal Poisson boundary condition no. inside the code =            " +
                                        std::to_string(c)))
            << r.out;
    // This block shows three numberings side by side: place in the contact list (2), region
    // cluster (1) and internal record (1). The voltage 0.5 is printed with a mantissa of 500 and
    // exponent -03.
    EXPECT_TRUE(contains(
        r.out, "\n Ohmic Poisson boundary condition (voltage controlled)\n"
               " poisson-cluster-number =            2\n"
               "  region-cluster-number =            1\n"
               " Internal Poisson boundary condition no. inside the code =            1\n"
               "  applied voltage                                         =   500.000000000000E-03 V\n"
               " " +
                   std::string(77, '-') + "\n"))
        << r.out;
    // The cell map names the record of every contact cell.
    EXPECT_EQ(p::poisson_contact_cells.owner(1), 1);
    // Cell 3 lies in region cluster 2, whose Schottky contact became record 2.
    EXPECT_EQ(p::poisson_contact_cells.owner(3), 2);
    EXPECT_EQ(p::poisson_contact_cells.owner(6), 3);
    // Cell 4 is in none of the region clusters, and 0 stands for no contact.
    EXPECT_EQ(p::poisson_contact_cells.owner(4), 0);

    // The built-in phase: ohmic kind 1 with 0, Schottky kind 4 with barrier e0/|q|.
    sq3::poisson_control::built_inl = true;
    // The same contacts are defined a second time without a reset, so the new kinds and values
    // must replace those of the first call. Passing false suppresses the report.
    const auto silent = run_captured([] { dpc::define_poisson_clusters(false); });
    EXPECT_EQ(silent.out, "");
    EXPECT_EQ(p::cluster(1).kind_point, 1);
    EXPECT_EQ(p::cluster(1).bndvalv[0], 0.0);
    EXPECT_EQ(p::cluster(2).kind_point, 4);
    // The barrier 0.8 set above is scaled by e0/|q| and not stored as it is, hence 1.6.
    EXPECT_DOUBLE_EQ(p::cluster(2).bndvalv[0], 1.6);
}

// Without contacts there are no records, yet the outer planes still need a condition at each
// boundary node: kind 1 with value 0.
TEST_F(PoissonTest, NoContactsGiveFieldFreePlanes) {
    box(2, 3, 2);
    const auto r = run_captured([] { dpc::define_poisson_clusters(true); });
    ASSERT_FALSE(r.stopped()) << r.out;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(p::num_poisson_clusters, 0);
    EXPECT_TRUE(p::poisson_clusterm.empty());
    ASSERT_TRUE(p::poissonbnd_xm.allocated());
    // The second extent counts nodes along the plane: 2 cells in y give 3 nodes on the x planes,
    // and 3 cells in x give 4 nodes on the y planes.
    EXPECT_EQ(p::poissonbnd_xm.extent(2), 3);
    EXPECT_EQ(p::poissonbnd_ym.extent(2), 4);
    EXPECT_FALSE(p::poissonbnd_zm.allocated());
    for (int c : p::poissonbnd_ym)
        EXPECT_EQ(c, 1);
    EXPECT_EQ(sq3::poisson_functions::boundary_value('x', 1, 2, 1, 2), 0.0);
}

// A level is the negative of the applied voltage, and a Fermi-linear contact takes its left and
// right levels from two other contacts.
TEST_F(PoissonTest, FermiLinearTakesTheLevelsOfItsReferences) {
    box(1, 6);
    region_clusters({{1}, {6}, {2, 3, 4, 5}});
    contacts({contact("Fermi", 1, 0.0), contact("ohmic", 2, 1.0), contact("Fermi-linear", 3)});
    // References are places in the contact list: 1 is the Fermi contact at 0 V, 2 the ohmic
    // contact at 1 V.
    sq3::mod_poisson_regions::poisson_regions[2].fermilinear_bc.reference_clusterv = {1, 2};

    // The real setters are reached: this box has no region cluster on the
    // grid store, so the first Fermi contact names its cluster and stops.
    const auto real = run_captured([] { dpc::define_poisson_clusters(false); });
    EXPECT_EQ(real.status, 1);
    EXPECT_TRUE(has_line(real.out, " Error ApplyFermiToRegionCluster: cluster_number out of range."))
        << real.out;

    // Has to come after the run above, which relies on the real setters being in place.
    record_setters();
    const auto r = run_captured([] { dpc::define_poisson_clusters(true); });
    ASSERT_FALSE(r.stopped()) << r.out;
    // The Fermi contact gives one uniform call at level 0. The linear call for region cluster 3
    // runs from 0 (reference 1) to -1 (reference 2, 1 V) along direction 1.
    EXPECT_EQ(fermi_calls, (std::vector<fermi_call>{{1, -0.0, -0.0, 0}, {3, 0.0, -1.0, 1}}));
    EXPECT_TRUE(contains(r.out, "\n Fermi-linear contact\n poisson-cluster-number =            3\n"))
        << r.out;

    // The same with the ohmic contact as the only reference on both sides:
    // the levels no contact sets start at 0, not at an old value.
    reset();
    box(1, 6);
    region_clusters({{1}, {6}, {2, 3, 4, 5}});
    contacts({contact("ohmic", 2, 1.0), contact("Fermi-linear", 3)});
    // Reference 1 is the ohmic contact on region cluster 2, now first in the list. Region cluster
    // 1 carries no contact here, so reading the reference as a region cluster number would not
    // give the expected -1 on both sides.
    sq3::mod_poisson_regions::poisson_regions[1].fermilinear_bc.reference_clusterv = {1, 1};
    record_setters();
    ASSERT_FALSE(run_captured([] { dpc::define_poisson_clusters(false); }).stopped());
    EXPECT_EQ(fermi_calls, (std::vector<fermi_call>{{3, -1.0, -1.0, 1}}));

    // While the built-in potential is computed both kinds are left alone, and say so.
    reset();
    box(1, 6);
    region_clusters({{1}, {6}, {2, 3, 4, 5}});
    contacts({contact("Fermi", 1, 0.0), contact("ohmic", 2, 1.0), contact("Fermi-linear", 3)});
    sq3::mod_poisson_regions::poisson_regions[2].fermilinear_bc.reference_clusterv = {1, 2};
    sq3::poisson_control::built_inl = true;
    record_setters();
    const auto built_in = run_captured([] { dpc::define_poisson_clusters(false); });
    // Neither setter may be called in this phase, not even with level 0.
    EXPECT_TRUE(fermi_calls.empty());
    // These notices appear although the call passes false, unlike the contact report.
    EXPECT_EQ(built_in.out, " Fermi contacts are ignored when calculating built-in potential.\n"
                            " This is necessary in order to treat Schottky contacts correctly.\n"
                            " Fermi-linear contacts are ignored when calculating built-in potential.\n"
                            " This is necessary in order to treat Schottky contacts correctly.\n");
}

// Each case must stop with status 1 and print its own message, so that a stop for another reason
// does not pass.
TEST_F(PoissonTest, ContactsTheEquationCannotTakeStop) {
    struct stop_case {
        const char* what;
        int dim;
        std::vector<sq3::pois_info> contacts;
        std::array<int, 2> references; // of every Fermi-linear contact
        // Lines that must each occur whole in the output; other output is allowed.
        std::vector<std::string> lines;
    };
    const stop_case cases[] = {
        {"mixed contact",
         1,
         {contact("mixed", 1)},
         {},
         {" Error define_poisson_clusters: Mixed                        boundary conditions not implemented. "
          "So "
          "they are ignored."}},
        {"current-controlled ohmic contact",
         1,
         {contact("ohmic", 1, 0.0, "current")},
         {},
         {" Error define_poisson_clusters: Ohmic current-controlled     boundary conditions not implemented. "
          "So "
          "they are ignored."}},
        {"current-controlled Schottky contact",
         1,
         {contact("Schottky", 1, 0.0, "current")},
         {},
         {" Error define_poisson_clusters: Schottky current-controlled  boundary conditions not implemented. "
          "So "
          "they are ignored."}},
        {"Fermi-linear reference of its own kind",
         1,
         {contact("Fermi-linear", 1), contact("Fermi-linear", 2), contact("ohmic", 3)},
         {2, 3},
         {" Error define_poisson_clusters: Fermi-linear does not make sense here."}},
        {"Fermi-linear contact as its own reference",
         1,
         {contact("ohmic", 1), contact("Fermi-linear", 2)},
         {1, 2},
         {" Error define_poisson_clusters: The reference cluster for the",
          " Fermi-linear contact cannot be equal to the Fermi-linear cluster number.",
          " poisson-cluster-number =            2", "  reference-clusters    =            1           2"}},
        {"reference that no contact has",
         1,
         {contact("ohmic", 1), contact("Fermi-linear", 2)},
         {1, 5},
         {" Error define_poisson_clusters: Fermi-linear reference cluster not defined."}},
        {"Dirichlet reference",
         1,
         {contact("Dirichlet", 1), contact("Fermi-linear", 2)},
         {1, 1},
         {" Error define_poisson_clusters: This case has not been tested yet.",
          " poisson_regions(ReferenceClusterV(LeftOrRight))%typeC = Dirichlet"}},
        {"Neumann contact in 2D",
         2,
         {contact("Neumann", 1, 1.0)},
         {},
         {" Error define_poisson_clusters: Neumann not yet implemented for 2D and 3D."}},
        {"three Neumann contacts in 1D",
         1,
         {contact("Neumann", 1), contact("Neumann", 2), contact("Neumann", 3)},
         {},
         {" Error define_poisson_clusters: Only two Neumann boundary conditions possible in 1D."}},
        {"single Neumann contact inside the domain",
         1,
         {contact("Neumann", 2)},
         {},
         {" Error define_poisson_clusters: A single Neumann contact in 1D must hold the first or the last "
          "cell of "
          "the domain, not both or neither."}},
    };
    for (const auto& c : cases) {
        // Every case starts from a clean state, because the stop before it may have left the
        // records half made.
        reset();
        box(c.dim, 6, 2);
        // Cluster 1 holds the first cell, cluster 2 an inner cell and cluster 3 the last. The case
        // of a single Neumann contact inside the domain depends on this, as it uses cluster 2.
        region_clusters({{1}, {3}, {6}});
        contacts(c.contacts);
        // All Fermi-linear contacts of a case get the same pair. With {2, 3} the second contact
        // thus refers to itself as well, but the expected message is the one for contact 1, which
        // refers to another Fermi-linear contact.
        for (auto& record : sq3::mod_poisson_regions::poisson_regions)
            if (record.typeC == "Fermi-linear") record.fermilinear_bc.reference_clusterv = c.references;
        // The real setters can also stop with status 1 on such a box; with the recorders a stop
        // has to come from the checks on the contacts.
        record_setters();
        const auto r = run_captured([] { dpc::define_poisson_clusters(true); });
        // Non-fatal checks let the remaining cases run after a failure, and c.what tells which
        // case it was.
        EXPECT_EQ(r.status, 1) << c.what;
        for (const auto& l : c.lines)
            EXPECT_TRUE(has_line(r.out, l)) << c.what << ": " << l << "\n" << r.out;
    }
}

// In 1D the field values go into a pair of left and right end. One contact is placed by the end
// cell it holds, two contacts by their order in the list.
TEST_F(PoissonTest, NeumannFieldsGoToTheEndsTheyTouch) {
    struct end_case {
        std::vector<std::vector<int>> clusters;
        int neumanns;
        // Left end first, then right end; an end without a Neumann contact keeps 0.
        std::array<double, 2> expected;
    };
    // In the last case the first contact holds cell 6, the right end, and still supplies the left
    // value 5e6: with two contacts the position is not consulted.
    const end_case cases[] = {
        {{{1, 2}}, 1, {5e6, 0}},      // first cell: left end
        {{{5, 6}}, 1, {0, 5e6}},      // last cell: right end, whatever its cluster number
        {{{6}, {1}}, 2, {5e6, -2e6}}, // two: in the order of the inquiries
    };
    for (const auto& c : cases) {
        reset();
        box(1, 6);
        region_clusters(c.clusters);
        if (c.neumanns == 1)
            contacts({contact("Neumann", 1, 5e6)});
        else
            contacts({contact("Neumann", 1, 5e6), contact("Neumann", 2, -2e6)});
        const auto r = run_captured([] { dpc::define_poisson_clusters(false); });
        ASSERT_FALSE(r.stopped()) << r.out;
        EXPECT_EQ(sq3::poisson_1d::bndval1dv, c.expected);
        // The contact record is kind 1 with its own field as first value, whichever end that field
        // was assigned to.
        EXPECT_EQ(p::cluster(1).kind_point, 1);
        EXPECT_EQ(p::cluster(1).bndvalv, (std::array<double, 3>{5e6, 0, 0}));
        // Six cells have seven nodes, so the ends are nodes 1 and 7. Both must return the values
        // of the pair checked above.
        EXPECT_EQ(sq3::poisson_functions::boundary_value('l', 1, 1, 1, 1), c.expected[0]);
        EXPECT_EQ(sq3::poisson_functions::boundary_value('r', 7, 1, 1, 1), c.expected[1]);
    }
}

TEST_F(PoissonTest, PeriodicFlagsFollowTheDomainAxes) {
    // A (y, z) domain periodic in z, and x periodic too, which it does not span.
    box(2, 2, 2);
    // The first domain axis is y and the second is z, so the flags are indexed by domain axis and
    // not by x, y, z.
    masks::mask_domain_to_xyz = {2, 3};
    sq3::control_numeric::poissonboundcond_x_c = "per";
    sq3::control_numeric::poissonboundcond_z_c = "per";
    // Starting from true shows that each entry is written, including the third, which a 2D domain
    // does not use.
    std::array<bool, 3> flags{true, true, true};
    dpc::getperiodicboundarycondpoisson(flags);
    // y is not set periodic, z is, and the periodic x has no effect because the mask does not
    // contain it.
    EXPECT_EQ(flags, (std::array<bool, 3>{false, true, false}));

    // The same two axes in descending order are rejected; the mask has to list them ascending.
    masks::mask_domain_to_xyz = {3, 2};
    EXPECT_TRUE(has_line(run_captured([&] { dpc::getperiodicboundarycondpoisson(flags); }).out,
                         " Error GetPeriodicBoundaryCondPoisson: mask_domain_to_xyz inconsistent."));

    // One dimension along y: the flag is set when the clusters are made.
    box(1, 3);
    // With y as the only axis, the y setting decides the single 1D flag.
    masks::mask_domain_to_xyz = {2};
    sq3::control_numeric::poissonboundcond_y_c = "per";
    dpc::define_poisson_clusters(false);
    EXPECT_TRUE(sq3::poisson_1d::periodic1dl);
    sq3::control_numeric::poissonboundcond_y_c = "dir";
    // The second call must clear the flag that the first one set, so it is assigned anew on each
    // call and not only switched on.
    dpc::define_poisson_clusters(false);
    EXPECT_FALSE(sq3::poisson_1d::periodic1dl);
}
