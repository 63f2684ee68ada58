// Densities of states from single-band eigenvalues: the binning on the DOS
// grid, the local density of states of the well of sg_state_fixture.hpp and
// the map over a sweep read back from the sweep eigenvalue file.
#include "control_routines/sweeps.hpp"
#include "input_parser/mod_global_parameters.hpp"
#include "profiles/densities_of_states.hpp"
#include "profiles/sg_state_output.hpp"

#include "profile_text.hpp"
#include "sg_state_fixture.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace ro = sq3::out_routines;
namespace co = sq3::control_output;
using namespace sg_output_test;
using profile_test::numbers_of;
using test_support::contains;

namespace {

class DosTest : public SgStateOutputTest {
  protected:
    void SetUp() override {
        SgStateOutputTest::SetUp();
        // Degeneracy 2 in material 1, 3 in material 2.
        auto& deg = model().sg_chargeV[0].sg[0].degeneracy;
        deg.allocate({1, 2}, 2.0);
        deg(1, 2) = 3.0;
    }
};

// The (x, energy, value) lines of a map's column file.
struct map_point {
    double x, e, v;
};
std::vector<map_point> map_of(const std::string& file) {
    std::vector<map_point> m;
    for (const auto& l : test_support::lines_of(test_support::read_file(file))) {
        const auto n = numbers_of(l);
        if (n.size() == 3) m.push_back({n[0], n[1], n[2]});
    }
    return m;
}

} // namespace

TEST_F(DosTest, BinsOnTheGridAndTheWindowIndicator) {
    struct row {
        const char* what;
        std::vector<double> grid;
        std::vector<double> energies;
        std::vector<double> dos; // in units of the weight 2
    };
    // Grid spacing 0.25: the bin borders 0.125, 0.375, ... are exact.
    const std::vector<double> g5 = {0, 0.25, 0.5, 0.75, 1.0};
    const row rows[] = {
        {"inside one bin", g5, {0.3}, {0, 1, 0, 0, 0}},
        {"on a border: both bins", g5, {0.375}, {0, 1, 1, 0, 0}},
        {"at the window minimum: bin 1 only", g5, {0.0}, {1, 0, 0, 0, 0}},
        {"at the window maximum: last bin only", g5, {1.0}, {0, 0, 0, 0, 1}},
        {"outside the window: nowhere", g5, {-1e-12, 1.0000001, 7.0}, {0, 0, 0, 0, 0}},
        {"several in one bin", g5, {0.65, 0.7, 0.86}, {0, 0, 0, 3, 0}},
        {"two points: two half-window bins", {0, 1.0}, {0.2, 0.5, 0.8}, {2, 2}},
        {"one point: only its energy", {0.5}, {0.5, 0.5000001}, {1}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        const int n = static_cast<int>(r.grid.size());
        const double de = n > 1 ? r.grid[1] - r.grid[0] : 0.0;
        std::vector<double> dos(r.grid.size(), -5.0);
        ro::calculatedos("el", 1, 1, 1, n, r.grid, de, r.energies, dos);
        for (std::size_t i = 0; i < dos.size(); ++i)
            EXPECT_EQ(dos[i], 2.0 * r.dos[i]) << i;
    }
    std::vector<double> dos(5);
    const auto bad = run([&] { ro::calculatedos("ex", 1, 1, 1, 5, g5, 0.25, {}, dos); });
    EXPECT_TRUE(bad.stopped());
    EXPECT_TRUE(contains(bad.out, "Error CalculateDOS: chargeC ill-defined.")) << bad.out;

    double result = -1;
    for (const auto& [e, expected] : std::vector<std::pair<double, double>>{
             {0.6, 1.0}, {0.9, 1.0}, {0.75, 1.0}, {0.5999999, 0.0}, {0.9000001, 0.0}}) {
        ro::deltafunctionenergyinterval(0.6, 0.9, e, result);
        EXPECT_EQ(result, expected) << e;
    }
}

TEST_F(DosTest, LocalDensityOfStatesSumsTheWeightedStateDensities) {
    // Window 0 .. 0.7 eV in 0.01 eV steps: the four well energies 0.0375,
    // 0.15, 0.3375 and 0.6 eV fall inside one bin each.
    co::dos_energyminimum = 0.0;
    co::dos_energymaximum = 0.7;
    co::dos_points = 71;
    const auto r = run([] { ro::outputlocaldos("el", 1, 1, 1, "LocalDOS_test", "out"); });
    ASSERT_FALSE(r.stopped()) << r.out;
    EXPECT_TRUE(contains(r.out, "Output local density of states (LDOS): el")) << r.out;
    EXPECT_TRUE(exists("out/LocalDOS_test.fld"));
    const auto m = map_of("out/LocalDOS_test_ij.dat");
    ASSERT_EQ(m.size(), 11u * 71u);
    std::vector<double> sum(nodes + 1, 0.0);
    for (const auto& p : m) {
        const int node = static_cast<int>(std::lround(p.x)) + 1;
        sum[static_cast<std::size_t>(node)] += p.v;
        if (p.v == 0) continue;
        // Only the bins of the four energies hold anything.
        bool near_state = false;
        for (int n = 1; n <= 4; ++n)
            near_state = near_state || std::abs(p.e - energy(n)) <= 0.005 + 1e-12;
        EXPECT_TRUE(near_state) << p.e;
    }
    for (int node = 1; node <= nodes; ++node) {
        if (node == 6) continue; // the interface node
        const double w = node < 6 ? 2.0 : 3.0;
        double expected = 0;
        for (int n = 1; n <= 4; ++n)
            expected += 10.0 * w * psi(n, node) * psi(n, node);
        EXPECT_NEAR(sum[static_cast<std::size_t>(node)], expected, 1e-6 * (1 + expected)) << node;
    }
    // Another carrier stops; 2D and 3D write nothing.
    const auto bad = run([] { ro::outputlocaldos("ex", 1, 1, 1, "LocalDOS_bad", "out"); });
    EXPECT_TRUE(contains(bad.out, "Error OutputLocalDOS: chargeC ill-defined.")) << bad.out;
}

TEST_F(DosTest, SweepMapReadsTheStepsWritten) {
    namespace gp = sq3::mod_global_parameters;
    gp::temperaturesweepl = true;
    gp::temperaturesweepnumberofsteps = 4;
    gp::lattice_temp = 300.0;
    co::kp_dos_outl = true;
    co::dos_energyminimum = 0.0;
    co::dos_energymaximum = 0.2;
    co::dos_points = 21;
    // Steps 0 and 1 write the sweep file and its map; the map of step 1
    // holds two rows, the others stay 0.
    for (int step : {0, 1}) {
        gp::lattice_temp = 300.0 + 10 * step;
        const auto r = run([&] { ro::ev_and_ef_out_sg("el", 1, 1, 3, "out", 1.0, step); });
        ASSERT_FALSE(r.stopped()) << r.out;
    }
    std::string kind;
    double value = 0;
    int steps = 0;
    bool any = false;
    sq3::sweeps::getsweepinfo(kind, value, steps, any);
    const std::string base = "out/DOS_" + kind + "_ev1D_cb001_qc001_sg001_deg001_dir";
    ASSERT_TRUE(exists(base + ".fld")) << base;
    const auto m = map_of(base + "_ij.dat");
    ASSERT_EQ(m.size(), static_cast<std::size_t>((steps + 1) * 21));
    double row1 = 0, row2 = 0, later = 0;
    for (const auto& p : m)
        (p.x == 300.0 ? row1 : p.x == 310.0 ? row2 : later) += p.v;
    // States 1 and 2 (0.0375, 0.15 eV) lie in the window, state 3 not.
    EXPECT_EQ(row1, 4.0);
    EXPECT_EQ(row2, 4.0);
    EXPECT_EQ(later, 0.0);

    // A sweep file shorter than the step or with a bad value stops naming it.
    const std::string file = "out/" + kind + "_ev1D_cb001_qc001_sg001_deg001_dir.dat";
    struct bad_file {
        const char* text;
        const char* message;
    };
    for (const bad_file& b : {bad_file{" 0.1 0.03 0.15 0.33\n", "ends in record 2"},
                              bad_file{" 0.1 0.03 0.15 0.33\n 0.2 0.03 x1 0.33\n", "record 2 of the file"}}) {
        std::ofstream(file) << b.text;
        const auto r =
            run([&] { ro::outputdos_sweep("out", file.substr(4, file.size() - 8), 1, "el", 1, 1, 1, 1, 3); });
        EXPECT_TRUE(r.stopped());
        EXPECT_TRUE(contains(r.out, b.message)) << r.out;
        EXPECT_TRUE(contains(r.out, file)) << r.out;
    }
}
