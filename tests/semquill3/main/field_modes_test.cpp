// Flow-schemes 20 and 21 on small meshed grids, with the Poisson block and
// the eigenstates stood in: where the field goes, that a sweep never adds
// it twice, the band offset at an interface, and the directions that stop.
#include "main/driver_modes.hpp"

#include "../grid_and_geometry/grid_fixture.hpp"

#include "common/run_state.hpp"
#include "control_routines/control_magnetic.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "main/driver_calls.hpp"
#include "poisson_block/poisson_control.hpp"
#include "store_data/fermi_level.hpp"
#include "store_data/physical_data.hpp"
#include "store_data/potentials/potentials.hpp"

#include <gtest/gtest.h>

#include "sq3_test_helpers.hpp"

#include <algorithm>
#include <array>
#include <vector>

namespace {

namespace g = sq3::gitter;
namespace pd = sq3::physical_data;
namespace ce = sq3::control_electricfield;
namespace calls = sq3::main_program::driver_calls;
using sq3::potentials::phiv;

constexpr double q = 1.602176634e-19;
constexpr double field_free_phi = 0.3;       // V
constexpr double cb = 1.5 * q, vb = 0.1 * q; // J, material 1; material 2 lies 0.2 eV higher

class FieldModes : public ::testing::Test {
  protected:
    int poisson_calls = 0;
    std::vector<std::vector<double>> cb_seen_by_poisson; // e_cm(1, :) at every Poisson call
    std::vector<double> eigen_potential;

    void SetUp() override { sq3::run_state::reset_all(); }
    void TearDown() override { sq3::run_state::reset_all(); }

    // Meshes the grid and gives every address the field-free values; the
    // band edges of material 2 lie 0.2 eV above those of material 1.
    void device(const grid_test::material_grid& grid) {
        grid_test::mesh(grid);
        sq3::mod_physical_constants::electron_charge = -q;
        const int n = g::lengvecv;
        phiv.allocate({n}, field_free_phi);
        pd::e_cm.allocate({2, n});
        pd::e_vm.allocate({3, n});
        sq3::fermi_level::fermi_nv.allocate({n}, 1.0);
        sq3::fermi_level::fermi_pv.allocate({n}, 1.0);
        for (int a = 1; a <= n; ++a) {
            const double offset = g::mat_numberv(a) == 2 ? 0.2 * q : 0.0;
            for (int b = 1; b <= 2; ++b)
                pd::e_cm(b, a) = cb + offset;
            for (int b = 1; b <= 3; ++b)
                pd::e_vm(b, a) = vb + offset;
        }
        // The solve before the field gives the field-free potential, the one
        // after it keeps the field.
        calls::poisson_block = [this] {
            if (++poisson_calls % 2 == 1) std::fill(phiv.begin(), phiv.end(), field_free_phi);
            std::vector<double> e(static_cast<std::size_t>(g::lengvecv));
            for (int a = 1; a <= g::lengvecv; ++a)
                e[static_cast<std::size_t>(a - 1)] = pd::e_cm(1, a);
            cb_seen_by_poisson.push_back(e);
        };
        calls::calculate_eigenstates = [this](std::span<double> p) {
            eigen_potential.assign(p.begin(), p.end());
        };
    }
    static void field(double strength, std::array<int, 3> direction) {
        ce::electric_field_onc = "yes";
        ce::electric_field_strength = strength;
        ce::electric_field_directionv = direction;
    }
    static test_support::captured run(int scheme, int step) {
        return test_support::run_captured([&] { sq3::main_program::potential_with_field(scheme, step); });
    }
    // Position of node i from the middle of a line of ten 1 nm cells, in m.
    static double x_of(int i) { return (i - 1) * 1e-9 - 5e-9; }
};

} // namespace

// 1D: the potential rises by strength x length across the device, the middle
// keeps its field-free value, both quasi-Fermi levels follow the field, and
// the direction is not consulted; a strength of 0 changes nothing.
TEST_F(FieldModes, OneDimensionalFieldAlongTheLine) {
    struct row {
        double strength;
        std::array<int, 3> direction;
    };
    for (const row& c :
         std::vector<row>{{1e7, {1, 0, 0}}, {1e7, {-1, 0, 0}}, {1e7, {0, 0, 1}}, {0.0, {1, 0, 0}}}) {
        SCOPED_TRACE(testing::Message()
                     << c.strength << " " << c.direction[0] << c.direction[1] << c.direction[2]);
        sq3::run_state::reset_all();
        device({{grid_test::even_planes(10)}});
        field(c.strength, c.direction);
        const auto r = run(21, 0);
        ASSERT_FALSE(r.stopped()) << r.out;
        EXPECT_FALSE(sq3::poisson_control::classl);
        EXPECT_EQ(poisson_calls, 0); // 21 takes the potential as given
        for (int i = 1; i <= g::n_1; ++i) {
            const int a = g::addressm(i, 1, 1);
            EXPECT_NEAR(phiv(a), field_free_phi + x_of(i) * c.strength, 1e-12) << i;
            EXPECT_NEAR(sq3::fermi_level::fermi_nv(a) / q, -x_of(i) * c.strength, 1e-12) << i;
            EXPECT_NEAR(sq3::fermi_level::fermi_pv(a) / q, -x_of(i) * c.strength, 1e-12) << i;
            EXPECT_EQ(pd::e_cm(1, a), cb); // 21 leaves the band edges alone
        }
        EXPECT_NEAR(phiv(g::addressm(g::n_1, 1, 1)) - phiv(1), c.strength * 1e-8, 1e-12);
        EXPECT_DOUBLE_EQ(phiv(g::addressm(6, 1, 1)), field_free_phi);
        ASSERT_EQ(eigen_potential.size(), static_cast<std::size_t>(g::lengvecv));
        EXPECT_EQ(eigen_potential.back(), phiv(g::lengvecv));
    }
}

// Over the steps of a voltage sweep every step adds its field to the
// field-free state once: the band edges that the Poisson step of 20 sees and
// the potential of 21 do not carry the field of earlier steps. At the
// interface node both addresses keep the band offset between the materials.
TEST_F(FieldModes, EveryStepAddsTheFieldToTheSameFieldFreeState) {
    for (int scheme : {20, 21}) {
        SCOPED_TRACE(scheme);
        sq3::run_state::reset_all();
        // Node 4 joins material 1 (cells 1-3) and material 2 (cells 4-10).
        device({{grid_test::even_planes(10)}, {1, 1, 1, 2, 2, 2, 2, 2, 2, 2}});
        field(1e7, {1, 0, 0});
        for (int step = 0; step <= 2; ++step)
            ASSERT_FALSE(run(scheme, step).stopped());
        const int node = g::addressm(4, 1, 1);
        ASSERT_NE(g::pointinfom(4, 1, 1), 0);
        for (int i = 1; i <= g::n_1; ++i) {
            const int a = g::addressm(i, 1, 1);
            EXPECT_NEAR(phiv(a), field_free_phi + x_of(i) * 1e7, 1e-12) << i;
        }
        EXPECT_EQ(phiv(node + 1), phiv(node));
        if (scheme == 21) continue;
        EXPECT_EQ(poisson_calls, 6); // before and after the field, at every step
        for (int call : {0, 2, 4})   // the first Poisson step of every step
            for (int a = 1; a <= g::lengvecv; ++a)
                EXPECT_EQ(cb_seen_by_poisson[static_cast<std::size_t>(call)][static_cast<std::size_t>(a - 1)],
                          cb + (g::mat_numberv(a) == 2 ? 0.2 * q : 0.0))
                    << "call " << call << " address " << a;
        const double u = x_of(4) * 1e7 * q;
        EXPECT_NEAR(pd::e_cm(1, node), cb - u, 1e-30);
        EXPECT_NEAR(pd::e_cm(1, node + 1), cb + 0.2 * q - u, 1e-30);
        EXPECT_NEAR(pd::e_vm(3, node + 1) - pd::e_vm(3, node), 0.2 * q, 1e-30);
    }
}

// 2D: the field runs along the axis its direction names; no direction, more
// than one axis, or the strength from the voltage outside 1D stop the run.
TEST_F(FieldModes, TwoDimensionalDirections) {
    device({{grid_test::even_planes(2), grid_test::even_planes(4)}});
    field(1e7, {0, 1, 0});
    ASSERT_FALSE(run(21, 0).stopped());
    for (int i = 1; i <= g::n_1; ++i)
        for (int j = 1; j <= g::n_2; ++j)
            EXPECT_NEAR(phiv(g::addressm(i, j, 1)), field_free_phi + ((j - 1) * 1e-9 - 2e-9) * 1e7, 1e-12);

    struct row {
        std::array<int, 3> direction;
        bool from_voltage;
        std::vector<std::string> last_lines;
        std::string stop_text;
    };
    for (const row& c : std::vector<row>{
             {{0, 0, 0},
              false,
              {" Error main: Electric field direction must be either '1 0 0', '0 1 0' or '0 0 1'.",
               " electric-field-direction =            0           0           0",
               " Keyword:  $electric-field", " Specifier: electric-field-direction",
               " (Without '$electric-field' or with 'electric-field-on = no' it is '0 0 0'.)"},
              ""},
             {{1, 1, 0},
              false,
              {" Error main: Electric field direction must be either '1 0 0', '0 1 0' or '0 0 1'.",
               " electric-field-direction =            1           1           0",
               " Keyword:  $electric-field", " Specifier: electric-field-direction"},
              ""},
             {{1, 0, 0}, true, {}, "Error main: ELECTRIC_FIELD_FromVoltageL only possible for 1D."},
         }) {
        field(1e7, c.direction);
        ce::electric_field_fromvoltagel = c.from_voltage;
        const auto r = run(20, 1);
        ASSERT_TRUE(r.stopped());
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.message, c.stop_text);
        if (!c.last_lines.empty()) {
            EXPECT_EQ(test_support::tail(r.out, c.last_lines.size()), c.last_lines);
        }
    }
}
