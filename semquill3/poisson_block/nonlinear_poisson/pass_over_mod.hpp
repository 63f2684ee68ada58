// Vectors handed between the Poisson solve and the routines it calls back:
//   jacv      the diagonal that the space charge adds to the Jacobian,
//             J = A + diag(jacv); allocated only while a Newton correction
//             (or a linear 3D solve) runs;
//   potv_old  the potential of the last quantum solve; allocated
//             ("associated") only while a predictor-corrector solve runs;
//   phi_kpv   the electrostatic potential (V, one value per address, element
//             adr - 1) in which the k.p Hamiltonians are assembled; set by the
//             k.p state update around its assembly, empty (not set) otherwise.
#pragma once

#include "numerical_library/farray.hpp"

#include <span>
#include <vector>

namespace sq3::pass_over_mod {

extern array1<double> jacv;
extern array1<double> potv_old;
extern std::span<const double> phi_kpv;
inline bool phi_kpv_set() {
    return phi_kpv.data() != nullptr;
}

void reset();

// The space-charge diagonal of one Newton step. A Newton-1 step asks for it
// twice at one potential, for the correction and then for the gradient of
// its line search; each is a density derivative at every node. The
// correction keeps what it computed, keyed on the exact bits of the
// potential and of a second vector the densities rest on (potv_old, or
// none); the gradient takes it once when both keys match. A residual
// evaluation drops it, so no later step (whose quantum states or Fermi
// levels may have changed) can read it.
class step_diagonal {
  public:
    void keep(std::span<const double> phi, std::span<const double> other, std::span<const double> values);
    // Copies the kept values into `values` and drops them when both keys
    // match bit for bit; false (and `values` untouched) otherwise.
    bool take(std::span<const double> phi, std::span<const double> other, std::span<double> values);
    void drop() { valid_ = false; }

  private:
    std::vector<double> phi_, other_, values_;
    bool valid_ = false;
};

// The kept diagonal of the classical and of the predictor-corrector Newton.
extern step_diagonal classical_step;
extern step_diagonal quantum_step;

} // namespace sq3::pass_over_mod

// The incomplete factor of the Jacobian on a 3D grid: dv the reciprocal
// diagonal of J; for unknown P up to three lower unknowns S (columns 1 z or
// the multiple-point link, 2 y, 3 x; 1 where none) and A(S, P) dv(S).
namespace sq3::miccg3ddv {

extern array1<double> dv;
extern array2<int> vorsubindices3d_m;
extern array2<double> vorsubwerte3d_m;

void reset();

} // namespace sq3::miccg3ddv
