// The report of the sheet charges of a one-dimensional structure
// ("interface_densities1D.txt", "_ind" and the step when a sweep runs): the
// piezo- and pyroelectric charges at the domain ends and at every material
// interface, and the charge of the interface states at the present
// potential. Each value in C/m^2 and in 1E12 |e| / cm^2 (divided by |e| and
// the sheet-density scale).
#pragma once

#include <optional>
#include <string_view>

namespace sq3::out_routines1d {

void interface_density_output(std::string_view directory, std::optional<int> step);

} // namespace sq3::out_routines1d
