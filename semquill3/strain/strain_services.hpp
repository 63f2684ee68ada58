// The strain services the device set-up calls that are not part of this
// build: the continuum solver and the elastic energy. Calling them stops the
// run. The strain writers are in profiles (strain_output, displacements). The binary strain files are read
// and written by in_out_unformatted (save_data.hpp).
#pragma once

#include <optional>
#include <string_view>

namespace sq3::strain_services {

// The continuum-elasticity strain solver.
void calculate_strain();
// Elastic energy of the structure; without "elastic energy density" output
// requested nothing is computed.
void calculateelasticenergy();

} // namespace sq3::strain_services
