// MultiBandSolver: the 6- and 8-band k.p Schroedinger operator (and the 2-band model) of a quantum region.
// Its bulk table (physics/kp_tables.hpp, band order and parameter numbers there) is built once in crystal
// axes and rotated into the region's axes; per wave vector the solver fills the parameter grid cell by cell
// (setMatGrid, then setStrain when strain is computed) and calls discretizeHamilton.
//
// The 8-band zincblende parameters are rescaled against spurious solutions: S takes the value
// (1 + sOffset_) hbar^2 / 2 m0 and P, L and N+ change so that the conduction-band coefficient
// S + (P^2 / 3)(2 / Eg + 1 / (Eg + Delta)) keeps its value (rescaleS_, forceRescale_), or the spurious
// measure is stored instead (spuriousMeasure_). A magnetic field adds the spin Zeeman energy muB sigma.B on
// every band and, with gFactorGap_ >= 0, the g-factor correction of the conduction band that the rescaling
// removed. In k.p operators the couplings of Dirichlet points keep their full weight.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "numerics/array.hpp"
#include "numerics/matrix3.hpp"
#include "physics/schroedinger.hpp"

namespace semquill {

class MultiBandSolver : public Schroedinger<complex8> {
  public:
    // nBlock 2, 6 or 8 get their spin signs and carrier types; other counts are refused by setupBulk.
    MultiBandSolver(int nDim, const int gridSize[3], const int boundary[3], int nBlock);
    ~MultiBandSolver() noexcept(false) override = default;

    double weight(int x, int y, int z, int x2, int y2, int z2, int blockRow, int blockCol) override;
    bool ownWeights() const override { return true; }

    // nParam and bulkHam_ for the operator's band count; strain and magnetic-field parameters for 6 and 8
    // bands (a field is set with setMagneticField before this call).
    void setupBulk(bool symmetrize, bool zincblende, bool strained);
    void rotateBulk(const double R[3][3]);
    // The parameters of cell (i, j, k): band edges Ev (average valence edge, zincblende, or the reference
    // below the crystal-field and spin-orbit levels, wurtzite) and Ec, hbar^2 / 2 m0 as c, the k.p list and
    // the valence splittings of the material database; then the rescaling and the magnetic parameters. A
    // rescaled Kane parameter that has no real value stops; origin, where given, names the database items
    // that give E_P and S after the stop's first line.
    void setMatGrid(Array<double>& grid, double Ev, double Ec, double c, const std::array<double, 14>& list,
                    const std::array<double, 3>& splittings, int i, int j, int k,
                    const std::function<std::string()>& origin = {});
    // The strain parameters of cell (i, j, k) in the operator's parameter grid: conduction-band deformation
    // potentials (zincblende a_c; wurtzite a_t, a_l), valence-band ones (zincblende l, -, m, -, -, n;
    // wurtzite l1, l2, m1, m2, m3, n1, n2) and the strain tensor in crystal axes (upper triangle read).
    void setStrain(const std::array<double, 2>& cb, const std::array<double, 7>& vb, const Matrix3& strain,
                   int i, int j, int k);
    // Adds 2 sigma.b (b = B / |B|) on the spin pair of every orbital to the Zeeman parameter of operators_,
    // and sigma.b on the S pair to the g-factor correction.
    void addZeemanTerms();
    // The matrix without potential for the wave vector k (region axes): derivative form with k_parallel,
    // superlattice vector, Zeeman terms, discretization, magnetic phases.
    void discretizeHamilton(Array<double>& simGrid, Array<double>& paramGrid, const double k[3]);

    bool zincblende_ = true;
    bool strained_ = false;
    bool rescaleS_ = true;
    bool forceRescale_ = true;
    double sOffset_ = 0;
    bool spuriousMeasure_ = false;
    double gFactorGap_ = -1;
};

} // namespace semquill
