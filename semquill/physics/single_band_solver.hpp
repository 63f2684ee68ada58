// The single-band Schroedinger operators: one component, or two with explicit spin (component 1 up, 2 down).
//
// The Hamiltonian of a cell is E + sum over a, b of k_a M_ab k_b with E the band edge (eV) and M the
// symmetric tensor of rotated inverse effective masses times hbar^2 / 2 m0 times the mass sign (eV nm^2).
// SingleBandModel places these values: parameter 1 E on term 1; isotropic, parameter 2 M11 on terms 2, 5
// and 10; anisotropic, parameters 2..7 M11, M22, M21, M33, M31, M32 on terms 2, 5, 6 and 7, 10, 11 and 12,
// 13 and 14. With a magnetic field the two-component complex operator has parameters 8, 9, 10, the
// components h of (muB / 2) g^T B, on the Pauli matrices of term 1: the Zeeman energy h . sigma.
#pragma once

#include <concepts>

#include "numerics/array.hpp"
#include "numerics/matrix3.hpp"
#include "physics/schroedinger.hpp"

namespace semquill {

class SingleBandModel {
  public:
    virtual ~SingleBandModel() noexcept(false) { termTable.undefine(); }

    // nParam and the term table (parameter, term) of the isotropic or anisotropic model.
    void setupHamiltonTerms();
    // Parameters of cell (i, j, k): E, M11 and, unless isotropic, M22, M21, M33, M31, M32.
    void setHamiltonParams(Array<double>& paramGrid, double E, const Matrix3& M, int i, int j, int k) const;

    bool isotropic = false;
    int nParam = 0;
    Array<double> termTable;
};

template <class T> class SingleBandSolver : public Schroedinger<T>, public SingleBandModel {
  public:
    // nBlock 1 or 2; two components get the spin signs +1 and -1. Carrier types stay unset until the
    // solver that owns the operator sets them.
    SingleBandSolver(int nDim, const int gridSize[3], const int boundary[3], int nBlock);
    ~SingleBandSolver() noexcept(false) override = default;

    // The term table and bulkHam_: the model on each diagonal block, the off-diagonal blocks 0. The complex
    // two-component operator in a magnetic field (set before this call) has 10 parameters.
    void setupBulk();
    // The matrix without potential for the wave vector k (simulation axes). The real operator accepts a
    // nonzero component only along an undiscretized direction of an isotropic model.
    void discretizeHamilton(Array<double>& simGrid, Array<double>& paramGrid, const double k[3]);
    // Adds the Pauli matrices to term 1 of parameters 8 (sigma_x), 9 (sigma_y) and 10 (sigma_z).
    void addPauli() requires std::same_as<T, complex8>;
    // Parameters 8..10 of cell (x, y, z): (muB / 2) sum over r of B_r g(r, c), g the rotated g tensor.
    void setGFactor(const Matrix3& g, int x, int y, int z) requires std::same_as<T, complex8>;
};

extern template class SingleBandSolver<double>;
extern template class SingleBandSolver<complex8>;

} // namespace semquill
