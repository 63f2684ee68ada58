// Small index tables around a grid point, a walk over a box of indices, and the grid of a quantum region.
//
// Neighbour tables are Array<int> with the direction as first index (from 1) and the entry as second: each
// column holds one offset per direction. The box table (setCenterNeighbors) has 2^dim entries 1..2^dim with
// offsets 0 or -1; the face table (setNearestNeighbors) 2 dim entries, 2d-1 one step back in direction d and
// 2d one step forward; the full table (setAllNeighbors) 3^dim entries -a..a, a = (3^dim - 1) / 2, where the
// offset (o1, o2, o3) is column o1 + 3 o2 + 9 o3.
#pragma once

#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "numerics/array.hpp"
#include "numerics/array_definition.hpp"
#include "physics/grid_direction.hpp"

namespace semquill {

struct GridNeighbors {
    static void setCenterNeighbors(Array<int>& table, int dim);
    static void setNearestNeighbors(Array<int>& table, int dim);
    static void setAllNeighbors(Array<int>& table, int dim);
};

// Whether the cells of a per-cell array that have a point beside them (cells 0..n in a direction in use,
// cell 1 in one that is not; an array with components holds them before the cell indices) hold the bits
// kept in copy; afterwards copy holds them. The storage between the first and the last of these cells
// holds no other cell of a direction in use, so one comparison of that run serves.
template <class T>
bool sameCellsAsKept(const Array<T>& cells, int nDim, const int nPoints[3], std::vector<T>& copy) {
    const int lo[3] = {0, nDim >= 2 ? 0 : 1, nDim == 3 ? 0 : 1};
    const int hi[3] = {nPoints[0], nDim >= 2 ? nPoints[1] : 1, nDim == 3 ? nPoints[2] : 1};
    const bool components = cells.dimensions() == 4;
    const T* begin = components ? &cells(cells.lower(1), lo[0], lo[1], lo[2]) : &cells(lo[0], lo[1], lo[2]);
    const T* end =
        (components ? &cells(cells.upper(1), hi[0], hi[1], hi[2]) : &cells(hi[0], hi[1], hi[2])) + 1;
    const std::size_t n = std::size_t(end - begin);
    if (copy.size() == n && std::memcmp(begin, copy.data(), n * sizeof(T)) == 0) return true;
    copy.assign(begin, end);
    return false;
}

// The name of a boundary kind: "dirichlet", "neumann", "periodic" or "cbr".
std::string boundaryName(int kind);

// Walks the indices lower+1..lower+size of three directions, x fastest; the index of direction d is stored
// at current[map[d]]. Use: while (it.count != it.total) { use it.current; it.next(); }
class GridIterator {
  public:
    explicit GridIterator(const int sizes[3]);
    GridIterator(const int sizes[3], const int map[3]);
    GridIterator(const int sizes[3], const int map[3], const int lower[3]);
    void next();

    int count = 0;
    int total = 0;
    int counter[3] = {1, 1, 1};
    int current[3] = {0, 0, 0};
    int size[3] = {0, 0, 0};
    int lower[3] = {0, 0, 0};
    int map[3] = {0, 1, 2};

  private:
    void start();
};

// The lines of the simulation grid inside a box, with the subgrid's own dimension and the mapping of its
// axes onto the simulation axes: the subgrid's first axes are its directions with more than one line. The
// members after pointRange are in subgrid-axis order.
class Subgrid {
  public:
    // box[d] = (low, high) in nm per simulation direction; kinds are the region's boundary kinds. An empty
    // selection, or one that holds the end of a period without its start, stops; boxOf(d), when given, says
    // where the box of direction d comes from ("Quantum region 'well': item 'x' = ..."), and the stop adds
    // a line that starts with it.
    void setup(const Grid& simulation, const double box[3][2], const int kinds[3],
               const std::function<std::string(int)>& boxOf = {});

    int dimensionChanged = 0;
    int nDim = 0;
    Grid grid;
    ArrayDefinition pointRange;
    double axes[3][3] = {};
    int axisMap[3] = {0, 1, 2};
    int offsets[3] = {0, 0, 0};
    int cellLimit[3] = {0, 0, 0};
    int gridSize[3] = {0, 0, 0};
    int boundary[3] = {0, 0, 0};
};

} // namespace semquill
