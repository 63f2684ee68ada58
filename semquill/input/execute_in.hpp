// The section "run": which equations the simulation solves (empty sub-groups whose presence is the
// switch) and the iteration controls of the current-Poisson loop and of the outer quantum-Poisson loop.
#pragma once

#include "input/group.hpp"

namespace semquill {

class CurrentPoissonIterationIn : public Group {
  public:
    CurrentPoissonIterationIn();

    int iterations = 0;
    double residual_electrons = 0; // eV
    double residual_holes = 0;     // eV
    double alpha_classical = 0;

  protected:
    // The mixing factor of the quasi-Fermi levels lies in (0, 1].
    void doPrepare() override;
};

// The residual is a carrier-density residual stored per simulation dimension: a sheet density (1D), a line
// density (2D) and a number of carriers (3D).
class OuterIterationIn : public Group {
  public:
    OuterIterationIn();

    int iterations = 0;
    double residual_1d = 0, residual_2d = 0, residual_3d = 0;
    double residual_factor = 0;
    bool subspace = true;
    double alpha = 0;
    bool output_log = false;
};

class ExecuteIn : public Group {
  public:
    ExecuteIn();
    void print() const;

    Group solve_strain;
    Group solve_poisson;
    Group solve_quantum;
    Group calculate_optics;
    CurrentPoissonIterationIn solve_current_poisson;
    OuterIterationIn outer_iteration;
};

} // namespace semquill
