// Mesh generation: nodes and spacings from the cell centres, the summary it
// prints, its stops, and the interface multiple points with their addresses,
// materials and volumes.
#include "grid_fixture.hpp"

#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/gridpostprocessing.hpp"
#include "grid_and_geometry/multiple_points.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace grid_test;
namespace g = sq3::gitter;

namespace {

// Runs the mesh generation, which is expected to stop.
stopped mesh_stops(const material_grid& grid) {
    install(grid);
    const auto r = run_stopping([] { sq3::generate_mesh_module::generate_mesh(); });
    EXPECT_TRUE(r.did_stop);
    return r;
}

} // namespace

TEST(MeshGeneration, OneDimensionalSummaryAndNodes) {
    // Planes 0 1 2 4: cells centred at 0.5, 1.5 and 3.
    const std::string out = mesh({{{0, 1, 2, 4}}});
    EXPECT_TRUE(has_line(out, " device length along x direction:       4.000E+00 [nm]")) << out;
    EXPECT_TRUE(has_line(out, " Mesh finished.")) << out;
    EXPECT_TRUE(has_line(out, "  n_1         =               4")) << out;
    EXPECT_TRUE(has_line(out, " Material grid points:")) << out;
    EXPECT_TRUE(has_line(out, "  n_1_MatGrid =               3")) << out;
    EXPECT_TRUE(has_line(out, " total device length =       4.000E+00 [nm]")) << out;
    EXPECT_TRUE(has_line(out, " total device length =       4.000E+00 [nm]   (multiple grid points)")) << out;
    EXPECT_EQ(out.find("Warning"), std::string::npos) << out;

    ASSERT_EQ(g::n_1, 4);
    EXPECT_EQ(g::n_2, 1);
    EXPECT_EQ(g::n_3, 1);
    const double h[] = {1, 1, 2};
    const double x[] = {0, 1, 2, 4};
    for (int m = 1; m <= 3; ++m)
        EXPECT_DOUBLE_EQ(g::h_1v(m), h[m - 1] * 1e-9);
    for (int m = 1; m <= 4; ++m)
        EXPECT_NEAR(g::xgridv_nm(m), x[m - 1], 1e-12);
    EXPECT_DOUBLE_EQ(g::simulationlengthv[0], 4e-9);
    // Node 1 names cell 1 on both sides, the last node the last cell.
    EXPECT_EQ(g::adjoining_coordm(1, 1, 1, 1), 1);
    EXPECT_EQ(g::adjoining_coordm(2, 1, 1, 1), 1);
    EXPECT_EQ(g::adjoining_coordm(1, 2, 1, 1), 1);
    EXPECT_EQ(g::adjoining_coordm(2, 2, 1, 1), 2);
    EXPECT_EQ(g::adjoining_coordm(1, 4, 1, 1), 3);
    EXPECT_EQ(g::adjoining_coordm(2, 4, 1, 1), 3);
    EXPECT_DOUBLE_EQ(g::materialgridvolumev(3), 2e-9);
    EXPECT_EQ(g::lengvecv, 4);
    EXPECT_EQ(sq3::box_int_routines::exim(2, 1, 1), 1);
}

TEST(MeshGeneration, TwoAndThreeDimensionalSummaries) {
    std::string out = mesh({{even_planes(2), even_planes(3, 2.0)}});
    EXPECT_TRUE(has_line(out, " device length along y direction:       6.000E+00 [nm]")) << out;
    EXPECT_TRUE(has_line(out, "  n_1         * n_2         =         3 *         4 =              12"))
        << out;
    EXPECT_TRUE(has_line(out, "  n_1_MatGrid * n_2_MatGrid =         2 *         3 =               6"))
        << out;
    EXPECT_TRUE(has_line(out, " total device area =      12.000E+00 [nm^2]")) << out;

    out = mesh({{even_planes(2), even_planes(2), even_planes(4)}});
    EXPECT_TRUE(has_line(
        out,
        "  n_1         * n_2         * n_3         =         3 *         3 *         5 =              45"))
        << out;
    EXPECT_TRUE(has_line(out, " total device volume =      16.000E+00 [nm^3]")) << out;
    EXPECT_DOUBLE_EQ(g::simulationvolume, 16e-27);
    // Octant 6 lies above the node along axes 1 and 3, below along axis 2.
    const auto& exim = sq3::box_int_routines::exim;
    for (int j = 1; j <= 3; ++j)
        for (int c = 1; c <= 3; ++c)
            EXPECT_EQ(exim(6, j, c), j != c ? 0 : (j == 2 ? -1 : 1)) << j << c;
}

TEST(MeshGeneration, Stops) {
    struct stop_case {
        material_grid grid;
        const char* message;
    };
    const stop_case cases[] = {
        {{{{0, 1}}}, "Error: n_1 must be at least 3."},
        {{{even_planes(2), {0, 1}}}, "Error: n_2 must be at least 3."},
        {{{even_planes(2), even_planes(2), {0, 1}}}, "Error: n_3 must be at least 3."},
        // Cells centred at 0.5 and 0.6 cannot be a chain of cells from 0.
        {{{{0, 1, 0.2}}}, "Error generate_mesh: Negative grid spacing h_1V."},
        {{{even_planes(2), {0, 1, 0.2}}}, "Error generate_mesh: Negative grid spacing h_2V."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mesh_stops(c.grid).message, c.message);

    // Material 2 occurs nowhere although material 3 does.
    const auto [stopped, out, message] = mesh_stops({{even_planes(3)}, {1, 3, 3}});
    EXPECT_EQ(message, "");
    EXPECT_TRUE(has_line(out, " no. of materials present in device:     3")) << out;
    EXPECT_TRUE(has_line(out, "                    material number:     2")) << out;
    EXPECT_TRUE(has_line(out, " Error generate_mesh: material_gridV has wrong numbering.")) << out;
    EXPECT_TRUE(has_line(out, " And then you try to assign a material to this undefined number.")) << out;
    EXPECT_EQ(out.find("Mesh finished"), std::string::npos);
}

TEST(MultiplePoints, OneDimensionalInterface) {
    // Material 1 on cells 1-3, material 2 on cells 4-6, spacings 1 1 1 2 2 2.
    const std::string out = mesh({{{0, 1, 2, 3, 5, 7, 9}}, {1, 1, 1, 2, 2, 2}});
    EXPECT_TRUE(has_line(out, "  no interface:          6 ==>          6")) << out;
    EXPECT_TRUE(has_line(out, "   | interface:          1 ==>          2")) << out;
    EXPECT_TRUE(has_line(out, "   + interface:          0 ==>          0")) << out;
    EXPECT_TRUE(has_line(out, "                               -----------")) << out;
    EXPECT_TRUE(has_line(
        out, "                           lengvecV (including multiple grid points) =               8"))
        << out;
    ASSERT_EQ(g::lengvecv, 8);
    EXPECT_EQ(g::num_mult_points, 1);
    EXPECT_EQ(g::pointinfom(4, 1, 1), 1);
    EXPECT_EQ(g::addressm(4, 1, 1), 4);
    EXPECT_EQ(g::addressm(5, 1, 1), 6);
    EXPECT_EQ(g::mat_numberv(4), 1);
    EXPECT_EQ(g::mat_numberv(5), 2);
    EXPECT_EQ(g::materialgridpointv(4), 3);
    EXPECT_EQ(g::materialgridpointv(5), 4);
    EXPECT_DOUBLE_EQ(g::multiplepointsgridvolumev(4), 0.5e-9);
    EXPECT_DOUBLE_EQ(g::multiplepointsgridvolumev(5), 1e-9);
    EXPECT_EQ(g::phys_gridm(4, 1), 4);
    EXPECT_EQ(g::phys_gridm(5, 1), 4);
    EXPECT_EQ(g::phys_gridm(6, 1), 5);
    // One coordinate per address, the copies 0.001 nm either side of node 4.
    const double xm[] = {0, 1, 2, 2.999, 3.001, 5, 7, 9};
    for (int a = 1; a <= 8; ++a)
        EXPECT_NEAR(g::xmultigridv_nm(a), xm[a - 1], 1e-12) << a;
}

TEST(MultiplePoints, TwoDimensionalKinds) {
    // 3 x 3 cells: material 1 on the left column, 2 in the middle and right
    // columns of the two lower rows, 3 on the upper right cell.
    //   row 3: 1 2 3
    //   row 2: 1 2 2
    //   row 1: 1 2 2
    const std::string out = mesh({{even_planes(3), even_planes(3)}, {1, 2, 2, 1, 2, 2, 1, 2, 3}});
    EXPECT_EQ(g::punktartcv(g::pointinfom(2, 2, 1)), '|'); // vertical interface, inside
    EXPECT_EQ(g::punktartcv(g::pointinfom(2, 1, 1)), '|'); // where it meets the lower edge
    EXPECT_EQ(g::punktartcv(g::pointinfom(3, 3, 1)), 'a'); // where material 3 meets 2 (two materials)
    EXPECT_EQ(g::punktartcv(g::pointinfom(4, 3, 1)), '-'); // horizontal interface on the right edge
    EXPECT_EQ(g::punktartcv(g::pointinfom(2, 4, 1)), '|'); // vertical interface on the upper edge
    EXPECT_EQ(g::punktartcv(g::pointinfom(3, 4, 1)), '|'); // between materials 2 and 3 there
    EXPECT_EQ(g::pointinfom(1, 1, 1), 0);                  // corner nodes are always ordinary
    EXPECT_EQ(g::pointinfom(4, 4, 1), 0);
    EXPECT_TRUE(has_line(out, "   | interface:          5 ==>         10")) << out;
    EXPECT_TRUE(has_line(out, "   - interface:          1 ==>          2")) << out;
    EXPECT_TRUE(has_line(out, "   + interface:          1 ==>          4")) << out;
    EXPECT_TRUE(has_line(out, "  no interface:          9 ==>          9")) << out;
    EXPECT_EQ(g::lengvecv, 25);
    // The 'a' point's four copies carry the materials of its octants.
    const int a = g::addressm(3, 3, 1);
    EXPECT_EQ(g::mat_numberv(a), 2);
    EXPECT_EQ(g::mat_numberv(a + 3), 3);
    // The address volumes add up to the node boxes and to the device.
    double total = 0;
    for (double v : g::multiplepointsgridvolumev)
        total += v;
    EXPECT_NEAR(total, 9e-18, 1e-30);
    EXPECT_DOUBLE_EQ(g::multiplepointsgridvolumev(a), 0.25e-18);
    // The edge copies of the '|' point at (2,1) share the half box of the edge.
    EXPECT_DOUBLE_EQ(g::multiplepointsgridvolumev(g::addressm(2, 1, 1)), 0.25e-18);
    EXPECT_EQ(out.find("Warning"), std::string::npos) << out;
    EXPECT_EQ(out.find("Check MultiplePointsGridVolumeV"), std::string::npos) << out;
}

TEST(MultiplePoints, ThreeDimensionalInclusionAndSurface) {
    // 4 x 4 x 4 cells of material 1 with a 2 x 2 x 2 inclusion of material 2
    // in cells 2-3 along every axis, and a second one in the corner cell
    // (4,4,4) at the domain surface.
    std::vector<int> m(64, 1);
    auto cell = [](int i, int j, int k) {
        return static_cast<std::size_t>((i - 1) + 4 * (j - 1) + 16 * (k - 1));
    };
    for (int k = 2; k <= 3; ++k)
        for (int j = 2; j <= 3; ++j)
            for (int i = 2; i <= 3; ++i)
                m[cell(i, j, k)] = 2;
    m[cell(4, 4, 4)] = 2;
    const std::string out = mesh({{even_planes(4), even_planes(4), even_planes(4)}, m});
    // A corner of the inclusion: 8 addresses; a face: '|'-like two copies.
    EXPECT_EQ(g::punktartcv(g::pointinfom(2, 2, 2)), 'a');
    EXPECT_EQ(g::addressm(3, 2, 2) - g::addressm(2, 2, 2), 8);
    EXPECT_EQ(g::punktartcv(g::pointinfom(2, 3, 3)), '|');
    EXPECT_EQ(g::punktartcv(g::pointinfom(3, 2, 3)), '-');
    EXPECT_EQ(g::punktartcv(g::pointinfom(3, 3, 2)), '/');
    // The corner cell's inner corner (4,4,4) lies inside the domain; its edge
    // node (5,4,4) is on the surface: an 'a' point whose outside copies have
    // no volume, listed, and the run goes on.
    EXPECT_EQ(g::punktartcv(g::pointinfom(4, 4, 4)), 'a');
    EXPECT_EQ(g::punktartcv(g::pointinfom(5, 4, 4)), 'a');
    EXPECT_TRUE(
        has_line(out, " Info GenerateMultiplePoints: At least one multiple grid point has no volume,"))
        << out;
    const int adr = g::addressm(5, 4, 4) + 1; // octant 2 lies outside along axis 1
    EXPECT_EQ(g::multiplepointsgridvolumev(adr), 0.0);
    EXPECT_TRUE(has_line(
        out, sq3::out::sformat("(A,I6,I6,I6,A,I10,A)", {" (i,j,k) = (", 5, 4, 4, "), adr = ", adr,
                                                        ", is_boundary_point = T,  kind of interface = a"})))
        << out;
    double total = 0;
    for (double v : g::multiplepointsgridvolumev)
        total += v;
    EXPECT_NEAR(total, 64e-27, 1e-38);
    EXPECT_TRUE(has_line(out, " total device volume =      64.000E+00 [nm^3] (multiple grid points)")) << out;
    EXPECT_EQ(out.find("Warning"), std::string::npos) << out;
}

TEST(MultiplePoints, OneMaterialHasNoMultiplePoints) {
    const std::string out = mesh({{even_planes(3), even_planes(2), even_planes(2)}});
    EXPECT_EQ(g::num_mult_points, 0);
    EXPECT_EQ(g::lengvecv, 4 * 3 * 3);
    EXPECT_TRUE(has_line(out, "   / interface:          0 ==>          0")) << out;
    EXPECT_TRUE(has_line(out, "   + interface:          0 ==>          0")) << out;
    for (int a = 1; a <= g::lengvecv; ++a)
        EXPECT_EQ(g::poissonclusterpointsv(a), 0);
    EXPECT_FALSE(g::poissonclusterpointsl);
}

TEST(GridStore, SmallLookUpsAndRelease) {
    mesh({{{0, 1, 3, 7}}}); // spacings 1, 2, 4
    namespace gpp = sq3::gridpostprocessing;
    EXPECT_DOUBLE_EQ(gpp::getextragridspacingperiodic(1), 2.5e-9);
    const auto first = gpp::get_hv(1, 1, 1);
    EXPECT_DOUBLE_EQ(first[0], 10.0);
    EXPECT_DOUBLE_EQ(first[1], 10.0);
    EXPECT_EQ(first[2], 0.0);
    const auto last = gpp::get_hv(4, 1, 1);
    EXPECT_DOUBLE_EQ(last[0], 40.0);
    EXPECT_DOUBLE_EQ(last[1], 40.0);
    double v[2];
    gpp::getphysicalgridvolumes(v, 1, 1, 1);
    EXPECT_EQ(v[0], 0.0);
    EXPECT_DOUBLE_EQ(v[1], 0.5e-9);
    EXPECT_DOUBLE_EQ(gpp::getphysicalgridvolume(3, 1, 1), 3e-9);
    EXPECT_DOUBLE_EQ(gpp::getdevicelength()[0], 7e-9);
    EXPECT_EQ(run_stopping([] { gpp::get_hv(5, 1, 1); }).message, "Error get_hV: Indices out of range.");
    // An axis the domain does not have has no spacing to close.
    EXPECT_EQ(run_stopping([] { gpp::getextragridspacingperiodic(2); }).out,
              " Error GetExtraGridSpacingPeriodic: direction ill-defined. direction =            2\n");
    gpp::deallocategrid();
    EXPECT_FALSE(g::addressm.allocated());
    EXPECT_FALSE(g::xmultigridv_nm.allocated());
    EXPECT_EQ(run_stopping([] { gpp::deallocategrid(); }).message,
              "Error deallocategrid: pointinfoM is not allocated.");
}

TEST(GridStore, TwoDimensionalCornerVolumes) {
    mesh({{even_planes(2), even_planes(2, 2.0)}});
    double v[4];
    sq3::gridpostprocessing::getphysicalgridvolumes(v, 1, 1, 1);
    EXPECT_EQ(v[0], 0.0);
    EXPECT_EQ(v[1], 0.0);
    EXPECT_EQ(v[2], 0.0);
    EXPECT_DOUBLE_EQ(v[3], 0.5e-18);
}

TEST(MultiplePoints, VolumeConsistencyCheck) {
    // 49^3 cells of 1 nm with an inclusion: the address volumes add up to
    // the device volume within rounding, so no warning, although both totals
    // miss 117649 nm^3 by more than 1e-12 nm^3.
    const std::vector<double> planes = even_planes(49);
    std::vector<int> m(49 * 49 * 49, 1);
    for (int k = 16; k < 32; ++k)
        for (int j = 16; j < 32; ++j)
            for (int i = 16; i < 32; ++i)
                m[static_cast<std::size_t>(i + 49 * (j + 49 * k))] = 2;
    std::string out = mesh({{planes, planes, planes}, m});
    EXPECT_EQ(out.find("Warning"), std::string::npos) << out;

    // A total that really differs is reported, and the run goes on.
    for (auto* a : {&g::pointinfom, &g::addressm})
        a->deallocate();
    g::coord_mult_pointsm.deallocate();
    g::phys_gridm.deallocate();
    g::punktartcv.deallocate();
    g::multiplepointsgridvolumev.deallocate();
    g::mat_numberv.deallocate();
    g::materialgridpointv.deallocate();
    const double volume = g::simulationvolume / 1e-27;
    sq3::out::capture cap;
    sq3::multiple_points::generate_multiple_points(volume + 0.5);
    EXPECT_TRUE(has_line(cap.str(), " Warning generate_multiple_points: Total volume is inconsistent."))
        << cap.str();
}
