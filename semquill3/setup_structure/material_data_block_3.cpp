#include "setup_structure/material_data_block_3.hpp"

#include "common/stop.hpp"

namespace sq3::material_data_block_three {

void deallocate_doping() {
    not_available("deallocate_doping");
}

} // namespace sq3::material_data_block_three
