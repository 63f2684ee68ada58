// The quasi-Fermi-level setters: whole vectors and single addresses onto
// the classical and the quantum levels, constant levels on region and
// quantum clusters, the linear profile of a 1D cluster, the input's levels,
// and their errors.
#include "common/run_state.hpp"
#include "current_block/current_block_auxiliaries/modify_fermi_level.hpp"
#include "electronic_structure/setup_and_storage_of_data/quantum_state_store.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/quantumregionsetup.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "input_parser/grid/define_geometry.hpp"
#include "input_parser/quantum_cluster/mod_qm_cluster_grid_points.hpp"
#include "input_parser/region_cluster/region_cluster_data.hpp"
#include "output/mod_import_data.hpp"
#include "store_data/fermi_level.hpp"

#include "../densities/density_fixture.hpp"
#include "../grid_and_geometry/grid_fixture.hpp"
#include "sq3_test_helpers.hpp"

#include <gtest/gtest.h>

#include <cmath>

using sq3::at1;
using test_support::contains;
using test_support::has_line;
using test_support::run_captured;
namespace g = sq3::gitter;
namespace fl = sq3::fermi_level;
namespace mf = sq3::modify_fermi_level;

namespace {

constexpr double q = 1.602176634e-19;

class FermiSetters : public ::testing::Test {
  protected:
    void TearDown() override { sq3::run_state::reset_all(); }

    // 1D cells of 1 nm; region cluster of each cell from `clusters`;
    // `quantum` the quantum cluster of each cell (empty: none).
    void device(const std::vector<int>& clusters, const std::vector<int>& materials = {},
                const std::vector<int>& quantum = {}) {
        sq3::run_state::reset_all();
        const int cells = static_cast<int>(clusters.size());
        grid_test::mesh({{grid_test::even_planes(cells)}, materials, quantum});
        if (!quantum.empty()) {
            sq3::out::capture cap;
            sq3::quantumregionsetup::build_quantum_cluster_maps();
        }
        sq3::mod_physical_constants::electron_charge = -q;
        sq3::mod_belongs_to_cluster::belongs_to_cluster = clusters;
        g::num_region_clusters = *std::max_element(clusters.begin(), clusters.end());
        fl::fermi_nv.allocate({g::lengvecv}, -1.0);
        fl::fermi_pv.allocate({g::lengvecv}, -1.0);
    }

    // One single-band equation per carrier of every quantum cluster, with
    // `states` eigenvalues of two degeneracy entries.
    static void quantum_levels(int states = 3) {
        for (int c = 0; c < 2; ++c) {
            auto& qcv = fl::fermi_sgchargev[static_cast<std::size_t>(c)].qcv;
            qcv.assign(static_cast<std::size_t>(g::num_qr_regions), {});
            for (int n = 1; n <= g::num_qr_regions; ++n)
                at1(qcv, n).sgv.push_back({sq3::array3<double>({2, states, g::dim_qrv(n)}, 0.0)});
        }
    }
    // The local point of node i in quantum cluster n.
    static int local_point(int n, int i) {
        for (int p = 1; p <= g::dim_qrv(n); ++p)
            if (g::inv_quantumreg_numm(n, p, 1) == i) return p;
        ADD_FAILURE() << "node " << i << " is not in quantum cluster " << n;
        return 1;
    }
    static const sq3::array3<double>& sg_levels(int carrier, int cluster) {
        return at1(fl::fermi_sgchargev[static_cast<std::size_t>(carrier - 1)].qcv, cluster)
            .sgv.front()
            .fermim;
    }
};

} // namespace

TEST_F(FermiSetters, WrongSizesAndCarriersStop) {
    device({1, 1, 1, 1});
    const std::vector<double> long_vector(static_cast<std::size_t>(g::lengvecv + 1), 0.0);
    const struct {
        std::function<void()> call;
        std::vector<std::string> lines;
    } cases[] = {
        {[&] { mf::setnewfermilevel(long_vector, "el"); },
         {" SIZE(FermiLevelV) =            6", " lengvecV          =            5",
          " Error SetNewFermiLevel: FermiLevelV has wrong size."}},
        {[] {
             mf::setnewfermilevel(std::vector<double>{1, 2}, "el", 2);
         },
         {" SIZE(FermiLevelV) =            2", " Error SetNewFermiLevel: FermiLevelV has wrong size."}},
        {[] { mf::setnewfermilevel(std::vector<double>{1}, "xx", 2); },
         {" Error SetNewFermiLevel: chargeC ill-defined."}},
        {[] { mf::modifyclassicalfermilevels("el ", std::vector<double>{1}, 2); },
         {" Error ModifyClassicalFermiLevels: chargeC ill-defined."}},
    };
    for (const auto& c : cases) {
        const auto r = run_captured(c.call);
        EXPECT_EQ(r.status, 1);
        for (const auto& l : c.lines)
            EXPECT_TRUE(has_line(r.out, l)) << l << "\n" << r.out;
        for (int a = 1; a <= g::lengvecv; ++a)
            EXPECT_EQ(fl::fermi_nv(a), -1.0) << "written before the checks";
    }
}

TEST_F(FermiSetters, WholeVectorsReachTheQuantumPoints) {
    // Cells 1-2 of material 1, 3-4 of material 2: node 3 has two copies
    // (addresses 3 and 4) with the boxes of their own cells. Quantum cluster 1
    // covers cells 2-3 (nodes 2 and 3), cluster 2 cell 4 (nodes 4 and 5).
    device({1, 1, 2, 2}, {1, 1, 2, 2}, {0, 1, 1, 2});
    ASSERT_EQ(g::lengvecv, 6);
    ASSERT_EQ(g::num_qr_regions, 2);
    quantum_levels();
    // Without quantum states the classical levels alone change.
    const std::vector<double> levels = {1, 2, 3, 5, 6, 7};
    mf::setnewfermilevel(levels, "hl");
    for (int a = 1; a <= 6; ++a)
        EXPECT_EQ(fl::fermi_pv(a), at1(levels, a));
    EXPECT_EQ(fl::fermi_nv(1), -1.0);
    // The node with two copies takes their volume-weighted mean; both boxes
    // are half a cell, so the plain mean.
    const int node3 = local_point(1, 3);
    for (int e = 1; e <= 3; ++e)
        for (int d = 1; d <= 2; ++d) {
            EXPECT_DOUBLE_EQ(sg_levels(2, 1)(d, e, node3), 4.0);
            EXPECT_EQ(sg_levels(1, 1)(d, e, node3), 0.0) << "the other carrier";
        }
    EXPECT_DOUBLE_EQ(sg_levels(2, 1)(1, 1, local_point(1, 2)), 2.0);
    EXPECT_DOUBLE_EQ(sg_levels(2, 2)(1, 1, local_point(2, 4)), 6.0);

    // One address changes one classical entry and the quantum point holding it.
    mf::setnewfermilevel(std::vector<double>{9.0}, "hl", 4);
    EXPECT_EQ(fl::fermi_pv(4), 9.0);
    EXPECT_EQ(fl::fermi_pv(3), 3.0);
    EXPECT_EQ(sg_levels(2, 1)(2, 3, node3), 9.0);
    EXPECT_DOUBLE_EQ(sg_levels(2, 1)(1, 1, local_point(1, 2)), 2.0);
    EXPECT_DOUBLE_EQ(sg_levels(2, 2)(2, 3, local_point(2, 4)), 6.0);
}

TEST_F(FermiSetters, RegionClusterLevels) {
    device({1, 2, 2, 3, 3});
    // Cluster 3 first, then cluster 2: the later call puts cluster 3 back to 0
    // but for node 4, which both share.
    mf::applyfermitoregioncluster(3, 0.1);
    mf::applyfermitoregioncluster(2, 0.3);
    const std::vector<double> want = {0, 0.3, 0.3, 0.3, 0, 0}; // nodes 1..6
    for (int a = 1; a <= 6; ++a) {
        EXPECT_DOUBLE_EQ(fl::fermi_nv(a), at1(want, a) * q) << a;
        EXPECT_DOUBLE_EQ(fl::fermi_pv(a), at1(want, a) * q) << a;
    }
    mf::applyfermitoregioncluster(1, 0.2, "hl");
    EXPECT_DOUBLE_EQ(fl::fermi_pv(1), 0.2 * q);
    EXPECT_DOUBLE_EQ(fl::fermi_nv(3), 0.3 * q);
    mf::applyfermitoregioncluster(1, 0.5, "elhl");
    EXPECT_DOUBLE_EQ(fl::fermi_pv(1), 0.2 * q) << "an unknown selector installs nothing";

    const auto r = run_captured([] { mf::applyfermitoregioncluster(4, 0.1); });
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(has_line(r.out, " cluster_number      =            4")) << r.out;
    EXPECT_TRUE(has_line(r.out, " num_region_clusters =            3"));
    EXPECT_TRUE(has_line(r.out, " Error ApplyFermiToRegionCluster: cluster_number out of range."));

    // The input's levels: exactly 0 is skipped without a line, 1e-12 eV is applied.
    namespace cg = sq3::mod_cluster_grid_points;
    cg::fermilevel_el_clusterv = {0.0, 1e-12, 0.0};
    cg::fermilevel_hl_clusterv = {0.0, 0.0, -0.25};
    const auto manual = run_captured([] { mf::setfermilevelsmanually(); });
    ASSERT_FALSE(manual.stopped()) << manual.out;
    EXPECT_EQ(manual.out, " Fermi level of electrons in region-cluster =   2 set to     0.000000 eV.\n"
                          " Fermi level of holes     in region-cluster =   3 set to    -0.250000 eV.\n");
    EXPECT_DOUBLE_EQ(fl::fermi_nv(3), 1e-12 * q);
    EXPECT_DOUBLE_EQ(fl::fermi_pv(5), -0.25 * q);
}

TEST_F(FermiSetters, LinearProfileOfAOneDimensionalCluster) {
    // Cells 1-10 in cluster 1 with spacings growing along x.
    std::vector<int> clusters(20, 2);
    std::fill(clusters.begin(), clusters.begin() + 10, 1);
    device(clusters);
    for (int c = 1; c <= 19; ++c)
        g::h_1v(c) = 1e-9 * c;
    mf::applyfermitoregionclusterlinear(1, 0.1, 0.6, 1);
    const double length = 55e-9; // 1 + 2 + ... + 10 nm
    double x = 0.0;
    for (int i = 1; i <= 11; ++i) {
        EXPECT_NEAR(fl::fermi_nv(i) / q, 0.1 + 0.5 * x / length, 1e-12) << i;
        EXPECT_EQ(fl::fermi_pv(i), fl::fermi_nv(i));
        if (i <= 10) x += g::h_1v(i);
    }
    EXPECT_EQ(fl::fermi_nv(12), -1.0) << "outside the cluster nothing changes";

    // A one-cell cluster has no inner nodes.
    device({2, 1, 2, 2});
    mf::applyfermitoregionclusterlinear(1, 0.2, 0.4, 1);
    EXPECT_DOUBLE_EQ(fl::fermi_nv(2), 0.2 * q);
    EXPECT_DOUBLE_EQ(fl::fermi_nv(3), 0.4 * q);
    EXPECT_EQ(fl::fermi_nv(1), -1.0);

    const struct {
        int cluster, direction;
        std::string dimension, message;
    } errors[] = {
        {5, 1, "1D", "Error ApplyFermiToRegionClusterLinear: cluster_number out of range."},
        {1, 1, "2D", "Error ApplyFermiToRegionClusterLinear: So far only 1D implemented!"},
        {1, 2, "1D", "Error ApplyFermiToRegionClusterLinear: In 1D only direction 1 possible."},
        {3, 1, "1D", "Error ApplyFermiToRegionClusterLinear: The region cluster holds no cell."},
    };
    g::num_region_clusters = 3; // cluster 3 exists but holds no cell
    for (const auto& e : errors) {
        sq3::dimension::dimensionc = e.dimension;
        const auto r =
            run_captured([&] { mf::applyfermitoregionclusterlinear(e.cluster, 0.0, 1.0, e.direction); });
        EXPECT_EQ(r.status, 1) << e.message;
        EXPECT_TRUE(has_line(r.out, " " + e.message)) << r.out;
    }
}

TEST_F(FermiSetters, QuantumClusterLevels) {
    device({1, 1, 1, 1, 1, 1}, {}, {1, 1, 0, 2, 2, 2});
    ASSERT_EQ(g::num_qr_regions, 2);
    quantum_levels();
    // Holes of cluster 2 are treated with k.p: their k.p array follows too.
    sq3::quantum_models::def_quantum_modelsm = {density_test::one_material_model({"class"}, {"class"}),
                                                density_test::one_material_model({"class"}, {"kp_6b"})};
    auto& kp = fl::fermi_kpchargev[1].qcv;
    kp.assign(2, {});
    kp[1].fermim.allocate({1, 4, g::dim_qrv(2)}, 0.0);

    mf::applyfermitoquantumcluster(2, "hl ", 0.4, "quantum-Fermi-level");
    EXPECT_DOUBLE_EQ(sg_levels(2, 2)(2, 3, g::dim_qrv(2)), 0.4 * q);
    EXPECT_DOUBLE_EQ(kp[1].fermim(1, 4, 1), 0.4 * q);
    EXPECT_EQ(sg_levels(2, 1)(1, 1, 1), 0.0);
    EXPECT_EQ(fl::fermi_pv(5), -1.0) << "quantum levels only";

    // "all-Fermi-levels" on cluster 1 also rewrites the classical levels at
    // the points of cluster 2.
    mf::applyfermitoquantumcluster(1, "el", -0.1, "all-Fermi-levels");
    EXPECT_DOUBLE_EQ(sg_levels(1, 1)(1, 1, 1), -0.1 * q);
    EXPECT_EQ(sg_levels(1, 2)(1, 1, 1), 0.0);
    for (int node : {1, 2, 3, 4, 5, 6, 7})
        EXPECT_DOUBLE_EQ(fl::fermi_nv(node), -0.1 * q) << node;

    const struct {
        std::function<void()> call;
        std::vector<std::string> lines;
    } errors[] = {
        {[] { mf::applyfermitoquantumcluster(3, "el", 0.1, "all-Fermi-levels"); },
         {" cluster_number =            3", " num_qr_regions =            2",
          " Error ApplyFermiToQuantumCluster: cluster_number out of range."}},
        {[] { mf::applyfermitoquantumcluster(1, "ex", 0.1, "all-Fermi-levels"); },
         {" Error ApplyFermiToQuantumCluster: chargeC ill-defined."}},
        {[] { mf::applyfermitoquantumcluster(1, "el", 0.3, "all"); },
         {" Error ApplyFermiToQuantumCluster: qm_or_allC ill-defined.", " qm_or_allC = all"}},
    };
    for (const auto& e : errors) {
        const auto r = run_captured(e.call);
        EXPECT_EQ(r.status, 1);
        for (const auto& l : e.lines)
            EXPECT_TRUE(has_line(r.out, l)) << l << "\n" << r.out;
    }
    EXPECT_DOUBLE_EQ(sg_levels(1, 1)(1, 1, 1), 0.3 * q) << "a bad mode stops after the quantum levels";

    // Imported levels first, then the input's levels of the quantum
    // clusters, which ("all-Fermi-levels") reach every address of every
    // quantum cluster.
    namespace qc = sq3::mod_qm_cluster_grid_points;
    qc::fermilevelconstantchargev[0].fermi_levelv = {0.0, 0.05};
    qc::fermilevelconstantchargev[1].fermi_levelv = {0.0, 0.0};
    namespace d = sq3::mod_import_data;
    d::import_fermi_el_datal = d::import_fermi_hl_datal = true;
    d::fermi_el_datam.allocate({g::lengvecv, 1}, 0.7);
    d::fermi_hl_datam.allocate({g::lengvecv, 1}, -0.7);
    const auto manual = run_captured([] { mf::setfermilevelsmanually(); });
    ASSERT_FALSE(manual.stopped()) << manual.out;
    EXPECT_EQ(manual.out,
              " Fermi level of electrons imported from file and interpolated onto simulation grid.\n"
              " Fermi level of holes imported from file and interpolated onto simulation grid.\n"
              " Fermi level of electrons in quantum-cluster =  2 set to     0.050000 eV.\n");
    for (int a = 1; a <= g::lengvecv; ++a) {
        EXPECT_DOUBLE_EQ(fl::fermi_nv(a), 0.05 * q) << a;
        EXPECT_DOUBLE_EQ(fl::fermi_pv(a), -0.7 * q) << a;
    }
    EXPECT_DOUBLE_EQ(sg_levels(2, 1)(1, 1, 1), -0.7 * q);
    EXPECT_FALSE(d::fermi_el_datam.allocated());
    // Consumed: a second call imports nothing.
    const auto again = run_captured([] { mf::setfermilevelsmanually(); });
    EXPECT_FALSE(contains(again.out, "imported"));
}
