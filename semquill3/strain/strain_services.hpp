// The strain state of the run and the strain services the device set-up
// calls. The continuum solver, the binary strain files and the strain
// writers are not part of this build: calling them stops the run.
#pragma once

#include "optics/voigt.hpp"

#include <optional>
#include <string_view>
#include <vector>

namespace sq3::strain_data {

// Every strain tensor reads as zero ("zero-strain-amorphous").
extern bool straintensorzerol;
// Component (1..6) of each tensor index pair.
extern voigt::voigt_index_table map_tensor_to_voigtm;
// The nodal displacements of the last solve or read-back; nullptr: none.
extern const std::vector<double>* um;

void reset();

} // namespace sq3::strain_data

namespace sq3::strain_services {

// The continuum-elasticity strain solver.
void calculate_strain();
// Elastic energy of the structure; without "elastic energy density" output
// requested nothing is computed.
void calculateelasticenergy();
// Binary strain files and strain output; a present step numbers the files.
void read_strain(std::string_view directory, bool raw_strain_inl, std::optional<int> step);
void save_strain(std::string_view directory, std::optional<int> step);
void output_strain(std::string_view directory, std::optional<int> step);
void displ_strain_out(std::string_view directory, std::optional<int> step);

} // namespace sq3::strain_services
