// Transpose, determinant and inverse of small dense real matrices.
#include "electronic_structure/TightBinding/lacewright/matrix_functions.hpp"

#include "common/stop.hpp"
#include "electronic_structure/TightBinding/lacewright/parameter.hpp"

#include <cmath>
#include <stdexcept>

namespace sq3::lacewright {

// Builds small dense matrices from rows and computes their transpose, determinant and inverse with
// 1-based indices. This constructor takes the column count from the first row and throws if
// another row differs; an empty list gives a 0 x 0 matrix. inverse rests on determinant for both
// its singularity test and its cofactors, and on transp for the last step.
real_matrix::real_matrix(std::initializer_list<std::initializer_list<double>> by_rows)
    : real_matrix(static_cast<int>(by_rows.size()),
                  by_rows.size() == 0 ? 0 : static_cast<int>(by_rows.begin()->size())) {
    int i = 0;
    for (const auto& row : by_rows) {
        ++i;
        if (static_cast<int>(row.size()) != cols)
            throw std::invalid_argument("real_matrix: rows of different lengths");
        int j = 0;
        for (const double x : row)
            (*this)(i, ++j) = x;
    }
}

real_matrix transp(const real_matrix& m) {
    real_matrix t(m.cols, m.rows);
    for (int j = 1; j <= m.cols; ++j)
        for (int i = 1; i <= m.rows; ++i)
            t(j, i) = m(i, j);
    return t;
}

double determinant(const real_matrix& m) {
    if (m.rows != m.cols) stop("ERROR in function 'determinant' : argument is not a square matrix.");
    const int n = m.rows;
    // An empty matrix counts as singular here, so inverse stops on it.
    if (n == 0) return 0.0;
    if (n == 1) return m(1, 1);
    if (n == 2) return m(1, 1) * m(2, 2) - m(2, 1) * m(1, 2);
    // Expansion along the first column.
    double det = 0.0;
    // One buffer serves all rows, since each pass overwrites every element. For n = 3 and i = 2 it
    // holds rows 1 and 3 of columns 2 and 3, with sign -1. The work grows like n factorial.
    real_matrix minor(n - 1, n - 1);
    for (int i = 1; i <= n; ++i) {
        for (int r = 1, mr = 0; r <= n; ++r) {
            if (r == i) continue;
            ++mr;
            for (int c = 2; c <= n; ++c)
                minor(mr, c - 1) = m(r, c);
        }
        const double sign = (i % 2 == 1) ? 1.0 : -1.0;
        det += sign * m(i, 1) * determinant(minor);
    }
    return det;
}

real_matrix inverse(const real_matrix& m) {
    if (m.rows != m.cols) stop("ERROR in function 'inverse' : argument is not a square matrix");
    const double d = determinant(m);
    // The threshold is absolute, so a regular matrix with very small entries can be refused too.
    if (std::fabs(d) <= parameter.emach)
        stop("Warning in function 'inverse' : argument has zero determinant - inverse does not exist");
    const int n = m.rows;
    if (n == 1) {
        real_matrix r(1, 1);
        r(1, 1) = 1.0 / m(1, 1);
        return r;
    }
    // Cofactor of (i, j): the determinant of m with row i and column j
    // cleared and a 1 where they cross.
    real_matrix cof(n, n);
    real_matrix c;
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j) {
            c = m;
            for (int k = 1; k <= n; ++k) {
                c(i, k) = 0.0;
                c(k, j) = 0.0;
            }
            // Set after the loop, which has just cleared the crossing element as well.
            c(i, j) = 1.0;
            cof(i, j) = determinant(c) / d;
        }
    // The inverse is the transposed cofactor matrix over d. For rows (1, 2) and (3, 4), d = -2 and
    // cof(1, 2) = -3 / -2 = 1.5, which belongs at (2, 1).
    return transp(cof);
}

} // namespace sq3::lacewright
