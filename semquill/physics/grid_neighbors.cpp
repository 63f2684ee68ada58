/*
 * Fills tables of neighbour offsets, steps through boxes of indices and cuts a subgrid out of the
 * simulation grid. The table functions expect storage allocated by the caller and check its shape
 * before writing. Subgrid::setup first selects lines by the box, then rejects empty selections and
 * broken periods, then chooses the axis order. Its last loop carries the values from simulation
 * directions over to subgrid axes, so it depends on everything before it.
 */
#include "physics/grid_neighbors.hpp"

#include "input/trim_and_split.hpp"

#include <cmath>

#include "driver/fatal.hpp"
#include "numerics/boundary_layers_and_formats.hpp"
#include "numerics/units.hpp"

namespace semquill {

namespace {

// The neighbour-table messages start with two line ends of their own and stand between line breaks.
[[noreturn]] void stop(const std::string& message) {
    fatalStop("\n\n\n" + message + "\n");
}

// Larger tables pass as well; columns outside the needed range are then left unwritten.
bool tableShapeOk(const Array<int>& table, int dim, int lowEntry, int highEntry) {
    return table.dimensions() == 2 && table.lower(1) == 1 && table.upper(1) >= dim &&
           table.lower(2) <= lowEntry && table.upper(2) >= highEntry;
}

} // namespace

void GridNeighbors::setCenterNeighbors(Array<int>& table, int dim) {
    if (!table.hasData()) stop("GridNeighbors::setCenterNeighbors(): Empty neighbors array.");
    if (dim < 1 || dim > 31) stop("GridNeighbors::setCenterNeighbors(): Input dimension out of range.");
    // The count is formed in 64 bits because 2^31, for dim = 31, does not fit a 32-bit int.
    const long long n = 1LL << dim;
    if (table.dimensions() != 2 || table.lower(1) != 1 || table.lower(2) != 1 || table.upper(1) < dim ||
        table.upper(2) < n)
        stop("GridNeighbors::setCenterNeighbors(): Illegal shape neighbors array.");
    // Bit d - 1 of e - 1 selects the offset in direction d: 0 gives -1 and 1 gives 0. For dim = 2,
    // e = 3 has the bits 10 and becomes (-1, 0); the last column is all zeros, the point itself.
    for (int e = 1; e <= int(n); ++e)
        for (int d = 1; d <= dim; ++d)
            table(d, e) = int(((e - 1) >> (d - 1)) & 1) - 1;
}

void GridNeighbors::setNearestNeighbors(Array<int>& table, int dim) {
    if (!table.hasData()) stop("GridNeighbors::setNearestNeighbors(): Empty neighbors array.");
    if (dim < 1) stop("GridNeighbors::setNearestNeighbors(): Negative input dimension.");
    if (table.dimensions() != 2 || table.lower(1) != 1 || table.lower(2) != 1 || table.upper(1) < dim ||
        table.upper(2) < 2 * dim)
        stop("GridNeighbors::setNearestNeighbors(): Illegal shape neighbors array.");
    // Everything is cleared first, since the loop after this one writes only the one nonzero
    // offset of each column.
    for (int e = 1; e <= 2 * dim; ++e)
        for (int d = 1; d <= dim; ++d)
            table(d, e) = 0;
    for (int d = 1; d <= dim; ++d) {
        table(d, 2 * d - 1) = -1;
        table(d, 2 * d) = 1;
    }
}

void GridNeighbors::setAllNeighbors(Array<int>& table, int dim) {
    if (dim > 3) stop("GridNeighbors::setAllNeighbors(): Not implemented for dim>3");
    if (!table.hasData()) stop("GridNeighbors::setAllNeighbors(): Empty neighbors array.");
    if (dim < 1) stop("GridNeighbors::setAllNeighbors(): Negative input dimension.");
    // The base is slightly above 3 so that truncation cannot lose one if pow rounds down: dim = 3
    // gives 27 and a = 13.
    const int n = int(std::pow(3.000000000001, dim));
    const int a = (n - 1) / 2;
    if (!tableShapeOk(table, dim, -a, a))
        stop("GridNeighbors::setAllNeighbors(): Illegal shape neighbors array.");
    // Directions beyond dim get reach 0, so their loops run once with offset 0. With o1 innermost,
    // the running column matches the index formula, and column 0 is the point itself; for dim = 2,
    // offset (1, 0) lands in column 1.
    const int reach[3] = {1, dim >= 2 ? 1 : 0, dim >= 3 ? 1 : 0};
    int column = -a;
    for (int o3 = -reach[2]; o3 <= reach[2]; ++o3)
        for (int o2 = -reach[1]; o2 <= reach[1]; ++o2)
            for (int o1 = -reach[0]; o1 <= reach[0]; ++o1) {
                const int o[3] = {o1, o2, o3};
                for (int d = 1; d <= dim; ++d)
                    table(d, column) = o[d - 1];
                ++column;
            }
}

std::string boundaryName(int kind) {
    switch (kind) {
    case BOUNDARY_DIRICHLET:
        return "dirichlet";
    case BOUNDARY_NEUMANN:
        return "neumann";
    case BOUNDARY_PERIODIC:
        return "periodic";
    case BOUNDARY_CBR:
        return "cbr";
    default:
        fatalStop("\nERROR: Unknown BoundaryAssignment type!\n");
    }
}

GridIterator::GridIterator(const int sizes[3]) {
    for (int d = 0; d < 3; ++d)
        size[d] = sizes[d];
    start();
}

GridIterator::GridIterator(const int sizes[3], const int m[3]) {
    for (int d = 0; d < 3; ++d) {
        size[d] = sizes[d];
        map[d] = m[d];
    }
    start();
}

GridIterator::GridIterator(const int sizes[3], const int m[3], const int low[3]) {
    for (int d = 0; d < 3; ++d) {
        size[d] = sizes[d];
        map[d] = m[d];
        lower[d] = low[d];
    }
    start();
}

// The walk stands on its first index with count 0 before next() is called. The map has to be a
// permutation of 0, 1, 2, or two directions would write the same entry of current.
void GridIterator::start() {
    count = 0;
    total = size[0] * size[1] * size[2];
    for (int d = 0; d < 3; ++d) {
        counter[d] = 1;
        current[map[d]] = lower[d] + 1;
    }
}

void GridIterator::next() {
    // After the last index all counters wrap to 1, so current is back at the start while count
    // equals total. A further call therefore counts as the first step of a new round.
    if (count == total) count = 0;
    // Works like an odometer: a direction that passes its size returns to its first index and
    // carries into the next one. Sizes 2, 3, 1 give (1,1,1), (2,1,1), (1,2,1) and so on.
    for (int d = 0; d < 3; ++d) {
        ++counter[d];
        if (counter[d] <= size[d]) {
            current[map[d]] = lower[d] + counter[d];
            break;
        }
        counter[d] = 1;
        current[map[d]] = lower[d] + 1;
    }
    ++count;
}

void Subgrid::setup(const Grid& simulation, const double box[3][2], const int kinds[3],
                    const std::function<std::string(int)>& boxOf) {
    const double pm = Units::pm;
    bool whole[3] = {false, false, false};
    for (int d = 0; d < 3; ++d) {
        const std::vector<double> x = simulation[d].values();
        const int L = int(x.size());
        // Lines i to j - 1 are kept, with Units::pm of tolerance at both bounds so that a line on
        // the edge of the box survives rounding. A box with its bounds reversed by more than the
        // tolerance selects nothing. As offset is i, line k of the subgrid is line offset + k of
        // the simulation grid.
        int i = 0;
        while (i < L && !(x[i] >= box[d][0] - pm))
            ++i;
        int j = i;
        while (j < L && !(x[j] > box[d][1] + pm))
            ++j;
        grid[d].setLines(std::vector<double>(x.begin() + i, x.begin() + j));
        grid[d].offset = i;
        grid[d].periodic = (L > 1 && simulation[d].periodic == 1 && j - i == L) ? 1 : 0;
    }
    // "x, which run from 0 to 50 nm"
    const auto linesOf = [&simulation](int d) {
        const GridDirection& g = simulation[d];
        return std::string(1, "xyz"[d]) + ", which run from " + formatG(g.lines(1) / Units::nm) + " to " +
               formatG(g.lines(g.lineCount()) / Units::nm) + " nm";
    };
    if (gridIsEmpty(grid)) {
        std::string text = "\nERROR: Subgrid is empty (Subgrid::setup)\n";
        for (int d = 0; d < 3 && boxOf; ++d)
            if (grid[d].lineCount() < 1) {
                text += boxOf(d) + " holds none of the grid lines along " + linesOf(d) +
                        " (an extent gives its lower bound first).\n";
                break;
            }
        fatalStop(text);
    }
    for (int d = 0; d < 3; ++d) {
        const int L = simulation[d].lineCount();
        if (simulation[d].periodic != 1 || L <= 1) continue;
        const int count = grid[d].lineCount();
        // The last line repeats the first, so a part of the period may not contain it. With 6
        // periodic lines, a box holding the last four has offset 2, and 2 + 4 - 1 reaches 5 = L -
        // 1, which stops.
        const bool covers = grid[d].periodic == 1 && count > 1;
        if (!covers && grid[d].offset + count - 1 >= L - 1)
            fatalStop("\nERROR: Second non-unique grid line belongs to subgrid but first one does not "
                      "(Subgrid:setup)!\n" +
                      (boxOf ? boxOf(d) + " holds the end of the period along " + linesOf(d) +
                                   ", but not its start: a box takes the whole period or stays inside it.\n"
                             : std::string()));
        whole[d] = count == L && count > 1;
    }
    const std::array<int, 3> offsetsSim = gridOffsets(grid);
    const std::array<int, 3> lineCounts = gridLineCounts(grid);
    const std::array<int, 3> pointCounts = gridPointCounts(grid);
    pointRange.set(1, pointCounts[0], 1, pointCounts[1], 1, pointCounts[2]);
    nDim = gridDimension(grid);
    dimensionChanged = nDim != gridDimension(simulation) ? 1 : 0;
    int c = 0;
    // The starting axis c is the one direction in use in 1D, and the direction after the unused
    // one in 2D. In the other cases c stays 0 and the axes keep the order x, y, z.
    if (dimensionChanged && nDim == 1) {
        while (c < 3 && lineCounts[c] <= 1)
            ++c;
    } else if (dimensionChanged && nDim == 2) {
        int e = 0;
        while (e < 3 && lineCounts[e] > 1)
            ++e;
        c = (e + 1) % 3;
    }
    for (int k = 0; k < 3; ++k)
        axisMap[k] = (c + k) % 3;
    // This happens when y is the unused direction: the cyclic order z, x, y becomes x, z, y, so x
    // stays ahead of z.
    if (nDim == 2 && c == 2) std::swap(axisMap[0], axisMap[1]);
    for (auto& row : axes)
        for (double& v : row)
            v = 0;
    // Column k of axes is the unit vector of subgrid axis k in simulation coordinates.
    for (int k = 0; k < 3; ++k)
        axes[axisMap[k]][k] = 1;
    for (int k = 0; k < 3; ++k) {
        const int f = axisMap[k];
        offsets[k] = offsetsSim[f];
        // A direction with a single line still gets a limit of 2.
        cellLimit[k] = std::max(lineCounts[f], 2);
        // A direction that takes the whole period becomes periodic, whatever kind the region asked
        // for.
        boundary[k] = whole[f] ? BOUNDARY_PERIODIC : kinds[f];
        gridSize[k] = pointCounts[f];
    }
}

} // namespace semquill
