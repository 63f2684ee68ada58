// Export of the material parameters at every outer step: the column files
// selected by "$output-material", and the parameter set of every material
// (and on request of the material at one position) in the keyword syntax
// of the material database.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sq3::mod_materialparameters {

inline const std::string materialdirectory_out_default_c = "material_parameters";
// The run's material-parameter directory, set by every call of out_in.
extern std::string materialdirectory_out_c;

void reset();

} // namespace sq3::mod_materialparameters

namespace sq3::module_out_in {

// `step`: the outer-sweep step, present only with an outer sweep; its files
// then go to the sub-directory "ind" + three digits.
void out_in(std::optional<int> step = std::nullopt);

// Writes one file per material (without a position) or the file of the
// material at `position` (nm) into `directory`, which is used as given.
void outputmaterialfordatabase(std::string_view directory, const std::vector<double>* position = nullptr);

} // namespace sq3::module_out_in
