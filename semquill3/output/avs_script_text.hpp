// The fixed texts of the visualisation scripts (one line per "\n").
#pragma once

#include <string_view>

namespace sq3::avs_script_text {

extern const std::string_view interpolation;
extern const std::string_view plain_2d;
extern const std::string_view viewer_3d;
extern const std::string_view surface_3d;
extern const std::string_view legend_objects;
extern const std::string_view axis_params;
extern const std::string_view legend_horizontal;
extern const std::string_view energy_resolved_tail;

} // namespace sq3::avs_script_text
