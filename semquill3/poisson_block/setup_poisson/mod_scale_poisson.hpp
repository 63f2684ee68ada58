// Multiplies the whole Poisson problem by the factor of the domain's
// dimension ("scale-poisson"): the solution is unchanged, the residuals the
// solvers see are scaled. Once per problem.
#pragma once

namespace sq3::mod_scale_poisson {

void scale_poisson();

} // namespace sq3::mod_scale_poisson
