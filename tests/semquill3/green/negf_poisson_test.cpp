// The NEGF Poisson solve: the reverse-communication Newton iterator on small
// problems whose line searches are known, the residual and Newton step of
// the Poisson equation with its density predictors against finite
// differences, and poissolve on a uniform doped device whose potential has
// a closed form: with the "Exp" predictor n exp(lambda e (x - phi) / kT) = N
// gives x - phi = (kT / (e lambda)) ln(N / n).
#include "common/run_state.hpp"
#include "control_routines/control_numeric.hpp"
#include "green/global_variables.hpp"
#include "green/newton_iterator.hpp"
#include "green/numerical_constants.hpp"
#include "green/physical_constants.hpp"
#include "green/poissolve.hpp"
#include "green/poisson_residual.hpp"
#include "input_parser/constants_and_scaling.hpp"

#include <gtest/gtest.h>

#include "run_program.hpp"
#include "sq3_test_helpers.hpp"

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace gv = sq3::global_variables;
namespace nc = sq3::numerical_constants;
namespace pc = sq3::physical_constants;
namespace cn = sq3::control_numeric;
namespace nv = sq3::newtoniteratorvariables;
namespace it = sq3::newton_iterator;
namespace pm = sq3::poissonmatrixvariables;
namespace psn = sq3::poissonsolvernewton;
namespace fs = std::filesystem;
using test_support::has_line;
using test_support::run_captured;

namespace {

// ---------------------------------------------------------------- iterator

// Drives one solve of F(x) = x - target (one unknown) whose Newton step is
// `step_scale` times the exact one; records the actions and the trial
// multipliers (x - x_start) / d of every line-search request.
struct drive_result {
    std::vector<int> actions;
    std::vector<double> xs; // currentvectorvp at each residual request
    int its = 0;
    double residual = 0.0;
    test_support::captured run;
};

drive_result drive(double x0, double target, double step_scale, int itmax_newton, int itmax_line,
                   double eps) {
    drive_result d;
    nv::currentvectorvp = {x0};
    nv::currentvaluevp = {0.0};
    nv::gradientvp = {0.0};
    d.run = run_captured([&] {
        it::iterator_init(1, itmax_newton, itmax_line, eps);
        for (int guard = 0; guard < 200; ++guard) {
            int action = 0;
            it::iterator_run(action, 0, d.its, d.residual);
            d.actions.push_back(action);
            if (action == 2) {
                d.xs.push_back(nv::currentvectorvp[0]);
                nv::currentvaluevp[0] = nv::currentvectorvp[0] - target;
            } else if (action == 3) {
                nv::gradientvp[0] = -step_scale * nv::currentvaluevp[0];
            } else {
                break;
            }
        }
    });
    return d;
}

class NewtonIterator : public ::testing::Test {
  protected:
    void SetUp() override { sq3::run_state::reset_all(); }
    void TearDown() override { sq3::run_state::reset_all(); }
};

TEST_F(NewtonIterator, StartBelowThresholdStillTakesOneStep) {
    const auto d = drive(1.0, 1.0, 1.0, 10, 5, 1e-3);
    EXPECT_EQ(d.actions.front(), 2);
    ASSERT_GE(d.actions.size(), 3u);
    EXPECT_EQ(d.actions[1], 3); // one gradient request although F = 0 already
    EXPECT_EQ(d.actions.back(), 0);
    EXPECT_EQ(d.its, 2); // the initial residual counts as iteration 1
}

TEST_F(NewtonIterator, NoIterationsAllowedEndsWithoutGradient) {
    struct row {
        double x0;
        int action;
    };
    for (const row r : {row{1.0, 0}, row{2.0, -1}}) {
        const auto d = drive(r.x0, 1.0, 1.0, 0, 5, 1e-3);
        EXPECT_EQ(d.actions, (std::vector<int>{2, r.action})) << r.x0;
    }
}

// F(x) = x - 1 from x = 1 + 1/8 with steps of a sixteenth of the Newton
// step: 1, 2, 4, 8 keep falling, 16 overshoots to 1 - 1/8 + ... and rises.
TEST_F(NewtonIterator, HelpingFullStepDoublesUntilTheResidualRises) {
    const auto d = drive(1.125, 1.0, 1.0 / 16.0, 1, 10, 1e-12);
    // xs[0] is the start; then the multipliers of the first line search.
    std::vector<double> multipliers;
    for (std::size_t k = 1; k < d.xs.size(); ++k)
        multipliers.push_back((d.xs[k] - 1.125) / (-0.125 / 16.0));
    EXPECT_EQ(multipliers, (std::vector<double>{1, 2, 4, 8, 16, 32}));
    // Accepted: 16 (exact root); 32 rose again.
    EXPECT_NEAR(nv::currentvectorvp[0], 1.0, 1e-15);
    EXPECT_EQ(d.its, 2);
    EXPECT_EQ(d.actions.back(), 0);
}

// A step four times too long: 1, 1/2, 1/4 fall, 1/8 rises after a point
// below the start, and 1/4 (the root) is accepted.
TEST_F(NewtonIterator, HarmfulFullStepHalvesUntilTheResidualRises) {
    const auto d = drive(2.0, 1.0, 4.0, 1, 10, 1e-12);
    std::vector<double> multipliers;
    for (std::size_t k = 1; k < d.xs.size(); ++k)
        multipliers.push_back((d.xs[k] - 2.0) / -4.0);
    EXPECT_EQ(multipliers, (std::vector<double>{1, 0.5, 0.25, 0.125}));
    EXPECT_DOUBLE_EQ(nv::currentvectorvp[0], 1.0);
    EXPECT_FALSE(test_support::contains(d.run.out, "Linesearch FAILED"));
}

// Without line-search steps the full step is taken although it is worse;
// at the iteration limit the residual reported is that of the last point.
TEST_F(NewtonIterator, LimitsTakeTheLastPointAndReportItHonestly) {
    const auto d = drive(2.0, 1.0, 3.0, 1, 0, 1e-12);
    EXPECT_EQ(d.xs, (std::vector<double>{2.0, -1.0}));
    EXPECT_TRUE(has_line(d.run.out, " Warning newton: Linesearch FAILED to decrease residual!")) << d.run.out;
    EXPECT_TRUE(has_line(d.run.out, " Warning iterator_run: Newton iteration did NOT converge!"))
        << d.run.out;
    EXPECT_EQ(d.actions.back(), -1);
    EXPECT_DOUBLE_EQ(d.residual, 2.0);
    EXPECT_EQ(d.its, 2);
    // A finished machine answers with its result again.
    int action = 7, its = 7;
    double res = 7.0;
    it::iterator_run(action, 0, its, res);
    EXPECT_EQ(action, -1);
    EXPECT_EQ(its, 0);
}

TEST_F(NewtonIterator, RunAfterDeallocateStops) {
    drive(1.0, 1.0, 1.0, 3, 3, 1e-3);
    it::iterator_deallocate();
    int action = 0, its = 0;
    double res = 0.0;
    const auto r = run_captured([&] { it::iterator_run(action, 0, its, res); });
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(has_line(r.out, " newton_iterator: Not initalized !!")) << r.out;
}

// ------------------------------------------------- residual and Newton step

constexpr double eps0 = 8.854187817e-22; // As/(V Angstrom)
constexpr double charge = 1.602176634e-19;
constexpr double kb = 1.380649e-23;

class PoissonDevice : public ::testing::Test {
  protected:
    void SetUp() override {
        sq3::run_state::reset_all();
        dir_ = test_support::fresh_dir("negf_poisson");
        gv::greendirectoryc = (dir_ / "").string();
        gv::greendirectorycontactc = "contact/";
        fs::create_directories(dir_ / "contact");
        pc::elementary_charge = charge;
        pc::temperature = 300.0;
        pc::dielectric_const = eps0;
        sq3::mod_physical_constants::boltzmann_constant = kb;
        gv::schroedpoissonpredictor_lambda = 0.8;
        gv::schroedingerpoissonpredictorc = "Exp";
        device(20, 2.0);
    }
    void TearDown() override {
        sq3::run_state::reset_all();
        fs::remove_all(dir_);
    }
    // Uniform device of nz points, eps = 12.93, N = 1e-6, n = 0.9 N, phi = 0.
    void device(int nz, double delta) {
        for (auto* a : {&gv::densityv, &gv::dopingv, &gv::potentialv, &gv::dielec_eps0v, &nc::x_coordv})
            a->deallocate();
        nc::nz = nz;
        nc::delta = delta;
        nc::devicelength = delta * nz;
        for (auto* a : {&gv::densityv, &gv::dopingv, &gv::potentialv, &gv::dielec_eps0v, &nc::x_coordv})
            ASSERT_TRUE(a->allocate({nz}));
        for (int i = 1; i <= nz; ++i) {
            gv::dopingv(i) = 1e-6;
            gv::densityv(i) = 0.9e-6;
            gv::dielec_eps0v(i) = 12.93;
            nc::x_coordv(i) = (i - 0.5) * delta / 10.0;
        }
    }
    void work_arrays() { sq3::poissonsolver::allocatepoissonarrays(); }
    std::string slope_file() const { return (dir_ / "contact" / "poisson_slope_ind000.dat").string(); }
    fs::path dir_;
};

TEST_F(PoissonDevice, FlatAndLinearTrialPotentials) {
    gv::schroedingerpoissonpredictorc = "none";
    for (int i = 1; i <= nc::nz; ++i)
        gv::densityv(i) = gv::dopingv(i);
    work_arrays();
    const int nz = nc::nz;
    std::vector<double> f(nz);
    psn::calculate_function(std::vector<double>(nz, 0.37), f);
    for (double v : f)
        EXPECT_EQ(v, 0.0);
    std::vector<double> x(nz);
    for (int i = 1; i <= nz; ++i)
        x[i - 1] = 0.01 * i;
    psn::calculate_function(x, f);
    const double s_eps = pm::scalepoisson * 12.93 * eps0 / 4.0;
    EXPECT_NEAR(f[0], -s_eps * 0.01, 1e-16);
    EXPECT_NEAR(f[nz - 1], s_eps * 0.01, 1e-16);
    for (int i = 2; i < nz; ++i)
        EXPECT_NEAR(f[i - 1], 0.0, 1e-16) << i;
}

// u = lambda e (x - phi) / kT above 99 enters as exactly 100; 99 stays.
TEST_F(PoissonDevice, PredictorExponentIsCappedAbove99) {
    work_arrays();
    const double volt_per_u = kb * 300.0 / (0.8 * charge);
    struct row {
        double u, used;
    };
    for (const row r : {row{99.0, 99.0}, row{99.5, 100.0}, row{300.0, 100.0}}) {
        std::vector<double> x(nc::nz, r.u * volt_per_u), f(nc::nz);
        psn::calculate_function(x, f);
        // Interior row of a flat x: only the charge term.
        const double want = -pm::scalepoisson * charge * (1e-6 - 0.9e-6 * std::exp(r.used));
        EXPECT_NEAR(f[5] / want, 1.0, 1e-12) << r.u;
    }
}

// Where the matrix is the negative Jacobian (interior rows always; every
// row for a uniform permittivity) the step d satisfies J d = -F, J by
// central differences.
TEST_F(PoissonDevice, NewtonStepAgainstFiniteDifferenceJacobian) {
    const int nz = 8;
    device(nz, 2.0);
    gv::poisson_slope = 3e-4;
    struct row {
        const char* predictor;
        bool travelin;
        bool uniform;
    };
    // ("none" has no density term: with the slope at both ends the matrix
    // is singular.)
    const row rows[] = {{"Exp", false, true},  {"Fermi", false, true},  {"Exp", true, true},
                        {"Exp", false, false}, {"Fermi", false, false}, {"Exp", true, false}};
    for (const row& r : rows) {
        gv::schroedingerpoissonpredictorc = r.predictor;
        for (int i = 1; i <= nz; ++i) {
            gv::dielec_eps0v(i) = r.uniform ? 12.93 : 10.0 + 0.7 * i + 0.1 * i * i;
            gv::potentialv(i) = 0.002 * std::sin(static_cast<double>(i));
        }
        work_arrays();
        auto residual = [&](const std::vector<double>& x, std::vector<double>& f) {
            r.travelin ? psn::calculate_function_travelin(x, f) : psn::calculate_function(x, f);
        };
        std::vector<double> x(nz), f(nz), d(nz);
        for (int i = 1; i <= nz; ++i)
            x[i - 1] = 0.003 * std::cos(2.0 * i);
        residual(x, f);
        r.travelin ? psn::calculate_gradient_travelin(d, x, f) : psn::calculate_gradient(d, x, f);
        std::vector<double> jd(nz, 0.0), fp(nz), fm(nz);
        const double h = 1e-7;
        for (int j = 0; j < nz; ++j) {
            auto xp = x, xm = x;
            xp[j] += h;
            xm[j] -= h;
            residual(xp, fp);
            residual(xm, fm);
            for (int i = 0; i < nz; ++i)
                jd[i] += (fp[i] - fm[i]) / (2.0 * h) * d[j];
        }
        const int first = r.uniform ? 0 : 1;
        for (int i = first; i < nz - first; ++i)
            EXPECT_NEAR(jd[i], -f[i], 1e-6 * std::abs(f[i]) + 1e-12 * std::abs(f[0]))
                << r.predictor << (r.travelin ? " travelin" : " plain") << (r.uniform ? "" : " graded")
                << " row " << i + 1;
        sq3::poissonsolver::deallocatepoissonarrays();
    }
}

// ------------------------------------------------------------- poissolve

class Poissolve : public PoissonDevice {
  protected:
    void SetUp() override {
        PoissonDevice::SetUp();
        nc::poisson_dampingv = {0.0, 0.0, 0.0};
        nc::poissonslope_dampingv = {0.0, 0.0, 0.0};
        nc::poissondamping_threshold = 1.0;
        gv::density_convergence = 1.0;
        cn::nonlinpoissonresidual1d = 1e-15;
        test_support::write_file(slope_file(), " PoissonSlopeCounter  poisson_slope[kV/cm]\n");
    }
    test_support::captured solve(const std::string& method, double voltage = 0.0) {
        gv::poissonnewtonmethodc = method;
        return run_captured([&] { sq3::poissonsolver::poissolve(voltage, 0); });
    }
    std::vector<std::string> slope_rows() const {
        return test_support::lines(test_support::read_file(slope_file()));
    }
};

} // namespace

// kT / (e lambda) ln(N / n) at 300 K, lambda = 0.8, n = 0.9 N: 3.40473 mV.
const double exp_shift = kb * 300.0 / (charge * 0.8) * std::log(1.0 / 0.9);

// The residual setting serves "Newton-2" (on the sum of squares) to
// "Newton-4"; "Newton-5" to "Newton-7" take 1e-10 times the mean density.
TEST_F(Poissolve, EveryMethodFindsTheNeutralPotential) {
    struct row {
        const char* method;
        double residual;
    };
    for (const row m : {row{"Newton-2", 1e-30}, row{"Newton-3", 1e-15}, row{"Newton-4", 1e-15},
                        row{"Newton-5", 1.0}, row{"Newton-6", 1.0}, row{"Newton-7", 1.0}}) {
        const char* method = m.method;
        cn::nonlinpoissonresidual1d = m.residual;
        gv::potentialv.fill(0.0);
        const auto r = solve(method);
        ASSERT_FALSE(r.stopped()) << method << r.out;
        for (int i = 1; i <= nc::nz; ++i)
            ASSERT_NEAR(gv::potentialv(i), exp_shift, 1e-9) << method << " point " << i;
        EXPECT_NEAR(gv::potentialv(1), 3.40473e-3, 5e-9) << method; // the rounded figure
    }
}

TEST_F(Poissolve, FermiPredictorHalvesTheDensityAtTheStart) {
    gv::schroedingerpoissonpredictorc = "Fermi";
    for (int i = 1; i <= nc::nz; ++i)
        gv::densityv(i) = 2.5e-6;
    const auto r = solve("Newton-3");
    ASSERT_FALSE(r.stopped()) << r.out;
    for (int i = 1; i <= nc::nz; ++i)
        EXPECT_NEAR(gv::potentialv(i), -13.1026e-3, 1e-7) << i;
}

TEST_F(Poissolve, DampedStepLinesAndFiles) {
    nc::poisson_dampingv = {0.5, 0.5, 0.5};
    gv::poisson_slope = 1e-3; // zero bias resets it
    const auto r = solve("Newton-3");
    ASSERT_FALSE(r.stopped()) << r.out;
    EXPECT_TRUE(has_line(r.out, " Using Poisson-damping-1       =     0.500000.")) << r.out;
    EXPECT_TRUE(has_line(r.out, " Using Poisson-slope-damping-1 =     0.000000.")) << r.out;
    EXPECT_TRUE(has_line(r.out, " Poisson-slope-damping not used.")) << r.out;
    EXPECT_EQ(gv::poisson_slope, 0.0);
    EXPECT_TRUE(test_support::contains(r.out, " Poisson: Performed ")) << r.out;
    EXPECT_TRUE(test_support::contains(r.out, " iterations.")) << r.out;
    EXPECT_TRUE(has_line(r.out, " Poisson: New electrostatic potential written to: "
                                "potential_electrostatic_ind000.dat"))
        << r.out;
    for (int i = 1; i <= nc::nz; ++i)
        EXPECT_NEAR(gv::potentialv(i), 0.5 * exp_shift, 1e-9) << i;
    const auto rows =
        test_support::lines(test_support::read_file(dir_ / "potential_electrostatic_ind000.dat"));
    ASSERT_EQ(rows.size(), 20u);
    for (int i = 1; i <= 20; ++i) {
        const auto v = test_support::numbers_of(rows[static_cast<std::size_t>(i - 1)]);
        ASSERT_EQ(v.size(), 2u);
        EXPECT_NEAR(v[0], (i - 0.5) * 0.2, 1e-6);
        EXPECT_NEAR(v[1], 0.5 * exp_shift, 1e-8); // six digits
    }
    EXPECT_FALSE(fs::exists(dir_ / "potential_electrostatic_ind000_old.dat"));
    // One slope row per call, after the driver's header.
    solve("Newton-3");
    EXPECT_EQ(slope_rows(),
              (std::vector<std::string>{" PoissonSlopeCounter  poisson_slope[kV/cm]",
                                        "           1  0.000000000E+00", "           2  0.000000000E+00"}));
}

TEST_F(Poissolve, OldLayoutHoldsTheNegatedPotential) {
    gv::originalnegfoutputl = true;
    ASSERT_FALSE(solve("Newton-3").stopped());
    const auto rows =
        test_support::lines(test_support::read_file(dir_ / "potential_electrostatic_ind000_old.dat"));
    ASSERT_EQ(rows.size(), 20u);
    EXPECT_EQ(rows[0], " -.340473E-02");
}

// The damping stage by the density convergence, both tests strictly greater.
TEST_F(Poissolve, DampingLevelByDensityConvergence) {
    nc::poisson_dampingv = {0.1, 0.2, 0.3};
    nc::poissondamping_threshold = 2.0;
    struct row {
        double convergence;
        const char* line;
    };
    for (const row r : {row{0.2001, " Using Poisson-damping-1       =     0.100000."},
                        row{0.2, " Using Poisson-damping-2       =     0.200000."},
                        row{0.02, " Using Poisson-damping-3       =     0.300000."}}) {
        gv::density_convergence = r.convergence;
        gv::potentialv.fill(0.0);
        const auto out = solve("Newton-3");
        EXPECT_TRUE(has_line(out.out, r.line)) << r.convergence;
    }
}

// The slope rules at nonzero bias (V/Angstrom; printed in kV/cm).
TEST_F(Poissolve, SlopeRules) {
    struct row {
        const char* name;
        bool given, entropic;
        double limit;
        double want;
    };
    // phi_1 - phi_nz = 0.01 V, built-in 0.05 V, L = 40 Angstrom, f = 1 - 0.25.
    const double voltage_rule = 2e-4 - 0.75 * (0.1 + 0.01 + 0.05) / 40.0;
    // n_1 - N_1 = 1e-7, n_nz - N_nz - 2e-8 = -1.2e-7.
    const double charge_rule = 2e-4 - (1e-7 + 1.2e-7) * 2.0 / 2e-6 * 0.001 * 0.75;
    const row rows[] = {{"given", true, false, 1.0, 2e-4},
                        {"voltage", false, false, 1.0, voltage_rule},
                        {"charge", true, true, 1.0, charge_rule},
                        {"charge above limit", false, true, 1e-3, 2e-4}};
    for (const row& r : rows) {
        gv::given_slopel = r.given;
        gv::entropicl = r.entropic;
        gv::slope_limit = r.limit;
        gv::density_convergence = 0.01;
        gv::built_in_potential = 0.05;
        gv::contact_den_diff = 2e-8;
        gv::poisson_slope = 2e-4;
        gv::potentialv.fill(0.0);
        gv::potentialv(1) = 0.01;
        gv::densityv(1) = 1.1e-6;
        gv::densityv(nc::nz) = 0.9e-6;
        const auto out = run_captured([] { sq3::poissonsolver::determineboundaryconditions(0.1, 0.75, 0); });
        EXPECT_NEAR(gv::poisson_slope, r.want, 1e-15) << r.name;
        EXPECT_EQ(test_support::contains(out.out, " Poisson-slope-damping not used."), r.want == 2e-4)
            << r.name;
    }
    EXPECT_EQ(slope_rows().size(), 5u);
}

// A solve that runs out of iterations warns, keeps its last iterate and is
// counted as unconverged; a converged one is not counted.
TEST_F(Poissolve, IterationLimitIsReportedAndCounted) {
    cn::nonlinpoissoniterations1d = 1;
    for (const char* method : {"Newton-3", "Newton-4"}) {
        gv::potentialv.fill(0.0);
        const auto r = solve(method);
        ASSERT_FALSE(r.stopped()) << r.out;
        EXPECT_TRUE(
            has_line(r.out, " Warning Poisson: Performed maximum number of iterations but did not converge."))
            << method << r.out;
        EXPECT_GT(gv::potentialv(1), 0.0) << method; // the one step is kept
    }
    EXPECT_EQ(sq3::poissonsolver::unconverged_solves, 2);
    cn::nonlinpoissoniterations1d = 100;
    gv::potentialv.fill(0.0);
    ASSERT_FALSE(solve("Newton-3").stopped());
    EXPECT_EQ(sq3::poissonsolver::unconverged_solves, 2);
}

// A singular Newton matrix (no permittivity, no density term) is reported,
// its diagonal written, and the run stops.
TEST_F(Poissolve, SingularMatrixStops) {
    gv::schroedingerpoissonpredictorc = "none";
    gv::dielec_eps0v.fill(0.0);
    const auto r = solve("Newton-3");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(has_line(r.out, " problem with DGTSV in poissolve")) << r.out;
    EXPECT_TRUE(has_line(r.out, " Poisson: Diagonal of Poisson matrix written to 'diag_poisson.dat'."))
        << r.out;
    const auto rows = test_support::lines(test_support::read_file(dir_ / "diag_poisson.dat"));
    ASSERT_EQ(rows.size(), 20u);
    EXPECT_EQ(test_support::numbers_of(rows[19])[0], 20.0);
}
