// The sparse matrix-vector products of semquill3_x64 on one and on four
// threads, side by side: `matvec_sparse` (complex Hermitian store) and
// `amult_r` (real symmetric matrix of the conjugate-gradient package) on a
// matrix of 2e5 rows and 3e6 stored entries (the diagonal and 14 entries
// above it per row, within 3000 columns of it). The timings of 10 products
// on one thread and on four alternate, 15 rounds, and each figure is the
// best of its 15: on a shared machine the best time is the one least
// disturbed by other work.
// Usage: bench_semquill3_x64_threaded_products [rows] [threads]
#include "numerical_library/LinEquPCG/amult.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix_products.hpp"

#include "sq3_random_store.hpp"

#include <omp.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

double seconds(const std::function<void()>& products) {
    const auto t0 = std::chrono::steady_clock::now();
    products();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

template <class T> double relative_difference(const std::vector<T>& a, const std::vector<T>& b) {
    double diff = 0.0, scale = 0.0;
    for (std::size_t k = 0; k < a.size(); ++k) {
        diff = std::max(diff, std::abs(a[k] - b[k]));
        scale = std::max(scale, std::abs(b[k]));
    }
    return diff / scale;
}

} // namespace

int main(int argc, char** argv) {
    using namespace sq3;
    using cd = std::complex<double>;
    const int n = argc > 1 ? std::atoi(argv[1]) : 200000;
    const int threads = argc > 2 ? std::atoi(argv[2]) : 4;
    constexpr int products = 10, rounds = 15;

    sparse_matrix::allocatesparse(1, 1);
    sparse_matrix::sparsev(1) = test_support::random_store<cd>(n, 14, true, 3000, 1);
    const auto real = test_support::random_store<double>(n, 14, true, 3000, 2);
    const auto package = test_support::package_form(real, 0.0, 0);
    const std::size_t stored = sparse_matrix::sparsev(1).sa.size() - 1;
    std::vector<cd> xc(static_cast<std::size_t>(n), cd(1.0, 0.5)), yc(xc.size());
    std::vector<double> xr(static_cast<std::size_t>(n), 1.0), yr(xr.size());
    for (int i = 0; i < n; ++i) {
        xc[static_cast<std::size_t>(i)] = cd(std::sin(i), std::cos(i));
        xr[static_cast<std::size_t>(i)] = std::sin(0.5 * i);
    }

    std::printf("semquill3_x64_threaded_products: %d rows, %zu stored entries, %d products per timing\n", n,
                stored, products);
    std::printf("%-14s %12s %12s %9s %14s\n", "product", "1 thread ms", "threads ms", "speed-up",
                "rel. diff");
    int status = 0;
    const auto compare = [&](const char* name, const std::function<void()>& one_product, const auto& y) {
        const auto timed = [&](int team) {
            omp_set_num_threads(team);
            return seconds([&] {
                for (int k = 0; k < products; ++k)
                    one_product();
            });
        };
        omp_set_num_threads(1);
        one_product();
        const auto serial = y;
        omp_set_num_threads(threads);
        one_product();
        const double diff = relative_difference(y, serial);
        double t1 = 1e300, tn = 1e300;
        for (int r = 0; r < rounds; ++r) {
            t1 = std::min(t1, timed(1));
            tn = std::min(tn, timed(threads));
        }
        std::printf("%-14s %12.3f %12.3f %9.2f %14.3e   (%d threads)\n", name, 1e3 * t1 / products,
                    1e3 * tn / products, t1 / tn, diff, threads);
        if (diff > 1e-12) status = 1;
    };
    compare(
        "matvec_sparse", [&] { sparse_matrix_rout::matvec_sparse(n, xc, 1, yc); }, yc);
    compare(
        "amult_r", [&] { mod_amult::amult_r(0, n, package.ja, package.a, xr, yr); }, yr);
    return status;
}
