// The k points of the optics: a square grid in the plane of free motion of a well, reduced by a rotational
// symmetry of order 2 or 4 to the points actually solved; a line for a wire; k = 0 for a dot.
#include <cmath>
#include <string>

#include "driver/fatal.hpp"
#include "driver/output.hpp"
#include "physics/global.hpp"
#include "physics/optics/optics.hpp"
#include "physics/quantum_solver.hpp"

namespace semquill {

namespace {

void setVector(Array<double>& table, int n, const double a[3], double i, const double b[3], double l) {
    for (int d = 1; d <= 3; ++d)
        table(n, d) = i * a[d - 1] + l * b[d - 1];
}

} // namespace

void Optics::releaseKGrid() {
    for (Array<int>* a : {&gridKPoint, &gridSymmetryOp, &kMap})
        a->undefine();
    for (Array<double>* a : {&solvedKVectors, &gridKVectors})
        a->undefine();
}

void Optics::setupKPoints(const QuantumSolver& solver) {
    releaseKGrid();
    solver.kPlaneDirections(kDirection1, kDirection2);
    // Index kNumPoints lies at kRelativeSize of the direction vector, and m adds one ring outside
    // it. With 4 points and 0.1 the step is 0.025, m is 5, D is 11 and the grid ends at 0.125.
    const double scale = kRelativeSize / double(kNumPoints);
    for (int d = 0; d < 3; ++d) {
        kDirection1[d] *= scale;
        kDirection2[d] *= scale;
    }
    // Each step is a single component, y of the first direction and z of the second, which equals
    // the step length only for a direction along that axis.
    kExtent1 = kDirection1[1];
    kExtent2 = kDirection2[2];
    const int m = kNumPoints + 1;
    const int D = 2 * m + 1;
    // dimension counts the confined directions: 1 is a well, 2 a wire, 3 a dot.
    subPoints1 = dimension == 1 ? kSubPoints : 0;
    subPoints2 = dimension == 1 || dimension == 2 ? kSubPoints : 0;
    // This has to precede the sizing below, which derives the number of solved points from
    // symmetryOrder.
    if (solver.bandCount == 1) {
        symmetryOrder = 1;
        out::line("   Sorry, only C1 symmetry is currently supported for single band calculations.");
    }

    auto allocate = [&](int solved, int grid) {
        solvedCount = solved;
        gridCount = grid;
        gridKPoint.allocate(0, grid - 1);
        gridSymmetryOp.allocate(0, grid - 1);
        solvedKVectors.allocate(0, solved - 1, 1, 3);
        gridKVectors.allocate(0, grid - 1, 1, 3);
    };
    const double zero[3] = {0, 0, 0};

    if (dimension == 3) {
        allocate(1, 1);
        kMap.allocate(0, 0, 0, 0);
        kMap(0, 0) = 0;
        gridKPoint(0) = 0;
        gridSymmetryOp(0) = 0;
        setVector(solvedKVectors, 0, zero, 0, zero, 0);
        setVector(gridKVectors, 0, zero, 0, zero, 0);
        gammaIndex = 0;
        return;
    }
    if (dimension == 2) {
        if (symmetryOrder != 1) {
            out::line("   Sorry, only C1 symmetry is supported.");
            symmetryOrder = 1;
        }
        allocate(D, D);
        kMap.allocate(0, 0, -m, m);
        for (int c = -m; c <= m; ++c) {
            const int n = m + c;
            kMap(0, c) = n;
            gridKPoint(n) = n;
            gridSymmetryOp(n) = 0;
            setVector(solvedKVectors, n, zero, 0, kDirection2, c);
            setVector(gridKVectors, n, zero, 0, kDirection2, c);
        }
        gammaIndex = m;
        return;
    }
    if (dimension != 1) fatalMessage("not implemented");

    // A well: the grid over -m..m in both directions; which solved point each grid point uses depends on
    // the symmetry order.
    int solved;
    // For m = 5, order 1 solves all 121 points, order 2 the 66 with i >= 0, and order 4 the 30 of
    // one quadrant plus k = 0.
    if (symmetryOrder == 1)
        solved = D * D;
    else if (symmetryOrder == 2)
        solved = D * (m + 1);
    else if (symmetryOrder == 4)
        solved = m * (m + 1) + 1;
    else
        fatalMessage("symmetry not supported");
    allocate(solved, D * D);
    kMap.allocate(-m, m, -m, m);
    for (int i = -m; i <= m; ++i) {
        for (int l = -m; l <= m; ++l) {
            const int n = (i + m) * D + (l + m);
            kMap(i, l) = n;
            setVector(gridKVectors, n, kDirection1, i, kDirection2, l);
            int source = n, rotations = 0;
            if (symmetryOrder == 2) {
                // A point with i < 0 takes the states of (-i, -l), half a turn away: for m = 5,
                // (-2, 3) uses 11 * 2 + (5 - 3) = 24, the index of (2, -3).
                source = i >= 0 ? D * i + l + m : D * (-i) + (m - l);
                rotations = i >= 0 ? 0 : 1;
            } else if (symmetryOrder == 4) {
                // k = 0 is its own image under rotation and gets index 0. Each quadrant owns just
                // one of its half-axes, so no point falls in two. For m = 5, (-2, 3) uses 5 * 2 +
                // 3 = 13, the index of (3, 2), turned once.
                if (i == 0 && l == 0) {
                    source = 0;
                } else if (i > 0 && l >= 0) {
                    source = m * l + i;
                } else if (i <= 0 && l > 0) {
                    source = m * (-i) + l;
                    rotations = 1;
                } else if (i < 0 && l <= 0) {
                    source = m * (-l) + (-i);
                    rotations = 2;
                } else {
                    source = m * i - l;
                    rotations = 3;
                }
            }
            gridKPoint(n) = source;
            gridSymmetryOp(n) = rotations;
            // Each solved point has exactly one unrotated grid point, and only that one may write
            // the vector; a rotated one would replace it with a turned k.
            if (rotations == 0) setVector(solvedKVectors, source, kDirection1, i, kDirection2, l);
        }
    }
    // The solved index that i = l = 0 received above; for order 1 it is m * D + m, 60 for m = 5.
    gammaIndex = symmetryOrder == 1 ? (2 * m + 2) * m : symmetryOrder == 2 ? m : 0;
}

OpticsKGrid Optics::kGrid() const {
    OpticsKGrid g;
    g.dimension = dimension;
    g.k1First = kMap.lower(1);
    g.k2First = kMap.lower(2);
    g.k1Last = kMap.upper(1);
    g.k2Last = kMap.upper(2);
    for (int d = 0; d < 3; ++d) {
        g.direction1[d] = kDirection1[d];
        g.direction2[d] = kDirection2[d];
    }
    g.dk1 = kExtent1;
    g.dk2 = kExtent2;
    g.n1 = subPoints1;
    g.n2 = subPoints2;
    // The reference direction: the magnetic field's, else the growth axis of a well or a wire's axis.
    const double* B = global->magneticField;
    const double length = std::sqrt(B[0] * B[0] + B[1] * B[1] + B[2] * B[2]);
    // Without a usable field the comparisons yield 0 or 1: the x unit vector for a well, z for a
    // wire or dot. The length test also prevents a division by zero.
    for (int d = 0; d < 3; ++d)
        g.reference[d] =
            global->magneticFieldGiven && length > 0 ? B[d] / length : (dimension == 1 ? (d == 0) : (d == 2));
    return g;
}

} // namespace semquill
