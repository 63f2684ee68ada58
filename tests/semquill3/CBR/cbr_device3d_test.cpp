// The lead geometry and potential of the built-in 3D device of the CBR: the
// contact planes and their map to the grid, the mode counts, the field files
// of the contact marks and of the potential, the potential on a lead's cross-
// section, the k grid of plane-wave leads, and a repeated set-up (a sweep).
#include "CBR/cbr_data.hpp"
#include "CBR/device_setup_routines3d.hpp"

#include "cbr_scratch.hpp"
#include "sq3_test_helpers.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace l3 = sq3::leads3d;
namespace ds = sq3::device_setup_routines3d;
using test_support::read_file;

namespace {

std::vector<double> values_of(const std::filesystem::path& p) {
    std::vector<double> v;
    for (const auto& line : test_support::lines(read_file(p)))
        v.push_back(std::stod(line));
    return v;
}

TEST(Device3d, LeadsCoverTheTwoEndPlanesAndSurviveASecondSetUp) {
    cbr_test::scratch work;
    sq3::control_cbr::cbr_directoryc = "";
    for (int pass = 0; pass < 2; ++pass) {
        ds::setup_leads3d();
        ds::setup_potential3d(pass);
    }
    EXPECT_EQ(l3::num_modes[0], 44);
    EXPECT_EQ(l3::num_modes[1], 44);
    EXPECT_EQ(l3::max_num_modes, 44);
    EXPECT_EQ(l3::max_contact_size, 441);
    EXPECT_EQ(l3::dim_modes, 88);
    EXPECT_EQ(l3::dim_space, 882);
    EXPECT_EQ(std::count(l3::neu_bc.begin(), l3::neu_bc.end(), -1.0), 882);
    for (int j = 1; j <= 21; ++j)
        for (int i = 1; i <= 21; ++i) {
            EXPECT_EQ(l3::contact_to_grid(1, i, j), i + 21 * (j - 1));
            EXPECT_EQ(l3::contact_to_grid(2, i, j), i + 21 * (j - 1) + 8820);
        }
    const auto contacts = values_of(work.dir / "contacts.dat");
    ASSERT_EQ(contacts.size(), 9261u);
    for (std::size_t p = 0; p < contacts.size(); ++p)
        EXPECT_EQ(contacts[p], p < 441 || p >= 9261 - 441 ? -1.0 : 0.0) << p;
    EXPECT_EQ(test_support::lines(read_file(work.dir / "contacts.coord")).size(), 63u);
    for (const char* name : {"Potential000.dat", "Potential001.dat"}) {
        const auto pot = values_of(work.dir / name);
        ASSERT_EQ(pot.size(), 9261u) << name;
        EXPECT_EQ(std::count(pot.begin(), pot.end(), 0.0), 9261) << name;
    }
    EXPECT_TRUE(test_support::contains(read_file(work.dir / "contacts.fld"), "ndim   = 3"));
}

TEST(Device3d, CrossSectionPotentialAndPlaneWaveGrid) {
    cbr_test::scratch work;
    ds::setup_leads3d();
    ds::setup_potential3d(0);
    for (int p = 1; p <= l3::points; ++p)
        sq3::common_arrays3d::pot(p) = p;
    std::vector<double> v(450, 7.0);
    ds::setpotentialforlead(2, 21, 21, v);
    for (int i = 1; i <= 441; ++i)
        EXPECT_EQ(v[static_cast<std::size_t>(i - 1)], 8820.0 + i) << i;
    EXPECT_EQ(v[441], 0.0);
    EXPECT_EQ(v[449], 0.0);

    double dk1 = 0, dk2 = 0, k1min = 0, k2min = 0;
    int nk1 = 0, nk2 = 0;
    ds::get_k_space(1, dk1, dk2, k1min, k2min, nk1, nk2);
    EXPECT_EQ(nk1, 42);
    EXPECT_EQ(nk2, 42);
    EXPECT_NEAR(dk1, 2 * std::numbers::pi / (42 * 1e-7), 1e-6);
    EXPECT_EQ(dk1, dk2);
    EXPECT_NEAR(k1min, -std::numbers::pi / 1e-7, 1e-6);
    // The grid kmin + n dk, n = 1 .. nk, ends at pi / a.
    EXPECT_NEAR(k1min + nk1 * dk1, std::numbers::pi / 1e-7, 1e-6);
}

} // namespace
