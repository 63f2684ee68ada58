// Strain: the strain driver of the run. From the "strain" section it computes the strain of the device once,
// pseudomorphic to the substrate, minimised over nodal displacements, or both in that order (the
// minimisation then overwrites the pseudomorphic result); computes the piezo- and pyroelectric polarization
// charge; writes the strain, hydrostatic strain, distortion, displacement and polarization-charge fields;
// and gives the band edges the strained valence-band shifts of every cell.
//
// The simulation calls setup, calculate, calcPolarizationCharges (when polarizationCharges), output and then
// valenceBandShifts, in that order. output releases the solver, the distortion and the displacement;
// strainTensor, growthFrame and polarizationCharge live until the destructor, which also prints the time
// spent in calculate ("Total Strain Solution Time: ") when calculate ran.
//
// Axes: the crystal system is that of the cubic or hexagonal axes (wurtzite c = crystal z), the simulation
// system that of the grid; Global's rotation R holds in column k the crystal components of simulation axis
// k, so v_crystal = R v_simulation and T_simulation = R^T T_crystal R. strainTensor and distortion are per
// cell (Global::cellRange) in crystal axes and dimensionless; displacement is per point (pointRange x
// [1..3]) in simulation axes and nm; polarizationCharge is per point, integrated over the point's box, in
// elementary charges.
#pragma once

#include <memory>

#include "driver/timer.hpp"
#include "numerics/array.hpp"
#include "numerics/matrix3.hpp"
#include "output/output_settings.hpp"
#include "physics/grid_direction.hpp"

namespace semquill {

class Database;
class Global;
class StrainIn;
class StrainSolver;
class Structure;

class Strain {
  public:
    explicit Strain(Global* global);
    ~Strain() noexcept(false);
    Strain(const Strain&) = delete;
    Strain& operator=(const Strain&) = delete;

    void setup(const StrainIn& section);
    // Runs the selected strain models. Returns 0, or the status of the minimisation's linear solve when it
    // reached its iteration limit (5), after a warning.
    int calculate(const Database& database, const Structure& structure);
    void calcPolarizationCharges(const Database& database, const Structure& structure);
    void output(const Grid& grid);
    // Per cell the heavy-hole, light-hole and split-off shifts (eV) of the cell's strain; the results are
    // (re)allocated over cellRange.
    void valenceBandShifts(const Database& database, const Structure& structure, Array<double>& heavyHole,
                           Array<double>& lightHole, Array<double>& splitOff) const;

    Global* global;
    OutputOptions outputStrainTensor;
    OutputOptions outputHydrostaticStrain;
    OutputOptions outputDistortionTensor;
    OutputOptions outputDisplacement;
    OutputOptions outputPolarizationCharges;
    bool pseudomorphic = false;
    bool minimized = false;
    // "polarization_charges": the simulation calls calcPolarizationCharges.
    bool polarizationCharges = true;
    double growthDirection[3] = {0, 0, 0};
    std::unique_ptr<StrainSolver> solver;
    int debugLevel = 1;
    int iterations = 0;
    double absAccuracy = 0;
    double relAccuracy = 0;
    bool useCscg = false;
    Timer timer;
    Array<Matrix3> strainTensor;
    Array<Matrix3> distortion;
    Array<double> displacement;
    Array<double> polarizationCharge;
    Matrix3 growthFrame{};

  private:
    void prepareSolver(const Database& database, const Structure& structure);

    // calculate ran: its time is reported even when the clock's resolution shows none.
    bool calculated_ = false;
};

// The growth frame of unit direction g: columns g, a unit vector normal to it ((0, g_z, -g_y), or (0, 1, 0)
// for g along x) and their cross product. A vector shorter than 1e-10 stops with "ERROR: Vector with norm
// zero (Strain::setup)".
Matrix3 growthFrameOf(const double g[3]);
// R^T M R of every element; result takes the shape of source.
void rotateTensorField(Array<Matrix3>& result, const Array<Matrix3>& source, const Matrix3& R);
// The trace of every element; result takes the shape of source.
void traceField(Array<double>& result, const Array<Matrix3>& source);

} // namespace semquill
