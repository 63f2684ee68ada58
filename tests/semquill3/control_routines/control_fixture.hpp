// Reads a small input file with the program's own keyword definitions of the
// run controls, then runs a reader of the run controls on it.
#pragma once

#include "control_routines/control_numeric.hpp"
#include "control_routines/superlattice.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/constants_and_scaling.hpp"

#include "sq3_reader_fixture.hpp"

class ControlTest : public sq3_reader_fixture {
  protected:
    void SetUp() override {
        sq3_reader_fixture::SetUp();
        write("keywords.in", keyword_blocks("$simulation-flow-control", "$numeric-control"));
    }

    void reset_state() override { reset(); }

    // A one-dimensional domain and a length scale of 1.
    static void reset() {
        reset_all();
        sq3::module_common_masks::domain_dimension = 1;
        sq3::mod_input_scaling::l0 = 1.0;
    }
};
