#include "input/currents_in.hpp"

#include <ostream>

#include "driver/output.hpp"
#include "input/keywords.hpp"
#include "numerics/units.hpp"

namespace semquill {

namespace {

LinearSolverSettings currentsLinearSolver() {
    using Units::eV;
    return {1000, {1e-6, 1e-6, 1e-6}, {eV, eV, eV}, 0.0, 0.0, true, false};
}

} // namespace

RecombinationModelIn::RecombinationModelIn() {
    addYesNo("SRH", SRH).setDefault(false);
    addYesNo("Auger", Auger).setDefault(false);
    addYesNo("radiative", radiative).setDefault(false);
}

CurrentsIn::CurrentsIn() : linear_solver(currentsLinearSolver()) {
    using namespace Units;
    addInteger("debuglevel", debuglevel).setDefault(2);
    addEnum("mobility_model", mobility_model, mobilityModelTable()).setDefault(1);
    addGroup("recombination_model", recombination_model);
    addGroup("linear_solver", linear_solver);
    addReal("insulator_bandgap", insulator_bandgap, eV).setDefault(1.0 * eV);
    // The floor keeps conductances and rate coefficients positive where a density vanishes numerically
    // (zero, negative, not a number or underflowing). By default it lies below every density that carries
    // physics, the minority densities of wide-gap materials included: a floor near physical densities (the
    // former 1e12 cm^-3 is far above the 1e4 cm^-3 minority carriers of doped silicon) lets the lifted
    // carriers conduct and leak a current that outgrows a diode's. 1e-100 cm^-3 times any mobility and
    // grid factor stays far above the smallest normal double.
    addReal("minimum_density", minimum_density, 1.0 / cm3).setDefault(1e-100 / cm3);
    addReal("generation_rate", generation_rate).setDefault(1.0);
    addGroup("output_fermi_levels", output_fermi_levels);
    addGroup("output_currents", output_currents);
    addGroup("output_mobilities", output_mobilities);
    addGroup("output_recombination", output_recombination);
}

void CurrentsIn::print() const {
    std::ostream& os = out::stream();
    os << "----------" << std::endl << " Currents " << std::endl << "----------" << std::endl;
    os << "debuglevel = " << debuglevel << std::endl;
    os << "mobility_model = " << mobility_model << std::endl;
    os << "recombination_model = " << recombination_model.getModels() << std::endl;
    linear_solver.print();
    os << "insulator_bandgap = " << insulator_bandgap << std::endl;
}

} // namespace semquill
