// The bulk dispersion files of the material at a position: the k paths and
// their sign, the parabolic comparison with the masses along the crystal
// axes of the material at that position, the hole shift, the 6-band model,
// the k grid with its fields, and the cases that write nothing.
#include "../electronic_structure/kp_fixture.hpp"

#include "profiles/out_bulk_dispersion.hpp"
#include "store_data/potentials/potentials.hpp"

#include <filesystem>
#include <vector>

namespace bd = sq3::mod_out_bulk_dispersion;
namespace fs = std::filesystem;
using test_support::numbers_of;
using test_support::run_captured;

namespace {

class BulkDispersion : public KpDevice {
  protected:
    // Two cells of 1 nm, one per material, both in an 8-band cluster.
    void pair(const std::vector<std::pair<int, std::string>>& materials, const bands& m = eight_band()) {
        device(materials, {grid_test::even_planes(2)}, {1, 2}, {1, 1});
        models(1, {m, m});
        build_store();
        sq3::potentials::phiv.allocate({sq3::gitter::lengvecv}, 0.0);
    }
    std::string write(double position, std::vector<double> k, int points, bool shift = false,
                      bool paths = true, bool grid = false) {
        const std::vector<double> at = {position};
        const auto r = run_captured([&] {
            bd::out_bulk_dispersion(at, k[0], k[1], k[2], points, (dir / "").string(), shift, paths, grid);
        });
        EXPECT_FALSE(r.stopped()) << r.out << r.message;
        return r.out;
    }
    // The data rows of a file (without its header).
    std::vector<std::vector<double>> rows(const std::string& name) const {
        auto l = test_support::lines_of(test_support::read_file(dir / name));
        std::vector<std::vector<double>> v;
        for (std::size_t n = 1; n < l.size(); ++n)
            v.push_back(numbers_of(l[n]));
        return v;
    }
    static sq3::matrix3 c_along_x() { return {{{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}}}; }
    static void orient(int material, const sq3::matrix3& r) {
        sq3::module_type_material_info::material_info[static_cast<std::size_t>(material - 1)]
            .transform_cxyz_to_xyz = r;
    }
};

} // namespace

TEST_F(BulkDispersion, SingleBandMassesFollowTheCrystalAxesOfThePointsMaterial) {
    // GaN turned with its c axis along x, AlN in the standard orientation;
    // the position lies in AlN and k runs along x, across AlN's c axis.
    pair({{3, "GaN"}, {3, "AlN"}});
    orient(1, c_along_x());
    write(1.5, {0.05, 0, 0}, 4);
    const auto sg = rows("bulk_sg_dispersion_000_kxkykz.dat");
    ASSERT_EQ(sg.size(), 5u);
    const double k = 0.05, e0 = h() * k * k;
    const auto& first = sg.front();
    const auto& last = sg.back();
    EXPECT_NEAR(last[0], 0.5, 1e-12);
    // AlN across c: m_c = 0.3 and m_hh = 0.6369426752 (not 0.32 and 3.571428571 along c).
    EXPECT_NEAR(last[1] - first[1], e0 / 0.3, 2e-5);
    EXPECT_NEAR(first[2] - last[2], e0 / 0.6369426752, 2e-5);

    // With AlN turned like GaN the masses along c apply; all materials share
    // one orientation then, as when only material 1's rotation is asked.
    orient(2, c_along_x());
    write(1.5, {0.05, 0, 0}, 4);
    const auto turned = rows("bulk_sg_dispersion_000_kxkykz.dat");
    EXPECT_NEAR(turned.back()[1] - turned.front()[1], e0 / 0.32, 2e-5);
    EXPECT_NEAR(turned.front()[2] - turned.back()[2], e0 / 3.571428571, 2e-5);
}

TEST_F(BulkDispersion, PathsPointsAndSigns) {
    pair({{1, "GaAs"}, {1, "AlAs"}});
    // One point asked for: three per segment.
    const std::string printed = write(0.5, {-0.01, 0, 0}, 1);
    EXPECT_TRUE(contains(printed, " Material grid point =            1 corresponds to position")) << printed;
    const auto user = rows("bulk_8x8kp_dispersion_000_kxkykz.dat");
    ASSERT_EQ(user.size(), 4u);
    const double kmax = 0.01;
    for (std::size_t i = 0; i < user.size(); ++i) {
        EXPECT_NEAR(user[i][0], -10 * kmax * static_cast<double>(i) / 3, 1e-7); // six digits
        ASSERT_EQ(user[i].size(), 9u);
    }
    // [100] towards the centre (three points), then the centre to [001] (four).
    const auto p100 = rows("bulk_8x8kp_dispersion_100_000_001.dat");
    ASSERT_EQ(p100.size(), 7u);
    const double expected[7] = {-0.1, -0.2 / 3, -0.1 / 3, 0, 0.1 / 3, 0.2 / 3, 0.1};
    for (std::size_t i = 0; i < 7; ++i)
        EXPECT_NEAR(p100[i][0], expected[i], 1e-7);
    // Cubic symmetry: [100] and [001] give the same bands at the same |k|.
    for (std::size_t b = 1; b < 9; ++b)
        EXPECT_NEAR(p100[0][b], p100[6][b], 1e-6);
    EXPECT_EQ(rows("bulk_8x8kp_dispersion_110_000_001.dat").size(), 7u);
    EXPECT_EQ(rows("bulk_8x8kp_dispersion_111_000_001.dat").size(), 7u);
    EXPECT_TRUE(fs::exists(dir / "bulk_sg_dispersion_100_000_001.dat"));
    EXPECT_FALSE(fs::exists(dir / "bulk_sg_dispersion_110_000_001.dat"));
    const auto header =
        test_support::lines_of(test_support::read_file(dir / "bulk_8x8kp_dispersion_000_kxkykz.dat"));
    EXPECT_EQ(header[0],
              "  k[1/nm]           Gamma1[eV]     Gamma2[eV]         h1[eV]         h2[eV]         h3[eV]  "
              "       h4[eV]         h5[eV]         h6[eV]");
}

TEST_F(BulkDispersion, HoleShiftAndTheSixBandModel) {
    pair({{1, "GaAs"}, {1, "AlAs"}}, {{"sg_1b"}, {"kp_6b", "kp_6b", "kp_6b"}});
    write(0.5, {0.01, 0, 0}, 3, true);
    const auto six = rows("bulk_6x6kp_dispersion_000_kxkykz.dat");
    ASSERT_EQ(six.front().size(), 7u); // k and six hole bands
    for (int b = 1; b <= 4; ++b)
        EXPECT_NEAR(six.front()[static_cast<std::size_t>(b)], 0.0, 1e-12);
    EXPECT_NEAR(six.front()[5], -0.341, 1e-9);
    const auto sg = rows("bulk_sg_dispersion_000_kxkykz.dat");
    ASSERT_EQ(sg.front().size(), 4u); // k, hh, lh, so
    EXPECT_NEAR(sg.front()[1], 0.0, 1e-12);
}

TEST_F(BulkDispersion, GridOfWaveVectorsWithOneFieldPerBand) {
    pair({{1, "GaAs"}, {1, "AlAs"}});
    write(0.5, {0.03, 0, 0}, 3, false, false, true);
    EXPECT_FALSE(fs::exists(dir / "bulk_8x8kp_dispersion_000_kxkykz.dat"));
    const auto grid =
        test_support::lines_of(test_support::read_file(dir / "bulk_8x8kp_dispersion3D_ijk.dat"));
    ASSERT_EQ(grid.size(), 125u);
    // kx fastest, from -(N-1)/N kmax to (N-1)/N kmax in steps of kmax/N.
    EXPECT_NEAR(numbers_of(grid[0])[0], -0.02, 1e-15);
    EXPECT_NEAR(numbers_of(grid[1])[0], -0.01, 1e-15);
    EXPECT_NEAR(numbers_of(grid[5])[1], -0.01, 1e-15);
    EXPECT_NEAR(numbers_of(grid[124])[2], 0.02, 1e-15);
    EXPECT_EQ(numbers_of(grid[62]).size(), 11u);
    EXPECT_NEAR(numbers_of(grid[62])[3], 0.622482, 1e-6); // the zone centre in the middle
    int fields = 0;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().extension() == ".fld") ++fields;
    EXPECT_EQ(fields, 8);
    EXPECT_TRUE(fs::exists(dir / "bulk_8x8kp_dispersion3D_soh2.fld"));
}

TEST_F(BulkDispersion, NothingWithoutQuantumClusterOrKpAtThePosition) {
    device({{1, "GaAs"}, {1, "AlAs"}}, {grid_test::even_planes(2)}, {1, 2}, {1, 0});
    models(1, {eight_band()});
    build_store();
    sq3::potentials::phiv.allocate({sq3::gitter::lengvecv}, 0.0);
    EXPECT_TRUE(contains(write(1.5, {0.01, 0, 0}, 3, false, true, true),
                         " Info out_bulk_dispersion: No k.p done here."));
    sq3::gitter::num_qr_regions = 0;
    EXPECT_EQ(write(0.5, {0.01, 0, 0}, 3, false, true, true),
              " Info out_bulk_dispersion: No quantum cluster defined.\n");
    for (const auto& e : fs::directory_iterator(dir))
        EXPECT_NE(e.path().filename().string().rfind("bulk_", 0), 0u) << e.path();
}
