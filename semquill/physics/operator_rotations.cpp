/*
 * Changes the axes of operator tables and zeroes the terms a lower-dimensional grid does not use.
 * A table carries directions in two places, the term index and, for three-component blocks, the
 * band indices; rotateOperators turns the first and rotateBlockComponents the second. They act on
 * different indices, so either may run first, and a table whose bands are vector components needs
 * both.
 */
#include "physics/operator_rotations.hpp"

#include <algorithm>

#include "driver/fatal.hpp"

namespace semquill {

// Second-order coefficients become R^T M R and first-order ones R^T v, so the columns of R are the
// new axes written in the old ones. For R(1, 0) = 1, R(0, 1) = -1, R(2, 2) = 1 and zeros
// elsewhere, the new M[0][0] is the old M[1][1] and the new v[1] is -v[0].
template <class T> void rotateTermSlice(T* slice, int nParam, const Matrix3& R) {
    auto at = [&](int p, int t) -> T& { return slice[(p - 1) + std::ptrdiff_t(nParam) * (t - 1)]; };
    for (int p = 1; p <= nParam; ++p) {
        // Copied out first, because every rotated entry mixes old entries that the loop below
        // overwrites.
        T M[3][3], v[3], w[3];
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j)
                M[i][j] = at(p, OPERATOR_TERMS[i][j]);
            v[i] = at(p, OPERATOR_TERMS[i][3]);
            w[i] = at(p, OPERATOR_TERMS[i][4]);
        }
        for (int i = 0; i < 3; ++i) {
            for (int l = 0; l < 3; ++l) {
                T sum = 0;
                for (int c = 0; c < 3; ++c)
                    for (int j = 0; j < 3; ++j)
                        sum += R(c, i) * M[c][j] * R(j, l);
                at(p, OPERATOR_TERMS[i][l]) = sum;
            }
            T sv = 0, sw = 0;
            for (int c = 0; c < 3; ++c) {
                sv += R(c, i) * v[c];
                sw += R(c, i) * w[c];
            }
            at(p, OPERATOR_TERMS[i][3]) = sv;
            at(p, OPERATOR_TERMS[i][4]) = sw;
        }
    }
}

template <class T> void rotateOperators(Array<T>& operators, const Matrix3& R) {
    const int n = operators.dimensions();
    if (n != 2 && n != 4) fatalMessage("rotateOperators(): incorrect array dimension");
    // The slice arithmetic takes upper(1) as the parameter count and 16 terms per block, which
    // holds only for these ranges.
    if (operators.lower(1) != 1 || operators.lower(2) != 1 || operators.upper(2) != 16)
        fatalMessage("rotateOperators(): incorrect array ranges");
    if (n == 4 && (operators.lower(3) != 1 || operators.lower(4) != 1))
        fatalMessage("rotateOperators(): incorrect array bases");
    const int nParam = operators.upper(1);
    const int blocks = n == 4 ? operators.extent(3) * operators.extent(4) : 1;
    for (int b = 0; b < blocks; ++b)
        rotateTermSlice(operators.data() + std::ptrdiff_t(b) * nParam * 16, nParam, R);
}

template void rotateTermSlice(double*, int, const Matrix3&);
template void rotateTermSlice(complex8*, int, const Matrix3&);
template void rotateOperators(Array<double>&, const Matrix3&);
template void rotateOperators(Array<complex8>&, const Matrix3&);

void rotateBlockComponents(Array<double>& operators, const Matrix3& R) {
    // A one-band table has no band indices to turn and is left as it is.
    if (operators.dimensions() < 4) return;
    for (int d = 3; d <= 4; ++d)
        if (operators.lower(d) != 1 || operators.upper(d) != 3)
            fatalMessage("rotateBlockComponents(): incorrect array ranges");
    const int p0 = operators.lower(1), p1 = operators.upper(1);
    for (int p = p0; p <= p1; ++p)
        for (int t = 1; t <= 16; ++t) {
            // The nine old components are needed until the last new one is formed.
            double T[3][3];
            for (int c = 0; c < 3; ++c)
                for (int j = 0; j < 3; ++j)
                    T[c][j] = operators(p, t, c + 1, j + 1);
            for (int i = 0; i < 3; ++i)
                for (int l = 0; l < 3; ++l) {
                    double sum = 0;
                    for (int c = 0; c < 3; ++c)
                        for (int j = 0; j < 3; ++j)
                            sum += R(c, i) * T[c][j] * R(j, l);
                    operators(p, t, i + 1, l + 1) = sum;
                }
        }
}

// Keeps terms 1 to 4 in one dimension and 1 to 9 in two, the ones setDerivativeForm can fill
// there; three dimensions clear nothing. A k-form table must not be cleared before that call,
// which still reads the higher terms for k_parallel.
void clearUnusedTerms(Array<double>& operators, int nDim) {
    const int first = nDim == 1 ? 5 : nDim == 2 ? 10 : 17;
    if (first > 16) return;
    const int blocks = operators.dimensions() == 4 ? operators.extent(3) * operators.extent(4) : 1;
    for (int b = 0; b < blocks; ++b) {
        // Unfolds b with i running fastest, for band ranges that start at 1: with extent(3) = 3, b
        // = 5 gives j = 2 and i = 3.
        const int j = operators.dimensions() == 4 ? b / operators.extent(3) + 1 : 0;
        const int i = operators.dimensions() == 4 ? b % operators.extent(3) + 1 : 0;
        for (int t = first; t <= 16; ++t)
            for (int p = operators.lower(1); p <= operators.upper(1); ++p) {
                if (operators.dimensions() == 4)
                    operators(p, t, i, j) = 0;
                else
                    operators(p, t) = 0;
            }
    }
}

} // namespace semquill
