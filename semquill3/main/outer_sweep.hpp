// The outer sweep of the lattice temperature or of an alloy content, with
// the device set-up at every outer step and the voltage-sweep loops inside.
#pragma once

namespace sq3::main_program {

void outer_sweep();

} // namespace sq3::main_program
