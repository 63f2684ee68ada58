// The driver of the look-ahead QMR solver on a small nonsymmetric system:
// its solution against an LU solve, the relative residual it promises, the
// three files it writes in the working directory, the fixed tolerance, and
// the printed end of the solve for a foreign preconditioner, a step limit
// that is too small, and step limits and a system size the solver refuses.
#include "current_poisson/current_poisson_coupled/qmr_driver.hpp"

#include "common/run_state.hpp"
#include "numerical_library/matrix_view.hpp"

#include <gtest/gtest.h>
#include <lapacke.h>

#include "sq3_test_helpers.hpp"

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
namespace qd = sq3::mod_qmr_driver;

namespace {

constexpr int n = 30;

// A convection-diffusion band with a far coupling: nonsymmetric, diagonally
// dominant (condition number below 10).
sq3::matrix<double> system_matrix() {
    sq3::matrix<double> a(n, n, 0.0);
    for (int i = 1; i <= n; ++i) {
        a(i, i) = 4.0;
        if (i > 1) a(i, i - 1) = -0.5;
        if (i < n) a(i, i + 1) = -1.5;
        if (i + 5 <= n) a(i, i + 5) = 0.3;
    }
    return a;
}

std::vector<double> right_hand_side() {
    std::vector<double> b(n);
    for (int i = 0; i < n; ++i)
        b[static_cast<std::size_t>(i)] = std::sin(0.7 * i + 0.3) + 0.2;
    return b;
}

double norm(const std::vector<double>& v) {
    double s = 0.0;
    for (double e : v)
        s += e * e;
    return std::sqrt(s);
}

class QmrDriver : public ::testing::Test {
  protected:
    fs::path old_dir = fs::current_path();
    fs::path dir = test_support::fresh_dir("qmr_driver");
    sq3::matrix<double> a = system_matrix();
    int products = 0, transposed_products = 0;
    // y := A x or y := A^T x, counted.
    qd::product product = [this](bool transposed, std::span<const double> x, std::span<double> y) {
        (transposed ? transposed_products : products) += 1;
        for (int i = 1; i <= n; ++i) {
            double s = 0.0;
            for (int j = 1; j <= n; ++j)
                s += (transposed ? a(j, i) : a(i, j)) * x[static_cast<std::size_t>(j - 1)];
            y[static_cast<std::size_t>(i - 1)] = s;
        }
    };

    void SetUp() override {
        sq3::run_state::reset_all();
        fs::current_path(dir);
    }
    void TearDown() override {
        fs::current_path(old_dir);
        test_support::remove_scratch_dir(dir);
        sq3::run_state::reset_all();
    }
};

TEST_F(QmrDriver, SolvesTheSystemToItsToleranceAndWritesTheSolution) {
    const std::vector<double> b = right_hand_side();
    std::vector<double> x(n, 7.0);
    int iterations = 200;
    double tolerance = 1e-10; // the driver uses its own
    // INFO(2) is set to 0 by the driver, whatever the caller leaves there.
    std::array<int, 4> info{11112, 7, 0, 0};
    const auto r = test_support::run_captured(
        [&] { qd::qmr_driver(product, n, x, iterations, tolerance, info, b, "none"); });
    ASSERT_FALSE(r.stopped()) << r.out;
    EXPECT_EQ(info[0], 0);
    EXPECT_TRUE(test_support::has_line(r.out, " The residual norm has converged.")) << r.out;
    EXPECT_DOUBLE_EQ(tolerance, 1e-4);
    EXPECT_GT(iterations, 0);
    EXPECT_LE(iterations, n);
    EXPECT_GT(products, 0);
    EXPECT_GT(transposed_products, 0);

    // The promise of a converged solve: ||b - A x|| <= 1e-4 ||b||.
    std::vector<double> ax(n);
    product(false, x, ax);
    std::vector<double> residual(n);
    for (int i = 0; i < n; ++i)
        residual[static_cast<std::size_t>(i)] =
            b[static_cast<std::size_t>(i)] - ax[static_cast<std::size_t>(i)];
    EXPECT_LE(norm(residual), 1e-4 * norm(b));

    // Against an LU solve: the error is at most the condition number times
    // the relative residual.
    sq3::matrix<double> lu = system_matrix();
    std::vector<double> reference = b;
    std::vector<lapack_int> pivots(n);
    ASSERT_EQ(LAPACKE_dgesv(LAPACK_COL_MAJOR, n, 1, &lu(1, 1), n, pivots.data(), reference.data(), n), 0);
    std::vector<double> error(n);
    for (int i = 0; i < n; ++i)
        error[static_cast<std::size_t>(i)] =
            x[static_cast<std::size_t>(i)] - reference[static_cast<std::size_t>(i)];
    EXPECT_LE(norm(error), 1e-3 * norm(reference));

    // qmr_x.dat holds the returned solution, one value per line in E25.17.
    const auto lines = test_support::lines_of(test_support::read_file(dir / "qmr_x.dat"));
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const std::string& line = lines[static_cast<std::size_t>(i)];
        EXPECT_EQ(line.size(), 25u) << line;
        const double v = std::stod(line);
        EXPECT_NEAR(v, x[static_cast<std::size_t>(i)], 1e-15 * std::abs(x[static_cast<std::size_t>(i)])) << i;
    }
    // The residual history and the trace of the solve.
    EXPECT_FALSE(test_support::read_file(dir / "qmr_res.txt").empty());
    EXPECT_FALSE(test_support::read_file(dir / "qmr_messages.txt").empty());
}

TEST_F(QmrDriver, SaysHowTheSolveEnded) {
    struct row {
        const char* what;
        int unknowns;
        int iterations;
        const char* preconditioner;
        bool stops;
        int code;
        const char* line;
    };
    const row rows[] = {
        {"a preconditioner other than none", n, 200, "ilu", true, 0,
         " Error qmr_driver: The specified preconditioner is not valid for QMRducpl: ilu"},
        {"a step limit below the steps needed", n, 2, "none", false, 4, " The algorithm did not converge."},
        {"a step limit below 1", n, 0, "none", false, 2, " Invalid inputs encountered."},
        {"a negative step limit", n, -5, "none", false, 2, " Invalid inputs encountered."},
        {"a system without unknowns", 0, 200, "none", false, 2, " Invalid inputs encountered."},
    };
    for (const row& c : rows) {
        const std::vector<double> b = right_hand_side();
        std::vector<double> x(n, 0.0);
        int iterations = c.iterations;
        double tolerance = 1e-4;
        std::array<int, 4> info{11112, 0, 0, 0};
        const auto r = test_support::run_captured([&] {
            qd::qmr_driver(product, c.unknowns, x, iterations, tolerance, info, b, c.preconditioner);
        });
        EXPECT_EQ(r.stopped(), c.stops) << c.what << "\n" << r.out;
        EXPECT_TRUE(test_support::has_line(r.out, c.line)) << c.what << "\n" << r.out;
        if (c.stops) {
            // Nothing is written before the stop.
            for (const char* file : {"qmr_x.dat", "qmr_res.txt", "qmr_messages.txt"})
                EXPECT_FALSE(fs::exists(dir / file)) << c.what << " " << file;
        } else {
            EXPECT_EQ(info[0], c.code) << c.what;
            EXPECT_TRUE(fs::exists(dir / "qmr_x.dat")) << c.what;
        }
        for (const char* file : {"qmr_x.dat", "qmr_res.txt", "qmr_messages.txt"})
            fs::remove(dir / file);
    }
}

} // namespace
