// The steps of the one-dimensional optics under the k.p states of the
// k-parallel grid: the eigenvalue solve that splits the states of the energy
// window into electrons and holes, the matrix elements of the loaded
// spinors, the scaling of the susceptibility and the quadrant check.
#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "control_routines/control_numeric.hpp"
#include "control_routines/control_optics.hpp"
#include "electronic_structure/setup_and_storage_of_data/quantum_state_store.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "optics/mod_generate_optics1d.hpp"
#include "optics/optical_absorption1d.hpp"
#include "optics/opticalmatrixelements.hpp"
#include "optics/optics_update_kp1d.hpp"
#include "optics/transition_strengths.hpp"

#include "sq3_test_helpers.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>
#include <tuple>
#include <vector>

namespace {

namespace o1 = sq3::optics1d;
namespace qs = sq3::quantum_solutions;
namespace ome = sq3::opticalmatrixelements;
namespace ouk = sq3::mod_optics_update_kp1d;
namespace cn = sq3::control_numeric;
using cplx = std::complex<double>;
using test_support::run_captured;

// One node of box volume 2: an 8-band matrix M with the row weights
// diag(1/sqrt(2)), so that the states solve diag(w) M diag(w) x = E x.
class OpticsEigenSolve : public ::testing::Test {
  protected:
    void SetUp() override {
        sq3::module_common_masks::domain_dimension = 1;
        cn::schroedingerkpevsolv1d = "LAPACK-ZHEEVX";
        cn::schroedingerkpdiscrc1d = "box-integration";
        sq3::gitter::qcv.allocate({1});
        sq3::gitter::qcv(1).norm_sgv.allocate({1}, volume);
    }
    void TearDown() override { sq3::run_state::reset_all(); }

    static constexpr double volume = 2.0;

    // The matrix of the hand-made Hamiltonian h (rows of the model's bands)
    // in the assembly's measure; upper triangle as the assembly gives it.
    static sq3::farray<cplx, 2> matrix(const std::vector<std::vector<double>>& h) {
        const int n = static_cast<int>(h.size());
        sq3::farray<cplx, 2> m({n, n}, cplx{});
        for (int i = 1; i <= n; ++i)
            for (int j = i; j <= n; ++j)
                m(i, j) = volume * h[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)];
        return m;
    }
    static std::vector<double> weights(int n) {
        return std::vector<double>(static_cast<std::size_t>(n), 1.0 / std::sqrt(volume));
    }

    static std::vector<std::vector<double>> diagonal(const std::vector<double>& e) {
        std::vector<std::vector<double>> h(e.size(), std::vector<double>(e.size(), 0.0));
        for (std::size_t i = 0; i < e.size(); ++i)
            h[i][i] = e[i];
        return h;
    }
};

// Electrons ascending, holes from the highest down, the window's ends
// included; a state of equal conduction and valence weight is a hole; every
// kept state is normalised with the node's volume.
TEST_F(OpticsEigenSolve, SplitsTheWindowIntoElectronsAndHoles) {
    // S up at 1.0 coupled weakly to X up at 0.3: the upper state (mostly S,
    // about 1.0036) lies above the window, the lower one (mostly X, about
    // 0.2964) is a hole; S down at 0.6 and Z down at -0.3 sit on the
    // window's ends.
    auto h = diagonal({1.0, 0.6, 0.3, -0.2, -0.25, -0.5, -0.9, -0.3});
    h[0][2] = 0.05;
    const std::vector<std::string> bc{"dir"};
    ouk::optics_states s;
    const auto m = matrix(h);
    const auto w = weights(8);
    const auto r = run_captured(
        [&] { ouk::optics_calculate_kp_eigenvalues(1, 1, 1, 0.6, -0.3, "8x8", bc, false, m, w, s); });
    ASSERT_FALSE(r.stopped()) << r.out << r.message;
    EXPECT_EQ(s.n_el, 1);
    EXPECT_NEAR(s.eigenvalue_elv[0], 0.6, 1e-12);
    // The highest hole first.
    ASSERT_EQ(s.n_hl, 4);
    const double lower = 0.65 - std::sqrt(0.35 * 0.35 + 0.05 * 0.05);
    const double holes[] = {lower, -0.2, -0.25, -0.3};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(s.eigenvalue_hlv[static_cast<std::size_t>(i)], holes[i], 1e-12) << i;
    const auto norm = [&](const sq3::farray<cplx, 3>& sp, int state) {
        double v = 0.0;
        for (int c = 1; c <= 8; ++c)
            v += volume * std::norm(sp(c, 1, state));
        return v;
    };
    EXPECT_NEAR(norm(s.spinor_elm, 1), 1.0, 1e-12);
    EXPECT_NEAR(std::norm(s.spinor_elm(2, 1, 1)) * volume, 1.0, 1e-12);
    for (int k = 1; k <= 4; ++k)
        EXPECT_NEAR(norm(s.spinor_hlm, k), 1.0, 1e-12) << k;
    EXPECT_GT(std::norm(s.spinor_hlm(3, 1, 1)), 50.0 * std::norm(s.spinor_hlm(1, 1, 1)));
    EXPECT_TRUE(test_support::contains(r.out, "electron eigenvalues:")) << r.out;
    EXPECT_TRUE(test_support::contains(r.out, "hole eigenvalues:")) << r.out;
}

// A 6-band model gives holes only, in components 3 to 8; a 4-band model
// ends normally without states and stops once it has one; the other
// misuses stop with their messages.
TEST_F(OpticsEigenSolve, ModelsAndMisuse) {
    const std::vector<std::string> bc{"dir"};
    ouk::optics_states s;
    {
        const auto m = matrix(diagonal({-0.1, -0.2, -0.3, -0.4, -0.5, -0.6}));
        const auto w = weights(6);
        const auto r = run_captured(
            [&] { ouk::optics_calculate_kp_eigenvalues(1, 1, 1, 0.0, -0.45, "6x6", bc, false, m, w, s); });
        ASSERT_FALSE(r.stopped()) << r.message << r.out;
        EXPECT_EQ(s.n_el, 0);
        ASSERT_EQ(s.n_hl, 4);
        EXPECT_NEAR(s.eigenvalue_hlv[0], -0.1, 1e-12);
        EXPECT_EQ(s.spinor_hlm(1, 1, 1), cplx{});
        EXPECT_EQ(s.spinor_hlm(2, 1, 1), cplx{});
        EXPECT_NEAR(std::abs(s.spinor_hlm(3, 1, 1)), 1.0 / std::sqrt(volume), 1e-12);
    }
    struct row {
        const char* kind;
        const char* solver;
        int order; // of the matrix handed over
        double e_max;
        const char* message; // "" : no stop, in the stop's text or output
    };
    const std::vector<row> rows = {
        {"4x4", "LAPACK-ZHEEVX", 4, -1.0, ""}, // window [-2, -1] below every state
        {"4x4", "LAPACK-ZHEEVX", 4, 1.0, "Error optics_calculate_kp_eigenvalues: kind_kpC ill-defined."},
        {"2x2", "LAPACK-ZHEEVX", 4, 1.0, "Error calculate_kp_eigenvalues: kind_kpC not allowed."},
        {"4x4", "arpack", 4, 1.0, "Error calculate_kp_eigenvalues: SchroedingerEvSolvC ill-defined."},
        {"4x4", "LAPACK-ZHEEVX", 5, 1.0,
         "Error calculate_kp_eigenvalues: Grid and matrix inconsistent ( N /= dim_kp_matrix(DIM=2) )."},
    };
    for (const auto& c : rows) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.solver);
        cn::schroedingerkpevsolv1d = c.solver;
        std::vector<double> e(static_cast<std::size_t>(c.order));
        for (int i = 0; i < c.order; ++i)
            e[static_cast<std::size_t>(i)] = -0.1 * (i + 1);
        const auto m = matrix(diagonal(e));
        const auto w = weights(c.order);
        const auto r = run_captured([&] {
            ouk::optics_calculate_kp_eigenvalues(1, 1, 1, c.e_max, -2.0, c.kind, bc, false, m, w, s);
        });
        if (std::string(c.message).empty()) {
            EXPECT_FALSE(r.stopped()) << r.message;
            EXPECT_EQ(s.n_el + s.n_hl, 0);
        } else {
            EXPECT_TRUE(r.stopped());
            EXPECT_TRUE(test_support::contains(r.message + r.out, c.message)) << r.message << r.out;
        }
    }
}

// Loaded spinors on five nodes 0.5 nm apart, centred on x = 0.
class OpticsMatrixElements : public ::testing::Test {
  protected:
    static constexpr int n = 5;
    static constexpr double h = 5e-10; // m
    std::vector<double> hv;            // box lengths, Angstrom

    void SetUp() override {
        namespace g = sq3::gitter;
        g::num_qr_regions = 1;
        g::dim_qrv.allocate({1}, n);
        g::inv_quantumreg_numm.allocate({1, n, 1}, 0);
        g::xgridv.allocate({n}, 0.0);
        g::h_1v.allocate({n - 1}, h);
        for (int j = 1; j <= n; ++j) {
            g::inv_quantumreg_numm(1, j, 1) = j;
            g::xgridv(j) = (j - 3) * h;
        }
        hv.assign(n, 5.0);
        hv.front() = hv.back() = 2.5;
        for (auto& c : qs::kpchargev) {
            c.qcv.resize(1);
            c.qcv[0].spinorm.allocate({8, n, 2, 1, 1, 1}, cplx{});
        }
        o1::num_quantumregion1d = 1;
        o1::num_k_points1d = 4;
    }
    void TearDown() override { sq3::run_state::reset_all(); }

    static cplx& psi(int carrier, int c, int p, int state) {
        return qs::kpchargev[static_cast<std::size_t>(carrier - 1)].qcv[0].spinorm(c, p, state, 1, 1, 1);
    }
    // The parts of electron state 1 and hole state 2 of the overlap tables.
    static std::vector<std::tuple<int, int, int, cplx>> overlap_parts() {
        return {{1, 1, 1, 1.0},             // S up of the electron
                {1, 2, 1, cplx(0.0, 1.0)},  // S down
                {1, 4, 1, 0.5},             // Y up
                {2, 4, 2, 2.0},             // Y up of hole 2
                {2, 1, 2, 3.0},             // S up
                {2, 8, 2, cplx(0.0, 1.0)}}; // Z down
    }
    // Components constant over the nodes: (carrier, component, state, value).
    static void constant_parts(const std::vector<std::tuple<int, int, int, cplx>>& parts) {
        for (const auto& [carrier, c, state, value] : parts)
            for (int p = 1; p <= n; ++p)
                psi(carrier, c, p, state) = value;
    }
};

// Overlap, position and derivative against sums done by hand: a
// component's weighted norm, zero dipole of a state symmetric about x = 0,
// the exact derivative of a linear function (one-sided at the ends too);
// a carrier code other than "el" and "hl" is a zero state.
TEST_F(OpticsMatrixElements, OperatorsOnTheLoadedSpinors) {
    double norm = 0.0;
    for (int p = 1; p <= n; ++p) {
        psi(1, 3, p, 1) = cplx(1.0 + 0.1 * p * p, 0.5);
        psi(2, 5, p, 2) = cplx(1.0 / (1.0 + std::abs(p - 3)), 0.0);  // symmetric about node 3
        psi(2, 1, p, 1) = cplx(2.0 + 3.0 * (p - 3) * h * 1e10, 0.0); // 2 + 3 x[Angstrom]
        psi(1, 2, p, 2) = 1.0;
        norm += hv[static_cast<std::size_t>(p - 1)] * std::norm(psi(1, 3, p, 1));
    }
    const auto one = ome::optical_matrix_1d_on('1', 1, hv, 1, 1, 3, 1, 1, 3);
    EXPECT_NEAR(one.real(), norm, 1e-12);
    EXPECT_NEAR(one.imag(), 0.0, 1e-12);
    EXPECT_NEAR(std::abs(ome::optical_matrix_1d_on('z', 1, hv, 2, 2, 5, 2, 2, 5)), 0.0, 1e-9);
    // d/dx of 2 + 3 x is 3 per Angstrom at every node; the final state 1:
    // 1e10 x 3 x (sum of box lengths, 20 Angstrom).
    const auto p = ome::optical_matrix_1d_on('p', 1, hv, 2, 1, 1, 1, 2, 2);
    EXPECT_NEAR(p.real(), 1e10 * 3.0 * 20.0, 1e-3);
    EXPECT_EQ(ome::optical_matrix_1d_on('1', 1, hv, 0, 1, 3, 1, 1, 3), cplx{});
}

// The 3 x 4 table: overlaps of the electron's s parts with the hole's d
// parts in columns 1 and 3, the reverse with a minus sign in 2 and 4.
TEST_F(OpticsMatrixElements, TableOfElectronHoleOverlaps) {
    constant_parts(overlap_parts());
    ome::matrix_elements_3x4 m;
    ome::getmatrixelements_on(1, hv, 1, 2, m);
    const double L = 20.0;                                      // sum of the box lengths
    EXPECT_NEAR(std::abs(m[1][0] - 2.0 * L), 0.0, 1e-12);       // <S up|Y up>
    EXPECT_NEAR(std::abs(m[1][1] + 0.5 * 3.0 * L), 0.0, 1e-12); // -<Y up|S up>
    EXPECT_NEAR(std::abs(m[2][2] - L), 0.0, 1e-12);             // <S down|Z down>: conj(i) i
    EXPECT_EQ(m[0][0], cplx{});
    EXPECT_EQ(m[0][3], cplx{});
}

// The same table from the grid's own box lengths: under Dirichlet
// conditions of the holes the end boxes are mirrored, 0.5 nm at each of the
// five nodes, 25 Angstrom in all. The cluster and the k-parallel point are
// checked first.
TEST_F(OpticsMatrixElements, TableFromTheGridsBoxLengths) {
    sq3::module_common_masks::domain_dimension = 1;
    sq3::control_optics::kindabsorptionc = "in_vb";
    qs::kpchargev[1].qcv[0].boundarycv = {"dir", "---", "---"};
    constant_parts(overlap_parts());
    const double L = 25.0;
    ome::matrix_elements_3x4 m;
    m[0][0] = 99.0;
    const auto r = run_captured([&] { ome::getmatrixelements(1, 4, 1, 2, m); });
    ASSERT_FALSE(r.stopped()) << r.out;
    const struct {
        int row, column;
        cplx value;
    } cases[] = {
        {1, 0, 2.0 * L},        // <S up|Y up>
        {1, 1, -0.5 * 3.0 * L}, // -<Y up|S up>
        {2, 2, L},              // <S down|Z down>
        {0, 0, 0.0},
        {0, 3, 0.0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(
            std::abs(m[static_cast<std::size_t>(c.row)][static_cast<std::size_t>(c.column)] - c.value), 0.0,
            1e-12)
            << c.row << " " << c.column;
    const struct {
        int num_qc, kp_par;
        const char* text;
    } stops[] = {{2, 1, "Error optical_matrix_1D: num_qc out of range."},
                 {0, 1, "Error optical_matrix_1D: num_qc out of range."},
                 {1, 5, "Error optical_matrix_1D: kp_par out of range."}};
    for (const auto& c : stops) {
        const auto s = run_captured([&] { ome::getmatrixelements(c.num_qc, c.kp_par, 1, 2, m); });
        EXPECT_TRUE(s.stopped()) << c.num_qc << " " << c.kp_par;
        EXPECT_TRUE(test_support::contains(s.out + s.message, c.text)) << s.out << s.message;
    }
}

// A state that is heavy-hole vector 1 times an envelope F adds
// sum_j hv(j) |F(j)|^2 to column 1 of the composition and nothing to the
// others; the component weights are half of that for X up and Y up. A cell
// without states changes nothing.
TEST_F(OpticsMatrixElements, HoleComposition) {
    sq3::module_common_masks::domain_dimension = 1;
    sq3::control_optics::kindabsorptionc = "in_vb";
    auto& holes = qs::kpchargev[1].qcv[0];
    holes.boundarycv = {"dir", "---", "---"};
    holes.k_xy_im.allocate({1, 1}, 1);
    holes.num_ev_kparv.allocate({1}, 1);
    o1::num_kx1d = o1::num_ky1d = 0;
    double weight = 0.0;
    for (int p = 1; p <= n; ++p) {
        const double F = 0.1 * p;
        psi(2, 3, p, 1) = cplx(-0.5, -0.5) * F;
        psi(2, 4, p, 1) = cplx(0.5, -0.5) * F;
        weight += 5.0 * F * F; // box lengths of 5 Angstrom, the ends mirrored
    }
    sq3::farray<double, 4> composition({1, 1, 1, 6}, 0.25), weights({1, 1, 1, 6}, 0.0);
    sq3::mod_optical_absorption1d::get_hole_composition(0, 0, composition, weights);
    EXPECT_NEAR(composition(1, 1, 1, 1), 0.25 + weight, 1e-12);
    for (int r = 2; r <= 6; ++r)
        EXPECT_NEAR(composition(1, 1, 1, r), 0.25, 1e-12) << r;
    EXPECT_NEAR(weights(1, 1, 1, 1), 0.5 * weight, 1e-12);
    EXPECT_NEAR(weights(1, 1, 1, 2), 0.5 * weight, 1e-12);
    for (int r = 3; r <= 6; ++r)
        EXPECT_EQ(weights(1, 1, 1, r), 0.0) << r;
    holes.num_ev_kparv(1) = 0;
    sq3::mod_optical_absorption1d::get_hole_composition(0, 0, composition, weights);
    EXPECT_NEAR(composition(1, 1, 1, 1), 0.25 + weight, 1e-12);
}

// The range checks of a single element, and "p" on a single node.
TEST_F(OpticsMatrixElements, Stops) {
    struct row {
        std::string op;
        int kp_par;
        const char* text;
    };
    const std::vector<row> rows = {
        {"1", 0, "Error optical_matrix_1D: kp_par out of range."},
        {"1", 5, "kp_par (max) =            4"},
        {"q", 4, "Error optical_matrix_1D: operatorC ill-defined."},
    };
    for (const auto& c : rows) {
        SCOPED_TRACE(c.op + std::to_string(c.kp_par));
        const auto r =
            run_captured([&] { ome::optical_matrix_1d(c.op, 1, c.kp_par, "el", 1, 1, "hl", 1, 1); });
        EXPECT_TRUE(r.stopped());
        EXPECT_TRUE(test_support::contains(r.out + r.message, c.text)) << r.out << r.message;
    }
    const std::vector<double> one_node{5.0};
    const auto r = run_captured([&] { ome::optical_matrix_1d_on('p', 1, one_node, 1, 1, 1, 1, 1, 1); });
    EXPECT_TRUE(r.stopped());
    EXPECT_TRUE(test_support::contains(r.out, "the operator p needs at least two nodes"))
        << r.out << r.message;
}

// The susceptibility's scaling: a photon energy 0 is scaled but not
// divided by E^2; doubling E_P doubles an interband tensor and leaves an
// intraband one.
TEST(OpticsSusceptibility, ScalingByPrefactorAndPhotonEnergy) {
    namespace pc = sq3::mod_physical_constants;
    namespace oa = sq3::mod_optical_absorption1d;
    pc::electron_charge = 1.602176634e-19;
    pc::electron_mass = 9.1093837015e-31;
    pc::reduced_planck_constant = 1.054571817e-34;
    pc::vacuum_permeability = 8.8541878128e-12;
    o1::k_max_optics = 0.1;
    o1::device_thickness = 50e-9;
    o1::e_p = 25.0;
    o1::e_gridv.allocate({2}, 0.0);
    o1::e_gridv(2) = 2.0;
    const auto scaled = [](const std::string& kind) {
        sq3::farray<cplx, 3> chi({2, 3, 3}, cplx(1.0, 0.0));
        oa::scale_susceptibility(kind, chi);
        return chi;
    };
    const double p = oa::susceptibility_prefactor("inter");
    auto chi = scaled("inter");
    EXPECT_NEAR(chi(1, 2, 3).imag(), p, 1e-12 * p);
    EXPECT_NEAR(chi(2, 2, 3).imag(), p / 4.0, 1e-12 * p);
    EXPECT_EQ(chi(1, 1, 1).real(), 0.0);
    o1::e_p = 50.0;
    EXPECT_NEAR(scaled("inter")(2, 3, 3).imag(), 2.0 * chi(2, 3, 3).imag(), 1e-12 * p);
    const double intra = oa::susceptibility_prefactor("in_cb");
    o1::e_p = 25.0;
    EXPECT_EQ(oa::susceptibility_prefactor("in_vb"), intra);
    // K = m0 |q| E_P / (2 hbar^2) is the ratio of the two kinds.
    const double K =
        pc::electron_mass * pc::electron_charge * 25.0 / (2.0 * std::pow(pc::reduced_planck_constant, 2));
    EXPECT_NEAR(p / intra, K, 1e-12 * K);
    sq3::run_state::reset_all();
}

// Quadrants are 1 to 4; the check comes before anything is read.
TEST(OpticsQuadrants, WrongQuadrantStops) {
    sq3::mod_optical_absorption1d::quadrant_arrays a;
    for (const int q : {0, 5}) {
        const auto r = run_captured([&] { sq3::mod_optical_absorption1d::get_function_k("inter", q, a); });
        EXPECT_TRUE(r.stopped());
        EXPECT_EQ(r.message, "Error get_function_k: Wrong quadrant number.");
    }
}

} // namespace
