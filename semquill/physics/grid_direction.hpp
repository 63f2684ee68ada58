// The tensor-product grid of semquill: each direction x, y, z holds an ascending list of grid-line
// coordinates (nm). A grid is three GridDirection objects in the order x, y, z. A direction that the input
// does not give keeps one line at 0: an unused direction with one point. In a periodic direction the last
// line is the end of the period and not a point. The lines are generated from the "grid" section with
// exponentially graded spacing between the given positions.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "numerics/array.hpp"

namespace semquill {

class GridIn;

class GridDirection {
  public:
    // One line at 0, offset 0, not periodic.
    GridDirection();
    ~GridDirection() noexcept(false) { lines.undefine(); }
    GridDirection(const GridDirection&) = delete;
    GridDirection& operator=(const GridDirection&) = delete;
    // Replaces the lines; offset and periodic stay as they are.
    void setLines(const std::vector<double>& values);
    int lineCount() const { return lines.hasData() ? lines.size() : 0; }
    // The line count when it is 0 or 1, else the line count minus periodic.
    int pointCount() const;
    // Lines (1-based) as a vector.
    std::vector<double> values() const;

    int offset = 0;
    int periodic = 0;
    Array<double> lines;
};

using Grid = std::array<GridDirection, 3>;

// Copies offset, periodic and the lines of each of the three directions.
void copyGrid(Grid& target, const Grid& source);

bool gridIsEmpty(const Grid& grid);
int gridDimension(const Grid& grid);
std::array<int, 3> gridLineCounts(const Grid& grid);
std::array<int, 3> gridPointCounts(const Grid& grid);
std::array<int, 3> gridOffsets(const Grid& grid);

// The most points a simulation grid may have: every point carries some dozens of doubles and a row of each
// sparse matrix.
inline constexpr long long maxGridPoints = 20000000;

// The memory a grid point costs the run: the tables of every point and the solvers' matrices and vectors.
struct GridMemory {
    double bytesPerPoint = 0;
    std::string what; // " for ..." in the message of a grid that does not fit
};

// Fills the simulation grid from the "grid" section: directions x, y, z in turn as long as their group is
// given. The points are counted in floating point first; a grid of more than maxGridPoints, or whose points
// need more memory than the run can hold, stops with its count, the bound and the interval of grid lines
// that gives most of the points, before a line is made.
void setGridFromInput(Grid& grid, const GridIn& section, const GridMemory& memory = {});

// Grid lines through the ascending positions with the wanted spacings there: every position is a line, and
// between two positions the steps grow (or shrink) geometrically from the smaller spacing.
class ExponentialGridder {
  public:
    static std::vector<double> generate(const std::vector<double>& positions,
                                        const std::vector<double>& spacings);
    // Intermediate lines of an interval of length L between spacings a and b.
    static int nodeCount(double L, double a, double b);
    // First step and step ratio of an interval with n > 0 intermediate lines.
    static void stepAndRatio(double L, double a, double b, int n, double& step, double& ratio);
    // The ratio r > 1 of (r^(n+1) - 1) / (r - 1) = x, by bisection.
    static double solveRatio(double x, int n);
};

// "nx * ny * nz = n" and a line end; with lines also the line list of each direction.
void printGrid(const Grid& grid, bool withLines);

// The coordinate table: ranges [0..max point count + 1] x [1..gridDimension]; each direction with more than
// one line fills the next column from row 1 with all its lines. The ghost rows are left to
// setSimulationGrid.
void gridCoordinateTable(const Grid& grid, Array<double>& table);

// Cell midpoints of each direction (a single line stays as it is).
void gridMidpoints(Grid& result, const Grid& source);
// First line, every interior line at x - pm and x + pm, last line: a per-cell value on these coordinates is
// a step function with its jumps at the grid lines.
void gridSplitPoints(Grid& result, const Grid& source);

} // namespace semquill
