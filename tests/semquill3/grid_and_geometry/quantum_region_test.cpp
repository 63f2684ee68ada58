// Quantum-region set-up: nodes, addresses and local numbering of every
// quantum cluster, its material points, materials and box volumes, its
// summary and stops; and the look-ups on the local numbering.
#include "grid_fixture.hpp"

#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/quantumregionsetup.hpp"
#include "grid_and_geometry/structure_functions.hpp"

#include <gtest/gtest.h>

#include <climits>

using namespace grid_test;
namespace g = sq3::gitter;
namespace qr = sq3::quantumregionsetup;
namespace sf = sq3::structure_functions;

namespace {

// The maps of the clusters of an installed grid, after mesh generation.
stopped build_clusters(const material_grid& grid) {
    mesh(grid);
    return run_stopping([] { qr::build_quantum_cluster_maps(); });
}

} // namespace

TEST(QuantumRegionSetup, NoClustersOrDeactivatedOnes) {
    mesh({{even_planes(4), even_planes(3)}});
    sq3::out::capture cap;
    qr::setup_quantumregion();
    EXPECT_EQ(cap.str(), "");
    EXPECT_EQ(g::num_qr_regions, 0);
    ASSERT_TRUE(g::quantum_gridm.allocated());
    for (int q : g::quantum_gridm)
        EXPECT_EQ(q, 0);
    EXPECT_FALSE(g::quantumreg_numm.allocated());
    EXPECT_FALSE(g::qcv.allocated());

    mesh({{even_planes(3)}, {}, {1, 2, 3}});
    sq3::mod_qm_cluster_grid_points::cluster_active = {true, false, true};
    const auto r = run_stopping([] { qr::setup_quantumregion(); });
    EXPECT_FALSE(r.did_stop);
    EXPECT_EQ(r.out, " All quantum clusters are ignored because at least one quantum cluster\n"
                     " was set to: 'deactivate-cluster = yes'.\n");
    EXPECT_EQ(sq3::define_geometry::iquantumregions, 0);
    EXPECT_EQ(g::num_qr_regions, 0);
    for (int q : g::quantum_gridm)
        EXPECT_EQ(q, 0);

    // With clusters the contacts are asked first; a device without contacts
    // keeps every cluster point.
    mesh({{even_planes(3)}, {}, {1, 1, 0}});
    const auto with_clusters = run_stopping([] { qr::setup_quantumregion(); });
    EXPECT_FALSE(with_clusters.did_stop) << with_clusters.out;
    EXPECT_EQ(g::num_qr_regions, 1);
}

TEST(QuantumRegionSetup, OneDimensionalClusters) {
    // Spacings 2 1 3 1 1 nm; cluster 1 on cells 1-2, cluster 2 on cells 3-4;
    // materials 1 1 2 2 1: node 3 lies between the clusters and joins cluster 2.
    const auto r = build_clusters({{{0, 2, 3, 6, 7, 8}}, {1, 1, 2, 2, 1}, {1, 1, 2, 2, 0}});
    ASSERT_FALSE(r.did_stop) << r.out;
    EXPECT_EQ(g::num_qr_regions, 2);
    const int cluster[] = {1, 1, 2, 2, 2, 0};
    const int local[] = {1, 2, 1, 2, 3, 0};
    for (int i = 1; i <= 6; ++i) {
        EXPECT_EQ(g::quantum_gridm(i, 1, 1), cluster[i - 1]) << i;
        EXPECT_EQ(g::quantumreg_numm(i, 1, 1), local[i - 1]) << i;
    }
    EXPECT_EQ(g::dim_qrv(1), 2);
    EXPECT_EQ(g::dim_qrv(2), 3);
    // Nodes 3 and 5 are multiple points (materials 1 | 2 and 2 | 1): their
    // second copies are numbered too.
    EXPECT_EQ(g::dim_qr_dblev(2), 5);
    EXPECT_EQ(g::quantumreg_num_dblev(g::addressm(3, 1, 1) + 1), 2);
    EXPECT_EQ(g::inv_quantumreg_numm(2, 3, 1), 5);
    EXPECT_EQ(g::map_qr_halvardv(2).number_of_points, 2);
    EXPECT_EQ(g::map_qr_halvardv(2).halvard_grid_points(1), 3);
    EXPECT_EQ(g::number_halv_whole_to_qrv(4), 2);
    EXPECT_EQ(g::number_halv_whole_to_qrv(5), 0);
    // Local material indices follow the first node's octants: node 3 sees
    // cell 2 (material 1, outside the cluster) before cell 3 (material 2).
    EXPECT_EQ(g::map_qr_to_materialv(1, 2), 1);
    EXPECT_EQ(g::map_qr_to_materialv(2, 2), 2);
    EXPECT_EQ(g::map_qr_to_materialv(1, 1), 1);
    EXPECT_EQ(g::map_qr_to_materialv(2, 1), 0);
    // Box volumes (Angstrom): node 1 with the device end cut, inner nodes the whole box.
    EXPECT_DOUBLE_EQ(g::qcv(1).norm_sgv(1), 10.0);
    EXPECT_DOUBLE_EQ(g::qcv(1).norm_sgv(2), 15.0);
    EXPECT_DOUBLE_EQ(g::qcv(2).norm_sgv(3), 10.0);

    EXPECT_TRUE(has_line(r.out, " number of (quantum) grid points in quantum cluster no.  2:        3"))
        << r.out;
    EXPECT_TRUE(
        has_line(r.out, " minimum and maximum grid points on physical grid for quantum cluster no.  2"))
        << r.out;
    EXPECT_TRUE(has_line(r.out, "     imin =       3         , imax =       5")) << r.out;
    EXPECT_TRUE(has_line(
        r.out, "     xmin =       3.00 [nm] , xmax =       7.00 [nm], length of quantum cluster in x "
               "direction =       4.00 [nm]"))
        << r.out;
    EXPECT_TRUE(has_line(r.out, " SUM( qcV(num_qc)%norm_sgV(:) ) =          5.000000E+00")) << r.out;
    EXPECT_TRUE(has_line(r.out, " quantum cluster length =          4.000000E+00 [nm]")) << r.out;

    // Look-ups on the local numbering.
    EXPECT_EQ(sf::get_numqc_iqc_from_ijk_phys(4, 1, 1), (std::array<int, 2>{2, 2}));
    EXPECT_EQ(sf::get_numqc_iqc_from_ijk_phys(6, 1, 1), (std::array<int, 2>{0, 0}));
    EXPECT_EQ(sf::get_numqc_iqc_from_adr(g::addressm(2, 1, 1)), (std::array<int, 2>{1, 2}));
    EXPECT_EQ(sf::getphysicalgridpoint_from_iqr(2, 1), (std::array<int, 3>{3, 1, 1}));
    EXPECT_TRUE(has_line(run_stopping([] { sf::getphysicalgridpoint_from_iqr(2, 4); }).out,
                         " Error GetPhysicalGridPoint_from_iqr: 'i_qc' out of range."));
    EXPECT_EQ(sf::getquclusterminmaxgridpoints(2, 1), (std::array<int, 2>{3, 5}));
    EXPECT_EQ(sf::octants_in_qc1d(2, 3), (std::array<bool, 2>{false, true}));
    EXPECT_EQ(sf::octants_in_qc1d(2, 5), (std::array<bool, 2>{true, false}));
    EXPECT_EQ(run_stopping([] { sf::octants_in_qc1d(1, 3); }).message,
              "Error octants_in_qc1D: Internal inconsistency.");
    sq3::array2<double> table;
    sf::getquantumgridcoordinates(2, table);
    EXPECT_EQ(table.extent(1), 1);
    EXPECT_EQ(table(1, 1), 3.0);
    EXPECT_EQ(table(1, 3), 7.0);
    EXPECT_EQ(sf::get_qc_material_from_adr(2, g::addressm(5, 1, 1)), 2);
    EXPECT_EQ(sf::get_qc_material_from_adr(2, g::addressm(5, 1, 1) + 1), 1);
    std::array<int, 2> adr{};
    sf::get_addresses_from_iqc(2, 1, adr);
    EXPECT_EQ(adr[1], adr[0] + 1);

    // Volume of a cluster by its bounding box, closed by the boundary words.
    EXPECT_DOUBLE_EQ(qr::getquclustervolume(2), 4e-9);
    const std::vector<std::string> per = {"per", "dir", "dir"}, dir = {"dir", "dir", "dir"};
    // A periodic cluster inside its domain closes with its own last cell, as
    // the box assembly closes the period: cluster 2 (nodes 3-5) with 1 nm,
    // cluster 1 (nodes 1-2) with 2 nm, not the 1 nm cell beyond it.
    EXPECT_DOUBLE_EQ(qr::getquclustervolume(2, false, "box-integration", per), 5e-9);
    EXPECT_DOUBLE_EQ(qr::getquclustervolume(1, false, "box-integration", per), 4e-9);
    EXPECT_DOUBLE_EQ(qr::getquclustervolume(2, false, "box", dir), 5e-9);
    // Finite differences close the period over the mean of the cluster's
    // end cells (3 nm and 1 nm), which the bounding box of 4 nm lacks.
    EXPECT_DOUBLE_EQ(qr::getquclustervolume(2, false, "finite-differences", per), 6e-9);
    EXPECT_DOUBLE_EQ(qr::getquclustervolume(2, false, "finite-differences", dir), 4e-9);
    EXPECT_DOUBLE_EQ(qr::get_h_periodic_outside(2, 1), 2e-9);
    EXPECT_EQ(run_stopping([] { qr::get_h_periodic_outside(2, 4); }).message,
              "Error get_h_periodic_outside: direction ill-defined.");
    EXPECT_EQ(run_stopping([] { qr::getquregionboundarypoints(0, false); }).message,
              "Error GetQuRegionBoundaryPoints: num_qc = 0.");
    // A cluster number that no node carries gives the inverted box.
    EXPECT_EQ(qr::getquregionboundarypoints(3, false), (std::array<int, 6>{6, 1, 1, 1, 1, 1}));
}

TEST(QuantumRegionSetup, PeriodicVolumeOverTheWholeAxis) {
    ASSERT_FALSE(build_clusters({{{0, 1, 3, 7}}, {}, {1, 1, 1}}).did_stop);
    const std::vector<std::string> per = {"per", "", ""};
    // x(n_1) - x(1) + h(n_1 - 1): the period closes with the cluster's own
    // last cell, as the box assembly and the K values close it (before, the
    // mean of the end spacings, 2.5 nm).
    EXPECT_DOUBLE_EQ(qr::getquclustervolume(1, false, "box-integration", per), 7e-9 + 4e-9);
}

TEST(QuantumRegionSetup, TwoDimensionalClusters) {
    // 4 x 3 cells; cluster 1 on the left 2 x 3 block; material 2 on cell
    // (2,2) only, so the corners of that cell are 'a' points.
    std::vector<int> materials(12, 1), clusters(12, 0);
    auto cell = [](int i, int j) { return static_cast<std::size_t>((i - 1) + 4 * (j - 1)); };
    materials[cell(2, 2)] = 2;
    for (int j = 1; j <= 3; ++j)
        for (int i = 1; i <= 2; ++i)
            clusters[cell(i, j)] = 1;
    const auto r = build_clusters({{even_planes(4), even_planes(3)}, materials, clusters});
    ASSERT_FALSE(r.did_stop) << r.out;
    EXPECT_EQ(g::dim_qrv(1), 3 * 4);
    // Node (2,2) is an 'a' point inside the cluster: four local addresses.
    ASSERT_EQ(g::punktartcv(g::pointinfom(2, 2, 1)), 'a');
    const int a = g::addressm(2, 2, 1);
    const int local = g::quantumreg_num_dblev(a);
    for (int c = 1; c <= 3; ++c)
        EXPECT_EQ(g::quantumreg_num_dblev(a + c), local + c);
    int extra = 0;
    for (int j = 1; j <= 4; ++j)
        for (int i = 1; i <= 3; ++i) {
            const int p = g::pointinfom(i, j, 1);
            if (p != 0) extra += g::punktartcv(p) == 'a' ? 3 : 1;
        }
    EXPECT_EQ(g::dim_qr_dblev(1) - g::dim_qrv(1), extra);
    EXPECT_TRUE(has_line(r.out, " quantum cluster area =          6.000000E+00 [nm^2]")) << r.out;

    // Octants inside the cluster.
    EXPECT_TRUE(sf::octant_in_qr(2, 2, 1, 4, 1));
    EXPECT_FALSE(sf::octant_in_qr(1, 2, 1, 1, 1)); // lower end of axis 1
    EXPECT_FALSE(sf::octant_in_qr(1, 2, 1, 3, 1));
    EXPECT_FALSE(sf::octant_in_qr(3, 2, 1, 2, 1)); // the cell to the right is outside
    EXPECT_EQ(run_stopping([] { sf::octant_in_qr(2, 2, 1, 5, 1); }).message,
              "Error octant_in_qr: oct has inconsistent number.");
    // On the cluster's right edge only octants 1 and 3 count.
    const double volumes[] = {1.0, 2.0, 3.0, 4.0}, values[] = {10.0, 20.0, 30.0, 40.0};
    EXPECT_DOUBLE_EQ(sf::averageparameterinquantumcluster(3, 2, 1, 1, volumes, values), (10.0 + 90.0) / 4.0);
    EXPECT_DOUBLE_EQ(sf::averageparameterinquantumcluster(2, 2, 1, 1, volumes, values), 30.0);
    std::array<int, 4> q{};
    sf::getquclusternumberofoctants(3, 2, 1, q);
    EXPECT_EQ(q, (std::array<int, 4>{1, 0, 1, 0}));
}

TEST(QuantumRegionSetup, Stops) {
    // Two 2D clusters that share a corner node (2,2).
    auto r = build_clusters({{even_planes(2), even_planes(2)}, {}, {1, 0, 0, 2}});
    EXPECT_TRUE(r.did_stop);
    EXPECT_TRUE(has_line(r.out,
                         " Error setup_quantumregion: For one point (i,j,k) there may be only one quantum "
                         "region specified."))
        << r.out;
    EXPECT_TRUE(has_line(r.out, "  octant =            1")) << r.out;
    EXPECT_TRUE(has_line(r.out, "  MAXVAL(materialV) =            2")) << r.out;

    // A cluster number above the number of clusters.
    install({{even_planes(3)}, {}, {1, 1, 1}});
    sq3::out::capture cap;
    sq3::generate_mesh_module::generate_mesh();
    sq3::define_geometry::iquantumregions = 0;
    EXPECT_EQ(run_stopping([] { qr::build_quantum_cluster_maps(); }).message,
              "Error setup_quantumregion: quantum_halvardV wrong.");

    // A cluster that has no node: all of cluster 2's cells left the clusters.
    install({{even_planes(3)}, {}, {1, 0, 0}});
    sq3::define_geometry::iquantumregions = 2;
    {
        sq3::out::capture quiet;
        sq3::generate_mesh_module::generate_mesh();
    }
    r = run_stopping([] { qr::build_quantum_cluster_maps(); });
    EXPECT_TRUE(r.did_stop);
    EXPECT_TRUE(has_line(r.out, " Error setup_quantumregion: More quantum clusters")) << r.out;
    EXPECT_TRUE(
        has_line(r.out, " Quantum cluster no.           2 => no. of physical grid points =           0"))
        << r.out;
}

TEST(QuantumLookUps, EmptyClusterExtent) {
    mesh({{even_planes(3)}});
    g::dim_qrv.allocate({1}, 0);
    g::inv_quantumreg_numm.allocate({1, 1, 1}, 0);
    EXPECT_EQ(sf::getquclusterminmaxgridpoints(1, 1), (std::array<int, 2>{INT_MAX, INT_MIN}));
}
