// The two transformations that turn a bulk operator table written in wave-vector form (k form) into the
// table the box discretization reads (derivative form), shared by the Schroedinger and momentum operators.
//
// A table holds, per material parameter p, term t (the sixteen terms of physics/discretization.hpp) and band
// pair (i, j), the coefficient with which p enters term t of block (i, j): indices (p, t) for one band or
// (p, t, i, j), every range from 1. In k form term t is a product of wave-vector components; in derivative
// form each k stands for -i d/dx, so a second-order coefficient takes the factor -1 and a first-order one -i.
// Wave vectors are 1/nm in the axes of the operator's grid; directions 1..nDim are discretized.
#pragma once

#include <string>

#include "numerics/array.hpp"
#include "numerics/scalar.hpp"

namespace semquill {

// operators := the derivative form of the k-form table bulk for the nDim discretized directions, with the
// k_parallel components of the other directions folded into the constant and first-order terms. A real
// table carries no first-order term. owner and tableName name the caller in the messages:
// "<owner>::setOperators(): nonzero k_parallel value in structured direction" and "<owner>::setOperators():
// <tableName> is not defined, probably setupBulk() has to be called first!".
template <class T>
void setDerivativeForm(Array<T>& operators, const Array<T>& bulk, int nDim, int nBlock,
                       const double kParallel[3], const std::string& owner, const char* tableName);

// Adds the superlattice Bloch vector K (nonzero only in periodic directions, boundary kind 3) to a
// derivative-form table in place: every derivative d/dx_d becomes d/dx_d + i K_d. Adding it twice adds it
// twice. The "operators_ is not defined" message names owner.
void addSuperlatticeVector(Array<complex8>& operators, int nDim, int nBlock, const int boundary[3],
                           const double K[3], const std::string& owner);

// The components of k along the discretized directions 1..nDim go to the superlattice vector K, the others
// to the k_parallel vector; each vector is 0 where the other takes the component.
void splitWaveVector(const double k[3], int nDim, double K[3], double kParallel[3]);

extern template void setDerivativeForm(Array<double>&, const Array<double>&, int, int, const double[3],
                                       const std::string&, const char*);
extern template void setDerivativeForm(Array<complex8>&, const Array<complex8>&, int, int, const double[3],
                                       const std::string&, const char*);

} // namespace semquill
