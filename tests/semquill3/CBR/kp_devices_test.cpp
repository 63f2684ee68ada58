// The built-in devices of the multi-band k.p CBR mode: their potentials, the
// lead tables with the contact-space sizes, the lead-map field, a second
// set-up that replaces the first, and the stops (unknown device, lead count,
// a lead table that leaves the grid, stopped before any file is written).
#include "CBR/cbr_data.hpp"
#include "CBR/kp/device_setup_routines_kp.hpp"
#include "CBR/kp/kp_constants.hpp"
#include "CBR/kp/leads_kp.hpp"

#include "cbr_scratch.hpp"
#include "sq3_test_helpers.hpp"

#include <filesystem>
#include <string>

namespace cc = sq3::control_cbr;
namespace cm = sq3::cbr_mod;
namespace dev = sq3::cbr_kp::device_setup_routines_kp;
namespace lk = sq3::cbr_kp::leads_kp;
using sq3::array1;
using sq3::array2;
using test_support::contains;
using test_support::run_captured;

namespace {

// Builds a named square device and its leads through the same two calls the tests check,
// setup_potential and then setup_leads, and keeps the potential both as a flat vector and as an
// (x, y) grid. The lead results land in module-wide tables, so they outlive the struct and are
// replaced by the next set-up. A caller that sets up leads again first deallocates
// low_contact_edge, because leads() allocates it each time.
struct device {
    array1<double> potentialv;
    array2<double> pot_xym;
    int n = 0;

    explicit device(const char* name, int nx) : potentialv({nx * nx}), pot_xym({nx, nx}), n(nx) {
        sq3::cbr_kp::constants::num_bands = 4;
        dev::setup_potential(name, nx, nx, 0.5, 0.5, potentialv, pot_xym);
    }
    // Exact comparison is enough here, since the potentials take the literal values 0.14 and 0.0
    // and are not computed.
    int count(double v) const {
        int k = 0;
        for (double p : potentialv)
            k += p == v;
        return k;
    }
    // Allocates one row of low_contact_edge per lead before setup_leads runs, and returns the
    // number of lead pairs, L (L - 1) / 2: 1, 3 and 6 for two, three and four leads. The third
    // argument is the full matrix size, 4 * 21 * 21 = 1764 for the small T.
    int leads(int num_leads) {
        cc::num_leads = num_leads;
        lk::low_contact_edge.allocate({num_leads, 3});
        int dim_t_ij = 0;
        dev::setup_leads(n, n, 4 * n * n, 0.5, 0.5, potentialv, dim_t_ij);
        return dim_t_ij;
    }
};

// Counts the direct entries of the directory without descending into subdirectories.
int files_in(const std::filesystem::path& dir) {
    int k = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir))
        ++k;
    return k;
}

} // namespace

TEST(KpDevices, PotentialsOfTheBuiltInDevices) {
    cbr_test::scratch work;
    struct row {
        const char* name;
        int nx, barrier, channel;
    };
    // Barrier and channel counts add up to the whole grid, 198 + 243 = 441 = 21 * 21 and 1132 +
    // 549 = 1681 = 41 * 41, so no point can hold a third value.
    for (const row& r : {row{"ZeroPotential", 11, 0, 121}, row{"Tshaped21", 21, 198, 243},
                         row{"Tshaped41", 41, 1132, 549}}) {
        device d(r.name, r.nx);
        EXPECT_EQ(d.count(0.14), r.barrier) << r.name;
        EXPECT_EQ(d.count(0.0), r.channel) << r.name;
        // The flat index runs fastest in y: with nx = 21, point (2, 3) is entry 3 + 21 * 1 = 24.
        for (int ix = 1; ix <= r.nx; ++ix)
            for (int iy = 1; iy <= r.nx; ++iy)
                ASSERT_EQ(d.pot_xym(ix, iy), d.potentialv(iy + r.nx * (ix - 1)));
    }
    // The arm of the small T is open at the left edge over y = 7 .. 15.
    device t("Tshaped21", 21);
    EXPECT_EQ(t.pot_xym(1, 7), 0.0);
    EXPECT_EQ(t.pot_xym(1, 6), 0.14);
    // At y = 10, within the height of the arm, x = 16 is barrier again, so the opening does not
    // run through to the right edge.
    EXPECT_EQ(t.pot_xym(16, 10), 0.14);
    EXPECT_TRUE(std::filesystem::exists(work.dir / "2D_potential_kp.fld"));
}

TEST(KpDevices, LeadTablesContactSpaceAndLeadMap) {
    cbr_test::scratch work;
    struct row {
        const char* name;
        int nx, num_leads, dim_mat, dim_t_ij;
    };
    // dim_mat is four bands times the contact points of all leads: 168 is 4 * 42, two full edges
    // of 21 points, while three leads give 4 * 45 = 180 because they stop short of the corners.
    for (const row& r : {row{"Tshaped21", 21, 2, 168, 1}, row{"Tshaped21", 21, 3, 180, 3},
                         row{"Tshaped41", 41, 4, 488, 6}, row{"ZeroPotential", 11, 2, 88, 1}}) {
        device d(r.name, r.nx);
        EXPECT_EQ(d.leads(r.num_leads), r.dim_t_ij) << r.name;
        EXPECT_EQ(cc::dim_mat, r.dim_mat) << r.name;
        ASSERT_EQ(static_cast<int>(lk::lead_data.size()), r.num_leads);
        // Every contact point once, in the map with its lead number; the
        // lead potential is the device potential behind it.
        array2<int> seen({r.nx, r.nx}, 0);
        int total = 0;
        for (int l = 1; l <= r.num_leads; ++l) {
            const auto& lead = cm::lead(l);
            const int c = lead.num_contact_points, n = 4 * c;
            total += c;
            EXPECT_EQ(lk::lead_data[static_cast<std::size_t>(l - 1)].contact_eigenvectorsm.extent(2), n);
            EXPECT_EQ(lk::lead_data[static_cast<std::size_t>(l - 1)].d_matricesm.extent(1), 4);
            for (int j = 1; j <= c; ++j) {
                const int i = lead.contact_to_gridv()(j);
                // Inverts the flat index. For i = 24 and nx = 21, ix = 23 / 21 + 1 = 2 and iy = 24
                // - 21 = 3; subtracting 1 before the division keeps iy = nx in its own column.
                const int ix = (i - 1) / r.nx + 1, iy = i - r.nx * (ix - 1);
                // A nonzero entry would mean that two leads, or one lead twice, claim the same
                // grid point, which would count it twice in dim_mat.
                EXPECT_EQ(seen(ix, iy), 0) << "shared point " << i;
                seen(ix, iy) = l;
                EXPECT_EQ(lead.lead_potentialm(j, 1), d.potentialv(i));
            }
        }
        EXPECT_EQ(4 * total, r.dim_mat);
        if (r.num_leads == 3) {
            // The left lead covers y = 4 .. 18 at x = 1; the bottom lead x = 4 .. 18 at y = 1.
            EXPECT_EQ(seen(1, 4), 1);
            EXPECT_EQ(seen(1, 18), 1);
            EXPECT_EQ(seen(1, 3), 0);
            EXPECT_EQ(seen(18, 1), 2);
            EXPECT_EQ(seen(4, 21), 3);
            // Contact point 1 is y = 4, still in the barrier, and point 4 is y = 7, where the arm
            // opens. The lead thus includes three barrier points below the channel.
            EXPECT_EQ(cm::lead(1).lead_potentialm(1, 1), 0.14);
            EXPECT_EQ(cm::lead(1).lead_potentialm(4, 1), 0.0);
        }
        // Releases the table so that leads() can allocate it with the next row's lead count.
        lk::low_contact_edge.deallocate();
    }
    EXPECT_TRUE(std::filesystem::exists(work.dir / "2D_Leads_kp.fld"));
}

TEST(KpDevices, SecondSetUpReplacesTheLeadsOfTheFirst) {
    cbr_test::scratch work;
    device d("Tshaped41", 41);
    d.leads(4);
    lk::lead_data[3].sigmam(1, 1) = 5.0;
    lk::low_contact_edge.deallocate();
    d.leads(2);
    ASSERT_EQ(lk::lead_data.size(), 2U);
    // Two leads of 41 points each give 82 contact points. A size still carrying the four-lead
    // set-up would be 488 instead of 328.
    EXPECT_EQ(cc::dim_mat, 4 * 82);
    EXPECT_EQ(lk::lead_data[0].sigmam(1, 1), std::complex<double>{});
}

TEST(KpDevices, StopsNameTheFaultBeforeAnyFileIsWritten) {
    cbr_test::scratch work;
    array1<double> v({121});
    array2<double> p({11, 11});
    // The arrays match the 11 x 11 grid, so the device name is the one thing wrong in this call.
    auto r = run_captured([&] { dev::setup_potential("Tshaped31", 11, 11, 0.5, 0.5, v, p); });
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(r.out, "Error setup_potential: kind_of_potentialC ill-defined."));
    EXPECT_TRUE(contains(r.out, "kind_of_potentialC = Tshaped31"));

    struct row {
        const char* name;
        int nx, num_leads;
    };
    // Each name and grid here is valid by itself; it is the lead count that has no fitting table.
    // The check runs before any lead array is allocated in this test.
    for (const row& c : {row{"ZeroPotential", 11, 3}, row{"ZeroPotential", 11, 4}, row{"Tshaped21", 21, 4}}) {
        r = run_captured([&] { dev::check_lead_table(c.name, c.num_leads, c.nx, c.nx); });
        EXPECT_EQ(r.status, 1) << c.name;
        EXPECT_TRUE(contains(r.out, "device = " + std::string(c.name))) << r.out;
        EXPECT_TRUE(contains(r.out, "num-leads = " + std::to_string(c.num_leads))) << r.out;
    }
    EXPECT_EQ(files_in(work.dir), 0);
    // Tables that fit pass the check silently.
    for (const row& c : {row{"Tshaped21", 21, 3}, row{"Tshaped41", 41, 4}, row{"ZeroPotential", 11, 2}})
        EXPECT_FALSE(run_captured([&] { dev::check_lead_table(c.name, c.num_leads, c.nx, c.nx); }).stopped());

    // setup_leads itself never walks off the grid, and refuses other lead counts.
    lk::low_contact_edge.allocate({4, 3});
    // Four is an accepted lead count, so this stop comes from the table not fitting the 11 x 11
    // grid, whereas five is refused for the count itself, with its own message.
    cc::num_leads = 4;
    int dim_t_ij = 0;
    EXPECT_EQ(run_captured([&] { dev::setup_leads(11, 11, 484, 0.5, 0.5, v, dim_t_ij); }).status, 1);
    cc::num_leads = 5;
    r = run_captured([&] { dev::setup_leads(11, 11, 484, 0.5, 0.5, v, dim_t_ij); });
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.message, "only 2, 3 or 4 leads possible so far!");
    // Counted again at the end, because setup_leads is also a routine that writes a lead map when
    // it succeeds.
    EXPECT_EQ(files_in(work.dir), 0);
}
