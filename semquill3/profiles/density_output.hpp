// Density results of a sweep step: 1D profiles of carriers, space charge and
// ionised dopants, and densities integrated over every region cluster.
#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace sq3::out_routines {

// int_densv(c) := the density v (m^-3, one value per unknown) integrated
// over region cluster c by box integration: cm^-2 in 1D, cm^-1 in 2D, a
// count in 3D. Its size must be the number of region clusters.
void density_int_out(std::span<const double> v, std::span<double> int_densv);

// One kind of charge ("el", "hl", "sp", "dp", "py", "pz", "fb"; "if" does
// nothing) of a 1D device as column files below directory, or, with
// integrated given, its integral per region cluster and no file.
void density_output1d(std::string_view chargec, std::string_view directory, std::optional<int> step = {},
                      std::span<double> integrated = {}, bool integrate = false);

// The ion densities of a 1D device with an electrolyte ("io" all ions, "ie"
// the negative, "ih" the positive ones): with integrated given only their
// integral per region cluster (particles, not scaled by n3d0); otherwise
// ("io") the ion profiles below directory and the electrolyte profiles of
// ionic strength, Debye length, pH, pKa' and buffer ions. Nothing without ions.
void ion_output1d(std::string_view chargec, std::string_view directory, std::optional<int> index = {},
                  std::span<double> integrated = {}, bool integrate = false);
// The entry for every density result; 1D goes to density_output1d, 2D and
// 3D devices get fields "density" + dimension + kind ("el", "space_charge",
// "dopants_ionized", ...) in units of n3d0, or the integrals.
void density_output(std::string_view chargec, std::string_view directory, std::optional<int> step = {},
                    std::span<double> integrated = {}, bool integrate = false);

} // namespace sq3::out_routines
