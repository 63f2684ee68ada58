// StrainSolver: the strain of a heterostructure grown on a substrate. It holds per cell the elastic
// constants and lattice constants of the cell's material, the substrate's lattice constants and the
// rotation between the crystal and the simulation axes, and finds the distortion of every cell in one of
// two ways:
// - pseudomorphic: every cell takes the substrate's lattice in the plane normal to the growth direction n
//   and relaxes freely along n (sigma n = 0), in closed form per cell;
// - minimised: the elastic energy of the whole device is minimised over the displacement u of every grid
//   point, div(C : (eps0 + grad u)) = 0, discretized by the box method with three unknowns per point (the
//   displacement components in simulation axes, nm) and solved by preconditioned conjugate gradients.
//
// Tensors are Matrix3 per cell in crystal axes: element [i][j] of a distortion is the derivative of
// displacement component j along axis i, plus the mismatch strain eps0 on the diagonal; the strain is its
// symmetric part. Cells are those of Global: (x, y, z) with 1 <= x <= nCells[0] and so on inside the
// device, index 0 and the upper end the border cells. Elastic constants are internal units of pressure,
// lattice constants nm.
#pragma once

#include <array>

#include "numerics/array.hpp"
#include "numerics/matrix3.hpp"
#include "physics/discretization.hpp"

namespace semquill {

class StrainSolver : public Discretization<double> {
  public:
    StrainSolver(int nDim, const int gridSize[3], const int boundary[3], const Matrix3& rotation,
                 bool zincblende);
    ~StrainSolver() noexcept(false) override;

    // The constants of one device cell: c11, c12, c44, c13, c33 (the order of MaterialDb::elasticConstants)
    // and the three lattice constants (a, a, c).
    void setMaterial(int x, int y, int z, const std::array<double, 5>& elastic,
                     const std::array<double, 3>& lattice);
    // diag(eps_a, eps_a, eps_c) of the cell against the substrate.
    void mismatchStrain(Matrix3& result, int x, int y, int z) const;
    void addMismatchStrain(Array<Matrix3>& distortion) const;

    // The pseudomorphic distortion of every device cell for the unit growth direction n (crystal axes); the
    // border cells stay zero. A cell whose constants give no finite solution (a zero denominator, as with
    // all elastic constants 0) is never written: with badCell its indices are returned there and the result
    // is false, without it the program stops naming the cell.
    bool calcDistortionPseudomorph(Array<Matrix3>& distortion, const double n[3], int* badCell = nullptr);
    // eps = (D + D^T) / 2 element by element.
    static void calcStrain(Array<Matrix3>& strain, const Array<Matrix3>& distortion);

    // The nodal displacements that minimise the elastic energy; returns the status of the linear solve (0
    // converged, 5 the iteration limit was reached first). flag is passed on to the solver.
    int calcDisplacementMinimized(Array<double>& displacement, Array<double>& simGrid, bool useCscg,
                                  double relAccuracy, double absAccuracy, int iterations, int debugLevel,
                                  bool flag);
    // rhs [1..nx] x [1..ny] x [1..nz] x [1..3]: the forces of the mismatch stress on every point's box, in
    // simulation axes.
    void setRightHandSide(Array<double>& rhs);
    // The distortion of every device cell from the corner displacements of the cell, plus eps0.
    void calcDistortionMinimized(Array<Matrix3>& distortion, const Array<double>& displacement);
    // result(..., j) = sum over k of M[k][j] source(..., k).
    static void rotateDisplacement(Array<double>& result, const Array<double>& source, const Matrix3& M);

    // The coefficient tables, in crystal axes, before rotation.
    void setElasticOperator();
    void setMismatchSource();

    bool zincblende = true;
    int nCells[3] = {1, 1, 1};
    Matrix3 rotation{};
    int nElastic = 3;
    Array<double> elastic;
    int nLattice = 1;
    Array<double> lattice;
    double substrateLattice[3] = {0, 0, 0};

  private:
    void rotateElasticOperator();
    void prepareOperator(Array<double>& simGrid);
    int solveOperator(Array<double>& displacement, Array<double>& rhs, bool useCscg, double relAccuracy,
                      double absAccuracy, int iterations, int debugLevel, bool flag);
    void rotateRhs(Array<double>& rhs) const;
    bool substrateUnset() const;
};

} // namespace semquill
