// The current equations of 1D devices through the built program: the 2 um
// Si diode of the examples against the short-diode law and a
// Scharfetter-Gummel reference, the banded solve against the integration,
// a homogeneous resistor against Ohm's law, the 6.5 mm Si diode against the
// second program's diode, the fully coupled Newton of the diode, the
// iteration limit of the current-Poisson loop and the flow schemes that
// reach the current equations.
#include "sq3_run_fixture.hpp"

#include "column_rows.hpp"
#include "sanitizer.hpp"
#include "sq3_bar_diode.hpp"
#include "sq3_conservation_lines.hpp"
#include "sq3_si_diode_1d.hpp"
#include "text_edit.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;
using test_support::first_column;
using test_support::numeric_rows;
using test_support::replaced;

namespace {

constexpr double q = 1.602176634e-19, k_b = 1.380649e-23, eps0 = 8.8541878128e-12;
constexpr double v_t = k_b * 300.0 / q; // V

std::string example(const char* name) {
    return read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / name);
}

// The 2 um diode of the examples at flow scheme 4, block-iterative, constant
// mobility and SRH recombination, its p contact swept from 0 to 0.5 V in 20
// steps, writing the I-V files and the intrinsic density.
std::string diode_2um(const std::string& extra_numeric = "") {
    std::string s = example("pn_junction_si_current_1d.in");
    s = replaced(s, "flow-scheme        = 0", "flow-scheme        = 4");
    s = replaced(s, " zero-potential       = yes\n",
                 " current-poisson-method = block-iterative\n" + extra_numeric);
    s = replaced(s, "Auger-recombination = yes", "Auger-recombination = no");
    s = replaced(s, " mobility-out          = yes\n", " IV-curve-out          = yes\n");
    return s + "$voltage-sweep\n"
               " sweep-number = 1  sweep-active = yes  poisson-cluster-number = 1  step-size = 0.025d0\n"
               " number-of-steps = 20\n"
               "$end_voltage-sweep\n"
               "$output-densities\n"
               " destination-directory = densities/\n"
               " intrinsic-density     = yes\n"
               "$end_output-densities\n";
}

// Column `name` of an I-V file, one value per row; the header's entries in `header`.
std::vector<double> iv_column(const fs::path& file, const std::string& name, std::size_t* rows = nullptr) {
    const auto lines = lines_of(read_file(file));
    std::vector<double> values;
    if (lines.empty()) return values;
    std::istringstream h(lines[0]);
    std::vector<std::string> header;
    for (std::string w; h >> w;)
        header.push_back(w);
    const auto at = std::find(header.begin(), header.end(), name);
    EXPECT_NE(at, header.end()) << name << " in " << lines[0];
    if (at == header.end()) return values;
    const auto column = static_cast<std::size_t>(at - header.begin());
    for (const auto& row : numeric_rows(file))
        if (row.size() == header.size()) values.push_back(row[column]);
    if (rows) *rows = lines.size() - 1;
    return values;
}

// The intrinsic density (cm^-3) of the first address of step 0.
double intrinsic_density(const fs::path& file) {
    const auto rows = numeric_rows(file);
    return rows.empty() ? 0.0 : rows.front()[1];
}

// The values of every "conservation of current" line (A/cm^2), in step order.
std::vector<double> conservation(const std::string& out) {
    std::vector<double> v;
    const std::string key = "        conservation of current ";
    for (const auto& l : lines_of(out))
        if (l.rfind(key, 0) == 0) v.push_back(std::stod(l.substr(key.size(), 22)));
    return v;
}

// The short-diode law of the symmetric junction: neutral widths 0.990 um
// less half the depletion width, N = 1e16 cm^-3, constant mobilities
// 1400 and 450 cm^2/Vs, Si permittivity 11.7; A/cm^2.
double short_diode(double v, double ni) {
    const double n = 1e22, ni_m = ni * 1e6;
    const double eps = 11.7 * eps0;
    const double v_bi = v_t * std::log(n * n / (ni_m * ni_m));
    const double w = std::sqrt(4 * eps * (v_bi - v) / (q * n));
    const double wn = 0.990e-6 - w / 2;
    const double dn = 1400e-4 * v_t, dp = 450e-4 * v_t;
    return q * ni_m * ni_m * (dn / (n * wn) + dp / (n * wn)) * (std::exp(v / v_t) - 1) * 1e-4;
}

// The bar's I-V file: no current at 0 V, and within 1 % half of `at_0p1`
// at 0.05 V and `at_0p1` at 0.1 V (the file's unit times `scale`), leaving
// the first contact and entering the second.
void ohms_law(const fs::path& file, const std::string& unit, double scale, double at_0p1) {
    const auto total1 = iv_column(file, "CUR_TOTAL001" + unit);
    const auto total2 = iv_column(file, "CUR_TOTAL002" + unit);
    ASSERT_EQ(total1.size(), 3u);
    ASSERT_EQ(total2.size(), 3u);
    EXPECT_LT(std::abs(total1[0] * scale), 1e-12 * at_0p1);
    for (const auto& [step, want] : {std::pair{1u, 0.5 * at_0p1}, std::pair{2u, at_0p1}}) {
        EXPECT_NEAR(total1[step] * scale, want, 0.01 * want) << step;
        EXPECT_NEAR(total2[step] * scale, -want, 0.01 * want) << step;
    }
}

// The n-Si bar of the 3D example extruded 100 nm along y only, with the
// example's block iteration.
std::string bar_2d() {
    std::string s = example("resistor_si_current_3d.in");
    s = replaced(s, " dimension   = 3\n orientation = 1 1 1", " dimension   = 2\n orientation = 1 1 0");
    s = replaced(s, " simulation-dimension = 3", " simulation-dimension = 2");
    s = replaced(s, " z-coordinates = 0d0 100d0\n", "");
    s = replaced(s, " z-grid-lines   = 0d0 100d0\n z-nodes        = 1\n z-grid-factors = 1d0\n", "");
    for (int n = 0; n < 5; ++n) {
        s = replaced(s, "  z-coordinates = 0d0 100d0", "");
        s = replaced(s, "base-geometry = cuboid", "base-geometry = rectangle");
    }
    s = replaced(s, "0d0 5000d0 0d0 100d0 0d0 100d0", "0d0 5000d0 0d0 100d0");
    return replaced(s, "5000d0 10000d0 0d0 100d0 0d0 100d0", "5000d0 10000d0 0d0 100d0");
}

// The n-Si bar of the 3D example on 2 x (`inner` + 1) cells along x and
// 3 x 3 nodes across, with `method` and the default controls of 3D (the
// example's own lines removed) plus `extra`.
std::string long_bar(const std::string& method, int inner, const std::string& extra = "") {
    std::string s = example("resistor_si_current_3d.in");
    s = replaced(s, " x-nodes        = 1 9 9 1",
                 " x-nodes        = 1 " + std::to_string(inner) + " " + std::to_string(inner) + " 1");
    s = replaced(s, " y-nodes        = 1\n", " y-nodes        = 2\n");
    s = replaced(s, " z-nodes        = 1\n", " z-nodes        = 2\n");
    return replaced(s,
                    " current-poisson-method = block-iterative\n current-poisson-iterations = 30\n"
                    " current-poisson-residual = 1d-8\n current-problem-iterations = 20\n"
                    " current-problem-cg-iterations = 5000\n",
                    " current-poisson-method = " + method + "\n" + extra);
}

class CurrentEquations : public sq3_run_fixture {
  protected:
    CurrentEquations() : sq3_run_fixture("e2e_current_eq_") {}
    fs::path current_dir() const { return ran_in / "output" / "current"; }
    // The long bar with `method` at the default controls of 3D: exit 1, the
    // lines `lines` that name the controls to change; with the controls
    // that the 3D example sets (the bound of the current rows lowered to
    // 1e-20 A), exit 0 and Ohm's law.
    void long_bar_names_its_controls(const char* method, const std::vector<std::string>& lines) {
        const std::string raised =
            " current-poisson-iterations = 30\n current-poisson-residual = 1d-8\n"
            " coupled-current-poisson-residual = 1d-20\n"
            " current-problem-iterations = 20\n current-problem-cg-iterations = 5000\n";
        fs::remove_all(dir / "output");
        const auto d = run(long_bar(method, 99));
        EXPECT_EQ(d.status, 1);
        for (const auto& l : lines)
            EXPECT_TRUE(has_line(d.out, l)) << l;
        EXPECT_TRUE(has_line(d.out, " Warning main: The results of those steps are not converged."));
        fs::remove_all(dir / "output");
        const auto r = run(long_bar(method, 99, raised));
        ASSERT_EQ(r.status, 0) << test_support::ending(r.out, 20);
        EXPECT_FALSE(contains(r.out, "do not add up to zero"));
        ohms_law(current_dir() / "IV_characteristics3D.dat", "[A]", 1.0, 2.24754e-8);
    }
};

} // namespace

TEST_F(CurrentEquations, ShortSiDiodeFollowsTheDiodeLaw) {
    const auto r = run_shared(diode_2um());
    ASSERT_EQ(r.status, 0) << test_support::ending(r.out, 30) << r.err;
    std::size_t rows = 0;
    const auto total =
        iv_column(current_dir() / "IV_characteristics1D_new.dat", "CUR_TOTAL001[A/m^2]", &rows);
    const auto volts = iv_column(current_dir() / "IV_characteristics1D_new.dat", "VOLT_CL001[V]");
    ASSERT_EQ(rows, 21u);
    ASSERT_EQ(total.size(), 21u);
    const auto j = [&](int step) { return std::abs(total[static_cast<std::size_t>(step)]) * 1e-4; }; // A/cm^2
    const double ni = intrinsic_density(ran_in / "output" / "densities" / "intrinsic_density1D_ind000.dat");
    ASSERT_GT(ni, 1e9);

    // The short-diode law within 5 %, and a Scharfetter-Gummel solution on
    // 0.5 nm cells within 2 % (its figures, made with n_i = 3.4286e9 cm^-3,
    // scaled by the law's own change with n_i).
    const struct {
        int step;
        double sg;
    } refs[] = {{8, 2.558e-7}, {12, 1.196e-5}, {16, 5.582e-4}, {20, 2.596e-2}};
    for (const auto& ref : refs) {
        const double v = volts[static_cast<std::size_t>(ref.step)];
        const double law = short_diode(v, ni);
        EXPECT_NEAR(j(ref.step), law, 0.05 * law) << v << " V";
        const double sg = ref.sg * law / short_diode(v, 3.4286e9);
        EXPECT_NEAR(j(ref.step), sg, 0.02 * sg) << v << " V";
    }
    const double ideality = (0.1 / v_t) / std::log(j(20) / j(16));
    EXPECT_GE(ideality, 1.0);
    EXPECT_LE(ideality, 1.25);
    EXPECT_LE(j(0), 1e-12 * j(20));

    // The two files agree, and every step conserves its current.
    const auto main_total = iv_column(current_dir() / "IV_characteristics1D.dat", "CUR_TOTAL001[A/m^2]");
    ASSERT_EQ(main_total.size(), 21u);
    for (int s = 1; s <= 20; ++s)
        EXPECT_NEAR(std::abs(main_total[static_cast<std::size_t>(s)]) * 1e-4, j(s), 1e-3 * j(s)) << s;
    // The minority electrons at the forward-biased p contact as well: the box
    // face of the contact cell would make them up to 7 times too large.
    const auto el_new = iv_column(current_dir() / "IV_characteristics1D_new.dat", "CUR_EL001[A/m^2]");
    const auto el_main = iv_column(current_dir() / "IV_characteristics1D.dat", "CUR_EL001[A/m^2]");
    ASSERT_EQ(el_main.size(), 21u);
    EXPECT_NEAR(el_main[20], el_new[20], 1e-3 * std::abs(el_new[20]));
    EXPECT_GT(el_new[20], 0.5 * total[20]) << "most of the current is carried by the p side's electrons";
    const auto sums = conservation(r.out);
    ASSERT_EQ(sums.size(), 21u);
    for (int s = 1; s <= 20; ++s)
        EXPECT_LT(std::abs(sums[static_cast<std::size_t>(s)]), 1e-3 * j(s)) << s;

    EXPECT_TRUE(has_line(r.out, "  applied voltage                      =   500.000000000000E-03 V"));
    EXPECT_TRUE(contains(r.out, "\n No. of 'current-poisson-iterations'     =       1 (block-iterative)\n"));
    EXPECT_TRUE(has_line(r.out, " Output of I-V characteristics done."));
    // The p contact's total current of the last step, positive: out of the contact.
    const std::string key = " Contact no.  1 - total current ";
    double printed = 0.0;
    for (const auto& l : lines_of(r.out))
        if (l.rfind(key, 0) == 0) printed = std::stod(l.substr(key.size(), 22));
    EXPECT_NEAR(printed, j(20), 1e-5 * j(20));
}

// The Poisson solves of the current-Poisson loop test the largest residual
// of the box-integrated equations, which shrinks with the cells: the same
// diode, 0-0.6 V in two steps, on 0.5 nm cells at the default tolerance
// ends 6.2e-3 (0.3 V) and 5.6e-4 (0.6 V) from its converged currents. With
// a tolerance of 1e-14 in the input, the 0.5 nm cells carry the currents of
// the 2 nm cells to all six printed digits; the 2 nm cells at the default
// tolerance lie 4e-5 and 9e-5 from them.
TEST_F(CurrentEquations, PoissonToleranceOfTheInputDecidesOnEveryGrid) {
    const auto currents = [&](int nodes, const std::string& extra) {
        std::string s = diode_2um(extra);
        s = replaced(s, " x-nodes        = 1 245 245 1",
                     " x-nodes        = 1 " + std::to_string(nodes) + " " + std::to_string(nodes) + " 1");
        s = replaced(s, "step-size = 0.025d0\n number-of-steps = 20",
                     "step-size = 0.3d0\n number-of-steps = 2");
        fs::remove_all(dir / "output");
        const auto r = run(s);
        EXPECT_EQ(r.status, 0) << test_support::ending(r.out, 30);
        EXPECT_FALSE(contains(r.out, "did NOT converge")) << nodes;
        return iv_column(current_dir() / "IV_characteristics1D.dat", "CUR_TOTAL001[A/m^2]");
    };
    const std::string tight = " nonlinear-poisson-residual = 1d-14\n";
    const auto coarse = currents(495, "");
    const auto coarse_tight = currents(495, tight);
    const auto fine_tight = currents(1980, tight);
    ASSERT_EQ(coarse.size(), 3u);
    ASSERT_EQ(coarse_tight.size(), 3u);
    ASSERT_EQ(fine_tight.size(), 3u);
    for (std::size_t step : {1u, 2u}) {
        EXPECT_NEAR(fine_tight[step], coarse_tight[step], 2e-4 * std::abs(coarse_tight[step])) << step;
        EXPECT_NEAR(coarse[step], coarse_tight[step], 2e-4 * std::abs(coarse_tight[step])) << step;
    }
}

TEST_F(CurrentEquations, BandSolveAgreesWithTheIntegration) {
    const auto integrated = run_shared(diode_2um());
    ASSERT_EQ(integrated.status, 0);
    const auto by_integration = iv_column(current_dir() / "IV_characteristics1D.dat", "CUR_TOTAL001[A/m^2]");
    fs::remove_all(dir / "output");
    const auto banded = run(diode_2um(" current-problem = solve-for-fermi-LAPACK\n"));
    ASSERT_EQ(banded.status, 0) << banded.out;
    const auto by_band = iv_column(current_dir() / "IV_characteristics1D.dat", "CUR_TOTAL001[A/m^2]");
    ASSERT_EQ(by_band.size(), 21u);
    ASSERT_EQ(by_integration.size(), 21u);
    for (std::size_t s : {12u, 20u})
        EXPECT_NEAR(by_band[s], by_integration[s], 0.02 * std::abs(by_integration[s])) << s;
    EXPECT_FALSE(fs::exists(current_dir() / "IV_characteristics1D_new.dat"))
        << "the integrated-current file belongs to the integration";
}

// Each linear iteration of the current block relaxes the new levels by
// "current-block-relaxation-Fermi", 0.2 where the input gives none. The
// diode swept to 0.5 V in 0.1 V steps, without the keyword, is the run with
// 0.2d0 (to 1e-9), and carries the currents that the run with 0.2d0 had
// before the integration took its levels unrelaxed by default (to 1e-6 of
// the contact table's ten digits; unrelaxed they lay 3.9e-5 to 6.1e-5
// higher). Relaxed by 0.2 the change of the levels shrinks by 0.8 an
// iteration, and the inner loops end at their limit of 15 while the
// current-Poisson loop takes every step to its test: its currents lie
// within 2.2e-5 of those of the inner loops taken to their test (120
// iterations).
TEST_F(CurrentEquations, IntegratedLevelsTakeTheRelaxationOfTheSettings) {
    const auto in_steps = [](const std::string& extra) {
        std::string s = diode_2um(extra);
        s = replaced(s, "step-size = 0.025d0", "step-size = 0.1d0");
        return replaced(s, " number-of-steps = 20", " number-of-steps = 5");
    };
    const std::string limit = "Warning solve_current_problem: Maximum number of";
    // The total current of contact 1 of every step (A/cm^2).
    const auto currents = [&](const std::string& extra, bool limited) {
        const auto r = run(in_steps(extra));
        EXPECT_EQ(r.status, 0) << test_support::ending(r.out, 20);
        EXPECT_EQ(contains(r.out, limit), limited) << extra;
        return test_support::step_currents_of(r.out).total;
    };
    const auto plain = currents("", true);
    const auto given = currents(" current-block-relaxation-Fermi = 0.2d0\n", true);
    const auto settled =
        currents(" current-block-relaxation-Fermi = 0.2d0\n current-problem-iterations = 120\n", false);
    const double before[] = {48.959815918e-9, 2.336130037e-6, 109.155516406e-6, 5.084309690e-3,
                             235.527103051e-3};
    ASSERT_EQ(plain.size(), 6u);
    ASSERT_EQ(given.size(), 6u);
    ASSERT_EQ(settled.size(), 6u);
    for (std::size_t s = 1; s <= 5; ++s) {
        SCOPED_TRACE(0.1 * static_cast<double>(s));
        EXPECT_NEAR(plain[s], given[s], 1e-9 * std::abs(given[s]));
        EXPECT_NEAR(plain[s], before[s - 1], 1e-6 * before[s - 1]);
        EXPECT_NEAR(plain[s], settled[s], 5e-5 * std::abs(settled[s]));
    }
}

// The block iteration of 2D solves for the levels themselves, relaxed, its
// conjugate gradients preconditioned by the diagonal; a run takes another
// means only after a bias step that did not converge so, and says so once
// for each. Before the levels took their own variable by default, the
// diode of the examples carried, with "current-block-relaxation-Fermi =
// 0.2d0" (the levels themselves relaxed by 0.2, no mixing of iterates),
// 4.90106785567e-13 and 2.3515343693e-11 A/cm at 0.1 and 0.2 V, and without
// it, in the exponential variable, the currents of `exponential` below up
// to 0.5 V. Its linear systems solved to a residual of 1d-20 by the
// conjugate gradients, the diode carries those currents of the levels
// themselves at 0.1 and 0.2 V (to 1e-8) with no warning and no relaxation in
// its input. As shipped, at 0.1 V its conjugate gradients end at their
// tolerance with the plane beside the p contact 3.5e-2 off the contact
// current, where its allowance (1e-3 and the rounding of its faces) is
// 7.1e-3: the probe of the whole step finds the contact currents 1.9e-4
// from their solution, but the written current densities are those
// faces' currents, and the run solves the step again, and every later
// one, with the complete factor of the band, which leaves that plane
// 1.4e-3 off. At 0.3 V the relaxed levels stop 2.1e-3 off, where 1.03e-3
// is allowed, and the run solves the step again in the exponential
// variable of the levels. Its steps carry the currents of the levels
// themselves at 0.1 and 0.2 V and those of the exponential variable from
// 0.3 V on.
TEST_F(CurrentEquations, TwoDimensionalLevelsTakeTheirOwnVariableUntilAStepFails) {
    const double own[] = {490.106785567e-15, 23.515343693e-12}; // A/cm
    const double exponential[] = {490.199869080e-15, 23.517079199e-12, 1.103447609e-09, 51.486991599e-09,
                                  2.386593943e-06};
    const std::string diode = example("pn_junction_si_current_2d.in");
    {
        std::string s =
            replaced(diode, " current-poisson-method = block-iterative\n",
                     " current-poisson-method = block-iterative\n current-problem-cg-residual = 1d-20\n");
        const auto r = run(replaced(s, "number-of-steps = 3", "number-of-steps = 2"));
        ASSERT_EQ(r.status, 0) << test_support::ending(r.out, 20);
        // No warning of the checks but, where a plane beside the p contact
        // lies beyond 1e-3 of the current within the rounding of its
        // majority holes' faces (1.1e-3 at 0.1 V), the one that says so.
        for (const auto& l : lines_of(r.out))
            if (l.rfind(" Warning current_poisson:", 0) == 0) {
                EXPECT_EQ(
                    l.rfind(" Warning current_poisson: The current densities that bias step 1 writes ", 0),
                    0u)
                    << l;
            }
        EXPECT_FALSE(contains(r.out, " The bias step is not converged."));
        const auto total = test_support::step_currents_of(r.out).total;
        ASSERT_EQ(total.size(), 3u);
        for (std::size_t s = 1; s <= 2; ++s)
            EXPECT_NEAR(total[s], own[s - 1], 1e-8 * own[s - 1]) << s;
    }

    fs::remove_all(dir / "output");
    const auto r = run(replaced(diode, "number-of-steps = 3", "number-of-steps = 5"));
    ASSERT_EQ(r.status, 0) << test_support::ending(r.out, 20);
    const std::string preconditioner =
        " Warning current_poisson: Bias step 1 did not converge with the conjugate gradients of the current "
        "equations preconditioned by their diagonal; the run solves it again, and its later steps, with the "
        "complete factor of their band, its nodes reordered, as the preconditioner.";
    const std::string variable =
        " Warning current_poisson: Bias step 3 did not converge with the quasi-Fermi levels solved for "
        "themselves and relaxed by 'current-block-relaxation-Fermi'; the run solves it again, and its later "
        "steps, with the exponential variable of the levels, unrelaxed, the iterates mixed with the last "
        "two.";
    EXPECT_EQ(test_support::count_of(r.out, "did not converge with"), 2u) << test_support::ending(r.out, 20);
    EXPECT_EQ(test_support::count_of(r.out, preconditioner + "\n"), 1u);
    EXPECT_EQ(test_support::count_of(r.out, variable + "\n"), 1u);
    // Each after the failing check of the first attempt of its step, the
    // preconditioner's at 0.1 V, the variable's at 0.3 V.
    const std::string planes =
        " Warning current_poisson: The current through the planes between the contacts";
    std::size_t after = 0;
    for (const auto& [line, step] : {std::pair{&preconditioner, 1}, std::pair{&variable, 3}}) {
        SCOPED_TRACE(*line);
        const auto at = r.out.find(*line);
        ASSERT_NE(at, std::string::npos);
        const auto check = r.out.rfind(planes, at), sweep = r.out.rfind("Sweep step:", at);
        ASSERT_NE(check, std::string::npos);
        ASSERT_NE(sweep, std::string::npos);
        EXPECT_LT(sweep, check);
        EXPECT_LT(after, check) << "one failing check before each warning";
        EXPECT_EQ(std::stoi(r.out.substr(sweep + 11, 8)), step);
        EXPECT_LT(r.out.find(" The bias step is not converged.", check), at);
        after = at;
    }
    const auto total = test_support::step_currents_of(r.out);
    EXPECT_TRUE(total.unconverged.empty());
    ASSERT_EQ(total.total.size(), 6u);
    for (std::size_t s = 1; s <= 5; ++s) {
        SCOPED_TRACE(0.1 * static_cast<double>(s));
        const double want = s < 3 ? own[s - 1] : exponential[s - 1];
        EXPECT_NEAR(total.total[s], want, 1e-8 * want);
    }
}

// The complete factor of the band preconditions only a grid whose band,
// its nodes reordered, is narrow. The diode of the examples on 55 x 33
// nodes (32 cells across its 100 nm) has too wide a band: its 0.2 V step,
// which the relaxed levels leave 1.8e-3 off where 1.05e-3 is allowed (a
// plane whose rounding exceeds 1e-3 of the current among them), is solved
// again in the exponential variable of the levels at once, and no other
// means is said.
TEST_F(CurrentEquations, TwoDimensionalGridOfAWideBandKeepsTheDiagonalPreconditioner) {
    std::string s = example("pn_junction_si_current_2d.in");
    s = replaced(s, " x-nodes        = 1 99 99 1", " x-nodes        = 1 24 24 1");
    s = replaced(s, " y-nodes        = 3\n", " y-nodes        = 31\n");
    const auto r = run(s);
    ASSERT_EQ(r.status, 0) << test_support::ending(r.out, 20);
    EXPECT_EQ(test_support::count_of(r.out, "did not converge with"), 1u) << test_support::ending(r.out, 20);
    EXPECT_TRUE(contains(r.out, " Warning current_poisson: Bias step 2 did not converge with the quasi-Fermi "
                                "levels solved for themselves"));
    EXPECT_TRUE(test_support::step_currents_of(r.out).unconverged.empty());
}

// The conjugate gradients of 3D take the diagonal preconditioner too. The
// bar of the examples converges with it at every step, and says nothing of
// another means. Lit uniformly, its 0 V step ends with the planes between
// the contacts 6.8e-4 of the largest carrier current off the contact
// current where 1e-4 is allowed; a 3D run writes no current density, and
// its contact currents, which cancel to 9e-5 of the carriers' current
// (zero by symmetry), lie within the 1e-4 that the probe of its whole step
// allows: the step is not listed, and the run keeps the diagonal (when the
// planes judged 3D steps, it solved the step again, and the next, with the
// complete factor of the band, whose currents cancel to 1e-6). Where the
// probe finds them beyond it, the planes' failure takes the band factor.
TEST_F(CurrentEquations, ThreeDimensionalBlockIterationPreconditionsByTheDiagonalFirst) {
    const std::string bar = example("resistor_si_current_3d.in");
    const auto dark = run(bar);
    ASSERT_EQ(dark.status, 0) << test_support::ending(dark.out, 20);
    EXPECT_FALSE(contains(dark.out, "did not converge with"));
    EXPECT_FALSE(contains(dark.out, " The bias step is not converged."));
    ohms_law(current_dir() / "IV_characteristics3D.dat", "[A]", 1.0, 2.24754e-8);

    fs::remove_all(dir / "output");
    test_support::write_file(dir / "generation.dat",
                             "0 0 0 10\n10000 0 0 10\n0 100 0 10\n10000 100 0 10\n"
                             "0 0 100 10\n10000 0 100 10\n0 100 100 10\n10000 100 100 10\n");
    const auto lit = run(bar + "$import-data-on-material-grid\n source-directory = ./\n"
                               " import-generation = yes filename-generation = generation.dat\n"
                               "$end_import-data-on-material-grid\n");
    ASSERT_EQ(lit.status, 0) << test_support::ending(lit.out, 20);
    // Either ending is honest (under Prescott the first attempt's carriers
    // cancel to 3e-4 of their current, which its probe finds beyond the
    // 1e-4, and its planes fail too): no other means, or the band factor
    // once, for bias step 0, the step then converged.
    const std::string switched =
        " Warning current_poisson: Bias step 0 did not converge with the conjugate gradients of the current "
        "equations preconditioned by their diagonal; the run solves it again, and its later steps, with the "
        "complete factor of their band, its nodes reordered, as the preconditioner.\n";
    const auto means = test_support::count_of(lit.out, "did not converge with");
    EXPECT_LE(means, 1u) << test_support::ending(lit.out, 20);
    EXPECT_EQ(test_support::count_of(lit.out, switched), means);
    const auto currents = test_support::step_currents_of(lit.out);
    EXPECT_TRUE(currents.unconverged.empty());
    // Contact 1's electrons at 0 V, and the total they cancel to.
    double el = 0.0;
    for (const auto& l : lines_of(lit.out))
        if (el == 0.0 && l.rfind(" Contact no.  1 -    el current ", 0) == 0)
            el = std::stod(l.substr(32, 22));
    ASSERT_FALSE(currents.total.empty());
    EXPECT_GT(std::abs(el), 0.0);
    EXPECT_LT(std::abs(currents.total[0]), 1e-3 * std::abs(el));
}

// The diode on 1001 nodes, 0-0.7 V in steps of 0.1 V, by the fully coupled
// Newton. At the first bias step every quasi-Fermi level starts at 0: the
// row weights taken from the rounding floors there made the weighted noise
// of the majority carriers' rows decide the line search, which stalled
// ("Spurious convergence") at 0.1 V. The coupled run ends without the stall
// and carries the block iteration's currents within 3e-3: the two
// discretisations differ by up to 2.5e-3 on this grid.
// The diode on 1001 nodes, 0-0.7 V in steps of 0.1 V, by the current-Poisson `method`.
std::string diode_1001(const std::string& method) {
    std::string s = diode_2um();
    s = replaced(s, " x-nodes        = 1 245 245 1", " x-nodes        = 1 497 497 1");
    s = replaced(s, " current-poisson-method = block-iterative", " current-poisson-method = " + method);
    s = replaced(s, "step-size = 0.025d0", "step-size = 0.1d0");
    return replaced(s, " number-of-steps = 20", " number-of-steps = 7");
}

// The coupled Newton of the 1001-node diode from 0 to 0.7 V in steps of
// 0.1 V, each bias step started from the solution of the one before: no
// step ends on a spurious convergence, and the currents are those of the
// banded block iteration within 3e-3 and those of the band LU of the
// gathered Jacobian that the program took before (its results, A/m^2, at
// 0.1-0.7 V, from a start extrapolated from the last two bias steps)
// within 2e-4.
TEST_F(CurrentEquations, CoupledNewtonOfTheDiodeConvergesWithoutStall) {
    const auto with = diode_1001;
    // The block iteration's Poisson solves run to a residual far below the
    // default, which would leave its currents up to 1.3e-3 low.
    const auto block = run(with("block-iterative\n nonlinear-poisson-residual = 1d-14"));
    ASSERT_EQ(block.status, 0) << test_support::ending(block.out, 20);
    const auto reference = iv_column(current_dir() / "IV_characteristics1D.dat", "CUR_TOTAL001[A/m^2]");
    fs::remove_all(dir / "output");
    const auto coupled = run(with("couple-all-true"));
    ASSERT_EQ(coupled.status, 0) << test_support::ending(coupled.out, 20);
    EXPECT_FALSE(contains(coupled.out, "Spurious convergence"));
    const auto total = iv_column(current_dir() / "IV_characteristics1D.dat", "CUR_TOTAL001[A/m^2]");
    const std::vector<double> before{0.489640e-3, 0.233779e-1, 0.109355e+1, 0.509610e+2,
                                     0.236094e+4, 0.105436e+6, 0.269025e+7};
    ASSERT_EQ(reference.size(), 8u);
    ASSERT_EQ(total.size(), 8u);
    for (std::size_t s = 1; s <= 7; ++s) {
        EXPECT_NEAR(total[s], reference[s], 3e-3 * std::abs(reference[s]))
            << 0.1 * static_cast<double>(s) << " V";
        EXPECT_NEAR(total[s], before[s - 1], 2e-4 * std::abs(before[s - 1]))
            << 0.1 * static_cast<double>(s) << " V";
    }
}

TEST_F(CurrentEquations, HomogeneousResistorFollowsOhmsLaw) {
    // n-Si of 10 um with donors of 1e16 cm^-3, ohmic contacts on the first
    // and the last 10 nm: between them L = 9.98 um.
    std::string s = diode_2um();
    s = replaced(s, " x-coordinates = 0d0 2000d0", " x-coordinates = 0d0 10000d0");
    s = replaced(s, "x-coordinates =    0d0 1000d0", "x-coordinates =    0d0 5000d0");
    s = replaced(s, "x-coordinates = 1000d0 2000d0", "x-coordinates = 5000d0 10000d0");
    s = replaced(s, "x-coordinates = 1990d0 2000d0", "x-coordinates = 9990d0 10000d0");
    s = replaced(s, " x-grid-lines   = 0d0 10d0 1000d0 1990d0 2000d0\n x-nodes        = 1 245 245 1\n",
                 " x-grid-lines   = 0d0 10d0 5000d0 9990d0 10000d0\n x-nodes        = 1 249 249 1\n");
    s = replaced(s, "impurity-number = 2  doping-concentration = 0.01d0  only-region = 0d0 1000d0",
                 "impurity-number = 1  doping-concentration = 0.01d0  only-region = 0d0 5000d0");
    s = replaced(s, "only-region = 1000d0 2000d0", "only-region = 5000d0 10000d0");
    s = replaced(s, " x-coordinates = 0d0 2000d0\n$end_current-regions",
                 " x-coordinates = 0d0 10000d0\n$end_current-regions");
    s = replaced(s, "step-size = 0.025d0\n number-of-steps = 20", "step-size = 0.05d0\n number-of-steps = 2");
    const auto r = run(s);
    ASSERT_EQ(r.status, 0) << test_support::ending(r.out, 20);
    const auto total = iv_column(current_dir() / "IV_characteristics1D.dat", "CUR_TOTAL001[A/m^2]");
    ASSERT_EQ(total.size(), 3u);
    EXPECT_LT(std::abs(total[0]) * 1e-4, 1e-12);
    // q N_D mu_n V / L.
    for (const auto& [step, want] : {std::pair{1, 112.377}, std::pair{2, 224.754}})
        EXPECT_NEAR(std::abs(total[static_cast<std::size_t>(step)]) * 1e-4, want, 0.01 * want) << step;
}

TEST_F(CurrentEquations, IterationLimitIsReportedAndEndsTheRun) {
    std::string s = diode_2um(" current-poisson-iterations = 1\n");
    s = replaced(s, " number-of-steps = 20", " number-of-steps = 2");
    const auto r = run(s);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(
        r.out, "\n " + std::string(90, '*') +
                   "\n"
                   " WARNING current_poisson ('block-iterative'): Maximum number of       1 Current-Poisson "
                   "iterations reached. Not converged!!!\n"
                   " Increase 'current-poisson-iterations' or 'current-poisson-residual' in "
                   "'$numeric-control'.\n"))
        << r.out;
    // The run goes on to its end and names the unconverged steps there.
    EXPECT_TRUE(has_line(r.out, " Thank you for using semquill3!"));
    const auto last = tail(r.out, 3);
    ASSERT_EQ(last.size(), 3u) << test_support::ending(r.out);
    EXPECT_EQ(last[0], " Warning main: Number of bias steps whose current-Poisson iteration did NOT converge "
                       "=            3");
    EXPECT_EQ(last[1], " Warning main: Those bias steps (sweep_step):           0           1           2");
    EXPECT_EQ(last[2], " Warning main: The results of those steps are not converged.");
}

TEST_F(CurrentEquations, FlowSchemesReachTheCurrentEquations) {
    const struct {
        const char* scheme;
        const char* line;
        bool contact_currents;
    } cases[] = {
        {"1", " main: Solve Poisson and current equations self-consistently.", true},
        {"4", " main: Finished: Calculate current classically (current_poisson).", true},
        {"8", " main: Solves current problem for fixed potential, results are new quasi-Fermi levels.",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("flow-scheme ") + c.scheme);
        fs::remove_all(dir / "output");
        std::string s =
            replaced(diode_2um(), "flow-scheme        = 4", std::string("flow-scheme        = ") + c.scheme);
        s = replaced(s, " number-of-steps = 20", " number-of-steps = 4");
        const auto r = run(s);
        ASSERT_EQ(r.status, 0) << test_support::ending(r.out, 20);
        EXPECT_TRUE(has_line(r.out, c.line));
        EXPECT_EQ(contains(r.out, "conservation of current"), c.contact_currents);
        // The integrated current of the last step, 0.1 V forward.
        const auto total = iv_column(current_dir() / "IV_characteristics1D_new.dat", "CUR_TOTAL001[A/m^2]");
        ASSERT_EQ(total.size(), 5u);
        EXPECT_GT(total[4], 0.0);
    }
}

#ifdef SEMQUILL_EXE
TEST_F(CurrentEquations, LongSiDiodeAgreesWithTheSecondProgram) {
    // The 6.5 mm Si diode of both programs' examples: J(0.5 V) / n_i^2 from
    // each program's own intrinsic density within 2 %.
    const auto r = run_file((fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / "si_diode_1d.in").string());
    ASSERT_EQ(r.status, 0) << test_support::ending(r.out, 10);
    const auto total = iv_column(current_dir() / "IV_characteristics1D_new.dat", "CUR_TOTAL001[A/m^2]");
    ASSERT_EQ(total.size(), 21u);
    const double ni3 = intrinsic_density(dir / "output" / "densities" / "intrinsic_density1D_ind000.dat");
    const double j3 = std::abs(total[20]) * 1e-4;

    test_support::run_options o;
    o.cwd = dir;
    o.env["SEMQUILL"] = SEMQUILL_DATA_DIR "/semquill";
    // A copy in the test's directory, so that its output lands there.
    test_support::write_file(dir / "diode.in",
                             read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill" / "diode.in"));
    const auto second = run_program(SEMQUILL_EXE, {"diode.in"}, o);
    ASSERT_EQ(second.status, 0) << second.out;
    const auto iv = numeric_rows(dir / "output" / "diode" / "iv_characteristics.dat");
    ASSERT_EQ(iv.size(), 21u);
    ASSERT_EQ(iv[20][0], 0.5);
    const double j = std::abs(iv[20][2]); // A/cm^2
    const double ni = numeric_rows(dir / "output" / "diode" / "density_intrinsic.dat").front()[1];
    const double ratio = (j3 / (ni3 * ni3)) / (j / (ni * ni));
    EXPECT_NEAR(ratio, 1.0, 0.02) << j3 << " at " << ni3 << " against " << j << " at " << ni;
    // The long-diode law J_S (exp(V / V_T) - 1), L = sqrt(D tau) with the SRH
    // lifetime 3.95e-4 s / (1 + N / 7.1e15 cm^-3) of the database.
    const double tau = 3.95e-4 / (1 + 1e16 / 7.1e15);
    const double dn = 1400 * v_t, dp = 450 * v_t; // cm^2/s
    const double js = q * ni3 * ni3 * (dn / (1e16 * std::sqrt(dn * tau)) + dp / (1e16 * std::sqrt(dp * tau)));
    EXPECT_NEAR(j3, js * (std::exp(0.5 / v_t) - 1), 0.05 * j3);
}
#endif

// The 2 um diode extruded 100 nm along y: the box-integrated 2D current
// equations, solved by conjugate gradients, carry the current density of
// the 1D box equations (the banded solve of the block iteration) times the
// width at every bias, on the same x grid; the per-step current and
// recombination fields. The written fields of either carrier, averaged
// over the rows of each column of cells, carry the 1D current densities
// of that cell within 1.5e-2 of its total (twice the largest allowance the
// planes of these steps print, 7.1e-3 at 0.1 V, most of it the rounding of
// the majority holes' faces beside the p contact; measured 3.4e-3 at
// most). Before, the 0.1 V step, whose planes do not resolve the current
// (their rounding beyond 1e-3 of it), was held to no plane and ended with
// the diagonal preconditioner at exit 0: its contact currents lay 1.9e-4
// from the solution, but its hole field in the cells beside the p contact
// 13 % (3.3e-2 of the total) above the twin's.
TEST_F(CurrentEquations, ExtrudedDiodeCarriesTheOneDimensionalCurrent) {
    const auto r2 = run_shared(example("pn_junction_si_current_2d.in"));
    ASSERT_EQ(r2.status, 0) << test_support::ending(r2.out, 20);
    // The x components of every biased step, per carrier: the mean over the
    // rows inside the device of each column, by the column's x (nm).
    const auto column_means = [&](const char* carrier, int step) {
        const std::string name = std::string("current_") + carrier + "2D_x_ind00" + std::to_string(step);
        const auto values = first_column(current_dir() / (name + ".dat"));
        const auto coords = first_column(current_dir() / (name + ".coord"));
        std::vector<std::pair<double, double>> means;
        const std::size_t nx = coords.size() >= 6 ? coords.size() - 6 : 0;
        EXPECT_EQ(coords.size(), nx + 6) << "x coordinates, then the six along y: " << name;
        EXPECT_EQ(values.size(), 6 * nx) << name;
        if (values.size() != 6 * nx) return means;
        for (std::size_t i = 0; i < nx; ++i) {
            double sum = 0.0;
            int rows = 0;
            for (std::size_t j = 0; j < 6; ++j)
                if (coords[nx + j] > 0.0 && coords[nx + j] < 100.0) {
                    sum += values[j * nx + i];
                    ++rows;
                }
            means.emplace_back(coords[i], sum / rows);
        }
        return means;
    };
    std::vector<std::pair<double, double>> fields2[2][3];
    for (int s = 1; s <= 3; ++s)
        for (int c = 0; c < 2; ++c)
            fields2[c][s - 1] = column_means(c == 0 ? "el" : "hl", s);
    const auto el2 = iv_column(current_dir() / "IV_characteristics2D.dat", "CUR_EL001[A/m]");
    const auto total2 = iv_column(current_dir() / "IV_characteristics2D.dat", "CUR_TOTAL001[A/m]");
    const auto out_total2 = iv_column(current_dir() / "IV_characteristics2D.dat", "CUR_TOTAL002[A/m]");
    const auto hl2 = iv_column(current_dir() / "IV_characteristics2D.dat", "CUR_HL001[A/m]");
    const auto el2_out = iv_column(current_dir() / "IV_characteristics2D.dat", "CUR_EL002[A/m]");
    // Every step writes the current components and the seven rate fields;
    // the electrons' x component is the contact current per width, in
    // A/cm^2, in every cell between the contacts, those next to a contact
    // included (taken from the solved fields, not from the contact-pinned
    // ones of the output step).
    for (const char* name :
         {"current_el2D_x_ind003", "current_el2D_y_ind003", "current_hl2D_x_ind003", "current_hl2D_y_ind003",
          "recombination2D_ind003_el", "recombination2D_ind003_hl", "recombination2D_ind003_SRH",
          "recombination2D_ind003_Auger", "recombination2D_ind003_direct", "recombination2D_ind003_total",
          "generation2D_ind003"})
        for (const char* ext : {".fld", ".dat", ".coord"})
            EXPECT_TRUE(fs::exists(current_dir() / (std::string(name) + ext))) << name << ext;
    EXPECT_FALSE(fs::exists(current_dir() / "current_el2D_x_ind003.v"));
    ASSERT_EQ(el2.size(), 4u);
    const double j = el2[3] / 100e-9 * 1e-4; // A/cm^2
    const auto values = numeric_rows(current_dir() / "current_el2D_x_ind003.dat");
    int zero = 0;
    for (const auto& v : values) {
        if (v[0] == 0.0)
            ++zero;
        else
            EXPECT_NEAR(v[0], j, 0.01 * j);
    }
    EXPECT_EQ(zero, 36) << "the contacts' cells and their border copies";
    fs::remove_all(dir / "output");
    std::string one = diode_2um(" current-problem = solve-for-fermi-LAPACK\n");
    one = replaced(one, " x-nodes        = 1 245 245 1", " x-nodes        = 1 99 99 1");
    one = replaced(one, "step-size = 0.025d0\n number-of-steps = 20",
                   "step-size = 0.1d0\n number-of-steps = 3");
    one = replaced(one, " IV-curve-out          = yes\n", " IV-curve-out          = yes\n current = yes\n");
    const auto r1 = run(one);
    ASSERT_EQ(r1.status, 0) << test_support::ending(r1.out, 20);
    for (int s = 1; s <= 3; ++s) {
        SCOPED_TRACE(0.1 * s);
        std::vector<std::vector<double>> twin[2];
        for (int c = 0; c < 2; ++c)
            twin[c] = numeric_rows(current_dir() / (std::string("current_") + (c == 0 ? "el" : "hl") +
                                                    "1D_x_ind00" + std::to_string(s) + ".dat"));
        ASSERT_EQ(twin[0].size(), twin[1].size());
        int compared = 0;
        for (std::size_t k = 0; k < twin[0].size(); ++k) {
            const double x = twin[0][k][0], total = twin[0][k][1] + twin[1][k][1];
            if (total == 0.0) continue; // the contacts' cells
            for (int c = 0; c < 2; ++c) {
                const auto& f = fields2[c][s - 1];
                const auto at = std::find_if(f.begin(), f.end(),
                                             [x](const auto& p) { return std::abs(p.first - x) < 1e-3; });
                ASSERT_NE(at, f.end()) << "no 2D column at x = " << x;
                EXPECT_NEAR(at->second, twin[c][k][1], 1.5e-2 * std::abs(total))
                    << (c == 0 ? "electrons" : "holes") << " at x = " << x << " nm";
                ++compared;
            }
        }
        EXPECT_GT(compared, 300);
    }
    const auto total1 = iv_column(current_dir() / "IV_characteristics1D.dat", "CUR_TOTAL001[A/m^2]");
    const auto hl1 = iv_column(current_dir() / "IV_characteristics1D.dat", "CUR_HL001[A/m^2]");
    const auto el1_out = iv_column(current_dir() / "IV_characteristics1D.dat", "CUR_EL002[A/m^2]");
    ASSERT_EQ(total2.size(), 4u);
    ASSERT_EQ(total1.size(), 4u);
    ASSERT_EQ(hl2.size(), 4u);
    ASSERT_EQ(hl1.size(), 4u);
    ASSERT_EQ(el2_out.size(), 4u);
    ASSERT_EQ(el1_out.size(), 4u);
    const double width = 100e-9;
    for (std::size_t s : {1u, 2u, 3u}) {
        // The same discrete equations: within 2e-5 (against the integrated
        // 1D current, 1.2e-3, 6.6e-3 and 1.08e-2 more, the error of the
        // face density's mean on these 10 nm cells).
        EXPECT_NEAR(total2[s] / width, total1[s], 2e-4 * total1[s]) << "step " << s;
        EXPECT_GT(el2[s], 0.0);
        // Both contacts carry one current, and each majority carrier takes
        // the share of it that it takes in 1D, where the levels of its
        // contact faces differ by a few units in their last place (at 0.1 V
        // the holes at the p contact took 0.270 for 0.245, and the two
        // contacts differed by 3.3 %).
        EXPECT_NEAR(out_total2[s], -total2[s], 1e-3 * total2[s]) << "step " << s;
        EXPECT_NEAR(hl2[s] / total2[s], hl1[s] / total1[s], 1e-3) << "step " << s;
        EXPECT_NEAR(el2_out[s] / total2[s], el1_out[s] / total1[s], 1e-3) << "step " << s;
    }
}

// Ohm's law through the 3D current equations: q N_D mu_n V / L times the
// 100 nm x 100 nm cross-section, 1.12377e-8 A at 0.05 V and 2.24754e-8 A at
// 0.1 V, leaving one contact and entering the other.
TEST_F(CurrentEquations, ThreeDimensionalBarFollowsOhmsLaw) {
    const auto r = run(example("resistor_si_current_3d.in"));
    ASSERT_EQ(r.status, 0) << test_support::ending(r.out, 20);
    ohms_law(current_dir() / "IV_characteristics3D.dat", "[A]", 1.0, 2.24754e-8);
}

// The current and recombination profiles of the 2 um diode at every step:
// the 1D current table conserves the current between the contacts and
// carries the I-V file's J, the per-carrier files hold A/cm^2 with 0 in the
// contact cells, and the SRH rate peaks in the junction at
// n_i (exp(V / 2 V_T) - 1) / (2 tau), tau the database's SRH lifetime at
// 1e16 cm^-3.
TEST_F(CurrentEquations, CurrentAndRecombinationProfilesOfTheDiode) {
    const std::string s = replaced(diode_2um(), " IV-curve-out          = yes\n",
                                   " IV-curve-out          = yes\n current = yes\n recombination = yes\n");
    const auto r = run(s);
    ASSERT_EQ(r.status, 0) << test_support::ending(r.out, 20);
    EXPECT_TRUE(has_line(r.out, " Current density output done in units of [A/cm^2]."));
    const auto iv = iv_column(current_dir() / "IV_characteristics1D.dat", "CUR_TOTAL001[A/m^2]");
    ASSERT_EQ(iv.size(), 21u);
    for (int step : {12, 20}) {
        SCOPED_TRACE(step);
        const std::string ind = "_ind0" + std::to_string(step);
        const fs::path table = current_dir() / ("current1D" + ind + ".dat");
        ASSERT_EQ(lines_of(read_file(table))[0], " position[nm]  el[A/m^2]  hl[A/m^2]  total[A/m^2]");
        const auto rows = numeric_rows(table);
        ASSERT_EQ(rows.size(), 496u) << "one row per cell";
        const double j = std::abs(iv[static_cast<std::size_t>(step)]);
        int inside = 0;
        for (const auto& row : rows) {
            if (row[0] < 10.0 || row[0] > 1990.0) continue; // the contact cells
            ++inside;
            EXPECT_NEAR(row[3], j, 1e-3 * j) << row[0];
            EXPECT_NEAR(row[1] + row[2], row[3], 1e-5 * j); // six digits
        }
        EXPECT_EQ(inside, 492);

        const fs::path el = current_dir() / ("current_el1D_x" + ind + ".dat");
        ASSERT_EQ(lines_of(read_file(el))[0], "position[nm]  el[A/cm^2]");
        ASSERT_EQ(lines_of(read_file(current_dir() / ("current_hl1D_x" + ind + ".dat")))[0],
                  "position[nm]  hl[A/cm^2]");
        const auto el_rows = numeric_rows(el);
        ASSERT_EQ(el_rows.size(), rows.size());
        for (std::size_t p = 0; p < rows.size(); ++p) {
            if (rows[p][0] < 10.0 || rows[p][0] > 1990.0) {
                EXPECT_EQ(el_rows[p][1], 0.0) << rows[p][0];
            } else if (rows[p][0] > 100.0 && rows[p][0] < 1900.0) {
                // Away from the contacts' faces the box-face current meets the
                // integrated one within 4 % (3.3 % in the junction at 0.3 V).
                EXPECT_NEAR(el_rows[p][1], 1e-4 * rows[p][1], 0.04 * 1e-4 * rows[p][1]) << rows[p][0];
            }
        }
    }

    const fs::path rec = current_dir() / "recombination1D_ind012.dat";
    const auto header = lines_of(read_file(rec))[0];
    for (const char* label : {"re[10^18/(cm^3s)]", "rh[10^18/(cm^3s)]", "SRH[10^18/(cm^3s)]",
                              "Auger[10^18/(cm^3s)]", "direct[10^18/(cm^3s)]", "total[10^18/(cm^3s)]"})
        EXPECT_TRUE(contains(header, label)) << header;
    const auto rates = numeric_rows(rec);
    ASSERT_GT(rates.size(), 490u);
    double srh_max = 0.0;
    for (const auto& row : rates) {
        ASSERT_EQ(row.size(), 7u);
        if (row[0] <= 10.0 || row[0] >= 1990.0) {
            for (std::size_t c = 3; c < 7; ++c)
                EXPECT_EQ(row[c], 0.0) << row[0];
        }
        srh_max = std::max(srh_max, row[3]);
    }
    const double ni = intrinsic_density(dir / "output" / "densities" / "intrinsic_density1D_ind000.dat");
    const double tau = 3.95e-4 / (1 + 1e16 / 7.1e15); // s
    const double peak = ni * (std::exp(0.3 / (2 * v_t)) - 1) / (2 * tau) * 1e-18;
    EXPECT_NEAR(srh_max, peak, 0.05 * peak) << "n_i = " << ni;
    EXPECT_TRUE(fs::exists(current_dir() / "generation1D_ind012.dat"));
}

// Ohm's law through the 2D current equations: the bar of the 3D example
// extruded 100 nm along y only, q N_D mu_n V / L times the 100 nm width,
// 1.12377e-3 A/cm at 0.05 V and 2.24754e-3 A/cm at 0.1 V.
// The 3D example's current-Poisson residual of 1d-8 (at 1d-6 the planes
// between the contacts lie 1.3e-3 and 2.6e-3 apart from the contact current
// in 2D, and the step is reported unconverged).
TEST_F(CurrentEquations, TwoDimensionalBarFollowsOhmsLaw) {
    const auto r = run(bar_2d());
    ASSERT_EQ(r.status, 0) << test_support::ending(r.out, 20);
    ohms_law(current_dir() / "IV_characteristics2D.dat", "[A/m]", 1e-2, 2.24754e-3); // A/m -> A/cm
}

TEST_F(CurrentEquations, CoupledNewtonAgreesWithTheBlockIteration) {
    // The 2 um diode in steps of 0.1 V up to 0.5 V: block-iterative with the
    // banded solve of the box equations, the default method (coupled, all
    // three equations in one Newton step) and the coupled method with one
    // carrier at a time, all three on the same discrete equations.
    const auto sweep = [](std::string s, const std::string& method_line) {
        s = replaced(s, " current-poisson-method = block-iterative\n", method_line);
        s = replaced(s, "step-size = 0.025d0", "step-size = 0.1d0");
        return replaced(s, " number-of-steps = 20", " number-of-steps = 5");
    };
    const auto total = [&] {
        return iv_column(current_dir() / "IV_characteristics1D.dat", "CUR_TOTAL001[A/m^2]");
    };
    const auto blocks = run(sweep(diode_2um(" current-problem = solve-for-fermi-LAPACK\n"),
                                  " current-poisson-method = block-iterative\n"));
    ASSERT_EQ(blocks.status, 0) << test_support::ending(blocks.out, 20);
    const auto reference = total();
    ASSERT_EQ(reference.size(), 6u);
    // One carrier at a time ends its 0.1 V step 2.3e-3 above the current of a
    // row bound of 1e-14 (its rows carry that share beyond their rounding),
    // and the run reports that step.
    const struct {
        std::string method_line;
        std::vector<std::string> lines;
        int status;
    } cases[] = {
        {"",
         {" Coupling of electrostatic potential & Fermi level electrons & holes:",
          " Solving coupled current-Poisson equation with Newton method...",
          " newton_corr_coupled: CurrentPoissonLinEqSolv set to 'BiCGSTAB'."},
         0},
        {" current-poisson-method = couple-all-false\n",
         {" Fermi holes:", " Fermi electrons:",
          " newton_corr_coupled: CurrentPoissonLinEqSolv set to 'Lapack' (1).",
          " newton_corr_coupled: CurrentPoissonLinEqSolv set to 'Lapack' (2).",
          " Warning main: Those bias steps (sweep_step):           1"},
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method_line);
        fs::remove_all(dir / "output");
        const auto r = run(sweep(diode_2um(), c.method_line));
        ASSERT_EQ(r.status, c.status) << test_support::ending(r.out, 20);
        for (const auto& l : c.lines)
            EXPECT_TRUE(has_line(r.out, l)) << l;
        const auto j = total();
        ASSERT_EQ(j.size(), 6u);
        // Within 6e-5 of the banded block iteration (the integrated current
        // of the default block iteration lies 5.2e-3 below at 0.5 V, the
        // first-order error of the box equations on these 4 nm cells).
        for (std::size_t s = 2; s <= 5; ++s)
            EXPECT_NEAR(j[s], reference[s], 3e-4 * std::abs(reference[s]))
                << 0.1 * static_cast<double>(s) << " V";
    }
}

TEST_F(CurrentEquations, CoupledNewtonEndsAtTheRoundingFloorOfItsRows) {
    // The 2 um diode in 20 steps of 0.025 V with the default method: the
    // rows of a majority carrier hold terms near 4e9 A/m^2, whose rounding
    // lies far above the bound of the current rows. Every step ends at the
    // bound or at that floor, not at the iteration limit, and from 0.2 V on
    // the currents agree with the banded block iteration of the same box
    // equations (within 3.4e-5). At 0.025 and 0.05 V the default bound of
    // 1e-6 A/m^2 lies near the current itself (1.7e-5 A/m^2), and those
    // steps end 6.1e-3 and 8.1e-3 above the current of a bound of 1e-14:
    // they are reported, naming the control. The 0.075 V step lies near that
    // bound too (its rows end within 1e-4 of the tight current on one kernel
    // and are listed on another), so whether it is listed is the kernel's
    // rounding; no step from 0.1 V on is.
    const auto total = [&] {
        return iv_column(current_dir() / "IV_characteristics1D.dat", "CUR_TOTAL001[A/m^2]");
    };
    // The banded block iteration of the same box equations, its Poisson
    // solves run to a residual far below the default (which leaves its J
    // 8.4e-4 low on these 4 nm cells).
    const auto blocks = run_shared(
        diode_2um(" current-problem = solve-for-fermi-LAPACK\n nonlinear-poisson-residual = 1d-14\n"));
    ASSERT_EQ(blocks.status, 0) << test_support::ending(blocks.out, 20);
    const auto reference = total();
    ASSERT_EQ(reference.size(), 21u);
    fs::remove_all(dir / "output");
    const auto r = run(replaced(diode_2um(), " current-poisson-method = block-iterative\n", ""));
    EXPECT_EQ(r.status, 1) << test_support::ending(r.out, 20);
    EXPECT_FALSE(has_line(r.out, " Error newton: maxits (max. no. of iterations) exceeded in NEWTON."));
    const auto listed = test_support::step_currents_of(r.out).unconverged;
    EXPECT_TRUE(listed == std::vector<int>({1, 2}) || listed == std::vector<int>({1, 2, 3}))
        << test_support::ending(r.out, 20);
    EXPECT_TRUE(has_line(
        r.out,
        " Lower 'coupled-current-poisson-residual' or increase 'coupled-current-poisson-iterations' in "
        "'$numeric-control'."));
    const auto j = total();
    ASSERT_EQ(j.size(), 21u);
    for (std::size_t s = 8; s <= 20; ++s)
        EXPECT_NEAR(j[s], reference[s], 3e-4 * std::abs(reference[s]))
            << 0.025 * static_cast<double>(s) << " V";
}

// The bar 10 um long on 200 cells. With the default controls of 3D (a bound
// of 1e-10 A on the current rows, 5 current-Poisson iterations, 5
// current-problem iterations of 500 conjugate-gradient steps each) one
// carrier at a time leaves the contact currents 2 % apart at 0.1 V, and the
// block iteration ends its steps at its limits. Before the contact currents
// were checked, one carrier at a time gave 1.69688e-8 and 2.5e-9 A at the
// two contacts at 0.05 V with exit 0. Both runs are reported unconverged,
// naming the control to change; with the controls that the 3D example sets
// (and the bound lowered to 1e-20 A) both follow Ohm's law. (With the
// current-Poisson residual of 1d-6 that the example had, the planes between
// the contacts stay 1.4e-3 to 2.4e-3 from the contact current, the contact
// currents up to 1.0e-3 from the converged ones, and both runs are
// reported.)
TEST_F(CurrentEquations, LongBarOfOneCarrierAtATimeNamesTheControlsItsStepsNeed) {
    long_bar_names_its_controls(
        "couple-all-false",
        {" The bias step is not converged.",
         " Lower 'coupled-current-poisson-residual' or increase 'coupled-current-poisson-iterations' in "
         "'$numeric-control'."});
}

// The same bar with the block iteration, in a test of its own: both methods
// in one took 417 s of processor time in the checked build.
TEST_F(CurrentEquations, LongBarOfTheBlockIterationNamesTheControlsItsStepsNeed) {
    long_bar_names_its_controls(
        "block-iterative",
        {" Increase 'current-poisson-iterations' or 'current-poisson-residual' in '$numeric-control'."});
}

// The bar on 500 cells with all three equations in one Newton step, both
// stencils. BiCGSTAB on the Jacobian's products with its diagonal
// preconditioner breaks down again and again, and the Newton of the 0.1 V
// step crawls near a residual of 2.8e-2 (which, before the rows were
// weighted, left 1.9325e-8 A with the seven-point and 1.9292e-8 A with the
// anisotropic blocks, exit 0), on the residual itself and then with the rows
// weighted by their floor. The Newton takes the input's method first, and
// takes another means only after a failure of its own: its largest residual
// does not halve over 50 iterations, its limit, the stall of its line search
// or its round-off stop. The run says so once for each means, naming the
// step and why, and solves that Newton again, and the rest of the run, with
// the weighted rows and then with BiCGSTAB on the gathered Jacobian, its rows
// scaled and reordered, preconditioned by their band LU: Ohm's current. With
// BiCGSTAB limited to 100 iterations its corrections end at that limit; each
// is taken as it stands, with the solver's warning, its status and its
// residual after the count of 100 iterations, and the Newton goes on with
// it. Before, a correction at BiCGSTAB's limit ended the Newton solve at
// once and the run took the next means; before that, both Newton solves ran
// to their limit of 100 iterations (61 s of processor time for the
// seven-point bar; 34 s now, the anisotropic bar 40 s). The checked build runs the
// bar of the limited BiCGSTAB only.
TEST_F(CurrentEquations, LongBarWithTheCoupledNewton) {
    const std::string leaving = " Warning current_poisson_coupled: The Newton solve of bias step ";
    const std::string raw =
        " (Newton-1 with its line search on one half of the squared residual and its test "
        "on the largest residual component against the residual bound).";
    const std::string corrections =
        " (the Newton corrections solved by BiCGSTAB on the products with the Jacobian, "
        "preconditioned by its diagonal).";
    const std::string gathered =
        " From there on the run solves the Newton corrections with BiCGSTAB on the Jacobian gathered into "
        "one matrix, its rows scaled and reordered, preconditioned by their band LU or incomplete LU "
        "factorisation, and this Newton solve again.";
    const std::string maxits = " Error newton: maxits (max. no. of iterations) exceeded in NEWTON.";
    const std::string spurious = " Warning newton: Spurious convergence (gradient of funcV zero).";
    const std::string round_off = " Error linesearch: Round-off problem in Newton algorithm.";
    const std::string crawl = " did not converge: its largest residual fell by less than half over 50 "
                              "iterations, to iteration ";
    const struct {
        const char* method;
        std::string extra;
        int limit;    // BiCGSTAB's iteration limit
        bool checked; // the row runs in the checked build too
    } rows[] = {
        {"couple-all-true", "", 10000, false},
        {"couple-all-true-aniso", "", 10000, false},
        {"couple-all-true", " current-poisson-lin-eq-solv-iterations = 100\n", 100, true},
    };
    for (const auto& row : rows) {
        if (test_support::sanitized_build && !row.checked) continue;
        SCOPED_TRACE(row.method);
        SCOPED_TRACE(row.extra);
        fs::remove_all(dir / "output");
        const auto r = run(long_bar(row.method, 249, row.extra));
        ASSERT_EQ(r.status, 0) << test_support::ending(r.out, 20);
        // The residual itself first, then BiCGSTAB on the products: each
        // left once, after a Newton solve that failed by an ending of its own.
        std::vector<std::size_t> at;
        for (auto k = r.out.find("\n" + leaving); k != std::string::npos;
             k = r.out.find("\n" + leaving, k + 1))
            at.push_back(k + 1);
        ASSERT_EQ(at.size(), 2u) << test_support::ending(r.out, 20);
        EXPECT_EQ(r.out.substr(0, at[0]).find(" The residuals below are in units of"), std::string::npos);
        for (std::size_t w = 0; w < 2; ++w) {
            SCOPED_TRACE(w);
            const std::string warning = r.out.substr(at[w], r.out.find('\n', at[w]) - at[w]);
            ASSERT_TRUE(warning.ends_with(w == 0 ? raw : corrections)) << warning;
            const std::string reason =
                warning.substr(0, warning.size() - (w == 0 ? raw : corrections).size());
            // The log of the failed solve, from its first Newton iteration.
            const std::size_t start = r.out.rfind("\n Newton-1 iteration            1  of ", at[w]);
            ASSERT_NE(start, std::string::npos);
            const std::string solve = r.out.substr(start, at[w] - start);
            if (const auto c = reason.find(crawl); c != std::string::npos) {
                const std::size_t last = solve.rfind("\n Newton-1 iteration ");
                EXPECT_EQ(std::stoi(solve.substr(last + 21)), std::stoi(reason.substr(c + crawl.size())));
                EXPECT_GT(std::stoi(reason.substr(c + crawl.size())), 50) << warning;
            } else if (reason.ends_with(" stopped")) {
                EXPECT_TRUE(has_line(solve, round_off)) << warning;
            } else {
                EXPECT_TRUE(reason.ends_with(" did not converge")) << warning;
                EXPECT_TRUE(has_line(solve, maxits) || has_line(solve, spurious)) << warning;
            }
        }
        EXPECT_FALSE(contains(r.out, "BiCGSTAB did not solve"));
        if (row.limit < 10000) {
            // A correction at the configured limit, taken as it stands: the
            // count, then the solver's warning and its status, and the next
            // Newton iteration of the same solve.
            const std::string count = "\n BICGSTAB (no. of iterations): ";
            std::size_t hit = r.out.find(count);
            while (hit < at[0] && std::stoi(r.out.substr(hit + count.size())) != row.limit)
                hit = r.out.find(count, hit + 1);
            ASSERT_LT(hit, at[0]);
            const std::string after = r.out.substr(r.out.find('\n', hit + 1) + 1, 200);
            EXPECT_EQ(after.rfind(" Warning newton_corr_coupled: CurrentPoissonLinEqSolv = BiCGSTAB\n"
                                  " Info =            1 , Resid. = ",
                                  0),
                      0u)
                << after;
            EXPECT_LT(r.out.find("\n Newton-1 iteration ", hit), at[0]);
        }
        EXPECT_TRUE(has_line(r.out.substr(at[1]), gathered));
        // With the gathered Jacobian no BiCGSTAB solve breaks down or ends at its limit.
        EXPECT_FALSE(has_line(r.out.substr(at[1]), maxits));
        EXPECT_FALSE(contains(r.out.substr(at[1]), "Info = "));
        ohms_law(current_dir() / "IV_characteristics3D.dat", "[A]", 1.0, 2.24754e-8);
        // The release build's bar at the defaults within 300 s of processor
        // time (some 25 s here).
        if (!row.checked) {
            EXPECT_LT(r.cpu_seconds, 300.0);
        }
    }
}

// The coupled Newton of the 2 um diode on 496, 1996 and 3996 nodes (4, 1 and
// 0.5 nm cells), 0-0.1 V in steps of 0.025 V, the current rows bounded by
// 1e-14 A/m^2 (the default 1e-6 lies near the currents of these steps, 1.7e-5
// A/m^2 at 0.025 V, where the Newton then stops up to 9 % short of them):
// its corrections solved by BiCGSTAB on the Jacobian's products with its
// diagonal preconditioner first, the currents those of the band LU of the
// gathered Jacobian that the program took before within 1e-6 at every
// biased step (its contact currents as the log prints them, A/cm^2), the two
// contacts the same current within 1e-3. At 0 V both carry less than 1e-9 of
// the 0.025 V current (zero by symmetry, the rest rounding). Newton-1 runs on
// the residual itself, no line of the weighted rows in the log, until a
// solve of it fails, and BiCGSTAB on the products until a solve with the
// weighted rows fails; each time the run says so once, naming why, and
// solves that Newton again with the next means. A solve fails by its own
// endings only: its limit, its spurious-convergence test, the round-off of
// its line search, or its largest residual not halving over 50 iterations.
// A correction that BiCGSTAB leaves at its iteration limit (on 1996 and
// 3996 nodes at its limit of 4000; with that limit lowered to 20, every
// one) is taken as it stands and the Newton goes on. Before, such a
// correction ended the Newton solve at once and the run took the next
// means. (Before the rows were weighted by their rounding floor, BiCGSTAB
// stopped at its iteration limit short of the solution: at 0.1 V the p
// contact of 3996 cells gave 0.4881e-3 and 0.5859e-3 A/m^2 against the n
// contact's 0.4896e-3.)
TEST_F(CurrentEquations, CoupledNewtonOfTheDiodeConservesItsCurrent) {
    const auto sweep = [](int nodes, const std::string& extra, const std::string& method_line) {
        std::string s = replaced(diode_2um(" coupled-current-poisson-residual = 1d-14\n" + extra),
                                 " current-poisson-method = block-iterative\n", method_line);
        s = replaced(s, " x-nodes        = 1 245 245 1",
                     " x-nodes        = 1 " + std::to_string(nodes) + " " + std::to_string(nodes) + " 1");
        return replaced(s, " number-of-steps = 20", " number-of-steps = 4");
    };
    const auto iv = [&](const char* column) {
        return iv_column(current_dir() / "IV_characteristics1D.dat", column);
    };
    const std::string corrections =
        " (the Newton corrections solved by BiCGSTAB on the products with the Jacobian, "
        "preconditioned by its diagonal).";
    const std::string raw =
        " (Newton-1 with its line search on one half of the squared residual and its test "
        "on the largest residual component against the residual bound).";
    const std::string weighted_line =
        " The residuals below are in units of the larger of this bound and each row's rounding floor.";
    const std::string maxits = " Error newton: maxits (max. no. of iterations) exceeded in NEWTON.";
    const std::string spurious = " Warning newton: Spurious convergence (gradient of funcV zero).";
    const std::string round_off = " Error linesearch: Round-off problem in Newton algorithm.";
    const std::vector<double> at_245{1.737380995e-09, 6.263765336e-09, 18.082380639e-09, 48.971376327e-09};
    // What ended the Newton solve whose failure the warning at `at` names:
    // the log of its step up to the warning (`before`) shows it: an ending
    // of the Newton's own.
    const auto judge_reason = [&](const std::string& out, std::size_t at, const std::string& means) {
        const std::size_t end = out.find('\n', at);
        const std::string warning = out.substr(at, end - at);
        ASSERT_TRUE(warning.ends_with(means)) << warning;
        const std::string reason = warning.substr(0, warning.size() - means.size());
        const std::size_t step_start = out.rfind("       Sweep step:", at);
        const std::string before = out.substr(step_start, at - step_start);
        const std::string crawl = " did not converge: its largest residual fell by less than half over 50 "
                                  "iterations, to iteration ";
        const auto last_iteration = [&] {
            const std::size_t k = before.rfind("\n Newton-1 iteration ");
            return k == std::string::npos ? -1 : std::stoi(before.substr(k + 21));
        };
        if (const auto c = reason.find(crawl); c != std::string::npos) {
            const int iteration = std::stoi(reason.substr(c + crawl.size()));
            EXPECT_GT(iteration, 50) << warning;
            EXPECT_EQ(last_iteration(), iteration) << warning;
        } else if (reason.ends_with(" stopped")) {
            EXPECT_TRUE(has_line(before, round_off)) << warning;
        } else {
            EXPECT_TRUE(reason.ends_with(" did not converge")) << warning;
            EXPECT_TRUE(has_line(before, maxits) || has_line(before, spurious)) << warning;
        }
    };
    const struct {
        int nodes;
        std::string extra;
        int limit;                  // BiCGSTAB's iteration limit
        std::vector<double> before; // A/cm^2, 0.025 .. 0.1 V; empty: none to compare
        bool leaves;                // whether the run must leave the residual itself
    } cases[] = {
        {245, "", 4000, at_245, false},
        {995, "", 4000, {1.737209467e-09, 6.263092688e-09, 18.080036891e-09, 48.962206364e-09}, false},
        {1997, "", 4000, {}, false},
        {245, " current-poisson-lin-eq-solv-iterations = 20\n", 20, at_245, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nodes);
        SCOPED_TRACE(c.extra);
        fs::remove_all(dir / "output");
        const auto r = run(sweep(c.nodes, c.extra, ""));
        ASSERT_EQ(r.status, 0) << test_support::ending(r.out, 20);
        EXPECT_TRUE(contains(r.out, "\n BICGSTAB (no. of iterations): "));
        EXPECT_EQ(test_support::other_solver_choice_lines(r.out), std::vector<std::string>{});
        const std::string bicgstab = " newton_corr_coupled: CurrentPoissonLinEqSolv set to 'BiCGSTAB'.\n";
        EXPECT_TRUE(contains(r.out, bicgstab));
        // The residual itself until the run leaves it, once, after a solve
        // that failed; the weighted rows from there on.
        const std::string prefix = " Warning current_poisson_coupled: The Newton solve of bias step ";
        const std::size_t unweighting = r.out.find(" Warning current_poisson_coupled:");
        EXPECT_EQ(r.out.substr(0, unweighting).find(weighted_line), std::string::npos);
        // A correction that BiCGSTAB leaves at its limit is taken as it
        // stands, with the solver's warning, its status and residual, and
        // the Newton goes on with it: the next line of the solve after those
        // is no warning of the run's.
        const std::string count = "\n BICGSTAB (no. of iterations): ";
        int at_limit = 0;
        for (auto k = r.out.find(count); k < unweighting; k = r.out.find(count, k + 1)) {
            if (std::stoi(r.out.substr(k + count.size())) != c.limit) continue;
            const std::string after = r.out.substr(r.out.find('\n', k + 1) + 1, 300);
            const auto lines = lines_of(after);
            ASSERT_GE(lines.size(), 3u);
            // At the limit, or broken down in its last iteration.
            EXPECT_EQ(lines[0], " Warning newton_corr_coupled: CurrentPoissonLinEqSolv = BiCGSTAB") << after;
            EXPECT_EQ(lines[1].rfind(" Info = ", 0), 0u) << after;
            if (contains(lines[1], " Info =            1 , Resid. = ")) ++at_limit;
            EXPECT_NE(lines[2].rfind(" Warning current_poisson_coupled:", 0), 0u) << after;
        }
        if (c.limit < 4000) {
            EXPECT_GT(at_limit, 0);
        }
        if (c.leaves) {
            EXPECT_NE(unweighting, std::string::npos);
        }
        if (unweighting != std::string::npos) {
            ASSERT_EQ(r.out.compare(unweighting, prefix.size(), prefix), 0);
            judge_reason(r.out, unweighting, raw);
            const std::size_t end = r.out.find('\n', unweighting);
            EXPECT_TRUE(has_line(r.out.substr(unweighting),
                                 " From there on the run divides each row of the residual by the larger of "
                                 "that bound and the row's rounding floor at the start of each Newton solve, "
                                 "and this Newton solve again."));
            EXPECT_TRUE(contains(r.out.substr(unweighting), "\n" + weighted_line + "\n"));
            EXPECT_EQ(r.out.find(raw, end), std::string::npos) << "the run leaves the residual itself once";
        }
        const std::size_t leaving = unweighting == std::string::npos
                                        ? unweighting
                                        : r.out.find(" Warning current_poisson_coupled:", unweighting + 1);
        if (leaving != std::string::npos) {
            EXPECT_EQ(r.out.find(" Warning current_poisson_coupled:", leaving + 1), std::string::npos)
                << "the run leaves BiCGSTAB once";
            ASSERT_EQ(r.out.compare(leaving, prefix.size(), prefix), 0);
            judge_reason(r.out, leaving, corrections);
            EXPECT_TRUE(has_line(r.out,
                                 " From there on the run solves the Newton corrections with the band LU "
                                 "of the Jacobian gathered into one matrix, and this Newton solve again."));
            EXPECT_EQ(r.out.find(bicgstab, leaving), std::string::npos);
        }
        const auto p = iv("CUR_TOTAL001[A/m^2]"), n = iv("CUR_TOTAL002[A/m^2]");
        ASSERT_EQ(p.size(), 5u);
        ASSERT_EQ(n.size(), 5u);
        for (std::size_t s = 1; s <= 4; ++s)
            EXPECT_NEAR(p[s], -n[s], 1e-3 * std::abs(n[s])) << 0.025 * static_cast<double>(s) << " V";
        const auto log = test_support::step_currents_of(r.out).total;
        ASSERT_EQ(log.size(), 5u);
        EXPECT_LT(std::abs(log[0]), 1e-9 * std::abs(log[1]));
        for (std::size_t s = 1; s <= c.before.size(); ++s)
            EXPECT_NEAR(log[s], c.before[s - 1], 1e-6 * c.before[s - 1])
                << 0.025 * static_cast<double>(s) << " V";
        if (c.before.empty()) {
            fs::remove_all(dir / "output");
            const auto b = run(sweep(c.nodes, c.extra, " current-poisson-method = block-iterative\n"));
            ASSERT_EQ(b.status, 0) << test_support::ending(b.out, 20);
            const auto reference = iv("CUR_TOTAL001[A/m^2]");
            ASSERT_EQ(reference.size(), 5u);
            for (std::size_t s = 1; s <= 4; ++s)
                EXPECT_NEAR(p[s], reference[s], 1e-3 * std::abs(reference[s]))
                    << 0.025 * static_cast<double>(s) << " V";
        }
    }
}

// The 6.5 mm diode of the examples with the coupled Newton of all three
// equations: its corrections solved by BiCGSTAB, each named so and its
// iterations printed, and no other name of the solver in the log; the
// shipped 1D current examples (block iteration, the steps of whose checks
// solve the gathered Jacobian) name none either. With the example's
// default row bound the coupled steps of low bias end short of their
// solution, which the run reports. BiCGSTAB on the products with the
// Jacobian, preconditioned by its diagonal, takes hundreds of iterations a
// correction here (429 to its limit of 4000); on the gathered Jacobian
// preconditioned by its band LU it would take one.
TEST_F(CurrentEquations, CoupledOneDimensionalDiodeNamesItsBiCGSTAB) {
    const auto r = run(replaced(example("si_diode_1d.in"), " current-poisson-method = block-iterative\n",
                                " current-poisson-method = couple-all-true\n"));
    EXPECT_TRUE(has_line(r.out, " newton_corr_coupled: CurrentPoissonLinEqSolv set to 'BiCGSTAB'."));
    const std::string counted = " BICGSTAB (no. of iterations): ";
    int solves = 0;
    for (const auto& l : lines_of(r.out))
        if (l.rfind(counted, 0) == 0) {
            ++solves;
            EXPECT_GT(std::stoi(l.substr(counted.size())), 10) << l;
        }
    EXPECT_GT(solves, 0);
    EXPECT_EQ(test_support::other_solver_choice_lines(r.out), std::vector<std::string>{});
    EXPECT_EQ(r.status, contains(r.out, " Warning main: Those bias steps (sweep_step):") ? 1 : 0)
        << test_support::ending(r.out, 20);
    for (const char* name : {"si_diode_1d.in", "solar_cell_si_1d.in"}) {
        SCOPED_TRACE(name);
        for (const char* data : {"solar_flat_spectrum.dat", "si_absorption_step.dat"})
            test_support::write_file(dir / data,
                                     read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / data));
        fs::remove_all(dir / "output");
        const auto shipped = run(example(name));
        ASSERT_EQ(shipped.status, 0) << test_support::ending(shipped.out, 20);
        EXPECT_EQ(test_support::other_solver_choice_lines(shipped.out), std::vector<std::string>{});
    }
}

TEST_F(CurrentEquations, CoupledNewtonInTwoAndThreeDimensions) {
    // The 2D bar with the default method of 2D (coupled, all three
    // equations): Ohm's law as with the block iteration, and the
    // convergence log of its last bias step. (The 2D diode with the
    // coupled Newton: TwoDimensionalDiodeConvergesWithTheDefaultMethod.)
    const auto r = run(replaced(bar_2d(), " current-poisson-method = block-iterative\n", ""));
    ASSERT_EQ(r.status, 0) << test_support::ending(r.out, 20);
    EXPECT_TRUE(has_line(r.out, " Solving coupled current-Poisson equation with Newton method..."));
    EXPECT_FALSE(has_line(r.out, " Error newton: maxits (max. no. of iterations) exceeded in NEWTON."));
    ohms_law(current_dir() / "IV_characteristics2D.dat", "[A/m]", 1e-2, 2.24754e-3); // A/m -> A/cm
    const auto log = lines_of(read_file(current_dir() / "current-poisson-iterations2D_log002.dat"));
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[0], " CurrentPoissonIterations  delta_phi  delta_EFn  delta_EFp");
    for (std::size_t l = 1; l < log.size(); ++l) {
        EXPECT_EQ(log[l].size(), 7u + 3u * 22u) << log[l];
        EXPECT_EQ(std::stoi(log[l].substr(0, 7)), static_cast<int>(l));
    }

    // The 3D n-Si bar with the coupled method: Ohm's law as with the block iteration.
    fs::remove_all(dir / "output");
    const auto bar =
        run(replaced(example("resistor_si_current_3d.in"), " current-poisson-method = block-iterative\n",
                     " current-poisson-method = couple-all-true\n"));
    ASSERT_EQ(bar.status, 0) << test_support::ending(bar.out, 20);
    EXPECT_TRUE(has_line(bar.out, " Solving coupled current-Poisson equation with Newton method..."));
    ohms_law(current_dir() / "IV_characteristics3D.dat", "[A]", 1.0, 2.24754e-8);

    // The same bar with the anisotropic 19-point blocks on the isotropic
    // constant mobility: the same currents within 1e-4, and one log line
    // per block build, after the sizes of its scratch matrix.
    const auto seven_point = iv_column(current_dir() / "IV_characteristics3D.dat", "CUR_TOTAL001[A]");
    fs::remove_all(dir / "output");
    const auto aniso =
        run(replaced(example("resistor_si_current_3d.in"), " current-poisson-method = block-iterative\n",
                     " current-poisson-method = couple-all-true-aniso\n"));
    ASSERT_EQ(aniso.status, 0) << test_support::ending(aniso.out, 20);
    ohms_law(current_dir() / "IV_characteristics3D.dat", "[A]", 1.0, 2.24754e-8);
    const auto nineteen_point = iv_column(current_dir() / "IV_characteristics3D.dat", "CUR_TOTAL001[A]");
    ASSERT_EQ(nineteen_point.size(), seven_point.size());
    for (std::size_t s = 1; s < seven_point.size(); ++s)
        EXPECT_NEAR(nineteen_point[s], seven_point[s], 1e-4 * std::abs(seven_point[s])) << "step " << s;
    int builds = 0, scratch = 0;
    for (const auto& l : lines_of(aniso.out)) {
        if (l.rfind(" chargeC, modeC, whichmatrix = '", 0) == 0) ++builds;
        if (contains(l, "total size of array")) ++scratch;
    }
    EXPECT_GT(builds, 0);
    EXPECT_EQ(builds, scratch);
    for (const char* block : {" chargeC, modeC, whichmatrix = 'el', 'diffEF'           1",
                              " chargeC, modeC, whichmatrix = 'el', 'matrix'           2",
                              " chargeC, modeC, whichmatrix = 'hl', 'diffEF'           3",
                              " chargeC, modeC, whichmatrix = 'hl', 'matrix'           4"})
        EXPECT_TRUE(has_line(aniso.out, block)) << block;
}

TEST_F(CurrentEquations, ConjugateGradientOfOneCarrierInTwoDimensions) {
    // One carrier at a time: the conjugate gradient of the row-indexed block
    // (the sum of the carrier's two blocks) carries the block iteration's
    // current; with the Poisson equation in the same Newton step the
    // system is larger than the block: the input is refused at the solver's
    // line, before the first solve.
    const std::string blockwise = example("pn_junction_si_current_2d.in");
    const auto b = run_shared(blockwise);
    ASSERT_EQ(b.status, 0) << test_support::ending(b.out, 20);
    const auto reference = iv_column(current_dir() / "IV_characteristics2D.dat", "CUR_TOTAL001[A/m]");
    ASSERT_EQ(reference.size(), 4u);
    // At a row bound of 1e-13 A/m, far below the default of 2D, one carrier
    // at a time ends its 0.1 V step with rows whose share beyond their rounding moves the
    // planes between the contacts by 1.3e-3 of the current (the contact
    // current 1.7e-4 from that of the block iteration), and the run reports
    // it; the bound of 1e-17 A/m converges every step.
    const auto with = [&](const std::string& method) {
        return replaced(
            blockwise, " current-poisson-method = block-iterative\n",
            " current-poisson-method = " + method +
                "\n current-poisson-lin-eq-solv = PCG_Drem\n coupled-current-poisson-residual = 1d-17\n");
    };
    fs::remove_all(dir / "output");
    const auto r = run(with("couple-all-false"));
    // At 0.1 V the diode carries 4.9e-11 A/m; the majority carriers' faces
    // at the contacts made the two contacts differ by 1.5e-3 of it. Both
    // carry the block iteration's current within 1e-3 at every biased step.
    EXPECT_EQ(r.status, 0) << test_support::ending(r.out, 20);
    const auto coupled = iv_column(current_dir() / "IV_characteristics2D.dat", "CUR_TOTAL001[A/m]");
    const auto coupled_out = iv_column(current_dir() / "IV_characteristics2D.dat", "CUR_TOTAL002[A/m]");
    ASSERT_EQ(coupled.size(), 4u);
    ASSERT_EQ(coupled_out.size(), 4u);
    for (std::size_t s : {1u, 2u, 3u}) {
        EXPECT_NEAR(coupled[s], reference[s], 1e-3 * std::abs(reference[s])) << "step " << s;
        EXPECT_NEAR(coupled_out[s], -reference[s], 1e-3 * std::abs(reference[s])) << "step " << s;
    }

    fs::remove_all(dir / "output");
    const auto all = run(with("couple-all-true"));
    EXPECT_EQ(all.status, 1);
    EXPECT_TRUE(has_line(all.out,
                         " Error get_numeric_control: current-poisson-lin-eq-solv = PCG_Drem solves one "
                         "current equation alone,"))
        << test_support::ending(all.out, 5);
    EXPECT_FALSE(contains(all.out, "Solving coupled current-Poisson equation"))
        << test_support::ending(all.out, 5);
}

// The diode's J(0.5 V) from the fully coupled Newton on 8, 4 and 2 nm cells
// and from the 2D block iteration of the diode extruded along y (1001 x 5
// nodes), against the 1D block iteration on 2 nm cells, which integrates
// the current along the device. The face density of the box equations is
// the mean of its two end densities, whose error falls as h where the
// density changes by a large factor over a cell: the coupled values
// (0.238034, 0.236716, 0.236094 A/cm^2) approach the integrated 0.235510 at
// observed order 1.08 and lie 2.48e-3 above it at 2 nm, and the extruded
// diode solves the same equations as the 1D ones (within 1e-7): its block
// iteration carries their current within 1e-4. Its levels, relaxed by 0.2
// where they are solved for themselves, stop within the checks' allowance
// of 1e-3 of their solution, here 8e-5 below it at 0.5 V, and which steps
// take the levels themselves depends on the rounding of the BLAS kernel
// (the planes of its 0.1 V step stand at 7.1e-3 or 1.0e-2 against 7.6e-3);
// in the exponential variable, from 0.1 V on, it ends within 1e-7 of it.
// A face density of second order (an exponentially weighted one) gave
// order 2.0 and 7e-6 at 2 nm.
TEST_F(CurrentEquations, BoxCurrentEquationsConvergeAtFirstOrder) {
    const auto diode = [](int nodes, const std::string& method_line) {
        std::string s = diode_2um();
        const std::string m = std::to_string((nodes - 7) / 2);
        s = replaced(s, " x-nodes        = 1 245 245 1", " x-nodes        = 1 " + m + " " + m + " 1");
        s = replaced(s, " current-poisson-method = block-iterative\n", method_line);
        s = replaced(s, "step-size = 0.025d0", "step-size = 0.1d0");
        return replaced(s, " number-of-steps = 20", " number-of-steps = 5");
    };
    // The last step's total current of contact 1 as the log prints it (ten
    // digits; the I-V file keeps six, too few for the differences between
    // the grids), in A/cm^2 (1D) or A/cm (2D) times `scale`.
    const auto j_at_05 = [&](const std::string& input, double scale) {
        const auto r = run(input);
        EXPECT_EQ(r.status, 0) << test_support::ending(r.out, 20);
        const std::string key = " Contact no.  1 - total current ";
        double j = 0.0;
        int steps = 0;
        // A step that the block iteration solved again: its last attempt.
        for (const auto& l : test_support::lines_without_failed_attempts(r.out))
            if (l.rfind(key, 0) == 0) {
                j = std::stod(l.substr(key.size(), 22)) * scale;
                ++steps;
            }
        EXPECT_EQ(steps, 6);
        return j; // A/cm^2
    };
    // The reference's Poisson solves run to a residual far below the
    // default, which on 2 nm cells leaves J 1.3e-3 low.
    const double block = j_at_05(
        diode(1001, " current-poisson-method = block-iterative\n nonlinear-poisson-residual = 1d-14\n"), 1.0);
    std::vector<double> coupled;
    for (int nodes : {251, 501, 1001})
        coupled.push_back(j_at_05(diode(nodes, ""), 1.0));
    ASSERT_GT(block, 0.0);
    EXPECT_GT(coupled[0], coupled[1]);
    EXPECT_GT(coupled[1], coupled[2]);
    const double order = std::log2((coupled[0] - coupled[1]) / (coupled[1] - coupled[2]));
    EXPECT_NEAR(order, 1.0, 0.25) << coupled[0] << " " << coupled[1] << " " << coupled[2];
    EXPECT_NEAR(coupled[2] / block - 1.0, 2.5e-3, 0.3e-3) << coupled[2] << " against " << block;
    std::string s = example("pn_junction_si_current_2d.in");
    s = replaced(s, " x-nodes        = 1 99 99 1", " x-nodes        = 1 497 497 1");
    s = replaced(s, " current               = yes\n", "");
    s = replaced(s, " recombination         = yes\n", "");
    s = replaced(s, " number-of-steps = 3\n", " number-of-steps = 5\n");
    const double extruded = j_at_05(s, 1.0 / 100e-7); // A/cm over the 100 nm width
    EXPECT_NEAR(extruded, coupled[2], 1e-4 * coupled[2]);
}

// The 2D diode of the examples on 4 nm cells along x (497 x 3 nodes), its p
// contact swept to 0.5 V in 20 steps of 0.025 V by the default method of 2D,
// the coupled Newton of all three equations. With an exponentially weighted
// face density the Newton ended every step from 0.275 V on at its iteration
// limit, the planes between the contacts 2.7e-3 to 3.3e-2 from the contact
// current, and the run exit 1. The planes of faces, whose currents the run
// writes, hold its steps: at a row bound of 1d-13 (which the checks once
// took for converged) the rows leave the plane beside the p contact at
// 0.025 V 0.51 of the contact current (1.8e-12 A/m) off, beyond the
// rounding of its faces. At 1d-16 the planes of the 0.025 V step stand up
// to 6.5e-3 of the current off where a further solve of the step brings them
// to 7e-4 (Haswell): its bound is too loose for the field it writes, and it
// is listed (the 0.05 V step of the coarse sweep under every kernel). With a
// row bound of 1d-20 every step converges, and the current per width is that
// of the 1D box equations on the same grid (the banded block iteration)
// within 2e-4.
// The default bound of 1e-6 A/m leaves boxes whose unbalanced currents are
// a part of the diode's (2.4e-6 A/m at 0.5 V, 1.7e-14 at 0.025 V): such
// steps are reported unconverged, naming the bound, and the run ends with
// exit 1; every step it does not report carries the current of the tight
// run within 1e-3.
TEST_F(CurrentEquations, TwoDimensionalDiodeConvergesWithTheDefaultMethod) {
    std::string s = example("pn_junction_si_current_2d.in");
    s = replaced(s, " x-nodes        = 1 99 99 1", " x-nodes        = 1 245 245 1");
    s = replaced(s, " current-poisson-method = block-iterative\n", "");
    s = replaced(s, " current               = yes\n", "");
    s = replaced(s, " recombination         = yes\n", "");
    // The checked build sweeps to 0.5 V in 10 steps of 0.05 V: the 20 steps
    // took 602 s of processor time there (62 s in release, where the 10
    // steps take 21 s). Its tight run also converges every step, its
    // default run also reports steps naming the bound, and the 2D currents
    // stand beside the 1D ones of the same biases.
    const bool coarse = test_support::sanitized_build;
    const std::size_t n = coarse ? 10 : 20; // bias steps
    const double step_v = coarse ? 0.05 : 0.025;
    s = replaced(s, "step-size = 0.1d0\n number-of-steps = 3",
                 coarse ? "step-size = 0.05d0\n number-of-steps = 10"
                        : "step-size = 0.025d0\n number-of-steps = 20");
    // The total current of contact 1 at every step as the log prints it,
    // and the steps the closing lines name unconverged.
    const auto steps = [](const std::string& out, std::vector<int>& unconverged) {
        test_support::step_currents c = test_support::step_currents_of(out);
        unconverged = std::move(c.unconverged);
        return std::move(c.total);
    };
    const auto r = run(replaced(s, " simulation-dimension = 2\n",
                                " simulation-dimension = 2\n coupled-current-poisson-residual = 1d-20\n"));
    ASSERT_EQ(r.status, 0) << test_support::ending(r.out, 20);
    EXPECT_TRUE(has_line(r.out, " Solving coupled current-Poisson equation with Newton method..."));
    // A Newton solve at its limit only where the run then says that it
    // leaves its method and solves that Newton again (on some kernels
    // Newton-1 on the residual itself ends a step at its limit, and the
    // rows weighted by their floor converge), or, with the last means of the
    // run (the gathered Jacobian, after the weighted rows stalled on the
    // products of the 0.05 V step in the checked build under the machine's
    // own kernel), where the step's current-Poisson iteration goes on and
    // its next coupled Newton solve converges.
    const auto all = test_support::lines_of(r.out);
    for (std::size_t l = 0; l < all.size(); ++l)
        if (all[l] == " Error newton: maxits (max. no. of iterations) exceeded in NEWTON.") {
            SCOPED_TRACE("line " + std::to_string(l + 1));
            ASSERT_LT(l + 1, all.size());
            if (all[l + 1].rfind(" Warning current_poisson_coupled: The Newton solve of bias step ", 0) == 0)
                continue;
            std::size_t k = l + 1;
            while (k < all.size() &&
                   all[k] != " Solving coupled current-Poisson equation with Newton method..." &&
                   all[k].rfind("       Sweep step:", 0) != 0)
                ++k;
            ASSERT_LT(k, all.size());
            EXPECT_EQ(all[k], " Solving coupled current-Poisson equation with Newton method...")
                << "the step ends on a Newton solve at its limit";
            while (k < all.size() && all[k].rfind(" Message newton:", 0) != 0 &&
                   all[k].rfind(" Error newton:", 0) != 0 && all[k].rfind(" Warning newton:", 0) != 0)
                ++k;
            ASSERT_LT(k, all.size());
            EXPECT_TRUE(all[k] == " Message newton: residual < specified residual." ||
                        all[k] == " Message newton: Initial guess is root." ||
                        all[k] == " Message newton: residual at the rounding floor of its equations.")
                << all[k];
        }
    EXPECT_FALSE(contains(r.out, "did NOT converge"));
    EXPECT_EQ(test_support::conservation_line_faults(r.out), std::vector<std::string>{});
    std::vector<int> none;
    const auto tight = steps(r.out, none);
    EXPECT_TRUE(none.empty());
    const auto two = iv_column(current_dir() / "IV_characteristics2D.dat", "CUR_TOTAL001[A/m]");

    const auto d = run(s);
    std::vector<int> unconverged;
    const auto loose = steps(d.out, unconverged);
    EXPECT_EQ(d.status, unconverged.empty() ? 0 : 1);
    if (!unconverged.empty()) {
        EXPECT_TRUE(has_line(d.out, " Lower 'coupled-current-poisson-residual' or increase "
                                    "'coupled-current-poisson-iterations' in '$numeric-control'."));
        EXPECT_TRUE(has_line(d.out, " Warning main: The results of those steps are not converged."));
    }
    EXPECT_EQ(test_support::conservation_line_faults(d.out), std::vector<std::string>{});
    ASSERT_EQ(loose.size(), n + 1);
    ASSERT_EQ(tight.size(), n + 1);
    for (std::size_t step = 1; step <= n; ++step) {
        if (std::find(unconverged.begin(), unconverged.end(), static_cast<int>(step)) != unconverged.end())
            continue;
        EXPECT_NEAR(loose[step], tight[step], 1e-3 * std::abs(tight[step]))
            << "step " << step << " carries another current and is not reported";
    }

    // The reference's Poisson solves run to a residual far below the default,
    // which leaves the block iteration's J 8.4e-4 low on these cells.
    const auto b = run_shared(
        diode_2um(" current-problem = solve-for-fermi-LAPACK\n nonlinear-poisson-residual = 1d-14\n"));
    ASSERT_EQ(b.status, 0) << test_support::ending(b.out, 20);
    const auto one = iv_column(current_dir() / "IV_characteristics1D.dat", "CUR_TOTAL001[A/m^2]");
    ASSERT_EQ(two.size(), n + 1);
    ASSERT_EQ(one.size(), 21u);
    for (std::size_t step = 1; step <= n; ++step)
        EXPECT_NEAR(two[step] / 100e-9, one[step * 20 / n], 2e-4 * one[step * 20 / n])
            << step_v * static_cast<double>(step) << " V";
}

// Since the contacts take the balance of the discrete equations, their
// currents add up to zero by construction; the planes of faces between the
// two contacts show whether the levels solve the equations. The 2D example
// with a loose Poisson test, two current-problem iterations and the levels
// relaxed by half ended every step with exit 0 and no note, its planes up
// to 4.8 % apart from the contact current; with the default controls the
// steps at 0.2 and 0.3 V end with their planes within their allowance
// (1e-3 and the rounding of its faces), the 0.3 V step after two attempts
// that the run solves again with other means of the current equations
// (TwoDimensionalLevelsTakeTheirOwnVariableUntilAStepFails). At 0.1 V the
// planes' rounding (6.1e-3 of the current) exceeds 1e-3: they are held to
// that rounding and the share, and the probe of the whole step also judges
// the contact currents, which it finds within 1e-3 of their solution.
TEST_F(CurrentEquations, CurrentThroughThePlanesBetweenTheContactsShowsUnconvergedSteps) {
    // The planes' figure of the line after each conservation line: of the
    // plane nearest its allowance after the block iteration (with its
    // allowance), the largest where no allowance bounds them (the coupled
    // Newton; their allowance NaN).
    const std::string nearest =
        "        planes between the contacts: the one nearest its allowance differs by ";
    const auto planes = [&](const std::string& out, std::vector<double>* allowed = nullptr,
                            std::vector<double>* probed = nullptr) {
        std::vector<double> v;
        for (const auto& r : test_support::conservation_records(out))
            for (const std::string& key :
                 {nearest, std::string("        planes between the contacts: they differ by up to ")})
                if (const double x = test_support::figure_after(r.checks, key); !std::isnan(x)) {
                    v.push_back(x);
                    if (allowed)
                        allowed->push_back(key == nearest ? test_support::figure_after(
                                                                r.checks, " of the contact current, allowed ")
                                                          : std::numeric_limits<double>::quiet_NaN());
                    if (probed)
                        probed->push_back(
                            test_support::figure_after(r.checks, " moves a contact current by "));
                }
        return v;
    };
    const std::string warning =
        " Warning current_poisson: The current through the planes between the contacts differs";
    const auto converged = run_shared(example("pn_junction_si_current_2d.in"));
    ASSERT_EQ(converged.status, 0) << test_support::ending(converged.out, 20);
    std::vector<double> allowed, probed;
    const auto good = planes(converged.out, &allowed, &probed);
    ASSERT_EQ(good.size(), 3u) << "one line per biased step";
    ASSERT_EQ(allowed.size(), 3u);
    ASSERT_EQ(probed.size(), 3u);
    // The planes of 0.1 V do not resolve the current, those of 0.2 and
    // 0.3 V do; all are held to their allowance.
    EXPECT_GT(allowed[0], 3e-3) << "the rounding of the planes of 0.1 V";
    EXPECT_LT(allowed[0], 2e-2);
    EXPECT_LT(probed[0], 1e-3);
    for (std::size_t s = 0; s < 3; ++s) {
        EXPECT_LT(good[s], allowed[s]) << s + 1;
        if (s > 0) {
            EXPECT_LT(allowed[s], 3e-3) << s + 1;
        }
    }
    std::string last;
    for (const std::string& line : test_support::lines_without_failed_attempts(converged.out))
        last += line + "\n";
    EXPECT_EQ(last.find(warning), std::string::npos);

    fs::remove_all(dir / "output");
    const auto loose =
        run(replaced(example("pn_junction_si_current_2d.in"), " current-poisson-method = block-iterative\n",
                     " current-poisson-method = block-iterative\n"
                     " current-poisson-residual = 1d-3\n current-problem-iterations = 2\n"
                     " current-block-relaxation-Fermi = 0.5d0\n"));
    EXPECT_EQ(loose.status, 1);
    const auto bad = planes(loose.out);
    ASSERT_EQ(bad.size(), 3u);
    for (double d : bad)
        EXPECT_GT(d, 1e-3);
    EXPECT_NE(loose.out.find(warning), std::string::npos);
    EXPECT_TRUE(has_line(loose.out,
                         " Lower 'current-poisson-residual', or increase 'current-problem-iterations', "
                         "'current-problem-cg-iterations' or 'current-poisson-iterations' in "
                         "'$numeric-control'."));
    EXPECT_TRUE(has_line(loose.out, " Warning main: The results of those steps are not converged."));

    // The coupled Newton of the 1D diode stops its rows at their rounding
    // floor, where the planes lie up to 3e-2 from the contact current at
    // 0.1 V; its check takes the rows' share beyond that floor
    // (ConservationChecks). At 0.2 V the planes agree within 2e-3 (1.001e-3
    // with Newton-1 on the residual itself, 9.6e-4 with the rows weighted:
    // rounding of the rows within their floor), from 0.3 V on within 1e-4.
    fs::remove_all(dir / "output");
    std::string coupled = replaced(diode_2um(), " current-poisson-method = block-iterative\n", "");
    coupled = replaced(coupled, "step-size = 0.025d0", "step-size = 0.1d0");
    coupled = replaced(coupled, " number-of-steps = 20", " number-of-steps = 5");
    const auto one = run(coupled);
    ASSERT_EQ(one.status, 0) << test_support::ending(one.out, 20);
    EXPECT_EQ(one.out.find(warning), std::string::npos);
    const auto line = planes(one.out);
    ASSERT_EQ(line.size(), 5u);
    for (std::size_t s = 1; s < 5; ++s)
        EXPECT_LT(line[s], s == 1 ? 2e-3 : 1e-4) << s;
}

// A uniform generation imported onto the material grid (1e19 cm^-3 s^-1)
// drives the box equations as it drives the integration: at short circuit
// the 2 um diode (10 nm cells) carries 1.897e-4 A/cm^2, 60 % of q G over its
// 1.98 um, the rest recombining. The 2D block iteration of the diode
// extruded along y carries the same current per width as the 1D band solve
// on its x grid within 1e-5, the 2D coupled Newton within 1e-4, and the 1D
// integration within 1.5 % (its exact integration against the box
// equations' mean face densities). Before, the box equations took no
// generation and carried 1e-19 A/cm^2 at short circuit, with exit 0.
TEST_F(CurrentEquations, ImportedGenerationDrivesTheBoxEquationsInOneAndTwoDimensions) {
    const std::string section = "$import-data-on-material-grid\n source-directory = ./\n"
                                " import-generation = yes filename-generation = generation.dat\n"
                                "$end_import-data-on-material-grid\n";
    const auto with_generation = [&](const std::string& input, const char* rows) {
        test_support::write_file(dir / "generation.dat", rows);
        fs::remove_all(dir / "output");
        const auto r = run(input + section);
        EXPECT_EQ(r.status, 0) << test_support::ending(r.out, 20);
        return test_support::step_currents_of(r.out).total;
    };
    // The 1D diode on the x grid of the 2D example (99 + 99 inner nodes).
    const auto diode_1d = [](const std::string& extra) {
        std::string s =
            replaced(diode_2um(extra), " x-nodes        = 1 245 245 1", " x-nodes        = 1 99 99 1");
        s = replaced(s, "step-size = 0.025d0", "step-size = 0.1d0");
        return replaced(s, " number-of-steps = 20", " number-of-steps = 1");
    };
    std::string diode_2d = example("pn_junction_si_current_2d.in");
    diode_2d = replaced(diode_2d, " current               = yes\n", "");
    diode_2d = replaced(diode_2d, " recombination         = yes\n", "");
    diode_2d = replaced(diode_2d, " number-of-steps = 3", " number-of-steps = 1");
    const char* along_x = "0 10\n2000 10\n";
    const char* over_xy = "0 0 10\n2000 0 10\n0 100 10\n2000 100 10\n";
    const auto band = with_generation(diode_1d(" current-problem = solve-for-fermi-LAPACK\n"), along_x);
    const auto integrated = with_generation(diode_1d(""), along_x);
    const auto block_2d = with_generation(diode_2d, over_xy);
    const auto coupled_2d = with_generation(replaced(diode_2d, " current-poisson-method = block-iterative\n",
                                                     " coupled-current-poisson-residual = 1d-13\n"),
                                            over_xy);
    for (const auto* v : {&band, &integrated, &block_2d, &coupled_2d})
        ASSERT_EQ(v->size(), 2u);
    const double width_cm = 1e-5;
    EXPECT_LT(band[0], -1.8e-4);
    EXPECT_GT(band[0], -2.0e-4);
    for (std::size_t s : {0u, 1u}) {
        EXPECT_NEAR(block_2d[s] / width_cm, band[s], 1e-5 * std::abs(band[s])) << s;
        EXPECT_NEAR(coupled_2d[s] / width_cm, band[s], 1e-4 * std::abs(band[s])) << s;
        EXPECT_NEAR(integrated[s], band[s], 0.015 * std::abs(band[s])) << s;
    }
}

namespace {

// The 1D diode of the current tests made a p-i-n (acceptors of 1e16 cm^-3
// on 0-500 nm, donors on 1500-2000 nm, nothing between), `nodes` nodes
// along x, its p contact swept from 0 to 0.6 V in 0.1 V steps, with `extra`
// numeric controls.
std::string pin_1d(const std::string& extra, int nodes = 1001) {
    std::string s = test_support::diode_1d(nodes, extra, "0.1", 6);
    s = replaced(s, "doping-concentration = 0.01d0  only-region = 0d0 1000d0",
                 "doping-concentration = 0.01d0  only-region = 0d0 500d0");
    return replaced(s, "doping-concentration = 0.01d0  only-region = 1000d0 2000d0",
                    "doping-concentration = 0.01d0  only-region = 1500d0 2000d0");
}

// The same p-i-n in the 2D diode of the examples (10 nm cells along x, 100
// nm wide), without its field files.
std::string pin_2d(const std::string& extra) {
    std::string s = example("pn_junction_si_current_2d.in");
    s = replaced(s, " current-poisson-method = block-iterative\n", extra);
    s = replaced(s, " current               = yes\n", "");
    s = replaced(s, " recombination         = yes\n", "");
    s = replaced(s, "doping-concentration = 0.01d0  only-region = 0d0 1000d0 0d0 100d0",
                 "doping-concentration = 0.01d0  only-region = 0d0 500d0 0d0 100d0");
    s = replaced(s, "doping-concentration = 0.01d0  only-region = 1000d0 2000d0 0d0 100d0",
                 "doping-concentration = 0.01d0  only-region = 1500d0 2000d0 0d0 100d0");
    return replaced(s, " number-of-steps = 3", " number-of-steps = 6");
}

// The same p-i-n in the 3D bar of the examples: 2 um long, 100 nm x 100 nm,
// 20 nm cells along x, its block iteration with `extra`.
std::string pin_3d(const std::string& extra) {
    std::string s = example("resistor_si_current_3d.in");
    s = replaced(s, " current-problem-cg-iterations = 5000\n",
                 " current-problem-cg-iterations = 5000\n" + extra);
    s = test_support::bar_diode_3d(s, "500d0", "1500d0");
    return replaced(s, "step-size = 0.05d0\n number-of-steps = 2", "step-size = 0.1d0\n number-of-steps = 6");
}

} // namespace

// Light in the intrinsic region of a Si p-i-n: 1e21 cm^-3 s^-1 imported
// over 500-1500 nm, whose carriers the built-in field sweeps out, so that at
// short circuit the device carries q G times 1 um (160.218 A/m^2) within 1 %.
// The band solve of 1D is the reference of the box paths: the conjugate
// gradients of 1D give its current at every step to 0.6 V within 1e-6, the
// 3D block iteration its current on the same grid along x (20 nm cells) per
// cross-section within 5e-5 (its conjugate gradients, preconditioned by the
// diagonal, end at their tolerance with the contact current, which takes
// the balance of its carrier's equations, up to 1.2e-5 from it at 0.3 V;
// solved to a residual of 1d-20, within 5e-9 up to 0.3 V), and the 2D coupled
// Newton, with its rows held to 1d-13 (at the default bound they stand
// within it at equilibrium, and every step is reported), the 2D block
// iteration's within 1e-5; each run exits 0. The Poisson bound is 1d-12 in 1D: at the default 1d-8 the steps
// at 0.4 and 0.5 V lie 1.6e-3 and 1.1e-3 off and are reported. Before the
// conjugate gradients of 1D and 3D took the exponential variable under a
// generation, the 1D run ended with levels that are not numbers or
// currents of 1e33 A/m^2 (445 s), the 3D run with currents of 1e57 A, exit
// 1. The anisotropic stencil of 3D, which has no recombination or
// generation, says so once, naming SRH and the light's item (the imported
// generation or the solar spectrum) with their lines.
TEST_F(CurrentEquations, LightOfAPinDrivesEveryBoxPathAsTheBandSolve) {
    // The generation file of a 1D, 2D or 3D device: its points on the grid
    // of x (nm) with 500 and 1500 nm doubled, and of y and z (0 and 100 nm).
    const auto light = [&](int dimension) {
        const std::vector<std::pair<const char*, const char*>> along_x = {{"0", "0"},        {"499.999", "0"},
                                                                          {"500", "1000"},   {"1500", "1000"},
                                                                          {"1500.001", "0"}, {"2000", "0"}};
        const std::vector<const char*> across = {"0", "100"};
        std::string rows;
        for (std::size_t k = 0; k < (dimension > 2 ? 2u : 1u); ++k)
            for (std::size_t j = 0; j < (dimension > 1 ? 2u : 1u); ++j)
                for (const auto& [x, g] : along_x)
                    rows += std::string(x) + (dimension > 1 ? std::string(" ") + across[j] : "") +
                            (dimension > 2 ? std::string(" ") + across[k] : "") + " " + g + "\n";
        return rows;
    };
    const std::string lit = "$import-data-on-material-grid\n source-directory = ./\n"
                            " import-generation = yes filename-generation = generation.dat\n"
                            "$end_import-data-on-material-grid\n";
    const auto currents = [&](const std::string& input, int dimension = 1) {
        fs::remove_all(dir / "output");
        test_support::write_file(dir / "generation.dat", light(dimension));
        const auto r = run(input + lit);
        EXPECT_EQ(r.status, 0) << test_support::ending(r.out, 12);
        auto c = test_support::step_currents_of(r.out);
        EXPECT_TRUE(c.unconverged.empty());
        EXPECT_EQ(c.total.size(), 7u);
        c.total.resize(7, std::numeric_limits<double>::quiet_NaN());
        return std::pair{c.total, r.out};
    };
    const std::string block =
        " current-poisson-method = block-iterative\n nonlinear-poisson-residual = 1d-12\n";
    const auto band = currents(pin_1d(block + " current-problem = solve-for-fermi-LAPACK\n")).first;
    const auto cg = currents(pin_1d(block + " current-problem = solve-for-fermi-cg\n")).first;
    constexpr double q_g_l = q * 1e27 * 1e-6; // A/m^2
    EXPECT_NEAR(-band[0] * 1e4, q_g_l, 0.01 * q_g_l);
    for (std::size_t s = 0; s < 7; ++s)
        EXPECT_NEAR(cg[s], band[s], 1e-6 * std::abs(band[s])) << "1D conjugate gradients, step " << s;
    const auto band_20nm = currents(pin_1d(block + " current-problem = solve-for-fermi-LAPACK\n", 105)).first;
    const auto bar = currents(pin_3d(""), 3).first;
    const double area_cm2 = 1e-10; // 100 nm x 100 nm
    for (std::size_t s = 0; s < 7; ++s)
        EXPECT_NEAR(bar[s] / area_cm2, band_20nm[s], 5e-5 * std::abs(band_20nm[s])) << "3D block, step " << s;
    const auto block_2d = currents(pin_2d(" current-poisson-method = block-iterative\n"), 2).first;
    const auto coupled_2d = currents(pin_2d(" coupled-current-poisson-residual = 1d-13\n"), 2).first;
    for (std::size_t s = 0; s < 7; ++s)
        EXPECT_NEAR(coupled_2d[s], block_2d[s], 1e-5 * std::abs(block_2d[s])) << "2D coupled, step " << s;
    // The anisotropic stencil, lit by the imported generation or by the
    // solar spectrum: the warning names SRH and the light's item, and no
    // other item.
    const std::string sun =
        "$optical-absorption\n destination-directory = optics/\n incident-light-along-direction = x\n"
        " import-solar-spectrum = yes  file-solar-spectrum = solar_flat_spectrum.dat\n"
        " import-absorption-spectrum = yes  file-absorption-spectrum = si_absorption_step.dat\n"
        "$end_optical-absorption\n";
    for (const char* name : {"solar_flat_spectrum.dat", "si_absorption_step.dat"})
        test_support::write_file(dir / name, read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / name));
    test_support::write_file(dir / "generation.dat", light(3));
    const struct {
        const std::string* light;
        const char* item;
    } lights[] = {
        {&lit, "   import-generation = yes: input file run.in, line 147, $import-data-on-material-grid"},
        {&sun, "   import-solar-spectrum = yes: input file run.in, line 148, $optical-absorption"},
    };
    for (const auto& l : lights) {
        SCOPED_TRACE(l.item);
        fs::remove_all(dir / "output");
        const auto aniso = run(replaced(pin_3d(" current-poisson-method = couple-all-true-aniso\n"),
                                        "step-size = 0.1d0\n number-of-steps = 6",
                                        "step-size = 0.1d0\n number-of-steps = 1") +
                               *l.light);
        const std::string warning =
            " Warning current_poisson: The anisotropic current equations of 3D "
            "(current-poisson-method = couple-all-true-aniso, line 97) take no recombination "
            "and no generation; the results leave out what these items give:";
        const auto lines = lines_of(aniso.out);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), warning), 1) << test_support::ending(aniso.out);
        const auto items = std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
            return line.rfind("   ", 0) == 0 && line.find(": input file run.in, line ") != std::string::npos;
        });
        EXPECT_EQ(items, 2) << aniso.out;
        for (const char* item :
             {"   SRH-recombination = yes: input file run.in, line 123, $simple-drift-models", l.item})
            EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string(item)), 1) << item;
    }
}

// A field-dependent mobility through the coupled Newton: the 2 um diode with
// donors on both halves on 2 nm cells, a resistor, with the SIMBA law of
// kind 1 of the database's Si entry, mu = mu_0 / (1 + (E / E_0)^a)^b, at 1,
// 2 and 3 V.
// The current is q N_D mu(E) E of the uniform field E = V / L between the
// contacts (L = 1.98 um): 5554, 7816 and 8999 A/cm^2, the mobility falling
// from 1107 to 687, 483 and 371 cm^2/Vs. The Newton asks for each cell's
// mobility at the field of every point it evaluates; one kept from another
// point of the same solve carried 5727 A/cm^2 at 1 V and the run reported
// every biased step. (The Newton's Jacobian leaves out the mobility's
// change with the field: at the default bound of its rows its 2 V step ends
// at the iteration limit, and the run says so.)
TEST_F(CurrentEquations, FieldDependentMobilityFollowsItsLawThroughTheCoupledNewton) {
    std::string s = diode_2um();
    for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
             {" current-poisson-method = block-iterative\n", " coupled-current-poisson-residual = 1d-12\n"},
             {"mobility-model = mobility-model-constant", "mobility-model = mobility-model-simba-1"},
             {"impurity-number = 2  doping-concentration = 0.01d0  only-region = 0d0 1000d0",
              "impurity-number = 1  doping-concentration = 0.01d0  only-region = 0d0 1000d0"},
             {"step-size = 0.025d0\n number-of-steps = 20", "step-size = 1.0d0\n number-of-steps = 3"},
             {" x-nodes        = 1 245 245 1", " x-nodes        = 1 497 497 1"}})
        s = replaced(s, from, to);
    const auto r = run(s);
    ASSERT_EQ(r.status, 0) << test_support::ending(r.out, 20);
    const auto c = test_support::step_currents_of(r.out);
    EXPECT_TRUE(c.unconverged.empty());
    ASSERT_EQ(c.total.size(), 4u);
    // SIMBA's mu_0 at 1e16 cm^-3 and its field law (E_0 = 6980 V/cm, a = 1.109, b = 0.9019).
    const double mu_0 = 65.0 + 1265.0 / (1.0 + std::pow(1e16 / 8.5e16, 0.72));
    for (int step = 1; step <= 3; ++step) {
        const double e = step / 1.98e-4; // V/cm
        const double mu = mu_0 / std::pow(1.0 + std::pow(e / 6980.0, 1.109), 0.9019);
        const double j = 1.602176634e-19 * 1e16 * mu * e; // A/cm^2
        EXPECT_NEAR(std::abs(c.total[static_cast<std::size_t>(step)]), j, 2e-3 * j) << step << " V";
    }
}
