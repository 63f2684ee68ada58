// Runs the built program on shipped examples with an eigensolver setting
// that the solve cannot take or that cannot finish it: each stop says what
// happened and names the input item to change. Before, the Jacobi-Davidson
// passes that converged no state blamed the states near E_separate, and the
// two stops for a solver that a path does not take named no input item.
#include "sq3_run_fixture.hpp"
#include "text_edit.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

class SolverMessages : public sq3_run_fixture {
  protected:
    SolverMessages() : sq3_run_fixture("e2e_solver_messages_") {}
};

// Each of the lines is a whole line of `where`, in their order.
void expect_in_order(const std::string& where, const std::vector<std::string>& lines,
                     const std::string& what) {
    std::size_t at = 0;
    for (const std::string& l : lines) {
        const auto p = where.find(l + "\n", at);
        EXPECT_NE(p, std::string::npos) << what << ": " << l << "\n" << where;
        if (p != std::string::npos) at = p + l.size();
    }
}

} // namespace

// The example, the edit, the lines the output must hold in that order (the
// specified lines first), and whether they are on standard error (the
// stop's own text). it_jam on the 8-band well stops on the electrons with
// its own text, then names the solver's line and the line of the model it
// does not solve (before, nothing followed the stop). Jacobi-Davidson's
// advice names LAPACK-ZHEEVX; on the well whose 8-band parameters admit
// spurious solutions (S not rescaled), where that solve stops too, a line
// after it names the solvers that find the states beside E_separate
// (before, the advice stood alone); with S rescaled the advice stands alone.
TEST_F(SolverMessages, StopsNameTheSolverSettingAndItsLine) {
    struct row {
        std::string example;
        std::vector<std::pair<std::string, std::string>> edits;
        std::vector<std::string> lines;
        bool on_error;
        std::vector<std::string> absent = {};
    };
    const std::string spurious =
        " The 8-band parameters of quantum cluster 1 admit spurious solutions in the gap";
    const std::vector<row> rows{
        {"qw_gaas_algaas_1d.in",
         {{" zero-potential       = yes\n",
           " zero-potential       = yes\n schroedinger-1band-ev-solv = arpack\n"}},
         {" Error sg_1D: SchroedingerEvSolvC ill-defined.", "              SchroedingerEvSolvC = arpack",
          " The eigensolver is 'schroedinger-1band-ev-solv' = arpack ($numeric-control, line 62 of run.in); "
          "this solve takes lapack, LAPACK-DSYEVX, LAPACK-ZHEEVX or FEASTd (a one-dimensional single-band "
          "equation without box-integration)."},
         false},
        {"qw_absorption_kp_1d.in",
         {{" schroedinger-kp-ev-solv   = LAPACK-ZHEEVX\n", " schroedinger-kp-ev-solv   = arpack\n"}},
         {"STOP Error calculate_kp_eigenvalues: SchroedingerEvSolvC ill-defined.",
          "The eigensolver is 'schroedinger-kp-ev-solv' = arpack ($numeric-control, line 68 of run.in); this "
          "solve takes lapack, laband, LAPACK-ZHEEVX, LAPACK-ZHBGVX or FEASTd (the k.p states of the "
          "optics)."},
         true},
        {"qw_gaas_algaas_kp_1d.in",
         {{" schroedinger-kp-ev-solv   = LAPACK-ZHEEVX\n", " schroedinger-kp-ev-solv   = Jacobi-Davidson\n"},
          {" schroedinger-kp-iterations = 1000\n", " schroedinger-kp-iterations = 3\n"}},
         {" Error calculate_kp_eigenvalues (Jacobi-Davidson): 0 of 4 requested states found (el) in 24 "
          "passes.",
          " The next pass would need 25 states, more than the limit 24 (6 times num_ev = 4, at most N/3 and "
          "what the largest search space holds).",
          " The solver Jacobi-Davidson converged no state in any pass within its 3 iterations "
          "('schroedinger-kp-iterations' in $numeric-control): raise them, or choose another solver with "
          "'schroedinger-kp-ev-solv' in $numeric-control (LAPACK-ZHEEVX or FEASTd)."},
         false,
         {spurious}},
        {"qw_gaas_algaas_kp_1d.in",
         {{" schroedinger-kp-ev-solv   = LAPACK-ZHEEVX\n", " schroedinger-kp-ev-solv   = Jacobi-Davidson\n"},
          {" schroedinger-kp-iterations = 1000\n", " schroedinger-kp-iterations = 3\n"},
          {" 8x8kp-params-rescale-S-to = one\n", ""}},
         {" Warning setup_kp_parameters: The 8-band k.p parameters of material GaAs (quantum cluster 1) "
          "admit "
          "spurious solutions:",
          " Error calculate_kp_eigenvalues (Jacobi-Davidson): 0 of 4 requested states found (el) in 24 "
          "passes.",
          " The solver Jacobi-Davidson converged no state in any pass within its 3 iterations "
          "('schroedinger-kp-iterations' in $numeric-control): raise them, or choose another solver with "
          "'schroedinger-kp-ev-solv' in $numeric-control (LAPACK-ZHEEVX or FEASTd).",
          spurious +
              " (see the warning of setup_kp_parameters): they upset the count of valence states from "
              "which LAPACK-ZHEEVX takes its index window, so that solve can stop on too few states as "
              "well; lapack, arpack and FEASTd find the states beside E_separate whatever their count."},
         false},
        // The solve the advice names stops on that input, as the line says.
        {"qw_gaas_algaas_kp_1d.in",
         {{" 8x8kp-params-rescale-S-to = one\n", ""}},
         {" Error calculate_kp_eigenvalues: Too many eigenvalues specified. charge = el",
          "  Very likely, there are spurious states in the band gap."},
         false},
        {"qw_gaas_algaas_kp_1d.in",
         {{" schroedinger-kp-ev-solv   = LAPACK-ZHEEVX\n", " schroedinger-kp-ev-solv   = it_jam\n"}},
         {" The eigensolver is 'schroedinger-kp-ev-solv' = it_jam ($numeric-control, line 70 of run.in); "
          "this "
          "solve takes arpack, Jacobi-Davidson or the LAPACK and FEASTd solvers of the dimension (the 8x8 "
          "k.p "
          "model; it_jam takes 4x4 and 6x6 k.p holes).",
          " The model of quantum cluster 1 for the electrons is named at:", " Line:           94",
          " Keyword:  $quantum-model-electrons", " Specifier: model-name"},
         false},
    };
    for (const row& c : rows) {
        std::string text = read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / c.example);
        for (const auto& [from, to] : c.edits)
            text = test_support::replaced(text, from, to);
        const auto r = run(text);
        EXPECT_EQ(r.status, 1) << c.example << "\n" << r.out;
        expect_in_order(c.on_error ? r.err : r.out, c.lines, c.example);
        for (const std::string& l : c.absent)
            EXPECT_FALSE(test_support::contains(r.out, l)) << c.example << ": " << l;
    }
}

namespace {

// The line number (from 1) of the first line of `text` that begins with
// `start`, 0 when there is none.
int line_of(const std::string& text, const std::string& start) {
    int line = 1;
    for (std::size_t at = 0; at < text.size(); ++line) {
        if (text.compare(at, start.size(), start) == 0) return line;
        const auto end = text.find('\n', at);
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return 0;
}

} // namespace

// Three stops of the 2D inputs, each after its own lines: the
// Jacobi-Davidson passes of an 8-band square wire that converge no state
// name the solvers a 2D input takes (the 1D ones they named before,
// LAPACK-ZHEEVX and FEASTd, the 2D reader refuses the first); it_jam
// without box integration (real wave functions) gets the line of the
// solver's setting and what that path takes; and ARPACK asked for one
// state and no more ("schroedinger-1band-more-ev" = 0) fails in its main run
// and names the more-ev setting and its line. Before, the last two named
// no input item. The line numbers are those of the edited input.
TEST_F(SolverMessages, StopsOfTheTwoDimensionalInputsNameTheirItemAndLine) {
    const auto example = [](const std::string& name) {
        return read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / name);
    };
    std::string wire = example("wire_gaas_algaas_kp6_2d.in");
    wire = test_support::replaced(
        wire, " schroedinger-kp-ev-solv   = lapack\n",
        " schroedinger-kp-ev-solv   = Jacobi-Davidson\n schroedinger-kp-iterations = 20\n");
    wire = test_support::replaced(wire, "model-name = effective-mass\n conduction-band-numbers        = 1\n",
                                  "model-name = 8x8kp\n conduction-band-numbers        = 1\n"
                                  " method-of-brillouin-zone-integration = 1D\n num-kp-parallel = 1\n");
    wire = test_support::replaced(wire, "model-name = 6x6kp", "model-name = 8x8kp");
    wire = test_support::replaced(wire,
                                  " conduction-band-numbers   = 1\n cb-min-ev                 = 1\n"
                                  " cb-max-ev                 = 2\n",
                                  "");
    std::string real = example("dot_gaas_algaas_arpack_2d.in");
    real = test_support::replaced(real, " schroedinger-masses-anisotropic = box\n", "");
    const std::string it_jam = test_support::replaced(real, "schroedinger-1band-ev-solv      = arpack",
                                                      "schroedinger-1band-ev-solv      = it_jam");
    std::string one = test_support::replaced(real, "schroedinger-1band-ev-solv      = arpack\n",
                                             "schroedinger-1band-ev-solv      = arpack\n"
                                             " schroedinger-1band-more-ev      = 0\n");
    one = test_support::replaced(one, "\n number-of-eigenvalues-per-band = 3\n",
                                 "\n number-of-eigenvalues-per-band = 1\n");
    struct row {
        std::string what, text;
        std::vector<std::string> lines;
        bool on_error;
    };
    const std::vector<row> rows{
        {"8-band wire, Jacobi-Davidson",
         wire,
         {" Error calculate_kp_eigenvalues (Jacobi-Davidson): 0 of 2 requested states found (el) in 25 "
          "passes.",
          " The solver Jacobi-Davidson converged no state in any pass within its 20 iterations "
          "('schroedinger-kp-iterations' in $numeric-control): raise them, or choose another solver with "
          "'schroedinger-kp-ev-solv' in $numeric-control (lapack or FEASTd)."},
         false},
        {"it_jam, real wave functions",
         it_jam,
         {"STOP Error calculate_sg_eigenvalues: SchroedingerEvSolvC ill-defined (2).",
          "The eigensolver is 'schroedinger-1band-ev-solv' = it_jam ($numeric-control, line " +
              std::to_string(line_of(it_jam, " schroedinger-1band-ev-solv")) +
              " of run.in); this solve takes arpack, Jacobi-Davidson or chearn (real wave functions: a "
              "single-band equation without box-integration, anisotropic masses, magnetic field or "
              "superlattice)."},
         true},
        {"ARPACK, one state and no more",
         one,
         {"  ARNOLDI:     0 eigenvalues out of     1 requested converged",
          "  ARNOLDI: Maximum number of iterations reached,",
          " The solve asked ARPACK for 1 states: the 1 wanted and 0 more of 'schroedinger-1band-more-ev' "
          "($numeric-control, line " +
              std::to_string(line_of(one, " schroedinger-1band-more-ev")) +
              " of run.in). A basis that small may not converge: raise 'schroedinger-1band-more-ev' or "
              "'schroedinger-1band-iterations' in $numeric-control."},
         false},
    };
    for (const row& c : rows) {
        const auto r = run(c.text);
        EXPECT_EQ(r.status, 1) << c.what << "\n" << r.out;
        expect_in_order(c.on_error ? r.err : r.out, c.lines, c.what);
        EXPECT_FALSE(contains(r.out + r.err, "LAPACK-ZHEEVX or FEASTd")) << c.what;
    }
}

// Stops that named nothing, each after its own lines, then the place of the
// input items behind it (the line numbers those of the edited input): the
// banded single-band matrix of box integration in two and three dimensions
// with the matrix set up in two passes ('discretize-only-once' = no), which
// the set-up stores directly in one dimension only (before, the 2D and 3D
// runs went on); a real dense driver on a superlattice, whose wave functions
// are complex; the one-dimensional box matrix, complex, with a real driver;
// and the Chebyshev filter's cutoff below the states asked for (electrons)
// and outside the spectrum (6-band holes). In one dimension the banded
// matrix in two passes gives the levels of one pass.
TEST_F(SolverMessages, StopsOfTheBandedMatrixTheRealDriverAndTheFilterNameTheirItems) {
    const auto example = [](const std::string& name) {
        return read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / name);
    };
    const std::string two_pass = "discretize-only-once = no\n";
    const std::string dot = test_support::replaced(example("dot_gaas_algaas_arpack_2d.in"),
                                                   " schroedinger-1band-ev-solv      = arpack\n",
                                                   " schroedinger-1band-ev-solv      = laband\n " + two_pass);
    const std::string cube = test_support::replaced(
        example("dot_exciton_3d.in"), " coulomb-matrix-element = yes\n calculate-exciton      = yes\n",
        " schroedinger-masses-anisotropic = box\n schroedinger-1band-ev-solv = laband\n " + two_pass);
    const std::string superlattice =
        test_support::replaced(example("superlattice_gaas_algaas_1d.in"), " zero-potential       = yes\n",
                               " zero-potential       = yes\n schroedinger-1band-ev-solv = LAPACK-DSYEVX\n");
    const std::string well = example("well_gaas_algaas_arpack_box_1d.in");
    const std::string box_dsyevx =
        test_support::replaced(well, " schroedinger-1band-ev-solv      = arpack\n",
                               " schroedinger-1band-ev-solv      = LAPACK-DSYEVX\n");
    const std::string filter = test_support::replaced(
        well, " schroedinger-1band-ev-solv      = arpack\n",
        " schroedinger-1band-ev-solv      = chearn\n schroedinger-chearn-el-cutoff   = 0.05d0\n");
    std::string holes = test_support::replaced(example("qw_gaas_algaas_kp6_1d.in"),
                                               " schroedinger-kp-ev-solv   = LAPACK-ZHEEVX\n",
                                               " schroedinger-kp-ev-solv   = chearn\n"
                                               " schroedinger-chearn-hl-cutoff = 1000d0\n");
    holes = test_support::replaced(holes, "num-kp-parallel                      = 25",
                                   "num-kp-parallel                      = 1");
    const auto at = [](const std::string& text, const std::string& start) {
        return "($numeric-control, line " + std::to_string(line_of(text, start)) + " of run.in)";
    };
    const std::string banded_lines =
        "; this solve takes its banded matrix in two and three dimensions only from 'discretize-only-once' = "
        "yes, the default.";
    struct row {
        std::string what, text;
        std::vector<std::string> err, out; // whole lines, in their order
    };
    const std::vector<row> rows{
        {"2D banded, two passes",
         dot,
         {"STOP Error write_elements: laband not implemented for 2D."},
         {" The eigensolver is 'schroedinger-1band-ev-solv' = laband " +
              at(dot, " schroedinger-1band-ev-solv") + banded_lines,
          " The matrix is set up in two passes by 'discretize-only-once' = no " +
              at(dot, " discretize-only-once") + "."}},
        {"3D banded, two passes",
         cube,
         {"STOP Error write_elements: laband not implemented for 2D."},
         {" The eigensolver is 'schroedinger-1band-ev-solv' = laband " +
              at(cube, " schroedinger-1band-ev-solv") + banded_lines,
          " The matrix is set up in two passes by 'discretize-only-once' = no " +
              at(cube, " discretize-only-once") + "."}},
        {"superlattice, LAPACK-DSYEVX",
         superlattice,
         {},
         {" Error GetEigenvectorsStandard: A real eigenvalue solver needs a real problem.",
          " SchroedingerEvSolvC = LAPACK-DSYEVX    (complex solver =  T )",
          " The eigensolver is 'schroedinger-1band-ev-solv' = LAPACK-DSYEVX " +
              at(superlattice, " schroedinger-1band-ev-solv") +
              "; this solve takes lapack, LAPACK-ZHEEVX or FEASTd (complex wave functions: the periodic "
              "cluster of a superlattice)."}},
        {"1D box, LAPACK-DSYEVX",
         box_dsyevx,
         {"STOP Error calculate_sg_eigenvalues: SchroedingerEvSolvC ill-defined (1).",
          "The eigensolver is 'schroedinger-1band-ev-solv' = LAPACK-DSYEVX " +
              at(box_dsyevx, " schroedinger-1band-ev-solv") +
              "; this solve takes arpack, Jacobi-Davidson, it_jam, chearn, laband and in one dimension "
              "lapack, "
              "LAPACK-ZHEEVX, LAPACK-ZHBGVX and FEASTd (complex wave functions: box-integration, anisotropic "
              "masses, magnetic field or superlattice)."},
         {" SchroedingerEvSolvC = LAPACK-DSYEVX"}},
        {"filter cutoff below the states",
         filter,
         {"STOP ch_arpack: Cutoff was too low !!"},
         {" The cutoff of the filter,  6.724821E-01 eV, is the band edge,  6.224821E-01 eV, plus "
          "'schroedinger-chearn-el-cutoff' " +
          at(filter, " schroedinger-chearn-el-cutoff") +
          ": the 3 states asked for must lie below it, and it within the bounds of the spectrum."}},
        {"filter cutoff outside the spectrum",
         holes,
         {},
         {" Error ch_arpack: Cutoff too low!  cutoff < ev_low",
          " The cutoff of the filter, -1.000729E+03 eV, is the band edge, -7.288759E-01 eV, minus "
          "'schroedinger-chearn-hl-cutoff' " +
              at(holes, " schroedinger-chearn-hl-cutoff") +
              ": the 6 states asked for must lie above it, and it within the bounds of the spectrum."}},
    };
    for (const row& c : rows) {
        const auto r = run(c.text);
        EXPECT_EQ(r.status, 1) << c.what << "\n" << r.out;
        expect_in_order(r.err, c.err, c.what);
        expect_in_order(r.out, c.out, c.what);
    }

    // One dimension: the banded matrix in two passes.
    std::string line = test_support::replaced(well, " schroedinger-1band-ev-solv      = arpack\n",
                                              " schroedinger-1band-ev-solv      = laband\n");
    const auto one = run(line);
    ASSERT_EQ(one.status, 0) << one.out;
    const auto two = run(test_support::replaced(line, " schroedinger-1band-ev-solv      = laband\n",
                                                " schroedinger-1band-ev-solv      = laband\n " + two_pass));
    ASSERT_EQ(two.status, 0) << two.out;
    const auto want = test_support::eigenvalue_listings(one.out),
               got = test_support::eigenvalue_listings(two.out);
    ASSERT_EQ(got.size(), want.size());
    ASSERT_FALSE(got.empty());
    for (std::size_t k = 0; k < got.back().size(); ++k)
        EXPECT_NEAR(got.back()[k], want.back()[k], 1e-12) << "state " << k + 1;
}
