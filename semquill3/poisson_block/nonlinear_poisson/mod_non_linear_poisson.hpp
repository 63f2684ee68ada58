// The nonlinear Poisson solve of the present problem for potentials::phiv,
// in place: "class" one Newton solve of the classical equation; "fully" the
// predictor-corrector Schroedinger-Poisson iteration. The Newton solver is
// the one "newton-method" names.
#pragma once

#include <string_view>

namespace sq3::mod_non_linear_poisson {

// How the last Newton solve ended.
enum class outcome {
    converged,
    local_minimum, // the merit function stopped at a minimum that is no root
    not_converged, // the iteration limit was reached
    stalled,       // the line search could not decrease the residual
    not_finite,    // the potential or the residual became NaN or infinite
};

// Solves and reports; a solve that did not converge prints its own message
// and is counted in unconverged_solves, and the potential reached stays.
outcome non_linear_poisson(std::string_view casec);

// Solves of the run that ended unconverged; the program ends with a
// statement of it and a failure status when it is not 0.
extern int unconverged_solves;

void reset();

} // namespace sq3::mod_non_linear_poisson
