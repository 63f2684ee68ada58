/*
 * Connects the keys of the shared groups with their members and gives each key a default. The
 * solver constructors take their defaults from a settings struct, so one class serves sections
 * with different values and units. The print methods write the members as stored, without dividing
 * by the unit factors.
 */
#include "input/solver_settings.hpp"

#include <ostream>

#include "driver/output.hpp"

namespace semquill {

OutputOptionsIn::OutputOptionsIn() {
    addYesNo("all_k_points", all_k_points).setDefault(false);
    addYesNo("amplitudes", amplitudes).setDefault(false);
    addYesNo("probabilities", probabilities).setDefault(true);
    addYesNo("boxes", boxes).setDefault(false);
    addYesNo("averaged", averaged).setDefault(true);
    // The default of -1 is the same as the member's initial value.
    addInteger("max_num", max_num).setDefault(-1);
    addYesNo("crystal_system", crystal_system).setDefault(true);
    addYesNo("simulation_system", simulation_system).setDefault(false);
}

// The settings are read during construction alone and no reference to them is kept, so a temporary
// will do.
NewtonSolverIn::NewtonSolverIn(const NewtonSolverSettings& s) {
    addInteger("iterations", iterations).setDefault(s.iterations);
    addInteger("search_steps", search_steps).setDefault(s.search_steps);
    // One key fills three members, each scaled by the factor of its dimension. The default is
    // given in the input unit and has to be multiplied here by that same factor, or it would
    // differ in scale from a value read from the file.
    addReal("residual", residual_1d, s.residualFactor[0]).setDefault(s.residual[0] * s.residualFactor[0]);
    addReal("residual", residual_2d, s.residualFactor[1]).setDefault(s.residual[1] * s.residualFactor[1]);
    addReal("residual", residual_3d, s.residualFactor[2]).setDefault(s.residual[2] * s.residualFactor[2]);
}

void NewtonSolverIn::print() const {
    std::ostream& os = out::stream();
    os << "Newton Solver:" << std::endl;
    os << "iterations   = " << iterations << std::endl;
    os << "search_steps = " << search_steps << std::endl;
    os << "residual_1d  = " << residual_1d << std::endl;
    os << "residual_2d  = " << residual_2d << std::endl;
    os << "residual_3d  = " << residual_3d << std::endl;
}

// As in the Newton group, "abs_accuracy" is one key with three targets. rel_accuracy takes no
// factor, being a pure ratio.
LinearSolverIn::LinearSolverIn(const LinearSolverSettings& s) {
    const auto& f = s.accuracyFactor;
    addInteger("iterations", iterations).setDefault(s.iterations);
    addReal("abs_accuracy", abs_accuracy_1d, f[0]).setDefault(s.abs_accuracy[0] * f[0]);
    addReal("abs_accuracy", abs_accuracy_2d, f[1]).setDefault(s.abs_accuracy[1] * f[1]);
    addReal("abs_accuracy", abs_accuracy_3d, f[2]).setDefault(s.abs_accuracy[2] * f[2]);
    addReal("rel_accuracy", rel_accuracy).setDefault(s.rel_accuracy);
    // Without hasDkrValue the key is not registered, and the member keeps its 0, which print()
    // still writes.
    if (s.hasDkrValue) addReal("dkr_value", dkr_value).setDefault(s.dkr_value);
    addYesNo("use_cscg", use_cscg).setDefault(s.use_cscg);
}

void LinearSolverIn::print() const {
    std::ostream& os = out::stream();
    os << "Linear Solver:" << std::endl;
    os << "iterations      = " << iterations << std::endl;
    os << "abs_accuracy_1d = " << abs_accuracy_1d << std::endl;
    os << "abs_accuracy_2d = " << abs_accuracy_2d << std::endl;
    os << "abs_accuracy_3d = " << abs_accuracy_3d << std::endl;
    os << "rel_accuracy    = " << rel_accuracy << std::endl;
    os << "dkr_value       = " << dkr_value << std::endl;
    os << "use_cscg        = " << use_cscg << std::endl;
}

// A single residual is enough here, as this group does not distinguish dimensions. delta is taken
// without a unit factor.
BisectionIn::BisectionIn(const BisectionSettings& s) {
    addInteger("iterations", iterations).setDefault(s.iterations);
    addReal("residual", residual, s.residualFactor).setDefault(s.residual * s.residualFactor);
    addReal("delta", delta).setDefault(s.delta);
}

void BisectionIn::print() const {
    std::ostream& os = out::stream();
    os << "Bisection:" << std::endl;
    os << "iterations = " << iterations << std::endl;
    os << "residual   = " << residual << std::endl;
    os << "delta      = " << delta << std::endl;
}

} // namespace semquill
