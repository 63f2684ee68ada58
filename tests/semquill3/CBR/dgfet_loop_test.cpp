// The outer self-consistent loop of the double-gate device, run in process on
// the built-in grid with a device whose CBR solve takes well under a second:
// a light mass (0.01 m0) in every cell spaces the lead modes so widely that
// each lead gives the adaptive energy grid one threshold cluster (230
// energies suffice), and four closed-device states per valley with one mode
// per lead keep the Dyson solution small.
#include "CBR/selfconsistent/newton_own.hpp"
#include "CBR/selfconsistent/selfconsistent_solution.hpp"
#include "control_routines/control_numeric.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"

#include "dgfet_fixture.hpp"
#include "sanitizer.hpp"

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace dgfet_test;
using test_support::run_captured;

class DgfetLoop : public DgfetDevice {
  protected:
    // The light device with the steering values of the double-gate run.
    void light_device() {
        build(230);
        uniform(100.0);
        sq3::module_common_masks::domain_dimension = 2;
        cc::cbr_chargec = "el";
        cc::num_eigenvectors_used.allocate({3}, 4);
        for (int v = 1; v <= 3; ++v) {
            for (int l = 1; l <= 4; ++l)
                cm::lead(l).num_modes_used(v) = 1;
            sq3::leads::max_num_modes(v) = 1;
            sq3::leads::dim_matv(v) = 4;
        }
        ASSERT_FALSE(run_captured(sq3::mod_poisson::setup_poisson).stopped());
        sp::bias = sp::starting_voltage = 0.0;
        sp::voltage_step = -0.1;
        sp::number_of_voltage_steps = 1;
        sp::omega_exco = 1.0;
        sp::omega_bstates = 0.0;
        sp::bstate_predictor = 1;
        sp::optional_output = false;
        sp::ignoreboundstatesl = false;
        // Two trials per line search (an input value) keep the Newton
        // solves short.
        sq3::control_numeric::newtonmaxlinesearchsteps = 2;
    }
};

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> v;
    std::size_t from = 0;
    for (std::size_t at; (at = text.find('\n', from)) != std::string::npos; from = at + 1)
        if (at > from) v.push_back(text.substr(from, at - from));
    if (from < text.size()) v.push_back(text.substr(from));
    return v;
}

} // namespace

// On this device the outer loop falls into a two-cycle whose first residual
// after each fresh CBR solve stays near 1e-2, far above 1e-8. After its 10
// outer iterations the bias step is reported as not converged, the current
// files are still written, and the run ends with status 1 on the line that
// says so, never as a success. The four closed-device states of a valley
// are too few for the Lanczos iteration in regular mode to converge within
// its 1000 restarts: after ARPACK's own lines the run says once that it
// takes them again by shift-invert Lanczos, and every later solve that
// fails so does too.
TEST_F(DgfetLoop, UnconvergedBiasStepEndsTheRunWithStatusOne) {
    if (test_support::sanitized_build)
        GTEST_SKIP() << "the ten outer iterations take 1018 s in the checked build, beyond the 600 s a test "
                        "may take there";
    light_device();
    const auto r = run_captured([] { sq3::mod_cbr_dgfet::run_on_device(std::clock()); });
    EXPECT_EQ(r.status, 1) << r.message;
    const auto lines = lines_of(r.out);
    int iterations = 0, first_residuals = 0;
    for (const auto& l : lines) {
        if (l.find("CBR_Poisson_iteration = ") != std::string::npos) ++iterations;
        // newton2_cbr's first evaluation of every outer iteration.
        if (const auto at = l.find("Absolute error "); at != std::string::npos) {
            ++first_residuals;
            EXPECT_GE(std::stod(l.substr(at + 15)), 1e-8) << l;
        }
    }
    EXPECT_EQ(iterations, 10);
    EXPECT_EQ(first_residuals, 10);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines.back(),
              " Error CBR_DGFET: the self-consistent potential did not converge (see the bias steps above).");
    std::size_t step_line = lines.size();
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i] == " Error Selfconsistent_solution: bias step            1  did not converge within  "
                        "         10  outer iterations.")
            step_line = i;
    ASSERT_LT(step_line, lines.size()) << r.out.substr(r.out.size() > 3000 ? r.out.size() - 3000 : 0);
    EXPECT_NE(lines[lines.size() - 2].find("Selfconsistent_solution finished after "), std::string::npos);
    EXPECT_GT(std::filesystem::file_size("CBR_selfconsistent_current.dat"), 0u);
    EXPECT_GT(std::filesystem::file_size("CBR_selfconsistent_current_convergence.dat"), 0u);
    EXPECT_FALSE(sq3::leads::couplingm.allocated());
    const std::string
        limit = "  ARNOLDI: Maximum number of iterations reached,\n"
                "           increase max_iterations or decrease tolerance\n",
        said = " Warning Diagonalize_H0: the Lanczos iteration on the closed-device Hamiltonian of "
               "valley ";
    const std::size_t first_limit = r.out.find(limit), warned = r.out.find(said);
    ASSERT_NE(first_limit, std::string::npos) << "the regular mode first";
    EXPECT_EQ(warned, first_limit + limit.size()) << "the warning follows ARPACK's lines";
    EXPECT_EQ(r.out.find(said, warned + 1), std::string::npos) << "said once";
}
