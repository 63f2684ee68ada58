// The current-block products by rows against current_matvec on stores of
// every layout the list can hold: rows out of order and split, entries
// below the diagonal and on it, a pattern that changes between solves and
// values that change under the same pattern.
#include "common/run_state.hpp"
#include "current_block/current_matrix.hpp"
#include "current_block/matrix_vector_multiplication/current_routines.hpp"
#include "grid_and_geometry/gitter.hpp"

#include "sq3_test_helpers.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

namespace c = sq3::current;
namespace cr = sq3::current_routines;

struct entry {
    int row, column;
    double value;
};

// Puts a store of n addresses with the diagonal 4 + a / 10 and `entries`.
void store(int n, const std::vector<entry>& entries) {
    sq3::gitter::lengvecv = n;
    c::diagv = sq3::array1<double>({n}, 0.0);
    for (int a = 1; a <= n; ++a)
        c::diagv(a) = 4.0 + 0.1 * a;
    const int e = static_cast<int>(entries.size());
    c::nummaelemente = e;
    c::matrixindicesm = sq3::array2<int>({e, 2}, 0);
    c::matrixwertev = sq3::array1<double>({e}, 0.0);
    for (int k = 1; k <= e; ++k) {
        const entry& t = entries[static_cast<std::size_t>(k - 1)];
        c::matrixindicesm(k, 1) = t.row;
        c::matrixindicesm(k, 2) = t.column;
        c::matrixwertev(k) = t.value;
    }
}

// Every product form of the row product against current_matvec.
void same_products(const cr::row_product& product, int n, const char* layout) {
    SCOPED_TRACE(layout);
    std::vector<double> x(static_cast<std::size_t>(n)), old(x.size());
    for (int a = 1; a <= n; ++a) {
        sq3::at1(x, a) = std::sin(1.3 * a) * std::pow(10.0, a % 5 - 2);
        sq3::at1(old, a) = std::cos(0.7 * a);
    }
    const auto near = [](double a, double b) {
        return std::abs(a - b) <= 1e-14 * (std::abs(a) + std::abs(b));
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const auto& [alpha, beta] : {std::pair{1.0, 0.0}, std::pair{-1.0, 1.0}, std::pair{0.5, 2.0}}) {
        std::vector<double> want(old), got(old);
        if (beta == 0.0) std::fill(got.begin(), got.end(), nan); // not read
        cr::current_matvec(alpha, x, beta, want);
        product(alpha, x, beta, got);
        for (int a = 1; a <= n; ++a)
            EXPECT_PRED2(near, sq3::at1(got, a), sq3::at1(want, a)) << alpha << " " << beta << " row " << a;
    }
    std::vector<double> want(x.size()), got(x.size(), nan);
    cr::current_matvec(1.0, x, 0.0, want);
    const double dot = product.times(x, got);
    double sum = 0.0;
    for (int a = 1; a <= n; ++a) {
        EXPECT_PRED2(near, sq3::at1(got, a), sq3::at1(want, a)) << "row " << a;
        sum += sq3::at1(x, a) * sq3::at1(want, a);
    }
    EXPECT_PRED2(near, dot, sum);
}

TEST(CurrentRowProduct, GivesTheProductsOfTheCoordinateStore) {
    sq3::run_state::reset_all();
    cr::row_product product;
    // A 3 x 3 grid's upper triangle, row after row.
    std::vector<entry> grid;
    for (int j = 0; j < 3; ++j)
        for (int i = 1; i <= 3; ++i) {
            const int a = i + 3 * j;
            if (i < 3) grid.push_back({a, a + 1, -1.0 - 0.01 * a});
            if (j < 2) grid.push_back({a, a + 3, -0.5 - 0.02 * a});
        }
    store(9, grid);
    product.take_store();
    same_products(product, 9, "grid");

    // The same pattern with other values: the values are taken again.
    for (int k = 1; k <= c::nummaelemente; ++k)
        c::matrixwertev(k) *= -3.0;
    c::diagv(5) = 1e-3;
    product.take_store();
    same_products(product, 9, "new values");

    // Rows out of order and split, entries below the diagonal, on it, and a
    // pair given twice: another pattern, whose lists are made anew.
    store(6, {{3, 4, -1.0},
              {1, 2, -2.0},
              {5, 2, -0.25},
              {3, 3, 0.5},
              {1, 6, -1e-3},
              {3, 5, -1.5},
              {2, 1, -0.75},
              {6, 6, 1e2}});
    product.take_store();
    same_products(product, 6, "any order");

    // A store without entries: the diagonal alone.
    store(4, {});
    product.take_store();
    same_products(product, 4, "diagonal");

    std::vector<double> x(4, 1.0), y(3);
    const auto r = test_support::run_captured([&] { product(1.0, x, 0.0, y); });
    EXPECT_TRUE(test_support::has_line(r.out, " Error current_matvec: Wrong dimension.")) << r.out;
    sq3::run_state::reset_all();
}

} // namespace
