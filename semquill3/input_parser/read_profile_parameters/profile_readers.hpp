// The readers of the alloy profiles, one per kind: each fills the record of
// `instance` in the record array of its kind (created beforehand) from the
// material's entry of "$alloy-function", checking every value as it reads
// it; a bad or missing value ends the run with a message naming the
// keyword, the specifier and, where a value was read, its line.
#pragma once

#include <string_view>

namespace sq3::read_profile_parameters {

#define SQ3_PROFILE_READER(name)                                                                             \
    void name(int instance, int function_number, std::string_view function_name, int material_number)

SQ3_PROFILE_READER(read_para_gaussian_3d);
SQ3_PROFILE_READER(read_para_gaussian_2d);
SQ3_PROFILE_READER(read_para_gaussian_1d);
SQ3_PROFILE_READER(read_para_one_m_gaussian_3d);
SQ3_PROFILE_READER(read_para_one_m_gaussian_2d);
SQ3_PROFILE_READER(read_para_one_m_gaussian_1d);
SQ3_PROFILE_READER(read_para_xy_gaussian_3d);
SQ3_PROFILE_READER(read_para_xy_gaussian_2d);
SQ3_PROFILE_READER(read_para_xy_gaussian_1d);
SQ3_PROFILE_READER(read_para_xy_one_m_gaussian_3d);
SQ3_PROFILE_READER(read_para_xy_one_m_gaussian_2d);
SQ3_PROFILE_READER(read_para_xy_one_m_gaussian_1d);

SQ3_PROFILE_READER(read_para_constant);
SQ3_PROFILE_READER(read_para_xy_constant);
SQ3_PROFILE_READER(read_para_linear);
SQ3_PROFILE_READER(read_para_parabolic);
SQ3_PROFILE_READER(read_para_fermifunction);
SQ3_PROFILE_READER(read_para_xy_linear);

SQ3_PROFILE_READER(read_para_bilinear);
SQ3_PROFILE_READER(read_para_biparabolic);
SQ3_PROFILE_READER(read_para_triparabolic);
SQ3_PROFILE_READER(read_para_xy_bilinear);

SQ3_PROFILE_READER(read_para_inv_triangle);
SQ3_PROFILE_READER(read_para_trumpet);
SQ3_PROFILE_READER(read_para_onion);

#undef SQ3_PROFILE_READER

} // namespace sq3::read_profile_parameters
