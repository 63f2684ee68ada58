#include "main/outer_sweep.hpp"

#include "common/stop.hpp"

namespace sq3::main_program {

void outer_sweep() {
    not_available("outer_sweep");
}

} // namespace sq3::main_program
