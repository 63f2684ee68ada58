// The steps of the CBR of the built-in 2D example device on fixtures set up
// by hand: the reduced free Green's function in lead-mode space (its layout
// over leads with and without modes, its scale, its guard against an energy
// on an eigenvalue), the overlaps of device states with lead modes along
// both kinds of contact edge, and the self-energies in units of t.
#include "CBR/cbr_core.hpp"
#include "CBR/cbr_data.hpp"
#include "CBR/cbr_example.hpp"
#include "CBR/device_setup_routines_cbr.hpp"

#include "cbr_scratch.hpp"
#include "sq3_test_helpers.hpp"

#include <cmath>
#include <complex>
#include <vector>

namespace cc = sq3::control_cbr;
namespace cm = sq3::cbr_mod;
namespace dc = sq3::device_constants_cbr_example;
namespace r2 = sq3::mod_cbr_routine2;
using cplx = std::complex<double>;
using sq3::array1;
using sq3::array2;
using test_support::run_captured;

namespace {

// Three leads with 2, 0 and 1 modes, two used eigenstates; chi(lead)(k, n).
class ReducedG0 : public ::testing::Test {
  protected:
    cbr_test::scratch work;
    std::vector<std::vector<std::vector<double>>> chi{{{0.5, -0.25}, {0.125, 2.0}}, {}, {{1.5, 0.75}}};

    void SetUp() override {
        cc::num_leads = 3;
        cc::num_eigenvectors_used.allocate({3}, 2);
        cm::cbr_leadv.assign(3, {});
        for (int l = 1; l <= 3; ++l) {
            auto& lead = cm::lead(l);
            const auto& c = chi[static_cast<std::size_t>(l - 1)];
            const int m = static_cast<int>(c.size());
            lead.num_modes_used.allocate({3}, m);
            lead.mode_projectionm().allocate({std::max(m, 1), 2, 1}, 0.0);
            for (int k = 1; k <= m; ++k)
                for (int n = 1; n <= 2; ++n)
                    lead.mode_projectionm()(k, n, 1) =
                        c[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(n - 1)];
        }
    }
};

TEST_F(ReducedG0, SumsOverStatesInLeadModeOrderAndLeavesSpareRowsZero) {
    const std::vector<double> eps{0.1, 0.3, 0.2}; // the third is beyond the used count
    const double e = 0.25, factor = 0.7;
    // Reduced order: lead 1 modes 1, 2, then lead 3 mode 1; lead 2 has none.
    const std::vector<std::vector<double>> v{{0.5, -0.25}, {0.125, 2.0}, {1.5, 0.75}};
    array2<double> g0({4, 4}, -9.0);
    r2::get_g0_reducedm(1, e, 4, eps, factor, g0);
    for (int a = 1; a <= 4; ++a)
        for (int b = 1; b <= 4; ++b) {
            double want = 0.0;
            if (a <= 3 && b <= 3)
                for (int n = 0; n < 2; ++n)
                    want += factor * v[static_cast<std::size_t>(a - 1)][static_cast<std::size_t>(n)] *
                            v[static_cast<std::size_t>(b - 1)][static_cast<std::size_t>(n)] /
                            (e - eps[static_cast<std::size_t>(n)]);
            EXPECT_NEAR(g0(a, b), want, 1e-14) << a << " " << b;
        }
}

TEST_F(ReducedG0, AnEnergyOnAUsedEigenvalueStopsNamingIt) {
    array2<double> g0({3, 3});
    // An energy on the unused third eigenvalue is never tested.
    EXPECT_FALSE(run_captured([&] {
                     r2::get_g0_reducedm(1, 0.2, 3, std::vector{0.1, 0.3, 0.2}, 1.0, g0);
                 }).stopped());
    const auto r = run_captured([&] { r2::get_g0_reducedm(1, 0.3, 3, std::vector{0.1, 0.3, 0.2}, 1.0, g0); });
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(test_support::contains(r.out, "Error Get_G0_reducedM:")) << r.out;
    EXPECT_TRUE(test_support::contains(r.out, "                  num_ev  =            2")) << r.out;
    EXPECT_TRUE(test_support::contains(r.out, "Division by zero. Change energy grid.")) << r.out;
}

// A 3 x 2 device; lead 1 runs along y at x = 3 (kind 1), lead 2 along x at
// y = 2 from x = 2 (kind 0). psi(i, n) = 10 n + i tells the points apart.
TEST(ProjectStates, FollowsEachContactEdge) {
    cbr_test::scratch work;
    dc::n_x = 3;
    dc::n_y = 2;
    cc::num_leads = 2;
    cc::num_eigenvectors_used.allocate({3}, 2);
    auto& edge = sq3::leads_cbr::low_contact_edge;
    edge.allocate({2, 3}, 0);
    edge(1, 1) = 1, edge(1, 2) = 3, edge(1, 3) = 1;
    edge(2, 1) = 0, edge(2, 2) = 2, edge(2, 3) = 2;
    cm::cbr_leadv.assign(2, {});
    for (int l = 1; l <= 2; ++l) {
        auto& lead = cm::lead(l);
        lead.num_contact_points = 2;
        lead.num_modes_used.allocate({3}, 2);
        lead.mode_vectorm().allocate({2, 2}, 0.0);
        lead.mode_vectorm()(1, 1) = 1.0, lead.mode_vectorm()(1, 2) = 2.0;  // mode 1
        lead.mode_vectorm()(2, 1) = 1.0, lead.mode_vectorm()(2, 2) = -1.0; // mode 2
        lead.mode_projectionm().allocate({2, 2, 1}, 0.0);
    }
    array2<double> psi({6, 2});
    for (int n = 1; n <= 2; ++n)
        for (int i = 1; i <= 6; ++i)
            psi(i, n) = 10.0 * n + i;
    r2::projectstates_ontoleadmodes(1, psi);
    // Lead 1 covers points 3 and 6, lead 2 points 5 and 6.
    for (int n = 1; n <= 2; ++n) {
        EXPECT_EQ(cm::lead(1).mode_projectionm()(1, n, 1), psi(3, n) + 2 * psi(6, n));
        EXPECT_EQ(cm::lead(1).mode_projectionm()(2, n, 1), psi(3, n) - psi(6, n));
        EXPECT_EQ(cm::lead(2).mode_projectionm()(1, n, 1), psi(5, n) + 2 * psi(6, n));
        EXPECT_EQ(cm::lead(2).mode_projectionm()(2, n, 1), psi(5, n) - psi(6, n));
    }
    edge(2, 1) = 2;
    const auto r = run_captured([&] { r2::projectstates_ontoleadmodes(1, psi); });
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.message,
              "Error ProjectStates_ontoLeadModes: Wrong number in low_contact_edge(lead,1): Must be "
              "either 0 or 1.");
}

// Self-energies in units of t with the device spacing (m) and k in 1/m: a
// propagating mode broadens by 2 sin(k dx) in both forms, an evanescent one
// not at all.
TEST(SelfEnergyOfExample, UsesTheDeviceSpacingAndBoundaryKind) {
    cbr_test::scratch work;
    cc::num_leads = 2;
    cm::cbr_leadv.assign(2, {});
    cm::lead(1).num_modes_used.allocate({3}, 1);
    cm::lead(2).num_modes_used.allocate({3}, 1);
    dc::dx = 5e-10;
    array2<cplx> k({2, 1});
    k(1, 1) = {0.4e10, 0.0};
    k(2, 1) = {0.0, 0.3e10};
    for (const char* bc : {"dir", "neu"}) {
        dc::cbr_boundaryconditionc = bc;
        array2<cplx> sigma({2, 2}, cplx{7, 7});
        array1<double> gamma({2}, 7.0);
        sq3::mod_cbr_core::getselfenergygetbroadening2(1, k, sigma, gamma);
        EXPECT_NEAR(gamma(1), 2 * std::sin(2.0), 1e-14) << bc;
        EXPECT_EQ(gamma(2), 0.0) << bc;
        EXPECT_EQ(sigma(1, 2), cplx{}) << bc;
        const double decay = std::exp(-1.5);
        EXPECT_NEAR(sigma(2, 2).real(), std::string(bc) == "dir" ? -decay : 1 - decay, 1e-14) << bc;
    }
}

} // namespace
