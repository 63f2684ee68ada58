// The zincblende alloy reader under a second name (semquill3_alt only;
// nothing calls it yet): it reads the input's "$ternary-zb-default" and
// "$binary-zb-default" entries into the ternary records exactly as
// read_zb_ternary_models does, messages included, and leaves the quaternary
// tables alone.
#pragma once

namespace sq3::material_models {

void read_zb_quaternary_models();

} // namespace sq3::material_models
