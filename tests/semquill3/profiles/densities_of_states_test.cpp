// Densities of states from single-band eigenvalues: the binning on the DOS
// grid, the local density of states of the well of sg_state_fixture.hpp and
// the map over a sweep read back from the sweep eigenvalue file.
#include "control_routines/sweeps.hpp"
#include "input_parser/mod_global_parameters.hpp"
#include "input_parser/region_cluster/module_type_material_info.hpp"
#include "input_parser/region_cluster/region_cluster_data.hpp"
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

// Fixture for the single-band tests: it puts a different degeneracy on each of the two materials,
// so a density of states that uses the wrong material's weight shows up as a wrong factor.
class DosTest : public SgStateOutputTest {
  protected:
    // The base set-up must come first, because it builds the model whose degeneracy table is
    // replaced here.
    void SetUp() override {
        SgStateOutputTest::SetUp();
        // Degeneracy 2 in material 1, 3 in material 2.
        auto& deg = model().sg_chargeV[0].sg[0].degeneracy;
        // The table is indexed (1, material). Everything is filled with 2 first, then the entry of
        // material 2 is raised to 3.
        deg.allocate({1, 2}, 2.0);
        deg(1, 2) = 3.0;
    }
};

// The (x, energy, value) lines of a map's column file.
struct map_point {
    double x, e, v;
};
// Reads a map file back as a flat list in file order. A line that does not hold exactly three
// numbers is dropped without a message, so the callers check the size of the list before they use
// it.
std::vector<map_point> map_of(const std::string& file) {
    std::vector<map_point> m;
    for (const auto& l : test_support::lines_of(test_support::read_file(file))) {
        const auto n = numbers_of(l);
        if (n.size() == 3) m.push_back({n[0], n[1], n[2]});
    }
    return m;
}

} // namespace

// Checks the binning with energies chosen by hand. Bin i reaches half a grid spacing to either
// side of grid point i, and both borders belong to it. With spacing 0.25, the energy 0.3 lies in
// 0.125 .. 0.375 and counts for the second point only, while 0.375 counts for the second and the
// third.
TEST_F(DosTest, BinsOnTheGridAndTheWindowIndicator) {
    struct row {
        const char* what;
        std::vector<double> grid;
        std::vector<double> energies;
        std::vector<double> dos; // in units of the weight 2
    };
    // Grid spacing 0.25: the bin borders 0.125, 0.375, ... are exact.
    const std::vector<double> g5 = {0, 0.25, 0.5, 0.75, 1.0};
    // The first and last bins end at the window's edges, so -1e-12 is already outside. With two
    // points the spacing is 1.0 and the shared border 0.5: 0.2 and 0.5 fall in the first bin, 0.5
    // and 0.8 in the second, two each.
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
        // A single point has no spacing, so 0 is passed; its bin shrinks to the point itself, and
        // 0.5000001 no longer counts.
        const double de = n > 1 ? r.grid[1] - r.grid[0] : 0.0;
        // The array starts at -5 so that a bin which is only added to, or never written, cannot
        // pass for an empty one.
        std::vector<double> dos(r.grid.size(), -5.0);
        ro::calculatedos("el", 1, 1, 1, n, r.grid, de, r.energies, dos);
        // Exact comparison is possible because each entry is a small count times the weight 2, the
        // degeneracy of material 1.
        for (std::size_t i = 0; i < dos.size(); ++i)
            EXPECT_EQ(dos[i], 2.0 * r.dos[i]) << i;
    }
    std::vector<double> dos(5);
    // The carrier name is checked even though the list of energies is empty.
    const auto bad = run([&] { ro::calculatedos("ex", 1, 1, 1, 5, g5, 0.25, {}, dos); });
    EXPECT_TRUE(bad.stopped());
    EXPECT_TRUE(contains(bad.out, "Error CalculateDOS: chargeC ill-defined.")) << bad.out;

    // The indicator is 1 on the closed interval, both ends included, and 0 outside. The start
    // value -1 shows that the result is set in either case.
    double result = -1;
    for (const auto& [e, expected] : std::vector<std::pair<double, double>>{
             {0.6, 1.0}, {0.9, 1.0}, {0.75, 1.0}, {0.5999999, 0.0}, {0.9000001, 0.0}}) {
        ro::deltafunctionenergyinterval(0.6, 0.9, e, result);
        EXPECT_EQ(result, expected) << e;
    }
}

// Compares, node by node, the map summed over all energies with the weighted sum of the squared
// wave functions. As each state falls into one bin, the sum does not depend on which bin that is;
// the bins themselves are checked separately in the loop.
TEST_F(DosTest, LocalDensityOfStatesSumsTheWeightedStateDensities) {
    // Window 0 .. 0.7 eV in 0.01 eV steps: the four well energies 0.0375,
    // 0.15, 0.3375 and 0.6 eV fall inside one bin each.
    co::dos_energyminimum = 0.0;
    // 71 points over 0.7 eV give the 0.01 eV step, so a bin reaches 0.005 eV to either side. The
    // state at 0.0375 eV therefore lands at 0.04 eV, whose bin is 0.035 .. 0.045.
    co::dos_energymaximum = 0.7;
    co::dos_points = 71;
    const auto r = run([] { ro::outputlocaldos("el", 1, 1, 1, "LocalDOS_test", "out"); });
    ASSERT_FALSE(r.stopped()) << r.out;
    EXPECT_TRUE(contains(r.out, "Output local density of states (LDOS): el")) << r.out;
    EXPECT_TRUE(exists("out/LocalDOS_test.fld"));
    const auto m = map_of("out/LocalDOS_test_ij.dat");
    // One line for each pair of the 11 nodes and the 71 energy points, empty bins included.
    ASSERT_EQ(m.size(), 11u * 71u);
    std::vector<double> sum(nodes + 1, 0.0);
    for (const auto& p : m) {
        // Positions start at 0 and nodes at 1, with one node per unit of x: x = 4 is node 5. Slot
        // 0 of the sum stays unused.
        const int node = static_cast<int>(std::lround(p.x)) + 1;
        sum[static_cast<std::size_t>(node)] += p.v;
        if (p.v == 0) continue;
        // Only the bins of the four energies hold anything.
        bool near_state = false;
        // The half step is the largest distance between a state and the centre of its bin; the
        // 1e-12 only absorbs rounding.
        for (int n = 1; n <= 4; ++n)
            near_state = near_state || std::abs(p.e - energy(n)) <= 0.005 + 1e-12;
        EXPECT_TRUE(near_state) << p.e;
    }
    for (int node = 1; node <= nodes; ++node) {
        if (node == 6) continue; // the interface node
        // Nodes 1 to 5 carry the degeneracy of material 1 and nodes from 7 on that of material 2.
        // Node 6 lies between them, so neither weight is expected there.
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

// Runs two steps of a temperature sweep, reads the map made from the eigenvalue file, and then
// feeds the reader damaged files.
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
        // The temperature is set before each call because it becomes the x value of that step's
        // row: 300 for step 0, 310 for step 1. The steps must run in order, since the map of step
        // 1 is built from the records of both.
        gp::lattice_temp = 300.0 + 10 * step;
        const auto r = run([&] { ro::ev_and_ef_out_sg("el", 1, 1, 3, "out", 1.0, step); });
        ASSERT_FALSE(r.stopped()) << r.out;
    }
    std::string kind;
    double value = 0;
    int steps = 0;
    bool any = false;
    // The sweep's name and number of steps are asked for, not written out, because the file names
    // and the number of rows in the map depend on them.
    sq3::sweeps::getsweepinfo(kind, value, steps, any);
    const std::string base = "out/DOS_" + kind + "_ev1D_cb001_qc001_sg001_deg001_dir";
    ASSERT_TRUE(exists(base + ".fld")) << base;
    const auto m = map_of(base + "_ij.dat");
    // The map has its full size from the start: steps + 1 rows of 21 energies, whether or not a
    // step has been calculated.
    ASSERT_EQ(m.size(), static_cast<std::size_t>((steps + 1) * 21));
    double row1 = 0, row2 = 0, later = 0;
    for (const auto& p : m)
        (p.x == 300.0 ? row1 : p.x == 310.0 ? row2 : later) += p.v;
    // States 1 and 2 (0.0375, 0.15 eV) lie in the window, state 3 not.
    EXPECT_EQ(row1, 4.0);
    // Two states in the window times the degeneracy 2 give 4 in each calculated row; the third
    // state, at 0.3375 eV, lies above the maximum of 0.2 eV.
    EXPECT_EQ(row2, 4.0);
    EXPECT_EQ(later, 0.0);

    // A sweep file shorter than the step or with a bad value stops naming it.
    const std::string file = "out/" + kind + "_ev1D_cb001_qc001_sg001_deg001_dir.dat";
    struct bad_file {
        const char* text;
        const char* message;
    };
    // Step 1 needs two records. The first text has only one, the second has an unreadable number
    // in its second record.
    for (const bad_file& b : {bad_file{" 0.1 0.03 0.15 0.33\n", "ends in record 2"},
                              bad_file{" 0.1 0.03 0.15 0.33\n 0.2 0.03 x1 0.33\n", "record 2 of the file"}}) {
        // The temporary stream replaces the sweep file's contents and is closed at the end of this
        // statement, so the text is on disk before the reader opens it.
        std::ofstream(file) << b.text;
        // The reader takes directory and stem separately: dropping 4 characters in front removes
        // "out/", and a length shorter by 8 also removes ".dat".
        const auto r =
            run([&] { ro::outputdos_sweep("out", file.substr(4, file.size() - 8), 1, "el", 1, 1, 1, 1, 3); });
        EXPECT_TRUE(r.stopped());
        EXPECT_TRUE(contains(r.out, b.message)) << r.out;
        EXPECT_TRUE(contains(r.out, file)) << r.out;
    }
}

namespace {

// Two clusters over the same ten cells: cells 1-5 form cluster 1 (single
// band only), cells 6-10 cluster 2 whose holes are k.p; the k.p holes of
// cluster 2 stored on a 5 x 5 k-parallel grid.
struct kp_call {
    std::string what, carrier;
    // Cluster number for the dispersion call, step index for the writing call (-1 when none is
    // given), 0 for the integration.
    int iqc = 0;
    // The integer arguments and array sizes, in the order in which the replaced function below
    // lists them.
    std::vector<int> ints;
};

// Replaces the three services behind the k.p density of states by recorders. The tests then check
// which calls are made, in what order and with what sizes, without solving or integrating
// anything.
class KpDosTest : public FieldFilesTest {
  protected:
    std::vector<kp_call> calls;

    void SetUp() override {
        FieldFilesTest::SetUp();
        namespace qm = sq3::quantum_models;
        grid_test::mesh(
            {{grid_test::even_planes(10, 1.0)}, std::vector<int>(10, 1), {1, 1, 1, 1, 1, 2, 2, 2, 2, 2}});
        // The cluster maps are derived from the mesh, so they are built after it; the check for
        // two regions guards the cluster numbers used below.
        const auto r = grid_test::run_stopping([] { sq3::quantumregionsetup::build_quantum_cluster_maps(); });
        ASSERT_FALSE(r.did_stop) << r.out;
        ASSERT_EQ(sq3::gitter::num_qr_regions, 2);
        sq3::type_material_info zincblende;
        zincblende.material_model_number = 1;
        sq3::module_type_material_info::material_info = {zincblende};
        sq3::module_cluster_to_material::cluster_to_material = {1};
        sq3::mod_belongs_to_cluster::belongs_to_cluster = std::vector<int>(10, 1);
        // Appends one model record per cluster, in cluster order: single-band holes for cluster 1,
        // 6-band holes for cluster 2. Electrons are single-band in both, which leaves the holes of
        // cluster 2 as the only k.p carrier.
        for (const char* hole_model : {"sg_1b", "kp_6b"}) {
            auto& rec = qm::def_quantum_modelsm.emplace_back();
            rec.num_mat_qc = 1;
            rec.treat_elc.allocate({1, 1}, "sg_1b");
            rec.treat_hlc.allocate({1, 3}, hole_model);
            rec.num_condv.allocate({1}, 1);
            rec.num_valv.allocate({1}, 3);
        }
        auto& holes = sq3::quantum_solutions::kpchargev[1].qcv;
        // The list has a place for each cluster, counted from 0, so holes[1] belongs to cluster 2;
        // the entry of cluster 1 keeps its defaults.
        holes.resize(2);
        holes[1].num_max_ev = 3;
        holes[1].kind_kpc = "6x6";
        // Two steps to each side of the centre give the 5 x 5 grid; one quadrant with its axes has
        // 3 x 3 points.
        holes[1].num_kpar_side1 = holes[1].num_kpar_side2 = 2;
        holes[1].range_k = 0.25;
        namespace ds = sq3::dos_services;
        // Fills the caller's array with rising energies, so that the window checks have known
        // limits. The array's size is recorded as well, since the caller must provide it.
        ds::getenergydispersion = [this](std::string_view c, int iqc, int num_ev, int nkx, int nky,
                                         std::string_view model, int from_file, std::vector<double>& e) {
            calls.push_back({"getenergydispersion " + std::string(model),
                             std::string(c),
                             iqc,
                             {num_ev, nkx, nky, from_file, static_cast<int>(e.size())}});
            for (std::size_t i = 0; i < e.size(); ++i)
                e[i] = energy_of(i);
        };
        // Records only the shapes and leaves the result array as it was; the numbers of the
        // density of states are not tested here.
        ds::gendos_driver = [this](int dim_k, int nb, int nkx1, int nkx2, int nky, int nb2,
                                   std::string_view lattice, double, std::span<const double>,
                                   std::span<double>, double, double, int points, sq3::matrix_view<double> sg,
                                   sq3::matrix_view<double> dos) {
            calls.push_back(
                {"gendos_driver " + std::string(lattice),
                 "",
                 0,
                 {dim_k, nb, nkx1, nkx2, nky, nb2, points, sg.rows(), sg.cols(), dos.rows(), dos.cols()}});
        };
        ds::write_dos = [this](std::string_view c, int points, sq3::matrix_view<const double>,
                               sq3::matrix_view<const double>, int num_ev, double kmax,
                               std::string_view directory, std::optional<int> index) {
            calls.push_back({"write_dos " + std::string(directory),
                             std::string(c),
                             index.value_or(-1),
                             {points, num_ev, static_cast<int>(kmax * 100)}});
        };
        // This window encloses all the energies handed out above, so a run with these settings
        // prints no warning.
        co::dos_energyminimum = -1.0;
        co::dos_energymaximum = 1.0;
        co::dos_points = 11;
    }
    static double energy_of(std::size_t i) { return -0.5 + 0.01 * static_cast<double>(i); }
    template <class F> static test_support::captured run(F&& f) { return test_support::run_captured(f); }
};

} // namespace

// A cluster without k.p carriers must be passed over without ending the loop over clusters.
TEST_F(KpDosTest, LaterClustersKeepTheirDensityOfStates) {
    // Cluster 1 has no k.p carrier; cluster 2's holes are integrated and
    // written with the step.
    const auto r = run([] { ro::outputdos("kp/", 7); });
    ASSERT_FALSE(r.stopped()) << r.out;
    EXPECT_EQ(r.out, "");
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].what, "getenergydispersion 6x6");
    EXPECT_EQ(calls[0].carrier, "hl");
    EXPECT_EQ(calls[0].iqc, 2);
    // Three subbands, two steps in each direction, and room for 3 x 3 x 3 = 27 energies.
    EXPECT_EQ(calls[0].ints, (std::vector<int>{3, 2, 2, 0, 3 * 3 * 3}));
    EXPECT_EQ(calls[1].what, "gendos_driver zb");
    // The grid is passed as 3 points per direction, one more than the steps; the two arrays are 2
    // x 11 and 3 x 11 for the 11 energy points.
    EXPECT_EQ(calls[1].ints, (std::vector<int>{2, 3, 3, 3, 3, 3, 11, 2, 11, 3, 11}));
    EXPECT_EQ(calls[2].what, "write_dos kp/");
    EXPECT_EQ(calls[2].iqc, 7);
    // The last entry is the k range 0.25 times 100, recorded as an integer.
    EXPECT_EQ(calls[2].ints, (std::vector<int>{11, 3, 25}));
}

// Changes one setting after another on the same fixture, so later cases inherit what earlier ones
// left behind.
TEST_F(KpDosTest, WindowWarningsGridChecksAndWurtzite) {
    // A reference to the holes of cluster 2; what is set through it takes effect in the next run.
    auto& st = sq3::quantum_solutions::kpchargev[1].qcv[1];
    // Energies -0.5 .. -0.24 eV on the 3 x 3 quadrant of 3 subbands: both
    // warnings when the window is too narrow.
    co::dos_energyminimum = -0.4;
    co::dos_energymaximum = -0.3;
    auto r = run([] { ro::outputdos("kp/"); });
    ASSERT_FALSE(r.stopped()) << r.out;
    EXPECT_TRUE(contains(
        r.out, std::string(77, '*') + "\n" +
                   " Warning OutputDOS: It seems that your DOS_EnergyMinimum boundary is too high.\n"))
        << r.out;
    EXPECT_TRUE(
        contains(r.out, " Warning OutputDOS: It seems that your DOS_EnergyMaximum boundary is too low.\n"))
        << r.out;
    // The warnings do not stop the calculation: dispersion, integration and writing are still
    // called once each.
    EXPECT_EQ(calls.size(), 3u);

    // Without the full grid, or with no k-parallel steps: no call at all.
    for (const auto& [complete, side] : {std::pair{0, 2}, std::pair{1, 0}}) {
        // Calls recorded by earlier runs are removed, otherwise the check for none would fail.
        calls.clear();
        st.k_xy_map_complete = complete;
        st.num_kpar_side1 = st.num_kpar_side2 = side;
        r = run([] { ro::outputdos("kp/"); });
        EXPECT_FALSE(r.stopped()) << r.out;
        EXPECT_TRUE(calls.empty()) << complete << side;
    }
    st.k_xy_map_complete = 1;
    // The first side is still 0 from the last pass of the loop, so the sides are now 0 and 3.
    // Unequal sides stop the run, whereas two zeros only skipped the cluster.
    st.num_kpar_side2 = 3;
    r = run([] { ro::outputdos("kp/"); });
    EXPECT_TRUE(r.stopped());
    EXPECT_TRUE(contains(r.out, "Error OutputDOS: numkx /= numky.")) << r.out;

    // The sides still differ here, yet the run stops with the wurtzite message, so the crystal
    // type is examined before the sides are compared.
    sq3::module_type_material_info::material_info[0].material_model_number = 3;
    r = run([] { ro::outputdos("kp/"); });
    EXPECT_TRUE(r.stopped());
    EXPECT_TRUE(contains(r.out, " Determine Delta k...\n")) << r.out;
    EXPECT_TRUE(contains(r.out, "LatticeConstant  = ")) << r.out;
    EXPECT_TRUE(contains(r.out, "5785621829.8")) << r.out;
    EXPECT_TRUE(contains(r.out, "Error OutputDOS: Density of states (DOS) for wurtzite not implemented yet."))
        << r.out;
}
