// The parts of the dot exciton output: the Coulomb elements of a Gaussian
// pair against their closed form on a real device grid, the energy report
// (its sign warnings, shift verdict, energies and records), the state-model
// rule, the result records and the six-valley transformation.
#include "profiles/coulomb_matrix_element.hpp"
#include "profiles/exciton_pair.hpp"

#include "../DFT/quantum_dot_fixture.hpp"

#include "grid_and_geometry/structure_functions.hpp"
#include "sq3_test_helpers.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace ep = sq3::out_routines3d::exciton_pair;
namespace o3 = sq3::out_routines3d;
namespace g = sq3::gitter;

namespace {

class GaussianPair : public dot_test::QuantumDot {};

// Electron and hole densities both a Gaussian of sigma = 3 nm in a GaAs box
// of 40 nm (1 nm cells, eps 12.9), the states held fixed: the potential of
// one carrier averaged over the other is e / (4 pi eps0 eps sigma sqrt(pi))
// = 20.99 meV, negative for the electron's potential, positive for the
// hole's. The grid, the box and its multipole face values are included.
TEST_F(GaussianPair, HalfStepElementsMatchTheClosedForm) {
    std::string input = dot_test::dot_input(20, 20, 15, 15);
    for (const char* axis : {"x-nodes = 7", "y-nodes = 7", "z-nodes = 7"}) {
        std::string a(axis);
        const auto p = input.find(a);
        ASSERT_NE(p, std::string::npos);
        input.replace(p, a.size(), a.substr(0, 10) + "39");
    }
    set_up(input);
    const ep::cluster_points pts = ep::cluster1_points();
    ASSERT_GT(pts.n, 20000);
    const int c = (g::n_1 + 1) / 2;
    const double sigma = 30.0; // Angstrom, the unit of the cluster weights
    std::vector<double> density(static_cast<std::size_t>(pts.n));
    double norm = 0.0;
    for (int i = 1; i <= pts.n; ++i) {
        const auto node = sq3::structure_functions::getphysicalgridpoint_from_iqr(1, i);
        double r2 = 0.0;
        for (int a : node)
            r2 += 100.0 * (a - c) * (a - c); // 1 nm = 10 Angstrom per cell
        density[static_cast<std::size_t>(i - 1)] = std::exp(-r2 / (2 * sigma * sigma));
        norm += density[static_cast<std::size_t>(i - 1)] * g::qcv(1).norm_sgv(i);
    }
    for (double& d : density)
        d *= ep::density_scale / norm;
    const double expected = 1.602176634e-19 / (4 * M_PI * 8.8541878128e-12 * 12.9 * 3e-9 * std::sqrt(M_PI));
    ASSERT_NEAR(expected, 0.02099, 1e-5);
    std::vector<double> rhov(static_cast<std::size_t>(g::lengvecv)), phi(rhov.size()), pot(density.size());
    for (const double sign : {-1.0, 1.0}) {
        SCOPED_TRACE(sign);
        const auto r =
            test_support::run_captured([&] { ep::carrier_potential(pts, density, sign, rhov, phi); });
        ASSERT_FALSE(r.stopped()) << r.out;
        ep::gather(pts, phi, pot);
        EXPECT_NEAR(ep::expectation(density, pot, g::qcv(1).norm_sgv.flat()), sign * expected,
                    0.02 * expected);
    }
}

std::string report_of(const o3::exciton_report_values& v, std::string& file, o3::exciton_report_result& res) {
    std::ostringstream f;
    const auto r = test_support::run_captured([&] { res = o3::exciton_report(v, f); });
    file = f.str();
    return r.out;
}

TEST(ExcitonReport, SignWarningsAndEnergy) {
    struct row {
        double mat_el, mat_hl;
        bool el_warns, hl_warns, sum_warns;
    };
    for (const row& c : {row{-0.010, 0.008, false, false, false}, row{0.001, -0.001, true, true, true},
                         row{-0.002, -0.001, false, true, false}}) {
        SCOPED_TRACE(c.mat_el);
        o3::exciton_report_values v;
        v.e_el = 1.2;
        v.e_hl = -0.3;
        v.e_el0 = 1.21;
        v.e_hl0 = -0.3;
        v.mat_el = c.mat_el;
        v.mat_hl = c.mat_hl;
        std::string file;
        o3::exciton_report_result res;
        const std::string out = report_of(v, file, res);
        EXPECT_EQ(out.find("mat_el should be negative!") != std::string::npos, c.el_warns) << out;
        EXPECT_EQ(out.find("mat_hl should be positive!") != std::string::npos, c.hl_warns) << out;
        EXPECT_EQ(out.find("mat_el - mat_hl should be negative!") != std::string::npos, c.sum_warns) << out;
        EXPECT_NEAR(res.energy, 1.5 - 0.5 * (c.mat_el - c.mat_hl), 1e-15);
        EXPECT_NEAR(res.delta_ex, 1.51 - res.energy, 1e-15);
    }
    // The last warning shows half the difference: 0.001.
    o3::exciton_report_values v;
    v.mat_el = 0.001;
    v.mat_hl = -0.001;
    std::string file;
    o3::exciton_report_result res;
    const std::string out = report_of(v, file, res);
    EXPECT_NE(out.find("1/2 (mat_el - mat_hl) =   1.0000000000000000E-003"), std::string::npos) << out;
}

TEST(ExcitonReport, BiexcitonVerdictAndEnergy) {
    o3::exciton_report_values v;
    v.biexciton = true;
    v.mat_el = -0.01;
    v.mat_hl = 0.01;
    v.mat_elel = -0.01;
    v.mat_hlhl = -0.01;
    std::string file;
    o3::exciton_report_result res;
    std::string out = report_of(v, file, res);
    EXPECT_NE(out.find("Biexciton is very likely redshifted."), std::string::npos) << out;
    EXPECT_NE(out.find("mat_elel + mat_hlhl - (mat_el - mat_hl) =   0.0000000000000000\n"), std::string::npos)
        << out;
    // No Coulomb energy: twice the pair gap, no binding.
    v = {};
    v.biexciton = true;
    v.e_el = v.e_el0 = 1.0;
    v.e_hl = v.e_hl0 = -0.5;
    out = report_of(v, file, res);
    EXPECT_DOUBLE_EQ(res.energy, 3.0);
    EXPECT_DOUBLE_EQ(res.delta_ex, 0.0);
    EXPECT_NE(out.find("Biexciton is very likely blueshifted."), std::string::npos) << out;
    EXPECT_NE(out.find("  correction due to biexciton =   0.00000000  meV"), std::string::npos) << out;
}

TEST(ExcitonReport, TitleOnlyInTheFirstIterationAndColumnsByMode) {
    o3::exciton_report_values v;
    v.e_el = 1.0;
    v.e_hl = -0.5;
    v.e_el0 = 1.0;
    v.e_hl0 = -0.5;
    std::string file;
    o3::exciton_report_result res;
    report_of(v, file, res);
    const auto lines = test_support::lines_of(file);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0],
              " E field [V/m], E_ex [eV], E_el - E_hl, E_el0 - E_hl0,   E_el,         E_hl,         "
              "Delta_Ex,   REAL(inter_matV(1)), mat_el,  mat_hl ");
    EXPECT_EQ(lines[1].size(), 10u * 15u + 1);
    EXPECT_EQ(lines[1].substr(0, 30), "  0.000000E+000  0.150000E+001");
    v.k = 2;
    v.single_band = false;
    report_of(v, file, res);
    const auto kp = test_support::lines_of(file);
    ASSERT_EQ(kp.size(), 1u);
    EXPECT_EQ(kp[0].size(), 10u * 15u + 1);
    v.biexciton = true;
    v.single_band = true;
    v.k = 1;
    report_of(v, file, res);
    const auto bx = test_support::lines_of(file);
    ASSERT_EQ(bx.size(), 2u);
    EXPECT_NE(bx[0].find("E_biex [eV]"), std::string::npos);
    EXPECT_NE(bx[0].find("mat_elel,     mat_hlhl"), std::string::npos);
    EXPECT_EQ(bx[1].size(), 12u * 15u + 1);
}

// The model tables of one two-material cluster: electron band 1, hole bands 1 to 3.
sq3::quantum_models::quantum_reg_info cluster(const std::vector<std::string>& el,
                                              const std::vector<std::vector<std::string>>& hl) {
    sq3::quantum_models::quantum_reg_info rec;
    rec.num_mat_qc = static_cast<int>(el.size());
    rec.treat_elc.allocate({rec.num_mat_qc, 1});
    const int bands = static_cast<int>(hl.front().size());
    rec.treat_hlc.allocate({rec.num_mat_qc, bands});
    for (int i = 1; i <= rec.num_mat_qc; ++i) {
        rec.treat_elc(i, 1) = el[static_cast<std::size_t>(i - 1)];
        for (int b = 1; b <= bands; ++b)
            rec.treat_hlc(i, b) = hl[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(b - 1)];
    }
    return rec;
}

TEST(PairMode, RulesInOrder) {
    struct row {
        std::vector<std::string> el;
        std::vector<std::vector<std::string>> hl;
        const char* mode; // "" = no rule matches
    };
    const std::vector<row> rows = {
        {{"sg_1b", "sg_1b"}, {{"sg_1b", "kp_6b", "kp_6b"}, {"sg_1b", "kp_6b", "kp_6b"}}, "sg_1b"},
        {{"sg_1b", "sg_1b"}, {{"kp_6b", "kp_6b", "kp_6b"}, {"kp_6b", "kp_6b", "kp_6b"}}, "kp_6b"},
        {{"kp_8b", "kp_8b"}, {{"kp_8b", "kp_8b", "kp_8b"}, {"kp_8b", "kp_8b", "kp_8b"}}, "kp_8b"},
        {{"kp_8b", "kp_8b"}, {{"kp_6b", "kp_6b", "kp_6b"}, {"kp_6b", "kp_6b", "kp_6b"}}, ""},
        {{"sg_1b", "kp_8b"}, {{"sg_1b", "kp_6b", "kp_6b"}, {"sg_1b", "kp_6b", "kp_6b"}}, ""},
        // Fewer than three hole bands: no k.p rule.
        {{"sg_1b", "sg_1b"}, {{"kp_6b", "kp_6b"}, {"kp_6b", "kp_6b"}}, ""},
        {{"kp_8b", "kp_8b"}, {{"kp_8b"}, {"kp_8b"}}, ""},
    };
    for (std::size_t t = 0; t < rows.size(); ++t) {
        SCOPED_TRACE(t);
        const auto mode = ep::pair_mode(cluster(rows[t].el, rows[t].hl));
        EXPECT_EQ(mode.value_or(""), rows[t].mode);
    }
    EXPECT_EQ(ep::pair_mode({}).value_or(""), "sg_1b"); // an empty table passes the first rule
}

// Each record ends with the blank of the next repetition of its group.
TEST(ExcitonRecords, LayoutsAndStepRule) {
    EXPECT_EQ(ep::title_record("a, b"), " a, b ");
    EXPECT_EQ(ep::data_record({1.5, -0.0123, 0.0}), "  0.150000E+001 -0.123000E-001  0.000000E+000 ");
    EXPECT_FALSE(ep::appends(std::nullopt));
    EXPECT_FALSE(ep::appends(-1));
    for (int step : {0, 1, 2})
        EXPECT_TRUE(ep::appends(step));
}

// Without a step (or with -1) a result file is written anew, with one it
// grows by each call's records.
TEST_F(GaussianPair, ResultFilesAppendOnlyWithAStep) {
    const std::string path = (dir / "result.dat").string();
    const auto write = [&path](std::optional<int> step, const char* text) {
        auto f = ep::open_result(path, step, "test");
        f << text << '\n';
    };
    write(-1, "a");
    write(-1, "b");
    EXPECT_EQ(test_support::read_file(path), "b\n");
    for (int step : {0, 1, 2})
        write(step, "s");
    EXPECT_EQ(test_support::read_file(path), "b\ns\ns\ns\n");
    write(std::nullopt, "c");
    EXPECT_EQ(test_support::read_file(path), "c\n");
}

TEST(ValleyOrbit, TransformKeepsNormsAndSymmetricSum) {
    sq3::array2<std::complex<double>> a({6, 3}), b({7, 3}, {9.0, 9.0});
    for (int c = 1; c <= 6; ++c) {
        a(c, 1) = {0.3, -0.2};                                   // equal amplitudes
        a(c, 2) = c == 1 ? std::complex<double>{1.0, 0.0} : 0.0; // valley 1 only
        a(c, 3) = {0.1 * c, 0.05 * c * c};                       // anything
    }
    o3::valleyorbitinteraction(a, b);
    EXPECT_NEAR(std::abs(b(1, 1) - std::sqrt(6.0) * a(1, 1)), 0.0, 1e-15);
    for (int r = 2; r <= 6; ++r)
        EXPECT_NEAR(std::abs(b(r, 1)), 0.0, 1e-15) << r;
    const double column1[6] = {0.4082482904638631, -0.2886751345948129, 0.5, 0.7071067811865475, 0.0, 0.0};
    for (int r = 1; r <= 6; ++r)
        EXPECT_DOUBLE_EQ(b(r, 2).real(), column1[r - 1]) << r;
    for (int i = 1; i <= 3; ++i) {
        double in = 0.0, out = 0.0;
        for (int r = 1; r <= 6; ++r) {
            in += std::norm(a(r, i));
            out += std::norm(b(r, i));
        }
        EXPECT_NEAR(out, in, 1e-14 * in) << i;
        EXPECT_EQ(b(7, i), std::complex<double>(0.0, 0.0));
    }
}

} // namespace
