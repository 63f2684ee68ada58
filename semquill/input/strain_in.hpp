// The section "strain": pseudomorphic and/or minimised strain (empty sub-groups whose presence is the
// switch), polarization charges, the growth direction, the linear solver and five output options groups.
#pragma once

#include <array>

#include "input/group.hpp"
#include "input/solver_settings.hpp"

namespace semquill {

class StrainIn : public Group {
  public:
    StrainIn();
    void print() const;

    int debuglevel = 1;
    Group pseudomorphic_strain;
    Group minimized_strain;
    bool polarization_charges = true;
    std::array<double, 3> growth_direction{0, 0, 0};
    // Has no "dkr_value" key: its dkr_value stays 0.
    LinearSolverIn linear_solver;
    OutputOptionsIn output_strain_tensor;
    OutputOptionsIn output_hydrostatic_strain;
    OutputOptionsIn output_distortion_tensor;
    OutputOptionsIn output_displacement;
    OutputOptionsIn output_polarization_charges;
};

} // namespace semquill
