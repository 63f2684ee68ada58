// Box-integration geometry: octant volumes and faces, periodicity of a
// quantum cluster, the cells around a node and the spacings with periodic
// closure; and the stencils of the operator terms.
#include "grid_fixture.hpp"

#include "discretization/box_int_routines.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/quantumregionsetup.hpp"

#include <gtest/gtest.h>

#include <complex>

using namespace grid_test;
namespace bi = sq3::box_int_routines;
using bi::int3;
using complex = std::complex<double>;

namespace {

// A mesh whose quantum cluster 1 covers the given material points.
void mesh_with_cluster(const material_grid& grid) {
    mesh(grid);
    sq3::out::capture cap;
    sq3::quantumregionsetup::build_quantum_cluster_maps();
}

std::vector<int> cluster_on(int points, int first, int last) {
    std::vector<int> q(static_cast<std::size_t>(points), 0);
    for (int p = first; p <= last; ++p)
        q[static_cast<std::size_t>(p - 1)] = 1;
    return q;
}

} // namespace

TEST(BoxGeometry, OctantVolumesAndFaces) {
    const bi::axis_spacings h = {2.0, 4.0, 8.0};
    EXPECT_EQ(bi::getvolumeelement(1, h), 1.0);
    EXPECT_EQ(bi::getvolumeelement(2, h), 2.0);
    EXPECT_EQ(bi::getvolumeelement(3, h), 8.0);
    EXPECT_EQ(bi::getsurfaceelement(2, 1, h), 2.0);
    EXPECT_EQ(bi::getsurfaceelement(2, 2, h), 1.0);
    EXPECT_EQ(bi::getsurfaceelement(3, 3, h), 2.0);
    for (int j = 1; j <= 3; ++j)
        EXPECT_EQ(bi::getsurfaceelement(1, j, h), 1.0);
    EXPECT_EQ(run_stopping([&] { bi::getvolumeelement(4, h); }).message,
              "Error GetVolumeElement: dim ill-defined.");
    EXPECT_EQ(run_stopping([&] { bi::getsurfaceelement(0, 1, h); }).message,
              "Error GetSurfaceElement: dim ill-defined.");
}

TEST(Periodicity, PeriodOfAQuantumCluster) {
    mesh_with_cluster({{even_planes(30)}, {}, cluster_on(30, 5, 19)}); // nodes 5 .. 20
    int3 min{}, max{}, neumann{}, periodic{};
    sq3::out::capture cap;
    bi::getperiodiclength(1, {"per", "dir", "dir"}, true, min, max, neumann, periodic);
    const std::size_t printed = cap.str().size();
    EXPECT_EQ(cap.str(),
              " Quantum cluster  1 is periodic along the direction 1. Length of the period is equal to     "
              " 16 grid points.\n");
    EXPECT_EQ(min[0], 5);
    EXPECT_EQ(max[0], 20);
    EXPECT_EQ(periodic, (int3{1, 0, 0}));
    bi::setperiodiclength_global(1, {"neu", "", ""}, true);
    bi::getperiodiclength_global(min, max, neumann, periodic);
    EXPECT_EQ(neumann, (int3{1, 0, 0}));
    EXPECT_EQ(periodic, (int3{0, 0, 0}));
    for (const char* kind : {"Per", "pe ", "per "}) {
        bi::getperiodiclength(1, {kind, "", ""}, true, min, max, neumann, periodic);
        EXPECT_EQ(periodic[0], 0) << kind;
    }
    bi::getperiodiclength(1, {"per", "", ""}, false, min, max, neumann, periodic);
    EXPECT_EQ(cap.str().size(), printed); // nothing more printed
}

TEST(Periodicity, CellsAroundANode) {
    // 2D, 6 x 10 cells: nodes 1..7 along x, 1..11 along y.
    mesh({{even_planes(6), even_planes(10)}});
    const int n1 = 7, n2 = 11;
    auto cell = [](int x, int y) { return x + 6 * (y - 1); };
    std::array<int, 4> m{};
    struct cell_case {
        int i, j;
        int3 periodic, neumann, min, max;
        bool domain_limits;
        std::array<int, 4> cells;
    };
    const cell_case cases[] = {
        // Periodic x over the whole axis: node 1 closes with the last cell, node n_1 too.
        {1,
         5,
         {1, 0, 0},
         {0, 0, 0},
         {1, 1, 1},
         {n1, n2, 1},
         false,
         {cell(6, 4), cell(1, 4), cell(6, 5), cell(1, 5)}},
        {n1,
         5,
         {1, 0, 0},
         {0, 0, 0},
         {1, 1, 1},
         {n1, n2, 1},
         false,
         {cell(6, 4), cell(6, 4), cell(6, 5), cell(6, 5)}},
        // Neumann y over nodes 3..9: the cells beyond the cluster are excluded.
        {3, 3, {0, 0, 0}, {0, 1, 0}, {1, 3, 1}, {n1, 9, 1}, false, {0, 0, cell(2, 3), cell(3, 3)}},
        {3, 9, {0, 0, 0}, {0, 1, 0}, {1, 3, 1}, {n1, 9, 1}, false, {cell(2, 8), cell(3, 8), 0, 0}},
        // Domain limits: the lower cells at node 1 are excluded along every axis whose min is 1.
        {1, 1, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, {n1, n2, 1}, true, {0, 0, 0, cell(1, 1)}},
        // Cells outside the domain are no neighbours, even with domain_limits false:
        // below index 1 (which would have wrapped to the row before) ...
        {1, 5, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, {n1, n2, 1}, false, {0, cell(1, 4), 0, cell(1, 5)}},
        // ... and above the last cell (which would have wrapped to the next row).
        {n1, 5, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, {n1, n2, 1}, false, {cell(6, 4), 0, cell(6, 5), 0}},
        {4,
         5,
         {0, 0, 0},
         {0, 0, 0},
         {1, 1, 1},
         {n1, n2, 1},
         false,
         {cell(3, 4), cell(4, 4), cell(3, 5), cell(4, 5)}},
    };
    for (const auto& c : cases) {
        bi::adjoining_mat_points(c.i, c.j, 1, c.periodic, c.neumann, c.min, c.max, c.domain_limits, m);
        EXPECT_EQ(m, c.cells) << c.i << "," << c.j;
    }

    // 1D: periodic over all nodes; the plain ends give no cell outside the domain.
    mesh({{even_planes(8)}});
    std::array<int, 2> m1{};
    const int3 all = {1, 1, 1}, last = {9, 1, 1}, none = {0, 0, 0}, per = {1, 0, 0};
    bi::adjoining_mat_points(1, 1, 1, per, none, all, last, false, m1);
    EXPECT_EQ(m1, (std::array<int, 2>{8, 1}));
    bi::adjoining_mat_points(9, 1, 1, per, none, all, last, false, m1);
    EXPECT_EQ(m1, (std::array<int, 2>{8, 8}));
    bi::adjoining_mat_points(1, 1, 1, none, none, all, last, false, m1);
    EXPECT_EQ(m1, (std::array<int, 2>{0, 1}));
    bi::adjoining_mat_points(9, 1, 1, none, none, all, last, false, m1);
    EXPECT_EQ(m1, (std::array<int, 2>{8, 0}));
}

TEST(Periodicity, SpacingsAroundANode) {
    // Spacings 1, 2, ..., 12 nm (internal unit: times 1e-9, so times 10 in Angstrom).
    std::vector<double> planes = {0};
    for (int m = 1; m <= 12; ++m)
        planes.push_back(planes.back() + m);
    mesh({{planes}});
    const int3 none = {0, 0, 0}, per = {1, 0, 0}, neu = {1, 0, 0};
    struct spacing_case {
        int i;
        int3 periodic, neumann, min, max;
        double lower, upper; // nm
    };
    const spacing_case cases[] = {
        // A periodic cluster inside a longer axis closes with its own last
        // cell (9 nm), not the one beyond it (10 nm).
        {4, per, none, {4, 1, 1}, {10, 1, 1}, 9, 4},
        {10, per, none, {4, 1, 1}, {10, 1, 1}, 9, 9},
        {1, per, none, {1, 1, 1}, {13, 1, 1}, 12, 1}, // whole axis: both ends use the last spacing
        {13, per, none, {1, 1, 1}, {13, 1, 1}, 12, 12},
        {4, none, neu, {4, 1, 1}, {10, 1, 1}, 0, 4}, // Neumann sides are empty
        {10, none, neu, {4, 1, 1}, {10, 1, 1}, 9, 0},
        {1, none, none, {1, 1, 1}, {13, 1, 1}, 1, 1}, // plain node 1: the first spacing twice
        {6, none, none, {1, 1, 1}, {13, 1, 1}, 5, 6},
    };
    for (const auto& c : cases) {
        const auto hv = bi::get_hv_periodic(c.i, 1, 1, c.periodic, c.neumann, c.min, c.max);
        EXPECT_NEAR(hv[0][0], 10 * c.lower, 1e-12) << c.i;
        EXPECT_NEAR(hv[1][0], 10 * c.upper, 1e-12) << c.i;
        EXPECT_EQ(hv[0][1], 0.0);
    }
    EXPECT_EQ(run_stopping([&] { bi::get_hv_periodic(1, 2, 1, none, none, none, none); }).message,
              "Error get_hV_periodic: Indices out of range.");
}

namespace {

// Box-integration geometry needs the octant normals and a dimension.
void geometry(int dim) {
    install({std::vector<std::vector<double>>(static_cast<std::size_t>(dim), even_planes(2))});
    bi::init_normal_vectors();
}

bi::octant_spacings all_spacings(double h) {
    bi::octant_spacings hxi;
    for (auto& row : hxi)
        row = {h, h, h};
    return hxi;
}

} // namespace

TEST(Stencils, SecondOrder) {
    geometry(1);
    bi::octant_tensors<double> m{};
    m[0][0][0] = m[1][0][0] = 1.0;
    bi::stencil_r s;
    bi::discretize_2nd_order_23d_r(s, m, all_spacings(2.0));
    EXPECT_DOUBLE_EQ(s(-1, 0, 0), 0.5);
    EXPECT_DOUBLE_EQ(s(0, 0, 0), -1.0);
    EXPECT_DOUBLE_EQ(s(1, 0, 0), 0.5);

    // 2D, octant 4 only, the mixed term with face axis 1 and derivative axis 2.
    geometry(2);
    bi::octant_tensors<complex> mc{};
    mc[3][0][1] = 1.0;
    bi::stencil_c sc;
    bi::discretize_2nd_order_23d_c(sc, mc, all_spacings(2.0));
    EXPECT_DOUBLE_EQ(sc(0, 1, 0).real(), 0.25);
    EXPECT_DOUBLE_EQ(sc(0, 0, 0).real(), -0.25);
    EXPECT_DOUBLE_EQ(sc(1, 1, 0).real(), 0.25);
    EXPECT_DOUBLE_EQ(sc(1, 0, 0).real(), -0.25);
    double sum = 0;
    for (const auto& v : sc.v)
        sum += std::abs(v);
    EXPECT_DOUBLE_EQ(sum, 1.0);

    // A negligible coefficient adds nothing; a zero spacing along the
    // derivative axis with a face left stops.
    mc[3][0][1] = 1e-15;
    bi::discretize_2nd_order_23d_c(sc, mc, all_spacings(2.0));
    for (const auto& v : sc.v)
        EXPECT_EQ(v, complex(0.0));
    mc[3][0][1] = 0.0;
    mc[3][0][0] = 1.0;
    auto hxi = all_spacings(2.0);
    hxi[3][0] = 0.0;
    const auto r = run_stopping([&] { bi::discretize_2nd_order_23d_c(sc, mc, hxi); });
    EXPECT_TRUE(r.did_stop);
    EXPECT_TRUE(has_line(r.out, " Error discretize_2nd_order_23D_c: hxi too small.")) << r.out;
    EXPECT_TRUE(has_line(r.out, " hxi:")) << r.out;
}

TEST(Stencils, FirstAndZeroOrder) {
    geometry(1);
    bi::octant_vectors<complex> c{};
    c[0][0] = c[1][0] = 2.0;
    bi::stencil_c s;
    for (const char* side : {"left", "right", "left "}) {
        bi::discretize_1st_order(s, c, all_spacings(2.0), side);
        EXPECT_DOUBLE_EQ(s(1, 0, 0).real(), 1.0) << side;
        EXPECT_DOUBLE_EQ(s(-1, 0, 0).real(), -1.0) << side;
        EXPECT_DOUBLE_EQ(std::abs(s(0, 0, 0)), 0.0) << side;
    }
    for (const char* side : {"Left", "leftright", ""}) {
        const auto r = run_stopping([&] { bi::discretize_1st_order(s, c, all_spacings(2.0), side); });
        EXPECT_EQ(r.out, std::string(" Left_or_RightC = ") + side +
                             "\n Error discretize_1st_order: Left_or_RightC ill-defined.\n");
    }
    // Thresholds: 1e-15 counts in the zero-order stencil and the plain first
    // order, not in discretize_1st_order.
    c[0][0] = c[1][0] = 1e-15;
    bi::discretize_1st_order(s, c, all_spacings(2.0), "right");
    EXPECT_EQ(s(1, 0, 0), complex(0.0));
    bi::discretize_1st_order_23d(s, c, all_spacings(2.0));
    EXPECT_DOUBLE_EQ(s(1, 0, 0).real(), 1e-15);
    bi::octant_scalars<double> c0{};
    c0[0] = c0[1] = 1e-15;
    bi::stencil_r sr;
    bi::discretize_zero_order_23d_r(sr, c0, all_spacings(2.0));
    EXPECT_DOUBLE_EQ(sr(0, 0, 0), 2e-15);

    bi::octant_vectors<double> cr{};
    cr[0][0] = cr[1][0] = 3.0;
    bi::discretize_1st_order_right_int(sr, cr, all_spacings(2.0), {false, true});
    EXPECT_DOUBLE_EQ(sr(1, 0, 0), 1.5);
    EXPECT_DOUBLE_EQ(sr(0, 0, 0), -1.5);
    EXPECT_DOUBLE_EQ(sr(-1, 0, 0), 0.0);
    c0 = {4.0, 6.0};
    EXPECT_DOUBLE_EQ(bi::discretize_zero_order_int(c0, all_spacings(2.0), {true, false}), 4.0);
    // Outward flux of a constant vector through a closed box is zero; of an
    // outward-pointing one it is twice its size.
    EXPECT_DOUBLE_EQ(bi::discretize_zero_order_diff(cr, all_spacings(2.0)), 0.0);
    cr[0][0] = -3.0;
    EXPECT_DOUBLE_EQ(bi::discretize_zero_order_diff(cr, all_spacings(2.0)), 6.0);
}

TEST(Stencils, WholeElement) {
    geometry(3);
    bi::octant_tensors<complex> a2{};
    bi::octant_vectors<complex> a1l{}, a1r{};
    bi::octant_scalars<complex> a0;
    a0.fill(1.0);
    bi::stencil_c s;
    bi::discretize_element(s, a2, a1l, a1r, a0, {0.0, 0.0, 0.0}, {2.0, 2.0}, {2.0, 2.0}, {2.0, 2.0});
    EXPECT_DOUBLE_EQ(s(0, 0, 0).real(), 8.0);
    for (std::size_t n = 0; n < 27; ++n)
        if (n != 13) {
            EXPECT_EQ(s.v[n], complex(0.0)) << n;
        }

    // The quadratic part enters with k + p: k adds k A2 k per octant volume to
    // the centre and the cross terms 2 k p to the neighbours, so that a plane
    // wave exp(i q x) sees (k + q)^2 (here 6 sin(q h) / box = 2 k q for small q).
    geometry(1);
    a2 = {};
    a2[0][0][0] = a2[1][0][0] = 1.0;
    a0 = {};
    bi::discretize_element(s, a2, a1l, a1r, a0, {0.0, 0.0, 0.0}, {2.0, 2.0}, {0, 0}, {0, 0});
    EXPECT_DOUBLE_EQ(s(-1, 0, 0).real(), -0.5);
    EXPECT_DOUBLE_EQ(s(0, 0, 0).real(), 1.0);
    bi::discretize_element(s, a2, a1l, a1r, a0, {3.0, 0.0, 0.0}, {2.0, 2.0}, {0, 0}, {0, 0});
    EXPECT_DOUBLE_EQ(s(0, 0, 0).real(), 1.0 + 9.0 * 2.0);
    EXPECT_EQ(s(0, 0, 0).imag(), 0.0);
    EXPECT_EQ(s(-1, 0, 0), complex(-0.5, 3.0));
    EXPECT_EQ(s(1, 0, 0), complex(-0.5, -3.0));
    // Entries below 1e-10 come out as exactly 0.
    a2 = {};
    a0 = {};
    a0[0] = 5e-11;
    bi::discretize_element(s, a2, a1l, a1r, a0, {0.0, 0.0, 0.0}, {2.0, 2.0}, {0, 0}, {0, 0});
    EXPECT_EQ(s(0, 0, 0), complex(0.0));
}
