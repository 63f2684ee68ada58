// The contact inquiries: counts, the n-th contact of a kind, its values, the
// grid points of a region cluster and the messages of what is missing.
#include "input_parser/contacts/contact_inquiries.hpp"

#include "contacts_fixture.hpp"

#include <functional>

using test_support::run_captured;
namespace pr = sq3::mod_poisson_regions;

namespace {

// Expected messages are built as frame, title, frame, then the details. The contact reader has a
// frame of its own with a different width, so the two cannot be exchanged.
const std::string frame = "!------------------------------------------------------------!\n";

// Three contacts without reading an input: the inquiries read only the records.
void contacts(std::vector<sq3::pois_info> records) {
    // Numbers the records by position, from 1, and overwrites any number they had. The list thus
    // keeps the dense ascending order that the real reader produces: the record at index 0 becomes
    // contact 1.
    for (int k = 1; k <= static_cast<int>(records.size()); ++k)
        records[static_cast<std::size_t>(k - 1)].poisson_cluster_number = k;
    // Replaces the whole list, so contacts from an earlier call do not remain.
    pr::poisson_regions = std::move(records);
}

// The value goes to the voltage only for the exact word "voltage"; any other control stores it as
// the current. The conditional works as the target of the assignment because both branches are
// double variables.
sq3::pois_info ohmic(int region, const std::string& control, double value) {
    sq3::pois_info r;
    r.region_cluster_number = region;
    r.typeC = "ohmic";
    r.ohmic_bc.controlc = control;
    (control == "voltage" ? r.ohmic_bc.applied_voltage : r.ohmic_bc.fixed_current) = value;
    return r;
}
// Leaves all values at their defaults. Such records serve as contacts to be skipped, or to show
// what an inquiry returns when nothing was set.
sq3::pois_info of_kind(int region, const std::string& kind) {
    sq3::pois_info r;
    r.region_cluster_number = region;
    r.typeC = kind;
    return r;
}

} // namespace

// The n-th contact of a kind is counted by poisson cluster number and not by place in the input.
// Sorted, the records are Dirichlet at region 3, Fermi at region 2, Dirichlet at region 1, so
// Dirichlet 1 is the entry written second.
TEST_F(ContactsTest, InquiriesCountInPoissonClusterOrder) {
    // Written out of order: Dirichlet 3 before Dirichlet 1.
    const outcome r =
        read("poisson-cluster-number = 3 region-cluster-number = 1 boundary-condition-type = Dirichlet"
             " potential = 0.3d0\n"
             "poisson-cluster-number = 1 region-cluster-number = 3 boundary-condition-type = Dirichlet"
             " potential = 0.1d0\n"
             "poisson-cluster-number = 2 region-cluster-number = 2 boundary-condition-type = Fermi"
             " applied-voltage = -1d0");
    ASSERT_FALSE(r.stopped) << r.out;
    using namespace sq3;
    EXPECT_EQ(mod_num_of_dirichlets::num_of_dirichlets(), 2);
    EXPECT_EQ(mod_num_of_fermis::num_of_fermis(), 1);
    // A kind that does not occur counts as 0 and is no error, so callers can use the count as a
    // loop limit.
    EXPECT_EQ(mod_num_of_fermis_linear::num_of_fermis_linear(), 0);
    // Goes from the n-th contact of a kind to its region cluster number, which is the number the
    // grid point inquiries expect.
    EXPECT_EQ(mod_apply_dirichlet_to_cluster::apply_dirichlet_to_cluster(1), 3);
    EXPECT_EQ(mod_apply_dirichlet_to_cluster::apply_dirichlet_to_cluster(2), 1);
    EXPECT_EQ(mod_potential_for_dirichlet::potential_for_dirichlet(1), 0.1);
    // The second Dirichlet contact is poisson cluster 3; the Fermi contact between the two is not
    // counted. The value comes from the potential entry, as for potential_for_dirichlet.
    EXPECT_EQ(mod_voltage_for_dirichlet::voltage_for_dirichlet(2), 0.3);
    EXPECT_EQ(mod_voltage_for_fermi::voltage_for_fermi(1), -1.0);
    // The grid points are the region cluster's own list: 2, 3, 4 for cluster 3.
    const auto points = mod_dirichlet_grid_points::dirichlet_grid_points(3);
    // The argument 3 is a region cluster number and not the third Dirichlet contact; there are
    // only two of those.
    EXPECT_EQ(std::vector<int>(points.begin(), points.end()), (std::vector<int>{2, 3, 4}));
    // Equal addresses show that the result refers to the stored list and is no copy, so it must
    // not be used after that list is changed or cleared. Region cluster 3 is at index 2.
    EXPECT_EQ(points.data(), mod_cluster_grid_points::cluster_grid_points[2].grid_points.data());
    // Works without any Schottky contact in the input: the lookup depends only on the region
    // cluster, and cluster 1 holds the single material point 1.
    EXPECT_EQ(mod_schottky_grid_points::schottky_grid_points(1).size(), 1u);
}

// Contacts with different controls are counted separately. Voltage-controlled ohmic contacts are
// clusters 1 and 3, so number 2 among them is cluster 3; the current-controlled one at cluster 2
// is number 1 of its own series.
TEST(ContactInquiries, ControlsSelectOhmicContacts) {
    using namespace sq3;
    // This test does not use the fixture, so it clears the shared records itself, here and again
    // at the end, to leave nothing behind for other tests.
    run_state::reset_all();
    contacts({ohmic(1, "voltage", 0.5), ohmic(2, "current", 1e-3), ohmic(3, "voltage", 0.7),
              of_kind(4, "Fermi-linear")});
    EXPECT_EQ(mod_num_of_ohmics::num_of_ohmics("voltage"), 2);
    // Trailing blanks do not count when the control is compared, so a caller may pass a word
    // padded to a fixed length.
    EXPECT_EQ(mod_num_of_ohmics::num_of_ohmics("current" + std::string(82, ' ')), 1);
    EXPECT_EQ(mod_num_of_schottkys::num_of_schottkys("Voltage"), 0); // no Schottky contact to check it at
    EXPECT_EQ(mod_apply_ohmic_to_cluster::apply_ohmic_to_cluster(2, "voltage"), 3);
    EXPECT_EQ(mod_apply_ohmic_to_cluster::apply_ohmic_to_cluster(1, "current"), 2);
    // Takes no control argument and counts voltage-controlled contacts only: number 2 is cluster 3
    // with 0.7, and the current-controlled cluster 2 is passed over.
    EXPECT_EQ(mod_voltage_for_ohmic::voltage_for_ohmic(2), 0.7);
    EXPECT_EQ(mod_current_for_ohmic::current_for_ohmic(1), 1e-3);
    // Fermi-linear is a kind of its own and must not be counted as Fermi, although its name begins
    // with the same word.
    EXPECT_EQ(mod_num_of_fermis::num_of_fermis(), 0);
    EXPECT_EQ(modapplyfermilineartocluster::apply_fermilinear_to_cluster(1), 4);
    // No voltage was set for this record, so the default of 0.0 comes back instead of a stop.
    EXPECT_EQ(mod_voltage_for_fermi_linear::voltage_for_fermi_linear(1), 0.0);
    run_state::reset_all();
}

// The n-th mixed contact gives its potential (under both names) and its
// field, the n-th current-controlled Schottky contact its current; the
// contacts of other kinds and controls in between are skipped.
TEST(ContactInquiries, MixedAndCurrentControlledSchottkyContacts) {
    using namespace sq3;
    run_state::reset_all();
    const auto mixed = [](int region, double potential, double field) {
        pois_info r = of_kind(region, "mixed");
        r.mixed_bc.potential = potential;
        r.mixed_bc.electric_field = field;
        return r;
    };
    // Same rule as for the ohmic helper above: only the exact word "voltage" selects the voltage,
    // anything else the current.
    const auto schottky = [](int region, const std::string& control, double value) {
        pois_info r = of_kind(region, "Schottky");
        r.schottky_bc.controlc = control;
        (control == "voltage" ? r.schottky_bc.applied_voltage : r.schottky_bc.fixed_current) = value;
        return r;
    };
    // The kinds are interleaved on purpose. Mixed contacts are clusters 1 and 5,
    // current-controlled Schottky contacts 2 and 6, and the only voltage-controlled one is 4, so
    // using a cluster number in place of n would give a wrong value or a stop.
    contacts({mixed(1, 0.25, 1e5), schottky(2, "current", 2e-3), of_kind(3, "Dirichlet"),
              schottky(4, "voltage", 0.4), mixed(5, -0.5, -3e4), schottky(6, "current", 7e-3)});
    const struct {
        int n;
        double potential, field;
    } mixed_cases[] = {{1, 0.25, 1e5}, {2, -0.5, -3e4}};
    for (const auto& c : mixed_cases) {
        EXPECT_EQ(mod_potential_for_mixed::potential_for_mixed(c.n), c.potential) << c.n;
        EXPECT_EQ(mod_voltage_for_mixed::voltage_for_mixed(c.n), c.potential) << c.n;
        EXPECT_EQ(mod_field_for_mixed::field_for_mixed(c.n), c.field) << c.n;
    }
    EXPECT_EQ(mod_current_for_schottky::current_for_schottky(1), 2e-3);
    EXPECT_EQ(mod_current_for_schottky::current_for_schottky(2), 7e-3);
    // Number 1 in the voltage series is cluster 4, although a current-controlled Schottky contact
    // comes before it.
    EXPECT_EQ(mod_voltage_for_schottky::voltage_for_schottky(1), 0.4);
    // Numbers start at 1, so 0 is refused just like 3 where only two contacts exist. The messages
    // are not uniform: voltage_for_mixed also prints how many contacts there are, field_for_mixed
    // does not.
    const struct {
        std::function<void()> call;
        std::string expected;
    } stops[] = {
        {[] { mod_voltage_for_mixed::voltage_for_mixed(3); },
         frame + "!---- ERROR - in - FUNCTION voltage_for_mixed(...)          -!\n" + frame +
             " Can`t find requested number of mixed boundary condition\n"
             " Requested number was =            3\n"
             " There are only            2  mixed conditions defined.\n"},
        {[] { mod_field_for_mixed::field_for_mixed(0); },
         frame + "!---- ERROR - in - FUNCTION field_for_mixed(...)            -!\n" + frame +
             " Can`t find requested number of mixed boundary condition\n"
             " Requested number was =            0\n"},
        {[] { mod_current_for_schottky::current_for_schottky(3); },
         frame + "!---- ERROR - in FUNCTION current_for_schottky(schottky_num) !\n" + frame +
             " No entry for current controlled Schottky contact            3\n"},
    };
    for (const auto& c : stops) {
        // An inquiry that cannot answer ends the run; run_captured turns that into a status and
        // the printed text, so the test can go on. The calls only read the records, which is why
        // they need no new set-up between them.
        const auto r = run_captured(c.call);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, c.expected);
    }
    run_state::reset_all();
}

TEST(ContactInquiries, MissingContactsAndBadControlsStop) {
    using namespace sq3;
    // The calls are stored as functions and not run while the table is built, because the records
    // they need are set up only inside the loop.
    struct stop_case {
        const char* what;
        std::function<void()> call;
        std::string expected;
    };
    // All cases see the same three contacts: ohmic with voltage, ohmic with current, Dirichlet.
    // Asking for current-controlled ohmic number 2 fails although that contact is cluster 2, since
    // it is number 1 of its series. The word "Voltage" stops here, whereas the Schottky count
    // above returned 0 for it, because the control is checked only when a contact of that kind is
    // met.
    const stop_case cases[] = {
        {"capitalised control with an ohmic contact", [] { mod_num_of_ohmics::num_of_ohmics("Voltage"); },
         frame + "!---- ERROR - in - FUNCTION num_of_ohmics(control)        ---!\n" + frame +
             " Don't know the control flag Voltage\n"
             " Ohmic contacts can be either >current< controlled or\n"
             " >voltage< controlled.\n"},
        {"Dirichlet beyond the count", [] { mod_apply_dirichlet_to_cluster::apply_dirichlet_to_cluster(2); },
         frame + "! Error apply_dirichlet_to_cluster(..,..)\n" + frame +
             " Can't find requested number of Dirichlet boundary conditions\n"
             " Requested number was =            2\n"
             " There are only            1  Dirichlet boundary conditions defined.\n"},
        {"Dirichlet 0", [] { mod_apply_dirichlet_to_cluster::apply_dirichlet_to_cluster(0); },
         frame + "! Error apply_dirichlet_to_cluster(..,..)\n" + frame +
             " Can't find requested number of Dirichlet boundary conditions\n"
             " Requested number was =            0\n"
             " There are only            0  Dirichlet boundary conditions defined.\n"},
        {"second voltage-controlled ohmic", [] { mod_voltage_for_ohmic::voltage_for_ohmic(2); },
         frame + "!---- ERROR - in - FUNCTION voltage_for_ohmic(ohmic_num)  ---!\n" + frame +
             " No entry for voltage controlled ohmic contact            2\n"},
        {"current-controlled ohmic asked with its number",
         [] { mod_apply_ohmic_to_cluster::apply_ohmic_to_cluster(2, "current"); },
         frame + "! Error apply_ohmic_to_cluster(..,..)\n" + frame +
             " No entry for Ohmic contact            2\n"
             " Ohmic contact was current-controlled\n"},
        {"no Schottky barrier", [] { mod_barrier_for_schottky::barrier_for_schottky(1, "bogus"); },
         frame + "!---- ERROR - in FUNCTION barrier_for_schottky(schottky_num) !\n" + frame +
             " No entry for voltage controlled Schottky contact            1\n"},
        {"no Neumann field", [] { mod_field_for_neumann::field_for_neumann(1); },
         frame + "!---- ERROR - in - FUNCTION field_for_neumann(...)          -!\n" + frame +
             " Can`t find requested number of neumann boundary condition\n"
             " Requested number was =            1\n"},
        {"voltage_for_dirichlet counts what it found",
         [] { mod_voltage_for_dirichlet::voltage_for_dirichlet(3); },
         frame + "!---- ERROR - in - FUNCTION voltage_for_dirichlet(...)      -!\n" + frame +
             " Can`t find requested number of dirichlet boundary condition\n"
             " Requested number was =            3\n"
             " There are only            1  Dirichlet conditions defined.\n"},
        {"region cluster 0 of the grid points", [] { mod_ohmic_grid_points::ohmic_grid_points(0); },
         frame + "!---- ERROR - in - FUNCTION ohmic_grid_points(...)       ----!\n" + frame +
             " Can`t find requested cluster number for Ohmic boundary condition.\n"
             " Requested number was =            0\n"},
        {"region cluster beyond the clusters", [] { mod_schottky_grid_points::schottky_grid_points(3); },
         frame + "!---- ERROR - in - FUNCTION schottky_grid_points(...)    ----!\n" + frame +
             " Can't find requested cluster number for Schottky boundary condition.\n"
             " Requested number was =            3\n"},
    };
    for (const auto& c : cases) {
        // Clearing has to come first, since it would also remove the contacts and the cluster list
        // set next.
        run_state::reset_all();
        contacts({ohmic(1, "voltage", 0.5), ohmic(2, "current", 1.0), of_kind(3, "Dirichlet")});
        // Leaves region clusters 1 and 2, so 0 and 3 are the nearest numbers outside. The
        // Dirichlet contact does name region cluster 3, which shows that the limit is the length
        // of this list and not the numbers used by the contacts.
        mod_cluster_grid_points::cluster_grid_points.resize(2);
        const auto r = run_captured(c.call);
        EXPECT_EQ(r.status, 1) << c.what;
        EXPECT_EQ(r.out, c.expected) << c.what;
    }
    run_state::reset_all();
}
