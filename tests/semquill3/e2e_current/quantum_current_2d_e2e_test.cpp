// The 2D current-Poisson-Schroedinger iteration of flow scheme 9 through the
// built program, on the quantum GaAs channel of the examples: at zero bias
// it returns the equilibrium Schroedinger-Poisson solution of flow scheme 7
// and carries no current; under bias the current is conserved and the
// channel's resistance lies between the two bounds its own electron density
// gives; the order of the classical warm-up and the quantum phase, the
// convergence log and the iteration limits.
#include "sq3_run_fixture.hpp"

#include "text_edit.hpp"

#include <cmath>
#include <sstream>

namespace fs = std::filesystem;
using test_support::replaced;

namespace {

std::string channel() {
    return read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / "quantum_channel_gaas_current_2d.in");
}

std::string with_flow_scheme(const std::string& input, int scheme) {
    return replaced(input, " flow-scheme        = 9\n",
                    " flow-scheme        = " + std::to_string(scheme) + "\n");
}

std::string with_numeric(const std::string& input, const std::string& lines) {
    return replaced(input, " schroedinger-1band-ev-solv = arpack\n",
                    " schroedinger-1band-ev-solv = arpack\n" + lines);
}

// A field file of one value per line.
std::vector<double> values_of(const fs::path& file) {
    std::vector<double> v;
    for (const auto& l : lines_of(read_file(file)))
        v.push_back(std::stod(l));
    return v;
}

// Row `row` (1 = the first after the header) of a whitespace-separated table.
std::vector<double> table_row(const fs::path& file, std::size_t row) {
    const auto lines = lines_of(read_file(file));
    std::vector<double> v;
    if (row >= lines.size()) return v;
    std::istringstream in(lines[row]);
    for (double x; in >> x;)
        v.push_back(x);
    return v;
}

// The channel's grid: 61 nodes along x at 1 nm, 11 across at 1 nm; fields
// run x fastest. The contacts' nodes (x <= 2 nm, x >= 58 nm) are left out.
constexpr int nx = 61, ny = 11;
constexpr int first = 3, last = 57;

double weight(int j) {
    return j == 0 || j == ny - 1 ? 0.5 : 1.0;
}

// Lower bound of the resistance (in units of 1 / (q mu), per nm of depth):
// every cross-section an equipotential, the slices in series.
double slice_bound(const std::vector<double>& n) {
    double r = 0.0;
    for (int i = first; i < last; ++i) {
        double a = 0.0, b = 0.0;
        for (int j = 0; j < ny; ++j) {
            a += weight(j) * n[j * nx + i];
            b += weight(j) * n[j * nx + i + 1];
        }
        r += 1.0 / (0.5 * (a + b));
    }
    return r;
}

// Upper bound: every row of nodes a resistor of its own, the rows in parallel.
double row_bound(const std::vector<double>& n) {
    double g = 0.0;
    for (int j = 0; j < ny; ++j) {
        double r = 0.0;
        for (int i = first; i < last; ++i)
            r += 1.0 / (weight(j) * 0.5 * (n[j * nx + i] + n[j * nx + i + 1]));
        g += 1.0 / r;
    }
    return 1.0 / g;
}

// The end of a console text, for a failure message.
std::string end_of(const std::string& text) {
    return text.substr(text.size() > 3000 ? text.size() - 3000 : 0);
}

std::size_t count_of(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + what.size()))
        ++n;
    return n;
}

class QuantumCurrent2d : public sq3_run_fixture {
  protected:
    QuantumCurrent2d() : sq3_run_fixture("e2e_quantum_current_2d_") {}

    // Runs `input` with its own output folder `out`.
    test_support::run_result run_in(const std::string& input, const std::string& out) {
        return run(replaced(input, " output-directory           = output/",
                            " output-directory           = " + out + "/"));
    }
};

} // namespace

TEST_F(QuantumCurrent2d, ZeroBiasReturnsTheEquilibriumSchroedingerPoissonSolution) {
    const std::string steady = replaced(channel(), " number-of-steps = 1", " number-of-steps = 0");
    const auto r9 = run_in(steady, "fs9");
    ASSERT_EQ(r9.status, 0) << end_of(r9.out) << r9.err;
    const auto r7 = run_in(with_flow_scheme(steady, 7), "fs7");
    ASSERT_EQ(r7.status, 0) << end_of(r7.out) << r7.err;

    // The iteration ends where the driver's Schroedinger-Poisson solve with
    // the equilibrium levels started: the potential within the 1e-6 V of the
    // file's digits, the density within 1e-3 of the doping.
    const auto phi9 = values_of(dir / "fs9" / "band_structure" / "potential2D_ind000.dat");
    const auto phi7 = values_of(dir / "fs7" / "band_structure" / "potential2D_ind000.dat");
    const auto n9 = values_of(dir / "fs9" / "densities" / "density2Del_ind000.dat");
    const auto n7 = values_of(dir / "fs7" / "densities" / "density2Del_ind000.dat");
    ASSERT_EQ(phi9.size(), std::size_t(nx * ny));
    ASSERT_EQ(phi7.size(), phi9.size());
    ASSERT_EQ(n9.size(), phi9.size());
    ASSERT_EQ(n7.size(), phi9.size());
    for (std::size_t k = 0; k < phi9.size(); ++k) {
        ASSERT_NEAR(phi9[k], phi7[k], 2e-6) << k;
        ASSERT_NEAR(n9[k], n7[k], 1e-3) << k;
    }
    // The density is the quantum one: in units of 1e18 cm^-3 far below the
    // doping of 1 next to the hard walls, above it at the centre line.
    const int mid = 30;
    EXPECT_LT(n9[1 * nx + mid], 0.5);
    EXPECT_GT(n9[5 * nx + mid], 1.3);

    // No bias, no current.
    const auto iv = table_row(dir / "fs9" / "current" / "IV_characteristics2D.dat", 1);
    ASSERT_EQ(iv.size(), 8u);
    for (std::size_t c = 2; c < iv.size(); ++c)
        EXPECT_EQ(iv[c], 0.0) << c;

    // A classical warm-up of four passes, then the quantum phase.
    const std::string& out = r9.out;
    const auto warm = out.find("\n classL set to .TRUE. => classical calculation\n");
    const auto quantum = out.find("\n classL set to .FALSE. => quantum mechanical calculation\n");
    ASSERT_NE(warm, std::string::npos) << out;
    ASSERT_NE(quantum, std::string::npos);
    ASSERT_LT(warm, quantum);
    const std::string phase = out.substr(warm, quantum - warm);
    EXPECT_EQ(count_of(phase, "\n Loop i = "), 4u);
    std::size_t at = 0;
    for (int k = 1; k <= 4; ++k) {
        at = phase.find("\n Loop i =            " + std::to_string(k) + "\n", at);
        ASSERT_NE(at, std::string::npos) << k;
    }
    EXPECT_EQ(count_of(phase, "\n Solve Poisson equation for fixed Fermi levels (classical calculation).\n"),
              4u);
    EXPECT_TRUE(contains(phase,
                         "\n Warning current_poisson_sg2D: BuiltInPotentialV set to BuiltInPotential_clV.\n"
                         "                               Does this makes sense? Please check?\n"));
    EXPECT_TRUE(contains(phase, "\n Coupling of electrostatic potential & Fermi level electrons:\n"));
    // Converged in the first quantum iteration: no eigenstates after it.
    const std::string converged = " No. of 'current-poisson-iterations'   =       1\n";
    const auto c = out.find(converged, quantum);
    ASSERT_NE(c, std::string::npos);
    const auto next_solve =
        out.find("Solve Poisson (or Schroedinger-Poisson) equation for fixed Fermi levels.", c);
    ASSERT_NE(next_solve, std::string::npos);
    EXPECT_FALSE(contains(out.substr(c, next_solve - c), "Arnoldi"));

    // Header, the converged iteration, the two closing rows with its number.
    const auto log = lines_of(read_file(dir / "fs9" / "current" / "current-poisson-iterations2D_log000.dat"));
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0], " CurrentPoissonIterations  delta_phi  delta_EFn  delta_EFp");
    for (std::size_t l = 1; l < log.size(); ++l) {
        EXPECT_EQ(log[l].size(), 7u + 3 * 22) << log[l];
        EXPECT_EQ(log[l].substr(0, 7), "      1") << log[l];
    }
}

TEST_F(QuantumCurrent2d, BiasedChannelConservesCurrentWithinTheBoundsOfItsDensity) {
    const auto q = run_in(channel(), "fs9");
    ASSERT_EQ(q.status, 0) << end_of(q.out) << q.err;
    const auto cl = run_in(with_flow_scheme(channel(), 4), "fs4");
    ASSERT_EQ(cl.status, 0) << end_of(cl.out) << cl.err;

    const auto iq = table_row(dir / "fs9" / "current" / "IV_characteristics2D.dat", 2);
    const auto icl = table_row(dir / "fs4" / "current" / "IV_characteristics2D.dat", 2);
    ASSERT_EQ(iq.size(), 8u);
    ASSERT_EQ(icl.size(), 8u);
    EXPECT_DOUBLE_EQ(iq[0], 0.01);
    // The electron current entering at one contact leaves at the other.
    EXPECT_NEAR(iq[2] + iq[3], 0.0, 1e-5 * std::abs(iq[2]));
    ASSERT_GT(iq[2], 0.0);

    // Drift-diffusion with one constant mobility: the ratio of the currents
    // is the inverse ratio of the resistances, which the electron densities
    // bound from below (equipotential cross-sections) and from above
    // (independent rows). The classical channel is uniform, so both of its
    // bounds agree.
    const auto nq = values_of(dir / "fs9" / "densities" / "density2Del_ind001.dat");
    const auto ncl = values_of(dir / "fs4" / "densities" / "density2Del_ind001.dat");
    ASSERT_EQ(nq.size(), std::size_t(nx * ny));
    ASSERT_EQ(ncl.size(), nq.size());
    ASSERT_NEAR(slice_bound(ncl) / row_bound(ncl), 1.0, 1e-6);
    const double ratio = icl[2] / iq[2]; // R_quantum / R_classical
    EXPECT_GT(ratio, slice_bound(nq) / slice_bound(ncl));
    EXPECT_LT(ratio, row_bound(nq) / row_bound(ncl));
    // The confinement costs the channel more than 1 % of its current.
    EXPECT_GT(ratio, 1.01);

    // The quantum iterations of the biased step end below the tolerance of
    // 1e-10 on the potential's change; the closing rows carry their number.
    const auto log = lines_of(read_file(dir / "fs9" / "current" / "current-poisson-iterations2D_log001.dat"));
    ASSERT_GE(log.size(), 4u);
    const std::string n = log[log.size() - 3].substr(0, 7);
    EXPECT_EQ(log[log.size() - 2].substr(0, 7), n);
    EXPECT_EQ(log[log.size() - 1].substr(0, 7), n);
    EXPECT_LT(std::stod(log[log.size() - 3].substr(7, 22)), 1e-10);
}

TEST_F(QuantumCurrent2d, IterationLimits) {
    // No quantum iteration: warm-up, switch and closing solves still run,
    // and every log holds its header and two rows numbered 1. The biased
    // step ends on the levels of its closing current solve, five linear
    // iterations relaxed by 0.2, and is reported unconverged.
    const auto none = run_in(with_numeric(channel(), " current-poisson-iterations = 0\n"), "none");
    ASSERT_EQ(none.status, 1) << end_of(none.out) << none.err;
    EXPECT_TRUE(has_line(none.out, " Warning main: Those bias steps (sweep_step):           1"))
        << end_of(none.out);
    EXPECT_FALSE(contains(none.out, "No. of 'current-poisson-iterations'"));
    EXPECT_EQ(count_of(none.out, "\n classL set to .FALSE. => quantum mechanical calculation\n"), 2u);
    for (const char* step : {"000", "001"}) {
        const auto log = lines_of(read_file(
            dir / "none" / "current" / ("current-poisson-iterations2D_log" + std::string(step) + ".dat")));
        ASSERT_EQ(log.size(), 3u) << step;
        EXPECT_EQ(log[1].substr(0, 7), "      1") << step;
        EXPECT_EQ(log[2].substr(0, 7), "      1") << step;
    }

    // One iteration where the biased step needs two (its first changes the
    // potential by some 2e-11, above the tolerance asked for here): it warns,
    // computes the eigenstates once more, numbers its closing rows 2 and is
    // named at the end.
    const auto one = run_in(
        with_numeric(channel(), " current-poisson-iterations = 1\n current-poisson-residual = 1d-14\n"),
        "one");
    EXPECT_EQ(one.status, 1) << end_of(one.out) << one.err;
    const std::string warning = " WARNING current_poisson_sg2D ('coupled'): Maximum number of       1"
                                " Current-Poisson iterations reached. Not converged!!!\n";
    const auto w = one.out.find(warning);
    ASSERT_NE(w, std::string::npos) << end_of(one.out);
    EXPECT_EQ(count_of(one.out, warning), 1u);
    const auto closing =
        one.out.find("Solve Poisson (or Schroedinger-Poisson) equation for fixed Fermi levels.", w);
    ASSERT_NE(closing, std::string::npos);
    EXPECT_EQ(count_of(one.out.substr(w, closing - w), "Arnoldi (real/ARPACK) output: converged eigenvalues"),
              1u);
    EXPECT_TRUE(has_line(one.out, " Warning main: Those bias steps (sweep_step):           1"));
    const auto log = lines_of(read_file(dir / "one" / "current" / "current-poisson-iterations2D_log001.dat"));
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[1].substr(0, 7), "      1");
    EXPECT_EQ(log[2].substr(0, 7), "      2");
    EXPECT_EQ(log[3].substr(0, 7), "      2");
}

TEST_F(QuantumCurrent2d, BlockIterativeMethodNamesItsDriver) {
    const auto r = run_in(with_numeric(replaced(channel(), " current-poisson-method     = couple-all-true\n",
                                                " current-poisson-method     = block-iterative\n"),
                                       " current-poisson-iterations = 1\n"),
                          "block");
    EXPECT_EQ(r.status, 1) << end_of(r.out) << r.err;
    EXPECT_TRUE(contains(r.out, "\n Solving block-iterative Current-Poisson equation.\n"));
    EXPECT_FALSE(contains(r.out, "classL set to"));
    EXPECT_TRUE(has_line(r.out, " WARNING current_poisson_sg2D ('block-iterative'): Maximum number of       1"
                                " Current-Poisson iterations reached. Not converged!!!"))
        << end_of(r.out);
}

// Each Newton variant of the coupled steps solves on the residual itself
// where that converges: no line of weighted rows, no warning of a solve left,
// and the channel's current that Newton-1 gives, to 1e-4: each variant ends
// on its own test of the residual (Newton-2's current lies 1.3e-5 from
// Newton-1's, with the rows weighted or not).
TEST_F(QuantumCurrent2d, EveryNewtonVariantSolvesOnTheResidualItself) {
    const std::string weighted_line =
        " The residuals below are in units of the larger of this bound and each row's rounding floor.";
    const auto n1 = run_in(channel(), "newton1");
    ASSERT_EQ(n1.status, 0) << end_of(n1.out) << n1.err;
    const auto i1 = table_row(dir / "newton1" / "current" / "IV_characteristics2D.dat", 2);
    ASSERT_EQ(i1.size(), 8u);
    for (const char* method : {"Newton-2", "Newton-3"}) {
        const std::string out = std::string("m") + method;
        const auto r = run_in(with_numeric(channel(), std::string(" newton-method = ") + method + "\n"), out);
        ASSERT_EQ(r.status, 0) << method << end_of(r.out) << r.err;
        EXPECT_TRUE(contains(r.out, std::string("\n ") + method + " iteration ")) << method;
        EXPECT_FALSE(contains(r.out, weighted_line)) << method;
        EXPECT_FALSE(contains(r.out, "Warning current_poisson_coupled")) << method;
        const auto i = table_row(dir / out / "current" / "IV_characteristics2D.dat", 2);
        ASSERT_EQ(i.size(), 8u) << method;
        EXPECT_NEAR(i[2], i1[2], 1e-4 * std::abs(i1[2])) << method;
    }
}
