/*
 * Builds the run-wide device description from the input section, the material database and the
 * grid. Data flow in one direction through Global::setup: grid lines give point counts and the
 * coordinate table, setSimulationGrid adds the ghost rows, calcGridVol turns spacings into cell
 * shares, and calcInvBoxVol sums these into boxes. The substrate comes last, since it needs the
 * temperature, rotation and axis indices stored before; its vectors are rotated, inverted and
 * searched for an in-plane pair. setSolverSwitches reads the dimension from a Global that is
 * already set up.
 */
#include "physics/global.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "database/database.hpp"
#include "database/material_db.hpp"
#include "driver/fatal.hpp"
#include "input/execute_in.hpp"
#include "input/global_in.hpp"
#include "input/trim_and_split.hpp"
#include "numerics/boundary_layers_and_formats.hpp"
#include "numerics/units.hpp"
#include "physics/grid_neighbors.hpp"

namespace semquill {

namespace {

// c must not be the same array as a or b, because its entries are written while the inputs are
// still being read.
void cross(const double a[3], const double b[3], double c[3]) {
    c[0] = a[1] * b[2] - a[2] * b[1];
    c[1] = a[2] * b[0] - a[0] * b[2];
    c[2] = a[0] * b[1] - a[1] * b[0];
}

double dot(const double a[3], const double b[3]) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

double norm(const double a[3]) {
    return std::sqrt(dot(a, a));
}

// Candidates tried by the in-plane search before it gives up.
constexpr int IN_PLANE_CANDIDATES = 1000;

// E h_o + F h_u = g' by the extended Euclidean algorithm with truncating division.
void bezout(int a, int b, long long& E, long long& F, long long& g) {
    long long oldR = a, r = b, oldS = 1, s = 0, oldT = 0, t = 1;
    while (r != 0) {
        const long long q = oldR / r;
        long long tmp = oldR - q * r;
        oldR = r;
        r = tmp;
        tmp = oldS - q * s;
        oldS = s;
        s = tmp;
        tmp = oldT - q * t;
        oldT = t;
        t = tmp;
    }
    E = oldS;
    F = oldT;
    g = oldR;
}

// Called with absolute values, so the result is not negative. A zero argument returns the other
// one, and two zeros return 0.
int gcd(int a, int b) {
    while (b != 0) {
        const int t = a % b;
        a = b;
        b = t;
    }
    return a;
}

// Searches the two in-plane vectors; false when no pair was found within the bound.
bool searchInPlane(const double a[3][3], const std::array<int, 3>& h, double D, double u[3], double v[3]) {
    double c23[3];
    cross(a[1], a[2], c23);
    // Cell volume divided by layer spacing is the area of one primitive cell in the plane: a cube
    // of edge 0.5 with D = 0.5 gives 0.125 / 0.5 = 0.25.
    const double area = std::fabs(dot(a[0], c23)) / D;
    // Picks a direction with zero index if one of the first two has it, so one of the remaining
    // two is nonzero unless h is all zero. That case returns false below, before gcd could yield a
    // zero divisor.
    const int s = h[0] == 0 ? 0 : h[1] == 0 ? 1 : 2;
    const int o = (s + 1) % 3, w = (s + 2) % 3;
    const int hs = h[s], ho = h[o], hu = h[w];
    if (ho == 0 && hu == 0) return false;
    std::vector<std::array<double, 3>> candidates;
    for (int N = 0; N < IN_PLANE_CANDIDATES; ++N) {
        long long E = 0, F = 0;
        // Without a share of a[s], the shortest in-plane combination is (hu, -ho) divided by the
        // common divisor. For h = (1,0,0), ho = 0 and hu = 1 give E = 1, F = 0, which is the
        // vector a[2].
        if (N == 0) {
            const int g = gcd(std::abs(ho), std::abs(hu));
            E = hu / g;
            F = -ho / g;
        } else if (hu != 0) {
            long long g = 1;
            bezout(ho, hu, E, F, g);
            // The product is formed in 64 bits, since N times an index could exceed an int. When g
            // divides the target, the coefficients for g are scaled by target / g to meet the
            // plane condition. For h = (1,0,0) and N = 1 the target is 0, which leaves a[1].
            const long long target = -(long long)N * hs;
            // Coefficients past 64 bits belong to no lattice vector the search could use.
            if (g != 0 && target % g == 0 &&
                (__builtin_mul_overflow(E, target / g, &E) || __builtin_mul_overflow(F, target / g, &F)))
                continue;
        } else {
            E = 1;
            F = 0;
            if (ho != 0 && (-(long long)N * hs) % ho == 0) E = -(long long)N * hs / ho;
        }
        std::array<double, 3> c{};
        for (int k = 0; k < 3; ++k)
            c[k] = double(E) * a[o][k] + double(F) * a[w][k] + double(N) * a[s][k];
        for (const auto& m : candidates) {
            double x[3];
            cross(m.data(), c.data(), x);
            // Parallel vectors give 0 and pairs that skip lattice points give a multiple of the
            // area, so a match means the pair generates the full plane lattice. For the cube
            // above, a[1] and a[2] give 0.25 and are accepted.
            if (std::fabs(norm(x) - area) < 1e-6) {
                double p[3] = {c[0], c[1], c[2]}, q[3] = {m[0], m[1], m[2]};
                // Lattice reduction of the pair.
                do {
                    // The shorter vector becomes p, then its nearest whole multiple is removed
                    // from q. Both steps keep the lattice and the area unchanged: p = (1,0,0), q =
                    // (3,1,0) gives mu = 3 and q = (0,1,0). The loop ends once q is no longer
                    // shorter than p. p cannot be zero, because the pair passed the area test.
                    if (norm(p) > norm(q))
                        for (int k = 0; k < 3; ++k)
                            std::swap(p[k], q[k]);
                    const double mu = std::floor(dot(p, q) / dot(p, p) + 0.5);
                    for (int k = 0; k < 3; ++k)
                        q[k] -= mu * p[k];
                } while (norm(q) < norm(p));
                for (int k = 0; k < 3; ++k) {
                    u[k] = p[k];
                    v[k] = q[k];
                }
                return true;
            }
        }
        candidates.push_back(c);
    }
    return false;
}

} // namespace

// To be called before substrate values are read; the zeros of an absent substrate would otherwise
// enter the calculation unnoticed.
void SubstrateLattice::require(const char* where) const {
    if (!present)
        fatalMessage(
            std::string("ERROR: No substrate given: the \"global\" section needs a \"substrate\" (") + where +
            ")!");
}

Global::Global() = default;

// noexcept(false) lets an exception raised while the arrays are released leave the destructor
// instead of ending the program.
Global::~Global() noexcept(false) {
    simGrid.undefine();
    centerNeighbors.undefine();
    cellCorners.undefine();
    gridVol.undefine();
    invBoxVol.undefine();
}

// The two grid checks come first because the later steps index grid lines and divide by volumes
// built from them. The order of the grid steps is fixed: ghost rows before cell shares, cell
// shares before box volumes.
void Global::setup(const GlobalIn& section, const Database& database, const Grid& grid) {
    if (gridIsEmpty(grid)) fatalMessage("ERROR: Grid is empty (Global::setup)!");
    if (section.dimension != gridDimension(grid)) {
        const Group* simulate[] = {&section.simulate1D, &section.simulate2D, &section.simulate3D};
        // The clamp keeps the index into simulate valid even if the section holds a dimension
        // outside 1 to 3.
        const int d = std::clamp(section.dimension, 1, 3);
        const std::array<int, 3> lines = gridLineCounts(grid);
        fatalMessage("ERROR: Grid is degenerate (Global::setup)!\nThe simulation is " + std::to_string(d) +
                     "D (" + simulate[d - 1]->groupLocation() +
                     "), but the grid has more than one line along " + std::to_string(gridDimension(grid)) +
                     " of its directions (lines along x, y, z: " + std::to_string(lines[0]) + ", " +
                     std::to_string(lines[1]) + ", " + std::to_string(lines[2]) + ").");
    }

    nDim = section.dimension;
    temperature = section.temperature;
    temperatureLocation = section.itemLocation("temperature", formatG(temperature));
    const std::array<double, 3> field = section.getMagneticField();
    for (int k = 0; k < 3; ++k)
        magneticField[k] = field[k];
    magneticFieldGiven = section.magnetic_field.isLinked();
    magneticFieldLocation = magneticFieldGiven
                                ? section.magnetic_field.itemLocation(
                                      "strength", formatG(section.magnetic_field.strength / Units::T))
                                : "";
    crystal = section.crystal;
    for (int j = 0; j < 3; ++j)
        for (int k = 0; k < 3; ++k)
            rotation[j][k] = section.orientation(j, k);
    // For another crystal value there are no axis indices and hkl is set to zeros. Only the x and
    // y axes are kept.
    const CrystalIn* axes = crystal == 0 ? &section.crystal_zb : crystal == 1 ? &section.crystal_wz : nullptr;
    for (int k = 0; k < 3; ++k) {
        hkl[0][k] = axes ? axes->x_hkl[k] : 0;
        hkl[1][k] = axes ? axes->y_hkl[k] : 0;
    }

    const std::array<int, 3> lines = gridLineCounts(grid);
    for (int d = 0; d < 3; ++d) {
        // Code 3 marks a periodic direction and 2 the others. A direction with a single line is
        // not treated as periodic, whatever its flag says.
        boundary[d] = lines[d] > 1 && grid[d].periodic == 1 ? 3 : 2;
        nLines[d] = lines[d];
        // The last line of a periodic direction repeats the first, so it is no point of its own:
        // 11 lines give 10 points if periodic and 11 otherwise.
        nPoints[d] = lines[d] > 1 ? lines[d] - grid[d].periodic : lines[d];
    }
    gridCoordinateTable(grid, simGrid);
    pointRange.set(1, nPoints[0], 1, nPoints[1], 1, nPoints[2]);
    // Cells start at 0 so that the first point has a cell on its lower side; in a periodic
    // direction this is the cell across the boundary.
    cellRange.set(0, nPoints[0], 0, nPoints[1], 0, nPoints[2]);
    for (int d = 0; d < 3; ++d) {
        gridSize[d] = nPoints[d];
        // A direction with 5 lines gets limit 5 and inner cells 1 to 4; one with a single line
        // gets 2, so a loop below the limit still visits cell 1.
        cellLimit[d] = nLines[d] < 3 ? 2 : nLines[d];
    }
    setSimulationGrid(simGrid, boundary, nDim, gridSize);
    // Releasing the old storage lets a repeated setup with other grid sizes allocate anew;
    // otherwise the size checks in the volume functions would stop the run.
    gridVol.undefine();
    calcGridVol(gridVol, boundary, nDim, gridSize, simGrid);
    invBoxVol.undefine();
    calcInvBoxVol(invBoxVol, nDim, gridSize, gridVol);

    // Two boxes per used direction: 2 in 1D, 4 in 2D, 8 in 3D.
    nCenterNeighbors = 1 << nDim;
    centerNeighbors.undefine();
    centerNeighbors.allocate(1, 3, 1, nCenterNeighbors);
    for (int i = 0; i < centerNeighbors.size(); ++i)
        centerNeighbors[i] = 0;
    GridNeighbors::setCenterNeighbors(centerNeighbors, nDim);
    cellCorners.undefine();
    cellCorners.allocate(1, 3, 1, nCenterNeighbors);
    // Shifts the offsets -1 and 0 to 0 and 1, turning the boxes around a point into the corner
    // points of a cell. Unused directions get no shift, since they have a single point.
    for (int b = 1; b <= nCenterNeighbors; ++b)
        for (int d = 1; d <= 3; ++d)
            cellCorners(d, b) = centerNeighbors(d, b) + (d <= nDim ? 1 : 0);

    setupSubstrate(section, database);
}

// Starts from an empty lattice, so a repeated setup keeps nothing of the former substrate. The
// present flag is set at the very end, after the other entries are filled.
void Global::setupSubstrate(const GlobalIn& section, const Database& database) {
    substrate = SubstrateLattice{};
    const int index = section.substrate.materialIndex;
    // Without a substrate the lattice stays absent (zeros); readers that need it stop through require().
    if (index < 0 || index >= int(database.materials.size())) return;
    const MaterialDb& material = *database.materials[index];
    const double x = section.substrate.alloy_x, y = section.substrate.alloy_y, z = section.substrate.alloy_z;

    const std::array<double, 3> constants = material.latticeConstants(temperature, x, y, z);
    for (int k = 0; k < 3; ++k)
        substrate.latticeConstants[k] = constants[k];

    const Matrix3 vectors = material.latticeVectors(temperature, x, y, z);
    double crystalVectors[3][3], a[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            crystalVectors[i][j] = vectors(i, j);
    // The vectors are brought into simulation coordinates first, so the reciprocal vectors and the
    // in-plane pair below are in that system as well.
    rotateVectors(a, rotation, crystalVectors);
    reciprocalVectors(substrate.reciprocal, a);

    const std::array<int, 3> xAxis{hkl[0][0], hkl[0][1], hkl[0][2]};
    // The search works with the reduced indices, while the layer spacing is requested for the
    // indices as given in the input.
    const std::array<int, 3> h = material.reducedIndices(xAxis);
    const double D = material.layerSpacing(xAxis, temperature, x, y, z);
    double plane[3][3] = {};
    if (!searchInPlane(a, h, D, plane[0], plane[1])) {
        // The plane of x_hkl and the lattice of the substrate at the run's temperature, which a temperature
        // far beyond any crystal's expands beyond any search.
        const CrystalIn& crystal = section.crystal == 0 ? section.crystal_zb : section.crystal_wz;
        std::string text = "ERROR: No in-plane lattice found for x_hkl = (";
        text += std::to_string(xAxis[0]) + "," + std::to_string(xAxis[1]) + "," + std::to_string(xAxis[2]);
        text +=
            ") within " + std::to_string(IN_PLANE_CANDIDATES) + " candidates (Global::setup)!\nThe plane is ";
        text += crystal.itemLocation("x_hkl", formatString("[%d, %d, %d]", xAxis[0], xAxis[1], xAxis[2]));
        text += "; the substrate '" + material.getName() + "' has the lattice constants ";
        text += formatG(constants[0] / Units::nm) + ", " + formatG(constants[1] / Units::nm) + ", ";
        text += formatG(constants[2] / Units::nm) + " nm at ";
        text += section.itemLocation("temperature", formatG(temperature)) + ".";
        fatalMessage(text);
    }
    // The unit vector along x completes the pair to a basis, so the three-dimensional formula can
    // be reused. The first two reciprocal vectors are then normal to x, and their y and z
    // components suffice. In-plane vectors 0.5 along y and 0.5 along z give 2 pi / 0.5 = 12.57
    // along each.
    plane[2][0] = 1;
    double b[3][3];
    reciprocalVectors(b, plane);
    substrate.inPlaneReciprocal[0] = b[0][1];
    substrate.inPlaneReciprocal[1] = b[0][2];
    substrate.inPlaneReciprocal[2] = b[1][1];
    substrate.inPlaneReciprocal[3] = b[1][2];

    const Matrix3 eps = material.opticalDielectricTensor(x, y, z);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            substrate.opticalDielectric[i][j] = eps(i, j);
    // Points into the database without owning the material, so the database has to outlive this
    // Global.
    substrate.material = &material;
    substrate.alloy[0] = x;
    substrate.alloy[1] = y;
    substrate.alloy[2] = z;
    substrate.present = true;
}

// Gives other callers the same search, but stops the run on failure instead of returning false.
// This message has no input location, because only the indices are known here.
void inPlaneLattice(const double a[3][3], const std::array<int, 3>& h, double D, double u[3], double v[3]) {
    if (!searchInPlane(a, h, D, u, v))
        fatalMessage("ERROR: No in-plane lattice found for x_hkl = (" + std::to_string(h[0]) + "," +
                     std::to_string(h[1]) + "," + std::to_string(h[2]) + ") within " +
                     std::to_string(IN_PLANE_CANDIDATES) + " candidates (Global::setup)!");
}

// Each row of in is one vector; component k of its result is the product with column k of
// rotation. The function returns out, so a call can be used directly as an argument.
double (*rotateVectors(double out[3][3], const double rotation[3][3], const double in[3][3]))[3] {
    // The local result allows out and in to be the same array.
    double result[3][3];
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k) {
            double sum = 0;
            for (int j = 0; j < 3; ++j)
                sum += rotation[j][k] * in[i][j];
            result[i][k] = sum;
        }
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k)
            out[i][k] = result[i][k];
    return out;
}

// The three vectors must be linearly independent, or the volume is 0 and the factor infinite. b
// must not be the same array as a, whose rows are still read after the first row of b is written.
// A left-handed set gives a_i . b_i = -2 pi, which spans the same reciprocal lattice.
void reciprocalVectors(double b[3][3], const double a[3][3]) {
    double c[3];
    cross(a[1], a[2], c);
    const double volume = std::fabs(dot(a[0], c));
    const double factor = 2 * M_PI / volume;
    for (int i = 0; i < 3; ++i) {
        cross(a[(i + 1) % 3], a[(i + 2) % 3], c);
        for (int k = 0; k < 3; ++k)
            b[i][k] = factor * c[k];
    }
}

void setSimulationGrid(Array<double>& simGrid, const int boundary[3], int dimension, const int sizes[3]) {
    const int maxSize = std::max({sizes[0], sizes[1], sizes[2]});
    // The table needs rows 0 to the largest point count plus 1, and at least one column per used
    // direction.
    if (simGrid.dimensions() != 2 || simGrid.lower(1) != 0 || simGrid.upper(1) != maxSize + 1 ||
        simGrid.lower(2) != 1 || simGrid.upper(2) < dimension)
        fatalMessage("setSimulationGrid(): simGrid has incorrect dimensions!");
    for (int d = 1; d <= dimension; ++d) {
        const int n = sizes[d - 1];
        auto x = [&](int i) -> double& { return simGrid(i, d); };
        if (boundary[d - 1] == 3) {
            // Row n+1 normally holds the repeated last line. If it does not lie beyond row n, the
            // last spacing is used for the gap across the boundary.
            if (x(n + 1) - x(n) <= 0) x(n + 1) = 2 * x(n) - x(n - 1);
            // The gap below the first point equals the one above the last, so cells 0 and n
            // describe the same interval. With x(1) = 0, x(n) = 3 and x(n+1) = 4, x(0) becomes -1.
            x(0) = x(1) - (x(n + 1) - x(n));
        } else {
            // Outside a non-periodic direction the ghost points continue the outermost spacing:
            // points at 0 and 1 give x(0) = -1.
            x(0) = 2 * x(1) - x(2);
            x(n + 1) = 2 * x(n) - x(n - 1);
        }
    }
}

// Needs the ghost rows of simGrid, because cell 0 reads row 0 and the last cell reads row n+1. An
// existing array must have the size of the full cell range, including index 0.
void calcGridVol(Array<double>& gridVol, const int boundary[3], int dimension, const int sizes[3],
                 const Array<double>& simGrid) {
    if (!gridVol.hasData())
        gridVol.allocate(0, sizes[0], 0, sizes[1], 0, sizes[2]);
    else if ((long long)gridVol.size() != (long long)(sizes[0] + 1) * (sizes[1] + 1) * (sizes[2] + 1))
        fatalMessage("Discretization::calcGridVol(): illegal size of array gridVol");
    for (int i = 0; i < gridVol.size(); ++i)
        gridVol[i] = 0;
    const bool periodic[3] = {boundary[0] == 3, boundary[1] == 3, boundary[2] == 3};
    // In an unused direction with one point the size is 1; raising the limit to 2 lets cell index
    // 1 pass the tests below.
    const int kLimit = std::max(sizes[2], 2), jLimit = std::max(sizes[1], 2);
    double* out = gridVol.data();
    long long position = 0;
    // The array is walked in storage order (x fastest) over its full index range.
    for (int k = 0; k <= sizes[2]; ++k)
        for (int j = 0; j <= sizes[1]; ++j)
            for (int i = 0; i <= sizes[0]; ++i, ++position) {
                // Unused directions keep their share at index 1, and index 0 stays zero, so the
                // cell is not counted twice.
                if (k == 0 && dimension < 3) continue;
                if (j == 0 && dimension < 2) continue;
                // In a non-periodic direction the cells 0 and n lie outside the device and keep
                // the zero written above. The position still advances, because it is incremented
                // in the loop header.
                if (!periodic[2] && !(k > 0 && k < kLimit)) continue;
                if (!periodic[1] && !(j > 0 && j < jLimit)) continue;
                if (!periodic[0] && !(i > 0 && i < sizes[0])) continue;
                const int c[3] = {i, j, k};
                double v = 1;
                for (int d = 1; d <= dimension; ++d)
                    v *= (simGrid(c[d - 1] + 1, d) - simGrid(c[d - 1], d)) * 0.5;
                out[position] = v;
            }
}

// Must run after calcGridVol. A point's box is the sum of the shares of its neighboring cells: 1D
// spacings of 1 and 3 give 0.5 + 1.5 = 2, hence 0.5. At an outer point of a non-periodic direction
// the outside cell adds 0. At least one neighboring share must be nonzero, or the inverse is
// infinite.
void calcInvBoxVol(Array<double>& invBoxVol, int dimension, const int sizes[3],
                   const Array<double>& gridVol) {
    if (!invBoxVol.hasData())
        invBoxVol.allocate(1, sizes[0], 1, sizes[1], 1, sizes[2]);
    else if ((long long)invBoxVol.size() != (long long)sizes[0] * sizes[1] * sizes[2])
        fatalMessage("calcInvBoxVol(): illegal size of array invBoxVol");
    const int boxes = 1 << dimension;
    Array<int> neighbors(1, 3, 1, boxes);
    // Offsets start at 0, so an entry that is not set leaves the point's own index unchanged.
    for (int i = 0; i < neighbors.size(); ++i)
        neighbors[i] = 0;
    GridNeighbors::setCenterNeighbors(neighbors, dimension);
    for (int k = 1; k <= sizes[2]; ++k)
        for (int j = 1; j <= sizes[1]; ++j)
            for (int i = 1; i <= sizes[0]; ++i) {
                double volume = 0;
                for (int b = 1; b <= boxes; ++b)
                    volume += gridVol(i + neighbors(1, b), j + neighbors(2, b), k + neighbors(3, b));
                invBoxVol(i, j, k) = 1 / volume;
            }
    neighbors.undefine();
}

// Turns the presence of groups in the run section into flags and copies the loop limits. It reads
// global.nDim, so Global::setup has to come first.
void setSolverSwitches(SolverSwitches& s, const ExecuteIn& run, const Global& global) {
    s.strain = run.solve_strain.isLinked();
    // A current-Poisson group also switches on the plain Poisson flag, so code testing s.poisson
    // covers both cases.
    s.poisson = run.solve_poisson.isLinked() || run.solve_current_poisson.isLinked();
    s.currentPoisson = run.solve_current_poisson.isLinked();
    s.quantum = run.solve_quantum.isLinked();
    s.outerIteration = run.outer_iteration.isLinked();
    s.optics = run.calculate_optics.isLinked();
    s.outerIterations = run.outer_iteration.iterations;
    // Strain is solved outside the outer loop unless Poisson, quantum and a positive iteration
    // count come together. With strain and Poisson but no quantum group the flag is true.
    s.strainWithoutOuterLoop = s.strain && !(s.poisson && s.quantum && s.outerIterations > 0);
    const double residuals[3] = {run.outer_iteration.residual_1d, run.outer_iteration.residual_2d,
                                 run.outer_iteration.residual_3d};
    // The residual limit depends on the dimension, since densities integrate to different units in
    // 1D, 2D and 3D; a dimension outside 1 to 3 gives 0.
    s.outerResidual = global.nDim >= 1 && global.nDim <= 3 ? residuals[global.nDim - 1] : 0;
    s.outerSubspace = run.outer_iteration.subspace;
    s.outerResidualFactor = run.outer_iteration.residual_factor;
    s.outerOutputLog = run.outer_iteration.output_log;
    s.currentIterations = run.solve_current_poisson.iterations;
    s.currentResidualElectrons = run.solve_current_poisson.residual_electrons;
    s.currentResidualHoles = run.solve_current_poisson.residual_holes;
    s.currentAlpha = run.solve_current_poisson.alpha_classical;
    s.outerAlpha = run.outer_iteration.alpha;
    s.currentIterationsLocation =
        run.solve_current_poisson.itemLocation("iterations", std::to_string(s.currentIterations));
    s.outerIterationsLocation =
        run.outer_iteration.itemLocation("iterations", std::to_string(s.outerIterations));
    s.currentAlphaLocation =
        run.solve_current_poisson.itemLocation("alpha_classical", formatG(s.currentAlpha));
}

} // namespace semquill
