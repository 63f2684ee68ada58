// Number of minima (valleys) of a bulk band; a ternary takes the count of
// binary(x), whatever the alloy content.
#pragma once

namespace sq3 {

int num_cb_min(int material_number, int band_number);
int num_vb_min(int material_number, int band_number);

} // namespace sq3
