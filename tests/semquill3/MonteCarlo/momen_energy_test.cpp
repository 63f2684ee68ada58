// Interpolation of energy and velocity on a tabulated subband dispersion and
// the random choice of a wave vector of given energy.
#include "MonteCarlo/momen_energy.hpp"

#include "MonteCarlo/mod_random.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "output/control_output.hpp"

#include "sq3_reader_fixture.hpp"

#include <cmath>

namespace me = sq3::mod_momen_to_energy;
namespace em = sq3::mod_energy_to_momen;
namespace mr = sq3::mod_random;
using sq3::array2;
using sq3::array3;
using sq3::array4;

namespace {

constexpr double d = 1.0e7; // 1/m

struct tables {
    array3<double> e;
    array4<double> v;
    tables(int nx, int ny) : e({1, nx, ny}), v({2, 1, nx, ny}) {}
};

// E = slope (i - 1) per node along kx only, with its exact gradient.
tables linear(int nx, int ny, double slope) {
    tables t(nx, ny);
    for (int j = 1; j <= ny; ++j)
        for (int i = 1; i <= nx; ++i) {
            t.e(1, i, j) = slope * (i - 1);
            t.v(1, 1, i, j) = slope / d;
        }
    return t;
}

class MomentumEnergyTest : public sq3_reader_fixture {
  protected:
    void reset_state() override {
        reset_all();
        sq3::mod_input_scaling::e0 = 1.602176634e-19;
        sq3::mod_physical_constants::reduced_planck_constant = 1.054571817e-34;
        sq3::control_output::dos_energymaximum = 0.5;
    }
    // An equidistant DOS grid from 0 eV with a constant DOS.
    static void dos_grid(int points, array2<double>& sg, array2<double>& dos, double value = 1.0) {
        sg.allocate({2, points});
        dos.allocate({1, points});
        for (int n = 1; n <= points; ++n) {
            sg(1, n) = 0.01 * (n - 1);
            dos(1, n) = value;
        }
    }
    // The number of draws since seeding, found from the next one.
    static int draws_used() {
        const double next = mr::drandom();
        mr::inirand(161803398);
        for (int k = 1; k <= 100000; ++k)
            if (mr::drandom() == next) return k - 1;
        return -1;
    }
};

} // namespace

TEST_F(MomentumEnergyTest, EnergyOnNodesLinearTablesAndMirrorSymmetry) {
    // A table with unrelated node values and gradients: on a node the node
    // energy comes back unchanged.
    tables t(5, 5);
    for (int j = 1; j <= 5; ++j)
        for (int i = 1; i <= 5; ++i) {
            t.e(1, i, j) = std::sin(1.3 * i + 0.7 * j);
            t.v(1, 1, i, j) = std::cos(0.3 * i * j) / d;
            t.v(2, 1, i, j) = std::sin(0.5 * i - j) / d;
        }
    EXPECT_DOUBLE_EQ(me::momen_to_energy(1, 5, 2 * d, 3 * d, d, t.e, t.v), t.e(1, 3, 4));
    EXPECT_DOUBLE_EQ(me::momen_to_energy(1, 5, 0.0, 0.0, d, t.e, t.v), t.e(1, 1, 1));

    // E = a kx is reproduced exactly inside the cells, for either sign of kx.
    const double a = 0.004;
    const tables lin = linear(5, 5, a);
    for (double k : {0.25 * d, 1.5 * d, 2.999 * d, 3.5 * d})
        for (double sign : {1.0, -1.0}) {
            SCOPED_TRACE(sign * k);
            EXPECT_NEAR(me::momen_to_energy(1, 5, sign * k, 1.7 * d, d, lin.e, lin.v), a * k / d, 1e-15);
        }

    // kx and -kx: equal energies, opposite velocities; ky = 0: no vy.
    const double kx = 1.4 * d, ky = 2.2 * d;
    EXPECT_DOUBLE_EQ(me::momen_to_energy(1, 5, kx, ky, d, t.e, t.v),
                     me::momen_to_energy(1, 5, -kx, ky, d, t.e, t.v));
    const auto plus = me::momen_to_velocity(1, kx, ky, d, t.v);
    const auto minus = me::momen_to_velocity(1, -kx, ky, d, t.v);
    EXPECT_DOUBLE_EQ(plus.vx, -minus.vx);
    EXPECT_DOUBLE_EQ(plus.vy, minus.vy);
    EXPECT_EQ(me::momen_to_velocity(1, kx, 0.0, d, t.v).vy, 0.0);
    // The linear table's velocity: -(e0/hbar) a/d along kx.
    EXPECT_NEAR(me::momen_to_velocity(1, 1.5 * d, d, d, lin.v).vx, -1.602176634e-19 / 1.054571817e-34 * a / d,
                1e-9);
}

TEST_F(MomentumEnergyTest, DrawsAPointOfTheEnergyInTheFirstCellOfEachRow) {
    // A cell of E = a kx spans 0.0005 eV, so the first trial of each row
    // ends the search: two draws per row, three for the choice; at most 100
    // rows contribute.
    struct row {
        int ny;
        int candidates;
    };
    array2<double> sg, dos;
    dos_grid(60, sg, dos);
    for (const row& c : {row{6, 5}, row{151, 100}}) {
        SCOPED_TRACE(c.ny);
        const double a = 0.0005;
        const tables t = linear(40, c.ny, a);
        mr::inirand(161803398);
        double energy = 0.01237;
        const auto k = em::energy_to_momen(1, 40, c.ny, energy, d, 60, dos, sg, t.e, t.v);
        EXPECT_NEAR(me::momen_to_energy(1, 40, k.kx, k.ky, d, t.e, t.v), 0.01237, 0.001);
        EXPECT_EQ(static_cast<int>(k.kx / d), 24); // the only bracketing cell of a row
        EXPECT_LT(k.ky, c.candidates * d);
        EXPECT_EQ(draws_used(), 2 * c.candidates + 3);
    }
}

TEST_F(MomentumEnergyTest, EnergyAboveTheWindowAndBelowTheGrid) {
    array2<double> sg, dos;
    dos_grid(60, sg, dos);
    const tables t = linear(8, 8, 0.1);
    mr::inirand(161803398);
    double energy = 0.7;
    const auto r =
        test_support::run_captured([&] { em::energy_to_momen(1, 8, 8, energy, d, 60, dos, sg, t.e, t.v); });
    ASSERT_FALSE(r.stopped()) << r.out;
    EXPECT_DOUBLE_EQ(energy, 0.49);
    EXPECT_TRUE(has_line(r.out, " Warning energy_to_momen: particle_energy > DOS_EnergyMaximum !"));
    EXPECT_TRUE(has_line(r.out, " Increase DOS_EnergyMaximum ('DOS-Emin-Emax = ... ...')!"));

    // Below every node and below the grid: the start index is held at 1 and
    // with no bracketing cell the nearest node, k = 0, is taken.
    mr::inirand(161803398);
    energy = -0.3;
    const auto k = em::energy_to_momen(1, 8, 8, energy, d, 60, dos, sg, t.e, t.v);
    EXPECT_EQ(k.kx, 0.0);
    EXPECT_EQ(k.ky, 0.0);
    EXPECT_EQ(draws_used(), 3);
}

TEST_F(MomentumEnergyTest, NoDensityOfStatesStopsWithTheListing) {
    array2<double> sg, dos;
    dos_grid(60, sg, dos, 0.0);
    const tables t = linear(8, 8, 0.1);
    mr::inirand(161803398);
    double energy = 0.2;
    const auto r =
        test_support::run_captured([&] { em::energy_to_momen(1, 8, 8, energy, d, 60, dos, sg, t.e, t.v); });
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(has_line(r.out, " Error energy_to_momen: DOS_M(subband,iener) <= 0d0.")) << r.out;
    EXPECT_TRUE(contains(r.out, "No DOS found for scattering in subband = "));
    EXPECT_TRUE(has_line(r.out, " " + std::string(46, '-')));
    // The start index 21 moves on ten points to 31: eight lines of text, three
    // of dashes and the points 11 to 51.
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 8 + 3 + 20 + 1 + 20);
}
