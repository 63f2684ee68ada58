// What the checks of a current-Poisson step judge and what they make the
// run do, through the built program: a step is listed by what the run
// writes of it (the current densities of 2D, the contact currents of 3D),
// by probes that bound the distance of those quantities from their
// solution; a step that its method ended at the user's bound is listed
// without another means, and another means that does not mend the step it
// was taken for is given up; a retried step counts only what its kept
// attempt did. Each device is of the kind a fault was found on, but not
// the same one.
#include "sq3_run_fixture.hpp"

#include "column_rows.hpp"
#include "sq3_bar_diode.hpp"
#include "sq3_conservation_lines.hpp"
#include "sq3_si_diode_1d.hpp"
#include "text_edit.hpp"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;
using test_support::replaced;

namespace {

std::string example(const char* name) {
    return read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / name);
}

// Every `from` of `s` replaced by `to`; `from` must occur.
std::string all_replaced(std::string s, const std::string& from, const std::string& to) {
    EXPECT_GT(test_support::count_of(s, from), 0u) << from;
    for (auto at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
    return s;
}

// The 2D diode of the examples made a p+n diode (acceptors 1e18, donors
// 1e16 cm^-3) 150 nm wide on grids graded along x (cells shrinking toward
// the junction) and y, its p contact swept in 3 steps of 0.1 V, with
// `method` the lines of its current-Poisson method.
std::string graded_pn_2d(const std::string& method) {
    std::string s = example("pn_junction_si_current_2d.in");
    s = replaced(s, "doping-function-number = 1  impurity-number = 2  doping-concentration = 0.01d0",
                 "doping-function-number = 1  impurity-number = 2  doping-concentration = 1d0");
    s = all_replaced(s, "y-coordinates = 0d0 100d0", "y-coordinates = 0d0 150d0");
    s = all_replaced(s, " 0d0 100d0\n", " 0d0 150d0\n");
    s = replaced(s,
                 " x-nodes        = 1 99 99 1\n x-grid-factors = 1d0 1d0 1d0 1d0\n"
                 " y-grid-lines   = 0d0 150d0\n y-nodes        = 3\n y-grid-factors = 1d0\n",
                 " x-nodes        = 1 69 69 1\n x-grid-factors = 1d0 0.97d0 1.03d0 1d0\n"
                 " y-grid-lines   = 0d0 150d0\n y-nodes        = 4\n y-grid-factors = 1.2d0\n");
    return replaced(s, " current-poisson-method = block-iterative\n", method);
}

// The x component of the total current density (A/cm^2) that step `step`
// writes in each column of cells: the column's x (nm), the mean over its
// cells inside the device, and those cells' values.
struct written_column {
    double x = 0.0, mean = 0.0;
    std::vector<double> cells;
};

std::vector<written_column> written_columns(const fs::path& current, int step) {
    const std::string index = "_x_ind00" + std::to_string(step);
    const std::string fld = read_file(current / ("current_hl2D" + index + ".fld"));
    const auto dim = [&](const char* key) {
        const auto at = fld.find(key);
        EXPECT_NE(at, std::string::npos) << key;
        return at == std::string::npos ? 0 : std::stoi(fld.substr(at + std::string(key).size()));
    };
    const int nx = dim("dim1   ="), ny = dim("dim2   =");
    const auto coords = test_support::first_column(current / ("current_hl2D" + index + ".coord"));
    const auto el = test_support::first_column(current / ("current_el2D" + index + ".dat"));
    const auto hl = test_support::first_column(current / ("current_hl2D" + index + ".dat"));
    std::vector<written_column> columns;
    const auto cells = static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny);
    EXPECT_EQ(coords.size(), static_cast<std::size_t>(nx + ny));
    EXPECT_EQ(el.size(), cells);
    EXPECT_EQ(hl.size(), cells);
    if (coords.size() != static_cast<std::size_t>(nx + ny) || el.size() != cells || hl.size() != cells)
        return columns;
    // The first and the last point along y are the device's edges.
    for (int i = 0; i < nx; ++i) {
        written_column c{coords[static_cast<std::size_t>(i)], 0.0, {}};
        for (int j = 1; j + 1 < ny; ++j) {
            const auto at = static_cast<std::size_t>(j * nx + i);
            c.cells.push_back(el[at] + hl[at]);
            c.mean += c.cells.back() / (ny - 2);
        }
        columns.push_back(std::move(c));
    }
    return columns;
}

class StepChecks : public sq3_run_fixture {
  protected:
    StepChecks() : sq3_run_fixture("e2e_step_checks_") {}
    test_support::run_result run_input(const std::string& input) {
        fs::remove_all(dir / "output");
        return run(input);
    }
    fs::path current_dir() const { return dir / "output" / "current"; }
};

bool listed(const std::vector<int>& unconverged, std::size_t step) {
    return std::find(unconverged.begin(), unconverged.end(), static_cast<int>(step)) != unconverged.end();
}

} // namespace

// The current densities a 2D step writes are the currents of the faces of
// its planes between the contacts. At 0.1 V the majority holes of the p+n
// diode's p side carry their current on levels a few units in the last
// place apart: the written total x current density, averaged over the
// cells of a column, is 0.63 (coupled Newton at a row bound of 1d-13) to
// 1.27 (block iteration at its default bounds) times the contact current
// density across the p side, and at 0.2 V up to 2.5 % off, within the
// rounding of those faces. Each step the run does not list writes in every
// column more than 10 nm from the contacts the contact current density
// within 1e-2, or a warning names the step and an x range that holds every
// column off by more, and says that the densities written there are not
// its current; a step whose columns lie within 5e-4 says nothing. The
// coupled Newton's planes are judged as the block iteration's. Before,
// both runs ended at exit 0, and nothing said so, and the coupled Newton's
// planes beyond their allowance listed no step.
TEST_F(StepChecks, WrittenCurrentDensitiesCarryTheContactCurrentOrAreSaidNotTo) {
    const struct {
        const char* name;
        std::string method;
    } cases[] = {
        {"block iteration", " current-poisson-method = block-iterative\n"},
        {"coupled Newton at 1d-13", " coupled-current-poisson-residual = 1d-13\n"},
    };
    const double width_m = 150e-9;
    int off_steps = 0; // steps at exit 0 that write columns off by more than 1e-2
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = run_input(graded_pn_2d(c.method));
        // Contact 1's total current of each step as the log prints it (A/cm).
        const auto currents = test_support::step_currents_of(r.out);
        // A coupled step whose planes a further solve brings nearer is
        // listed, on some kernels.
        EXPECT_EQ(r.status, currents.unconverged.empty() ? 0 : 1) << test_support::ending(r.out, 20);
        ASSERT_EQ(currents.total.size(), 4u);
        for (std::size_t step = 1; step <= 3; ++step) {
            if (listed(currents.unconverged, step)) continue;
            SCOPED_TRACE(step);
            const double density = currents.total[step] / (width_m * 1e2); // A/cm^2
            ASSERT_NE(density, 0.0);
            // The step's warning and the x range it names.
            const std::string prefix = " Warning current_poisson: The current densities that bias step " +
                                       std::to_string(step) + " writes between x = ";
            bool warned = false;
            double from = 0.0, to = 0.0, up_to = 0.0;
            for (const auto& l : lines_of(r.out))
                if (l.rfind(prefix, 0) == 0) {
                    warned = true;
                    std::istringstream in(l.substr(prefix.size()));
                    std::string and_word;
                    in >> from >> and_word >> to;
                    EXPECT_EQ(and_word, "and") << l;
                    EXPECT_TRUE(contains(l, " nm are not its current: ")) << l;
                    const std::string figure = "contact current by up to ";
                    const auto at = l.find(figure);
                    ASSERT_NE(at, std::string::npos) << l;
                    up_to = std::stod(l.substr(at + figure.size()));
                }
            double worst_cell = 0.0, worst_column = 0.0;
            bool off = false;
            for (const auto& column : written_columns(current_dir(), static_cast<int>(step))) {
                // The contacts cover 0-10 and 1990-2000 nm.
                if (column.x < 20.0 || column.x > 1980.0) continue;
                for (double cell : column.cells)
                    worst_cell = std::max(worst_cell, std::abs(cell / density - 1.0));
                worst_column = std::max(worst_column, std::abs(column.mean / density - 1.0));
                if (std::abs(column.mean / density - 1.0) <= 1e-2) continue;
                off = true;
                EXPECT_TRUE(warned && column.x >= from && column.x <= to)
                    << "the column at x = " << column.x << " nm carries " << column.mean / density
                    << " times the contact current density, not within a range a warning names";
            }
            if (worst_cell <= 5e-4) {
                EXPECT_FALSE(warned) << "every cell within " << worst_cell;
            }
            // The warning's figure is the largest deviation of the planes
            // off: that of the worst column, the mean of its cells, within
            // a factor 2.
            if (off) {
                EXPECT_GT(up_to, 0.5 * worst_column);
                EXPECT_LT(up_to, 2.0 * worst_column);
            }
            if (off) ++off_steps;
        }
    }
    // The devices show the fault: steps whose densities are off.
    EXPECT_GT(off_steps, 0);

    // A coupled step whose planes lie beyond their allowance is listed,
    // whatever its contact currents: the 2D diode of the examples on 4 nm
    // cells at a row bound of 1d-13, whose rows leave the plane beside the p
    // contact at 0.025 V 0.52 of the current off (500 times its allowance)
    // while its contact currents lie within 2e-7 of their solution.
    std::string fine = example("pn_junction_si_current_2d.in");
    fine = replaced(fine, " x-nodes        = 1 99 99 1", " x-nodes        = 1 245 245 1");
    fine = replaced(fine, " current-poisson-method = block-iterative\n",
                    " coupled-current-poisson-residual = 1d-13\n");
    fine = replaced(fine, " current               = yes\n", "");
    fine = replaced(fine, " recombination         = yes\n", "");
    fine = replaced(fine, "step-size = 0.1d0\n number-of-steps = 3",
                    "step-size = 0.025d0\n number-of-steps = 1");
    const auto r = run_input(fine);
    EXPECT_EQ(r.status, 1) << test_support::ending(r.out, 20);
    EXPECT_EQ(test_support::step_currents_of(r.out).unconverged, std::vector<int>{1});
    EXPECT_TRUE(contains(r.out,
                         " Warning current_poisson: The current through the planes between the contacts "
                         "differs from the contact current by up to "));
}

namespace {

// The n-Si bar of the 3D example made a 2 um p+n diode in a 100 nm x 100
// nm wire (20 nm cells along x, three nodes across): acceptors of `na` on
// its first micrometre and donors of `nd` on the second (1e18 cm^-3, as
// the input writes them), the block iteration at the bounds of the
// example (with `bound` the bound of its loop, 500 iterations), the p
// contact swept in 4 steps of 0.1 V.
std::string pn_bar(const char* na, const char* nd, const char* bound = nullptr) {
    std::string s = test_support::bar_diode_3d(example("resistor_si_current_3d.in"), "1000d0", "1000d0");
    s = replaced(s, "impurity-number = 2  doping-concentration = 0.01d0",
                 std::string("impurity-number = 2  doping-concentration = ") + na);
    s = replaced(s, "impurity-number = 1  doping-concentration = 0.01d0",
                 std::string("impurity-number = 1  doping-concentration = ") + nd);
    s = replaced(s, "step-size = 0.05d0\n number-of-steps = 2", "step-size = 0.1d0\n number-of-steps = 4");
    if (!bound) return s;
    s = replaced(s, " current-poisson-residual = 1d-8\n",
                 std::string(" current-poisson-residual = ") + bound + "\n");
    return replaced(s, " current-poisson-iterations = 30\n", " current-poisson-iterations = 500\n");
}

} // namespace

// A 3D run writes no current density: its steps are judged by their
// contact currents alone. The p+n bar (acceptors 3e18, donors 3e16 cm^-3)
// at the example's bounds: when its planes of faces judged it, every
// biased step was listed (at 0.1 V the conjugate gradients left the plane
// beside the p contact 150 times the current off, later steps 1.2e-3 to
// 2.9e-2 off, beyond their allowances), while the contact currents lay
// within 6e-5 of those of the bar at a block loop bound of 1d-13; no step
// is listed whose contact currents lie within 1e-3 of that twin's, and
// every step that is not listed carries them within 1e-3.
TEST_F(StepChecks, ThreeDimensionalStepsAreListedByTheirContactCurrents) {
    const auto twin = run_input(pn_bar("3d0", "0.03d0", "1d-13"));
    ASSERT_EQ(twin.status, 0) << test_support::ending(twin.out, 20);
    const auto tight = test_support::step_currents_of(twin.out);
    ASSERT_TRUE(tight.unconverged.empty());
    const auto r = run_input(pn_bar("3d0", "0.03d0"));
    const auto loose = test_support::step_currents_of(r.out);
    EXPECT_EQ(r.status, loose.unconverged.empty() ? 0 : 1) << test_support::ending(r.out, 20);
    ASSERT_EQ(loose.total.size(), 5u);
    ASSERT_EQ(tight.total.size(), 5u);
    for (std::size_t s = 1; s <= 4; ++s) {
        const double off = std::abs(loose.total[s] - tight.total[s]);
        if (listed(loose.unconverged, s))
            EXPECT_GT(off, 1e-3 * std::abs(tight.total[s])) << "step " << s << " is listed";
        else
            EXPECT_LE(off, 1e-3 * std::abs(tight.total[s])) << "step " << s << " is not listed";
    }
    EXPECT_FALSE(contains(r.out, " Warning current_poisson: The current through the planes"));
}

namespace {

// An 8 um n-Si resistor (donors 2e16 cm^-3), 20 nm cells, 10 nm ohmic
// contacts, lit with a uniform generation of 1e19 cm^-3 s^-1 from the file
// generation.dat, one contact swept in 2 steps of 0.05 V, with `numeric`
// its numeric controls beside the simulation dimension.
std::string lit_resistor(const std::string& numeric) {
    std::string s = example("pn_junction_si_current_1d.in");
    s = all_replaced(s, " x-coordinates = 0d0 2000d0\n", " x-coordinates = 0d0 8000d0\n");
    for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
             {"x-coordinates =    0d0 1000d0", "x-coordinates =    0d0 4000d0"},
             {"x-coordinates = 1000d0 2000d0", "x-coordinates = 4000d0 8000d0"},
             {"x-coordinates = 1990d0 2000d0", "x-coordinates = 7990d0 8000d0"},
             {" x-grid-lines   = 0d0 10d0 1000d0 1990d0 2000d0\n x-nodes        = 1 245 245 1",
              " x-grid-lines   = 0d0 10d0 4000d0 7990d0 8000d0\n x-nodes        = 1 199 199 1"},
             {"impurity-number = 2  doping-concentration = 0.01d0  only-region = 0d0 1000d0",
              "impurity-number = 1  doping-concentration = 0.02d0  only-region = 0d0 4000d0"},
             {"impurity-number = 1  doping-concentration = 0.01d0  only-region = 1000d0 2000d0",
              "impurity-number = 1  doping-concentration = 0.02d0  only-region = 4000d0 8000d0"},
             {"flow-scheme        = 0", "flow-scheme        = 4"},
             {" zero-potential       = yes\n", numeric},
             {"Auger-recombination = yes", "Auger-recombination = no"},
             {" mobility-out          = yes", " IV-curve-out          = yes"}})
        s = replaced(s, from, to);
    return s + "$import-data-on-material-grid\n source-directory = ./\n"
               " import-generation = yes filename-generation = generation.dat\n"
               "$end_import-data-on-material-grid\n"
               "$voltage-sweep\n sweep-number = 1  sweep-active = yes  poisson-cluster-number = 1"
               "  step-size = 0.05d0\n number-of-steps = 2\n$end_voltage-sweep\n";
}

} // namespace

// The probe of an integrated 1D step measures the distance of its written
// current by passes of Poisson steps and current solves until their moves
// halve: those of the lit resistor's 0.1 V step moved its current by
// nearly one amount twice (then by a tenth of it), where the two passes
// that ended the probe at the first shrinking move took their rate for
// 0.996 and listed the step 1.4e-2 of its current from its solution; it
// lay 1.1e-4 from it. The run at the defaults of the block iteration ends
// with exit 0, each step within 1e-3 of the current of its tight twin.
TEST_F(StepChecks, LitResistorIsJudgedByTheDistanceOfItsWrittenCurrent) {
    test_support::write_file(dir / "generation.dat", "0 10\n8000 10\n");
    const auto twin = run_input(lit_resistor(" current-poisson-method = block-iterative\n"
                                             " current-poisson-residual = 1d-16\n"
                                             " current-poisson-iterations = 400\n"
                                             " nonlinear-poisson-residual = 1d-12\n"));
    ASSERT_EQ(twin.status, 0) << test_support::ending(twin.out, 20);
    const auto tight = test_support::step_currents_of(twin.out).total;
    const auto r = run_input(lit_resistor(" current-poisson-method = block-iterative\n"));
    ASSERT_EQ(r.status, 0) << test_support::ending(r.out, 20);
    const auto loose = test_support::step_currents_of(r.out).total;
    ASSERT_EQ(loose.size(), 3u);
    ASSERT_EQ(tight.size(), 3u);
    for (std::size_t s = 1; s <= 2; ++s)
        EXPECT_NEAR(loose[s], tight[s], 1e-3 * std::abs(tight[s])) << "step " << s;
}

using test_support::step_lines;

// A step that its method ended at the user's bound, and that a check finds
// off, has a bound too loose: it is listed with the controls of that bound
// and takes no other means. The lit 2D diode (1e17 cm^-3 either side, 20 nm
// cells, 1e19 cm^-3 s^-1) at the coupled Newton's default bound: at 0 V the
// light's rows lie below the bound, the Newton takes its start for the root
// and solves nothing, and the step's planes stand far from its current.
// Before, the run left the residual itself and then BiCGSTAB for that step,
// for a method that never ran. The steps after it fail with every means
// from the unlit state that step left (the Newton of 0.1 V on the residual
// itself ends on its spurious-convergence test, the rows weighted, then the
// gathered Jacobian): the run says that the means did not mend the step and
// takes the method it started with again for the next, which starts on the
// residual itself, and, failing with its means too, gives up both again.
// Before, the means it had left stayed left.
TEST_F(StepChecks, StepEndedAtTheBoundIsListedWithoutAnotherMeans) {
    std::string s = example("pn_junction_si_current_2d.in");
    s = all_replaced(s, "doping-concentration = 0.01d0", "doping-concentration = 0.1d0");
    s = replaced(s, " current-poisson-method = block-iterative\n", "");
    s = replaced(s, " x-nodes        = 1 99 99 1", " x-nodes        = 1 49 49 1");
    s = replaced(s, " current               = yes\n", "");
    s = replaced(s, " recombination         = yes\n", "");
    s = replaced(s, " number-of-steps = 3", " number-of-steps = 2");
    test_support::write_file(dir / "generation.dat", "0 0 10\n2000 0 10\n0 100 10\n2000 100 10\n");
    const auto r = run_input(s + "$import-data-on-material-grid\n source-directory = ./\n"
                                 " import-generation = yes filename-generation = generation.dat\n"
                                 "$end_import-data-on-material-grid\n");
    EXPECT_EQ(r.status, 1) << test_support::ending(r.out, 20);
    const auto unconverged = test_support::step_currents_of(r.out).unconverged;
    ASSERT_FALSE(unconverged.empty());
    EXPECT_EQ(unconverged.front(), 0);
    const std::string first = step_lines(r.out, 0);
    EXPECT_TRUE(contains(first, "\n Message newton: Initial guess is root.\n"));
    EXPECT_TRUE(contains(first, "\n Lower 'coupled-current-poisson-residual' or increase "
                                "'coupled-current-poisson-iterations' in '$numeric-control'.\n"));
    EXPECT_FALSE(contains(first, " Warning current_poisson_coupled:")) << first;
    EXPECT_FALSE(contains(first, " From there on ")) << first;
    // Each step that the means did not mend gives them up for the next.
    const std::string gave_up =
        " stays unconverged with the means the run took for it; for its later steps "
        "the run takes again Newton-1 with its line search on one half of the squared "
        "residual and its test on the largest residual component against the residual "
        "bound, and the Newton corrections solved by BiCGSTAB on the products with the "
        "Jacobian, preconditioned by its diagonal.";
    int given_up = 0;
    for (int step = 1; step <= 2; ++step) {
        if (!contains(step_lines(r.out, step), gave_up)) continue;
        ++given_up;
        if (step == 2) continue;
        // The next step's first coupled Newton solve (of the default limit,
        // 100; the Poisson solves take 50) runs on the residual itself.
        const std::string next = step_lines(r.out, step + 1);
        const auto newton = next.find("\n Newton-1 iteration            1  of          100\n");
        ASSERT_NE(newton, std::string::npos);
        EXPECT_FALSE(contains(next.substr(0, newton), " The residuals below are in units of"))
            << "the step after one the means did not mend starts on the residual itself";
    }
    EXPECT_GT(given_up, 0);
    // A later step that the means do not mend started again from both, and
    // gives up both.
    for (const auto& l : lines_of(r.out))
        if (contains(l, " stays unconverged with the means the run took for it;")) {
            EXPECT_TRUE(l.ends_with(gave_up)) << l;
        }
}

// The block iteration gives up too the means that did not mend a step. The
// graded p+n diode with its levels relaxed by 0.02 and a loose loop bound:
// every biased step leaves its planes beyond their allowance with the
// diagonal preconditioner and with the complete factor of the band (the
// relaxation given, the exponential variable is not taken): the run says
// so for each step and solves the next with the diagonal again, its first
// attempt again failing so. Before, the band factor stayed, and the later
// steps did not try the diagonal.
TEST_F(StepChecks, BlockIterationGivesUpTheMeansThatDidNotMendItsStep) {
    const auto r = run_input(graded_pn_2d(" current-poisson-method = block-iterative\n"
                                          " current-block-relaxation-Fermi = 0.02d0\n"
                                          " current-poisson-residual = 1d-3\n"));
    EXPECT_EQ(r.status, 1) << test_support::ending(r.out, 20);
    const auto unconverged = test_support::step_currents_of(r.out).unconverged;
    EXPECT_EQ(unconverged, (std::vector<int>{1, 2, 3}));
    for (int step = 1; step <= 3; ++step) {
        SCOPED_TRACE(step);
        const std::string lines = step_lines(r.out, step);
        EXPECT_TRUE(
            contains(lines, " Warning current_poisson: Bias step " + std::to_string(step) +
                                " did not converge with the conjugate gradients of the current "
                                "equations preconditioned by their diagonal; the run solves it again"));
        EXPECT_TRUE(contains(lines, " Warning current_poisson: Bias step " + std::to_string(step) +
                                        " did not converge with the complete factor of their band, its nodes "
                                        "reordered, as the preconditioner either; the run solves its later "
                                        "steps with the conjugate gradients of the current equations "
                                        "preconditioned by their diagonal again."));
    }
}

// A step solved again starts where its first attempt did, and the failure
// counts of the run keep nothing of the attempt it did not keep. The 2D
// diode of the examples on 12.5 nm cells with its nonlinear Poisson solves
// limited to 5 iterations: the solves that end at that limit in the
// attempts the block iteration solved again with another means are not
// counted in the closing line's number of nonlinear Poisson solves that did
// not converge; that number is the count of those of the kept attempts.
// Before, the block iteration's retry restored the fields and its note of
// the step but not that count (7 where the kept attempts had 5).
TEST_F(StepChecks, RetriedStepCountsOnlyItsKeptAttempt) {
    std::string s = example("pn_junction_si_current_2d.in");
    s = replaced(s, " current-poisson-method = block-iterative\n",
                 " current-poisson-method = block-iterative\n nonlinear-poisson-iterations = 5\n");
    s = replaced(s, " x-nodes        = 1 99 99 1", " x-nodes        = 1 79 79 1");
    s = replaced(s, " current               = yes\n", "");
    s = replaced(s, " recombination         = yes\n", "");
    const auto r = run_input(s);
    EXPECT_EQ(r.status, 1) << test_support::ending(r.out, 20);
    const std::string unconverged =
        "Nonlinear Poisson-Newton method did NOT converge within the iteration limit.";
    const auto all = lines_of(r.out);
    const auto kept = test_support::lines_without_failed_attempts(r.out);
    const long in_all = std::count(all.begin(), all.end(), unconverged),
               in_kept = std::count(kept.begin(), kept.end(), unconverged);
    EXPECT_GT(in_all, in_kept) << "attempts solved again with unconverged Poisson solves";
    const std::string count = " Warning main: Number of nonlinear Poisson solves that did NOT converge = ";
    const auto line =
        std::find_if(all.begin(), all.end(), [&](const std::string& l) { return l.rfind(count, 0) == 0; });
    ASSERT_NE(line, all.end());
    EXPECT_EQ(std::stol(line->substr(count.size())), in_kept) << *line;
}

// A block step that its method ended at the loop's bound, its levels
// solving the current equations to their planes' allowance, and that its
// probe finds off has a bound too loose: it is listed naming the controls
// of the block iteration, and takes no other means. The 2D diode of the
// examples at a loop bound of 1d-5: its 0.1 V step, solved again with the
// complete factor of the band after its planes failed with the diagonal,
// ends with its planes within their allowance and its current 2.8e-3 below
// that of the run at the default bound, which its probe finds (3e-3 of
// it). Before, the run took the exponential variable of the levels too and
// ended that step converged. The band factor did not mend the step, which
// stays listed: the run gives it up again, said once, and its next step
// starts with the diagonal, as the first did. Before, the band factor stayed
// for the later steps, the step having ended at its bound.
TEST_F(StepChecks, BlockStepAtItsBoundIsListedWithoutAnotherMeans) {
    std::string s = example("pn_junction_si_current_2d.in");
    s = replaced(s, " current               = yes\n", "");
    s = replaced(s, " recombination         = yes\n", "");
    const auto converged = run_input(s);
    ASSERT_EQ(converged.status, 0) << test_support::ending(converged.out, 20);
    const auto want = test_support::step_currents_of(converged.out).total;
    const auto r = run_input(replaced(s, " current-poisson-method = block-iterative\n",
                                      " current-poisson-method = block-iterative\n"
                                      " current-poisson-residual = 1d-5\n"));
    EXPECT_EQ(r.status, 1) << test_support::ending(r.out, 20);
    const auto got = test_support::step_currents_of(r.out);
    ASSERT_EQ(got.unconverged, std::vector<int>{1});
    const std::string step = step_lines(r.out, 1);
    EXPECT_TRUE(contains(step,
                         " Warning current_poisson: One more Newton step on the rows of the current and "
                         "Poisson equations beyond their rounding floor moves the current of contact "));
    EXPECT_TRUE(contains(step,
                         "\n Lower 'current-poisson-residual', or increase 'current-problem-iterations', "
                         "'current-problem-cg-iterations' or 'current-poisson-iterations' in "
                         "'$numeric-control'.\n"));
    EXPECT_EQ(test_support::count_of(step, "; the run solves it again"), 1u) << "the band factor only";
    const std::string diagonal = "the conjugate gradients of the current equations preconditioned by their "
                                 "diagonal";
    EXPECT_EQ(test_support::count_of(step, " did not converge with the complete factor of their band, its "
                                           "nodes reordered, as the preconditioner either; the run solves "
                                           "its later steps with " +
                                               diagonal + " again.\n"),
              1u)
        << step;
    // The next step's first attempt takes the diagonal: where a means does
    // not mend it, that is the first the run names.
    const std::string next = step_lines(r.out, 2);
    const std::string failed = " Warning current_poisson: Bias step 2 did not converge with ";
    const auto again = next.find(failed);
    if (again != std::string::npos) {
        EXPECT_EQ(next.compare(again + failed.size(), diagonal.size(), diagonal), 0)
            << next.substr(again, 200);
    }
    ASSERT_EQ(want.size(), 4u);
    ASSERT_EQ(got.total.size(), 4u);
    EXPECT_GT(std::abs(got.total[1] - want[1]), 1e-3 * std::abs(want[1]));
}

// Another means of the coupled Newton does not change the rows of the
// Poisson equation, which the Poisson solves of the step leave at their
// bound: a step that its checks find off on those rows alone is listed
// naming that bound, and takes no other means of the Newton. The 1D p+n
// diode (acceptors 1e18, donors 1e15 cm^-3, 801 nodes) at a row bound of
// 1d-4: its probe's move is the Poisson rows' (1.4e-4 to 8.8e-2 of it,
// against up to 5e-7 of the current rows). Before, the run left the
// residual itself and then BiCGSTAB for such a step and solved it again.
TEST_F(StepChecks, StepOffOnItsPoissonRowsAloneTakesNoOtherMeans) {
    const auto r = run_input(test_support::diode_1d(801, " coupled-current-poisson-residual = 1d-4\n", "0.1",
                                                    3, "1d0", "0.001d0"));
    EXPECT_EQ(r.status, 1) << test_support::ending(r.out, 20);
    EXPECT_EQ(test_support::step_currents_of(r.out).unconverged, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(contains(r.out, "\n Lower 'nonlinear-poisson-residual' in '$numeric-control'.\n"));
    EXPECT_FALSE(contains(r.out, " Warning current_poisson_coupled: The checks found ")) << "no other means";
}

namespace {

// The coupled Newton's calls of `attempt` (from each "Solving coupled
// current-Poisson equation with Newton method..." to the Poisson solve that
// follows it): whether each ended, with the means it finally took, at its
// residual bound, its last Newton message "residual < specified residual."
// or "Initial guess is root.".
std::vector<bool> coupled_calls_at_bound(const std::string& attempt) {
    const std::string start = "\n Solving coupled current-Poisson equation with Newton method...\n";
    const std::string poisson =
        "\n Solve Poisson (or Schroedinger-Poisson) equation for fixed Fermi levels.\n";
    std::vector<bool> at_bound;
    for (auto at = attempt.find(start); at != std::string::npos; at = attempt.find(start, at + 1)) {
        const auto end = attempt.find(poisson, at);
        const std::string call = attempt.substr(at, end == std::string::npos ? std::string::npos : end - at);
        std::string last;
        for (const auto& l : lines_of(call))
            if (l.rfind(" Message newton:", 0) == 0 || l.rfind(" Error newton:", 0) == 0 ||
                l.rfind(" Warning newton:", 0) == 0 || l.rfind(" Warning current_poisson_coupled:", 0) == 0)
                last = l;
        at_bound.push_back(last == " Message newton: residual < specified residual." ||
                           last == " Message newton: Initial guess is root.");
    }
    return at_bound;
}

} // namespace

// A means of the coupled Newton that a step took and after which the step
// stays listed did not mend it: the run gives it up again for the later
// steps, said once in the step, and the next step starts with the method
// the run started with, Newton-1 on the residual itself and BiCGSTAB on the
// products with the Jacobian. And the checks take another means only after
// a Newton solve of the step that did not end at its residual bound: every
// warning that the checks found the step not converged follows an attempt
// with such a solve. The 1D Si diode on 1001, 1501 and 2001 nodes at a row
// bound of 1d-6 in steps of 0.025 V: on 1001 nodes the
// 0.075 V step, whose Newton on the residual itself ended at its rounding
// floor, is solved again with the weighted rows, ends at the bound and stays
// listed (7.8e-3 off its twin at 1d-14); before, the run kept the weighted
// rows, and the next three steps ended at the bound 1.7e-2, 1.4e-3 and
// 1.1e-3 off and were listed, where the residual itself takes each within
// 5e-6 of its twin. Which of the three devices has such a step is the
// kernel's rounding (the 1001 nodes under Haswell, Sandybridge, SkylakeX,
// Cooperlake and the machine's own kernel, the 2001 nodes under Prescott,
// the 1501 nodes under SkylakeX, Cooperlake and the machine's own kernel):
// every such step gives its means up.
TEST_F(StepChecks, MeansOfAStepThatStaysListedAreGivenUpAndTakenOnlyAfterASolveOffItsBound) {
    int given_up = 0;
    for (const auto& [nodes, bound] :
         std::vector<std::pair<int, const char*>>{{1001, "1d-6"}, {1501, "1d-6"}, {2001, "1d-6"}}) {
        SCOPED_TRACE(std::to_string(nodes) + " nodes at " + bound);
        const auto r = run_input(test_support::diode_1d(
            nodes, std::string(" coupled-current-poisson-residual = ") + bound + "\n", "0.025", 8));
        const auto unconverged = test_support::step_currents_of(r.out).unconverged;
        EXPECT_EQ(r.status, unconverged.empty() ? 0 : 1) << test_support::ending(r.out, 20);
        const auto kept = test_support::kept_means_of(r.out, unconverged, 8);
        EXPECT_EQ(kept.faults, std::vector<std::string>{});
        given_up += kept.took;
        for (int step = 0; step <= 8; ++step) {
            SCOPED_TRACE(step);
            const std::string lines = step_lines(r.out, step);
            ASSERT_FALSE(lines.empty());
            // Each attempt that the checks end with another means has a
            // Newton solve that did not end at its bound.
            const std::string found = " Warning current_poisson_coupled: The checks found bias step " +
                                      std::to_string(step) + " not converged";
            std::size_t from = 0;
            for (auto at = lines.find(found); at != std::string::npos; at = lines.find(found, at + 1)) {
                const auto calls = coupled_calls_at_bound(lines.substr(from, at - from));
                EXPECT_TRUE(std::find(calls.begin(), calls.end(), false) != calls.end())
                    << "another means after an attempt whose Newton solves all ended at their bound";
                from = at;
            }
        }
    }
    EXPECT_GT(given_up, 0);
}

namespace {

// A graded 2D Si diode of 1 um (the 2D diode of the examples): acceptors of
// 5e19 cm^-3 on 0-400 nm and donors of 2e16 beyond (with `mirror` the two
// kinds exchanged), x cells shrinking toward the junction by 0.96 and growing
// beyond it by 1.0417 (`nodes` x nodes on each side), 150 nm wide with 5 y nodes,
// its first contact swept in 4 steps of 0.1 V, the coupled Newton of all
// three equations at a row bound of `bound`; with `dim` 1 the same x grid
// and doping in 1D (the pn diode of the 1D examples).
std::string graded_diode(int dim, bool mirror, const char* bound, int nodes = 99) {
    std::string s = example(dim == 2 ? "pn_junction_si_current_2d.in" : "pn_junction_si_current_1d.in");
    for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
             {"1000d0", "@J"}, {"2000d0", "1000d0"}, {"1990d0", "990d0"}, {"@J", "400d0"}})
        s = all_replaced(s, from, to);
    const char* first = mirror ? "1" : "2";
    const char* second = mirror ? "2" : "1";
    s = replaced(s, "doping-function-number = 1  impurity-number = 2  doping-concentration = 0.01d0",
                 std::string("doping-function-number = 1  impurity-number = ") + first +
                     "  doping-concentration = 50d0");
    s = replaced(s, "doping-function-number = 2  impurity-number = 1  doping-concentration = 0.01d0",
                 std::string("doping-function-number = 2  impurity-number = ") + second +
                     "  doping-concentration = 0.02d0");
    const std::string numeric = std::string(" coupled-current-poisson-residual = ") + bound + "\n";
    const std::string n = std::to_string(nodes);
    const std::string grid =
        " x-nodes        = 1 " + n + " " + n + " 1\n x-grid-factors = 1d0 0.96d0 1.0417d0 1d0\n";
    if (dim == 1) {
        s = replaced(s, " x-nodes        = 1 245 245 1\n x-grid-factors = 1d0 1d0 1d0 1d0\n", grid);
        s = replaced(s, "flow-scheme        = 0", "flow-scheme        = 4");
        s = replaced(s, " zero-potential       = yes\n", numeric + " nonlinear-poisson-residual = 1d-14\n");
        s = replaced(s, "Auger-recombination = yes", "Auger-recombination = no");
        return s + "$voltage-sweep\n sweep-number = 1  sweep-active = yes  poisson-cluster-number = 1"
                   "  step-size = 0.1d0\n number-of-steps = 4\n$end_voltage-sweep\n";
    }
    s = all_replaced(s, "0d0 100d0", "0d0 150d0");
    s = replaced(s, " x-nodes        = 1 99 99 1\n x-grid-factors = 1d0 1d0 1d0 1d0\n", grid);
    s = replaced(s, " current-poisson-method = block-iterative\n",
                 " current-poisson-method = couple-all-true\n" + numeric);
    s = replaced(s, " recombination         = yes\n", "");
    return replaced(s, "step-size = 0.1d0\n number-of-steps = 3", "step-size = 0.1d0\n number-of-steps = 4");
}

// The checks line of each bias step of `out` (its attempts that were solved
// again left out), by step.
std::vector<std::string> checks_lines(const std::string& out) {
    std::vector<std::string> lines;
    for (const auto& r : test_support::conservation_records(out))
        lines.push_back(r.checks);
    return lines;
}

} // namespace

namespace {

// The lines of a step's last attempt: those after the last warning that
// the run solves the step again from its start.
std::string last_attempt(const std::string& lines) {
    const std::string again = " and this step again from its start.\n";
    const auto at = lines.rfind(again);
    return at == std::string::npos ? lines : lines.substr(at + again.size());
}

} // namespace

// A coupled 2D step whose planes of faces stand off its contact current by
// more than 1e-3 of it is judged by a further solve of the step, the probe's
// Newton steps on its rows beyond their rounding floor: where they bring a
// plane a long way nearer (within 1e-3 of the current or to a tenth of its
// deviation) or every plane within its allowance, the step's bound was too
// loose and it is listed for the field it writes, taking no other means of
// the Newton, which would not change its bound; where they leave the planes
// as far off, the planes stand at the rounding of their faces (the majority
// holes of a p+n diode's p side, whose levels lie a few units in the last
// place apart), the step is not listed for them and its densities are named
// in the warning that says they are not its current. The graded p+n diode
// (acceptors 5e19, donors 2e16 cm^-3; 99 and 60 x nodes on either side) and
// its n+p mirror at row bounds of 1d-13 and 1d-15: which steps a kernel
// leaves with planes that a further solve resolves is its rounding, and each
// run is held to what it wrote. The mirror of 60 x nodes on either side at
// 1d-13 leaves the field of its 0.1 V step on the p side more than 1e-3 off
// the contact current (0.12 to 0.46 of it), where its run at 1d-15 writes it
// within 1e-3 and a further solve brings it there: the step is listed under
// every kernel. Before, the planes were judged by comparing the rows'
// largest move of a plane with the least excess of one plane over its
// allowance, a coin toss: that step passed with the densities warning under
// Haswell and SkylakeX (0.22 and 0.12 of the current off) and was listed
// under Prescott.
TEST_F(StepChecks, CoupledStepsAreJudgedByWhetherAFurtherSolveBringsTheirFieldNearer) {
    const std::string rounding =
        ", and brings no plane a long way nearer the contact current: the rounding of the faces";
    const std::string further = "; the further solve of the step takes the one nearest its allowance to ";
    const std::string nearer = ", and a further solve of the step brings it nearer the contact current.";
    const double width_cm = 150e-7;
    int at_rounding = 0, brought_nearer = 0;
    // The 0.1 V step of the mirror of 60 nodes at 1d-13 and 1d-15.
    struct first_step {
        double field;
        bool listed;
    };
    std::vector<first_step> mirror_60;
    for (const bool mirror : {false, true})
        for (int nodes : {99, 60})
            for (const char* bound : {"1d-13", "1d-15"}) {
                SCOPED_TRACE(std::string(mirror ? "n+p " : "p+n ") + std::to_string(nodes) + " nodes at " +
                             bound);
                const auto r = run_input(graded_diode(2, mirror, bound, nodes));
                const auto got = test_support::step_currents_of(r.out);
                EXPECT_EQ(r.status, got.unconverged.empty() ? 0 : 1);
                ASSERT_EQ(got.total.size(), 5u) << test_support::ending(r.out, 20);
                const auto checks = checks_lines(r.out);
                ASSERT_EQ(checks.size(), 5u);
                if (mirror && nodes == 60) {
                    // The farthest column of the 0.1 V step's field on the p
                    // side, 50 nm from the junction and 20 nm from the contact.
                    const double contact = got.total[1] / width_cm;
                    double farthest = 0.0;
                    for (const auto& c : written_columns(current_dir(), 1))
                        if (c.x > 450.0 && c.x < 980.0)
                            farthest = std::max(farthest, std::abs(c.mean / contact - 1.0));
                    mirror_60.push_back({farthest, listed(got.unconverged, 1)});
                }
                for (std::size_t step = 1; step <= 4; ++step) {
                    SCOPED_TRACE(step);
                    const std::string lines = last_attempt(step_lines(r.out, static_cast<int>(step)));
                    const bool judged = contains(checks[step], further);
                    if (contains(checks[step], rounding)) {
                        ++at_rounding;
                        EXPECT_TRUE(judged);
                        EXPECT_FALSE(contains(lines, nearer));
                        EXPECT_TRUE(
                            contains(lines, " Warning current_poisson: The current densities that bias "
                                            "step " +
                                                std::to_string(step) + " writes between x = "));
                    } else if (judged) {
                        ++brought_nearer;
                        EXPECT_TRUE(contains(lines, nearer));
                        EXPECT_TRUE(listed(got.unconverged, step));
                        // Its bound is too loose: no other means of the Newton.
                        EXPECT_FALSE(
                            contains(step_lines(r.out, static_cast<int>(step)),
                                     " Warning current_poisson_coupled: The checks found bias step " +
                                         std::to_string(step) + " not converged"));
                    } else {
                        EXPECT_FALSE(contains(lines, nearer));
                    }
                }
            }
    EXPECT_GT(at_rounding, 0) << "the diode's planes stand at the rounding of their faces";
    EXPECT_GT(brought_nearer, 0) << "a further solve brings the planes of a step nearer";
    ASSERT_EQ(mirror_60.size(), 2u);
    EXPECT_GT(mirror_60.front().field, 1e-3);
    EXPECT_TRUE(mirror_60.front().listed);
    EXPECT_LT(mirror_60.back().field, 1e-3);
}
