// The section "poisson": settings of the nonlinear Poisson solver (Newton iteration, inner linear solver,
// bisection), the potential file to import, the charge-neutral switch and two output options groups.
#pragma once

#include <string>

#include "input/group.hpp"
#include "input/solver_settings.hpp"

namespace semquill {

class PoissonIn : public Group {
  public:
    PoissonIn();
    void print() const;

    int debuglevel = 2;
    int chargeNeutralGiven = 0;
    bool charge_neutral = true;
    std::string import;
    OutputOptionsIn output_potential;
    OutputOptionsIn output_electric_field;
    NewtonSolverIn newton_solver;
    LinearSolverIn linear_solver;
    BisectionIn bisection;
};

} // namespace semquill
