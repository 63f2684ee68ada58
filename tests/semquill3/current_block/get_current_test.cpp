// The current densities of the output: one component on a grid edge seen
// from a chosen octant, mirrored into the grid at the domain edges, and the
// cell average of a component, against a uniform current and against the
// edges' own currents; and the stops.
#include "current_block/current_block_auxiliaries/get_current.hpp"
#include "current_block/mobility_services.hpp"
#include "current_block/setup_current/current_extraction.hpp"
#include "grid_and_geometry/gitter.hpp"

#include "current_device_fixture.hpp"

#include <cmath>
#include <functional>

using current_test::CurrentDevice;
namespace gc = sq3::get_current;
namespace cf = sq3::current_functions;
namespace gi = sq3::gitter;

namespace {

constexpr double cell = 5e-9, slope = 1e4; // m, V/m

class GetCurrent : public CurrentDevice {
  protected:
    // cells per axis; the potential varies from node to node so that every
    // face has its own densities.
    void graded(const std::vector<int>& cells, const std::vector<int>& materials = {}, int copies = 0) {
        device(cells, 1.30, 0.10, materials, copies);
        if (!materials.empty()) model("mobility-model-constant", {{"Si", "Si"}, {"Material2", "Si"}});
        current_fields();
        for (int a = 1; a <= gi::lengvecv; ++a) {
            sq3::potentials::phiv(a) = 0.002 * a * (1 + a % 4);
            sq3::fermi_level::fermi_nv(a) = density_test::q * (1.30 + 0.001 * a * (1 + a % 3));
        }
    }
    // Densities at the floor N everywhere and the electron level rising by
    // `slope` along axis d: J = q N mu slope along d, nothing across.
    double uniform(const std::vector<int>& cells, int d) {
        graded(cells);
        sq3::mod_transport_models::simple_drift[0].minimum_densityv = {1e30, 1e30};
        for (int k = 1; k <= gi::n_3; ++k)
            for (int j = 1; j <= gi::n_2; ++j)
                for (int i = 1; i <= gi::n_1; ++i) {
                    const int along = d == 1 ? i : d == 2 ? j : k;
                    sq3::fermi_level::fermi_nv(gi::addressm(i, j, k)) =
                        density_test::q * (0.5 + slope * (along - 1) * cell);
                }
        const double mu = cells.size() == 2 ? cf::get_mobility2d(1, 1, 1, 4, 2, 1, 1, 3, "el")
                                            : cf::get_mobility3d(1, 1, 1, 8, 2, 1, 1, 7, "el");
        return density_test::q * 1e30 * mu * 1e-4 * slope;
    }
};

} // namespace

TEST_F(GetCurrent, UniformCurrentOnEveryEdgeAndCell) {
    for (const std::vector<int>& cells : {std::vector<int>{3, 2}, std::vector<int>{2, 2, 2}}) {
        const bool three = cells.size() == 3;
        SCOPED_TRACE(three ? "3D" : "2D");
        for (int d = 1; d <= static_cast<int>(cells.size()); ++d) {
            const double j_d = uniform(cells, d);
            const double tol = 1e-9 * j_d;
            const int nk = three ? gi::n_3 : 1;
            // Every edge along x and y, from each allowed octant.
            for (int k = 1; k <= nk; ++k)
                for (int j = 1; j <= gi::n_2; ++j)
                    for (int i = 1; i <= gi::n_1; ++i) {
                        for (int o : three ? std::vector<int>{2, 4, 6, 8} : std::vector<int>{2, 4}) {
                            if (i < gi::n_1) {
                                EXPECT_NEAR(gc::get_current_x(i, j, k, o, "el"), d == 1 ? j_d : 0.0, tol)
                                    << d << ": " << i << j << k << " " << o;
                            }
                        }
                        for (int o : three ? std::vector<int>{3, 4, 7, 8} : std::vector<int>{3, 4}) {
                            if (j < gi::n_2) {
                                EXPECT_NEAR(gc::get_current_y(i, j, k, o, "el"), d == 2 ? j_d : 0.0, tol)
                                    << d << ": " << i << j << k << " " << o;
                            }
                        }
                        if (three && k < gi::n_3) {
                            for (int o : {5, 6, 7, 8})
                                EXPECT_NEAR(gc::get_current_z(i, j, k, o, "el"), d == 3 ? j_d : 0.0, tol)
                                    << d << ": " << i << j << k << " " << o;
                        }
                    }
            // Every cell, the first row included, carries the density along d.
            for (int k = 1; k <= gi::n_3_matgrid; ++k)
                for (int j = 1; j <= gi::n_2_matgrid; ++j)
                    for (int i = 1; i <= gi::n_1_matgrid; ++i)
                        for (int e = 1; e <= static_cast<int>(cells.size()); ++e)
                            EXPECT_NEAR(gc::getcurrentcomponent(i, j, k, "el",
                                                                e == 1   ? "x"
                                                                : e == 2 ? "y"
                                                                         : "z"),
                                        e == d ? j_d : 0.0, tol)
                                << d << ": cell " << i << j << k << " along " << e;
        }
    }
}

// At the domain edges an octant whose cell lies outside is replaced by the
// one across the edge; inside, each octant keeps its own cell.
TEST_F(GetCurrent, OctantsOutsideTheGridAreMirrored) {
    // Material 2 above y = 5 nm: the nodes of j = 2 have two addresses.
    graded({3, 2}, {1, 1, 1, 2, 2, 2}, 4);
    const auto x = [](int i, int j, int o) { return cf::extract_current(i, j, 1, o, "el", true, true)[0]; };
    const auto y = [](int i, int j, int o) { return cf::extract_current(i, j, 1, o, "el", true, true)[1]; };
    EXPECT_EQ(gc::get_current_x(2, 1, 1, 2, "el"), x(2, 1, 4));
    EXPECT_EQ(gc::get_current_x(2, 3, 1, 4, "el"), x(2, 3, 2));
    EXPECT_EQ(gc::get_current_x(2, 2, 1, 2, "el"), x(2, 2, 2));
    EXPECT_EQ(gc::get_current_x(2, 2, 1, 4, "el"), x(2, 2, 4));
    EXPECT_NE(x(2, 2, 2), x(2, 2, 4)) << "the two cells of an inner edge differ";
    EXPECT_EQ(gc::get_current_y(1, 1, 1, 3, "el"), y(1, 1, 4));
    EXPECT_EQ(gc::get_current_y(4, 1, 1, 4, "el"), y(4, 1, 3));
    // The cell average: each corner's edge inside the cell, along the axis.
    EXPECT_DOUBLE_EQ(gc::getcurrentcomponent(2, 1, 1, "el", "x"),
                     0.25 * (x(2, 1, 4) - x(3, 1, 3) + x(2, 2, 2) - x(3, 2, 1)));
    EXPECT_DOUBLE_EQ(gc::getcurrentcomponent(2, 1, 1, "el", "y"),
                     0.25 * (y(2, 1, 4) + y(3, 1, 3) - y(2, 2, 2) - y(3, 2, 1)));

    graded({2, 2, 2});
    const auto x3 = [](int i, int j, int k, int o) {
        return cf::extract_current(i, j, k, o, "el", true, true)[0];
    };
    EXPECT_EQ(gc::get_current_x(1, 1, 1, 2, "el"), x3(1, 1, 1, 8));
    EXPECT_EQ(gc::get_current_x(1, 3, 3, 8, "el"), x3(1, 3, 3, 2));
    EXPECT_EQ(gc::get_current_x(1, 2, 2, 6, "el"), x3(1, 2, 2, 6));
}

TEST_F(GetCurrent, Stops) {
    const struct {
        int dim;
        std::function<void()> call;
        const char* line;
    } cases[] = {
        {2, [] { gc::get_current_x(4, 1, 1, 2, "el"); }, " Error get_current_x: i_prime out of range."},
        {2, [] { gc::get_current_x(1, 4, 1, 2, "el"); }, " Error get_current_x: j out of range."},
        {2, [] { gc::get_current_x(1, 1, 2, 2, "el"); }, " Error get_current_x: k out of range."},
        {2, [] { gc::get_current_x(1, 1, 1, 3, "el"); },
         " Error get_current_x: 'octant' expected to be '2' or '4'."},
        {3, [] { gc::get_current_x(1, 1, 1, 3, "el"); },
         " Error get_current_x: 'octant' expected to be '2', '4', '6' or '8'."},
        {2, [] { gc::get_current_y(1, 3, 1, 3, "el"); }, " Error get_current_y: j_prime out of range."},
        {2, [] { gc::get_current_y(1, 1, 1, 2, "el"); },
         " Error get_current_y: 'octant' expected to be '3' or '4'."},
        {3, [] { gc::get_current_y(1, 1, 1, 5, "el"); },
         " Error get_current_y: 'octant' expected to be '3', '4', '7' or '8'."},
        {3, [] { gc::get_current_z(1, 1, 3, 5, "el"); }, " Error get_current_z: k_prime out of range."},
        {3, [] { gc::get_current_z(1, 1, 1, 4, "el"); },
         " Error get_current_z: 'octant' expected to be '5', '6', '7' or '8'."},
        {2, [] { gc::getcurrentcomponent(1, 1, 1, "el", "X"); },
         " Error get_current: directionC ill-defined. directionC = X"},
        {2, [] { gc::getcurrentcomponent(4, 1, 1, "el", "x"); },
         " Error get_current: i out of range. i =            4 , n_1_MatGrid =            3"},
    };
    for (const auto& c : cases) {
        graded(c.dim == 2 ? std::vector<int>{3, 2} : std::vector<int>{2, 2, 2});
        const auto r = test_support::run_captured(c.call);
        EXPECT_TRUE(r.stopped()) << c.line;
        EXPECT_TRUE(test_support::has_line(r.out, c.line)) << r.out;
    }
}

TEST(GetCurrentOfContact, AnIndexCountsOnlyBelowTheLength) {
    // v(b) - v(a); an index at 0, at the length or beyond gives a 0 term, so
    // a contact whose last point plus 2 is the length reads no last element.
    const std::vector<double> v = {1.0, 2.0, 4.0, 8.0};
    const struct {
        int a, b;
        double expected;
    } cases[] = {
        {1, 3, 3.0}, {0, 3, 4.0}, {-2, 2, 2.0}, {1, 4, -1.0}, {2, 5, -2.0}, {4, 4, 0.0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cf::getcurrent(c.a, c.b, v), c.expected) << c.a << " " << c.b;
}
