// The free directions of a quantum well (the k plane y-z) or wire (the k line z): the quantum density of
// states of a parabolic band for one k point, and for a k integration the numerical symmetry analysis of
// the dispersion, the k grid reduced by the symmetry found, the map from the full grid to the reduced list,
// and the cells and fine points of the interpolated k integration.
//
// The grid has N points per direction: point (j, i) is the wave vector j kStep1 + i kStep2 with j and i in
// 1-N .. N-1 (i only 0 for a wire). Its symmetry order (1, 2, 4, 6, 8, 12) tells which wedge of it is
// solved; kMap gives every grid point the index of its image in the wedge.
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "driver/fatal.hpp"
#include "driver/output.hpp"
#include "numerics/matrix3.hpp"
#include "numerics/units.hpp"
#include "physics/band_edges.hpp"
#include "physics/global.hpp"
#include "physics/grid_neighbors.hpp"
#include "physics/quantum_solver.hpp"

namespace semquill {

namespace {

double dot(const KVector& a, const KVector& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

double length(const KVector& a) {
    return std::sqrt(dot(a, a));
}

KVector minus(const KVector& a, const KVector& b) {
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

double angleDegrees(const KVector& a, const KVector& b) {
    // Rounding can push the quotient of parallel vectors just outside [-1, 1], where acos gives
    // NaN. Both vectors must be nonzero.
    const double c = std::clamp(dot(a, b) / (length(a) * length(b)), -1.0, 1.0);
    return std::acos(c) * 180 / std::numbers::pi;
}

bool near(double a, double b) {
    return std::fabs(a - b) < 1e-6;
}

// The images of grid point (j, i) under the symmetry of the given order (K = N - 1).
std::vector<std::array<int, 2>> images(int order, bool mirror, int j, int i, int K) {
    // Orders 6 and 12 use grid axes 120 degrees apart, so a turn by 60 degrees sends (j, i) to (j
    // - i, j); (1, 0) goes to (1, 1). The parallelogram of the grid is not sixfold itself: the
    // entries with K fill its two corners with |j - i| > K, which the turns of the wedge do not
    // reach. The corner (-K, K), for instance, takes the index of (0, 0).
    switch (order) {
    case 1:
        return {};
    case 2:
        return {{-j, -i}};
    case 4:
        // Order 4 stands for two groups, inversion with a mirror or a quarter turn without one.
        // The flag tells them apart, and generateKPoints chooses its wedge by the same flag.
        if (mirror) return {{-j, -i}, {-j, i}, {j, -i}};
        return {{-j, -i}, {-i, j}, {i, -j}};
    case 6:
        if (!mirror) {
            std::vector<std::array<int, 2>> list = {{-j, -i},          {i - j, -j}, {j - i, j},
                                                    {i, i - j},        {-i, j - i}, {j - i - K, K - i},
                                                    {i - j + K, i - K}};
            // The other rows have j > i, so their general entries miss the edges j = -K and j = K
            // of the corners. Row 0 has to fill them.
            if (i == 0) {
                list.push_back({-K, K - j});
                list.push_back({K, j - K});
            }
            return list;
        }
        break;
    case 8:
        if (mirror) return {{-j, -i}, {-j, i}, {j, -i}, {i, j}, {-i, -j}, {-i, j}, {i, -j}};
        break;
    case 12:
        if (mirror)
            return {{-j, -i},
                    {-j, i - j},
                    {j, j - i},
                    {i - j, -j},
                    {j - i, j},
                    {-i, -j},
                    {i, j},
                    {i, i - j},
                    {-i, j - i},
                    {j - i, -i},
                    {i - j, i},
                    {j - i - K, K - i},
                    {i - j + K, i - K},
                    {i - K, i - j + K},
                    {K - i, j - i - K}};
        break;
    default:
        break;
    }
    // Also reached for order 6 with a mirror and for 8 or 12 without one. determineSymmetry
    // doubles the order when it finds a mirror, so it does not produce these pairs.
    fatalMessage("ERROR: Unknown symmetry (QuantumSolver::generateKMap)!");
}

} // namespace

// Stores a prefactor per subgrid point: 1 / sqrt(S) of the neighbouring boxes, weighted by their
// volumes, where S is the determinant of the inverse mass in the free directions. For a well with
// inverse masses 5 and 5 in the plane, 1 / sqrt(25) = 0.2 is the mass in units of m0.
void QuantumSolver::setupQuantumDos() {
    const Global& g = *global;
    if (!band || subgrid->dimensionChanged || g.nDim == 3) return;
    if (subgrid->axisMap[0] != 0 || subgrid->axisMap[1] != 1 || subgrid->axisMap[2] != 2)
        fatalMessage("ERROR: Only valid for orientation x-y-z (QuantumSolver::setupQuantumDos)!");
    out::line("Calculating quantum density of states ... (" + name + ")");
    // kB T m0 / (2 pi hbar^2), with m0 / hbar^2 = 1 / (2 hbar^2/(2 m0)).
    const double base = Units::kB * g.temperature / (4 * std::numbers::pi * Units::hbar2_2m0);
    // A well has two free directions and takes the full factor; a wire has one and takes the
    // square root.
    const double D = (g.nDim == 1 ? base : std::sqrt(base)) * degeneracy;
    Matrix3 R{};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            R(r, c) = rotation[r][c];
    if (quantumDos.hasData()) quantumDos.undefine();
    quantumDos.allocate(subgrid->pointRange);
    const int* n = subgrid->gridSize;
    const int* offset = subgrid->offsets;
    for (int z = 1; z <= n[2]; ++z)
        for (int y = 1; y <= n[1]; ++y)
            for (int x = 1; x <= n[0]; ++x) {
                const int P[3] = {x + offset[0], y + offset[1], z + offset[2]};
                double sum = 0;
                for (int b = 1; b <= g.nCenterNeighbors; ++b) {
                    const int c[3] = {P[0] + g.centerNeighbors(1, b), P[1] + g.centerNeighbors(2, b),
                                      P[2] + g.centerNeighbors(3, b)};
                    const double V = g.gridVol(c[0], c[1], c[2]);
                    // A box without volume adds nothing, and with zero masses 0 / sqrt(0) would
                    // turn the whole sum into NaN.
                    if (V == 0) continue;
                    Matrix3 W{};
                    for (int d = 0; d < 3; ++d)
                        W(d, d) = band->inverseMass(d + 1, c[0], c[1], c[2]);
                    W.rotate(R);
                    double S = 0;
                    if (g.nDim == 1) {
                        // The inverse-mass tensor of the free y-z plane: the Schur complement of W(x, x).
                        auto s = [&](int a, int b2) { return W(a, b2) - W(a, 0) * W(0, b2) / W(0, 0); };
                        // The rotation can couple the quantized direction to the free ones, so the
                        // plain y-z block would give the wrong mass for a tilted ellipsoid. With a
                        // diagonal W this is just W(1, 1) * W(2, 2).
                        S = s(1, 1) * s(2, 2) - s(1, 2) * s(2, 1);
                    } else {
                        // The inverse mass along the free z axis: the Schur complement of the x-y block.
                        const double det = W(0, 0) * W(1, 1) - W(0, 1) * W(1, 0);
                        const double u0 = (W(1, 1) * W(0, 2) - W(0, 1) * W(1, 2)) / det;
                        const double u1 = (W(0, 0) * W(1, 2) - W(1, 0) * W(0, 2)) / det;
                        S = W(2, 2) - W(2, 0) * u0 - W(2, 1) * u1;
                    }
                    sum += V / std::sqrt(S);
                }
                quantumDos(x, y, z) = D * sum * g.invBoxVol(P[0], P[1], P[2]);
            }
}

// Scales like the reciprocal vectors: doubling all three doubles the radius. The absolute value
// makes their order and handedness irrelevant.
double QuantumSolver::cellRadius() const {
    const double(&B)[3][3] = global->substrate.reciprocal;
    const double det = B[0][0] * (B[1][1] * B[2][2] - B[1][2] * B[2][1]) -
                       B[0][1] * (B[1][0] * B[2][2] - B[1][2] * B[2][0]) +
                       B[0][2] * (B[1][0] * B[2][1] - B[1][1] * B[2][0]);
    return std::cbrt(std::fabs(det) * 0.238732414637843);
}

void QuantumSolver::kPlaneDirections(double first[3], double second[3]) const {
    const double R = cellRadius();
    first[0] = 0.0;
    first[1] = R;
    first[2] = 0.0;
    second[0] = 0.0;
    second[1] = 0.0;
    second[2] = R;
}

// Finds the order by trial: the eigenvalues at one test point are compared with those at its
// turned and reflected images, at the cost of one eigenvaluesAtK call per image. Wells and wires
// start from order 2, which takes E(k) = E(-k) for granted without a test. setupKIntegration
// relies on the order, the mirror flag and kAxis left here.
void QuantumSolver::determineSymmetry(const Database& database, const Structure& structure,
                                      const Array<double>& potential, int debugLevel) {
    kCount2 = 1;
    subpoints2 = 0;
    mirror = false;
    symmetryOrder = 1;
    if (subgrid->dimensionChanged || global->nDim == 3 || kCount == 1) return;
    // For a wire, -1 makes the stride subpoints2 + 1 zero, so the interpolation ends up with a
    // single fine row.
    subpoints2 = -1;
    symmetryOrder = maxSymmetry == 1 ? 1 : 2;
    if (global->nDim == 2) return;

    kCount2 = kCount;
    subpoints2 = subpoints;
    const double* plane = global->substrate.inPlaneReciprocal;
    const KVector a1{0, plane[0], plane[1]}, a2{0, plane[2], plane[3]};
    kAxis = a1;

    // The lattice of the plane, as a report.
    const KVector d = minus(a2, a1);
    const double angle = angleDegrees(a1, a2);
    const double ratios[3] = {length(a1) / length(a2), length(a2) / length(d), length(d) / length(a1)};
    const char* lattice = "oblique -> C2";
    // The square is tested before the rectangle because both have 90 degrees. The name goes to the
    // output alone; the eigenvalues below decide the order.
    if (near(ratios[0], 1) && near(angle, 90)) {
        lattice = "square -> D4";
    } else if (near(ratios[0], 1) && near(angle, 60)) {
        lattice = "hexagonal -> D6";
    } else if (near(angle, 90)) {
        lattice = "primitive rectangular -> D2";
    } else if (near(ratios[0], 1) || near(ratios[1], 1) || near(ratios[2], 1)) {
        lattice = "centered rectangular -> D2";
    }
    std::ostream& os = out::stream();
    os << angle << "\t" << angleDegrees(d, a2) << "\t" << angleDegrees(d, a1) << "\t";
    for (double r : ratios)
        os << r << "\t";
    os << lattice << "\n";
    out::flush();

    // A symmetry maps the test point onto a point of the same eigenvalues.
    const KVector kt{0, (5 * a1[1] + a2[1]) / 6, (5 * a1[2] + a2[2]) / 6};
    // kt has to stay off the symmetry lines: on a mirror line it would be its own image, and the
    // test would pass without any symmetry. On a square lattice none of the candidates below is
    // parallel or perpendicular to its direction (5, 1).
    Array<double> reference, image;
    eigenvaluesAtK(database, structure, kt, potential, reference, debugLevel - 1);
    auto symmetric = [&](const KVector& k) {
        eigenvaluesAtK(database, structure, k, potential, image, debugLevel - 1);
        double sum = 0;
        for (int e = 0; e < std::min(image.size(), reference.size()); ++e)
            sum += (image[e] - reference[e]) * (image[e] - reference[e]);
        return std::sqrt(sum) < 1e-6;
    };
    // Sixfold is tried first and the first match ends the search; with no match the order stays 2.
    // A threefold axis is caught as well, since together with E(k) = E(-k) it is sixfold.
    for (const auto& [degrees, order] : {std::pair{60.0, 6}, std::pair{90.0, 4}}) {
        const double t = degrees * std::numbers::pi / 180;
        const KVector k{0, kt[1] * std::cos(t) + kt[2] * std::sin(t),
                        -kt[1] * std::sin(t) + kt[2] * std::cos(t)};
        if (symmetric(k)) {
            symmetryOrder = order;
            break;
        }
    }
    static const int candidates[16][2] = {{1, 0}, {0, 1},  {1, 1}, {1, -1}, {2, 1}, {2, -1}, {1, 2}, {1, -2},
                                          {1, 3}, {1, -3}, {2, 3}, {2, -3}, {3, 1}, {3, -1}, {3, 2}, {3, -2}};
    // Each m a1 + n a2 is the normal of a possible mirror line. The first that fits becomes kAxis,
    // so kStep1 runs along the normal and, on perpendicular axes, the reflection is the index
    // change from (j, i) to (-j, i).
    for (const auto& [m, n] : candidates) {
        os << m << " " << n << "\n";
        out::flush();
        KVector u{0, m * a1[1] + n * a2[1], m * a1[2] + n * a2[2]};
        const double L = length(u);
        for (double& c : u)
            c /= L;
        const double p = dot(u, kt);
        // Flips the part of kt along u: with u = (0, 1, 0), the point (0, 0.5, 0.1) becomes (0,
        // -0.5, 0.1).
        const KVector k{kt[0] - 2 * p * u[0], kt[1] - 2 * p * u[1], kt[2] - 2 * p * u[2]};
        if (symmetric(k)) {
            mirror = true;
            kAxis = u;
            break;
        }
    }
    if (debugLevel > 0) {
        os << (mirror ? "D" : "C") << symmetryOrder << "\n";
        out::flush();
    }
    // A mirror turns 2, 4 and 6 into 4, 8 and 12. The limits follow the doubling and replace
    // whatever was found; mirror may stay true then, which orders 1 and 2 ignore.
    if (mirror) symmetryOrder *= 2;
    if (maxSymmetry == 1) symmetryOrder = 1;
    if (maxSymmetry == 2) symmetryOrder = 2;
    for (Array<double>* a : {&reference, &image})
        if (a->hasData()) a->undefine();
}

// The call order matters: the steps give the points, generateKPoints records the grid indices that
// generateKMap numbers, and the interpolation needs the steps again. kPoints is emptied here
// because generateKPoints only appends.
void QuantumSolver::setupKIntegration() {
    kPoints.clear();
    if (subgrid->dimensionChanged || global->nDim == 3 || kCount == 1) {
        kPoints.push_back({0, 0, 0});
        return;
    }
    if (symmetryOrder == 0)
        fatalMessage("ERROR: Determine symmetry for k integration first (QuantumSolver::setupKIntegration)!");
    static const int known[] = {1, 2, 4, 6, 8, 12};
    if (std::find(std::begin(known), std::end(known), symmetryOrder) == std::end(known))
        fatalMessage("ERROR: Unknown symmetry for k integration (QuantumSolver::setupKIntegration)!");
    setKGridVectors();
    generateKPoints();
    generateKMap();
    setupKInterpolation();
}

void QuantumSolver::setKGridVectors() {
    // kCount must be above 1 here, which the early return of setupKIntegration ensures. A reach of
    // 0.4 with N = 5 gives dk = 0.1.
    const double dk = cellRadius() * relativeSize / (kCount - 1);
    if (global->nDim == 2) {
        kStep1 = {0, 0, dk};
        kStep2 = {0, 0, 0};
        return;
    }
    const double L = length(kAxis);
    kStep1 = {dk * kAxis[0] / L, dk * kAxis[1] / L, dk * kAxis[2] / L};
    // kStep2 is kStep1 turned by 120 degrees for the hexagonal orders and by 90 degrees otherwise,
    // so that symmetry turns lead from grid point to grid point. The index formulas in images()
    // depend on these angles.
    if (symmetryOrder % 3 == 0) {
        kStep2 = {0, -(std::sqrt(3.0) * kStep1[2] + kStep1[1]) / 2,
                  (std::sqrt(3.0) * kStep1[1] - kStep1[2]) / 2};
    } else {
        kStep2 = {0, -kStep1[2], kStep1[1]};
    }
}

void QuantumSolver::generateKPoints() {
    const int N = kCount, M = kCount2;
    kGridIndices_.clear();
    auto add = [&](int j, int i) {
        kPoints.push_back(
            {j * kStep1[0] + i * kStep2[0], j * kStep1[1] + i * kStep2[1], j * kStep1[2] + i * kStep2[2]});
        kGridIndices_.push_back({j, i});
    };
    // The first j of row i of the wedge; every row runs to N - 1.
    int (*first)(int, int) = nullptr;
    // For N = M = 3, order 2 keeps 3 + 5 + 5 = 13 of the 25 points, order 4 keeps 9 with a mirror
    // and 3 + 2 + 2 = 7 without, and order 8 keeps 3 + 2 + 1 = 6.
    switch (symmetryOrder) {
    case 1:
        for (int i = 1 - M; i <= M - 1; ++i)
            for (int j = 1 - N; j <= N - 1; ++j)
                add(j, i);
        return;
    case 2:
        first = [](int i, int n) { return i == 0 ? 0 : 1 - n; };
        break;
    case 4:
        // The unary plus makes both lambdas function pointers, which gives the two branches one
        // type. Without a mirror, j = 0 is left out above row 0, since (0, i) is the quarter turn
        // of (i, 0).
        first = mirror ? +[](int, int) { return 0; } : +[](int i, int) { return i == 0 ? 0 : 1; };
        break;
    case 6:
        if (!mirror) first = [](int i, int) { return i == 0 ? 0 : i + 1; };
        break;
    case 8:
        if (mirror) first = [](int i, int) { return i; };
        break;
    case 12:
        if (mirror) first = [](int i, int) { return 2 * i; };
        break;
    default:
        break;
    }
    if (!first) fatalMessage("ERROR: Unknown symmetry (QuantumSolver::generateKPoints)!");
    // A wire reaches order 2 at most and has M = 1, hence just row 0. The higher orders come from
    // wells, where M equals N.
    const int rows = symmetryOrder == 2 ? M : N;
    for (int i = 0; i <= rows - 1; ++i)
        for (int j = first(i, N); j <= N - 1; ++j)
            add(j, i);
}

void QuantumSolver::generateKMap() {
    const int N = kCount, M = kCount2, K = N - 1;
    // The spline is cleared before the arrays that were handed to it are released.
    kSpline.clear();
    for (Array<double>* a : {&kGridCoordinates, &energyGrid})
        if (a->hasData()) a->undefine();
    if (kMap.hasData()) kMap.undefine();
    kGridCoordinates.allocate(1, 2 * N - 1);
    for (int t = 1; t <= 2 * N - 1; ++t)
        kGridCoordinates(t) = t - N;
    kMap.allocate(1 - N, N - 1, 1 - M, M - 1);
    energyGrid.allocate(1 - N, N - 1, 1 - M, M - 1);
    // -1 is no valid point index, so it marks grid points that neither a wedge point nor an image
    // has reached.
    std::fill(kMap.data(), kMap.data() + kMap.size(), -1);
    std::fill(energyGrid.data(), energyGrid.data() + energyGrid.size(), 0.0);
    auto put = [&](int j, int i, int p) {
        if (j >= 1 - N && j <= N - 1 && i >= 1 - M && i <= M - 1) kMap(j, i) = p;
    };
    // The running index of a generated point follows the order of generateKPoints.
    for (int p = 0; p < int(kGridIndices_.size()); ++p) {
        const auto [j, i] = kGridIndices_[std::size_t(p)];
        put(j, i, p);
        for (const auto& [jj, ii] : images(symmetryOrder, mirror, j, i, K))
            put(jj, ii, p);
    }
    // energyGrid is still zero here. prepareStateInterpolation fills it for each state and then
    // calls prepare().
    if (global->nDim == 1) {
        kSpline.setValues(kGridCoordinates, kGridCoordinates, energyGrid, true);
    } else {
        kSpline.setValues(kGridCoordinates, energyGrid, true);
    }
}

void QuantumSolver::setupKInterpolation() {
    const int N = kCount, M = kCount2;
    const bool well = global->nDim == 1;
    cellEnd1 = N - 1;
    // M = 1 of a wire would leave no cells; the lower limit of 1 gives it one row.
    cellEnd2 = std::max(M - 1, 1);
    // A well of order 2 is cut into cells over the half i >= 0, and from order 4 on over the
    // quadrant j, i >= 0. For orders 6, 8 and 12 this is more than the solved wedge, with kMap
    // supplying the energies outside it.
    cellStart1 = (well && symmetryOrder < 4) || (!well && symmetryOrder < 2) ? 1 - N : 0;
    cellStart2 = symmetryOrder > 1 ? 0 : 1 - M;
    for (Array<double>* a : {&fineCoordinates1, &fineCoordinates2, &fineEnergies, &kDensity})
        if (a->hasData()) a->undefine();
    if (cellInterpolated.hasData()) cellInterpolated.undefine();
    cellInterpolated.allocate(cellStart1, cellEnd1 - 1, cellStart2, cellEnd2 - 1);
    std::fill(cellInterpolated.data(), cellInterpolated.data() + cellInterpolated.size(), 0);
    kDensity.allocate(cellStart1, cellEnd1 - 1, cellStart2, cellEnd2 - 1, 1, std::max(numStates, 1));
    std::fill(kDensity.data(), kDensity.data() + kDensity.size(), 0.0);
    const int n = subpoints;
    const double s = 1.0 / (n + 1);
    // Neighbouring cells share their border points. A well of order 2 with N = 5 and 3 subpoints
    // has 8 by 4 cells and 8 * 4 + 1 = 33 by 4 * 4 + 1 = 17 fine points.
    fineCount1 = (cellEnd1 - cellStart1) * (n + 1) + 1;
    fineCount2 = (cellEnd2 - cellStart2) * (subpoints2 + 1) + 1;
    fineEnergies.allocate(0, fineCount1 - 1, 0, fineCount2 - 1);
    std::fill(fineEnergies.data(), fineEnergies.data() + fineEnergies.size(), 0.0);
    fineCoordinates1.allocate(0, fineCount1 - 1);
    fineCoordinates2.allocate(0, fineCount2 - 1);
    // Clamped because t * s can round past the last grid coordinate and so leave the range of the
    // spline.
    for (int t = 0; t < fineCount1; ++t)
        fineCoordinates1(t) = std::clamp(cellStart1 + t * s, double(cellStart1), double(cellEnd1));
    for (int t = 0; t < fineCount2; ++t)
        fineCoordinates2(t) = std::clamp(cellStart2 + t * s, double(cellStart2), double(cellEnd2));
    // How often the cells repeat around the centre: 4 quadrants on perpendicular axes, 3 sectors
    // on axes 120 degrees apart. Order 8 gives 4 and order 12 gives 3. The factor is not included
    // in cellWeight.
    multiplicity = std::min(symmetryOrder, symmetryOrder % 3 == 0 ? 3 : 4);
    const double area = std::fabs(kStep1[1] * kStep2[2] - kStep1[2] * kStep2[1]);
    cellWeight = well ? area / ((n + 1.0) * (n + 1)) * 0.025330295910584444
                      : length(kStep1) / (n + 1) * 0.15915494309189535;
    cellWeight *= degeneracy;
    cellValues_.assign(std::size_t(n + 2) * std::size_t(n + 2), 0.0);
}

// Has to run after currentState changes and before its cells are interpolated. The flags are reset
// because fineEnergies still holds the previous state, while kDensity is cleared for this state
// alone.
void QuantumSolver::prepareStateInterpolation() {
    const int N = kCount, M = kCount2;
    for (int i = 1 - M; i <= M - 1; ++i)
        for (int j = 1 - N; j <= N - 1; ++j)
            energyGrid(j, i) = getEigenvalue(currentState, kMap(j, i));
    kSpline.prepare();
    std::fill(cellInterpolated.data(), cellInterpolated.data() + cellInterpolated.size(), 0);
    for (int i = cellStart2; i < cellEnd2; ++i)
        for (int j = cellStart1; j < cellEnd1; ++j)
            kDensity(j, i, currentState) = 0;
}

// Sets the mark of the cell but does not test it, so avoiding repeated work is up to the caller.
// With cellStart1 = -4 and m = 4, cell j = -3 fills columns 4 to 8 and its left neighbour 0 to 4;
// both write column 4.
void QuantumSolver::interpolateCell(int j, int i) {
    const int m = subpoints + 1;
    // The spline is a tensor product, so fixing j first and then i gives the values of the row-wise order.
    for (int c = 0; c <= m; ++c) {
        const int column = (j - cellStart1) * m + c;
        if (global->nDim == 1) {
            kSpline.evaluate(fineCoordinates1(column));
            for (int r = 0; r <= subpoints2 + 1; ++r) {
                const int row = (i - cellStart2) * (subpoints2 + 1) + r;
                fineEnergies(column, row) = kSpline.interpolate(fineCoordinates2(row));
            }
        } else {
            fineEnergies(column, 0) = kSpline.interpolate(fineCoordinates1(column));
        }
    }
    cellInterpolated(j, i) = 1;
}

} // namespace semquill
