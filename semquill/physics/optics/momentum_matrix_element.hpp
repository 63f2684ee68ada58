// MomentumMatrixElement: the normalised momentum (velocity) matrix element between two states of a quantum
// region for one polarisation and one wave vector. It owns a momentum operator (single-band or k.p), sets it
// up for the polarisation, the material cells and the wave vector, and applies its sparse matrix to wave
// functions. The optics makes one per solver, polarisation and k point and releases it after the pairs of
// states are evaluated.
//
// A state is an Array<complex8> (x 1..N1, y 1..N2, z 1..N3, band 1..nBlock) on the region's grid, psi = B x
// with B the box factors, so that the box-volume weighted sum of |psi|^2 is its squared norm. The operator's
// matrix is box integrated (not divided by the box volumes), so evaluate gives the element of e . grad_k H
// between the normalised states in integral form (eV nm).
//
// Order of use: create, setup, the three switches, setMode, setWaveVector, setupBulk, rotateBulk, optionally
// print, setMaterialCell for every cell, initialize, evaluate for every pair, release.
#pragma once

#include <array>
#include <memory>

#include "numerics/array.hpp"
#include "numerics/matrix3.hpp"
#include "physics/momentum_operator.hpp"

namespace semquill {

class MomentumMatrixElement {
  public:
    // The single-band kind, or the k.p kind when multiBand is set.
    static std::unique_ptr<MomentumMatrixElement> create(bool multiBand);

    MomentumMatrixElement(const MomentumMatrixElement&) = delete;
    MomentumMatrixElement& operator=(const MomentumMatrixElement&) = delete;
    // Releases what release() releases.
    virtual ~MomentumMatrixElement() noexcept(false);

    // The operator (boundary kinds 2, 2, 2) and the work array of a state's shape.
    void setup(int nDim, const int gridSize[3], int nBlock, const Array<double>& coordinates);
    // 0: interband part only; 1: envelope part only; anything else: both.
    void setMode(int m);
    void setWaveVector(const double k[3]);
    void setupBulk(const complex8 polarisation[3]);
    void rotateBulk(const double R[3][3]);
    void print() const;
    // The operator's matrix at the stored wave vector.
    void initialize();
    // The parameters of cell (i, j, k): the mass matrix and the k.p list of the cell's material, with band
    // edges 0 and the splittings; both kinds forward them to their operator.
    virtual void setMaterialCell(const Matrix3& A, const std::array<double, 14>& list, int i, int j, int k);

    // <B| e . grad_k H |A> / (|A| |B|); with skipNorms the sum without the norms.
    complex8 evaluate(const Array<complex8>& A, const Array<complex8>& B, bool skipNorms);
    // The same normalised element, real and imaginary part, with the contribution of every grid point in
    // local (allocated here over A's first three ranges).
    std::array<double, 2> evaluateLocal(const Array<complex8>& A, const Array<complex8>& B,
                                        Array<complex8>& local);
    // Deletes the operator (if any) and the work array.
    void release();

    // Band splittings handed to the k.p operator with every cell.
    std::array<double, 3> splittings{0.0, 0.0, 0.0};
    std::unique_ptr<MomentumOperator> op;
    double waveVector[3] = {0.0, 0.0, 0.0};
    int mode = 2;
    Array<complex8> work;
    bool symmetrize = false;
    bool zincblende = true;
    bool centralDifferences = false;

  protected:
    MomentumMatrixElement() = default;
    virtual std::unique_ptr<MomentumOperator> createOperator(int nDim, const int gridSize[3], int nBlock,
                                                             const Array<double>& coordinates) = 0;

  private:
    // sum over points and bands of conj(A) B times the box volume of the point.
    complex8 weightedOverlap(const Array<complex8>& A, const Array<complex8>& B) const;
    // work := transpose(matrix) A.
    void applyTransposed(const Array<complex8>& A);
};

class SingleBandMomentumMatrixElement : public MomentumMatrixElement {
  protected:
    std::unique_ptr<MomentumOperator> createOperator(int nDim, const int gridSize[3], int nBlock,
                                                     const Array<double>& coordinates) override;
};

class MultiBandMomentumMatrixElement : public MomentumMatrixElement {
  protected:
    std::unique_ptr<MomentumOperator> createOperator(int nDim, const int gridSize[3], int nBlock,
                                                     const Array<double>& coordinates) override;
};

} // namespace semquill
