// Helpers of the Schroedinger and momentum operator tests: uniform coordinate tables, the evaluation of a
// k-form operator table at a wave vector, independent bulk k.p matrices written from their textbook forms,
// dense Hermitian eigenvalues, and the bulk block that an assembled operator of a homogeneous periodic grid
// applies to a constant envelope.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "numerics/array.hpp"
#include "numerics/dense_eigen.hpp"
#include "numerics/scalar.hpp"
#include "numerics/units.hpp"
#include "physics/discretization.hpp"
#include "physics/global.hpp"

namespace op_test {

using semquill::Array;
using semquill::complex8;
using Matrix = std::vector<complex8>; // n x n, row-major

// One copy per file, initialised after that file's copy of the units it is made from. An inline
// variable would be initialised once for the whole program, and clang may do that before the units it
// reads, leaving it 0.
const double hbar2m0 = semquill::Units::hbar2_2m0;

// Grid lines origin[d] + (i - 1) h[d] of n[d] points in each of the first nDim directions (a periodic
// direction also gets the line that ends the period), with the ghost rows.
inline void uniformGrid(Array<double>& table, int nDim, const int n[3], const double h[3],
                        const int boundary[3], const double origin[3] = nullptr) {
    const int rows = std::max({n[0], n[1], n[2]}) + 1;
    table.allocate(0, rows, 1, nDim);
    std::fill(table.data(), table.data() + table.size(), 0.0);
    for (int d = 1; d <= nDim; ++d)
        for (int i = 1; i <= n[d - 1] + 1; ++i)
            table(i, d) = (origin ? origin[d - 1] : 0) + (i - 1) * h[d - 1];
    semquill::setSimulationGrid(table, boundary, nDim, n);
}

// The wave-vector product of term t (the term order of physics/discretization.hpp).
inline double termFactor(int t, const double k[3]) {
    static constexpr int DIRS[17][2] = {{0, 0}, {0, 0}, {1, 1}, {1, 0}, {1, 0}, {2, 2},
                                        {1, 2}, {2, 1}, {2, 0}, {2, 0}, {3, 3}, {1, 3},
                                        {3, 1}, {2, 3}, {3, 2}, {3, 0}, {3, 0}};
    double f = 1;
    for (int d : DIRS[t])
        if (d != 0) f *= k[d - 1];
    return f;
}

// sum over p and t of params[p - 1] table(p, t, i, j) times the wave-vector product of t; params may be
// shorter than the table's parameter range (the rest count 0).
inline Matrix bulkMatrix(const Array<complex8>& table, const std::vector<double>& params, const double k[3]) {
    const int nBand = table.extent(3);
    Matrix H(std::size_t(nBand * nBand), 0.0);
    for (int i = 1; i <= nBand; ++i)
        for (int j = 1; j <= nBand; ++j)
            for (int p = 1; p <= std::min<int>(table.extent(1), int(params.size())); ++p)
                for (int t = 1; t <= 16; ++t)
                    H[std::size_t((i - 1) * nBand + j - 1)] +=
                        params[std::size_t(p - 1)] * table(p, t, i, j) * termFactor(t, k);
    return H;
}

inline std::vector<double> eigenvalues(Matrix H, int n) {
    // Hermitian: the row-major storage read column-major is the conjugate, with the same eigenvalues.
    std::vector<double> values(static_cast<std::size_t>(n));
    Matrix Z(std::size_t(n * n));
    semquill::lapack_diagonalize(n, H.data(), 1, n, 0, values.data(), Z.data(), true);
    return values;
}

inline double maxDifference(const Matrix& a, const Matrix& b) {
    double m = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        m = std::max(m, std::abs(a[i] - b[i]));
    return m;
}

inline double levi(int a, int b, int c) {
    return double((a - b) * (b - c) * (c - a)) / 2;
}

inline const complex8 PAULI[3][2][2] = {{{0, 1}, {1, 0}}, {{0, {0, -1}}, {{0, 1}, 0}}, {{1, 0}, {0, -1}}};

// Zincblende and wurtzite k.p parameters in the units of the tables (eV, eV nm^2, eV nm).
struct ZincblendeSet {
    double Ev, c, L, M, NP, NM, Delta, Ec, S, P, B;
    std::vector<double> params() const { return {Ev, c, L, M, NP, NM, Delta, Ec, S, P, B}; }
};
struct WurtziteSet {
    double Ev, c, L1, L2, M1, M2, M3, N1, N2, D1, D2, D3, Ec, S1, S2, P1, P2, B1, B2, B3;
    std::vector<double> params() const {
        return {Ev, c, L1, L2, M1, M2, M3, N1, N2, D1, D2, D3, Ec, S1, S2, P1, P2, B1, B2, B3};
    }
};

// The bulk k.p matrix in the basis S up, S down, X up, Y up, Z up, X down, Y down, Z down (6 bands: the
// last six) from its textbook form: free-electron term c k^2 on the valence diagonal, spin-orbit coupling
// (Delta / 3) L.sigma with <X_a|L_m|X_b> = -i eps(m, a, b), Kane coupling i P k_a + B k_b k_c.
struct Kane {
    int nBand;
    Matrix H;
    explicit Kane(int n) : nBand(n), H(std::size_t(n * n), 0.0) {}
    int p(int a, int s) const { return (nBand == 8 ? 2 : 0) + a + 3 * s; }
    complex8& at(int r, int c) { return H[std::size_t(r * nBand + c)]; }
    void spinOrbit(double scale, int m) {
        for (int s = 0; s < 2; ++s)
            for (int s2 = 0; s2 < 2; ++s2)
                for (int a = 0; a < 3; ++a)
                    for (int b = 0; b < 3; ++b)
                        at(p(a, s), p(b, s2)) += scale * complex8(0, -levi(m, a, b)) * PAULI[m][s][s2];
    }
    void kane(int a, complex8 v) {
        for (int s = 0; s < 2; ++s) {
            at(s, p(a, s)) += v;
            at(p(a, s), s) += std::conj(v);
        }
    }
};

inline Matrix zincblendeKane(const ZincblendeSet& m, const double k[3], int nBand) {
    Kane K(nBand);
    const double k2 = k[0] * k[0] + k[1] * k[1] + k[2] * k[2];
    for (int s = 0; s < 2; ++s)
        for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 3; ++b)
                K.at(K.p(a, s), K.p(b, s)) +=
                    a == b ? m.Ev + m.c * k2 + m.L * k[a] * k[a] + m.M * (k2 - k[a] * k[a])
                           : (m.NP + m.NM) * k[a] * k[b];
    for (int mm = 0; mm < 3; ++mm)
        K.spinOrbit(m.Delta / 3, mm);
    if (nBand == 8) {
        for (int a = 0; a < 3; ++a)
            K.kane(a, complex8(m.B * k[(a + 1) % 3] * k[(a + 2) % 3], m.P * k[a]));
        for (int s = 0; s < 2; ++s)
            K.at(s, s) += m.Ec + m.S * k2;
    }
    return K.H;
}

inline Matrix wurtziteKane(const WurtziteSet& m, const double k[3], int nBand) {
    Kane K(nBand);
    const double kx = k[0], ky = k[1], kz = k[2], k2 = kx * kx + ky * ky + kz * kz;
    const double block[3][3] = {
        {m.Ev + m.D1 + m.c * k2 + m.L1 * kx * kx + m.M1 * ky * ky + m.M2 * kz * kz, m.N1 * kx * ky,
         m.N2 * kx * kz},
        {m.N1 * kx * ky, m.Ev + m.D1 + m.c * k2 + m.M1 * kx * kx + m.L1 * ky * ky + m.M2 * kz * kz,
         m.N2 * ky * kz},
        {m.N2 * kx * kz, m.N2 * ky * kz, m.Ev + m.c * k2 + m.M3 * (kx * kx + ky * ky) + m.L2 * kz * kz}};
    for (int s = 0; s < 2; ++s)
        for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 3; ++b)
                K.at(K.p(a, s), K.p(b, s)) += block[a][b];
    K.spinOrbit(m.D2, 2);
    K.spinOrbit(m.D3, 0);
    K.spinOrbit(m.D3, 1);
    if (nBand == 8) {
        K.kane(0, complex8(m.B1 * ky * kz, m.P2 * kx));
        K.kane(1, complex8(m.B2 * kx * kz, m.P2 * ky));
        K.kane(2, complex8(m.B3 * kx * ky, m.P1 * kz));
        for (int s = 0; s < 2; ++s)
            K.at(s, s) += m.Ec + m.S1 * kz * kz + m.S2 * (kx * kx + ky * ky);
    }
    return K.H;
}

// Calls f(x, y, z) for every cell a solver fills: 1..n-1 along a bounded direction, 1..n along a periodic
// one, 1 along an undiscretized one.
template <class T, class F> void forCells(const semquill::Discretization<T>& op, F&& f) {
    int upper[3];
    for (int d = 0; d < 3; ++d)
        upper[d] = d >= op.nDim ? 1 : (op.boundary[d] == 3 ? op.gridSize[d] : op.gridSize[d] - 1);
    for (int z = 1; z <= upper[2]; ++z)
        for (int y = 1; y <= upper[1]; ++y)
            for (int x = 1; x <= upper[0]; ++x)
                f(x, y, z);
}

// The band block that the assembled (symmetrized) operator of a homogeneous periodic grid with equal box
// volumes applies to constant envelopes: H(i, j) = (1 / N) sum over points p, q of A(p of band i, q of band
// j).
inline Matrix assembledBlock(semquill::Discretization<complex8>& op) {
    Array<complex8> D;
    op.matrix.activate();
    op.matrix.createDense(D);
    const int N = op.gridSize[0] * op.gridSize[1] * op.gridSize[2], nBand = op.nBlock;
    Matrix H(std::size_t(nBand * nBand), 0.0);
    for (int i = 0; i < nBand; ++i)
        for (int j = 0; j < nBand; ++j)
            for (int p = 1; p <= N; ++p)
                for (int q = 1; q <= N; ++q)
                    H[std::size_t(i * nBand + j)] += D(p + N * i, q + N * j) / double(N);
    D.undefine();
    return H;
}

// The dense matrix of an assembled operator, row-major.
inline Matrix denseMatrix(semquill::Discretization<complex8>& op) {
    Array<complex8> D;
    op.matrix.activate();
    op.matrix.createDense(D);
    const int n = D.extent(1);
    Matrix M(std::size_t(n * n));
    for (int r = 1; r <= n; ++r)
        for (int c = 1; c <= n; ++c)
            M[std::size_t((r - 1) * n + c - 1)] = D(r, c);
    D.undefine();
    return M;
}

// Rotations (region to crystal, columns the region axes in crystal components).
inline void axesToRotation(const double x[3], const double y[3], const double z[3], double R[3][3]) {
    const double* axes[3] = {x, y, z};
    for (int a = 0; a < 3; ++a) {
        const double n =
            std::sqrt(axes[a][0] * axes[a][0] + axes[a][1] * axes[a][1] + axes[a][2] * axes[a][2]);
        for (int r = 0; r < 3; ++r)
            R[r][a] = axes[a][r] / n;
    }
}

// Region x along crystal [110] (y [-110], z [001]) and along [111] (y [1-10], z [11-2]); and a general
// orientation, x [110], y [-111], z [1-12], under which every term kind of a k.p table occurs.
struct Rotations {
    double R110[3][3], R111[3][3], general[3][3];
    Rotations() {
        const double a1[3] = {1, 1, 0}, a2[3] = {-1, 1, 0}, a3[3] = {0, 0, 1};
        axesToRotation(a1, a2, a3, R110);
        const double b1[3] = {1, 1, 1}, b2[3] = {1, -1, 0}, b3[3] = {1, 1, -2};
        axesToRotation(b1, b2, b3, R111);
        const double c1[3] = {1, 1, 0}, c2[3] = {-1, 1, 1}, c3[3] = {1, -1, 2};
        axesToRotation(c1, c2, c3, general);
    }
};

} // namespace op_test
