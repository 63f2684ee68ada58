// The moments and the node box of a stored state on a small 3D grid of 1 nm
// cells, and its density on the 2D channel with three quantum clusters.
#include "cbr_fixture.hpp"

#include "CBR/cbr_moments.hpp"
#include "electronic_structure/setup_and_storage_of_data/quantum_state_store.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/structure_functions.hpp"

#include <cmath>
#include <vector>

using namespace cbr_test;
using sq3::at1;
using test_support::contains;
using test_support::run_captured;
namespace cs = sq3::calc_cbr_states_mod;
namespace g = sq3::gitter;
namespace qs = sq3::quantum_solutions;

namespace {

// Every state of clusters 1 .. clusters constant 1.
void ones(int clusters) {
    for (int q = 1; q <= clusters; ++q) {
        // The cluster number q is 1-based and goes through at1, while sgchargev[0] is plain
        // zero-based indexing, so only the first charge entry is filled.
        auto& sol = at1(at1(qs::sgchargev[0].qcv, q).sgv, 1);
        // A state may be held as a real or a complex array; testing each for allocation fills
        // whichever exists and leaves the other untouched.
        if (sol.psi_realm.allocated()) sol.psi_realm.fill(1.0);
        if (sol.psi_complexm.allocated()) sol.psi_complexm.fill(1.0);
    }
}

class CbrMoments : public CbrDevice {
  protected:
    // 3 x 2 x 2 cells of 1 nm, all of cluster 1, with one state constant 1.
    void SetUp() override {
        // The last list gives one cluster number per cell, so its length must be 3 * 2 * 2 = 12.
        grid_test::mesh({{grid_test::even_planes(3), grid_test::even_planes(2), grid_test::even_planes(2)},
                         {},
                         std::vector<int>(12, 1)});
        // The maps come before the state because psi_realm is sized by g::dim_qrv(1) below.
        const auto maps =
            grid_test::run_stopping([] { sq3::quantumregionsetup::build_quantum_cluster_maps(); });
        ASSERT_FALSE(maps.did_stop) << maps.out << maps.message;
        auto& qc = qs::sgchargev[0].qcv;
        qc.resize(1);
        qc[0].sgv.resize(1);
        qc[0].sgv[0].num_ev = 1;
        qc[0].sgv[0].psi_realm.allocate({g::dim_qrv(1), 1, 1, 1}, 1.0);
    }
};

class CbrChannelDensity : public CbrDevice {};

} // namespace

TEST_F(CbrMoments, OneCellHasItsCentreAndHalfANanometreSpread) {
    const cs::state_index s{1, 1, 1, 1, 1, 1};
    // Nodes 1 .. 2 in each direction enclose one cell, so the norm is 1 * 1 * 1. The spread is
    // that of two equal weights at 0 and 1, sqrt((0.25 + 0.25) / 2) = 0.5; a continuous constant
    // density would give 1 / sqrt(12) = 0.289.
    const auto m = cs::calc_ef_moments(s, 1, 2, 1, 2, 1, 2);
    EXPECT_NEAR(m.norm, 1.0, 1e-14);
    for (std::size_t d = 0; d < 3; ++d) {
        EXPECT_NEAR(m.centre[d], 0.5, 1e-12) << d;
        EXPECT_NEAR(m.spread[d], 0.5, 1e-12) << d;
    }
    // Equal first and last nodes in x leave a box without volume, which must stop the run and not
    // return a norm of 0.
    const auto empty = run_captured([&] { cs::calc_ef_moments(s, 2, 2, 1, 2, 1, 2); });
    EXPECT_TRUE(empty.stopped());
    EXPECT_TRUE(contains(empty.message, "Error calc_ef_moments: The box x = 2 .. 2, y = 1 .. 2, z = 1 .. 2"))
        << empty.message;
}

TEST_F(CbrMoments, BoxOfCoordinatesToNodes) {
    const auto all = cs::mapquregionboundaries(-1e9, 1e9, -1e9, 1e9, -1e9, 1e9);
    EXPECT_EQ(all.ix1, 1);
    EXPECT_EQ(all.ix2, g::n_1);
    EXPECT_EQ(all.iy1, 1);
    EXPECT_EQ(all.iy2, g::n_2);
    EXPECT_EQ(all.iz1, 1);
    EXPECT_EQ(all.iz2, g::n_3);
    // Between nodes: the next node up and the last node down; outside: the ends.
    const double x2 = g::xgridv(2), x3 = g::xgridv(3);
    // The y range lies wholly above the grid, so even its lower limit becomes the last node; the z
    // range lies wholly below, so even its upper limit becomes node 1.
    const auto inner =
        cs::mapquregionboundaries(0.5 * (g::xgridv(1) + x2), 0.5 * (x3 + g::xgridv(4)), 1e9, 2e9, -2e9, -1e9);
    EXPECT_EQ(inner.ix1, 2);
    EXPECT_EQ(inner.ix2, 3);
    EXPECT_EQ(inner.iy1, g::n_2);
    EXPECT_EQ(inner.iz2, 1);
}

TEST_F(CbrChannelDensity, DensityLiesOnItsClusterAlone) {
    channel_device({}, 4, 4);
    ones(3);
    const cs::state_index s{1, 1, 1, 1, 1, 1};
    // The start value -1 shows that get_density itself writes the zeros outside the cluster.
    std::vector<double> rho(static_cast<std::size_t>(g::lengvecv), -1.0);
    cs::get_density(std::span<double>(rho), 2.0, s);
    int inside = 0, other = 0;
    for (int u = 1; u <= g::lengvecv; ++u) {
        const auto [q, p] = sq3::structure_functions::get_numqc_iqc_from_adr(u);
        // With psi = 1 and weight 2 the density is 2 * 1 * 1 = 2 on the nodes of cluster 1.
        EXPECT_EQ(at1(rho, u), q == 1 && p > 0 ? 2.0 : 0.0) << u;
        inside += q == 1 ? 1 : 0;
        other += q > 1 ? 1 : 0;
    }
    // Without nodes both on cluster 1 and on another cluster the loop above would prove nothing.
    EXPECT_GT(inside, 0);
    EXPECT_GT(other, 0);
    EXPECT_EQ(cs::get_data(1, 1, 1, s), 0.0); // a node of lead cluster 2
    EXPECT_EQ(cs::get_data(3, 1, 1, s), 1.0);
    const auto none = run_captured([&] { cs::get_density(std::nullopt, 1.0, s); });
    EXPECT_EQ(none.message, "Error in get_density: ParticleDensityV not associated!");
    std::vector<double> short_rho(2);
    const auto wrong = run_captured([&] { cs::get_density(std::span<double>(short_rho), 1.0, s); });
    EXPECT_EQ(wrong.message, "Error in get_density: ParticleDensityV wrong size!");
}
