/*
 * Binds the keys of the Poisson settings to members with their defaults, so that reading the input
 * fills the object, and writes the debug level and the three solver groups to the output stream.
 */
#include "input/poisson_in.hpp"

#include <ostream>

#include "driver/output.hpp"
#include "numerics/units.hpp"

namespace semquill {

namespace {

using namespace Units;

// Residuals per dimension: 1D per cm^2, 2D per cm, 3D unscaled.
const std::array<double, 3> perDimension{1.0 / cm2, 1.0 / cm, 1.0};

} // namespace

// The initialisers give the three solver groups their starting values before the body links them
// by key; perDimension serves both the Newton and the linear solver.
PoissonIn::PoissonIn()
    : newton_solver({30, 20, {1000, 10, 1e-4}, perDimension}),
      linear_solver({1000, {10, 0.001, 1e-8}, perDimension, 1e-13, 0.0, true, false}),
      bisection({20, 1e18, 1.0 / cm3, 5.0}) {
    addInteger("debuglevel", debuglevel).setDefault(2);
    addYesNo("charge_neutral", charge_neutral, &chargeNeutralGiven).setDefault(true);
    addString("import", import).setDefault("");
    addGroup("output_potential", output_potential);
    addGroup("output_electric_field", output_electric_field);
    addGroup("newton_solver", newton_solver);
    addGroup("linear_solver", linear_solver);
    addGroup("bisection", bisection);
}

void PoissonIn::print() const {
    std::ostream& os = out::stream();
    os << "---------" << std::endl << " Poisson " << std::endl << "---------" << std::endl;
    os << "debuglevel = " << debuglevel << std::endl;
    newton_solver.print();
    linear_solver.print();
    bisection.print();
}

} // namespace semquill
