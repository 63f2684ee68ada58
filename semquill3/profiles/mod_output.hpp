// What one sweep step writes: raw state files, band edges and quasi-Fermi
// levels, potentials, the electric field, densities and, for quantum runs,
// the states; the order and the switches of the output settings.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sq3::mod_output {

// stem + dimension tag [+ "_ind" + three digits].
std::string step_base_name(std::string_view stem, std::optional<int> sweep_index);

void output(std::optional<int> sweep_index = {});
void outputpostprocessing(int sweep_index);

} // namespace sq3::mod_output
