// The Kohn-Sham and exciton calculations of a small quantum dot set up from
// an input file: the lines of the results file and the energy log, the
// relations between the reported energies, the loop's report when it ends
// at its limit, and the stops.
#include "DFT/mod_many_body_quantum_dot3d.hpp"

#include "DFT/mod_dft_auxiliary_routines.hpp"

#include "quantum_dot_fixture.hpp"

#include "column_rows.hpp"
#include "control_routines/control_numeric.hpp"
#include "electronic_structure/setup_and_storage_of_data/quantum_state_store.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "store_data/potentials/potentials.hpp"

#include <cmath>
#include <filesystem>
#include <fstream>

using namespace dot_test;
namespace mb = sq3::mod_many_body_quantum_dot3d;
namespace cn = sq3::control_numeric;

namespace {

std::vector<std::string> file_lines(const std::string& name) {
    std::ifstream f("output/" + name);
    std::vector<std::string> v;
    for (std::string l; std::getline(f, l);)
        v.push_back(l);
    return v;
}

std::vector<double> numbers(const std::string& line) {
    std::istringstream s(line);
    std::vector<double> v;
    for (double x; s >> x;)
        v.push_back(x);
    return v;
}

class ManyBodyDot : public QuantumDot {
  protected:
    // A cube of 30 nm with a cluster of 5^3 nodes.
    void small_cube() { set_up(dot_input(15, 15, 10, 10)); }
    // 3 x 3 x 13 cluster nodes: long enough along z for the halves.
    void column() { set_up(dot_input(10, 35, 5, 30)); }

    mb::many_body_result lsd(std::array<int, 4> n, bool self_consistent, double damping = 0.5,
                             std::string* out = nullptr) {
        mb::many_body_result res;
        const auto r = test_support::run_captured([&] {
            res = mb::calc_many_body_state_lsd(1, n[0], n[1], n[2], n[3], {0.0, 0.0, 2e5}, self_consistent,
                                               damping);
        });
        EXPECT_FALSE(r.stopped()) << r.out.substr(r.out.size() > 3000 ? r.out.size() - 3000 : 0);
        if (out) *out = r.out;
        return res;
    }
};

} // namespace

TEST_F(ManyBodyDot, PerturbativeAndSelfConsistentKohnSham) {
    small_cube();
    // First order: single-particle energies plus the interaction.
    const auto p = lsd({1, 1, 0, 0}, false);
    EXPECT_GT(p.e_h, 0.0);
    EXPECT_LT(p.e_x, 0.0);
    EXPECT_LT(p.e_c, 0.0);
    EXPECT_NEAR(p.e_total, p.e_single_particle + p.e_h + p.e_x + p.e_c, 1e-12);
    EXPECT_NEAR(p.e_binding, p.e_total - p.e_single_particle, 1e-12);
    auto lines = file_lines(mb::results_file_name);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].size(), 9u * 15u);
    const auto v = numbers(lines[0]);
    ASSERT_EQ(v.size(), 9u);
    EXPECT_EQ(lines[0].substr(0, 15), "   0.000000E+00");
    EXPECT_NEAR(v[2], 2e5, 1.0);
    EXPECT_NEAR(v[3], p.e_total, 1e-5 * std::abs(p.e_total));
    EXPECT_NEAR(v[6], p.e_h, 1e-5 * p.e_h);
    // The run-wide potential is the external one: here the field alone.
    const int a = sq3::gitter::addressm(1, 1, sq3::gitter::n_3);
    EXPECT_NEAR(sq3::potentials::phiv(a), 15e-9 * 2e5, 1e-9);

    // Self-consistent: the interaction raises the energy of the pair above
    // its single-particle energies by less than the first-order estimate
    // (the orbitals relax), and each pass leaves one energy-log line.
    std::string out;
    cn::excitonresidual = 1e-5;
    const auto s = lsd({1, 1, 0, 0}, true, 0.5, &out);
    EXPECT_TRUE(s.converged) << out;
    EXPECT_GE(s.passes, 2);
    EXPECT_NEAR(s.e_single_particle, p.e_single_particle, 1e-9);
    EXPECT_GT(s.e_binding, 0.0);
    EXPECT_LT(s.e_total, p.e_total);
    EXPECT_EQ(file_lines(mb::energy_log_name).size(), static_cast<std::size_t>(s.passes + 1));
    lines = file_lines(mb::results_file_name);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(numbers(lines[1]).size(), 6u);
    EXPECT_TRUE(test_support::has_line(out, " Exciton: modeC = sg_1b")) << out;
    EXPECT_EQ(out.find("did NOT converge"), std::string::npos);

    // A loop that ends at its limit says so after its last pass.
    cn::excitoniterations = 1;
    cn::excitonresidual = 0.0;
    const auto u = lsd({1, 0, 0, 0}, true, 0.0, &out);
    EXPECT_FALSE(u.converged);
    EXPECT_EQ(u.passes, 1);
    EXPECT_NE(out.find("Warning calc_many_body_state_lsd: The self-consistent loop did NOT converge"),
              std::string::npos)
        << out;
    // No pass at all: the energy of the first solve is reported.
    cn::excitoniterations = 0;
    const auto z = lsd({1, 0, 0, 0}, true, 0.0, &out);
    EXPECT_EQ(z.passes, 0);
    EXPECT_GT(z.e_total, z.e_single_particle - 1.0);
}

TEST_F(ManyBodyDot, ExcitonDirectMode) {
    column();
    // The field pulls the electron up and the hole down along z.
    mb::many_body_result res;
    const auto r = test_support::run_captured([&] {
        res = mb::calc_exciton(1, 2, 2, {0.0, 0.0, 2e4}, false, "up", "lo", 0.5, 1);
    });
    ASSERT_FALSE(r.stopped()) << r.out.substr(r.out.size() > 3000 ? r.out.size() - 3000 : 0);
    EXPECT_LT(res.e_binding, 0.0);
    EXPECT_NEAR(res.e_total, res.e_single_particle + res.e_binding, 1e-12);
    EXPECT_TRUE(test_support::has_line(r.out, " Schroedinger mode (single-band of k.p): sg_1b")) << r.out;
    const auto lines = file_lines(mb::results_file_name);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].size(), 90u);
}

TEST_F(ManyBodyDot, ExcitonSelfConsistentMode) {
    // 3 x 3 x 23 cluster nodes: the halves hold the field-shifted ground states.
    set_up(dot_input(10, 60, 5, 55));
    const auto run = [](double damping, std::string* out = nullptr) {
        mb::many_body_result res;
        const auto r = test_support::run_captured([&] {
            res = mb::calc_exciton(1, 4, 2, {0.0, 0.0, 5e4}, true, "lo", "lo", damping, 7);
        });
        EXPECT_FALSE(r.stopped()) << r.out.substr(r.out.size() > 3000 ? r.out.size() - 3000 : 0);
        if (out) *out = r.out;
        return res;
    };
    cn::excitoniterations = 20;
    cn::excitonresidual = 1e-4;
    std::string out;
    const auto s = run(0.5, &out);
    EXPECT_TRUE(s.converged) << out;
    EXPECT_GE(s.passes, 2);
    // The pair attracts; the relaxed orbitals overlap partly.
    EXPECT_LT(s.e_binding, 0.0);
    EXPECT_NEAR(s.e_total, s.e_single_particle + s.e_binding, 1e-12);
    EXPECT_GT(s.overlap_squared, 0.0);
    EXPECT_LT(s.overlap_squared, 1.0);
    const auto norm = out.find("    Normalization electron: ");
    ASSERT_NE(norm, std::string::npos) << out;
    EXPECT_NEAR(std::stod(out.substr(norm + 28, 30)), 1.0, 1e-12);
    // One line of 7 numbers; the selected states' wave functions written
    // under the file index.
    const auto lines = file_lines(mb::results_file_name);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].size(), 105u);
    EXPECT_NEAR(numbers(lines[0])[6], s.overlap_squared, 1e-5);
    bool el = false, hl = false;
    for (const auto& f : std::filesystem::directory_iterator("output")) {
        const std::string n = f.path().filename().string();
        el = el || (n.rfind("se_el_ev_00", 0) == 0 && n.find("_ind007") != std::string::npos);
        hl = hl || (n.rfind("se_hl_ev_00", 0) == 0 && n.find("_ind007") != std::string::npos);
    }
    EXPECT_TRUE(el && hl);

    // Damping 1 keeps the densities of the first solves: pass 2 repeats
    // pass 1 exactly and ends the loop.
    const auto frozen = run(1.0);
    EXPECT_TRUE(frozen.converged);
    EXPECT_EQ(frozen.passes, 2);
    // A loop that ends at its limit says so.
    cn::excitoniterations = 1;
    cn::excitonresidual = 0.0;
    const auto limit = run(0.5, &out);
    EXPECT_FALSE(limit.converged);
    EXPECT_NE(out.find("Warning calc_exciton: The self-consistent loop did NOT converge"), std::string::npos)
        << out;
}

TEST_F(ManyBodyDot, Stops) {
    column();
    struct entry {
        std::string message;
        std::function<void()> call;
    };
    const std::vector<entry> cases = {
        {"Error allocation: Parameter 'damping' must be within [0,1].",
         [] {
             mb::calc_many_body_state_lsd(1, 1, 0, 0, 0, {0, 0, 0}, false, 1.5);
         }},
        // The field pulls the electron into the upper half.
        {"Error calc_exciton: No electron state of the 1 computed has its centre of mass in the lower half "
         "of the dot.",
         [] {
             mb::calc_exciton(1, 1, 1, {0.0, 0.0, 2e4}, false, "lo", "lo", 0.5, 1);
         }},
        {"  $numeric-control, exciton-iterations = 0 (use 1 or more, or the direct mode).",
         [] {
             cn::excitoniterations = 0;
             mb::calc_exciton(1, 2, 2, {0.0, 0.0, 2e4}, true, "up", "lo", 0.5, 1);
         }},
    };
    for (const auto& c : cases) {
        const auto r = test_support::run_captured(c.call);
        EXPECT_EQ(r.status, 1) << c.message;
        EXPECT_TRUE(test_support::has_line(r.out, c.message))
            << r.out.substr(r.out.size() > 2000 ? r.out.size() - 2000 : 0);
    }
}

TEST_F(ManyBodyDot, ModelsThatFitNoRuleStop) {
    std::string input = dot_input(15, 15, 10, 10);
    const auto p = input.find("$quantum-model-holes");
    input.erase(p, input.find("$end_quantum-model-holes") + 25 - p);
    set_up(input);
    const auto r = test_support::run_captured([] {
        mb::calc_many_body_state_lsd(1, 1, 0, 0, 0, {0, 0, 0}, false, 0.5);
    });
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(test_support::has_line(r.out, "Error calc_many_body_state_lsd: The quantum models of quantum "
                                              "cluster 1 fit no eigen-solver model of the dot."))
        << r.out;
    EXPECT_NE(r.out.find("  hole models (columns 1 to 3): class"), std::string::npos) << r.out;
}

TEST_F(ManyBodyDot, EigenstatesDensitiesAndIntegrals) {
    small_cube();
    namespace aux = sq3::mod_dft_auxiliary_routines;
    namespace g = sq3::gitter;
    const int points = g::dim_qrv(1);
    sq3::array2<double> lsd({4, points}, 0.0), lda({4, points}, 0.0), psi({4, points}, 0.0);
    std::vector<double> ev_lsd(4), ev_lda(4);
    std::vector<double> phi(static_cast<std::size_t>(g::lengvecv), 0.0);
    const auto r = test_support::run_captured([&] {
        aux::solve_eigenvalue_problem(1, phi, "el", 4, "sg_1b", lsd, ev_lsd, "LSD", &psi);
        aux::solve_eigenvalue_problem(1, phi, "el", 4, "sg_1b", lda, ev_lda, "LDA");
    });
    ASSERT_FALSE(r.stopped()) << r.out;
    // "LDA" takes each orbital twice: 1, 1, 2, 2.
    EXPECT_EQ(ev_lda[0], ev_lsd[0]);
    EXPECT_EQ(ev_lda[1], ev_lsd[0]);
    EXPECT_EQ(ev_lda[2], ev_lsd[1]);
    EXPECT_LT(ev_lsd[0], ev_lsd[1]);
    for (int c = 1; c <= points; ++c) {
        EXPECT_DOUBLE_EQ(lda(4, c), lsd(2, c));
        EXPECT_NEAR(lsd(1, c), psi(1, c) * psi(1, c) * 1e30, 1e-12 * lsd(1, c) + 1e-300);
    }
    // Each state holds one particle: the density integrates to 1 over the
    // grid; option 1 sums the states, option 2 takes the last alone.
    sq3::array1<double> n1({g::lengvecv}, 0.0), n2({g::lengvecv}, 0.0);
    std::vector<double> one(static_cast<std::size_t>(g::lengvecv), 1.0);
    aux::get_density(1, 1, 3, lsd, n1);
    aux::get_density(2, 1, 3, lsd, n2);
    EXPECT_NEAR(aux::calc_integral(one, n1.flat()), 3.0, 1e-6);
    EXPECT_NEAR(aux::calc_integral(one, n2.flat()), 1.0, 1e-6);
    EXPECT_EQ(n1(g::addressm(1, 1, 1)), 0.0); // outside the cluster
    // Without a field the ground state is centred: in neither half, and no
    // state at all gives 0.
    std::vector<double> com(1);
    aux::calc_center_of_mass(1, 1, lsd, com);
    EXPECT_NEAR(com[0], (g::n_3 + 1) / 2.0, 1e-9);
    EXPECT_EQ(test_support::run_captured([&] { EXPECT_EQ(aux::which_ev(1, 0, lsd, "up"), 0); }).status, -1);
    EXPECT_EQ(aux::wavefunction_prefix("el", "selfcon", 3, 12), "se_el_ev_003_ind012");
    // States 1 .. n through the state writer, under names of their own;
    // none for n < 1.
    const auto written = [](const std::string& start) {
        int n = 0;
        for (const auto& f : std::filesystem::directory_iterator("output"))
            n += f.path().filename().string().rfind(start, 0) == 0;
        return n;
    };
    ASSERT_FALSE(test_support::run_captured([] {
                     aux::wavefunction_out("el", "se", "gs", 2, 1);
                     aux::wavefunction_out("hl", "se", "gs", 0, 1);
                 }).stopped());
    EXPECT_GT(written("gs_el_se_ev_001"), 0);
    EXPECT_EQ(written("gs_el_se_ev_002"), written("gs_el_se_ev_001"));
    EXPECT_EQ(written("gs_el_se_ev_003"), 0);
    EXPECT_EQ(written("gs_hl_"), 0);
    struct entry {
        std::string message;
        std::function<void()> call;
    };
    sq3::array2<double> unset, narrow({4, 3}, 0.0);
    const std::vector<entry> cases = {
        {"Error in solve_eigenvalue_problem: Wrong input for chargeC.",
         [&] { aux::solve_eigenvalue_problem(1, phi, "ex", 1, "sg_1b", lsd, ev_lsd, "LSD"); }},
        {"Error in solve_eigenvalue_problem: Wrong input for modeC.",
         [&] { aux::solve_eigenvalue_problem(1, phi, "el", 1, "kp_2b", lsd, ev_lsd, "LSD"); }},
        {"Error in solve_eigenvalue_problem: psi_sqM wrong size.",
         [&] { aux::solve_eigenvalue_problem(1, phi, "el", 1, "sg_1b", narrow, ev_lsd, "LSD"); }},
        {"Error in solve_eigenvalue_problem: LDA_LSD_C must be either 'LDA' or 'LSD'.",
         [&] { aux::solve_eigenvalue_problem(1, phi, "el", 1, "sg_1b", lsd, ev_lsd, "LSDA"); }},
        {"Error in get_density: 'option' unequal to 1 or 2 not implemented yet.",
         [&] { aux::get_density(3, 1, 1, lsd, n1); }},
        {"Error in get_density: psi_sqM not associated.", [&] { aux::get_density(1, 1, 1, unset, n1); }},
        {"Error in subroutine Calc_integral: Vector 'densV' of wrong size.",
         [&] { aux::calc_integral(one, std::vector<double>(3)); }},
        {"Error in Calc_center_of_mass: psi_sqM wrong size.",
         [&] { aux::calc_center_of_mass(1, 1, narrow, com); }},
    };
    for (const auto& c : cases) {
        const auto s = test_support::run_captured(c.call);
        EXPECT_EQ(s.status, 1) << c.message;
        EXPECT_TRUE(test_support::has_line(s.out, c.message)) << s.out;
    }
}

TEST_F(ManyBodyDot, KpHoles) {
    // Single-band electrons with 6-band k.p holes in the 3 x 3 x 13 column.
    std::string input = dot_input(10, 35, 5, 30);
    const auto p = input.find("$quantum-model-holes");
    input.replace(p, input.find("$end_quantum-model-holes") - p, R"($quantum-model-holes
 model-number = 1  cluster-numbers = 1  model-name = 6x6kp
 valence-band-numbers           = 1 2 3
 number-of-eigenvalues-per-band = 4 4 4
 separation-model               = eigenvalue
 boundary-condition-100 = Dirichlet  boundary-condition-010 = Dirichlet  boundary-condition-001 = Dirichlet
)");
    const auto k = input.find(" exciton-iterations");
    input.insert(k, " schroedinger-kp-discretization = box-integration\n schroedinger-kp-ev-solv = laband\n");
    set_up(input);
    namespace aux = sq3::mod_dft_auxiliary_routines;
    namespace g = sq3::gitter;
    const int points = g::dim_qrv(1);
    sq3::array2<double> psi_sq({3, points}, 0.0), psi({3, points}, 1.0);
    std::vector<double> ev(3);
    std::vector<double> phi(static_cast<std::size_t>(g::lengvecv), 0.0);
    // The k.p solve holds 4 states: three holes would need state 6.
    auto r = test_support::run_captured(
        [&] { aux::solve_eigenvalue_problem(1, phi, "hl", 3, "kp_6b", psi_sq, ev, "LSD", &psi); });
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(test_support::has_line(r.out,
                                       "Error in solve_eigenvalue_problem: 3 hole states need k.p state 6, "
                                       "but the k.p solve of quantum cluster 1 holds 4 (raise "
                                       "number-of-eigenvalues-per-band of the quantum model)."))
        << r.out.substr(r.out.size() > 2000 ? r.out.size() - 2000 : 0);
    r = test_support::run_captured(
        [&] { aux::solve_eigenvalue_problem(1, phi, "hl", 2, "kp_6b", psi_sq, ev, "LSD", &psi); });
    ASSERT_FALSE(r.stopped()) << r.out.substr(r.out.size() > 3000 ? r.out.size() - 3000 : 0);
    // Every second k.p state (the Kramers partners are skipped), each
    // holding one particle; no wave functions.
    const auto& kp = sq3::quantum_solutions::kpchargev[1].qcv[0];
    for (int i = 1; i <= 2; ++i)
        EXPECT_EQ(ev[static_cast<std::size_t>(i - 1)], kp.eigenvaluesv(2 * i, 1, 1, 1));
    EXPECT_GT(ev[0], ev[1]); // hole states descend in energy
    sq3::array1<double> n({g::lengvecv}, 0.0);
    std::vector<double> one(static_cast<std::size_t>(g::lengvecv), 1.0);
    for (int i = 1; i <= 2; ++i) {
        aux::get_density(2, 1, i, psi_sq, n);
        EXPECT_NEAR(aux::calc_integral(one, n.flat()), 1.0, 1e-6) << i;
    }
    for (double v : psi.flat())
        EXPECT_EQ(v, 0.0);
    // The self-consistent exciton then has no hole wave function to
    // normalise its overlap with: it stops, naming carrier, state and half.
    cn::excitoniterations = 1;
    r = test_support::run_captured([] {
        mb::calc_exciton(1, 2, 2, {0.0, 0.0, 2e4}, true, "up", "lo", 0.5, 1);
    });
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(test_support::has_line(r.out,
                                       "Error calc_exciton: The wave function of the selected hole state 2 "
                                       "(lower half) is zero; the overlap of electron and hole cannot be "
                                       "normalised."))
        << r.out.substr(r.out.size() > 2000 ? r.out.size() - 2000 : 0);
}

TEST_F(ManyBodyDot, HolesMirrorElectronsAndEmptyDots) {
    small_cube();
    // The box is symmetric and the hole mass close to the electron's (0.1
    // given, the single-band hole mass comes from the strained k.p tensor):
    // one hole has nearly the electron's density, mirrored by the field, so
    // nearly its Hartree and exchange energies; its eigenvalue enters negated.
    const auto e = lsd({1, 0, 0, 0}, false);
    const auto h = lsd({0, 0, 1, 0}, false);
    EXPECT_NEAR(h.e_h, e.e_h, 0.02 * e.e_h);
    EXPECT_NEAR(h.e_x, e.e_x, 0.02 * std::abs(e.e_x));
    EXPECT_LT(h.e_c, 0.0);
    EXPECT_GT(h.e_single_particle, 0.0); // minus a valence eigenvalue, which lies below 0 eV
    // An electron and a hole attract: the pair's Hartree energy is below
    // that of either alone.
    const auto pair = lsd({1, 0, 1, 0}, false);
    EXPECT_LT(pair.e_h, e.e_h);
    // No carriers: nothing is solved and every energy is zero.
    const auto none = lsd({0, 0, 0, 0}, false);
    for (double v : {none.e_total, none.e_single_particle, none.e_h, none.e_x, none.e_c})
        EXPECT_EQ(v, 0.0);
    EXPECT_EQ(numbers(file_lines(mb::results_file_name).back()).size(), 9u);
    // The bounds of the damping pass.
    lsd({1, 0, 0, 0}, false, 0.0);
    lsd({1, 0, 0, 0}, false, 1.0);
}
