// The current-Poisson iteration of one bias step in whole in-process runs:
// the coupled method's calls of its Newton step (a recorder stands in for
// the step) by the couple-all switch and the carriers, the 1D road and the
// 2D road with its convergence log, the log writer itself, and the calls
// of the 2D current-Poisson-Schroedinger iteration.
#include "common/command_line_module.hpp"
#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "control_routines/control_numeric.hpp"
#include "current_poisson/current_poisson.hpp"
#include "current_poisson/current_poisson_coupled/current_poisson_coupled.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/current_cluster/mod_transport_models.hpp"
#include "main/main_program.hpp"
#include "output/control_output.hpp"
#include "poisson_block/poisson_control.hpp"
#include "store_data/fermi_level.hpp"
#include "store_data/potentials/potentials.hpp"

#include <gtest/gtest.h>

#include "column_rows.hpp"
#include "run_program.hpp"
#include "sq3_data_dir_fixture.hpp"
#include "sq3_test_helpers.hpp"
#include "text_edit.hpp"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using test_support::contains;
using test_support::has_line;
using test_support::replaced;
namespace cp = sq3::mod_current_poisson;

namespace {

struct coupled_call {
    bool poisson, electrons, holes;
    bool operator==(const coupled_call&) const = default;
};
std::vector<coupled_call> calls;

void record(bool poisson, bool electrons, bool holes) {
    calls.push_back({poisson, electrons, holes});
}

// A coupled step whose first `failing` Newton solves take the BiCGSTAB
// solves (and, with `raw`, Newton-1 on the residual itself where the run
// has not left it) and end unconverged, having moved the potential; every
// later one converges without a change. It keeps the potential every call
// starts from and whether the run had left those solves and the residual
// itself by then.
struct failing_call {
    std::vector<double> phi;
    bool gathered, weighted;
};
std::vector<failing_call> failing_calls;
std::size_t failing = 1;
bool raw = false;
void failing_once(bool, bool, bool) {
    namespace cpc = sq3::mod_current_poisson_coupled;
    failing_calls.push_back({{sq3::potentials::phiv.begin(), sq3::potentials::phiv.end()},
                             cpc::gathered_solves,
                             cpc::weighted_rows});
    if (failing_calls.size() > failing) return;
    cpc::products_tried = true;
    if (raw && !cpc::weighted_rows) cpc::raw_rows_tried = true;
    cpc::last_solve_converged = false;
    for (double& v : sq3::potentials::phiv)
        v += 0.01;
}

class CurrentPoisson : public sq3_data_dir_fixture {
  protected:
    CurrentPoisson() : sq3_data_dir_fixture("current_poisson_iteration") {}

    // Runs the whole program on `input` with `step` (the recorder unless
    // given) as the coupled step; returns what it printed and sets `status`
    // (0 for a normal end).
    std::string run(const std::string& input, int& status, void (*step)(bool, bool, bool) = record) {
        sq3::run_state::reset_all();
        fs::current_path(dir);
        fs::remove_all(dir / "output");
        test_support::write_file(dir / "run.in", input);
        sq3::command_line_module::set_process_arguments({"semquill3", "-inputfile", "run.in"});
        calls.clear();
        cp::coupled_step = step;
        status = 0;
        sq3::out::capture cap;
        try {
            sq3::main_program::run();
        } catch (const sq3::stop_exception& e) {
            status = e.status();
        }
        fs::current_path(old_dir);
        return cap.str();
    }

    // The 2 um Si diode of the examples at flow scheme 4 with the given
    // current-Poisson method, charge carriers and numeric settings.
    static std::string diode(const std::string& method, const std::string& carriers = "electrons-and-holes",
                             const std::string& numeric = "") {
        std::string s = test_support::read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" /
                                                "pn_junction_si_current_1d.in");
        s = replaced(s, "flow-scheme        = 0", "flow-scheme        = 4");
        s = replaced(s, " zero-potential       = yes\n",
                     " current-poisson-method = " + method + "\n" + numeric);
        s = replaced(s, "charge-carriers = electrons-and-holes", "charge-carriers = " + carriers);
        return s;
    }
};

} // namespace

TEST_F(CurrentPoisson, CoupledStepsByCoupleAllAndCarriers) {
    const struct {
        std::string method, carriers;
        std::vector<std::string> messages;
        std::vector<coupled_call> want;
    } cases[] = {
        {"couple-all-true",
         "electrons-and-holes",
         {"Coupling of electrostatic potential & Fermi level electrons & holes:"},
         {{true, true, true}}},
        {"couple-all-true",
         "electrons-only",
         {"Coupling of electrostatic potential & Fermi level electrons:"},
         {{true, true, false}}},
        {"couple-all-true-aniso",
         "holes-only",
         {"Coupling of electrostatic potential & Fermi level holes:"},
         {{true, false, true}}},
        {"couple-all-false",
         "electrons-and-holes",
         {"Fermi holes:", "Fermi electrons:"},
         {{false, false, true}, {false, true, false}}},
        {"couple-all-false", "electrons-only", {"Fermi electrons:"}, {{false, true, false}}},
        {"couple-all-false-aniso", "holes-only", {"Fermi holes:"}, {{false, false, true}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method + " " + c.carriers);
        int status = -1;
        const std::string out = run(diode(c.method, c.carriers), status);
        ASSERT_EQ(status, 0) << out;
        // With the levels left as they are the potential settles in the first
        // iteration: one coupled step, then the Poisson step, then the currents.
        EXPECT_EQ(calls, c.want);
        std::string block = "\n Solving coupled Current-Poisson equation.\n";
        for (const auto& m : c.messages)
            block += " " + m + "\n";
        block += " " + std::string(72, '-') +
                 "\n Solve Poisson (or Schroedinger-Poisson) equation for fixed Fermi levels.\n";
        EXPECT_TRUE(contains(out, block)) << out;
        EXPECT_TRUE(
            contains(out, "\n No. of 'current-poisson-iterations'     =       1 (coupled) [inner loop]\n"));
        EXPECT_TRUE(contains(out, "        conservation of current "));
    }
}

TEST_F(CurrentPoisson, IterationLimitsOfTheCoupledRoads) {
    // No iteration: the contact currents are still updated.
    int status = -1;
    std::string out =
        run(diode("couple-all-true", "electrons-and-holes", " current-poisson-iterations = 0\n"), status);
    ASSERT_EQ(status, 0) << out;
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(contains(out, "        conservation of current "));

    // A stand-in that moves the electrons' level every time never converges:
    // the inner-loop warning, the bias step named at the end, exit status 1.
    sq3::run_state::reset_all();
    const std::string input =
        diode("couple-all-true", "electrons-and-holes", " current-poisson-iterations = 3\n");
    fs::current_path(dir);
    test_support::write_file(dir / "run.in", input);
    sq3::command_line_module::set_process_arguments({"semquill3", "-inputfile", "run.in"});
    cp::coupled_step = [](bool, bool, bool) {
        for (double& e : sq3::fermi_level::fermi_nv)
            e -= 0.01 * 1.602176634e-19;
    };
    sq3::out::capture cap;
    status = 0;
    try {
        sq3::main_program::run();
    } catch (const sq3::stop_exception& e) {
        status = e.status();
    }
    fs::current_path(old_dir);
    out = cap.str();
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(has_line(out, " WARNING inner Current-Poisson loop: Maximum number of            3"
                              " iterations reached (current-poisson-iterations). Not converged!!"))
        << out;
    EXPECT_TRUE(has_line(out, " Warning main: Those bias steps (sweep_step):           0"));
}

TEST_F(CurrentPoisson, TwoDimensionalRoadWritesItsLog) {
    // The 2D GaAs junction of the examples with one current cluster over
    // the device, a voltage sweep of two steps and the coupled method. The
    // recorder solves nothing: the levels of the biased step do not solve
    // its current equations, and the run reports the step (exit 1) after
    // writing every log.
    std::string s =
        test_support::read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / "pn_junction_gaas_2d.in");
    s = replaced(s, " x-nodes        = 1 989 989 1", " x-nodes        = 1 49 49 1");
    s +=
        "$numeric-control\n simulation-dimension = 2\n current-poisson-method = couple-all-true\n"
        " current-poisson-iterations = 4\n$end_numeric-control\n"
        "$current-regions\n region-number = 1  base-geometry = rectangle  region-priority = 1"
        "  x-coordinates = 0d0 2000d0  y-coordinates = 0d0 100d0\n$end_current-regions\n"
        "$current-cluster\n cluster-number = 1  region-numbers = 1 2\n$end_current-cluster\n"
        "$current-models\n model-number = 1  cluster-numbers = 1  transport-model-name = simple-drift-model\n"
        "$end_current-models\n"
        "$simple-drift-models\n model-number = 1  current-model-numbers = 1  mobility-model = "
        "mobility-model-constant\n"
        " charge-carriers = electrons-and-holes\n SRH-recombination = no  Auger-recombination = no"
        "  direct-recombination = no\n$end_simple-drift-models\n"
        "$voltage-sweep\n sweep-number = 1  sweep-active = yes  poisson-cluster-number = 1  step-size = "
        "0.1d0\n"
        " number-of-steps = 1\n$end_voltage-sweep\n"
        "$output-current-data\n destination-directory = current/\n$end_output-current-data\n";
    int status = -1;
    const std::string out = run(s, status);
    ASSERT_EQ(status, 1) << out.substr(out.size() > 3000 ? out.size() - 3000 : 0);
    EXPECT_TRUE(has_line(out, " Warning main: Those bias steps (sweep_step):           1"));
    EXPECT_TRUE(
        contains(out, "\n Check start value of Fermi levels. fermi_equilibrium or fermi_nV/fermi_pV?\n"));
    for (const char* step : {"000", "001"}) {
        const auto lines = test_support::lines_of(test_support::read_file(
            dir / "output" / "current" / ("current-poisson-iterations2D_log" + std::string(step) + ".dat")));
        ASSERT_GE(lines.size(), 2u) << step;
        EXPECT_EQ(lines[0], " CurrentPoissonIterations  delta_phi  delta_EFn  delta_EFp");
        // Iteration number in 7 columns, three changes in EN22.9.
        EXPECT_EQ(lines[1].substr(0, 7), "      1");
        EXPECT_EQ(lines[1].size(), 7u + 3 * 22);
    }
    // A 2D contact current is the box-face current of the contact's surface.
    EXPECT_TRUE(contains(out, " Contact no.  1 - total current ")) << out;
    EXPECT_TRUE(contains(out, "[A/cm] (should be ~zero)"));
}

TEST_F(CurrentPoisson, LogRowsAreOnDiskAtOnce) {
    sq3::potentials::phiv.allocate({2}, 1.0);
    sq3::fermi_level::fermi_nv.allocate({2}, 2.0);
    sq3::fermi_level::fermi_pv.allocate({2}, 0.0);
    std::vector<double> phi{0.5, 1.0}, n{2.0, 2.0}, p{0.0, 0.0};
    const fs::path log = dir / "log.dat";
    cp::reportcurrentpoissonconvergence(0, phi, n, p, true, log.string());
    cp::reportcurrentpoissonconvergence(7, phi, n, p);
    // Read while the channel is still open.
    const auto lines = test_support::lines_of(test_support::read_file(log));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], sq3::out::sformat("(I7,3EN22.9)", {7, 0.125, 0.0, 0.0}));
    EXPECT_EQ(phi, (std::vector<double>{1.0, 1.0})) << "the saved vectors take the present ones";
    const auto missing =
        test_support::run_captured([&] { cp::reportcurrentpoissonconvergence(0, phi, n, p, true); });
    EXPECT_EQ(missing.status, 1);
    EXPECT_TRUE(has_line(missing.out, " Error ReportCurrentPoissonConvergence: filename must be present."));
}

// The quantum GaAs channel of the examples at zero bias alone, with the
// given current-Poisson method and charge carriers.
std::string quantum_channel(const std::string& method, const std::string& carriers) {
    std::string s = test_support::read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" /
                                            "quantum_channel_gaas_current_2d.in");
    s = replaced(s, " number-of-steps = 1", " number-of-steps = 0");
    s = replaced(s, " current-poisson-method     = couple-all-true",
                 " current-poisson-method     = " + method);
    return replaced(s, "charge-carriers = electrons-only", "charge-carriers = " + carriers);
}

TEST_F(CurrentPoisson, SchroedingerIterationIn2dCouplesThePotentialInEveryQuantumStep) {
    // The classical warm-up's single coupling step follows the couple-all
    // switch; the quantum iteration (converged at once, as the recorder
    // changes nothing) always couples the potential.
    const struct {
        std::string method, carriers;
        std::vector<coupled_call> want;
    } cases[] = {
        {"couple-all-true", "electrons-and-holes", {{true, true, true}, {true, true, true}}},
        {"couple-all-true-aniso", "electrons-only", {{true, true, false}, {true, true, false}}},
        {"couple-all-false",
         "electrons-and-holes",
         {{false, false, true}, {false, true, false}, {true, true, true}}},
        {"couple-all-false-aniso", "holes-only", {{false, false, true}, {true, false, true}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method + " " + c.carriers);
        int status = -1;
        const std::string out = run(quantum_channel(c.method, c.carriers), status);
        ASSERT_EQ(status, 0) << out.substr(out.size() > 3000 ? out.size() - 3000 : 0);
        EXPECT_EQ(calls, c.want);
        EXPECT_TRUE(contains(out, "\n classL set to .FALSE. => quantum mechanical calculation\n"));
    }
}

// What the coupled step saw in the classical warm-up of each bias step.
struct warm_up_state {
    double phi_sum, fermi_n;
    bool operator==(const warm_up_state&) const = default;
};
std::vector<warm_up_state> warm_ups;

TEST_F(CurrentPoisson, SchroedingerIterationIn2dRestartsEveryStepFromTheClassicalState) {
    // Two bias steps at the same voltages; a stand-in that moves potential
    // and levels in every quantum step, so that the iteration runs to its
    // limit and leaves other fields behind: the second step's warm-up sees
    // exactly what the first one saw.
    std::string input = quantum_channel("couple-all-true", "electrons-only");
    input = replaced(input, " number-of-steps = 0", " number-of-steps = 1");
    input = replaced(input, "step-size = 0.01d0", "step-size = 0d0");
    input = replaced(input, " schroedinger-1band-ev-solv = arpack\n",
                     " schroedinger-1band-ev-solv = arpack\n current-poisson-iterations = 2\n");
    warm_ups.clear();
    const auto shift_in_quantum_steps = [](bool, bool, bool) {
        if (sq3::poisson_control::classl) {
            double sum = 0.0;
            for (double v : sq3::potentials::phiv)
                sum += v;
            warm_ups.push_back({sum, sq3::fermi_level::fermi_nv(1)});
            return;
        }
        for (double& v : sq3::potentials::phiv)
            v += 0.05;
        for (double& e : sq3::fermi_level::fermi_nv)
            e -= 0.1 * 1.602176634e-19;
    };
    int status = -1;
    const std::string out = run(input, status, shift_in_quantum_steps);
    EXPECT_EQ(status, 1) << "both steps end at the iteration limit";
    ASSERT_EQ(warm_ups.size(), 2u) << out.substr(out.size() > 3000 ? out.size() - 3000 : 0);
    EXPECT_EQ(warm_ups[0], warm_ups[1]);
    const auto all = test_support::lines_of(out);
    EXPECT_EQ(std::count(all.begin(), all.end(),
                         " WARNING current_poisson_sg2D ('coupled'): Maximum number of       2"
                         " Current-Poisson iterations reached. Not converged!!!"),
              2);
}

TEST_F(CurrentPoisson, SchroedingerIterationIn2dStopsOnAnUnknownMethod) {
    sq3::run_state::reset_all();
    sq3::module_common_masks::domain_dimension = 2;
    sq3::gitter::lengvecv = 4;
    sq3::mod_transport_models::simple_drift.resize(1);
    sq3::control_numeric::currentpoissonmethod2d = "newmeth";
    const auto r = test_support::run_captured([] { sq3::mod_current_poisson2d::current_poisson_sg2d(0); });
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(has_line(r.out, " Error current_poisson_sg2D: CurrentPoissonMethodC ill-defined.")) << r.out;
}

// A step whose checks find it unconverged after Newton solves that took the
// BiCGSTAB solves: the run says so once, leaves those solves, solves the
// step again from the potential it started from, forgets what the first
// attempt noted, and ends converged.
TEST_F(CurrentPoisson, StepThatFailsWithBiCGSTABIsSolvedAgainWithTheGatheredJacobian) {
    failing_calls.clear();
    failing = 1;
    raw = false;
    int status = -1;
    const std::string out = run(diode("couple-all-true"), status, failing_once);
    ASSERT_EQ(status, 0) << test_support::ending(out, 20);
    ASSERT_GE(failing_calls.size(), 2u);
    EXPECT_FALSE(failing_calls[0].gathered);
    EXPECT_TRUE(failing_calls[1].gathered);
    EXPECT_EQ(failing_calls[1].phi, failing_calls[0].phi) << "the second attempt starts where the first did";
    const std::string warning =
        " Warning current_poisson_coupled: The checks found bias step 0 not converged (the Newton "
        "corrections "
        "solved by BiCGSTAB on the products with the Jacobian, preconditioned by its diagonal).";
    EXPECT_TRUE(has_line(out, warning));
    EXPECT_EQ(out.find(" Warning current_poisson_coupled:", out.find(warning) + 1), std::string::npos);
    EXPECT_TRUE(has_line(out, " From there on the run solves the Newton corrections with the band LU of the "
                              "Jacobian gathered into one matrix, and this step again from its start."));
    EXPECT_TRUE(cp::unconverged_steps.empty());
    EXPECT_FALSE(contains(out, "Those bias steps"));
}

// A step whose checks find it unconverged after Newton-1 solves on the
// residual itself with the BiCGSTAB solves: the run leaves the residual
// itself first, for the weighted rows, and solves the step again from its
// start; where that attempt fails too, it leaves the BiCGSTAB solves and
// solves the step a third time. One warning per means left, each naming
// the step, and the run ends converged.
TEST_F(CurrentPoisson, StepThatFailsOnTheResidualItselfIsSolvedAgainWithTheRowsWeightedFirst) {
    const std::string raw_warning =
        " Warning current_poisson_coupled: The checks found bias step 0 not converged (Newton-1 with its "
        "line "
        "search on one half of the squared residual and its test on the largest residual component against "
        "the residual bound).";
    const std::string weighted_line =
        " From there on the run divides each row of the residual by the larger of that bound and the row's "
        "rounding floor at the start of each Newton solve, and this step again from its start.";
    const std::string products_warning =
        " Warning current_poisson_coupled: The checks found bias step 0 not converged (the Newton "
        "corrections solved by BiCGSTAB on the products with the Jacobian, preconditioned by its diagonal).";
    for (const std::size_t fails : {1u, 2u}) {
        SCOPED_TRACE(fails);
        failing_calls.clear();
        failing = fails;
        raw = true;
        int status = -1;
        const std::string out = run(diode("couple-all-true"), status, failing_once);
        ASSERT_EQ(status, 0) << test_support::ending(out, 20);
        ASSERT_GE(failing_calls.size(), fails + 1);
        EXPECT_FALSE(failing_calls[0].weighted);
        EXPECT_FALSE(failing_calls[0].gathered);
        EXPECT_TRUE(failing_calls[1].weighted);
        EXPECT_FALSE(failing_calls[1].gathered) << "the rows are weighted before the solves are gathered";
        EXPECT_EQ(failing_calls[1].phi, failing_calls[0].phi)
            << "the second attempt starts where the first did";
        if (fails == 2) {
            EXPECT_TRUE(failing_calls[2].weighted);
            EXPECT_TRUE(failing_calls[2].gathered);
            EXPECT_EQ(failing_calls[2].phi, failing_calls[0].phi);
        }
        const auto all = test_support::lines_of(out);
        EXPECT_EQ(std::count(all.begin(), all.end(), raw_warning), 1);
        EXPECT_EQ(std::count(all.begin(), all.end(), weighted_line), 1);
        EXPECT_EQ(std::count(all.begin(), all.end(), products_warning), fails == 2 ? 1 : 0);
        EXPECT_EQ(std::count_if(all.begin(), all.end(),
                                [](const std::string& l) {
                                    return l.rfind(" Warning current_poisson_coupled:", 0) == 0;
                                }),
                  static_cast<long>(fails));
        EXPECT_TRUE(cp::unconverged_steps.empty());
        EXPECT_FALSE(contains(out, "Those bias steps"));
    }
    raw = false;
    failing = 1;
}
