// The shipped pn-junction example of semquill, which the driver tests run in-process and through the
// built program.
#pragma once

#include <string>

#include "run_program.hpp"
#include "text_edit.hpp"

namespace test_support {

inline std::string pn_example() {
    return read_file(SEMQUILL_EXAMPLES_DIR "/semquill/pn_junction_1d.in");
}

// The example with a Newton limit of one iteration, which its Poisson solves cannot meet.
inline std::string pn_example_newton_limited() {
    return replaced(pn_example(), "output_potential {}",
                    "output_potential {} newton_solver { iterations = 1 }");
}

} // namespace test_support
