// The reader of "$atomic-layers": checks that the entries number the layers
// 1 .. L and give the first species, then fills the layer table of
// layer_inquiry_funcs.hpp. Prints nothing but its reports; bad input ends
// the run with a framed report.
#pragma once

namespace sq3::mod_read_layer_info {
// Called once by the input driver.
void read_layer_info();
} // namespace sq3::mod_read_layer_info

namespace sq3::mod_read_layer_data {
// Fills the records of the sized table; returns at once when it is empty.
void read_layer_data();
} // namespace sq3::mod_read_layer_data
