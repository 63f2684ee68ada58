// The k-parallel dispersion: the paths through the zone centre of a 1D run
// and their files for each selector, the detailed per-state files, the
// cluster part of the names when clusters would share files, the 2D files
// with their superlattice part, and the runs that write nothing or stop.
#include "../electronic_structure/kp_matrix_fixture.hpp"

#include "control_routines/flow_control.hpp"
#include "control_routines/superlattice.hpp"
#include "output/control_output.hpp"
#include "profiles/kp_dispersion.hpp"

#include <filesystem>
#include <sstream>

namespace {

namespace ro = sq3::out_routines;
namespace co = sq3::control_output;
using sq3::at1;
using test_support::read_file;
using test_support::run_captured;
using cplx = std::complex<double>;

class KpDispersion : public KpMatrix {
  protected:
    // dim dimensions of GaAs nodes, the cells in the clusters given; the
    // holes of each cluster q have three states on a line sample of three
    // points k = 0, 0.01, 0.02 (1/Angstrom, first k-parallel axis in 1D, the
    // one axis in 2D): E_n(k) = -n - q / 10 - k, per K vector s minus s / 100.
    void device(int dim, std::vector<int> clusters = {}, int sets = 1, int numK = 1) {
        gaas(dim, 4, 2.0, std::move(clusters));
        controls(dim, "finite-differences");
        sq3::get_flow_control::set_dimension();
        auto& qcv = at1(sq3::quantum_solutions::kpchargev, 2).qcv;
        qcv.assign(static_cast<std::size_t>(sq3::gitter::num_qr_regions), {});
        for (int q = 1; q <= sq3::gitter::num_qr_regions; ++q) {
            auto& s = at1(qcv, q);
            s.num_max_ev = 3;
            s.num_bc_sets = sets;
            s.num_kpar = 3;
            s.num_k_sl_points = numK;
            s.int_methodc = "1D";
            s.bz_symmetry_case = 1;
            s.k_yv = sq3::array1<double>({3}, 0.0);
            s.k_zv = sq3::array1<double>({3}, 0.0);
            s.eigenvaluesv.allocate({3, sets, numK, 3}, 0.0);
            s.spinorm.allocate({8, sq3::gitter::dim_qrv(q), 3, sets, numK, 3}, cplx(0));
            for (int p = 1; p <= 3; ++p) {
                (dim == 1 ? s.k_yv : s.k_zv)(p) = 0.01 * (p - 1);
                for (int K = 1; K <= numK; ++K)
                    for (int n = 1; n <= 3; ++n)
                        s.eigenvaluesv(n, 1, K, p) = -n - 0.1 * q - 0.01 * (p - 1) - 0.01 * K;
            }
        }
        std::filesystem::create_directories(dir / "kp");
        co::kp_detailedoutputl = false;
        co::kp_par_dispersionc = "01-10";
    }
    std::string kp_dir() const { return (dir / "kp").string() + "/"; }
    bool has(const std::string& name) const { return std::filesystem::exists(dir / "kp" / name); }
    std::vector<std::vector<double>> rows(const std::string& name) const {
        std::vector<std::vector<double>> r;
        const auto l = test_support::lines(read_file(dir / "kp" / name));
        for (std::size_t i = 1; i < l.size(); ++i) {
            std::istringstream in(l[i]);
            std::vector<double> v;
            for (double x = 0; in >> x;)
                v.push_back(x);
            r.push_back(v);
        }
        return r;
    }
    std::string header(const std::string& name) const {
        return test_support::lines(read_file(dir / "kp" / name)).at(0);
    }
};

} // namespace

TEST_F(KpDispersion, PathsOfALineSample) {
    // A line sample along the first axis: its points lie on the [01]
    // branch at negative abscissa and, once more, on the axis branch.
    device(1);
    const auto p = ro::write_kp_disp_kpar1d(1, "hl", 2, 1, 1, kp_dir(), true);
    EXPECT_EQ(p.p01_00_11.abscissa, (std::vector<double>{-0.02, -0.01, 0.0}));
    EXPECT_EQ(p.p00_10.abscissa, (std::vector<double>{0.0, 0.01, 0.02}));
    EXPECT_EQ(p.p01_00_10.abscissa, (std::vector<double>{-0.02, -0.01, 0.0, 0.01, 0.02}));
    EXPECT_NEAR(p.p01_00_10.energy[0], -2.1 - 0.02 - 0.01, 1e-12);
    // Without detailed output no text file; with it the four per-state files.
    EXPECT_TRUE(std::filesystem::is_empty(dir / "kp"));
    co::kp_detailedoutputl = true;
    ro::write_kp_disp_kpar1d(1, "hl", 2, 1, 1, kp_dir(), true);
    for (const char* f : {"kpar1D_disp_simple_hl_8x8kp_ev002.dat", "kpar1D_disp_01_00_11_hl_8x8kp_ev002.dat",
                          "kpar1D_disp_01_00_10_hl_8x8kp_ev002.dat", "kpar1D_disp_00_10hl_8x8kp_ev002.dat"})
        EXPECT_TRUE(has(f)) << f;
    EXPECT_EQ(rows("kpar1D_disp_01_00_10_hl_8x8kp_ev002.dat").size(), 5u);
    // A state, K vector or variant that is not stored gives empty paths.
    for (const auto& [n, s, v] : {std::tuple{4, 1, 1}, {0, 1, 1}, {1, 2, 1}, {1, 1, 2}})
        EXPECT_TRUE(ro::write_kp_disp_kpar1d(1, "hl", n, s, v, kp_dir(), false).p01_00_11.energy.empty())
            << n;
    EXPECT_TRUE(ro::write_kp_disp_kpar1d(1, "el", 1, 1, 1, kp_dir(), false).p00_10.energy.empty());
    const auto bad = run_captured([&] { ro::write_kp_disp_kpar1d(1, "xx", 1, 1, 1, kp_dir(), false); });
    EXPECT_EQ(bad.message, "Error write_kp_disp_Kpar1D: chargeC ill-defined.");
}

TEST_F(KpDispersion, PathFilesOfEachSelector) {
    device(1);
    ro::kp_dispersion(kp_dir(), 1, 5, 0.0, 0);
    const std::string tail = "_hl_8x8kp_ev_min001_ev_max003.dat";
    EXPECT_EQ(header("kpar1D_disp_00_10" + tail), " k[1/Angstrom]              1            2            3");
    const auto a = rows("kpar1D_disp_00_10" + tail);
    ASSERT_EQ(a.size(), 3u);
    EXPECT_EQ(a[0], (std::vector<double>{0.0, -1.11, -2.11, -3.11}));
    EXPECT_EQ(rows("kpar1D_disp_01_00_11" + tail).size(), 3u);
    const auto c = rows("kpar1D_disp_01_00_10" + tail);
    // Row i of "01-00-10" only while i is within the points of "01-00-11".
    ASSERT_EQ(c.size(), 3u);
    EXPECT_EQ(c[0][0], -0.02);
    EXPECT_FALSE(has("kpar1D_disp_00_10_el_8x8kp_ev_min001_ev_max003.dat"));

    // "01-00": the [01] branch up to Gamma, then the axis from Gamma on.
    fresh();
    device(1);
    co::kp_par_dispersionc = "01-00";
    ro::kp_dispersion(kp_dir(), 2, 2, 0.0, 0, 4);
    const std::string one = "kpar1D_disp_00_10_hl_8x8kp_ev_min002_ev_max002_ind004.dat";
    const auto f = rows(one);
    ASSERT_EQ(f.size(), 6u);
    EXPECT_EQ(f[2][0], 0.0);
    EXPECT_EQ(f[3][0], 0.0);
    EXPECT_FALSE(has("kpar1D_disp_01_00_11_hl_8x8kp_ev_min002_ev_max002_ind004.dat"));

    // A first state above the last gives the last alone.
    ro::kp_dispersion(kp_dir(), 7, 9, 0.0, 0);
    EXPECT_EQ(header("kpar1D_disp_00_10_hl_8x8kp_ev_min003_ev_max003.dat"), " k[1/Angstrom]              3");
}

TEST_F(KpDispersion, ClustersThatWouldShareFilesCarryTheirNumbers) {
    device(1, {1, 0, 2});
    ro::kp_dispersion(kp_dir(), 1, 3, 0.0, 0);
    for (const char* q : {"001", "002"}) {
        const std::string name =
            std::string("kpar1D_disp_00_10_hl_8x8kp_qc") + q + "_ev_min001_ev_max003.dat";
        ASSERT_TRUE(has(name)) << name;
        EXPECT_NEAR(rows(name)[0][1], q[2] == '1' ? -1.11 : -1.21, 1e-12);
    }
    EXPECT_FALSE(has("kpar1D_disp_00_10_hl_8x8kp_ev_min001_ev_max003.dat"));
}

TEST_F(KpDispersion, TwoDimensionsOneFilePerStateAndKVector) {
    device(2, {}, 1, 2);
    sq3::superlattice::superlattice2dlv[0] = true;
    ro::kp_dispersion(kp_dir(), 1, 2, 0.0, 0);
    sq3::superlattice::superlattice2dlv[0] = false;
    for (const char* K : {"0001", "0002"}) {
        const std::string sl = std::string("_kSL") + K;
        EXPECT_TRUE(has("kpar2D_disphl8x8kp_ev001" + sl + ".dat")) << K;
        const auto a = rows("kpar2D_disp_00_10_hl_8x8kp_ev_min001_ev_max002" + sl + ".dat");
        ASSERT_EQ(a.size(), 3u);
        EXPECT_NEAR(a[2][0], 0.02, 1e-12);
        EXPECT_NEAR(a[2][2], -2.1 - 0.02 - 0.01 * (K[3] - '0'), 1e-6);
    }
    const auto per_state = rows("kpar2D_disphl8x8kp_ev002_kSL0002.dat");
    ASSERT_EQ(per_state.size(), 2u);  // the first line is read as a header
    EXPECT_EQ(per_state[1][0], 0.02); // full precision
    EXPECT_EQ(per_state[1][1], -2.0 - 0.1 - 0.02 - 0.02);
}

TEST_F(KpDispersion, RunsThatWriteNothingOrStop) {
    device(3);
    ro::kp_dispersion(kp_dir(), 1, 3, 0.0, 0);
    EXPECT_TRUE(std::filesystem::is_empty(dir / "kp"));
    fresh();
    device(1, {}, 2);
    const auto r = run_captured([&] { ro::kp_dispersion(kp_dir(), 1, 3, 0.0, 0); });
    ASSERT_TRUE(r.stopped());
    EXPECT_EQ(r.message, "Error kp_dispersion: Modify filenameC to include 'dim_bound'.");
    EXPECT_TRUE(std::filesystem::is_empty(dir / "kp"));
}
