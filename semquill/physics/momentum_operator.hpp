// MomentumOperator: the base of the k.p momentum operators of the Schroedinger solvers, a complex box
// discretization with an own copy of the coordinate table. The single-band and multi-band kinds supply the
// bulk set-up, its rotation, the material parameters of one cell, the set-up for a wave vector (which ends
// with Discretization::initialize(coordinates, paramGrid)) and the print of their terms.
#pragma once

#include "physics/discretization.hpp"

namespace semquill {

class MomentumOperator : public Discretization<complex8> {
  public:
    MomentumOperator(int nDim, const int gridSize[3], const int boundary[3], int nBlock,
                     const Array<double>& coordinates);
    ~MomentumOperator() noexcept(false) override;

    virtual void setupBulk() = 0;
    virtual void rotateBulk(const double rotation[3][3]) = 0;
    virtual void setMaterialParameters(int x, int y, int z) = 0;
    virtual void setupWaveVector(const double k[3]) = 0;
    virtual void printTerms() const = 0;

    // Switches the derived kinds set and read while building their coefficients.
    bool switches[3] = {true, true, true};
    Array<double> coordinates;
};

// The wave-vector factors of a term: "k1*", "k2*", "k3*" on the left, "*k1", "*k2", "*k3" on the right,
// nothing for a term without one.
void printLeftK(int term);
void printRightK(int term);
// A coefficient with three decimals: "+0.500-2.000i"; compact prints a unit real part as "+" or "-" and a
// unit imaginary part as "+i" or "-i".
void printComplexCoefficient(const complex8& z, bool compact);

} // namespace semquill
