// PiezoSolver: the bound charge -div P of the piezoelectric and spontaneous polarization P, per grid point
// integrated over the point's box (elementary charges), on the box discretization of the strain operator.
// Two routes add into one charge array:
// - from a polarization vector per cell (crystal axes, e/nm^2): minus the flux of P through the faces of
//   every box (calcChargePolarization);
// - from nodal displacements u (simulation axes, nm): the second-order operator that maps u to minus the
//   divergence of the piezoelectric polarization of sym(grad u) (calcChargeDisplacement).
// In both, the outer point planes of a bounded direction take half the charge of their inner neighbours
// instead of the surface charge the polarization would leave on the device's faces.
//
// Piezoelectric constants per cell: e14 in a zincblende crystal; e31, e33, e15 in a wurtzite one, whose c
// axis is crystal z. The displacement operator of a wurtzite crystal is not self-adjoint when e15 differs
// from e31, so it is stored in full; so is every operator with a periodic direction.
#pragma once

#include <array>

#include "numerics/array.hpp"
#include "numerics/matrix3.hpp"
#include "physics/discretization.hpp"

namespace semquill {

class PiezoSolver : public Discretization<double> {
  public:
    PiezoSolver(int nDim, const int gridSize[3], const int boundary[3], const Matrix3& rotation,
                bool zincblende, bool withPolarization);
    ~PiezoSolver() noexcept(false) override;

    void setPiezoConstants(int x, int y, int z, const std::array<double, 3>& constants);
    // The cell's polarization from its strain (crystal axes) and, in a wurtzite crystal, its spontaneous
    // polarization Psp along c.
    void setPolarization(int x, int y, int z, const Matrix3& strain, double Psp);
    // P of strain eps with the constants of cell (x, y, z).
    std::array<double, 3> calcPolarization(int x, int y, int z, const Matrix3& eps, double Psp) const;

    // Adds minus the box integral of div P of the stored polarization.
    void calcChargePolarization(Array<double>& charge, Array<double>& simGrid);
    // Adds the charge of the piezoelectric polarization of the displacements (points x [1..3]).
    void calcChargeDisplacement(Array<double>& charge, Array<double>& simGrid,
                                const Array<double>& displacement);

    void setDivergenceOperator();
    void setDisplacementOperator();
    void halveBorderCharges(Array<double>& q) const;

    Matrix3 rotation{};
    bool zincblende = true;
    bool withPolarization = true;
    int nPiezo = 1;
    Array<double> piezoConstants;
    Array<double> polarization;

  private:
    void prepareGrids(Array<double>& simGrid);
};

} // namespace semquill
