// Discretization<T>: the box-integration (finite-volume) discretization of a second-order operator on the
// tensor-product grid. An operator is a sum of up to sixteen terms "left factor, material parameter, right
// factor" per pair of blocks of unknowns (factors: nothing or a derivative along x, y, z), integrated over
// the box of every point cell by cell with cell-wise constant parameters.
//
// Terms: 1 C; 2 k1 C k1; 3 k1 C; 4 C k1; 5 k2 C k2; 6 k1 C k2; 7 k2 C k1; 8 k2 C; 9 C k2; 10 k3 C k3;
// 11 k1 C k3; 12 k3 C k1; 13 k2 C k3; 14 k3 C k2; 15 k3 C; 16 C k3. Terms 1-4 exist in 1D, 1-9 in 2D.
//
// A derived class sets nMatParam and operators_, fills a material grid, then calls setGrids, setupSparse and
// discretize, and with Dirichlet points setDirichletRhsArrays once and setDirichletRhs per value set. While
// the material grid uses the same parameters and the operator is unchanged (patternKept), the matrix
// structure stays and discretize only refills its values; once the Dirichlet couplings are recorded,
// discretize also refreshes their coefficients from the terms it computes. The unknown of block b at point
// number m (x fastest, from 1) is matrix row m + N (b - 1), N = nx ny nz. Every failure stops the program
// with the message between two newlines.
#pragma once

#include <concepts>
#include <utility>
#include <vector>

#include "numerics/array.hpp"
#include "numerics/scalar.hpp"
#include "numerics/sparse_matrix.hpp"

namespace semquill {

// Whether point (x, y, z) (from 1) of a grid of n points a direction lies on an outer plane of a direction of
// boundary kind 1 (Dirichlet), which fixes its value: x always, y and z where the grid extends along them.
inline bool isDirichletPoint(const int boundary[3], const int n[3], int x, int y, int z) {
    return (boundary[0] == 1 && (x == 1 || x == n[0])) ||
           (n[1] > 1 && boundary[1] == 1 && (y == 1 || y == n[1])) ||
           (n[2] > 1 && boundary[2] == 1 && (z == 1 || z == n[2]));
}

// The points of such a grid that no Dirichlet boundary fixes: the rows of an operator whose eigenvectors
// are states.
long long freePointCount(const int boundary[3], const int n[3]);

template <class T> class Discretization {
  public:
    Discretization(int nDim, const int gridSize[3], const int boundary[3], int nBlock);
    virtual ~Discretization() noexcept(false);
    Discretization(const Discretization&) = delete;
    Discretization& operator=(const Discretization&) = delete;

    // Factor by which the coupling of point (x, y, z) to (x2, y2, z2) enters the matrix: the product of the
    // two Dirichlet flags.
    virtual double weight(int x, int y, int z, int x2, int y2, int z2, int blockRow, int blockCol);
    // True for a class whose weight is its own: a class that overrides weight overrides this to true, so
    // that the one-dimensional operator is not refilled with the flags' product but built by the general
    // walk, which asks weight.
    virtual bool ownWeights() const { return false; }

    // [1..nParam] x [0..nx] x [0..ny] x [0..nz], or without the first index when nParam is 1 and force4D is
    // false.
    static void allocMatArray(Array<double>& array, int nDim, const int gridSize[3], int nParam,
                              bool force4D);
    // A zeroed material grid for nMatParam parameters.
    void allocMatGrid(Array<double>& array);
    void setGrids(Array<double>& simGrid, Array<double>& matGrid);
    void prepareGeometry();
    static void setGeomGrid(Array<double>& geomGrid, const Array<double>& simGrid,
                            const Array<double>& gridVol, int nDim, const int gridSize[3]);
    void searchMaterialGrid();
    // 1 everywhere, 0 on both outer planes of every direction of boundary kind 1.
    static void setDirichletGrid(Array<int>& dirichletGrid, const int boundary[3], const int gridSize[3]);

    void calcLists(int blockRow, int blockCol);
    // signs (term slot, octant) of neighbour j for the current lists.
    void calcSigns(Array<int>& signs, int j, int blockRow, int blockCol) const;
    // out(P): coefficient of the value at P + offset(j) in the equation of P, unweighted and unwrapped.
    void applyOperatorTerm(Array<T>& out, int j, int blockRow, int blockCol);

    void setupSparse();
    // True when the matrix structure exists and was set up for the present parameter use, operator and
    // storage kind, so that setupSparse would build the same structure again.
    bool patternKept() const;
    void discretize();
    void setNeighbourEntries(int j, int blockRow, int blockCol);

    // Real operators only: the complex instance has no Dirichlet right-hand side.
    void setDirichletRhsArrays() requires std::same_as<T, double>;
    void setDirichletRhs(Array<double>& rhs, const Array<double>& values) requires std::same_as<T, double>;

    // The zeroed material grid of a momentum or Schroedinger operator for nMatParam parameters.
    void allocParamGrid(Array<double>& array);
    // Complex instance: the set-up of lists, structure, values and (when missing) the box factors
    // 1 / sqrt(box volume).
    void initialize(Array<double>& simGrid, Array<double>& matGrid) requires std::same_as<T, complex8>;
    // Per point 1 / box volume, halved once per outer plane of a direction of boundary kind 4 the point lies
    // on, and with takeRoot its square root.
    static void calcBoxFactors(Array<double>& invBoxVol, bool takeRoot, int nDim, const int gridSize[3],
                               const int boundary[3], const Array<double>& gridVol);
    void releaseGrids();

    // Lists of the current block pair, indexed by neighbour j in -R/2..R/2.
    int neighbourOffset(int d, int j) const { return neighbours_[j + nNeighbours / 2].offset[d - 1]; }
    int neighbourOctantCount(int j) const { return neighbours_[j + nNeighbours / 2].octants; }
    int neighbourTermCount(int j) const { return int(neighbours_[j + nNeighbours / 2].terms.size()); }
    int termParamCount(int t) const { return t <= nTerms_ ? int(termParams_[t].size()) : 0; }
    int terms() const { return nTerms_; }
    // Number of recorded Dirichlet couplings and record k (0-based).
    int dirichletCount() const { return int(dirichletRows.size()); }

    SparseMatrix<T> matrix;
    Array<double> simGrid;
    Array<double> gridVol;
    Array<double> invBoxVol;
    Array<double> geomGrid;
    Array<double> matGrid;
    Array<int> dirichletGrid;
    Array<T> operators_;
    int nDim = 0;
    int nBlock = 1;
    int nMatParam = -1;
    int gridSize[3] = {1, 1, 1};
    int boundary[3] = {2, 2, 2};
    int periodic[3] = {0, 0, 0};
    bool symmetric = true;
    bool oneSidedFirstOrder = true;
    Array<int> paramUsed;
    bool hasStencil = false;
    Array<int> stencil;
    int nNeighbours = 0;
    std::vector<int> dirichletRows;
    std::vector<int> dirichletCols;
    std::vector<double> dirichletCoefs;

  protected:
    struct Neighbour {
        int offset[3] = {0, 0, 0};
        int dirs[2] = {0, 0};
        int octants = 0;
        int sign[8][3] = {};
        int cellOffset[8][3] = {};
        std::vector<int> terms;
    };
    T coefficient(int p, int t) const {
        return nBlock == 1 ? operators_(p, t) : operators_(p, t, curRow_, curCol_);
    }
    void releaseLists();

    int nTerms_ = 1;
    int curRow_ = 1, curCol_ = 1;
    std::vector<int> termParams_[17];
    std::vector<Neighbour> neighbours_;
    // Set when the Dirichlet couplings were recorded for the current grid and operator.
    bool dirichletRecorded_ = false;

    // Drops the Dirichlet records and what discretize would refresh them from.
    void forgetDirichletRecords();

  private:
    // How setNeighbourEntries finds the value positions: looked up, looked up and kept, or kept ones.
    enum class PositionMode { LookUp, Record, Reuse };
    PositionMode positionMode_ = PositionMode::LookUp;
    // The refill of discretize for a kept 1D structure of one parameter's second-order term, with the
    // values, operations and order of the general walk; false (nothing done) for any other operator.
    bool refillOneDimensional();
    // Set while discretize refreshes the Dirichlet coefficients from the terms it computes.
    bool refreshingDirichlet_ = false;
    // Slot of neighbour j of block pair (a, b) in the per-slot tables below.
    int slotOf(int j, int a, int b) const { return ((b - 1) * nBlock + (a - 1)) * 27 + j + 13; }
    // The values of one operator term at every point, and the matrix diagonal, reused by every call.
    Array<T> termValues_;
    // The (parameter, coefficient) list of the term slots of one neighbour, kept for its capacity.
    std::vector<std::pair<int, T>> termCoefficients_;
    Array<T> diagValues_;
    // What setupSparse built the structure for.
    std::vector<int> patternParams_;
    std::vector<T> patternOperators_;
    bool patternSymmetric_ = true;
    bool patternBuilt_ = false;
    // Per slot the matrix value position (0-based) and the mirrored flag of the coupling of every point,
    // -1 where the neighbour lies outside the grid; filled by the first discretize of a structure.
    std::vector<std::vector<int>> entryPositions_;
    std::vector<std::vector<char>> entryMirrored_;
    bool positionsBuilt_ = false;
    // Per slot the Dirichlet records it feeds: (record number, point number from 0). Valid for the
    // Dirichlet grid copied beside it and the structure it was built with.
    std::vector<std::vector<std::pair<int, int>>> dirichletSources_;
    std::vector<int> dirichletIndexGrid_;
    bool dirichletIndexed_ = false;
};

extern template class Discretization<double>;
extern template class Discretization<complex8>;

} // namespace semquill
