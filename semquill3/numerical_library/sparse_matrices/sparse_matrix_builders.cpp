/*
 * Fills an already allocated row-indexed store from a dense matrix, and transposes real matrix 1
 * into separate arrays. Positions 1..n of sa hold the diagonal, and row i takes positions ija(i)
 * to ija(i + 1) - 1, with columns in ija and values in sa. One template serves the real and
 * complex builders, which differ in table, triangle and message.
 */
#include "numerical_library/sparse_matrices/sparse_matrix_builders.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix_real.hpp"

#include <cmath>
#include <string>

namespace sq3::sparse_store {

namespace {

// The diagonal is stored whatever its size; thresh applies to off-diagonal elements only.
template <class T>
void from_dense(record<T>& m, matrix_view<const T> a, int n, double thresh, int nmax, bool upper_only,
                const char* message) {
    // The positions written must exist in the target.
    if (!m.allocatedl || nmax > static_cast<int>(m.ija.size()) || static_cast<int>(m.ija.size()) < n + 1 ||
        a.rows() < n || a.cols() < n) {
        out::print(
            {"Error dense to sparse matrix: the target is not set up with nmax positions. nmax = ", nmax});
        stop();
    }
    m.pending.clear();
    auto ija = [&](int k) -> int& { return m.ija[static_cast<std::size_t>(k) - 1]; };
    auto sa = [&](int k) -> T& { return m.sa[static_cast<std::size_t>(k) - 1]; };
    for (int i = 1; i <= n; ++i)
        sa(i) = a(i, i);
    // Off-diagonal positions start at n + 2, after the n + 1 row starts. This first entry also
    // encodes the size: the transpose reads n back as ija(1) - 2.
    ija(1) = n + 2;
    int k = n + 2;
    for (int i = 1; i <= n; ++i) {
        for (int j = upper_only ? i + 1 : 1; j <= n; ++j) {
            // The negated comparison also drops not-a-number values, which a plain "< thresh" test
            // would keep.
            if (j == i || !(std::abs(a(i, j)) >= thresh)) continue;
            // Tested before the write, so position nmax itself may still be filled.
            if (k > nmax) {
                out::print({std::string(message)});
                stop();
            }
            sa(k) = a(i, j);
            ija(k) = j;
            ++k;
        }
        // Closes row i and opens the next; an empty row has equal starts. For n = 3 with only
        // a(1,3) kept, ija becomes 5, 6, 6, 6, 3.
        ija(i + 1) = k;
    }
    m.stored = k - (n + 2);
    m.last_row = n;
}

} // namespace

} // namespace sq3::sparse_store

namespace sq3::sparse_matrix_rout {

void num_rec_v_sp_m(int id, matrix_view<const std::complex<double>> a, int n, double thresh, int nmax) {
    sparse_store::from_dense(sparse_matrix::sparsev(id), a, n, thresh, nmax, false,
                             "nmax too small in varnel_version_of_sparse_matrix");
}

void num_rec_v_sp_m_upper(int id, matrix_view<const std::complex<double>> a, int n, double thresh, int nmax) {
    sparse_store::from_dense(sparse_matrix::sparsev(id), a, n, thresh, nmax, true,
                             "nmax too small in varnel_version_of_sparse_matrix");
}

} // namespace sq3::sparse_matrix_rout

namespace sq3::sparse_matrix_rout_real {

void numericalrecsparsematrix_real(matrix_view<const double> a, int n, double thresh, int nmax,
                                   bool only_upperl) {
    sparse_store::from_dense(sparse_matrix_real::sparsev(1), a, n, thresh, nmax, only_upperl,
                             "nmax too small in NumericalRecSparseMatrix_real.");
}

void transpose_sparse_matrix_real(std::vector<float>& sb, std::vector<int>& ijb) {
    auto& m = sparse_matrix_real::sparsev(1);
    // Must come before n and the row starts are read from the store.
    sparse_store::lay_out(m);
    const int n = m.ija[0] - 2;
    const std::size_t l = m.ija.size();
    sb.assign(l, 0.0f);
    ijb.assign(l, 0);
    auto ija = [&](int k) { return m.ija[static_cast<std::size_t>(k) - 1]; };
    for (int i = 1; i <= n; ++i)
        sb[static_cast<std::size_t>(i) - 1] = static_cast<float>(m.sa[static_cast<std::size_t>(i) - 1]);
    // Rows of the transpose by counting the columns; walking the rows in
    // order leaves the columns of each new row increasing.
    std::vector<int> count(static_cast<std::size_t>(n) + 2, 0);
    const int end = ija(n + 1);
    for (int p = n + 2; p < end; ++p)
        ++count[static_cast<std::size_t>(ija(p))];
    // Running sums of the column counts give the row starts. In the example above only column 3
    // has an element, so ijb starts 5, 5, 5, 6 and position 5 receives column 1.
    ijb[0] = n + 2;
    for (int c = 1; c <= n; ++c)
        ijb[static_cast<std::size_t>(c)] =
            ijb[static_cast<std::size_t>(c) - 1] + count[static_cast<std::size_t>(c)];
    // A copy of the starts serves as the write position of each new row, so ijb keeps its row
    // starts while the positions advance.
    std::vector<int> next(ijb.begin(), ijb.begin() + n);
    for (int i = 1; i <= n; ++i) {
        for (int p = ija(i); p < ija(i + 1); ++p) {
            const int c = ija(p);
            const int q = next[static_cast<std::size_t>(c) - 1]++;
            ijb[static_cast<std::size_t>(q) - 1] = i;
            sb[static_cast<std::size_t>(q) - 1] = static_cast<float>(m.sa[static_cast<std::size_t>(p) - 1]);
        }
    }
}

} // namespace sq3::sparse_matrix_rout_real
