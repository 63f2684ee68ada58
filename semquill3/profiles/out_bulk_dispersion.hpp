// The bulk band structure E(k) of the material at one position of the device,
// as the multi-band k.p model of that position gives it, with a parabolic
// single-band comparison from the band masses of the material: along a
// direction of k and three fixed paths through the zone centre (column
// files), and on a cubic grid of k vectors (one column file and a field per
// band). k in 1/Angstrom (the path files show |k| in 1/nm), energies in eV.
#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace sq3::mod_out_bulk_dispersion {

// The n eigenvalues, highest first, of the bulk Hamiltonian of material grid
// point `point` at k (simulation axes), from the block first .. first + n - 1
// of the 8 bands; kabs gets |k|.
void geteigenvaluesfor_k(double kx, double ky, double kz, int point, int n, int first, double& kabs,
                         std::span<double> values);

// position (nm) chooses the material point; (dx, dy, dz) is the end of the
// user path (1/Angstrom); num_points points per path segment (at least 3).
// An index adds "_ind" and three digits to the file names.
void out_bulk_dispersion(std::span<const double> position, double dx, double dy, double dz, int num_points,
                         std::string_view directory, bool shift_holes_to_zero, bool path_files,
                         bool grid_files, std::optional<int> index = std::nullopt);

} // namespace sq3::mod_out_bulk_dispersion
