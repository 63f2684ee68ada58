#include "setup_structure/allocate_one.hpp"

#include "common/stop.hpp"

namespace sq3::mod_allocate_one {

void deallocate_one() {
    not_available("deallocate_one");
}

} // namespace sq3::mod_allocate_one
