#include "input/execute_in.hpp"

#include <ostream>

#include "driver/fatal.hpp"
#include "driver/output.hpp"
#include "input/trim_and_split.hpp"
#include "numerics/units.hpp"

namespace semquill {

CurrentPoissonIterationIn::CurrentPoissonIterationIn() {
    using Units::eV;
    addInteger("iterations", iterations).setDefault(30);
    // "residual" sets both residuals; the later of several keys wins for each field.
    addReal("residual", residual_electrons, eV).setOptional();
    addReal("residual", residual_holes, eV).setOptional();
    addReal("residual_electrons", residual_electrons, eV).setDefault(1e-5 * eV);
    addReal("residual_holes", residual_holes, eV).setDefault(1e-5 * eV);
    addReal("alpha_classical", alpha_classical).setDefault(1.0);
}

// Each new quasi-Fermi level is the old one moved by alpha_classical towards the solution: 0 never moves,
// a negative factor moves away and one above 1 overshoots, so that the loop diverges into NaN steps.
void CurrentPoissonIterationIn::doPrepare() {
    if (!(alpha_classical > 0 && alpha_classical <= 1))
        fatalError("ERROR: The mixing factor must lie in (0, 1]: " +
                   itemLocation("alpha_classical", formatG(alpha_classical)) +
                   " (CurrentPoissonIterationIn::doPrepare)!");
}

OuterIterationIn::OuterIterationIn() {
    using namespace Units;
    addInteger("iterations", iterations).setDefault(30);
    addReal("residual", residual_1d, 1.0 / cm2).setDefault(1e5 / cm2);
    addReal("residual", residual_2d, 1.0 / cm).setDefault(1e3 / cm);
    addReal("residual", residual_3d).setDefault(1e-3);
    addYesNo("subspace", subspace).setDefault(true);
    addReal("residual_factor", residual_factor).setDefault(1e6);
    addReal("alpha", alpha).setDefault(1.0);
    addYesNo("output_log", output_log).setDefault(false);
}

ExecuteIn::ExecuteIn() {
    addGroup("solve_strain", solve_strain);
    addGroup("solve_poisson", solve_poisson);
    addGroup("solve_quantum", solve_quantum);
    addGroup("calculate_optics", calculate_optics);
    addGroup("solve_current_poisson", solve_current_poisson);
    addGroup("outer_iteration", outer_iteration);
}

void ExecuteIn::print() const {
    std::ostream& os = out::stream();
    os << "---------" << std::endl << " Execute " << std::endl << "---------" << std::endl;
    if (solve_strain.isLinked()) os << "Solve strain" << std::endl;
    if (solve_poisson.isLinked()) os << "Solve poisson" << std::endl;
    if (solve_current_poisson.isLinked()) os << "Solve current-poisson" << std::endl;
    if (solve_quantum.isLinked()) os << "Solve quantum" << std::endl;
    if (outer_iteration.isLinked()) os << "Outer iteration parameters" << std::endl;
}

} // namespace semquill
