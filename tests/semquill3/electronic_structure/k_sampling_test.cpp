// Sampling of k space: the superlattice K values of a periodic axis, the K
// vectors of a single-band equation, and the k-parallel sample of the
// two-dimensional Brillouin zone.
#include "../grid_and_geometry/grid_fixture.hpp"

#include "common/fortran_format.hpp"
#include "common/run_state.hpp"
#include "control_routines/control_numeric.hpp"
#include "control_routines/control_optics.hpp"
#include "control_routines/superlattice.hpp"
#include "electronic_structure/brillouin_zone_integration/k_parallel_points.hpp"
#include "electronic_structure/brillouin_zone_integration/mod_get_dim_2d_bz.hpp"
#include "electronic_structure/setup_and_storage_of_data/quantum_state_store.hpp"
#include "electronic_structure/setup_and_storage_of_data/superlattice_k_points.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/quantumregionsetup.hpp"
#include "input_parser/region_cluster/module_type_material_info.hpp"
#include "input_parser/region_cluster/region_cluster_data.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using grid_test::has_line;
using grid_test::run_stopping;
namespace kp = sq3::k_parallel_points;
namespace bz = sq3::mod_get_dim_2d_bz;
namespace ff = sq3::fortran_format;
constexpr double pi = std::numbers::pi;

// A grid of the given planes (nm) per axis whose cells are those of quantum
// cluster 1 where `inside` says so for the cell's index along every axis
// (from 0; empty: every cell), the quantum maps built from it.
void cluster_mesh(const std::vector<std::vector<double>>& planes,
                  const std::vector<std::pair<int, int>>& inside = {}) {
    std::size_t cells = 1;
    std::vector<std::size_t> counts;
    for (const auto& p : planes) {
        counts.push_back(p.size() - 1);
        cells *= p.size() - 1;
    }
    std::vector<int> clusters(cells, 1);
    if (!inside.empty())
        for (std::size_t c = 0; c < cells; ++c) {
            std::size_t rest = c;
            for (std::size_t d = 0; d < planes.size(); ++d) {
                const int index = static_cast<int>(rest % counts[d]);
                rest /= counts[d];
                if (index < inside[d].first || index > inside[d].second) clusters[c] = 0;
            }
        }
    grid_test::mesh({planes, {}, clusters});
    ASSERT_FALSE(run_stopping([] { sq3::quantumregionsetup::build_quantum_cluster_maps(); }).did_stop);
}

class KSampling : public ::testing::Test {
  protected:
    void SetUp() override {
        sq3::run_state::reset_all();
        // Ten 1 nm cells, eleven nodes, all of cluster 1: the period closes
        // with one more cell, 110 Angstrom.
        cluster_mesh({grid_test::even_planes(10)});
        sq3::control_numeric::boxintegrationl = true;
        sq3::superlattice::superlattice1dl = true;
    }
    void TearDown() override { sq3::run_state::reset_all(); }
};

TEST_F(KSampling, SuperlatticeValuesOfOneAxis) {
    const double kmax = pi / 110;
    const struct {
        const char* which;
        int m;
        std::vector<double> expected; // in units of pi/L
    } cases[] = {
        {"AllPoint", 5, {-1, -0.5, 0, 0.5, 1}},
        {"positive", 3, {0, 0.5, 1}},
        {"negative", 3, {-1, -0.5, 0}},
    };
    for (const auto& c : cases) {
        std::vector<double> k(static_cast<std::size_t>(c.m), 7.0);
        const auto r = run_stopping([&] { kp::get_k_sl_points("sg", 1, c.m, "x", c.which, k); });
        ASSERT_FALSE(r.did_stop) << c.which << r.out;
        EXPECT_TRUE(has_line(r.out, " L_x = " + ff::format_en(11.0, 18, 6) + " [nm]")) << r.out;
        for (int i = 0; i < c.m; ++i) {
            EXPECT_NEAR(k[static_cast<std::size_t>(i)], c.expected[static_cast<std::size_t>(i)] * kmax,
                        1e-15);
            const std::string tail =
                ff::format_f(c.expected[static_cast<std::size_t>(i)], 18, 6) + " [pi/L_x]";
            EXPECT_TRUE(has_line(r.out, " k_x(" + ff::format_i(i + 1, 3) +
                                            ") = " + ff::format_en(k[static_cast<std::size_t>(i)], 18, 6) +
                                            " [1/Angstrom] = " + tail))
                << c.which << "\n"
                << r.out;
        }
    }
    EXPECT_TRUE(sq3::superlattice::superlattice1dl);

    std::vector<double> four(4);
    const auto even = run_stopping([&] { kp::get_k_sl_points("sg", 1, 4, "x", "AllPoint", four); });
    EXPECT_TRUE(even.did_stop);
    EXPECT_EQ(even.out,
              ff::free_format({"Error get_K_SL_points: For superlattice, num_K_i must be odd when"}) + "\n" +
                  ff::free_format({"using the option 'AllPoint', i.e. the interval [-pi/L_i,+pi/L_i]"}) +
                  "\n" + ff::free_format({"in order to include the Gamma point K_i=0."}) + "\n");

    // One value: 0, nothing printed, and the axis is no longer periodic.
    std::vector<double> one(1, 3.0);
    const auto single = run_stopping([&] { kp::get_k_sl_points("sg", 1, 1, "x", "AllPoint", one); });
    EXPECT_EQ(single.out, "");
    EXPECT_EQ(one[0], 0.0);
    EXPECT_FALSE(sq3::superlattice::superlattice1dl);
    // An axis the simulation does not have keeps zeros.
    std::vector<double> y(3, 1.0);
    kp::get_k_sl_points("sg", 1, 3, "y", "AllPoint", y);
    EXPECT_EQ(y, (std::vector<double>{0, 0, 0}));
}

// A quantum cluster of one node along a periodic axis has a period of 0:
// more than one K value there stops the run, naming the cluster, the node
// and the axis (its input lines follow, none in this test); one K value is
// K = 0 and runs. Before, the K values were pi/0 multiples: infinite, and
// NaN at K = 0. No input gives such a cluster here (a cluster holds the
// nodes of its cells, two or more along every axis), so its extent along x
// is set to one node by hand, on every path of the period.
TEST_F(KSampling, OneNodeOfAPeriodicAxisHasNoKValues) {
    namespace g = sq3::gitter;
    g::qr_extentm(1, 1, 1) = g::qr_extentm(1, 1, 2) = 6;
    for (const bool box : {true, false})
        for (const char* kind : {"sg", "kp"}) {
            SCOPED_TRACE(std::string(kind) + (box ? " box" : ""));
            sq3::control_numeric::boxintegrationl = box;
            sq3::control_numeric::schroedingerkpdiscrc1d = box ? "box-integration" : "finitedifference1D";
            std::vector<double> k(3, 7.0);
            const auto r = run_stopping([&] { kp::get_k_sl_points(kind, 1, 3, "x", "positive", k); });
            EXPECT_TRUE(r.did_stop) << r.out;
            EXPECT_TRUE(has_line(r.out,
                                 " Error get_K_SL_points: Quantum cluster 1 has one grid node (node 6) "
                                 "along the periodic x axis: its period L_x is 0, and its 3 K values up "
                                 "to pi/L_x are not numbers."))
                << r.out;
            EXPECT_TRUE(has_line(r.out, " The boundary of quantum cluster 1 is periodic along the x axis; it "
                                        "stands at:"))
                << r.out;
            std::vector<double> one(1, 3.0);
            sq3::superlattice::superlattice1dl = true;
            const auto single = run_stopping([&] { kp::get_k_sl_points(kind, 1, 1, "x", "positive", one); });
            EXPECT_FALSE(single.did_stop) << single.out;
            EXPECT_EQ(one[0], 0.0);
        }
}

// Every periodic Hamiltonian, single-band or k.p, by box integration or by
// finite differences with isotropic or anisotropic masses, closes its period
// over the N nodes of the axis: the zone edge is pi over the spacings plus
// the closing one, 11 nm for ten 1 nm cells, along every axis of 2D and 3D
// (y and z with four and three cells: 5 and 4 nm). Box integration took the
// spacings alone (10 nm) and isotropic finite differences in 2D and 3D one
// spacing less (9 nm), so that the point printed as pi/L lay beyond the zone
// edge of the matrix. Where the first and the last spacing of an axis
// differ, the closing spacing is that of the discretisation: box
// integration couples the last node to the first over the last spacing,
// finite differences over the mean of the two. On the second grid each axis
// has end spacings of its own, x 0.5 and 1.5 nm over 9.5 nm, y 1 and 2 nm
// over 4 nm, z 0.25 and 1 nm over 3 nm: box 11, 6 and 4 nm, finite
// differences 10.5, 5.5 and 3.625 nm. Before, every path took the mean, so
// that box integration printed a zone edge beyond that of its matrix.
// On the third grid the cluster fills only a stretch of each axis, and the
// period is the cluster's: x from 2 to 10.5 nm of a 14 nm axis (first
// spacing 0.5, last 1.5, 2.5 beyond, the grid's last 1), y from 1 to 4 nm
// of 5.5 nm (1, 1.5, 1 beyond, the grid's last 0.5), z from 0.5 nm to the
// grid's end at 3 nm (0.5 and 1): box integration closes over the
// cluster's own last cell, whose material closes it too, 10, 4.5 and 3.5
// nm; finite differences over the mean of the cluster's end spacings, 9.5,
// 4.25 and 3.25 nm. Before, every path took the domain's axis: box 15, 6
// and 4 nm, finite differences 15.5, 6.25 and 3.75 nm; and then box
// integration the spacing beyond the cluster's last node, which lies
// outside the cluster: 11 and 4 nm along x and y.
// Each row sets the k.p discretisation of its dimension alone and the
// opposite one for the other two dimensions, so that the period follows
// the discretisation of the dimension the run has.
TEST_F(KSampling, PeriodIsTheNodesOfTheAxisOnEveryPath) {
    namespace cn = sq3::control_numeric;
    namespace sl = sq3::superlattice;
    const struct {
        int dim;
        const char* kind;
        bool box, anisotropic;
        const char* kp_discretisation;
    } cases[] = {
        {1, "sg", true, false, ""},
        {1, "sg", false, false, ""},
        {2, "sg", true, true, ""},
        {2, "sg", false, false, ""},
        {2, "sg", false, true, ""},
        {3, "sg", false, false, ""},
        {3, "sg", true, true, ""},
        {3, "sg", false, true, ""},
        {1, "kp", false, false, "box-integration"},
        {1, "kp", true, false, "finitedifference1D"},
        {2, "kp", false, false, "box-integration"},
        {2, "kp", true, false, "finite-differences"},
        {3, "kp", false, false, "box-integration"},
        {3, "kp", true, false, "finite-differences"},
    };
    const struct {
        const char* name;
        std::vector<std::vector<double>> planes;
        std::vector<std::pair<int, int>> inside; // cells of the cluster per axis; empty: all
        double box[3], differences[3];           // periods, Angstrom
    } grids[] = {
        {"equal spacings",
         {grid_test::even_planes(10), grid_test::even_planes(4), grid_test::even_planes(3)},
         {},
         {110, 50, 40},
         {110, 50, 40}},
        {"unequal end spacings",
         {{0, 0.5, 1, 2, 3, 4, 5, 6, 7, 8, 9.5}, {0, 1, 1.5, 2, 4}, {0, 0.25, 1, 2, 3}},
         {},
         {110, 60, 40},
         {105, 55, 36.25}},
        {"cluster inside the domain",
         {{0, 2, 2.5, 3, 4, 5, 6, 7, 8, 9, 10.5, 13, 14}, {0, 1, 2, 2.5, 4, 5, 5.5}, {0, 0.5, 1, 2, 3}},
         {{1, 9}, {1, 3}, {1, 3}},
         {100, 45, 35},
         {95, 42.5, 32.5}},
    };
    const char* axes[3] = {"x", "y", "z"};
    for (const auto& g : grids)
        for (const auto& c : cases) {
            sq3::run_state::reset_all();
            std::vector<std::vector<double>> planes = g.planes;
            planes.resize(static_cast<std::size_t>(c.dim));
            std::vector<std::pair<int, int>> inside = g.inside;
            if (!inside.empty()) inside.resize(static_cast<std::size_t>(c.dim));
            ASSERT_NO_FATAL_FAILURE(cluster_mesh(planes, inside));
            cn::boxintegrationl = c.box;
            cn::schroedmassanisotropic1dl = cn::schroedmassanisotropic2dl = cn::schroedmassanisotropic3dl =
                c.anisotropic;
            const std::string own = c.kp_discretisation;
            const std::string other = own == "box-integration" ? "finite-differences" : "box-integration";
            cn::schroedingerkpdiscrc1d = c.dim == 1 ? own : other;
            cn::schroedingerkpdiscrc2d = c.dim == 2 ? own : other;
            cn::schroedingerkpdiscrc3d = c.dim == 3 ? own : other;
            sl::superlattice1dl = true;
            sl::superlattice2dlv = {true, true};
            sl::superlattice3dlv = {true, true, true};
            // The single-band flag of box integration counts for "sg" only,
            // the k.p discretisation for "kp" only.
            const bool box = std::string(c.kind) == "sg" ? c.box : own == "box-integration";
            for (int a = 0; a < c.dim; ++a) {
                const std::string where = std::string(g.name) + ", " + std::to_string(c.dim) + "D " + c.kind +
                                          (c.box ? " box" : "") + (c.anisotropic ? " anisotropic" : "") +
                                          " " + c.kp_discretisation + ", axis " + axes[a];
                const double period = box ? g.box[a] : g.differences[a];
                EXPECT_NEAR(kp::period_of_axis(c.kind, 1, a + 1), period, 1e-9) << where;
                std::vector<double> k(3);
                const auto r =
                    run_stopping([&] { kp::get_k_sl_points(c.kind, 1, 3, axes[a], "AllPoint", k); });
                ASSERT_FALSE(r.did_stop) << where << r.out;
                EXPECT_TRUE(has_line(r.out, std::string(" L_") + axes[a] + " = " +
                                                ff::format_en(period / 10, 18, 6) + " [nm]"))
                    << where << "\n"
                    << r.out;
                EXPECT_NEAR(k[2], pi / period, 1e-15) << where;
                EXPECT_NEAR(k[0], -pi / period, 1e-15) << where;
            }
        }
}

// Two periodic clusters of one axis, 0 to 4 nm on 1 nm cells and 6 to 8 nm
// on 0.5 nm cells, solved by box integration: the K vectors of each
// cluster's equation end at pi over its own period, 5 nm (closed over the 1
// nm spacing beyond it) and 2.5 nm (the grid's last spacing), whichever
// cluster came first; so do they along y of a 2D grid.
TEST_F(KSampling, KVectorsOfEachClusterTakeItsOwnPeriod) {
    namespace qs = sq3::quantum_solutions;
    grid_test::mesh({{{0, 1, 2, 3, 4, 5, 6, 6.5, 7, 7.5, 8}}, {}, {1, 1, 1, 1, 0, 0, 2, 2, 2, 2}});
    ASSERT_FALSE(run_stopping([] { sq3::quantumregionsetup::build_quantum_cluster_maps(); }).did_stop);
    sq3::control_numeric::boxintegrationl = true;
    sq3::superlattice::superlattice1dl = true;
    sq3::control_numeric::superlatticewhichpointsc = "positive";
    qs::sgchargev[0].qcv.assign(2, {});
    for (auto& c : qs::sgchargev[0].qcv)
        c.sgv.assign(1, {});
    for (const int qc : {2, 1}) {
        sq3::out::capture cap;
        EXPECT_EQ(sq3::superlattice_k_points::getsuperlattice_k_points("sg", "el", qc, 1, 1, 1, 3, 1, 1, 1),
                  3);
        const auto& r = qs::sgchargev[0].qcv[static_cast<std::size_t>(qc - 1)].sgv[0];
        EXPECT_NEAR(r.k_sl_xV(3), pi / (qc == 1 ? 50 : 25), 1e-15) << qc;
        sq3::superlattice::superlattice1dl = true;
    }
    // The same two clusters along y of a 2D grid, each over four 1 nm cells
    // along x: along y each cluster's vectors end at pi over its own period,
    // along x both at pi / 5 nm, whichever cluster came first.
    std::vector<int> clusters;
    for (const int c : {1, 1, 1, 1, 0, 0, 2, 2, 2, 2})
        clusters.insert(clusters.end(), 4, c);
    grid_test::mesh({{grid_test::even_planes(4), {0, 1, 2, 3, 4, 5, 6, 6.5, 7, 7.5, 8}}, {}, clusters});
    ASSERT_FALSE(run_stopping([] { sq3::quantumregionsetup::build_quantum_cluster_maps(); }).did_stop);
    for (const int qc : {2, 1}) {
        sq3::superlattice::superlattice2dlv = {true, true};
        sq3::out::capture cap;
        EXPECT_EQ(sq3::superlattice_k_points::getsuperlattice_k_points("sg", "el", qc, 1, 1, 1, 3, 3, 1, 1),
                  9);
        const auto& r = qs::sgchargev[0].qcv[static_cast<std::size_t>(qc - 1)].sgv[0];
        const int last = r.k_sl_iM(3, 3, 1);
        ASSERT_GT(last, 0) << qc;
        EXPECT_NEAR(r.k_sl_xV(last), pi / 50, 1e-15) << qc;
        EXPECT_NEAR(r.k_sl_yV(last), pi / (qc == 1 ? 50 : 25), 1e-15) << qc;
    }
}

TEST_F(KSampling, KVectorsOfASingleBandEquation) {
    namespace qs = sq3::quantum_solutions;
    qs::sgchargev[1].qcv.assign(1, {});
    qs::sgchargev[1].qcv[0].sgv.assign(1, {});
    sq3::control_numeric::superlatticewhichpointsc = "AllPoint";
    sq3::out::capture cap;
    const int n = sq3::superlattice_k_points::getsuperlattice_k_points("sg", "hl", 1, 1, 1, 1, 5, 1, 1, 1);
    const auto& r = qs::sgchargev[1].qcv[0].sgv[0];
    EXPECT_EQ(n, 5);
    EXPECT_EQ(r.num_k_sl_all, 5);
    EXPECT_EQ(r.num_k_sl, 5);
    for (int ix = 1; ix <= 5; ++ix) {
        ASSERT_EQ(r.k_sl_iM(ix, 1, 1), ix);
        EXPECT_NEAR(r.k_sl_xV(ix), (ix - 3) * 0.5 * pi / 110, 1e-15);
        EXPECT_EQ(r.k_sl_weightV(ix), 1.0);
    }
    // Not periodic: the one vector K = 0.
    sq3::superlattice::superlattice1dl = false;
    EXPECT_EQ(sq3::superlattice_k_points::getsuperlattice_k_points("sg", "hl", 1, 1, 1, 1, 1, 1, 1, 1), 1);
    EXPECT_EQ(r.k_sl_iM(1, 1, 1), 1);
    EXPECT_EQ(r.k_sl_xV(1), 0.0);
}

TEST(BrillouinZone, SamplesOfTheIntegrationCases) {
    sq3::run_state::reset_all();
    const double two_pi2 = 4 * pi * pi;
    {
        // Irreducible wedge, 25 points: n = 2, six computed points.
        std::string dim = "2D";
        sq3::out::capture cap;
        const auto info = bz::dim_2d_bz_counts(1, 25, 5, dim);
        EXPECT_EQ(info.max_num_kp_par, 6);
        EXPECT_EQ(info.num_kp_par_x, 2);
        std::vector<double> kx(6), ky(6), w(6);
        bz::k_xy_map map(2, 2);
        const auto s = bz::get_dim_2d_bz(6, 2, 2, 5, 1.0, kx, ky, w, map);
        const double expected[6][3] = {{0, 0, 1}, {0, 1, 4}, {1, 1, 4}, {0, 2, 4}, {1, 2, 8}, {2, 2, 4}};
        for (int p = 0; p < 6; ++p) {
            EXPECT_NEAR(kx[static_cast<std::size_t>(p)], expected[p][0] * 0.5, 1e-15) << p;
            EXPECT_NEAR(ky[static_cast<std::size_t>(p)], expected[p][1] * 0.5, 1e-15) << p;
            EXPECT_NEAR(w[static_cast<std::size_t>(p)], expected[p][2] * 0.25 / two_pi2, 1e-15) << p;
        }
        EXPECT_EQ(map(2, -1), 5);
        EXPECT_TRUE(s.k_xy_map_completel);
        EXPECT_EQ(s.isymmetry, 1);
        EXPECT_EQ(s.num_wedges, 1);
        double sum = 0;
        for (double v : w)
            sum += v;
        EXPECT_NEAR(sum, 25 * 0.25 / two_pi2, 1e-14); // the multiplicities cover the whole grid
    }
    {
        // Whole zone, 9 points: quadrant order.
        std::vector<double> kx(9), ky(9), w(9);
        bz::k_xy_map map(1, 1);
        bz::get_dim_2d_bz(9, 1, 1, 6, 2.0, kx, ky, w, map);
        const int order[9][2] = {{0, 0},  {0, 1},  {1, 0},  {1, 1},  {-1, 0},
                                 {-1, 1}, {0, -1}, {1, -1}, {-1, -1}};
        for (int p = 0; p < 9; ++p) {
            EXPECT_EQ(kx[static_cast<std::size_t>(p)], 2.0 * order[p][0]);
            EXPECT_EQ(ky[static_cast<std::size_t>(p)], 2.0 * order[p][1]);
            EXPECT_NEAR(w[static_cast<std::size_t>(p)], 4.0 / two_pi2, 1e-15);
            EXPECT_EQ(map(order[p][0], order[p][1]), p + 1);
        }
    }
    {
        // Line integration, 25 points: kx = 0, 0.5, 1; the rest of the grid unmapped.
        std::string dim = "1D";
        sq3::out::capture cap;
        const auto info = bz::dim_2d_bz_counts(1, 25, 1, dim);
        ASSERT_EQ(info.max_num_kp_par, 3);
        std::vector<double> kx(3), ky(3), w(3);
        bz::k_xy_map map(2, 2);
        const auto s = bz::get_dim_2d_bz(3, 2, 2, 1, 1.0, kx, ky, w, map);
        EXPECT_EQ(kx, (std::vector<double>{0, 0.5, 1}));
        EXPECT_NEAR(w[0], 0, 1e-15);
        EXPECT_NEAR(w[1], 0.5 * 0.5 / (2 * pi), 1e-15);
        EXPECT_NEAR(w[2], 0.5 * 1 / (2 * pi), 1e-15);
        EXPECT_EQ(map(1, 1), -1);
        EXPECT_EQ(map(0, -2), 3);
        EXPECT_FALSE(s.k_xy_map_completel);
    }
}

TEST(BrillouinZone, CountsAndReport) {
    sq3::run_state::reset_all();
    const struct { int input, n; } cases[] = {{1, 0}, {3, 0}, {4, 1}, {15, 1}, {16, 2}, {35, 2}, {36, 3}};
    for (const auto& c : cases) {
        std::string dim = "2D";
        sq3::out::capture cap;
        const auto info = bz::dim_2d_bz_counts(1, c.input, 6, dim);
        EXPECT_EQ(info.num_kp_par_x, c.n) << c.input;
        EXPECT_EQ(info.max_num_kp_par, (2 * c.n + 1) * (2 * c.n + 1)) << c.input;
        EXPECT_EQ(cap.str().empty(), c.input == 1) << c.input;
    }
    std::string dim = "DO";
    sq3::out::capture cap;
    bz::dim_2d_bz_counts(2, 3, 8, dim);
    EXPECT_TRUE(has_line(cap.str(), " Number of k_parallel points to be calculated:                    1"))
        << cap.str();
    EXPECT_TRUE(has_line(cap.str(), " Only the Gamma point at (kx,ky) = (0,0) is included. In this case, a "
                                    "self-consistent calculation does not make sense."));
    EXPECT_TRUE(has_line(cap.str(), " Quantum cluster:     2"));
    EXPECT_EQ(dim, "DO");
    std::vector<double> k(5), w(5);
    EXPECT_NEAR(kp::get_k_parallel2d(5, 0.2, k, w), 0.05, 1e-15);
    EXPECT_NEAR(k[3], 0.15, 1e-15);
    EXPECT_EQ(w[4], 1.0);
    EXPECT_EQ(bz::gettotalnumber_kpoints(2, 1), 15);
    EXPECT_DOUBLE_EQ(bz::getareasquarebrillouinzone(0.5), 1.0);
}

TEST_F(KSampling, KpSampleSizedByTheDimension) {
    sq3::control_numeric::superlatticewhichpointsc = "positive";
    sq3::superlattice_k_points::kp_k_sample s;
    sq3::out::capture cap;
    const int n =
        sq3::superlattice_k_points::getsuperlattice_k_points("kp", "el", 1, 6, 2, 2, 3, 1, 1, 0, &s);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(s.kvec_xV.extent(1), 3);
    EXPECT_EQ(s.kvec_yV.extent(1), 6); // k-parallel along the free axes of a well
    EXPECT_EQ(s.kvec_zV.extent(1), 6);
    EXPECT_EQ(s.kpar_weightV.extent(1), 6);
    EXPECT_EQ(s.k_xy_iM.nx(), 2);
    // k.p by finite differences closes the period with one more spacing: 110 Angstrom.
    EXPECT_NEAR(s.kvec_xV(3), std::numbers::pi / 110, 1e-15);
}

TEST_F(KSampling, IntegrationCaseOfAZincblendeCluster) {
    grid_test::mesh({{grid_test::even_planes(4)}, {}, {1, 1, 1, 1}});
    ASSERT_FALSE(run_stopping([] { sq3::quantumregionsetup::build_quantum_cluster_maps(); }).did_stop);
    sq3::type_material_info m;
    m.material_name = "GaAs";
    m.material_number = 1;
    m.material_model_number = 1;
    for (int i = 0; i < 3; ++i)
        m.transform_cxyz_to_xyz[static_cast<std::size_t>(i)][static_cast<std::size_t>(i)] = 1;
    sq3::module_type_material_info::material_info = {m};
    sq3::mod_belongs_to_cluster::belongs_to_cluster.assign(4, 1);
    sq3::module_cluster_to_material::cluster_to_material = {1};
    const struct {
        const char* method;
        const char* symmetry;
        int expected;
        std::string dim_returned;
    } cases[] = {{"2D", "default", 5, "2D"},
                 {"DO", "default", 8, "DO"},
                 {"1D", "default", 2, "1D"},
                 {"1D", "none", 6, "2D"},
                 {"2D", "four-fold", 5, "2D"}};
    for (const auto& c : cases) {
        sq3::control_optics::kspacesymmetryc = c.symmetry;
        std::string dim = c.method;
        bz::bz_info info;
        const auto r = run_stopping([&] { info = bz::get_dim_2d_bz_info(1, 9, dim); });
        ASSERT_FALSE(r.did_stop) << r.out;
        EXPECT_EQ(info.BrillouinZoneSymmetry, c.expected) << c.method << c.symmetry;
        EXPECT_EQ(dim, c.dim_returned) << c.method << c.symmetry;
        EXPECT_TRUE(has_line(r.out, ff::free_format({"BrillouinZoneSymmetry = ", c.expected})));
    }
    std::string dim = "2D";
    EXPECT_EQ(run_stopping([&] { bz::get_dim_2d_bz_info(2, 9, dim); }).message,
              "Error get_dim_2D_BZ_Info: num_qc out of range.");
}
