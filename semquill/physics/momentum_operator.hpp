// Momentum operators: the velocity operator e . grad_k H of a single-band or k.p Hamiltonian H for a
// polarisation vector e, on the grid of a quantum region by the complex box discretization, with an own copy
// of the coordinate table. The optics builds one per region, polarisation and k point and applies its matrix
// to wave functions.
//
// bulkP_ is the table of e . grad_k H in k form (physics/operator_forms.hpp), built in crystal axes by
// setupBulk and turned into the region's axes by rotateBulk; paramGrid holds the parameters per cell,
// (parameter, cell 0..n1, 0..n2, 0..n3). Order of use: construct, setupBulk, rotateBulk, optionally print,
// setMatGrid for every cell, setWaveVector, then products with the matrix (not scaled by the box factors).
//
// Single band: H = sum over a, b of k_a M_ab k_b, parameters 1 "V" (no term), 2 "M11", 3 "M22", 4 "M12",
// 5 "M33", 6 "M13", 7 "M23". Multi band: the k.p parameters of physics/kp_tables.hpp.
#pragma once

#include <array>

#include "numerics/matrix3.hpp"
#include "physics/discretization.hpp"

namespace semquill {

class MomentumOperator : public Discretization<complex8> {
  public:
    MomentumOperator(int nDim, const int gridSize[3], const int boundary[3], int nBlock,
                     const Array<double>& coordinates);
    ~MomentumOperator() noexcept(false) override;

    // bulkP_ for the polarisation e (normalised here; a zero vector stops), then a zeroed parameter grid.
    // A real polarisation gives a hermitian operator and hermitian storage; without central differences the
    // first-order couplings between different bands are one-sided.
    virtual void setupBulk(const complex8 e[3], bool symmetrize, bool centralDifferences,
                           bool zincblende) = 0;
    virtual void rotateBulk(const double R[3][3]) = 0;
    // The parameters of cell (i, j, k): band edges, the mass matrix A, the k.p list of the material database
    // and the valence splittings; each kind reads what it needs.
    virtual void setMatGrid(double Ev, double Ec, const Matrix3& A, const std::array<double, 14>& list,
                            const std::array<double, 3>& splittings, int i, int j, int k) = 0;
    // operators_ for the wave vector k (region axes) and the discretized matrix.
    virtual void setWaveVector(const double k[3]);
    // The nonzero terms of bulkP_ on the output door.
    virtual void print() const = 0;

    // operators_ := the derivative form of bulk with k_parallel folded in.
    void setOperators(const Array<complex8>& bulk, const double kParallel[3]);
    void setSuperlatVector(const double K[3]);

    bool isZincblende = true;
    // The wave-vector-independent interband (Kane) part of the velocity, and the wave-vector-dependent part.
    bool useInterbandPart = true;
    bool useEnvelopePart = true;
    Array<double> coordinates;
    Array<complex8> bulkP_;
    Array<double> paramGrid;

  protected:
    // e / |e|, with the stop "<kind>::setupBulk(): polarization vector has zero length!".
    static void normalisedPolarisation(const complex8 e[3], complex8 unit[3], const char* kind);
    // Hermitian storage for a real polarisation.
    void setStorageFor(const complex8 e[3]);
};

class SingleBandMomentumOperator : public MomentumOperator {
  public:
    using MomentumOperator::MomentumOperator;
    void setupBulk(const complex8 e[3], bool symmetrize, bool centralDifferences, bool zincblende) override;
    void rotateBulk(const double R[3][3]) override;
    void setMatGrid(double Ev, double Ec, const Matrix3& A, const std::array<double, 14>& list,
                    const std::array<double, 3>& splittings, int i, int j, int k) override;
    void print() const override;
};

class MultiBandMomentumOperator : public MomentumOperator {
  public:
    using MomentumOperator::MomentumOperator;
    void setupBulk(const complex8 e[3], bool symmetrize, bool centralDifferences, bool zincblende) override;
    void rotateBulk(const double R[3][3]) override;
    void setMatGrid(double Ev, double Ec, const Matrix3& A, const std::array<double, 14>& list,
                    const std::array<double, 3>& splittings, int i, int j, int k) override;
    void print() const override;
};

// The wave-vector factors of a term: "k1*", "k2*", "k3*" on the left, "*k1", "*k2", "*k3" on the right,
// nothing for a term without one.
void printLeftK(int term);
void printRightK(int term);
// A coefficient with three decimals: "+0.500-2.000i"; compact prints a unit real part as "+" or "-" and a
// unit imaginary part as "+i" or "-i".
void printComplexCoefficient(const complex8& z, bool compact);

} // namespace semquill
