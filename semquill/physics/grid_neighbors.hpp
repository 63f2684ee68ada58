// Small index tables around a grid point, a walk over a box of indices, and the grid of a quantum region.
//
// Neighbour tables are Array<int> with the direction as first index (from 1) and the entry as second: each
// column holds one offset per direction. The box table (setCenterNeighbors) has 2^dim entries 1..2^dim with
// offsets 0 or -1; the face table (setNearestNeighbors) 2 dim entries, 2d-1 one step back in direction d and
// 2d one step forward; the full table (setAllNeighbors) 3^dim entries -a..a, a = (3^dim - 1) / 2, where the
// offset (o1, o2, o3) is column o1 + 3 o2 + 9 o3.
#pragma once

#include <array>
#include <string>

#include "numerics/array.hpp"
#include "numerics/array_definition.hpp"
#include "physics/grid_direction.hpp"

namespace semquill {

struct GridNeighbors {
    static void setCenterNeighbors(Array<int>& table, int dim);
    static void setNearestNeighbors(Array<int>& table, int dim);
    static void setAllNeighbors(Array<int>& table, int dim);
};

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
    // box[d] = (low, high) in nm per simulation direction; kinds are the region's boundary kinds.
    void setup(const Grid& simulation, const double box[3][2], const int kinds[3]);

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
