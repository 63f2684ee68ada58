// The four readers that fill the material parameter records from the
// database defaults: "$binary-zb-default", "$ternary-zb-default",
// "$binary-wz-default" and "$ternary-wz-default", with the expected list
// lengths of "$zb-default-expectations" and "$wz-default-expectations". Each
// checks the lists it reads; an inconsistent entry ends the run with the
// reader's numbered message.
#pragma once

#include <vector>

namespace sq3::material_models {

// `material_to_nth_model`: element n - 1 is the record of material n among
// the records of its kind.
void default_zb_binary_models(const std::vector<int>& material_to_nth_model);
void default_zb_ternary_models(const std::vector<int>& material_to_nth_model);
void default_wz_binary_models(const std::vector<int>& material_to_nth_model);
void default_wz_ternary_models(const std::vector<int>& material_to_nth_model);

} // namespace sq3::material_models
