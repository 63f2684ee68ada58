// The one-value-per-line maps of 2D data that no step writes: a vector on
// the doubled node grid, the three kinds of axes, the mass maps of a device
// without quantum clusters; and the cell-averaged current fields over the
// interior cells.
#include "current_block/mobility_services.hpp"
#include "electronic_structure/setup_and_storage_of_data/quantum_state_store.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "input_parser/current_cluster/mod_current_cluster_grid_points.hpp"
#include "model_solid_theory/mod_new_band_struc.hpp"
#include "profiles/current_output.hpp"
#include "profiles/grid_maps2d.hpp"

#include "../current_block/current_device_fixture.hpp"
#include "../electronic_structure/sg_store_fixture.hpp"
#include "profile_text.hpp"

#include <filesystem>

using current_test::CurrentDevice;
using profile_test::numbers_of;
namespace gi = sq3::gitter;
namespace o2 = sq3::out_routines2d;

namespace {

class GridMaps2d : public CurrentDevice {
  protected:
    // The numbers of a file, one per line.
    static std::vector<double> values(const std::string& file) {
        std::vector<double> v;
        for (const auto& l : lines(file))
            v.push_back(numbers_of(l).at(0));
        return v;
    }
};

} // namespace

TEST_F(GridMaps2d, VectorOnTheDoubledNodeGrid) {
    // Material 2 above y = 5 nm: the nodes of j = 2 have a second address
    // for their upper octants 3 and 4.
    device({2, 2}, 1.3, 0.1, {1, 1, 2, 2}, 3);
    std::vector<double> v(static_cast<std::size_t>(gi::lengvecv));
    for (int a = 1; a <= gi::lengvecv; ++a)
        v[static_cast<std::size_t>(a - 1)] = a;
    ASSERT_FALSE(run([&] { o2::data_on_dble_grid(v, "dble.txt"); }).stopped());
    const auto lines_written = lines("dble.txt");
    ASSERT_EQ(lines_written.size(), 36u);             // 2 n_1 x 2 n_2
    EXPECT_EQ(lines_written[0], "   1.00000000E+00"); // a blank, then ES16.8
    const auto got = values("dble.txt");
    // Node (i, j): lines 12 (i - 1) + 2 (j - 1) for octants 1 and 3, and 6
    // lines further for octants 2 and 4.
    const auto at = [&](int i, int j, int half, int k) {
        return got.at(static_cast<std::size_t>(12 * (i - 1) + 6 * half + 2 * (j - 1) + k));
    };
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) {
            const int a = gi::addressm(i, j, 1);
            const int upper = j == 2 ? a + 1 : a;
            for (int half : {0, 1}) {
                EXPECT_EQ(at(i, j, half, 0), a) << i << j << half;
                EXPECT_EQ(at(i, j, half, 1), upper) << i << j << half;
            }
        }
}

TEST_F(GridMaps2d, AxesOfTheMaterialAndNodeGrids) {
    device({2, 3});
    const struct {
        int kind;
        std::vector<double> x, y;
    } cases[] = {
        {1, {2.5, 7.5}, {2.5, 7.5, 12.5}},
        {2, {-0.05, 0.05, 4.95, 5.05, 9.95, 10.05}, {-0.05, 0.05, 4.95, 5.05, 9.95, 10.05, 14.95, 15.05}},
        {3, {0, 5, 10}, {0, 5, 10, 15}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        const std::string base = "axes" + std::to_string(c.kind);
        ASSERT_FALSE(run([&] { o2::print_x_y_axes(c.kind, base + "   "); }).stopped());
        const auto x = values(base + "_X.dat"), y = values(base + "_Y.dat");
        ASSERT_EQ(x.size(), c.x.size());
        ASSERT_EQ(y.size(), c.y.size());
        for (std::size_t n = 0; n < x.size(); ++n)
            EXPECT_NEAR(x[n], c.x[n], 1e-9) << n;
        for (std::size_t n = 0; n < y.size(); ++n)
            EXPECT_NEAR(y[n], c.y[n], 1e-9) << n;
    }
    ASSERT_FALSE(run([] { o2::print_x_y_axes(4, "axes4"); }).stopped());
    EXPECT_FALSE(std::filesystem::exists("axes4_X.dat"));

    // Without quantum clusters only the axes of the mass maps are written.
    ASSERT_FALSE(run([] { o2::mass_out2d(1, "el", "./"); }).stopped());
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator("."))
        if (e.path().filename().string().rfind("mass_", 0) == 0) ++files;
    EXPECT_EQ(files, 4);
    EXPECT_EQ(values("mass_grid_P_X.dat").size(), 6u);
}

// The cell averages over the interior cells: with a uniform current along x
// the one interior cell of a 3 x 3 x 3 device carries it, every other cell 0.
TEST_F(GridMaps2d, CellAveragedCurrentsOfTheInteriorCells) {
    device({3, 3, 3}, 1.30, 0.10);
    current_fields();
    sq3::mod_transport_models::simple_drift[0].minimum_densityv = {1e30, 1e30};
    constexpr double slope = 1e4; // V/m
    for (int k = 1; k <= 4; ++k)
        for (int j = 1; j <= 4; ++j)
            for (int i = 1; i <= 4; ++i)
                sq3::fermi_level::fermi_nv(gi::addressm(i, j, k)) =
                    profile_test::q * (0.5 + slope * (i - 1) * 5e-9);
    sq3::mod_current_cluster_grid_points::n_current_clusters_defined = 1;
    sq3::mod_current_cluster_grid_points::cluster_active = {true};
    const double mu = sq3::current_functions::get_mobility3d(1, 1, 1, 8, 2, 1, 1, 7, "el");
    const double j_x = profile_test::q * 1e30 * mu * 1e-4 * slope * 1e-4; // A/cm^2
    const auto r = run([] { o2::current_output_new("", 3); });
    ASSERT_FALSE(r.stopped()) << r.out;
    EXPECT_TRUE(test_support::has_line(r.out, " Current density output done in units of [A/cm^2]."));
    for (const char* axis : {"x", "y", "z"}) {
        SCOPED_TRACE(axis);
        const auto v = values(std::string("current_el3D_") + axis + "_ind003.dat");
        ASSERT_EQ(v.size(), 125u); // 5 x 5 x 5 points with the borders
        for (std::size_t p = 0; p < v.size(); ++p) {
            // Cell (2, 2, 2) and its copies on the border points.
            const bool centre = p == 2 + 5 * 2 + 25 * 2;
            const double want = centre && axis[0] == 'x' ? j_x : 0.0;
            EXPECT_NEAR(v[p], want, 1e-5 * j_x) << p;
        }
    }
}

namespace {

class MassMaps2d : public sg_test::SgStore {
  protected:
    void SetUp() override {
        SgStore::SetUp();
        old_dir = std::filesystem::current_path();
        dir = test_support::fresh_dir("mass_maps2d");
        std::filesystem::current_path(dir);
    }
    void TearDown() override {
        std::filesystem::current_path(old_dir);
        test_support::remove_scratch_dir(dir);
        SgStore::TearDown();
    }
    std::filesystem::path dir, old_dir;
};

std::vector<double> numbers_in(const std::string& file) {
    std::vector<double> v;
    for (const auto& l : test_support::lines_of(test_support::read_file(file)))
        v.push_back(numbers_of(l).at(0));
    return v;
}

} // namespace

// Two columns of 1 nm cells, GaAs | AlAs (masses 0.06 and 0.15), one
// electron equation over both: the in-plane masses on the material grid and
// the parallel mass on the doubled node grid.
TEST_F(MassMaps2d, MassesOfTheEquationsOfABand) {
    bands = {{1, sg_test::one_band(1)}, {2, sg_test::one_band(1)}};
    gamma_mass = {{1, 0.06}, {2, 0.15}};
    grid_test::mesh({{{0, 1, 2}, {0, 1, 2}}, {1, 2, 1, 2}, {1, 1, 1, 1}});
    ASSERT_FALSE(
        grid_test::run_stopping([] { sq3::quantumregionsetup::build_quantum_cluster_maps(); }).did_stop);
    sq3::type_material_info a, b;
    a.material_name = "GaAs";
    b.material_name = "AlAs";
    sq3::module_type_material_info::material_info = {a, b};
    sg_test::one_minimum_split_bands(2);
    auto old = std::make_unique<sg_test::nbs::old_material_band_struc>();
    old->material = {sg_test::one_band(1), sg_test::one_band(1)};
    sg_test::nbs::old_mat_band_struc = std::move(old);
    auto q = model(1, {1});
    q.dirs = {1, 1, 0};
    sq3::mod_qm_models::qm_models = {q};
    ASSERT_FALSE(
        grid_test::run_stopping([] { sq3::allocate_quantum_states::allocate_quantum_states_sg(); }).did_stop);

    const auto r = grid_test::run_stopping([] { o2::mass_out2d(1, "el", "./"); });
    ASSERT_FALSE(r.did_stop) << r.out << r.message;
    const std::string tail = "cb001_qc001_sg001_deg001value.dat";
    for (const char* c : {"mass_V1_", "mass_V2_"}) {
        SCOPED_TRACE(c);
        // Cells (1, 1), (1, 2), (2, 1), (2, 2): x outer, y inner.
        const auto v = numbers_in(c + tail);
        ASSERT_EQ(v.size(), 4u);
        for (std::size_t n = 0; n < 4; ++n)
            EXPECT_NEAR(v[n], n < 2 ? 0.06 : 0.15, 1e-12) << n;
    }
    const auto p = numbers_in("mass_P_" + tail);
    ASSERT_EQ(p.size(), 36u);
    const auto& eq = sq3::quantum_models::def_quantum_modelsm.at(0).sg_chargeV[0].sg.at(0);
    // Node (3, 1), octants 1 and 3: the cells of AlAs to its left.
    const double right = eq.mass_parallelm(1, gi::quantumreg_num_dblev(gi::addressm(3, 1, 1)));
    EXPECT_NEAR(right, 0.15, 1e-12);
    EXPECT_NEAR(p[24], right, 1e-12);
    EXPECT_TRUE(std::filesystem::exists("mass_grid_V_X.dat"));
    // A band without a single-band equation writes no mass files.
    ASSERT_FALSE(grid_test::run_stopping([] { o2::mass_out2d(1, "hl", "./"); }).did_stop);
    EXPECT_FALSE(std::filesystem::exists("mass_V1_vb001_qc001_sg001_deg001value.dat"));
}
