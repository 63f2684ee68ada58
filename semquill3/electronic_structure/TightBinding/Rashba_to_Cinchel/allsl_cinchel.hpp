// The superlattice converter: from the device's atomic layers, the material
// and distance parameter files and the "$cinchel" settings to the input file
// and k-vector file of the integrated tight-binding program, with the
// structure files of the strained stack, all in the tight-binding directory.
#pragma once

namespace sq3::mod_rashba2cinchel {

void rashba2cinchel();

} // namespace sq3::mod_rashba2cinchel
