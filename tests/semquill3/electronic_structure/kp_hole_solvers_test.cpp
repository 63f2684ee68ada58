// The "it_jam" and "chearn" branches of the k.p eigenvalue driver on a
// 6x6 hole matrix of known spectrum, kept as sparse matrix 0 while matrix 1
// holds another one: the order and shift of the stored values, the vector
// each state carries, the start flag, and the models the branches refuse.
#include "common/run_state.hpp"
#include "control_routines/control_numeric.hpp"
#include "control_routines/numeric_control.hpp"
#include "electronic_structure/calc_kp_sg_eigenvalues/mod_calculate_kp_eigenvalues.hpp"
#include "electronic_structure/setup_kp_hamiltonian/discretize_kp_box.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "numerical_library/parallel/mod_parallel.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix_rout.hpp"

#include <gtest/gtest.h>

#include "sq3_test_helpers.hpp"

#include <cmath>
#include <complex>
#include <string>
#include <vector>

namespace cn = sq3::control_numeric;
namespace ke = sq3::mod_calculate_kp_eigenvalues;
using test_support::has_line;
using test_support::run_captured;

namespace {

using cplx = std::complex<double>;

class KpHoleSolvers : public ::testing::Test {
  protected:
    static constexpr int n_points = 10;
    void SetUp() override {
        sq3::run_state::reset_all();
        sq3::mod_parallel::use_one_blas_thread();
        sq3::module_common_masks::domain_dimension = 1;
        namespace g = sq3::gitter;
        g::num_qr_regions = 1;
        g::dim_qrv.allocate({1}, n_points);
        g::qcv.allocate({1});
        g::qcv(1).norm_sgv.allocate({n_points}, 2.0);
        cn::schroedingerkpdiscrc1d = "finitedifference1D";
    }
    void TearDown() override { sq3::run_state::reset_all(); }

    struct result {
        std::vector<double> ev;
        sq3::farray<cplx, 3> spinor;
        test_support::captured run;
    };
    // A diagonal matrix of `kind` whose scaled operator has the values
    // `top` in its first rows and low, distinct values below them, stored
    // as H / diagV^2 with diagV = 1/sqrt(2) (volumes 2) in matrix 0.
    static result solve(const std::string& solver, const std::string& kind, const std::string& carrier,
                        const std::vector<double>& top, double low, int num_ev, double E_separate,
                        const sq3::farray<cplx, 3>* start = nullptr) {
        cn::schroedingerkpevsolv1d = solver;
        const int kp_dim = kind == "8x8" ? 8 : kind == "6x6" ? 6 : 4;
        const int N = kp_dim * n_points;
        {
            sq3::out::capture quiet;
            if (sq3::sparse_matrix::sparsev.allocated()) sq3::sparse_matrix::deallocatesparse();
            sq3::sparse_matrix::allocatesparse(0, 1);
            sq3::sparse_matrix_rout::setup_sparse_matrix(N, 0, 0);
            sq3::sparse_matrix_rout::setup_sparse_matrix(N, 0, 1);
            for (int i = 1; i <= N; ++i) {
                const double e =
                    i <= static_cast<int>(top.size()) ? top[static_cast<std::size_t>(i - 1)] : low - 0.01 * i;
                sq3::sparse_matrix_rout::add_element_sparse(i, i, 2.0 * e, true, 0);
                sq3::sparse_matrix_rout::add_element_sparse(i, i, 100.0 + i, true, 1);
            }
        }
        const std::vector<double> diag(static_cast<std::size_t>(N), std::sqrt(0.5));
        const std::vector<std::string> bc{"dir"};
        result r;
        r.ev.assign(static_cast<std::size_t>(num_ev), 0.0);
        if (start)
            r.spinor = *start;
        else
            r.spinor.allocate({8, n_points, num_ev}, cplx(0));
        const sq3::farray<cplx, 2> unused;
        r.run = run_captured([&] {
            ke::calculate_kp_eigenvalues(0, n_points, 1, num_ev, E_separate, carrier, kind, bc, true, unused,
                                         diag, r.ev, r.spinor);
        });
        return r;
    }
    // The weight of state m at point j in band b (1..8), with the volumes.
    static double weight(const result& r, int b, int j, int m) { return 2.0 * std::norm(r.spinor(b, j, m)); }
};

// it_jam: the solver's ascending -5.0, -4.9 of -D A D are stored as 5.0,
// 4.9 (within the outer tolerance 1e-7 relative), state 1 the highest,
// each with the vector of its row; the listing
// and the settings line are written. Incoming spinors are ignored while
// the start flag is 0, and a start flag of 1 with nothing stored falls
// back to the solver's own start vectors.
TEST_F(KpHoleSolvers, ItJamStoresTheHighestStatesDescending) {
    sq3::farray<cplx, 3> noise({8, n_points, 2}, cplx(0.3, -0.1));
    struct row {
        const char* what;
        int init_itjam;
        const sq3::farray<cplx, 3>* start;
    };
    for (const row c : {row{"random start", 0, nullptr}, row{"start flag 0, spinors given", 0, &noise},
                        row{"start flag 1, nothing stored", 1, nullptr}}) {
        sq3::numeric_control::init_itjam = c.init_itjam;
        const auto r = solve("it_jam", "6x6", "hl", {5.0, 4.9}, 1.0, 2, 6.0, c.start);
        ASSERT_FALSE(r.run.stopped()) << c.what << r.run.message << r.run.out;
        EXPECT_TRUE(has_line(r.run.out, " Eigenvalue solver it_jam: ")) << c.what;
        EXPECT_TRUE(test_support::contains(r.run.out, " itere_max,itsub_max,eps_itere,eps_itsub=")) << c.what;
        EXPECT_NEAR(r.ev[0], 5.0, 1e-6) << c.what;
        EXPECT_NEAR(r.ev[1], 4.9, 1e-6) << c.what;
        EXPECT_NEAR(weight(r, 3, 1, 1), 1.0, 1e-6) << c.what;
        EXPECT_NEAR(weight(r, 4, 1, 2), 1.0, 1e-6) << c.what;
    }
}

// chearn: the solver's ascending -1.2, -1.1, -1.05 above the cutoff lose
// e_pot_shift = 0.1 and are stored descending, -1.15, -1.2, -1.3, state 1
// carrying the vector of -1.05.
TEST_F(KpHoleSolvers, ChearnStoresShiftedStatesDescending) {
    cn::schroedingerchearnhlcutoff = 0.5; // cutoff E_separate - 0.5 = -1.5
    sq3::discretize_kp_box::e_pot_shift = 0.1;
    const auto r = solve("chearn", "6x6", "hl", {-1.05, -1.1, -1.2}, -2.0, 3, -1.0);
    ASSERT_FALSE(r.run.stopped()) << r.run.message << r.run.out;
    EXPECT_TRUE(has_line(r.run.out, " Chebychev-Arnoldi (complex/ARPACK) output:"));
    const std::vector<double> want{-1.15, -1.2, -1.3};
    for (int m = 1; m <= 3; ++m) {
        EXPECT_NEAR(r.ev[static_cast<std::size_t>(m - 1)], want[static_cast<std::size_t>(m - 1)], 1e-10) << m;
        EXPECT_NEAR(weight(r, 2 + m, 1, m), 1.0, 1e-10) << m;
    }
}

TEST_F(KpHoleSolvers, RefusedModels) {
    struct row {
        const char *solver, *kind, *carrier, *message;
    };
    const row rows[] = {
        {"it_jam", "8x8", "el", "Error calculate_kp_eigenvalues: it_jam only for 4x4/6x6 k.p holes."},
        {"it_jam", "8x8", "hl", "Error calculate_kp_eigenvalues: it_jam only for 4x4/6x6 k.p holes."},
        {"chearn", "8x8", "el",
         "Error calculate_kp_eigenvalues: Chebychev-Arnoldi not implemented yet for electrons (8x8 k.p)."},
        {"chearn", "8x8", "hl",
         "Error calculate_kp_eigenvalues: Chebychev-Arnoldi not implemented yet for holes (8x8 k.p)."},
    };
    for (const auto& c : rows) {
        const auto r = solve(c.solver, c.kind, c.carrier, {1.0}, 0.0, 2, 0.5);
        EXPECT_TRUE(r.run.stopped()) << c.solver << " " << c.carrier;
        EXPECT_EQ(r.run.message, c.message);
    }
}

} // namespace
