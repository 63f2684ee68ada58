// The section "currents": settings of the drift-diffusion current solver.
#pragma once

#include "input/group.hpp"
#include "input/solver_settings.hpp"

namespace semquill {

class RecombinationModelIn : public Group {
  public:
    RecombinationModelIn();
    // The selected models as bits: 1 SRH, 2 Auger, 4 radiative.
    int getModels() const { return (SRH ? 1 : 0) | (Auger ? 2 : 0) | (radiative ? 4 : 0); }

    bool SRH = false;
    bool Auger = false;
    bool radiative = false;
};

class CurrentsIn : public Group {
  public:
    CurrentsIn();
    void print() const;

    int debuglevel = 2;
    int mobility_model = 1;
    RecombinationModelIn recombination_model;
    double insulator_bandgap = 0; // eV
    double minimum_density = 0;   // per nm^3
    double generation_rate = 0;
    OutputOptionsIn output_fermi_levels;
    OutputOptionsIn output_currents;
    OutputOptionsIn output_mobilities;
    OutputOptionsIn output_recombination;
    LinearSolverIn linear_solver;
};

} // namespace semquill
