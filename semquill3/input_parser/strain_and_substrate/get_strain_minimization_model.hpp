// The reader of the strain-minimisation model ("$strain-minimization-model"):
// the substrate cluster, how the structure relates to the substrate and the
// boundary conditions of the elastic problem.
#pragma once

namespace sq3::get_strain_minimization_model {

// Reads the section; called by the flow-control reader when the strain
// model is "strain-minimization".
void getstrainminimizationmodelinput();

} // namespace sq3::get_strain_minimization_model
