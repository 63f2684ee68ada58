#include "common/run_state.hpp"

#include <vector>

namespace sq3::run_state {

namespace {

// Built on first use, so that registrars of other source files may add to it
// during static initialisation in any order.
std::vector<reset_function>& resets() {
    static std::vector<reset_function> list;
    return list;
}

} // namespace

registrar::registrar(reset_function reset) {
    resets().push_back(reset);
}

void reset_all() {
    for (reset_function reset : resets())
        reset();
}

} // namespace sq3::run_state
