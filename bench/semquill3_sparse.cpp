// The sparse store on a 7-point 3D matrix (default 100^3 = 10^6 rows, all
// six neighbours stored): unrestricted filling in reverse row order, the
// fill check, and 100 products with it.
// Usage: bench_semquill3_sparse [nodes per axis] [products]
#include "common/output.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix_products.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix_real.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix_rout.hpp"

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <vector>

// Builds the matrix with 6 on the diagonal and -1 for each neighbour, then multiplies it by a
// vector of ones. The store is used in a fixed order: allocate, set up with the sizes, add
// elements, finish, check, multiply. Each product then equals the row sums, whose total is known
// in closed form and is printed beside the computed one.
int main(int argc, char** argv) {
    using namespace sq3;
    using clock = std::chrono::steady_clock;
    const int m = argc > 1 ? std::atoi(argv[1]) : 100;
    const int products = argc > 2 ? std::atoi(argv[2]) : 100;
    const int n = m * m * m;
    // Row numbers count from 1 with i fastest: for m = 100, (1, 1, 1) is row 1 and (100, 100, 100)
    // is row 1000000.
    auto id = [m](int i, int j, int k) { return i + (j - 1) * m + (k - 1) * m * m; };
    // Each axis has m * m * (m - 1) neighbour pairs, stored in both directions, hence the 6:
    // 5940000 for m = 100. The count fits an int up to m = 710.
    const int offdiag = 6 * m * m * (m - 1);

    sparse_matrix_real::allocatesparse_real(1, 1);
    std::ostringstream quiet;
    out::set_stream(&quiet); // the store's memory lines
    // The filling time covers set-up, all additions and the finishing step, but not the check.
    const auto t0 = clock::now();
    sparse_matrix_rout_real::setup_sparse_matrix_real(n, offdiag, 1);
    for (int k = m; k >= 1; --k) {
        for (int j = m; j >= 1; --j) {
            for (int i = m; i >= 1; --i) {
                const int r = id(i, j, k);
                auto add = [&](int c, double v) {
                    sparse_matrix_rout_real::add_element_sparse_real(r, c, v, false, false, 1);
                };
                // Diagonal first, then neighbours on alternating sides, so columns arrive unsorted
                // within a row as well.
                add(r, 6.0);
                // The bounds tests matter because a wrong neighbour would still be a valid column:
                // for m = 100, row 101 starts a new line, and r - 1 is the far end of the line
                // before.
                if (i > 1) add(r - 1, -1.0);
                if (i < m) add(r + 1, -1.0);
                if (j > 1) add(r - m, -1.0);
                if (j < m) add(r + m, -1.0);
                if (k > 1) add(r - m * m, -1.0);
                if (k < m) add(r + m * m, -1.0);
            }
        }
    }
    sparse_matrix_rout_real::finish_filling_sparse_matrix_real(1);
    const double t_fill = std::chrono::duration<double>(clock::now() - t0).count();
    sparse_matrix_rout_real::check_sparse_matrix_real(1);
    out::set_stream(nullptr);

    std::vector<double> x(static_cast<std::size_t>(n), 1.0), y(static_cast<std::size_t>(n));
    const auto t1 = clock::now();
    double checksum = 0.0;
    for (int p = 0; p < products; ++p) {
        sparse_matrix_rout_real::matvec_sparse_real(n, x, false, 1, y);
        // Reads one entry per product so that every result is used; the remainder keeps the index
        // in range.
        checksum += y[static_cast<std::size_t>(p) % y.size()];
    }
    const double t_products = std::chrono::duration<double>(clock::now() - t1).count();
    // Row sums of the matrix: 6 minus the neighbours inside the box.
    double sum = 0.0;
    for (double v : y)
        sum += v;
    // For m = 100 this is 6000000 - 5940000 = 60000, one for each node on each of the six faces.
    const double expected = 6.0 * n - static_cast<double>(offdiag);

    out::print({"7-point matrix of", n, "rows,", offdiag, "off-diagonal elements"});
    out::write("(1x,A,F10.4,A)", {"unrestricted filling, reverse row order: ", t_fill, " s"});
    out::write("(1x,A,I5,A,F10.4,A)", {"products:                  ", products, " in", t_products, " s"});
    out::write("(1x,A,ES12.4,A,ES12.4)", {"sum of A*1: ", sum, "  expected: ", expected});
    (void)checksum;
    return 0;
}
