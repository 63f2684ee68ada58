// Allocation of the quaternary alloy tables (semquill3_alt only; nothing
// calls it yet). Each replaces its table by `count` new records (none for a
// count below 1), each with three new binary records whose lists do not
// exist yet, as the ternary allocation gives its end binaries.
#pragma once

namespace sq3::material_models {

void allocate_zb_quaternary_models(int count);
void allocate_wz_quaternary_models(int count);

} // namespace sq3::material_models
