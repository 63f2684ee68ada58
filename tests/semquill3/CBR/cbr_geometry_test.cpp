// The contact geometry of a CBR device after the reader and allocate_cbr:
// the spacings, masses and contact potentials of the two ends of a line
// (electrons and holes, a non-uniform grid), the contact faces of the leads
// of a 2D channel with the device points behind them, and the stop for a
// lead whose two planes differ.
#include "cbr_fixture.hpp"

#include "CBR/setup_geometry.hpp"
#include "grid_and_geometry/gitter.hpp"

using namespace cbr_test;
using test_support::has_line;
using test_support::run_captured;
namespace g = sq3::gitter;

namespace {

class CbrGeometry : public CbrDevice {
  protected:
    test_support::captured prepare(const std::string& section) {
        const auto r = read(section);
        EXPECT_FALSE(r.stopped()) << r.out;
        const auto a = run_captured(sq3::allocate_cbr_mod::allocate_cbr);
        EXPECT_FALSE(a.stopped()) << a.out;
        return run_captured([this] { sq3::calc_cbr_states_mod::setup_geometry(phi); });
    }
};

} // namespace

TEST_F(CbrGeometry, LineEndsTakeTheFirstAndLastInterval) {
    // 0.2 nm, then 0.1 nm cells, then 0.3 nm.
    std::vector<double> planes{0.0, 0.2};
    for (int i = 1; i <= 8; ++i)
        planes.push_back(0.2 + 0.1 * i);
    planes.push_back(planes.back() + 0.3);
    line(planes, 8);
    const auto r = prepare(line_section());
    ASSERT_FALSE(r.stopped()) << r.out << r.message;
    EXPECT_NEAR(cm::lead(1).contact_spacing, 0.2e-9, 1e-24);
    EXPECT_NEAR(cm::lead(2).contact_spacing, 0.3e-9, 1e-24);
    EXPECT_TRUE(has_line(r.out, " CBR: effective masses for Schroedinger equation no.  1 (CBR numbering)"))
        << r.out;
    EXPECT_TRUE(has_line(r.out, " Lead  1: effective mass =    67.00000000E-03 [m0]")) << r.out;
    EXPECT_TRUE(has_line(r.out, " Lead  2: effective mass =    67.00000000E-03 [m0]")) << r.out;
    for (int l = 1; l <= 2; ++l) {
        const auto& lead = cm::lead(l);
        EXPECT_EQ(lead.num_contact_points, 1);
        EXPECT_EQ(lead.contact_to_leadv(1), 1);
        EXPECT_EQ(lead.lead_points_xyzv, (std::array<int, 3>{1, 1, 1}));
        EXPECT_NEAR(lead.lead_potentialm(1, 1), 0.7, 1e-12);
        EXPECT_NEAR(lead.effective_massv(1), 0.067, 1e-12);
        EXPECT_EQ(lead.lead_modesm.size(), 1u);
    }
    EXPECT_EQ(cm::lead(1).contact_to_devicev(1), 1);
    EXPECT_EQ(cm::lead(2).contact_to_devicev(1), cm::devicegridpoints);
}

TEST_F(CbrGeometry, LineHolesKeepNegativeMassesWithoutTheWarning) {
    auto holes = electrons(1, {0, 0, 0}, 8, 1);
    holes.carrier = 2;
    build({grid_test::even_planes(10, 0.5)}, std::vector<int>(10, 1), {holes});
    const auto r = prepare(line_section());
    ASSERT_FALSE(r.stopped()) << r.out << r.message;
    EXPECT_EQ(cc::cbr_chargec, "hl");
    EXPECT_NEAR(cm::lead(1).effective_massv(1), -0.1, 1e-12);
    EXPECT_NEAR(cm::lead(2).effective_massv(1), -0.1, 1e-12);
    EXPECT_FALSE(test_support::contains(r.out, "is negative for holes")) << r.out;
}

TEST_F(CbrGeometry, ChannelLeadsJoinTheDeviceAcrossTheirFaces) {
    channel_device({});
    const auto r = prepare(channel_section());
    ASSERT_FALSE(r.stopped()) << r.out << r.message;
    EXPECT_TRUE(has_line(r.out, " number of     (quantum) grid points in lead no.  1:        8")) << r.out;
    EXPECT_TRUE(has_line(r.out, " number of new (quantum) grid points in lead no.  1:        4")) << r.out;
    EXPECT_TRUE(
        has_line(r.out, " number of (quantum) grid points along direction 2 in lead no.  1:       4"));
    EXPECT_TRUE(has_line(r.out, " Lead  2: min_prop =      8")) << r.out;
    EXPECT_TRUE(has_line(r.out, " propagation direction: 'x', h_1V(x_min_prop) =      0.500 [nm]")) << r.out;
    EXPECT_TRUE(has_line(r.out, " Lead  1:                contact grid spacing =      0.500 [nm]")) << r.out;
    EXPECT_TRUE(has_line(r.out, "                             effective masses =      0.067 [m0]")) << r.out;
    // Lead 1 (left, below the device) joins from its upper plane x = 2 to
    // x = 3, lead 2 from its lower plane x = 8 to x = 7.
    for (int lead = 1; lead <= 2; ++lead) {
        SCOPED_TRACE(lead);
        const auto& l = cm::lead(lead);
        const int face = lead == 1 ? 2 : 8, behind = lead == 1 ? 3 : 7;
        ASSERT_EQ(l.num_contact_points, 4);
        EXPECT_EQ(l.lead_points_xyzv, (std::array<int, 3>{2, 4, 1}));
        EXPECT_NEAR(l.contact_spacing, 0.5e-9, 1e-24);
        EXPECT_NEAR(l.effective_massv(1), 0.067, 1e-12);
        for (int m = 1; m <= 4; ++m) {
            const int k = l.contact_to_leadv(m);
            EXPECT_EQ(g::inv_quantumreg_numm(l.lead_qr_num, k, 1), face);
            const int y = g::inv_quantumreg_numm(l.lead_qr_num, k, 2);
            EXPECT_EQ(y, m);
            EXPECT_EQ(l.contact_to_devicev(m), g::quantumreg_numm(behind, y, 1));
            EXPECT_EQ(cm::grid_to_contact(l.contact_to_devicev(m)), lead);
            EXPECT_NEAR(l.lead_potentialm(m, 1), 0.7, 1e-12);
        }
        EXPECT_EQ(l.lead_modesm.extent(1), 4);
        EXPECT_EQ(l.lead_modesm.extent(2), 4);
    }
    int marked = 0;
    for (int c : cm::grid_to_contact)
        marked += c != 0;
    EXPECT_EQ(marked, 8);
    // The device's contact points now take Neumann words along x.
    std::vector<std::string> words{"dir", "dir"};
    sq3::allocate_cbr_mod::specialboundaryconditionscbr(1, cm::lead(2).contact_to_devicev(3), words);
    EXPECT_EQ(words, (std::vector<std::string>{"neu", "dir"}));
}

TEST_F(CbrGeometry, LeadWhosePlanesDifferStops) {
    channel_device({});
    ASSERT_FALSE(read(channel_section()).stopped());
    ASSERT_FALSE(run_captured(sq3::allocate_cbr_mod::allocate_cbr).stopped());
    // One point of lead 1 moved from its face (x = 2) to its outer plane, and
    // then one point of lead 2 from its outer plane (x = 9) to its face.
    int moved = 0;
    for (int k = 1; k <= g::dim_qrv(2) && !moved; ++k)
        if (g::inv_quantumreg_numm(2, k, 1) == 2) moved = k;
    g::inv_quantumreg_numm(2, moved, 1) = 1;
    const auto fewer = run_captured([this] { sq3::calc_cbr_states_mod::setup_geometry(phi); });
    EXPECT_EQ(fewer.status, 1);
    EXPECT_TRUE(has_line(fewer.out,
                         " Error Setup_geometry: The contact face of lead no.            1  (quantum "
                         "region            2 ) holds            3  grid points,"))
        << fewer.out;
    g::inv_quantumreg_numm(2, moved, 1) = 2;
    for (int k = 1; k <= g::dim_qrv(3); ++k)
        if (g::inv_quantumreg_numm(3, k, 1) == 9) {
            g::inv_quantumreg_numm(3, k, 1) = 8;
            break;
        }
    const auto more = run_captured([this] { sq3::calc_cbr_states_mod::setup_geometry(phi); });
    EXPECT_EQ(more.status, 1);
    EXPECT_TRUE(has_line(more.out,
                         " Error Setup_geometry: The contact face of lead no.            2  (quantum "
                         "region            3 ) holds            5  grid points,"))
        << more.out;
}
