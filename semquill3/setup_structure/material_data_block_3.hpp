// Doping on the grid, built from the doping functions of the input.
#pragma once

namespace sq3::material_data_block_three {

// Frees the doping arrays.
void deallocate_doping();

} // namespace sq3::material_data_block_three
