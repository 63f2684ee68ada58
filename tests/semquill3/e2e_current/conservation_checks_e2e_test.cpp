// The convergence checks of the current-Poisson steps through the built
// program: runs that have not converged, each beside its converged twin
// (the same device with controls tight enough that every step converges).
// A run may end with exit 0 only where every step it does not report
// unconverged carries the twin's current within 1e-3; a run that reports a
// step exits 1 and names the controls to change. The coupled Newton is held
// to the share of its current rows beyond their rounding floor, the block
// iteration to the planes of faces between the contacts, along whichever
// axis separates them.
#include "sq3_run_fixture.hpp"

#include "sq3_conservation_lines.hpp"
#include "text_edit.hpp"

#include <cmath>
#include <sstream>

namespace fs = std::filesystem;
using test_support::replaced;

namespace {

std::string example(const char* name) {
    return read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / name);
}

// The 2 um Si diode of the examples at flow scheme 4 (constant mobility,
// SRH), `nodes` nodes along x, acceptors and donors of `na` and `nd`
// (1e18 cm^-3), the default current-Poisson method of 1D (the coupled
// Newton) with `extra` numeric controls, its p contact swept in `steps`
// steps of `step` V.
std::string diode_1d(int nodes, const std::string& extra, const char* step, int steps,
                     const char* na = "0.01d0", const char* nd = "0.01d0") {
    std::string s = example("pn_junction_si_current_1d.in");
    const std::string m = std::to_string((nodes - 7) / 2);
    s = replaced(s, " x-nodes        = 1 245 245 1", " x-nodes        = 1 " + m + " " + m + " 1");
    s = replaced(s, "flow-scheme        = 0", "flow-scheme        = 4");
    s = replaced(s, " zero-potential       = yes\n", extra);
    s = replaced(s, "Auger-recombination = yes", "Auger-recombination = no");
    s = replaced(s, "impurity-number = 2  doping-concentration = 0.01d0",
                 std::string("impurity-number = 2  doping-concentration = ") + na);
    s = replaced(s, "impurity-number = 1  doping-concentration = 0.01d0",
                 std::string("impurity-number = 1  doping-concentration = ") + nd);
    return s +
           "$voltage-sweep\n sweep-number = 1  sweep-active = yes  poisson-cluster-number = 1  step-size = " +
           step + "d0\n number-of-steps = " + std::to_string(steps) + "\n$end_voltage-sweep\n";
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

// The total current of contact 1 of every step as the log prints it (ten
// digits), and the steps the closing lines name unconverged.
struct run_result {
    int status = 0;
    std::string out;
    std::vector<double> current;
    std::vector<int> unconverged;
};

run_result parse(int status, const std::string& out) {
    run_result r{status, out, {}, {}};
    const std::string key = " Contact no.  1 - total current ",
                      steps = " Warning main: Those bias steps (sweep_step):";
    for (const auto& l : lines_of(out)) {
        if (l.rfind(key, 0) == 0) r.current.push_back(std::stod(l.substr(key.size(), 22)));
        if (l.rfind(steps, 0) == 0) {
            std::istringstream in(l.substr(steps.size()));
            for (int s; in >> s;)
                r.unconverged.push_back(s);
        }
    }
    return r;
}

const std::string coupled_controls =
    " Lower 'coupled-current-poisson-residual' or 'current-poisson-residual', or "
    "increase 'current-poisson-iterations' in '$numeric-control'.";
const std::string block_controls =
    " Lower 'current-poisson-residual', or increase 'current-problem-iterations', "
    "'current-problem-cg-iterations' or 'current-poisson-iterations' in "
    "'$numeric-control'.";

class ConservationChecks : public sq3_run_fixture {
  protected:
    ConservationChecks() : sq3_run_fixture("e2e_conservation_") {}
    run_result run_input(const std::string& input) {
        fs::remove_all(dir / "output");
        const auto r = run(input);
        return parse(r.status, r.out);
    }
};

} // namespace

// Before the checks held the coupled Newton to its rows' share and looked
// along any axis, these runs ended with exit 0 and no note: the symmetric
// diode with a row bound of 1d-4 73 % below its twin at 0.1 V, the p+n
// diode 0.24 % above it, the diode at the default controls in 0.025 V steps
// 8.7 % (1001 nodes) and 4.5 % (4001 nodes, 0.075 V) off, and the turned 2D
// diode with loose block controls 1.8-2.8 % off.
TEST_F(ConservationChecks, UnconvergedRunsSaySoOrCarryTheConvergedCurrent) {
    const std::string tight = " coupled-current-poisson-residual = 1d-14\n";
    const std::string loose = " current-poisson-residual = 1d-3\n current-problem-iterations = 2\n"
                              " current-block-relaxation-Fermi = 0.5d0\n";
    const struct {
        const char* name;
        std::string input, twin;
        const std::string& controls;
        bool flagged; // the run has steps that must be reported
    } cases[] = {
        {"1D, row bound 1d-4", diode_1d(1001, " coupled-current-poisson-residual = 1d-4\n", "0.1", 3),
         diode_1d(1001, tight, "0.1", 3), coupled_controls, true},
        {"1D p+n, row bound 1d-4",
         diode_1d(1001, " coupled-current-poisson-residual = 1d-4\n", "0.1", 3, "1d0", "0.001d0"),
         diode_1d(1001, tight, "0.1", 3, "1d0", "0.001d0"), coupled_controls, true},
        {"1D, 1001 nodes, default controls", diode_1d(1001, "", "0.025", 8),
         diode_1d(1001, tight, "0.025", 8), coupled_controls, true},
        {"1D, 4001 nodes, default controls", diode_1d(4001, "", "0.025", 6),
         diode_1d(4001, tight, "0.025", 6), coupled_controls, true},
        {"1D, 1001 nodes, default controls, 0.1 V steps", diode_1d(1001, "", "0.1", 5),
         diode_1d(1001, tight, "0.1", 5), coupled_controls, false},
        {"2D turned, loose block controls", diode_2d(loose, true), diode_2d("", true), block_controls, true},
        {"2D turned, default controls", diode_2d("", true), diode_2d("", false), block_controls, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const run_result twin = run_input(c.twin);
        ASSERT_EQ(twin.status, 0) << tail(twin.out, 20)[0];
        ASSERT_TRUE(twin.unconverged.empty());
        const run_result r = run_input(c.input);
        ASSERT_EQ(r.current.size(), twin.current.size());
        for (std::size_t s = 1; s < r.current.size(); ++s) {
            const bool reported = std::find(r.unconverged.begin(), r.unconverged.end(),
                                            static_cast<int>(s)) != r.unconverged.end();
            if (!reported) {
                EXPECT_NEAR(r.current[s], twin.current[s], 1e-3 * std::abs(twin.current[s]))
                    << "step " << s << " carries another current and is not reported";
            }
        }
        EXPECT_EQ(r.status, r.unconverged.empty() ? 0 : 1);
        EXPECT_EQ(!r.unconverged.empty(), c.flagged);
        if (c.flagged) {
            EXPECT_TRUE(has_line(r.out, " The bias step is not converged."));
            EXPECT_TRUE(has_line(r.out, c.controls));
        }
    }
}

// The conservation line keeps its fixed layout, the contact sum and
// nothing else; the line after it gives the figures of the step's checks,
// each allowance right after the figure it bounds: for the block
// iteration the plane between the contacts nearest its allowance (1e-3 of
// the contact current and the rounding of its faces), for the coupled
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
    // Per biased step: the figure and its allowance.
    const auto planes = [&](const std::string& out) {
        std::vector<std::pair<double, double>> v;
        for (const auto& r : test_support::conservation_records(out))
            if (r.checks.rfind(plane_key, 0) == 0) {
                v.emplace_back(figure_after(r.checks, plane_key), figure_after(r.checks, allowed_key));
                EXPECT_TRUE(r.checks.ends_with(" (1e-3 and the rounding of its faces)")) << r.checks;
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
        ASSERT_EQ(r->status, 0) << tail(r->out, 20)[0];
        EXPECT_EQ(test_support::conservation_line_faults(r->out), std::vector<std::string>{});
        const auto records = test_support::conservation_records(r->out);
        ASSERT_EQ(records.size(), 4u);
        EXPECT_EQ(records[0].checks, "") << "the step at equal voltages has no figures";
        const auto p = planes(r->out);
        ASSERT_EQ(p.size(), 3u) << "one line per biased step";
        for (const auto& [deviation, allowance] : p) {
            EXPECT_LT(deviation, allowance);
            EXPECT_GE(allowance, 1e-3);
            EXPECT_LT(allowance, 3e-3);
        }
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
    const auto p = planes(loose.out);
    ASSERT_EQ(p.size(), 3u);
    for (const auto& [deviation, allowance] : p)
        EXPECT_GT(deviation, allowance);

    // The coupled Newton of the 1D diode: at 0.1 V its planes lie 1.8e-2
    // from the contact current at the rounding floor of its rows, and the
    // line gives the rows' share beyond it, which was tested, with its
    // allowance, and then the planes' figure.
    const run_result coupled = run_input(diode_1d(1001, "", "0.1", 2));
    ASSERT_EQ(coupled.status, 0) << tail(coupled.out, 20)[0];
    EXPECT_EQ(test_support::conservation_line_faults(coupled.out), std::vector<std::string>{});
    const std::string rows_key =
                          "        rows beyond their rounding floor move the planes between the contacts by ",
                      planes_key = " of the contact current, allowed  1.000E-03; the planes differ by up to ";
    const auto records = test_support::conservation_records(coupled.out);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].checks, "");
    for (std::size_t s = 1; s < 3; ++s) {
        const std::string& l = records[s].checks;
        ASSERT_EQ(l.rfind(rows_key, 0), 0u) << l;
        EXPECT_LT(figure_after(l, rows_key), 1e-3) << l;
        EXPECT_GT(figure_after(l, planes_key), 0.0) << l;
        EXPECT_TRUE(l.ends_with(" of it, at the rows' rounding floor, which no allowance bounds")) << l;
    }
    // At 0.1 V the planes at the rows' rounding floor lie beyond the 1e-3
    // that bounds the rows' share: the line must not read as a plane figure
    // held to that allowance.
    EXPECT_GT(figure_after(records[1].checks, planes_key), 1e-3) << records[1].checks;
}
