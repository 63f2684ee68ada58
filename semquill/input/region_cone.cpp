// The cone shape: its quadric is found from two points of the base ellipse and the cone axis by a 6 x 6
// linear system for the six entries of a symmetric matrix.
#include "numerics/lapacke_cpp.hpp"

#include <cmath>

#include "driver/fatal.hpp"
#include "input/region_g.hpp"
#include "numerics/units.hpp"

namespace semquill {

RegionG::ConeG::ConeG() {
    addReal("diminution", diminution).setDefault(0.0);
}

void RegionG::ConeG::setupQuadric(int t) {
    // A top as large as the base would put the apex at infinity.
    if (!(diminution < 0.99999)) diminution = 0.99999;
    const double k = diminution / (1 - diminution);

    std::array<double, 2> pp{}, qq{};
    Point3 T{};
    double b = 0;
    localFrame(t, pp, qq, T, b);
    const double cp = (pp[0] + pp[1]) / 2, cq = (qq[0] + qq[1]) / 2;
    // Midpoints of the sides of the base rectangle, in (p, q, w).
    const Point3 Q[4] = {{pp[0], cq, b}, {pp[1], cq, b}, {cp, qq[0], b}, {cp, qq[1], b}};

    // The axis from X to the base plane, along the bisectors of the angles Q0-X-Q1 and Q2-X-Q3.
    const auto axisFrom = [&](const Point3& X) {
        Point3 e[4];
        for (int i = 0; i < 4; ++i) {
            const Point3 d{Q[i][0] - X[0], Q[i][1] - X[1], Q[i][2] - X[2]};
            const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
            e[i] = {d[0] / length, d[1] / length, d[2] / length};
        }
        const double sp = e[1][0] + e[0][0], spw = e[1][2] + e[0][2];
        const double sq = e[3][1] + e[2][1], sqw = e[3][2] + e[2][2];
        const double dw = b - X[2];
        return Point3{dw * sp / spw, dw * sq / sqw, ((dw / spw) * spw + (dw / sqw) * sqw) / 2};
    };
    const Point3 aT = axisFrom(T);
    const Point3 A{T[0] - k * aT[0], T[1] - k * aT[1], T[2] - k * aT[2]};
    const Point3 a = axisFrom(A);

    // Unknowns (M_pp, M_pq, M_pw, M_qq, M_qw, M_ww): the surface passes through Q1 and Q3, M_pq = 0, and the
    // axis is an eigenvector with eigenvalue -1. Row-major, leading dimension 6.
    const Point3 d1{Q[1][0] - A[0], Q[1][1] - A[1], Q[1][2] - A[2]};
    const Point3 d2{Q[3][0] - A[0], Q[3][1] - A[1], Q[3][2] - A[2]};
    const auto surfaceRow = [](const Point3& d) {
        return std::array<double, 6>{-d[0] * d[0], -2 * d[0] * d[1], -2 * d[0] * d[2],
                                     -d[1] * d[1], -2 * d[1] * d[2], -d[2] * d[2]};
    };
    std::array<std::array<double, 6>, 6> rows{};
    rows[0] = surfaceRow(d1);
    rows[1] = surfaceRow(d2);
    rows[2] = {0, -1, 0, 0, 0, 0};
    rows[3] = {-a[0], -a[1], -a[2], 0, 0, 0};
    rows[4] = {0, -a[0], 0, -a[1], -a[2], 0};
    rows[5] = {0, 0, -a[0], 0, -a[1], -a[2]};
    double matrix[36];
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j)
            matrix[6 * i + j] = rows[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
    double x[6] = {0, 0, 0, a[0], a[1], a[2]};
    lapack_int pivots[6];
    const lapack_int info = LAPACKE_dgesv(LAPACK_ROW_MAJOR, 6, 1, matrix, 6, pivots, x, 1);
    if (info != 0)
        fatalStop(
            "\nERROR: dgesv failure! Could not calculate cone quadric (RegionG::ConeG::setupQuadric)!\n");
    const std::array<double, 9> m{x[0], x[1], x[2], x[1], x[3], x[4], x[2], x[4], x[5]};
    storeQuadric(t, m, A, 0);
}

} // namespace semquill
