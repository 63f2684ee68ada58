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

} // namespace

// The example, the edit, the lines the output must hold in that order (the
// specified lines first), and whether they are on standard error (the
// stop's own text).
TEST_F(SolverMessages, StopsNameTheSolverSettingAndItsLine) {
    struct row {
        std::string example;
        std::vector<std::pair<std::string, std::string>> edits;
        std::vector<std::string> lines;
        bool on_error;
    };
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
         {" Error calculate_kp_eigenvalues (Jacobi-Davidson): 0 of 4 requested states found (el) in 19 "
          "passes.",
          " The next pass would need 25 states, more than the limit 24 (6 times num_ev = 4, at most N/3 and "
          "what the largest search space holds).",
          " The solver Jacobi-Davidson converged no state in any pass within its 3 iterations "
          "('schroedinger-kp-iterations' in $numeric-control): raise them, or choose another solver with "
          "'schroedinger-kp-ev-solv' in $numeric-control (LAPACK-ZHEEVX or FEASTd)."},
         false},
    };
    for (const row& c : rows) {
        std::string text = read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / c.example);
        for (const auto& [from, to] : c.edits)
            text = test_support::replaced(text, from, to);
        const auto r = run(text);
        EXPECT_EQ(r.status, 1) << c.example << "\n" << r.out;
        const std::string& where = c.on_error ? r.err : r.out;
        std::size_t at = 0;
        for (const std::string& l : c.lines) {
            const auto p = where.find(l + "\n", at);
            EXPECT_NE(p, std::string::npos) << c.example << ": " << l << "\n" << where;
            if (p != std::string::npos) at = p + l.size();
        }
    }
}
