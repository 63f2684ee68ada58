// The k.p eigenstates of a quantum cluster: the separation energy from the
// band-edge extremes, the index windows of the interior solvers, the search
// for the k-parallel range, and the eigenvalue driver on small matrices of
// known spectrum with the dense and the banded LAPACK solvers.
#include "common/run_state.hpp"
#include "control_routines/control_numeric.hpp"
#include "electronic_structure/calc_kp_sg_eigenvalues/mod_calculate_kp_eigenvalues.hpp"
#include "electronic_structure/calc_new_kp_states/determine_range_for_kpar.hpp"
#include "electronic_structure/calc_new_kp_states/kp_separation_energy.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"

#include "kp_models.hpp"

#include <gtest/gtest.h>

#include "sq3_test_helpers.hpp"

#include <cmath>
#include <complex>
#include <functional>
#include <string>
#include <vector>

namespace cn = sq3::control_numeric;
namespace ke = sq3::mod_calculate_kp_eigenvalues;
using test_support::has_line;
using test_support::run_captured;

namespace {

// The code under test reads its settings from global run state (solver names, broken-gap flag,
// energy override, dimension), so the state is reset before and after each test. A test can then
// change a control without restoring it.
class KpEigenstates : public ::testing::Test {
  protected:
    void SetUp() override {
        sq3::run_state::reset_all();
        // One simulated dimension is the default here. Set it after the reset, and override it
        // inside a test where another dimension is needed, as the range checks do.
        sq3::module_common_masks::domain_dimension = 1;
    }
    void TearDown() override { sq3::run_state::reset_all(); }
};

} // namespace

TEST_F(KpEigenstates, SeparationEnergyFromTheBandEdges) {
    struct row {
        const char* what;
        double E_c, E_v, f;
        const char *carrier, *kind;
        bool broken_gap;
        double shift_ev; // the override of the numerical controls, 0 for none
        double expected;
        const char* line; // a line that must be printed, or ""
    };
    // The two override rows show that a nonzero shift is taken as the separation energy itself,
    // not added to a band edge: 0.3 comes back both for a normal gap and for E_c = 0.1 below E_v =
    // 0.2, where the 6x6 row without it gives E_v.
    const row rows[] = {
        {"mid-gap electrons", 1.5, 0.0, 0.5, "el", "8x8", false, 0, 0.75, ""},
        {"mid-gap holes", 1.5, 0.0, 0.5, "hl", "8x8", false, 0, 0.75, ""},
        {"electrons, f 0.2", 1.5, 0.0, 0.2, "el", "8x8", false, 0, 1.2, ""},
        {"holes, f 0.2", 1.5, 0.0, 0.2, "hl", "8x8", false, 0, 0.3, ""},
        {"broken gap allowed", 0.1, 0.2, 0.05, "hl", "8x8", true, 0, 0.15,
         " Warning update_kp: Conduction band below valence band (E_cond_min < E_val_max)."},
        {"broken gap, 6x6", 0.1, 0.2, 0.05, "hl", "6x6", false, 0, 0.2,
         " Special case for broken gap and 6x6 k.p: Set E_separate to MAX(E_v)."},
        {"override", 1.5, 0.0, 0.5, "el", "8x8", false, 0.3, 0.3, ""},
        {"override of a broken gap", 0.1, 0.2, 0.05, "hl", "6x6", false, 0.3, 0.3, ""},
    };
    // Both controls are assigned for each row, so no row depends on the one before it.
    for (const auto& r : rows) {
        cn::brokengapl = r.broken_gap;
        cn::separationenergyshift_ev = r.shift_ev;
        double E = 0;
        const auto c = run_captured([&] {
            E = sq3::kp_separation_energy::separation_from_extremes(r.E_c, r.E_v, r.f, r.carrier, r.kind);
        });
        EXPECT_FALSE(c.stopped()) << r.what;
        EXPECT_NEAR(E, r.expected, 1e-12) << r.what;
        if (*r.line) {
            EXPECT_TRUE(has_line(c.out, r.line)) << r.what << "\n" << c.out;
        }
    }
    // An 8-band model cannot separate the carriers of a broken gap.
    cn::brokengapl = false;
    // The last table row leaves an override of 0.3 behind. It has to be cleared, or this case
    // would not test the plain broken-gap path.
    cn::separationenergyshift_ev = 0;
    const auto c = run_captured(
        [] { sq3::kp_separation_energy::separation_from_extremes(0.1, 0.2, 0.05, "el", "8x8"); });
    EXPECT_TRUE(c.stopped());
    EXPECT_TRUE(has_line(
        c.out,
        " Error update_kp: Cannot handle conduction band below valence band (E_cond_min < E_val_max)."))
        << c.out;
}

// Windows are 1-based and inclusive, so four states span i_max - i_min = 3. For N = 80 in the
// 8-band model the valence states fill 1 to 60: electrons start just above at 61 to 64, holes end
// at 57 to 60. The broken-gap windows are shifted across that border, electrons downwards and
// holes upwards.
TEST_F(KpEigenstates, IndexWindowsOfTheSpectrum) {
    struct row {
        const char* what;
        const char *carrier, *kind;
        bool broken_gap;
        int i_min, i_max;
    };
    // 8-band order N = 80 (ten points): the top quarter is conduction band.
    const row rows[] = {
        {"8x8 electrons", "el", "8x8", false, 61, 64},
        {"8x8 electrons, broken gap", "el", "8x8", true, 52, 55},
        {"8x8 holes", "hl", "8x8", false, 57, 60},
        {"8x8 holes, broken gap", "hl", "8x8", true, 59, 62},
        {"6x6 holes", "hl", "6x6", false, 77, 80},
    };
    for (const auto& r : rows) {
        // The model size only chooses where in the spectrum to look; the window itself is computed
        // from N = 80 for the 6x6 row too. Holes of a pure valence model sit at the very top,
        // hence 77 to 80.
        const int kp_dim = std::string(r.kind) == "8x8" ? 8 : 6;
        const auto where = ke::kp_spectrum_location(r.carrier, kp_dim, false);
        const auto w = ke::kp_index_window(where, 80, 4, r.broken_gap);
        EXPECT_EQ(w.i_min, r.i_min) << r.what;
        EXPECT_EQ(w.i_max, r.i_max) << r.what;
    }
    EXPECT_EQ(ke::kp_spectrum_location("el", 8, true), "bottom");
    EXPECT_EQ(ke::kp_spectrum_location("hl", 8, true), "top");
}

// The callback returns the band's shift from its value at k = 0, not the absolute energy, which is
// why the lambdas omit E_ref and are negative for holes.
TEST_F(KpEigenstates, RangeOfTheKParallelSample) {
    namespace dr = sq3::determine_range_for_kpar;
    // A parabolic band E = E_ref + c k^2 crosses E_lim at sqrt((E_lim - E_ref) / c).
    const double c = 3.80998 / 0.067; // eV Angstrom^2, GaAs electrons
    // With c of about 56.87 the crossing lies at sqrt(0.05 / 56.87), about 0.02965 per Angstrom,
    // so the tolerance of 1e-4 asks for roughly 0.3 percent.
    const double k = dr::search_range_k(
        "el", 1.0, 1.05, [&](double q) { return c * q * q; }, 1);
    EXPECT_NEAR(k, std::sqrt(0.05 / c), 1e-4);
    const double kh = dr::search_range_k(
        "hl", -1.0, -1.05, [&](double q) { return -c * q * q; }, 1);
    EXPECT_NEAR(kh, std::sqrt(0.05 / c), 1e-4);

    // A flat band never reaches the limit; a limit below the state ends at once.
    auto flat = run_captured([&] {
        EXPECT_NEAR(dr::search_range_k(
                        "el", 1.0, 1.05, [](double) { return 0.0; }, 1),
                    0.5, 1e-12);
    });
    // A search that never crosses the limit is not a stop: it returns 0.5 with this warning.
    EXPECT_TRUE(has_line(flat.out, " Warning: k.p dispersion in k_parallel too flat, so")) << flat.out;
    auto small = run_captured([&] {
        EXPECT_NEAR(dr::search_range_k(
                        "el", 1.0, 0.9, [&](double q) { return c * q * q; }, 1),
                    0.001, 1e-12);
    });
    // The opposite end of the search: the limit 0.9 already lies below the state at 1.0, so the
    // result is the small value 0.001 and again only a warning.
    EXPECT_TRUE(has_line(small.out, " Warning: range_k too small!")) << small.out;
}

TEST_F(KpEigenstates, RangeChecksStopBeforeTheSearch) {
    namespace dr = sq3::determine_range_for_kpar;
    // One cluster with 8-band models for both carriers is a valid setup, so each row below fails
    // only through the one argument it gets wrong. It also makes cluster 2 the first index out of
    // range.
    sq3::gitter::num_qr_regions = 1;
    kp_test::set_cluster_models(1, {{{"kp_8b"}, {"kp_8b"}}});
    struct row {
        const char* what;
        int dim, num_qc;
        const char* carrier;
        const char* line;
    };
    const row rows[] = {
        {"dots", 3, 1, "el", "Error get_range_k: Not defined for 3D simulation."},
        {"cluster 2", 1, 2, "el", "Error get_range_k: num_qc out of range."},
        {"carrier", 1, 1, "ex", "Error get_range_k: chargeC wrong."},
    };
    for (const auto& r : rows) {
        sq3::module_common_masks::domain_dimension = r.dim;
        double range = -1;
        const auto c = run_captured([&] { dr::get_range_k(r.num_qc, r.carrier, 1.0, 2.0, range); });
        EXPECT_TRUE(c.stopped()) << r.what;
        // The stop text may arrive in the printed output or in the stop message, so both are
        // joined and searched. The blank put before the message matches the leading blank of
        // printed lines.
        EXPECT_TRUE(has_line(c.out + "\n " + c.message, std::string(" ") + r.line)) << r.what << "\n"
                                                                                    << c.out;
        // The output argument must still hold its start value, which shows that the stop came
        // before a range was stored.
        EXPECT_EQ(range, -1) << r.what;
    }
}

namespace {

using cplx = std::complex<double>;

// A cluster of n points whose k.p matrix is diagonal with known energies:
// the conduction bands (components 1, 2 of an 8-band model) at 1 + 0.01 j,
// the valence bands at -1 - 0.01 j - 0.001 c; every box volume 2. The
// assembly hands over H / diagV^2 with the row weights diagV = 1/sqrt(2) of
// the volumes.
class KpDriver : public KpEigenstates {
  protected:
    static constexpr int n_points = 10;
    void SetUp() override {
        // The base class resets the run state, so this call has to precede the grid data filled in
        // below.
        KpEigenstates::SetUp();
        namespace g = sq3::gitter;
        g::num_qr_regions = 1;
        g::dim_qrv.allocate({1}, n_points);
        g::qcv.allocate({1});
        g::qcv(1).norm_sgv.allocate({n_points}, 2.0);
    }
    // The spinor is indexed by band component, point and state, each from 1. The captured run is
    // kept with it because a solve that stops still returns a result, whose numbers should then
    // not be read.
    struct result {
        std::vector<double> ev;
        sq3::farray<cplx, 3> spinor;
        test_support::captured run;
    };
    // One solve of num_ev states by `solver` ("lapack", "LAPACK-ZHEEVX",
    // "LAPACK-ZHBGVX", ...) for the model `kind`.
    static result solve(const std::string& solver, const std::string& kind, const std::string& carrier,
                        int num_ev, double E_separate, int zero_row = 0) {
        cn::schroedingerkpevsolv1d = solver;
        cn::schroedingerkpdiscrc1d = "finitedifference1D";
        const int kp_dim = kind == "8x8" ? 8 : kind == "6x6" ? 6 : 4;
        // Components are numbered as in the 8-band model even for smaller ones: 6x6 covers 3 to 8
        // and 4x4 covers 3 to 6.
        const int first = kind == "8x8" ? 1 : 3;
        const int N = kp_dim * n_points;
        // These two solver names take band storage, with the diagonal in row 1; the others take
        // the full square matrix. The layout must agree with the solver name set above.
        const bool band = solver == "LAPACK-ZHBGVX" || solver == "laband";
        sq3::farray<cplx, 2> m;
        if (band)
            m.allocate({1, N}, cplx(0)); // a band of width 0: the diagonal only
        else
            m.allocate({N, N}, cplx(0));
        for (int j = 1; j <= n_points; ++j)
            for (int c = 1; c <= kp_dim; ++c) {
                // The component runs fastest within a point. For 6x6, j = 2 and c = 1 give b = 3
                // and row i = 7, with energy -1 - 0.02 - 0.003 = -1.023.
                const int b = first + c - 1, i = (j - 1) * kp_dim + c;
                const double e = b <= 2 ? 1.0 + 0.01 * j : -1.0 - 0.01 * j - 0.001 * b;
                (band ? m(1, i) : m(i, i)) = 2.0 * e;
            }
        // The weights undo the factor 2 on the diagonal: sqrt(0.5) * 2e * sqrt(0.5) = e, so the
        // solver should return the energies as written above.
        std::vector<double> diag(static_cast<std::size_t>(N), std::sqrt(0.5));
        // A row of weight zero makes a state of eigenvalue 0 whose stored
        // vector vanishes.
        if (zero_row > 0) diag[static_cast<std::size_t>(zero_row - 1)] = 0.0;
        const std::vector<std::string> bc{"dir"};
        result r;
        r.ev.assign(static_cast<std::size_t>(num_ev), 0.0);
        // The first extent is 8 for every model, so a smaller model has components it must leave
        // at zero.
        r.spinor.allocate({8, n_points, num_ev}, cplx(0));
        r.run = run_captured([&] {
            ke::calculate_kp_eigenvalues(1, n_points, 1, num_ev, E_separate, carrier, kind, bc, true, m, diag,
                                         r.ev, r.spinor);
        });
        return r;
    }
};

} // namespace

TEST_F(KpDriver, DenseAndBandedSolversFindTheCarriersStates) {
    struct row {
        const char *solver, *kind, *carrier;
        std::vector<double> expected;
    };
    // Conduction energies do not depend on the component, so they come in pairs. Hole states are
    // listed downwards from the band edge: point 1 gives -1.01 - 0.001 b, that is -1.013 to -1.016
    // for b = 3 to 6, before point 2 starts at -1.023.
    const row rows[] = {
        {"lapack", "8x8", "el", {1.01, 1.01, 1.02, 1.02}},
        {"LAPACK-ZHEEVX", "8x8", "el", {1.01, 1.01, 1.02, 1.02}},
        {"laband", "8x8", "el", {1.01, 1.01, 1.02, 1.02}},
        {"LAPACK-ZHBGVX", "8x8", "el", {1.01, 1.01, 1.02, 1.02}},
        {"LAPACK-ZHEEVX", "8x8", "hl", {-1.013, -1.014, -1.015, -1.016}},
        {"LAPACK-ZHBGVX", "6x6", "hl", {-1.013, -1.014, -1.015, -1.016}},
        {"lapack", "4x4", "hl", {-1.013, -1.014, -1.015, -1.016}},
        {"FEASTd", "8x8", "el", {1.01, 1.01, 1.02, 1.02}},
    };
    for (const auto& r : rows) {
        const std::string what = std::string(r.solver) + " " + r.kind + " " + r.carrier;
        // FEASTd: a window from the edge at 0 eV over the two lowest pairs.
        cn::schroedingerchearnelcutoff = 1.025;
        const auto s = solve(r.solver, r.kind, r.carrier, 4, 0.0);
        ASSERT_FALSE(s.run.stopped()) << what << "\n" << s.run.message << "\n" << s.run.out;
        for (int m = 1; m <= 4; ++m) {
            EXPECT_NEAR(s.ev[static_cast<std::size_t>(m - 1)], r.expected[static_cast<std::size_t>(m - 1)],
                        1e-12)
                << what << " state " << m;
            // Normalised with the box volumes; nothing outside the model's bands.
            double norm = 0, outside = 0;
            // Only the norm and the allowed components are checked, since within a degenerate pair
            // a solver may return any mixture of the two vectors.
            const int first = std::string(r.kind) == "8x8" ? 1 : 3;
            const int last = std::string(r.kind) == "4x4" ? 6 : 8;
            for (int j = 1; j <= n_points; ++j)
                for (int b = 1; b <= 8; ++b) {
                    // The factor 2 is the box volume, so the sum over points approximates the
                    // integral of the density.
                    const double p = std::norm(s.spinor(b, j, m));
                    (b >= first && b <= last ? norm : outside) += 2.0 * p;
                }
            EXPECT_NEAR(norm, 1.0, 1e-12) << what << " state " << m;
            EXPECT_EQ(outside, 0.0) << what << " state " << m;
        }
    }
}

TEST_F(KpDriver, FaultsStopWithTheirLines) {
    struct row {
        const char* what;
        const char *solver, *kind, *carrier;
        double E_separate;
        std::vector<std::string> lines;
        int zero_row = 0;
    };
    // The separation energies are chosen to reach each fault. The zero eigenvalue counts as an
    // electron state above -0.5 and as a hole state below 0.5. At -1.0145 the hole window -1.013
    // to -1.016 keeps only -1.015 and -1.016, two of the four states requested.
    const row rows[] = {
        {"6x6 electrons",
         "lapack",
         "6x6",
         "el",
         0.0,
         {"Error calculate_kp_eigenvalues: For electrons only 8x8 k.p is possible."}},
        {"unknown solver",
         "FEASTr",
         "8x8",
         "el",
         0.0,
         {"Error calculate_kp_eigenvalues: SchroedingerEvSolvC ill-defined."}},
        // A state of zero norm stops for electrons as for holes.
        {"zero electron state",
         "lapack",
         "8x8",
         "el",
         -0.5,
         {"Error calculate_kp_eigenvalues (lapack): Eigenfunction zero (el)."},
         1},
        {"zero hole state",
         "lapack",
         "8x8",
         "hl",
         0.5,
         {"Error calculate_kp_eigenvalues (lapack): Eigenfunction zero (hl)."},
         1},
        // Only the pair at 1.02 lies above E_separate inside the window.
        {"too few electron states",
         "LAPACK-ZHEEVX",
         "8x8",
         "el",
         1.015,
         {" Error calculate_kp_eigenvalues: Too many eigenvalues specified. charge = el",
          "  Use 'broken-gap' or 'full-band-density' to see the eigenstates in the band gap.",
          "  Only eigenvalues above E_separate were taken into account."}},
        {"too few hole states",
         "LAPACK-ZHEEVX",
         "8x8",
         "hl",
         -1.0145,
         {" Error calculate_kp_eigenvalues: Too many eigenvalues specified. charge = hl",
          "  Only eigenvalues below E_separate were taken into account."}},
    };
    for (const auto& r : rows) {
        const auto s = solve(r.solver, r.kind, r.carrier, 4, r.E_separate, r.zero_row);
        EXPECT_TRUE(s.run.stopped()) << r.what;
        const std::string shown = s.run.out + "\n " + s.run.message + "\n";
        // Lines given without a leading blank get one here, so the table can hold stop messages
        // and printed lines alike.
        for (const auto& l : r.lines)
            EXPECT_TRUE(has_line(shown, l[0] == ' ' ? l : " " + l)) << r.what << ": " << l << "\n" << shown;
    }
}
