// The state fields of 2D and 3D runs: the mappings onto the nodes and the
// unknowns with their unit conversion, scale and shift, and the k.p state
// fields with their names, ranges, scaling and shifted copies.
#include "../electronic_structure/kp_matrix_fixture.hpp"

#include "control_routines/flow_control.hpp"
#include "grid_and_geometry/structure_functions.hpp"
#include "output/control_output.hpp"
#include "profiles/state_fields.hpp"
#include "sq3_output_files.hpp"
#include "store_data/physical_data.hpp"

#include <filesystem>

namespace {

namespace ro = sq3::out_routines;
namespace co = sq3::control_output;
namespace gi = sq3::gitter;
using sq3::at1;
using test_support::run_captured;
using cplx = std::complex<double>;

class StateFields : public KpMatrix {
  protected:
    // A grid of GaAs nodes 1 nm apart in dim dimensions, the cells in the
    // clusters given (all in cluster 1 by default).
    void grid(int dim, int nodes, std::vector<int> clusters = {}) {
        gaas(dim, nodes, 10.0, std::move(clusters));
        controls(dim, "finite-differences");
        sq3::get_flow_control::set_dimension();
    }
    // Holes of the 8-band model in cluster 1: state n at k-parallel point p
    // holds component b = (b + i n) / 100 at every point, energy -n - p / 10.
    void holes(int states, int kpar) {
        auto& qcv = at1(sq3::quantum_solutions::kpchargev, 2).qcv;
        qcv.assign(1, {});
        auto& s = at1(qcv, 1);
        s.num_max_ev = states;
        s.num_bc_sets = 1;
        s.num_kpar = kpar;
        s.num_k_sl_points = 1;
        const int G = gi::dim_qrv(1);
        s.eigenvaluesv.allocate({states, 1, 1, kpar}, 0.0);
        s.spinorm.allocate({8, G, states, 1, 1, kpar}, cplx(0));
        for (int p = 1; p <= kpar; ++p)
            for (int n = 1; n <= states; ++n) {
                s.eigenvaluesv(n, 1, 1, p) = -n - 0.1 * p;
                for (int g = 1; g <= G; ++g)
                    for (int b = 1; b <= 8; ++b)
                        s.spinorm(b, g, n, 1, 1, p) = cplx(b, n) / 100.0;
            }
        std::filesystem::create_directories(dir / "kp");
    }
    static double density(int n) {
        double d = 0;
        for (int b = 1; b <= 8; ++b)
            d += (b * b + n * n) / 1e4;
        return d;
    }
    bool has(const std::string& stem) const { return std::filesystem::exists(dir / "kp" / (stem + ".fld")); }
    test_support::field_file field(const std::string& stem) const {
        return test_support::read_field(dir / "kp", stem);
    }
    std::string kp_dir() const { return (dir / "kp").string() + "/"; }
};

} // namespace

TEST_F(StateFields, NodesGetConvertedScaledAndShiftedValuesOutsideOnlyTheShift) {
    // A cube of 3 x 3 x 3 nodes, the upper cells in no cluster: the nodes of
    // cluster 1 get 1000 s r + E and (31.62.. s a + E, 31.62.. s b), the
    // other nodes E and (E, 0).
    grid(3, 3, {1, 1, 1, 1, 0, 0, 0, 0});
    const int P = gi::dim_qrv(1);
    sq3::array2<double> density({1, P});
    std::vector<cplx> amplitude(static_cast<std::size_t>(P));
    for (int p = 1; p <= P; ++p) {
        density(1, p) = 0.01 * p;
        at1(amplitude, p) = cplx(0.1 * p, -0.2 * p);
    }
    sq3::array4<double> d_out({1, gi::n_1, gi::n_2, gi::n_3}, -99.0);
    sq3::array3<cplx> a_out({gi::n_1, gi::n_2, gi::n_3}, cplx(-99.0));
    const double s = 0.5, E = -0.3, root = 31.622776601683793;
    ro::mappsionphysgridforoutput(1, s, E, density, amplitude, true, d_out, a_out);
    int inside = 0, outside = 0;
    for (int k = 1; k <= gi::n_3; ++k)
        for (int j = 1; j <= gi::n_2; ++j)
            for (int i = 1; i <= gi::n_1; ++i) {
                const auto [c, p] = sq3::structure_functions::get_numqc_iqc_from_ijk_phys(i, j, k);
                if (c == 1) {
                    ++inside;
                    EXPECT_NEAR(d_out(1, i, j, k), 1000 * s * 0.01 * p + E, 1e-12);
                    EXPECT_NEAR(a_out(i, j, k).real(), root * s * 0.1 * p + E, 1e-12);
                    EXPECT_NEAR(a_out(i, j, k).imag(), -root * s * 0.2 * p, 1e-12);
                } else {
                    ++outside;
                    EXPECT_EQ(d_out(1, i, j, k), E);
                    EXPECT_EQ(a_out(i, j, k), cplx(E, 0.0));
                }
            }
    EXPECT_EQ(inside, P);
    EXPECT_GT(outside, 0);

    // Over the unknowns: the same values, every unknown of a node alike.
    std::vector<double> dv(static_cast<std::size_t>(gi::lengvecv), -99.0);
    std::vector<cplx> av(static_cast<std::size_t>(gi::lengvecv));
    ro::mappsiongridforoutput(1, s, E, density.flat(), amplitude, true, dv, av);
    for (int adr = 1; adr <= gi::lengvecv; ++adr) {
        const auto [c, p] = sq3::structure_functions::get_numqc_iqc_from_adr(adr);
        EXPECT_NEAR(at1(dv, adr), c == 1 ? 1000 * s * 0.01 * p + E : E, 1e-12) << adr;
    }
}

TEST_F(StateFields, OneDimensionMapsOnlyWithoutTheConversion) {
    grid(1, 5);
    const int P = gi::dim_qrv(1);
    sq3::array2<double> density({1, P}, 0.2);
    std::vector<cplx> amplitude(static_cast<std::size_t>(P), cplx(0.1, 0.1));
    sq3::array4<double> d_out({1, gi::n_1, gi::n_2, gi::n_3});
    sq3::array3<cplx> a_out({gi::n_1, gi::n_2, gi::n_3});
    ro::mappsionphysgridforoutput(1, 2.0, 1.0, density, amplitude, false, d_out, a_out);
    EXPECT_DOUBLE_EQ(d_out(1, 3, 1, 1), 1.4);
    EXPECT_EQ(a_out(3, 1, 1), cplx(1.2, 0.2));
    const auto r = run_captured(
        [&] { ro::mappsionphysgridforoutput(1, 2.0, 1.0, density, amplitude, true, d_out, a_out); });
    ASSERT_TRUE(r.stopped());
    EXPECT_EQ(r.message, "Error MapPsiOnPhysGridForOutput: 1D is not implemented yet.");
    std::vector<double> dv(static_cast<std::size_t>(gi::lengvecv));
    std::vector<cplx> av(static_cast<std::size_t>(gi::lengvecv));
    const auto g =
        run_captured([&] { ro::mappsiongridforoutput(1, 1, 0, density.flat(), amplitude, true, dv, av); });
    ASSERT_TRUE(g.stopped());
    EXPECT_EQ(g.message, "Error MapPsiOnGridForOutput: 1D is not implemented yet.");
    // The single-band field writer refuses a 1D run before any mapping.
    const auto sg = run_captured([] { ro::eigenfunctions_sg("el", 1, 1, 1, 1, 1, 1, "out/", 1.0, false); });
    ASSERT_TRUE(sg.stopped());
    EXPECT_EQ(sg.message, "Error eigenfunctions_sg: 1D states are written as tables, not as fields.");
}

TEST_F(StateFields, KpStateFieldsOfASquareCluster) {
    // 4 x 4 nodes, three states at two k-parallel points; states 1 .. 5 and
    // points 0 .. 2 asked for: the states computed, every name with its
    // k-parallel point, the density 100 s |spinor|^2 and, shifted, plus the
    // energy of the state at its point.
    grid(2, 4);
    holes(3, 2);
    co::kp_complex_wavefunctions_outl = true;
    co::kp_spinors_outl = true;
    co::sg_wavefunctions_lengvec_outl = false;
    const double s = 0.5;
    const auto r =
        run_captured([&] { ro::eigenfunctions_kp("hl", 1, 5, 0, 2, 1, 1, kp_dir(), s, true, true); });
    ASSERT_FALSE(r.stopped()) << r.out << r.message;
    for (int p = 1; p <= 2; ++p)
        for (int n = 1; n <= 3; ++n) {
            const std::string tail = "hl_qc001_kpar000" + std::to_string(p) + "_ev00" + std::to_string(n);
            for (const std::string& stem :
                 {"2Dkp8x8_wave_" + tail, "2Dkp8x8_wave_cmplx_" + tail, "2Dkp8x8_spinor8_" + tail,
                  "2Dkp8x8_spinor1_cmplx_" + tail, "2Dkp8x8_wave_" + tail + "_shift"})
                EXPECT_TRUE(has(stem)) << stem;
            const auto f = field("2Dkp8x8_wave_" + tail);
            ASSERT_EQ(f.values.size(), 16u);
            EXPECT_NEAR(f.values[5], 100 * s * density(n), 1e-5 * 100 * s * density(n));
            const auto shifted = field("2Dkp8x8_wave_" + tail + "_shift");
            ASSERT_EQ(shifted.values.size(), 16u);
            EXPECT_NEAR(shifted.values[5], 100 * s * density(n) - n - 0.1 * p, 1e-5);
        }
    EXPECT_FALSE(has("2Dkp8x8_wave_hl_qc001_kpar0001_ev004"));
    // Point 1 alone: no k-parallel part; electrons have no states here.
    ro::eigenfunctions_kp("hl", 2, 2, 1, 1, 1, 1, kp_dir(), 1.0, false, true, 7);
    EXPECT_TRUE(has("2Dkp8x8_wave_hl_ind007_qc001_ev002"));
    ro::eigenfunctions_kp("el", 1, 1, 1, 1, 1, 1, kp_dir(), 1.0, false, true);
    EXPECT_FALSE(has("2Dkp8x8_wave_el_qc001_ev001"));
}

TEST_F(StateFields, ThreeDimensionsWriteTheZoneCentreOnly) {
    grid(3, 3);
    holes(1, 1);
    co::kp_complex_wavefunctions_outl = false;
    co::kp_spinors_outl = false;
    const auto r =
        run_captured([&] { ro::eigenfunctions_kp("hl", 1, 1, 1, 3, 1, 1, kp_dir(), 1.0, false, true); });
    ASSERT_FALSE(r.stopped()) << r.out << r.message;
    EXPECT_TRUE(has("3Dkp8x8_wave_hl_qc001_ev001"));
    EXPECT_FALSE(has("3Dkp8x8_wave_cmplx_hl_qc001_ev001"));
    const auto lines = test_support::lines(r.out);
    EXPECT_EQ(std::count(lines.begin(), lines.end(),
                         "Error eigenfunctions_kp: In 3D, k_parallel doesn't make sense."),
              2);
    const auto f = field("3Dkp8x8_wave_hl_qc001_ev001");
    ASSERT_EQ(f.values.size(), 27u);
    EXPECT_NEAR(f.values[13], 1000 * density(1), 1e-5 * 1000 * density(1));
    const auto bad =
        run_captured([&] { ro::eigenfunctions_kp("xx", 1, 1, 1, 1, 1, 1, kp_dir(), 1.0, false, true); });
    ASSERT_TRUE(bad.stopped());
    EXPECT_EQ(bad.message, "Error eigenfunctions: chargeC ill-defined.");
}

TEST(DensityMatrix, OccupationsOfTheStates) {
    // Two orthonormal states: at the Fermi level each counts half; far
    // below it fully, far above not at all.
    const double beta = sq3::physical_data::beta_ev_v;
    sq3::physical_data::beta_ev_v = 1.0 / 0.025852;
    const double r = 1 / std::sqrt(2.0);
    sq3::array2<double> psi({2, 2});
    psi(1, 1) = r, psi(2, 1) = r, psi(1, 2) = r, psi(2, 2) = -r;
    sq3::array2<double> rho({2, 2});
    test_support::run_captured([&] { ro::getdensitymatrix(std::vector<double>{0.1, 0.1}, psi, 0.1, rho); });
    EXPECT_NEAR(rho(1, 1), 0.5, 1e-15);
    EXPECT_NEAR(rho(1, 2), 0.0, 1e-15);
    test_support::run_captured([&] { ro::getdensitymatrix(std::vector<double>{-1.0, 1.0}, psi, 0.0, rho); });
    EXPECT_NEAR(rho(1, 1), 0.5, 1e-12);
    EXPECT_NEAR(rho(1, 2), 0.5, 1e-12);
    sq3::array2<double> small({2, 1});
    const auto bad = run_captured([&] {
        ro::getdensitymatrix(std::vector<double>{0.0, 0.0}, psi, 0.0, small);
    });
    ASSERT_TRUE(bad.stopped());
    EXPECT_EQ(bad.message, "Error GetDensityMatrix: Inconsistent size of arrays (1).");
    EXPECT_TRUE(test_support::contains(bad.out, "GetDensityMatrix: dim = ")) << bad.out;
    sq3::physical_data::beta_ev_v = beta;
}
