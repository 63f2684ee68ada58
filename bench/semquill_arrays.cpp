// Arrays at the sizes of a three-dimensional device: an indexed sweep of a 200^3 double array against the
// same sweep through a raw pointer (the indexed access should cost at most twice as much), saving and loading
// the array as a binary file, and the dense Hermitian eigensolver on a symmetric matrix of order 1000. Prints
// the time of each (best of five runs; the eigensolver once per driver).

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "numerics/array.hpp"

using semquill::Array;

namespace {

double seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

template <class F> double best(int runs, F&& body) {
    double fastest = 1e300;
    for (int r = 0; r < runs; ++r) {
        const auto start = std::chrono::steady_clock::now();
        body();
        fastest = std::min(fastest, seconds(start, std::chrono::steady_clock::now()));
    }
    return fastest;
}

} // namespace

int main(int argc, char** argv) {
    const int n = argc > 1 ? std::max(2, std::atoi(argv[1])) : 200;
    const int order = argc > 2 ? std::max(2, std::atoi(argv[2])) : 1000;

    // The grid over 0..n-1 in every direction, as the point arrays of the device use it.
    Array<double> grid(0, n - 1, 0, n - 1, 0, n - 1);
    for (int k = 0; k < grid.size(); ++k)
        grid[k] = 1e-3 * (k % 1013);
    volatile double sink = 0;

    // Each pass updates every point from its x neighbours: a stencil sweep as the discretizations do it.
    const double indexed = best(5, [&] {
        double sum = 0;
        for (int z = 0; z < n; ++z) {
            for (int y = 0; y < n; ++y) {
                for (int x = 1; x < n - 1; ++x) {
                    grid(x, y, z) = 0.5 * grid(x, y, z) + 0.25 * (grid(x - 1, y, z) + grid(x + 1, y, z));
                    sum += grid(x, y, z);
                }
            }
        }
        sink = sum;
    });
    const double raw = best(5, [&] {
        double* p = grid.data();
        const std::ptrdiff_t sy = n, sz = std::ptrdiff_t(n) * n;
        double sum = 0;
        for (int z = 0; z < n; ++z) {
            for (int y = 0; y < n; ++y) {
                double* row = p + z * sz + y * sy;
                for (int x = 1; x < n - 1; ++x) {
                    row[x] = 0.5 * row[x] + 0.25 * (row[x - 1] + row[x + 1]);
                    sum += row[x];
                }
            }
        }
        sink = sum;
    });

    const auto dir =
        std::filesystem::temp_directory_path() / ("semquill_bench_arrays_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "raw_potential.dat").string();
    const double save = best(5, [&] { grid.saveBinary(file.c_str()); });
    Array<double> loaded;
    const double load = best(5, [&] {
        loaded.undefine();
        loaded.loadBinary(file.c_str());
    });
    const bool same = Array<double>::deltaMax(grid, loaded) == 0;
    loaded.undefine();
    std::filesystem::remove_all(dir);

    // A symmetric matrix with a known spectrum: tridiag(-1, 2, -1) plus a small dense coupling.
    Array<double> a(1, order, 1, order), e(1, order), z(1, order, 1, order);
    double eigenTime[2] = {0, 0};
    for (int driver = 0; driver < 2; ++driver) {
        for (int j = 1; j <= order; ++j) {
            for (int i = 1; i <= order; ++i) {
                a(i, j) = (i == j ? 2.0 : std::abs(i - j) == 1 ? -1.0 : 0.0) + 1e-3 / (1 + i + j);
            }
        }
        const auto start = std::chrono::steady_clock::now();
        a.symDiagonalize(e, z, 1, order, 0.0, 0, driver == 0);
        eigenTime[driver] = seconds(start, std::chrono::steady_clock::now());
    }

    std::printf("indexed sweep of %d^3 doubles: %.4f s\n", n, indexed);
    std::printf("raw pointer sweep:             %.4f s  (indexed / raw = %.2f)\n", raw, indexed / raw);
    std::printf("saveBinary (%.0f MB):           %.4f s\n", 8.0 * grid.size() / 1e6, save);
    std::printf("loadBinary:                    %.4f s  (round trip %s)\n", load, same ? "exact" : "DIFFERS");
    std::printf("symDiagonalize order %d: RRR %.3f s, standard %.3f s (lowest eigenvalue %.6g)\n", order,
                eigenTime[0], eigenTime[1], e(1));
    for (auto* x : {&grid, &a, &e, &z})
        x->undefine();
    return same ? 0 : 1;
}
