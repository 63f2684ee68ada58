// The analytic bias potentials of the CBR voltage sweep on a small 3D grid
// set up by hand (3 x 3 x 6 nodes, spacings of 1 nm, 2 nm on the last z
// cell), one node an interface multiple point of kind "a" with eight
// unknowns and one of another kind with two.
#include "CBR/cbr_bias_potential.hpp"
#include "grid_and_geometry/gitter.hpp"

#include "cbr_scratch.hpp"
#include "sq3_test_helpers.hpp"

#include <cmath>
#include <numbers>
#include <vector>

namespace g = sq3::gitter;
namespace cs = sq3::calc_cbr_states_mod;
using test_support::run_captured;

namespace {

class BiasGrid : public ::testing::Test {
  protected:
    cbr_test::scratch work;
    std::vector<double> z{0, 1, 2, 3, 4, 6}; // node positions along z, nm

    void SetUp() override {
        g::n_1 = g::n_2 = 3;
        g::n_3 = 6;
        g::h_1v.allocate({2}, 1e-9);
        g::h_2v.allocate({2}, 1e-9);
        g::h_3v.allocate({5}, 1e-9);
        g::h_3v(5) = 2e-9;
        g::simulationlengthv = {2e-9, 2e-9, 6e-9};
        g::pointinfom.allocate({3, 3, 6}, 0);
        g::addressm.allocate({3, 3, 6}, 0);
        g::punktartcv.allocate({2});
        g::punktartcv(1) = 'a';
        g::punktartcv(2) = '-';
        g::pointinfom(2, 2, 3) = 1;
        g::pointinfom(1, 1, 4) = 2;
        int adr = 1;
        for (int i = 1; i <= 6; ++i)
            for (int k = 1; k <= 3; ++k)
                for (int j = 1; j <= 3; ++j) {
                    g::addressm(j, k, i) = adr;
                    adr += g::pointinfom(j, k, i) == 1 ? 8 : g::pointinfom(j, k, i) == 2 ? 2 : 1;
                }
        g::lengvecv = adr - 1;
    }
    std::vector<double> phi() const {
        return std::vector<double>(static_cast<std::size_t>(g::lengvecv), -9.0);
    }
    static double at(const std::vector<double>& p, int j, int k, int i, int c = 0) {
        return p[static_cast<std::size_t>(g::addressm(j, k, i) - 1 + c)];
    }
};

} // namespace

// F = 0: 0 before zi, the linear drop to V at zf, V behind; the node at
// z = 4 nm lies 0.00005 nm behind zf = 4 - 0.00005 and is still in the drop
// (V (1 + 0.00005 / (zf - zi))); 0.001 nm behind it a node gets V.
TEST_F(BiasGrid, DropAlongZ) {
    struct drop_case {
        double z_off, expected_at_4nm;
    };
    const double v = 0.2, zi = 1.0;
    for (const auto& c :
         std::vector<drop_case>{{2.00005, v * (1 + 0.00005 / (4 - 0.00005 - zi))}, {2.001, v}}) {
        auto p = phi();
        const auto r = run_captured([&] { cs::calc_cbr_phi_bias(p, zi, c.z_off, 0.0, v, 0.0); });
        ASSERT_FALSE(r.stopped()) << r.out;
        EXPECT_TRUE(test_support::contains(r.out, " QV: ALPHA =")) << r.out;
        EXPECT_EQ(at(p, 1, 1, 1), 0.0);
        EXPECT_NEAR(at(p, 3, 3, 3), v * (2 - zi) / (6 - c.z_off - zi), 1e-12);
        EXPECT_NEAR(at(p, 2, 3, 5), c.expected_at_4nm, 1e-12);
        EXPECT_EQ(at(p, 1, 2, 6), v);
    }
}

// alpha = 0, F = 10 kV/cm: 1e-3 V/nm times (x - Lx/2) inside the drop only;
// alpha = pi/2 turns it along y. Every unknown of a multiple point gets the
// node's value (eight for kind "a", two otherwise).
TEST_F(BiasGrid, LateralFieldAndMultiplePoints) {
    auto p = phi();
    (void)run_captured([&] { cs::calc_cbr_phi_bias(p, 1.0, 1.0, 10.0, 0.3, 0.0); });
    const double slope = 0.3 / 4.0;
    for (int j = 1; j <= 3; ++j) {
        EXPECT_NEAR(at(p, j, 1, 3), slope + 1e-3 * (j - 2), 1e-12) << j;
        EXPECT_EQ(at(p, j, 1, 1), 0.0);
        EXPECT_EQ(at(p, j, 3, 6), 0.3);
    }
    for (int c = 0; c < 8; ++c)
        EXPECT_NEAR(at(p, 2, 2, 3, c), slope, 1e-12) << c;
    EXPECT_NEAR(at(p, 1, 1, 4, 0), 2 * slope - 1e-3, 1e-12);
    EXPECT_NEAR(at(p, 1, 1, 4, 1), 2 * slope - 1e-3, 1e-12);
    for (double v : p)
        EXPECT_NE(v, -9.0); // every unknown is written

    auto q = phi();
    (void)run_captured([&] { cs::calc_cbr_phi_bias(q, 1.0, 1.0, 10.0, 0.3, std::numbers::pi / 2); });
    EXPECT_NEAR(at(q, 3, 1, 3), slope - 1e-3, 1e-12);
}

// No drop region (zi >= zf) stops naming both instead of an infinite slope.
TEST_F(BiasGrid, EmptyDropStops) {
    auto p = phi();
    const auto r = run_captured([&] { cs::calc_cbr_phi_bias(p, 5.0, 1.0, 0.0, 0.1, 0.0); });
    ASSERT_TRUE(r.stopped());
    EXPECT_TRUE(test_support::has_line(r.out, " Error Calc_CBR_phi_bias: The voltage drop needs zi < zf."))
        << r.out;
    EXPECT_TRUE(test_support::contains(r.out, "  zi = ")) << r.out;
    EXPECT_TRUE(test_support::contains(r.out, "  zf = ")) << r.out;
}

// A plain field between planes: i1 = i2 = 1 gives F 1e5 h_3(1) in plane 1
// and leaves the other planes; planes up to i2 count the distance to plane
// i2 + 1; i2 = n_3 stops.
TEST_F(BiasGrid, PlainFieldBetweenPlanes) {
    auto p = phi();
    cs::calc_cbr_pot(p, 1, 1, 20.0);
    EXPECT_NEAR(at(p, 2, 2, 1), 20.0 * 1e5 * 1e-9, 1e-15);
    EXPECT_EQ(at(p, 2, 2, 2), -9.0);
    cs::calc_cbr_pot(p, 2, 5, 20.0);
    EXPECT_NEAR(at(p, 1, 1, 2), 20.0 * 1e5 * 5e-9, 1e-15);
    EXPECT_NEAR(at(p, 1, 1, 5), 20.0 * 1e5 * 2e-9, 1e-15);
    EXPECT_EQ(at(p, 1, 1, 6), -9.0);
    for (const auto& planes : std::vector<std::pair<int, int>>{{1, 6}, {0, 2}, {3, 2}}) {
        const auto r = run_captured([&] { cs::calc_cbr_pot(p, planes.first, planes.second, 1.0); });
        ASSERT_TRUE(r.stopped());
        EXPECT_EQ(r.message, "ERROR in Calc_CBR_pot!");
    }
}
