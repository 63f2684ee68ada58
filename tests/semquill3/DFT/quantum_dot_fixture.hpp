// A quantum dot set up by the program itself from its input (see
// quantum_dot_input.hpp), in a fresh directory of its own per test.
#pragma once

#include "common/run_state.hpp"
#include "quantum_dot_input.hpp"

#include "sq3_reader_fixture.hpp"

#include <string>

namespace dot_test {

class QuantumDot : public sq3_reader_fixture {
  protected:
    QuantumDot() : sq3_reader_fixture("dft_dot_") {}

    // Reads `input`, builds the mesh and runs the device set-up of outer step 0.
    void set_up(const std::string& input) {
        for (const char* name : {"keywords.in", "db_keys.in", "database.in"})
            write(name, shipped_data_file(name));
        write("dot.in", input);
        const auto r = test_support::run_captured([] { set_up_dot("dot.in"); });
        ASSERT_FALSE(r.stopped()) << r.message << "\n"
                                  << r.out.substr(r.out.size() > 4000 ? r.out.size() - 4000 : 0);
    }
};

} // namespace dot_test
