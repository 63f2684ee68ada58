// Run-wide state. A module that keeps values at namespace scope for the
// length of a run gives a reset() that puts every one of them back to its
// value at program start, and registers that reset once, in the source file
// that defines the values:
//
//     const run_state::registrar registered{reset};
//
// reset_all() then calls every registered reset, so whatever runs several
// inputs in one process (the in-process tests) starts each from the state of
// a fresh program without naming the modules. A reset touches only its own
// module's values, so the order of the calls does not matter.
#pragma once

namespace sq3::run_state {

using reset_function = void (*)();

class registrar {
  public:
    explicit registrar(reset_function reset);
};

// Calls every registered reset.
void reset_all();

} // namespace sq3::run_state
