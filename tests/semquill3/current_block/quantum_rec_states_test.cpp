// The state selection of the quantum-state recombination rates and the
// generation it puts on the nodes: which state a wanted position selects
// among the states localised in the window, the occupation weighting and
// normalisation of its profile, the windows that select nothing, and the
// window ends that lie outside the quantum region.
#include "current_block/get_transport_on_halv.hpp"
#include "current_block/recombination_models/calc_quant_recombination.hpp"
#include "electronic_structure/setup_and_storage_of_data/quantum_state_store.hpp"
#include "grid_and_geometry/quantumregionsetup.hpp"
#include "input_parser/current_cluster/mod_quant_recombination.hpp"

#include "transport_fixture.hpp"

#include <cmath>

namespace {

namespace qs = sq3::quantum_solutions;
namespace qr = sq3::mod_quant_recombination;
namespace sel = sq3::mod_calc_quant_recombination;

constexpr int points = 7; // quantum cluster 1: cells 3 .. 8 of 1 nm, nodes 3 .. 9

// Four states of one carrier given by their wave functions (not normalised)
// on the local points; every state level equals its eigenvalue (a uniform
// occupation factor 1/2).
void states(int carrier, const std::vector<std::vector<double>>& psi) {
    const int n_ev = static_cast<int>(psi.size());
    qs::sg_solution s;
    s.num_ev = n_ev;
    s.num_deg = 1;
    s.eigenvaluesv.allocate({n_ev, 1, 1}, 0.0);
    s.psi_realm.allocate({points, n_ev, 1, 1}, 0.0);
    sq3::fermi_level::fermi_sg_states f;
    f.fermim.allocate({1, n_ev, points}, 0.0);
    for (int n = 1; n <= n_ev; ++n) {
        s.eigenvaluesv(n, 1, 1) = 0.1 * n;
        for (int k = 1; k <= points; ++k) {
            s.psi_realm(k, n, 1, 1) = psi[static_cast<std::size_t>(n - 1)][static_cast<std::size_t>(k - 1)];
            f.fermim(1, n, k) = 0.1 * n * density_test::q;
        }
    }
    qs::sgchargev[static_cast<std::size_t>(carrier - 1)].qcv = {qs::sg_diff_energy{{s}}};
    sq3::fermi_level::fermi_sgchargev[static_cast<std::size_t>(carrier - 1)].qcv = {
        sq3::fermi_level::fermi_sg_diff_en{{f}}};
}

class QuantumRates : public transport_test::TransportDevice {
  protected:
    void SetUp() override {
        TransportDevice::SetUp();
        row.install(11);
        grid_test::mesh({{grid_test::even_planes(10, 1.0)}, {}, {0, 0, 1, 1, 1, 1, 1, 1, 0, 0}});
        sq3::gitter::poissonclusterpointsv = sq3::array1<int>({11}, 0);
        const auto r = grid_test::run_stopping([] { sq3::quantumregionsetup::build_quantum_cluster_maps(); });
        ASSERT_FALSE(r.did_stop) << r.out;
        ASSERT_EQ(sq3::gitter::dim_qrv(1), points);
        sq3::poisson_control::classl = false;
        states(1,
               {{1, 1, 1, 0, 0, 0, 0}, {0, 0, 0, 1, 1, 1, 1}, {1, 1, 0, 0, 0, 0, 1}, {1, 1, 1, 1, 1, 1, 1}});
        states(2, {{0, 0, 0, 1, 1, 1, 1}, {1, 1, 1, 0, 0, 0, 0}});
        qr::number_of_rates = 1;
        qr::quant_rec.assign(1, {});
        auto& q = rate();
        q.quantum_region = 1;
        q.x_left = 2.4;  // nearest cell 3, local point 1
        q.x_right = 4.6; // nearest cell 5, local point 3
        q.threshold_frac = 0.5;
        q.cb_eigenstate = 2;
        q.vb_eigenstate = 0;
        q.netto_gen_rate = 4e20;
    }
    static sq3::quant_rec_type& rate() { return qr::quant_rec.at(0); }
    static void expect_profile(const sq3::array1<double>& p, const std::vector<double>& expected,
                               const std::string& what) {
        ASSERT_EQ(p.extent(1), points) << what;
        for (int k = 1; k <= points; ++k)
            EXPECT_NEAR(p(k), expected[static_cast<std::size_t>(k - 1)], 1e-15) << what << " point " << k;
    }
};

TEST_F(QuantumRates, TheWantedPositionAmongTheLocalisedStates) {
    const auto r = run([] { sel::get_quantum_rec_states(1); });
    ASSERT_FALSE(r.stopped()) << r.out;
    // Electrons: states 1 and 3 lie in the window (fractions 1 and 2/3), 2 and
    // 4 do not (0 and 3/7); the second localised one is state 3.
    const double third = 1.0 / 3;
    expect_profile(rate().profile_elv, {third, third, 0, 0, 0, 0, third}, "el");
    // Holes: position 0 is reached by the first state while it is not localised.
    expect_profile(rate().profile_hlv, {0, 0, 0, 0.25, 0.25, 0.25, 0.25}, "hl");
    const auto out = test_support::lines_of(r.out);
    ASSERT_EQ(out.size(), 6u) << r.out;
    EXPECT_EQ(out[0], " ");
    EXPECT_EQ(out[1], " el: num_ev =            1");
    EXPECT_EQ(out[2], " ");
    EXPECT_EQ(out[3], " el: num_ev =            3");
    // The sum of the last state's profile: 1 (to rounding).
    EXPECT_EQ(out[4].substr(0, 15), " el:   norm =  ");
    EXPECT_NEAR(std::stod(out[4].substr(15)), 1.0, 1e-14);
    EXPECT_EQ(out[5].substr(0, 15), " hl:   norm =  ");
    EXPECT_NEAR(std::stod(out[5].substr(15)), 1.0, 1e-14);

    // The generation on the nodes: minus the rate times the profile.
    namespace tr = sq3::get_transport_on_halv;
    EXPECT_NEAR(tr::get_quant_gen("el", 9), -4e20 * third, 1e5); // node 9 is local point 7
    EXPECT_NEAR(tr::get_quant_gen("hl", 6), -4e20 * 0.25, 1e5);
    EXPECT_EQ(tr::get_quant_gen("el", 2), 0.0); // outside the cluster
    EXPECT_EQ(tr::get_quant_gen("xx", 9), 0.0);
    sq3::poisson_control::classl = true;
    EXPECT_EQ(tr::get_quant_gen("el", 9), 0.0);
}

TEST_F(QuantumRates, OccupationWeightsThePoints) {
    // State 3's level far below its eigenvalue at local point 7 empties that
    // point for electrons; the state stays the second localised one.
    auto& f = sq3::fermi_level::fermi_sgchargev[0].qcv[0].sgv[0].fermim;
    f(1, 3, 7) += 2.0 * density_test::q; // (F - E) beta = 77: weight exp(-77)
    run([] { sel::get_quantum_rec_states(1); });
    expect_profile(rate().profile_elv, {0.5, 0.5, 0, 0, 0, 0, 0}, "el");
    EXPECT_LT(rate().profile_elv(7), 1e-60);
    EXPECT_GT(rate().profile_elv(7), 0.0);
}

TEST_F(QuantumRates, WindowsAndPositions) {
    const double third = 1.0 / 3;
    const std::vector<double> none(points, 0.0), left = {third, third, third, 0, 0, 0, 0};
    const struct {
        double x_left, x_right, threshold;
        int cb, vb;
        std::vector<double> el, hl;
        const char* what;
    } cases[] = {
        // A position beyond the two localised electron states.
        {2.4, 4.6, 0.5, 3, 1, none, left, "position 3"},
        // The ends the wrong way round: no state is localised, so position 0
        // is reached by the first state and position 1 by none.
        {4.6, 2.4, 0.5, 1, 0, none, {0, 0, 0, 0.25, 0.25, 0.25, 0.25}, "reversed"},
        // Both ends at 4 nm, halfway between cells 4 and 5: the window is the
        // upper one alone (local point 3), where only electron state 1 lies.
        {4.0, 4.0, 0.3, 2, 1, none, left, "one point"},
        {4.0, 4.0, 0.3, 1, 1, left, left, "one point, first"},
    };
    for (const auto& c : cases) {
        auto& q = rate();
        q.x_left = c.x_left;
        q.x_right = c.x_right;
        q.threshold_frac = c.threshold;
        q.cb_eigenstate = c.cb;
        q.vb_eigenstate = c.vb;
        const auto r = run([] { sel::get_quantum_rec_states(1); });
        ASSERT_FALSE(r.stopped()) << c.what << r.out;
        expect_profile(q.profile_elv, c.el, std::string(c.what) + " el");
        expect_profile(q.profile_hlv, c.hl, std::string(c.what) + " hl");
    }
}

TEST_F(QuantumRates, NothingInClassicalPhasesAndOutsideOneDimension) {
    sq3::poisson_control::classl = true;
    sel::get_quantum_rec_states(1);
    EXPECT_FALSE(rate().profile_elv.allocated());
    sq3::poisson_control::classl = false;
    sq3::module_common_masks::domain_dimension = 2;
    sel::get_quantum_rec_states(1);
    EXPECT_FALSE(rate().profile_hlv.allocated());
}

TEST_F(QuantumRates, WindowEndsOutsideTheRegionStop) {
    const struct {
        double x_left, x_right;
        int region;
        const char* text;
    } cases[] = {
        {0.5, 4.6, 1, "nearest to x-left ="},
        // Cell 9 lies outside the cluster although its left node is the cluster's last.
        {2.4, 8.6, 1, "nearest to x-right ="},
        {2.4, 4.6, 2, "quantum-region =           2 is no quantum cluster of the device."},
    };
    for (const auto& c : cases) {
        auto& q = rate();
        q.x_left = c.x_left;
        q.x_right = c.x_right;
        q.quantum_region = c.region;
        const auto r = run([] { sel::get_quantum_rec_states(1); });
        EXPECT_EQ(r.status, 1) << c.text;
        EXPECT_TRUE(test_support::has_line(
            r.out, " Error get_quantum_rec_states: quantum-state recombination rate           1"))
            << r.out;
        EXPECT_TRUE(test_support::contains(r.out, c.text)) << r.out;
    }
}

} // namespace
