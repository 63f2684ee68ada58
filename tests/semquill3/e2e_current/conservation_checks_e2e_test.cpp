// The convergence checks of the current-Poisson steps through the built
// program: runs that have not converged, each beside its converged twin
// (the same device with controls tight enough that every step converges).
// A run may end with exit 0 only where every step it does not report
// unconverged carries the twin's current within 1e-3; a run that reports a
// step exits 1 and names the controls of its method. Both methods are held
// to the contact currents after one more Newton step on their current rows
// beyond the rounding floor (wherever those rows could move a current by
// more than 1e-3), in every contact layout; the block iteration also to the
// planes of faces between two contacts, along whichever axis separates
// them.
#include "sq3_run_fixture.hpp"

#include "sanitizer.hpp"
#include "sq3_bar_diode.hpp"
#include "sq3_conservation_lines.hpp"
#include "sq3_si_diode_1d.hpp"
#include "text_edit.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <regex>
#include <sstream>

namespace fs = std::filesystem;
using test_support::diode_1d;
using test_support::replaced;

namespace {

std::string example(const char* name) {
    return read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / name);
}

// The 2D diode of the examples (block iteration) with `extra` numeric
// controls, without its field files; turned by 90 degrees (its contacts on
// the two y faces) with `turned`.
std::string diode_2d(const std::string& extra, bool turned) {
    std::string s = example("pn_junction_si_current_2d.in");
    s = replaced(s, " current-poisson-method = block-iterative\n",
                 " current-poisson-method = block-iterative\n" + extra);
    s = replaced(s, " current               = yes\n", "");
    s = replaced(s, " recombination         = yes\n", "");
    if (!turned) return s;
    // Every rectangle's x and y ranges exchanged, and the grids.
    for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
             {" x-coordinates = 0d0 2000d0\n y-coordinates = 0d0 100d0\n",
              " x-coordinates = 0d0 100d0\n y-coordinates = 0d0 2000d0\n"},
             {"x-coordinates =    0d0 1000d0  y-coordinates = 0d0 100d0",
              "x-coordinates = 0d0 100d0  y-coordinates =    0d0 1000d0"},
             {"x-coordinates = 1000d0 2000d0  y-coordinates = 0d0 100d0",
              "x-coordinates = 0d0 100d0  y-coordinates = 1000d0 2000d0"},
             {"x-coordinates =    0d0   10d0  y-coordinates = 0d0 100d0",
              "x-coordinates = 0d0 100d0  y-coordinates =    0d0   10d0"},
             {"x-coordinates = 1990d0 2000d0  y-coordinates = 0d0 100d0",
              "x-coordinates = 0d0 100d0  y-coordinates = 1990d0 2000d0"},
             {"x-coordinates = 0d0 2000d0  y-coordinates = 0d0 100d0",
              "x-coordinates = 0d0 100d0  y-coordinates = 0d0 2000d0"},
             {"only-region = 0d0 1000d0 0d0 100d0", "only-region = 0d0 100d0 0d0 1000d0"},
             {"only-region = 1000d0 2000d0 0d0 100d0", "only-region = 0d0 100d0 1000d0 2000d0"},
             {" x-grid-lines   = 0d0 10d0 1000d0 1990d0 2000d0\n x-nodes        = 1 99 99 1\n"
              " x-grid-factors = 1d0 1d0 1d0 1d0\n y-grid-lines   = 0d0 100d0\n y-nodes        = 3\n"
              " y-grid-factors = 1d0\n",
              " x-grid-lines   = 0d0 100d0\n x-nodes        = 3\n x-grid-factors = 1d0\n"
              " y-grid-lines   = 0d0 10d0 1000d0 1990d0 2000d0\n y-nodes        = 1 99 99 1\n"
              " y-grid-factors = 1d0 1d0 1d0 1d0\n"}})
        s = replaced(s, from, to);
    return s;
}

// The 2D diode of the examples on 4 nm cells along x (497 x 5 nodes) with
// the coupled Newton of 2D and `extra` numeric controls, its p contact
// swept in 3 steps of 0.05 V: contacts on the two x faces ("x"), the same
// turned by 90 degrees ("y"), or the p contact over the lower half of its
// face ("half").
std::string diode_2d_fine(const std::string& extra, const std::string& layout) {
    std::string s = diode_2d(extra, layout == "y");
    s = replaced(s, " current-poisson-method = block-iterative\n", "");
    s = replaced(s, layout == "y" ? " y-nodes        = 1 99 99 1" : " x-nodes        = 1 99 99 1",
                 layout == "y" ? " y-nodes        = 1 245 245 1" : " x-nodes        = 1 245 245 1");
    s = replaced(s, "step-size = 0.1d0\n number-of-steps = 3", "step-size = 0.05d0\n number-of-steps = 3");
    if (layout == "half")
        s = replaced(s, "x-coordinates =    0d0   10d0  y-coordinates = 0d0 100d0",
                     "x-coordinates =    0d0   10d0  y-coordinates = 0d0 50d0");
    return s;
}

// The 2D diode of the examples on 10 nm cells with a third ohmic contact at
// 0 V over x 1500-1600 nm, y 50-100 nm, block iteration with `extra`.
std::string three_contacts(const std::string& extra) {
    std::string s = diode_2d(extra, false);
    s = replaced(s,
                 " region-number = 4  base-geometry = rectangle  region-priority = 2  x-coordinates = 1990d0 "
                 "2000d0  y-coordinates = 0d0 100d0\n",
                 " region-number = 4  base-geometry = rectangle  region-priority = 2  x-coordinates = 1990d0 "
                 "2000d0  y-coordinates = 0d0 100d0\n"
                 " region-number = 5  base-geometry = rectangle  region-priority = 2  x-coordinates = 1500d0 "
                 "1600d0  y-coordinates = 50d0 100d0\n");
    s = replaced(s, " cluster-number = 2  region-numbers = 2 5\n",
                 " cluster-number = 2  region-numbers = 2 6\n");
    s = replaced(s, " cluster-number = 4  region-numbers = 4\n",
                 " cluster-number = 4  region-numbers = 4\n cluster-number = 5  region-numbers = 5\n");
    s = replaced(s, "cluster-numbers = 1 2 3 4\n", "cluster-numbers = 1 2 3 4 5\n");
    s = replaced(s, " contact-control = voltage   applied-voltage = 0d0\n$end_poisson-boundary-conditions",
                 " contact-control = voltage   applied-voltage = 0d0\n"
                 " poisson-cluster-number = 3  region-cluster-number = 5  boundary-condition-type = ohmic\n"
                 " contact-control = voltage   applied-voltage = 0d0\n$end_poisson-boundary-conditions");
    return replaced(s,
                    " x-grid-lines   = 0d0 10d0 1000d0 1990d0 2000d0\n x-nodes        = 1 99 99 1\n"
                    " x-grid-factors = 1d0 1d0 1d0 1d0\n y-grid-lines   = 0d0 100d0\n y-nodes        = 3\n"
                    " y-grid-factors = 1d0\n",
                    " x-grid-lines   = 0d0 10d0 1000d0 1500d0 1600d0 1990d0 2000d0\n"
                    " x-nodes        = 1 98 49 9 38 1\n x-grid-factors = 1d0 1d0 1d0 1d0 1d0 1d0\n"
                    " y-grid-lines   = 0d0 50d0 100d0\n y-nodes        = 1 1\n y-grid-factors = 1d0 1d0\n");
}

// The long Si diode of the examples (integrated 1D block iteration) in
// steps of 0.1 V to 0.3 V with `extra` numeric controls.
std::string si_diode(const std::string& extra) {
    std::string s = example("si_diode_1d.in");
    s = replaced(s, " current-poisson-method = block-iterative\n",
                 " current-poisson-method = block-iterative\n" + extra);
    return replaced(s, "step-size = 0.025d0  number-of-steps = 20", "step-size = 0.1d0  number-of-steps = 3");
}

// The 3D bar of the examples (block iteration) with `extra` numeric
// controls; as `diode`, 2 um long with acceptors on its first micrometre
// and 20 nm cells along x, the 2 um diode in a 100 nm x 100 nm wire.
std::string bar_3d(const std::string& extra, bool diode) {
    std::string s = example("resistor_si_current_3d.in");
    s = replaced(s, " current-problem-cg-iterations = 5000\n",
                 " current-problem-cg-iterations = 5000\n" + extra);
    return diode ? test_support::bar_diode_3d(s, "1000d0", "1000d0") : s;
}

// The GaAs twin of diode_1d.
std::string gaas_1d(const std::string& extra) {
    std::string s = diode_1d(1001, extra, "0.05", 10);
    s = replaced(s, "pseudomorphic-on = Si", "pseudomorphic-on = GaAs");
    return replaced(s, "material-name = Si", "material-name = GaAs");
}

// The total current of contact 1 of every step as the log prints it (ten
// digits), and the steps the closing lines name unconverged. `out` is the
// log as the run's steps end: without the attempts of the steps that the
// block iteration solved again with another means of its current
// equations, which `whole` keeps.
struct run_result {
    int status = 0;
    std::string out;
    std::vector<double> current;
    std::vector<int> unconverged;
    std::string whole;
};

run_result parse(int status, const std::string& out) {
    test_support::step_currents c = test_support::step_currents_of(out);
    std::string last;
    for (const std::string& line : test_support::lines_without_failed_attempts(out))
        last += line + "\n";
    return {status, std::move(last), std::move(c.total), std::move(c.unconverged), out};
}

const std::string coupled_controls =
    " Lower 'coupled-current-poisson-residual' or increase 'coupled-current-poisson-iterations' in "
    "'$numeric-control'.";
// The block iteration's list where conjugate gradients solve its current
// equations (2D, 3D), and where a band solve or the integration does (1D).
const std::string block_controls =
    " Lower 'current-poisson-residual', or increase 'current-problem-iterations', "
    "'current-problem-cg-iterations' or 'current-poisson-iterations' in '$numeric-control'.";
const std::string block_controls_1d =
    " Lower 'current-poisson-residual', or increase 'current-problem-iterations' "
    "or 'current-poisson-iterations' in '$numeric-control'.";
const std::string integrated_controls =
    " Lower 'current-poisson-residual' or 'current-block-relaxation-Fermi', or increase "
    "'current-problem-iterations' or 'current-poisson-iterations' in '$numeric-control'.";
const std::string poisson_controls = " Lower 'nonlinear-poisson-residual' in '$numeric-control'.";

// A run beside its twin, as the tables of unconverged runs give it.
struct unconverged_case {
    const char* name;
    std::string input, twin;
    const std::string& controls;
    bool flagged;        // the run has steps that must be reported
    bool checked;        // the row runs in the checked build too
    bool either = false; // the run may report steps or not, by the kernel
    // Every step the run reports lies more than 1e-3 from the twin's
    // current, and none keeps a means of the coupled Newton it took.
    bool reported_off = false;
};

// The loose controls of the block iteration in those tables.
const std::string loose_block = " current-poisson-residual = 1d-3\n current-problem-iterations = 2\n"
                                " current-block-relaxation-Fermi = 0.5d0\n";

class ConservationChecks : public sq3_run_fixture {
  protected:
    ConservationChecks() : sq3_run_fixture("e2e_conservation_") {}
    run_result run_input(const std::string& input) {
        fs::remove_all(dir / "output");
        const auto r = run(input);
        return parse(r.status, r.out);
    }
    // The twin, which must end converged, then the input, every step of
    // which the run does not report carrying the twin's current within 1e-3;
    // the twin's result goes to `twin_result` where one is given.
    run_result beside_twin(const std::string& input, const std::string& twin_input,
                           run_result* twin_result = nullptr) {
        const run_result twin = run_input(twin_input);
        if (twin_result) *twin_result = twin;
        EXPECT_EQ(twin.status, 0) << test_support::ending(twin.out, 20);
        EXPECT_TRUE(twin.unconverged.empty());
        const run_result r = run_input(input);
        EXPECT_EQ(r.current.size(), twin.current.size());
        for (std::size_t s = 1; s < r.current.size() && s < twin.current.size(); ++s)
            if (std::find(r.unconverged.begin(), r.unconverged.end(), static_cast<int>(s)) ==
                r.unconverged.end()) {
                EXPECT_NEAR(r.current[s], twin.current[s], 1e-3 * std::abs(twin.current[s]))
                    << "step " << s << " carries another current and is not reported";
            }
        return r;
    }
    // Each case beside its twin (in the checked build the cases marked
    // `checked` only): a run exits 1 where it reports steps, and then
    // names the controls of its method and no other.
    void judge_unconverged(const std::vector<unconverged_case>& cases) {
        for (const auto& c : cases) {
            if (test_support::sanitized_build && !c.checked) continue;
            SCOPED_TRACE(c.name);
            run_result twin;
            const run_result r = beside_twin(c.input, c.twin, &twin);
            EXPECT_EQ(r.status, r.unconverged.empty() ? 0 : 1);
            if (c.reported_off) {
                for (int s : r.unconverged) {
                    const auto k = static_cast<std::size_t>(s);
                    if (s < 1 || k >= r.current.size() || k >= twin.current.size()) continue;
                    EXPECT_GT(std::abs(r.current[k] - twin.current[k]), 1e-3 * std::abs(twin.current[k]))
                        << "step " << s << " is reported";
                }
                EXPECT_EQ(test_support::kept_means_of(r.whole, r.unconverged,
                                                      static_cast<int>(r.current.size()) - 1)
                              .faults,
                          std::vector<std::string>{});
            }
            if (!c.either) {
                EXPECT_EQ(!r.unconverged.empty(), c.flagged);
            }
            if (!r.unconverged.empty()) {
                EXPECT_TRUE(has_line(r.out, " The bias step is not converged."));
                EXPECT_TRUE(has_line(r.out, c.controls));
            }
            // Each method names its own controls only.
            if (&c.controls == &coupled_controls) {
                EXPECT_FALSE(has_line(r.out, block_controls));
                EXPECT_FALSE(has_line(r.out, block_controls_1d));
            } else {
                EXPECT_FALSE(has_line(r.out, coupled_controls));
            }
        }
    }
};

} // namespace

// Before the checks held the coupled Newton to its rows' share and looked
// along any axis, these runs ended with exit 0 and no note: the symmetric
// diode with a row bound of 1d-4 73 % below its twin at 0.1 V, the p+n
// diode 0.24 % above it, the diode at the default controls in 0.025 V steps
// 8.7 % (1001 nodes) and 4.5 % (4001 nodes, 0.075 V) off, and the turned 2D
// diode with loose block controls 1.8-2.8 % off. With three contacts the
// loose block controls left contact 1 0.98 % below its twin at 0.1 V with
// exit 0 (no planes apply, and the balance currents add up by
// construction); the 1D block iteration on box equations 2.7e-3 off at
// 0.2 V. The rows' share alone flagged converged runs: the 4 nm 2D diode at
// a row bound of 1d-13 in any of three layouts (share 1.1e-2 at 0.05 V,
// current 1.9e-7 from its twin) and the GaAs diode at its defaults (0.23
// at 0.15 V, current 1.1e-5 off). The planes of faces, whose currents a 2D
// run writes as its current densities, judge the coupled Newton's steps as
// the block iteration's: at 1d-13 the 4 nm diode's rows leave its planes
// beyond their allowance, and its steps are listed. The 1D p+n diode at a
// row bound of 1d-4 lies off on the rows of its Poisson equation (its
// Poisson solves at their default bound), which the run names; its
// coupled Newton takes no other means, which would not change them. At a
// row bound of 1d-8 the 4001-node diode (its rows in the next test) under
// Haswell once ended its 0.075 V Newton on the residual itself at the rows'
// floor, and the rows weighted by their floor ended that step at the bound
// 1.9e-3 off its twin: a bound too loose, the step listed naming it; the
// run kept the weighted rows, and the next step, listed 7.3e-3 off, kept
// them too, where the residual itself takes it 2.4e-5 off. Now a reported
// step gives up the means it took. BiCGSTAB does not solve the first
// corrections of its 0.025 V step within its limit of 4000 iterations; each
// is taken as it stands and the Newton goes on (exit 0 under Prescott and
// SkylakeX, every step within 7.7e-4 of its twin; under Haswell its 0.075 V
// step, whose Newton stalls, is listed 1.9e-3 off). The 2001-node diode in
// steps of 0.1 V at the default controls: when a correction at BiCGSTAB's
// limit ended the Newton solve, the run left BiCGSTAB for the band LU of
// the gathered Jacobian, which ended the 0.1 V step at the default bound
// 1.5e-3 off its twin, listed; the Newton on the corrections as BiCGSTAB
// leaves them takes every step within 1e-7 of it (exit 0). Every reported
// step names the controls of its method.
TEST_F(ConservationChecks, UnconvergedOneDimensionalRunsSaySoOrCarryTheConvergedCurrent) {
    const std::string tight =
        " coupled-current-poisson-residual = 1d-14\n nonlinear-poisson-residual = 1d-14\n";
    const std::string lapack = " current-poisson-method = block-iterative\n"
                               " current-problem = solve-for-fermi-LAPACK\n";
    // The symmetric diode at a row bound of 1d-4 diverges from its second
    // step on: its three steps take 271 s of the test's 508 s in the checked
    // build (12 s of 25 s in release), which takes its first step alone.
    // The checked build runs the rows marked `checked` only, one of each
    // method, path and contact layout: there all rows of 1D and 2D took 437 s
    // of processor time on a loaded machine (the 4 nm rows of 2D 38 to 148 s
    // each, those of 4001 nodes 25 s each), against ctest's limit of 600 s;
    // the marked rows took 82 s then. With the checks of the current steps
    // as they are now, the marked rows of 1D take 256 s there and those of
    // 2D 39 s.
    const int symmetric_steps = test_support::sanitized_build ? 1 : 3;
    judge_unconverged({
        {"1D, row bound 1d-4",
         diode_1d(1001, " coupled-current-poisson-residual = 1d-4\n", "0.1", symmetric_steps),
         diode_1d(1001, tight, "0.1", symmetric_steps), coupled_controls, true, true},
        {"1D p+n, row bound 1d-4",
         diode_1d(1001, " coupled-current-poisson-residual = 1d-4\n", "0.1", 3, "1d0", "0.001d0"),
         diode_1d(1001, tight, "0.1", 3, "1d0", "0.001d0"), poisson_controls, true, true},
        {"1D, 1001 nodes, default controls", diode_1d(1001, "", "0.025", 8),
         diode_1d(1001, tight, "0.025", 8), coupled_controls, true, false},
        {"1D, 497 nodes, default controls", diode_1d(497, "", "0.025", 8), diode_1d(497, tight, "0.025", 8),
         coupled_controls, true, true},
        {"1D, 1001 nodes, default controls, 0.1 V steps", diode_1d(1001, "", "0.1", 5),
         diode_1d(1001, tight, "0.1", 5), coupled_controls, false, false},
        {"1D GaAs, default controls", gaas_1d(""), gaas_1d(tight), coupled_controls, false, true},
        {"1D block iteration of box equations, loose controls",
         diode_1d(1001, lapack + loose_block, "0.1", 3),
         diode_1d(1001,
                  lapack + " current-poisson-residual = 1d-12\n current-poisson-iterations = 500\n"
                           " nonlinear-poisson-residual = 1d-14\n",
                  "0.1", 3),
         block_controls_1d, true, true},
    });
}

// The rows of 4001 nodes that the test of 1D above once held as well: with
// them, it took 281 s of processor time in the release build. The checked
// build leaves them out. With the 2001-node diode in steps of 0.1 V it takes
// 186 s of processor time in the release build.
TEST_F(ConservationChecks, UnconvergedFineOneDimensionalRunsSaySoOrCarryTheConvergedCurrent) {
    if (test_support::sanitized_build) GTEST_SKIP() << "the checked build leaves these rows out";
    const std::string tight =
        " coupled-current-poisson-residual = 1d-14\n nonlinear-poisson-residual = 1d-14\n";
    judge_unconverged({
        {"1D, 2001 nodes, default controls, 0.1 V steps", diode_1d(2001, "", "0.1", 5),
         diode_1d(2001, tight, "0.1", 5), coupled_controls, false, false},
        {"1D, 4001 nodes, default controls", diode_1d(4001, "", "0.025", 6),
         diode_1d(4001, tight, "0.025", 6), coupled_controls, true, false, true},
        {"1D, 4001 nodes, row bound 1d-8",
         diode_1d(4001, " coupled-current-poisson-residual = 1d-8\n", "0.025", 8),
         diode_1d(4001, tight, "0.025", 8), coupled_controls, true, false, true, true},
    });
}

// The rows of 2D that the test of 1D above once held as well: with them,
// it took 340 s of processor time in the release build. The checked build
// leaves out the coupled Newton on 4 nm cells.
TEST_F(ConservationChecks, UnconvergedTwoDimensionalRunsSaySoOrCarryTheConvergedCurrent) {
    judge_unconverged({
        {"2D turned, loose block controls", diode_2d(loose_block, true), diode_2d("", true), block_controls,
         true, true},
        {"2D turned, default controls", diode_2d("", true), diode_2d("", false), block_controls, false,
         false},
        {"2D, three contacts, loose block controls", three_contacts(loose_block), three_contacts(""),
         block_controls, true, true},
        {"2D 4 nm, row bound 1d-13, contacts along x",
         diode_2d_fine(" coupled-current-poisson-residual = 1d-13\n", "x"),
         diode_2d_fine(" coupled-current-poisson-residual = 1d-20\n", "x"), coupled_controls, true, false},
        {"2D 4 nm, row bound 1d-13, contacts along y",
         diode_2d_fine(" coupled-current-poisson-residual = 1d-13\n", "y"),
         diode_2d_fine(" coupled-current-poisson-residual = 1d-20\n", "y"), coupled_controls, true, false},
        {"2D 4 nm, row bound 1d-13, p contact over half its face",
         diode_2d_fine(" coupled-current-poisson-residual = 1d-13\n", "half"),
         diode_2d_fine(" coupled-current-poisson-residual = 1d-20\n", "half"), coupled_controls, true, false},
    });
}

// Every path of a current-Poisson step with a loose Poisson bound and with
// loose controls of its own, beside its twin (the Poisson bound and the
// coupled bound at 1d-14): the run exits 0 only where every step it does not
// report carries the twin's current within 1e-3; each of these rows has
// steps it reports, exits 1, and names the control that acts there, the
// Poisson bound where the Poisson rows move the current. Before the probe
// took the Poisson rows and ran after the integration, the rows below ended
// with exit 0: the integrated and the block iteration of 2D with a loose
// Poisson bound 4.3e-2 off (the Poisson rows stood at the bound, the
// current rows at their floor), the coupled Newton 0.11 off (the built-in
// potential, which gives the contacts their potential, solved only to the
// loose bound), the long diode's integrated iteration with loose controls
// 3.0e-3 off, and the three-contact device 3.2e-2 off. In 3D a Poisson
// bound of 1d-4 leaves the planes of the diode 2.7e-3 apart, which the
// current-Poisson bound mends; at 1d-2 the Poisson rows move its current.
// Which contact a warning names: the one whose current moves most, contact
// 1 where it is swept, contact 2 or 3 where 2 is swept beside an ohmic
// contact 3 in the same n region (the two carry equal and opposite currents,
// which move alike).
TEST_F(ConservationChecks, EveryPathReportsItsLooseStepsAndNamesTheControlThatActs) {
    const std::string block = " current-poisson-method = block-iterative\n",
                      lapack = block + " current-problem = solve-for-fermi-LAPACK\n",
                      loose = " current-poisson-residual = 1d-3\n current-problem-iterations = 2\n"
                              " current-block-relaxation-Fermi = 0.5d0\n",
                      tight =
                          " nonlinear-poisson-residual = 1d-14\n coupled-current-poisson-residual = 1d-14\n",
                      converged = " current-poisson-residual = 1d-12\n current-poisson-iterations = 500\n";
    const auto poisson = [](const char* bound) {
        return std::string(" nonlinear-poisson-residual = ") + bound + "\n";
    };
    const auto contact_2_swept = [](std::string s) {
        return replaced(s, "poisson-cluster-number = 1  step-size = 0.1d0",
                        "poisson-cluster-number = 2  step-size = -0.1d0");
    };
    const struct {
        const char* name;
        std::string input, twin;
        const std::string& controls;
        std::vector<int> contacts;  // those a warning may name, empty for any
        bool poisson_tight = false; // the Poisson bound at 1d-14: its share within the allowance
    } cases[] = {
        {"1D integrated GaAs, Poisson bound 1d-3",
         gaas_1d(block + poisson("1d-3")),
         gaas_1d(block + tight + converged),
         poisson_controls,
         {}},
        {"1D band solve GaAs, Poisson bound 1d-3",
         gaas_1d(lapack + poisson("1d-3")),
         gaas_1d(lapack + tight + converged),
         poisson_controls,
         {}},
        {"1D band solve, loose controls, Poisson bound 1d-14",
         diode_1d(1001, lapack + loose + tight, "0.1", 3),
         diode_1d(1001, lapack + tight + converged, "0.1", 3),
         block_controls_1d,
         {},
         true},
        {"1D integrated, Poisson bound 1d-6",
         diode_1d(1001, block + poisson("1d-6"), "0.1", 3),
         diode_1d(1001, block + tight, "0.1", 3),
         poisson_controls,
         {}},
        {"1D integrated long diode, loose controls",
         si_diode(loose + tight),
         si_diode(tight),
         integrated_controls,
         {},
         true},
        {"1D band solve, Poisson bound 1d-6",
         diode_1d(1001, lapack + poisson("1d-6"), "0.1", 3),
         diode_1d(1001, lapack + tight, "0.1", 3),
         poisson_controls,
         {}},
        {"1D band solve, loose controls",
         diode_1d(1001, lapack + loose, "0.1", 3),
         diode_1d(1001, lapack + tight, "0.1", 3),
         block_controls_1d,
         {}},
        {"2D block, Poisson bound 1d-4",
         diode_2d(poisson("1d-4"), false),
         diode_2d(tight, false),
         poisson_controls,
         {}},
        {"2D block, loose controls", diode_2d(loose, false), diode_2d(tight, false), block_controls, {}},
        {"3D block, Poisson bound 1d-2",
         bar_3d(poisson("1d-2"), true),
         bar_3d(tight, true),
         poisson_controls,
         {}},
        {"3D block, current-Poisson bound 1d-3",
         bar_3d(" current-poisson-residual = 1d-3\n", false),
         bar_3d(tight, false),
         block_controls,
         {}},
        {"1D coupled, Poisson bound 1d-4",
         diode_1d(1001, poisson("1d-4"), "0.1", 3),
         diode_1d(1001, tight, "0.1", 3),
         poisson_controls,
         {}},
        {"1D coupled, row bound 1d-4",
         diode_1d(1001, " coupled-current-poisson-residual = 1d-4\n", "0.1", 1),
         diode_1d(1001, tight, "0.1", 1),
         coupled_controls,
         {}},
        {"2D block, three contacts, contact 1 swept",
         three_contacts(poisson("1d-4")),
         three_contacts(tight),
         poisson_controls,
         {1}},
        {"2D block, three contacts, contact 2 swept",
         contact_2_swept(three_contacts(poisson("1d-4"))),
         contact_2_swept(three_contacts(tight)),
         poisson_controls,
         {2, 3}},
    };
    // The checked build runs these rows only, one of each method and path:
    // the band solve's row with loose controls stands for its three others,
    // and the unconverged-runs test takes three contacts there. All rows took
    // 260 s of processor time there on a loaded machine, against ctest's
    // limit of 600 s, these 106 s.
    const std::vector<std::string> checked_rows = {"1D integrated GaAs, Poisson bound 1d-3",
                                                   "1D integrated, Poisson bound 1d-6",
                                                   "1D integrated long diode, loose controls",
                                                   "1D band solve, loose controls",
                                                   "2D block, Poisson bound 1d-4",
                                                   "2D block, loose controls",
                                                   "3D block, Poisson bound 1d-2",
                                                   "3D block, current-Poisson bound 1d-3",
                                                   "1D coupled, Poisson bound 1d-4",
                                                   "1D coupled, row bound 1d-4"};
    for (const auto& c : cases) {
        if (test_support::sanitized_build &&
            std::find(checked_rows.begin(), checked_rows.end(), c.name) == checked_rows.end())
            continue;
        SCOPED_TRACE(c.name);
        const run_result r = beside_twin(c.input, c.twin);
        EXPECT_FALSE(r.unconverged.empty());
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(has_line(r.out, " The bias step is not converged."));
        EXPECT_TRUE(has_line(r.out, c.controls)) << test_support::ending(r.out, 30);
        if (&c.controls == &poisson_controls) {
            for (const std::string* other :
                 {&block_controls, &block_controls_1d, &integrated_controls, &coupled_controls})
                EXPECT_FALSE(has_line(r.out, *other)) << *other;
            // Another means of the current equations does not move the
            // Poisson rows: a step they leave unconverged is not solved again
            // for them.
            EXPECT_FALSE(contains(r.whole, "did not converge with the quasi-Fermi levels"));
        }
        // Where the Poisson solves stand at their rounding floor, the split of
        // every move the probe reports gives the Poisson rows a share within
        // the allowance, and their bound is not named.
        if (c.poisson_tight) {
            EXPECT_FALSE(has_line(r.out, poisson_controls));
            const std::string share_key = " Of that move the residual of the Poisson equation makes up to ",
                              largest_key = ", more than 1e-3 of the largest contact current, ";
            const auto lines = lines_of(r.out);
            int splits = 0;
            double largest = std::numeric_limits<double>::quiet_NaN();
            for (const auto& l : lines) {
                if (l.rfind(" Warning current_poisson: ", 0) == 0 && contains(l, largest_key))
                    largest = test_support::figure_after(l, largest_key, 12);
                if (l.rfind(share_key, 0) != 0) continue;
                ++splits;
                EXPECT_LT(test_support::figure_after(l, share_key, 12), 1e-3 * largest) << l;
            }
            EXPECT_GE(splits, 1);
        }
        if (c.contacts.empty()) continue;
        const std::string named = " moves the current of contact ";
        for (const auto& l : lines_of(r.out))
            if (const auto at = l.find(named);
                l.rfind(" Warning current_poisson: ", 0) == 0 && at != std::string::npos) {
                const int contact = std::stoi(l.substr(at + named.size(), 2));
                EXPECT_NE(std::find(c.contacts.begin(), c.contacts.end(), contact), c.contacts.end()) << l;
            }
    }
}

// A lit symmetric n-Si resistor at 0 V carries no current by symmetry:
// under a uniform generation of 1e19 cm^-3 s^-1 each contact's electron and
// hole currents (1.58 A/m^2) cancel to some units in their last place, and
// one more step moves that rest by as much. Held to 1e-3 of it, every path
// reported the step (the integrated one: 2.1e-14 A/m^2 against 1e-3 of
// 9.1e-14) and the run exited 1; now the allowance is at least the rounding
// of the contact currents, and every path exits 0 with its biased step
// within 1e-3 of its twin. In 2D and 3D that rounding was not enough: the
// planes of the 2D block iteration stood 1.0e-12 A/m from a total current
// of 1.2e-13 A/m (carriers 1.6e-7 A/m), the 3D block iteration's 1.2e-20 A
// from 2.0e-21 A (carriers 7.6e-14 A), one more Newton step of the 2D
// coupled Newton moved its total by 1.1e-14 A/m and that of 3D by 1.3e-22
// A, all reported; under a generation the checks now take the largest
// carrier current at the contacts as their scale. The coupled Newton of 2D
// and 3D needs a bound at the size of the light's rows there (its default
// takes the unlit state for their root). The shipped 2D diode in a field of
// 1 mT, whose planes of faces do not carry the contact current (each row
// takes a face with the field's terms of its own node's octant), was
// reported at every biased step (a plane beside the p contact 5e-4 A/m
// against a contact current of 5e-11 A/m); judged on its contact currents
// it exits 0, each step within 1e-3 of its twin and within 1e-2 of the
// diode without field. The 3D block iteration's carriers cancel at 0 V to
// 9e-5 of their current with the diagonal preconditioner (to 1e-6 with the
// complete factor of the band, which the run took when its planes, 6.8e-4
// of the carriers' current off, listed the step): a 3D step is judged by
// its contact currents, which the probe of its whole step finds within
// 1e-4 of the carriers' current of their solution.
TEST_F(ConservationChecks, CurrentsZeroBySymmetryAndRunsInAFieldAreJudgedOnTheirContactCurrents) {
    const std::string block = " current-poisson-method = block-iterative\n",
                      lapack = block + " current-problem = solve-for-fermi-LAPACK\n",
                      tight =
                          " nonlinear-poisson-residual = 1d-14\n coupled-current-poisson-residual = 1d-14\n"
                          " current-problem-residual = 1d-12\n";
    const std::string lit = "$import-data-on-material-grid\n source-directory = ./\n"
                            " import-generation = yes filename-generation = generation.dat\n"
                            "$end_import-data-on-material-grid\n";
    // The generation file of each dimension: the corners of the device.
    const std::string light_1d = "0 10\n2000 10\n", light_2d = "0 0 10\n2000 0 10\n0 100 10\n2000 100 10\n",
                      light_3d = "0 0 0 10\n10000 0 0 10\n0 100 0 10\n10000 100 0 10\n"
                                 "0 0 100 10\n10000 0 100 10\n0 100 100 10\n10000 100 100 10\n";
    // The diode with donors on both halves: a resistor at 0 V and at 0.1 V.
    const auto resistor = [&](const std::string& extra) {
        return replaced(diode_1d(1001, extra, "0.1", 1),
                        "impurity-number = 2  doping-concentration = 0.01d0  only-region = 0d0 1000d0",
                        "impurity-number = 1  doping-concentration = 0.01d0  only-region = 0d0 1000d0") +
               lit;
    };
    // The same in the 2D diode of the examples (block iteration, or the
    // coupled Newton with `coupled`), and the 3D bar of the examples, n-Si
    // throughout, at 0 V and 0.05 V.
    const auto resistor_2d = [&](const std::string& extra, bool coupled) {
        std::string s =
            replaced(diode_2d(extra, false),
                     "impurity-number = 2  doping-concentration = 0.01d0  only-region = 0d0 1000d0",
                     "impurity-number = 1  doping-concentration = 0.01d0  only-region = 0d0 1000d0");
        s = replaced(s, "step-size = 0.1d0\n number-of-steps = 3", "step-size = 0.1d0\n number-of-steps = 1");
        if (coupled) s = replaced(s, " current-poisson-method = block-iterative\n", "");
        return s + lit;
    };
    const auto resistor_3d = [&](const std::string& extra) {
        return replaced(bar_3d(extra, false), "step-size = 0.05d0\n number-of-steps = 2",
                        "step-size = 0.05d0\n number-of-steps = 1") +
               lit;
    };
    const std::string block_tight =
                          tight + " current-poisson-residual = 1d-12\n current-poisson-iterations = 200\n",
                      coupled_3d = " current-poisson-method = couple-all-true\n";
    const auto field = [&](const std::string& extra, const char* strength) {
        return replaced(
            diode_2d(extra, false), "$numeric-control",
            std::string("$magnetic-field\n magnetic-field-on = yes\n magnetic-field-strength = ") + strength +
                "\n magnetic-field-direction = 0 0 1\n$end_magnetic-field\n\n$numeric-control");
    };
    const struct {
        const char* name;
        std::string input, twin;
        const std::string& light;
        bool symmetric = false; // the 0 V step carries no current by symmetry
        double carrier = 0.0;   // contact 1's electron current at 0 V at least, in the log's unit
        double cancel = 0.0;    // its total within this share of it
    } cases[] = {
        {"lit resistor, coupled Newton", resistor(""), resistor(tight), light_1d, true, 1e-5, 1e-9},
        {"lit resistor, integrated block iteration", resistor(block), resistor(block + tight), light_1d, true,
         1e-5, 1e-9},
        {"lit resistor, band solve", resistor(lapack), resistor(lapack + tight), light_1d, true, 1e-5, 1e-9},
        {"lit 2D resistor, block iteration", resistor_2d("", false), resistor_2d(block_tight, false),
         light_2d, true, 1e-9, 1e-5},
        {"lit 2D resistor, coupled Newton at 1d-13",
         resistor_2d(" coupled-current-poisson-residual = 1d-13\n", true),
         resistor_2d(" coupled-current-poisson-residual = 1d-16\n nonlinear-poisson-residual = 1d-14\n",
                     true),
         light_2d, true, 1e-9, 1e-5},
        {"lit 3D resistor, block iteration", resistor_3d(""), resistor_3d(block_tight), light_3d, true, 5e-14,
         1e-3},
        {"lit 3D resistor, coupled Newton at 1d-22",
         resistor_3d(coupled_3d + " coupled-current-poisson-residual = 1d-22\n"),
         resistor_3d(coupled_3d +
                     " coupled-current-poisson-residual = 1d-24\n nonlinear-poisson-residual = 1d-14\n"),
         light_3d, true, 5e-14, 1e-6},
        {"2D diode at 1 mT", field("", "1d-3"), field(tight, "1d-3"), light_1d},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test_support::write_file(dir / "generation.dat", c.light);
        const run_result r = beside_twin(c.input, c.twin);
        EXPECT_EQ(r.status, 0);
        EXPECT_TRUE(r.unconverged.empty());
        EXPECT_FALSE(has_line(r.out, " The bias step is not converged."));
        ASSERT_GE(r.current.size(), 2u);
        if (c.symmetric) {
            // Contact 1's carriers at 0 V: their currents cancel.
            double el = 0.0, hl = 0.0;
            for (const auto& l : lines_of(r.out)) {
                if (el == 0.0 && l.rfind(" Contact no.  1 -    el current ", 0) == 0)
                    el = std::stod(l.substr(32, 22));
                if (hl == 0.0 && l.rfind(" Contact no.  1 -    hl current ", 0) == 0)
                    hl = std::stod(l.substr(32, 22));
            }
            EXPECT_GT(std::abs(el), c.carrier) << "the generation drives each carrier";
            EXPECT_LT(std::abs(r.current[0]), c.cancel * std::abs(el));
        } else {
            const run_result no_field = run_input(field("", "0d0"));
            ASSERT_EQ(no_field.current.size(), r.current.size());
            for (std::size_t s = 1; s < r.current.size(); ++s)
                EXPECT_NEAR(r.current[s], no_field.current[s], 1e-2 * std::abs(no_field.current[s])) << s;
        }
    }
}

// The 1D diode lit with 1e19 cm^-3 s^-1 at its open circuit (0.313 V): a
// total of 1.5e-6 A/cm^2 where each carrier carries 2.2e-4 at the contacts,
// so the checks take 1e-4 of the largest carrier current. Loose block
// controls leave the step 45 % of its total (3e-3 of the carriers'
// current) off its twin's, and the probe moves its current by 2.2e-4 of
// the carriers' current: beyond that allowance, and within the 1e-3 of it
// that would pass the step. The steps before, where the rule does not act,
// are judged on 1e-3 of their total.
TEST_F(ConservationChecks, LitOpenCircuitIsHeldToItsCarriersCurrent) {
    const std::string lit = "$import-data-on-material-grid\n source-directory = ./\n"
                            " import-generation = yes filename-generation = generation.dat\n"
                            "$end_import-data-on-material-grid\n";
    test_support::write_file(dir / "generation.dat", "0 10\n2000 10\n");
    const std::string carriers_words = " of the largest carrier current at the contacts, allowed  1.000E-04";
    const run_result twin = run_input(
        diode_1d(1001, " coupled-current-poisson-residual = 1d-14\n nonlinear-poisson-residual = 1d-14\n",
                 "0.1565", 2) +
        lit);
    const run_result loose =
        run_input(diode_1d(1001,
                           " current-poisson-method = block-iterative\n"
                           " current-poisson-residual = 1d-3\n current-problem-iterations = 2\n"
                           " current-block-relaxation-Fermi = 0.5d0\n",
                           "0.1565", 2) +
                  lit);
    ASSERT_EQ(twin.status, 0) << test_support::ending(twin.out, 20);
    ASSERT_EQ(twin.current.size(), 3u);
    ASSERT_EQ(loose.current.size(), 3u);
    const auto records = test_support::conservation_records(twin.out),
               loose_records = test_support::conservation_records(loose.out);
    ASSERT_EQ(records.size(), 3u);
    ASSERT_EQ(loose_records.size(), 3u);
    // The twin's open circuit: the carrier rule acts there, and not at 0 V.
    EXPECT_TRUE(records[2].checks.ends_with(carriers_words)) << records[2].checks;
    EXPECT_FALSE(contains(records[0].checks + records[1].checks, "carrier")) << records[1].checks;
    EXPECT_LT(std::abs(twin.current[2]), 1e-2 * std::abs(twin.current[0]));
    // The loose step lies more than 1e-4 of the carriers' current (about
    // the short-circuit current) off, and is listed.
    EXPECT_GT(std::abs(loose.current[2] - twin.current[2]), 1e-4 * std::abs(twin.current[0]));
    EXPECT_EQ(loose.status, 1);
    EXPECT_NE(std::find(loose.unconverged.begin(), loose.unconverged.end(), 2), loose.unconverged.end());
    const std::string& l = loose_records[2].checks;
    EXPECT_TRUE(l.ends_with(carriers_words)) << l;
    const double moved = test_support::figure_after(l, " moves a contact current by ");
    EXPECT_GT(moved, 1.5e-4) << l;
    EXPECT_LT(moved, 5e-4) << l;
    EXPECT_TRUE(has_line(loose.out, " The bias step is not converged."));
    bool named = false;
    for (const auto& line : lines_of(loose.out))
        named =
            named || (line.rfind(" Warning current_poisson: ", 0) == 0 &&
                      contains(line, ", more than 1e-4 of the largest carrier current at the contacts, "));
    EXPECT_TRUE(named) << test_support::ending(loose.out, 30);
}

// The p+n diode in the 3D bar: acceptors of `na` (1e18 cm^-3, as the input
// writes them) on its first micrometre, the bar's donors of 1e16 cm^-3 on
// the second, x_nodes nodes on each half (as the 1D diode's grid), a face
// of `face` x `face` nm, block iteration with `extra` numeric controls, the
// p contact swept in `steps` steps of `step` V.
std::string pn_bar_3d(const std::string& extra, const char* na, int x_nodes, const std::string& face,
                      const char* step, int steps) {
    const std::string m = std::to_string(x_nodes);
    std::string s = replaced(bar_3d(extra, true), " x-nodes        = 1 49 49 1",
                             " x-nodes        = 1 " + m + " " + m + " 1");
    s = replaced(s, "impurity-number = 2  doping-concentration = 0.01d0",
                 std::string("impurity-number = 2  doping-concentration = ") + na);
    s = replaced(s, "step-size = 0.05d0\n number-of-steps = 2",
                 std::string("step-size = ") + step + "d0\n number-of-steps = " + std::to_string(steps));
    if (face == "100") return s;
    // Every y and z range of the bar: the domain, the regions, the grid
    // lines and the doping.
    const std::string side = face + "d0";
    for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
             {"y-coordinates = 0d0 100d0", "y-coordinates = 0d0 " + side},
             {"z-coordinates = 0d0 100d0", "z-coordinates = 0d0 " + side},
             {"y-grid-lines   = 0d0 100d0", "y-grid-lines   = 0d0 " + side},
             {"z-grid-lines   = 0d0 100d0", "z-grid-lines   = 0d0 " + side},
             {" 0d0 100d0 0d0 100d0", " 0d0 " + side + " 0d0 " + side}}) {
        EXPECT_GT(test_support::count_of(s, from), 0u) << from;
        for (auto at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
            s.replace(at, from.size(), to);
    }
    return s;
}

// A row of the 3D diodes below: the bounds, the acceptors of the p side, the
// sweep and the face of the bar.
struct bar_3d_row {
    const char* name;
    std::string bounds;
    const char *na, *step;
    int steps;
    std::string face = "100";
    bool block_bound = false; // the block loop bound to 1d-13 (500 iterations): converged
};

// Each row's bar beside its 1D twin on the same grid along x, the runs made
// by `run_input`: every step that the bar does not list carries the
// twin's current per cross-section within 1e-3, no step is listed for its
// planes, and the rows together have steps that are not listed.
void judge_3d_rows(const std::vector<bar_3d_row>& rows,
                   const std::function<run_result(const std::string&)>& run_input) {
    const std::string band = " current-poisson-method = block-iterative\n"
                             " current-problem = solve-for-fermi-LAPACK\n"
                             " nonlinear-poisson-residual = 1d-14\n"
                             " current-poisson-residual = 1d-12\n current-poisson-iterations = 500\n";
    const int x_nodes = 78; // 12.7 nm cells
    int accepted = 0;       // steps the runs do not list
    const std::string planes_as_they_are = "        planes between the contacts: they differ by up to ";
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const run_result twin =
            run_input(diode_1d(2 * x_nodes + 7, band, row.step, row.steps, row.na, "0.01d0"));
        ASSERT_EQ(twin.status, 0) << test_support::ending(twin.out, 20);
        ASSERT_TRUE(twin.unconverged.empty());
        std::string input = pn_bar_3d(row.bounds, row.na, x_nodes, row.face, row.step, row.steps);
        if (row.block_bound) {
            input =
                replaced(input, " current-poisson-residual = 1d-8\n", " current-poisson-residual = 1d-13\n");
            input =
                replaced(input, " current-poisson-iterations = 30\n", " current-poisson-iterations = 500\n");
        }
        const run_result bar = run_input(input);
        ASSERT_EQ(bar.current.size(), twin.current.size()) << test_support::ending(bar.out, 30);
        if (bar.status == 0) {
            EXPECT_TRUE(bar.unconverged.empty());
        }
        // Levels at the rounding floor of their rows leave the planes of the
        // majority holes' faces up to 0.41 of their allowance off (measured
        // under every kernel; a level difference of 4 units in the last place
        // of the levels, rather than 16, left them 1.1 to 1.3 times theirs):
        // such a run is not listed.
        if (row.block_bound) {
            EXPECT_EQ(bar.status, 0) << test_support::ending(bar.out, 30);
        }
        const double side_cm = std::stod(row.face) * 1e-7;
        for (std::size_t s = 1; s < twin.current.size(); ++s) {
            if (std::find(bar.unconverged.begin(), bar.unconverged.end(), static_cast<int>(s)) !=
                bar.unconverged.end())
                continue;
            ++accepted;
            EXPECT_NEAR(bar.current[s] / (side_cm * side_cm), twin.current[s],
                        1e-3 * std::abs(twin.current[s]))
                << "step " << s << " carries another current and is not listed";
        }
        // No step is listed for its planes, which the line gives without an
        // allowance.
        EXPECT_FALSE(contains(bar.whole, " Warning current_poisson: The current through the planes"));
        const auto records = test_support::conservation_records(bar.out);
        for (std::size_t s = 1; s < records.size(); ++s) {
            const std::string& l = records[s].checks;
            EXPECT_FALSE(l.ends_with(" (the rounding of the contact currents)")) << l;
            ASSERT_EQ(l.rfind(planes_as_they_are, 0), 0u) << l;
            EXPECT_TRUE(contains(l, " of the contact current, which no allowance bounds")) << l;
        }
    }
    // The checks judge these steps rather than list them all.
    EXPECT_GT(accepted, 0);
}

// The block iteration's contact currents in 3D beside the 1D band solve on
// the same grid along x, per cross-section. Each contact whose faces
// conduct more than those of the other contact together takes the balance
// of its carrier's discrete equations (the current of the other contact's
// faces and the net source of the free nodes), as in 2D. A 3D run writes
// no current density: its steps are judged by their contact currents, on
// the probe of the whole step wherever the planes of faces do not resolve
// the current (their rounding beyond 1e-3 of it) or lie beyond their
// allowance, and its planes are given as they are, without an allowance.
// Every step that the run does not list carries its twin's current within
// 1e-3 (measured: 6.4e-4 of it at most in the symmetric diode, whose 3D
// and 1D equations differ by as much whatever the controls), and the
// rounding of the contact currents, which no longer holds a majority
// carrier's faces, sets no allowance. When the planes judged these steps,
// the p+n diodes' steps were listed under every kernel, their contact
// currents within 1.9e-4 of the twin's but their planes 1.02e-3 to 0.24 of
// the current off, beyond their allowance (1.02e-3 to 1.9e-3), at the
// block loop bound of 1d-8; at a bound of 1d-13 they end within it, and
// those runs end with exit 0, 1.2e-5 of the twin's current off at most.
// Before, the p contact took the current through
// its faces, whose holes carry it on level differences of a few units in
// the last place of their levels: its rounding, 1.7e-3 to 14 times the
// current, became the allowance of every check, and steps 44 (p side
// 3e19 cm^-3, 0.03 V), 5.6 (3e18 cm^-3, 0.025 V), 4.7 (3e18 cm^-3, tight
// bounds, 0.03 V) and 0.15 times (3e18 cm^-3, 0.15 V) their twin's current
// off, some of the wrong sign, ended at exit 0, as did the symmetric diode
// with a face of 316 nm x 316 nm 8e-3 off; each kernel wrote another
// figure.
TEST_F(ConservationChecks, ThreeDimensionalDiodesCarryTheirTwinsCurrentOrListTheStep) {
    const std::string tight =
        " nonlinear-poisson-residual = 1d-14\n coupled-current-poisson-residual = 1d-14\n";
    judge_3d_rows(
        {
            {"p 3e19, default bounds, 0.03 V steps", "", "30d0", "0.03", 2},
            {"p 3e18, tight bounds, 0.03 V steps", tight, "3d0", "0.03", 2},
            {"p 3e18, default bounds, 0.025 V steps", "", "3d0", "0.025", 3},
            {"p 3e18, tight bounds, block loop 1d-13, 0.03 V steps", tight, "3d0", "0.03", 2, "100", true},
        },
        [&](const std::string& input) { return run_input(input); });
}

// The other rows of the test above, in a test of their own: all eight rows
// in one took 341 s of processor time in the checked build.
TEST_F(ConservationChecks, ThreeDimensionalDiodesOfOtherSweepsAndFacesCarryTheirTwinsCurrentOrListTheStep) {
    const std::string tight =
        " nonlinear-poisson-residual = 1d-14\n coupled-current-poisson-residual = 1d-14\n";
    judge_3d_rows(
        {
            {"p 3e19, tight bounds, 0.15 V steps", tight, "30d0", "0.15", 2},
            {"p 3e18, default bounds, 0.15 V steps", "", "3d0", "0.15", 2},
            {"symmetric 1e16, face 316 nm, tight bounds, 0.02 V steps", tight, "0.01d0", "0.02", 2, "316.2"},
            {"p 3e18, block loop 1d-13, 0.025 V steps", "", "3d0", "0.025", 3, "100", true},
        },
        [&](const std::string& input) { return run_input(input); });
}

// The 3D diode of 1e16 cm^-3 on either side, 20 nm cells, lit with 1e15
// cm^-3 s^-1 at its open circuit (0.077 V), where the carriers' currents
// (2.1e-18 A) cancel to 3.6 % at the contacts: its checks take 1e-4 of the
// largest carrier current, which the rounding of the balance currents
// (each the other contact's minority faces and the net source) does not
// exceed, and the step carries the total of its 1D twin under the same
// light within 1e-4 of the carriers' current (measured 1.7e-10 of it).
// Before, the allowance of the probe was the rounding of the p contact's
// faces, 1.6e-3 of the carriers' current, and the step wrote a total 2.5e-3
// of itself off the twin's.
TEST_F(ConservationChecks, LitOpenCircuitInThreeDimensionsIsHeldToItsCarriersShare) {
    const std::string tight =
        " nonlinear-poisson-residual = 1d-14\n coupled-current-poisson-residual = 1d-14\n";
    const std::string lit = "$import-data-on-material-grid\n source-directory = ./\n"
                            " import-generation = yes filename-generation = generation.dat\n"
                            "$end_import-data-on-material-grid\n";
    std::string light;
    for (const char* z : {"0", "100"})
        for (const char* y : {"0", "100"})
            for (const char* x : {"0", "2000"})
                light += std::string(x) + " " + y + " " + z + " 0.001\n";
    test_support::write_file(dir / "generation.dat", light);
    const run_result open =
        run_input(replaced(bar_3d(tight, true), "step-size = 0.05d0\n number-of-steps = 2",
                           "step-size = 0.077d0\n number-of-steps = 1") +
                  lit);
    test_support::write_file(dir / "generation.dat", "0 0.001\n2000 0.001\n");
    const run_result twin = run_input(diode_1d(105,
                                               " current-poisson-method = block-iterative\n"
                                               " current-problem = solve-for-fermi-LAPACK\n"
                                               " nonlinear-poisson-residual = 1d-14\n"
                                               " current-poisson-residual = 1d-12\n"
                                               " current-poisson-iterations = 500\n",
                                               "0.077", 1) +
                                      lit);
    ASSERT_EQ(twin.status, 0) << test_support::ending(twin.out, 20);
    ASSERT_EQ(twin.current.size(), 2u);
    ASSERT_EQ(open.current.size(), 2u) << test_support::ending(open.out, 30);
    const auto records = test_support::conservation_records(open.out);
    ASSERT_EQ(records.size(), 2u);
    const std::string& l = records[1].checks;
    EXPECT_TRUE(contains(l, " of the largest carrier current at the contacts, allowed  1.000E-04")) << l;
    EXPECT_FALSE(l.ends_with(" (the rounding of the contact currents)")) << l;
    if (!open.unconverged.empty()) return;
    // The largest carrier current at the twin's contacts.
    double carriers = 0.0;
    for (const auto& line : lines_of(twin.out))
        for (const char* key : {" Contact no.  1 -    el current ", " Contact no.  1 -    hl current "})
            if (line.rfind(key, 0) == 0)
                carriers = std::max(carriers, std::abs(std::stod(line.substr(32, 22))));
    ASSERT_GT(carriers, 10 * std::abs(twin.current[1]));
    EXPECT_NEAR(open.current[1] / 1e-10, twin.current[1], 1e-4 * carriers);
}

// The probe of a step moves the contact current by as much as the step is
// off the converged current: by the twin's deviation within a factor of 2
// wherever that deviation is beyond the printed digits, whether it is 2e-7
// or 4e-2, and by less than 1e-5 where the step carries the twin's current.
// One more Newton step of the coupled equations after the coupled Newton
// and the block iteration of box equations, one more converged current
// solve after Poisson steps to the floor after the integrated 1D
// iteration, whose own controls left the slowly settling levels of the
// long diode short of their solution. A GaAs diode whose Poisson solves stop
// at 1d-3 lies 0.1 V off its solution: one Newton step from there moved its
// current by 2.5e-4 where it lay 3.3e-2 off (on either path); the Poisson
// rows taken to their floor first, its figure is the deviation again, and
// the probe of the band solve, which starts again for that, says so.
TEST_F(ConservationChecks, OneMoreStepMovesTheCurrentAsFarAsTheSolutionLies) {
    const std::string key = " moves a contact current by ";
    const std::string tight = " coupled-current-poisson-residual = 1d-14\n";
    const std::string block = " current-poisson-method = block-iterative\n";
    const struct {
        const char* name;
        std::string input, twin;
        const char* words = ""; // in the checks of every biased step: what the probe did
    } cases[] = {
        {"2D, three contacts, loose block controls",
         three_contacts(" current-poisson-residual = 1d-3\n current-problem-iterations = 2\n"
                        " current-block-relaxation-Fermi = 0.5d0\n"),
         three_contacts("")},
        {"2D, Poisson residual 1d-4", diode_2d(" nonlinear-poisson-residual = 1d-4\n", false),
         diode_2d(" nonlinear-poisson-residual = 1d-14\n", false)},
        {"1D, default controls, 0.025 V steps", diode_1d(1001, "", "0.025", 3),
         diode_1d(1001, tight, "0.025", 3)},
        {"1D integrated, Poisson residual 1d-6",
         diode_1d(1001, block + " nonlinear-poisson-residual = 1d-6\n", "0.1", 3),
         diode_1d(1001, block + " nonlinear-poisson-residual = 1d-14\n", "0.1", 3)},
        {"1D integrated long diode, levels relaxed by half",
         si_diode(" current-block-relaxation-Fermi = 0.5d0\n"), si_diode("")},
        {"2D 4 nm, row bound 1d-13", diode_2d_fine(" coupled-current-poisson-residual = 1d-13\n", "x"),
         diode_2d_fine(" coupled-current-poisson-residual = 1d-20\n", "x")},
        {"1D integrated GaAs, Poisson residual 1d-3", gaas_1d(block + " nonlinear-poisson-residual = 1d-3\n"),
         gaas_1d(block + " nonlinear-poisson-residual = 1d-14\n current-poisson-residual = 1d-12\n")},
        {"1D band solve GaAs, Poisson residual 1d-3",
         gaas_1d(block + " current-problem = solve-for-fermi-LAPACK\n nonlinear-poisson-residual = 1d-3\n"),
         gaas_1d(block + " current-problem = solve-for-fermi-LAPACK\n nonlinear-poisson-residual = 1d-14\n"
                         " current-poisson-residual = 1d-12\n"),
         "a further solve of the step: Newton steps that take the rows of the Poisson equation to "
         "their "
         "rounding floor, then 1 Newton step on the rows of the current and Poisson equations beyond their "
         "rounding floor moves a contact current by "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const run_result twin = run_input(c.twin);
        ASSERT_EQ(twin.status, 0) << test_support::ending(twin.out, 20);
        const run_result r = run_input(c.input);
        const auto records = test_support::conservation_records(r.out);
        ASSERT_EQ(records.size(), twin.current.size());
        ASSERT_EQ(r.current.size(), twin.current.size());
        std::size_t compared = 0;
        for (std::size_t s = 1; s < records.size(); ++s) {
            const double moved = test_support::figure_after(records[s].checks, key);
            ASSERT_FALSE(std::isnan(moved)) << "every biased step is probed: " << records[s].checks;
            EXPECT_TRUE(contains(records[s].checks, c.words)) << records[s].checks;
            // The figure is of the step's own largest current, as is this.
            const double off = std::abs(r.current[s] - twin.current[s]) / std::abs(r.current[s]);
            if (off < 1e-7) {
                EXPECT_LT(moved, 1e-5) << records[s].checks;
                continue;
            }
            ++compared;
            EXPECT_GT(moved, 0.5 * off) << records[s].checks;
            EXPECT_LT(moved, 2.0 * off) << records[s].checks;
        }
        EXPECT_GE(compared, 1u);
    }
}

// The steps a run lists at its default controls lie beyond the allowance
// of their twins: the probe of the integrated 1D iteration runs further
// passes where the second does not move the currents less than the first,
// and takes the rate of the moves from the last two. With two passes only,
// the p-InGaAs / n-InP diode (In 0.53, without SRH) listed its 0.6 V step,
// 3.0e-4 off its twin, for an unbounded rest: its passes moved the current
// by 9.5e-5 and then 1.1e-4. Its 0.1 V and 0.7 V steps lie 1.5e-3 and
// 1.05e-3 off and stay listed, as do the Si diode's steps to 0.5 V (1.3e-3
// to 1.5e-3 off); the Si diode's steps from 0.6 to 0.9 V (6.6e-5 to 1.9e-4
// off) are not. A listed step lies at least half the allowance off: the
// rest that the shrinking of the last two moves leaves bounds the distance
// from above where the moves shrink at a steady rate. Where a step is not
// listed the probe's figure is its distance from the twin within a factor
// of 2 (InGaAs/InP at 0.6 V: 3.2e-4 against 3.0e-4).
TEST_F(ConservationChecks, DefaultRunsListOnlyStepsBeyondTheAllowance) {
    const std::string block = " current-poisson-method = block-iterative\n",
                      tight = " nonlinear-poisson-residual = 1d-14\n current-poisson-residual = 1d-12\n"
                              " current-poisson-iterations = 500\n";
    const auto heterojunction = [](const std::string& extra) {
        std::string s = diode_1d(1001, extra, "0.1", 7);
        s = replaced(s, " material-number = 1  material-name = Si  cluster-numbers = 1 2 3 4\n",
                     " material-number = 1  material-name = In(x)Ga(1-x)As  alloy-function = constant"
                     "  cluster-numbers = 1 3\n"
                     " material-number = 2  material-name = InP  cluster-numbers = 2 4\n");
        s = replaced(s, "$doping-function\n",
                     "$alloy-function\n material-number = 1  function-name = constant  xalloy = 0.53d0\n"
                     "$end_alloy-function\n\n$doping-function\n");
        return replaced(s, "SRH-recombination = yes", "SRH-recombination = no");
    };
    const struct {
        const char* name;
        std::string input, twin;
        std::vector<int> listed;
    } cases[] = {
        {"InGaAs/InP, integrated", heterojunction(block), heterojunction(block + tight), {7}},
        {"Si, integrated",
         diode_1d(1001, block, "0.1", 9),
         diode_1d(1001, block + tight, "0.1", 9),
         {1, 2, 3, 4, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        run_result twin;
        const run_result r = beside_twin(c.input, c.twin, &twin);
        EXPECT_EQ(r.unconverged, c.listed);
        const auto records = test_support::conservation_records(r.out);
        ASSERT_EQ(records.size(), twin.current.size());
        ASSERT_EQ(r.current.size(), twin.current.size());
        for (std::size_t s = 1; s < records.size(); ++s) {
            const double off = std::abs(r.current[s] - twin.current[s]) / std::abs(twin.current[s]);
            if (std::find(r.unconverged.begin(), r.unconverged.end(), static_cast<int>(s)) !=
                r.unconverged.end()) {
                EXPECT_GT(off, 0.5e-3) << s;
                continue;
            }
            if (off < 1e-6) continue;
            const double moved =
                test_support::figure_after(records[s].checks, " moves a contact current by ");
            EXPECT_GT(moved, 0.5 * off) << records[s].checks;
            EXPECT_LT(moved, 2.0 * off) << records[s].checks;
        }
    }
}

// The conservation line keeps its fixed layout, the contact sum and
// nothing else; the line after it gives the figures of the step's checks,
// each allowance right after the figure it bounds: for the block
// iteration the plane between the contacts nearest its allowance (1e-3 of
// the contact current and the rounding of its faces and of the contact
// current) where that rounding lies within 1e-3 (the shipped 2D diode at
// 0.2 and 0.3 V), else their largest deviation without an allowance and
// the probe of the whole step, which judges the step (at 0.1 V: its
// nearest plane was allowed 2.5e-3, a rounding of 1.5e-3; the conjugate
// gradients, preconditioned by the diagonal, leave the planes 3.5e-2 off
// and the current 1.9e-4 from its solution, which the probe takes two
// Newton steps and the rest their moves leave to tell), for the coupled
// Newton the share of its rows beyond their rounding (1e-3), beside the
// planes at that rounding, which no allowance bounds. The shipped 2D diode
// with its contacts numbered the other way round (contact 1 the upper one
// along x) carries the mirrored currents and ends converged: a sign slip
// in the planes' reference current would put every plane twice the
// contact current off and report every step.
TEST_F(ConservationChecks, ConservationLineGivesDeviationAndAllowanceForEitherNumbering) {
    using test_support::figure_after;
    const std::string plane_key =
                          "        planes between the contacts: the one nearest its allowance differs by ",
                      allowed_key = " of the contact current, allowed ";
    // The probe comes last on every biased step, with its allowance: of the
    // Poisson rows alone where the planes hold the current rows (the block
    // iteration of 2D with two contacts), of every row elsewhere.
    const std::string probe_words =
                          "one more Newton step on the rows of the current and Poisson equations beyond "
                          "their rounding floor moves a contact current by ",
                      poisson_probe_words = "one more Newton step on the rows of the Poisson equation beyond "
                                            "their rounding floor moves a contact current by ",
                      probe_end = " of the largest contact current, allowed  1.000E-03";
    // Planes of which one has a rounding beyond 1e-3 of the current do not
    // measure the contact currents: after their figure and allowance the
    // line gives the rows' bound and the probe of the whole step, in one
    // step or in the further steps it takes and the rest their moves leave.
    const std::string unresolved_rows = " (1e-3 and the rounding of its faces and of the contact current); "
                                        "rows beyond their rounding floor move the current of a plane "
                                        "between the contacts by at most ",
                      whole_step_key = " of the contact current; ";
    const std::regex whole_step_steps(
        "a further solve of the step: [0-9]+ Newton steps on the rows of the current "
        "and Poisson equations beyond their rounding floor, and the rest that the "
        "shrinking of their moves leaves moves a contact current by ");
    // Per biased step: the planes' figure and its allowance; `largest` gets
    // the moves of the probes of the whole step where the planes do not
    // resolve the current.
    std::vector<double> largest;
    const auto planes = [&](const std::string& out) {
        std::vector<std::pair<double, double>> v;
        for (const auto& r : test_support::conservation_records(out)) {
            if (r.checks.rfind(plane_key, 0) != 0) continue;
            const double allowance = figure_after(r.checks, allowed_key);
            v.emplace_back(figure_after(r.checks, plane_key), allowance);
            if (!contains(r.checks, unresolved_rows)) {
                EXPECT_TRUE(contains(r.checks, " (1e-3 and the rounding of its faces and of the contact "
                                               "current); " +
                                                   poisson_probe_words))
                    << r.checks;
                EXPECT_TRUE(r.checks.ends_with(probe_end)) << r.checks;
            } else {
                EXPECT_TRUE(contains(r.checks, unresolved_rows)) << r.checks;
                const auto at = r.checks.rfind(whole_step_key);
                if (at == std::string::npos) {
                    ADD_FAILURE() << "no probe after the rows' bound: " << r.checks;
                    continue;
                }
                const std::string probe = r.checks.substr(at + whole_step_key.size());
                EXPECT_TRUE(
                    probe.starts_with(probe_words) ||
                    std::regex_search(probe, whole_step_steps, std::regex_constants::match_continuous))
                    << r.checks;
                largest.push_back(figure_after(probe, " moves a contact current by "));
                EXPECT_TRUE(r.checks.ends_with(probe_end)) << r.checks;
            }
        }
        return v;
    };
    const std::string shipped = example("pn_junction_si_current_2d.in");
    std::string swapped = replaced(shipped, "poisson-cluster-number = 1  region-cluster-number = 3",
                                   "poisson-cluster-number = 1  region-cluster-number = 4");
    swapped = replaced(swapped, "poisson-cluster-number = 2  region-cluster-number = 4",
                       "poisson-cluster-number = 2  region-cluster-number = 3");
    swapped =
        replaced(swapped, "poisson-cluster-number = 1  step-size", "poisson-cluster-number = 2  step-size");
    const run_result a = run_input(shipped);
    const run_result b = run_input(swapped);
    for (const run_result* r : {&a, &b}) {
        ASSERT_EQ(r->status, 0) << test_support::ending(r->out, 20);
        EXPECT_EQ(test_support::conservation_line_faults(r->out), std::vector<std::string>{});
        const auto records = test_support::conservation_records(r->out);
        ASSERT_EQ(records.size(), 4u);
        EXPECT_EQ(records[0].checks, "") << "the step at equal voltages has no figures";
        largest.clear();
        const auto p = planes(r->out);
        ASSERT_EQ(p.size(), 3u) << "one line per biased step";
        // The planes of 0.1 V do not resolve the current (their rounding 6.1e-3
        // of it): the probe of the whole step judges its contact currents.
        // Those of 0.2 and 0.3 V do (4.6e-5 and 2.5e-5).
        EXPECT_EQ(largest.size(), 1u) << "the probe of the whole step at 0.1 V alone";
        for (const auto& [deviation, allowance] : p) {
            EXPECT_LT(deviation, allowance);
            EXPECT_GE(allowance, 1e-3);
            EXPECT_LT(allowance, 2e-2);
        }
        for (double moved : largest)
            EXPECT_LT(moved, 1e-3);
    }
    ASSERT_EQ(a.current.size(), 4u);
    ASSERT_EQ(b.current.size(), 4u);
    for (std::size_t s = 1; s < 4; ++s)
        EXPECT_NEAR(b.current[s], -a.current[s], 1e-6 * std::abs(a.current[s])) << s;

    // Loose block controls: every step's planes above their allowance.
    const run_result loose =
        run_input(diode_2d(" current-poisson-residual = 1d-3\n current-problem-iterations = 2\n"
                           " current-block-relaxation-Fermi = 0.5d0\n",
                           false));
    EXPECT_EQ(loose.status, 1);
    EXPECT_EQ(test_support::conservation_line_faults(loose.out), std::vector<std::string>{});
    largest.clear();
    const auto p = planes(loose.out);
    ASSERT_EQ(p.size(), 3u);
    for (const auto& [deviation, allowance] : p)
        EXPECT_GT(deviation, allowance);

    // The coupled Newton of the 1D diode: at 0.1 V its planes lie 1.8e-2
    // from the contact current at the rounding floor of its rows, which no
    // allowance bounds; the line gives them first, then the bound of what
    // the rows beyond that floor can move, then the probe with its
    // allowance. Where in its bound the Newton ends turns on rounding: the
    // rows beyond the floor move a plane's current by 1.6e-6 to 2.9e-3 at
    // 0.1 V, and the probe's first step moves the contact currents by 3.6e-8
    // to 1.7e-4 (as far as those runs' currents lie apart): within 1e-2 of
    // the allowance the line names the one step, beyond it the further steps
    // the probe takes and the rest their moves leave; the figure follows the
    // same words in either.
    const std::regex further_steps(
        "a further solve of the step: [0-9]+ Newton steps on the rows of the current "
        "and Poisson equations beyond their rounding floor, and the rest that the "
        "shrinking of their moves leaves moves a contact current by ");
    const std::string probe_after = " of the contact current; ", moved_key = " moves a contact current by ";
    const run_result coupled = run_input(diode_1d(1001, "", "0.1", 2));
    ASSERT_EQ(coupled.status, 0) << test_support::ending(coupled.out, 20);
    EXPECT_EQ(test_support::conservation_line_faults(coupled.out), std::vector<std::string>{});
    const std::string planes_key = "        planes between the contacts: they differ by up to ",
                      rows_key =
                          " of the contact current, which no allowance bounds; rows beyond their "
                          "rounding floor move the current of a plane between the contacts by at most ";
    const auto records = test_support::conservation_records(coupled.out);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].checks, "");
    for (std::size_t s = 1; s < 3; ++s) {
        const std::string& l = records[s].checks;
        ASSERT_EQ(l.rfind(planes_key, 0), 0u) << l;
        EXPECT_GT(figure_after(l, planes_key), 0.0) << l;
        EXPECT_LT(figure_after(l, rows_key), 1e-2) << l;
        const auto at = l.find(probe_after);
        ASSERT_NE(at, std::string::npos) << l;
        const std::string probe = l.substr(at + probe_after.size());
        EXPECT_TRUE(probe.starts_with(probe_words) ||
                    std::regex_search(probe, further_steps, std::regex_constants::match_continuous))
            << l;
        EXPECT_LT(figure_after(probe, moved_key), 1e-3) << l;
        EXPECT_TRUE(l.ends_with(probe_end)) << l;
    }
    // At 0.1 V the planes at the rows' rounding floor lie beyond the 1e-3
    // that bounds the rows: the line must not read as a plane figure held to
    // that allowance.
    EXPECT_GT(figure_after(records[1].checks, planes_key), 1e-3) << records[1].checks;

    // Without planes (three contacts) the line gives the rows' bound and
    // then the move of one more Newton step, which the allowance bounds.
    const run_result three =
        run_input(three_contacts(" current-poisson-residual = 1d-3\n current-problem-iterations = 2\n"
                                 " current-block-relaxation-Fermi = 0.5d0\n"));
    EXPECT_EQ(three.status, 1);
    const std::string bound_key =
                          "        rows beyond their rounding floor move a contact current by at most ",
                      step_key = " moves a contact current by ";
    const auto lines = test_support::conservation_records(three.out);
    ASSERT_EQ(lines.size(), 4u);
    for (std::size_t s = 1; s < 4; ++s) {
        const std::string& l = lines[s].checks;
        ASSERT_EQ(l.rfind(bound_key, 0), 0u) << l;
        EXPECT_GT(figure_after(l, bound_key), 1e-3) << l;
        EXPECT_GT(figure_after(l, step_key), 1e-3) << l;
        EXPECT_TRUE(l.ends_with(probe_end)) << l;
    }
}
