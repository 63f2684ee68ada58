// The shifts of the three topmost valence-band edges of one cell under its strain: the eigenvalues of the
// 6x6 k.p Hamiltonian at k = 0 (deformation-potential part plus spin-orbit and, in wurtzite, crystal-field
// part) in the basis X, Y, Z with spin up, then with spin down, less the unstrained levels. Every level is
// twofold, so the second, fourth and sixth eigenvalues are the three levels.
//
// Inputs are crystal axes and eV: the strain tensor eps; the seven deformation potentials of
// MaterialDb::deformationPotentialsVb (zincblende l = a_v + 2b, m = a_v - b, n = sqrt(3) d in slots 1, 3,
// 6; wurtzite l1, l2, m1, m2, m3, n1, n2); the splittings of MaterialDb::valenceBandSplittings (zincblende
// (0, Delta_SO, 0), wurtzite (Delta1, Delta2, Delta3)). The results are {heavy hole, light hole, split-off}
// (wurtzite: the crystal-field split-off band third).
#pragma once

#include <array>

#include "numerics/dense_eigen.hpp"
#include "numerics/matrix3.hpp"

namespace semquill {

class ValenceShifts {
  public:
    ValenceShifts() : solver_(6) {}

    // frame: the growth frame, whose first column is the growth direction; it tells heavy from light holes.
    std::array<double, 3> zincblende(const Matrix3& eps, const std::array<double, 7>& r, double deltaSO,
                                     const Matrix3& frame);
    std::array<double, 3> wurtzite(const Matrix3& eps, const std::array<double, 7>& r,
                                   const std::array<double, 3>& delta);
    // The six eigenvalues of the last call, ascending.
    const double* levels() const { return e_; }

  private:
    // Clears H and writes the strain block S (upper triangle, 0-based) into both spin blocks.
    void setStrainBlock(const double S[3][3]);
    // Adds the spin-orbit part with s on the in-block and t on the spin-flip couplings, then diagonalises.
    void addSpinOrbitAndSolve(double s, double t);

    HermitianEigenvalues solver_;
    complex8 H_[36] = {};
    double e_[6] = {};
};

} // namespace semquill
