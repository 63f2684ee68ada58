// The discretized current equation of a 1D device against rows worked out
// from the face conductivities, the contact rows made fixed, the scaling of
// a system and the release of the matrices.
#include "common/system_specific_module.hpp"
#include "control_routines/control_numeric.hpp"
#include "current_block/recombination_models/recombination.hpp"
#include "current_block/setup_current/current_setup1d.hpp"
#include "current_block/setup_current/deallocate_current.hpp"
#include "current_block/setup_current/scale_current.hpp"
#include "current_block/setup_current/set_dirichlet_current.hpp"
#include "current_poisson/current_poisson_coupled/setup/coupled_current_blocks.hpp"

#include "../grid_and_geometry/grid_fixture.hpp"
#include "current_device_fixture.hpp"
#include "sq3_test_helpers.hpp"

#include <cmath>
#include <functional>

using current_test::CurrentDevice;
using sq3::at1;
using test_support::has_line;
using test_support::run_captured;
namespace c = sq3::current;
namespace g = sq3::gitter;
namespace dc = sq3::mod_deallocate_current;
namespace sd = sq3::mod_set_dirichlet_current;

namespace {

constexpr double h = 5e-9; // cell length (m)
constexpr double mu_n = 1400e-4, mu_p = 450e-4;

transport_test::material_entry with_srh(const std::string& name) {
    transport_test::material_entry m(name, "Si");
    m.srh = transport_test::named_values{};
    return m;
}

// Element e of the store as (row, column, value).
struct element {
    int row, column;
    double value;
};
element at(int e) {
    return {c::matrixindicesm(e, 1), c::matrixindicesm(e, 2), c::matrixwertev(e)};
}

class CurrentMatrix : public CurrentDevice {
  protected:
    void assemble(const char* carrier) {
        const auto r = run_captured([carrier] { sq3::current_setup1d::currentmatrix1d(carrier); });
        ASSERT_FALSE(r.stopped()) << r.out;
    }
};

} // namespace

TEST_F(CurrentMatrix, RowsOfAUniformDevice) {
    device({6});
    current_fields();
    contacts({}, {});
    for (const char* carrier : {"el", "hl"}) {
        const double sigma = density(1, carrier) * (std::string(carrier) == "el" ? mu_n : mu_p);
        assemble(carrier);
        ASSERT_EQ(c::nummaelemente, 6);
        for (int e = 1; e <= 6; ++e) {
            const element x = at(e);
            EXPECT_EQ(x.row, e);
            EXPECT_EQ(x.column, e + 1);
            EXPECT_NEAR(x.value, -sigma / h, 1e-12 * sigma / h);
            EXPECT_EQ(c::matrixposv(e), e);
        }
        EXPECT_EQ(c::matrixposv(7), 7);
        for (int a = 1; a <= 7; ++a) {
            const double d = a == 1 || a == 7 ? sigma / h : 2 * sigma / h;
            EXPECT_NEAR(c::diagv(a), d, 1e-12 * d) << carrier << a;
            EXPECT_EQ(c::bv(a), 0.0) << "no recombination, no boundary current";
        }
        // An assembly onto the store of an earlier one is refused.
        const auto twice = run_captured([carrier] { sq3::current_setup1d::currentmatrix1d(carrier); });
        EXPECT_EQ(twice.status, 1);
        EXPECT_TRUE(
            test_support::contains(twice.out, "Error currentmatrix: The current matrix is still allocated."));
        dc::deallocate_current();
    }

    // Two nodes (the mesh makes at least three, so the grid is cut back to
    // the first cell): the two end rows and one element (1, 2).
    device({2});
    current_fields();
    contacts({}, {});
    g::n_1 = 2;
    g::n_1_matgrid = 1;
    g::lengvecv = 2;
    sq3::define_geometry::n_material_points = 1;
    assemble("el");
    ASSERT_EQ(c::nummaelemente, 1);
    const double sigma = density(1, "el") * mu_n;
    EXPECT_EQ(at(1).row, 1);
    EXPECT_EQ(at(1).column, 2);
    EXPECT_NEAR(at(1).value, -sigma / h, 1e-12 * sigma / h);
    EXPECT_NEAR(c::diagv(1), sigma / h, 1e-12 * sigma / h);
    EXPECT_NEAR(c::diagv(2), sigma / h, 1e-12 * sigma / h);
    EXPECT_EQ(c::matrixposv(2), 2);
}

TEST_F(CurrentMatrix, InterfaceContactAndRecombinationRows) {
    // Cells 1-2 of material 1, 3-5 of material 2 (so node 3 has addresses 3
    // and 4); electrons and holes out of equilibrium recombine (SRH).
    device({5}, 1.3225, 0.4, {1, 1, 2, 2, 2});
    model("mobility-model-constant", {with_srh("Si"), with_srh("Material2")});
    current_fields();
    ASSERT_EQ(g::lengvecv, 7);
    const auto sig = [](int i, int oct) {
        return sq3::current_functions1d::differential(i, 1, 1, oct, "el", "matrix") / h;
    };
    const auto rec = [](int i) { return sq3::mod_recombination::getintegratedrecombination(i, 1, 1); };
    ASSERT_GT(std::abs(rec(3)), 0.0);

    // Contacts on cells 1 and 5.
    contacts({{1}, {5}}, {0.1, 0.0});
    assemble("el");
    const double rt2 = sig(2, 2), l3 = sig(3, 1), rt3 = sig(3, 2), l4 = sig(4, 1), rt4 = sig(4, 2),
                 l5 = sig(5, 1);
    const struct {
        int adr;
        double diag, rhs;
    } rows[] = {
        {2, rt2, -rec(2)},          // left cell in a contact: only the right face
        {3, l3 + 2 * rt3, -rec(3)}, // interface node, both cells free
        {4, rt3, 0.0},              // its second copy, tied to the first
        {5, l4 + rt4, -rec(4)},     // next to the interface
        {6, l5, -rec(5)},           // right cell in a contact
    };
    for (const auto& r : rows) {
        EXPECT_NEAR(c::diagv(r.adr), r.diag, 1e-12 * std::abs(r.diag)) << r.adr;
        EXPECT_NEAR(c::bv(r.adr), r.rhs, 1e-12 * std::abs(r.rhs) + 1e-300) << r.adr;
    }
    const element want[] = {{1, 2, -sig(2, 1)}, {2, 3, -rt2}, {3, 4, -rt3},
                            {3, 5, -rt3},       {5, 6, -rt4}, {6, 7, 0.0}};
    ASSERT_EQ(c::nummaelemente, 6);
    for (int e = 1; e <= 6; ++e) {
        const element x = at(e), w = want[e - 1];
        EXPECT_EQ(x.row, w.row) << e;
        EXPECT_EQ(x.column, w.column) << e;
        EXPECT_NEAR(x.value, w.value, 1e-12 * std::abs(w.value)) << e;
    }
    EXPECT_EQ(c::matrixposv(3), 3);
    EXPECT_EQ(c::matrixposv(4), 5);
    EXPECT_EQ(c::matrixposv(5), 5);

    // The contact nodes become fixed rows of diagonal 10 and right-hand side
    // ten times the contact's level (0 - 0.1 V at nodes 1 and 2, 0 at 5 and 6),
    // their couplings moved to the right-hand sides of the rows they touch.
    const double bv3 = c::bv(3);
    sd::set_dirichlet_current(false, 1);
    for (int a : {1, 2, 6, 7}) {
        EXPECT_EQ(c::diagv(a), 10.0) << a;
        EXPECT_DOUBLE_EQ(c::bv(a), a <= 2 ? -1.0 : 0.0) << a;
    }
    EXPECT_EQ(at(1).value, 0.0);
    EXPECT_EQ(at(2).value, 0.0);
    EXPECT_EQ(at(6).value, 0.0);
    EXPECT_NEAR(c::bv(3), bv3 - 0.1 * rt2, 1e-12 * std::abs(bv3));
    EXPECT_NEAR(at(3).value, -rt3, 1e-12 * rt3) << "free rows keep their couplings";
    dc::deallocate_current();

    // Contacts on cells 1-2 and 5: node 2 lies inside the contact (identity
    // rows with a placeholder), and the interface node next to it takes the
    // contact's boundary value (0 for these contacts) instead of its recombination.
    contacts({{1, 2}, {5}}, {0.0, 0.0});
    assemble("el");
    EXPECT_EQ(c::diagv(2), 1.0);
    EXPECT_EQ(c::bv(2), 0.0);
    EXPECT_EQ(at(2).row, 2);
    EXPECT_EQ(at(2).column, 3);
    EXPECT_EQ(at(2).value, 0.0);
    EXPECT_NEAR(c::diagv(3), 2 * rt3, 1e-12 * rt3);
    EXPECT_EQ(c::bv(3), 0.0);
    EXPECT_NEAR(c::bv(5), -rec(4), 1e-12 * std::abs(rec(4))) << "a single node next to a contact keeps it";
}

TEST_F(CurrentMatrix, FaceErrorsAndTheFloor) {
    device({3}, 1.3225, 1.3225);
    current_fields();
    contacts({}, {});
    std::array<double, 5> k{};
    const struct {
        std::function<void()> call;
        const char* line;
    } cases[] = {
        {[&] { sq3::current_functions1d::set_cur_differential1d(5, 1, 1, 1, "el", "matrix", k); },
         "Error set_cur_differential1D: Indices out of range."},
        {[&] { sq3::current_functions1d::set_cur_differential1d(2, 1, 1, 1, "el", "matrax", k); },
         "error set_cur_differential1D: modeC ill-defined."},
        {[&] { sq3::current_functions1d::set_cur_differential1d(4, 1, 1, 2, "el", "matrix", k); },
         "error set_cur_differential1D: right octant invoked for i=n_1."},
        {[&] { sq3::current_functions1d::set_cur_differential1d(4, 1, 1, 2, "el", "diffEF", k); },
         "error set_cur_differential1D: right octant invoked for i=n_1"},
        {[&] { sq3::current_functions1d::set_cur_differential1d(2, 1, 1, 3, "el", "matrix", k); },
         "error differential: oct ill-defined."},
        {[&] { sq3::current_functions1d::set_cur_differential1d(2, 1, 1, 3, "el", "diffEF", k); },
         "error set_cur_differential1D: oct wrong"},
    };
    for (const auto& t : cases) {
        const auto r = run_captured(t.call);
        EXPECT_EQ(r.status, 1) << t.line;
        EXPECT_TRUE(has_line(r.out, std::string(" ") + t.line)) << r.out;
    }
    // Node 1 seen from the left takes cell 1 with node 1 at both ends.
    sq3::current_functions1d::set_cur_differential1d(1, 1, 1, 1, "el", "matrix", k);
    const double sigma = density(1, "el") * mu_n;
    EXPECT_NEAR(k[0], -sigma / h, 1e-12 * sigma / h);
    EXPECT_NEAR(k[1], sigma / h, 1e-12 * sigma / h);
    EXPECT_EQ(k[2], 0.0);
    EXPECT_EQ(k[4], 0.0);
    // Holes far below the minimum density conduct as the floor; the
    // potential derivatives ("diffEF") know no floor.
    sq3::mod_transport_models::simple_drift[0].minimum_densityv = {0.0, 1e12};
    const double floor = 1e12 * density_test::q * mu_p;
    ASSERT_LT(density(2, "hl") * mu_p, floor);
    EXPECT_NEAR(sq3::current_functions1d::differential(2, 1, 1, 2, "hl", "matrix"), floor, 1e-12 * floor);
    sq3::fermi_level::fermi_pv(3) += 0.01 * density_test::q;
    sq3::current_functions1d::set_cur_differential1d(2, 1, 1, 2, "hl", "diffEF", k);
    EXPECT_GT(std::abs(k[2]), 0.0);
    EXPECT_LT(std::abs(k[2]), 0.01 * floor / h) << "the face derivative uses the true density";
}

TEST_F(CurrentMatrix, DirichletRowsOfSharedAndLastNodes) {
    device({4});
    current_fields();
    // Contacts 1 (cell 1) and 2 (cell 2) share node 2: contact 2 sets it.
    contacts({{1}, {2}, {4}}, {0.1, 0.3, 0.0});
    assemble("el");
    sd::set_dirichlet_current(false, 1);
    EXPECT_DOUBLE_EQ(c::bv(1), -1.0);
    EXPECT_DOUBLE_EQ(c::bv(2), -3.0);
    EXPECT_DOUBLE_EQ(c::bv(3), -3.0);
    EXPECT_EQ(c::diagv(5), 10.0) << "the last node";
    dc::deallocate_current();

    // Without contacts nothing changes.
    contacts({}, {});
    assemble("el");
    const double d1 = c::diagv(1);
    sd::set_dirichlet_current(false, 1);
    EXPECT_EQ(c::diagv(1), d1);
    dc::deallocate_current();

    // A contact of kind 3 in 1D cannot tell its inner nodes.
    contacts({{1}}, {0.0});
    assemble("el");
    at1(c::current_clusterm, 1).kind_point = 3;
    const auto inner = run_captured([] { sd::set_dirichlet_current(false, 1); });
    EXPECT_EQ(inner.status, 1);
    EXPECT_TRUE(has_line(inner.out, " Error get_inner: Internal error."));
    at1(c::current_clusterm, 1).kind_point = 5;
    const auto kind = run_captured([] { sd::set_dirichlet_current(false, 1); });
    EXPECT_TRUE(
        has_line(kind.out,
                 " Error set_dirichlet_current: Unexpected value for current_clusterM(cluster)%kind_point."));
}

TEST_F(CurrentMatrix, DirichletRowsInTwoAndThreeDimensions) {
    // A store with one element (a, a + 1, 1) in every row but the last, on a
    // 2D grid of 3 x 2 cells with a contact on cell 1 (nodes 1, 2, 5, 6).
    const auto store = [] {
        const int n = g::lengvecv;
        c::nummaelemente = n - 1;
        c::matrixindicesm.allocate({n - 1, 2});
        c::matrixwertev.allocate({n - 1}, 1.0);
        c::diagv.allocate({n}, 5.0);
        c::bv.allocate({n}, 0.0);
        c::matrixposv.allocate({n});
        for (int a = 1; a <= n; ++a) {
            c::matrixposv(a) = a;
            if (a < n) {
                c::matrixindicesm(a, 1) = a;
                c::matrixindicesm(a, 2) = a + 1;
            }
        }
    };
    device({3, 2});
    current_fields();
    contacts({{1}}, {0.5});
    store();
    sd::set_dirichlet_current(false, 1);
    for (int a : {1, 2, 5, 6}) {
        EXPECT_EQ(c::diagv(a), 1.0) << "2D rows have diagonal 1";
        EXPECT_DOUBLE_EQ(c::bv(a), -0.5) << a;
    }
    EXPECT_DOUBLE_EQ(c::bv(3), 0.5) << "row 2's coupling to node 3 moved: 0 - 1 x (-0.5)";
    EXPECT_EQ(c::matrixwertev(2), 0.0);
    EXPECT_EQ(c::matrixwertev(3), 1.0);
    dc::deallocate_current();

    // 3D, eight materials around the centre node: it has one address per
    // octant ('a'), all fixed with diagonal 10; only the rows of its first
    // two copies lose their elements.
    grid_test::mesh({{grid_test::even_planes(2), grid_test::even_planes(2), grid_test::even_planes(2)},
                     {1, 2, 3, 4, 5, 6, 7, 8}});
    const int centre = g::addressm(2, 2, 2);
    ASSERT_NE(g::pointinfom(2, 2, 2), 0);
    ASSERT_EQ(g::punktartcv(g::pointinfom(2, 2, 2)), 'a');
    // A contact on the upper corner cell: the centre is its lowest corner.
    c::current_clusterm = {{1, 1, {8}, 2, 0.2}};
    c::num_current_clusters = 1;
    store();
    sd::set_dirichlet_current(false, 1);
    for (int a = centre; a <= centre + 7; ++a) {
        EXPECT_EQ(c::diagv(a), 10.0) << a;
        EXPECT_DOUBLE_EQ(c::bv(a), -2.0) << a;
    }
    EXPECT_EQ(c::matrixwertev(centre), 0.0);
    EXPECT_EQ(c::matrixwertev(centre + 1), 0.0);
    EXPECT_EQ(c::matrixwertev(centre + 2), 1.0);
    EXPECT_EQ(c::matrixwertev(centre + 7), 1.0);
}

TEST_F(CurrentMatrix, ScalingAndReleaseOfEveryTarget) {
    device({2});
    current_fields();
    namespace cn = sq3::control_numeric;
    const auto fill_block = [](int k, bool one_d) {
        c::currentmatrixv& b = c::block(k);
        b.matrixindicesm.allocate({1, 2}, 1);
        b.matrixwertev.allocate({1}, 2.0);
        b.bv.allocate({3}, 3.0);
        b.diagv.allocate({3}, 4.0);
        b.matrixposv.allocate({3}, 1);
        if (one_d) b.db1dv.allocate({3}, 5.0);
    };
    // The default factor leaves every value; "scale-current" multiplies all,
    // the Dirichlet rows included.
    contacts({{1}}, {0.0});
    sq3::current_setup1d::currentmatrix1d("el");
    sd::set_dirichlet_current(false, 1);
    const double d1 = c::diagv(1), b1 = c::bv(1), v2 = c::matrixwertev(2);
    sq3::mod_scale_current::scale_current();
    EXPECT_EQ(c::diagv(1), d1);
    cn::scalecurrent1d = 4.0;
    cn::scalecurrent2d = 7.0; // another dimension's factor has no effect
    sq3::mod_scale_current::scale_current();
    EXPECT_EQ(c::diagv(1), 4 * d1);
    EXPECT_EQ(c::bv(1), 4 * b1);
    EXPECT_EQ(c::matrixwertev(2), 4 * v2);
    dc::deallocate_current();

    // A 1D block: db1dv, bv, values and diagonal; released with db1dv.
    fill_block(2, true);
    sq3::mod_scale_current::scale_current(2);
    EXPECT_EQ(c::block(2).db1dv(1), 20.0);
    EXPECT_EQ(c::block(2).bv(1), 12.0);
    EXPECT_EQ(c::block(2).matrixwertev(1), 8.0);
    EXPECT_EQ(c::block(2).diagv(1), 16.0);
    dc::deallocate_current_coupled(2);
    EXPECT_FALSE(c::block(2).db1dv.allocated());
    EXPECT_FALSE(c::block(2).matrixposv.allocated());
    const auto twice = run_captured([] { dc::deallocate_current_coupled(2); });
    EXPECT_EQ(twice.status, 1);
    EXPECT_TRUE(
        has_line(twice.out, " Error deallocate_current: CurMatV(whichmatrix)%db1dV is not allocated."));

    // The anisotropic method: bv of the block and its row-indexed values.
    cn::currentpoissonmethod3d = "anisotr";
    fill_block(3, true);
    sq3::current_3d::sa_3.allocate({4}, 1.0);
    sq3::current_3d::ija_3.allocate({4}, 5);
    sq3::mod_scale_current::scale_current(3);
    EXPECT_EQ(sq3::current_3d::sa_3(4), 4.0);
    EXPECT_EQ(c::block(3).bv(1), 12.0);
    EXPECT_EQ(c::block(3).diagv(1), 4.0) << "the anisotropic matrix lies in current_3d";
    dc::deallocate_current_coupled(3);
    EXPECT_FALSE(sq3::current_3d::sa_3.allocated());
    EXPECT_FALSE(c::block(3).bv.allocated());
    EXPECT_TRUE(c::block(3).diagv.allocated());

    const struct {
        std::function<void()> call;
        const char* line;
    } errors[] = {
        {[] { sq3::mod_scale_current::scale_current(5); }, "Error scale_current: whichmatrix out of range."},
        {[] { dc::deallocate_current_coupled(0); },
         "Error deallocate_current_coupled: whichmatrix out of range."},
        {[] { dc::deallocate_current(); }, "Error deallocate_current: matrixindicesM is not allocated."},
        {[] { sd::set_dirichlet_current(false, 1); },
         "Error set_dirichlet_current: currentmatrix (diagV) must be defined."},
        {[] { sd::set_dirichlet_current(true, 5); }, "Error set_dirichlet_current: whichmatrix ill-defined."},
        {[] { sd::set_dirichlet_current(true, 1); },
         "Error set_dirichlet_current: currentmatrix ija_1 must be defined."},
    };
    for (const auto& e : errors) {
        const auto r = run_captured(e.call);
        EXPECT_EQ(r.status, 1) << e.line;
        EXPECT_TRUE(has_line(r.out, std::string(" ") + e.line)) << r.out;
    }
}

TEST_F(CurrentMatrix, UnbuiltTargetsStopUnderTheirNames) {
    device({2});
    current_fields();
    contacts({{1}}, {0.0});
    c::block(1).diagv.allocate({3}, 1.0);
    const struct {
        int dimension;
        std::string method;
        std::function<void()> call;
        const char* line;
    } cases[] = {
        {1, "coupled", [] { sq3::setup_currentmatrix1d::dirichlet_coupled1d(1, 1, 1, 0.0, 5); },
         "Error DIRICHLET_coupled1D: whichmatrix ill-defined."},
        {1, "coupled", [] { sq3::setup_currentmatrix1d::dirichlet_coupled1d(0, 1, 1, 0.0, 2); },
         "Error DIRICHLET_coupled: (i,j,k) out of range."},
        {2, "coupled", [] { dc::currentmatrix("xy"); }, "Error currentmatrix: chargeC ill-defined."},
        {3, "anisotr", [] { dc::currentmatrix("xy"); }, "Error CurrentMatrix: chargeC ill-defined."},
        {4, "coupled", [] { dc::currentmatrix("el"); }, "Error CurrentMatrix: domain_dimension ill-defined."},
    };
    for (const auto& t : cases) {
        sq3::module_common_masks::domain_dimension = t.dimension;
        sq3::control_numeric::currentpoissonmethod3d = t.method;
        const auto r = run_captured(t.call);
        EXPECT_EQ(r.status, 1) << t.line;
        EXPECT_TRUE(has_line(r.out, std::string(" ") + t.line)) << r.out;
    }
}
