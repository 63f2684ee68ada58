// The strain services the device set-up calls that are not part of this
// build: the continuum solver, the elastic energy and the strain writers.
// Calling them stops the run. The binary strain files are read and written
// by in_out_unformatted (save_data.hpp).
#pragma once

#include <optional>
#include <string_view>

namespace sq3::strain_services {

// The continuum-elasticity strain solver.
void calculate_strain();
// Elastic energy of the structure; without "elastic energy density" output
// requested nothing is computed.
void calculateelasticenergy();
// Strain output; a present step numbers the files.
void output_strain(std::string_view directory, std::optional<int> step);
void displ_strain_out(std::string_view directory, std::optional<int> step);

} // namespace sq3::strain_services
