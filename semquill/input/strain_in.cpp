/*
 * Registers the keys of the strain section and prints its main settings. The linear solver is the
 * shared group, built with the values chosen here. The two kinds of strain are plain groups
 * without keys of their own, so code asks isLinked() to learn whether they were given.
 */
#include "input/strain_in.hpp"

#include <ostream>

#include "driver/output.hpp"
#include "numerics/units.hpp"

namespace semquill {

namespace {

// Residual forces: 1D in GPa, 2D in GPa nm, 3D in GPa nm^2.
LinearSolverSettings strainLinearSolver() {
    using namespace Units;
    // Filled by position, so the order must match LinearSolverSettings: 1000 iterations, the
    // absolute accuracies, their factors, the relative accuracy, dkr_value, hasDkrValue and
    // use_cscg. The same 1e-8 in 2D becomes 1e-8 * GPa * nm once stored.
    return {1000, {1e-8, 1e-8, 1e-8}, {GPa, GPa * nm, GPa * nm * nm}, 1e-12, 0.0, false, false};
}

} // namespace

// linear_solver has no default constructor, so it must get its settings in the initializer list,
// before addGroup refers to it.
StrainIn::StrainIn() : linear_solver(strainLinearSolver()) {
    addInteger("debuglevel", debuglevel).setDefault(1);
    addYesNo("polarization_charges", polarization_charges).setDefault(true);
    addRealVector("growth_direction", growth_direction, 1.0, nullptr).setDefault({0.0, 0.0, 0.0});
    addGroup("pseudomorphic_strain", pseudomorphic_strain);
    addGroup("minimized_strain", minimized_strain);
    addGroup("linear_solver", linear_solver);
    addGroup("output_strain_tensor", output_strain_tensor);
    addGroup("output_hydrostatic_strain", output_hydrostatic_strain);
    addGroup("output_distortion_tensor", output_distortion_tensor);
    addGroup("output_displacement", output_displacement);
    addGroup("output_polarization_charges", output_polarization_charges);
}

void StrainIn::print() const {
    std::ostream& os = out::stream();
    os << "---------" << std::endl << " Strain " << std::endl << "---------" << std::endl;
    os << "debuglevel = " << debuglevel << std::endl;
    // The two switches are tested independently, so both lines may appear, or neither.
    if (pseudomorphic_strain.isLinked()) os << "pseudomorphic strain" << std::endl;
    if (minimized_strain.isLinked()) os << "minimized strain" << std::endl;
    linear_solver.print();
}

} // namespace semquill
