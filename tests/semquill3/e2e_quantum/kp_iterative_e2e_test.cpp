// Runs the built program on the k.p well examples (GaAs/Al(0.3)Ga(0.7)As,
// 10 nm, 1D) with the iterative and the contour-integral k.p solvers in
// place of the dense solve: the states at the zone centre equal those of
// "LAPACK-ZHEEVX" (quoted below from its run of the same inputs, or run
// beside) within 1e-5 eV, and within 1e-8 eV for the contour integral.
#include "column_rows.hpp"
#include "sq3_gaas_cube_input.hpp"
#include "sq3_golden.hpp"
#include "sq3_kp6_well.hpp"
#include "sq3_level_files.hpp"
#include "sq3_run_fixture.hpp"
#include "text_edit.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The first listing whose first value has the given sign (holes below,
// electrons above zero energy in these wells).
std::vector<double> first_listing(const std::string& out, bool negative) {
    for (const auto& l : test_support::eigenvalue_listings(out))
        if (!l.empty() && (l.front() < 0) == negative) return l;
    return {};
}

class KpIterative : public sq3_run_fixture {
  protected:
    KpIterative() : sq3_run_fixture("e2e_kp_iterative_") {}

    test_support::run_result run_with(const std::string& example, const std::string& solver,
                                      const std::string& extra_line = "") {
        std::string text = read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / example);
        text = test_support::replaced(text, " schroedinger-kp-ev-solv   = LAPACK-ZHEEVX\n",
                                      " schroedinger-kp-ev-solv   = " + solver + "\n" + extra_line);
        return run(text);
    }
    static void expect_states(const std::vector<double>& got, const std::vector<double>& want,
                              const std::string& what) {
        ASSERT_GE(got.size(), want.size()) << what;
        for (std::size_t k = 0; k < want.size(); ++k)
            EXPECT_NEAR(got[k], want[k], 1e-5) << what << " state " << k + 1;
    }
    // The k.p eigenvalues that a shipped well's run by Jacobi-Davidson wrote,
    // against the golden copies `stem`_levels and `stem`_dispersion of the
    // solves that shifted their correction equation by the target from the
    // first step: the levels of the eigenvalue tables to their printed 9
    // digits and every value of the dispersion files to their printed 6
    // digits (the band shares of a level lie within the solve's tolerance,
    // not the printed digits, of each other's). The
    // correction equation of the selected pair gives them all; no solve was
    // taken again.
    void expect_jacobi_davidson_levels(const test_support::run_result& r, const std::string& model,
                                       const std::string& stem) {
        namespace lf = test_support::level_files;
        EXPECT_FALSE(contains(r.out, "the solve is taken again")) << stem;
        const fs::path kp = dir / "output" / "kp";
        std::string levels;
        for (const std::string carrier : {"el", "hl"}) {
            const fs::path table = kp / ("kp_" + model + "eigenvalues_qc001_" + carrier + "_1D_dir.dat");
            if (fs::exists(table)) levels += lf::table_levels(table, carrier, false).text;
        }
        const fs::path golden = fs::path(SEMQUILL_TEST_DATA_DIR) / "semquill3" / "e2e_quantum";
        EXPECT_TRUE(test_support::matches_golden(levels, golden / (stem + "_levels.golden"),
                                                 {.relative = 0, .absolute = 1.5e-9}));
        std::vector<std::string> dispersion;
        for (const auto& f : fs::directory_iterator(kp))
            if (f.path().filename().string().rfind("kpar1D_disp_", 0) == 0)
                dispersion.push_back(f.path().filename().string());
        std::sort(dispersion.begin(), dispersion.end());
        EXPECT_FALSE(dispersion.empty()) << stem;
        EXPECT_TRUE(test_support::matches_golden(lf::files_text(kp, dispersion),
                                                 golden / (stem + "_dispersion.golden"),
                                                 {.relative = 1.5e-6, .absolute = 1e-12}));
    }
};

// "LAPACK-ZHEEVX", 6x6 holes at k = 0: three Kramers pairs.
const std::vector<double> holes6{-0.80783269395127377, -0.80783269395127499, -0.82193957489611924,
                                 -0.82193957489611968, -0.83107956960816531, -0.83107956960816676};

TEST_F(KpIterative, SixBandHolesByArnoldiAndJacobiDavidson) {
    struct row {
        std::string solver, line;
    };
    for (const row& c : {row{"arpack", " Arnoldi (ARPACK): number of eigenvalues =          6"},
                         row{"Jacobi-Davidson", " Jacobi-Davidson output:"}}) {
        const auto r = run_with("qw_gaas_algaas_kp6_1d.in", c.solver);
        EXPECT_EQ(r.status, 0) << c.solver << r.out;
        EXPECT_TRUE(has_line(r.out, c.line)) << c.solver;
        expect_states(first_listing(r.out, true), holes6, c.solver);
        if (c.solver == "Jacobi-Davidson")
            expect_jacobi_davidson_levels(r, "6x6", "jacobi_davidson_kp6_well");
    }
}

// The 6-band well example with no aluminium, a periodic cell along x for
// the k.p cluster and k = 0 only: bulk GaAs, whose hole levels at the zone
// centre are fourfold (-0.8 eV, and -0.8017035 eV at the first wave vector
// of the cell), each copy exact. Every level below the last value asked for
// comes with all its copies, as the dense solve of the same matrix gives
// them, within 1e-6 eV; a count that ends inside a level (7 states) is
// warned about once, whole levels (8) are not. Before, Jacobi-Davidson gave
// 3 of the 4 copies of -0.8 eV and then -0.8017 (4 states), and 2 of the
// 4 copies of -0.8017 eV and then the -0.80658 pair (8 states); ARPACK
// without extra states gave -0.8017 twice and then -0.80658, all with exit 0
// and no warning; Chebyshev-filtered Arnoldi (window 0.1 eV below the edge)
// gave three copies of -0.8 eV and then -0.8017 (4 states). The dense
// solve and it_jam, which compute a state more than they keep, warn too, and
// so does FEASTd, whose window (0.08 eV below the edge) holds the states
// past the count; before, FEASTd listed the same 7 states without a word.
// A search for further copies that puts a state in place of a listed one
// says so once in the run, naming a listed state and a level of the dense
// solve (before, nothing was said); such runs occur among the rows, and
// the first pass of the Chebyshev-filtered Arnoldi holds too few copies of
// the fourfold levels on every kernel tried (default, Prescott,
// Sandybridge), so its further passes say it in each of its rows.
TEST_F(KpIterative, PeriodicCellLevelsComeWithEveryCopy) {
    std::string cell = read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / "qw_gaas_algaas_kp6_1d.in");
    cell = test_support::replaced(cell, "xalloy = 0.3d0", "xalloy = 0d0");
    const auto holes = cell.find("$quantum-model-holes");
    ASSERT_NE(holes, std::string::npos);
    std::string model = cell.substr(holes, cell.find("$output-kp-data") - holes);
    model = test_support::replaced(model, "boundary-condition-100               = Dirichlet",
                                   "boundary-condition-100               = Periodic");
    model = test_support::replaced(model, "num-kp-parallel                      = 25",
                                   "num-kp-parallel                      = 1");
    cell = cell.substr(0, holes) + model;
    const auto with = [&](int states, const std::string& solver, const std::string& lines) {
        std::string text =
            test_support::replaced(cell, "number-of-eigenvalues-per-band       = 6 6 6",
                                   "number-of-eigenvalues-per-band       = " + std::to_string(states) + " " +
                                       std::to_string(states) + " " + std::to_string(states));
        return test_support::replaced(text, " schroedinger-kp-ev-solv   = LAPACK-ZHEEVX\n",
                                      " schroedinger-kp-ev-solv   = " + solver + "\n" + lines);
    };
    const auto listing = [](const std::string& out) {
        std::vector<double> v;
        const auto p = out.find(" Eigenvalues (per):\n");
        if (p == std::string::npos) return v;
        std::istringstream s(out.substr(p + 20, out.find('\n', p + 20) - p - 20));
        for (double e = 0; s >> e;)
            v.push_back(e);
        return v;
    };
    const auto dense = run(with(12, "LAPACK-ZHEEVX", ""));
    ASSERT_EQ(dense.status, 0) << dense.out;
    const std::vector<double> want = listing(dense.out);
    ASSERT_EQ(want.size(), 12u) << dense.out;
    EXPECT_NEAR(want[0], -0.8, 1e-9);
    EXPECT_NEAR(want[3], -0.8, 1e-9);
    EXPECT_NEAR(want[4], -0.8017035, 1e-7);
    EXPECT_NEAR(want[7], -0.8017035, 1e-7);
    EXPECT_GT(want[7] - want[8], 1e-3);
    struct row {
        int states;
        std::string solver, lines;
        bool cut;
    };
    const std::string arnoldi = " schroedinger-kp-more-ev   = 0\n schroedinger-kp-iterations = 1000\n";
    const std::string filtered = " schroedinger-chearn-hl-cutoff = 0.1d0\n";
    const std::string window = " schroedinger-chearn-hl-cutoff = 0.08d0\n";
    const std::string found =
        "the search for further copies of the degenerate levels found a state of the level at";
    std::size_t replacing_runs = 0;
    for (const row& c :
         {row{4, "Jacobi-Davidson", "", false}, row{8, "Jacobi-Davidson", "", false},
          row{7, "arpack", arnoldi, true}, row{8, "arpack", arnoldi, false},
          row{4, "chearn", filtered, false}, row{7, "chearn", filtered, true},
          row{8, "chearn", filtered, false}, row{7, "LAPACK-ZHEEVX", "", true}, row{7, "lapack", "", true},
          row{7, "it_jam", "", true}, row{7, "FEASTd", window, true}}) {
        const std::string what = c.solver + ", " + std::to_string(c.states) + " states";
        const auto r = run(with(c.states, c.solver, c.lines));
        ASSERT_EQ(r.status, 0) << what << "\n" << r.out;
        const std::vector<double> got = listing(r.out);
        ASSERT_EQ(got.size(), static_cast<std::size_t>(c.states)) << what << "\n" << r.out;
        for (std::size_t k = 0; k < got.size(); ++k)
            EXPECT_NEAR(got[k], want[k], 1e-6) << what << ", state " << k + 1;
        EXPECT_EQ(contains(r.out,
                           " Warning calculate_kp_eigenvalues: the 7 states asked for cut the degenerate "
                           "level at -8.01703"),
                  c.cut)
            << what << "\n"
            << r.out;
        EXPECT_EQ(contains(r.out, "E-01 eV (3 of its copies among them)"), c.cut) << what;
        EXPECT_EQ(test_support::count_of(r.out, "states asked for cut the degenerate level"), c.cut ? 1u : 0u)
            << what;
        const std::size_t said = test_support::count_of(r.out, found);
        EXPECT_LE(said, 1u) << what << "\n" << r.out;
        if (c.solver == "chearn") {
            EXPECT_EQ(test_support::count_of(r.out, " Warning ch_arpack: " + found.substr(0, 10)), 1u)
                << what << "\n"
                << r.out;
        }
        if (said == 0) continue;
        ++replacing_runs;
        // The level found and the state that gave way, both levels of the
        // cell, the state one of those asked for.
        std::smatch m;
        const std::string rest = r.out.substr(r.out.find(found) + found.size());
        ASSERT_TRUE(
            std::regex_search(rest, m,
                              std::regex(R"(^ *(\S+) that the solve had missed; it takes the place of state )"
                                         R"((\d+) of the (\d+), at *(\S+) \(the values)")))
            << what << "\n"
            << rest.substr(0, 200);
        const double level = std::stod(m[1]), listed = std::stod(m[4]);
        const int state = std::stoi(m[2]), of = std::stoi(m[3]);
        const auto near_a_level = [&](double e) {
            return std::any_of(want.begin(), want.end(), [&](double w) { return std::abs(w - e) < 1e-5; });
        };
        EXPECT_TRUE(near_a_level(level)) << what << ": " << level;
        EXPECT_TRUE(near_a_level(listed) || listed < want.back()) << what << ": " << listed;
        EXPECT_GE(state, 1) << what;
        EXPECT_GE(of, c.states) << what;
    }
    EXPECT_GT(replacing_runs, 0u);
}

// 8x8 electrons and holes by ARPACK around E_separate, with the iteration
// limit the example gives: each carrier's first pass finds more states on
// its side than wanted and lowers the stored factor; the states equal the
// dense solve's.
// "LAPACK-ZHEEVX", 8x8 electrons and holes at k = 0.
const std::vector<double> electrons8{0.65426211809368451, 0.65426211809368462, 0.74118983290789509,
                                     0.74118983290789553};
const std::vector<double> holes8{-0.80783269395127355, -0.80783269395127399, -0.82236207821795715,
                                 -0.82236207821795737, -0.83107956960816465, -0.83107956960816531};

// The first electron listing, ascending (the Jacobi-Davidson listing is
// descending).
std::vector<double> electron_states(const std::string& out) {
    auto v = first_listing(out, false);
    std::sort(v.begin(), v.end());
    return v;
}

TEST_F(KpIterative, EightBandStatesByArnoldi) {
    const auto r = run_with("qw_gaas_algaas_kp_1d.in", "arpack");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(
        contains(r.out, " Number of eigenvalues to be calculated reduced: New number of eigenvalues = "));
    expect_states(first_listing(r.out, false), electrons8, "electrons");
    expect_states(first_listing(r.out, true), holes8, "holes");
}

// Per Kramers pair of the first k-parallel point (states 1+2, 3+4, ...),
// the sum over the pair of each component's |psi|^2 at each node: the
// density of the level in each band component, which does not depend on the
// basis a solver takes within the level. A pair whose two vectors are not
// orthogonal puts the weight of one partner's spin components twice.
std::vector<std::vector<double>> pair_components(const fs::path& kp, const std::string& carrier, int states) {
    std::vector<std::vector<double>> pairs;
    for (int m = 1; m + 1 <= states; m += 2) {
        std::vector<double> sum;
        for (int k : {m, m + 1}) {
            char name[96];
            std::snprintf(name, sizeof name, "kp_8x8_%s1D_qc001_psi_squared%03d_kpar0001_dir.dat",
                          carrier.c_str(), k);
            std::size_t at = 0;
            for (const auto& row : test_support::numeric_rows(kp / name))
                for (std::size_t c = 2; c < row.size(); ++c, ++at) {
                    if (sum.size() <= at) sum.resize(at + 1, 0.0);
                    sum[at] += row[c];
                }
        }
        pairs.push_back(std::move(sum));
    }
    return pairs;
}

// 8x8 electrons and holes by Jacobi-Davidson: the electrons on the spectrum
// as it is, the target on E_separate, the holes on the spectrum shifted so
// that E_separate sits at -2 eV; the
// first pass of each carrier finds more states on its side than wanted (6
// electron states for 4, 9 hole states for 6) and the states equal the dense
// solve's.
TEST_F(KpIterative, EightBandStatesByJacobiDavidson) {
    const auto r = run_with("qw_gaas_algaas_kp_1d.in", "Jacobi-Davidson");
    EXPECT_EQ(r.status, 0) << r.out;
    // No shift for electrons (E_separate = 0.551358 eV), E_separate + 2 for
    // holes (E_separate = -0.728876 eV).
    EXPECT_TRUE(has_line(
        r.out, " spectral transformation of matrix: shift = (     -0.000000E+00,      0.000000E+00) [eV]"));
    EXPECT_TRUE(has_line(r.out, " E_separate2 =     551.358036E-03 [eV]"));
    EXPECT_TRUE(has_line(
        r.out, " spectral transformation of matrix: shift = (      1.271124E+00,      0.000000E+00) [eV]"))
        << r.out;
    EXPECT_TRUE(has_line(r.out, " E_separate2 =      -2.000000E+00 [eV]"));
    EXPECT_FALSE(contains(r.out, "Number of calculated eigenvalues  not sufficient."));
    expect_states(electron_states(r.out), electrons8, "electrons");
    expect_states(first_listing(r.out, true), holes8, "holes");
    // The component densities of each pair equal the dense solve's, within
    // 1e-4 of their largest value (printed to 6 digits; the eigenvectors of
    // the projected pencil, which are not orthogonal within a pair, missed
    // them by 2.6e-2 for electrons and 1.7e-1 for holes).
    expect_jacobi_davidson_levels(r, "8x8", "jacobi_davidson_kp8_well");
    const fs::path kp = dir / "output" / "kp";
    const auto el = pair_components(kp, "el", 4), hl = pair_components(kp, "hl", 6);
    fs::remove_all(dir / "output");
    const auto dense =
        run(read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / "qw_gaas_algaas_kp_1d.in"));
    ASSERT_EQ(dense.status, 0) << dense.out;
    for (const auto& [got, want, what] : {std::tuple{el, pair_components(kp, "el", 4), "electrons"},
                                          std::tuple{hl, pair_components(kp, "hl", 6), "holes"}}) {
        ASSERT_EQ(got.size(), want.size()) << what;
        for (std::size_t p = 0; p < want.size(); ++p) {
            ASSERT_EQ(got[p].size(), want[p].size()) << what << " pair " << p + 1;
            ASSERT_FALSE(want[p].empty()) << what << " pair " << p + 1;
            const double largest = *std::max_element(want[p].begin(), want[p].end());
            double off = 0;
            for (std::size_t i = 0; i < want[p].size(); ++i)
                off = std::max(off, std::abs(got[p][i] - want[p][i]));
            EXPECT_LT(off, 1e-4 * largest) << what << " pair " << p + 1;
        }
    }
}

// 8x8 electrons and holes by contour integration in the example's energy
// windows, on the well of half the cells at the zone centre only: the
// subspaces are three times the states asked for, and the hole window
// holds 8 states (the electron window 4); the states equal the dense
// solve's.
TEST_F(KpIterative, EightBandStatesByContourIntegration) {
    std::string coarse = read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / "qw_gaas_algaas_kp_1d.in");
    coarse = test_support::replaced(coarse, "x-nodes        = 79  39  79", "x-nodes        = 39  19  39");
    for (int carrier = 0; carrier < 2; ++carrier)
        coarse = test_support::replaced(coarse, "num-kp-parallel                      = 25",
                                        "num-kp-parallel                      = 1");
    coarse = test_support::replaced(coarse, " k-par-dispersion  = 01-00-10\n", "");
    const auto dense = run(coarse);
    ASSERT_EQ(dense.status, 0) << dense.out;
    const auto feast = run(test_support::replaced(coarse, " schroedinger-kp-ev-solv   = LAPACK-ZHEEVX\n",
                                                  " schroedinger-kp-ev-solv   = FEASTd\n"));
    ASSERT_EQ(feast.status, 0) << feast.out;
    for (const char* l : {" # eigenvalues found / subspace dimension:        4 /       12",
                          " # eigenvalues found / subspace dimension:        8 /       18"})
        EXPECT_TRUE(has_line(feast.out, l)) << l << "\n" << feast.out;
    const auto want = test_support::eigenvalue_listings(dense.out),
               got = test_support::eigenvalue_listings(feast.out);
    ASSERT_EQ(want.size(), 2u); // electrons, then holes
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t c = 0; c < want.size(); ++c) {
        ASSERT_EQ(got[c].size(), want[c].size()) << c;
        for (std::size_t k = 0; k < want[c].size(); ++k)
            EXPECT_NEAR(got[c][k], want[c][k], 1e-8) << "carrier " << c << " state " << k + 1;
    }
}

// The 6-band well example by box integration (its quantum region 1 nm
// inside each border of the domain) at the zone centre, 2 hole states, and
// the same well with the 4x4 model: FEASTd's window, the 0.02 eV below the
// valence edge (-0.82 .. -0.80 eV), holds the top Kramers pair of the well
// (-0.8078327 eV by either model), and FEASTd gives the dense solve's pair
// within 1e-8 eV. Before, the window went to the solver without the shift
// of the box matrix (1.2817 eV, 0.959 eV for 4x4): the 6-band run gave a
// pair at -2.087096 eV and the 4x4 run one at -1.759900 eV, at exit 0.
TEST_F(KpIterative, BoxHolesByContourIntegrationAreTheDenseSolvesOfTheirWindow) {
    const std::string well = test_support::replaced(
        test_support::kp6_well_at_zone_centre(" schroedinger-kp-ev-solv   = lapack\n"
                                              " schroedinger-kp-discretization = box-integration\n"
                                              " schroedinger-chearn-hl-cutoff = 0.02d0\n",
                                              "2 2 2"),
        "base-geometry = line  x-coordinates = 0d0 50d0", "base-geometry = line  x-coordinates = 1d0 49d0");
    std::string four = test_support::replaced(well, "model-name = 6x6kp", "model-name = 4x4kp");
    four = test_support::replaced(four, "valence-band-numbers                 = 1 2 3",
                                  "valence-band-numbers                 = 1 2");
    four = test_support::replaced(four, "number-of-eigenvalues-per-band       = 2 2 2",
                                  "number-of-eigenvalues-per-band       = 2 2");
    for (const auto& [model, text] : {std::pair<std::string, std::string>{"6x6", well}, {"4x4", four}}) {
        const auto dense = run(text);
        ASSERT_EQ(dense.status, 0) << model << "\n" << dense.out;
        const auto feast = run(test_support::replaced(text, " schroedinger-kp-ev-solv   = lapack\n",
                                                      " schroedinger-kp-ev-solv   = FEASTd\n"));
        ASSERT_EQ(feast.status, 0) << model << "\n" << feast.out;
        EXPECT_TRUE(
            has_line(feast.out, " # Search interval [Emin,Emax]:         -0.820000 <        -0.800000 [eV]"))
            << model << "\n"
            << feast.out;
        const auto want = first_listing(dense.out, true), got = first_listing(feast.out, true);
        ASSERT_EQ(want.size(), 2u) << model << "\n" << dense.out;
        ASSERT_EQ(got.size(), 2u) << model << "\n" << feast.out;
        for (std::size_t k = 0; k < 2; ++k) {
            EXPECT_NEAR(want[k], -0.8078327, 1e-7) << model << ", state " << k + 1;
            EXPECT_NEAR(got[k], want[k], 1e-8) << model << ", state " << k + 1;
        }
    }
}

} // namespace

// The 8-band well example with 3 electron states, dense solve: its
// electron levels are Kramers pairs, so 3 states take one copy of the
// second pair (0.654262, 0.654262, 0.741190 eV at k = 0). Each electron
// solve (one per k_parallel) says so once, after its listing, naming the
// count and the level; the hole solves (6 states, whole pairs) say nothing.
// The dense solve used to return the cut pair silently while ARPACK warned.
TEST_F(KpIterative, DenseSolveThatCutsAKramersPairWarnsOncePerSolve) {
    std::string text = read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / "qw_gaas_algaas_kp_1d.in");
    text = test_support::replaced(text, "number-of-eigenvalues-per-band       = 4\n",
                                  "number-of-eigenvalues-per-band       = 3\n");
    const auto r = run(text);
    ASSERT_EQ(r.status, 0) << r.out;
    int solves = 0, warned = 0, here = 0;
    bool electrons = false;
    for (const auto& l : test_support::lines_of(r.out)) {
        if (contains(l, " Calculating eigenvalues with respect to E_separate =")) {
            electrons = contains(l, "0.551358");
            if (electrons) ++solves;
            here = 0;
        }
        if (!contains(l, "cut the degenerate level")) continue;
        ++warned;
        EXPECT_TRUE(electrons) << l;
        EXPECT_EQ(++here, 1) << l;
        EXPECT_EQ(
            l.rfind(" Warning calculate_kp_eigenvalues: the 3 states asked for cut the degenerate level at  "
                    "7.41",
                    0),
            0u)
            << l;
        EXPECT_TRUE(
            contains(l, " eV (1 of its copies among them): sums over the states depend on the solver."))
            << l;
    }
    EXPECT_GE(solves, 3);
    EXPECT_EQ(warned, solves) << r.out;
    const auto first = first_listing(r.out, false);
    ASSERT_EQ(first.size(), 3u);
    EXPECT_NEAR(first[0], electrons8[0], 1e-8);
    EXPECT_NEAR(first[1], electrons8[1], 1e-8);
    EXPECT_NEAR(first[2], electrons8[2], 1e-8);
}

// A GaAs cube of 8 nm in 3D, 7^3 points (cells of 4/3 nm), 6-band holes at
// the zone centre by Jacobi-Davidson at its default residual (1e-5): its
// levels are fourfold, each copy within some 1e-9 eV of the others (the
// discretisation splits them that little). A count that ends inside a
// level (5 or 9 holes) is warned about once, one that takes whole levels
// (4 or 8) is not; the gap of the copies is the one the solver places its
// values in, its scaled residual.
TEST_F(KpIterative, JacobiDavidsonOnASixBandCubeWarnsOncePerCuttingSolve) {
    const std::string cube =
        test_support::gaas_cube_input(8, 5, " schroedinger-kp-ev-solv = Jacobi-Davidson\n") + R"(
$quantum-model-holes
 model-number = 1  cluster-numbers = 1  model-name = 6x6kp
 valence-band-numbers           = 1 2 3
 number-of-eigenvalues-per-band = @@
 separation-model               = eigenvalue
 boundary-condition-100         = Dirichlet
 boundary-condition-010         = Dirichlet
 boundary-condition-001         = Dirichlet
 num-kp-parallel                = 1
$end_quantum-model-holes
)";
    for (const int holes : {4, 5, 8, 9}) {
        const std::string what = std::to_string(holes) + " holes";
        const std::string n = std::to_string(holes);
        const auto r = run(test_support::replaced(cube, "@@", n + " " + n + " " + n));
        ASSERT_EQ(r.status, 0) << what << "\n" << r.out;
        const auto all = test_support::eigenvalue_listings(r.out, " Eigenvalues (dir dir dir):");
        ASSERT_EQ(all.size(), 1u) << what << "\n" << r.out;
        ASSERT_EQ(all[0].size(), static_cast<std::size_t>(holes)) << what;
        for (std::size_t k = 0; k + 1 < all[0].size(); ++k)
            if (k % 4 != 3) {
                EXPECT_NEAR(all[0][k], all[0][k + 1], 1e-7) << what << ", state " << k + 1;
            }
        const bool cut = holes % 4 != 0;
        EXPECT_EQ(test_support::count_of(r.out, "cut the degenerate level"), cut ? 1u : 0u) << what << "\n"
                                                                                            << r.out;
        if (cut) {
            EXPECT_TRUE(contains(r.out, " Warning calculate_kp_eigenvalues: the " + n +
                                            " states asked for cut the degenerate level at"))
                << what;
        }
    }
}
