// The sparse matrix-vector products of the OpenMP build: the same results on
// any number of threads (bit for bit where rows are split, to rounding where
// threads collect private vectors), the product of the matrix, the checks
// and edge cases of the one-thread form, and products called from inside a
// parallel region.
#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "numerical_library/LinEquPCG/amult.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix_products.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix_real.hpp"

#include "max_norm.hpp"
#include "sq3_random_store.hpp"

#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace sq3;
using cd = std::complex<double>;
using test_support::random_store;

constexpr int n = 3000;

template <class T> std::vector<T> random_vector(std::size_t size, unsigned seed) {
    std::mt19937 gen(seed);
    std::vector<T> v(size);
    for (auto& e : v)
        e = test_support::random_value<T>(gen);
    return v;
}

// The product of the matrix of entries (row, column, value), summed in long
// double: the independent reference.
struct entry {
    int i, j;
    cd v;
};
std::vector<cd> reference(const std::vector<entry>& entries, const std::vector<cd>& x) {
    std::vector<std::complex<long double>> y(x.size());
    for (const auto& e : entries)
        y[static_cast<std::size_t>(e.i) - 1] +=
            std::complex<long double>(e.v) * std::complex<long double>(x[static_cast<std::size_t>(e.j) - 1]);
    return {y.begin(), y.end()};
}
template <class T> std::vector<entry> entries_of(const sparse_store::record<T>& m, bool mirror) {
    std::vector<entry> es;
    const int rows = m.ija[0] - 2;
    for (int i = 1; i <= rows; ++i) {
        es.push_back({i, i, cd(m.sa[static_cast<std::size_t>(i) - 1])});
        for (int p = m.ija[static_cast<std::size_t>(i) - 1]; p < m.ija[static_cast<std::size_t>(i)]; ++p) {
            const cd v(m.sa[static_cast<std::size_t>(p) - 1]);
            const int j = m.ija[static_cast<std::size_t>(p) - 1];
            es.push_back({i, j, v});
            if (mirror) es.push_back({j, i, std::conj(v)});
        }
    }
    return es;
}

using test_support::relative_difference;

template <class T> std::vector<cd> widened(const std::vector<T>& v) {
    return {v.begin(), v.end()};
}

class ThreadedProducts : public ::testing::Test {
  protected:
    void SetUp() override {
        run_state::reset_all();
        sparse_matrix_real::allocatesparse_real(1, 1);
        sparse_matrix::allocatesparse(1, 1);
    }
    void TearDown() override {
        run_state::reset_all();
        omp_set_num_threads(1);
    }
};

// One product of the table: its result, and the entries of the matrix and
// the vector x it applies them to.
struct product_case {
    std::string name;
    bool row_split; // else private vectors
    std::function<std::vector<cd>()> run;
    std::vector<entry> entries;
    std::vector<cd> x;
};

// The matrices and vectors of the cases, in the tables of the fixture.
struct product_data {
    // The package keeps the strict upper triangle of the pattern.
    sparse_store::record<double> pattern = random_store<double>(n, 12, true, 400, 13);
    test_support::package_matrix symmetric = test_support::package_form(pattern, 0.0, 0);
    test_support::package_matrix general = test_support::package_form(pattern, 1.0, 16);
    std::vector<double> xr = random_vector<double>(2 * n, 14);
    std::vector<cd> xc = random_vector<cd>(2 * n, 15);
    std::vector<double> real_x{xr.begin(), xr.begin() + n};
    std::vector<cd> complex_x{xc.begin(), xc.begin() + n};
    // Every second value: x of the pointer forms, which take it at stride 2.
    template <class T> static std::vector<cd> every_second(const std::vector<T>& v) {
        std::vector<cd> w;
        for (int i = 0; i < n; ++i)
            w.push_back(v[2 * static_cast<std::size_t>(i)]);
        return w;
    }
};

// The package matrices: marker 0 mirrors each value, marker 1 keeps the
// mirrored values nza places behind, and itrans = 1 transposes.
std::vector<entry> package_entries(const test_support::package_matrix& p, bool general_store, int itrans) {
    std::vector<entry> es;
    const int nza = p.ja[static_cast<std::size_t>(n)] - p.ja[0];
    const auto a = [&](int k) { return p.a[static_cast<std::size_t>(k) - 1]; };
    for (int i = 1; i <= n; ++i) {
        es.push_back({i, i, a(i)});
        for (int k = p.ja[static_cast<std::size_t>(i) - 1]; k < p.ja[static_cast<std::size_t>(i)]; ++k) {
            const int j = p.ja[static_cast<std::size_t>(k) - 1];
            const double upper = a(k), lower = general_store ? a(k + nza) : a(k);
            es.push_back({i, j, itrans == 0 ? upper : lower});
            es.push_back({j, i, itrans == 0 ? lower : upper});
        }
    }
    return es;
}

// y of the pointer forms has stride 3; the entries between stay as they were.
template <class T, class Product> std::vector<cd> strided_result(Product product) {
    std::vector<T> ys(3 * n, T(7.0));
    product(ys);
    std::vector<cd> y;
    for (int i = 0; i < n; ++i) {
        y.push_back(ys[3 * static_cast<std::size_t>(i)]);
        EXPECT_EQ(ys[3 * static_cast<std::size_t>(i) + 1], T(7.0));
    }
    return y;
}

std::vector<product_case> product_cases(const product_data& d) {
    auto& real_upper = sparse_matrix_real::sparsev(1);
    real_upper = random_store<double>(n, 9, true, 400, 11);
    auto& hermitian = sparse_matrix::sparsev(1);
    hermitian = random_store<cd>(n, 9, true, 400, 12);
    const auto amult = [&d](const test_support::package_matrix& p, int itrans) {
        return [&d, &p, itrans] {
            std::vector<double> y(n, 5.0);
            mod_amult::amult_r(itrans, n, p.ja, p.a, d.real_x, y);
            return widened(y);
        };
    };
    const auto real_x = widened(d.real_x);
    std::vector<product_case> cases;
    cases.push_back(
        {"amult_r symmetric", false, amult(d.symmetric, 0), package_entries(d.symmetric, false, 0), real_x});
    cases.push_back(
        {"amult_r general", false, amult(d.general, 0), package_entries(d.general, true, 0), real_x});
    cases.push_back(
        {"amult_r transposed", false, amult(d.general, 1), package_entries(d.general, true, 1), real_x});
    for (bool upper : {true, false}) {
        const std::string kind = upper ? " symmetric" : " rows only";
        cases.push_back({"matvec_sparse_real" + kind, !upper,
                         [&d, upper] {
                             std::vector<double> y(n, 5.0);
                             sparse_matrix_rout_real::matvec_sparse_real(n, d.real_x, upper, 1, y);
                             return widened(y);
                         },
                         entries_of(real_upper, upper), real_x});
        cases.push_back({"matvec_sparse_real_pointer" + kind, true,
                         [&d, upper] {
                             return strided_result<double>([&](std::vector<double>& ys) {
                                 sparse_matrix_rout_real::matvec_sparse_real_pointer(
                                     n, {d.xr.data(), 2, n}, upper, 1, {ys.data(), 3, n});
                             });
                         },
                         entries_of(real_upper, upper), product_data::every_second(d.xr)});
    }
    cases.push_back({"matvec_sparse", false,
                     [&d] {
                         std::vector<cd> y(n, 5.0);
                         sparse_matrix_rout::matvec_sparse(n, d.complex_x, 1, y);
                         return y;
                     },
                     entries_of(hermitian, true), d.complex_x});
    cases.push_back(
        {"matvec_sparse_pointer", true,
         [&d] {
             return strided_result<cd>([&](std::vector<cd>& ys) {
                 sparse_matrix_rout::matvec_sparse_pointer(n, {d.xc.data(), 2, n}, 1, {ys.data(), 3, n});
             });
         },
         entries_of(hermitian, true), product_data::every_second(d.xc)});
    return cases;
}

TEST_F(ThreadedProducts, SameResultOnAnyNumberOfThreads) {
    const product_data d;
    for (const auto& c : product_cases(d)) {
        const auto expected = reference(c.entries, c.x);
        omp_set_num_threads(1);
        const auto one = c.run();
        EXPECT_LT(relative_difference(one, expected), 1e-12) << c.name;
        for (int threads : {2, 3, 8}) {
            omp_set_num_threads(threads);
            const auto several = c.run();
            if (c.row_split)
                EXPECT_EQ(several, one) << c.name << " on " << threads << " threads";
            else
                EXPECT_LT(relative_difference(several, one), 1e-12)
                    << c.name << " on " << threads << " threads";
            // A second product reuses the threads' vectors: nothing is left of the first.
            EXPECT_LT(relative_difference(c.run(), one), 1e-12) << c.name << " again on " << threads;
        }
    }
}

// The size check stops before any thread starts, y untouched; N = 0 and a y
// longer than N: y is zero past the rows. On four threads, as the products
// of the OpenMP build run.
TEST_F(ThreadedProducts, SizeCheckAndTheEntriesPastTheRows) {
    omp_set_num_threads(4);
    sparse_matrix_real::sparsev(1) = random_store<double>(4, 2, true, 3, 21);
    sparse_matrix::sparsev(1) = random_store<cd>(4, 2, true, 3, 22);
    std::vector<double> xr(6, 1.0), yr(6, 7.0);
    std::vector<cd> xc(6, 1.0), yc(6, 7.0);
    struct row {
        std::function<void()> product;
        std::string message;
    };
    const std::vector<row> rows = {
        {[&] { sparse_matrix_rout_real::matvec_sparse_real(3, xr, true, 1, yr); },
         "Error matvec_sparse_real: Vector has wrong dimension (sparseV(id)%ija(1) - 2 /= N)."},
        {[&] {
             sparse_matrix_rout_real::matvec_sparse_real_pointer(3, {xr.data(), 1, 6}, false, 1,
                                                                 {yr.data(), 1, 6});
         },
         "Error matvec_sparse_real_pointer: Vector has wrong dimension (sparseV(id)%ija(1) - 2 /= N)."},
        {[&] { sparse_matrix_rout::matvec_sparse(3, xc, 1, yc); },
         "Error matvec_sparse: Vector has wrong dimension (sparseV(id)%ija(1) - 2 /= N)."},
        {[&] {
             sparse_matrix_rout::matvec_sparse_pointer(3, {xc.data(), 1, 6}, 1, {yc.data(), 1, 6});
         },
         "Error matvec_sparse_pointer: Vector has wrong dimension (sparseV(id)%ija(1)-2 /= N)."}};
    for (const auto& r : rows) {
        out::capture cap;
        try {
            r.product();
            ADD_FAILURE() << "no stop: " << r.message;
        } catch (const stop_exception& e) {
            EXPECT_EQ(e.status(), 1);
        }
        EXPECT_EQ(cap.str(), " " + r.message + "\n sparseV(id)%ija(1) =            6\n N =            3\n");
        EXPECT_EQ(yr, std::vector<double>(6, 7.0));
        EXPECT_EQ(yc, std::vector<cd>(6, 7.0));
    }
    // y longer than N: the entries past N come back as zero.
    sparse_matrix_rout_real::matvec_sparse_real(4, xr, true, 1, yr);
    sparse_matrix_rout::matvec_sparse(4, xc, 1, yc);
    for (std::size_t k = 4; k < 6; ++k) {
        EXPECT_EQ(yr[k], 0.0);
        EXPECT_EQ(yc[k], cd(0.0));
    }
    const auto package = test_support::package_form(sparse_matrix_real::sparsev(1), 0.0, 0);
    std::vector<double> ya(6, 7.0);
    mod_amult::amult_r(0, 4, package.ja, package.a, xr, ya);
    EXPECT_EQ(ya[4], 0.0);
    EXPECT_EQ(ya[5], 0.0);
    // N = 0 (ija(1) = 2): y is zero and nothing else happens.
    sparse_matrix_real::sparsev(1) = random_store<double>(0, 0, true, 0, 0);
    sparse_matrix::sparsev(1) = random_store<cd>(0, 0, true, 0, 0);
    std::fill(yr.begin(), yr.end(), 7.0);
    std::fill(yc.begin(), yc.end(), cd(7.0));
    sparse_matrix_rout_real::matvec_sparse_real(0, xr, false, 1, yr);
    sparse_matrix_rout::matvec_sparse(0, xc, 1, yc);
    EXPECT_EQ(yr, std::vector<double>(6, 0.0));
    EXPECT_EQ(yc, std::vector<cd>(6, 0.0));
}

// The kind marker of the package matrix: a negative one is a diagonal
// matrix (its product the diagonal times x, as on one thread), 0 a
// symmetric store, which the transpose flag does not change.
TEST_F(ThreadedProducts, KindMarkerOfThePackageProduct) {
    const product_data d;
    auto diagonal = test_support::package_form(d.pattern, -1.0, 0);
    omp_set_num_threads(4);
    std::vector<double> y(n + 2, 7.0);
    mod_amult::amult_r(0, n, diagonal.ja, diagonal.a, d.xr, y);
    for (int i = 0; i < n; ++i)
        ASSERT_EQ(y[static_cast<std::size_t>(i)],
                  diagonal.a[static_cast<std::size_t>(i)] * d.xr[static_cast<std::size_t>(i)]);
    EXPECT_EQ(y[n], 0.0);
    EXPECT_EQ(y[n + 1], 0.0);
    std::vector<double> y0(n), y1(n);
    omp_set_num_threads(1);
    mod_amult::amult_r(0, n, d.symmetric.ja, d.symmetric.a, d.real_x, y0);
    mod_amult::amult_r(1, n, d.symmetric.ja, d.symmetric.a, d.real_x, y1);
    EXPECT_EQ(y0, y1);
}

// The fused inner product of the solvers' product equals the product
// followed by the inner product, on several threads too.
TEST_F(ThreadedProducts, ProductWithInnerProduct) {
    const product_data d;
    const auto w = random_vector<double>(n, 31);
    for (int threads : {1, 4}) {
        omp_set_num_threads(threads);
        std::vector<double> y(n), yp(n);
        mod_amult::amult_r(0, n, d.general.ja, d.general.a, d.real_x, y);
        const double dot = mod_amult::amult_ip_r(0, n, d.general.ja, d.general.a, d.real_x, yp, w);
        EXPECT_LT(relative_difference(widened(yp), widened(y)), 1e-12);
        double expected = 0.0;
        for (int i = 0; i < n; ++i)
            expected += w[static_cast<std::size_t>(i)] * yp[static_cast<std::size_t>(i)];
        EXPECT_EQ(dot, expected) << threads;
    }
}

// Threads of a parallel loop, each with a matrix of its own id: the product
// inside the region runs on its thread alone and equals a separate call.
TEST_F(ThreadedProducts, ProductsOfTwoThreadsInsideARegion) {
    sparse_matrix::deallocatesparse();
    sparse_matrix::allocatesparse(0, 1);
    sparse_matrix::sparsev(0) = random_store<cd>(n, 9, true, 400, 41);
    sparse_matrix::sparsev(1) = random_store<cd>(n, 9, true, 400, 42);
    const std::vector<std::vector<cd>> x = {random_vector<cd>(n, 43), random_vector<cd>(n, 44)};
    std::vector<std::vector<cd>> alone(2, std::vector<cd>(n)), inside(2, std::vector<cd>(n));
    omp_set_num_threads(1);
    for (int id = 0; id < 2; ++id)
        sparse_matrix_rout::matvec_sparse(n, x[static_cast<std::size_t>(id)], id,
                                          alone[static_cast<std::size_t>(id)]);
    omp_set_num_threads(2);
#pragma omp parallel
    {
        const auto id = static_cast<std::size_t>(omp_get_thread_num());
        for (int repeat = 0; repeat < 20; ++repeat)
            sparse_matrix_rout::matvec_sparse(n, x[id], static_cast<int>(id), inside[id]);
    }
    EXPECT_EQ(inside, alone);
}

} // namespace
