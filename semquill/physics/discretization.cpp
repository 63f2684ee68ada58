/*
 * Turns an operator of up to second order, with material parameters given per cell, into a sparse
 * matrix over the points of a 1D, 2D or 3D grid. The entry between a point and a neighbour is a
 * signed sum over the cells that touch both. setGrids attaches the grids, setupSparse fixes the
 * matrix structure, and discretize fills in the values and can be repeated while the structure
 * holds. The term and neighbour lists describe one block pair at a time: calcLists rebuilds them
 * before each use. Fixed (Dirichlet) points are cut out of the matrix and reach the free points
 * through the right-hand side of setDirichletRhs.
 */
#include "physics/discretization.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "driver/fatal.hpp"
#include "numerics/boundary_layers_and_formats.hpp"
#include "physics/global.hpp"

namespace semquill {

// Points count from 1 in each direction, while cells count from 0. With no fixed point the result
// is n[0] n[1] n[2]; the sum is held in a long long, so a total beyond the range of int still
// fits.
long long freePointCount(const int boundary[3], const int n[3]) {
    long long count = 0;
    for (int z = 1; z <= n[2]; ++z)
        for (int y = 1; y <= n[1]; ++y)
            for (int x = 1; x <= n[0]; ++x)
                count += isDirichletPoint(boundary, n, x, y, z) ? 0 : 1;
    return count;
}

namespace {

// The two directions of every term (0 = none).
constexpr int TERM_DIRS[17][2] = {{0, 0}, {0, 0}, {1, 1}, {1, 0}, {1, 0}, {2, 2}, {1, 2}, {2, 1}, {2, 0},
                                  {2, 0}, {3, 3}, {1, 3}, {3, 1}, {2, 3}, {3, 2}, {3, 0}, {3, 0}};

// These terms name the same direction twice in TERM_DIRS. They reach the centre and the two
// neighbours on their own axis, never a diagonal neighbour.
bool secondOrder(int t) {
    return t == 2 || t == 5 || t == 10;
}
bool leftFirstOrder(int t) { // k C
    return t == 3 || t == 8 || t == 15;
}
bool rightFirstOrder(int t) { // C k
    return t == 4 || t == 9 || t == 16;
}

// The term table is ordered by dimension: terms 1 to 4 use at most direction 1, 5 to 9 bring in
// direction 2 and 10 to 16 direction 3. Cutting the numbering at this limit therefore drops
// exactly the terms with a direction the device lacks. setGeomGrid sizes its first index by the
// same limit.
int termLimit(int nDim) {
    return nDim == 1 ? 4 : (nDim == 2 ? 9 : 16);
}

} // namespace

template <class T>
Discretization<T>::Discretization(int nDim_, const int gridSize_[3], const int boundary_[3], int nBlock_)
    : nDim(nDim_), nBlock(nBlock_) {
    for (int d = 0; d < 3; ++d) {
        gridSize[d] = gridSize_[d];
        boundary[d] = boundary_[d];
        // Boundary kind 3 is the periodic one. The flag steers both the index wrap of the
        // neighbour loops here and the wrap given to the matrix in setupSparse; the two must
        // agree, or entries would be looked up outside the structure.
        periodic[d] = boundary_[d] == 3 ? 1 : 0;
    }
    if (nDim < 1 || nDim > 3) fatalMessage("Discretization(): illegal device dimensionality nDim!");
    for (int d = 0; d < 3; ++d)
        if (gridSize[d] < 1)
            fatalMessage("Discretization(): in each direction there must be at least one grid point!");
    for (int d = 0; d < nDim; ++d)
        if (gridSize[d] < 2)
            fatalMessage(
                "Discretization(): number of grid points in discretized direction must be at least 2!");
    // An unused direction needs exactly one point: the point loops then pass over it once, and its
    // only cell has index 1, the index that the zero cell offsets of calcLists lead to.
    for (int d = nDim; d < 3; ++d)
        if (gridSize[d] != 1)
            fatalMessage("Discretization(): number of grid points in unstructured direction must be 1!");
    if (nBlock < 1) fatalMessage("Discretization(): number of blocks nBlock must be positive!");
}

template <class T> Discretization<T>::~Discretization() noexcept(false) {
    releaseLists();
    releaseGrids();
    dirichletGrid.undefine();
    operators_.undefine();
    paramUsed.undefine();
    termValues_.undefine();
    diagValues_.undefine();
    matrix.release();
}

// The flags are 1 at free and 0 at fixed points, so the product keeps a coupling between two free
// points and removes it as soon as one of them is fixed. The influence of a fixed value is then
// carried by setDirichletRhs alone. refillOneDimensional repeats this product inline, so a change
// here has to be made there too.
template <class T> double Discretization<T>::weight(int x, int y, int z, int x2, int y2, int z2, int, int) {
    return double(dirichletGrid(x, y, z) * dirichletGrid(x2, y2, z2));
}

// The indices run over cells 0 to n, one more than the points of a direction, because a point x
// lies between cells x - 1 and x and the outer points need a cell on their far side. With one
// parameter and no force4D the parameter index is left out. Old contents of the array are released
// first.
template <class T>
void Discretization<T>::allocMatArray(Array<double>& array, int nDim, const int n[3], int nParam,
                                      bool force4D) {
    const bool valid = nDim >= 1 && nDim <= 3 && n[0] > 0 && n[1] > 0 && n[2] > 0 &&
                       (nDim == 3 || n[2] == 1) && (nDim >= 2 || n[1] == 1) && n[0] != 1 && nParam > 0;
    if (!valid) fatalMessage("allocMatArray(): illegal input");
    array.undefine();
    if (nParam == 1 && !force4D)
        array.allocate(0, n[0], 0, n[1], 0, n[2]);
    else
        array.allocate(1, nParam, 0, n[0], 0, n[1], 0, n[2]);
}

// Asks for the parameter index even with a single parameter, since the assembly reads matGrid(p,
// x, y, z) with four indices. The zero fill matters for searchMaterialGrid, which counts a
// parameter as unused while it is zero in the inner cells.
template <class T> void Discretization<T>::allocMatGrid(Array<double>& array) {
    if (nMatParam < 1) fatalMessage("allocMatGrid(): number of material parameters has not been set");
    allocMatArray(array, nDim, gridSize, nMatParam, true);
    std::fill(array.data(), array.data() + array.size(), 0.0);
}

// Each grid is attached or computed only while it is still empty, so a later call with other
// arrays keeps the earlier ones until releaseGrids. The boundary treatment of both grids is
// applied at every call. Clearing the record flag means that setDirichletRhs needs either
// setDirichletRhsArrays or a discretize that refreshes the coefficients before it can run on a
// device with free and fixed points.
template <class T> void Discretization<T>::setGrids(Array<double>& sim, Array<double>& mat) {
    if (!simGrid.hasData()) simGrid.pointsTo(sim);
    setSimulationGrid(simGrid, boundary, nDim, gridSize);
    if (!gridVol.hasData()) calcGridVol(gridVol, boundary, nDim, gridSize, simGrid);
    if (!matGrid.hasData()) matGrid.pointsTo(mat);
    setBoundaryPoints(matGrid, boundary, nDim, gridSize);
    if (!dirichletGrid.hasData()) setDirichletGrid(dirichletGrid, boundary, gridSize);
    dirichletRecorded_ = false;
}

// Fills in what is missing, in order of dependence: setGeomGrid stops when the volumes are absent,
// so gridVol comes first. What exists is kept as it is, so a moved simulation grid takes effect
// only after the volumes and geometry factors have been released.
template <class T> void Discretization<T>::prepareGeometry() {
    if (!gridVol.hasData()) calcGridVol(gridVol, boundary, nDim, gridSize, simGrid);
    if (!geomGrid.hasData()) setGeomGrid(geomGrid, simGrid, gridVol, nDim, gridSize);
    if (!dirichletGrid.hasData()) setDirichletGrid(dirichletGrid, boundary, gridSize);
}

// Stores per cell and term the volume divided by one spacing for each derivative of the term, so
// that assembly only multiplies. For V = 1 and a spacing of 0.5, i1 is 2, the second-order factor
// is 2 * 1 * 2 * 2 = 8 and the first-order factor 1 * 2 = 2. Neighbouring grid coordinates must
// differ, and the simulation grid must reach from index 0 to n + 1, because the outermost cells
// use both ends.
template <class T>
void Discretization<T>::setGeomGrid(Array<double>& geom, const Array<double>& sim, const Array<double>& vol,
                                    int nDim, const int n[3]) {
    if (!sim.hasData()) fatalMessage("Discretization<TYPE>::setGeomGrid(): simulation grid is not set!");
    if (!vol.hasData()) fatalMessage("Discretization<TYPE>::setGeomGrid(): grid volumes are not set!");
    const int K = termLimit(nDim);
    const int c2 = nDim >= 2 ? 0 : 1, c3 = nDim == 3 ? 0 : 1;
    if (!geom.hasData()) geom.allocate(1, K, 0, n[0], c2, n[1], c3, n[2]);
    for (int cz = c3; cz <= n[2]; ++cz)
        for (int cy = c2; cy <= n[1]; ++cy)
            for (int cx = 0; cx <= n[0]; ++cx) {
                const double V = vol(cx, cy, cz);
                const double i1 = 1 / (sim(cx + 1, 1) - sim(cx, 1));
                auto g = [&](int t) -> double& { return geom(t, cx, cy, cz); };
                g(1) = V;
                g(2) = 2 * V * i1 * i1;
                g(3) = g(4) = V * i1;
                if (nDim >= 2) {
                    const double i2 = 1 / (sim(cy + 1, 2) - sim(cy, 2));
                    g(5) = 2 * V * i2 * i2;
                    g(6) = g(7) = V * i1 * i2;
                    g(8) = g(9) = V * i2;
                    if (nDim == 3) {
                        const double i3 = 1 / (sim(cz + 1, 3) - sim(cz, 3));
                        g(10) = 2 * V * i3 * i3;
                        g(11) = g(12) = V * i1 * i3;
                        g(13) = g(14) = V * i2 * i3;
                        g(15) = g(16) = V * i3;
                    }
                }
            }
}

// Marks the parameters that are nonzero somewhere in the device. calcLists leaves out the terms of
// unmarked parameters, so these flags decide the sparsity pattern, and patternKept compares them
// with those of the last setupSparse.
template <class T> void Discretization<T>::searchMaterialGrid() {
    if (!matGrid.hasData()) fatalMessage("searchMaterialGrid(): material grid has not been set!");
    // The flags keep their storage from one search to the next.
    if (paramUsed.hasData() &&
        (!paramUsed.ownsStorage() || paramUsed.dimensions() != 1 || paramUsed.size() != nMatParam))
        paramUsed.undefine();
    if (!paramUsed.hasData()) paramUsed.allocate(1, nMatParam);
    for (int p = 1; p <= nMatParam; ++p)
        paramUsed(p) = 0;
    // Only the inner cells 1 to n - 1 are searched, not the outer cells 0 and n. Raising the bound
    // to 2 makes an unused direction, with its single point, still visit its cell 1.
    const int ny = std::max(gridSize[1], 2), nz = std::max(gridSize[2], 2);
    // The search ends once every parameter is found in use.
    int found = 0;
    for (int cz = 1; cz < nz; ++cz)
        for (int cy = 1; cy < ny; ++cy)
            for (int cx = 1; cx < gridSize[0]; ++cx) {
                for (int p = 1; p <= nMatParam; ++p)
                    if (paramUsed(p) == 0 && std::abs(matGrid(p, cx, cy, cz)) > 0) {
                        paramUsed(p) = 1;
                        ++found;
                    }
                if (found == nMatParam) return;
            }
}

// Gives 1 for a free and 0 for a fixed point. The flags are used as numbers: their products are
// the matrix weights, and 1 minus the flag is the unit diagonal of a fixed point. An existing
// array is refilled in place and must already hold one entry per point.
template <class T>
void Discretization<T>::setDirichletGrid(Array<int>& grid, const int bc[3], const int n[3]) {
    if (!grid.hasData())
        grid.allocate(1, n[0], 1, n[1], 1, n[2]);
    else if ((long long)grid.size() != (long long)n[0] * n[1] * n[2])
        fatalMessage("setDirichletGrid(): illegal size of array dirichletGrid");
    for (int z = 1; z <= n[2]; ++z)
        for (int y = 1; y <= n[1]; ++y)
            for (int x = 1; x <= n[0]; ++x)
                grid(x, y, z) = isDirichletPoint(bc, n, x, y, z) ? 0 : 1;
}

// Leaves paramUsed alone, so the next calcLists works with the same parameter flags without
// searching the material grid again.
template <class T> void Discretization<T>::releaseLists() {
    for (auto& list : termParams_)
        list.clear();
    neighbours_.clear();
    stencil.undefine();
    nNeighbours = 0;
    hasStencil = false;
}

// Works out, for the block in row a and column b, which terms occur, which neighbours they couple
// to, and which cells and terms feed each neighbour. The result replaces that of the previous
// block pair, so calcSigns and applyOperatorTerm must be called before the lists are rebuilt or
// released.
template <class T> void Discretization<T>::calcLists(int a, int b) {
    if (nMatParam < 0) fatalMessage("calcLists(): number of material parameters has not been set!");
    // coefficient() is given only a parameter and a term, so the block pair is put into these
    // members before its first call.
    curRow_ = a;
    curCol_ = b;
    // The search runs here only when no flags exist yet. A parameter that becomes nonzero later
    // enters the lists only after searchMaterialGrid has been called again.
    if (!paramUsed.hasData()) searchMaterialGrid();
    releaseLists();
    const int limit = termLimit(nDim);
    // A coefficient of magnitude 1e-10 or less counts as absent, however large the material value
    // is. refillOneDimensional applies the same bound, so both agree on which terms exist.
    auto present = [&](int p, int t) { return paramUsed(p) == 1 && std::abs(coefficient(p, t)) > 1e-10; };
    nTerms_ = 1;
    for (int t = 1; t <= limit; ++t)
        for (int p = 1; p <= nMatParam; ++p)
            if (present(p, t)) nTerms_ = t;
    bool any = false;
    for (int t = 1; t <= nTerms_; ++t)
        for (int p = 1; p <= nMatParam; ++p)
            if (present(p, t)) {
                termParams_[t].push_back(p);
                any = true;
            }
    // A diagonal block keeps a stencil even without any term, so that its diagonal entries exist
    // and the unit entries of the fixed points have a place. An off-diagonal block without terms
    // gets none, and its callers skip it.
    hasStencil = any || a == b;
    stencil.allocate(-1, 1, -1, 1, -1, 1);
    std::fill(stencil.data(), stencil.data() + stencil.size(), 0);
    auto has = [&](std::initializer_list<int> list) {
        for (int t : list)
            if (t <= nTerms_ && !termParams_[t].empty()) return true;
        return false;
    };
    if (hasStencil) {
        stencil(0, 0, 0) = 1;
        // A mixed term needs the neighbours on both of its axes as well as the four diagonal ones,
        // because its difference along one direction is averaged along the other. A lone xy term
        // therefore switches on all nine points of the xy plane.
        const bool x = has({2, 3, 4}), y = has({5, 8, 9}), z = has({10, 15, 16});
        const bool xy = has({6, 7}), xz = has({11, 12}), yz = has({13, 14});
        for (int s : {-1, 1}) {
            if (x || xy || xz) stencil(s, 0, 0) = 1;
            if (y || xy || yz) stencil(0, s, 0) = 1;
            if (z || xz || yz) stencil(0, 0, s) = 1;
            for (int r : {-1, 1}) {
                if (xy) stencil(s, r, 0) = 1;
                if (xz) stencil(s, 0, r) = 1;
                if (yz) stencil(0, s, r) = 1;
            }
        }
    }
    int count = 0;
    for (int i = 0; i < stencil.size(); ++i)
        count += stencil[i];
    nNeighbours = std::max(count - 1, 0);
    // The neighbours are listed in rising order of z, then y, then x, which puts the centre in the
    // middle and mirror images at equal distances from it. Elsewhere j counts from the centre. A
    // five-point stencil in 2D has nNeighbours = 4, with j = -2 to 2 for (0,-1), (-1,0), (0,0),
    // (1,0), (0,1).
    for (int dz = -1; dz <= 1; ++dz)
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                if (stencil(dx, dy, dz) != 1) continue;
                Neighbour nb;
                nb.offset[0] = dx;
                nb.offset[1] = dy;
                nb.offset[2] = dz;
                int nd = 0;
                for (int d = 1; d <= nDim; ++d)
                    if (nb.offset[d - 1] != 0 && nd < 2) nb.dirs[nd++] = d;
                const bool centre = dx == 0 && dy == 0 && dz == 0;
                if (!centre && nd == 0) fatalMessage("calcLists(): illegal index of neighbor!");
                // Each bit pattern m stands for one of the 2^nDim cells around the point, with
                // sign -1 or +1 per direction. Only cells on the neighbour's side are kept, as the
                // others do not touch it: in 3D an axis neighbour keeps 4 cells, a diagonal one 2
                // and the centre all 8. The offset (s - 1) / 2 turns sign -1 into cell x - 1 and
                // sign +1 into cell x.
                for (int m = 0; m < (1 << nDim); ++m) {
                    int s[3] = {0, 0, 0};
                    for (int d = 0; d < nDim; ++d)
                        s[d] = (m >> d) & 1 ? 1 : -1;
                    bool matches = true;
                    for (int k = 0; k < nd; ++k)
                        matches = matches && s[nb.dirs[k] - 1] == nb.offset[nb.dirs[k] - 1];
                    if (!matches) continue;
                    for (int d = 0; d < 3; ++d) {
                        nb.sign[nb.octants][d] = s[d];
                        nb.cellOffset[nb.octants][d] = d < nDim ? (s[d] - 1) / 2 : 0;
                    }
                    ++nb.octants;
                }
                for (int t = 1; t <= nTerms_; ++t) {
                    if (termParams_[t].empty()) continue;
                    const int t1 = TERM_DIRS[t][0], t2 = TERM_DIRS[t][1];
                    // The centre takes part in every term, and an axis neighbour in the terms that
                    // name its direction. A diagonal neighbour takes only the mixed terms of its
                    // plane, found by the product of the directions: 2, 3 and 6 for xy, xz and yz
                    // are distinct, so the order within the pair does not matter.
                    bool takes = false;
                    if (centre)
                        takes = true;
                    else if (nd == 1)
                        takes = t1 == nb.dirs[0] || t2 == nb.dirs[0];
                    else
                        takes = t1 * t2 == nb.dirs[0] * nb.dirs[1] && t2 != 0 && t1 != t2;
                    if (takes) nb.terms.push_back(t);
                }
                neighbours_.push_back(nb);
            }
}

// Fills signs(i, m) with the factor of term slot i in cell m around the point, for neighbour j
// counted from the centre. At least one row and column are allocated, so a diagonal block without
// terms still gets a valid array. An entry left at 0 means that the term takes nothing from that
// cell.
template <class T> void Discretization<T>::calcSigns(Array<int>& signs, int j, int a, int b) const {
    const Neighbour& nb = neighbours_[j + nNeighbours / 2];
    const int c = int(nb.terms.size());
    signs.undefine();
    signs.allocate(1, std::max(c, 1), 1, std::max(nb.octants, 1));
    std::fill(signs.data(), signs.data() + signs.size(), 0);
    // One-sided differences apply to first-order terms of off-diagonal blocks only: forward above
    // the diagonal, backward below it. Above it, a left term gives the centre -1 - s, which is -2
    // in the cell on the + side and 0 on the - side, and the neighbours s + 1, which is 2 and 0.
    // This makes 2 (f+ - f0), the doubling standing in for the side that drops out.
    const bool oneSided = oneSidedFirstOrder && a != b;
    const bool upper = b > a;
    const int nd = nb.dirs[1] != 0 ? 2 : (nb.dirs[0] != 0 ? 1 : 0);
    for (int m = 1; m <= nb.octants; ++m) {
        const int* s = nb.sign[m - 1];
        auto sd = [&](int d) { return s[d - 1]; };
        for (int i = 1; i <= c; ++i) {
            const int t = nb.terms[i - 1];
            const int t1 = TERM_DIRS[t][0], t2 = TERM_DIRS[t][1];
            int f = 0;
            // Centre signs. Second-order terms, left first-order terms and mixed terms have a
            // centre sign that cancels the signs of the neighbours in the same cell, so a constant
            // field gives 0 however the parameter varies. A two-sided right first-order term has
            // the same sign at centre and neighbour, so it takes the difference of parameter times
            // field between the two sides.
            if (nd == 0) {
                if (t == 1)
                    f = 1;
                else if (secondOrder(t))
                    f = -1;
                else if (leftFirstOrder(t))
                    f = oneSided ? (upper ? -1 - sd(t1) : 1 - sd(t1)) : -sd(t1);
                else if (rightFirstOrder(t))
                    f = oneSided ? (upper ? sd(t1) - 1 : sd(t1) + 1) : sd(t1);
                else
                    f = -sd(t1) * sd(t2);
            } else if (nd == 1) {
                // For a mixed term the sign depends on whether the neighbour lies along its first
                // or its second direction. In one cell the term adds s1 s2 (f2 + f12 - f0 - f1):
                // the difference along the second direction, averaged over both points of the
                // first, with the outer difference along the first. Exchanging the two branches
                // would transpose the term.
                const int d = nb.dirs[0];
                if (secondOrder(t) && t1 == d)
                    f = 1;
                else if ((leftFirstOrder(t) || rightFirstOrder(t)) && t1 == d)
                    f = oneSided ? (upper ? sd(d) + 1 : sd(d) - 1) : sd(d);
                else if (t2 != 0 && t1 != t2 && t1 == d)
                    f = -sd(t2) * sd(d);
                else if (t2 != 0 && t1 != t2 && t2 == d)
                    f = sd(t1) * sd(d);
            } else if (t2 != 0 && t1 != t2) {
                f = sd(t1) * sd(t2);
            }
            signs(i, m) = f;
        }
    }
}

// Writes into out, for each point, the bare coupling to neighbour j of block (a, b), before
// weight() removes the fixed points. setDirichletRhsArrays relies on this, since the couplings it
// records would be 0 after weighting. calcLists(a, b) must have been run last. Values are also
// formed where the neighbour lies outside the grid; the callers skip those.
template <class T> void Discretization<T>::applyOperatorTerm(Array<T>& out, int j, int a, int b) {
    prepareGeometry();
    const Neighbour& nb = neighbours_[j + nNeighbours / 2];
    const int c = int(nb.terms.size()), n = nb.octants;
    Array<int> signs;
    calcSigns(signs, j, a, b);
    // Per term slot its parameters and their coefficients, gathered once for the whole grid into one list
    // kept between calls; slot i holds entries first[i] .. first[i + 1] - 1.
    termCoefficients_.clear();
    int first[17] = {};
    for (int i = 0; i < c; ++i) {
        first[i] = int(termCoefficients_.size());
        for (int p : termParams_[nb.terms[i]])
            termCoefficients_.push_back({p, coefficient(p, nb.terms[i])});
    }
    first[c] = int(termCoefficients_.size());
    int sign[8][16] = {};
    for (int m = 1; m <= n; ++m)
        for (int i = 1; i <= c; ++i)
            sign[m - 1][i - 1] = signs(i, m);
    // The boundary factors are 1 but on the outer planes of a direction of boundary kind 4.
    double ones[17];
    std::fill(ones, ones + 17, 1.0);
    // On an outer plane of kind 4 the terms without a derivative along the plane's normal count
    // twice. The lists below follow from TERM_DIRS: for x they are the terms that do not name
    // direction 1. The factors multiply where planes meet, so term 1 gets 4 on an edge between two
    // such planes. calcBoxFactors halves the inverse box volume on the same planes.
    const bool doubled[3] = {boundary[0] == 4, nDim >= 2 && boundary[1] == 4, nDim == 3 && boundary[2] == 4};
    const int nx = gridSize[0], ny = gridSize[1], nz = gridSize[2];
    for (int z = 1; z <= nz; ++z)
        for (int y = 1; y <= ny; ++y)
            for (int x = 1; x <= nx; ++x) {
                const bool onX = doubled[0] && (x == 1 || x == nx), onY = doubled[1] && (y == 1 || y == ny),
                           onZ = doubled[2] && (z == 1 || z == nz);
                double factors[17];
                const double* F = ones;
                if (onX || onY || onZ) {
                    std::fill(factors, factors + 17, 1.0);
                    if (onX)
                        for (int t : {1, 5, 8, 9, 10, 13, 14, 15, 16})
                            factors[t] *= 2;
                    if (onY)
                        for (int t : {1, 2, 3, 4, 10, 11, 12, 15, 16})
                            factors[t] *= 2;
                    if (onZ)
                        for (int t = 1; t <= 9; ++t)
                            factors[t] *= 2;
                    F = factors;
                }
                T sum = T(0);
                for (int m = 1; m <= n; ++m) {
                    const int* co = nb.cellOffset[m - 1];
                    // At x = 1 the offset -1 leads to cell 0, so the outer cells must hold the
                    // values that setBoundaryPoints is called for in setGrids.
                    const int qx = x + co[0], qy = y + co[1], qz = z + co[2];
                    for (int i = 1; i <= c; ++i) {
                        const int t = nb.terms[std::size_t(i - 1)];
                        const int si = sign[m - 1][i - 1];
                        if (si == 0) continue;
                        T total = T(0);
                        for (int k = first[i - 1]; k < first[i]; ++k) {
                            const auto& [p, coef] = termCoefficients_[std::size_t(k)];
                            total += coef * matGrid(p, qx, qy, qz);
                        }
                        sum += double(si) * total * F[t] * geomGrid(t, qx, qy, qz);
                    }
                }
                out(x, y, z) = sum;
            }
    signs.undefine();
}

// Builds the matrix structure from the stencil of each block pair and then notes the inputs it
// depends on. The matrix holds no assembled values until discretize runs. Call it again when the
// used parameters, the operator coefficients or the symmetry change.
template <class T> void Discretization<T>::setupSparse() {
    if (nBlock < 1) fatalMessage("setupSparse(): number of blocks must be positive!");
    matrix.release();
    matrix.setDimensions(gridSize[0], gridSize[1], gridSize[2]);
    matrix.setPeriodic(periodic[0] != 0, periodic[1] != 0, periodic[2] != 0);
    Array<int> offsets(0, 50, 1, nBlock, 1, nBlock);
    Array<int> counts(1, nBlock, 1, nBlock);
    std::fill(offsets.data(), offsets.data() + offsets.size(), 0);
    Array<int> column;
    for (int b = 1; b <= nBlock; ++b)
        for (int a = 1; a <= nBlock; ++a) {
            calcLists(a, b);
            // The count -1 marks a block without a stencil and stays in place when calcLists finds
            // nothing for the pair.
            counts(a, b) = -1;
            if (!hasStencil) continue;
            column.undefine();
            column.pointsTo(offsets, a, b);
            int nb = 0;
            matrix.getDiagonals(stencil, nb, column);
            counts(a, b) = nb;
        }
    column.undefine();
    releaseLists();
    const int N = gridSize[0] * gridSize[1] * gridSize[2];
    if (nBlock == 1) {
        Array<int> ioff(0, 50);
        for (int k = 0; k <= 50; ++k)
            ioff(k) = offsets(k, 1, 1);
        matrix.setup(N, counts(1, 1), ioff, symmetric);
        ioff.undefine();
    } else {
        matrix.blocksetup(N, nBlock, counts, offsets, symmetric);
    }
    offsets.undefine();
    counts.undefine();
    // Copies of what shaped the structure, for patternKept to compare. Recorded value positions
    // and Dirichlet records point into the old structure, so both are dropped here.
    patternParams_.assign(paramUsed.data(), paramUsed.data() + paramUsed.size());
    patternOperators_.assign(operators_.data(), operators_.data() + operators_.size());
    patternSymmetric_ = symmetric;
    patternBuilt_ = true;
    positionsBuilt_ = false;
    forgetDirichletRecords();
}

// Tells whether the structure still fits the present parameter flags, operator coefficients and
// symmetry. The comparison is exact: a coefficient changed in its last bit already makes
// discretize look up each entry afresh. Values of the material grid are not compared, so changing
// them keeps the fast paths.
template <class T> bool Discretization<T>::patternKept() const {
    return patternBuilt_ && matrix.structureKind() != -1 && paramUsed.hasData() &&
           patternSymmetric_ == symmetric && std::ssize(patternParams_) == paramUsed.size() &&
           std::equal(patternParams_.begin(), patternParams_.end(), paramUsed.data()) &&
           std::ssize(patternOperators_) == operators_.size() &&
           std::equal(patternOperators_.begin(), patternOperators_.end(), operators_.data());
}

template <class T> void Discretization<T>::forgetDirichletRecords() {
    dirichletRows.clear();
    dirichletCols.clear();
    dirichletCoefs.clear();
    dirichletSources_.clear();
    dirichletIndexGrid_.clear();
    dirichletIndexed_ = false;
    dirichletRecorded_ = false;
}

// Forms the couplings of all points to neighbour j and stores them in the current block, which the
// caller has set in the matrix. Depending on positionMode_ the place of each entry is looked up,
// looked up and recorded, or taken from the record.
template <class T> void Discretization<T>::setNeighbourEntries(int j, int a, int b) {
    const int nx = gridSize[0], ny = gridSize[1], nz = gridSize[2];
    if (!termValues_.hasData()) termValues_.allocate(1, nx, 1, ny, 1, nz);
    Array<T>& out = termValues_;
    applyOperatorTerm(out, j, a, b);
    matrix.activate();
    const int slot = slotOf(j, a, b);
    // The Dirichlet coefficients are taken from the same unweighted values, so a repeated
    // discretize keeps them in step with the matrix without another setDirichletRhsArrays. Each
    // source pairs a record number with the zero-based point it was read at.
    if constexpr (std::same_as<T, double>)
        if (refreshingDirichlet_)
            for (const auto& [k, point] : dirichletSources_[std::size_t(slot)])
                dirichletCoefs[std::size_t(k)] = out[point];
    // The value positions of this neighbour's couplings: looked up once per structure, then reused.
    std::vector<int>* positions = nullptr;
    std::vector<char>* flags = nullptr;
    if (positionMode_ != PositionMode::LookUp) {
        positions = &entryPositions_[std::size_t(slot)];
        flags = &entryMirrored_[std::size_t(slot)];
        if (positionMode_ == PositionMode::Record) {
            // Points whose neighbour lies outside the grid keep the position -1; the inside test
            // skips them in the reuse pass as well.
            positions->assign(std::size_t(nx) * ny * nz, -1);
            flags->assign(std::size_t(nx) * ny * nz, 0);
        }
    }
    const int shift[3] = {neighbourOffset(1, j), neighbourOffset(2, j), neighbourOffset(3, j)};
    int point = -1;
    for (int z = 1; z <= nz; ++z)
        for (int y = 1; y <= ny; ++y)
            for (int x = 1; x <= nx; ++x) {
                ++point;
                const int p[3] = {x, y, z};
                int q[3];
                bool inside = true;
                for (int d = 0; d < 3; ++d) {
                    q[d] = p[d] + shift[d];
                    // Wraps an index that is off by one: with 5 points, 0 becomes (0 + 4) % 5 + 1
                    // = 5 and 6 becomes (6 + 4) % 5 + 1 = 1. Without wrap the point simply has no
                    // such neighbour.
                    if (periodic[d])
                        q[d] = (q[d] + gridSize[d] - 1) % gridSize[d] + 1;
                    else if (q[d] < 1 || q[d] > gridSize[d])
                        inside = false;
                }
                if (!inside) continue;
                const T value = weight(x, y, z, q[0], q[1], q[2], a, b) * out(x, y, z);
                if (positionMode_ == PositionMode::Reuse) {
                    matrix.setValueAt((*positions)[std::size_t(point)], (*flags)[std::size_t(point)], value);
                    continue;
                }
                char f = 0;
                const int pos =
                    matrix.valuePosition(point + 1, q[0] + nx * ((q[1] - 1) + ny * (q[2] - 1)), f);
                if (positionMode_ == PositionMode::Record) {
                    (*positions)[std::size_t(point)] = pos;
                    (*flags)[std::size_t(point)] = f;
                }
                matrix.setValueAt(pos, f, value);
            }
}

// Returns false before touching anything when a condition fails, and discretize then takes the
// general walk. It needs recorded positions, so the first discretize after setupSparse always goes
// the general way.
template <class T> bool Discretization<T>::refillOneDimensional() {
    if constexpr (!std::same_as<T, double>) {
        return false;
    } else {
        // A refill of a kept structure of the 1D operator "k1 C k1" of one parameter, one block, without
        // periodic wrap: the term walk of applyOperatorTerm reduces to the two cells beside each point.
        if (positionMode_ != PositionMode::Reuse || nDim != 1 || nBlock != 1 || nMatParam != 1 ||
            periodic[0] || !paramUsed.hasData() || paramUsed(1) != 1)
            return false;
        const auto present = [&](int t) { return std::abs(coefficient(1, t)) > 1e-10; };
        if (!present(2) || present(1) || present(3) || present(4)) return false;
        // The refill forms the weights as the base class does (the product of the Dirichlet flags); a class
        // with weights of its own takes the general walk.
        if (ownWeights()) return false;
        const int nx = gridSize[0];
        const T coef = coefficient(1, 2);
        // Per cell the term's value for a sign of +1, formed as the walk forms it: the parameter times its
        // coefficient added to zero, times the (unit) boundary factor and the cell's geometry factor. The
        // factors +-1 and 1 scale exactly, so the walk's products are these values with their signs.
        // With the sign -1 the product is the negated one, bit for bit.
        const auto cellTerm = [&](int cx) {
            T total = T(0);
            total += coef * matGrid(1, cx, 1, 1);
            return 1.0 * total * 1.0 * geomGrid(2, cx, 1, 1);
        };
        // Neighbour slots: the point itself with the cells on both sides (sign -1), then the point to its
        // right with the cell between them (sign +1); the lower side mirrors the upper one. The pass below
        // carries the term of the cell left of the point from the point before.
        const auto term = [&](int j, int x) {
            T sum = T(0);
            if (j == 0) {
                sum += -cellTerm(x - 1);
                sum += -cellTerm(x);
            } else {
                sum += cellTerm(x);
            }
            return sum;
        };
        // The coefficients are refreshed from the terms without weights, as in
        // setNeighbourEntries; the stored points are zero-based, hence point + 1.
        for (int j : {0, 1})
            if (refreshingDirichlet_)
                for (const auto& [k, point] : dirichletSources_[std::size_t(slotOf(j, 1, 1))])
                    dirichletCoefs[std::size_t(k)] = term(j, point + 1);
        // One pass over the points: the coupling to the right neighbour, and the diagonal with the unit
        // entry of a Dirichlet point added as discretize adds it to the diagonal it reads back.
        const std::vector<int>& diagonal = entryPositions_[std::size_t(slotOf(0, 1, 1))];
        const std::vector<char>& diagonalFlags = entryMirrored_[std::size_t(slotOf(0, 1, 1))];
        const std::vector<int>& upper = entryPositions_[std::size_t(slotOf(1, 1, 1))];
        const std::vector<char>& upperFlags = entryMirrored_[std::size_t(slotOf(1, 1, 1))];
        const auto pairWeight = [&](int x, int x2) {
            return double(dirichletGrid(x, 1, 1) * dirichletGrid(x2, 1, 1));
        };
        T left = cellTerm(0);
        for (int x = 1; x <= nx; ++x) {
            const std::size_t i = std::size_t(x - 1);
            const T right = cellTerm(x);
            T diagonalTerm = T(0);
            diagonalTerm += -left;
            diagonalTerm += -right;
            // With cell terms 2 on the left and 3 on the right a free point gets the diagonal -5.
            // At a fixed point the weight is 0 and the entry becomes 0 * -5 + 1 = 1.
            matrix.setValueAt(diagonal[i], diagonalFlags[i],
                              pairWeight(x, x) * diagonalTerm + T(1 - dirichletGrid(x, 1, 1)));
            // The last point has no right neighbour without periodic wrap, and its recorded
            // position is still -1.
            if (x < nx) {
                T upperTerm = T(0);
                upperTerm += right;
                matrix.setValueAt(upper[i], upperFlags[i], pairWeight(x, x + 1) * upperTerm);
            }
            left = right;
        }
        return true;
    }
}

// Fills the matrix with the values of the present material grid. setupSparse must have built the
// structure first. The order matters: the position mode and the refresh flag are settled before
// refillOneDimensional and setNeighbourEntries read them, and both are reset at the end so that
// they hold for one assembly only.
template <class T> void Discretization<T>::discretize() {
    if (!simGrid.hasData()) fatalMessage("Discretization::discretize(): simulation grid is not defined!");
    if (!matGrid.hasData()) fatalMessage("Discretization::discretize(): material grid is not defined!");
    prepareGeometry();
    matrix.activate();
    // The value positions and the Dirichlet records belong to the structure and lists that setupSparse
    // recorded; under any other lists every entry is looked up afresh.
    const bool kept = patternKept();
    if (!kept)
        positionMode_ = PositionMode::LookUp;
    else if (positionsBuilt_)
        positionMode_ = PositionMode::Reuse;
    else {
        positionMode_ = PositionMode::Record;
        entryPositions_.assign(std::size_t(nBlock) * nBlock * 27, {});
        entryMirrored_.assign(std::size_t(nBlock) * nBlock * 27, {});
    }
    // The records can be refreshed only if the fixed points are still those they were made for;
    // otherwise the list itself would be wrong, not just its coefficients.
    refreshingDirichlet_ =
        kept && dirichletIndexed_ && std::ssize(dirichletIndexGrid_) == dirichletGrid.size() &&
        std::equal(dirichletIndexGrid_.begin(), dirichletIndexGrid_.end(), dirichletGrid.data());
    // A refill writes every value the recorded positions name, and no other entry was ever set: it needs
    // no zeroed matrix (it leaves the matrix as it is when it does not apply).
    const bool refilled = refillOneDimensional();
    if (!refilled) {
        matrix = 0.0;
        for (int b = 1; b <= nBlock; ++b)
            for (int a = 1; a <= nBlock; ++a) {
                // A symmetric matrix is filled from the blocks on and above the diagonal. Inside a
                // diagonal block the neighbours j >= 0 are enough, since -j is the mirror image,
                // while an off-diagonal block needs both signs of j.
                if (symmetric && a > b) continue;
                calcLists(a, b);
                if (!hasStencil) continue;
                matrix.setCurrentBlock(a, b);
                for (int j = 0; j <= nNeighbours / 2; ++j)
                    setNeighbourEntries(j, a, b);
                if (!(symmetric && a == b))
                    for (int j = -1; j >= -nNeighbours / 2; --j)
                        setNeighbourEntries(j, a, b);
            }
    }
    if (positionMode_ == PositionMode::Record) positionsBuilt_ = true;
    positionMode_ = PositionMode::LookUp;
    if (refreshingDirichlet_) dirichletRecorded_ = true;
    refreshingDirichlet_ = false;
    // The unit diagonal entries of the Dirichlet points (the refill wrote them with its diagonal).
    if (!refilled) {
        // The weights left 0 on the diagonal of each fixed point, so adding 1 - 0 makes its row
        // the equation level = right-hand side and keeps the matrix from having an empty row. k %
        // N applies the same point flags to every block.
        const int N = gridSize[0] * gridSize[1] * gridSize[2];
        if (!diagValues_.hasData()) diagValues_.allocate(0, N * nBlock - 1);
        Array<T>& diag = diagValues_;
        matrix.getDiag(diag);
        for (int k = 0; k < N * nBlock; ++k)
            diag[k] += T(1 - dirichletGrid[k % N]);
        matrix.setDiag(diag, false);
    }
    releaseLists();
}

// Records each coupling between a free and a fixed point as row, column and coefficient, the row
// belonging to the free point. It walks the same block pairs and neighbours as discretize, except
// for j = 0, where both ends are the same point and cannot differ in kind.
template <class T> void Discretization<T>::setDirichletRhsArrays() requires std::same_as<T, double> {
    if constexpr (std::same_as<T, double>) {
        forgetDirichletRecords();
        if (!dirichletGrid.hasData())
            fatalMessage("Discretization<TYPE>::setDirichletRhsArrays(): dirichletGrid undefined");
        prepareGeometry();
        const int nx = gridSize[0], ny = gridSize[1], nz = gridSize[2], N = nx * ny * nz;
        if (!termValues_.hasData()) termValues_.allocate(1, nx, 1, ny, 1, nz);
        Array<T>& out = termValues_;
        // Which records each neighbour term feeds, so that discretize can refresh their coefficients.
        const bool index = patternKept();
        if (index) dirichletSources_.assign(std::size_t(nBlock) * nBlock * 27, {});
        for (int b = 1; b <= nBlock; ++b)
            for (int a = 1; a <= nBlock; ++a) {
                if (symmetric && a > b) continue;
                calcLists(a, b);
                if (!hasStencil) continue;
                for (int j = -nNeighbours / 2; j <= nNeighbours / 2; ++j) {
                    if (j == 0 || (symmetric && a == b && j < 0)) continue;
                    applyOperatorTerm(out, j, a, b);
                    const int shift[3] = {neighbourOffset(1, j), neighbourOffset(2, j),
                                          neighbourOffset(3, j)};
                    for (int z = 1; z <= nz; ++z)
                        for (int y = 1; y <= ny; ++y)
                            for (int x = 1; x <= nx; ++x) {
                                const int p[3] = {x, y, z};
                                int q[3];
                                bool inside = true;
                                for (int d = 0; d < 3; ++d) {
                                    q[d] = p[d] + shift[d];
                                    if (periodic[d])
                                        q[d] = (q[d] + gridSize[d] - 1) % gridSize[d] + 1;
                                    else if (q[d] < 1 || q[d] > gridSize[d])
                                        inside = false;
                                }
                                if (!inside) continue;
                                const int row = (x - 1) + nx * ((y - 1) + ny * (z - 1)) + N * (a - 1);
                                const int col =
                                    (q[0] - 1) + nx * ((q[1] - 1) + ny * (q[2] - 1)) + N * (b - 1);
                                const bool pOrdinary = dirichletGrid(x, y, z) > 0;
                                const bool qOrdinary = dirichletGrid(q[0], q[1], q[2]) > 0;
                                const double value = out(x, y, z);
                                const bool forward = pOrdinary && !qOrdinary;
                                // In a symmetric matrix a pair is met from one end only. If that
                                // end is the fixed point, the record is stored with row and column
                                // exchanged, so that the free point still receives the
                                // contribution. Pairs of two free or two fixed points add nothing.
                                if (!forward && !(symmetric && !pOrdinary && qOrdinary)) continue;
                                // Taken before the record is appended, so the size of
                                // dirichletRows is the number the new record will have. The row
                                // without its block offset is the zero-based point to read when
                                // the coefficient is refreshed.
                                if (index)
                                    dirichletSources_[std::size_t(slotOf(j, a, b))].push_back(
                                        {int(dirichletRows.size()), row - N * (a - 1)});
                                dirichletRows.push_back(forward ? row : col);
                                dirichletCols.push_back(forward ? col : row);
                                dirichletCoefs.push_back(value);
                            }
                }
            }
        releaseLists();
        if (index) {
            dirichletIndexGrid_.assign(dirichletGrid.data(), dirichletGrid.data() + dirichletGrid.size());
            dirichletIndexed_ = true;
        }
        dirichletRecorded_ = true;
    }
}

// Moves the known values to the right-hand side: a coupling of 2 to a point fixed at -0.5 adds 1
// to the row of its free neighbour. rhs is overwritten, not added to, and stays 0 in the rows of
// the fixed points, whose values the caller has to enter there because their equations have a unit
// diagonal.
template <class T>
void Discretization<T>::setDirichletRhs(Array<double>& rhs,
                                        const Array<double>& values) requires std::same_as<T, double> {
    if constexpr (std::same_as<T, double>) {
        const long long total = (long long)gridSize[0] * gridSize[1] * gridSize[2] * nBlock;
        if (rhs.size() != total || values.size() != total)
            fatalMessage("Discretization<TYPE>::setDirichletRhs(): Illegal size of input array");
        // A device in which no ordinary point touches a Dirichlet point has no records and a zero right-hand
        // side; only a missing recording for the current grid and operator is an error.
        bool fixed = false, ordinary = false;
        // The conditional picks which of the two flags to set, and the loop ends once both kinds
        // of point have been met.
        for (int k = 0; k < dirichletGrid.size() && !(fixed && ordinary); ++k)
            (dirichletGrid[k] > 0 ? ordinary : fixed) = true;
        if (fixed && ordinary && !dirichletRecorded_)
            fatalMessage("Discretization<TYPE>::setDirichletRhs(): Dirichlet neighbor point matrix elements "
                         "are not set");
        std::fill(rhs.data(), rhs.data() + rhs.size(), 0.0);
        for (std::size_t k = 0; k < dirichletRows.size(); ++k)
            rhs[dirichletRows[k]] -= values[dirichletCols[k]] * dirichletCoefs[k];
    }
}

// Gives an array of the same shape as the material grid, with the parameter index kept and all
// values zero.
template <class T> void Discretization<T>::allocParamGrid(Array<double>& array) {
    if (nMatParam < 1) fatalMessage("allocParamGrid(): number of material parameters has not been set");
    allocMatArray(array, nDim, gridSize, nMatParam, true);
    std::fill(array.data(), array.data() + array.size(), 0.0);
}

// Runs the whole setup in the order it needs: grids before the structure, structure before the
// values. The box factors are computed last and only once, as roots of the inverse box volumes.
template <class T>
void Discretization<T>::initialize(Array<double>& sim,
                                   Array<double>& mat) requires std::same_as<T, complex8> {
    if constexpr (std::same_as<T, complex8>) {
        setGrids(sim, mat);
        setupSparse();
        discretize();
        if (!invBoxVol.hasData()) calcBoxFactors(invBoxVol, true, nDim, gridSize, boundary, gridVol);
    }
}

// Starts from the inverse box volumes and halves them once for each kind 4 plane a point lies on,
// to match the doubled terms of applyOperatorTerm. A point in the corner of two such planes with
// inverse volume 1 gets 0.25, or 0.5 with takeRoot.
template <class T>
void Discretization<T>::calcBoxFactors(Array<double>& inv, bool takeRoot, int nDim, const int n[3],
                                       const int bc[3], const Array<double>& vol) {
    calcInvBoxVol(inv, nDim, n, vol);
    // Without a root to take and without a kind 4 direction the plain inverse volumes are already
    // the result.
    if (!takeRoot && bc[0] != 4 && bc[1] != 4 && bc[2] != 4) return;
    for (int z = 1; z <= n[2]; ++z)
        for (int y = 1; y <= n[1]; ++y)
            for (int x = 1; x <= n[0]; ++x) {
                double v = inv(x, y, z);
                if (bc[0] == 4 && (x == 1 || x == n[0])) v /= 2;
                if (nDim >= 2 && bc[1] == 4 && (y == 1 || y == n[1])) v /= 2;
                if (nDim == 3 && bc[2] == 4 && (z == 1 || z == n[2])) v /= 2;
                inv(x, y, z) = takeRoot ? std::sqrt(v) : v;
            }
}

// Drops the attached grids together with the volumes and geometry factors derived from them, so
// that the next setGrids takes new arrays. The Dirichlet flags stay, as they depend on the
// boundary kinds and the grid size, which are set at construction.
template <class T> void Discretization<T>::releaseGrids() {
    simGrid.undefine();
    matGrid.undefine();
    gridVol.undefine();
    invBoxVol.undefine();
    geomGrid.undefine();
}

template class Discretization<double>;
template class Discretization<complex8>;

} // namespace semquill
