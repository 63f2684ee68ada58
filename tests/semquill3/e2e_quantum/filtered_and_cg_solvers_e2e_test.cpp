// Runs the built program with the block conjugate-gradient solver "it_jam"
// and the Chebyshev-filtered Arnoldi solver "chearn": on the 6x6 k.p hole
// states of the GaAs/Al(0.3)Ga(0.7)As well (1D, 10 nm) against the
// "LAPACK-ZHEEVX" values of the same input, on the 2D GaAs dot (6 x 6 nm,
// 0.5 nm cells, 625 points) against the banded LAPACK solve (box
// integration) or Jacobi-Davidson (real wave functions), and an it_jam
// solve cut off at one iteration, which the run names and exits 1 for.
#include "sq3_run_fixture.hpp"
#include "text_edit.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class FilteredAndCgSolvers : public sq3_run_fixture {
  protected:
    FilteredAndCgSolvers() : sq3_run_fixture("e2e_filtered_cg_") {}

    test_support::run_result run_well(const std::string& solver, const std::string& extra_line = "") {
        std::string text =
            read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / "qw_gaas_algaas_kp6_1d.in");
        text = test_support::replaced(text, " schroedinger-kp-ev-solv   = LAPACK-ZHEEVX\n",
                                      " schroedinger-kp-ev-solv   = " + solver + "\n" + extra_line);
        return run(text);
    }
    // The dot's runs, whose logs the solver tests of the dot read too.
    test_support::run_result run_dot(const std::string& solver, bool box = true) {
        std::string text =
            read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / "dot_gaas_algaas_arpack_2d.in");
        text = test_support::replaced(text, "schroedinger-1band-ev-solv      = arpack",
                                      "schroedinger-1band-ev-solv      = " + solver);
        if (!box) text = test_support::replaced(text, " schroedinger-masses-anisotropic = box\n", "");
        return run_shared(text);
    }
    // The values of the first listing under `header` whose first value has
    // the sign asked for (holes below zero energy in the well).
    static std::vector<double> listing(const std::string& out, const std::string& header, bool negative) {
        const auto lines = lines_of(out);
        for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
            if (lines[i] != header) continue;
            std::istringstream s(lines[i + 1]);
            std::vector<double> row;
            for (double v = 0; s >> v;)
                row.push_back(v);
            if (!row.empty() && (row.front() < 0) == negative) return row;
        }
        return {};
    }
    static void expect_near(const std::vector<double>& got, const std::vector<double>& want, double tol,
                            const std::string& what) {
        ASSERT_GE(got.size(), want.size()) << what;
        for (std::size_t k = 0; k < want.size(); ++k)
            EXPECT_NEAR(got[k], want[k], tol) << what << " state " << k + 1;
    }
};

// "LAPACK-ZHEEVX", 6x6 holes at k = 0: three Kramers pairs, 7.83, 21.94 and
// 31.08 meV below the valence band edge.
const std::vector<double> holes6{-0.80783269395127377, -0.80783269395127499, -0.82193957489611924,
                                 -0.82193957489611968, -0.83107956960816531, -0.83107956960816676};

TEST_F(FilteredAndCgSolvers, SixBandHolesOfTheWell) {
    struct row {
        std::string solver, line;
    };
    for (const row& c : {row{"it_jam", " Eigenvalue solver it_jam: "},
                         row{"chearn", " Chebychev-Arnoldi (complex/ARPACK) output:"}}) {
        const auto r = run_well(c.solver);
        EXPECT_EQ(r.status, 0) << c.solver << r.out << r.err;
        EXPECT_TRUE(has_line(r.out, c.line)) << c.solver;
        expect_near(listing(r.out, " Eigenvalues (dir):", true), holes6, 1e-5, c.solver);
    }
}

// One outer iteration cannot meet the it_jam convergence test: the run
// finishes its output, names the unconverged solves last and exits 1.
TEST_F(FilteredAndCgSolvers, UnconvergedItJamIsReported) {
    const auto r = run_well("it_jam", " schroedinger-kp-iterations = 1\n");
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_TRUE(contains(r.out, " Warning calculate_kp_eigenvalues: it_jam did not converge in ")) << r.out;
    const auto lines = lines_of(r.out);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_TRUE(contains(lines[lines.size() - 2],
                         " Warning main: Number of eigenvalue solves that did NOT converge = "))
        << lines[lines.size() - 2];
    EXPECT_EQ(lines.back(), " Warning main: The results of those steps are not converged.");
}

// The dot: three lowest electron states, the excited pair degenerate.
TEST_F(FilteredAndCgSolvers, DotStatesMatchTheReferenceSolves) {
    const std::string header = " Eigenvalues (dir dir):";
    const auto banded = run_dot("laband");
    ASSERT_EQ(banded.status, 0) << banded.out;
    auto reference = listing(banded.out, header, false);
    ASSERT_GE(reference.size(), 3u);
    reference.resize(3);
    struct row {
        std::string solver, line;
    };
    for (const row& c : {row{"it_jam", " it_jam solver output:"},
                         row{"chearn", " Chebychev-Arnoldi (complex/ARPACK) output:"}}) {
        const auto r = run_dot(c.solver);
        EXPECT_EQ(r.status, 0) << c.solver << r.out << r.err;
        EXPECT_TRUE(has_line(r.out, c.line)) << c.solver;
        expect_near(listing(r.out, header, false), reference, 1e-6, c.solver);
    }

    // Real wave functions: the real filtered solver against Jacobi-Davidson;
    // it_jam has no real branch.
    const auto jd = run_dot("Jacobi-Davidson", false);
    ASSERT_EQ(jd.status, 0) << jd.out;
    auto real_reference = listing(jd.out, header, false);
    ASSERT_GE(real_reference.size(), 3u);
    real_reference.resize(3);
    const auto rs = run_dot("chearn", false);
    EXPECT_EQ(rs.status, 0) << rs.out << rs.err;
    EXPECT_TRUE(has_line(rs.out, " Chebychev-Arnoldi (real/ARPACK) output:"));
    expect_near(listing(rs.out, header, false), real_reference, 1e-6, "chearn, real");
    const auto none = run_dot("it_jam", false);
    EXPECT_EQ(none.status, 1);
    EXPECT_TRUE(contains(none.err, "Error calculate_sg_eigenvalues: SchroedingerEvSolvC ill-defined (2)."))
        << none.err;
}

} // namespace
