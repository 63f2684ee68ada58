// Band counts and band degeneracies of a material. A ternary's end binaries
// must agree on both; neither depends on the alloy content.
#pragma once

namespace sq3 {

int num_cbands(int material_number);
int num_vbands(int material_number);
int cb_degeneracy(int material_number, int band_number);
int vb_degeneracy(int material_number, int band_number);

} // namespace sq3
